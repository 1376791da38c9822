// Texts on toolbar buttons: the product's bitmap library is outside the system, so the results
// toolbars show a short text on each of their buttons (the first line of the command's string).
#pragma once

#include <string>
#include <vector>

class CMVToolBarEx;

namespace results_panel {
/// The first line of the button's tip; the id in digits when it has none.
std::wstring ButtonLabel(CMVToolBarEx& bar, int command);
/// Shows the text on the button of that command (nothing without it).
void ShowButtonText(CMVToolBarEx& bar, int command, const std::wstring& text);
/// Hides or shows the button of that command.
void HideButton(CMVToolBarEx& bar, int command, bool hide);
bool IsButtonHidden(CMVToolBarEx& bar, int command);
/// The commands of the bar's buttons that are not separators, in order; hidden ones included
/// only with `hidden`.
std::vector<int> ButtonCommands(CMVToolBarEx& bar, bool hidden);
}  // namespace results_panel
