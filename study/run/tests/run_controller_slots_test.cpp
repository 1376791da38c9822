// The run controllers' common base and the study controller's handler keep their operations in
// their fixed slot order, so a controller built apart from the study module calls the right one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testgroup/virtual_slot.h"
#include "study/run/run_controller.h"

namespace {

using tarnwell_test::ConsecutiveSlots;
using tarnwell_test::VirtualSlot;

TEST(RunControllerSlots, TheBasesOperationsStandInTheirOrderWithTheStudyOptionsLast) {
  using C = ICalculationController;
  const std::vector<int> order = {
      VirtualSlot(&C::Run), VirtualSlot(&C::RequestStop), VirtualSlot(&C::Finish),
      VirtualSlot(&C::OnScenarioDone), VirtualSlot(&C::UpdateProgress), VirtualSlot(&C::SetIOFolder),
      VirtualSlot(&C::GetIOFolder), VirtualSlot(&C::SetWorkFolder), VirtualSlot(&C::GetWorkFolder),
      VirtualSlot(&C::Start), VirtualSlot(&C::CollectFinishedScenarios),
      // Called by the study controller when the study options change during a run.
      VirtualSlot(&C::ApplyStudyOptions)};
  EXPECT_EQ(order, ConsecutiveSlots(0, 12));
}

TEST(RunControllerSlots, TheHandlersEighteenOperationsStandInTheirOrder) {
  using H = ICalculationControllerEventsHandler;
  const std::vector<int> order = {
      VirtualSlot(&H::GetScenarioTable),   VirtualSlot(&H::GetComputerPool),
      VirtualSlot(&H::GetStudyOptions),    VirtualSlot(&H::CanStartScenario),
      VirtualSlot(&H::RunSolver),          VirtualSlot(&H::OnScenarioFinished),
      VirtualSlot(&H::ResetScenario),      VirtualSlot(&H::SetProgress),
      VirtualSlot(&H::OnRunStateChanged),  VirtualSlot(&H::ShowMessageBox),
      VirtualSlot(&H::SetStatusText),      VirtualSlot(&H::RefreshRunStatusText),
      VirtualSlot(&H::ConnectRunEvent),    VirtualSlot(&H::UpdateResults),
      VirtualSlot(&H::PrepareStudyFolder), VirtualSlot(&H::TerminateSolverProcess),
      VirtualSlot(&H::GetCompareSession),  VirtualSlot(&H::GetStudyName)};
  EXPECT_EQ(order, ConsecutiveSlots(0, 18));
}

}  // namespace
