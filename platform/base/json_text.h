// Reading and writing JSON text. The library's reader and writer are large templates that every
// file calling them compiled and optimised again; they are instantiated once, here, for the two
// document types the system uses (nlohmann::json and nlohmann::ordered_json), and behave exactly
// as the library's own parse and dump.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/export.h"

namespace platform {

/// What writing does with a string that is not valid UTF-8.
enum class JsonInvalidText {
  Throw,    ///< a type_error, as the library does by default
  Replace,  ///< each invalid byte becomes U+FFFD
};

/// The deepest nesting of objects and arrays a document may have; no file of the system comes
/// near it, and copying or walking a deeper one would overflow the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

/// The document in `text`; with `allow_exceptions` false, a discarded value (is_discarded())
/// instead of a parse_error when the text is not JSON, or nests deeper than kMaxJsonDepth.
template <class J>
PLATFORM_BASE_API J ParseJson(std::string_view text, bool allow_exceptions = true);
/// The document read from `in` (to its end, or to the end of the value).
template <class J>
PLATFORM_BASE_API J ParseJson(std::istream& in, bool allow_exceptions = true);

/// The text of `value`: compact for a negative `indent`, else pretty-printed with that many
/// spaces per level; non-ASCII characters stay UTF-8. Plain overloads, so that anything but a
/// JSON document is refused when the call is compiled.
PLATFORM_BASE_API std::string DumpJson(const nlohmann::json& value, int indent = -1,
                                       JsonInvalidText invalid = JsonInvalidText::Throw);
PLATFORM_BASE_API std::string DumpJson(const nlohmann::ordered_json& value, int indent = -1,
                                       JsonInvalidText invalid = JsonInvalidText::Throw);

extern template PLATFORM_BASE_API nlohmann::json ParseJson<nlohmann::json>(std::string_view, bool);
extern template PLATFORM_BASE_API nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::string_view,
                                                                                           bool);
extern template PLATFORM_BASE_API nlohmann::json ParseJson<nlohmann::json>(std::istream&, bool);
extern template PLATFORM_BASE_API nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::istream&,
                                                                                           bool);

}  // namespace platform
