// Box layout: the overlap tolerance, links, copies, separation constraints, and designs of experiments
// that keep linked boxes apart.
#include "numerics/box_layout.h"

#include <gtest/gtest.h>

#include <memory>

#include "numerics/polynomial.h"

namespace {

using ZOR::BoxLayout;
using ZOR::LayoutBox;
using ZOR::PellwickDesignSpace;

// A movable box over one design parameter a: position along x = xConstant + xSlope * a, extent 1 along
// every axis, lowest corner 0 along y and z.
std::unique_ptr<LayoutBox> movableBox(double xConstant, double xSlope) {
  std::vector<std::shared_ptr<ZOR::Function>> models;
  const double constants[6] = {xConstant, 0.0, 0.0, 1.0, 1.0, 1.0};
  for (int k = 0; k < 6; ++k) {
    models.push_back(
        std::make_shared<ZOR::LinearPolynomial>(constants[k], std::vector<double>{k == 0 ? xSlope : 0.0}));
  }
  return std::make_unique<LayoutBox>(models);
}

TEST(BoxLayoutTest, TouchingBoxesAreApartWithinTheTolerance) {
  struct Case {
    double secondStart;
    bool overlap;
  } cases[] = {{1.0, false}, {1.0 - 0.5e-8, false}, {1.0 - 2e-8, true}, {0.5, true}, {2.0, false}};
  for (const Case& c : cases) {
    BoxLayout layout;
    layout.addBox(movableBox(0.0, 0.0));
    layout.addBox(movableBox(c.secondStart, 0.0));
    layout.evaluateAt({0.0});
    EXPECT_EQ(layout.box(0).overlaps(layout.box(1)), c.overlap) << c.secondStart;
    EXPECT_EQ(layout.box(1).overlaps(layout.box(0)), c.overlap) << c.secondStart;
    EXPECT_EQ(layout.hasOverlap(), c.overlap);
    int side = -1;
    EXPECT_EQ(layout.box(0).separationSide(layout.box(1), side), c.overlap);
    if (!c.overlap) {
      EXPECT_EQ(side, 0);  // the second box lies beyond the first along x
    }
  }
}

TEST(BoxLayoutTest, LinksDecideWhichOverlapsCount) {
  BoxLayout layout;
  for (int i = 0; i < 3; ++i) layout.addBox(movableBox(0.0, 0.0));  // three boxes on one spot
  layout.evaluateAt({0.0});
  int first = 0, second = 0;
  ASSERT_TRUE(layout.findOverlap(first, second));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(layout.setLink(1, 0, 0));  // (1, 0) and (0, 1) are the same link
  EXPECT_EQ(layout.link(0, 1), 0);
  ASSERT_TRUE(layout.findOverlap(first, second));
  EXPECT_EQ(second, 2);
  layout.setLink(0, 2, 0);
  layout.setLink(2, 1, 0);
  EXPECT_FALSE(layout.findOverlap(first, second));
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
  EXPECT_FALSE(layout.setLink(0, 3, 0));  // no such box
  EXPECT_FALSE(layout.setLink(1, 1, 0));
}

TEST(BoxLayoutTest, FixedBoxesNeverOverlapEachOtherAndCopiesStartUnplaced) {
  BoxLayout layout;
  layout.addBox(std::make_unique<LayoutBox>(std::array<double, 6>{0, 0, 0, 1, 1, 1}));
  layout.addBox(std::make_unique<LayoutBox>(std::array<double, 6>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(layout.link(0, 1), 0);
  EXPECT_FALSE(layout.box(0).overlaps(layout.box(1)));
  int side = -7;
  EXPECT_FALSE(layout.box(0).separationSide(layout.box(1), side));
  EXPECT_EQ(side, -7);
  layout.addBox(movableBox(5.0, 1.0));
  EXPECT_EQ(layout.link(0, 2), 1);
  layout.evaluateAt({2.0});
  EXPECT_EQ(layout.box(2).values()[0], 7.0);
  BoxLayout copy(layout);
  EXPECT_EQ(copy.box(2).values()[0], 0.0);                        // movable: not placed yet
  EXPECT_EQ(copy.box(0).values()[3], 1.0);                        // fixed: keeps its values
  EXPECT_EQ(copy.box(2).models()[0], layout.box(2).models()[0]);  // models are shared
}

TEST(BoxLayoutTest, SeparationConstraintsKeepTheRunsSide) {
  PellwickDesignSpace space({"a"}, {0.0}, {10.0}, {0}, {"y"});
  space.addFixedBox({4.0, 0.0, 0.0, 1.0, 1.0, 1.0});  // occupies x in [4, 5]
  // Movable box with x = a, extent 1.
  std::vector<std::vector<double>> coefficients(6, std::vector<double>{0.0});
  coefficients[0][0] = 1.0;
  ASSERT_TRUE(space.addLinearBox({0.0, 0.0, 0.0, 1.0, 1.0, 1.0}, coefficients));
  EXPECT_FALSE(space.addLinearBox({0.0, 0.0, 0.0, 1.0, 1.0}, coefficients));  // five constants
  space.addRun({1.0}, {0.0});                                                 // left of the fixed box
  space.addRun({8.0}, {0.0});                                                 // right of it
  space.addRun({4.5}, {0.0});                                                 // inside it
  ASSERT_TRUE(space.addSeparationConstraints(0));
  ASSERT_EQ(space.designConstraintCount(), 1);
  // a + 1 <= 4
  EXPECT_TRUE(space.isFeasible({3.0}));
  EXPECT_FALSE(space.isFeasible({3.1}));
  ASSERT_TRUE(space.addSeparationConstraints(2));  // overlapping run: nothing added
  EXPECT_EQ(space.designConstraintCount(), 1);
  PellwickDesignSpace right({"a"}, {0.0}, {10.0}, {0}, {"y"});
  right.addFixedBox({4.0, 0.0, 0.0, 1.0, 1.0, 1.0});
  right.addLinearBox({0.0, 0.0, 0.0, 1.0, 1.0, 1.0}, coefficients);
  right.addRun({8.0}, {0.0});
  ASSERT_TRUE(right.addSeparationConstraints(0));
  EXPECT_TRUE(right.isFeasible({5.0}));  // a >= 4 + 1
  EXPECT_FALSE(right.isFeasible({4.9}));
  EXPECT_FALSE(right.addSeparationConstraints(1));  // no such run
  EXPECT_FALSE(right.addSeparationConstraints(-1));
}

TEST(BoxLayoutTest, DesignsOfExperimentsKeepLinkedBoxesApart) {
  // Box 0 at x = a, box 1 at x = 0.5: both of extent 0.3 along x, so they overlap for a in (0.2, 0.8).
  PellwickDesignSpace space({"a", "b"}, {0.0, 0.0}, {1.0, 1.0}, {0, 0}, {"y"});
  std::vector<std::vector<double>> moving(6, std::vector<double>{0.0, 0.0});
  moving[0][0] = 1.0;
  const std::vector<std::vector<double>> still(6, std::vector<double>{0.0, 0.0});
  ASSERT_TRUE(space.addLinearBox({0.0, 0.0, 0.0, 0.3, 1.0, 1.0}, moving));
  ASSERT_TRUE(space.addLinearBox({0.5, 0.0, 0.0, 0.3, 1.0, 1.0}, still));
  std::vector<std::vector<double>> designs;
  ASSERT_EQ(space.generateDoE(8, designs), 0);
  ASSERT_EQ(designs.size(), 8u);
  for (const auto& d : designs) {
    EXPECT_TRUE(d[0] <= 0.2 + 1e-8 || d[0] >= 0.8 - 1e-8) << d[0];
  }
  // Once the two boxes may overlap, the designs use the middle too.
  ASSERT_TRUE(space.allowOverlap(1, 0));
  EXPECT_FALSE(space.allowOverlap(0, 2));
  ASSERT_EQ(space.generateDoE(8, designs), 0);
  bool middle = false;
  for (const auto& d : designs) middle = middle || (d[0] > 0.25 && d[0] < 0.75);
  EXPECT_TRUE(middle);
}

}  // namespace
