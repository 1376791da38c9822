// Test helpers: a dispatcher process on a free loopback port in a temporary results folder,
// service connections, and reading the dispatcher's log.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "wire/settings.h"
#include "wire/client_lib.h"

namespace dispatcher_test {

inline std::string bin(const std::string& name) { return std::string(TARNWELL_BINARY_DIR) + "/bin/" + name; }

// The whole file, or what could be read of it: a /proc file of a process that ends meanwhile
// fails its read, which the stream buffer throws for.
inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string out;
  try {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
  }
  return out;
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

/// Polls `done` every 20 ms for up to `ms` milliseconds.
template <class F>
bool eventually(F done, int ms = 10000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

/// The processes, other than this one, whose environment holds `entry` ("NAME=value") exactly.
inline std::vector<pid_t> processes_with_environment(const std::string& entry) {
  const std::string wanted = std::string(1, '\0') + entry + std::string(1, '\0');
  std::vector<pid_t> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator i("/proc", ec), end; !ec && i != end; i.increment(ec)) {
    const std::string name = i->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
    if (pid == ::getpid()) continue;
    if ((std::string(1, '\0') + read_file(i->path() / "environ")).find(wanted) != std::string::npos)
      out.push_back(pid);
  }
  return out;
}

/// A fresh temporary folder, removed with the object. Solvers outlive their dispatcher by design
/// and write into the results folder it gave them: those still running for this folder are ended
/// first, or one could make its folder again while the tree is being removed, which then stays.
struct temp_folder {
  std::filesystem::path path;
  temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dispatcher-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~temp_folder() {
    const std::string entry = "PathForStandAloneResults=" + path.string();
    eventually([&] {
      const auto left = processes_with_environment(entry);
      for (const pid_t pid : left) ::kill(pid, SIGKILL);
      return left.empty();
    });
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

/// A dispatcher process. Settings are passed as environment variables.
class dispatcher_process {
 public:
  explicit dispatcher_process(const std::filesystem::path& folder,
                              std::map<std::string, std::string> settings = {},
                              std::vector<std::string> wrapper = {}, std::vector<std::string> arguments = {})
      : folder_(folder), settings_(std::move(settings)), wrapper_(std::move(wrapper)),
        arguments_(std::move(arguments)) {
    start();
  }
  ~dispatcher_process() { stop(); }

  void start() {
    out_ = folder_ / ("stdout-" + std::to_string(++runs_) + ".log");
    std::map<std::string, std::string> s = settings_;
    s.emplace("PathForStandAloneResults", folder_.string());
    s.emplace("PortForStandAloneSolver", "0");
    s.emplace("solver_program", bin("dispatcher_stand_in_solver"));
    s.emplace("TARNWELL_LOG_FILE", log_path().string());
    s.emplace("TARNWELL_REGISTRY_DIR", (folder_ / ".registry").string());
    s.emplace("thread_count", "2");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string item = *e;
      if (!s.count(item.substr(0, item.find('=')))) env.push_back(item);
    }
    for (auto& [k, v] : s) env.push_back(k + "=" + v);
    std::vector<std::string> args = wrapper_;
    args.push_back(bin("dispatcher"));
    args.insert(args.end(), arguments_.begin(), arguments_.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, (out_.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnp(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    port_ = 0;
    exited_ = false;
    eventually([&] {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = status;
        pid_ = -1;
        return true;
      }
      const std::string text = read_file(out_);
      const auto at = text.find(" port ");
      if (at == std::string::npos || text.find('\n', at) == std::string::npos) return false;
      port_ = std::atoi(text.c_str() + at + 6);
      return true;
    });
  }

  /// SIGTERM and wait; the exit status.
  int stop(int sig = SIGTERM) {
    if (exited_) return status_;
    if (pid_ <= 0) return -1;
    ::kill(pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  /// Waits up to `ms` for the process to end on its own; true when it has.
  bool wait_exit(int ms) {
    if (exited_) return true;
    if (pid_ <= 0) return true;
    return eventually(
        [&] {
          int status = 0;
          if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
          exited_ = true;
          status_ = status;
          pid_ = -1;
          return true;
        },
        ms);
  }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Where a dispatcher writes its log unless told otherwise, so that its file service serves it.
  std::filesystem::path log_path() const { return folder_ / "oxudispatcher.log"; }
  std::string log() const { return read_file(log_path()); }
  /// What the last start wrote to standard error.
  std::string error_output() const { return read_file(out_.string() + ".err"); }
  bool log_has(const std::string& text, int ms = 5000) const {
    return eventually([&] { return log().find(text) != std::string::npos; }, ms);
  }

 private:
  std::filesystem::path folder_;
  std::map<std::string, std::string> settings_;
  std::vector<std::string> wrapper_;
  std::vector<std::string> arguments_;
  std::filesystem::path out_;
  pid_t pid_ = -1;
  int port_ = 0;
  int runs_ = 0;
  bool exited_ = false;  // ended on its own while starting
  int status_ = 0;
};

/// A service connection (first message 29 with the service GUID and `secret`); the result.
inline int connect_service(wire_client& c, int port, const std::string& secret = "") {
  if (!c.connect("127.0.0.1", port)) return -1;
  ZNQCoreMessageUtils::DispatcherConnectToExisting m{dispatcher_settings::service_client_guid(),
                                                     platform::FromUtf8(secret), L""};
  c.send(29, m);
  wire_frame f;
  ZNQCoreMessageUtils::DispatcherResult r;
  if (!c.receive(f) || f.id != 30) return -1;
  decode(f, r);
  return r.result;
}

inline GUID new_guid() { return platform::NewGuid(); }

/// The command line of a stand-in solver run against `port`.
inline std::wstring solver_line(int port, double seconds, int cores = 1) {
  return L"solver /host:127.0.0.1 /port:" + std::to_wstring(port) + L" /seconds:" + std::to_wstring(seconds) +
         L" /processors:" + std::to_wstring(cores);
}

/// Sends first message 28 or 47 for `client`; the DispatcherResult code (-1 on failure).
inline int launch(wire_client& c, int port, int id, const GUID& client, const std::wstring& line,
                  const std::string& secret = "") {
  if (!c.connect("127.0.0.1", port)) return -1;
  ZNQCoreMessageUtils::DispatcherCreateNew m{
      line, {client, L"tester", L"info", 0, 0}, platform::FromUtf8(secret)};
  c.send(id, m);
  wire_frame f;
  if (!c.receive(f) || f.id != 30) return -1;
  ZNQCoreMessageUtils::DispatcherResult r;
  decode(f, r);
  return r.result;
}

}  // namespace dispatcher_test
