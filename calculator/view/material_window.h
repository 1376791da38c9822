// The material dialog's window: the grid (1000) filled by CDlgMaterial, the kind
// and source filters (check boxes 1020 to 1027), OK and Cancel. OK hands the
// chosen value, in the database's units, to `on_chosen`.
#pragma once

#include <string>

#include "calculator/view/material_dialog.h"
#include "platform/winapi/winapi.h"

namespace numaro {

using MaterialChosen = void (*)(HWND owner, long row, long col, double value);

/// Opens the dialog for the parameter at header cell (row, col) with `property` and `label`.
HWND CreateMaterialWindow(HWND owner, const MaterialDatabase& database, std::int32_t property,
                          const std::string& label, long row, long col, MaterialChosen on_chosen);
/// True while a material dialog is open (the help request then asks for its topic).
bool MaterialWindowOpen();
/// The dialog's model, for the window's callers and tests.
CDlgMaterial* MaterialDialogOf(HWND window);

}  // namespace numaro
