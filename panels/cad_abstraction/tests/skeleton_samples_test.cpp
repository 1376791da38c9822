// Segment end samples of the skeletons, evaluated in parallel, and the skeleton validation.
#include "panels/cad_abstraction/skeleton_samples.h"

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <tbb/task_arena.h>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/tests/fake_skeleton.h"

namespace cad_abstraction {
namespace {

using testing::FakeSegment;
using testing::FakeSkeleton;

// Exercises the sampling of skeleton segments at three levels: EvaluateSegmentEnds on one segment,
// CreateSamples on an array of skeletons, and ValidateSkeletons on the array's structure. Pipe
// supplies the input, a straight chain of equal segments whose lengths and counts follow from its
// arguments. Failure flags set on the fake segments make a chosen evaluation step fail, and the
// tests then compare the exception's type and text. Counting cancel callbacks show at which
// skeleton the work stops.
boost::shared_ptr<FakeSkeleton> Pipe(Vector3 a, Vector3 b, int pieces = 1) {
  auto s = boost::make_shared<FakeSkeleton>();
  auto prev = s->Node(a);
  for (int i = 1; i <= pieces; ++i) {
    // The cast avoids integer division, which would give 0 for each piece but the last. With 4
    // pieces from x=0 to x=4, f runs 0.25, 0.5, 0.75, 1 and the nodes land at 1, 2, 3 and 4.
    const double f = double(i) / pieces;
    auto next = s->Node({a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])});
    s->Connect(prev, next);
    prev = next;
  }
  return s;
}

TEST(SegmentEnds, LengthAndCrossSections) {
  // The ends form a 3-4-5 triangle, so the length expected at the second end is 5, independent of
  // the parameter range 2 to 4.
  const auto seg = boost::make_shared<FakeSegment>(Vector3{0, 0, 0}, Vector3{3, 4, 0}, 0.5, 1.0, 2, 4, 2.0);
  const auto [first, second] = EvaluateSegmentEnds(seg);
  EXPECT_EQ(first.L(), 0);
  EXPECT_DOUBLE_EQ(second.L(), 5);
  EXPECT_NEAR(first.GetCrossSection().Radius, 0.5, 1e-15);
  EXPECT_NEAR(second.GetCrossSection().Radius, 1.0, 1e-15);
  EXPECT_EQ(first.GetCrossSection().RadiusFirstDerivative, 0);
  EXPECT_TRUE(first.GetCrossSection().IsCircle);
  EXPECT_FALSE(second.GetCurvature());  // straight
  // A failed area is not an error: the call still returns both ends, but with unset cross sections
  // and a NaN derivative instead of the 0 seen above.
  seg->failArea = true;
  const auto [a, b] = EvaluateSegmentEnds(seg);
  EXPECT_FALSE(a.GetCrossSection().IsSet());
  EXPECT_FALSE(b.GetCrossSection().IsSet());
  EXPECT_TRUE(std::isnan(a.GetCrossSection().RadiusFirstDerivative));
}

TEST(SegmentEnds, FailureTexts) {
  const auto seg = boost::make_shared<FakeSegment>(Vector3{0, 0, 0}, Vector3{1, 0, 0}, 0.5, 0.5, 0.25, 1.5);
  // Handlers are tried in order, so skeleton_error stands before error; placed after it, a
  // skeleton_error could be taken for the expected plain error.
  seg->failEvaluate = true;
  try {
    EvaluateSegmentEnds(seg);
    FAIL();
  } catch (const skeleton_error&) {
    FAIL() << "an evaluation failure is a plain error";
  } catch (const error& e) {
    EXPECT_STREQ(e.what(), "ISkeletonSegment::Evaluate failed 0.25 2");
  }
  // The first failure has to be cleared, or it could hide the length failure. That one is a
  // skeleton_error, and its text carries the segment's parameter range, 0.25 to 1.5.
  seg->failEvaluate = false;
  seg->failLength = true;
  try {
    EvaluateSegmentEnds(seg);
    FAIL();
  } catch (const skeleton_error& e) {
    EXPECT_STREQ(e.what(), "ISkeletonSegment::EvaluateLength failed 0.25 1.5");
  }
}

TEST(CreateSamples, EverySegmentOnceAndCancelBetweenSkeletons) {
  SkeletonArray skeletons{Pipe({0, 0, 0}, {4, 0, 0}, 4), Pipe({0, 1, 0}, {0, 1, 3}, 3),
                          Pipe({5, 5, 5}, {7, 5, 5}, 2)};
  const auto all = CreateSamples(skeletons, [] { return false; });
  // 4 + 3 + 2 pieces. Each pipe is as long as its piece count, so each segment has length 1, and L
  // starts again from 0 on each segment.
  EXPECT_EQ(all->SegmentSamples().size(), 9u);
  for (const auto& [segment, ends] : all->SegmentSamples()) {
    EXPECT_EQ(ends.first.L(), 0);
    EXPECT_NEAR(ends.second.L(), 1, 1e-12);
  }
  // A null skeleton among them is passed over.
  EXPECT_EQ(CreateSamples(SkeletonArray{nullptr, skeletons[1]}, {})->SegmentSamples().size(), 3u);
  int asked = 0;
  // The answer turns true on the second call, after the first pipe is sampled. The cancel throws
  // nothing; the result holds just that pipe's 4 segments.
  const auto some = CreateSamples(skeletons, [&] { return ++asked >= 2; });
  EXPECT_EQ(some->SegmentSamples().size(), 4u);
  for (const auto& s : static_cast<FakeSkeleton&>(*skeletons[0]).segments)
    EXPECT_TRUE(some->SegmentSamples().count(s));
}

TEST(CreateSamples, ThousandsOfSegmentsAndTheFirstFailureInOrder) {
  SkeletonArray skeletons{Pipe({0, 0, 0}, {5000, 0, 0}, 5000)};
  auto& segments = static_cast<FakeSkeleton&>(*skeletons[0]).segments;
  EXPECT_EQ(CreateSamples(skeletons, {})->SegmentSamples().size(), 5000u);
  // Two failures: the earlier segment in segment order is reported, whatever finishes first.
  static_cast<FakeSegment&>(*segments[4321]).failEvaluate = true;
  // The two failures differ in kind, so the exception's type and text reveal which segment was
  // reported: 1234 fails on length, 4321 on evaluation.
  static_cast<FakeSegment&>(*segments[1234]).failLength = true;
  try {
    CreateSamples(skeletons, {});
    FAIL();
  } catch (const skeleton_error& e) {
    EXPECT_STREQ(e.what(), "ISkeletonSegment::EvaluateLength failed 0 1");
  }
  // Every segment was evaluated before the call returned: nothing runs on afterwards.
  const int evaluated = static_cast<FakeSegment&>(*segments[4999]).evaluations.load();
  // The successful call evaluated both ends of this last segment and the failing call did so
  // again, 2 + 2 = 4, although segments before it had failed.
  EXPECT_EQ(evaluated, 4);  // two good runs of two end evaluations, then the failed run's two
}

// Thousands of segments are evaluated by the task pool's few threads, not by a thread each.
TEST(CreateSamples, ThousandsOfSegmentsOnAFewThreads) {
  SkeletonArray skeletons{Pipe({0, 0, 0}, {5000, 0, 0}, 5000)};
  const auto log = std::make_shared<testing::ThreadLog>();
  for (const auto& s : static_cast<FakeSkeleton&>(*skeletons[0]).segments)
    static_cast<FakeSegment&>(*s).threads = log;
  EXPECT_EQ(CreateSamples(skeletons, {})->SegmentSamples().size(), 5000u);
  // The upper bound below would also hold for a log that recorded nothing, so this makes sure the
  // segments did write to it.
  EXPECT_GE(log->Count(), 1u);
  // The bound follows the task arena, not the segment count: with a concurrency of 8, at most 9
  // threads may appear for 5000 segments.
  EXPECT_LE(log->Count(), static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()) + 1);
}

TEST(ValidateSkeletons, FaultsInOrder) {
  const CancelCheck never = [] { return false; };
  try {
    ValidateSkeletons(SkeletonArray{}, never);
    FAIL();
  } catch (const skeleton_error& e) {
    EXPECT_STREQ(e.what(), "No skeletons provided.");
  }
  struct Case {
    boost::shared_ptr<FakeSkeleton> skeleton;
    const char* text;
  };
  auto noNodes = boost::make_shared<FakeSkeleton>();
  auto nullNode = Pipe({0, 0, 0}, {1, 0, 0});
  nullNode->nodes.push_back(nullptr);
  // This skeleton has a null segment as well as a null node; the expected text names the node,
  // which fixes the order of the two checks.
  nullNode->segments.push_back(nullptr);
  auto noSegments = boost::make_shared<FakeSkeleton>();
  // One node is needed to get past the check for missing nodes and reach the one for missing
  // segments.
  noSegments->Node({0, 0, 0});
  auto nullSegment = Pipe({0, 0, 0}, {1, 0, 0});
  nullSegment->segments.push_back(nullptr);
  const Case cases[] = {{nullptr, "Empty skeleton."},
                        {noNodes, "Invalid skeleton: no nodes."},
                        {nullNode, "Invalid skeleton: empty node."},
                        {noSegments, "Invalid skeleton: no segments."},
                        {nullSegment, "Invalid skeleton: empty segment."}};
  for (const auto& c : cases) {
    try {
      ValidateSkeletons(SkeletonArray{Pipe({0, 0, 0}, {1, 0, 0}), c.skeleton}, never);
      FAIL() << c.text;
    } catch (const skeleton_error& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
    // A cancel before the faulty skeleton is no error.
    int asked = 0;
    EXPECT_NO_THROW(ValidateSkeletons(SkeletonArray{Pipe({0, 0, 0}, {1, 0, 0}), c.skeleton},
                                      [&] { return ++asked > 1; }));
  }
}

}  // namespace
}  // namespace cad_abstraction
