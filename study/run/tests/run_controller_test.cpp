// Run controllers driven by the study controller's run-side duties (a harness with a scripted
// solver on the main-thread executor): the host-code table, a what-if design under a solver
// limit, starts that fail, stops and continuation, unknown codes, and goal optimisation
// against a false-position fixture.
#include <gtest/gtest.h>

#include "platform/base/product_log.h"

#include <cmath>
#include <fstream>

#include <boost/make_shared.hpp>

#include "run_harness.h"
#include "study/model/variation.h"

using namespace run_test;

namespace {

TEST(HostCodeTest, EveryCodeMapsAndUnknownCodesFail) {
  struct Case {
    int code, before, status;
  };
  for (const Case c :
       {Case{0, 1, 5}, Case{2, 1, 6}, Case{3, 1, 2}, Case{12, 1, 2}, Case{8, 1, 7}, Case{10, 1, 9},
        Case{11, 1, 4}, Case{42, 1, 9}, Case{-1, 1, 9}, Case{1, 1, 9}, Case{3, 3, 4}, Case{42, 3, 4}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ToScenarioStatus(c.code, c.before), c.status);
  }
  // An unknown code is logged with its value as a problem; a known one is not.
  std::vector<std::pair<int, std::wstring>> lines;
  auto previous = platform::SetProductLogObserver(
      [&](int level, const std::wstring& text) { lines.emplace_back(level, text); });
  ToScenarioStatus(3, 1);
  ToScenarioStatus(42, 1);
  platform::SetProductLogObserver(previous);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, platform::kLogProblem);
  EXPECT_NE(lines[0].second.find(L"42"), std::wstring::npos);
}

// A 3x3 design over two parameters; goals are closed forms of the values.
struct Design {
  RunHarness harness;
  CWhatIfAndDoECalculationController controller{&harness};
  boost::shared_ptr<CNumericParameter> a = Parameter(L"A"), b = Parameter(L"B");
  static SolverResult Solve(const std::vector<double>& x) { return {3, {x[0] + 10 * x[1], x[0] * x[1]}, {}}; }
  Design(int solvers, int delayMs = 5, std::function<SolverResult(const std::vector<double>&)> solver = Solve)
      : harness(std::move(solver), solvers, delayMs) {
    harness.controller = &controller;
    harness.table.AddParameter(a);
    harness.table.AddParameter(b);
    harness.table.AddGoal(Goal(L"Sum"));
    harness.table.AddGoal(Goal(L"Product"));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) AddRow(1.0 + i, 0.5 * j);
  }
  void AddRow(double x, double y) { AddDesignRow(harness.table, {x, y}); }
  double P(int row, int k) const {
    return boost::dynamic_pointer_cast<CNumericParamValue>(harness.table.GetScenario(row)->parameterValues[k])
        ->GetDouble();
  }
};

TEST(WhatIfTest, DesignUnderASolverLimitSolvesEveryRowWithTheFormulaValues) {
  Design d(2);
  ASSERT_TRUE(d.harness.RunToEnd(3));
  EXPECT_EQ(d.harness.maxActive, 2);
  EXPECT_FALSE(d.harness.nested);
  EXPECT_EQ(d.harness.runSolverCalls, 9);
  for (int r = 0; r < 9; ++r) {
    SCOPED_TRACE(r);
    auto s = d.harness.table.GetScenario(r);
    EXPECT_EQ(s->status, kSolved);
    EXPECT_EQ(s->goalValues[0]->value, d.P(r, 0) + 10 * d.P(r, 1));
    EXPECT_EQ(s->goalValues[1]->value, d.P(r, 0) * d.P(r, 1));
    EXPECT_FALSE(s->HasHostProject());  // collected
    EXPECT_FALSE(s->lease);
  }
  EXPECT_EQ(d.harness.progress.front(), (std::pair<double, int>{0.0, 9}));
  EXPECT_EQ(d.harness.progress[d.harness.progress.size() - 2], (std::pair<double, int>{1.0, 9}));
  EXPECT_EQ(d.harness.pool.FindComputer(L"local")->GetUsedCores(), 0);
  // Everything solved: a second run starts nothing and says so.
  d.harness.messages.clear();
  d.controller.Run(3);
  EXPECT_FALSE(d.controller.IsRunning());
  EXPECT_EQ(d.harness.messages.size(), 1u);
}

TEST(WhatIfTest, StatusMixCountsAndContinuesStoppedRows) {
  Design d(4);
  d.harness.table.GetScenario(3)->SetStatus(kSolved);
  d.harness.table.GetScenario(4)->SetStatus(kStopped);
  for (int r = 5; r < 9; ++r) d.harness.table.GetScenario(r)->SetStatus(kSolved);
  d.controller.Run(0);
  EXPECT_EQ(d.controller.GetTotal(), 4);
  EXPECT_TRUE(d.harness.table.GetScenario(4)->runOptions.TakePreviousResults);
  ASSERT_TRUE(platform::runtime::Executor::Main().pump_until([&] { return !d.controller.IsRunning(); },
                                                             std::chrono::seconds(20)));
  EXPECT_EQ(d.harness.runSolverCalls, 4);
  EXPECT_FALSE(d.harness.table.GetScenario(4)->runOptions.Recalculate);
  EXPECT_EQ(d.harness.table.GetScenario(4)->status, kSolved);
}

TEST(WhatIfTest, FailedStartsAndUnknownCodesEndTheirRowsOnce) {
  Design failedStart(2);
  failedStart.harness.startStatus = kFailed;
  ASSERT_TRUE(failedStart.harness.RunToEnd(0));
  EXPECT_EQ(failedStart.harness.runSolverCalls, 9);
  EXPECT_EQ(failedStart.harness.table.GetScenario(0)->status, kFailed);
  EXPECT_EQ(failedStart.harness.table.GetScenario(0)->statusText, CZNQString(L"start refused"));

  Design odd(2, 2, [](const std::vector<double>&) { return SolverResult{42, {}, {}}; });
  ASSERT_TRUE(odd.harness.RunToEnd(0));
  EXPECT_EQ(odd.harness.runSolverCalls, 9);  // no row is started again
  for (int r = 0; r < 9; ++r) EXPECT_EQ(odd.harness.table.GetScenario(r)->status, kFailed);
}

TEST(WhatIfTest, StopLeavesRowsStoppedAndTheNextRunContinuesThem) {
  Design d(2, 2000);
  d.controller.Run(0);
  auto& ex = platform::runtime::Executor::Main();
  ASSERT_TRUE(ex.pump_until([&] { return d.harness.runSolverCalls == 2; }, std::chrono::seconds(5)));
  d.harness.StopCalculation();
  ASSERT_TRUE(ex.pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(5)));
  EXPECT_EQ(d.harness.table.GetScenario(0)->status, kStopped);
  EXPECT_EQ(d.harness.table.GetScenario(1)->status, kStopped);
  for (int r = 2; r < 9; ++r) EXPECT_EQ(d.harness.table.GetScenario(r)->status, kNotCalculated);
  EXPECT_EQ(d.harness.runSolverCalls, 2);

  // The next run takes the stopped rows up from their last state.
  RunHarness& h = d.harness;
  h.events.clear();
  d.controller.Run(0);
  EXPECT_EQ(d.controller.GetTotal(), 9);
  EXPECT_TRUE(h.table.GetScenario(0)->runOptions.TakePreviousResults);
  d.harness.StopCalculation();
  ASSERT_TRUE(ex.pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(5)));
  EXPECT_EQ(h.events[1], "run0");
}

// Every row is started exactly once, never more rows at once than the study lets run.
TEST(WhatIfTest, AThousandRowsAreStartedOnceEachWithinTheSolverLimit) {
  Design d(8, 0);
  for (int i = 0; i < 1000; ++i) d.AddRow(1.0 + i, 0.5);
  ASSERT_TRUE(d.harness.RunToEnd(3, std::chrono::seconds(120)));
  EXPECT_EQ(d.harness.runSolverCalls, 1009);
  EXPECT_EQ(d.harness.maxActive, 8);
  EXPECT_GT(d.harness.countedStarts, 0);
  for (int r = 0; r < d.harness.table.GetScenarioCount(); ++r) {
    EXPECT_EQ(d.harness.table.GetScenario(r)->status, kSolved) << r;
    EXPECT_FALSE(d.harness.table.GetScenario(r)->HasHostProject()) << r;  // collected
  }
}

// Rows that need a start above the scan position (one inserted there, one edited to recalculate)
// are still started: the scan notices that rows moved or were edited.
TEST(WhatIfTest, RowsInsertedOrEditedAboveTheScanPositionAreStillStarted) {
  Design d(1, 1);
  auto& ex = platform::runtime::Executor::Main();
  d.controller.Run(0);
  ASSERT_TRUE(ex.pump_until([&] { return d.harness.runSolverCalls == 5; }, std::chrono::seconds(20)));
  auto inserted = d.harness.table.NewScenario();
  d.harness.table.InsertScenario(1, inserted);
  auto again = d.harness.table.GetScenario(0);
  ASSERT_FALSE(again->IsActive());
  again->runOptions.Recalculate = true;
  d.harness.table.NotifyScenarioEdited(0);
  ASSERT_TRUE(ex.pump_until([&] { return !d.controller.IsRunning(); }, std::chrono::seconds(20)));
  EXPECT_EQ(d.harness.runSolverCalls, 11);
  for (int r = 0; r < d.harness.table.GetScenarioCount(); ++r)
    EXPECT_EQ(d.harness.table.GetScenario(r)->status, kSolved) << r;
}

// Goal optimisation of p^3 toward a target on [lo, hi].
struct Optimisation {
  RunHarness harness;
  COptimizeGoalCalculationController controller{&harness};
  boost::shared_ptr<CNumericParameter> p = Parameter(L"p", 1.0);
  boost::shared_ptr<CGoal> goal = Goal(L"cube");
  explicit Optimisation(
      double lo = 0.5, double hi = 2.0,
      std::function<SolverResult(const std::vector<double>&)> solver =
          [](const std::vector<double>& x) {
            return SolverResult{3, {x[0] * x[0] * x[0]}, {}};
          })
      : harness(std::move(solver), 1, 1) {
    harness.controller = &controller;
    EXPECT_TRUE(AimGoalAtTwo(harness.table, p, goal, lo, hi));
    harness.options.MaxIterations = 40;
  }
};

TEST(GoalOptimisationTest, CubeRootOfTwoFollowsTheFalsePositionFixture) {
  Optimisation o;
  ASSERT_TRUE(o.harness.RunToEnd(1));
  EXPECT_EQ(o.controller.GetOutcome(), COptimizeGoalCalculationController::Outcome::kConverged);
  const auto expected = FalsePositionTrials();
  ASSERT_EQ(expected.size(), 28u);
  ASSERT_EQ(o.controller.GetTrials().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(o.controller.GetTrials()[i], expected[i], 1e-12 * std::fabs(expected[i])) << i;
  EXPECT_EQ(o.harness.table.GetScenarioCount(), 28);
  auto last = o.harness.table.GetScenario(27);
  EXPECT_NEAR(last->discrepancyValue->value, 0, 1e-9);

  // A second run starts afresh and repeats the same trials.
  ASSERT_TRUE(o.harness.RunToEnd(1));
  EXPECT_EQ(o.controller.GetTrials().size(), expected.size());
  EXPECT_EQ(o.controller.GetOutcome(), COptimizeGoalCalculationController::Outcome::kConverged);
}

TEST(GoalOptimisationTest, EveryRunEndsInAClearState) {
  using Outcome = COptimizeGoalCalculationController::Outcome;
  {  // an exact hit at the upper end with no deviation allowed
    Optimisation o;
    o.goal->targetConstant = 8;
    o.goal->deviation = 0;
    ASSERT_TRUE(o.harness.RunToEnd(1));
    EXPECT_EQ(o.controller.GetOutcome(), Outcome::kConverged);
    EXPECT_EQ(o.harness.table.GetScenarioCount(), 1);
  }
  {  // not bracketed
    Optimisation o;
    o.goal->targetConstant = 100;
    ASSERT_TRUE(o.harness.RunToEnd(1));
    EXPECT_EQ(o.controller.GetOutcome(), Outcome::kNotBracketed);
  }
  {  // equal goal values on both sides: the step would divide by zero
    Optimisation o(0.5, 2.0, [](const std::vector<double>& x) {
      return SolverResult{3, {x[0] > 1 ? 3.0 : 1.0}, {}};
    });
    o.goal->targetConstant = 2;
    ASSERT_TRUE(o.harness.RunToEnd(1));
    EXPECT_NE(o.controller.GetOutcome(), Outcome::kNone);
    EXPECT_FALSE(o.controller.IsRunning());
    for (double x : o.controller.GetTrials()) EXPECT_TRUE(std::isfinite(x));
  }
  {  // a target that cannot be computed ends the run instead of leaving it open
    Optimisation o;
    o.goal->targetType = TARGET_DEFINITION;
    o.goal->targetText = L"1 +";
    ASSERT_TRUE(o.harness.RunToEnd(1, std::chrono::seconds(2)));
    EXPECT_EQ(o.controller.GetOutcome(), Outcome::kNoTarget);
    ASSERT_EQ(o.harness.messages.size(), 1u);
    EXPECT_EQ(o.harness.messages[0], LoadModuleString(run_strings::kNoTarget).str());
    EXPECT_EQ(o.harness.table.GetScenarioCount(), 0) << "no trial was started";
  }
  {  // a solver failure gives no goal value; the failed row says so, no message does
    Optimisation o(0.5, 2.0, [](const std::vector<double>&) { return SolverResult{10, {}, {}}; });
    ASSERT_TRUE(o.harness.RunToEnd(1));
    EXPECT_EQ(o.controller.GetOutcome(), Outcome::kNoGoalValue);
    EXPECT_TRUE(o.harness.messages.empty());
    ASSERT_EQ(o.harness.table.GetScenarioCount(), 1);
    EXPECT_EQ(o.harness.table.GetScenario(0)->status, 9);
  }
  {  // iteration limit
    Optimisation o;
    o.harness.options.MaxIterations = 3;
    ASSERT_TRUE(o.harness.RunToEnd(1));
    EXPECT_EQ(o.controller.GetOutcome(), Outcome::kIterationLimit);
    EXPECT_EQ(o.harness.table.GetScenarioCount(), 3);
  }
}

TEST(GoalOptimisationTest, TableAndExpressionTargets) {
  using Outcome = COptimizeGoalCalculationController::Outcome;
  Optimisation o;
  o.goal->targetType = TARGET_TABLE;
  o.goal->targetTable = znq_shared_array<std::pair<double, double>>{{0, 0}, {10, 100}};
  o.harness.table.SetTargetGoal(o.goal);
  double out = 0;
  o.controller.Run(1);  // binds the goal; stop at once
  o.harness.StopCalculation();
  platform::runtime::Executor::Main().pump_until([&] { return !o.controller.IsRunning(); },
                                                 std::chrono::seconds(5));
  // Below the first point the first segment goes on, above the last the last segment, and
  // between them the first segment whose ends hold x from the left.
  using Table = std::vector<std::pair<double, double>>;
  struct Case {
    Table table;
    double x;
    bool computed;
    double target;
  };
  const double nan = std::nan("");
  for (const Case& c : std::vector<Case>{
           {{{0, 0}, {10, 100}}, 15, true, 150},
           {{{0, 0}, {10, 100}}, -5, true, -50},
           {{{0, 0}, {10, 100}, {20, 120}}, 10, true, 100},
           {{{0, 0}, {10, 100}, {20, 120}}, 12.5, true, 105},
           // A segment of equal abscissae holds no x: the next one is used.
           {{{1, 1}, {1, 5}, {3, 27}}, 2, true, 16},
           // Abscissae that fall: x lies below the first, so the first segment goes on.
           {{{10, 100}, {0, 0}}, 5, true, 50},
           // A value the segments used do not reach stays out of the result.
           {{{0, 0}, {10, 100}, {20, nan}}, 5, true, 50},
           {{{0, 0}}, 5, false, 0},
           {{}, 5, false, 0},
           // An end segment of equal abscissae has no slope; nor has a value that is not finite.
           {{{1, 1}, {1, 5}}, 2, false, 0},
           {{{0, 0}, {10, 100}, {20, nan}}, 15, false, 0},
       }) {
    SCOPED_TRACE(c.x);
    o.goal->targetTable = znq_shared_array<std::pair<double, double>>(c.table.begin(), c.table.end());
    out = -1;
    EXPECT_EQ(o.controller.GetTargetValue(c.x, out), c.computed);
    if (c.computed) {
      EXPECT_DOUBLE_EQ(out, c.target);
    }
  }

  // p^3 = 4 p on [1, 3] through a definition: the root is 2.
  Optimisation e(1.0, 3.0);
  e.goal->targetType = TARGET_DEFINITION;
  e.goal->targetText = (L"4 * {" + e.p->GetDisplayName().str() + L"}").c_str();
  e.goal->deviation = 1e-9;
  e.harness.options.MaxIterations = 200;
  ASSERT_TRUE(e.harness.RunToEnd(1));
  EXPECT_EQ(e.controller.GetOutcome(), Outcome::kConverged);
  EXPECT_NEAR(e.controller.GetTrials().back(), 2.0, 1e-9);
}

}  // namespace
