// Probe module B: finds module A's window by class and asks the shared state about it.
#include "platform/winapi/winapi.h"

extern "C" __attribute__((visibility("default"))) HWND ProbeB_FindA() {
  return FindWindowExW(nullptr, nullptr, L"ProbeAWindow", L"probe a");
}

extern "C" __attribute__((visibility("default"))) HWND ProbeB_Focus() { return GetFocus(); }

extern "C" __attribute__((visibility("default"))) UINT ProbeB_Message() {
  return RegisterWindowMessageW(L"PROBE SHARED MESSAGE");
}

extern "C" __attribute__((visibility("default"))) LRESULT ProbeB_Ask(HWND h) { return SendMessageW(h, WM_USER + 77, 0, 0); }
