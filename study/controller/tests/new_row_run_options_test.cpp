// Rows that a run adds take the study's run options, also when the user kept other cores as
// defaults for the rows the table adds: an external optimiser's points take the whole computer,
// one at a time.
#include <gtest/gtest.h>

#include <fstream>

#include "controller_fixture.h"
#include "platform/base/text.h"
#include "standin_host.h"
#include "study/run/external_optimizer.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

class NewRowsOnStandin : public StandinStudyTest {
 protected:
  void SetUp() override {
    StandinStudyTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenStudy(standin::SolverMode::kSpawn));
    study->studyFolderName = L"Optimised";
  }
};

TEST_F(NewRowsOnStandin, AnOptimisersPointsTakeTheStudysRunOptions) {
  struct Case {
    const char* name;
    bool keep;
    int active;  // rows running at once with two solvers allowed
  };
  // Kept defaults stay for the study's lifetime: the case without them comes first.
  for (const Case& c : {Case{"the study's options", false, 1}, Case{"cores kept as defaults", true, 1}}) {
    SCOPED_TRACE(c.name);
    study->GetScenarioTable().ClearScenarios(true);
    study->SetStudyMode(modeExternalOptimizer);
    auto* external = dynamic_cast<CExternalOptimizatorCalculationController*>(&study->GetRunController());
    ASSERT_NE(external, nullptr);
    CExternalOptimizatorCalculationController::Waits waits;
    waits.resultAttempts = waits.inputAttempts = 1;
    waits.resultPause = waits.inputPause = std::chrono::milliseconds(0);
    external->SetWaits(waits);
    const fs::path exchange = dir / "exchange" / (c.keep ? "kept" : "plain");
    fs::create_directories(exchange);
    study->SetIOFolder(CZNQString(platform::WidePath(exchange)), 0);
    std::ofstream(exchange / "in.xml")
        << "<InputData>"
           "<Point index=\"0\" pointnum=\"1\"><InputParameters>"
           "<InputParameter index=\"0\" value=\"1\"/></InputParameters></Point>"
           "<Point index=\"1\" pointnum=\"2\"><InputParameters>"
           "<InputParameter index=\"0\" value=\"2\"/></InputParameters></Point>"
           "<Point index=\"2\" pointnum=\"3\"><InputParameters>"
           "<InputParameter index=\"0\" value=\"3\"/></InputParameters></Point>"
           "</InputData>";
    // The whole computer is the study's own choice; one core is what the user keeps for new rows.
    const StudyRunOptions studyOptions = study->GetStudyOptions().RunOptions;
    ASSERT_TRUE(studyOptions.CPULimit && *studyOptions.CPULimit >= 2) << "a computer of two cores at least";
    if (c.keep) {
      StudyRunOptions kept = studyOptions;
      kept.CPULimit = 1;
      study->SetScenarioRunOptions(-1, kept, true);
    }
    study->SetMaxSolvers(2);
    // Rows start their solvers; the core tells of no end, so they stay running.
    study->Runner().SetSystem(core.get());

    study->GetRunController().Run(modeExternalOptimizer);
    CScenarioTable& table = study->GetScenarioTable();
    ASSERT_EQ(table.GetScenarioCount(), 3) << platform::ToUtf8(external->GetLastError());
    int active = 0;
    for (int r = 0; r < 3; ++r) {
      const auto s = table.GetScenario(r);
      EXPECT_EQ(s->runOptions.CPULimit.value_or(0), *studyOptions.CPULimit) << r;
      active += s->IsActive() ? 1 : 0;
    }
    EXPECT_EQ(active, c.active);
    study->GetRunController().RequestStop();
    study->GetRunController().Finish();
    study->Runner().SetSystem(nullptr);
  }
}

}  // namespace
