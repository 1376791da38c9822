// The view interfaces the study controller calls keep their operations in their fixed slot
// order: the calibration pane's seven, the goal list's twenty-one, the compare panel's four and
// the compare tab's one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testgroup/virtual_slot.h"
#include "study/controller/compare_definition.h"
#include "study/controller/study_interfaces.h"

namespace {

using tarnwell_test::VirtualSlot;

// Each test here turns member pointers into slot numbers and compares them with the expected run.
// Adding, removing or swapping a virtual operation shifts those after it, so the comparison fails.
TEST(ViewInterfaceSlots, TheCalibrationPanesOperationsStandInTheirOrder) {
  using I = IZNQParametricStudyFlyoutCalibration;
  // SetValues in slot 0 means that no other virtual function, inherited or a destructor, stands
  // ahead of it.
  const std::vector<int> slots = {VirtualSlot(&I::SetValues),          VirtualSlot(&I::SetMeasurement),
                                  VirtualSlot(&I::AddExperiments),     VirtualSlot(&I::RemoveExperiment),
                                  VirtualSlot(&I::SetExperimentNames), VirtualSlot(&I::GetExtent),
                                  VirtualSlot(&I::SetExtent)};
  // The parentheses around the braced vector keep the macro from splitting it into arguments at
  // its commas.
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(ViewInterfaceSlots, TheGoalListsOperationsStandInTheirOrder) {
  using I = IZNQParametricStudyGoalList;
  // Three groups of six (goals, project goals, summary items) fill slots 0 to 17, and the list's
  // own operations take 18 to 20.
  const std::vector<int> slots = {
      VirtualSlot(&I::AddGoal),                 VirtualSlot(&I::SetGoal),
      VirtualSlot(&I::GetSelectedGoals),        VirtualSlot(&I::SelectGoals),
      VirtualSlot(&I::RemoveGoal),              VirtualSlot(&I::RemoveAllGoals),
      VirtualSlot(&I::AddProjectGoal),          VirtualSlot(&I::AddProjectGoals),
      VirtualSlot(&I::GetSelectedProjectGoals), VirtualSlot(&I::SelectProjectGoals),
      VirtualSlot(&I::RemoveProjectGoals),      VirtualSlot(&I::RemoveAllProjectGoals),
      VirtualSlot(&I::AddSummaryItem),          VirtualSlot(&I::SetSummaryItem),
      VirtualSlot(&I::GetSelectedSummaryItems), VirtualSlot(&I::SelectSummaryItems),
      VirtualSlot(&I::RemoveSummaryItem),       VirtualSlot(&I::RemoveAllSummaryItems),
      VirtualSlot(&I::Create),                  VirtualSlot(&I::GetEventsHandler),
      VirtualSlot(&I::GetButtonState)};
  std::vector<int> expected;
  // The bound is inclusive, giving 21 values; vectors of different length compare unequal, so it
  // must grow with the list above.
  for (int k = 0; k <= 20; ++k) expected.push_back(k);
  EXPECT_EQ(slots, expected);
}

TEST(ViewInterfaceSlots, TheComparePanelsOperationsStandInTheirOrder) {
  using D = IZNQParametricStudyCompareDefinition;
  EXPECT_EQ((std::vector<int>{VirtualSlot(&D::SetDefinition), VirtualSlot(&D::Refresh),
                              VirtualSlot(&D::ScheduleUpdate), VirtualSlot(&D::Compare)}),
            (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(VirtualSlot(&IZNQParametricStudyCompareTab::GetFrame), 0);
}

}  // namespace

#include "panels/study/tests/panel_fixture.h"

namespace {

// The output tab's list: its slots 18 to 20 reach the owning tab, which reaches the controller.
TEST_F(StudyPanelTest, TheGoalListsOwnSlotsReachItsTab) {
  // A fatal failure inside a helper ends only that helper; this macro ends the test too, before
  // frame is used.
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  IZNQParametricStudyGoalList* goals = frame->GetGoalList();
  ASSERT_NE(goals, nullptr);
  EXPECT_EQ(goals->GetEventsHandler(), study->GetEventsHandler());
  bool enabled = false;
  EXPECT_TRUE(goals->GetButtonState(btnAddGoals, enabled)) << "the output tab's own button";
  // Reset by hand so that a refused call that still wrote false would show in the check after it.
  enabled = true;
  EXPECT_FALSE(goals->GetButtonState(btnRun, enabled)) << "a button of the scenario tab";
  EXPECT_TRUE(enabled) << "left untouched";
  EXPECT_FALSE(goals->Create(nullptr, 0)) << "no pane, no grid";
}

}  // namespace
