// The module's keyboard hook and the windows that take part in it. Kept apart from the panel
// host's frame routing so that every module with dialogs links the same hook.
#include <string>

#include "panels/host/hooks.h"
#include "platform/base/product_log.h"
#include "platform/mfc/afx.h"

namespace tabrix {

void LogHookFailure(const char* source, int kind) {
  platform::WriteProductLog(platform::kLogFailure,
                            std::string(source) + ": hook (" + std::to_string(kind) + ") setup failed");
}


// Each N has one slot: when it already holds a hook, the call returns true and the procedure
// passed in is ignored. Success is read from the slot after InstallHook, so a null GetWinApi()
// also ends in a logged failure.
template <int N>
bool CGlobalWindowHook<N>::Install(HOOKPROC procedure) {
  if (!procedure) return false;
  if (Hook()) return true;
  {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    if (auto* api = ZNQSystem::GetWinApi()) api->InstallHook(Hook(), N, procedure);
  }
  if (!Hook()) LogHookFailure(N == 3 ? "CGlobalWindowHook<3>::Install" : "CGlobalWindowHook<4>::Install", N);
  return Hook() != nullptr;
}
template class CGlobalWindowHook<2>;
template class CGlobalWindowHook<3>;
template class CGlobalWindowHook<4>;

// A null window just makes sure the hook exists. A window is registered even when the hook could
// not be set, so the result tells about the hook, not about the registration.
template <>
bool CHookedWindowBase<2>::InstallHook(CHookedWindowBase<2>* window) {
  if (!CGlobalWindowHook<2>::Installed()) {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    if (auto* api = ZNQSystem::GetWinApi())
      api->InstallHook(CGlobalWindowHook<2>::Hook(), 2, HookedWindowsKeyboardProc);
    if (!CGlobalWindowHook<2>::Installed()) LogHookFailure("CHookedWindowBase<2>::InstallHook", 2);
  }
  if (window) Registered().insert(window);
  return CGlobalWindowHook<2>::Installed();
}

// The last registered window to go releases the hook that all of them shared.
template <>
CHookedWindowBase<2>::~CHookedWindowBase() {
  Registered().erase(this);
  if (Registered().empty() && CGlobalWindowHook<2>::Installed()) CGlobalWindowHook<2>::Release();
}

// The first window that sets handled ends the round: neither the windows after it nor the next
// hook in the chain get the key. Codes other than 0 go straight to the next hook.
LRESULT HookedWindowsKeyboardProc(int code, WPARAM wp, LPARAM lp) {
  if (code == 0) {
    // A copy: a window may unregister while it handles the key.
    const auto windows = CHookedWindowBase<2>::Registered();
    for (auto* w : windows) {
      bool handled = false;
      w->OnHook(0, wp, lp, handled);
      if (handled) return 0;
    }
  }
  return CGlobalWindowHook<2>::CallNext(code, wp, lp);
}

KeystrokeWindowBase::KeystrokeWindowBase(Options options) {
  if (options.install) CHookedWindowBase<2>::InstallHook(this);
}

void KeystrokeWindowBase::OnHook(int code, WPARAM wp, LPARAM lp, bool& handled) {
  if (code >= 0) OnKey(wp, lp, handled);
}

void KeystrokeWindowBase::OnKey(WPARAM key, LPARAM flags, bool& handled) {
  // Bit 30 is the key's previous state. It is set for auto-repeat and for releases alike, so
  // !repeat admits just the first press.
  const bool repeat = (static_cast<unsigned long>(flags) & 0x40000000ul) != 0;
  if (key == VK_F1) {
    handled = true;
    return;
  }
  // The cases are the letters A, C, V, X, Y and Z. The return below keeps other Ctrl combinations
  // out of the Shift branch: Ctrl+Shift+B is not forwarded.
  if ((GetKeyState(VK_CONTROL) & 0x8000) && !repeat) {
    switch (key) {
      case 0x41:
      case 0x43:
      case 0x56:
      case 0x58:
      case 0x59:
      case 0x5A:
        ForwardToFocus(WM_KEYDOWN, key, flags);
        handled = true;
        break;
      default:
        break;
    }
    return;
  }
  if ((GetKeyState(VK_SHIFT) & 0x8000) && !repeat) {
    ForwardToFocus(WM_KEYDOWN, key, flags);
    handled = true;
  }
}

LRESULT KeystrokeWindowBase::ForwardToFocus(UINT message, WPARAM wp, LPARAM lp) {
  HWND focus = GetFocus();
  return focus ? SendMessageW(focus, message, wp, lp) : 0;
}

}  // namespace tabrix
