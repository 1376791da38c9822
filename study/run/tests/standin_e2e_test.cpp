// End to end on the stand-in core with real solver processes: a 3x3 design of the heatsink
// document run by the what-if controller with at most two solvers at once, goal values checked
// against the document's formula, and an unknown solver code that ends its rows as failed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include <boost/make_shared.hpp>
#include <pugixml.hpp>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "standin/standin_core.h"
#include "platform/runtime/executor.h"
#include "run_harness.h"
#include "study/run/demo/standin_harness.h"
#include "study/run/run_controller.h"

using namespace run_test;
namespace fs = std::filesystem;
using platform::runtime::Executor;

namespace {

// A nine-row what-if study, ready to run: the harness opens the heatsink example with a limit of
// two solvers, and the table gets two parameters, one goal and the 3x3 rows. The controller is
// built on the harness's address, so the harness has to be declared first; it is then also
// destroyed last.
struct HeatsinkDesign {
  CoreHarness harness;
  CWhatIfAndDoECalculationController controller{&harness};
  HeatsinkDesign(const fs::path& work, std::vector<std::string> args = {}, bool gates = false)
      : harness(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink",
                fs::path(TARNWELL_BINARY_DIR) / "bin" / "standin-solver", work, 2, std::move(args), gates) {
    EXPECT_TRUE(harness.openError.empty()) << harness.openError;
    harness.controller = &controller;
    harness.table.AddParameter(Parameter(L"Heat Power"));
    harness.table.AddParameter(Parameter(L"FinHeight"));
    harness.table.AddGoal(Goal(L"Max Temperature (CPU)"));
    // Power is the outer loop, so row r takes power r / 3 and height r % 3: row 5 gets 10.0 and
    // 0.025.
    for (double power : {5.0, 10.0, 15.0})
      for (double height : {0.015, 0.02, 0.025}) AddDesignRow(harness.table, {power, height});
  }
};

TEST(StandinEndToEndTest, DesignOfNineRowsWithTwoSolversAtOnce) {
  TempDir dir;
  HeatsinkDesign d(dir.path());
  d.controller.Run(3);
  // Run returns while rows are still being solved; pumping the main executor lets them finish. A
  // timeout ends the test here, before unfinished rows are read.
  ASSERT_TRUE(
      Executor::Main().pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(60)));
  // Only an upper bound, since quick solvers need not overlap. The gated test below pins the peak
  // to exactly two.
  EXPECT_LE(d.harness.maxLive, 2u);
  EXPECT_EQ(d.harness.progressLines.size(), 9u);
  for (int r = 0; r < 9; ++r) {
    SCOPED_TRACE(r);
    auto s = d.harness.table.GetScenario(r);
    ASSERT_EQ(s->status, kSolved);
    const double p = boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->GetDouble();
    const double h = boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[1])->GetDouble();
    // For the first row, p = 5 and h = 0.015: 293.15 + 7.5 - 6 + 2.025 + 1.5 = 298.175.
    const double expected = 293.15 + 1.5 * p - 400 * h + 9000 * h * h + 20 * p * h;
    EXPECT_NEAR(s->goalValues[0]->value, expected, 1e-9 * expected);
    ASSERT_TRUE(s->projectFiles);
    // The index in the file is one-based, so table row 0 must read "index:1".
    EXPECT_EQ(ReadFile(fs::path(platform::ToUtf8(s->projectFiles->folder)) / "ps.info"),
              "index:" + std::to_string(r + 1) + "\r\nstatus:2\r\npareto:-1\r\n");
  }
}

TEST(StandinEndToEndTest, AStopLeavesRowsStoppedAndTheNextRunFinishesThem) {
  TempDir dir;
  HeatsinkDesign d(dir.path(), {}, true);  // solvers wait at their gate until stopped
  auto& ex = Executor::Main();
  d.controller.Run(3);
  // Stopping before both solvers are live could leave row 1 unstarted, and the status checks below
  // count on rows 0 and 1 both being under way.
  ASSERT_TRUE(ex.pump_until([&] { return d.harness.LiveCalculations() == 2; }, std::chrono::seconds(20)));
  // Both solvers hold at their gates: no third one is started while they run.
  ex.pump_until([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(d.harness.LiveCalculations(), 2u);
  // The live count is a snapshot; the peak would also show a third solver that had come and gone
  // during the wait.
  EXPECT_EQ(d.harness.maxLive, 2u);
  d.harness.StopCalculation();
  ASSERT_TRUE(ex.pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(30)));
  EXPECT_EQ(d.harness.LiveCalculations(), 0u);
  EXPECT_EQ(d.harness.table.GetScenario(0)->status, kStopped);
  EXPECT_EQ(d.harness.table.GetScenario(1)->status, kStopped);
  for (int r = 2; r < 9; ++r) EXPECT_EQ(d.harness.table.GetScenario(r)->status, kNotCalculated);

  // Has to come before the second run, or the new solvers would hold at their gates until the wait
  // times out.
  d.harness.releaseGates = true;
  d.controller.Run(3);
  // Read before the executor is pumped again, so Run itself must have set this option on the
  // stopped row.
  EXPECT_TRUE(d.harness.table.GetScenario(0)->runOptions.TakePreviousResults);
  ASSERT_TRUE(ex.pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(60)));
  for (int r = 0; r < 9; ++r) EXPECT_EQ(d.harness.table.GetScenario(r)->status, kSolved) << r;
}

TEST(StandinEndToEndTest, AnUnknownSolverCodeEndsTheRowsAsFailed) {
  TempDir dir;
  HeatsinkDesign d(dir.path(), {"--fault", "odd-code"});
  d.controller.Run(3);
  ASSERT_TRUE(
      Executor::Main().pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(60)));
  EXPECT_EQ(d.harness.progressLines.size(), 9u);  // each row ran once
  for (int r = 0; r < 9; ++r) EXPECT_EQ(d.harness.table.GetScenario(r)->status, kFailed);
}

// Goal optimisation on a document whose goal is the cube of the heat power, each trial a real
// solver process.
struct CubeOptimisation {
  // Declared first because the harness initialiser uses its path; the directory then also outlives
  // the harness.
  TempDir dir;
  CoreHarness harness{fs::path(TARNWELL_TEST_DATA_DIR) / "cube",
                      fs::path(TARNWELL_BINARY_DIR) / "bin" / "standin-solver", dir.path(), 1};
  COptimizeGoalCalculationController controller{&harness};
  boost::shared_ptr<CNumericParameter> p = Parameter(L"Heat Power");
  boost::shared_ptr<CGoal> goal = Goal(L"Cube");
  CubeOptimisation(double lo, double hi) {
    EXPECT_TRUE(harness.openError.empty()) << harness.openError;
    harness.controller = &controller;
    EXPECT_TRUE(AimGoalAtTwo(harness.table, p, goal, lo, hi));
    harness.options.MaxIterations = 200;
  }
  // Gives false when the search is still running after 120 seconds, so callers assert on it before
  // reading outcome or trials.
  bool Run() {
    controller.Run(1);
    return Executor::Main().pump_until([&] { return !controller.IsRunning(); }, std::chrono::seconds(120));
  }
};

// The bounds enclose the root: 0.5 cubed is 0.125 and 2.0 cubed is 8, with the target 2 between
// them. The trial points themselves are compared, so a search that converged by another path would
// fail.
TEST(StandinEndToEndTest, GoalOptimisationOfACubeFollowsTheFalsePositionFixture) {
  CubeOptimisation o(0.5, 2.0);
  o.harness.options.MaxIterations = 40;
  ASSERT_TRUE(o.Run());
  EXPECT_EQ(o.controller.GetOutcome(), COptimizeGoalCalculationController::Outcome::kConverged);
  const std::vector<double> expected = FalsePositionTrials();
  ASSERT_EQ(o.controller.GetTrials().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(o.controller.GetTrials()[i], expected[i], 1e-9 * std::fabs(expected[i])) << i;
  EXPECT_EQ(o.harness.progressLines.size(), expected.size());  // one solver process per trial
  const auto last = o.harness.table.GetScenario(o.harness.table.GetScenarioCount() - 1);
  EXPECT_EQ(last->status, kSolved);
  EXPECT_NEAR(last->goalValues[0]->value, 2, 1e-8);
}

TEST(StandinEndToEndTest, GoalOptimisationToTableAndExpressionTargets) {
  // Both target kinds describe the same line, 4 p, so one expected root serves for both.
  for (const bool table : {true, false}) {
    SCOPED_TRACE(table ? "table target 4 p" : "expression target 4 p");
    CubeOptimisation o(1.0, 3.0);  // p^3 = 4 p has its root at 2
    if (table) {
      o.goal->targetType = TARGET_TABLE;
      // The line through these two points gives 8 at p = 2, which is also 2 cubed.
      o.goal->targetTable = znq_shared_array<std::pair<double, double>>{{0, 0}, {10, 40}};
    } else {
      o.goal->targetType = TARGET_DEFINITION;
      // The expression refers to the parameter by its display name in braces, so the text is built
      // from the parameter, not typed in.
      o.goal->targetText = (L"4 * {" + o.p->GetDisplayName().str() + L"}").c_str();
    }
    ASSERT_TRUE(o.Run());
    EXPECT_EQ(o.controller.GetOutcome(), COptimizeGoalCalculationController::Outcome::kConverged);
    ASSERT_FALSE(o.controller.GetTrials().empty());
    EXPECT_NEAR(o.controller.GetTrials().back(), 2.0, 1e-8);
  }
}

}  // namespace
