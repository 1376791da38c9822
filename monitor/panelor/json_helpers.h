// The border between the product's wide texts and the UTF-8 JSON models: the UTF-16 to UTF-8
// conversion, texts and rectangles as JSON values, and the growth of a shared JSON array.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/widgets/ui_widgets.h"

namespace Panelor {

using Json = ui_widgets::Json;

/// UTF-8 of a range of UTF-16 code units; broken surrogates are dropped (a unit after a lone
/// high surrogate goes with it). Never fails.
std::string ToUtf8(const char16_t* first, const char16_t* last);
/// The same for a wide text up to its terminator; a unit above 0xFFFF is a code point already.
std::string ToUtf8(const wchar_t* text);
/// The same for a wide range (embedded zeros kept).
std::string ToUtf8(const wchar_t* first, const wchar_t* last);

/// A screen rectangle: left, top, right, bottom.
struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

/// `j` becomes a JSON string of the whole text's UTF-8.
void to_json(Json& j, const CZNQString& text);
/// Writes "x", "y", "width", "height" into `j` (an object; made when null).
void to_json(Json& j, const Rect& rect);

/// Grows the array's capacity to n when it is smaller; count and contents stay.
void Reserve(znq_shared_array<Json>& array, std::size_t n);

}  // namespace Panelor
