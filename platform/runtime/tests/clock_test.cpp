// Clocks: virtual time stepping through due calls, moving time from other threads, sleeping on
// either clock, the sleep hook, and swapping the process clock under pending calls.
#include "platform/runtime/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/runtime/executor.h"

namespace platform::runtime {
namespace {

using namespace std::chrono_literals;

TEST(VirtualClockTest, AdvanceStepsFromDeadlineToDeadline) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  std::vector<std::uint64_t> fired_at;
  // The lambda names itself through a reference, so tick must outlive the calls it requests; each
  // request hands over a copy of the function.
  std::function<void()> tick = [&] {
    fired_at.push_back(clock->ticks_ms());
    ex.post_delayed(500ms, tick);  // re-requests itself, as a repeating timer does
  };
  ex.post_delayed(500ms, tick);
  // One advance makes two stops: at 500 the tick runs and asks for 500 more, and that new deadline
  // of 1000 still lies within the same advance. The clock reads the deadline at each stop, not the
  // final time.
  clock->advance(1000ms);
  EXPECT_EQ(fired_at, (std::vector<std::uint64_t>{500, 1000}));
  EXPECT_EQ(clock->ticks_ms(), 1000u);
  // This ends at 1499, one short of the third deadline at 1500, which the next step of 1 ms
  // reaches.
  clock->advance(499ms);
  EXPECT_EQ(fired_at.size(), 2u);
  clock->advance(1ms);
  EXPECT_EQ(fired_at.size(), 3u);
}

TEST(VirtualClockTest, AdvanceAlsoRunsWhatDueCallsPost) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  std::vector<std::string> log;
  ex.post_delayed(10ms, [&] {
    log.push_back("due");
    ex.post([&] { log.push_back("posted by due"); });
  });
  clock->advance(10ms);
  EXPECT_EQ(log, (std::vector<std::string>{"due", "posted by due"}));
}

TEST(VirtualClockTest, AdvanceOffTheMainThreadOnlyMovesTimeAndWakesTheMainThread) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  bool fired = false;
  ex.post_delayed(100ms, [&] { fired = true; });
  // The call still runs on the main thread, inside the pump, so fired needs no atomic.
  std::thread mover([&] { clock->advance(100ms); });
  EXPECT_TRUE(ex.pump_until([&] { return fired; }, 10s));
  mover.join();
}

TEST(VirtualClockTest, TimeStandsStillWithoutAutoAdvance) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  bool fired = false;
  ex.post_delayed(1ms, [&] { fired = true; });
  // The 30 ms limit is real time; virtual time stays at 0, so a call due at 1 never comes due.
  EXPECT_FALSE(ex.pump_until([&] { return fired; }, 30ms));
  EXPECT_EQ(clock->ticks_ms(), 0u);
}

TEST(ClockTest, SleepMovesVirtualTimeWithoutRunningAnything) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  bool fired = false;
  ex.post_delayed(100ms, [&] { fired = true; });
  const auto t0 = std::chrono::steady_clock::now();
  clock->sleep_for(10s);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
  EXPECT_EQ(clock->ticks_ms(), 10000u);
  EXPECT_FALSE(fired) << "a sleep does not dispatch";
  // The sleep left the clock at 10000, past the deadline of 100, so the next run finds the call
  // due.
  EXPECT_EQ(ex.run_pending(), 1u);
  EXPECT_TRUE(fired);
}

TEST(ClockTest, RealSleepSleepsAndHookReplacesIt) {
  RealClock clock;
  auto t0 = std::chrono::steady_clock::now();
  clock.sleep_for(20ms);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 20ms);

  std::vector<Clock::duration> asked;
  // The hook gets the requested length in place of a real sleep. A negative length reaches it as
  // zero, so -5 ms is recorded as 0 ms.
  clock.set_sleep_hook([&](Clock::duration d) { asked.push_back(d); });
  t0 = std::chrono::steady_clock::now();
  clock.sleep_for(10s);
  clock.sleep_for(-5ms);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
  EXPECT_EQ(asked, (std::vector<Clock::duration>{10s, 0ms}));
  clock.set_sleep_hook(nullptr);
}

TEST(ClockTest, InstalledProcessClockKeepsRemainingDelays) {
  Executor& main = Executor::Main();
  ASSERT_TRUE(main.is_main_thread());
  auto virtual_clock = std::make_shared<VirtualClock>();
  bool fired = false;
  main.post_delayed(1h, [&] { fired = true; });
  // The call was requested on the old clock with an hour to go. The swap must carry over what is
  // left of it, not the old clock's deadline, which means nothing on a clock with another start.
  InstallProcessClock(virtual_clock);
  EXPECT_EQ(ProcessClock(), virtual_clock);
  virtual_clock->advance(59min);
  EXPECT_FALSE(fired);
  // The total is now 60 minutes and 1 second, past the full hour, however little real time went by
  // before the swap.
  virtual_clock->advance(1min + 1s);
  EXPECT_TRUE(fired);
  // The main executor and the process clock outlast this test, so a real clock is put back for
  // whatever runs next.
  InstallProcessClock(std::make_shared<RealClock>());
  EXPECT_FALSE(ProcessClock()->is_virtual());
}

}  // namespace
}  // namespace platform::runtime
