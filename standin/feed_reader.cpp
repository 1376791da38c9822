/*
 * Reads many feeds on one background thread: Run waits in epoll, Drain empties a ready descriptor
 * through its own splitter and parser, and the checked events go to the executor as one batch with
 * the feed's identity. The mutex guards sources_ and stopping_, which Add and the destructor touch
 * from other threads.
 */
#include "standin/feed_reader.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime/executor.h"

namespace standin {

FeedReader::FeedReader(platform::runtime::Executor& executor, FeedHandler handler)
    : executor_(executor), handler_(std::move(handler)) {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = wake_fd_;
  epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &ev);
  // Started last, because Run uses both descriptors at once.
  thread_ = std::thread([this] { Run(); });
}

FeedReader::~FeedReader() {
  {
    std::lock_guard lock(mutex_);
    // Set before the wake-up, so the woken thread finds it true. The descriptors are closed only
    // after the join, when nobody waits on them any more.
    stopping_ = true;
  }
  const std::uint64_t one = 1;
  if (::write(wake_fd_, &one, sizeof one) < 0) {
    // The thread also ends at its next wake-up; nothing else to do.
  }
  thread_.join();
  for (auto& [fd, source] : sources_) ::close(fd);
  ::close(wake_fd_);
  ::close(epoll_fd_);
}

// Takes ownership of fd: on failure it is closed here, so the caller must not close it again.
bool FeedReader::Add(int fd, const GUID& identity) {
  std::lock_guard lock(mutex_);
  if (stopping_ || fd < 0) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  // Drain reads until EAGAIN; a blocking descriptor would hold up the other feeds there.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  sources_[fd] = Source{identity, {}};
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP;
  ev.data.fd = fd;
  if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
    sources_.erase(fd);
    ::close(fd);
    return false;
  }
  return true;
}

std::size_t FeedReader::open_feeds() const {
  std::lock_guard lock(mutex_);
  return sources_.size();
}

void FeedReader::Run() {
  epoll_event events[16];
  for (;;) {
    const int n = epoll_wait(epoll_fd_, events, 16, -1);
    // An interrupted wait gives -1, so the loop below does nothing and the wait starts again.
    if (n < 0 && errno != EINTR) return;
    for (int i = 0; i < n; ++i) {
      if (events[i].data.fd == wake_fd_) {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        continue;
      }
      Drain(events[i].data.fd);
    }
  }
}

void FeedReader::Drain(int fd) {
  std::vector<FeedEvent> batch;
  GUID identity;
  bool ended = false;
  char buf[65536];
  for (;;) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno == EAGAIN) break;
    // Zero means the writer closed its end; any other error also ends the feed.
    if (r <= 0) {
      ended = true;
      break;
    }
    std::vector<std::string> lines;
    {
      std::lock_guard lock(mutex_);
      auto it = sources_.find(fd);
      if (it == sources_.end()) return;
      identity = it->second.identity;
      lines = it->second.splitter.Append(std::string_view(buf, static_cast<std::size_t>(r)));
    }
    for (const auto& line : lines) {
      std::string error;
      if (auto e = ParseFeedLine(line, error)) batch.push_back(std::move(*e));
    }
  }
  if (ended) {
    std::lock_guard lock(mutex_);
    auto it = sources_.find(fd);
    if (it != sources_.end()) identity = it->second.identity;
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
    // Erased before the close, under the lock: once closed, the number may be reused and given to
    // Add.
    sources_.erase(fd);
    ::close(fd);
  }
  // The task carries copies of handler and identity, so it does not depend on the reader still
  // existing.
  if (!batch.empty() && handler_)
    executor_.post([handler = handler_, identity, batch = std::move(batch)] { handler(identity, batch); });
}

}  // namespace standin
