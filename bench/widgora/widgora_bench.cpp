// The grid wrapper's cost in one run: filling a 10^4-row panel grid of 10 columns cell by cell
// and repainting it scrolled, through FlexGrid::IFlexGrid, beside the same work done on the grid
// control directly (its peer). Prints the ratios (wrapper time / grid time) after the table.
#include <benchmark/benchmark.h>

#include <functional>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/bench_support.h"
#include "bench/common/grid_readback.h"
#include "controls/flex_grid.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace {

// These are the data rows. The grids are made with one row more, and text row r goes into grid row
// r + 1, which leaves row 0 without text.
constexpr int kRows = 10000, kCols = 10;
constexpr int kWidth = 1280, kHeight = 800;

// Built on the first call and then shared, and fetched ahead of each timed loop, so making the
// strings is not measured. The order is row by row: the text for row 3, column 4 is at 3 * 10 + 4
// = 34 and reads "r3c4".
const std::vector<std::wstring>& Texts() {
  static const std::vector<std::wstring> texts = [] {
    std::vector<std::wstring> t;
    t.reserve(static_cast<std::size_t>(kRows) * kCols);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) t.push_back(L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c));
    return t;
  }();
  return texts;
}

HWND Top() {
  // Set only when registration succeeds, so a later call tries again after a failure. The caller
  // owns the returned window and destroys it.
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = L"WidgoraBenchTop";
    registered = RegisterClassExW(&wc) != 0;
  }
  return CreateWindowExW(0, L"WidgoraBenchTop", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kWidth,
                         kHeight, nullptr, nullptr, nullptr, nullptr);
}

// Both repaint benchmarks scroll through this one call on the grid control, so scrolling costs the
// same on each side and the wrapper's share is not hidden by a different route.
void PutTopRow(gridkit::IGridControl* g, long row) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = row;
  platform::com::InvokeByDispid(g, gridkit::member::kTopRow, DISPATCH_PROPERTYPUT, &v, 1, nullptr);
}

// The same work on both sides: the rows and the last cell's text, read back from the grid.
double ReadBack(gridkit::IGridControl* g) { return bench::GridReadBack(g, 0, kCols); }

// Creating the control, sizing it, filling it and reading it back all happen inside the timed
// loop, here and in the peer. The ratio is therefore that of a whole life of a grid, not of the
// cell writes alone.
void BM_WrapperFill(benchmark::State& state) {
  HWND top = Top();
  const auto& texts = Texts();
  for (auto _ : state) {
    auto w = FlexGrid::CreateNew();
    w->Create(top, nullptr);
    w->Move(0, 0, kWidth - 20, kHeight - 40);
    w->Setup(kRows + 1, kCols, 1, 1, true, false);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        w->SetTextMatrix(r + 1, c, texts[static_cast<std::size_t>(r) * kCols + c].c_str());
    benchmark::DoNotOptimize(w->GetRows());
    // Overwritten in each iteration, so the last grid's value is the one compared with the peer's.
    state.counters["work"] = ReadBack(w->GetGrid());
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
  DestroyWindow(top);
}
BENCHMARK(BM_WrapperFill)->Unit(benchmark::kMillisecond);

void BM_GridFill(benchmark::State& state) {
  HWND top = Top();
  const auto& texts = Texts();
  for (auto _ : state) {
    gridkit::IGridControl* g = nullptr;
    gridkit::CreateGridWindow(top, 1, RECT{0, 0, kWidth - 20, kHeight - 40}, &g);
    g->Clear(0, 0);
    g->put_Rows(kRows + 1);
    g->put_Cols(kCols);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const std::wstring& t = texts[static_cast<std::size_t>(r) * kCols + c];
        // The control takes a BSTR, which the caller still owns after the call and must free. This
        // allocation for each cell is part of the peer's measured time.
        BSTR b = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
        g->put_TextMatrix(r + 1, c, b);
        SysFreeString(b);
      }
    long n = 0;
    g->get_Rows(&n);
    benchmark::DoNotOptimize(n);
    state.counters["work"] = ReadBack(g);
    // The parent window lives through all the iterations, so each grid window is destroyed here,
    // or they would pile up under it. The handle has to be fetched while the reference is still
    // held.
    HWND h = nullptr;
    g->get_hWnd(&h);
    DestroyWindow(h);
    g->Release();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
  DestroyWindow(top);
}
BENCHMARK(BM_GridFill)->Unit(benchmark::kMillisecond);

void BM_WrapperRepaint(benchmark::State& state) {
  HWND top = Top();
  auto w = FlexGrid::CreateNew();
  w->Create(top, nullptr);
  w->Move(0, 0, kWidth - 20, kHeight - 40);
  w->Setup(kRows + 1, kCols, 1, 1, true, false);
  const auto& texts = Texts();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      w->SetTextMatrix(r + 1, c, texts[static_cast<std::size_t>(r) * kCols + c].c_str());
  long row = 1;
  for (auto _ : state) {
    // Each step moves the top row by 41: 1, 42, 83 and so on. The remainder keeps it between 1 and
    // 9900, so 9880 would be followed by 21, and at least 100 rows always lie below the top one.
    // The peer uses the same formula and so visits the same rows.
    row = (row + 40) % (kRows - 100) + 1;
    PutTopRow(w->GetGrid(), row);
    QImage img = gdi::RenderWindow(top);
    benchmark::DoNotOptimize(img.constBits());
  }
  // The wrapper is let go while its parent window still exists. Left to the end of the function,
  // it would outlive the window it was created in.
  w.reset();
  DestroyWindow(top);
}
BENCHMARK(BM_WrapperRepaint)->Unit(benchmark::kMillisecond);

void BM_GridRepaint(benchmark::State& state) {
  HWND top = Top();
  gridkit::IGridControl* g = nullptr;
  gridkit::CreateGridWindow(top, 1, RECT{0, 0, kWidth - 20, kHeight - 40}, &g);
  g->put_Rows(kRows + 1);
  g->put_Cols(kCols);
  const auto& texts = Texts();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const std::wstring& t = texts[static_cast<std::size_t>(r) * kCols + c];
      BSTR b = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
      g->put_TextMatrix(r + 1, c, b);
      SysFreeString(b);
    }
  long row = 1;
  // Filling is done by now, so only the scroll and the drawing of the whole top window are timed,
  // as on the wrapper's side.
  for (auto _ : state) {
    row = (row + 40) % (kRows - 100) + 1;
    PutTopRow(g, row);
    QImage img = gdi::RenderWindow(top);
    benchmark::DoNotOptimize(img.constBits());
  }
  g->Release();
  DestroyWindow(top);
}
BENCHMARK(BM_GridRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this variable when the application object is made, so it must be set before
  // EnsureGuiApp. A platform already chosen in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gdi::EnsureGuiApp();
  bench::RecordingReporter reporter;
  // Each wrapper benchmark stands next to its peer in the list.
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_WrapperFill", "BM_GridFill", "BM_WrapperRepaint", "BM_GridRepaint"},
                             bench::kMinRounds))
    return 1;
  std::printf("\nwrapper / grid control, time:\n");
  bench::PrintTimeRatio(reporter, "  fill", "BM_WrapperFill", "BM_GridFill", "<= 1.2");
  bench::PrintTimeRatio(reporter, "  repaint scrolled", "BM_WrapperRepaint", "BM_GridRepaint", "<= 1.2");
  // Only the fill pair sets a "work" counter, so the repaint pair is not checked. The ratios are
  // just printed: one above its goal leaves the exit status as it is.
  const bool same = bench::SameWork(reporter, "BM_WrapperFill", "BM_GridFill", "work");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
