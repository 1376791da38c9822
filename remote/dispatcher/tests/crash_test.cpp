// Crash safety: the dispatcher is killed with SIGKILL at random moments while clients queue
// launches, and restarted each time. No acknowledged launch may be lost or run twice; solvers
// that outlive a dispatcher are adopted, and each end is reported at most once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "wire/tests/dispatcher_fixture.h"

using namespace dispatcher_test;
using namespace ZNQCoreMessageUtils;

namespace {
// Every launch whose folder exists ran at most once; every acknowledged one ran exactly once.
void expect_exactly_once(const std::filesystem::path& folder, const std::set<std::string>& acknowledged,
                         const std::set<std::string>& sent, const std::string& what) {
  std::size_t missing = 0, duplicated = 0;
  for (const auto& g : acknowledged)
    if (!std::filesystem::exists(folder / g / "started")) {
      ++missing;
      std::printf("%s: not run: %s\n", what.c_str(), g.c_str());
    }
  for (const auto& g : sent)
    if (std::filesystem::exists(folder / g / "duplicate")) {
      ++duplicated;
      std::printf("%s: run twice: %s\n", what.c_str(), g.c_str());
    }
  EXPECT_EQ(missing, 0u) << what;
  EXPECT_EQ(duplicated, 0u) << what;
}
}  // namespace

// The dispatcher's own crash points, each hit in turn: a first run queues launches behind a
// running one and is killed; then runs that stop at the crash point (at start-up or when the
// next launch is made) follow one another, each queueing one more launch; a last run without
// the crash point works the queue off.
TEST(CrashPoints, KilledAtEachCrashPointEveryAcknowledgedLaunchRunsOnce) {
  const char* points[] = {"before_spawn", "before_release", "after_log_append", "before_dump_rename",
                          "after_dump_rename"};
  for (const char* point : points) {
    temp_folder t;
    std::map<std::string, std::string> s{
        {"run_mode", "3"}, {"total_cores", "1"}, {"max_calc_cores", "1"}, {"max_log_size", "0"}};
    std::set<std::string> acknowledged, sent;
    auto submit = [&](dispatcher_process& d, double seconds) {
      const GUID g = new_guid();
      wire_client c;
      sent.insert(guid_to_string(g));
      const int r = launch(c, d.port(), 28, g, solver_line(d.port(), seconds, 1));
      if (r == 0 || r == 33) acknowledged.insert(guid_to_string(g));
      return r;
    };
    {
      dispatcher_process d(t.path, s);
      ASSERT_GT(d.port(), 0);
      ASSERT_EQ(submit(d, 0.5), 0);
      for (int i = 0; i < 3; ++i) ASSERT_EQ(submit(d, 0.05), 33);
      d.stop(SIGKILL);
    }
    auto crashing = s;
    crashing["TARNWELL_CRASH_POINT"] = point;
    int crashes = 0;
    for (int round = 0; round < 6; ++round) {
      dispatcher_process d(t.path, crashing);
      if (d.port() > 0) submit(d, 0.05);
      if (d.wait_exit(3000))
        ++crashes;
      else
        d.stop(SIGKILL);
    }
    EXPECT_GT(crashes, 0) << point << ": the crash point was never reached";
    dispatcher_process d(t.path, s);
    ASSERT_GT(d.port(), 0) << point;
    EXPECT_TRUE(eventually(
        [&] {
          for (const auto& g : acknowledged)
            if (!std::filesystem::exists(t.path / g / "done")) return false;
          return true;
        },
        30000))
        << point;
    expect_exactly_once(t.path, acknowledged, sent, point);
    // Nothing stays waiting: every recorded launch, acknowledged or not, is resolved.
    wire_client service;
    ASSERT_EQ(connect_service(service, d.port()), 0);
    EXPECT_TRUE(eventually(
        [&] {
          service.send_empty(66);
          wire_frame f;
          DispatcherTasks<67> tasks;
          return service.receive(f) && decode(f, tasks) && tasks.tasks.empty();
        },
        30000))
        << point;
    expect_exactly_once(t.path, acknowledged, sent, point);
  }
}

// A dispatcher killed after starting a solver but before answering its launch: the client,
// told nothing, asks again with the same identity and is answered as done, and no second
// solver runs.
TEST(CrashPoints, ALaunchAskedAgainAfterAKillBeforeItsAnswerIsDoneAndRunsOnce) {
  temp_folder t;
  std::map<std::string, std::string> s{
      {"run_mode", "3"}, {"total_cores", "1"}, {"max_calc_cores", "1"}, {"max_log_size", "0"}};
  const GUID g = new_guid();
  const std::string id = guid_to_string(g);
  {
    auto crashing = s;
    crashing["TARNWELL_CRASH_POINT"] = "before_release";
    dispatcher_process d(t.path, crashing);
    ASSERT_GT(d.port(), 0);
    wire_client c;
    const int r = launch(c, d.port(), 28, g, solver_line(d.port(), 1.0, 1));
    EXPECT_NE(r, 0) << "the launch was answered before the kill";
    ASSERT_TRUE(d.wait_exit(3000)) << "the crash point was never reached";
  }
  dispatcher_process d(t.path, s);
  ASSERT_GT(d.port(), 0);
  wire_client again;
  EXPECT_EQ(launch(again, d.port(), 28, g, solver_line(d.port(), 1.0, 1)), 0);
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(t.path / id / "done"); }, 30000));
  expect_exactly_once(t.path, {id}, {id}, "asked again");
}

TEST(CrashHeavy, KilledAtRandomMomentsLosesAndDuplicatesNothing) {
  temp_folder t;
  std::map<std::string, std::string> s{
      {"run_mode", "3"}, {"total_cores", "4"}, {"max_calc_cores", "4"}, {"thread_count", "1"}};
  std::mt19937 rng(12345);
  std::set<std::string> acknowledged, sent;
  constexpr int kClients = 4;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(330);
  // The number of rounds can be lowered by hand when the test is studied.
  const char* wanted = std::getenv("DISPATCHER_CRASH_ROUNDS");
  const int target = wanted ? std::atoi(wanted) : 300;
  int rounds = 0;
  for (; rounds < target && std::chrono::steady_clock::now() < deadline; ++rounds) {
    dispatcher_process d(t.path, s);
    ASSERT_GT(d.port(), 0) << "round " << rounds;
    std::atomic<bool> stop{false};
    std::mutex m;
    // Several clients submit at once, so that kills fall between their writes as well.
    std::vector<std::thread> clients;
    for (int k = 0; k < kClients; ++k)
      clients.emplace_back([&, k] {
        std::mt19937 local(static_cast<unsigned>(rounds * kClients + k));
        for (int n = 0; n < 2 && !stop; ++n) {
          const GUID g = new_guid();
          {
            std::lock_guard<std::mutex> lock(m);
            sent.insert(guid_to_string(g));
          }
          wire_client c;
          const double seconds = 0.02 + (local() % 80) / 1000.0;
          const int r =
              launch(c, d.port(), 28, g, solver_line(d.port(), seconds, 1 + static_cast<int>(local() % 2)));
          if (r == 0 || r == 33) {
            std::lock_guard<std::mutex> lock(m);
            acknowledged.insert(guid_to_string(g));
          }
          if (r < 0) break;
        }
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 60));
    d.stop(SIGKILL);
    stop = true;
    for (auto& c : clients) c.join();
  }
  // The deadline only bounds the run on a slow or loaded machine (sanitizer builds reach about
  // two thirds of the rounds); the check needs enough kills to mean something, not all of them.
  EXPECT_GE(rounds, std::min(target, 150)) << "the loop ran out of time";
  // A last run works the queue off.
  dispatcher_process d(t.path, s);
  const bool all_ran = eventually(
      [&] {
        for (const auto& g : acknowledged)
          if (!std::filesystem::exists(t.path / g / "done")) return false;
        return true;
      },
      90000);
  EXPECT_TRUE(all_ran);
  expect_exactly_once(t.path, acknowledged, sent, "kill loop");
  // Every end is reported at most once over all runs.
  const std::string log = d.log();
  std::size_t reported_twice = 0;
  for (const auto& g : acknowledged) {
    const std::string line = "[client:" + g + "] died";
    const auto first = log.find(line);
    if (first != std::string::npos && log.find(line, first + 1) != std::string::npos) ++reported_twice;
  }
  EXPECT_EQ(reported_twice, 0u);
  EXPECT_NE(log.find("adopted"), std::string::npos);
  // DISPATCHER_CRASH_KEEP names a folder that receives a copy of the results folder.
  if (const char* keep = std::getenv("DISPATCHER_CRASH_KEEP")) {
    std::filesystem::create_directories(keep);
    std::filesystem::copy(t.path, keep, std::filesystem::copy_options::recursive);
  }
  std::printf("rounds %d, acknowledged launches %zu\n", rounds, acknowledged.size());
}

// A solver taken over by a restarted dispatcher answers pause, resume and stop like one it
// started itself: the stop ends it long before its own end, and its end is reported once.
TEST(Restart, AnAdoptedSolverIsPausedResumedAndStopped) {
  temp_folder t;
  const GUID client = new_guid();
  const std::string g = guid_to_string(client);
  {
    dispatcher_process d(t.path, {});
    wire_client c;
    ASSERT_EQ(launch(c, d.port(), 28, client, solver_line(d.port(), 120)), 0);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(t.path / g / "started"); }, 15000));
    d.stop(SIGKILL);
  }
  dispatcher_process d(t.path, {});
  ASSERT_TRUE(d.log_has("[client:" + g + "] solver process"));
  ASSERT_TRUE(d.log_has("adopted"));
  wire_client service;
  ASSERT_EQ(connect_service(service, d.port()), 0);
  auto ask = [&](int id, auto body) {
    service.send(id, body);
    wire_frame f;
    DispatcherResult r;
    if (!service.receive(f) || f.id != 30) return -1;
    decode(f, r);
    return r.result;
  };
  EXPECT_EQ(ask(52, guid_message{client}), 0);
  EXPECT_EQ(ask(53, guid_message{client}), 0);
  EXPECT_EQ(ask(51, DispatcherStopClient{client, false}), 0);
  EXPECT_TRUE(d.log_has("[client:" + g + "] died", 15000));
  EXPECT_FALSE(std::filesystem::exists(t.path / g / "done"));
  const std::string log = d.log();
  const std::string died = "[client:" + g + "] died";
  EXPECT_EQ(log.find(died, log.find(died) + 1), std::string::npos);
}
