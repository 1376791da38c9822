// The receive-buffer pool: one block allocated at start, buffers handed out as shared
// pointers whose release returns them; a returned buffer goes straight to the oldest waiter.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <deque>
#include <memory>
#include <mutex>

/// Receiver of a buffer that became free while it waited.
class buffer_waiter {
 public:
  /// Takes the buffer and answers true, or answers false when its connection is gone.
  virtual bool on_buffer(const boost::shared_ptr<char>& buffer) = 0;
  virtual ~buffer_waiter() = default;
};

/// Fixed pool of `count` buffers of `size` bytes (size at least 8, count at least 1).
class buffer : public boost::enable_shared_from_this<buffer> {
 public:
  buffer(int size, int count, boost::asio::io_context& io);
  ~buffer();
  buffer(const buffer&) = delete;
  buffer& operator=(const buffer&) = delete;

  /// Takes a free buffer; false with the line "[dispatcher]: low internal memory" when none.
  /// The pool must be held by a shared pointer.
  bool get(boost::shared_ptr<char>& out);
  /// Queues a waiter (first in, first out) for the next returned buffer.
  void add_waiter(const boost::shared_ptr<buffer_waiter>& w);
  std::size_t buffer_size() const { return size_; }
  /// Buffers free now (for tests and the memory benchmark).
  std::size_t free_count();

 private:
  void release(char* p);
  boost::shared_ptr<char> wrap(char* p);

  std::size_t size_;
  std::size_t count_;
  std::unique_ptr<char[]> block_;
  char* free_head_ = nullptr;
  std::deque<boost::shared_ptr<buffer_waiter>> waiters_;
  std::mutex mutex_;
  boost::asio::io_context& io_;
};
