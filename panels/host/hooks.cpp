/*
 * Routes messages of the host's loop to the panels. The get-message procedure shows mouse messages
 * to the application and delivers keys to registered windows itself. Registrations keep the window
 * set, and the menu-watching hook is installed while that set has entries; its flag suspends the
 * key delivery.
 */
#include "panels/host/hooks.h"

#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "platform/mfc/afx.h"

namespace tabrix {

namespace {

std::multiset<HWND>& InputWindows() {
  static std::multiset<HWND> windows;
  return windows;
}
bool g_menu_loop = false;

}  // namespace

LRESULT GetMessageHookProc(int code, WPARAM wp, LPARAM lp) {
  auto* msg = reinterpret_cast<MSG*>(lp);
  // A wp of 1 (PM_REMOVE) means the message is leaving the queue; one merely peeked at would
  // otherwise be handled twice.
  if (code >= 0 && wp == 1 && msg) {
    const UINT m = msg->message;
    if (msg->hwnd && m >= 0x200 && m <= 0x20E) {
      if (m != WM_LBUTTONDOWN && m != WM_LBUTTONUP) {
        CTabrixFrame* current = CurrentTable();
        if (current && current->OwnsMessage(msg)) {
          AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
          // Pre-translation works on a copy and its result is ignored, so the host still gets the
          // message unchanged.
          MSG copy = *msg;
          if (auto* app = mfc::AfxGetApp()) app->PreTranslateMessage(&copy);
        }
      }
    } else if ((m == WM_KEYDOWN || m == WM_KEYUP) && msg->wParam != VK_TAB && InputWindows().count(msg->hwnd) &&
               !g_menu_loop && IsWindow(msg->hwnd)) {
      // Tab is left to the host's loop, which moves the focus through the panel's controls.
      TranslateMessage(msg);
      // The key is delivered here, then blanked so that the host's loop does not dispatch it a
      // second time.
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
  // An empty set marks the first registration, so this test must precede the insert. The flag is
  // reset because nothing updated it while the hook was absent.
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

}  // namespace tabrix
