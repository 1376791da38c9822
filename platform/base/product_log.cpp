#include "platform/base/product_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/base/text.h"

namespace platform {

namespace {

// The log file kept open between lines: opening, writing and closing for every line cost more
// than the line itself in busy servers. O_APPEND makes each line's single write land whole at
// the end, also between processes that share the file.
struct OpenLog {
  int fd = -1;
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  OpenLog() = default;
  OpenLog(const OpenLog&) = delete;
  OpenLog& operator=(const OpenLog&) = delete;
  ~OpenLog() {
    if (fd >= 0) ::close(fd);
  }
};

struct LogState {
  std::mutex mutex;
  std::string explicit_path;
  ProductLogObserver observer;
  // Shared with writers in progress, so that a reopen never closes a descriptor under a write.
  std::shared_ptr<OpenLog> open;
};

LogState& state() {
  static LogState s;
  return s;
}

std::string default_path() {
  if (const char* p = std::getenv("TARNWELL_LOG_FILE"); p && *p) return p;
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".local" / "state";
  else
    base = std::filesystem::temp_directory_path();
  return (base / "Tarnwell" / "tarnwell.log").string();
}

std::string current_path_locked(const LogState& s) {
  if (std::getenv("QVD_DISABLE_ZNQ_LOG")) return {};
  return s.explicit_path.empty() ? default_path() : s.explicit_path;
}

std::string line_of(int level, std::string_view utf8) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char head[96];
  const int n = std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d.%03d [%d] ", tm.tm_year + 1900,
                              tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms),
                              level);
  std::string line;
  line.reserve(static_cast<std::size_t>(n) + utf8.size() + 1);
  line.append(head, static_cast<std::size_t>(n));
  line.append(utf8);
  line.push_back('\n');
  return line;
}

// Opens (creating it and its folders) the file at `path`; null when it cannot be opened.
std::shared_ptr<OpenLog> open_log(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  auto log = std::make_shared<OpenLog>();
  log->path = path;
  log->fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (log->fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(log->fd, &st) == 0) {
    log->device = st.st_dev;
    log->inode = st.st_ino;
  }
  return log;
}

// Whether the path still names the open file: one that was moved away (rotated) or removed
// gets a new file at the path.
bool still_named(const OpenLog& log) {
  struct stat st {};
  return ::stat(log.path.c_str(), &st) == 0 && st.st_dev == log.device && st.st_ino == log.inode;
}

// Where a line goes: the file's path (empty: none) and the file open when the line came.
struct Target {
  std::string path;
  std::shared_ptr<OpenLog> log;
};

void write_line(const std::string& line, Target target) {
  LogState& s = state();
  const std::string& path = target.path;
  std::shared_ptr<OpenLog>& log = target.log;
  if (!log || log->path != path || !still_named(*log)) {
    std::lock_guard lock(s.mutex);
    // Another writer may have reopened meanwhile.
    if (!s.open || s.open->path != path || !still_named(*s.open)) s.open = open_log(path);
    log = s.open;
  }
  if (!log) return;
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(log->fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Tells the observer and answers where the line goes.
Target observe(int level, const std::wstring* wide, std::string_view utf8) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.observer) s.observer(level, wide ? *wide : FromUtf8(utf8));
  return {current_path_locked(s), s.open};
}

}  // namespace

void WriteProductLog(int level, std::wstring_view text) {
  try {
    const std::wstring wide(text);
    Target target = observe(level, &wide, {});
    if (target.path.empty()) return;
    write_line(line_of(level, ToUtf8(wide)), std::move(target));
  } catch (...) {
    // The log must never take its caller down.
  }
}

void WriteProductLog(int level, std::string_view utf8) {
  try {
    // Malformed bytes go through the wide form, which replaces them, as wide callers' do.
    if (!IsValidUtf8(utf8)) return WriteProductLog(level, std::wstring_view(FromUtf8(utf8)));
    Target target = observe(level, nullptr, utf8);
    if (target.path.empty()) return;
    write_line(line_of(level, utf8), std::move(target));
  } catch (...) {
  }
}

void SetProductLogFile(const std::string& path) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.explicit_path = path;
}

std::string ProductLogFile() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  return current_path_locked(s);
}

ProductLogObserver SetProductLogObserver(ProductLogObserver observer) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  std::swap(s.observer, observer);
  return observer;
}

}  // namespace platform
