// Mouse rules: double clicks only for CS_DBLCLKS classes, nothing for a disabled window, one
// WM_MOUSELEAVE for TME_LEAVE.
#include "probe.h"

// Injects cursor moves and clicks over three child windows and prints which mouse messages reach
// which window. MouseProc prints the messages and still passes them to DefWindowProcW; Who turns a
// handle into a name through these three globals. main fills them, then drives the scenes with
// MoveTo, Click and Settle, which pump the queue themselves, so a scene's output comes out before
// the next heading.
static HWND g_dbl, g_plain, g_off;

static const char* Who(HWND h) {
  // Falls back to "parent", so a click that goes to the top window instead of a child shows by
  // name.
  return h == g_dbl ? "dblclks" : h == g_plain ? "plain" : h == g_off ? "disabled" : "parent";
}

static LRESULT CALLBACK MouseProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_LBUTTONDOWN:
      printf("%s WM_LBUTTONDOWN\n", Who(h));
      break;
    case WM_LBUTTONUP:
      printf("%s WM_LBUTTONUP\n", Who(h));
      break;
    case WM_LBUTTONDBLCLK:
      printf("%s WM_LBUTTONDBLCLK\n", Who(h));
      break;
    case WM_MOUSELEAVE:
      printf("%s WM_MOUSELEAVE\n", Who(h));
      break;
  }
  return DefWindowProcW(h, m, wp, lp);
}

static void Pump(void) {
  MSG m;
  while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// The cursor to a point of the screen, then a move there, as a device gives it.
static void MoveTo(int x, int y) {
  SetCursorPos(x, y);
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  Pump();
}

// Leave tracking may be checked on a timer: let it run.
static void Settle(void) {
  for (int i = 0; i < 30; ++i) {
    Sleep(20);
    Pump();
  }
}

static void Click(void) {
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  Pump();
}

int main() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MouseProc;
  wc.hInstance = GetModuleHandleW(0);
  wc.lpszClassName = L"PlainProbe";
  RegisterClassExW(&wc);
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = L"DblProbe";
  RegisterClassExW(&wc);
  // Placed at 0,0 without a frame, so client and screen coordinates agree: x = 50, 150 and 250 hit
  // the children that start at 0, 100 and 200.
  HWND top = CreateWindowExW(0, L"PlainProbe", L"mouse", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0,
                             GetModuleHandleW(0), 0);
  g_dbl = CreateWindowExW(0, L"DblProbe", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, (HMENU)1,
                          GetModuleHandleW(0), 0);
  g_plain = CreateWindowExW(0, L"PlainProbe", L"", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, top, (HMENU)2,
                            GetModuleHandleW(0), 0);
  g_off = CreateWindowExW(0, L"PlainProbe", L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, 200, 0, 100, 100, top,
                          (HMENU)3, GetModuleHandleW(0), 0);
  SetForegroundWindow(top);
  Pump();
  printf("-- two clicks, class with CS_DBLCLKS\n");
  MoveTo(50, 50);
  Click();
  Click();
  printf("-- two clicks, class without\n");
  MoveTo(150, 50);
  Click();
  Click();
  printf("-- a click on the disabled window\n");
  MoveTo(250, 50);
  Click();
  printf("-- TME_LEAVE, the cursor leaves, comes back and leaves again\n");
  MoveTo(150, 50);
  TRACKMOUSEEVENT tme = {};
  tme.cbSize = sizeof tme;
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = g_plain;
  // The cursor must already be over g_plain here. One request gives one WM_MOUSELEAVE and then
  // lapses; it is not renewed before the second departure.
  TrackMouseEvent(&tme);
  Pump();
  MoveTo(50, 50);
  Settle();
  MoveTo(150, 50);
  MoveTo(50, 50);
  Settle();
  printf("-- end\n");
  DestroyWindow(top);
  return 0;
}
