// The UI test harness: virtual clock, storm handling, watchdog and the Desktop fixture.
#include "platform/uitest/uitest.h"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "platform/runtime/clock.h"
#include "platform/uitest/modals.h"

namespace ui::test {

namespace {

// Never destroyed: the watchdog thread still waits on them while the process exits.
std::mutex& g_wd_mu = *new std::mutex;
std::condition_variable& g_wd_cv = *new std::condition_variable;
// Guarded by g_wd_mu, as is the test name; max() means that no limit is armed.
std::chrono::steady_clock::time_point g_wd_deadline = std::chrono::steady_clock::time_point::max();
std::string& g_wd_test = *new std::string;

// Sleeps without a time limit while disarmed. Arming and disarming both notify it, and it then
// reads the deadline afresh.
void WatchdogThread() {
  std::unique_lock lock(g_wd_mu);
  for (;;) {
    if (g_wd_deadline == std::chrono::steady_clock::time_point::max()) {
      g_wd_cv.wait(lock);
      continue;
    }
    // The mutex is free during the wait, so the deadline may have moved by the time a timeout is
    // reported. The second check compares the clock with the deadline as it stands now.
    if (g_wd_cv.wait_until(lock, g_wd_deadline) == std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= g_wd_deadline) {
      // DumpTree sends no message, so it is safe while the test thread is stuck.
      std::fprintf(stderr, "\nwatchdog: test %s did not finish; window tree:\n%s\nqueues:\n%s\n", g_wd_test.c_str(),
                   platform::winapi::DumpTree().c_str(), platform::winapi::DumpQueues().c_str());
      std::fflush(stderr);
      // _Exit runs no atexit handlers or static destructors, which could hang on the stuck test;
      // that is why stderr is flushed by hand just before.
      std::_Exit(3);
    }
  }
}

void OnStorm(const char* what) { ADD_FAILURE() << what; }

}  // namespace

// Does its work once per process, however many tests call it; what it installs stays for the tests
// that follow.
void InitHarness() {
  static std::once_flag once;
  std::call_once(once, [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A run started by hand (not by CTest, which names a folder per test program) keeps its
    // registry in a folder of its own, never the user's, and removes it at exit.
    if (const char* dir = std::getenv("TARNWELL_REGISTRY_DIR"); !dir || !*dir) {
      // Static, so that the exit handler, which captures nothing, can reach it. It is constructed
      // before the handler is registered, so the handler runs before it is destroyed.
      static std::string own;
      own = (std::filesystem::temp_directory_path() / ("tarnwell-ui-registry-" + std::to_string(::getpid()))).string();
      ::setenv("TARNWELL_REGISTRY_DIR", own.c_str(), 1);
      std::atexit([] {
        std::error_code ec;
        // With an error code the removal does not throw on a file system error, which would end
        // the process from within an exit handler.
        std::filesystem::remove_all(own, ec);
      });
    }
    platform::runtime::InstallProcessClock(std::make_shared<platform::runtime::VirtualClock>());
    platform::winapi::SetStormHandler(&OnStorm);
    platform::winapi::SetModalDriver(Modals::Get().driver());
    // Detached, as its loop never returns and so could not be joined.
    std::thread(WatchdogThread).detach();
  });
}

// Measures real time, so virtual time passed by Advance() does not use up the limit. Calling it
// again replaces the deadline.
void ArmWatchdog(std::chrono::seconds limit) {
  std::lock_guard lock(g_wd_mu);
  g_wd_deadline = std::chrono::steady_clock::now() + limit;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // GoogleTest gives null when no test is running, hence the "?".
  g_wd_test = info ? std::string(info->test_suite_name()) + "." + info->name() : "?";
  g_wd_cv.notify_all();
}

void DisarmWatchdog() {
  std::lock_guard lock(g_wd_mu);
  g_wd_deadline = std::chrono::steady_clock::time_point::max();
  g_wd_cv.notify_all();
}

platform::winapi::PumpResult Pump() { return platform::winapi::Pump(); }

void Advance(std::int64_t ms) { platform::winapi::Advance(ms); }

void Desktop::SetUp() {
  InitHarness();
  const char* limit = std::getenv("TARNWELL_UI_WATCHDOG_S");
  // Armed before the desktop is reset, so a hang in the preparation is caught too. The variable
  // gives whole seconds; 60 apply when it is unset.
  ArmWatchdog(std::chrono::seconds(limit ? std::atoi(limit) : 60));
  platform::winapi::ConfigureDesktop(platform::winapi::DefaultDesktop());
  platform::winapi::ResetInput();
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  platform::winapi::Pump();
  Modals::Get().VerifyAndReset();
  // Counted last, so that whatever the reset and the pump create or free is not charged to the
  // test.
  at_start_ = platform::winapi::LiveCounts();
}

// Makes the folder on first use and returns the same one until TearDown removes it. Process id and
// serial number keep names distinct across processes and tests: in process 4242 the first folder
// for test "A/B.C/0" is "tarnwell-ui-4242-0-A_B.C_0".
const std::filesystem::path& Desktop::Folder() {
  if (folder_.empty()) {
    static std::atomic<unsigned> serial{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tarnwell-ui-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" + name);
    std::filesystem::create_directories(dir);
    folder_ = dir;
  }
  return folder_;
}

// Remembers the name only when registration succeeds, so TearDown does not unregister a class that
// someone else registered.
void Desktop::RegisterClass(const wchar_t* name, WNDPROC proc, HBRUSH background, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hbrBackground = background;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  if (RegisterClassExW(&wc))
    classes_.emplace_back(name);
  else
    ADD_FAILURE() << "the window class is registered already";
}

// Compares first and cleans up second: the counts and the window dump must be taken before
// leftovers are destroyed, or leaks would go unseen. The first pump lets messages still queued
// finish their work before anything is counted.
void Desktop::TearDown() {
  platform::winapi::Pump();
  Modals::Get().VerifyAndReset();
  const auto before = platform::winapi::LiveCounts();
  std::string left;
  for (HWND h : platform::winapi::TopLevelWindows()) left += platform::winapi::DumpTree(h);
  EXPECT_EQ(before.windows, at_start_.windows) << "windows left by the test:\n" << left;
  EXPECT_EQ(before.timers, at_start_.timers) << "timers left by the test";
  EXPECT_EQ(before.hooks, at_start_.hooks) << "hooks left by the test";
  EXPECT_EQ(before.gdi_objects, at_start_.gdi_objects) << "GDI objects left by the test";
  for (HWND h : platform::winapi::TopLevelWindows()) DestroyWindow(h);
  platform::winapi::Pump();
  // A class can be unregistered only when none of its windows is left, so this follows the
  // destruction above.
  for (const auto& name : classes_) UnregisterClassW(name.c_str(), nullptr);
  classes_.clear();
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
  }
  platform::winapi::ResetInput();
  // Disarmed last, so that a hang during cleanup still ends the run.
  DisarmWatchdog();
}

}  // namespace ui::test
