// Up-down: default range, the delta an arrow click proposes, a refused move, the buddy.
// Progress bar: what the setters return.
#include "controls.h"

// Sends clicks to an up-down control and values to a progress bar, printing positions and return
// values. The press and release are sent back to back with no pumping between them, so auto-repeat
// gets no chance to add a second step. main clicks once with the move allowed and once refused,
// then attaches the buddy, and finishes with the progress bar.
static void ClickUpArrow(HWND ud) {
  RECT r;
  GetClientRect(ud, &r);
  // A quarter of the way down is the middle of the upper arrow: for the 16 x 20 control, the point
  // 8,5.
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 4);
  SendMessageW(ud, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(ud, WM_LBUTTONUP, 0, at);
}

int main() {
  HWND parent = CreateNotifyParent();
  HWND buddy = Child(parent, L"Edit", 0, 20, 10, 10, 100, 20);
  HWND ud = Child(parent, L"msctls_updown32", UDS_ALIGNRIGHT, 21, 200, 10, 16, 20);
  int low = -1, high = -1;
  SendMessageW(ud, UDM_GETRANGE32, (WPARAM)&low, (LPARAM)&high);
  printf("default range %d..%d\n", low, high);
  // The default range runs from 100 down to 0, where the up arrow lowers the position; with 0..10
  // it raises it.
  SendMessageW(ud, UDM_SETRANGE32, 0, 10);
  SendMessageW(ud, UDM_SETPOS32, 0, 5);
  Step("click the up arrow");
  ClickUpArrow(ud);
  printf("position %d\n", (int)SendMessageW(ud, UDM_GETPOS32, 0, 0));
  Step("click the up arrow, refused");
  // A non-zero answer to UDN_DELTAPOS refuses the move; it is put back to 0 after this one click.
  g_deltapos_answer = 1;
  ClickUpArrow(ud);
  g_deltapos_answer = 0;
  printf("position %d\n", (int)SendMessageW(ud, UDM_GETPOS32, 0, 0));
  Step("UDM_SETBUDDY with UDS_ALIGNRIGHT");
  SendMessageW(ud, UDM_SETBUDDY, (WPARAM)buddy, 0);
  RECT b, u;
  GetWindowRect(buddy, &b);
  GetWindowRect(ud, &u);
  // Treats the rectangle as two points and takes both from screen to parent coordinates.
  MapWindowPoints(0, parent, (POINT*)&b, 2);
  MapWindowPoints(0, parent, (POINT*)&u, 2);
  printf("buddy %d,%d %dx%d\n", (int)b.left, (int)b.top, (int)(b.right - b.left), (int)(b.bottom - b.top));
  printf("up-down %d,%d %dx%d\n", (int)u.left, (int)u.top, (int)(u.right - u.left), (int)(u.bottom - u.top));

  Step("progress bar");
  HWND bar = Child(parent, L"msctls_progress32", 0, 22, 10, 50, 200, 20);
  printf("range %d..%d\n", (int)SendMessageW(bar, PBM_GETRANGE, TRUE, 0),
         (int)SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
  // The position calls return the previous position, so their order matters: 30 gives 0, 40 gives
  // 30, the step of 5 gives 40, the delta of 10 gives 45, and 500 gives 55 and is cut to 100.
  printf("PBM_SETPOS 30 returns %d\n", (int)SendMessageW(bar, PBM_SETPOS, 30, 0));
  printf("PBM_SETPOS 40 returns %d\n", (int)SendMessageW(bar, PBM_SETPOS, 40, 0));
  printf("PBM_SETSTEP 5 returns %d\n", (int)SendMessageW(bar, PBM_SETSTEP, 5, 0));
  printf("PBM_STEPIT returns %d\n", (int)SendMessageW(bar, PBM_STEPIT, 0, 0));
  printf("PBM_DELTAPOS 10 returns %d\n", (int)SendMessageW(bar, PBM_DELTAPOS, 10, 0));
  printf("PBM_SETPOS 500 returns %d\n", (int)SendMessageW(bar, PBM_SETPOS, 500, 0));
  printf("PBM_GETPOS %d\n", (int)SendMessageW(bar, PBM_GETPOS, 0, 0));
  DestroyWindow(parent);
  return 0;
}
