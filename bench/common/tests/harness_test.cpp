// The benchmark harness: ratios are paired run by run, and a benchmark killed in the middle
// leaves neither its scratch folder nor a peer process behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/common/bench_support.h"

namespace {

TEST(Pairing, SpreadOfRatiosTable) {
  struct Case {
    std::vector<double> ratios;
    double min, median, max;
    std::size_t pairs;
  } cases[] = {
      {{}, 0, 0, 0, 0},
      {{2.0}, 2.0, 2.0, 2.0, 1},
      {{3.0, 1.0, 2.0}, 1.0, 2.0, 3.0, 3},
      {{4.0, 1.0, 2.0, 3.0}, 1.0, 2.5, 4.0, 4},
  };
  for (const Case& c : cases) {
    const bench::Spread s = bench::SpreadOf(c.ratios);
    EXPECT_EQ(s.pairs, c.pairs);
    EXPECT_DOUBLE_EQ(s.min, c.min);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.max, c.max);
  }
}

// Feeds a reporter as the library would after alternating rounds, and checks that the k-th run
// of ours is divided by the k-th run of the peer, not medians by medians.
TEST(Pairing, RatiosPairRunsInOrder) {
  bench::RecordingReporter reporter;
  auto feed = [&](const std::string& name, double t) {
    benchmark::BenchmarkReporter::Run run;
    run.run_name.function_name = name;
    run.run_type = benchmark::BenchmarkReporter::Run::RT_Iteration;
    run.iterations = 1;
    run.real_accumulated_time = t;
    run.cpu_accumulated_time = t;
    run.time_unit = benchmark::kSecond;
    reporter.ReportRuns({run});
  };
  const double ours[] = {10, 2, 30}, peer[] = {5, 4, 10};
  for (int k = 0; k < 3; ++k) {
    feed("BM_Ours", ours[k]);
    feed("BM_Peer", peer[k]);
  }
  const bench::Spread s = bench::SpreadOf(bench::TimeRatios(reporter, "BM_Ours", "BM_Peer"));
  ASSERT_EQ(s.pairs, 3u);
  EXPECT_DOUBLE_EQ(s.min, 0.5);
  EXPECT_DOUBLE_EQ(s.median, 2.0);
  EXPECT_DOUBLE_EQ(s.max, 3.0);
  // A side with a failed round is not paired at all.
  feed("BM_Ours", 1);
  EXPECT_TRUE(bench::TimeRatios(reporter, "BM_Ours", "BM_Peer").empty());
}

bool ProcessGone(pid_t pid) {
  // A zombie of ours would still answer kill(pid, 0); the peer is not our child, so it is
  // reaped by init once dead.
  if (::kill(pid, 0) != 0) return true;
  std::string state;
  if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
    char buf[512] = {};
    if (std::fgets(buf, sizeof buf, f)) state = buf;
    std::fclose(f);
  }
  const auto close = state.rfind(')');
  return close != std::string::npos && close + 2 < state.size() && state[close + 2] == 'Z';
}

// Waits for a condition the system brings about on its own (a process's end, a folder's
// removal), with a generous bound so a failure ends the test instead of hanging it.
template <class Pred>
bool EventuallyTrue(Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(Cleanup, KilledBenchmarkLeavesNoFolderAndNoPeer) {
  int report[2];
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);  // the peer must not hold the report open
  const pid_t bench_pid = ::fork();
  ASSERT_GE(bench_pid, 0);
  if (bench_pid == 0) {
    // The "benchmark": a scratch folder with a file in it and a long-running peer.
    ::close(report[0]);
    bench::ScratchDir dir("harness-test-");
    std::FILE* f = std::fopen((dir.path() / "work.dat").c_str(), "w");
    if (f) std::fclose(f);
    const pid_t peer = bench::SpawnQuiet({"sleep", "300"});
    const std::string line = dir.path().string() + "\n" + std::to_string(peer) + "\n";
    [[maybe_unused]] ssize_t n = ::write(report[1], line.data(), line.size());
    ::close(report[1]);
    for (;;) ::pause();
  }
  ::close(report[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(report[0]);
  const auto eol = text.find('\n');
  ASSERT_NE(eol, std::string::npos) << "the benchmark process reported nothing";
  const std::filesystem::path folder = text.substr(0, eol);
  const pid_t peer = static_cast<pid_t>(std::stol(text.substr(eol + 1)));
  ASSERT_TRUE(std::filesystem::exists(folder / "work.dat"));
  ASSERT_GT(peer, 0);

  // Gate: the peer has become "sleep", so setpriv has asked for the parent-death signal.
  auto peer_program = [&] {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(peer) + "/cmdline").c_str(), "r");
    std::string name;
    if (f) {
      for (int c; (c = std::fgetc(f)) != EOF && c != '\0';) name += static_cast<char>(c);
      std::fclose(f);
    }
    return name;
  };
  ASSERT_TRUE(EventuallyTrue([&] { return peer_program() == "sleep"; })) << peer_program();
  ::kill(bench_pid, SIGKILL);
  ::waitpid(bench_pid, nullptr, 0);

  EXPECT_TRUE(EventuallyTrue([&] { return !std::filesystem::exists(folder); })) << folder;
  if (::access("/usr/bin/setpriv", X_OK) == 0) {
    EXPECT_TRUE(EventuallyTrue([&] { return ProcessGone(peer); })) << "peer " << peer << " outlived the benchmark";
  }
  ::kill(peer, SIGKILL);
}

TEST(Cleanup, NormalEndRemovesTheFolderAtOnce) {
  std::filesystem::path kept;
  {
    bench::ScratchDir dir("harness-test-");
    kept = dir.path();
    ASSERT_TRUE(std::filesystem::is_directory(kept));
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
