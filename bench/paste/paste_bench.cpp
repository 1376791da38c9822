// Pasted texts of 1,000 to 64,000 lines read as the grids read them (tab-separated cells) and
// as the table editor splits them into values; the complexity line says how the time grows with
// the lines (a paste that grows its table a row at a time shows N^2).
#include <benchmark/benchmark.h>

#include <string>

#include "common/services/text_helpers.h"
#include "options/stabivo/pasted_values.h"
#include "panels/flyout/grid_paste.h"

namespace {

std::wstring Lines(benchmark::State& state, const wchar_t* line) {
  std::wstring text;
  for (int64_t i = 0; i < state.range(0); ++i) text += line;
  return text;
}

void TabSeparatedRows(benchmark::State& state) {
  const std::wstring text = Lines(state, L"1.5\t2.5\t3.5\r\n");
  for (auto _ : state) {
    services::TextTable table;
    benchmark::DoNotOptimize(services::ParseTabSeparatedText(text.c_str(), table, 0));
  }
  state.SetComplexityN(state.range(0));
}

void ListMenuPaste(benchmark::State& state) {
  const std::wstring text = Lines(state, L" 42 \r\n");
  for (auto _ : state) {
    services::TextTable cells;
    benchmark::DoNotOptimize(ParametricStudy::Flyout::ReadGridPaste(text, ParametricStudy::Flyout::GridPaste::kListMenu, cells));
  }
  state.SetComplexityN(state.range(0));
}

void TableEditorValues(benchmark::State& state) {
  const std::wstring text = Lines(state, L"0.25; 0.5\r\n");
  for (auto _ : state) benchmark::DoNotOptimize(stabivo::SplitPastedValues(text));
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(TabSeparatedRows)->RangeMultiplier(4)->Range(1000, 64000)->Complexity();
BENCHMARK(ListMenuPaste)->RangeMultiplier(4)->Range(1000, 64000)->Complexity();
BENCHMARK(TableEditorValues)->RangeMultiplier(4)->Range(1000, 64000)->Complexity();
BENCHMARK_MAIN();
