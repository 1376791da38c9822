// orbitelle-picture OUT.png [eccentricity]: draws the orbital view of an example orbit around a
// planet of Earth's size (7000 km semi-major axis, equatorial) to a picture, without a display.
#include "orbit/kepler.h"
#include "orbit/orbital_visu.h"
#include "orbit/render.h"
#include "orbit/visu.h"

#include <boost/make_shared.hpp>

#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class ExampleOrbit : public IZNQOrbitSource {
 public:
  explicit ExampleOrbit(double e) : e_(e) {}
  int GetOrbitParameters(SOrbitParameters& p) override {
    p.sunX = 0.6;
    p.sunY = 0.8;
    p.sunZ = 0.0;
    p.lengthUnit = 6378.0;
    p.period = 2.0 * M_PI * std::sqrt(std::pow(kA, 3) / 398600.4418);
    p.glyphLength = 30000.0;
    p.eccentricity = e_;
    p.meanAnomaly0 = 0.0;
    return 0;
  }
  int GetState(double t, SOrbitState& s) override {
    SOrbitParameters p;
    GetOrbitParameters(p);
    const auto E = orbitelle::SolveKepler(orbitelle::kTwoPi * t / p.period, e_);
    if (!E) return 1;
    const double b = kA * std::sqrt(1 - e_ * e_);
    s.position[0] = kA * (std::cos(*E) - e_);
    s.position[1] = b * std::sin(*E);
    const double vx = -kA * std::sin(*E), vy = b * std::cos(*E);
    const double n = std::hypot(vx, vy);
    s.aligned[0] = s.axisX[0] = vx / n;
    s.aligned[1] = s.axisX[1] = vy / n;
    s.constrained[2] = 1.0;
    s.axisY[0] = -vy / n;
    s.axisY[1] = vx / n;
    s.axisZ[2] = 1.0;
    s.eccentricAnomaly = *E;
    return 0;
  }

 private:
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
  auto visu = GetCreateOrbitalModuleVisu();
  auto view = boost::make_shared<orbitelle::VisuView>();
  visu->Initialize(view);
  visu->SetOrbit(boost::make_shared<ExampleOrbit>(e), L"");
  if (visu->Update() != orbitelle::kOk) {
    std::fprintf(stderr, "orbitelle-picture: the orbit cannot be drawn (eccentricity %g)\n", e);
    return 1;
  }
  if (!orbitelle::RenderView(*view, 800, 800).save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "orbitelle-picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
