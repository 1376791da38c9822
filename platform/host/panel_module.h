// Opening a panel module the way the CAD host does: the module loader finds it by its module
// name, and its CreateTabrix entry point makes the panel in a site of the host's container.
#pragma once

#include <string>

#include "platform/host/host_interfaces.h"

namespace host {

/// The entry point a panel module exports: makes its panel in a new site of that name (UTF-16)
/// and answers 0 with the panel's window in *panel.
using CreateTabrixEntry = long (*)(IZNQModelViewControlContainerForActiveX* container, const char16_t* siteName,
                                   HWND* panel);

struct OpenedPanel {
  HMODULE module = nullptr;  ///< loaded, even when the entry failed; the caller frees it
  HWND panel = nullptr;
  long result = znq_result::failed;
  std::string error;  ///< why nothing was made, empty when the panel was made
};

/// Loads the module ("name.dll" as the host names it) and calls its CreateTabrix entry.
OpenedPanel OpenPanelModule(IZNQModelViewControlContainerForActiveX& container, const std::wstring& module,
                            const std::u16string& siteName);

}  // namespace host
