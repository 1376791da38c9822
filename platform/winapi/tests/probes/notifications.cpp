// Programmatic changes and user actions: which of them notify the parent.
#include "controls.h"

// Changes a set of standard and common controls by message and prints the results, to show which
// changes a parent hears about. The controls are children of one notifying parent, and a Step call
// comes before the change under test. Rows, tabs and ranges are filled in ahead of that call, so
// whatever the filling causes is not counted with the change.
int main() {
  HWND parent = CreateNotifyParent();
  HWND edit = Child(parent, L"Edit", ES_AUTOHSCROLL, 10, 0, 0, 100, 20);
  HWND memo = Child(parent, L"Edit", ES_MULTILINE, 11, 0, 30, 100, 60);
  HWND combo = Child(parent, L"ComboBox", CBS_DROPDOWNLIST, 12, 0, 100, 100, 120);
  HWND list = Child(parent, L"ListBox", LBS_NOTIFY, 13, 110, 0, 100, 80);
  HWND check = Child(parent, L"Button", BS_AUTOCHECKBOX, 14, 110, 100, 100, 20);
  HWND track = Child(parent, L"msctls_trackbar32", 0, 15, 220, 0, 150, 30);
  HWND tabs = Child(parent, L"SysTabControl32", 0, 16, 220, 40, 150, 60);
  HWND tree = Child(parent, L"SysTreeView32", 0, 17, 220, 110, 150, 100);

  Step("SetWindowText single-line edit");
  SetWindowTextW(edit, L"abc");
  Step("SetWindowText single-line edit, same text");
  SetWindowTextW(edit, L"abc");
  // A separate case because a multi-line edit sends no EN_CHANGE for text set through WM_SETTEXT.
  Step("WM_SETTEXT multi-line edit");
  SendMessageW(memo, WM_SETTEXT, 0, (LPARAM)L"abc");

  SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)L"one");
  SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)L"two");
  Step("CB_SETCURSEL");
  printf("CB_SETCURSEL returns %d\n", (int)SendMessageW(combo, CB_SETCURSEL, 1, 0));

  SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)L"one");
  SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)L"two");
  Step("LB_SETCURSEL");
  printf("LB_SETCURSEL returns %d\n", (int)SendMessageW(list, LB_SETCURSEL, 1, 0));

  Step("BM_SETCHECK");
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  Step("BM_CLICK");
  // Unlike BM_SETCHECK, this acts as a user's click: it sends BN_CLICKED, and the automatic check
  // box toggles from checked back to 0.
  SendMessageW(check, BM_CLICK, 0, 0);
  printf("check state %d\n", (int)SendMessageW(check, BM_GETCHECK, 0, 0));

  // The range is packed as low word 0 and high word 10, so position 4 below lies inside it.
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  Step("TBM_SETPOS");
  SendMessageW(track, TBM_SETPOS, TRUE, 4);
  printf("TBM_GETPOS %d\n", (int)SendMessageW(track, TBM_GETPOS, 0, 0));

  TCITEMW tab = {};
  tab.mask = TCIF_TEXT;
  tab.pszText = (LPWSTR)L"one";
  SendMessageW(tabs, TCM_INSERTITEMW, 0, (LPARAM)&tab);
  tab.pszText = (LPWSTR)L"two";
  SendMessageW(tabs, TCM_INSERTITEMW, 1, (LPARAM)&tab);
  Step("TCM_SETCURSEL");
  // Returns the tab selected before the call, not the new one, and sends neither TCN_SELCHANGING
  // nor TCN_SELCHANGE.
  printf("TCM_SETCURSEL returns %d\n", (int)SendMessageW(tabs, TCM_SETCURSEL, 1, 0));

  TVINSERTSTRUCTW ins = {};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = (LPWSTR)L"item";
  HTREEITEM item = (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&ins);
  Step("TVM_SELECTITEM");
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
  Step("end");
  DestroyWindow(parent);
  return 0;
}
