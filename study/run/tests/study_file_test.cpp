// A whole study saved into its key tree, the file's layout checked with xmlstarlet, loaded
// back equal; a damaged entry in the middle of a list leaves every reference on the right
// entity; a scenario that cannot be saved fails the study's save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <boost/make_shared.hpp>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "run_test_support.h"
#include "study/model/feature.h"
#include "study/run/study_file.h"

using namespace run_test;
namespace fs = std::filesystem;

namespace {

// Runs a command and gives back its standard output without trailing line ends. The exit code is
// not passed on, so a command that cannot start or prints nothing comes back as an empty string;
// callers have to tell those cases apart themselves.
[[maybe_unused]] std::string ShellOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Declared early because its definition stands further down, after the helpers.
CZNQString b_name();

// A complete study held in memory: two parameters, three goals, a summary item, five rows and one
// computer. The values differ by row and column, so an entry that ends up in the wrong place on
// the way to the file or back shows up in a comparison.
struct Study {
  RecordingView view;
  CScenarioTable table{&view};
  CComputerPull pool;
  boost::shared_ptr<CNumericParameter> a = Parameter(L"Fin height", 0.01), b = Parameter(L"Fin count", 3);
  std::vector<boost::shared_ptr<CGoal>> goals{Goal(L"Tmax"), Goal(L"Tavg"), Goal(L"dP")};
  Study(const fs::path& host) {
    table.AddParameter(a);
    table.AddParameter(b);
    for (auto& g : goals) table.AddGoal(g);
    table.AddSummaryItem(SummaryItem(L"Cells", L"cells"));
    // Only the first goal refers to a parameter. The damaged-entry test follows this one reference
    // through the file.
    goals[0]->targetType = TARGET_TABLE;
    goals[0]->targetParameter = b;
    goals[0]->targetTable = znq_shared_array<std::pair<double, double>>{{1.0, 10.0}, {2.0, 20.0}};
    for (int i = 0; i < 5; ++i) {
      // Columns must be in the table before this, as the two values are given in column order: row
      // 1 gets 0.011 and 3.
      auto s = NewRow(table, {0.01 + 0.001 * i, 2.0 + i});
      for (int j = 0; j < 3; ++j) {
        s->goalValues[j]->state = i % 2;
        // Row 1, goal 2 gets 300.5 + 1 + 0.5 = 302, the value the layout check looks for in
        // Scenario[2]/Goal[3]. Steps of 0.25 are exact in binary, so loaded values can be compared
        // without a tolerance.
        s->goalValues[j]->value = 300.5 + i + 0.25 * j;
      }
      s->summaryValues[0]->state = 1;
      s->summaryValues[0]->value = std::to_wstring(1000 * i);
      // The last row is left running on purpose: a save must not store that state, and the checks
      // expect it back as 0.
      s->SetStatus(i == 4 ? kRunning : kSolved);
      s->GetId();
      // Just two rows have result files, so the tests cover rows with a results path and rows
      // without one.
      if (i < 2) {
        fs::create_directories(host / "study" / ("p_" + std::to_string(i)));
        s->projectFiles = boost::make_shared<CProjectFiles>();
        // The relative folder is what the file stores, while the absolute one is worked out again
        // from the study's directory on load. The tests compare both.
        s->projectFiles->relativeFolder = L"study/p_" + std::to_wstring(i);
        s->projectFiles->folder = (host / "study" / ("p_" + std::to_string(i))).wstring();
        // The saved path is a list separated by bars, with this name in the sixth place after the
        // folder: "study/p_1||||||/p.sproj|".
        s->projectFiles->file6 = L"/p.sproj";
      }
      table.AddScenario(s);
    }
    // The name is given in lower case, but the layout check expects NODE1 in the file.
    VaristadComputer local;
    local.name = L"node1";
    local.port = 30951;
    local.cores = 8;
    local.cpuLimit = 4;
    local.memory = 16;
    pool.SetComputers(znq_shared_array<VaristadComputer>{local});
  }
  // The content points at this object's table and pool, so the Study must outlive it. The options
  // stay unset, which is why the layout check finds no StudyOptions entry; tests change single
  // fields of the returned copy.
  StudyContent Content() {
    StudyContent content;
    content.studyMode = 0;
    content.maxSolvers = 2;
    content.studyParameters = {a, b};
    content.studyGoals = goals;
    content.table = &table;
    content.pool = &pool;
    content.folderName = L"study";
    return content;
  }
};

// The expression is put in double quotes for the shell, so any quotes inside it must be single
// ones. A path that matches nothing gives an empty string.
std::string Sel(const fs::path& file, const std::string& xpath) {
  return ShellOutput("xmlstarlet sel -t -v \"" + xpath + "\" " + file.string());
}

// Puts loaded columns and scenarios into a table, as the study controller does.
void Install(const LoadedStudy& loaded, const std::vector<ScenarioPtr>& scenarios, CScenarioTable& table) {
  // Columns go in before rows, since each loaded scenario carries its values in the order of these
  // columns.
  for (const auto& p : loaded.tableParameters) table.AddParameter(p);
  for (const auto& g : loaded.tableGoals) table.AddGoal(g);
  for (const auto& item : loaded.summaryItems) table.AddSummaryItem(item);
  for (const auto& s : scenarios) table.AddScenario(s);
}

// Builds an equal parameter to obtain its full name, so the tests need not spell out how a unit is
// appended.
CZNQString b_name() { return Parameter(L"Fin count", 3)->GetNameWithUnits(); }

TEST(StudyFileTest, SavedTreeHasTheLayoutAndLoadsBackEqual) {
  TempDir dir;
  Study study(dir.path());
  CZNQProjectSettings root;
  std::vector<std::wstring> failures;
  const bool saved = SaveStudy(study.Content(), root, failures);
  // Reported before the assertion ends the test, so that a failed save still says which entries it
  // could not write.
  for (const auto& f : failures) ADD_FAILURE() << platform::ToUtf8(f);
  ASSERT_TRUE(saved);
  const fs::path file = dir.path() / "study.qjps";
  ASSERT_TRUE(root.SaveToFile(file.wstring()));
  // With STUDY_DUMP set in the environment, the saved file is printed for inspection.
  if (std::getenv("STUDY_DUMP")) std::fprintf(stderr, "%s\n", ReadFile(file).c_str());

  // Without the tool each query below would come back empty, and the failures would look like a
  // wrong layout.
  ASSERT_FALSE(ShellOutput("command -v xmlstarlet").empty()) << "xmlstarlet is needed (tools/install-deps.sh)";
  struct Check {
    const char* xpath;
    const char* expected;
  };
  // Parameters and goals are listed once for the study (Context 0) and once for the table (Context
  // 1), so two parameters make four entries and three goals make six. XPath counts from 1:
  // Scenario[5] is row 4, the running one.
  for (const Check& c : {
           Check{"count(/settings/Globals)", "1"},
           Check{"/settings/Globals/StudyMode/@value", "0"},
           Check{"/settings/Globals/MaxSolvers/@value", "2"},
           Check{"count(/settings/Globals/Units)", "1"},
           Check{"/settings/Globals/Computer/Name/@value", "NODE1"},
           Check{"/settings/Globals/Computer/CPUsLimit/@value", "4"},
           Check{"count(/settings/Globals/StudyOptions)", "0"},
           Check{"count(/settings/Globals/ResponseSurface)", "1"},
           Check{"count(/settings/Globals/Rsm)", "1"},
           Check{"count(/settings/Parameters/Group)", "2"},
           Check{"count(/settings/Parameters/Feature)", "3"},
           Check{"count(/settings/Parameters/Parameter)", "4"},
           Check{"count(/settings/Parameters/Parameter[Context/@value='0'])", "2"},
           Check{"count(/settings/Parameters/Parameter[Context/@value='1'])", "2"},
           Check{"count(/settings/Goals/Goal[Context/@value='0'])", "3"},
           Check{"count(/settings/Goals/Goal[Context/@value='1'])", "3"},
           Check{"count(/settings/ResultSummary)", "1"},
           Check{"count(/settings/Scenarios/Scenario)", "5"},
           Check{"count(/settings/Scenarios/Scenario[count(Parameter)=2 and count(Goal)=3 and "
                 "count(ResultSummary)=1])",
                 "5"},
           Check{"/settings/Scenarios/Scenario[5]/Status/@value", "0"},
           Check{"/settings/Scenarios/Scenario[2]/Goal[3]/Value/@value", "302"},
           Check{"/settings/Scenarios/Scenario[2]/Goal[3]/Solved/@value", "1"},
           Check{"count(/settings/Scenarios/Scenario[ResultsPath])", "2"},
           Check{"/settings/Scenarios/Scenario[2]/ResultsPath/@value", "study/p_1||||||/p.sproj|"},
           Check{"count(/settings/Scenarios/Scenario[Criteria and GoalTargetValue and GoalDiscrepancy])",
                 "5"},
           Check{"count(/settings/Criteria)", "1"},
           Check{"count(/settings/Criteria/*)", "0"},
           Check{"count(/settings/ScenarioCriteria)", "1"},
           Check{"/settings/FolderName/@value", "study"},
           Check{"count(/settings/OriginalConfigurationName)", "0"},
       }) {
    EXPECT_EQ(Sel(file, c.xpath), c.expected) << c.xpath;
  }

  // Loads from the file and not from the tree in memory, so the written text is tested along with
  // the loader.
  CZNQProjectSettings back;
  ASSERT_TRUE(back.LoadFromFile(file.wstring()));
  CStudyLoader loader;
  LoadedStudy loaded;
  std::vector<ScenarioPtr> scenarios;
  ASSERT_TRUE(LoadStudy(loader, back, dir.path().wstring(), loaded, scenarios));
  EXPECT_TRUE(loaded.leftOut.empty());
  ASSERT_EQ(loaded.tableParameters.size(), 2u);
  ASSERT_EQ(loaded.tableGoals.size(), 3u);
  ASSERT_EQ(scenarios.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto& original = study.table.GetScenario(i);
    EXPECT_EQ(scenarios[i]->id, original->id);
    // All rows come back as solved except the one saved while running, which comes back as not
    // calculated.
    EXPECT_EQ(scenarios[i]->status, i == 4 ? 0 : 2);
    EXPECT_TRUE(scenarios[i]->HasSameValues(original));
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(scenarios[i]->goalValues[j]->value, original->goalValues[j]->value);
      EXPECT_EQ(scenarios[i]->goalValues[j]->state, original->goalValues[j]->state);
    }
    EXPECT_EQ(scenarios[i]->summaryValues[0]->value, original->summaryValues[0]->value);
    // Rows without a results path must load with no project files object at all, not with an empty
    // one.
    EXPECT_EQ(static_cast<bool>(scenarios[i]->projectFiles), i < 2);
    if (i < 2) {
      // The file holds only the relative folder, so equality here shows that the load joined it to
      // the directory passed in.
      EXPECT_EQ(scenarios[i]->projectFiles->folder, original->projectFiles->folder);
    }
  }
  // Saved again, the study gives the same file.
  RecordingView view;
  CScenarioTable table(&view);
  Install(loaded, scenarios, table);
  CComputerPull pool;
  pool.SetComputers(znq_shared_array<VaristadComputer>(loaded.computers.begin(), loaded.computers.end()));
  // Starts from the original content for the mode and solver limit; the assignments below replace
  // the rest with what was loaded.
  StudyContent again = study.Content();
  again.studyParameters = loaded.studyParameters;
  again.studyGoals = loaded.studyGoals;
  again.table = &table;
  again.pool = &pool;
  again.folderName = loaded.folderName;
  CZNQProjectSettings root2;
  ASSERT_TRUE(SaveStudy(again, root2, failures));
  // The running row was saved as not calculated: the first file already says so.
  ASSERT_TRUE(root2.SaveToFile((dir.path() / "again.qjps").wstring()));
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole files.
  EXPECT_TRUE(ReadFile(dir.path() / "again.qjps") == ReadFile(file));
}

// A file may hold statuses the save never writes (an older writer, an edited file): a row
// loaded as running or stopping would wait for a solver that does not exist.
TEST(StudyFileTest, LoadedStatusesThatMeanARunningSolverOrNoKnownStateAreMadeSafe) {
  TempDir dir;
  Study study(dir.path());
  CZNQProjectSettings root;
  std::vector<std::wstring> failures;
  ASSERT_TRUE(SaveStudy(study.Content(), root, failures));
  const fs::path file = dir.path() / "study.qjps";
  ASSERT_TRUE(root.SaveToFile(file.wstring()));
  const int saved[5] = {1, 3, 99, 4, -2};
  // Pairs with the list above by row: 1 and 3 are states of a live solver and load as not
  // calculated, 4 is kept as stopped, and 99 and -2 match no status and load as failed.
  const int loadedAs[5] = {kNotCalculated, kNotCalculated, kFailed, kStopped, kFailed};
  std::string edits;
  // Collects one update per row, so a single xmlstarlet run makes all five edits. XPath positions
  // start at 1, hence i + 1.
  for (int i = 0; i < 5; ++i)
    edits += " -u '/settings/Scenarios/Scenario[" + std::to_string(i + 1) + "]/Status/@value' -v " +
             std::to_string(saved[i]);
  const fs::path edited = dir.path() / "edited.qjps";
  ASSERT_EQ(std::system(("xmlstarlet ed" + edits + " " + file.string() + " > " + edited.string()).c_str()), 0);
  CZNQProjectSettings back;
  ASSERT_TRUE(back.LoadFromFile(edited.wstring()));
  CStudyLoader loader;
  LoadedStudy loaded;
  std::vector<ScenarioPtr> scenarios;
  std::vector<std::wstring> lines;
  // The observer writes into a local vector, so the previous one is put back straight after the
  // load, before any assertion can leave the test.
  auto previous = platform::SetProductLogObserver([&](int, const std::wstring& text) { lines.push_back(text); });
  const bool read = LoadStudy(loader, back, dir.path().wstring(), loaded, scenarios);
  platform::SetProductLogObserver(previous);
  ASSERT_TRUE(read);
  ASSERT_EQ(scenarios.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(scenarios[i]->status, loadedAs[i]) << "saved as " << saved[i];
    // No loaded row may count as active, since no solver is attached to it.
    EXPECT_FALSE(scenarios[i]->IsActive());
  }
  // Each unknown status is named in the product log.
  int named = 0;
  // A line adds at most one to the count, so the total of two needs a line for each unknown
  // status.
  for (const auto& line : lines)
    named += line.find(L"unknown status 99") != std::wstring::npos ||
                     line.find(L"unknown status -2") != std::wstring::npos
                 ? 1
                 : 0;
  EXPECT_EQ(named, 2);
}

TEST(StudyFileTest, DamagedEntryMidListKeepsReferencesOnTheRightEntity) {
  TempDir dir;
  Study study(dir.path());
  StudyContent content = study.Content();
  content.studyMode = 1;  // goals store their target parameter by position
  content.options = StudyOptions{};
  content.options->MaxIterations = 5;
  CZNQProjectSettings root;
  std::vector<std::wstring> failures;
  ASSERT_TRUE(SaveStudy(content, root, failures));
  const fs::path file = dir.path() / "study.qjps";
  ASSERT_TRUE(root.SaveToFile(file.wstring()));
  // Study parameters at 0 and 1, the goal's referenced "Fin count" at 2, the table's at 3 and 4.
  ASSERT_EQ(Sel(file, "/settings/Goals/Goal[1]/Parameter/@value"), "2");
  // XPath counts from 1, so Parameter[3] is the entry at stored position 2.
  ASSERT_EQ(Sel(file, "/settings/Parameters/Parameter[3]/Name/@value"), "Fin count");
  ASSERT_EQ(Sel(file, "/settings/Parameters/Parameter[4]/Name/@value"), "Fin height");
  // The first parameter is damaged; position 2 must still be "Fin count", not the next one.
  const fs::path damaged = dir.path() / "damaged.qjps";
  // A class of 99 makes only this one entry unreadable; the entries around it are untouched.
  ASSERT_EQ(std::system(("xmlstarlet ed -u '/settings/Parameters/Parameter[1]/Class/@value' -v 99 " +
                         file.string() + " > " + damaged.string())
                            .c_str()),
            0);
  CZNQProjectSettings back;
  ASSERT_TRUE(back.LoadFromFile(damaged.wstring()));
  CStudyLoader loader;
  LoadedStudy loaded;
  std::vector<ScenarioPtr> scenarios;
  ASSERT_TRUE(LoadStudy(loader, back, dir.path().wstring(), loaded, scenarios));
  ASSERT_EQ(loaded.leftOut.size(), 1u);
  EXPECT_EQ(loaded.leftOut[0].list, L"Parameter");
  EXPECT_EQ(loaded.leftOut[0].position, 0);
  // The list keeps all five places, with a null where the damaged entry stood. Closing the gap
  // would shift position 2 onto the table's "Fin height".
  ASSERT_EQ(loaded.parameters.size(), 5u);
  EXPECT_FALSE(loaded.parameters[0]);
  // The study's own list has no gap: the damaged "Fin height" is dropped and "Fin count" becomes
  // its first entry.
  ASSERT_EQ(loaded.studyParameters.size(), 1u);
  EXPECT_EQ(loaded.studyParameters[0]->GetNameWithUnits(), b_name());
  ASSERT_EQ(loaded.studyGoals.size(), 3u);
  ASSERT_TRUE(loaded.studyGoals[0]->targetParameter);
  EXPECT_EQ(loaded.studyGoals[0]->targetParameter->GetNameWithUnits(), b_name());
  // The damaged entry belonged to the study's list, so the table keeps both columns and all rows
  // still load.
  EXPECT_EQ(loaded.tableParameters.size(), 2u);
  EXPECT_EQ(scenarios.size(), 5u);
}

// A damaged file can list one table column twice, each row with a value for both. The save
// writes one column per identity, so the load leaves the second one out (noted) and drops its
// values from the rows: the rows then survive the next save and load.
TEST(StudyFileTest, ARepeatedTableColumnIsLeftOutAndTheRowsSurviveTheNextSave) {
  struct Case {
    const wchar_t* list;
    const wchar_t* entry;
  };
  // The same damage is tried on goals and on parameters, as both have columns in the table.
  for (const Case c : {Case{L"Goals", L"Goal"}, Case{L"Parameters", L"Parameter"}}) {
    SCOPED_TRACE(platform::ToUtf8(c.entry));
    TempDir dir;
    Study study(dir.path());
    CZNQProjectSettings root;
    std::vector<std::wstring> failures;
    ASSERT_TRUE(SaveStudy(study.Content(), root, failures));

    // Repeat the first table entry at the end of its list, and give every row a value for it.
    auto& entries = root.m_children[CZNQString(c.list)].at(0).m_children[CZNQString(c.entry)];
    // Skips the study's own entries (Context 0) to reach the first table column. Starting from -1
    // and checking the result keeps an entry without a Context from matching.
    const auto first = std::find_if(entries.begin(), entries.end(), [](const CZNQProjectSettings& e) {
      int context = -1;
      return e.GetInt(L"Context", context) && context == 1;
    });
    ASSERT_NE(first, entries.end());
    // Taken before the copy is appended, so it is the position the copy will have: 6 for goals, 4
    // for parameters.
    const int repeatedAt = static_cast<int>(entries.size());
    // The iterator is not used after this, because growing the vector may invalidate it.
    entries.push_back(CZNQProjectSettings(*first));
    auto& rows = root.m_children[CZNQString(L"Scenarios")].at(0).m_children[CZNQString(L"Scenario")];
    ASSERT_EQ(rows.size(), 5u);
    for (auto& row : rows) {
      auto& values = row.m_children[CZNQString(c.entry)];
      ASSERT_FALSE(values.empty());
      // The copied value goes at the end, matching the place of the repeated column in its list.
      values.push_back(CZNQProjectSettings(values.front()));
    }

    CStudyLoader loader;
    LoadedStudy loaded;
    std::vector<ScenarioPtr> scenarios;
    ASSERT_TRUE(LoadStudy(loader, root, dir.path().wstring(), loaded, scenarios));
    ASSERT_EQ(loaded.leftOut.size(), 1u);
    EXPECT_EQ(loaded.leftOut[0].list, c.entry);
    // The later entry is the one left out, so the original column keeps its position.
    EXPECT_EQ(loaded.leftOut[0].position, repeatedAt);
    EXPECT_EQ(loaded.tableParameters.size(), 2u);
    EXPECT_EQ(loaded.tableGoals.size(), 3u);
    ASSERT_EQ(scenarios.size(), 5u);

    RecordingView view;
    CScenarioTable table(&view);
    Install(loaded, scenarios, table);
    // Only the table comes from the loaded study; the rest of the content is the original, so this
    // save tests the loaded columns and rows.
    StudyContent content = study.Content();
    content.table = &table;
    CZNQProjectSettings saved;
    ASSERT_TRUE(SaveStudy(content, saved, failures));
    // A fresh loader and fresh results, so nothing from the first load can hide a loss in the
    // second.
    CStudyLoader again;
    LoadedStudy reloaded;
    std::vector<ScenarioPtr> rowsBack;
    ASSERT_TRUE(LoadStudy(again, saved, dir.path().wstring(), reloaded, rowsBack));
    EXPECT_TRUE(reloaded.leftOut.empty());
    ASSERT_EQ(rowsBack.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(rowsBack[i]->goalValues.size(), 3u);
      for (int j = 0; j < 3; ++j)
        EXPECT_DOUBLE_EQ(rowsBack[i]->goalValues[j]->value, study.table.GetScenario(i)->goalValues[j]->value);
      EXPECT_EQ(rowsBack[i]->parameterValues.size(), 2u);
    }
  }
}

TEST(StudyFileTest, AScenarioThatCannotBeSavedFailsTheStudySave) {
  TempDir dir;
  Study study(dir.path());
  // Takes away the value object behind the second row's first column, so that row alone has
  // nothing to write for it.
  study.table.GetScenario(1)->parameterValues[0].reset();
  CZNQProjectSettings root;
  std::vector<std::wstring> failures;
  EXPECT_FALSE(SaveStudy(study.Content(), root, failures));
  // The other four rows can be saved and must not be listed, though the save as a whole reports
  // false.
  ASSERT_EQ(failures.size(), 1u);
  // The message counts rows from 1, so table row 1 is named as scenario 2.
  EXPECT_EQ(failures[0], L"scenario 2");
}

}  // namespace
