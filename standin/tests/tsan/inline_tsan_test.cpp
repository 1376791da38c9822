// Inline mode under ThreadSanitizer: many solvers on worker threads held at their gates, the
// feed read on its own thread, finished callbacks cancelled while the solvers end, stops and
// the core's destruction with solvers still running. Any data race fails the program.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

standin::CoreOptions Inline() {
  standin::CoreOptions o;
  o.mode = standin::SolverMode::kInline;
  o.use_gates = true;
  o.solver_args = {"--iterations", "3"};
  return o;
}

TEST(TsanInline, TwoHundredCalculationsEightAtATimeWithTheirFeeds) {
  std::atomic<int> feed_batches{0};
  int ends = 0;
  auto o = Inline();
  o.monitors = true;
  o.on_feed = [&](const GUID&, const std::vector<standin::FeedEvent>& events) {
    ++feed_batches;
    for (const auto& e : events) ends += e.type == "end";
  };
  const int fds_before = OpenDescriptors();
  {
    Env env(o);
    const fs::path study = NewTempDir("tsan_load");
    env.core->AddAllowedRoot(study);
    int handled = 0;
    env.core->SetFinishedHandler([&](const GUID&, int host) {
      EXPECT_EQ(host, 3);
      ++handled;
    });
    for (int done = 0; done < 200; done += 8) {
      std::vector<std::shared_ptr<standin::StandinCalculation>> batch;
      for (int i = 0; i < 8; ++i) {
        auto p = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
        ASSERT_TRUE(p);
        auto c = env.Prepare(p);
        ASSERT_TRUE(c && c->Start());
        batch.push_back(c);
      }
      EXPECT_EQ(env.core->LiveCalculations(), 8u);
      // Released from another thread while the main thread pumps.
      std::thread releaser([&] {
        for (auto& c : batch) c->ReleaseGate();
      });
      for (auto& c : batch) ASSERT_TRUE(env.Wait(c));
      releaser.join();
      for (auto& c : batch) EXPECT_EQ(c->outcome(), platform::core::Outcome::kSolved);
    }
    env.executor->pump_until([&] { return handled == 200 && ends == 200; }, std::chrono::seconds(30));
    EXPECT_EQ(handled, 200);
    EXPECT_EQ(ends, 200);
    EXPECT_GT(feed_batches.load(), 0);
  }
  EXPECT_EQ(OpenDescriptors(), fds_before);
}

TEST(TsanInline, CancelledCallbacksNeverRunWhileSolversEnd) {
  Env env(Inline());
  const fs::path study = NewTempDir("tsan_cancel");
  env.core->AddAllowedRoot(study);
  for (int round = 0; round < 40; ++round) {
    auto p = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
    ASSERT_TRUE(p);
    auto c = env.Prepare(p);
    ASSERT_TRUE(c->Start());
    std::atomic<bool> cancelled{false};
    std::atomic<int> after_cancel{0}, kept{0};
    const auto token = c->SubscribeFinished([&](int) {
      if (cancelled.load()) ++after_cancel;
    });
    c->SubscribeFinished([&](int) { ++kept; });
    std::thread racer([&] {
      if (c->UnsubscribeFinished(token)) cancelled = true;
    });
    c->ReleaseGate();
    racer.join();
    ASSERT_TRUE(env.Wait(c));
    EXPECT_EQ(after_cancel.load(), 0);
    EXPECT_EQ(kept.load(), 1);
  }
}

TEST(TsanInline, StopsAndTheCoresEndWithSolversRunning) {
  {
    auto o = Inline();
    o.use_gates = false;
    o.solver_args = {"--iterations", "100000", "--ms-per-iteration", "1"};
    Env env(o);
    const fs::path study = NewTempDir("tsan_stop");
    env.core->AddAllowedRoot(study);
    std::vector<std::shared_ptr<standin::StandinCalculation>> live;
    for (int i = 0; i < 6; ++i) {
      auto p = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
      auto c = env.Prepare(p);
      ASSERT_TRUE(c->Start());
      live.push_back(c);
    }
    // Stopped from another thread while they run; each ends as stopped.
    std::thread stopper([&] {
      for (int i = 0; i < 3; ++i) live[i]->Stop(0);
    });
    stopper.join();
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(env.Wait(live[i]));
      EXPECT_EQ(live[i]->outcome(), platform::core::Outcome::kStopped);
    }
    // The other three are still running when the core goes.
    for (int i = 3; i < 6; ++i) EXPECT_FALSE(live[i]->finished());
  }
  {
    auto o = Inline();
    o.use_gates = false;
    o.grace = std::chrono::milliseconds(100);
    o.solver_args = {"--fault", "hang"};
    Env env(o);
    auto c = env.Prepare();
    ASSERT_TRUE(c->Start());
    env.executor->pump_until([] { return false; }, std::chrono::milliseconds(50));
  }
  {
    // Killed by the core's own thread when the main thread takes no delayed calls.
    auto o = Inline();
    o.use_gates = false;
    o.grace = std::chrono::milliseconds(50);
    o.solver_args = {"--fault", "hang"};
    Env env(o);
    env.executor->disable_posting();
    auto c = env.Prepare();
    ASSERT_TRUE(c->Start());
    c->Stop(0);
    ASSERT_TRUE(c->WaitFinished(std::chrono::seconds(10)));
    EXPECT_EQ(c->outcome(), platform::core::Outcome::kCrash);
  }
}

}  // namespace
}  // namespace standin_test
