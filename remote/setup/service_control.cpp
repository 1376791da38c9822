// Stopping and starting a service through its unit file and pid file.
#include "remote/setup/service_control.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/atomic_file.h"
#include "platform/base/text.h"

extern char** environ;

namespace remsetta {

namespace {

std::string Home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/tmp";
}

std::string PidFile(const std::string& name) {
  const std::string folder = service_run_folder();
  return folder.empty() ? std::string() : folder + "/" + name + ".pid";
}

// The first word of a live process's command line.
std::string ProgramOf(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string first;
  std::getline(in, first, '\0');
  return first;
}

int PidfdOpen(long pid) { return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)); }

// What the log holds from `from` on.
std::string LogSince(const std::string& log, std::uintmax_t from) {
  std::ifstream in(log, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Watches the service just started (a child of this process): empty when it says it listens or
// still runs at the limit; else why it ended, in its own last words.
std::string WatchStart(pid_t pid, const std::string& log, std::uintmax_t log_start,
                       std::chrono::milliseconds limit, bool& said_listening) {
  said_listening = false;
  const int fd = PidfdOpen(pid);
  if (fd < 0) return {};
  const auto end = std::chrono::steady_clock::now() + limit;
  bool exited = false;
  for (;;) {
    if (LogSince(log, log_start).find("listening on") != std::string::npos) {
      said_listening = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // The log is looked at again every 50 ms; the end is seen at once.
    pollfd p{fd, POLLIN, 0};
    const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    if (rc > 0) {
      exited = true;
      break;
    }
  }
  ::close(fd);
  if (!exited) return {};
  int status = 0;
  std::string how = "it ended";
  if (::waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) how = "it ended with exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) how = "it was ended by signal " + std::to_string(WTERMSIG(status));
  }
  std::string said = LogSince(log, log_start);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  const std::size_t cut = said.find_last_of('\n');
  const std::string last = cut == std::string::npos ? said : said.substr(cut + 1);
  return "the service's program (pid " + std::to_string(pid) + ") did not start: " + how +
         (last.empty() ? std::string() : ", saying \"" + last + "\"");
}

}  // namespace

std::string service_unit_folder() {
  if (const char* d = std::getenv("TARNWELL_SERVICE_DIR"); d && *d) return d;
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c) return std::string(c) + "/tarnwell/services";
  return Home() + "/.config/tarnwell/services";
}

std::string service_run_folder() {
  std::string folder;
  if (const char* d = std::getenv("TARNWELL_SERVICE_RUN_DIR"); d && *d)
    folder = d;
  else if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r)
    folder = std::string(r) + "/tarnwell-services";
  else
    folder = "/tmp/tarnwell-services-" + std::to_string(::geteuid());
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077))
    return {};
  return folder;
}

std::optional<service_unit> read_service_unit(const std::string& name, std::string* why) {
  const std::string path = service_unit_folder() + "/" + name + ".service";
  std::ifstream in(path);
  if (!in) {
    if (why) *why = "the service \"" + name + "\" is not installed (" + path + ")";
    return std::nullopt;
  }
  service_unit unit;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A NUL would cut the program or a variable short where the system reads it, so that the
    // program started would not be the one the pid file is checked against.
    if (line.find('\0') != std::string::npos) {
      if (why) *why = "the unit file of the service \"" + name + "\" holds a NUL character";
      return std::nullopt;
    }
    if (line.rfind("ExecStart=", 0) == 0) {
      unit.argv = platform::CommandLineWords(line.substr(10));
    } else if (line.rfind("Environment=", 0) == 0) {
      const std::string pair = line.substr(12);
      const auto eq = pair.find('=');
      if (eq != std::string::npos && eq > 0) unit.environment[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
  }
  if (unit.argv.empty() || unit.argv[0].empty() || unit.argv[0][0] != '/') {
    if (why) *why = "the service \"" + name + "\" names no absolute program in ExecStart";
    return std::nullopt;
  }
  return unit;
}

long service_pid(const std::string& name) {
  const std::string file = PidFile(name);
  if (file.empty()) return 0;
  std::ifstream in(file);
  long pid = 0;
  if (!(in >> pid) || pid <= 0) return 0;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return 0;
  // A pid taken over by another program is not the service: its command line or its program
  // file must be the unit's program.
  const auto unit = read_service_unit(name);
  if (!unit) return pid;
  if (ProgramOf(pid) == unit->argv[0]) return pid;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (!ec && exe == std::filesystem::weakly_canonical(unit->argv[0], ec)) return pid;
  return 0;
}

restart_result restart_service(const std::string& name, const std::map<std::string, std::string>& environment,
                               std::chrono::milliseconds stop_limit, std::chrono::milliseconds start_limit) {
  restart_result r;
  const auto unit = read_service_unit(name, &r.why);
  if (!unit) return r;
  const std::string pid_file = PidFile(name);
  if (pid_file.empty()) {
    r.why = "the runtime folder of the services is not private";
    return r;
  }
  r.old_pid = service_pid(name);
  if (r.old_pid > 0) {
    // The end is waited for on a pidfd: no polling, and no confusion with a reused pid.
    const int fd = PidfdOpen(r.old_pid);
    if (fd >= 0) {
      if (::syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0) != 0 && errno != ESRCH) {
        r.why = std::string("the running service cannot be stopped: ") + std::strerror(errno);
        ::close(fd);
        return r;
      }
      pollfd p{fd, POLLIN, 0};
      int rc;
      do {
        rc = ::poll(&p, 1, static_cast<int>(stop_limit.count()));
      } while (rc < 0 && errno == EINTR);
      ::close(fd);
      if (rc == 0) {
        r.why = "the running service (pid " + std::to_string(r.old_pid) + ") did not end within " +
                std::to_string(stop_limit.count()) + " ms";
        return r;
      }
    } else if (errno != ESRCH) {
      r.why = std::string("the running service cannot be watched: ") + std::strerror(errno);
      return r;
    }
  }
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string pair = *e;
    const auto eq = pair.find('=');
    if (eq != std::string::npos) env[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  for (const auto& [k, v] : unit->environment) env[k] = v;
  for (const auto& [k, v] : environment) env[k] = v;
  std::vector<std::string> env_text;
  for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args(unit->argv);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The service runs in a session of its own, its output in a log beside its pid file.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  const std::string log = service_run_folder() + "/" + name + ".log";
  std::error_code size_error;
  const std::uintmax_t log_start = std::filesystem::exists(log, size_error) ? std::filesystem::file_size(log, size_error) : 0;
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    r.why = "the service's program cannot be started: " + std::string(std::strerror(rc));
    return r;
  }
  platform::files::ReplaceFileAtomically(pid_file, std::to_string(pid) + "\n");
  r.new_pid = pid;
  // A program that ends at once (a port in use, a folder it refuses) has not started: it is
  // watched until it says it listens, ends, or the limit passes.
  r.log = log;
  const std::string ended = WatchStart(pid, log, log_start, start_limit, r.said_listening);
  if (!ended.empty()) {
    r.why = ended;
    return r;
  }
  r.started = true;
  return r;
}

}  // namespace remsetta
