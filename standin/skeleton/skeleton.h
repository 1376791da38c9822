// The skeleton builder: centre-line graphs of fluid solids. A skeleton is made of nodes and
// segments; a segment is a smooth piece of centre line with a parameter interval, evaluated with
// its derivatives, its arc length and its cross-section. Segment objects never change after the
// build, so different threads may evaluate them at once.
#pragma once

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <array>

#include "platform/znq/znq_shared_array.h"

namespace VRX {
class ISolidBody;
class IFace;
}  // namespace VRX

namespace cad_abstraction {

/// Three doubles x, y, z: a point or a vector.
using Vector3 = std::array<double, 3>;

/// A position on a skeleton segment with its derivatives by the segment parameter.
struct SegmentCoord {
  Vector3 Value{0, 0, 0};
  Vector3 FirstDer{0, 0, 0};   ///< tangent, not normalised
  Vector3 SecondDer{0, 0, 0};
};

class ISkeletonSegment {
 public:
  virtual ~ISkeletonSegment() = default;
  /// Arc length between two parameters (`accuracy` is a hint; lengths here are exact).
  virtual bool EvaluateLength(double from, double to, double accuracy, double& length) const = 0;
  /// Position and derivatives up to `order` (0 to 2) at t; false outside the parameter range.
  virtual bool Evaluate(double t, int order, SegmentCoord& coord) const = 0;
  /// The parameter interval, start first.
  virtual bool GetParameterRange(double& start, double& end) const = 0;
  virtual bool EvaluateCrossSectionArea(double t, double& area) const = 0;
  virtual bool EvaluateIsCircle(double t, bool& isCircle) const = 0;

  // Beyond what the conversion asks: the equivalent radius and its derivative along the arc
  // length, for checks and drawings.
  virtual bool EvaluateRadius(double t, double& radius, double& derivative) const = 0;
};

class ISkeletonNode {
 public:
  virtual ~ISkeletonNode() = default;
  /// The segments that meet at the node, in the order the skeleton lists them.
  virtual void GetConnectedSegments(znq_shared_array<boost::shared_ptr<ISkeletonSegment>>& segments) const = 0;
  virtual Vector3 GetPosition() const = 0;
};

class ISkeleton {
 public:
  virtual ~ISkeleton() = default;
  virtual void GetSegments(znq_shared_array<boost::shared_ptr<ISkeletonSegment>>& segments) const = 0;
  virtual void GetNodes(znq_shared_array<boost::shared_ptr<ISkeletonNode>>& nodes) const = 0;
};

/// What the builder is asked to do for one fluid solid: the solid, the faces kept as its openings
/// (in the solid's face order) and the length scale of the conversion.
struct SkeletonBuilderTask {
  boost::shared_ptr<VRX::ISolidBody> body;
  znq_shared_array<boost::shared_ptr<VRX::IFace>> openings;
  boost::optional<double> lengthScale;
};

/// Builds one skeleton per task, in task order, into `skeletons` (emptied first). True when every
/// task gave a skeleton; false (and `skeletons` empty) when a solid has no skeleton this builder
/// can read, or when `cancel` answered true.
bool BuildSkeletons(const znq_shared_array<SkeletonBuilderTask>& tasks,
                    znq_shared_array<boost::shared_ptr<ISkeleton>>& skeletons, const boost::function<bool()>& cancel);

}  // namespace cad_abstraction
