// The command switch: ignored values, row insertion and moves, the shared hide-non-optimal
// state, and the run command's refusals.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "flyout_control_fakes.h"
#include "platform/base/text.h"
#include "standin_host.h"
#include "study/controller/controller_strings.h"
#include "study/controller/flyouts/study_flyouts.h"

using namespace controller_test;
using namespace flyout_test;
using Table = std::vector<std::vector<double>>;

TEST(CommandDispatch, IgnoredValuesChangeNothing) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.view.journal.recording = true;
  for (int value : {17, 22, 32, 48, -1, 1000}) s.study->OnButton(static_cast<VaristadButton>(value));
  EXPECT_TRUE(s.view.journal.calls.empty());
  EXPECT_EQ(s.table().GetScenarioCount(), 6);
}

TEST(CommandDispatch, InsertGoesAfterTheSelectedRowOrToTheEnd) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.view.table.selectedRows = {1};
  s.study->OnButton(btnInsertScenario);
  EXPECT_EQ(s.table().GetScenarioCount(), 7);
  EXPECT_EQ(Rows(s.table())[2], (std::vector<double>{1, 10}));  // a new row holds the current values
  EXPECT_TRUE(s.study->scenariosEdited);
  s.view.table.selectedRows = {0, 1};
  s.study->OnButton(btnInsertScenario);
  EXPECT_EQ(s.table().GetScenarioCount(), 7);  // two rows selected: nothing
  s.view.table.selectedRows.clear();
  s.study->OnButton(btnInsertScenario);
  EXPECT_EQ(s.table().GetScenarioCount(), 8);
}

TEST(CommandDispatch, MovesShiftTheSelectedBlockAndStopAtTheEnds) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.view.table.selectedRows = {1, 2};
  s.study->OnButton(btnMoveScenariosUp);
  EXPECT_EQ(Rows(s.table()), (Table{{1, 20}, {1, 30}, {1, 10}, {2, 10}, {2, 20}, {2, 30}}));
  s.view.table.selectedRows = {0};
  s.study->OnButton(btnMoveScenariosUp);
  EXPECT_EQ(Rows(s.table())[0], (std::vector<double>{1, 20}));
  s.view.table.selectedRows = {5};
  s.study->OnButton(btnMoveScenariosDown);
  EXPECT_EQ(Rows(s.table())[5], (std::vector<double>{2, 30}));
  s.view.table.selectedRows = {3, 4};
  s.study->OnButton(btnMoveScenariosDown);
  EXPECT_EQ(Rows(s.table()), (Table{{1, 20}, {1, 30}, {1, 10}, {2, 30}, {2, 10}, {2, 20}}));
  EXPECT_EQ(s.view.table.rows.size(), 6u);
}

TEST(CommandDispatch, HideNonOptimalIsSharedByEveryStudyOfTheProcess) {
  CParametricStudyDlg::s_hideNonOptimal = true;
  StudyOnHeadlessView first;
  first.view.policy.AnswerAll(-1, mbrYes);
  first.study->SetStudyMode(modeExternalOptimizer);
  first.study->OnButton(btnHideNonOptimal);
  EXPECT_TRUE(first.view.table.hideNonOptimal);
  EXPECT_TRUE(first.table().IsParetoOnly()) << "the table keeps the flag for its export";
  first.study->OnButton(btnHideNonOptimal);
  EXPECT_FALSE(first.view.table.hideNonOptimal);
  EXPECT_FALSE(first.table().IsParetoOnly());
  first.study->OnButton(btnHideNonOptimal);
  EXPECT_TRUE(first.view.table.hideNonOptimal);

  StudyOnHeadlessView second;
  second.view.policy.AnswerAll(-1, mbrYes);
  second.study->SetStudyMode(modeVANTOR);
  second.view.table.hideNonOptimal = true;
  second.study->OnButton(btnHideNonOptimal);
  EXPECT_FALSE(second.view.table.hideNonOptimal);  // the shared state says show

  StudyOnHeadlessView whatIf;
  const bool before = CParametricStudyDlg::s_hideNonOptimal;
  whatIf.study->OnButton(btnHideNonOptimal);
  EXPECT_EQ(CParametricStudyDlg::s_hideNonOptimal, before);
  CParametricStudyDlg::s_hideNonOptimal = true;
}

TEST(CommandDispatch, FlyoutsOpenOneAtATime) {
  StudyOnHeadlessView s;
  PanesView panel;
  s.study->SetUI(&panel);
  s.study->OnButton(btnAddDimensions);
  ASSERT_NE(dynamic_cast<CAddDimensionFlyoutDlg*>(s.study->GetOpenFlyout()), nullptr);
  EXPECT_TRUE(panel.panes[paneInput].shown);
  s.study->OnButton(btnComputers);
  ASSERT_NE(dynamic_cast<CAddComputerFlyoutDlg*>(s.study->GetOpenFlyout()), nullptr);
  EXPECT_TRUE(panel.panes[paneScenarios].shown);
  EXPECT_FALSE(panel.panes[paneInput].shown) << "opening the second closed the first";
  s.study->OnTabActivated(tabInput);
  EXPECT_EQ(s.study->GetOpenFlyout(), nullptr);
  EXPECT_FALSE(panel.panes[paneScenarios].shown);
  s.study->SetUI(&s.view);
}

TEST(CommandDispatch, GoalOptimisationTakesOneParameterOnly) {
  StudyOnHeadlessView s;
  s.study->SetStudyMode(modeGoalOptimization);
  s.definition().AddParameter(Discrete(L"A", {1, 2}));
  s.study->OnButton(btnAddDimensions);
  EXPECT_EQ(s.study->GetOpenFlyout(), nullptr);
  ASSERT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(s.view.messages[0].text, ControllerText(controller_strings::kOneParameterOnly).str());
}

TEST(CommandDispatch, RunRefusals) {
  using namespace controller_strings;
  // Opened by a product with no document open: there is no project to run.
  auto app = boost::make_shared<StandinApp>();
  const auto unbound = OpenedStudy(app);
  ASSERT_TRUE(unbound);
  CHeadlessStudyView view;
  unbound->SetUI(&view);
  unbound->GetStudyDefinition().AddParameter(Discrete(L"A", {1, 2}));
  unbound->GetStudyDefinition().AddGoal(Goal(L"Tmax"));
  unbound->RebuildScenarioTable(1, 0);
  unbound->OnButton(btnRun);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].text, ControllerText(kCannotStartRun).str());
  unbound->ReleaseUI();

  // A study name the host refuses.
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.study->SetStudyModeNames({0}, {CZNQString(L"bad@name")}, {}, {}, true, false);
  s.study->OnButton(btnRun);
  ASSERT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(s.view.messages[0].text, ControllerText(kBadStudyName).str());
  EXPECT_FALSE(s.study->IsRunning());
}

class RunOnTheHeatsink : public StandinStudyTest {};

TEST_F(RunOnTheHeatsink, AStudyThatDoesNotMatchTheProjectAsksBeforeItRunsAndNoRunsNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy(standin::SolverMode::kInline));
  core->AddAllowedRoot(study->HostDataFolder());
  // A parameter of a feature the project does not have.
  study->GetStudyDefinition().AddParameter(Discrete(L"A", {1, 2}));
  study->GetStudyDefinition().AddGoal(Goal(L"Tmax"));
  study->RebuildScenarioTable(1, 0);
  view.messages.clear();
  study->OnButton(btnRun);  // the safe answer is No
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].options, mboYesNo);
  for (const wchar_t* missing : {L"A(Owner)", L"Tmax"})
    EXPECT_NE(view.messages[0].text.find(missing), std::wstring::npos)
        << platform::ToUtf8(view.messages[0].text);
  EXPECT_FALSE(study->IsRunning());
  EXPECT_EQ(study->GetStudyDefinition().GetParameterCount(), 1) << "nothing removed";
}

TEST(CommandDispatch, RunStartsTheRunControllerAndRowsFailWithoutASolver) {
  // A study no product core opened has no project to copy: every row fails to start.
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  int runStarting = 0;
  auto c = s.study->ConnectRunStarting([&] { ++runStarting; });
  s.study->OnButton(btnRun);
  EXPECT_EQ(runStarting >= 1, true);
  EXPECT_FALSE(s.study->IsRunning());
  for (int r = 0; r < s.table().GetScenarioCount(); ++r) {
    EXPECT_GE(s.table().GetScenario(r)->status, kFailedCode0) << r;
  }
  for (const auto& m : s.view.messages) ADD_FAILURE() << platform::ToUtf8(m.text);
}

TEST(CommandDispatch, VariationKindSwitchesBringBackWhatWasEnteredForAKind) {
  StudyOnHeadlessView s;
  auto a = Discrete(L"A", {1, 2, 5});
  s.definition().AddParameter(a);
  s.view.selectedParameters = {0};
  // The kind the parameter already has: its editor opens, the variation stays.
  s.study->OnButton(btnVariationDiscrete);
  EXPECT_TRUE(s.study->HasOpenFlyout());
  EXPECT_EQ(s.study->GetEditedParameter(), a);
  EXPECT_EQ(a->GetVariationKind(), vtDiscrete);
  EXPECT_EQ(a->GetValueCount(), 3);

  s.study->OnButton(btnVariationMinMax);
  EXPECT_EQ(a->GetVariationKind(), vtMinMax);
  EXPECT_EQ(s.study->GetEditedParameter(), a);
  s.study->OnButton(btnVariationDiscrete);
  EXPECT_EQ(a->GetVariationKind(), vtDiscrete);
  auto values = a->GetValues();
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(boost::dynamic_pointer_cast<CNumericParamValue>(values[2])->GetDouble(), 5);

  // Another flyout ends the edit: a later switch opens the selected parameter's editor anew.
  s.study->OnButton(btnComputers);
  EXPECT_FALSE(s.study->GetEditedParameter());
}

TEST(CommandDispatch, OpenStudyFileThatCannotBeLoadedSaysWhy) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  EXPECT_FALSE(s.study->OpenStudyFile(L"/nonexistent-folder/none.qjps"));
  ASSERT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(s.view.messages[0].options, mboErrorIcon);
  EXPECT_EQ(s.view.messages[0].text.rfind(ControllerText(controller_strings::kStudyFileNotLoaded).str(), 0),
            0u);
  EXPECT_GT(s.view.messages[0].text.size(),
            ControllerText(controller_strings::kStudyFileNotLoaded).str().size() + 1);
  EXPECT_EQ(s.table().GetScenarioCount(), 6);
}

using DuringARun = GatedDesignTest;

TEST_F(DuringARun, LoadsModeChangesAndRebuildsAreRefusedBeforeAnyQuestion) {
  CScenarioTable& table = study->GetScenarioTable();
  znq_shared_array<char> bytes;
  ASSERT_EQ(study->SaveSettings(bytes), 0);
  // The last row has results; the solvers of the rows started keep them running.
  const ScenarioPtr last = table.GetScenario(table.GetScenarioCount() - 1);
  for (auto& goal : last->goalValues) goal->state = 1;
  last->SetStatus(kSolved);
  study->OnButton(btnRun);
  ASSERT_TRUE(study->IsRunning());
  view.messages.clear();
  EXPECT_EQ(study->LoadSettings(bytes), 3);
  EXPECT_EQ(study->ConfirmScenarioReset(1), 2);
  view.journal.calls.clear();
  view.journal.recording = true;
  study->SetStudyMode(modeWhatIf);
  view.journal.recording = false;
  EXPECT_EQ(study->GetStudyMode(), modeDesignOfExperiments);
  EXPECT_EQ(view.journal.calls,
            std::vector<std::string>{"SetStudyType(" + std::to_string(modeDesignOfExperiments) + ")"})
      << "the panel is told the mode that stays";
  study->OnButton(btnRefreshScenarios);
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(last->HasResults());
  bool busy = false;
  study->QueryClose(busy);
  EXPECT_TRUE(busy);
  study->OnButton(btnStop);
  EXPECT_TRUE(study->GetRunController().IsStopRequested());
}

// The run prepares the comparison first: the rows it calculates get new identities (the
// comparer takes their new results for new projects), the rows it leaves keep theirs, and the
// comparison is stored in the study folder before any solver runs.
TEST_F(DuringARun, TheRunGivesTheRowsItCalculatesNewIdentitiesAndStoresTheComparisonFirst) {
  namespace fs = std::filesystem;
  CScenarioTable& table = study->GetScenarioTable();
  const int count = table.GetScenarioCount();
  ASSERT_GE(count, 4);
  const ScenarioPtr kept = table.GetScenario(count - 1), recalculated = table.GetScenario(count - 2),
                    fresh = table.GetScenario(0), active = table.GetScenario(1);
  for (const auto& row : {kept, recalculated, active}) {
    for (auto& goal : row->goalValues) goal->state = 1;
    row->SetStatus(kSolved);
  }
  recalculated->runOptions.Recalculate = true;
  // A row still running from before is not to be calculated, but its results will change: it
  // gets a new identity as well.
  active->SetStatus(kRunning);
  const CZNQString keptId = kept->GetId(), recalculatedId = recalculated->GetId(), freshId = fresh->GetId(),
                   activeId = active->GetId();
  const fs::path stored = dir / "doc" / "heatsink" / "study" / "compare_session.json";
  fs::remove(stored);
  study->OnButton(btnRun);
  ASSERT_TRUE(study->IsRunning());
  EXPECT_EQ(kept->GetId(), keptId);
  EXPECT_NE(recalculated->GetId(), recalculatedId);
  EXPECT_NE(fresh->GetId(), freshId);
  EXPECT_NE(active->GetId(), activeId);
  EXPECT_TRUE(fs::exists(stored)) << "the comparison is stored in the study folder before the run";
  ReleaseStudyGates(table);
}

// Opening a row's results needs the comparer: without a compare session every row, solved or
// not, answers 12 and nothing of the row changes.
TEST(OpenScenarioResults, WithoutACompareSessionEveryRowAnswersTwelve) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  ASSERT_EQ(s.table().GetScenarioCount(), 6);
  ASSERT_FALSE(s.study->GetCompareSession()) << "no product core, no comparer";
  const ScenarioPtr solved = s.table().GetScenario(1);
  solved->SetStatus(kSolved);
  for (std::uint64_t row : {0u, 1u, 5u, 6u})
    EXPECT_EQ(s.study->OpenScenarioResults(row, nullptr), study_result::kNoCompareOrScenario) << row;
  EXPECT_EQ(study_result::kNoCompareOrScenario, 12);
  EXPECT_FALSE(solved->projectFiles);
}

TEST(CommandDispatch, CancelRestoresTheVariationOfTheFirstSwitchAndOkKeepsTheNewKind) {
  StudyOnHeadlessView s;
  auto a = Discrete(L"A", {1, 2, 5});
  s.definition().AddParameter(a);
  s.view.selectedParameters = {0};
  s.study->OnButton(btnVariationMinMax);
  EXPECT_FALSE(s.view.parameterListEnabled);  // locked while the edit runs
  s.study->OnButton(btnVariationMinMaxN);
  EXPECT_EQ(a->GetVariationKind(), vtMinMaxN);
  s.study->CloseParameterEdit(false);
  EXPECT_TRUE(s.view.parameterListEnabled);
  EXPECT_FALSE(s.study->GetEditedParameter());
  ASSERT_EQ(a->GetVariationKind(), vtDiscrete);
  auto values = a->GetValues();
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(boost::dynamic_pointer_cast<CNumericParamValue>(values[2])->GetDouble(), 5);
  EXPECT_FALSE(s.study->definitionChanged);

  // Closed by a tab change, the edit is not applied either.
  s.study->OnButton(btnVariationMinMax);
  s.study->OnTabActivated(tabOutput);
  EXPECT_EQ(a->GetVariationKind(), vtDiscrete);

  s.study->OnButton(btnVariationConst);
  s.study->CloseParameterEdit(true);
  EXPECT_EQ(a->GetVariationKind(), vtConst);
  EXPECT_TRUE(s.study->definitionChanged);
  EXPECT_TRUE(s.study->constantChanged);
  EXPECT_EQ(s.study->OpenEditFlyouts(), 0);
}

TEST(CommandDispatch, AModeChangeDropsTheParametersTheModeRefusesAndGivesTheOthersItsKind) {
  StudyOnHeadlessView s;
  s.view.policy.AnswerAll(-1, mbrYes);
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"), L"{F-N}", L"Body");
  def.Name = L"Count";
  def.Type = 7;
  auto count = CNumericParameter::Create(
      def, CNumber(znq_units::kind_length, Units()),
      {CNumericParameter::INTEGER, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, 2, vtDiscrete);
  auto real = Discrete(L"Height", {1, 2});
  s.definition().AddParameter(count);
  s.definition().AddParameter(real);
  s.definition().AddGoal(Goal(L"Tmax"));
  s.definition().AddGoal(Goal(L"Drop"));

  s.study->SetStudyMode(modeDesignOfExperiments);
  ASSERT_EQ(s.definition().GetParameterCount(), 1);
  EXPECT_EQ(s.definition().GetParameter(0), real);
  EXPECT_EQ(real->GetVariationKind(), vtMinMax);
  EXPECT_EQ(s.view.parameters.size(), 1u);  // the list lost the refused row too

  // A goal optimisation keeps one goal; the engine's mode its own range kind.
  s.study->SetStudyMode(modeGoalOptimization);
  EXPECT_EQ(s.definition().GetGoalCount(), 1);
  s.study->SetStudyMode(modeVANTOR);
  EXPECT_EQ(real->GetVariationKind(), vtVANTORMinMax);
  // A characterization has no goals.
  s.study->SetStudyMode(modeCharacterization);
  EXPECT_EQ(s.definition().GetGoalCount(), 0);
}

TEST(CommandDispatch, SelectionChangesSetTheInputAndOutputButtons) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.view.selectedParameters = {0};
  s.study->OnParameterSelectionChanged();
  EXPECT_TRUE(s.view.buttonEnabled[btnEditParameter]);
  s.view.selectedParameters = {0, 1};
  s.study->OnParameterSelectionChanged();
  EXPECT_FALSE(s.view.buttonEnabled[btnEditParameter]);
  EXPECT_TRUE(s.view.buttonEnabled[btnRemoveParameters]);
  EXPECT_TRUE(s.view.buttonEnabled[btnCombineParameters]);
  s.view.output.selectedGoals = {0};
  s.study->OnGoalSelectionChanged();
  EXPECT_TRUE(s.view.buttonEnabled[btnRemoveOutputRows]);
  s.view.output.selectedGoals.clear();
  s.study->OnGoalSelectionChanged();
  EXPECT_FALSE(s.view.buttonEnabled[btnRemoveOutputRows]);
}

// The output tab's remove command: the selected goal rows go one at a time; when that ran to its
// end (also with none selected) and again after the summary rows, the goals are marked changed
// and the output tab's buttons, the run's buttons and the add-goals button are set again. A
// selection that cannot be read again while goals are removed ends the command there.
TEST(CommandDispatch, RemovingOutputRowsRefreshesTheButtonsThatFollowTheOutputs) {
  struct Case {
    const char* what;
    std::vector<int> selected;
    std::vector<long> selectionReads;  // answers of the goal list's selection reads
    int goalsLeft;
    bool changed;
    bool laterSteps;
  };
  const Case cases[] = {
      {"nothing selected", {}, {}, 2, true, true},
      {"one goal selected", {0}, {}, 1, true, true},
      {"both goals selected", {0, 1}, {}, 0, true, true},
      {"the selection cannot be read again", {0, 1}, {0, 3}, 1, false, false},
      {"the selection cannot be read at all", {0}, {3}, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StudyOnHeadlessView s;
    s.WhatIf2x3();
    s.definition().AddGoal(Goal(L"Tmin"));
    ASSERT_EQ(s.definition().GetGoalCount(), 2);
    s.study->goalsChanged = false;
    s.view.output.selectedGoals = std::set<int>(c.selected.begin(), c.selected.end());
    if (!c.selectionReads.empty()) s.view.journal.Refuse("output.GetSelectedGoals", c.selectionReads);
    s.view.journal.calls.clear();
    s.view.journal.recording = true;
    s.study->OnButton(btnRemoveOutputRows);
    s.view.journal.recording = false;
    EXPECT_EQ(s.definition().GetGoalCount(), c.goalsLeft);
    EXPECT_EQ(s.study->goalsChanged, c.changed);
    const auto& calls = s.view.journal.calls;
    const auto set = [&](VaristadButton button) {
      const std::string lead = "SetButtonState(" + std::to_string(button) + ",";
      return std::any_of(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(lead, 0) == 0; });
    };
    for (const VaristadButton button : {btnRemoveOutputRows, btnRun, btnAddGoals})
      EXPECT_EQ(set(button), c.changed) << button;
    EXPECT_EQ(s.view.journal.Count("output.GetSelectedSummaryItems") > 0, c.laterSteps);
  }
}

// A change of the study mode: the panel is told the new mode, then the parameters the mode does
// not take go, then every parameter's row is sent again (also a row already of the mode's
// kind), and only then is the study trimmed to what the mode supports. A characterization
// drops its goals all at once. Without a panel nothing changes.
TEST(CommandDispatch, AModeChangeSendsEveryRowAgainBeforeItTrims) {
  const auto index = [](const std::vector<std::string>& calls, const std::string& call) {
    return std::distance(calls.begin(), std::find(calls.begin(), calls.end(), call));
  };
  {
    StudyOnHeadlessView s;
    s.WhatIf2x3();
    s.view.policy.AnswerAll(-1, mbrYes);
    s.study->SetStudyMode(modeDesignOfExperiments);
    ASSERT_EQ(s.study->GetStudyMode(), modeDesignOfExperiments);
    s.view.journal.calls.clear();
    s.view.journal.recording = true;
    // Both parameters already vary over a range, as a goal optimisation's do.
    s.study->SetStudyMode(modeGoalOptimization);
    s.view.journal.recording = false;
    ASSERT_EQ(s.study->GetStudyMode(), modeGoalOptimization);
    const auto& calls = s.view.journal.calls;
    const auto told = index(calls, "SetStudyType(" + std::to_string(modeGoalOptimization) + ")");
    const auto row0 = index(calls, "SetParameter(0)");
    const auto row1 = index(calls, "SetParameter(1)");
    const auto trimmed = index(calls, "RemoveParameter(1)");
    ASSERT_LT(trimmed, static_cast<long>(calls.size())) << "a goal optimisation keeps one parameter";
    EXPECT_LT(told, row0);
    EXPECT_LT(row0, trimmed);
    EXPECT_LT(row1, trimmed);
    EXPECT_EQ(s.definition().GetParameterCount(), 1);
  }
  {
    StudyOnHeadlessView s;
    s.WhatIf2x3();
    s.definition().AddGoal(Goal(L"Tmin"));
    s.view.policy.AnswerAll(-1, mbrYes);
    s.view.journal.recording = true;
    s.study->SetStudyMode(modeCharacterization);
    s.view.journal.recording = false;
    ASSERT_EQ(s.study->GetStudyMode(), modeCharacterization);
    EXPECT_EQ(s.definition().GetGoalCount(), 0);
    EXPECT_EQ(s.view.journal.Count("output.RemoveAllGoals"), 1);
    EXPECT_EQ(s.view.journal.Count("output.RemoveGoal("), 0);
  }
  {
    StudyOnHeadlessView s;
    s.WhatIf2x3();
    s.study->ReleaseUI();
    s.study->SetStudyMode(modeDesignOfExperiments);
    EXPECT_EQ(s.study->GetStudyMode(), modeWhatIf) << "no panel, no change";
  }
}
