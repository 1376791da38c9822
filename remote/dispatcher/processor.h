// The owner of the dispatcher's I/O context and of the threads that run it.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <optional>

class processor {
 public:
  /// `threads` extra threads (a negative count counts as 0) besides the caller of run().
  explicit processor(int threads);
  boost::asio::io_context& io() { return io_; }
  /// Runs the context on the extra threads and on the calling thread until stop(); joins.
  void run();
  /// Lets run() return once the handlers in progress have finished.
  void stop();
  int threads() const { return threads_; }

 private:
  int threads_;
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
};
