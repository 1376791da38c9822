// Launch-to-reap of many short stand-in solver runs, eight at a time: through the core's spawn
// mode (posix_spawn, pidfd watcher, status log read, main-thread delivery) beside GNU parallel
// and xargs -P running the same solver command lines, in alternating rounds. Prints min / median
// / max of the paired ratios (core time / peer time) with the aim, and checks that every side
// ended the same number of runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "bench/common/bench_support.h"
#include "bench/common/paired.h"
#include "bench/common/study_parts.h"
#include "platform/base/guid.h"
#include "standin/calculation.h"
#include "standin/solver/safe_files.h"
#include "standin/standin_core.h"
#include "platform/runtime/executor.h"
#include "platform/base/text.h"

namespace {

namespace fs = std::filesystem;
// Puts the same 500 prepared solver runs through three launchers and compares their times. One
// fixture, built on first use, makes the run configurations and a command file for the same work:
// the core takes the configurations directly, the two peers read the command file. Before a timed
// batch the event files of earlier runs are deleted, and after it the ended runs are counted. main
// compares these counts, so a launcher that loses runs shows in the exit code and not just in the
// time.
constexpr int kRuns = 500;
constexpr int kWidth = 8;
// Text, since it is passed on as a command-line argument, both in the core's solver_args and in
// the peers' command file.
const char* kIterations = "3";

struct Prepared {
  fs::path config;
  GUID guid;
};

// A document with kRuns project copies, each with its run configuration, made once.
struct Fixture {
  Fixture() {
    // The document is opened on this folder further down, so its file has to be in place first.
    fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json",
                  root / "standin.json");
    standin::CoreOptions options;
    options.runtime_dir = root / "runtime";
    options.solver_args = {"--iterations", kIterations};
    core = std::make_unique<standin::StandinCore>(options, executor);
    std::string error;
    doc = core->OpenDocument(root, error);
    // The project copies get a folder apart from the runtime folder; deleting event files and
    // counting ended runs are both limited to it.
    const fs::path study = root / "study";
    fs::create_directories(study);
    core->AddAllowedRoot(study);
    for (int i = 0; i < kRuns; ++i) {
      auto p = std::dynamic_pointer_cast<standin::StandinProject>(doc->CopyProject(platform::WidePath(study)));
      const auto rc = p->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
      // The configuration path and the identity are kept together because CreateCalculation takes
      // both.
      runs.push_back({fs::path(rc.path), *platform::GuidFromString(rc.identity)});
    }
    std::vector<fs::path> configs;
    for (const auto& r : runs) configs.push_back(r.config);
    // The stream is closed when the constructor ends, so the file is complete before a peer reads
    // it.
    std::ofstream cmds(root / "commands.txt");
    bench::WriteSolverCommands(cmds, bench::BinDir() / "standin-solver", configs, kIterations);
  }
  ~Fixture() { core.reset(); }  // before the document and the folder it works in
  // The order of these members matters: root is taken from scratch, and the executor is handed to
  // the core and so must outlive it.
  bench::ScratchDir scratch{"bench_core_"};
  fs::path root = scratch.path();
  platform::runtime::Executor executor;
  std::unique_ptr<standin::StandinCore> core;
  std::shared_ptr<standin::StandinDocument> doc;
  std::vector<Prepared> runs;
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

// Before a side runs, the event files of the runs before it go, so that the runs it ended are
// counted alone.
void ForgetEndedRuns(const fs::path& root) {
  std::error_code ec;
  std::vector<fs::path> events;
  // Paths are collected first and removed afterwards, so the tree does not change under the
  // iterator. Errors go to ec: a folder that cannot be read ends the walk without an exception.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec))
    if (it->is_regular_file() && it->path().filename() == "events.ndjson") events.push_back(it->path());
  for (const auto& e : events) fs::remove(e, ec);
}

void CountEndedRuns(benchmark::State& state, const fs::path& root) {
  state.counters["runs_ended"] = bench::EndedSolverRuns(root);
}

void BM_CoreSpawn(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    state.PauseTiming();
    ForgetEndedRuns(f.root / "study");
    state.ResumeTiming();
    std::size_t next = 0;
    int done = 0, failed = 0;
    // Owns the calculations in progress; its size is the number of slots in use.
    std::deque<std::shared_ptr<standin::StandinCalculation>> live;
    auto launch = [&] {
      // Fills the free slots: with 7 live and next at 42 it starts run 42 and stops at 8. A run
      // that cannot be created or started is counted as failed and takes no slot, so the loop goes
      // on to the next one.
      while (live.size() < static_cast<std::size_t>(kWidth) && next < f.runs.size()) {
        auto c = f.core->CreateCalculation(f.runs[next].config, f.runs[next].guid);
        ++next;
        if (!c || !c->Start()) {
          ++failed;
          continue;
        }
        live.push_back(c);
      }
    };
    // Set before the first launch, so that no ending is missed.
    f.core->SetFinishedHandler([&](const GUID&, int host) {
      ++done;
      if (host != 3) ++failed;
      // Finished calculations must leave the deque before launch(), which judges free slots by its
      // size.
      std::erase_if(live, [](const auto& c) { return c->finished(); });
      launch();
    });
    // Starts the first eight; the handler starts the rest as slots come free.
    launch();
    // When all goes well the sum reaches 500 with the last run's ending; the wait is limited to
    // five minutes.
    f.executor.pump_until([&] { return done + failed >= kRuns; }, std::chrono::minutes(5));
    if (failed) state.SkipWithError("a run failed");
  }
  // The handler refers to locals of the loop body, which are gone by now, while the core lives on
  // in the shared fixture.
  f.core->SetFinishedHandler({});
  CountEndedRuns(state, f.root / "study");
  // One iteration is a whole batch, so the rate is in solver runs and not in batches.
  state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_CoreSpawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_GnuParallel(benchmark::State& state) {
  Fixture& f = TheFixture();
  const fs::path commands = f.root / "commands.txt";
  for (auto _ : state) {
    state.PauseTiming();
    ForgetEndedRuns(f.root / "study");
    state.ResumeTiming();
    // The peer gets the same width as the core, and a failed launch ends the loop.
    if (!bench::RunGnuParallel(state, commands, kWidth)) break;
  }
  CountEndedRuns(state, f.root / "study");
  state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_GnuParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Xargs(benchmark::State& state) {
  Fixture& f = TheFixture();
  const fs::path commands = f.root / "commands.txt";
  for (auto _ : state) {
    state.PauseTiming();
    ForgetEndedRuns(f.root / "study");
    state.ResumeTiming();
    if (!bench::RunXargs(state, commands, kWidth)) break;
  }
  // Counted after the loop, outside the timed part.
  CountEndedRuns(state, f.root / "study");
  state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_Xargs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_CoreSpawn", "BM_GnuParallel", "BM_Xargs"},
                             bench::kMinRounds))
    return 1;
  std::printf("\n%d solver runs, %d at a time, launch to reap, time:\n", kRuns, kWidth);
  // The 8 in both labels is plain text and has to follow kWidth.
  bench::PrintTimeRatio(reporter, "  core / xargs -P 8", "BM_CoreSpawn", "BM_Xargs", "<= 1.2");
  bench::PrintTimeRatio(reporter, "  core / GNU parallel -j 8 (reference)", "BM_CoreSpawn", "BM_GnuParallel",
                        "none");
  const bool same = bench::SameWork(reporter, "BM_CoreSpawn", "BM_Xargs", "runs_ended") &&
                    bench::SameWork(reporter, "BM_CoreSpawn", "BM_GnuParallel", "runs_ended");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
