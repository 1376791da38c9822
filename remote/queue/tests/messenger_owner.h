// What the messenger tells its owner, recorded with gates to wait on, and the I/O threads that
// run the messenger's context: shared by the messenger's tests.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wire/messenger.h"

namespace messenger_testing {

constexpr auto kGate = std::chrono::seconds(60);  // only bounds a wait that would hang on a fault

struct text_body {
  std::string text;
  void serialize(CZNQBasicArchive& a) { a.bytes().insert(a.bytes().end(), text.begin(), text.end()); }
};
inline message_ptr frame(std::int32_t id, const std::string& text) {
  text_body b{text};
  return make_frame(id, b);
}

// What the messenger told its owner. `on_failure`, when set, runs first in the error handler
// (e.g. to start a series of reconnection attempts).
struct owner {
  using messenger = calvora::CZNQMessenger;
  std::mutex m;
  std::condition_variable cv;
  std::vector<message_ptr> messages;
  struct report {
    boost::system::error_code ec;
    bool possible;
  };
  std::vector<report> errors;
  std::function<void(const std::shared_ptr<messenger>&)> on_failure;

  messenger::message_handler on_message() {
    return [this](const message_ptr& f) {
      const std::lock_guard g(m);
      messages.push_back(f);
      cv.notify_all();
    };
  }
  messenger::error_handler on_error() {
    return [this](const std::shared_ptr<messenger>& self, const boost::system::error_code& ec, bool possible) {
      if (on_failure) on_failure(self);
      const std::lock_guard g(m);
      errors.push_back({ec, possible});
      cv.notify_all();
    };
  }
  bool wait_messages(std::size_t n) {
    std::unique_lock l(m);
    return cv.wait_for(l, kGate, [&] { return messages.size() >= n; });
  }
  bool wait_errors(std::size_t n) {
    std::unique_lock l(m);
    return cv.wait_for(l, kGate, [&] { return errors.size() >= n; });
  }
  std::size_t error_count() {
    const std::lock_guard g(m);
    return errors.size();
  }
};

// The messenger takes a frame off its queue when the write's completion runs, which may come
// after the peer has already read the bytes: wait for the queue to drain, bounded by the gate.
inline bool wait_drained(const calvora::CZNQMessenger& m) {
  const auto end = std::chrono::steady_clock::now() + kGate;
  while (m.queued() != 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// An I/O context run by `n` threads of its own for the test's life.
struct io_threads {
  explicit io_threads(int n = 2) {
    for (int i = 0; i < n; ++i) threads.emplace_back([this] { io.run(); });
  }
  ~io_threads() {
    work.reset();
    io.stop();
    for (auto& t : threads) t.join();
  }
  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
  std::vector<std::thread> threads;
};

}  // namespace messenger_testing
