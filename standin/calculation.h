// A calculation of the stand-in core: one object with the three faces its callers use (the
// study's control operations, the remote-run calculation, the monitor's agent). It runs the
// solver as a child process (spawn mode) or on a worker thread (inline mode).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <thread>


#include "platform/core/core_interfaces.h"
#include "standin/solver/engine.h"

namespace platform::runtime {
struct ChildExit;
}

namespace standin {

struct CoreShared;
class StandinRun;
class RemoteRun;
struct RemoteEnd;

/// One calculation. Its finished callbacks run once, on the child watcher's thread (the worker
/// thread inline); the core's finished handler runs on the main thread.
class StandinCalculation : public platform::core::IZNQCalculation,
                           public platform::core::IZNQCalculationControl,
                           public platform::core::IZNQCalculationAgent,
                           public std::enable_shared_from_this<StandinCalculation> {
 public:
  StandinCalculation(std::weak_ptr<CoreShared> core, std::filesystem::path config, const GUID& identity);
  ~StandinCalculation() override;

  // remote-run face
  bool Start() override;
  void Activate() override { activations_.fetch_add(1); }
  /// For a run on another computer, its dispatcher's port and host while the results wait there
  /// (0 and empty once the run has failed without leaving results there).
  int GetPort() const override { return port_.load(); }
  std::wstring GetHost() const override;
  GUID GetGuid() const override { return guid_; }
  std::uint64_t SubscribeFinished(platform::core::FinishedCallback cb) override;
  bool UnsubscribeFinished(std::uint64_t token) override;
  int GetSolverProcessId() const override { return pid_.load(); }
  /// For a calculation made without a run configuration: takes `config` (it must lie below the
  /// allowed folders) and its identity from it, then starts; 0 when started. With a host and a
  /// port the run goes to that computer's dispatcher (remote_run.h).
  long Start(const std::wstring& config, int processors, bool capture, bool solver, bool continue_run,
             const std::string& host, int port) override;
  /// Binds this object to the running solver `pid` of another core (its folder's status log
  /// gives the outcome); false when that process is gone or runs something else.
  bool Attach(int pid);
  /// Binds this object to the run `GetGuid()` on the dispatcher at (host, port); false when the
  /// dispatcher cannot be reached or holds no such run.
  bool AttachRemote(const std::string& host, int port);
  /// Runs this calculation (made with its run configuration) on another computer through its
  /// dispatcher at (host, port), and brings the results back into the project folder before its
  /// end is reported (checked file by file; the remote folder then goes). False when nothing
  /// was launched; the calculation has then ended already when the dispatcher gave a reason.
  bool StartOnComputer(const std::string& host, int port, int processors);

  // study face
  long Stop(int mode) override;
  long Follow() override {
    follows_.fetch_add(1);
    return 0;
  }
  long WriteIdentity(std::uint8_t* bytes16) const override;

  // monitor agent face
  std::shared_ptr<platform::core::IZNQRun> CurrentRun() override;
  boost::signals2::connection OnStateChanged(std::function<void()> cb) override;
  bool SuspendResume(bool suspend) override;
  bool Command(int command) override;

  /// Lets a solver held at its gate write its results.
  void ReleaseGate();
  /// Ends the solver at once (SIGKILL; inline: the end of a hang).
  void KillNow();
  /// True once the calculation has ended and its outcome is known.
  bool finished() const;
  /// Blocks until finished or the timeout passes; true when finished.
  bool WaitFinished(std::chrono::milliseconds timeout) const;
  /// The outcome (valid once finished).
  platform::core::Outcome outcome() const;
  /// The finish code (valid once finished).
  int finish_code() const;
  /// Why a remote run failed on the way; empty otherwise.
  std::wstring remote_error() const;
  /// The project folder the calculation runs in.
  std::filesystem::path folder() const { return config_.parent_path(); }

 private:
  struct Subscriber {
    std::uint64_t token;
    platform::core::FinishedCallback cb;
  };
  bool StartRemote(const std::string& host, int port, int processors);
  void FinishRemote(const RemoteEnd& end);
  /// Copies a remote run's results back (StartOnComputer); the end as it then stands.
  RemoteEnd FetchResults(RemoteEnd end);
  bool StartSpawn();
  bool StartInline();
  void OnExit(const platform::runtime::ChildExit& exit);
  void Finish(platform::core::Outcome outcome, int finish_code);
  bool Signal(int sig);
  void CloseGate();

  std::weak_ptr<CoreShared> core_;
  std::filesystem::path config_;
  GUID guid_;
  std::atomic<int> pid_{0};
  std::atomic<int> activations_{0}, follows_{0};

  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  bool started_ = false;
  bool attached_ = false;
  bool finished_ = false;
  platform::core::Outcome outcome_ = platform::core::Outcome::kCrash;
  int finish_code_ = 2;
  int pidfd_ = -1;
  int gate_write_ = -1;
  std::uint64_t next_token_ = 1;
  std::list<Subscriber> subscribers_;
  std::uint64_t delivering_ = 0;  // token whose callback runs now
  std::thread::id delivering_thread_;
  std::filesystem::path running_entry_;

  std::shared_ptr<StandinRun> run_;
  struct StateSignal;  // defined where it fires, so that the core's users do not load the signals library
  std::unique_ptr<StateSignal> state_changed_;  // fired on the main thread

  // remote mode
  std::atomic<int> port_{0};
  std::string host_;           // under mutex_
  std::wstring remote_error_;  // under mutex_
  std::shared_ptr<RemoteRun> remote_;
  bool fetch_results_ = false;  // set before the run starts

  EngineControl control_;  // inline mode
  std::thread worker_;
};

}  // namespace standin
