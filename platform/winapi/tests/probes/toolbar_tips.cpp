// Tooltip delays; a hidden toolbar button takes no space; a whole-drop-down button notifies on
// button down and sends no command.
#include "controls.h"

// Reads tooltip delays, then sends a four-button toolbar the messages that show its layout and
// click behaviour. The mouse messages go straight to the toolbar, without moving the cursor, and
// the queue is drained after each release so that anything posted is delivered before the next
// step.
int main() {
  HWND parent = CreateNotifyParent();
  HWND tip =
      CreateWindowExW(0, L"tooltips_class32", L"", WS_POPUP, 0, 0, 0, 0, parent, 0, GetModuleHandleW(0), 0);
  // The defaults follow the double-click time: at 500 ms they are 500, 5000 and 100.
  printf("tooltip delays initial %d autopop %d reshow %d\n",
         (int)SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0),
         (int)SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0),
         (int)SendMessageW(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0));

  HWND bar = Child(parent, L"ToolbarWindow32", CCS_NORESIZE | TBSTYLE_FLAT, 40, 0, 0, 400, 30);
  // Must precede TB_ADDBUTTONSW, which relies on it to know the structure's size.
  SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBBUTTON buttons[4] = {};
  for (int i = 0; i < 4; ++i) {
    buttons[i].iBitmap = I_IMAGENONE;
    buttons[i].idCommand = 101 + i;
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = i == 3 ? BTNS_WHOLEDROPDOWN : BTNS_BUTTON;
    buttons[i].iString = -1;
  }
  SendMessageW(bar, TB_ADDBUTTONSW, 4, (LPARAM)buttons);
  SIZE before, after;
  SendMessageW(bar, TB_GETMAXSIZE, 0, (LPARAM)&before);
  RECT second;
  SendMessageW(bar, TB_GETITEMRECT, 1, (LPARAM)&second);
  // Takes the command id, while TB_GETITEMRECT takes an index: id 102 is index 1. Its rectangle is
  // read beforehand, while the button still has its place.
  SendMessageW(bar, TB_HIDEBUTTON, 102, TRUE);
  SendMessageW(bar, TB_GETMAXSIZE, 0, (LPARAM)&after);
  printf("hiding a button shrinks the maximum width by its width: %s\n",
         before.cx - after.cx == second.right - second.left ? "yes" : "no");
  printf("and keeps the height: %s\n", before.cy == after.cy ? "yes" : "no");

  RECT drop;
  // Read after the hiding, which moves the later buttons to the left.
  SendMessageW(bar, TB_GETITEMRECT, 3, (LPARAM)&drop);
  LPARAM at = MAKELPARAM((drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2);
  Step("button down on the whole drop-down button");
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Step("button up");
  SendMessageW(bar, WM_LBUTTONUP, 0, at);
  MSG m;
  while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  RECT plain;
  SendMessageW(bar, TB_GETITEMRECT, 0, (LPARAM)&plain);
  at = MAKELPARAM((plain.left + plain.right) / 2, (plain.top + plain.bottom) / 2);
  Step("click on a plain button");
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(bar, WM_LBUTTONUP, 0, at);
  while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  Step("end");
  DestroyWindow(parent);
  return 0;
}
