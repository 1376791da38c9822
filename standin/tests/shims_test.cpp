// What the calculation queue program loads: the platform library's start entry by ordinal, and
// the solver monitor program attached to a running calculation.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

const fs::path kBin = fs::path(TARNWELL_BINARY_DIR) / "bin";

TEST(Shims, ThePlatformLibraryStartsTheCoreThroughOrdinalTwo) {
  void* lib = dlopen((kBin / "libTEQPlatformClientInterfacesImpl.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Lookup = void* (*)(int);
  auto lookup = reinterpret_cast<Lookup>(dlsym(lib, "TEQPlatformClientInterfacesImpl_ordinal"));
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup(1), nullptr);
  EXPECT_EQ(lookup(3), nullptr);
  using Init = int (*)(std::shared_ptr<void>*);
  auto init = reinterpret_cast<Init>(lookup(2));
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(init), dlsym(lib, "InitZNQPlatform"));
  auto* before = platform::core::ZNQInstance();
  platform::core::SetZNQInstance(nullptr);
  std::shared_ptr<void> object;
  ASSERT_EQ(init(&object), 0);
  EXPECT_TRUE(object);
  object.reset();  // the caller drops it at once; the platform stays up
  auto* system = platform::core::ZNQInstance();
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->CreateCalculation());
  EXPECT_EQ(init(nullptr), 0);  // a second start keeps the same core
  EXPECT_EQ(platform::core::ZNQInstance(), system);
  platform::core::SetZNQInstance(before);
  dlclose(lib);
}

TEST(Shims, TheMonitorProgramFollowsARunningCalculationToItsEnd) {
  const fs::path xdg = NewTempDir("xdg");
  standin::CoreOptions o;
  o.use_gates = true;
  o.runtime_dir = xdg / "tarnwell";
  Env env(o);
  auto calc = env.Prepare();
  ASSERT_TRUE(calc->Start());
  const std::string guid = platform::ToUtf8(platform::GuidToString(calc->GetGuid()));
  const std::string config = (calc->folder() / "heatsink.xmlconfig").string();
  const std::string cmd = "XDG_RUNTIME_DIR='" + xdg.string() + "' '" + (kBin / "qj_monitor").string() +
                          "' /config:'\"" + config + "\"' /host: /port:0 /guid:" + guid;
  int rc = -1;
  std::string out;
  std::thread monitor([&] { rc = RunCommand(cmd, &out); });
  // Once the monitor has attached (it holds a descriptor on the solver), the run may end.
  env.PollUntil([] { return false; }, std::chrono::milliseconds(300));
  calc->ReleaseGate();
  ASSERT_TRUE(env.Wait(calc));
  monitor.join();
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "0 solved\n");

  // Unknown identity, no status log: "no calculation".
  const std::string none = "XDG_RUNTIME_DIR='" + xdg.string() + "' '" + (kBin / "qj_monitor").string() +
                           "' /config:\"" + (xdg / "x.xmlconfig").string() + "\" /host: /port:0 /guid:" +
                           platform::ToUtf8(platform::GuidToString(platform::NewGuid()));
  EXPECT_EQ(RunCommand(none, &out), 4);
  EXPECT_EQ(out, "4 no-calculation\n");
}

}  // namespace
}  // namespace standin_test
