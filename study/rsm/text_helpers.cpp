// Text and encoding helpers of the response-surface code.
#include "study/rsm/text_helpers.h"

#include <stdexcept>

#include "platform/base/text.h"
#include "study/model/base64.h"

namespace {

// Converts text between wide strings, UTF-8 and base64 and derives file names and a category from
// its input, without keeping state between calls. The UTF-8 functions are strict in both
// directions and end in BadConversion, which throws, so malformed text is never silently replaced.
// The base64 pair adapts byte strings to the project's own array-based routines. The name
// functions build on SanitizeName.
[[noreturn]] void BadConversion() { throw std::range_error("bad conversion"); }

// Strict: a surrogate or a value past U+10FFFF is a conversion error, not a replacement.
void AppendUtf8(std::string& out, char32_t c) {
  if (!platform::IsUnicodeScalar(c)) BadConversion();
  platform::AppendUtf8(out, c);
}

}  // namespace

std::string UTF8Encode(const wchar_t* text) {
  std::string out;
  if (!text) return out;
  // Stops at the first zero character, whereas the std::wstring overload encodes the full length,
  // embedded zeros included.
  for (; *text; ++text) AppendUtf8(out, static_cast<char32_t>(*text));
  return out;
}

std::string UTF8Encode(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

std::string UTF8Encode(const CZNQString& text) { return UTF8Encode(std::wstring(text.c_str())); }

std::wstring UTF8Decode(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    char32_t c;
    int extra;
    // The lead byte fixes the sequence length. 0xC0 and 0xC1 could only start overlong forms and
    // 0xF5 upwards would pass U+10FFFF, so they fall through to the error with stray continuation
    // bytes.
    if (b < 0x80) {
      c = b, extra = 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
      c = b & 0x1F, extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      c = b & 0x0F, extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      c = b & 0x07, extra = 3;
    } else {
      BadConversion();
    }
    // The last byte needed is at i + extra and must lie inside the text: 0xE2 0x82 alone gives 0 +
    // 2 >= 2 and is refused before the loop reads past the end.
    if (i + static_cast<std::size_t>(extra) >= n && extra > 0) BadConversion();
    for (int k = 1; k <= extra; ++k) {
      const unsigned char t = s[i + k];
      if ((t & 0xC0) != 0x80) BadConversion();
      // Each continuation byte adds six bits: 0xC3 0xA9 gives 3, then 3 * 64 + 0x29 = 0xE9.
      c = (c << 6) | (t & 0x3F);
    }
    // Rejects what the lead byte alone cannot rule out, such as 0xE0 0x80 0x80, an overlong zero.
    // Two-byte forms need no check, as they start at 0xC2.
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      BadConversion();
    }
    out += static_cast<wchar_t>(c);
    i += 1 + extra;
  }
  return out;
}

std::wstring UTF8Decode(const char* text) { return UTF8Decode(std::string(text ? text : "")); }

std::wstring ToStdWString(const CZNQString& text) { return std::wstring(text.c_str()); }

std::string Base64Encode(const std::string& bytes) {
  znq_shared_array<unsigned char> in(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) in[i] = static_cast<unsigned char>(bytes[i]);
  CZNQString text;
  ::Base64Encode(in, text);
  std::string out;
  for (const wchar_t* p = text.c_str(); *p; ++p) out += static_cast<char>(*p);
  return out;
}

std::string Base64Decode(const std::string& text) {
  // The padding may be left out: complete it, then let the strict decoder judge the rest.
  std::wstring padded(text.begin(), text.end());
  // "TQ" becomes "TQ==". A remainder of 1 is left as it is, because no padding can complete it and
  // the decoder refuses it.
  if (padded.size() % 4 == 2) padded += L"==";
  if (padded.size() % 4 == 3) padded += L"=";
  znq_shared_array<unsigned char> bytes;
  if (!DecodeBase64(CZNQString(padded), bytes)) throw std::invalid_argument("attempt to decode a value not in base64 char set");
  std::string out(bytes.size(), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<char>(bytes[i]);
  return out;
}

std::wstring SanitizeName(const std::wstring& name) {
  static const std::wstring removed = L"()[]<>%/*-+!^&|?=\"\\";
  std::wstring out;
  for (wchar_t c : name) {
    // Dropped characters leave no gap, so "Arm 1 (left)" becomes "Arm_1_left", and "a-b" and "ab"
    // give the same result.
    if (removed.find(c) != std::wstring::npos) continue;
    out += c == L' ' ? L'_' : c;
  }
  return out;
}

std::wstring SanitizeName(const wchar_t* name) { return SanitizeName(std::wstring(name ? name : L"")); }

std::wstring MakeDeltaEnthalpyRsmFileName(const std::wstring& armName) {
  return L"Delta_Total_Enthalpy_" + SanitizeName(armName) + L"_" + L"rsmresults.dat";
}

std::wstring MakeNetHeatFlowRsmFileName() { return std::wstring(L"Net_Heat_Flow_") + L"rsmresults.dat"; }

int FeatureCategory(std::uint8_t mask) {
  // The order of the tests decides for mixed masks: 0x0C gives 1 because of 0x04, and 0x0A gives 2
  // because 0x08 is tested before 0x02.
  if (mask & (0x01 | 0x04 | 0x20 | 0x40)) return 1;
  if (mask & 0x08) return 2;
  if (mask & (0x02 | 0x80)) return 3;
  return 0;
}
