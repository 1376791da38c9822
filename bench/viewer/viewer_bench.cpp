// One re-sample after a slider move: 10 plots of 100 x 100 samples over a kriging model of
// 500 experiment points and 3 design parameters, as the viewer computes it without a window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "viewer/core/functions.h"
#include "viewer/core/parameters.h"
#include "viewer/core/plot_math.h"

namespace {

struct Model {
  std::vector<std::unique_ptr<plenaro::DesignParameter>> designs;
  std::vector<std::unique_ptr<plenaro::ResponseParameter>> responses;
};

Model makeModel(int points, int plots, double p) {
  Model m;
  std::vector<plenaro::DesignParameter*> list;
  for (int j = 0; j < 3; ++j) {
    m.designs.push_back(std::make_unique<plenaro::DesignParameter>(QString("d%1").arg(j), 0.0, 1.0, 0.5));
    m.designs.back()->setValue(0.5);
    list.push_back(m.designs.back().get());
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> x(static_cast<size_t>(points) * 3), c(points);
  for (double& v : x) v = unit(random);
  for (double& v : c) v = unit(random) - 0.5;
  for (int r = 0; r < plots; ++r) {
    auto* f = new plenaro::MyKrigingFunction(list, points, 1.0 + r, c, {3.0, 2.0, 1.0}, {p, p, p}, x);
    m.responses.push_back(
        std::make_unique<plenaro::ResponseParameter>(QString("r%1").arg(r), f, 0.0, 1.0, 0.0));
  }
  return m;
}

void ResampleTenPlots(benchmark::State& state) {
  Model m = makeModel(500, 10, state.range(0) / 100.0);
  plenaro::SampledGrid grid;
  for (auto _ : state) {
    m.designs[2]->setValue(m.designs[2]->value() == 0.5 ? 0.6 : 0.5);  // the slider moved
    for (auto& r : m.responses) {
      plenaro::sampleResponse(*m.designs[0], *m.designs[1], *r, 100, 100, grid);
      benchmark::DoNotOptimize(grid.zGrid.data());
    }
  }
  state.counters["evaluations/s"] =
      benchmark::Counter(10.0 * 100 * 100 * state.iterations(), benchmark::Counter::kIsRate);
}
// P = 2 (the usual kriging fit) and P = 1.7 (a general exponent through pow).
BENCHMARK(ResampleTenPlots)->Arg(200)->Arg(170)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work written out for a peer to check: the model's experiment points (x.f64, 500 x 3)
// and coefficients (c.f64), and for each P the re-sample after the slider's first move, to 0.6:
// the samples (xs_P.f64, ys_P.f64, P in hundredths) and the ten grids (grid_P.f32, plot by plot,
// one row per x sample).
bool Dump(const std::string& folder) {
  auto write = [&](const std::string& name, const void* data, std::size_t bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    return static_cast<bool>(out);
  };
  for (const int arg : {200, 170}) {
    Model m = makeModel(500, 10, arg / 100.0);
    if (arg == 200) {
      std::vector<double> x, c;
      // The generator again, as makeModel draws it.
      std::mt19937 random(7);
      std::uniform_real_distribution<double> unit(0.0, 1.0);
      x.resize(500 * 3);
      c.resize(500);
      for (double& v : x) v = unit(random);
      for (double& v : c) v = unit(random) - 0.5;
      if (!write("x.f64", x.data(), x.size() * sizeof(double)) || !write("c.f64", c.data(), c.size() * sizeof(double)))
        return false;
    }
    m.designs[2]->setValue(0.6);
    plenaro::SampledGrid grid;
    std::vector<float> all;
    std::vector<double> xs, ys;
    for (auto& r : m.responses) {
      plenaro::sampleResponse(*m.designs[0], *m.designs[1], *r, 100, 100, grid);
      for (const auto& row : grid.zGrid) all.insert(all.end(), row.begin(), row.end());
      xs.assign(grid.xSamples.begin(), grid.xSamples.end());
      ys.assign(grid.ySamples.begin(), grid.ySamples.end());
    }
    const std::string p = std::to_string(arg);
    if (!write("grid_" + p + ".f32", all.data(), all.size() * sizeof(float)) ||
        !write("xs_" + p + ".f64", xs.data(), xs.size() * sizeof(double)) ||
        !write("ys_" + p + ".f64", ys.data(), ys.size() * sizeof(double)))
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // --dump FOLDER writes the work for the peer's check instead of timing it.
  if (argc == 3 && std::string(argv[1]) == "--dump") {
    if (Dump(argv[2])) return 0;
    std::fprintf(stderr, "viewer_bench: cannot write the work into %s\n", argv[2]);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
