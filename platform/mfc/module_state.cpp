// Module state and the run-time class list.
#include "platform/mfc/module_state.h"

#include <cstring>

#include "platform/mfc/app.h"
#include "platform/mfc/object.h"
#include "platform/mfc/thread_state.h"
#include "platform/winapi/module.h"

namespace mfc {

namespace {
ModuleState& Own() {
  static ModuleState* s = [] {
    auto* st = new ModuleState;
    const HMODULE m = platform::winapi::ModuleOf(reinterpret_cast<const void*>(&AfxGetStaticModuleState));
    st->m_hCurrentInstanceHandle = m;
    st->m_hCurrentResourceHandle = m;
    return st;
  }();
  return *s;
}
}  // namespace

namespace internal {
thread_local constinit ThreadState t_state;
}

ModuleState* AfxGetStaticModuleState() { return &Own(); }
ModuleState* AfxGetModuleState() {
  ModuleState* s = internal::t_state.module;
  return s ? s : &Own();
}

ModuleStateScope::ModuleStateScope(ModuleState* state) : previous_(internal::t_state.module) {
  internal::t_state.module = state;
}
ModuleStateScope::~ModuleStateScope() { internal::t_state.module = previous_; }

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
void AfxSetResourceHandle(HINSTANCE h) { AfxGetModuleState()->m_hCurrentResourceHandle = h; }
HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pMainWnd : nullptr;
}

// ---- Run-time classes ----
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr,
                                       nullptr};
CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
    if (c == base) return true;
  return false;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* cls) {
  ModuleState& s = Own();
  cls->m_pNextClass = s.m_pClassList;
  s.m_pClassList = cls;
}

CRuntimeClass* CRuntimeClass::FromName(const char* name) {
  if (!name) return nullptr;
  for (CRuntimeClass* c = AfxGetModuleState()->m_pClassList; c; c = c->m_pNextClass)
    if (std::strcmp(c->m_lpszClassName, name) == 0) return c;
  if (AfxGetModuleState() != &Own())
    for (CRuntimeClass* c = Own().m_pClassList; c; c = c->m_pNextClass)
      if (std::strcmp(c->m_lpszClassName, name) == 0) return c;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(const char* name) {
  CRuntimeClass* c = FromName(name);
  return c ? c->CreateObject() : nullptr;
}

}  // namespace mfc
