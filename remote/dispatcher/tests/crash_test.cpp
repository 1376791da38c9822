// Crash safety: the dispatcher is killed with SIGKILL at random moments while clients queue
// launches, and restarted each time. No acknowledged launch may be lost or run twice; solvers
// that outlive a dispatcher are adopted, and each end is reported at most once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "dispatcher_fixture.h"

using namespace dispatcher_test;
using namespace ZNQCoreMessageUtils;

TEST(CrashHeavy, KilledAtRandomMomentsLosesAndDuplicatesNothing) {
  temp_folder t;
  std::map<std::string, std::string> s{
      {"run_mode", "3"}, {"total_cores", "4"}, {"max_calc_cores", "4"}, {"thread_count", "1"}};
  std::mt19937 rng(12345);
  std::set<std::string> acknowledged;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  // The number of rounds can be lowered by hand when the test is studied.
  const char* wanted = std::getenv("DISPATCHER_CRASH_ROUNDS");
  const int target = wanted ? std::atoi(wanted) : 200;
  int rounds = 0;
  for (; rounds < target && std::chrono::steady_clock::now() < deadline; ++rounds) {
    dispatcher_process d(t.path, s);
    ASSERT_GT(d.port(), 0) << "round " << rounds;
    std::atomic<bool> stop{false};
    std::mutex m;
    std::thread burst([&] {
      std::mt19937 local(static_cast<unsigned>(rounds));
      for (int n = 0; n < 3 && !stop; ++n) {
        const GUID g = new_guid();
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
    burst.join();
  }
  // The deadline only bounds the run on a slow or loaded machine (sanitizer builds reach about
  // two thirds of the rounds); the check needs enough kills to mean something, not all of them.
  EXPECT_GE(rounds, std::min(target, 50)) << "the loop ran out of time";
  // A last run works the queue off.
  dispatcher_process d(t.path, s);
  const bool all_ran = eventually(
      [&] {
        for (const auto& g : acknowledged)
          if (!std::filesystem::exists(t.path / g / "done")) return false;
        return true;
      },
      90000);
  std::size_t missing = 0, duplicated = 0;
  for (const auto& g : acknowledged) {
    if (!std::filesystem::exists(t.path / g / "started")) {
      ++missing;
      std::printf("not run: %s\n", g.c_str());
    }
    if (std::filesystem::exists(t.path / g / "duplicate")) ++duplicated;
  }
  EXPECT_TRUE(all_ran);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(duplicated, 0u);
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
