// Relay pipe: opening at a bounded capacity, splicing in and out.
#include "remote/dispatcher/relay_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr std::size_t kLeast = 64 * 1024;
constexpr unsigned kMove = SPLICE_F_NONBLOCK | SPLICE_F_MOVE;
}  // namespace

boost::shared_ptr<relay_pipe> relay_pipe::open(std::size_t wanted) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return {};
  // The kernel rounds a capacity up to a power of two of pages: asking for the largest power
  // of two within the read-ahead keeps the bound the read-ahead set.
  std::size_t ask = kLeast;
  while (ask * 2 <= wanted) ask *= 2;
  // A capacity above the system's limit is refused: try smaller down to the least.
  int got = -1;
  for (; ask >= kLeast; ask /= 2) {
    got = ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(ask));
    if (got >= 0) break;
  }
  if (got < 0) got = ::fcntl(ends[1], F_GETPIPE_SZ);
  if (got < static_cast<int>(kLeast)) {
    ::close(ends[0]);
    ::close(ends[1]);
    return {};
  }
  return boost::shared_ptr<relay_pipe>(new relay_pipe(ends[0], ends[1], static_cast<std::size_t>(got)));
}

relay_pipe::relay_pipe(int read_end, int write_end, std::size_t capacity)
    : read_end_(read_end), write_end_(write_end), capacity_(capacity) {}

relay_pipe::~relay_pipe() {
  ::close(read_end_);
  ::close(write_end_);
}

ssize_t relay_pipe::fill_from(int fd) {
  const std::size_t h = held();
  if (h >= capacity_) {
    errno = EAGAIN;
    return -1;
  }
  ssize_t n;
  do {
    n = ::splice(fd, nullptr, write_end_, nullptr, capacity_ - h, kMove);
  } while (n < 0 && errno == EINTR);
  if (n > 0) held_.fetch_add(static_cast<std::size_t>(n), std::memory_order_acq_rel);
  return n;
}

ssize_t relay_pipe::drain_to(int fd, std::size_t n) {
  ssize_t m;
  do {
    m = ::splice(read_end_, nullptr, fd, nullptr, n, kMove);
  } while (m < 0 && errno == EINTR);
  if (m > 0) took_out(static_cast<std::size_t>(m));
  return m;
}

ssize_t relay_pipe::read(char* p, std::size_t n) {
  ssize_t m;
  do {
    m = ::read(read_end_, p, n);
  } while (m < 0 && errno == EINTR);
  if (m > 0) took_out(static_cast<std::size_t>(m));
  return m;
}

void relay_pipe::took_out(std::size_t n) {
  held_.fetch_sub(n, std::memory_order_acq_rel);
  drained_.fetch_add(n, std::memory_order_acq_rel);
}
