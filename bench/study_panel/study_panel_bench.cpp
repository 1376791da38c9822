// The scenario table with 10,000 scenarios (4 parameters, 4 goals): filling it, scrolling it
// across and rewriting one scenario's status, through the study panel's table and, as the
// peer, the same cells written straight into the grid kit through the grid wrapper. The ratio
// of the panel's time to the kit's is printed for each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "panels/study/scenario_table.h"
#include "platform/flexgrid/grid.h"
#include "platform/winapi/winapi.h"

namespace {

constexpr int kScenarios = 10000;
constexpr int kParameters = 4;
constexpr int kGoals = 4;

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> s;
  return s;
}

HWND Parent() {
  static HWND parent = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED, 0, 0, 1200, 800, nullptr, nullptr, nullptr, nullptr);
  return parent;
}

ScenarioRow Row(int i, int status) {
  ScenarioRow row;
  row.status = status;
  for (int p = 0; p < kParameters; ++p) row.parameterTexts.push_back(CZNQString(std::to_wstring(i + p)));
  for (int g = 0; g < kGoals; ++g) row.goalValues.push_back(VaristadGoalValue{status, CZNQString(std::to_wstring(i * g))});
  return row;
}

struct PanelTable {
  ParametricStudy::Tab owner{ParametricStudy::kScenarioToolbar, 2, [] { return nullptr; }};
  ParametricStudy::ScenarioTable table{owner};
  PanelTable() {
    table.Create(Parent());
    for (int p = 0; p < kParameters; ++p) table.AddParameterColumn({CZNQString(L"P" + std::to_wstring(p)), {}});
    for (int g = 0; g < kGoals; ++g) table.AddGoalColumn({CZNQString(L"G" + std::to_wstring(g)), CZNQString(L"K"), {}, true});
  }
};

void Record(const char* name, benchmark::State& state, double seconds) {
  Seconds()[name] = seconds / static_cast<double>(state.iterations());
}

void BM_PanelFill(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    PanelTable t;
    const auto start = std::chrono::steady_clock::now();
    t.table.BeginUpdate();
    for (int i = 0; i < kScenarios; ++i) t.table.AddRow(Row(i, 0));
    t.table.EndUpdate();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Record("fill/panel", state, total);
}

void BM_KitFill(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    auto grid = FlexGrid::CreateNew();
    grid->Create(Parent(), nullptr);
    grid->Setup(12 + kParameters + kGoals, 2, 0, 1, true, false);
    const auto start = std::chrono::steady_clock::now();
    const int b = kParameters + kGoals + 4;
    for (int i = 0; i < kScenarios; ++i) {
      const ScenarioRow row = Row(i, 0);
      const int c = i + 2;
      grid->SetCols(c + 1);
      for (int p = 0; p < kParameters; ++p) grid->SetTextMatrix(p + 1, c, row.parameterTexts[p].c_str());
      for (int g = 0; g < kGoals; ++g) grid->SetTextMatrix(kParameters + 4 + g, c, row.goalValues[g].text.c_str());
      grid->SetTextMatrix(b, c, L"Not calculated");
      grid->SetTextMatrix(b + 1, c, L"Local");
      grid->SetTextMatrix(b + 2, c, L"All");
      for (int r = b + 3; r <= b + 6; ++r) grid->SetCellCheckState(r, c, 2);
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Record("fill/kit", state, total);
}

void BM_PanelStatusChange(benchmark::State& state) {
  PanelTable t;
  for (int i = 0; i < kScenarios; ++i) t.table.AddRow(Row(i, 0));
  int i = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    t.table.SetRow(kScenarios / 2, Row(kScenarios / 2, (i++ % 2) ? 2 : 1));
    UpdateWindow(t.table.Grid()->GetHwnd());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Record("status/panel", state, total);
}

void BM_KitStatusChange(benchmark::State& state) {
  PanelTable t;  // the same filled grid, its cell written straight through the kit
  for (int i = 0; i < kScenarios; ++i) t.table.AddRow(Row(i, 0));
  FlexGrid::IFlexGrid* grid = t.table.Grid();
  const int b = t.table.B(), c = kScenarios / 2 + 2;
  int i = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool solved = (i++ % 2) != 0;
    grid->SetCellBackColor(b, c, solved ? 8454016 : 16777215);
    grid->SetTextMatrix(b, c, solved ? L"Solved" : L"Running");
    UpdateWindow(grid->GetHwnd());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Record("status/kit", state, total);
}

void BM_PanelScroll(benchmark::State& state) {
  PanelTable t;
  for (int i = 0; i < kScenarios; ++i) t.table.AddRow(Row(i, 0));
  double total = 0;
  int step = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int col = 2 + (step++ * 97) % kScenarios;
    t.table.Select(1, col, 1, col);
    RedrawWindow(t.table.Grid()->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Record("scroll/panel", state, total);
}

void BM_KitScroll(benchmark::State& state) {
  PanelTable t;
  for (int i = 0; i < kScenarios; ++i) t.table.AddRow(Row(i, 0));
  gridkit::IGridControl* grid = t.table.Grid()->GetGrid();
  double total = 0;
  int step = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int col = 2 + (step++ * 97) % kScenarios;
    grid->Select(1, col, 1, col);
    RedrawWindow(t.table.Grid()->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Record("scroll/kit", state, total);
}

BENCHMARK(BM_PanelFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KitFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PanelStatusChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitStatusChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitScroll)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* what : {"fill", "status", "scroll"}) {
    const double panel = Seconds()[std::string(what) + "/panel"], kit = Seconds()[std::string(what) + "/kit"];
    if (panel > 0 && kit > 0) std::printf("%s: panel / grid kit = %.2f\n", what, panel / kit);
  }
  return 0;
}
