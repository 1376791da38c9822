// The cluster launch queue (run mode 4): every launch becomes one batch job of the cluster's
// workload manager, followed by polling until it runs (the solver is then expected to
// connect back) and until it ends. The job list survives restarts, so that every job is
// still followed and each end is reported once.
//
// How the queue maps onto the workload manager's commands (all run as argv arrays, no shell):
//  - a launch          -> `sbatch --parsable --job-name=VELTRA [<name>] --comment=tarnwell:<GUID>
//                         --chdir=<results> --output=<results>/cluster-%j.out
//                         --export=ALL,TARNWELL_CLIENT_GUID=<GUID> --nodes=1 --ntasks=1
//                         [--cpus-per-task=<cores>] [--uid=<user>] <template options>
//                         <job options> <results>/dispatcher_job.sh <solver_program> <args...>`;
//                         the fixed script only execs its arguments, so the job's argv is the
//                         solver program followed by the launch's command line split into
//                         arguments (the same split as the local launcher's).
//  - job options file  -> the file named by `cluster_job_options`, taken only from the
//                         dispatcher's configuration folder (`cluster_config_folder`); one sbatch
//                         long option per line ("--time=2:00:00"), blank and '#' lines skipped.
//  - project options   -> "job.options" in the folder of the launch's /config: file, read only
//                         when that folder lies below the results folder; it may ask only for
//                         the job's needs (time, memory, partition, ...), never a path or a user;
//                         it takes the template's place, the job options above still come last.
//  - job template      -> `cluster_job_template`: "<template>.options" in the configuration
//                         folder when it exists (same format), else the partition of that name.
//  - job states        -> `squeue --noheader --states=all --user=<user> --format=%i|%T|%k`
//                         every `cluster_poll_interval` ms (default 5000), and soon after a
//                         submit, a start or a cancel, then at 250 ms doubled up to it: waiting (PENDING, CONFIGURING,
//                         REQUEUED, ...), running (RUNNING, COMPLETING, SUSPENDED, ...), ended
//                         (COMPLETED, FAILED, CANCELLED, TIMEOUT, ...); one of our jobs that
//                         the controller no longer lists (after MinJobAge) is looked up:
//  - end state         -> `sacct --jobs=<id> --allocations --format=JobIDRaw,State,ExitCode`
//                         where accounting is kept, else `scontrol --oneliner show job <id>`,
//                         else the job has ended in an unknown state; the log line of the
//                         end names the state, its exit code and its source. A lookup that
//                         still says waiting or running keeps the job followed, at most
//                         `kMaxUnlistedPolls` polls in a row while the listing lacks it.
//  - cancellation      -> `scancel <job id>`; the job is reported ended once the poll sees it end.
//  - the job's user    -> always the dispatcher's own user; a dispatcher running as root needs
//                         `cluster_user` and submits with --uid, never a name from the client.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "remote/dispatcher/launch_queue.h"
#include "remote/dispatcher/slurm_tool.h"

/// Everything the cluster queue takes from the settings, read once at start.
struct cluster_config {
  std::string results_folder;
  std::string config_folder;
  std::string solver_program;
  std::string job_template;
  std::string job_options;
  std::string run_as_user;  // `cluster_user`: only used (and then needed) when running as root
  unsigned effective_uid = 0;
  std::chrono::milliseconds poll_interval{5000};
  std::chrono::milliseconds tool_limit{30000};
  int max_log_size = 64;
  /// The configuration from the dispatcher's settings.
  static cluster_config from_settings();
};

/// Where a job is, as the queue sees it.
enum class cluster_job_state { waiting, running, ended };
/// The queue's view of one workload-manager state name (unknown names count as waiting).
cluster_job_state map_cluster_state(const std::string& name);
/// The job name of a launch: "VELTRA [" + name + "]", control characters dropped.
std::string cluster_job_name(const std::wstring& name);
/// The state and exit code ("3:0") of job `id` in the output of `sacct --noheader --parsable2
/// --format=JobIDRaw,State,ExitCode`; false when that job is not in it. "CANCELLED by 0" gives
/// "CANCELLED".
bool parse_sacct_state(const std::string& out, std::int32_t id, std::string& state, std::string& exit_code);
/// The same from the output of `scontrol --oneliner show job <id>`.
bool parse_scontrol_state(const std::string& out, std::int32_t id, std::string& state,
                          std::string& exit_code);
/// The job id that `sbatch --parsable` printed ("<id>" or "<id>;<cluster>"); 0 when it printed none.
std::int32_t parse_sbatch_job_id(const std::string& out);
/// The lines of `squeue --format=%i|%T|%k` as job states by job id and job ids by comment.
void parse_squeue_listing(const std::string& out, std::unordered_map<std::int32_t, std::string>& states,
                          std::unordered_map<std::string, std::int32_t>& by_comment);
/// Polls in a row that a job may be missing from the listing while its lookup still says it
/// waits or runs, before it counts as ended.
constexpr int kMaxUnlistedPolls = 5;
/// Reads an options file: one long option per line. False (with `error`) when it cannot be
/// read or holds something else, or an option that would choose the job's user.
bool read_cluster_options(const std::string& path, std::vector<std::string>& options, std::string& error);
/// The per-project job options file of a launch: the folder of its "/config:" file with
/// "job.options" appended directly; empty when the line names no configuration file.
std::string project_job_options_path(const std::wstring& command_line);
/// Reads a project's options file, only when it lies below `results_folder` (no link may lead
/// out) and holds only options about the job's needs (time, memory, partition, ...). A file
/// that does not exist gives no options and true.
bool read_project_options(const std::string& results_folder, const std::string& path,
                          std::vector<std::string>& options, std::string& error);

class launch_queue_cluster : public launch_queue {
 public:
  /// Checks the user rules, the option files and that the controller answers; throws
  /// std::runtime_error (with the reason) when launches could not work. Loads the job list.
  launch_queue_cluster(boost::asio::io_context& io, cluster_config config);
  ~launch_queue_cluster() override;
  /// Stores the callbacks and starts polling on the I/O context.
  void set_callbacks(start_callback start, died_callback died) override;
  /// Submits the launch (asynchronously); queued, or refused when no solver is configured.
  push_result push(const client_launch_data& d) override;
  void release_cores(int) override {}
  /// Takes a waiting launch out and cancels its job (also one that sbatch is still making).
  /// The caller reports the removal, so the job's later end is not reported again.
  bool remove(const GUID& client) override;
  /// Cancels the job of a running launch; its end comes through the died callback.
  bool terminate(const GUID& client) override;
  /// True while the launch waits (submitting or waiting in the cluster).
  bool contains(const GUID& client) override;
  bool rearrange(const GUID&, const GUID&) override { return false; }
  /// Waiting launches only; running jobs are the task store's.
  void for_each(const std::function<void(const client_launch_data&)>& f) override;
  std::size_t size() override;
  int reserve_cores(int) override { return 0; }
  /// The job id of a launch (0 while not submitted, -1 when unknown).
  int job_id(const GUID& client);
  /// As job_id, and a job that has ended is remembered for a while (its start may be reported
  /// after its end was seen); 0 when none is known.
  int job_of(const GUID& client) override;
  /// The sbatch arguments (after the program name) for a launch; throws std::runtime_error
  /// when an options file is missing or unsound.
  std::vector<std::string> submit_arguments(const client_launch_data& d) const;

 private:
  enum class phase : std::int32_t { submitting = 0, waiting = 1, running = 2, withdrawn = 3 };
  struct job {
    client_launch_data launch;
    std::int32_t id = 0;
    phase state = phase::submitting;
    bool in_flight = false;         // sbatch running for it
    bool withdrawn = false;         // taken out by remove: its end is not reported
    std::uint64_t known_since = 0;  // poll number from which the controller must list it
    bool looking_up = false;        // its end state is being asked for
    int unlisted = 0;               // polls in a row that did not list it
  };
  void record(const job& j);  // mutex held
  void erase_record(const GUID& g);
  std::vector<journal_record> snapshot();
  void submit(const GUID& g);
  void submitted(const GUID& g, const tool_result& r);
  void arm_poll();
  /// Polls soon and then again at growing intervals (250 ms, doubled up to the poll
  /// interval): after a submit, a start and a cancel a job's next change is seen at once,
  /// while a long job costs the controller one listing per poll interval. Posted to the loop.
  void hurry();
  void poll();
  void polled(std::uint64_t seq, const tool_result& r);
  void cancel_job(std::int32_t id);
  void look_up_end(const GUID& g, std::int32_t id);
  void looked_up(const GUID& g, std::int32_t id, const std::string& state, const std::string& exit_code,
                 const char* source);
  /// Takes an ended job out (mutex held); true when its end is to be reported. A job never
  /// seen running is added to `starts`, to be reported running before its end.
  bool end_job(const GUID& g, const std::string& how, std::vector<client_launch_data>* starts = nullptr);
  void report_start(const client_launch_data& d);
  std::string user_name() const;

  boost::asio::io_context& io_;
  cluster_config config_;
  std::vector<std::string> template_options_;
  std::vector<std::string> job_options_;
  std::string script_;
  std::mutex mutex_;
  std::unordered_map<GUID, job, guid_utils::hash, guid_utils::equal> jobs_;
  // The ids of the jobs that ended last, newest at the back (a few hundred are kept).
  std::deque<std::pair<GUID, std::int32_t>> ended_ids_;
  persistent_journal journal_;
  start_callback start_;
  died_callback died_;
  boost::asio::steady_timer timer_;
  bool polling_ = false;
  int hurry_step_ = -1;  // the next fast poll's step, -1: none (loop thread only)
  bool first_poll_done_ = false;
  std::uint64_t poll_seq_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
