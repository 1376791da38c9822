#include "platform/base/product_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "platform/base/text.h"

namespace platform {

namespace {

struct LogState {
  std::mutex mutex;
  std::string explicit_path;
  ProductLogObserver observer;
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

std::string timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace

void WriteProductLog(int level, std::wstring_view text) {
  try {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.observer) s.observer(level, std::wstring(text));
    const std::string path = current_path_locked(s);
    if (path.empty()) return;
    std::error_code ec;
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (FILE* f = std::fopen(path.c_str(), "a")) {
      const std::string line = timestamp() + " [" + std::to_string(level) + "] " + ToUtf8(text) + "\n";
      std::fwrite(line.data(), 1, line.size(), f);
      std::fclose(f);
    }
  } catch (...) {
    // The log must never take its caller down.
  }
}

void WriteProductLog(int level, std::string_view utf8) { WriteProductLog(level, FromUtf8(utf8)); }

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
