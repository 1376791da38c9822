// The flyout splitter on real windows: the columns it asks for, hiding and showing the flyout
// column, and resizes that keep the flyout's width.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/services/product_settings.h"
#include "panels/host/mv_frame.h"
#include "panels/study/study_splitter.h"
#include "platform/mfc/afx.h"
#include "platform/uitest/uitest.h"

using ParametricStudy::FlyoutPaneWidth;
using ParametricStudy::Splitter;
using ParametricStudy::ThirdPaneWidth;

namespace {

// The bar takes these pixels between two shown columns, so in a two-column splitter column 0, this
// gap and column 1 add up to the client width.
constexpr int kSplitterBarGap = mfc::CSplitterWnd::kBarSize;

// Each test gets a new visible host frame; Make sizes it and fills it with a new splitter. Current
// reads the splitter's own column table while Width measures the real window, so a test can tell a
// wrong table from a layout that was not applied.
class FlyoutSplitter : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    // The frame deletes itself when its window goes.
    host = new mfc::CFrameWnd;
    ASSERT_TRUE(host->Create(nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 200, 200}, nullptr, nullptr, 0,
                             nullptr));
  }
  void TearDown() override {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    // The splitter goes first because its window is a child of the host's: destroying the host
    // earlier would take that window away under a C++ object that still exists.
    splitter.reset();
    if (host) host->DestroyWindow();
    ui::test::Desktop::TearDown();
  }
  /// A splitter over a parent whose client area is width x 300.
  Splitter& Make(int width, bool onRight = true, bool third = false) {
    // AdjustWindowRectEx grows the wanted client rectangle outwards by the frame's borders, so
    // left and top may turn negative and the window size has to be taken as differences.
    RECT client{0, 0, width, 300};
    ::AdjustWindowRectEx(&client, static_cast<DWORD>(::GetWindowLongPtrW(host->m_hWnd, GWL_STYLE)), FALSE, 0);
    host->MoveWindow(0, 0, client.right - client.left, client.bottom - client.top, TRUE);
    mfc::CRect inner;
    host->GetClientRect(inner);
    // Confirms that Windows granted the size, since every expected column width is computed from
    // it.
    EXPECT_EQ(inner.Width(), width);
    // Assigning here destroys the splitter of an earlier call before the new panes are created.
    // References and pane pointers obtained from that earlier call are dead afterwards.
    splitter = std::make_unique<Splitter>();
    EXPECT_TRUE(splitter->CreatePanes(host, onRight, third));
    return *splitter;
  }
  static int Current(const Splitter& s, int col) {
    int current = 0, min = 0;
    s.GetColumnInfo(col, current, min);
    return current;
  }
  static int Width(mfc::CWnd* pane) {
    RECT r{};
    ::GetWindowRect(pane->m_hWnd, &r);
    return r.right - r.left;
  }

  mfc::CFrameWnd* host = nullptr;
  std::unique_ptr<Splitter> splitter;
};

TEST_F(FlyoutSplitter, CreatePanesAsksForTheFlyoutWidthBesideTheRest) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  const int f = FlyoutPaneWidth(), t = ThirdPaneWidth();
  // 320 pixels at 96 dots per inch, scaled for the screen.
  EXPECT_EQ(f, services::ScaleForDpi(320));
  EXPECT_EQ(services::ScaleForDpiAt(320, true, 96), 320);
  // 320 * 144 / 96 = 480.
  EXPECT_EQ(services::ScaleForDpiAt(320, true, 144), 480);
  if (services::GetScreenLogPixels() == 96 || !services::IsDpiAware()) {
    EXPECT_EQ(f, 320);
  }
  // The cast drops any fraction: a flyout of 320 gives 480, one of 333 gives 499.
  EXPECT_EQ(t, static_cast<int>(f * 1.5));
  struct Case {
    const char* what;
    int width;
    bool onRight, third;
    int ideal0, ideal1, ideal2;
  };
  // With f = 320 and t = 480, the third-column case leaves 1200 - 320 - 480 = 400 for column 0. In
  // the narrow cases a 160 pixel client gives column 0 a request of 0 instead of -160 when the
  // flyout is on the right, but with the flyout on the left column 1 is expected to report -160
  // unchanged.
  const Case cases[] = {
      {"flyout right", 900, true, false, 900 - f, f, 0},
      {"flyout left", 900, false, false, f, 900 - f, 0},
      {"third column", 1200, true, true, 1200 - f - t, f, t},
      // Only column 0's request is kept from going negative.
      {"narrow, flyout right", f / 2, true, false, 0, f, 0},
      {"narrow, flyout left", f / 2, false, false, f, f / 2 - f, 0},
      {"narrow, third column", f, true, true, 0, f, t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Splitter& s = Make(c.width, c.onRight, c.third);
    EXPECT_EQ(s.GetColumnCount(), c.third ? 3 : 2);
    EXPECT_EQ(s.GetDlgCtrlID(), 0xE900);
    EXPECT_EQ(s.IsFlyoutOnRight(), c.onRight);
    EXPECT_EQ(s.HasThirdColumn(), c.third);
    EXPECT_EQ(s.IdealColumnWidth(0), c.ideal0);
    EXPECT_EQ(s.IdealColumnWidth(1), c.ideal1);
    // The ideal2 of a two-column case is only a filler and is not compared.
    if (c.third) {
      EXPECT_EQ(s.IdealColumnWidth(2), c.ideal2);
    }
    ASSERT_NE(s.GetLeftPane(), nullptr);
    ASSERT_NE(s.GetRightPane(), nullptr);
    EXPECT_EQ(s.GetThirdPane() != nullptr, c.third);
    EXPECT_TRUE(s.IsRightPaneShown());
  }
}

TEST_F(FlyoutSplitter, HideAndShowMoveBetweenTwoStatesOnly) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  Splitter& s = Make(900);
  CMVFrameEx* left = s.GetLeftPane();
  // Taken before the first hide, because GetRightPane returns null while the flyout is hidden and
  // the loop must check that the same window comes back.
  CMVFrameEx* right = s.GetRightPane();
  ASSERT_NE(right, nullptr);
  const int leftWidth = Current(s, 0), rightWidth = s.GetRightPaneWidth();
  ASSERT_GT(rightWidth, 0);
  EXPECT_EQ(leftWidth + kSplitterBarGap + rightWidth, 900);

  struct Step {
    bool show;
    bool shown;  // afterwards
  };
  // Showing a shown pane and hiding a hidden one change nothing.
  const Step steps[] = {{true, true}, {false, false}, {false, false}, {true, true}, {true, true}, {false, false}};
  // The steps share one splitter, so each starts from the state the previous one left; the
  // repeated values are what test the calls that should do nothing.
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.show ? "show" : "hide"));
    s.ShowRightPane(step.show);
    EXPECT_EQ(s.IsRightPaneShown(), step.shown);
    EXPECT_EQ(s.GetColumnCount(), step.shown ? 2 : 1);
    // The splitter looks a pane up by its control id, so giving the hidden flyout another id is
    // what takes it out of row 0, column 1.
    EXPECT_EQ(right->GetDlgCtrlID(), step.shown ? 0xE901 : Splitter::kHiddenPaneId);
    EXPECT_EQ(::IsWindowVisible(right->m_hWnd) != FALSE, step.shown);
    // While hidden, no pane answers for row 0, column 1.
    EXPECT_EQ(s.GetRightPane(), step.shown ? right : nullptr);
    EXPECT_EQ(s.GetLeftPane(), left);
    // With the flyout hidden no bar is left either, so column 0 gets the full 900, gap included.
    EXPECT_EQ(Width(left), step.shown ? leftWidth : 900);
    // The getter keeps reporting the last shown width while hidden; showing the pane again relies
    // on it.
    EXPECT_EQ(s.GetRightPaneWidth(), rightWidth);
    if (step.shown) {
      EXPECT_EQ(Width(right), rightWidth);
    }
  }
}

TEST_F(FlyoutSplitter, TheFlyoutComesBackWithItsWidthAfterAResizeWhileHidden) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  Splitter& s = Make(900);
  // At 96 dots per inch 400 differs from the 320 the panes were created with, so falling back to
  // the default width would be noticed.
  s.SetRightPaneWidth(400);
  EXPECT_EQ(s.GetRightPaneWidth(), 400);
  EXPECT_EQ(Current(s, 0), 900 - kSplitterBarGap - 400);
  s.ShowRightPane(false);
  EXPECT_EQ(Current(s, 0), 900);
  // The resize happens while only column 0 exists, so all 400 added pixels go to it and the
  // flyout's width has to survive outside the visible columns.
  s.MoveKeepingRightPaneWidth(0, 0, 1300, 300);
  EXPECT_EQ(Current(s, 0), 1300);
  s.ShowRightPane(true);
  EXPECT_EQ(s.GetRightPaneWidth(), 400);
  EXPECT_EQ(Width(s.GetRightPane()), 400);
  EXPECT_EQ(Current(s, 0), 1300 - kSplitterBarGap - 400) << "column 0 gives up the flyout's width and the gap";
}

// In a pane no wider than the flyout, a flyout on the left leaves column 1 no width at all; the
// width asked for then still reaches it, whatever column 0 had.
TEST_F(FlyoutSplitter, AColumnOfNoWidthIsWidenedToTheWidthAskedFor) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  // The client is exactly as wide as the flyout: column 0 asks for f and column 1 for f - f = 0.
  const int pane = FlyoutPaneWidth();
  Splitter& s = Make(pane, false);
  s.RecalcLayout();
  ASSERT_EQ(s.GetRightPaneWidth(), 0) << "the narrow pane leaves column 1 nothing";
  // For a pane of 320 this is 192, which leaves column 0 with 128 less the gap.
  const int grid = pane * 3 / 5;
  s.SetRightPaneWidth(grid);
  EXPECT_EQ(s.GetRightPaneWidth(), grid);
  EXPECT_EQ(Width(s.GetRightPane()), grid);
  EXPECT_EQ(Current(s, 0), pane - kSplitterBarGap - grid);
  // And from there on the width moves as before.
  s.SetRightPaneWidth(grid - 10);
  EXPECT_EQ(s.GetRightPaneWidth(), grid - 10);
}

TEST_F(FlyoutSplitter, ResizesGiveTheChangeToColumnZeroWhileTheFlyoutIsShown) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  struct Case {
    const char* what;
    bool hidden;
    int delta;
  };
  const Case cases[] = {{"shown, wider", false, 100}, {"shown, narrower", false, -100}, {"hidden, wider", true, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Splitter& s = Make(900);
    const int left = Current(s, 0), right = s.GetRightPaneWidth();
    if (c.hidden) s.ShowRightPane(false);
    // Read after the hide, so that the later comparison covers the resize alone and not what
    // hiding did to the column table.
    const int ideal0 = s.IdealColumnWidth(0);
    // Position and height differ from those Make set up, so an ignored argument shows in the
    // rectangle checks below.
    s.MoveKeepingRightPaneWidth(5, 7, 900 + c.delta, 250);
    RECT r{};
    ::GetWindowRect(s.m_hWnd, &r);
    ::MapWindowPoints(nullptr, host->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right - r.left, 900 + c.delta);
    EXPECT_EQ(r.bottom - r.top, 250);
    if (c.hidden) {
      EXPECT_EQ(s.IdealColumnWidth(0), ideal0) << "the column table is left alone";
      EXPECT_EQ(Current(s, 0), 900 + c.delta);
    } else {
      // For the wider case the splitter goes from 900 to 1000 and column 0 gains all 100 pixels;
      // the narrower case takes 100 from it.
      EXPECT_EQ(Current(s, 0), left + c.delta);
      EXPECT_EQ(s.GetRightPaneWidth(), right);
    }
  }
}

TEST_F(FlyoutSplitter, AResizeWhileThePageIsHiddenKeepsTheFlyoutWidth) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  // A page of a tab that is not selected: hidden, with the splitter in it.
  HWND page = ::CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 900, 300, host->m_hWnd, nullptr, nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  splitter = std::make_unique<Splitter>();
  ASSERT_TRUE(splitter->CreatePanes(mfc::CWnd::FromHandle(page), true, false));
  const int right = splitter->GetRightPaneWidth();
  splitter->MoveKeepingRightPaneWidth(0, 0, 1200, 300);
  EXPECT_EQ(splitter->GetRightPaneWidth(), right);
  EXPECT_EQ(Current(*splitter, 0), 1200 - kSplitterBarGap - right);
  // The splitter is released before its parent page, in the same order as in TearDown.
  splitter.reset();
  ::DestroyWindow(page);
}

TEST_F(FlyoutSplitter, HidingTheActivePaneActivatesColumnZero) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  Splitter& s = Make(900);
  // The focus goes to a child of the flyout and not to the pane itself, so the pane must count as
  // active when a window inside it has the focus.
  HWND edit = ::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, s.GetRightPane()->m_hWnd,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  ::SetFocus(edit);
  ASSERT_EQ(::GetFocus(), edit);
  s.ShowRightPane(false);
  EXPECT_EQ(::GetFocus(), s.GetLeftPane()->m_hWnd);

  // A pane that is not active keeps the focus where it is.
  s.ShowRightPane(true);
  // This edit sits in column 0. If hiding the flyout set the focus without asking where it was, it
  // would move from the edit to the pane around it.
  HWND other = ::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, s.GetLeftPane()->m_hWnd,
                                 nullptr, nullptr, nullptr);
  ::SetFocus(other);
  s.ShowRightPane(false);
  EXPECT_EQ(::GetFocus(), other);
}

TEST_F(FlyoutSplitter, ThreeColumnsAndMissingWindowsAreLeftAlone) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  // CreatePanes is never called on this one, so it has no window and no panes; the calls must
  // return without effect and the flyout still counts as shown.
  Splitter unmade;
  unmade.ShowRightPane(false);
  unmade.SetRightPaneWidth(10);
  unmade.MoveKeepingRightPaneWidth(0, 0, 10, 10);
  EXPECT_TRUE(unmade.IsRightPaneShown());
  EXPECT_EQ(unmade.GetRightPane(), nullptr);
  EXPECT_EQ(unmade.GetLeftPane(), nullptr);

  Splitter& s = Make(1400, true, true);
  // Recorded before the hide request, which a three-column splitter ignores: count, panes and all
  // three widths must stay as they are.
  const int widths[] = {Current(s, 0), Current(s, 1), Current(s, 2)};
  s.ShowRightPane(false);
  EXPECT_TRUE(s.IsRightPaneShown());
  EXPECT_EQ(s.GetColumnCount(), 3);
  EXPECT_NE(s.GetRightPane(), nullptr);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Current(s, c), widths[c]);

  // A parent without a window makes no splitter.
  Splitter orphan;
  // A CWnd object that was never given a window, which must be refused just like a null parent.
  mfc::CWnd none;
  EXPECT_FALSE(orphan.CreatePanes(&none, true, false));
  EXPECT_FALSE(orphan.CreatePanes(nullptr, true, false));
}

}  // namespace
