// The dispatcher's cluster queue (run mode 4) next to `sbatch --wait`, the tool a user would
// pick instead, on the same cluster and the same one-second job: the time from submission
// until the job runs and from its end until the client hears of it, for 1 and 20 jobs at
// poll periods of 1 and 5 s. Needs a cluster that answers (SLURM_CONF, e.g. the one of
// tools/slurm-one-node.sh); without one, run as root it starts a one-node cluster of its own and
// stops it at the end, else every row is skipped with a message.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "bench/common/bench_support.h"
#include "bench/dispatcher/one_node_cluster.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "wire/settings.h"
#include "remote/dispatcher/slurm_tool.h"
#include "wire/client_lib.h"

using namespace ZNQCoreMessageUtils;
namespace fs = std::filesystem;

namespace {

constexpr double kJobSeconds = 1.0;

fs::path work() {
  static fs::path p = [] {
    const fs::path made = bench::MakeScratchFolder("cluster-bench-");
    ::chmod(made.c_str(), 0755);
    fs::create_directories(made / "results");
    ::chmod((made / "results").c_str(), 0755);
    // The job both sides run: stamps its start and end (seconds since the epoch).
    const fs::path job = made / "job.sh";
    std::ofstream(job) << "#!/bin/sh\ndate +%s.%N > \"start-$TARNWELL_CLIENT_GUID\"\nsleep " << kJobSeconds
                       << "\ndate +%s.%N > \"end-$TARNWELL_CLIENT_GUID\"\n";
    ::chmod(job.c_str(), 0755);
    return made;
  }();
  return p;
}

double now_s() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A stamp the job wrote, or -1 when it is not there (yet).
double stamp(const std::string& kind, const std::string& key) {
  std::ifstream in(work() / "results" / (kind + "-" + key));
  double t = -1;
  if (!(in >> t)) return -1;
  return t;
}

const char* no_cluster() {
  static const char* why = []() -> const char* {
    if (!std::getenv("SLURM_CONF")) return "SLURM_CONF is not set (start tools/slurm-one-node.sh)";
    if (!run_tool({"sinfo", "--noheader"}, std::chrono::seconds(10)).ok())
      return "no cluster controller answers";
    return nullptr;
  }();
  return why;
}

std::string user() {
  const passwd* p = ::getpwuid(::geteuid());
  return p ? p->pw_name : "root";
}

// A dispatcher in run mode 4 with a monitor connection.
struct cluster_dispatcher {
  pid_t pid = -1;
  int port = 0;
  wire_client monitor;
  explicit cluster_dispatcher(int poll_ms) {
    port = bench::FreeLoopbackPort();
    pid = bench::SpawnQuiet(
        {std::string(TARNWELL_BINARY_DIR) + "/bin/dispatcher"},
        {"run_mode=4", "cluster_user=" + user(), "cluster_poll_interval=" + std::to_string(poll_ms),
         "PathForStandAloneResults=" + (work() / "results").string(),
         "PortForStandAloneSolver=" + std::to_string(port),
         "TARNWELL_LOG_FILE=" + (work() / "dispatcher.log").string(),
         "TARNWELL_REGISTRY_DIR=" + (work() / "registry").string(),
         "solver_program=" + (work() / "job.sh").string()});
    for (int i = 0; i < 250; ++i) {
      if (monitor.connect("127.0.0.1", port)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    DispatcherConnectToExisting m{dispatcher_settings::service_client_guid(), L"", L""};
    monitor.send(29, m);
    wire_frame f;
    monitor.receive(f);
    monitor.send_empty(57);
    monitor.receive(f);
  }
  ~cluster_dispatcher() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

struct job_times {
  double submitted = 0, started_notice = -1, ended_notice = -1;
};

// Sums of the mean seconds per job over the iterations of one row.
struct means {
  double to_start = 0, start_notice = 0, end_to_notice = 0;
  int rounds = 0, noticed_rounds = 0, unseen = 0;
  // Adds one round; the jobs' own start and end come from their stamp files.
  void add(const std::map<std::string, job_times>& jobs) {
    double a = 0, b = 0, c = 0;
    int noticed = 0;
    for (const auto& [key, t] : jobs) {
      a += stamp("start", key) - t.submitted;
      // A job that starts and ends between two polls is never seen running.
      if (t.started_notice >= 0) {
        b += t.started_notice - t.submitted;
        ++noticed;
      } else {
        ++unseen;
      }
      c += t.ended_notice - stamp("end", key);
    }
    const double n = static_cast<double>(jobs.size());
    to_start += a / n;
    if (noticed > 0) {
      start_notice += b / noticed;
      ++noticed_rounds;
    }
    end_to_notice += c / n;
    ++rounds;
  }
  void report(benchmark::State& state, bool notices) const {
    if (rounds == 0) return;
    state.counters["submit_to_running_s"] = to_start / rounds;
    state.counters["end_to_notice_s"] = end_to_notice / rounds;
    if (notices && noticed_rounds > 0)
      state.counters["submit_to_running_notice_s"] = start_notice / noticed_rounds;
    if (notices) state.counters["never_seen_running"] = unseen;
  }
};

// args: poll period in seconds, jobs.
void BM_ClusterQueue(benchmark::State& state) {
  if (const char* why = no_cluster()) {
    state.SkipWithError(why);
    return;
  }
  cluster_dispatcher d(static_cast<int>(state.range(0) * 1000));
  const int n = static_cast<int>(state.range(1));
  means m;
  for (auto _ : state) {
    std::map<std::string, job_times> jobs;
    std::map<std::string, std::string> key_of;  // client GUID text -> job key
    std::vector<std::unique_ptr<wire_client>> clients;
    for (int i = 0; i < n; ++i) {
      const GUID g = platform::NewGuid();
      const std::string key = guid_to_string(g);
      jobs[key].submitted = now_s();
      auto c = std::make_unique<wire_client>();
      if (!c->connect("127.0.0.1", d.port)) {
        state.SkipWithError("the dispatcher did not start");
        return;
      }
      DispatcherCreateNew_t<28> launch{L"bench", {g, L"bench", L"", 0, 0}, L""};
      c->send(28, launch);
      wire_frame f;
      c->receive(f);
      clients.push_back(std::move(c));
    }
    int ended = 0;
    wire_frame f;
    while (ended < n) {
      if (!d.monitor.receive(f, 120000)) {
        state.SkipWithError("no notice from the dispatcher within 120 s");
        return;
      }
      GUID g{};
      if (f.id == 58) {
        dispatcher_client_info info;
        decode(f, info);
        g = info.client;
      } else if (f.id == 59) {
        dispatcher_transfer_guid<59> t;
        decode(f, t);
        g = t.client;
      } else {
        continue;
      }
      auto it = jobs.find(guid_to_string(g));
      if (it == jobs.end()) continue;
      if (f.id == 58) it->second.started_notice = now_s();
      if (f.id == 59 && it->second.ended_notice < 0) {
        it->second.ended_notice = now_s();
        ++ended;
      }
    }
    m.add(jobs);
  }
  m.report(state, true);
}

// The peer: one `sbatch --wait` per job, all at once.
void BM_SbatchWait(benchmark::State& state) {
  if (const char* why = no_cluster()) {
    state.SkipWithError(why);
    return;
  }
  const int n = static_cast<int>(state.range(0));
  static int round = 0;
  means m;
  for (auto _ : state) {
    std::map<std::string, job_times> jobs;
    std::map<pid_t, std::string> waiting;
    ++round;
    for (int i = 0; i < n; ++i) {
      const std::string key = "peer-" + std::to_string(round) + "-" + std::to_string(i);
      jobs[key].submitted = now_s();
      const pid_t pid = bench::SpawnQuiet({"sbatch", "--wait", "--quiet", "--job-name=peer",
                                           "--chdir=" + (work() / "results").string(), "--output=/dev/null",
                                           "--export=ALL,TARNWELL_CLIENT_GUID=" + key, "--nodes=1",
                                           "--ntasks=1", (work() / "job.sh").string()});
      if (pid > 0) waiting[pid] = key;
    }
    while (!waiting.empty()) {
      int status = 0;
      const pid_t pid = ::waitpid(-1, &status, 0);
      if (pid < 0) break;
      auto it = waiting.find(pid);
      if (it == waiting.end()) continue;
      jobs[it->second].ended_notice = now_s();
      waiting.erase(it);
    }
    m.add(jobs);
  }
  m.report(state, false);
}

BENCHMARK(BM_ClusterQueue)
    ->ArgNames({"poll_s", "jobs"})
    ->Args({1, 1})
    ->Args({1, 20})
    ->Args({5, 1})
    ->Args({5, 20})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SbatchWait)
    ->ArgNames({"jobs"})
    ->Arg(1)
    ->Arg(20)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Without a cluster, root gets a one-node cluster of its own for the run.
  bench::OneNodeCluster one_node;
  if (const char* why = no_cluster()) std::printf("cluster_bench: skipped: %s\n", why);
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_ClusterQueue", "BM_SbatchWait"}, bench::kMinRounds)) return 1;
  std::printf("\ndispatcher / sbatch --wait, mean seconds per job (below 1: the dispatcher is quicker):\n");
  for (int poll : {1, 5})
    for (int jobs : {1, 20}) {
      const std::string ours = "BM_ClusterQueue/poll_s:" + std::to_string(poll) + "/jobs:" + std::to_string(jobs) +
                               "/iterations:2/real_time";
      const std::string peer = "BM_SbatchWait/jobs:" + std::to_string(jobs) + "/iterations:2/real_time";
      for (const char* what : {"submit_to_running_s", "end_to_notice_s"})
        if (reporter.Find(ours) && reporter.Find(peer))
          bench::PrintSpread("  poll " + std::to_string(poll) + " s, " + std::to_string(jobs) + " jobs, " + what,
                             bench::SpreadOf(bench::CounterRatios(reporter, ours, peer, what)), "none");
    }
  benchmark::Shutdown();
  bench::RemoveScratchFolder(work());
  return 0;
}
