// Probe module A: registers a class, makes a window, registers a message, takes the focus.
#include "platform/winapi/winapi.h"

namespace {
LRESULT ProbeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 77) return 0xA;
  return DefWindowProcW(h, msg, wp, lp);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) HWND ProbeA_Create() {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = ProbeProc;
  wc.lpszClassName = L"ProbeAWindow";
  RegisterClassExW(&wc);
  HWND h = CreateWindowExW(0, L"ProbeAWindow", L"probe a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                           nullptr, nullptr);
  SetFocus(h);
  return h;
}

extern "C" __attribute__((visibility("default"))) UINT ProbeA_Message() {
  return RegisterWindowMessageW(L"Probe Shared Message");
}
