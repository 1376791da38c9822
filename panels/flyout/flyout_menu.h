// The small popup menus of the flyout controls: built from a list of items, tracked at a screen
// point with the chosen command returned, and destroyed again.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace ParametricStudy::Flyout {

struct FlyoutMenuItem {
  UINT command = 0;  ///< 0: a separator
  std::wstring text;
  bool grayed = false;
};

/// Tracks the menu at the point (right button allowed) owned by the window; the chosen command,
/// 0 when none was chosen or the list is empty.
UINT RunFlyoutMenu(HWND owner, POINT at, const std::vector<FlyoutMenuItem>& items);

/// The texts of the menu items the controls share.
inline constexpr const wchar_t* kMenuRemoveText = L"Remove";
inline constexpr const wchar_t* kMenuCopyText = L"Copy";
inline constexpr const wchar_t* kMenuPasteText = L"Paste";
inline constexpr const wchar_t* kMenuContextText = L"Select in the model";
inline constexpr const wchar_t* kMenuRemoveAllText = L"Remove all";
inline constexpr const wchar_t* kMenuRemoveSelectedText = L"Remove selected";
inline constexpr const wchar_t* kMenuAddLocalText = L"Add this computer";

/// True when the clipboard holds text.
bool ClipboardHoldsText();
/// The clipboard's text; empty when it holds none.
std::wstring ClipboardText();

}  // namespace ParametricStudy::Flyout
