// The chart and grid frames, the goal-plot toolbar, the surface-parameter panels and the XY-plot
// panel in the panel host, and the id maps the compare panel shares.
#include "panels/compare/compare_kinds.h"
#include "panels/compare/compare_toolbars.h"
#include "panels/host/hooks.h"
#include "panels/results/goal_plot_toolbar.h"
#include "panels/results/plot_ids.h"
#include "panels/results/surf_vol_params.h"
#include "panels/results/tests/results_fixture.h"
#include "panels/results/toolbar_text.h"
#include "panels/results/xy_plot.h"

namespace results_test {
namespace {

using results_panel::ButtonCommands;

class PlotsTest : public ResultsPanelTest {};

TEST_F(PlotsTest, TheGoalPlotButtonsFollowTheSwitchRule) {
  const struct {
    bool flag;
    int mode;
    bool buttons;
  } cases[] = {{false, 0, false}, {true, 0, true}, {false, 5, true}, {true, 5, true}, {false, 4, false}};
  int n = 0;
  for (const auto& c : cases) {
    services.view_service->goal_history_flag = c.flag;
    services.view_service->goal_history_state = c.mode;
    const std::u16string site = u"goals" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
    CTabrixCtrl* control = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kGoals), site);
    auto* bar = Toolbar<CGoalPlotToolBar>(control);
    ASSERT_NE(bar, nullptr);
    const auto all = ButtonCommands(*bar, true);
    const bool has = std::count(all.begin(), all.end(), kGoalTableView) && std::count(all.begin(), all.end(), kGoalChartView);
    EXPECT_EQ(has, c.buttons) << c.flag << " " << c.mode;
    // The visible order: [table] refresh copy copy-all.
    const std::vector<int> expected = c.buttons ? std::vector<int>{kGoalTableView, 16045, 5044, 5045}
                                                : std::vector<int>{16045, 5044, 5045};
    EXPECT_EQ(ButtonCommands(*bar, false), expected);
    EXPECT_EQ(bar->ViewMode(), kGoalTableView);
    Close(site);
  }
}

TEST_F(PlotsTest, TheChartViewShowsPanel1AndHidesTheTableAndCopyButtons) {
  services.view_service->goal_history_flag = true;
  CTabrixCtrl* control = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kGoals));
  auto* bar = Toolbar<CGoalPlotToolBar>(control);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->Controller()) << "made once the panels exist";
  auto* table = Panel<CGridFrame>(control, 0);
  auto* chart = Panel<CChartFrame>(control, 1);
  ASSERT_TRUE(table && chart);
  EXPECT_EQ(table->GetControl()->GetRows(), static_cast<int>(results.goalNames.size()) + 1);
  ASSERT_TRUE(chart->GetControl());
  EXPECT_EQ(chart->GetControl()->GetCharts().size(), results.goalNames.size());
  Command(control, kGoalChartView);
  EXPECT_EQ(bar->ViewMode(), kGoalChartView);
  EXPECT_EQ(ButtonCommands(*bar, false), (std::vector<int>{kGoalChartView, 16045}));
  EXPECT_TRUE(chart->IsShown());
  EXPECT_FALSE(table->IsShown());
  // Any other id changes nothing.
  bar->SetViewMode(16093);
  EXPECT_EQ(bar->ViewMode(), kGoalChartView);
  // The drop-down menu's entries carry the check of the current view.
  EXPECT_EQ(State(control, kGoalChartView, true).checked, 1);
  EXPECT_EQ(State(control, kGoalTableView, true).checked, 0);
  // A context object without the exporter: the controller hears an empty one, the grids stay.
  control->SetObject(services.host_object);
  EXPECT_EQ(table->GetControl()->GetRows(), static_cast<int>(results.goalNames.size()) + 1);
  EXPECT_EQ(services.view_service->panel_kinds[35], 1);
  Close(u"results");
  EXPECT_EQ(services.view_service->panel_kinds[35], 0);
}

TEST_F(PlotsTest, TheIdMapsAreOneTableForTheResultsAndTheComparePanel) {
  for (const auto& row : results_panel::kGoalAbscissae) {
    EXPECT_EQ(results_panel::AbscissaTypeToCommandId(row.kind), row.command);
    EXPECT_EQ(results_panel::CommandIdToAbscissaType(row.command), row.kind);
    EXPECT_EQ(results_panel::GetAbscissaTypeNameId(row.kind), row.textId);
    EXPECT_EQ(compare_panel::AbscissaTypeToCommandId(row.kind), row.command);
    EXPECT_EQ(compare_panel::GetAbscissaTypeName(row.kind), row.textId);
  }
  for (const auto& row : results_panel::kGoalValueKinds) {
    EXPECT_EQ(results_panel::GoalPlotModeToCommandId(row.kind), 16069 - row.kind);
    EXPECT_EQ(results_panel::CommandIdToGoalPlotMode(row.command), row.kind);
    EXPECT_EQ(results_panel::GetGoalPlotModeNameId(row.kind), row.textId);
    EXPECT_EQ(compare_panel::GoalPlotModeToCommandId(row.kind), row.command);
    EXPECT_EQ(compare_panel::GetGoalPlotModeNameId(row.kind), row.textId);
  }
  // Each map answers -1 or nothing outside its range.
  EXPECT_EQ(results_panel::AbscissaTypeToCommandId(4), -1);
  EXPECT_EQ(results_panel::AbscissaTypeToCommandId(-1), -1);
  EXPECT_EQ(results_panel::CommandIdToAbscissaType(16020), -1);
  EXPECT_TRUE(GetAbscissaTypeName(7).str().empty());
  EXPECT_EQ(results_panel::GoalPlotModeToCommandId(6), 16063);
  EXPECT_EQ(results_panel::CommandIdToGoalPlotMode(16063), 6);
  EXPECT_EQ(results_panel::CommandIdToGoalPlotMode(16070), -1);
  EXPECT_EQ(results_panel::GetGoalPlotModeNameId(5), 16036);
  for (int kind : {4, 5, 6, 7}) {
    EXPECT_EQ(results_panel::GetXYPlotAxisKind(results_panel::GetXYPlotAxisCommandId(kind)), kind);
    EXPECT_EQ(compare_panel::GetXYPlotAxisCommandId(kind), results_panel::GetXYPlotAxisCommandId(kind));
    EXPECT_EQ(compare_panel::XYPlotAxisOfCommand(results_panel::GetXYPlotAxisCommandId(kind)), kind);
  }
  EXPECT_EQ(results_panel::GetXYPlotAxisKind(results_panel::GetXYPlotAxisCommandId(9)), 7);
  EXPECT_TRUE(GetXYPlotAxisText(0).str().empty());
  EXPECT_TRUE(GetXYPlotAxisText(8).str().empty());
  EXPECT_FALSE(GetXYPlotAxisText(4).str().empty());
}

TEST_F(PlotsTest, SurfacePanesTakeHalfThreeTenthsAndAFifthTruncated) {
  EXPECT_EQ(SurfVolPaneWidths(1000), (std::array<int, 3>{500, 300, 200}));
  EXPECT_EQ(SurfVolPaneWidths(999), (std::array<int, 3>{499, 299, 199}));
  CTabrixCtrl* control = Open(standin::MakeSurfacePlot(false, 2));
  auto* panel = Panel<CSVParamsFrame2>(control, 0);
  ASSERT_NE(panel, nullptr);
  RECT owner;
  control->Frame()->GetClientRect(&owner);
  const auto widths = SurfVolPaneWidths(owner.right - owner.left);
  int ideal = 0, min = 0, current = 0;
  panel->Splitter().GetVisibleColumnInfo(0, ideal, min, current);
  EXPECT_EQ(ideal, widths[0]);
  panel->Splitter().GetVisibleColumnInfo(1, ideal, min, current);
  EXPECT_EQ(ideal, widths[1]);
}

TEST_F(PlotsTest, TheCalloutColumnFollowsTheController) {
  services.view_service->extra_time_frames = true;
  CTabrixCtrl* with = Open(standin::MakeSurfacePlot(true, 2), u"with");
  auto* panel = Panel<CSVParamsFrame2>(with, 0);
  ASSERT_TRUE(panel && panel->Controller());
  auto* bar = Toolbar<CSVParamsToolBar>(with);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(panel->Controller()->AreCalloutsDisplayed());
  State(with, 16922);
  EXPECT_EQ(panel->Splitter().HiddenColumns().size(), 0u) << "the callout pane shows";
  EXPECT_FALSE(State(with, 16922).enabled) << "all callouts are shown already";
  EXPECT_FALSE(results_panel::IsButtonHidden(*bar, 16922));
  // The grids of both panels are the controller's.
  EXPECT_GT(panel->GridPane(0)->GetControl()->GetRows(), 1);
  EXPECT_GT(Panel<CSVParamsTimeFrame2>(with, 1)->GetControl()->GetRows(), 1);
  // The time panel hides the callout button.
  Command(with, 5060);
  EXPECT_TRUE(results_panel::IsButtonHidden(*bar, 16922));
  Command(with, 5059);
  EXPECT_FALSE(results_panel::IsButtonHidden(*bar, 16922));

  CTabrixCtrl* without = Open(standin::MakeSurfacePlot(false, 2), u"without");
  auto* plain = Panel<CSVParamsFrame2>(without, 0);
  ASSERT_TRUE(plain && plain->Controller());
  State(without, 16922);
  EXPECT_EQ(plain->Splitter().HiddenColumns(), (std::list<int>{2})) << "no callouts: the pane is hidden";
  EXPECT_TRUE(results_panel::IsButtonHidden(*Toolbar<CSVParamsToolBar>(without), 16922));
  // The command shows them all the same, and the pane follows at the next update.
  Command(without, 16922);
  EXPECT_TRUE(plain->Controller()->AreCalloutsDisplayed());
  State(without, 16922);
  EXPECT_TRUE(plain->Splitter().HiddenColumns().empty());
}

TEST_F(PlotsTest, TheXYPlotRegistersOnlyWithItsPlotAndFillsTheChart) {
  CTabrixCtrl* control = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kXYPlot));
  auto* frame = Panel<CXYPlotFrame>(control, 0);
  ASSERT_TRUE(frame && frame->PlotObject());
  EXPECT_EQ(services.view_service->panel_kinds[36], 1);
  const auto charts = frame->GetControl()->GetCharts();
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(charts[0].x.size(), results.curveLength.size());
  Close(u"results");
  EXPECT_EQ(services.view_service->panel_kinds[36], 0);
  // A goals plot opens no XY frame: nothing is registered under 36.
  Open(standin::MakeResultsHostObject(standin::ResultsPanel::kGoals), u"goals");
  EXPECT_EQ(services.view_service->panel_kinds[36], 0);
}

TEST_F(PlotsTest, EveryPanelKindIsUnregisteredWithItsPanel) {
  services.view_service->extra_time_frames = true;
  for (auto panel : {standin::ResultsPanel::kPointParameters, standin::ResultsPanel::kSurfaceParameters,
                     standin::ResultsPanel::kGoals, standin::ResultsPanel::kXYPlot, standin::ResultsPanel::kParticleStudy}) {
    Open(standin::MakeResultsHostObject(panel), u"panel");
    Close(u"panel");
    for (const auto& [kind, count] : services.view_service->panel_kinds) EXPECT_EQ(count, 0) << "kind " << kind;
    EXPECT_TRUE(services.view_service->panel_states.empty());
  }
}

TEST_F(PlotsTest, TheGridsKeyboardRegistrationEndsWithTheFrame) {
  CTabrixCtrl* control = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kGoals));
  auto* table = Panel<CGridFrame>(control, 0);
  ASSERT_NE(table, nullptr);
  boost::any window;
  table->GetControl()->GetWindow(window);
  const HWND grid = boost::any_cast<HWND>(window);
  EXPECT_EQ(tabrix::KeyboardInputWindows().count(grid), 1u);
  Close(u"results");
  EXPECT_EQ(tabrix::KeyboardInputWindows().count(grid), 0u);
  // A run-time class of its own: splitters make grid panes by it.
  EXPECT_STREQ(RUNTIME_CLASS(CGridFrame)->m_lpszClassName, "CGridFrame");
}

}  // namespace
}  // namespace results_test

#include "platform/host/progress_strip.h"

namespace results_test {
namespace {

TEST_F(PlotsTest, TheProgressControlTakesThePanelsNamesAndKeepsItsFractionsInRange) {
  CTabrixCtrl* control = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kGoals));
  auto strip = znq_controls::CreateProgressCtrl(boost::any(control->m_hWnd));
  ASSERT_TRUE(strip);
  strip->Configure(0);
  strip->SetBarFlag(true);
  const std::pair<double, double> cases[] = {{0.5, 0.5}, {-1, 0}, {2, 1}, {std::nan(""), 0}};
  for (const auto& [in, kept] : cases) {
    strip->SetPosition(in);
    strip->SetSecondaryPosition(in);
    EXPECT_DOUBLE_EQ(host::ReadProgress(*strip).fraction, kept) << in;
    EXPECT_DOUBLE_EQ(host::ReadProgress(*strip).secondary, kept) << in;
  }
  strip.reset();
}

}  // namespace
}  // namespace results_test

#include "platform/uitest/readers.h"

namespace results_test {
namespace {

TEST_F(PlotsTest, CopyCommandsActOnTheGridFramesGridAndCloseEndsThePanel) {
  CTabrixCtrl* control = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kGoals));
  auto* table = Panel<CGridFrame>(control, 0);
  ASSERT_NE(table, nullptr);
  auto holder = znq_controls::GridHolderOf(table->GetControl());
  ClickRow(*holder->grid, 2);
  Command(control, 5044);
  const std::wstring copied = ui::test::ReadClipboardText();
  EXPECT_NE(copied.find(L"Thermal Resistance"), std::wstring::npos) << copied;
  EXPECT_EQ(copied.find(L"Max Temperature"), std::wstring::npos) << "only the selection";
  Command(control, 5045);
  const std::wstring all = ui::test::ReadClipboardText();
  EXPECT_NE(all.find(L"Max Temperature"), std::wstring::npos);
  EXPECT_NE(all.find(L"Goal"), std::wstring::npos);
  // A chart frame has nothing to copy: the clipboard keeps the table.
  table->GetControl()->Copy();
  auto* chart = Panel<CChartFrame>(control, 1);
  ASSERT_NE(chart, nullptr);
  chart->OnCommand(5045);
  EXPECT_EQ(ui::test::ReadClipboardText(), copied);
  // Close (5091) asks the host to close the site.
  Command(control, 5091);
  EXPECT_FALSE(Tabrix::FindTabrix(u"results", container));
}

}  // namespace
}  // namespace results_test

#include <memory>

#include "platform/host/product_views.h"

namespace results_test {
namespace {

// The order in which a host ends a session with a point table and an XY plot beside a grid and
// chart of its own: its own chart, its own window, then each panel's site, then the container.
// Every window goes and no panel stays among the live controls.
TEST_F(PlotsTest, ClosingThePanelsThenReleasingTheHostEndsEveryWindow) {
  CTabrixCtrl* points = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kPointParameters), u"points");
  CTabrixCtrl* xy = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kXYPlot), u"xy");
  ASSERT_NE(points, nullptr);
  ASSERT_NE(xy, nullptr);
  auto* table = Panel<CGridFrame>(points, 0);
  ASSERT_NE(table, nullptr);
  std::vector<HWND> windows{points->m_hWnd, xy->m_hWnd, table->m_hWnd,
                            znq_controls::GridHolderOf(table->GetControl())->grid->GetHwnd()};
  RECT r{};
  GetClientRect(points->m_hWnd, &r);
  HWND ownWindow = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, r.right, r.bottom, nullptr, nullptr, nullptr, nullptr);
  auto ownGrid = std::make_unique<CMVFlexGrid>();
  ASSERT_TRUE(ownGrid->Create(mfc::CWnd::FromHandle(ownWindow)));
  windows.push_back(ownGrid->grid->GetHwnd());
  auto ownChart = znq_controls::CreateChartCtrl(boost::any(ownWindow));
  ASSERT_TRUE(ownChart);
  // A selection round trip first, as the session had one.
  manipulator->UserSelects({3});
  ClickRow(*znq_controls::GridHolderOf(table->GetControl())->grid, 2);

  ownChart.reset();
  DestroyWindow(ownWindow);
  Close(u"points");
  Close(u"xy");
  opened.clear();
  std::vector<boost::weak_ptr<ITabrixCtrl>> live;
  for (const auto& c : tabrix::LiveControls()) live.push_back(c);
  container.reset();
  ownGrid.reset();
  for (HWND w : windows) EXPECT_FALSE(IsWindow(w));
  for (const auto& c : tabrix::LiveControls()) {
    auto* control = dynamic_cast<CTabrixCtrl*>(c.get());
    EXPECT_TRUE(control != points && control != xy) << "a closed panel is still live";
  }
  std::size_t left = 0;
  for (const auto& w : live) left += w.expired() ? 0 : 1;
  EXPECT_EQ(left, 0u) << "the closed panels' controls outlived the host";
}

}  // namespace
}  // namespace results_test

namespace results_test {
namespace {

// On a resize the splitter follows the panel's client area as a frame's first pane does, and
// the panes take their shares of the owner's width again (0.5, 0.3 and 0.2, truncated): kept at
// their first widths, a narrowed pane left the callout pane nothing and a widened one gave it
// all the new room.
TEST_F(PlotsTest, OnTheOwnersResizeTheSplitterFollowsAndThePanesKeepTheirShares) {
  CTabrixCtrl* control = Open(standin::MakeSurfacePlot(true, 2));
  auto* panel = Panel<CSVParamsFrame2>(control, 0);
  ASSERT_NE(panel, nullptr);
  RECT site{};
  GetClientRect(GetParent(control->m_hWnd), &site);
  std::vector<LONG> widths;
  for (int grow : {-60, 140}) {
    SetWindowPos(control->m_hWnd, nullptr, 0, 0, site.right + grow, site.bottom + grow / 2, SWP_NOZORDER | SWP_NOMOVE);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    RECT client{}, split{}, owner{};
    panel->GetClientRect(&client);
    GetClientRect(panel->Splitter().m_hWnd, &split);
    control->GetClientRect(&owner);
    widths.push_back(client.right);
    EXPECT_EQ(split.right, client.right) << grow;
    EXPECT_EQ(split.bottom, client.bottom) << grow;
    const auto shares = SurfVolPaneWidths(owner.right - owner.left);
    const std::size_t shown = panel->Splitter().ShownColumns().size();
    ASSERT_GE(shown, 2u);
    for (int c = 0; c < static_cast<int>(shown); ++c) {
      int ideal = 0, min = 0, current = 0;
      panel->Splitter().GetVisibleColumnInfo(c, ideal, min, current);
      EXPECT_EQ(ideal, shares[static_cast<std::size_t>(c)]) << "column " << c << " after " << grow;
    }
  }
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_EQ(widths[1] - widths[0], 200) << "the panel follows its owner";
}


// In a pane too narrow for them, each grid's headers break between their words: every word
// and the lines it makes fit the header cell, and the grid's scroll bar brings every column
// into view; where the headers fit on one line they stay on one line.
TEST_F(PlotsTest, SurfaceHeadersBreakBetweenWordsInANarrowPaneAndTheScrollBarReachesEveryColumn) {
  struct Case {
    int paneWidth;
    bool wrapped[2];  // whether each grid's headers need more than a line
  };
  for (const Case& k : {Case{320, {true, true}}, Case{640, {true, false}}}) {
    container->SetTaskPaneWidth(k.paneWidth);
    const std::u16string site = u"surfaces" + std::u16string(1, static_cast<char16_t>(u'0' + k.paneWidth / 100));
    CTabrixCtrl* control = Open(standin::MakeSurfacePlot(false, 2), site);
    auto* panel = Panel<CSVParamsFrame2>(control, 0);
    ASSERT_NE(panel, nullptr);
    for (int pane = 0; pane < 2; ++pane) {
      SCOPED_TRACE("pane width " + std::to_string(k.paneWidth) + ", grid " + std::to_string(pane));
      ASSERT_NE(panel->GridPane(pane), nullptr);
      auto holder = znq_controls::GridHolderOf(panel->GridPane(pane)->GetControl());
      ASSERT_TRUE(holder && holder->grid);
      FlexGrid::IFlexGrid& grid = *holder->grid;
      ASSERT_GE(grid.GetRows(), 2);
      ASSERT_GE(grid.GetCols(), 2);
      const GridTextMeter meter(grid);
      ASSERT_TRUE(meter.Ready());
      RECT client{};
      GetClientRect(grid.GetHwnd(), &client);
      RECT header{}, data{};
      ASSERT_TRUE(grid.GetCellRect(0, 0, header));
      ASSERT_TRUE(grid.GetCellRect(1, 0, data));
      // Two lines or more for a broken header (the names below may break too, in a narrow grid).
      EXPECT_EQ(header.bottom - header.top >= 2 * meter.Height(L"X", 100), k.wrapped[pane]) << "the header row's height";
      // Each header fits its cell, every word across and the lines they make down (a little
      // inside the cell's edges, as the grid draws it).
      for (int c = 0; c < grid.GetCols(); ++c) {
        const std::wstring text = grid.GetText(0, c).str();
        RECT cell{};
        ASSERT_TRUE(grid.GetCellRect(0, c, cell)) << c;
        const LONG room = cell.right - cell.left - 5;
        for (const auto& word : WordsOf(text)) EXPECT_LE(meter.Width(word), room) << "a word of \"" << text.c_str() << "\"";
        EXPECT_LE(meter.Height(text, room), cell.bottom - cell.top) << "the lines of \"" << text.c_str() << "\"";
      }
      // The scroll bar brings each column into view; a header of more than a line shows there
      // on more than a line.
      const LONG line = meter.Height(L"X", 100);
      const auto unreached = ScrollThroughColumns(grid, [&](int c, const RECT& cell, const QImage& drawn) {
        const std::wstring text = grid.GetText(0, c).str();
        if (meter.Width(text) <= cell.right - cell.left - 5) return;
        LONG first = -1, last = -1;
        for (LONG y = cell.top + 1; y < cell.bottom - 1; ++y)
          for (LONG x = cell.left + 2; x < std::min(cell.right, client.right) - 2; ++x)
            if (qGray(drawn.pixel(x, y)) < 110) {
              if (first < 0) first = y;
              last = y;
              break;
            }
        EXPECT_GT(last - first, line) << "\"" << text.c_str() << "\" drawn on more than a line";
      });
      EXPECT_TRUE(unreached.empty()) << "columns the scroll bar does not bring into view: " << unreached.size();
    }
  }
}

// In a pane too narrow for a grid's first column beside a word of the next column's header, the
// first column's names break between their words: each name's words and lines fit its cell,
// and the next column shows its header's longest word within the grid. Widened again, the same
// grid (not filled again) shows its names on one line.
TEST_F(PlotsTest, ANarrowGridBreaksItsNamesAndTakesThemBackToOneLineWhenWidened) {
  container->SetTaskPaneWidth(320);
  CTabrixCtrl* control = Open(standin::MakeSurfacePlot(false, 2));
  auto* panel = Panel<CSVParamsFrame2>(control, 0);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GridPane(1), nullptr);
  auto holder = znq_controls::GridHolderOf(panel->GridPane(1)->GetControl());
  ASSERT_TRUE(holder && holder->grid);
  FlexGrid::IFlexGrid& grid = *holder->grid;
  ASSERT_GE(grid.GetRows(), 2);
  ASSERT_GE(grid.GetCols(), 2);
  const GridTextMeter meter(grid);
  ASSERT_TRUE(meter.Ready());
  auto longestName = [&] {
    LONG widest = 0;
    for (int r = 1; r < grid.GetRows(); ++r) widest = std::max(widest, meter.Width(grid.GetText(r, 0).str()));
    return widest;
  };
  RECT client{}, names{}, values{};
  GetClientRect(grid.GetHwnd(), &client);
  ASSERT_TRUE(grid.GetCellRect(0, 0, names));
  ASSERT_TRUE(grid.GetCellRect(0, 1, values));
  ASSERT_GT(longestName() + (values.right - values.left), client.right) << "the pane is narrow for the grid";
  for (int r = 1; r < grid.GetRows(); ++r) {
    const std::wstring name = grid.GetText(r, 0).str();
    RECT cell{};
    ASSERT_TRUE(grid.GetCellRect(r, 0, cell));
    for (const auto& word : WordsOf(name)) EXPECT_LE(meter.Width(word), cell.right - cell.left - 5) << name.c_str();
    EXPECT_LE(meter.Height(name, cell.right - cell.left - 5), cell.bottom - cell.top) << name.c_str();
  }
  LONG headerWord = 0;
  for (const auto& word : WordsOf(grid.GetText(0, 1).str())) headerWord = std::max(headerWord, meter.Width(word));
  EXPECT_LE(names.right + headerWord + 5, client.right) << "the next column's header word in view";

  container->SetTaskPaneWidth(900);
  ui::test::Pump();
  GetClientRect(grid.GetHwnd(), &client);
  ASSERT_LT(longestName() * 2, client.right) << "the pane is wide for the grid";
  const LONG line = meter.Height(L"X", 100);
  for (int r = 1; r < grid.GetRows(); ++r) {
    RECT cell{};
    ASSERT_TRUE(grid.GetCellRect(r, 0, cell));
    EXPECT_GE(cell.right - cell.left - 5, meter.Width(grid.GetText(r, 0).str())) << r;
    EXPECT_LT(cell.bottom - cell.top, 2 * line) << "row " << r << " on one line";
  }
}

// A grid filled again after it was made wider keeps its headers on one line: the header row
// broken at the narrow fill is one line high again.
TEST_F(PlotsTest, AGridFilledAgainWiderTakesItsHeadersBackToOneLine) {
  HWND window = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  CMVFlexGrid holder;
  ASSERT_TRUE(holder.Create(mfc::CWnd::FromHandle(window)));
  znq_rpr::ResultsTable table;
  table.header = {L"Surface", L"Average temperature [\u00B0C]"};
  table.rows = {{L"Fin tips", L"23.88"}, {L"Base sides", L"26.66"}};
  const auto headerTaller = [&](int width) {
    holder.grid->Move(0, 0, width, 200);
    results_panel::FillGridFromTable(holder, table);
    RECT header{}, data{};
    EXPECT_TRUE(holder.grid->GetCellRect(0, 0, header));
    EXPECT_TRUE(holder.grid->GetCellRect(1, 0, data));
    return header.bottom - header.top > data.bottom - data.top;
  };
  EXPECT_TRUE(headerTaller(120)) << "broken in a narrow grid";
  EXPECT_FALSE(headerTaller(600)) << "on one line in a wide one";
  EXPECT_TRUE(headerTaller(120)) << "and broken again";
  holder.grid.reset();
  DestroyWindow(window);
}

}  // namespace
}  // namespace results_test
