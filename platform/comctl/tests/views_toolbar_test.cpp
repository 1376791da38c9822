// Toolbar: hidden buttons, the maximum size, check groups, drop-down and split buttons, and a
// menu opened from TBN_DROPDOWN taking the button-up.
#include "platform/winapi/modal.h"
#include "views_support.h"

namespace views_test {
namespace {

// Fixture for the toolbar tests. A test fills a bar through TB_ messages, aims mouse input with
// the rectangles the bar reports, and then judges the outcome by what the owner heard. WM_COMMAND
// carries the button's command id, so HeardOf(WM_COMMAND) shows which button acted and how often.
class Toolbar : public ViewsTest {
 protected:
  // The default style carries CCS_NORESIZE and CCS_NOPARENTALIGN so that the bar keeps the 500 by
  // 30 pixels given here instead of fitting itself to the owner. The control id 200 comes back as
  // idFrom in its notifications.
  HWND MakeBar(DWORD style = TBSTYLE_FLAT | CCS_NORESIZE | CCS_NOPARENTALIGN) {
    HWND tb = Make(TOOLBARCLASSNAMEW, style, 0, 0, 500, 30, 200);
    // Tells the control which TBBUTTON layout the caller uses; it has to arrive before buttons are
    // added.
    SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return tb;
  }
  // The button starts enabled and visible. A test that wants a disabled one clears fsState in the
  // returned struct before adding it.
  static TBBUTTON Button(int id, BYTE style, int image = I_IMAGENONE) {
    TBBUTTON b;
    b.iBitmap = image;
    b.idCommand = id;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = style;
    return b;
  }
  // Looks the button up by command id, not by index, and answers in the toolbar's client
  // coordinates, which At(tb, ...) turns into a point for the mouse. A hidden button has no
  // rectangle, so asking for one fails the expectation here, though the calling test goes on.
  RECT Rect(HWND tb, int id) {
    RECT r{};
    EXPECT_TRUE(SendMessageW(tb, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  SIZE MaxSize(HWND tb) {
    SIZE s;
    SendMessageW(tb, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&s));
    return s;
  }
  // Counts the button-ups the toolbar itself receives.
  static LRESULT CALLBACK CountUps(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    // The reference data is the address of the test's own counter. The message is still passed on,
    // so counting does not change how the toolbar reacts.
    if (msg == WM_LBUTTONUP) ++*reinterpret_cast<int*>(ref);
    return DefSubclassProc(h, msg, wp, lp);
  }
};

// Hides the middle one of three buttons and compares the layout before and after, then shows it
// again to check that the layout is restored exactly.
TEST_F(Toolbar, HidingAButtonShrinksTheMaximumSizeByItsWidth) {
  HWND tb = MakeBar();
  TBBUTTON bs[] = {Button(1, BTNS_BUTTON), Button(0, BTNS_SEP), Button(2, BTNS_BUTTON),
                   Button(3, BTNS_BUTTON)};
  ASSERT_TRUE(SendMessageW(tb, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(bs)));
  EXPECT_EQ(SendMessageW(tb, TB_BUTTONCOUNT, 0, 0), 4);
  const SIZE before = MaxSize(tb);
  // Both rectangles are read while everything is visible, because a hidden button answers FALSE to
  // TB_GETRECT, as checked below.
  const RECT r2 = Rect(tb, 2);
  const RECT r3 = Rect(tb, 3);
  ASSERT_TRUE(SendMessageW(tb, TB_HIDEBUTTON, 2, TRUE));
  EXPECT_TRUE(SendMessageW(tb, TB_ISBUTTONHIDDEN, 2, 0));
  const SIZE after = MaxSize(tb);
  // Just the button's own width goes; the separator before it keeps its space. With a maximum of
  // 100 and a button 23 wide, 77 must remain.
  EXPECT_EQ(after.cx, before.cx - (r2.right - r2.left));
  EXPECT_EQ(after.cy, before.cy);
  EXPECT_EQ(Rect(tb, 3).left, r2.left) << "the next button moves into the space";
  RECT hidden;
  EXPECT_FALSE(SendMessageW(tb, TB_GETRECT, 2, reinterpret_cast<LPARAM>(&hidden)));
  SendMessageW(tb, TB_HIDEBUTTON, 2, FALSE);
  EXPECT_EQ(MaxSize(tb).cx, before.cx);
  EXPECT_EQ(Rect(tb, 3).left, r3.left);
}

// Mixes messages that address a button by id with ones that address it by index: id 10 stands at
// index 0 and id 11 at index 1.
TEST_F(Toolbar, ButtonsReportStateAndLookups) {
  HWND tb = MakeBar();
  TBBUTTON bs[] = {Button(10, BTNS_CHECK), Button(11, BTNS_BUTTON | BTNS_AUTOSIZE)};
  SendMessageW(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(bs));
  EXPECT_EQ(SendMessageW(tb, TB_COMMANDTOINDEX, 11, 0), 1);
  EXPECT_EQ(SendMessageW(tb, TB_COMMANDTOINDEX, 99, 0), -1);
  SendMessageW(tb, TB_ENABLEBUTTON, 11, FALSE);
  EXPECT_FALSE(SendMessageW(tb, TB_ISBUTTONENABLED, 11, 0));
  SendMessageW(tb, TB_CHECKBUTTON, 10, TRUE);
  EXPECT_TRUE(SendMessageW(tb, TB_ISBUTTONCHECKED, 10, 0));
  TBBUTTONINFOW info;
  info.dwMask = TBIF_STYLE;
  // The answer is the button's index, not a mere success flag, hence the comparison with 1.
  ASSERT_EQ(SendMessageW(tb, TB_GETBUTTONINFO, 11, reinterpret_cast<LPARAM>(&info)), 1);
  // The mask names the style alone, so writing the struct back adds one bit and leaves the rest of
  // the button as it was.
  info.fsStyle |= BTNS_SHOWTEXT;
  ASSERT_TRUE(SendMessageW(tb, TB_SETBUTTONINFO, 11, reinterpret_cast<LPARAM>(&info)));
  TBBUTTON got;
  // TB_GETBUTTON takes an index, so 1 here means the button with id 11.
  ASSERT_TRUE(SendMessageW(tb, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.fsStyle, BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT);
  EXPECT_EQ(got.iBitmap, I_IMAGENONE);
  // A click on a disabled button does nothing.
  const RECT r = Rect(tb, 11);
  ui::test::Input::Click(At(tb, r.left + 2, r.top + 2));
  EXPECT_TRUE(HeardOf(WM_COMMAND).empty());
}

TEST_F(Toolbar, ClicksCommandAndToggleCheckAndGroupButtons) {
  HWND tb = MakeBar();
  TBBUTTON bs[] = {Button(1, BTNS_BUTTON), Button(2, BTNS_CHECK), Button(3, BTNS_CHECKGROUP),
                   Button(4, BTNS_CHECKGROUP)};
  SendMessageW(tb, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(bs));
  // One click and the check states expected after it. The rows share one bar, so each row starts
  // from the state the row before it left.
  struct Step {
    int id;
    bool checked2, checked3, checked4;
  };
  // Button 2 toggles by itself: on at its first click, off at its second. Buttons 3 and 4 form a
  // group: clicking 4 clears 3, and clicking 4 again leaves it checked, because a click does not
  // uncheck the current member of a group.
  const Step steps[] = {{1, false, false, false}, {2, true, false, false}, {2, false, false, false},
                        {3, false, true, false},  {4, false, false, true}, {4, false, false, true}};
  for (const auto& s : steps) {
    // Clearing for each step makes the count of one below belong to this click alone.
    heard_.clear();
    const RECT r = Rect(tb, s.id);
    ui::test::Input::Click(At(tb, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    auto cmds = HeardOf(WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u) << s.id;
    EXPECT_EQ(cmds[0].id, static_cast<UINT_PTR>(s.id));
    EXPECT_EQ(cmds[0].from, tb);
    EXPECT_EQ(SendMessageW(tb, TB_ISBUTTONCHECKED, 2, 0) != 0, s.checked2);
    EXPECT_EQ(SendMessageW(tb, TB_ISBUTTONCHECKED, 3, 0) != 0, s.checked3);
    EXPECT_EQ(SendMessageW(tb, TB_ISBUTTONCHECKED, 4, 0) != 0, s.checked4);
  }
  // Pressing and releasing outside the button is no click.
  heard_.clear();
  const RECT r = Rect(tb, 1);
  // The click is taken apart into its messages because the button must go down on button 1 and
  // come up elsewhere, at x = 400, still within the 500-pixel bar.
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(tb, r.left + 2, r.top + 2));
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, At(tb, r.left + 2, r.top + 2));
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(tb, 400, 5));
  platform::winapi::InjectMouse(WM_LBUTTONUP, At(tb, 400, 5));
  ui::test::Pump();
  EXPECT_TRUE(HeardOf(WM_COMMAND).empty());
  // Programmatic state changes are silent.
  SendMessageW(tb, TB_CHECKBUTTON, 2, TRUE);
  EXPECT_TRUE(HeardOf(WM_COMMAND).empty());
}

TEST_F(Toolbar, WholeDropDownNotifiesOnButtonDownAndNeverCommands) {
  HWND tb = MakeBar();
  // A mask of 0 in wParam means that the whole extended style is replaced by the value in lParam.
  SendMessageW(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  TBBUTTON bs[] = {Button(7, BTNS_WHOLEDROPDOWN)};
  SendMessageW(tb, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(bs));
  const RECT r = Rect(tb, 7);
  RECT got{};
  int item = 0;
  // The item and rectangle are copied out during the call, since the notification struct belongs
  // to the sender and is not to be kept after the handler returns.
  on_notify_ = [&](NMHDR* hdr) -> LRESULT {
    if (hdr->code == TBN_DROPDOWN) {
      auto* nm = reinterpret_cast<NMTOOLBARW*>(hdr);
      item = nm->iItem;
      got = nm->rcButton;
    }
    return TBDDRET_DEFAULT;
  };
  // Press and release are injected separately so that the notification can be checked while the
  // button is still down.
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(tb, r.left + 3, r.top + 3));
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, At(tb, r.left + 3, r.top + 3));
  ui::test::Pump();
  ASSERT_EQ(Codes(), std::vector<UINT>{TBN_DROPDOWN}) << "sent on button down";
  EXPECT_EQ(item, 7);
  EXPECT_EQ(got, r);
  EXPECT_EQ(HeardOf(WM_NOTIFY)[0].id, 200u);
  platform::winapi::InjectMouse(WM_LBUTTONUP, At(tb, r.left + 3, r.top + 3));
  ui::test::Pump();
  EXPECT_TRUE(HeardOf(WM_COMMAND).empty());
  // The count still includes the notification from the press, so one means that the release added
  // none.
  EXPECT_EQ(Codes().size(), 1u);
}

TEST_F(Toolbar, SplitButtonDropsDownFromTheArrowAndCommandsFromTheBody) {
  HWND tb = MakeBar();
  SendMessageW(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  TBBUTTON bs[] = {Button(8, BTNS_DROPDOWN)};
  SendMessageW(tb, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(bs));
  const RECT r = Rect(tb, 8);
  const int y = (r.top + r.bottom) / 2;
  // Three pixels inside the right edge falls on the arrow part; three pixels inside the left edge,
  // used further down, falls on the body.
  ui::test::Input::Click(At(tb, r.right - 3, y));
  EXPECT_EQ(Codes(), std::vector<UINT>{TBN_DROPDOWN});
  EXPECT_TRUE(HeardOf(WM_COMMAND).empty());
  heard_.clear();
  ui::test::Input::Click(At(tb, r.left + 3, y));
  EXPECT_TRUE(Codes().empty());
  auto cmds = HeardOf(WM_COMMAND);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].id, 8u);
}

// Runs the same click twice, first without a menu as the control case. There the toolbar receives
// the button-up and counts 1; with a menu open the menu's modal loop consumes it and the count
// stays 0.
TEST_F(Toolbar, AMenuOpenedFromTheDropDownTakesTheButtonUp) {
  HWND tb = MakeBar();
  TBBUTTON bs[] = {Button(9, BTNS_WHOLEDROPDOWN)};
  SendMessageW(tb, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(bs));
  int ups = 0;
  // The procedure and the id 1 together identify this subclass, and the same pair removes it at
  // the end.
  SetWindowSubclass(tb, CountUps, 1, reinterpret_cast<DWORD_PTR>(&ups));
  const RECT r = Rect(tb, 9);
  for (const bool with_menu : {false, true}) {
    ups = 0;
    on_notify_ = [&](NMHDR* hdr) -> LRESULT {
      if (hdr->code != TBN_DROPDOWN || !with_menu) return 0;
      HMENU m = CreatePopupMenu();
      AppendMenuW(m, MF_STRING, 501, L"First");
      // This runs a modal loop inside the notification, so the toolbar is still handling the
      // button-down when the button-up arrives. TPM_RETURNCMD returns a choice to the caller
      // instead of sending it to the owner as a command.
      TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr);
      DestroyMenu(m);
      return 0;
    };
    // The dismissal is arranged before the click because TrackPopupMenu does not return until its
    // menu is closed.
    if (with_menu) ui::test::Modal().ExpectMenu().Dismiss();
    ui::test::Input::Click(At(tb, r.left + 3, r.top + 3));
    EXPECT_EQ(ups, with_menu ? 0 : 1) << (with_menu ? "menu" : "no menu");
  }
  // The subclass holds the address of the local counter, so it is detached before that counter
  // goes out of scope; the toolbar itself outlives this function body.
  RemoveWindowSubclass(tb, CountUps, 1);
}

TEST_F(Toolbar, TextButtonsGrowAndAutoSizeFillsTheParentWidth) {
  // Created deliberately small and without CCS_NORESIZE, so that TB_AUTOSIZE is free to change
  // both its width and its height.
  HWND tb = Make(TOOLBARCLASSNAMEW, TBSTYLE_FLAT | TBSTYLE_LIST, 0, 0, 100, 10, 201);
  // With mixed buttons, a text is drawn beside the picture just for buttons that carry
  // BTNS_SHOWTEXT. That is why the style and the text are set together below.
  SendMessageW(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  TBBUTTON bs[] = {Button(1, BTNS_AUTOSIZE), Button(2, BTNS_AUTOSIZE)};
  SendMessageW(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(bs));
  const RECT plain = Rect(tb, 1);
  TBBUTTONINFOW info;
  info.dwMask = TBIF_STYLE | TBIF_TEXT;
  info.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT;
  wchar_t text[] = L"Refresh all";
  info.pszText = text;
  SendMessageW(tb, TB_SETBUTTONINFO, 1, reinterpret_cast<LPARAM>(&info));
  const RECT with_text = Rect(tb, 1);
  EXPECT_GT(with_text.right - with_text.left, plain.right - plain.left);
  wchar_t back[32] = {};
  // The answer is the length without the terminator: "Refresh all" is 7 + 1 + 3 = 11 characters.
  EXPECT_EQ(SendMessageW(tb, TB_GETBUTTONTEXT, 1, reinterpret_cast<LPARAM>(back)), 11);
  EXPECT_STREQ(back, L"Refresh all");
  SendMessageW(tb, TB_AUTOSIZE, 0, 0);
  RECT wr;
  GetWindowRect(tb, &wr);
  RECT pr;
  GetClientRect(owner_, &pr);
  // A client rectangle starts at 0, so its right edge is the owner's inner width.
  EXPECT_EQ(wr.right - wr.left, pr.right);
  EXPECT_EQ(wr.bottom - wr.top, HIWORD(SendMessageW(tb, TB_GETBUTTONSIZE, 0, 0)));
}

TEST_F(Toolbar, ImagesComeFromTheImageListAndSizeTheButtons) {
  HWND tb = MakeBar();
  HIMAGELIST il = ImageList_Create(24, 24, ILC_COLOR24 | ILC_MASK, 4, 0);
  SendMessageW(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
  TBBUTTON bs[] = {Button(1, BTNS_BUTTON, 0)};
  SendMessageW(tb, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(bs));
  // Width and height come packed in the low and high words. A 24-pixel picture gives a 31-pixel
  // button, 7 more in each direction.
  const LRESULT size = SendMessageW(tb, TB_GETBUTTONSIZE, 0, 0);
  EXPECT_EQ(LOWORD(size), 31);
  EXPECT_EQ(HIWORD(size), 31);
  SendMessageW(tb, TB_CHANGEBITMAP, 1, 3);
  EXPECT_EQ(SendMessageW(tb, TB_GETBITMAP, 1, 0), 3);
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
  // The toolbar does not own its image list, so the window goes first and the list after its last
  // user.
  DestroyWindow(tb);
  ImageList_Destroy(il);
}

}  // namespace
}  // namespace views_test

namespace views_test {
namespace {

// A toolbar narrower than its buttons: those that do not fit go behind the overflow button,
// whose menu names them (text, else tip) and runs the chosen one as a click does; a margin kept
// at the right end for child windows counts as taken.
TEST_F(Toolbar, ButtonsThatDoNotFitAreReachedThroughTheOverflowMenu) {
  HWND tb = Make(TOOLBARCLASSNAMEW, TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN,
                 0, 0, 150, 24, 202);
  SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  const wchar_t* texts[] = {L"Open", L"Save", L"Recalculate", nullptr, L"Export"};
  std::vector<TBBUTTON> bs;
  for (int i = 0; i < 5; ++i) {
    // Ids follow the index, so 302 is Recalculate, 303 the button without text and 304 Export.
    TBBUTTON b = Button(300 + i, static_cast<BYTE>(BTNS_AUTOSIZE | BTNS_SHOWTEXT));
    // iString carries a pointer to the text here; the null entry leaves its button without one.
    b.iString = reinterpret_cast<INT_PTR>(texts[i]);
    bs.push_back(b);
  }
  bs[4].fsState = 0;  // Export is disabled
  SendMessageW(tb, TB_ADDBUTTONS, bs.size(), reinterpret_cast<LPARAM>(bs.data()));
  // The button without text is named by its tip, which the toolbar's owner gives.
  on_notify_ = [&](NMHDR* hdr) -> LRESULT {
    if (hdr->code != TTN_NEEDTEXTW || hdr->idFrom != 303) return 0;
    // The menu item takes the part before the line feed, "Compare", and not the longer line after
    // it.
    reinterpret_cast<NMTTDISPINFOW*>(hdr)->lpszText = const_cast<wchar_t*>(L"Compare\nCompare two rows");
    return 0;
  };
  // Read before the bar is narrowed; the later clicks are aimed at these original places.
  const RECT save = Rect(tb, 301);
  // The toolbar ends inside Recalculate.
  const RECT recalc = Rect(tb, 302);
  // Four pixels short of Recalculate's right edge is enough to push the whole button out, as
  // buttons are not shown cut off.
  SetWindowPos(tb, nullptr, 0, 0, recalc.right - 4, 24, SWP_NOMOVE | SWP_NOZORDER);
  // The overflow button stands after the last button that fits; a click there shows the rest.
  ui::test::Modal().ExpectMenu().Choose(302);
  heard_.clear();
  // Recalculate used to begin here. Once it is gone, the overflow button occupies the spot.
  ui::test::Input::Click(At(tb, recalc.left + 5, (recalc.top + recalc.bottom) / 2));
  const auto& records = ui::test::Modal().Records();
  ASSERT_FALSE(records.empty());
  const auto& items = records.back().items;
  // Every button from Recalculate on is listed, in bar order: two with their own text and one
  // named by its tip.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, L"Recalculate");
  EXPECT_EQ(items[1].text, L"Compare");
  EXPECT_EQ(items[2].text, L"Export");
  EXPECT_TRUE(items[2].grayed) << "a disabled button is a greyed item";
  auto cmds = HeardOf(WM_COMMAND);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].id, 302u) << "the chosen item acts as its button's click";
  // The buttons that fit work as before.
  heard_.clear();
  ui::test::Input::Click(At(tb, (save.left + save.right) / 2, (save.top + save.bottom) / 2));
  cmds = HeardOf(WM_COMMAND);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].id, 301u);
  // Kept margin at the right end: Save goes behind the overflow too.
  SendMessageW(tb, TB_SETENDMARGIN, (recalc.right - 4) - (save.right + 4), 0);
  // The margin leaves save.right + 4 usable pixels. If Save ends at 90 and Recalculate at 180, the
  // bar is 176 wide, the margin is 82 and 94 remain. Save would fit alone, but the overflow button
  // would not fit beside it, so Save gives up its place.
  ui::test::Modal().ExpectMenu().Dismiss();
  ui::test::Input::Click(At(tb, save.left + 5, (save.top + save.bottom) / 2));
  ASSERT_FALSE(ui::test::Modal().Records().empty());
  EXPECT_EQ(ui::test::Modal().Records().back().items.front().text, L"Save");
  // Wide enough again: no overflow, every button clicks.
  SendMessageW(tb, TB_SETENDMARGIN, 0, 0);
  SetWindowPos(tb, nullptr, 0, 0, 600, 24, SWP_NOMOVE | SWP_NOZORDER);
  heard_.clear();
  const RECT r = Rect(tb, 302);
  ui::test::Input::Click(At(tb, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  cmds = HeardOf(WM_COMMAND);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].id, 302u);
}

// A kept button (a control lies over it) never goes behind the overflow button: the buttons
// after it go, and it moves left to stand after the last button that fits, still clickable.
TEST_F(Toolbar, AKeptButtonStaysOnTheBarWhenTheOthersOverflow) {
  // Wide enough for all four buttons at first, so the original rectangles and the case without
  // overflow can be checked before narrowing.
  HWND tb = Make(TOOLBARCLASSNAMEW, TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, 0, 600, 24, 203);
  SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  const wchar_t* texts[] = {L"Open", L"Recalculate", L"Columns", L"Export"};
  std::vector<TBBUTTON> bs;
  for (int i = 0; i < 4; ++i) {
    // Ids run from 400 to 403. The kept one, 402, stands between two that will go, so the test
    // sees both a button before it and one after it leave.
    TBBUTTON b = Button(400 + i, static_cast<BYTE>(BTNS_AUTOSIZE | BTNS_SHOWTEXT));
    b.iString = reinterpret_cast<INT_PTR>(texts[i]);
    bs.push_back(b);
  }
  SendMessageW(tb, TB_ADDBUTTONS, bs.size(), reinterpret_cast<LPARAM>(bs.data()));
  EXPECT_FALSE(SendMessageW(tb, TB_KEEPBUTTON, 999, TRUE)) << "no such button";
  ASSERT_TRUE(SendMessageW(tb, TB_KEEPBUTTON, 402, TRUE));
  const RECT open = Rect(tb, 400), columns = Rect(tb, 402);
  RECT none{};
  EXPECT_FALSE(SendMessageW(tb, TB_GETOVERFLOWRECT, 0, reinterpret_cast<LPARAM>(&none))) << "all fit";
  // Room for Open, Columns and the overflow button only.
  SetWindowPos(tb, nullptr, 0, 0, open.right + (columns.right - columns.left) + 20, 24, SWP_NOMOVE | SWP_NOZORDER);
  // The new width is Open's right edge plus the width of Columns plus 20 pixels for the overflow
  // button, which leaves nothing for Recalculate or Export.
  EXPECT_TRUE(SendMessageW(tb, TB_ISOVERFLOWED, 401, 0));
  EXPECT_TRUE(SendMessageW(tb, TB_ISOVERFLOWED, 403, 0));
  EXPECT_FALSE(SendMessageW(tb, TB_ISOVERFLOWED, 402, 0)) << "the kept button stays";
  EXPECT_FALSE(SendMessageW(tb, TB_ISOVERFLOWED, 400, 0));
  const RECT moved = Rect(tb, 402);
  EXPECT_EQ(moved.left, open.right) << "it moves into the room of those that went";
  RECT chevron{};
  ASSERT_TRUE(SendMessageW(tb, TB_GETOVERFLOWRECT, 0, reinterpret_cast<LPARAM>(&chevron)));
  // The overflow button follows the kept button at its new place, not Open.
  EXPECT_EQ(chevron.left, moved.right);
  heard_.clear();
  ui::test::Input::Click(At(tb, (moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2));
  auto cmds = HeardOf(WM_COMMAND);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].id, 402u);
  ui::test::Modal().ExpectMenu().Choose(403);
  heard_.clear();
  // The kept button is absent from this menu, which holds just the two that left the bar.
  ui::test::Input::Click(At(tb, chevron.left + 3, (chevron.top + chevron.bottom) / 2));
  ASSERT_FALSE(ui::test::Modal().Records().empty());
  const auto& items = ui::test::Modal().Records().back().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, L"Recalculate");
  EXPECT_EQ(items[1].text, L"Export");
  cmds = HeardOf(WM_COMMAND);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].id, 403u);
}

}  // namespace
}  // namespace views_test

namespace views_test {
namespace {

// A toolbar's picture: in full colour while its button is enabled; disabled (and no disabled
// list given), in the platform's disabled look: greys, lighter than the picture, with no trace
// of the selection colour.
TEST_F(Toolbar, DisabledPicturesAreGreyAndEnabledOnesInFullColour) {
  HWND tb = Make(TOOLBARCLASSNAMEW, TBSTYLE_FLAT | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, 0, 500, 30, 200);
  SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // Created without a mask, so the whole 16 by 16 square is painted and the sampled middle is sure
  // to be picture.
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24, 1, 0);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP red = CreateCompatibleBitmap(nullptr, 16, 16);
  HGDIOBJ old = SelectObject(mem, red);
  HBRUSH brush = CreateSolidBrush(RGB(200, 30, 30));
  RECT all{0, 0, 16, 16};
  FillRect(mem, &all, brush);
  DeleteObject(brush);
  // A bitmap can be selected into just one device context at a time, so it is released from this
  // one before the image list reads it.
  SelectObject(mem, old);
  DeleteDC(mem);
  ASSERT_EQ(ImageList_Add(il, red, nullptr), 0);
  // ImageList_Add copies the pixels, so the source bitmap is no longer needed.
  DeleteObject(red);
  SendMessageW(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
  TBBUTTON bs[] = {Button(1, BTNS_BUTTON, 0), Button(2, BTNS_BUTTON, 0)};
  bs[1].fsState = 0;  // disabled
  ASSERT_TRUE(SendMessageW(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(bs)));
  const QImage shown = gdi::RenderWindow(tb);
  ASSERT_FALSE(shown.isNull());
  // The middle of each button's picture.
  const auto middle = [&](int id) {
    const RECT r = Rect(tb, id);
    return shown.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  const QRgb on = middle(1), off = middle(2);
  EXPECT_EQ(qRed(on), 200);
  EXPECT_EQ(qGreen(on), 30);
  EXPECT_EQ(qBlue(on), 30);
  EXPECT_EQ(qRed(off), qGreen(off)) << "a disabled picture is grey";
  EXPECT_EQ(qGreen(off), qBlue(off)) << "a disabled picture is grey";
  EXPECT_GT(qGray(off), qGray(on)) << "a disabled picture is lighter than the picture";
  // Greys, whatever the highlight colour is.
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  // qGray(200, 30, 30) is (200*11 + 30*16 + 30*5) / 32 = 88. With a face colour of 240 the grey
  // must lie from 88 to 240; min and max keep the range valid for a darker face as well.
  EXPECT_GE(qRed(off), std::min<int>(qGray(on), GetRValue(face)));
  EXPECT_LE(qRed(off), std::max<int>(qGray(on), GetRValue(face)));
  DestroyWindow(tb);
  ImageList_Destroy(il);
}

}  // namespace
}  // namespace views_test
