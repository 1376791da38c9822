// Skeleton building: the builder's tasks (a fluid solid and its openings), the build, the check
// of what the builder returned, and the samples at the segment ends.
#include "panels/cad_abstraction/skeleton_building.h"

#include <boost/any.hpp>

#include <algorithm>
#include <exception>

#include "panels/cad_abstraction/errors.h"
#include "standin/kernel/vrx.h"

namespace cad_abstraction {

namespace {

// Build fills skeletons_ first and samples_ after it. A null samples_ means that no samples were
// made, which GetSamples answers with an empty map.
class SkeletonsImpl final : public Skeletons, public Raii {
 public:
  bool IsEmpty() const override { return skeletons_.empty(); }
  void Clear() override {
    skeletons_ = SkeletonArray();
    samples_.reset();
  }
  const SkeletonArray& GetSkeletons() const override { return skeletons_; }

  // Old results are dropped before the new build starts, so a run that is cancelled or fails
  // cannot show the previous skeletons. The catch clears again because sampling can throw when
  // skeletons_ is already filled.
  void Build(SkeletonBuildInput input, const boost::function<bool()>& cancel) override {
    try {
      Clear();
      skeletons_ = BuildSkeletonsForBodies(input, cancel);
      // When a failed query gave an empty array, this still runs and stores an empty sample map;
      // only a cancel or an exception leaves samples_ null.
      if (!cancel()) samples_ = CreateSamples(skeletons_, cancel);
    } catch (const std::exception& e) {
      znqlog(2) << e.what();
      Clear();
    }
  }

  const SegmentSampleMap& GetSamples() const override {
    // The map is static because the method returns a reference, which has to stay valid after the
    // call when there are no samples.
    static const SegmentSampleMap none;
    return samples_ ? samples_->SegmentSamples() : none;
  }

 private:
  SkeletonArray skeletons_;
  std::unique_ptr<Samples> samples_;
};

/// Perimeter of the first loop: the sum of its edges' curve lengths; false when a query fails,
/// the loop has no edge, or the sum is not positive.
bool Perimeter(VRX::IFace& face, double& perimeter) {
  znq_shared_array<boost::shared_ptr<VRX::ILoop>> loops;
  if (face.GetLoops(loops) != 0 || loops.empty() || !loops[0]) return false;
  znq_shared_array<VRX::LoopEdge> edges;
  if (loops[0]->GetEdges(edges) != 0 || edges.empty()) return false;
  perimeter = 0;
  for (const VRX::LoopEdge& entry : edges) {
    double t0 = 0, t1 = 0, length = 0;
    boost::shared_ptr<VRX::ICurve> curve;
    if (!entry.edge || entry.edge->GetParameterRange(t0, t1) != 0 || entry.edge->GetCurve(curve) != 0 || !curve ||
        curve->GetLength(t0, t1, 0.9, length) != 0)
      return false;
    perimeter += length;
  }
  return perimeter > 0;
}

}  // namespace

// Faces are appended to openings as they are found, so a failure part way leaves the earlier ones
// in the array; the caller in this file then drops the whole task list.
bool CollectOpeningCandidates(VRX::ISolidBody& solid, OpeningArray& openings) {
  znq_shared_array<boost::shared_ptr<VRX::IFace>> faces;
  if (solid.GetFaces(faces) != 0) return false;
  for (const auto& face : faces) {
    boost::shared_ptr<VRX::ISurface> surface;
    if (!face || face->GetSurface(surface) != 0 || !surface) return false;
    if (surface->GetKind() != VRX::kPlane) continue;
    znq_shared_array<boost::shared_ptr<VRX::ILoop>> loops;
    if (face->GetLoops(loops) != 0) return false;
    // A plane with a hole in it has two loops and is no candidate, while a plain disc or rectangle
    // has one.
    if (loops.size() == 1) openings.push_back(face);
  }
  return true;
}

bool FilterOpeningFaces(OpeningArray& openings, const boost::optional<double>& lengthScale) {
  OpeningArray kept;
  for (const auto& face : openings) {
    double area = 0, perimeter = 0, box[6];
    if (!face || face->GetArea(area) != 0 || !Perimeter(*face, perimeter) || face->GetBox(box) != 0) return false;
    // Area over perimeter is a length that shrinks with the narrow side. A disc of radius 1 gives
    // 0.5 over an extent of 2, so 0.25, and stays; a strip of 100 by 1 gives about 0.495 over 100,
    // so 0.005, and is dropped as slender.
    const double ratio = area / perimeter;
    const double extent = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2], 0.0});
    // Written as a negation so that a NaN extent is refused as well as a zero one, before the
    // division below.
    if (!(extent > 0)) return false;
    if (ratio / extent < 0.01) continue;                          // slender
    // A length scale of 0 drops nothing here, since the positive ratio divided by 0 is infinite.
    // With a scale of 10, a ratio of 0.5 gives 0.05 and the face goes.
    if (lengthScale && ratio / *lengthScale < 0.1) continue;      // small against the length scale
    kept.push_back(face);
  }
  // Assigned only once every face has been measured, which keeps the caller's array whole on an
  // early return.
  openings = kept;
  return true;
}

SkeletonArray BuildSkeletonsForBodies(const SkeletonBuildInput& input, const boost::function<bool()>& cancel) {
  if (input.bodies.empty()) return {};
  znq_shared_array<SkeletonBuilderTask> tasks;
  tasks.reserve(input.bodies.size());
  for (const auto& body : input.bodies) {
    if (cancel()) return {};
    boost::any host;
    if (body) body->GetHostObject(host);
    // A null body leaves host empty, and the cast throws for that too; Build catches it and logs
    // it.
    const auto kernel = boost::any_cast<boost::shared_ptr<VRX::IBody>>(host);  // bad_any_cast for other bodies
    auto solid = boost::dynamic_pointer_cast<VRX::ISolidBody>(kernel);
    if (!solid) return {};
    tasks.push_back(SkeletonBuilderTask{solid, OpeningArray(), boost::none});
    // The reference is taken after the push_back so that the openings are collected and filtered
    // inside the stored task, not in a copy.
    SkeletonBuilderTask& task = tasks[tasks.size() - 1];
    if (!CollectOpeningCandidates(*solid, task.openings)) return {};
    task.lengthScale = input.lengthScale;
    if (!FilterOpeningFaces(task.openings, task.lengthScale)) return {};
  }
  SkeletonArray skeletons;
  if (!BuildSkeletons(tasks, skeletons, cancel)) return {};
  // A builder that reports success but returns no skeletons ends in an exception here, whereas one
  // that reports failure gives a quiet empty result.
  ValidateSkeletons(skeletons, cancel);
  return skeletons;
}

std::unique_ptr<Skeletons> CreateSkeletons() { return std::make_unique<SkeletonsImpl>(); }

}  // namespace cad_abstraction
