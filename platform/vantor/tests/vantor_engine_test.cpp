// The engine's C interface driven directly: definition order and refusals, design sets within the
// ranges, the budget, deterministic designs, and a Pareto set that no evaluated design dominates.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/vantor/internal/ranking.h"
#include "platform/vantor/vantor_engine.h"

namespace fs = std::filesystem;

namespace {

// Empties the engine's log and returns what it held, so a later check sees just the messages
// logged after this call. The engine hands back null for an empty log, which becomes an empty
// string here, and freeing that null does nothing. The copy into `out` has to come before the
// free.
std::string TakeLog() {
  char* text = VANTOR_getMessageLog();
  std::string out = text ? text : "";
  VANTOR_freePtr(text);
  VANTOR_clearMessageLog();
  return out;
}

// Gives a test a clean working folder and ends its study afterwards. The process id keeps test
// programs running at the same time apart, but tests within one process share the path, which is
// why the constructor removes leftovers too.
struct VantorFolder {
  fs::path path = fs::temp_directory_path() / ("vantor-engine-" + std::to_string(::getpid()));
  VantorFolder() { fs::remove_all(path); }
  ~VantorFolder() {
    // The study ends first, while its folder still exists, because ending it removes the lock file
    // there. It also frees the engine's single study slot when a test stops early on a failed
    // ASSERT.
    VANTOR_endStudy();
    fs::remove_all(path);
  }
};

// x in [0, 1] continuous, k in {0, 1, 2} discrete; two objectives f1 = x + k, f2 = (1 - x)^2 + k.
bool Define(const fs::path& folder, int evaluations, const char* seed = "2.5e-01", bool multi = true) {
  // The calls below are chained with &&, so the first refusal stops the sequence and the function
  // returns false. Their order matters: the set comes before the parameter that uses it, and
  // project definitions come before the study that picks from them. Since k is added before x, a
  // design's values are {k, x}.
  const std::string setup = "workingDirectory:" + folder.string() + "\ndeleteResults:yes";
  std::string search = "type:optimization\nid:0\nnumEvalsTotal:" + std::to_string(evaluations) + "\n";
  // The multi-objective method must be given an archiveSize, and 12 is therefore also the length
  // of the id and rank arrays that the Pareto test walks through.
  search += multi ? "method:MOKELDRA\ntermination:no\narchiveSize:12\n" : "method:KELDRA\n";
  search += "numEvals:" + std::to_string(evaluations) + "\n";
  return VANTOR_initializeStudySetup(setup.c_str()) &&
         VANTOR_defineNewDiscreteSet("set_k", "ordered:0\nvalues:3\n0\n1\n2\n") &&
         VANTOR_defineNewProjectParameter("k", "id:1\ntype:Discrete\nset:set_k\nbaseline:1\n") &&
         VANTOR_defineNewProjectParameter(
             "x", "id:2\ntype:Continuous\nmin:0\nbaseline:0.5\nmax:1\nresolution:101\n") &&
         VANTOR_defineNewProjectResponse("f1", "type:API\nacceptMin:-1e308\nacceptMax:1e308\n") &&
         VANTOR_defineNewProjectResponse("f2", "type:API\nacceptMin:-1e308\nacceptMax:1e308\n") &&
         VANTOR_createNewStudy("s", "type:optimization") &&
         VANTOR_addVariableToStudy("k", "id:1\ntype:Discrete\n") &&
         VANTOR_addVariableToStudy("x", "id:2\ntype:Continuous\nresolution:101\ndistribution:NONE\n") &&
         VANTOR_addResponseToStudy("f1", "type:objective\ntarget:1\noption:-1\nlinearWt:1\n") &&
         VANTOR_addResponseToStudy("f2", "type:objective\ntarget:1\noption:-1\nlinearWt:1\n") &&
         VANTOR_defineStudyLevelData(
             "s", (std::string("mode:newStudy\nrandomSeed:") + seed + "\nfilePrefix:OXU\nnParallel:4\n")
                      .c_str()) &&
         VANTOR_defineStudyRuntimeOptions("s", "verbose:no\n") &&
         VANTOR_defineSearchMethodData("s", search.c_str()) && VANTOR_finalizeStudyData();
}

struct Evaluated {
  std::vector<std::vector<double>> values;
  std::vector<std::vector<double>> results;
};

// Runs the study to its end; f evaluates a design.
Evaluated RunAll(const std::function<std::vector<double>(const std::vector<double>&)>& f) {
  // Plays the caller's side of the protocol: ask for a set, evaluate it, report it whole, then ask
  // again. With 30 evaluations and nParallel 4 that makes seven sets of four and a last one of
  // two.
  Evaluated all;
  while (!VANTOR_isStudyComplete()) {
    int* ids = nullptr;
    double** values = nullptr;
    const int n = VANTOR_getNextSetOfDesignsFromStudy(&ids, &values);
    EXPECT_GT(n, 0) << TakeLog();
    // EXPECT_GT does not stop the function, and a study that gives no designs would never become
    // complete, so without this break the loop would not end.
    if (n <= 0) break;
    std::vector<int> statuses(n, 0);
    std::vector<std::vector<double>> rows;
    std::vector<double*> rowPointers;
    for (int i = 0; i < n; ++i) {
      // Ids count up from 1 without gaps across sets, which lets callers find the results of
      // design `id` at `all.results[id - 1]`. This holds here because nothing is shared into the
      // study beforehand.
      EXPECT_EQ(ids[i], static_cast<int>(all.values.size()) + 1);
      // Two values per design, matching the two study variables. They are copied because the
      // engine's array is freed at the end of each pass.
      all.values.emplace_back(values[i], values[i] + 2);
      rows.push_back(f(all.values.back()));
      all.results.push_back(rows.back());
    }
    for (auto& r : rows) rowPointers.push_back(r.data());
    EXPECT_EQ(VANTOR_updateResultsForDesignSet(n, ids, statuses.data(), rowPointers.data(), nullptr, nullptr),
              1);
    VANTOR_freePtr(ids);
    VANTOR_freePtr(values);
  }
  return all;
}

std::vector<double> TwoObjectives(const std::vector<double>& v) {
  return {v[1] + v[0], (1 - v[1]) * (1 - v[1]) + v[0]};
}

TEST(VantorEngineTest, RunsToItsBudgetWithDesignsOnTheGridAndATrulyNonDominatedParetoSet) {
  VantorFolder folder;
  ASSERT_TRUE(Define(folder.path, 30)) << TakeLog();
  // The lock file's name is built from the prefix OXU and the search method id 0, both set in
  // Define.
  EXPECT_TRUE(fs::exists(folder.path / "OXU0.lock"));
  const Evaluated all = RunAll(TwoObjectives);
  ASSERT_EQ(all.values.size(), 30u);
  for (const auto& v : all.values) {
    EXPECT_TRUE(v[0] == 0 || v[0] == 1 || v[0] == 2) << v[0];
    EXPECT_GE(v[1], 0);
    EXPECT_LE(v[1], 1);
    // A resolution of 101 over [0, 1] means steps of 0.01, so a hundred times x must be a whole
    // number up to rounding.
    EXPECT_NEAR(v[1] * 100, std::round(v[1] * 100), 1e-9);
  }
  int* ids = nullptr;
  int* ranks = nullptr;
  ASSERT_EQ(VANTOR_getParetoDesignIds(&ids, &ranks), 1);
  int used = 0;
  // The arrays have archiveSize entries however many designs were found. Used entries come first
  // with ranks 0, 1, 2 and so on, and the rest carry id 0 and rank -1.
  for (int i = 0; i < 12; ++i) {
    if (ids[i] <= 0) {
      EXPECT_EQ(ranks[i], -1);
      continue;
    }
    EXPECT_EQ(ranks[i], used++);
    const auto& mine = all.results[ids[i] - 1];
    // Compares against all evaluated designs, not just the archive. Both objectives are minimised,
    // so a design dominates when it is no larger in both and smaller in at least one. Equal
    // results do not count, which also lets a design be compared with itself.
    for (const auto& other : all.results)
      EXPECT_FALSE(other[0] <= mine[0] && other[1] <= mine[1] && (other[0] < mine[0] || other[1] < mine[1]))
          << "design " << ids[i] << " is dominated";
  }
  EXPECT_GE(used, 3);
  VANTOR_freePtr(ids);
  VANTOR_freePtr(ranks);
  int* none = nullptr;
  double** noValues = nullptr;
  // With the budget used up the call returns 0 and sets both pointers to null, so there is nothing
  // to free.
  EXPECT_EQ(VANTOR_getNextSetOfDesignsFromStudy(&none, &noValues), 0);
  VANTOR_endStudy();
  EXPECT_FALSE(fs::exists(folder.path / "OXU0.lock"));
  // An engine without a study reports itself complete, so a loop that waits for completion also
  // stops after endStudy.
  EXPECT_EQ(VANTOR_isStudyComplete(), 1);
}

TEST(VantorEngineTest, ASecondStudyIsRefusedWhileOneRuns) {
  VantorFolder folder;
  ASSERT_TRUE(Define(folder.path, 10)) << TakeLog();
  // A successful finalize leaves a message of its own. Clearing it here means the text found below
  // comes from the refused second attempt.
  TakeLog();
  // The very first call in Define is the one refused, so none of the later definitions reach the
  // running study.
  EXPECT_FALSE(Define(folder.path, 10));
  EXPECT_NE(TakeLog().find("is running"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder.path / "OXU0.lock"));  // the running study is untouched
  EXPECT_EQ(VANTOR_isStudyComplete(), 0);
  VANTOR_endStudy();
  EXPECT_TRUE(Define(folder.path, 10)) << TakeLog();
}

TEST(VantorEngineTest, TheSameSeedGivesTheSameDesignsAndAnotherSeedOthers) {
  VantorFolder folder;
  std::vector<std::vector<std::vector<double>>> runs;
  // The first two seeds are equal and the third differs. Each study has to be ended before the
  // next Define, or its setup would be refused.
  for (const char* seed : {"2.5e-01", "2.5e-01", "7.5e-01"}) {
    ASSERT_TRUE(Define(folder.path, 12, seed)) << TakeLog();
    runs.push_back(RunAll(TwoObjectives).values);
    VANTOR_endStudy();
  }
  // Compares whole design lists with exact equality, so the order of the designs and the last bit
  // of each value count as well.
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_NE(runs[0], runs[2]);
}

TEST(VantorEngineTest, ASingleObjectiveStudyFindsTheBestDesignAndLimitsCount) {
  VantorFolder folder;
  const std::string setup = "workingDirectory:" + folder.path.string() + "\ndeleteResults:no";
  ASSERT_TRUE(VANTOR_initializeStudySetup(setup.c_str()));
  ASSERT_TRUE(VANTOR_defineNewProjectParameter(
      "x", "id:1\ntype:Continuous\nmin:-2\nbaseline:0\nmax:2\nresolution:401\n"));
  ASSERT_TRUE(VANTOR_defineNewProjectResponse("y", "type:API\nacceptMin:-1e308\nacceptMax:1e308\n"));
  ASSERT_TRUE(VANTOR_createNewStudy("s", "type:optimization"));
  ASSERT_TRUE(VANTOR_addVariableToStudy("x", "id:1\ntype:Continuous\n"));
  // Maximise y = -(x - 1)^2 with y <= -0.25 as a constraint: the best lies at x = 0.5 or 1.5.
  ASSERT_TRUE(VANTOR_addResponseToStudy("y", "type:objective\ntarget:1\noption:1\nlinearWt:1\n"));
  // The same response is added twice, once as objective and once as constraint. Each addition is a
  // result column of its own, which is why the rows below hold y two times.
  ASSERT_TRUE(VANTOR_addResponseToStudy("y", "type:constraint\ntarget:-0.25\nlinearWt:0\noption:-1\n"));
  ASSERT_TRUE(VANTOR_defineStudyLevelData("s", "randomSeed:0.5\nnParallel:5\n"));
  ASSERT_TRUE(VANTOR_defineStudyRuntimeOptions("s", ""));
  ASSERT_TRUE(VANTOR_defineSearchMethodData("s", "id:3\nnumEvalsTotal:60\nmethod:KELDRA\n"));
  ASSERT_TRUE(VANTOR_finalizeStudyData()) << TakeLog();
  // No filePrefix was given, so the default OXU applies, and the 3 is the search method's id.
  EXPECT_TRUE(fs::exists(folder.path / "OXU3.lock"));
  std::vector<double> xs;
  while (!VANTOR_isStudyComplete()) {
    int* ids = nullptr;
    double** values = nullptr;
    const int n = VANTOR_getNextSetOfDesignsFromStudy(&ids, &values);
    ASSERT_GT(n, 0);
    std::vector<std::vector<double>> rows;
    std::vector<double*> pointers;
    std::vector<int> statuses(n, 0);
    for (int i = 0; i < n; ++i) {
      const double x = values[i][0];
      xs.push_back(x);
      const double y = -(x - 1) * (x - 1);
      rows.push_back({y, y});
    }
    for (auto& r : rows) pointers.push_back(r.data());
    ASSERT_EQ(VANTOR_updateResultsForDesignSet(n, ids, statuses.data(), pointers.data(), nullptr, nullptr),
              1);
    VANTOR_freePtr(ids);
    VANTOR_freePtr(values);
  }
  const int best = VANTOR_getBestDesignId();
  ASSERT_GE(best, 1);
  const double x = xs[best - 1];
  // The small allowance covers rounding: at x = 0.5 or 1.5 the constraint holds with equality.
  EXPECT_LE(-(x - 1) * (x - 1), -0.25 + 1e-12);
  // The distance from 1 must lie within 0.1 of 0.5. Together with the constraint above, that
  // accepts distances from 0.5 to just under 0.6, on either side of 1.
  EXPECT_LT(std::fabs(std::fabs(x - 1) - 0.5), 0.1) << x;
  int* ids = nullptr;
  int* ranks = nullptr;
  EXPECT_EQ(VANTOR_getParetoDesignIds(&ids, &ranks), 0);  // not a multi-objective study
}

TEST(VantorEngineTest, DefinitionsOutOfOrderOrUnreadableAreRefusedWithAReason) {
  VantorFolder folder;
  struct Case {
    const char* what;
    std::function<int()> call;
    const char* reason;
  };
  const std::string setup = "workingDirectory:" + folder.path.string() + "\ndeleteResults:yes";
  // Each case names the mistake, makes the call that must return 0 and gives a piece of the
  // expected message. The lambdas run their own setup because the loop resets the engine before
  // each case. "no setup" leaves it out on purpose, to reach the refusal for a call out of order.
  const std::vector<Case> cases = {
      {"no setup", [] { return VANTOR_defineNewProjectParameter("x", "id:1\ntype:Continuous\n"); },
       "not expected"},
      {"no folder", [] { return VANTOR_initializeStudySetup("deleteResults:yes"); }, "workingDirectory"},
      {"set count",
       [&] {
         VANTOR_initializeStudySetup(setup.c_str());
         return VANTOR_defineNewDiscreteSet("s", "ordered:0\nvalues:3\n1\n2\n");
       },
       "values"},
      {"set value",
       [&] {
         VANTOR_initializeStudySetup(setup.c_str());
         return VANTOR_defineNewDiscreteSet("s", "ordered:0\nvalues:1\nabc\n");
       },
       "not a number"},
      {"range",
       [&] {
         VANTOR_initializeStudySetup(setup.c_str());
         return VANTOR_defineNewProjectParameter(
             "x", "id:1\ntype:Continuous\nmin:2\nbaseline:1\nmax:3\nresolution:5\n");
       },
       "baseline"},
      {"unknown set",
       [&] {
         VANTOR_initializeStudySetup(setup.c_str());
         return VANTOR_defineNewProjectParameter("x", "id:1\ntype:Discrete\nset:none\nbaseline:0\n");
       },
       "set"},
      {"trailing text",
       [&] {
         VANTOR_initializeStudySetup(setup.c_str());
         return VANTOR_defineNewProjectResponse("y", "type:API\nacceptMin:1x\nacceptMax:2\n");
       },
       "acceptMin"},
      {"no variables",
       [&] {
         VANTOR_initializeStudySetup(setup.c_str());
         VANTOR_createNewStudy("s", "type:optimization");
         VANTOR_defineSearchMethodData("s", "id:0\nnumEvalsTotal:5\nmethod:KELDRA\n");
         return VANTOR_finalizeStudyData();
       },
       "needs variables"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the definitions of the case before, and TakeLog then drops its messages, so a reason
    // cannot be found in text left over from an earlier case.
    VANTOR_endStudy();
    TakeLog();
    EXPECT_EQ(c.call(), 0);
    EXPECT_NE(TakeLog().find(c.reason), std::string::npos);
  }
}

TEST(VantorEngineTest, SharedDesignsAreNumberedInOrderAndUnsolvedOnesComeBackFirst) {
  VantorFolder folder;
  ASSERT_TRUE(Define(folder.path, 30)) << TakeLog();
  // Rows are {k, x}. The second has k = 5, which is not in the set {0, 1, 2}, and the fourth has x
  // = 2.0, above the maximum of 1. Both are skipped with id 0, while the other two become designs
  // 1 and 2.
  std::vector<std::vector<double>> values = {{0, 0.5}, {5, 0.5}, {1, 0.25}, {2, 2.0}};
  std::vector<std::vector<double>> results = {{0.5, 0.25}, {0, 0}, {0, 0}, {0, 0}};
  std::vector<double*> v, r;
  for (auto& row : values) v.push_back(row.data());
  for (auto& row : results) r.push_back(row.data());
  r[2] = nullptr;  // not solved yet
  std::vector<int> flags(4, 1);
  int* ids = nullptr;
  EXPECT_EQ(VANTOR_shareDesigns("finished scenarios", 4, flags.data(), 2, v.data(), 2, r.data(), &ids,
                                nullptr, nullptr, nullptr),
            2);
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{1, 0, 2, 0}));
  VANTOR_freePtr(ids);
  int* next = nullptr;
  double** nextValues = nullptr;
  // The set is filled with the one unsolved shared design and three new ones, ids 2 to 5. Design 1
  // came with results and is not handed out.
  ASSERT_EQ(VANTOR_getNextSetOfDesignsFromStudy(&next, &nextValues), 4);
  EXPECT_EQ(next[0], 2);  // the unsolved shared design
  EXPECT_EQ(next[1], 3);
  EXPECT_EQ(nextValues[0][1], 0.25);
  // The set must be reported whole before another is given.
  int* again = nullptr;
  double** againValues = nullptr;
  EXPECT_EQ(VANTOR_getNextSetOfDesignsFromStudy(&again, &againValues), 0);
  // Status 1 marks a failed evaluation, and only then may the row pointer be null, as in the
  // second entry of `rows`.
  std::vector<int> statuses = {0, 1, 0, 0};
  std::vector<double> row = {1, 1};
  std::vector<double*> rows = {row.data(), nullptr, row.data(), row.data()};
  // One id is repeated and another left out. The refusal must leave the set outstanding, which the
  // correct report that follows depends on.
  std::vector<int> wrong = {next[0], next[0], next[2], next[3]};
  EXPECT_EQ(VANTOR_updateResultsForDesignSet(4, wrong.data(), statuses.data(), rows.data(), nullptr, nullptr),
            0);
  EXPECT_EQ(VANTOR_updateResultsForDesignSet(4, next, statuses.data(), rows.data(), nullptr, nullptr), 1);
  VANTOR_freePtr(next);
  VANTOR_freePtr(nextValues);
}

TEST(VantorRankingTest, ConstrainedDominanceAndFronts) {
  using vantor_internal::Design;
  // Builds an evaluated design by hand. The weighted value is the plain sum of the objectives, as
  // if each had weight 1.
  auto d = [](std::vector<double> o, double violation = 0, bool valid = true) {
    Design x;
    x.evaluated = true;
    x.valid = valid;
    x.objectives = std::move(o);
    x.violation = violation;
    for (double v : x.objectives) x.weighted += v;
    return x;
  };
  const std::vector<Design> designs = {d({1, 3}),           d({2, 2}), d({2, 3}),     d({0, 0}, 0.5),
                                       d({0, 0}, 0, false), d({3, 1}), d({0, 0}, 0.1)};
  const auto fronts = vantor_internal::SortFronts(designs);
  ASSERT_GE(fronts.size(), 3u);
  // None of {1, 3}, {2, 2} and {3, 1} beats another in both objectives. {2, 3} is dominated by {2,
  // 2} and falls to the second front.
  EXPECT_EQ(fronts[0], (std::vector<int>{0, 1, 5}));
  EXPECT_EQ(fronts[1], (std::vector<int>{2}));
  // A design that violates a constraint ranks behind all feasible ones, however good its
  // objectives are, and among violating designs the smaller violation, 0.1 against 0.5, comes
  // first.
  EXPECT_EQ(fronts[2], (std::vector<int>{6}));
  EXPECT_EQ(vantor_internal::ParetoArchive(designs, 2), (std::vector<int>{0, 5}));  // the extremes first
  // The 5 has the lowest objective but violates a constraint, so the feasible 7 at index 2 wins
  // over the 9.
  EXPECT_EQ(vantor_internal::BestDesign({d({5}, 0.2), d({9}), d({7})}), 2);
}

}  // namespace
