// A 317 x 316 plate of cells (100,172), each linked to its neighbours, cooled along one edge
// and heated at one corner: the engine's steady solve and a 100-step implicit (backward Euler)
// transient over 100 s, beside the same work in scipy on the same matrices, which this program
// writes: a sparse factorisation and solve for the steady state, and one factorisation of the
// step matrix with 100 solves for the transient, on one BLAS thread like the engine. The two
// sides alternate round by round; the corner temperatures are checked equal. Adaptive BDF
// (solve_ivp, rtol 1e-6) is an accuracy reference only, run once when ROM_BENCH_BDF=1: it takes
// minutes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/common/bench_support.h"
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

template <class F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string PythonWithScipy() {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(p) + " -c 'import scipy' >/dev/null 2>&1").c_str()) == 0) return p;
  return {};
}

void WritePeer(const fs::path& dir) {
  std::ofstream(dir / "peer.py")
      << "import sys, time, numpy as np, scipy.io, scipy.sparse, scipy.sparse.linalg as sla, scipy.integrate\n"
         "K = scipy.io.mmread('K.mtx').tocsc(); C = scipy.io.mmread('C.mtx').diagonal()\n"
         "n = K.shape[0]; b = np.zeros(n); b[0] = 50.0\n"
         "edge = np.arange(" << kCols - 1 << ", n, " << kCols << "); b[edge] += 10.0 / 4.0 * 300.0\n"
         "h = " << kEnd / kSteps << "\n"
         "print('ready', flush=True)\n"
         "for line in sys.stdin:\n"
         "    q = line.strip()\n"
         "    if q == 'steady':\n"
         "        t = time.perf_counter(); T = sla.splu(K).solve(b); d = time.perf_counter() - t\n"
         "        print(repr(d), repr(T[0]), flush=True)\n"
         "    elif q == 'transient':\n"
         "        t = time.perf_counter()\n"
         "        lu = sla.splu((K + scipy.sparse.diags(C / h)).tocsc()); T = np.full(n, 300.0)\n"
         "        for _ in range(" << kSteps << "): T = lu.solve(C * T / h + b)\n"
         "        d = time.perf_counter() - t\n"
         "        print(repr(d), repr(T[0]), flush=True)\n"
         "    elif q == 'bdf':\n"
         "        J = (-(scipy.sparse.diags(1.0 / C) @ K)).tocsc()\n"
         "        s = scipy.integrate.solve_ivp(lambda t, T: (b - K @ T) / C, (0, " << kEnd << "), np.full(n, 300.0),\n"
         "                                      method='BDF', jac=J, rtol=1e-6, atol=1e-6)\n"
         "        print(repr(s.y[0, -1]), flush=True)\n"
         "    else:\n"
         "        break\n";
}

bool Close(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(std::abs(a), std::abs(b)); }

}  // namespace

int main(int argc, char** argv) {
  int rounds = bench::kMinRounds;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--rounds") rounds = std::max(rounds, std::atoi(argv[i + 1]));
  const std::string python = PythonWithScipy();
  if (python.empty()) {
    std::printf("scipy is not installed (Debian package python3-scipy): no peer\n");
    return 0;
  }
  const bench::ScratchDir dir("rom_bench_");
  rom_engine::WriteMatrixMarket(Plate(), kLoads, dir.path() / "K.mtx", dir.path() / "C.mtx");
  WritePeer(dir.path());
  // One BLAS thread, as the engine runs on one core; the machine's tuning variables are not
  // passed on (they slow a current numpy).
  ::unsetenv("OPENBLAS_CORETYPE");
  ::unsetenv("OPENBLAS_L2_SIZE");
  bench::PeerProcess peer({python, "peer.py"},
                          {"OPENBLAS_NUM_THREADS=1", "OMP_NUM_THREADS=1", "MKL_NUM_THREADS=1"}, dir.path().string());
  if (!peer.running() || peer.ReadLine() != "ready") {
    std::printf("the scipy peer did not start\n");
    return 1;
  }
  std::vector<double> steadyRatios, transientRatios;
  bool same = true;
  double ourSteadyCorner = 0, peerSteadyCorner = 0, ourCorner = 0, peerCorner = 0;
  for (int round = 0; round < rounds; ++round) {
    double t = 0, peerTime = 0;
    t = Seconds([&] { ourSteadyCorner = Steady()[0]; });
    std::istringstream(peer.Ask("steady")) >> peerTime >> peerSteadyCorner;
    if (peerTime > 0) steadyRatios.push_back(t / peerTime);
    t = Seconds([&] { ourCorner = Transient(); });
    std::istringstream(peer.Ask("transient")) >> peerTime >> peerCorner;
    if (peerTime > 0) transientRatios.push_back(t / peerTime);
    same = same && Close(ourSteadyCorner, peerSteadyCorner) && Close(ourCorner, peerCorner);
  }
  std::printf("engine / scipy on the same %d cells, time:\n", kRows * kCols);
  bench::PrintSpread("  steady (factorise and solve)", bench::SpreadOf(steadyRatios), "level");
  bench::PrintSpread("  transient, " + std::to_string(kSteps) + " backward Euler steps", bench::SpreadOf(transientRatios),
                     "level");
  std::printf("corner temperature: steady %.9g K (scipy %.9g K), after %.0f s %.9g K (scipy %.9g K)\n", ourSteadyCorner,
              peerSteadyCorner, kEnd, ourCorner, peerCorner);
  if (!same) std::printf("the two sides did not compute the same temperatures\n");
  if (const char* bdf = std::getenv("ROM_BENCH_BDF"); bdf && std::string(bdf) == "1") {
    double reference = 0;
    std::istringstream(peer.Ask("bdf")) >> reference;
    std::printf("accuracy reference, adaptive BDF (rtol 1e-6) after %.0f s: %.9g K; the fixed steps differ by %.3g K\n",
                kEnd, reference, ourCorner - reference);
  }
  peer.Ask("quit");
  return same ? 0 : 1;
}
