#include "panels/study/plots_tab.h"

#include <algorithm>
#include <array>

#include "panels/host/tabrix_app.h"
#include "panels/study/study_tabs.h"
#include "platform/core/core_interfaces.h"
#include "platform/units/units_converter.h"
#include "study/controller/vantor_plots.h"

namespace ParametricStudy {

namespace {

constexpr int kPlotsToolbarMinWidth = 360;
constexpr int kPlotsToolbarHeight = 22;

// The results object a picked design's item is tied to: the post-processor's object 0.
std::shared_ptr<void> PlotResultsObject() {
  platform::core::IZNQSystem* core = platform::core::ZNQInstance();
  const auto postprocessor = core ? core->GetPostprocessor() : nullptr;
  return postprocessor ? std::shared_ptr<void>(postprocessor->GetObject(0)) : nullptr;
}

// The folder of a path: the text before its last separator, none when the path starts with it.
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t at = path.find_last_of(L"\\/");
  if (at == std::wstring::npos || at == 0) return {};
  return path.substr(0, at);
}

// The chart's three flags as the page shows it: no legend, the designs as points by themselves
// (not joined into curves), drawn as lines rather than bars.
void SetPlotsFlags(znq_controls::IZNQChartCtrl& chart) {
  chart.SetChartOption(false);
  chart.SetChartFlag(false);
  chart.SetLineDrawing(true);
}

}  // namespace

VANTORPlotsTab::VANTORPlotsTab(Tab& page, IZNQParametricStudyVANTORPlots* plots, UnitsSource units,
                               boost::shared_ptr<IZNQViewService> view)
    : m_page(page), m_plots(plots), m_unitsSource(std::move(units)), m_view(std::move(view)) {}

VANTORPlotsTab::~VANTORPlotsTab() {
  m_view.reset();
  m_pointTokens.clear();
  m_axisToken.reset();
  m_chart.reset();
}

HWND VANTORPlotsTab::Content() const {
  if (!m_chart) return nullptr;
  boost::any window;
  m_chart->GetWindow(window);
  const HWND* h = boost::any_cast<HWND>(&window);
  return h ? *h : nullptr;
}

bool VANTORPlotsTab::CreateContent(HWND page, HWND toolbar, const boost::any& units) {
  if (!page || !toolbar) return false;
  if (m_chart) return true;
  m_pageWindow = page;
  m_toolbar = toolbar;
  m_chart = znq_controls::CreateChartCtrl(boost::any(page), units);
  if (!m_chart) return false;
  int first = 0, second = 0;
  if (TabrixApp().GetStyleColors(first, second)) {
    m_chart->SetColors(first, second);
    m_chart->SetTextColor(static_cast<int>(TabrixApp().GetDefaultFontSettings().color));
  }
  if (const auto style = GetProductUIStyle()) {
    std::wstring path;
    if (style->GetPath(path)) {
      const std::wstring folder = FolderOf(path);
      if (!folder.empty()) m_chart->SetFolder(folder.c_str());
    }
  }
  // The page lays the chart out itself.
  m_chart->SetAutoFit(false);
  SetPlotsFlags(*m_chart);
  m_chart->Show(true);
  return true;
}

void VANTORPlotsTab::Layout(int width, int height) {
  int top = 3;
  if (m_toolbar && IsWindow(m_toolbar)) {
    // The row keeps its smallest width and overhangs a narrower page.
    MoveWindow(m_toolbar, 3, 3, std::max(kPlotsToolbarMinWidth, width - 6), kPlotsToolbarHeight, TRUE);
    top = kPlotsToolbarHeight + 6;
  }
  if (HWND chart = Content()) MoveWindow(chart, 0, top, std::max(0, width), std::max(0, height - top), TRUE);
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
  if (!m_plots || !m_chart) return;
  ++m_refreshes;
  m_chart->BeginUpdate();
  m_chart->SetUnitsConverter(m_unitsSource ? boost::any(m_unitsSource()) : boost::any());
  m_chart->SetChartData(m_plots->BuildCharts());
  // The controller gives axes 3, 2, 1, 0; the chart takes them from axis 0.
  const std::array<int, 4> given = m_plots->GetAxes();
  for (int axis = 0; axis < 4; ++axis) m_chart->SetAxis(axis, given[static_cast<std::size_t>(3 - axis)]);
  const auto plots = m_chart->GetPlots();
  if (!plots.empty() && plots.front())
    m_axisToken = plots.front()->AddAxisChangeHandler([this](int value, int axis) {
      if (m_plots) m_plots->SetAxis(value, axis);
    });
  // Every plot keeps its registrations (a click in any plot is heard), until the next rebuild
  // replaces them all.
  m_pointTokens.clear();
  for (const auto& plot : plots) {
    if (!plot) continue;
    const boost::weak_ptr<znq_controls::IZNQChartPlot> weak = plot;
    m_pointTokens.push_back(plot->AddPointHandler([this, weak](long argument) { PointPicked(weak, argument); }));
    m_pointTokens.push_back(plot->AddPlaceHandler([this, weak](double a, double b) { PlacePicked(weak, a, b); }));
  }
  SetPlotsFlags(*m_chart);
  m_chart->EndUpdate();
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

}  // namespace ParametricStudy
