// A kernel pipe that carries one direction of a relayed pair: the reading side splices its
// socket's bytes in, the partner's writer splices them out to its own socket, so that relayed
// bytes never come up into the process. One thread fills (the reader's), one drains (the
// writer's, under its lock); the pipe keeps them in order. Its capacity stands in for the
// read-ahead of pool buffers.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>

class relay_pipe {
 public:
  /// A pipe that holds about `wanted` bytes, never less than 64 KiB; empty when no such pipe
  /// can be had (out of descriptors, a capacity the system refuses): the caller copies then.
  static boost::shared_ptr<relay_pipe> open(std::size_t wanted);
  ~relay_pipe();
  relay_pipe(const relay_pipe&) = delete;
  relay_pipe& operator=(const relay_pipe&) = delete;

  /// Moves what socket `fd` has, up to the room left, into the pipe without waiting: the
  /// count moved, 0 at the end of the stream, -1 with errno (EAGAIN: nothing to read now or
  /// no room).
  ssize_t fill_from(int fd);
  /// Moves up to `n` of the oldest bytes out to socket `fd` without waiting; as above.
  ssize_t drain_to(int fd, std::size_t n);
  /// Copies up to `n` of the oldest bytes into `p` (for a socket that refuses the move).
  ssize_t read(char* p, std::size_t n);
  /// Bytes in the pipe now.
  std::size_t held() const { return held_.load(std::memory_order_acquire); }
  /// Bytes that ever left it: a changed figure means room was made.
  std::uint64_t drained() const { return drained_.load(std::memory_order_acquire); }
  std::size_t capacity() const { return capacity_; }

 private:
  relay_pipe(int read_end, int write_end, std::size_t capacity);
  void took_out(std::size_t n);

  int read_end_;
  int write_end_;
  std::size_t capacity_;
  std::atomic<std::size_t> held_{0};
  std::atomic<std::uint64_t> drained_{0};
};
