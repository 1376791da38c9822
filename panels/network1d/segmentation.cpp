/*
 * Turns the samples of one line into alternating nodes and components. SplitSamplesIntoEntities
 * asks CreateSampleBuffer for a buffer suited to the next two samples, feeds it until one is
 * refused, and lets it build its component. The last accepted sample also opens the next buffer,
 * so neighbouring components share their border sample. Add does the storing, while the TryAdd
 * overrides decide and update the ranges from which Build later derives its dimensions.
 */
#include "panels/network1d/segmentation.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "panels/network1d/vector_math.h"

namespace cad_abstraction::yk {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// -1 marks a tolerance as not set. The effect differs: without a cone angle the pipe, bend and
// transition buffers refuse finite slopes, whereas an unset centre drift or radius variation just
// skips that check.
bool IsSet(double tolerance) { return tolerance != -1; }

double SampleArea(const Sample& s) {
  const double d = 2 * s.GetCrossSection().Radius;
  return kPi * d * d / 4;
}

// Placeholder until a sample is refused. Complete takes position and coordinates from it but not
// the cross section, so the NaN values do not reach a component.
Sample EmptyNext() {
  Sample next(Point3{0, 0, 0});
  next.SetCrossSection({kNaN, kNaN, false});
  return next;
}

class ConstCrossSectionSampleBuffer : public SampleBuffer {
 public:
  bool TryAdd(const Sample& x) override {
    if (!IsSet(tolerances_.cone_angle) ||
        !(tolerances_.cone_angle > ConeAngle(x.GetCrossSection().RadiusFirstDerivative))) {
      return false;
    }
    min_radius_ = std::min(min_radius_, x.GetCrossSection().Radius);
    max_radius_ = std::max(max_radius_, x.GetCrossSection().Radius);
    return true;
  }
  ConstCrossSectionSampleBuffer(const Sample& first, const Tolerances& t)
      : SampleBuffer(first, t),
        min_radius_(first.GetCrossSection().Radius),
        max_radius_(first.GetCrossSection().Radius) {}

 protected:
  double min_radius_;
  double max_radius_;
};

class PipeSampleBuffer : public ConstCrossSectionSampleBuffer {
 public:
  using ConstCrossSectionSampleBuffer::ConstCrossSectionSampleBuffer;
  // The corner test runs against the last stored sample. Refusing there leaves that sample as the
  // start of the next buffer, which then sees the same pair and opens as a mitre. The last
  // condition asks for a second derivative shorter than 1e-5, that is, a straight course.
  bool TryAdd(const Sample& x) override {
    if (!ConstCrossSectionSampleBuffer::TryAdd(x)) return false;
    if (IsCorner(samples_.back(), x)) return false;
    const Point3& d2 = x.Coord().SecondDer;
    return std::fabs(vec::Dot(d2, d2)) < 1e-10;
  }
  std::shared_ptr<Component> Build() override {
    Complete();
    const double length = DeltaL();
    // Smallest plus largest radius is the mean diameter: 0.049 and 0.051 give 0.100.
    return std::make_shared<Pipe>(length, min_radius_ + max_radius_, std::move(samples_));
  }
};

class BendSampleBuffer : public ConstCrossSectionSampleBuffer {
 public:
  // The curvature range starts from the second sample, because the first is shared with the
  // component before and may have no curvature.
  BendSampleBuffer(const Sample& first, const Curvature& second, const Tolerances& t)
      : ConstCrossSectionSampleBuffer(first, t),
        min_curvature_radius_(second.Radius),
        max_curvature_radius_(second.Radius),
        box_min_(second.Center),
        box_max_(second.Center) {}
  // Keeps the range of curvature radii and a box around the curvature centres. The box diagonal
  // and the radius spread, both divided by the mid radius, must stay below their tolerances: radii
  // from 0.95 to 1.05 give a spread of 0.1. The widened values are held in locals and stored after
  // both checks pass, so a refused sample leaves them unchanged.
  bool TryAdd(const Sample& x) override {
    if (!ConstCrossSectionSampleBuffer::TryAdd(x)) return false;
    if (!x.GetCurvature()) return false;
    const double r = x.GetCurvature()->Radius;
    const Point3& c = x.GetCurvature()->Center;
    const double lo = std::min(min_curvature_radius_, r);
    const double hi = std::max(max_curvature_radius_, r);
    const double m = (lo + hi) / 2;
    const double v = std::fabs((hi - lo) / m);
    Point3 bmin = box_min_, bmax = box_max_;
    for (int i = 0; i < 3; ++i) {
      bmin[i] = std::min(bmin[i], c[i]);
      bmax[i] = std::max(bmax[i], c[i]);
    }
    if (IsSet(tolerances_.centre_drift) &&
        !(tolerances_.centre_drift > std::fabs(vec::Distance(bmin, bmax) / m))) {
      return false;
    }
    if (IsSet(tolerances_.radius_variation) && !(v < tolerances_.radius_variation)) return false;
    min_curvature_radius_ = lo;
    max_curvature_radius_ = hi;
    box_min_ = bmin;
    box_max_ = bmax;
    return true;
  }
  std::shared_ptr<Component> Build() override {
    Complete();
    const double rm = (min_curvature_radius_ + max_curvature_radius_) / 2;
    const double d = min_radius_ + max_radius_;
    const double length = DeltaL();
    // The angle is arc length over mid radius: a length of 1.571 at radius 1 is a quarter turn.
    return std::make_shared<Bend>(length / rm, rm / d, d, std::move(samples_));
  }

 private:
  double min_curvature_radius_;
  double max_curvature_radius_;
  Point3 box_min_;
  Point3 box_max_;
};

class MitreSampleBuffer : public ConstCrossSectionSampleBuffer {
 public:
  MitreSampleBuffer(const Sample& first, const CornerData& corner, const Tolerances& t)
      : ConstCrossSectionSampleBuffer(first, t),
        min_area_(corner.min_area),
        mitre_angle_(corner.angle) {}
  // The first offered sample completes the corner.
  bool TryAdd(const Sample&) override { return samples_.size() < 2; }
  // Needs no Complete, since the first offered sample is always taken. The diameter is that of the
  // circle with the smaller of the two corner areas.
  std::shared_ptr<Component> Build() override {
    return std::make_shared<Mitre>(mitre_angle_, 2 * std::sqrt(min_area_ / kPi),
                                   std::move(samples_));
  }

 private:
  double min_area_;
  double mitre_angle_;
};

class GradualTransitionSampleBuffer : public SampleBuffer {
 public:
  GradualTransitionSampleBuffer(const Sample& first, double slope, const Tolerances& t)
      : SampleBuffer(first, t), min_slope_(slope), max_slope_(slope) {}
  // Compares cone angles, not slopes, against the middle of the slope range so far. An infinite
  // middle slope accepts nothing but the same infinity, whatever the tolerance.
  bool TryAdd(const Sample& x) override {
    const double m = (min_slope_ + max_slope_) / 2;
    const double s = x.GetCrossSection().RadiusFirstDerivative;
    bool accept;
    if (std::isinf(m)) {
      accept = s == m;
    } else if (!IsSet(tolerances_.cone_angle)) {
      accept = false;
    } else {
      accept = tolerances_.cone_angle > std::fabs(ConeAngle(m) - ConeAngle(s));
    }
    if (accept) {
      min_slope_ = std::min(min_slope_, s);
      max_slope_ = std::max(max_slope_, s);
    }
    return accept;
  }
  std::shared_ptr<Component> Build() override {
    Complete();
    const double d1 = 2 * samples_.front().GetCrossSection().Radius;
    const double d2 = 2 * samples_.back().GetCrossSection().Radius;
    const double length = DeltaL();
    // The diameters are ordered by size, so the direction of the transition can be read from the
    // samples alone.
    return std::make_shared<GradualTransition>(std::max(d1, d2), std::min(d1, d2), length,
                                               std::move(samples_));
  }

 private:
  double min_slope_;
  double max_slope_;
};

}  // namespace

double TangentAngle(const Sample& a, const Sample& b) {
  return vec::AngleBetween(a.Coord().FirstDer, b.Coord().FirstDer);
}

// 170 degrees folds to 10, so two tangents pointing opposite ways along one line count as nearly
// parallel.
double LineAngle(const Sample& a, const Sample& b) {
  const double angle = TangentAngle(a, b);
  return angle > kPi / 2 ? kPi - angle : angle;
}

double ConeAngle(double slope) {
  if (std::isinf(slope)) return kPi / 2;
  return std::acos(1 / std::sqrt(1 + slope * slope));
}

// The distance limit uses the diameter of the smaller section: for 0.1 the samples may be at most
// 0.01 apart. The stored angle is not folded, so tangents at 120 degrees pass as 60 but are
// reported as 120. The data is written on success only. Comparisons involving NaN end in "no
// corner".
bool IsCorner(const Sample& a, const Sample& b, CornerData* data) {
  const double area_a = SampleArea(a);
  const double area_b = SampleArea(b);
  const double min_area = std::min(area_a, area_b);
  const double d = 2 * std::sqrt(min_area / kPi);
  if (!(LineAngle(a, b) >= kPi / 12) || !(std::fabs(b.L() - a.L()) <= 0.1 * d)) return false;
  if (data) *data = {min_area, std::max(area_a, area_b), TangentAngle(a, b)};
  return true;
}

SampleBuffer::SampleBuffer(const Sample& first, const Tolerances& tolerances)
    : samples_{first}, tolerances_(tolerances), next_(EmptyNext()) {}

bool SampleBuffer::Add(const Sample& x) {
  if (TryAdd(x)) {
    samples_.push_back(x);
    return true;
  }
  next_ = x;
  return false;
}

// When the second sample was refused, the buffer would have zero length. It is given a second
// sample at the refused position, with the curvature and cross section of its first sample.
void SampleBuffer::Complete() {
  if (samples_.size() != 1) return;
  const Sample& one = samples_.front();
  samples_.emplace_back(next_.L(), next_.Coord(), one.GetCurvature(), one.GetCrossSection());
}

std::shared_ptr<SampleBuffer> CreateSampleBuffer(Samples::const_iterator& it,
                                                 Samples::const_iterator end,
                                                 const Tolerances& tolerances) {
  if (it == end) return nullptr;
  if (std::next(it) == end) {
    it = end;
    return nullptr;
  }
  const Sample& a = *it;
  const Sample& b = *std::next(it);
  CornerData corner;
  // The corner test comes first, so a corner becomes a mitre even when its second sample has a
  // curvature. Curvature is asked before the cone angle, and whatever fits none of these opens a
  // gradual transition.
  if (IsCorner(a, b, &corner)) return std::make_shared<MitreSampleBuffer>(a, corner, tolerances);
  if (b.GetCurvature()) return std::make_shared<BendSampleBuffer>(a, *b.GetCurvature(), tolerances);
  const double s = b.GetCrossSection().RadiusFirstDerivative;
  if (IsSet(tolerances.cone_angle) && tolerances.cone_angle > ConeAngle(s)) {
    return std::make_shared<PipeSampleBuffer>(a, tolerances);
  }
  return std::make_shared<GradualTransitionSampleBuffer>(a, s, tolerances);
}

// Alternates between writing a node and filling a buffer. If s0 to s2 are straight and a bend
// follows, the pipe takes s0, s1 and s2, a node is placed at s2, and the bend starts from s2
// again. A single sample gives one node.
EntityLine SplitSamplesIntoEntities(const Samples& samples, const Tolerances& tolerances) {
  EntityLine result;
  if (samples.empty()) return result;
  auto it = samples.begin();
  const auto end = samples.end();
  std::shared_ptr<IEntity> current = std::make_shared<Node>(it->Coord().Value);
  bool node_next = false;  // the step after a node step is the buffer step
  while (it != end) {
    result.push_back(current);
    if (node_next) {
      current = std::make_shared<Node>(it->Coord().Value);
      node_next = false;
      continue;
    }
    auto buffer = CreateSampleBuffer(it, end, tolerances);
    // One sample is left, and the node at its place has already been written, so the line ends
    // with a node.
    if (!buffer) {
      it = end;
      current.reset();
      break;
    }
    bool accepted = false;
    for (auto next = std::next(it); next != end && buffer->Add(*next); ++next) {
      it = next;
      accepted = true;
    }
    // Without this step a buffer that accepted nothing would be opened again at the same sample
    // forever. Complete has given its component the skipped stretch up to the next sample.
    if (!accepted) ++it;
    current = buffer->Build();
    node_next = true;
  }
  return result;
}

}  // namespace cad_abstraction::yk
