// A 64-row design of the heatsink document run by the what-if controller with 8 solvers at once
// on the stand-in core (spawned solver processes, and the same engine inline on worker threads),
// beside xargs -P running the very solver command lines the spawned run used, 8 at a time (GNU
// parallel for reference); alternating rounds, the solved runs checked equal.
// The difference over the row count is what the controller's chain adds per row (copying the
// project, applying values, preparing the run, redrawing the row, reading results).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <boost/make_shared.hpp>

#include "bench/common/bench_support.h"
#include "bench/common/study_parts.h"
#include "study/run/demo/standin_harness.h"
#include "study/run/run_controller.h"

namespace {

using bench::BinDir;
using bench::LengthParameter;
using bench::ScratchDir;

namespace fs = std::filesystem;
constexpr int kSide = 8;
constexpr int kRows = kSide * kSide;
constexpr int kSolvers = 8;
const char* kIterations = "3";

/// The command lines of the last spawned design, for the peer.
std::vector<fs::path>& LastConfigurations() {
  static std::vector<fs::path> configs;
  return configs;
}
ScratchDir& PeerWork() {
  static ScratchDir work("run_design_bench_");
  return work;
}

/// Runs the 64-row design once; the time from Run to the controller's end. False on failure.
bool RunDesign(standin::SolverMode mode, double& seconds) {
  ScratchDir work("run_design_bench_");
  const fs::path target = mode == standin::SolverMode::kSpawn ? PeerWork().path() / "design" : work.path();
  if (mode == standin::SolverMode::kSpawn) {
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directories(target);
  }
  CoreHarness harness(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink",
                      BinDir() / "standin-solver", target, kSolvers, {"--iterations", kIterations}, false,
                      mode);
  if (!harness.openError.empty()) return false;
  CWhatIfAndDoECalculationController controller(&harness);
  harness.controller = &controller;
  harness.table.AddParameter(LengthParameter(L"Heat Power"));
  harness.table.AddParameter(LengthParameter(L"FinHeight"));
  harness.table.AddGoal(
      CGoal::Create(CNumber(znq_units::kind_temperature, bench::Units()), L"{G}", L"Max Temperature (CPU)"));
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      auto s = harness.table.NewScenario();
      boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->SetDouble(5.0 + i);
      boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[1])->SetDouble(0.015 + 0.001 * j);
      s->runOptions.CPULimit = 1;
      harness.table.AddScenario(s, true);
    }
  const auto start = std::chrono::steady_clock::now();
  controller.Run(3);
  const bool ended = platform::runtime::Executor::Main().pump_until([&] { return !controller.IsRunning(); },
                                                                    std::chrono::minutes(5));
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ended || harness.maxLive > static_cast<std::size_t>(kSolvers)) return false;
  for (int r = 0; r < kRows; ++r)
    if (harness.table.GetScenario(r)->status != kSolved) return false;
  if (mode == standin::SolverMode::kSpawn) LastConfigurations() = harness.configurations;
  return true;
}

void DesignBenchmark(benchmark::State& state, standin::SolverMode mode) {
  for (auto _ : state) {
    double seconds = 0;
    if (!RunDesign(mode, seconds)) {
      state.SkipWithError("the design did not solve every row");
      break;
    }
    state.SetIterationTime(seconds);
  }
  if (mode == standin::SolverMode::kSpawn) state.counters["runs_ended"] = bench::EndedSolverRuns(PeerWork().path() / "design");
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DesignSpawn(benchmark::State& state) { DesignBenchmark(state, standin::SolverMode::kSpawn); }
BENCHMARK(BM_DesignSpawn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_DesignInline(benchmark::State& state) { DesignBenchmark(state, standin::SolverMode::kInline); }
BENCHMARK(BM_DesignInline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The peers: the same solver command lines, 8 at a time, by xargs -P or GNU parallel.
void PeerBenchmark(benchmark::State& state, bool (*runner)(benchmark::State&, const fs::path&, int)) {
  if (LastConfigurations().size() != static_cast<std::size_t>(kRows)) {
    state.SkipWithError("no spawned design ran before");
    return;
  }
  const fs::path commands = PeerWork().path() / "commands.txt";
  {
    std::ofstream out(commands);
    bench::WriteSolverCommands(out, BinDir() / "standin-solver", LastConfigurations(), kIterations);
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!runner(state, commands, kSolvers)) break;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["runs_ended"] = bench::EndedSolverRuns(PeerWork().path() / "design");
  state.SetItemsProcessed(state.iterations() * kRows);
}
void BM_Xargs(benchmark::State& state) { PeerBenchmark(state, bench::RunXargs); }
BENCHMARK(BM_Xargs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
void BM_GnuParallel(benchmark::State& state) { PeerBenchmark(state, bench::RunGnuParallel); }
BENCHMARK(BM_GnuParallel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_DesignSpawn", "BM_Xargs", "BM_GnuParallel", "BM_DesignInline"},
                             bench::kMinRounds))
    return 1;
  const std::string suffix = "/iterations:1/manual_time";
  std::printf("\n%d-row design, %d at a time, time:\n", kRows, kSolvers);
  bench::PrintTimeRatio(reporter, "  controller, spawned solvers / xargs -P", "BM_DesignSpawn" + suffix, "BM_Xargs" + suffix,
                        "none");
  bench::PrintTimeRatio(reporter, "  controller, inline solvers / xargs -P", "BM_DesignInline" + suffix, "BM_Xargs" + suffix,
                        "none");
  bench::PrintTimeRatio(reporter, "  controller, spawned solvers / GNU parallel (reference)", "BM_DesignSpawn" + suffix,
                        "BM_GnuParallel" + suffix, "none");
  if (const auto* ours = reporter.Find("BM_DesignSpawn" + suffix), *peer = reporter.Find("BM_Xargs" + suffix);
      ours && peer && ours->real.size() == peer->real.size()) {
    std::vector<double> overhead;  // ms per row
    for (std::size_t k = 0; k < ours->real.size(); ++k) overhead.push_back((ours->real[k] - peer->real[k]) / kRows);
    const bench::Spread s = bench::SpreadOf(overhead);
    bench::PrintLoad();
    std::printf("  what the controller adds per row: %.2f / %.2f / %.2f ms (min / median / max of %zu pairs)\n", s.min,
                s.median, s.max, s.pairs);
  }
  const bool same = bench::SameWork(reporter, "BM_DesignSpawn" + suffix, "BM_Xargs" + suffix, "runs_ended");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
