// What the benchmark programs share besides their reporter: a scratch folder, the programs
// built beside this one, the stand-in solver's command lines for a peer, GNU parallel as that
// peer, and the usual start of a benchmark program's main.
#pragma once

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "bench/common/paired.h"
#include "bench/common/recording_reporter.h"

extern char** environ;

namespace bench {

/// The folder of the running program; the other built programs stand beside it.
inline std::filesystem::path BinDir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

namespace detail {
/// The write end of the pipe to the reaper, or -1 before it is started.
inline int& ReaperPipe() {
  static int fd = -1;
  return fd;
}
inline void TellReaper(char op, const std::string& path) {
  const int fd = ReaperPipe();
  if (fd < 0) return;
  const std::string line = op + path + "\n";
  // One write per line (shorter than PIPE_BUF), so lines of two threads never interleave.
  [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
}
}  // namespace detail

/// Starts, once per program, a watcher process that removes the scratch folders still
/// registered when the benchmark ends in any way, a kill included: it reads the folders'
/// names from a pipe and acts when the pipe's write end closes, which the kernel does for a
/// killed program too. Call it early in main, before threads start; the scratch folders start it
/// themselves when main did not.
inline void StartReaper() {
  if (detail::ReaperPipe() >= 0) return;
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(p[0]);
    ::close(p[1]);
    return;
  }
  if (pid == 0) {
    // Only the pipe's read end stays open: a copy of any other pipe would keep its reader waiting.
    if (p[0] > 0) ::close_range(0, static_cast<unsigned>(p[0]) - 1, 0);
    ::close_range(static_cast<unsigned>(p[0]) + 1, ~0U, 0);
    // Ctrl-C reaches the whole foreground group: the watcher stays to clean up after it.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    std::vector<std::string> folders;
    std::string pending;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(p[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buf, static_cast<std::size_t>(n));
      for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1)) {
        const std::string path = pending.substr(1, eol - 1);
        if (pending[0] == '+') folders.push_back(path);
        else std::erase(folders, path);
      }
    }
    // The peers started through SpawnQuiet die with the program; give them a moment to go
    // before their folders are removed.
    ::usleep(200 * 1000);
    for (const std::string& f : folders) {
      std::error_code ec;
      std::filesystem::remove_all(f, ec);
    }
    ::_exit(0);
  }
  ::close(p[0]);
  detail::ReaperPipe() = p[1];
}

/// A fresh folder "<prefix>XXXXXX" under `parent` (by default the temporary folder, TMPDIR when
/// set), registered with the reaper; aborts when none can be made, as a benchmark cannot go on
/// without it.
inline std::filesystem::path MakeScratchFolder(const std::string& prefix, const std::filesystem::path& parent = {}) {
  StartReaper();
  const std::filesystem::path under = parent.empty() ? std::filesystem::temp_directory_path() : parent;
  std::string pattern = (under / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) std::abort();
  detail::TellReaper('+', pattern);
  return pattern;
}

/// The name of the file system holding `path` ("tmpfs", "ext4", "xfs", "btrfs", "overlay", ...),
/// or its magic number in hexadecimal when it is none of the usual ones.
inline std::string FileSystemOf(const std::filesystem::path& path) {
  struct statfs st {};
  if (::statfs(path.c_str(), &st) != 0) return "unknown";
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0x01021994UL: return "tmpfs";
    case 0xEF53UL: return "ext4";
    case 0x58465342UL: return "xfs";
    case 0x9123683EUL: return "btrfs";
    case 0x794C7630UL: return "overlay";
    case 0x6969UL: return "nfs";
    case 0x65735546UL: return "fuse";
    case 0x2FC12FC1UL: return "zfs";
    default: break;
  }
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(st.f_type));
  return hex;
}

/// Removes a scratch folder with everything in it and forgets it.
inline void RemoveScratchFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  detail::TellReaper('-', folder.string());
}

/// A scratch folder removed with everything in it when it goes (or by the reaper, after a kill).
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix) : path_(MakeScratchFolder(prefix)) {}
  ~ScratchDir() { RemoveScratchFolder(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Starts `args[0]` (found on the PATH) with this environment and `extra_env` ("NAME=value"),
/// its output into the file `out` and its errors into `err` (dropped by default); -1 when it
/// cannot be started. The
/// child is asked to die with the benchmark (util-linux's setpriv, when present), so that a
/// killed run leaves no peer behind. Start children from main's thread: the request follows
/// the thread that started them.
inline pid_t SpawnQuiet(std::vector<std::string> args, const std::vector<std::string>& extra_env = {},
                        const std::string& out = "/dev/null", const std::string& err = "/dev/null") {
  static const bool has_setpriv = ::access("/usr/bin/setpriv", X_OK) == 0;
  if (has_setpriv) args.insert(args.begin(), {"/usr/bin/setpriv", "--pdeathsig", "TERM", "--"});
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

/// A peer program kept running beside the benchmark and asked line by line (a scripted peer
/// that times its own work, so that its start-up is not measured): each question is one line on
/// its input, each answer one line of its output. It dies with the benchmark, as SpawnQuiet's
/// children do, and is ended when this goes.
class PeerProcess {
 public:
  PeerProcess(std::vector<std::string> args, const std::vector<std::string>& extra_env, const std::string& cwd) {
    int to[2], from[2];
    if (::pipe2(to, O_CLOEXEC) != 0) return;
    if (::pipe2(from, O_CLOEXEC) != 0) {
      ::close(to[0]);
      ::close(to[1]);
      return;
    }
    if (::access("/usr/bin/setpriv", X_OK) == 0) args.insert(args.begin(), {"/usr/bin/setpriv", "--pdeathsig", "TERM", "--"});
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, to[0], 0);
    posix_spawn_file_actions_adddup2(&fa, from[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    if (posix_spawnp(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(to[0]);
    ::close(from[1]);
    in_ = ::fdopen(to[1], "w");
    out_ = ::fdopen(from[0], "r");
  }
  ~PeerProcess() {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool running() const { return pid_ > 0 && in_ && out_; }
  /// The next line the peer writes (without its line break); empty at its end.
  std::string ReadLine() {
    std::string line;
    if (!out_) return line;
    for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) line += static_cast<char>(c);
    return line;
  }
  /// Sends one line and reads the answer.
  std::string Ask(const std::string& question) {
    if (!in_) return {};
    std::fputs((question + "\n").c_str(), in_);
    std::fflush(in_);
    return ReadLine();
  }

 private:
  pid_t pid_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
};

/// Runs a program as SpawnQuiet starts it and waits for its end; false when it did not start.
inline bool RunQuiet(std::vector<std::string> args) {
  const pid_t pid = SpawnQuiet(std::move(args));
  if (pid <= 0) return false;
  ::waitpid(pid, nullptr, 0);
  return true;
}

/// A loopback TCP port that was free a moment ago.
inline int FreeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

/// One stand-in solver command line per run configuration, quoted for the shell; with
/// "--iterations" when `iterations` is given.
inline void WriteSolverCommands(std::ostream& out, const std::filesystem::path& solver,
                                const std::vector<std::filesystem::path>& configs,
                                const char* iterations = nullptr) {
  for (const auto& config : configs) {
    out << "'" << solver.string() << "' --config '" << config.string() << "'";
    if (iterations) out << " --iterations " << iterations;
    out << "\n";
  }
}

/// GNU parallel running the command lines of the file `commands`, `jobs` at a time, once.
/// Marks the benchmark failed when parallel is missing or reports a failed run; false when it
/// could not be started at all (the benchmark loop should stop).
inline bool RunGnuParallel(benchmark::State& state, const std::filesystem::path& commands, int jobs) {
  std::vector<std::string> args = {"parallel",           "--will-cite", "-j",
                                   std::to_string(jobs), "-a",          commands.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "parallel", nullptr, nullptr, argv.data(), environ) != 0) {
    state.SkipWithError("GNU parallel is not installed");
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("parallel reported a failed run");
  return true;
}

/// Like RunGnuParallel, with `xargs -P jobs -L 1 env` as the runner: each command line is one
/// program run (env execs it) with no shell in between, which is what a user scripting the
/// batch by hand gets.
inline bool RunXargs(benchmark::State& state, const std::filesystem::path& commands, int jobs) {
  std::vector<std::string> args = {"xargs", "-P", std::to_string(jobs), "-L", "1", "-a", commands.string(), "env"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xargs", nullptr, nullptr, argv.data(), environ) != 0) {
    state.SkipWithError("xargs is not installed");
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("xargs reported a failed run");
  return true;
}

/// Reads the benchmark options and runs the benchmarks they select into `reporter`; false on
/// an option the library does not know (main then returns 1).
inline bool RunBenchmarks(int& argc, char** argv, RecordingReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return true;
}

/// Reads the benchmark options and runs the benchmarks named in `names` one after the other,
/// `rounds` times over, so that a busy spell on a shared machine falls on ours and the peers
/// alike rather than on whichever ran last; the reporter keeps every round.
inline bool RunAlternating(int& argc, char** argv, RecordingReporter& reporter,
                           const std::vector<std::string>& names, int rounds) {
  StartReaper();
  rounds = std::max(rounds, kMinRounds);
  // The product's log of this process goes to a scratch folder, not the user's state folder.
  static const ScratchDir log_dir("bench-log-");
  ::setenv("TARNWELL_LOG_FILE", (log_dir.path() / "tarnwell.log").c_str(), 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  // A --benchmark_filter given on the command line picks among the names by what stands before
  // its first "/", and among their arguments by what follows ("Relay/1/" runs the one-pair rows).
  const std::string filter = benchmark::GetBenchmarkFilter();
  const bool all = filter.empty() || filter == "all" || filter == ".";
  const std::size_t slash = all ? std::string::npos : filter.find('/');
  const std::string name_part = all ? "" : filter.substr(0, slash);
  const std::string rest = slash == std::string::npos ? "" : filter.substr(slash + 1);
  std::vector<std::string> chosen;
  for (const std::string& name : names)
    if (all || std::regex_search(name, std::regex(name_part.empty() ? "." : name_part))) chosen.push_back(name);
  for (int round = 0; round < rounds; ++round)
    for (const std::string& name : chosen)
      benchmark::RunSpecifiedBenchmarks(&reporter, rest.empty() ? "^" + name + "(/|$)" : "^" + name + "/" + rest);
  return true;
}

}  // namespace bench
