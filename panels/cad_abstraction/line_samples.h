// Dense samples of a chain of skeleton segments: each segment sampled adaptively in a task of
// its own, the results joined in chain order into one run of increasing arc length.
#pragma once

#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/cad_abstraction/sample.h"

namespace cad_abstraction {

using SegmentChain = std::vector<boost::shared_ptr<ISkeletonSegment>>;

/// Samples the chain; swaps the L values in `samples` of every segment the chain runs through
/// against its parameter direction. All segment tasks are joined before it returns, and the
/// first failure in chain order is the one raised.
std::vector<Sample> SampleChain(const SegmentChain& chain, SegmentSampleMap& samples, double lengthScale);

/// Samples one segment between its end samples a and b, never coarser than the length scale.
std::vector<Sample> SampleSegment(const boost::shared_ptr<ISkeletonSegment>& segment,
                                  const std::pair<Sample, Sample>& ends, double lengthScale);

/// Fills unset cross-sections by interpolating between the nearest set ones.
void ReconstructCrossSections(std::vector<Sample>& samples);

}  // namespace cad_abstraction
