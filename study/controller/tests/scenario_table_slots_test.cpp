// The scenario tab's table keeps its 28 operations in their fixed slot order, so a table built
// apart from the study module is driven through the right one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testgroup/virtual_slot.h"
#include "study/controller/scenario_table_view.h"

namespace {

using tarnwell_test::VirtualSlot;

// Reads the slot number of each operation of the scenario table interface from its member pointer
// through VirtualSlot, lists the numbers in the expected order, and compares the list with 0 to
// 27. An operation that is moved, inserted before others or removed shifts the numbers after it
// and fails the comparison.
TEST(ScenarioTableSlots, TheTablesTwentyEightOperationsStandInTheirOrder) {
  using T = varistad::IZNQParametricStudyScenarioTable;
  // The place in this list is the expected slot: GetSelectionKind stands at 0, SetParameter at 2
  // and RemoveSummaryItem at 27. Swapping two entries here to quiet a failure would accept a
  // changed order.
  const std::vector<int> order = {
      VirtualSlot(&T::GetSelectionKind),      VirtualSlot(&T::AddParameter),
      VirtualSlot(&T::SetParameter),          VirtualSlot(&T::SetResponseErrors),
      VirtualSlot(&T::GetSelectedParameters), VirtualSlot(&T::RemoveParameter),
      VirtualSlot(&T::AddGoal),               VirtualSlot(&T::AddResponseRows),
      VirtualSlot(&T::RemoveResponseRows),    VirtualSlot(&T::SetGoal),
      VirtualSlot(&T::GetSelectedGoals),      VirtualSlot(&T::RemoveGoal),
      VirtualSlot(&T::AddScenario),           VirtualSlot(&T::InsertScenario),
      VirtualSlot(&T::SetScenario),           VirtualSlot(&T::GetSelectedScenarios),
      VirtualSlot(&T::RemoveScenario),        VirtualSlot(&T::SetComputers),
      VirtualSlot(&T::SetParetoRank),         VirtualSlot(&T::ShowParetoOnly),
      VirtualSlot(&T::SetTargetGoal),         VirtualSlot(&T::RemoveAllScenarios),
      VirtualSlot(&T::BeginUpdate),           VirtualSlot(&T::EndUpdate),
      VirtualSlot(&T::SetParameterValueText), VirtualSlot(&T::AddSummaryItem),
      VirtualSlot(&T::SetSummaryItem),        VirtualSlot(&T::RemoveSummaryItem)};
  std::vector<int> ascending;
  for (int k = 0; k < 28; ++k) ascending.push_back(k);
  EXPECT_EQ(order, ascending);
}

}  // namespace
