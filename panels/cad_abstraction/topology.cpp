// Joints, lines and the topology that holds them.
#include "panels/cad_abstraction/topology.h"

#include <algorithm>

#include "panels/cad_abstraction/errors.h"

namespace cad_abstraction::topol {
namespace {

// Joints and lines refer to each other weakly on both sides, so they form no ownership cycle;
// whoever uses them must keep the topology, or other owners, alive.
class JointImpl : public Joint, public Raii {
 public:
  explicit JointImpl(std::vector<std::weak_ptr<Line>> lines) : lines_(std::move(lines)) {}
  const std::vector<std::weak_ptr<Line>>& GetLines() const override { return lines_; }
  void ForEachLine(std::function<void(const std::shared_ptr<Line>&)> visit) const override {
    // The locked pointer keeps the line alive during the call. Visitors must test it, because an
    // expired line is passed on as null and not skipped.
    for (const auto& line : lines_) visit(line.lock());
  }

 private:
  std::vector<std::weak_ptr<Line>> lines_;
};

class LineImpl : public Line, public Raii {
 public:
  explicit LineImpl(std::vector<Sample> samples) : samples_(std::move(samples)) {
    // GetEndSample calls front and back without a check of its own, so a line must never become
    // empty, including through the mutable Samples.
    if (samples_.empty()) throw bad_arg("no samples");
  }
  // Either pointer is null before SetJoints has run or once that joint is gone.
  JointPair GetJoints() const override { return {first_.lock(), second_.lock()}; }
  void SetJoints(const JointPair& joints) override {
    // Both are checked before either is stored, so a refused pair leaves the earlier joints in
    // place.
    if (!joints.first || !joints.second) throw bad_arg("null joint");
    first_ = joints.first;
    second_ = joints.second;
  }
  const std::vector<Sample>& Samples() const override { return samples_; }
  std::vector<Sample>& Samples() override { return samples_; }
  void ForEachSample(const std::shared_ptr<Joint>& from,
                     std::function<void(const Sample&)> visit) const override {
    // Anything other than the first joint, even an unrelated or null one, gives the backward walk;
    // no error is raised here.
    if (IsFirst(from)) {
      for (const Sample& s : samples_) visit(s);
    } else {
      for (auto it = samples_.rbegin(); it != samples_.rend(); ++it) visit(*it);
    }
  }
  const Sample& GetEndSample(const std::shared_ptr<Joint>& joint) const override {
    return IsFirst(joint) ? samples_.front() : samples_.back();
  }
  bool HasJoint(const std::shared_ptr<Joint>& joint) const override {
    return IsFirst(joint) || IsSecond(joint);
  }
  bool IsStartingJoint(const std::shared_ptr<Joint>& joint) const override {
    if (IsFirst(joint)) return true;
    if (IsSecond(joint)) return false;
    throw bad_arg("starting_joint");
  }
  std::shared_ptr<Joint> GetOtherJoint(const std::shared_ptr<Joint>& joint) const override {
    // For a line that starts and ends at the same joint the first test matches, and the joint
    // itself comes back.
    if (IsFirst(joint)) return second_.lock();
    if (IsSecond(joint)) return first_.lock();
    throw bad_arg("given_joint");
  }
  // Only the samples turn round; first_ and second_ stay. The first joint is therefore paired with
  // the opposite physical end afterwards, which is what CreateTopology uses to match joints to
  // ends.
  void Reverse() override {
    if (samples_.size() < 2) return;
    // The old lengths are copied first, because SetL overwrites the values from which the gaps are
    // computed.
    std::vector<double> oldL;
    oldL.reserve(samples_.size());
    for (const Sample& s : samples_) oldL.push_back(s.L());
    std::reverse(samples_.begin(), samples_.end());
    const std::size_t n = samples_.size();
    // Old index of the sample now at position i is n - 1 - i; the gaps keep their lengths.
    samples_[0].SetL(oldL[0]);
    for (std::size_t i = 1; i + 1 < n; ++i) {
      // With old L 0, 1, 3 and i = 1 the gap is 3 - 1 = 2, so the middle sample gets L 2.
      const double gap = oldL[n - i] - oldL[n - 1 - i];
      samples_[i].SetL(samples_[i - 1].L() + gap);
    }
    // Taken from the old end instead of being summed, so rounding in the gaps cannot shift the
    // line's total length.
    samples_[n - 1].SetL(oldL[n - 1]);
  }

 private:
  // Joints are compared by the object they point to.
  bool IsFirst(const std::shared_ptr<Joint>& joint) const {
    const auto first = first_.lock();
    // The test for a live joint comes first, so a null argument does not match an end that is
    // unset or expired.
    return first && first.get() == joint.get();
  }
  bool IsSecond(const std::shared_ptr<Joint>& joint) const {
    const auto second = second_.lock();
    return second && second.get() == joint.get();
  }

  std::vector<Sample> samples_;
  std::weak_ptr<Joint> first_;
  std::weak_ptr<Joint> second_;
};

// The shared pointers here own the joints and lines, which hold only weak references to one
// another; releasing the topology lets them go unless someone else still holds them.
class TopologyImpl : public Topology, public Raii {
 public:
  TopologyImpl(std::vector<std::shared_ptr<Joint>> joints, std::vector<std::shared_ptr<Line>> lines)
      : joints_(std::move(joints)), lines_(std::move(lines)) {}
  void ForEachJoint(std::function<void(const std::shared_ptr<Joint>&)> visit) const override {
    for (const auto& joint : joints_) visit(joint);
  }
  void ForEachLine(std::function<void(const std::shared_ptr<Line>&)> visit) const override {
    for (const auto& line : lines_) visit(line);
  }

 private:
  // Creation order, not address order: the same model gives the same walks in every run.
  std::vector<std::shared_ptr<Joint>> joints_;
  std::vector<std::shared_ptr<Line>> lines_;
};

}  // namespace

std::shared_ptr<Line> MakeLine(std::vector<Sample> samples) {
  return std::make_shared<LineImpl>(std::move(samples));
}

std::shared_ptr<Joint> MakeJoint(std::vector<std::weak_ptr<Line>> lines) {
  return std::make_shared<JointImpl>(std::move(lines));
}

std::shared_ptr<Topology> MakeTopology(std::vector<std::shared_ptr<Joint>> joints,
                                       std::vector<std::shared_ptr<Line>> lines) {
  return std::make_shared<TopologyImpl>(std::move(joints), std::move(lines));
}

}  // namespace cad_abstraction::topol
