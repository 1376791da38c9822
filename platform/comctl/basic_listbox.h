// What the combo box and its drop list say to each other. Internal to platform/comctl.
#pragma once

#include "platform/comctl/comctl.h"

namespace platform::comctl::basic {

/// Creation parameter of a "ComboLBox": the combo box it belongs to and the list styles it
/// takes from the combo box's styles.
struct ComboListInit {
  HWND combo = nullptr;
  DWORD list_style = 0;
};

/// From the drop list to its combo box: the user picked item wParam (mouse button up or a click
/// in a simple combo box's list).
inline constexpr UINT kComboListPick = 0x1780;
/// From the drop list to its combo box: a button went down outside the dropped list.
inline constexpr UINT kComboListCancel = 0x1781;

}  // namespace platform::comctl::basic
