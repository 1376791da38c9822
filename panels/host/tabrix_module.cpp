/*
 * Keeps the panel host's module-wide state in function statics and file globals: the current
 * frame, the GDI+ use count and the switch to the UI resource library. Enter and leave calls nest
 * by depth, and LoadModuleString uses such a switch before it falls back to the module's own
 * strings.
 */
#include "panels/host/tabrix_module.h"

#include "platform/gdi/gdiplus.h"
#include "platform/mfc/module_state.h"
#include "platform/winapi/module.h"

namespace tabrix {

// Returns a reference, so callers assign through it to change the current frame.
CTabrixFrame*& CurrentTable() {
  static CTabrixFrame* current = nullptr;
  return current;
}

UINT ManualOnSizeMessage() {
  static const UINT message = RegisterWindowMessageW(L"OXU MANUAL ONSIZE");
  return message;
}

namespace {
int g_gdiplus_uses = 0;
ULONG_PTR g_gdiplus_token = 0;
}  // namespace
// The first user starts GDI+ for the module, the last one shuts it down.
void AddGdiplusUse() {
  ++g_gdiplus_uses;
  // A failed start leaves the token at 0 while the use still counts, so the next user tries again.
  if (g_gdiplus_token == 0) {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&g_gdiplus_token, &input, nullptr) != Gdiplus::Ok) g_gdiplus_token = 0;
  }
}
void ReleaseGdiplusUse() {
  if (g_gdiplus_uses > 0) --g_gdiplus_uses;
  if (g_gdiplus_uses == 0 && g_gdiplus_token != 0) {
    Gdiplus::GdiplusShutdown(g_gdiplus_token);
    g_gdiplus_token = 0;
  }
}
int GdiplusUseCount() { return g_gdiplus_uses; }

}  // namespace tabrix

namespace {

struct UIResourceState {
  std::wstring path;
  HINSTANCE handle = nullptr;
  int depth = 0;
  HINSTANCE saved = nullptr;
  bool have_saved = false;
};

UIResourceState& UIRes() {
  static UIResourceState state;
  return state;
}

HINSTANCE LoadUIResourceLibrary() {
  auto& s = UIRes();
  if (s.handle || s.path.empty()) return s.handle;
  s.handle = LoadLibraryW(s.path.c_str());
  if (!s.handle) {
    const std::size_t slash = s.path.find_last_of(L"/\\");
    if (slash != std::wstring::npos) s.handle = LoadLibraryW(s.path.substr(slash + 1).c_str());
  }
  return s.handle;
}

}  // namespace

void SetUIResourceLibraryPath(const wchar_t* path) { UIRes().path = path ? path : L""; }

bool EnterUIResources() {
  auto& s = UIRes();
  if (!LoadUIResourceLibrary()) return false;
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  // Only the outermost switch saves the handle; a nested one would save the library's own. Depth
  // goes 0, 1, 2 and back, and the restore happens on reaching 0.
  if (s.depth == 0) {
    s.saved = mfc::AfxGetModuleState()->m_hCurrentResourceHandle;
    s.have_saved = true;
  }
  ++s.depth;
  mfc::AfxGetModuleState()->m_hCurrentResourceHandle = s.handle;
  return true;
}

void LeaveUIResources() {
  auto& s = UIRes();
  if (!s.handle || !s.have_saved || s.depth == 0) return;
  if (--s.depth == 0) {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    mfc::AfxGetModuleState()->m_hCurrentResourceHandle = s.saved;
    s.have_saved = false;
    s.saved = nullptr;
  }
}

HINSTANCE GetUIResourceLibrary() { return LoadUIResourceLibrary(); }

void FreeUIResourceLibrary() {
  auto& s = UIRes();
  while (s.depth > 0) LeaveUIResources();
  // All switches are closed by now, so the module's resource handle no longer names the library
  // being freed. The path stays, so the next need loads it again.
  if (s.handle) FreeLibrary(s.handle);
  s.handle = nullptr;
}

int UIResourceDepth() { return UIRes().depth; }

mfc::CString LoadModuleString(UINT id) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  wchar_t buf[1024];
  {
    UIResourceScope scope;
    if (scope.Entered()) {
      const int n = LoadStringW(GetUIResourceLibrary(), id, buf, 1024);
      // A missing or empty string gives 0 and falls through to the module's own pack. Text longer
      // than 1023 characters is cut to the buffer.
      if (n > 0) return mfc::CString(std::wstring(buf, static_cast<std::size_t>(n)).c_str());
    }
  }
  // Our own pack carries every string the panel host cites.
  const int n = LoadStringW(mfc::AfxGetModuleState()->m_hCurrentInstanceHandle, id, buf, 1024);
  return n > 0 ? mfc::CString(std::wstring(buf, static_cast<std::size_t>(n)).c_str()) : mfc::CString();
}
