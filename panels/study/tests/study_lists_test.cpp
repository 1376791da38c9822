// The parameter, goal and criteria lists as a person uses them, over the real study controller:
// their columns and pictures, the context menu, the Delete key and double clicks, all through
// synthesised mouse and keys.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "panels/host/tabrix_app.h"
#include "panels/study/panel_strings.h"
#include "panels/study/tests/panel_fixture.h"
#include "platform/base/text.h"
#include "platform/flexgrid/grid.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/readers.h"
#include "platform/uitest/uitest.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "panels/host/tests/fixed_ui_style.h"

using namespace ParametricStudy;

namespace {

using ui::test::Input;

using ui::test::Modal;

class StudyListsTest : public StudyPanelTest {
 protected:
  void SetUp() override {
    StudyPanelTest::SetUp();
    Modal().VerifyAndReset();
  }
  void TearDown() override {
    Modal().VerifyAndReset();
    StudyPanelTest::TearDown();
  }
  /// The centre of a cell of a list's grid, on screen.
  static POINT CellCentre(ListGrid& list, int row, int col) {
    RECT rc{};
    EXPECT_TRUE(list.Grid()->GetCellRect(row, col, rc));
    return Input::At(list.Grid()->GetHwnd(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  /// Whether a cell shows a picture.
  static bool HasPicture(ListGrid& list, int row, int col) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(list.Grid()->GetGrid()->get_Cell(2, row, col, row, col, &v))) return false;
    return v.vt == VT_I4 && v.lVal != 0;
  }
  /// The menus shown since the last reset, each as its commands.
  static std::vector<std::vector<UINT>> MenusShown() {
    std::vector<std::vector<UINT>> menus;
    for (const auto& record : Modal().Records()) {
      if (record.kind != ui::test::ModalRecord::kMenu) continue;
      menus.emplace_back();
      for (const auto& item : record.items)
        if (!item.separator) menus.back().push_back(item.id);
    }
    return menus;
  }
  /// Shows the input page and lays the panel out, so the list's cells are on screen.
  void ShowTab(int tab) {
    frame->ClickTab(tab);
    ui::test::Pump();
  }
  /// A double click on a cell with the page's buttons set between its two presses: the first
  /// press selects the row and the controller sets the buttons for it, so a case's states are
  /// set after it; the second press is the double click itself.
  void DoubleClickWithButtons(ListGrid& list, int row, int col, int tab, const std::vector<int>& on,
                              const std::vector<int>& off) {
    ui::test::Advance(GetDoubleClickTime() + 1);  // no earlier press pairs with the first one
    const POINT at = CellCentre(list, row, col);
    Input::Click(at);
    ui::test::Pump();
    for (int b : on) frame->Page(tab).SetButtonState(b, 1);
    for (int b : off) frame->Page(tab).SetButtonState(b, 0);
    ui::test::Advance(50);
    Input::Click(at);
    ui::test::Pump();
  }
  int ParameterCount() { return study->GetStudyDefinition().GetParameterCount(); }
  int GoalCount() { return study->GetStudyDefinition().GetGoalCount(); }
};

TEST_F(StudyListsTest, TheParameterListShowsNameValueKindCountAndRangeWithTheKindsPicture) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  // The product's UI style the pictures are looked up with: the plain look at 16 pixels.
  auto style = boost::make_shared<tabrix_test::FixedUIStyle>(16);
  // The style of the process comes back for the tests after this one.
  struct Restore {
    ProductUIStyleProvider previous;
    ~Restore() { SetProductUIStyleProvider(std::move(previous)); }
  } restore{SetProductUIStyleProvider([&] { return style; })};
  if (!GetProductUIStyle()) GTEST_SKIP() << "no product functions in this process, so no UI style";
  ParamList& list = frame->Parameters();
  FlexGrid::IFlexGrid& grid = *list.Grid();
  ASSERT_EQ(grid.GetCols(), 5);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.GetText(0, c).str(), PanelText(6305 + c)) << c;
  ASSERT_GE(ParameterCount(), 1);
  ASSERT_EQ(static_cast<int>(list.RowTexts().size()), ParameterCount());

  // The controller's row as the list shows it, each field in its column.
  struct Case {
    const char* what;
    int position, count, kind;
    const wchar_t* name;
    std::wstring column0, column3;
  };
  const Case cases[] = {
      {"a plain parameter", 0, 3, vtDiscrete, L"Power", L"Power", L"3"},
      {"a member of group 3", 3, 5, vtMinMaxN, L"Power", L"<3> Power", L"5"},
      {"a member of group 1", 1, 5, vtMinMaxN, L"Power", L"<1> Power", L"5"},
      {"no values: an empty count", 0, 0, vtMinMaxStep, L"Fins", L"Fins", L""},
      {"min and max", 0, 2, vtMinMax, L"Gap", L"Gap", L"2"},
  };
  study->SetStudyMode(modeWhatIf);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VaristadParameterRow row;
    row.name = CZNQString(c.name);
    row.value = CZNQString(L"12 W");
    row.variationKind = c.kind;
    row.valueCount = c.count;
    row.values = CZNQString(L"10; 12; 14");
    row.position = c.position;
    ASSERT_EQ(list.SetParameter(0, row), 0);
    EXPECT_EQ(grid.GetText(1, 0).str(), c.column0);
    EXPECT_EQ(grid.GetText(1, 1).str(), L"12 W");
    EXPECT_EQ(grid.GetText(1, 2).str(), std::to_wstring(c.kind)) << "the kind's number, shown by its list";
    EXPECT_EQ(grid.GetText(1, 3).str(), c.column3);
    EXPECT_EQ(grid.GetText(1, 4).str(), L"10; 12; 14");
    EXPECT_TRUE(HasPicture(list, 1, 2)) << "the kind's picture beside its name";
    EXPECT_FALSE(HasPicture(list, 1, 0)) << "no calibration mark outside a calibration study";
  }
  EXPECT_NE(ParamList::KindText(vtMinMax), ParamList::KindText(vtDiscrete));
  EXPECT_EQ(ParamList::KindText(vtVANTORMinMax), ParamList::KindText(vtMinMax));
  // The value list of the kind column: the kinds in order, 4 and 6 sharing one text.
  const int texts[] = {6310, 6311, 6312, 6313, 6415, 6415, 45149};
  const int kinds[] = {0, 1, 2, 3, 4, 6, 5};
  std::wstring expected;
  for (int i = 0; i < 7; ++i)
    expected += (i ? L"|#" : L"#") + std::to_wstring(kinds[i]) + L";" + PanelText(texts[i]);
  EXPECT_EQ(grid.GetColComboList(2).str(), expected);

  // The count column means nothing where the study makes the values; the hint hides the rest.
  struct ModeCase {
    VaristadMode mode;
    bool countHidden;
  };
  for (const ModeCase& m : {ModeCase{modeWhatIf, false}, ModeCase{modeDesignOfExperiments, true},
                            ModeCase{modeGoalOptimization, true}, ModeCase{modeCalibration, true}}) {
    study->SetStudyMode(m.mode);
    EXPECT_EQ(grid.GetColHidden(3), m.countHidden) << m.mode;
    EXPECT_FALSE(grid.GetColHidden(2)) << m.mode;
  }
  ASSERT_EQ(list.RemoveAllParameters(), 0);
  EXPECT_TRUE(list.ShowsHint());
  for (int c = 1; c < 5; ++c) EXPECT_TRUE(grid.GetColHidden(c)) << c;
}

TEST_F(StudyListsTest, TheParameterListsMenuDeleteKeyAndDoubleClickReachTheController) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ShowTab(tabInput);
  ParamList& list = frame->Parameters();
  Splitter& splitter = frame->FlyoutSide(tabInput).PageSplitter();
  const int before = ParameterCount();
  ASSERT_GE(before, 2);

  // A double click opens the parameter's editor beside the list.
  ASSERT_FALSE(list.ShowsHint());
  EXPECT_FALSE(splitter.IsRightPaneShown());
  Input::DoubleClick(CellCentre(list, 1, 0));
  ui::test::Pump();
  EXPECT_TRUE(splitter.IsRightPaneShown());
  EXPECT_NE(study->GetOpenFlyout(), nullptr);
  study->CloseFlyout();
  ui::test::Pump();
  EXPECT_FALSE(splitter.IsRightPaneShown());

  // A right click on a row selects it, and the menu offers what the page's buttons allow.
  Modal().ExpectMenu().Dismiss();
  Input::Click(CellCentre(list, 1, 0));
  Input::RightClick(CellCentre(list, 1, 0));
  ui::test::Pump();
  ASSERT_EQ(MenusShown().size(), 1u);
  const std::vector<UINT> offered = MenusShown()[0];
  EXPECT_NE(std::find(offered.begin(), offered.end(), 7063u), offered.end()) << "edit";
  EXPECT_NE(std::find(offered.begin(), offered.end(), 6318u), offered.end()) << "remove";
  EXPECT_EQ(std::find(offered.begin(), offered.end(), 6522u), offered.end()) << "calibration only";
  Modal().VerifyAndReset();
  EXPECT_EQ(ParameterCount(), before) << "a dismissed menu does nothing";

  // Remove from the menu.
  Modal().ExpectMenu().Choose(6318);
  Input::Click(CellCentre(list, 1, 0));
  Input::RightClick(CellCentre(list, 1, 0));
  ui::test::Pump();
  Modal().VerifyAndReset();
  EXPECT_EQ(ParameterCount(), before - 1);
  EXPECT_EQ(static_cast<int>(list.RowTexts().size()), before - 1);

  // The Delete key on a selected row removes it, but not while the remove button is off.
  Input::Click(CellCentre(list, 1, 0));
  ASSERT_FALSE(list.RowTexts().empty());
  frame->Page(tabInput).SetButtonState(btnRemoveParameters, 0);
  Input::Key(VK_DELETE);
  EXPECT_EQ(ParameterCount(), before - 1);
  frame->Page(tabInput).SetButtonState(btnRemoveParameters, 1);
  Input::Key(VK_DELETE);
  EXPECT_EQ(ParameterCount(), before - 2);

}

TEST_F(StudyListsTest, ARowShownSelectedWhenTheStudyOpensHasRemoveAndEditEnabled) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ShowTab(tabInput);
  ParamList& list = frame->Parameters();
  znq_shared_array<int> selected;
  ASSERT_EQ(list.GetSelectedParameters(selected), 0);
  const bool shown = !selected.empty();
  EXPECT_EQ(frame->Page(tabInput).IsEnabled(btnRemoveParameters), shown);
  EXPECT_EQ(frame->Page(tabInput).IsEnabled(btnEditParameter), shown && selected.size() == 1);
  EXPECT_EQ(list.MenuCommands().empty(), !shown);
}

TEST_F(StudyListsTest, CtrlCCopiesTheSelectedParametersWithoutTheKindColumn) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ShowTab(tabInput);
  ParamList& list = frame->Parameters();
  study->SetStudyMode(modeWhatIf);  // every column shown
  Input::Click(CellCentre(list, 1, 0));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
  Input::Key('C', Input::kCtrl);
  const std::wstring copied = ui::test::ReadClipboardText();
  FlexGrid::IFlexGrid& grid = *list.Grid();
  EXPECT_NE(copied.find(grid.GetText(1, 0).str() + L"\t" + grid.GetText(1, 1).str() + L"\t" + grid.GetText(1, 3).str()),
            std::wstring::npos)
      << platform::ToUtf8(copied);
  // The kind stays behind: the row's line holds the other four columns alone.
  const std::wstring line = grid.GetText(1, 0).str() + L"\t" + grid.GetText(1, 1).str() + L"\t" +
                            grid.GetText(1, 3).str() + L"\t" + grid.GetText(1, 4).str();
  EXPECT_EQ(copied.substr(0, copied.find_first_of(L"\r\n")), line) << platform::ToUtf8(copied);
}

TEST_F(StudyListsTest, TheParameterListOffersNothingWhenEveryCommandIsOff) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ShowTab(tabInput);
  ParamList& list = frame->Parameters();
  Input::Click(CellCentre(list, 1, 0));
  // The controller hears of the selection before the menu and sets the buttons; turning them
  // all off afterwards through it would need a study state, so the page's table is set here.
  for (int b : {btnEditParameter, btnRemoveParameters, btnCombineParameters, btnSeparateParameters})
    frame->Page(tabInput).SetButtonState(b, 0);
  EXPECT_TRUE(list.MenuCommands().empty());
  frame->Page(tabInput).SetButtonState(btnEditParameter, 1);
  EXPECT_EQ(list.MenuCommands(), (std::vector<int>{7063}));
  study->SetStudyMode(modeCalibration);
  frame->Page(tabInput).SetButtonState(btnMarkCalibrationParameter, 1);
  for (int b : {btnEditParameter, btnRemoveParameters, btnCombineParameters, btnSeparateParameters})
    frame->Page(tabInput).SetButtonState(b, 0);
  EXPECT_TRUE(list.MenuCommands().empty()) << "the calibrated parameter alone opens no menu";
  frame->Page(tabInput).SetButtonState(btnRemoveParameters, 1);
  EXPECT_EQ(list.MenuCommands(), (std::vector<int>{6318, 6522})) << "a calibration study marks its parameter";
}

TEST_F(StudyListsTest, TheGoalListTakesTheDeleteKeyAndItsMenu) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ShowTab(tabOutput);
  GoalList& list = frame->Goals();
  const int before = GoalCount();
  ASSERT_GE(before, 2);
  ASSERT_FALSE(list.ShowsHint());

  Modal().ExpectMenu().Dismiss();
  Input::Click(CellCentre(list, 1, 0));
  Input::RightClick(CellCentre(list, 1, 0));
  ui::test::Pump();
  ASSERT_EQ(MenusShown().size(), 1u);
  EXPECT_EQ(MenusShown()[0].front(), 6318u) << "remove first";
  Modal().VerifyAndReset();

  Input::Click(CellCentre(list, 1, 0));
  Input::Key(VK_DELETE);
  EXPECT_EQ(GoalCount(), before - 1);
  EXPECT_EQ(static_cast<int>(list.RowTexts().size()), GoalCount());

  Modal().ExpectMenu().Choose(6318);
  Input::Click(CellCentre(list, 1, 0));
  Input::RightClick(CellCentre(list, 1, 0));
  ui::test::Pump();
  Modal().VerifyAndReset();
  EXPECT_EQ(GoalCount(), before - 2);
}

TEST_F(StudyListsTest, TheGoalListsShowTargetConstraintsObjectiveWeightAndBoundsByStudyMode) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ShowTab(tabOutput);
  GoalList& goals = frame->Goals();
  FlexGrid::IFlexGrid& grid = *goals.Grid();
  ASSERT_EQ(grid.GetCols(), 6);
  const int headers[] = {6410, 6420, 6421, 41715, 41719, 41707};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(grid.GetText(0, c).str(), PanelText(headers[c])) << c;
  ASSERT_GE(GoalCount(), 1);
  ASSERT_FALSE(goals.ShowsHint());

  // The study's own goal, as the controller filled it from the model: units in brackets, a
  // weight and a constraints text in both of its columns.
  EXPECT_NE(grid.GetText(1, 0).str().find(L" ["), std::wstring::npos) << platform::ToUtf8(grid.GetText(1, 0).str());
  EXPECT_EQ(grid.GetText(1, 4).str(), L"1");
  EXPECT_FALSE(grid.GetText(1, 2).str().empty());
  EXPECT_EQ(grid.GetText(1, 2).str(), grid.GetText(1, 5).str());

  struct RowCase {
    const char* what;
    const wchar_t* units;
    std::wstring column0;
  };
  for (const RowCase& c : {RowCase{"with units", L"W", L"Heat [W]"}, RowCase{"without units", L"", L"Heat [ ]"}}) {
    SCOPED_TRACE(c.what);
    VaristadCriteriaRow row;
    row.name = CZNQString(L"Heat");
    row.units = CZNQString(c.units);
    row.target = CZNQString(L"12 W");
    row.constraints = CZNQString(L"10 < value < 14");
    row.objective = CZNQString(L"Minimize");
    row.weight = CZNQString(L"0.5");
    ASSERT_EQ(goals.SetGoal(0, row), 0);
    const std::wstring expected[] = {c.column0, L"12 W", L"10 < value < 14", L"Minimize", L"0.5", L"10 < value < 14"};
    for (int col = 0; col < 6; ++col) EXPECT_EQ(grid.GetText(1, col).str(), expected[col]) << col;
  }

  // Which columns each list shows: the output list adds objective, weight and bounds where the
  // study weighs several goals; the criteria list always shows target and constraints.
  struct ModeCase {
    VaristadMode mode;
    bool shown[6];
  };
  const ModeCase modes[] = {
      {modeWhatIf, {true, false, false, false, false, false}},
      {modeGoalOptimization, {true, false, false, false, false, false}},
      {modeExternalOptimizer, {true, false, false, true, true, true}},
      {modeDesignOfExperiments, {true, false, false, false, false, false}},
      {modeVANTOR, {true, false, false, true, true, true}},
  };
  for (const ModeCase& m : modes) {
    study->SetStudyMode(m.mode);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(grid.GetColHidden(c), !m.shown[c]) << "mode " << m.mode << " column " << c;
  }
  FlexGrid::IFlexGrid& criteria = *frame->Criteria().Grid();
  ASSERT_EQ(criteria.GetCols(), 6);
  study->SetStudyMode(modeGoalOptimization);
  ASSERT_EQ(frame->Criteria().AddGoal(VaristadCriteriaRow{}), 0);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(criteria.GetColHidden(c), c > 2) << c;
}

// The output list's menu offers what its columns show: only removing where it lists the goals
// alone, the target and the bounds too where objective, weight and bounds are shown; each item
// is its string's text, greyed by its button.
TEST_F(StudyListsTest, TheGoalListsMenuFollowsItsColumns) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  GoalList& goals = frame->Goals();
  struct Case {
    VaristadMode mode;
    std::vector<int> off;  // buttons turned off
    std::vector<ListMenuItem> items;
  };
  const Case cases[] = {
      {modeWhatIf, {}, {{6409, 6318, btnRemoveOutputRows}}},
      {modeExternalOptimizer,
       {},
       {{6409, 6318, btnRemoveOutputRows}, {6430, 6429, btnEditGoalTarget}, {6484, 6431, btnEditGoalBounds}}},
      {modeExternalOptimizer,
       {btnEditGoalTarget, btnEditGoalConstraints},
       {{6409, 6318, btnRemoveOutputRows},
        {6430, 6429, btnEditGoalTarget, true},
        {6484, 6431, btnEditGoalBounds, true}}},
      {modeWhatIf, {btnRemoveOutputRows}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    study->SetStudyMode(c.mode);
    ShowTab(tabOutput);
    ASSERT_FALSE(goals.ShowsHint());
    Input::Click(CellCentre(goals, 1, 0));
    for (int b : {btnRemoveOutputRows, btnEditGoalTarget, btnEditGoalConstraints, btnEditGoalBounds})
      frame->Page(tabOutput).SetButtonState(b, 1);
    for (int b : c.off) frame->Page(tabOutput).SetButtonState(b, 0);
    EXPECT_EQ(goals.MenuItems(), c.items);
    if (c.items.empty()) continue;
    // The menu shows the items as the controller's button states make them once it heard of
    // the selection.
    Modal().ExpectMenu().Dismiss();
    Input::RightClick(CellCentre(goals, 1, 0));
    ui::test::Pump();
    ASSERT_EQ(Modal().Records().size(), 1u);
    const auto& shown = Modal().Records()[0].items;
    const std::vector<ListMenuItem> now = goals.MenuItems();
    ASSERT_EQ(shown.size(), now.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].id, static_cast<UINT>(now[i].command));
      EXPECT_EQ(now[i].command, c.items[i].command);
      EXPECT_EQ(shown[i].text, PanelText(now[i].text));
      EXPECT_EQ(shown[i].grayed, now[i].grayed);
    }
    Modal().VerifyAndReset();
  }
  // The criteria page has none of these buttons: its list opens no menu.
  EXPECT_TRUE(frame->Criteria().MenuItems().empty());
}

// The parameter list's menu: edit, remove, combine and separate by their strings, each while
// its button is on; the chosen item presses its button.
TEST_F(StudyListsTest, TheParameterListsMenuItemsAreTheirStringsAndPressTheirButtons) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ShowTab(tabInput);
  ParamList& list = frame->Parameters();
  study->SetStudyMode(modeWhatIf);
  Input::Click(CellCentre(list, 1, 0));
  for (int b : {btnEditParameter, btnRemoveParameters, btnCombineParameters, btnSeparateParameters})
    frame->Page(tabInput).SetButtonState(b, 1);
  const std::vector<ListMenuItem> all = {{251, 7063, btnEditParameter},
                                         {244, 6318, btnRemoveParameters},
                                         {7118, 7118, btnCombineParameters},
                                         {7119, 7119, btnSeparateParameters}};
  EXPECT_EQ(list.MenuItems(), all);
  frame->Page(tabInput).SetButtonState(btnCombineParameters, 0);
  EXPECT_EQ(list.MenuItems(), (std::vector<ListMenuItem>{all[0], all[1], all[3]})) << "an item only while on";
  Modal().ExpectMenu().Dismiss();
  Input::RightClick(CellCentre(list, 1, 0));
  ui::test::Pump();
  ASSERT_EQ(Modal().Records().size(), 1u);
  std::vector<std::wstring> texts;
  for (const auto& item : Modal().Records()[0].items) texts.push_back(item.text);
  Modal().VerifyAndReset();
  // The controller set the buttons for the one selected parameter of no group: edit and remove.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"Edit", L"Remove"}));
  EXPECT_EQ(PanelText(251), L"Edit");
  EXPECT_EQ(PanelText(244), L"Remove");

  // Edit from the menu opens the parameter's editor, as the edit button does.
  Modal().ExpectMenu().Choose(7063);
  Input::Click(CellCentre(list, 1, 0));
  Input::RightClick(CellCentre(list, 1, 0));
  ui::test::Pump();
  Modal().VerifyAndReset();
  EXPECT_NE(study->GetOpenFlyout(), nullptr) << "the controller heard button 3";
  study->CloseFlyout();
  ui::test::Pump();
}

// Which editor the controller opened last: the button a list pressed, seen in what it made.
std::string OpenEditor(CParametricStudyDlg& study) {
  CFlyoutDlg* open = study.GetOpenFlyout();
  if (!open) return "none";
  if (dynamic_cast<CEditGoalTargetValueFlyoutDlg*>(open)) return "target";
  if (dynamic_cast<CEditOptimizationParameterTargetValueFlyoutDlg*>(open)) return "optimisation target";
  if (dynamic_cast<CEditGoalConstraintsFlyoutDlg*>(open)) return "constraints";
  if (dynamic_cast<CEditOptimizationParameterBoundsFlyoutDlg*>(open)) return "bounds";
  return "another flyout";
}

// The output list's double click: the target column presses the target button (20), the
// constraints column the constraints button (21), each only while it is on; every other column,
// the bounds column included, and the header press nothing.
TEST_F(StudyListsTest, AGoalListDoubleClickEditsTheTargetOrConstraintsByColumnWhileTheirButtonIsOn) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  study->SetStudyMode(modeVANTOR);
  ShowTab(tabOutput);
  GoalList& goals = frame->Goals();
  ASSERT_FALSE(goals.ShowsHint());
  struct Case {
    const char* what;
    int row, col;
    std::vector<int> off;  // the page's buttons turned off
    std::string editor;
  };
  const Case cases[] = {
      {"target column", 1, 1, {}, "optimisation target"},
      {"target column, target off", 1, 1, {btnEditGoalTarget}, "none"},
      {"constraints column", 1, 2, {}, "constraints"},
      {"constraints column, constraints off", 1, 2, {btnEditGoalConstraints}, "none"},
      {"name column", 1, 0, {}, "none"},
      {"objective column", 1, 3, {}, "none"},
      {"weight column", 1, 4, {}, "none"},
      {"bounds column", 1, 5, {}, "none"},
      {"header", 0, 1, {}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    study->CloseFlyout();
    ui::test::Pump();
    // The output list keeps target and constraints hidden in every study (and hides them again
    // at each fill); shown here, they can be double clicked.
    for (int col : {1, 2}) goals.Grid()->SetColHidden(col, false);
    ui::test::Pump();
    ASSERT_FALSE(goals.Grid()->GetColHidden(c.col));
    Input::Click(CellCentre(goals, 1, 0));  // the goal the editors edit
    DoubleClickWithButtons(goals, c.row, c.col, tabOutput,
                           {btnEditGoalTarget, btnEditGoalConstraints, btnEditGoalBounds}, c.off);
    EXPECT_EQ(OpenEditor(*study), c.editor);
  }
  study->CloseFlyout();
  ui::test::Pump();
}

// The output list's Delete key presses the remove button (6) while it is on and nothing while it
// is off; Ctrl+C is left to the grid, which copies the selected row.
TEST_F(StudyListsTest, TheGoalListsDeleteKeyRemovesOnlyWhileRemoveIsOnAndCtrlCIsTheGridsCopy) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ShowTab(tabOutput);
  GoalList& goals = frame->Goals();
  const int before = GoalCount();
  ASSERT_GE(before, 2);
  Input::Click(CellCentre(goals, 1, 0));
  ui::test::Pump();
  frame->Page(tabOutput).SetButtonState(btnRemoveOutputRows, 0);
  Input::Key(VK_DELETE);
  ui::test::Pump();
  EXPECT_EQ(GoalCount(), before) << "remove is off";

  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
  Input::Key('C', Input::kCtrl);
  const std::wstring copied = ui::test::ReadClipboardText();
  EXPECT_NE(copied.find(goals.Grid()->GetText(1, 0).str()), std::wstring::npos) << platform::ToUtf8(copied);

  frame->Page(tabOutput).SetButtonState(btnRemoveOutputRows, 1);
  Input::Key(VK_DELETE);
  ui::test::Pump();
  EXPECT_EQ(GoalCount(), before - 1) << "remove is on";
}

// The criteria list's Delete key does nothing: its page has no remove button 6 (its own remove
// button, 39, is the toolbar's alone).
TEST_F(StudyListsTest, TheCriteriaListsDeleteKeyDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("goal-cube-root.qjps"));
  ASSERT_EQ(study->GetStudyMode(), modeGoalOptimization);
  ShowTab(tabCriteria);
  GoalList& criteria = frame->Criteria();
  ASSERT_TRUE(study->GetStudyDefinition().GetTargetGoal());
  ASSERT_FALSE(criteria.ShowsHint());
  ASSERT_EQ(criteria.RowTexts().size(), 1u);
  Input::Click(CellCentre(criteria, 1, 0));
  ui::test::Pump();
  frame->Page(tabCriteria).SetButtonState(btnRemoveCriteriaGoal, 1);
  Input::Key(VK_DELETE);
  ui::test::Pump();
  EXPECT_TRUE(study->GetStudyDefinition().GetTargetGoal()) << "the criterion stays";
  EXPECT_EQ(criteria.RowTexts().size(), 1u);
  EXPECT_EQ(OpenEditor(*study), "none");
}

// A double click on the criteria list's grid row 1 presses the criterion's target button (40)
// in any column and whatever the page's button states; any other row presses nothing.
TEST_F(StudyListsTest, OnlyGridRowOneOfTheCriteriaListEditsTheTargetOnADoubleClick) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("goal-cube-root.qjps"));
  ASSERT_EQ(study->GetStudyMode(), modeGoalOptimization);
  ShowTab(tabCriteria);
  GoalList& criteria = frame->Criteria();
  ASSERT_TRUE(study->GetStudyDefinition().GetTargetGoal());
  ASSERT_EQ(criteria.RowTexts().size(), 1u);
  // A second row, sent as the controller would, to show that only row 1 answers.
  VaristadCriteriaRow second;
  second.name = CZNQString(L"Second");
  ASSERT_EQ(criteria.AddGoal(second), 0);
  ui::test::Pump();
  struct Case {
    const char* what;
    int row, col;
    std::vector<int> off;
    std::string editor;
  };
  const Case cases[] = {
      {"row 1, name column", 1, 0, {}, "target"},
      {"row 1, constraints column", 1, 2, {}, "target"},
      {"row 1, target and constraints off", 1, 1, {btnEditCriteriaTarget, btnEditCriteriaConstraints}, "target"},
      {"row 2", 2, 0, {}, "none"},
      {"row 2, target column", 2, 1, {}, "none"},
      {"header", 0, 0, {}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    study->CloseFlyout();
    ui::test::Pump();
    ASSERT_EQ(criteria.RowTexts().size(), 2u);
    DoubleClickWithButtons(criteria, c.row, c.col, tabCriteria, {btnEditCriteriaTarget, btnEditCriteriaConstraints},
                           c.off);
    EXPECT_EQ(OpenEditor(*study), c.editor);
    if (c.editor == "target" && study->GetOpenFlyout()) {
      EXPECT_EQ(study->GetOpenFlyout()->Pane(), paneCriteria);
    }
  }
  study->CloseFlyout();
  ui::test::Pump();
}

}  // namespace
