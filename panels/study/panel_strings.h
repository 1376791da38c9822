// The study panel's own texts by their string number: tab titles, row labels, status texts,
// menu items and messages.
#pragma once

#include <string>

namespace ParametricStudy {

/// The text of a panel string; an unknown number gives "#" and the number.
std::wstring PanelText(int id);
/// The text with its first "%d" or "%s" replaced by value.
std::wstring PanelTextWith(int id, const std::wstring& value);

}  // namespace ParametricStudy
