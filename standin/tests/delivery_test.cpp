// Identity, finished callbacks and main-thread delivery; many calculations at once; the
// core's destruction with live solvers; continuing from a copied state.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fileio/results_file_info.h"
#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/runtime/child_watcher.h"
#include "standin/feed_reader.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

// Follows one identity through its forms: the braced text from the prepared configuration, the
// GUID parsed from it, the 16 bytes written by the running calculation, and the text stored in the
// result file. The parsed GUID is the common reference, so a change of byte order in any
// conversion would show up as a mismatch.
TEST(Delivery, TheFourFormsOfTheIdentityAreTheSameBits) {
  Env env;
  auto project = env.doc->HostProject();
  const auto rc = project->GetSetup()->PrepareRunConfiguration(L"", 0, 2, true, L"", false);
  ASSERT_EQ(rc.status, 0);
  const auto guid = platform::GuidFromString(rc.identity);
  ASSERT_TRUE(guid);
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  ASSERT_EQ(rc.identity.size(), 38u);  // braced text
  // A different GUID than the configuration's is refused.
  int pid = 0;
  std::shared_ptr<platform::core::IZNQCalculation> calc;
  // The refused start comes first and on the same path, so the accepted start after it also shows
  // that a refusal neither hands out a calculation nor uses up the prepared configuration.
  EXPECT_EQ(env.core->StartPreparedCalculation(rc.path, 2, platform::NewGuid(), pid, calc), 4);
  EXPECT_FALSE(calc);
  ASSERT_EQ(env.core->StartPreparedCalculation(rc.path, 2, *guid, pid, calc), 0);
  ASSERT_TRUE(calc);
  EXPECT_GT(pid, 0);
  EXPECT_EQ(calc->GetSolverProcessId(), pid);
  auto control = std::dynamic_pointer_cast<platform::core::IZNQCalculationControl>(calc);
  ASSERT_TRUE(control);
  std::uint8_t bytes[16] = {};
  EXPECT_EQ(control->WriteIdentity(bytes), 0);
  EXPECT_TRUE(platform::GuidFromBytes(bytes) == *guid);
  EXPECT_TRUE(calc->GetGuid() == *guid);
  auto typed = std::dynamic_pointer_cast<standin::StandinCalculation>(calc);
  // The result file is read only after the run has ended.
  ASSERT_TRUE(env.Wait(typed));
  // And the result files carry the same identity.
  vwr_io::RESULTS_FILE_INFO first = ReadFirstResultInfo(typed->folder().wstring());
  EXPECT_TRUE(platform::GuidTextEquals(first.guid2.str(), rc.identity));
  EXPECT_EQ(calc->GetPort(), 0);
  EXPECT_TRUE(calc->GetHost().empty());
}

// Two routes tell of the end: subscriptions on the calculation, called on another thread, and the
// core's finished handler, delivered through the executor on the main thread. The gate keeps the
// run from ending before both subscriptions and the cancellation are in place.
TEST(Delivery, FinishedCallbacksRunOnceOnTheWatcherAndNeverAfterCancel) {
  standin::CoreOptions o;
  o.use_gates = true;
  Env env(o);
  const auto main_id = std::this_thread::get_id();
  // Atomic because the callbacks run off the main thread while the test reads the counts on it;
  // handler_calls can be a plain int because its handler runs on the main thread.
  std::atomic<int> kept{0}, cancelled{0};
  std::thread::id callback_thread;
  std::thread::id handler_thread;
  int handler_calls = 0;
  env.core->SetFinishedHandler([&](const GUID&, int host) {
    handler_thread = std::this_thread::get_id();
    ++handler_calls;
    EXPECT_EQ(host, 3);
  });
  auto calc = env.Prepare();
  ASSERT_TRUE(calc->Start());
  calc->SubscribeFinished([&](int code) {
    callback_thread = std::this_thread::get_id();
    EXPECT_EQ(code, 0);
    ++kept;
  });
  const auto token = calc->SubscribeFinished([&](int) { ++cancelled; });
  EXPECT_TRUE(calc->UnsubscribeFinished(token));
  // A token works once: cancelling it a second time reports false.
  EXPECT_FALSE(calc->UnsubscribeFinished(token));
  EXPECT_FALSE(calc->finished());  // held at its gate
  calc->ReleaseGate();
  ASSERT_TRUE(env.Wait(calc));
  // The handler runs only while the main thread pumps the executor, so waiting for the calculation
  // alone is not enough. The extra run_pending lets a repeated delivery show up in the counts.
  env.executor->pump_until([&] { return handler_calls > 0; }, std::chrono::seconds(5));
  env.executor->run_pending();
  EXPECT_EQ(kept.load(), 1);
  EXPECT_EQ(cancelled.load(), 0);
  EXPECT_NE(callback_thread, main_id);  // the watcher's thread
  EXPECT_EQ(handler_thread, main_id);   // OnCalculationFinished on the main thread
  EXPECT_EQ(handler_calls, 1);
  // After the end a subscription is answered at once, once.
  int late = 0;
  // The callback runs inside this call, on the calling thread, so the count is checked without any
  // pumping.
  calc->SubscribeFinished([&](int) { ++late; });
  EXPECT_EQ(late, 1);
}

// Runs `total` calculations, `width` at a time, each held at its gate until the batch is full.
void RunHeldBatches(standin::SolverMode mode, int total, int width) {
  // Two baselines are kept: this one, from before the core exists, must be met again after its
  // destruction, and fds_core must be met again once the batches are done with the core still
  // alive.
  const int fds_before = OpenDescriptors();
  {
    standin::CoreOptions o;
    o.mode = mode;
    o.use_gates = true;
    o.solver_args = {"--iterations", "3"};
    Env env(o);
    const fs::path study = NewTempDir("load");
    env.core->AddAllowedRoot(study);
    const int fds_core = OpenDescriptors();
    // Batches are always full, so a total that is no multiple of width is rounded up: 200 by 8
    // gives 25 batches, while 10 by 8 would run 16 calculations.
    for (int done = 0; done < total; done += width) {
      std::vector<std::shared_ptr<standin::StandinCalculation>> batch;
      for (int i = 0; i < width; ++i) {
        auto p = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
        ASSERT_TRUE(p);
        auto c = env.Prepare(p);
        ASSERT_TRUE(c->Start());
        batch.push_back(c);
      }
      EXPECT_EQ(env.core->LiveCalculations(), static_cast<std::size_t>(width));
      // Only the spawn mode is expected to have a child process per held calculation.
      if (mode == standin::SolverMode::kSpawn) {
        EXPECT_EQ(ChildProcesses(), width);
        EXPECT_LE(env.core->watcher().watched_children(), static_cast<std::size_t>(width));
      }
      // The three loops stay separate so that the whole batch is seen held before the first gate
      // opens, and all gates are open before the first wait. Releasing and waiting in one loop
      // would run the calculations one by one.
      for (auto& c : batch) EXPECT_FALSE(c->finished());
      for (auto& c : batch) c->ReleaseGate();
      for (auto& c : batch) {
        ASSERT_TRUE(env.Wait(c));
        EXPECT_EQ(c->outcome(), platform::core::Outcome::kSolved);
      }
      // The batch still holds its calculations here, so the live count falls because they ended,
      // not because their handles were dropped. It must reach zero before the next batch can count
      // exactly width.
      env.executor->pump_until([&] { return env.core->LiveCalculations() == 0; }, std::chrono::seconds(10));
      EXPECT_EQ(ZombieChildren(), 0);
    }
    // The watcher may let go of its children after the calculations have ended, so the process and
    // descriptor counts are taken only after this wait.
    env.executor->pump_until([&] { return env.core->watcher().watched_children() == 0; },
                             std::chrono::seconds(10));
    EXPECT_EQ(ChildProcesses(), 0);
    EXPECT_EQ(OpenDescriptors(), fds_core);
    EXPECT_TRUE(!fs::exists(env.dir / "runtime" / "calcs") || fs::is_empty(env.dir / "runtime" / "calcs"));
  }
  EXPECT_EQ(OpenDescriptors(), fds_before);
}

TEST(Load, TwoHundredSpawnedCalculationsEightAtATime) { RunHeldBatches(standin::SolverMode::kSpawn, 200, 8); }
TEST(Load, TwoHundredInlineCalculationsEightAtATime) { RunHeldBatches(standin::SolverMode::kInline, 200, 8); }

TEST(Load, DestroyingTheCoreEndsLiveSolversAndLeavesNothing) {
  const int fds_before = OpenDescriptors();
  const auto t0 = std::chrono::steady_clock::now();
  {
    standin::CoreOptions o;
    o.grace = std::chrono::milliseconds(300);
    // 100000 iterations of 10 ms are about 1000 seconds, so no solver can finish by itself within
    // the test's 10-second limit.
    o.solver_args = {"--iterations", "100000", "--ms-per-iteration", "10"};
    Env env(o);
    const fs::path study = NewTempDir("destroy");
    env.core->AddAllowedRoot(study);
    for (int i = 0; i < 4; ++i) {
      auto p = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
      ASSERT_TRUE(p);
      // The returned handle is dropped at once; the count of four children below shows that the
      // runs go on without it.
      ASSERT_TRUE(env.Prepare(p)->Start());
    }
    EXPECT_EQ(ChildProcesses(), 4);
  }
  EXPECT_EQ(ChildProcesses(), 0);
  EXPECT_EQ(ZombieChildren(), 0);
  EXPECT_EQ(OpenDescriptors(), fds_before);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

TEST(Load, DestroyingTheCoreKillsAHungSolverAfterTheGrace) {
  const auto t0 = std::chrono::steady_clock::now();
  {
    standin::CoreOptions o;
    o.grace = std::chrono::milliseconds(200);
    o.solver_args = {"--fault", "hang"};
    Env env(o);
    ASSERT_TRUE(env.Prepare()->Start());
    // The condition never holds, so this just keeps the executor running for 200 ms, giving the
    // solver time to start and hang before the core is destroyed.
    env.executor->pump_until([] { return false; }, std::chrono::milliseconds(200));
  }
  EXPECT_EQ(ChildProcesses(), 0);
  EXPECT_EQ(ZombieChildren(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

TEST(Reuse, ACopiedStateContinuesAndAMatchingMeshIsReused) {
  Env env;
  const fs::path study = NewTempDir("reuse");
  env.core->AddAllowedRoot(study);
  auto base = env.RunToEnd();
  ASSERT_EQ(base->outcome(), platform::core::Outcome::kSolved);
  auto copy = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
  ASSERT_TRUE(copy);
  // The base run ended at step 40, so with its state file in place the copy resumes at step 41
  // and, after 40 more steps, leaves r_00080.cpt.
  fs::copy_file(base->folder() / "r_00040.cpt", copy->folder() / "r_00040.cpt");
  auto next = env.RunToEnd(copy, true);
  ASSERT_EQ(next->outcome(), platform::core::Outcome::kSolved);
  std::string log, feed;
  ASSERT_TRUE(standin::ReadWholeFile(copy->folder() / "brp_files" / "solver.log", log));
  EXPECT_NE(log.find("mesh reused"), std::string::npos) << log;
  EXPECT_NE(log.find("resumed at step 41"), std::string::npos) << log;
  ASSERT_TRUE(standin::ReadWholeFile(copy->folder() / "brp_files" / "events.ndjson", feed));
  std::istringstream in(feed);
  std::string line;
  // -1 stands for no step seen yet; the loop stops at the first step event, which would be 1 in a
  // run that starts over.
  int first_step = -1;
  while (std::getline(in, line) && first_step < 0) {
    const Json j = platform::ParseJson<Json>(line);
    if (j["type"] == "step") first_step = j["it"].get<int>();
  }
  EXPECT_EQ(first_step, 41);
  EXPECT_TRUE(fs::exists(copy->folder() / "r_00080.cpt"));
  // Without takePrevious the run starts over, and a changed geometry is meshed again.
  auto other = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
  ASSERT_TRUE(other);
  Json v = other->values();
  v["dimensions"][0]["value"] = 0.03;
  ASSERT_TRUE(standin::WriteFileAtomic(other->folder() / "heatsink.sproj", platform::DumpJson(v)));
  // The geometry file carries a hash of the geometry text, so it is rewritten along with the
  // changed dimension to keep the two in agreement.
  ASSERT_TRUE(standin::WriteFileAtomic(
      other->folder() / "heatsink.geom",
      platform::DumpJson(Json{{"hash", standin::HashText(standin::GeometryText(v))}})));
  auto fresh = env.RunToEnd(other, false);
  ASSERT_TRUE(standin::ReadWholeFile(other->folder() / "brp_files" / "solver.log", log));
  EXPECT_EQ(log.find("mesh reused"), std::string::npos) << log;
  EXPECT_NE(log.find("mesh generated"), std::string::npos) << log;
}

}  // namespace
}  // namespace standin_test

namespace standin_test {
namespace {

class FeedDelivery : public ::testing::TestWithParam<standin::SolverMode> {};

TEST_P(FeedDelivery, EventsReachTheMainThreadInTheOrderWritten) {
  const auto main_id = std::this_thread::get_id();
  // These outlive the core, which calls on_feed with references to them. They need no lock as long
  // as delivery stays on the main thread, which off_main checks.
  std::vector<standin::FeedEvent> seen;
  GUID from{};
  bool off_main = false;
  standin::CoreOptions o;
  o.mode = GetParam();
  o.on_feed = [&](const GUID& id, const std::vector<standin::FeedEvent>& events) {
    // Once set, the flag stays set, so a single batch on another thread is enough to fail the
    // test.
    off_main = off_main || std::this_thread::get_id() != main_id;
    from = id;
    seen.insert(seen.end(), events.begin(), events.end());
  };
  const int fds_before = OpenDescriptors();
  {
    Env env(o);
    auto calc = env.RunToEnd();
    // The run can be over before its last events are delivered, so the main thread pumps until the
    // end event arrives.
    env.executor->pump_until([&] { return !seen.empty() && seen.back().type == "end"; },
                             std::chrono::seconds(10));
    EXPECT_FALSE(off_main);
    EXPECT_TRUE(from == calc->GetGuid());
    std::string copy;
    ASSERT_TRUE(standin::ReadWholeFile(calc->folder() / "brp_files" / "events.ndjson", copy));
    // Each event is one line of the file, so equal counts mean that none was lost or delivered
    // twice.
    EXPECT_EQ(static_cast<std::size_t>(std::count(copy.begin(), copy.end(), '\n')), seen.size());
    // At least a start, 40 steps and an end: 42 events. Other types may come between them.
    ASSERT_GE(seen.size(), 42u);
    EXPECT_EQ(seen.front().type, "start");
    EXPECT_EQ(seen.back().body["outcome"], "solved");
    // Starting from 0, each step must be one above the last, so reaching 40 rules out gaps,
    // repeats and swaps.
    int last = 0;
    for (const auto& e : seen)
      if (e.type == "step") {
        EXPECT_EQ(e.body["it"].get<int>(), last + 1);
        last = e.body["it"].get<int>();
      }
    EXPECT_EQ(last, 40);
  }
  EXPECT_EQ(OpenDescriptors(), fds_before);
}

// Runs the same test once per solver mode; the lambda turns the mode into the readable suffix of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Modes, FeedDelivery,
                         ::testing::Values(standin::SolverMode::kSpawn, standin::SolverMode::kInline),
                         [](const auto& info) {
                           return info.param == standin::SolverMode::kSpawn ? "spawn" : "inline";
                         });

}  // namespace
}  // namespace standin_test
