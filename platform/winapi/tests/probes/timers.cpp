// Timers: a window timer coalesces however late the loop is, KillTimer stops it, and a thread
// timer's procedure is called by DispatchMessage.
#include "probe.h"

static int g_calls;
static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) { ++g_calls; }

static int CountTimers(void) {
  MSG m;
  int n = 0;
  while (PeekMessageW(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    ++n;
    DispatchMessageW(&m);
  }
  return n;
}

int main() {
  RegisterProbeClass();
  g_log_enabled = 0;
  HWND h = CreateWindowExW(0, L"ProbeWindow", L"", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandleW(0), 0);
  printf("SetTimer returns the id: %s\n", SetTimer(h, 7, 20, 0) == 7 ? "yes" : "no");
  Sleep(250);
  printf("after 250 ms, 20 ms timer messages: %d\n", CountTimers());
  KillTimer(h, 7);
  Sleep(60);
  printf("after KillTimer: %d\n", CountTimers());
  UINT_PTR id = SetTimer(0, 0, 20, Tick);
  printf("thread timer id is non-zero: %s\n", id ? "yes" : "no");
  Sleep(60);
  CountTimers();
  printf("timer procedure calls: %d\n", g_calls);
  KillTimer(0, id);
  DestroyWindow(h);
  return 0;
}
