// The study module's application object.
#include "study/controller/module_app.h"

#include "platform/base/product_log.h"
#include "platform/com/com.h"
#include "study/controller/module_startup.h"
#include "study/rsm/resource_library.h"

namespace {

// A failed smart-pointer call is logged and returns its error to its caller instead of
// throwing through the module's callers.
void QuietComError(HRESULT, IErrorInfo*) { platform::WriteProductLog(platform::kLogFailure, kUnhandledComError); }

}  // namespace

CApp::CApp() : mfc::CWinApp(L"Varistad") {}

BOOL CApp::InitInstance() {
  CoInitialize(nullptr);
  mfc::CWinApp::InitInstance();
  if (!m_handlerInstalled) {
    m_previousComHandler = _get_com_error_handler();
    _set_com_error_handler(&QuietComError);
    m_handlerInstalled = true;
  }
  return SetUpResourceLibrary() ? TRUE : FALSE;
}

int CApp::ExitInstance() {
  FreeResourceLibrary();
  // The handler is this module's code: it cannot stay installed once the module is unloaded.
  if (m_handlerInstalled && _get_com_error_handler() == &QuietComError) _set_com_error_handler(m_previousComHandler);
  m_handlerInstalled = false;
  return mfc::CWinApp::ExitInstance();
}
