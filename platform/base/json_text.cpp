#include "platform/base/json_text.h"

#include <istream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Thrown by the depth check inside the library's parse, to stop it at once.
struct TooDeep {};

// The library parses without recursion, but copying a document (and much that walks one)
// recurses once per level: a document nested deeper than kMaxJsonDepth is refused as it is
// parsed, as a parse error, or as a discarded value without exceptions.
template <class J, class Source>
J ParseBounded(Source&& source, bool allow_exceptions) {
  const auto bound = [](int depth, typename J::parse_event_t event, J&) {
    if ((event == J::parse_event_t::object_start || event == J::parse_event_t::array_start) &&
        depth >= static_cast<int>(kMaxJsonDepth))
      throw TooDeep{};
    return true;
  };
  try {
    return J::parse(std::forward<Source>(source), bound, allow_exceptions);
  } catch (const TooDeep&) {
    if (!allow_exceptions) return J(J::value_t::discarded);
    throw J::parse_error::create(
        101, 0, "objects and arrays nested more than " + std::to_string(kMaxJsonDepth) + " levels deep",
        nullptr);
  }
}

}  // namespace

template <class J>
J ParseJson(std::string_view text, bool allow_exceptions) {
  return ParseBounded<J>(text, allow_exceptions);
}

template <class J>
J ParseJson(std::istream& in, bool allow_exceptions) {
  return ParseBounded<J>(in, allow_exceptions);
}

namespace {
template <class J>
std::string Dump(const J& value, int indent, JsonInvalidText invalid) {
  return value.dump(
      indent, ' ', false,
      invalid == JsonInvalidText::Replace ? J::error_handler_t::replace : J::error_handler_t::strict);
}
}  // namespace

std::string DumpJson(const nlohmann::json& value, int indent, JsonInvalidText invalid) {
  return Dump(value, indent, invalid);
}

std::string DumpJson(const nlohmann::ordered_json& value, int indent, JsonInvalidText invalid) {
  return Dump(value, indent, invalid);
}

template nlohmann::json ParseJson<nlohmann::json>(std::string_view, bool);
template nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::string_view, bool);
template nlohmann::json ParseJson<nlohmann::json>(std::istream&, bool);
template nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::istream&, bool);

}  // namespace platform
