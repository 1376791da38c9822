// The goal and parameter selectors in a flyout, driven through their interfaces and by clicks
// on their grids.
#include "flyout_fixture.h"
#include "platform/testgroup/virtual_slot.h"

#include "panels/flyout/grid_controls.h"
#include "common/services/help_strings.h"
#include "common/services/product_identity.h"
#include "platform/base/message_box.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/members.h"
#include "platform/flexgrid/grid_model.h"
#include "platform/uitest/readers.h"

namespace flyout_ui_test {
namespace {

// Builds the flyout's grid-backed controls in a dialog and checks them from three sides: the
// return codes of their interfaces, the cells of their grids, and the signals raised by simulated
// clicks and keys. A test asks the dialog for a control, fills it through the interface pointer,
// then casts to the concrete class to reach the grid. The two selector members are shared by the
// helpers, which dereference them, so a test must have the dialog fill the member before it calls
// a helper. Fixed strings are checked by swapping the string source for one that names the id. The
// slot tests need no dialog and compare the positions of interface operations.
class GridControlsTest : public FlyoutTest {
 protected:
  void SetUp() override {
    // The grid kit makes its lasting windows on its first use, before the leak count starts.
    gridkit::IGridControl* warm = nullptr;
    // A failed creation is passed over here: there is nothing to release, and set-up goes on to
    // the base fixture.
    if (SUCCEEDED(gridkit::CreateGridControl(&warm))) warm->Release();
    FlyoutTest::SetUp();
  }
  // The selectors held by the fixture are let go before the base tears down, so the base does its
  // work with no reference left in these two members.
  void TearDown() override {
    goals.reset();
    params.reset();
    FlyoutTest::TearDown();
  }
  // Turns a cell into a point to click: the middle of its rectangle in the grid's window, so a
  // cell from 10 to 50 across is hit at 30. EXPECT is used because the ASSERT macros return
  // without a value and do not compile in a function that returns a POINT.
  POINT CellCentre(FlexGrid::IFlexGrid& grid, int row, int col) {
    RECT rc{};
    EXPECT_TRUE(grid.GetCellRect(row, col, rc));
    return ui::test::Input::At(grid.GetHwnd(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  // The cast result is dereferenced at once, so goals must already hold a GoalSelector, which is
  // why the tests call this after AddGoalSelector has succeeded.
  GoalSelector& Goals() { return *dynamic_cast<GoalSelector*>(goals.get()); }
  ParamSelector& Params() { return *dynamic_cast<ParamSelector*>(params.get()); }
  // Row 0 of the goal grid is the all-goals row and column 1 holds the check boxes, so goal i sits
  // in grid row i + 1.
  int AllRow() { return Goals().Grid()->GetCellCheckState(0, 1); }

  boost::shared_ptr<IZNQParametricStudyFlyoutGoalSelector> goals;
  boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector> params;
};

// Follows the all-goals row through changes made by the interface and by the user. The row is
// derived from the goals when they change, and a click on it is pushed back to the goals.
TEST_F(GridControlsTest, AllGoalsRowFollowsTheGoalsTriState) {
  ASSERT_EQ(dialog->AddGoalSelector(goals), 0);
  EXPECT_EQ(AllRow(), kGridUnchecked);
  // The all-goals row reads string 6386; no focus rectangle.
  EXPECT_EQ(std::wstring(Goals().Grid()->GetText(0, 0).c_str()), services::LoadUIString(6386));
  EXPECT_EQ(std::wstring(Goals().Grid()->GetText(0, 0).c_str()), L"All goals");
  EXPECT_EQ(gridkit::GetMember(Goals().Grid()->GetGrid(), gridkit::member::kFocusRect, -1), 0);
  // This selector answers 14 to both Enable and Show, while the material selector further down
  // accepts Show and returns 0.
  EXPECT_EQ(goals->Enable(false), 14);
  EXPECT_EQ(goals->Show(false), 14);
  // A null name is refused with 11 and takes no row: with three goals added next, index 3 is still
  // out of range below.
  EXPECT_EQ(goals->AddGoal(nullptr), 11);
  for (const wchar_t* name : {L"Tmax", L"Tmean", L"Thermal Resistance"}) ASSERT_EQ(goals->AddGoal(name), 0);
  EXPECT_EQ(AllRow(), kGridUnchecked);
  std::vector<int> clicked;
  // The list is declared before the connection, so it outlives it; the listener writes through a
  // reference to the list.
  FlyoutConnection c = goals->ConnectGoalClicked([&](int row) { clicked.push_back(row); });

  struct Step {
    std::vector<bool> checks;
    int all;
  };
  // One goal of three checked greys the all-goals row, three of three check it, none unchecks it.
  const Step steps[] = {{{true, false, false}, kGridGreyed}, {{true, true, true}, kGridChecked},
                        {{false, false, false}, kGridUnchecked}};
  for (const Step& step : steps) {
    // The three goals are set before the row is read, so the states passed through on the way are
    // not compared.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(goals->SetGoalChecked(i, step.checks[i]), 0);
    EXPECT_EQ(AllRow(), step.all);
  }
  EXPECT_TRUE(clicked.empty()) << "set through the interface: no signal";
  bool checked = false;
  // With three goals the valid indices are 0 to 2; -1 and 3 are the nearest values outside on
  // either side.
  EXPECT_EQ(goals->IsGoalChecked(-1, checked), 11);
  EXPECT_EQ(goals->IsGoalChecked(3, checked), 11);

  // The user clicks the second goal's box, then the all-goals row.
  ui::test::Input::Click(CellCentre(*Goals().Grid(), 2, 1));
  ui::test::Pump();
  // The click went to grid row 2, and the signal carries the goal index, one less, because the
  // all-goals row takes row 0.
  EXPECT_EQ(clicked, (std::vector<int>{1}));
  ASSERT_EQ(goals->IsGoalChecked(1, checked), 0);
  EXPECT_TRUE(checked);
  // The click leaves one goal of three checked, so the row is greyed; that is the state the next
  // click starts from.
  EXPECT_EQ(AllRow(), kGridGreyed);
  ui::test::Input::Click(CellCentre(*Goals().Grid(), 0, 1));
  ui::test::Pump();
  EXPECT_EQ(clicked.size(), 1u) << "the all-goals row raises nothing";
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(goals->IsGoalChecked(i, checked), 0);
    EXPECT_FALSE(checked) << "a greyed all-goals row clears every goal";
  }

  // The row is hidden, not removed, so goal i stays in grid row i + 1 and the indices need no
  // shift.
  ASSERT_EQ(goals->ShowAllRow(false), 0);
  EXPECT_TRUE(Goals().Grid()->GetRowHidden(0));
  ASSERT_EQ(goals->IsGoalChecked(2, checked), 0) << "goal indices are unchanged";
  ASSERT_EQ(goals->ShowAllRow(true), 0);
  EXPECT_FALSE(Goals().Grid()->GetRowHidden(0));
  // Checking one goal greys the all-goals row first. Without this the row would be unchecked
  // before ClearGoals, and the check below could not tell a kept state from a reset one.
  ASSERT_EQ(goals->SetGoalChecked(0, true), 0);
  ASSERT_EQ(goals->ClearGoals(), 0);
  EXPECT_EQ(Goals().Grid()->GetRows(), 1);
  EXPECT_EQ(AllRow(), kGridGreyed) << "the all-goals row keeps its last state";
  EXPECT_EQ(goals->IsGoalChecked(0, checked), 11);
}

// Code compiled against an interface calls a virtual function by its position in the table, so
// moving an operation or putting a new one in front of it breaks such callers. The test pins the
// positions.
TEST(GoalSelectorInterface, OperationsHoldTheirSlots) {
  using I = IZNQParametricStudyFlyoutGoalSelector;
  using tarnwell_test::VirtualSlot;
  // The entries are written in the expected order, so the entry at index i must report slot i.
  const int order[] = {VirtualSlot(&I::Enable),        VirtualSlot(&I::Show),
                       VirtualSlot(&I::ClearGoals),    VirtualSlot(&I::AddGoal),
                       VirtualSlot(&I::IsGoalChecked), VirtualSlot(&I::SetGoalChecked),
                       VirtualSlot(&I::ConnectGoalClicked), VirtualSlot(&I::ShowAllRow)};
  // The bound is written out, so an entry added to the array is compared once this 8 is raised
  // with it.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(order[i], i) << "operation " << i;
}

// Builds a two-level tree out of order, then checks where the rows land, which rows carry a check
// box, and how checks, expansion and signals go together.
TEST_F(GridControlsTest, ParameterTreeKeepsRowsIdsAndChecks) {
  ASSERT_EQ(dialog->AddParamSelector(params, 0), 0);
  std::uint32_t fins = 0, base = 0, w = 0, h = 0, d = 0, source = 0;
  // The second argument is the parent's id, with 0 for the top level; the new item's id comes back
  // in the third.
  ASSERT_EQ(params->AddItem(L"Fins", 0, fins), 0);
  ASSERT_EQ(params->AddItem(L"Base", 0, base), 0);
  ASSERT_EQ(params->AddItem(L"Width", fins, w), 0);
  ASSERT_EQ(params->AddItem(L"Depth", base, d), 0);
  // Fins and Base start in rows 0 and 1. Width goes under Fins to row 1 and moves Base to 2; Depth
  // lands in row 3. Height then goes after Width to row 2, which moves Base to 3 and Depth to 4,
  // and Source follows in row 5.
  ASSERT_EQ(params->AddItem(L"Height", fins, h), 0) << "inserted before the second group";
  ASSERT_EQ(params->AddItem(L"Source", 0, source), 0);
  // The refused call is handed the id of the Source item, and the row check below looks that id up
  // again, so a refusal must leave the output value alone.
  EXPECT_EQ(params->AddItem(nullptr, 0, source), 11);
  std::uint32_t none = 0;
  // A parent id that belongs to no item is refused with the same code as a null text.
  EXPECT_EQ(params->AddItem(L"x", 999999999u, none), 11);
  // Ids grow in the order of the calls, not in the order of the rows: Height is added before
  // Source and has the smaller id.
  EXPECT_LT(fins, base);
  EXPECT_LT(h, source);
  const std::pair<std::uint32_t, int> rows[] = {{fins, 0}, {w, 1}, {h, 2}, {base, 3}, {d, 4}, {source, 5}};
  for (const auto& [id, row] : rows) EXPECT_EQ(Params().RowOf(id), row) << id;
  FlexGrid::IFlexGrid& grid = *Params().Grid();
  EXPECT_EQ(grid.GetText(2, 0), CZNQString(L"Height"));
  EXPECT_EQ(grid.GetCellCheckState(0, 1), kNoCheck) << "a group has no check box";
  EXPECT_EQ(grid.GetCellCheckState(5, 1), kNoCheck) << "nor a top-level item without the flag";

  bool checked = true;
  // A group has no check state to give and answers 3. The flag starts as true so that the false
  // expected for Height has to be written by a call.
  EXPECT_EQ(params->GetCheck(fins, checked), 3);
  ASSERT_EQ(params->GetCheck(h, checked), 0);
  EXPECT_FALSE(checked);
  ASSERT_EQ(params->RestoreExpandState(), 0);
  // GetIsCollapsed gives 2 for a closed row and 0 for an open one. Fins has to be closed here for
  // the next step to show that checking Height opens it.
  EXPECT_EQ(grid.GetIsCollapsed(0), 2);
  ASSERT_EQ(params->SetCheck(h, true), 0);
  EXPECT_EQ(grid.GetIsCollapsed(0), 0) << "checking opens the item's group";

  std::vector<std::uint32_t> changed, selected;
  // The listeners are connected after Height was checked through the interface, so the lists below
  // hold the effects of the click alone.
  FlyoutConnection a = params->ConnectCheckChanged([&](std::uint32_t id) { changed.push_back(id); });
  FlyoutConnection b = params->ConnectSelectionChanged([&](std::uint32_t id) { selected.push_back(id); });
  // Row 1 is Width. It can be clicked because checking Height has just opened the Fins group
  // around it.
  ui::test::Input::Click(CellCentre(grid, 1, 1));
  ui::test::Pump();
  EXPECT_EQ(changed, (std::vector<std::uint32_t>{w}));
  ASSERT_EQ(params->GetCheck(w, checked), 0);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(selected.empty());
  // The selection may be reported more than once on the way, so the last report is the one
  // compared.
  EXPECT_EQ(selected.back(), w);
}

// The listener is given the key before the grid acts on it, and its handled flag decides whether
// the grid's own copy still runs. The test sends the same key twice with the flag changed in
// between.
TEST_F(GridControlsTest, KeysOnTheParameterTreeReachItsListenerFirst) {
  ASSERT_EQ(dialog->AddParamSelector(params, 1), 0);
  std::uint32_t width = 0, height = 0;
  ASSERT_EQ(params->AddItem(L"Width", 0, width), 0);
  ASSERT_EQ(params->AddItem(L"Height", 0, height), 0);
  dialog->LayoutFlyout();
  FlexGrid::IFlexGrid& grid = *Params().Grid();
  // The click puts the focus in the grid and makes Height the current row, the one that Ctrl+C is
  // expected to copy.
  ui::test::Input::Click(CellCentre(grid, 1, 0));
  ui::test::Pump();

  struct Heard {
    short key, shift;
  };
  std::vector<Heard> heard;
  // The listener reads this through a reference, so changing it later changes the answer without
  // connecting again.
  bool keep = false;
  FlyoutConnection c = params->ConnectKeyDown([&](const short* key, short shift, bool& handled) {
    // The key is copied out of the pointer during the call, with 0 standing for a null pointer.
    heard.push_back({key ? *key : short(0), shift});
    handled = keep;
  });
  // Empties the clipboard and presses Ctrl+C, so text found afterwards comes from this press. The
  // clipboard must be closed before the key is sent, or the grid could not open it.
  const auto copy = [] {
    // A failure here leaves the lambda and not the test; the callers notice because no key has
    // been heard.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    ui::test::Input::Key('C', ui::test::Input::kCtrl);
  };

  // Left unhandled, Ctrl+C is heard and the grid still copies the row.
  copy();
  ASSERT_FALSE(heard.empty());
  // The last key heard is compared, so an earlier report, such as one for the Ctrl key going down,
  // does not matter.
  EXPECT_EQ(heard.back().key, 'C');
  EXPECT_EQ(heard.back().shift, 2) << "Ctrl as the grid reports it";
  EXPECT_NE(ui::test::ReadClipboardText().find(L"Height"), std::wstring::npos);

  // Handled by the listener, the grid's own copy stays out.
  keep = true;
  // Without this the reports of the first press would satisfy the checks on the second.
  heard.clear();
  copy();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().key, 'C');
  // The helper emptied the clipboard before the key, so empty text means that the grid wrote
  // nothing.
  EXPECT_TRUE(ui::test::ReadClipboardText().empty());

  // A plain key is heard with no shift.
  ui::test::Input::Key(VK_DELETE);
  // The listener still marks keys as handled here; the check is on what it hears.
  EXPECT_EQ(heard.back().key, VK_DELETE);
  EXPECT_EQ(heard.back().shift, 0);
}

// Fills two selectors one after the other with the same tree. The group the user opened in the
// first must be open in the second, and a further restore must not find that state again.
TEST_F(GridControlsTest, ExpansionStateOutlivesTheSelector) {
  // The saved state is static and shared by the selectors of the whole process, so what an earlier
  // test left behind has to go first.
  ParamSelector::SavedExpansionState().clear();
  {
    // The inner scope drops the test's reference to the first selector before the second is made.
    boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector> first;
    ASSERT_EQ(dialog->AddParamSelector(first, 0), 0);
    std::uint32_t g1 = 0, g2 = 0, x = 0;
    first->AddItem(L"Fins", 0, g1);
    first->AddItem(L"Base", 0, g2);
    first->AddItem(L"w", g1, x);
    first->AddItem(L"d", g2, x);
    // With nothing saved a restore leaves the groups closed, as the last check of this test shows,
    // so opening Fins afterwards is the one difference between the two groups.
    first->RestoreExpandState();
    dynamic_cast<ParamSelector*>(first.get())->Grid()->SetIsCollapsed(0, 0);  // the user opens Fins
  }
  ASSERT_EQ(dialog->AddParamSelector(params, 0), 0);
  std::uint32_t g1 = 0, g2 = 0, x = 0;
  params->AddItem(L"Fins", 0, g1);
  params->AddItem(L"Base", 0, g2);
  params->AddItem(L"w", g1, x);
  params->AddItem(L"d", g2, x);
  ASSERT_EQ(params->RestoreExpandState(), 0);
  // The rows are looked up by the ids the second selector gave out, not by those of the first.
  EXPECT_EQ(Params().Grid()->GetIsCollapsed(Params().RowOf(g1)), 0);
  EXPECT_EQ(Params().Grid()->GetIsCollapsed(Params().RowOf(g2)), 2);
  // The first restore used the saved state up, so this one works with nothing saved and closes
  // Fins again.
  ASSERT_EQ(params->RestoreExpandState(), 0);
  EXPECT_EQ(Params().Grid()->GetIsCollapsed(Params().RowOf(g1)), 2) << "the saved state is used once";
}

// Checks that a group's box sums up its features, that the root sums up the groups, and that a
// change to a parent is carried down. In this grid 3 is checked, 4 unchecked and 5 greyed.
TEST_F(GridControlsTest, CompareFeatureTreeKeepsParentsInStep) {
  boost::shared_ptr<IZNQParametricStudyFlyoutCompareFeatureSelector> selector;
  ASSERT_EQ(dialog->AddCompareFeatureSelector(selector), 0);
  // With this source the text of string 10006 is "#10006", so the check on the root row tests
  // which id is used and not how it is worded.
  auto oldSource = services::SetUIStringSource([](unsigned id) { return L"#" + std::to_wstring(id); });
  auto& control = *dynamic_cast<CompareFeatureSelector*>(selector.get());
  using F = IZNQParametricStudyFlyoutCompareFeatureSelector;
  znq_shared_array<F::Features> groups;
  F::Features plots{CZNQString(L"Surface plots"), {}};
  plots.features.push_back(F::Feature{CZNQString(L"Top"), true});
  plots.features.push_back(F::Feature{CZNQString(L"Side"), false});
  F::Features mesh{CZNQString(L"Mesh"), {}};  // a group that is its own entry
  F::Features cuts{CZNQString(L"Cut plots"), {}};
  cuts.features.push_back(F::Feature{CZNQString(L"Mid"), true});
  groups.push_back(plots);
  groups.push_back(mesh);
  groups.push_back(cuts);
  // The result is kept and tested after the string source is back, because a failing ASSERT
  // returns from the test and would leave the replacement in place for later tests.
  const long filled = selector->SetFeatures(groups);
  services::SetUIStringSource(oldSource);
  ASSERT_EQ(filled, 0);
  FlexGrid::IFlexGrid& grid = *control.Grid();
  // One root, three groups and three features make seven rows: 0 the root, 1 Surface plots, 2 Top,
  // 3 Side, 4 Mesh, 5 Cut plots, 6 Mid.
  ASSERT_EQ(grid.GetRows(), 7);
  EXPECT_EQ(grid.GetText(0, 0).str(), L"#10006") << "the root row's title";
  // One feature of two is chosen, so the group is greyed; in Cut plots the single feature is
  // chosen, so that group is checked. The mixture greys the root.
  EXPECT_EQ(grid.GetCellCheckState(1, 1), 5) << "Surface plots: partly chosen";
  EXPECT_EQ(grid.GetCellCheckState(5, 1), 3) << "Cut plots: fully chosen";
  EXPECT_EQ(grid.GetCellCheckState(0, 1), 5) << "the root: some groups fully chosen";
  EXPECT_EQ(grid.GetIsCollapsed(1), 2);

  bool checked = false;
  ASSERT_EQ(selector->IsFeatureChecked(L"Top", checked), 0);
  EXPECT_TRUE(checked);
  // A group without features is found by its own name and has a check state of its own.
  ASSERT_EQ(selector->IsFeatureChecked(L"Mesh", checked), 0);
  EXPECT_FALSE(checked);
  EXPECT_NE(selector->IsFeatureChecked(L"Nowhere", checked), 0);

  // The user clicks the partly chosen group: the kit cycles it to unchecked, its features follow.
  grid.SetCellCheckState(1, 1, 4);
  // The test writes the state a click would leave in the cell and calls the handler itself. The
  // handler takes the group's new state and carries it to its features.
  control.OnFeatureCheckChanged(1);
  ASSERT_EQ(selector->IsFeatureChecked(L"Top", checked), 0);
  EXPECT_FALSE(checked);
  EXPECT_EQ(grid.GetCellCheckState(1, 1), 4);
  // A greyed root clicked clears everything.
  grid.SetCellCheckState(0, 1, 5);
  // Unlike the group above, the root is handed over still greyed; the handler itself turns it to
  // unchecked and clears the features below.
  control.OnFeatureCheckChanged(0);
  ASSERT_EQ(selector->IsFeatureChecked(L"Mid", checked), 0);
  EXPECT_FALSE(checked);
  EXPECT_EQ(grid.GetCellCheckState(0, 1), 4);
}

// The table's fixed texts are the product's strings by id: the objective, its weight and
// target rows, the objective type, and the summary heading.
TEST_F(GridControlsTest, ObjectiveRowsCarryTheProductsStrings) {
  // Weights, targets and names run in parallel with one entry for each variable, so this record
  // describes a single variable, a.
  auto record = boost::make_shared<objective_and_constraints>();
  record->weights = {1};
  record->targets = {0};
  record->names = {L"a"};
  // The texts come from the UI library by id; here each text names its id.
  auto oldSource = services::SetUIStringSource([](unsigned id) { return L"text " + std::to_wstring(id); });
  // The source is replaced before the control is made, so that the texts written while the table
  // is built come from it.
  boost::shared_ptr<IZNQParametricStudyFlyoutObjectiveFunction> objective;
  ASSERT_EQ(dialog->AddObjectiveFunction(objective, record, modeDesignOfExperiments), 0);
  auto& control = *dynamic_cast<CObjectiveFunction*>(objective.get());
  FlexGrid::IFlexGrid& grid = *control.Grid();
  // One variable gives the objective in row 0, its weight in row 1, its target in row 2 and the
  // summary heading in row 3. Some texts are repeated in neighbouring columns and are compared in
  // each of them.
  const struct {
    int row, col;
    unsigned id;
  } cells[] = {{0, 0, 46003}, {0, 1, 46003}, {0, 2, 41721}, {1, 1, 46016}, {2, 1, 46017},
               {3, 0, 45167}, {3, 1, 45167}, {3, 2, 45167}};
  for (const auto& c : cells)
    EXPECT_EQ(grid.GetText(c.row, c.col).str(), L"text " + std::to_wstring(c.id)) << c.row << "," << c.col;
  EXPECT_EQ(grid.GetText(1, 0).str(), L"a");
  services::SetUIStringSource(oldSource);
}

// Without a text source set, the texts and the tips come from the UI library the build puts
// beside the program.
TEST_F(GridControlsTest, ObjectiveShowsTheUiLibrarysTextsAndTips) {
  auto record = boost::make_shared<objective_and_constraints>();
  record->weights = {1};
  record->targets = {0};
  record->names = {L"a"};
  boost::shared_ptr<IZNQParametricStudyFlyoutObjectiveFunction> objective;
  ASSERT_EQ(dialog->AddObjectiveFunction(objective, record, modeDesignOfExperiments), 0);
  auto& control = *dynamic_cast<CObjectiveFunction*>(objective.get());
  FlexGrid::IFlexGrid& grid = *control.Grid();
  const struct {
    int row, col;
    const wchar_t* text;
  } cells[] = {{0, 0, L"Objective"}, {0, 2, L"Minimize"}, {1, 1, L"Weight"}, {2, 1, L"Target"}, {3, 0, L"Summary"}};
  for (const auto& c : cells) EXPECT_EQ(grid.GetText(c.row, c.col).str(), c.text) << c.row << "," << c.col;
  // The tip window is asked for its texts below, so the test stops here if there is none.
  ASSERT_NE(control.TipWindow(), nullptr);
  const struct {
    int id;
    const wchar_t* text;
  } tips[] = {{CObjectiveFunction::kAddConstraint, L"Add a constraint"},
              {CObjectiveFunction::kRemoveConstraint, L"Remove the selected constraint"}};
  for (const auto& t : tips) {
    wchar_t buffer[64]{};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // A tool is found by the pair of window and id, so both must be given as they were registered:
    // the button's parent as the window and the button's own handle as the id.
    tool.hwnd = ::GetParent(control.Item(t.id));
    tool.uId = reinterpret_cast<UINT_PTR>(control.Item(t.id));
    tool.lpszText = buffer;
    ::SendMessageW(control.TipWindow(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(buffer), t.text) << t.id;
  }
}

// A weight typed as no number in either decimal form is refused with the product's message.
TEST_F(GridControlsTest, ObjectiveRefusesATypedTextThatIsNoNumber) {
  // Types into the weight cell the way a user would, while the message box is replaced by a
  // recorder, and checks both the message and the cell.
  auto record = boost::make_shared<objective_and_constraints>();
  record->weights = {1};
  record->targets = {0};
  record->names = {L"a"};
  boost::shared_ptr<IZNQParametricStudyFlyoutObjectiveFunction> objective;
  ASSERT_EQ(dialog->AddObjectiveFunction(objective, record, modeDesignOfExperiments), 0);
  auto& control = *dynamic_cast<CObjectiveFunction*>(objective.get());
  // The layout is done before the click, because the click is aimed at the rectangle of a cell.
  dialog->LayoutFlyout();
  FlexGrid::IFlexGrid& grid = *control.Grid();
  // The texts come from the UI library by id; here each text names its id.
  auto oldSource = services::SetUIStringSource([](unsigned id) { return L"text " + std::to_wstring(id); });
  std::vector<platform::MessageBoxRequest> shown;
  // The sink records the request and answers OK at once, so no modal box opens to hold up the
  // test.
  auto old = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
    shown.push_back(r);
    return IDOK;
  });
  const std::wstring before = grid.GetText(1, 2).str();
  // The double click opens the cell for editing, Ctrl+A selects the old text so that the typing
  // replaces it, and Return ends the edit.
  ui::test::Input::DoubleClick(CellCentre(grid, 1, 2));
  ui::test::Pump();
  ui::test::Input::Key('A', ui::test::Input::kCtrl);
  ui::test::Input::Type(L"abc");
  ui::test::Input::Key(VK_RETURN);
  ui::test::Pump();
  // The sink holds a reference to a local list, so it must be taken out before the test can
  // return, and the ASSERT below is such a return.
  platform::SetMessageBoxSink(old);
  services::SetUIStringSource(oldSource);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"text 14080");
  EXPECT_EQ(shown[0].caption, services::ProductNameWithYear());
  EXPECT_EQ(shown[0].style, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  EXPECT_EQ(grid.GetText(1, 2).str(), before) << "the old value stays";
}

// Takes a record with two variables and one constraint through the table and back: first what is
// shown, then a change of objective, then what the apply button writes, and last the removal of a
// constraint.
TEST_F(GridControlsTest, ObjectiveTableShowsAndWritesTheRecord) {
  auto record = boost::make_shared<objective_and_constraints>();
  record->weights = {2.5, -0.5};
  record->targets = {1, -2};
  objective_and_constraints::constraint_defenition limit;
  // Type 0 with bound 4 and both weights 1 is shown in the summary as "a + b < 4.000000".
  limit.type = 0;
  limit.bound = 4;
  limit.weights = {1, 1};
  record->constraints.push_back(limit);
  record->names = {L"a", L"b"};
  boost::shared_ptr<IZNQParametricStudyFlyoutObjectiveFunction> objective;
  ASSERT_EQ(dialog->AddObjectiveFunction(objective, record, modeDesignOfExperiments), 0);
  auto& control = *dynamic_cast<CObjectiveFunction*>(objective.get());
  FlexGrid::IFlexGrid& grid = *control.Grid();
  // The choice cells carry the arrow; white over the objective, the fixed colour over the summary.
  EXPECT_TRUE(control.ChoiceHasArrow(0));
  // Two variables fill rows 1 to 4 with a weight and a target each, so the first constraint starts
  // in row 5.
  EXPECT_TRUE(control.ChoiceHasArrow(5)) << "the constraint's bound kind";
  EXPECT_FALSE(control.ChoiceHasArrow(1));
  EXPECT_EQ(grid.GetText(1, 0), CZNQString(L"a")) << "the names come from the record";
  {
    gridkit::IGridControl* kit = grid.GetGrid();
    const int summary = control.SummaryRow();
    // The two rows on either side of the border are enough to place it: white up to the row before
    // the summary, the fixed colour from the summary on.
    const struct {
      int row;
      long colour;
    } backs[] = {{0, 0xFFFFFF}, {summary - 1, 0xFFFFFF}, {summary, static_cast<long>(grid.GetBackColorFixed())},
                 {summary + 1, static_cast<long>(grid.GetBackColorFixed())}};
    for (const auto& b : backs) {
      VARIANT v;
      VariantInit(&v);
      // The cell is named as a range, with the same row and column for both corners, and its
      // colour comes back as a long.
      ASSERT_TRUE(SUCCEEDED(kit->get_Cell(gridkit::kCellBackColor, b.row, 1, b.row, 1, &v)));
      EXPECT_EQ(v.lVal, b.colour) << "row " << b.row;
    }
    EXPECT_EQ(gridkit::GetMember(kit, gridkit::member::kFocusRect, -1), 0);
  }
  // The two constraint buttons have their tips.
  ASSERT_NE(control.TipWindow(), nullptr);
  EXPECT_EQ(::SendMessageW(control.TipWindow(), TTM_GETTOOLCOUNT, 0, 0), 2);
  // Two variables need 2 * 2 + 3 = 7 rows and the constraint adds 2 + 3 = 5, which makes 12.
  ASSERT_EQ(grid.GetRows(), 2 * 2 + 3 + 1 * (2 + 3));
  EXPECT_EQ(control.ConstraintCount(), 1);
  const int e = control.SummaryRow();
  // A negative weight is written as a subtraction: weights 2.5 and -0.5 give "2.5*a - 0.5*b", not
  // "+ -0.5*b". In the constraint line a weight of 1 leaves the bare name.
  EXPECT_EQ(grid.GetText(e + 1, 1), CZNQString(L"2.5*a - 0.5*b"));
  EXPECT_EQ(grid.GetText(e + 2, 1), CZNQString(L"a + b < 4.000000"));
  EXPECT_TRUE(grid.GetRowHidden(2)) << "targets show only for the target objective";

  grid.SetTextMatrix(0, 2, L"Reach the targets");
  // The text is set from code, so the test calls the edit handler itself; the handler shows the
  // target rows and writes the summary anew.
  control.OnAfterEdit(0, 2);
  EXPECT_FALSE(grid.GetRowHidden(2));
  // For targets 1 and -2 each term becomes a distance from the target. Subtracting -2 is written
  // as "b + 2".
  EXPECT_EQ(grid.GetText(e + 1, 1), CZNQString(L"2.5*|a - 1| - 0.5*|b + 2|"));

  control.AddConstraint();
  EXPECT_EQ(control.ConstraintCount(), 2);
  int optimized = 0;
  FlyoutConnection c = objective->ConnectChanged([&] { ++optimized; });
  // No edit handler is called for this cell, so the 3 found in the record shows that the apply
  // button reads the grid.
  grid.SetTextMatrix(1, 2, L"3");
  Click(::GetParent(control.Item(CObjectiveFunction::kApply)), CObjectiveFunction::kApply);
  EXPECT_EQ(optimized, 1);
  // The choice "Reach the targets" is stored in the record as objective 2.
  EXPECT_EQ(record->objective, 2);
  EXPECT_DOUBLE_EQ(record->weights[0], 3);
  ASSERT_EQ(record->constraints.size(), 2u);
  // A constraint added from the table starts with a zero weight for each of the two variables.
  EXPECT_EQ(record->constraints[1].weights, (std::vector<double>{0, 0}));

  // Row 5 is the first one after the objective row and the four variable rows.
  control.RemoveConstraintAt(2 * 2 + 1);  // the first block's head row
  EXPECT_EQ(control.ConstraintCount(), 1);
  control.RemoveConstraintAt(0);
  EXPECT_EQ(control.ConstraintCount(), 1) << "a row outside the blocks removes nothing";
}

// Follows values through the list edit's ways in: the interface, an edit in a cell, and a paste.
// The validator decides what is accepted and may rewrite the text.
TEST_F(GridControlsTest, ListEditValidatesEditsAndPastes) {
  boost::shared_ptr<IZNQParametricStudyFlyoutListEdit> list;
  ASSERT_EQ(dialog->AddListEdit(list), 0);
  auto& control = *dynamic_cast<ListEdit*>(list.get());
  FlexGrid::IFlexGrid& grid = *control.Grid();
  // The row for a new value is not counted, so an empty list has count 0 and one row.
  EXPECT_EQ(control.Count(), 0);
  EXPECT_EQ(grid.GetText(0, 0), CZNQString(L"1")) << "only the new-value row, numbered 1";

  znq_shared_array<CZNQString> values;
  for (const wchar_t* v : {L"10", L"20", L"x"}) values.push_back(CZNQString(v));
  ASSERT_EQ(list->SetValues(values), 0);
  EXPECT_EQ(control.Count(), 3);
  // There is no header row: three values take rows 0 to 2 and the new-value row is row 3, the same
  // number as the count.
  EXPECT_EQ(control.NewRow(), 3);
  znq_shared_array<CZNQString> read;
  ASSERT_EQ(list->GetValues(read), 0);
  // The call itself succeeds and gives an empty array. The table edit differs: without a validator
  // its GetTable returns 3.
  EXPECT_EQ(read.size(), 0u) << "without a validator nothing is valid";

  // Numbers only, written back with their unit.
  ASSERT_EQ(list->SetValidator([](bool, CZNQString& text) {
    wchar_t* end = nullptr;
    const double v = std::wcstod(text.c_str(), &end);
    // When no number is found, the end pointer stays at the start of the text. Trailing text is
    // allowed, so "10 mm" is read as 10 and written as "10 mm" again, and a value already accepted
    // passes a second time.
    if (end == text.c_str()) return false;
    text = CZNQString((std::to_wstring(static_cast<int>(v)) + L" mm").c_str());
    return true;
  }), 0);
  // Reading runs the values through the validator and drops "x". The cells are not rewritten by
  // it: row 0 still shows "10" when the refused edit below puts the old text back.
  ASSERT_EQ(list->GetValues(read), 0);
  EXPECT_EQ(std::vector<CZNQString>(read.begin(), read.end()),
            (std::vector<CZNQString>{CZNQString(L"10 mm"), CZNQString(L"20 mm")}));

  // Typing into the new-value row makes it value row 4 and a new row 5.
  control.StartEdit(3);
  grid.SetTextMatrix(3, 1, L"30");
  // An edit is StartEdit, the new text, then FinishEdit, which validates the cell and takes the
  // rewritten text "30 mm".
  control.FinishEdit(3);
  // The refused "x" still counts as a value row, so the count goes from 3 to 4.
  EXPECT_EQ(control.Count(), 4);
  EXPECT_EQ(grid.GetText(3, 1), CZNQString(L"30 mm"));
  EXPECT_EQ(grid.GetText(4, 0), CZNQString(L"5"));
  // The edit is started before the text is overwritten, while the cell still holds the "10" that a
  // refusal has to bring back.
  control.StartEdit(0);
  grid.SetTextMatrix(0, 1, L"ten");
  control.FinishEdit(0);
  EXPECT_EQ(grid.GetText(0, 1), CZNQString(L"10")) << "a refused edit takes back the old text";

  control.PasteText(L"1\t2\n3\t4\n", 0);
  EXPECT_EQ(control.Count(), 4) << "two columns paste nothing";
  // Clearing the messages here leaves the refusal of the next paste as the one entry in the list.
  panel.events.messages.clear();
  // One line that fails refuses the paste as a whole: the valid 5 is not added either, and a
  // single message is raised for both lines.
  control.PasteText(L"5\nfive\n", 0);
  EXPECT_EQ(control.Count(), 4);
  EXPECT_EQ(panel.events.messages, (std::vector<std::wstring>{services::LoadUIString(ListEdit::kPasteRefusedString)}));
  // The lines are inserted at the row given, not written over it: 4 values and 2 lines make 6, the
  // pasted ones stand in rows 1 and 2, and the new-value row moves to row 6 with number 7.
  control.PasteText(L"5\n6\n", 1);
  EXPECT_EQ(control.Count(), 6);
  EXPECT_EQ(grid.GetText(1, 1), CZNQString(L"5 mm"));
  EXPECT_EQ(grid.GetText(2, 1), CZNQString(L"6 mm"));
  EXPECT_EQ(grid.GetText(6, 0), CZNQString(L"7"));
}

// The table's grid as it is set up: long row numbers, the light focus rectangle, white on grey
// for the selection, and the control's font.
TEST_F(GridControlsTest, TableEditSetsItsGridUp) {
  boost::shared_ptr<IZNQParametricStudyFlyoutTableEdit> table;
  ASSERT_EQ(dialog->AddTableEdit(table), 0);
  auto& control = *dynamic_cast<TableEdit*>(table.get());
  // The settings are read from the underlying grid control, so the test sees what has arrived
  // there.
  gridkit::IGridControl* kit = control.Grid()->GetGrid();
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(gridkit::GetMember(kit, gridkit::member::kFocusRect, -1), 1);
  EXPECT_EQ(gridkit::GetMember(kit, gridkit::member::kForeColorSel, -1), 0xFFFFFF);
  EXPECT_EQ(gridkit::GetMember(kit, gridkit::member::kBackColorSel, -1), 0x808080);
  // The column index is the argument of the property, and column 0 is the one with the row
  // numbers.
  VARIANT column = platform::com::VariantOfI4(0), type;
  VariantInit(&type);
  ASSERT_TRUE(SUCCEEDED(platform::com::InvokeByDispid(kit, gridkit::member::kColDataType, DISPATCH_PROPERTYGET,
                                                      &column, 1, &type)));
  EXPECT_EQ(type.lVal, 3) << "long integers";
  VARIANT font;
  VariantInit(&font);
  ASSERT_TRUE(SUCCEEDED(platform::com::InvokeByName(kit, L"Font", DISPATCH_PROPERTYGET, nullptr, 0, &font)));
  // The font is an object of its own, so its size has to be asked for in a second call through its
  // dispatch pointer.
  ASSERT_EQ(font.vt, VT_DISPATCH);
  VARIANT size;
  VariantInit(&size);
  ASSERT_TRUE(SUCCEEDED(platform::com::InvokeByName(font.pdispVal, L"Size", DISPATCH_PROPERTYGET, nullptr, 0, &size)));
  LOGFONTW own{};
  ASSERT_GT(::GetObjectW(control.Font(), sizeof own, &own), 0);
  ASSERT_EQ(size.vt, VT_CY);
  // A currency value is a 64-bit integer scaled by 10000, so 8.25 points are held as 825000 / 10 =
  // 82500 and the division gives 8. Both sides are compared as whole points.
  EXPECT_EQ(size.cyVal.int64 / 10000, static_cast<LONGLONG>(services::PixelsToPoints(own.lfHeight)))
      << "the control's font size";
  VariantClear(&size);
  // Clearing the variant releases the reference to the font object that the property call handed
  // out.
  VariantClear(&font);
}

// Checks that the last row stays apart from the data until each of its cells holds an accepted
// value, and that a new empty row follows it then.
TEST_F(GridControlsTest, TableEditAppendsARowOnceItsCellsAreFilled) {
  boost::shared_ptr<IZNQParametricStudyFlyoutTableEdit> table;
  ASSERT_EQ(dialog->AddTableEdit(table), 0);
  auto& control = *dynamic_cast<TableEdit*>(table.get());
  FlexGrid::IFlexGrid& grid = *control.Grid();
  // The table is held by columns: columns[c][r] is shown in grid row r + 1 and column c + 1,
  // because the header and the row numbers take the first of each.
  IZNQParametricStudyFlyoutTableEdit::Columns columns;
  for (const auto& values : {std::vector<const wchar_t*>{L"1", L"2"}, std::vector<const wchar_t*>{L"10", L"20"}}) {
    znq_shared_array<CZNQString> column;
    for (const wchar_t* v : values) column.push_back(CZNQString(v));
    columns.push_back(column);
  }
  ASSERT_EQ(table->SetTable(columns), 0);
  ASSERT_EQ(grid.GetRows(), 4) << "header, two rows, the new-row row";
  EXPECT_EQ(grid.GetText(0, 2), CZNQString(L"<2>"));
  EXPECT_EQ(grid.GetText(2, 0), CZNQString(L"2"));
  EXPECT_EQ(control.NewRow(), 3);
  EXPECT_EQ(grid.GetText(3, 1), CZNQString(services::LoadUIString(TableEdit::kNewRowString).c_str()));

  IZNQParametricStudyFlyoutTableEdit::Columns read;
  EXPECT_EQ(table->GetTable(read), 3) << "without a validator nothing is valid";
  // This validator wants the whole text to be a number. An empty text fails on the first
  // condition, and a number followed by a unit on the second.
  ASSERT_EQ(table->SetValidator([](bool, CZNQString& text, int) {
    wchar_t* end = nullptr;
    std::wcstod(text.c_str(), &end);
    return end != text.c_str() && *end == 0;
  }), 0);
  ASSERT_EQ(table->GetTable(read), 0);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1][1], CZNQString(L"20"));

  // The user fills the new-row row: the first cell alone keeps it the new-row row.
  bool cancel = false;
  control.OnStartEdit(3, 1, cancel);
  grid.SetTextMatrix(3, 1, L"3");
  // One of the two cells is filled now, so the row is still the new-row row.
  control.CommitCell(3, 1);
  EXPECT_EQ(control.NewRow(), 3);
  control.OnStartEdit(3, 2, cancel);
  grid.SetTextMatrix(3, 2, L"thirty");
  control.CommitCell(3, 2);
  EXPECT_TRUE(grid.GetText(3, 2).IsEmpty()) << "a refused value is taken back";
  // The interface counts from the first data cell, without header and number column, so row 2 and
  // column 1 mean grid row 3 and column 2, the cell still empty.
  ASSERT_EQ(table->SetCellText(2, 1, L"30"), 0);
  EXPECT_EQ(control.NewRow(), 4) << "a full row becomes a data row";
  // The header takes row 0, so the number shown equals the grid row, unlike in the list edit,
  // where row 0 shows 1.
  EXPECT_EQ(grid.GetText(4, 0), CZNQString(L"4"));
  ASSERT_EQ(table->GetTable(read), 0);
  ASSERT_EQ(read[0].size(), 3u);
  EXPECT_EQ(read[1][2], CZNQString(L"30"));
}

// Builds nested groups, then checks the combo box entries made from them and the order of the
// chosen list.
TEST_F(GridControlsTest, MaterialSelectorListsPathsAndKeepsTheChosenOrder) {
  boost::shared_ptr<IZNQParametricStudyFlyoutMaterialSelector> selector;
  ASSERT_EQ(dialog->AddMaterialSelector(selector, 1), 0);
  auto& control = *dynamic_cast<MaterialSelector*>(selector.get());
  int metals = 0, pure = 0, copper = 0, aluminium = 0, air = 0;
  ASSERT_EQ(selector->AddItem(L"Metals", 0, metals), 0);
  ASSERT_EQ(selector->AddItem(L"Pure", metals, pure), 0);
  ASSERT_EQ(selector->AddItem(L"Copper", pure, copper), 0);
  ASSERT_EQ(selector->AddItem(L"Air", 0, air), 0);
  // Metals, Pure, Copper and Air stand in rows 0 to 3. Aluminium belongs to Metals, so it goes in
  // after that group's last row, at row 3, and Air moves to row 4.
  ASSERT_EQ(selector->AddItem(L"Aluminium", metals, aluminium), 0) << "inserted inside the Metals group";
  int none = 0;
  EXPECT_EQ(selector->AddItem(L"x", 999999, none), 11);
  EXPECT_EQ(control.Tree()->GetText(4, 0), CZNQString(L"Air")) << "a later group member goes above the next group";

  znq_shared_array<int> chosen;
  chosen.push_back(air);
  chosen.push_back(copper);
  ASSERT_EQ(selector->SetChosenMaterials(chosen), 0);
  HWND combo = control.Item(MaterialSelector::kCombo);
  // Copper, Air and Aluminium are listed; the groups Metals and Pure are left out.
  ASSERT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 3) << "the leaves only";
  std::vector<std::wstring> texts;
  for (int i = 0; i < 3; ++i) {
    // CB_GETLBTEXT takes no buffer length, so the buffer has to be large enough for the longest
    // entry.
    wchar_t text[128] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    texts.push_back(text);
  }
  // An entry is the name followed by its groups in brackets, joined with a backslash. A material
  // at the top level has empty brackets.
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"Copper [Metals\\Pure]"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"Air []"), texts.end());

  std::vector<std::wstring> added;
  FlyoutConnection c =
      selector->ConnectMaterialAdded([&](const wchar_t* t) { added.push_back(t ? t : L"(null)"); });
  // The selected material is the one the add button takes. The signal carries the plain name
  // without the groups.
  ASSERT_EQ(selector->SelectItem(aluminium), 0);
  Click(::GetParent(combo), MaterialSelector::kAdd);
  EXPECT_EQ(added, (std::vector<std::wstring>{L"Aluminium"}));
  znq_shared_array<int> read;
  ASSERT_EQ(selector->GetChosenMaterials(read), 0);
  // The two set at the start keep their order and the added one goes to the end, where its row 2
  // shows the number 3.
  EXPECT_EQ(std::vector<int>(read.begin(), read.end()), (std::vector<int>{air, copper, aluminium}));
  EXPECT_EQ(control.List()->GetText(2, 0), CZNQString(L"3"));

  znq_shared_array<int> unknown;
  unknown.push_back(424242);
  EXPECT_EQ(selector->SetChosenMaterials(unknown), 11);
  EXPECT_EQ(control.GetHeight(), 162);
  ASSERT_EQ(selector->Show(false), 0);
  // A hidden selector reports height 0 where it reported 162 before.
  EXPECT_EQ(control.GetHeight(), 0);
}

// A click on a tree material picks it in the combo box; a double click adds it; with nothing
// picked the add action tells of a null text; the list's menu and the Delete key remove every
// selected row.
TEST_F(GridControlsTest, MaterialSelectorFollowsTheTreeAndRemovesTheSelectedRows) {
  // The source is replaced just for the creation of the control; the names of the items are passed
  // in by the test.
  auto oldSource = services::SetUIStringSource([](unsigned id) { return L"text " + std::to_wstring(id); });
  boost::shared_ptr<IZNQParametricStudyFlyoutMaterialSelector> selector;
  ASSERT_EQ(dialog->AddMaterialSelector(selector, true), 0);
  services::SetUIStringSource(oldSource);
  auto& control = *dynamic_cast<MaterialSelector*>(selector.get());
  ASSERT_NE(control.TipWindow(), nullptr) << "the add button's tip";
  int metals = 0, copper = 0, iron = 0, air = 0;
  ASSERT_EQ(selector->AddItem(L"Metals", 0, metals), 0);
  ASSERT_EQ(selector->AddItem(L"Copper", metals, copper), 0);
  ASSERT_EQ(selector->AddItem(L"Iron", metals, iron), 0);
  ASSERT_EQ(selector->AddItem(L"Air", 0, air), 0);
  ASSERT_EQ(selector->SetChosenMaterials({}), 0);
  dialog->LayoutFlyout();
  FlexGrid::IFlexGrid& tree = *control.Tree();
  // The Metals group has to be opened first so that Copper in row 1 and Iron in row 2 can be
  // clicked.
  tree.SetIsCollapsed(0, 0);
  ui::test::Pump();
  HWND combo = control.Item(MaterialSelector::kCombo);
  std::vector<std::wstring> added;
  FlyoutConnection c =
      selector->ConnectMaterialAdded([&](const wchar_t* t) { added.push_back(t ? t : L"(null)"); });

  // Nothing picked: the add button raises the signal with a null text and adds nothing.
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  Click(::GetParent(combo), MaterialSelector::kAdd);
  // The listener turns a null pointer into "(null)", because a string cannot be built from one.
  EXPECT_EQ(added, (std::vector<std::wstring>{L"(null)"}));

  ui::test::Input::Click(CellCentre(tree, 1, 0));
  ui::test::Pump();
  const auto picked = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  ASSERT_GE(picked, 0) << "the tree's material is picked in the combo box";
  // The combo box keeps the material's id as the item data, which ties an entry to its tree row
  // whatever its text is.
  EXPECT_EQ(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(picked), 0), copper);
  ui::test::Input::DoubleClick(CellCentre(tree, 1, 0));
  ui::test::Pump();
  // The first report was the null text, so the double click must add exactly one more, at index 1.
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[1], L"Copper");
  ui::test::Input::Click(CellCentre(tree, 2, 0));
  ui::test::Pump();
  ui::test::Input::DoubleClick(CellCentre(tree, 2, 0));
  ui::test::Pump();
  // Setting adds to the list and does not replace it: Copper and Iron are there from the double
  // clicks, and Air goes behind them.
  ASSERT_EQ(selector->SetChosenMaterials({air}), 0);
  znq_shared_array<int> read;
  ASSERT_EQ(selector->GetChosenMaterials(read), 0);
  ASSERT_EQ(std::vector<int>(read.begin(), read.end()), (std::vector<int>{copper, iron, air}));

  // The first two rows selected: the menu offers removing them, and both go.
  FlexGrid::IFlexGrid& list = *control.List();
  ui::test::Input::Click(CellCentre(list, 0, 1));
  ui::test::Pump();
  {
    // The second row joins the selection as a Ctrl+click would add it.
    VARIANT on;
    VariantInit(&on);
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    // The row index is given first and the new value of the property last.
    const VARIANT args[2] = {platform::com::VariantOfI4(1), on};
    platform::com::InvokeByDispid(list.GetGrid(), gridkit::member::kIsSelected, DISPATCH_PROPERTYPUT, args, 2, nullptr);
  }
  znq_shared_array<int> rows;
  // The selection is confirmed before the menu is used, since the removal below depends on both
  // rows being selected.
  ASSERT_EQ(list.GetSelectedRows(rows, false), 2) << "two rows selected";
  // The choice is set up before the right click: a menu runs its own loop, so after the click it
  // would be too late to answer it.
  ui::test::Modal().ExpectMenu().Choose(MaterialSelector::kRemoveChosenCommand);
  ui::test::Input::RightClick(CellCentre(list, 0, 1));
  // The records are taken out before the reset that follows.
  const auto menus = ui::test::Modal().Records();
  ui::test::Modal().VerifyAndReset();
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0].items.size(), 1u);
  EXPECT_EQ(menus[0].items[0].id, 6318u);
  ASSERT_EQ(selector->GetChosenMaterials(read), 0);
  EXPECT_EQ(std::vector<int>(read.begin(), read.end()), (std::vector<int>{air}));
  // Air moves up from row 2 to row 0 and its number changes from 3 to 1.
  EXPECT_EQ(list.GetText(0, 0), CZNQString(L"1")) << "renumbered";
}

// The chosen list above the tree (two thirds of the room, at most 200 pixels), the combo box
// and the add button in the strip below; choosing a combo entry opens its group in the tree and
// selects its row; the combo list scrolls sideways to its widest path.
TEST_F(GridControlsTest, MaterialSelectorLaysOutItsStripAndFollowsTheComboBox) {
  // Measures the parts in the coordinates of their common parent and compares them with sizes
  // worked out from the system metrics, then picks an entry with the mouse.
  boost::shared_ptr<IZNQParametricStudyFlyoutMaterialSelector> selector;
  ASSERT_EQ(dialog->AddMaterialSelector(selector, true), 0);
  auto& control = *dynamic_cast<MaterialSelector*>(selector.get());
  int metals = 0, copper = 0, air = 0;
  ASSERT_EQ(selector->AddItem(L"Metals", 0, metals), 0);
  ASSERT_EQ(selector->AddItem(L"Copper", metals, copper), 0);
  ASSERT_EQ(selector->AddItem(L"Air", 0, air), 0);
  ASSERT_EQ(selector->SetChosenMaterials({air}), 0);
  dialog->LayoutFlyout();
  ui::test::Pump();
  HWND combo = control.Item(MaterialSelector::kCombo);
  HWND add = control.Item(MaterialSelector::kAdd);
  HWND box = ::GetParent(combo);
  RECT client{};
  ::GetClientRect(box, &client);
  // Gives a window's rectangle in the parent's coordinates. A RECT is mapped as two points, its
  // two corners, hence the count of 2.
  const auto placed = [&](HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT list = placed(control.List()->GetHwnd()), tree = placed(control.Tree()->GetHwnd());
  const RECT button = placed(add), field = placed(combo);
  // The button is 24 by 19 pixels plus twice the system edge on each axis, so an edge of 2 gives
  // 28 by 23.
  const int bw = 2 * ::GetSystemMetrics(SM_CXEDGE) + 24, bh = 2 * ::GetSystemMetrics(SM_CYEDGE) + 19;
  const int strip = std::max<int>(field.bottom - field.top, bh);
  // What is left for the two grids after the strip and two gaps of 5 pixels, one between the grids
  // and one above the strip.
  const int space = client.bottom - strip - 10;
  EXPECT_EQ(list.top, 0);
  // With 240 pixels of room the tree gets 160 and the list 80. With 360 the tree's share would be
  // 240, so it stops at 200 and the list takes 160.
  EXPECT_EQ(tree.bottom - tree.top, std::min(2 * space / 3, 200));
  EXPECT_EQ(list.bottom - list.top, space - (tree.bottom - tree.top));
  EXPECT_EQ(tree.top, list.bottom + 5);
  EXPECT_EQ(button.right - button.left, bw);
  EXPECT_EQ(button.bottom - button.top, bh);
  EXPECT_EQ(button.right, client.right);
  EXPECT_EQ(field.left, 0);
  EXPECT_EQ(field.right, button.left - 5);
  // The strip is as high as the taller of the combo box and the button, and the button is centred
  // in it.
  EXPECT_EQ(button.top, tree.bottom + 5 + (strip - bh) / 2);
  EXPECT_EQ(::SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), client.right);
  EXPECT_GT(::SendMessageW(combo, CB_GETHORIZONTALEXTENT, 0, 0), 0);
  // The chosen row: the number on silver, the material on white.
  gridkit::IGridControl* kit = control.List()->GetGrid();
  VARIANT v;
  VariantInit(&v);
  ASSERT_TRUE(SUCCEEDED(kit->get_Cell(gridkit::kCellBackColor, 0, 0, 0, 0, &v)));
  EXPECT_EQ(v.lVal, 0xC0C0C0);
  ASSERT_TRUE(SUCCEEDED(kit->get_Cell(gridkit::kCellBackColor, 0, 1, 0, 1, &v)));
  EXPECT_EQ(v.lVal, 0xFFFFFF);

  // The user picks Copper in the combo box: its closed group opens and its row is selected.
  EXPECT_EQ(control.Tree()->GetIsCollapsed(0), 2) << "groups start closed";
  // The entries follow the tree rows, so Copper is entry 0. The click below depends on that, as it
  // aims at the first entry.
  ASSERT_EQ(::SendMessageW(combo, CB_GETITEMDATA, 0, 0), copper) << "the leaves in row order";
  ui::test::Input::Click(ui::test::Input::At(combo, 10, 5));
  ui::test::Pump();
  // The drop-down list is a window of its own. Its handle comes from this structure, whose size
  // must be filled in before the call.
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(::GetComboBoxInfo(combo, &info));
  RECT entry{};
  ::SendMessageW(info.hwndList, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&entry));
  // The list box gives the entry's rectangle in its own coordinates, so the click is aimed at the
  // list window and not at the combo box.
  ui::test::Input::Click(ui::test::Input::At(info.hwndList, 5, entry.top + 2));
  ui::test::Pump();
  ASSERT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(control.Tree()->GetIsCollapsed(0), 0) << "the group opens";
  long current = -1;
  control.Tree()->GetGrid()->get_Row(&current);
  EXPECT_EQ(current, 1) << "Copper's row is selected";
}

// This outline is built from levels instead of parent ids: a row belongs to the nearest row above
// it with a lower level.
TEST_F(GridControlsTest, TreeListBoxOpensTheAncestorsOfARow) {
  boost::shared_ptr<IZNQParametricStudyFlyoutTreeListBox> tree;
  ASSERT_EQ(dialog->AddTreeListBox(tree), 0);
  auto& control = *dynamic_cast<GridListBox*>(tree.get());
  const std::pair<const wchar_t*, int> rows[] = {{L"Fans", 0}, {L"Axial", 1}, {L"Model 60", 2}, {L"Pumps", 0}};
  for (const auto& [text, level] : rows) ASSERT_EQ(tree->AddItem(text, level, false), 0);
  EXPECT_EQ(tree->AddItem(nullptr, 0, false), 11);
  ASSERT_EQ(tree->CollapseAll(), 0);
  // A row without children, such as Model 60, also reports 2 after the collapse.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(control.Grid()->GetIsCollapsed(r), 2);
  // Row 2 lies under Axial in row 1, which lies under Fans in row 0, so both of these have to
  // open.
  ASSERT_EQ(tree->ExpandToRow(2), 0);
  EXPECT_EQ(control.Grid()->GetIsCollapsed(0), 0);
  EXPECT_EQ(control.Grid()->GetIsCollapsed(1), 0);
  EXPECT_EQ(control.Grid()->GetIsCollapsed(3), 2) << "another group stays closed";
  // The value starts at 7 so that the -1 for no selection must come from the call.
  int row = 7;
  ASSERT_EQ(tree->GetSelectedRow(row), 0);
  EXPECT_EQ(row, -1);
  // Level-0 rows are bold, deeper ones not; a light focus rectangle, no grid lines.
  gridkit::IGridControl* kit = control.Grid()->GetGrid();
  for (int r = 0; r < 4; ++r) {
    VARIANT bold;
    VariantInit(&bold);
    ASSERT_TRUE(SUCCEEDED(kit->get_Cell(gridkit::kCellFontBold, r, 0, r, 0, &bold)));
    // The property may come back as a boolean or as a number, and the two are read from different
    // fields of the variant.
    const bool isBold = bold.vt == VT_BOOL ? bold.boolVal != VARIANT_FALSE : bold.lVal != 0;
    EXPECT_EQ(isBold, rows[r].second == 0) << "row " << r;
  }
  EXPECT_EQ(gridkit::GetMember(kit, gridkit::member::kFocusRect, -1), 1);
  EXPECT_EQ(gridkit::GetMember(kit, gridkit::member::kGridLines, -1), 0);

  // The outline takes the flyout for itself: a list box goes into a flyout of its own.
  boost::shared_ptr<IZNQParametricStudyFlyoutListBox> list;
  EXPECT_EQ(dialog->AddListBox(list), 3);
  // The list needs a second dialog because the outline has already taken the first one.
  Dialog other(&panel, &panel);
  ASSERT_TRUE(other.Create(&parent));
  ASSERT_EQ(other.AddListBox(list), 0);
  ASSERT_EQ(list->AddItem(L"first"), 0);
  bool selected = true;
  ASSERT_EQ(list->IsSelected(0, selected), 0);
  EXPECT_FALSE(selected);
  list->SetGridLines(1);
  EXPECT_EQ(gridkit::GetMember(dynamic_cast<GridListBox*>(list.get())->Grid()->GetGrid(), gridkit::member::kGridLines, -1),
            1);
}

// The same check for four more interfaces. An operation added to one of them belongs in the array
// at its own position, and the loop bounds follow the array sizes.
TEST(TableAndListEditInterfaces, OperationsHoldTheirSlots) {
  using tarnwell_test::VirtualSlot;
  using T = IZNQParametricStudyFlyoutTableEdit;
  const int table[] = {VirtualSlot(&T::Enable),           VirtualSlot(&T::Show),
                       VirtualSlot(&T::SetTable),         VirtualSlot(&T::GetTable),
                       VirtualSlot(&T::SetValidator),     VirtualSlot(&T::ConnectStartEdit),
                       VirtualSlot(&T::ConnectCurrentCellChanged), VirtualSlot(&T::SetCellText),
                       VirtualSlot(&T::SetCellButton)};
  for (int i = 0; i < static_cast<int>(std::size(table)); ++i) EXPECT_EQ(table[i], i) << "table operation " << i;
  using L = IZNQParametricStudyFlyoutListEdit;
  const int list[] = {VirtualSlot(&L::Enable), VirtualSlot(&L::Show), VirtualSlot(&L::SetValues),
                      VirtualSlot(&L::GetValues), VirtualSlot(&L::SetValidator)};
  for (int i = 0; i < static_cast<int>(std::size(list)); ++i) EXPECT_EQ(list[i], i) << "list operation " << i;
  using C = IZNQParametricStudyFlyoutCompareFeatureSelector;
  const int compare[] = {VirtualSlot(&C::Enable), VirtualSlot(&C::Show), VirtualSlot(&C::SetFeatures),
                         VirtualSlot(&C::IsFeatureChecked)};
  for (int i = 0; i < static_cast<int>(std::size(compare)); ++i) EXPECT_EQ(compare[i], i) << "compare operation " << i;
  using P = IZNQParametricStudyFlyoutParamSelector;
  const int params[] = {VirtualSlot(&P::Enable),         VirtualSlot(&P::Show),
                        VirtualSlot(&P::ResetContent),   VirtualSlot(&P::AddItem),
                        VirtualSlot(&P::GetCheck),       VirtualSlot(&P::SetCheck),
                        VirtualSlot(&P::ConnectCheckChanged), VirtualSlot(&P::ConnectSelectionChanged),
                        VirtualSlot(&P::ConnectKeyDown), VirtualSlot(&P::RestoreExpandState),
                        VirtualSlot(&P::GetGrid),        VirtualSlot(&P::RequestLayout)};
  for (int i = 0; i < static_cast<int>(std::size(params)); ++i) EXPECT_EQ(params[i], i) << "parameter operation " << i;
}

// The two list box interfaces begin alike with Enable, Show and AddItem and differ from slot 3 on,
// so each has an array of its own.
TEST(ListBoxInterfaces, OperationsHoldTheirSlots) {
  using tarnwell_test::VirtualSlot;
  using L = IZNQParametricStudyFlyoutListBox;
  const int list[] = {VirtualSlot(&L::Enable), VirtualSlot(&L::Show), VirtualSlot(&L::AddItem),
                      VirtualSlot(&L::IsSelected), VirtualSlot(&L::ConnectDoubleClicked), VirtualSlot(&L::SetGridLines)};
  for (int i = 0; i < static_cast<int>(std::size(list)); ++i) EXPECT_EQ(list[i], i) << "list operation " << i;
  using T = IZNQParametricStudyFlyoutTreeListBox;
  const int tree[] = {VirtualSlot(&T::Enable),      VirtualSlot(&T::Show),
                      VirtualSlot(&T::AddItem),     VirtualSlot(&T::GetSelectedRow),
                      VirtualSlot(&T::ExpandToRow), VirtualSlot(&T::CollapseAll),
                      VirtualSlot(&T::ConnectDoubleClicked), VirtualSlot(&T::ConnectSelectionChanged)};
  for (int i = 0; i < static_cast<int>(std::size(tree)); ++i) EXPECT_EQ(tree[i], i) << "tree operation " << i;
}

// The outline takes its flyout for itself, the list shares it; both grids are as high as all
// their rows (collapsed ones too) and 6 pixels, never under 30.
TEST_F(GridControlsTest, ListAndTreeListBoxesAnswerExclusivenessAndTheirGridHeight) {
  boost::shared_ptr<IZNQParametricStudyFlyoutTreeListBox> tree;
  ASSERT_EQ(dialog->AddTreeListBox(tree), 0);
  boost::shared_ptr<IZNQParametricStudyFlyoutListBox> list;
  EXPECT_NE(dialog->AddListBox(list), 0) << "nothing goes beside the outline";
  Dialog other(&panel, &panel);
  ASSERT_TRUE(other.Create(&parent));
  // A second list is accepted beside the first below, which shows that the refusal comes from the
  // outline and not from the number of controls.
  ASSERT_EQ(other.AddListBox(list), 0) << "the list shares its flyout";
  boost::shared_ptr<IZNQParametricStudyFlyoutListBox> second;
  EXPECT_EQ(other.AddListBox(second), 0);
  auto& treeControl = *dynamic_cast<GridListBox*>(tree.get());
  auto& listControl = *dynamic_cast<GridListBox*>(list.get());
  EXPECT_TRUE(treeControl.IsExclusive());
  EXPECT_FALSE(listControl.IsExclusive());
  EXPECT_EQ(treeControl.GetHeight(), 30) << "no rows";
  EXPECT_EQ(listControl.GetHeight(), 30) << "no rows";
  ASSERT_EQ(tree->AddItem(L"Fans", 0, false), 0);
  long twips = 0;
  treeControl.Grid()->GetGrid()->get_RowHeight(0, &twips);
  // Row heights are in twips, and dividing by the twips of one pixel gives pixels. At 15 twips a
  // pixel, 255 twips are 17 pixels: one row gives 23, raised to 30, and four rows give 74.
  const int row = static_cast<int>(twips) / FlexGrid::YPixelsToTwips(1);
  // From 6 pixels a row on, four rows and the margin reach 4 * 6 + 6 = 30, so the heights of the
  // fuller grids below can be compared without the lower limit.
  ASSERT_GT(row, 5);
  EXPECT_EQ(treeControl.GetHeight(), std::max(row + 6, 30));
  const std::pair<const wchar_t*, int> rows[] = {{L"Axial", 1}, {L"Model 60", 2}, {L"Pumps", 0}};
  for (const auto& [text, level] : rows) ASSERT_EQ(tree->AddItem(text, level, false), 0);
  ASSERT_EQ(tree->CollapseAll(), 0);
  // Three of the four rows could be hidden by the collapse or not; the height is worked out from
  // the row count alone.
  EXPECT_EQ(treeControl.GetHeight(), 4 * row + 6) << "collapsed rows count";
  for (int i = 0; i < 5; ++i) ASSERT_EQ(list->AddItem(L"item"), 0);
  EXPECT_EQ(listControl.GetHeight(), 5 * row + 6);
}

// Puts a computer list into the dialog and gives it a tester that stands in for the network. The
// tester notes each request in tested and replies according to answer and reported, which a test
// may change between calls.
class ComputerListTest : public GridControlsTest {
 protected:
  void SetUp() override {
    GridControlsTest::SetUp();
    ASSERT_EQ(dialog->AddComputerList(list), 0);
    // The tester refers to this fixture, so the list is released in TearDown while the fixture
    // still exists.
    ASSERT_EQ(list->SetConnectionTester([this](const CZNQString& host, int port, VaristadComputer& out) {
      tested.push_back(host.str() + L":" + std::to_wstring(port));
      if (answer == ccsConnected) {
        // A computer may be known by another name than the one typed; an empty reported stands for
        // the case where both are the same.
        out.name = reported.empty() ? host : CZNQString(reported.c_str());
        out.port = port;
        out.cores = 8;
        out.cpuLimit = 8;
        out.memory = 32;
      }
      return answer;
    }), 0);
    ASSERT_EQ(list->SetPort(30951), 0);
  }
  void TearDown() override {
    list.reset();
    GridControlsTest::TearDown();
  }
  ComputerList& List() { return *dynamic_cast<ComputerList*>(list.get()); }
  // Writes into the port field as typing would, so a text that is no number can be tried, which
  // SetPort with its integer could not do.
  void Port(const wchar_t* text) { ::SetWindowTextW(List().Item(ComputerList::kPort), text); }
  std::vector<std::wstring> Names() {
    znq_shared_array<VaristadComputer> out;
    // EXPECT is used here because the function returns a value.
    EXPECT_EQ(list->GetComputers(out), 0);
    std::vector<std::wstring> names;
    for (const auto& c : out) names.push_back(c.name.str());
    return names;
  }
  // The third argument becomes the processor limit; the number of cores is fixed at 4.
  static VaristadComputer Record(const wchar_t* name, int port, int limit) {
    VaristadComputer c;
    c.name = name;
    c.port = port;
    c.cpuLimit = limit;
    c.cores = 4;
    return c;
  }

  boost::shared_ptr<IZNQParametricStudyFlyoutComputerList> list;
  std::vector<std::wstring> tested;
  ZNQ_ComputerConnectionStatus answer = ccsConnected;
  std::wstring reported;
};

// The header reads strings 6382, 7070, 6384 and 7068; a row reads the name with string 7069 and
// the cores, the limit, the memory with string 6385, and the port; the empty name box shows
// string 7066.
TEST_F(ComputerListTest, HeaderRowAndPlaceholderTextsComeFromTheUiLibrary) {
  FlexGrid::IFlexGrid& grid = *List().Grid();
  const unsigned headers[] = {6382, 7070, 6384, 7068};
  for (int c = 0; c < 4; ++c) {
    // The string must exist first, otherwise a missing text would equal an empty header cell and
    // the comparison would pass.
    EXPECT_FALSE(services::LoadUIString(headers[c]).empty()) << headers[c];
    EXPECT_EQ(grid.GetText(0, c).str(), services::LoadUIString(headers[c])) << "column " << c;
  }
  // The name is handed to the control directly and not typed into the box, so the placeholder is
  // still shown further down.
  List().AddComputer(L"node7");
  ASSERT_EQ(grid.GetRows(), 2);
  // The tester reports 8 cores, a limit of 8 and 32 for the memory, and the expected cells are
  // built from these numbers.
  EXPECT_EQ(grid.GetText(1, 0).str(), L"node7 (" + services::LoadUIString(7069) + L" = 8)");
  EXPECT_EQ(grid.GetText(1, 1).str(), L"8");
  EXPECT_EQ(grid.GetText(1, 2).str(), L"32 " + services::LoadUIString(6385));
  EXPECT_EQ(grid.GetText(1, 3).str(), L"30951");
  ASSERT_TRUE(List().PlaceholderShown());
  EXPECT_EQ(TextOf(List().Item(ComputerList::kName)), services::LoadUIString(7066));
  EXPECT_EQ(gridkit::GetMember(grid.GetGrid(), gridkit::member::kFocusRect, -1), 0) << "no focus rectangle";
  HWND name = List().Item(ComputerList::kName);
  EXPECT_TRUE(::GetWindowLongW(name, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  // The message returns the left margin in the low word and the right one in the high word.
  EXPECT_EQ(::SendMessageW(name, EM_GETMARGINS, 0, 0), MAKELONG(2, 2));
  // The computer column takes the width the other three leave.
  dialog->LayoutFlyout();
  long widths = 0;
  for (int c = 0; c < 4; ++c) {
    long w = 0;
    grid.GetGrid()->get_ColWidth(c, &w);
    widths += w;
  }
  EXPECT_GT(grid.GetClientWidth(), 0);
  // The sum has to match exactly: a first column that is too wide or too narrow shows up as a
  // difference.
  EXPECT_EQ(widths, grid.GetClientWidth());
}

TEST_F(ComputerListTest, PortsOutsideTheTcpRangeAreRefusedBeforeAnyTest) {
  // 65536 and 0 lie just outside the valid range of 1 to 65535; 70000, -5 and a word cover a
  // larger number, a negative one and no number.
  for (const wchar_t* port : {L"70000", L"65536", L"0", L"-5", L"port"}) {
    SCOPED_TRACE(platform::ToUtf8(port));
    Port(port);
    // The messages are cleared on each pass so that the single message found belongs to this port.
    panel.events.messages.clear();
    List().AddComputer(L"node7");
    ASSERT_EQ(panel.events.messages.size(), 1u);
    EXPECT_EQ(panel.events.messages[0], services::LoadUIString(ComputerList::kPortInvalidText));
    EXPECT_TRUE(tested.empty()) << "a refused port reaches no computer";
    EXPECT_TRUE(Names().empty());
  }
  // The highest valid port goes through to the tester, so the limit itself is not refused.
  Port(L"65535");
  List().AddComputer(L"node7");
  EXPECT_EQ(tested, (std::vector<std::wstring>{L"node7:65535"}));
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"node7"}));
}

// A name is compared with the list twice, before the test as it was typed and after the test as
// the tester reported it.
TEST_F(ComputerListTest, AddingChecksTheListAndTheTestersAnswer) {
  List().AddComputer(L"node7");
  ASSERT_EQ(Names().size(), 1u);
  panel.events.messages.clear();
  List().AddComputer(L"node7");
  EXPECT_EQ(panel.events.messages, (std::vector<std::wstring>{services::LoadUIString(ComputerList::kListedText)}));
  EXPECT_EQ(tested.size(), 1u) << "a listed name is not tested again";

  reported = L"node7";  // the tester names the machine in the listed form
  // The typed name is not in the list, so it is tested. The reported name is, so no second row is
  // added.
  List().AddComputer(L"NODE7.lab");
  EXPECT_EQ(Names().size(), 1u);
  // From here the tester reports names as typed again, so the next refusals do not depend on a
  // name being listed.
  reported.clear();

  panel.events.messages.clear();
  // The two refusals are the UI library's strings with the product's name in them.
  auto oldSource = services::SetUIStringSource([](unsigned id) { return L"text " + std::to_wstring(id) + L" %s"; });
  answer = ccsNotConnected;
  List().AddComputer(L"node8");
  answer = ccsNoDescription;
  List().AddComputer(L"node9");
  services::SetUIStringSource(oldSource);
  ASSERT_EQ(panel.events.messages.size(), 2u);
  // The product name takes the place of the %s in the string, and the two failing answers use two
  // different strings.
  EXPECT_EQ(panel.events.messages[0], L"text 7075 " + services::ProductNameWithYear());
  EXPECT_EQ(panel.events.messages[1], L"text 7076 " + services::ProductNameWithYear());
  EXPECT_EQ(Names().size(), 1u);

  List().AddComputer(L"");
  // The four tests were for node7, NODE7.lab, node8 and node9; the repeated node7 and the empty
  // name added none.
  EXPECT_EQ(tested.size(), 4u) << "an empty name is not tested";
}

TEST_F(ComputerListTest, ButtonsHaveTheirTipsAndRowsTheComputersPicture) {
  auto oldSource = services::SetUIStringSource([](unsigned id) { return L"text " + std::to_wstring(id); });
  list.reset();  // the list is exclusive: a new one takes its place
  boost::shared_ptr<IZNQParametricStudyFlyoutComputerList> second;
  // The second list is made while the replaced string source is in force, so its tips carry the
  // ids.
  ASSERT_EQ(dialog->AddComputerList(second), 0);
  services::SetUIStringSource(oldSource);
  auto& made = *dynamic_cast<ComputerList*>(second.get());
  ASSERT_NE(made.TipWindow(), nullptr);
  EXPECT_EQ(::SendMessageW(made.TipWindow(), TTM_GETTOOLCOUNT, 0, 0), 2);
  const struct {
    int id;
    const wchar_t* text;
  } tips[] = {{ComputerList::kBrowse, L"text 12045"}, {ComputerList::kAdd, L"text 6333"}};
  for (const auto& t : tips) {
    wchar_t buffer[64]{};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = ::GetParent(made.Item(t.id));
    tool.uId = reinterpret_cast<UINT_PTR>(made.Item(t.id));
    tool.lpszText = buffer;
    ::SendMessageW(made.TipWindow(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(buffer), t.text) << t.id;
  }
}

// Checks which records a new set keeps, in what order they come back, and which of them are shown.
TEST_F(ComputerListTest, SetComputersKeepsHiddenRecordsAndTheFirstOfEachName) {
  znq_shared_array<VaristadComputer> in;
  in.push_back(Record(L"This computer", 30951, 4));
  in.push_back(Record(L"spare", 0, 0));
  in.push_back(Record(L"This computer", 1234, 2));
  ASSERT_EQ(list->SetComputers(in), 0);
  // The third record repeats the first one's name and is dropped; port 30951 and not 1234 shows
  // that the earlier one stays.
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"This computer", L"spare"}));
  znq_shared_array<VaristadComputer> out;
  ASSERT_EQ(list->GetComputers(out), 0);
  EXPECT_EQ(out[0].port, 30951);
  // Row 0 is the header, so the two kept records are in rows 1 and 2. The hidden one still comes
  // back from GetComputers.
  EXPECT_TRUE(List().Grid()->GetRowHidden(2)) << "port and limit 0: kept, not shown";
  EXPECT_FALSE(List().Grid()->GetRowHidden(1));
  EXPECT_EQ(List().Grid()->GetText(1, 3), CZNQString(L"30951"));

  // The add button does nothing while the name field shows its placeholder.
  EXPECT_TRUE(List().PlaceholderShown());
  Click(::GetParent(List().Item(ComputerList::kAdd)), ComputerList::kAdd);
  EXPECT_TRUE(tested.empty());

  // A list that no dialog has created answers 3 to each of these calls.
  ComputerList loose;
  EXPECT_EQ(loose.SetComputers(in), 3);
  EXPECT_EQ(loose.GetComputers(out), 3);
  EXPECT_EQ(loose.SetPort(1), 3);
}

}  // namespace
}  // namespace flyout_ui_test

namespace flyout_ui_test {
namespace {

// The operations of the other control interfaces hold their fixed slots.
TEST(ControlInterfaces, OperationsHoldTheirSlots) {
  using tarnwell_test::VirtualSlot;
  using P = IZNQParametricStudyFlyoutParamSelector;
  using M = IZNQParametricStudyFlyoutMaterialSelector;
  using C = IZNQParametricStudyFlyoutComputerList;
  using E = IZNQParametricStudyFlyoutExperimentsOptions;
  using X = IZNQParametricStudyFlyoutCharacterizationOptions;
  using L = IZNQParametricStudyFlyoutListEdit;
  using O = IZNQParametricStudyFlyoutObjectiveFunction;
  // Each table names an interface and lists its slots in the expected order, so a failure tells
  // which interface and which operation moved.
  const struct {
    const char* name;
    std::vector<int> slots_;
  } tables[] = {
      {"parameter selector",
       {VirtualSlot(&P::Enable), VirtualSlot(&P::Show), VirtualSlot(&P::ResetContent), VirtualSlot(&P::AddItem),
        VirtualSlot(&P::GetCheck), VirtualSlot(&P::SetCheck), VirtualSlot(&P::ConnectCheckChanged),
        VirtualSlot(&P::ConnectSelectionChanged), VirtualSlot(&P::ConnectKeyDown),
        VirtualSlot(&P::RestoreExpandState), VirtualSlot(&P::GetGrid), VirtualSlot(&P::RequestLayout)}},
      {"material selector",
       {VirtualSlot(&M::Enable), VirtualSlot(&M::Show), VirtualSlot(&M::ResetContent), VirtualSlot(&M::AddItem),
        VirtualSlot(&M::GetChosenMaterials), VirtualSlot(&M::SetChosenMaterials),
        VirtualSlot(&M::ConnectMaterialAdded), VirtualSlot(&M::SelectItem)}},
      {"computer list",
       {VirtualSlot(&C::Enable), VirtualSlot(&C::Show), VirtualSlot(&C::SetConnectionTester),
        VirtualSlot(&C::GetComputers), VirtualSlot(&C::SetComputers), VirtualSlot(&C::SetPort)}},
      {"experiments options",
       {VirtualSlot(&E::Enable), VirtualSlot(&E::Show), VirtualSlot(&E::SetCount), VirtualSlot(&E::GetCount),
        VirtualSlot(&E::ConnectChanged), VirtualSlot(&E::ConnectDesignClicked), VirtualSlot(&E::ConnectOptimizeClicked)}},
      {"characterization options",
       {VirtualSlot(&X::Enable), VirtualSlot(&X::Show), VirtualSlot(&X::SetCount), VirtualSlot(&X::GetCount),
        VirtualSlot(&X::ConnectChanged), VirtualSlot(&X::ConnectDesignClicked),
        VirtualSlot(&X::ConnectCharacterizeClicked), VirtualSlot(&X::ConnectExportClicked)}},
      {"objective function", {VirtualSlot(&O::Enable), VirtualSlot(&O::Show), VirtualSlot(&O::ConnectChanged)}},
      {"list edit",
       {VirtualSlot(&L::Enable), VirtualSlot(&L::Show), VirtualSlot(&L::SetValues), VirtualSlot(&L::GetValues),
        VirtualSlot(&L::SetValidator)}},
  };
  for (const auto& table : tables)
    for (std::size_t i = 0; i < table.slots_.size(); ++i)
      EXPECT_EQ(table.slots_[i], static_cast<int>(i)) << table.name << " operation " << i;
}

// After a reset the selector must forget its ids along with its rows, yet still take new items.
TEST_F(GridControlsTest, ResetContentEmptiesTheSelectors) {
  ASSERT_EQ(dialog->AddParamSelector(params, false), 0);
  std::uint32_t group = 0, item = 0;
  ASSERT_EQ(params->AddItem(L"Fins", 0, group), 0);
  ASSERT_EQ(params->AddItem(L"Width", group, item), 0);
  ASSERT_NE(params->GetGrid(), nullptr);
  // The pointer handed out by the interface is the same grid control that the concrete class works
  // with.
  EXPECT_EQ(params->GetGrid(), Params().Grid()->GetGrid());
  ASSERT_EQ(params->ResetContent(), 0);
  EXPECT_EQ(Params().Grid()->GetRows(), 0);
  bool checked = false;
  // An id that no longer exists gives the same 3 as a group without a check box.
  EXPECT_EQ(params->GetCheck(item, checked), 3) << "the item went with the rows";
  EXPECT_EQ(params->AddItem(L"Depth", group, item), 11) << "so did its parent";
  // The selector can be filled again without being made anew.
  EXPECT_EQ(params->AddItem(L"Base", 0, group), 0);
}

}  // namespace
}  // namespace flyout_ui_test
