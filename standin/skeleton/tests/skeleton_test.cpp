/*
 * Checks the skeletons built from fluid bodies: segments with exact lengths, derivatives and
 * sections, and the nodes that join them. A model from an example or from inline text becomes
 * walls, then fluids, then one builder task per fluid, and the tests query the single skeleton
 * that results. A failure at any of these stages, apart from an exception, reaches the test as a
 * null skeleton, so each test asserts the pointer first. The last tests cover cancelling, bodies
 * without a sweep graph and reading from several threads at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>

#include "standin/kernel/vrx_occt.h"
#include "standin/skeleton/skeleton.h"
#include "standin/skeleton/tests/example_bodies.h"

namespace {

using cad_abstraction::ISkeleton;
using cad_abstraction::ISkeletonNode;
using cad_abstraction::ISkeletonSegment;
using cad_abstraction::SegmentCoord;
using cad_abstraction::SkeletonBuilderTask;
using skeleton_test::kPi;

using Segments = znq_shared_array<boost::shared_ptr<ISkeletonSegment>>;
using Nodes = znq_shared_array<boost::shared_ptr<ISkeletonNode>>;

/// A builder task for a fluid body; with `caps`, every planar face bounded by one loop is an
/// opening.
SkeletonBuilderTask TaskOf(const boost::shared_ptr<IZNQTopolBody>& fluid, bool caps) {
  // The cast gives a null body when the fluid is not a solid; the task is then returned without
  // openings and the builder has to deal with it.
  SkeletonBuilderTask task;
  task.body = boost::dynamic_pointer_cast<VRX::ISolidBody>(VRXTopolImpl::BodyOf(fluid));
  task.lengthScale = 0.01;
  if (caps && task.body) {
    znq_shared_array<boost::shared_ptr<VRX::IFace>> faces;
    task.body->GetFaces(faces);
    for (const auto& f : faces) {
      boost::shared_ptr<VRX::ISurface> s;
      znq_shared_array<boost::shared_ptr<VRX::ILoop>> loops;
      f->GetSurface(s);
      f->GetLoops(loops);
      // The loop count keeps ring-shaped planes, such as the shoulder where a duct widens, from
      // being taken for openings.
      if (s->GetKind() == VRX::kPlane && loops.size() == 1) task.openings.push_back(f);
    }
  }
  return task;
}

boost::shared_ptr<ISkeleton> SkeletonOf(const IZNQTopolUtils::BodyList& fluids, bool caps) {
  znq_shared_array<SkeletonBuilderTask> tasks;
  for (const auto& f : fluids) tasks.push_back(TaskOf(f, caps));
  znq_shared_array<boost::shared_ptr<ISkeleton>> skeletons;
  // An empty list of fluids builds successfully but yields no skeleton, so the size check turns an
  // earlier extraction failure into null too. The callback returns false, meaning do not cancel.
  if (!cad_abstraction::BuildSkeletons(tasks, skeletons, [] { return false; }) || skeletons.size() != 1) return nullptr;
  return skeletons[0];
}

boost::shared_ptr<ISkeleton> ExampleSkeleton(const char* name, bool caps = true) {
  return SkeletonOf(skeleton_test::ExampleFluids(name), caps);
}

boost::shared_ptr<ISkeleton> TextSkeleton(const std::string& text, bool caps = true) {
  // ParseModel throws on a malformed model, so a mistake in the inline text shows up as an
  // exception and not as a null skeleton.
  return SkeletonOf(skeleton_test::FluidBodies(skeleton_test::WallBodies(sweep::ParseModel(text))), caps);
}

TEST(Skeleton, AStraightPipeIsOneExactSegmentBetweenTwoNodes) {
  const auto skeleton = ExampleSkeleton("straight_pipe.json");
  ASSERT_TRUE(skeleton);
  Segments segments;
  Nodes nodes;
  skeleton->GetSegments(segments);
  skeleton->GetNodes(nodes);
  ASSERT_EQ(segments.size(), 1u);
  ASSERT_EQ(nodes.size(), 2u);
  double t0, t1, length, area;
  bool circle = false;
  ASSERT_TRUE(segments[0]->GetParameterRange(t0, t1));
  ASSERT_TRUE(segments[0]->EvaluateLength(t0, t1, 1.0, length));
  // Compared without a tolerance: a straight line's length must not pass through numerical
  // integration that leaves a rounding error.
  EXPECT_EQ(length, 1.0);
  ASSERT_TRUE(segments[0]->EvaluateCrossSectionArea(0.5, area));
  EXPECT_DOUBLE_EQ(area, kPi * 0.05 * 0.05);
  ASSERT_TRUE(segments[0]->EvaluateIsCircle(0.5, circle));
  EXPECT_TRUE(circle);
  SegmentCoord c;
  // The second argument is the highest derivative wanted. On a line parametrised by length the
  // first derivative is the unit tangent and the second is zero.
  ASSERT_TRUE(segments[0]->Evaluate(t1, 2, c));
  EXPECT_EQ(c.Value, (cad_abstraction::Vector3{1, 0, 0}));
  EXPECT_EQ(c.FirstDer, (cad_abstraction::Vector3{1, 0, 0}));
  EXPECT_EQ(c.SecondDer, (cad_abstraction::Vector3{0, 0, 0}));
  // A parameter outside the segment's range is refused rather than extrapolated, and so is a
  // derivative order above two.
  EXPECT_FALSE(segments[0]->Evaluate(t1 + 0.1, 2, c));
  EXPECT_FALSE(segments[0]->Evaluate(0.5, 3, c));
  Segments connected;
  nodes[0]->GetConnectedSegments(connected);
  ASSERT_EQ(connected.size(), 1u);
  // Compares pointers, so the node must hand out the very segment object that the skeleton lists,
  // not an equal copy.
  EXPECT_EQ(connected[0], segments[0]);
}

TEST(Skeleton, AFreeEndWhoseCapIsNoOpeningEndsOneRadiusShort) {
  const auto skeleton = ExampleSkeleton("straight_pipe.json", false);
  ASSERT_TRUE(skeleton);
  Segments segments;
  Nodes nodes;
  skeleton->GetSegments(segments);
  skeleton->GetNodes(nodes);
  ASSERT_EQ(segments.size(), 1u);
  double t0, t1, length;
  segments[0]->GetParameterRange(t0, t1);
  // Without openings both ends are pulled in by the bore's radius: the range 0 to 1 becomes 0.05
  // to 0.95, which leaves a length of 0.9. The end nodes move with the segment.
  EXPECT_DOUBLE_EQ(t0, 0.05);
  EXPECT_DOUBLE_EQ(t1, 0.95);
  ASSERT_TRUE(segments[0]->EvaluateLength(t0, t1, 1.0, length));
  EXPECT_DOUBLE_EQ(length, 0.9);
  EXPECT_DOUBLE_EQ(nodes[0]->GetPosition()[0], 0.05);
  EXPECT_DOUBLE_EQ(nodes[1]->GetPosition()[0], 0.95);
}

TEST(Skeleton, ABendsArcIsExactIncludingItsCurvature) {
  const auto skeleton = ExampleSkeleton("bend.json");
  ASSERT_TRUE(skeleton);
  Segments segments;
  skeleton->GetSegments(segments);
  ASSERT_EQ(segments.size(), 3u);
  double t0, t1, length;
  // Segment 1 is the arc between the two straight pieces.
  segments[1]->GetParameterRange(t0, t1);
  ASSERT_TRUE(segments[1]->EvaluateLength(t0, t1, 1.0, length));
  EXPECT_NEAR(length, 0.3 * kPi / 2, 1e-15);
  SegmentCoord c;
  ASSERT_TRUE(segments[1]->Evaluate(0.5 * (t0 + t1), 2, c));
  // The parameter is arc length, so the size of the second derivative is the curvature itself: 1 /
  // 0.3, about 3.33.
  const double curvature = std::hypot(c.SecondDer[0], c.SecondDer[1], c.SecondDer[2]);
  EXPECT_NEAR(1 / curvature, 0.3, 1e-12);
  // The centre of curvature is the arc's centre.
  EXPECT_NEAR(c.Value[0] + c.SecondDer[0] / curvature * 0.3, 1.0, 1e-12);
  // Going one radius of 0.3 from the point along the unit normal must arrive at the centre (1,
  // 0.3), which also checks the sign of the second derivative.
  EXPECT_NEAR(c.Value[1] + c.SecondDer[1] / curvature * 0.3, 0.3, 1e-12);
}

TEST(Skeleton, AConesRadiusGrowsByTheTangentOfItsHalfAngle) {
  for (const int degrees : {7, 14}) {
    const auto skeleton = ExampleSkeleton(degrees == 7 ? "cone_7.json" : "cone_14.json");
    ASSERT_TRUE(skeleton);
    Segments segments;
    skeleton->GetSegments(segments);
    ASSERT_EQ(segments.size(), 3u);
    double r, dr;
    // The parameter restarts at 0 on each edge, so a point 1.2 along the duct is 0.2 into a cone
    // that starts after 1.0. The slope is the same all along the cone: about 0.123 for 7 degrees
    // and 0.249 for 14.
    ASSERT_TRUE(segments[1]->EvaluateRadius(1.2 - 1.0, r, dr));
    EXPECT_NEAR(dr, std::tan(degrees * kPi / 180), 1e-12);
    double area;
    ASSERT_TRUE(segments[1]->EvaluateCrossSectionArea(0.0, area));
    EXPECT_NEAR(area, kPi * 0.05 * 0.05, 1e-15);
  }
}

TEST(Skeleton, JunctionNodesJoinTheirArms) {
  for (const char* name : {"t_junction.json", "y_120.json"}) {
    SCOPED_TRACE(name);
    const auto skeleton = ExampleSkeleton(name);
    ASSERT_TRUE(skeleton);
    Nodes nodes;
    skeleton->GetNodes(nodes);
    // Three free ends and the one vertex at the origin where the arms meet.
    ASSERT_EQ(nodes.size(), 4u);
    int junctions = 0;
    for (const auto& n : nodes) {
      Segments connected;
      n->GetConnectedSegments(connected);
      if (connected.size() == 3) {
        ++junctions;
        // The node must sit on the arms' common point itself, not on a centre estimated from the
        // fluid's shape.
        EXPECT_NEAR(std::hypot(n->GetPosition()[0], n->GetPosition()[1], n->GetPosition()[2]), 0, 1e-15);
      } else {
        EXPECT_EQ(connected.size(), 1u);
      }
    }
    EXPECT_EQ(junctions, 1);
  }
}

TEST(Skeleton, AnAssemblyIsOneSkeletonThroughBothParts) {
  const auto skeleton = ExampleSkeleton("assembly.json");
  ASSERT_TRUE(skeleton);
  Segments segments;
  Nodes nodes;
  skeleton->GetSegments(segments);
  skeleton->GetNodes(nodes);
  EXPECT_EQ(segments.size(), 3u);
  // Three segments in a chain have four nodes; five would mean that the ends where the parts meet
  // were not merged.
  EXPECT_EQ(nodes.size(), 4u);
}

TEST(Skeleton, SplitEdgesAndRectangularDucts) {
  const auto skeleton = TextSkeleton(R"({"parts": [{"name": "duct", "vertices": [[0,0,0], [2,0,0]],
    "edges": [{"from": 0, "to": 1, "rectangle": {"width": 0.2, "height": 0.1, "up": [0,0,1]}, "split": 4}]}]})");
  ASSERT_TRUE(skeleton);
  Segments segments;
  Nodes nodes;
  skeleton->GetSegments(segments);
  skeleton->GetNodes(nodes);
  ASSERT_EQ(segments.size(), 4u);
  ASSERT_EQ(nodes.size(), 5u);
  double t0, t1, area;
  bool circle = true;
  segments[2]->GetParameterRange(t0, t1);
  // Pieces of a split edge keep the parameter of the whole edge. The length 2 in four pieces gives
  // 0.5 each, so the third piece runs from 1.0 to 1.5 and does not restart at 0.
  EXPECT_DOUBLE_EQ(t0, 1.0);
  EXPECT_DOUBLE_EQ(t1, 1.5);
  ASSERT_TRUE(segments[2]->EvaluateIsCircle(t0, circle));
  EXPECT_FALSE(circle);
  ASSERT_TRUE(segments[2]->EvaluateCrossSectionArea(t0, area));
  EXPECT_DOUBLE_EQ(area, 0.02);
  // Split nodes join two neighbouring segments.
  Segments connected;
  // This node lies at 0.5, between the first two pieces. In order along the duct, index 2 would be
  // the point at 1.0, so callers should not read node indices as positions along an edge.
  nodes[2]->GetConnectedSegments(connected);
  ASSERT_EQ(connected.size(), 2u);
  EXPECT_EQ(connected[0], segments[0]);
  EXPECT_EQ(connected[1], segments[1]);
}

TEST(Skeleton, CancelBodiesWithoutGraphAndNoTasks) {
  const auto fluids = skeleton_test::ExampleFluids("straight_pipe.json");
  znq_shared_array<SkeletonBuilderTask> tasks{TaskOf(fluids[0], true)};
  // Starts with a stale entry, so the check below proves that a cancelled build clears the output.
  znq_shared_array<boost::shared_ptr<ISkeleton>> skeletons{nullptr};
  // Here returning true cancels, the reverse of the callbacks of ExtractFluidVolumes, where false
  // stops the work.
  EXPECT_FALSE(cad_abstraction::BuildSkeletons(tasks, skeletons, [] { return true; }));
  EXPECT_TRUE(skeletons.empty());
  // A solid that keeps no sweep graph has no skeleton this builder can read.
  BRepPrimAPI_MakeBox box(1, 1, 1);
  SkeletonBuilderTask plain;
  plain.body = boost::dynamic_pointer_cast<VRX::ISolidBody>(VRXTopolImpl::MakeBody(box.Shape()));
  ASSERT_TRUE(plain.body);
  // The first task is still valid. One body without a graph fails the whole call, and no partial
  // list is returned.
  tasks.push_back(plain);
  EXPECT_FALSE(cad_abstraction::BuildSkeletons(tasks, skeletons, [] { return false; }));
  EXPECT_TRUE(skeletons.empty());
  // No tasks is a success with an empty result, so callers cannot take an empty list alone as a
  // sign of failure.
  EXPECT_TRUE(cad_abstraction::BuildSkeletons({}, skeletons, [] { return false; }));
  EXPECT_TRUE(skeletons.empty());
}

TEST(Skeleton, SegmentsGiveTheSameAnswersOnManyThreadsAtOnce) {
  const auto skeleton = TextSkeleton(R"({"parts": [{"name": "coil", "vertices": [[0,0,0], [1,0,0], [1.5,0.5,0], [1.5,2,0]],
    "edges": [{"from": 0, "to": 1, "circle": [0.05, 0.08], "split": 40},
              {"from": 1, "to": 2, "curve": {"arc": [1,0.5,0]}, "circle": [0.08, 0.08], "split": 40},
              {"from": 2, "to": 3, "circle": [0.08, 0.08], "split": 40}]}]})");
  ASSERT_TRUE(skeleton);
  Segments segments;
  skeleton->GetSegments(segments);
  // Three edges of 40 pieces each.
  ASSERT_EQ(segments.size(), 120u);
  // Packs the answers for one segment into 34 numbers: the length, then 11 for each of three
  // parameters (nine coordinates, the area and the circle flag).
  auto evaluate = [&](std::size_t i) {
    std::vector<double> out;
    double t0, t1, length, area;
    bool circle;
    segments[i]->GetParameterRange(t0, t1);
    segments[i]->EvaluateLength(t0, t1, 1.0, length);
    out.push_back(length);
    for (const double t : {t0, 0.5 * (t0 + t1), t1}) {
      SegmentCoord c;
      segments[i]->Evaluate(t, 2, c);
      segments[i]->EvaluateCrossSectionArea(t, area);
      segments[i]->EvaluateIsCircle(t, circle);
      for (int k = 0; k < 3; ++k) out.insert(out.end(), {c.Value[k], c.FirstDer[k], c.SecondDer[k]});
      out.insert(out.end(), {area, circle ? 1.0 : 0.0});
    }
    return out;
  };
  // Worked out on one thread before the others start, as the reference.
  std::vector<std::vector<double>> expected;
  for (std::size_t i = 0; i < segments.size(); ++i) expected.push_back(evaluate(i));
  // Sized in advance, with one row per thread. Each thread writes only to its own row, so the
  // results need no lock.
  std::vector<std::vector<std::vector<double>>> got(8, std::vector<std::vector<double>>(segments.size()));
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < got.size(); ++k)
    threads.emplace_back([&, k] {
      // Each thread covers all 120 segments but starts 15 further on than the one before, so the
      // eight threads are spread over different segments while still meeting the same ones.
      for (std::size_t i = 0; i < segments.size(); ++i) got[k][(i + 15 * k) % segments.size()] = evaluate((i + 15 * k) % segments.size());
    });
  for (auto& t : threads) t.join();
  // Exact equality is intended: the same query must give the same bits whichever thread asks.
  for (const auto& g : got) EXPECT_EQ(g, expected);
}

}  // namespace
