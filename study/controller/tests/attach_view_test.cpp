// Attaching the panel: the order of its steps, the status line that follows every edit of the
// study and of its rows, and the run-count selector that feeds the number of solvers.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "study/controller/headless_view.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/tests/controller_fixture.h"
#include "study/controller/tests/standin_host.h"
#include "study/controller/view_state.h"
#include "study/model/module_strings.h"

using namespace controller_test;

namespace {

// The status line's resource texts as "#id", so a test tells which text it chose; every other
// text stays the built-in one (some are kept once read). While the object lives.
class StatusTags {
 public:
  StatusTags() {
    std::map<int, CZNQString> builtIn;
    for (int id = 0; id < 100000; ++id)
      if (CZNQString text = LoadModuleString(id); !text.IsEmpty()) builtIn[id] = text;
    const std::set<int> tagged = {234,   235,  236,  237,  6359, 6459, 6461, 14106,
                                  46021, 6463, 6477, 6478, 6485, 6486, 6487};
    SetModuleStringSource([builtIn, tagged](int id) {
      if (id == 237) return CZNQString(L"#237:%s");  // takes the list of running rows
      if (tagged.count(id)) return CZNQString(L"#" + std::to_wstring(id));
      const auto it = builtIn.find(id);
      return it == builtIn.end() ? CZNQString() : it->second;
    });
  }
  ~StatusTags() { SetModuleStringSource({}); }
  StatusTags(const StatusTags&) = delete;
  StatusTags& operator=(const StatusTags&) = delete;
};

class TaggedStrings : public ::testing::Test {
 protected:
  void SetUp() override { tags.emplace(); }
  void TearDown() override { tags.reset(); }
  std::optional<StatusTags> tags;
};

// The gated design with its texts tagged.
class RunningRows : public GatedDesignTest {
 protected:
  void SetUp() override {
    tags.emplace();
    GatedDesignTest::SetUp();
  }
  void TearDown() override {
    GatedDesignTest::TearDown();
    tags.reset();
  }
  std::optional<StatusTags> tags;
};

// Index of the first call whose name starts with op; the call count when there is none.
std::size_t FirstCall(const std::vector<std::string>& calls, const std::string& op) {
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].rfind(op, 0) == 0) return i;
  return calls.size();
}

}  // namespace

using AttachView = TaggedStrings;

TEST_F(AttachView, StepsRunInTheirOrder) {
  CHeadlessStudyView view;
  view.journal.recording = true;
  // The product's host runs four solvers at once.
  auto app = boost::make_shared<StandinApp>();
  app->solverLimit = 4;
  const auto study = OpenedStudy(app);
  ASSERT_TRUE(study);
  study->SetUI(&view);
  const auto& calls = view.journal.calls;
  const std::vector<std::string> order = {"SetButtonState",  "SetStudyType", "SetAllowAll", "UpdateTabs",
                                          "SetProgressText", "SetRunCount",  "SetMaxRuns"};
  for (std::size_t i = 1; i < order.size(); ++i) {
    ASSERT_LT(FirstCall(calls, order[i]), calls.size()) << order[i] << " never called";
    EXPECT_LT(FirstCall(calls, order[i - 1]), FirstCall(calls, order[i]))
        << order[i - 1] << " before " << order[i];
  }
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetRunCount(4)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetMaxRuns(1)"), calls.end());
  // Stop is off until a run starts; the cell-summary command is always on.
  EXPECT_FALSE(view.buttonEnabled[btnStop]);
  EXPECT_TRUE(view.buttonEnabled[btnAddCellSummary]);
  EXPECT_FALSE(view.buttonEnabled[btnResponseSurfaceViewer]);
  EXPECT_EQ(view.progressText, L"#234");  // nothing in the study yet
  study->ReleaseUI();
}

TEST_F(AttachView, EditsOfTheStudyAndItsRowsRenewTheStatusLine) {
  StudyOnHeadlessView s;
  EXPECT_EQ(s.view.progressText, L"#234");
  const auto a = Discrete(L"A", {1, 2});
  const struct {
    const char* what;
    std::function<void()> edit;
    std::optional<std::wstring> expected;
  } steps[] = {
      {"parameter added", [&] { s.definition().AddParameter(a); }, L"#235"},
      {"goal added", [&] { s.definition().AddGoal(Goal(L"Tmax")); }, L"#236"},
      {"parameter row re-sent", [&] { s.definition().UpdateParameterRow(0); }, L"#236"},
      // Rows for the table's own edits (what the status says of them is not asked here).
      {"rows made", [&] { s.study->RebuildScenarioTable(1, 0); }, std::nullopt},
      {"row changed", [&] { s.table().UpdateScenarioRow(0); }, L"#236"},
      {"row edited", [&] { s.table().NotifyScenarioEdited(1); }, L"#236"},
      {"row inserted", [&] { s.table().InsertScenario(0, s.table().NewScenario()); }, L"#236"},
      {"row removed", [&] { s.table().RemoveScenario(0, false); }, L"#236"},
      {"row added", [&] { s.table().AddScenario(s.table().NewScenario()); }, L"#236"},
  };
  for (const auto& step : steps) {
    s.view.progressText = L"stale";
    step.edit();
    if (step.expected) {
      EXPECT_EQ(s.view.progressText, *step.expected) << step.what;
    }
  }
}

TEST_F(RunningRows, WhileRunningTheStatusLineListsTheRunningRows) {
  CScenarioTable& table = study->GetScenarioTable();
  study->SetMaxSolvers(2);
  // One core each, so that two rows run at once on this computer.
  for (int r = 0; r < table.GetScenarioCount(); ++r) table.GetScenario(r)->SetCpuLimit(1);
  table.GetScenario(1)->externalPoint = true;  // a design point is named as one
  study->OnButton(btnRun);
  ASSERT_TRUE(study->IsRunning());
  study->OnRunFinished();
  EXPECT_EQ(view.progressText, L"#237:#6461 1, #46021 2");
  // Nothing running any more while the run goes on: the plain calculating text.
  for (int r = 0; r < table.GetScenarioCount(); ++r) table.GetScenario(r)->SetStatus(kNotCalculated);
  study->OnRunFinished();
  EXPECT_EQ(view.progressText, L"#6359");
  // The two started rows stopped, the run ends: the study is ready again.
  for (int r : {0, 1}) table.GetScenario(r)->SetStatus(kRunning);
  study->StopCalculation(0);
  ASSERT_TRUE(Pump([this] { return !study->IsRunning() && core->LiveCalculations() == 0; }));
  study->OnRunFinished();
  EXPECT_EQ(view.progressText, L"#236");
}

TEST_F(AttachView, CharacterizationStatusWithoutHostProjectNamesTheProblem) {
  StudyOnHeadlessView s;
  s.study->SetStudyMode(modeCharacterization);
  s.definition().AddParameter(Discrete(L"A", {1, 2}));
  // No host project: the arms query answers 4, whose message is the first of kind 1.
  EXPECT_EQ(s.view.progressText, L"#6478");
  CZNQString text;
  EXPECT_FALSE(s.study->GetCharacterizationStatus(text));
  EXPECT_EQ(text, CZNQString(L"#6478"));
}

TEST(CharacterizationErrorText, KindAndFamilyByBits) {
  const struct {
    unsigned code;
    int id;
  } table[] = {
      {0, 0},       {0x100, 0},    {0x10, 0},     {0x01, 6478},  {0x04, 6478},
      {0x20, 6478}, {0x40, 6478},  {0x08, 6477},  {0x0A, 6477},  {0x02, 6463},
      {0x80, 6463}, {0x101, 6486}, {0x108, 6485}, {0x182, 6487}, {0x0D, 6478},
  };
  for (const auto& row : table) EXPECT_EQ(CharacterizationErrorTextId(row.code), row.id) << row.code;
}

TEST(RunCountSelector, ChoiceIsReadOnceAndDroppedOnChange) {
  StudyOnHeadlessView s;
  int events = 0;
  boost::signals2::scoped_connection c = s.study->ConnectRunEvent([&] { ++events; });
  EXPECT_EQ(s.study->GetMaxSolvers(), 1);
  // The host gave no limit: the selector still offers one run.
  EXPECT_EQ(s.view.runCount, 1);
  s.view.SetRunCount(6);
  // Set behind the controller's back: the kept answer stands.
  ASSERT_EQ(s.view.SetMaxRuns(5), 0);
  EXPECT_EQ(s.study->GetMaxSolvers(), 1);
  // The user's choice is reported: the cache goes and the run controllers hear of it.
  ASSERT_EQ(s.view.ChooseMaxRuns(3), 0);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(s.study->GetMaxSolvers(), 3);
  // A count the selector offers is shown there and read back.
  s.study->SetMaxSolvers(2);
  EXPECT_EQ(s.view.maxRuns, 2);
  EXPECT_EQ(s.study->GetMaxSolvers(), 2);
  // One it does not offer stays the study's own.
  s.study->SetMaxSolvers(9);
  EXPECT_EQ(s.view.maxRuns, 2);
  EXPECT_EQ(s.study->GetMaxSolvers(), 9);
}

TEST(RunCountSelector, HostLimitIsAskedUntilItAnswers) {
  CHeadlessStudyView view;
  auto app = boost::make_shared<StandinApp>();
  const auto study = OpenedStudy(app);
  ASSERT_TRUE(study);
  EXPECT_EQ(study->GetHostSolverLimit(), 0);
  app->solverLimit = 3;
  EXPECT_EQ(study->GetHostSolverLimit(), 3);
  app->solverLimit = 7;
  EXPECT_EQ(study->GetHostSolverLimit(), 3);
  EXPECT_EQ(app->limitAsked, 2);
  study->SetUI(&view);
  EXPECT_EQ(view.runCount, 3);
  study->ReleaseUI();
}

TEST(TabsForStudyMode, ScenarioTabFollowsTheStudyContents) {
  const struct {
    VaristadMode mode;
    bool parameter, goal;
    bool shown;
  } table[] = {
      {modeDesignOfExperiments, false, false, false},
      {modeDesignOfExperiments, true, false, true},
      {modeExternalOptimizer, true, false, false},
      {modeExternalOptimizer, true, true, true},
      {modeCalibration, true, true, true},
      {modeCalibration, true, false, false},
      {modeGoalOptimization, true, true, false},  // no target goal
      {modeVANTOR, true, false, true},
      // Without a host project the arms check fails, so the scenarios stay hidden.
      {modeCharacterization, true, true, false},
  };
  for (const auto& row : table) {
    StudyOnHeadlessView s;
    if (row.parameter) s.definition().AddParameter(Discrete(L"A", {1, 2}));
    if (row.goal) s.definition().AddGoal(Goal(L"Tmax"));
    // Start from the opposite, so the rule has to say it.
    s.view.shownTabs.clear();
    if (!row.shown) s.view.shownTabs.insert(tabScenarios);
    s.study->SetStudyMode(row.mode);
    EXPECT_EQ(s.view.shownTabs.count(tabScenarios) == 1, row.shown) << "mode " << row.mode;
  }
}
