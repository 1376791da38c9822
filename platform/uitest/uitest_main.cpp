// GoogleTest main of every UI test executable: the harness first, then the tests.
#include <QCoreApplication>

#include "platform/testgroup/test_group.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/winapi.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!tarnwell_test::SelectPart(&argc, argv)) return 2;
  ui::test::InitHarness();
  const int rc = RUN_ALL_TESTS();
  // The application object owns the font database and its fontconfig state; ending it here,
  // while the rest of Qt is still alive, releases them (at exit it would be too late).
  platform::winapi::SetMainThreadWaiter(nullptr);
  delete QCoreApplication::instance();
  return rc;
}
