// Executor: order of closures and delayed calls, cancellation, weak owners, nested pumps,
// posting from many threads, the cost of waiting, and the switch that refuses posting.
#include "platform/runtime/executor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/product_log.h"

namespace platform::runtime {
namespace {

using namespace std::chrono_literals;

TEST(ExecutorTest, ClosuresRunInPostOrderAndNeverInline) {
  Executor ex;
  std::vector<std::string> log;
  ASSERT_TRUE(ex.post([&] {
    log.push_back("a");
    ex.post([&] { log.push_back("a.child"); });  // queued behind everything already posted
  }));
  ASSERT_TRUE(ex.post([&] { log.push_back("b"); }));
  ASSERT_TRUE(ex.post([&] { log.push_back("c"); }));
  EXPECT_TRUE(log.empty()) << "posting on the main thread must not run inline";

  // The count covers a, b and c. The closure that a posted is left over, so a closure that keeps
  // posting itself cannot hold one run_pending call forever.
  EXPECT_EQ(ex.run_pending(), 3u);  // what the batch posted waits for the next call
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ex.run_pending(), 1u);
  EXPECT_EQ(log.back(), "a.child");
  EXPECT_EQ(ex.run_pending(), 0u);
  // An empty closure is refused with false instead of being queued and failing when it is called.
  EXPECT_FALSE(ex.post(nullptr));
}

// One row of the ordering table: the requests are made at virtual time 0, time moves once by
// advance_ms, and expected lists the labels that ran, in order.
struct DelayedCase {
  const char* name;
  std::vector<std::pair<int, std::string>> requests;  // (delay ms, label) in request order
  int advance_ms;
  std::vector<std::string> expected;
};

class DelayedOrderTest : public ::testing::TestWithParam<DelayedCase> {};

TEST_P(DelayedOrderTest, RunInDeadlineThenSequenceOrder) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  std::vector<std::string> log;
  for (const auto& [delay, label] : GetParam().requests)
    ASSERT_NE(ex.post_delayed(std::chrono::milliseconds(delay), [&log, l = label] { log.push_back(l); }), 0u);
  // On the main thread advance also runs what falls due. For OnlyDueCallsRun it ends at 99, so the
  // call at 50 runs and the one at 100 stays pending.
  clock->advance(std::chrono::milliseconds(GetParam().advance_ms));
  EXPECT_EQ(log, GetParam().expected);
}

// In the last case both b calls share deadline 20 while a is due at 10 though requested between
// them, so the order is a, b1, b2: the deadline decides first and the request order only among
// equals.
INSTANTIATE_TEST_SUITE_P(
    Cases, DelayedOrderTest,
    ::testing::Values(
        DelayedCase{"OutOfOrderDelays", {{30, "c"}, {10, "a"}, {20, "b"}}, 30, {"a", "b", "c"}},
        DelayedCase{"EqualDelaysKeepRequestOrder", {{5, "x"}, {5, "y"}, {5, "z"}}, 5, {"x", "y", "z"}},
        DelayedCase{"ZeroDelayRunsAtTheNextPump", {{0, "now"}, {1, "later"}}, 0, {"now"}},
        DelayedCase{"OnlyDueCallsRun", {{100, "late"}, {50, "due"}}, 99, {"due"}},
        DelayedCase{
            "TiesBrokenBySequenceAcrossDelays", {{20, "b1"}, {10, "a"}, {20, "b2"}}, 20, {"a", "b1", "b2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExecutorTest, DueCallsQueueBehindClosuresPostedBeforeThem) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  std::vector<std::string> log;
  // It is due at once and was requested first, yet it runs second: a due call joins the queue
  // behind closures already there. Both still run in the same run_pending call.
  ex.post_delayed(0ms, [&] { log.push_back("delayed"); });
  ex.post([&] { log.push_back("closure"); });
  EXPECT_EQ(ex.run_pending(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"closure", "delayed"}));
}

// The moment of the cancel in relation to the call's life. Only a call that has not started can be
// taken back, so just the first two moments expect true.
enum class CancelWhen { kBeforeDue, kAfterDueBeforeRun, kInsideTheCall, kAfterItRan, kTwice, kUnknownId };

struct CancelCase {
  const char* name;
  CancelWhen when;
  bool expect_cancel_result;
  bool expect_ran;
};

class CancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelTest, CancelOnTheMainThread) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  bool ran = false;
  bool result = false;
  Executor::CallId id = 0;
  switch (GetParam().when) {
    case CancelWhen::kBeforeDue:
      id = ex.post_delayed(10ms, [&] { ran = true; });
      clock->advance(5ms);
      result = ex.cancel(id);
      // Time is now 15 ms, past the deadline of 10, so a call that had survived the cancel would
      // have run.
      clock->advance(10ms);
      break;
    case CancelWhen::kAfterDueBeforeRun: {
      // Both fall due at once; the first takes the second back before the second runs.
      Executor::CallId second = 0;
      // The lambda captures second by reference because its id does not exist yet; it is filled in
      // on the next line, before the clock moves. Equal deadlines run in request order, so the
      // cancelling call comes first.
      ex.post_delayed(10ms, [&] { result = ex.cancel(second); });
      second = ex.post_delayed(10ms, [&] { ran = true; });
      clock->advance(10ms);
      break;
    }
    case CancelWhen::kInsideTheCall:
      id = ex.post_delayed(1ms, [&] {
        ran = true;
        // The id is read through a reference, since post_delayed returns it only after the lambda
        // is built. The call has already started, so there is nothing left to take back.
        result = ex.cancel(id);
      });
      clock->advance(1ms);
      break;
    case CancelWhen::kAfterItRan:
      id = ex.post_delayed(1ms, [&] { ran = true; });
      clock->advance(1ms);
      result = ex.cancel(id);
      break;
    case CancelWhen::kTwice:
      id = ex.post_delayed(1ms, [&] { ran = true; });
      ex.cancel(id);
      // The first cancel already removed the call, so the second finds no such id and answers
      // false.
      result = ex.cancel(id);
      clock->advance(1ms);
      break;
    case CancelWhen::kUnknownId:
      result = ex.cancel(12345);
      break;
  }
  EXPECT_EQ(result, GetParam().expect_cancel_result);
  EXPECT_EQ(ran, GetParam().expect_ran);
  // Run or cancelled, no case may leave an entry behind in the list of delayed calls.
  EXPECT_EQ(ex.pending_delayed(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CancelTest,
    ::testing::Values(CancelCase{"BeforeDue", CancelWhen::kBeforeDue, true, false},
                      CancelCase{"AfterDueBeforeRun", CancelWhen::kAfterDueBeforeRun, true, false},
                      CancelCase{"InsideTheCall", CancelWhen::kInsideTheCall, false, true},
                      CancelCase{"AfterItRan", CancelWhen::kAfterItRan, false, true},
                      CancelCase{"Twice", CancelWhen::kTwice, false, false},
                      CancelCase{"UnknownId", CancelWhen::kUnknownId, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExecutorTest, CancelFromAnotherThreadWhileTheCallRunsReportsFalse) {
  Executor ex;
  // Two flags hold the call open: running tells the other thread that it has started, and release
  // lets it end only after the cancel has returned. A cancel that waited for the running call
  // would therefore leave both threads stuck.
  std::atomic<bool> running{false}, release{false}, ran{false};
  const Executor::CallId id = ex.post_delayed(0ms, [&] {
    running = true;
    while (!release) std::this_thread::sleep_for(1ms);
    ran = true;
  });
  // The start value -1 tells a cancel that was never made from one that answered false.
  std::atomic<int> cancel_result{-1};
  std::thread other([&] {
    while (!running) std::this_thread::sleep_for(1ms);
    cancel_result = ex.cancel(id) ? 1 : 0;
    release = true;
  });
  EXPECT_TRUE(ex.pump_until([&] { return ran.load(); }, 10s));
  other.join();
  EXPECT_EQ(cancel_result, 0);
}

TEST(ExecutorTest, ManyCancelledCallsDoNotPileUp) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  int ran = 0;
  for (int i = 0; i < 10000; ++i)
    ex.cancel(ex.post_delayed(std::chrono::milliseconds(1000 + i), [&] { ++ran; }));
  // Its deadline of 5000 lies amid the cancelled ones, which run from 1000 to 10999, so it must be
  // found among them. The count of 1 shows that cancelled calls are not counted as pending.
  const Executor::CallId kept = ex.post_delayed(5000ms, [&] { ++ran; });
  EXPECT_TRUE(ex.is_pending(kept));
  EXPECT_EQ(ex.pending_delayed(), 1u);
  // Twenty seconds go past the last cancelled deadline of 10999 ms, so any cancelled call that was
  // still alive would raise ran above 1.
  clock->advance(20s);
  EXPECT_EQ(ran, 1);
}

struct Widget {
  int calls = 0;
};

TEST(ExecutorTest, PostWeakRunsNothingOnceTheOwnerIsGone) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  int free_calls = 0;
  auto alive = std::make_shared<Widget>();
  auto doomed = std::make_shared<Widget>();
  std::weak_ptr<Widget> watch_doomed = doomed;
  // A weak post takes a closure that receives the owner or one without arguments; both forms are
  // tried on the owner that goes.
  ex.post_weak(std::weak_ptr<Widget>(alive), [](Widget& w) { ++w.calls; });
  ex.post_weak(std::weak_ptr<Widget>(doomed), [](Widget& w) { ++w.calls; });
  ex.post_weak(std::weak_ptr<Widget>(doomed), [&] { ++free_calls; });
  ex.post_delayed_weak(std::weak_ptr<Widget>(doomed), 5ms, [&] { ++free_calls; });
  doomed.reset();
  // This proves that the queued closures hold no strong reference: dropping the one outside
  // pointer ends the widget although three calls still name it.
  ASSERT_TRUE(watch_doomed.expired());
  // Advancing on the main thread also runs the closures posted without a delay, so all four weak
  // calls have had their turn by now.
  clock->advance(5ms);
  EXPECT_EQ(alive->calls, 1);
  EXPECT_EQ(free_calls, 0);
}

// A panel that is not held by a shared pointer, as windows are not.
struct Panel {
  // The rows belong to the test, not to the panel, so they can still be checked after the panel is
  // deleted.
  std::vector<std::string>* rows;
  // Goes with the panel, which makes every weak pointer taken from it expire.
  LifetimeAnchor anchor;
  void Add(const std::string& row) { rows->push_back(row); }
};

TEST(ExecutorTest, AnchoredClosureRunsOnlyWhileItsObjectExists) {
  Executor ex;
  std::vector<std::string> rows;
  auto* closed = new Panel{&rows, {}};
  Panel open{&rows, {}};
  // The closure holds a bare pointer, which dangles after the delete below. It may be captured
  // only because the anchor is checked before the closure is called.
  ex.post_weak(closed->anchor.weak(), [closed] { closed->Add("closed"); });
  ex.post_weak(open.anchor.weak(), [&open] { open.Add("open"); });
  delete closed;  // the panel closes before the result arrives
  // A closure skipped for its dead owner still leaves the queue and is counted, hence 2 although
  // one row was added.
  EXPECT_EQ(ex.run_pending(), 2u);
  EXPECT_EQ(rows, (std::vector<std::string>{"open"}));
}

TEST(ExecutorTest, PostWeakKeepsTheOwnerAliveDuringTheCall) {
  Executor ex;
  auto holder = std::make_shared<Widget>();
  ex.post_weak(std::weak_ptr<Widget>(holder), [&](Widget& w) {
    holder.reset();  // the last outside reference goes while the call runs
    w.calls = 42;    // still valid: the call holds it
  });
  EXPECT_EQ(ex.run_pending(), 1u);
  // The reset inside the call took effect at once; only the reference held for the call kept the
  // widget valid for the write after it.
  EXPECT_EQ(holder, nullptr);
}

TEST(ExecutorTest, NestedPumpsRunLaterClosuresUpToTheDepthLimit) {
  Executor ex;
  std::vector<int> pumped_at;  // depths at which a nested pump saw its own closure run
  // Each level posts a closure and pumps for it, and that closure opens the next level, so the
  // pumps stack up inside each other. The end at depth 10 bounds the recursion should the limit
  // not hold.
  std::function<void(int)> nest = [&](int depth) {
    auto inner_ran = std::make_shared<bool>(false);  // the refused level's closure outlives its frame
    ex.post([&nest, inner_ran, depth] {
      *inner_ran = true;
      if (depth < 10) nest(depth + 1);
    });
    if (ex.pump_until([&] { return *inner_ran; }, 5s)) pumped_at.push_back(depth);
  };
  ex.post([&] { nest(1); });
  ex.run_pending();
  // Depth 1 is pumped from inside a run_pending closure; a pump at depth kMaxPumpDepth + 1 is
  // refused and returns false at once, which unwinds the rest.
  std::vector<int> expected;
  // Inner pumps return before the outer ones, so depths are recorded from deepest to shallowest;
  // inserting at the front builds that order, for example 3, 2, 1 for a limit of 3.
  for (int d = 1; d <= Executor::kMaxPumpDepth; ++d) expected.insert(expected.begin(), d);
  EXPECT_EQ(pumped_at, expected);
}

TEST(ExecutorTest, ClosuresRunOnlyOnTheMainThread) {
  Executor ex;
  const auto main_id = std::this_thread::get_id();
  std::vector<std::thread::id> ran_on;
  // The start value 99 cannot be mistaken for the expected 0, so a run_pending whose result was
  // never stored would show.
  std::atomic<std::size_t> off_main_ran{99};
  std::thread worker([&] {
    EXPECT_FALSE(ex.is_main_thread());
    ex.post([&] { ran_on.push_back(std::this_thread::get_id()); });
    // Off the main thread run_pending runs nothing and answers 0. The closure posted just before
    // stays queued for the main thread, which runs it after the join.
    off_main_ran = ex.run_pending();
    EXPECT_FALSE(ex.pump_until([] { return false; }, 10s)) << "a pump off the main thread must not wait";
  });
  worker.join();
  EXPECT_EQ(off_main_ran, 0u);
  EXPECT_TRUE(ex.is_main_thread());
  EXPECT_EQ(ex.run_pending(), 1u);
  ASSERT_EQ(ran_on.size(), 1u);
  EXPECT_EQ(ran_on[0], main_id);
}

TEST(ExecutorTest, PostsFromEightThreadsArriveInPerThreadOrder) {
  Executor ex;
  constexpr int kThreads = 8, kPerThread = 12500;  // 10^5 in all
  // Holds the last number seen from each thread. It starts at -1 so that the first post, number 0,
  // counts as in order.
  std::vector<int> last(kThreads, -1);
  int received = 0, out_of_order = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        ex.post([&, t, i] {
          if (i != last[t] + 1) ++out_of_order;
          last[t] = i;
          ++received;
        });
    });
  // The pump drains while the threads are still posting. Order is promised only within one thread,
  // so each closure compares with its own thread's entry; the counters need no lock because
  // closures run only here.
  EXPECT_TRUE(ex.pump_until([&] { return received == kThreads * kPerThread; }, 60s));
  for (auto& th : threads) th.join();
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(received, kThreads * kPerThread);
}

// User plus system time of the whole process, so a worker that spins would be counted as well as
// the waiting main thread.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST(ExecutorTest, ATwoSecondWaitCostsAlmostNoProcessorTime) {
  Executor ex;
  bool finished = false;
  // A stand-in for a run that reports its end from a worker after two seconds.
  std::thread run([&] {
    std::this_thread::sleep_for(2s);
    ex.post([&] { finished = true; });
  });
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(ex.pump_until([&] { return finished; }, 30s));
  const double cpu = CpuSeconds() - cpu0;
  const auto wall = std::chrono::steady_clock::now() - t0;
  run.join();
  // The bound lies a little under two seconds because the worker starts sleeping before t0 is
  // read.
  EXPECT_GE(wall, 1900ms);
  EXPECT_LT(cpu, 0.1) << "the wait must block, not spin";
  RecordProperty("wait_cpu_ms", std::to_string(static_cast<int>(cpu * 1000)));
}

TEST(ExecutorTest, PumpReturnsFalseAtTheRealDeadlineAndWakesForWakeCalls) {
  Executor ex;
  const auto t0 = std::chrono::steady_clock::now();
  // The predicate never holds, so the pump must wait out its full limit and then answer false, not
  // return early.
  EXPECT_FALSE(ex.pump_until([] { return false; }, 50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 50ms);

  std::atomic<bool> flag{false};  // changed by another thread without posting
  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    // The flag is set before the wake. The other way round, the pump could wake, still see false
    // and go back to sleep with no further wake to come.
    flag = true;
    ex.wake();
  });
  const auto t1 = std::chrono::steady_clock::now();
  EXPECT_TRUE(ex.pump_until([&] { return flag.load(); }, 10s));
  // Well under the limit of ten seconds, so the wake ended the wait and not the deadline.
  EXPECT_LT(std::chrono::steady_clock::now() - t1, 5s);
  setter.join();
}

TEST(ExecutorTest, RealDelayedCallWakesTheWaitingPump) {
  Executor ex;
  bool fired = false;
  const auto t0 = std::chrono::steady_clock::now();
  // The start time is read before the request, so the measured time cannot fall below the delay of
  // 30 ms.
  ex.post_delayed(30ms, [&] { fired = true; });
  EXPECT_TRUE(ex.pump_until([&] { return fired; }, 10s));
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(took, 30ms);
  EXPECT_LT(took, 2s);
}

TEST(ExecutorTest, AutoAdvanceJumpsOnlyWhileNoOutsideWorkIsOutstanding) {
  auto clock = std::make_shared<VirtualClock>();
  clock->set_auto_advance(true);
  Executor ex(clock);
  std::atomic<bool> work_done{false};
  bool fired = false;
  std::chrono::steady_clock::time_point fired_at, work_done_at;
  // While this count is above zero virtual time may not jump, because the outside work could still
  // post something that belongs before the next deadline.
  ex.add_outside_work();  // e.g. a live solver
  ex.post_delayed(300000ms, [&] {
    fired = true;
    fired_at = std::chrono::steady_clock::now();
    EXPECT_TRUE(work_done.load()) << "virtual time overtook outside work";
  });
  // The solver ends only once the first pump has given up: a gate, so that a slow machine
  // cannot let it end early.
  std::promise<void> first_pump_over;
  std::thread solver([&, gate = first_pump_over.get_future()] {
    gate.wait();
    // The time and the flag are written before the work is given back, since giving it back lets
    // the clock jump and the delayed call read both.
    work_done_at = std::chrono::steady_clock::now();
    work_done = true;
    ex.remove_outside_work();
  });
  // The 100 ms are real time. Virtual time must stand still throughout, although the five-minute
  // call is all that the pump has left to do.
  EXPECT_FALSE(ex.pump_until([&] { return fired; }, 100ms)) << "ran while outside work was outstanding";
  first_pump_over.set_value();
  EXPECT_TRUE(ex.pump_until([&] { return fired; }, 10s));
  solver.join();
  // Woken by the end of the outside work, not by the pump's limit.
  EXPECT_LT(fired_at - work_done_at, 5s);
  // The jump lands exactly on the deadline of the call and not beyond it.
  EXPECT_EQ(clock->ticks_ms(), 300000u);

  // With nothing outstanding the five-minute call lifts at once.
  fired = false;
  const auto t0 = std::chrono::steady_clock::now();
  ex.post_delayed(300000ms, [&] { fired = true; });
  EXPECT_TRUE(ex.pump_until([&] { return fired; }, 10s));
  // The second call is due at virtual time 600000, yet reaching it costs under 50 ms of real time.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 50ms);
}

TEST(ExecutorTest, ExceptionOfAClosureIsLoggedAndTheQueueGoesOn) {
  Executor ex;
  std::vector<std::wstring> lines;
  // The observer refers to the local vector, so the previous one is put back before the
  // assertions, one of which can leave the test early.
  auto previous = SetProductLogObserver([&](int, const std::wstring& text) { lines.push_back(text); });
  bool after = false;
  ex.post([] { throw std::runtime_error("boom"); });
  ex.post([&] { after = true; });
  // The closure that threw counts as run, and its exception reaches neither this caller nor the
  // closure behind it.
  EXPECT_EQ(ex.run_pending(), 2u);
  SetProductLogObserver(previous);
  EXPECT_TRUE(after);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(L"boom"), std::wstring::npos);
}

TEST(ExecutorTest, DisabledPostingRefusesAndLogsOnce) {
  Executor ex;
  std::vector<std::wstring> lines;
  auto previous = SetProductLogObserver([&](int, const std::wstring& text) { lines.push_back(text); });
  ex.disable_posting();
  bool ran = false;
  EXPECT_FALSE(ex.post([&] { ran = true; }));
  // A refused delayed call answers with id 0, which no accepted call gets, so callers can test for
  // it.
  EXPECT_EQ(ex.post_delayed(1ms, [&] { ran = true; }), 0u);
  EXPECT_FALSE(ex.post_weak(std::weak_ptr<Widget>(), [] {}));
  SetProductLogObserver(previous);
  EXPECT_EQ(ex.run_pending(), 0u);
  EXPECT_FALSE(ran);
  // Three calls were refused but only the first was logged, so a busy caller cannot flood the log
  // after posting is switched off.
  EXPECT_EQ(lines.size(), 1u);
}

TEST(ExecutorTest, ScopedDelayedCallBelongsToItsHolder) {
  auto clock = std::make_shared<VirtualClock>();
  Executor ex(clock);
  std::vector<std::string> log;
  {
    ScopedDelayedCall call(&ex);
    // The closure and the delay may come in either order; the next line uses the other one.
    EXPECT_TRUE(call.request([&] { log.push_back("first"); }, 10ms));
    EXPECT_TRUE(call.request(10ms, [&] { log.push_back("second"); }));  // replaces the first
    EXPECT_TRUE(call.pending());
    // The move hands the pending call to the new holder and leaves the old one empty, so the end
    // of the old holder cannot cancel it.
    ScopedDelayedCall moved = std::move(call);
    EXPECT_FALSE(call.pending());
    EXPECT_TRUE(moved.pending());
    clock->advance(10ms);
    EXPECT_FALSE(moved.pending());
    // After its call has run the holder can be used again. This one is due at 20 ms and is
    // cancelled when the block ends, well before the clock moves on.
    moved.request(10ms, [&] { log.push_back("dropped"); });
  }  // the holder goes and takes its call with it
  clock->advance(1s);
  EXPECT_EQ(log, (std::vector<std::string>{"second"}));
}

// Pending closures may hold objects that, as they go, post to or cancel on the executor that is
// being destroyed: those calls find it closed instead of its queues half torn down.
TEST(ExecutorTest, DestroyingTheExecutorClosesItBeforeItsPendingClosuresGo) {
  // Both fields start as true, the answer that must not come, so a destructor that never ran would
  // fail the test. The report lives outside the block because it is written while the executor
  // goes.
  struct Report {
    bool posted = true;
    bool cancelled = true;
  } report;
  struct Leaving {
    Executor* ex;
    Executor::CallId id;
    Report* report;
    // Runs inside the executor's own destructor when the last pending closure lets go of the
    // object. The bare pointer can be used there only because the executor has not finished going.
    ~Leaving() {
      report->cancelled = ex->cancel(id);
      report->posted = ex->post([] {});
    }
  };
  {
    auto ex = std::make_unique<Executor>();
    const Executor::CallId later = ex->post_delayed(1h, [] {});
    auto leaving = std::make_shared<Leaving>(Leaving{ex.get(), later, &report});
    ex->post([leaving] {});
    ex->post_delayed(2h, [leaving] {});
    // A scoped call held by a pending closure takes its own call back as the closure goes.
    auto scoped = std::make_shared<ScopedDelayedCall>(ex.get());
    scoped->request(3h, [] {});
    ex->post_delayed(4h, [scoped] {});
    ex->post([scoped] {});
    // Dropping the local references leaves the pending closures as the only holders, so both
    // objects end while the executor is being destroyed and not before.
    leaving.reset();
    scoped.reset();
  }
  EXPECT_FALSE(report.cancelled);
  EXPECT_FALSE(report.posted);
}


// A loop owner that sleeps until woken, as the window queue does, and tells when it sleeps.
class SleepingLoopOwner final : public LoopOwner {
 public:
  // The wake is stored in woken, so one that arrives before the wait starts is not lost. One
  // condition variable serves both the sleeper and the test's poster, hence notify_all.
  void wake() override {
    std::lock_guard lock(mutex);
    woken = true;
    cv.notify_all();
  }
  void wait_for_work(std::chrono::steady_clock::time_point deadline) override {
    std::unique_lock lock(mutex);
    if (!woken) {
      // The count rises and is announced under the mutex just before the wait gives the mutex up.
      // Whoever then sees the new count under the mutex knows that the owner is already asleep.
      ++sleeps;
      cv.notify_all();
      cv.wait_until(lock, deadline, [this] { return woken; });
    }
    // Each wait uses up the wake, so the next one sleeps again unless a new wake has come.
    woken = false;
  }
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
  int sleeps = 0;
};

// A pump that ran closures itself and then sleeps in the owner is woken by the next post from
// another thread (a finished child's report), not left asleep until its deadline.
TEST(ExecutorTest, PumpSleepingInTheOwnerWakesForAPostAfterClosuresItRan) {
  Executor ex;
  auto owner = std::make_shared<SleepingLoopOwner>();
  ex.set_owner(owner);
  // Three rounds show that the state left by one sleep and wake does not spoil the next.
  for (int round = 0; round < 3; ++round) {
    bool first = false;
    // This closure is run by the pump itself without outside help, which sets up the case: the
    // executor must not go on believing that the owner has already been woken.
    ex.post([&] { first = true; });
    ASSERT_TRUE(ex.pump_until([&] { return first; }, std::chrono::seconds(5)));
    std::atomic<bool> second{false};
    int sleepsBefore = 0;
    {
      std::lock_guard lock(owner->mutex);
      // Read after the first pump has ended, so any higher count seen later comes from the second
      // pump.
      sleepsBefore = owner->sleeps;
    }
    std::thread poster([&] {
      {
        std::unique_lock lock(owner->mutex);
        // Holds the post back until the second pump sleeps in the owner; posted earlier, the
        // closure could be found without any wake and would prove nothing.
        owner->cv.wait(lock, [&] { return owner->sleeps > sleepsBefore; });
      }
      ex.post([&] { second = true; });
    });
    const auto start = std::chrono::steady_clock::now();
    const bool done = ex.pump_until([&] { return second.load(); }, std::chrono::seconds(20));
    poster.join();
    EXPECT_TRUE(done) << "round " << round;
    // The time is checked as well as the result, because a pump that slept until its deadline of
    // 20 seconds could still find the closure then and answer true.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "round " << round;
  }
  ex.set_owner(nullptr);
}

}  // namespace
}  // namespace platform::runtime
