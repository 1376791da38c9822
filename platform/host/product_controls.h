// The product's controls library as the module dialogs reach it: an object made for a placement
// that offers the product's shared editors. The product core (or a stand-in) installs the
// factory; without one there are no controls and the editors are not offered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/winapi/modal.h"
#include "platform/winapi/winapi.h"

#define PRODUCT_CONTROLS_API __attribute__((visibility("default")))

namespace platform::core {
class IZNQDependency;
class IZNQGUIProject;
}  // namespace platform::core

namespace qjcontrols {

class IZNQControls {
 public:
  virtual ~IZNQControls() = default;
  /// The dependency editor over a value that is a constant or follows an expression: modal,
  /// owned by `parent`, it changes the object in place. `restricted` offers no expression
  /// editing; `x` and `n` are the time span and the sample count its preview may use (0: none).
  virtual void EditDependency(platform::core::IZNQDependency& dependency, platform::core::IZNQGUIProject* project,
                              HWND parent, bool restricted, double x, int n) = 0;
};

/// What the integration specifics of the calling dialog say (their two fields).
struct Placement {
  std::int32_t value = 0;
  std::uint16_t flags = 0;
};

using ControlsFactory = std::function<std::shared_ptr<IZNQControls>(const Placement&)>;
/// Installs the factory (empty: none) and returns the previous one.
PRODUCT_CONTROLS_API ControlsFactory SetControlsFactory(ControlsFactory factory);
/// The controls for a placement; null without a factory.
PRODUCT_CONTROLS_API std::shared_ptr<IZNQControls> CreateControls(const Placement& placement);

}  // namespace qjcontrols

namespace znq_controls {

/// What the custom table dialog is shown with.
struct CustomTableRequest {
  std::wstring title;
  qjcontrols::Placement placement;
  HWND parent = nullptr;                   ///< the application's main window, or null
  std::vector<std::wstring> columnTitles;  ///< name column, value column
  std::function<void()> help;              ///< shows the dialog's help topic
  std::function<bool(const std::wstring&)> check;  ///< whether one entered text is acceptable
};
/// Edits name/value pairs (string 2k a name, 2k + 1 its value); true when `values` holds the
/// entries to store.
using CustomTableDialog = std::function<bool(const CustomTableRequest&, std::vector<std::wstring>& values)>;
/// Installs the dialog (empty: none) and returns the previous one.
PRODUCT_CONTROLS_API CustomTableDialog SetCustomTableDialog(CustomTableDialog dialog);
/// The installed dialog's answer; false (values untouched) without one.
PRODUCT_CONTROLS_API bool ShowCustomTableDlg(const CustomTableRequest& request, std::vector<std::wstring>& values);

/// Asks for a folder, the chooser opened at `start`; empty when the user cancels.
inline std::wstring ChooseFolder(HWND owner, const std::wstring& title, const std::wstring& start) {
  return platform::winapi::BrowseForFolder(owner, title, start).value_or(std::wstring());
}

}  // namespace znq_controls
