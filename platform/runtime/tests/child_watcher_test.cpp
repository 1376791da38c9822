// Child watcher with real children: each exit is reported once with its status, nothing after a
// cancel, main-thread reports arrive through the executor, and no child is left a zombie.
#include "platform/runtime/child_watcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/executor.h"

extern char** environ;

namespace platform::runtime {
namespace {

using namespace std::chrono_literals;

pid_t Spawn(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

// As Spawn, with the child's standard input read from stdin_fd.
pid_t SpawnReading(std::vector<std::string> argv, int stdin_fd) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Polls pred (taken under m) until it holds or ten seconds pass.
bool WaitFor(std::mutex& m, const std::function<bool()>& pred) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m);
      if (pred()) return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

// True once the process is reaped: no zombie of it is left.
bool Reaped(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD; }

struct ExitCase {
  const char* name;
  std::vector<std::string> argv;
  bool kill_it;
  int exit_code;
  int signal;
};

class ChildExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ChildExitTest, ReportsTheExitOnceOnTheWatcherThread) {
  // What the handlers touch is declared first, so it outlives the watcher thread.
  std::mutex m;
  std::vector<ChildExit> reports;
  std::vector<std::thread::id> threads;
  Executor ex;
  ChildWatcher watcher(&ex);
  const pid_t pid = Spawn(GetParam().argv);
  ASSERT_GT(pid, 0);
  ASSERT_NE(watcher.subscribe(pid,
                              [&](const ChildExit& e) {
                                std::lock_guard<std::mutex> lock(m);
                                reports.push_back(e);
                                threads.push_back(std::this_thread::get_id());
                              }),
            0u);
  // Only a child that waits to be killed is surely still alive here; one that ends by itself
  // may already have been reported.
  if (GetParam().kill_it) {
    EXPECT_EQ(ex.outside_work(), 1) << "a live child is outside work";
    kill(pid, SIGKILL);
  }
  ASSERT_TRUE(WaitFor(m, [&] { return !reports.empty(); }));
  // The watcher gives the outside work back after the child's last report.
  ASSERT_TRUE(WaitFor(m, [&] { return ex.outside_work() == 0; }));

  std::lock_guard<std::mutex> lock(m);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].pid, pid);
  EXPECT_TRUE(reports[0].status_known);
  EXPECT_EQ(reports[0].exit_code, GetParam().exit_code);
  EXPECT_EQ(reports[0].signal, GetParam().signal);
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_TRUE(Reaped(pid));
  EXPECT_EQ(ex.outside_work(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildExitTest,
                         ::testing::Values(ExitCase{"True", {"/bin/true"}, false, 0, 0},
                                           ExitCase{"ExitThree", {"/bin/sh", "-c", "exit 3"}, false, 3, 0},
                                           ExitCase{"KilledSleep", {"/bin/sleep", "30"}, true, -1, SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChildWatcherTest, ManyChildrenEachReportedOnceToEverySubscriber) {
  constexpr int kChildren = 40;
  std::mutex m;
  std::map<pid_t, int> first, second;
  std::vector<pid_t> pids;
  Executor ex;
  ChildWatcher watcher(&ex);
  // The children wait for the end of a pipe, so that both subscriptions are made before any of
  // them ends: a child already reaped cannot be subscribed to.
  int gate[2];
  ASSERT_EQ(pipe2(gate, O_CLOEXEC), 0);
  for (int i = 0; i < kChildren; ++i) {
    const pid_t pid = SpawnReading({"/bin/sh", "-c", "read -r line; exit " + std::to_string(i % 7)}, gate[0]);
    ASSERT_GT(pid, 0);
    pids.push_back(pid);
    EXPECT_NE(watcher.subscribe(pid,
                                [&](const ChildExit& e) {
                                  std::lock_guard<std::mutex> lock(m);
                                  first[e.pid] += 1 + 100 * e.exit_code;
                                }),
              0u);
    EXPECT_NE(watcher.subscribe(pid,
                                [&](const ChildExit& e) {
                                  std::lock_guard<std::mutex> lock(m);
                                  ++second[e.pid];
                                }),
              0u);
  }
  close(gate[0]);
  close(gate[1]);
  ASSERT_TRUE(WaitFor(m, [&] { return first.size() == kChildren && second.size() == kChildren; }));
  // The watcher gives the outside work back after each child's last report.
  ASSERT_TRUE(WaitFor(m, [&] { return ex.outside_work() == 0; }));
  std::lock_guard<std::mutex> lock(m);
  for (int i = 0; i < kChildren; ++i) {
    EXPECT_EQ(first[pids[i]], 1 + 100 * (i % 7));
    EXPECT_EQ(second[pids[i]], 1);
    EXPECT_TRUE(Reaped(pids[i]));
  }
}

TEST(ChildWatcherTest, CancelledSubscriptionNeverFiresButTheChildIsStillReaped) {
  std::atomic<int> calls{0};
  Executor ex;
  ChildWatcher watcher(&ex);
  const pid_t pid = Spawn({"/bin/sleep", "30"});
  ASSERT_GT(pid, 0);
  const auto token = watcher.subscribe(pid, [&](const ChildExit&) { ++calls; });
  EXPECT_TRUE(watcher.cancel(token));
  EXPECT_FALSE(watcher.cancel(token));
  kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (watcher.watched_children() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(2ms);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Reaped(pid));
}

TEST(ChildWatcherTest, CancelWaitsForAHandlerThatIsRunning) {
  std::atomic<bool> entered{false}, finished{false};
  Executor ex;
  ChildWatcher watcher(&ex);
  const pid_t pid = Spawn({"/bin/true"});
  const auto token = watcher.subscribe(pid, [&](const ChildExit&) {
    entered = true;
    std::this_thread::sleep_for(100ms);
    finished = true;
  });
  while (!entered) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(watcher.cancel(token));
  EXPECT_TRUE(finished) << "cancel returned while the handler still ran";
}

TEST(ChildWatcherTest, MainThreadReportRunsOnTheMainThreadUnlessCancelledFirst) {
  Executor ex;
  ChildWatcher watcher(&ex);
  const pid_t a = Spawn({"/bin/sh", "-c", "exit 5"});
  const pid_t b = Spawn({"/bin/true"});
  std::vector<std::pair<pid_t, int>> seen;
  bool b_called = false;
  watcher.subscribe_on_main(a, [&](const ChildExit& e) {
    EXPECT_TRUE(ex.is_main_thread());
    seen.emplace_back(e.pid, e.exit_code);
  });
  const auto tb = watcher.subscribe_on_main(b, [&](const ChildExit&) { b_called = true; });
  // Both ended and were reaped; b's report is queued but taken back before the main thread pumps.
  // The outside work is given back only after the reports were posted.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (ex.outside_work() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(2ms);
  EXPECT_TRUE(ex.has_ready());
  EXPECT_TRUE(watcher.cancel(tb));
  EXPECT_TRUE(ex.pump_until([&] { return !seen.empty(); }, 10s));
  ex.run_pending();
  EXPECT_EQ(seen, (std::vector<std::pair<pid_t, int>>{{a, 5}}));
  EXPECT_FALSE(b_called);
}

TEST(ChildWatcherTest, AFiveMinuteCallWaitsForALiveChildThenLiftsAtOnce) {
  auto clock = std::make_shared<VirtualClock>();
  clock->set_auto_advance(true);
  Executor ex(clock);
  ChildWatcher watcher(&ex);
  const pid_t solver = Spawn({"/bin/sleep", "0.3"});
  std::chrono::steady_clock::time_point exited_at, fired_at;
  bool exited = false, fired = false;
  watcher.subscribe_on_main(solver, [&](const ChildExit&) {
    exited = true;
    exited_at = std::chrono::steady_clock::now();
  });
  ex.post_delayed(300000ms, [&] {
    fired = true;
    fired_at = std::chrono::steady_clock::now();
    EXPECT_TRUE(exited) << "virtual time overtook a live child";
  });
  EXPECT_TRUE(ex.pump_until([&] { return fired; }, 10s));
  EXPECT_TRUE(exited);
  EXPECT_LT(fired_at - exited_at, 50ms);
  EXPECT_EQ(clock->ticks_ms(), 300000u);
}

TEST(ChildWatcherTest, RefusesWhatItCannotWatchAndJoinsWithLiveChildren) {
  Executor ex;
  const pid_t pid = Spawn({"/bin/sleep", "30"});
  {
    ChildWatcher watcher(&ex);
    EXPECT_EQ(watcher.subscribe(0, [](const ChildExit&) {}), 0u);
    EXPECT_EQ(watcher.subscribe(-5, [](const ChildExit&) {}), 0u);
    EXPECT_FALSE(watcher.watch(0x3fffffff));  // no such process
    EXPECT_TRUE(watcher.watch(pid));
    EXPECT_EQ(ex.outside_work(), 1);
  }  // stops and joins while the child lives
  EXPECT_EQ(ex.outside_work(), 0);
  kill(pid, SIGKILL);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
}

}  // namespace
}  // namespace platform::runtime
