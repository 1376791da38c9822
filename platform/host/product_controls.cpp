// The product's controls factory.
#include "platform/host/product_controls.h"

#include <utility>

namespace qjcontrols {
namespace {

// Never destroyed: a module's static objects may still install or restore a factory while the
// process ends, after this library's statics would have gone.
ControlsFactory& Factory() {
  static auto* factory = new ControlsFactory;
  return *factory;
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
  static auto* dialog = new CustomTableDialog;  // never destroyed, as the factory above
  return *dialog;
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
