// The combo box: silent programmatic selection, the user's pick, owner-drawn field states and
// the selection field's height.
#include <gtest/gtest.h>

#include <string>

#include "platform/comctl/tests/basic_support.h"

namespace comctl_test {
namespace {

using ui::test::Input;
using Codes = std::vector<UINT>;

// Drives a live combo box with messages and simulated mouse and key input, then checks both its
// state and the notices its parent recorded in Rec(). MakeList supplies a filled drop-down list,
// and ItemPoint turns an item index into a point to click in the dropped list. Where only one
// step's notices matter, the record is cleared just before that step, because creating, focusing
// or dropping the box can add entries of its own.
class Combo : public Controls {
 protected:
  // The height of 120 covers the box together with its drop list, not the closed box alone.
  // Without CBS_SORT the strings keep their order, so red, green and blue are items 0, 1 and 2.
  HWND MakeList(DWORD extra, int id) {
    HWND c = Child(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | extra, 10, 10, 150, 120, id);
    for (const wchar_t* s : {L"red", L"green", L"blue"})
      SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return c;
  }
  // LB_GETITEMRECT answers in the list's own client coordinates, so the point is built on the list
  // window and not on the combo.
  static POINT ItemPoint(HWND combo, int i) {
    COMBOBOXINFO info;
    GetComboBoxInfo(combo, &info);
    RECT r;
    SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return At(info.hwndList, 5, r.top + 2);
  }
};

TEST_F(Combo, SetCurSelIsSilentAndAPickNotifiesInOrder) {
  HWND c = MakeList(0, 120);
  Rec().Clear();
  EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(Text(c), L"green");
  EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_TRUE(Rec().Codes(120).empty());

  // Starts from item 0 so that picking item 2 below is a real change of selection.
  SendMessageW(c, CB_SETCURSEL, 0, 0);
  Input::Click(At(c, 20, 5));
  EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  Input::Click(ItemPoint(c, 2));
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(c), L"blue");
  // The record was last cleared before the first CB_SETCURSEL, so this exact list also proves that
  // none of the programmatic selections sent a notice. CBN_SELCHANGE comes last, after the list
  // has closed.
  EXPECT_EQ(Rec().Codes(120), (Codes{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
}

// A template's WS_VSCROLL is for the drop list: the closed box shows no scroll bar, its arrow
// sits at its right edge and a click there drops the list.
TEST_F(Combo, AScrollStyleGoesToTheListNotTheClosedBox) {
  HWND c = MakeList(WS_VSCROLL, 122);
  RECT window, client;
  GetWindowRect(c, &window);
  GetClientRect(c, &client);
  EXPECT_EQ(client.right, window.right - window.left) << "no room kept for a scroll bar";
  // Three pixels in from the right edge, in screen coordinates, which is what WM_NCHITTEST
  // expects. A scroll bar on the closed box would lie under this point.
  POINT edge{window.right - 3, (window.top + window.bottom) / 2};
  EXPECT_EQ(SendMessageW(c, WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), HTCLIENT) << "no scroll bar to hit";
  Input::Click(edge);
  EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0)) << "the arrow at the right edge drops the list";
  Input::Key(VK_ESCAPE);
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(Combo, ClickingOutsideTheDroppedListCancels) {
  HWND c = MakeList(0, 121);
  SendMessageW(c, CB_SETCURSEL, 0, 0);
  Input::Click(At(c, 20, 5));
  Input::Move(ItemPoint(c, 2));  // the list follows the mouse
  // Cleared once the list is down, so that only the cancelling click is recorded. The hover has
  // moved the list to item 2, yet the selection must still be 0 afterwards.
  Rec().Clear();
  Input::Click(At(parent_, 350, 250));
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Rec().Codes(121), (Codes{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(Combo, KeysMoveTheSelectionWithNotice) {
  HWND c = MakeList(0, 122);
  SetFocus(c);
  Rec().Clear();
  // Nothing is selected at first, so the first Down goes from -1 to item 0 and the second to item
  // 1. Each press sends its own notice although the list stays closed.
  Input::Key(VK_DOWN);
  Input::Key(VK_DOWN);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Rec().Codes(122), (Codes{CBN_SELCHANGE, CBN_SELCHANGE}));
}

TEST_F(Combo, OwnerDrawnFieldStatesAndListItems) {
  // Must be set before the box is made, because the owner is asked for the measurements during
  // creation.
  Rec().field_height = 20;
  HWND c = MakeList(CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 123);
  const auto measures = Rec().Of(WM_MEASUREITEM);
  ASSERT_FALSE(measures.empty());
  EXPECT_EQ(measures.front().extra, -1) << "the selection field is measured as item -1";
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
  RECT wr;
  GetWindowRect(c, &wr);
  // The closed box is 6 pixels taller than its field: 20 gives 26 here, and 24 gives 30 below.
  EXPECT_EQ(wr.bottom - wr.top, 26);
  SendMessageW(c, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 24);
  GetWindowRect(c, &wr);
  EXPECT_EQ(wr.bottom - wr.top, 30);
  SendMessageW(c, CB_SETCURSEL, 0, 0);

  // Repaints the parent and returns the item state of the selection field, told from list items by
  // ODS_COMBOBOXEDIT. The result is -1 if the field was not drawn.
  auto field_state = [&] {
    Rec().Clear();
    gdi::RenderWindow(parent_);
    for (const auto& e : Rec().Of(WM_DRAWITEM))
      if (e.value & static_cast<int>(ODS_COMBOBOXEDIT)) return e.value;
    return -1;
  };
  // 0x1000 is ODS_COMBOBOXEDIT and 0x0300 the two hidden keyboard cues, ODS_NOACCEL and
  // ODS_NOFOCUSRECT. Focus adds 0x0011, ODS_SELECTED with ODS_FOCUS. The Down key reveals the
  // cues, and they stay revealed after the focus has left.
  EXPECT_EQ(field_state(), 0x1300);
  SetFocus(c);
  EXPECT_EQ(field_state(), 0x1311);
  Input::Key(VK_DOWN);
  EXPECT_EQ(field_state(), 0x1011);
  SetFocus(parent_);
  EXPECT_EQ(field_state(), 0x1000);

  SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(c, &info));
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  Rec().Clear();
  gdi::RenderWindow(info.hwndList);
  const auto items = Rec().Of(WM_DRAWITEM);
  ASSERT_EQ(items.size(), 3u);
  for (const auto& e : items) {
    EXPECT_EQ(e.code, ODT_COMBOBOX);
    EXPECT_EQ(e.id, 123);
    EXPECT_EQ(e.value & static_cast<int>(ODS_COMBOBOXEDIT), 0);
  }
  SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(Combo, DropDownHasAnEditAndReportsEditChanges) {
  HWND c = Child(WC_COMBOBOXW, L"", CBS_DROPDOWN, 10, 10, 150, 120, 124);
  SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"alpha"));
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(c, &info));
  // With CBS_DROPDOWN the field is a separate edit window, so clicks and typing have to be aimed
  // at it.
  ASSERT_NE(info.hwndItem, c);
  EXPECT_EQ(GetDlgCtrlID(info.hwndItem), kComboEditId);
  Input::Click(At(info.hwndItem, 3, 3));
  Rec().Clear();
  Input::Type(L"x");
  EXPECT_EQ(Rec().Codes(124), (Codes{CBN_EDITUPDATE, CBN_EDITCHANGE}));
  SendMessageW(c, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(Text(c), L"alpha");
  EXPECT_EQ(SendMessageW(c, CB_SETDROPPEDWIDTH, 300, 0), 300);
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDWIDTH, 0, 0), 300);
  RECT dr;
  SendMessageW(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr));
  // The dropped rectangle has the full height given at creation.
  EXPECT_EQ(dr.bottom - dr.top, 120);
}

TEST_F(Combo, MinVisibleShapesTheDroppedListUnlessHeightIsNotIntegral) {
  struct Case {
    DWORD extra;
    int items;
    int min_visible;  // 0: leave the default (30)
    int window_height;
    int rows;  // whole items the dropped list shows; -1: the window's height rules
  };
  const Case cases[] = {
      {0, 40, 0, 120, 30},                      // the default minimum
      {0, 40, 10, 400, 10},                     // fewer than the window would hold
      {0, 12, 12, 60, 12},                      // more than the window would hold
      {0, 4, 10, 300, 4},                       // never more than there are
      {CBS_NOINTEGRALHEIGHT, 40, 10, 200, -1},  // the height set on the window
  };
  // A separate id for each case, which also names the failing case in the trace.
  int id = 130;
  for (const auto& c : cases) {
    SCOPED_TRACE(id);
    HWND cb =
        Child(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | c.extra, 10, 10, 150, c.window_height, id);
    for (int i = 0; i < c.items; ++i)
      SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(i).c_str()));
    if (c.min_visible) {
      EXPECT_TRUE(SendMessageW(cb, CB_SETMINVISIBLE, static_cast<WPARAM>(c.min_visible), 0));
    }
    EXPECT_EQ(SendMessageW(cb, CB_GETMINVISIBLE, 0, 0), c.min_visible ? c.min_visible : 30);
    SendMessageW(cb, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info;
    ASSERT_TRUE(GetComboBoxInfo(cb, &info));
    RECT list, closed;
    GetWindowRect(info.hwndList, &list);
    GetWindowRect(cb, &closed);
    const int item_h = static_cast<int>(SendMessageW(cb, CB_GETITEMHEIGHT, 0, 0));
    // Whole rows plus 2 pixels: 10 rows of 16 would give 162. With CBS_NOINTEGRALHEIGHT the list
    // gets what the closed box leaves of the window height, so a closed box of 24 would leave 176
    // of 200.
    const int expect = c.rows >= 0 ? c.rows * item_h + 2 : c.window_height - (closed.bottom - closed.top);
    EXPECT_EQ(list.bottom - list.top, expect);
    SendMessageW(cb, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(cb);
    ++id;
  }
}

}  // namespace
}  // namespace comctl_test
