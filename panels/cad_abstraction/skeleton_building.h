// Skeleton building: one builder task per fluid body, naming the body's openings (planar faces
// bounded by one loop that are neither slender nor small against the length scale), then the
// skeletons the builder makes and the samples at the ends of their segments.
#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <boost/optional.hpp>

#include <map>
#include <memory>
#include <utility>

#include "panels/cad_abstraction/raii.h"
#include "panels/cad_abstraction/sample.h"
#include "panels/cad_abstraction/skeleton_samples.h"
#include "platform/cadhost/znq_topology.h"
#include "platform/znq/znq_shared_array.h"
#include "standin/skeleton/skeleton.h"

namespace cad_abstraction {

using OpeningArray = znq_shared_array<boost::shared_ptr<VRX::IFace>>;

struct SkeletonBuildInput {
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> bodies;  ///< fluid bodies over the kernel
  double lengthScale = 0;
};

class Skeletons {
 public:
  virtual ~Skeletons() = default;
  virtual bool IsEmpty() const = 0;
  virtual void Clear() = 0;
  virtual const SkeletonArray& GetSkeletons() const = 0;
  /// Never throws: a failure is logged and leaves the object empty; a cancel before the builder
  /// returned leaves it empty, a later one leaves skeletons without samples.
  virtual void Build(SkeletonBuildInput input, const boost::function<bool()>& cancel) = 0;
  /// Only after a Build that left skeletons and samples.
  virtual const SegmentSampleMap& GetSamples() const = 0;
};

std::unique_ptr<Skeletons> CreateSkeletons();

/// The skeletons of the bodies (empty when cancelled or on a failed query); throws what the
/// validation or an unreadable body throws.
SkeletonArray BuildSkeletonsForBodies(const SkeletonBuildInput& input, const boost::function<bool()>& cancel);
/// The faces of the solid of surface kind 1 bounded by exactly one loop, in the solid's order.
bool CollectOpeningCandidates(VRX::ISolidBody& solid, OpeningArray& openings);
/// Drops slender faces (area / perimeter / extent < 0.01) and, with a length scale, small ones
/// (area / perimeter / lengthScale < 0.1). False, `openings` unchanged, when a face cannot be
/// measured.
bool FilterOpeningFaces(OpeningArray& openings, const boost::optional<double>& lengthScale);

}  // namespace cad_abstraction
