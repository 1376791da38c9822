// I/O contexts and their threads.
#include "remote/dispatcher/processor.h"

#include <thread>

processor::processor(int threads) : threads_(threads < 0 ? 0 : threads), io_(threads_ + 1) {
  work_.emplace(io_.get_executor());
  for (int i = 0; i <= threads_; ++i) {
    connections_.push_back(std::make_unique<boost::asio::io_context>(1));
    connection_work_.emplace_back(connections_.back()->get_executor());
  }
}

boost::asio::io_context& processor::connection_io() {
  return *connections_[next_.fetch_add(1, std::memory_order_relaxed) % connections_.size()];
}

void processor::run() {
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads_) + connections_.size());
  for (auto& c : connections_) pool.emplace_back([&c] { c->run(); });
  for (int i = 0; i < threads_; ++i) pool.emplace_back([this] { io_.run(); });
  io_.run();
  for (auto& t : pool) t.join();
}

void processor::stop() {
  work_.reset();
  for (auto& w : connection_work_) w.reset();
  connection_work_.clear();
  io_.stop();
  for (auto& c : connections_) c->stop();
}
