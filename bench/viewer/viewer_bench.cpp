// One re-sample after a slider move: 10 plots of 100 x 100 samples over a kriging model of
// 500 experiment points and 3 design parameters, as the viewer computes it without a window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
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

}  // namespace

BENCHMARK_MAIN();
