/*
 * Holds the samples taken along a curve: position and two derivatives at a parameter L, with an
 * optional cross section and curvature. Most constructors derive the curvature from the
 * derivatives through ComputeCurvature; one takes it from the caller. Absence is part of a
 * sample's state: a section with a NaN in either radius value is unset, and a missing curvature is
 * an empty optional. Comparison and the property tree output both follow this. Duplicate removal
 * rests on that comparison, and the mid point search expects samples in rising order of L.
 */
#include "panels/cad_abstraction/sample.h"

#include <cmath>

#include <boost/property_tree/ptree.hpp>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/vec3.h"

namespace cad_abstraction {
using vec::Cross;
using vec::Dot;
using vec::Norm;
using vec::SquaredDistance;

namespace {

// Applied directly to L and radii but to squared distances for points and derivatives, so those
// match when closer than 1e-5.
constexpr double kSampleTolerance = 1e-10;

boost::property_tree::ptree PointToPtree(const Point3& p) {
  boost::property_tree::ptree tree;
  tree.put("X", p[0]);
  tree.put("Y", p[1]);
  tree.put("Z", p[2]);
  return tree;
}

}  // namespace

CrossSection CrossSection::Unset() { return CrossSection{}; }

// NaN marks a missing value and never equals itself, hence isnan and not a comparison.
bool CrossSection::IsSet() const { return !std::isnan(Radius) && !std::isnan(RadiusFirstDerivative); }

// The radius is |r'|^3 / |r' x r''|, and the centre lies that far from the point along the normal.
// With the point at the origin, r' = (2, 0, 0) and r'' = (1, 4, 0), the radius is 8 / 8 = 1, the
// normal part is (0, 4, 0) and the centre is (0, 1, 0).
std::optional<Curvature> ComputeCurvature(const SegmentCoord& coord) {
  const Point3& d1 = coord.FirstDer;
  const Point3& d2 = coord.SecondDer;
  const double speed = Norm(d1);
  // Nothing is tested before dividing: parallel derivatives give infinity and a zero first
  // derivative gives NaN. The finite checks at the end turn both into "no curvature", so they must
  // stay.
  const double radius = speed * speed * speed / Norm(Cross(d1, d2));
  // The centre lies along the principal normal: the part of r'' across the tangent. r'' alone
  // also holds the change of speed along the tangent, which moves the centre off the normal
  // wherever the parameter does not run at constant speed.
  const Point3 tangent{d1[0] / speed, d1[1] / speed, d1[2] / speed};
  const double along = Dot(d2, tangent);
  const Point3 normal{d2[0] - along * tangent[0], d2[1] - along * tangent[1], d2[2] - along * tangent[2]};
  const double normalLength = Norm(normal);
  Curvature result;
  result.Radius = radius;
  for (int i = 0; i < 3; ++i) result.Center[i] = coord.Value[i] + normal[i] / normalLength * radius;
  if (!std::isfinite(radius)) return std::nullopt;
  for (const double c : result.Center)
    if (!std::isfinite(c)) return std::nullopt;
  return result;
}

Sample::Sample(double l, const SegmentCoord& coord)
    : l_(l), coord_(coord), section_(CrossSection::Unset()), curvature_(ComputeCurvature(coord)) {}

Sample::Sample(double l, const SegmentCoord& coord, const cad_abstraction::CrossSection& section)
    : l_(l), coord_(coord), section_(section), curvature_(ComputeCurvature(coord)) {}

// Stores the given curvature as it is, even an empty one, without comparing it with the
// derivatives.
Sample::Sample(double l, const SegmentCoord& coord,
               const std::optional<cad_abstraction::Curvature>& curvature,
               const cad_abstraction::CrossSection& section)
    : l_(l), coord_(coord), section_(section), curvature_(curvature) {}

// The curvature is computed in the body because `coord_` must hold the point first.
Sample::Sample(const Point3& point) : l_(0), section_(CrossSection::Unset()) {
  coord_.Value = point;
  curvature_ = ComputeCurvature(coord_);
}

// The tests read `!(x < tolerance)` so that a NaN counts as a difference; `x >= tolerance` would
// let it pass as equal.
bool operator==(const Sample& a, const Sample& b) {
  if (!(std::fabs(a.L() - b.L()) < kSampleTolerance)) return false;
  if (!(SquaredDistance(a.Coord().Value, b.Coord().Value) < kSampleTolerance)) return false;
  if (!(SquaredDistance(a.Coord().FirstDer, b.Coord().FirstDer) < kSampleTolerance)) return false;
  if (!(SquaredDistance(a.Coord().SecondDer, b.Coord().SecondDer) < kSampleTolerance)) return false;
  const auto& ca = a.GetCurvature();
  const auto& cb = b.GetCurvature();
  // Curvatures must be both present and close, or both missing.
  if (ca && cb) {
    if (!(std::fabs(ca->Radius - cb->Radius) < kSampleTolerance)) return false;
    if (!(SquaredDistance(ca->Center, cb->Center) < kSampleTolerance)) return false;
  } else if (ca || cb) {
    return false;
  }
  const CrossSection& sa = a.GetCrossSection();
  const CrossSection& sb = b.GetCrossSection();
  // Two unset sections are equal whatever their other fields hold.
  if (sa.IsSet()) {
    return sb.IsSet() && sa.IsCircle == sb.IsCircle && std::fabs(sa.Radius - sb.Radius) < kSampleTolerance &&
           std::fabs(sa.RadiusFirstDerivative - sb.RadiusFirstDerivative) < kSampleTolerance;
  }
  return !sb.IsSet();
}

boost::property_tree::ptree CoordToPtree(const SegmentCoord& coord) {
  boost::property_tree::ptree tree;
  tree.add_child("Value", PointToPtree(coord.Value));
  tree.add_child("FirstDer", PointToPtree(coord.FirstDer));
  tree.add_child("SecondDer", PointToPtree(coord.SecondDer));
  return tree;
}

boost::property_tree::ptree CrossSectionToPtree(const CrossSection& section) {
  boost::property_tree::ptree tree;
  tree.put("Radius", section.Radius);
  tree.put("RadiusFirstDerivative", section.RadiusFirstDerivative);
  tree.put("IsCircle", section.IsCircle);
  return tree;
}

boost::property_tree::ptree SampleToPtree(const Sample& sample) {
  boost::property_tree::ptree tree;
  tree.put("L", sample.L());
  tree.add_child("Coord", CoordToPtree(sample.Coord()));
  // Unset parts are left out instead of written as NaN, so a reader must allow for missing
  // "CrossSection" and "Curvature" nodes.
  if (sample.GetCrossSection().IsSet())
    tree.add_child("CrossSection", CrossSectionToPtree(sample.GetCrossSection()));
  if (const auto& curvature = sample.GetCurvature()) {
    boost::property_tree::ptree c;
    c.put("Radius", curvature->Radius);
    c.add_child("Center", PointToPtree(curvature->Center));
    tree.add_child("Curvature", c);
  }
  return tree;
}

// Compares each sample only with the last one kept, so equal samples that are not neighbours both
// stay: A, B, A keeps all three. Samples creeping along in steps below the tolerance are kept
// again once they are far enough from the last kept one.
std::vector<Sample> RemoveDuplicateSamples(std::vector<Sample> samples) {
  std::vector<Sample> kept;
  if (samples.empty()) return kept;
  kept.reserve(samples.size());
  for (Sample& s : samples) {
    if (kept.empty() || !(s == kept.back())) kept.push_back(std::move(s));
  }
  samples.clear();
  return kept;
}

// Interpolates the position at the middle of the L range, which need not be the middle sample. For
// L = 0, 1, 4 the middle is 2, between the last two samples, and s = 1/3 weights them 2/3 and 1/3.
Point3 SamplesMidPoint(const std::vector<Sample>& samples) {
  if (samples.empty()) {
    znqlog(0) << "No samples";
    return {0, 0, 0};
  }
  const double m = (samples.front().L() + samples.back().L()) * 0.5;
  const Sample* down = nullptr;
  const Sample* up = nullptr;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Stops at the first sample beyond the middle and takes its predecessor as the lower end,
    // which brackets the middle only if L rises.
    if (samples[i].L() > m) {
      up = &samples[i];
      down = i == 0 ? up : &samples[i - 1];
      break;
    }
  }
  // In rising order, nothing lies beyond the middle only when all L are equal, as with a single
  // sample. The check below then returns the last sample's position.
  if (!up) {
    down = &samples.back();
    up = &samples.front();
  }
  // Keeps the division for `s` away from a zero or tiny L difference.
  if (std::fabs(up->L() - down->L()) < kSampleTolerance) return down->Coord().Value;
  const double s = (m - down->L()) / (up->L() - down->L());
  Point3 p;
  for (int i = 0; i < 3; ++i) p[i] = (1 - s) * down->Coord().Value[i] + s * up->Coord().Value[i];
  return p;
}

}  // namespace cad_abstraction
