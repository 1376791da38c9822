/*
 * Shows chart data in four child chart controls: two dependency plots whose axes are picked in
 * combo boxes, the designs as lines, and all quantities as points. SetData keeps the charts, takes
 * the axis captions from the first series and redraws every pane, while SetAxis and Command change
 * one choice and redraw its plot. Choices 0 and 1 are the x and y of plot 0, and 2 and 3 those of
 * plot 1, so axis / 2 names the plot. Plots hands out wrappers that forward to the panes' own
 * plots and carry the axis-change event that Command fires.
 */
#include "platform/host/chart_series_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "platform/comctl/comctl_basic.h"
#include "platform/units/units_converter.h"

namespace host::internal {

using namespace znq_controls;

// A pane's plot as the chart of series hands it out: the pane's own point events, and the
// axis choices of the whole chart.
class ChartSeriesPlot final : public IZNQChartPlot,
                              public boost::enable_shared_from_this<ChartSeriesPlot>,
                              public CZNQAPIBaseClass<ChartSeriesPlot> {
 public:
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQChartPlot>(request); }
  // The forwarding calls answer null while inner is unset, which lasts until
  // ChartSeriesView::Plots has found a plot in the pane.
  boost::shared_ptr<void> AddPointHandler(std::function<void(long)> handler) override {
    return inner ? inner->AddPointHandler(std::move(handler)) : nullptr;
  }
  boost::shared_ptr<void> AddPlaceHandler(std::function<void(double, double)> handler) override {
    return inner ? inner->AddPlaceHandler(std::move(handler)) : nullptr;
  }
  boost::shared_ptr<IZNQChartPlotItem> GetItem(long argument, const ChartResultsProvider& results) override {
    return inner ? inner->GetItem(argument, results) : nullptr;
  }
  boost::shared_ptr<IZNQChartPlotItem> GetItemAt(double a, double b) override {
    return inner ? inner->GetItemAt(a, b) : nullptr;
  }
  // The returned pointer is the subscription: the list keeps only a weak reference, so the handler
  // stops being called once the caller drops what it got.
  boost::shared_ptr<void> AddAxisChangeHandler(std::function<void(int, int)> handler) override {
    if (!handler) return {};
    auto kept = boost::make_shared<std::function<void(int, int)>>(std::move(handler));
    axis_handlers_.push_back(kept);
    return kept;
  }
  void FireAxisChange(int value, int axis) {
    axis_handlers_.erase(std::remove_if(axis_handlers_.begin(), axis_handlers_.end(),
                                        [](const auto& w) { return w.expired(); }),
                         axis_handlers_.end());
    // The handlers are locked into a local list before any is called, so one that subscribes or
    // unsubscribes during the call cannot disturb the loop. A handler dropped meanwhile still gets
    // this event.
    std::vector<boost::shared_ptr<std::function<void(int, int)>>> live;
    for (const auto& w : axis_handlers_)
      if (auto h = w.lock()) live.push_back(std::move(h));
    for (const auto& h : live) (*h)(value, axis);
  }

  boost::shared_ptr<IZNQChartPlot> inner;

 private:
  // Weak, so that the plot does not keep its subscribers alive; expired entries are removed at the
  // next FireAxisChange.
  std::vector<boost::weak_ptr<std::function<void(int, int)>>> axis_handlers_;
};

namespace {

const wchar_t* const kAxisLabels[4] = {L"X", L"Y", L"X", L"Y"};

// The design a plotted value belongs to: the value of the design-number axis, the last one.
long DesignOf(const std::vector<ChartAxisPtr>& axes, std::size_t i) {
  // A missing or too short design axis gives 0 instead of an out-of-range read.
  if (axes.empty() || !axes.back() || i >= axes.back()->Values().size()) return 0;
  return std::lround(axes.back()->Values()[i].value);
}

std::wstring LabelOf(const AXIS_VALUE& value) { return value.label ? *value.label : std::wstring(); }

}  // namespace

ChartSeriesView::ChartSeriesView(HWND chart) : chart_(chart) {
  for (int axis = 0; axis < 4; ++axis) {
    labels_[axis] = CreateWindowExW(0, L"Static", kAxisLabels[axis], WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, chart,
                                    nullptr, nullptr, nullptr);
    // The identifier is kFirstAxisId + axis, 5810 to 5813, which Command turns back into the axis.
    // The height of 200 is that of the dropped-down list, not of the closed box.
    choices_[axis] = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0,
                                     10, 200, chart, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstAxisId + axis)),
                                     nullptr, nullptr);
  }
  for (std::size_t k = 0; k < panes_.size(); ++k) {
    panes_[k] = CreateChartCtrl(boost::any(chart));
    plots_[k] = boost::make_shared<ChartSeriesPlot>();
    // A pane may be null here, so the other methods test each pane before using it. Its wrapper in
    // plots_ exists all the same.
    if (!panes_[k]) continue;
    panes_[k]->SetAutoFit(false);
    panes_[k]->Show(true);
  }
  // The designs chart joins each design's values into its line.
  if (panes_[2]) panes_[2]->SetChartFlag(true);
  SetFlags(false, true, true);
  Layout();
}

ChartSeriesView::~ChartSeriesView() {
  for (auto& pane : panes_) pane.reset();
  // The chart's window destroys its children with itself, so these handles may already be dead
  // when the view goes; IsWindow guards against that.
  for (HWND w : labels_)
    if (w && IsWindow(w)) DestroyWindow(w);
  for (HWND w : choices_)
    if (w && IsWindow(w)) DestroyWindow(w);
}

// Only stores the converter. Values are converted while drawing, so new units show at the next
// SetData or axis change.
void ChartSeriesView::SetUnits(const boost::any& units) { units_ = units; }

// The position in the array decides the use: chart 0 supplies the series of both dependency plots,
// chart 1 the curves of the designs pane, chart 2 the point set. Axis choices survive new data.
void ChartSeriesView::SetData(const znq_shared_array<ChartDataPtr>& charts) {
  charts_ = charts;
  captions_.clear();
  // A null axis still adds an empty caption, which keeps caption indexes equal to axis indexes.
  if (!charts_.empty() && charts_[0] && !charts_[0]->Series().empty())
    for (const auto& axis : charts_[0]->Series().front()->Axes()) captions_.push_back(axis ? axis->Caption() : L"");
  FillChoices();
  DrawDependency(0);
  DrawDependency(1);
  DrawDesigns();
  DrawPoints();
}

void ChartSeriesView::FillChoices() {
  for (int axis = 0; axis < 4; ++axis) {
    HWND list = choices_[axis];
    if (!list) continue;
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const auto& caption : captions_)
      SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
    // A choice beyond the captions shows as no selection (-1) but stays in axes_. With three
    // captions, a stored 5 shows nothing until data with at least six arrive.
    const int shown = axes_[axis] >= 0 && axes_[axis] < static_cast<int>(captions_.size()) ? axes_[axis] : -1;
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
  }
}

// Keeps the value even when no caption matches it yet, so axes may be set before the data. No
// axis-change event is fired: CB_SETCURSEL sends no CBN_SELCHANGE, and handlers hear of user
// choices through Command.
void ChartSeriesView::SetAxis(int axis, int value) {
  if (axis < 0 || axis >= 4) return;
  axes_[axis] = value;
  const int shown = value >= 0 && value < static_cast<int>(captions_.size()) ? value : -1;
  if (choices_[axis]) SendMessageW(choices_[axis], CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
  DrawDependency(axis / 2);
}

void ChartSeriesView::SetFlags(bool legend, bool joined, bool lines) {
  // Pane 2 is left out because its joined flag is set once in the constructor and its legend
  // depends on the number of lines drawn.
  for (std::size_t k : {0u, 1u, 3u}) {
    if (!panes_[k]) continue;
    panes_[k]->SetChartOption(legend);
    panes_[k]->SetChartFlag(joined);
    panes_[k]->SetLineDrawing(lines);
  }
}

void ChartSeriesView::SetColours(int first, int second) {
  for (auto& pane : panes_)
    if (pane) pane->SetColors(first, second);
}

void ChartSeriesView::SetTextColour(int colour) {
  for (auto& pane : panes_)
    if (pane) pane->SetTextColor(colour);
}

void ChartSeriesView::BeginUpdate() {
  for (auto& pane : panes_)
    if (pane) pane->BeginUpdate();
}

void ChartSeriesView::EndUpdate() {
  for (auto& pane : panes_)
    if (pane) pane->EndUpdate();
}

// For a client area of 1000 by 626, the row of choices takes 26, the upper panes 360 and the lower
// ones 240. Each half is 500 wide with slots of 250, so the labels start at 4, 254, 504 and 754.
void ChartSeriesView::Layout() {
  RECT client{};
  GetClientRect(chart_, &client);
  const int w = client.right, h = client.bottom, half = w / 2;
  // Each dependency plot's two choices stand above it: its abscissa's, then its ordinate's.
  for (int axis = 0; axis < 4; ++axis) {
    const int plotLeft = axis < 2 ? 0 : half;
    const int slot = (axis < 2 ? half : w - half) / 2;
    const int left = plotLeft + (axis % 2) * slot + 4;
    if (labels_[axis]) MoveWindow(labels_[axis], left, 6, 16, 16, TRUE);
    if (choices_[axis]) MoveWindow(choices_[axis], left + 18, 2, std::max(40, slot - 26), 200, TRUE);
  }
  const int top = kAxisRowHeight;
  // The lower height is what remains after rounding, so the panes fill the area exactly. The
  // clamps keep heights from going negative in a very small window.
  const int upper = std::max(0, (h - top) * 3 / 5), lower = std::max(0, h - top - upper);
  const RECT places[4] = {{0, top, half, top + upper},
                          {half, top, w, top + upper},
                          {0, top + upper, half, top + upper + lower},
                          {half, top + upper, w, top + upper + lower}};
  for (std::size_t k = 0; k < panes_.size(); ++k) {
    if (!panes_[k]) continue;
    boost::any window;
    panes_[k]->GetWindow(window);
    // The pointer form of any_cast yields null when the pane put no HWND into the value, where the
    // reference form would throw.
    if (const HWND* pane = boost::any_cast<HWND>(&window); pane && *pane)
      MoveWindow(*pane, places[k].left, places[k].top, places[k].right - places[k].left,
                 places[k].bottom - places[k].top, TRUE);
  }
}

bool ChartSeriesView::Command(WPARAM wp, LPARAM) {
  if (HIWORD(wp) != CBN_SELCHANGE) return false;
  const int axis = static_cast<int>(LOWORD(wp)) - kFirstAxisId;
  if (axis < 0 || axis >= 4) return false;
  const int choice = static_cast<int>(SendMessageW(choices_[axis], CB_GETCURSEL, 0, 0));
  // Picking the current entry again counts as handled but neither redraws nor fires an event.
  if (choice < 0 || choice == axes_[axis]) return true;
  axes_[axis] = choice;
  DrawDependency(axis / 2);
  // Every plot reports the choice; a handler may drop the chart's plots while it runs.
  const auto plots = plots_;
  // The choice is stored and drawn by now, so handlers see the new state. Picking entry 2 for the
  // second plot's ordinate arrives as value 2, axis 3.
  for (const auto& plot : plots) plot->FireAxisChange(choice, axis);
  return true;
}

// The wrappers live as long as the view and only their inner plot is refreshed, so axis handlers
// added earlier stay attached. Panes without a plot are skipped, so a position in the result need
// not be the pane's number.
std::vector<boost::shared_ptr<IZNQChartPlot>> ChartSeriesView::Plots() {
  std::vector<boost::shared_ptr<IZNQChartPlot>> out;
  for (std::size_t k = 0; k < panes_.size(); ++k) {
    if (!panes_[k]) continue;
    const auto inner = panes_[k]->GetPlots();
    if (inner.empty()) continue;
    plots_[k]->inner = inner.front();
    out.push_back(plots_[k]);
  }
  return out;
}

void ChartSeriesView::DrawDependency(int which) {
  IZNQChartCtrl* pane = panes_[static_cast<std::size_t>(which)].get();
  if (!pane) return;
  std::vector<ChartSeries> drawn;
  const int xChoice = axes_[static_cast<std::size_t>(which * 2)], yChoice = axes_[static_cast<std::size_t>(which * 2 + 1)];
  const int count = static_cast<int>(captions_.size());
  // With no series captions_ is empty, so no choice passes this test and Series().front() below is
  // not reached. Passing an empty list clears what the pane showed before.
  if (charts_.empty() || !charts_[0] || xChoice < 0 || yChoice < 0 || xChoice >= count || yChoice >= count) {
    pane->SetCharts(drawn);
    pane->SetTitles(L"", L"");
    return;
  }
  // Every design as a point in display units, in its category's colour.
  const auto& first = charts_[0]->Series().front()->Axes();
  // The first series' unit kinds serve for every series, since all share one pair of axes.
  const int xKind = first.at(xChoice)->UnitKind(), yKind = first.at(yChoice)->UnitKind();
  for (const auto& series : charts_[0]->Series()) {
    // A series with fewer axes than captions is skipped, because the at() calls below would throw
    // for it.
    if (!series || static_cast<int>(series->Axes().size()) < count) continue;
    ChartSeries s;
    s.name = series->Name();
    s.colour = static_cast<COLORREF>(series->Colour());
    const auto& xs = series->Axes().at(xChoice)->Values();
    const auto& ys = series->Axes().at(yChoice)->Values();
    for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
      const double x = ToDisplay(xKind, xs[i].value), y = ToDisplay(yKind, ys[i].value);
      s.x.push_back(x);
      s.y.push_back(y);
      // Picks use the same display units as the drawn points and add the design number and the
      // label of the x value.
      s.picks.push_back({x, y, DesignOf(series->Axes(), i), LabelOf(xs[i])});
    }
    drawn.push_back(std::move(s));
  }
  pane->SetCharts(drawn);
  pane->SetTitles(AxisTitle(xChoice), AxisTitle(yChoice));
}

double ChartSeriesView::ToDisplay(int unitKind, double value) const {
  const auto* units = boost::any_cast<boost::shared_ptr<IZNQUIUnitsConverterExt>>(&units_);
  bool converted = false;
  double shown = value;
  // The converted number is used only when the converter returns 0 and also reports a conversion;
  // otherwise the raw value is shown.
  if (units && *units && (*units)->ToDisplay(static_cast<QJUnitsEnum>(unitKind), shown, converted) == 0 && converted)
    return shown;
  return value;
}

// A caption "Mass" with unit text "kg" gives "Mass [kg]"; without unit text the caption stands
// alone. The choice must be a valid caption index, which DrawDependency checks before calling.
std::wstring ChartSeriesView::AxisTitle(int choice) const {
  std::wstring title = captions_.at(static_cast<std::size_t>(choice));
  const auto* units = boost::any_cast<boost::shared_ptr<IZNQUIUnitsConverterExt>>(&units_);
  CZNQString unit;
  if (units && *units &&
      (*units)->UnitsText(
          static_cast<QJUnitsEnum>(charts_[0]->Series().front()->Axes().at(static_cast<std::size_t>(choice))->UnitKind()),
          unit) == 0 &&
      !unit.str().empty())
    title += L" [" + unit.str() + L"]";
  return title;
}

void ChartSeriesView::DrawDesigns() {
  IZNQChartCtrl* pane = panes_[2].get();
  if (!pane) return;
  std::vector<ChartSeries> drawn;
  if (charts_.size() < 2 || !charts_[1]) {
    pane->SetCharts(drawn);
    pane->SetTitles(L"", L"");
    return;
  }
  const auto& axes = charts_[1]->Axes();
  // Each quantity scaled to its own range over the designs, so that all fit one scale.
  std::vector<std::pair<double, double>> ranges(axes.size(), {INFINITY, -INFINITY});
  // Points name their axis by caption. With duplicate captions the first axis wins, and points of
  // an unknown caption are left out.
  auto axisOf = [&](const std::wstring& caption) {
    for (std::size_t k = 0; k < axes.size(); ++k)
      if (axes[k].first == caption) return static_cast<int>(k);
    return -1;
  };
  // The ranges need the points of every curve, so this pass must finish before any value is
  // scaled.
  for (const auto& curve : charts_[1]->Curves())
    for (const auto& [caption, value] : curve->Points())
      if (const int k = axisOf(caption); k >= 0)
        ranges[k] = {std::min(ranges[k].first, value), std::max(ranges[k].second, value)};
  for (const auto& curve : charts_[1]->Curves()) {
    ChartSeries s;
    s.name = curve->Name();
    s.colour = static_cast<COLORREF>(curve->Colour());
    // A quantity the curve has no point for stays NaN but keeps its slot, so the following ones
    // still land at their own x.
    std::vector<double> scaled(axes.size(), std::numeric_limits<double>::quiet_NaN());
    for (const auto& [caption, value] : curve->Points())
      if (const int k = axisOf(caption); k >= 0) {
        const double span = ranges[k].second - ranges[k].first;
        // Values 2, 5 and 10 become 0, 0.375 and 1. When all designs agree the span is 0, and the
        // middle is used instead of dividing by it.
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
  pane->SetChartOption(drawn.size() <= 8);  // a legend only while it stays readable
  pane->SetCharts(drawn);
  pane->SetTitles(names, L"");
}

void ChartSeriesView::DrawPoints() {
  IZNQChartCtrl* pane = panes_[3].get();
  if (!pane) return;
  std::vector<ChartSeries> drawn;
  const ChartSeriesPtr set = charts_.size() > 2 && charts_[2] ? charts_[2]->GetPointSet() : nullptr;
  std::wstring names;
  // The last axis holds the design numbers, so there must be a second one for anything to be
  // drawn.
  if (set && set->Axes().size() > 1) {
    // Every quantity but the design number, each value scaled to the quantity's range over the
    // designs, at the quantity's place on the abscissa.
    const auto& axes = set->Axes();
    ChartSeries s;
    s.name = set->Name();
    s.colour = static_cast<COLORREF>(set->Colour());
    for (std::size_t k = 0; k + 1 < axes.size(); ++k) {
      const auto& values = axes[k]->Values();
      double lo = INFINITY, hi = -INFINITY;
      for (const auto& v : values) lo = std::min(lo, v.value), hi = std::max(hi, v.value);
      for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = static_cast<double>(k + 1);
        const double y = hi > lo ? (values[i].value - lo) / (hi - lo) : 0.5;
        s.x.push_back(x);
        s.y.push_back(y);
        // The pick takes its design number from the same index of the last axis, so the values of
        // all axes must be in the same design order.
        s.picks.push_back({x, y, DesignOf(axes, i), LabelOf(values[i])});
      }
      names += (names.empty() ? L"" : L" | ") + axes[k]->Caption();
    }
    drawn.push_back(std::move(s));
  }
  // Also reached without a point set, when the empty list and title clear the pane.
  pane->SetCharts(drawn);
  pane->SetTitles(names, L"");
}

}  // namespace host::internal
