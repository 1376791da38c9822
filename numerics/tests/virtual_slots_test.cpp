// The compact-model classes keep their virtual operations in their fixed order, so code built
// apart from the library (the viewer links the same reader, log and errors) calls the right one.
#include <gtest/gtest.h>

#include <vector>

#include "numerics/stepwise_regression.h"
#include "numerics/text_reader.h"
#include "numerics/zor_exception.h"
#include "numerics/zor_log.h"
#include "platform/testgroup/virtual_slot.h"

namespace {

using tarnwell_test::ConsecutiveSlots;
using tarnwell_test::VirtualSlot;

TEST(CompactModelSlots, TheReadersOperationsFollowItsDestructor) {
  const std::vector<int> order = {
      VirtualSlot(&ZORReader::open),          VirtualSlot(&ZORReader::close),
      VirtualSlot(&ZORReader::isFieldEnd),    VirtualSlot(&ZORReader::isEmptyLine),
      VirtualSlot(&ZORReader::isCommentLine), VirtualSlot(&ZORReader::nextLine)};
  EXPECT_EQ(order, ConsecutiveSlots(0, 6));
}

TEST(CompactModelSlots, TheLogWritesThenSendsMessagesWarningsAndErrors) {
  const std::vector<int> order = {VirtualSlot(&ZORLog::write), VirtualSlot(&ZORLog::message),
                                  VirtualSlot(&ZORLog::warning), VirtualSlot(&ZORLog::error)};
  EXPECT_EQ(order, ConsecutiveSlots(0, 4));
}

TEST(CompactModelSlots, AReadErrorSetsItsMessageBeforeItsReadError) {
  EXPECT_EQ(VirtualSlot(&ZORException::setMessage), 0);
  EXPECT_EQ(VirtualSlot(&ZORReadException::setReadError), 1);
}

TEST(CompactModelSlots, TheRegressionChainKeepsItsSevenOperationsInOrder) {
  using S = ZOR::StepwiseRegression;
  const std::vector<int> order = {VirtualSlot(&S::setData),     VirtualSlot(&S::getModel),
                                  VirtualSlot(&S::setDefaults), VirtualSlot(&S::initRegression),
                                  VirtualSlot(&S::printModels), VirtualSlot(&S::canAdd),
                                  VirtualSlot(&S::canRemove)};
  EXPECT_EQ(order, ConsecutiveSlots(0, 7));
  // The quadratic selection overrides in the same slots.
  using Q = ZOR::StepwiseQuadraticRegression;
  const std::vector<int> overrides = {VirtualSlot(&Q::getModel), VirtualSlot(&Q::printModels),
                                      VirtualSlot(&Q::canAdd), VirtualSlot(&Q::canRemove)};
  EXPECT_EQ(overrides, (std::vector<int>{1, 4, 5, 6}));
}

}  // namespace
