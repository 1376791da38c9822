// The product's controls factory.
#include "platform/host/product_controls.h"

#include <utility>

namespace qjcontrols {
namespace {

ControlsFactory& Factory() {
  static ControlsFactory factory;
  return factory;
}

}  // namespace

ControlsFactory SetControlsFactory(ControlsFactory factory) { return std::exchange(Factory(), std::move(factory)); }

std::shared_ptr<IZNQControls> CreateControls(const Placement& placement) {
  const auto& f = Factory();
  return f ? f(placement) : nullptr;
}

}  // namespace qjcontrols

namespace znq_controls {
namespace {

CustomTableDialog& Dialog() {
  static CustomTableDialog dialog;
  return dialog;
}

}  // namespace

CustomTableDialog SetCustomTableDialog(CustomTableDialog dialog) {
  return std::exchange(Dialog(), std::move(dialog));
}

bool ShowCustomTableDlg(const CustomTableRequest& request, std::vector<std::wstring>& values) {
  const auto& d = Dialog();
  return d && d(request, values);
}

}  // namespace znq_controls
