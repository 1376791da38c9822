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

/// The UI strings of the menu items the controls share.
inline constexpr unsigned kMenuRemoveString = 6319;
inline constexpr unsigned kMenuCopyString = 5044;
inline constexpr unsigned kMenuPasteString = 41331;
inline constexpr unsigned kMenuContextString = 252;
inline constexpr unsigned kMenuRemoveAllString = 6393;
inline constexpr unsigned kMenuRemoveSelectedString = 6395;

/// True when the clipboard holds text.
bool ClipboardHoldsText();
/// The clipboard's text; empty when it holds none.
std::wstring ClipboardText();

}  // namespace ParametricStudy::Flyout
