// libStabivo.so: the calculation control options dialog as the product core calls it, and the
// presenter's way to show its windows without a modal loop.
#pragma once

#include <memory>

#include "options/stabivo/ui/reset_dlg.h"
#include "platform/core/core_interfaces.h"

#define STABIVO_API __attribute__((visibility("default")))

namespace stabivo {

/// Shows the options dialog of the project modally; true when OK wrote the options back.
STABIVO_API bool RunConvOptionsDlg(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                                   bool restrictedMode, const CADWindowIntegrationSpecifics& placement);

/// The windows of the presenter and the snapshot tool, made modeless over the project and kept
/// until the next call: 0 the options dialog, 1 the table editor (time-averaging intervals),
/// 2 the goal selection, 3 the reset dialog, 4 the options dialog on its last page, 5 the options
/// dialog on its solving page. Null for another number or when none could be made.
STABIVO_API HWND OpenOptionsWindowForPresenter(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                                               int which);

}  // namespace stabivo
