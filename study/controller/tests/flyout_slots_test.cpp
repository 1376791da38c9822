// A flyout's logic keeps its operations in their fixed slot order behind the destructor: the
// frame's Apply, then the parameter editor's variation hand-over and toolbar handler, which the
// discrete-values editor overrides.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testgroup/virtual_slot.h"
#include "study/controller/flyouts/edit_param_flyouts.h"
#include "study/controller/flyouts/flyout_dlg.h"

namespace {

using tarnwell_test::VirtualSlot;

TEST(FlyoutSlots, TheFrameAppliesFirstAndTheParameterEditorAddsItsTwoOperationsBehind) {
  const std::vector<int> order = {VirtualSlot(&CFlyoutDlg::Apply),
                                  VirtualSlot(&CEditParamFlyoutDlg::TakeVariation),
                                  VirtualSlot(&CEditParamFlyoutDlg::OnToolbarButton)};
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

}  // namespace
