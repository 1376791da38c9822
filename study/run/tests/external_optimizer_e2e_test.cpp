// A study of the external-optimiser mode end to end: a separate optimiser program (a small
// Python script) and the study talk only through the exchange files, while the stand-in core
// solves every point with real solver processes, at most two at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "run_test_support.h"
#include "study/run/demo/standin_harness.h"
#include "study/run/external_optimizer.h"
#include "study/run/tests/test_child.h"

extern char** environ;

using namespace run_test;
namespace fs = std::filesystem;
using platform::runtime::Executor;

namespace {

using Child = run_test::TestChild;

/// The tiny optimiser on an exchange folder, writing what it received to log.
std::vector<std::string> OptimizerArgs(const fs::path& folder, const fs::path& log) {
  return {"python3",       std::string(TARNWELL_TEST_DATA_DIR) + "/tiny_optimizer.py",
          folder.string(), log.string(),
          "--timeout",     "90"};
}

/// Waits (without the executor) until path exists; false after ten seconds.
bool AwaitFile(const fs::path& path) {
  for (int i = 0; i < 1000 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(path);
}

double Formula(double p, double h) { return 293.15 + 1.5 * p - 400 * h + 9000 * h * h + 20 * p * h; }

TEST(ExternalOptimizerEndToEndTest, TheTinyOptimizerRunsTwoBatchesOnRealSolvers) {
  TempDir dir;
  CoreHarness harness(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink",
                      fs::path(TARNWELL_BINARY_DIR) / "bin" / "standin-solver", dir.path(), 2);
  ASSERT_TRUE(harness.openError.empty()) << harness.openError;
  harness.options.RunOptions.CPULimit = 1;
  harness.table.AddParameter(Parameter(L"Heat Power"));
  harness.table.AddParameter(Parameter(L"FinHeight"));
  harness.table.AddGoal(Goal(L"Max Temperature (CPU)"));
  CExternalOptimizatorCalculationController controller(&harness, {});
  harness.controller = &controller;
  const fs::path folder = dir.path() / "doc" / "study" / "exchange";
  fs::create_directories(folder);
  controller.SetWorkFolder(platform::WidePath(folder).c_str());

  const fs::path log = dir.path() / "optimizer.json";
  Child optimizer(OptimizerArgs(folder, log));
  ASSERT_TRUE(optimizer.Started());
  // The optimiser's first files, so that the first step need not wait for them.
  ASSERT_TRUE(AwaitFile(folder / "result.xml"));

  controller.Run(2);
  ASSERT_TRUE(
      Executor::Main().pump_until([&] { return !controller.IsRunning(); }, std::chrono::seconds(120)));
  ASSERT_EQ(optimizer.Wait(), 0);
  EXPECT_TRUE(controller.GetLastError().empty()) << platform::ToUtf8(controller.GetLastError());
  EXPECT_LE(harness.maxLive, 2u);

  // The document diverges below a fin height of 0.012: that point fails and is reported so.
  ASSERT_EQ(harness.table.GetScenarioCount(), 5);
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    const auto s = harness.table.GetScenario(r);
    const double p = boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->GetDouble();
    const double h = boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[1])->GetDouble();
    if (h < 0.012) {
      EXPECT_EQ(s->status, kFailed);
      continue;
    }
    EXPECT_EQ(s->status, kSolved) << platform::ToUtf8(s->statusText.str());
    EXPECT_NEAR(s->goalValues[0]->value, Formula(p, h), 1e-9 * Formula(p, h));
  }

  // What the optimiser received: every point, with the formula's value (15 digits) when solved.
  std::ifstream in(log);
  const nlohmann::json received = platform::ParseJson<nlohmann::json>(in);
  ASSERT_EQ(received.at("batches").size(), 2u);
  EXPECT_EQ(received["batches"][0].size(), 3u);
  EXPECT_EQ(received["batches"][1].size(), 2u);
  int abnormal = 0;
  for (const auto& batch : received["batches"])
    for (const auto& point : batch) {
      SCOPED_TRACE(platform::DumpJson(point));
      const double p = point.at("inputs").at("0"), h = point.at("inputs").at("1");
      EXPECT_EQ(p, 10.0);
      const auto row = controller.RowOfPoint(point.at("pointnum"), point.at("index"));
      ASSERT_TRUE(row.has_value());
      EXPECT_EQ(harness.table.GetScenario(*row)->status, h < 0.012 ? kFailed : kSolved);
      if (h < 0.012) {
        ++abnormal;
        EXPECT_EQ(point.at("status"), "abnormal");
        EXPECT_TRUE(point.at("outputs").empty());
        continue;
      }
      EXPECT_EQ(point.at("status"), "normal");
      ASSERT_EQ(point.at("outputs").size(), 1u);
      const double t = point.at("outputs").at(0);
      EXPECT_NEAR(t, Formula(p, h), 1e-12 * Formula(p, h));
    }
  EXPECT_EQ(abnormal, 1);
  // The second batch lies around the best of the first (h = 0.015 of 0.015, 0.02, 0.025).
  EXPECT_NEAR(received["batches"][1][0]["inputs"]["1"].get<double>(), 0.011, 1e-12);
  EXPECT_NEAR(received["batches"][1][1]["inputs"]["1"].get<double>(), 0.019, 1e-12);

  // The Pareto point the optimiser named marks its row, and only that row.
  const int pointnum = received.at("best").at(0), index = received.at("best").at(1);
  EXPECT_EQ(pointnum, 1);
  const auto best = controller.RowOfPoint(pointnum, index);
  ASSERT_TRUE(best.has_value());
  for (int r = 0; r < 5; ++r)
    EXPECT_EQ(harness.table.GetScenario(r)->paretoPoint, r == *best ? index : -1) << r;
  EXPECT_TRUE(fs::exists(folder / "result.xml")) << "the stop verdict stays";
  EXPECT_FALSE(fs::exists(folder / "in.xml"));
}

// The product's batch main job runs a study of this mode from its study file: the study folder
// is the exchange folder, the optimiser decides the rows, and the run's summary tells them.
TEST(ExternalOptimizerEndToEndTest, TheBatchJobRunsAStudyFileOfThisMode) {
  const fs::path batch = fs::path(TARNWELL_BINARY_DIR) / "bin" / "study-batch";
  if (!fs::exists(batch)) GTEST_SKIP() << "study-batch is not built";
  TempDir dir;
  const fs::path document = dir.path() / "doc";
  fs::copy(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink", document,
           fs::copy_options::recursive);
  // The design-of-experiments example made a study of this mode without rows.
  std::string study = ReadFile(fs::path(TARNWELL_SOURCE_DIR) / "examples/studies/doe-3x3.qjps");
  const auto replace = [&study](const std::string& from, const std::string& to) {
    const auto at = study.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    study.replace(at, from.size(), to);
  };
  replace("<StudyMode value=\"3\"/>", "<StudyMode value=\"2\"/>");
  const auto rows = study.find("<Scenarios index=\"0\">"), end = study.find("</Scenarios>");
  ASSERT_TRUE(rows != std::string::npos && end != std::string::npos);
  study.replace(rows, end - rows, "<Scenarios index=\"0\">\n");
  std::ofstream(dir.path() / "external.qjps", std::ios::binary) << study;

  const fs::path folder = document / "heatsink" / "study";  // the study folder of this document
  fs::create_directories(folder);
  const fs::path log = dir.path() / "optimizer.json";
  Child optimizer(OptimizerArgs(folder, log));
  ASSERT_TRUE(optimizer.Started());
  ASSERT_TRUE(AwaitFile(folder / "result.xml"));
  const fs::path summary = dir.path() / "summary.json";
  Child run(
      {batch.string(), "run", "--document", document.string(), "--study",
       (dir.path() / "external.qjps").string(), "--max-solvers", "2", "--answers", "yes", "--timeout", "100"},
      summary);
  ASSERT_TRUE(run.Started());
  EXPECT_EQ(run.Wait(), 1) << "one point diverges: the run reports a failed row";
  EXPECT_EQ(optimizer.Wait(), 0);

  std::ifstream in(summary);
  const nlohmann::json result = platform::ParseJson<nlohmann::json>(in);
  ASSERT_EQ(result.at("rows").size(), 5u) << platform::DumpJson(result, 1);
  EXPECT_EQ(result.at("solved"), 4);
  EXPECT_EQ(result.at("failed"), 1);
  EXPECT_FALSE(result.contains("timedOut") && result.at("timedOut").get<bool>());
  for (const auto& row : result.at("rows")) {
    SCOPED_TRACE(platform::DumpJson(row));
    const double p = std::stod(row.at("parameters").at("Heat Power").get<std::string>());
    const double h = std::stod(row.at("parameters").at("FinHeight").get<std::string>());
    EXPECT_EQ(row.at("status"), h < 0.012 ? kFailed : kSolved);
    if (h >= 0.012) {
      EXPECT_NEAR(row.at("goals").at("Max Temperature (CPU)").get<double>(), Formula(p, h),
                  1e-9 * Formula(p, h));
    }
  }
  // The optimiser's Pareto point (its first point, the best) is marked in that row's status file.
  EXPECT_EQ(ReadFile(result.at("rows").at(0).at("folder").get<std::string>() + "/ps.info"),
            "index:1\r\nstatus:2\r\npareto:0\r\n");
  EXPECT_TRUE(fs::exists(folder / "out-1.xml"));
  EXPECT_TRUE(fs::exists(folder / "out-2.xml"));
}

// A stop while two real solvers run: both end stopped with no solver left, the rows are
// reported; the next run continues them together with the row still waiting.
TEST(ExternalOptimizerEndToEndTest, AStopOnRealSolversAndTheNextRunContinues) {
  TempDir dir;
  CoreHarness harness(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink",
                      fs::path(TARNWELL_BINARY_DIR) / "bin" / "standin-solver", dir.path(), 2, {}, true);
  ASSERT_TRUE(harness.openError.empty()) << harness.openError;
  harness.options.RunOptions.CPULimit = 1;
  harness.table.AddParameter(Parameter(L"Heat Power"));
  harness.table.AddParameter(Parameter(L"FinHeight"));
  harness.table.AddGoal(Goal(L"Max Temperature (CPU)"));
  CExternalOptimizatorCalculationController controller(&harness, {});
  harness.controller = &controller;
  CExternalOptimizatorCalculationController::Waits waits;
  waits.resultAttempts = waits.inputAttempts = 1;
  waits.idlePoll = std::chrono::milliseconds(20);
  controller.SetWaits(waits);
  const fs::path folder = dir.path() / "exchange";
  fs::create_directories(folder);
  controller.SetWorkFolder(platform::WidePath(folder).c_str());
  std::ofstream(folder / "in.xml") << "<InputData>"
                                      "<Point index=\"0\" pointnum=\"1\"><InputParameters>"
                                      "<InputParameter index=\"0\" value=\"5\"/>"
                                      "<InputParameter index=\"1\" value=\"0,02\"/></InputParameters></Point>"
                                      "<Point index=\"1\" pointnum=\"2\"><InputParameters>"
                                      "<InputParameter index=\"0\" value=\"10\"/>"
                                      "<InputParameter index=\"1\" value=\"0,02\"/></InputParameters></Point>"
                                      "<Point index=\"2\" pointnum=\"3\"><InputParameters>"
                                      "<InputParameter index=\"0\" value=\"15\"/>"
                                      "<InputParameter index=\"1\" value=\"0,02\"/></InputParameters></Point>"
                                      "</InputData>";
  auto& ex = Executor::Main();
  controller.Run(2);
  ASSERT_TRUE(ex.pump_until([&] { return harness.LiveCalculations() == 2; }, std::chrono::seconds(20)));
  harness.StopCalculation();
  ASSERT_TRUE(ex.pump_until([&] { return !controller.IsRunning(); }, std::chrono::seconds(30)));
  EXPECT_EQ(harness.LiveCalculations(), 0u);
  EXPECT_EQ(harness.table.GetScenario(0)->status, kStopped);
  EXPECT_EQ(harness.table.GetScenario(1)->status, kStopped);
  EXPECT_EQ(harness.table.GetScenario(2)->status, kNotCalculated);
  const std::string out = ReadFile(folder / "out.xml");
  for (const char* point : {"pointnum=\"1\"", "pointnum=\"2\"", "pointnum=\"3\""})
    EXPECT_NE(out.find(point), std::string::npos) << out;
  fs::remove(folder / "out.xml");

  harness.releaseGates = true;
  controller.Run(2);
  ASSERT_TRUE(ex.pump_until([&] { return fs::exists(folder / "out.xml"); }, std::chrono::seconds(60)));
  std::ofstream(folder / "result.xml") << "<ResultData status=\"stop\"/>";
  ASSERT_TRUE(ex.pump_until([&] { return !controller.IsRunning(); }, std::chrono::seconds(20)));
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const auto s = harness.table.GetScenario(r);
    ASSERT_EQ(s->status, kSolved);
    const double p = 5.0 * (r + 1);
    EXPECT_NEAR(s->goalValues[0]->value, Formula(p, 0.02), 1e-9 * Formula(p, 0.02));
  }
  EXPECT_EQ(controller.RowOfPoint(3, 2), 2);
}

}  // namespace
