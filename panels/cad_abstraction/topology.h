// The topology of the fluid volume's centre lines: lines that run between branching or end
// points, each densely sampled, and joints where lines meet.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "panels/cad_abstraction/raii.h"
#include "panels/cad_abstraction/sample.h"
#include "panels/cad_abstraction/skeleton_samples.h"

namespace cad_abstraction::topol {

class Line;

/// A branching point or free end; refers to its lines weakly, in the order they were built.
class Joint {
 public:
  virtual ~Joint() = default;
  virtual const std::vector<std::weak_ptr<Line>>& GetLines() const = 0;
  /// Every line reference in order; an empty pointer for a line that no longer exists.
  virtual void ForEachLine(std::function<void(const std::shared_ptr<Line>&)> visit) const = 0;
};

/// A line between two joints with its samples, ordered by increasing L.
class Line {
 public:
  using JointPair = std::pair<std::shared_ptr<Joint>, std::shared_ptr<Joint>>;
  virtual ~Line() = default;
  virtual JointPair GetJoints() const = 0;
  /// Both joints must be given (`bad_arg` "null joint").
  virtual void SetJoints(const JointPair& joints) = 0;
  virtual const std::vector<Sample>& Samples() const = 0;
  virtual std::vector<Sample>& Samples() = 0;
  /// The samples from the given joint's end.
  virtual void ForEachSample(const std::shared_ptr<Joint>& from,
                             std::function<void(const Sample&)> visit) const = 0;
  /// The first sample for the first joint, otherwise the last.
  virtual const Sample& GetEndSample(const std::shared_ptr<Joint>& joint) const = 0;
  virtual bool HasJoint(const std::shared_ptr<Joint>& joint) const = 0;
  /// True for the first joint, false for the second; `bad_arg` "starting_joint" otherwise.
  virtual bool IsStartingJoint(const std::shared_ptr<Joint>& joint) const = 0;
  /// `bad_arg` "given_joint" for a joint that is not one of the line's.
  virtual std::shared_ptr<Joint> GetOtherJoint(const std::shared_ptr<Joint>& joint) const = 0;
  /// Reverses the sample order and re-bases L so it again runs from the first to the last L.
  virtual void Reverse() = 0;
};

/// The joints and lines of one conversion; made once, not changed afterwards. Both walks follow
/// the order of creation, so that every run of the same model gives the same order.
class Topology {
 public:
  virtual ~Topology() = default;
  virtual void ForEachJoint(std::function<void(const std::shared_ptr<Joint>&)> visit) const = 0;
  virtual void ForEachLine(std::function<void(const std::shared_ptr<Line>&)> visit) const = 0;
};

/// A line over the samples (moved in); `bad_arg` "no samples" when empty.
std::shared_ptr<Line> MakeLine(std::vector<Sample> samples);
/// A joint over line references.
std::shared_ptr<Joint> MakeJoint(std::vector<std::weak_ptr<Line>> lines);
/// A topology that holds the joints and lines in the order given.
std::shared_ptr<Topology> MakeTopology(std::vector<std::shared_ptr<Joint>> joints,
                                       std::vector<std::shared_ptr<Line>> lines);

/// Builds the topology of the skeletons. A cancel stops the work quietly and returns what was
/// built (the caller discards it); failures throw members of the error family.
std::shared_ptr<Topology> CreateTopology(const SkeletonArray& skeletons, SegmentSampleMap& samples,
                                         double lengthScale, const CancelCheck& cancel);

}  // namespace cad_abstraction::topol
