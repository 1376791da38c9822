// The engine project: its definition texts as a golden table, the library's loading (a missing
// library or export is a failed load), and the calls that must not reach the engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "run_test_support.h"
#include "study/run/vantor_project.h"

namespace fs = std::filesystem;
using run_test::TempDir;

namespace {

// The folder handed to load(). The engine's root, VANTOR_ROOT, is the vantor folder below it.
const std::wstring kBin = platform::FromUtf8(std::string(TARNWELL_BINARY_DIR) + "/bin");

// One group of definition texts. Names and values are compared in order, so a swapped line or
// entry is a failure just as a wrong number is.
struct Golden {
  const char* what;
  std::vector<vantor::pair> actual;
  std::vector<vantor::pair> expected;
};

TEST(VantorProjectTest, DefinitionTextsMatchTheGoldenTable) {
  vantor::project p;
  p.reset();
  const double values[] = {1, 2, 3};
  // The parentheses in the name must come through unchanged, also in the name of the set built
  // from it, set_a(b).
  p.add_discrete_variable("a(b)", 1, values, 3, false);
  // The arguments are minimum, maximum, baseline and resolution, while the text puts the baseline
  // before the maximum.
  p.add_continuous_variable("h", -0.5, 2.0, 1.0, 101);
  vantor::response objective("T");
  objective.set_maximize(2.5);
  p.add_response(objective);
  vantor::response limits("R");
  // The lower limit is set first, yet the upper one is written first: target 4 with option -1,
  // then target -1 with option 1.
  limits.set_lower_limit(-1);
  limits.set_upper_limit(4);
  p.add_response(limits);
  // The 1 before the last argument selects MOKELDRA, which writes the last argument as
  // archiveSize:12. The 8 becomes nParallel, the 40 both evaluation counts, and true the line
  // deleteResults:yes.
  p.set_study_options("study", 0, 0.25, "/tmp/w/VANTOR", true, 8, 40, 1, 12);

  const std::vector<Golden> table = {
      {"discrete sets",
       p.discreteSets(),
       {{"set_a(b)",
         "ordered:0\nvalues:3\n1.000000000000000e+00\n2.000000000000000e+00\n3.000000000000000e+00\n"}}},
      {"project parameters",
       p.projectParameters(),
       {{"a(b)", "id:1\ntype:Discrete\nset:set_a(b)\nbaseline:1\n"},
        {"h",
         "id:2\ntype:Continuous\nmin:-5.000000000000000e-01\nbaseline:1.000000000000000e+00\n"
         "max:2.000000000000000e+00\nresolution:101\n"}}},
      {"study variables",
       p.studyVariables(),
       {{"a(b)", "id:1\ntype:Discrete\n"},
        {"h", "id:2\ntype:Continuous\nresolution:101\ndistribution:NONE\n"}}},
      {"project responses",
       p.projectResponses(),
       {{"T", "type:API\nacceptMin:-1.000000000000000e+308\nacceptMax:1.000000000000000e+308\n"},
        {"R", "type:API\nacceptMin:-1.000000000000000e+308\nacceptMax:1.000000000000000e+308\n"}}},
      {"study responses",
       p.studyResponses(),
       {{"T",
         "type:objective\ntarget:1.000000000000000e+00\noption:1\nfactor:baseline\nquadWt:0\n"
         "linearWt:2.500000000000000e+00\nacceptMin:-1.000000000000000e+308\n"
         "acceptMax:1.000000000000000e+308\n"},
        {"R",
         "type:constraint\ntarget:4.000000000000000e+00\nfactor:baseline\nquadWt:10000\nlinearWt:0\n"
         "acceptMin:-1.000000000000000e+308\nacceptMax:1.000000000000000e+308\noption:-1\n"},
        {"R",
         "type:constraint\ntarget:-1.000000000000000e+00\nfactor:baseline\nquadWt:10000\nlinearWt:0\n"
         "acceptMin:-1.000000000000000e+308\nacceptMax:1.000000000000000e+308\noption:1\n"}}},
      {"new study", {p.new_study_settings()}, {{"study", "type:optimization"}}},
      {"level data",
       {p.level_data()},
       {{"study",
         "mode:newStudy\nrandomSeed:2.500000000000000e-01\nfilePrefix:OXU\nstartAgent:0\nendAgent:0\n"
         "nParallel:8\n"}}},
      {"runtime options",
       {p.runtime_options()},
       {{"study",
         "saveHistoryForEachEval:yes\nreevaluateDesigns:no\nreevaluateErrorDesigns:no\n"
         "suppressOutputFiles:no\nverbose:no\nuseBaseline:yes\ndisableHistory:no\noverwriteResults:yes\n"}}},
      {"search method",
       {p.search_method()},
       {{"study",
         "type:optimization\nid:0\nevaluateInitialPopDuringInjection:no\nnumEvalsTotal:40\n"
         "saveDesigns:All\nmethod:MOKELDRA\ntermination:no\narchiveSize:12\nnumEvals:40\n"}}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    // An ASSERT, since the loop indexes both lists by the length of the first.
    ASSERT_EQ(row.actual.size(), row.expected.size());
    for (std::size_t i = 0; i < row.actual.size(); ++i) {
      EXPECT_EQ(row.actual[i].name, row.expected[i].name);
      EXPECT_EQ(row.actual[i].value, row.expected[i].value);
    }
  }
  EXPECT_EQ(p.initialization_setup(), "workingDirectory:/tmp/w/VANTOR\ndeleteResults:yes");
  // The goal without an objective but with both limits carries two study responses.
  EXPECT_EQ(p.responseColumns(), (std::vector<int>{0, 1, 1}));

  // With 0 in place of that 1 the method is KELDRA, and the archive size is left out of the text
  // although 12 is still passed.
  p.set_study_options("s", 2, 0, "/tmp/w", false, 1, 5, 0, 12);
  EXPECT_EQ(
      p.search_method().value,
      "type:optimization\nid:2\nevaluateInitialPopDuringInjection:no\nnumEvalsTotal:5\nsaveDesigns:All\n"
      "method:KELDRA\nnumEvals:5\n");
  EXPECT_EQ(p.initialization_setup(), "workingDirectory:/tmp/w\ndeleteResults:no");
  // reset also restarts the numbering. Without it x would be the third variable and its text would
  // begin with id:3.
  p.reset();
  p.add_continuous_variable("x", 0, 1, 0, 3);
  EXPECT_EQ(p.projectParameters().front().value.substr(0, 5), "id:1\n");
}

TEST(VantorProjectTest, TextsUseThePointWhateverTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  // The German locale has a decimal comma, so formatting that follows the locale would give
  // 5,000000000000000e-01 here.
  EXPECT_EQ(vantor::FormatReal(0.5), "5.000000000000000e-01");
  // The locale holds for the whole process and would change the number formatting of later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(VantorProjectTest, JoinPathPutsOneSeparatorBetween) {
  struct Case {
    const wchar_t *a, *b, *joined;
  };
  // Separators on both sides of the joint shrink to one, a trailing backslash counts as a
  // separator and is kept, and an empty part adds none, so that no path gains a leading or
  // trailing slash.
  for (const Case& c :
       {Case{L"/opt/bin", L"vantor", L"/opt/bin/vantor"}, Case{L"/opt/bin/", L"/vantor", L"/opt/bin/vantor"},
        Case{L"/opt/bin\\", L"vantor", L"/opt/bin\\vantor"}, Case{L"", L"vantor", L"vantor"},
        Case{L"/opt", L"", L"/opt"}})
    EXPECT_EQ(vantor::JoinPath(c.a, c.b), c.joined);
}

TEST(VantorProjectTest, LoadingSetsTheRootAndBindsEveryExport) {
  vantor::project p;
  ASSERT_TRUE(p.load(kBin, nullptr));
  EXPECT_EQ(std::string(std::getenv("VANTOR_ROOT")), std::string(TARNWELL_BINARY_DIR) + "/bin/vantor");
  EXPECT_EQ(p.definition_status(), 4);  // loaded; no options yet
}

TEST(VantorProjectTest, AMissingLibraryOrExportIsAFailedLoad) {
  std::vector<std::wstring> log;
  // Collects only level 2 entries. The lambda refers to the local log, which is why the previous
  // observer is put back at the end.
  auto previous = platform::SetProductLogObserver([&](int level, const std::wstring& text) {
    if (level == 2) log.push_back(text);
  });
  TempDir empty;
  const std::wstring partial = platform::FromUtf8(std::string(TARNWELL_BINARY_DIR) + "/bin/vantor_partial");
  // The first folder has no library at all; the second has one with only two of the exports. Both
  // must end in the same state, since a half-bound library would be called through missing
  // functions.
  for (const std::wstring& folder : {platform::WidePath(empty.path()), partial}) {
    log.clear();
    vantor::project p;
    // The definition is complete, so status 5 can come only from the failed load and not from a
    // missing variable or response.
    p.add_continuous_variable("x", 0, 1, 0, 3);
    vantor::response r("y");
    r.set_minimize(1);
    p.add_response(r);
    p.set_study_options("s", 0, 0.5, (empty.path() / "VANTOR").string(), true, 1, 5, 0, 1);
    EXPECT_FALSE(p.load(folder, nullptr));
    EXPECT_EQ(p.definition_status(), 5);
    EXPECT_FALSE(p.new_study());
    EXPECT_FALSE(p.active());
    EXPECT_TRUE(p.take_messages().empty());
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(L"Can't load \""), std::wstring::npos);
    if (folder == partial) {
      // The first entry names the export that was not found; the last one reports the library as a
      // whole.
      EXPECT_EQ(log.front(), L"can't load VANTOR_clearMessageLog");
    }
  }
  platform::SetProductLogObserver(previous);
}

TEST(VantorProjectTest, CallsThatMustNotReachTheEngine) {
  TempDir dir;
  const fs::path work = dir.path() / "VANTOR";
  fs::create_directories(work);
  // A marker file. The options below ask for old results to be deleted, so the file would be at
  // risk if a refused study got as far as clearing its folder.
  std::ofstream(work / "keep.txt") << "x";
  vantor::project p;
  ASSERT_TRUE(p.load(kBin, nullptr));
  p.set_study_options("s", 0, 0.5, work.string(), true, 1, 5, 0, 1);
  // No variable: status 1, nothing is created and the working folder stays as it was.
  EXPECT_EQ(p.definition_status(), 1);
  EXPECT_FALSE(p.new_study());
  EXPECT_TRUE(fs::exists(work / "keep.txt"));
  // Without an active study: no designs, no results, no sharing, no Pareto set.
  std::vector<int> rows = {7};
  vantor::matrix values(boost::extents[1][1]);
  values[0][0] = 3;
  EXPECT_EQ(p.get_designs_to_evaluate(rows, values), 0);
  EXPECT_EQ(rows, std::vector<int>{7});
  EXPECT_EQ(values[0][0], 3);
  EXPECT_TRUE(p.best_design_id().empty());
  // Without a study the answer is true, so a loop that asks for designs until the study is
  // complete does not start.
  EXPECT_TRUE(p.is_study_complete());
  // end_study without a study still removes the lock file.
  std::ofstream(work / "OXU0.lock") << "x";
  p.end_study();
  EXPECT_FALSE(fs::exists(work / "OXU0.lock"));
}

TEST(VantorProjectTest, AWorkingFolderThatIsNoStudyFolderIsNeverEmptied) {
  // The current folder belongs to the whole process, so it is saved here and restored at the end.
  // The test moves into a temporary folder because relative paths are resolved against it.
  const fs::path cwd = fs::current_path();
  TempDir dir;
  fs::current_path(dir.path());
  std::ofstream("OXU0.lock") << "someone else's";
  // An empty path, a relative one and the root folder. Each is combined with the wish to delete
  // old results, so accepting one could empty a folder that is not the study's.
  for (const std::string folder : {"", "VANTOR", "/"}) {
    SCOPED_TRACE(folder);
    std::string said;
    vantor::project p;
    ASSERT_TRUE(p.load(kBin, [&](const std::string& text) { said = text; }));
    p.add_continuous_variable("x", 0, 1, 0, 3);
    vantor::response r("y");
    r.set_minimize(1);
    p.add_response(r);
    p.set_study_options("s", 0, 0.5, folder, true, 1, 5, 0, 1);
    EXPECT_FALSE(p.new_study());
    EXPECT_NE(said.find("not usable"), std::string::npos);
    // Called after the refusal on purpose: with an empty folder the lock file's name alone would
    // point at the file created above.
    p.end_study();
  }
  // A study without a working folder has no lock file: the current folder's file stays.
  EXPECT_TRUE(fs::exists(dir.path() / "OXU0.lock"));
  // Leave the temporary folder before dir goes out of scope and it is removed.
  fs::current_path(cwd);
}

TEST(VantorProjectTest, AStudyRunsThroughTheLoadedEngine) {
  TempDir dir;
  const fs::path work = dir.path() / "VANTOR";
  vantor::project p;
  std::string said;
  ASSERT_TRUE(p.load(kBin, [&](const std::string& text) { said += text; }));
  p.add_continuous_variable("x", 0, 1, 0.5, 11);
  vantor::response r("y");
  r.set_minimize(1);
  p.add_response(r);
  // Three designs in parallel and six in all, so the engine has to give two sets of three.
  p.set_study_options("s", 0, 0.5, work.string(), true, 3, 6, 0, 1);
  ASSERT_TRUE(p.new_study()) << said;
  EXPECT_TRUE(fs::exists(work / "OXU0.lock"));
  // Results of the wrong column count are refused without a call.
  vantor::matrix v(boost::extents[1][1]), bad(boost::extents[1][2]);
  EXPECT_TRUE(p.share_designs("finished scenarios", v, bad, {true}).empty());
  int sets = 0;
  while (!p.is_study_complete()) {
    std::vector<int> rows;
    vantor::matrix values;
    const int n = p.get_designs_to_evaluate(rows, values);
    ASSERT_GT(n, 0);
    // Row numbers run on across the sets: the first starts at 0, the second at 3.
    EXPECT_EQ(rows.front(), 3 * sets);
    vantor::matrix results(boost::extents[n][1]);
    // A parabola with its minimum at x = 0.3, evaluated in place of a solver. The matrix has one
    // column because the project has one response.
    for (int i = 0; i < n; ++i) results[i][0] = (values[i][0] - 0.3) * (values[i][0] - 0.3);
    // Every set must be reported before the next one is asked for. The zeros are one status for
    // each row, in the order of rows.
    ASSERT_TRUE(p.update(rows, results, std::vector<int>(n, 0)));
    ++sets;
  }
  EXPECT_EQ(sets, 2);
  // A complete study gives no designs and leaves what the caller holds.
  std::vector<int> rows = {42};
  vantor::matrix values(boost::extents[1][1]);
  values[0][0] = 7;
  EXPECT_EQ(p.get_designs_to_evaluate(rows, values), 0);
  EXPECT_EQ(rows, std::vector<int>{42});
  EXPECT_EQ(values[0][0], 7);
  const auto best = p.best_design_id();
  // One objective gives a single best design, not a set.
  ASSERT_EQ(best.size(), 1u);
  EXPECT_GE(best[0].first, 0);
  EXPECT_EQ(best[0].second, 0);
  // A set reported twice is refused and the engine's reason reaches the logger.
  EXPECT_FALSE(p.update({0}, vantor::matrix(boost::extents[1][1]), {0}));
  EXPECT_NE(said.find("no design set is outstanding"), std::string::npos);
  p.end_study();
  EXPECT_FALSE(fs::exists(work / "OXU0.lock"));
}

}  // namespace
