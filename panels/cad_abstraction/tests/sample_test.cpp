// Samples: curvature, equality, reduction, mid point and the property-tree form.
#include "panels/cad_abstraction/sample.h"

#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "panels/cad_abstraction/tests/log_capture.h"

namespace cad_abstraction {
namespace {

// NaN compares unequal to itself, which makes it useful for fields that a comparison must not
// read.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

SegmentCoord Coord(Point3 value, Point3 d1, Point3 d2) {
  SegmentCoord c;
  c.Value = value;
  c.FirstDer = d1;
  c.SecondDer = d2;
  return c;
}

// A circle of radius 2 about (1, -1, 3) run at the angle t^2: the speed changes along it, so
// r'' has a part along the tangent.
SegmentCoord CircleAtSquaredAngle(double t) {
  // The angle is t squared, so the speed is 2Rt. At t = 1 that is 4, with an acceleration of 8
  // towards the centre and 4 along the tangent.
  const double R = 2, a = t * t;
  const Point3 centre{1, -1, 3};
  return Coord({centre[0] + R * std::cos(a), centre[1] + R * std::sin(a), centre[2]},
               {-R * 2 * t * std::sin(a), R * 2 * t * std::cos(a), 0},
               {-R * 2 * std::sin(a) - R * 4 * t * t * std::cos(a),
                R * 2 * std::cos(a) - R * 4 * t * t * std::sin(a), 0});
}

TEST(SampleCurvature, CentreIsRightAtNonUniformSpeed) {
  for (const double t : {0.5, 1.0, 1.7}) {
    // The radius has to come from the part of the acceleration across the tangent. At t = 1 that
    // gives 16 / 8 = 2; dividing by the full length of the second derivative, about 8.94, would
    // give 1.79.
    const auto c = ComputeCurvature(CircleAtSquaredAngle(t));
    ASSERT_TRUE(c) << t;
    EXPECT_NEAR(c->Radius, 2, 1e-12) << t;
    EXPECT_NEAR(c->Center[0], 1, 1e-12) << t;
    EXPECT_NEAR(c->Center[1], -1, 1e-12) << t;
    EXPECT_NEAR(c->Center[2], 3, 1e-12) << t;
  }
}

TEST(SampleCurvature, StraightAndDegenerateHaveNone) {
  EXPECT_FALSE(ComputeCurvature(Coord({0, 0, 0}, {1, 0, 0}, {0, 0, 0})));
  // With a zero first derivative there is no tangent to measure against, so a non-zero second
  // derivative must not yield a curvature.
  EXPECT_FALSE(ComputeCurvature(Coord({0, 0, 0}, {0, 0, 0}, {0, 1, 0})));
  // Acceleration along the tangent only: still straight.
  EXPECT_FALSE(ComputeCurvature(Coord({0, 0, 0}, {1, 0, 0}, {5, 0, 0})));
}

TEST(SampleConstruction, PointSampleAndComputedCurvature) {
  const Sample p(Point3{1, 2, 3});
  EXPECT_EQ(p.L(), 0);
  EXPECT_EQ(p.Coord().Value, (Point3{1, 2, 3}));
  EXPECT_EQ(p.Coord().FirstDer, (Point3{0, 0, 0}));
  EXPECT_FALSE(p.GetCrossSection().IsSet());
  EXPECT_FALSE(p.GetCurvature());
  const Sample s(4, CircleAtSquaredAngle(1), CrossSection{0.5, 0, true});
  EXPECT_EQ(s.L(), 4);
  ASSERT_TRUE(s.GetCurvature());
  EXPECT_TRUE(s.GetCrossSection().IsSet());
  // An explicit curvature is kept as given, also when absent.
  const Sample given(1, CircleAtSquaredAngle(1), std::nullopt, CrossSection{});
  // The same coordinates gave a curvature in the sample above, so an absent one here shows that
  // the explicit nullopt is not replaced by a computed value.
  EXPECT_FALSE(given.GetCurvature());
}

struct EqualityCase {
  const char* name;
  double dL;
  double dx;
  bool equal;
};

// The point is compared by squared distance and L by plain difference, so equal-looking offsets
// act differently: 1e-6 passes for the point, while 1e-9 already fails for L.
TEST(SampleEquality, TolerancesOfTheComparison) {
  const SegmentCoord base = Coord({1, 2, 3}, {1, 0, 0}, {0, 0, 0});
  const EqualityCase cases[] = {
      {"identical", 0, 0, true},
      {"point 1e-6 apart (squared 1e-12)", 0, 1e-6, true},
      {"L 1e-9 apart", 1e-9, 0, false},
      {"L 1e-11 apart", 1e-11, 0, true},
      {"point 1e-5 apart (squared 1e-10, not below)", 0, 1e-5, false},
  };
  for (const auto& c : cases) {
    SegmentCoord moved = base;
    moved.Value[0] += c.dx;
    const Sample a(2.0, base, CrossSection{1, 0, true});
    const Sample b(2.0 + c.dL, moved, CrossSection{1, 0, true});
    EXPECT_EQ(a == b, c.equal) << c.name;
  }
}

TEST(SampleEquality, CrossSectionsAndCurvature) {
  const SegmentCoord straight = Coord({0, 0, 0}, {1, 0, 0}, {0, 0, 0});
  const Sample set(0, straight, CrossSection{1, 0, true});
  const Sample unset(0, straight);
  EXPECT_FALSE(set == unset);
  // Asked in both orders, since a comparison that looks only at the left side's flag could pass
  // one and fail the other.
  EXPECT_FALSE(unset == set);
  // Unset sections are equal whatever their circle flags.
  const Sample unsetCircle(0, straight, CrossSection{kNaN, kNaN, true});
  // The NaN fields would make the samples unequal if they were compared at all.
  EXPECT_TRUE(unset == unsetCircle);
  EXPECT_FALSE(set == Sample(0, straight, CrossSection{1, 0, false}));
  // A curvature on one side only.
  const Sample curved(0, straight, Curvature{{0, 1, 0}, 1}, CrossSection{1, 0, true});
  // The curvature is passed in explicitly on otherwise straight coordinates, so it is the only
  // difference between the two samples.
  EXPECT_FALSE(set == curved);
  EXPECT_FALSE(curved == set);
}

TEST(SampleReduction, EachComparedWithTheLastKept) {
  const SegmentCoord c = Coord({0, 0, 0}, {1, 0, 0}, {0, 0, 0});
  // 0.6e-10 steps: the second equals the first, the third the second but not the first.
  std::vector<Sample> run{Sample(0, c), Sample(0.6e-10, c), Sample(1.2e-10, c)};
  const auto kept = RemoveDuplicateSamples(std::move(run));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].L(), 0);
  EXPECT_EQ(kept[1].L(), 1.2e-10);
  EXPECT_TRUE(RemoveDuplicateSamples({}).empty());
}

TEST(SampleMidPoint, InterpolatesAtHalfTheLength) {
  std::vector<Sample> s;
  for (const auto& [l, x] : std::vector<std::pair<double, double>>{{0, 0}, {1, 10}, {4, 40}}) {
    Sample p(Point3{x, 0, 0});
    // A sample made from a point has L 0, so the length must be set separately before
    // interpolation means anything.
    p.SetL(l);
    s.push_back(p);
  }
  // The middle is taken by length, not by index: the middle element would give 10, whereas L 2
  // gives 10 + 30 / 3 = 20.
  EXPECT_NEAR(SamplesMidPoint(s)[0], 20, 1e-12);  // L 2 lies a third of the way from 1 to 4
  EXPECT_EQ(SamplesMidPoint({s[1]}), s[1].Coord().Value);
  testing::LogCapture log;
  // An empty list is answered with the origin and a log line at level 0, not with an exception.
  EXPECT_EQ(SamplesMidPoint({}), (Point3{0, 0, 0}));
  EXPECT_TRUE(log.Contains(0, L"No samples"));
}

TEST(SamplePtree, ChildrenAndSeventeenDigits) {
  const Sample s(1.0 / 3.0, CircleAtSquaredAngle(1), CrossSection{0.1, 0, true});
  const auto tree = SampleToPtree(s);
  std::vector<std::string> keys;
  for (const auto& child : tree) keys.push_back(child.first);
  // Compares the keys as a sequence, so the order of the children is part of the expected form as
  // well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"L", "Coord", "CrossSection", "Curvature"}));
  // Seventeen significant digits are enough for a double to be read back to exactly the same
  // value.
  EXPECT_EQ(tree.get<std::string>("L"), "0.33333333333333331");
  EXPECT_EQ(tree.get<std::string>("CrossSection.IsCircle"), "true");
  EXPECT_TRUE(tree.get_child_optional("Coord.SecondDer.Z"));
  const auto& curvature = tree.get_child("Curvature");
  EXPECT_EQ(curvature.begin()->first, "Radius");
  EXPECT_NEAR(curvature.get<double>("Center.X"), 1, 1e-12);
  // No cross-section child for an unset one, no curvature child for a straight sample.
  const auto plain = SampleToPtree(Sample(0, Coord({0, 0, 0}, {1, 0, 0}, {0, 0, 0})));
  EXPECT_FALSE(plain.get_child_optional("CrossSection"));
  EXPECT_FALSE(plain.get_child_optional("Curvature"));
}

}  // namespace
}  // namespace cad_abstraction
