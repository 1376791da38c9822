// The command line and the crash handler: dumps in a private folder, private files named by
// the time of the fault (with a random suffix when that name is taken), one per process, and
// the report program started unless the variable says "NoMail". Crashes happen in child
// processes.
#include "calculator/app/startup.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace numaro {
namespace {

TEST(CommandLine, Segments) {
  struct Case {
    const char* text;
    int database;
    const char* folder;
    const char* help;
  } cases[] = {
      {"/QJ2003/1/C:\\Work", 1, "C:\\Work", ""},
      {"/QJ2003/1/C:\\Work/D:\\Help", 1, "C:\\Work", "D:\\Help"},
      {"/QJ2003/2//home/me/work", 2, "/home/me/work", ""},
      {"/QJ2003/2//home/me/work///usr/share/help", 2, "/home/me/work", "/usr/share/help"},
      {"/QJ2003/x/folder", 0, "folder", ""},
      {"/QJ2003/7", 7, "", ""},
      {"no slashes", 0, "", ""},
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.text);
    EXPECT_EQ(line.database, c.database) << c.text;
    EXPECT_EQ(line.folder, c.folder) << c.text;
    EXPECT_EQ(line.help_path, c.help) << c.text;
  }
}

struct CrashRun {
  bool died_by_segv = false;
  std::string reported;  // what the report program received
};

// A child that installs the handler under `variable` and dereferences null twice; with
// `take_names`, it first puts files under the timed dump names of the next few seconds.
CrashRun Crash(const std::filesystem::path& dir, const char* variable, bool take_names = false) {
  const auto reporter = dir / "reporter.sh";
  {
    std::ofstream script(reporter);
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" > /dev/fd/$NUMARO_TEST_FD\n";
  }
  std::filesystem::permissions(reporter, std::filesystem::perms::owner_all);
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    setenv("NUMARO_TEST_FD", std::to_string(fds[1]).c_str(), 1);
    if (variable != nullptr) setenv("QJGENERATEDUMP", variable, 1);
    else unsetenv("QJGENERATEDUMP");
    if (!InstallCrashHandler(dir.string(), reporter.string())) _exit(3);
    if (take_names)
      for (std::time_t t = std::time(nullptr), end = t + 5; t <= end; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y.%m.%d %H.%M.%S", &local);
        std::ofstream(CrashDumpFolder() + "/Veltra MiniDump 0xc0000005 " + stamp + ".dmp") << "taken";
      }
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    *nowhere = 2;
    _exit(0);
  }
  close(fds[1]);
  // The pipe ends when the child and any report program it started have gone.
  CrashRun run;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.reported.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.died_by_segv = WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
  return run;
}

std::filesystem::path TestDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::temp_directory_path() / ("numaro_crash_" + std::to_string(getpid()) + "_" + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<std::filesystem::path> Dumps(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.path().extension() == ".dmp") out.push_back(entry.path());
  return out;
}

TEST(CrashHandler, WithoutTheVariableNothingIsWritten) {
  const auto dir = TestDir();
  const CrashRun run = Crash(dir, nullptr);
  EXPECT_TRUE(run.died_by_segv);
  EXPECT_TRUE(Dumps(dir).empty());
  EXPECT_EQ(run.reported, "");
  std::filesystem::remove_all(dir);
}

TEST(CrashHandler, OnePrivateDumpAndTheReportUnlessNoMail) {
  struct Case {
    const char* variable;
    bool reported;
  } cases[] = {{"NoMail", false}, {"nomail", true}, {"1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    const auto dir = TestDir();
    const CrashRun run = Crash(dir, c.variable);
    EXPECT_TRUE(run.died_by_segv);
    const auto dumps = Dumps(dir);
    ASSERT_EQ(dumps.size(), 1u);  // the second fault in the process writes nothing more
    struct stat file {}, folder {};
    ASSERT_EQ(lstat(dumps[0].c_str(), &file), 0);
    ASSERT_EQ(stat(dumps[0].parent_path().c_str(), &folder), 0);
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_NE(dumps[0].parent_path(), dir);  // a folder of its own
    std::ifstream in(dumps[0]);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Numaro crash dump");
    EXPECT_EQ(run.reported, c.reported ? dumps[0].string() + "\n" : "");
    std::filesystem::remove_all(dir);
  }
}

// The dump is named by the local time of the fault, to the second; two processes keep their
// dumps in folders of their own.
TEST(CrashHandler, TheDumpIsNamedByTheTimeOfTheFault) {
  const auto dir = TestDir();
  // Half an hour off whole hours and east of UTC, so that the local time is not the UTC time.
  const char* old_tz = std::getenv("TZ");
  const std::string kept = old_tz != nullptr ? old_tz : "";
  setenv("TZ", "XYZ-5:30", 1);
  tzset();
  const std::time_t before = std::time(nullptr);
  Crash(dir, "NoMail");
  Crash(dir, "NoMail");
  const std::time_t after = std::time(nullptr);
  const auto dumps = Dumps(dir);
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_NE(dumps[0].parent_path(), dumps[1].parent_path());
  std::vector<std::string> names;
  for (std::time_t t = before; t <= after; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y.%m.%d %H.%M.%S", &local);
    names.push_back(std::string("Veltra MiniDump 0xc0000005 ") + stamp + ".dmp");
  }
  for (const auto& d : dumps) {
    const std::string name = d.filename().string();
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  if (old_tz != nullptr) setenv("TZ", kept.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  std::filesystem::remove_all(dir);
}

// A file already under the timed name is never written through: the dump takes the name with
// its random suffix beside it.
TEST(CrashHandler, ATakenNameGetsTheRandomSuffix) {
  const auto dir = TestDir();
  const CrashRun run = Crash(dir, "NoMail", true);
  EXPECT_TRUE(run.died_by_segv);
  std::vector<std::filesystem::path> written;
  for (const auto& d : Dumps(dir)) {
    std::ifstream in(d);
    std::string first;
    std::getline(in, first);
    if (first == "taken") continue;
    EXPECT_EQ(first, "Numaro crash dump");
    written.push_back(d);
  }
  ASSERT_EQ(written.size(), 1u);
  const std::string name = written[0].filename().string();
  // "Veltra MiniDump 0xc0000005 yyyy.MM.dd HH.mm.ss <16 hex digits>.dmp"
  EXPECT_EQ(name.size(), std::string("Veltra MiniDump 0xc0000005 2026.12.15 10.30.00 0123456789abcdef.dmp").size())
      << name;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace numaro
