/*
 * Converts text between wide strings, UTF-8 and UTF-16, maps letter case, and splits command
 * lines. Wide text is taken as one code point per wchar_t, and the path functions are thin
 * wrappers over the UTF-8 pair. Malformed input never fails a conversion: it turns into U+FFFD,
 * and only IsValidUtf8 reports it. Both UTF-8 readers share one strict decoder, so they agree on
 * what is malformed. Case mapping uses a locale object created on first use and kept for the
 * process.
 */
#include "platform/base/text.h"

#include <locale.h>
#include <clocale>
#include <cwctype>

namespace platform {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool valid_scalar(char32_t c) { return IsUnicodeScalar(c); }

// Settings files are mostly ASCII: the run of it from i is copied whole, without the
// per-character branches of the encoders; returns where the run ends.
template <class Out>
std::size_t CopyAsciiRun(std::wstring_view text, std::size_t i, Out& out) {
  // The cast to char32_t turns a negative unit into a huge value, so it ends the run instead of
  // passing as ASCII. When text[i] is not ASCII, the run is empty and i comes back unchanged.
  std::size_t end = i;
  while (end < text.size() && static_cast<char32_t>(text[end]) < 0x80) ++end;
  if (end > i) {
    const std::size_t at = out.size();
    out.resize(at + (end - i));
    for (std::size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<typename Out::value_type>(text[k]);
  }
  return end;
}
}  // namespace

// The value's size picks one to four bytes: the lead byte carries the top bits, and each further
// byte carries six. U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    i = CopyAsciiRun(text, i, out);
    // The run may have reached the end of the text; without this check the next read would go past
    // it.
    if (i == text.size()) break;
    char32_t c = static_cast<char32_t>(text[i++]);
    if (!valid_scalar(c)) c = kReplacement;
    AppendUtf8(out, c);
  }
  return out;
}

namespace {

// The scalar value of the UTF-8 sequence at s[i] into c and its length in bytes; 0 when the
// sequence is cut, has a wrong continuation byte, is longer than needed or encodes no scalar.
std::size_t decode_utf8_at(std::string_view s, std::size_t i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    c = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    c = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    c = b0 & 0x07;
    extra = 3;
  } else {
    return 0;
  }
  // i + extra is the index of the last byte needed. For "\xC3" alone that is 1 with a size of 1,
  // so the sequence is cut.
  if (i + static_cast<std::size_t>(extra) >= s.size()) return 0;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Smallest value that needs each length, indexed by the number of continuation bytes. C0 AF
  // decodes to 0x2F, which is below 0x80, so this overlong form is refused.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMin[extra] || !valid_scalar(c)) return 0;
  return static_cast<std::size_t>(extra) + 1;
}

}  // namespace

// Moves on by one byte after a failure, not by the length the lead byte promised, so valid text
// behind a broken sequence survives. ED A0 80 followed by x gives three replacements and then x.
std::wstring FromUtf8(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t c = 0;
    const std::size_t length = decode_utf8_at(s, i, c);
    if (length == 0) {
      // One replacement per byte that starts no valid sequence; the next byte is read afresh.
      out += static_cast<wchar_t>(kReplacement);
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(c);
    i += length;
  }
  return out;
}

std::wstring WidePath(const std::filesystem::path& path) { return FromUtf8(path.native()); }

std::filesystem::path PathFromWide(std::wstring_view text) { return std::filesystem::path(ToUtf8(text)); }

// Asks the decoder directly instead of looking for U+FFFD in converted text, because a genuine
// U+FFFD in the input is valid.
bool IsValidUtf8(std::string_view s) {
  char32_t c = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = decode_utf8_at(s, i, c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    i = CopyAsciiRun(text, i, out);
    if (i == text.size()) break;
    char32_t c = static_cast<char32_t>(text[i++]);
    if (!valid_scalar(c)) c = kReplacement;
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // Twenty bits remain after the subtraction, ten for each half. U+1F600 leaves 0xF600: the
      // high part 0x3D gives D83D, the low part 0x200 gives DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return out;
}

std::wstring FromUtf16(std::u16string_view u) {
  std::wstring out;
  out.reserve(u.size());
  for (std::size_t i = 0; i < u.size(); ++i) {
    const char16_t a = u[i];
    if (a >= 0xD800 && a <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      out += static_cast<wchar_t>(0x10000 + ((char32_t{a} - 0xD800) << 10) + (char32_t{u[i + 1]} - 0xDC00));
      ++i;
    } else if (a >= 0xD800 && a <= 0xDFFF) {
      // Only the unpaired unit is consumed; the one after it is examined on its own in the next
      // round.
      out += static_cast<wchar_t>(kReplacement);
    } else {
      out += static_cast<wchar_t>(a);
    }
  }
  return out;
}

std::string ToUtf16LeBytes(std::wstring_view text) {
  const std::u16string u = ToUtf16(text);
  std::string out;
  out.reserve(u.size() * 2);
  for (char16_t c : u) {
    // The low byte goes first by arithmetic, so the result does not depend on the machine's byte
    // order.
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::wstring FromUtf16LeBytes(std::string_view bytes) {
  std::u16string u;
  u.reserve(bytes.size() / 2);
  // Both bytes pass through unsigned char, since a signed char such as 0xD8 would extend its sign
  // into the other half of the unit.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    u += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return FromUtf16(u);
}

namespace {

// One UTF-8 character-class locale for the process, freed when the library goes.
class CaseLocale {
 public:
  // Covers character classes only and leaves the process locale alone. newlocale returns null when
  // it cannot provide this locale, which the destructor and both case functions check for.
  CaseLocale() : loc_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {}
  ~CaseLocale() {
    if (loc_) freelocale(loc_);
  }
  // A copy would free the same locale twice.
  CaseLocale(const CaseLocale&) = delete;
  CaseLocale& operator=(const CaseLocale&) = delete;
  locale_t get() const { return loc_; }

 private:
  locale_t loc_;
};

locale_t case_locale() {
  static const CaseLocale loc;
  return loc.get();
}

}  // namespace

// Falls back to the process locale's mapping if the UTF-8 one could not be created.
wchar_t ToLowerChar(wchar_t c) {
  const locale_t loc = case_locale();
  return loc ? static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), loc))
             : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

wchar_t ToUpperChar(wchar_t c) {
  const locale_t loc = case_locale();
  return loc ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), loc))
             : static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

// Quotes toggle grouping anywhere in a word, and a backslash is an ordinary character. The line a
// "b c"d "" gives three words: a, b cd and an empty one. An unclosed quote takes the rest of the
// line into the last word.
std::vector<std::string> CommandLineWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // any records that a word has begun, even one with no characters yet; it tells "" apart from a
  // run of blanks.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

}  // namespace platform
