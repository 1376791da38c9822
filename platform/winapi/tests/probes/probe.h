// Shared by the probe programs: message names and a recording window class. Plain Win32 only
// (wide literals, no std::wstring), so the same source builds against the platform's own
// headers and against ours.
#pragma once

#include <stdio.h>
#include <string.h>
#include <windows.h>

static inline const char* MessageName(UINT m) {
  switch (m) {
    case WM_NULL: return "WM_NULL";
    case WM_CREATE: return "WM_CREATE";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_MOVE: return "WM_MOVE";
    case WM_SIZE: return "WM_SIZE";
    case WM_PAINT: return "WM_PAINT";
    case WM_TIMER: return "WM_TIMER";
    case WM_NCCREATE: return "WM_NCCREATE";
    case WM_NCDESTROY: return "WM_NCDESTROY";
    case WM_NCCALCSIZE: return "WM_NCCALCSIZE";
    case WM_PARENTNOTIFY: return "WM_PARENTNOTIFY";
    case WM_USER + 1: return "WM_USER+1";
    case WM_USER + 2: return "WM_USER+2";
    case WM_USER + 3: return "WM_USER+3";
    default: return 0;
  }
}

// Prints a line for the messages the probe watches (those MessageName knows).
static inline void LogMessage(const char* who, HWND h, UINT m, WPARAM wp, LPARAM lp) {
  const char* name = MessageName(m);
  if (!name) return;
  if (m == WM_SIZE || m == WM_MOVE)
    printf("%s %s %d,%d\n", who, name, (int)(short)LOWORD(lp), (int)(short)HIWORD(lp));
  else if (m == WM_PARENTNOTIFY)
    printf("%s %s %s\n", who, name, MessageName(LOWORD(wp)) ? MessageName(LOWORD(wp)) : "?");
  else
    printf("%s %s\n", who, name);
  (void)h;
}

static int g_log_enabled = 1;
// What WM_CREATE answers (set -1 to refuse creation).
static LRESULT g_create_answer = 0;

static inline LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (g_log_enabled) LogMessage("proc", h, m, wp, lp);
  if (m == WM_CREATE) return g_create_answer;
  if (m == WM_PAINT) {
    ValidateRect(h, 0);
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

static inline void RegisterProbeClass(void) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ProbeProc;
  wc.hInstance = GetModuleHandleW(0);
  wc.lpszClassName = L"ProbeWindow";
  RegisterClassExW(&wc);
}
