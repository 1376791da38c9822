// WH_GETMESSAGE: the hook sees PM_NOREMOVE and PM_REMOVE, and a message it zeroes is
// retrieved as WM_NULL.
#include "probe.h"

// Two posted messages are peeked at and then drained with a hook installed, and a third is drained
// after the hook is removed. The hook runs inside PeekMessageW and may edit the MSG before the
// caller gets it, which is how the loop comes to see a changed message.
static HHOOK g_hook;

static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
  MSG* m = (MSG*)lp;
  const char* name = MessageName(m->message);
  if (code == HC_ACTION && name) printf("hook %s %s\n", wp == PM_REMOVE ? "PM_REMOVE" : "PM_NOREMOVE", name);
  // Wiped only on removal, so the earlier peek still returns it intact. The window handle is
  // cleared too, leaving DispatchMessageW no window to call.
  if (code == HC_ACTION && wp == PM_REMOVE && m->message == WM_USER + 1) *m = MSG();
  return CallNextHookEx(g_hook, code, wp, lp);
}

int main() {
  RegisterProbeClass();
  g_log_enabled = 0;
  HWND h = CreateWindowExW(0, L"ProbeWindow", L"", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandleW(0), 0);
  g_hook = SetWindowsHookExW(WH_GETMESSAGE, Hook, 0, GetCurrentThreadId());
  PostMessageW(h, WM_USER + 1, 0, 0);
  PostMessageW(h, WM_USER + 2, 0, 0);
  MSG m;
  // Leaves WM_USER + 1 in the queue, so the hook meets it again when the loop removes it.
  PeekMessageW(&m, 0, WM_USER, WM_USER + 10, PM_NOREMOVE);
  while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) {
    const char* name = MessageName(m.message);
    if (name) printf("loop %s\n", name);
    DispatchMessageW(&m);
  }
  UnhookWindowsHookEx(g_hook);
  PostMessageW(h, WM_USER + 3, 0, 0);
  while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE))
    if (MessageName(m.message)) printf("after unhook: loop %s\n", MessageName(m.message));
  DestroyWindow(h);
  return 0;
}
