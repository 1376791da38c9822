// The planet sphere (six subdivisions, 81,920 triangles, with texture coordinates) and one
// complete update of the orbital view on the recording view.
#include "orbit/kepler.h"
#include "orbit/orbital_visu.h"
#include "orbit/sphere.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_SphereBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(orbitelle::BuildSphere({0, 0, 0}, 1.0f, state.range(0) != 0));
}
BENCHMARK(BM_SphereBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

class Ellipse : public orbitelle::IOrbitSource {
 public:
  int GetOrbitParameters(orbitelle::OrbitParameters& p) override {
    p = {{0.6, 0.8, 0}, 6378, 5400, 6378, 0.5, 0};
    return 0;
  }
  int GetState(double t, orbitelle::OrbitState& s) override {
    const double E = *orbitelle::SolveKepler(orbitelle::kTwoPi * t / 5400, 0.5);
    s.position = {16000 * (std::cos(E) - 0.5), 16000 * std::sqrt(0.75) * std::sin(E), 0};
    s.aligned = s.axisX = {1, 0, 0};
    s.constrained = s.axisY = {0, 1, 0};
    s.axisZ = {0, 0, 1};
    s.eccentricAnomaly = E;
    return 0;
  }
};

void BM_Update(benchmark::State& state) {
  orbitelle::OrbitalModuleVisu visu;
  auto view = std::make_shared<orbitelle::VisuView>();
  visu.Initialize(view);
  visu.SetOrbit(std::make_shared<Ellipse>(), "");
  for (auto _ : state) benchmark::DoNotOptimize(visu.Update());
}
BENCHMARK(BM_Update)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
