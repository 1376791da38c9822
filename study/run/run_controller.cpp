/*
 * Runs a study's scenarios through the solver, from picking a row and leasing a computer to
 * collecting its results. Run checks the study and calls Start, StartScenario posts the solver
 * call for a row, and OnScenarioDone either begins more work or calls Finish. The what-if
 * controller starts as many pending rows as the computers allow, while the goal optimiser runs one
 * trial at a time and derives the next parameter value from the last result. Solver and collection
 * calls share one queue, so a call posted from inside another runs after it. Rows can move
 * meanwhile, so scenarios are tracked by pointer and row numbers are only hints.
 */
#include "study/run/run_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <boost/signals2/connection.hpp>

#include "platform/base/product_log.h"
#include "study/controller/compare_session.h"
#include "study/model/module_strings.h"

// The code is mapped first, then a scenario that was stopping becomes kStopped whatever the solver
// reported: code 3 after kStopping gives kStopped, not kSolved. MarkStoppedForContinuation later
// finds such rows by that status.
int ToScenarioStatus(int code, int statusBefore) {
  int status;
  switch (code) {
    case 0:
      status = kFailedCode0;
      break;
    case 2:
      status = kFailedMesh;
      break;
    case 3:
    case 12:
      status = kSolved;
      break;
    case 8:
      status = kFailedRefused;
      break;
    case 10:
      status = kFailed;
      break;
    case 11:
      status = kStopped;
      break;
    default:
      platform::WriteProductLog(
          1, L"Unknown solver result code " + std::to_wstring(code) + L": the scenario failed");
      status = kFailed;
      break;
  }
  return statusBefore == kStopping ? kStopped : status;
}

// ---------------------------------------------------------------------------------------------
// Base

namespace {

// Whether the study compares anything beyond its goal and summary columns: a compare feature the
// session includes (the goals feature is the goal columns themselves).
bool HasComparedItems(const boost::shared_ptr<IZNQCompareSession>& session) {
  if (!session) return false;
  for (int kind = IZNQCompareSession::kFirstKind; kind <= IZNQCompareSession::kLastKind; ++kind) {
    if (kind == IZNQCompareSession::kGoalsFeature) continue;
    for (const auto& feature : session->GetFeatures(kind))
      if (feature && feature->IsIncluded()) return true;
  }
  return false;
}

// The row of a scenario: where it was, unless rows moved meanwhile.
int RowOf(CScenarioTable& table, const ScenarioPtr& scenario, int hint) {
  // Comparing pointers keeps an outdated hint from naming another scenario: if row 2 is removed,
  // the scenario hinted at row 5 is no longer there and IndexOf finds it at 4. Callers take a
  // negative result to mean that the scenario has left the table.
  if (hint >= 0 && hint < table.GetScenarioCount() && table.GetScenario(hint) == scenario) return hint;
  return table.IndexOf(scenario);
}

}  // namespace

// Only sets a flag, and only during a run. StartPendingScenarios then starts nothing more, and the
// run ends once OnScenarioDone finds that no row is still stopping.
void ICalculationController::RequestStop() {
  if (m_running && !m_stopRequested) m_stopRequested = true;
}

void ICalculationController::Start() {
  m_running = true;
  m_startedCount = 0;
  // Rows active before the run (a stopping row of the last one) count against the solvers too.
  m_activeRows.clear();
  m_toCollect.clear();
  CScenarioTable& table = m_handler->GetScenarioTable();
  for (int i = 0; i < table.GetScenarioCount(); ++i)
    if (auto s = table.GetScenario(i); s && s->IsActive()) {
      m_activeRows.push_back(s);
      m_toCollect.emplace_back(s, i);
    }
  RescanPendingRows();
  m_handler->OnRunStateChanged();
}

void ICalculationController::PruneActiveRows() const {
  // Rows are not taken out when they end but dropped here on demand, so prune before relying on
  // m_activeRows.
  std::erase_if(m_activeRows, [](const ScenarioPtr& s) { return !s->IsActive(); });
}

bool ICalculationController::AnyActiveRow(bool stoppingOnly) const {
  PruneActiveRows();
  for (const auto& s : m_activeRows)
    if (!stoppingOnly || s->IsStopping()) return true;
  return false;
}

// Remembers how far the table has been scanned: the rows before m_pendingFrom had nothing to
// start, and m_pendingAnchor is the scenario just before it. With rows 0 and 1 solved and row 2
// pending, the anchor is row 1; removing row 0 puts another scenario in that place, and the scan
// begins again. An edit to a row already passed is not noticed here, so whoever makes such a row
// pending again must call RescanPendingRows.
int ICalculationController::NextPendingRow() const {
  CScenarioTable& table = m_handler->GetScenarioTable();
  const int count = table.GetScenarioCount();
  if (m_pendingFrom > count || (m_pendingFrom > 0 && table.GetScenario(m_pendingFrom - 1) != m_pendingAnchor))
    RescanPendingRows();
  for (; m_pendingFrom < count; ++m_pendingFrom) {
    auto s = table.GetScenario(m_pendingFrom);
    // The position stays on the returned row, so asking again gives the same row until it is
    // started or changed.
    if (s && s->MustCalculate() && !s->IsActive()) return m_pendingFrom;
    m_pendingAnchor = s;
  }
  return -1;
}

void ICalculationController::Finish() {
  // Queued before the computers are reset. When Finish itself runs inside a queued call, these
  // collections run only after that call has returned.
  CollectFinishedScenarios(true);
  m_handler->GetComputerPool().ResetComputers();
  m_handler->UpdateResults();
  m_handler->SetProgress(0, 0);
  m_handler->SetStatusText(LoadModuleString(run_strings::kRunFinished).c_str());
  // Cleared before OnRunStateChanged, so that the handler sees a run that has ended.
  m_running = false;
  m_stopRequested = false;
  m_handler->OnRunStateChanged();
  m_handler->TerminateSolverProcess();
}

void ICalculationController::CollectFinishedScenarios(bool final) {
  CScenarioTable& table = m_handler->GetScenarioTable();
  if (final) {
    // The final pass goes over the whole table, so a row handed back during the run is queued
    // again if it still has a host project.
    m_toCollect.clear();
    for (int i = 0; i < table.GetScenarioCount(); ++i) {
      auto s = table.GetScenario(i);
      if (s && s->HasHostProject() && !s->IsActive()) QueueCollect(i);
    }
    return;
  }
  // During the run only the rows it started can have ended; they are handed back once.
  std::vector<int> rows;
  // Ended entries are dropped even if their row has gone or has no host project. The rows are
  // gathered first and queued afterwards, because QueueCollect may run a call at once, and such a
  // call could change m_toCollect while it is being walked.
  std::erase_if(m_toCollect, [&](const std::pair<ScenarioPtr, int>& entry) {
    if (entry.first->IsActive()) return false;
    const int row = RowOf(table, entry.first, entry.second);
    if (row >= 0 && entry.first->HasHostProject()) rows.push_back(row);
    return true;
  });
  std::sort(rows.begin(), rows.end());
  for (const int row : rows) QueueCollect(row);
}

void ICalculationController::StartPendingScenarios() {
  if (m_stopRequested) return;
  CScenarioTable& table = m_handler->GetScenarioTable();
  const int first = NextPendingRow();
  if (first < 0) return;
  // The count and the row are read afresh on each pass, because StartScenario can run the solver
  // call at once and the table may change under the loop.
  for (int i = first; i < table.GetScenarioCount(); ++i) {
    PruneActiveRows();
    if (!m_handler->CanStartScenario()) return;
    auto s = table.GetScenario(i);
    if (!s || !s->MustCalculate() || s->IsActive()) continue;
    // The name and the core count stay unset unless the row's own options fix them, so the pool
    // receives only demands the row really makes.
    std::optional<CZNQString> name;
    if (s->runOptions.UseComputer) name = s->runOptions.Computer;
    std::optional<int> cores;
    if (s->runOptions.CPULimit) cores = *s->runOptions.CPULimit;
    auto lease = m_handler->GetComputerPool().AcquireComputer(name, cores);
    if (lease) StartScenario(i, lease);
    // The first row that got no computer waits; later rows may still get theirs (a row may
    // ask for a computer of its own).
    if (!lease && !m_handler->GetComputerPool().AnyFreeCores()) return;
  }
}

void ICalculationController::StartScenario(int row, const std::shared_ptr<CReservedComputer>& lease) {
  CScenarioTable& table = m_handler->GetScenarioTable();
  auto s = table.GetScenario(row);
  if (!s) return;
  if (s->runOptions.Recalculate) {
    // Cleared as the row starts, so that one request leads to one recalculation. The old results
    // go before the solver call is posted, or they could pass for those of the new run.
    s->runOptions.Recalculate = false;
    s->ClearResults();
    if (s->rsmValues) s->rsmValues->Reset();
  }
  s->AssignComputer(lease);
  // Entered in both lists before PostCall, which may run the solver call immediately; a row that
  // fails there must already be known for collection.
  m_activeRows.push_back(s);
  m_toCollect.emplace_back(s, row);
  table.UpdateScenarioRow(row);
  // The captured pointer keeps the scenario alive until the call runs, even if its row is removed
  // meanwhile.
  PostCall([this, s, row] { RunScenario(s, row); });
  CollectFinishedScenarios(false);
}

void ICalculationController::RunScenario(const ScenarioPtr& scenario, int rowHint) {
  CScenarioTable& table = m_handler->GetScenarioTable();
  const int row = RowOf(table, scenario, rowHint);
  if (row < 0) return;
  ++m_startedCount;
  CZNQString message;
  const int status = m_handler->RunSolver(row, message);
  // With kRunning the end of the scenario is reported later; any other status means it is already
  // over and is reported from here.
  if (status != kRunning) {
    scenario->SetStatus(status, message);
    // A row that did not start stays pending: the scan looks at it again.
    if (scenario->MustCalculate() && row < m_pendingFrom) RescanPendingRows();
    table.UpdateScenarioRow(row);
    // Comes last because it can finish the run or start further rows, and both depend on the
    // status and scan position set above.
    OnScenarioDone();
  }
}

void ICalculationController::PostCall(std::function<void()> call) {
  m_pendingCalls.push_back(std::move(call));
  DrainCalls();
}

// Runs the queue in order and without nesting: if call A posts call B, the inner DrainCalls
// returns at once and the outer loop runs B after A. The guard object clears the flag even when a
// call throws; the calls still queued then wait for the next PostCall.
void ICalculationController::DrainCalls() {
  if (m_draining) return;
  m_draining = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_draining};
  while (!m_pendingCalls.empty()) {
    auto call = std::move(m_pendingCalls.front());
    // Removed before it runs, so a call that throws is not repeated.
    m_pendingCalls.pop_front();
    call();
  }
}

void ICalculationController::QueueCollect(int row) {
  auto s = m_handler->GetScenarioTable().GetScenario(row);
  if (!s) return;
  PostCall([this, s, row] { CollectScenario(s, row); });
}

void ICalculationController::CollectScenario(const ScenarioPtr& scenario, int rowHint) {
  const int now = RowOf(m_handler->GetScenarioTable(), scenario, rowHint);
  // Checked again because the row may have moved, or the host project gone, since the call was
  // queued.
  if (now >= 0 && scenario->HasHostProject()) m_handler->OnScenarioFinished(now);
}

// Both run methods call this before they look at what is to be run. StartScenario clears
// Recalculate again when the row starts.
void ICalculationController::MarkStoppedForContinuation() {
  CScenarioTable& table = m_handler->GetScenarioTable();
  for (int i = 0; i < table.GetScenarioCount(); ++i) {
    auto s = table.GetScenario(i);
    if (s && s->status == kStopped) {
      s->runOptions.Recalculate = true;
      s->runOptions.TakePreviousResults = true;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// What-if and design of experiments

CWhatIfAndDoECalculationController::~CWhatIfAndDoECalculationController() { m_connections.clear(); }

int CWhatIfAndDoECalculationController::CountScenariosToRun() const {
  CScenarioTable& table = m_handler->GetScenarioTable();
  int n = 0;
  for (int i = 0; i < table.GetScenarioCount(); ++i) {
    auto s = table.GetScenario(i);
    if (s && (s->MustCalculate() || s->IsActive())) ++n;
  }
  // Finished scenarios are added back so that the total holds steady during a run: with five to
  // run, two finished, one active and two pending give 3 + 2 = 5. Run must therefore reset
  // m_finished before counting.
  return n + m_finished;
}

void CWhatIfAndDoECalculationController::RecountScenarios() {
  m_total = CountScenariosToRun();
  UpdateProgress();
}

bool CWhatIfAndDoECalculationController::AllScenariosSolved() const {
  CScenarioTable& table = m_handler->GetScenarioTable();
  if (table.GetScenarioCount() == 0) return false;
  for (int i = 0; i < table.GetScenarioCount(); ++i) {
    auto s = table.GetScenario(i);
    if (!s || !s->HasSolvedStatus()) return false;
  }
  return true;
}

// After a stop request pending rows no longer matter and only stopping rows keep the run open.
// Otherwise both active and pending rows do.
bool CWhatIfAndDoECalculationController::IsRunComplete() const {
  if (m_stopRequested) return !AnyActiveRow(true);
  return !AnyActiveRow(false) && NextPendingRow() < 0;
}

void CWhatIfAndDoECalculationController::Run(int studyMode) {
  if (m_running) return;
  MarkStoppedForContinuation();
  m_finished = 0;
  m_total = CountScenariosToRun();
  CScenarioTable& table = m_handler->GetScenarioTable();
  if (m_total != 0) {
    // Asks before a run that would yield no goal, summary or compared item, except in study mode
    // 4. Any answer other than 1 leaves without starting.
    if (table.GetGoalCount() == 0 && table.GetSummaryCount() == 0 &&
        !HasComparedItems(m_handler->GetCompareSession()) && studyMode != 4) {
      if (m_handler->ShowMessageBox(LoadModuleString(run_strings::kNoOutputsQuestion).c_str(), 4) != 1)
        return;
    }
    UpdateProgress();
    Start();
    StartPendingScenarios();
  } else if (AllScenariosSolved()) {
    m_handler->SetStatusText(LoadModuleString(run_strings::kRunFinished).c_str());
    const int id = (studyMode == 3 || studyMode == 5) ? run_strings::kAllSolvedDoe : run_strings::kAllSolved;
    m_handler->ShowMessageBox(LoadModuleString(id).c_str(), 0);
  }
}

void CWhatIfAndDoECalculationController::Start() {
  ICalculationController::Start();
  // Drops the handlers of an earlier run, which would otherwise react alongside the new ones. The
  // handlers capture this, so Finish and the destructor clear the list as well.
  m_connections.clear();
  CScenarioTable& table = m_handler->GetScenarioTable();
  // An edited or moved row may need a start again: the scan for pending rows begins anew.
  auto recount = [this](int) {
    RescanPendingRows();
    RecountScenarios();
  };
  m_connections.emplace_back(table.ConnectScenarioEdited(recount));
  m_connections.emplace_back(table.ConnectScenarioAdded(recount));
  m_connections.emplace_back(table.ConnectScenarioInserted(recount));
  m_connections.emplace_back(table.ConnectScenarioRemoved(recount));
  CComputerPull& pool = m_handler->GetComputerPool();
  // This is how rows that found no computer get their turn: a change in the pool, or a run event
  // below, tries the pending rows again.
  m_connections.emplace_back(pool.ConnectComputersChanged([this] { StartPendingScenarios(); }));
  m_connections.emplace_back(pool.ConnectComputersBlocked([this] { m_handler->RefreshRunStatusText(); }));
  m_connections.emplace_back(m_handler->ConnectRunEvent([this] { StartPendingScenarios(); }));
}

void CWhatIfAndDoECalculationController::OnScenarioDone() {
  // An end reported after Finish must neither count nor start new rows.
  if (!m_running) return;
  ++m_finished;
  UpdateProgress();
  if (IsRunComplete())
    Finish();
  else
    StartPendingScenarios();
}

void CWhatIfAndDoECalculationController::UpdateProgress() {
  if (m_total >= 1 && m_finished >= 0 && m_finished <= m_total)
    m_handler->SetProgress(static_cast<double>(m_finished) / m_total, m_total);
}

void CWhatIfAndDoECalculationController::Finish() {
  ICalculationController::Finish();
  m_connections.clear();
}

// ---------------------------------------------------------------------------------------------
// Goal optimisation

void COptimizeGoalCalculationController::Run(int) {
  if (m_running) return;
  CScenarioTable& table = m_handler->GetScenarioTable();
  if (table.GetScenarioCount() > 0) {
    MarkStoppedForContinuation();
    std::wstring question = LoadModuleString(run_strings::kRemoveRowsQuestion).str();
    bool results = false;
    for (int i = 0; i < table.GetScenarioCount(); ++i)
      results = results || table.GetScenario(i)->HasResults();
    if (results) question += L"\n" + LoadModuleString(run_strings::kResultsWillBeLost).str();
    if (m_handler->ShowMessageBox(question.c_str(), 4) != 1) return;
    // Removes the first row over and over, but no more often than there were rows at the start, so
    // a removal that has no effect cannot loop forever.
    for (int n = table.GetScenarioCount(); n > 0 && table.GetScenarioCount() > 0; --n)
      table.RemoveScenario(0, false, true);
  }
  // A new run starts from nothing of the previous one.
  m_iteration = 0;
  m_xLow = m_xHigh = m_rLow = m_rHigh = m_firstResidual = 0;
  m_currentScenario.reset();
  // Forces GetTargetValue to compile the goal's text again, since it may have changed since the
  // last run.
  m_targetExpression.reset();
  m_outcome = Outcome::kNone;
  m_trials.clear();
  if (m_handler->GetStudyOptions().MaxIterations <= 0) return;
  // The search needs exactly one real parameter whose two values are the ends of the range, and a
  // target goal. Without them the method returns and no run begins.
  if (table.GetParameterCount() != 1 || !table.GetTargetGoal()) return;
  m_targetGoal = table.GetTargetGoal();
  m_parameter = boost::dynamic_pointer_cast<CNumericParameter>(table.GetParameter(0));
  if (!m_parameter || !m_parameter->IsReal()) return;
  const auto values = m_parameter->GetValues();
  if (values.size() != 2) return;
  auto low = boost::dynamic_pointer_cast<CNumericParamValue>(values[0]);
  auto high = boost::dynamic_pointer_cast<CNumericParamValue>(values[1]);
  if (!low || !high) return;
  m_lowerEnd = low->GetDouble();
  m_upperEnd = high->GetDouble();
  // Written as a negation so that an end that is not a number is refused too.
  if (!(m_upperEnd > m_lowerEnd)) {
    m_handler->ShowMessageBox(LoadModuleString(run_strings::kEmptyRange).c_str(), 0);
    return;
  }
  // The first trial is at the upper end; Step chooses the lower end for the second.
  m_x = m_upperEnd;
  UpdateProgress();
  Start();
  NextStep();
}

// Gives the target at x, both in base units; false means there is none, and NextStep then ends the
// run.
bool COptimizeGoalCalculationController::GetTargetValue(double x, double& out) {
  if (!m_targetGoal) return false;
  const CGoal& goal = *m_targetGoal;
  switch (goal.targetType) {
    case TARGET_CONSTANT:
      out = goal.targetConstant;
      return std::isfinite(out);
    case TARGET_TABLE: {
      const auto& points = goal.targetTable;
      const std::size_t n = points.size();
      if (n < 2) return false;
      // Linear through points a and b, with the end segments extended outwards. For (0, 10) and
      // (10, 30), x = 4 gives 18 and x = 12 gives 34. The abscissae are taken to be in ascending
      // order.
      auto line = [&](std::size_t a, std::size_t b) {
        return (points[b].second - points[a].second) / (points[b].first - points[a].first) *
                   (x - points[a].first) +
               points[a].second;
      };
      if (x <= points[0].first)
        out = line(0, 1);
      else if (x >= points[n - 1].first)
        out = line(n - 2, n - 1);
      else
        for (std::size_t i = 1; i < n; ++i)
          if (points[i - 1].first <= x && x < points[i].first) {
            out = line(i - 1, i);
            break;
          }
      // An end segment of two equal abscissae, or a value that is not finite, gives no target.
      return std::isfinite(out);
    }
    case TARGET_DEFINITION: {
      if (!m_parameter) return false;
      if (!m_parser) m_parser = std::make_unique<ExpressionParser>();
      const std::wstring variable = L"{" + m_parameter->GetDisplayName().str() + L"}";
      // Compiled once per run and evaluated for each trial; the variable must be declared before
      // the text that uses it is compiled.
      if (!m_targetExpression) {
        m_parser->Reset();
        m_parser->Declare(variable.c_str());
        m_targetExpression = m_parser->Compile(goal.targetText.c_str());
        if (!m_targetExpression) return false;
      }
      double display = x;
      // The expression works in display units, so x is converted on the way in and the result is
      // converted back to base units below.
      m_parameter->ToDisplayUnits(display);
      m_parser->Set(variable.c_str(), display);
      const ExpressionValue value = m_parser->Evaluate(m_targetExpression, nullptr);
      if (!value.valid) return false;
      double result = value.value;
      goal.ToBaseUnits(result);
      out = result;
      return std::isfinite(out);
    }
  }
  return false;
}

void COptimizeGoalCalculationController::End(Outcome outcome, int messageId) {
  // Set before Finish, which records kStopped only when no outcome has been given.
  m_outcome = outcome;
  if (messageId) m_handler->ShowMessageBox(LoadModuleString(messageId).c_str(), 0);
  Finish();
}

void COptimizeGoalCalculationController::Finish() {
  // Must come before the base Finish, which clears both flags read here.
  if (m_running && m_outcome == Outcome::kNone && m_stopRequested) m_outcome = Outcome::kStopped;
  ICalculationController::Finish();
}

void COptimizeGoalCalculationController::NextStep() {
  if (!m_targetGoal) return;
  if (!std::isfinite(m_x)) return End(Outcome::kNoProgress, run_strings::kNoProgress);
  // A target that cannot be computed ends the run visibly instead of leaving it open.
  if (!GetTargetValue(m_x, m_target)) return End(Outcome::kNoTarget, run_strings::kNoTarget);
  m_trials.push_back(m_x);
  // A value given for an end of the range replaces a solver run: constraint2 stands for the upper
  // end at iteration 0 and constraint1 for the lower end at iteration 1. Later trials go to the
  // solver.
  if (m_targetGoal->constraint2On && m_iteration == 0) return Step(m_targetGoal->constraint2);
  if (m_targetGoal->constraint1On && m_iteration == 1) return Step(m_targetGoal->constraint1);
  RunPoint(m_x, m_target);
}

void COptimizeGoalCalculationController::RunPoint(double x, double target) {
  if (!m_parameter) return;
  auto value = boost::dynamic_pointer_cast<CNumericParamValue>(m_parameter->CreateValue());
  if (!value) return;
  value->SetDouble(x);
  CScenarioTable& table = m_handler->GetScenarioTable();
  m_currentScenario = table.CreateScenario({value});
  if (!m_currentScenario) return;
  m_currentScenario->SetRunOptions(m_handler->GetStudyOptions().RunOptions);
  m_currentScenario->externalPoint = true;
  if (m_currentScenario->targetValue) {
    m_currentScenario->targetValue->value = target;
    m_currentScenario->targetValue->state = 1;
  }
  table.AddScenario(m_currentScenario);
  const int row = table.IndexOf(m_currentScenario);
  if (row < 0) return End(Outcome::kNoComputer, 0);
  std::optional<CZNQString> name;
  if (m_currentScenario->runOptions.UseComputer) name = m_currentScenario->runOptions.Computer;
  std::optional<int> cores;
  if (m_currentScenario->runOptions.CPULimit) cores = *m_currentScenario->runOptions.CPULimit;
  auto lease = m_handler->GetComputerPool().AcquireComputer(name, cores);
  if (lease) {
    StartScenario(row, lease);
  } else {
    m_currentScenario->SetStatus(kFailed, CZNQString());
    table.UpdateScenarioRow(row);
    End(Outcome::kNoComputer, 0);
  }
}

void COptimizeGoalCalculationController::OnScenarioDone() {
  if (!m_running) return;
  CScenarioTable& table = m_handler->GetScenarioTable();
  // After a stop request the result of this trial is not used. While another row is still stopping
  // the run stays open, and that row's end comes through here again.
  if (m_stopRequested) {
    for (int i = 0; i < table.GetScenarioCount(); ++i)
      if (table.GetScenario(i)->IsStopping()) return;
    m_outcome = Outcome::kStopped;
    Finish();
    return;
  }
  if (!m_currentScenario || !m_targetGoal) return;
  auto criteria = m_currentScenario->GetCriteriaValue();
  // The trial's row shows why it has no value; the run ends without a message.
  if (!criteria || criteria->state == 0 || m_currentScenario->status != kSolved)
    return End(Outcome::kNoGoalValue, 0);
  const double g = criteria->value;
  if (m_currentScenario->discrepancyValue) {
    // The base value of zero display units is added so that the difference reads correctly in
    // units with an offset. With 300 K reached, a target of 290 K and display in °C, 10 + 273.15 =
    // 283.15 K is stored, which shows as 10 °C.
    double b0 = 0;
    m_targetGoal->ToBaseUnits(b0);
    m_currentScenario->discrepancyValue->value = g - m_target + b0;
    m_currentScenario->discrepancyValue->state = 1;
  }
  const int row = table.IndexOf(m_currentScenario);
  if (row >= 0) table.UpdateScenarioRow(row);
  Step(g);
}

// Takes the goal value g at m_x and picks the next trial by false position. Low and high in the
// member names refer to the sign of the residual, not to the size of x: a negative residual is
// kept in m_rLow, a positive one in m_rHigh.
void COptimizeGoalCalculationController::Step(double g) {
  const double r = m_target - g;
  const int n = m_iteration;
  if (!std::isfinite(r)) return End(Outcome::kNoProgress, run_strings::kNoProgress);
  // Within the deviation, an exact hit included.
  if (std::fabs(r) <= m_targetGoal->deviation) return End(Outcome::kConverged, run_strings::kConverged);
  // Checked after the trial has been judged, so a limit of 5 allows five trials, and the last one
  // can still converge.
  if (n + 1 >= m_handler->GetStudyOptions().MaxIterations)
    return End(Outcome::kIterationLimit, run_strings::kIterationLimit);
  auto falsePosition = [&] {
    if (m_rHigh == m_rLow) return false;
    // The zero of the line through both ends: x = 10 with residual 4 and x = 2 with residual -4
    // give 10 - 8 / 8 * 4 = 6.
    m_x = m_xHigh - (m_xHigh - m_xLow) / (m_rHigh - m_rLow) * m_rHigh;
    return std::isfinite(m_x);
  };
  if (n == 0) {
    if (r < 0) {
      m_xLow = m_x;
      m_rLow = r;
    } else {
      m_xHigh = m_x;
      m_rHigh = r;
    }
    m_firstResidual = r;
    m_x = m_lowerEnd;
  } else if (n == 1) {
    // Residuals of the same sign at both ends do not enclose a zero, so there is nothing to
    // interpolate between.
    if ((m_firstResidual > 0 && r > 0) || (m_firstResidual < 0 && r < 0))
      return End(Outcome::kNotBracketed, run_strings::kNotBracketed);
    if (r < 0) {
      m_xLow = m_x;
      m_rLow = r;
    } else {
      m_xHigh = m_x;
      m_rHigh = r;
    }
    if (!falsePosition()) return End(Outcome::kNoProgress, run_strings::kNoProgress);
  } else {
    // The new point replaces the end whose residual has the same sign, so the two ends keep
    // enclosing the zero.
    if (r < 0) {
      m_xLow = m_x;
      m_rLow = r;
    } else if (r > 0) {
      m_xHigh = m_x;
      m_rHigh = r;
    }
    if (!falsePosition()) return End(Outcome::kNoProgress, run_strings::kNoProgress);
  }
  // Advanced before NextStep, which reads it to decide whether a given end value replaces the run.
  m_iteration = n + 1;
  UpdateProgress();
  NextStep();
}

void COptimizeGoalCalculationController::UpdateProgress() {
  const int m = m_handler->GetStudyOptions().MaxIterations;
  if (m >= 1 && m_iteration >= 0 && m_iteration <= m)
    m_handler->SetProgress(static_cast<double>(m_iteration) / m, m);
}

void COptimizeGoalCalculationController::CollectFinishedScenarios(bool final) {
  // A local copy, so switching SaveProject off below leaves the study's own options unchanged.
  StudyOptions options = m_handler->GetStudyOptions();
  if (options.RunOptions.SaveProject && options.SaveOnlyFinalProject) {
    if (!final) return;
    options.RunOptions.SaveProject = false;
    CScenarioTable& table = m_handler->GetScenarioTable();
    // Stops one short of the end: with four trials, rows 0 to 2 lose SaveProject and are
    // collected, while row 3 keeps its options and is not queued here. The options are set first
    // because QueueCollect may collect at once.
    for (int i = 0; i + 1 < table.GetScenarioCount(); ++i) {
      auto s = table.GetScenario(i);
      if (s && s->HasHostProject() && !s->IsActive()) {
        s->SetRunOptions(options.RunOptions);
        QueueCollect(i);
      }
    }
    return;
  }
  ICalculationController::CollectFinishedScenarios(final);
}
