// Crash-safe journal of the dispatcher's stores.
#include "remote/dispatcher/persistent_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/files/atomic_file.h"
#include "platform/files/crash_point.h"

namespace {

// Stores a container as a full dump plus a log of later changes, each entry guarded by a length
// and a CRC-32. Changes are appended to the log until it grows too large, the container is empty
// or a write has failed; then a new dump replaces both. A generation number in both headers ties a
// log to its dump, so load replays only a log that matches. Callers either use log_change, or take
// a sequence number from log_change_unsynced and wait for the disk through sync_then, whose thread
// serves many waiters with one sync.
constexpr char kDumpMagic[8] = {'T', 'W', 'J', 'D', 'M', 'P', '1', '\n'};
constexpr char kLogMagic[8] = {'T', 'W', 'J', 'L', 'O', 'G', '1', '\n'};
constexpr std::uint32_t kMaxRecord = 16u << 20;

// Low byte first whatever the host's byte order, so 258 is stored as 2, 1, 0, 0.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
std::uint32_t get_u32(const char* p) {
  std::uint32_t v = 0;
  // The unsigned char step stops sign extension: a byte of 0x80 would otherwise set all the higher
  // bits.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return v;
}
std::uint64_t get_u64(const char* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return v;
}
std::uint32_t checksum(const char* p, std::size_t n) {
  return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n)));
}

// A missing file is a success with exists false; false is returned only when the file can't be
// opened or read. Bytes are appended to out, so the caller must clear it between files.
bool read_all(const std::string& path, std::string& out, bool& exists) {
  exists = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  exists = true;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

void move_aside(const std::string& path) {
  const std::string target = path + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  ::rename(path.c_str(), target.c_str());
}

// One entry: length, checksum, body. Returns false at a torn or corrupt entry.
bool next_entry(const std::string& data, std::size_t& pos, std::string_view& body) {
  if (data.size() - pos < 8) return false;
  const std::uint32_t len = get_u32(data.data() + pos);
  const std::uint32_t sum = get_u32(data.data() + pos + 4);
  // The length is compared with the bytes left rather than added to pos, so a corrupt length can't
  // overflow the test. pos moves only for a good entry: from 16, a body of 5 bytes leads to 29.
  if (len > kMaxRecord || data.size() - pos - 8 < len) return false;
  if (checksum(data.data() + pos + 8, len) != sum) return false;
  body = std::string_view(data.data() + pos + 8, len);
  pos += 8 + len;
  return true;
}

void put_entry(std::string& out, const char* p, std::size_t n) {
  put_u32(out, static_cast<std::uint32_t>(n));
  put_u32(out, checksum(p, n));
  out.append(p, n);
}

}  // namespace

// The limit is given in MiB: 2 becomes 2,097,152 bytes. With 0 or less, only a log not yet opened
// passes the size test, so appends and dumps alternate.
persistent_journal::persistent_journal(const std::string& folder, const std::string& name, int max_log_size)
    : folder_(folder),
      dump_path_(folder + "/" + name + ".dmp"),
      log_path_(folder + "/" + name + ".log"),
      max_log_bytes_(static_cast<std::uint64_t>(max_log_size < 0 ? 0 : max_log_size) << 20) {}

// The thread leaves its loop only when no waiter remains, so pending callbacks run before the join
// returns. The log is closed after that, while nothing can be syncing it.
persistent_journal::~persistent_journal() {
  {
    std::lock_guard<std::mutex> lock(waiters_mutex_);
    stopping_ = true;
  }
  waiters_cv_.notify_all();
  if (syncer_.joinable()) syncer_.join();
  close_log();
}

// Runs done on the calling thread when the change is already on disk, otherwise later on the sync
// thread, which is started at the first need. The sequence should be one that log_change_unsynced
// returned, as synced_ rises no further than written_.
void persistent_journal::sync_then(std::uint64_t sequence, std::function<void()> done) {
  {
    std::lock_guard<std::mutex> lock(waiters_mutex_);
    if (synced_ < sequence) {
      waiters_.push_back({sequence, std::move(done)});
      if (!syncer_.joinable()) syncer_ = std::thread([this] { sync_loop(); });
      waiters_cv_.notify_one();
      return;
    }
  }
  if (done) done();
}

void persistent_journal::sync_loop() {
  std::unique_lock<std::mutex> lock(waiters_mutex_);
  for (;;) {
    waiters_cv_.wait(lock, [this] { return stopping_ || !waiters_.empty(); });
    if (waiters_.empty()) return;  // stopping, nobody waits
    std::uint64_t wanted = 0;
    // With waiters for 5, 7 and 6, one sync up to 7 releases all three.
    for (const auto& w : waiters_) wanted = std::max(wanted, w.sequence);
    lock.unlock();
    // One disk sync for every change written so far: the waiters that came while the last
    // sync ran share this one.
    sync(wanted);
    lock.lock();
    std::vector<std::function<void()>> ready;
    for (auto it = waiters_.begin(); it != waiters_.end();) {
      if (it->sequence <= synced_) {
        ready.push_back(std::move(it->done));
        it = waiters_.erase(it);
      } else {
        ++it;
      }
    }
    // Callbacks run without the lock, so they may call sync_then themselves.
    lock.unlock();
    for (auto& f : ready)
      if (f) f();
    lock.lock();
  }
}

void persistent_journal::close_log() {
  if (log_fd_ >= 0) ::close(log_fd_);
  log_fd_ = -1;
  log_size_ = 0;
  set_sync_fd(-1);
}

// Gives the sync thread its own duplicate of the descriptor, closed when its last holder goes.
// Taking sync_mutex_ makes the swap wait for a sync in progress.
void persistent_journal::set_sync_fd(int fd) {
  std::shared_ptr<int> holder;
  if (fd >= 0)
    holder.reset(new int(::dup(fd)), [](int* p) {
      if (*p >= 0) ::close(*p);
      delete p;
    });
  std::lock_guard<std::mutex> lock(sync_mutex_);
  sync_fd_ = holder;
}

void persistent_journal::sync(std::uint64_t sequence) {
  std::lock_guard<std::mutex> lock(sync_mutex_);
  if (synced_ >= sequence) return;
  // Read before the disk sync: if change 8 is written while 7 is being synced, the mark goes to 7
  // only, since 8 may have missed it.
  const std::uint64_t target = written_;
  if (sync_fd_ && *sync_fd_ >= 0) ::fdatasync(*sync_fd_);
  if (target > synced_) synced_ = target;
}

// A payload of 10 bytes gives a body of 14 (operation first) and an entry of 22 with its length
// and checksum.
std::string persistent_journal::make_entry(std::int32_t op, const journal_record& payload) {
  std::string body;
  body.reserve(4 + payload.size());
  put_u32(body, static_cast<std::uint32_t>(op));
  body.append(payload.data(), payload.size());
  std::string entry;
  entry.reserve(8 + body.size());
  put_entry(entry, body.data(), body.size());
  return entry;
}

// The dump path drops the entry, so records_now must return the container with this change already
// applied. The size is tested before the append, so the log may pass its limit by one entry.
std::uint64_t persistent_journal::log_change_unsynced(
    const std::string& entry, const std::function<std::vector<journal_record>()>& records_now,
    bool container_empty) {
  try {
    if (!container_empty && !failed_ && log_size_ <= max_log_bytes_ && append(entry, {}, false)) {
      failed_ = false;
      return ++written_;
    }
    failed_ = !write_dump(records_now());
  } catch (...) {
    failed_ = true;
  }
  return written_;  // a dump is durable already
}

bool persistent_journal::load(std::vector<journal_record>& records, std::vector<journal_change>& changes) {
  bool clean = true;
  std::string data;
  bool exists = false;
  generation_ = 0;
  if (!read_all(dump_path_, data, exists)) {
    failed_ = true;
    return false;
  }
  bool dump_ok = !exists;
  if (exists) {
    // Magic 8, generation 8 and record count 4 bytes.
    std::size_t pos = 16 + 4;
    if (data.size() >= pos && std::memcmp(data.data(), kDumpMagic, 8) == 0) {
      generation_ = get_u64(data.data() + 8);
      const std::uint32_t count = get_u32(data.data() + 16);
      std::vector<journal_record> read;
      std::string_view body;
      while (read.size() < count && next_entry(data, pos, body)) read.emplace_back(body.begin(), body.end());
      if (read.size() == count && pos == data.size()) {
        records = std::move(read);
        dump_ok = true;
      } else {
        // The good records before the damage are still handed over, though the load is reported as
        // not clean.
        records = std::move(read);
      }
    }
    if (!dump_ok) {
      move_aside(dump_path_);
      clean = false;
    }
  }
  data.clear();
  if (!read_all(log_path_, data, exists)) {
    failed_ = true;
    return false;
  }
  if (exists && data.size() < 16 &&
      std::memcmp(data.data(), kLogMagic, data.size() < 8 ? data.size() : 8) == 0) {
    // Created but killed before its header was whole: it holds no change, so nothing is
    // set aside (a kill loop would otherwise leave one such file per kill).
    ::unlink(log_path_.c_str());
  } else if (exists) {
    bool log_ok = data.size() >= 16 && std::memcmp(data.data(), kLogMagic, 8) == 0;
    // A log of another generation was already folded into a later dump.
    if (log_ok && get_u64(data.data() + 8) == generation_) {
      std::size_t pos = 16;
      std::string_view body;
      while (pos < data.size() && next_entry(data, pos, body)) {
        if (body.size() < 4) continue;
        journal_change c;
        c.op = static_cast<std::int32_t>(get_u32(body.data()));
        c.payload.assign(body.begin() + 4, body.end());
        changes.push_back(std::move(c));
      }
      log_ok = pos == data.size();
    }
    if (!log_ok) {
      move_aside(log_path_);
      clean = false;
    }
  }
  // Makes the next change write a full dump instead of extending damaged files.
  if (!clean) failed_ = true;
  // exists now refers to the log, so any log found, even a replayed one, makes rewrite_after_load
  // fold it into a new dump.
  clean_after_load_ = clean && !exists && dump_ok;
  return clean;
}

bool persistent_journal::rewrite_after_load(const std::vector<journal_record>& records) {
  if (clean_after_load_ && !failed_) return true;
  return rewrite(records);
}

// The dump carries the next generation, but generation_ rises only once the file is in place. If
// the process dies between replacing dump 4 by 5 and removing the log, that log still says 4 and
// load ignores it.
bool persistent_journal::write_dump(const std::vector<journal_record>& records) {
  std::string out(kDumpMagic, 8);
  put_u64(out, generation_ + 1);
  put_u32(out, static_cast<std::uint32_t>(records.size()));
  for (const auto& r : records) put_entry(out, r.data(), r.size());
  platform::files::ReplaceOptions options;
  options.mode = 0644;
  options.points.before_rename = "before_dump_rename";
  if (!platform::files::ReplaceFileAtomically(dump_path_, out, options)) return false;
  ++generation_;
  synced_ = written_.load();
  platform::files::CrashPoint("after_dump_rename");
  // The old log belongs to the previous generation now; removing it is tidiness only.
  close_log();
  ::unlink(log_path_.c_str());
  platform::files::SyncFolder(folder_);
  return true;
}

bool persistent_journal::rewrite(const std::vector<journal_record>& records) {
  failed_ = !write_dump(records);
  return !failed_;
}

bool persistent_journal::append(const std::string& entry, const std::function<void()>& visible,
                                bool sync_now) {
  if (log_fd_ < 0) {
    log_fd_ = ::open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log_fd_ < 0) return false;
    std::string head(kLogMagic, 8);
    put_u64(head, generation_);
    // The header and the folder entry reach the disk before any change does, so a synced change
    // can't be lost along with its file name.
    if (!platform::files::WriteAll(log_fd_, head) || ::fdatasync(log_fd_) != 0 ||
        !platform::files::SyncFolder(folder_)) {
      close_log();
      return false;
    }
    log_size_ = head.size();
    set_sync_fd(log_fd_);
  }
  // One write per entry: a killed process leaves the entry whole or absent.
  if (!platform::files::WriteAll(log_fd_, entry)) {
    close_log();
    return false;
  }
  // Runs once the entry is written but before the sync, so a later failure can still return false
  // after visible has run.
  if (visible) visible();
  if (sync_now && ::fdatasync(log_fd_) != 0) {
    close_log();
    return false;
  }
  log_size_ += entry.size();
  platform::files::CrashPoint("after_log_append");
  return true;
}

void persistent_journal::log_change(std::int32_t op, const journal_record& payload,
                                    const std::function<std::vector<journal_record>()>& records_now,
                                    bool container_empty, const std::function<void()>& visible) {
  bool told = false;
  // Guards against a second call when append has run visible, then failed to sync, and the dump
  // takes over.
  auto tell = [&] {
    if (!told && visible) visible();
    told = true;
  };
  try {
    if (!container_empty && !failed_ && log_size_ <= max_log_bytes_ && append(make_entry(op, payload), tell)) {
      failed_ = false;
      return;
    }
    failed_ = !write_dump(records_now());
  } catch (...) {
    failed_ = true;
  }
  tell();
}
