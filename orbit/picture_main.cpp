// orbitelle-picture OUT.png [ECCENTRICITY]: draws the orbital view of an example orbit around a
// planet of Earth's size (7000 km semi-major axis, equatorial) to a picture, without a display,
// with the view's buttons in the pictures of the bitmap library.
#include "orbit/kepler.h"
#include "orbit/orbital_visu.h"
#include "orbit/render.h"
#include "orbit/visu.h"

#include <boost/make_shared.hpp>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/files/atomic_file.h"

namespace {

// Models a fixed ellipse in the equator plane with the planet at its focus and periapsis on +x.
// Components outside that plane, such as position[2], are not written, so they keep whatever the
// caller's state held.
class ExampleOrbit : public IZNQOrbitSource {
 public:
  explicit ExampleOrbit(double e) : e_(e) {}
  int GetOrbitParameters(SOrbitParameters& p) override {
    p.sunX = 0.6;
    p.sunY = 0.8;
    p.sunZ = 0.0;
    p.lengthUnit = 6378.0;
    // Kepler's third law, T = 2π·sqrt(a³/μ), with a in kilometres: kA = 16000 gives about 20141 s.
    // GetState divides by this same period, so both must stay in seconds.
    p.period = 2.0 * M_PI * std::sqrt(std::pow(kA, 3) / 398600.4418);
    p.glyphLength = 30000.0;
    p.eccentricity = e_;
    p.meanAnomaly0 = 0.0;
    return 0;
  }
  int GetState(double t, SOrbitState& s) override {
    SOrbitParameters p;
    GetOrbitParameters(p);
    // The mean anomaly is simply 2πt/T because meanAnomaly0 is 0, so t = 0 is periapsis. An
    // unsolvable equation is reported as 1, before anything is written to s.
    const auto E = orbitelle::SolveKepler(orbitelle::kTwoPi * t / p.period, e_);
    if (!E) return 1;
    const double b = kA * std::sqrt(1 - e_ * e_);
    // Subtracting e moves the origin from the ellipse's centre to its focus: with e = 0.5, x is
    // 8000 at periapsis and -24000 at apoapsis.
    s.position[0] = kA * (std::cos(*E) - e_);
    s.position[1] = b * std::sin(*E);
    // Derivative of the position by E. The factor dE/dt is left out because only the direction is
    // used, and n cannot be zero while e is below 1.
    const double vx = -kA * std::sin(*E), vy = b * std::cos(*E);
    const double n = std::hypot(vx, vy);
    s.aligned[0] = s.axisX[0] = vx / n;
    s.aligned[1] = s.axisX[1] = vy / n;
    s.constrained[2] = 1.0;
    // X turned a quarter to the left, which keeps X, Y, Z right-handed with Z on +z.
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

constexpr const char* kUsage =
    "Usage: orbitelle-picture OUT.png [ECCENTRICITY]\n"
    "Draws the orbital view of an example orbit (eccentricity 0 to below 1, 0.5 unless given)\n"
    "around a planet of Earth's size into OUT.png, 800 by 800 pixels, off screen, with the\n"
    "view's show/hide buttons and toolbar over it.\n";

// The picture is drawn into a file: never on a display, whatever the environment says.
void DrawOffScreen() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

}  // namespace

// Exit status: 0 for success or help, 2 for bad arguments, 1 when drawing, encoding or writing
// fails.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return std::fputs(kUsage, stdout), 0;
    // A negative eccentricity is a value, refused below with its range; anything else is an option.
    if (a.size() > 1 && a[0] == '-' && !(i == 2 && (std::isdigit(static_cast<unsigned char>(a[1])) || a[1] == '.'))) {
      std::fprintf(stderr, "orbitelle-picture: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (argc < 2 || argc > 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  double e = 0.5;
  if (argc > 2) {
    char* end = nullptr;
    errno = 0;
    e = std::strtod(argv[2], &end);
    // The end pointer rejects empty text and trailing characters such as "0.5x", ERANGE rejects
    // "1e999", and the negated range test also catches NaN, for which both comparisons are false.
    if (end == argv[2] || *end != '\0' || errno == ERANGE || !(e >= 0.0 && e < 1.0)) {
      std::fprintf(stderr, "orbitelle-picture: eccentricity %s: must be a number from 0 to below 1\n", argv[2]);
      return 2;
    }
  }
  // Must come before the application object, since Qt picks its platform plugin while constructing
  // it.
  DrawOffScreen();
  QGuiApplication app(argc, argv);
  auto visu = GetCreateOrbitalModuleVisu();
  auto view = boost::make_shared<orbitelle::VisuView>();
  visu->Initialize(view);
  visu->SetOrbit(boost::make_shared<ExampleOrbit>(e), L"");
  // Update needs both the view and the orbit source in place, so it comes last of the three calls.
  if (visu->Update() != orbitelle::kOk) {
    std::fprintf(stderr, "orbitelle-picture: the orbit cannot be drawn (eccentricity %g)\n", e);
    return 1;
  }
  // The picture is encoded in memory first, so a failed encoding ends the program before an
  // existing file at the target is touched.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!orbitelle::RenderView(*view, 800, 800, true).save(&buffer, "PNG")) {
    std::fprintf(stderr, "orbitelle-picture: cannot write %s: the picture could not be encoded\n", argv[1]);
    return 1;
  }
  std::error_code error;
  if (!platform::files::ReplaceFileAtomically(
          argv[1], std::string_view(png.constData(), static_cast<std::size_t>(png.size())), {}, &error)) {
    std::fprintf(stderr, "orbitelle-picture: cannot write %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  std::printf("wrote %s: the orbit of eccentricity %g, 800 by 800 pixels\n", argv[1], e);
  return 0;
}
