// Tooltips: relayed tips on the clock, texts asked for and split into title and body by the
// owner, tracking tips at their position, colours.
#include "views_support.h"

namespace views_test {
namespace {

// Fixture for the tooltip tests. Delays run on the test clock, so a test moves the mouse over the
// owner, steps the time with Advance and then reads what the tip shows through State.
class Tooltip : public ViewsTest {
 protected:
  HWND MakeTip(DWORD style = TTS_ALWAYSTIP) {
    // Created directly and not through Make, because a tooltip is a top-level window owned by the
    // owner and not a child control.
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr, nullptr, nullptr);
    EXPECT_NE(tip, nullptr);
    return tip;
  }
  // The rectangle is in the owner's client coordinates. With the default TTF_SUBCLASS the tooltip
  // watches the owner's mouse messages itself, so the tests need not relay them. A failed add ends
  // this helper but not the calling test.
  void AddTool(HWND tip, UINT_PTR id, RECT r, const wchar_t* text, UINT flags = TTF_SUBCLASS) {
    TTTOOLINFOW ti;
    ti.uFlags = flags;
    ti.hwnd = owner_;
    ti.uId = id;
    ti.rect = r;
    ti.lpszText = const_cast<LPWSTR>(text);
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  platform::comctl::TooltipView State(HWND tip) { return platform::comctl::TooltipState(tip); }
};

TEST_F(Tooltip, RelayedTipsShowAndHideOnTheClock) {
  HWND tip = MakeTip();
  AddTool(tip, 1, RECT{0, 0, 100, 100}, L"Inlet");
  AddTool(tip, 2, RECT{200, 0, 300, 100}, L"Outlet");
  ui::test::Input::Move(At(owner_, 50, 50));
  // Stopping 1 ms short and then adding that 1 ms pins the delay to exactly 500; the auto-pop
  // check below does the same with 4999 + 1.
  ui::test::Advance(499);
  EXPECT_FALSE(State(tip).shown) << "initial delay is 500 ms";
  ui::test::Advance(1);
  ASSERT_TRUE(State(tip).shown);
  EXPECT_EQ(State(tip).text, L"Inlet");
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(Codes(), std::vector<UINT>{TTN_SHOW});
  // Moving onto another tool hides the tip; it comes back after the reshow delay of 100 ms.
  ui::test::Input::Move(At(owner_, 250, 50));
  EXPECT_FALSE(State(tip).shown);
  ui::test::Advance(100);
  ASSERT_TRUE(State(tip).shown);
  EXPECT_EQ(State(tip).text, L"Outlet");
  // Auto-pop after 5000 ms.
  ui::test::Advance(4999);
  EXPECT_TRUE(State(tip).shown);
  ui::test::Advance(1);
  EXPECT_FALSE(State(tip).shown);
  // Leaving every tool cancels a pending show; a click pops a shown tip.
  ui::test::Input::Move(At(owner_, 60, 60));
  // The point (150, 150) lies outside both tools, and the wait that follows is twice the initial
  // delay, so a show still pending would have appeared.
  ui::test::Input::Move(At(owner_, 150, 150));
  ui::test::Advance(1000);
  EXPECT_FALSE(State(tip).shown);
  ui::test::Input::Move(At(owner_, 40, 40));
  ui::test::Advance(500);
  ASSERT_TRUE(State(tip).shown);
  ui::test::Input::Click(At(owner_, 40, 40));
  EXPECT_FALSE(State(tip).shown);
}

TEST_F(Tooltip, DelaysFollowSetDelayTimeAndDeactivationSilencesTheTip) {
  HWND tip = MakeTip();
  AddTool(tip, 1, RECT{0, 0, 100, 100}, L"Tip");
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 200);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 32767);
  EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 200);
  ui::test::Input::Move(At(owner_, 10, 10));
  ui::test::Advance(200);
  EXPECT_TRUE(State(tip).shown);
  // Deactivating hides the shown tip at once, and later moves over the tool start nothing.
  SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
  EXPECT_FALSE(State(tip).shown);
  ui::test::Input::Move(At(owner_, 20, 20));
  ui::test::Advance(1000);
  EXPECT_FALSE(State(tip).shown);
}

TEST_F(Tooltip, AskedTextWithALineFeedSplitsIntoTitleAndBody) {
  HWND tip = MakeTip(TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON);
  // A maximum width, however large, makes the tip honour line feeds; this one is too wide to cause
  // wrapping of its own.
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 0xFFFFFF);
  // Instead of a text, this value makes the tip ask the owner with TTN_GETDISPINFOW when it needs
  // one.
  AddTool(tip, 5058, RECT{0, 0, 100, 100}, LPSTR_TEXTCALLBACKW);
  std::wstring answer;
  static std::wstring shared;  // the text lives on after the handler returns
  on_notify_ = [&](NMHDR* hdr) -> LRESULT {
    if (hdr->code != TTN_GETDISPINFOW) return 0;
    auto* di = reinterpret_cast<NMTTDISPINFOW*>(hdr);
    EXPECT_EQ(hdr->idFrom, 5058u);
    const auto lf = answer.find(L'\n');
    if (lf == std::wstring::npos) {
      // Takes away the title left by an earlier answer; otherwise "Copy" would appear under
      // "Refresh".
      SendMessageW(hdr->hwndFrom, TTM_SETTITLEW, TTI_NONE, 0);
      shared = answer;
    } else {
      // Splits at the first line feed only. For "Copy all\nFirst line\nSecond line" it is at index
      // 8: the title is the first 8 characters, and the body starts at 9 and keeps its own line
      // feed.
      shared = answer.substr(lf + 1);
      const std::wstring title = answer.substr(0, lf);
      SendMessageW(hdr->hwndFrom, TTM_SETTITLEW, TTI_NONE, reinterpret_cast<LPARAM>(title.c_str()));
    }
    di->lpszText = shared.data();
    return 0;
  };
  struct Case {
    std::wstring text, title, body;
  };
  const Case cases[] = {{L"Refresh\nReads the results again", L"Refresh", L"Reads the results again"},
                        {L"Copy", L"", L"Copy"},
                        {L"Copy all\nFirst line\nSecond line", L"Copy all", L"First line\nSecond line"}};
  for (const auto& c : cases) {
    answer = c.text;
    // Popping the tip and leaving the tool makes the next move a fresh entry, so the new answer is
    // asked for.
    SendMessageW(tip, TTM_POP, 0, 0);
    ui::test::Input::Move(At(owner_, 300, 300));
    ui::test::Input::Move(At(owner_, 10, 10));
    ui::test::Advance(500);
    auto s = State(tip);
    ASSERT_TRUE(s.shown) << c.title;
    EXPECT_EQ(s.title, c.title);
    EXPECT_EQ(s.text, c.body);
  }
}

TEST_F(Tooltip, WithoutMaximumWidthALineFeedStaysOnOneLine) {
  HWND tip = MakeTip();
  AddTool(tip, 1, RECT{0, 0, 100, 100}, L"One\r\nTwo");
  ui::test::Input::Move(At(owner_, 10, 10));
  ui::test::Advance(500);
  // With no maximum width, the carriage return and line feed together become a single space.
  EXPECT_EQ(State(tip).text, L"One Two");
  const RECT one_line = State(tip).rect;
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300);
  // Makes the shown tip lay itself out again under the new width without another hover.
  SendMessageW(tip, TTM_UPDATE, 0, 0);
  EXPECT_EQ(State(tip).text, L"One\nTwo");
  EXPECT_GT(State(tip).rect.bottom - State(tip).rect.top, one_line.bottom - one_line.top);
}

TEST_F(Tooltip, TrackingTipSitsAtItsPositionOnlyWhileActive) {
  HWND tip = MakeTip();
  // TTF_TRACK takes the tool off the hover timing, and TTF_ABSOLUTE puts the tip exactly at the
  // given screen position.
  AddTool(tip, 0, RECT{0, 0, 600, 400}, L"Cell value 12.5", TTF_TRACK | TTF_ABSOLUTE);
  TTTOOLINFOW ti;
  // The window and the id together name the tool, so these are the fields the activation needs.
  ti.hwnd = owner_;
  ti.uId = 0;
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(700, 300));
  ui::test::Advance(1000);
  EXPECT_FALSE(State(tip).shown) << "a position alone shows nothing";
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  ASSERT_TRUE(State(tip).shown);
  EXPECT_EQ(State(tip).rect.left, 700);
  EXPECT_EQ(State(tip).rect.top, 300);
  // The caller clamps to the screen's right edge with the text extent, as the grid tip does.
  SIZE ext;
  HDC dc = GetDC(tip);
  GetTextExtentPoint32W(dc, L"Cell value 12.5", 15, &ext);
  ReleaseDC(tip, dc);
  // With a text 90 pixels wide this gives min(1915, 1823) = 1823, leaving 7 pixels beyond the text
  // before the edge at 1920.
  const int x = std::min(1915, 1920 - static_cast<int>(ext.cx) - 7);
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(x), 500));
  EXPECT_EQ(State(tip).rect.left, x);
  EXPECT_EQ(State(tip).rect.top, 500);
  // Twice the default auto-pop time of 5000 ms.
  ui::test::Advance(10000);
  EXPECT_TRUE(State(tip).shown) << "tracking tips do not auto-pop";
  SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(State(tip).shown);
}

// A tooltip control serving a tracking tip (a cell's value) still shows a button's hover tip:
// the hover tip takes the window after the delay, and the tracking tip comes back when the
// mouse leaves the button.
TEST_F(Tooltip, AHoverTipShowsWhileTheSameControlTracksAnotherTool) {
  HWND tip = MakeTip();
  // An empty rectangle cannot be hovered, so this tool appears through tracking alone.
  AddTool(tip, 0, RECT{0, 0, 0, 0}, L"Cell value 12.5", TTF_TRACK | TTF_ABSOLUTE);
  AddTool(tip, 1, RECT{0, 0, 100, 100}, L"Copy");
  TTTOOLINFOW ti;
  ti.hwnd = owner_;
  ti.uId = 0;
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(700, 300));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  ASSERT_TRUE(State(tip).shown);
  EXPECT_EQ(State(tip).text, L"Cell value 12.5");
  // 600 ms is past the initial delay of 500.
  ui::test::Input::Hover(At(owner_, 50, 50), 600);
  ASSERT_TRUE(State(tip).shown);
  EXPECT_EQ(State(tip).text, L"Copy") << "the hovered button's tip shows";
  ui::test::Input::Move(At(owner_, 300, 300));
  ASSERT_TRUE(State(tip).shown);
  EXPECT_EQ(State(tip).text, L"Cell value 12.5") << "the tracking tip is back";
  EXPECT_EQ(State(tip).rect.left, 700);
  SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(State(tip).shown);
}

TEST_F(Tooltip, ColoursAreDrawn) {
  HWND tip = MakeTip(TTS_ALWAYSTIP | TTS_BALLOON);
  SendMessageW(tip, TTM_SETTIPTEXTCOLOR, RGB(50, 50, 100), 0);
  SendMessageW(tip, TTM_SETTIPBKCOLOR, RGB(250, 250, 250), 0);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip, TTM_GETTIPBKCOLOR, 0, 0)), 0xFAFAFAu);
  // A COLORREF keeps red in its lowest byte, so RGB(50, 50, 100) reads 0x643232 with blue first.
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip, TTM_GETTIPTEXTCOLOR, 0, 0)), 0x643232u);
  AddTool(tip, 1, RECT{0, 0, 100, 100}, L"Balloon");
  ui::test::Input::Move(At(owner_, 10, 10));
  ui::test::Advance(500);
  ASSERT_TRUE(State(tip).shown);
  QImage img = gdi::RenderWindow(tip);
  ASSERT_FALSE(img.isNull());
  // The mask drops the alpha byte. The colour has equal channels, so the differing byte orders of
  // QRgb and COLORREF do not matter here.
  EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0xFAFAFAu);
}

TEST_F(Tooltip, ToolsAreCountedUpdatedAndRemoved) {
  HWND tip = MakeTip();
  AddTool(tip, 1, RECT{0, 0, 10, 10}, L"a");
  AddTool(tip, 2, RECT{0, 0, 10, 10}, L"b");
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  TTTOOLINFOW ti;
  ti.hwnd = owner_;
  ti.uId = 2;
  wchar_t text[] = L"changed";
  ti.lpszText = text;
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  wchar_t back[80] = {};
  ti.lpszText = back;
  // The same struct now points at an output buffer; wParam gives its size in characters.
  SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(back, L"changed");
  SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  DestroyWindow(tip);
  // The relay subclass went with the tip: the owner still handles its mouse.
  ui::test::Input::Move(At(owner_, 5, 5));
}

}  // namespace
}  // namespace views_test
