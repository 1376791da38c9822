// The Qt adapter: a Qt event loop drains posts from other threads and fires delayed calls, and
// pump_until keeps Qt's own events flowing while it waits, without spinning.
#include "platform/runtime/qt/qt_executor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace platform::runtime {
namespace {

using namespace std::chrono_literals;

// Tests share one QCoreApplication, which is made on first use and not deleted here. Each test
// builds its own Executor and adapter, so no posts carry over from one test to the next.
class QtExecutorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QCoreApplication keeps references to argc and argv for its whole life, so they are static;
    // locals would be gone once the set-up returned.
    static int argc = 1;
    static char name[] = "platform_runtime_qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // one per process
  }
  // Runs Qt's loop until quit, with a guard against hanging.
  static void Exec() {
    QTimer guard;
    guard.setSingleShot(true);
    // Exit code 1 makes exec() return non-zero, so a lost post or timer shows as a failed
    // expectation after ten seconds instead of a hang.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the loop ran into its guard";
  }
};

// User plus system time of the whole process, worker threads included; only the difference between
// two calls is of use.
double ExecutorCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST_F(QtExecutorTest, QtLoopDrainsPostsFromOtherThreadsInOrder) {
  Executor ex;
  QtExecutorAdapter adapter(ex);
  std::vector<int> got;
  bool all_on_main = true;
  // The worker may post before the loop is running; those closures wait in the executor until
  // Exec() drains them.
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i)
      ex.post([&, i] {
        // The flag and the vector need no lock because the closures are expected on the main
        // thread alone. The && keeps the first false, so one stray closure is enough to fail the
        // test.
        all_on_main = all_on_main && ex.is_main_thread();
        got.push_back(i);
        if (i == 999) QCoreApplication::exit(0);
      });
  });
  Exec();
  worker.join();
  ASSERT_EQ(got.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(got[i], i);
  EXPECT_TRUE(all_on_main);
}

TEST_F(QtExecutorTest, DelayedCallsFireFromTheQtLoopAndCancelledOnesDoNot) {
  Executor ex;
  QtExecutorAdapter adapter(ex);
  bool cancelled_ran = false;
  const auto t0 = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration took{};
  // It is due 20 ms before the call that ends the loop, so a cancel without effect would show.
  const auto doomed = ex.post_delayed(20ms, [&] { cancelled_ran = true; });
  ex.post_delayed(40ms, [&] {
    took = std::chrono::steady_clock::now() - t0;
    QCoreApplication::exit(0);
  });
  EXPECT_TRUE(ex.cancel(doomed));
  Exec();
  EXPECT_FALSE(cancelled_ran);
  EXPECT_GE(took, 40ms);
  EXPECT_LT(took, 2s);
}

TEST_F(QtExecutorTest, PumpKeepsQtEventsFlowingWithoutSpinning) {
  Executor ex;
  QtExecutorAdapter adapter(ex);
  bool qt_timer_fired = false;
  QTimer::singleShot(300, [&] { qt_timer_fired = true; });  // only Qt's dispatcher can fire it
  const double cpu0 = ExecutorCpuSeconds();
  EXPECT_TRUE(ex.pump_until([&] { return qt_timer_fired; }, 10s));
  // A nested wait inside a closure still sees Qt events and executor posts.
  bool inner_done = false, outer_done = false;
  ex.post([&] {
    bool qt_again = false;
    QTimer::singleShot(50, [&] { qt_again = true; });
    inner_done = ex.pump_until([&] { return qt_again; }, 10s);
    outer_done = true;
  });
  EXPECT_TRUE(ex.pump_until([&] { return outer_done; }, 10s));
  EXPECT_TRUE(inner_done);
  EXPECT_FALSE(ex.pump_until([] { return false; }, 300ms));
  // The three waits last about 650 ms together (300, 50 and 300), so a spinning wait would go well
  // over 0.1 s of processor time.
  EXPECT_LT(ExecutorCpuSeconds() - cpu0, 0.1) << "waiting in Qt's dispatcher must block";
}

TEST_F(QtExecutorTest, WithoutTheAdapterThePumpWaitsOnItsOwn) {
  Executor ex;
  { QtExecutorAdapter adapter(ex); }
  bool ran = false;
  std::thread worker([&] { ex.post([&] { ran = true; }); });
  EXPECT_TRUE(ex.pump_until([&] { return ran; }, 10s));
  worker.join();
}

}  // namespace
}  // namespace platform::runtime
