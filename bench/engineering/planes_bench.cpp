// Filling the control planes grid with 10^3 planes of one axis: the panel's fill (the table's
// texts and greyed values of every interval through the grid wrapper) beside the grid kit
// filled directly with the same texts. Both grids are read back and must hold the same.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "bench/common/bench_support.h"
#include "bench/common/grid_readback.h"
#include "controls/flex_grid.h"
#include "panels/engineering/control_planes/demo_host.h"
#include "panels/engineering/control_planes/planes_panel.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace engineering::control_planes;

constexpr int kPlanes = 1000;

PlanesTable& Table() {
  static boost::shared_ptr<DemoPlanesHost> host = [] {
    auto h = boost::make_shared<DemoPlanesHost>(Box{{0, 0, 0}, {1, 1, 1}}, 2000);
    std::vector<double> positions;
    for (int i = 1; i <= kPlanes; ++i) positions.push_back(static_cast<double>(i) / (kPlanes + 1));
    h->Seed(0, positions);
    return h;
  }();
  static PlanesTable table(host, 0, TableServices{{}, [](int id) { return PlanesText(id); }, {}, {}, {}});
  static const bool filled = (table.Refill(), true);
  (void)filled;
  return table;
}

// Both grids live in a hidden window, made once; each round fills them again from empty, as a
// refill of the panel does.
HWND Parent() {
  static HWND parent = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  return parent;
}

void BM_PanelGridFill(benchmark::State& state) {
  PlanesTable& table = Table();
  auto grid = FlexGrid::CreateNew();
  if (!grid->Create(Parent(), nullptr)) {
    state.SkipWithError("no grid window");
    return;
  }
  for (auto _ : state) {
    ShowTableInGrid(*grid, table);
    state.counters["work"] = bench::GridReadBack(grid->GetGrid(), 1, table.Cols());
  }
}
BENCHMARK(BM_PanelGridFill)->Unit(benchmark::kMillisecond);

void BM_KitGridFill(benchmark::State& state) {
  PlanesTable& table = Table();
  // The texts made beforehand: the peer only fills.
  const int rows = table.Rows(), cols = table.Cols();
  std::vector<BSTR> texts;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const std::wstring t = table.Text(r, c);
      texts.push_back(SysAllocStringLen(t.data(), static_cast<UINT>(t.size())));
    }
  gridkit::IGridControl* g = nullptr;
  if (FAILED(gridkit::CreateGridWindow(Parent(), 1, RECT{0, 0, 800, 600}, &g)) || !g) {
    state.SkipWithError("no grid window");
    return;
  }
  for (auto _ : state) {
    g->Clear(0, 0);
    g->put_Rows(0);
    g->put_Cols(cols);
    g->put_Rows(rows);
    g->put_FixedRows(1);
    g->put_FixedCols(1);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) g->put_TextMatrix(r, c, texts[static_cast<std::size_t>(r * cols + c)]);
    state.counters["work"] = bench::GridReadBack(g, 1, cols);
  }
  g->Release();
  for (BSTR b : texts) SysFreeString(b);
}
BENCHMARK(BM_KitGridFill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gdi::EnsureGuiApp();
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_PanelGridFill", "BM_KitGridFill"}, bench::kMinRounds)) return 1;
  bench::PrintLoad();
  std::printf("\ntime ratio:\n");
  bench::PrintTimeRatio(reporter, "  grid of 10^3 planes, panel / grid kit", "BM_PanelGridFill", "BM_KitGridFill",
                        "<= 1.5");
  const bool same = bench::SameWork(reporter, "BM_PanelGridFill", "BM_KitGridFill", "work");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
