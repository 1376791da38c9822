// The study flyouts opened by the controller's own factory: on the stand-in core's heatsink
// (add goal to saved study file, add parameter, computers, study options) and on hand-made
// candidates for the add-parameter tree and its rules.
#include <cstdio>
#include <optional>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "controller_fixture.h"
#include "file_answers.h"
#include "flyout_control_fakes.h"
#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "study/rsm/zor_optimization.h"
#include "standin_host.h"
#include "study/controller/controller_strings.h"
#include "study/controller/flyouts/flyout_strings.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/model/complex_parameter.h"
#include "study/model/number.h"

using namespace controller_test;
using namespace flyout_test;
namespace fs = std::filesystem;

namespace {

/// A controller on the heatsink document whose panel has scriptable flyout panes.
class StandinFlyouts : public StandinStudyTest {
 protected:
  // The order matters: the data folder can only be asked of an opened study, and the notice
  // handler goes in last, so `notices` starts empty for the flyouts a test opens. OpenStudy runs
  // inside ASSERT_NO_FATAL_FAILURE because a fatal assertion in a helper merely returns from that
  // helper; without the wrapper SetUp would go on with a study that did not open.
  void SetUp() override {
    StandinStudyTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenStudy(standin::SolverMode::kInline));
    const fs::path folder = study->HostDataFolder();
    ASSERT_FALSE(folder.empty());
    core->AddAllowedRoot(folder);
    study->SetUI(&panel);
    // The handler captures the fixture and appends to its vector, so it must not be called once
    // the fixture is gone. The texts keep the order of the calls, which lets a test compare a
    // whole open and close sequence at once.
    study->GetHostCore().SetFlyoutNoticeHandler(
        [this](bool opened) { notices.push_back(opened ? "opened" : "closed"); });
  }
  ControlPane& Pane(int pane) { return panel.panes[pane]; }
  // The whole message must equal the text of the id. A message that puts further words around that
  // text does not count, which is why tests of such messages search with find() instead.
  bool Shown(int id) const {
    const std::wstring text = FlyoutText(id).str();
    for (const auto& m : panel.messages)
      if (m.text == text) return true;
    return false;
  }

  PanesView panel;
  std::vector<std::string> notices;
};

// The picked name is followed through three places: the flyout's list, the study definition after
// OK, and the XML of the saved file. A goal that reached the definition but not the file would
// pass the first half and fail the second.
TEST_F(StandinFlyouts, AGoalPickedInTheAddGoalFlyoutIsInTheSavedStudyFile) {
  study->OnButton(btnAddGoals);
  // The cast yields null both when nothing opened and when the factory built another type of
  // flyout, so one assertion covers both cases.
  auto* flyout = dynamic_cast<CAddGoalFlyoutDlg*>(study->GetOpenFlyout());
  ASSERT_NE(flyout, nullptr);
  ControlPane& pane = Pane(paneOutput);
  ASSERT_TRUE(pane.goals);
  EXPECT_TRUE(pane.shown);
  EXPECT_EQ(pane.title, FlyoutText(14009).str());
  ASSERT_EQ(pane.goals->rows.size(), 3u);
  EXPECT_TRUE(pane.goals->multiple);
  // The count goes to 1 here and must be back at 0 after OK. A flyout that raised it without
  // lowering it again would leave the study believing an edit is still going on.
  EXPECT_EQ(study->OpenEditFlyouts(), 1);

  // The name is copied before the click, so the comparisons below do not depend on what the pane's
  // list holds after the flyout has closed.
  const std::wstring picked = pane.goals->rows[1].first;
  // Row 1 is the middle one of three. Code that took the first row, the last row or the whole list
  // instead of the checked one would give another name or another count.
  pane.goals->UserCheck(1, true);
  ASSERT_TRUE(pane.Click(flyout_button::kOk));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  EXPECT_FALSE(pane.shown);
  EXPECT_EQ(study->OpenEditFlyouts(), 0);
  EXPECT_EQ(notices, (std::vector<std::string>{"opened", "closed"}));
  ASSERT_EQ(study->GetStudyDefinition().GetGoalCount(), 1);
  EXPECT_EQ(study->GetStudyDefinition().GetGoal(0)->GetName().str(), picked);

  const fs::path file = dir / "picked.qjps";
  std::wstring why;
  ASSERT_TRUE(study->SaveSettingsToFile(file.wstring(), why)) << platform::ToUtf8(why);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_file(file.c_str()));
  // The query selects the name attributes of all saved goals, so a size of 1 also shows that the
  // two unpicked goals were not written. pugixml hands its char strings out as UTF-8, hence the
  // conversion of the picked name before comparing.
  const auto names = xml.select_nodes("/settings/Goals/Goal/Name/@value");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(std::string(names.first().attribute().value()), platform::ToUtf8(picked));
}

// The same kind of goal list as in the add-goal flyout, but on the criteria pane and with a single
// choice. Two checks in a row leave row 1 alone checked, and OK must make that goal the target
// goal.
TEST_F(StandinFlyouts, CriteriaGoalIsOneChoiceAndBecomesTheCriterion) {
  study->OnButton(btnAddCriteriaGoal);
  ControlPane& pane = Pane(paneCriteria);
  ASSERT_TRUE(pane.goals);
  ASSERT_GE(pane.goals->rows.size(), 2u);
  EXPECT_FALSE(pane.goals->multiple);
  pane.goals->UserCheck(0, true);
  pane.goals->UserCheck(1, true);
  EXPECT_FALSE(pane.goals->rows[0].second) << "checking a second row unchecks the first";
  ASSERT_TRUE(pane.Click(flyout_button::kOk));
  ASSERT_TRUE(study->GetStudyDefinition().GetTargetGoal());
  EXPECT_EQ(study->GetStudyDefinition().GetTargetGoal()->GetName().str(), pane.goals->rows[1].first);
}

// The tree comes from the host document, so the test looks its parameter up by name instead of by
// position. OK is tried twice: first through Apply with nothing checked, then through the button
// with one parameter checked.
TEST_F(StandinFlyouts, AddParameterFlyoutListsTheHostTreeAndAddsTheCheckedParameter) {
  study->OnButton(btnImportHostParameters);
  auto* flyout = dynamic_cast<CAddParamFlyoutDlg*>(study->GetOpenFlyout());
  ASSERT_NE(flyout, nullptr);
  ControlPane& pane = Pane(paneInput);
  ASSERT_TRUE(pane.params);
  // A value of 0 means the selector was asked for a tree; the design-table flyout below, which
  // lists its parameters without groups, expects 1 here.
  EXPECT_EQ(pane.flat, 0);
  EXPECT_EQ(pane.params->collapses, 1);
  EXPECT_EQ(pane.params->layouts, 1);
  EXPECT_FALSE(pane.Visible(flyout_ids::kShowSimilarButton));
  // Item ids start above 0: Find's 0 is taken as "not in the tree", and a parent of 0 marks an
  // item at the root.
  const std::uint32_t power = pane.params->Find(L"Heat Power");
  ASSERT_NE(power, 0u);
  EXPECT_NE(pane.params->items[power].parent, 0u) << "a parameter sits under its feature";

  CZNQString message;
  // Apply is called directly instead of clicking OK, so the returned flag and the message can be
  // looked at. With nothing checked it returns false and leaves the message empty, and the flyout
  // can still be used for the real choice that follows.
  EXPECT_FALSE(flyout->Apply(message)) << "nothing checked";
  EXPECT_TRUE(message.IsEmpty());
  pane.params->UserCheck(power, true);
  ASSERT_TRUE(pane.Click(flyout_button::kOk));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  ASSERT_EQ(study->GetStudyDefinition().GetParameterCount(), 1);
  EXPECT_EQ(study->GetStudyDefinition().GetParameter(0)->Name, CZNQString(L"Heat Power"));
}

// The list is fed by the host's selection, at opening and again at each notification. The test
// therefore sends the same selection several times: while it is listed, after the user has removed
// it, and after the flyout has closed.
TEST_F(StandinFlyouts, AddDimensionListsTheHostSelectionOnceAndAddsWhatIsLeft) {
  study->OnButton(btnAddDimensions);
  ASSERT_NE(dynamic_cast<CAddDimensionFlyoutDlg*>(study->GetOpenFlyout()), nullptr);
  ControlPane& pane = Pane(paneInput);
  ASSERT_TRUE(pane.box);
  EXPECT_TRUE(pane.box->active);
  ASSERT_EQ(pane.box->items.size(), 1u) << "the host's selection is listed at once";
  EXPECT_EQ(pane.box->items[0].second, L"FinHeight");
  // The lock is a count, not a flag. It must be 1 while the flyout is open and return to 0 after
  // OK, as checked at the end.
  EXPECT_EQ(study->AddLocks().Count(CAddCommandLocks::kDimensions), 1);
  study->NotifyHostSelectionChanged();
  EXPECT_EQ(pane.box->items.size(), 1u) << "a listed parameter is not listed again";

  // With its one row removed the list is empty and Apply must refuse. The next notification finds
  // FinHeight selected but no longer listed, so it is added again; duplicates are judged by what
  // is listed now, not by what was ever listed.
  pane.box->UserRemove(0);
  CZNQString message;
  EXPECT_FALSE(study->GetOpenFlyout()->Apply(message)) << "nothing left to add";
  study->NotifyHostSelectionChanged();
  ASSERT_EQ(pane.box->items.size(), 1u);
  ASSERT_TRUE(pane.Click(flyout_button::kOk));
  ASSERT_EQ(study->GetStudyDefinition().GetParameterCount(), 1);
  EXPECT_EQ(study->GetStudyDefinition().GetParameter(0)->Name, CZNQString(L"FinHeight"));
  EXPECT_EQ(study->AddLocks().Count(CAddCommandLocks::kDimensions), 0);
  // There is nothing to compare here: the call itself is the check. A listener left registered by
  // the closed flyout would be called on a destroyed object.
  study->NotifyHostSelectionChanged();  // nobody listens any more
}

// Two flyouts are built on the same pane, one after the other. The inner block destroys the first
// before the second fills the selector, so the counts and the checks belong to one flyout at a
// time.
TEST(DesignTableFlyout, OneChoiceListSkipsRefusedCandidates) {
  StudyOnHeadlessView s;
  PanesView panel;
  s.study->SetUI(&panel);
  {
    // The limit has to be set before the flyout is built, since the constructor already fills the
    // list. With 1, A is taken and B refused, which leaves one item.
    panel.panes[paneInput].paramRefuseAfter = 1;  // only the first candidate is taken
    auto a = Discrete(L"A", {1}), b = Discrete(L"B", {2});
    CAddDesignTableParamFlyoutDlg refusing(s.study.get(), L"Table", {a, b}, false);
    EXPECT_EQ(panel.panes[paneInput].flat, 1);
    EXPECT_EQ(panel.panes[paneInput].params->items.size(), 1u);
  }
  // A negative number lifts the limit, so the second flyout lists both A and B.
  panel.panes[paneInput].paramRefuseAfter = -1;
  auto a = Discrete(L"A", {1}), b = Discrete(L"B", {2});
  CAddDesignTableParamFlyoutDlg flyout(s.study.get(), L"Table", {a, b}, false);
  auto& list = *panel.panes[paneInput].params;
  // A is checked first, then B. In a one-choice list the second check takes the first away, so
  // Apply adds B and the definition ends with one parameter, the same object as `b`.
  list.UserCheck(list.Find(L"A"), true);
  list.UserCheck(list.Find(L"B"), true);
  EXPECT_FALSE(list.items[list.Find(L"A")].checked);
  CZNQString message;
  ASSERT_TRUE(flyout.Apply(message));
  ASSERT_EQ(s.definition().GetParameterCount(), 1);
  EXPECT_EQ(s.definition().GetParameter(0), b);
  // `panel` is declared after `s` and is therefore destroyed first. Handing the study its own view
  // back keeps it from holding a pointer to a panel that no longer exists while it is torn down.
  s.study->SetUI(&s.view);
}

// The flyout goes through a refused OK and then an accepted one. The pool may change through the
// second alone, and the command that opened the flyout must become available again afterwards.
TEST_F(StandinFlyouts, ComputersFlyoutRefusesAnEmptyListAndInstallsAnEditedOne) {
  study->OnButton(btnComputers);
  auto* flyout = dynamic_cast<CAddComputerFlyoutDlg*>(study->GetOpenFlyout());
  ASSERT_NE(flyout, nullptr);
  ControlPane& pane = Pane(paneScenarios);
  ASSERT_TRUE(pane.computers);
  // The control is prepared before the user sees it: it has the port for new entries and a tester
  // for the computers. Both are checked on the control because the flyout, not the user, supplies
  // them.
  EXPECT_EQ(pane.computers->defaultPort, GetStandAloneSolverPort());
  EXPECT_TRUE(pane.computers->tester);
  EXPECT_EQ(panel.states[btnComputers], 0) << "the command waits while its flyout is open";
  ASSERT_FALSE(pane.computers->computers.empty());
  // The placeholder is an internal entry and must not appear among the computers the user can
  // edit.
  for (const auto& c : pane.computers->computers) EXPECT_NE(c.name, PlaceholderComputerName());

  // This is a copy, not a reference: the next line clears the vector that front() refers into.
  VaristadComputer kept = pane.computers->computers.front();
  pane.computers->computers.clear();
  // Click tells whether the button was handled, not whether the flyout accepted its content. It is
  // true here although the empty list is refused and the flyout stays open.
  ASSERT_TRUE(pane.Click(flyout_button::kOk));
  EXPECT_TRUE(Shown(32312));
  EXPECT_EQ(study->GetOpenFlyout(), flyout) << "stays open";

  kept.cores = 3;
  pane.computers->computers = {kept};
  ASSERT_TRUE(pane.Click(flyout_button::kOk));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr) << "a what-if study reopens no options";
  EXPECT_EQ(panel.states[btnComputers], 1);
  znq_shared_array<VaristadComputer> now;
  study->GetComputerPool().GetComputers(now);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].name, kept.name);
}

// The options have no OK, so each edit is a commit of the whole record. The test runs from valid
// edits to refused ones and checks after each that the study holds the last valid record, then
// leaves by changing the tab.
TEST_F(StandinFlyouts, StudyOptionsApplyEveryValidChangeAtOnceWithoutOkOrCancel) {
  study->ShowStudyOptions();
  auto* flyout = dynamic_cast<CEditStudyOptionsFlyoutDlg*>(study->GetOpenFlyout());
  ASSERT_NE(flyout, nullptr);
  EXPECT_TRUE(notices.empty()) << "the options are silent";
  ControlPane& pane = Pane(paneScenarios);
  ASSERT_TRUE(pane.options);
  EXPECT_FALSE(pane.Visible(flyout_button::kOk));
  EXPECT_FALSE(pane.Visible(flyout_button::kCancel));
  // State 0 switches the button off while the options are open; leaving the tab at the end of the
  // test must set it to 1 again.
  EXPECT_EQ(panel.states[flyout_ids::kOptionsLockedButton], 0);
  EXPECT_EQ(pane.options->record.MaxIterations, study->GetRunOptionsExtra().count);

  pane.options->UserEdit([](StudyOptionsRecord& r) { r.MaxIterations = 40; });
  EXPECT_EQ(study->GetRunOptionsExtra().count, 40);
  // The two fields are set in one edit because the record is applied as a whole: the name of the
  // computer goes along with the flag that it is to be used.
  pane.options->UserEdit([](StudyOptionsRecord& r) {
    r.UseComputer = true;
    r.Computer = L"node7";
  });
  EXPECT_EQ(study->GetStudyOptions().RunOptions.Computer, CZNQString(L"node7"));

  // Messages are counted from here, so the checks below do not depend on how many were shown
  // before. Each refused edit must add exactly one.
  const std::size_t before = panel.messages.size();
  // Zero iterations is the refused value. The message is searched for the text of the id because
  // that text may be only a part of what is shown.
  pane.options->UserEdit([](StudyOptionsRecord& r) { r.MaxIterations = 0; });
  ASSERT_EQ(panel.messages.size(), before + 1);
  EXPECT_NE(panel.messages.back().text.find(FlyoutText(14065).str()), std::wstring::npos);
  EXPECT_EQ(study->GetRunOptionsExtra().count, 40) << "the last valid count stays";
  // The record holds a bad limit of -1 next to a valid count of 5. Nothing of it may be stored:
  // the count is still 40 when it is next compared, so one bad field holds back the good ones too.
  pane.options->UserEdit([](StudyOptionsRecord& r) { r.CPULimit = -1; r.MaxIterations = 5; });
  ASSERT_EQ(panel.messages.size(), before + 2);
  EXPECT_NE(panel.messages.back().text.find(FlyoutText(14066).str()), std::wstring::npos);
  // The false marks the edit as one whose text could not be read. The record with 7 is then
  // neither stored nor complained about, so a half-typed number does not bring up a message box.
  pane.options->UserEdit([](StudyOptionsRecord& r) { r.CPULimit = 0; r.MaxIterations = 7; }, false);
  EXPECT_EQ(panel.messages.size(), before + 2) << "text that is no number is passed over";
  EXPECT_EQ(study->GetRunOptionsExtra().count, 40);

  // Changing the tab is how this flyout is left, as it has neither OK nor Cancel. It must close
  // without a further button press.
  study->OnTabActivated(tabInput);
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  EXPECT_EQ(panel.states[flyout_ids::kOptionsLockedButton], 1);
}

// No run is started. The test calls the controller's switch directly, off and then on, and looks
// at the control to see that the call passes through the open flyout and does not stop at the
// controller.
TEST_F(StandinFlyouts, AGoalOptimisationRunLocksTheOpenOptions) {
  study->SetStudyMode(modeGoalOptimization);
  study->ShowStudyOptions();
  ControlPane& pane = Pane(paneScenarios);
  ASSERT_TRUE(pane.options);
  EXPECT_TRUE(pane.options->enabled);
  study->EnableStudyOptionsFlyout(false);
  EXPECT_FALSE(pane.options->enabled) << "the controller reaches the real flyout's control";
  study->EnableStudyOptionsFlyout(true);
  EXPECT_TRUE(pane.options->enabled);
}

// ---------------------------------------------------------------------------------------------
// The add-parameter tree and its rules on hand-made candidates.

boost::shared_ptr<CNumericParameter> HostParameter(const wchar_t* name, const wchar_t* group, int groupType,
                                                   const wchar_t* feature, int type, double value) {
  // Builds a numeric candidate with a single value that looks as if it came from the host:
  // Discrete supplies the parameter, and the lines below replace its feature, parent and type.
  auto p = Discrete(name, {value});
  // The feature's id is its name in braces, so "Fin" gets "{Fin}". Each call creates new group and
  // feature objects; two parameters of one feature share equal names and ids but no pointers, and
  // the tree has to bring them together by content.
  p->Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, groupType, group),
                                std::wstring(L"{") + feature + L"}", feature);
  p->Parent.reset();
  // The qualified name makes sure that it is the Type of the base CParameterDefinition that is
  // set, whatever the derived class declares under that name. The exclusion rules below are driven
  // by this number.
  p->CParameterDefinition::Type = type;
  return p;
}

// Holds a study, a panel and one add-parameter flyout for a test. The members are declared in the
// order in which they depend on each other, so the flyout never outlives the panel or the study.
struct AddParamCase {
  StudyOnHeadlessView s;
  PanesView panel;
  std::unique_ptr<CAddParamFlyoutDlg> flyout;
  AddParamCase() { s.study->SetUI(&panel); }
  // The flyout goes first, while its panel is still the study's UI, so that closing it can still
  // reach the panes. Only then is the study given its own view back, before `panel` is destroyed.
  ~AddParamCase() {
    flyout.reset();
    s.study->SetUI(&s.view);
  }
  // Meant to be called once per case. A second call would build the new flyout before the
  // assignment destroys the old one, and the two would share one pane for a moment.
  void Open(std::vector<boost::shared_ptr<CParameter>> candidates, bool several,
            std::set<boost::shared_ptr<CParameter>> checked = {}) {
    flyout = std::make_unique<CAddParamFlyoutDlg>(s.study.get(), L"Add", candidates, checked, false, several);
  }
  // Valid only after Open, which creates the selector in the input pane.
  FakeParamSelector& Tree() { return *panel.panes[paneInput].params; }
  // Ask only for names that are in the tree: an unknown name gives id 0, which belongs to no
  // listed item.
  bool Checked(const wchar_t* name) { return Tree().items[Tree().Find(name)].checked; }
};

TEST(AddParamFlyout, TreeHasOneGroupAndFeatureItemPerHostGroupAndFeature) {
  AddParamCase c;
  c.Open({HostParameter(L"w", L"Fins", 3, L"Fin", 7, 1), HostParameter(L"h", L"Fins", 3, L"Fin", 7, 2),
          HostParameter(L"q", L"", 4, L"Source", 7, 3)},
         true);
  auto& tree = c.Tree();
  // Six items come from three parameters: the group Fins, its feature Fin with w and h beneath it,
  // then the feature Source with q. Fins and Fin are shared by w and h, and the unnamed group of q
  // adds nothing.
  ASSERT_EQ(tree.items.size(), 6u);
  const auto group = tree.Find(L"Fins"), fin = tree.Find(L"Fin"), source = tree.Find(L"Source");
  EXPECT_EQ(tree.items[group].parent, 0u);
  EXPECT_EQ(tree.items[fin].parent, group);
  EXPECT_EQ(tree.items[tree.Find(L"w")].parent, fin);
  EXPECT_EQ(tree.items[tree.Find(L"h")].parent, fin);
  EXPECT_EQ(tree.items[source].parent, 0u) << "a group without a name adds no item";
  // Items() holds the parameters alone, so three remain of the six tree items. Groups and features
  // cannot be added to a study.
  EXPECT_EQ(c.flyout->Items().size(), 3u);
}

// A one-choice flyout keeps to one check when the user clicks, but checks passed in at opening
// bypass that. Apply is the second guard: it refuses the two and adds nothing, and works once a
// click has brought the choice down to one.
TEST(AddParamFlyout, OneChoiceKeepsOneCheckAndPreCheckedTwoAreRefused) {
  AddParamCase c;
  auto a = HostParameter(L"a", L"G", 1, L"F", 7, 1), b = HostParameter(L"b", L"G", 1, L"F", 7, 2);
  c.Open({a, b}, false, {a, b});
  CZNQString message;
  EXPECT_TRUE(c.Checked(L"a"));
  EXPECT_FALSE(c.flyout->Apply(message)) << "two pre-checked in a one-choice flyout";
  EXPECT_TRUE(message.IsEmpty());
  // b is already checked, yet the click still enforces the single choice: a loses its check and b
  // alone is left for Apply.
  c.Tree().UserCheck(c.Tree().Find(L"b"), true);
  EXPECT_FALSE(c.Checked(L"a"));
  EXPECT_TRUE(c.flyout->Apply(message));
  ASSERT_EQ(c.s.definition().GetParameterCount(), 1);
  EXPECT_EQ(c.s.definition().GetParameter(0), b);
}

// Checking and selecting are separate events in the tree. The rule that some host types exclude
// each other runs on selection: the selected parameter keeps its check, and a checked parameter of
// an excluded type loses its own.
TEST(AddParamFlyout, HostTypeExclusionRunsOnSelection) {
  struct Row {
    int selected, other;
    bool otherStaysChecked;
  };
  // The first two rows are the same pair both ways round, so the exclusion works in either
  // direction. The next two share the selected type 1209 and differ in the other: 1401 may stay,
  // 1400 may not. The last row is a pair of neighbouring numbers that do not exclude each other.
  const Row rows[] = {{1209, 1397, false}, {1397, 1209, false}, {1209, 1401, true}, {1209, 1400, false},
                      {1395, 1396, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.selected) + " beside " + std::to_string(row.other));
    AddParamCase c;
    c.Open({HostParameter(L"x", L"G", 1, L"F", row.selected, 1), HostParameter(L"y", L"G", 1, L"F", row.other, 2)},
           true);
    auto& tree = c.Tree();
    // y is checked before x, so if checking x ran the rule, y would already be unchecked at the
    // expectation below.
    tree.UserCheck(tree.Find(L"y"), true);
    tree.UserCheck(tree.Find(L"x"), true);
    EXPECT_TRUE(c.Checked(L"y")) << "checking alone applies no rule";
    tree.UserSelect(tree.Find(L"x"));
    EXPECT_EQ(c.Checked(L"y"), row.otherStaysChecked);
    EXPECT_TRUE(c.Checked(L"x"));
  }
}

// After "show similar" the checked parameters are remembered as belonging together, and Apply puts
// them into one group. Any check event in between ends that, and the same parameters are then
// added one by one. The two passes of the loop differ in this event alone.
TEST(AddParamFlyout, ShowSimilarThenOkJoinsTheAddedParametersIntoOneGroup) {
  for (const bool touchedBetween : {false, true}) {
    SCOPED_TRACE(touchedBetween ? "a check in between" : "show similar, then OK");
    AddParamCase c;
    c.Open({HostParameter(L"w1", L"G", 1, L"Fin 1", 7, 2), HostParameter(L"w2", L"G", 1, L"Fin 2", 7, 2),
            HostParameter(L"d", L"G", 1, L"Fin 3", 7, 5)},
           true);
    auto& tree = c.Tree();
    ControlPane& pane = c.panel.panes[paneInput];
    // d has the same type and group as w1 and w2 but the value 5 instead of 2, so nothing is
    // similar to it and the button stays hidden. Selecting w1 finds w2, which lies under another
    // feature.
    tree.UserSelect(tree.Find(L"d"));
    EXPECT_FALSE(pane.Visible(flyout_ids::kShowSimilarButton)) << "no similar parameter";
    tree.UserSelect(tree.Find(L"w1"));
    EXPECT_TRUE(pane.Visible(flyout_ids::kShowSimilarButton));
    // The click checks the selected parameter as well as those similar to it; d has another value
    // and is left alone.
    ASSERT_TRUE(pane.Click(flyout_ids::kShowSimilarButton));
    EXPECT_TRUE(c.Checked(L"w1"));
    EXPECT_TRUE(c.Checked(L"w2"));
    EXPECT_FALSE(c.Checked(L"d"));
    // d is not checked at this point, so the event changes no check mark. It still ends the
    // grouping: what counts is that the user touched the tree, not that the choice became
    // different.
    if (touchedBetween) tree.UserCheck(tree.Find(L"d"), false);
    CZNQString message;
    ASSERT_TRUE(c.flyout->Apply(message));
    auto w1 = c.flyout->Items().begin()->second;
    // A group is expected exactly when nothing was touched. The pointer is turned into a bool
    // because it is compared with a flag.
    EXPECT_EQ(static_cast<bool>(c.s.definition().FindOwnerGroup(w1)), !touchedBetween);
  }
}

// The two parameters are the ones for which the button appeared in the test before. The study mode
// is the difference, and it is set before the flyout opens.
TEST(AddParamFlyout, ShowSimilarStaysHiddenOutsideWhatIfStudies) {
  AddParamCase c;
  c.s.study->SetStudyMode(modeDesignOfExperiments);
  c.Open({HostParameter(L"w1", L"G", 1, L"Fin 1", 7, 2), HostParameter(L"w2", L"G", 1, L"Fin 2", 7, 2)}, true);
  c.Tree().UserSelect(c.Tree().Find(L"w1"));
  EXPECT_FALSE(c.panel.panes[paneInput].Visible(flyout_ids::kShowSimilarButton));
}

TEST(AddParamFlyout, RefusedItemLeavesAPartialTreeThatStillWorks) {
  AddParamCase c;
  // The limit counts tree items, not parameters: the items for group and feature use up two of the
  // three places.
  c.panel.panes[paneInput].paramRefuseAfter = 3;  // G, F and a are listed; F2 is refused
  auto a = HostParameter(L"a", L"G", 1, L"F", 7, 1), b = HostParameter(L"b", L"G", 1, L"F2", 7, 2);
  c.Open({a, b}, true);
  EXPECT_EQ(c.Tree().items.size(), 3u);
  EXPECT_EQ(c.Tree().layouts, 0) << "filling stopped at the refusal";
  // The flyout's own list must match the tree. b was never shown, so it must not be among the
  // items that Apply can add; a is complete and can be added as usual.
  ASSERT_EQ(c.flyout->Items().size(), 1u);
  c.Tree().UserCheck(c.Tree().Find(L"a"), true);
  CZNQString message;
  EXPECT_TRUE(c.flyout->Apply(message));
  EXPECT_EQ(c.s.definition().GetParameterCount(), 1);
}

// Opening takes a lock and raises the count of open edit flyouts; destroying the flyout must undo
// both. It is destroyed here without OK or Cancel, so the release has to sit in the destructor's
// path.
TEST(AddParamFlyout, LocksTheImportCommandWhileOpen) {
  AddParamCase c;
  c.Open({HostParameter(L"a", L"G", 1, L"F", 7, 1)}, true);
  EXPECT_EQ(c.s.study->AddLocks().Count(CAddCommandLocks::kImportParameters), 1);
  EXPECT_EQ(c.s.study->OpenEditFlyouts(), 1);
  c.flyout.reset();
  EXPECT_EQ(c.s.study->AddLocks().Count(CAddCommandLocks::kImportParameters), 0);
  EXPECT_EQ(c.s.study->OpenEditFlyouts(), 0);
}

// ---------------------------------------------------------------------------------------------
// Goals, summary items and compare features on the windowless panel.

TEST(AddSummaryFlyout, CandidatesAreGroupedByTypeLastGroupIncluded) {
  StudyOnHeadlessView s;
  PanesView panel;
  s.study->SetUI(&panel);
  {
    // The two Mesh items are passed with the Count item between them, so grouping cannot rely on
    // equal types being neighbours. The groups come out as Count, then Mesh, and Mesh keeps Fluid
    // cells before Solid cells.
    auto m1 = CResultSummaryItem::Create(L"Fluid cells", L"Mesh", L"fluid_cells");
    auto p1 = CResultSummaryItem::Create(L"Parts", L"Count", L"parts");
    auto m2 = CResultSummaryItem::Create(L"Solid cells", L"Mesh", L"solid_cells");
    CAddSummaryFlyoutDlg flyout(s.study.get(), L"Add", {m1, p1, m2});
    auto& selector = *panel.panes[paneOutput].features;
    ASSERT_EQ(selector.groups.size(), 2u);
    EXPECT_EQ(selector.groups[0].name, CZNQString(L"Count"));
    EXPECT_EQ(selector.groups[1].name, CZNQString(L"Mesh"));
    ASSERT_EQ(selector.groups[1].features.size(), 2u);
    EXPECT_EQ(selector.groups[1].features[1].name, CZNQString(L"Solid cells"));
    EXPECT_EQ(s.study->AddLocks().Count(CAddCommandLocks::kCompareFeatures), 1);
    CZNQString message;
    EXPECT_FALSE(flyout.Apply(message));
    // The fake selector keeps its checks by name. Picking the second feature of the last group
    // shows that this group is filled in completely and can be chosen from.
    selector.checked[L"Solid cells"] = true;
    EXPECT_TRUE(flyout.Apply(message));
    ASSERT_EQ(s.definition().SummaryItems().size(), 1u);
    EXPECT_EQ(s.definition().SummaryItems()[0], m2);
  }
  // The flyout was destroyed at the end of the block above, which must have released the lock. The
  // study gets its view back after that, while `panel` still exists.
  EXPECT_EQ(s.study->AddLocks().Count(CAddCommandLocks::kCompareFeatures), 0);
  s.study->SetUI(&s.view);
}

/// A compare session of features by kind.
struct FakeFeature : IZNQCompareFeature {
  FakeFeature(std::wstring n, bool in) : name(std::move(n)), included(in) {}
  std::wstring GetDisplayName() override { return name; }
  bool IsIncluded() override { return included; }
  void SetIncluded(bool in) override { included = in; }
  bool IsMissing() override { return false; }
  std::wstring name;
  bool included;
};

TEST(CompareFeatureCaptions, KindsAreShownInTheirFixedOrderWithTheirCaptions) {
  EXPECT_EQ(CompareFeatureKindsShown(),
            (std::vector<int>{19, 17, 1, 2, 18, 14, 3, 4, 5, 6, 20, 7, 8, 9, 10, 11, 12, 15, 16}));
  // 13 and 99 are not in the list of shown kinds and fall back to 15040, which is also the caption
  // of kind 3. An unknown kind thus gets a caption instead of failing.
  const std::pair<int, int> captions[] = {{19, 47615}, {17, 2187}, {3, 15040}, {4, 15041}, {13, 15040},
                                          {16, 17201}, {99, 15040}};
  for (const auto& [kind, id] : captions) EXPECT_EQ(GetCompareFeatureCaptionId(kind), id) << kind;
}

// ---------------------------------------------------------------------------------------------
// The experiment-count flyouts of the scenario tab.

struct OptionsCase {
  StudyOnHeadlessView s;
  PanesView panel;
  // Sets up two varied parameters, A and B with two values each, and the constant C, which must
  // not count when a number of experiments is worked out. The panel and the mode are in place
  // before a test activates the scenario tab, which opens the options flyout of that mode.
  explicit OptionsCase(VaristadMode mode) {
    s.study->SetUI(&panel);
    s.study->SetStudyMode(mode);
    auto constant = Discrete(L"C", {4});
    constant->ChangeVariationKind(vtConst);
    for (const auto& p : std::vector<boost::shared_ptr<CParameter>>{Discrete(L"A", {1, 2}), Discrete(L"B", {3, 4}),
                                                                     constant})
      s.definition().AddParameter(p);
  }
  // Changing to the input tab closes an options flyout that is still open, while its panel is
  // still the study's UI. In the opposite order the flyout would close against another view than
  // the one it was built on.
  ~OptionsCase() {
    s.study->OnTabActivated(tabInput);
    s.study->SetUI(&s.view);
  }
  ControlPane& Pane() { return panel.panes[paneScenarios]; }
};

// The same parameters give 10 experiments in two modes and 20 in characterization, which also uses
// a control of its own. The number must reach both the study and the text of the field.
TEST(OptionsFlyouts, OpeningSetsAnUnsetCountFromTheVariedParameters) {
  struct Row {
    VaristadMode mode;
    int count;
    bool characterization;
  };
  for (const Row row : {Row{modeDesignOfExperiments, 10, false}, Row{modeCalibration, 10, false},
                        Row{modeCharacterization, 20, true}}) {
    SCOPED_TRACE(row.mode);
    OptionsCase c(row.mode);
    // Zero stands for "not set yet", the one case in which opening the tab may choose a count.
    c.s.study->SetExperimentCount(0);
    c.s.study->OnTabActivated(tabScenarios);
    EXPECT_EQ(c.s.study->GetExperimentCount(), row.count);
    if (row.characterization) {
      ASSERT_TRUE(c.Pane().characterization);
      EXPECT_EQ(c.Pane().characterization->text, std::to_wstring(row.count));
    } else {
      ASSERT_TRUE(c.Pane().experiments);
      EXPECT_EQ(c.Pane().experiments->text, std::to_wstring(row.count));
    }
    EXPECT_FALSE(c.Pane().Visible(flyout_button::kOk));
    EXPECT_FALSE(c.Pane().Visible(flyout_button::kCancel));
    // Any other count is the user's. Activating the tab again must not replace 33 with the 10 or
    // 20 it would choose by itself.
    c.s.study->SetExperimentCount(33);
    c.s.study->OnTabActivated(tabScenarios);
    EXPECT_EQ(c.s.study->GetExperimentCount(), 33) << "a set count is kept";
  }
}

// Three entries, three outcomes: "7" is stored, "0" is refused with a message and the field set to
// 1, and "seven" is passed over without a word. The study keeps 7 through the last two.
TEST(OptionsFlyouts, CommittedCountsAreStoredAndZeroIsRefused) {
  OptionsCase c(modeDesignOfExperiments);
  c.s.study->OnTabActivated(tabScenarios);
  ASSERT_TRUE(c.Pane().experiments);
  auto& control = *c.Pane().experiments;
  control.UserEnter(L"7");
  EXPECT_EQ(c.s.study->GetExperimentCount(), 7);
  // Messages must go to the panel that is now the study's UI. The headless view it had before is
  // checked to have received none.
  EXPECT_TRUE(c.s.view.messages.empty());
  const std::size_t before = c.panel.messages.size();
  control.UserEnter(L"0");
  EXPECT_EQ(c.s.study->GetExperimentCount(), 7);
  // After the refusal the field shows 1, the smallest count allowed, while the study still holds
  // 7. Field and study differ until the next valid entry.
  EXPECT_EQ(control.text, L"1");
  ASSERT_EQ(c.panel.messages.size(), before + 1);
  EXPECT_NE(c.panel.messages.back().text.find(FlyoutText(32338).str()), std::wstring::npos);
  control.UserEnter(L"seven");
  EXPECT_EQ(c.panel.messages.size(), before + 1) << "text that is no count is passed over";
  EXPECT_EQ(c.s.study->GetExperimentCount(), 7);
}

TEST(OptionsFlyouts, ManyExperimentsAskFirst) {
  OptionsCase c(modeDesignOfExperiments);
  c.s.study->OnTabActivated(tabScenarios);
  auto& control = *c.Pane().experiments;
  // Yes/no questions are answered with No from here on, so a run that asks is a run that does not
  // happen. The run with 6 experiments can therefore succeed only because no question is put.
  c.panel.policy.AnswerAll(mboYesNo, mbrNo);
  // 201 is the first count above the limit of 200. Entering it asks nothing; the question comes
  // when the run is started.
  control.UserEnter(L"201");
  const int rows = c.s.table().GetScenarioCount();
  const std::size_t before = c.panel.messages.size();
  EXPECT_FALSE(control.UserRun());
  ASSERT_EQ(c.panel.messages.size(), before + 1);
  EXPECT_EQ(c.panel.messages.back().text, FlyoutText(32337).str());
  EXPECT_EQ(c.s.table().GetScenarioCount(), rows) << "no answer, no experiments";
  control.UserEnter(L"6");
  EXPECT_TRUE(control.UserRun());
  EXPECT_EQ(c.panel.messages.size(), before + 1) << "200 and fewer ask nothing";
}

TEST(OptionsFlyouts, ObjectiveFlyoutFromTheOptionsBringsThemBack) {
  OptionsCase c(modeDesignOfExperiments);
  // The goal has to be there before the flyouts open, since the objective takes its responses from
  // the study's goals.
  c.s.definition().AddGoal(Goal(L"Tmax"));
  c.s.study->OnTabActivated(tabScenarios);
  ASSERT_TRUE(c.Pane().experiments);
  // The callback reports through this flag that the controller has dealt with the request. It
  // starts as false, so a callback that does nothing is noticed.
  bool handled = false;
  c.Pane().experiments->optimize(handled);
  EXPECT_TRUE(handled);
  ASSERT_NE(dynamic_cast<CCreateObjectiveFunctionFlyoutDlg*>(c.s.study->GetOpenFlyout()), nullptr);
  ASSERT_TRUE(c.Pane().objective);
  ASSERT_TRUE(c.Pane().objective->record);
  // The pointers are compared, not the contents: a copy with equal values would pass a comparison
  // of contents, but the user's edits would then never reach the study.
  EXPECT_EQ(c.Pane().objective->record.get(), c.s.study->GetObjectiveRecord().get())
      << "the control edits the study's own record";
  EXPECT_EQ(c.Pane().objective->record->names, (std::vector<std::wstring>{L"Tmax"})) << "the responses are the goals";
  EXPECT_TRUE(c.Pane().Visible(flyout_button::kOk));
  // OK closes the objective flyout, and because it was opened from the options, the options open
  // again in its place.
  ASSERT_TRUE(c.Pane().Click(flyout_button::kOk));
  EXPECT_NE(dynamic_cast<CEditExperimentsOptionsFlyoutDlg*>(c.s.study->GetOpenFlyout()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The goal editors.

struct GoalCase {
  StudyOnHeadlessView s;
  PanesView panel;
  boost::shared_ptr<CGoal> goal = Goal(L"Tmax");
  GoalCase() {
    s.study->SetUI(&panel);
    s.definition().AddGoal(goal);
  }
  ~GoalCase() { s.study->SetUI(&s.view); }
  ControlPane& Pane() { return panel.panes[paneOutput]; }
  // Formats a value as the goal itself would show it. Tests fill the fields with this text instead
  // of a plain number, so that reading it back in the display units gives the value they meant.
  std::wstring Text(double value) {
    CZNQString text;
    goal->FormatValue(value, true, text);
    return text.str();
  }
};

// The lower limit starts switched off at 1, the upper switched on at 9. The test goes through
// equal limits, crossed limits, an unreadable text in a disabled field and one in an enabled
// field; of these, the equal limits and the unreadable enabled text are refused.
TEST(GoalFlyouts, ConstraintsCommitOnlyConsistentLimits) {
  GoalCase c;
  c.goal->constraint1 = 1;
  c.goal->constraint2 = 9;
  c.goal->constraint2On = true;
  CEditGoalConstraintsFlyoutDlg flyout(c.s.study.get(), L"Limits", c.goal, paneOutput);
  ASSERT_EQ(c.Pane().checks.size(), 2u);
  ASSERT_EQ(c.Pane().spins.size(), 2u);
  auto& lowerBox = *c.Pane().checks[0];
  auto& lower = *c.Pane().spins[0];
  auto& upper = *c.Pane().spins[1];
  EXPECT_EQ(lower.icon, 10);
  EXPECT_EQ(upper.icon, 11);
  EXPECT_FALSE(lower.enabled) << "an unchecked limit's field is off";
  EXPECT_TRUE(upper.enabled);
  lowerBox.UserClick();
  EXPECT_TRUE(lower.enabled);

  CZNQString message;
  // 9 against 9 is refused, whereas 12 against 9 is accepted a few lines below. The check is for
  // equality, not for order, so do not tighten it to "lower below upper".
  lower.text = c.Text(9);
  EXPECT_FALSE(flyout.Apply(message)) << "equal limits";
  EXPECT_TRUE(message.IsEmpty());
  lower.text = c.Text(12);
  ASSERT_TRUE(flyout.Apply(message)) << "a lower limit above the upper one is the user's choice";
  EXPECT_DOUBLE_EQ(c.goal->constraint1, 12);
  EXPECT_TRUE(c.goal->constraint1On);

  // The second click switches the lower limit off again. Its field is then skipped on reading: the
  // garbage does no harm, and the goal keeps the 12 from the last Apply for when the limit is
  // switched on again.
  lowerBox.UserClick();
  lower.text = L"garbage";
  ASSERT_TRUE(flyout.Apply(message)) << "a disabled limit's text is not read";
  EXPECT_FALSE(c.goal->constraint1On);
  EXPECT_DOUBLE_EQ(c.goal->constraint1, 12) << "and keeps its value";
  // The upper limit is still on, so the same text is read here and Apply has to refuse it.
  upper.text = L"garbage";
  EXPECT_FALSE(flyout.Apply(message));
}

// A change of the target goal's optimisation data re-sends its row to the criteria list.
TEST(GoalFlyouts, ACriterionChangeResendsTheTargetGoalsCriteriaRow) {
  StudyOnHeadlessView s;
  const boost::shared_ptr<CGoal> goal = Goal(L"Tmax");
  s.definition().AddCriterion(goal);
  ASSERT_EQ(s.view.criteria.goals.size(), 1u);
  EXPECT_EQ(s.view.criteria.goals[0].constraints.str(), L"No constraints");
  // The fields are written directly on the goal, which by itself tells the list nothing;
  // OnCriterionChanged is what sends the row again.
  goal->constraint1 = 5;
  goal->constraint1On = true;
  s.study->OnCriterionChanged(goal);
  VaristadCriteriaRow expected;
  goal->GetCriteriaRow(expected);
  // Guards the comparison below: if the goal's own row still said "No constraints", an old row in
  // the list would match it and the test would prove nothing.
  EXPECT_NE(expected.constraints.str(), L"No constraints");
  EXPECT_EQ(s.view.criteria.goals[0].constraints.str(), expected.constraints.str());
}

// A table of target values is laid over the values of a parameter, so without one Apply must
// refuse. A constant target needs none, and applying it drops the parameter the goal still had.
TEST(GoalFlyouts, TargetValueOfATableNeedsItsParameter) {
  GoalCase c;
  c.goal->targetType = TARGET_TABLE;
  c.goal->deviation = 0.5;
  {
    CEditGoalTargetValueFlyoutDlg flyout(c.s.study.get(), L"Target", c.goal, paneOutput);
    ASSERT_EQ(c.Pane().spins.size(), 2u);
    auto& target = *c.Pane().spins[0];
    EXPECT_TRUE(target.readOnly);
    EXPECT_EQ(target.text, FlyoutText(14032).str());
    CZNQString message;
    EXPECT_FALSE(flyout.Apply(message)) << "no parameter to hold the table";
  }
  // The pane keeps adding fields at the end. Without clearing, index 0 would still be the field of
  // the flyout that has just been destroyed.
  c.Pane().spins.clear();
  c.goal->targetType = TARGET_CONSTANT;
  c.goal->targetParameter = Discrete(L"A", {1});
  CEditGoalTargetValueFlyoutDlg flyout(c.s.study.get(), L"Target", c.goal, paneOutput);
  auto& target = *c.Pane().spins[0];
  EXPECT_FALSE(target.readOnly);
  target.text = c.Text(42);
  CZNQString message;
  ASSERT_TRUE(flyout.Apply(message));
  EXPECT_DOUBLE_EQ(c.goal->targetConstant, 42);
  // The deviation was not touched in the flyout, so it must come through Apply unchanged from the
  // 0.5 set at the start.
  EXPECT_DOUBLE_EQ(c.goal->deviation, 0.5);
  EXPECT_FALSE(c.goal->targetParameter) << "a constant target stands over no parameter";
}

// Edits in this flyout go straight into the goal as a preview, so closing without OK has to put
// the earlier bounds back. The block's end destroys the flyout without Apply, and the checks after
// it look at the restored goal.
TEST(GoalFlyouts, BoundsPreviewAtOnceAndComeBackWithoutOk) {
  GoalCase c;
  c.goal->upperBound = 80;
  c.goal->upperBoundOn = true;
  c.goal->constraint1On = true;
  {
    CEditOptimizationParameterBoundsFlyoutDlg flyout(c.s.study.get(), L"Bounds", c.goal);
    ASSERT_TRUE(c.Pane().combo);
    ASSERT_EQ(c.Pane().spins.size(), 2u);
    auto& list = *c.Pane().combo;
    auto& lower = *c.Pane().spins[0];
    auto& upper = *c.Pane().spins[1];
    EXPECT_EQ(list.items.size(), 4u);
    EXPECT_EQ(list.selected, 2) << "only the upper bound is set";
    EXPECT_TRUE(lower.text.empty());
    EXPECT_FALSE(upper.text.empty());
    EXPECT_FALSE(lower.enabled);
    EXPECT_TRUE(upper.enabled);

    // Row 3 makes the lower field usable. It is empty, so the arrow has no number to step from and
    // sets 1.
    list.UserSelect(3);
    lower.up();
    EXPECT_TRUE(c.goal->lowerBoundOn) << "an arrow on an empty field applies 1 at once";
    EXPECT_DOUBLE_EQ(c.goal->lowerBound, 1);
    EXPECT_FALSE(c.goal->constraint1On) << "bounds switch the goal-optimisation limits off";
    // Row 0 takes both bounds off in the goal at once. The upper bound of 80 must survive this,
    // since it is expected back after closing.
    list.UserSelect(0);
    EXPECT_FALSE(c.goal->lowerBoundOn);
    EXPECT_FALSE(c.goal->upperBoundOn);
  }
  EXPECT_TRUE(c.goal->upperBoundOn) << "closed without OK: the bounds come back";
  EXPECT_DOUBLE_EQ(c.goal->upperBound, 80);
  EXPECT_FALSE(c.goal->lowerBoundOn);
}

// The same preview and restore as for the bounds, here for the kind of objective and its weight.
// The control's kind 1 stands for minimise and 2 for maximise.
TEST(GoalFlyouts, ObjectiveKindComesBackWithoutOk) {
  GoalCase c;
  c.goal->objective = OBJECTIVE_MINIMIZE;
  c.goal->weight = 1.5;
  {
    CEditOptimizationParameterTargetValueFlyoutDlg flyout(c.s.study.get(), L"Objective", c.goal);
    auto& control = *c.Pane().optimize;
    EXPECT_EQ(control.kind, 1);
    EXPECT_DOUBLE_EQ(control.importance, 1.5);
    // Writing to the fake control's fields alerts nobody. The call of changed() plays the user's
    // edit and carries kind and importance to the goal together.
    control.kind = 2;
    control.importance = 1.25;
    control.changed();
    EXPECT_EQ(c.goal->objective, OBJECTIVE_MAXIMIZE);
    EXPECT_DOUBLE_EQ(c.goal->weight, 1.25);
  }
  EXPECT_EQ(c.goal->objective, OBJECTIVE_MINIMIZE);
  EXPECT_DOUBLE_EQ(c.goal->weight, 1.5);
}

TEST(SpinEditBindings, IntegerFieldsTakeWholeNumbersOnly) {
  Log log;
  ControlPane pane(log, "pane");
  CSpinEdit_IntegerParam field;
  ASSERT_TRUE(field.Create(&pane, 2, L"n"));
  auto& edit = *pane.spins[0];
  // A blank in front is accepted and dropped from the shown text. A blank behind the number is
  // refused, like a letter or an empty field, so the two sides are not treated alike.
  const std::pair<const wchar_t*, const wchar_t*> rows[] = {{L"12", L"12"}, {L" 12", L"12"}};
  for (const auto& [typed, shown] : rows) {
    edit.UserEnter(typed);
    EXPECT_EQ(edit.text, shown);
    EXPECT_FALSE(edit.invalid);
  }
  for (const wchar_t* typed : {L"12 ", L"12a", L""}) {
    edit.UserEnter(typed);
    EXPECT_TRUE(edit.invalid) << platform::ToUtf8(typed);
  }
  // The arrow goes below zero: the field itself has no lower limit, so a caller that needs
  // positive numbers has to check for them.
  edit.UserEnter(L"0");
  edit.down();
  EXPECT_EQ(edit.text, L"-1");
}

// ---------------------------------------------------------------------------------------------
// The compare features, the objective's optimum and the characterization's commands, on studies
// the stand-in core has solved.

/// A study of the examples loaded on its document and solved, its panel with scriptable panes.
class SolvedStudyFlyouts : public StandinPanelTest {
 protected:
  // Works on copies in the test's own folder, so that loading, running and exporting leave the
  // examples as they are. The study is loaded and run with the scriptable panel already in place,
  // and a test starts with its rows solved.
  void Open(const char* document, const char* studyFile) {
    fs::copy(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin" / document, dir / "doc",
             fs::copy_options::recursive);
    fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/studies" / studyFile, dir / studyFile);
    standin::CoreOptions options;
    options.mode = standin::SolverMode::kInline;
    ASSERT_NO_FATAL_FAILURE(OpenPanel(dir / "doc", L"Study", options));
    study->SetUI(&panel);
    // File questions are answered from `files` from here on. It is set up before the study is
    // loaded and run, so no dialog can wait for a user.
    driver = std::make_unique<ScopedModalDriver>(files);
    ASSERT_EQ(study->OnUnitsChanged(), 0);
    std::wstring why;
    ASSERT_TRUE(study->LoadStudyFile(platform::WidePath(dir / studyFile), why)) << platform::ToUtf8(why);
    ASSERT_EQ(study->RunCommand(L"run", platform::WidePath(dir / "run.txt").c_str(), 0), 0)
        << panel.progressText;
    // Loading and running may have shown messages. Clearing them lets the tests compare the whole
    // list with what their own steps brought up.
    panel.messages.clear();
  }
  // Goes backwards through Open: the dialog answers first, then the panel, then the base class,
  // which takes the study down. The check for null covers an Open that failed before there was a
  // study.
  void TearDown() override {
    driver.reset();
    if (study) study->ReleaseUI();
    StandinPanelTest::TearDown();
  }
  ControlPane& Pane(int pane) { return panel.panes[pane]; }
  std::vector<std::wstring> Messages() const {
    std::vector<std::wstring> out;
    for (const auto& m : panel.messages) out.push_back(m.text);
    return out;
  }

  PanesView panel;
  // Shared between the fixture and the driver: a test adds its answers here and reads the requests
  // that were made, while the driver serves from the same object.
  std::shared_ptr<FileAnswers> files = std::make_shared<FileAnswers>();
  std::unique_ptr<ScopedModalDriver> driver;
};

TEST_F(SolvedStudyFlyouts, TheCompareFeatureFlyoutOffersWhatIsLeftOutAndIncludesOnlyWhatIsChecked) {
  ASSERT_NO_FATAL_FAILURE(Open("heatsink", "doe-3x3.qjps"));
  const auto session = study->GetCompareSession();
  ASSERT_TRUE(session);
  // Everything compared already: the user is told, and nothing opens.
  study->OnButton(btnAddCompareFeatures);
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{ControllerText(controller_strings::kNothingToAdd).str()});
  // The goal plot and the results export left out.
  for (int kind : {12, 16})
    for (const auto& feature : session->GetFeatures(kind)) feature->SetIncluded(false);
  study->OnButton(btnAddCompareFeatures);
  ASSERT_NE(dynamic_cast<CAddCompareFeatureFlyoutDlg*>(study->GetOpenFlyout()), nullptr);
  ControlPane& pane = Pane(paneOutput);
  ASSERT_TRUE(pane.features);
  // Two kinds were left out, so there are two groups. 12 comes before 16 as in the fixed order of
  // the kinds shown, and the picked feature is from the second group, so taking the first group by
  // mistake would be noticed.
  ASSERT_EQ(pane.features->groups.size(), 2u);
  EXPECT_EQ(pane.features->groups[0].name, FlyoutText(GetCompareFeatureCaptionId(12)));
  EXPECT_EQ(pane.features->groups[1].name, FlyoutText(GetCompareFeatureCaptionId(16)));
  ASSERT_EQ(pane.features->groups[1].features.size(), 1u);
  const std::wstring picked = pane.features->groups[1].features[0].name.str();
  pane.features->checked[picked] = true;
  ASSERT_TRUE(pane.Click(flyout_button::kOk));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  EXPECT_TRUE(session->GetFeatures(16).at(0)->IsIncluded()) << "the checked feature is compared";
  EXPECT_FALSE(session->GetFeatures(12).at(0)->IsIncluded()) << "the unchecked one stays out";
  // The output tab lists the compared features.
  std::vector<std::wstring> rows;
  for (const auto& row : panel.output.features) rows.push_back(row.name.str());
  EXPECT_EQ(rows, std::vector<std::wstring>{picked});
}

// The objective flyout is reached as a user would reach it, through the optimise command of the
// experiment options. It stays open after an optimisation, so the same callback can be used twice.
TEST_F(SolvedStudyFlyouts, EachOptimiseOfTheObjectiveAddsItsOptimumAsARow) {
  ASSERT_NO_FATAL_FAILURE(Open("heatsink", "doe-3x3.qjps"));
  study->OnTabActivated(tabScenarios);
  ControlPane& pane = Pane(paneScenarios);
  ASSERT_TRUE(pane.experiments);
  bool handled = false;
  pane.experiments->optimize(handled);
  ASSERT_TRUE(pane.objective);
  CScenarioTable& table = study->GetScenarioTable();
  // The count before optimising is also the index of the first new row, as rows are added at the
  // end. `table` is a reference, so later counts show the change.
  const int rows = table.GetScenarioCount();
  pane.objective->optimize();
  ASSERT_EQ(table.GetScenarioCount(), rows + 1)
      << (Messages().empty() ? "" : platform::ToUtf8(Messages().back()));
  // The optimum lies in the design's ranges and carries the goals the surfaces predict.
  const ScenarioPtr optimum = table.GetScenario(rows);
  const double power = ValueOf(optimum, 0);
  // The first parameter varies from 5 to 15 in this design. The small tolerance allows for
  // rounding when the optimum lies on the edge of the range.
  EXPECT_GE(power, 5 - 1e-9);
  EXPECT_LE(power, 15 + 1e-9);
  ASSERT_GE(optimum->goalValues.size(), 1u);
  EXPECT_NE(optimum->goalValues[0]->state, 0);
  pane.objective->optimize();
  EXPECT_EQ(table.GetScenarioCount(), rows + 2) << "a second optimum, a second row";
}

// Follows the commands from refusal to success: export without surfaces, build with one row
// unsolved, build with all rows solved, export again. `errors` of the response surface is the sign
// used: empty means that nothing was built.
TEST_F(SolvedStudyFlyouts, SurfacesAreBuiltOnlyWhenEveryRowIsSolvedAndExportedOnlyOnceBuilt) {
  ASSERT_NO_FATAL_FAILURE(Open("heatsink-component", "characterise-inlet.qjps"));
  ASSERT_EQ(study->GetStudyMode(), modeCharacterization);
  study->OnTabActivated(tabScenarios);
  ControlPane& pane = Pane(paneScenarios);
  ASSERT_TRUE(pane.characterization);
  CScenarioTable& table = study->GetScenarioTable();
  const int total = table.GetScenarioCount();
  ASSERT_GE(total, 2);

  // Export before any surface: told so, no file is asked for.
  pane.characterization->exporting();
  EXPECT_EQ(Messages(), std::vector<std::wstring>{FlyoutText(options_text::kNoSurfaces).str()});
  EXPECT_TRUE(files->requests.empty());

  // One row not solved: told how many are, nothing is built.
  panel.messages.clear();
  // The status alone is changed; the row keeps its results. That is why setting it back to kSolved
  // further down is enough to build, with no new run.
  table.GetScenario(1)->status = kNotCalculated;
  pane.characterization->build();
  ASSERT_EQ(panel.messages.size(), 1u);
  std::wstring expected = FlyoutText(options_text::kNotSolved).str();
  wchar_t formatted[512];
  // The text holds two number places, the solved rows and all rows. With one row marked as
  // unsolved these are total - 1 and total.
  std::swprintf(formatted, 512, expected.c_str(), total - 1, total);
  EXPECT_EQ(panel.messages[0].text, formatted);
  EXPECT_TRUE(table.GetResponseSurface().errors.empty());

  // Every row solved: the surfaces are built, and the export asks where the component goes.
  panel.messages.clear();
  table.GetScenario(1)->status = kSolved;
  pane.characterization->build();
  EXPECT_FALSE(table.GetResponseSurface().errors.empty());
  // The answer is queued before the export, which asks for its file during the call.
  files->answers.push_back(platform::WidePath(dir / "inlet.veynarm"));
  pane.characterization->exporting();
  ASSERT_EQ(files->requests.size(), 1u);
  EXPECT_TRUE(files->requests[0].save);
  EXPECT_TRUE(fs::is_regular_file(dir / "inlet.veynarm"));
}

// The surfaces need more solved rows than the component has inputs: as many rows as inputs is
// refused with the count, one row more is built.
TEST_F(SolvedStudyFlyouts, SurfacesNeedOneSolvedRowMoreThanTheComponentHasInputs) {
  ASSERT_NO_FATAL_FAILURE(Open("heatsink-component", "characterise-inlet.qjps"));
  study->OnTabActivated(tabScenarios);
  ControlPane& pane = Pane(paneScenarios);
  ASSERT_TRUE(pane.characterization);
  CScenarioTable& table = study->GetScenarioTable();
  rsm::CRsmParameterList::Indices kind1, kind3;
  table.GetRsmParameters().GetKind1And3Indices(kind1, kind3);
  // The inputs are the parameters of kinds 1 and 3 together. With one input, one solved row is too
  // few and two are enough.
  const int inputs = static_cast<int>(kind1.size() + kind3.size());
  ASSERT_GE(inputs, 1);
  ASSERT_GT(table.GetScenarioCount(), inputs + 1);
  while (table.GetScenarioCount() > inputs + 1) table.RemoveScenario(table.GetScenarioCount() - 1, false, true);
  for (int r = 0; r < table.GetScenarioCount(); ++r) ASSERT_EQ(table.GetScenario(r)->status, kSolved);

  // The pointer keeps the row alive after the table has dropped it, with its results and its
  // solved status, so it can be added back without a new run.
  const ScenarioPtr extra = table.GetScenario(table.GetScenarioCount() - 1);
  table.RemoveScenario(table.GetScenarioCount() - 1, false, true);
  ASSERT_EQ(table.GetScenarioCount(), inputs);
  panel.messages.clear();
  pane.characterization->build();
  ASSERT_EQ(panel.messages.size(), 1u) << "as many rows as inputs are too few";
  std::wstring expected = FlyoutText(options_text::kNotSolved).str();
  wchar_t formatted[512];
  // All rows left are solved, so both numbers are the same. The message is about too few rows
  // here, not about an unsolved one.
  std::swprintf(formatted, 512, expected.c_str(), inputs, inputs);
  EXPECT_EQ(panel.messages[0].text, formatted);
  EXPECT_TRUE(table.GetResponseSurface().errors.empty());

  table.AddScenario(extra, true);
  panel.messages.clear();
  pane.characterization->build();
  EXPECT_FALSE(table.GetResponseSurface().errors.empty()) << "one row more than inputs is enough";
}

// The field and the test share one CNumber, so texts and steps are compared in whatever unit the
// converter displays. Values go in and out in base units, and "310 K" must read back as 310.
TEST(SpinEditBindings, AnAbsoluteFieldShowsTheDisplayUnitsAndStepsByItsLastDigit) {
  Log log;
  ControlPane pane(log, "pane");
  const auto number = std::make_shared<CNumber>(znq_units::kind_temperature, znq_units::MakeUnitsConverter());
  CSpinEdit_AbsoluteParam field(number);
  ASSERT_TRUE(field.Create(&pane, 8, L"target"));
  auto& edit = *pane.spins.at(0);
  EXPECT_EQ(edit.icon, 8);
  // A lambda that returns a value cannot use ASSERT_TRUE, which leaves the function with a plain
  // return; EXPECT_TRUE reports the failure and goes on.
  const auto shown = [&](double base) {
    CZNQString text;
    EXPECT_TRUE(number->FormatValue(base, true, text));
    return text.str();
  };
  ASSERT_TRUE(field.SetValue(300));
  EXPECT_EQ(edit.text, shown(300));
  // A value typed in another unit is taken and shown in the display unit.
  edit.UserEnter(L"310 K");
  EXPECT_FALSE(edit.invalid);
  EXPECT_EQ(edit.text, shown(310));
  double value = 0;
  ASSERT_TRUE(field.GetValue(value));
  EXPECT_NEAR(value, 310, 1e-9);
  // One unit of the last displayed digit, in display units, up and down.
  double step = 0;
  ASSERT_TRUE(number->GetStep(step));
  edit.up();
  ASSERT_TRUE(field.GetValue(value));
  EXPECT_NEAR(value, 310 + step, 1e-9);
  // One step down undoes the step up, the second goes below the start: from 310 + step to 310 -
  // step.
  edit.down();
  edit.down();
  ASSERT_TRUE(field.GetValue(value));
  EXPECT_NEAR(value, 310 - step, 1e-9);
  // A refused entry keeps the user's text for correction, and GetValue returns false instead of
  // giving the last good value.
  for (const wchar_t* typed : {L"", L"warm"}) {
    edit.UserEnter(typed);
    EXPECT_TRUE(edit.invalid) << platform::ToUtf8(typed);
    EXPECT_EQ(edit.text, typed) << "left as typed";
    EXPECT_FALSE(field.GetValue(value));
  }
}

// The absolute field above converts a temperature, offset included. For a deviation that would be
// wrong: a difference of 10 has to stay 10 even if the display unit's zero lies elsewhere.
TEST(SpinEditBindings, ARelativeFieldReadsADifferenceWithoutTheUnitsOffset) {
  Log log;
  ControlPane pane(log, "pane");
  const auto number = std::make_shared<CNumber>(znq_units::kind_temperature, znq_units::MakeUnitsConverter());
  CSpinEdit_RelativeParam field(number);
  ASSERT_TRUE(field.Create(&pane, 7, L"deviation"));
  auto& edit = *pane.spins.at(0);
  // The display unit's zero, in base units: the offset that a difference must not carry.
  double zero = 0;
  ASSERT_TRUE(number->ToBaseUnits(zero));
  ASSERT_NE(zero, 0) << "a temperature whose display zero is not the base zero";
  // Adds the offset before formatting so that it cancels out. If degrees Celsius are displayed, 10
  // + 273.15 formats as 10, the text the relative field must show for a difference of 10.
  const auto shown = [&](double difference) {
    CZNQString text;
    EXPECT_TRUE(number->FormatValue(difference + zero, true, text));
    return text.str();
  };
  ASSERT_TRUE(field.SetValue(10));
  EXPECT_EQ(edit.text, shown(10)) << "a difference of 10 shows as 10";
  double value = 0;
  ASSERT_TRUE(field.GetValue(value));
  EXPECT_NEAR(value, 10, 1e-9);
  // Typed in a unit of another size, the difference is converted by size alone.
  edit.UserEnter(L"9 °F");
  EXPECT_FALSE(edit.invalid);
  // 9 degrees Fahrenheit as a difference is 9 × 5/9 = 5 in base units. Had the offset of 32 been
  // taken into account, the result would be a temperature far from 5.
  ASSERT_TRUE(field.GetValue(value));
  EXPECT_NEAR(value, 5, 1e-9);
  EXPECT_EQ(edit.text, shown(5));
  double step = 0;
  ASSERT_TRUE(number->GetStep(step));
  edit.up();
  ASSERT_TRUE(field.GetValue(value));
  EXPECT_NEAR(value, 5 + step, 1e-9);
  edit.UserEnter(L"");
  EXPECT_TRUE(edit.invalid);
  EXPECT_FALSE(field.GetValue(value));
}

}  // namespace
