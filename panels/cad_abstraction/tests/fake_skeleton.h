// Analytic skeletons for the tests: straight segments with a radius that varies linearly, run
// at a speed that changes along the parameter, with switches that make queries fail.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "standin/skeleton/skeleton.h"

namespace cad_abstraction::testing {

/// The system threads that evaluated segments (thread ids of the kernel are not reused soon,
/// so a thread made per segment shows as one id per segment).
class ThreadLog {
 public:
  void Note() {
    const long id = static_cast<long>(::syscall(SYS_gettid));
    std::lock_guard lock(mutex_);
    ids_.insert(id);
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return ids_.size();
  }

 private:
  std::mutex mutex_;
  std::set<long> ids_;
};

class FakeSegment : public ISkeletonSegment {
 public:
  /// From a to b; radius ra at a to rb at b; parameter t in [t0, t1] runs the line at
  /// s = ((t - t0) / (t1 - t0))^power of its length.
  FakeSegment(Vector3 a, Vector3 b, double ra = 0.5, double rb = 0.5, double t0 = 0, double t1 = 1,
              double power = 1)
      : a_(a), b_(b), ra_(ra), rb_(rb), t0_(t0), t1_(t1), power_(power) {}

  bool failEvaluate = false;
  bool failLength = false;
  bool failArea = false;
  /// Parameters in (lo, hi) give no area.
  double noAreaFrom = 1e300, noAreaTo = -1e300;
  /// The radius runs linearly in the parameter instead of the arc length.
  bool radiusByParameter = false;
  mutable std::atomic<int> evaluations{0};
  /// Notes the thread of every evaluation when set.
  std::shared_ptr<ThreadLog> threads;

  double Length() const { return std::sqrt(Sq(b_[0] - a_[0]) + Sq(b_[1] - a_[1]) + Sq(b_[2] - a_[2])); }
  double S(double t) const { return std::pow((t - t0_) / (t1_ - t0_), power_); }

  bool EvaluateLength(double from, double to, double, double& length) const override {
    if (failLength) return false;
    length = std::fabs(S(to) - S(from)) * Length();
    return true;
  }
  bool Evaluate(double t, int, SegmentCoord& coord) const override {
    ++evaluations;
    if (threads) threads->Note();
    if (failEvaluate) return false;
    const double u = (t - t0_) / (t1_ - t0_);
    const double s = std::pow(u, power_);
    const double ds = power_ * std::pow(u, power_ - 1) / (t1_ - t0_);
    const double dds = power_ == 1 ? 0 : power_ * (power_ - 1) * std::pow(u, power_ - 2) / Sq(t1_ - t0_);
    for (int i = 0; i < 3; ++i) {
      const double d = b_[i] - a_[i];
      coord.Value[i] = a_[i] + s * d;
      coord.FirstDer[i] = ds * d;
      coord.SecondDer[i] = dds * d;
    }
    return true;
  }
  bool GetParameterRange(double& start, double& end) const override {
    start = t0_;
    end = t1_;
    return true;
  }
  bool EvaluateCrossSectionArea(double t, double& area) const override {
    if (failArea || (t > noAreaFrom && t < noAreaTo)) return false;
    const double f = radiusByParameter ? (t - t0_) / (t1_ - t0_) : S(t);
    const double r = ra_ + f * (rb_ - ra_);
    area = 3.141592653589793 * r * r;
    return true;
  }
  bool EvaluateIsCircle(double, bool& isCircle) const override {
    isCircle = true;
    return true;
  }
  bool EvaluateRadius(double t, double& radius, double& derivative) const override {
    radius = ra_ + S(t) * (rb_ - ra_);
    derivative = (rb_ - ra_) / Length();
    return true;
  }

 private:
  static double Sq(double x) { return x * x; }
  Vector3 a_, b_;
  double ra_, rb_, t0_, t1_, power_;
};

class FakeNode : public ISkeletonNode {
 public:
  explicit FakeNode(Vector3 p) : p_(p) {}
  std::vector<boost::shared_ptr<ISkeletonSegment>> segments;
  void GetConnectedSegments(znq_shared_array<boost::shared_ptr<ISkeletonSegment>>& out) const override {
    out = znq_shared_array<boost::shared_ptr<ISkeletonSegment>>(segments);
  }
  Vector3 GetPosition() const override { return p_; }

 private:
  Vector3 p_;
};

class FakeSkeleton : public ISkeleton {
 public:
  std::vector<boost::shared_ptr<ISkeletonSegment>> segments;
  std::vector<boost::shared_ptr<ISkeletonNode>> nodes;
  void GetSegments(znq_shared_array<boost::shared_ptr<ISkeletonSegment>>& out) const override {
    out = znq_shared_array<boost::shared_ptr<ISkeletonSegment>>(segments);
  }
  void GetNodes(znq_shared_array<boost::shared_ptr<ISkeletonNode>>& out) const override {
    out = znq_shared_array<boost::shared_ptr<ISkeletonNode>>(nodes);
  }

  /// A node at p.
  boost::shared_ptr<FakeNode> Node(Vector3 p) {
    auto n = boost::make_shared<FakeNode>(p);
    nodes.push_back(n);
    return n;
  }
  /// A straight segment from node a to node b (listed by both).
  boost::shared_ptr<FakeSegment> Connect(const boost::shared_ptr<FakeNode>& a,
                                         const boost::shared_ptr<FakeNode>& b, double ra = 0.5,
                                         double rb = 0.5) {
    auto s = boost::make_shared<FakeSegment>(a->GetPosition(), b->GetPosition(), ra, rb);
    segments.push_back(s);
    a->segments.push_back(s);
    b->segments.push_back(s);
    return s;
  }
};

}  // namespace cad_abstraction::testing
