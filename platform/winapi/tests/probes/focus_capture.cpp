// Focus moves with WM_KILLFOCUS to the old window before WM_SETFOCUS to the new one; capture
// taken away or released sends WM_CAPTURECHANGED.
#include "probe.h"

// A top-level window and two children share one procedure that prints focus and capture messages,
// with handles turned into short names by Who. main moves the focus and then the capture between
// the children, and finally destroys the focused child and the parent. The handles are globals
// because Logger runs inside the calls main makes.
static HWND g_top, g_a, g_b;

static const char* Who(HWND h) {
  if (!h) return "null";
  // A handle is known only once its global is assigned, so a window still inside its own
  // CreateWindowExW shows as "other".
  return h == g_top ? "top" : h == g_a ? "a" : h == g_b ? "b" : "other";
}

static LRESULT CALLBACK Logger(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SETFOCUS) printf("%s WM_SETFOCUS from %s\n", Who(h), Who((HWND)wp));
  if (m == WM_KILLFOCUS) printf("%s WM_KILLFOCUS to %s\n", Who(h), Who((HWND)wp));
  // The window gaining the capture comes in lp, whereas the focus messages carry the other window
  // in wp.
  if (m == WM_CAPTURECHANGED) printf("%s WM_CAPTURECHANGED to %s\n", Who(h), Who((HWND)lp));
  return DefWindowProcW(h, m, wp, lp);
}

int main() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Logger;
  wc.hInstance = GetModuleHandleW(0);
  wc.lpszClassName = L"FocusProbe";
  RegisterClassExW(&wc);
  HWND top = g_top =
      CreateWindowExW(0, L"FocusProbe", L"top", WS_POPUP, 0, 0, 300, 200, 0, 0, GetModuleHandleW(0), 0);
  g_a = CreateWindowExW(0, L"FocusProbe", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, top, (HMENU)1,
                        GetModuleHandleW(0), 0);
  g_b = CreateWindowExW(0, L"FocusProbe", L"", WS_CHILD | WS_VISIBLE, 0, 60, 100, 50, top, (HMENU)2,
                        GetModuleHandleW(0), 0);
  // Showing and activating come before the first heading, so focus messages caused by activation
  // print above "-- focus a".
  ShowWindow(top, SW_SHOW);
  SetForegroundWindow(top);
  printf("-- focus a\n");
  SetFocus(g_a);
  printf("-- focus b\n");
  HWND prev = SetFocus(g_b);
  printf("SetFocus returns %s\n", Who(prev));
  printf("-- focus b again\n");
  // b already has the focus here, so this step shows what a repeated call sends.
  SetFocus(g_b);
  printf("-- capture a\n");
  SetCapture(g_a);
  printf("-- capture b\n");
  prev = SetCapture(g_b);
  printf("SetCapture returns %s, GetCapture %s\n", Who(prev), Who(GetCapture()));
  printf("-- release\n");
  ReleaseCapture();
  printf("GetCapture %s\n", Who(GetCapture()));
  printf("-- destroy b\n");
  DestroyWindow(g_b);
  // g_b keeps its old value after the window is gone, so Who would still print "b" if GetFocus
  // returned that handle.
  printf("GetFocus %s\n", Who(GetFocus()));
  printf("-- destroy top\n");
  DestroyWindow(top);
  return 0;
}
