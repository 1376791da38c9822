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
#include <iterator>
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
  // Starts the viewer on `model`; with `stopSignalsBlocked` it inherits SIGTERM and SIGINT
  // blocked, as from a starter that blocks them for itself. Its standard error goes to a file.
  void start(const std::filesystem::path& model, const char* platform = "offscreen", bool stopSignalsBlocked = false) {
    const std::string program = std::string(TARNWELL_BINARY_DIR) + "/bin/Plenaro";
    const std::string errors = (dir_ / "stderr.txt").string();
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      setenv("QT_QPA_PLATFORM", platform, 1);
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, STDERR_FILENO);
      if (stopSignalsBlocked) {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTERM);
        sigaddset(&stop, SIGINT);
        sigprocmask(SIG_BLOCK, &stop, nullptr);
      }
      execl(program.c_str(), program.c_str(), "3D", model.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  std::string errorText() {
    std::ifstream in(dir_ / "stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Waits for the program's end by itself; its exit code, or -1 when it ended by a signal.
  int waitForExit() {
    int status = 0;
    const bool ended = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -2;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  // Sends SIGTERM and expects the program to end by itself with `code`.
  void terminateAndExpectACleanEnd(int code = 0) {
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    const int exit = waitForExit();
    ASSERT_NE(exit, -2) << "the viewer did not end on SIGTERM";
    EXPECT_EQ(exit, code) << "(-1: ended by a signal)";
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

// A model that does not open is reported in the window, which stays open as at any start, and
// on standard error with the reason: a file that is missing, a folder, a file that is no model.
TEST_F(ViewerProcess, AModelThatDoesNotOpenIsReportedAndTheViewerKeepsRunning) {
  std::filesystem::create_directory(dir_ / "folder.dat");
  std::ofstream(dir_ / "garbage.dat") << "no model here\n";
  for (const char* name : {"absent.dat", "folder.dat", "garbage.dat"}) {
    SCOPED_TRACE(name);
    start(dir_ / name);
    const std::string said = "Plenaro: " + (dir_ / name).string() + ": ";
    ASSERT_TRUE(waitFor([&] { return errorText().find(said) != std::string::npos; })) << errorText();
    const std::string errors = errorText();
    EXPECT_GT(errors.find('\n', errors.find(said)), errors.find(said) + said.size()) << "no reason: " << errors;
    // Still running once the failure is reported: it ends as a running viewer does, but with
    // an exit code that says the model never opened.
    ASSERT_TRUE(waitFor([&] { return catchesSigterm(); }));
    terminateAndExpectACleanEnd(1);
  }
}

// A viewer whose file did not open waits in its warning box, before its main event loop
// runs; SIGTERM there ends it too (cleanly, exit 1 for the model that did not open), instead of letting the main
// loop start afterwards, also when its starter handed the signal on blocked. The reason is on
// standard error before the box. The box needs a display (the offscreen platform answers
// boxes at once): it runs under Xvfb.
TEST_F(ViewerProcess, SigtermEndsAViewerThatShowsTheBoxOfAFailedOpen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for a modal box";
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "signals blocked by the starter" : "signals as usual");
    start(dir_ / "absent.dat", "xcb", blocked);
    ASSERT_TRUE(waitFor([&] { return catchesSigterm(); }));
    // The reason is written just before the box opens; a signal before the box's own loop
    // runs waits in the viewer's socket and closes the box as soon as it is up.
    ASSERT_TRUE(waitFor([&] { return errorText().find("absent.dat: ") != std::string::npos; })) << errorText();
    terminateAndExpectACleanEnd(1);
  }
}

}  // namespace
}  // namespace plenaro
