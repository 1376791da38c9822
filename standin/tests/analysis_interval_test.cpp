// The monitor's calculation agent writes an analysis interval the user sets into the project's
// calculation-control options record: the options dialog and the next run's solver read it there.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include "options/record/convergence_options.h"
#include "options/record/finishing_view.h"
#include "platform/base/text.h"
#include "platform/core/calculation_control.h"
#include "standin/monitor_agent.h"
#include "standin/project_options.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

constexpr const char* kJudgedGoal = "{A1B2C3D4-0001-4000-8000-000000000001}";

/// A record with an iteration limit, goal convergence on one goal and an interval of 5 iterations.
stabivo::SConvergenceOptions IntervalRecord() {
  stabivo::SConvergenceOptions o;
  o.ResetNumerics(false, 3, false, false);
  o.numerics.p002 = 1;
  o.numerics.p003 = 1, o.numerics.p008 = 30;
  o.numerics.p004 = 0, o.numerics.p005 = 0;
  o.numerics.p014 = 0, o.numerics.p016 = 5, o.numerics.p017 = 1;
  stabivo::SGoalNamesInfo row;
  row.checked = true;
  row.valueA = 1e-6;
  o.goals.rows.push_back(row);
  o.goals.names.push_back(CZNQString(L"goal"));
  o.goals.ids.push_back(CZNQString(platform::FromUtf8(kJudgedGoal)));
  return o;
}

TEST(AnalysisInterval, TheAgentWritesTheIntervalIntoTheRecordAndKeepsEverythingElse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    bool manual;
    double size;
    int unit;
    bool stored;
    // What the record holds afterwards: manual flag, size, unit.
    char p014;
    double p016;
    int p017;
  };
  const Case cases[] = {
      {"half a travel by hand", true, 0.5, 0, true, 1, 0.5, 0},
      {"twelve iterations by hand", true, 12, 1, true, 1, 12, 1},
      {"three seconds of physical time", true, 3, 2, true, 1, 3, 2},
      {"automatic keeps the stored size and unit when it brings none", false, 0, 0, true, 0, 5, 1},
      {"automatic with a size stores it", false, 7, 1, true, 0, 7, 1},
      {"a manual interval without size is refused", true, 0, 1, false, 0, 5, 1},
      {"a negative size is refused", true, -3, 1, false, 0, 5, 1},
      {"a size without number is refused", true, nan, 1, false, 0, 5, 1},
      {"an unknown unit is refused", true, 4, 3, false, 0, 5, 1},
      {"a negative unit is refused", true, 4, -1, false, 0, 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = NewTempDir("interval");
    auto store = std::make_shared<standin::StandinCalculationControl>(folder, "heatsink");
    const auto before = IntervalRecord();
    ASSERT_TRUE(store->SaveOptions(stabivo::OptionsToBytes(before)));
    platform::runtime::Executor executor;
    standin::StandinMonitorAgent agent({}, executor, store);
    EXPECT_EQ(agent.StoreAnalysisInterval(c.manual, c.size, c.unit), c.stored);
    // Another reader of the same project, as the solver is, finds the record in its folder.
    std::string bytes;
    ASSERT_TRUE(standin::ReadWholeFile(folder / "heatsink.cco", bytes));
    stabivo::SConvergenceOptions after;
    ASSERT_TRUE(stabivo::LoadConvergenceOptions(bytes.data(), bytes.size(), after));
    EXPECT_EQ(after.numerics.p014, c.p014);
    EXPECT_EQ(after.numerics.p016, c.p016);
    EXPECT_EQ(after.numerics.p017, c.p017);
    // Nothing else of the record changed.
    after.numerics.p014 = before.numerics.p014;
    after.numerics.p016 = before.numerics.p016;
    after.numerics.p017 = before.numerics.p017;
    EXPECT_TRUE(stabivo::SameOptions(after, before));
  }
}

TEST(AnalysisInterval, AProjectWithoutRecordGetsTheDefaultsWithNoFinishingConditionOn) {
  const fs::path folder = NewTempDir("interval_new");
  auto store = std::make_shared<standin::StandinCalculationControl>(folder, "heatsink");
  platform::runtime::Executor executor;
  standin::StandinMonitorAgent agent({}, executor, store);
  ASSERT_TRUE(agent.StoreAnalysisInterval(true, 0.5, 0));
  std::vector<char> bytes;
  ASSERT_TRUE(store->LoadOptions(bytes));
  const auto view = stabivo::ReadFinishingView(bytes.data(), bytes.size());
  ASSERT_TRUE(view.has_value());
  EXPECT_FALSE(view->goals);
  EXPECT_FALSE(view->iterationLimit.has_value()) << "the run keeps its own length";
  EXPECT_FALSE(view->physTimeLimit.has_value());
  EXPECT_FALSE(view->wallLimit.has_value());
  EXPECT_EQ(view->intervalSize, 0.5);
  EXPECT_TRUE(view->intervalInTravels);
}

TEST(AnalysisInterval, ARecordThatCannotBeReadIsKeptAndNothingIsWritten) {
  const fs::path folder = NewTempDir("interval_bad");
  auto store = std::make_shared<standin::StandinCalculationControl>(folder, "heatsink");
  auto bytes = stabivo::OptionsToBytes(IntervalRecord());
  bytes.resize(bytes.size() - 3);
  ASSERT_TRUE(store->SaveOptions(bytes));
  platform::runtime::Executor executor;
  standin::StandinMonitorAgent agent({}, executor, store);
  EXPECT_FALSE(agent.StoreAnalysisInterval(true, 12, 1));
  std::vector<char> kept;
  ASSERT_TRUE(store->LoadOptions(kept));
  EXPECT_EQ(kept, bytes);
  // Without a store the interval is only remembered.
  standin::StandinMonitorAgent alone({}, executor, nullptr);
  EXPECT_FALSE(alone.StoreAnalysisInterval(true, 12, 1));
  EXPECT_EQ(alone.interval.size, 12.0);
}

// The next run goes by the interval set through the agent: its goals are judged over the new
// interval, not over the one stored before.
TEST(AnalysisInterval, TheNextRunUsesTheIntervalSetThroughTheAgent) {
  Env env;
  auto project = env.doc->HostProject();
  ASSERT_TRUE(project->GetCalculationControl()->SaveOptions(stabivo::OptionsToBytes(IntervalRecord())));
  standin::StandinMonitorAgent agent([&] { return env.Prepare(); }, *env.executor, project->GetCalculationControl());
  agent.SetAnalysisInterval(true, 12, 1);
  auto calc = env.RunToEnd(project);
  ASSERT_NE(calc, nullptr);
  std::string log;
  ASSERT_TRUE(standin::ReadWholeFile(project->folder() / "brp_files" / "solver.log", log));
  EXPECT_NE(log.find("goals converged at iteration 12 (spread within criteria over 12 iterations)"), std::string::npos)
      << log;
  EXPECT_TRUE(fs::exists(project->folder() / "r_00012.cpt"));
  EXPECT_FALSE(fs::exists(project->folder() / "r_00013.cpt"));
}

}  // namespace
}  // namespace standin_test
