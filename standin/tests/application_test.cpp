// The core's application object: the product in the stand-in CAD host, found through the
// process's system object as the product's modules look it up.
#include <gtest/gtest.h>

#include "platform/core/core_interfaces.h"
#include "standin/standin_core.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

TEST(Application, TheCoreReportsItsCadHostAndProductCode) {
  Env env;
  auto* system = platform::core::ZNQInstance();
  ASSERT_EQ(system, env.core.get()) << "the core is the process's system object";
  auto application = system->GetApplication();
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application, system->GetApplication()) << "one application";
  auto host = application->GetCADHost();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->GetCADKind(), 0);
  EXPECT_EQ(application->GetProductCode(), 1);
}

}  // namespace
}  // namespace standin_test
