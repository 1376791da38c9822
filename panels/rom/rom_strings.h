// The ROM panels' texts by their resource number (panel, UI-library and product strings share
// one table here: their numbers do not collide).
#pragma once

#include <string>

namespace rom_panels {

/// The text of a string number; an unknown number gives "#" and the number.
std::wstring RomText(int id);
/// The text used as a format: each "%s" takes the next argument, in order, as data.
std::wstring RomTextWith(int id, const std::wstring& a, const std::wstring& b = {}, const std::wstring& c = {});

}  // namespace rom_panels
