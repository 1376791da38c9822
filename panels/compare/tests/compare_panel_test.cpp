// The compare panel over real compare sessions: the study controller's session of a what-if
// study on the stand-in heatsink (the panel inside the study panel), and a session of two
// calculated heatsink configurations (the panel standing alone). The check boxes of the
// definition list and the filters, the tabs' order, the tables and the chart data.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "controller_fixture.h"
#include "panels/compare/compare_frame.h"
#include "panels/compare/heatsink_sample.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/host/scripted_services.h"
#include "standin/comparer.h"
#include "standin/solver/standin_model.h"
#include "standin_host.h"

using namespace compare_panel;
namespace fs = std::filesystem;

namespace {

// Copies the check state of every row in row order, so one comparison covers the whole column. A
// test that checks only the row it clicked would not notice another row changing with it.
std::vector<int> States(const std::vector<CompareListRow>& rows) {
  std::vector<int> out;
  for (const auto& r : rows) out.push_back(r.state);
  return out;
}
std::vector<int> States(const std::vector<FilterRow>& rows) {
  std::vector<int> out;
  for (const auto& r : rows) out.push_back(r.state);
  return out;
}

// Only kFeature rows match, so a group row, the goals row or the all-features row is passed over
// even if it carries the same text. The first match wins, and -1 means that no such feature is
// listed.
int RowOf(const std::vector<CompareListRow>& rows, const std::wstring& feature) {
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (rows[r].feature == feature && rows[r].kind == CompareListRow::Kind::kFeature) return static_cast<int>(r);
  return -1;
}

// The compare panel inside the study panel, over the study controller's own session.
class EmbeddedComparePanelTest : public StandinStudyTest {
 protected:
  void SetUp() override {
    StandinStudyTest::SetUp();
    // OpenStudy makes its own fatal assertions, and a fatal assertion only returns from the
    // function it stands in. The wrapper stops SetUp as well, so the lines below do not run on a
    // study that failed to open.
    ASSERT_NO_FATAL_FAILURE(OpenStudy(standin::SolverMode::kInline));
    study->GetStudyDefinition().AddParameter(controller_test::Discrete(L"A", {1, 2}));
    study->GetStudyDefinition().AddGoal(controller_test::Goal(L"Tmax"));
    // The table is rebuilt after the parameter and the goal are in the definition. A's two values
    // then give the two scenarios that the tests expect as the columns Scenario 1 and Scenario 2.
    study->RebuildScenarioTable(1, 0);
    session = study->GetCompareSession();
    ASSERT_TRUE(session);
    // The session goes in before InitialUpdate, because a frame that has no session at that point
    // keeps its list and its tab strip empty.
    frame.SetCompareSession(session);
    frame.InitialUpdate();
  }
  // Asks the session's features and not the list's rows, so a test proves that a tick in the panel
  // reached the comparison. Kinds 1 to 20 are searched and the first feature with the name
  // answers. An unknown name records a failure before returning false, because otherwise a
  // misspelt name would satisfy EXPECT_FALSE(Included(...)) unnoticed.
  bool Included(const std::wstring& name) {
    for (int kind = 1; kind <= 20; ++kind)
      for (const auto& f : session->GetFeatures(kind))
        if (f->GetDisplayName() == name) return f->IsIncluded();
    ADD_FAILURE() << "no feature " << platform::ToUtf8(name);
    return false;
  }
  boost::shared_ptr<IZNQCompareSession> session;
  // The argument 1 makes the frame the one embedded in the study panel, and the fixtures for the
  // panel standing alone pass 0. Being declared after the session, the frame is destroyed first,
  // while the fixture still holds the session.
  CCompareConfigurationsFrame frame{1};
};

TEST_F(EmbeddedComparePanelTest, TabsFollowTheKindOrderAndTheGoalsTableSetsTheScenariosSideBySide) {
  // Goals (13) before the goal plot (12) before the results export (16), whatever the
  // session's own order.
  EXPECT_EQ(frame.TabStrip(), (std::vector<std::wstring>{L"Goals", L"Goal Plot 1", L"Export Results 1"}));
  // The frame must answer with itself. The cast brings both sides to the same interface pointer,
  // since a base class part of an object need not lie at the object's own address.
  EXPECT_EQ(&*frame.GetFrame(), static_cast<IZNQParametricStudyCompareDefinition*>(&frame));
  const auto goals = frame.GetCurrentTab();
  ASSERT_TRUE(goals);
  EXPECT_EQ(goals->GetName(), L"Goals");
  EXPECT_TRUE(goals->IsFilled());
  EXPECT_EQ(goals->VisibleView(), kGridView);
  ASSERT_TRUE(goals->Table());
  EXPECT_EQ(goals->Table()->columns, (std::vector<std::wstring>{L"Scenario 1", L"Scenario 2"}));
  ASSERT_EQ(goals->Table()->rows.size(), 1u);
  EXPECT_EQ(goals->Table()->rows[0].name, L"Tmax");
  // The embedded frame gives every shown tab a parameter filter.
  EXPECT_NE(goals->GetParamsFilter(), nullptr);
  // The goal plot has not been shown yet and so has no filter. Selecting it below is what creates
  // one, so code that asks a background tab for its filter must expect null.
  EXPECT_EQ(frame.FindTab(L"Goal Plot 1")->GetParamsFilter(), nullptr);
  frame.SelectTab(L"Goal Plot 1");
  EXPECT_NE(frame.FindTab(L"Goal Plot 1")->GetParamsFilter(), nullptr);
  EXPECT_TRUE(frame.FindTab(L"Goal Plot 1")->IsActive());
  EXPECT_FALSE(goals->IsActive());
}

TEST_F(EmbeddedComparePanelTest, TheAllFeaturesRowAndTheFeatureRowsPropagateTheirChecks) {
  auto& list = frame.FeatureList();
  // A reference to the list's own rows, so each States(rows) below reads the state after the
  // latest click without fetching the rows again. Checks change states but not the number or order
  // of the rows, which keeps the index from RowOf usable.
  const auto& rows = list.rows();
  // Goals first, then the all-features row, then the features of kinds 12 and 16.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].kind, CompareListRow::Kind::kGoals);
  EXPECT_EQ(list.AllFeaturesRow(), 1);
  EXPECT_EQ(States(rows), (std::vector<int>{kChecked, kTriChecked, kChecked, kChecked}));

  // One feature unticked: the all-features row greys, the feature leaves the comparison and
  // its tab goes.
  const int plot = RowOf(rows, L"Goal Plot 1");
  frame.OnFeatureListCheck(plot, kUnchecked);
  EXPECT_EQ(rows[1].state, kTriGrayed);
  EXPECT_FALSE(Included(L"Goal Plot 1"));
  EXPECT_FALSE(frame.FindTab(L"Goal Plot 1"));
  // A click on the grey all-features row unticks every feature (the goals row is its own).
  frame.OnFeatureListCheck(1, kTriGrayed);
  EXPECT_EQ(States(rows), (std::vector<int>{kChecked, kTriUnchecked, kUnchecked, kUnchecked}));
  EXPECT_FALSE(Included(L"Export Results 1"));
  EXPECT_EQ(frame.TabStrip(), (std::vector<std::wstring>{L"Goals"}));
  // Ticking it again brings every feature and its tab back.
  frame.OnFeatureListCheck(1, kTriChecked);
  EXPECT_EQ(States(rows), (std::vector<int>{kChecked, kTriChecked, kChecked, kChecked}));
  EXPECT_TRUE(Included(L"Goal Plot 1"));
  EXPECT_EQ(frame.TabStrip().size(), 3u);
  // The goals row alone.
  frame.OnFeatureListCheck(0, kUnchecked);
  EXPECT_FALSE(Included(L"Goals"));
  EXPECT_FALSE(frame.FindTab(L"Goals"));
}

TEST_F(EmbeddedComparePanelTest, GroupRowsFollowTheirFeatures) {
  // Setting the field alone rebuilds nothing, so Refresh has to follow before the rows are read.
  // The command kCmdExpandAll does both in one step.
  frame.grouping = true;
  frame.Refresh();
  const auto& rows = frame.FeatureList().rows();
  // Goals, all features, then a group row over each kind's feature.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2].kind, CompareListRow::Kind::kGroup);
  EXPECT_EQ(rows[2].featureKind, 12);
  // The feature points to its group by row index: 2 is the position of the group row just above
  // it. Inserting or removing rows shifts these indexes, so the rows and their group numbers have
  // to be built together.
  EXPECT_EQ(rows[3].group, 2);
  EXPECT_EQ(rows[3].level, 2);
  EXPECT_EQ(States(rows), (std::vector<int>{kChecked, kTriChecked, kTriChecked, kChecked, kTriChecked, kChecked}));
  frame.OnFeatureListCheck(3, kUnchecked);
  // The group of kind 12 holds a single feature, so unticking that feature leaves the group
  // unchecked and not grey. The all-features row still has one of its two features ticked and
  // turns grey, and the group of kind 16 is untouched.
  EXPECT_EQ(States(rows), (std::vector<int>{kChecked, kTriGrayed, kTriUnchecked, kUnchecked, kTriChecked, kChecked}));
  // A click on a group row sets its features.
  frame.OnFeatureListCheck(2, kTriChecked);
  EXPECT_EQ(States(rows), (std::vector<int>{kChecked, kTriChecked, kTriChecked, kChecked, kTriChecked, kChecked}));
  EXPECT_TRUE(Included(L"Goal Plot 1"));
}

// The comparer's scenario visibility: the comparer is outside the panel, so its flags are
// plain values here.
struct ShownFlag : IZNQScenarioVisibility {
  // Public, so that a test can preset the visibility before a filter is built and read the outcome
  // afterwards without going through the interface.
  bool shown = true;
  bool IsVisible() const override { return shown; }
  void SetVisible(bool v) override { shown = v; }
};

// Runs the parameter filter alone, without a frame or a session. The filter reaches its
// surroundings through three callbacks: the study's definition, the scenarios it may hide, and a
// repaint request, which is only counted here.
class ParamsFilterTest : public ::testing::Test {
 protected:
  ParamsFilterTest() {
    // A: 1 for S1, S2; 2 for S3, S4.  B: 10 for S1, S3; 20 for S2, S4.
    definition = {{-1, 0, L"A", L"A", {{-1, false, L"1", {L"S1", L"S2"}}, {-1, false, L"2", {L"S3", L"S4"}}}},
                  {-1, 1, L"B", L"B", {{-1, false, L"10", {L"S1", L"S3"}}, {-1, false, L"20", {L"S2", L"S4"}}}}};
    for (const wchar_t* name : {L"S1", L"S2", L"S3", L"S4"}) {
      // One flag object is held in two places. The filter hides a scenario through the entry, and
      // the test reads the result through flags. Two separate objects would leave Shown() blind to
      // what the filter does.
      auto flag = std::make_shared<ShownFlag>();
      flags.push_back(flag);
      entries.push_back({name, flag});
    }
  }
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (const auto& f : flags) out.push_back(f->shown);
    return out;
  }
  // Plays a click in two steps: the row first takes the new state, then the filter is told that
  // the cell changed and acts on what it finds there. In the other order the filter would work
  // from the old state.
  void Click(int row, int state) {
    filter.SetState(row, state);
    filter.OnCellChanged(row, 1);
  }
  ComparePSDefinition definition;
  std::vector<std::shared_ptr<ShownFlag>> flags;
  std::vector<CompareScenarioEntry> entries;
  int repaints = 0;
  // The lambdas read the members when they are called and not when the filter is made. This is why
  // the constructor body can still fill definition and entries, and why a test can change the
  // flags before Build.
  CParamsFilter filter{[this] { return definition; }, [this] { return entries; }, [this] { ++repaints; }};
};

TEST_F(ParamsFilterTest, ValuesHideTheScenariosThatNoLongerMatchAndCancelRestoresThem) {
  // Closed, the filter builds nothing.
  filter.Build();
  EXPECT_TRUE(filter.rows().empty());
  // Opening has to come before Build, since a closed filter ignores it and its rows stay empty.
  filter.SetOpen(true);
  filter.Build();
  // Rows: A, 1, 2, B, 10, 20; every value selected since every scenario is shown.
  EXPECT_EQ(States(filter.rows()), (std::vector<int>{kTriChecked, kChecked, kChecked, kTriChecked, kChecked, kChecked}));
  EXPECT_EQ(filter.rows()[1].level, 1);
  EXPECT_TRUE(CFlyoutContent::OnBeforeEdit(0));
  EXPECT_FALSE(CFlyoutContent::OnBeforeEdit(1));

  Click(1, kUnchecked);  // A = 1 off: S1, S2 hidden
  EXPECT_EQ(filter.rows()[0].state, kTriGrayed);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, true}));
  // A parameter counts as fixed once some of its values are off, and the text names the values
  // that remain. B still has both values selected, so it appears neither in the text nor in the
  // count.
  EXPECT_EQ(filter.GetFixedParametersText(), L"A = 2");
  EXPECT_EQ(filter.CountFixedParameters(), 1);
  ASSERT_EQ(filter.GetFilteredParameters().size(), 1u);
  EXPECT_EQ(filter.GetFilteredParameters()[0].displayName, L"A");
  Click(5, kUnchecked);  // B = 20 off: only S3 stays
  // Both conditions apply together. S3 has A = 2 and B = 10 and passes; S4 also has A = 2 but
  // falls with B = 20; S1 and S2 were already out through A = 1.
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(filter.GetFixedParametersText(), L"A = 2\nB = 10");
  // The grey parameter row clicked: unchecked, and all its values with it; nothing matches.
  Click(0, kTriGrayed);
  EXPECT_EQ(States(filter.rows()), (std::vector<int>{kUnchecked, kUnchecked, kUnchecked, kTriGrayed, kChecked, kUnchecked}));
  // A parameter with no value selected matches nothing. It is not read as "no restriction", so
  // even S3, whose B = 10 is still ticked, is hidden.
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false}));
  // Three clicks must give at least three repaints. The lower bound leaves the filter free to
  // repaint more often.
  EXPECT_GE(repaints, 3);
  filter.OnCancel();
  // Cancel puts back the visibility found when the filter was built, not the state before the last
  // click: all three clicks are undone at once.
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, true}));
  EXPECT_FALSE(filter.IsOpen());
}

TEST_F(ParamsFilterTest, BuildSelectsTheValuesOfTheShownScenariosAndOkCopiesThem) {
  flags[0]->shown = flags[1]->shown = false;  // only A = 2 shown
  filter.SetOpen(true);
  filter.Build();
  // A value starts selected when at least one of its scenarios is shown. With S1 and S2 hidden, A
  // = 1 has none left and starts unticked, which turns A grey. B = 10 still has S3 and B = 20
  // still has S4, so B stays fully ticked although half of its scenarios are hidden.
  EXPECT_EQ(States(filter.rows()), (std::vector<int>{kTriGrayed, kUnchecked, kChecked, kTriChecked, kChecked, kChecked}));
  std::vector<std::pair<std::wstring, bool>> copied;
  // Stores what OK hands over: one pair of scenario name and visibility for each scenario, in the
  // order of the entries. It stays empty unless copyToAll is set before OK.
  filter.copyVisibility = [&](const auto& states) { copied = states; };
  filter.OnOK();
  EXPECT_TRUE(copied.empty());  // the option box unticked
  filter.SetOpen(true);
  filter.Build();
  filter.copyToAll = true;
  filter.OnOK();
  // No value was clicked, so OK passes on the visibility as the test had preset it. Hidden
  // scenarios are listed too, with false, so that a receiver can hide them as well.
  EXPECT_EQ(copied, (std::vector<std::pair<std::wstring, bool>>{{L"S1", false}, {L"S2", false}, {L"S3", true}, {L"S4", true}}));
}

// The compare panel standing alone over a session of two calculated heatsink configurations.
class StandaloneComparePanelTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    std::string error;
    example = fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json";
    // Writes the two configurations into the scratch folder. On failure the text in error is shown
    // by the assertion below, which also keeps the rest of SetUp from working with fewer than two
    // projects.
    projects = WriteHeatsinkConfigurations(example, dir, error);
    ASSERT_EQ(projects.size(), 2u) << error;
    comparer = std::make_shared<standin::StandinComparer>([this](const fs::path& p) {
      // Searching backwards from position 0 can match only at the very start, so this tests
      // whether the path's text begins with the scratch folder.
      return p.string().rfind(dir.string(), 0) == 0;
    });
    session = MakeHostCompareSession(comparer);
    ASSERT_TRUE(session);
    // The session knows its projects before the frame sees it, so the first fill of the tabs
    // already has both configurations to set side by side.
    session->SetProjects(projects);
    frame.SetCompareSession(session);
    frame.InitialUpdate();
  }
  // The model's final goal values of a configuration.
  std::vector<double> ModelValues(double finHeight) {
    // Works out the expected values without the panel or the comparer: it parses the same example
    // document, changes the fin height if asked, and evaluates the model directly. A height of 0
    // or less keeps the document's own value, which is why the callers pass -1 for the default
    // configuration. The results follow the model's order of goals, and the tests rely on the
    // table rows and the charts following it too.
    std::ifstream in(example);
    standin::Json doc = platform::ParseJson<standin::Json>(in);
    if (finHeight > 0)
      for (auto& d : doc["dimensions"])
        if (d["name"] == "FinHeight") d["value"] = finHeight;
    std::string error;
    auto model = standin::StandinModel::FromJson(doc, error);
    std::vector<double> out;
    for (const auto& g : model->goals()) out.push_back(*model->FinalValue(g));
    return out;
  }
  fs::path example;
  std::vector<CompareProject> projects;
  // Kept by the fixture and not only by the session, because the units test hands its converter to
  // the comparer directly.
  std::shared_ptr<standin::StandinComparer> comparer;
  boost::shared_ptr<IZNQCompareSession> session;
  CCompareConfigurationsFrame frame{0};
};

TEST_F(StandaloneComparePanelTest, TheGoalsTableHoldsEachConfigurationsValues) {
  const auto goals = frame.FindTab(L"Goals");
  ASSERT_TRUE(goals);
  ASSERT_TRUE(goals->Table());
  const auto& table = *goals->Table();
  EXPECT_EQ(table.columns, (std::vector<std::wstring>{L"Default", L"Tall fins"}));
  const auto defaults = ModelValues(-1), tall = ModelValues(0.03);
  ASSERT_EQ(table.rows.size(), defaults.size());
  EXPECT_EQ(table.rows[0].name, L"Max Temperature (CPU)");
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    // The cells are text with limited digits, so the tolerance is relative: for 307.75 it is about
    // 0.003. The added 1e-9 keeps the comparison possible for a goal whose value is 0. Without a
    // units converter the text is a plain number in base units, which is what the model returns.
    EXPECT_NEAR(std::stod(table.rows[r].cells[0]), defaults[r], 1e-5 * std::abs(defaults[r]) + 1e-9);
    EXPECT_NEAR(std::stod(table.rows[r].cells[1]), tall[r], 1e-5 * std::abs(tall[r]) + 1e-9);
  }
  // Shows that the fin height does change the first goal. If both configurations gave equal
  // values, a table that repeated one column would pass the loop above.
  EXPECT_NE(table.rows[0].cells[0], table.rows[0].cells[1]);
  // Standing alone, no column carries a filter mark.
  EXPECT_TRUE(goals->FilterMarks().empty());
  EXPECT_EQ(goals->GetParamsFilter(), nullptr);
}

TEST_F(StandaloneComparePanelTest, TheGoalPlotsChartsHoldACurvePerConfiguration) {
  frame.SelectTab(L"Goal Plot 1");
  const auto plot = frame.GetCurrentTab();
  ASSERT_TRUE(plot);
  // The panel's feature only wraps the comparer's feature, and the view mode belongs to an
  // optional interface of the latter. The cast gives null when the feature does not offer it,
  // hence the assertion.
  auto grids = std::dynamic_pointer_cast<znq_compare::IZNQCompareGrids>(plot->GetFeature()->GetComparerFeature());
  ASSERT_TRUE(grids);
  grids->SetViewMode(1);
  // Read after the mode change, so that the difference of one below is owed to Invalidate alone.
  const int fills = plot->FillCount();
  plot->Invalidate();  // the current tab fills again at once
  EXPECT_EQ(plot->FillCount(), fills + 1);
  EXPECT_EQ(plot->VisibleView(), kChartView);
  const auto defaults = ModelValues(-1), tall = ModelValues(0.03);
  ASSERT_EQ(plot->Charts().size(), defaults.size());
  for (std::size_t c = 0; c < defaults.size(); ++c) {
    const auto& chart = plot->Charts()[c];
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.series[0].name, L"Default");
    EXPECT_EQ(chart.series[1].name, L"Tall fins");
    ASSERT_EQ(chart.series[0].points.size(), 1u);
    // There is one chart per goal and one curve per configuration, and each curve is a single
    // point holding the final value. The second configuration's point stands at 2 on the
    // horizontal axis, so the two do not fall on each other.
    EXPECT_EQ(chart.series[1].points[0].first, 2.0);
    EXPECT_NEAR(chart.series[0].points[0].second, defaults[c], 1e-5 * std::abs(defaults[c]) + 1e-9);
    EXPECT_NEAR(chart.series[1].points[0].second, tall[c], 1e-5 * std::abs(tall[c]) + 1e-9);
  }
  // A tab that is not current only marks itself stale.
  const auto goals = frame.FindTab(L"Goals");
  goals->Invalidate();
  EXPECT_FALSE(goals->IsFilled());
}

// The host hands the session a converter of another unit system: the tab the user is on shows
// its values in it at once; a tab in the background only marks itself stale and shows the new
// units when it is chosen. Without a converter the values stay in base units.
TEST_F(StandaloneComparePanelTest, ANewUnitSystemRefillsTheCurrentTabAndLeavesTheOthersStale) {
  const auto goals = frame.FindTab(L"Goals");
  const auto plot = frame.FindTab(L"Goal Plot 1");
  ASSERT_TRUE(goals && plot);
  frame.SelectTab(L"Goals");
  ASSERT_TRUE(goals->Table());
  EXPECT_EQ(goals->Table()->rows[0].cells[0], L"307.75") << "no converter: base units";
  EXPECT_FALSE(goals->UnitsConverter());
  struct Case {
    const wchar_t* system;  // empty: the document's own units
    const wchar_t* first;   // the first goal of the first configuration
  };
  // The three texts are one temperature: 307.75 K less 273.15 is 34.60 °C, and 34.60 times 1.8
  // plus 32 is 94.28 °F. A different example document would need all three changed together.
  const Case cases[] = {{L"", L"34.60 °C"}, {L"US", L"94.28 °F"}, {L"SI", L"307.75 K"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.system));
    // Fresh units for every case, so the unit system chosen in one round does not carry over into
    // the next.
    const auto units = HeatsinkUnits(example);
    if (*c.system) {
      ASSERT_EQ(units->SetUnitSystem(c.system), 0);
    }
    // Both counts are taken just before the change. The loop can then demand exactly one more fill
    // of the current tab and none of the background tab, whatever the earlier rounds added.
    const int current = goals->FillCount(), background = plot->FillCount();
    // The converter goes to the comparer and not to the frame, so this covers the whole way by
    // which a change of units reaches the tabs.
    comparer->SetUnitsConverter(AsSessionUnits(units));
    EXPECT_EQ(goals->FillCount(), current + 1) << "the current tab fills again at once";
    EXPECT_EQ(goals->Table()->rows[0].cells[0], c.first);
    EXPECT_EQ(plot->FillCount(), background) << "a background tab is not filled";
    EXPECT_FALSE(plot->IsFilled());
    EXPECT_TRUE(plot->UnitsConverter()) << "every tab takes the new converter";
    frame.SelectTab(L"Goal Plot 1");
    EXPECT_EQ(plot->FillCount(), background + 1);
    ASSERT_TRUE(plot->Table());
    EXPECT_EQ(plot->Table()->rows[0].cells[0], c.first);
    // Going back makes the goals tab current and the plot a background tab again, which the counts
    // at the top of the next round assume.
    frame.SelectTab(L"Goals");
  }
  comparer->SetUnitsConverter(nullptr);
  EXPECT_EQ(goals->Table()->rows[0].cells[0], L"307.75");
}

TEST_F(StandaloneComparePanelTest, TheGoalsFilterChoosesTheTablesGoals) {
  const auto goals = frame.FindTab(L"Goals");
  goals->ToggleFilter();
  CGoalsFilter* filter = goals->GetGoalsFilter();
  ASSERT_TRUE(filter && filter->IsOpen());
  ASSERT_EQ(filter->rows().size(), 4u);  // all goals, then three goals
  EXPECT_EQ(States(filter->rows()), (std::vector<int>{kTriChecked, kChecked, kChecked, kChecked}));
  const auto click = [&](int row, int state) {
    filter->SetState(row, state);
    filter->OnCellChanged(row, 1);
  };
  click(2, kUnchecked);
  EXPECT_EQ(filter->rows()[0].state, kTriGrayed);
  // Row 0 stands for all goals, so row 2 is the second goal, and two of the three remain. The
  // table shrinks without a call to Invalidate: the filter itself makes the current tab fill
  // again.
  EXPECT_EQ(goals->Table()->rows.size(), 2u);  // the current tab refilled without that goal
  click(1, kUnchecked);
  click(3, kUnchecked);
  EXPECT_EQ(filter->rows()[0].state, kTriUnchecked);
  // With no goal ticked the table still exists but has no rows, so code that reads it has to cope
  // with an empty table.
  EXPECT_TRUE(goals->Table()->rows.empty());
  // One goal is ticked again only to make the all-goals row grey, which the next click needs. On a
  // plain unticked row the click would test another case.
  click(1, kChecked);
  click(0, kTriGrayed);  // grey clicked: unchecks every goal
  EXPECT_EQ(States(filter->rows()), (std::vector<int>{kUnchecked, kUnchecked, kUnchecked, kUnchecked}));
  filter->OnCancel();  // back to the opening choice: every goal
  EXPECT_EQ(goals->Table()->rows.size(), 3u);
  EXPECT_FALSE(goals->IsFilterOpen());
}

// A comparer session whose features answer in the order given (the comparer is outside).
struct ListedFeature : IZNQCompareFeature {
  ListedFeature(std::wstring n) : name(std::move(n)) {}
  std::wstring GetDisplayName() override { return name; }
  bool IsIncluded() override { return included; }
  void SetIncluded(bool v) override { included = v; }
  bool IsMissing() override { return false; }
  std::wstring name;
  // Public, so that a test can take a feature out of the comparison behind the panel's back and
  // then check that UpdateTabs notices.
  bool included = true;
};
// The panel's session reduced to a list that the test edits. Only GetFeatures gives real answers;
// the other calls do nothing, and Load returns 1 whatever it is asked.
struct ListedSession : IZNQCompareSession {
  void SetFolder(const std::wstring&) override {}
  void Save(int) override {}
  int Load(int, bool, int) override { return 1; }
  void Forget(const wchar_t*) override {}
  void SetProjects(const std::vector<CompareProject>&) override {}
  void SetGoalNames(const std::vector<std::wstring>&) override {}
  // Keeps the order of the list within a kind and also returns features that are not included. The
  // frame therefore has to leave those out itself, as the tests expect of it.
  std::vector<boost::shared_ptr<IZNQCompareFeature>> GetFeatures(int kind) override {
    std::vector<boost::shared_ptr<IZNQCompareFeature>> out;
    for (const auto& [k, f] : features)
      if (k == kind) out.push_back(f);
    return out;
  }
  void SetProgressControl(const boost::weak_ptr<IZNQProgressControl>&) override {}
  std::vector<std::pair<int, boost::shared_ptr<ListedFeature>>> features;
};

TEST(CompareTabs, TabsComeInTheFixedKindOrderAndLeaveWhenTheirFeatureDoes) {
  auto session = boost::make_shared<ListedSession>();
  // The kinds are mixed on purpose, so the expected strip can come only from the frame's own order
  // of kinds. The two scenes share a kind and keep the order in which the session lists them.
  for (const auto& [kind, name] : std::vector<std::pair<int, const wchar_t*>>{
           {13, L"Goals"}, {1, L"Input data"}, {19, L"Board"}, {11, L"XY Plot 1"}, {2, L"Scene 1"}, {2, L"Scene 2"}})
    session->features.emplace_back(kind, boost::make_shared<ListedFeature>(name));
  CCompareConfigurationsFrame frame(0);
  // Without a session nothing happens.
  frame.UpdateTabs(true);
  EXPECT_TRUE(frame.TabStrip().empty());
  frame.SetCompareSession(session);
  frame.UpdateTabs(false);
  EXPECT_EQ(frame.TabStrip(),
            (std::vector<std::wstring>{L"Board", L"Input data", L"Goals", L"Scene 1", L"Scene 2", L"XY Plot 1"}));
  EXPECT_EQ(frame.FindTab(L"Board")->GetTabClass(), TabClass::kScenes);
  EXPECT_EQ(frame.FindTab(L"XY Plot 1")->GetTabClass(), TabClass::kXYPlot);
  // Index 4 is Scene 1, counting the list above from 0. Its feature stays in the session and only
  // stops being included, which is enough to remove its tab and leave five of six.
  session->features[4].second->included = false;
  frame.UpdateTabs(false);
  EXPECT_FALSE(frame.FindTab(L"Scene 1"));
  EXPECT_EQ(frame.TabStrip().size(), 5u);
  EXPECT_TRUE(frame.IsReady());
}

TEST(CompareKinds, ChartAxesAndCommandsFollowTheKindTables) {
  struct Case {
    int kind;
    bool flag;
    ChartAxis axis;
    int command;
  };
  // The flag matters for kind 7, which gives {0, 0} without it and {1, 1} with it. Kind 3 has no
  // axis and gives -1 twice, yet its command falls back to 16080, the one of kind 7.
  for (const Case c : {Case{4, false, {2, 0}, 16081}, Case{5, true, {3, 0}, 16082}, Case{6, false, {4, 0}, 16083},
                       Case{7, false, {0, 0}, 16080}, Case{7, true, {1, 1}, 16080}, Case{10, true, {11, 0}, 16080},
                       Case{3, false, {-1, -1}, 16080}}) {
    EXPECT_EQ(XYPlotChartAxis(c.kind, c.flag), c.axis) << c.kind;
    EXPECT_EQ(GetXYPlotAxisCommandId(c.kind), c.command) << c.kind;
  }
  EXPECT_EQ(XYPlotAxisOfCommand(16082), 5);
  // A command outside the table maps to kind 7, so callers get a usable kind in place of an error
  // value. AbscissaTypeToCommandId below answers an unknown type with -1 instead.
  EXPECT_EQ(XYPlotAxisOfCommand(16099), 7);
  // These commands run against the modes: mode 0 has 16069 and mode 6 has 16063, so the number
  // falls as the mode rises.
  EXPECT_EQ(GoalPlotModeToCommandId(0), 16069);
  EXPECT_EQ(GoalPlotModeToCommandId(6), 16063);
  EXPECT_EQ(GetGoalPlotModeNameId(5), 16036);
  EXPECT_EQ(AbscissaTypeToCommandId(3), 16019);
  EXPECT_EQ(AbscissaTypeToCommandId(4), -1);
  EXPECT_EQ(GetFeatureKindBitmapName(18), L"IDB_DB_SCENE");
  EXPECT_EQ(GetFeatureKindBitmapName(21), L"");
}

}  // namespace

namespace {

std::vector<int> TreeStates(const CCompareConfigTree& tree) {
  std::vector<int> out;
  for (const auto& r : tree.rows()) out.push_back(r.state);
  return out;
}

CompareRootNode TwoProjects() {
  // Each configuration has a name, a key and two result paths, and the cases differ by the paths:
  // Heatsink's Default has only the first, Tall fins only the second, and Draft neither. Both
  // projects have a configuration called Default, so only the key tells them apart. The empty
  // project checks that a project without configurations gets no row.
  return {L"root",
          {{L"Heatsink", {{L"Default", L"hs/Default", L"a.fld", L""}, {L"Tall fins", L"hs/Tall", L"", L"b.fld"}}},
           {L"Bracket", {{L"Default", L"br/Default", L"c.fld", L""}, {L"Draft", L"br/Draft", L"", L""}}},
           {L"Empty", {}}}};
}

TEST(CompareConfigTree, SortedTreeChecksFlowDownAndUpAndDisabledRowsNeverChange) {
  CCompareConfigTree tree;
  const auto root = TwoProjects();
  // The third argument is the key of the configuration shown in bold. The first callback says
  // whether a configuration's results are available, the second whether it starts ticked. Only
  // hs/Default with the path a.fld does, so the tree opens with a single tick.
  tree.Fill(&root, true, L"hs/Tall", [](const std::wstring& key) { return key != L"br/Default"; },
            [](const std::wstring& key, const std::wstring& path) { return key == L"hs/Default" && path == L"a.fld"; });
  // Root, Heatsink, Default, Tall fins, Bracket, Default, Draft (the empty project has no row).
  const auto& rows = tree.rows();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[3].text, L"Tall fins");
  EXPECT_TRUE(rows[3].bold);
  EXPECT_EQ(rows[3].entry, L"b.fld");
  EXPECT_EQ(rows[3].note, 16042);  // compared from its second path
  EXPECT_EQ(rows[5].note, 16472);  // not available
  // Having no result path disables a row, while being reported as not available does not. The row
  // of br/Default above carries a note, but it can still be ticked, as the root click below shows.
  EXPECT_FALSE(rows[6].enabled);
  EXPECT_EQ(rows[6].note, 16050);
  EXPECT_EQ(TreeStates(tree), (std::vector<int>{kTriGrayed, kTriGrayed, kChecked, kUnchecked, kTriUnchecked,
                                                kUnchecked, kUnchecked}));
  tree.OnCheck(0, kTriGrayed);  // grey root clicked: everything off
  EXPECT_EQ(TreeStates(tree), (std::vector<int>{kTriUnchecked, kTriUnchecked, kUnchecked, kUnchecked, kTriUnchecked,
                                                kUnchecked, kUnchecked}));
  tree.OnCheck(0, kTriChecked);  // everything on but the configuration without results
  // Draft is disabled and keeps its empty box, so Bracket cannot become fully ticked and shows
  // grey, and the root goes grey with it. Heatsink has both configurations ticked and shows a full
  // tick.
  EXPECT_EQ(TreeStates(tree), (std::vector<int>{kTriGrayed, kTriChecked, kChecked, kChecked, kTriGrayed, kChecked,
                                                kUnchecked}));
  EXPECT_EQ(tree.CheckedKeys(), (std::vector<std::wstring>{L"hs/Default", L"hs/Tall", L"br/Default"}));
  tree.OnCheck(6, kChecked);  // refused
  EXPECT_EQ(rows[6].state, kUnchecked);
  tree.OnCheck(1, kTriUnchecked);  // a project row takes its configurations with it
  EXPECT_EQ(tree.CheckedKeys(), (std::vector<std::wstring>{L"br/Default"}));
  // The root stays grey because br/Default is still ticked under Bracket. A change in one project
  // row is passed up to the root as well as down to its configurations.
  EXPECT_EQ(rows[0].state, kTriGrayed);
}

TEST(CompareConfigTree, UnsortedTreeNamesTheProjectAndCountsConfigurations) {
  CCompareConfigTree tree;
  const auto root = TwoProjects();
  // Both callbacks are empty functions, which Fill accepts; nothing is then ticked at the start.
  // The rows are the root and four configurations, with no project rows.
  tree.Fill(&root, false, L"", {}, {});
  ASSERT_EQ(tree.rows().size(), 5u);
  // Without project rows the two configurations called Default would look alike, so the project's
  // name is added to the text.
  EXPECT_EQ(tree.rows()[1].text, L"Default [Heatsink]");
  EXPECT_EQ(tree.rows()[0].state, kTriUnchecked);
  for (int r : {1, 2, 3}) tree.OnCheck(r, kChecked);
  // Draft in row 4 is disabled and still empty, yet the root counts as fully ticked. In the sorted
  // tree the same row keeps its project and the root grey, so a change to the counting has to
  // respect both modes.
  EXPECT_EQ(tree.rows()[0].state, kTriChecked);  // every enabled configuration
  tree.Fill(nullptr, false, L"", {}, {});
  EXPECT_TRUE(tree.rows().empty());
}

}  // namespace

namespace {

TEST_F(StandaloneComparePanelTest, CommandsFollowTheSessionAndTheRunningComparison) {
  struct Case {
    int command;
    CompareCommandState state;
  };
  // A state is the pair of enabled and checked. Stop is off because no comparison is running, and
  // 4242 stands for a command the frame does not know, which must come back disabled.
  for (const Case c : {Case{kCmdCompare, {true, false}}, Case{kCmdStop, {false, false}}, Case{kCmdOK, {true, false}},
                       Case{kCmdSaveAll, {true, false}}, Case{kCmdInteractiveUpdate, {true, false}},
                       Case{kCmdExpandAll, {true, false}}, Case{kCmdSort, {true, false}}, Case{4242, {false, false}}})
    EXPECT_EQ(frame.OnUpdateCommandUI(c.command), c.state) << c.command;
  EXPECT_EQ(frame.ProgressText(), 16061);
  // Interactive update and the list's grouping toggle and show as checked.
  EXPECT_TRUE(frame.OnCommand(kCmdInteractiveUpdate));
  EXPECT_TRUE(frame.OnUpdateCommandUI(kCmdInteractiveUpdate).checked);
  EXPECT_TRUE(frame.OnCommand(kCmdExpandAll));
  EXPECT_TRUE(frame.OnUpdateCommandUI(kCmdExpandAll).checked);
  EXPECT_EQ(frame.FeatureList().rows()[2].kind, CompareListRow::Kind::kGroup);
  // Compare refills the current tab and gives the definition back.
  const int fills = frame.GetCurrentTab()->FillCount();
  EXPECT_TRUE(frame.OnCommand(kCmdCompare));
  // The comparison is over when OnCommand returns, so the fill count, the enabled definition and
  // IsRunning can be read at once, without waiting.
  EXPECT_EQ(frame.GetCurrentTab()->FillCount(), fills + 1);
  EXPECT_TRUE(frame.DefinitionEnabled());
  EXPECT_FALSE(frame.IsRunning());
  EXPECT_TRUE(frame.OnCommand(kCmdStop));
  EXPECT_TRUE(frame.StopRequested());
  // The result tells whether the frame has finished with the command. OK returns false so that the
  // base class goes on to close the panel, although the choice is already noted as accepted.
  EXPECT_FALSE(frame.OnCommand(kCmdOK));  // accepted, then closed by the base
  EXPECT_TRUE(frame.Accepted());
  // Nothing compared: Compare and saving are off.
  frame.OnFeatureListCheck(0, kUnchecked);
  // Two clicks are needed to empty the comparison, since the goals row does not belong to the
  // all-features row. The row's index is asked for and not written as a number, because grouping
  // is switched on by now.
  frame.OnFeatureListCheck(frame.FeatureList().AllFeaturesRow(), kTriUnchecked);
  EXPECT_FALSE(frame.CanCompare());
  EXPECT_FALSE(frame.OnUpdateCommandUI(kCmdCompare).enabled);
  EXPECT_FALSE(frame.OnUpdateCommandUI(kCmdSaveAll).enabled);
  EXPECT_EQ(frame.ProgressText(), 15071);
  EXPECT_TRUE(frame.TabStrip().empty());
}

TEST(CompareFrame, WithoutASessionThePanelStaysEmpty) {
  CCompareConfigurationsFrame frame(0);
  frame.InitialUpdate();
  frame.ScheduleUpdate();
  // SaveAll is still answered as handled when there is no session and simply does nothing. The
  // progress text is then 0, unlike the 15071 shown when a session exists but nothing in it is
  // ticked.
  EXPECT_TRUE(frame.OnCommand(kCmdSaveAll));
  EXPECT_TRUE(frame.TabStrip().empty());
  EXPECT_TRUE(frame.FeatureList().rows().empty());
  EXPECT_FALSE(frame.OnUpdateCommandUI(kCmdCompare).enabled);
  EXPECT_EQ(frame.ProgressText(), 0);
  // Stop inside the study panel has no progress control to ask.
  CCompareConfigurationsFrame embedded(1);
  embedded.OnCommand(kCmdStop);
  EXPECT_FALSE(embedded.StopRequested());
}

TEST_F(StandaloneComparePanelTest, TheSortOptionRebuildsTheTreeKeepingTheChosenConfigurations) {
  std::vector<std::wstring> chosen;
  frame.chosen = [&](const std::vector<std::wstring>& keys) { chosen = keys; };
  frame.SetRoot(CompareRootNode{L"root", {{L"Heatsink", {{L"Default", L"Default", L"a", L""}, {L"Tall fins", L"Tall fins", L"b", L""}}}}});
  ASSERT_EQ(frame.ConfigTree().rows().size(), 3u);  // unsorted: no project row
  frame.OnTreeCheck(2, kChecked);
  EXPECT_EQ(chosen, (std::vector<std::wstring>{L"Tall fins"}));
  // Sorting inserts a project row, so Tall fins moves from row 2 to row 3. The tick is expected at
  // the new place, which works only if the choice is remembered by key and not by row number.
  EXPECT_TRUE(frame.OnCommand(kCmdSort));
  EXPECT_TRUE(frame.OnUpdateCommandUI(kCmdSort).checked);
  const auto& rows = frame.ConfigTree().rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].kind, CompareTreeRow::Kind::kProject);
  EXPECT_EQ(rows[1].state, kTriGrayed);
  EXPECT_EQ(rows[3].state, kChecked);
}

}  // namespace

namespace {

// A comparer feature with a table whose columns are the study's parameters and the scenarios
// it can hide (the comparer is outside the panel).
struct ParameterTableFeature : znq_compare::IZNQCompareFeature, znq_compare::IZNQCompareGrids, IZNQCompareScenarios {
  ParameterTableFeature() {
    for (const wchar_t* n : {L"S1", L"S2"}) {
      auto flag = std::make_shared<ShownFlag>();
      flags.push_back(flag);
      entries.push_back({n, flag});
    }
  }
  std::wstring GetIdentity() const override { return L"points"; }
  bool IsIncluded() const override { return true; }
  void SetIncluded(bool) override {}
  std::shared_ptr<znq_compare::IZNQProjectEntry> GetProjectEntry(const std::wstring&) override { return nullptr; }
  int GetKind() const override { return 8; }
  std::wstring GetDisplayName() const override { return L"Point Parameters 1"; }
  void SetMissing(bool) override {}
  bool IsMissing() const override { return false; }
  std::shared_ptr<znq_compare::CompareTableData> GetTable(bool) override {
    // Counts the requests, so a test can show that a tab did not even ask for a table. Each call
    // builds a new table from the visibility at that moment, so a hidden scenario loses its row
    // only when the tab fills again.
    ++tables;
    auto t = std::make_shared<znq_compare::CompareTableData>();
    t->columns = {L"A", L"B"};
    for (const auto& e : entries)
      if (e.visibility->IsVisible()) t->rows.push_back({e.name, {L"1", L"2"}});
    return t;
  }
  int GetViewMode() const override { return 1; }  // point parameters show the table in both modes
  void SetViewMode(int) override {}
  std::vector<CompareScenarioEntry> GetScenarioEntries() override { return entries; }
  std::vector<std::shared_ptr<ShownFlag>> flags;
  std::vector<CompareScenarioEntry> entries;
  int tables = 0;
};

struct WrappedFeature : ListedFeature {
  using ListedFeature::ListedFeature;
  // Adds the link from the panel's feature to a comparer feature, which the plain ListedFeature
  // does not set up. The test keeps its own pointer to the same object, so it can read counters
  // and change modes while the frame uses it.
  std::shared_ptr<znq_compare::IZNQCompareFeature> GetComparerFeature() override { return comparer; }
  std::shared_ptr<znq_compare::IZNQCompareFeature> comparer;
};

// A summary feature shows its table only when the comparer offers it as a summary.
struct BareSummaryFeature : ParameterTableFeature {
  // Still inherits a working GetTable, so when its tab shows no table, the reason can only be the
  // summary interface it does not offer. The struct below adds nothing but that interface.
  int GetKind() const override { return 17; }
};
struct OfferedSummaryFeature : BareSummaryFeature, znq_compare::IZNQCompareSummary {};

TEST(CompareFrame, ASummaryTabShowsATableOnlyWhenTheFeatureOffersTheSummary) {
  for (const bool offered : {false, true}) {
    SCOPED_TRACE(offered);
    auto session = boost::make_shared<ListedSession>();
    auto feature = boost::make_shared<WrappedFeature>(L"Summary 1");
    std::shared_ptr<BareSummaryFeature> comparer =
        offered ? std::make_shared<OfferedSummaryFeature>() : std::make_shared<BareSummaryFeature>();
    feature->comparer = comparer;
    session->features.emplace_back(17, feature);
    CCompareConfigurationsFrame frame(1);
    frame.SetCompareSession(session);
    frame.UpdateTabs(false);
    const auto tab = frame.GetCurrentTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->GetTabClass(), TabClass::kSummary);
    EXPECT_EQ(tab->Table() != nullptr, offered);
    // The tab exists in both rounds. The count separates a tab that never asked for the table from
    // one that asked and then threw the answer away.
    EXPECT_EQ(comparer->tables, offered ? 1 : 0) << "no table asked for without the summary";
  }
}

TEST(CompareFrame, TheEmbeddedParameterFilterHidesScenariosAndMarksItsColumns) {
  auto session = boost::make_shared<ListedSession>();
  auto feature = boost::make_shared<WrappedFeature>(L"Point Parameters 1");
  auto comparer = std::make_shared<ParameterTableFeature>();
  feature->comparer = comparer;
  session->features.emplace_back(8, feature);
  CCompareConfigurationsFrame frame(1);
  frame.SetCompareSession(session);
  // The parameter carries the two texts a and A. The mark expected below is A, the heading of the
  // table's column. Column B belongs to no parameter of the definition and is never marked.
  frame.SetDefinition({{-1, 0, L"a", L"A", {{-1, false, L"1", {L"S1"}}, {-1, false, L"2", {L"S2"}}}}});
  frame.UpdateTabs(false);
  const auto tab = frame.GetCurrentTab();
  ASSERT_TRUE(tab && tab->GetParamsFilter());
  EXPECT_EQ(tab->Table()->rows.size(), 2u);
  EXPECT_TRUE(tab->FilterMarks().empty());
  tab->ToggleFilter();
  CParamsFilter* filter = tab->GetParamsFilter();
  ASSERT_TRUE(filter->IsOpen());
  ASSERT_EQ(filter->rows().size(), 3u);
  filter->SetState(1, kUnchecked);  // A = 1 off: S1 hidden, the table refilled, column A marked
  filter->OnCellChanged(1, 1);
  EXPECT_FALSE(comparer->flags[0]->shown);
  ASSERT_EQ(tab->Table()->rows.size(), 1u);
  EXPECT_EQ(tab->Table()->rows[0].name, L"S2");
  EXPECT_EQ(tab->FilterMarks(), (std::set<std::wstring>{L"A"}));
  filter->OnCancel();
  EXPECT_TRUE(comparer->flags[0]->shown);
  EXPECT_EQ(tab->Table()->rows.size(), 2u);
  EXPECT_TRUE(tab->FilterMarks().empty());
  // A new definition rebuilds the open filter from what the comparer shows, and Cancel goes
  // back to that rebuild.
  tab->ToggleFilter();
  // Hides S2 without telling the panel, so the filter still holds the state from its opening.
  // SetDefinition then has to read the visibility afresh, and that reading becomes what Cancel
  // restores: S2 ends up hidden, although it was shown when the filter opened.
  comparer->flags[1]->shown = false;
  frame.SetDefinition({{-1, 0, L"a", L"A", {{-1, false, L"1", {L"S1"}}, {-1, false, L"2", {L"S2"}}}}});
  // The pointer was fetched before the new definition came in, so the frame has to rebuild the
  // rows inside the same filter object and not replace it.
  EXPECT_EQ(filter->rows()[2].state, kUnchecked);
  filter->SetState(2, kChecked);
  filter->OnCellChanged(2, 1);
  EXPECT_TRUE(comparer->flags[1]->shown);
  filter->OnCancel();
  EXPECT_FALSE(comparer->flags[1]->shown);
}

}  // namespace

namespace {

TEST(CompareToolbars, TheGoalPlotToolbarShowsTheButtonsOfItsView) {
  // Lines chart over physical time, maximum values.
  auto t = GoalPlotToolbarState({1, 2, 3, 0, L""}, true, false);
  EXPECT_FALSE(t.hidden.count(16092));
  EXPECT_TRUE(t.hidden.count(16091));
  EXPECT_FALSE(t.hidden.count(16018));
  EXPECT_TRUE(t.hidden.count(16016) && t.hidden.count(16017) && t.hidden.count(16019));
  EXPECT_FALSE(t.hidden.count(16066));
  EXPECT_TRUE(t.hidden.count(16069));
  EXPECT_EQ(t.abscissaLabel, 10020);
  EXPECT_EQ(t.valueLabel, 16033);
  EXPECT_TRUE(t.hidden.count(16095) && t.hidden.count(16096) && t.hidden.count(16359));
  // Summary table as a column chart inside the study panel: the design-point button shows.
  t = GoalPlotToolbarState({0, 1, 5, 1, L"A"}, true, true);
  EXPECT_FALSE(t.hidden.count(16096));
  EXPECT_FALSE(t.hidden.count(16110));
  EXPECT_TRUE(t.hidden.count(16095));
  EXPECT_EQ(t.designPointLabel, L"A");
  // The value mode is 5 here, and 16069 less 5 gives 16064, the same downward count as in
  // GoalPlotModeToCommandId.
  EXPECT_EQ(t.valueCommand, 16064);
  // Without history it counts as the table of values; the abscissa stays.
  t = GoalPlotToolbarState({1, 3, 4, 1, L"A"}, false, true);
  EXPECT_FALSE(t.hidden.count(16091));
  EXPECT_FALSE(t.hidden.count(16069));
  EXPECT_FALSE(t.hidden.count(16095));
  EXPECT_TRUE(t.hidden.count(16110));
  EXPECT_EQ(t.abscissaLabel, 10021);
  EXPECT_TRUE(t.designPointLabel.empty());
}

TEST(CompareToolbars, TheImageModeMenuOffersTheSupportModeOnlyWhenAsked) {
  // The first number of an item is the image mode, and the last field marks the current one. The
  // menu puts mode 4 before mode 3, so a position in the menu must not be taken for a mode. Mode 2
  // appears only when asked for, between 1 and 4.
  EXPECT_EQ(SceneImageModeMenu(4, false),
            (std::vector<SceneImageModeItem>{{0, 51396, 51398, false}, {1, 51397, 51394, false},
                                             {4, 51400, 51563, true}, {3, 51399, 51562, false}}));
  const auto withSupport = SceneImageModeMenu(2, true);
  ASSERT_EQ(withSupport.size(), 5u);
  EXPECT_EQ(withSupport[2], (SceneImageModeItem{2, 51398, 129, true}));
  EXPECT_EQ(SceneImageModeName(7), 0);
}

// A compared scene (the comparer is outside the panel).
struct PictureScene : znq_compare::IZNQCompareFeature, znq_compare::IZNQCompareScene, znq_compare::IZNQCompareGrids {
  std::wstring GetIdentity() const override { return L"cut"; }
  bool IsIncluded() const override { return true; }
  void SetIncluded(bool) override {}
  std::shared_ptr<znq_compare::IZNQProjectEntry> GetProjectEntry(const std::wstring&) override { return nullptr; }
  int GetKind() const override { return 3; }
  std::wstring GetDisplayName() const override { return L"Cut Plot 1"; }
  void SetMissing(bool) override {}
  bool IsMissing() const override { return false; }
  int GetViewMode() const override { return mode; }
  void SetViewMode(int m) override { mode = m; }
  int GetGlobalMinMax() const override { return 1; }
  void SetGlobalMinMax(bool) override {}
  // Adds to the caller's list and leaves clearing it to the caller.
  void GetImages(std::vector<znq_compare::CompareImage>& images) override {
    images.push_back({L"Default", L"default.png"});
    images.push_back({L"Tall fins", L"tall.png"});
  }
  bool HasImageModes() const override { return true; }
  int GetImageMode() const override { return 2; }
  void SetImageMode(int) override {}
  bool HasColorBar() const override { return false; }
  std::shared_ptr<znq_compare::CompareTableData> GetTable(bool) override {
    auto t = std::make_shared<znq_compare::CompareTableData>();
    t->columns = {L"Default", L"Tall fins"};
    t->rows = {{L"Temperature min", {L"293", L"293"}}, {L"Temperature max", {L"310", L"305"}}};
    return t;
  }
  int mode = 0;
};

TEST(CompareFrame, SceneTabsShowPicturesOrTheMinMaxTable) {
  auto session = boost::make_shared<ListedSession>();
  auto feature = boost::make_shared<WrappedFeature>(L"Cut Plot 1");
  auto scene = std::make_shared<PictureScene>();
  feature->comparer = scene;
  session->features.emplace_back(3, feature);
  CCompareConfigurationsFrame frame(0);
  frame.SetCompareSession(session);
  frame.UpdateTabs(false);
  const auto tab = frame.GetCurrentTab();
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->VisibleView(), kThumbnailView);
  ASSERT_EQ(tab->Thumbnails().size(), 2u);
  EXPECT_EQ(tab->Thumbnails()[1].name, L"Tall fins");
  EXPECT_EQ(tab->SceneHiddenCommands(),
            (std::set<int>{51396, 51397, 16102, 16095, 16097, 16012, 16096, 15082, 16376, 16104, 16103}));
  // Changed on the scene itself, which tells no one, so the tab keeps its pictures until
  // Invalidate makes it ask for the mode again. The commands follow the view: the image settings,
  // 16111, are offered with the pictures and hidden with the table.
  scene->mode = 1;
  tab->Invalidate();
  EXPECT_EQ(tab->VisibleView(), kGridView);
  ASSERT_TRUE(tab->Table());
  EXPECT_EQ(tab->Table()->rows[1].cells[1], L"305");
  EXPECT_EQ(tab->SceneHiddenCommands(), (std::set<int>{16101, 16111, 16059, 51396, 51395, 51397, 16376, 16104}));
  // A feature the session no longer knows leaves the tab as it was.
  session->features.clear();
  tab->Invalidate();
  EXPECT_EQ(tab->VisibleView(), kGridView);
  // The last view stays up, but there is no scene left to ask about its commands, so nothing is
  // reported as hidden.
  EXPECT_TRUE(tab->SceneHiddenCommands().empty());
}

// A scene that keeps picture settings and has a colour bar per image mode.
struct SettingsScene : PictureScene {
  // Returning true says that the scene has settings of its own. PictureScene does not override
  // this call, and its page then opens with the default record.
  bool GetImageAttributes(znq_rpr::ImageAttributesExt& record) override {
    record = kept;
    return true;
  }
  void SetImageAttributes(const znq_rpr::ImageAttributesExt& record, int apply) override {
    kept = record;
    applied.push_back(apply);
  }
  std::shared_ptr<znq_compare::IZNQCompareColorBar> GetColorBar(int imageMode) override {
    barModes.push_back(imageMode);
    return bar;
  }
  // The third value is 640 here and 1024 in the default record, so a test can tell the scene's own
  // settings from the defaults.
  znq_rpr::ImageAttributesExt kept{{1, 1, 640, 480, 90, 0, 0, 0xFF}};
  std::vector<int> applied, barModes;
  std::shared_ptr<znq_compare::IZNQCompareColorBar> bar = std::make_shared<znq_compare::IZNQCompareColorBar>();
};

struct ScenePagesFixture {
  explicit ScenePagesFixture(int kind, std::shared_ptr<PictureScene> s = std::make_shared<SettingsScene>())
      : scene(std::move(s)) {
    auto feature = boost::make_shared<WrappedFeature>(L"Cut Plot 1");
    feature->comparer = scene;
    session->features.emplace_back(kind, feature);
    // The frame asks for the pages each time it needs them, so a test can connect them after the
    // tab is built. The lambda uses services through this. The frame is declared last and so
    // destroyed first, which keeps services alive for pages closed during teardown.
    frame.propertyPages = [this] {
      boost::shared_ptr<IZNQPropertyPageService> pages;
      services.view_service->GetPropertyPageService(pages);
      return pages;
    };
    frame.SetCompareSession(session);
    frame.UpdateTabs(false);
  }
  host::ScriptedServices services = host::MakeScriptedServices();
  boost::shared_ptr<ListedSession> session = boost::make_shared<ListedSession>();
  std::shared_ptr<PictureScene> scene;
  CCompareConfigurationsFrame frame{0};
};

TEST(CompareFrame, ScenePagesAreOfferedOnlyWithTheHostsPagesAndNoneOfKind14Open) {
  ScenePagesFixture f(3);
  const auto tab = f.frame.GetCurrentTab();
  ASSERT_TRUE(tab);
  const std::vector<int> ids{16111, 51395, 51396};
  for (int id : ids) EXPECT_FALSE(tab->OnUpdateCommandUI(id).enabled) << id << " without pages";
  // Without pages the commands do nothing and touch no scene.
  EXPECT_TRUE(tab->OnCommand(16111));
  EXPECT_TRUE(tab->OnCommand(51396));
  // The cast holds because the fixture makes a SettingsScene unless it is given another scene. An
  // empty list shows that the colour bar command stopped before it asked the scene for anything.
  EXPECT_TRUE(static_cast<SettingsScene&>(*f.scene).barModes.empty());
  f.services.view_service->property_pages = f.services.property_pages;
  for (int id : ids) EXPECT_TRUE(tab->OnUpdateCommandUI(id).enabled) << id << " with pages";
  f.services.property_pages->open_kinds.insert(14);
  for (int id : ids) EXPECT_FALSE(tab->OnUpdateCommandUI(id).enabled) << id << " with page 14 open";
}

TEST(CompareFrame, ImageSettingsOpenThePageOfTheFeatureKind) {
  const std::vector<std::pair<int, int>> cases{{2, 448}, {3, 462}, {18, 970}, {5, 458}, {19, 458}};
  for (const auto& [kind, page] : cases) {
    // The scene itself reports kind 3 in every round, so the page can depend only on the kind
    // under which the session lists the feature. A new fixture per round also leaves exactly one
    // page to look at.
    ScenePagesFixture f(kind);
    f.services.view_service->property_pages = f.services.property_pages;
    const auto tab = f.frame.GetCurrentTab();
    ASSERT_TRUE(tab) << kind;
    EXPECT_TRUE(tab->OnCommand(16111));
    const auto& pages = f.services.property_pages->image_pages;
    ASSERT_EQ(pages.size(), 1u) << kind;
    EXPECT_EQ(pages[0].kind, page) << kind;
    // The flags are the page number with the bits 0x810 added: for page 448, or 0x1C0, that makes
    // 0x9D0.
    EXPECT_EQ(pages[0].flags, static_cast<unsigned>(page | 0x810)) << kind;
    EXPECT_EQ(pages[0].title, L"Cut Plot 1");
    EXPECT_EQ(pages[0].record, static_cast<SettingsScene&>(*f.scene).kept) << kind;
  }
}

TEST(CompareFrame, ImageSettingsOfASceneWithoutThemStartFromTheDefaults) {
  // PictureScene keeps no settings and has no colour bar, so the first command has to fall back to
  // the default record and the second has to open nothing.
  ScenePagesFixture f(3, std::make_shared<PictureScene>());
  f.services.view_service->property_pages = f.services.property_pages;
  f.frame.GetCurrentTab()->OnCommand(16111);
  ASSERT_EQ(f.services.property_pages->image_pages.size(), 1u);
  const znq_rpr::ImageAttributesExt defaults;
  EXPECT_EQ(f.services.property_pages->image_pages[0].record, defaults);
  EXPECT_EQ(defaults.values, (std::array<std::uint32_t, 8>{5, 2, 1024, 768, 100, 2, 0, 0xFE01FE}));
  // Nor does the colour bar open a page when the scene has none.
  f.frame.GetCurrentTab()->OnCommand(51396);
  EXPECT_TRUE(f.services.property_pages->color_bars.empty());
}

TEST(CompareFrame, OnlyAcceptingCloseReasonsApplyTheImageSettings) {
  struct Case {
    int reason;
    bool applied;
  };
  for (const Case c : {Case{1, true}, Case{6, true}, Case{2, false}, Case{0, false}, Case{3, false}}) {
    ScenePagesFixture f(3);
    auto& scene = static_cast<SettingsScene&>(*f.scene);
    f.services.view_service->property_pages = f.services.property_pages;
    f.frame.GetCurrentTab()->OnCommand(16111);
    znq_rpr::ImageAttributesExt edited;
    edited.values[2] = 1920;
    // Closing hands back the whole edited record. For reasons 1 and 6 it is written to the scene
    // once, with 1 as the second argument; for the other reasons the scene is not called and its
    // third value stays 640.
    f.services.property_pages->CloseImagePage(c.reason, edited);
    EXPECT_EQ(scene.applied, c.applied ? std::vector<int>{1} : std::vector<int>{}) << c.reason;
    EXPECT_EQ(scene.kept.values[2], c.applied ? 1920u : 640u) << c.reason;
  }
}

TEST(CompareFrame, TheColourBarPageOpensForTheCurrentImageMode) {
  ScenePagesFixture f(3);
  auto& scene = static_cast<SettingsScene&>(*f.scene);
  f.services.view_service->property_pages = f.services.property_pages;
  f.frame.GetCurrentTab()->OnCommand(51396);
  // The scene reports image mode 2, and the tab asks for the bar of that mode, not of a fixed one.
  // The page then receives the very object the scene returned.
  EXPECT_EQ(scene.barModes, std::vector<int>{2});
  ASSERT_EQ(f.services.property_pages->color_bars.size(), 1u);
  EXPECT_EQ(f.services.property_pages->color_bars[0], scene.bar);
}

TEST(CompareFrame, ATabGoingAwayDropsItsPageCallbackAndClosesItsPages) {
  // Held by pointer so that the test can destroy the frame at a chosen moment and look at the
  // services afterwards.
  auto f = std::make_unique<ScenePagesFixture>(3);
  // The copy shares the underlying services with the fixture, so pages connected through it reach
  // the frame. It also keeps them alive after the fixture has gone, when the log and the page are
  // examined.
  auto services = f->services;
  services.view_service->property_pages = services.property_pages;
  f->frame.GetCurrentTab()->OnCommand(16111);
  services.property_pages->open_kinds.insert(20);
  EXPECT_TRUE(services.property_pages->ImagePageConnected());
  // Cleared just before the frame goes away, so the closing line looked for below can come only
  // from the teardown.
  services.log->Clear();
  f.reset();
  EXPECT_FALSE(services.property_pages->ImagePageConnected());
  EXPECT_EQ(services.property_pages->open_kinds.count(20), 0u);
  const auto lines = services.log->Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "property pages ClosePage kind=11"), lines.end());
  // Closing the page afterwards reaches no tab.
  services.property_pages->CloseImagePage(1, {});
}

struct PointMarkerFixture {
  explicit PointMarkerFixture(bool withSource = true) {
    marker = boost::make_shared<host::ScriptedPointMarker>(services.log);
    source = boost::make_shared<host::ScriptedPointMarkerSource>(services.log);
    source->marker = marker;
    // The source object is always made, but it is connected only when asked. A test without it can
    // then show that its counter stays at 0.
    if (withSource) services.view_service->marker_source = source;
    settings = boost::make_shared<host::ScriptedSettingsSource>(services.log);
    auto feature = boost::make_shared<WrappedFeature>(L"Point Parameters");
    feature->comparer = std::make_shared<PictureScene>();
    session->features.emplace_back(8, feature);
    frame.SetViewService(services.view_service);
  }
  // Kept apart from the constructor, so a test can connect settings or take the marker away before
  // the tab is built. The marker is made with the tab's view, and later changes would miss that
  // first attempt.
  void Open() {
    frame.SetCompareSession(session);
    frame.UpdateTabs(false);
  }
  host::ScriptedServices services = host::MakeScriptedServices();
  boost::shared_ptr<host::ScriptedPointMarker> marker;
  boost::shared_ptr<host::ScriptedPointMarkerSource> source;
  boost::shared_ptr<host::ScriptedSettingsSource> settings;
  boost::shared_ptr<ListedSession> session = boost::make_shared<ListedSession>();
  CCompareConfigurationsFrame frame{0};
};

TEST(CompareFrame, ThePointMarkerIsMadeOnceWithTheHostsSetupValue) {
  struct Case {
    bool settingsSource, setting;
    int expected;
  };
  // Two different gaps lead to 255: no settings source at all, and a source that has no setting
  // 102. Only the last case finds a value, and the 7 goes to both style and size.
  for (const Case c : {Case{false, false, 255}, Case{true, false, 255}, Case{true, true, 7}}) {
    PointMarkerFixture f;
    if (c.settingsSource) f.services.view_service->settings = f.settings;
    if (c.setting) f.settings->settings[102] = 7;
    f.Open();
    const auto tab = f.frame.GetCurrentTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->PointMarker(), f.marker);
    EXPECT_EQ(f.marker->style, std::vector<int>{c.expected});
    EXPECT_EQ(f.marker->size, std::vector<int>{c.expected});
    // A refill must keep the marker it has. Making one on every fill would leave several markers
    // on one tab.
    tab->Invalidate();
    EXPECT_EQ(f.source->made, 1);
  }
}

TEST(CompareFrame, ThePointMarkerShowsTheSelectedRowsAndHidesWithTheTab) {
  PointMarkerFixture f;
  f.Open();
  const auto tab = f.frame.GetCurrentTab();
  ASSERT_TRUE(tab && tab->PointMarker());
  tab->OnGridSelectionChanged({0, 2});
  EXPECT_EQ(f.marker->points, (std::vector<std::vector<int>>{{0, 2}}));
  EXPECT_EQ(f.marker->redraws, 1);
  tab->SetActive(false);
  EXPECT_FALSE(f.marker->shown);
  EXPECT_EQ(f.marker->redraws, 2);
  tab->SetActive(false);  // no change, no redraw
  // Redraws are counted exactly: one for the selection, one for hiding, none for hiding again, one
  // for showing. A missing comparison with the old state would turn the repeated call into an
  // extra redraw.
  EXPECT_EQ(f.marker->redraws, 2);
  tab->SetActive(true);
  EXPECT_TRUE(f.marker->shown);
  EXPECT_EQ(f.marker->redraws, 3);
}

// A marker made for a tab in the background starts hidden.
TEST(CompareFrame, APointMarkerMadeWhileItsTabIsInactiveStartsHidden) {
  PointMarkerFixture f;
  f.source->marker = nullptr;  // none the first time the table is made
  f.Open();
  const auto tab = f.frame.GetCurrentTab();
  ASSERT_TRUE(tab);
  ASSERT_FALSE(tab->PointMarker());
  tab->SetActive(false);
  f.source->marker = f.marker;
  // A view created later gives the tab another chance to obtain the marker it could not get at
  // first. The tab is inactive by then, so the new marker has to take over that state and not
  // start visible.
  tab->OnViewCreated(kGridView);
  ASSERT_EQ(tab->PointMarker(), f.marker);
  EXPECT_FALSE(f.marker->shown);
  tab->SetActive(true);
  EXPECT_TRUE(f.marker->shown);
}

TEST(CompareFrame, WithoutAMarkerSourceThePointTabHasNoMarker) {
  PointMarkerFixture f(false);
  f.Open();
  const auto tab = f.frame.GetCurrentTab();
  ASSERT_TRUE(tab);
  EXPECT_FALSE(tab->PointMarker());
  tab->OnGridSelectionChanged({1});
  tab->SetActive(false);
  EXPECT_EQ(f.source->made, 0);
  EXPECT_TRUE(f.marker->points.empty());
}

}  // namespace

namespace {

TEST(CompareTabs, TheListMarksTabsAndTheCloseButtonRemovesOnlyTheCurrentOne) {
  auto session = boost::make_shared<ListedSession>();
  for (const auto& [kind, name] : std::vector<std::pair<int, const wchar_t*>>{
           {2, L"Scene 1"}, {2, L"SCENE 1 "}, {11, L"XY Plot 1"}, {3, L"Cut Plot 1"}})
    session->features.emplace_back(kind, boost::make_shared<ListedFeature>(name));
  CCompareConfigurationsFrame frame(0);
  frame.SetCompareSession(session);
  frame.InitialUpdate();
  ASSERT_EQ(frame.TabStrip().size(), 4u);
  EXPECT_EQ(frame.GetCurrentTab()->GetName(), L"Scene 1");
  // The list's rows: all features, then the scenes, the cut plot and the XY plot.
  const auto& rows = frame.FeatureList().rows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].feature, L"XY Plot 1");
  frame.OnFeatureListSelect(4);
  // Selecting a row marks the feature's tab but does not switch to it, so the current tab is still
  // Scene 1. Marking goes by the name without regard to case, as the lower-case call below shows.
  EXPECT_EQ(frame.MarkedTabs(), (std::vector<std::wstring>{L"XY Plot 1"}));
  EXPECT_EQ(frame.GetCurrentTab()->GetName(), L"Scene 1");
  frame.MarkTab(L"xy plot 1");
  EXPECT_EQ(frame.MarkedTabs(), (std::vector<std::wstring>{L"XY Plot 1"}));
  frame.OnFeatureListSelect(0);  // the all-features row names no feature
  EXPECT_TRUE(frame.MarkedTabs().empty());
  EXPECT_EQ(frame.TabImage(L""), L"IDB_A_INPUT_DATA");
  EXPECT_EQ(frame.TabImage(L"Cut Plot 1"), L"IDB_DB_CUTPLOT");
  frame.OnTabClose();
  EXPECT_EQ(frame.TabStrip(), (std::vector<std::wstring>{L"SCENE 1 ", L"Cut Plot 1", L"XY Plot 1"}));
  // No neighbour takes over when the current tab is closed, so callers have to expect a null
  // current tab until another is selected.
  EXPECT_FALSE(frame.GetCurrentTab());
  frame.OnTabClose();  // no current tab: nothing more goes
  EXPECT_EQ(frame.TabStrip().size(), 3u);
}

}  // namespace

namespace {

// An XY plot of the comparer: a curve per configuration along a path.
struct PathPlot : znq_compare::IZNQCompareFeature, znq_compare::IZNQCompareCharts, znq_compare::IZNQCompareXYPlot {
  std::wstring GetIdentity() const override { return L"xy"; }
  bool IsIncluded() const override { return true; }
  void SetIncluded(bool) override {}
  std::shared_ptr<znq_compare::IZNQProjectEntry> GetProjectEntry(const std::wstring&) override { return nullptr; }
  int GetKind() const override { return 11; }
  std::wstring GetDisplayName() const override { return L"XY Plot 1"; }
  void SetMissing(bool) override {}
  bool IsMissing() const override { return false; }
  // Adds its chart to the list it is given, as GetImages does. A tab that passed its old list
  // again would therefore show two charts after the second fill, and the size check at the end of
  // the next test would fail.
  void GetChartData(std::vector<znq_compare::CompareChartData>& charts, int) override {
    charts.push_back({L"Temperature", L"", {{L"Default", L"", L"Default", {{0, 300}, {0.1, 305}}},
                                             {L"Tall fins", L"", L"Tall fins", {{0, 300}, {0.1, 303}}}}});
  }
  int GetAbscissa() const override { return abscissa; }
  void SetAbscissa(int kind, int again) override {
    abscissa = kind;
    abscissaAgain = again;
  }
  bool IsCurveLengthFlagSet() const override { return true; }
  // Kind 5 gives the axis {3, 0} at the start. The -1 is a value no choice produces, so a test can
  // tell whether the second argument was ever passed.
  int abscissa = 5, abscissaAgain = -1;
};

TEST(CompareFrame, TheXYPlotTabShowsEachConfigurationsCurveOverThePlotsAbscissa) {
  auto session = boost::make_shared<ListedSession>();
  auto feature = boost::make_shared<WrappedFeature>(L"XY Plot 1");
  auto plot = std::make_shared<PathPlot>();
  feature->comparer = plot;
  session->features.emplace_back(11, feature);
  CCompareConfigurationsFrame frame(0);
  frame.SetCompareSession(session);
  frame.UpdateTabs(false);
  const auto tab = frame.GetCurrentTab();
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->VisibleView(), kChartView);
  ASSERT_EQ(tab->Charts().size(), 1u);
  ASSERT_EQ(tab->Charts()[0].series.size(), 2u);
  EXPECT_EQ(tab->Charts()[0].series[1].points[1], (std::pair<double, double>{0.1, 303}));
  EXPECT_EQ(tab->Axis(), (ChartAxis{3, 0}));
  // Command 16080 stands for kind 7, and the plot reports its curve length flag as set, so the
  // axis after the refill is {1, 1}. With kind 5 the flag made no difference.
  plot->SetAbscissa(XYPlotAxisOfCommand(16080), XYPlotAxisOfCommand(16080));  // curve length, with its flag
  tab->Invalidate();
  EXPECT_EQ(tab->Axis(), (ChartAxis{1, 1}));
  // Every fill asks for new charts; none of the old ones stay.
  EXPECT_EQ(tab->Charts().size(), 1u);
}

// The abscissa drop-downs: only the current kind's button shows, labelled by the kind; its menu
// offers curve length and model X, Y and Z, and a choice sets the plot's abscissa.
TEST(CompareFrame, TheXYPlotsAbscissaIsChosenFromItsDropDown) {
  auto session = boost::make_shared<ListedSession>();
  auto feature = boost::make_shared<WrappedFeature>(L"XY Plot 1");
  auto plot = std::make_shared<PathPlot>();
  feature->comparer = plot;
  session->features.emplace_back(11, feature);
  CCompareConfigurationsFrame frame(0);
  frame.SetCompareSession(session);
  frame.UpdateTabs(false);
  const auto tab = frame.GetCurrentTab();
  ASSERT_TRUE(tab);
  const std::vector<int> own = tab->ToolbarCommands();
  for (int id = 16080; id <= 16083; ++id) {
    EXPECT_NE(std::find(own.begin(), own.end(), id), own.end()) << id;
    EXPECT_TRUE(CFeatureTab::IsDropDown(id)) << id;
  }
  const struct {
    int abscissa;
    int shown;
    int label;
  } kinds[] = {{5, 16082, 10033}, {4, 16081, 10032}, {6, 16083, 10034}, {7, 16080, 10031}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.abscissa);
    plot->abscissa = k.abscissa;
    // The abscissa is changed on the plot without a refill, and the commands must follow at once.
    // HiddenCommands and the check marks therefore have to read the plot on every call and not
    // keep the kind from the last fill.
    const auto hidden = tab->HiddenCommands();
    for (int id = 16080; id <= 16083; ++id) EXPECT_EQ(hidden.count(id) == 0, id == k.shown) << id;
    EXPECT_EQ(CFeatureTab::ButtonLabelId(k.shown), k.label);
    EXPECT_TRUE(tab->OnUpdateCommandUI(k.shown).checked);
  }
  plot->abscissa = 5;
  const auto menu = tab->DropDownMenu(16082);
  ASSERT_EQ(menu.size(), 4u);
  const struct {
    int text, command;
    const wchar_t* bitmap;
  } items[] = {{10031, 16080, L"IDB_A_CURVE_LENGTH"}, {10032, 16081, L"IDB_A_MODEL_X"},
               {10033, 16082, L"IDB_A_MODEL_Y"},      {10034, 16083, L"IDB_A_MODEL_Z"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(menu[i].textId, items[i].text);
    EXPECT_EQ(menu[i].command, items[i].command);
    EXPECT_EQ(menu[i].bitmap, items[i].bitmap);
    EXPECT_EQ(menu[i].checked, items[i].command == 16082);
  }
  // The first number is the button whose menu is open, the second the choice. 16081 stands for
  // kind 4, so the plot receives 4 twice and the axis becomes {2, 0} without a further call from
  // the test.
  tab->OnMenuChoice(16082, 16081);
  EXPECT_EQ(plot->abscissa, 4) << "model X";
  EXPECT_EQ(plot->abscissaAgain, 4) << "the kind is passed twice";
  EXPECT_EQ(tab->Axis(), (ChartAxis{2, 0}));
  tab->OnMenuChoice(16081, 16080);
  EXPECT_EQ(plot->abscissa, 7) << "curve length";
}

}  // namespace

namespace {

TEST(CompareFrame, SessionNotificationsRefreshWhatTheyConcern) {
  auto session = boost::make_shared<ListedSession>();
  session->features.emplace_back(2, boost::make_shared<ListedFeature>(L"Scene 1"));
  session->features.emplace_back(3, boost::make_shared<ListedFeature>(L"Cut Plot 1"));
  CCompareConfigurationsFrame frame(0);
  frame.SetCompareSession(session);
  frame.InitialUpdate();
  frame.SelectTab(L"Cut Plot 1");
  const auto scene = frame.FindTab(L"Scene 1"), cut = frame.FindTab(L"Cut Plot 1");
  // The scene was filled while it was current and stays filled after the switch to the cut plot.
  // The next step needs this, since it has to show that the notification is what makes the scene
  // stale.
  ASSERT_TRUE(scene->IsFilled() && cut->IsFilled());
  // 5: only the named tab; the current one refills at once, another waits.
  frame.OnSessionNotification(5, L"Scene 1");
  EXPECT_FALSE(scene->IsFilled());
  const int fills = cut->FillCount();
  frame.OnSessionNotification(5, L"Cut Plot 1");
  EXPECT_EQ(cut->FillCount(), fills + 1);
  // A name without a tab must be ignored; the test passes here if nothing happens.
  frame.OnSessionNotification(5, L"No such feature");
  // 4: a new feature gets its list row and its tab.
  session->features.emplace_back(11, boost::make_shared<ListedFeature>(L"XY Plot 1"));
  frame.OnSessionNotification(4);
  // The rows are the all-features row and three features. No goals are in this session, so there
  // is no goals row.
  EXPECT_EQ(frame.FeatureList().rows().size(), 4u);
  EXPECT_TRUE(frame.FindTab(L"XY Plot 1"));
  // 8 and 10 let pending messages through, at most 1001 at a time.
  std::vector<int> limits;
  frame.dispatchPending = [&](int limit) {
    limits.push_back(limit);
    return 0;
  };
  frame.OnSessionNotification(8);
  frame.OnSessionNotification(10);
  EXPECT_EQ(limits, (std::vector<int>{1001, 1001}));
  // 7 without a way to ask: nothing; No closes; Yes keeps the comparison and closes.
  frame.OnSessionNotification(7);
  EXPECT_FALSE(frame.Closed());
  for (const bool yes : {false, true}) {
    // A new frame for each answer, so that Closed and Accepted start unset and the second round
    // does not read what the first one left. It has no session, which the question does not need.
    CCompareConfigurationsFrame asked(0);
    int question = 0;
    asked.askYesNo = [&](int id) {
      question = id;
      return yes;
    };
    asked.OnSessionNotification(7);
    EXPECT_EQ(question, 16358);
    EXPECT_TRUE(asked.Closed());
    EXPECT_EQ(asked.Accepted(), yes);
  }
}

}  // namespace

namespace {

TEST_F(EmbeddedComparePanelTest, TheParameterFilterHidesScenarioColumnsOfTheStudysGoalsTable) {
  // Two parameters: A (1, 2) from the fixture and B (10, 20, 30), a 2×3 what-if table.
  study->GetStudyDefinition().AddParameter(controller_test::Discrete(L"B", {10, 20, 30}));
  // The fixture has already built a table from A alone, so it has to be built again to take in B:
  // two values times three give six scenarios.
  study->RebuildScenarioTable(1, 0);
  session = study->GetCompareSession();
  ASSERT_EQ(study->GetScenarioTable().GetScenarioCount(), 6);
  frame.SetDefinition(study->BuildCompareProjectsTree());
  ASSERT_EQ(frame.GetDefinition().size(), 2u);
  EXPECT_EQ(frame.GetDefinition()[1].values.size(), 3u);
  frame.ScheduleUpdate();
  const auto goals = frame.GetCurrentTab();
  ASSERT_EQ(goals->Table()->columns.size(), 6u);
  goals->ToggleFilter();
  CParamsFilter* filter = goals->GetParamsFilter();
  ASSERT_TRUE(filter && filter->IsOpen());
  // Rows: A, its two values, B, its three values; all shown.
  ASSERT_EQ(filter->rows().size(), 7u);
  EXPECT_EQ(filter->rows()[0].state, kTriChecked);
  // Row 3 is B's own row, after A and its two values. Unticking it takes all three values off, and
  // a parameter without any value hides every scenario, although A is still fully ticked.
  filter->SetState(3, kTriUnchecked);  // B unticked: every scenario hidden
  filter->OnCellChanged(3, 1);
  EXPECT_TRUE(goals->Table()->columns.empty());
  filter->SetState(5, kChecked);  // B = 20 back: the two scenarios with it
  filter->OnCellChanged(5, 1);
  EXPECT_EQ(filter->rows()[3].state, kTriGrayed);
  // B = 20 occurs once with A = 1 and once with A = 2, so two columns come back. A has both values
  // selected and is therefore absent from the text checked below.
  ASSERT_EQ(goals->Table()->columns.size(), 2u);
  // The study names each parameter with its units, as it hands it over.
  EXPECT_EQ(filter->GetFixedParametersText(), L"B (Owner) [m] = 20.0000");
  // The scenarios shown are the ones whose B is 20.
  const auto& table = study->GetScenarioTable();
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    const std::wstring label = L"Scenario " + std::to_wstring(r + 1);
    const bool shown = std::find(goals->Table()->columns.begin(), goals->Table()->columns.end(), label) !=
                       goals->Table()->columns.end();
    // Compares shown with expected for all six scenarios, so a wrongly hidden column fails as well
    // as a wrongly shown one. The labels count from 1 and the table from 0, and the index 1 picks
    // B, the second parameter.
    EXPECT_EQ(shown, controller_test::ValueOf(table.GetScenario(r), 1) == 20) << r;
  }
  filter->OnCancel();
  EXPECT_EQ(goals->Table()->columns.size(), 6u);
}

}  // namespace
