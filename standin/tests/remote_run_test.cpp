// A run configuration that names another computer runs on that computer's dispatcher (a real
// one on loopback, starting the stand-in solver): the calculation reports the dispatcher as the
// place of its results while it runs, a stop reaches the solver there, and a start without a
// whole address is refused.
#include <chrono>
#include <filesystem>
#include <future>

#include "wire/tests/fake_dispatcher.h"
#include "wire/tests/dispatcher_fixture.h"
#include "standin/remote_run.h"
#include "standin/tests/test_env.h"

namespace {

namespace fs = std::filesystem;
using dispatcher_test::dispatcher_process;
using dispatcher_test::temp_folder;

std::string Solver() { return (fs::path(TARNWELL_BINARY_DIR) / "bin" / "standin-solver").string(); }

TEST(RemoteRunCore, AStopReachesTheSolverThereAndTheRunEndsStopped) {
  temp_folder results;
  dispatcher_process d(results.path, {{"solver_program", Solver()}});
  ASSERT_GT(d.port(), 0);
  standin_test::Env env({}, [](standin::Json& doc) {
    doc["solver"]["iterations"] = 100000;
    doc["solver"]["msPerIteration"] = 10;
  });
  auto prepared = env.Prepare();
  ASSERT_TRUE(prepared);
  const fs::path config = prepared->folder() / "heatsink.xmlconfig";
  auto calc = std::dynamic_pointer_cast<standin::StandinCalculation>(env.core->CreateCalculation());
  ASSERT_TRUE(calc);
  ASSERT_EQ(calc->Start(config.wstring(), 1, false, true, false, "127.0.0.1", d.port()), 0) << calc->remote_error();
  EXPECT_EQ(calc->GetHost(), L"127.0.0.1");
  EXPECT_EQ(calc->GetPort(), d.port());
  EXPECT_EQ(calc->GetSolverProcessId(), 0);  // no process of this computer
  // Running there once its folder of results exists.
  ASSERT_TRUE(dispatcher_test::eventually([&] {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(results.path, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename() == "brp_files") return true;
    return false;
  }, 20000));
  EXPECT_FALSE(calc->finished());
  // Another process finds the run through the dispatcher and follows it too.
  auto attached = std::dynamic_pointer_cast<standin::StandinCalculation>(
      env.core->ConnectCalculation("127.0.0.1", static_cast<unsigned>(d.port()), calc->GetGuid()));
  ASSERT_TRUE(attached);
  EXPECT_FALSE(attached->finished());
  EXPECT_EQ(attached->GetPort(), d.port());
  EXPECT_EQ(calc->Stop(0), 0);
  ASSERT_TRUE(env.Wait(calc, std::chrono::seconds(30)));
  ASSERT_TRUE(env.Wait(attached, std::chrono::seconds(30)));
  EXPECT_NE(attached->finish_code(), 0);
  EXPECT_EQ(calc->finish_code(), 5);
  EXPECT_EQ(calc->outcome(), platform::core::Outcome::kStopped);
  // The results wait there for the queue's copier.
  EXPECT_EQ(calc->GetPort(), d.port());
  EXPECT_TRUE(calc->remote_error().empty());
  EXPECT_FALSE(fs::exists(prepared->folder() / "calculation_status.log"));
}

TEST(RemoteRunCore, ARunThatHasEndedThereIsFoundEndedWithItsOwnStatus) {
  temp_folder results;
  dispatcher_process d(results.path, {{"solver_program", Solver()}});
  ASSERT_GT(d.port(), 0);
  standin_test::Env env;
  auto prepared = env.Prepare();
  ASSERT_TRUE(prepared);
  auto calc = std::dynamic_pointer_cast<standin::StandinCalculation>(env.core->CreateCalculation());
  ASSERT_EQ(calc->Start((prepared->folder() / "heatsink.xmlconfig").wstring(), 1, false, true, false, "127.0.0.1",
                        d.port()),
            0)
      << calc->remote_error();
  ASSERT_TRUE(env.Wait(calc, std::chrono::seconds(30)));
  EXPECT_EQ(calc->finish_code(), 0);
  auto attached = std::dynamic_pointer_cast<standin::StandinCalculation>(
      env.core->ConnectCalculation("127.0.0.1", static_cast<unsigned>(d.port()), calc->GetGuid()));
  ASSERT_TRUE(attached);
  ASSERT_TRUE(env.Wait(attached, std::chrono::seconds(10)));
  EXPECT_EQ(attached->finish_code(), 0);
  EXPECT_EQ(attached->outcome(), platform::core::Outcome::kSolved);
  // The same identity again while its folder is there: refused, and that folder left as it is.
  std::size_t files_there = 0;
  for (auto& e : fs::recursive_directory_iterator(results.path)) files_there += e.is_regular_file() ? 1 : 0;
  auto again = std::dynamic_pointer_cast<standin::StandinCalculation>(env.core->CreateCalculation());
  EXPECT_NE(again->Start((prepared->folder() / "heatsink.xmlconfig").wstring(), 1, false, true, false, "127.0.0.1",
                         d.port()),
            0);
  EXPECT_NE(again->remote_error().find(L"already"), std::wstring::npos);
  std::size_t files_after = 0;
  for (auto& e : fs::recursive_directory_iterator(results.path)) files_after += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files_after, files_there);
  // A run the dispatcher never had is not found.
  EXPECT_FALSE(env.core->ConnectCalculation("127.0.0.1", static_cast<unsigned>(d.port()), platform::NewGuid()));
}

TEST(RemoteRunCore, AnAddressWithoutHostOrPortIsRefused) {
  standin_test::Env env;
  auto prepared = env.Prepare();
  ASSERT_TRUE(prepared);
  const fs::path config = prepared->folder() / "heatsink.xmlconfig";
  struct Case {
    std::string host;
    int port;
  };
  for (const Case& c : {Case{"127.0.0.1", 0}, Case{"", 4000}, Case{"127.0.0.1", -1}, Case{"127.0.0.1", 70000}}) {
    SCOPED_TRACE(c.host + ":" + std::to_string(c.port));
    auto calc = env.core->CreateCalculation();
    EXPECT_NE(calc->Start(config.wstring(), 1, false, true, false, c.host, c.port), 0);
  }
}

}  // namespace

namespace {

// The results of a remote run are copied back with the run's own options: one connection the
// dispatcher drops (a refused or lost connection) is tried again, and the copy completes.
TEST(RemoteRunCore, TheCopyBackSurvivesOneDroppedConnection) {
  temp_folder t;
  const std::wstring root = L"/g/p";
  calvora_test::fake_dispatcher fake({{root + L"/a.txt", 3}}, {{root + L"/a.txt", "abc"}});
  fake.drop_first_list = true;
  std::promise<long> done;
  auto f = done.get_future();
  remote_results_copier::copy_results("127.0.0.1", fake.port(), t.path.wstring(), L"g/p", L".*",
                                      [&](long code) { done.set_value(code); }, standin::RemoteCopyBackOptions());
  ASSERT_EQ(f.wait_for(std::chrono::seconds(120)), std::future_status::ready);
  EXPECT_EQ(f.get(), remote_results_copier::kCopied);
  EXPECT_GE(fake.lists(), 2);
  EXPECT_EQ(dispatcher_test::read_file(t.path / "a.txt"), "abc");
}

}  // namespace
