#include "panels/study/plots_tab.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "panels/host/tabrix_app.h"
#include "panels/study/study_tabs.h"
#include "platform/core/core_interfaces.h"
#include "platform/units/units_converter.h"
#include "platform/comctl/comctl_basic.h"
#include "study/controller/vantor_plots.h"

namespace ParametricStudy {

namespace {

constexpr int kPlotsToolbarMinWidth = 360;
constexpr int kPlotsToolbarHeight = 22;
const wchar_t* const kPlotsAxisLabels[4] = {L"X", L"Y", L"X", L"Y"};

// A design is drawn as a small cross: two strokes, each ended by a gap in the line.
void AddPlotCross(znq_controls::ChartSeries& s, double x, double y, double dx, double dy) {
  const double gap = std::numeric_limits<double>::quiet_NaN();
  for (const auto& [ax, ay, bx, by] : {std::array<double, 4>{x - dx, y, x + dx, y}, {x, y - dy, x, y + dy}}) {
    s.x.insert(s.x.end(), {ax, bx, gap});
    s.y.insert(s.y.end(), {ay, by, gap});
  }
}

// The cross's half size: a little over a percent of the range, or of the value when all are one.
double PlotCrossSize(double lo, double hi) {
  const double span = hi - lo;
  return span > 0 ? span * 0.012 : std::max(std::fabs(hi), 1.0) * 0.012;
}

// The design a plotted value belongs to: the value of the design-number axis, the last choice.
long PlotDesignOf(const std::vector<znq_controls::ChartAxisPtr>& axes, std::size_t i) {
  if (axes.empty() || !axes.back() || i >= axes.back()->Values().size()) return 0;
  return std::lround(axes.back()->Values()[i].value);
}

std::wstring PlotLabelOf(const znq_controls::AXIS_VALUE& value) { return value.label ? *value.label : std::wstring(); }

// The results object a picked design's item is tied to: the post-processor's object 0.
std::shared_ptr<void> PlotResultsObject() {
  platform::core::IZNQSystem* core = platform::core::ZNQInstance();
  const auto postprocessor = core ? core->GetPostprocessor() : nullptr;
  return postprocessor ? std::shared_ptr<void>(postprocessor->GetObject(0)) : nullptr;
}

}  // namespace

VANTORPlotsTab::VANTORPlotsTab(Tab& page, IZNQParametricStudyVANTORPlots* plots, UnitsSource units,
                               boost::shared_ptr<IZNQViewService> view)
    : m_page(page), m_plots(plots), m_unitsSource(std::move(units)), m_view(std::move(view)) {}

VANTORPlotsTab::~VANTORPlotsTab() {
  m_pointTokens.clear();
  m_view.reset();
  m_points.reset();
  m_designs.reset();
  for (auto& chart : m_dependency) chart.reset();
  if (m_content && IsWindow(m_content)) {
    RemoveWindowSubclass(m_content, &ContentProc, 0);
    DestroyWindow(m_content);
  }
}

bool VANTORPlotsTab::CreateContent(HWND page, HWND toolbar, const boost::any& units) {
  if (!page) return false;
  if (m_content) return true;
  m_pageWindow = page;
  m_toolbar = toolbar;
  m_content = CreateWindowExW(WS_EX_CONTROLPARENT, L"Static", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10,
                              10, page, nullptr, nullptr, nullptr);
  if (!m_content) return false;
  SetWindowSubclass(m_content, &ContentProc, 0, reinterpret_cast<DWORD_PTR>(this));
  for (int axis = 0; axis < 4; ++axis) {
    m_axisLabels[axis] = CreateWindowExW(0, L"Static", kPlotsAxisLabels[axis], WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                         m_content, nullptr, nullptr, nullptr);
    m_axisLists[axis] =
        CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0,
                        0, 10, 200, m_content, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstAxisId + axis)),
                        nullptr, nullptr);
    if (!m_axisLabels[axis] || !m_axisLists[axis]) return false;
  }
  for (HWND& pane : m_chartPanes) {
    pane = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_content, nullptr, nullptr,
                           nullptr);
    if (!pane) return false;
  }
  int first = 0, second = 0;
  const bool styled = TabrixApp().GetStyleColors(first, second);
  auto make = [&](HWND pane) {
    auto chart = znq_controls::CreateChartCtrl(boost::any(pane), units);
    if (!chart) return chart;
    chart->SetAutoFit(true);
    chart->SetChartOption(true);  // the legend names the categories
    if (styled) {
      chart->SetColors(first, second);
      chart->SetTextColor(static_cast<int>(TabrixApp().GetDefaultFontSettings().color));
    }
    chart->Show(true);
    return chart;
  };
  m_dependency[0] = make(m_chartPanes[0]);
  m_dependency[1] = make(m_chartPanes[1]);
  m_designs = make(m_chartPanes[2]);
  m_points = make(m_chartPanes[3]);
  if (m_points) m_points->SetChartOption(false);
  return m_dependency[0] && m_dependency[1] && m_designs && m_points;
}

void VANTORPlotsTab::Layout(int width, int height) {
  int top = 3;
  if (m_toolbar && IsWindow(m_toolbar)) {
    // The row keeps its smallest width and overhangs a narrower page.
    MoveWindow(m_toolbar, 3, 3, std::max(kPlotsToolbarMinWidth, width - 6), kPlotsToolbarHeight, TRUE);
    top = kPlotsToolbarHeight + 6;
  }
  if (m_content) MoveWindow(m_content, 0, top, std::max(0, width), std::max(0, height - top), TRUE);
  LayoutContent();
}

void VANTORPlotsTab::LayoutContent() {
  if (!m_content) return;
  RECT client{};
  GetClientRect(m_content, &client);
  const int w = client.right, h = client.bottom;
  const int half = w / 2;
  // Each plot's two lists stand above it: its abscissa's, then its ordinate's.
  for (int axis = 0; axis < 4; ++axis) {
    const int plotLeft = axis < 2 ? 0 : half;
    const int slot = (axis < 2 ? half : w - half) / 2;
    const int left = plotLeft + (axis % 2) * slot + 4;
    MoveWindow(m_axisLabels[axis], left, 6, 16, 16, TRUE);
    MoveWindow(m_axisLists[axis], left + 18, 2, std::max(40, slot - 26), 200, TRUE);
  }
  const int plotsTop = kAxisRowHeight;
  const int plotsHeight = std::max(0, (h - plotsTop) * 3 / 5);
  MoveWindow(m_chartPanes[0], 0, plotsTop, half, plotsHeight, TRUE);
  MoveWindow(m_chartPanes[1], half, plotsTop, w - half, plotsHeight, TRUE);
  const int lowerHeight = std::max(0, h - plotsTop - plotsHeight);
  MoveWindow(m_chartPanes[2], 0, plotsTop + plotsHeight, half, lowerHeight, TRUE);
  MoveWindow(m_chartPanes[3], half, plotsTop + plotsHeight, w - half, lowerHeight, TRUE);
}

LRESULT CALLBACK VANTORPlotsTab::ContentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<VANTORPlotsTab*>(ref);
  if (msg == WM_COMMAND && HIWORD(wp) == CBN_SELCHANGE) {
    const int axis = static_cast<int>(LOWORD(wp)) - kFirstAxisId;
    if (axis >= 0 && axis < 4) {
      self->AxisChosen(axis);
      return 0;
    }
  }
  if (msg == WM_SIZE) {
    const LRESULT r = DefSubclassProc(h, msg, wp, lp);
    self->LayoutContent();
    return r;
  }
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(h, &ContentProc, 0);
    self->m_content = nullptr;
    self->m_axisLists = {};
    self->m_axisLabels = {};
    self->m_chartPanes = {};
  }
  return DefSubclassProc(h, msg, wp, lp);
}

void VANTORPlotsTab::OnTabSelected() {
  if (m_pageWindow) {
    RECT r{};
    GetClientRect(m_pageWindow, &r);
    Layout(r.right, r.bottom);
  }
  m_page.OnTabSelected();
  Refresh();
}

void VANTORPlotsTab::Refresh() {
  if (!m_plots || !m_content) return;
  ++m_refreshes;
  m_units = m_unitsSource ? m_unitsSource() : nullptr;
  m_charts = m_plots->BuildCharts();
  // The controller gives axes 3, 2, 1, 0; the lists take them from axis 0.
  const std::array<int, 4> given = m_plots->GetAxes();
  for (int axis = 0; axis < 4; ++axis) m_axes[axis] = given[3 - axis];
  m_choices.clear();
  if (!m_charts.empty() && m_charts[0] && !m_charts[0]->Series().empty())
    for (const auto& axis : m_charts[0]->Series().front()->Axes()) m_choices.push_back(axis->Caption());
  for (int axis = 0; axis < 4; ++axis) {
    HWND list = m_axisLists[axis];
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const auto& choice : m_choices) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.c_str()));
    const int shown = m_axes[axis] >= 0 && m_axes[axis] < static_cast<int>(m_choices.size()) ? m_axes[axis] : -1;
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
  }
  DrawDependency(0);
  DrawDependency(1);
  DrawDesigns();
  DrawPoints();
  RegisterPointEvents();
}

void VANTORPlotsTab::RegisterPointEvents() {
  // Every plot keeps its registrations (a click in any plot is heard), until the next rebuild
  // replaces them all.
  m_pointTokens.clear();
  for (znq_controls::IZNQChartCtrl* chart : {DependencyPlot(0), DependencyPlot(1), PointsChart()}) {
    if (!chart) continue;
    for (const auto& plot : chart->GetPlots()) {
      if (!plot) continue;
      const boost::weak_ptr<znq_controls::IZNQChartPlot> weak = plot;
      m_pointTokens.push_back(plot->AddPointHandler([this, weak](long argument) { PointPicked(weak, argument); }));
      m_pointTokens.push_back(plot->AddPlaceHandler([this, weak](double a, double b) { PlacePicked(weak, a, b); }));
    }
  }
}

void VANTORPlotsTab::PointPicked(const boost::weak_ptr<znq_controls::IZNQChartPlot>& plot, long argument) {
  const auto live = plot.lock();
  if (!live) return;
  const auto item = live->GetItem(argument, &PlotResultsObject);
  if (!item || !m_view) return;
  boost::shared_ptr<IZNQViewResults> results;
  m_view->GetResults(results);
  if (results) results->ShowPointItem(item);
}

void VANTORPlotsTab::PlacePicked(const boost::weak_ptr<znq_controls::IZNQChartPlot>& plot, double a, double b) {
  const auto live = plot.lock();
  if (!live) return;
  const auto item = live->GetItemAt(a, b);
  if (!item || !m_view) return;
  boost::shared_ptr<IZNQViewResults> results;
  m_view->GetResults(results);
  if (results) results->ShowPlaceItem(item);
}

void VANTORPlotsTab::AxisChosen(int axis) {
  const int choice = static_cast<int>(SendMessageW(m_axisLists[axis], CB_GETCURSEL, 0, 0));
  if (choice < 0 || choice == m_axes[axis]) return;
  m_axes[axis] = choice;
  if (m_plots) m_plots->SetAxis(choice, axis);
  DrawDependency(axis / 2);
}

void VANTORPlotsTab::DrawDependency(int which) {
  znq_controls::IZNQChartCtrl* chart = DependencyPlot(which);
  if (!chart) return;
  std::vector<znq_controls::ChartSeries> drawn;
  const int xChoice = m_axes[which * 2], yChoice = m_axes[which * 2 + 1];
  const int choices = static_cast<int>(m_choices.size());
  if (m_charts.empty() || !m_charts[0] || xChoice < 0 || yChoice < 0 || xChoice >= choices || yChoice >= choices) {
    chart->SetCharts(drawn);
    chart->SetTitles(L"", L"");
    return;
  }
  // The points in display units; the ranges over every category, for crosses of one size.
  const auto& first = m_charts[0]->Series().front()->Axes();
  const int xKind = first.at(xChoice)->UnitKind(), yKind = first.at(yChoice)->UnitKind();
  std::vector<std::vector<std::pair<double, double>>> points;
  std::vector<std::vector<znq_controls::ChartPickPoint>> pickable;
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (const auto& series : m_charts[0]->Series()) {
    const auto& xs = series->Axes().at(xChoice)->Values();
    const auto& ys = series->Axes().at(yChoice)->Values();
    auto& shown = points.emplace_back();
    auto& picks = pickable.emplace_back();
    for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
      const double x = ToDisplay(xKind, xs[i].value), y = ToDisplay(yKind, ys[i].value);
      shown.emplace_back(x, y);
      picks.push_back({x, y, PlotDesignOf(series->Axes(), i), PlotLabelOf(xs[i])});
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  const double dx = PlotCrossSize(x0, x1), dy = PlotCrossSize(y0, y1);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const auto& series = m_charts[0]->Series()[k];
    znq_controls::ChartSeries s;
    s.name = series->Name();
    s.colour = static_cast<COLORREF>(series->Colour());
    for (const auto& [x, y] : points[k]) AddPlotCross(s, x, y, dx, dy);
    s.picks = std::move(pickable[k]);
    drawn.push_back(std::move(s));
  }
  chart->SetCharts(drawn);
  chart->SetTitles(AxisTitle(xChoice), AxisTitle(yChoice));
}

double VANTORPlotsTab::ToDisplay(int unitKind, double value) const {
  bool converted = false;
  double shown = value;
  if (m_units && m_units->ToDisplay(static_cast<QJUnitsEnum>(unitKind), shown, converted) == 0 && converted)
    return shown;
  return value;
}

std::wstring VANTORPlotsTab::AxisTitle(int choice) const {
  std::wstring title = m_choices.at(static_cast<std::size_t>(choice));
  CZNQString unit;
  if (m_units && !m_charts.empty() && m_charts[0] && !m_charts[0]->Series().empty() &&
      m_units->UnitsText(static_cast<QJUnitsEnum>(m_charts[0]->Series().front()->Axes().at(choice)->UnitKind()),
                         unit) == 0 &&
      !unit.str().empty())
    title += L" [" + unit.str() + L"]";
  return title;
}

void VANTORPlotsTab::DrawDesigns() {
  if (!m_designs) return;
  std::vector<znq_controls::ChartSeries> drawn;
  if (m_charts.size() > 1 && m_charts[1]) {
    const auto& axes = m_charts[1]->Axes();
    // Each quantity scaled to its own range over the designs, so that all fit one scale.
    std::vector<std::pair<double, double>> ranges(axes.size(), {INFINITY, -INFINITY});
    auto axisOf = [&](const std::wstring& caption) {
      for (std::size_t k = 0; k < axes.size(); ++k)
        if (axes[k].first == caption) return static_cast<int>(k);
      return -1;
    };
    for (const auto& curve : m_charts[1]->Curves())
      for (const auto& [caption, value] : curve->Points())
        if (const int k = axisOf(caption); k >= 0)
          ranges[k] = {std::min(ranges[k].first, value), std::max(ranges[k].second, value)};
    for (const auto& curve : m_charts[1]->Curves()) {
      znq_controls::ChartSeries s;
      s.name = curve->Name();
      s.colour = static_cast<COLORREF>(curve->Colour());
      std::vector<double> scaled(axes.size(), std::numeric_limits<double>::quiet_NaN());
      for (const auto& [caption, value] : curve->Points())
        if (const int k = axisOf(caption); k >= 0) {
          const double span = ranges[k].second - ranges[k].first;
          scaled[k] = span > 0 ? (value - ranges[k].first) / span : 0.5;
        }
      for (std::size_t k = 0; k < axes.size(); ++k) {
        s.x.push_back(static_cast<double>(k + 1));
        s.y.push_back(scaled[k]);
      }
      drawn.push_back(std::move(s));
    }
    std::wstring names;
    for (const auto& [caption, kind] : axes) names += (names.empty() ? L"" : L" | ") + caption;
    m_designs->SetChartOption(drawn.size() <= 8);  // a legend only while it stays readable
    m_designs->SetCharts(drawn);
    m_designs->SetTitles(names, L"");
    return;
  }
  m_designs->SetCharts(drawn);
  m_designs->SetTitles(L"", L"");
}

void VANTORPlotsTab::DrawPoints() {
  if (!m_points) return;
  std::vector<znq_controls::ChartSeries> drawn;
  const znq_controls::ChartSeriesPtr set = m_charts.size() > 2 && m_charts[2] ? m_charts[2]->GetPointSet() : nullptr;
  std::wstring names;
  if (set && set->Axes().size() > 1) {
    // Every quantity but the design number, each value scaled to the quantity's range over the
    // designs, at the quantity's place on the abscissa.
    const auto& axes = set->Axes();
    znq_controls::ChartSeries s;
    s.name = set->Name();
    s.colour = static_cast<COLORREF>(set->Colour());
    const double dx = PlotCrossSize(1, static_cast<double>(axes.size() - 1)), dy = PlotCrossSize(0, 1);
    for (std::size_t k = 0; k + 1 < axes.size(); ++k) {
      const auto& values = axes[k]->Values();
      double lo = INFINITY, hi = -INFINITY;
      for (const auto& v : values) lo = std::min(lo, v.value), hi = std::max(hi, v.value);
      for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = static_cast<double>(k + 1);
        const double y = hi > lo ? (values[i].value - lo) / (hi - lo) : 0.5;
        AddPlotCross(s, x, y, dx, dy);
        s.picks.push_back({x, y, PlotDesignOf(axes, i), PlotLabelOf(values[i])});
      }
      names += (names.empty() ? L"" : L" | ") + axes[k]->Caption();
    }
    drawn.push_back(std::move(s));
  }
  m_points->SetCharts(drawn);
  m_points->SetTitles(names, L"");
}

}  // namespace ParametricStudy
