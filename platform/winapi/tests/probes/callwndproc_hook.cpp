// WH_CALLWNDPROC: hooks see a sent message before the window procedure, newest hook first.
#include "probe.h"

// Two hooks sit on the calling thread while main sends one message with both installed, one after
// the newer is removed and one with neither. Second is installed last, so it is called first and
// First runs only because Second passes the call on through CallNextHookEx. The probe's own
// logging is enabled only around the three sends.
static HHOOK g_first, g_second;

static LRESULT CALLBACK First(int code, WPARAM wp, LPARAM lp) {
  CWPSTRUCT* c = (CWPSTRUCT*)lp;
  // MessageName can give null, so it is tested before the name goes to %s.
  if (code == HC_ACTION && MessageName(c->message) && c->message >= WM_USER)
    printf("first hook %s, from this thread: %s\n", MessageName(c->message), wp ? "yes" : "no");
  return CallNextHookEx(g_first, code, wp, lp);
}

static LRESULT CALLBACK Second(int code, WPARAM wp, LPARAM lp) {
  CWPSTRUCT* c = (CWPSTRUCT*)lp;
  if (code == HC_ACTION && MessageName(c->message) && c->message >= WM_USER)
    printf("second hook %s\n", MessageName(c->message));
  return CallNextHookEx(g_second, code, wp, lp);
}

int main() {
  RegisterProbeClass();
  g_log_enabled = 0;
  HWND h = CreateWindowExW(0, L"ProbeWindow", L"", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandleW(0), 0);
  g_first = SetWindowsHookExW(WH_CALLWNDPROC, First, 0, GetCurrentThreadId());
  g_second = SetWindowsHookExW(WH_CALLWNDPROC, Second, 0, GetCurrentThreadId());
  g_log_enabled = 1;
  SendMessageW(h, WM_USER + 1, 0, 0);
  // With the newer hook gone, WM_USER + 2 can reach only First.
  UnhookWindowsHookEx(g_second);
  SendMessageW(h, WM_USER + 2, 0, 0);
  UnhookWindowsHookEx(g_first);
  SendMessageW(h, WM_USER + 3, 0, 0);
  g_log_enabled = 0;
  DestroyWindow(h);
  return 0;
}
