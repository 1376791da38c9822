// Scenario edits from the panel: a cell value is parsed before anything is reset, a solved
// row keeps its results unless the user says yes, rows being calculated are not removed, and
// run options kept as defaults reach new rows.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "study/controller/controller_strings.h"

using namespace controller_test;

// Each case starts from a fresh study whose cell (0, 0) holds 1, so a valueAfter of 1 means the
// edit was dropped. Refused text must be caught before the question about results is asked,
// otherwise a typing error could cost the user a solved row.
TEST(ScenarioEdits, SetValueTable) {
  struct Case {
    const char* name;
    bool solved;
    const wchar_t* text;
    // Matters only for the solved row given a valid number; the other cases never reach the
    // question.
    ZNQMessageBoxResults_e answer;
    // Also the expected scenariosEdited flag: a refused or declined edit must not mark the table
    // as edited.
    bool taken;
    bool resultsAfter;
    double valueAfter;
    int messages;
  };
  const Case cases[] = {
      {"unsolved row takes a number", false, L"7", mbrYes, true, false, 7, 0},
      {"refused text on an unsolved row shows the hint", false, L"abc", mbrYes, false, false, 1, 1},
      {"refused text on a solved row keeps results, asks nothing", true, L"abc", mbrYes, false, true, 1, 1},
      {"solved row, answer No keeps value and results", true, L"7", mbrNo, false, true, 1, 1},
      {"solved row, answer Yes clears results then takes the value", true, L"7", mbrYes, true, false, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StudyOnHeadlessView s;
    s.WhatIf2x3();
    if (c.solved) s.Solve(0);
    s.view.policy.AnswerAll(mboYesNo, c.answer);
    EXPECT_EQ(s.study->SetScenarioValue(0, 0, c.text), c.taken);
    EXPECT_EQ(s.table().GetScenario(0)->HasResults(), c.resultsAfter);
    EXPECT_EQ(ValueOf(s.table().GetScenario(0), 0), c.valueAfter);
    EXPECT_EQ(static_cast<int>(s.view.messages.size()), c.messages);
    EXPECT_EQ(s.study->scenariosEdited, c.taken);
    // One message may be the hint or the Yes/No question. The declined edit also ends with one
    // message and nothing taken, so the text is compared to pick out the hint cases.
    if (c.messages == 1 && !c.taken && std::wstring(c.text) == L"abc") {
      EXPECT_EQ(s.view.messages[0].options, mboErrorIcon);
    }
  }
}

// Clearing the results must put the row back to kNotCalculated, and the panel's copy must be
// refreshed. The expected cell text comes from GetRowData, so the test does not depend on how 25
// is formatted.
TEST(ScenarioEdits, TakenValueReachesThePanelAndTheRowIsNotCalculatedAgain) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.Solve(1);
  s.view.policy.AnswerAll(mboYesNo, mbrYes);
  ASSERT_TRUE(s.study->SetScenarioValue(1, 1, L"25"));
  EXPECT_EQ(s.table().GetScenario(1)->status, kNotCalculated);
  ScenarioRow row;
  s.table().GetScenario(1)->GetRowData(row);
  EXPECT_EQ(s.view.table.rows[1].data.parameterTexts[1], row.parameterTexts[1]);
}

// A check never writes: valid text returns true, yet the cell still holds 1 and the study stays
// unedited.
TEST(ScenarioEdits, CheckValueReturnsTheHintWithoutAMessageOrAChange) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  CZNQString error;
  EXPECT_FALSE(s.study->CheckScenarioValue(0, 0, L"abc", error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_TRUE(s.view.messages.empty());
  EXPECT_EQ(ValueOf(s.table().GetScenario(0), 0), 1);
  EXPECT_TRUE(s.study->CheckScenarioValue(0, 0, L"9", error));
  EXPECT_EQ(ValueOf(s.table().GetScenario(0), 0), 1);
  EXPECT_FALSE(s.study->scenariosEdited);
  // A row index out of range also returns false but leaves the caller's string alone, so false
  // does not guarantee a hint.
  CZNQString untouched(L"x");
  EXPECT_FALSE(s.study->CheckScenarioValue(99, 0, L"9", untouched));
  EXPECT_EQ(untouched.str(), L"x");
}

// Of the six rows, 1, 2 and 3 are selected and only 1 and 3 go, leaving four. The running row
// therefore moves from index 2 to index 1, and the panel must drop the same rows as the table.
TEST(ScenarioEdits, RemovingRowsSkipsTheOneBeingCalculatedAndSaysSoOnce) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.table().GetScenario(2)->SetStatus(kRunning);
  s.view.table.selectedRows = {1, 2, 3};
  s.study->OnRemoveScenarios();
  EXPECT_EQ(s.table().GetScenarioCount(), 4);
  EXPECT_EQ(s.table().GetScenario(1)->status, kRunning);
  ASSERT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(s.view.messages[0].text, ControllerText(controller_strings::kRemoveActiveRows).str());
  EXPECT_EQ(s.view.table.rows.size(), 4u);
  EXPECT_TRUE(s.study->scenariosEdited);
}

// When the panel refuses to drop its row, the scenario must stay as well. Otherwise the two lists
// would differ in length and later row indexes would point at different scenarios.
TEST(ScenarioEdits, RowRemovalRefusedByThePanelKeepsTheScenario) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.view.table.selectedRows = {0};
  s.view.journal.RefuseAlways("table.RemoveScenario", 3);
  s.study->OnRemoveScenarios();
  EXPECT_EQ(s.table().GetScenarioCount(), 6);
  EXPECT_EQ(s.view.table.rows.size(), 6u);
}

// Passing true as the last argument does more than set row 0: the options also go into the study's
// own options and the stored defaults.
TEST(ScenarioEdits, RunOptionsKeptAsDefaultsReachGeneratedRows) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  StudyRunOptions options;
  options.UseComputer = true;
  options.Computer = L"NODE7";
  options.CPULimit = 3;
  options.SaveProject = false;
  s.study->SetScenarioRunOptions(0, options, true);
  EXPECT_EQ(s.table().GetScenario(0)->runOptions.Computer.str(), L"NODE7");
  EXPECT_FALSE(s.study->GetStudyOptions().RunOptions.SaveProject);
  // Starts as true so that the false checked below can only come from the stored default.
  bool saveProject = true;
  ASSERT_TRUE(ReadRunOptionDefault(L"PS_SaveProjectDef", saveProject));
  EXPECT_FALSE(saveProject);
  s.view.policy.AnswerAll(mboYesNo, mbrYes);
  s.study->RebuildScenarioTable(1, 0);
  // Row 0 was given the options directly; the other rows show that the rebuild applies them. A
  // missing CPU limit reads as 0 here and fails the comparison.
  for (int r = 0; r < s.table().GetScenarioCount(); ++r) {
    EXPECT_TRUE(s.table().GetScenario(r)->runOptions.UseComputer);
    EXPECT_EQ(s.table().GetScenario(r)->runOptions.Computer.str(), L"NODE7");
    EXPECT_EQ(s.table().GetScenario(r)->runOptions.CPULimit.value_or(0), 3);
  }
}

// Without the first parameter the 2 x 3 combinations shrink to the three values of the second, so
// the rows are regenerated rather than left as six with duplicates.
TEST(ScenarioEdits, RemovingAParameterColumnRebuildsWithoutIt) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.view.table.selectedParameterColumns = {0};
  s.study->OnRemoveParameterColumns();
  EXPECT_EQ(s.definition().GetParameterCount(), 1);
  EXPECT_EQ(Rows(s.table()), (std::vector<std::vector<double>>{{10}, {20}, {30}}));
}

TEST(ScenarioEdits, RemovingAGoalColumnInTheEngineModeAnsweredNoOnlyResyncs) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  s.view.policy.AnswerAll(-1, mbrYes);
  s.study->SetStudyMode(modeVANTOR);
  // Solve(0) needs a row at index 0, so one is added by hand after the mode switch.
  s.table().AddScenario(s.table().NewScenario());
  s.Solve(0);
  s.study->scenariosEdited = true;  // else nothing is asked
  // Drops the Yes answers that were set up for the mode switch, so they cannot also approve the
  // removal.
  s.view.policy = CMessageBoxPolicy();
  s.view.table.selectedGoalColumns = {0};
  s.study->OnRemoveGoalColumns();
  // The goal survives in both the definition and the table although its column was selected, and
  // the solved row keeps its results.
  EXPECT_EQ(s.definition().GetGoalCount(), 1);
  EXPECT_EQ(s.table().GetGoalCount(), 1);
  EXPECT_TRUE(s.table().GetScenario(0)->HasResults());
}
