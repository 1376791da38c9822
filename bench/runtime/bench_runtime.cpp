// Speed of the main-thread executor beside boost::asio's io_context doing the same work:
// closures posted from 1 and 8 threads and run on one thread, and delayed calls inserted and
// fired with 10^5 pending. Prints the ratio of each pair (runtime time / asio time) at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <tuple>

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/bench_support.h"
#include "platform/runtime/executor.h"

namespace {

using namespace std::chrono_literals;
using platform::runtime::Executor;

// Divides evenly by both producer counts used below: 100000 / 8 = 12500 posts per thread. A count
// that left a remainder would run fewer closures than the kPosts that SetItemsProcessed reports.
constexpr int kPosts = 100000;
constexpr int kDelayed = 100000;

// The fixed seed gives the same sequence on each call with the same arguments, so the runtime and
// its asio peer get identical delays in identical order. Both bounds are inclusive.
std::vector<int> Delays(int n, int lo, int hi) {
  std::mt19937 gen(17);
  std::uniform_int_distribution<int> d(lo, hi);
  std::vector<int> out(n);
  for (int& v : out) v = d(gen);
  return out;
}

// kPosts closures from `threads` producers, run on this thread until all have run.
void BM_PostRuntime(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  Executor ex;
  for (auto _ : state) {
    // A plain int is enough: the producers only post, and the increments run on the thread that
    // pumps the executor, which is also the one that reads the count.
    int ran = 0;
    std::vector<std::thread> producers;
    for (int t = 0; t < threads; ++t)
      producers.emplace_back([&] {
        for (int i = 0; i < kPosts / threads; ++i) ex.post([&ran] { ++ran; });
      });
    // What the producers really post after the integer division, for example 12500 * 8 = 100000.
    // Waiting for kPosts itself would run into the time limit if the division left a remainder.
    const int expected = kPosts / threads * threads;
    ex.pump_until([&] { return ran == expected; }, 60s);
    for (auto& p : producers) p.join();
    // main compares this counter with the peer's to check that both sides ran the same number of
    // closures.
    state.counters["ran"] = ran;
  }
  state.SetItemsProcessed(state.iterations() * kPosts);
}
// Wall time is needed because part of the work happens on the producer threads, which the CPU time
// of the benchmark thread leaves out. It also adds the /real_time suffix that the names in main
// carry.
BENCHMARK(BM_PostRuntime)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostAsio(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  // The hint of 1 tells asio that a single thread will run the context; posting from other threads
  // stays allowed.
  boost::asio::io_context io(1);
  for (auto _ : state) {
    int ran = 0;
    // Without the guard the context would stop whenever the consumer emptied the queue before a
    // producer's next post, and run_one would return at once instead of blocking.
    auto guard = boost::asio::make_work_guard(io);
    std::vector<std::thread> producers;
    for (int t = 0; t < threads; ++t)
      producers.emplace_back([&] {
        for (int i = 0; i < kPosts / threads; ++i) boost::asio::post(io, [&ran] { ++ran; });
      });
    const int expected = kPosts / threads * threads;
    while (ran < expected) io.run_one();
    for (auto& p : producers) p.join();
    state.counters["ran"] = ran;
    guard.reset();
    // Dropping the guard leaves the context without work, which stops it. Unless it is restarted,
    // run_one in the next iteration returns 0 immediately and the loop on ran never ends.
    io.restart();
  }
  state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_PostAsio)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Inserting kDelayed calls far in the future (10^5 pending at the end); taking them back is
// outside the measured time.
void BM_DelayedInsertRuntime(benchmark::State& state) {
  // In milliseconds: one to two hours, so no call falls due while the insertions are timed.
  const auto delays = Delays(kDelayed, 3600000, 7200000);
  Executor ex;
  std::vector<Executor::CallId> ids(kDelayed);
  for (auto _ : state) {
    for (int i = 0; i < kDelayed; ++i) ids[i] = ex.post_delayed(std::chrono::milliseconds(delays[i]), [] {});
    state.PauseTiming();
    // Counts the ids that differ from a default CallId, so the number compared with asio's comes
    // from what post_delayed returned and not from the loop bound.
    state.counters["pending"] = static_cast<double>(std::count_if(ids.begin(), ids.end(), [](auto id) { return id != Executor::CallId{}; }));
    // The executor outlives the iteration, so the calls are taken back here; otherwise each
    // iteration would insert into a queue already holding those of the earlier ones.
    for (auto id : ids) ex.cancel(id);
    ex.run_pending();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDelayed);
}
BENCHMARK(BM_DelayedInsertRuntime)->Unit(benchmark::kMillisecond);

void BM_DelayedInsertAsio(benchmark::State& state) {
  const auto delays = Delays(kDelayed, 3600000, 7200000);
  boost::asio::io_context io(1);
  for (auto _ : state) {
    // A steady_timer cancels its wait when destroyed, so the timers must be kept alive while they
    // are pending. Creating them is part of the measured insertion, as each asio delayed call
    // needs its own.
    std::vector<std::unique_ptr<boost::asio::steady_timer>> timers;
    timers.reserve(kDelayed);
    for (int i = 0; i < kDelayed; ++i) {
      timers.push_back(std::make_unique<boost::asio::steady_timer>(io, std::chrono::milliseconds(delays[i])));
      timers.back()->async_wait([](const boost::system::error_code&) {});
    }
    state.PauseTiming();
    state.counters["pending"] = static_cast<double>(timers.size());
    for (auto& t : timers) t->cancel();
    // Cancelling only queues the handlers with an aborted error. This run delivers them and
    // returns once no work is left, which stops the context, hence the restart.
    io.run();
    io.restart();
    timers.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDelayed);
}
BENCHMARK(BM_DelayedInsertAsio)->Unit(benchmark::kMillisecond);

// Firing kDelayed calls that fell due (inserted with 0..20 ms, then waited for outside the
// measured time), in deadline order.
void BM_DelayedFireRuntime(benchmark::State& state) {
  const auto delays = Delays(kDelayed, 0, 20);
  Executor ex;
  for (auto _ : state) {
    state.PauseTiming();
    int fired = 0;
    for (int i = 0; i < kDelayed; ++i)
      ex.post_delayed(std::chrono::milliseconds(delays[i]), [&fired] { ++fired; });
    // Longer than the largest delay of 20 ms, so even the call inserted last is due when the
    // timing resumes and the measured part does not wait for deadlines.
    std::this_thread::sleep_for(25ms);
    state.ResumeTiming();
    while (fired < kDelayed) ex.run_pending();
    state.counters["fired"] = fired;
  }
  state.SetItemsProcessed(state.iterations() * kDelayed);
}
BENCHMARK(BM_DelayedFireRuntime)->Unit(benchmark::kMillisecond);

void BM_DelayedFireAsio(benchmark::State& state) {
  const auto delays = Delays(kDelayed, 0, 20);
  boost::asio::io_context io(1);
  for (auto _ : state) {
    state.PauseTiming();
    int fired = 0;
    std::vector<std::unique_ptr<boost::asio::steady_timer>> timers;
    timers.reserve(kDelayed);
    for (int i = 0; i < kDelayed; ++i) {
      timers.push_back(std::make_unique<boost::asio::steady_timer>(io, std::chrono::milliseconds(delays[i])));
      timers.back()->async_wait([&fired](const boost::system::error_code&) { ++fired; });
    }
    std::this_thread::sleep_for(25ms);
    state.ResumeTiming();
    // Pending waits count as work, so a single run returns only after the handlers of all the
    // timers have been called; no loop on fired is needed.
    io.run();
    // Destroying 10^5 timers is kept out of the measured time, so that only the firing is
    // compared.
    state.PauseTiming();
    state.counters["fired"] = fired;
    io.restart();
    timers.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDelayed);
}
BENCHMARK(BM_DelayedFireAsio)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  const char* names[] = {"BM_PostRuntime",          "BM_PostAsio",           "BM_DelayedInsertRuntime",
                         "BM_DelayedInsertAsio",    "BM_DelayedFireRuntime", "BM_DelayedFireAsio"};
  if (!bench::RunAlternating(argc, argv, reporter, {std::begin(names), std::end(names)}, bench::kMinRounds)) return 1;
  // Runtime row, asio row and the counter that must agree between them. The row names have to
  // match what the library builds from the registration: BM_PostRuntime with Arg(8) and
  // UseRealTime becomes BM_PostRuntime/8/real_time.
  const std::tuple<const char*, const char*, const char*> pairs[] = {
      {"BM_PostRuntime/1/real_time", "BM_PostAsio/1/real_time", "ran"},
      {"BM_PostRuntime/8/real_time", "BM_PostAsio/8/real_time", "ran"},
      {"BM_DelayedInsertRuntime", "BM_DelayedInsertAsio", "pending"},
      {"BM_DelayedFireRuntime", "BM_DelayedFireAsio", "fired"},
  };
  std::printf("\nruntime / asio, time (below 1: the runtime is faster):\n");
  bool same = true;
  for (const auto& [ours, peer, work] : pairs) {
    bench::PrintTimeRatio(reporter, std::string("  ") + ours, ours, peer, "<= 1");
    // A pair with a row missing from the results is not checked. SameWork stands before && same so
    // that it still runs for later pairs after one has failed.
    if (reporter.Find(ours) && reporter.Find(peer)) same = bench::SameWork(reporter, ours, peer, work) && same;
  }
  benchmark::Shutdown();
  // Unequal work makes the process fail; a ratio above 1 is only printed.
  return same ? 0 : 1;
}
