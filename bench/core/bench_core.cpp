// Launch-to-reap of many short stand-in solver runs, eight at a time: through the core's spawn
// mode (posix_spawn, pidfd watcher, status log read, main-thread delivery) beside GNU parallel
// and xargs -P running the same solver command lines, in alternating rounds. Prints both ratios
// (core time / peer time, medians of the rounds).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "bench/common/bench_support.h"
#include "platform/base/guid.h"
#include "standin/calculation.h"
#include "standin/solver/safe_files.h"
#include "standin/standin_core.h"
#include "platform/runtime/executor.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 500;
constexpr int kWidth = 8;
const char* kIterations = "3";

struct Prepared {
  fs::path config;
  GUID guid;
};

// A document with kRuns project copies, each with its run configuration, made once.
struct Fixture {
  Fixture() {
    fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json",
                  root / "standin.json");
    standin::CoreOptions options;
    options.runtime_dir = root / "runtime";
    options.solver_args = {"--iterations", kIterations};
    core = std::make_unique<standin::StandinCore>(options, executor);
    std::string error;
    doc = core->OpenDocument(root, error);
    const fs::path study = root / "study";
    fs::create_directories(study);
    core->AddAllowedRoot(study);
    for (int i = 0; i < kRuns; ++i) {
      auto p = std::dynamic_pointer_cast<standin::StandinProject>(doc->CopyProject(study.wstring()));
      const auto rc = p->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
      runs.push_back({fs::path(rc.path), *platform::GuidFromString(rc.identity)});
    }
    std::vector<fs::path> configs;
    for (const auto& r : runs) configs.push_back(r.config);
    std::ofstream cmds(root / "commands.txt");
    bench::WriteSolverCommands(cmds, bench::BinDir() / "standin-solver", configs, kIterations);
  }
  ~Fixture() { core.reset(); }  // before the document and the folder it works in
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

void BM_CoreSpawn(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    std::size_t next = 0;
    int done = 0, failed = 0;
    std::deque<std::shared_ptr<standin::StandinCalculation>> live;
    auto launch = [&] {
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
    f.core->SetFinishedHandler([&](const GUID&, int host) {
      ++done;
      if (host != 3) ++failed;
      std::erase_if(live, [](const auto& c) { return c->finished(); });
      launch();
    });
    launch();
    f.executor.pump_until([&] { return done + failed >= kRuns; }, std::chrono::minutes(5));
    if (failed) state.SkipWithError("a run failed");
  }
  f.core->SetFinishedHandler({});
  state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_CoreSpawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_GnuParallel(benchmark::State& state) {
  Fixture& f = TheFixture();
  const fs::path commands = f.root / "commands.txt";
  for (auto _ : state)
    if (!bench::RunGnuParallel(state, commands, kWidth)) break;
  state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_GnuParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Xargs(benchmark::State& state) {
  Fixture& f = TheFixture();
  const fs::path commands = f.root / "commands.txt";
  for (auto _ : state)
    if (!bench::RunXargs(state, commands, kWidth)) break;
  state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_Xargs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_CoreSpawn", "BM_GnuParallel", "BM_Xargs"}, 3)) return 1;
  const double core = reporter.RealTime("BM_CoreSpawn"), parallel = reporter.RealTime("BM_GnuParallel");
  const double xargs = reporter.RealTime("BM_Xargs");
  if (core > 0 && parallel > 0)
    std::printf("\n%d runs, %d at a time: core %.0f ms, parallel %.0f ms, ratio core / parallel %.2f\n",
                kRuns, kWidth, core, parallel, core / parallel);
  if (core > 0 && xargs > 0)
    std::printf("%d runs, %d at a time: core %.0f ms, xargs -P %.0f ms, ratio core / xargs %.2f (aim <= 1.2)\n",
                kRuns, kWidth, core, xargs, core / xargs);
  benchmark::Shutdown();
  return 0;
}
