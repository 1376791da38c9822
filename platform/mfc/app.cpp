// The application object and its loop.
#include "platform/mfc/app.h"

#include <algorithm>

#include "platform/base/product_log.h"
#include "platform/mfc/commdlg.h"
#include "platform/mfc/frame.h"
#include "platform/winapi/module.h"

namespace mfc {

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  HWND stop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = CWnd::FromHandlePermanent(h))
      if (w->PreTranslateMessage(msg)) return TRUE;
    if (h == stop) break;
  }
  return FALSE;
}

BOOL CWinThread::PumpMessage() {
  MSG msg;
  if (!::GetMessageW(&msg, nullptr, 0, 0)) {
    m_exitCode = static_cast<int>(msg.wParam);
    return FALSE;
  }
  if (!PreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return TRUE;
}

BOOL CWinThread::OnIdle(LONG count) {
  if (count <= 0) {
    CWnd* main = m_pMainWnd;
    if (main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd)) {
      AfxCallWndProc(main, main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      if (main->m_hWnd) main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    return TRUE;
  }
  AfxDeleteTempMap();
  return FALSE;
}

int CWinThread::Run() {
  for (;;) {
    LONG idle = 0;
    MSG peek;
    while (!::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE))
      if (!OnIdle(idle++)) break;
    if (!::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) ::WaitMessage();
    do {
      if (!PumpMessage()) return ExitInstance();
    } while (::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE));
  }
}

CWinApp::CWinApp(const wchar_t* app_name) : m_pszAppName(app_name) {
  ModuleState* s = AfxGetStaticModuleState();
  s->m_pCurrentWinApp = this;
  m_hInstance = s->m_hCurrentInstanceHandle;
}

CWinApp::~CWinApp() {
  ModuleState* s = AfxGetStaticModuleState();
  if (s->m_pCurrentWinApp == this) s->m_pCurrentWinApp = nullptr;
  for (CDocTemplate* t : templates_) delete t;
}

CDocument* CWinApp::OpenDocumentFile(const wchar_t* path) {
  if (templates_.empty()) return nullptr;
  CDocument* doc = templates_.front()->OpenDocumentFile(path);
  if (doc && path && *path) AddToRecentFileList(path);
  return doc;
}

void CWinApp::OnFileNew() {
  if (!templates_.empty()) templates_.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                  m_strOpenFilter.IsEmpty() ? nullptr : m_strOpenFilter.GetString());
  if (dlg.DoModal() == IDOK) OpenDocumentFile(dlg.GetPathName());
}

void CWinApp::AddToRecentFileList(const wchar_t* path) {
  const CString p(path);
  recent_.erase(std::remove_if(recent_.begin(), recent_.end(), [&](const CString& e) { return e == p; }),
                recent_.end());
  recent_.insert(recent_.begin(), p);
  if (recent_.size() > 4) recent_.resize(4);
}

DllAppScope::DllAppScope(CWinApp& app) : app_(app) {
  ModuleStateScope scope(AfxGetStaticModuleState());
  try {
    initialised_ = app_.InitInstance() != FALSE;
  } catch (const std::exception& e) {
    platform::WriteProductLog(platform::kLogProblem, std::string("module start-up failed: ") + e.what());
  }
}

DllAppScope::~DllAppScope() {
  ModuleStateScope scope(AfxGetStaticModuleState());
  try {
    app_.ExitInstance();
  } catch (const std::exception& e) {
    platform::WriteProductLog(platform::kLogProblem, std::string("module shut-down failed: ") + e.what());
  }
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, const wchar_t*, int) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  if (instance) app->m_hInstance = instance;
  if (!app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

}  // namespace mfc
