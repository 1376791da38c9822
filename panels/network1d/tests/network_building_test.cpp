#include "panels/network1d/network_building.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "panels/network1d/qualification.h"
#include "panels/network1d/tests/network_test_support.h"

namespace yk = cad_abstraction::yk;
using namespace network1d_test;

namespace network_building_test {

using Samples = std::vector<Sample>;

Samples Join(Samples a, const Samples& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Straight 2 along x (radius 0.1), then what `tail` appends.
Samples WithCorner(double degrees) {
  const double a = degrees * kPi / 180;
  const Point3 dir{std::cos(a), std::sin(a), 0};
  return Join(Segment({0, 0, 0}, {2, 0, 0}, 8, 0.1),
              StraightRun(2.01, 2, 8, {2, 0, 0}, dir, 0.1));
}

Samples WithCone(double degrees) {
  const double slope = std::tan(degrees * kPi / 180);
  auto s = Segment({0, 0, 0}, {2, 0, 0}, 8, 0.1);
  auto cone = StraightRun(2, 0.3, 6, {2, 0, 0}, {1, 0, 0}, 0.1, 0.1 + 0.3 * slope);
  auto after = StraightRun(2.3, 2, 8, {2.3, 0, 0}, {1, 0, 0}, 0.1 + 0.3 * slope);
  return Join(Join(s, Samples(cone.begin() + 1, cone.end())), Samples(after.begin() + 1, after.end()));
}

Samples WithStep() {
  return Join(Segment({0, 0, 0}, {2, 0, 0}, 8, 0.1), Segment({2, 0, 0}, {4, 0, 0}, 8, 0.2, 2));
}

Samples WithBend() {
  // Straight 1, quarter arc of radius 0.4 (R/D 2: below the level's 2.5 that makes a bend a
  // pipe, and pi long in diameters, not short), straight 1.
  auto s = Segment({0, 0, 0}, {1, 0, 0}, 4, 0.1);
  auto arc = ArcRun(1, {1, 0.4, 0}, 0.4, -kPi / 2, kPi / 2, 12, 0.1);
  const double l = 1 + 0.4 * kPi / 2;
  auto after = StraightRun(l, 1, 4, {1.4, 0.4, 0}, {0, 1, 0}, 0.1);
  return Join(Join(s, Samples(arc.begin() + 1, arc.end())), Samples(after.begin() + 1, after.end()));
}

TEST(NetworkBuilding, ElementKindsAtALevel) {
  struct Case {
    const char* name;
    Samples samples;
    int level;
    const char* kinds;
  } cases[] = {
      {"straight", Segment({0, 0, 0}, {2, 0, 0}, 8, 0.1), 10, "NPN"},
      {"bend", WithBend(), 10, "NPNBNPN"},
      {"mitre 90", WithCorner(90), 10, "NPNMNPN"},
      {"mitre 30", WithCorner(30), 10, "NPN"},
      {"mitre 30 finest", WithCorner(30), 20, "NPNMNPN"},
      {"mitre 90 coarsest", WithCorner(90), 0, "NPN"},
      {"step", WithStep(), 10, "NPNANPN"},
      {"cone 14", WithCone(14), 10, "NPNGNPN"},
      {"cone 14 coarsest", WithCone(14), 0, "NPN"},
      {"cone 7", WithCone(7), 10, "NPN"},
      {"cone 7 finest", WithCone(7), 20, "NPNGNPN"},
  };
  for (const auto& c : cases) {
    auto net = BuildNetwork({c.samples}, {0, 0, 0}, c.level);
    ASSERT_EQ(net->lines().size(), 1u) << c.name;
    EXPECT_EQ(Kinds(net->lines()[0]), c.kinds) << c.name;
  }
}

TEST(NetworkBuilding, ExactMeasures) {
  auto straight = BuildNetwork({Segment({0, 0, 0}, {2, 0, 0}, 8, 0.1)}, {0, 0, 0});
  auto* pipe = yk::downcast<yk::Pipe>(straight->lines()[0][1]);
  ASSERT_NE(pipe, nullptr);
  EXPECT_NEAR(pipe->length(), 2, 1e-9);
  EXPECT_NEAR(pipe->diameter(), 0.2, 1e-9);

  auto bend_net = BuildNetwork({WithBend()}, {0, 0, 0});
  auto* bend = yk::downcast<yk::Bend>(bend_net->lines()[0][3]);
  ASSERT_NE(bend, nullptr);
  EXPECT_NEAR(bend->angle(), kPi / 2, 1e-9);
  EXPECT_NEAR(bend->radius_over_diameter(), 2, 1e-9);

  const auto mitre_net = BuildNetwork({WithCorner(90)}, {0, 0, 0});
  auto mitre = yk::downcast<yk::Mitre>(mitre_net->lines()[0][3]);
  ASSERT_NE(mitre, nullptr);
  EXPECT_NEAR(mitre->angle(), kPi / 2, 1e-9);

  const auto step_net = BuildNetwork({WithStep()}, {0, 0, 0});
  auto step = yk::downcast<yk::AbruptTransition>(step_net->lines()[0][3]);
  ASSERT_NE(step, nullptr);
  EXPECT_NEAR(step->major_diameter(), 0.4, 1e-9);
  EXPECT_NEAR(step->minor_diameter(), 0.2, 1e-9);

  const auto cone_net = BuildNetwork({WithCone(14)}, {0, 0, 0});
  auto cone = yk::downcast<yk::GradualTransition>(cone_net->lines()[0][3]);
  ASSERT_NE(cone, nullptr);
  EXPECT_NEAR(cone->length(), 0.3, 1e-9);
  EXPECT_NEAR(cone->minor_diameter(), 0.2, 1e-9);
  EXPECT_NEAR(cone->major_diameter(), 0.2 + 0.6 * std::tan(14 * kPi / 180), 1e-9);
}

// The branch-angle code of a T from its smallest angle between arms: 90° down to 75° is 0,
// below to 52.5° 1, below to 37° 2, below that 3; each limit belongs to the wider code.
TEST(NetworkBuilding, TeeBranchAngleCodesAtTheirLimits) {
  struct Case {
    double degrees;
    int code;
  } cases[] = {{90, 0}, {75, 0}, {74, 1}, {52.5, 1}, {52, 2}, {37, 2}, {36, 3}};
  for (const auto& c : cases) {
    const double a = c.degrees * kPi / 180;
    auto net = BuildNetwork({Segment({-2, 0, 0}, {0, 0, 0}, 4, 0.1), Segment({0, 0, 0}, {2, 0, 0}, 4, 0.1),
                             Segment({0, 0, 0}, {2 * std::cos(a), 2 * std::sin(a), 0}, 4, 0.1)},
                            {-2, 0, 0});
    ASSERT_EQ(net->junctions().size(), 1u) << c.degrees;
    auto* t = dynamic_cast<yk::T_Junction*>(net->junctions().begin()->first.get());
    ASSERT_NE(t, nullptr) << c.degrees;
    EXPECT_EQ(t->branch_angle(), c.code) << c.degrees;
  }
}

// A Y whose minor arms' areas together are exactly 1.5 times the principal leg's has arms of
// equal area ("A1 = A2 = A3"); just below, the minor arms share the principal's ("A1 + A2 = A3").
TEST(NetworkBuilding, YRuleTextAtItsLimit) {
  auto ratio = [](double minor, double principal) {
    auto area = [](double d) { return kPi * d * d / 4; };
    return 2 * area(minor) / area(principal);
  };
  // A principal diameter near sqrt(4/3) whose ratio to a minor one of 1 is exactly 1.5.
  double principal = std::sqrt(4.0 / 3.0);
  for (double candidate = principal, up = principal; ratio(1, candidate) != 1.5 && ratio(1, up) != 1.5;) {
    candidate = std::nextafter(candidate, 0.0);
    up = std::nextafter(up, 2.0);
    principal = ratio(1, candidate) == 1.5 ? candidate : up;
    if (std::fabs(candidate - up) > 1e-12) break;
  }
  ASSERT_EQ(ratio(1, principal), 1.5);
  const double minor = 1, below = std::nextafter(1.0, 0.0);
  ASSERT_LT(ratio(below, principal), 1.5);
  const Sample at = Straight(0, {0, 0, 0}, {1, 0, 0}, 0.5);
  EXPECT_EQ(yk::Y_Junction(at, 2.0, principal, minor).GetShapeText(), "Y (A1 = A2 = A3)");
  EXPECT_EQ(yk::Y_Junction(at, 2.0, principal, below).GetShapeText(), "Y (A1 + A2 = A3)");
}

TEST(NetworkBuilding, TeeJunctionLinksTheBranchAsArmOne) {
  auto net = BuildNetwork({Segment({-2, 0, 0}, {0, 0, 0}, 4, 0.1), Segment({0, 0, 0}, {2, 0, 0}, 4, 0.1),
                           Segment({0, 0, 0}, {0, 2, 0}, 4, 0.1)},
                          {-2, 0, 0});
  ASSERT_EQ(net->lines().size(), 3u);
  ASSERT_EQ(net->junctions().size(), 1u);
  const auto& [junction, links] = *net->junctions().begin();
  auto* t = dynamic_cast<yk::T_Junction*>(junction.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->branch_angle(), 0);
  EXPECT_NEAR(t->through_diameter(), 0.2, 1e-12);
  EXPECT_LE(t->branch_diameter(), t->through_diameter());
  EXPECT_NEAR(t->position()[0], 0, 1e-12);
  ASSERT_EQ(links.size(), 3u);
  // Component ids run along the sorted lines, the junction after them.
  EXPECT_EQ(junction->GetId(), 4);
  // The branch line (along y) ends at the joint with a node whose link carries arm 1.
  int branch_node = -1;
  for (const auto& line : net->lines()) {
    auto* first = yk::downcast<yk::Node>(line.front());
    auto* last = yk::downcast<yk::Node>(line.back());
    if (std::fabs(last->point()[1] - 2) < 1e-9) branch_node = first->GetId();
    if (std::fabs(first->point()[1] - 2) < 1e-9) branch_node = last->GetId();
  }
  for (const auto& l : links) {
    EXPECT_EQ(l.component_id, 4);
    if (l.node_id == branch_node) {
      EXPECT_EQ(l.arm, 1);
    }
  }
  EXPECT_TRUE(std::is_sorted(links.begin(), links.end(),
                             [](const yk::Link& a, const yk::Link& b) { return a.node_id < b.node_id; }));
}

TEST(NetworkBuilding, YAt120DegreesHasPrincipalArmOne) {
  auto arm = [](double degrees) {
    const double a = degrees * kPi / 180;
    return Segment({0, 0, 0}, {2 * std::cos(a), 2 * std::sin(a), 0}, 4, 0.1);
  };
  auto net = BuildNetwork({arm(90), arm(210), arm(330)}, {0, 2, 0});
  ASSERT_EQ(net->junctions().size(), 1u);
  const auto& [junction, links] = *net->junctions().begin();
  auto* y = dynamic_cast<yk::Y_Junction*>(junction.get());
  ASSERT_NE(y, nullptr);
  EXPECT_NEAR(y->minor_arms_angle(), 2 * kPi / 3, 1e-9);
  // Arm 1 of the joint (the second line made, at 210 degrees) is the principal leg: link arm 3.
  // That line starts at the joint, so its junction-side node is its first entity.
  int principal_node = -1;
  for (const auto& line : net->lines()) {
    auto* far = yk::downcast<yk::Node>(line.back());
    if (far->point()[0] < -1 && far->point()[1] < -0.5) principal_node = line.front()->GetId();
  }
  bool found = false;
  for (const auto& l : links) {
    if (l.node_id == principal_node) {
      EXPECT_EQ(l.arm, 3);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST(NetworkBuilding, JointsThatAreNoJunctionShareOneNode) {
  // Four lines, and three lines not in one plane.
  auto four = BuildNetwork({Segment({0, 0, 0}, {2, 0, 0}, 4, 0.1), Segment({0, 0, 0}, {-2, 0, 0}, 4, 0.1),
                            Segment({0, 0, 0}, {0, 2, 0}, 4, 0.1), Segment({0, 0, 0}, {0, -2, 0}, 4, 0.1)},
                           {2, 0, 0});
  auto spatial = BuildNetwork({Segment({0, 0, 0}, {2, 0, 0}, 4, 0.1), Segment({0, 0, 0}, {0, 2, 0}, 4, 0.1),
                               Segment({0, 0, 0}, {0, 0, 2}, 4, 0.1)},
                              {2, 0, 0});
  for (const auto& net : {four, spatial}) {
    EXPECT_TRUE(net->junctions().empty());
    std::set<yk::IEntity*> joint_nodes;
    for (const auto& line : net->lines()) {
      for (const auto& end : {line.front(), line.back()}) {
        auto* n = yk::downcast<yk::Node>(end);
        if (std::fabs(n->point()[0]) + std::fabs(n->point()[1]) + std::fabs(n->point()[2]) < 1e-9) {
          joint_nodes.insert(end.get());
        }
      }
    }
    EXPECT_EQ(joint_nodes.size(), 1u);
  }
  // Two lines at a joint keep their own end nodes.
  auto two = BuildNetwork({Segment({0, 0, 0}, {2, 0, 0}, 4, 0.1), Segment({2, 0, 0}, {2, 2, 0}, 4, 0.1)},
                          {0, 0, 0});
  EXPECT_NE(two->lines()[0].back(), two->lines()[1].front());
}

TEST(NetworkBuilding, LinesTheOrderCannotTellApartKeepTheTopologyOrder) {
  // Forty unconnected lines and no inlet: every line ranks alike, so the sort must keep the
  // topology's order and the numbering follows it.
  std::vector<Samples> lines;
  for (int i = 0; i < 40; ++i) lines.push_back(Segment({0, double(i), 0}, {1, double(i), 0}, 2, 0.05));
  auto b = BuildTopology(lines);
  auto sorted = cad_abstraction::topol::CreateTopolSortedJoints(b.topology, {});
  auto net = yk::CreateNetworkEntities(*b.topology, LevelRow(10), *sorted);
  ASSERT_EQ(net->lines().size(), 40u);
  for (int i = 0; i < 40; ++i) {
    auto* n = yk::downcast<yk::Node>(net->lines()[i].front());
    EXPECT_DOUBLE_EQ(n->point()[1], i);
    EXPECT_EQ(net->lines()[i][1]->GetId(), i + 1);
  }
}

TEST(NetworkBuilding, ReversedLineNumberedFromItsEnd) {
  auto net = BuildNetwork({Segment({0, 0, 0}, {2, 0, 0}, 4, 0.1)}, {2, 0, 0});
  const auto& line = net->lines()[0];
  EXPECT_EQ(line.front()->GetId(), 2);
  EXPECT_EQ(line.back()->GetId(), 1);
}

TEST(NetworkBuilding, LinearizeRadiusDoublesKinks) {
  auto taper = StraightRun(0, 1, 4, {0, 0, 0}, {1, 0, 0}, 0.1, 0.2);
  EXPECT_EQ(yk::LinearizeRadius(Samples(taper)).size(), 5u);
  auto kinked = Join(Segment({0, 0, 0}, {1, 0, 0}, 2, 0.1), StraightRun(1.5, 1, 2, {1.5, 0, 0}, {1, 0, 0}, 0.1, 0.3));
  // Flat up to L 1.5, then rising by 0.2 per unit: the sample at the kink appears twice, with
  // the slope before and the slope after it.
  auto out = yk::LinearizeRadius(Samples(kinked));
  ASSERT_EQ(out.size(), 7u);
  EXPECT_DOUBLE_EQ(out[3].L(), 1.5);
  EXPECT_DOUBLE_EQ(out[4].L(), 1.5);
  EXPECT_NEAR(out[3].GetCrossSection().RadiusFirstDerivative, 0, 1e-12);
  EXPECT_NEAR(out[4].GetCrossSection().RadiusFirstDerivative, 0.2, 1e-12);
  EXPECT_EQ(yk::LinearizeRadius({}).size(), 0u);
}

TEST(NetworkBuilding, WritePointUsesTheStreamFormat) {
  std::ostringstream text;
  yk::WritePoint(text, {0.123456789, 1, -2});
  EXPECT_EQ(text.str(), "0.123457,1,-2");
}

}  // namespace network_building_test
