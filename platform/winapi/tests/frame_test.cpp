// The frame of a window worked with the mouse and keyboard as a person would: standard scroll
// bars (arrows, pages, the thumb, holding an arrow down), moving and sizing by the frame, the
// caption buttons, and the default procedure's icons, WM_SETREDRAW, F1 and keyboard cues.
#include <gmock/gmock.h>

#include "platform/uitest/uitest.h"
#include "platform/winapi/tests/test_support.h"

using namespace wintest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class Frame : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    ResetRecorder();
  }
  // The WM_VSCROLL requests (code, position) the window got, in order.
  static std::vector<std::pair<WORD, WORD>> Scrolls(HWND h, UINT msg = WM_VSCROLL) {
    std::vector<std::pair<WORD, WORD>> out;
    for (const auto& l : Log())
      if (l.hwnd == h && l.msg == msg) out.emplace_back(LOWORD(l.wp), HIWORD(l.wp));
    return out;
  }
};

// A 200 x 150 popup at (100, 100) with a vertical bar: range 0..99, page 10. The bar runs from
// x 183 to 200 in the window; its arrows are 17 px, the track 116 px and the thumb 11 px.
HWND BarWindow() {
  HWND h = Popup(100, 100, 200, 150, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  return h;
}

TEST_F(Frame, ScrollBarPartsSendTheirRequests) {
  HWND h = BarWindow();
  platform::winapi::ScrollBarParts parts;
  ASSERT_TRUE(platform::winapi::ScrollBarPartsOf(h, SB_VERT, &parts));
  EXPECT_EQ(parts.bar.left, 183);
  EXPECT_EQ(parts.thumb.top, 17);
  EXPECT_EQ(parts.thumb.bottom, 28);
  struct Case {
    int y;  // in the window
    WORD code;
  };
  for (const Case c : {Case{5, SB_LINEUP}, Case{140, SB_LINEDOWN}, Case{80, SB_PAGEDOWN}}) {
    Log().clear();
    ui::test::Input::Click({100 + 190, 100 + c.y});
    EXPECT_THAT(Scrolls(h), ElementsAre(std::pair<WORD, WORD>{c.code, 0}, std::pair<WORD, WORD>{SB_ENDSCROLL, 0}))
        << c.y;
    EXPECT_EQ(GetCapture(), nullptr);
  }
  // Page up only above the thumb: once the thumb has moved down.
  SetScrollPos(h, SB_VERT, 50, TRUE);
  Log().clear();
  ui::test::Input::Click({290, 100 + 20});
  EXPECT_THAT(Scrolls(h), ElementsAre(std::pair<WORD, WORD>{SB_PAGEUP, 0}, std::pair<WORD, WORD>{SB_ENDSCROLL, 0}));
  // A bar that has nothing to scroll does nothing.
  SCROLLINFO none{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 5, 10, 0, 0};
  SetScrollInfo(h, SB_VERT, &none, TRUE);
  Log().clear();
  ui::test::Input::Click({290, 100 + 140});
  EXPECT_TRUE(Scrolls(h).empty());
  DestroyWindow(h);
}

TEST_F(Frame, DraggingTheThumbTracksAndEndsWithThePosition) {
  HWND h = BarWindow();
  ui::test::Input::Drag({{290, 122}, {290, 180}, {290, 400}});
  const auto got = Scrolls(h);
  ASSERT_GE(got.size(), 4u);
  // The thumb's start follows the pointer: 58 px of 105 px of room is position 50.
  EXPECT_EQ(got[0], (std::pair<WORD, WORD>{SB_THUMBTRACK, 50}));
  EXPECT_EQ(got[1], (std::pair<WORD, WORD>{SB_THUMBTRACK, 90}));  // past the end: the last position
  EXPECT_EQ(got[2], (std::pair<WORD, WORD>{SB_THUMBPOSITION, 90}));
  EXPECT_EQ(got[3], (std::pair<WORD, WORD>{SB_ENDSCROLL, 0}));
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS};
  GetScrollInfo(h, SB_VERT, &si);
  EXPECT_EQ(si.nTrackPos, 90);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);  // the window moves the position, not the bar
  DestroyWindow(h);
}

TEST_F(Frame, AHeldArrowRepeatsOnTheClockAndEscapeEndsIt) {
  HWND h = BarWindow();
  const POINT down{290, 100 + 140};
  platform::winapi::InjectMouse(WM_MOUSEMOVE, down);
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, down);
  ui::test::Pump();
  EXPECT_EQ(platform::winapi::PressedScrollBarPart(h, SB_VERT), SB_LINEDOWN);
  ASSERT_EQ(platform::winapi::Timers().size(), 1u);  // the repeat, with a procedure of its own
  EXPECT_EQ(platform::winapi::Timers()[0].hwnd, h);
  EXPECT_TRUE(platform::winapi::Timers()[0].has_proc);
  ui::test::Advance(399);
  EXPECT_EQ(Scrolls(h).size(), 1u);  // not yet
  ui::test::Advance(1);
  EXPECT_EQ(Scrolls(h).size(), 2u);  // the first repeat after 400 ms
  ui::test::Advance(100);
  EXPECT_EQ(Scrolls(h).size(), 4u);  // then every 50 ms
  ui::test::Input::Key(VK_ESCAPE);
  EXPECT_EQ(Scrolls(h).back().first, SB_ENDSCROLL);
  EXPECT_EQ(platform::winapi::PressedScrollBarPart(h, SB_VERT), -1);
  const auto before = Scrolls(h).size();
  ui::test::Advance(500);
  EXPECT_EQ(Scrolls(h).size(), before);  // the repeat timer is gone
  EXPECT_TRUE(platform::winapi::Timers().empty());
  platform::winapi::InjectMouse(WM_LBUTTONUP, down);
  ui::test::Pump();
  DestroyWindow(h);
}

// A 300 x 200 overlapped window at (100, 100): a 4 px sizing frame, then the 23 px caption.
HWND Overlapped() { return Popup(100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE); }

TEST_F(Frame, HitTestsOfTheFrameAndCaption) {
  HWND h = Overlapped();
  struct Case {
    int x, y;  // in the window
    LRESULT hit;
  };
  const Case cases[] = {{150, 12, HTCAPTION}, {284, 15, HTCLOSE}, {263, 15, HTMAXBUTTON}, {245, 15, HTMINBUTTON},
                        {10, 15, HTSYSMENU},  {1, 100, HTLEFT},   {298, 100, HTRIGHT},    {150, 1, HTTOP},
                        {150, 198, HTBOTTOM}, {1, 1, HTTOPLEFT},  {298, 198, HTBOTTOMRIGHT}, {150, 100, HTCLIENT}};
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(100 + c.x, 100 + c.y)), c.hit) << c.x << ',' << c.y;
  DestroyWindow(h);
}

TEST_F(Frame, TitleBarDragMovesAndFrameDragSizes) {
  HWND h = Overlapped();
  ui::test::Input::Drag({{250, 112}, {260, 122}, {280, 132}});
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.right - r.left, 300);
  auto msgs = Messages(h);
  auto index = [&](UINT m) { return std::find(msgs.begin(), msgs.end(), m) - msgs.begin(); };
  EXPECT_LT(index(WM_ENTERSIZEMOVE), index(WM_MOVING));
  EXPECT_LT(index(WM_MOVING), index(WM_EXITSIZEMOVE));
  EXPECT_LT(index(WM_EXITSIZEMOVE), static_cast<std::ptrdiff_t>(msgs.size()));
  EXPECT_EQ(GetCapture(), nullptr);
  // The bottom-right corner: the size follows, the top-left stays; WM_SIZING may change it.
  Handlers()[WM_SIZING] = [](HWND, UINT, WPARAM edge, LPARAM lp) -> std::optional<LRESULT> {
    auto* rr = reinterpret_cast<RECT*>(lp);
    if (edge == WMSZ_BOTTOMRIGHT) rr->bottom = std::min<LONG>(rr->bottom, rr->top + 230);
    return TRUE;
  };
  ui::test::Input::Drag({{429, 319}, {479, 359}});
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.right - r.left, 350);
  EXPECT_EQ(r.bottom - r.top, 230);
  // Escape puts the window back where the loop started.
  platform::winapi::InjectMouse(WM_MOUSEMOVE, {300, 132});
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, {300, 132});
  ui::test::Pump();
  ui::test::Input::Move({500, 500});
  ui::test::Input::Key(VK_ESCAPE);
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 120);
  platform::winapi::InjectMouse(WM_LBUTTONUP, {500, 500});
  ui::test::Pump();
  DestroyWindow(h);
}

TEST_F(Frame, CaptionButtonsActOnRelease) {
  HWND h = Overlapped();
  // Maximise fills the work area; the same button restores.
  ui::test::Input::Click({100 + 263, 100 + 15});
  EXPECT_TRUE(IsZoomed(h));
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right, 1920);
  EXPECT_EQ(r.bottom, 1040);
  SendMessageW(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(h));
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 100);
  // Pressing close and letting go elsewhere does nothing; a click closes.
  ui::test::Input::Drag({{384, 115}, {300, 200}});
  EXPECT_TRUE(IsWindow(h));
  ui::test::Input::Click({384, 115});
  EXPECT_THAT(Messages(h), ::testing::Contains(WM_CLOSE));
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(Frame, IconsRedrawHelpAndKeyboardCues) {
  HWND top = Overlapped();
  HWND child = Child(top, 42, 10, 10, 50, 20, WS_TABSTOP);
  // WM_SETICON gives the previous icon back; WM_GETICON the one asked for.
  const LPARAM fake_small = 0x1234, fake_big = 0x5678;
  EXPECT_EQ(SendMessageW(top, WM_SETICON, ICON_SMALL, fake_small), 0);
  EXPECT_EQ(SendMessageW(top, WM_SETICON, ICON_BIG, fake_big), 0);
  EXPECT_EQ(SendMessageW(top, WM_SETICON, ICON_SMALL, 0), fake_small);
  EXPECT_EQ(SendMessageW(top, WM_GETICON, ICON_BIG, 0), fake_big);
  EXPECT_EQ(SendMessageW(top, WM_GETICON, ICON_SMALL2, 0), fake_big);  // no small one: the big one
  // WM_SETREDRAW FALSE: invalidating asks for no paint until drawing is back on.
  ui::test::Pump();
  SendMessageW(top, WM_SETREDRAW, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(top));  // as on the platform, while its drawing is off
  EXPECT_FALSE(IsWindowVisible(child));
  Log().clear();
  InvalidateRect(top, nullptr, TRUE);
  ui::test::Pump();
  EXPECT_THAT(Messages(top), ::testing::Not(::testing::Contains(WM_PAINT)));
  SendMessageW(top, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(IsWindowVisible(child));
  InvalidateRect(top, nullptr, TRUE);
  ui::test::Pump();
  EXPECT_THAT(Messages(top), ::testing::Contains(WM_PAINT));
  // F1 on the focused child: WM_HELP, handed on to the parent with the child's id.
  int help_id = 0;
  HANDLE help_item = nullptr;
  Handlers()[WM_HELP] = [&](HWND h, UINT, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (h != top) return std::nullopt;
    auto* hi = reinterpret_cast<const HELPINFO*>(lp);
    help_id = hi->iCtrlId;
    help_item = hi->hItemHandle;
    return TRUE;
  };
  SetFocus(child);
  ui::test::Input::Key(VK_F1);
  EXPECT_EQ(help_id, 42);
  EXPECT_EQ(help_item, child);
  // Keyboard cues: hidden at first everywhere; a child's request goes up, and the change comes
  // back down to every window.
  EXPECT_EQ(SendMessageW(top, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS | UISF_HIDEACCEL);
  EXPECT_EQ(SendMessageW(child, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS | UISF_HIDEACCEL);
  Log().clear();
  SendMessageW(child, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  EXPECT_EQ(SendMessageW(child, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);
  EXPECT_EQ(SendMessageW(top, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& l : Log())
    if (l.msg == WM_CHANGEUISTATE || l.msg == WM_UPDATEUISTATE) order.emplace_back(l.hwnd, l.msg);
  EXPECT_THAT(order, ElementsAreArray({std::pair{child, WM_CHANGEUISTATE}, std::pair{top, WM_CHANGEUISTATE},
                                       std::pair{top, WM_UPDATEUISTATE}, std::pair{child, WM_UPDATEUISTATE}}));
  // Alt shows the access keys.
  ui::test::Input::Key(VK_MENU);
  EXPECT_EQ(SendMessageW(child, WM_QUERYUISTATE, 0, 0), 0);
  DestroyWindow(top);
}

}  // namespace

namespace {

// A menu bar: the client area gives it a row; a click on a bar item opens its popup below it
// through the driver, after WM_INITMENU, and the choice comes back as WM_COMMAND.
TEST_F(Frame, MenuBarTakesARowAndOpensItsMenus) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 101, L"&Open...\tCtrl+O");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, 102, L"E&xit");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(bar, MF_STRING, 110, L"&Help");
  HWND h = CreateWindowExW(0, L"Recorder", L"menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                           bar, nullptr, nullptr);
  ASSERT_EQ(GetMenu(h), bar);
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  EXPECT_EQ(cr.bottom, 200 - 2 * 4 - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYMENU));
  const auto items = platform::winapi::MenuBarItemRects(h);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].top, 4 + GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(items[1].left, items[0].right);
  const POINT on_file{wr.left + (items[0].left + items[0].right) / 2, wr.top + (items[0].top + items[0].bottom) / 2};
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(on_file.x, on_file.y)), HTMENU);
  Log().clear();
  ui::test::Modal().ExpectMenu().During([&] { EXPECT_EQ(platform::winapi::MenuBarPressedItem(h), 0); }).Choose(102);
  ui::test::Input::Click(on_file);
  const auto& shown = ui::test::Modal().Records();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().items.size(), 3u);
  EXPECT_EQ(platform::winapi::MenuBarPressedItem(h), -1);
  auto msgs = Messages(h);
  EXPECT_THAT(msgs, ::testing::Contains(WM_INITMENU));
  bool command = false;
  for (const auto& l : Log()) command = command || (l.msg == WM_COMMAND && LOWORD(l.wp) == 102);
  EXPECT_TRUE(command);
  // Alt and the access key open the same menu from the keyboard.
  ui::test::Modal().ExpectMenu().Choose(101);
  SetFocus(h);
  ui::test::Input::Key('F', ui::test::Input::kAlt);
  EXPECT_EQ(ui::test::Modal().Records().back().items.size(), 3u);
  // A plain item on the bar is a command at once; SetMenu(null) gives the row back.
  Log().clear();
  ui::test::Input::Click({wr.left + (items[1].left + items[1].right) / 2, on_file.y});
  command = false;
  for (const auto& l : Log()) command = command || (l.msg == WM_COMMAND && LOWORD(l.wp) == 110);
  EXPECT_TRUE(command);
  EXPECT_TRUE(SetMenu(h, nullptr));
  GetClientRect(h, &cr);
  EXPECT_EQ(cr.bottom, 200 - 2 * 4 - GetSystemMetrics(SM_CYCAPTION));
  DestroyWindow(h);
  DestroyMenu(bar);
}

// Items change in place and carry pictures; the driver sees them.
TEST_F(Frame, MenuItemsChangeAndCarryPictures) {
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING, 1, L"One");
  AppendMenuW(m, MF_STRING, 2, L"Two");
  EXPECT_TRUE(ModifyMenuW(m, 2, MF_STRING | MF_GRAYED, 20, L"Twenty"));
  EXPECT_EQ(GetMenuItemID(m, 1), 20u);
  MENUITEMINFOW info;
  info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_BITMAP;
  info.wID = 3;
  info.dwTypeData = const_cast<LPWSTR>(L"Three");
  info.fState = MFS_CHECKED;
  info.hbmpItem = reinterpret_cast<HBITMAP>(0x4444);
  EXPECT_TRUE(InsertMenuItemW(m, 0, TRUE, &info));
  EXPECT_TRUE(SetMenuItemBitmaps(m, 1, MF_BYCOMMAND, reinterpret_cast<HBITMAP>(0x10), reinterpret_cast<HBITMAP>(0x11)));
  wchar_t text[16];
  MENUITEMINFOW back;
  back.fMask = MIIM_STRING | MIIM_STATE | MIIM_BITMAP | MIIM_ID;
  back.dwTypeData = text;
  back.cch = 16;
  ASSERT_TRUE(GetMenuItemInfoW(m, 0, TRUE, &back));
  EXPECT_EQ(std::wstring(text), L"Three");
  EXPECT_EQ(back.wID, 3u);
  EXPECT_TRUE(back.fState & MFS_CHECKED);
  EXPECT_EQ(back.hbmpItem, reinterpret_cast<HBITMAP>(0x4444));
  const auto items = platform::winapi::MenuItems(m);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].picture, reinterpret_cast<HBITMAP>(0x4444));
  EXPECT_EQ(items[1].check_picture, reinterpret_cast<HBITMAP>(0x10));  // unchecked: its picture
  EXPECT_TRUE(items[2].grayed);
  EXPECT_EQ(items[2].text, L"Twenty");
  EXPECT_TRUE(IsMenu(m));
  DestroyMenu(m);
  EXPECT_FALSE(IsMenu(m));
}

}  // namespace
