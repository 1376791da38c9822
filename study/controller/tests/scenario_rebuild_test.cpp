// The scenario table rebuild on the windowless panel: what-if rows as the ordered product of
// the parameters' values, groups advancing together, solved rows kept where they belong, the
// question asked before results go (and No keeping them), and the scenario cap.
#include <gtest/gtest.h>

#include <limits>

#include "controller_fixture.h"
#include "study/controller/controller_strings.h"
#include "study/controller/scenario_count.h"

using namespace controller_test;
using Table = std::vector<std::vector<double>>;

// The first parameter has 2 values and the second 3. A row's index is 3 times the index of the
// first value plus the index of the second, so (2, 20) is row 3 * 1 + 1 = 4. The later tests
// choose rows to solve by this rule.
TEST(ScenarioRebuild, WhatIfTwoByThreeGivesSixRowsLastColumnFastest) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  EXPECT_EQ(Rows(s.table()), (Table{{1, 10}, {1, 20}, {1, 30}, {2, 10}, {2, 20}, {2, 30}}));
  // The panel holds the same rows and columns.
  EXPECT_EQ(s.view.table.rows.size(), 6u);
  EXPECT_EQ(s.view.table.parameterColumns.size(), 2u);
  EXPECT_EQ(s.view.table.goalColumns.size(), 1u);
  EXPECT_EQ(s.view.table.updateDepth, 0);  // redraw suspended and resumed
  EXPECT_TRUE(s.view.messages.empty());    // nothing to lose: nothing asked
}

// Two parameters of three values would give 3 x 3 = 9 rows on their own. As a group they share one
// position, so the first values go together, then the second ones, and 3 rows remain.
TEST(ScenarioRebuild, GroupMembersAdvanceTogether) {
  StudyOnHeadlessView s;
  auto a = Discrete(L"A", {1, 2, 3});
  auto b = Discrete(L"B", {10, 20, 30});
  s.definition().AddParameter(a);
  s.definition().AddParameter(b);
  s.view.selectedParameters = {0, 1};
  s.study->OnButton(btnCombineParameters);
  // Checked before the rebuild, so a failed grouping is reported as such and not as a wrong number
  // of rows.
  ASSERT_TRUE(s.definition().FindOwnerGroup(a));
  s.study->RebuildScenarioTable(1, 0);
  EXPECT_EQ(Rows(s.table()), (Table{{1, 10}, {2, 20}, {3, 30}}));
}

// With 3 values against 4, the last value would have no partner. The command has to explain this
// and leave both parameters in the study as they were.
TEST(ScenarioRebuild, CombiningDifferentValueCountsIsRefused) {
  StudyOnHeadlessView s;
  s.definition().AddParameter(Discrete(L"A", {1, 2, 3}));
  s.definition().AddParameter(Discrete(L"B", {1, 2, 3, 4}));
  s.view.selectedParameters = {0, 1};
  s.study->OnButton(btnCombineParameters);
  ASSERT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(s.view.messages[0].text, ControllerText(controller_strings::kCannotCombine).str());
  EXPECT_EQ(s.definition().GetParameterCount(), 2);
}

TEST(ScenarioRebuild, KeptSolvedRowReplacesItsGeneratedTwinAndKeepsResults) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.Solve(4, 321.5);  // (2, 20)
  // The pointer is kept to show later that the row in the new table is this very object and not a
  // new row with copied results.
  const ScenarioPtr solved = s.table().GetScenario(4);
  s.b->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{10, 20, 40}));
  // The variation is set directly and not through the panel, so the flag that makes the tab ask
  // has to be raised by hand.
  s.study->parameterValuesChanged = true;
  s.view.policy.AddRule(ControllerText(controller_strings::kKeepResultsQuestion).str(), mboYesNoCancel,
                        mbrYes);
  s.study->OnTabActivated(tabScenarios);
  ASSERT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(Rows(s.table()), (Table{{1, 10}, {1, 20}, {1, 40}, {2, 10}, {2, 20}, {2, 40}}));
  // The row (2, 20) is generated by the new values too and keeps index 3 * 1 + 1 = 4. The solved
  // row takes the place of the new one, so the count stays at 6 and no combination appears twice.
  EXPECT_EQ(s.table().GetScenario(4), solved);
  EXPECT_EQ(s.table().GetScenario(4)->goalValues[0]->value, 321.5);
  EXPECT_TRUE(s.table().GetScenario(4)->HasResults());
}

// The value 30 is replaced by 40, so the solved (2, 30) has no generated counterpart. It is added
// to the 6 new rows and sorted in between (2, 20) and (2, 40), which makes 7 rows and puts it at
// index 5.
TEST(ScenarioRebuild, KeptSolvedRowNoLongerGeneratedLandsWhereItSorts) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.Solve(5);  // (2, 30)
  s.b->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{10, 20, 40}));
  s.study->parameterValuesChanged = true;
  s.view.policy.AnswerAll(mboYesNoCancel, mbrYes);
  s.study->OnTabActivated(tabScenarios);
  EXPECT_EQ(Rows(s.table()), (Table{{1, 10}, {1, 20}, {1, 40}, {2, 10}, {2, 20}, {2, 30}, {2, 40}}));
  EXPECT_TRUE(s.table().GetScenario(5)->HasResults());
  // The panel has to show the extra row as well, not only the table behind it.
  EXPECT_EQ(s.view.table.rows.size(), 7u);
}

// The question before a rebuild, by reason, mode and what the table holds. Results are looked
// for only where they can be kept (the scenario tab opened over a table that matches the study);
// elsewhere the question names the edits alone and the rebuild keeps the solved rows.
TEST(ScenarioRebuild, ResetConfirmationTable) {
  using namespace controller_strings;
  struct Case {
    const char* name;
    VaristadMode mode;
    // The cause of the rebuild as the cases below use it: 0 the scenario tab, 1 the refresh, 2 the
    // removal of a parameter column, 3 the removal of a goal column, 4 a change of mode.
    int reason;
    bool solved, edited, parametersChanged, valuesChanged;
    ZNQMessageBoxResults_e answer;
    int expectedMessage;  // 0: no message
    int expectedOptions;
    // In the cases below 2 means that no rebuild follows, 1 that the user chose to keep the
    // results, and 0 that the rebuild goes on without such a choice. A 0 does not say that
    // anything was solved or asked.
    int expectedResult;
    int expectedTail = 0;       // the text the message ends with; 0: not looked at
    bool studyDiffers = false;  // a parameter the table has no column for
  };
  // Each row is one call on a fresh study. For example, the tab opened with changed parameters
  // over solved and edited rows must start with kParametersChanged, end with kResultsAndEditsLost
  // and offer Yes and No; with the study differing from the table, the same flags end with
  // kEditsLost. Fields left out at the end keep their defaults.
  const Case cases[] = {
      {"refresh, untouched, solved rows: silent", modeWhatIf, 1, true, false, false, false, mbrNo, 0, 0, 0},
      {"refresh, solved and edited: the edits are named", modeWhatIf, 1, true, true, false, false, mbrYes,
       kRefreshQuestion, mboYesNo, 0, kEditsLost},
      {"refresh, nothing solved or edited: silent", modeWhatIf, 1, false, false, false, false, mbrNo, 0, 0,
       0},
      {"refresh, edited rows, no", modeWhatIf, 1, false, true, false, false, mbrNo, kRefreshQuestion,
       mboYesNo, 2, kEditsLost},
      {"column removal, what-if, solved: silent", modeWhatIf, 2, true, false, false, false, mbrNo, 0, 0, 0},
      {"column removal, what-if, edited", modeWhatIf, 2, true, true, false, false, mbrNo,
       kRemoveParameterColumns, mboYesNo, 2, kEditsLost},
      {"column removal, experiments, nothing solved: notice", modeDesignOfExperiments, 2, false, false, false,
       false, mbrOk, kDesignRebuilt, mboOk, 0},
      {"column removal, experiments, solved: the notice alone", modeDesignOfExperiments, 2, true, true, false,
       false, mbrOk, kDesignRebuilt, mboOk, 0, kDesignRebuilt},
      {"goal column removal, solved and edited", modeWhatIf, 3, true, true, false, false, mbrYes,
       kRemoveGoalColumns, mboYesNo, 0, kEditsLost},
      {"goal column removal, solved: silent", modeWhatIf, 3, true, false, false, false, mbrYes, 0, 0, 0},
      {"mode change, edited, cancel", modeWhatIf, 4, true, true, false, false, mbrCancel, kModeChangeQuestion,
       mboYesNo, 2, kEditsLost},
      {"mode change, solved: silent", modeWhatIf, 4, true, false, false, false, mbrCancel, 0, 0, 0},
      {"tab, what-if, parameters changed", modeWhatIf, 0, true, false, true, false, mbrYes,
       kParametersChanged, mboYesNo, 0, kResultsLost},
      {"tab, what-if, parameters changed, solved and edited", modeWhatIf, 0, true, true, true, false, mbrYes,
       kParametersChanged, mboYesNo, 0, kResultsAndEditsLost},
      {"tab, what-if, study differs, solved: results not counted", modeWhatIf, 0, true, false, true, false,
       mbrYes, 0, 0, 0, 0, true},
      {"tab, what-if, study differs, edited", modeWhatIf, 0, true, true, true, false, mbrYes,
       kParametersChanged, mboYesNo, 0, kEditsLost, true},
      {"tab, what-if, values changed: keep?", modeWhatIf, 0, true, false, false, true, mbrYes,
       kKeepResultsQuestion, mboYesNoCancel, 1, kKeepResultsQuestion},
      {"tab, what-if, values changed, no: discard", modeWhatIf, 0, true, false, false, true, mbrNo,
       kKeepResultsQuestion, mboYesNoCancel, 0},
      {"tab, experiments, parameters changed, solved: the notice alone", modeDesignOfExperiments, 0, true,
       false, true, false, mbrOk, kDesignRebuilt, mboOk, 0, kDesignRebuilt},
      {"tab, experiments, only values changed: silent, no rebuild", modeDesignOfExperiments, 0, true, false,
       false, true, mbrYes, 0, 0, 2},
      {"tab, what-if, solved, nothing changed: silent", modeWhatIf, 0, true, false, false, false, mbrNo, 0, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new study for each case, so flags, answers and messages of one case cannot reach the next.
    StudyOnHeadlessView s;
    s.WhatIf2x3();
    if (c.mode != modeWhatIf) {
      // Changing the mode may ask a question of its own, so it is answered Yes in advance. The
      // policy and the messages are reset afterwards, so that only the call under test is counted
      // below.
      s.view.policy.AnswerAll(-1, mbrYes);
      s.study->SetStudyMode(c.mode);
      s.view.policy = CMessageBoxPolicy();
      s.view.messages.clear();
      // Rows of the design modes are not generated: give the table one.
      s.table().AddScenario(s.table().NewScenario());
    }
    ASSERT_EQ(s.study->GetStudyMode(), c.mode);
    if (c.solved) s.Solve(0);
    // Added to the study after the table was built, so the table has no column for it and the two
    // no longer match.
    if (c.studyDiffers) s.definition().AddParameter(Discrete(L"C", {5}));
    // The flags are set last, after the steps above that may change them, so each case starts from
    // exactly the state it lists.
    s.study->scenariosEdited = c.edited;
    s.study->parametersChanged = c.parametersChanged;
    s.study->parameterValuesChanged = c.valuesChanged;
    s.view.policy.AnswerAll(-1, c.answer);
    EXPECT_EQ(s.study->ConfirmScenarioReset(c.reason), c.expectedResult);
    if (c.expectedMessage == 0) {
      EXPECT_TRUE(s.view.messages.empty());
    } else {
      ASSERT_EQ(s.view.messages.size(), 1u);
      const std::wstring& text = s.view.messages[0].text;
      // Searching backwards from position 0 can match only at the start, so this tests that the
      // message begins with the expected text; what follows it is looked at separately.
      EXPECT_EQ(text.rfind(ControllerText(c.expectedMessage).str(), 0), 0u);
      EXPECT_EQ(s.view.messages[0].options, c.expectedOptions);
      if (c.expectedTail != 0) {
        const std::wstring tail = ControllerText(c.expectedTail).str();
        // The sizes are unsigned, so the subtraction below would wrap round if the message were
        // shorter than the expected ending.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
      }
    }
    // Checked in every case, also where the user declined: the question uses the flag up, so the
    // same change is not asked about a second time.
    EXPECT_FALSE(s.study->parametersChanged);
  }
}

TEST(ScenarioRebuild, RefreshAnsweredNoKeepsSolvedRowsAndTheirTable) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.Solve(2, 500);
  // Without an edit the refresh asks nothing, as the confirmation table shows, and there would be
  // no question to answer No to.
  s.study->scenariosEdited = true;
  s.view.policy.AnswerAll(mboYesNo, mbrNo);
  s.study->OnButton(btnRefreshScenarios);
  ASSERT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(s.table().GetScenarioCount(), 6);
  EXPECT_TRUE(s.table().GetScenario(2)->HasResults());
  // Without a panel to ask, nothing is agreed, and a rebuild asked to discard keeps them.
  s.study->RebuildScenarioTable(1, 0);
  EXPECT_TRUE(s.table().GetScenario(2)->HasResults());
  // The number is checked as well as the presence of results, so a row that was rebuilt and merely
  // marked as solved would not pass.
  EXPECT_EQ(s.table().GetScenario(2)->goalValues[0]->value, 500);
}

// No question of the refresh names results, so its rebuild keeps the solved rows, asked or not.
TEST(ScenarioRebuild, RefreshRebuildsAndKeepsSolvedRows) {
  // Both runs must end with the same table. The edit decides only whether one question is shown or
  // none.
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited);
    StudyOnHeadlessView s;
    s.WhatIf2x3();
    s.Solve(2, 400);
    s.study->scenariosEdited = edited;
    s.view.policy.AnswerAll(mboYesNo, mbrYes);
    s.study->OnButton(btnRefreshScenarios);
    EXPECT_EQ(s.view.messages.size(), edited ? 1u : 0u);
    ASSERT_EQ(s.table().GetScenarioCount(), 6);
    EXPECT_TRUE(s.table().GetScenario(2)->HasResults());
    EXPECT_EQ(s.table().GetScenario(2)->goalValues[0]->value, 400);
    // After the rebuild the rows are the generated ones again, so the mark for edits has to be
    // gone; otherwise the next refresh would ask about edits that no longer exist.
    EXPECT_FALSE(s.study->scenariosEdited);
  }
}

// The scenario tab's question that names the results, answered so that they go, discards them.
TEST(ScenarioRebuild, KeepQuestionAnsweredNoDiscardsResults) {
  // The solved row 4 is (2, 20), which the new values generate as well. Its results could have
  // been kept, so their loss comes from the answer No and not from the row disappearing.
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.Solve(4);
  s.b->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{10, 20, 40}));
  s.study->parameterValuesChanged = true;
  s.view.policy.AnswerAll(mboYesNoCancel, mbrNo);
  s.study->OnTabActivated(tabScenarios);
  ASSERT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(Rows(s.table()), (Table{{1, 10}, {1, 20}, {1, 40}, {2, 10}, {2, 20}, {2, 40}}));
  for (int r = 0; r < 6; ++r) EXPECT_FALSE(s.table().GetScenario(r)->HasResults());
}

TEST(ScenarioRebuild, ProductBeyondTheCapIsRefusedAndTheTableIsLeftAlone) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.Solve(0);
  // 400 x 400 x 2 x 3 = 960,000 scenarios, beyond the cap.
  std::vector<double> many(400);
  // Fills in the 400 distinct values 0 to 399, so no two scenarios of the product coincide.
  for (int i = 0; i < 400; ++i) many[i] = i;
  // The single 0 is only a starting value; the variation set below replaces it with the 400
  // values.
  auto c = Discrete(L"C", {0});
  auto d = Discrete(L"D", {0});
  c->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>(many)));
  d->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>(many)));
  s.definition().AddParameter(c);
  s.definition().AddParameter(d);
  // Called directly, not through a button or the tab, so the one message expected below is the
  // refusal and not a question about results.
  s.study->RebuildScenarioTable(1, 1);
  EXPECT_FALSE(s.study->LastRebuildRefusal().empty());
  ASSERT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(s.view.messages[0].options, mboErrorIcon);
  // The study has four parameters by now but the table still has its two columns and six rows. The
  // size has to be checked before the table is changed, because the solved row could not be
  // brought back afterwards.
  EXPECT_EQ(s.table().GetScenarioCount(), 6);
  EXPECT_EQ(s.table().GetParameterCount(), 2);
  EXPECT_TRUE(s.table().GetScenario(0)->HasResults());
}

TEST(ScenarioRebuild, GoalColumnsFollowTheStudy) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  auto extra = Goal(L"dP");
  s.definition().AddGoal(extra);
  // The new goal was added behind the existing one, so index 0 is the old goal and only the new
  // one remains in the study.
  s.definition().RemoveGoal(0);
  s.study->SyncGoalColumns();
  ASSERT_EQ(s.table().GetGoalCount(), 1);
  // The column refers to the study's own goal object, which the pointer comparison shows.
  EXPECT_EQ(s.table().GetGoal(0), extra);
  EXPECT_EQ(s.view.table.goalColumns.size(), 1u);
  EXPECT_EQ(s.view.table.rows.size(), 6u);
  // The rows have to follow the columns: the value of the removed goal goes and a place for the
  // new one comes, so each column still finds its value by index.
  EXPECT_EQ(s.view.table.rows[0].data.goalValues.size(), 1u);
}

// In this mode changed values alone do not call for a new design: opening the tab neither asks nor
// rebuilds, and only the flag is cleared.
TEST(ScenarioRebuild, ExperimentsWithOnlyARangeEditedCopyVariationsSilently) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.view.policy.AnswerAll(-1, mbrYes);
  s.study->SetStudyMode(modeDesignOfExperiments);
  s.view.messages.clear();
  // The mode does not generate rows by itself. With an empty table the unchanged count below would
  // prove nothing.
  s.table().AddScenario(s.table().NewScenario());
  const int rows = s.table().GetScenarioCount();
  s.study->parameterValuesChanged = true;
  s.study->OnTabActivated(tabScenarios);
  EXPECT_TRUE(s.view.messages.empty());
  EXPECT_EQ(s.table().GetScenarioCount(), rows);
  EXPECT_FALSE(s.study->parameterValuesChanged);
}

// Goes through the remove button and then the tab, so the flag is raised by the command itself and
// not set by hand as in the neighbouring tests.
TEST(ScenarioRebuild, ExperimentsWithAParameterRemovedNoticeThenRebuild) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.view.policy.AnswerAll(-1, mbrYes);
  s.study->SetStudyMode(modeDesignOfExperiments);
  s.table().AddScenario(s.table().NewScenario());
  s.view.messages.clear();
  // The Yes to everything was needed only for the change of mode; the notice that follows has to
  // appear under the default policy.
  s.view.policy = CMessageBoxPolicy();
  s.view.selectedParameters = {1};
  s.study->OnButton(btnRemoveParameters);
  // Without the raised flag the tab would open without a notice, and the checks below would fail
  // for a reason unrelated to the rebuild.
  ASSERT_TRUE(s.study->parametersChanged);
  s.study->OnTabActivated(tabScenarios);
  ASSERT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(s.view.messages[0].options, mboOk);
  EXPECT_EQ(s.view.messages[0].text, ControllerText(controller_strings::kDesignRebuilt).str());
  EXPECT_EQ(s.table().GetParameterCount(), 1);
  EXPECT_EQ(s.table().GetScenarioCount(), 0);  // experiments are generated anew, not kept unsolved
}

TEST(ScenarioRebuild, GoalBoundsCountAsAChangeInTheExternalEngineModeOnly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    // onA and a describe the study's goal, onB and b the table's copy; differs is the answer
    // expected in the one mode that looks at bounds.
    bool onA;
    double a;
    bool onB;
    double b;
    bool differs;
  };
  // A bound that is on in only one of the two goals is a difference even when the numbers agree.
  // NaN is not equal to itself, so two goals with NaN bounds that are on count as different
  // although they were set alike.
  const Case cases[] = {
      {false, 1, false, 2, false},  // the values of bounds that are off do not count
      {true, 1, true, 1, false},   {true, 1, false, 1, true},
      {true, 1, true, 2, true},    {true, nan, true, nan, true},
  };
  for (const Case& c : cases) {
    // Each case runs in both modes and for both bounds, so a check that looks at the upper bound
    // alone, or in the wrong mode, is noticed.
    for (const VaristadMode mode : {modeWhatIf, modeVANTOR}) {
      for (const bool lower : {false, true}) {
        StudyOnHeadlessView s;
        s.study->SetStudyMode(mode);
        auto study = Goal(L"Tmax");
        auto column = Goal(L"Tmax");  // the table's own copy, same identity
        (lower ? study->lowerBoundOn : study->upperBoundOn) = c.onA;
        (lower ? study->lowerBound : study->upperBound) = c.a;
        (lower ? column->lowerBoundOn : column->upperBoundOn) = c.onB;
        (lower ? column->lowerBound : column->upperBound) = c.b;
        s.definition().AddGoal(study);
        s.table().AddGoal(column);
        // In the what-if mode the expected answer is false in all cases, since there the differing
        // bounds must not set off a rebuild.
        EXPECT_EQ(s.study->GoalsDifferFromTable(), mode == modeVANTOR && c.differs)
            << "mode " << mode << (lower ? " lower " : " upper ") << c.onA << c.a << c.onB << c.b;
      }
    }
  }
}
