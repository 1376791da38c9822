// The point-parameter panel with 10,000 points and an XY plot of 10,000 samples, in the panel
// host: a fill (the host replaces the context object, the panels read the exporters' table and
// series into their grid and chart) and one selection round trip (the 3D view selects a point,
// the grid follows; the user selects a row, the 3D view hears it). The peer writes the same
// cells into the same kind of grid and the same series into the same kind of chart, and selects
// the same rows, directly. Ours and the peer alternate, seven rounds of eight fills each; the ratios of the rounds
// are printed as min / median / max (the aim is 1.5 or below). Both sides are checked to have
// done the same work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <boost/make_shared.hpp>

#include "bench/common/bench_support.h"
#include "panels/host/grid_frames.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/results/grid_ctrl.h"
#include "panels/results/point_params.h"
#include "panels/results/results_entries.h"
#include "panels/results/xy_plot.h"
#include "platform/gdi/gdi.h"
#include "platform/host/product_views.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_results.h"
#include "platform/host/scripted_services.h"
#include "platform/units/units_converter.h"

namespace {

constexpr int kPoints = 10000;

// The product core's side: the table and series made once (their making is the core's cost).
class Exporters final : public znq_rpr::IZNQ_PointParametersPlotExporter,
                        public znq_rpr::IZNQ_XYPlotExporter,
                        public boost::enable_shared_from_this<Exporters>,
                        public CZNQAPIBaseClass<Exporters> {
 public:
  Exporters() {
    auto t = boost::make_shared<znq_rpr::ResultsTable>();
    t->header = {L"Point", L"X [m]", L"Y [m]", L"Z [m]", L"Temperature [°C]"};
    znq_controls::ChartSeries s;
    s.name = L"Temperature";
    for (int i = 0; i < kPoints; ++i) {
      const double x = i * 1e-5;
      t->rows.push_back({L"Point " + std::to_wstring(i + 1), std::to_wstring(x), L"0.0000", L"0.0050",
                         std::to_wstring(20 + (i % 97) * 0.1)});
      s.x.push_back(x);
      s.y.push_back(20 + (i % 97) * 0.1);
    }
    table = t;
    series = {s};
  }
  long QueryInterface(boost::any& r) override {
    return AnswerQuery<IZNQUnknown, znq_rpr::IZNQ_PointParametersPlotExporter, znq_rpr::IZNQ_XYPlotExporter>(r);
  }
  void GetTable(znq_rpr::ResultsTablePtr& out) override { out = table; }
  void GetSeries(std::vector<znq_controls::ChartSeries>& out, std::wstring& x, std::wstring& y) override {
    out = series;
    x = L"x";
    y = L"T";
  }
  boost::shared_ptr<const znq_rpr::ResultsTable> table;
  std::vector<znq_controls::ChartSeries> series;
};

class PointPlot final : public IZNQPointParametersPlot, public boost::enable_shared_from_this<PointPlot>,
                        public CZNQAPIBaseClass<PointPlot> {
 public:
  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUnknown, IZNQPointParametersPlot>(r); }
};

class XYPlotObject final : public IZNQXYPlotObject {
 public:
  explicit XYPlotObject(boost::weak_ptr<znq_controls::IZNQChartCtrl> c) : chart(std::move(c)) {}
  void SetExporter(const boost::shared_ptr<znq_rpr::IZNQ_XYPlotExporter>& e) override {
    auto c = chart.lock();
    if (!c || !e) return;
    std::vector<znq_controls::ChartSeries> s;
    std::wstring x, y;
    e->GetSeries(s, x, y);
    c->SetCharts(s);
    c->SetTitles(x, y);
  }
  boost::weak_ptr<znq_controls::IZNQChartCtrl> chart;
};
class XYPlot final : public IZNQXYPlot, public boost::enable_shared_from_this<XYPlot>, public CZNQAPIBaseClass<XYPlot> {
 public:
  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUnknown, IZNQXYPlot>(r); }
  boost::shared_ptr<IZNQXYPlotObject> AttachChart(const boost::weak_ptr<znq_controls::IZNQChartCtrl>& c) override {
    return boost::make_shared<XYPlotObject>(c);
  }
};

struct World {
  host::ScriptedServices services = host::MakeScriptedServices();
  boost::shared_ptr<host::ScriptedPointsManipulator> manipulator = boost::make_shared<host::ScriptedPointsManipulator>();
  boost::shared_ptr<host::RecordingContainer> container = host::MakeRecordingContainer();
  boost::shared_ptr<Exporters> exporters = boost::make_shared<Exporters>();
  CTabrixCtrl* points = nullptr;
  CTabrixCtrl* xy = nullptr;
  // The peer's grid and chart, in a window of their own of the same size.
  HWND peerWindow = nullptr;
  CMVFlexGrid peerGrid;
  boost::shared_ptr<znq_controls::IZNQChartCtrl> peerChart;

  World() {
    results_panel::RegisterResultsTabrixEntries();
    services.view_service->manipulator = manipulator;
    services.view_service->formatter = znq_units::MakeUnitsConverter();
    ITabrixCtrl::InitializeData data;
    data.viewService = services.view_service;
    boost::shared_ptr<IZNQUnknown> exposed;
    data.hostObject = boost::make_shared<PointPlot>();
    Tabrix::CreateTabrix(u"Points", u"b", container, data, exposed);
    points = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"Points", container).get());
    data.hostObject = boost::make_shared<XYPlot>();
    Tabrix::CreateTabrix(u"XY", u"b", container, data, exposed);
    xy = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"XY", container).get());
    RECT r{};
    GetClientRect(points->m_hWnd, &r);
    peerWindow = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, r.right, r.bottom, nullptr, nullptr, nullptr, nullptr);
    peerGrid.Create(mfc::CWnd::FromHandle(peerWindow));
    peerGrid.grid->Move(0, 0, r.right, r.bottom);
    peerChart = znq_controls::CreateChartCtrl(boost::any(peerWindow));
  }
  // As a host ends: its own chart and window, then each panel's site, then the container.
  ~World() {
    peerChart.reset();
    if (peerWindow) DestroyWindow(peerWindow);
    for (CTabrixCtrl* c : {points, xy})
      if (c && c->Site()) container->CloseSite(c->Site()->GetSiteWindow());
    container.reset();
  }
  CPointParamsFrame2* PointFrame() const {
    return dynamic_cast<CPointParamsFrame2*>(points->Frame()->GetPanels().frames[0]);
  }
};

World*& WorldSlot() {
  static World* world = nullptr;
  return world;
}
World& TheWorld() {
  if (!WorldSlot()) WorldSlot() = new World;
  return *WorldSlot();
}

void Check(bool ok, benchmark::State& state, const char* what) {
  if (!ok) state.SkipWithError(what);
}

void BM_PanelFillAndSelect(benchmark::State& state) {
  World& w = TheWorld();
  auto* frame = w.PointFrame();
  for (auto _ : state) {
    // A new context: the panels read the table and the series again.
    w.points->SetObject(w.exporters);
    w.xy->SetObject(w.exporters);
    // The 3D view selects a point, the grid follows; the user's row goes back to the view.
    w.manipulator->UserSelects({kPoints / 2});
    auto holder = znq_controls::GridHolderOf(frame->GetControl());
    holder->grid->SelectRow(kPoints / 4 + 1);
    znq_shared_array<int> rows;
    holder->grid->GetSelectedRows(rows, false);
    benchmark::DoNotOptimize(frame->GetControl()->GetRows());
  }
  Check(frame->GetControl()->GetRows() == kPoints + 1, state, "the panel's grid is not full");
  znq_shared_array<int> rows;
  frame->GetControl()->GetSelectedRows(rows);
  Check(!rows.empty(), state, "nothing selected");
}

void BM_DirectFillAndSelect(benchmark::State& state) {
  World& w = TheWorld();
  auto& grid = *w.peerGrid.grid;
  const auto& table = *w.exporters->table;
  for (auto _ : state) {
    grid.Setup(1, static_cast<int>(table.header.size()), 1, 1, true, false);
    for (int c = 0; c < static_cast<int>(table.header.size()); ++c) grid.SetTextMatrix(0, c, table.header[c].c_str());
    std::wstring line;
    for (const auto& row : table.rows) {
      line.clear();
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c) line += L'\t';
        line += row[c];
      }
      grid.AddItem(line.c_str());
    }
    grid.AutoSize(true, false);
    w.peerChart->SetCharts(w.exporters->series);
    w.peerChart->SetTitles(L"x", L"T");
    grid.SelectRows(znq_shared_array<int>{kPoints / 2 + 1}, false);
    grid.SelectRow(kPoints / 4 + 1);
    znq_shared_array<int> rows;
    grid.GetSelectedRows(rows, false);
    benchmark::DoNotOptimize(grid.GetRows());
  }
  Check(grid.GetRows() == kPoints + 1, state, "the peer's grid is not full");
}

// Eight fills a round (a fill takes 15 to 30 ms): a round of a few hundred milliseconds is long
// beside the timer and the scheduler, and the first, cold fill is one of eight.
BENCHMARK(BM_PanelFillAndSelect)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_DirectFillAndSelect)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gdi::EnsureGuiApp();
  bench::RecordingReporter reporter;
  const int rounds = 7;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_PanelFillAndSelect", "BM_DirectFillAndSelect"}, rounds))
    return 1;
  const auto* ours = reporter.Find("BM_PanelFillAndSelect");
  const auto* peer = reporter.Find("BM_DirectFillAndSelect");
  if (ours && peer && !ours->real.empty() && ours->real.size() == peer->real.size()) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours->real.size(); ++i) ratios.push_back(ours->real[i] / peer->real[i]);
    std::sort(ratios.begin(), ratios.end());
    bench::PrintLoad();
    std::printf("\nratio panels / direct, 10000 points with their chart, fill and selection round trip "
                "(real time; aim 1.5 or below): min %.2f  median %.2f  max %.2f over %zu rounds\n",
                ratios.front(), ratios[ratios.size() / 2], ratios.back(), ratios.size());
  }
  benchmark::Shutdown();
  delete WorldSlot();
  WorldSlot() = nullptr;
  return 0;
}
