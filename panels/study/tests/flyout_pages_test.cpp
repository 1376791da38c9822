// The list pages' flyouts over the real study controller: each list page holds its list beside
// a flyout dialog that stays out of the layout until the controller opens a flyout on it, and
// leaves again when the flyout closes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panels/flyout/grid_controls.h"
#include "panels/host/mv_frame.h"
#include "common/services/product_settings.h"
#include "panels/study/tests/panel_fixture.h"
#include "platform/uitest/uitest.h"

namespace {

using ParametricStudy::FlyoutPage;

constexpr int kPageSplitterGap = mfc::CSplitterWnd::kBarSize;

class StudyFlyoutPages : public StudyPanelTest {
 protected:
  static int WidthOf(HWND h) {
    RECT r{};
    ::GetWindowRect(h, &r);
    return r.right - r.left;
  }
  /// The width of the page area inside the tab strip, which every page fills.
  int PageWidth() const { return WidthOf(frame->TabItem(tabInput).m_hWnd); }
  static void Click(HWND window) {
    ui::test::Input::Click(ui::test::Input::At(window, 5, 5));
    ui::test::Pump();
  }
  /// The list window in the page's left pane.
  static HWND ListWindow(FlyoutPage& side) { return ::GetWindow(side.PageSplitter().GetLeftPane()->m_hWnd, GW_CHILD); }
};

TEST_F(StudyFlyoutPages, EveryListPageHoldsItsListBesideAHiddenFlyout) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  struct Case {
    int tab;
    IZNQParametricStudyFlyout* flyout;
    HWND list;
  };
  const Case cases[] = {
      {tabInput, frame->GetInputFlyout(), frame->Parameters().Grid()->GetHwnd()},
      {tabOutput, frame->GetOutputFlyout(), frame->Goals().Grid()->GetHwnd()},
      {tabScenarios, frame->GetScenarioFlyout(), frame->Table().Grid()->GetHwnd()},
      {tabCriteria, frame->GetCriteriaFlyout(), frame->Criteria().Grid()->GetHwnd()},
  };
  std::vector<IZNQParametricStudyFlyout*> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    FlyoutPage& side = frame->FlyoutSide(c.tab);
    ASSERT_NE(c.flyout, nullptr);
    EXPECT_EQ(c.flyout, static_cast<IZNQParametricStudyFlyout*>(&side.FlyoutDialog()));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), c.flyout), 0) << "one flyout per page";
    seen.push_back(c.flyout);
    ParametricStudy::Splitter& splitter = side.PageSplitter();
    EXPECT_FALSE(splitter.IsRightPaneShown());
    EXPECT_EQ(splitter.GetRightPane(), nullptr);
    EXPECT_EQ(::GetParent(side.FlyoutDialog().m_hWnd), ::GetDlgItem(splitter.m_hWnd, ParametricStudy::Splitter::kHiddenPaneId));
    // Below the toolbar row the splitter fills the page, and the list fills the splitter.
    RECT r{};
    ::GetWindowRect(splitter.m_hWnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(splitter.m_hWnd), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.top, 28);
    EXPECT_EQ(r.right - r.left, PageWidth());
    EXPECT_EQ(ListWindow(side), c.list);
    EXPECT_EQ(WidthOf(c.list), PageWidth());
  }
}

TEST_F(StudyFlyoutPages, TheAddGoalCommandOpensTheOutputFlyoutAndOkAddsTheGoal) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  frame->ClickTab(tabOutput);
  ASSERT_TRUE(frame->Command(tabOutput, 6331));
  ui::test::Pump();
  FlyoutPage& side = frame->FlyoutSide(tabOutput);
  ParametricStudy::Flyout::Dialog& dialog = side.FlyoutDialog();
  ParametricStudy::Splitter& splitter = side.PageSplitter();
  ASSERT_TRUE(splitter.IsRightPaneShown());
  ASSERT_NE(splitter.GetRightPane(), nullptr);
  EXPECT_TRUE(dialog.IsWindowVisible());
  // The flyout fills its pane, the list gives up the flyout's width and the gap.
  const int right = splitter.GetRightPaneWidth();
  EXPECT_GT(right, 0);
  EXPECT_EQ(WidthOf(dialog.m_hWnd), right);
  EXPECT_EQ(WidthOf(frame->Goals().Grid()->GetHwnd()), PageWidth() - kPageSplitterGap - right);

  ASSERT_EQ(dialog.GetContent().Controls().size(), 1u);
  auto* selector = dynamic_cast<ParametricStudy::Flyout::GoalSelector*>(dialog.GetContent().Controls().front());
  ASSERT_NE(selector, nullptr);
  FlexGrid::IFlexGrid& grid = *selector->Grid();
  ASSERT_GE(grid.GetRows(), 3) << "the all-goals row and the host's goals";
  const std::wstring picked = grid.GetText(2, 0).str();
  RECT cell{};
  ASSERT_TRUE(grid.GetCellRect(2, 1, cell));
  ui::test::Input::Click(ui::test::Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  ui::test::Pump();
  ASSERT_NE(dialog.Button(1), nullptr);
  Click(dialog.Button(1)->m_hWnd);

  EXPECT_EQ(study->GetOpenFlyout(), nullptr) << "OK closed the flyout";
  EXPECT_FALSE(splitter.IsRightPaneShown());
  EXPECT_EQ(splitter.GetRightPane(), nullptr);
  EXPECT_EQ(WidthOf(frame->Goals().Grid()->GetHwnd()), PageWidth()) << "the list takes the whole width back";
  ASSERT_EQ(frame->Goals().RowTexts().size(), 1u);
  EXPECT_NE(frame->Goals().RowTexts()[0].find(picked), std::wstring::npos);
}

TEST_F(StudyFlyoutPages, InputCommandsFillTheInputFlyoutAndCancelTakesItAway) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ParametricStudy::Flyout::Dialog& dialog = frame->FlyoutSide(tabInput).FlyoutDialog();
  ParametricStudy::Splitter& splitter = frame->FlyoutSide(tabInput).PageSplitter();
  const int parameters = static_cast<int>(frame->Parameters().RowTexts().size());

  // Adding a parameter: the host's parameters to pick from.
  ASSERT_TRUE(frame->Command(tabInput, 6295));
  ui::test::Pump();
  ASSERT_TRUE(splitter.IsRightPaneShown());
  ASSERT_EQ(dialog.GetContent().Controls().size(), 1u);
  auto* selector = dynamic_cast<ParametricStudy::Flyout::ParamSelector*>(dialog.GetContent().Controls().front());
  ASSERT_NE(selector, nullptr);
  EXPECT_GE(selector->Grid()->GetRows(), 2);
  EXPECT_GE(splitter.GetRightPaneWidth(), selector->GetMinPaneWidth());
  ASSERT_NE(dialog.Button(2), nullptr);
  Click(dialog.Button(2)->m_hWnd);
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  EXPECT_FALSE(splitter.IsRightPaneShown());
  EXPECT_TRUE(dialog.GetContent().Controls().empty());
  EXPECT_EQ(static_cast<int>(frame->Parameters().RowTexts().size()), parameters) << "cancel adds nothing";

  // Editing the selected parameter: its editor with the variation kinds on a toolbar.
  frame->Parameters().UserSelects({0});
  ASSERT_TRUE(frame->Command(tabInput, 6299));
  ui::test::Pump();
  ASSERT_TRUE(splitter.IsRightPaneShown());
  EXPECT_FALSE(dialog.GetContent().Controls().empty());
  EXPECT_NE(dialog.Toolbar(), nullptr);
  Click(dialog.Button(2)->m_hWnd);
  EXPECT_FALSE(splitter.IsRightPaneShown());
}

TEST_F(StudyFlyoutPages, AFlyoutThatWidensItsPaneGivesTheWidthBackWhenItCloses) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  ParametricStudy::Flyout::Dialog& dialog = frame->FlyoutSide(tabScenarios).FlyoutDialog();
  ParametricStudy::Splitter& splitter = frame->FlyoutSide(tabScenarios).PageSplitter();
  const int normal = splitter.GetRightPaneWidth();
  study->SetStudyMode(modeGoalOptimization);
  study->ShowStudyOptions();
  ui::test::Pump();
  ASSERT_TRUE(splitter.IsRightPaneShown());
  ASSERT_EQ(dialog.GetContent().Controls().size(), 1u);
  const int wide = dialog.GetContent().Controls().front()->GetMinPaneWidth();
  ASSERT_GT(wide, normal);
  EXPECT_EQ(splitter.GetRightPaneWidth(), wide);
  EXPECT_EQ(WidthOf(frame->Table().Grid()->GetHwnd()), PageWidth() - kPageSplitterGap - wide);
  study->CloseFlyout();
  ui::test::Pump();
  EXPECT_FALSE(splitter.IsRightPaneShown());
  EXPECT_EQ(WidthOf(frame->Table().Grid()->GetHwnd()), PageWidth());
  EXPECT_EQ(splitter.GetRightPaneWidth(), normal) << "the scenario page's pane is back to its width";
}

}  // namespace

namespace {

// The calibration page: its pane is always shown at its own width beside the chart's side and
// shows what the controller hands the calibration flyout.
TEST_F(StudyFlyoutPages, TheCalibrationPaneShowsTheMeasurementBesideTheProject) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  ParametricStudy::CalibrationPane& pane = frame->CalibrationSide();
  ParametricStudy::Splitter& splitter = pane.PageSplitter();
  const int width = services::ScaleForDpi(360);
  ASSERT_TRUE(splitter.IsRightPaneShown());
  EXPECT_EQ(splitter.GetRightPaneWidth(), width);
  // The page is not shown; resizing the panel still keeps the pane's width.
  frame->Layout(1400, 700);
  EXPECT_EQ(splitter.GetRightPaneWidth(), width);
  pane.ShowFlyoutPane(false);
  EXPECT_TRUE(splitter.IsRightPaneShown()) << "the calibration pane cannot be hidden";

  IZNQParametricStudyFlyoutCalibration* flyout = frame->GetCalibrationFlyout();
  flyout->SetMeasurement({}, CZNQString(L"10 W"), CZNQString(L"300 K"), CZNQString(L"1 s"), CZNQString(L"5 us"),
                         CZNQString(L"9 us"));
  flyout->SetValues(CZNQString(L"12 W"), CZNQString(L"310 K"), CZNQString(L"2 s"));
  flyout->SetExtent(12.5);
  FlexGrid::IFlexGrid& grid = *pane.Grid();
  EXPECT_EQ(::GetParent(grid.GetHwnd()), splitter.GetRightPane()->m_hWnd);
  struct Cell {
    int row, col;
    const wchar_t* text;
  };
  // Power, time and temperature, measured left and project right; the correction spans both.
  const Cell cells[] = {{1, 1, L"10 W"}, {2, 1, L"1 s"},  {3, 1, L"300 K"}, {1, 2, L"12 W"},
                        {2, 2, L"2 s"},  {3, 2, L"310 K"}, {5, 1, L"5 us"},  {5, 2, L"5 us"},
                        {6, 2, L"9 us"}, {8, 2, L"12.50000"}};
  for (const Cell& c : cells) EXPECT_EQ(grid.GetText(c.row, c.col).str(), c.text) << c.row << "," << c.col;

  // Only the extent is edited; a text that is no number is refused with a message.
  EXPECT_FALSE(pane.EditCell(1, 2, L"3"));
  EXPECT_EQ(grid.GetText(1, 2).str(), L"12 W");
  EXPECT_FALSE(pane.EditCell(8, 2, L"warm"));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(grid.GetText(8, 2).str(), L"12.50000");
  EXPECT_TRUE(pane.EditCell(8, 2, L"0,5"));
  EXPECT_EQ(grid.GetText(8, 2).str(), L"0.5");
  EXPECT_DOUBLE_EQ(flyout->GetExtent(), 0.5);
}

}  // namespace
