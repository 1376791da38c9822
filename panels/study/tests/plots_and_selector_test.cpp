// The plots page, the run-count selector and the page toolbars' wiring, over the real controller
// and the stand-in core: the plots drawn from the controller's for the solved designs, an axis
// picked in its list going back to the controller, the selector's list and a pick in it reaching
// the controller, the experiment box on the calibration toolbar's row and the toolbars answered
// as the panel's own windows.
#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "panels/host/tabrix_app.h"
#include "panels/study/tests/panel_fixture.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/input.h"
#include "study/controller/vantor_plots.h"
#include "study/run/scenario.h"
#include "study/run/scenario_table.h"

using namespace ParametricStudy;

namespace {

RECT RectIn(HWND window, HWND parent) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The designs a pane of the chart draws: one point each.
std::size_t PointCount(const znq_controls::ChartSeries& s) { return std::min(s.x.size(), s.y.size()); }

std::vector<std::pair<double, double>> PointsOf(const znq_controls::ChartSeries& s) {
  std::vector<std::pair<double, double>> out;
  for (std::size_t i = 0; i < PointCount(s); ++i) out.emplace_back(s.x[i], s.y[i]);
  return out;
}

// The panes of the page's chart: the dependency plots of axes 0 and 1 (0) and 2 and 3 (1), the
// designs chart (2) and the all-points chart (3).
znq_controls::IZNQChartCtrl* Pane(VANTORPlotsTab& page, std::size_t k) {
  if (!page.Chart()) return nullptr;
  const auto panes = host::ChartPanes(*page.Chart());
  return k < panes.size() ? panes[k].get() : nullptr;
}
znq_controls::IZNQChartCtrl* DependencyPlot(VANTORPlotsTab& page, int which) {
  return Pane(page, static_cast<std::size_t>(which));
}
HWND AxisChoice(VANTORPlotsTab& page, int axis) {
  return page.Chart() ? host::ChartAxisChoice(*page.Chart(), axis) : nullptr;
}
int ChoiceCount(VANTORPlotsTab& page) {
  return static_cast<int>(SendMessageW(AxisChoice(page, 0), CB_GETCOUNT, 0, 0));
}

class PlotsPage : public StudyPanelTest {
 public:
  // The 3x3 design with rows solved: row r's goal value is 300 + 10 r.
  void OpenSolved(const std::vector<int>& rows) {
    ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
    CScenarioTable& table = study->GetScenarioTable();
    ASSERT_GT(table.GetGoalCount(), 0);
    for (int r : rows) {
      auto s = table.GetScenario(r);
      ASSERT_TRUE(s);
      for (std::size_t g = 0; g < s->goalValues.size(); ++g) {
        s->goalValues[g]->state = 1;
        s->goalValues[g]->value = 300 + 10 * r + static_cast<double>(g);
      }
      s->SetStatus(kSolved);
    }
  }
  IZNQParametricStudyVANTORPlots& Plots() { return *study->GetVantorPlots(); }
};

// ---- the plots page ------------------------------------------------------------------------------

TEST_F(PlotsPage, SelectingThePageDrawsTheSolvedDesignsOnTheControllersAxes) {
  ASSERT_NO_FATAL_FAILURE(OpenSolved({0, 4, 8}));
  const auto& strip = frame->Strip();
  ASSERT_NE(std::find(strip.begin(), strip.end(), static_cast<int>(tabPlots)), strip.end());
  frame->ClickTab(tabPlots);
  EXPECT_EQ(study->GetCurrentTab(), tabPlots) << "the controller heard of the selection";
  VANTORPlotsTab& page = frame->Plots();
  EXPECT_EQ(page.Refreshes(), 1);

  // The lists offer the goals, the parameters and the design number, and show the controller's
  // axes from axis 0 on (it gives them from axis 3 down).
  CScenarioTable& table = study->GetScenarioTable();
  const int choices = table.GetGoalCount() + table.GetParameterCount() + 1;
  ASSERT_EQ(ChoiceCount(page), choices);
  const std::array<int, 4> given = Plots().GetAxes();
  for (int axis = 0; axis < 4; ++axis) {
    HWND list = AxisChoice(page, axis);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), choices);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), given[3 - axis]) << "axis " << axis;
    EXPECT_EQ(page.Chart()->GetAxis(axis), given[3 - axis]);
  }

  // The first plot: axis 1 over axis 0, the three solved rows as points among the categories.
  const auto drawn = DependencyPlot(page, 0)->GetCharts();
  ASSERT_EQ(drawn.size(), 3u) << "Pareto, feasible and outside the bounds";
  std::size_t points = 0;
  for (const auto& s : drawn) points += PointCount(s);
  EXPECT_EQ(points, 3u);
  // Axis 0 is the first parameter, axis 1 the first goal: the rows' own values, in the study's
  // display units (the goal's kelvins shown in degrees Celsius).
  const auto chartData = Plots().BuildCharts();
  const auto units = study->GetUnitsConverter();
  ASSERT_TRUE(units);
  auto shown = [&](int kind, double value) {
    bool converted = false;
    EXPECT_EQ(units->ToDisplay(kind, value, converted), 0);
    return value;
  };
  std::vector<std::pair<double, double>> expected;
  for (int r : {0, 4, 8}) {
    const auto param = boost::dynamic_pointer_cast<CNumericParamValue>(table.GetScenario(r)->GetParameterValue(0));
    ASSERT_TRUE(param);
    expected.emplace_back(shown(table.GetParameter(0)->GetUnitsType(), param->GetDouble()),
                          shown(static_cast<int>(table.GetGoal(0)->GetUnitKind()), 300.0 + 10 * r));
  }
  EXPECT_NEAR(expected.front().second, 300.0 - 273.15, 1e-9);
  std::vector<std::pair<double, double>> centres;
  for (const auto& s : drawn)
    for (const auto& c : PointsOf(s)) centres.push_back(c);
  std::sort(centres.begin(), centres.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(centres.size(), expected.size());
  for (std::size_t i = 0; i < centres.size(); ++i) {
    EXPECT_NEAR(centres[i].first, expected[i].first, 1e-9);
    EXPECT_NEAR(centres[i].second, expected[i].second, 1e-9);
  }
  // The designs chart: one line per solved row over every goal and parameter, scaled to 0..1.
  const auto designs = Pane(page, 2)->GetCharts();
  ASSERT_EQ(designs.size(), 3u);
  for (const auto& line : designs) {
    EXPECT_EQ(static_cast<int>(line.x.size()), choices - 1);
    for (double y : line.y) EXPECT_TRUE(y >= 0 && y <= 1) << y;
  }
  EXPECT_EQ(chartData.size(), 3u);

  // Selecting the page again rebuilds it, with a row solved since.
  frame->ClickTab(tabInput);
  auto more = table.GetScenario(2);
  for (auto& g : more->goalValues) g->state = 1, g->value = 320;
  more->SetStatus(kSolved);
  frame->ClickTab(tabPlots);
  EXPECT_EQ(page.Refreshes(), 2);
  points = 0;
  for (const auto& s : DependencyPlot(page, 0)->GetCharts()) points += PointCount(s);
  EXPECT_EQ(points, 4u);
}

// Every type that shows the page draws what its controller's plots hold.
TEST_F(PlotsPage, EachTypeWithThePageDrawsItsSolvedRows) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  // The design's points, for the engine, which starts without rows and adds the designs it picks.
  std::vector<CScenario::ParameterValues> points;
  for (int r = 0; r < study->GetScenarioTable().GetScenarioCount(); ++r)
    points.push_back(study->GetScenarioTable().GetScenario(r)->parameterValues);
  for (VaristadMode mode : {modeWhatIf, modeVANTOR, modeDesignOfExperiments}) {
    frame->Handler()->SetStudyMode(mode);
    ASSERT_EQ(frame->StudyType(), mode);
    const auto& strip = frame->Strip();
    ASSERT_NE(std::find(strip.begin(), strip.end(), static_cast<int>(tabPlots)), strip.end()) << mode;
    CScenarioTable& table = study->GetScenarioTable();
    if (table.GetScenarioCount() == 0)
      for (const auto& values : points) table.AddScenario(table.CreateScenario(values));
    int solved = 0;
    for (int r = 0; r < table.GetScenarioCount(); r += 2, ++solved) {
      auto s = table.GetScenario(r);
      for (auto& g : s->goalValues) g->state = 1, g->value = 300 + r;
      s->SetStatus(kSolved);
    }
    ASSERT_GT(solved, 0) << "mode " << mode << " kept no rows";
    frame->ClickTab(tabPlots);
    std::size_t points = 0;
    for (const auto& c : DependencyPlot(frame->Plots(), 0)->GetCharts()) points += PointCount(c);
    EXPECT_EQ(static_cast<int>(points), solved) << "mode " << mode;
    EXPECT_EQ(static_cast<int>(Pane(frame->Plots(), 2)->GetCharts().size()), solved) << "mode " << mode;
    frame->ClickTab(tabInput);
  }
}

TEST_F(PlotsPage, AnAxisPickedInItsListGoesBackToTheController) {
  ASSERT_NO_FATAL_FAILURE(OpenSolved({1, 2, 3}));
  frame->ClickTab(tabPlots);
  VANTORPlotsTab& page = frame->Plots();
  const int design = ChoiceCount(page) - 1;
  HWND list = AxisChoice(page, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(page.Chart()->GetAxis(0), design);
  // The user opens the list and picks its last entry, the design number.
  ui::test::Input::Click(ui::test::Input::At(list, 10, 8));
  ui::test::Input::Key(VK_END);
  ui::test::Input::Key(VK_RETURN);
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), design);
  EXPECT_EQ(page.Chart()->GetAxis(0), design);
  EXPECT_EQ(Plots().GetAxes()[3], design) << "the controller keeps axis 0";
  // The first plot now has the design numbers along its abscissa.
  std::vector<double> xs;
  for (const auto& s : DependencyPlot(page, 0)->GetCharts())
    for (const auto& c : PointsOf(s)) xs.push_back(c.first);
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<double>{2, 3, 4}));
  // The second plot keeps its axes.
  EXPECT_EQ(Plots().GetAxes()[1], page.Chart()->GetAxis(2));
}

TEST_F(PlotsPage, WithoutSolvedRowsThePlotsAreEmptyAndTheToolbarKeepsItsWidth) {
  ASSERT_NO_FATAL_FAILURE(OpenSolved({}));
  frame->ClickTab(tabPlots);
  VANTORPlotsTab& page = frame->Plots();
  for (int which : {0, 1}) {
    std::size_t points = 0;
    for (const auto& s : DependencyPlot(page, which)->GetCharts()) points += PointCount(s);
    EXPECT_EQ(points, 0u);
  }
  EXPECT_TRUE(Pane(page, 2)->GetCharts().empty());
  // The toolbar row stays 360 wide on a narrow page; the plots start below it.
  Toolbar* bar = frame->TabToolbar(tabPlots);
  ASSERT_NE(bar, nullptr);
  frame->Layout(300, 500);
  HWND pageWindow = GetParent(bar->m_hWnd);
  const RECT r = RectIn(bar->m_hWnd, pageWindow);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.right - r.left, 360);
  const RECT content = RectIn(page.Content(), pageWindow);
  EXPECT_EQ(content.top, r.bottom - r.top + 6);
  // The plots take the page's whole width (the page area inside the tab strip).
  RECT pageArea{};
  GetClientRect(pageWindow, &pageArea);
  EXPECT_EQ(content.right - content.left, pageArea.right - pageArea.left);
}

// The page's one chart as it is made and as every selection leaves it: the page lays it out
// (no auto-fit), no legend, the designs as points by themselves, lines, shown, no update left
// open; and the controller's axes (given from axis 3 down) on the chart's axes 0 to 3.
TEST_F(PlotsPage, TheChartTakesThePagesFlagsAndTheControllersAxesInAxisOrder) {
  ASSERT_NO_FATAL_FAILURE(OpenSolved({0, 4, 8}));
  VANTORPlotsTab& page = frame->Plots();
  ASSERT_NE(page.Chart(), nullptr);
  struct Flags {
    const char* when;
    std::function<void()> act;
  };
  // Four different quantities asked for, none in the axis' own place.
  const std::array<int, 4> chosen{2, 0, 3, 1};
  const std::vector<Flags> steps{
      {"made", [] {}},
      {"selected",
       [&] {
         for (int axis = 0; axis < 4; ++axis) Plots().SetAxis(chosen[axis], axis);
         frame->ClickTab(tabPlots);
       }},
      {"selected again", [&] {
         frame->ClickTab(tabInput);
         frame->ClickTab(tabPlots);
       }}};
  for (const auto& step : steps) {
    step.act();
    const host::ChartState st = host::ChartStateOf(*page.Chart());
    EXPECT_FALSE(st.autoFit) << step.when;
    EXPECT_FALSE(st.legend) << step.when;
    EXPECT_FALSE(st.joined) << step.when;
    EXPECT_TRUE(st.lines) << step.when;
    EXPECT_TRUE(st.shown) << step.when;
    EXPECT_EQ(st.updates, 0) << step.when;
  }
  // The axes as the controller keeps them (given from axis 3 down), in an order a reversal
  // would show.
  const std::array<int, 4> given = Plots().GetAxes();
  ASSERT_TRUE(given[0] != given[3] || given[1] != given[2]) << "the axes read the same both ways";
  for (int axis = 0; axis < 4; ++axis) {
    EXPECT_EQ(page.Chart()->GetAxis(axis), given[3 - axis]) << "axis " << axis;
    EXPECT_EQ(SendMessageW(AxisChoice(page, axis), CB_GETCURSEL, 0, 0), given[3 - axis]) << "axis " << axis;
  }
  // The passed flags reach the plots of points; the designs chart keeps its lines joined.
  for (std::size_t k : {0u, 1u, 3u}) EXPECT_FALSE(host::ChartStateOf(*Pane(page, k)).joined) << "pane " << k;
  EXPECT_TRUE(host::ChartStateOf(*Pane(page, 2)).joined);
  EXPECT_TRUE(page.AxisRegistered());

  // The chart fills the page below the toolbar row: left 0, top the row's height + 6, to the
  // page's right and bottom.
  frame->Layout(900, 600);
  HWND pageWindow = GetParent(page.Content());
  RECT pageArea{};
  GetClientRect(pageWindow, &pageArea);
  const RECT bar = RectIn(frame->TabToolbar(tabPlots)->m_hWnd, pageWindow);
  const RECT chart = RectIn(page.Content(), pageWindow);
  EXPECT_EQ(chart.left, 0);
  EXPECT_EQ(chart.top, bar.bottom - bar.top + 6);
  EXPECT_EQ(chart.right, pageArea.right);
  EXPECT_EQ(chart.bottom, pageArea.bottom);
}

// A product UI style under colour mode 2 gives the chart its two colours and the font's
// colour; its path object gives the folder, the text before the last separator, unless the
// path starts with it.
class PathStyle : public IZNQProductUIStyle {
 public:
  bool split = false;
  std::wstring path;
  bool hasPath = false;
  bool GetColor(int id, int& colour) override {
    colour = id == 99 ? 0x0A0B0C : id == 100 ? 0x102030 : id == 101 ? 0x405060 : id == 123 ? 0x112233 : 0xFFFFFF;
    return true;
  }
  bool GetFlag(int id, bool& flag) override {
    flag = id == 68 && split;
    return true;
  }
  void GetCadLook(int& look, int& a, int& b) override { look = a = b = 0; }
  void GetIconSize(int& width, int& height) override { width = height = 16; }
  bool GetPath(std::wstring& out) override {
    out = path;
    return hasPath;
  }
};

struct StyleCase {
  const char* what;
  int mode;
  bool split;
  bool hasPath;
  std::wstring path;
  bool coloured;
  COLORREF first, second, text;
  std::wstring folder;
};

TEST_F(PlotsPage, TheStyleGivesTheChartItsColoursFontColourAndFolder) {
  const std::vector<StyleCase> cases{
      {"mode 2, split colours", 2, true, true, L"C:\\Projects\\heat\\sink.prj", true, 0x102030, 0x405060, 0x112233,
       L"C:\\Projects\\heat"},
      {"mode 2, one colour", 2, false, true, L"/srv/studies/sink.prj", true, 0x0A0B0C, 0x0A0B0C, 0x112233,
       L"/srv/studies"},
      {"mode 2, separator first", 2, false, true, L"\\sink.prj", true, 0x0A0B0C, 0x0A0B0C, 0x112233, L""},
      {"mode 2, no path object", 2, false, false, L"C:\\a\\b.prj", true, 0x0A0B0C, 0x0A0B0C, 0x112233, L""},
      {"mode 5: no style colours", 5, true, true, L"C:\\a\\b.prj", false, 0, 0, 0, L"C:\\a"},
  };
  ASSERT_NO_FATAL_FAILURE(OpenSolved({0}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto style = boost::make_shared<PathStyle>();
    style->split = c.split;
    style->hasPath = c.hasPath;
    style->path = c.path;
    const ProductUIStyleProvider previous = SetProductUIStyleProvider([style] { return style; });
    const int mode = TabrixApp().colourMode;
    TabrixApp().colourMode = c.mode;
    struct Restore {
      ProductUIStyleProvider previous;
      int mode;
      ~Restore() {
        SetProductUIStyleProvider(std::move(previous));
        TabrixApp().colourMode = mode;
      }
    } restore{previous, mode};
    // A new panel over the same study reads the style as it makes its chart.
    frame.reset();
    frame = std::make_unique<ParametricStudy::Frame>(container->kept);
    ASSERT_TRUE(frame->Create(host, 1000, 700));
    const host::ChartState st = host::ChartStateOf(*frame->Plots().Chart());
    EXPECT_EQ(st.coloured, c.coloured);
    if (c.coloured) {
      EXPECT_EQ(st.first, c.first);
      EXPECT_EQ(st.second, c.second);
      EXPECT_EQ(st.text, c.text);
    }
    EXPECT_EQ(st.folder, c.folder);
  }
}

// A choice on the chart's axis goes back to the controller once, through the first plot's
// registration, and the chart's plot follows it.
TEST_F(PlotsPage, AChoiceOnTheChartsAxisReachesTheControllerOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenSolved({1, 2, 3}));
  frame->ClickTab(tabPlots);
  VANTORPlotsTab& page = frame->Plots();
  // The chart's plots all report the choice; the page listens on the first alone.
  int heard = 0;
  std::vector<boost::shared_ptr<void>> extra;
  for (const auto& plot : page.Chart()->GetPlots())
    extra.push_back(plot->AddAxisChangeHandler([&](int, int) { ++heard; }));
  ASSERT_EQ(extra.size(), 4u);
  HWND list = AxisChoice(page, 3);
  ASSERT_NE(list, nullptr);
  const int before = Plots().GetAxes()[0];
  ui::test::Input::Click(ui::test::Input::At(list, 10, 8));
  ui::test::Input::Key(before == 0 ? VK_DOWN : VK_HOME);
  ui::test::Input::Key(VK_RETURN);
  const int now = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  ASSERT_NE(now, before);
  EXPECT_EQ(heard, 4) << "every plot reports the one choice";
  EXPECT_EQ(Plots().GetAxes()[0], now) << "the controller keeps axis 3 first";
  EXPECT_EQ(page.Chart()->GetAxis(3), now);
}

// ---- point events of the plots ----------------------------------------------------------------

// Where a chart draws the data point (x, y), on the screen.
POINT ChartScreenPoint(znq_controls::IZNQChartCtrl& chart, double x, double y) {
  boost::any window;
  chart.GetWindow(window);
  POINT at = host::ChartPointAt(chart, x, y);
  ClientToScreen(boost::any_cast<HWND>(window), &at);
  return at;
}

// The pickable point of a design in a chart's drawn series.
std::optional<znq_controls::ChartPickPoint> PickOf(znq_controls::IZNQChartCtrl& chart, long design) {
  for (const auto& s : chart.GetCharts())
    for (const auto& pick : s.picks)
      if (pick.argument == design) return pick;
  return std::nullopt;
}

std::size_t PlotLogCount(const host::ScriptedServices& services, const std::string& text) {
  std::size_t n = 0;
  for (const auto& line : services.log->Lines()) n += line.find(text) != std::string::npos;
  return n;
}

TEST_F(PlotsPage, AClickOnADesignInAPlotShowsThatDesignInTheHostsView) {
  ASSERT_NO_FATAL_FAILURE(OpenSolved({0, 4, 8}));
  const auto services = host::MakeScriptedServices();
  VANTORPlotsTab& page = frame->Plots();
  page.SetViewService(services.view_service);
  frame->ClickTab(tabPlots);
  EXPECT_EQ(page.PointRegistrations(), 8u) << "two for each of the four plots";

  // Design 5 (row 4) in the first dependency plot: its item reaches the view's result object.
  znq_controls::IZNQChartCtrl& plot = *DependencyPlot(page, 0);
  const auto pick = PickOf(plot, 5);
  ASSERT_TRUE(pick);
  ui::test::Input::Click(ChartScreenPoint(plot, pick->x, pick->y));
  ASSERT_EQ(services.view_results->items.size(), 1u);
  EXPECT_TRUE(services.view_results->items[0].first) << "the point's item operation";
  const auto item =
      boost::dynamic_pointer_cast<znq_controls::IZNQChartPlotItem>(services.view_results->items[0].second);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->Argument(), 5);
  EXPECT_EQ(item->Label().substr(item->Label().size() - 2), L" 5");
  EXPECT_EQ(PlotLogCount(services, "view results ShowPointItem point"), 1u);

  // The all-points chart picks its designs too; the result object is asked for each event.
  znq_controls::IZNQChartCtrl& points = *Pane(page, 3);
  const auto nine = PickOf(points, 9);
  ASSERT_TRUE(nine);
  ui::test::Input::Click(ChartScreenPoint(points, nine->x, nine->y));
  ASSERT_EQ(services.view_results->items.size(), 2u);
  EXPECT_EQ(boost::dynamic_pointer_cast<znq_controls::IZNQChartPlotItem>(services.view_results->items[1].second)
                ->Argument(),
            9);
  EXPECT_EQ(PlotLogCount(services, "view service GetResults -> results"), 2u);

  // A place in the second plot off the designs' diagonal: its place item, through the other operation.
  znq_controls::IZNQChartCtrl& second = *DependencyPlot(page, 1);
  const auto drawn = second.GetCharts();
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (const auto& s : drawn)
    for (const auto& p : s.picks)
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  ASSERT_LT(x0, x1);
  ui::test::Input::Click(ChartScreenPoint(second, x0 + (x1 - x0) / 4, y1 - (y1 - y0) / 4));
  ASSERT_EQ(services.view_results->items.size(), 3u);
  EXPECT_FALSE(services.view_results->items[2].first);
  EXPECT_EQ(PlotLogCount(services, "view results ShowPlaceItem place"), 1u);

  // Selecting the page again registers afresh: the registrations are replaced, not added to.
  frame->ClickTab(tabInput);
  frame->ClickTab(tabPlots);
  EXPECT_EQ(page.PointRegistrations(), 8u);
  ui::test::Input::Click(ChartScreenPoint(plot, pick->x, pick->y));
  EXPECT_EQ(services.view_results->items.size(), 4u) << "one event, heard once";
}

TEST_F(PlotsPage, WithoutPlotsNothingIsRegisteredAndAPlaceWithoutItemDoesNothing) {
  // No solved design: the charts have no plot, and nothing is registered.
  ASSERT_NO_FATAL_FAILURE(OpenSolved({}));
  const auto services = host::MakeScriptedServices();
  VANTORPlotsTab& page = frame->Plots();
  page.SetViewService(services.view_service);
  frame->ClickTab(tabPlots);
  EXPECT_TRUE(DependencyPlot(page, 0)->GetPlots().empty());
  EXPECT_EQ(page.PointRegistrations(), 0u);
  ui::test::Input::Click(ChartScreenPoint(*DependencyPlot(page, 0), 0.5, 0.5));
  EXPECT_TRUE(services.view_results->items.empty());

  // One solved design: a click in the plot away from it is a place outside the plotted data,
  // for which the plot gives no item, and the view hears nothing.
  auto s = study->GetScenarioTable().GetScenario(4);
  for (auto& g : s->goalValues) g->state = 1, g->value = 330;
  s->SetStatus(kSolved);
  frame->ClickTab(tabInput);
  frame->ClickTab(tabPlots);
  EXPECT_EQ(page.PointRegistrations(), 8u);
  znq_controls::IZNQChartCtrl& plot = *DependencyPlot(page, 0);
  const auto pick = PickOf(plot, 5);
  ASSERT_TRUE(pick);
  ui::test::Input::Click(ChartScreenPoint(plot, pick->x + 0.5 * std::max(1.0, std::fabs(pick->x)), pick->y));
  EXPECT_TRUE(services.view_results->items.empty());
  EXPECT_EQ(PlotLogCount(services, "view results"), 0u);
  // Without a view service a picked design goes nowhere, quietly.
  page.SetViewService(nullptr);
  ui::test::Input::Click(ChartScreenPoint(plot, pick->x, pick->y));
  EXPECT_TRUE(services.view_results->items.empty());
}

TEST_F(PlotsPage, TheAllPointsChartShowsEverySolvedDesign) {
  ASSERT_NO_FATAL_FAILURE(OpenSolved({0, 4, 8}));
  frame->ClickTab(tabPlots);
  VANTORPlotsTab& page = frame->Plots();
  CScenarioTable& table = study->GetScenarioTable();
  const int quantities = table.GetGoalCount() + table.GetParameterCount();
  const auto drawn = Pane(page, 3)->GetCharts();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(PointCount(drawn[0]), static_cast<std::size_t>(3 * quantities)) << "each design once per quantity";
  std::map<long, int> perDesign;
  for (const auto& p : drawn[0].picks) {
    ++perDesign[p.argument];
    EXPECT_TRUE(p.y >= 0 && p.y <= 1) << p.y;
    EXPECT_TRUE(p.x >= 1 && p.x <= quantities) << p.x;
  }
  EXPECT_EQ(perDesign, (std::map<long, int>{{1, quantities}, {5, quantities}, {9, quantities}}));
  // The picks sit on the drawn points.
  const auto centres = PointsOf(drawn[0]);
  ASSERT_EQ(centres.size(), drawn[0].picks.size());
  for (std::size_t i = 0; i < centres.size(); ++i) {
    EXPECT_NEAR(centres[i].first, drawn[0].picks[i].x, 1e-12);
    EXPECT_NEAR(centres[i].second, drawn[0].picks[i].y, 1e-12);
  }
  // A design solved since is shown at the next selection.
  frame->ClickTab(tabInput);
  auto more = table.GetScenario(2);
  for (auto& g : more->goalValues) g->state = 1, g->value = 320;
  more->SetStatus(kSolved);
  frame->ClickTab(tabPlots);
  EXPECT_EQ(Pane(page, 3)->GetCharts().at(0).picks.size(), static_cast<std::size_t>(4 * quantities));
}

// ---- the run-count selector ------------------------------------------------------------------------

struct SelectorCase {
  const char* what;
  int runs;
  bool allowAll;
  int set;        // SetMaxRuns argument
  long setResult;
  std::vector<std::wstring> items;
  int maxRuns;    // GetMaxRuns afterwards
};

std::vector<std::wstring> SelectorItems(HWND combo) {
  std::vector<std::wstring> out;
  const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    wchar_t text[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.emplace_back(text);
  }
  return out;
}

class RunSelectorWindow : public ::testing::Test {
 public:
  void SetUp() override {
    host = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override { DestroyWindow(host); }
  HWND host = nullptr;
};

TEST_F(RunSelectorWindow, ItemsAndSelectionFollowTheCountAndTheAllItem) {
  const std::vector<SelectorCase> cases = {
      {"1000 takes the last number", 3, false, 1000, 0, {L"1", L"2", L"3"}, 3},
      {"the all item by its index", 3, true, 4, 0, {L"1", L"2", L"3", L"All"}, 1000},
      {"the all item by 1000", 3, true, 1000, 0, {L"1", L"2", L"3", L"All"}, 1000},
      {"beyond the items", 3, false, 4, 11, {L"1", L"2", L"3"}, 1},
      {"below one", 2, false, 0, 11, {L"1", L"2"}, 1},
  };
  for (const auto& c : cases) {
    MaxRunSelector selector;
    ASSERT_TRUE(selector.Create(host)) << c.what;
    selector.SetAllowAll(c.allowAll);
    ASSERT_EQ(selector.SetRunCount(c.runs), 0) << c.what;
    EXPECT_EQ(selector.SetMaxRuns(c.set), c.setResult) << c.what;
    EXPECT_EQ(SelectorItems(selector.Combo()), c.items) << c.what;
    int runs = -1;
    EXPECT_EQ(selector.GetMaxRuns(runs), 0) << c.what;
    EXPECT_EQ(runs, c.maxRuns) << c.what;
  }
}

TEST_F(RunSelectorWindow, AllowingAndRefusingAllAndTheWindowlessAnswers) {
  MaxRunSelector selector;
  int runs = 7;
  EXPECT_EQ(selector.SetRunCount(3), 3) << "no window yet";
  EXPECT_EQ(selector.GetMaxRuns(runs), 3);
  EXPECT_EQ(selector.SetMaxRuns(1), 3);
  EXPECT_EQ(runs, 7);
  ASSERT_TRUE(selector.Create(host));
  EXPECT_EQ(selector.SetRunCount(0), 11);
  EXPECT_EQ(selector.GetMaxRuns(runs), 3) << "nothing to select before a count";
  ASSERT_EQ(selector.SetRunCount(3), 0);
  // Allowed twice: one all item.
  selector.SetAllowAll(true);
  selector.SetAllowAll(true);
  EXPECT_EQ(selector.Entries(), (std::vector<int>{1, 2, 3, 1000}));
  ASSERT_EQ(selector.SetMaxRuns(1000), 0);
  // Refused while selected: the item goes and nothing is selected.
  selector.SetAllowAll(false);
  EXPECT_EQ(selector.Entries(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(selector.GetMaxRuns(runs), 3);
  EXPECT_EQ(runs, 7);
  // A new count selects "1" again.
  ASSERT_EQ(selector.SetMaxRuns(2), 0);
  ASSERT_EQ(selector.SetRunCount(2), 0);
  EXPECT_EQ(selector.GetMaxRuns(runs), 0);
  EXPECT_EQ(runs, 1);
  // The label stands left of the list, both inside the selector.
  RECT label = RectIn(GetDlgItem(selector.Window(), MaxRunSelector::kLabelId), selector.Window());
  RECT combo = RectIn(selector.Combo(), selector.Window());
  EXPECT_LT(label.right, combo.left);
  RECT all{};
  GetClientRect(selector.Window(), &all);
  EXPECT_EQ(combo.right, all.right);
}

TEST_F(PlotsPage, ThePickInTheSelectorsListReachesTheController) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  frame->ClickTab(tabScenarios);
  MaxRunSelector& selector = frame->RunSelector();
  ASSERT_NE(selector.Window(), nullptr);
  EXPECT_TRUE(IsWindowVisible(selector.Window()));
  const std::vector<int> entries = selector.Entries();
  ASSERT_GE(entries.size(), 2u) << "the controller filled the list with the host's runs";
  EXPECT_EQ(study->GetMaxSolvers(), 1);
  // At the right end of the scenario toolbar's row, over it.
  Toolbar* bar = frame->TabToolbar(tabScenarios);
  HWND page = GetParent(bar->m_hWnd);
  ASSERT_EQ(GetParent(selector.Window()), page);
  const RECT row = RectIn(bar->m_hWnd, page), r = RectIn(selector.Window(), page);
  RECT client{};
  GetClientRect(page, &client);
  EXPECT_EQ(r.right, client.right - 3);
  EXPECT_GE(r.top, row.top);
  EXPECT_LE(r.bottom, row.bottom);
  EXPECT_LE(row.right, r.left) << "the toolbar stops short of the selector";
  // The user opens the list and moves down one entry.
  ui::test::Input::Click(ui::test::Input::At(selector.Combo(), 10, 8));
  ui::test::Input::Key(VK_DOWN);
  ui::test::Input::Key(VK_RETURN);
  int runs = 0;
  ASSERT_EQ(selector.GetMaxRuns(runs), 0);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(study->GetMaxSolvers(), 2) << "the controller read the new choice";
  // Goal optimisation hides the selector.
  frame->Handler()->SetStudyMode(modeGoalOptimization);
  EXPECT_FALSE(IsWindowVisible(selector.Window()));
}

// ---- the page toolbars -------------------------------------------------------------------------------

TEST_F(PlotsPage, ThePageToolbarsAreOwnWindowsAndTheBoxSitsOnTheCalibrationRow) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  for (int tab : {tabInput, tabOutput, tabScenarios, tabCriteria, tabCalibration, tabPlots}) {
    Toolbar* bar = frame->TabToolbar(tab);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(frame->IsOwnWindow(bar->m_hWnd)) << "tab " << tab;
    EXPECT_FALSE(frame->IsOwnWindow(GetParent(bar->m_hWnd))) << "the page itself, tab " << tab;
  }
  // The box is the calibration toolbar's child over its separator, as wide as a button's
  // height plus a scroll bar, or as its picture beside its arrow needs when that is wider.
  Toolbar* bar = frame->TabToolbar(tabCalibration);
  HWND box = frame->Calibration().BoxWindow();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GetParent(box), bar->m_hWnd);
  TBBUTTON button{};
  const int index = static_cast<int>(bar->SendMessage(TB_COMMANDTOINDEX, CalibrationTab::kBoxId));
  ASSERT_GE(index, 0);
  ASSERT_TRUE(bar->SendMessage(TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)));
  EXPECT_TRUE(button.fsStyle & BTNS_SEP);
  RECT place{};
  ASSERT_TRUE(bar->SendMessage(TB_GETRECT, CalibrationTab::kBoxId, reinterpret_cast<LPARAM>(&place)));
  const int width = std::max(bar->ButtonHeight() + GetSystemMetrics(SM_CXVSCROLL),
                             frame->Calibration().Box().ButtonLookWidth());
  EXPECT_EQ(place.right - place.left, width);
  const RECT r = RectIn(box, bar->m_hWnd);
  EXPECT_EQ(r.left, place.left);
  EXPECT_EQ(r.top, place.top);
  EXPECT_EQ(r.right - r.left, width);
  // Right of the toolbar's one button, inside the row.
  RECT open{};
  ASSERT_TRUE(bar->SendMessage(TB_GETRECT, 6493, reinterpret_cast<LPARAM>(&open)));
  EXPECT_GE(r.left, open.right);
  RECT row{};
  GetClientRect(bar->m_hWnd, &row);
  EXPECT_LE(place.bottom, row.bottom);
}

}  // namespace
