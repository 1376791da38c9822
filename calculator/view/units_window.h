// The unit-system dialog's window: the systems in list box 1017, the common
// quantities' units of the highlighted system in list control 1018, OK and Cancel.
#pragma once

#include "calculator/view/dialogs.h"
#include "platform/winapi/winapi.h"

namespace numaro {

/// Makes the dialog's window (shown, not modal); it keeps its CUnitsDlg until closed.
/// OK makes the highlighted system current and calls `on_ok`, then closes.
HWND CreateUnitsWindow(HWND owner, CUnitMain& units, void (*on_ok)(HWND owner) = nullptr);

}  // namespace numaro
