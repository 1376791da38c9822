// Dense samples of a chain of skeleton segments.
#include "panels/cad_abstraction/line_samples.h"

#include <cmath>
#include <exception>
#include <memory_resource>
#include <optional>
#include <set>
#include <sstream>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/skeleton_samples.h"
#include "panels/cad_abstraction/task_pool.h"
#include "panels/cad_abstraction/vec3.h"
#include "standin/skeleton/skeleton.h"

namespace cad_abstraction {
namespace {

// Turns a chain of skeleton segments into one run of samples ordered by arc length L. SampleChain
// orients each segment by exchanging the L values of its two end samples, has SampleSegment refine
// the segments as separate tasks, then shifts each part by the length before it. Within a task,
// SegmentSampler halves the parameter interval recursively and collects samples in a set ordered
// by L alone, so two samples with equal L count as one. ReconstructCrossSections is a separate
// pass that fills radius gaps in a finished run.
struct ByL {
  bool operator()(const Sample& a, const Sample& b) const { return a.L() < b.L(); }
};

// The samples of one segment task; a sample at an L already present is not added. The set's
// nodes come from blocks of the task's own, freed at once when the task ends.
class SegmentSampler {
 public:
  SegmentSampler(const boost::shared_ptr<ISkeletonSegment>& segment, double lengthScale)
      : segment_(segment), h_(lengthScale), pool_(1024 * sizeof(void*)), set_(&pool_) {}

  // Expects a at the start of the parameter range and b at its end; their L values may run either
  // way. The result is sorted by L, so it runs against the parameter when a.L() is the larger. The
  // copy into a plain vector lets the samples outlive pool_.
  std::vector<Sample> Run(const Sample& a, const Sample& b) {
    set_.insert(a);
    set_.insert(b);
    double t0 = 0, t1 = 0;
    segment_->GetParameterRange(t0, t1);
    Refine(a, b, t0, t1);
    return {set_.begin(), set_.end()};
  }

 private:
  void Refine(const Sample& a, const Sample& b, double ta, double tb) {
    if (tb - ta < 1e-7) return;
    // Ends the recursion where samples are already dense: with h_ = 2, a pair less than 0.2 apart
    // in L is not split.
    if (std::fabs(a.L() - b.L()) < 0.1 * h_) return;
    const double tm = (ta + tb) / 2;
    Sample m = EvaluateSkeletonSample(segment_, tm);
    // A midpoint without a cross-section ends this branch: it is not stored and neither half is
    // refined.
    if (!m.GetCrossSection().IsSet()) return;
    double length = 0;
    if (!segment_->EvaluateLength(ta, tm, 1.0, length)) {
      std::ostringstream text;
      text << "ISkeletonSegment::EvaluateLength failed" << ' ' << ta << ' ' << tm;
      throw skeleton_error(text.str());
    }
    // Length is measured from a, so its sign follows the direction of L. With a.L() = 10, b.L() =
    // 0 and length 4, m gets 6.
    m.SetL(a.L() < b.L() ? a.L() + length : a.L() - length);
    set_.insert(m);
    const Sample& lo = a.L() < b.L() ? a : b;
    const Sample& hi = a.L() < b.L() ? b : a;
    const double d1 = m.L() - lo.L();
    const double d2 = hi.L() - m.L();
    const double r1 = m.GetCrossSection().Radius - lo.GetCrossSection().Radius;
    const double r2 = hi.GetCrossSection().Radius - m.GetCrossSection().Radius;
    // A pair whose half distance exceeds h_ is split whatever its shape. Otherwise the steps (d1,
    // r1) and (d2, r2) are compared by the cosine of their angle: steps (1, 0.5) and (1, 0.5) give
    // 1 and stop, while (1, 0.5) and (1, -0.5) give 0.75 / 1.25 = 0.6 and refine further.
    if (!((d1 + d2) / 2 > h_)) {
      const double cosine = (d1 * d2 + r1 * r2) / (std::hypot(d1, r1) * std::hypot(d2, r2));
      if (std::fabs(cosine - 1) < 0.01) return;  // the radius runs linearly here
    }
    // The halves keep parameter order, not L order, because ta must stay the parameter of the
    // first sample passed.
    Refine(a, m, ta, tm);
    Refine(m, b, tm, tb);
  }

  boost::shared_ptr<ISkeletonSegment> segment_;
  double h_;
  // Must stay declared before set_: the set allocates its nodes here, so the pool has to be built
  // first and destroyed last.
  std::pmr::monotonic_buffer_resource pool_;
  std::pmr::set<Sample, ByL> set_;
};

// Exchanges the L values and nothing else, so first remains the sample at the parameter start, as
// Run expects.
void SwapL(std::pair<Sample, Sample>& ends) {
  const double first = ends.first.L();
  ends.first.SetL(ends.second.L());
  ends.second.SetL(first);
}

// The end of a segment at which the chain leaves it: the sample with the larger L once the
// pair has its walking direction.
const Sample& ExitSample(const std::pair<Sample, Sample>& ends) {
  return ends.first.L() > ends.second.L() ? ends.first : ends.second;
}

}  // namespace

std::vector<Sample> SampleSegment(const boost::shared_ptr<ISkeletonSegment>& segment,
                                  const std::pair<Sample, Sample>& ends, double lengthScale) {
  // The negated test also rejects NaN. A zero scale would leave the 1e-7 parameter limit as the
  // sole end of the recursion.
  if (!(lengthScale > 0) || !std::isfinite(lengthScale)) throw bad_arg("length scale");
  SegmentSampler sampler(segment, lengthScale);
  std::vector<Sample> result = sampler.Run(ends.first, ends.second);
  // The result is sorted by L, so finding the parameter-start sample at the back means L falls as
  // the parameter grows.
  if (!result.empty() && ends.first == result.back()) {
    // Run against the parameter direction: the derivatives point backwards.
    for (Sample& s : result) {
      SegmentCoord c = s.Coord();
      for (int i = 0; i < 3; ++i) {
        c.FirstDer[i] = -c.FirstDer[i];
        c.SecondDer[i] = -c.SecondDer[i];
      }
      s.SetCoord(c);
    }
  }
  return result;
}

std::vector<Sample> SampleChain(const SegmentChain& chain, SegmentSampleMap& samples, double lengthScale) {
  std::vector<Sample> result;
  if (chain.empty()) return result;
  // Orientation and copies of the pairs first, on this thread only; then the tasks.
  std::vector<std::pair<boost::shared_ptr<ISkeletonSegment>, std::pair<Sample, Sample>>> jobs;
  jobs.reserve(chain.size());
  if (chain.size() == 1) {
    const auto it = samples.find(chain.front());
    // A lone segment without samples gives an empty result, whereas in a longer chain at() throws
    // for a missing one.
    if (it == samples.end()) return result;
    jobs.emplace_back(chain.front(), it->second);
  } else {
    auto& p1 = samples.at(chain[0]);
    const auto& p2 = samples.at(chain[1]);
    const Point3& f1 = p1.first.Coord().Value;
    const Point3& e1 = p1.second.Coord().Value;
    const Point3& f2 = p2.first.Coord().Value;
    const Point3& e2 = p2.second.Coord().Value;
    // Finds which ends of the first two segments meet. For s1 from (0,0,0) to (1,0,0) and s2 from
    // (0,0,0) to (0,1,0), d is {0, 1, 1, 2}; d[0] is smallest, so s1 is swapped and left through
    // its start.
    const double d[4] = {vec::SquaredDistance(f2, f1), vec::SquaredDistance(e2, f1),
                         vec::SquaredDistance(f2, e1), vec::SquaredDistance(e2, e1)};
    const double smallest = std::min(std::min(d[0], d[1]), std::min(d[2], d[3]));
    if (d[0] == smallest || d[1] == smallest) SwapL(p1);  // s1's start touches s2
    jobs.emplace_back(chain[0], p1);
    Point3 reference = ExitSample(p1).Coord().Value;
    for (std::size_t i = 1; i < chain.size(); ++i) {
      auto& pair = samples.at(chain[i]);
      const double toStart = vec::SquaredDistance(reference, pair.first.Coord().Value);
      const double toEnd = vec::SquaredDistance(reference, pair.second.Coord().Value);
      // The segment is entered at the end nearer to the previous exit; on a tie it is entered at
      // its parameter end.
      if (toEnd <= toStart) SwapL(pair);
      jobs.emplace_back(chain[i], pair);
      reference = ExitSample(pair).Coord().Value;
    }
  }
  // One task per segment on the task pool; wait() joins them all before anything is read, and
  // failures are raised in chain order.
  std::vector<std::vector<Sample>> parts(jobs.size());
  // Both vectors have their full size before the tasks start and each task writes to its own
  // index, so no lock is needed.
  std::vector<std::exception_ptr> failures(jobs.size());
  RunOnTaskPool(jobs.size(), 1, [&](std::size_t i) {
    try {
      parts[i] = SampleSegment(jobs[i].first, jobs[i].second, lengthScale);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  });
  double offset = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (failures[i]) std::rethrow_exception(failures[i]);
    if (parts[i].empty()) continue;
    // Read before the loop, which shifts the L values and moves the samples out. Parts running 0
    // to 4 and 0 to 3 become 0 to 4 and 4 to 7, with the shared joint present twice at L = 4.
    const double ownLast = parts[i].back().L();
    for (Sample& s : parts[i]) {
      if (offset > 0) s.SetL(s.L() + offset);
      result.push_back(std::move(s));
    }
    offset += ownLast;
  }
  return result;
}

void ReconstructCrossSections(std::vector<Sample>& samples) {
  const std::size_t n = samples.size();
  std::size_t i = 0;
  while (i < n) {
    if (samples[i].GetCrossSection().IsSet()) {
      ++i;
      continue;
    }
    // All samples before i have been handled, so prev is i - 1 or, at the start of the run,
    // absent.
    std::optional<std::size_t> prev, next;
    for (std::size_t k = i; k-- > 0;)
      if (samples[k].GetCrossSection().IsSet()) {
        prev = k;
        break;
      }
    for (std::size_t k = i + 1; k < n; ++k)
      if (samples[k].GetCrossSection().IsSet()) {
        next = k;
        break;
      }
    if (prev && next) {
      const double rp = samples[*prev].GetCrossSection().Radius;
      const double rn = samples[*next].GetCrossSection().Radius;
      const double lp = samples[*prev].L();
      const double ln = samples[*next].L();
      // Linear in L: with radius 1 at L = 0 and 3 at L = 4, a sample at L = 1 gets radius 1.5 and
      // slope 0.5.
      for (std::size_t k = *prev + 1; k < *next; ++k)
        samples[k].SetCrossSection(
            CrossSection{rp + (samples[k].L() - lp) / (ln - lp) * (rn - rp), (rn - rp) / (ln - lp), false});
      i = *next + 1;
    } else if (prev) {
      const double rp = samples[*prev].GetCrossSection().Radius;
      for (std::size_t k = i; k < n; ++k) samples[k].SetCrossSection(CrossSection{rp, 0, false});
      return;
    } else if (next) {
      // A gap at the start takes the first known radius with slope 0, as a gap at the end takes
      // the last one.
      const double rn = samples[*next].GetCrossSection().Radius;
      for (std::size_t k = i; k < *next; ++k) samples[k].SetCrossSection(CrossSection{rn, 0, false});
      i = *next + 1;
    } else {
      throw error("Cannot reconstruct samples cross sectional radiuses.");
    }
  }
}

}  // namespace cad_abstraction
