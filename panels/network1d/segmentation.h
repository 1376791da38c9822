// Cutting a line's samples into components: a factory looks at the first two samples left and
// opens the buffer of the matching kind (pipe, bend, mitre, gradual transition), which takes the
// following samples while they fit its kind and tolerances and then builds its component.
#pragma once

#include <memory>
#include <vector>

#include "panels/cad_abstraction/tolerances.h"
#include "panels/network1d/entities.h"

namespace cad_abstraction::yk {

using Samples = std::vector<Sample>;

// Angles of two samples (radians).
double TangentAngle(const Sample& a, const Sample& b);
/// The tangent angle folded to at most pi/2 (direction of travel ignored).
double LineAngle(const Sample& a, const Sample& b);
/// arctan |s|; pi/2 for an infinite slope.
double ConeAngle(double slope);

struct CornerData {
  double min_area = 0;
  double max_area = 0;
  double angle = 0;
};
/// A mitre corner between a and b: line angle at least 15 degrees within a tenth of a diameter.
bool IsCorner(const Sample& a, const Sample& b, CornerData* data = nullptr);

class SampleBuffer : public cad_abstraction::Raii {
 public:
  virtual ~SampleBuffer() = default;
  /// Builds the component; the samples are moved out and the buffer is spent.
  virtual std::shared_ptr<Component> Build() = 0;
  virtual bool TryAdd(const Sample& x) = 0;
  /// Appends x when TryAdd accepts it; otherwise keeps it as the first refused sample.
  bool Add(const Sample& x);
  const Samples& samples() const { return samples_; }

 protected:
  SampleBuffer(const Sample& first, const Tolerances& tolerances);
  /// Gives a one-sample buffer a second sample at the refused sample's place.
  void Complete();
  double DeltaL() const { return samples_.back().L() - samples_.front().L(); }
  Samples samples_;
  Tolerances tolerances_;
  Sample next_;
};

/// The buffer that starts at `it` (null when fewer than two samples are left; `it` then moves
/// to `end` when one was left).
std::shared_ptr<SampleBuffer> CreateSampleBuffer(Samples::const_iterator& it,
                                                 Samples::const_iterator end,
                                                 const Tolerances& tolerances);

/// The alternating sequence node, component, ..., node of one line's samples.
EntityLine SplitSamplesIntoEntities(const Samples& samples, const Tolerances& tolerances);

}  // namespace cad_abstraction::yk
