// The panel's thread while solvers run: the run command comes back with the solvers held at
// their gates, and the thread goes on running what is posted to it until they are let go.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "panels/study/panel_strings.h"
#include "panels/study/tests/panel_fixture.h"
#include "study/controller/study_runner.h"
#include "study/run/scenario_table.h"

using namespace ParametricStudy;

namespace {

TEST_F(StudyPanelTest, RunCommandReturnsWhileSolversRunAndTheThreadStaysFree) {
  namespace fs = std::filesystem;
  fs::copy(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink", dir / "doc", fs::copy_options::recursive);
  standin::CoreOptions options;
  options.mode = standin::SolverMode::kSpawn;
  options.solver_program = fs::path(TARNWELL_BINARY_DIR) / "bin/standin-solver";
  options.use_gates = true;  // no solver ends before the test lets it
  ASSERT_NO_FATAL_FAILURE(OpenPanel(dir / "doc", L"Fins", options));
  study->ReleaseUI();
  frame = std::make_unique<Frame>(container->kept);
  ASSERT_TRUE(frame->Create(host, 1000, 700));
  ASSERT_EQ(study->OnUnitsChanged(), 0);
  fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/studies/doe-3x3.qjps", dir / "doe-3x3.qjps");
  std::wstring why;
  ASSERT_TRUE(study->LoadStudyFile(platform::WidePath(dir / "doe-3x3.qjps"), why)) << platform::ToUtf8(why);
  ASSERT_EQ(frame->SetButtonChecked(btnSystemLink, false), 0);
  ScenarioTable& t = Table();
  CScenarioTable& model = study->GetScenarioTable();

  ASSERT_TRUE(frame->Command(tabScenarios, 6337));
  // Back from the command with the run going on and its solvers waiting.
  ASSERT_TRUE(study->IsRunning());
  EXPECT_GT(core->LiveCalculations(), 0u);
  int running = 0;
  for (int i = 0; i < t.N(); ++i) running += Cell(t.B(), i + 2) == PanelText(6359) ? 1 : 0;
  EXPECT_GT(running, 0) << "the started rows show that they run";
  // The thread runs what is posted to it while no solver can end.
  bool ran = false;
  platform::runtime::Executor::Main().post([&ran] { ran = true; });
  ASSERT_TRUE(Pump([&ran] { return ran; }));
  EXPECT_TRUE(study->IsRunning());
  EXPECT_GT(core->LiveCalculations(), 0u);

  // Let the solvers go as the run starts them: the design solves.
  ASSERT_GT(ReleaseStudyGates(model), 0);
  ASSERT_TRUE(Pump([&] {
    ReleaseStudyGates(model);
    return !study->IsRunning();
  }));
  for (int i = 0; i < t.N(); ++i) EXPECT_EQ(Cell(t.B(), i + 2), PanelText(6360)) << "scenario " << i;
}

}  // namespace
