// The unit-system dialog's window: the systems in list box 1017, the common
// quantities of the highlighted system in list control 1018 (the quantity, its
// unit's symbol and long name), OK and Cancel.
#pragma once

#include "calculator/view/dialogs.h"
#include "platform/winapi/winapi.h"

namespace numaro {

/// Runs the dialog modally, without a parent window; OK makes the highlighted system
/// current. Returns IDOK or IDCANCEL.
INT_PTR RunUnitsDialog(CUnitMain& units);
/// The same dialog shown without a modal loop (for pictures of it); it closes on OK or
/// Cancel, OK making the highlighted system current.
HWND CreateUnitsWindow(HWND owner, CUnitMain& units);

}  // namespace numaro
