/*
 * Stands in for the study controller so that a run controller can be driven without a real solver.
 * RunSolver works out a row's result at once but leaves its delivery to a delayed call on the main
 * executor, kept in m_pending under the scenario's pointer. OnCalculationFinished then writes
 * status and goals to the table and calls the controller's OnScenarioDone, while StopCalculation
 * swaps a pending delivery for a "stopped" one. The controller pointer must be set before a run or
 * a stop.
 */
#include "run_harness.h"

#include "platform/base/text.h"

namespace run_test {

using platform::runtime::Executor;

// Gives the same figures as LocalComputer(64), so testing the pool's own computer leaves its
// record as it was.
ZNQ_ComputerConnectionStatus AlwaysReachable(const CZNQString& host, int port, VaristadComputer& out) {
  out.name = host;
  out.port = port;
  out.cores = 64;
  out.cpuLimit = 64;
  out.memory = 16;
  return ccsConnected;
}

VaristadComputer LocalComputer(int cores) {
  VaristadComputer c;
  c.name = L"local";
  c.port = 30951;
  c.cores = cores;
  c.cpuLimit = cores;
  c.memory = 16;
  return c;
}

RunHarness::RunHarness(std::function<SolverResult(const std::vector<double>&)> solver, int solvers,
                       int delayMs)
    : pool(AlwaysReachable), maxSolvers(solvers), m_solver(std::move(solver)), m_delayMs(delayMs) {
  pool.SetComputers(znq_shared_array<VaristadComputer>{LocalComputer(64)});
  options.MaxIterations = 20;
  // Active rows are counted whenever a row is redrawn.
  m_changed = table.ConnectScenarioChanged([this](int) {
    int active = 0;
    for (int i = 0; i < table.GetScenarioCount(); ++i) active += table.GetScenario(i)->IsActive() ? 1 : 0;
    maxActive = std::max(maxActive, active);
  });
}

// Stop deliveries posted by StopCalculation are not in m_pending, so cancelling cannot reach them;
// the cleared flag makes them return before they touch the harness.
RunHarness::~RunHarness() {
  *m_alive = false;
  for (auto& [s, id] : m_pending) Executor::Main().cancel(id);
}

bool RunHarness::CanStartScenario() {
  ++countedStarts;
  int active = 0;
  for (int i = 0; i < table.GetScenarioCount(); ++i) active += table.GetScenario(i)->IsActive() ? 1 : 0;
  return active < maxSolvers;
}

int RunHarness::RunSolver(int row, CZNQString& message) {
  ++runSolverCalls;
  // Set when a start is made from inside another start, and it stays set, so a test can check it
  // after the run.
  if (m_inRunSolver) nested = true;
  m_inRunSolver = true;
  auto scenario = table.GetScenario(row);
  events.push_back("run" + std::to_string(row));
  // A refused start leaves nothing pending: the caller learns of it from the returned status and
  // message, not through OnScenarioDone.
  if (startStatus != kRunning) {
    message = L"start refused";
    m_inRunSolver = false;
    return startStatus;
  }
  std::vector<double> x;
  for (const auto& v : scenario->parameterValues)
    x.push_back(boost::dynamic_pointer_cast<CNumericParamValue>(v)->GetDouble());
  scenario->SetHostProject(std::make_shared<int>(row));
  const SolverResult result = m_solver(x);
  std::weak_ptr<bool> alive = m_alive;
  m_pending[scenario.get()] =
      Executor::Main().post_delayed(std::chrono::milliseconds(m_delayMs), [this, alive, scenario, result] {
        if (!alive.lock()) return;
        // Erased before delivery, so an entry made for the same scenario while the controller
        // reacts is kept.
        m_pending.erase(scenario.get());
        OnCalculationFinished(scenario, result);
      });
  m_inRunSolver = false;
  return kRunning;
}

void RunHarness::OnCalculationFinished(const ScenarioPtr& scenario, const SolverResult& result) {
  // Looked up again because rows may have moved since the start; if the row is gone, the table is
  // left alone but the controller is still told.
  const int row = table.IndexOf(scenario);
  if (row >= 0) {
    // The earlier status counts: code 3 turns status 1 into 2, but status 3 into 4.
    const int status = ToScenarioStatus(result.hostCode, scenario->status);
    if (status == kSolved || status == kStopped) {
      for (std::size_t j = 0; j < result.goals.size() && j < scenario->goalValues.size(); ++j) {
        scenario->goalValues[j]->value = result.goals[j];
        scenario->goalValues[j]->state = 1;
      }
      auto criteria = scenario->GetCriteriaValue();
      if (criteria && !result.goals.empty() && criteria != scenario->goalValues[0]) {
        criteria->value = result.goals[0];
        criteria->state = 1;
      }
    }
    scenario->SetStatus(status, result.message);
    if (status == kSolved || status == kStopped) scenario->SetModified(false);
    table.UpdateScenarioRow(row);
    events.push_back("done" + std::to_string(row) + ":" + std::to_string(status));
  }
  if (controller) controller->OnScenarioDone();
}

void RunHarness::OnScenarioFinished(int row) {
  events.push_back("collect" + std::to_string(row));
  table.GetScenario(row)->SetHostProject(nullptr);
}

int RunHarness::ShowMessageBox(const wchar_t* text, int flags) {
  messages.push_back(text);
  return flags == 4 ? messageAnswer : 0;
}

void RunHarness::StopCalculation() {
  controller->RequestStop();
  bool any = false;
  for (int i = 0; i < table.GetScenarioCount(); ++i) {
    auto s = table.GetScenario(i);
    if (!s->IsActive()) continue;
    any = true;
    s->MarkStopping();
    table.UpdateScenarioRow(i);
    // The solver ends its current step and reports "stopped".
    auto it = m_pending.find(s.get());
    if (it != m_pending.end()) {
      // Without the cancel the row would be reported twice, by its timer and by the stop.
      Executor::Main().cancel(it->second);
      m_pending.erase(it);
      std::weak_ptr<bool> alive = m_alive;
      Executor::Main().post([this, alive, s] {
        if (alive.lock()) OnCalculationFinished(s, SolverResult{11, {}, {}});
      });
    }
  }
  // With no active row no completion will follow, so the run is ended here.
  if (!any) controller->Finish();
}

bool RunHarness::RunToEnd(int studyMode, std::chrono::milliseconds limit) {
  controller->Run(studyMode);
  return Executor::Main().pump_until([this] { return !controller->IsRunning(); }, limit);
}

}  // namespace run_test
