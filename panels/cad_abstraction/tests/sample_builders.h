// Samples along straight pieces for the tests of lines and joints.
#pragma once

#include <cmath>
#include <vector>

#include "panels/cad_abstraction/sample.h"

namespace cad_abstraction::testing {

/// A sample at arc length l, point p, tangent t and a circular section of radius r.
inline Sample At(double l, Point3 p, Point3 t = {1, 0, 0}, double r = 0.5) {
  SegmentCoord c;
  c.Value = p;
  c.FirstDer = t;
  return Sample(l, c, CrossSection{r, 0, true});
}

/// Samples at the given L along the x axis from `origin`, all with radius r.
inline std::vector<Sample> AlongX(const std::vector<double>& ls, Point3 origin = {0, 0, 0}, double r = 0.5) {
  std::vector<Sample> out;
  for (const double l : ls) out.push_back(At(l, {origin[0] + l, origin[1], origin[2]}, {1, 0, 0}, r));
  return out;
}

/// Samples from a to b (n >= 2 points), L from 0.
inline std::vector<Sample> Straight(Point3 a, Point3 b, int n, double r = 0.5) {
  std::vector<Sample> out;
  const Point3 d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  double len = 0;
  for (const double x : d) len += x * x;
  len = std::sqrt(len);
  for (int i = 0; i < n; ++i) {
    const double s = static_cast<double>(i) / (n - 1);
    out.push_back(At(s * len, {a[0] + s * d[0], a[1] + s * d[1], a[2] + s * d[2]}, d, r));
  }
  return out;
}

}  // namespace cad_abstraction::testing
