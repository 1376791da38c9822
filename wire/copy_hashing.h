// What the results copier checks a fetched file with: SHA-256 of the bytes as they arrived, and
// of the file as it lies on disk.
#pragma once

#include <openssl/evp.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace remote_results_copier::internal {

struct sha256 {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  sha256() { EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr); }
  ~sha256() { EVP_MD_CTX_free(ctx); }
  sha256(const sha256&) = delete;
  sha256& operator=(const sha256&) = delete;
  void add(const char* p, std::size_t n) { EVP_DigestUpdate(ctx, p, n); }
  std::string done() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_DigestFinal_ex(ctx, out, &n);
    return std::string(reinterpret_cast<char*>(out), n);
  }
};

// SHA-256 of the first `length` bytes of a file; empty when it cannot be read whole.
std::string hash_file(const std::filesystem::path& p, std::uint64_t length);

// Hashes received chunks on a thread of its own, in the order they are handed over, from a ring
// of buffers: the copier's thread fills the next free buffer while the earlier ones are hashed,
// across the ends of files, so that neither waits for the other.
class copier_hash_ring {
 public:
  static constexpr int kSlots = 8;
  explicit copier_hash_ring(std::size_t bytes) {
    for (auto& b : bufs_) b.reset(new char[bytes]);  // not cleared: every byte hashed was received
    thread_ = std::thread([this] { run(); });
  }
  ~copier_hash_ring() {
    {
      std::lock_guard g(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  copier_hash_ring(const copier_hash_ring&) = delete;
  copier_hash_ring& operator=(const copier_hash_ring&) = delete;

  /// The next free buffer; waits while every one is still to be hashed.
  int acquire() {
    std::unique_lock g(m_);
    cv_.wait(g, [&] { return busy_ < kSlots; });
    const int slot = (head_ + busy_) % kSlots;
    ++busy_;
    return slot;
  }
  char* buffer(int slot) { return bufs_[slot].get(); }
  /// Gives back the buffer acquired last, unused.
  void cancel() {
    std::lock_guard g(m_);
    --busy_;
    cv_.notify_all();
  }
  /// Adds the first n bytes of the buffer to h, after everything handed over before.
  void submit(sha256* h, int slot, std::size_t n) {
    std::lock_guard g(m_);
    queue_.push_back({h, slot, n});
    cv_.notify_all();
  }
  /// Returns once everything handed over is hashed.
  void drain() {
    std::unique_lock g(m_);
    cv_.wait(g, [&] { return queue_.empty() && !working_; });
  }

 private:
  struct job {
    sha256* h;
    int slot;
    std::size_t n;
  };
  void run() {
    for (;;) {
      job j{};
      {
        std::unique_lock g(m_);
        cv_.wait(g, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        j = queue_.front();
        queue_.pop_front();
        working_ = true;
      }
      j.h->add(bufs_[j.slot].get(), j.n);
      {
        std::lock_guard g(m_);
        working_ = false;
        head_ = (head_ + 1) % kSlots;
        --busy_;
      }
      cv_.notify_all();
    }
  }
  std::unique_ptr<char[]> bufs_[kSlots];
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<job> queue_;
  int head_ = 0, busy_ = 0;
  bool working_ = false, stop_ = false;
  std::thread thread_;
};

}  // namespace remote_results_copier::internal
