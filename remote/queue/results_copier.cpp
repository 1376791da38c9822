#include "remote/queue/results_copier.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "remote/queue/messenger.h"
#include "wire/paths.h"
#include "remote/queue/queue_log.h"

namespace remote_results_copier {
namespace fs = std::filesystem;
using namespace ZNQCoreMessageUtils;
using calvora::log_line;

namespace {

struct copy_info {
  std::string host;
  int port = 0;
  std::wstring local_folder;
  std::wstring remote_folder;
  std::wstring filter;
  std::function<void(long)> on_done;
};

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
std::string hash_file(const fs::path& p, std::uint64_t length) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  sha256 h;
  // Sized to the file, and not cleared first: a small file costs no large buffer.
  const std::size_t size = static_cast<std::size_t>(std::clamp<std::uint64_t>(length, 1, 1 << 20));
  std::unique_ptr<char[]> buf(new char[size]);
  std::uint64_t left = length;
  while (left > 0) {
    const ssize_t got = ::read(fd, buf.get(), static_cast<std::size_t>(std::min<std::uint64_t>(left, size)));
    if (got <= 0) {
      ::close(fd);
      return {};
    }
    h.add(buf.get(), static_cast<std::size_t>(got));
    left -= static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  return h.done();
}

enum class file_outcome { done, failed, lost, stopped };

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

class directory_copier {
 public:
  directory_copier() : thread_([this] { run(); }) {}
  ~directory_copier() { stop(); }

  void set_options(const copier_options& o) {
    std::lock_guard g(m_);
    options_ = o;
  }

  void add(std::shared_ptr<copy_info> c) {
    std::lock_guard g(m_);
    if (stopping_) {
      if (c->on_done) c->on_done(kStopped);
      return;
    }
    jobs_.push_back(std::move(c));
    cv_.notify_all();
  }

  void stop() {
    {
      std::lock_guard g(m_);
      if (stopping_ && !thread_.joinable()) return;
      stopping_ = true;
      cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    // Copies that never began end now.
    for (auto& c : jobs_)
      if (c->on_done) c->on_done(kStopped);
    jobs_.clear();
  }

 private:
  bool stopping() {
    std::lock_guard g(m_);
    return stopping_;
  }

  // Waits `d` unless the copier stops meanwhile; false when it stops.
  bool pause(std::chrono::milliseconds d) {
    std::unique_lock g(m_);
    return !cv_.wait_for(g, d, [&] { return stopping_; });
  }

  void run() {
    for (;;) {
      std::shared_ptr<copy_info> c;
      {
        std::unique_lock g(m_);
        cv_.wait(g, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        c = jobs_.front();
        jobs_.pop_front();
      }
      const long code = copy(*c);
      if (c->on_done) c->on_done(code);
    }
  }

  copier_options opts() {
    std::lock_guard g(m_);
    return options_;
  }

  // Connects to the copy's dispatcher, again and again with growing waits; false when the
  // copier stops or the attempts run out.
  bool ensure_connected(const copy_info& c, int& attempts) {
    const copier_options o = opts();
    std::chrono::milliseconds delay = o.first_delay;
    while (!conn_.is_connected() || !conn_.is_same_endpoint(c.host, c.port)) {
      inflight_.clear();  // what was asked on a lost connection is asked again
      if (stopping()) return false;
      if (conn_.connect(c.host, c.port, static_cast<int>(o.reply_timeout.count()))) return true;
      if (attempts++ == 0 || attempts % 100 == 0) log_line() << "can't connect to " << conn_.endpoint_text() << ": " << conn_.error();
      if (o.max_attempts > 0 && attempts >= o.max_attempts) return false;
      if (!pause(delay)) return false;
      delay = std::min(delay * 2, o.max_delay);
    }
    return true;
  }

  long copy(copy_info& c) {
    // Answers still owed from a copy that ended early would be taken for this one's.
    if (!inflight_.empty()) {
      conn_.close();
      inflight_.clear();
    }
    const copier_options o = opts();
    const int timeout = static_cast<int>(o.reply_timeout.count());
    std::wstring remote = c.remote_folder;
    for (auto& ch : remote)
      if (ch == L'\\') ch = L'/';
    while (!remote.empty() && remote.front() == L'/') remote.erase(0, 1);
    log_line() << "requesting file list " << remote;

    // 1. The list, asked again after a lost connection (a request lost with it is not waited
    // for forever).
    DispatcherFileList list;
    int attempts = 0;
    for (;;) {
      if (!ensure_connected(c, attempts)) return stopping() ? kStopped : kNoFileList;
      DispatcherRecursiveFileList req{remote, L".*"};  // every name: masks are regular expressions
      wire_frame f;
      if (conn_.send(60, req) && conn_.read_frame(f, timeout)) {
        if (f.id == 36 && !calvora::decode_file_list(f.body.data(), f.body.size(), list)) list.result = 3;
        if (f.id == 36) break;
        conn_.close();  // any other answer here is out of step
      }
      log_line() << "can't connect to " << conn_.endpoint_text();
      if (o.max_attempts > 0 && ++attempts >= o.max_attempts) return kNoFileList;
      if (!pause(o.first_delay)) return kStopped;
    }
    if (list.result != 0 || list.files.empty()) {
      log_line() << "received empty file list";
      log_line() << "remote server doesn't return file list from " << remote;
      return kNoFileList;
    }
    log_line() << "received file list " << remote;

    // 2. Which names may be written: below the remote folder, no way out of the project folder.
    std::wregex keep;
    try {
      keep = std::wregex(c.filter.empty() ? L".*" : c.filter);
    } catch (const std::regex_error&) {
      keep = std::wregex(L".*");
    }
    const std::wstring root = L"/" + remote;
    std::vector<DispatcherFileList::entry> files;
    std::size_t failed = 0;
    for (auto& e : list.files) {
      if (!calvora::is_safe_relative_name(e.name) || !calvora::path_starts_with(e.name, root) ||
          e.name.size() <= root.size()) {
        log_line() << "refused file name from the dispatcher: " << e.name;
        ++failed;
        continue;
      }
      const std::wstring base = e.name.substr(e.name.find_last_of(L'/') + 1);
      if (!std::regex_match(base, keep)) continue;
      files.push_back(e);
    }

    // 3. Room for them.
    std::uint64_t required = 0;
    for (auto& e : files) required += e.size;
    {
      char text[64];
      std::snprintf(text, sizeof text, "%f", static_cast<double>(required) / 1048576.0);
      log_line() << "size of " << remote << " " << text << "Mb";
    }
    for (;;) {
      std::uint64_t avail = UINT64_MAX;
      if (o.free_bytes) {
        avail = o.free_bytes(c.local_folder);
      } else {
        struct statvfs st {};
        if (::statvfs(platform::ToUtf8(c.local_folder).c_str(), &st) == 0)
          avail = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
      }
      if (required <= avail) break;
      if (!o.on_space || !o.on_space(required, c.local_folder)) {
        log_line() << "not enough space to copy from " << remote << " to " << c.local_folder;
        return kNoSpace;
      }
    }

    // 4. Every file into the mirror, each checked; then into place.
    const fs::path local = platform::PathFromWide(c.local_folder);
    const fs::path mirror_top = local / platform::PathFromWide(calvora::first_path_component(remote));
    std::vector<std::pair<fs::path, fs::path>> moves;
    std::deque<check> checks;
    // Hashes still owed go before the hashes they add to (in `checks`) on every way out.
    struct owed_hashes {
      copier_hash_ring& ring;
      ~owed_hashes() { ring.drain(); }
    } owed{ring_};
    for (std::size_t i = 0; i < files.size(); ++i) {
      const auto& e = files[i];
      const fs::path mirror = local / platform::PathFromWide(e.name.substr(1));
      file_outcome r = file_outcome::lost;
      std::unique_ptr<sha256> stream_hash;
      while (r == file_outcome::lost) {
        if (!ensure_connected(c, attempts)) return stopping() ? kStopped : kFilesFailed;
        ask_ahead(files, i, local, o);
        const bool asked = !inflight_.empty() && inflight_.front() == i;
        r = fetch(e, mirror, o, stream_hash, asked);
        if (asked && !inflight_.empty()) inflight_.pop_front();
        if (r == file_outcome::lost) {
          log_line() << "connection with " << e.name << " lost";
          if (o.max_attempts > 0 && ++attempts >= o.max_attempts) return kFilesFailed;
          if (!pause(o.first_delay)) return kStopped;
        }
      }
      if (r == file_outcome::stopped) return kStopped;
      if (r == file_outcome::failed) {
        ++failed;
        continue;
      }
      check k;
      k.part = mirror.string() + ".part";
      k.mirror = mirror;
      k.size = e.size;
      k.stream_hash = std::move(stream_hash);
      k.name = e.name;
      k.rel = e.name.substr(root.size() + 1);
      // At most four read-backs at a time.
      if (checks.size() >= 4) checks[checks.size() - 4].disk_hash.wait();
      k.disk_hash = std::async(std::launch::async, [p = k.part, n = k.size] { return hash_file(p, n); });
      checks.push_back(std::move(k));
    }
    // The fetched bytes reach the disk before anything on the dispatcher may go.
    if (const int dfd = ::open(local.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
      if (::syncfs(dfd) != 0) ++failed;
      ::close(dfd);
    }
    ring_.drain();
    for (auto& k : checks) {
      std::error_code sec;
      if (fs::file_size(k.part, sec) != k.size || k.disk_hash.get() != k.stream_hash->done()) {
        log_line() << "error occur during writing " << k.part.string() << " error: " << static_cast<long long>(EIO);
        ++failed;
        continue;
      }
      fs::rename(k.part, k.mirror, sec);
      if (sec) {
        ++failed;
        continue;
      }
      moves.emplace_back(k.mirror, local / platform::PathFromWide(k.rel));
    }
    log_line() << "copied " << remote;
    for (auto& [from, to] : moves) {
      std::error_code ec;
      fs::create_directories(to.parent_path(), ec);
      // A verified whole file replaces an older result of the same name; nothing else does.
      fs::rename(from, to, ec);
      if (ec) {
        log_line() << "can't move " << from.string() << " to " << to.string() << " error: " << static_cast<long long>(ec.value());
        ++failed;
      }
    }
    if (failed > 0) {
      log_line() << "kept " << remote << " on the dispatcher: " << static_cast<long long>(failed) << " files not copied";
      return kFilesFailed;
    }
    std::error_code ec;
    for (int i = 0; i < 10; ++i) {
      fs::remove_all(mirror_top, ec);
      if (!ec) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ec) log_line() << "can't remove " << mirror_top.string() << " error: " << static_cast<long long>(ec.value());
    // Every file is here and checked: the remote folder may go.
    text_request del{calvora::first_path_component(remote)};
    wire_frame f;
    if (!conn_.send(37, del) || !conn_.read_frame(f, timeout)) log_line() << "can't ask to delete " << del.text;
    return kCopied;
  }

  // Fetches one file into `mirror` through "<mirror>.part". A partial ".part" (only this copier
  // writes one) is resumed from its last whole block, after its kept bytes were read again
  // from the dispatcher and found equal.
  // With `asked`, the whole file was asked for ahead (ask_ahead) and its answer is the next on
  // the connection: it is read here whatever else fails, so that the connection stays in step.
  file_outcome fetch(const DispatcherFileList::entry& e, const fs::path& mirror, const copier_options& o,
                     std::unique_ptr<sha256>& stream_hash, bool asked) {
    const int timeout = static_cast<int>(o.reply_timeout.count());
    const fs::path part = mirror.string() + ".part";
    auto give_up = [&] {
      sha256 ignored;
      const file_outcome r = asked ? receive(e, 0, e.size, -1, ignored, o, timeout, true) : file_outcome::done;
      return r == file_outcome::done ? file_outcome::failed : r;
    };
    std::error_code ec;
    fs::create_directories(mirror.parent_path(), ec);
    const int fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      log_line() << part.string() << " can't open for writing";
      return give_up();
    }
    struct stat st {};
    ::fstat(fd, &st);
    std::uint64_t have = static_cast<std::uint64_t>(st.st_size);
    if (have > e.size || asked) have = 0;  // not a part of this file; or asked for whole
    std::uint64_t offset = have / kResumeBlock * kResumeBlock;
    if (::ftruncate(fd, static_cast<off_t>(offset)) != 0) {
      ::close(fd);
      return give_up();
    }
    auto owned = std::make_unique<sha256>();
    sha256& stream = *owned;
    if (offset > 0) {
      // The kept bytes must equal the dispatcher's: read them again and compare.
      const std::string kept = hash_file(part, offset);
      sha256 remote;
      const file_outcome r = receive(e, 0, offset, -1, remote, o, timeout);
      if (r != file_outcome::done) {
        ::close(fd);
        return r;
      }
      if (remote.done() != kept) {
        log_line() << "partial " << part.string() << " differs from the dispatcher's; fetched anew";
        offset = 0;
        if (::ftruncate(fd, 0) != 0) {
          ::close(fd);
          return file_outcome::failed;
        }
      } else {
        // The stream hash covers the whole file: the kept bytes first.
        std::vector<char> buf(1 << 20);
        std::uint64_t left = offset, at = 0;
        while (left > 0) {
          const ssize_t got = ::pread(fd, buf.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size())),
                                      static_cast<off_t>(at));
          if (got <= 0) {
            ::close(fd);
            return file_outcome::failed;
          }
          stream.add(buf.data(), static_cast<std::size_t>(got));
          left -= static_cast<std::uint64_t>(got);
          at += static_cast<std::uint64_t>(got);
        }
      }
    }
    const file_outcome r = receive(e, offset, e.size - offset, fd, stream, o, timeout, asked);
    const bool closed = ::close(fd) == 0;
    if (r != file_outcome::done || !closed) {
      ring_.drain();  // nothing is still added to the hash that goes now
      return r != file_outcome::done ? r : file_outcome::failed;
    }
    stream_hash = std::move(owned);  // completed, with the hashes still owed, before it is read
    return file_outcome::done;
  }

  // Sends the request for [offset, offset + length) of a listed file.
  bool ask_part(const DispatcherFileList::entry& e, std::uint64_t offset, std::uint64_t length,
                const copier_options& o) {
    if (o.on_request) o.on_request(e.name, offset, length);
    // Listed names start at the results folder with a '/'; requests name them relative to it.
    const std::wstring name = e.name.substr(e.name.find_first_not_of(L'/'));
    DispatcherGetFilePart req{0, name, offset, length};
    return conn_.send(61, req);
  }

  // Asks ahead for the next whole files from file i on, so that the dispatcher sends one while
  // the one before is written and no round trip waits between files. Only files without a
  // partial copy here are asked for ahead (a partial one resumes with requests of its own), and
  // only an unbroken run of them from file i, so that the answers come in the order they are read.
  void ask_ahead(const std::vector<DispatcherFileList::entry>& files, std::size_t i, const fs::path& local,
                 const copier_options& o) {
    if (!inflight_.empty() && inflight_.front() != i) return;  // never so; kept in step all the same
    std::size_t next = inflight_.empty() ? i : inflight_.back() + 1;
    std::uint64_t bytes = 0;
    for (std::size_t k : inflight_) bytes += files[k].size;
    while (next < files.size() && inflight_.size() < kAskAheadFiles && (inflight_.empty() || bytes < kAskAheadBytes)) {
      const auto& e = files[next];
      std::error_code ec;
      if (e.size == 0 || e.size > kAskAheadBytes ||
          fs::symlink_status(local / platform::PathFromWide(e.name.substr(1) + L".part"), ec).type() !=
              fs::file_type::not_found)
        break;
      if (!ask_part(e, 0, e.size, o)) break;  // the loss shows when the answer is read
      inflight_.push_back(next++);
      bytes += e.size;
    }
  }

  // A fetched file is checked apart from the fetching, so reading it back overlaps the next
  // file's transfer: its size, and its bytes on disk against the bytes that arrived.
  struct check {
    fs::path part, mirror;
    std::uint64_t size = 0;
    std::unique_ptr<sha256> stream_hash;
    std::future<std::string> disk_hash;
    std::wstring name;
    std::wstring rel;
  };

  // Requests [offset, offset + length) and feeds it to the hash and, with fd >= 0, the file.
  file_outcome receive(const DispatcherFileList::entry& e, std::uint64_t offset, std::uint64_t length, int fd,
                       sha256& hash, const copier_options& o, int timeout, bool asked = false) {
    if (length == 0 && fd >= 0 && !asked) return file_outcome::done;
    if (!asked && !ask_part(e, offset, length, o)) return file_outcome::lost;
    wire_frame f;
    if (!conn_.read_frame(f, timeout, length)) return file_outcome::lost;
    if (f.id != 62) {
      conn_.close();
      return file_outcome::lost;
    }
    std::int32_t result = 3;
    std::memcpy(&result, f.body.data(), 4);
    if (result != 0) {
      log_line() << "remote server fail to transmit " << e.name;
      return file_outcome::failed;  // the partial file stays for a later attempt
    }
    if (conn_.raw_left() != length) {
      conn_.close();
      return file_outcome::lost;
    }
    std::uint64_t at = offset;
    std::uint64_t flushed = offset;
    bool write_failed = false;
    file_outcome outcome = file_outcome::done;
    while (conn_.raw_left() > 0) {
      if (stopping()) {
        conn_.close();
        outcome = file_outcome::stopped;
        break;
      }
      const int slot = ring_.acquire();
      char* const buf = ring_.buffer(slot);
      const std::size_t got = conn_.read_raw(buf, kBufferBytes, timeout);
      if (got == 0) {
        ring_.cancel();
        outcome = file_outcome::lost;
        break;
      }
      if (fd >= 0 && !write_failed) {
        std::size_t off = 0;
        while (off < got) {
          const ssize_t w = ::pwrite(fd, buf + off, got - off, static_cast<off_t>(at + off));
          if (w <= 0) {
            log_line() << "error occur during writing " << e.name << " error: " << static_cast<long long>(errno);
            write_failed = true;  // the rest is still taken off the connection
            break;
          }
          off += static_cast<std::size_t>(w);
        }
      }
      at += got;
      // The written bytes start for the disk now, while the rest arrives: the one flush
      // before the remote folder may go then finds little left to write. It only starts the
      // writes; nothing waits for them here.
      if (fd >= 0 && !write_failed && at - flushed >= kWritebackBytes) {
        ::sync_file_range(fd, static_cast<off_t>(flushed), static_cast<off_t>(at - flushed), SYNC_FILE_RANGE_WRITE);
        flushed = at;
      }
      ring_.submit(&hash, slot, got);
      if (fd >= 0 && o.on_chunk) o.on_chunk(e.name, at);
    }
    if (fd >= 0 && !write_failed && at > flushed)
      ::sync_file_range(fd, static_cast<off_t>(flushed), static_cast<off_t>(at - flushed), SYNC_FILE_RANGE_WRITE);
    // A hash of the caller's that is not kept (a check of kept bytes, a drained answer, a
    // failure) is complete before the caller reads or drops it.
    if (fd < 0 || outcome != file_outcome::done || write_failed) ring_.drain();
    if (outcome != file_outcome::done) return outcome;
    return write_failed ? file_outcome::failed : file_outcome::done;
  }

  static constexpr std::size_t kBufferBytes = 64 * kResumeBlock;
  static constexpr std::uint64_t kWritebackBytes = 8ull << 20;
  // At most this many files, and about this many bytes, asked for and not yet read.
  static constexpr std::size_t kAskAheadFiles = 16;
  static constexpr std::uint64_t kAskAheadBytes = 64ull << 20;
  std::deque<std::size_t> inflight_;  // indices into the copy's file list, in asking order
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<copy_info>> jobs_;
  bool stopping_ = false;
  copier_options options_;
  copier_hash_ring ring_{kBufferBytes};
  calvora::CZNQMessenger conn_;
  std::thread thread_;
};

std::mutex g_mutex;
std::unique_ptr<directory_copier> g_copier;
copier_options g_options;

directory_copier& copier() {
  std::lock_guard g(g_mutex);
  if (!g_copier) {
    g_copier = std::make_unique<directory_copier>();
    g_copier->set_options(g_options);
  }
  return *g_copier;
}

}  // namespace

void set_options(const copier_options& options) {
  std::lock_guard g(g_mutex);
  g_options = options;
  if (g_copier) g_copier->set_options(options);
}

void copy_results(const std::string& host, int port, const std::wstring& local_folder,
                  const std::wstring& remote_folder, const std::wstring& filter, std::function<void(long)> on_done) {
  auto c = std::make_shared<copy_info>();
  c->host = host;
  c->port = port;
  c->local_folder = local_folder;
  c->remote_folder = remote_folder;
  c->filter = filter;
  c->on_done = std::move(on_done);
  copier().add(std::move(c));
}

void shutdown() {
  std::unique_ptr<directory_copier> c;
  {
    std::lock_guard g(g_mutex);
    c = std::move(g_copier);
  }
  c.reset();  // stops, joins, ends what was left
}

}  // namespace remote_results_copier
