// The scenario table with 10,000 scenarios (4 parameters, 4 goals): filling it, scrolling it
// across and changing one scenario's status, through the study panel's table and, as the
// peer, the same cells written straight into the grid kit through the grid wrapper. The ratio
// of the panel's time to the kit's is printed for each.
//
// A status change is measured twice: on a grid that is not on screen (the cell writes alone)
// and on a shown 1200 x 800 grid that paints after the change. Its peer writes what the
// change shows: the status cell's background, text colour and text. Each time is the best of
// the repetitions (for a fill, of the single fills), so that load from other processes weighs
// less.
//
// The panel's fill ends with its update bracket, which fits the column widths; a second peer
// fill does the same fit through the kit, so that the ratio against it compares like with like.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "bench/common/bench_support.h"
#include "panels/study/scenario_table.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/flexgrid/grid.h"
#include "platform/winapi/winapi.h"

namespace {

constexpr int kScenarios = 10000;
constexpr int kParameters = 4;
constexpr int kGoals = 4;
constexpr int kChanged = kScenarios / 2;  // the scenario whose status changes
constexpr int kRunning = 1, kSolved = 2;
constexpr COLORREF kSolvedBack = 8454016, kWhiteBack = 16777215;

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> s;
  return s;
}

HWND HiddenParent() {
  static HWND parent = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED, 0, 0, 1200, 800, nullptr, nullptr, nullptr, nullptr);
  return parent;
}

HWND ShownParent() {
  static HWND parent =
      CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1200, 800, nullptr, nullptr, nullptr, nullptr);
  return parent;
}

// Scenario i's record; goal values are in goalState whatever the status.
ScenarioRow Row(int i, int status, int goalState = 0, bool modified = false) {
  ScenarioRow row;
  row.status = status;
  row.modified = modified;
  for (int p = 0; p < kParameters; ++p) row.parameterTexts.push_back(CZNQString(std::to_wstring(i + p)));
  for (int g = 0; g < kGoals; ++g) row.goalValues.push_back(VaristadGoalValue{goalState, CZNQString(std::to_wstring(i * g))});
  return row;
}

// Scrolls the grid so that the cell is in view (selecting a cell does not scroll).
void ShowCell(gridkit::IGridControl* grid, long row, long col) {
  const VARIANT args[2] = {platform::com::VariantOfI4(row), platform::com::VariantOfI4(col)};
  platform::com::InvokeByDispid(grid, gridkit::member::kShowCell, DISPATCH_METHOD, args, 2, nullptr);
}

struct PanelTable {
  ParametricStudy::Tab owner{ParametricStudy::kScenarioToolbar, 2, [] { return nullptr; }};
  ParametricStudy::ScenarioTable table{owner};
  explicit PanelTable(bool shown = false) {
    table.Create(shown ? ShownParent() : HiddenParent());
    if (shown) table.Grid()->Move(0, 0, 1200, 800);
    for (int p = 0; p < kParameters; ++p) table.AddParameter({CZNQString(L"P" + std::to_wstring(p)), {}, false, true});
    for (int g = 0; g < kGoals; ++g) table.AddGoal({CZNQString(L"G" + std::to_wstring(g)), CZNQString(L"K"), {}, true});
  }
  void Fill(bool modified = false) {
    table.BeginUpdate();
    for (int i = 0; i < kScenarios; ++i) table.AddScenario(Row(i, 0, 0, modified));
    table.EndUpdate();
    // Scrolled to the changed scenario, so that a painting draws it.
    table.Select(1, kChanged + 2, 1, kChanged + 2);
    ShowCell(table.Grid()->GetGrid(), table.B(), kChanged + 2);
    UpdateWindow(table.Grid()->GetHwnd());
  }
};

// Keeps the best of the times given for name.
void RecordBest(const std::string& name, double seconds) {
  auto [it, added] = Seconds().emplace(name, seconds);
  if (!added) it->second = std::min(it->second, seconds);
}

// Keeps the best time per iteration over the repetitions.
void Record(const std::string& name, benchmark::State& state, double seconds) {
  RecordBest(name, seconds / static_cast<double>(state.iterations()));
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_PanelFill(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    PanelTable t;
    const auto start = Clock::now();
    t.table.BeginUpdate();
    for (int i = 0; i < kScenarios; ++i) t.table.AddScenario(Row(i, 0));
    t.table.EndUpdate();
    const double took = Since(start);
    total += took;
    RecordBest("fill/panel", took);  // each fill on its own: the best of all
  }
  state.counters["ms per fill"] = total * 1000 / static_cast<double>(state.iterations());
}

// With fitted, the peer then fits every column's width to its texts, as the panel's table does
// when an update ends.
void KitFill(benchmark::State& state, const std::string& name, bool fitted) {
  double total = 0;
  for (auto _ : state) {
    auto grid = FlexGrid::CreateNew();
    grid->Create(HiddenParent(), nullptr);
    grid->Setup(12 + kParameters + kGoals, 2, 0, 1, true, false);
    const auto start = Clock::now();
    const int b = kParameters + kGoals + 4;
    for (int i = 0; i < kScenarios; ++i) {
      const ScenarioRow row = Row(i, 0);
      const int c = i + 2;
      grid->SetCols(c + 1);
      for (int p = 0; p < kParameters; ++p) grid->SetTextMatrix(p + 1, c, row.parameterTexts[p].c_str());
      for (int g = 0; g < kGoals; ++g) grid->SetTextMatrix(kParameters + 4 + g, c, row.goalValues[g].text.c_str());
      grid->SetTextMatrix(0, c, (L"Experiment " + std::to_wstring(i + 1)).c_str());  // as the panel heads it
      grid->SetTextMatrix(b, c, L"Not calculated");
      grid->SetTextMatrix(b + 1, c, L"Local");
      grid->SetTextMatrix(b + 2, c, L"All");
      for (int r = b + 3; r <= b + 6; ++r) grid->SetCellCheckState(r, c, 2);
    }
    if (fitted) grid->GetGrid()->AutoSize(0, kScenarios + 1, VARIANT_FALSE, 90);
    const double took = Since(start);
    total += took;
    RecordBest(name, took);
  }
  state.counters["ms per fill"] = total * 1000 / static_cast<double>(state.iterations());
}
void BM_KitFill(benchmark::State& state) { KitFill(state, "fill/kit", false); }
void BM_KitFillFitted(benchmark::State& state) { KitFill(state, "fill with fitted widths/kit", true); }

// One scenario's status flips between running and solved, nothing else of it changes; with
// painted, the shown grid paints after each change.
void PanelStatusChange(benchmark::State& state, const std::string& name, bool painted, bool modified) {
  PanelTable t(painted);
  t.Fill(modified);
  const ScenarioRow running = Row(kChanged, kRunning, 0, modified), solved = Row(kChanged, kSolved, 0, modified);
  gridkit::IGridControl* grid = t.table.Grid()->GetGrid();
  const long paints = grid->PaintCount();
  int i = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    t.table.SetScenario(kChanged, (i++ % 2) ? solved : running);
    UpdateWindow(t.table.Grid()->GetHwnd());
    total += Since(start);
  }
  if (painted && grid->PaintCount() - paints < static_cast<long>(state.iterations()))
    state.SkipWithError("the grid did not paint after each change");
  Record(name, state, total);
}

void KitStatusChange(benchmark::State& state, const std::string& name, bool painted) {
  PanelTable t(painted);  // the same filled grid, its cells written straight through the kit
  t.Fill();
  FlexGrid::IFlexGrid* grid = t.table.Grid();
  const int b = t.table.B(), c = kChanged + 2;
  const long paints = grid->GetGrid()->PaintCount();
  int i = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool solved = (i++ % 2) != 0;
    grid->SetCellBackColor(b, c, solved ? kSolvedBack : kWhiteBack);
    grid->SetCellTextState(b, c, solved ? 1 : 2);
    grid->SetTextMatrix(b, c, solved ? L"Solved" : L"Running");
    UpdateWindow(grid->GetHwnd());
    total += Since(start);
  }
  if (painted && grid->GetGrid()->PaintCount() - paints < static_cast<long>(state.iterations()))
    state.SkipWithError("the grid did not paint after each change");
  Record(name, state, total);
}

void BM_PanelStatusChange(benchmark::State& state) { PanelStatusChange(state, "status/panel", false, false); }
void BM_KitStatusChange(benchmark::State& state) { KitStatusChange(state, "status/kit", false); }
// A scenario the user edited keeps its modified mark while it runs.
void BM_PanelStatusChangeModified(benchmark::State& state) {
  PanelStatusChange(state, "status of a modified scenario/panel", false, true);
}
void BM_PanelStatusChangePainted(benchmark::State& state) {
  PanelStatusChange(state, "status painted/panel", true, false);
}
void BM_KitStatusChangePainted(benchmark::State& state) { KitStatusChange(state, "status painted/kit", true); }

void BM_PanelScroll(benchmark::State& state) {
  PanelTable t;
  t.Fill();
  double total = 0;
  int step = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const int col = 2 + (step++ * 97) % kScenarios;
    t.table.Select(1, col, 1, col);
    ShowCell(t.table.Grid()->GetGrid(), 1, col);
    RedrawWindow(t.table.Grid()->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    total += Since(start);
  }
  Record("scroll/panel", state, total);
}

void BM_KitScroll(benchmark::State& state) {
  PanelTable t;
  t.Fill();
  gridkit::IGridControl* grid = t.table.Grid()->GetGrid();
  double total = 0;
  int step = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const int col = 2 + (step++ * 97) % kScenarios;
    grid->Select(1, col, 1, col);
    ShowCell(grid, 1, col);
    RedrawWindow(t.table.Grid()->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    total += Since(start);
  }
  Record("scroll/kit", state, total);
}

BENCHMARK(BM_PanelFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KitFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KitFillFitted)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PanelStatusChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitStatusChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelStatusChangeModified)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelStatusChangePainted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitStatusChangePainted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitScroll)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"BM_PanelFill", "BM_KitFill", "BM_KitFillFitted", "BM_PanelStatusChange", "BM_KitStatusChange",
                              "BM_PanelStatusChangeModified", "BM_PanelStatusChangePainted", "BM_KitStatusChangePainted",
                              "BM_PanelScroll", "BM_KitScroll"},
                             bench::kMinRounds))
    return 1;
  std::printf("\nstudy panel / the same cells through the grid kit, time:\n");
  const std::string fill = "BM_PanelFill/iterations:3", kitFill = "BM_KitFill/iterations:3";
  bench::PrintTimeRatio(reporter, "  fill", fill, kitFill, "none");
  // The panel's fill fits the column widths when its update ends; this peer does too.
  bench::PrintTimeRatio(reporter, "  fill with fitted widths", fill, "BM_KitFillFitted/iterations:3", "none");
  bench::PrintTimeRatio(reporter, "  status", "BM_PanelStatusChange", "BM_KitStatusChange", "none");
  bench::PrintTimeRatio(reporter, "  status of a modified scenario", "BM_PanelStatusChangeModified", "BM_KitStatusChange",
                        "none");
  bench::PrintTimeRatio(reporter, "  status painted", "BM_PanelStatusChangePainted", "BM_KitStatusChangePainted", "none");
  bench::PrintTimeRatio(reporter, "  scroll", "BM_PanelScroll", "BM_KitScroll", "none");
  benchmark::Shutdown();
  return 0;
}
