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
#include "study/run/demo/standin_harness.h"
#include "study/run/run_controller.h"

using namespace run_test;
namespace fs = std::filesystem;
using platform::runtime::Executor;

namespace {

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
  ASSERT_TRUE(
      Executor::Main().pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(60)));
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

TEST(StandinEndToEndTest, AStopLeavesRowsStoppedAndTheNextRunFinishesThem) {
  TempDir dir;
  HeatsinkDesign d(dir.path(), {}, true);  // solvers wait at their gate until stopped
  auto& ex = Executor::Main();
  d.controller.Run(3);
  ASSERT_TRUE(ex.pump_until([&] { return d.harness.LiveCalculations() == 2; }, std::chrono::seconds(20)));
  d.harness.StopCalculation();
  ASSERT_TRUE(ex.pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(30)));
  EXPECT_EQ(d.harness.LiveCalculations(), 0u);
  EXPECT_EQ(d.harness.table.GetScenario(0)->status, kStopped);
  EXPECT_EQ(d.harness.table.GetScenario(1)->status, kStopped);
  for (int r = 2; r < 9; ++r) EXPECT_EQ(d.harness.table.GetScenario(r)->status, kNotCalculated);

  d.harness.releaseGates = true;
  d.controller.Run(3);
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

}  // namespace
