// The owner of the dispatcher's I/O contexts and of the threads that run them: one shared
// context for the core's work (accepting, first frames, timers, the queue's answers) run by a
// pool of threads, and connection contexts of one thread each for the sockets' own reading
// and writing.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class processor {
 public:
  /// `threads` extra threads (a negative count counts as 0) besides the caller of run() for
  /// the shared context, and threads + 1 connection contexts.
  explicit processor(int threads);
  processor(const processor&) = delete;
  processor& operator=(const processor&) = delete;

  boost::asio::io_context& io() { return io_; }
  /// The context for the next connection's socket, in turn. A context run by several threads
  /// hands every readiness it waited for to another thread to run the handler; one thread per
  /// context runs it where it woke, which halves the wake-ups of a relayed byte.
  boost::asio::io_context& connection_io();
  std::size_t connection_contexts() const { return connections_.size(); }
  /// Runs the shared context on the extra threads and on the calling thread, and each
  /// connection context on a thread of its own, until stop(); joins.
  void run();
  /// Lets run() return once the handlers in progress have finished.
  void stop();
  int threads() const { return threads_; }

 private:
  using work_guard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
  int threads_;
  // Declared before the shared context, so destroyed after it: the shared context's pending
  // handlers hold connections (and the core, with all of them) whose sockets belong to the
  // connection contexts and close as those handlers go.
  std::vector<std::unique_ptr<boost::asio::io_context>> connections_;
  boost::asio::io_context io_;
  std::optional<work_guard> work_;
  std::vector<work_guard> connection_work_;
  std::atomic<std::size_t> next_{0};
};
