// GoogleTest main of a shared test executable: the tests of the part CTest names.
#include <gtest/gtest.h>

#include "platform/testgroup/test_group.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!tarnwell_test::SelectPart(&argc, argv)) return 2;
  return RUN_ALL_TESTS();
}
