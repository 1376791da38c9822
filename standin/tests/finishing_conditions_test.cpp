// The solver honours the finishing conditions stored in the project's calculation-control
// options record: a condition set through the record changes how the calculation ends.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "options/record/convergence_options.h"
#include "options/record/finishing_view.h"
#include "platform/core/calculation_control.h"
#include "standin/solver/finishing.h"
#include "standin/solver/goal_progress.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

// The identifier of a goal the test model has, in the braced form in which these tests write it to
// the record.
constexpr const char* kMaxTemperature = "{A1B2C3D4-0001-4000-8000-000000000001}";

// Builds a record from reset numerics with the goal switch (p002) and the iteration limit switch
// (p003) turned off. The callback must run last, or these two lines would wipe out the switches a
// case has set.
stabivo::SConvergenceOptions Conditions(const std::function<void(stabivo::SConvergenceOptions&)>& set) {
  stabivo::SConvergenceOptions o;
  o.ResetNumerics(false, 3, false, false);
  o.numerics.p002 = 0;  // each case switches on what it tests
  o.numerics.p003 = 0;
  set(o);
  return o;
}

// Rows, names and identifiers are parallel lists: entry i of each describes the same goal. One
// element is added to each so that they stay the same length.
void AddGoal(stabivo::SConvergenceOptions& o, const char* id, bool checked, double spread) {
  stabivo::SGoalNamesInfo row;
  row.checked = checked;
  row.valueA = spread;
  o.goals.rows.push_back(row);
  o.goals.names.push_back(CZNQString(L"goal"));
  o.goals.ids.push_back(CZNQString(platform::FromUtf8(id)));
}

// The last step is checked through the checkpoint file bearing its number, the reason through the
// solver log.
struct Case {
  const char* what;
  std::function<void(stabivo::SConvergenceOptions&)> set;
  int last_step;
  const char* reason;  // in the solver log; empty: none
};

TEST(FinishingConditions, TheSolverStopsOnTheConditionSetInTheRecord) {
  // Without a condition the solver runs 40 steps, so 40 with an empty reason means that nothing
  // stopped it. The unchecked goal and the goal with the switch off have a spread of 1e9, which
  // would be met almost at once if they counted. The interval of 5 ends the run at 5, the first
  // iteration with enough values to judge. A wall-clock limit of 0 still lets one step finish.
  const Case cases[] = {
      {"iteration limit", [](auto& o) { o.numerics.p003 = 1, o.numerics.p008 = 12; }, 12, "iteration limit 12 reached"},
      {"iteration limit beyond the solver's own length runs longer",
       [](auto& o) { o.numerics.p003 = 1, o.numerics.p008 = 45; }, 45, "iteration limit 45 reached"},
      {"goal convergence over an interval of 5",
       [](auto& o) {
         o.numerics.p002 = 1, o.numerics.p016 = 5, o.numerics.p017 = 1;
         AddGoal(o, kMaxTemperature, true, 1e-6);
       },
       5, "goals converged at iteration 5"},
      {"an unchecked goal is no criterion",
       [](auto& o) {
         o.numerics.p002 = 1, o.numerics.p016 = 5;
         AddGoal(o, kMaxTemperature, false, 1e9);
       },
       40, ""},
      {"goal switch off", [](auto& o) { AddGoal(o, kMaxTemperature, true, 1e9); }, 40, ""},
      {"physical time limit", [](auto& o) { o.numerics.p005 = 1, o.numerics.p011 = 7.0; }, 7,
       "physical time limit 7 s reached"},
      {"wall-clock limit 0", [](auto& o) { o.numerics.p004 = 1, o.numerics.p010 = 0.0; }, 1,
       "wall-clock limit 0 s reached"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Env env;
    auto project = env.doc->HostProject();
    auto store = project->GetCalculationControl();
    ASSERT_NE(store, nullptr);
    // The record has to be in the project's store before the run begins, since the solver takes
    // its conditions from there.
    ASSERT_TRUE(store->SaveOptions(stabivo::OptionsToBytes(Conditions(c.set))));
    auto calc = env.RunToEnd(project);
    ASSERT_NE(calc, nullptr);
    // Stopping on a limit counts as a solved run, just like running to the full length.
    EXPECT_EQ(calc->outcome(), platform::core::Outcome::kSolved);
    // Step 12 gives "r_00012.cpt". The file proves that the run got this far; the log line checked
    // below tells why it ended there.
    char last[32];
    std::snprintf(last, sizeof last, "r_%05d.cpt", c.last_step);
    EXPECT_TRUE(fs::exists(project->folder() / last)) << last;
    std::string log;
    ASSERT_TRUE(standin::ReadWholeFile(project->folder() / "brp_files" / "solver.log", log));
    // When no reason is expected, the log must not mention a finishing condition at all.
    if (*c.reason)
      EXPECT_NE(log.find(std::string("finishing condition: ") + c.reason), std::string::npos) << log;
    else
      EXPECT_EQ(log.find("finishing condition"), std::string::npos) << log;
  }
}

// The record asks for a stop at iteration 3 but is cut short by one byte. Reaching step 40 shows
// that no part of it was applied, and that a bad record does not keep the calculation from
// running.
TEST(FinishingConditions, ARecordThatIsNotWholeIsIgnoredWithALogLine) {
  Env env;
  auto project = env.doc->HostProject();
  auto bytes = stabivo::OptionsToBytes(Conditions([](auto& o) { o.numerics.p003 = 1, o.numerics.p008 = 3; }));
  bytes.resize(bytes.size() - 1);
  ASSERT_TRUE(project->GetCalculationControl()->SaveOptions(bytes));
  auto calc = env.RunToEnd(project);
  ASSERT_NE(calc, nullptr);
  EXPECT_TRUE(fs::exists(project->folder() / "r_00040.cpt"));
  std::string log;
  ASSERT_TRUE(standin::ReadWholeFile(project->folder() / "brp_files" / "solver.log", log));
  EXPECT_NE(log.find("the calculation-control options cannot be read"), std::string::npos) << log;
}

TEST(FinishingConditions, TheStoreKeepsTheRecordAndTheMonitorsFieldsReadBack) {
  Env env;
  auto project = env.doc->HostProject();
  auto store = project->GetCalculationControl();
  // Loading from a store without a record reports failure, which lets a caller tell "nothing
  // stored" from a stored record.
  std::vector<char> none;
  EXPECT_FALSE(store->LoadOptions(none)) << "no record before one is stored";
  auto record = Conditions([](auto& o) {
    o.numerics.p014 = 1;     // the analysis interval set by hand
    o.numerics.p016 = 33.0;  // its size
    o.numerics.p017 = 2;     // in physical time
    o.numerics.p098 = 0;     // the information view's row 18 withheld
  });
  ASSERT_TRUE(store->SaveOptions(stabivo::OptionsToBytes(record)));
  // Another reader of the same project (as the solver monitor is) builds its own record.
  std::vector<char> bytes;
  // The store is fetched again through the document and the bytes are parsed into a fresh record,
  // so the fields have to survive the full path of writing, storing, loading and reading.
  ASSERT_TRUE(env.doc->HostProject()->GetCalculationControl()->LoadOptions(bytes));
  stabivo::SConvergenceOptions seen;
  ASSERT_TRUE(stabivo::LoadConvergenceOptions(bytes.data(), bytes.size(), seen));
  EXPECT_EQ(seen.numerics.p014, 1);
  EXPECT_EQ(seen.numerics.p016, 33.0);
  EXPECT_EQ(seen.numerics.p017, 2);
  EXPECT_EQ(seen.numerics.p098, 0);
  // The notification address is kept beside the record.
  store->GetNotification()->SetMailAddress(L"ops@example.org");
  std::wstring address;
  project->GetCalculationControl()->GetNotification()->GetMailAddress(address);
  EXPECT_EQ(address, L"ops@example.org");
}

// The record is stored before the copy is made. Equal bytes show that it was carried over, and the
// run of the copy ending at step 7 shows that the solver reads it from the copied project.
TEST(FinishingConditions, ACopiedProjectKeepsTheOptionsRecord) {
  Env env;
  auto host = env.doc->HostProject();
  const auto bytes = stabivo::OptionsToBytes(Conditions([](auto& o) { o.numerics.p003 = 1, o.numerics.p008 = 7; }));
  ASSERT_TRUE(host->GetCalculationControl()->SaveOptions(bytes));
  // The copy is cast to the concrete project type, which the run and the folder checks below work
  // with.
  auto copy = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(env.dir.wstring()));
  ASSERT_NE(copy, nullptr);
  std::vector<char> copied;
  ASSERT_TRUE(copy->GetCalculationControl()->LoadOptions(copied));
  EXPECT_EQ(copied, bytes);
  auto calc = env.RunToEnd(copy);
  ASSERT_NE(calc, nullptr);
  EXPECT_TRUE(fs::exists(copy->folder() / "r_00007.cpt"));
}


// End to end: a goal-convergence condition written into the project's record ends the run
// early, and the monitor's view of the same record (another reader of the project) reads the
// conditions the solver went by.
TEST(FinishingConditions, AGoalConditionEndsTheRunEarlyAndTheMonitorReadsTheSameRecord) {
  Env env;
  auto project = env.doc->HostProject();
  // Both conditions are on at once and the earlier one has to win: the goals can be judged at
  // iteration 8, well before the limit of 30.
  const auto record = Conditions([](auto& o) {
    o.numerics.p002 = 1, o.numerics.p016 = 8, o.numerics.p017 = 1;
    o.numerics.p003 = 1, o.numerics.p008 = 30;  // a later limit that must not be what ends it
    AddGoal(o, kMaxTemperature, true, 1e-6);
  });
  ASSERT_TRUE(project->GetCalculationControl()->SaveOptions(stabivo::OptionsToBytes(record)));
  auto calc = env.RunToEnd(project);
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->outcome(), platform::core::Outcome::kSolved);
  EXPECT_TRUE(fs::exists(project->folder() / "r_00008.cpt"));
  // The missing ninth checkpoint is what proves the stop; the eighth alone would also exist in a
  // longer run.
  EXPECT_FALSE(fs::exists(project->folder() / "r_00009.cpt")) << "the run went on past the goals' convergence";
  std::string log;
  ASSERT_TRUE(standin::ReadWholeFile(project->folder() / "brp_files" / "solver.log", log));
  EXPECT_NE(log.find("finishing condition: goals converged at iteration 8 (spread within criteria over 8 iterations)"),
            std::string::npos)
      << log;

  std::vector<char> bytes;
  ASSERT_TRUE(env.doc->HostProject()->GetCalculationControl()->LoadOptions(bytes));
  // The view is built from the stored bytes, not from the record object above, so it shows what
  // another reader of the project would see.
  const auto view = stabivo::ReadFinishingView(bytes.data(), bytes.size());
  ASSERT_TRUE(view.has_value());
  EXPECT_TRUE(view->goals);
  EXPECT_EQ(view->intervalSize, 8.0);
  // The unit is 1, iterations, so the size of 8 must not be taken as seconds.
  EXPECT_FALSE(view->intervalInPhysTime);
  EXPECT_EQ(view->iterationLimit, 30);
  // A limit whose switch is off comes back as no value rather than as a number that could be
  // mistaken for a real limit.
  EXPECT_FALSE(view->physTimeLimit.has_value());
  EXPECT_FALSE(view->wallLimit.has_value());
  ASSERT_EQ(view->goalRows.size(), 1u);
  // Identifiers are compared in normalised form, because the view need not keep the spelling used
  // in the record.
  EXPECT_EQ(view->goalRows[0].id, stabivo::NormalisedGoalId(platform::FromUtf8(kMaxTemperature)));
  EXPECT_TRUE(view->goalRows[0].checked);
  EXPECT_EQ(view->goalRows[0].spread, 1e-6);
}

TEST(FinishingConditions, ABracedLowerCaseGoalIdentifierStillNamesTheModelsGoal) {
  const auto record = Conditions([](auto& o) {
    o.numerics.p002 = 1;
    AddGoal(o, "{a1b2c3d4-0001-4000-8000-000000000001}", true, 0.25);
  });
  // The result refers to a goal by its position in the list passed here, not by its row in the
  // record. The record's single row 0 matches the second name despite the different case, which
  // gives 1.
  const auto c = standin::FinishingConditions::FromRecord(record, {"x", kMaxTemperature}, {});
  ASSERT_EQ(c.criteria().size(), 1u);
  EXPECT_EQ(c.criteria()[0].goal, 1u);
  EXPECT_EQ(c.criteria()[0].spread, 0.25);
}

// The analysis interval counts in the unit the record names: iterations as they are, physical
// time over the time step, travels by the run's iterations per travel; whole iterations that
// cover the size, never fewer than two.
TEST(FinishingConditions, TheAnalysisIntervalIsTakenInItsUnit) {
  // The scale holds the time step first and the iterations per travel second. The unit decides
  // which of them is used, and for iterations neither is.
  struct IntervalCase {
    const char* what;
    double size;
    int unit;  // 0 travels, 1 iterations, 2 physical time
    standin::RunScale scale;
    int iterations;
  };
  // Worked through: 3 s over a step of 0.5 s is 6, half of 30 is 15, and 0.1 * 23 = 2.3 is rounded
  // up to 3. One travel of one iteration gives 1, which is raised to the minimum of 2. The largest
  // interval is 1000000; the huge sizes need that cap because converting a double outside the
  // range of int has no defined result in C++.
  const IntervalCase cases[] = {
      {"iterations", 7, 1, {0.5, 30}, 7},
      {"physical time over the step", 3, 2, {0.5, 30}, 6},
      {"physical time that divides evenly", 1.1, 2, {0.1, 30}, 11},
      {"half a travel", 0.5, 0, {1.0, 30}, 15},
      {"two travels", 2, 0, {1.0, 23}, 46},
      {"a part of a travel rounds up", 0.1, 0, {1.0, 23}, 3},
      {"a travel of one iteration still gives two", 1, 0, {1.0, 1}, 2},
      {"a fractional travel count that is whole", 1.1, 0, {1.0, 10}, 11},
      // Sizes too large to count take the largest interval.
      {"1e308 s over a step of 1 ms", 1e308, 2, {1e-3, 30}, 1000000},
      {"1e308 travels", 1e308, 0, {1.0, 30}, 1000000},
      {"an infinite number of iterations", HUGE_VAL, 1, {0.5, 30}, 1000000},
      {"an infinite time", HUGE_VAL, 2, {0.5, 30}, 1000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The goal switch stays off and no goals are added, so the interval is worked out from size,
    // unit and scale alone.
    const auto record = Conditions([&](auto& o) { o.numerics.p016 = c.size, o.numerics.p017 = c.unit; });
    EXPECT_EQ(standin::FinishingConditions::FromRecord(record, {}, c.scale).interval(), c.iterations);
  }
}

TEST(FinishingConditions, IterationsPerTravelIsTheRoundedCubeRootOfTheCells) {
  // The cube root of 10000 is about 21.5 and rounds up to 22; that of 75535 is about 42.3 and
  // rounds down to 42. No cells at all still gives 1, so a travel never has zero iterations.
  const std::pair<std::int64_t, double> cases[] = {{0, 1}, {1, 1}, {8, 2}, {27000, 30}, {10000, 22}, {75535, 42}};
  for (const auto& [cells, per_travel] : cases) EXPECT_EQ(standin::IterationsPerTravel(cells), per_travel) << cells;
}

// End to end: an interval of half a travel judges the goals over that many iterations of the
// run's own mesh, not over one iteration read as "0.5".
TEST(FinishingConditions, AnIntervalInTravelsEndsTheRunAfterThatManyIterations) {
  Env env;
  auto project = env.doc->HostProject();
  // Unit 0 means travels, so the number of iterations behind the 0.5 is not known until the run
  // has made its mesh.
  const auto record = Conditions([](auto& o) {
    o.numerics.p002 = 1, o.numerics.p016 = 0.5, o.numerics.p017 = 0;
    AddGoal(o, kMaxTemperature, true, 1e-6);
  });
  ASSERT_TRUE(project->GetCalculationControl()->SaveOptions(stabivo::OptionsToBytes(record)));
  auto calc = env.RunToEnd(project);
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->outcome(), platform::core::Outcome::kSolved);
  // The run's mesh says how many iterations a travel takes.
  std::string mesh;
  for (const auto& e : fs::directory_iterator(project->folder()))
    if (e.path().extension() == ".msh") {
      ASSERT_TRUE(standin::ReadWholeFile(e.path(), mesh));
    }
  // The cell count follows the six characters of "cells=", and the conversion stops at the first
  // character that is not a digit.
  const auto at = mesh.find("cells=");
  ASSERT_NE(at, std::string::npos) << mesh;
  // The expected step is computed from the mesh the run wrote, so the test does not depend on a
  // fixed cell count. With 10000 cells it would be 0.5 * 22 = 11.
  const int expected = static_cast<int>(std::ceil(0.5 * standin::IterationsPerTravel(std::stoll(mesh.substr(at + 6)))));
  // These bounds keep the test meaningful: the result must lie well above the minimum interval of
  // two, and below the 40 steps the solver runs by itself, or an early stop could not be told from
  // a normal end.
  ASSERT_GE(expected, 11);
  ASSERT_LT(expected, 40);
  char last[32], next[32];
  std::snprintf(last, sizeof last, "r_%05d.cpt", expected);
  std::snprintf(next, sizeof next, "r_%05d.cpt", expected + 1);
  EXPECT_TRUE(fs::exists(project->folder() / last)) << last;
  EXPECT_FALSE(fs::exists(project->folder() / next)) << "the run went on past the goals' convergence";
  std::string log;
  ASSERT_TRUE(standin::ReadWholeFile(project->folder() / "brp_files" / "solver.log", log));
  // The log has to name the interval in iterations, which confirms that the stop came from the
  // converted size and not from some other condition at the same step.
  EXPECT_NE(log.find("spread within criteria over " + std::to_string(expected) + " iterations"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace standin_test
