// The material dialog's window: the grid (1000) filled by CDlgMaterial, its toolbar with
// the help button, the kind and source filters (check boxes 1020 to 1027), OK and Cancel.
// Only the temperature column can be typed into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "calculator/view/material_dialog.h"
#include "platform/winapi/winapi.h"

namespace numaro {

/// What the dialog shows: the items of the database opened with `selector`, each with
/// the parameter's property, under the parameter's label.
class CUnitMain;

struct MaterialRequest {
  boost::shared_ptr<EDB::IUIEngineeringDatabase> database;
  std::int32_t selector = 0;
  std::int32_t property = 0;
  std::string label;
  /// The sheet's unit system the dialog shows temperatures and values in; null: database units.
  CUnitMain* units = nullptr;
};

/// Runs the dialog modally over `owner`; OK on an item row with a value gives that value
/// in the database's units, anything else nothing.
std::optional<double> RunMaterialDialog(HWND owner, const MaterialRequest& request);
/// The same dialog shown without a modal loop (for pictures of it); OK or Cancel closes it.
HWND CreateMaterialWindow(HWND owner, const MaterialRequest& request);
/// True while a material dialog is open (the help request then asks for its topic).
bool MaterialWindowOpen();
/// The dialog's model, for the window's callers and tests.
CDlgMaterial* MaterialDialogOf(HWND window);

}  // namespace numaro
