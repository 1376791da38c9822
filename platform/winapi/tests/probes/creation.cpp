// Creation order: the messages a child gets inside CreateWindowEx, and a refused creation.
#include "probe.h"

// A child is created under one parent twice, first normally and then with WM_CREATE refused, and
// each result is printed. ParentProc logs WM_PARENTNOTIFY alone, so the parent's lines fall among
// the child's in the order the messages arrive.
static LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PARENTNOTIFY) LogMessage("parent", h, m, wp, lp);
  return DefWindowProcW(h, m, wp, lp);
}

int main() {
  RegisterProbeClass();
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ParentProc;
  wc.hInstance = GetModuleHandleW(0);
  wc.lpszClassName = L"ProbeParent";
  RegisterClassExW(&wc);
  HWND parent = CreateWindowExW(0, L"ProbeParent", L"parent", WS_POPUP, 0, 0, 400, 300, 0, 0, GetModuleHandleW(0), 0);
  printf("-- create a hidden child at (10,20) 100x50\n");
  HWND child = CreateWindowExW(0, L"ProbeWindow", L"", WS_CHILD, 10, 20, 100, 50, parent, (HMENU)7,
                               GetModuleHandleW(0), 0);
  printf("-- returned %s\n", child ? "a window" : "null");
  printf("-- destroy it\n");
  DestroyWindow(child);
  printf("-- create one whose WM_CREATE answers -1\n");
  // Set before the call because WM_CREATE is sent inside CreateWindowExW; an answer of -1 makes it
  // destroy the window and return null.
  g_create_answer = -1;
  child = CreateWindowExW(0, L"ProbeWindow", L"", WS_CHILD, 0, 0, 10, 10, parent, (HMENU)8, GetModuleHandleW(0), 0);
  printf("-- returned %s\n", child ? "a window" : "null");
  g_create_answer = 0;
  DestroyWindow(parent);
  return 0;
}
