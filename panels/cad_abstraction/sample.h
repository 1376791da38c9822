// Skeleton samples: a point of a centre line with its arc length, derivatives, cross-section
// and curvature; their comparison, reduction and property-tree form; and the collection of the
// start and end samples of every skeleton segment.
#pragma once

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/property_tree/ptree_fwd.hpp>
#include <boost/shared_ptr.hpp>

#include "panels/cad_abstraction/raii.h"
#include "standin/skeleton/skeleton.h"

namespace cad_abstraction {

/// Three doubles x, y, z: a point or a vector of the skeleton geometry.
using Point3 = Vector3;

/// The local cross-section; set only when neither number is NaN.
struct CrossSection {
  double Radius = std::numeric_limits<double>::quiet_NaN();
  double RadiusFirstDerivative = std::numeric_limits<double>::quiet_NaN();
  bool IsCircle = false;
  /// The unset cross-section (NaN, NaN, false).
  static CrossSection Unset();
  bool IsSet() const;
};

/// Centre and radius of curvature.
struct Curvature {
  Point3 Center{0, 0, 0};
  double Radius = 0;
};

/// The curvature of a coord, when its radius and centre are finite. The centre lies along the
/// principal normal r'' - (r''.T)T, so it is right at any parametrisation speed.
std::optional<Curvature> ComputeCurvature(const SegmentCoord& coord);

/// One sample of a centre line: a plain copyable value.
class Sample {
 public:
  /// Unset cross-section; curvature computed.
  Sample(double l, const SegmentCoord& coord);
  /// Curvature computed.
  Sample(double l, const SegmentCoord& coord, const CrossSection& section);
  /// Curvature taken as given (may be absent).
  Sample(double l, const SegmentCoord& coord, const std::optional<Curvature>& curvature,
         const CrossSection& section);
  /// L 0, the point with zero derivatives, unset cross-section, no curvature.
  explicit Sample(const Point3& point);

  double L() const { return l_; }
  void SetL(double l) { l_ = l; }
  const SegmentCoord& Coord() const { return coord_; }
  /// Replaces the coord; the curvature stays as it was.
  void SetCoord(const SegmentCoord& coord) { coord_ = coord; }
  const cad_abstraction::CrossSection& GetCrossSection() const { return section_; }
  void SetCrossSection(const cad_abstraction::CrossSection& section) { section_ = section; }
  const std::optional<cad_abstraction::Curvature>& GetCurvature() const { return curvature_; }

 private:
  double l_;
  SegmentCoord coord_;
  cad_abstraction::CrossSection section_;
  std::optional<cad_abstraction::Curvature> curvature_;
};

/// Equal within 1e-10 (strict) in L, in the squared distances of the coord vectors, the
/// curvature and the cross-section.
bool operator==(const Sample& a, const Sample& b);

boost::property_tree::ptree SampleToPtree(const Sample& sample);
boost::property_tree::ptree CrossSectionToPtree(const CrossSection& section);
boost::property_tree::ptree CoordToPtree(const SegmentCoord& coord);

/// Collapses runs of equal samples to their first member (each compared with the last kept).
std::vector<Sample> RemoveDuplicateSamples(std::vector<Sample> samples);

/// The point at the middle arc length, interpolated; (0, 0, 0) and a log line when empty.
Point3 SamplesMidPoint(const std::vector<Sample>& samples);

/// The start and end sample of every segment, keyed by the segment (owner order).
using SegmentSampleMap = std::map<boost::shared_ptr<ISkeletonSegment>, std::pair<Sample, Sample>>;

/// The segment end samples of one skeleton build.
class Samples : public Raii {
 public:
  virtual ~Samples() = default;
  virtual const SegmentSampleMap& SegmentSamples() const = 0;
  /// Write access for the line sampling, which swaps the L values of reversed segments.
  virtual SegmentSampleMap& SegmentSamples() = 0;
};

/// The cancellation callback of the long stages: true once the user asked to stop.
using CancelCheck = boost::function<bool()>;

}  // namespace cad_abstraction
