// The child watcher: pidfds in an epoll set, served by one thread.
#include "platform/runtime/child_watcher.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/product_log.h"
#include "platform/runtime/executor.h"

namespace platform::runtime {
namespace {

constexpr std::uint64_t kWakeKey = ~std::uint64_t{0};

// Called through syscall(): the C library's header of this release lacks C linkage for it.
int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

// State that main-thread reports may still reach after the watcher is gone.
struct ChildWatcher::Shared {
  struct Subscription {
    ExitHandler handler;
    bool on_main = false;
  };
  struct Child {
    int pidfd = -1;
    std::vector<Token> tokens;
  };

  mutable std::mutex mutex;
  std::condition_variable handler_done;
  std::unordered_map<Token, Subscription> subscriptions;
  std::unordered_map<pid_t, Child> children;
  Token next_token = 1;
  Token firing = 0;  // the token whose handler runs on the watcher thread now
  std::thread::id watcher_thread;
  bool stopping = false;

  // Takes the subscription's handler out, so it can run only once; empty when cancelled.
  ExitHandler take(Token token) {
    auto it = subscriptions.find(token);
    if (it == subscriptions.end()) return nullptr;
    ExitHandler handler = std::move(it->second.handler);
    subscriptions.erase(it);
    return handler;
  }
};

ChildWatcher::ChildWatcher(Executor* executor) : shared_(std::make_shared<Shared>()), executor_(executor) {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_fd_ < 0 || wake_fd_ < 0) {
    const std::string reason = std::strerror(errno);
    if (epoll_fd_ >= 0) close(epoll_fd_);
    if (wake_fd_ >= 0) close(wake_fd_);
    throw std::runtime_error("child watcher: cannot create its descriptors: " + reason);
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kWakeKey;
  epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &ev);
  thread_ = std::thread([this] { run(); });
}

ChildWatcher::~ChildWatcher() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(wake_fd_, &one, sizeof one);
  thread_.join();

  int released = 0;
  std::unordered_map<Token, Shared::Subscription> dropped;  // handlers die outside the lock
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    for (auto& [pid, child] : shared_->children) {
      close(child.pidfd);
      ++released;
    }
    shared_->children.clear();
    dropped.swap(shared_->subscriptions);
  }
  close(epoll_fd_);
  close(wake_fd_);
  if (executor_ && released > 0) executor_->remove_outside_work(released);
}

ChildWatcher::Token ChildWatcher::subscribe(pid_t pid, ExitHandler handler) {
  return add(pid, std::move(handler), false);
}

ChildWatcher::Token ChildWatcher::subscribe_on_main(pid_t pid, ExitHandler handler) {
  if (!executor_) return 0;
  return add(pid, std::move(handler), true);
}

bool ChildWatcher::watch(pid_t pid) { return add(pid, nullptr, false) != 0; }

ChildWatcher::Token ChildWatcher::add(pid_t pid, ExitHandler handler, bool on_main) {
  if (pid <= 0) return 0;
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (shared_->stopping) return 0;
  auto it = shared_->children.find(pid);
  if (it == shared_->children.end()) {
    const int pidfd = PidfdOpen(pid);
    if (pidfd < 0) return 0;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = static_cast<std::uint64_t>(pid);
    // Added under the lock, so the watcher thread finds the entry however early the child ends.
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, pidfd, &ev) != 0) {
      close(pidfd);
      return 0;
    }
    it = shared_->children.emplace(pid, Shared::Child{pidfd, {}}).first;
    if (executor_) executor_->add_outside_work();
  }
  const Token token = shared_->next_token++;
  if (handler) {
    shared_->subscriptions.emplace(token, Shared::Subscription{std::move(handler), on_main});
    it->second.tokens.push_back(token);
  }
  return token;
}

bool ChildWatcher::cancel(Token token) {
  ExitHandler doomed;  // destroyed after the lock is released
  std::unique_lock<std::mutex> lock(shared_->mutex);
  doomed = shared_->take(token);
  if (doomed) return true;
  // Its handler may be running on the watcher thread: wait for it, so that the caller may free
  // what the handler uses. From inside that handler, waiting would never end.
  if (std::this_thread::get_id() != shared_->watcher_thread)
    shared_->handler_done.wait(lock, [&] { return shared_->firing != token; });
  return false;
}

std::size_t ChildWatcher::watched_children() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->children.size();
}

void ChildWatcher::run() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->watcher_thread = std::this_thread::get_id();
  }
  epoll_event events[16];
  for (;;) {
    const int n = epoll_wait(epoll_fd_, events, 16, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      WriteProductLog(kLogFailure, std::string("child watcher: epoll_wait failed: ") + std::strerror(errno));
      return;
    }
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u64 == kWakeKey) {
        std::uint64_t count;
        [[maybe_unused]] ssize_t got = read(wake_fd_, &count, sizeof count);
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->stopping) return;
        continue;
      }
      on_readable(static_cast<pid_t>(events[i].data.u64));
    }
  }
}

void ChildWatcher::on_readable(pid_t pid) {
  ChildExit exit_info;
  exit_info.pid = pid;
  std::vector<Token> on_watcher, on_main;
  {
    // Reaped and forgotten in one step under the lock: once the pid is free for reuse, a new
    // subscription for it makes a new entry instead of joining this one.
    std::lock_guard<std::mutex> lock(shared_->mutex);
    auto it = shared_->children.find(pid);
    if (it == shared_->children.end()) return;
    const int pidfd = it->second.pidfd;
    siginfo_t info{};
    const int rc = waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG);
    if (rc == 0 && info.si_pid == 0) return;  // readable, but not ended yet
    if (rc == 0) {
      exit_info.status_known = true;
      if (info.si_code == CLD_EXITED)
        exit_info.exit_code = info.si_status;
      else
        exit_info.signal = info.si_status;
    }
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, pidfd, nullptr);
    close(pidfd);
    for (Token token : it->second.tokens) {
      auto sub = shared_->subscriptions.find(token);
      if (sub == shared_->subscriptions.end()) continue;
      (sub->second.on_main ? on_main : on_watcher).push_back(token);
    }
    shared_->children.erase(it);
  }

  // Main-thread reports are posted before the outside work is given back, so a pump that sees
  // the count reach 0 already has them queued.
  for (Token token : on_main) {
    const bool posted = executor_->post([shared = shared_, token, exit_info] {
      ExitHandler handler;
      {
        std::lock_guard<std::mutex> lock(shared->mutex);
        handler = shared->take(token);
      }
      if (handler) handler(exit_info);
    });
    if (!posted) {
      ExitHandler dropped;
      std::lock_guard<std::mutex> lock(shared_->mutex);
      dropped = shared_->take(token);
    }
  }
  for (Token token : on_watcher) {
    ExitHandler handler;
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      handler = shared_->take(token);  // checked under the lock: a cancel that won never runs it
      if (!handler) continue;
      shared_->firing = token;
    }
    try {
      handler(exit_info);
    } catch (const std::exception& e) {
      WriteProductLog(kLogFailure, std::string("child watcher: an exit handler failed: ") + e.what());
    } catch (...) {
      WriteProductLog(kLogFailure, std::string_view("child watcher: an exit handler failed"));
    }
    handler = nullptr;
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      shared_->firing = 0;
    }
    shared_->handler_done.notify_all();
  }
  if (executor_) executor_->remove_outside_work();
}

}  // namespace platform::runtime
