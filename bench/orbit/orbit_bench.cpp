// The planet sphere (six subdivisions, 81,920 triangles, with texture coordinates) and one
// complete update of the orbital view on the recording view.
#include "orbit/kepler.h"
#include "orbit/orbital_visu.h"
#include "orbit/sphere.h"
#include "orbit/visu.h"

#include <boost/make_shared.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The argument switches texture coordinates off (0) or on (1), so the two cases show what they
// cost.
void BM_SphereBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(orbitelle::BuildSphere({0, 0, 0}, 1.0f, state.range(0) != 0));
}
BENCHMARK(BM_SphereBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

class Ellipse : public IZNQOrbitSource {
 public:
  int GetOrbitParameters(SOrbitParameters& p) override {
    // The sun direction has unit length: 0.36 + 0.64 = 1.
    p.sunX = 0.6;
    p.sunY = 0.8;
    p.lengthUnit = 6378;
    p.period = 5400;
    p.glyphLength = 6378;
    p.eccentricity = 0.5;
    return 0;
  }
  int GetState(double t, SOrbitState& s) override {
    // The mean anomaly grows by a full turn per 5400, the period given above, and the eccentricity
    // must equal the 0.5 given there too.
    const double E = *orbitelle::SolveKepler(orbitelle::kTwoPi * t / 5400, 0.5);
    // The origin is a focus of an ellipse with semi-major axis 16000: t = 0 gives x = 8000, half a
    // period gives -24000. The root of 0.75 is the axis ratio, from 1 - 0.5².
    s.position[0] = 16000 * (std::cos(E) - 0.5);
    s.position[1] = 16000 * std::sqrt(0.75) * std::sin(E);
    // Only the nonzero components of the frame are written; the others keep what the caller passed
    // in.
    s.aligned[0] = s.axisX[0] = 1;
    s.constrained[1] = s.axisY[1] = 1;
    s.axisZ[2] = 1;
    s.eccentricAnomaly = E;
    return 0;
  }
};

// The view is attached and the orbit set before the loop, so just the repeated updates are timed.
void BM_Update(benchmark::State& state) {
  auto visu = GetCreateOrbitalModuleVisu();
  auto view = boost::make_shared<orbitelle::VisuView>();
  visu->Initialize(view);
  visu->SetOrbit(boost::make_shared<Ellipse>(), L"");
  for (auto _ : state) benchmark::DoNotOptimize(visu->Update());
}
BENCHMARK(BM_Update)->Unit(benchmark::kMillisecond);

// The sphere's arrays as float32, one after the other (positions, normals, texture
// coordinates), for a peer to check that it built the same vertices.
bool DumpSphere(const char* path) {
  const orbitelle::SphereMesh mesh = orbitelle::BuildSphere({0, 0, 0}, 1.0f, true);
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = true;
  for (const std::vector<float>* a : {&mesh.positions, &mesh.normals, &mesh.texCoords})
    ok = std::fwrite(a->data(), sizeof(float), a->size(), f) == a->size() && ok;
  // fclose comes first so that the file is closed even after a failed write, and an error while
  // flushing also makes the dump fail.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  // sizeof counts the terminating null, so the prefix is 15 - 1 = 14 characters and the path
  // starts at offset 14. The option is handled before the library could reject it, and no
  // benchmark runs.
  constexpr const char kDump[] = "--dump-sphere=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kDump, sizeof kDump - 1) == 0) {
      if (DumpSphere(argv[i] + sizeof kDump - 1)) return 0;
      std::fprintf(stderr, "orbit_bench: cannot write %s\n", argv[i] + sizeof kDump - 1);
      return 1;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
