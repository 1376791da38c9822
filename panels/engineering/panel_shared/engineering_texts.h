// The engineering panels' texts by resource number: the UI resource library's string when it
// has one, else the panels' own text, so that a panel never shows an empty caption or tip.
#pragma once

#include <string>

namespace engineering {

/// The text of a string number; an unknown number gives "#" and the number.
std::wstring EngText(unsigned id);
/// The panels' own text of a number (empty when they have none), without the library.
std::wstring OwnText(unsigned id);

}  // namespace engineering
