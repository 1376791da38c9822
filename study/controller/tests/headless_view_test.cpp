// The windowless panel answers as a panel does, its message-box policy never discards work
// unattended, and the run module's scenario table reaches it through the adapter with the
// panel's answers deciding what the study keeps.
#include <gtest/gtest.h>

#include "controller_fixture.h"

using namespace controller_test;

namespace {

// Only the array sizes matter to the tests, which check rows against the table's columns. The
// counts must not be negative, as the casts would turn them into huge sizes.
ScenarioRow RowWith(int parameters, int goals, int summaries) {
  ScenarioRow row;
  row.parameterTexts = znq_shared_array<CZNQString>(static_cast<std::size_t>(parameters));
  row.goalValues = znq_shared_array<VaristadGoalValue>(static_cast<std::size_t>(goals));
  row.summaryTexts = znq_shared_array<CZNQString>(static_cast<std::size_t>(summaries));
  return row;
}

}  // namespace

TEST(HeadlessView, TableAnswerCodes) {
  CHeadlessStudyView view;
  auto& t = view.table;
  // One parameter and one goal column fix the shape: from here on, a row fits with one parameter
  // text, one goal value and no summary.
  ASSERT_EQ(t.AddParameter({CZNQString(L"A"), {}, false, true}), 0);
  ASSERT_EQ(t.AddGoal({CZNQString(L"G"), {}, {}, true}), 0);
  struct Case {
    const char* name;
    std::function<long()> call;
    long expected;
  };
  // The cases share one table and run in this order. The second inserts the only row, which makes
  // row 1 equal to the count in the removal case and gives the set case a row to aim at.
  const Case cases[] = {
      {"row with a parameter value too few", [&] { return t.InsertScenario(0, RowWith(0, 1, 0)); }, 11},
      {"row that fits", [&] { return t.InsertScenario(0, RowWith(1, 1, 0)); }, 0},
      {"set row with a goal value too many", [&] { return t.SetScenario(0, RowWith(1, 2, 0)); }, 11},
      {"insert past the end", [&] { return t.InsertScenario(5, RowWith(1, 1, 0)); }, 11},
      {"remove row equal to the count", [&] { return t.RemoveScenario(1); }, 11},
      {"parameter column out of range", [&] { return t.RemoveParameter(1); }, 11},
      {"cell of a missing column", [&] { return t.SetParameterValueText(0, 3, CZNQString(L"x")); }, 11},
      {"rank of a missing row", [&] { return t.SetParetoRank(4, -1); }, 11},
      {"response-surface values of the wrong count",
       [&] { return t.SetResponseErrors(znq_shared_array<boost::optional<double>>(3)); }, 11},
      {"empty response-surface values hide the row",
       [&] { return t.SetResponseErrors(znq_shared_array<boost::optional<double>>()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.expected);
  }
  // Just the fitting insert left a row; the refused calls neither added nor removed one.
  EXPECT_EQ(t.rows.size(), 1u);
  // Without a grid even a fitting row gets 3, which differs from the 11 for bad arguments.
  t.hasGrid = false;
  EXPECT_EQ(t.AddScenario(RowWith(1, 1, 0)), 3);
  EXPECT_EQ(t.RemoveAllScenarios(), 3);
  EXPECT_EQ(t.SetParetoRank(0, 1), 3);
}

TEST(HeadlessView, HideNonOptimalHidesExactlyTheRowsRankedMinusOne) {
  CHeadlessStudyView view;
  auto& t = view.table;
  // The table has no columns, so rows with empty arrays fit.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(t.AddScenario(RowWith(0, 0, 0)), 0);
  // Row 0 gets no rank and row 2 gets rank 3. Both stay visible, so the filter looks for -1 and
  // not for the best rank.
  t.SetParetoRank(1, -1);
  t.SetParetoRank(2, 3);
  t.SetParetoRank(3, -1);
  t.ShowParetoOnly(true);
  EXPECT_EQ((std::vector<bool>{t.IsShown(0), t.IsShown(1), t.IsShown(2), t.IsShown(3)}),
            (std::vector<bool>{true, false, true, false}));
  // Turning the filter off shows the rows again although their ranks are unchanged.
  t.ShowParetoOnly(false);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(t.IsShown(i));
}

TEST(HeadlessView, GoalListAndFrameAnswerCodes) {
  CHeadlessStudyView view;
  EXPECT_EQ(view.output.AddProjectGoals({}), 11);
  EXPECT_TRUE(view.output.features.empty());
  // The 14 is no refusal: the feature is in the list afterwards, unlike after the 11 for an empty
  // list.
  EXPECT_EQ(view.output.AddProjectGoal({CZNQString(L"Fan"), true}), 14);
  EXPECT_EQ(view.output.features.size(), 1u);
  EXPECT_EQ(view.EnableTab(6, true), 11);
  EXPECT_EQ(view.SelectTab(6), 11);
  EXPECT_EQ(view.SetButtonChecked(btnRun, true), 3);
  // Starts as true, so the false below proves that the call wrote its answer.
  bool checked = true;
  EXPECT_EQ(view.IsButtonChecked(btnHideNonOptimal, checked), 0);
  EXPECT_FALSE(checked);
  ZNQMessageBoxResults_e result = mbrOk;
  EXPECT_EQ(view.ShowMessage(nullptr, L"caption", mboOk, result), 11);
  EXPECT_EQ(view.RemoveParameter(0), 11);
  // With a run count of 4, a maximum of 1000 is refused until all runs are allowed. Five is
  // refused even then, so the permission does not lift the limit for other numbers.
  view.SetRunCount(4);
  EXPECT_EQ(view.SetMaxRuns(1000), 11);
  view.SetAllowAll(true);
  EXPECT_EQ(view.SetMaxRuns(1000), 0);
  int runs = 0;
  EXPECT_EQ(view.GetMaxRuns(runs), 0);
  EXPECT_EQ(runs, 1000);
  EXPECT_EQ(view.SetMaxRuns(5), 11);
}

TEST(HeadlessView, MessageBoxPolicyDefaultsNeverDiscardAndRulesMatchTextAndOptions) {
  CMessageBoxPolicy policy;
  // Without a rule the answer is the most cautious choice on offer: Cancel where it exists,
  // otherwise No, and OK only when nothing else can be chosen.
  EXPECT_EQ(policy.Answer(L"Discard results?", mboYesNo), mbrNo);
  EXPECT_EQ(policy.Answer(L"Keep results?", mboYesNoCancel), mbrCancel);
  EXPECT_EQ(policy.Answer(L"Continue?", mboOkCancel), mbrCancel);
  EXPECT_EQ(policy.Answer(L"Done.", mboOk), mbrOk);
  EXPECT_EQ(policy.Answer(L"Failed.", mboErrorIcon), mbrOk);
  // A rule needs both a part of the text and the same options. The same sentence with Yes, No and
  // Cancel falls back to the default.
  policy.AddRule(L"rebuilt", mboYesNo, mbrYes);
  EXPECT_EQ(policy.Answer(L"The table will be rebuilt.", mboYesNo), mbrYes);
  EXPECT_EQ(policy.Answer(L"The table will be rebuilt.", mboYesNoCancel), mbrCancel);
  EXPECT_EQ(policy.Answer(L"Something else", mboYesNo), mbrNo);
}

TEST(HeadlessView, RefusedColumnLeavesTheRunModulesTableUnchanged) {
  StudyOnHeadlessView s;
  // The refusal is used up by one call, so the identical AddParameter below succeeds.
  s.view.journal.Refuse("table.AddParameter", {3});
  s.table().AddParameter(Discrete(L"A", {1, 2}));
  // The study's table and the panel's must agree: a column the panel refused may exist on neither
  // side, or later rows would have the wrong width.
  EXPECT_EQ(s.table().GetParameterCount(), 0);
  EXPECT_TRUE(s.view.table.parameterColumns.empty());
  s.table().AddParameter(Discrete(L"A", {1, 2}));
  EXPECT_EQ(s.table().GetParameterCount(), 1);
  EXPECT_EQ(s.view.table.parameterColumns.size(), 1u);
  // A row the panel refuses is not stored.
  s.view.journal.Refuse("table.InsertScenario", {11});
  s.table().AddScenario(s.table().NewScenario());
  EXPECT_EQ(s.table().GetScenarioCount(), 0);
  s.table().AddScenario(s.table().NewScenario());
  EXPECT_EQ(s.table().GetScenarioCount(), 1);
  // Ranks reach the panel's rank slot.
  s.table().SetParetoPoint(0, 2);
  EXPECT_EQ(s.view.table.rows[0].rank, 2);
}

TEST(HeadlessView, RemovingAGoalRowOutOfRangeKeepsBothGoals) {
  StudyOnHeadlessView s;
  s.definition().AddGoal(Goal(L"G1"));
  s.definition().AddGoal(Goal(L"G2"));
  // Index 2 equals the number of goals and is therefore one past the last.
  s.definition().RemoveGoal(2);
  EXPECT_EQ(s.definition().GetGoalCount(), 2);
  // Now the index is valid and the panel itself refuses; the study must keep the goal too, so that
  // both lists still hold two.
  s.view.journal.Refuse("output.RemoveGoal", {3});
  s.definition().RemoveGoal(0);
  EXPECT_EQ(s.definition().GetGoalCount(), 2);
  EXPECT_EQ(s.view.output.goals.size(), 2u);
}

TEST(HeadlessView, JournalRecordsCallsInOrder) {
  StudyOnHeadlessView s;
  // Set before the work below, whose calls are then counted from the journal.
  s.view.journal.recording = true;
  s.WhatIf2x3();
  // Two values times three values give six scenarios, one insert for each.
  EXPECT_EQ(s.view.journal.Count("table.InsertScenario"), 6);
  // Equal counts mean that the updates are balanced; a path that left without EndUpdate would show
  // here.
  EXPECT_EQ(s.view.journal.Count("table.BeginUpdate"), s.view.journal.Count("table.EndUpdate"));
}
