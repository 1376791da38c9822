/*
 * Turns wide text and rectangles into UTF-8 JSON values. The three ToUtf8 overloads only settle
 * where a range ends and pass it to Convert, which joins surrogate pairs and hands whole code
 * points to Append for encoding. The to_json overloads build on this. No state is shared between
 * calls.
 */
#include "monitor/panelor/json_helpers.h"

namespace Panelor {

namespace {

// The value picks one to four bytes: 0x20AC falls in the third range and gives E2 82 AC. There is
// no check for surrogates or for values above 0x10FFFF, so Convert must filter them first.
void Append(std::string& out, std::uint32_t cp) {
  if (cp <= 0x7F) {
    out += static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

template <class Unit>
std::string Convert(const Unit* first, const Unit* last) {
  std::string out;
  if (!first || last <= first) return out;
  // This is a lower bound for clean input, as a kept unit gives at least one byte; non-ASCII text
  // makes the string grow further.
  out.reserve(static_cast<std::size_t>(last - first));
  for (const Unit* p = first; p < last; ++p) {
    const std::uint32_t c = static_cast<std::uint32_t>(*p);
    if (c > 0xFFFF) {
      // A wide unit that is a whole code point already; beyond Unicode it is dropped.
      if (c <= 0x10FFFF) Append(out, c);
      continue;
    }
    if (c < 0xD800 || c > 0xDFFF) {
      Append(out, c);
    } else if (c >= 0xDC00) {
      continue;  // a low surrogate without its high one
    } else {
      if (p + 1 >= last) break;  // a high surrogate as the last unit
      const std::uint32_t d = static_cast<std::uint32_t>(*++p);
      if (d < 0xDC00 || d > 0xDFFF) continue;  // both go
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
      Append(out, 0x10000 + (c - 0xD800) * 0x400 + (d - 0xDC00));
    }
  }
  return out;
}

}  // namespace

std::string ToUtf8(const char16_t* first, const char16_t* last) { return Convert(first, last); }

std::string ToUtf8(const wchar_t* text) {
  if (!text) return {};
  const wchar_t* end = text;
  while (*end) ++end;
  return Convert(text, end);
}

std::string ToUtf8(const wchar_t* first, const wchar_t* last) { return Convert(first, last); }

void to_json(Json& j, const CZNQString& text) {
  j = Json(ToUtf8(text.c_str(), text.c_str() + text.length()));
}

void to_json(Json& j, const Rect& rect) {
  if (j.is_null()) j = Json::object();
  j["x"] = rect.left;
  j["y"] = rect.top;
  // Widening comes before the subtraction: right 2147483647 and left -1 give 2147483648, which
  // would overflow 32 bits.
  j["width"] = static_cast<std::int64_t>(rect.right) - rect.left;
  j["height"] = static_cast<std::int64_t>(rect.bottom) - rect.top;
}

void Reserve(znq_shared_array<Json>& array, std::size_t n) {
  if (n > array.capacity()) array.reserve(n);
}

}  // namespace Panelor
