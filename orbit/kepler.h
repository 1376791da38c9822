#pragma once
// Orbit sampling: Kepler's equation and the times of points spaced evenly in eccentric anomaly.
#include "orbit/export.h"
#include <functional>
#include <optional>
#include <vector>

namespace orbitelle {

inline constexpr double kTwoPi = 6.283185307179586;

// Solves M = E - e sin E for E (radians), for an elliptic orbit (0 <= e < 1). Returns nothing
// for e outside that range or a non-finite M: a parabolic or hyperbolic orbit has no period.
ORBITELLE_API std::optional<double> SolveKepler(double meanAnomaly, double eccentricity);

// Time since the start at which the eccentric anomaly reaches E, for period T and mean anomaly
// M0 at the start.
ORBITELLE_API double TimeAtEccentricAnomaly(double E, double eccentricity, double period, double meanAnomaly0);

struct OrbitSample {
  double time = 0.0;
  double eccentricAnomaly = 0.0;
};

// Samples N points evenly spaced in eccentric anomaly from the start point's anomaly. The first
// point is at time 0; `startAnomaly` is asked once, for the start point, and gives its eccentric
// anomaly (the orbit source's answer). Returns nothing for e outside [0, 1), a period that is not
// positive and finite, or N = 0.
ORBITELLE_API std::optional<std::vector<OrbitSample>> SampleOrbit(double eccentricity, double period,
                                                    double meanAnomaly0, unsigned count,
                                                    const std::function<double()>& startAnomaly);

}  // namespace orbitelle
