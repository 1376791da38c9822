// Launch-to-reap of many short stand-in solver runs, eight at a time: through the core's spawn
// mode (posix_spawn, pidfd watcher, status log read, main-thread delivery) beside GNU parallel
// running the same solver command lines. Prints the ratio (core time / parallel time).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "bench/common/recording_reporter.h"
#include "platform/base/guid.h"
#include "platform/core_standin/calculation.h"
#include "platform/core_standin/solver/safe_files.h"
#include "platform/core_standin/standin_core.h"
#include "platform/runtime/executor.h"

extern char** environ;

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
    std::string pattern = (fs::temp_directory_path() / "bench_core_XXXXXX").string();
    root = mkdtemp(pattern.data());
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
    std::ofstream cmds(root / "commands.txt");
    const fs::path solver = fs::read_symlink("/proc/self/exe").parent_path() / "standin-solver";
    for (const auto& r : runs)
      cmds << "'" << solver.string() << "' --config '" << r.config.string() << "' --iterations "
           << kIterations << "\n";
  }
  ~Fixture() {
    core.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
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
BENCHMARK(BM_CoreSpawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

void BM_GnuParallel(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string commands = (f.root / "commands.txt").string();
  for (auto _ : state) {
    std::vector<std::string> args = {"parallel", "--will-cite", "-j", std::to_string(kWidth), "-a", commands};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "parallel", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("GNU parallel is not installed");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("parallel reported a failed run");
  }
  state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_GnuParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double core = reporter.RealTime("BM_CoreSpawn"), parallel = reporter.RealTime("BM_GnuParallel");
  if (core > 0 && parallel > 0)
    std::printf("\n%d runs, %d at a time: core %.0f ms, parallel %.0f ms, ratio core / parallel %.2f\n",
                kRuns, kWidth, core, parallel, core / parallel);
  benchmark::Shutdown();
  return 0;
}
