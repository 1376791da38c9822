// The scenario table through a recording view that refuses on script: view first, change on
// acceptance only, signals after, "ps.info" rewritten where row numbers change.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

#include "run_test_support.h"

using namespace run_test;

namespace {

struct Fixture {
  RecordingView view;
  CScenarioTable table{&view};
  std::vector<std::string> raised;
  std::vector<boost::signals2::scoped_connection> connections;
  Fixture() {
    connections.emplace_back(
        table.ConnectScenarioAdded([this](int i) { raised.push_back("added" + std::to_string(i)); }));
    connections.emplace_back(
        table.ConnectScenarioRemoved([this](int i) { raised.push_back("removed" + std::to_string(i)); }));
    connections.emplace_back(
        table.ConnectScenarioInserted([this](int i) { raised.push_back("inserted" + std::to_string(i)); }));
    connections.emplace_back(
        table.ConnectScenarioChanged([this](int i) { raised.push_back("changed" + std::to_string(i)); }));
    connections.emplace_back(table.ConnectOutputColumnsAdded([this] { raised.push_back("outputAdded"); }));
    connections.emplace_back(
        table.ConnectOutputColumnsRemoved([this] { raised.push_back("outputRemoved"); }));
  }
  ScenarioPtr AddRow() {
    auto s = table.NewScenario();
    table.AddScenario(s);
    return s;
  }
  /// Adds a row whose project files are a new folder "s<i>" under `dir`.
  ScenarioPtr AddRowWithFolder(const std::filesystem::path& dir, int i) {
    auto s = AddRow();
    const auto folder = dir / ("s" + std::to_string(i));
    std::filesystem::create_directory(folder);
    s->projectFiles = boost::make_shared<CProjectFiles>();
    s->projectFiles->folder = folder.wstring();
    return s;
  }
};

TEST(ScenarioTableTest, RefusedColumnsChangeNothing) {
  Fixture f;
  f.view.answers["AddParameterColumn"] = {3};
  f.table.AddParameter(Parameter(L"A"));
  EXPECT_EQ(f.table.GetParameterCount(), 0);
  f.table.AddParameter(Parameter(L"A"));
  EXPECT_EQ(f.table.GetParameterCount(), 1);
  auto row = f.AddRow();
  f.view.answers["AddGoalColumn"] = {11};
  f.table.AddGoal(Goal(L"T"));
  EXPECT_EQ(f.table.GetGoalCount(), 0);
  EXPECT_EQ(row->GoalCount(), 0u);
  EXPECT_TRUE(f.raised == std::vector<std::string>{"added0"});
  f.table.AddGoal(Goal(L"T"));
  EXPECT_EQ(row->GoalCount(), 1u);
  EXPECT_EQ(f.raised.back(), "outputAdded");
  f.view.answers["RemoveGoalColumn"] = {5};
  f.table.RemoveGoal(0);
  EXPECT_EQ(f.table.GetGoalCount(), 1);
  f.table.RemoveGoal(0);
  EXPECT_EQ(row->GoalCount(), 0u);
  EXPECT_EQ(f.raised.back(), "outputRemoved");
}

TEST(ScenarioTableTest, WithoutViewOnlySummaryItemsAreAdded) {
  RecordingView view;
  view.attached = false;
  CScenarioTable table(&view);
  table.AddParameter(Parameter(L"A"));
  table.AddGoal(Goal(L"T"));
  table.AddScenario(table.NewScenario());
  EXPECT_EQ(table.GetParameterCount(), 0);
  EXPECT_EQ(table.GetGoalCount(), 0);
  EXPECT_EQ(table.GetScenarioCount(), 0);
  table.AddSummaryItem(SummaryItem(L"Max T", L"tag1"));
  EXPECT_EQ(table.GetSummaryCount(), 1);
  EXPECT_TRUE(view.calls.empty());
}

TEST(ScenarioTableTest, RefusedSummaryColumnIsTakenBackSoLaterRowsStillMatch) {
  Fixture f;
  auto first = f.AddRow();
  f.view.answers["AddSummaryColumn"] = {3};
  f.table.AddSummaryItem(SummaryItem(L"Max T", L"tag1"));
  EXPECT_EQ(f.table.GetSummaryCount(), 0);
  EXPECT_EQ(first->SummaryCount(), 0u);
  // A later row is accepted by the view because the columns still match.
  f.AddRow();
  EXPECT_EQ(f.table.GetScenarioCount(), 2);
  // The same tag again, now accepted; a different name with that tag is then ignored.
  f.table.AddSummaryItem(SummaryItem(L"Max T", L"tag1"));
  f.table.AddSummaryItem(SummaryItem(L"Other name", L"tag1"));
  EXPECT_EQ(f.table.GetSummaryCount(), 1);
  EXPECT_EQ(f.view.Count("AddSummaryColumn"), 2);
  f.AddRow();
  EXPECT_EQ(f.table.GetScenarioCount(), 3);
}

TEST(ScenarioTableTest, RowsInsertRemoveAndPsInfo) {
  Fixture f;
  TempDir dir;
  f.table.AddParameter(Parameter(L"A"));
  std::vector<ScenarioPtr> rows;
  for (int i = 0; i < 3; ++i) rows.push_back(f.AddRowWithFolder(dir.path(), i));
  auto extra = f.table.NewScenario();
  f.table.InsertScenario(4, extra);  // above the row count: nothing
  EXPECT_EQ(f.table.GetScenarioCount(), 3);
  f.table.InsertScenario(0, extra);
  EXPECT_EQ(f.table.GetScenarioCount(), 4);
  EXPECT_EQ(ReadFile(dir.path() / "s2" / "ps.info"), "index:4\r\nstatus:0\r\npareto:-1\r\n");
  f.table.InsertScenario(4, f.table.NewScenario());  // equal to the row count: appends
  EXPECT_EQ(f.table.GetScenarioCount(), 5);

  CFolderBackups backups(dir.path());
  f.table.SetBackups(&backups);
  f.raised.clear();
  f.view.answers["RemoveRow"] = {3};
  f.table.RemoveScenario(1, true);  // refused: nothing moved, row kept, no signal
  EXPECT_EQ(f.table.GetScenarioCount(), 5);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s0" / "ps.info"));
  EXPECT_EQ(backups.Count(), 0u);
  EXPECT_TRUE(f.raised.empty());
  f.table.RemoveScenario(1, true);  // agreed: the row goes, then its folder is moved aside
  EXPECT_EQ(f.raised, std::vector<std::string>{"removed1"});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s0"));
  EXPECT_EQ(backups.Count(), 1u);
  EXPECT_EQ(ReadFile(dir.path() / "s1" / "ps.info"), "index:2\r\nstatus:0\r\npareto:-1\r\n");
  EXPECT_TRUE(backups.RestoreBackedUpFiles());  // the removal undone on disk brings s0 back whole
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s0" / "ps.info"));

  // A folder that cannot be moved aside (outside the study folder) stays where it is; the
  // agreed removal of its row still happens.
  TempDir elsewhere;
  std::filesystem::create_directory(elsewhere.path() / "x");
  auto outside = f.table.GetScenario(1);
  outside->projectFiles = boost::make_shared<CProjectFiles>();
  outside->projectFiles->folder = (elsewhere.path() / "x").wstring();
  f.raised.clear();
  f.table.RemoveScenario(1, true);
  EXPECT_EQ(f.raised, std::vector<std::string>{"removed1"});
  EXPECT_TRUE(std::filesystem::exists(elsewhere.path() / "x"));
  EXPECT_EQ(backups.Count(), 0u);

  f.table.SetParetoPoint(0, -1);  // unchanged value: nothing
  EXPECT_EQ(f.view.Count("SetParetoPoint"), 0);
  f.table.SetParetoPoint(0, 2);
  EXPECT_EQ(f.view.Count("SetParetoPoint"), 1);

  rows[2]->SetStatus(kSolved);
  const int index = f.table.FindScenarioById(rows[2]->GetId());
  f.table.UpdateScenarioRow(index);
  EXPECT_EQ(f.raised.back(), "changed" + std::to_string(index));
  EXPECT_EQ(ReadFile(dir.path() / "s2" / "ps.info"),
            "index:" + std::to_string(index + 1) + "\r\nstatus:2\r\npareto:-1\r\n");
}

TEST(ScenarioTableTest, ReorderCreateAndClone) {
  Fixture f;
  f.table.AddParameter(Parameter(L"A"));
  auto a = f.AddRow();
  auto b = f.AddRow();
  const int adds = f.view.Count("AddRow");
  f.table.ReorderScenarios({{0, 0}, {1, 1}});
  EXPECT_EQ(f.view.Count("AddRow"), adds);
  f.table.ReorderScenarios({{0, 1}, {1, 0}});
  EXPECT_EQ(f.table.GetScenario(0), b);
  EXPECT_EQ(f.view.Count("AddRow"), adds + 2);

  EXPECT_FALSE(f.table.CreateScenario({}));
  a->SetStatus(kSolved);
  a->GetId();
  f.table.AddScenario(a);  // the same point twice: FindScenarioById gives the first row
  EXPECT_EQ(f.table.FindScenarioById(a->id), 1);
}

TEST(ScenarioTableTest, SurfaceClearedByRowsAndOutputsNotByParameters) {
  Fixture f;
  auto& surface = f.table.GetResponseSurface();
  surface.netHeatFlowText = "fit";
  f.table.AddParameter(Parameter(L"A"));
  EXPECT_EQ(f.table.GetResponseSurfaceChanges(), 0);
  EXPECT_EQ(surface.netHeatFlowText, "fit");
  f.table.AddGoal(Goal(L"T"));
  EXPECT_EQ(f.table.GetResponseSurfaceChanges(), 1);
  EXPECT_TRUE(surface.netHeatFlowText.empty());
  f.AddRow();
  EXPECT_EQ(f.table.GetResponseSurfaceChanges(), 2);
  f.table.UpdateScenarioRow(0);
  EXPECT_EQ(f.table.GetResponseSurfaceChanges(), 2);
  f.table.RemoveParameter(0);
  EXPECT_EQ(f.table.GetResponseSurfaceChanges(), 2);
}

TEST(ScenarioTableTest, ClearMovesAsideAllButKeptFolders) {
  Fixture f;
  TempDir dir;
  CFolderBackups backups(dir.path());
  f.table.SetBackups(&backups);
  f.table.AddParameter(Parameter(L"A"));
  f.table.AddGoal(Goal(L"T"));
  for (int i = 0; i < 3; ++i) f.AddRowWithFolder(dir.path(), i);
  f.table.Clear({1});
  EXPECT_EQ(f.table.GetScenarioCount(), 0);
  EXPECT_EQ(f.table.GetParameterCount(), 0);
  EXPECT_EQ(f.table.GetGoalCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s0"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s1"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s2"));
  EXPECT_TRUE(backups.RestoreBackedUpFiles());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s0"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s2"));
}

}  // namespace

namespace {

TEST(ScenarioTableTest, CloneUpdateOrAddAndCompare) {
  Fixture f;
  auto a = Parameter(L"A", 2.5);
  f.table.AddParameter(a);
  auto t = Goal(L"T");
  f.table.AddGoal(t);
  auto source = f.AddRow();
  source->goalValues[0]->value = 7;
  source->goalValues[0]->state = 1;
  source->SetStatus(kSolved);
  source->projectFiles = boost::make_shared<CProjectFiles>();
  source->GetId();
  auto clone = f.table.CloneScenario(source);
  ASSERT_TRUE(clone);
  EXPECT_NE(clone, source);
  EXPECT_EQ(clone->status, kSolved);
  EXPECT_EQ(clone->id, source->id);
  EXPECT_EQ(clone->projectFiles, source->projectFiles);
  EXPECT_EQ(clone->goalValues[0]->value, 7);
  EXPECT_NE(clone->goalValues[0], source->goalValues[0]);
  EXPECT_EQ(clone->GetCriteriaValue(), clone->goalValues[0]);
  f.table.AddScenario(clone);
  EXPECT_EQ(f.table.FindScenarioById(source->id), 0);
  auto stranger = f.table.NewScenario();
  stranger->RemoveGoalValue(0);
  EXPECT_FALSE(f.table.CloneScenario(stranger));

  // A goal of the same identity updates the column and takes the multi-objective bounds.
  auto again = Goal(L"T");
  again->lowerBound = 3;
  again->lowerBoundOn = true;
  t->constraint1On = t->constraint2On = true;
  const int goalAdds = f.view.Count("AddGoalColumn");
  f.table.AddOrUpdateGoal(again);
  EXPECT_EQ(f.view.Count("AddGoalColumn"), goalAdds);
  EXPECT_EQ(f.view.Count("UpdateGoalColumn"), 1);
  EXPECT_EQ(f.table.GetGoalCount(), 1);
  EXPECT_TRUE(t->lowerBoundOn);
  EXPECT_EQ(t->lowerBound, 3);
  EXPECT_FALSE(t->constraint1On || t->constraint2On);
  f.table.AddOrUpdateGoal(Goal(L"U"));
  EXPECT_EQ(f.table.GetGoalCount(), 2);

  f.table.AddOrUpdateSummaryItem(SummaryItem(L"S", L"s"));
  f.table.AddOrUpdateSummaryItem(SummaryItem(L"S renamed", L"s"));
  EXPECT_EQ(f.table.GetSummaryCount(), 1);
  EXPECT_EQ(f.view.Count("UpdateSummaryColumn"), 1);

  // A column added with its values shows each row's text.
  f.view.calls.clear();
  f.table.AddParameterWithValues(Parameter(L"B", 4));
  EXPECT_EQ(f.view.Count("SetCellText"), 2);

  EXPECT_EQ(f.table.CompareParameters({Parameter(L"A", 2.5), Parameter(L"B", 4)}), 0);
  auto differently = Parameter(L"A", 2.5);
  differently->ChangeVariationKind(vtConst);
  EXPECT_EQ(f.table.CompareParameters({differently, Parameter(L"B", 4)}), 1);
  EXPECT_EQ(f.table.CompareParameters({Parameter(L"A", 2.5)}), 2);
}

}  // namespace

namespace {

// Clearing renumbers only the rows it leaves: a folder kept or moved aside gets no row file from
// the rows' passing removals (each removal used to renumber every row after it).
TEST(ScenarioTableTest, ClearRenumbersOnlyTheRowsItLeaves) {
  Fixture f;
  TempDir dir;
  CFolderBackups backups(dir.path());
  f.table.SetBackups(&backups);
  f.table.AddParameter(Parameter(L"A"));
  for (int i = 0; i < 4; ++i) f.AddRowWithFolder(dir.path(), i);
  f.view.answers["RemoveRow"] = {3};  // the first turn is refused: three rows go, the last stays
  f.table.Clear({1});
  ASSERT_EQ(f.table.GetScenarioCount(), 1);
  EXPECT_EQ(f.table.GetScenario(0)->projectFiles->folder, (dir.path() / "s3").wstring());
  EXPECT_EQ(ReadFile(dir.path() / "s3" / "ps.info"), "index:1\r\nstatus:0\r\npareto:-1\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s1"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s1" / "ps.info"));
  EXPECT_EQ(backups.Count(), 2u);
  ASSERT_TRUE(backups.RestoreBackedUpFiles());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s0" / "ps.info"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s2" / "ps.info"));
}

TEST(ScenarioTableTest, ClearKeepsEachRowsOwnFolderDecisionAfterARefusal) {
  Fixture f;
  TempDir dir;
  CFolderBackups backups(dir.path());
  f.table.SetBackups(&backups);
  f.table.AddParameter(Parameter(L"A"));
  for (int i = 0; i < 3; ++i) f.AddRowWithFolder(dir.path(), i);
  f.view.answers["RemoveRow"] = {3};  // the first removal is refused
  f.table.Clear({0});                 // row 0's folder is to be kept
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s0"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s1"));
  EXPECT_EQ(f.table.GetScenarioCount(), 1);  // the refused turn left one row
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s2"));
  EXPECT_EQ(backups.Count(), 1u);
}

}  // namespace

// Every row goes back to not calculated with its results dropped and is redrawn; a row whose
// calculation runs is left as it is.
TEST(ScenarioTableTest, ResetScenariosStartsEveryRowAfresh) {
  Fixture f;
  f.table.AddParameter(Parameter(L"A"));
  auto solved = f.AddRow();
  auto failed = f.AddRow();
  auto running = f.AddRow();
  solved->SetStatus(kSolved);
  failed->SetStatus(kFailed);
  running->SetStatus(kRunning);
  f.view.calls.clear();
  f.table.ResetScenarios();
  EXPECT_EQ(solved->status, kNotCalculated);
  EXPECT_EQ(failed->status, kNotCalculated);
  EXPECT_EQ(running->status, kRunning);
  EXPECT_EQ(f.view.Count("UpdateRow"), 2);
  // Without a view the rows are reset all the same.
  f.view.attached = false;
  solved->SetStatus(kSolved);
  f.table.ResetScenarios();
  EXPECT_EQ(solved->status, kNotCalculated);
}
