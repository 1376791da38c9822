// An owner-drawn drop-down list: the item heights it asks for, and the states its selection
// field draws with, unfocused and focused.
#include "controls.h"

// Answers and prints the owner-draw requests of a combo box, as the window procedure of its
// parent. main creates that parent first, then the combo, and forces a paint before and after
// giving it the focus, so the two printed item states can be compared. Nothing is really drawn;
// the handler just reports the request as done.
static LRESULT CALLBACK DrawParent(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_MEASUREITEM) {
    MEASUREITEMSTRUCT* mi = (MEASUREITEMSTRUCT*)lp;
    printf("WM_MEASUREITEM item %d\n", (int)mi->itemID);
    // Item -1 is the selection field and gets 20, list rows get 16. The two differ so that
    // CB_GETITEMHEIGHT for -1 and for 0 can be told apart.
    mi->itemHeight = mi->itemID == (UINT)-1 ? 20 : 16;
    return TRUE;
  }
  if (m == WM_DRAWITEM) {
    const DRAWITEMSTRUCT* di = (const DRAWITEMSTRUCT*)lp;
    printf("WM_DRAWITEM item %d state 0x%04X\n", (int)di->itemID, (unsigned)di->itemState);
    return TRUE;
  }
  return DefWindowProcW(h, m, wp, lp);
}

int main() {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DrawParent;
  wc.hInstance = GetModuleHandleW(0);
  wc.lpszClassName = L"DrawParent";
  RegisterClassExW(&wc);
  HWND parent = CreateWindowExW(0, L"DrawParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0,
                                GetModuleHandleW(0), 0);
  SetForegroundWindow(parent);
  // Must come before the combo is made, since WM_MEASUREITEM arrives during its creation.
  Step("create");
  HWND combo = Child(parent, L"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 50, 10, 10,
                     150, 120);
  SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)L"one");
  SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)L"two");
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  printf("CB_GETITEMHEIGHT -1: %d, 0: %d\n", (int)SendMessageW(combo, CB_GETITEMHEIGHT, (WPARAM)-1, 0),
         (int)SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  Step("paint");
  // Sends the pending WM_PAINT directly, so no message loop is needed.
  UpdateWindow(combo);
  Step("focus");
  SetFocus(combo);
  UpdateWindow(combo);
  Step("end");
  DestroyWindow(parent);
  return 0;
}
