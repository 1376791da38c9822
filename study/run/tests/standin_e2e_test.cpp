// End to end on the stand-in core with real solver processes: a 3x3 design of the heatsink
// document run by the what-if controller with at most two solvers at once, goal values checked
// against the document's formula, and an unknown solver code that ends its rows as failed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <boost/make_shared.hpp>
#include <pugixml.hpp>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/core_standin/standin_core.h"
#include "platform/runtime/executor.h"
#include "run_harness.h"
#include "study/run/run_controller.h"

using namespace run_test;
namespace fs = std::filesystem;
using platform::runtime::Executor;

namespace {

// The study controller's run duties on the stand-in core: copy the host project, apply the
// row's values, write the run configuration and start the solver; map the host code when it
// ends and read the goal averages the solver wrote.
class CoreHarness : public ICalculationControllerEventsHandler {
 public:
  CoreHarness(const fs::path& work, int solvers, std::vector<std::string> solverArgs = {})
      : maxSolvers(solvers), m_work(work) {
    fs::copy(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink", work / "doc", fs::copy_options::recursive);
    fs::create_directories(work / "doc" / "study");
    standin::CoreOptions options;
    options.solver_program = fs::path(TARNWELL_BINARY_DIR) / "bin" / "standin-solver";
    options.solver_args = std::move(solverArgs);
    options.runtime_dir = work / "runtime";
    m_core = std::make_unique<standin::StandinCore>(options, Executor::Main());
    m_core->AddAllowedRoot(work / "doc" / "study");
    std::string error;
    m_document = m_core->OpenDocument(work / "doc", error);
    EXPECT_TRUE(m_document) << error;
    m_core->SetFinishedHandler([this](const GUID& id, int code) { Finished(id, code); });
    pool.SetComputers(znq_shared_array<VaristadComputer>{LocalComputer(64)});
  }

  RecordingView view;
  CScenarioTable table{&view};
  CComputerPull pool{AlwaysReachable};
  StudyOptions options;
  int maxSolvers;
  std::size_t maxLive = 0;
  std::vector<std::wstring> progressLines;
  ICalculationController* controller = nullptr;

  CScenarioTable& GetScenarioTable() override { return table; }
  CComputerPull& GetComputerPool() override { return pool; }
  StudyOptions& GetStudyOptions() override { return options; }
  bool CanStartScenario() override {
    int active = 0;
    for (int i = 0; i < table.GetScenarioCount(); ++i) active += table.GetScenario(i)->IsActive() ? 1 : 0;
    return active < maxSolvers;
  }
  int RunSolver(int row, CZNQString& message) override {
    auto scenario = table.GetScenario(row);
    auto project = m_document->CopyProject((m_work / "doc" / "study").wstring());
    if (!project) {
      message = L"copy failed";
      return kFailed;
    }
    const fs::path psout = m_work / ("psout_" + std::to_string(row) + ".txt");
    CZNQProjectSettings tree;
    CZNQProjectSettings power;
    power.SetStringValue(L"FeatureUUID", L"3F2E1D0C-9B8A-4766-8554-433221100FED");
    power.SetStringValue(L"ParameterID", L"HeatPower");
    power.SetStringValue(L"ParameterNewValue", Text(scenario, 0).c_str());
    tree.SetChildList(L"PS_Parameters", {power});
    CZNQProjectSettings height;
    height.SetStringValue(L"DocumentName", L"Heatsink.SLDPRT");
    height.SetStringValue(L"Name", L"FinHeight");
    height.SetStringValue(L"Value", Text(scenario, 1).c_str());
    tree.SetChildList(L"Dimensions", {height});
    if (!tree.SaveToFile(psout.wstring()) || !project->ApplyParameterFile(psout.wstring(), L"", 0)) {
      message = project->GetLastError();
      return kFailedRefused;
    }
    scenario->projectFiles = CProjectFiles::Create(m_document->Project(), project);
    const auto config = project->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
    const auto guid = platform::GuidFromString(config.identity);
    if (config.status != 0 || !guid) {
      message = L"run configuration refused";
      return kFailedRefused;
    }
    int pid = 0;
    std::shared_ptr<platform::core::IZNQCalculation> calculation;
    if (m_core->StartPreparedCalculation(config.path, 1, *guid, pid, calculation) != 0) {
      message = L"the solver did not start";
      return kFailed;
    }
    scenario->SetHostProject(project);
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
  void TerminateSolverProcess() override {}
  bool HasComparedItems() override { return false; }

 private:
  static std::wstring Text(const ScenarioPtr& s, int k) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g",
                  boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[k])->GetDouble());
    return platform::FromUtf8(buffer);
  }

  void Finished(const GUID& id, int code) {
    auto it = m_rows.find(platform::GuidToString(id));
    if (it == m_rows.end()) return;
    auto scenario = it->second;
    m_rows.erase(it);
    const int row = table.IndexOf(scenario);
    if (row < 0) return;
    const int status = ToScenarioStatus(code, scenario->status);
    if ((status == kSolved || status == kStopped) && scenario->projectFiles) {
      pugi::xml_document doc;
      const fs::path results = fs::path(platform::ToUtf8(scenario->projectFiles->folder)) / "project_results.xml";
      if (doc.load_file(results.c_str()))
        for (auto goal : doc.child("ProjectResults").child("GoalsData").children("Goal"))
          for (int j = 0; j < table.GetGoalCount(); ++j)
            if (platform::FromUtf8(goal.child("Name").text().get()) == table.GetGoal(j)->GetName().str()) {
              scenario->goalValues[j]->value = goal.child("AverageValue").text().as_double();
              scenario->goalValues[j]->state = 1;
            }
    }
    scenario->SetStatus(status, CZNQString());
    table.UpdateScenarioRow(row);
    progressLines.push_back(L"row " + std::to_wstring(row + 1) + L" status " + std::to_wstring(status));
    if (controller) controller->OnScenarioDone();
  }

  fs::path m_work;
  std::unique_ptr<standin::StandinCore> m_core;
  std::shared_ptr<standin::StandinDocument> m_document;
  std::map<std::wstring, ScenarioPtr> m_rows;
  boost::signals2::signal<void()> m_run;
};

struct HeatsinkDesign {
  CoreHarness harness;
  CWhatIfAndDoECalculationController controller{&harness};
  HeatsinkDesign(const fs::path& work, std::vector<std::string> args = {}) : harness(work, 2, std::move(args)) {
    harness.controller = &controller;
    harness.table.AddParameter(Parameter(L"Heat Power"));
    harness.table.AddParameter(Parameter(L"FinHeight"));
    harness.table.AddGoal(Goal(L"Max Temperature (CPU)"));
    for (double power : {5.0, 10.0, 15.0})
      for (double height : {0.015, 0.02, 0.025}) {
        auto s = harness.table.NewScenario();
        boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->SetDouble(power);
        boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[1])->SetDouble(height);
        s->runOptions.CPULimit = 1;
        harness.table.AddScenario(s);
      }
  }
};

TEST(StandinEndToEndTest, DesignOfNineRowsWithTwoSolversAtOnce) {
  TempDir dir;
  HeatsinkDesign d(dir.path());
  d.controller.Run(3);
  ASSERT_TRUE(Executor::Main().pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(60)));
  EXPECT_LE(d.harness.maxLive, 2u);
  EXPECT_EQ(d.harness.progressLines.size(), 9u);
  for (int r = 0; r < 9; ++r) {
    SCOPED_TRACE(r);
    auto s = d.harness.table.GetScenario(r);
    ASSERT_EQ(s->status, kSolved);
    const double p = boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->GetDouble();
    const double h = boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[1])->GetDouble();
    const double expected = 293.15 + 1.5 * p - 400 * h + 9000 * h * h + 20 * p * h;
    EXPECT_NEAR(s->goalValues[0]->value, expected, 1e-9 * expected);
    ASSERT_TRUE(s->projectFiles);
    EXPECT_EQ(ReadFile(fs::path(platform::ToUtf8(s->projectFiles->folder)) / "ps.info"),
              "index:" + std::to_string(r + 1) + "\r\nstatus:2\r\npareto:-1\r\n");
  }
}

TEST(StandinEndToEndTest, AnUnknownSolverCodeEndsTheRowsAsFailed) {
  TempDir dir;
  HeatsinkDesign d(dir.path(), {"--fault", "odd-code"});
  d.controller.Run(3);
  ASSERT_TRUE(Executor::Main().pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(60)));
  EXPECT_EQ(d.harness.progressLines.size(), 9u);  // each row ran once
  for (int r = 0; r < 9; ++r) EXPECT_EQ(d.harness.table.GetScenario(r)->status, kFailed);
}

}  // namespace
