/*
 * Keeps one log file per process behind a single mutex, starts solver monitors and looks up a
 * project's configuration file. Entries go from a log_line, which gathers its parts privately,
 * through queue_log::line to write_all; while no file is open they are dropped without an error. A
 * started monitor is watched by a detached thread that shares its state with the monitor_process
 * object, so either may go first.
 */
#include "wire/queue_log.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "wire/paths.h"

extern char** environ;

namespace calvora {
namespace fs = std::filesystem;

namespace {

// Guards g_fd and g_file. g_fd >= 0 means that logging is on; g_file keeps its old value after
// close, which is why file() tests g_fd.
std::mutex g_mutex;
int g_fd = -1;
fs::path g_file;

std::string now_text() {
  const std::time_t t = std::time(nullptr);
  // localtime_r fills a local tm, since line() calls this from several threads without holding the
  // lock.
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[80];
  std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

// write may take only part of the text, so the loop goes on from off. The first failure drops the
// rest and is not reported: a full disk costs log text, not the caller's work.
void write_all(int fd, const std::string& s) {
  std::size_t off = 0;
  while (off < s.size()) {
    const ssize_t w = ::write(fd, s.data() + off, s.size() - off);
    if (w <= 0) return;
    off += static_cast<std::size_t>(w);
  }
}

// Opens a log file as the plain name would be: kept below 1 MiB, else emptied; -1 when another
// process holds it.
int open_log(const fs::path& p) {
  // O_CLOEXEC matters for the lock below as well: flock belongs to the open file, and a monitor
  // that inherited the descriptor would keep the log locked after this process closed it.
  // O_NOFOLLOW makes a symbolic link under this name fail to open.
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  struct stat st {};
  // Tested only once the lock is held, so a file that another queue is writing is not emptied.
  // 1048575 bytes are kept, 1048576 are cut to 0. The size is not looked at again, so a long run
  // can pass the limit.
  if (::fstat(fd, &st) != 0 || st.st_size >= 1048576) {
    if (::ftruncate(fd, 0) != 0) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

}  // namespace

void queue_log::open(const fs::path& folder) {
  std::lock_guard lock(g_mutex);
  // A second open changes nothing, even with another folder, until close has run.
  if (g_fd >= 0) return;
  std::error_code ec;
  const fs::path dir = folder.empty() ? fs::temp_directory_path(ec) : folder;
  fs::path p = dir / "calvora.log";
  int fd = open_log(p);
  // Any failure leads here, not just a held lock. One random name is tried, sixteen hex digits in
  // groups of four; if that fails too, logging stays off.
  if (fd < 0) {
    std::random_device rd;
    std::string part = "calvora_";
    for (int i = 0; i < 16; ++i) {
      if (i && i % 4 == 0) part += '-';
      part += "0123456789abcdef"[rd() % 16];
    }
    p = dir / (part + ".log");
    fd = open_log(p);
  }
  if (fd < 0) return;
  g_fd = fd;
  g_file = p;
  write_all(g_fd, "{ " + now_text() + "\r\n");
}

void queue_log::close() {
  std::lock_guard lock(g_mutex);
  if (g_fd < 0) return;
  write_all(g_fd, "} " + now_text() + "\r\n");
  ::close(g_fd);
  // Turns later line() calls into no-ops and lets open start a new block.
  g_fd = -1;
}

fs::path queue_log::file() {
  std::lock_guard lock(g_mutex);
  return g_fd >= 0 ? g_file : fs::path();
}

void queue_log::line(const std::string& utf8) {
  const std::string stamp = now_text();  // before the lock, as the order of stamps may vary anyway
  std::string text = utf8;
  // One entry is one line: a line break inside a message is shown, not obeyed.
  for (auto& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  // Held across the whole write, so entries from different threads do not mix.
  std::lock_guard lock(g_mutex);
  if (g_fd < 0) return;
  write_all(g_fd, "\t[" + stamp + "] " + text + "\r\n");
}

void queue_log::line(const std::wstring& text) { line(platform::ToUtf8(text)); }

// A temporary log_line dies at the end of its full statement, so a chain of << becomes a single
// entry.
log_line::~log_line() { queue_log::line(text_); }
log_line& log_line::operator<<(const std::wstring& s) {
  text_ += s;
  return *this;
}
log_line& log_line::operator<<(const wchar_t* s) {
  text_ += s;
  return *this;
}
log_line& log_line::operator<<(const std::string& s) {
  text_ += platform::FromUtf8(s);
  return *this;
}
log_line& log_line::operator<<(const char* s) { return *this << std::string(s); }
log_line& log_line::operator<<(long long v) {
  text_ += std::to_wstring(v);
  return *this;
}
log_line& log_line::operator<<(const GUID& g) {
  text_ += guid_text(g, true);
  return *this;
}

std::wstring guid_text(const GUID& g, bool braces) {
  char buf[64];
  // Zero padding keeps the text at 36 characters: a Data1 of 0x1A2B prints as "00001a2b".
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  const std::wstring t = platform::FromUtf8(buf);
  return braces ? L"{" + t + L"}" : t;
}

struct monitor_process::state {
  std::mutex m;
  std::condition_variable cv;
  bool exited = false;
};

// pid must be a child of this process that nothing else waits for. The thread captures the state
// and not this, so it may outlive the object.
monitor_process::monitor_process(pid_t pid) : pid_(pid), state_(std::make_shared<state>()) {
  // The reaper waits without reaping, marks the end under the lock, then reaps: a signal sent
  // under the lock can never reach another process that took over the number.
  std::thread([pid, s = state_] {
    siginfo_t info{};
    // Only an interrupted wait is repeated; any other error also leads to exited being set.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard lock(s->m);
    s->exited = true;
    ::waitpid(pid, nullptr, 0);
    s->cv.notify_all();
  }).detach();
}

// Does not end the monitor: it runs on, and the thread still reaps it.
monitor_process::~monitor_process() = default;

void monitor_process::terminate() {
  std::lock_guard lock(state_->m);
  // SIGTERM only asks; exited() turns true once the process has really ended.
  if (!state_->exited) ::kill(pid_, SIGTERM);
}

bool monitor_process::exited() const {
  std::lock_guard lock(state_->m);
  return state_->exited;
}

std::shared_ptr<monitor_process> start_solver_monitor_at(const fs::path& program, const std::wstring& host,
                                                         int port, const GUID& guid, const std::wstring& config) {
  // No shell takes part, so the quotes around the configuration reach the program as characters.
  // argv points into these strings, so args must not change or go away before the spawn.
  std::vector<std::string> args{program.filename().string(), "/config:\"" + platform::ToUtf8(config) + "\"",
                                "/host:" + platform::ToUtf8(host), "/port:" + std::to_string(port),
                                "/guid:" + platform::ToUtf8(platform::GuidToString(guid))};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Input and output go to /dev/null; standard error remains the one inherited from this process.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // Returns the error number itself instead of setting errno, and does not search PATH.
  const int rc = ::posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return nullptr;
  return std::make_shared<monitor_process>(pid);
}

std::shared_ptr<monitor_process> start_solver_monitor(const std::wstring& host, int port, const GUID& guid,
                                                      const std::wstring& config) {
  // Worked out on the first call and then kept, so the command line has to be recorded before it.
  static const fs::path program = platform::PathFromWide(join_path(platform_folder(), L"qj_monitor"));
  return start_solver_monitor_at(program, host, port, guid, config);
}

bool find_project_config(const std::wstring& folder, std::wstring& out) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(platform::PathFromWide(folder), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".xmlconfig") found.push_back(it->path());
  }
  // A listing that breaks off counts as a failure even if files were found, and out stays
  // untouched.
  if (ec || found.empty()) return false;
  // Paths compare by character code, so "B.xmlconfig" comes before "a.xmlconfig".
  std::sort(found.begin(), found.end());  // listing order is not stable here; name order is
  out = platform::WidePath(found.front());
  return true;
}

}  // namespace calvora
