// orbitelle-picture OUT.png [eccentricity]: draws the orbital view of an example orbit around a
// planet of Earth's size (7000 km semi-major axis, equatorial) to a picture, without a display.
#include "orbit/kepler.h"
#include "orbit/orbital_visu.h"
#include "orbit/render.h"

#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class ExampleOrbit : public orbitelle::IOrbitSource {
 public:
  explicit ExampleOrbit(double e) : e_(e) {}
  int GetOrbitParameters(orbitelle::OrbitParameters& p) override {
    p = {{0.6, 0.8, 0.0}, 6378.0, 2.0 * M_PI * std::sqrt(std::pow(kA, 3) / 398600.4418), 30000.0, e_, 0.0};
    return 0;
  }
  int GetState(double t, orbitelle::OrbitState& s) override {
    orbitelle::OrbitParameters p;
    GetOrbitParameters(p);
    const auto E = orbitelle::SolveKepler(orbitelle::kTwoPi * t / p.period, e_);
    if (!E) return 1;
    const double b = kA * std::sqrt(1 - e_ * e_);
    s.position = {kA * (std::cos(*E) - e_), b * std::sin(*E), 0.0};
    const Vec v{-kA * std::sin(*E), b * std::cos(*E), 0.0};
    const double n = std::hypot(v[0], v[1]);
    s.aligned = {v[0] / n, v[1] / n, 0.0};
    s.constrained = {0.0, 0.0, 1.0};
    s.axisX = s.aligned;
    s.axisY = {-s.aligned[1], s.aligned[0], 0.0};
    s.axisZ = {0.0, 0.0, 1.0};
    s.eccentricAnomaly = *E;
    return 0;
  }

 private:
  using Vec = orbitelle::Vec3;
  static constexpr double kA = 16000.0;
  double e_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: orbitelle-picture OUT.png [eccentricity]\n");
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const double e = argc > 2 ? std::atof(argv[2]) : 0.5;
  orbitelle::OrbitalModuleVisu visu;
  auto view = std::make_shared<orbitelle::VisuView>();
  visu.Initialize(view);
  visu.SetOrbit(std::make_shared<ExampleOrbit>(e), "");
  if (visu.Update() != orbitelle::kOk) {
    std::fprintf(stderr, "orbitelle-picture: the orbit cannot be drawn (eccentricity %g)\n", e);
    return 1;
  }
  if (!orbitelle::RenderView(*view, 800, 800).save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "orbitelle-picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
