// The study controller's run-side duties as a test harness: it counts active rows against the
// allowed solvers, starts a row's calculation on a scripted solver that finishes later on the
// main-thread executor with a host code and goal values, maps the code to the row's status,
// collects results, and stops rows on request.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "platform/runtime/executor.h"
#include "run_test_support.h"
#include "study/run/run_controller.h"

namespace run_test {

/// One finished calculation as the scripted solver reports it.
struct SolverResult {
  int hostCode = 3;
  std::vector<double> goals;  // one per goal column; empty: no values
  CZNQString message;
};

class RunHarness : public ICalculationControllerEventsHandler {
 public:
  /// solver: the result for a row's parameter values; delayMs: how long each calculation runs.
  RunHarness(std::function<SolverResult(const std::vector<double>&)> solver, int maxSolvers, int delayMs = 5);
  ~RunHarness() override;

  RecordingView view;
  CScenarioTable table{&view};
  CComputerPull pool;
  StudyOptions options;
  int maxSolvers;
  int startStatus = kRunning;  // what RunSolver answers (a failure status refuses the start)
  int messageAnswer = 1;

  // What happened.
  int maxActive = 0;
  int countedStarts = 0;
  int runSolverCalls = 0;
  bool nested = false;
  std::vector<std::string> events;
  std::vector<std::wstring> messages;
  std::vector<std::pair<double, int>> progress;

  ICalculationController* controller = nullptr;

  /// Runs the controller's Run and pumps until it is idle; false on the time limit.
  bool RunToEnd(int studyMode, std::chrono::milliseconds limit = std::chrono::seconds(20));
  /// The study controller's stop: stop request, then every active row is stopped.
  void StopCalculation();
  /// The host's notification of a finished calculation of a row's project.
  void OnCalculationFinished(const ScenarioPtr& scenario, const SolverResult& result);

  CScenarioTable& GetScenarioTable() override { return table; }
  CComputerPull& GetComputerPool() override { return pool; }
  StudyOptions& GetStudyOptions() override { return options; }
  /// Counts the active rows of the table.
  bool CanStartScenario() override;
  int RunSolver(int row, CZNQString& message) override;
  void OnScenarioFinished(int row) override;
  void SetProgress(double fraction, int total) override { progress.emplace_back(fraction, total); }
  void OnRunStateChanged() override { events.push_back("state"); }
  int ShowMessageBox(const wchar_t* text, int flags) override;
  void SetStatusText(const wchar_t*) override {}
  void RefreshRunStatusText() override {}
  boost::signals2::connection ConnectRunEvent(const std::function<void()>& slot) override {
    return runEvent.connect(slot);
  }
  void UpdateResults() override { events.push_back("results"); }
  void ResetScenario(int) override {}
  bool PrepareStudyFolder(CZNQString&) override { return false; }
  void TerminateSolverProcess() override {}
  boost::shared_ptr<IZNQCompareSession> GetCompareSession() override { return nullptr; }
  long GetStudyName(CZNQString&, bool&) override { return 3; }

  boost::signals2::signal<void()> runEvent;

 private:
  std::function<SolverResult(const std::vector<double>&)> m_solver;
  int m_delayMs;
  bool m_inRunSolver = false;
  std::map<CScenario*, platform::runtime::Executor::CallId> m_pending;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  boost::signals2::scoped_connection m_changed;
};

/// A pool tester that answers every computer as reachable with its record unchanged.
ZNQ_ComputerConnectionStatus AlwaysReachable(const CZNQString& host, int port, VaristadComputer& out);
/// The local computer with the given cores.
VaristadComputer LocalComputer(int cores);

}  // namespace run_test
