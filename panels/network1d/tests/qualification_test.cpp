/*
 * Checks the passes that simplify a line of entities, and the linker that turns a line into
 * node-to-component links. The tests lay out short lines by hand, run a pass and check the size,
 * kinds and measures of what comes back. A well-formed line has nodes at even indices and
 * components at odd ones, so a pass that adds or drops a component does so together with one node,
 * and sizes move in steps of two. Limits reach the passes as plain numbers or as predicates on one
 * measured value.
 */
#include "panels/network1d/qualification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "panels/network1d/measures.h"
#include "panels/network1d/tests/sample_factory.h"

namespace yk = cad_abstraction::yk;
using namespace network1d_test;
using cad_abstraction::Sample;

namespace qualification_test {

// The id stays 0 unless a test gives one; only the link checks compare ids, so the other lines can
// share the same value.
std::shared_ptr<yk::Node> N(double x, double y = 0, int id = 0) {
  auto n = std::make_shared<yk::Node>(x, y, 0);
  n->SetId(id);
  return n;
}

// The arc length starts at x0, the same number as the position on the x axis, so P(0, 1, d)
// followed by P(1, 1, d) is continuous in both. Four intervals give five samples.
std::shared_ptr<yk::Pipe> P(double x0, double length, double d) {
  return std::make_shared<yk::Pipe>(length, d,
                                    StraightRun(x0, length, 4, {x0, 0, 0}, {1, 0, 0}, d / 2));
}

// The angle is in radians and is stored as given; `direction` only sets the sense in which the
// samples sweep.
std::shared_ptr<yk::Bend> B(double angle, double r_over_d, double d, double l0 = 0,
                            double direction = 1) {
  // The bend radius follows from the ratio: 1.5 with diameter 0.2 gives 0.3, the value written out
  // by hand where other arcs must join this one.
  const double radius = r_over_d * d;
  auto samples = ArcRun(l0, {0, 0, 0}, radius, 0, direction * angle, 16, d / 2);
  return std::make_shared<yk::Bend>(angle, r_over_d, d, std::move(samples));
}

// Returns the linker's message, or an empty string when the line links. An exception of another
// type is not caught here and fails the test.
std::string Failure(const yk::EntityLine& line) {
  try {
    yk::LinkLine(line);
  } catch (const cad_abstraction::error& e) {
    return e.what();
  }
  return "";
}

// As the criterion for turning bends into pipes it never holds, which leaves the fixed 15 degree
// rule as the one way to a pipe.
const yk::Criterion kNever = [](double) { return false; };

TEST(Qualification, MitreKeptBetweenStraightsAndCapped) {
  auto p1 = P(0, 2, 0.2);
  // Both samples sit at the same point; the turn of 150 degrees lies wholly in their directions.
  auto corner = std::vector<Sample>{Straight(2, {2, 0, 0}, {1, 0, 0}, 0.1),
                                    Straight(2.01, {2, 0, 0}, {std::cos(5 * kPi / 6), std::sin(5 * kPi / 6), 0}, 0.1)};
  auto mitre = std::make_shared<yk::Mitre>(5 * kPi / 6, 0.2, std::move(corner));
  auto after = std::make_shared<yk::Pipe>(
      2, 0.2, StraightRun(2.01, 2, 4, {2, 0, 0}, {std::cos(5 * kPi / 6), std::sin(5 * kPi / 6), 0}, 0.1));
  yk::EntityLine line{N(0), p1, N(2), mitre, N(2), after, N(3)};
  // 150 degrees between two long straight pipes stays, capped at 120 degrees.
  auto kept = yk::ReviewMitres(line, -1);
  ASSERT_EQ(kept.size(), 7u);
  auto* m = yk::downcast<yk::Mitre>(kept[3]);
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(m->angle(), 2 * kPi / 3);
  // The coarsest row (pi) removes every mitre below 180 degrees: node, pipe, node, pipe, node.
  auto removed = yk::ReviewMitres(line, kPi);
  // The mitre goes together with one of its two nodes, from 7 entities to 5; otherwise two nodes
  // would stand side by side.
  ASSERT_EQ(removed.size(), 5u);
  EXPECT_EQ(yk::downcast<yk::Mitre>(removed[3]), nullptr);
  // A mitre at the line's start is never between straights.
  yk::EntityLine head{N(2), mitre, N(2), after, N(3)};
  // The limit of -1 is below any mitre angle here, so this removal comes from the mitre's position
  // alone.
  EXPECT_EQ(yk::ReviewMitres(head, -1).size(), 3u);
}

TEST(Qualification, BendsReviewed) {
  // Holds from 2.5 upwards, so a ratio of 3 makes a pipe. Written as a negated comparison, it also
  // holds for NaN.
  const yk::Criterion rd25 = [](double x) { return !(std::fabs(x) < 2.5); };
  struct Case {
    double angle_deg, r_over_d;
    yk::Criterion as_pipe;
    std::size_t size;
    const char* first_kind;
  } cases[] = {
      {10, 1.5, kNever, 3, "pipe"},   // below 15 degrees
      {90, 3, rd25, 3, "pipe"},       // R/D at least the limit
      {90, 3, kNever, 3, "bend"},     // limit unset
      {200, 1.5, kNever, 5, "bend"},  // split in two of 100 degrees
      {180, 1.5, kNever, 3, "bend"},  // exactly pi stays whole
  };
  for (const auto& c : cases) {
    yk::EntityLine line{N(0), B(c.angle_deg * kPi / 180, c.r_over_d, 0.2), N(1)};
    auto out = yk::ReviewBends(line, c.as_pipe);
    ASSERT_EQ(out.size(), c.size) << c.angle_deg;
    const bool is_bend = yk::downcast<yk::Bend>(out[1]) != nullptr;
    EXPECT_EQ(is_bend, std::string(c.first_kind) == "bend") << c.angle_deg;
    // 200 degrees is over pi, so the result is node, bend, node, bend, node: two equal pieces of
    // 100 degrees with a new node between them at index 2.
    if (c.size == 5) {
      EXPECT_NEAR(yk::downcast<yk::Bend>(out[1])->angle(), 100 * kPi / 180, 1e-12);
      EXPECT_NEAR(yk::downcast<yk::Bend>(out[3])->angle(), 100 * kPi / 180, 1e-12);
      EXPECT_NE(yk::downcast<yk::Node>(out[2]), nullptr);
    }
  }
}

TEST(Qualification, SplitBendLeavesDegenerateBendsWhole) {
  // Angles whose piece count cannot be made (or would overflow) give no split, and the bend
  // stays in the line instead of crashing the review.
  const double huge[] = {1e300, INFINITY, std::nan(""), -4.0, 1e12};
  for (double angle : huge) {
    // The samples sweep an ordinary 3.5 radians in each round, so the stated angle is the one
    // degenerate input.
    yk::Bend bend(angle, 1.5, 0.2, ArcRun(0, {0, 0, 0}, 0.3, 0, 3.5, 8, 0.1));
    EXPECT_TRUE(yk::SplitBend(bend).empty()) << angle;
    yk::EntityLine line{N(0), std::make_shared<yk::Bend>(bend), N(1)};
    EXPECT_EQ(yk::ReviewBends(line, kNever).size(), 3u) << angle;
  }
}

// Both small bends start at (0, 0.3, 0), where the big one ends. `same` goes on counter-clockwise
// about the same centre, while `other` has its centre on the far side, at (0, 0.6, 0), and sweeps
// clockwise.
TEST(Qualification, SmallBendAbsorbedOnlyWhenTurningTheSameWay) {
  auto big = B(kPi / 2, 1.5, 0.2);
  auto same = std::make_shared<yk::Bend>(
      5 * kPi / 180, 1.5, 0.2, ArcRun(0.3 * kPi / 2, {0, 0, 0}, 0.3, kPi / 2, 5 * kPi / 180, 4, 0.1));
  auto other = std::make_shared<yk::Bend>(
      5 * kPi / 180, 1.5, 0.2, ArcRun(0.3 * kPi / 2, {0, 0.6, 0}, 0.3, -kPi / 2, -5 * kPi / 180, 4, 0.1));
  auto absorbed = yk::ReviewBends({N(0), big, N(1), same, N(2)}, kNever);
  ASSERT_EQ(absorbed.size(), 3u);
  // 90 + 5 = 95 degrees. At 5 degrees the small bend is also under the 15 degree limit, so
  // absorption has to come before the pipe rule, or this line would keep five entities.
  EXPECT_NEAR(yk::downcast<yk::Bend>(absorbed[1])->angle(), 95 * kPi / 180, 1e-12);
  auto kept = yk::ReviewBends({N(0), big, N(1), other, N(2)}, kNever);
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_NE(yk::downcast<yk::Pipe>(kept[3]), nullptr);  // then made a pipe as below 15 degrees
}

TEST(Qualification, GradualTransitionsAsDiffusers) {
  // In the notes below, a is the length over the minor radius (0.02 / 0.5 = 0.04) and g is the
  // area ratio less one (1.44 - 1 = 0.44). The expected pipe diameter is the minor one for a very
  // short or very steep transition, and the mean of both, 1.1, for a gentle or very long one.
  struct Case {
    double major, minor, length;
    const char* kind;
    double diameter;
  } cases[] = {
      {1.2, 1.0, 0.02, "pipe", 1.0},  // a = 0.04 below the table
      {1.2, 1.0, 3, "pipe", 1.1},     // g = 0.44 below y(6) = 1.1
      {1.2, 1.0, 12, "pipe", 1.1},    // a = 24 beyond the table
      {2.5, 1.0, 1, "pipe", 1.0},     // g = 5.25 beyond 3
      {1.5, 1.0, 0.5, "gradual", 0},  // a = 1, g = 1.25 above y(1) = 0.29
  };
  for (const auto& c : cases) {
    // The samples are left empty: the two diameters and the length are enough for the choice.
    auto g = std::make_shared<yk::GradualTransition>(c.major, c.minor, c.length,
                                                     std::vector<Sample>{});
    auto out = yk::ReviewGradualTransitions({N(0), g, N(1)});
    ASSERT_EQ(out.size(), 3u);
    if (std::string(c.kind) == "pipe") {
      auto* p = yk::downcast<yk::Pipe>(out[1]);
      ASSERT_NE(p, nullptr) << c.length;
      EXPECT_NEAR(p->diameter(), c.diameter, 1e-12);
      EXPECT_EQ(p->length(), c.length);
    } else {
      // Compares pointers, so a transition that stays must be the same object and not a rebuilt
      // equal one.
      EXPECT_EQ(out[1], g);
    }
  }
  // Neighbouring nodes merge into one at the mean of the run's first and last.
  auto merged = yk::ReviewGradualTransitions({N(0), N(2), N(4)});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_DOUBLE_EQ(yk::downcast<yk::Node>(merged[0])->point()[0], 2);
}

TEST(Qualification, PipesMergedOrSeparatedByAbruptTransition) {
  const yk::Criterion same = [](double x) { return 0.1 > std::fabs(x); };
  // The difference is taken relative to the mean area: 0.0404 / 1.0202 = 0.0396, under the limit
  // of 0.1. For diameters 1.0 and 1.2 it is 0.44 / 1.22 = 0.36, so those pipes stay apart.
  EXPECT_NEAR(yk::RelativeAreaDifference(1.0, 1.02), 0.0396, 1e-4);
  auto merged = yk::MergePipes({N(0), P(0, 1, 1.0), N(1), P(1, 1, 1.02), N(2)}, same);
  ASSERT_EQ(merged.size(), 3u);
  auto* p = yk::downcast<yk::Pipe>(merged[1]);
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->length(), 2);
  // The merged diameter keeps the volume: it comes from the mean of the two areas, here equally
  // weighted as both pipes are 1 long.
  EXPECT_NEAR(p->diameter(), std::sqrt((1 + 1.02 * 1.02) / 2), 1e-12);
  // The boundary samples differ in radius, so both stay.
  EXPECT_EQ(p->samples().size(), 10u);

  yk::EntityLine apart{N(0), P(0, 1, 1.0), N(1), P(1, 1, 1.2), N(2)};
  EXPECT_EQ(yk::MergePipes(apart, same).size(), 5u);
  auto with = yk::InsertAbruptTransitions(apart, same);
  // The transition brings one node of its own, so 5 entities become 7 and nodes still alternate
  // with components.
  ASSERT_EQ(with.size(), 7u);
  auto* a = yk::downcast<yk::AbruptTransition>(with[3]);
  ASSERT_NE(a, nullptr);
  EXPECT_DOUBLE_EQ(a->major_diameter(), 1.2);
  EXPECT_DOUBLE_EQ(a->minor_diameter(), 1.0);
  // The transition's two samples start at the joint, arc length 1.0, with the radius of the pipe
  // before it and then that of the pipe after it.
  EXPECT_DOUBLE_EQ(a->samples()[0].L(), 1.0);
  EXPECT_DOUBLE_EQ(a->samples()[0].GetCrossSection().Radius, 0.5);
  EXPECT_DOUBLE_EQ(a->samples()[1].GetCrossSection().Radius, 0.6);
  EXPECT_NE(yk::downcast<yk::Node>(with[4]), nullptr);
  EXPECT_TRUE(yk::IsReversed(*a));  // entered at the minor end: arm 1 is the exit
}

TEST(Qualification, ShortComponentsMergedIntoNeighbours) {
  const yk::Criterion is_short = [](double x) { return 1.0 > x; };
  // Two short pipes (0.05 long, diameter 0.2) become one still short pipe, which then merges
  // with the long pipe after it.
  yk::EntityLine line{N(0), P(0, 0.05, 0.2), N(0.05), P(0.05, 0.05, 0.2), N(0.1), P(0.1, 2, 0.2), N(2.1)};
  auto out = yk::MergeShortComponents(line, is_short);
  ASSERT_EQ(out.size(), 3u);
  // 0.05 + 0.05 + 2: no length is lost over the two merges.
  EXPECT_NEAR(yk::CalculateLength(*out[1]), 2.1, 1e-12);
  EXPECT_EQ(out.back(), line.back());
  // A mitre splits the runs: components never merge across it.
  auto corner = std::make_shared<yk::Mitre>(kPi / 2, 0.2,
                                            std::vector<Sample>{Straight(0.1, {0.1, 0, 0}, {1, 0, 0}, 0.1),
                                                                Straight(0.1, {0.1, 0, 0}, {0, 1, 0}, 0.1)});
  yk::EntityLine split{N(0), P(0, 0.1, 0.2), N(0.1), corner, N(0.1), P(0.1, 0.1, 0.2), N(0.2)};
  // Each short pipe has just the mitre as its neighbour, so nothing can merge and all seven
  // entities remain.
  EXPECT_EQ(yk::MergeShortComponents(split, is_short).size(), 7u);
}

// Several of these lines break two rules at once, which pins the order of the checks: the count
// comes first, then the beginning, then the end, then the neighbours. For example, pipe, node,
// pipe is wrong at both ends but reports its beginning.
TEST(Qualification, LinkerRulesAndFailures) {
  auto pipe = P(0, 1, 1);
  EXPECT_EQ(Failure({N(0), pipe}), "not enough elements");
  EXPECT_EQ(Failure({N(0), pipe, pipe}), "line should end with node");
  EXPECT_EQ(Failure({pipe, N(0), pipe}), "line should begin with node");
  EXPECT_EQ(Failure({N(0), N(0), pipe, N(0)}), "two nodes next to each other");
  EXPECT_EQ(Failure({N(0), pipe, pipe, N(0)}), "two components next to each other");

  pipe->SetId(7);
  auto links = yk::LinkLine({N(0, 0, 5), pipe, N(1, 0, 3)});
  ASSERT_EQ(links.size(), 2u);
  // A link holds the node id, the component id and the arm. The node before the pipe gets arm 2
  // and the one after it arm 1.
  EXPECT_EQ(links[0], (yk::Link{5, 7, 2}));
  EXPECT_EQ(links[1], (yk::Link{3, 7, 1}));

  // A gradual transition walked from its major end is reversed: arm 1 at the minor diameter.
  auto cone = std::make_shared<yk::GradualTransition>(
      0.4, 0.2, 1, StraightRun(0, 1, 2, {0, 0, 0}, {1, 0, 0}, 0.2, 0.1));
  cone->SetId(4);
  auto cone_links = yk::LinkLine({N(0, 0, 1), cone, N(1, 0, 2)});
  EXPECT_EQ(cone_links[0], (yk::Link{1, 4, 2}));
  EXPECT_EQ(cone_links[1], (yk::Link{2, 4, 1}));

  // The same failure as above, returned as a value instead of thrown, with no partial links.
  auto outcome = yk::TryLinkLine({N(0), pipe});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "not enough elements");
  EXPECT_TRUE(outcome.links.empty());
}

TEST(Qualification, MergeHelpers) {
  auto b1 = B(kPi / 2, 1.5, 0.2);
  auto b2 = B(kPi / 4, 3.0, 0.4);
  auto m = yk::MergeComponents(*b1, *b2);
  auto* bend = yk::downcast<yk::Bend>(m.get());
  ASSERT_NE(bend, nullptr);
  EXPECT_NEAR(bend->angle(), 3 * kPi / 4, 1e-12);
  // The ratio is weighted by angle: 90 and 45 degrees weigh 2 to 1, which gives 2.0.
  EXPECT_NEAR(bend->radius_over_diameter(), (1.5 * 2 + 3.0) / 3, 1e-12);
  auto pipe = yk::MergeComponents(*P(0, 1, 0.2), *P(1, 3, 0.4));
  EXPECT_DOUBLE_EQ(yk::CalculateLength(*pipe), 4);
  // Volumes add up from the radii, 0.1 over length 1 and 0.2 over length 3, so the merged pipe
  // keeps 0.13 pi.
  EXPECT_NEAR(yk::CalculateVolume(*pipe), kPi * (0.01 * 1 + 0.04 * 3), 1e-12);
  auto node = N(0);
  // A run of one entity comes back as the same object, and an entity that is not a bend gives null
  // below.
  EXPECT_EQ(yk::MergeBends({node}), node);
  EXPECT_EQ(yk::BendToPipe(*node), nullptr);
}

}  // namespace qualification_test
