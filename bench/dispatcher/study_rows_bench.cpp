// The 3x3 design's rows on the cluster through study-batch and the dispatcher (run mode 4),
// beside the same rows solved here by study-batch, and beside `sbatch --wait` of the same
// solver command lines, three at a time as the study runs them: the cost the study and the
// dispatcher add over the cluster itself. Each side solves nine rows, checked by their results.
// Needs a cluster that answers (SLURM_CONF, e.g. the one of tools/slurm-one-node.sh); without
// one, run as root it starts a one-node cluster of its own and stops it at the end, else the
// cluster rows are skipped with a message.
#include <benchmark/benchmark.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "bench/common/bench_support.h"
#include "bench/dispatcher/one_node_cluster.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "remote/dispatcher/slurm_tool.h"
#include "wire/client_lib.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr int kRows = 9;
constexpr int kAtOnce = 3;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path Work() {
  static fs::path p = [] {
    const fs::path made = bench::MakeScratchFolder("study-rows-bench-");
    ::chmod(made.c_str(), 0755);
    fs::create_directories(made / "results");
    ::chmod((made / "results").c_str(), 0755);
    fs::create_directories(made / "run");
    ::chmod((made / "run").c_str(), 0700);
    return made;
  }();
  return p;
}

const char* NoCluster() {
  static const char* why = []() -> const char* {
    if (!std::getenv("SLURM_CONF")) return "SLURM_CONF is not set (start tools/slurm-one-node.sh)";
    if (!run_tool({"sinfo", "--noheader"}, std::chrono::seconds(10)).ok()) return "no cluster controller answers";
    return nullptr;
  }();
  return why;
}

std::string User() {
  const passwd* p = ::getpwuid(::geteuid());
  return p ? p->pw_name : "root";
}

fs::path Bin(const char* name) { return fs::path(TARNWELL_BINARY_DIR) / "bin" / name; }

// The dispatcher of the cluster side, started once.
struct ClusterDispatcher {
  pid_t pid = -1;
  int port = 0;
  ClusterDispatcher() {
    port = bench::FreeLoopbackPort();
    pid = bench::SpawnQuiet({Bin("dispatcher").string()},
                            // As the README sets it up: the dispatcher logs into its results folder
                            // (oxudispatcher.log, where a row's reason is read from) and keeps
                            // its default link check.
                            {"run_mode=4", "cluster_user=" + User(),
                             "PathForStandAloneResults=" + (Work() / "results").string(),
                             "PortForStandAloneSolver=" + std::to_string(port),
                             "TARNWELL_REGISTRY_DIR=" + (Work() / "registry").string(),
                             "solver_program=" + Bin("standin-solver").string()});
    wire_client probe;
    for (int i = 0; i < 250 && !probe.connect("127.0.0.1", port); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~ClusterDispatcher() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

std::unique_ptr<ClusterDispatcher>& DispatcherSlot() {
  static std::unique_ptr<ClusterDispatcher> d;
  return d;
}

ClusterDispatcher& Dispatcher() {
  if (!DispatcherSlot()) DispatcherSlot() = std::make_unique<ClusterDispatcher>();
  return *DispatcherSlot();
}

// A fresh copy of the heatsink document.
fs::path FreshDocument(const std::string& name) {
  const fs::path doc = Work() / name;
  std::error_code ec;
  fs::remove_all(doc, ec);
  fs::copy(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink", doc, fs::copy_options::recursive);
  return doc;
}

// One study-batch run; the rows it solved (with their results in their folders), -1 on failure.
int RunStudy(const fs::path& doc, const fs::path& study, bool remote) {
  const fs::path out = Work() / "summary.json";
  const pid_t pid = bench::SpawnQuiet({Bin("study-batch").string(), "run", "--document", doc.string(), "--study",
                                       study.string(), "--max-solvers", std::to_string(kAtOnce)},
                                      {"XDG_RUNTIME_DIR=" + (Work() / "run").string()}, out.string());
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const Json summary = Json::parse(ReadAll(out), nullptr, false);
  if (!summary.is_object()) return -1;
  int solved = 0;
  for (const auto& row : summary["rows"]) {
    const bool there = row.contains("computer") && row["computer"].value("jobId", 0) > 0;
    if (row.value("statusText", "") == "Solved" && (!remote || there) &&
        fs::is_regular_file(fs::path(row.value("folder", "")) / "project_results.xml"))
      ++solved;
  }
  return solved;
}

void BM_StudyRowsOnTheCluster(benchmark::State& state) {
  if (const char* why = NoCluster()) {
    state.SkipWithError(why);
    return;
  }
  const int port = Dispatcher().port;
  std::string text = ReadAll(fs::path(TARNWELL_SOURCE_DIR) / "examples/studies/doe-3x3-remote.qjps");
  const std::string from = "<Port value=\"30951\"/>";
  text.replace(text.find(from), from.size(), "<Port value=\"" + std::to_string(port) + "\"/>");
  const fs::path study = Work() / "remote.qjps";
  std::ofstream(study, std::ios::trunc) << text;
  int solved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path doc = FreshDocument("doc-cluster");
    state.ResumeTiming();
    solved = RunStudy(doc, study, true);
    if (solved != kRows) state.SkipWithError("the study did not solve every row on the cluster");
  }
  state.counters["rows_solved"] = solved;
}

void BM_StudyRowsHere(benchmark::State& state) {
  const fs::path study = Work() / "local.qjps";
  fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/studies/doe-3x3.qjps", study,
                fs::copy_options::overwrite_existing);
  int solved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path doc = FreshDocument("doc-here");
    state.ResumeTiming();
    solved = RunStudy(doc, study, false);
    if (solved != kRows) state.SkipWithError("the study did not solve every row here");
  }
  state.counters["rows_solved"] = solved;
}

// The peer: the rows' projects as the study prepares them (taken from a run here), each solved
// by `sbatch --wait` of the solver's command line, three at a time.
void BM_SbatchWait(benchmark::State& state) {
  if (const char* why = NoCluster()) {
    state.SkipWithError(why);
    return;
  }
  static const std::vector<fs::path> rows = [] {
    const fs::path doc = FreshDocument("doc-peer");
    const fs::path study = Work() / "peer.qjps";
    fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/studies/doe-3x3.qjps", study,
                  fs::copy_options::overwrite_existing);
    std::vector<fs::path> out;
    if (RunStudy(doc, study, false) != kRows) return out;
    for (int r = 1; r <= kRows; ++r) {
      const fs::path folder = Work() / "peer" / ("row" + std::to_string(r));
      fs::create_directories(folder);
      ::chmod(folder.c_str(), 0777);
      fs::copy_file(doc / "heatsink/study" / ("heatsink_" + std::to_string(r)) / "heatsink.sproj", folder / "heatsink.sproj",
                    fs::copy_options::overwrite_existing);
      std::ofstream(folder / "heatsink.xmlconfig")
          << "<standin-run version=\"1\">\n  <project file=\"heatsink.sproj\"/>\n  <calculation guid=\""
          << platform::ToUtf8(platform::GuidToString(platform::NewGuid()))
          << "\" computer=\"\" port=\"0\" cores=\"1\" closeMonitor=\"1\" reuseBase=\"\" takePrevious=\"0\"/>\n"
             "  <paths brp=\"brp_files\" events=\"events.ndjson\"/>\n</standin-run>\n";
      out.push_back(folder);
    }
    return out;
  }();
  if (rows.size() != static_cast<std::size_t>(kRows)) {
    state.SkipWithError("the rows' projects could not be prepared");
    return;
  }
  int solved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& folder : rows)
      for (const char* made : {"project_results.xml", "calculation_status.log", "brp_files"}) {
        std::error_code ec;
        fs::remove_all(folder / made, ec);
      }
    state.ResumeTiming();
    std::size_t next = 0;
    std::map<pid_t, fs::path> waiting;
    while (next < rows.size() || !waiting.empty()) {
      while (next < rows.size() && waiting.size() < static_cast<std::size_t>(kAtOnce)) {
        const fs::path& folder = rows[next++];
        const pid_t pid = bench::SpawnQuiet(
            {"sbatch", "--wait", "--quiet", "--job-name=peer", "--chdir=" + folder.string(), "--output=/dev/null",
             "--nodes=1", "--ntasks=1",
             "--wrap=" + Bin("standin-solver").string() + " /config:" + (folder / "heatsink.xmlconfig").string()});
        if (pid > 0) waiting[pid] = folder;
      }
      const pid_t pid = ::waitpid(-1, nullptr, 0);
      if (pid < 0) break;
      waiting.erase(pid);
    }
    solved = 0;
    for (const auto& folder : rows) solved += fs::is_regular_file(folder / "project_results.xml") ? 1 : 0;
    if (solved != kRows) state.SkipWithError("sbatch --wait did not solve every row");
  }
  state.counters["rows_solved"] = solved;
}

BENCHMARK(BM_StudyRowsOnTheCluster)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SbatchWait)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StudyRowsHere)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Without a cluster, root gets a one-node cluster of its own for the run.
  bench::OneNodeCluster one_node;
  if (const char* why = NoCluster()) std::printf("study_rows_bench: the cluster rows are skipped: %s\n", why);
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_StudyRowsOnTheCluster", "BM_SbatchWait", "BM_StudyRowsHere"},
                             bench::kMinRounds))
    return 1;
  const std::string cluster = "BM_StudyRowsOnTheCluster/iterations:1/real_time";
  const std::string peer = "BM_SbatchWait/iterations:1/real_time";
  const std::string here = "BM_StudyRowsHere/iterations:1/real_time";
  std::printf("\nnine rows of the 3x3 design, three at a time:\n");
  if (reporter.Find(cluster) && reporter.Find(peer) && bench::SameWork(reporter, cluster, peer, "rows_solved"))
    bench::PrintTimeRatio(reporter, "  study-batch through the dispatcher on the cluster / sbatch --wait", cluster, peer,
                          "below 1.5");
  if (reporter.Find(cluster) && reporter.Find(here) && bench::SameWork(reporter, cluster, here, "rows_solved"))
    bench::PrintTimeRatio(reporter, "  study-batch on the cluster / study-batch here", cluster, here, "none");
  // The dispatcher goes before its folder; its solvers ended with their jobs.
  DispatcherSlot().reset();
  benchmark::Shutdown();
  bench::RemoveScratchFolder(Work());
  return 0;
}
