// Test support of the launchers: programs run as child processes with their output captured,
// servers started until they say "ready", private registry and runtime folders, and gates that
// wait for a condition with a bounded time.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace launch_testing {

/// A private folder; the registry store and the cross-process runtime folder live in it.
class PrivateFolders {
 public:
  PrivateFolders() {
    char pattern[] = "/tmp/launch-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directory(root_ / "registry");
    ::setenv("TARNWELL_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
    ::setenv("TARNWELL_XPROC_DIR", (root_ / "run").c_str(), 1);
  }
  ~PrivateFolders() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

struct Outcome {
  int code = -1000;  ///< exit status as a signed byte (-1 for 255), or -1000 when it did not end normally
  std::string out;
  std::string err;  ///< standard error, when it was captured
};

/// Runs program with args to its end; standard output captured, standard error passed on or,
/// with `capture_err`, captured too (through a file, so that neither stream can block the other).
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          bool capture_err = false) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  std::string err_file;
  if (capture_err) {
    char pattern[] = "/tmp/launch-test-err-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) return {};
    ::close(fd);
    err_file = pattern;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  if (capture_err) posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_TRUNC, 0600);
  std::vector<std::string> copy(args);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  Outcome o;
  if (rc != 0) {
    ::close(out[0]);
    if (capture_err) ::unlink(err_file.c_str());
    return o;
  }
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) o.out.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) o.code = static_cast<signed char>(WEXITSTATUS(status));
  if (capture_err) {
    std::ifstream in(err_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    o.err = text.str();
    ::unlink(err_file.c_str());
  }
  return o;
}

/// A program that serves until its standard input closes; ready once it wrote "ready".
class Server {
 public:
  Server(const std::string& program, const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<std::string> copy(args);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = ::posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    if (rc != 0) {
      ::close(out[0]);
      return;
    }
    std::string said;
    char c;
    while (said.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) said += c;
    ::close(out[0]);
    ready_ = said == "ready\n";
  }
  ~Server() { End(); }
  void End() {
    if (stdin_ < 0) return;
    ::close(stdin_);
    stdin_ = -1;
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
  }
  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  int stdin_ = -1;
  bool ready_ = false;
};

/// Waits until condition holds, at most limit; whether it held.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace launch_testing
