// The frame of a top-level window: where the caption, its buttons and the sizing edges are,
// system commands, icons, WM_SETREDRAW, keyboard cues and the row a menu bar takes.
#include "probe.h"

static int g_closes = 0;

static LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CLOSE) {
    ++g_closes;
    return 0;  // kept
  }
  return DefWindowProcW(h, m, wp, lp);
}

int main() {
  HINSTANCE me = GetModuleHandleW(0);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = me;
  wc.lpszClassName = L"ProbeFrame";
  RegisterClassExW(&wc);
  HWND top = CreateWindowExW(0, L"ProbeFrame", L"frame", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, 0, 0, me, 0);
  // Points in the window: the edges and corners of the sizing frame, the middle of the caption,
  // the system-menu icon's place, the close button's place, and the client area.
  const struct {
    const char* name;
    int x, y;
  } points[] = {{"top-left corner", 1, 1},      {"left edge", 1, 100},      {"right edge", 298, 100},
                {"bottom edge", 150, 198},     {"bottom-right corner", 298, 198},
                {"caption middle", 150, 12},   {"icon place", 12, 12},   {"close place", 284, 12},
                {"client", 150, 120}};
  for (unsigned i = 0; i < sizeof points / sizeof points[0]; ++i)
    printf("hit %s: %d\n", points[i].name,
           (int)SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(100 + points[i].x, 100 + points[i].y)));
  // Icons: each setting gives the previous one back.
  ICONINFO ii = {};
  ii.fIcon = TRUE;
  ii.hbmColor = CreateBitmap(16, 16, 1, 32, 0);
  ii.hbmMask = CreateBitmap(16, 16, 1, 1, 0);
  HICON a = CreateIconIndirect(&ii);
  printf("WM_SETICON small, first: %d\n", SendMessageW(top, WM_SETICON, ICON_SMALL, (LPARAM)a) != 0);
  printf("WM_SETICON small, again: previous is the first %d\n",
         SendMessageW(top, WM_SETICON, ICON_SMALL, 0) == (LRESULT)a);
  printf("WM_GETICON big, none set: %d\n", SendMessageW(top, WM_GETICON, ICON_BIG, 0) != 0);
  // System commands: close asks WM_CLOSE; maximise and restore.
  SendMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  printf("SC_CLOSE: WM_CLOSE %d, window alive %d\n", g_closes, IsWindow(top) ? 1 : 0);
  ShowWindow(top, SW_SHOWNORMAL);
  SendMessageW(top, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  printf("SC_MAXIMIZE: zoomed %d\n", IsZoomed(top) ? 1 : 0);
  SendMessageW(top, WM_SYSCOMMAND, SC_RESTORE, 0);
  RECT r;
  GetWindowRect(top, &r);
  printf("SC_RESTORE: zoomed %d, at %d,%d %dx%d\n", IsZoomed(top) ? 1 : 0, (int)r.left, (int)r.top,
         (int)(r.right - r.left), (int)(r.bottom - r.top));
  // WM_SETREDRAW: whether the window still counts as visible while its drawing is off, and
  // whether an invalidation made meanwhile is kept.
  UpdateWindow(top);
  SendMessageW(top, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(top, 0, TRUE);
  RECT pending;
  printf("WM_SETREDRAW FALSE: visible %d, update waiting %d\n", IsWindowVisible(top) ? 1 : 0,
         GetUpdateRect(top, &pending, FALSE) ? 1 : 0);
  SendMessageW(top, WM_SETREDRAW, TRUE, 0);
  printf("WM_SETREDRAW TRUE: visible %d\n", IsWindowVisible(top) ? 1 : 0);
  // Keyboard cues: a child asks its top-level window; the answer comes down to both.
  HWND child = CreateWindowExW(0, L"ProbeFrame", L"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, top, (HMENU)(INT_PTR)5,
                               me, 0);
  SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  printf("cues set hidden: top %d, child %d\n", (int)SendMessageW(top, WM_QUERYUISTATE, 0, 0),
         (int)SendMessageW(child, WM_QUERYUISTATE, 0, 0));
  SendMessageW(child, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  printf("child clears the focus cue: top %d, child %d\n", (int)SendMessageW(top, WM_QUERYUISTATE, 0, 0),
         (int)SendMessageW(child, WM_QUERYUISTATE, 0, 0));
  // A menu bar takes a row from the client area.
  RECT before, after;
  GetClientRect(top, &before);
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_STRING, 1, L"&File");
  SetMenu(top, bar);
  GetClientRect(top, &after);
  printf("menu bar: GetMenu %d, client %d px lower\n", GetMenu(top) == bar ? 1 : 0, (int)(before.bottom - after.bottom));
  SetMenu(top, 0);
  DestroyMenu(bar);
  DestroyWindow(top);
  DestroyIcon(a);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  return 0;
}
