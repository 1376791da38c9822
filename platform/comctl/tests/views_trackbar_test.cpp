// Trackbar: messages set silently; keys, clicks and drags raise the scroll codes.
#include <QImage>

#include "platform/gdi/gdi.h"
#include "views_support.h"

namespace views_test {
namespace {

using Trackbar = ViewsTest;

// The range 5 to 50 takes 20 as it stands and clamps 80 to 50. Scroll codes report what the user
// does, so positions set by message must leave WM_HSCROLL unheard.
TEST_F(Trackbar, SettingByMessageRaisesNothingAndClamps) {
  HWND tb = Make(TRACKBAR_CLASSW, TBS_AUTOTICKS, 10, 10, 200, 30);
  SendMessageW(tb, TBM_SETRANGEMIN, FALSE, 5);
  SendMessageW(tb, TBM_SETRANGEMAX, TRUE, 50);
  SendMessageW(tb, TBM_SETPOS, TRUE, 20);
  SendMessageW(tb, TBM_SETPOS, TRUE, 80);
  // Lets queued messages arrive before the check that nothing was heard; otherwise a late
  // notification could slip past it.
  ui::test::Pump();
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 50);
  EXPECT_EQ(SendMessageW(tb, TBM_GETRANGEMIN, 0, 0), 5);
  EXPECT_EQ(SendMessageW(tb, TBM_GETRANGEMAX, 0, 0), 50);
  EXPECT_TRUE(HeardOf(WM_HSCROLL).empty());
}

TEST_F(Trackbar, KeysRaiseTheirCodesAfterTheMoveAndEndTrack) {
  HWND tb = Make(TRACKBAR_CLASSW, 0, 10, 10, 200, 30);
  SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  SendMessageW(tb, TBM_SETPAGESIZE, 0, 4);
  SetFocus(tb);
  struct Case {
    UINT vk;
    WORD code;
    int pos;
  };
  // The cases share one trackbar and build on each other, so their order matters: from 0 a line to
  // 1, a page of 4 to 5, a line back to 4, End to 10, a page back to 6, Home to 0.
  const Case cases[] = {{VK_RIGHT, TB_LINEDOWN, 1}, {VK_NEXT, TB_PAGEDOWN, 5}, {VK_LEFT, TB_LINEUP, 4},
                        {VK_END, TB_BOTTOM, 10},    {VK_PRIOR, TB_PAGEUP, 6},  {VK_HOME, TB_TOP, 0}};
  for (const auto& c : cases) {
    // Drops what the previous key raised, so the two messages counted below belong to this key.
    heard_.clear();
    ui::test::Input::Key(c.vk);
    auto h = HeardOf(WM_HSCROLL);
    ASSERT_EQ(h.size(), 2u) << c.vk;
    EXPECT_EQ(h[0].code, c.code);
    EXPECT_EQ(h[0].from, tb);
    EXPECT_EQ(h[1].code, TB_ENDTRACK);
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), c.pos) << c.vk;
  }
}

// One move with the button down gives one TB_THUMBTRACK, the release gives TB_THUMBPOSITION, and
// TB_ENDTRACK closes the drag. The release comes at the point of the last move, so it adds no
// second track code.
TEST_F(Trackbar, DraggingTheThumbTracksThenReportsThePosition) {
  HWND tb = Make(TRACKBAR_CLASSW, 0, 10, 10, 200, 30);
  SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  RECT thumb, channel;
  SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const int y = (thumb.top + thumb.bottom) / 2;
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(tb, (thumb.left + thumb.right) / 2, y));
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, At(tb, (thumb.left + thumb.right) / 2, y));
  // The right edge of a RECT is exclusive, so right - 1 is the channel's last pixel; dropping the
  // thumb there must reach the maximum, 10.
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(tb, channel.right - 1, y));
  platform::winapi::InjectMouse(WM_LBUTTONUP, At(tb, channel.right - 1, y));
  ui::test::Pump();
  auto h = HeardOf(WM_HSCROLL);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].code, TB_THUMBTRACK);
  // For the two thumb codes the high word of wParam carries the position, read here as id.
  EXPECT_EQ(h[0].id, 10u);
  EXPECT_EQ(h[1].code, TB_THUMBPOSITION);
  EXPECT_EQ(h[1].id, 10u);
  EXPECT_EQ(h[2].code, TB_ENDTRACK);
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 10);
  RECT moved;
  SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&moved));
  EXPECT_GT(moved.left, thumb.left);
}

TEST_F(Trackbar, ClickOnTheChannelPagesTowardsThePoint) {
  HWND tb = Make(TRACKBAR_CLASSW, 0, 10, 10, 200, 30);
  SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessageW(tb, TBM_SETPOS, TRUE, 50);
  RECT channel;
  SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  // At 50 of 100 the thumb stands mid-channel, so a point one pixel inside the left end lies
  // before it and pages up: 50 - 20 = 30.
  ui::test::Input::Click(At(tb, channel.left + 1, (channel.top + channel.bottom) / 2));
  auto h = HeardOf(WM_HSCROLL);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].code, TB_PAGEUP);
  EXPECT_EQ(h[1].code, TB_ENDTRACK);
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 30);  // default page 20
}

TEST_F(Trackbar, TickCountFollowsStyleRangeAndFrequency) {
  struct Case {
    DWORD style;
    int min, max, freq;
    LRESULT tics;
  };
  // Automatic ticks stand at both ends and at the steps between: 0 to 10 by 3 gives 0, 3, 6, 9 and
  // 10, so 5. Without TBS_AUTOTICKS just the two ends count, and TBS_NOTICKS leaves none.
  const Case cases[] = {{TBS_AUTOTICKS, 0, 100, 1, 101},
                        {TBS_AUTOTICKS, 0, 100, 10, 11},
                        {TBS_AUTOTICKS, 0, 10, 3, 5},
                        {0, 0, 100, 10, 2},
                        {TBS_NOTICKS, 0, 100, 1, 0}};
  for (const auto& c : cases) {
    HWND tb = Make(TRACKBAR_CLASSW, c.style, 10, 10, 200, 30);
    SendMessageW(tb, TBM_SETRANGEMIN, FALSE, c.min);
    SendMessageW(tb, TBM_SETRANGEMAX, FALSE, c.max);
    SendMessageW(tb, TBM_SETTICFREQ, static_cast<WPARAM>(c.freq), 0);
    EXPECT_EQ(SendMessageW(tb, TBM_GETNUMTICS, 0, 0), c.tics) << c.style << " " << c.max << " " << c.freq;
    DestroyWindow(tb);
  }
}

TEST_F(Trackbar, ThumbCentreMovesAcrossTheChannelWithThePosition) {
  HWND tb = Make(TRACKBAR_CLASSW, 0, 10, 10, 210, 30);
  SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 4));
  RECT channel;
  SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  // Lower than the first centre, so position 0 passes the strict comparison too.
  int last = -1;
  for (int pos = 0; pos <= 4; ++pos) {
    SendMessageW(tb, TBM_SETPOS, TRUE, pos);
    RECT thumb;
    SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int centre = (thumb.left + thumb.right) / 2;
    EXPECT_GE(centre, channel.left);
    EXPECT_LT(centre, channel.right);
    EXPECT_GT(centre, last);
    last = centre;
  }
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
}

// Once the keyboard is in use (the focus cues shown), a trackbar and a tab control that take
// the focus draw a focus frame, and lose it with the focus.
TEST_F(Trackbar, TheFocusShowsOnTrackbarsAndTabControls) {
  HWND tb = Make(TRACKBAR_CLASSW, TBS_NOTICKS, 10, 10, 200, 30, 101);
  HWND tabs = Make(WC_TABCONTROLW, 0, 10, 60, 240, 80, 102);
  for (const wchar_t* name : {L"Inlet", L"Outlet"}) {
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(name);
    SendMessageW(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
  }
  HWND other = Make(WC_BUTTONW, BS_PUSHBUTTON, 10, 160, 80, 24, 103);
  // Shows the focus cues from the owner down. While they are hidden no frame is drawn, and the
  // pictures with and without focus would be equal.
  SendMessageW(owner_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  for (HWND h : {tb, tabs}) {
    SetFocus(other);
    ui::test::Pump();
    const QImage without = gdi::RenderWindow(h);
    SetFocus(h);
    ui::test::Pump();
    const QImage with = gdi::RenderWindow(h);
    // A null picture would also differ from the first one, so this makes sure the difference below
    // comes from real drawing.
    ASSERT_FALSE(with.isNull());
    EXPECT_NE(with, without) << "the focus is drawn";
    SetFocus(other);
    ui::test::Pump();
    EXPECT_EQ(gdi::RenderWindow(h), without) << "and goes with the focus";
  }
}

}  // namespace
}  // namespace views_test
