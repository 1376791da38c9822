// The goal and parameter selectors in a flyout, driven through their interfaces and by clicks
// on their grids.
#include "flyout_fixture.h"

#include "panels/flyout/grid_controls.h"
#include "platform/flexgrid/grid.h"

namespace flyout_ui_test {
namespace {

class GridControlsTest : public FlyoutTest {
 protected:
  void SetUp() override {
    // The grid kit makes its lasting windows on its first use, before the leak count starts.
    gridkit::IGridControl* warm = nullptr;
    if (SUCCEEDED(gridkit::CreateGridControl(&warm))) warm->Release();
    FlyoutTest::SetUp();
  }
  void TearDown() override {
    goals.reset();
    params.reset();
    FlyoutTest::TearDown();
  }
  POINT CellCentre(FlexGrid::IFlexGrid& grid, int row, int col) {
    RECT rc{};
    EXPECT_TRUE(grid.GetCellRect(row, col, rc));
    return ui::test::Input::At(grid.GetHwnd(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  GoalSelector& Goals() { return *dynamic_cast<GoalSelector*>(goals.get()); }
  ParamSelector& Params() { return *dynamic_cast<ParamSelector*>(params.get()); }
  int AllRow() { return Goals().Grid()->GetCellCheckState(0, 1); }

  boost::shared_ptr<IZNQParametricStudyFlyoutGoalSelector> goals;
  boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector> params;
};

TEST_F(GridControlsTest, AllGoalsRowFollowsTheGoalsTriState) {
  ASSERT_EQ(dialog->AddGoalSelector(goals), 0);
  EXPECT_EQ(AllRow(), kGridUnchecked);
  EXPECT_EQ(goals->SetMultipleChoice(false), 3) << "no goal yet";
  EXPECT_EQ(goals->AddGoal(nullptr), 11);
  for (const wchar_t* name : {L"Tmax", L"Tmean", L"Thermal Resistance"}) ASSERT_EQ(goals->AddGoal(name), 0);
  EXPECT_EQ(AllRow(), kGridUnchecked);
  std::vector<int> clicked;
  FlyoutConnection c = goals->ConnectCheckChanged([&](int row) { clicked.push_back(row); });

  struct Step {
    std::vector<bool> checks;
    int all;
  };
  const Step steps[] = {{{true, false, false}, kGridGreyed}, {{true, true, true}, kGridChecked},
                        {{false, false, false}, kGridUnchecked}};
  for (const Step& step : steps) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(goals->SetCheck(i, step.checks[i]), 0);
    EXPECT_EQ(AllRow(), step.all);
  }
  EXPECT_TRUE(clicked.empty()) << "set through the interface: no signal";
  bool checked = false;
  EXPECT_EQ(goals->GetCheck(-1, checked), 11);
  EXPECT_EQ(goals->GetCheck(3, checked), 11);

  // The user clicks the second goal's box, then the all-goals row.
  ui::test::Input::Click(CellCentre(*Goals().Grid(), 2, 1));
  ui::test::Pump();
  EXPECT_EQ(clicked, (std::vector<int>{1}));
  ASSERT_EQ(goals->GetCheck(1, checked), 0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(AllRow(), kGridGreyed);
  ui::test::Input::Click(CellCentre(*Goals().Grid(), 0, 1));
  ui::test::Pump();
  EXPECT_EQ(clicked.size(), 1u) << "the all-goals row raises nothing";
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(goals->GetCheck(i, checked), 0);
    EXPECT_FALSE(checked) << "a greyed all-goals row clears every goal";
  }

  ASSERT_EQ(goals->SetMultipleChoice(false), 0);
  EXPECT_TRUE(Goals().Grid()->GetRowHidden(0));
  ASSERT_EQ(Goals().ClearGoals(), 0);
  EXPECT_EQ(Goals().Grid()->GetRows(), 1);
}

TEST_F(GridControlsTest, ParameterTreeKeepsRowsIdsAndChecks) {
  ASSERT_EQ(dialog->AddParamSelector(params, 0), 0);
  std::uint32_t fins = 0, base = 0, w = 0, h = 0, d = 0, source = 0;
  ASSERT_EQ(params->AddItem(L"Fins", 0, fins), 0);
  ASSERT_EQ(params->AddItem(L"Base", 0, base), 0);
  ASSERT_EQ(params->AddItem(L"Width", fins, w), 0);
  ASSERT_EQ(params->AddItem(L"Depth", base, d), 0);
  ASSERT_EQ(params->AddItem(L"Height", fins, h), 0) << "inserted before the second group";
  ASSERT_EQ(params->AddItem(L"Source", 0, source), 0);
  EXPECT_EQ(params->AddItem(nullptr, 0, source), 11);
  std::uint32_t none = 0;
  EXPECT_EQ(params->AddItem(L"x", 999999999u, none), 11);
  EXPECT_LT(fins, base);
  EXPECT_LT(h, source);
  const std::pair<std::uint32_t, int> rows[] = {{fins, 0}, {w, 1}, {h, 2}, {base, 3}, {d, 4}, {source, 5}};
  for (const auto& [id, row] : rows) EXPECT_EQ(Params().RowOf(id), row) << id;
  FlexGrid::IFlexGrid& grid = *Params().Grid();
  EXPECT_EQ(grid.GetText(2, 0), CZNQString(L"Height"));
  EXPECT_EQ(grid.GetCellCheckState(0, 1), kNoCheck) << "a group has no check box";
  EXPECT_EQ(grid.GetCellCheckState(5, 1), kNoCheck) << "nor a top-level item without the flag";

  bool checked = true;
  EXPECT_EQ(params->GetCheck(fins, checked), 3);
  ASSERT_EQ(params->GetCheck(h, checked), 0);
  EXPECT_FALSE(checked);
  ASSERT_EQ(params->CollapseAll(), 0);
  EXPECT_EQ(grid.GetIsCollapsed(0), 2);
  ASSERT_EQ(params->SetCheck(h, true), 0);
  EXPECT_EQ(grid.GetIsCollapsed(0), 0) << "checking opens the item's group";

  std::vector<std::uint32_t> changed, selected;
  FlyoutConnection a = params->ConnectCheckChanged([&](std::uint32_t id) { changed.push_back(id); });
  FlyoutConnection b = params->ConnectSelectionChanged([&](std::uint32_t id) { selected.push_back(id); });
  ui::test::Input::Click(CellCentre(grid, 1, 1));
  ui::test::Pump();
  EXPECT_EQ(changed, (std::vector<std::uint32_t>{w}));
  ASSERT_EQ(params->GetCheck(w, checked), 0);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(selected.empty());
  EXPECT_EQ(selected.back(), w);
}

TEST_F(GridControlsTest, ExpansionStateOutlivesTheSelector) {
  ParamSelector::SavedExpansionState().clear();
  {
    boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector> first;
    ASSERT_EQ(dialog->AddParamSelector(first, 0), 0);
    std::uint32_t g1 = 0, g2 = 0, x = 0;
    first->AddItem(L"Fins", 0, g1);
    first->AddItem(L"Base", 0, g2);
    first->AddItem(L"w", g1, x);
    first->AddItem(L"d", g2, x);
    first->CollapseAll();
    dynamic_cast<ParamSelector*>(first.get())->Grid()->SetIsCollapsed(0, 0);  // the user opens Fins
  }
  ASSERT_EQ(dialog->AddParamSelector(params, 0), 0);
  std::uint32_t g1 = 0, g2 = 0, x = 0;
  params->AddItem(L"Fins", 0, g1);
  params->AddItem(L"Base", 0, g2);
  params->AddItem(L"w", g1, x);
  params->AddItem(L"d", g2, x);
  ASSERT_EQ(params->CollapseAll(), 0);
  EXPECT_EQ(Params().Grid()->GetIsCollapsed(Params().RowOf(g1)), 0);
  EXPECT_EQ(Params().Grid()->GetIsCollapsed(Params().RowOf(g2)), 2);
  ASSERT_EQ(params->CollapseAll(), 0);
  EXPECT_EQ(Params().Grid()->GetIsCollapsed(Params().RowOf(g1)), 2) << "the saved state is used once";
}

}  // namespace
}  // namespace flyout_ui_test
