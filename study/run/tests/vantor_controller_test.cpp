// The engine run controller on the real engine library with a scripted solver: runs to the end
// with a Pareto set that no solved row dominates, the refusals of a run, the rows a table holds
// when a run starts, and a stop in the middle of a design set.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <boost/make_shared.hpp>

#include "platform/base/text.h"
#include "run_harness.h"
#include "study/model/complex_parameter.h"
#include "study/model/variation.h"
#include "study/run/vantor_controller.h"

using namespace run_test;
namespace fs = std::filesystem;
using namespace vantor_strings;

namespace {

// Two objectives that pull apart: f1 = x + k, f2 = (1 - x)^2 + k (x continuous, k discrete).
SolverResult TwoObjectives(const std::vector<double>& v) {
  // k is added to both goals, so at the same x a larger k is worse in both, and only k = 0 can
  // stand on the true front. For x = 0.25 the goals are (0.25, 0.5625) with k = 0 and (1.25,
  // 1.5625) with k = 1. Along k = 0 a growing x raises f1 and lowers f2, so no such point
  // dominates another.
  return {3, {v[0] + v[1], (1 - v[0]) * (1 - v[0]) + v[1]}, {}};
}

// Answers the question about existing rows from a preset value, so a run can go on without a user.
// Other boxes go to the base harness, which lets the tests check questions and messages apart.
class EngineHarness : public RunHarness {
 public:
  using RunHarness::RunHarness;
  // What becomes of rows already in the table when a run starts: 1 keeps them, 2 removes them, 3
  // cancels the run. Set it before Run, which asks the question before it returns.
  int threeWayAnswer = 0;
  int ShowMessageBox(const wchar_t* text, int flags) override {
    // Only the box with flags 8 is the three-way question. It is recorded and answered here and
    // does not reach the base harness.
    if (flags != 8) return RunHarness::ShowMessageBox(text, flags);
    questions.push_back(text);
    return threeWayAnswer;
  }
  std::vector<std::wstring> questions;
};

// A complete study that a run accepts as it stands; each test changes only what it is about. The
// member order matters: the controller holds a pointer to the harness and so must be destroyed
// before it, and the temporary folder goes last because both may still use it.
struct ControllerEngineStudy {
  TempDir dir;
  EngineHarness harness;
  CVANTORCalculationController controller{&harness};
  boost::shared_ptr<CNumericParameter> x = Parameter(L"x", 0.5);
  boost::shared_ptr<CNumericParameter> k = Parameter(L"k", 1);
  boost::shared_ptr<CGoal> f1 = Goal(L"f1");
  boost::shared_ptr<CGoal> f2 = Goal(L"f2");

  // The solver count bounds how many rows are calculated at the same time. Three is the default;
  // the stop test passes 1 so that rows finish one after the other.
  explicit ControllerEngineStudy(int solvers = 3) : harness(TwoObjectives, solvers, 1) {
    // The link goes both ways. The controller got the harness when it was built; the harness can
    // get the controller only here, since it is constructed first.
    harness.controller = &controller;
    x->SetVariation(boost::make_shared<CVariationVANTORMinMax>(0.0, 1.0, 0.5, 101));
    k->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{0, 1, 2}));
    f1->objective = f2->objective = OBJECTIVE_MINIMIZE;
    harness.table.AddParameter(x);
    harness.table.AddParameter(k);
    harness.table.AddGoal(f1);
    harness.table.AddGoal(f2);
    harness.options.OptimizationMethod = 1;
    // With method 1 and a Pareto count of 12 a run needs at least 26 designs, so the budget of 30
    // is accepted. Raising the Pareto count alone can make every run of this fixture a refusal: 20
    // would already need 38.
    harness.options.ParetoCount = 12;
    harness.options.MaxIterations = 30;
    controller.SetModuleFolder(platform::FromUtf8(std::string(TARNWELL_BINARY_DIR) + "/bin"));
    controller.SetWorkFolder(platform::WidePath(dir.path()).c_str());
  }
  fs::path Working() const { return dir.path() / "VANTOR"; }
  // Reads f1 and f2 by column, so both goal columns must still be in the table and the row must
  // exist.
  std::vector<double> Goals(int row) const {
    const auto s = harness.table.GetScenario(row);
    return {s->goalValues[0]->value, s->goalValues[1]->value};
  }
  int ParetoRows() const {
    int n = 0;
    // The comparison adds 1 for a row in the Pareto set and 0 for one outside it, whose
    // paretoPoint is -1.
    for (int r = 0; r < harness.table.GetScenarioCount(); ++r)
      n += harness.table.GetScenario(r)->paretoPoint >= 0;
    return n;
  }
};

TEST(VantorControllerTest, MinimumDesignCount) {
  struct Case {
    int method, pareto, minimum;
  };
  // For method 1 the minimum stays at 26 up to a Pareto count of 12 and steps to 32 at 13, so both
  // sides of the step are covered. Methods 0 and 2 need two designs however large the Pareto count
  // is.
  for (const Case& c :
       {Case{1, 0, 26}, Case{1, 12, 26}, Case{1, 13, 32}, Case{1, 20, 38}, Case{0, 50, 2}, Case{2, 20, 2}}) {
    StudyOptions o;
    o.OptimizationMethod = c.method;
    o.ParetoCount = c.pareto;
    EXPECT_EQ(CVANTORCalculationController::MinimumDesignCount(o), c.minimum) << c.method << " " << c.pareto;
  }
}

TEST(VantorControllerTest, RunsToTheBudgetAndMarksOnlyNonDominatedRows) {
  ControllerEngineStudy s;
  ASSERT_TRUE(s.harness.RunToEnd(6)) << "the run did not end";
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(s.harness.messages.empty()) << platform::ToUtf8(s.harness.messages.front());
  CScenarioTable& table = s.harness.table;
  // The budget is used up exactly: 30 designs asked for, 30 rows. This has to be an ASSERT because
  // the loops below index rows 0 to 29.
  ASSERT_EQ(table.GetScenarioCount(), 30);
  EXPECT_EQ(s.controller.GetFinishedCount(), 30);
  EXPECT_LE(s.harness.maxActive, 3);
  EXPECT_FALSE(s.harness.nested);
  // Without a few marked rows the dominance check below would pass without comparing anything.
  ASSERT_GE(s.ParetoRows(), 3);
  for (int r = 0; r < 30; ++r) {
    const auto row = table.GetScenario(r);
    ASSERT_EQ(row->status, kSolved) << r;
    const double xv = boost::dynamic_pointer_cast<CNumericParamValue>(row->parameterValues[0])->GetDouble();
    const double kv = boost::dynamic_pointer_cast<CNumericParamValue>(row->parameterValues[1])->GetDouble();
    EXPECT_TRUE(xv >= 0 && xv <= 1) << xv;
    EXPECT_TRUE(kv == 0 || kv == 1 || kv == 2) << kv;
    if (row->paretoPoint < 0) continue;
    const auto mine = s.Goals(r);
    for (int o = 0; o < 30; ++o) {
      const auto other = s.Goals(o);
      // A row dominates another when it is no worse in both goals and better in at least one. The
      // strict part keeps a row from dominating itself or an equal duplicate, so the inner loop
      // need not skip r.
      EXPECT_FALSE(other[0] <= mine[0] && other[1] <= mine[1] && (other[0] < mine[0] || other[1] < mine[1]))
          << "row " << r << " is dominated by row " << o;
    }
  }
  EXPECT_FALSE(fs::exists(s.Working() / "OXU0.lock"));
  EXPECT_FALSE(s.controller.GetEngine().active());
  ASSERT_FALSE(s.harness.progress.empty());
  EXPECT_EQ(s.harness.progress.back().first, 0);  // Finish clears the progress
}

TEST(VantorControllerTest, ASingleObjectiveStudyMarksItsBestRowOnly) {
  ControllerEngineStudy s;
  // With a single objective left, method 1 would refuse the run, so the method changes to 0 as
  // well. That one needs only two designs, which makes 12 a valid budget.
  s.f2->objective = OBJECTIVE_NONE;
  s.harness.options.OptimizationMethod = 0;
  s.harness.options.MaxIterations = 12;
  ASSERT_TRUE(s.harness.RunToEnd(6));
  CScenarioTable& table = s.harness.table;
  ASSERT_EQ(table.GetScenarioCount(), 12);
  int best = -1;
  // The strict comparison keeps the earliest of equal rows, so on a tie the first one is expected
  // to carry the mark.
  for (int r = 0; r < 12; ++r)
    if (best < 0 || s.Goals(r)[0] < s.Goals(best)[0]) best = r;
  for (int r = 0; r < 12; ++r) EXPECT_EQ(table.GetScenario(r)->paretoPoint, r == best ? 0 : -1) << r;
}

TEST(VantorControllerTest, RefusalsLeaveTheControllerIdleAndMakeNoEngineStudy) {
  // One way to spoil the valid study. arrange makes the change, text is the id of the message
  // expected, and detail is what must fill its placeholder, or null when there is nothing more to
  // check.
  struct Case {
    const char* what;
    std::function<void(ControllerEngineStudy&)> arrange;
    int text;
    const wchar_t* detail;
  };
  // Each entry breaks one condition and leaves the others met, so the message can be traced to it.
  // The goal columns are removed from the back, because removing column 0 first would move the
  // other one down.
  const std::vector<Case> cases = {
      {"no goal column", [](ControllerEngineStudy& s) { s.harness.table.RemoveGoal(1), s.harness.table.RemoveGoal(0); },
       kNoObjective, nullptr},
      {"no objective", [](ControllerEngineStudy& s) { s.f1->objective = s.f2->objective = OBJECTIVE_NONE; },
       kNoObjective, nullptr},
      {"one objective of a multi-objective study", [](ControllerEngineStudy& s) { s.f2->objective = OBJECTIVE_NONE; },
       kTwoObjectives, nullptr},
      {"too few designs", [](ControllerEngineStudy& s) { s.harness.options.MaxIterations = 25; }, kTooFewIterations,
       L"26"},
      {"single objective below two",
       [](ControllerEngineStudy& s) {
         // Method 0 needs two designs, so a budget of 1 is the largest one that is refused. The
         // case before it does the same for method 1 with 25 against 26.
         s.harness.options.OptimizationMethod = 0;
         s.harness.options.MaxIterations = 1;
       },
       kTooFewIterations, L"2"},
      {"one value",
       [](ControllerEngineStudy& s) {
         s.k->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{1}));
       },
       kNeedsTwoValues, L"k"},
      {"a group parameter", [](ControllerEngineStudy& s) { s.harness.table.AddParameter(CComplexParameter::Create()); },
       kNotVariable, nullptr},
      {"no engine library",
       [](ControllerEngineStudy& s) { s.controller.SetModuleFolder(platform::WidePath(s.dir.path())); },
       kDefinitionNoEngine, nullptr},
      {"no work folder", [](ControllerEngineStudy& s) { s.controller.SetWorkFolder(L""); }, kNoWorkFolder, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh study for each case, so that no change made by an earlier arrange carries over.
    ControllerEngineStudy s;
    c.arrange(s);
    s.controller.Run(6);
    EXPECT_FALSE(s.controller.IsRunning());
    ASSERT_EQ(s.harness.messages.size(), 1u);
    const std::wstring& said = s.harness.messages[0];
    const std::wstring text = VantorText(c.text).str();
    // Every piece of the text around its placeholder is said.
    for (std::size_t from = 0; from < text.size();) {
      // find returns npos when a placeholder is absent, and npos is the largest value, so min
      // picks the nearer placeholder or npos when none is left. For "a %s b %d" the pieces are "a
      // " and " b ".
      const std::size_t mark = std::min(text.find(L"%s", from), text.find(L"%d", from));
      const std::wstring piece = text.substr(from, mark - from);
      EXPECT_NE(said.find(piece), std::wstring::npos) << platform::ToUtf8(said);
      // Both placeholders are two characters long, hence the step of 2. Without a further mark the
      // last piece ran to the end of the text and the loop stops.
      from = mark == std::wstring::npos ? text.size() : mark + 2;
    }
    if (c.detail) {
      EXPECT_NE(said.find(c.detail), std::wstring::npos) << platform::ToUtf8(said);
    }
    // The working folder appears only once an engine study is made, so its absence shows that the
    // refusal came before that step.
    EXPECT_FALSE(fs::exists(s.Working())) << "an engine study was made";
    EXPECT_EQ(s.harness.table.GetScenarioCount(), 0);
    EXPECT_EQ(s.harness.runSolverCalls, 0);
  }
}

TEST(VantorControllerTest, ASecondStudyIsRefusedWhileTheFirstRunsAndTheFirstIsNotDisturbed) {
  // The two studies share no table, harness or folder, yet only one may run at a time in the
  // process. The second must be refused with a message and must leave the first one's rows and
  // messages alone.
  ControllerEngineStudy first, second;
  first.controller.Run(6);
  ASSERT_TRUE(first.controller.IsRunning());
  second.controller.Run(6);
  EXPECT_FALSE(second.controller.IsRunning());
  ASSERT_EQ(second.harness.messages.size(), 1u);
  EXPECT_NE(second.harness.messages[0].find(L"is running"), std::wstring::npos);
  // Run returns while the calculation is still going on; it advances as the main executor is
  // pumped. The time limit turns a run that hangs into a failed test.
  ASSERT_TRUE(platform::runtime::Executor::Main().pump_until([&] { return !first.controller.IsRunning(); },
                                                             std::chrono::seconds(20)));
  EXPECT_TRUE(first.harness.messages.empty());
  EXPECT_EQ(first.harness.table.GetScenarioCount(), 30);
  // Once the first has ended, the second runs.
  ASSERT_TRUE(second.harness.RunToEnd(6));
  EXPECT_EQ(second.harness.table.GetScenarioCount(), 30);
}

TEST(VantorControllerTest, RunWhileRunningDoesNothing) {
  ControllerEngineStudy s;
  s.controller.Run(6);
  ASSERT_TRUE(s.controller.IsRunning());
  // A copy, not a reference, so that the comparison after the second Run is with the set as it was
  // before.
  const auto set = s.controller.GetDesignSet();
  const int rows = s.harness.table.GetScenarioCount();
  s.controller.Run(6);
  EXPECT_EQ(s.controller.GetDesignSet(), set);
  EXPECT_EQ(s.harness.table.GetScenarioCount(), rows);
  // The run is stopped and pumped to its end here, so that the study is not destroyed in the
  // middle of it.
  s.harness.StopCalculation();
  EXPECT_TRUE(platform::runtime::Executor::Main().pump_until([&] { return !s.controller.IsRunning(); },
                                                             std::chrono::seconds(10)));
}

// Rows the table holds: two solved, one not calculated, one that fails.
void AddRows(ControllerEngineStudy& s) {
  CScenarioTable& t = s.harness.table;
  // Each pair is x and k. Row 0 has the goals (0.25, 0.5625) and row 1 has (1.75, 1.0625), so row
  // 0 is the better one in both. Several tests rely on these indices and on the x values.
  const std::vector<std::vector<double>> values = {{0.25, 0}, {0.75, 1}, {0.5, 2}, {0.1, 1}};
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto row = NewRow(t, values[i]);
    // Only rows 0 and 1 get results that agree with the scripted solver. Row 2 stays as it was
    // created, not calculated, and row 3 is marked failed without any goal values.
    if (i < 2) {
      const auto r = TwoObjectives(values[i]);
      for (int j = 0; j < 2; ++j) {
        row->goalValues[j]->value = r.goals[j];
        row->goalValues[j]->state = 1;
      }
      row->SetStatus(kSolved);
    } else if (i == 3) {
      row->SetStatus(kFailed);
    }
    t.AddScenario(row);
  }
}

TEST(VantorControllerTest, TheAnswerToTheQuestionDecidesWhatBecomesOfTheRows) {
  {
    SCOPED_TRACE("cancel");
    ControllerEngineStudy s;
    AddRows(s);
    s.harness.threeWayAnswer = 3;
    s.controller.Run(6);
    EXPECT_EQ(s.harness.questions.size(), 1u);
    EXPECT_FALSE(s.controller.IsRunning());
    EXPECT_EQ(s.harness.table.GetScenarioCount(), 4);
    // Cancelling must not reset the failed row either: the table stays exactly as the user left
    // it.
    EXPECT_EQ(s.harness.table.GetScenario(3)->status, kFailed);
    EXPECT_FALSE(fs::exists(s.Working()));
  }
  {
    SCOPED_TRACE("remove");
    ControllerEngineStudy s;
    AddRows(s);
    s.harness.threeWayAnswer = 2;
    s.controller.Run(6);
    ASSERT_TRUE(s.controller.IsRunning());
    // Only the engine's first set stands in the table: nothing was shared.
    EXPECT_EQ(s.harness.table.GetScenarioCount(), static_cast<int>(s.controller.GetDesignSet().size()));
    // With the old rows gone, the engine's designs are numbered from row 0 again.
    EXPECT_EQ(s.controller.GetDesignSet().front(), 0);
    s.harness.StopCalculation();
    platform::runtime::Executor::Main().pump_until([&] { return !s.controller.IsRunning(); },
                                                   std::chrono::seconds(10));
  }
}

TEST(VantorControllerTest, ARefusedRunLeavesAFailedRowAndItsMessageAsTheyWere) {
  ControllerEngineStudy s;
  AddRows(s);
  s.harness.table.GetScenario(3)->SetStatus(kFailed, L"mesh too coarse");
  // Keeping the rows would have the failed one solved again. The engine fails to load here, so its
  // status and text must not have been cleared in preparation for that.
  s.harness.threeWayAnswer = 1;
  s.controller.SetModuleFolder(platform::WidePath(s.dir.path()));  // no engine there
  s.controller.Run(6);
  EXPECT_FALSE(s.controller.IsRunning());
  ASSERT_EQ(s.harness.messages.size(), 1u);
  EXPECT_EQ(s.harness.messages[0], VantorText(kDefinitionNoEngine).str());
  EXPECT_EQ(s.harness.table.GetScenario(3)->status, kFailed);
  EXPECT_EQ(s.harness.table.GetScenario(3)->statusText, CZNQString(L"mesh too coarse"));
  EXPECT_EQ(s.harness.table.GetScenario(2)->status, kNotCalculated);
}

TEST(VantorControllerTest, KeptRowsStayInPlaceAndUnsolvedOnesAreSolvedFirst) {
  ControllerEngineStudy s;
  AddRows(s);
  s.harness.threeWayAnswer = 1;
  // Holds the row objects themselves, so the loop below checks that the same objects keep their
  // places, not merely rows with equal values.
  const auto before =
      std::vector<ScenarioPtr>{s.harness.table.GetScenario(0), s.harness.table.GetScenario(1),
                               s.harness.table.GetScenario(2), s.harness.table.GetScenario(3)};
  s.controller.Run(6);
  ASSERT_TRUE(s.controller.IsRunning());
  for (int r = 0; r < 4; ++r) EXPECT_EQ(s.harness.table.GetScenario(r), before[r]) << r;
  // The rows that were not solved are shared without results and come back first, not added again.
  const auto& set = s.controller.GetDesignSet();
  ASSERT_GE(set.size(), 2u);
  EXPECT_EQ(set[0], 2);
  EXPECT_EQ(set[1], 3);
  // Two entries of the set are rows 2 and 3, which are in the table already, so only the others
  // are added. A set of three designs would give five rows.
  EXPECT_EQ(s.harness.table.GetScenarioCount(), 4 + static_cast<int>(set.size()) - 2);
  EXPECT_EQ(s.harness.table.GetScenario(0)->status, kSolved);
  ASSERT_TRUE(platform::runtime::Executor::Main().pump_until([&] { return !s.controller.IsRunning(); },
                                                             std::chrono::seconds(20)));
  EXPECT_EQ(s.harness.table.GetScenario(3)->status, kSolved);
  EXPECT_EQ(s.harness.table.GetScenarioCount(), 4 + 30 - 2);  // the budget counts the designs asked for
  // The two solved rows were not calculated again.
  for (const auto& e : s.harness.events) EXPECT_TRUE(e != "run0" && e != "run1") << e;
}

TEST(VantorControllerTest, RowsOutsideTheRangesLeaveTheTableWithAMessage) {
  ControllerEngineStudy s;
  AddRows(s);
  s.harness.threeWayAnswer = 1;
  // The first and the last row's x lie outside the range the engine gets now.
  s.x->SetVariation(boost::make_shared<CVariationVANTORMinMax>(0.3, 1.0, 0.5, 71));
  // Taken before the run, because the indices shift once rows are removed: old row 1 becomes row 0
  // and old row 2 becomes row 1.
  const auto second = s.harness.table.GetScenario(1), third = s.harness.table.GetScenario(2);
  s.controller.Run(6);
  ASSERT_TRUE(s.controller.IsRunning());
  ASSERT_EQ(s.harness.messages.size(), 1u);
  // The message starts with the number of rows removed: x = 0.25 and x = 0.1 lie below the new
  // minimum of 0.3.
  EXPECT_EQ(s.harness.messages[0].substr(0, 2), L"2 ") << platform::ToUtf8(s.harness.messages[0]);
  EXPECT_EQ(s.harness.table.GetScenario(0), second);
  EXPECT_EQ(s.harness.table.GetScenario(1), third);
  EXPECT_EQ(s.controller.GetDesignSet().front(), 1);  // the unsolved row that stayed comes first
  s.harness.StopCalculation();
  platform::runtime::Executor::Main().pump_until([&] { return !s.controller.IsRunning(); },
                                                 std::chrono::seconds(10));
}

TEST(VantorControllerTest, AStopFinishesAtTheNextFinishedRowWithoutReportingTheSet) {
  ControllerEngineStudy s(1);
  s.controller.Run(6);
  ASSERT_TRUE(s.controller.IsRunning());
  const int rows = s.harness.table.GetScenarioCount();
  auto& ex = platform::runtime::Executor::Main();
  // The stop has to come after the first row has finished and while the set is still open; a stop
  // before that would test another path.
  ASSERT_TRUE(ex.pump_until([&] { return s.controller.GetFinishedCount() >= 1; }, std::chrono::seconds(10)));
  s.controller.RequestStop();
  ASSERT_TRUE(ex.pump_until([&] { return !s.controller.IsRunning(); }, std::chrono::seconds(10)));
  EXPECT_EQ(s.harness.table.GetScenarioCount(), rows);  // no further set was asked for
  // One row had finished before the stop, and with a single solver at most one more can finish
  // before the run ends.
  EXPECT_LE(s.controller.GetFinishedCount(), 2);
  EXPECT_FALSE(s.controller.GetEngine().active());
  EXPECT_FALSE(fs::exists(s.Working() / "OXU0.lock"));
}

}  // namespace

namespace {

// Design sets the real engine never gives, from the scripted engine library.
struct ScriptedEngine {
  // The scripted engine is told through the environment which design sets to give. The variable
  // belongs to the whole process, so it is removed again at the end of the scope. Declare this
  // object before the study, so that it outlives the run.
  explicit ScriptedEngine(const char* script) { ::setenv("VANTOR_TEST_SCRIPT", script, 1); }
  ~ScriptedEngine() { ::unsetenv("VANTOR_TEST_SCRIPT"); }
};

// Call this before Run. Two designs is the smallest budget method 0 accepts, and the answer 1
// keeps the rows a test has added.
void UseScriptedEngine(ControllerEngineStudy& s) {
  s.controller.SetModuleFolder(platform::FromUtf8(std::string(TARNWELL_BINARY_DIR) + "/bin/vantor_scripted"));
  s.harness.options.OptimizationMethod = 0;
  s.harness.options.MaxIterations = 2;
  s.harness.threeWayAnswer = 1;
}

TEST(VantorControllerTest, ASetOfFinishedRowsIsReportedAtOnceInsteadOfWaitingForever) {
  ScriptedEngine script("finished");
  ControllerEngineStudy s;
  UseScriptedEngine(s);
  AddRows(s);
  // The higher index goes first, so that row 2 is still the uncalculated one when its turn comes.
  // What remains are the two solved rows.
  s.harness.table.RemoveScenario(3, false);
  s.harness.table.RemoveScenario(2, false);
  ASSERT_TRUE(s.harness.RunToEnd(6, std::chrono::seconds(10))) << "the run waits for a set that is complete";
  ASSERT_EQ(s.harness.table.GetScenarioCount(), 3);
  EXPECT_EQ(s.harness.table.GetScenario(2)->status, kSolved);
  EXPECT_EQ(s.harness.runSolverCalls, 1);                     // only the new design was solved
  EXPECT_EQ(s.harness.table.GetScenario(0)->paretoPoint, 0);  // the best design
}

TEST(VantorControllerTest, DesignsTheTableCannotHoldEndTheRunWithAMessage) {
  for (const char* name : {"gap", "badindex"}) {
    SCOPED_TRACE(name);
    ScriptedEngine script(name);
    ControllerEngineStudy s;
    UseScriptedEngine(s);
    s.controller.Run(6);
    // Checked without pumping the executor: the set is turned down inside Run itself, before a row
    // is added or a solver starts.
    EXPECT_FALSE(s.controller.IsRunning());
    ASSERT_EQ(s.harness.messages.size(), 1u);
    EXPECT_EQ(s.harness.messages[0], VantorText(kBadDesign).str());
    EXPECT_EQ(s.harness.table.GetScenarioCount(), 0);
    EXPECT_EQ(s.harness.runSolverCalls, 0);
  }
}

TEST(VantorControllerTest, AnEngineRefusalWithoutAReasonIsStillSaid) {
  {
    SCOPED_TRACE("definition refused");
    ScriptedEngine script("refuse");
    ControllerEngineStudy s;
    UseScriptedEngine(s);
    s.controller.Run(6);
    EXPECT_FALSE(s.controller.IsRunning());
    ASSERT_EQ(s.harness.messages.size(), 1u);
    EXPECT_EQ(s.harness.messages[0], VantorText(kEngineRefused).str());
  }
  {
    SCOPED_TRACE("results refused");
    ScriptedEngine script("noupdate");
    ControllerEngineStudy s;
    UseScriptedEngine(s);
    // Unlike the refused definition above, this run does start and solves its row. The refusal
    // comes when the results are handed to the engine, and the run must then end instead of
    // waiting for another set.
    ASSERT_TRUE(s.harness.RunToEnd(6, std::chrono::seconds(10)));
    ASSERT_EQ(s.harness.messages.size(), 1u);
    EXPECT_EQ(s.harness.messages[0], VantorText(kEngineRefused).str());
    ASSERT_EQ(s.harness.table.GetScenarioCount(), 1);
    EXPECT_EQ(s.harness.table.GetScenario(0)->status, kSolved);  // the solved row stays
  }
}

}  // namespace
