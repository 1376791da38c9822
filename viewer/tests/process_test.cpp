// The viewer program as its starter runs it, in a process of its own: SIGTERM must close
// it as File > Close does, with its settings written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "viewer/tests/model_text.h"

namespace plenaro {
namespace {

// The program itself, ended the way its starter ends it.
class ViewerProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(dir_);
  }
  void start(const std::filesystem::path& model, const char* platform = "offscreen") {
    const std::string program = std::string(TARNWELL_BINARY_DIR) + "/bin/Plenaro";
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      setenv("QT_QPA_PLATFORM", platform, 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      execl(program.c_str(), program.c_str(), "3D", model.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // Waits until condition holds; false after a minute.
  bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // Whether the program handles SIGTERM itself yet (its caught-signal mask in /proc).
  bool catchesSigterm() {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigCgt:", 0) == 0)
        return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
  }
  // Sends SIGTERM and expects the program to end by itself with code 0.
  void terminateAndExpectACleanEnd() {
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    int status = 0;
    const bool ended = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    ASSERT_TRUE(ended) << "the viewer did not end on SIGTERM";
    pid_ = 0;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  }
  std::filesystem::path dir_;
  pid_t pid_ = 0;
};

// SIGTERM closes the viewer as File > Close would: the settings of its plots and of the
// dialog reach the file.
TEST_F(ViewerProcess, SigtermEndsTheViewerCleanlyAndKeepsItsSettings) {
  const auto model = dir_ / "rsmresults.dat";
  std::filesystem::copy_file(std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/models/viewer_demo.dat",
                             model);
  const QString settingsPath = QString::fromStdString((dir_ / "rsoviewerresults.dat").string());
  start(model);
  // Up and running: the event loop has flushed the plots' shown state to the file.
  EXPECT_TRUE(waitFor([&] {
    return QSettings(settingsPath, QSettings::IniFormat).contains("Heat flow (W)");
  })) << "the viewer never stored the shown state of its plots";
  terminateAndExpectACleanEnd();
  QSettings file(settingsPath, QSettings::IniFormat);
  EXPECT_EQ(file.value("3D/Heat flow (W)/SampleCountOnX").toInt(), 40);
  EXPECT_EQ(file.value("3D/Pressure drop (Pa)/DesignOnX").toString(), "Velocity");
  EXPECT_TRUE(file.contains("3D/ApplyCountOnX"));
}

// A viewer whose file did not open waits in its warning box, before its main event loop
// runs; SIGTERM there ends it too, instead of letting the main loop start afterwards. The
// box needs a display (the offscreen platform answers boxes at once): it runs under Xvfb.
TEST_F(ViewerProcess, SigtermEndsAViewerThatShowsTheBoxOfAFailedOpen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for a modal box";
  start(dir_ / "absent.dat", "xcb");
  ASSERT_TRUE(waitFor([&] { return catchesSigterm(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // time to reach the box
  terminateAndExpectACleanEnd();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "rsoviewerresults.dat"));
}

}  // namespace
}  // namespace plenaro
