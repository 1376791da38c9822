#include "rom/rom_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace fs = std::filesystem;

namespace kelvane {
namespace {

std::tm Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}

std::string Stamp(const std::tm& tm) {
  char b[64];
  std::snprintf(b, sizeof b, "%d/%d/%d %d:%d:%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year - 100, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return b;
}

}  // namespace

RomLog::RomLog() = default;

RomLog& RomLog::instance() {
  static RomLog* log = [] {
    auto* l = new RomLog;
    std::atexit([] { RomLog::instance().finish(); });
    return l;
  }();
  return *log;
}

std::string RomLog::Arg(const fs::path& p) {
  std::string out = "\"";
  for (char c : p.string()) {
    if (c == '"' || c == '&') out += '&';
    out += c;
  }
  return out + "\"";
}

bool RomLog::open(const std::wstring& folder, const std::wstring& prefix, bool echo) {
  finish();
  echo_ = echo;
  const std::tm tm = Now();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "_%d_%d_%d_%d_%d_%d", tm.tm_year - 100, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
  const fs::path dir = platform::PathFromWide(folder);
  const std::string base = platform::ToUtf8(prefix) + stamp;
  // Two solves in the same second each keep their own log.
  for (int n = 1; n < 10000 && !file_.is_open(); ++n) {
    const fs::path candidate = dir / (base + (n == 1 ? "" : "_" + std::to_string(n)) + ".log");
    // The log is a new file of this name: an existing one, or a symbolic link planted at the
    // name (dangling or not), is never opened, so the log cannot land outside the folder.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST || errno == ELOOP) continue;
      break;
    }
    ::close(fd);
    file_.open(candidate, std::ios::out | std::ios::app);
    if (file_.is_open()) path_ = candidate;
    else break;
  }
  if (!file_.is_open()) {
    file_.clear();
    path_.clear();
    return false;
  }
  openedAt_ = static_cast<int64_t>(std::time(nullptr));
  file_ << "Qelvar V6.3 log\n" << "Start at " << Stamp(tm) << "\n";
  file_.flush();
  return true;
}

void RomLog::write(const std::wstring& text) { write(platform::ToUtf8(text)); }

void RomLog::write(const std::string& utf8) {
  if (echo_) std::cout << utf8 << std::endl;
  if (file_.is_open()) {
    file_ << utf8 << "\n";
    file_.flush();
  }
}

void RomLog::finish() {
  if (!file_.is_open()) return;
  file_ << "End at " << Stamp(Now()) << "\n"
        << "Total run time " << static_cast<int64_t>(std::time(nullptr)) - openedAt_ << " seconds\n";
  file_.close();
  file_.clear();
}

}  // namespace kelvane
