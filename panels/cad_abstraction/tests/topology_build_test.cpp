// Building the topology of joints and lines from skeletons.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/skeleton_samples.h"
#include "panels/cad_abstraction/tests/fake_skeleton.h"
#include "panels/cad_abstraction/topology.h"

namespace cad_abstraction::topol {
namespace {

using testing::FakeNode;
using testing::FakeSkeleton;

struct Result {
  std::shared_ptr<Topology> topology;
  std::vector<std::shared_ptr<Line>> lines;
  std::vector<std::shared_ptr<Joint>> joints;
};

Result BuildTopology(const boost::shared_ptr<FakeSkeleton>& skeleton, const CancelCheck& cancel = {},
                     double h = 0.5) {
  SkeletonArray skeletons{skeleton};
  auto samples = CreateSamples(skeletons, {});
  Result r;
  r.topology = CreateTopology(skeletons, samples->SegmentSamples(), h, cancel);
  r.topology->ForEachLine([&](const std::shared_ptr<Line>& l) { r.lines.push_back(l); });
  r.topology->ForEachJoint([&](const std::shared_ptr<Joint>& j) { r.joints.push_back(j); });
  return r;
}

// Three arms of length 4 from (0,0,0) to x=-4, x=+4 and y=+4, each cut in two segments.
boost::shared_ptr<FakeSkeleton> Tee() {
  auto s = boost::make_shared<FakeSkeleton>();
  auto centre = s->Node({0, 0, 0});
  for (const Vector3 end : {Vector3{-4, 0, 0}, Vector3{4, 0, 0}, Vector3{0, 4, 0}}) {
    auto mid = s->Node({end[0] / 2, end[1] / 2, 0});
    auto tip = s->Node(end);
    s->Connect(tip, mid);
    s->Connect(mid, centre);
  }
  return s;
}

TEST(CreateTopology, SingleSegmentBetweenTwoFreeEnds) {
  auto s = boost::make_shared<FakeSkeleton>();
  auto a = s->Node({0, 0, 0});
  auto b = s->Node({3, 0, 0});
  s->Connect(b, a);  // the parameter runs from b to a
  const auto r = BuildTopology(s);
  ASSERT_EQ(r.lines.size(), 1u);
  ASSERT_EQ(r.joints.size(), 2u);
  const auto& line = r.lines[0];
  // The line starts at the first stop node listed, and a lone line keeps its sampling order.
  EXPECT_EQ(line->GetJoints().first, r.joints[0]);
  EXPECT_DOUBLE_EQ(line->Samples().back().L(), 3);
  EXPECT_EQ(line->Samples().front().Coord().Value[0], 3);  // still from b: a lone line is not turned
  EXPECT_EQ(r.joints[0]->GetLines().size(), 1u);
}

TEST(CreateTopology, ChainThroughPassNodesIsOneLine) {
  auto s = boost::make_shared<FakeSkeleton>();
  auto prev = s->Node({0, 0, 0});
  for (int i = 1; i <= 5; ++i) {
    auto next = s->Node({double(i), 0, 0});
    s->Connect(prev, next);
    prev = next;
  }
  const auto r = BuildTopology(s);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.joints.size(), 2u);
  EXPECT_DOUBLE_EQ(r.lines[0]->Samples().back().L(), 5);
  EXPECT_GE(r.lines[0]->Samples().size(), 11u);
}

TEST(CreateTopology, TeeHasFourJointsThreeLinesOrientedAtTheBranch) {
  const auto r = BuildTopology(Tee());
  ASSERT_EQ(r.lines.size(), 3u);
  ASSERT_EQ(r.joints.size(), 4u);
  std::shared_ptr<Joint> branch;
  for (const auto& j : r.joints)
    if (j->GetLines().size() == 3) branch = j;
  ASSERT_TRUE(branch);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto line = branch->GetLines()[i].lock();
    EXPECT_EQ(line, r.lines[i]);  // in the order the lines were built
    const auto& end = line->GetEndSample(branch).Coord().Value;
    EXPECT_NEAR(std::abs(end[0]) + std::abs(end[1]), 0, 1e-12);
    EXPECT_DOUBLE_EQ(line->Samples().back().L(), 4);
  }
}

TEST(CreateTopology, RingLoopAndOverusedSegment) {
  // A closed ring of two-segment nodes has no stop node: no line.
  auto ring = boost::make_shared<FakeSkeleton>();
  auto a = ring->Node({0, 0, 0}), b = ring->Node({1, 0, 0}), c = ring->Node({0, 1, 0});
  ring->Connect(a, b);
  ring->Connect(b, c);
  ring->Connect(c, a);
  EXPECT_TRUE(BuildTopology(ring).lines.empty());
  // A loop from a branching node back to itself is one line referenced twice by its joint.
  auto loop = boost::make_shared<FakeSkeleton>();
  auto hub = loop->Node({0, 0, 0});
  auto tip = loop->Node({-2, 0, 0});
  loop->Connect(tip, hub);
  auto far = loop->Node({2, 0, 0});
  auto back = loop->Node({2, 2, 0});
  loop->Connect(hub, far);
  loop->Connect(far, back);
  loop->Connect(back, hub);
  const auto r = BuildTopology(loop);
  ASSERT_EQ(r.lines.size(), 2u);
  const auto& self = r.lines[1];
  EXPECT_EQ(self->GetJoints().first, self->GetJoints().second);
  EXPECT_EQ(self->GetJoints().first->GetLines().size(), 3u);
  // A segment named by three nodes.
  auto bad = boost::make_shared<FakeSkeleton>();
  auto p = bad->Node({0, 0, 0}), q = bad->Node({1, 0, 0});
  auto seg = bad->Connect(p, q);
  bad->Node({2, 0, 0})->segments.push_back(seg);
  try {
    BuildTopology(bad);
    FAIL();
  } catch (const error& e) {
    EXPECT_STREQ(e.what(), "Both slots are taken.");
  }
  SegmentSampleMap none;
  EXPECT_THROW(CreateTopology(SkeletonArray{}, none, 1, {}), invalid_topology);
}

TEST(CreateTopology, CancelAtTheFirstWalkStepIsNoError) {
  // Asked before the skeleton, the first stop node, its first segment, then the walk's first step.
  int asked = 0;
  const auto r = BuildTopology(Tee(), [&] { return ++asked >= 4; });
  EXPECT_TRUE(r.lines.empty());
  // Cancels at every later point stop quietly too.
  for (int at = 1; at < 60; ++at) {
    int n = 0;
    EXPECT_NO_THROW(BuildTopology(Tee(), [&] { return ++n >= at; })) << at;
  }
}

// Lines and joints in the same order however the allocator placed the skeleton's objects.
TEST(CreateTopology, OrderDoesNotDependOnAddresses) {
  std::vector<std::vector<double>> runs;
  std::mt19937 random(7);
  for (int run = 0; run < 20; ++run) {
    std::vector<boost::shared_ptr<FakeNode>> pool;
    for (int i = 0; i < 7; ++i) pool.push_back(boost::make_shared<FakeNode>(Vector3{0, 0, 0}));
    std::shuffle(pool.begin(), pool.end(), random);
    auto s = boost::make_shared<FakeSkeleton>();
    const Vector3 where[7] = {{0, 0, 0}, {-2, 0, 0}, {-4, 0, 0}, {2, 0, 0}, {4, 0, 0}, {0, 2, 0}, {0, 4, 0}};
    for (int i = 0; i < 7; ++i) {
      *pool[i] = FakeNode(where[i]);
      s->nodes.push_back(pool[i]);
    }
    auto node = [&](int i) { return pool[i]; };
    s->Connect(node(2), node(1));
    s->Connect(node(1), node(0));
    s->Connect(node(4), node(3));
    s->Connect(node(3), node(0));
    s->Connect(node(6), node(5));
    s->Connect(node(5), node(0));
    const auto r = BuildTopology(s);
    std::vector<double> signature;
    for (const auto& l : r.lines)
      for (const double v : l->Samples().front().Coord().Value) signature.push_back(v);
    for (const auto& j : r.joints) {
      const auto l = j->GetLines().front().lock();
      for (const double v : l->GetEndSample(j).Coord().Value) signature.push_back(v);
    }
    runs.push_back(signature);
  }
  for (const auto& r : runs) EXPECT_EQ(r, runs.front());
}

}  // namespace
}  // namespace cad_abstraction::topol
