// The application object and its loop.
#include "platform/mfc/app.h"

#include <algorithm>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "platform/mfc/commdlg.h"
#include "platform/mfc/frame.h"
#include "platform/winapi/module.h"

namespace mfc {

// Runs an application from start to end and keeps its settings. AfxWinMain takes the registered
// CWinApp, calls InitInstance and hands over to Run, which does idle work while the queue is empty
// and otherwise pumps messages until WM_QUIT leads to ExitInstance. DllAppScope makes the
// InitInstance and ExitInstance calls for a shared library, without a loop. The profile methods
// share OpenSection, so SetRegistryKey has to come before the first of them. The recent-file list
// lives in recent_ and reaches the registry only through the load and save methods.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  // Without a main window stop is null and the walk ends at the topmost parent; a message with no
  // window skips the walk and answers FALSE.
  HWND stop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = CWnd::FromHandlePermanent(h))
      if (w->PreTranslateMessage(msg)) return TRUE;
    // Tested after the offer, so the main window gets its turn too before the walk ends.
    if (h == stop) break;
  }
  return FALSE;
}

BOOL CWinThread::PumpMessage() {
  MSG msg;
  // GetMessageW gives zero for WM_QUIT, whose wParam is the exit code. Run returns ExitInstance's
  // result, so an override has to pass m_exitCode on if the caller is to see it.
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

// Count 0 refreshes the command states and asks for another call; count 1 drops the temporary
// wrappers and answers FALSE, which ends the idle round.
BOOL CWinThread::OnIdle(LONG count) {
  if (count <= 0) {
    CWnd* main = m_pMainWnd;
    if (main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd)) {
      AfxCallWndProc(main, main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      // The handler just called may have destroyed the window, so the handle is tested again.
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
    // Idle work may have posted messages, and the loop above also ends when one arrives, so the
    // queue is looked at again before sleeping.
    if (!::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) ::WaitMessage();
    // Drains the queue before idling again, so a burst of ten messages costs one round of updates,
    // not ten.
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
  // The application owns the templates given to AddDocTemplate: each must come from new and be
  // added once.
  for (CDocTemplate* t : templates_) delete t;
}

CDocument* CWinApp::OpenDocumentFile(const wchar_t* path) {
  if (templates_.empty()) return nullptr;
  CDocument* doc = templates_.front()->OpenDocumentFile(path);
  // New documents, with a null or empty path, and failed opens stay out of the list.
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
  // Built before the erase, since path may point into an entry of recent_. With A, B, C, D in the
  // list, adding C gives C, A, B, D; adding E gives E, A, B, C.
  const CString p(path);
  recent_.erase(std::remove_if(recent_.begin(), recent_.end(), [&](const CString& e) { return e == p; }),
                recent_.end());
  recent_.insert(recent_.begin(), p);
  if (recent_.size() > 4) recent_.resize(4);
}

DllAppScope::DllAppScope(CWinApp& app) : app_(app) {
  // A start that failed makes the library fail to load: its end runs now, and the load that is
  // loading it answers null. A library the program was linked with has no load to refuse: it
  // ends when it is unloaded.
  if (!Init() && platform::winapi::RefuseModuleLoad(this)) End();
}

bool DllAppScope::Init() {
  // Arms End again, so a start repeated after a refused load gets its own ExitInstance.
  ended_ = false;
  ModuleStateScope scope(AfxGetStaticModuleState());
  try {
    initialised_ = app_.InitInstance() != FALSE;
  } catch (const std::exception& e) {
    initialised_ = false;
    platform::WriteProductLog(platform::kLogProblem, std::string("module start-up failed: ") + e.what());
  }
  return initialised_;
}

bool DllAppScope::Start() {
  if (Init()) return true;
  End();
  return false;
}

DllAppScope::~DllAppScope() { End(); }

void DllAppScope::End() {
  if (ended_) return;
  // Set before the call, so ExitInstance runs once for each start even when it throws.
  ended_ = true;
  ModuleStateScope scope(AfxGetStaticModuleState());
  // End also runs from the destructor, where an escaping exception would end the process.
  try {
    app_.ExitInstance();
  } catch (const std::exception& e) {
    platform::WriteProductLog(platform::kLogProblem, std::string("module shut-down failed: ") + e.what());
  }
}

namespace {
/// The section's key below the application's profile key; null when there is no registry key.
HKEY OpenSection(const CString& company, const CString& app, const wchar_t* section, bool create) {
  if (company.IsEmpty() || !section) return nullptr;
  const std::wstring path = L"Software\\" + company.str() + L"\\" + app.str() + L"\\" + section;
  HKEY k = nullptr;
  // Only writing creates the key; reading a missing section fails and leaves the registry
  // unchanged. The caller closes the key.
  const LSTATUS s = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &k, nullptr)
                           : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k);
  return s == ERROR_SUCCESS ? k : nullptr;
}
}  // namespace

UINT CWinApp::GetProfileInt(const wchar_t* section, const wchar_t* entry, int def) {
  HKEY k = OpenSection(m_pszRegistryKey, m_pszAppName, section, false);
  if (!k) return static_cast<UINT>(def);
  DWORD type = 0, value = 0, bytes = sizeof value;
  const LSTATUS s = RegQueryValueExW(k, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes);
  RegCloseKey(k);
  // A value of another type, or one longer than four bytes, gives the default; a default of -1
  // comes back as 0xFFFFFFFF.
  return s == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(def);
}

BOOL CWinApp::WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) {
  HKEY k = OpenSection(m_pszRegistryKey, m_pszAppName, section, true);
  if (!k) return FALSE;
  const DWORD v = static_cast<DWORD>(value);
  const LSTATUS s = RegSetValueExW(k, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(k);
  return s == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* def) {
  HKEY k = OpenSection(m_pszRegistryKey, m_pszAppName, section, false);
  if (!k) return CString(def);
  DWORD type = 0, bytes = 0;
  LSTATUS s = RegQueryValueExW(k, entry, nullptr, &type, nullptr, &bytes);
  CString out(def);
  if (s == ERROR_SUCCESS && type == REG_SZ) {
    // Stored text may lack its NUL, so one zero unit is added: "abc" with its NUL is 8 bytes and
    // gets 5 units.
    std::wstring buf(bytes / 2 + 1, L'\0');
    DWORD announced = static_cast<DWORD>(buf.size() * 2);
    s = RegQueryValueExW(k, entry, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &announced);
    if (s == ERROR_SUCCESS) out = CString(buf.c_str());
  }
  RegCloseKey(k);
  return out;
}

BOOL CWinApp::WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) {
  HKEY k = OpenSection(m_pszRegistryKey, m_pszAppName, section, true);
  if (!k) return FALSE;
  LSTATUS s;
  if (!value) {
    // A null value removes the entry; if there was none, the answer is FALSE.
    s = RegDeleteValueW(k, entry);
  } else {
    const std::wstring v = value;
    // String byte counts are two per UTF-16 unit, with the NUL.
    const DWORD bytes = static_cast<DWORD>((platform::ToUtf16(v).size() + 1) * 2);
    s = RegSetValueExW(k, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()), bytes);
  }
  RegCloseKey(k);
  return s == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings() {
  recent_.clear();
  for (int i = 1; i <= 4; ++i) {
    const std::wstring name = L"File" + std::to_wstring(i);
    CString f = GetProfileString(L"Recent File List", name.c_str(), L"");
    if (!f.IsEmpty()) recent_.push_back(f);
  }
}

void CWinApp::SaveStdProfileSettings() {
  for (int i = 1; i <= 4; ++i) {
    const std::wstring name = L"File" + std::to_wstring(i);
    const std::size_t at = static_cast<std::size_t>(i - 1);
    // Null for the unused places deletes old entries, which would otherwise return at the next
    // load.
    WriteProfileString(L"Recent File List", name.c_str(), at < recent_.size() ? recent_[at].GetString() : nullptr);
  }
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, const wchar_t*, int) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  if (instance) app->m_hInstance = instance;
  if (!app->InitInstance()) {
    // InitInstance may fail after making the window, which has to go before ExitInstance runs.
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

namespace {
// A box without an icon gets the one its buttons call for: a question for yes and no, a warning
// otherwise, so the user sees at a glance what kind of message it is.
UINT WithIcon(UINT type) {
  if (type & 0xF0) return type;
  const UINT buttons = type & 0xF;
  // MB_YESNO is 4 and becomes 0x24; MB_OK becomes 0x30. Default-button bits pass through.
  return type | ((buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? MB_ICONQUESTION : MB_ICONWARNING);
}

CString AppCaption() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pszAppName : CString();
}
}  // namespace

int AfxMessageBox(const wchar_t* text, UINT type, UINT) {
  HWND owner = ::GetActiveWindow();
  if (!owner)
    if (CWnd* main = AfxGetMainWnd()) owner = main->m_hWnd;
  const CString caption = AppCaption();
  return ::MessageBoxW(owner, text ? text : L"", caption, WithIcon(type));
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
  CString text;
  text.LoadString(textId);
  return AfxMessageBox(text, type, helpId == UINT(-1) ? textId : helpId);
}

int CWnd::MessageBox(const wchar_t* text, const wchar_t* caption, UINT type) {
  const CString fallback = AppCaption();
  return ::MessageBoxW(m_hWnd, text ? text : L"", caption ? caption : static_cast<const wchar_t*>(fallback), type);
}

}  // namespace mfc
