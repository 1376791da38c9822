/*
 * Converts between mean anomaly, eccentric anomaly and time on an elliptic orbit. SolveKepler
 * finds the anomaly by iteration, while TimeAtEccentricAnomaly is the closed form of the opposite
 * direction. SampleOrbit needs only the closed form, since it picks the anomalies first and
 * derives the times from them.
 */
#include "orbit/kepler.h"

#include <cmath>

namespace orbitelle {

std::optional<double> SolveKepler(double meanAnomaly, double eccentricity) {
  // Written as a negated range so that a NaN eccentricity is refused too.
  if (!(eccentricity >= 0.0 && eccentricity < 1.0) || !std::isfinite(meanAnomaly)) return std::nullopt;
  // Solve on [-π, π) and add the whole turns back, so large M keeps its precision.
  const double turns = std::floor((meanAnomaly + M_PI) / kTwoPi);
  const double m = meanAnomaly - turns * kTwoPi;
  // Starting from π for high eccentricities keeps Newton's method from overshooting near M = 0.
  double E = eccentricity < 0.8 ? m : (m < 0 ? -M_PI : M_PI);
  for (int i = 0; i < 100; ++i) {
    const double f = E - eccentricity * std::sin(E) - m;
    // The slope is at least 1 - e, so the division never meets zero.
    const double d = 1.0 - eccentricity * std::cos(E);
    const double step = f / d;
    E -= step;
    if (std::abs(step) < 1e-15) break;
  }
  return E + turns * kTwoPi;
}

double TimeAtEccentricAnomaly(double E, double eccentricity, double period, double meanAnomaly0) {
  const double k = period / kTwoPi;
  return (E - eccentricity * std::sin(E)) * k - k * meanAnomaly0;
}

std::optional<std::vector<OrbitSample>> SampleOrbit(double eccentricity, double period,
                                                    double meanAnomaly0, unsigned count,
                                                    const std::function<double()>& startAnomaly) {
  if (!(eccentricity >= 0.0 && eccentricity < 1.0) || !(period > 0.0) || !std::isfinite(period) ||
      count == 0)
    return std::nullopt;
  std::vector<OrbitSample> out;
  out.reserve(count);
  double E0 = 0.0;
  for (unsigned i = 0; i < count; ++i) {
    const double E = static_cast<double>(i) * kTwoPi / static_cast<double>(count) + E0;
    OrbitSample s;
    s.eccentricAnomaly = E;
    // With e = 0.5, T = 100, M0 = 0, E0 = 0 and four points, i = 1 gives E = π/2 and a time of
    // about 17.
    s.time = i == 0 ? 0.0 : TimeAtEccentricAnomaly(E, eccentricity, period, meanAnomaly0);
    if (i == 0) {
      E0 = startAnomaly ? startAnomaly() : 0.0;
      s.eccentricAnomaly = E0;
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace orbitelle
