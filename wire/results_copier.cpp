#include "wire/results_copier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/text.h"
#include "wire/messenger.h"
#include "wire/paths.h"
#include "wire/queue_log.h"

namespace remote_results_copier {
namespace fs = std::filesystem;
namespace asio = boost::asio;
using namespace ZNQCoreMessageUtils;
using calvora::CZNQMessenger;
using calvora::log_line;
using error_code = boost::system::error_code;

bool decode_file_list(const char* data, std::size_t size, DispatcherFileList& out) {
  CZNQBasicArchive a(data, size);
  return out.serialize(a);
}

namespace {

// A folder text with '/' separators and no leading one, as requests name it.
std::wstring request_folder(const std::wstring& folder) {
  std::wstring out = folder;
  for (auto& ch : out)
    if (ch == L'\\') ch = L'/';
  while (!out.empty() && out.front() == L'/') out.erase(0, 1);
  return out;
}

// A listed name as a part request names it: relative to the results folder.
std::wstring request_name(const std::wstring& listed) { return request_folder(listed); }

std::string local_key(const std::wstring& path) { return platform::PathFromWide(path).lexically_normal().string(); }

}  // namespace

bool listed_name_acceptable(const std::wstring& name, const std::wstring& remote_folder) {
  const std::wstring remote = request_folder(remote_folder);
  if (remote.empty() || !calvora::is_safe_relative_name(name)) return false;
  if (!calvora::path_starts_with(name, remote)) return false;
  const std::size_t lead = !name.empty() && calvora::is_path_separator(name.front()) ? 1 : 0;
  return name.size() > lead + remote.size() + 1;
}

namespace details {

// One copy request, from the list request to its end.
struct copy_info {
  std::string host;
  int port = 0;
  std::wstring local_folder;
  std::wstring remote_folder;
  std::wstring filter;
  std::function<void(long)> on_done;
  copier_options options;
  // Guarded by the file-copier pool's mutex once the copy is accepted.
  std::deque<DispatcherFileList::entry> files;  // not yet handed to a file copier
  int active = 0;
  int failed = 0;                // files refused, not opened, not transmitted or not written
  std::set<std::string> whole;   // mirror paths of the files that are here whole
  bool fetched_posted = false;
  std::atomic<bool> unreachable{false};
  std::atomic<bool> ended{false};

  // The end, told once.
  void end(long code) {
    if (!ended.exchange(true) && on_done) on_done(code);
  }
  std::wstring mirror_path(const DispatcherFileList::entry& e) const { return calvora::join_path(local_folder, e.name); }
};
using copy_ptr = std::shared_ptr<copy_info>;

// Connection failures in a row, with nothing received between them: each report of the
// messenger counts one, a series that used all its attempts counts them all.
class failure_count {
 public:
  /// Counts a report; returns the attempts the next series may make, or -1 when the bound
  /// is passed.
  int on_failure(bool reconnect_possible, int max_attempts) {
    const int series = series_.exchange(-1);
    failures_ += series >= 0 && !reconnect_possible ? series + 1 : 1;
    if (failures_ > max_attempts) return -1;
    series_ = max_attempts - failures_;
    return series_;
  }
  void progress() {
    failures_ = 0;
    series_ = -1;
  }
  int failures() const { return failures_; }

 private:
  std::atomic<int> failures_{0};
  std::atomic<int> series_{-1};
};

void start_series(const std::shared_ptr<CZNQMessenger>& m, const copier_options& o, int attempts) {
  try {
    m->reconnect(calvora::make_service_greeting(),
                 static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(o.max_delay).count()),
                 attempts);
  } catch (const std::runtime_error& e) {
    log_line() << "can't reconnect to " << m->endpoint_text() << ": " << e.what();
  }
}

// Sixteen 64 KiB buffers that the two file copiers receive into and write from.
class copy_buffer_pool {
 public:
  static constexpr int kSlots = 16;
  static constexpr std::size_t kSize = kResumeBlock;
  copy_buffer_pool() {
    for (auto& s : slots_) s.data.reset(new char[kSize]);
  }
  /// The first free buffer; waits while none is free. Null once stopped.
  char* take() {
    std::unique_lock l(m_);
    for (;;) {
      if (stopped_) return nullptr;
      for (auto& s : slots_)
        if (s.taken.exchange(1) == 0) return s.data.get();
      cv_.wait(l);
    }
  }
  void give(char* b) {
    if (!b) return;
    for (auto& s : slots_)
      if (s.data.get() == b) {
        {
          const std::lock_guard g(m_);
          s.taken = 0;
        }
        cv_.notify_all();
        return;
      }
  }
  /// Wakes every waiting reader for good.
  void stop() {
    {
      const std::lock_guard g(m_);
      stopped_ = true;
    }
    cv_.notify_all();
  }
  /// Waits until every buffer is back.
  void wait_all_back() {
    std::unique_lock l(m_);
    cv_.wait(l, [&] {
      return std::all_of(std::begin(slots_), std::end(slots_), [](const slot& s) { return s.taken == 0; });
    });
  }

 private:
  struct slot {
    std::unique_ptr<char[]> data;
    std::atomic<int> taken{0};
  };
  std::mutex m_;
  std::condition_variable cv_;
  bool stopped_ = false;
  slot slots_[kSlots];
};

// The local file of one fetched file; shared by its writer and its writes in flight.
struct open_file {
  asio::io_context* io = nullptr;
  std::shared_ptr<copy_buffer_pool> pool;
  std::mutex m;  // guards everything below
  int fd = -1;
  std::string path;
  std::wstring name;  // the listed name
  std::uint64_t next_offset = 0, end = 0;
  char* current = nullptr;  // the buffer being received into
  struct chunk {
    char* data;
    std::size_t n;
    std::uint64_t at;
  };
  std::deque<chunk> to_write;  // in file order; the front one is being written
  bool writing = false;
  int error = 0;  // the first failed write's error number
  bool stopped = false;
  bool told = false;
  std::function<void(long)> on_event;
  std::function<void(const std::wstring&, std::uint64_t)> on_chunk;
  ~open_file() {
    if (fd >= 0) ::close(fd);
  }
};

class local_file_writer {
 public:
  enum class opened { yes, whole, failed };
  local_file_writer(asio::io_context& io, std::shared_ptr<copy_buffer_pool> pool) : io_(io), pool_(std::move(pool)) {}
  ~local_file_writer() { stop(false); }
  local_file_writer(const local_file_writer&) = delete;
  local_file_writer& operator=(const local_file_writer&) = delete;

  opened open(const std::wstring& path, std::uint64_t size, std::function<void(long)> on_event,
              std::function<void(const std::wstring&, std::uint64_t)> on_chunk, const std::wstring& name) {
    stop(false);
    auto f = std::make_shared<open_file>();
    f->io = &io_;
    f->pool = pool_;
    f->path = platform::PathFromWide(path).string();
    f->name = name;
    f->end = size;
    std::error_code ec;
    fs::create_directories(fs::path(f->path).parent_path(), ec);
    const int fd = ::open(f->path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (fd >= 0) ::close(fd);
      log_line() << path << " can't open for writing";
      return opened::failed;
    }
    const auto have = static_cast<std::uint64_t>(st.st_size);
    if (have >= size) {
      ::close(fd);
      return opened::whole;
    }
    f->next_offset = have / kResumeBlock * kResumeBlock;
    if (::ftruncate(fd, static_cast<off_t>(f->next_offset)) != 0) {
      ::close(fd);
      log_line() << path << " can't open for writing";
      return opened::failed;
    }
    f->fd = fd;
    f->on_event = std::move(on_event);
    f->on_chunk = std::move(on_chunk);
    const std::lock_guard g(m_);
    file_ = std::move(f);
    return opened::yes;
  }

  /// A file is being fetched: opened, and neither through nor stopped.
  bool is_open() {
    const auto f = file();
    if (!f) return false;
    const std::lock_guard g(f->m);
    return !f->told && !f->stopped;
  }
  std::pair<std::uint64_t, std::uint64_t> position() {
    const auto f = file();
    if (!f) return {0, 0};
    const std::lock_guard g(f->m);
    return {f->next_offset, f->end};
  }

  /// Called by the connection's reader with the bytes received into the buffer it gave last.
  asio::mutable_buffer next_buffer(std::uint64_t received) {
    const auto f = file();
    if (!f) return {};
    std::function<void(const std::wstring&, std::uint64_t)> tell;
    std::uint64_t so_far = 0;
    std::unique_lock l(f->m);
    char* const filled = f->current;
    f->current = nullptr;
    const std::uint64_t position = f->next_offset;
    if (f->stopped) {
      l.unlock();
      pool_->give(filled);
      return {};
    }
    f->next_offset += received;
    if (received > 0 && filled) {
      if (f->error == 0) {
        f->to_write.push_back({filled, static_cast<std::size_t>(received), position});
        if (!f->writing) start_write(f);
      } else {
        pool_->give(filled);  // a write failed: the rest is taken off the connection, not written
      }
      tell = f->on_chunk;
      so_far = f->next_offset;
    } else {
      pool_->give(filled);
    }
    if (f->next_offset < f->end) {
      const std::uint64_t left = f->end - f->next_offset;
      l.unlock();
      if (tell) tell(f->name, so_far);
      char* const b = pool_->take();
      if (!b) return {};
      l.lock();
      if (f->stopped) {
        l.unlock();
        pool_->give(b);
        return {};
      }
      f->current = b;
      return asio::mutable_buffer(b, static_cast<std::size_t>(std::min<std::uint64_t>(left, copy_buffer_pool::kSize)));
    }
    settle(*f);
    l.unlock();
    if (tell) tell(f->name, so_far);
    return {};
  }

  /// Gives back the buffer being received into (its bytes are asked for again).
  void give_back_buffer() {
    const auto f = file();
    if (!f) return;
    char* b = nullptr;
    {
      const std::lock_guard g(f->m);
      b = f->current;
      f->current = nullptr;
    }
    pool_->give(b);
  }

  /// No more data is taken and no end is told; the file closes once its writes are through.
  /// With `remove`, the partly written file goes.
  void stop(bool remove) {
    const auto f = file();
    if (!f) return;
    char* b = nullptr;
    {
      const std::lock_guard g(f->m);
      f->stopped = true;
      b = f->current;
      f->current = nullptr;
      settle(*f);
      if (remove) ::unlink(f->path.c_str());
    }
    pool_->give(b);
  }

 private:
  std::shared_ptr<open_file> file() {
    const std::lock_guard g(m_);
    return file_;
  }

  // A file's writes go out one after the other, in file order (lock held).
  static void start_write(const std::shared_ptr<open_file>& f) {
    f->writing = true;
    const open_file::chunk c = f->to_write.front();
    asio::post(*f->io, [f, c] {
      int err = 0;
      std::size_t done = 0;
      while (done < c.n) {
        const ssize_t w = ::pwrite(f->fd, c.data + done, c.n - done, static_cast<off_t>(c.at + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          err = w < 0 ? errno : EIO;
          break;
        }
        done += static_cast<std::size_t>(w);
      }
      on_write_done(f, err);
    });
  }

  static void on_write_done(const std::shared_ptr<open_file>& f, int err) {
    char* b = nullptr;
    {
      const std::lock_guard g(f->m);
      b = f->to_write.front().data;
      f->to_write.pop_front();
      f->writing = false;
      if (err && !f->error) {
        f->error = err;
        // What was received and not yet written is dropped; the file ends with this error.
        for (auto& c : f->to_write) f->pool->give(c.data);
        f->to_write.clear();
      }
      if (!f->to_write.empty())
        start_write(f);
      else
        settle(*f);
    }
    f->pool->give(b);
  }

  // Once every write is through and every byte has arrived (or the file is stopped): the file
  // closes and, unless stopped, its end is told (lock held).
  static void settle(open_file& f) {
    if (f.writing || !f.to_write.empty()) return;
    // More data is to come; after a failed write it is still taken off the connection.
    if (f.next_offset < f.end && !f.stopped) return;
    if (f.fd >= 0) {
      if (::close(f.fd) != 0 && f.error == 0 && !f.stopped) f.error = errno ? errno : EIO;
      f.fd = -1;
    }
    if (f.told) return;
    f.told = true;
    if (f.error)
      log_line() << "error occur during writing " << f.path << " error: " << static_cast<long long>(f.error);
    if (!f.stopped && f.on_event) asio::post(*f.io, [h = f.on_event, code = f.error] { h(code); });
  }

  asio::io_context& io_;
  std::shared_ptr<copy_buffer_pool> pool_;
  std::mutex m_;
  std::shared_ptr<open_file> file_;
};

// Fetches one file at a time over a service connection of its own.
class file_copier : public std::enable_shared_from_this<file_copier> {
 public:
  file_copier(asio::io_context& io, std::shared_ptr<copy_buffer_pool> pool)
      : connection_(CZNQMessenger::create(io)), writer_(io, std::move(pool)) {}
  ~file_copier() { close(); }
  file_copier(const file_copier&) = delete;
  file_copier& operator=(const file_copier&) = delete;

  /// Begins fetching a file of the copy; false when nothing is fetched for it, with `whole`
  /// telling whether that is because the local file is complete already.
  bool start(const copy_ptr& c, const DispatcherFileList::entry& e, std::function<void(long)> completion, bool& whole) {
    whole = false;
    closed_ = false;
    std::unique_lock l(m_);
    current_file_ = e.name;
    copy_ = c;
    const std::weak_ptr<file_copier> weak = weak_from_this();
    std::function<void(const std::wstring&, std::uint64_t)> chunk = c->options.on_chunk;
    const auto r = writer_.open(
        c->mirror_path(e), e.size,
        [weak](long code) {
          if (const auto self = weak.lock()) self->on_file_done(code);
        },
        chunk, e.name);
    if (r != local_file_writer::opened::yes) {
      whole = r == local_file_writer::opened::whole;
      current_file_.clear();
      copy_.reset();
      busy_ = false;
      return false;
    }
    completion_ = std::move(completion);
    busy_ = true;
    if (connection_->is_connected() && connection_->is_same_endpoint(c->host, c->port, dispatcher_message_tag())) {
      l.unlock();
      send_part();
      return true;
    }
    // A fresh connection: the part request follows the greeting's answer.
    failures_.progress();
    const auto next = std::make_shared<CZNQMessenger>(*connection_);
    connection_->close();
    connection_ = next;
    next->get_buffer = calvora::weak_ptr_functor<file_copier, asio::mutable_buffer, std::uint64_t>(
        shared_from_this(), &file_copier::next_buffer);
    next->connect(c->host, c->port, dispatcher_message_tag(),
                  calvora::weak_ptr_functor<file_copier, void, const message_ptr&>(shared_from_this(),
                                                                                   &file_copier::on_message),
                  calvora::weak_ptr_functor<file_copier, void, const std::shared_ptr<CZNQMessenger>&,
                                            const error_code&, bool>(shared_from_this(),
                                                                     &file_copier::on_connection_lost));
    next->send(calvora::make_service_greeting());
    return true;
  }

  void close() {
    closed_ = true;
    std::shared_ptr<CZNQMessenger> c;
    {
      const std::lock_guard g(m_);
      current_file_.clear();
      c = connection_;
    }
    c->close();
    writer_.stop(false);
    busy_ = false;
  }

  bool busy() const { return busy_; }

  void on_message(const message_ptr& f) {
    if (closed_) return;
    if (f->id() == 30) {
      // The greeting's answer, also after a reconnection: the file resumes where its data stopped.
      if (writer_.is_open()) send_part();
    } else if (f->id() == 62) {
      failures_.progress();
      std::wstring name;
      {
        const std::lock_guard g(m_);
        name = current_file_;
      }
      log_line() << "remote server fail to transmit " << name;
      if (!writer_.is_open()) return;  // no file is waiting for it
      writer_.stop(true);
      std::int32_t result = 3;
      if (f->body().size() >= 4) std::memcpy(&result, f->body().data(), 4);
      on_file_done(result);
    }
  }

  void on_connection_lost(const std::shared_ptr<CZNQMessenger>& m, const error_code&, bool reconnect_possible) {
    copy_ptr c;
    std::wstring name;
    {
      const std::lock_guard g(m_);
      if (m != connection_) return;  // a connection this copier has let go of
      c = copy_;
      name = current_file_;
    }
    log_line() << "connection with " << name << " lost";
    if (closed_) return;
    writer_.give_back_buffer();
    if (!c || !writer_.is_open()) {
      m->close();  // nothing to fetch: the next file connects anew
      return;
    }
    const int attempts = failures_.on_failure(reconnect_possible, c->options.max_attempts);
    if (attempts < 0) {
      log_line() << "gave up on " << m->endpoint_text() << " after "
                 << static_cast<long long>(failures_.failures()) << " failed attempts";
      c->unreachable = true;
      m->close();
      writer_.stop(false);  // the part stays for a later copy to resume
      on_file_done(kUnreachable);
      return;
    }
    // Frames still queued would follow the new greeting as well: the request is made anew.
    m->close();
    start_series(m, c->options, attempts);
  }

  asio::mutable_buffer next_buffer(std::uint64_t received) {
    if (closed_) return {};
    if (received > 0) failures_.progress();
    return writer_.next_buffer(received);
  }

  void on_file_done(long code) {
    std::function<void(long)> done;
    {
      const std::lock_guard g(m_);
      current_file_.clear();
      done = std::move(completion_);
      completion_ = nullptr;
      copy_.reset();
    }
    if (done) done(code);
    busy_ = writer_.is_open();
  }

 private:
  void send_part() {
    std::shared_ptr<CZNQMessenger> conn;
    copy_ptr c;
    std::wstring name;
    {
      const std::lock_guard g(m_);
      conn = connection_;
      c = copy_;
      name = current_file_;
    }
    if (!c) return;
    const auto [offset, end] = writer_.position();
    if (c->options.on_request) c->options.on_request(name, offset, end - offset);
    DispatcherGetFilePart req{0, request_name(name), offset, end - offset};
    conn->send(make_frame(61, req));
  }

  std::mutex m_;  // guards connection_, completion_, current_file_, copy_
  std::shared_ptr<CZNQMessenger> connection_;
  std::function<void(long)> completion_;
  local_file_writer writer_;
  std::wstring current_file_;
  copy_ptr copy_;
  std::atomic<bool> closed_{false};
  std::atomic<bool> busy_{false};
  failure_count failures_;
};

// Checks room for accepted copies and hands their files to the two file copiers.
class file_copier_pool {
 public:
  explicit file_copier_pool(asio::io_context& io) : io_(io), buffers_(std::make_shared<copy_buffer_pool>()) {
    for (auto& c : copiers_) c = std::make_shared<file_copier>(io, buffers_);
  }
  ~file_copier_pool() { stop(); }
  file_copier_pool(const file_copier_pool&) = delete;
  file_copier_pool& operator=(const file_copier_pool&) = delete;

  std::function<void(const copy_ptr&)> fetched;
  /// Ends a copy that goes no further (too little space).
  std::function<void(const copy_ptr&, long)> ended;

  void accept_copy(const copy_ptr& c) {
    if (stopped_) return;
    // Only names below the remote folder are fetched: another name could write outside the
    // project folder.
    std::deque<DispatcherFileList::entry> kept;
    int refused = 0;
    for (auto& e : c->files) {
      if (listed_name_acceptable(e.name, c->remote_folder)) {
        kept.push_back(std::move(e));
      } else {
        log_line() << "refused file name from the dispatcher: " << e.name;
        ++refused;
      }
    }
    std::uint64_t required = 0;
    {
      const std::lock_guard g(m_);
      c->files = std::move(kept);
      c->failed += refused;
      required = required_space(c);
    }
    std::uint64_t avail = 0;
    while (available(c, avail) && required > avail) {
      if (!c->options.on_space || !c->options.on_space(required, c->local_folder)) {
        log_line() << "not enough space to copy from " << c->remote_folder << " to " << c->local_folder;
        if (ended) ended(c, kNoSpace);
        return;
      }
    }
    const std::lock_guard g(m_);
    if (stopped_) return;
    active_.push_back(c);
    for (auto& fc : copiers_)
      if (!fc->busy()) dispatch(fc);
    // A copy without a file to fetch is through at once.
    if (!c->fetched_posted && c->files.empty() && c->active == 0) {
      active_.remove(c);
      post_fetched(c);
    }
  }

  void stop() {
    {
      const std::lock_guard g(m_);
      if (stopped_) return;
      stopped_ = true;
      active_.clear();
    }
    buffers_->stop();
    for (auto& fc : copiers_) fc->close();
  }
  /// Waits until no buffer is lent out: every write has gone to its file.
  void wait_writes() { buffers_->wait_all_back(); }

 private:
  // The size of the copy's files, logged; then the files not yet started of active copies on
  // the same file system (lock held).
  std::uint64_t required_space(const copy_ptr& c) {
    std::uint64_t sum = 0;
    for (const auto& e : c->files) sum += e.size;
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(sum) / 1048576.0);
    log_line() << "size of " << c->remote_folder << " " << text << "Mb";
    struct stat mine {};
    if (::stat(platform::ToUtf8(c->local_folder).c_str(), &mine) != 0) return sum;
    for (const auto& a : active_) {
      struct stat theirs {};
      if (::stat(platform::ToUtf8(a->local_folder).c_str(), &theirs) != 0 || theirs.st_dev != mine.st_dev) continue;
      for (const auto& e : a->files) sum += e.size;
    }
    return sum;
  }

  // The space available to this process where the copy goes; false when it cannot be told.
  static bool available(const copy_ptr& c, std::uint64_t& out) {
    if (c->options.free_bytes) {
      out = c->options.free_bytes(c->local_folder);
      return true;
    }
    struct statvfs st {};
    if (::statvfs(platform::ToUtf8(c->local_folder).c_str(), &st) != 0) return false;
    out = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return true;
  }

  // Hands the next file to `fc` (lock held).
  void dispatch(const std::shared_ptr<file_copier>& fc) {
    if (stopped_) return;
    for (auto it = active_.begin(); it != active_.end();) {
      const copy_ptr c = *it;
      bool taken = false;
      while (!c->files.empty() && !c->unreachable) {
        const DispatcherFileList::entry e = c->files.front();
        c->files.pop_front();
        const std::weak_ptr<file_copier> weak = fc;
        const std::string key = local_key(c->mirror_path(e));
        bool whole = false;
        if (fc->start(
                c, e, [this, c, weak, key](long code) { on_file_done(code, weak, c, key); }, whole)) {
          ++c->active;
          taken = true;
          break;
        }
        if (whole)
          c->whole.insert(key);
        else
          ++c->failed;
      }
      if (c->files.empty() || c->unreachable) {
        c->files.clear();
        it = active_.erase(it);
        if (c->active == 0) post_fetched(c);
      } else {
        ++it;
      }
      if (taken) break;
    }
    if (active_.empty())
      for (auto& other : copiers_)
        if (!other->busy()) other->close();
  }

  void on_file_done(long code, const std::weak_ptr<file_copier>& weak, const copy_ptr& c, const std::string& key) {
    const auto fc = weak.lock();
    const std::lock_guard g(m_);
    if (stopped_ || !fc) return;
    --c->active;
    if (code == 0)
      c->whole.insert(key);
    else if (code != kUnreachable)
      ++c->failed;
    if (c->unreachable) {
      c->files.clear();
      active_.remove(c);
    }
    if (c->files.empty() && c->active == 0 && std::find(active_.begin(), active_.end(), c) == active_.end())
      post_fetched(c);
    dispatch(fc);
  }

  void post_fetched(const copy_ptr& c) {
    if (c->fetched_posted) return;
    c->fetched_posted = true;
    asio::post(io_, [f = fetched, c] {
      if (f) f(c);
    });
  }

  asio::io_context& io_;
  std::mutex m_;
  std::list<copy_ptr> active_;
  std::shared_ptr<copy_buffer_pool> buffers_;
  std::shared_ptr<file_copier> copiers_[2];
  std::atomic<bool> stopped_{false};
};

// The service connection that lists remote folders and asks for their deletion, one per
// dispatcher.
struct list_connection {
  std::shared_ptr<CZNQMessenger> messenger;
  std::string host;
  int port = 0;
  copier_options options;
  // Lists (60) and deletes (37) sent and not answered yet, in order: after a lost connection
  // they are sent again behind the new greeting.
  std::deque<message_ptr> unanswered;
  bool greeted = false;  // the standing connection's greeting is answered
  failure_count failures;
};
using list_ptr = std::shared_ptr<list_connection>;

class directory_copier : public std::enable_shared_from_this<directory_copier> {
 public:
  directory_copier() : pool_(io_) {}
  ~directory_copier() { stop(); }
  directory_copier(const directory_copier&) = delete;
  directory_copier& operator=(const directory_copier&) = delete;

  void start() {
    const std::weak_ptr<directory_copier> weak = weak_from_this();
    pool_.fetched = [weak](const copy_ptr& c) {
      if (const auto self = weak.lock()) self->finish_copy(c);
    };
    pool_.ended = [weak](const copy_ptr& c, long code) {
      if (const auto self = weak.lock()) self->end_now(c, code);
    };
    for (auto& t : threads_) t = std::thread([this] { io_.run(); });
  }

  void request_file_list(const copy_ptr& c) {
    log_line() << "requesting file list " << c->remote_folder;
    DispatcherRecursiveFileList body{request_folder(c->remote_folder), c->filter};
    const message_ptr req = make_frame(60, body);
    std::unique_lock l(m_);
    if (stopped_) {
      l.unlock();
      c->end(kStopped);
      return;
    }
    live_.insert(c);
    ++outstanding_;
    waiting_.push_back(c);
    const list_ptr lc = connection_for(c->host, c->port, c->options);
    lc->unanswered.push_back(req);
    lc->messenger->send(req);
  }

  void stop() {
    std::map<std::pair<std::string, int>, list_ptr> connections;
    std::set<copy_ptr> live;
    {
      const std::lock_guard g(m_);
      if (stopped_) return;
      stopped_ = true;
      connections.swap(connections_);
      waiting_.clear();
      live.swap(live_);
    }
    pool_.stop();
    for (auto& [key, lc] : connections) lc->messenger->close();
    for (const auto& c : live) c->end(kStopped);
    // Writes still under way reach their files before the threads go.
    pool_.wait_writes();
    work_.reset();
    io_.stop();
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  // The list connection to a dispatcher, made on first use (lock held).
  list_ptr connection_for(const std::string& host, int port, const copier_options& o) {
    auto& slot = connections_[{host, port}];
    if (slot) return slot;
    slot = std::make_shared<list_connection>();
    slot->host = host;
    slot->port = port;
    slot->options = o;
    slot->messenger = CZNQMessenger::create(io_);
    const std::weak_ptr<directory_copier> weak = weak_from_this();
    const std::weak_ptr<list_connection> wlc = slot;
    slot->messenger->connect(
        host, port, dispatcher_message_tag(),
        [weak, wlc](const message_ptr& f) {
          const auto self = weak.lock();
          const auto lc = wlc.lock();
          if (self && lc) self->on_message(lc, f);
        },
        [weak, wlc](const std::shared_ptr<CZNQMessenger>& m, const error_code& ec, bool possible) {
          const auto self = weak.lock();
          const auto lc = wlc.lock();
          if (self && lc) self->on_connection_error(lc, m, ec, possible);
        });
    slot->messenger->send(calvora::make_service_greeting());
    return slot;
  }

  void on_message(const list_ptr& lc, const message_ptr& f) {
    std::unique_lock l(m_);
    if (stopped_) return;
    // Only an answer to a request counts as the dispatcher being there: one that answers the
    // greeting and then hangs up is still unreachable.
    if (f->id() == 30) {
      // The greeting's answer comes first; later ones answer deletes. Their value is not used.
      if (!lc->greeted) {
        lc->greeted = true;
      } else if (!lc->unanswered.empty() && lc->unanswered.front()->id() == 37) {
        lc->unanswered.pop_front();
        lc->failures.progress();
      }
      drop_idle();
      return;
    }
    if (f->id() != 36) return;
    lc->failures.progress();
    if (!lc->unanswered.empty() && lc->unanswered.front()->id() == 60) lc->unanswered.pop_front();
    DispatcherFileList list;
    if (f->body().empty() || !decode_file_list(f->body().data(), f->body().size(), list)) list.result = 3;
    --outstanding_;
    if (list.result == 0 && !list.files.empty()) {
      const std::wstring& first = list.files.front().name;
      const auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const copy_ptr& c) {
        return calvora::path_starts_with(first, c->remote_folder);
      });
      if (it != waiting_.end()) {
        const copy_ptr c = *it;
        c->files.assign(list.files.begin(), list.files.end());
        waiting_.erase(it);
        fail_unanswered();
        log_line() << "received file list " << c->remote_folder;
        l.unlock();
        pool_.accept_copy(c);
        return;
      }
      log_line() << "no informatio where to copy " << first;
    } else {
      log_line() << "received empty file list";
    }
    fail_unanswered();
  }

  void on_connection_error(const list_ptr& lc, const std::shared_ptr<CZNQMessenger>& m, const error_code&,
                           bool reconnect_possible) {
    log_line() << "can't connect to " << m->endpoint_text();
    const std::lock_guard g(m_);
    if (stopped_) return;
    const auto it = connections_.find({lc->host, lc->port});
    if (it == connections_.end() || it->second != lc) return;  // dropped meanwhile
    const int attempts = lc->failures.on_failure(reconnect_possible, lc->options.max_attempts);
    if (attempts < 0) {
      give_up(lc);
      return;
    }
    // What the lost connection was still to answer goes again behind the new greeting, once.
    m->close();
    lc->greeted = false;
    start_series(m, lc->options, attempts);
    for (const auto& f : lc->unanswered) m->send(f);
  }

  // The dispatcher stays unreachable: its waiting copies end (lock held).
  void give_up(const list_ptr& lc) {
    log_line() << "gave up on " << lc->messenger->endpoint_text() << " after "
               << static_cast<long long>(lc->failures.failures()) << " failed attempts";
    for (const auto& f : lc->unanswered)
      if (f->id() == 60) --outstanding_;
    lc->unanswered.clear();
    lc->messenger->close();
    connections_.erase({lc->host, lc->port});
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if ((*it)->host == lc->host && (*it)->port == lc->port) {
        end_later(*it, kUnreachable);
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
    fail_unanswered();
  }

  // With no list request outstanding: idle connections go and the copies still waiting have
  // had their last chance (lock held).
  void fail_unanswered() {
    if (outstanding_ != 0) return;
    drop_idle();
    for (const auto& c : waiting_) {
      log_line() << "remote server doesn't return file list from " << c->remote_folder;
      end_later(c, kNoFileList);
    }
    waiting_.clear();
  }

  // A connection with a request still to be answered (a delete) stays until it is (lock held).
  void drop_idle() {
    if (outstanding_ != 0) return;
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (it->second->unanswered.empty()) {
        it->second->messenger->close();
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Told after the handler at hand, without the lock (lock held).
  void end_later(const copy_ptr& c, long code) {
    const std::weak_ptr<directory_copier> weak = weak_from_this();
    asio::post(io_, [weak, c, code] {
      if (const auto self = weak.lock())
        self->end_now(c, code);
      else
        c->end(code);
    });
  }

  void end_now(const copy_ptr& c, long code) {
    {
      const std::lock_guard g(m_);
      live_.erase(c);
    }
    c->end(code);
  }

  void finish_copy(const copy_ptr& c) {
    {
      const std::lock_guard g(m_);
      if (stopped_) return;
    }
    if (c->unreachable) return end_now(c, kUnreachable);  // the parts stay for a later copy
    // No file of the copy is with a file copier any more: its counts stay as they are.
    int failed = c->failed;
    if (failed == 0) log_line() << "copied " << c->remote_folder;
    move_into_place(*c);
    // The copied files reach the disk before the dispatcher may delete the only other copy.
    if (failed == 0 && !sync_folder(c->local_folder)) {
      log_line() << "can't flush " << c->local_folder << " error: " << static_cast<long long>(errno);
      failed = 1;
    }
    if (failed > 0) {
      log_line() << "kept " << c->remote_folder << " on the dispatcher: " << static_cast<long long>(failed)
                 << " files not copied";
      return end_now(c, kFilesFailed);
    }
    end_now(c, kCopied);
    text_request del{calvora::first_path_component(request_folder(c->remote_folder))};
    const message_ptr frame = make_frame(37, del);
    const std::lock_guard g(m_);
    if (stopped_) return;
    const list_ptr lc = connection_for(c->host, c->port, c->options);
    lc->unanswered.push_back(frame);
    lc->messenger->send(frame);
  }

  static bool sync_folder(const std::wstring& folder) {
    const int fd = ::open(platform::ToUtf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
  }

  // The fetched files leave the mirror of the remote tree for their places below the local
  // folder; only files that are here whole move.
  static void move_into_place(copy_info& c) {
    std::wstring local = c.local_folder;
    if (local.empty() || !calvora::is_path_separator(local.back())) local += L'/';
    const std::wstring remote = request_folder(c.remote_folder);
    const std::string base = platform::PathFromWide(local).string();
    const std::string remote_text = platform::PathFromWide(remote).string();
    const fs::path mirror = platform::PathFromWide(calvora::join_path(local, remote));
    std::error_code ec;
    std::vector<std::pair<fs::path, fs::path>> pairs;
    pairs.reserve(512);
    auto it = fs::recursive_directory_iterator(mirror, ec);
    if (ec) {
      log_line() << "can't find files in " << mirror.string();
      return;
    }
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::file_status st = it->symlink_status(ec);
      if (!fs::is_regular_file(st)) continue;
      const std::string file = it->path().string();
      if (!c.whole.count(it->path().lexically_normal().string())) continue;
      const std::string relative = file.substr(base.size() + remote_text.size());
      pairs.emplace_back(it->path(), platform::PathFromWide(calvora::join_path(local, platform::FromUtf8(relative))));
    }
    bool all = true;
    for (const auto& [from, to] : pairs) {
      std::error_code mk;
      fs::create_directories(to.parent_path(), mk);
      std::error_code mv;
      fs::rename(from, to, mv);
      if (mv == std::errc::cross_device_link) {
        mv.clear();
        if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, mv)) fs::remove(from, mv);
      }
      if (mv) {
        log_line() << "can't move " << from.string() << " to " << to.string()
                   << " error: " << static_cast<long long>(mv.value());
        all = false;
      }
    }
    if (!all) return;
    // The mirror's top folder goes, with any partly fetched or stale file left in it.
    const fs::path top = platform::PathFromWide(calvora::join_path(local, calvora::first_path_component(remote)));
    std::error_code rm;
    for (int i = 0; i < 10; ++i) {
      rm.clear();
      fs::remove_all(top, rm);
      if (!rm) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (rm) log_line() << "can't remove " << top.string() << " error: " << static_cast<long long>(rm.value());
  }

  // The context first: it goes last, after everything that runs on it.
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
  std::thread threads_[4];
  file_copier_pool pool_;
  std::mutex m_;  // guards the members below
  std::map<std::pair<std::string, int>, list_ptr> connections_;
  std::list<copy_ptr> waiting_;
  int outstanding_ = 0;
  std::set<copy_ptr> live_;  // copies not yet ended, for shutdown
  bool stopped_ = false;
};

std::mutex& copier_mutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<directory_copier>& copier_slot() {
  static std::shared_ptr<directory_copier> c;
  return c;
}
copier_options& default_options() {
  static copier_options o;
  return o;
}

std::shared_ptr<directory_copier> the_copier() {
  const std::lock_guard g(copier_mutex());
  auto& c = copier_slot();
  if (!c) {
    c = std::make_shared<directory_copier>();
    c->start();
  }
  return c;
}

void add_copy(const std::string& host, int port, const std::wstring& local_folder, const std::wstring& remote_folder,
              const std::wstring& filter, std::function<void(long)> on_done, const copier_options* options) {
  auto c = std::make_shared<copy_info>();
  c->host = host;
  c->port = port;
  c->local_folder = local_folder;
  c->remote_folder = remote_folder;
  c->filter = filter;
  c->on_done = std::move(on_done);
  if (options) {
    c->options = *options;
  } else {
    const std::lock_guard g(copier_mutex());
    c->options = default_options();
  }
  the_copier()->request_file_list(c);
}

}  // namespace details

void set_options(const copier_options& options) {
  const std::lock_guard g(details::copier_mutex());
  details::default_options() = options;
}

void copy_results(const std::string& host, int port, const std::wstring& local_folder,
                  const std::wstring& remote_folder, const std::wstring& filter,
                  std::function<void(long)> on_done) {
  details::add_copy(host, port, local_folder, remote_folder, filter, std::move(on_done), nullptr);
}

void copy_results(const std::string& host, int port, const std::wstring& local_folder,
                  const std::wstring& remote_folder, const std::wstring& filter, std::function<void(long)> on_done,
                  const copier_options& options) {
  details::add_copy(host, port, local_folder, remote_folder, filter, std::move(on_done), &options);
}

void shutdown() {
  std::shared_ptr<details::directory_copier> c;
  {
    const std::lock_guard g(details::copier_mutex());
    c.swap(details::copier_slot());
  }
  if (c) c->stop();
}

}  // namespace remote_results_copier
