// The viewer runner over posix_spawn, a pidfd and the runtime's child watcher.
#include "study/rsm/view_runner.h"
#include "platform/base/text.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/runtime/child_watcher.h"
#include "platform/runtime/spawn.h"
#include "study/rsm/model_text_adopter.h"
#include "study/rsm/text_helpers.h"

// Starts the external viewer on a model text and makes sure that one runner has at most one viewer
// it looks after. Run checks the paths, writes the data file, ends the previous viewer and then
// spawns the new one. Start hands the process to a child watcher, whose callback marks the shared
// ViewerProcess as ended; RunningPid and TerminateViewer rely on that flag. Signals go through the
// pidfd, and destroying the runner ends its viewer as well.
extern char** environ;

namespace fs = std::filesystem;

namespace rsm {
namespace {

// Both waits can follow one another, so ending a viewer that ignores SIGTERM may hold up Run or
// the destructor for about ten seconds.
constexpr auto kQuitWait = std::chrono::seconds(5);
constexpr auto kKillWait = std::chrono::seconds(5);

int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int PidfdSendSignal(int fd, int sig) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
}

// What the watcher thread and the runner share about one viewer process.
struct ViewerProcess {
  // Guards ended, which the watcher callback sets. pid and pidfd are filled in before the callback
  // is registered and do not change afterwards.
  std::mutex mutex;
  std::condition_variable ended_cv;
  bool ended = false;
  pid_t pid = 0;
  int pidfd = -1;
  // Runs when the last holder lets go, be it the runner or the watcher's callback, so the
  // descriptor stays open as long as either may use it.
  ~ViewerProcess() {
    if (pidfd >= 0) close(pidfd);
  }
  bool WaitEnded(std::chrono::steady_clock::duration limit) {
    std::unique_lock lock(mutex);
    // The predicate covers an end that came before the wait as well as spurious wake-ups. False
    // means the limit passed first.
    return ended_cv.wait_for(lock, limit, [&] { return ended; });
  }
};

// Writes workFolder/rsmresults.dat through the adopter; the path, or empty (and no file) on failure.
fs::path WriteViewerDataFile(const fs::path& workFolder, const wchar_t* modelText) {
  const fs::path dataPath = workFolder / "rsmresults.dat";
  try {
    // The old file goes first, so a failed conversion cannot leave an earlier model's data to be
    // taken for the new one.
    fs::remove(dataPath);
    std::istringstream in(UTF8Encode(modelText));
    bool ok;
    {
      std::ofstream out(dataPath, std::ios::trunc);
      if (!out) throw std::runtime_error("cannot create the data file");
      ok = AdoptModelText(in, out);
      // Closing flushes the buffer, so a write error such as a full disk shows in the check that
      // follows.
      out.close();
      ok = ok && !out.fail();
    }
    if (!ok) {
      std::error_code ec;
      // The error_code form does not throw, so a failed removal still ends in the empty result.
      fs::remove(dataPath, ec);
      return {};
    }
    return dataPath;
  } catch (...) {
    std::cerr << "Unexpected error during saving dat file." << std::endl;
    std::error_code ec;
    fs::remove(dataPath, ec);
    return {};
  }
}

class ViewRunnerImpl final : public ViewRunner {
 public:
  // host may be empty, in which case the viewer gets no placement. An empty installation means the
  // folder of the running executable.
  ViewRunnerImpl(HostWindow host, std::wstring installation)
      : host_(std::move(host)),
        installation_(installation.empty() ? InstallationFolder() : std::move(installation)) {}

  // The members are still alive here, so the watcher can report the exit that TerminateViewer
  // waits for.
  ~ViewRunnerImpl() override { TerminateViewer(); }

  int Run(const wchar_t* programFolder, const wchar_t* workFolder, const wchar_t* modelText) override {
    if (!CheckViewerPaths(programFolder, workFolder, modelText)) return kViewRunnerFailed;
    std::vector<std::string> args = BuildViewerCommandLine(programFolder, workFolder, modelText);
    if (args.empty()) return kViewRunnerFailed;
    // Comes only after the checks and the data file have succeeded, so a refused request leaves
    // the previous viewer running.
    TerminateViewer();
    return Start(args) ? 0 : kViewRunnerFailed;
  }

  int RunningPid() const override {
    if (!process_) return 0;
    std::lock_guard lock(process_->mutex);
    return process_->ended ? 0 : process_->pid;
  }

 private:
  static fs::path ViewerProgramPath(const wchar_t* programFolder) {
    return platform::PathFromWide(programFolder) / platform::PathFromWide(kViewerProgram);
  }

  bool CheckViewerPaths(const wchar_t* programFolder, const wchar_t* workFolder, const wchar_t* modelText) const {
    if (!programFolder || !workFolder || !modelText) return false;
    std::error_code ec;
    const fs::path program = ViewerProgramPath(programFolder);
    // Only our own installation's viewer is started: a program folder taken from elsewhere
    // (settings, a project) must not choose what runs.
    const fs::path trusted = fs::weakly_canonical(platform::PathFromWide(installation_), ec);
    // ec is tested twice because the second call overwrites it. Both folders are resolved first,
    // so a symbolic link or ".." in either spelling does not make equal folders differ.
    if (ec || fs::weakly_canonical(platform::PathFromWide(programFolder), ec) != trusted || ec) return false;
    return fs::is_directory(platform::PathFromWide(workFolder), ec) && fs::is_regular_file(program, ec) &&
           access(program.c_str(), X_OK) == 0;
  }

  // Writes the data file; the viewer's arguments (program, placement, "3D", data file), or none
  // when the data file could not be written.
  std::vector<std::string> BuildViewerCommandLine(const wchar_t* programFolder, const wchar_t* workFolder,
                                                  const wchar_t* modelText) const {
    const fs::path data = WriteViewerDataFile(platform::PathFromWide(workFolder), modelText);
    if (data.empty()) return {};
    std::vector<std::string> args{ViewerProgramPath(programFolder).string()};
    if (host_) {
      if (auto rect = host_()) {
        // Qt's X11 option: the first window the viewer shows takes this geometry.
        const WindowRect r = ViewerPlacement(*rect);
        args.push_back("-geometry");
        // A host window of 100 by 100 at 10, 20 gives "90x90+15+25".
        args.push_back(std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
                       std::to_string(r.left) + "+" + std::to_string(r.top));
      }
    }
    args.push_back("3D");
    args.push_back(data.string());
    return args;
  }

  bool Start(std::vector<std::string>& args) {
    const std::string program = args.front();
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn has
    // returned.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    auto process = std::make_shared<ViewerProcess>();
    pid_t pid = 0;
    if (platform::runtime::SpawnWithCleanSignals(&pid, program.c_str(), nullptr, argv.data(), environ) != 0) return false;
    process->pid = pid;
    // The pidfd stays valid after the viewer ended, so a signal never reaches a recycled pid.
    process->pidfd = PidfdOpen(pid);
    if (!watcher_) watcher_ = std::make_unique<platform::runtime::ChildWatcher>(nullptr);
    // The callback holds its own reference, so it can still set the flag after the runner has let
    // go of the process.
    const auto token = watcher_->subscribe(pid, [process](const platform::runtime::ChildExit&) {
      std::lock_guard lock(process->mutex);
      process->ended = true;
      process->ended_cv.notify_all();
    });
    process_ = process;
    if (token == 0 || process->pidfd < 0) {
      // Not watchable: it has ended already, or we cannot signal it safely; end it if we can.
      if (process->pidfd >= 0) PidfdSendSignal(process->pidfd, SIGKILL);
      std::lock_guard lock(process->mutex);
      // Set by hand because no callback may come: RunningPid then gives 0 and TerminateViewer
      // sends nothing and does not wait.
      process->ended = true;
      return false;
    }
    return true;
  }

  void TerminateViewer() {
    if (!process_) return;
    // Taking the pointer out makes a repeated call do nothing, while the local reference keeps the
    // process data alive through the waits.
    auto process = std::move(process_);
    {
      // The lock is confined to this block because WaitEnded locks the same mutex.
      std::lock_guard lock(process->mutex);
      if (process->ended) return;
    }
    PidfdSendSignal(process->pidfd, SIGTERM);
    if (process->WaitEnded(kQuitWait)) return;
    PidfdSendSignal(process->pidfd, SIGKILL);
    // The result is ignored: the function returns after the limit even if the end was not
    // reported.
    process->WaitEnded(kKillWait);
  }

  HostWindow host_;
  std::wstring installation_;
  std::unique_ptr<platform::runtime::ChildWatcher> watcher_;
  std::shared_ptr<ViewerProcess> process_;
};

}  // namespace

WindowRect ViewerPlacement(const WindowRect& host) {
  // The inset is 5% of the mean of width and height, cut to a whole number: 1600 by 900 gives
  // 62.5, so 62, and the width becomes 1600 - 124 = 1476.
  const int inset = static_cast<int>(static_cast<double>(host.width + host.height) * 0.5 * 0.05);
  return {host.left + inset, host.top + inset, host.width - 2 * inset, host.height - 2 * inset};
}

std::wstring InstallationFolder() {
  std::error_code ec;
  // The link names the running executable whatever the working directory is. If it cannot be read,
  // the result is empty.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::wstring() : platform::WidePath(exe.parent_path());
}

ViewRunner* CreateViewRunner(HostWindow host, const std::wstring& installationFolder) {
  // The caller owns the runner and has to delete it, which also ends a viewer that is still
  // running.
  return new ViewRunnerImpl(std::move(host), installationFolder);
}

}  // namespace rsm
