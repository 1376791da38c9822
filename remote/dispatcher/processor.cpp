// I/O context and its threads.
#include "remote/dispatcher/processor.h"

#include <thread>
#include <vector>

processor::processor(int threads) : threads_(threads < 0 ? 0 : threads), io_(threads_ + 1) {
  work_.emplace(io_.get_executor());
}

void processor::run() {
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads_));
  for (int i = 0; i < threads_; ++i) pool.emplace_back([this] { io_.run(); });
  io_.run();
  for (auto& t : pool) t.join();
}

void processor::stop() {
  work_.reset();
  io_.stop();
}
