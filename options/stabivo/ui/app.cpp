// The module's application object.
#include "options/stabivo/ui/app.h"

#include "options/stabivo/core_data.h"
#include "platform/base/message_box.h"
#include "platform/core/product_functions.h"
#include "platform/mfc/module_state.h"
#include "platform/winapi/module.h"

namespace stabivo {

BOOL CQjConvergenceApp::InitInstance() {
  // The control container is enabled by the entry when a dialog opens: enabling it while the
  // library loads would take hosted controls away from the process's own container.
  // Without the product's functions there is no bin folder to look in: the module's own
  // resources serve, as they do after a failed load, but nothing failed that needs telling.
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  if (functions) {
    std::wstring path;
    if (functions->GetModulePath(L"QjConvergenceRes.dll", path) == 0 && !path.empty())
      m_resources = LoadLibraryW(path.c_str());
    if (m_resources) {
      m_previousResources = mfc::AfxGetResourceHandle();
      m_remembered = true;
      mfc::AfxSetResourceHandle(m_resources);
    } else {
      platform::MessageBoxRequest box;
      box.text = L"Resource *.dll is not loaded.Default resources will be used";
      box.caption = L"Warning";
      box.style = MB_OK;
      platform::ShowMessageBox(box);
    }
  }
  return mfc::CWinApp::InitInstance();
}

int CQjConvergenceApp::ExitInstance() {
  SCoreData::Destroy();
  if (m_remembered) mfc::AfxSetResourceHandle(m_previousResources);
  m_remembered = false;
  if (m_resources) FreeLibrary(m_resources);
  m_resources = nullptr;
  return mfc::CWinApp::ExitInstance();
}

}  // namespace stabivo
