// Small vector helpers over Point3 for the conversion core's own sources.
#pragma once

#include <cmath>

#include "panels/cad_abstraction/sample.h"

namespace cad_abstraction::vec {

// Computes dot and cross products, lengths and squared distances of three-component points, with
// Norm built on Dot.
inline double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Norm(const Point3& a) { return std::sqrt(Dot(a, a)); }
inline Point3 Cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// No root is taken, so compare the result with a squared tolerance: offsets of 3 and 4 along two
// axes give 25, not 5.
inline double SquaredDistance(const Point3& a, const Point3& b) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace cad_abstraction::vec
