// Small three-vector helpers of the network stages (points are cad_abstraction::Point3).
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "panels/cad_abstraction/sample.h"

namespace cad_abstraction::yk {
inline constexpr double kPi = std::numbers::pi;
}  // namespace cad_abstraction::yk

namespace cad_abstraction::yk::vec {

inline Point3 Sub(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Point3 Add(const Point3& a, const Point3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Point3 Scale(const Point3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Point3 Cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Norm(const Point3& a) { return std::sqrt(Dot(a, a)); }
inline double Distance(const Point3& a, const Point3& b) { return Norm(Sub(a, b)); }
/// Unit vector; a zero vector stays zero.
inline Point3 Normalize(const Point3& a) {
  const double n = Norm(a);
  return n == 0 ? a : Scale(a, 1 / n);
}
inline Point3 Midpoint(const Point3& a, const Point3& b) {
  return {(a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5, (a[2] + b[2]) * 0.5};
}
/// Angle between two directions, 0 to pi, the cosine clamped.
inline double AngleBetween(const Point3& a, const Point3& b) {
  return std::acos(std::clamp(Dot(Normalize(a), Normalize(b)), -1.0, 1.0));
}

}  // namespace cad_abstraction::yk::vec
