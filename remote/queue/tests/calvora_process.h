// Test helper: a Calvora process with a private runtime folder, log folder and short grace
// period; its socket paths, exit status and log.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "wire/tests/dispatcher_fixture.h"

extern char** environ;

namespace calvora_test {
namespace fs = std::filesystem;

inline fs::path bin_dir() { return fs::path(TARNWELL_BINARY_DIR) / "bin"; }

// The whole file, or what could be read of it (the dispatcher tests' reader).
inline std::string slurp(const fs::path& p) { return dispatcher_test::read_file(p); }

struct temp_dir {
  fs::path path;
  explicit temp_dir(const std::string& tag = "calvora") {
    std::string pattern = (fs::temp_directory_path() / (tag + "-XXXXXX")).string();
    path = ::mkdtemp(pattern.data());
  }
  ~temp_dir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

template <class F>
bool eventually(F done, int ms = 10000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class calvora_process {
 public:
  calvora_process(const fs::path& home, std::vector<std::string> args, std::map<std::string, std::string> env = {},
                  fs::path program = bin_dir() / "Calvora")
      : home_(home) {
    fs::create_directories(runtime());
    fs::permissions(runtime(), fs::perms::owner_all);
    fs::create_directories(logs());
    env.emplace("XDG_RUNTIME_DIR", runtime().string());
    env.emplace("TMPDIR", logs().string());
    env.emplace("TARNWELL_CALVORA_GRACE_MS", "300");
    env.emplace("TARNWELL_CALVORA_FIRST_WAIT_MS", "10000");
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
      const std::string item = *e;
      if (!env.count(item.substr(0, item.find('=')))) envs.push_back(item);
    }
    for (auto& [k, v] : env) envs.push_back(k + "=" + v);
    args.insert(args.begin(), program.string());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string out = (home_ / "stdout.txt").string();
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
  }
  ~calvora_process() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  fs::path runtime() const { return home_ / "run"; }
  fs::path logs() const { return home_ / "logs"; }
  fs::path socket(const std::string& name) const { return runtime() / "tarnwell-calvora" / (name + ".sock"); }
  bool listening() {
    return eventually([&] { return slurp(home_ / "stdout.txt").find("listening") != std::string::npos || exited(); }) &&
           !exited();
  }
  bool exited() {
    if (pid_ <= 0) return true;
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      pid_ = -1;
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return true;
    }
    return false;
  }
  /// The exit code once it has ended within `ms`; -1 otherwise.
  int wait_exit(int ms = 10000) { return eventually([&] { return exited(); }, ms) ? status_ : -1; }
  std::string log() const { return slurp(home_ / "logs" / "calvora.log"); }
  pid_t pid() const { return pid_; }

 private:
  fs::path home_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace calvora_test
