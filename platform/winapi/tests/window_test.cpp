// The window tree: non-client sizes, creation and destruction order, destruction during
// dispatch, geometry, text, show/enable, focus, scroll bars and the tree dump.
#include <gmock/gmock.h>

#include <future>
#include <thread>

#include "platform/base/text.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/module.h"
#include "platform/winapi/tests/test_support.h"

using namespace wintest;
using ::testing::ElementsAre;

namespace {

class WindowTree : public ui::test::Desktop {
 protected:
  void SetUp() override {
    // The desktop is set up first, then the recorder. Its reset also drops handlers that an
    // earlier test left installed, as the WM_WINDOWPOSCHANGING test does.
    Desktop::SetUp();
    ResetRecorder();
  }
};

// One row of the size table: w and h are the whole window, cw and ch the client area expected to
// remain.
struct NcCase {
  const char* name;
  DWORD style;
  DWORD ex;
  int w, h;
  int cw, ch;
};

TEST_F(WindowTree, NonClientSizesDecideTheClientRectangle) {
  // The losses add up. Edge and both bars: 100 - 2 * 2 - 17 = 79 wide and 50 - 4 - 17 = 29 high. A
  // caption brings the 3 px fixed frame as well: 200 - 6 = 194 and 100 - 6 - 23 = 71. With a thick
  // frame the sides take 4 px each instead, giving 192 and 69.
  const NcCase cases[] = {
      {"client edge", 0, WS_EX_CLIENTEDGE, 100, 50, 96, 46},
      {"static edge", 0, WS_EX_STATICEDGE, 100, 50, 98, 48},
      {"border", WS_BORDER, 0, 100, 50, 98, 48},
      {"vertical scroll bar", WS_VSCROLL, 0, 100, 50, 83, 50},
      {"horizontal scroll bar", WS_HSCROLL, 0, 100, 50, 100, 33},
      {"edge and both bars", WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, 100, 50, 79, 29},
      {"thick frame", WS_THICKFRAME, 0, 100, 50, 92, 42},
      {"dialog frame", WS_DLGFRAME, 0, 100, 50, 94, 44},
      {"caption", WS_CAPTION, 0, 200, 100, 194, 71},
      {"caption and thick frame", WS_CAPTION | WS_THICKFRAME, 0, 200, 100, 192, 69},
  };
  HWND top = Popup(0, 0, 400, 300);
  for (const auto& c : cases) {
    HWND h = Child(top, 1, 5, 5, c.w, c.h, c.style, c.ex);
    ASSERT_TRUE(h) << c.name;
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, c.cw) << c.name;
    EXPECT_EQ(r.bottom, c.ch) << c.name;
    // AdjustWindowRectEx gives the window size back for the same styles (scroll bars aside).
    if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
      // Starts from the expected client area and must grow back to the full window, for the
      // caption row from 194 x 71 to 200 x 100.
      RECT a{0, 0, c.cw, c.ch};
      AdjustWindowRectEx(&a, c.style, FALSE, c.ex);
      EXPECT_EQ(a.right - a.left, c.w) << c.name;
      EXPECT_EQ(a.bottom - a.top, c.h) << c.name;
    }
    DestroyWindow(h);
  }
  DestroyWindow(top);
}

TEST_F(WindowTree, CreationSendsSizeAndMoveBeforeReturning) {
  HWND top = Popup(10, 20, 300, 200);
  // Drops the parent's own creation messages, so that what follows belongs to creating the child.
  Log().clear();
  HWND c = Child(top, 7, 3, 4, 100, 50, 0, WS_EX_CLIENTEDGE);
  ASSERT_TRUE(c);
  EXPECT_THAT(Messages(c), ::testing::IsSupersetOf({WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
  // Other messages may come in between; filtering them out lets the exact order of these five be
  // compared.
  std::vector<UINT> order;
  for (UINT m : Messages(c))
    if (m == WM_NCCREATE || m == WM_NCCALCSIZE || m == WM_CREATE || m == WM_SIZE || m == WM_MOVE) order.push_back(m);
  EXPECT_THAT(order, ElementsAre(WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE));
  for (auto& l : Log()) {
    if (l.hwnd == c && l.msg == WM_SIZE) {
      // The size reported is that of the client area: 100 x 50 less 2 px of edge on each side.
      EXPECT_EQ(l.lp, MAKELPARAM(96, 46));
    }
    if (l.hwnd == c && l.msg == WM_MOVE) {
      EXPECT_EQ(l.lp, MAKELPARAM(5, 6));  // client origin in the parent
    }
  }
  bool notified = false;
  for (auto& l : Log())
    if (l.hwnd == top && l.msg == WM_PARENTNOTIFY && LOWORD(l.wp) == WM_CREATE) notified = HIWORD(l.wp) == 7;
  EXPECT_TRUE(notified);
  DestroyWindow(top);
}

TEST_F(WindowTree, RefusedCreationDestroysAndReturnsNull) {
  HWND top = Popup(0, 0, 100, 100);
  // Installed after the parent exists, because handlers are chosen by message alone and would
  // refuse the parent too. Answering -1 to WM_CREATE rejects the window.
  Handlers()[WM_CREATE] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return -1; };
  Log().clear();
  HWND c = Child(top, 1, 0, 0, 10, 10);
  EXPECT_EQ(c, nullptr);
  std::vector<UINT> tail;
  // The caller never receives the refused window's handle, so it is taken from the first entry
  // after the log was cleared.
  HWND made = Log().front().hwnd;
  for (UINT m : Messages(made))
    if (m == WM_CREATE || m == WM_DESTROY || m == WM_NCDESTROY) tail.push_back(m);
  EXPECT_THAT(tail, ElementsAre(WM_CREATE, WM_DESTROY, WM_NCDESTROY));
  EXPECT_FALSE(IsWindow(made));

  Handlers()[WM_CREATE] = nullptr;
  Handlers().erase(WM_CREATE);
  // A refusal one step earlier: FALSE from WM_NCCREATE must also yield null.
  Handlers()[WM_NCCREATE] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return FALSE; };
  EXPECT_EQ(Child(top, 2, 0, 0, 10, 10), nullptr);
  Handlers().erase(WM_NCCREATE);
  // Neither refused window may stay linked under the parent.
  EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
  DestroyWindow(top);
}

TEST_F(WindowTree, DestroyOrderIsTopDownThenBottomUp) {
  HWND top = Popup(0, 0, 100, 100);
  HWND a = Child(top, 1, 0, 0, 10, 10);
  // b hangs below a, not beside it; three levels are needed to tell the way down from the way back
  // up.
  HWND b = Child(a, 2, 0, 0, 5, 5);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> seq;
  for (auto& l : Log())
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) seq.emplace_back(l.hwnd, l.msg);
  EXPECT_THAT(seq, ElementsAre(std::pair{top, WM_DESTROY}, std::pair{a, WM_DESTROY}, std::pair{b, WM_DESTROY},
                               std::pair{b, WM_NCDESTROY}, std::pair{a, WM_NCDESTROY}, std::pair{top, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(top) || IsWindow(a) || IsWindow(b));
}

// An object that owns its window and deletes itself when the window goes.
struct SelfDeleting {
  HWND hwnd = nullptr;
  std::vector<int> payload = std::vector<int>(64, 7);
  static LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Null while the window is being created, since the test stores the pointer only afterwards;
    // those messages go to the default procedure.
    auto* self = reinterpret_cast<SelfDeleting*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (msg == WM_USER) {
      // The answer is copied out first, because DestroyWindow below leads to WM_NCDESTROY, which
      // deletes the object holding payload.
      const int v = self ? self->payload[3] : 0;
      DestroyWindow(h);  // destroyed while its own procedure runs; the object is gone after this
      return v;
    }
    if (msg == WM_NCDESTROY && self) {
      // The slot is cleared before the delete so that a later message finds null rather than a
      // freed object.
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      delete self;
      return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
  }
};

TEST_F(WindowTree, WindowDestroyedInsideItsOwnProcedureIsSafe) {
  static bool once = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = SelfDeleting::Proc;
    wc.lpszClassName = L"SelfDeleting";
    return RegisterClassExW(&wc) != 0;
  }();
  ASSERT_TRUE(once);
  auto* obj = new SelfDeleting;
  obj->hwnd = CreateWindowExW(0, L"SelfDeleting", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(obj->hwnd);
  // The handle is kept in a local because obj is freed during the WM_USER call and must not be
  // read after it. The test does not delete obj for the same reason.
  HWND h = obj->hwnd;
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(obj));
  PostMessageW(h, WM_USER + 1, 0, 0);  // left in the queue: must be dropped with the window
  // The 7 comes from payload and has to make its way back through a dispatch whose window no
  // longer exists.
  EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 7);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 0);  // a stale handle answers nothing
  EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
  // Runs the queue once more, to show that the message posted earlier no longer arrives at the
  // destroyed window.
  ui::test::Pump();
}

TEST_F(WindowTree, TreeNavigationFollowsCreationOrder) {
  HWND top = Popup(0, 0, 200, 200);
  HWND a = Child(top, 10, 0, 0, 10, 10);
  HWND b = Child(top, 20, 20, 0, 10, 10);
  HWND c = Child(top, 30, 40, 0, 10, 10);
  // New siblings are added at the end, so the first child created is the first one found.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetDlgItem(top, 20), b);
  EXPECT_EQ(GetDlgCtrlID(c), 30);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_TRUE(IsChild(top, b));
  EXPECT_EQ(GetAncestor(b, GA_ROOT), top);
  // The zero position and size are ignored because of the two flags; only the order changes, from
  // a, b, c to c, a, b.
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), c);
  std::vector<HWND> seen;
  // The callback cannot capture, since it must convert to a plain function pointer, so the vector
  // travels through the LPARAM. Returning TRUE continues the enumeration.
  EnumChildWindows(
      top, [](HWND h, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_THAT(seen, ElementsAre(c, a, b));
  EXPECT_EQ(FindWindowExW(top, nullptr, L"recorder", nullptr), c);  // class names ignore case
  DestroyWindow(top);
}

TEST_F(WindowTree, GeometryMapsBetweenClientAndScreen) {
  HWND top = Popup(100, 50, 300, 200, WS_POPUP | WS_VISIBLE | WS_BORDER);
  HWND c = Child(top, 1, 10, 20, 100, 50, 0, WS_EX_CLIENTEDGE);
  RECT wr;
  GetWindowRect(c, &wr);
  // The parent's 1 px border puts its client origin at (101, 51); adding the child's (10, 20)
  // gives (111, 71).
  EXPECT_EQ(wr, (RECT{111, 71, 211, 121}));
  POINT p{0, 0};
  ClientToScreen(c, &p);
  // Client coordinates start inside the child's 2 px edge: 111 + 2 and 71 + 2. Relative to the
  // parent's client area the same point is (12, 22).
  EXPECT_EQ(p, (POINT{113, 73}));
  POINT q{0, 0};
  MapWindowPoints(c, top, &q, 1);
  EXPECT_EQ(q, (POINT{12, 22}));
  EXPECT_EQ(WindowFromPoint(POINT{150, 90}), c);
  EXPECT_EQ(WindowFromPoint(POINT{105, 55}), top);
  EnableWindow(c, FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{150, 90}), top);  // disabled children are skipped
  DestroyWindow(top);
}

TEST_F(WindowTree, SetWindowPosLetsWindowPosChangingRewriteTheSize) {
  HWND top = Popup(0, 0, 300, 300);
  HWND c = Child(top, 1, 0, 0, 50, 50);
  // The handler edits the WINDOWPOS in place, so the requested width of 120 becomes 77 while the
  // height of 40 stands.
  Handlers()[WM_WINDOWPOSCHANGING] = [](HWND, UINT, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    reinterpret_cast<WINDOWPOS*>(lp)->cx = 77;
    return 0;
  };
  Log().clear();
  SetWindowPos(c, nullptr, 5, 6, 120, 40, SWP_NOZORDER);
  RECT r;
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 77);
  EXPECT_EQ(r.bottom, 40);
  std::vector<UINT> seq;
  for (UINT m : Messages(c))
    if (m == WM_WINDOWPOSCHANGING || m == WM_WINDOWPOSCHANGED || m == WM_SIZE || m == WM_MOVE) seq.push_back(m);
  // Here WM_MOVE comes before WM_SIZE, the reverse of the order at creation.
  EXPECT_THAT(seq, ElementsAre(WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE));
  Log().clear();
  SetWindowPos(c, nullptr, 5, 6, 77, 40, SWP_NOZORDER);  // nothing changes: no WM_SIZE, no WM_MOVE
  EXPECT_THAT(Messages(c), ::testing::Not(::testing::Contains(WM_SIZE)));
  EXPECT_THAT(Messages(c), ::testing::Not(::testing::Contains(WM_MOVE)));
  DestroyWindow(top);
}

TEST_F(WindowTree, TextShowAndEnable) {
  HWND top = Popup(0, 0, 100, 100, WS_POPUP);
  EXPECT_TRUE(SetWindowTextW(top, L"Caption"));
  wchar_t buf[4];
  // A buffer of four holds three characters and the NUL; the length call still reports all seven.
  EXPECT_EQ(GetWindowTextW(top, buf, 4), 3);
  EXPECT_STREQ(buf, L"Cap");
  EXPECT_EQ(GetWindowTextLengthW(top), 7);
  HWND c = Child(top, 1, 0, 0, 10, 10);
  EXPECT_FALSE(IsWindowVisible(c));  // the parent is hidden
  Log().clear();
  // ShowWindow answers whether the window was visible before, hence FALSE now and TRUE when it is
  // repeated.
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(c));
  EXPECT_THAT(Messages(top), ::testing::Contains(WM_SHOWWINDOW));
  EXPECT_TRUE(ShowWindow(top, SW_SHOW));
  // EnableWindow answers whether the window was disabled before the call: FALSE at first, then
  // TRUE both when disabling it again and when enabling it.
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_TRUE(EnableWindow(c, FALSE));
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_TRUE(EnableWindow(c, TRUE));
  DestroyWindow(top);
}

TEST_F(WindowTree, FocusMovesWithKillBeforeSet) {
  HWND top = Popup(0, 0, 100, 100);
  HWND a = Child(top, 1, 0, 0, 10, 10);
  HWND b = Child(top, 2, 20, 0, 10, 10);
  SetFocus(a);
  Log().clear();
  // SetFocus returns the window that had the focus until now.
  EXPECT_EQ(SetFocus(b), a);
  std::vector<std::pair<HWND, UINT>> seq;
  for (auto& l : Log())
    if (l.msg == WM_KILLFOCUS || l.msg == WM_SETFOCUS) seq.emplace_back(l.hwnd, l.msg);
  EXPECT_THAT(seq, ElementsAre(std::pair{a, WM_KILLFOCUS}, std::pair{b, WM_SETFOCUS}));
  EXPECT_EQ(GetFocus(), b);
  ShowWindow(b, SW_HIDE);  // hiding the focused child gives the focus to its parent
  EXPECT_EQ(GetFocus(), top);
  SetFocus(a);
  // Destroying the focused child hands the focus to the parent, as hiding it does; once the parent
  // goes too, no window has it.
  DestroyWindow(a);
  EXPECT_EQ(GetFocus(), top);
  DestroyWindow(top);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTree, CaptureChangeIsAnnounced) {
  HWND top = Popup(0, 0, 100, 100);
  HWND a = Child(top, 1, 0, 0, 10, 10);
  HWND b = Child(top, 2, 20, 0, 10, 10);
  SetCapture(a);
  Log().clear();
  SetCapture(b);
  ASSERT_FALSE(Log().empty());
  // The window losing the capture is told first, and lParam names the window taking over.
  EXPECT_EQ(Log().front().hwnd, a);
  EXPECT_EQ(Log().front().msg, WM_CAPTURECHANGED);
  EXPECT_EQ(Log().front().lp, reinterpret_cast<LPARAM>(b));
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(top);
}

TEST_F(WindowTree, ScrollInfoShowsTheBarAndClampsThePosition) {
  HWND top = Popup(0, 0, 300, 300);
  HWND c = Child(top, 1, 0, 0, 100, 100);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 20;
  si.nPos = 95;
  // The range 0 to 99 with a page of 20 allows positions up to 99 - 20 + 1 = 80, so the 95 asked
  // for is cut to 80.
  EXPECT_EQ(SetScrollInfo(c, SB_VERT, &si, TRUE), 80);  // clamped to max - page + 1
  RECT r;
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 83);  // the bar appeared and took 17 px
  // A page of 100 covers the whole range, leaving nothing to scroll: the bar goes and the client
  // area regains its 17 px. SIF_PAGE alone keeps the stored range.
  si.nPage = 100;
  si.fMask = SIF_PAGE;
  SetScrollInfo(c, SB_VERT, &si, TRUE);
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 100);
  DestroyWindow(top);
}

TEST_F(WindowTree, DumpTreeIsStable) {
  HWND top = Popup(10, 10, 200, 100);
  SetWindowTextW(top, L"Demo");
  HWND c = Child(top, 1001, 5, 6, 50, 20);
  SetWindowTextW(c, L"OK");
  EnableWindow(c, FALSE);
  HWND notes = Child(top, 1002, 5, 30, 50, 20);
  SetWindowTextW(notes, L"two\r\nlines");  // one line per window all the same
  // The top window is printed in screen coordinates and children in their parent's client
  // coordinates, both as edges rather than sizes: 5 + 50 = 55. Line breaks in a text are escaped.
  EXPECT_EQ(platform::winapi::DumpTree(top),
            "\"Recorder\" \"Demo\" (10,10,210,110) visible enabled\n"
            "  \"Recorder\" id=1001 \"OK\" (5,6,55,26) visible disabled\n"
            "  \"Recorder\" id=1002 \"two\\r\\nlines\" (5,30,55,50) visible enabled\n");
  DestroyWindow(top);
}

TEST_F(WindowTree, ShellTrayWindowHasTheTaskbarRectangle) {
  HWND tray = FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr);
  ASSERT_TRUE(tray);
  RECT r;
  GetWindowRect(tray, &r);
  EXPECT_EQ(r, (RECT{0, 1040, 1920, 1080}));
  MONITORINFO mi;
  // The point lies far outside the screen; MONITOR_DEFAULTTONEAREST still yields the one monitor.
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONEAREST), &mi));
  EXPECT_EQ(mi.rcWork, (RECT{0, 0, 1920, 1040}));
  EXPECT_EQ(mi.rcMonitor, (RECT{0, 0, 1920, 1080}));
}

TEST_F(WindowTree, ConfiguredMonitorsAnswerTheMonitorCalls) {
  platform::winapi::DesktopConfig d;
  // Each entry is the monitor's rectangle followed by its work area. The second monitor lies to
  // the left of the first, so its x values are negative, and it gives up no space to a taskbar.
  d.monitors = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}}};
  platform::winapi::ConfigureDesktop(d);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
  // The virtual screen spans both monitors: from -1280 to 1920 is 3200.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  MONITORINFO mi;
  GetMonitorInfoW(MonitorFromPoint(POINT{-100, 500}, MONITOR_DEFAULTTONULL), &mi);
  EXPECT_EQ(mi.rcWork.left, -1280);
  // No MONITORINFOF_PRIMARY flag: this is the secondary monitor.
  EXPECT_EQ(mi.dwFlags, 0u);
  // Off every monitor, the last argument decides: null here, the closest monitor in the call
  // below.
  EXPECT_EQ(MonitorFromPoint(POINT{-5000, 0}, MONITOR_DEFAULTTONULL), nullptr);
  GetMonitorInfoW(MonitorFromPoint(POINT{-5000, 0}, MONITOR_DEFAULTTONEAREST), &mi);
  EXPECT_EQ(mi.rcMonitor.left, -1280);
}

}  // namespace

namespace {

// RedrawWindow: which windows are marked, which are painted at once, and the children rule.
TEST_F(WindowTree, RedrawWindowMarksAndPaintsAsItsFlagsSay) {
  struct Case {
    const char* name;
    DWORD parent_style;
    const RECT* area;
    UINT flags;
    std::vector<int> painted_now;  // 0 the parent, 1 the child
    // Whether each window still has an update region after the call. Excluded children are
    // expected to be neither painted nor marked, so they do not wait either.
    bool parent_waits, child_waits;
  };
  // The child starts at (50, 20) in the parent, so this corner does not touch it and even
  // RDW_ALLCHILDREN leaves it unpainted.
  static const RECT kMissesChild{0, 0, 10, 10};
  const UINT inv = RDW_INVALIDATE | RDW_ERASE;
  const Case cases[] = {
      {"all children now", 0, nullptr, inv | RDW_UPDATENOW | RDW_ALLCHILDREN, {0, 1}, false, false},
      {"no children", 0, nullptr, inv | RDW_UPDATENOW | RDW_NOCHILDREN, {0}, false, false},
      {"children unless clipped", 0, nullptr, inv | RDW_UPDATENOW, {0, 1}, false, false},
      {"clipchildren keeps them out", WS_CLIPCHILDREN, nullptr, inv | RDW_UPDATENOW, {0}, false, false},
      {"clipchildren and all children",
       WS_CLIPCHILDREN,
       nullptr,
       inv | RDW_UPDATENOW | RDW_ALLCHILDREN,
       {0, 1},
       false,
       false},
      {"later", 0, nullptr, inv | RDW_ALLCHILDREN, {}, true, true},
      {"an area beside the child",
       0,
       &kMissesChild,
       inv | RDW_UPDATENOW | RDW_ALLCHILDREN,
       {0},
       false,
       false},
  };
  for (const auto& c : cases) {
    HWND top = Popup(10, 10, 200, 100, WS_POPUP | WS_VISIBLE | c.parent_style);
    HWND child = Child(top, 1, 50, 20, 40, 30);
    // Works off the painting due from creation, so that later WM_PAINT entries and update regions
    // come from RedrawWindow alone.
    ui::test::Pump();
    Log().clear();
    EXPECT_TRUE(RedrawWindow(top, c.area, nullptr, c.flags)) << c.name;
    // Windows are noted as 0 or 1 in painting order; -1 stands for any other window and matches no
    // row.
    std::vector<int> painted;
    for (const auto& l : Log())
      if (l.msg == WM_PAINT) painted.push_back(l.hwnd == top ? 0 : l.hwnd == child ? 1 : -1);
    EXPECT_EQ(painted, c.painted_now) << c.name;
    RECT u;
    // Passing FALSE asks for no erasing, so the query does not send WM_ERASEBKGND itself.
    EXPECT_EQ(GetUpdateRect(top, &u, FALSE) != FALSE, c.parent_waits) << c.name;
    EXPECT_EQ(GetUpdateRect(child, &u, FALSE) != FALSE, c.child_waits) << c.name;
    // RDW_VALIDATE takes back what is waiting, down the tree.
    RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
    EXPECT_FALSE(GetUpdateRect(top, &u, FALSE)) << c.name;
    EXPECT_FALSE(GetUpdateRect(child, &u, FALSE)) << c.name;
    DestroyWindow(top);
  }
  // A handle that names no window makes the call fail.
  EXPECT_FALSE(RedrawWindow(reinterpret_cast<HWND>(0x1234), nullptr, nullptr, RDW_INVALIDATE));
}

// The built-in "ComCtl32.dll" answers DllGetVersion with 6.10 through the module loader.
TEST(BuiltInModules, CommonControlsAnswerVersionSixTen) {
  // The name is matched without regard to case, and the extension may be left out.
  for (const wchar_t* name : {L"ComCtl32.dll", L"comctl32.DLL", L"COMCTL32"}) {
    HMODULE h = LoadLibraryW(name);
    ASSERT_NE(h, nullptr) << platform::ToUtf8(name);
    EXPECT_EQ(GetModuleHandleW(name), h);
    wchar_t file[64];
    EXPECT_GT(GetModuleFileNameW(h, file, 64), 0u);
    // The module reports its own spelling, whichever one was used to load it.
    EXPECT_STREQ(file, L"ComCtl32.dll");
    EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
    auto get = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(h, "DllGetVersion"));
    ASSERT_NE(get, nullptr);
    DLLVERSIONINFO v1;
    EXPECT_EQ(get(&v1), S_OK);
    EXPECT_EQ(v1.dwMajorVersion, 6u);
    EXPECT_EQ(v1.dwMinorVersion, 10u);
    EXPECT_EQ(v1.dwPlatformID, DLLVER_PLATFORM_NT);
    DLLVERSIONINFO2 v2;
    // The callee learns from cbSize which structure it was given; the larger size makes it fill
    // ullVersion as well.
    v2.info1.cbSize = sizeof(DLLVERSIONINFO2);
    EXPECT_EQ(get(&v2.info1), S_OK);
    // ullVersion packs four 16-bit parts, major version at the top. Shifting out the lower 32 bits
    // leaves major and minor, 6 and 10.
    EXPECT_EQ(v2.ullVersion >> 32, (6u << 16) | 10u);
    DLLVERSIONINFO bad;
    // A size that fits neither structure is refused, as is a null pointer.
    bad.cbSize = 3;
    EXPECT_EQ(get(&bad), E_INVALIDARG);
    EXPECT_EQ(get(nullptr), E_INVALIDARG);
    EXPECT_TRUE(FreeLibrary(h));
  }
  // A path names a file, never the built-in module.
  EXPECT_EQ(LoadLibraryW(L"/nonexistent/ComCtl32.dll"), nullptr);
}

// Windows looked up and destroyed by a destructor that runs after the thread's own window
// state has gone (a panel released by a registry at the thread's or the program's end).
struct LateLookup {
  HWND other = nullptr;  // another thread's window: only looked up
  HWND own = nullptr;    // this thread's window: destroyed, with its messages
  // Both result pointers stay null until the test sets them, and the destructor skips the step
  // belonging to a null one. They must point to variables that outlive the thread.
  BOOL* otherSeen = nullptr;
  BOOL* ownGone = nullptr;
  ~LateLookup() {
    if (otherSeen) *otherSeen = IsWindow(other);
    if (ownGone) *ownGone = DestroyWindow(own) && !IsWindow(own);
  }
};

TEST_F(WindowTree, WindowsOutlivingTheThreadsWindowStateAreLookedUpAndDestroyedSafely) {
  HWND gone = Popup(0, 0, 50, 50);
  HWND kept = Popup(60, 0, 50, 50);
  BOOL keptSeen = FALSE, ownGone = FALSE;
  // Two promises hand the turn back and forth: looked says that the worker has made its lookups,
  // destroyed that the window it looked up has gone.
  std::promise<void> looked, destroyed;
  std::thread worker([&] {
    // Constructed before the thread's first window call, so destroyed after its window state.
    thread_local LateLookup late;
    late.other = kept;
    late.otherSeen = &keptSeen;
    EXPECT_TRUE(IsWindow(gone));
    late.own = Popup(0, 60, 40, 40, WS_POPUP);  // hidden: no activation to send the test thread
    late.ownGone = &ownGone;
    // Looked up again because creating the popup may have replaced the lookup made before it.
    EXPECT_TRUE(IsWindow(gone));
    looked.set_value();
    // Holds the thread, and with it its window state, until the main thread has destroyed the
    // window.
    destroyed.get_future().wait();
  });
  looked.get_future().wait();
  DestroyWindow(gone);  // the worker's last lookup now holds the only reference to it
  destroyed.set_value();
  // The destructor of late runs as the thread ends, and join returns only after that, so both
  // results can be read below without a lock.
  worker.join();
  EXPECT_TRUE(keptSeen);
  EXPECT_TRUE(ownGone);
  DestroyWindow(kept);
}

}  // namespace
