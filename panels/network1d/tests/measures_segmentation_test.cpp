#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "panels/network1d/measures.h"
#include "panels/network1d/segmentation.h"
#include "panels/network1d/tests/sample_factory.h"

namespace yk = cad_abstraction::yk;
using namespace network1d_test;

namespace segmentation_test {

cad_abstraction::Tolerances Level(double cone_deg = 5) {
  // centre_drift, radius_variation, R/D, area, short, mitre angle, cone angle
  return {0.1, 0.1, 3.0, 0.1, 1.0, 20 * kPi / 180, cone_deg * kPi / 180};
}

TEST(Measures, TableOfKinds) {
  yk::Pipe pipe(2, 0.5, {});
  yk::Bend bend(kPi / 2, 1.5, 0.2, {});
  yk::GradualTransition cone(1.0, 0.5, 3, {});
  yk::Node node(0, 0, 0);
  auto s = Straight(0, {0, 0, 0}, {1, 0, 0}, 1);
  yk::T_Junction t(s, 0, 1, 1);
  yk::Mitre mitre(1, 0.3, {});
  yk::AbruptTransition abrupt(1, 0.5, s, s);

  EXPECT_DOUBLE_EQ(yk::CalculateLength(pipe), 2);
  EXPECT_NEAR(yk::CalculateVolume(pipe), kPi * 0.0625 * 2, 1e-12);
  EXPECT_DOUBLE_EQ(*yk::CalculateNormalisedLength(pipe), 4);
  EXPECT_DOUBLE_EQ(yk::GetAverageDiameter(pipe), 0.5);

  EXPECT_NEAR(yk::CalculateLength(bend), 0.2 * 1.5 * kPi / 2, 1e-12);
  EXPECT_NEAR(*yk::CalculateNormalisedLength(bend), 1.5 * kPi / 2, 1e-12);
  EXPECT_NEAR(yk::CalculateVolume(bend), 0.2 * 1.5 * kPi / 2 * kPi * 0.01, 1e-12);

  EXPECT_DOUBLE_EQ(*yk::CalculateNormalisedLength(cone), 4);
  EXPECT_DOUBLE_EQ(yk::GetAverageDiameter(cone), 0.75);
  EXPECT_NEAR(yk::CalculateVolume(cone), kPi * 0.375 * 0.375 * 3, 1e-12);

  for (yk::IEntity* e : std::initializer_list<yk::IEntity*>{&node, &t}) {
    EXPECT_EQ(yk::CalculateLength(*e), 0);
    EXPECT_EQ(yk::CalculateVolume(*e), 0);
    EXPECT_FALSE(yk::CalculateNormalisedLength(*e));
    EXPECT_TRUE(std::isnan(yk::GetAverageDiameter(*e)));
  }
  EXPECT_FALSE(yk::CalculateNormalisedLength(mitre));
  EXPECT_EQ(yk::GetAverageDiameter(mitre), 0.3);
  EXPECT_EQ(yk::GetAverageDiameter(abrupt), 0.75);
  EXPECT_EQ(yk::CalculateLength(abrupt), 0);
}

TEST(Segmentation, AnglesAndCorners) {
  auto a = Straight(0, {0, 0, 0}, {1, 0, 0}, 1);
  auto b = Straight(0.05, {0, 0, 0}, {0, 1, 0}, 1);
  auto far = Straight(0.3, {0, 0, 0}, {0, 1, 0}, 1);
  auto back = Straight(0.05, {0, 0, 0}, {-std::cos(kPi / 18), std::sin(kPi / 18), 0}, 1);
  yk::CornerData data;
  EXPECT_TRUE(yk::IsCorner(a, b, &data));
  EXPECT_NEAR(data.angle, kPi / 2, 1e-12);
  EXPECT_FALSE(yk::IsCorner(a, far));
  EXPECT_NEAR(yk::TangentAngle(a, back), kPi * 17 / 18, 1e-9);
  EXPECT_NEAR(yk::LineAngle(a, back), kPi / 18, 1e-9);
  EXPECT_FALSE(yk::IsCorner(a, back));
  EXPECT_DOUBLE_EQ(yk::ConeAngle(INFINITY), kPi / 2);
  EXPECT_NEAR(yk::ConeAngle(1), kPi / 4, 1e-12);
}

TEST(Segmentation, MitreOfTwoCornerSamples) {
  std::vector<cad_abstraction::Sample> s{Straight(0, {0, 0, 0}, {1, 0, 0}, 1),
                                         Straight(0.05, {0, 0, 0}, {0, 1, 0}, 1)};
  auto line = yk::SplitSamplesIntoEntities(s, Level());
  ASSERT_EQ(line.size(), 3u);
  auto* m = yk::downcast<yk::Mitre>(line[1]);
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->angle(), kPi / 2, 1e-12);
  EXPECT_NEAR(m->diameter(), 2, 1e-12);
  EXPECT_EQ(m->samples().size(), 2u);
}

TEST(Segmentation, StraightBendStraight) {
  // 1 m straight along x, quarter arc of radius 0.5 to +y, 1 m straight along y; duct radius 0.1.
  auto samples = StraightRun(0, 1, 4, {0, 0, 0}, {1, 0, 0}, 0.1);
  auto arc = ArcRun(1, {1, 0.5, 0}, 0.5, -kPi / 2, kPi / 2, 8, 0.1);
  samples.insert(samples.end(), arc.begin() + 1, arc.end());
  const double l1 = 1 + 0.5 * kPi / 2;
  auto tail = StraightRun(l1, 1, 4, {1.5, 0.5, 0}, {0, 1, 0}, 0.1);
  samples.insert(samples.end(), tail.begin() + 1, tail.end());
  auto line = yk::SplitSamplesIntoEntities(samples, Level());
  ASSERT_EQ(line.size(), 7u);
  auto* p1 = yk::downcast<yk::Pipe>(line[1]);
  auto* b = yk::downcast<yk::Bend>(line[3]);
  auto* p2 = yk::downcast<yk::Pipe>(line[5]);
  ASSERT_TRUE(p1 && b && p2);
  EXPECT_NEAR(p1->length(), 1, 1e-12);
  EXPECT_NEAR(p1->diameter(), 0.2, 1e-12);
  EXPECT_NEAR(b->angle(), kPi / 2, 1e-9);
  EXPECT_NEAR(b->radius_over_diameter(), 2.5, 1e-9);
  EXPECT_NEAR(p2->length(), 1, 1e-12);
  // Consecutive components share their boundary sample, on which the node stands.
  EXPECT_TRUE(p1->samples().back() == b->samples().front());
  auto* n = yk::downcast<yk::Node>(line[2]);
  EXPECT_NEAR(n->point()[0], 1, 1e-12);
}

TEST(Segmentation, ConeKindsByTolerance) {
  // A cone of 14 degrees half-angle is no pipe at 5 degrees; at cone angle -1 even a straight
  // run becomes a gradual transition and no constant buffer grows.
  const double slope = std::tan(14 * kPi / 180);
  auto cone = StraightRun(0, 1, 4, {0, 0, 0}, {1, 0, 0}, 0.1, 0.1 + slope);
  auto line = yk::SplitSamplesIntoEntities(cone, Level(5));
  ASSERT_EQ(line.size(), 3u);
  auto* g = yk::downcast<yk::GradualTransition>(line[1]);
  ASSERT_NE(g, nullptr);
  EXPECT_NEAR(g->major_diameter(), 2 * (0.1 + slope), 1e-12);
  EXPECT_NEAR(g->minor_diameter(), 0.2, 1e-12);
  EXPECT_NEAR(g->length(), 1, 1e-12);

  auto straight = StraightRun(0, 1, 4, {0, 0, 0}, {1, 0, 0}, 0.1);
  auto unset = Level();
  unset.cone_angle = -1;
  auto pieces = yk::SplitSamplesIntoEntities(straight, unset);
  // Each gradual buffer refuses everything, so every stretch holds two samples.
  EXPECT_EQ(pieces.size(), 9u);
  EXPECT_NE(yk::downcast<yk::GradualTransition>(pieces[1]), nullptr);
}

TEST(Segmentation, RefusedSampleCompletesAOneSampleBuffer) {
  // The second sample opens a pipe (no curvature: its second derivative is along the tangent)
  // but the pipe refuses it as not straight: the buffer is completed with the refused sample's
  // position, so the pipe still has length L(next) - L(first).
  auto a = Straight(0, {0, 0, 0}, {1, 0, 0}, 0.1);
  auto b = Straight(0.4, {0.4, 0, 0}, {1, 0, 0}, 0.1);
  auto coord = b.Coord();
  coord.SecondDer = {1, 0, 0};
  b.SetCoord(coord);
  auto line = yk::SplitSamplesIntoEntities({a, b}, Level());
  ASSERT_EQ(line.size(), 3u);
  auto* p = yk::downcast<yk::Pipe>(line[1]);
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p->length(), 0.4, 1e-12);
  ASSERT_EQ(p->samples().size(), 2u);
  EXPECT_NEAR(p->samples()[1].Coord().Value[0], 0.4, 1e-12);
}

TEST(Segmentation, ShortInputs) {
  auto one = StraightRun(0, 1, 1, {0, 0, 0}, {1, 0, 0}, 0.1);
  one.pop_back();
  auto line = yk::SplitSamplesIntoEntities(one, Level());
  ASSERT_EQ(line.size(), 1u);
  EXPECT_NE(yk::downcast<yk::Node>(line[0]), nullptr);
  EXPECT_TRUE(yk::SplitSamplesIntoEntities({}, Level()).empty());
  std::vector<cad_abstraction::Sample> none;
  auto it = none.cbegin();
  EXPECT_EQ(yk::CreateSampleBuffer(it, none.cend(), Level()), nullptr);
}

TEST(Segmentation, BendStopsWhenCentresDrift) {
  // A quarter arc of radius 0.5 followed by one of radius 1 in the same sense: the radius
  // spread of 2/3 exceeds 0.1, so the bend ends at the change; -1 lifts the limit.
  auto arc1 = ArcRun(0, {0, 0, 0}, 0.5, 0, kPi / 4, 4, 0.05);
  const auto& end = arc1.back().Coord().Value;
  const double a = kPi / 4;
  auto arc2 = ArcRun(arc1.back().L(), {end[0] - std::cos(a), end[1] - std::sin(a), 0}, 1, a,
                     kPi / 4, 4, 0.05);
  arc1.insert(arc1.end(), arc2.begin() + 1, arc2.end());
  auto line = yk::SplitSamplesIntoEntities(arc1, Level());
  EXPECT_EQ(line.size(), 5u);
  auto loose = Level();
  loose.centre_drift = -1;
  loose.radius_variation = -1;
  EXPECT_EQ(yk::SplitSamplesIntoEntities(arc1, loose).size(), 3u);
}

}  // namespace segmentation_test
