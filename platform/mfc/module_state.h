// Module state: each module (program or shared library) that links the MFC-like layer has its
// own copy (the library is static and its symbols are hidden), holding the resource handle,
// the window handle map, the run-time class list and the application object.
// ModuleStateScope selects a state for the calling thread while it lives.
#pragma once

#include <unordered_map>

#include "platform/winapi/winapi.h"

namespace mfc {

class CWnd;
class CWinApp;
struct CRuntimeClass;

struct ModuleState {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;
  CWinApp* m_pCurrentWinApp = nullptr;
  CRuntimeClass* m_pClassList = nullptr;
  /// Windows made or attached by this module: HWND -> CWnd (permanent objects).
  std::unordered_map<HWND, CWnd*> m_permanentMap;
  /// Wrappers made by FromHandle for windows nobody attached; freed at idle time.
  std::unordered_map<HWND, CWnd*> m_temporaryMap;
  const char* m_name = "";
};

/// This module's own state.
ModuleState* AfxGetStaticModuleState();
/// The state the calling thread has selected (this module's own state when none).
ModuleState* AfxGetModuleState();

/// Selects a module state for the calling thread until the scope ends (scopes nest).
class ModuleStateScope {
 public:
  explicit ModuleStateScope(ModuleState* state);
  ~ModuleStateScope();
  ModuleStateScope(const ModuleStateScope&) = delete;
  ModuleStateScope& operator=(const ModuleStateScope&) = delete;

 private:
  ModuleState* previous_;
};

#define AFX_MANAGE_STATE(p) ::mfc::ModuleStateScope _afx_state_scope(p)

HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE h);
HINSTANCE AfxGetInstanceHandle();
CWinApp* AfxGetApp();
/// The main window of the application object; null when none.
CWnd* AfxGetMainWnd();

}  // namespace mfc
