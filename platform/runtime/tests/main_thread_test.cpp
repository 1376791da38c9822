// The execute-in-main-thread and delayed-call services as the product's modules call them.
#include "platform/runtime/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::runtime::Executor;

TEST(MainThreadServicesTest, NoWaitQueuesForTheMainThread) {
  std::vector<int> log;
  // Nothing pumps the executor until the worker has been joined, so both closures are still queued
  // when the log is checked. The join also fixes the order: 1 is queued before the worker starts,
  // 2 before it ends. The closures run on the pumping thread, so the log needs no lock.
  ASSERT_TRUE(CZNQ_Utils::ExecuteMethodInMainThreadNoWait([&] { log.push_back(1); }));
  std::thread worker([&] { CZNQ_Utils::ExecuteMethodInMainThreadNoWait([&] { log.push_back(2); }); });
  worker.join();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(Executor::Main().pump_until([&] { return log.size() == 2; }, 10s));
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

struct Flyout {
  std::vector<std::string> rows;
};

TEST(MainThreadServicesTest, NoWaitForAClosedObjectRunsNothing) {
  auto flyout = std::make_shared<Flyout>();
  std::weak_ptr<Flyout> weak = flyout;
  // The closure holds only a weak pointer, so the reset after the join destroys the object while
  // the call is still queued.
  std::thread task([weak] {
    CZNQ_Utils::ExecuteMethodInMainThreadNoWait(weak, [](Flyout& f) { f.rows.push_back("experiment 1"); });
  });
  task.join();
  flyout.reset();  // the panel closes before the result arrives
  // The queued entry still counts as one run although its object is gone.
  EXPECT_EQ(Executor::Main().run_pending(), 1u);
  EXPECT_TRUE(weak.expired());
}

TEST(MainThreadServicesTest, RequestInBothOrdersAndCancel) {
  std::vector<std::string> log;
  // Delays far apart on the real clock, so a descheduled test thread cannot reorder them.
  const auto a = CDelayedFunctionCall::Request([&] { log.push_back("fn, ms"); }, 600);
  // Requests are made in the reverse of their due order, so the expected log shows ordering by
  // delay, not by call.
  const auto b = CDelayedFunctionCall::Request(300, [&] { log.push_back("ms, fn"); });
  const auto c = CDelayedFunctionCall::Request(5, [&] { log.push_back("cancelled"); });
  const auto d = CDelayedFunctionCall::Request(-7, [&] { log.push_back("negative is now"); });
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  ASSERT_NE(d, 0u);
  EXPECT_TRUE(CDelayedFunctionCall::CancelDelayedExecution(c));
  // An id can be cancelled once; the second attempt finds nothing pending.
  EXPECT_FALSE(CDelayedFunctionCall::CancelDelayedExecution(c));
  // Had the cancelled call run, it would have been one of the first three entries and the
  // comparison would fail.
  EXPECT_TRUE(Executor::Main().pump_until([&] { return log.size() == 3; }, 10s));
  EXPECT_EQ(log, (std::vector<std::string>{"negative is now", "ms, fn", "fn, ms"}));
}

TEST(MainThreadServicesTest, OwnedDelayedCallGoesWithItsObject) {
  bool ran = false;
  {
    CDelayedFunctionCall::Owned call;
    call.request(1ms, [&] { ran = true; });
  }
  // The predicate is never true, so pumping lasts the full 20 ms, well past the 1 ms delay.
  Executor::Main().pump_until([] { return false; }, 20ms);
  EXPECT_FALSE(ran);
}

TEST(MainThreadServicesTest, WaitingFormRunsOnTheMainThreadAndReturnsTheResult) {
  const auto main_id = std::this_thread::get_id();
  // On the main thread it runs at once.
  EXPECT_EQ(boost::any_cast<int>(CZNQ_Utils::ExecuteMethodInMainThread([] { return boost::any(7); })), 7);

  // Read by the pumping thread while the worker writes it, hence atomic; the plain variables below
  // are read only after the join.
  std::atomic<bool> done{false};
  int result = 0;
  bool on_main = false;
  std::string error;
  std::thread worker([&] {
    boost::any value = CZNQ_Utils::ExecuteMethodInMainThread([&] {
      on_main = std::this_thread::get_id() == main_id;
      return boost::any(41 + 1);
    });
    result = boost::any_cast<int>(value);
    try {
      CZNQ_Utils::ExecuteMethodInMainThread([]() -> boost::any { throw std::runtime_error("no body"); });
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    done = true;
    // Setting the flag queues no work, so the pump is woken to test its predicate again.
    Executor::Main().wake();
  });
  // Pumping must come before the join: the worker blocks until this thread runs its closures.
  EXPECT_TRUE(Executor::Main().pump_until([&] { return done.load(); }, 10s));
  worker.join();
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(on_main);
  EXPECT_EQ(error, "no body");
}

TEST(MainThreadServicesDeathTest, DisabledServiceRefusesEveryRequest) {
  // In a child process: the switch is for good.
  EXPECT_EXIT(
      {
        CZNQ_Utils::DisableExecuteMethodInMainThread();
        bool ok = !CZNQ_Utils::ExecuteMethodInMainThreadNoWait([] {}) &&
                  CDelayedFunctionCall::Request(1, [] {}) == 0 &&
                  CZNQ_Utils::ExecuteMethodInMainThread([] { return boost::any(1); }).type() == typeid(int);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
