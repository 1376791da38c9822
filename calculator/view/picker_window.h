// The formula picker's window: a tree of groups and kinds with check boxes (1002),
// "keep open" (1011), "check all" (1013), "picture" (1004) showing the selected
// entry's formulas in the picture (1006), and OK. OK hands the checked titles,
// formulas and modules apart, to `on_chosen`, and closes unless kept open.
#pragma once

#include <string>
#include <vector>

#include "calculator/view/dialogs.h"
#include "platform/winapi/winapi.h"

namespace numaro {

using PickerChosen = void (*)(HWND owner, const std::vector<std::string>& formulas,
                              const std::vector<std::string>& modules);

HWND CreatePickerWindow(HWND owner, PickerChosen on_chosen);
/// Checks or clears the kind item with `title` (a group's name: every kind under it).
bool PickerSetChecked(HWND picker, const std::string& title, bool checked);
/// Puts the caret on the item with `title` (a kind or a group); false when there is none.
bool PickerSelect(HWND picker, const std::string& title);
/// The lines the picture shows for the caret entry (set while the picture is shown).
std::vector<std::string> PickerPreviewLines(HWND picker);
/// True while the caret is on the discharge module's item (not its group).
bool PickerShowsModule(HWND picker);
/// The checked kinds' titles: formulas first, then modules.
std::pair<std::vector<std::string>, std::vector<std::string>> PickerChecked(HWND picker);

}  // namespace numaro
