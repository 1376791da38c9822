// Retrieval order: a message sent from another thread is handled first, then posted messages,
// then WM_PAINT, then WM_TIMER; a late timer gives one message.
#include <process.h>

#include "probe.h"

static HWND g_window;

static unsigned __stdcall Sender(void*) {
  SendMessageW(g_window, WM_USER + 2, 0, 0);
  return 0;
}

int main() {
  RegisterProbeClass();
  g_log_enabled = 0;
  g_window = CreateWindowExW(0, L"ProbeWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0,
                             GetModuleHandleW(0), 0);
  MSG m;
  while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  SetTimer(g_window, 1, 10, 0);
  InvalidateRect(g_window, 0, TRUE);
  PostMessageW(g_window, WM_USER + 1, 0, 0);
  HANDLE thread = (HANDLE)_beginthreadex(0, 0, Sender, 0, 0, 0);
  while (!HIWORD(GetQueueStatus(QS_SENDMESSAGE))) Sleep(1);  // the send is waiting
  Sleep(300);                                                // the timer is long due
  g_log_enabled = 1;
  int timers = 0;
  for (int i = 0; i < 6 && PeekMessageW(&m, 0, 0, 0, PM_REMOVE); ++i) {
    if (m.message == WM_TIMER) ++timers;
    DispatchMessageW(&m);
    if (m.message == WM_TIMER) break;
  }
  g_log_enabled = 0;
  printf("timer messages after a late loop: %d\n", timers);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  KillTimer(g_window, 1);
  DestroyWindow(g_window);
  return 0;
}
