/*
 * Runs one solver calculation and reports its end once. The solver is a spawned child, a thread of
 * this process, a process found running, or a run on another computer. A child's exit arrives
 * through the watcher in OnExit, a thread's result directly, and both go to Finish, which calls
 * the subscribers and then the core. The mutex guards the flags, descriptors and subscribers, and
 * is released while a callback runs. Objects must be held by shared pointers, since pending work
 * takes its own reference.
 */
#include "standin/calculation.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include <boost/signals2/signal.hpp>
#include <fstream>
#include <sstream>

#include <pugixml.hpp>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "standin/core_shared.h"
#include "standin/feed_monitor.h"
#include "standin/remote_run.h"
#include "standin/solver/safe_files.h"
#include "platform/runtime/child_watcher.h"
#include "platform/runtime/executor.h"

extern char** environ;

namespace fs = std::filesystem;
using platform::core::Outcome;

namespace standin {

namespace {

// The descriptor numbers the child finds its pipes under, passed to it on the command line.
// kFeedFd must stay the higher one: AboveTargets compares with it, and the child closes everything
// above it.
constexpr int kGateFd = 3;
constexpr int kFeedFd = 4;

// Moves a descriptor above the ones a child's dup2 targets, so that no move overwrites another.
int AboveTargets(int fd) {
  // Were the feed's end number 3, the gate's move to 3 would overwrite it before its own move to
  // 4. A negative descriptor, meaning none, passes through.
  if (fd < 0 || fd > kFeedFd) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return moved;
}

// The outcome the status log reports; a crash when there is none or it is unreadable.
std::pair<Outcome, int> ReadStatus(const fs::path& folder) {
  std::string text;
  if (!ReadWholeFile(folder / "calculation_status.log", text)) return {Outcome::kCrash, 2};
  std::istringstream in(text);
  int code = 0;
  std::string name;
  // The log starts with the exit code and the name of the outcome. A process that ended before
  // writing both therefore counts as crashed.
  if (!(in >> code >> name)) return {Outcome::kCrash, 2};
  const auto o = platform::core::OutcomeFromName(name);
  if (!o) return {Outcome::kCrash, 2};
  return {*o, code};
}

}  // namespace

struct StandinCalculation::StateSignal : boost::signals2::signal<void()> {};

StandinCalculation::StandinCalculation(std::weak_ptr<CoreShared> core, fs::path config, const GUID& identity)
    : core_(std::move(core)), config_(std::move(config)), guid_(identity),
      state_changed_(std::make_unique<StateSignal>()) {}

StandinCalculation::~StandinCalculation() {
  // The worker's closure holds a shared pointer to this object, so the engine has already returned
  // when this runs, and the join waits only for the thread's last steps.
  if (remote_) remote_->Close();
  if (worker_.joinable()) {
    if (worker_.get_id() == std::this_thread::get_id())
      worker_.detach();  // the worker dropped the last reference on its way out
    else
      worker_.join();
  }
  CloseGate();
  if (pidfd_ >= 0) ::close(pidfd_);
}

// Works once per object: started_ is set under the lock before anything else, so of two callers
// one is refused, and it stays set after a failed launch.
bool StandinCalculation::Start() {
  auto core = core_.lock();
  if (!core || config_.empty()) return false;
  {
    std::lock_guard lock(mutex_);
    if (started_) return false;
    started_ = true;
  }
  // A status log of an earlier run must not be read as this run's.
  std::error_code ec;
  fs::remove(folder() / "calculation_status.log", ec);
  // The core hears of the start before the launch, so that its Ended call cannot come first, even
  // for a solver that ends at once.
  if (!core->Started(shared_from_this())) return false;
  {
    std::lock_guard lock(core->mutex);
    // A later calculation in the same folder takes over the entry. The pointer is weak, so the map
    // keeps no calculation alive.
    core->current[folder()] = weak_from_this();
  }
  // A new run with its monitor, announced on the main thread.
  if (core->options.monitors) {
    auto run = std::make_shared<StandinRun>();
    {
      std::lock_guard lock(core->mutex);
      core->monitors[platform::GuidToString(guid_)] = run->feed_monitor();
    }
    {
      std::lock_guard lock(mutex_);
      run_ = run;
    }
    if (core->executor) {
      std::weak_ptr<StandinCalculation> weak = weak_from_this();
      core->executor->post([weak] {
        if (auto self = weak.lock()) (*self->state_changed_)();
      });
    }
  }
  const bool ok = core->options.mode == SolverMode::kInline ? StartInline() : StartSpawn();
  // A failed launch ends through Finish as well, because the core has been told of a start and
  // subscribers may be waiting.
  if (!ok) Finish(Outcome::kRefused, platform::core::kFinishNoCalculation);
  return ok;
}

long StandinCalculation::Start(const std::wstring& config, int processors, bool /*capture*/,
                               bool /*solver*/, bool /*continue_run*/, const std::string& host, int port) {
  auto core = core_.lock();
  const bool remote = !host.empty() || port != 0;
  // A run on another computer needs both its dispatcher's host and port.
  if (!core || (remote && (host.empty() || port <= 0 || port > 65535))) return 1;
  {
    std::lock_guard lock(mutex_);
    // Only an object created without a configuration can be given one here.
    if (started_ || !config_.empty()) return 1;
  }
  const fs::path path = fs::absolute(platform::PathFromWide(config));
  if (!core->IsAllowed(path)) return 1;
  pugi::xml_document xml;
  if (!xml.load_file(path.c_str())) return 1;
  const auto id = platform::GuidFromString(
      platform::FromUtf8(xml.child("standin-run").child("calculation").attribute("guid").as_string()));
  if (!id) return 1;
  // Set only when all checks have passed, so a refused call leaves the object as it was and
  // another may follow.
  config_ = path;
  guid_ = *id;
  if (remote) return StartRemote(host, port, processors) ? 0 : 1;
  return Start() ? 0 : 1;
}

bool StandinCalculation::Attach(int pid) {
  auto core = core_.lock();
  if (!core || !core->watcher) return false;
  {
    std::lock_guard lock(mutex_);
    if (started_) return false;
    started_ = true;
    attached_ = true;
  }
  // The process must still run the solver of this folder (a pid can be reused).
  std::string cmdline;
  // The arguments in cmdline are separated by null bytes, but the folder is part of a single
  // argument, the configuration path, and so can be found as plain text.
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline", cmdline) ||
      cmdline.find(folder().string()) == std::string::npos)
    return false;
  // The descriptor stays tied to this one process, so later signals cannot reach another that gets
  // the same pid.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return false;
  {
    std::lock_guard lock(mutex_);
    pidfd_ = pidfd;
  }
  pid_ = pid;
  auto self = shared_from_this();
  if (!core->Started(self)) return false;
  // The callback's reference keeps this object alive until the exit has been delivered. A result
  // of 0 means the process cannot be watched.
  if (core->watcher->subscribe(pid, [self](const platform::runtime::ChildExit& e) { self->OnExit(e); }) ==
      0) {
    // Ended between the look-up and now: its status log tells how.
    auto [outcome, code] = ReadStatus(folder());
    Finish(outcome, code);
  }
  return true;
}

bool StandinCalculation::StartSpawn() {
  auto core = core_.lock();
  if (!core || !core->watcher) return false;
  // The solver reads the gate and writes the feed; this process keeps gate[1] and feed[0]. Both
  // pipes are close-on-exec, since another child holding gate[1] would keep the gate from ever
  // reading as closed.
  int gate[2] = {-1, -1};
  if (core->options.use_gates && pipe2(gate, O_CLOEXEC) != 0) return false;
  int feed[2] = {-1, -1};
  if (core->feed && pipe2(feed, O_CLOEXEC) != 0) {
    if (gate[0] >= 0) ::close(gate[0]), ::close(gate[1]);
    return false;
  }
  gate[0] = AboveTargets(gate[0]);
  feed[1] = AboveTargets(feed[1]);
  std::vector<std::string> args = {core->solver.string(), "--config", config_.string()};
  if (gate[0] >= 0) {
    args.push_back("--gate-fd");
    args.push_back(std::to_string(kGateFd));
  }
  if (feed[1] >= 0) {
    args.push_back("--events-fd");
    args.push_back(std::to_string(kFeedFd));
  }
  for (const auto& a : core->options.solver_args) args.push_back(a);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change from here until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // dup2 leaves the copy without close-on-exec, so only the descriptors at the two agreed numbers
  // outlive the exec.
  if (gate[0] >= 0) posix_spawn_file_actions_adddup2(&fa, gate[0], kGateFd);
  if (feed[1] >= 0) posix_spawn_file_actions_adddup2(&fa, feed[1], kFeedFd);
  posix_spawn_file_actions_addclosefrom_np(&fa, kFeedFd + 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t held, defaults;
  sigemptyset(&held);
  sigemptyset(&defaults);
  // Ignored signals stay ignored across an exec, so the child gets the default actions whatever
  // this process has set.
  for (int s : {SIGTERM, SIGINT, SIGUSR1, SIGPIPE, SIGCHLD}) sigaddset(&defaults, s);
  // A stop or save asked before the solver has its handlers waits for them instead of
  // ending the process by the default action; the solver unblocks these once it is ready.
  for (int s : {SIGTERM, SIGINT, SIGUSR1}) sigaddset(&held, s);
  posix_spawnattr_setsigmask(&attr, &held);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // Returns the error number itself instead of setting errno, and takes argv[0] as a path without
  // searching PATH.
  const int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // The child's ends are closed here whether or not the spawn worked. If this process kept
  // feed[1], the feed would not end with the solver.
  if (gate[0] >= 0) ::close(gate[0]);
  if (feed[1] >= 0) ::close(feed[1]);
  if (rc != 0) {
    if (gate[1] >= 0) ::close(gate[1]);
    if (feed[0] >= 0) ::close(feed[0]);
    return false;
  }
  if (feed[0] >= 0) {
    // The feed may have gone since the first check, so it is looked up again under the core's
    // lock.
    std::lock_guard lock(core->mutex);
    if (core->feed)
      core->feed->Add(feed[0], guid_);
    else
      ::close(feed[0]);
  }
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  {
    std::lock_guard lock(mutex_);
    gate_write_ = gate[1];
    pidfd_ = pidfd;
  }
  pid_ = pid;
  // The list of running calculations, so that another process can attach.
  running_entry_ = core->runtime_dir / "calcs" / platform::ToUtf8(platform::GuidToString(guid_));
  std::error_code ec;
  fs::create_directories(running_entry_.parent_path(), ec);
  // Must be written before the subscription below, as from then on Finish may run and remove it.
  WriteFileAtomic(running_entry_, "pid=" + std::to_string(pid) +
                                      "\nstart=" + std::to_string(std::time(nullptr)) +
                                      "\nfolder=" + folder().string() + "\n");
  std::weak_ptr<StandinCalculation> weak = weak_from_this();
  auto self = shared_from_this();
  if (core->watcher->subscribe(pid, [self](const platform::runtime::ChildExit& e) { self->OnExit(e); }) ==
      0) {
    // Not watchable: end and reap it here, so that it never becomes a zombie.
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Finish(Outcome::kCrash, 2);
  }
  // True even after that crash: the end has been reported already, and this is no refused launch.
  return true;
}

// Runs the engine on a thread with the same gate and feed as a child would have. pidfd_ stays -1,
// so stop, kill and save go through control_ instead of signals.
bool StandinCalculation::StartInline() {
  int gate[2] = {-1, -1};
  auto core = core_.lock();
  if (!core) return false;
  if (core->options.use_gates && pipe2(gate, O_CLOEXEC) != 0) return false;
  int feed[2] = {-1, -1};
  // Without a socket pair the run still goes ahead: feed[1] stays -1 and the engine gets no events
  // descriptor.
  if (core->feed && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, feed) == 0) {
    std::lock_guard lock(core->mutex);
    if (!core->feed || !core->feed->Add(feed[0], guid_)) {
      ::close(feed[1]);
      feed[1] = -1;
    }
  }
  {
    std::lock_guard lock(mutex_);
    gate_write_ = gate[1];
  }
  EngineOptions options;
  options.config_path = config_.string();
  options.gate_fd = gate[0];
  options.events_fd = feed[1];
  // The arguments are read as pairs of name and value; a single one left at the end is ignored.
  for (std::size_t i = 0; i + 1 < core->options.solver_args.size(); i += 2) {
    const std::string& a = core->options.solver_args[i];
    const std::string& v = core->options.solver_args[i + 1];
    if (a == "--fault") {
      // "x@12" gives the fault "x" and fault_at 12. Without an @ the whole value is the fault and
      // fault_at keeps its default.
      const auto at = v.find('@');
      options.fault = v.substr(0, at);
      if (at != std::string::npos) options.fault_at = std::stoi(v.substr(at + 1));
    }
    if (a == "--iterations") options.iterations = std::stoi(v);
    if (a == "--ms-per-iteration") options.ms_per_iteration = std::stoi(v);
  }
  auto self = shared_from_this();
  worker_ = std::thread([self, options, read_end = gate[0]] {
    const EngineResult r = RunEngine(options, self->control_);
    // The engine's ends are closed before Finish, so the feed ends before the subscribers are
    // called.
    if (read_end >= 0) ::close(read_end);
    if (options.events_fd >= 0) ::close(options.events_fd);
    if (r.outcome == Outcome::kCrash)
      self->Finish(Outcome::kCrash, 2);
    else
      self->Finish(r.outcome, r.exit_code());
  });
  return true;
}

void StandinCalculation::OnExit(const platform::runtime::ChildExit& e) {
  // The process's own exit code is not used: a normal exit without a readable log is still a
  // crash.
  auto [outcome, code] = ReadStatus(folder());
  // Killed by a signal: a crash whatever the log says. Reaped elsewhere (an attached
  // calculation, or another watcher of this process): the status log is all there is.
  if (e.status_known && !e.exited()) {
    outcome = Outcome::kCrash;
    code = 2;
  }
  Finish(outcome, code);
}

void StandinCalculation::Finish(Outcome outcome, int finish_code) {
  {
    std::lock_guard lock(mutex_);
    // The first report wins. The flag and the outcome change under one lock, so whoever sees
    // finished_ also sees the final outcome.
    if (finished_) return;
    finished_ = true;
    outcome_ = outcome;
    finish_code_ = finish_code;
    // Setting -1 in the same step keeps the destructor from closing the number again, and the lock
    // keeps Signal from using it once closed.
    if (pidfd_ >= 0) ::close(std::exchange(pidfd_, -1));
    if (gate_write_ >= 0) ::close(std::exchange(gate_write_, -1));
  }
  if (!running_entry_.empty()) {
    std::error_code ec;
    fs::remove(running_entry_, ec);
  }
  // Each callback runs once, never after its unsubscribe has returned true.
  for (;;) {
    std::unique_lock lock(mutex_);
    if (subscribers_.empty()) break;
    // Taken off the list before the call, so it cannot run twice. The call is made without the
    // lock, which lets a callback use this object's methods, and the token tells
    // UnsubscribeFinished which one is running.
    Subscriber s = std::move(subscribers_.front());
    subscribers_.pop_front();
    delivering_ = s.token;
    delivering_thread_ = std::this_thread::get_id();
    lock.unlock();
    s.cb(finish_code);
    lock.lock();
    delivering_ = 0;
    cv_.notify_all();
  }
  cv_.notify_all();
  const int host = platform::core::HostCode(outcome);
  // The core comes last, after the waiting subscribers have been called.
  if (auto core = core_.lock()) core->Ended(this, guid_, host);
}

std::uint64_t StandinCalculation::SubscribeFinished(platform::core::FinishedCallback cb) {
  if (!cb) return 0;
  std::unique_lock lock(mutex_);
  const std::uint64_t token = next_token_++;
  // A subscriber that comes after the end is called at once on its own thread, before the token is
  // returned. That token is on no list, so unsubscribing it gives false.
  if (finished_) {
    const int code = finish_code_;
    lock.unlock();
    cb(code);
    return token;
  }
  subscribers_.push_back({token, std::move(cb)});
  return token;
}

// True means the callback will not run. False means it has run, is running on this very thread, or
// the token is unknown. A callback that unsubscribes itself does not wait, as it would wait for
// its own return.
bool StandinCalculation::UnsubscribeFinished(std::uint64_t token) {
  std::unique_lock lock(mutex_);
  for (auto it = subscribers_.begin(); it != subscribers_.end(); ++it)
    if (it->token == token) {
      subscribers_.erase(it);
      return true;
    }
  // Running now on another thread: wait until it has returned.
  if (delivering_ == token && delivering_thread_ != std::this_thread::get_id())
    cv_.wait(lock, [&] { return delivering_ != token; });
  return false;
}

bool StandinCalculation::Signal(int sig) {
  std::lock_guard lock(mutex_);
  // False for an engine on a thread, which has no pidfd, and once the calculation has finished.
  if (finished_ || pidfd_ < 0) return false;
  return syscall(SYS_pidfd_send_signal, pidfd_, sig, nullptr, 0) == 0;
}

void StandinCalculation::CloseGate() {
  std::lock_guard lock(mutex_);
  if (gate_write_ >= 0) ::close(std::exchange(gate_write_, -1));
}

// Asks for the stop and returns 0 without waiting for the end, which arrives through Finish.
long StandinCalculation::Stop(int /*mode*/) {
  auto core = core_.lock();
  if (finished()) return 0;
  std::shared_ptr<RemoteRun> remote;
  {
    // The pointer is copied so that the remote stop is called without the lock held.
    std::lock_guard lock(mutex_);
    remote = remote_;
  }
  if (remote) {
    remote->Stop();  // its dispatcher ends the solver there
    return 0;
  }
  if (core && core->options.mode == SolverMode::kInline) {
    control_.stop = true;
  } else {
    Signal(SIGTERM);
  }
  CloseGate();  // a solver waiting at its gate goes on, sees the stop and ends as stopped
  if (core) {
    // A solver may not react to the request, so a kill follows after the grace period. The weak
    // pointer lets the object go in the meantime, and a finished one is left alone.
    std::weak_ptr<StandinCalculation> weak = weak_from_this();
    // The executor's delayed call keeps to its clock; where the main thread takes none, the
    // core's own thread kills after the grace period all the same.
    const bool delayed = core->executor && !core->executor->posting_disabled() &&
                         core->executor->post_delayed(core->options.grace, [weak] {
                           if (auto self = weak.lock(); self && !self->finished()) self->KillNow();
                         }) != 0;
    if (!delayed) core->ScheduleKill(weak, std::chrono::steady_clock::now() + core->options.grace);
  }
  return 0;
}

void StandinCalculation::KillNow() {
  // Both ways are used without asking which applies: a thread has no pidfd to signal, and a child
  // does not see control_.
  control_.kill = true;
  control_.stop = true;
  Signal(SIGKILL);
  CloseGate();
}

long StandinCalculation::WriteIdentity(std::uint8_t* bytes16) const {
  // The caller must provide room for 16 bytes; null gives 2 and writes nothing.
  if (bytes16 == nullptr) return 2;
  const auto b = platform::GuidToBytes(guid_);
  std::memcpy(bytes16, b.data(), b.size());
  return 0;
}

std::shared_ptr<platform::core::IZNQRun> StandinCalculation::CurrentRun() {
  std::lock_guard lock(mutex_);
  // Stays null when the core runs without monitors.
  return run_;
}

boost::signals2::connection StandinCalculation::OnStateChanged(std::function<void()> cb) {
  return state_changed_->connect(std::move(cb));
}

// A suspended process acts on SIGTERM only when resumed, so until then a Stop takes effect only
// through the later SIGKILL. False for an engine on a thread.
bool StandinCalculation::SuspendResume(bool suspend) { return Signal(suspend ? SIGSTOP : SIGCONT); }

bool StandinCalculation::Command(int command) {
  // Command 4, a save during the run, is the only one taken. For a thread the result tells whether
  // it was still running, for a child whether the signal was sent.
  if (command != 4) return false;
  auto core = core_.lock();
  if (core && core->options.mode == SolverMode::kInline) {
    control_.save_now = true;
    return !finished();
  }
  return Signal(SIGUSR1);
}

void StandinCalculation::ReleaseGate() {
  std::lock_guard lock(mutex_);
  // A gate opens once: after the byte it is closed, and a second call or one after Finish does
  // nothing.
  if (gate_write_ < 0) return;
  const char byte = 1;
  if (::write(gate_write_, &byte, 1) != 1) {
    // The reader is gone; closing gives it EOF all the same.
  }
  ::close(std::exchange(gate_write_, -1));
}

bool StandinCalculation::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool StandinCalculation::WaitFinished(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Waits for the flag, which is set before the callbacks run, so some may still be running on
  // return. False means the time ran out.
  return cv_.wait_for(lock, timeout, [&] { return finished_; });
}

Outcome StandinCalculation::outcome() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

int StandinCalculation::finish_code() const {
  std::lock_guard lock(mutex_);
  return finish_code_;
}

}  // namespace standin
