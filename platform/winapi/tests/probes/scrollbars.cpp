// Scroll bars: positions clamped to the last page, the bar taken from the client area and given
// back when there is nothing to scroll, hit-testing on the bar, the scroll-bar control's
// messages, and a list box that starts empty getting its bar when its rows outgrow it.
#include "probe.h"

#include <commctrl.h>

// Drives a window's own scroll bar, a scroll-bar control and a list box through range, position
// and content changes, and prints what Windows reports back. The first part reuses one SCROLLINFO,
// changing just the mask and nMax, so nMin 0 and nPage 10 carry over from step to step. The
// control and the list box are children of the same popup and go with it at the end.
int main() {
  InitCommonControls();  // the list box and scroll-bar classes
  RegisterProbeClass();
  g_log_enabled = 0;
  HINSTANCE me = GetModuleHandleW(0);
  HWND top = CreateWindowExW(0, L"ProbeWindow", L"", WS_POPUP | WS_VSCROLL, 100, 100, 200, 150, 0, 0, me, 0);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 95;
  // The last page starts at 99 - 10 + 1 = 90, so 95 is cut to 90, and that is what the call
  // returns.
  printf("SetScrollInfo 95 of 0..99, page 10: %d\n", SetScrollInfo(top, SB_VERT, &si, TRUE));
  printf("SetScrollPos 5: previous %d, now %d\n", SetScrollPos(top, SB_VERT, 5, TRUE), GetScrollPos(top, SB_VERT));
  RECT c;
  GetClientRect(top, &c);
  printf("client with the bar: %dx%d\n", (int)c.right, (int)c.bottom);
  // Screen coordinates: the window spans 100..300 by 100..250, so the first three points lie on
  // the bar at its right edge (top, bottom, middle) and the last in the client area.
  const int points[][2] = {{290, 105}, {290, 245}, {290, 170}, {200, 170}};
  for (unsigned i = 0; i < sizeof points / sizeof points[0]; ++i)
    printf("hit %d,%d: %d\n", points[i][0], points[i][1],
           (int)SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(points[i][0], points[i][1])));
  si.fMask = SIF_RANGE | SIF_PAGE;
  // 0..5 is six units, fewer than the page of 10, so the bar goes and the client area widens.
  si.nMax = 5;
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  GetClientRect(top, &c);
  printf("nothing to scroll: client %dx%d, WS_VSCROLL %d\n", (int)c.right, (int)c.bottom,
         (GetWindowLongPtrW(top, GWL_STYLE) & WS_VSCROLL) ? 1 : 0);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
  // Brings the bar back first; the shrink to 5 then shows SIF_DISABLENOSCROLL keeping it,
  // disabled, instead of removing it.
  si.nMax = 50;
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  si.nMax = 5;
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  GetClientRect(top, &c);
  printf("nothing to scroll, kept disabled: client %dx%d\n", (int)c.right, (int)c.bottom);

  HWND bar = CreateWindowExW(0, L"ScrollBar", L"", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 17, 100, top,
                             (HMENU)(INT_PTR)10, me, 0);
  printf("SBM_SETRANGE 0..50: %d\n", (int)SendMessageW(bar, SBM_SETRANGE, 0, 50));
  printf("SBM_SETPOS 70: previous %d\n", (int)SendMessageW(bar, SBM_SETPOS, 70, TRUE));
  printf("SBM_GETPOS: %d\n", (int)SendMessageW(bar, SBM_GETPOS, 0, 0));
  printf("GetScrollPos SB_CTL: %d\n", GetScrollPos(bar, SB_CTL));
  // Start at -1 so that an unanswered message would show.
  int lo = -1, hi = -1;
  SendMessageW(bar, SBM_GETRANGE, (WPARAM)&lo, (LPARAM)&hi);
  printf("SBM_GETRANGE: %d..%d\n", lo, hi);

  HWND list = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 20, 0, 100, 60, top,
                              (HMENU)(INT_PTR)11, me, 0);
  printf("empty list box: WS_VSCROLL %d\n", (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) ? 1 : 0);
  // Twenty rows cannot fit in a box 60 pixels high.
  for (int i = 0; i < 20; ++i) SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)L"row");
  printf("20 rows: WS_VSCROLL %d\n", (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) ? 1 : 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  printf("emptied: WS_VSCROLL %d\n", (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) ? 1 : 0);
  for (int i = 0; i < 20; ++i) SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)L"row");
  printf("filled again: WS_VSCROLL %d\n", (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) ? 1 : 0);
  DestroyWindow(top);
  return 0;
}
