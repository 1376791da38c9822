// GoogleTest main of every UI test executable: the harness first, then the tests.
#include "platform/uitest/uitest.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ui::test::InitHarness();
  return RUN_ALL_TESTS();
}
