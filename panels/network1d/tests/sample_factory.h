// Synthetic centre-line samples for the network tests: straight runs, arcs, tapers and corners
// laid out by hand, so each stage is tested without skeleton geometry.
#pragma once

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "panels/cad_abstraction/sample.h"

namespace network1d_test {

inline constexpr double kPi = std::numbers::pi;

using cad_abstraction::CrossSection;
using cad_abstraction::Point3;
using cad_abstraction::Sample;
using cad_abstraction::SegmentCoord;

/// A sample at arc length l at point p of a straight run along `dir`, radius r, radius slope k.
inline Sample Straight(double l, Point3 p, Point3 dir, double r, double k = 0.0) {
  SegmentCoord c;
  c.Value = p;
  c.FirstDer = dir;
  return Sample(l, c, std::optional<cad_abstraction::Curvature>{}, CrossSection{r, k, true});
}

/// `n` + 1 samples over `length` of a straight run from `origin` along unit `dir`; the radius
/// goes linearly from r0 to r1.
inline std::vector<Sample> StraightRun(double l0, double length, int n, Point3 origin, Point3 dir,
                                       double r0, double r1 = -1) {
  if (r1 < 0) r1 = r0;
  std::vector<Sample> out;
  for (int i = 0; i <= n; ++i) {
    const double s = length * i / n;
    out.push_back(Straight(l0 + s,
                           {origin[0] + dir[0] * s, origin[1] + dir[1] * s, origin[2] + dir[2] * s},
                           dir, r0 + (r1 - r0) * i / n, (r1 - r0) / length));
  }
  return out;
}

/// A sample on an arc of radius R around `centre` in the xy plane at angle a (counter-clockwise),
/// arc length l, duct radius r; carries its curvature.
inline Sample Arc(double l, Point3 centre, double R, double a, double r) {
  SegmentCoord c;
  c.Value = {centre[0] + R * std::cos(a), centre[1] + R * std::sin(a), centre[2]};
  c.FirstDer = {-std::sin(a), std::cos(a), 0.0};
  c.SecondDer = {-std::cos(a) / R, -std::sin(a) / R, 0.0};
  return Sample(l, c, cad_abstraction::Curvature{centre, R}, CrossSection{r, 0.0, true});
}

inline std::vector<Sample> ArcRun(double l0, Point3 centre, double R, double a0, double sweep,
                                  int n, double r) {
  std::vector<Sample> out;
  for (int i = 0; i <= n; ++i) {
    double a = a0 + sweep * i / n;
    out.push_back(Arc(l0 + R * sweep * i / n, centre, R, a, r));
  }
  return out;
}

}  // namespace network1d_test
