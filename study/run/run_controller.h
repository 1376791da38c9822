// Run controllers: the shared machinery (a queue of calls that never nest, starting pending
// scenarios on leased computers, handing finished rows back, ending a run), the what-if and
// design-of-experiments controller, and goal optimisation by false position.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/expr/expression_parser.h"
#include "study/model/module_strings.h"
#include "study/model/numeric_parameter.h"
#include "study/run/computer_pool.h"
#include "study/run/scenario_table.h"

class IZNQCompareSession;

/// What a run controller asks of the study controller, in slot order.
class ICalculationControllerEventsHandler {
 public:
  virtual ~ICalculationControllerEventsHandler() = default;
  virtual CScenarioTable& GetScenarioTable() = 0;
  virtual CComputerPull& GetComputerPool() = 0;
  virtual StudyOptions& GetStudyOptions() = 0;
  /// True while fewer scenarios are active than the study lets run at once.
  virtual bool CanStartScenario() = 0;
  /// Copies and starts the row's project: 1 when started, else a failure status with message.
  virtual int RunSolver(int row, CZNQString& message) = 0;
  virtual void OnScenarioFinished(int row) = 0;
  /// Stops the row's calculation (the study controller's stop uses it; the run controllers do not).
  virtual void ResetScenario(int row) = 0;
  virtual void SetProgress(double fraction, int total) = 0;
  virtual void OnRunStateChanged() = 0;
  /// 1 is the affirmative answer to a yes/no question (flags 4).
  virtual int ShowMessageBox(const wchar_t* text, int flags) = 0;
  virtual void SetStatusText(const wchar_t* text) = 0;
  virtual void RefreshRunStatusText() = 0;
  virtual boost::signals2::connection ConnectRunEvent(const std::function<void()>& slot) = 0;
  virtual void UpdateResults() = 0;
  /// False when the study folder cannot be used; else its text in folder.
  virtual bool PrepareStudyFolder(CZNQString& folder) = 0;
  virtual void TerminateSolverProcess() = 0;
  /// The study's compare session; empty when there is none.
  virtual boost::shared_ptr<IZNQCompareSession> GetCompareSession() = 0;
  /// The study's name as the main toolbar shows it, and whether it differs from the mode's name.
  virtual long GetStudyName(CZNQString& name, bool& differs) = 0;
};

/// Ids of the texts the run controllers show (their wording is the study module's, in
/// study/model/module_strings).
namespace run_strings {
inline constexpr int kRunFinished = study_strings::kRunFinished;
inline constexpr int kNoOutputsQuestion = study_strings::kNoOutputsQuestion;
inline constexpr int kAllSolved = study_strings::kAllSolved;
inline constexpr int kAllSolvedDoe = study_strings::kAllSolvedDoe;
inline constexpr int kRemoveRowsQuestion = study_strings::kRemoveRowsQuestion;
inline constexpr int kResultsWillBeLost = study_strings::kResultsWillBeLost;
inline constexpr int kConverged = study_strings::kConverged;
inline constexpr int kIterationLimit = study_strings::kIterationLimit;
inline constexpr int kNotBracketed = study_strings::kNotBracketed;
inline constexpr int kEmptyRange = 14064;
/// Our own: the target cannot be computed at the trial value.
inline constexpr int kNoTarget = study_strings::kNoTarget;
/// Our own: the false-position step cannot go on (equal residuals or a value that is not finite).
inline constexpr int kNoProgress = study_strings::kNoProgress;
}  // namespace run_strings

/// The scenario status a host result code gives. An unknown code is a failure (9), never
/// "not calculated", so a run does not start the row again and again; the code is logged.
int ToScenarioStatus(int hostResultCode, int statusBefore);

/// The common base of the run controllers.
class ICalculationController {
 public:
  explicit ICalculationController(ICalculationControllerEventsHandler* handler) : m_handler(handler) {}
  virtual ~ICalculationController() = default;
  ICalculationController(const ICalculationController&) = delete;
  ICalculationController& operator=(const ICalculationController&) = delete;

  virtual void Run(int studyMode) = 0;
  /// Asks a running run to start nothing more.
  virtual void RequestStop();
  /// Hands finished rows back, lifts computer blocks, re-reads results, goes idle.
  virtual void Finish();
  virtual void OnScenarioDone() = 0;
  virtual void UpdateProgress() = 0;
  /// The external optimiser's exchange folder; when it is empty the work folder stands in.
  virtual void SetIOFolder(const wchar_t* path) { m_ioFolder = path ? path : L""; }
  virtual CZNQString GetIOFolder() const { return m_ioFolder; }
  virtual void SetWorkFolder(const wchar_t* path) { m_workFolder = path ? path : L""; }
  virtual CZNQString GetWorkFolder() const { return m_workFolder; }
  virtual void Start();
  virtual void CollectFinishedScenarios(bool final);
  /// The study options changed during the run (the study controller's SetStudyOptions calls
  /// it). The run controllers read them from the handler when they need them, so by default
  /// there is nothing to take over.
  virtual void ApplyStudyOptions() {}

  bool IsRunning() const { return m_running; }
  bool IsStopRequested() const { return m_stopRequested; }
  int GetStartedCount() const { return m_startedCount; }

 protected:
  void StartPendingScenarios();
  void StartScenario(int row, const std::shared_ptr<CReservedComputer>& lease);
  /// Queues a call; calls run in order and never inside one another.
  void PostCall(std::function<void()> call);
  void DrainCalls();
  void QueueCollect(int row);
  /// Rows in status 4 continue from their last state in the next run.
  void MarkStoppedForContinuation();
  /// The rows are looked at again from the first for rows to start (after edits that may make
  /// an earlier row pending again); the run's own starts and ends need no call.
  void RescanPendingRows() const {
    m_pendingFrom = 0;
    m_pendingAnchor.reset();
  }
  /// True while some row is active (running or stopping); with stopping only those that stop.
  bool AnyActiveRow(bool stoppingOnly) const;
  /// The first row at or after the scan position that must be calculated and is not active;
  /// -1 when none. Rows before it need nothing, so the scan position moves up to it.
  int NextPendingRow() const;

  ICalculationControllerEventsHandler* m_handler;
  bool m_running = false;
  bool m_stopRequested = false;

 private:
  void RunScenario(const ScenarioPtr& scenario, int rowHint);
  /// The posted hand-back of a finished row: only while the scenario is still in the table
  /// (found again from the row it was at) and still holds its host project.
  void CollectScenario(const ScenarioPtr& scenario, int rowHint);
  /// Index of the rows this run made active, pruned as they end: counting active rows and
  /// collecting finished ones costs the active rows, not the table.
  void PruneActiveRows() const;
  mutable std::vector<ScenarioPtr> m_activeRows;
  /// Rows this run made active that were not handed back yet, with the row each was at.
  std::vector<std::pair<ScenarioPtr, int>> m_toCollect;
  /// Rows before m_pendingFrom need no start; m_pendingAnchor is the row just before it, so a
  /// row inserted or removed above it (which shifts the rows) is noticed and the scan restarts.
  mutable int m_pendingFrom = 0;
  mutable ScenarioPtr m_pendingAnchor;
  std::list<std::function<void()>> m_pendingCalls;
  bool m_draining = false;
  int m_startedCount = 0;
  CZNQString m_ioFolder;
  CZNQString m_workFolder;
};

/// Solves every row that must be calculated, as many at once as the study allows.
class CWhatIfAndDoECalculationController : public ICalculationController {
 public:
  using ICalculationController::ICalculationController;
  ~CWhatIfAndDoECalculationController() override;
  void Run(int studyMode) override;
  void Finish() override;
  void OnScenarioDone() override;
  void UpdateProgress() override;
  void Start() override;

  int CountScenariosToRun() const;
  void RecountScenarios();
  bool AllScenariosSolved() const;
  bool IsRunComplete() const;
  int GetTotal() const { return m_total; }
  int GetFinished() const { return m_finished; }

 private:
  int m_total = 0;
  int m_finished = 0;
  std::vector<boost::signals2::scoped_connection> m_connections;
};

/// Searches the single parameter's value at which the target goal meets its target.
class COptimizeGoalCalculationController : public ICalculationController {
 public:
  /// How the last run ended.
  enum class Outcome {
    kNone,
    kConverged,
    kIterationLimit,
    kNotBracketed,
    kNoComputer,
    kNoGoalValue,
    kNoTarget,
    kNoProgress,
    kStopped
  };

  using ICalculationController::ICalculationController;
  void Run(int studyMode) override;
  void OnScenarioDone() override;
  void UpdateProgress() override;
  void CollectFinishedScenarios(bool final) override;
  void Finish() override;

  /// The goal's target at parameter value x (base units).
  bool GetTargetValue(double x, double& out);
  Outcome GetOutcome() const { return m_outcome; }
  /// The parameter values of the trials of the last run, in order (known end points included).
  const std::vector<double>& GetTrials() const { return m_trials; }

 private:
  void NextStep();
  void Step(double goalValue);
  void RunPoint(double x, double target);
  void End(Outcome outcome, int messageId);

  boost::shared_ptr<CNumericParameter> m_parameter;
  boost::shared_ptr<CGoal> m_targetGoal;
  ScenarioPtr m_currentScenario;
  std::unique_ptr<ExpressionParser> m_parser;
  boost::shared_ptr<const CompiledExpression> m_targetExpression;
  int m_iteration = 0;
  double m_lowerEnd = 0, m_upperEnd = 0;
  double m_x = 0, m_target = 0;
  double m_xLow = 0, m_xHigh = 0, m_rLow = 0, m_rHigh = 0, m_firstResidual = 0;
  Outcome m_outcome = Outcome::kNone;
  std::vector<double> m_trials;
};
