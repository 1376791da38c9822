// The study panel over the real controller and the stand-in core: the frame's registration,
// its tab strip and button tables, the scenario table's display, editing, menus and clipboard,
// the lists, and a run of the 3x3 design from the panel's run button.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panels/study/panel_strings.h"
#include "panels/study/study_clipboard.h"
#include "panels/study/tests/panel_fixture.h"
#include "study/run/scenario_table.h"

using namespace ParametricStudy;

namespace {

double Number(const std::wstring& text) { return std::wcstod(text.c_str(), nullptr); }

std::vector<int> Commands(const std::vector<MenuItem>& items) {
  std::vector<int> out;
  for (const auto& i : items) out.push_back(i.command);
  return out;
}

// ---- registration and the tab strip ----------------------------------------------------------

TEST_F(StudyPanelTest, RegistersOnCreateAndLeavesBeforeItsPartsGo) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  // The controller answered the registration with the study's state.
  EXPECT_EQ(frame->StudyType(), modeDesignOfExperiments);
  EXPECT_EQ(Table().N(), 9);
  EXPECT_FALSE(frame->Parameters().ShowsHint());
  frame.reset();
  EXPECT_EQ(study->GetUI(), nullptr) << "the frame released the controller's hold first";
  // The controller works on without a panel.
  study->RefreshScenarioRows();
}

TEST_F(StudyPanelTest, TabStripFollowsEveryStudyType) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  const std::map<int, std::vector<int>> expected = {
      {modeWhatIf, {tabInput, tabOutput, tabScenarios, tabPlots}},
      {modeGoalOptimization, {tabInput, tabCriteria, tabOutput, tabScenarios}},
      {modeExternalOptimizer, {tabInput, tabOutput, tabScenarios}},
      {modeDesignOfExperiments, {tabInput, tabOutput, tabScenarios, tabPlots}},
      {modeCharacterization, {tabInput, tabScenarios}},
      {modeCalibration, {tabInput, tabCalibration, tabOutput, tabScenarios}},  // after characterization
      {modeVANTOR, {tabInput, tabOutput, tabScenarios, tabPlots}},
  };
  for (int mode : {1, 2, 3, 4, 5, 6, 0, 4, 1}) {
    frame->Handler()->SetStudyMode(static_cast<VaristadMode>(mode));
    EXPECT_EQ(frame->StudyType(), mode);
    EXPECT_EQ(frame->Strip(), expected.at(mode)) << "type " << mode;
    EXPECT_EQ(frame->MainBar().StudyType(), mode);
  }
}

// The calibration page comes back before the scenarios page, beside an output page already
// there; the plots page after it.
TEST_F(StudyPanelTest, CalibrationComesBackBeforeTheScenariosAndPlotsAfter) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  const std::pair<int, std::vector<int>> steps[] = {
      {modeDesignOfExperiments, {tabInput, tabOutput, tabScenarios, tabPlots}},
      {modeCalibration, {tabInput, tabOutput, tabCalibration, tabScenarios}},
      {modeWhatIf, {tabInput, tabOutput, tabScenarios, tabPlots}},
  };
  for (const auto& [mode, strip] : steps) {
    frame->Handler()->SetStudyMode(static_cast<VaristadMode>(mode));
    EXPECT_EQ(frame->Strip(), strip) << "type " << mode;
  }
}

TEST_F(StudyPanelTest, ButtonStatesGoToTheFirstPageThatMapsThem) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  // Run is a scenario-page button; open study lives on the main toolbar; 22 is nobody's.
  EXPECT_EQ(frame->SetButtonState(btnRun, 0), 0);
  EXPECT_FALSE(frame->Page(tabScenarios).IsEnabled(btnRun));
  EXPECT_FALSE(frame->Page(tabScenarios).IsCommandEnabled(6337));
  EXPECT_EQ(frame->SetButtonState(btnRun, 1), 0);
  EXPECT_TRUE(frame->Page(tabScenarios).IsCommandEnabled(6337));
  EXPECT_EQ(frame->SetButtonState(btnOpenStudy, 0), 0);
  EXPECT_EQ(frame->MainBar().ButtonState(btnOpenStudy), 0);
  EXPECT_EQ(frame->SetButtonState(btnReserved22, 1), 3);
  // Goal and criteria "add" share a command but not a button: each page keeps its own.
  EXPECT_EQ(frame->SetButtonState(btnAddCriteriaGoal, 0), 0);
  EXPECT_TRUE(frame->Page(tabOutput).IsCommandEnabled(6331));
  EXPECT_FALSE(frame->Page(tabCriteria).IsCommandEnabled(6331));
  // Checks: the system link and hide-non-optimal are the only ones.
  bool checked = false;
  EXPECT_EQ(frame->SetButtonChecked(btnHideNonOptimal, true), 0);
  EXPECT_EQ(frame->IsButtonChecked(btnHideNonOptimal, checked), 0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(frame->SetButtonChecked(btnRun, true), 3);
  EXPECT_EQ(frame->IsButtonChecked(btnRun, checked), 3);
}

TEST_F(StudyPanelTest, HideNonOptimalFlipsItsCheckBeforeTheControllerReadsIt) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  bool before = true, after = false;
  ASSERT_EQ(frame->IsButtonChecked(btnHideNonOptimal, before), 0);
  EXPECT_TRUE(frame->Command(tabScenarios, 6453));
  ASSERT_EQ(frame->IsButtonChecked(btnHideNonOptimal, after), 0);
  EXPECT_NE(before, after);
  EXPECT_FALSE(frame->Command(tabScenarios, 9999)) << "unmapped commands take the standard path";
}

struct VisibilityRow {
  int toolbar;
  int type;
  std::vector<int> shown, hidden;
};

TEST(StudyPageTables, ToolbarVisibilityPerStudyType) {
  const VisibilityRow rows[] = {
      {kScenarioToolbar, 0, {6332, 6334, 6335, 6357, 6337, kGroupSeparator}, {6433, 6453, 6455, 6474, 7093}},
      {kScenarioToolbar, 1, {6337}, {6332, 6334, 6335, 6357, 6453, 6474}},
      {kScenarioToolbar, 2, {6453, 6455}, {6337, 6332, 6357}},
      {kScenarioToolbar, 3, {6335, 6336, 6357, 6474, 6337}, {6332, 6334, 6453}},
      {kScenarioToolbar, 6, {6334, 6357, 6453, 6337}, {6335, 6474, 6455, kGroupSeparator}},
      {kScenarioToolbar, 9, {6332, 6334}, {6474}},  // above 6 reads as what-if
      {kInputToolbar, 0, {6518, 6296, 6297, 7118, 7119, kGroupSeparator}, {}},
      {kInputToolbar, 4, {}, {6518, 6296, 6297, 7118, 7119, kGroupSeparator}},
      {kInputToolbar, 3, {6518, 6296, 6297}, {7118, 7119}},
      {kOutputToolbar, 2, {6418, 6446, kGroupSeparator}, {6419}},
      {kOutputToolbar, 0, {6331}, {6418, 6446, 6419}},
      {kCriteriaToolbar, 1, {6418, 6419, kGroupSeparator}, {6446, 6339}},
      {kCriteriaToolbar, 3, {6331}, {6339, 6446}},
  };
  for (const auto& r : rows) {
    Tab tab(r.toolbar, 0, [] { return nullptr; });
    tab.SetStudyType(r.type);
    for (int c : r.shown) EXPECT_TRUE(tab.IsCommandShown(c)) << r.toolbar << " type " << r.type << " cmd " << c;
    for (int c : r.hidden) EXPECT_FALSE(tab.IsCommandShown(c)) << r.toolbar << " type " << r.type << " cmd " << c;
  }
  // A type above 6 leaves the input page as it was.
  Tab input(kInputToolbar, 0, [] { return nullptr; });
  input.SetStudyType(modeCharacterization);
  input.SetStudyType(11);
  EXPECT_FALSE(input.IsCommandShown(6296));
  // The run-count selector goes for goal optimisation only.
  Tab scenarios(kScenarioToolbar, 2, [] { return nullptr; });
  scenarios.SetStudyType(modeGoalOptimization);
  EXPECT_FALSE(scenarios.RunSelectorShown());
  scenarios.SetStudyType(modeExternalOptimizer);
  EXPECT_TRUE(scenarios.RunSelectorShown());
}

// ---- scenario table --------------------------------------------------------------------------

TEST_F(StudyPanelTest, EmptyTableHasTwelveRowsWithStatusAtFour) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  ScenarioTable& t = Table();
  while (t.N() > 0) ASSERT_EQ(t.RemoveScenario(0), 0);
  // The fresh study may hold parameters or goals; a table of its own shows the bare layout.
  Tab owner(kScenarioToolbar, tabScenarios, [this] { return frame->Handler(); });
  ScenarioTable bare(owner);
  auto kind = varistad::selectionOther;
  EXPECT_EQ(bare.GetSelectionKind(kind), 3) << "no grid yet";
  EXPECT_EQ(bare.AddScenario(ScenarioRow{}), 3);
  ASSERT_TRUE(bare.Create(host));
  EXPECT_EQ(bare.Grid()->GetRows(), 12);
  EXPECT_EQ(bare.B(), 4);
  EXPECT_EQ(bare.Grid()->GetText(4, 0).str(), PanelText(6349));
  EXPECT_EQ(bare.Grid()->GetText(11, 0).str(), PanelText(6454));
}

TEST_F(StudyPanelTest, ShowsTheStudyTransposedWithStatusAndRunRows) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ScenarioTable& t = Table();
  CScenarioTable& model = study->GetScenarioTable();
  ASSERT_EQ(t.N(), model.GetScenarioCount());
  EXPECT_EQ(t.Grid()->GetCols(), t.N() + 2);
  EXPECT_EQ(t.Grid()->GetRows(), t.B() + 8);
  EXPECT_GT(t.P(), 0);
  EXPECT_GT(t.G(), 0);
  for (int i = 0; i < t.N(); ++i) {
    EXPECT_EQ(Cell(0, i + 2), PanelText(6461) + L" " + std::to_wstring(i + 1));
    EXPECT_EQ(Cell(t.B(), i + 2), PanelText(6358)) << "not calculated";
    for (int j = 0; j < t.P(); ++j)
      EXPECT_EQ(Cell(j + 1, i + 2), model.GetScenario(i)->GetParameterValue(j)->GetText(false).str());
  }
  // A design of experiments shows the run-option check rows and hides the target rows.
  EXPECT_FALSE(t.Grid()->GetRowHidden(t.B() + 3));
  EXPECT_TRUE(t.Grid()->GetRowHidden(t.P() + 1));
  EXPECT_TRUE(t.Grid()->GetRowHidden(t.B() + 7));
}

TEST_F(StudyPanelTest, MismatchedRowsAndBadIndicesAnswerElevenAndChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ScenarioTable& t = Table();
  const int cols = t.Grid()->GetCols();
  ScenarioRow shortRow;
  for (int j = 0; j + 1 < t.P(); ++j) shortRow.parameterTexts.push_back(CZNQString(L"1"));
  for (int j = 0; j < t.G(); ++j) shortRow.goalValues.push_back(VaristadGoalValue{});
  EXPECT_EQ(t.InsertScenario(0, shortRow), 11);
  EXPECT_EQ(t.SetScenario(0, shortRow), 11);
  EXPECT_EQ(t.RemoveScenario(t.N()), 11);
  EXPECT_EQ(t.SetParameter(t.P(), {}), 11);
  EXPECT_EQ(t.RemoveGoal(-1), 11);
  EXPECT_EQ(t.SetParameterValueText(0, t.P(), CZNQString(L"x")), 11);
  // A rank for a scenario that is not there is refused, not thrown across the interface.
  EXPECT_EQ(t.SetParetoRank(t.N(), 1), 11);
  EXPECT_EQ(t.SetParetoRank(-1, 1), 11);
  EXPECT_EQ(t.Grid()->GetCols(), cols);
}

TEST_F(StudyPanelTest, InsertAndRemoveShiftSelectionAndMarks) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ScenarioTable& t = Table();
  const int rows = t.Grid()->GetRows();
  // Mark scenario 1 (column 3) by an accepted edit; select columns 2 to 3.
  std::wstring other;
  for (int c = 4; c <= t.N() + 1 && other.empty(); ++c)
    if (Cell(1, c) != Cell(1, 3)) other = Cell(1, c);
  ASSERT_FALSE(other.empty());
  ASSERT_TRUE(t.EditCell(1, 3, other));
  ASSERT_TRUE(t.IsMarkedModified(3));
  t.Select(1, 2, rows - 1, 3);
  // A new scenario at 0 moves the selection and the mark one column right.
  ScenarioRow row;
  for (int j = 0; j < t.P(); ++j) row.parameterTexts.push_back(CZNQString(L"1"));
  for (int j = 0; j < t.G(); ++j) row.goalValues.push_back(VaristadGoalValue{});
  for (int j = 0; j < t.S(); ++j) row.summaryTexts.push_back(CZNQString(L"?"));
  ASSERT_EQ(t.InsertScenario(0, row), 0);
  std::vector<int> selected;
  t.GetSelectedScenarios(selected);
  EXPECT_EQ(std::vector<int>(selected.begin(), selected.end()), (std::vector<int>{1, 2}));
  EXPECT_TRUE(t.IsMarkedModified(4));
  EXPECT_FALSE(t.IsMarkedModified(3));
  EXPECT_TRUE(Cell(0, 4).rfind(L"* ", 0) == 0) << "the mark shows in the header";
  // Removing the marked scenario leaves no mark on the one moving into its place.
  ASSERT_EQ(t.RemoveScenario(2), 0);
  EXPECT_FALSE(t.IsMarkedModified(4));
  t.GetSelectedScenarios(selected);
  EXPECT_EQ(std::vector<int>(selected.begin(), selected.end()), (std::vector<int>{1}));
}

TEST_F(StudyPanelTest, RefusedEditsAreRestoredAndAcceptedOnesReachTheStudy) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ScenarioTable& t = Table();
  CScenarioTable& model = study->GetScenarioTable();
  const std::wstring before = Cell(1, 2);
  // Not a number: the controller refuses and says why; the cell shows its old text.
  EXPECT_TRUE(t.EditCell(1, 2, L"warm"));
  EXPECT_EQ(Cell(1, 2), before);
  EXPECT_FALSE(t.IsMarkedModified(2));
  EXPECT_FALSE(boxes.empty());
  // The same text again calls nothing and marks nothing.
  boxes.clear();
  EXPECT_TRUE(t.EditCell(1, 2, before));
  EXPECT_FALSE(t.IsMarkedModified(2));
  EXPECT_TRUE(boxes.empty());
  // Another scenario's value is accepted and reaches the study.
  const std::wstring other = Cell(1, 4) == before ? Cell(1, 10) : Cell(1, 4);
  ASSERT_NE(other, before);
  EXPECT_TRUE(t.EditCell(1, 2, other));
  EXPECT_EQ(Cell(1, 2), other);
  EXPECT_TRUE(t.IsMarkedModified(2));
  EXPECT_EQ(model.GetScenario(0)->GetParameterValue(0)->GetText(false).str(), other);
  // Labels and the status row are not editable.
  EXPECT_FALSE(t.BeforeEdit(t.B(), 2));
  EXPECT_FALSE(t.BeforeEdit(1, 1));
  // A CPU limit must be a whole number of at least 1.
  const std::wstring limit = Cell(t.B() + 2, 2);
  for (const wchar_t* bad : {L"0", L"-2", L"3x", L"4 "}) {
    EXPECT_TRUE(t.EditCell(t.B() + 2, 2, bad));
    EXPECT_EQ(Cell(t.B() + 2, 2), limit) << platform::ToUtf8(bad);
  }
  EXPECT_TRUE(t.EditCell(t.B() + 2, 2, L"8"));
  EXPECT_EQ(model.GetScenario(0)->runOptions.CPULimit.value_or(0), 8);
}

TEST_F(StudyPanelTest, MenusFollowTheSelectionKind) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ScenarioTable& t = Table();
  const int rows = t.Grid()->GetRows(), last = t.N() + 1;
  struct Case {
    int r1, c1, r2, c2, kind;
    std::vector<int> commands;
  };
  const int b = t.B();
  const Case cases[] = {
      {1, 2, rows - 1, 2, 2, {cmdDeleteScenarios, cmdScenarioProjects, cmdCopy, cmdPasteAsNewScenarios}},
      {1, 2, t.P(), last, 3, {cmdRemoveParameters, cmdCopy}},
      {t.P() + 4, 2, t.P() + 4, last, 4, {cmdRemoveGoals, cmdCopy}},
      {b + 1, 3, b + 1, 3, 6, {cmdApplyToAll, cmdDeleteScenarios, cmdCopy}},
      {b + 3, 3, b + 3, 3, 8, {cmdCheckAll, cmdUncheckAll, cmdDeleteScenarios}},
      {1, 3, 1, 4, 1, {cmdRemoveParameters, cmdDeleteScenarios, cmdCopy, cmdPasteValues}},
  };
  for (const auto& c : cases) {
    t.Select(c.r1, c.c1, c.r2, c.c2);
    auto kind = varistad::selectionOther;
    ASSERT_EQ(t.GetSelectionKind(kind), 0);
    EXPECT_EQ(static_cast<int>(kind), c.kind) << c.r1 << "," << c.c1;
    EXPECT_EQ(Commands(t.ContextMenu()), c.commands) << "kind " << c.kind;
  }
  // Check all and uncheck all carry their texts with the ids the command table runs.
  t.Select(b + 3, 3, b + 3, 3);
  const auto items = t.ContextMenu();
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[0].command, cmdCheckAll);
  EXPECT_EQ(items[0].text, PanelText(7053));
  EXPECT_EQ(items[1].command, cmdUncheckAll);
  EXPECT_EQ(items[1].text, PanelText(7054));
}

TEST_F(StudyPanelTest, CheckAllAndUncheckAllSetEveryScenarioAsTheirTextsSay) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ScenarioTable& t = Table();
  CScenarioTable& model = study->GetScenarioTable();
  const int recalc = t.B() + 3;
  for (const auto& [command, expected] : {std::pair{cmdCheckAll, true}, std::pair{cmdUncheckAll, false},
                                          std::pair{cmdCheckAll, true}}) {
    t.Select(recalc, 4, recalc, 4);
    const auto items = t.ContextMenu();
    const int wanted = command;  // a structured binding is not captured by every compiler
    const auto it = std::find_if(items.begin(), items.end(), [&](const MenuItem& m) { return m.command == wanted; });
    ASSERT_NE(it, items.end());
    EXPECT_EQ(it->text, PanelText(expected ? 7053 : 7054));
    ASSERT_TRUE(t.RunCommand(it->command));
    for (int i = 0; i < t.N(); ++i) {
      EXPECT_EQ(t.Grid()->GetCellCheckState(recalc, i + 2), expected ? 1 : 2) << i;
      EXPECT_EQ(model.GetScenario(i)->runOptions.Recalculate, expected) << i;
    }
  }
}

TEST_F(StudyPanelTest, PasteRepeatsTheClipboardOverAWholeMultipleBlock) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ScenarioTable& t = Table();
  ASSERT_GE(t.P(), 2);
  CScenarioTable& model = study->GetScenarioTable();
  // Two parameter rows by three scenarios, over two rows by six scenarios: twice side by side.
  ASSERT_TRUE(WriteClipboardText(L"1\t2\t3\n4\t5\t6\n"));
  t.Select(1, 2, 2, 7);
  ASSERT_TRUE(t.PasteValues());
  const wchar_t* expected[2][6] = {{L"1", L"2", L"3", L"1", L"2", L"3"}, {L"4", L"5", L"6", L"4", L"5", L"6"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(Number(Cell(r + 1, c + 2)), Number(expected[r][c])) << r << "," << c;
      EXPECT_EQ(Number(model.GetScenario(c)->GetParameterValue(r)->GetText(false).str()), Number(expected[r][c]));
    }
  for (int c = 2; c <= 7; ++c) EXPECT_TRUE(t.IsMarkedModified(c));
  // Over two rows by four scenarios the block is no multiple: pasted once.
  ASSERT_TRUE(WriteClipboardText(L"7\t8\t9\n7\t8\t9\n"));
  t.Select(1, 2, 2, 5);
  ASSERT_TRUE(t.PasteValues());
  EXPECT_EQ(Number(Cell(1, 4)), 9);
  EXPECT_EQ(Number(Cell(1, 5)), 1) << "the fourth column keeps its value";
  // A table that does not fit is not pasted.
  t.Select(1, t.N() + 1, 1, t.N() + 1);
  EXPECT_FALSE(t.PasteValues());
}

TEST_F(StudyPanelTest, PasteAsNewScenariosKeepsTheClipboardOrder) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ScenarioTable& t = Table();
  ASSERT_EQ(t.P(), 2);
  CScenarioTable& model = study->GetScenarioTable();
  const int before = t.N();
  ASSERT_TRUE(WriteClipboardText(L"11\t12\t13\n21\t22\t23\n"));
  t.Select(1, 3, t.Grid()->GetRows() - 1, 3);  // scenario 1
  ASSERT_TRUE(t.RunCommand(cmdPasteAsNewScenarios));
  ASSERT_EQ(t.N(), before + 3);
  ASSERT_EQ(model.GetScenarioCount(), before + 3);
  // The new scenarios stand right of scenario 1 in the clipboard's order.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Number(Cell(1, 4 + k)), 11 + k);
    EXPECT_EQ(Number(Cell(2, 4 + k)), 21 + k);
    EXPECT_EQ(Number(model.GetScenario(2 + k)->GetParameterValue(0)->GetText(false).str()), 11 + k);
  }
  // A clipboard with fewer rows than parameters adds nothing and says so.
  boxes.clear();
  ASSERT_TRUE(WriteClipboardText(L"5\n"));
  ASSERT_TRUE(t.RunCommand(cmdPasteAsNewScenarios));
  EXPECT_EQ(t.N(), before + 3);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], PanelText(7115));
}

TEST_F(StudyPanelTest, DeleteKeyFollowsTheRemoveButton) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ScenarioTable& t = Table();
  const int before = t.N();
  t.Select(1, 3, t.Grid()->GetRows() - 1, 3);
  frame->SetButtonState(btnRemoveScenarios, 0);
  EXPECT_TRUE(t.KeyDown(VK_DELETE, false)) << "handled, the grid does not see it";
  EXPECT_EQ(t.N(), before);
  frame->SetButtonState(btnRemoveScenarios, 1);
  EXPECT_TRUE(t.KeyDown(VK_DELETE, false));
  EXPECT_EQ(t.N(), before - 1);
  EXPECT_FALSE(t.KeyDown('X', false));
}

// ---- lists -----------------------------------------------------------------------------------

TEST_F(StudyPanelTest, ListsShowTheirHintWhenEmptyAndTheStudyOtherwise) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  EXPECT_TRUE(frame->Criteria().ShowsHint());
  ASSERT_EQ(frame->Criteria().RowTexts().size(), 1u);
  EXPECT_EQ(frame->Criteria().RowTexts()[0].substr(0, PanelText(7121).size()), PanelText(7121));
  std::wstring why;
  namespace fs = std::filesystem;
  fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/studies/doe-3x3.qjps", dir / "doe.qjps");
  ASSERT_TRUE(study->LoadStudyFile(platform::WidePath(dir / "doe.qjps"), why));
  EXPECT_FALSE(frame->Parameters().ShowsHint());
  EXPECT_FALSE(frame->Goals().ShowsHint());
  EXPECT_EQ(frame->Goals().RowTexts().size(), static_cast<std::size_t>(study->GetStudyDefinition().GetGoalCount()));
  // A user selection reaches the controller, which sets the input page's buttons from it.
  frame->Parameters().UserSelects({0});
  znq_shared_array<int> selected;
  frame->Parameters().GetSelectedParameters(selected);
  EXPECT_EQ(std::vector<int>(selected.begin(), selected.end()), (std::vector<int>{0}));
  EXPECT_TRUE(frame->Page(tabInput).IsEnabled(btnRemoveParameters));
  EXPECT_EQ(frame->Parameters().SelectParameters(znq_shared_array<int>{99}), 11);
}

}  // namespace
