// The product log kept open between lines: it follows the file when it is moved away or
// removed and when the path setting changes, and lines of concurrent writers stay whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/product_log.h"

namespace fs = std::filesystem;

namespace {

class ProductLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tw_plog_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    platform::SetProductLogFile("");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// The texts of the lines of a log file, without their time and level.
std::vector<std::string> texts(const fs::path& file) {
  static const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d\] (.*))");
  std::vector<std::string> out;
  std::ifstream in(file);
  std::string l;
  std::smatch m;
  while (std::getline(in, l)) out.push_back(std::regex_match(l, m, line) ? m[1].str() : "MALFORMED: " + l);
  return out;
}

using Texts = std::vector<std::string>;

TEST_F(ProductLogFileTest, FollowsTheFileWhenItIsMovedAwayOrRemoved) {
  const fs::path file = dir_ / "logs" / "product.log";
  platform::SetProductLogFile(file.string());
  platform::WriteProductLog(0, std::string_view("one"));
  platform::WriteProductLog(0, std::string_view("two"));
  // Rotated: the old file keeps what was written, the next line starts a new file.
  fs::rename(file, dir_ / "logs" / "product.log.1");
  platform::WriteProductLog(0, std::string_view("three"));
  EXPECT_EQ(texts(dir_ / "logs" / "product.log.1"), (Texts{"one", "two"}));
  EXPECT_EQ(texts(file), (Texts{"three"}));
  // Removed, with its folder: both come back.
  fs::remove_all(dir_ / "logs");
  platform::WriteProductLog(1, std::string_view("four"));
  EXPECT_EQ(texts(file), (Texts{"four"}));
  // Replaced by another file of the same name: the lines go to the new one.
  fs::remove(file);
  std::ofstream(file) << "";
  platform::WriteProductLog(2, std::wstring_view(L"five"));
  EXPECT_EQ(texts(file), (Texts{"five"}));
}

TEST_F(ProductLogFileTest, FollowsThePathSetting) {
  const fs::path a = dir_ / "a.log", b = dir_ / "b.log", env = dir_ / "env.log";
  platform::SetProductLogFile(a.string());
  platform::WriteProductLog(0, std::string_view("to a"));
  platform::SetProductLogFile(b.string());
  platform::WriteProductLog(0, std::string_view("to b"));
  // Back to the default, which the environment names.
  const char* before = std::getenv("TARNWELL_LOG_FILE");
  const std::string saved = before ? before : "";
  ::setenv("TARNWELL_LOG_FILE", env.c_str(), 1);
  platform::SetProductLogFile("");
  EXPECT_EQ(platform::ProductLogFile(), env.string());
  platform::WriteProductLog(0, std::string_view("to env"));
  // Switched off: nothing is written anywhere.
  ::setenv("QVD_DISABLE_ZNQ_LOG", "1", 1);
  platform::WriteProductLog(0, std::string_view("nowhere"));
  ::unsetenv("QVD_DISABLE_ZNQ_LOG");
  platform::SetProductLogFile(a.string());
  platform::WriteProductLog(0, std::string_view("a again"));
  if (before)
    ::setenv("TARNWELL_LOG_FILE", saved.c_str(), 1);
  else
    ::unsetenv("TARNWELL_LOG_FILE");
  EXPECT_EQ(texts(a), (Texts{"to a", "a again"}));
  EXPECT_EQ(texts(b), (Texts{"to b"}));
  EXPECT_EQ(texts(env), (Texts{"to env"}));
}

TEST_F(ProductLogFileTest, MalformedBytesAreReplacedAndAnUnopenablePathIsSurvived) {
  const fs::path file = dir_ / "p.log";
  // A folder where the file should be: the line is lost, the caller goes on.
  platform::SetProductLogFile(dir_.string());
  platform::WriteProductLog(1, std::string_view("lost"));
  platform::SetProductLogFile(file.string());
  platform::WriteProductLog(1, std::string_view("bad \xFF byte"));
  EXPECT_EQ(texts(file), (Texts{"bad \xEF\xBF\xBD byte"}));
}

// Several processes, each with several threads, append long lines to one file: every line
// arrives whole and none is lost.
TEST_F(ProductLogFileTest, ConcurrentProcessesAndThreadsInterleaveWholeLines) {
  const fs::path file = dir_ / "shared.log";
  constexpr int kProcesses = 4, kThreads = 3, kLines = 200;
  constexpr std::size_t kLength = 3000;  // several pipe/page-sized pieces if a line were cut
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child opens the file itself, as separate programs do.
      platform::SetProductLogFile(file.string());
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([p, t] {
          const std::string text(kLength, static_cast<char>('A' + p * kThreads + t));
          for (int i = 0; i < kLines; ++i) platform::WriteProductLog(0, std::string_view(text));
        });
      for (auto& t : threads) t.join();
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::map<char, int> counts;
  for (const std::string& t : texts(file)) {
    ASSERT_EQ(t.size(), kLength) << t.substr(0, 40);
    ASSERT_EQ(t.find_first_not_of(t[0]), std::string::npos) << "a line mixes two writers";
    ++counts[t[0]];
  }
  ASSERT_EQ(counts.size(), static_cast<std::size_t>(kProcesses * kThreads));
  for (const auto& [writer, n] : counts) EXPECT_EQ(n, kLines) << writer;
}

// The open log is not handed to programs the process starts.
TEST_F(ProductLogFileTest, ProgramsStartedDoNotInheritTheLog) {
  const fs::path file = dir_ / "own.log";
  platform::SetProductLogFile(file.string());
  platform::WriteProductLog(0, std::string_view("opened"));
  const fs::path listing = dir_ / "fds.txt";
  const std::string command = "ls -l /proc/self/fd/ > '" + listing.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(listing);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.find(file.string()), std::string::npos) << all;
}

}  // namespace
