// Evaluation of skeleton segments into samples, and the validation of built skeletons.
#include "panels/cad_abstraction/skeleton_samples.h"

#include <cmath>
#include <exception>
#include <optional>
#include <sstream>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/task_pool.h"
#include "standin/skeleton/skeleton.h"

namespace cad_abstraction {
namespace {

constexpr double kSamplePi = 3.141592653589793;
// Enough segments per task that thousands of segments make a few hundred tasks.
constexpr std::size_t kSegmentsPerTask = 16;

class SamplesImpl : public Samples {
 public:
  explicit SamplesImpl(SegmentSampleMap map) : map_(std::move(map)) {}
  const SegmentSampleMap& SegmentSamples() const override { return map_; }
  SegmentSampleMap& SegmentSamples() override { return map_; }

 private:
  SegmentSampleMap map_;
};

std::string JoinNumbers(const char* text, double a, double b) {
  std::ostringstream out;
  out << text << ' ' << a << ' ' << b;
  return out.str();
}

}  // namespace

Sample EvaluateSkeletonSample(const boost::shared_ptr<ISkeletonSegment>& segment, double t) {
  constexpr int kOrder = 2;
  SegmentCoord coord;
  if (!segment->Evaluate(t, kOrder, coord))
    throw error(JoinNumbers("ISkeletonSegment::Evaluate failed", t, kOrder));
  double area = 0;
  bool isCircle = false;
  CrossSection section;
  // The radius is that of the circle with the same area, whatever the true shape: an area of 4 pi
  // gives 2. The derivative is set to 0 because a NaN in either number would make the section
  // count as unset.
  if (segment->EvaluateCrossSectionArea(t, area) && segment->EvaluateIsCircle(t, isCircle))
    section = CrossSection{std::sqrt(area / kSamplePi), 0, isCircle};
  // A negative or NaN area gives a NaN radius. Replacing the section as a whole also resets
  // IsCircle, which may already be true.
  if (!section.IsSet()) section = CrossSection::Unset();
  return Sample(0, coord, section);
}

std::pair<Sample, Sample> EvaluateSegmentEnds(const boost::shared_ptr<ISkeletonSegment>& segment) {
  double t0 = 0, t1 = 0;
  segment->GetParameterRange(t0, t1);
  Sample first = EvaluateSkeletonSample(segment, t0);
  Sample second = EvaluateSkeletonSample(segment, t1);
  segment->GetParameterRange(t0, t1);
  double length = 0;
  if (!segment->EvaluateLength(t0, t1, 1.0, length))
    throw skeleton_error(JoinNumbers("ISkeletonSegment::EvaluateLength failed", t0, t1));
  // The first sample keeps L 0, so L is measured from the segment's start and not from its
  // parameter. A range of 2 to 5 with a length of 30 gives L 0 and 30.
  second.SetL(length);
  return {first, second};
}

std::unique_ptr<Samples> CreateSamples(const SkeletonArray& skeletons, const CancelCheck& cancel) {
  // The segments of all skeletons go into one flat list first, so that an index names both a
  // segment and its slot in the result arrays below.
  std::vector<boost::shared_ptr<ISkeletonSegment>> segments;
  for (const auto& skeleton : skeletons) {
    // Leaves the gathering loop only: segments collected before the cancel are still evaluated and
    // returned.
    if (cancel && cancel()) break;
    if (!skeleton) continue;  // validation reports it; evaluating must not fall over it
    znq_shared_array<boost::shared_ptr<ISkeletonSegment>> own;
    skeleton->GetSegments(own);
    segments.insert(segments.end(), own.begin(), own.end());
  }
  // All segments evaluated on the task pool; each writes only its own slot, so no lock is
  // needed. parallel_for returns only when every task has finished.
  const std::size_t n = segments.size();
  // Sample has no default constructor, so optional provides the empty slots that the tasks fill.
  std::vector<std::optional<std::pair<Sample, Sample>>> ends(n);
  std::vector<std::exception_ptr> failures(n);
  RunOnTaskPool(n, kSegmentsPerTask, [&](std::size_t i) {
    // The pool requires work that does not throw, so each exception is parked in its own slot and
    // raised later on the calling thread.
    try {
      ends[i] = EvaluateSegmentEnds(segments[i]);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  });
  SegmentSampleMap map;
  for (std::size_t i = 0; i < n; ++i) {
    // Going through the slots by index makes the reported error independent of which task failed
    // first in time.
    if (failures[i]) std::rethrow_exception(failures[i]);  // the first failure in segment order
    // A slot without a failure has been filled, so the dereference is valid. If a segment occurs
    // twice in the list, emplace keeps the first entry.
    map.emplace(segments[i], std::move(*ends[i]));
  }
  return std::make_unique<SamplesImpl>(std::move(map));
}

// Null entries are refused here because later steps, such as EvaluateSegmentEnds, call through the
// segment pointers without testing them.
void ValidateSkeleton(const boost::shared_ptr<ISkeleton>& skeleton) {
  if (!skeleton) throw skeleton_error("Empty skeleton.");
  znq_shared_array<boost::shared_ptr<ISkeletonNode>> nodes;
  skeleton->GetNodes(nodes);
  if (nodes.empty()) throw skeleton_error("Invalid skeleton: no nodes.");
  for (const auto& node : nodes)
    if (!node) throw skeleton_error("Invalid skeleton: empty node.");
  znq_shared_array<boost::shared_ptr<ISkeletonSegment>> segments;
  skeleton->GetSegments(segments);
  if (segments.empty()) throw skeleton_error("Invalid skeleton: no segments.");
  for (const auto& segment : segments)
    if (!segment) throw skeleton_error("Invalid skeleton: empty segment.");
}

void ValidateSkeletons(const SkeletonArray& skeletons, const CancelCheck& cancel) {
  // Tested before the cancel, so an empty array throws even when the user has already asked to
  // stop.
  if (skeletons.empty()) throw skeleton_error("No skeletons provided.");
  for (const auto& skeleton : skeletons) {
    // Skeletons after this point stay unchecked, so a normal return after a cancel does not mean
    // that all of them are valid.
    if (cancel && cancel()) return;
    ValidateSkeleton(skeleton);
  }
}

}  // namespace cad_abstraction
