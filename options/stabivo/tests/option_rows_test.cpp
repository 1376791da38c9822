// The record's road into the tree-dialog container and back, the rows a project shows, the
// collapse states, the OK check and the reset.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

#include "options/stabivo/core_data.h"
#include "options/stabivo/option_rows.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/tests/fakes.h"

namespace stabivo {
namespace {

using stabivo_test::CapturedBoxes;
using stabivo_test::FakeProject;

// Follows an options record into the dialog container and back, and checks the rules that work on
// the container in between: hidden rows, collapse states, the check on OK and the reset. Tests
// start from a freshly built container, made here, and address its items by number, such as 4 for
// the iterations or 23 for the goal table. Records are compared as bytes, so fields that no item
// shows are covered as well. Rules that depend on the project read it from the shared core data,
// which CoreScope sets up with a fake project and clears again.
Container NewContainer() {
  auto c = znq_tree_dialogs::CreateDlgContainer();
  EXPECT_TRUE(znq_tree_dialogs::BuildDialog(0, c));
  return c;
}

// Builds a record with recognisable values. The defaults come first, since ResetNumerics would
// overwrite fields set before it. Two calls give equal records, so a test can alter one of them
// and see whether reading the container repairs it.
SConvergenceOptions Filled() {
  SConvergenceOptions o;
  o.ResetNumerics(false, 2, false, false);
  o.numerics.p008 = 321;
  o.numerics.p017 = 3;  // wall_clock
  o.numerics.p132 = 6.5;  // shown by no item: carried
  for (int i = 0; i < 2; ++i) {
    SGoalNamesInfo row;
    row.unitKind = 20;
    row.valueA = 0.1 * (i + 1);
    row.valueB = 2.0;
    row.valueC = 3.0;
    row.kindA = i;
    row.kindB = 7;
    row.goalType = 5;
    // Gives 100 to the first goal and 101 to the second, so the tests can see which goal a value
    // has followed.
    row.extra = 100 + i;  // no column shows it
    row.checked = i == 0;
    o.goals.rows.push_back(row);
    // Rows, names and ids are parallel lists: entry i of each describes the same goal, so they
    // must grow together.
    o.goals.names.push_back(CZNQString(i ? L"Second" : L"First"));
    o.goals.ids.push_back(CZNQString(i ? L"{B}" : L"{A}"));
  }
  return o;
}

// Gives a test fresh core data with a fake project and drops it at the end, even when an assertion
// leaves the test early. The project member is initialised before the constructor body runs, so it
// can be handed over there.
struct CoreScope {
  CoreScope() {
    SCoreData::Destroy();
    core = SCoreData::Instance();
    core->project = project;
  }
  ~CoreScope() { SCoreData::Destroy(); }
  std::shared_ptr<FakeProject> project = std::make_shared<FakeProject>();
  SCoreData* core;
};

TEST(OptionRows, RecordToContainerAndBackKeepsEveryField) {
  const SConvergenceOptions source = Filled();
  auto c = NewContainer();
  WriteOptionsToContainer(c, source);
  int iterations = 0;
  ASSERT_TRUE(c->GetItemInt(4, iterations));
  EXPECT_EQ(iterations, 321);
  CZNQString unit;
  ASSERT_TRUE(c->GetItemText(19, unit));
  // The record stores the unit as code 3, while the container holds the choice by name.
  EXPECT_EQ(unit.str(), L"wall_clock");
  int rows = 0;
  ASSERT_TRUE(c->GetRowCount(23, rows));
  EXPECT_EQ(rows, 2);

  SConvergenceOptions back = Filled();
  // These three differ from the source and are held by the container, so the read must overwrite
  // them. The field shown by no item is equal in both records and has to survive the read
  // untouched.
  back.numerics.p008 = 0;
  back.goals.rows[0].valueA = 99.0;  // the table's values replace the record's
  back.goals.rows[1].checked = true;
  ASSERT_TRUE(ReadOptionsFromContainer(c, back));
  // Comparing bytes also covers fields for which the test has no line of its own.
  EXPECT_EQ(OptionsToBytes(back), OptionsToBytes(source));
}

// Infinite and undefined numbers, and choices the lists do not name, go into the container and
// come back as they were.
TEST(OptionRows, NonFiniteNumbersAndUnknownChoicesGoThroughTheContainer) {
  SConvergenceOptions source = Filled();
  // The bytes are compared at the end because a NaN is not equal to itself, so comparing the
  // fields would fail even after a perfect round trip.
  source.numerics.p010 = std::numeric_limits<double>::infinity();
  source.numerics.p016 = std::numeric_limits<double>::quiet_NaN();
  source.numerics.p025 = -std::numeric_limits<double>::infinity();
  source.realListA = znq_shared_array<double>{std::numeric_limits<double>::infinity(), 1.5};
  // Choices stored by an index that names none of them are kept too, not turned into the first.
  source.numerics.p017 = 9;
  source.numerics.p022 = 5;
  // A negative index is tried as well as ones beyond the end of the list.
  source.numerics.p033 = -3;
  auto c = NewContainer();
  ASSERT_TRUE(WriteOptionsToContainer(c, source));
  SConvergenceOptions back = Filled();
  ASSERT_TRUE(ReadOptionsFromContainer(c, back));
  EXPECT_EQ(OptionsToBytes(back), OptionsToBytes(source));
}

TEST(OptionRows, GoalFieldWithoutAColumnIsKeptByIdentifier) {
  SConvergenceOptions record = Filled();
  auto c = NewContainer();
  WriteOptionsToContainer(c, record);
  // The user's edits reorder nothing here, but a goal list rebuilt by the dialog comes back in
  // the table's order: swap the two rows to show the value follows the identifier.
  for (const wchar_t* key : {L"goal_uuid", L"goal_name"}) {
    // Only the identifier and the name change places. The row's other cells stay, so an extra
    // value matched by position would show up as 100 in the first row.
    CZNQString a, b;
    c->GetTextCell(23, 0, key, a);
    c->GetTextCell(23, 1, key, b);
    c->SetTextCell(23, 0, key, b);
    c->SetTextCell(23, 1, key, a);
  }
  ASSERT_TRUE(ReadOptionsFromContainer(c, record));
  ASSERT_EQ(record.goals.rows.size(), 2u);
  EXPECT_EQ(record.goals.ids[0].str(), L"{B}");
  // The first row now carries {B}, whose extra value was 101 when it was the second row.
  EXPECT_EQ(record.goals.rows[0].extra, 101);
  EXPECT_EQ(record.goals.rows[1].extra, 100);
  // A goal the record did not hold gets 0.
  c->SetRowCount(23, 3);
  c->SetTextCell(23, 2, L"goal_uuid", CZNQString(L"{C}"));
  // A cell that does not read as a number gives 0 for that field and does not make the whole read
  // fail.
  c->SetTextCell(23, 2, L"goal_type", CZNQString(L"not a number"));
  ASSERT_TRUE(ReadOptionsFromContainer(c, record));
  EXPECT_EQ(record.goals.rows[2].extra, 0);
  EXPECT_EQ(record.goals.rows[2].goalType, 0);
}

TEST(OptionRows, ATextThatDoesNotReadLeavesTheRecordAsItWas) {
  SConvergenceOptions record = Filled();
  const auto before = OptionsToBytes(record);
  // In the first text 4=12 is fine but the next line names an unknown unit, and the 12 must not be
  // stored either. The others fail on a number out of range, on a 2 for a yes/no item, and on a
  // text without an assignment.
  for (const wchar_t* text : {L"4=12\n19=no_such_unit\n", L"4=1e400\n", L"2=2\n", L"garbage"}) {
    // The trace tells the texts apart by length: 21, 8, 4 and 7 characters.
    SCOPED_TRACE(testing::Message() << std::string(text, text + std::wcslen(text)).size());
    EXPECT_FALSE(ConvertTextToOptions(CZNQString(text), record));
    EXPECT_EQ(OptionsToBytes(record), before);
  }
  EXPECT_TRUE(ConvertTextToOptions(CZNQString(L"4=12\n"), record));
  EXPECT_EQ(record.numerics.p008, 12);
}

TEST(OptionRows, CriteriaUnitNamesAndPhysicalTimeRemoval) {
  const std::pair<int, const wchar_t*> names[] = {{0, L"volumes"},   {1, L"iterations"}, {2, L"phys_time"},
                                                  {3, L"wall_clock"}, {4, L"percentage"}, {5, L""}, {-1, L""}};
  // Codes outside 0 to 4, here 5 and -1, give an empty name.
  for (const auto& [code, name] : names) EXPECT_EQ(GetCriteriaUnitName(code), name) << code;
  for (bool td : {false, true}) {
    auto c = NewContainer();
    stabivo_test::FakeAnalysis a;
    a.td = td;
    RemovePhysicalTimeUnit(c, a);
    // The unit has to leave every list that offers it; these items share the same five units, of
    // which a steady analysis keeps four.
    for (int id : {19, 37, 62, 66, 138, 158, 190, 171, 195, 85, 89, 94}) {
      const auto choices = c->GetChoices(id);
      EXPECT_EQ(std::count(choices.begin(), choices.end(), L"phys_time"), td ? 1 : 0) << id;
      EXPECT_EQ(choices.size(), td ? 5u : 4u) << id;
    }
  }
}

// Visibility: each case sets project flags and lists rows that must be hidden and rows that
// must stay.
struct VisibilityCase {
  const char* what;
  std::function<void(FakeProject&, SCoreData&)> set;
  std::vector<int> hidden;
  std::vector<int> shown;
};

// Each case starts from a default project and changes only the flags it names. Some rules combine
// flags: row 45 is hidden for a steady analysis, but shown with either traitF or a time-dependent
// one, while row 135 needs traitF and stays hidden when only time dependence is set.
TEST(OptionRows, VisibilityRulesOverTheProjectFlags) {
  const VisibilityCase cases[] = {
      {"steady", [](FakeProject&, SCoreData&) {}, {5, 46, 54, 127, 45, 135}, {}},
      {"steady with TraitF", [](FakeProject& p, SCoreData&) { p.settings->config->traitF = true; },
       {5, 46, 54}, {45, 135}},
      {"time-dependent", [](FakeProject& p, SCoreData&) { p.analysis->td = true; }, {135, 127}, {5, 46, 54, 45}},
      {"restricted radiation model 0",
       [](FakeProject& p, SCoreData& core) {
         p.analysis->td = true, p.analysis->rad = true, p.analysis->model = 0;
         p.settings->config->valueB = 2;
         // The restriction is a property of the core data, not of the project, which is why the
         // cases receive both.
         core.restrictedMode = true;
       },
       {75, 98, 99, 101, 103, 71, 79, 72, 81, 95},
       {70, 73, 77, 128, 129, 130, 69}},
      {"mode 5, TestD false, not restricted",
       [](FakeProject& p, SCoreData&) { p.analysis->mode = 5; },
       {174, 175, 176, 183, 184, 186, 212},
       {213, 214, 215, 216, 217, 218, 219, 220, 221, 226}},
      {"mode 5 with TestD", [](FakeProject& p, SCoreData&) { p.analysis->mode = 5, p.analysis->testD = true; },
       {217}, {}},
      {"mode 3", [](FakeProject& p, SCoreData&) { p.analysis->mode = 3; }, {214, 215, 216, 217}, {212, 213, 226}},
      {"TestB false hides the 42 rows", [](FakeProject&, SCoreData&) {}, {142, 164, 188, 192, 198, 211}, {165 + 100}},
      {"TestB and TestC", [](FakeProject& p, SCoreData&) { p.analysis->testB = p.analysis->testC = true; },
       {159, 160, 161, 162}, {142, 163, 188, 198}},
      {"flow freezing", [](FakeProject& p, SCoreData&) {
         p.settings->config->valueB = 2, p.settings->config->traitD = true;
       }, {67}, {58, 59, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New core data and a new container per case, so no flag or hidden row carries over from the
    // case before.
    CoreScope scope;
    c.set(*scope.project, *scope.core);
    auto container = NewContainer();
    // The pass is opened before the rules run, and the rows are read after both.
    container->BeginVisibilityPass();
    ApplyRowVisibility(container, *scope.core);
    for (int id : c.hidden) EXPECT_TRUE(container->IsHidden(id)) << id;
    for (int id : c.shown) EXPECT_FALSE(container->IsHidden(id)) << id;
  }
}

TEST(OptionRows, RadiationBackwardInRestrictedModeHidesTheRefinementTypeRows) {
  CoreScope scope;
  scope.project->analysis->td = scope.project->analysis->rad = true;
  scope.project->settings->config->valueB = 2;
  scope.core->restrictedMode = true;
  auto c = NewContainer();
  // The radiation case above, with model 0, shows rows 128 to 130 in restricted mode; here the
  // choice in item 76 hides them. It must be set before the rules run, because they read it from
  // the container.
  c->SetItemText(76, CZNQString(L"rad_backward"));
  c->BeginVisibilityPass();
  ApplyRowVisibility(c, *scope.core);
  for (int id : {128, 129, 130}) EXPECT_TRUE(c->IsHidden(id)) << id;
}

TEST(OptionRows, EnvironmentSwitchesCountByPresence) {
  CoreScope scope;
  scope.project->analysis->testA = true;
  ::setenv("QVD_FLUX_AT_COMP_DOM", "", 1);
  ::setenv("QVD_SHOW_1ST_ORDER_APPX_IN_SOLID", "0", 1);
  auto c = NewContainer();
  ApplyRowVisibility(c, *scope.core);
  // The value is not interpreted: the second switch is set to "0" and its row is shown all the
  // same.
  EXPECT_FALSE(c->IsHidden(141));
  EXPECT_FALSE(c->IsHidden(134));
  ::unsetenv("QVD_FLUX_AT_COMP_DOM");
  ::unsetenv("QVD_SHOW_1ST_ORDER_APPX_IN_SOLID");
  c->BeginVisibilityPass();
  ApplyRowVisibility(c, *scope.core);
  // With both variables removed the same project hides the two rows, so it was the switches that
  // showed them.
  EXPECT_TRUE(c->IsHidden(141));
  EXPECT_TRUE(c->IsHidden(134));
}

TEST(OptionRows, CollapseStatesDefaultsStoredValuesAndRoundTrip) {
  CoreScope scope;
  auto c = NewContainer();
  // The settings are still empty here, so the groups fall back to their defaults.
  ApplyGroupCollapseStates(c, *scope.core, false);
  const std::pair<int, bool> defaults[] = {{1, false}, {16, true}, {20, true}, {128, true}, {175, true},
                                           {70, false}, {222, false}};
  for (const auto& [node, want] : defaults) {
    // Starts with the opposite of the expected value, so a getter that returns true without
    // writing is noticed.
    bool v = !want;
    ASSERT_TRUE(c->GetCollapsed(node, v)) << node;
    EXPECT_EQ(v, want) << node;
  }
  // The user's states go to the settings and come back in a new dialog.
  c->SetCollapsed(1, true);
  c->SetCollapsed(16, false);
  c->SetCollapsed(70, true);
  c->SetCollapsed(71, true);
  // Nodes 70, 71 and 72 share the one stored key for radiation. They are saved in turn, so after
  // true, true, false the entry holds false.
  c->SetCollapsed(72, false);  // the last radiation node decides
  SaveGroupCollapseStates(c, *scope.core);
  auto& stored = scope.project->settings->bools;
  EXPECT_EQ(stored.at(std::wstring(kCollapseKey) + L"|FinishCinditions"), true);
  EXPECT_EQ(stored.at(std::wstring(kCollapseKey) + L"|GoalsCriteria"), false);
  EXPECT_EQ(stored.at(std::wstring(kCollapseKey) + L"|Radiation"), false);
  // One entry for each of the 15 groups, whether or not the user touched it.
  EXPECT_EQ(stored.size(), 15u);
  // A second container plays the part of a dialog opened later: nodes 1 and 16 now take the stored
  // states, the reverse of their defaults.
  auto again = NewContainer();
  ApplyGroupCollapseStates(again, *scope.core, false);
  bool v = false;
  ASSERT_TRUE(again->GetCollapsed(1, v));
  EXPECT_TRUE(v);
  ASSERT_TRUE(again->GetCollapsed(16, v));
  EXPECT_FALSE(v);
  // Skipping the read gives every group its default.
  ApplyGroupCollapseStates(again, *scope.core, true);
  ASSERT_TRUE(again->GetCollapsed(1, v));
  EXPECT_FALSE(v);
}

TEST(OptionRows, AFailingWriteEndsTheSeriesAndNoServiceStoresNothing) {
  stabivo_test::FakeSettings s;
  s.fail_after = 3;
  std::vector<bool> flags = DefaultCollapseStates().to_vector();
  EXPECT_FALSE(StoreGroupCollapseStates(s, flags));
  // The first failed write stops the series: three of the 15 states are stored, the rest are not
  // tried, and the caller gets false.
  EXPECT_EQ(s.bools.size(), 3u);
  CoreScope scope;
  // The project has no settings service now. Applying and saving must both cope with that, and the
  // fake's map shows that nothing was written.
  scope.project->no_settings = true;
  auto c = NewContainer();
  ApplyGroupCollapseStates(c, *scope.core, false);
  SaveGroupCollapseStates(c, *scope.core);
  EXPECT_TRUE(scope.project->settings->bools.empty());
  EXPECT_EQ(GetGroupName(14), L"BRP");
  // Index 14 is the last group; one past it gives an empty name.
  EXPECT_EQ(GetGroupName(15), L"");
}

struct OkCase {
  const char* what;
  std::function<void(znq_tree_dialogs::IZNQ_DlgDataContainer&)> set;
  bool accepted;
  std::wstring message;
};

// Runs the check on a container with defaults plus the few items a case sets. A refusal brings
// exactly one box with its reason, an accepted container none.
TEST(OptionRows, OkCheckRefusesWithTheReason) {
  const OkCase cases[] = {
      {"defaults", [](auto&) {}, true, L""},
      {"periodical, start equal to period",
       [](auto& c) {
         c.SetItemText(36, CZNQString(L"periodical"));
         // A start equal to the period is the limit and still accepted; 6 against 5 in the next
         // case is refused.
         c.SetItemNumber(39, 5), c.SetItemNumber(43, 5);
       },
       true, L""},
      {"periodical, start after period",
       [](auto& c) {
         c.SetItemText(36, CZNQString(L"periodical"));
         c.SetItemNumber(39, 6), c.SetItemNumber(43, 5);
       },
       false, ModuleString(56)},
      {"cycles without cells", [](auto& c) { c.SetItemInt(27, 2); }, false, UiString(22003)},
      {"cycles with solid cells", [](auto& c) { c.SetItemInt(27, 2), c.SetItemBool(130, true); }, true, L""},
      {"saving selected parameters without any",
       [](auto& c) { c.SetItemBool(107, true); }, false, UiString(10041)},
      {"saving selected parameters with one",
       [](auto& c) {
         c.SetItemBool(107, true);
         // Item 107 asks for selected parameters to be saved, and item 106 holds the selection.
         // One entry is enough to be accepted.
         c.SetStrings(106, L"params_guids", znq_shared_array<CZNQString>{CZNQString(L"x")});
       },
       true, L""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = NewContainer();
    k.set(*c);
    // Created per case, so the number of texts counted below belongs to this case alone.
    CapturedBoxes boxes;
    EXPECT_EQ(ValidateOptionsOnOk(c), k.accepted);
    if (k.accepted) {
      EXPECT_TRUE(boxes.texts.empty());
    } else {
      ASSERT_EQ(boxes.texts.size(), 1u) << "a refusal always says why";
      EXPECT_EQ(boxes.texts[0], k.message);
      EXPECT_FALSE(k.message.empty());
    }
  }
}

TEST(OptionRows, ResetWritesTheLevelIntoTheContainerOnly) {
  CoreScope scope;
  const SConvergenceOptions loaded = Filled();
  auto c = NewContainer();
  WriteOptionsToContainer(c, loaded);
  // Sets the collapse state and the goals switch against their defaults; otherwise the checks
  // below would pass even if the reset left them alone.
  c->SetCollapsed(16, false);
  c->SetItemBool(2, false);
  const OptionsReset reset(loaded, c);
  for (int level : {0, 7}) {
    // Run with two levels on the same container, so the second run also shows that the 0 written
    // by the first is replaced by 7.
    reset(level, 0);
    int shown = -1;
    ASSERT_TRUE(c->GetItemInt(13, shown));
    EXPECT_EQ(shown, level);
    bool goals = false;
    ASSERT_TRUE(c->GetItemBool(2, goals));
    EXPECT_TRUE(goals) << "block defaults";
    bool collapsed = false;
    ASSERT_TRUE(c->GetCollapsed(16, collapsed));
    EXPECT_TRUE(collapsed) << "default collapse state";
    bool checked = false;
    ASSERT_TRUE(c->GetBoolCell(23, 1, checked));
    // The second goal was loaded unchecked, so this true comes from the reset and not from the
    // record.
    EXPECT_TRUE(checked);
  }
  // The collapse states were reset in the container; the user's settings remain unwritten.
  EXPECT_TRUE(scope.project->settings->bools.empty());
}

}  // namespace
}  // namespace stabivo
