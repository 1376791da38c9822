// Whether solver processes of a study still run, asked of the system with real processes: a
// process counts while it runs and names the study folder or a path below it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "study/controller/study_runner.h"
#include "test_support.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A process that waits with the given argument on its command line. The shell replaces itself
// with sleep (named by the argument) instead of forking it, so no second copy of its command line
// shows for a moment while the test counts.
pid_t StartNaming(const std::string& argument) {
  std::vector<std::string> args = {"/bin/bash", "-c", "exec -a \"$0\" sleep 30", argument};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Its own process group, so the shell's sleep goes with it; no output of ours kept open.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  for (const int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_RDWR, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return -1;
  // While a program is being replaced its command line cannot be read: wait for sleep to run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string first;
    if (std::getline(in, first, '\0') && first == argument) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pid;
}

char StateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Ends and reaps the processes a test started, whatever the test's outcome.
struct Children {
  std::vector<pid_t> pids;
  ~Children() {
    for (const pid_t pid : pids) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace

class SolverProcesses : public ScratchFolderTest {};

TEST_F(SolverProcesses, ProcessesNamingTheStudyFolderAreCounted) {
  const fs::path study = dir / "Study 1";
  fs::create_directories(study / "Scenario 1");
  const struct {
    std::string argument;
    bool counted;
  } table[] = {
      {(study / "Scenario 1" / "heatsink.xmlconfig").string(), true},
      {"--config=" + (study / "Scenario 1" / "run.xmlconfig").string(), true},
      {study.string(), true},
      {(dir / "Study 10" / "Scenario 1" / "run.xmlconfig").string(), false},  // a sibling, not below
      {(dir / "Study 1 copy").string(), false},
      {"Study 1/Scenario 1/run.xmlconfig", false},  // relative: names no folder of ours
  };
  for (const auto& row : table) {
    Children children;
    const pid_t pid = StartNaming(row.argument);
    ASSERT_GT(pid, 0);
    children.pids.push_back(pid);
    EXPECT_EQ(CountProcessesNaming(study), row.counted ? 1 : 0) << row.argument;
  }
  EXPECT_EQ(CountProcessesNaming(study), 0);
}

TEST_F(SolverProcesses, AnEndedSolverNoLongerCountsEvenBeforeItIsReaped) {
  const fs::path study = dir / "Study";
  fs::create_directories(study);
  Children children;
  for (int i = 0; i < 3; ++i) {
    const pid_t pid = StartNaming((study / ("Scenario " + std::to_string(i)) / "run.xmlconfig").string());
    ASSERT_GT(pid, 0);
    children.pids.push_back(pid);
  }
  EXPECT_EQ(CountProcessesNaming(study), 3);
  // Killed and not reaped: a zombie has ended and is not a running solver.
  const pid_t first = children.pids[0];
  ASSERT_EQ(::kill(-first, SIGKILL), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (StateOf(first) != 'Z' && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(StateOf(first), 'Z');
  EXPECT_EQ(CountProcessesNaming(study), 2);
  ASSERT_EQ(::waitpid(first, nullptr, 0), first);
  children.pids.erase(children.pids.begin());
  EXPECT_EQ(CountProcessesNaming(study), 2);
}

TEST_F(SolverProcesses, NoFolderOrTheRootNamesNothing) {
  Children children;
  const pid_t pid = StartNaming("/tmp/anything");
  ASSERT_GT(pid, 0);
  children.pids.push_back(pid);
  EXPECT_EQ(CountProcessesNaming(fs::path()), 0);
  EXPECT_EQ(CountProcessesNaming("/"), 0);
}
