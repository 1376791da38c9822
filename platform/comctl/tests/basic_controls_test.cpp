// Buttons, statics, list boxes, check lists, the up-down control and the progress bar.
#include <gtest/gtest.h>

#include "platform/comctl/tests/basic_support.h"

namespace comctl_test {
namespace {

using ui::test::Input;
using Codes = std::vector<UINT>;

// Drives the simple controls with messages and simulated input, and checks their answers, their
// pixels and the notices their parent recorded in Rec(). The fixture adds nothing to Controls and
// only gives the tests a suite name. Fields of Rec() such as brush, item_height and delta_answer
// decide how the parent answers, so a test sets them before the step that makes the control ask.
// Several tests let the record build up across steps, so their order matters.
class Basic : public Controls {};

TEST_F(Basic, ProgrammaticChangesAreSilentUserActionsNotify) {
  struct Case {
    const wchar_t* cls;
    DWORD style;
    UINT set_msg;
    WPARAM set_wp;
    Codes user;  // what a click in the middle sends
  };
  const Case cases[] = {
      {WC_BUTTONW, BS_AUTOCHECKBOX, BM_SETCHECK, BST_CHECKED, {BN_CLICKED}},
      {WC_BUTTONW, BS_PUSHBUTTON, BM_SETSTATE, TRUE, {BN_CLICKED}},
      {WC_LISTBOXW, LBS_NOTIFY, LB_SETCURSEL, 1, {LBN_SETFOCUS, LBN_SELCHANGE}},
  };
  int id = 20;
  for (const auto& c : cases) {
    HWND h = Child(c.cls, L"x", c.style, 10, 10, 150, 60, ++id);
    // The strings serve the list box row, and the Clear below drops whatever they cause.
    SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a"));
    SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"b"));
    Rec().Clear();
    SendMessageW(h, c.set_msg, c.set_wp, 0);
    // Lets the button up again, so that the click below starts from a button that is not pushed.
    if (c.set_msg == BM_SETSTATE) SendMessageW(h, BM_SETSTATE, FALSE, 0);
    // Handles anything still queued, so a late notice would be caught by the check for silence.
    ui::test::Pump();
    EXPECT_TRUE(Rec().Codes(id).empty()) << id;
    Input::Click(At(h, 5, 5));
    EXPECT_EQ(Rec().Codes(id), c.user) << id;
    // The next control is made at the same place, so this one must be gone before it is clicked.
    DestroyWindow(h);
  }
}

TEST_F(Basic, CheckBoxesCycleAndRadioGroupsExclude) {
  HWND tri = Child(WC_BUTTONW, L"tri", BS_AUTO3STATE, 10, 10, 100, 20, 30);
  for (int expect : {1, 2, 0}) {
    Input::Click(At(tri, 5, 5));
    EXPECT_EQ(SendMessageW(tri, BM_GETCHECK, 0, 0), expect);
  }
  HWND two = Child(WC_BUTTONW, L"two", BS_AUTOCHECKBOX, 10, 40, 100, 20, 31);
  // A two-state box has no indeterminate state, so the request ends up as a plain check.
  SendMessageW(two, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessageW(two, BM_GETCHECK, 0, 0), BST_CHECKED);
  // WS_GROUP opens a group that runs to the next control with that style: r1 and r2 belong
  // together, and r3 starts another group.
  HWND r1 = Child(WC_BUTTONW, L"r1", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 100, 20, 32);
  HWND r2 = Child(WC_BUTTONW, L"r2", BS_AUTORADIOBUTTON, 10, 95, 100, 20, 33);
  HWND r3 = Child(WC_BUTTONW, L"r3", BS_AUTORADIOBUTTON | WS_GROUP, 10, 120, 100, 20, 34);
  SendMessageW(r3, BM_SETCHECK, BST_CHECKED, 0);
  Input::Click(At(r1, 5, 5));
  Input::Click(At(r2, 5, 5));
  EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessageW(r3, BM_GETCHECK, 0, 0), 1) << "another group keeps its check";
}

TEST_F(Basic, ClickReleasedOutsideOrOnDisabledButtonDoesNothing) {
  HWND b = Child(WC_BUTTONW, L"go", BS_PUSHBUTTON, 10, 10, 80, 24, 40);
  // The press and the release are injected separately, so that the pushed state can be read
  // between them.
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(b, 5, 5));
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, At(b, 5, 5));
  ui::test::Pump();
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, static_cast<LRESULT>(BST_PUSHED));
  // The button is 80 wide, so x = 200 is outside it, and a release there must not count as a
  // click.
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(b, 200, 5));
  platform::winapi::InjectMouse(WM_LBUTTONUP, At(b, 200, 5));
  ui::test::Pump();
  EXPECT_TRUE(Rec().Codes(40).empty());
  EnableWindow(b, FALSE);
  SendMessageW(b, BM_CLICK, 0, 0);
  Input::Click(At(b, 5, 5));
  EXPECT_TRUE(Rec().Codes(40).empty());
  EnableWindow(b, TRUE);
  SendMessageW(b, BM_CLICK, 0, 0);
  // The record has not been cleared in this test, so a single BN_CLICKED also confirms that the
  // earlier attempts added nothing.
  EXPECT_EQ(Rec().Codes(40), (Codes{BN_CLICKED}));
}

TEST_F(Basic, OwnerDrawButtonReportsItsStates) {
  HWND b = Child(WC_BUTTONW, L"", BS_OWNERDRAW, 10, 10, 80, 24, 41);
  gdi::RenderWindow(parent_);
  SetFocus(b);
  SendMessageW(b, BM_SETSTATE, TRUE, 0);
  gdi::RenderWindow(parent_);
  const auto draws = Rec().Of(WM_DRAWITEM);
  // The control may be drawn more often than the two renders ask, so only the first and the last
  // entry are compared.
  ASSERT_GE(draws.size(), 2u);
  EXPECT_EQ(draws.front().code, ODT_BUTTON);
  // Keyboard cues start hidden, which the item state says until the user navigates by keys.
  const int hidden = static_cast<int>(ODS_NOACCEL | ODS_NOFOCUSRECT);
  EXPECT_EQ(draws.front().value, hidden);
  EXPECT_EQ(draws.back().value, static_cast<int>(ODS_SELECTED | ODS_FOCUS) | hidden);
  SendMessageW(b, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  gdi::RenderWindow(parent_);
  EXPECT_EQ(Rec().Of(WM_DRAWITEM).back().value, static_cast<int>(ODS_SELECTED | ODS_FOCUS));
}

TEST_F(Basic, GroupBoxLetsClicksThroughToTheControlsInside) {
  // The group box surrounds the check box and is its sibling, so it could take the click meant for
  // the box inside.
  Child(WC_BUTTONW, L"Group", BS_GROUPBOX, 5, 5, 200, 100, 50);
  HWND inside = Child(WC_BUTTONW, L"in", BS_AUTOCHECKBOX, 20, 30, 100, 20, 51);
  Input::Click(At(inside, 5, 5));
  EXPECT_EQ(SendMessageW(inside, BM_GETCHECK, 0, 0), 1);
}

TEST_F(Basic, CtlColorBrushesFillStaticListAndButton) {
  Rec().brush = CreateSolidBrush(RGB(10, 120, 30));
  Child(WC_STATICW, L"", SS_LEFT, 10, 10, 60, 20, 60);
  Child(WC_LISTBOXW, L"", 0, 10, 40, 60, 40, 61);
  Child(WC_BUTTONW, L"", BS_AUTOCHECKBOX, 10, 90, 60, 20, 62);
  Child(WC_BUTTONW, L"", BS_PUSHBUTTON, 10, 120, 60, 20, 63);
  const QImage img = gdi::RenderWindow(parent_);
  // Each sample is the control's origin plus an offset inside it. The texts are empty, so the
  // sample falls on background that the owner's brush must have filled.
  EXPECT_EQ(img.pixel(10 + 50, 10 + 10), qRgb(10, 120, 30));
  EXPECT_EQ(img.pixel(10 + 50, 40 + 30), qRgb(10, 120, 30));
  EXPECT_EQ(img.pixel(10 + 50, 90 + 10), qRgb(10, 120, 30));
  std::vector<UINT> asked;
  // The WM_CTLCOLOR messages from the edit's to the static's have consecutive numbers, so a range
  // test picks them out.
  for (const auto& e : Rec().events)
    if (e.msg >= WM_CTLCOLOREDIT && e.msg <= WM_CTLCOLORSTATIC) asked.push_back(e.msg);
  EXPECT_NE(std::find(asked.begin(), asked.end(), WM_CTLCOLORLISTBOX), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), WM_CTLCOLORBTN), asked.end());
}

TEST_F(Basic, StaticNotifiesOnlyWithSsNotifyAndSwapsImages) {
  HWND quiet = Child(WC_STATICW, L"q", SS_LEFT, 10, 10, 60, 20, 70);
  HWND loud = Child(WC_STATICW, L"l", SS_NOTIFY, 10, 40, 60, 20, 71);
  Input::Click(At(quiet, 5, 5));
  Input::Click(At(loud, 5, 5));
  EXPECT_TRUE(Rec().Codes(70).empty());
  EXPECT_EQ(Rec().Codes(71), (Codes{STN_CLICKED}));
  HWND pic = Child(WC_STATICW, L"", SS_BITMAP | SS_CENTERIMAGE, 10, 70, 40, 40, 72);
  HDC dc = GetDC(pic);
  HBITMAP a = CreateCompatibleBitmap(dc, 8, 8), b = CreateCompatibleBitmap(dc, 8, 8);
  ReleaseDC(pic, dc);
  // STM_SETIMAGE returns the picture it replaces: none at first, then a.
  EXPECT_EQ(SendMessageW(pic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(a)), 0);
  EXPECT_EQ(SendMessageW(pic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b)),
            reinterpret_cast<LRESULT>(a));
  EXPECT_EQ(SendMessageW(pic, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(b));
  // The static goes before the bitmaps it shows. The test created both bitmaps and deletes them
  // itself, including the replaced one.
  DestroyWindow(pic);
  DeleteObject(a);
  DeleteObject(b);
}

TEST_F(Basic, ListBoxSelectionModes) {
  HWND sorted = Child(WC_LISTBOXW, L"", LBS_SORT | LBS_NOTIFY, 10, 10, 100, 100, 80);
  for (const wchar_t* s : {L"pear", L"Apple", L"fig"})
    SendMessageW(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  wchar_t buf[16];
  SendMessageW(sorted, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  // Sorting ignores case, giving Apple, fig, pear. That is why the search for FIG below finds item
  // 1; its start index of -1 means the whole list is searched.
  EXPECT_EQ(std::wstring(buf), L"Apple");
  EXPECT_EQ(
      SendMessageW(sorted, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"FIG")), 1);
  // Index 5 is past the three items, so the call fails and nothing is selected.
  EXPECT_EQ(SendMessageW(sorted, LB_SETCURSEL, 5, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(sorted, LB_GETCURSEL, 0, 0), LB_ERR);

  HWND ext = Child(WC_LISTBOXW, L"", LBS_EXTENDEDSEL | LBS_NOTIFY, 150, 10, 100, 150, 81);
  for (const wchar_t* s : {L"a", L"b", L"c", L"d"})
    SendMessageW(ext, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  RECT r1, r3;
  SendMessageW(ext, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  SendMessageW(ext, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r3));
  Input::Click(At(ext, 5, r1.top + 2));
  // Shift is held down across the click, so the selection runs from the item clicked before, 1, to
  // item 3, which makes three items.
  platform::winapi::InjectKey(VK_SHIFT, true);
  Input::Click(At(ext, 5, r3.top + 2));
  platform::winapi::InjectKey(VK_SHIFT, false);
  ui::test::Pump();
  int items[4] = {};
  ASSERT_EQ(SendMessageW(ext, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 3);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[2], 3);
  // An index of -1 applies the change to every item.
  SendMessageW(ext, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessageW(ext, LB_GETSELCOUNT, 0, 0), 0);
  // The answer is the number of items left, 3 of the 4.
  EXPECT_EQ(SendMessageW(ext, LB_DELETESTRING, 0, 0), 3);
  // r1 was read before the deletion but still marks the second row, as the rows are equally high.
  // The low word is the item index, and a high word of 0 means that the point is inside the list.
  const LRESULT hit = SendMessageW(ext, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, static_cast<WORD>(r1.top + 2)));
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(hit)), 1);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(hit)), 0);
}

TEST_F(Basic, OwnerDrawVariableListMeasuresEachItem) {
  // Set before the strings are added, because the owner is asked for an item's height as it is
  // added.
  Rec().item_height = 21;
  HWND l = Child(WC_LISTBOXW, L"", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 10, 10, 100, 100, 82);
  SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"x"));
  SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"y"));
  EXPECT_EQ(SendMessageW(l, LB_GETITEMHEIGHT, 1, 0), 21);
  SendMessageW(l, LB_SETITEMHEIGHT, 0, 30);
  RECT r;
  SendMessageW(l, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  // Item 1 starts where item 0 ends, so raising item 0 from 21 to 30 moves it down.
  EXPECT_EQ(r.top, 30);
  const auto measures = Rec().Of(WM_MEASUREITEM);
  // One question per item: setting a height by message does not ask the owner again.
  ASSERT_EQ(measures.size(), 2u);
  EXPECT_EQ(measures[1].extra, 1);
}

TEST_F(Basic, CheckListCyclesThreeStatesAndSkipsDisabledItems) {
  HWND l = Child(WC_CHECKLISTBOXW, L"", LBS_NOTIFY, 10, 10, 150, 100, 90);
  SendMessageW(l, CLB_SETCHECKSTYLE, BS_AUTO3STATE, 0);
  for (const wchar_t* s : {L"one", L"two"}) SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  RECT r0, r1;
  SendMessageW(l, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  SendMessageW(l, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  for (int expect : {1, 2, 0}) {
    ui::test::Advance(600);  // no double click
    Input::Click(At(l, 4, r0.top + 3));
    EXPECT_EQ(SendMessageW(l, CLB_GETCHECK, 0, 0), expect);
  }
  // The focus is reported once, and clicks on the check box send no LBN_SELCHANGE.
  EXPECT_EQ(Rec().Codes(90), (Codes{LBN_SETFOCUS, CLBN_CHKCHANGE, CLBN_CHKCHANGE, CLBN_CHKCHANGE}));
  SendMessageW(l, CLB_ENABLEITEM, 1, FALSE);
  EXPECT_FALSE(SendMessageW(l, CLB_ISITEMENABLED, 1, 0));
  Rec().Clear();
  ui::test::Advance(600);
  // One click on the check box and one on the text: a disabled item must neither change its check
  // nor become selected.
  Input::Click(At(l, 4, r1.top + 3));
  Input::Click(At(l, 40, r1.top + 3));
  EXPECT_EQ(SendMessageW(l, CLB_GETCHECK, 1, 0), 0);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_TRUE(Rec().Codes(90).empty());
  // Programmatic checks are silent and bounded by the style.
  EXPECT_EQ(SendMessageW(l, CLB_SETCHECK, 1, 2), 0);
  EXPECT_EQ(SendMessageW(l, CLB_SETCHECK, 1, 3), LB_ERR);
  EXPECT_TRUE(Rec().Codes(90).empty());
}

TEST_F(Basic, UpDownDefaultRangeDeltaVetoAndBuddy) {
  HWND buddy = Child(WC_EDITW, L"", 0, 10, 10, 100, 20, 100);
  HWND ud = Child(UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 0, 16, 20, 101);
  // The low word is the upper limit and the high word the lower one, so the default range runs
  // backwards, from 100 to 0. That is why the up arrow below asks for a delta of -1.
  EXPECT_EQ(SendMessageW(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  RECT br, ur;
  GetWindowRect(buddy, &br);
  GetWindowRect(ud, &ur);
  // With UDS_ALIGNRIGHT the buddy gives up the arrows' width, 100 - 16 = 84, and the arrows take
  // the freed strip at its right.
  EXPECT_EQ(br.right - br.left, 84);
  EXPECT_EQ(ur.left, br.right);
  EXPECT_EQ(ur.right - ur.left, 16);
  EXPECT_EQ(ur.top, br.top);
  EXPECT_EQ(ur.bottom, br.bottom);

  Input::Click(At(ud, 8, 3));  // the up arrow
  auto deltas = Rec().Of(WM_NOTIFY);
  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_EQ(deltas[0].code, UDN_DELTAPOS);
  EXPECT_EQ(deltas[0].value, -1);
  const auto scrolls = Rec().Of(WM_VSCROLL);
  ASSERT_FALSE(scrolls.empty());
  EXPECT_EQ(scrolls.front().value, SB_THUMBPOSITION);
  EXPECT_EQ(scrolls.back().value, SB_ENDSCROLL);

  // Now the lower limit is 0 and the upper 10, so the up arrow adds: 5 becomes 6 once the owner
  // allows it.
  SendMessageW(ud, UDM_SETRANGE32, 0, 10);
  SendMessageW(ud, UDM_SETPOS32, 0, 5);
  EXPECT_EQ(Text(buddy), L"5");
  Rec().delta_answer = 1;
  Input::Click(At(ud, 8, 3));
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 5) << "a non-zero answer blocks the move";
  Rec().delta_answer = 0;
  // Drops the notices of the blocked click, so that the first WM_NOTIFY read below belongs to the
  // allowed one.
  Rec().Clear();
  Input::Click(At(ud, 8, 3));
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 6);
  EXPECT_EQ(Rec().Of(WM_NOTIFY).at(0).value, 1);
  EXPECT_EQ(Text(buddy), L"6");
}

TEST_F(Basic, ProgressReturnsPreviousValues) {
  HWND p = Child(PROGRESS_CLASSW, L"", 0, 10, 10, 200, 20, 110);
  struct Step {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT returns;
    int pos_after;
  };
  // The steps build on one another and start from the defaults, range 0 to 100 and step 10.
  // Setting 500 stops at 100, while a step of 25 from 100 wraps round to 25. PBM_SETRANGE32
  // returns the old limits packed as low and high word and keeps the position 25, which fits the
  // new range; setting 80 then stops at 50.
  const Step steps[] = {
      {PBM_SETPOS, 30, 0, 0, 30},    {PBM_STEPIT, 0, 0, 30, 40},
      {PBM_SETSTEP, 25, 0, 10, 40},  {PBM_STEPIT, 0, 0, 40, 65},
      {PBM_DELTAPOS, 10, 0, 65, 75}, {PBM_SETPOS, 500, 0, 75, 100},
      {PBM_STEPIT, 0, 0, 100, 25},   {PBM_SETRANGE32, 0, 50, MAKELONG(0, 100), 25},
      {PBM_SETPOS, 80, 0, 25, 50},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(SendMessageW(p, s.msg, s.wp, s.lp), s.returns) << s.msg;
    EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), s.pos_after) << s.msg;
  }
}

}  // namespace
}  // namespace comctl_test
