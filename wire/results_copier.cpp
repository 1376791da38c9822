#include "wire/results_copier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/text.h"
#include "wire/copy_hashing.h"
#include "wire/blocking_messenger.h"
#include "wire/paths.h"
#include "wire/queue_log.h"

namespace remote_results_copier {
namespace fs = std::filesystem;
using namespace ZNQCoreMessageUtils;
using namespace internal;
using calvora::log_line;

namespace {

struct copy_info {
  std::string host;
  int port = 0;
  std::wstring local_folder;
  std::wstring remote_folder;
  std::wstring filter;
  std::function<void(long)> on_done;
  std::optional<copier_options> options;  // this copy's own; else the hub's
};

enum class file_outcome { done, failed, lost, stopped };

// The remote folder as requests name it: '/' separators, no leading one.
std::wstring request_folder(const std::wstring& remote_folder) {
  std::wstring remote = remote_folder;
  for (auto& ch : remote)
    if (ch == L'\\') ch = L'/';
  while (!remote.empty() && remote.front() == L'/') remote.erase(0, 1);
  return remote;
}

// The mirror of the remote tree below the project folder: its top folder, the run's own.
fs::path mirror_top(const copy_info& c) {
  return platform::PathFromWide(c.local_folder) /
         platform::PathFromWide(calvora::first_path_component(request_folder(c.remote_folder)));
}

// Removes the partial files of a copy that nothing will resume, and the mirror folders they
// leave empty; whole files that could not be moved into place stay.
void remove_partial_files(const fs::path& top) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(top, ec))) return;
  std::vector<fs::path> parts, folders;
  for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (fs::is_directory(st))
      folders.push_back(it->path());
    else if (fs::is_regular_file(st) && it->path().extension() == ".part")
      parts.push_back(it->path());
  }
  for (const auto& p : parts) fs::remove(p, ec);
  for (auto f = folders.rbegin(); f != folders.rend(); ++f) fs::remove(*f, ec);  // only when empty
  fs::remove(top, ec);
}

// A listed file with what tells whether it changed: its size and, when the dispatcher lists
// times, its modification time.
struct listed {
  DispatcherFileList::entry e;
  std::uint64_t time = 0;
  bool timed = false;
};

class copier_hub;

// The copies to one dispatcher, one after another on a thread of its own. The thread ends when
// no copy is left; the hub then makes a new copier for the next copy to that dispatcher.
class endpoint_copier {
 public:
  /// Starts with its first copy: a copier without one would end at once.
  endpoint_copier(copier_hub& hub, std::shared_ptr<copy_info> first) : hub_(hub), jobs_{std::move(first)} {
    // A lost connection is told with its reason; a series that gives up is told by the copy
    // (with the count of its attempts), and the attempts of a series are logged as they fail.
    conn_.on_error = [](calvora::blocking_messenger& m, const std::error_code& error, bool reconnect_possible) {
      if (reconnect_possible) log_line() << "connection with " << m.endpoint_text() << " lost: " << error.message();
    };
    thread_ = std::thread([this] { run(); });
  }
  ~endpoint_copier() {
    stop();
    join();
  }
  endpoint_copier(const endpoint_copier&) = delete;
  endpoint_copier& operator=(const endpoint_copier&) = delete;

  /// Takes a copy; false once the copier has ended or stops.
  bool offer(std::shared_ptr<copy_info> c) {
    std::lock_guard g(m_);
    if (ended_ || stopping_) return false;
    jobs_.push_back(std::move(c));
    return true;
  }
  bool ended() {
    std::lock_guard g(m_);
    return ended_;
  }
  /// Ends the copy under way with kStopped at its next step; every wait ends at once.
  void stop() {
    {
      std::lock_guard g(m_);
      stopping_ = true;
    }
    conn_.interrupt();
  }
  /// Waits for the thread; copies that never began end with kStopped.
  void join() {
    if (thread_.joinable()) thread_.join();
    std::deque<std::shared_ptr<copy_info>> left;
    {
      std::lock_guard g(m_);
      left.swap(jobs_);
    }
    for (auto& c : left)
      if (c->on_done) c->on_done(kStopped);
  }

 private:
  bool stopping() {
    std::lock_guard g(m_);
    return stopping_;
  }

  void run();
  long copy(copy_info& c);
  long list_files(const copy_info& c, const std::wstring& remote, const copier_options& o, int& failures,
                  DispatcherFileList& out);
  long fetch_round(const copy_info& c, const std::vector<listed>& files, const std::wstring& root,
                   const copier_options& o, int& failures, std::size_t& failed);
  bool ensure_connected(const copy_info& c, const copier_options& o, int& failures);
  long unreachable(int failures);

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
      const file_outcome r =
          asked ? receive(e, 0, e.size, -1, ignored, o, timeout, true) : file_outcome::done;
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
          const ssize_t got =
              ::pread(fd, buf.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size())),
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
    while (next < files.size() && inflight_.size() < kAskAheadFiles &&
           (inflight_.empty() || bytes < kAskAheadBytes)) {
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
            log_line() << "error occur during writing " << e.name
                       << " error: " << static_cast<long long>(errno);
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
        ::sync_file_range(fd, static_cast<off_t>(flushed), static_cast<off_t>(at - flushed),
                          SYNC_FILE_RANGE_WRITE);
        flushed = at;
      }
      ring_.submit(&hash, slot, got);
      if (fd >= 0 && o.on_chunk) o.on_chunk(e.name, at);
    }
    if (fd >= 0 && !write_failed && at > flushed)
      ::sync_file_range(fd, static_cast<off_t>(flushed), static_cast<off_t>(at - flushed),
                        SYNC_FILE_RANGE_WRITE);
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
  copier_hub& hub_;
  std::deque<std::size_t> inflight_;  // indices into the round's file list, in asking order
  std::mutex m_;
  std::deque<std::shared_ptr<copy_info>> jobs_;
  bool stopping_ = false;
  bool ended_ = false;
  copier_hash_ring ring_{kBufferBytes};
  calvora::blocking_messenger conn_;
  std::thread thread_;
};

// The copiers by dispatcher (host and port), made when a copy for one comes.
class copier_hub {
 public:
  void set_options(const copier_options& o) {
    std::lock_guard g(m_);
    options_ = o;
  }
  copier_options options() {
    std::lock_guard g(m_);
    return options_;
  }

  void add(std::shared_ptr<copy_info> c) {
    std::vector<std::unique_ptr<endpoint_copier>> ended;  // joined outside the lock
    {
      std::lock_guard g(m_);
      if (!stopping_) {
        for (auto it = copiers_.begin(); it != copiers_.end();) {
          if (it->second->ended()) {
            ended.push_back(std::move(it->second));
            it = copiers_.erase(it);
          } else {
            ++it;
          }
        }
        auto& slot = copiers_[{c->host, c->port}];
        if (slot && slot->offer(c)) return;
        if (slot) ended.push_back(std::move(slot));
        slot = std::make_unique<endpoint_copier>(*this, std::move(c));
        return;
      }
    }
    if (c->on_done) c->on_done(kStopped);
  }

  void stop() {
    std::map<std::pair<std::string, int>, std::unique_ptr<endpoint_copier>> all;
    {
      std::lock_guard g(m_);
      stopping_ = true;
      all.swap(copiers_);
    }
    for (auto& [key, copier] : all) copier->stop();
    all.clear();  // each joins its thread
    std::lock_guard g(m_);
    stopping_ = false;
  }

 private:
  std::mutex m_;
  copier_options options_;
  bool stopping_ = false;
  std::map<std::pair<std::string, int>, std::unique_ptr<endpoint_copier>> copiers_;
};

void endpoint_copier::run() {
  for (;;) {
    std::shared_ptr<copy_info> c;
    {
      std::lock_guard g(m_);
      if (stopping_ || jobs_.empty()) {
        ended_ = true;
        return;
      }
      c = jobs_.front();
      jobs_.pop_front();
    }
    const long code = copy(*c);
    if (code != kCopied && code != kStopped && code != kUnreachable) remove_partial_files(mirror_top(*c));
    if (c->on_done) c->on_done(code);
  }
}

bool endpoint_copier::ensure_connected(const copy_info& c, const copier_options& o, int& failures) {
  if (conn_.is_connected() && conn_.is_same_endpoint(c.host, c.port)) return true;
  inflight_.clear();  // what was asked on a lost connection is asked again
  const calvora::reconnect_series series{o.first_delay, o.max_delay, o.max_attempts};
  return conn_.connect_series(
      c.host, c.port, static_cast<int>(o.reply_timeout.count()), series, failures, [&](int n) {
        if (n == 1 || n % 10 == 0)
          log_line() << "can't connect to " << conn_.endpoint_text() << ": " << conn_.error();
      });
}

long endpoint_copier::unreachable(int failures) {
  if (stopping()) return kStopped;
  log_line() << "gave up on " << conn_.endpoint_text() << " after " << static_cast<long long>(failures)
             << " failed attempts";
  return kUnreachable;
}

long endpoint_copier::list_files(const copy_info& c, const std::wstring& remote, const copier_options& o,
                                 int& failures, DispatcherFileList& out) {
  const int timeout = static_cast<int>(o.reply_timeout.count());
  for (;;) {
    if (!ensure_connected(c, o, failures)) return unreachable(failures);
    // Every name (masks are regular expressions), with the times that tell a changed file.
    DispatcherRecursiveFileList req{remote, L".*", true};
    wire_frame f;
    if (conn_.send(60, req) && conn_.read_frame(f, timeout)) {
      if (f.id == 36) {
        out = DispatcherFileList{};
        if (!calvora::decode_file_list(f.body.data(), f.body.size(), out)) out.result = 3;
        failures = 0;
        return 0;
      }
      // Any other answer here is out of step.
      log_line() << "connection with " << conn_.endpoint_text() << " out of step: reply "
                 << static_cast<long long>(f.id) << " to a list request";
    }
    // A request lost with its connection is asked again, not waited for: nothing of it may
    // stay queued for the next connection (on_error has told why it was lost).
    conn_.close();
    ++failures;
  }
}

long endpoint_copier::copy(copy_info& c) {
  // Answers still owed from a copy that ended early would be taken for this one's.
  if (!inflight_.empty()) {
    conn_.close();
    inflight_.clear();
  }
  const copier_options o = c.options ? *c.options : hub_.options();
  const std::wstring remote = request_folder(c.remote_folder);
  log_line() << "requesting file list " << remote;

  // 1. The list.
  int failures = 0;
  DispatcherFileList list;
  if (const long code = list_files(c, remote, o, failures, list)) return code;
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
  std::size_t refused = 0;
  auto select = [&](const DispatcherFileList& l, bool tell) {
    std::vector<listed> out;
    for (std::size_t i = 0; i < l.files.size(); ++i) {
      const auto& e = l.files[i];
      if (!calvora::is_safe_relative_name(e.name) || !calvora::path_starts_with(e.name, root) ||
          e.name.size() <= root.size()) {
        if (tell) {
          log_line() << "refused file name from the dispatcher: " << e.name;
          ++refused;
        }
        continue;
      }
      const std::wstring base = e.name.substr(e.name.find_last_of(L'/') + 1);
      if (!std::regex_match(base, keep)) continue;
      const bool timed = l.times.size() == l.files.size();
      out.push_back({e, timed ? l.times[i] : 0, timed});
    }
    return out;
  };
  std::vector<listed> files = select(list, true);

  // 3. Room for them.
  std::uint64_t required = 0;
  for (auto& f : files) required += f.e.size;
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

  // 4. Every file into the mirror, checked, into place; then the remote folder listed again.
  // A file that grew, shrank or was written meanwhile (or one that came or went) is copied
  // again, so the remote folder goes only while it holds what is here.
  std::vector<listed> todo = files;
  for (int round = 1;; ++round) {
    std::size_t failed = refused;
    if (const long code = fetch_round(c, todo, root, o, failures, failed)) return code;
    if (failed > 0) {
      log_line() << "kept " << remote << " on the dispatcher: " << static_cast<long long>(failed)
                 << " files not copied";
      return kFilesFailed;
    }
    DispatcherFileList again;
    if (const long code = list_files(c, remote, o, failures, again)) return code;
    if (again.result != 0) {
      log_line() << "kept " << remote << " on the dispatcher: it could not be listed again";
      return kFilesFailed;
    }
    std::vector<listed> now = select(again, false);
    std::map<std::wstring, const listed*> before;
    for (const auto& f : files) before[f.e.name] = &f;
    std::vector<listed> changed;
    std::size_t same = 0;
    for (const auto& f : now) {
      const auto it = before.find(f.e.name);
      const bool kept = it != before.end() && it->second->e.size == f.e.size &&
                        (!it->second->timed || !f.timed || it->second->time == f.time);
      if (kept)
        ++same;
      else
        changed.push_back(f);
    }
    if (changed.empty() && same == files.size()) break;
    log_line() << remote << " changed while it was copied: " << static_cast<long long>(changed.size())
               << " files copied again";
    if (round >= o.max_rounds) {
      log_line() << "kept " << remote << " on the dispatcher: it keeps changing";
      return kFilesFailed;
    }
    files = std::move(now);
    todo = std::move(changed);
  }

  log_line() << "copied " << remote;
  std::error_code ec;
  const fs::path top = mirror_top(c);
  for (int i = 0; i < 10; ++i) {
    fs::remove_all(top, ec);
    if (!ec) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ec) log_line() << "can't remove " << top.string() << " error: " << static_cast<long long>(ec.value());
  // Every file is here, checked and unchanged there: the remote folder may go.
  text_request del{calvora::first_path_component(remote)};
  wire_frame f;
  if (!conn_.send(37, del) || !conn_.read_frame(f, static_cast<int>(o.reply_timeout.count()))) {
    log_line() << "can't ask to delete " << del.text;
    conn_.close();  // a request left queued would go out ahead of the next copy's, out of step
  }
  return kCopied;
}

long endpoint_copier::fetch_round(const copy_info& c, const std::vector<listed>& todo,
                                  const std::wstring& root, const copier_options& o, int& failures,
                                  std::size_t& failed) {
  if (!inflight_.empty()) {
    conn_.close();
    inflight_.clear();
  }
  std::vector<DispatcherFileList::entry> files;
  for (const auto& f : todo) files.push_back(f.e);
  const fs::path local = platform::PathFromWide(c.local_folder);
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
      if (!ensure_connected(c, o, failures)) return unreachable(failures);
      ask_ahead(files, i, local, o);
      const bool asked = !inflight_.empty() && inflight_.front() == i;
      r = fetch(e, mirror, o, stream_hash, asked);
      if (asked && !inflight_.empty()) inflight_.pop_front();
      if (r == file_outcome::lost) {
        log_line() << "connection with " << e.name << " lost";
        conn_.close();  // asked again on a new connection, after the series' wait
        ++failures;
      }
    }
    if (r == file_outcome::stopped) return kStopped;
    if (r == file_outcome::failed) {
      ++failed;
      continue;
    }
    failures = 0;  // the dispatcher answers: a later loss starts a new series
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
      log_line() << "error occur during writing " << k.part.string()
                 << " error: " << static_cast<long long>(EIO);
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
  for (auto& [from, to] : moves) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    // A verified whole file replaces an older result of the same name; nothing else does.
    fs::rename(from, to, ec);
    if (ec) {
      log_line() << "can't move " << from.string() << " to " << to.string()
                 << " error: " << static_cast<long long>(ec.value());
      ++failed;
    }
  }
  return 0;
}

copier_hub& hub() {
  static copier_hub h;
  return h;
}

}  // namespace

void set_options(const copier_options& options) { hub().set_options(options); }

namespace {

// One copy handed to the hub; without options of its own it takes the hub's when it runs.
void add_copy(const std::string& host, int port, const std::wstring& local_folder, const std::wstring& remote_folder,
              const std::wstring& filter, std::function<void(long)> on_done, std::optional<copier_options> options) {
  auto c = std::make_shared<copy_info>();
  c->host = host;
  c->port = port;
  c->local_folder = local_folder;
  c->remote_folder = remote_folder;
  c->filter = filter;
  c->on_done = std::move(on_done);
  c->options = std::move(options);
  hub().add(std::move(c));
}

}  // namespace

void copy_results(const std::string& host, int port, const std::wstring& local_folder,
                  const std::wstring& remote_folder, const std::wstring& filter,
                  std::function<void(long)> on_done) {
  add_copy(host, port, local_folder, remote_folder, filter, std::move(on_done), std::nullopt);
}

void copy_results(const std::string& host, int port, const std::wstring& local_folder,
                  const std::wstring& remote_folder, const std::wstring& filter, std::function<void(long)> on_done,
                  const copier_options& options) {
  add_copy(host, port, local_folder, remote_folder, filter, std::move(on_done), options);
}

void shutdown() { hub().stop(); }

}  // namespace remote_results_copier
