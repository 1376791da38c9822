#include "panels/host/hooks.h"

#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "platform/base/product_log.h"
#include "platform/mfc/afx.h"

namespace tabrix {

namespace {

std::multiset<HWND>& InputWindows() {
  static std::multiset<HWND> windows;
  return windows;
}
bool g_menu_loop = false;

void LogHookFailure(const char* source, int kind) {
  platform::WriteProductLog(platform::kLogFailure,
                            std::string(source) + ": hook (" + std::to_string(kind) + ") setup failed");
}

}  // namespace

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

LRESULT GetMessageHookProc(int code, WPARAM wp, LPARAM lp) {
  auto* msg = reinterpret_cast<MSG*>(lp);
  if (code >= 0 && wp == 1 && msg) {
    const UINT m = msg->message;
    if (msg->hwnd && m >= 0x200 && m <= 0x20E) {
      if (m != WM_LBUTTONDOWN && m != WM_LBUTTONUP) {
        CTabrixFrame* current = CurrentTable();
        if (current && current->OwnsMessage(msg)) {
          AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
          MSG copy = *msg;
          if (auto* app = mfc::AfxGetApp()) app->PreTranslateMessage(&copy);
        }
      }
    } else if ((m == WM_KEYDOWN || m == WM_KEYUP) && InputWindows().count(msg->hwnd) && !g_menu_loop &&
               IsWindow(msg->hwnd)) {
      TranslateMessage(msg);
      SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
      *msg = MSG{};
      return 0;
    }
  }
  return CGlobalWindowHook<3>::CallNext(code, wp, lp);
}

LRESULT MenuLoopWatchHook(int code, WPARAM wp, LPARAM lp) {
  if (const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lp)) {
    if (cwp->message == WM_ENTERIDLE && cwp->wParam == 2) g_menu_loop = true;
    if (cwp->message == WM_MENUSELECT) g_menu_loop = false;
  }
  return CGlobalWindowHook<4>::CallNext(code, wp, lp);
}

KeyboardInputRegistration::KeyboardInputRegistration(HWND window) : window_(window) {
  if (InputWindows().empty()) {
    g_menu_loop = false;
    CGlobalWindowHook<4>::Install(MenuLoopWatchHook);
  }
  if (window_ && !InputWindows().count(window_)) InputWindows().insert(window_);
}

KeyboardInputRegistration::~KeyboardInputRegistration() {
  if (window_) InputWindows().erase(window_);
  if (InputWindows().empty() && CGlobalWindowHook<4>::Installed()) CGlobalWindowHook<4>::Release();
}

KeyboardInputRegistration* RegisterKeyboardInputWindow(HWND window) {
  return new KeyboardInputRegistration(window);
}
const std::multiset<HWND>& KeyboardInputWindows() { return InputWindows(); }
bool InMenuLoop() { return g_menu_loop; }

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

template <>
CHookedWindowBase<2>::~CHookedWindowBase() {
  Registered().erase(this);
  if (Registered().empty() && CGlobalWindowHook<2>::Installed()) CGlobalWindowHook<2>::Release();
}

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
  const bool repeat = (static_cast<unsigned long>(flags) & 0x40000000ul) != 0;
  if (key == VK_F1) {
    handled = true;
    return;
  }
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
