// Scheduling rows: the what-if controller running designs of 1,000 to 10,000 rows on solvers that
// take no time, 8 at a time, so that only the controller's own work per row is measured. The time
// per row must not grow with the row count. The solvers run in process, so there is no fair
// process-starting peer: the per-row overhead beside xargs -P is measured by the batch benchmark.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <boost/signals2/signal.hpp>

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
    return ccsConnected;
  }};
  StudyOptions options;
  ICalculationController* controller = nullptr;
  boost::signals2::signal<void()> runEvent;

  CScenarioTable& GetScenarioTable() override { return table; }
  CComputerPull& GetComputerPool() override { return pool; }
  StudyOptions& GetStudyOptions() override { return options; }
  bool CanStartScenario() override {
    int active = 0;
    for (int i = 0; i < table.GetScenarioCount(); ++i) active += table.GetScenario(i)->IsActive() ? 1 : 0;
    return active < kSolvers;
  }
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
  void ResetScenario(int) override {}
  bool PrepareStudyFolder(CZNQString&) override { return false; }
  void TerminateSolverProcess() override {}
  boost::shared_ptr<IZNQCompareSession> GetCompareSession() override { return nullptr; }
  long GetStudyName(CZNQString&, bool&) override { return 3; }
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

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_Schedule"}, bench::kMinRounds)) return 1;
  // The growth of the time per row from 1,000 to 10,000 rows, paired round by round; the rows
  // are solved in process, so no process-starting tool is a fair peer here.
  const auto* small = reporter.Find("BM_Schedule/1000/iterations:1/manual_time");
  const auto* large = reporter.Find("BM_Schedule/10000/iterations:1/manual_time");
  if (small && large && small->real.size() == large->real.size()) {
    std::vector<double> growth;
    for (std::size_t k = 0; k < small->real.size(); ++k) growth.push_back((large->real[k] / 10000) / (small->real[k] / 1000));
    bench::PrintSpread("\ntime per row at 10,000 rows / at 1,000 rows", bench::SpreadOf(growth), "near 1");
    const bench::Spread total = bench::SpreadOf(large->real);
    bench::PrintLoad();
    std::printf("10,000 rows, 8 at a time: %.1f / %.1f / %.1f ms (min / median / max of %zu rounds)\n", total.min,
                total.median, total.max, total.pairs);
  }
  benchmark::Shutdown();
  return 0;
}
