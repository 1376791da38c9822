// Receive-buffer pool.
#include "remote/dispatcher/buffer_pool.h"

#include <boost/asio/post.hpp>
#include <cstring>

#include "remote/dispatcher/log.h"

// Cuts one heap block into equal buffers and keeps the free ones in a linked list whose links sit
// in the buffers' own first bytes. get pops the head and wrap gives it a deleter that leads to
// release, which either posts the buffer to the first waiter or pushes it back on the list. mutex_
// guards the list and the waiters.
buffer::buffer(int size, int count, boost::asio::io_context& io)
    : size_(static_cast<std::size_t>(size < 8 ? 8 : size)),
      count_(static_cast<std::size_t>(count < 1 ? 1 : count)),
      block_(new char[size_ * count_]),
      io_(io) {
  // Free list threaded through the buffers, lowest address first.
  for (std::size_t i = count_; i-- > 0;) {
    char* p = block_.get() + i * size_;
    // The last buffer is linked first, while free_head_ is still null, which ends the list: three
    // buffers of 8 bytes chain as 0, 8, 16, null.
    std::memcpy(p, &free_head_, sizeof(char*));
    free_head_ = p;
  }
}

buffer::~buffer() = default;

boost::shared_ptr<char> buffer::wrap(char* p) {
  boost::weak_ptr<buffer> self = shared_from_this();
  return boost::shared_ptr<char>(p, [self](char* q) {
    if (auto pool = self.lock()) pool->release(q);
  });
}

bool buffer::get(boost::shared_ptr<char>& out) {
  char* p = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_head_) {
      p = free_head_;
      std::memcpy(&free_head_, p, sizeof(char*));
    }
  }
  if (!p) {
    dlog(1, "[dispatcher]: low internal memory");
    return false;
  }
  // Done after the lock is gone: a buffer that out held before is released by this assignment, and
  // release takes the same mutex.
  out = wrap(p);
  return true;
}

void buffer::add_waiter(const boost::shared_ptr<buffer_waiter>& w) {
  std::lock_guard<std::mutex> lock(mutex_);
  waiters_.push_back(w);
}

std::size_t buffer::free_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t n = 0;
  for (char* p = free_head_; p; std::memcpy(&p, p, sizeof(char*))) ++n;
  return n;
}

void buffer::release(char* p) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!waiters_.empty()) {
    auto w = waiters_.front();
    waiters_.pop_front();
    auto b = wrap(p);
    // The handler's answer is not looked at: a waiter that declines simply drops b, whose deleter
    // calls release again and so reaches the next waiter.
    boost::asio::post(io_, [w, b] { w->on_buffer(b); });
    return;
  }
  std::memcpy(p, &free_head_, sizeof(char*));
  free_head_ = p;
}
