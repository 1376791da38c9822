// Linux process launcher.
#include "remote/dispatcher/process_launcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/text.h"
#include "platform/files/crash_point.h"
#include "wire/archive.h"
#include "remote/dispatcher/log.h"
#include "wire/message.h"

extern char** environ;

namespace {

int pidfd_open(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int pidfd_send_signal(int fd, int sig) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
}

journal_record encode(const client_pid& p) {
  CZNQBasicArchive a;
  client_pid c = p;
  std::int32_t pid = c.pid;
  a.serialize(c.client);
  a.serialize(pid);
  a.serialize(c.start_time, true);
  a.serialize(c.command_line);
  return a.bytes();
}
bool decode(const journal_record& r, client_pid& p) {
  CZNQBasicArchive a(r.data(), r.size());
  return a.serialize(p.client) && a.serialize(p.pid) && a.serialize(p.start_time, true) &&
         a.serialize(p.command_line);
}

constexpr const char* kGuidVariable = "TARNWELL_CLIENT_GUID";

// A launch recorded before its process existed: the process (if any) carries the client's
// GUID in its environment.
int find_process_of(const GUID& client) {
  const std::string wanted = std::string(kGuidVariable) + "=" + guid_to_string(client);
  DIR* d = ::opendir("/proc");
  if (!d) return 0;
  int found = 0;
  while (dirent* e = ::readdir(d)) {
    const int pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream env("/proc/" + std::string(e->d_name) + "/environ", std::ios::binary);
    std::string item;
    while (std::getline(env, item, '\0'))
      if (item == wanted) {
        found = pid;
        break;
      }
    if (found) break;
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::uint64_t start_time_from_stat(const std::string& text) {
  // A process that ends while its entry is read leaves a short or empty text: it has ended.
  const auto close = text.rfind(')');
  if (close == std::string::npos || close + 2 > text.size()) return 0;
  const char* p = text.c_str() + close + 1;
  // Fields after the command: state is field 3, start time field 22.
  for (int field = 3; field <= 22; ++field) {
    while (*p == ' ') ++p;
    if (*p == '\0') return 0;
    if (field == 22) {
      std::uint64_t v = 0;
      if (*p < '0' || *p > '9') return 0;
      for (; *p >= '0' && *p <= '9'; ++p) {
        if (v > (~std::uint64_t{0} - 9) / 10) return 0;
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
      }
      return v;
    }
    while (*p != ' ' && *p != '\0') ++p;
  }
  return 0;
}

std::uint64_t process_start_time(int pid) {
  if (pid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  // A process that ends between the open and the read fails the read (ESRCH); getline reports
  // that as a failed stream, where reading through the buffer would throw.
  std::string text;
  if (!std::getline(in, text)) return 0;
  return start_time_from_stat(text);
}

std::vector<std::string> split_command_line(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool have = false;
  char quote = 0;
  for (char c : line) {
    if (quote) {
      if (c == quote) {
        quote = 0;
        if (c == '\'') cur.push_back(c);
      } else {
        cur.push_back(c);
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
      continue;
    }
    have = true;
    if (c == '"' || c == '\'') {
      quote = c;
      if (c == '\'') cur.push_back(c);
      continue;
    }
    cur.push_back(c);
  }
  if (have) out.push_back(cur);
  return out;
}

process_launcher::process_launcher(const std::string& folder, const std::string& program, int max_log_size)
    : program_(program),
      run_folder_(folder + "/dispatcher_run"),
      journal_(folder, "dispatcher_pid", max_log_size) {
  ::mkdir(run_folder_.c_str(), 0700);
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = wake_fd_;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &ev);
}

process_launcher::~process_launcher() {
  stop();
  for (auto& e : entries_)
    if (e.pidfd >= 0) ::close(e.pidfd);
  ::close(wake_fd_);
  ::close(epoll_fd_);
}

void process_launcher::stop() {
  stopping_ = true;
  std::uint64_t one = 1;
  if (::write(wake_fd_, &one, sizeof one) < 0) {
  }
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

std::vector<journal_record> process_launcher::snapshot() {
  std::vector<journal_record> out;
  for (const auto& e : entries_) out.push_back(encode(e.rec));
  return out;
}

void process_launcher::record_change(std::int32_t op, const client_pid& rec,
                                     const std::function<void()>& visible) {
  journal_record payload;
  if (op == 0) {
    payload = encode(rec);
  } else {
    CZNQBasicArchive a;
    GUID g = rec.client;
    a.serialize(g);
    payload = a.bytes();
  }
  journal_.log_change(
      op, payload, [this] { return snapshot(); }, entries_.empty(), visible);
}

void process_launcher::report(const GUID& client) {
  if (on_ended_) on_ended_(client);
}

void process_launcher::start(ended_callback on_ended) {
  on_ended_ = std::move(on_ended);
  std::vector<journal_record> records;
  std::vector<journal_change> changes;
  journal_.load(records, changes);
  std::vector<client_pid> list;
  auto erase = [&list](const GUID& g) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->client == g) {
        list.erase(it);
        return;
      }
  };
  for (const auto& r : records) {
    client_pid p;
    if (decode(r, p)) list.push_back(p);
  }
  for (const auto& c : changes) {
    client_pid p;
    if (c.op == 0 && decode(c.payload, p)) {
      erase(p.client);  // a later record of the same launch replaces the earlier one
      list.push_back(p);
    } else if (c.op == 1) {
      CZNQBasicArchive a(c.payload.data(), c.payload.size());
      GUID g{};
      if (a.serialize(g)) erase(g);
    }
  }
  std::vector<GUID> dead;
  std::vector<GUID> unstarted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto p : list) {
      seen_.push_back(p.client);
      if (p.pid == 0) {
        p.pid = find_process_of(p.client);
        p.start_time = process_start_time(p.pid);
        if (p.pid == 0) {
          if (has_marker(p.client)) {
            // It passed its gate and has ended since.
            dead.push_back(p.client);
            continue;
          }
          // Recorded but never let go: it stays recorded and is made now.
          entries_.push_back({client_pid{p.client, 0, 0, p.command_line}, -1});
          unstarted.push_back(p.client);
          continue;
        }
      }
      int fd = -1;
      // A recorded process that never got past its gate (its dispatcher died first) ends on
      // its own at once; one that passed it leaves its marker before it runs the solver.
      for (int i = 0; i < 250; ++i) {
        const bool alive = p.pid > 0 && p.start_time != 0 && process_start_time(p.pid) == p.start_time;
        if (!alive || has_marker(p.client)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      const bool alive = p.pid > 0 && p.start_time != 0 && process_start_time(p.pid) == p.start_time;
      if (alive) fd = pidfd_open(p.pid);
      // The start time read again after opening: the pid cannot have been reused in between.
      if (fd >= 0 && process_start_time(p.pid) != p.start_time) {
        ::close(fd);
        fd = -1;
      }
      if (fd < 0) {
        if (has_marker(p.client)) {
          dead.push_back(p.client);
        } else {
          // Never ran: made again under the same record.
          entries_.push_back({client_pid{p.client, 0, 0, p.command_line}, -1});
          unstarted.push_back(p.client);
        }
        continue;
      }
      entries_.push_back({p, fd});
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = fd;
      ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev);
      dlog(0,
           "[client:" + guid_to_string(p.client) + "] solver process " + std::to_string(p.pid) + " adopted");
    }
    // Ends found now must not be found again at the next start; launches still to be made
    // stay in the store until their process is recorded.
    bool same = dead.empty() && entries_.size() == list.size();
    for (std::size_t i = 0; same && i < list.size(); ++i)
      same = entries_[i].rec.pid == list[i].pid && entries_[i].rec.start_time == list[i].start_time;
    if (same)
      journal_.rewrite_after_load(snapshot());
    else
      journal_.rewrite(snapshot());
    // Markers of launches no longer recorded are left over from a kill after an end.
    if (DIR* d = ::opendir(run_folder_.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        bool kept = false;
        for (const auto& en : entries_) kept = kept || guid_to_string(en.rec.client) == n;
        if (!kept) ::unlinkat(::dirfd(d), n.c_str(), 0);
      }
      ::closedir(d);
    }
    for (const auto& g : unstarted) spawn(g);
  }
  for (const auto& g : dead) report(g);
  thread_ = std::thread([this] { watch_processes(); });
}

bool process_launcher::has_marker(const GUID& client) const {
  return ::access((run_folder_ + "/" + guid_to_string(client)).c_str(), F_OK) == 0;
}

void process_launcher::drop_marker(const GUID& client) {
  ::unlink((run_folder_ + "/" + guid_to_string(client)).c_str());
}

bool process_launcher::recorded_at_start(const GUID& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& g : seen_)
    if (g == client) return true;
  return false;
}

void process_launcher::launch(const GUID& client, const std::wstring& command_line,
                              const std::function<void()>& committed) {
  if (program_.empty()) {
    dlog(2,
         "[client:" + guid_to_string(client) + "] no solver program is configured (setting solver_program)");
    if (committed) committed();
    return report(client);
  }
  std::unique_lock<std::mutex> lock(mutex_);
  for (const auto& e : entries_)
    if (e.rec.client == client) {
      // A launch is made once: a repeated request finds its record.
      lock.unlock();
      if (committed) committed();
      return;
    }
  drop_marker(client);
  // The launch is recorded before the process exists (write-ahead), so that a crash in
  // between is resolved at the next start: made then if it never ran, never made twice.
  entries_.push_back({client_pid{client, 0, 0, command_line}, -1});
  record_change(0, entries_.back().rec);
  if (committed) committed();
  platform::files::CrashPoint("before_spawn");
  spawn(client);
}

void process_launcher::spawn(const GUID& client) {
  entry* found = nullptr;
  for (auto& e : entries_)
    if (e.rec.client == client) found = &e;
  if (!found) return;
  const std::wstring command_line = found->rec.command_line;
  std::vector<std::string> args = split_command_line(platform::ToUtf8(command_line));
  // The client names its own solver program first; only the configured one ever runs.
  if (!args.empty() && !args.front().empty() && args.front()[0] != '/') args.erase(args.begin());
  args.insert(args.begin(), program_);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, kGuidVariable, std::strlen(kGuidVariable)) != 0) env_store.emplace_back(*e);
  env_store.push_back(std::string(kGuidVariable) + "=" + guid_to_string(client));
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string marker = run_folder_ + "/" + guid_to_string(client);

  // The child waits on a pipe until its pid is recorded, so a crash in between can never
  // leave a solver that runs without a record; a child whose parent died first never runs.
  // Past the gate it leaves its marker before it runs the solver: a restarted dispatcher
  // tells by the marker whether a recorded process that is gone ever ran.
  int go[2];
  if (::pipe2(go, O_CLOEXEC) != 0) go[0] = go[1] = -1;
  const pid_t pid = go[0] >= 0 ? ::fork() : -1;
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGPIPE, SIGHUP}) ::sigaction(sig, &dfl, nullptr);
    ::setpgid(0, 0);
    // Nothing of the dispatcher's stays open in the child: not its sockets (a client would
    // wait on them), not the pipe's write end (so that the parent's death reads as its end).
    const unsigned keep = static_cast<unsigned>(go[0]);
    if (keep > 3) ::syscall(SYS_close_range, 3u, keep - 1, 0);
    ::syscall(SYS_close_range, keep + 1, ~0U, 0);
    char byte = 0;
    ssize_t got;
    do {
      got = ::read(go[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1) ::_exit(127);
    const int m = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (m < 0) ::_exit(126);
    ::close(m);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != 0) ::dup2(null, 0);
    ::close(go[0]);
    ::execve(program_.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (go[0] >= 0) ::close(go[0]);
  int fd = pid > 0 ? pidfd_open(pid) : -1;
  // A program that cannot be executed ends its child at once; the end is reported then.
  if (fd < 0 || ::access(program_.c_str(), X_OK) != 0) {
    dlog(2, "[client:" + guid_to_string(client) + "] can't start " + program_ + ": " + std::strerror(errno));
    if (fd >= 0) ::close(fd);
    if (go[1] >= 0) ::close(go[1]);
    client_pid gone = found->rec;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->rec.client == client) {
        entries_.erase(it);
        break;
      }
    record_change(1, gone);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    report(client);
    return;
  }
  entry& e = *found;
  e.rec.pid = pid;
  e.rec.start_time = process_start_time(pid);
  e.pidfd = fd;
  // The child is released as soon as its record can be read by a restarted dispatcher, before
  // the record reaches the disk: a kill in between leaves the record and a running solver.
  auto release = [&go] {
    platform::files::CrashPoint("before_release");
    const char byte = 1;
    if (::write(go[1], &byte, 1) != 1) {
    }
    ::close(go[1]);
    go[1] = -1;
  };
  record_change(0, e.rec, release);
  if (go[1] >= 0) release();
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = fd;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev);
}

void process_launcher::watch_processes() {
  epoll_event events[64];
  while (!stopping_) {
    const int n = ::epoll_wait(epoll_fd_, events, 64, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wake_fd_) continue;
      GUID ended{};
      if (reap_exited(fd, ended)) report(ended);
    }
  }
}

bool process_launcher::reap_exited(int pidfd, GUID& ended) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->pidfd != pidfd) continue;
    ended = it->rec.client;
    client_pid rec = it->rec;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, pidfd, nullptr);
    siginfo_t info{};
    // Our own children are reaped here; an adopted process belongs to another parent.
    ::waitid(static_cast<idtype_t>(3) /* P_PIDFD */, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG);
    ::close(pidfd);
    entries_.erase(it);
    // The end is recorded first; the marker goes after it (a kill between leaves a
    // marker without a record, which the next start removes).
    record_change(1, rec);
    drop_marker(rec.client);
    return true;
  }
  return false;
}

bool process_launcher::signal(const GUID& client, int sig) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (platform::GuidIsNull(client)) return false;
  for (auto& e : entries_)
    if (e.rec.client == client && e.pidfd >= 0) return pidfd_send_signal(e.pidfd, sig) == 0;
  return false;
}

bool process_launcher::terminate(const GUID& client) { return signal(client, SIGKILL); }
void process_launcher::suspend(const GUID& client) { signal(client, SIGSTOP); }
void process_launcher::resume(const GUID& client) { signal(client, SIGCONT); }

bool process_launcher::knows(const GUID& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& e : entries_)
    if (e.rec.client == client) return true;
  return false;
}

std::size_t process_launcher::running() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}
