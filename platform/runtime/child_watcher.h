// Watches child processes on a thread of its own (epoll over pidfds and a wake-up eventfd) and
// reports each child's exit once, with the status that waitid gives, either on the watcher
// thread or posted to the main thread. Watched children are reaped, so none is left a zombie.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/runtime/export.h"

namespace platform::runtime {

class Executor;

/// How a child ended.
struct ChildExit {
  pid_t pid = 0;
  bool status_known = false;  // false when the process was reaped elsewhere or is not our child
  int exit_code = -1;         // the code it passed to exit(), when it exited
  int signal = 0;             // the signal that ended it, when one did
  /// True when it exited by itself (with any code) rather than by a signal.
  bool exited() const { return status_known && signal == 0; }
};

/// Reports child exits. Handlers are called with no lock held; a handler never runs after the
/// cancel of its token has returned true, and cancel waits for a handler that is running on the
/// watcher thread (unless called from that handler).
class PLATFORM_RUNTIME_API ChildWatcher {
 public:
  using Token = std::uint64_t;
  using ExitHandler = std::function<void(const ChildExit&)>;

  /// Starts the watcher thread. executor (may be null; must outlive the watcher) receives the
  /// main-thread reports, and each watched child counts as its outside work from the first
  /// subscription until reaped.
  explicit ChildWatcher(Executor* executor);
  /// Stops and joins the watcher thread; children still alive are left alone and no longer
  /// counted. Never call it from a handler running on the watcher thread.
  ~ChildWatcher();
  ChildWatcher(const ChildWatcher&) = delete;
  ChildWatcher& operator=(const ChildWatcher&) = delete;

  /// Calls handler once, on the watcher thread, when the child pid has ended. 0 when pid cannot
  /// be watched (no such process, or the watcher is stopping).
  Token subscribe(pid_t pid, ExitHandler handler);
  /// As subscribe, but the handler runs on the executor's main thread.
  Token subscribe_on_main(pid_t pid, ExitHandler handler);
  /// Watches pid only to reap it; false when it cannot be watched.
  bool watch(pid_t pid);
  /// Drops a subscription; true when its handler had not started and now never runs.
  bool cancel(Token token);
  /// Number of children being watched (not yet reaped).
  std::size_t watched_children() const;

 private:
  struct Shared;
  Token add(pid_t pid, ExitHandler handler, bool on_main);
  void run();
  void on_readable(pid_t pid);

  std::shared_ptr<Shared> shared_;
  Executor* executor_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  std::thread thread_;
};

}  // namespace platform::runtime
