// The grid beside its peer in one run: filling 10^5 x 10 cells through AddItem and through Cell
// (peer: rows appended to a QStandardItemModel, and setData per cell), and scrolling with a full
// repaint of a 1920 x 1080 grid of 10^5 rows (peer: a QTableView over that model rendered into
// an image). Prints the ratios (grid time / peer time) after the table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/common/bench_support.h"
#include "bench/common/grid_readback.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace {

// Every benchmark builds its texts with CellText, so string building costs both sides of a pair
// alike. The fill benchmarks create, fill, read back and free their table inside the timed loop,
// while the scroll benchmarks fill once beforehand and time only the move and the painting. Each
// fill leaves a "work" counter that condenses what was stored. main runs the benchmarks by name,
// prints the time ratios and turns any difference in work into a failing exit code.
constexpr long kRows = 100000, kCols = 10;
constexpr int kWidth = 1920, kHeight = 1080;

// Row 12, column 3 gives "r12c3". The AddItem pair counts rows from 0 and so ends with "r99999c9",
// the Cell pair counts from 1 and ends with "r100000c9"; the two sides of a pair must number alike
// for their read-back to agree.
std::wstring CellText(long r, long c) { return L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c); }

// The same work on both sides: the data rows filled and the text of the last cell, read back.
double GridReadBack(gridkit::IGridControl* g, long first_data_row) {
  // The bench:: prefix is needed, because the function of the same name declared here hides the
  // three-argument one.
  return bench::GridReadBack(g, first_data_row, kCols);
}
// The row count is scaled by 1000 so that the hash remainder, 0 to 999, cannot spill into it:
// 100000 data rows give 100000000 plus the remainder.
double ModelReadBack(const QStandardItemModel& model, int first_data_row) {
  const std::wstring last = model.index(model.rowCount() - 1, kCols - 1).data().toString().toStdWString();
  return static_cast<double>(model.rowCount() - first_data_row) * 1e3 +
         static_cast<double>(std::hash<std::wstring>{}(last) % 1000);
}

void BM_GridFillAddItem(benchmark::State& state) {
  for (auto _ : state) {
    gridkit::IGridControl* g = nullptr;
    gridkit::CreateGridControl(&g);
    g->put_Cols(kCols);
    // Row 0 exists before the first AddItem, so the data starts at row 1, the row passed to the
    // read-back below.
    g->put_Rows(1);
    for (long r = 0; r < kRows; ++r) {
      std::wstring line;
      // A tab goes before every column but the first, so the line splits into exactly kCols
      // fields: "r0c0", tab, "r0c1" and so on.
      for (long c = 0; c < kCols; ++c) line += (c ? L"\t" : L"") + CellText(r, c);
      BSTR b = SysAllocStringLen(line.data(), static_cast<UINT>(line.size()));
      g->AddItem(b, -1);
      // An input BSTR stays with the caller, so it is freed here on each row; otherwise every
      // iteration would leak 100000 strings.
      SysFreeString(b);
    }
    state.counters["work"] = GridReadBack(g, 1);
    g->Release();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_GridFillAddItem)->Unit(benchmark::kMillisecond);

void BM_GridFillAddItemQt(benchmark::State& state) {
  for (auto _ : state) {
    QStandardItemModel model(0, kCols);
    for (long r = 0; r < kRows; ++r) {
      QList<QStandardItem*> items;
      for (long c = 0; c < kCols; ++c)
        items.append(new QStandardItem(QString::fromStdWString(CellText(r, c))));
      // The model takes ownership of the items and deletes them when it goes out of scope, still
      // inside the timed iteration, as Release is on the grid side.
      model.appendRow(items);
    }
    state.counters["work"] = ModelReadBack(model, 0);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_GridFillAddItemQt)->Unit(benchmark::kMillisecond);

void BM_GridFillCell(benchmark::State& state) {
  for (auto _ : state) {
    gridkit::IGridControl* g = nullptr;
    gridkit::CreateGridControl(&g);
    g->put_Cols(kCols);
    // All rows are made up front, so the loop below only writes cells. Row 0 stays blank on both
    // sides.
    g->put_Rows(kRows + 1);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    for (long r = 1; r <= kRows; ++r)
      for (long c = 0; c < kCols; ++c) {
        const std::wstring t = CellText(r, c);
        v.bstrVal = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
        g->put_Cell(gridkit::kCellText, r, c, -1, -1, v);
        // Only the string is freed and v is reused for the next cell. After the loop bstrVal
        // points to freed memory, so v must not be given to VariantClear.
        SysFreeString(v.bstrVal);
      }
    state.counters["work"] = GridReadBack(g, 1);
    g->Release();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_GridFillCell)->Unit(benchmark::kMillisecond);

void BM_GridFillCellQt(benchmark::State& state) {
  for (auto _ : state) {
    QStandardItemModel model(kRows + 1, kCols);
    for (long r = 1; r <= kRows; ++r)
      for (long c = 0; c < kCols; ++c)
        model.setData(model.index(r, c), QString::fromStdWString(CellText(r, c)));
    state.counters["work"] = ModelReadBack(model, 1);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_GridFillCellQt)->Unit(benchmark::kMillisecond);

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); }

void BM_GridScrollRepaint(benchmark::State& state) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = L"GridBenchFrame";
  // The result is not looked at: this function can run many times in one process, and later runs
  // find the class already registered.
  RegisterClassExW(&wc);
  HWND top = CreateWindowExW(0, L"GridBenchFrame", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, nullptr, nullptr);
  gridkit::IGridControl* g = nullptr;
  gridkit::CreateGridWindow(top, 1, RECT{0, 0, kWidth, kHeight}, &g);
  g->put_Cols(kCols);
  g->put_Rows(1);
  for (long r = 0; r < kRows; ++r) {
    std::wstring line;
    for (long c = 0; c < kCols; ++c) line += (c ? L"\t" : L"") + CellText(r, c);
    BSTR b = SysAllocStringLen(line.data(), static_cast<UINT>(line.size()));
    g->AddItem(b, -1);
    SysFreeString(b);
  }
  for (long c = 0; c < kCols; ++c) g->put_ColWidth(c, 2700);  // 180 px: the width is filled
  long top_row = 1;
  for (auto _ : state) {
    // Each step moves 41 rows: 1, 42, 83 and so on. The result stays within 1 to 99900, and from
    // 99900 it wraps to 41, so there are always rows enough below the top one to fill the view.
    top_row = (top_row + 40) % (kRows - 100) + 1;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = top_row;
    platform::com::InvokeByDispid(g, gridkit::member::kTopRow, DISPATCH_PROPERTYPUT, &v, 1, nullptr);
    QImage img = gdi::RenderWindow(top);
    benchmark::DoNotOptimize(img.constBits());
  }
  g->Release();
  DestroyWindow(top);
}
BENCHMARK(BM_GridScrollRepaint)->Unit(benchmark::kMillisecond);

void BM_GridScrollRepaintQt(benchmark::State& state) {
  // Declared before the view, so it is destroyed after it; setModel does not take ownership.
  QStandardItemModel model(0, kCols);
  for (long r = 0; r < kRows; ++r) {
    QList<QStandardItem*> items;
    for (long c = 0; c < kCols; ++c) items.append(new QStandardItem(QString::fromStdWString(CellText(r, c))));
    model.appendRow(items);
  }
  QTableView view;
  view.setModel(&model);
  view.resize(kWidth, kHeight);
  // Equals the 2700 set on the grid, so both sides lay out 10 x 180 = 1800 pixels of columns.
  for (long c = 0; c < kCols; ++c) view.setColumnWidth(static_cast<int>(c), 180);
  // At 18 pixels a row, at most 60 rows fit into the 1080 pixels.
  view.verticalHeader()->setDefaultSectionSize(18);
  view.show();
  QImage img(kWidth, kHeight, QImage::Format_RGB32);
  int top_row = 1;
  for (auto _ : state) {
    top_row = (top_row + 40) % static_cast<int>(kRows - 100) + 1;
    // PositionAtTop matches the grid's top-row property. The default hint would scroll just far
    // enough to show the row, leaving it at the bottom edge.
    view.scrollTo(model.index(top_row, 0), QAbstractItemView::PositionAtTop);
    QPainter p(&img);
    view.render(&p);
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_GridScrollRepaintQt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin on construction. A value set by
  // the user is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);  // the peer's widgets need it; the drawing layer uses it too
  gdi::EnsureGuiApp();
  bench::RecordingReporter reporter;
  const std::pair<const char*, const char*> pairs[] = {
      {"BM_GridFillAddItem", "BM_GridFillAddItemQt"},
      {"BM_GridFillCell", "BM_GridFillCellQt"},
      {"BM_GridScrollRepaint", "BM_GridScrollRepaintQt"},
  };
  std::vector<std::string> names;
  for (const auto& [ours, peer] : pairs) names.insert(names.end(), {ours, peer});
  if (!bench::RunAlternating(argc, argv, reporter, names, bench::kMinRounds)) return 1;
  std::printf("\ngrid / Qt table view, time:\n");
  bool same = true;
  for (const auto& [ours, peer] : pairs) {
    bench::PrintTimeRatio(reporter, std::string("  ") + ours, ours, peer, "<= 1.5");
    // The scroll benchmarks set no "work" counter, so that pair is only timed; a filled table
    // gives at least 100000000.
    if (reporter.Counter(ours, "work") != 0 || reporter.Counter(peer, "work") != 0)
      same = bench::SameWork(reporter, ours, peer, "work") && same;
  }
  benchmark::Shutdown();
  return same ? 0 : 1;
}
