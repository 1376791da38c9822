// Evaluation of skeleton segments into samples and the validation of built skeletons.
#pragma once

#include <memory>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "panels/cad_abstraction/sample.h"
#include "platform/znq/znq_shared_array.h"

namespace cad_abstraction {

using SkeletonArray = znq_shared_array<boost::shared_ptr<ISkeleton>>;

/// The sample at parameter t (L 0): coord to the second derivative, cross-section from the
/// area and circle queries (unset when either fails). Throws `error` when Evaluate fails.
Sample EvaluateSkeletonSample(const boost::shared_ptr<ISkeletonSegment>& segment, double t);

/// The samples at both ends of the parameter range; the end sample's L is the segment length.
std::pair<Sample, Sample> EvaluateSegmentEnds(const boost::shared_ptr<ISkeletonSegment>& segment);

/// Evaluates the ends of every segment of every skeleton in parallel and gathers them in
/// segment order. Asks `cancel` before each skeleton; a cancel keeps what was collected and is
/// never an error. The first failing segment in segment order is the one reported, and no task
/// outlives the call.
std::unique_ptr<Samples> CreateSamples(const SkeletonArray& skeletons, const CancelCheck& cancel);

/// Throws `skeleton_error` at the first fault of the skeletons (stops quietly on a cancel).
void ValidateSkeletons(const SkeletonArray& skeletons, const CancelCheck& cancel);
void ValidateSkeleton(const boost::shared_ptr<ISkeleton>& skeleton);

}  // namespace cad_abstraction
