// The parameter editors on the windowless panel with scriptable panes: the edit protocol with
// kind switches, OK and Cancel, the numeric-field editors and the discrete list.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "flyout_control_fakes.h"
#include "study/controller/flyouts/edit_param_flyouts.h"
#include "study/controller/flyouts/flyout_strings.h"
#include "study/model/complex_parameter.h"
#include "study/model/material.h"
#include "study/model/material_parameter.h"

using namespace controller_test;
using namespace flyout_test;

namespace {

/// A controller on the panel with panes, holding one parameter selected in the list.
class ParameterEditors : public ::testing::Test {
 protected:
  void SetUp() override {
    study->SetUI(&panel);
    panel.selectedParameters = {0};
  }
  void TearDown() override { study->ReleaseUI(); }
  void Hold(const boost::shared_ptr<CNumericParameter>& p) {
    parameter = p;
    study->GetStudyDefinition().AddParameter(p);
  }
  ControlPane& Input() { return panel.panes[paneInput]; }
  FakeSpinEdit& Field(std::size_t i) { return *Input().spins.at(i); }
  /// The text a value shows in the parameter's units.
  std::wstring Shown(double value) const {
    CZNQString text;
    parameter->FormatValue(value, true, text);
    return text.str();
  }
  double Read(const std::wstring& text) const {
    double value = 0;
    EXPECT_TRUE(parameter->ParseValue(text.c_str(), value)) << platform::ToUtf8(text);
    return value;
  }
  void ClickKind(VaristadButton button) {
    const auto toolbar = Input().toolbar;  // the click destroys the flyout that holds it
    ASSERT_TRUE(toolbar);
    Input().spins.clear();  // the next editor's fields only
    toolbar->UserClick(button);
  }
  /// Opens the selected parameter's editor; Field counts its fields from 0.
  void Edit() {
    Input().spins.clear();
    study->OnButton(btnEditParameter);
  }
  bool MessageShown(const CZNQString& text) const {
    for (const auto& m : panel.messages)
      if (m.text == text.str()) return true;
    return false;
  }

  PanesView panel;
  boost::shared_ptr<CParametricStudyDlg> study{new CParametricStudyDlg()};
  boost::shared_ptr<CNumericParameter> parameter;
};

/// A length parameter whose values must lie in [lower, upper].
boost::shared_ptr<CNumericParameter> Limited(CNumericParameter::Type kind, double lower, double upper) {
  auto p = Discrete(L"L", {lower});
  CParameterDefinition def;
  def.Feature = p->Feature;
  def.Parent = p->Parent;
  def.Name = L"L";
  def.Type = 7;
  return CNumericParameter::Create(def, CNumber(znq_units::kind_length, Units()),
                                   {kind, CNumericParameter::INCLUSIVE, lower, CNumericParameter::INCLUSIVE, upper},
                                   lower, vtDiscrete);
}

TEST(EditorKindButtons, EachModeOffersItsKinds) {
  const struct {
    VaristadMode mode;
    std::vector<VaristadButton> buttons;
  } cases[] = {
      {modeWhatIf, {btnVariationDiscrete, btnVariationMinMaxN, btnVariationMinMaxStep, btnVariationStepOut}},
      {modeGoalOptimization, {btnVariationMinMax}},
      {modeExternalOptimizer, {btnVariationMinMax, btnVariationDiscrete}},
      {modeDesignOfExperiments, {btnVariationMinMax, btnVariationDiscrete}},
      {modeCharacterization, {btnVariationMinMax, btnVariationDiscrete}},
      {modeCalibration, {btnVariationMinMax, btnVariationConst}},
      {modeVANTOR, {btnVariationDiscrete, btnVariationVANTORMinMax}},
      {static_cast<VaristadMode>(42), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(VariationKindButtons(c.mode), c.buttons) << c.mode;
}

TEST_F(ParameterEditors, TheEditorLocksTheListShowsItsKindAndEndsTheEditWhenItGoes) {
  Hold(Discrete(L"A", {1, 2, 5}));
  parameter->ChangeVariationKind(vtMinMaxStep);
  Edit();
  auto* editor = dynamic_cast<CEdit_MinMaxStep_ParamFlyoutDlg*>(study->GetOpenFlyout());
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(panel.parameterListEnabled);
  EXPECT_EQ(study->GetEditedParameter(), parameter);
  EXPECT_EQ(study->OpenEditFlyouts(), 1);
  EXPECT_EQ(Input().title, parameter->Name.str());
  ASSERT_TRUE(Input().toolbar);
  EXPECT_EQ(Input().toolbar->Commands(), (std::vector<int>{23, 24, 25, 26}));
  for (const auto& b : Input().toolbar->buttons) EXPECT_EQ(b.style, 2);
  EXPECT_TRUE(Input().toolbar->checked[btnVariationMinMaxStep]);
  ASSERT_EQ(Input().spins.size(), 3u);

  ASSERT_TRUE(Input().Click(flyout_button::kCancel));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  EXPECT_TRUE(panel.parameterListEnabled);
  EXPECT_FALSE(study->GetEditedParameter());
  EXPECT_EQ(study->OpenEditFlyouts(), 0);
  EXPECT_TRUE(Input().toolbarRemoved);
  EXPECT_FALSE(study->definitionChanged);
}

TEST_F(ParameterEditors, CancelAfterASwitchRestoresTheFirstKindWithWhatWasTypedInIt) {
  Hold(Discrete(L"A", {1}));
  parameter->SetVariation(boost::make_shared<CVariationMinMaxStep>(0, 1, 0.5));
  Edit();
  Field(1).UserEnter(Shown(4));  // the maximum
  ClickKind(btnVariationMinMaxN);
  ASSERT_NE(dynamic_cast<CEdit_MinMaxN_ParamFlyoutDlg*>(study->GetOpenFlyout()), nullptr);
  EXPECT_EQ(parameter->GetVariationKind(), vtMinMaxN);
  ASSERT_TRUE(Input().Click(flyout_button::kCancel));
  ASSERT_EQ(parameter->GetVariationKind(), vtMinMaxStep);
  double min = 0, max = 0, step = 0;
  boost::dynamic_pointer_cast<CVariationMinMaxStep>(parameter->CloneVariation())->GetSettings(min, max, step);
  EXPECT_DOUBLE_EQ(max, 4);
  EXPECT_FALSE(study->definitionChanged);
  EXPECT_EQ(study->OpenEditFlyouts(), 0);
}

TEST_F(ParameterEditors, ComingBackToAKindShowsWhatWasEnteredForIt) {
  Hold(Discrete(L"A", {1}));
  parameter->SetVariation(boost::make_shared<CVariationMinMaxStep>(0, 1, 0.5));
  Edit();
  Field(0).UserEnter(Shown(-3));
  ClickKind(btnVariationStepOut);
  ClickKind(btnVariationMinMaxStep);
  ASSERT_NE(dynamic_cast<CEdit_MinMaxStep_ParamFlyoutDlg*>(study->GetOpenFlyout()), nullptr);
  EXPECT_DOUBLE_EQ(Read(Field(0).text), -3);
}

TEST_F(ParameterEditors, AnUnreadableFieldDoesNotStopTheSwitchButIsNotKept) {
  Hold(Discrete(L"A", {1}));
  parameter->SetVariation(boost::make_shared<CVariationMinMaxStep>(0, 1, 0.5));
  Edit();
  Field(1).UserEnter(L"not a number");
  ClickKind(btnVariationMinMaxN);
  EXPECT_EQ(parameter->GetVariationKind(), vtMinMaxN);
  ClickKind(btnVariationMinMaxStep);
  // Nothing was kept for the first kind: its editor starts from a fresh variation.
  EXPECT_NE(Field(1).text, L"not a number");
  EXPECT_FALSE(Field(1).invalid);
  ASSERT_TRUE(Input().Click(flyout_button::kCancel));
  double min = 0, max = 0, step = 0;
  boost::dynamic_pointer_cast<CVariationMinMaxStep>(parameter->CloneVariation())->GetSettings(min, max, step);
  EXPECT_DOUBLE_EQ(max, 1);
}

TEST_F(ParameterEditors, OkAfterLeavingTheConstantSetsBothMarks) {
  Hold(Discrete(L"A", {1}));
  parameter->SetVariation(boost::make_shared<CVariationConst>(2.0));
  Edit();
  ClickKind(btnVariationMinMaxN);
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  EXPECT_EQ(parameter->GetVariationKind(), vtMinMaxN);
  EXPECT_TRUE(study->definitionChanged);
  EXPECT_TRUE(study->constantChanged);
}

TEST_F(ParameterEditors, OkWithoutAKindChangeSetsOnlyTheDefinitionMark) {
  Hold(Discrete(L"A", {1}));
  parameter->SetVariation(boost::make_shared<CVariationMinMax>(0.0, 1.0));
  Edit();
  Field(1).UserEnter(Shown(7));
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  EXPECT_TRUE(study->definitionChanged);
  EXPECT_FALSE(study->constantChanged);
  double min = 0, max = 0;
  boost::dynamic_pointer_cast<CVariationMinMax>(parameter->CloneVariation())->GetSettings(min, max);
  EXPECT_DOUBLE_EQ(max, 7);
}

TEST_F(ParameterEditors, TheEngineRangeKeepsNumberAndStepInStep) {
  const struct {
    const wchar_t* field;  // "n" or "step"
    double typed;
    double nBefore;
    int nAfter;
    double stepAfter;
  } cases[] = {
      {L"n", 2, 5, 3, 5.0},           // never fewer than three values
      {L"step", 3, 5, 4, 10.0 / 3},   // floor(10/3 + 0.5) = 3 intervals
      {L"step", 0, 5, 5, 2.5},        // no usable step: the number decides
      {L"step", -1, 6, 6, 2.0},
      {L"step", 1e-300, 5, kMaxVariationValues + 1, 10.0 / kMaxVariationValues},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.field) + " " + std::to_string(c.typed));
    ParameterEditors::TearDown();
    study.reset(new CParametricStudyDlg());
    ParameterEditors::SetUp();
    Hold(Discrete(L"A", {1}));
    parameter->SetVariation(boost::make_shared<CVariationVANTORMinMax>(0, 10, 5, static_cast<int>(c.nBefore)));
    Edit();
    ASSERT_EQ(Input().spins.size(), 5u);
    if (std::wstring(c.field) == L"n")
      Field(3).UserEnter(std::to_wstring(static_cast<int>(c.typed)));
    else
      Field(4).UserEnter(Shown(c.typed));
    EXPECT_EQ(Field(3).text, std::to_wstring(c.nAfter));
    EXPECT_NEAR(Read(Field(4).text), c.stepAfter, 1e-3 * c.stepAfter);
    study->GetStudyDefinition().RemoveParameter(0);
  }
}

// The engine range's minimum, maximum and baseline are checked against the parameter's limits;
// its number of values is a count and is not: a parameter limited to [0, 1] takes 101 values.
TEST_F(ParameterEditors, TheEngineRangeChecksItsValuesNotItsCount) {
  const struct {
    double min, max, baseline;
    bool accepted;
  } cases[] = {
      {0.1, 0.9, 0.5, true},
      {0.1, 1.5, 0.5, false},
      {-0.5, 0.9, 0.5, false},
      {0.1, 0.9, 2.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max) + " " + std::to_string(c.baseline));
    ParameterEditors::TearDown();
    study.reset(new CParametricStudyDlg());
    ParameterEditors::SetUp();
    Hold(Limited(CNumericParameter::REAL, 0, 1));
    parameter->SetVariation(boost::make_shared<CVariationVANTORMinMax>(0.2, 0.8, 0.5, 101));
    Edit();
    ASSERT_EQ(Input().spins.size(), 5u);
    Field(0).UserEnter(Shown(c.min));
    Field(1).UserEnter(Shown(c.max));
    Field(2).UserEnter(Shown(c.baseline));
    Field(3).UserEnter(L"101");
    ASSERT_TRUE(Input().Click(flyout_button::kOk));
    EXPECT_EQ(study->GetOpenFlyout() == nullptr, c.accepted);
    EXPECT_EQ(MessageShown(FlyoutText(edit_flyout_text::kValueRefused)), !c.accepted);
    double min = 0, max = 0, baseline = 0;
    int n = 0;
    boost::dynamic_pointer_cast<CVariationVANTORMinMax>(parameter->CloneVariation())->GetSettings(min, max, baseline, n);
    EXPECT_DOUBLE_EQ(min, c.accepted ? c.min : 0.2);
    EXPECT_EQ(n, 101);
    if (study->GetOpenFlyout() != nullptr) {
      ASSERT_TRUE(Input().Click(flyout_button::kCancel));
    }
    study->GetStudyDefinition().RemoveParameter(0);
  }
}

TEST_F(ParameterEditors, ASingleValueRangeWarnsAndStillCloses) {
  Hold(Discrete(L"A", {1}));
  parameter->SetVariation(boost::make_shared<CVariationMinMaxN>(0, 1, 3));
  Edit();
  Field(2).UserEnter(L"1");
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  ASSERT_EQ(panel.messages.size(), 1u);
  double min = 0, max = 0;
  int n = 0;
  boost::dynamic_pointer_cast<CVariationMinMaxN>(parameter->CloneVariation())->GetSettings(min, max, n);
  EXPECT_EQ(n, 1);
}

TEST_F(ParameterEditors, RefusedSettingsKeepTheEditorOpenAndTheVariationUntouched) {
  // A constant outside the limits: the check of the copy refuses it.
  Hold(Limited(CNumericParameter::REAL, 0, 1));
  parameter->SetVariation(boost::make_shared<CVariationConst>(0.5));
  Edit();
  Field(0).UserEnter(Shown(3));
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  ASSERT_NE(study->GetOpenFlyout(), nullptr);
  EXPECT_TRUE(MessageShown(FlyoutText(edit_flyout_text::kValueRefused)));
  double value = 0;
  boost::dynamic_pointer_cast<CVariationConst>(parameter->CloneVariation())->GetValue(value);
  EXPECT_DOUBLE_EQ(value, 0.5);

  // Steps around a value with no step counts: the setter's own refusal.
  ASSERT_TRUE(Input().Click(flyout_button::kCancel));
  panel.messages.clear();
  parameter->SetVariation(boost::make_shared<CVariationStepOut>(0.5, 0.1, 1, 1));
  Edit();
  Field(1).UserEnter(L"0");
  Field(2).UserEnter(L"0");
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  EXPECT_NE(study->GetOpenFlyout(), nullptr);
  EXPECT_EQ(panel.messages.size(), 1u);
}

TEST_F(ParameterEditors, TheListRewritesCommittedRowsSortsAndRefusesValuesOutsideTheLimits) {
  Hold(Limited(CNumericParameter::INTEGER, 0, 20));
  parameter->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{10, 2}));
  Edit();
  auto* editor = dynamic_cast<CEdit_Discrete_ParamFlyoutDlg*>(study->GetOpenFlyout());
  ASSERT_NE(editor, nullptr);
  FakeListEdit& list = *Input().list;
  EXPECT_EQ(list.rows, (std::vector<std::wstring>{Shown(10), Shown(2)}));
  EXPECT_EQ(Input().toolbar->Commands().back(), btnSortValues);
  EXPECT_TRUE(Input().toolbar->checked[btnVariationDiscrete]);

  // A bare number comes back in the parameter's units.
  EXPECT_TRUE(list.UserCommit(2, L"7"));
  EXPECT_EQ(list.rows[2], Shown(7));
  // Outside the limits: the limits text once, the row as it was.
  EXPECT_FALSE(list.UserCommit(2, L"70"));
  EXPECT_EQ(list.rows[2], Shown(7));
  ASSERT_EQ(panel.messages.size(), 1u);
  EXPECT_EQ(panel.messages[0].text, parameter->GetLimitsText().str());

  // The sort: no leading number counts as 0, ties keep their order.
  list.rows = {L"10", L"2 a", L"word", L"2.0 b"};
  Input().toolbar->UserClick(btnSortValues);
  EXPECT_EQ(list.rows, (std::vector<std::wstring>{L"word", L"2 a", L"2.0 b", L"10"}));
  EXPECT_EQ(study->GetOpenFlyout(), editor);

  list.rows = {Shown(3), L"junk", Shown(1)};
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  const auto values = parameter->CloneVariation()->GetValues();
  EXPECT_EQ(std::vector<double>(values.begin(), values.end()), (std::vector<double>{3, 1}));
}

TEST_F(ParameterEditors, AnEmptyListIsRefusedWithItsMessage) {
  Hold(Discrete(L"A", {1, 2}));
  Edit();
  Input().list->rows.clear();
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  EXPECT_NE(study->GetOpenFlyout(), nullptr);
  EXPECT_TRUE(MessageShown(FlyoutText(edit_flyout_text::kNoValues)));
  EXPECT_EQ(parameter->GetValueCount(), 2);
}

}  // namespace

namespace {

/// A database: "QJ Defined Metals" (Copper, "User Defined Alloy"), "User Defined" (Copper
/// again), and Steel at the top.
struct MaterialBase {
  boost::shared_ptr<CMaterialGroup> root = boost::make_shared<CMaterialGroup>(L"", boost::weak_ptr<CMaterialGroup>(), 5);
  boost::shared_ptr<CMaterialGroup> metals = boost::make_shared<CMaterialGroup>(L"QJ Defined Metals", root, 5);
  boost::shared_ptr<CMaterialGroup> mine = boost::make_shared<CMaterialGroup>(L"User Defined", root, 5);
  boost::shared_ptr<CMaterial> copper = boost::make_shared<CMaterial>(L"Copper", L"{CU}", metals);
  boost::shared_ptr<CMaterial> alloy = boost::make_shared<CMaterial>(L"User Defined Alloy", L"{AL}", metals);
  boost::shared_ptr<CMaterial> myCopper = boost::make_shared<CMaterial>(L"Copper", L"{CU2}", mine);
  boost::shared_ptr<CMaterial> steel = boost::make_shared<CMaterial>(L"Steel", L"{ST}", root);
  /// kind: the category the folders are filed under.
  explicit MaterialBase(int kind = 5) {
    root->AddSubGroup(metals, kind);
    root->AddSubGroup(mine, kind);
    metals->AddMaterial(copper);
    metals->AddMaterial(alloy);
    mine->AddMaterial(myCopper);
    root->AddMaterial(steel);
  }
  boost::shared_ptr<CMaterialParameter> Parameter(std::initializer_list<boost::shared_ptr<CMaterial>> list) {
    CParameterDefinition def;
    def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"), L"{F-M}", L"Body");
    def.Name = L"Material";
    def.Type = 5;
    return boost::make_shared<CMaterialParameter>(def, *list.begin(),
                                                  CMaterialParameter::MaterialList(list.begin(), list.end()), root);
  }
};

std::vector<boost::shared_ptr<CMaterial>> MaterialsOf(const CMaterialParameter& p) {
  return {p.GetMaterials().begin(), p.GetMaterials().end()};
}

}  // namespace

TEST_F(ParameterEditors, TheMaterialTreeShowsGroupsFirstWithTheirNamesInTheUsersWords) {
  MaterialBase base;
  auto p = base.Parameter({base.steel, base.myCopper});
  study->GetStudyDefinition().AddParameter(p);
  Edit();
  ASSERT_NE(dynamic_cast<CEditMaterialFlyoutDlg*>(study->GetOpenFlyout()), nullptr);
  EXPECT_FALSE(Input().toolbar) << "no kind buttons for materials";
  FakeMaterialSelector& tree = *Input().materials;
  const std::wstring builtIn = FlyoutText(edit_flyout_text::kBuiltInFolder).str();
  const std::wstring user = FlyoutText(edit_flyout_text::kUserFolder).str();
  const std::vector<std::pair<std::wstring, int>> expected = {
      {builtIn + L" Metals", 0}, {L"Copper", 1}, {L"User Defined Alloy", 1}, {user, 0}, {L"Copper", 4}, {L"Steel", 0}};
  EXPECT_EQ(tree.items, expected);
  EXPECT_EQ(tree.selected, (std::vector<int>{6, 5}));  // the parameter's order, by object

  CMaterialTree mapped;
  FakeMaterialSelector again;
  ASSERT_TRUE(FillMaterialTree(base.root, 0, 5, again, mapped));
  EXPECT_EQ(FindMaterialItem(mapped, L"Copper"), 2);
  EXPECT_EQ(FindMaterialItem(mapped, L"Iron"), -1);
}

TEST_F(ParameterEditors, AMaterialGoneFromTheDatabaseStaysSelectedUnderItsOwnGroup) {
  MaterialBase base;
  auto gone = boost::make_shared<CMaterial>(L"Unobtainium", L"{UN}", boost::weak_ptr<CMaterialGroup>());
  auto p = base.Parameter({gone, base.copper});
  study->GetStudyDefinition().AddParameter(p);
  Edit();
  FakeMaterialSelector& tree = *Input().materials;
  const int group = tree.Item(FlyoutText(edit_flyout_text::kMissingMaterials).str());
  ASSERT_GT(group, 0);
  EXPECT_EQ(tree.items.back(), std::make_pair(std::wstring(L"Unobtainium"), group));
  EXPECT_EQ(tree.selected, (std::vector<int>{group + 1, 2}));
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  EXPECT_EQ(MaterialsOf(*p), (std::vector<boost::shared_ptr<CMaterial>>{gone, base.copper}));
}

TEST_F(ParameterEditors, OnlySelectedMaterialsAreAppliedAndAnEmptyChoiceIsRefused) {
  MaterialBase base;
  auto p = base.Parameter({base.copper});
  study->GetStudyDefinition().AddParameter(p);
  Edit();
  FakeMaterialSelector& tree = *Input().materials;
  tree.selected = {};
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  EXPECT_NE(study->GetOpenFlyout(), nullptr);
  EXPECT_TRUE(MessageShown(FlyoutText(edit_flyout_text::kNoValues)));
  panel.messages.clear();
  tree.selected = {1, 4};  // groups only
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  EXPECT_NE(study->GetOpenFlyout(), nullptr);
  EXPECT_TRUE(panel.messages.empty());
  tree.selected = {6, 1, 5};  // a group among materials
  ASSERT_TRUE(Input().Click(flyout_button::kOk));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
  EXPECT_EQ(MaterialsOf(*p), (std::vector<boost::shared_ptr<CMaterial>>{base.steel, base.myCopper}));
  EXPECT_TRUE(study->definitionChanged);
  EXPECT_TRUE(panel.parameterListEnabled);

  // Cancel leaves the list as it was.
  Edit();
  Input().materials->selected = {2};
  ASSERT_TRUE(Input().Click(flyout_button::kCancel));
  EXPECT_EQ(MaterialsOf(*p), (std::vector<boost::shared_ptr<CMaterial>>{base.steel, base.myCopper}));
}

namespace {

std::vector<double> ValuesOf(const boost::shared_ptr<CNumericParameter>& p) {
  const auto values = p->CloneVariation()->GetValues();
  return {values.begin(), values.end()};
}

}  // namespace

TEST_F(ParameterEditors, AGroupOfEqualListsIsEditedAsOneListGivenToEveryMember) {
  auto group = CComplexParameter::Create();
  auto a = Discrete(L"A", {1, 2}), b = Discrete(L"B", {1, 2});
  group->AddMember(a);
  group->AddMember(b);
  std::unique_ptr<CFlyoutDlg> editor(group->CreateEditFlyout(study.get()));
  auto* flyout = dynamic_cast<CEditComplexParamFlyoutDlg*>(editor.get());
  ASSERT_NE(flyout, nullptr);
  EXPECT_FALSE(flyout->TableForm());
  EXPECT_EQ(Input().title, FlyoutText(edit_flyout_text::kGroupTitle).str());
  ASSERT_TRUE(Input().list);
  parameter = a;
  EXPECT_EQ(Input().list->rows, (std::vector<std::wstring>{Shown(1), Shown(2)}));
  Input().list->rows = {Shown(1), Shown(2), Shown(3)};
  CZNQString message;
  ASSERT_TRUE(flyout->Apply(message));
  EXPECT_EQ(ValuesOf(a), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ValuesOf(b), (std::vector<double>{1, 2, 3}));
  Input().list->rows.clear();
  EXPECT_FALSE(flyout->Apply(message));
  EXPECT_EQ(message.str(), FlyoutText(edit_flyout_text::kNoValues).str());
}

TEST_F(ParameterEditors, TheMemberTableIsCheckedWholeBeforeAnyMemberChanges) {
  auto group = CComplexParameter::Create();
  auto a = Discrete(L"A", {1, 2}), b = Discrete(L"B", {5});
  group->AddMember(a);
  group->AddMember(b);
  group->editAsTable = true;  // as when opened from a member
  std::unique_ptr<CFlyoutDlg> editor(group->CreateEditFlyout(study.get()));
  auto* flyout = dynamic_cast<CEditComplexParamFlyoutDlg*>(editor.get());
  ASSERT_NE(flyout, nullptr);
  EXPECT_TRUE(flyout->TableForm());
  EXPECT_FALSE(group->editAsTable) << "once only";
  FakeTableEdit& table = *Input().table;
  parameter = a;
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[0], (std::vector<std::wstring>{Shown(1), Shown(2)}));
  EXPECT_EQ(table.columns[1], (std::vector<std::wstring>{Shown(5), L""}));  // fewer values: an empty cell

  // The second column's empty cell refuses OK, and the first member keeps its list.
  table.columns[0] = {Shown(7), Shown(8)};
  CZNQString message;
  EXPECT_FALSE(flyout->Apply(message));
  EXPECT_TRUE(message.IsEmpty());
  EXPECT_EQ(ValuesOf(a), (std::vector<double>{1, 2}));

  table.columns[1] = {Shown(5), Shown(6)};
  ASSERT_TRUE(flyout->Apply(message));
  EXPECT_EQ(ValuesOf(a), (std::vector<double>{7, 8}));
  EXPECT_EQ(ValuesOf(b), (std::vector<double>{5, 6}));

  // A cell value outside the member's limits is refused with its limits text.
  CZNQString typed(L"x");
  EXPECT_FALSE(table.validator(true, typed, 0));
  EXPECT_FALSE(table.validator(true, typed, 2));
  editor.reset();
  // The next opening through the group shows its list again when the lists agree.
  b->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{7, 8}));
  editor.reset(group->CreateEditFlyout(study.get()));
  EXPECT_FALSE(dynamic_cast<CEditComplexParamFlyoutDlg&>(*editor).TableForm());
}

TEST_F(ParameterEditors, AMaterialCellIsFilledByPickingInTheTree) {
  MaterialBase base(edit_flyout_text::kGroupMaterialCategory);
  auto group = CComplexParameter::Create();
  auto a = Discrete(L"A", {1, 2});
  auto m = base.Parameter({base.copper, base.steel});
  group->AddMember(a);
  group->AddMember(m);
  std::unique_ptr<CFlyoutDlg> editor(group->CreateEditFlyout(study.get()));
  auto* flyout = dynamic_cast<CEditComplexParamFlyoutDlg*>(editor.get());
  ASSERT_NE(flyout, nullptr);
  EXPECT_TRUE(flyout->TableForm());
  FakeTableEdit& table = *Input().table;
  ASSERT_TRUE(Input().materials);
  FakeMaterialSelector& tree = *Input().materials;
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[1], (std::vector<std::wstring>{L"Copper", L"Steel"}));

  bool handled = false;
  table.clicked(1, 1, handled);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(table.shown);
  ASSERT_TRUE(tree.added) << "the editor listens to the selector";
  // Nothing picked: a null text brings the table back and leaves the cell as it was.
  tree.added(nullptr);
  EXPECT_TRUE(table.shown);
  EXPECT_EQ(table.columns[1][1], L"Steel");
  table.clicked(1, 1, handled);
  EXPECT_FALSE(table.shown);
  tree.added(L"User Defined Alloy");
  EXPECT_TRUE(table.shown);
  EXPECT_EQ(table.columns[1][1], L"User Defined Alloy");
  handled = true;
  table.clicked(0, 0, handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(tree.items.size(), 6u);  // the whole database, nothing missing

  CZNQString message;
  ASSERT_TRUE(flyout->Apply(message));
  EXPECT_EQ(MaterialsOf(*m), (std::vector<boost::shared_ptr<CMaterial>>{base.copper, base.alloy}));
}
