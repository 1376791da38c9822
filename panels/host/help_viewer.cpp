/*
 * Opens help topics by turning them into page addresses and starting a browser process on them.
 * The help system stores the book path; showing a topic copies that path, builds the address and
 * spawns the command, and a detached thread then collects the exit status. The command and the
 * path share one mutex, held just long enough to copy or replace them. A failed start is reported
 * on the calling thread, a failing exit on the main thread.
 */
#include "panels/host/help_viewer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "common/services/help_strings.h"
#include "platform/base/message_box.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/runtime/main_thread.h"

extern char** environ;

namespace tabrix {
namespace {

std::mutex& Mu() {
  static std::mutex mu;
  return mu;
}
std::vector<std::string>& Command() {
  static std::vector<std::string> command{"xdg-open"};
  return command;
}
std::wstring& BookPath() {
  static std::wstring path;
  return path;
}
std::atomic<int> g_last_pid{-1};

// The user learns that the page cannot be shown: a help button that does nothing says nothing.
void TellNoBrowser(const std::string& command, const std::string& address, const std::string& why) {
  platform::WriteProductLog(platform::kLogProblem, "cannot start the browser " + command + " for " + address + ": " + why);
  platform::ShowMessageBox({platform::GetActiveWindow(),
                            platform::FromUtf8("No web browser could be started to show the help page " + address +
                                                 " (" + command + ": " + why + ")."),
                            L"Help", MB_OK | MB_ICONWARNING});
}

// A variable set to an empty string counts as not set.
bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// A desktop that can show a browser: a display, a platform that is not offscreen, and no
// request to stay headless.
bool DesktopThere() {
  // An empty value or "0" does not ask for headless; a value such as "1" does.
  if (const char* h = std::getenv("TARNWELL_HEADLESS"); h && *h && std::strcmp(h, "0") != 0) return false;
  if (const char* qpa = std::getenv("QT_QPA_PLATFORM"); qpa && *qpa)
    if (std::strcmp(qpa, "offscreen") == 0 || std::strcmp(qpa, "minimal") == 0) return false;
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

}  // namespace

std::string ManualPageAddress(const std::wstring& bookPath, const std::string& topic) {
  std::string base = platform::ToUtf8(bookPath);
  const bool local = base.find("://") == std::string::npos;
  while (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  if (local) {
    for (char& c : base)
      if (c == '\\') c = '/';
    base = "file://" + std::string(base.empty() || base.front() != '/' ? "/" : "") + base;
  }
  return base + "/" + (topic.empty() ? std::string("index") : topic) + ".html";
}

void SetBrowserCommand(std::vector<std::string> command) {
  std::lock_guard lock(Mu());
  Command() = command.empty() ? std::vector<std::string>{"xdg-open"} : std::move(command);
}

int OpenInBrowser(const std::string& address) {
  std::vector<std::string> args;
  {
    std::lock_guard lock(Mu());
    args = Command();
  }
  // The address must be added before the pointers are collected: argv points into the strings of
  // args, and a later push_back could move them.
  args.push_back(address);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp returns the error code itself instead of setting errno. After a failed start
  // LastBrowserPid still gives the earlier process.
  if (const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ); error != 0) {
    TellNoBrowser(args.front(), address, std::strerror(error));
    return -1;
  }
  g_last_pid = static_cast<int>(pid);
  // The desktop's opener that finds no browser ends with a failure code: the user hears of it
  // on the main thread.
  std::thread([pid, command = args.front(), address] {
    int status = 0;
    // A wait interrupted by a signal is repeated. If waitpid fails otherwise, status stays 0,
    // which reads as a normal end and brings no message.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    const std::string why = WIFEXITED(status) ? "it ended with code " + std::to_string(WEXITSTATUS(status))
                                              : "it ended by signal " + std::to_string(WTERMSIG(status));
    // The lambda owns copies of its strings, since this thread may be gone before the main thread
    // runs it.
    CZNQ_Utils::ExecuteMethodInMainThreadNoWait([command, address, why] { TellNoBrowser(command, address, why); });
  }).detach();
  return static_cast<int>(pid);
}

int LastBrowserPid() { return g_last_pid; }

services::HelpSystem DesktopHelpSystem() {
  services::HelpSystem desktop;
  desktop.setHelpPath = [](const std::wstring& path) {
    std::lock_guard lock(Mu());
    BookPath() = path;
  };
  desktop.showHelpPage = [](const std::string& topic) {
    std::wstring path;
    {
      std::lock_guard lock(Mu());
      // The path is copied so that the lock is free again before the browser starts, because
      // OpenInBrowser takes the same mutex.
      path = BookPath();
    }
    if (path.empty()) {
      platform::WriteProductLog(platform::kLogProblem, "no user guide to open help topic " + topic + " in");
      return;
    }
    OpenInBrowser(ManualPageAddress(path, topic));
  };
  return desktop;
}

void UseDesktopBrowserForHelp(bool force) {
  static std::once_flag once;
  // This test comes before call_once, so a call made without a desktop does not use up the single
  // installation and a later one can still succeed.
  if (!force && !DesktopThere()) return;
  std::call_once(once, [] {
    // The earlier help system is known only from what SetHelpSystem returns, so ours goes in first
    // and is taken out again if either handler was set. Force does not change this.
    services::HelpSystem previous = services::SetHelpSystem(DesktopHelpSystem());
    // Someone else's help system stays.
    if (previous.setHelpPath || previous.showHelpPage) services::SetHelpSystem(previous);
  });
}

}  // namespace tabrix
