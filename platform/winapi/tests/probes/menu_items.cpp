// Menu items changed in place: ModifyMenu, InsertMenuItem, Get/SetMenuItemInfo, pictures
// beside items, and the states GetMenuState reports.
#include "probe.h"

// A popup menu is built, altered by command id and by position, and then listed by Show, which
// reads each item back through GetMenuItemInfoW. Calls depend on earlier ones, since an item's id
// can change on the way.
static void Show(HMENU m) {
  const int n = GetMenuItemCount(m);
  for (int i = 0; i < n; ++i) {
    // Buffer and structure are set up afresh for each item, because GetMenuItemInfoW overwrites
    // cch with the length of the text it found.
    wchar_t text[64] = {0};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_BITMAP | MIIM_CHECKMARKS;
    info.dwTypeData = text;
    info.cch = 64;
    GetMenuItemInfoW(m, (UINT)i, TRUE, &info);
    char narrow[64];
    int k = 0;
    for (; text[k] && k < 63; ++k) narrow[k] = (char)text[k];
    narrow[k] = 0;
    printf("  %d: id %u \"%s\" state 0x%x picture %d check pictures %d,%d\n", i, info.wID, narrow, info.fState,
           info.hbmpItem != 0, info.hbmpUnchecked != 0, info.hbmpChecked != 0);
  }
}

int main() {
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING, 1, L"One");
  AppendMenuW(m, MF_STRING, 2, L"Two");
  // The item's id changes from 2 to 20 here, so later calls must look for 20.
  printf("ModifyMenu by command: %d\n", ModifyMenuW(m, 2, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 20, L"Twenty") ? 1 : 0);
  printf("ModifyMenu of a missing item: %d\n", ModifyMenuW(m, 99, MF_BYCOMMAND | MF_STRING, 21, L"x") ? 1 : 0);
  MENUITEMINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
  info.wID = 3;
  info.dwTypeData = (LPWSTR)L"Three";
  info.fState = MFS_CHECKED;
  // TRUE makes the 0 a position, so the new item goes in front and the order becomes 3, 1, 20.
  printf("InsertMenuItem at 0: %d\n", InsertMenuItemW(m, 0, TRUE, &info) ? 1 : 0);
  HBITMAP pic = CreateBitmap(8, 8, 1, 1, 0);
  printf("SetMenuItemBitmaps: %d\n", SetMenuItemBitmaps(m, 1, MF_BYCOMMAND, pic, pic) ? 1 : 0);
  // info still holds the id, text and state of item 3; narrowing the mask keeps them from being
  // applied to item 20.
  info.fMask = MIIM_BITMAP;
  info.hbmpItem = pic;
  printf("SetMenuItemInfo picture: %d\n", SetMenuItemInfoW(m, 20, FALSE, &info) ? 1 : 0);
  printf("items:\n");
  Show(m);
  printf("GetMenuState 20: 0x%x, 3: 0x%x\n", GetMenuState(m, 20, MF_BYCOMMAND), GetMenuState(m, 3, MF_BYCOMMAND));
  printf("IsMenu: %d\n", IsMenu(m) ? 1 : 0);
  DestroyMenu(m);
  printf("IsMenu after DestroyMenu: %d\n", IsMenu(m) ? 1 : 0);
  // Destroying a menu does not free its item bitmaps, so pic is deleted separately, and just once
  // although it fills three picture slots.
  DeleteObject(pic);
  return 0;
}
