// The controller's side of the target-value wizard: the table it starts from, what a finished
// or cancelled wizard leaves in the target flyout, and the functions the wizard gets.
#include <gtest/gtest.h>

#include <optional>

#include "controller_fixture.h"
#include "flyout_control_fakes.h"
#include "study/controller/flyouts/flyout_strings.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/controller/flyouts/target_value_wizard.h"

using namespace controller_test;
using namespace flyout_test;

namespace {

/// The panel whose wizard records what it was given and finishes with a scripted target.
class WizardView : public PanesView {
 public:
  // The return value is 0 on both paths; outcome alone tells them apart, 0 for finished and 3 for
  // cancelled. On cancel the target is left as it came in.
  long ShowTargetValueDialog(const VaristadTargetValueCallbacks& callbacks, VaristadTargetValue& target,
                             int& outcome) override {
    ++calls;
    // Copied before a scripted result can overwrite target, so given holds what the controller
    // passed in.
    given = target;
    this->callbacks = callbacks;
    if (finishWith) {
      target = *finishWith;
      outcome = 0;
    } else {
      outcome = 3;
    }
    return 0;
  }
  int calls = 0;
  VaristadTargetValue given;
  VaristadTargetValueCallbacks callbacks;
  std::optional<VaristadTargetValue> finishWith;
};

class TargetWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    study->SetUI(&view);
    goal = Goal(L"Tmax");
    study->GetStudyDefinition().AddGoal(goal);
  }
  void TearDown() override {
    // The flyout was built on the study and its panel, so it goes before the panel is released.
    flyout.reset();
    study->ReleaseUI();
  }
  void Open() {
    // Fields from an earlier flyout are removed first, so index 0 in TargetField is the field of
    // the one being opened.
    view.panes[paneOutput].spins.clear();
    flyout = std::make_unique<CEditGoalTargetValueFlyoutDlg>(study.get(), L"Target", goal, paneOutput);
  }
  FakeSpinEdit& TargetField() { return *view.panes[paneOutput].spins.at(0); }

  WizardView view;
  boost::shared_ptr<CParametricStudyDlg> study{new CParametricStudyDlg()};
  boost::shared_ptr<CGoal> goal;
  std::unique_ptr<CEditGoalTargetValueFlyoutDlg> flyout;
};

// Two rising values give two rows with goal value 0. With 20 before 10 just the first row appears,
// and three values give no table at all.
TEST_F(TargetWizard, TheTableStartsAtTheOnlyRealParametersTwoValues) {
  const struct {
    std::initializer_list<double> values;
    std::vector<ZNQ2DPoint> table;
  } cases[] = {
      {{10, 20}, {{10, 0}, {20, 0}}},
      {{20, 10}, {{20, 0}}},
      {{1, 2, 3}, {}},
  };
  for (const auto& c : cases) {
    auto p = Discrete(L"A", c.values);
    study->GetStudyDefinition().AddParameter(p);
    Open();
    // Presses the field's function button, which starts the wizard in the recording view.
    TargetField().fx();
    ASSERT_EQ(view.calls, 1);
    EXPECT_EQ(std::vector<ZNQ2DPoint>(view.given.table.begin(), view.given.table.end()), c.table);
    flyout.reset();
    view.calls = 0;
    // Removed so that the next case again has a single parameter; with two, the table would start
    // empty.
    study->GetStudyDefinition().RemoveParameter(0);
  }
}

TEST_F(TargetWizard, AFinishedWizardIsStoredOnOkOnlyAndACancelledOneChangesNothing) {
  auto p = Discrete(L"A", {10, 20});
  study->GetStudyDefinition().AddParameter(p);
  // A distinctive constant, so the checks after the cancelled wizard can tell that the edited
  // target kept it.
  goal->targetConstant = 5;
  Open();
  TargetField().fx();  // cancelled
  EXPECT_EQ(flyout->EditedTarget().type, 0);
  EXPECT_DOUBLE_EQ(flyout->EditedTarget().value, 5);
  EXPECT_TRUE(flyout->EditedTarget().table.empty());

  VaristadTargetValue table;
  table.type = TARGET_TABLE;
  table.table = {{10, 300}, {20, 350}};
  view.finishWith = table;
  TargetField().fx();
  // A table has no single number to display, so the field shows a fixed text and stops accepting
  // typed input.
  EXPECT_EQ(TargetField().text, FlyoutText(14032).str());
  EXPECT_TRUE(TargetField().readOnly);
  EXPECT_EQ(goal->targetType, TARGET_CONSTANT);  // nothing reaches the goal before OK
  EXPECT_TRUE(goal->targetTable.empty());

  CZNQString message;
  ASSERT_TRUE(flyout->Apply(message));
  EXPECT_EQ(goal->targetType, TARGET_TABLE);
  ASSERT_EQ(goal->targetTable.size(), 2u);
  EXPECT_EQ(goal->targetTable[1], std::make_pair(20.0, 350.0));
  // The scripted result names no parameter; the flyout takes the study's only one.
  EXPECT_EQ(goal->targetParameter, p);
}

TEST_F(TargetWizard, ATableTargetWithoutAParameterIsRefused) {
  study->GetStudyDefinition().AddParameter(Discrete(L"A", {1, 2}));
  study->GetStudyDefinition().AddParameter(Discrete(L"B", {1, 2}));
  VaristadTargetValue definition;
  // A formula depends on a parameter just as a table does. With two candidates and none chosen,
  // Apply refuses and the goal keeps its constant target.
  definition.type = TARGET_DEFINITION;
  definition.text = L"2*x";
  view.finishWith = definition;
  Open();
  TargetField().fx();
  ASSERT_EQ(view.calls, 1);
  EXPECT_TRUE(view.given.table.empty());  // two real parameters: none to start from
  CZNQString message;
  EXPECT_FALSE(flyout->Apply(message));
  EXPECT_EQ(goal->targetType, TARGET_CONSTANT);
}

TEST_F(TargetWizard, TheFunctionsWorkInTheStudysUnitsAndTheParametersLimits) {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"), L"{F-W}", L"Body");
  def.Name = L"W";
  def.Type = 7;
  // The limits are 0 and 1, both inclusive, so 0.25 is accepted below and 3 is not.
  auto limited = CNumericParameter::Create(
      def, CNumber(znq_units::kind_length, Units()),
      {CNumericParameter::REAL, CNumericParameter::INCLUSIVE, 0, CNumericParameter::INCLUSIVE, 1}, 0.5,
      vtMinMax);
  const CTargetValueWizard wizard(study.get(), goal, [&] { return limited; });
  const auto callbacks = wizard.Callbacks();
  CZNQString text;
  // Values are formatted and then parsed back, so the test does not depend on which unit the study
  // displays.
  ASSERT_TRUE(callbacks.formatParameterValue(0.25, text));
  double value = 0;
  EXPECT_TRUE(callbacks.parseParameterValue(text.c_str(), value));
  EXPECT_DOUBLE_EQ(value, 0.25);
  ASSERT_TRUE(callbacks.formatParameterValue(3, text));
  // A marker value: a refused parse must leave the caller's variable alone, so it is still -1
  // afterwards.
  value = -1;
  EXPECT_FALSE(callbacks.parseParameterValue(text.c_str(), value));  // outside the limits
  EXPECT_DOUBLE_EQ(value, -1);
  EXPECT_TRUE(callbacks.parameterName(text));
  EXPECT_EQ(text.str(), limited->GetDisplayName().str());
  ASSERT_TRUE(callbacks.formatGoalValue(7, text));
  EXPECT_TRUE(callbacks.parseGoalValue(text.c_str(), value));
  EXPECT_DOUBLE_EQ(value, 7);
  // The wizard's messages go through the study to its panel, where the view records them.
  callbacks.messageBox(L"Check the table.");
  ASSERT_FALSE(view.messages.empty());
  EXPECT_EQ(view.messages.back().text, L"Check the table.");

  // With no parameter to work on, the parameter functions return false instead of using the null
  // pointer.
  const CTargetValueWizard without(study.get(), goal, [] { return boost::shared_ptr<CNumericParameter>(); });
  EXPECT_FALSE(without.Callbacks().parameterName(text));
  EXPECT_FALSE(without.Callbacks().parseParameterValue(L"1", value));
}

}  // namespace
