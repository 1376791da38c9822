// The study controller's run duties on the stand-in core, for the end-to-end tests and the
// demo: copy the host project, apply a row's values, write the run configuration and start the
// solver; map the host code when it ends and read the goal averages the solver wrote.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>
#include <cstdio>
#include "standin/calculation.h"
#include "standin/standin_core.h"

#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>
#include <pugixml.hpp>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "study/run/demo/accepting_view.h"
#include "study/run/run_controller.h"

/// The study controller's run duties on the stand-in core.
class CoreHarness : public ICalculationControllerEventsHandler {
 public:
  /// Copies the example document into work and opens it on a core that runs solverProgram.
  CoreHarness(const std::filesystem::path& example, const std::filesystem::path& solverProgram,
              const std::filesystem::path& work, int solvers, std::vector<std::string> solverArgs = {},
              bool gates = false, standin::SolverMode mode = standin::SolverMode::kSpawn)
      : maxSolvers(solvers), m_work(work) {
    // Copies without an overwrite option, so a "doc" folder left in work by an earlier run makes
    // this throw. The parent folder work must already exist.
    std::filesystem::copy(example, work / "doc", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(work / "doc" / "study");
    standin::CoreOptions options;
    options.solver_program = solverProgram;
    options.solver_args = std::move(solverArgs);
    options.use_gates = gates;
    options.mode = mode;
    options.runtime_dir = work / "runtime";
    m_core = std::make_unique<standin::StandinCore>(options, platform::runtime::Executor::Main());
    // RunSolver puts its project copies into this same folder, so the two paths have to stay
    // equal.
    m_core->AddAllowedRoot(work / "doc" / "study");
    std::string error;
    m_document = m_core->OpenDocument(work / "doc", error);
    // A failed open does not throw: m_document stays null and the reason is kept. RunSolver uses
    // m_document directly, so rows need an opened document.
    if (!m_document) openError = error;
    // The handler holds this, so the harness must stay at its address for as long as the core can
    // report an end.
    m_core->SetFinishedHandler([this](const GUID& id, int code) { Finished(id, code); });
    VaristadComputer local;
    local.name = L"local";
    local.port = 30951;
    local.cores = local.cpuLimit = 64;
    local.memory = 16;
    pool.SetComputers(znq_shared_array<VaristadComputer>{local});
  }

  AcceptingView view;
  CScenarioTable table{&view};
  // The tester answers for whatever host it is asked about, with the same 64 cores and 16 memory
  // the constructor gives to "local". A re-test therefore never fails and never changes that
  // computer's figures.
  CComputerPull pool{[](const CZNQString& host, int port, VaristadComputer& out) {
    out.name = host;
    out.port = port;
    out.cores = out.cpuLimit = 64;
    out.memory = 16;
    return ccsConnected;
  }};
  StudyOptions options;
  int maxSolvers;
  /// With gates: let each solver finish as soon as it is started.
  bool releaseGates = false;
  /// Why the document could not be opened; empty when it was.
  std::string openError;
  // Highest number of live calculations seen, sampled in RunSolver right after each start.
  std::size_t maxLive = 0;
  std::vector<std::wstring> progressLines;
  /// The run configuration of every started row, in start order (the solver's "--config").
  std::vector<std::filesystem::path> configurations;
  /// Called after each finished row with its line.
  std::function<void(const std::wstring&)> onProgress;
  // Not owned. The controller is built with a pointer to this harness, so it can only be set
  // afterwards. Finished accepts null here, while StopCalculation needs it set.
  ICalculationController* controller = nullptr;

  CScenarioTable& GetScenarioTable() override { return table; }
  CComputerPull& GetComputerPool() override { return pool; }
  StudyOptions& GetStudyOptions() override { return options; }
  // Counts the rows that are active now: with maxSolvers 2 and two active rows the answer is false
  // until one of them ends.
  bool CanStartScenario() override {
    int active = 0;
    for (int i = 0; i < table.GetScenarioCount(); ++i) active += table.GetScenario(i)->IsActive() ? 1 : 0;
    return active < maxSolvers;
  }
  // Takes one row from a fresh project copy to a live solver and returns kRunning. On the other
  // results message holds the reason: kFailed when the copy or the start failed, kFailedRefused
  // when the values or the configuration were not accepted. The row's end arrives later through
  // Finished.
  int RunSolver(int row, CZNQString& message) override {
    auto scenario = table.GetScenario(row);
    auto project = m_document->CopyProject(platform::WidePath(m_work / "doc" / "study"));
    if (!project) {
      message = L"copy failed";
      return kFailed;
    }
    // One parameter file per row, so rows that run side by side do not write to the same one.
    const std::filesystem::path psout = m_work / ("psout_" + std::to_string(row) + ".txt");
    CZNQProjectSettings tree;
    CZNQProjectSettings power;
    power.SetStringValue(L"FeatureUUID", L"3F2E1D0C-9B8A-4766-8554-433221100FED");
    power.SetStringValue(L"ParameterID", L"HeatPower");
    // Values are taken by position: 0 is the power and 1 the fin height, so the table's parameters
    // must be added in that order.
    power.SetStringValue(L"ParameterNewValue", Text(scenario, 0).c_str());
    tree.SetChildList(L"PS_Parameters", {power});
    if (scenario->parameterValues.size() > 1) {  // a design of the power alone keeps the fins
      CZNQProjectSettings height;
      height.SetStringValue(L"DocumentName", L"Heatsink.part");
      height.SetStringValue(L"Name", L"FinHeight");
      height.SetStringValue(L"Value", Text(scenario, 1).c_str());
      tree.SetChildList(L"Dimensions", {height});
    }
    // The file must be on disk before the project copy can apply it; a failed save skips the
    // second call.
    if (!tree.SaveToFile(platform::WidePath(psout)) || !project->ApplyParameterFile(platform::WidePath(psout), L"", 0)) {
      message = project->GetLastError();
      return kFailedRefused;
    }
    // Finished finds the result file through this folder; without it a solved row would keep its
    // goals unfilled.
    scenario->projectFiles = CProjectFiles::Create(m_document->Project(), project);
    const auto config = project->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
    const auto guid = platform::GuidFromString(config.identity);
    if (config.status != 0 || !guid) {
      message = L"run configuration refused";
      return kFailedRefused;
    }
    // Recorded before the start is tried, so a row whose solver does not start leaves its path
    // here too.
    configurations.emplace_back(config.path);
    int pid = 0;
    std::shared_ptr<platform::core::IZNQCalculation> calculation;
    if (m_core->StartPreparedCalculation(config.path, 1, *guid, pid, calculation) != 0) {
      message = L"the solver did not start";
      return kFailed;
    }
    scenario->SetHostProject(project);
    if (auto standin = std::dynamic_pointer_cast<standin::StandinCalculation>(calculation)) {
      if (releaseGates) standin->ReleaseGate();
      m_calculations.push_back(standin);
    }
    // Keyed by the run's identity and holding the scenario instead of its row number, which can
    // shift while the solver works. Finished ignores an id it does not find here, so the entry
    // must exist before the end is reported.
    m_rows[platform::GuidToString(*guid)] = scenario;
    maxLive = std::max(maxLive, m_core->LiveCalculations());
    return kRunning;
  }
  void OnScenarioFinished(int row) override { table.GetScenario(row)->SetHostProject(nullptr); }
  void SetProgress(double, int) override {}
  void OnRunStateChanged() override {}
  int ShowMessageBox(const wchar_t*, int) override { return 1; }
  void SetStatusText(const wchar_t*) override {}
  void RefreshRunStatusText() override {}
  boost::signals2::connection ConnectRunEvent(const std::function<void()>& slot) override {
    return m_run.connect(slot);
  }
  void UpdateResults() override {}
  /// Calculations started and not yet finished.
  std::size_t LiveCalculations() const { return m_core->LiveCalculations(); }
  /// The study controller's stop: no more starts, active rows stopping, every solver stopped.
  void StopCalculation() {
    // The order counts: starts are ended first, then rows are marked, then solvers are stopped.
    // Finished passes the row's current status to ToScenarioStatus, so the mark has to be there
    // before an end comes in.
    controller->RequestStop();
    bool any = false;
    for (int i = 0; i < table.GetScenarioCount(); ++i) {
      auto s = table.GetScenario(i);
      if (!s->IsActive()) continue;
      any = true;
      s->MarkStopping();
      table.UpdateScenarioRow(i);
    }
    m_core->StopAll();
    // With no active row there is no end to wait for that would reach the controller through
    // Finished, so the run is closed here.
    if (!any) controller->Finish();
  }
  void ResetScenario(int) override {}
  bool PrepareStudyFolder(CZNQString&) override { return false; }
  void TerminateSolverProcess() override {}
  boost::shared_ptr<IZNQCompareSession> GetCompareSession() override { return nullptr; }
  long GetStudyName(CZNQString&, bool&) override { return 3; }

 private:
  static std::wstring Text(const ScenarioPtr& s, int k) {
    // 17 significant digits bring back exactly the same double when read again: 0.015 is written
    // as 0.014999999999999999. The longest such text has 24 characters and fits the buffer.
    // Parameter k must be numeric, as the cast is not checked.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g",
                  boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[k])->GetDouble());
    return platform::FromUtf8(buffer);
  }

  void Finished(const GUID& id, int code) {
    auto it = m_rows.find(platform::GuidToString(id));
    // The entry is erased on the first report, so a second one for the same id ends here.
    if (it == m_rows.end()) return;
    auto scenario = it->second;
    m_rows.erase(it);
    const int row = table.IndexOf(scenario);
    // The scenario has left the table while its solver ran; its results are dropped.
    if (row < 0) return;
    const int status = ToScenarioStatus(code, scenario->status);
    // A stopped run may have written averages as well, so they are read for both statuses. If the
    // file cannot be loaded, the goals stay as they were and the row still gets its status.
    if ((status == kSolved || status == kStopped) && scenario->projectFiles) {
      pugi::xml_document doc;
      const std::filesystem::path results =
          std::filesystem::path(platform::ToUtf8(scenario->projectFiles->folder)) / "project_results.xml";
      if (doc.load_file(results.c_str()))
        for (auto goal : doc.child("ProjectResults").child("GoalsData").children("Goal")) {
          const std::wstring name = platform::FromUtf8(goal.child("Name").text().get());
          const double value = goal.child("AverageValue").text().as_double();
          // Goals are matched by exact name, and every column of that name takes the value.
          // goalValues runs parallel to the table's goals. Text that is not a number is read as 0.
          for (int j = 0; j < table.GetGoalCount(); ++j)
            if (name == table.GetGoal(j)->GetName().str()) {
              scenario->goalValues[j]->value = value;
              scenario->goalValues[j]->state = 1;
            }
          // The criterion column holds the target goal's own value (goal optimisation).
          const auto target = table.GetTargetGoal();
          const auto criteria = scenario->GetCriteriaValue();
          if (target && criteria && name == target->GetName().str()) {
            criteria->value = value;
            criteria->state = 1;
          }
        }
    }
    // Set after the values, so that the row update below shows status and results together.
    scenario->SetStatus(status, CZNQString());
    table.UpdateScenarioRow(row);
    // Rows are counted from 1 in the text: row 0 gives "row 1 status ...".
    progressLines.push_back(L"row " + std::to_wstring(row + 1) + L" status " + std::to_wstring(status));
    if (onProgress) onProgress(progressLines.back());
    // Comes last, so that the controller finds this row's values, status and progress line in
    // place when it goes on.
    if (controller) controller->OnScenarioDone();
  }

  std::filesystem::path m_work;
  std::unique_ptr<standin::StandinCore> m_core;
  std::shared_ptr<standin::StandinDocument> m_document;
  std::map<std::wstring, ScenarioPtr> m_rows;
  std::vector<std::shared_ptr<standin::StandinCalculation>> m_calculations;
  boost::signals2::signal<void()> m_run;
};
