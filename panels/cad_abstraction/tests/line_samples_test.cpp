// Dense samples of segment chains and the reconstruction of missing cross-sections.
#include "panels/cad_abstraction/line_samples.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <tbb/task_arena.h>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/skeleton_samples.h"
#include "panels/cad_abstraction/tests/fake_skeleton.h"
#include "panels/cad_abstraction/tests/sample_builders.h"

namespace cad_abstraction {
namespace {

using testing::FakeSegment;

boost::shared_ptr<FakeSegment> Seg(Vector3 a, Vector3 b, double ra = 0.5, double rb = 0.5, double power = 1) {
  return boost::make_shared<FakeSegment>(a, b, ra, rb, 0, 1, power);
}

SegmentSampleMap MapOf(const SegmentChain& chain) {
  SegmentSampleMap map;
  for (const auto& s : chain) map.emplace(s, EvaluateSegmentEnds(s));
  return map;
}

void ExpectIncreasing(const std::vector<Sample>& s) {
  for (std::size_t i = 1; i < s.size(); ++i) EXPECT_LE(s[i - 1].L(), s[i].L()) << i;
}

TEST(SampleSegment, StraightPipeIsSampledAtTheLengthScale) {
  for (const double power : {1.0, 2.0}) {
    const auto seg = Seg({0, 0, 0}, {10, 0, 0}, 0.5, 0.5, power);
    const auto ends = EvaluateSegmentEnds(seg);
    const auto s = SampleSegment(seg, ends, 1.0);
    ASSERT_GE(s.size(), 11u) << power;
    ExpectIncreasing(s);
    EXPECT_EQ(s.front().L(), 0);
    EXPECT_DOUBLE_EQ(s.back().L(), 10);
    for (std::size_t i = 1; i < s.size(); ++i) {
      // Halves average at most h; at a uniform speed they are equal, otherwise one may be longer.
      EXPECT_LE(s[i].L() - s[i - 1].L(), (power == 1 ? 1.0 : 2.0) + 1e-12) << power;
      EXPECT_GE(s[i].L() - s[i - 1].L(), 0.1 * 0.5) << power;       // never split below a tenth
      EXPECT_NEAR(s[i].Coord().Value[0], s[i].L(), 1e-9) << power;  // L is the arc length
    }
  }
}

TEST(SampleSegment, TinyParameterIntervalsAndMissingSectionsStopRefinement) {
  const auto tiny = boost::make_shared<FakeSegment>(Vector3{0, 0, 0}, Vector3{10, 0, 0}, 0.5, 0.5, 0, 5e-8);
  EXPECT_EQ(SampleSegment(tiny, EvaluateSegmentEnds(tiny), 0.1).size(), 2u);
  const auto hole = Seg({0, 0, 0}, {10, 0, 0});
  const auto ends = EvaluateSegmentEnds(hole);
  hole->noAreaFrom = 0.4;
  hole->noAreaTo = 0.6;  // the first midpoint has no cross-section
  EXPECT_EQ(SampleSegment(hole, ends, 1.0).size(), 2u);
  EXPECT_THROW(SampleSegment(hole, ends, 0.0), bad_arg);
}

TEST(SampleSegment, NonLinearRadiusIsSampledMoreDensely) {
  // Radius linear in L: one midpoint shows it, nothing more below a coarse length scale.
  const auto linear = Seg({0, 0, 0}, {10, 0, 0}, 0.5, 5.5, 2.0);
  EXPECT_EQ(SampleSegment(linear, EvaluateSegmentEnds(linear), 20).size(), 3u);
  // Radius linear in a parameter whose arc length grows as its square: the radius bends against L.
  const auto bent = Seg({0, 0, 0}, {10, 0, 0}, 0.5, 5.5, 2.0);
  bent->radiusByParameter = true;
  const auto s = SampleSegment(bent, EvaluateSegmentEnds(bent), 20);
  EXPECT_GT(s.size(), 3u);
  ExpectIncreasing(s);
}

TEST(SampleChain, TwoSegmentsJoinedWithTheSecondRunBackwards) {
  const auto s1 = Seg({0, 0, 0}, {2, 0, 0});
  const auto s2 = Seg({5, 0, 0}, {2, 0, 0});  // its parameter runs towards s1
  SegmentChain chain{s1, s2};
  auto map = MapOf(chain);
  const auto samples = SampleChain(chain, map, 0.5);
  ExpectIncreasing(samples);
  EXPECT_EQ(samples.front().L(), 0);
  EXPECT_DOUBLE_EQ(samples.back().L(), 5);
  EXPECT_EQ(std::count_if(samples.begin(), samples.end(), [](const Sample& s) { return s.L() == 2; }), 2);
  EXPECT_DOUBLE_EQ(samples.back().Coord().Value[0], 5);
  // The backwards segment's derivatives point along the chain.
  EXPECT_GT(samples.back().Coord().FirstDer[0], 0);
  // Its pair in the shared map has the L values swapped.
  EXPECT_DOUBLE_EQ(map.at(s2).first.L(), 3);
  EXPECT_EQ(map.at(s2).second.L(), 0);
  EXPECT_EQ(map.at(s1).first.L(), 0);
}

TEST(SampleChain, FirstSegmentBackwardsAndAHairpinAfterIt) {
  // s1 runs from x=1 back to 0 in its parameter; the chain leaves it at x=1 into s2, which
  // doubles back towards the chain's start. The next segment is oriented from where the chain
  // really is (s1's exit), not from s1's parameter end.
  const auto s1 = Seg({1, 0, 0}, {0, 0, 0});
  const auto s2 = Seg({1, 0, 0}, {0.2, 0.1, 0});
  SegmentChain chain{s1, s2};
  auto map = MapOf(chain);
  const auto samples = SampleChain(chain, map, 0.25);
  EXPECT_EQ(map.at(s2).first.L(), 0);  // s2 runs forwards
  EXPECT_DOUBLE_EQ(map.at(s1).first.L(), 1);
  ExpectIncreasing(samples);
  EXPECT_NEAR(samples.back().Coord().Value[0], 0.2, 1e-12);
  EXPECT_NEAR(samples.front().Coord().Value[0], 0, 1e-12);
}

TEST(SampleChain, MissingSegmentsAndFailuresInChainOrder) {
  const auto lone = Seg({0, 0, 0}, {1, 0, 0});
  SegmentSampleMap empty;
  EXPECT_TRUE(SampleChain({lone}, empty, 0.5).empty());
  EXPECT_THROW(SampleChain({lone, Seg({1, 0, 0}, {2, 0, 0})}, empty, 0.5), std::out_of_range);
  SegmentChain chain;
  for (int i = 0; i < 40; ++i) chain.push_back(Seg({double(i), 0, 0}, {double(i + 1), 0, 0}));
  auto map = MapOf(chain);
  static_cast<FakeSegment&>(*chain[30]).failEvaluate = true;
  static_cast<FakeSegment&>(*chain[7]).failLength = true;
  try {
    SampleChain(chain, map, 0.1);
    FAIL();
  } catch (const skeleton_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("ISkeletonSegment::EvaluateLength failed 0 0.5", 0), 0u)
        << e.what();
  }
}

// A chain of thousands of segments is sampled by the task pool's few threads, in chain order.
TEST(SampleChain, ThousandsOfSegmentsOnAFewThreads) {
  SegmentChain chain;
  const auto log = std::make_shared<testing::ThreadLog>();
  for (int i = 0; i < 3000; ++i) {
    auto s = Seg({double(i), 0, 0}, {double(i + 1), 0, 0});
    s->threads = log;
    chain.push_back(s);
  }
  auto map = MapOf(chain);
  const auto samples = SampleChain(chain, map, 0.5);
  ExpectIncreasing(samples);
  EXPECT_DOUBLE_EQ(samples.back().L(), 3000);
  EXPECT_LE(log->Count(), static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()) + 1);
}

TEST(ReconstructCrossSections, InterpolatesAndExtends) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto s = testing::AlongX({0, 1, 2, 3, 4, 5});
  const double radii[] = {nan, nan, 1, nan, 3, nan};
  for (int i = 0; i < 6; ++i)
    s[i].SetCrossSection(CrossSection{radii[i], std::isnan(radii[i]) ? nan : 0.25, true});
  ReconstructCrossSections(s);
  const double want[] = {1, 1, 1, 2, 3, 3};
  const double slope[] = {0, 0, 0.25, 1, 0.25, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(s[i].GetCrossSection().Radius, want[i]) << i;
    EXPECT_DOUBLE_EQ(s[i].GetCrossSection().RadiusFirstDerivative, slope[i]) << i;
  }
  EXPECT_FALSE(s[3].GetCrossSection().IsCircle);
  auto none = testing::AlongX({0, 1});
  for (auto& x : none) x.SetCrossSection(CrossSection{});
  try {
    ReconstructCrossSections(none);
    FAIL();
  } catch (const error& e) {
    EXPECT_STREQ(e.what(), "Cannot reconstruct samples cross sectional radiuses.");
  }
}

}  // namespace
}  // namespace cad_abstraction
