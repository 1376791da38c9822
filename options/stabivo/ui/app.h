// The module's application object: at attach it makes the module's resource library (its texts
// and dialogs, "QjConvergenceRes.dll" in the product's bin folder) the resource source, falling
// back to the module's own resources with a warning; at detach it lets the library go again.
#pragma once

#include "platform/mfc/app.h"

namespace stabivo {

class CQjConvergenceApp : public mfc::CWinApp {
 public:
  CQjConvergenceApp() : mfc::CWinApp(L"Stabivo") {}
  /// The resource library, through the product's module path.
  BOOL InitInstance() override;
  /// The core data goes; the previous resource source comes back; the library is freed.
  int ExitInstance() override;
  HMODULE resourceLibrary() const { return m_resources; }

 private:
  HMODULE m_resources = nullptr;
  HINSTANCE m_previousResources = nullptr;
  bool m_remembered = false;
};

}  // namespace stabivo
