// The formula picker's window: a tree of groups and kinds with check boxes (1002),
// "keep open" (1011), "check all" (1013), "picture" (1004) showing the selected entry's
// preview bitmap in the picture (1006), and OK. OK collects the checked titles, formulas and
// modules apart, and posts kPickerChosenMessage to its owner, which takes them, inserts them
// and closes the picker unless it is kept open.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "calculator/view/dialogs.h"
#include "platform/winapi/winapi.h"

namespace numaro {

/// What OK posts to the owner: the first user message plus 5, wParam 1, lParam 0.
inline constexpr UINT kPickerChosenMessage = WM_USER + 5;
/// The preview of anything that is not a kind (a group, or nothing selected).
inline constexpr int kPickerNoKindBitmap = 144;

/// `module_help`, when given, is the owner's help flag: the picker sets it while the discharge
/// module's entry is previewed and clears it on any other, and it keeps its value after the
/// picker closes.
HWND CreatePickerWindow(HWND owner, bool* module_help = nullptr);
/// The titles OK collected, formulas first, then modules; they stay until cleared.
std::pair<std::vector<std::string>, std::vector<std::string>> PickerChosenTitles(HWND picker);
/// Empties both lists of chosen titles.
void PickerClearSelection(HWND picker);
/// Whether the picker stays open after OK ("keep open" pressed in).
bool PickerKeepsOpen(HWND picker);
/// Checks or clears the kind item with `title` (a group's name: every kind under it).
bool PickerSetChecked(HWND picker, const std::string& title, bool checked);
/// Puts the caret on the item with `title` (a kind or a group); false when there is none.
bool PickerSelect(HWND picker, const std::string& title);
/// The bitmap id of the preview of the caret entry (kPickerNoKindBitmap for none); 0 before any.
int PickerPreviewBitmap(HWND picker);
/// The preview bitmap of a kind by its title's string id; kPickerNoKindBitmap when it has none.
int PickerPreviewBitmapOf(std::int32_t title_id);
/// True while the caret is on the discharge module's item (not its group).
bool PickerShowsModule(HWND picker);
/// The checked kinds' titles: formulas first, then modules.
std::pair<std::vector<std::string>, std::vector<std::string>> PickerChecked(HWND picker);

}  // namespace numaro
