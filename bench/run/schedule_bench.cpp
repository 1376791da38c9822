// Scheduling rows: the what-if controller running designs of 1,000 to 10,000 rows on solvers that
// take no time, 8 at a time, so that only the controller's own work per row is measured. The time
// per row must not grow with the row count. Beside it, the same count of jobs that do nothing
// (`true`) run by GNU parallel and by xargs -P, 8 at a time; the ratios are printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "bench/common/bench_support.h"
#include "bench/common/study_parts.h"
#include "platform/runtime/executor.h"
#include "study/run/demo/accepting_view.h"
#include "study/run/run_controller.h"

namespace {

constexpr int kSolvers = 8;

/// The study controller's run side with solvers that end as soon as the executor runs again.
class ZeroTimeStudy : public ICalculationControllerEventsHandler {
 public:
  AcceptingView view;  // every row change goes to a view, as in the panel
  CScenarioTable table{&view};
  // The computer answers at once, with the cores the solvers use.
  CComputerPull pool{[](const CZNQString& host, int port, VaristadComputer& out) {
    out.name = host;
    out.port = port;
    out.cores = out.cpuLimit = kSolvers;
    out.memory = 16;
    return kComputerOk;
  }};
  StudyOptions options;
  ICalculationController* controller = nullptr;
  boost::signals2::signal<void()> runEvent;

  CScenarioTable& GetScenarioTable() override { return table; }
  CComputerPull& GetComputerPool() override { return pool; }
  StudyOptions& GetStudyOptions() override { return options; }
  bool CanStartScenario(int activeRows) override { return activeRows < kSolvers; }
  int RunSolver(int row, CZNQString&) override {
    ScenarioPtr scenario = table.GetScenario(row);
    platform::runtime::Executor::Main().post([this, scenario, row] {
      scenario->SetStatus(kSolved, CZNQString());
      table.UpdateScenarioRow(row);
      controller->OnScenarioDone();
    });
    return kRunning;
  }
  void OnScenarioFinished(int) override {}
  void SetProgress(double, int) override {}
  void OnRunStateChanged() override {}
  int ShowMessageBox(const wchar_t*, int) override { return 1; }
  void SetStatusText(const wchar_t*) override {}
  void RefreshRunStatusText() override {}
  boost::signals2::connection ConnectRunEvent(const std::function<void()>& slot) override {
    return runEvent.connect(slot);
  }
  void UpdateResults() override {}
  void TerminateSolverProcess() override {}
  bool HasComparedItems() override { return false; }
};

/// Runs a design of `rows` rows to its end; the seconds from Run to the end, or -1 on failure.
double RunDesign(int rows) {
  ZeroTimeStudy study;
  VaristadComputer local;
  local.name = L"local";
  local.port = 30951;
  local.cores = kSolvers;
  local.cpuLimit = kSolvers;
  study.pool.SetComputers(znq_shared_array<VaristadComputer>{local});
  study.table.AddParameter(bench::LengthParameter(L"Heat Power"));
  study.table.AddGoal(
      CGoal::Create(CNumber(znq_units::kind_temperature, bench::Units()), L"{G}", L"Max Temperature (CPU)"));
  for (int r = 0; r < rows; ++r) {
    auto s = study.table.NewScenario();
    boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->SetDouble(1.0 + r);
    s->runOptions.CPULimit = 1;
    study.table.AddScenario(s, true);
  }
  CWhatIfAndDoECalculationController controller(&study);
  study.controller = &controller;
  const auto start = std::chrono::steady_clock::now();
  controller.Run(3);
  const bool ended = platform::runtime::Executor::Main().pump_until([&] { return !controller.IsRunning(); },
                                                                    std::chrono::minutes(10));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ended) return -1;
  for (int r = 0; r < rows; ++r)
    if (study.table.GetScenario(r)->status != kSolved) return -1;
  return seconds;
}

void BM_Schedule(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const double seconds = RunDesign(rows);
    if (seconds < 0) {
      state.SkipWithError("the design did not end with every row solved");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Schedule)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// The peers: 10,000 jobs that do nothing, 8 at a time.
constexpr int kPeerJobs = 10000;

std::filesystem::path PeerJobs(const bench::ScratchDir& work) {
  const auto file = work.path() / "jobs.txt";
  std::ofstream out(file);
  for (int i = 0; i < kPeerJobs; ++i) out << "true\n";
  return file;
}

void BM_GnuParallel(benchmark::State& state) {
  bench::ScratchDir work("schedule_bench_");
  const auto jobs = PeerJobs(work);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!bench::RunGnuParallel(state, jobs, kSolvers)) break;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * kPeerJobs);
}
BENCHMARK(BM_GnuParallel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_XargsP(benchmark::State& state) {
  bench::ScratchDir work("schedule_bench_");
  const auto jobs = PeerJobs(work);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!bench::RunQuiet({"xargs", "-a", jobs.string(), "-P", std::to_string(kSolvers), "-n", "1", "true"})) {
      state.SkipWithError("xargs could not be started");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * kPeerJobs);
}
BENCHMARK(BM_XargsP)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunBenchmarks(argc, argv, reporter)) return 1;
  const double small = reporter.RealTime("BM_Schedule/1000/iterations:1/manual_time");
  const double large = reporter.RealTime("BM_Schedule/10000/iterations:1/manual_time");
  if (small > 0 && large > 0)
    std::printf("scheduling: %.1f us per row at 1,000 rows, %.1f us per row at 10,000 rows (ratio %.2f)\n",
                small * 1000 / 1000, large * 1000 / 10000, (large / 10000) / (small / 1000));
  for (const char* peer : {"BM_GnuParallel", "BM_XargsP"}) {
    const double t = reporter.RealTime(peer);
    if (t > 0 && large > 0)
      std::printf("10,000 rows, 8 at a time: %.1f ms; %s %.0f ms for as many empty jobs; ratio %.2e\n", large,
                  peer, t, large / t);
  }
  benchmark::Shutdown();
  return 0;
}
