// Process launchers: `process_launcher` starts the configured solver program for a client
// (fork and execve of an argv array, never a shell), watches its processes through pidfds on a
// thread of its own and reports each end once by client GUID. Its process list lives in the
// journal "dispatcher_pid" with each process's start time, so that a restarted dispatcher
// adopts the solvers still running and reports those that ended, and a reused pid never
// passes for a live solver. `dummy_launcher` launches nothing.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/guid.h"
#include "remote/dispatcher/persistent_journal.h"

/// Abstract launcher.
class client_launcher {
 public:
  using ended_callback = std::function<void(const GUID& client)>;
  /// Starts the solver for `client` with the arguments of `command_line`; `committed` runs
  /// once the launch is durably recorded, before the process exists. A launch that cannot
  /// start is reported through the end callback before this returns.
  virtual void launch(const GUID& client, const std::wstring& command_line,
                      const std::function<void()>& committed = {}) = 0;
  /// Installs the end callback, adopts or reports the processes of the previous run.
  virtual void start(ended_callback on_ended) = 0;
  /// Ends the client's process; true when one was found and signalled.
  virtual bool terminate(const GUID& client) = 0;
  virtual void suspend(const GUID& client) = 0;
  virtual void resume(const GUID& client) = 0;
  virtual ~client_launcher() = default;
  // The launcher's own questions and its end follow the five operations.
  /// True when a process of the client is recorded.
  virtual bool knows(const GUID& client) = 0;
  /// True when the client's launch was in the launcher's store when this run began (it has
  /// been adopted, made again or reported ended since): a queue must not start it again.
  virtual bool recorded_at_start(const GUID&) { return false; }
  /// Whether this launcher can start processes at all.
  virtual bool can_launch() const = 0;
  /// Why a launch made now could not start a solver (no program configured); empty when it
  /// could.
  virtual std::string launch_refusal() const { return {}; }
  /// Ends the reporting of process ends: once this returns the end callback is not called.
  virtual void stop() {}
};

class dummy_launcher : public client_launcher {
 public:
  void launch(const GUID&, const std::wstring&, const std::function<void()>&) override {}
  void start(ended_callback) override {}
  bool terminate(const GUID&) override { return false; }
  void suspend(const GUID&) override {}
  void resume(const GUID&) override {}
  bool knows(const GUID&) override { return false; }
  bool can_launch() const override { return false; }
};

/// One started process: client, pid (0 while the launch is being made) and the kernel's
/// start time of the process in clock ticks since boot.
struct client_pid {
  GUID client{};
  std::int32_t pid = 0;
  std::uint64_t start_time = 0;
  std::wstring command_line;  // kept so that a launch cut short by a crash can be made again
};

/// Splits a solver command line into arguments: blanks separate, double quotes group (and
/// are removed), single quotes group (and are kept, as in /user:'a b').
std::vector<std::string> split_command_line(const std::string& line);

class process_launcher : public client_launcher {
 public:
  /// `program` is the solver executable (empty: every launch is refused).
  process_launcher(const std::string& folder, const std::string& program, int max_log_size);
  ~process_launcher() override;
  void launch(const GUID& client, const std::wstring& command_line,
              const std::function<void()>& committed = {}) override;
  void start(ended_callback on_ended) override;
  bool terminate(const GUID& client) override;
  void suspend(const GUID& client) override;
  void resume(const GUID& client) override;
  bool knows(const GUID& client) override;
  bool recorded_at_start(const GUID& client) override;
  bool can_launch() const override { return true; }
  std::string launch_refusal() const override {
    return program_.empty() ? "no solver program is configured (setting solver_program)" : std::string();
  }
  void stop() override;
  std::size_t running();

 private:
  struct entry {
    client_pid rec;
    int pidfd = -1;
  };
  void watch_processes();
  // The process behind `pidfd` has ended: its entry goes, recorded; true (and its client in
  // `ended`) when it was one of ours.
  bool reap_exited(int pidfd, GUID& ended);
  void spawn(const GUID& client);  // mutex held; the client's entry is recorded
  bool has_marker(const GUID& client) const;
  void drop_marker(const GUID& client);
  void record_change(std::int32_t op, const client_pid& rec,
                     const std::function<void()>& visible = {});  // mutex held
  std::vector<journal_record> snapshot();                         // mutex held
  bool signal(const GUID& client, int sig);
  void report(const GUID& client);

  std::string program_;
  std::string run_folder_;  // one empty file per launch whose process passed its gate
  persistent_journal journal_;
  std::mutex mutex_;
  std::vector<entry> entries_;
  std::vector<GUID> seen_;  // recorded when this run began
  ended_callback on_ended_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

/// Start time of a process (field 22 of /proc/pid/stat); 0 when it does not exist or ends
/// while it is read.
std::uint64_t process_start_time(int pid);
/// Field 22 of the text of a /proc/pid/stat; 0 for a short or malformed text.
std::uint64_t start_time_from_stat(const std::string& text);
