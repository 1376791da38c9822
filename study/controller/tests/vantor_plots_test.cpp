// The optimisation plots over a real scenario table: the choice list and default axes, axes
// that follow their parameter or goal through column changes, the three charts with each
// solved design in its category, and the axes kept in the study settings.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "study/controller/controller_strings.h"
#include "study/controller/vantor_plots.h"
#include "study/rsm/rsm_strings.h"
#include "study/model/material.h"
#include "study/model/material_parameter.h"

using namespace controller_test;

namespace {

std::wstring Text(int id) { return ControllerText(id).str(); }

// The number is the one shown to the user, counted from 1, so the table's row 3 is written with a
// 4.
std::wstring Label(int id, int row) { return Text(id) + L" " + std::to_wstring(row); }

std::vector<double> AxisValues(const znq_controls::ChartSeriesPtr& series, std::size_t axis) {
  std::vector<double> out;
  for (const auto& v : series->Axes().at(axis)->Values()) out.push_back(v.value);
  return out;
}

// A value without a label becomes "?", so a missing label fails the comparison visibly instead of
// dereferencing an empty optional.
std::vector<std::wstring> AxisLabels(const znq_controls::ChartSeriesPtr& series, std::size_t axis) {
  std::vector<std::wstring> out;
  for (const auto& v : series->Axes().at(axis)->Values()) out.push_back(v.label ? *v.label : L"?");
  return out;
}

// Choices run through the goals, then the parameters, then the design number. Two goals and three
// parameters give goals at 0 and 1, parameters at 2 to 4 and the design number at 5, six choices
// in total.
TEST(VantorPlots, GoalsComeFirstInTheChoicesAndTheDefaultAxesFollowThem) {
  StudyOnHeadlessView s;
  for (const wchar_t* g : {L"T1", L"T2"}) s.table().AddGoal(Goal(g));
  for (const wchar_t* p : {L"A", L"B", L"C"}) s.table().AddParameter(Discrete(p, {1, 2}));
  CVantorPlots plots(s.table());
  EXPECT_EQ(plots.ChoiceCount(), 0) << "no choices before they are counted";
  plots.ResetAxes();
  EXPECT_EQ(plots.FirstGoalChoice(), 0);
  EXPECT_EQ(plots.FirstParameterChoice(), 2);
  EXPECT_EQ(plots.DesignNumberChoice(), 5);
  EXPECT_EQ(plots.ChoiceCount(), 6);
  // GetAxes lists the axes backwards, from axis 3 down to axis 0. Here axis 0 is choice 2 (A),
  // axis 1 is 0 (T1), axis 2 is 1 (T2) and axis 3 is 2 (A again).
  EXPECT_EQ(plots.GetAxes(), (std::array<int, 4>{2, 1, 0, 2}));
  // Kind 0 is a parameter, 1 a goal and 2 the design number.
  EXPECT_EQ(plots.Axis(0).kind, 0);
  EXPECT_EQ(plots.Axis(1).kind, 1);

  // One goal: axis 2 falls on the first parameter and axis 3 on the second.
  StudyOnHeadlessView one;
  one.table().AddGoal(Goal(L"T"));
  for (const wchar_t* p : {L"A", L"B"}) one.table().AddParameter(Discrete(p, {1, 2}));
  CVantorPlots few(one.table());
  few.ResetAxes();
  // With one goal, choice 0 is T, 1 is A and 2 is B. Read backwards, axis 0 is A, axis 1 is T,
  // axis 2 is A and axis 3 is B.
  EXPECT_EQ(few.GetAxes(), (std::array<int, 4>{2, 1, 0, 1}));

  // Choices off the list and axes past the fourth.
  plots.SetAxis(99, 0);
  plots.SetAxis(-1, 1);
  plots.SetAxis(0, 4);
  EXPECT_EQ(plots.GetAxes(), (std::array<int, 4>{2, 1, 5, 5}));
  EXPECT_EQ(plots.Axis(0).kind, 2);
  // The design number belongs to no parameter or goal, so the axis holds a null entity.
  EXPECT_FALSE(plots.Axis(0).entity);
}

TEST(VantorPlots, AnAxisFollowsItsGoalThroughRemovalsAndEndsOnTheDesignNumber) {
  StudyOnHeadlessView s;
  std::vector<boost::shared_ptr<CGoal>> goals = {Goal(L"T1"), Goal(L"T2"), Goal(L"T3")};
  for (const auto& g : goals) s.table().AddGoal(g);
  s.table().AddParameter(Discrete(L"A", {1, 2}));
  CVantorPlots plots(s.table());
  // The choices must be counted before SetAxis is called. Until then the list is empty, and choice
  // 1 would be off it.
  plots.UpdateChoices();
  plots.SetAxis(1, 0);  // T2
  EXPECT_EQ(plots.GetAxes()[3], 1);

  // Removing T1 shifts T2 from column 1 to column 0. The axis remembers the goal itself, and
  // UpdateChoices works out the new index from it.
  s.table().RemoveGoal(0);
  plots.UpdateChoices();
  EXPECT_EQ(plots.GetAxes()[3], 0) << "T2 moved to the first column";
  EXPECT_EQ(plots.Axis(0).entity, goals[1]);

  s.table().RemoveGoal(0);
  plots.UpdateChoices();
  EXPECT_EQ(plots.GetAxes()[3], 0) << "its goal gone, the axis takes the first goal left";
  // The index is 0 both before and after this removal, so only the entity shows that the axis has
  // moved from T2 to T3.
  EXPECT_EQ(plots.Axis(0).entity, goals[2]);

  s.table().RemoveGoal(0);
  plots.UpdateChoices();
  // With no goal left, choice 0 would be parameter A. A goal axis does not turn into a parameter
  // axis; it ends on the design number.
  EXPECT_EQ(plots.GetAxes()[3], plots.DesignNumberChoice());
  EXPECT_EQ(plots.Axis(0).kind, 2);
  EXPECT_FALSE(plots.Axis(0).entity);
}

TEST(VantorPlots, SolvedDesignsArePlottedInTheirCategoriesWithTheirRowNumbers) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  auto goal = s.table().GetGoal(0);
  goal->upperBound = 350;
  goal->upperBoundOn = true;
  goal->lowerBound = 200;
  goal->lowerBoundOn = true;
  // Rows 1, 3, 4 and 5 are solved, while 0 and 2 stay unsolved and must not appear in the charts.
  // The solved rows cover all three categories.
  s.Solve(1, 300);
  s.table().SetParetoPoint(1, 0);  // Pareto point
  s.Solve(3, 300);
  s.table().SetParetoPoint(3, -1);  // feasible
  s.Solve(4, 400);
  s.table().SetParetoPoint(4, -1);  // above the upper bound
  s.Solve(5, 300);
  s.table().SetParetoPoint(5, 0);
  s.table().GetScenario(5)->goalValues[0]->state = 0;  // no value: counts as 0, below the lower bound

  CVantorPlots plots(s.table());
  // The axes were never set or counted here, so BuildCharts has to do both itself.
  const auto charts = plots.BuildCharts();
  ASSERT_EQ(charts.size(), 3u);
  const auto& dependency = charts[0];
  const auto& designs = charts[1];
  const auto& points = charts[2];
  EXPECT_EQ(dependency->Title(), RsmString(rsm_strings::kChartDependency));
  EXPECT_EQ(designs->Title(), RsmString(rsm_strings::kChartDesigns));
  EXPECT_EQ(points->Title(), RsmString(rsm_strings::kChartAllPoints));

  // The designs chart: one curve per solved row, over the goal and parameter axes.
  const std::vector<std::pair<std::wstring, int>> designAxes = {
      {L"Tmax", static_cast<int>(goal->GetUnitKind())},
      {L"A(Body)", s.a->GetUnitsType()},
      {L"B(Body)", s.b->GetUnitsType()}};
  EXPECT_EQ(designs->Axes(), designAxes);
  ASSERT_EQ(designs->Curves().size(), 4u);
  using namespace controller_strings;
  // Rows 1, 3, 4 and 5 appear as 2, 4, 5 and 6. The Pareto label goes to row 1 alone: row 5 is
  // marked 0 as well, but its missing value puts it outside the bounds.
  const std::vector<std::wstring> names = {Label(kParetoPointLabel, 2), Label(kDesignLabel, 4),
                                           Label(kDesignLabel, 5), Label(kDesignLabel, 6)};
  // The colour follows the category: 0x00FF00 for Pareto points, 0xFF0000 for feasible ones,
  // 0x0000FF outside the bounds. Rows 4 and 5 share the last one, with 400 above 350 and 0 below
  // 200.
  const std::vector<std::uint32_t> colours = {0x00FF00, 0xFF0000, 0x0000FF, 0x0000FF};
  const std::vector<int> rows = {1, 3, 4, 5};
  const std::vector<double> goalValues = {300, 300, 400, 0};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& curve = designs->Curves()[i];
    EXPECT_EQ(curve->Name(), names[i]);
    EXPECT_EQ(curve->Colour(), colours[i]);
    const auto row = s.table().GetScenario(rows[i]);
    // The curve's points list the parameters first and the goal last, while the chart's axes above
    // start with the goal. The names tie the two together, so a change of a caption must reach
    // both.
    const std::vector<std::pair<std::wstring, double>> expected = {
        {L"A(Body)", controller_test::ValueOf(row, 0)}, {L"B(Body)", controller_test::ValueOf(row, 1)}, {L"Tmax", goalValues[i]}};
    EXPECT_EQ(curve->Points(), expected);
  }

  // The dependency chart: a series per category, an axis per choice (Tmax, A, B, design).
  ASSERT_EQ(dependency->Series().size(), 3u);
  // Series are indexed by category, so series 0, 1 and 2 hold the rows of categories 0, 1 and 2.
  EXPECT_EQ(dependency->Series()[0]->Name(), RsmString(rsm_strings::kSeriesPareto));
  EXPECT_EQ(dependency->Series()[2]->Name(), RsmString(rsm_strings::kSeriesOutsideBounds));
  EXPECT_EQ(dependency->Series()[0]->Colour(), 0x00FF00u);
  EXPECT_EQ(dependency->Series()[1]->Colour(), 0xFF0000u);
  EXPECT_EQ(dependency->Series()[2]->Colour(), 0x0000FFu);
  for (const auto& series : dependency->Series()) {
    ASSERT_EQ(series->Axes().size(), 4u);
    EXPECT_EQ(series->Axes()[3]->Caption(), Text(kDesignLabel));
    EXPECT_EQ(series->Axes()[3]->UnitKind(), 42);
  }
  EXPECT_EQ(AxisValues(dependency->Series()[0], 3), std::vector<double>{2});
  EXPECT_EQ(AxisValues(dependency->Series()[1], 3), std::vector<double>{4});
  // The design axis holds row numbers counted from 1, so rows 4 and 5 give 5 and 6.
  EXPECT_EQ(AxisValues(dependency->Series()[2], 3), (std::vector<double>{5, 6}));
  EXPECT_EQ(AxisValues(dependency->Series()[2], 0), (std::vector<double>{400, 0}));
  // The labels name the design even on a parameter axis, so a point can be traced to its row from
  // there too.
  EXPECT_EQ(AxisLabels(dependency->Series()[2], 1), (std::vector<std::wstring>{Label(kDesignLabel, 5), Label(kDesignLabel, 6)}));

  // The point set holds every solved row on every axis.
  const auto& set = points->GetPointSet();
  ASSERT_TRUE(set);
  ASSERT_EQ(set->Axes().size(), 4u);
  EXPECT_EQ(AxisValues(set, 3), (std::vector<double>{2, 4, 5, 6}));
  EXPECT_EQ(AxisValues(set, 0), (std::vector<double>{300, 300, 400, 0}));
  EXPECT_EQ(set->Settings(), (std::pair<int, int>{3, 100}));

  // Unset axes took their defaults.
  EXPECT_EQ(plots.GetAxes(), (std::array<int, 4>{2, 1, 0, 1}));
}

TEST(VantorPlots, NoChartsForAnEmptyTableOrAMaterialColumn) {
  StudyOnHeadlessView empty;
  CVantorPlots none(empty.table());
  EXPECT_EQ(none.BuildCharts().size(), 0u);
  // An empty table ends BuildCharts before the choices are counted, so the count stays at 0.
  EXPECT_EQ(none.ChoiceCount(), 0) << "nothing was counted";

  StudyOnHeadlessView s;
  auto database = boost::make_shared<CMaterialGroup>(L"", boost::weak_ptr<CMaterialGroup>(), 5);
  auto copper = boost::make_shared<CMaterial>(L"Copper", L"{CU}", database);
  database->AddMaterial(copper);
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"), L"{F-M}", L"Body");
  def.Name = L"Material";
  def.Type = 5;
  s.definition().AddParameter(Discrete(L"A", {1, 2}));
  s.definition().AddParameter(CMaterialParameter::Create(def, copper, database));
  s.definition().AddGoal(Goal(L"Tmax"));
  // The columns were added to the study's definition, and the table receives them through this
  // rebuild. The count below confirms that the material column arrived.
  s.study->RebuildScenarioTable(1, 0);
  ASSERT_EQ(s.table().GetParameterCount(), 2);
  CVantorPlots plots(s.table());
  const auto unsolved = plots.BuildCharts();
  ASSERT_EQ(unsolved.size(), 3u) << "no solved row: charts without designs";
  EXPECT_TRUE(unsolved[1]->Curves().empty());
  s.Solve(0);
  // The material column alone does not stop the charts, as the unsolved table above shows. Once a
  // row is solved, its material would have to be plotted and no chart is built.
  EXPECT_EQ(plots.BuildCharts().size(), 0u);
}

struct EngineStudy {
  StudyOnHeadlessView s;
  EngineStudy() {
    // The answers are set before the mode change, so a question raised by it is answered Yes
    // without a user.
    s.view.policy.AnswerAll(-1, mbrYes);
    s.study->SetStudyMode(modeVANTOR);
    for (const wchar_t* p : {L"A", L"B"}) s.table().AddParameter(Discrete(p, {1, 2}));
    for (const wchar_t* g : {L"T1", L"T2"}) s.table().AddGoal(Goal(g));
  }
  // The plots belong to the study, so the reference must not outlive this object. The study has to
  // be in a mode whose plots are a CVantorPlots, or the cast gives null.
  CVantorPlots& plots() { return *dynamic_cast<CVantorPlots*>(s.study->GetVantorPlots()); }
};

TEST(VantorPlots, AxesAreSavedWithTheirEntitiesAndFoundAgainInTheLoadedTable) {
  EngineStudy source;
  auto& plots = source.plots();
  plots.UpdateChoices();
  // SetAxis takes the choice first and the axis second. The list is T1, T2, A, B and the design
  // number, choices 0 to 4.
  plots.SetAxis(3, 0);  // B
  plots.SetAxis(1, 1);  // T2
  plots.SetAxis(4, 2);  // design number
  plots.SetAxis(0, 3);  // T1
  const std::array<int, 4> chosen = plots.GetAxes();
  EXPECT_EQ(chosen, (std::array<int, 4>{0, 4, 1, 3}));

  CZNQProjectSettings root;
  std::vector<std::wstring> failures;
  ASSERT_TRUE(source.s.study->BuildSettingsTree(root, failures));
  struct Case {
    std::size_t entries;
    std::array<int, 4> axes;  // axis 3, 2, 1, 0 as GetAxes gives them
  };
  // Two or three entries restore axes 0 and 1 only; the others keep the fresh study's (none:
  // the design number).
  for (const Case& c : {Case{4, chosen}, Case{3, {4, 4, 1, 3}}, Case{2, {4, 4, 1, 3}}}) {
    SCOPED_TRACE(c.entries);
    // Each case cuts the entries in a copy, so the next one starts again from the full set of
    // four.
    CZNQProjectSettings tree = root;
    CZNQProjectSettings globals;
    ASSERT_TRUE(tree.GetChild(L"Globals", globals, 0));
    std::vector<CZNQProjectSettings> entries;
    EXPECT_FALSE(globals.GetChildren(L"DependencyAxes", entries)) << "the axes are at the root";
    ASSERT_TRUE(tree.GetChildren(L"DependencyAxes", entries));
    ASSERT_EQ(entries.size(), 4u);
    // Entries are stored from axis 0 upwards, so cutting the end leaves those of axes 0 and 1 in
    // place.
    entries.resize(c.entries);
    tree.SetChildren(L"DependencyAxes", entries);
    StudyOnHeadlessView loaded;
    std::wstring why;
    ASSERT_TRUE(loaded.study->ApplySettingsTree(tree, why));
    auto& read = *dynamic_cast<CVantorPlots*>(loaded.study->GetVantorPlots());
    // Before UpdateChoices the axis holds an entity built from the settings, not yet tied to a
    // column of the loaded table.
    ASSERT_TRUE(read.Axis(0).entity) << "read as an entity of its own";
    EXPECT_NE(read.Axis(0).entity, source.plots().Axis(0).entity);
    read.UpdateChoices();
    EXPECT_EQ(read.GetAxes(), c.axes);
    // IsSame compares what the entities stand for, since the loaded objects differ from the saved
    // ones. Axis 0 was B, the second parameter.
    EXPECT_TRUE(loaded.table().GetParameter(1)->IsSame(read.Axis(0).entity)) << "matched to the loaded column";
  }
  // A file written with the axes in the globals still gives them back.
  {
    CZNQProjectSettings tree = root;
    std::vector<CZNQProjectSettings> entries;
    ASSERT_TRUE(tree.GetChildren(L"DependencyAxes", entries));
    // The root entries go first, so the globals are the one place left to read the axes from.
    tree.m_children.erase(L"DependencyAxes");
    CZNQProjectSettings globals;
    ASSERT_TRUE(tree.GetChild(L"Globals", globals, 0));
    globals.SetChildren(L"DependencyAxes", entries);
    // GetChild filled a separate object, so the edited globals have to be written back into the
    // tree.
    tree.SetChildAt(L"Globals", globals, 0);
    StudyOnHeadlessView loaded;
    std::wstring why;
    ASSERT_TRUE(loaded.study->ApplySettingsTree(tree, why));
    auto& read = *dynamic_cast<CVantorPlots*>(loaded.study->GetVantorPlots());
    read.UpdateChoices();
    EXPECT_EQ(read.GetAxes(), chosen);
  }
  // No objective record: no "ObjectiveAndConstraints" section.
  CZNQProjectSettings globals;
  ASSERT_TRUE(root.GetChild(L"Globals", globals, 0));
  CZNQProjectSettings objective;
  // The section must exist exactly when the study has an objective record, so the test holds in
  // either state.
  EXPECT_EQ(globals.GetChild(L"ObjectiveAndConstraints", objective, 0), source.s.study->GetObjectiveRecord() != nullptr);
}

TEST(VantorPlots, PointCategoryFromParetoMarksAndBounds) {
  struct Case {
    const char* what;
    bool solved;
    bool hasValue;
    double value;
    int pareto;
    bool upperOn, lowerOn;
    int category;
  };
  // The values are chosen around the limits 200 and 350: 300 lies inside, 400 breaks the upper
  // limit alone and 100 the lower one alone. A row that is not solved gives -1 whatever its mark
  // and bounds are.
  const std::vector<Case> cases = {
      {"on the Pareto set, inside the bounds", true, true, 300, 0, true, true, 0},
      {"a feasible point", true, true, 300, -1, true, true, 1},
      {"above an enabled upper bound", true, true, 400, 0, true, false, 2},
      {"above a bound that is off", true, true, 400, 0, false, false, 0},
      {"below an enabled lower bound", true, true, 100, 3, false, true, 2},
      {"an unsolved goal value counts as 0", true, false, 300, 0, false, true, 2},
      {"a row that is not solved", false, true, 300, 0, true, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StudyOnHeadlessView s;
    s.WhatIf2x3();
    auto goal = s.table().GetGoal(0);
    goal->upperBound = 350;
    goal->upperBoundOn = c.upperOn;
    goal->lowerBound = 200;
    goal->lowerBoundOn = c.lowerOn;
    // An unsolved case skips this call but still sets the bounds and the Pareto mark, which shows
    // that neither can give such a row a category.
    if (c.solved) s.Solve(1, c.value);
    if (!c.hasValue) s.table().GetScenario(1)->goalValues[0]->state = 0;
    s.table().SetParetoPoint(1, c.pareto);
    CVantorPlots plots(s.table());
    EXPECT_EQ(plots.PointCategory(1), c.category);
    EXPECT_EQ(plots.PointCategory(0), -1);   // not solved
    EXPECT_EQ(plots.PointCategory(99), -1);  // no such row
  }
}

}  // namespace
