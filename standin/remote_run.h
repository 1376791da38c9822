// A calculation run on another computer through its solver dispatcher: the run's inputs go up to
// the dispatcher's file service, the dispatcher starts its solver with the run's command line,
// and the run is followed through the dispatcher's notices until it ends. The results stay on
// that computer, in the folder the queue copies them back from.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/guid.h"
#include "platform/core/outcome.h"
#include "wire/results_copier.h"

class wire_client;

namespace standin {

/// What a remote run needs to start.
struct RemoteLaunch {
  std::string host;
  int port = 0;
  /// The local run configuration (".xmlconfig"); its folder is the project folder.
  std::filesystem::path config;
  GUID guid{};
  int processors = 1;
};

/// How a remote run ended.
struct RemoteEnd {
  platform::core::Outcome outcome = platform::core::Outcome::kCrash;
  int finish_code = 2;
  /// The run's folder is on the dispatcher's computer, for the results copier to fetch; false
  /// when nothing ran there or the dispatcher is out of reach.
  bool results_remote = false;
  /// Why the run failed on the way (empty when the solver's own status tells).
  std::wstring message;
  /// The cluster job that ran it, when the dispatcher submits its launches to a cluster; else 0.
  int job_id = 0;
};

/// Time limits of a remote run.
struct RemoteRunTimings {
  /// One answer of the dispatcher (uploads included: per request).
  std::chrono::milliseconds reply{30000};
  /// How long a lost dispatcher is sought again before the run counts as failed.
  std::chrono::milliseconds reconnect{10000};
};
/// The limits every remote run takes from now on (tests shorten them). The environment's
/// TARNWELL_STANDIN_RECONNECT_MS sets the reconnect window at start.
void SetRemoteRunTimings(const RemoteRunTimings& timings);
RemoteRunTimings GetRemoteRunTimings();

/// How a remote run's results are copied back: attempts again after a refused or lost
/// connection, from 1 s up to 4 s apart, and gives up after 8 failures in a row (about half a
/// minute), so that a dispatcher lost for good fails the row, which can be run again, instead of
/// holding it for the queue's hour.
remote_results_copier::copier_options RemoteCopyBackOptions();

class RemoteRun : public std::enable_shared_from_this<RemoteRun> {
 public:
  using EndHandler = std::function<void(const RemoteEnd&)>;

  /// Uploads the run's inputs, subscribes to the dispatcher's notices and asks it to launch the
  /// solver; then follows the run on a thread of its own and calls `on_end` once when it has
  /// ended. Null, with the reason in `failure`, when no solver was launched; nothing is then
  /// left on the dispatcher's computer that this call put there.
  static std::shared_ptr<RemoteRun> Launch(const RemoteLaunch& what, EndHandler on_end, RemoteEnd& failure);
  /// Follows a run that another process launched on the dispatcher at (host, port) under
  /// `guid`, found there by its run configuration; null with the reason in `error` when the
  /// dispatcher cannot be reached or holds no such run.
  static std::shared_ptr<RemoteRun> Connect(const std::string& host, int port, const GUID& guid, EndHandler on_end,
                                            std::wstring& error);
  ~RemoteRun();
  RemoteRun(const RemoteRun&) = delete;
  RemoteRun& operator=(const RemoteRun&) = delete;

  /// Asks the dispatcher to end the solver; the end is reported as usual.
  void Stop();
  /// Stops following: `on_end` is not called after this returns.
  void Close();
  /// The run's folder below the dispatcher's results folder ('/' separators).
  const std::wstring& remote_folder() const { return remote_; }
  /// The dispatcher has started the solver (it may have ended since).
  bool running() const { return running_.load(); }

 private:
  RemoteRun(RemoteLaunch what, EndHandler on_end);
  void Follow();
  bool Resubscribe(bool& ended);
  bool StartFollowing();
  bool SendStop();
  RemoteEnd ReadEnd();
  /// A file of the dispatcher's results folder through its file service, empty when it cannot
  /// be had or is larger than max_bytes; with `tail_up_to` above max_bytes, a larger file (up
  /// to that size) gives its last max_bytes instead, from its first whole line.
  std::string FetchFile(const std::wstring& path, std::uint64_t max_bytes, std::uint64_t tail_up_to = 0);
  /// What the dispatcher's own log says of this run: its last problem about the client, or
  /// the end of its cluster job ("job N ended (STATE ...)"); empty when it says nothing.
  /// With `connection_port`, the dispatcher's refusal of the connection from that local port
  /// counts too ("[connection:PORT@...] launch refused: ...").
  std::string DispatcherSays(std::string* job_state = nullptr, int connection_port = 0);
  std::wstring Where() const;
  /// Waits up to `d` unless the run is closed meanwhile; false when closed.
  bool Pause(std::chrono::milliseconds d);

  const RemoteLaunch what_;
  std::wstring remote_;
  EndHandler on_end_;
  std::shared_ptr<wire_client> monitor_, service_;  // the follower's own, once it runs
  std::atomic<bool> running_{false};
  std::atomic<int> job_id_{0};
  std::atomic<bool> stop_asked_{false};
  bool stop_sent_ = false;

  std::mutex mutex_;
  std::condition_variable cv_;
  bool closing_ = false;
  std::thread follower_;
};

}  // namespace standin
