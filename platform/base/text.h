// Conversions between the process's wide text (one code point per wchar_t),
// UTF-8 and UTF-16LE, for the boundaries where files and peers carry bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/export.h"

namespace platform {

/// Appends the UTF-8 bytes of one Unicode scalar value; the caller checks that `c` is one.
PLATFORM_BASE_API void AppendUtf8(std::string& out, char32_t c);
/// Whether `c` is a Unicode scalar value (not a surrogate, at most U+10FFFF).
inline bool IsUnicodeScalar(char32_t c) { return c < 0x110000 && !(c >= 0xD800 && c <= 0xDFFF); }
/// UTF-8 of a wide text; invalid code points become U+FFFD.
PLATFORM_BASE_API std::string ToUtf8(std::wstring_view text);
/// Wide text of UTF-8 bytes; malformed sequences become U+FFFD.
PLATFORM_BASE_API std::wstring FromUtf8(std::string_view utf8);
/// True when every byte sequence of `utf8` decodes to a Unicode scalar value in its shortest
/// form, so that decoding and encoding again gives the same bytes.
PLATFORM_BASE_API bool IsValidUtf8(std::string_view utf8);
/// UTF-16 code units of a wide text (surrogate pairs above U+FFFF).
PLATFORM_BASE_API std::u16string ToUtf16(std::wstring_view text);
/// Wide text of UTF-16 code units; an unpaired surrogate becomes U+FFFD.
PLATFORM_BASE_API std::wstring FromUtf16(std::u16string_view units);
/// Little-endian bytes of the UTF-16 form, without terminator.
PLATFORM_BASE_API std::string ToUtf16LeBytes(std::wstring_view text);
/// Wide text of little-endian UTF-16 bytes (an odd last byte is dropped).
PLATFORM_BASE_API std::wstring FromUtf16LeBytes(std::string_view bytes);

/// Wide text of a path: its native bytes read as UTF-8, whatever the process locale.
/// Use this instead of `path::wstring()`, which converts through the "C" locale and throws
/// on any non-ASCII character. Bytes that are not UTF-8 become U+FFFD, so such a name
/// shows but does not convert back to the same file.
PLATFORM_BASE_API std::wstring WidePath(const std::filesystem::path& path);
/// Path of a wide text, encoded as UTF-8 native bytes (invalid code points become U+FFFD).
/// Use this instead of constructing or appending a `path` from wide text, which throws on
/// any non-ASCII character.
PLATFORM_BASE_API std::filesystem::path PathFromWide(std::wstring_view text);

/// Lower- and upper-case forms of a character by Unicode's simple case mapping, the same
/// whatever the process locale is.
PLATFORM_BASE_API wchar_t ToLowerChar(wchar_t c);
PLATFORM_BASE_API wchar_t ToUpperChar(wchar_t c);

/// Joins the UTF-16 units that character messages (WM_CHAR) carry into the process's
/// characters: a high surrogate waits for the low one that follows it.
class Utf16CharJoiner {
 public:
  /// The character `unit` completes; 0 while a high surrogate waits, and for a low surrogate
  /// with none before it. Any other unit is its own character (a waiting high one is dropped).
  wchar_t Take(std::uintptr_t unit) {
    const auto u = static_cast<char32_t>(unit & 0xFFFF);
    if (u >= 0xD800 && u <= 0xDBFF) {
      high_ = u;
      return 0;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
      const char32_t high = high_;
      high_ = 0;
      return high ? static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00)) : 0;
    }
    high_ = 0;
    return static_cast<wchar_t>(u);
  }

 private:
  char32_t high_ = 0;
};

/// The words of a command line: blanks and tabs separate them, double quotes group blanks into
/// one word (the quotes themselves dropped; "" is an empty word).
PLATFORM_BASE_API std::vector<std::string> CommandLineWords(std::string_view line);

}  // namespace platform
