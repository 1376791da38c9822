// A 317 x 316 plate of cells (100,172), each linked to its neighbours, cooled along one edge
// and heated at one corner: the engine's steady solve and a 100-step implicit transient over
// 100 s, beside scipy.sparse.linalg.spsolve and scipy.integrate.solve_ivp(BDF, sparse Jacobian,
// rtol 1e-6) on the same matrices, which this program writes. Prints the ratios ours / scipy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rom_engine/rc_network.h"

namespace fs = std::filesystem;
using rom_engine::Loads;
using rom_engine::RcNetwork;

namespace {

constexpr int kRows = 317, kCols = 316;
constexpr double kEnd = 100.0;
constexpr int kSteps = 100;

const RcNetwork& Plate() {
  static const RcNetwork net = [] {
    RcNetwork n;
    n.capacity.assign(kRows * kCols, 0.5);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const int i = r * kCols + c;
        if (c + 1 < kCols) n.links.push_back({i, i + 1, 0.8});
        if (r + 1 < kRows) n.links.push_back({i, i + kCols, 0.8});
        if (c == kCols - 1) n.surfaceLinks.push_back({i, 0, 4.0});
      }
    n.surfaceCount = 1;
    n.sourceCells = {{0}};
    return n;
  }();
  return net;
}

const Loads kLoads{{10.0}, {300.0}, {50.0}};

std::vector<double> Steady() { return rom_engine::SolveSteady(Plate(), kLoads); }

double Transient() {
  std::vector<double> times;
  for (int i = 0; i <= kSteps; ++i) times.push_back(kEnd * i / kSteps);
  double corner = 0;
  rom_engine::SolveTransient(Plate(), times, 300.0, 1.0, [](double) { return kLoads; },
                             [&](size_t, const std::vector<double>& t) { corner = t[0]; });
  return corner;
}

void BM_SteadyEngine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Steady());
}
BENCHMARK(BM_SteadyEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransientEngine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Transient());
}
BENCHMARK(BM_TransientEngine)->Unit(benchmark::kMillisecond)->Iterations(1);

template <class F>
double Seconds(F&& f) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

std::string PythonWithScipy() {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(p) + " -c 'import scipy' >/dev/null 2>&1").c_str()) == 0) return p;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double steady = Seconds([] { benchmark::DoNotOptimize(Steady()); });
  double corner = 0;
  const double transient = Seconds([&] { corner = Transient(); });
  const std::string python = PythonWithScipy();
  if (python.empty()) {
    std::printf("scipy is not installed: no ratio (ours: steady %.3f s, transient %.3f s)\n", steady, transient);
    return 0;
  }
  std::string pattern = (fs::temp_directory_path() / "rom_bench_XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  rom_engine::WriteMatrixMarket(Plate(), kLoads, dir / "K.mtx", dir / "C.mtx");
  std::ofstream(dir / "peer.py") << "import time, numpy as np, scipy.io, scipy.sparse, scipy.sparse.linalg, scipy.integrate\n"
                                    "K = scipy.io.mmread('K.mtx').tocsc(); C = scipy.io.mmread('C.mtx').diagonal()\n"
                                    "n = K.shape[0]; b = np.zeros(n); b[0] = 50.0\n"
                                    "edge = np.arange(" << kCols - 1 << ", n, " << kCols << "); b[edge] += 10.0 / 4.0 * 300.0\n"
                                    "best = 1e300\n"
                                    "for _ in range(3):\n"
                                    "    t = time.perf_counter(); T = scipy.sparse.linalg.spsolve(K, b); best = min(best, time.perf_counter() - t)\n"
                                    "Ci = scipy.sparse.diags(1.0 / C); J = (-(Ci @ K)).tocsc()\n"
                                    "f = lambda t, T: (b - K @ T) / C\n"
                                    "t = time.perf_counter()\n"
                                    "s = scipy.integrate.solve_ivp(f, (0, " << kEnd << "), np.full(n, 300.0), method='BDF', jac=J, rtol=1e-6, atol=1e-6)\n"
                                    "bdf = time.perf_counter() - t\n"
                                    "print(best, bdf, T[0], s.y[0, -1])\n";
  std::string out;
  if (FILE* p = ::popen(("cd '" + dir.string() + "' && " + python + " peer.py").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  fs::remove_all(dir);
  std::istringstream in(out);
  double peerSteady = 0, peerBdf = 0, peerT = 0, peerCorner = 0;
  if (!(in >> peerSteady >> peerBdf >> peerT >> peerCorner)) {
    std::printf("the scipy peer gave no timing: %s\n", out.c_str());
    return 1;
  }
  std::printf("steady, %d cells: engine %.3f s, scipy spsolve %.3f s, ratio %.2f (corner %.6f K vs %.6f K)\n", kRows * kCols,
              steady, peerSteady, steady / peerSteady, Steady()[0], peerT);
  std::printf("transient to %.0f s: engine (%d implicit steps) %.3f s, scipy solve_ivp BDF %.3f s, ratio %.2f "
              "(corner %.4f K vs %.4f K)\n",
              kEnd, kSteps, transient, peerBdf, transient / peerBdf, corner, peerCorner);
  return 0;
}
