// The application object and its message loop with idle-time command updates.
#pragma once

#include <vector>

#include "platform/mfc/wnd.h"
#include "platform/winapi/module.h"

namespace mfc {

class CDocTemplate;
class CDocument;

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWnd* m_pMainWnd = nullptr;
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  /// The message loop: idle work while the queue is empty, then one message at a time through
  /// PreTranslateMessage; returns ExitInstance's result after WM_QUIT.
  virtual int Run();
  /// Idle work, called with a growing count while the queue stays empty; TRUE: call again.
  /// Count 0 updates the main window's command states (WM_IDLEUPDATECMDUI) and frees the
  /// temporary window wrappers.
  virtual BOOL OnIdle(LONG count);
  /// Offers the message to the windows from its target up to the main window.
  virtual BOOL PreTranslateMessage(MSG* msg);
  /// Retrieves and handles one message; FALSE on WM_QUIT.
  BOOL PumpMessage();
  int m_exitCode = 0;
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  /// The object registers itself as the module's application.
  explicit CWinApp(const wchar_t* app_name = nullptr);
  ~CWinApp() override;
  HINSTANCE m_hInstance = nullptr;
  CString m_pszAppName;
  CString m_pszRegistryKey;
  /// Settings go below "Software\\<key>\\<application name>" of the current user's registry.
  void SetRegistryKey(const wchar_t* key) { m_pszRegistryKey = key; }
  UINT GetProfileInt(const wchar_t* section, const wchar_t* entry, int def);
  BOOL WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value);
  CString GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* def = nullptr);
  BOOL WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value);
  /// Reads the recent-file list from the profile ("Recent File List", "File1".."File4").
  void LoadStdProfileSettings();
  /// Writes the recent-file list to the profile.
  void SaveStdProfileSettings();
  void AddDocTemplate(CDocTemplate* t) { templates_.push_back(t); }
  /// Opens a document in the first template (SDI: the one frame); null on failure.
  virtual CDocument* OpenDocumentFile(const wchar_t* path);
  /// The recent-file list, newest first, at most four entries.
  void AddToRecentFileList(const wchar_t* path);
  const std::vector<CString>& RecentFiles() const { return recent_; }
  void OnFileNew();
  /// Asks for a file with the open chooser and opens it.
  void OnFileOpen();
  /// The filter of the open chooser ("Run logs (*.rlog)|*.rlog||").
  CString m_strOpenFilter;

 protected:
  std::vector<CDocTemplate*> templates_;
  std::vector<CString> recent_;
  DECLARE_MESSAGE_MAP()
};

/// Runs the module's application: InitInstance, then the loop (when it succeeded), then
/// ExitInstance. Programs call it from main.
int AfxWinMain(HINSTANCE instance, HINSTANCE prev, const wchar_t* cmdline, int show);

/// A shared library's attach and detach: constructed after the library's application object
/// (AFX_DLL_APP below, in the same file), it runs InitInstance when the library is loaded and
/// ExitInstance when it is unloaded, each with the module's state selected. When InitInstance
/// answers FALSE while LoadLibrary loads the library, ExitInstance runs at once and the load
/// answers null (the library is closed again).
class DllAppScope : public platform::winapi::ModuleStart {
 public:
  explicit DllAppScope(CWinApp& app);
  ~DllAppScope() override;
  /// The start again, for a load after a refused one while the library stayed mapped; a
  /// failed start ends at once.
  bool Start() override;
  DllAppScope(const DllAppScope&) = delete;
  DllAppScope& operator=(const DllAppScope&) = delete;
  bool Initialised() const { return initialised_; }

 private:
  bool Init();
  void End();
  CWinApp& app_;
  bool initialised_ = false;
  bool ended_ = false;
};

}  // namespace mfc

/// Place after the definition of a shared library's application object.
#define AFX_DLL_APP(app_object) static ::mfc::DllAppScope _afx_dll_app_scope(app_object);

namespace mfc {

}  // namespace mfc
