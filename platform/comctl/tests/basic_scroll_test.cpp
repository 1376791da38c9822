// Scroll bars and focus cues of the basic controls, worked through the harness as a person
// would: the scroll-bar control, a list box that starts empty, a multi-line edit, and the focus
// rectangle and access-key underline that show once the keyboard is used.
#include <gmock/gmock.h>

#include <QImage>

#include "platform/comctl/tests/basic_support.h"
#include "platform/gdi/gdi.h"

using namespace comctl_test;
using ui::test::Input;

namespace {

class Scrolling : public Controls {};

// The down arrow of a vertical bar whose parts lie in h's window rectangle.
POINT DownArrow(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return POINT{r.right - 3 - (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE ? 2 : 0),
               r.bottom - 5 - (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE ? 2 : 0)};
}

TEST_F(Scrolling, ScrollBarControlNotifiesItsParentWithItsHandle) {
  HWND bar = Child(WC_SCROLLBARW, L"", SBS_VERT, 300, 10, 17, 120, 80);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 9, 2, 0, 0};
  SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 3, TRUE), 0);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 3);
  EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 50, TRUE), 3);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 8);  // the last page
  Rec().Clear();
  Input::Click(At(bar, 8, 115));
  const auto got = Rec().Of(WM_VSCROLL);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].value, SB_LINEDOWN);
  EXPECT_EQ(got[1].value, SB_ENDSCROLL);
  // Disabled arrows take no presses.
  SendMessageW(bar, SBM_ENABLE_ARROWS, 3, 0);
  Rec().Clear();
  Input::Click(At(bar, 8, 5));
  EXPECT_TRUE(Rec().Of(WM_VSCROLL).empty());
  // It is drawn: arrows on the button face, and its track.
  SendMessageW(bar, SBM_ENABLE_ARROWS, 0, 0);
  const QImage img = gdi::RenderWindow(parent_);
  POINT o{0, 0};
  ClientToScreen(parent_, &o);
  RECT pr;
  GetWindowRect(parent_, &pr);
  const int ox = o.x - pr.left, oy = o.y - pr.top;
  EXPECT_EQ(img.pixel(ox + 300 + 3, oy + 10 + 3) & 0xFFFFFF, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
}

TEST_F(Scrolling, ListBoxThatStartsEmptyGetsItsBarBack) {
  HWND list = Child(WC_LISTBOXW, L"", WS_VSCROLL | LBS_NOTIFY, 10, 10, 120, 60, 81, WS_EX_CLIENTEDGE);
  EXPECT_FALSE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL);  // nothing to scroll yet
  for (int i = 0; i < 20; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"row"));
  EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL);
  Input::Click(DownArrow(list));
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_FALSE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
  for (int i = 0; i < 10; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"more"));
  EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(Scrolling, MultiLineEditKeepsItsBarWithItsLines) {
  HWND edit = Child(WC_EDITW, L"", ES_MULTILINE | WS_VSCROLL, 10, 10, 150, 60, 82, WS_EX_CLIENTEDGE);
  std::wstring text;
  for (int i = 0; i < 20; ++i) text += L"line " + std::to_wstring(i) + L"\r\n";
  SetWindowTextW(edit, text.c_str());
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 20);  // 21 lines: the text ends with a break
  EXPECT_GT(si.nPage, 0u);
  EXPECT_LT(si.nPage, 21u);
  Input::Click(DownArrow(edit));
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), 1);
  // Ctrl+End moves the caret to the end and the view with it.
  SetFocus(edit);
  Input::Key(VK_END, Input::kCtrl);
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), static_cast<int>(21 - si.nPage));
}

class Cues : public Controls {};

// A pixel of a push button's focus rectangle (its top edge at y 4, dotted where x + y is odd):
// the face inverted.
TEST_F(Cues, FocusRectangleShowsOnlyAfterKeyboardUse) {
  HWND a = Child(WC_BUTTONW, L"&Apply", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 80, 24, 83);
  Child(WC_BUTTONW, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 100, 10, 80, 24, 84);
  SetFocus(a);
  auto dot = [&] {
    const QImage img = gdi::RenderWindow(a);
    return static_cast<COLORREF>(img.pixel(5, 4) & 0xFFFFFF);
  };
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(dot(), face);  // cues hidden: no rectangle
  SendMessageW(a, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  EXPECT_EQ(dot(), face ^ 0xFFFFFFu);
  EXPECT_EQ(SendMessageW(parent_, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);
}

// The access key is underlined once the cues show, under its own letter only.
TEST_F(Cues, AccessKeyUnderlineFollowsTheCues) {
  HWND label = Child(WC_STATICW, L"&Name", SS_LEFT, 10, 10, 100, 20, 85);
  auto dark_below_text = [&] {
    const QImage img = gdi::RenderWindow(label);
    int n = 0;
    for (int y = 11; y < 16; ++y)
      for (int x = 0; x < 12; ++x) n += (img.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
    return n;
  };
  const int hidden = dark_below_text();
  SendMessageW(parent_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
  const int shown = dark_below_text();
  EXPECT_GT(shown, hidden);
}

}  // namespace
