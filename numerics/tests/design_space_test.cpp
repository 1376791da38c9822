// Design space: feasibility at the bound slack, best-run choice, response ranges, objectives, and designs
// of experiments (empty regions, integer lattices, equal bounds, undecidable feasibility).
#include "numerics/design_space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "numerics/objective.h"
#include "numerics/polynomial.h"

namespace {

using ZOR::DesignSpace;

// Two continuous parameters, a in [0, 1] and b in [0, 2], with one response y. It has no runs,
// constraints, objective or models, so each test adds just what it needs.
DesignSpace twoByOne() { return DesignSpace({"a", "b"}, {0.0, 0.0}, {1.0, 2.0}, {0, 0}, {"y"}); }

TEST(DesignSpaceTest, BoundsHaveASlackOfOneHundredMillionth) {
  DesignSpace space = twoByOne();
  // Half the slack outside a bound still passes and twice the slack does not, which pins the
  // tolerance between 0.5e-8 and 2e-8.
  EXPECT_TRUE(space.isFeasible({-0.5e-8, 1.0}));
  EXPECT_FALSE(space.isFeasible({-2e-8, 1.0}));
  EXPECT_TRUE(space.isFeasible({1.0 + 0.5e-8, 2.0}));
  // NaN compares false with both bounds, so a check that only rejects values found outside would
  // accept it. A design has to be shown to be inside.
  EXPECT_FALSE(space.isFeasible({std::numeric_limits<double>::quiet_NaN(), 1.0}));
  EXPECT_FALSE(space.isFeasible({0.5}));                   // too short a design is not inside anything
  space.addLinearDesignConstraint({1.0, 1.0}, 2.5, true);  // a + b >= 2.5
  EXPECT_FALSE(space.isFeasible({0.2, 2.0}));
  EXPECT_TRUE(space.isFeasible({0.5, 2.0}));
}

TEST(DesignSpaceTest, ConstructionNeedsOneBoundPerName) {
  EXPECT_THROW(DesignSpace({"a", "b"}, {0.0}, {1.0, 1.0}, {0, 0}, {"y"}), std::out_of_range);
  // The number of names sets the size and surplus bounds are ignored: the second integer flag is
  // not counted, so the answer is 1, not 2.
  DesignSpace extra({"a"}, {0.0, 5.0}, {1.0, 6.0}, {1, 1}, {});
  EXPECT_EQ(extra.designParameterCount(), 1);
  EXPECT_EQ(extra.countIntegerParameters(), 1);
  // The characterisation study adds runs without responses.
  extra.addRun({0.5}, {});
  EXPECT_EQ(extra.runCount(), 1);
}

TEST(DesignSpaceTest, BestRunPrefersAcceptableRunsThenLeastViolation) {
  DesignSpace space = twoByOne();
  space.setLinearObjective({1.0}, 1);
  // With no runs there is no index to give, so callers must handle -1 before using the result.
  EXPECT_EQ(space.findBestRun(), -1);
  space.addLinearResponseConstraint({1.0}, 10.0, false);  // y <= 10
  space.addRun({0.5, 0.5}, {12.0});   // violates y <= 10 (no models: only the design counts)
  space.addRun({3.0, 0.5}, {1.0});    // outside the bounds by 2
  space.addRun({1.5, 0.5}, {1.0});    // outside by 0.5
  // No run is acceptable here. The design violations are 0, 2 and 0.5, so run 0 wins although its
  // y of 12 is the one that breaks the constraint.
  EXPECT_EQ(space.findBestRun(), 0);  // its design violates nothing measurable, so least violation
  space.setLinearObjective({1.0}, 0);
  EXPECT_EQ(space.findBestRun(), 0);
  space.addRun({0.2, 0.2}, {4.0});
  space.addRun({0.3, 0.3}, {4.0});
  space.addRun({0.4, 0.4}, {std::numeric_limits<double>::quiet_NaN()});
  space.setLinearObjective({1.0}, 1);
  EXPECT_EQ(space.findBestRun(), 3);  // ties keep the earlier run; NaN never improves
  // Run 3 wins under both senses. If run 0 were still a candidate, its 12 would beat 4 under one
  // of them, so its recorded response has ruled it out now that acceptable runs exist.
  space.setLinearObjective({1.0}, 0);
  EXPECT_EQ(space.findBestRun(), 3);
}

TEST(DesignSpaceTest, ResponseRangeAndObjectives) {
  DesignSpace space({"a"}, {0.0}, {1.0}, {0}, {"y", "z"});
  // Without runs the range is 0, not the difference of two unset extremes.
  EXPECT_EQ(space.responseRange(0), 0.0);
  space.addRun({0.1}, {3.0, 7.0});
  space.addRun({0.2}, {-1.0, 7.0});
  EXPECT_EQ(space.responseRange(0), 4.0);
  EXPECT_EQ(space.responseRange(1), 0.0);
  EXPECT_TRUE(std::isnan(space.objectiveValue({1.0, 2.0})));  // no objective yet
  space.setLinearObjective({2.0, 1.0}, 0);
  EXPECT_EQ(space.sense(), 0);
  EXPECT_DOUBLE_EQ(space.objectiveValue({1.0, 2.0}), 4.0);
  // The arguments are weights, then targets, and the sense becomes 1 without being passed. For
  // (-2, 3) the value is 1*|-2 - 0| + 3*|3 - 1| = 8, so distances count without sign.
  space.setTargetObjective({1.0, 3.0}, {0.0, 1.0});
  EXPECT_EQ(space.sense(), 1);
  EXPECT_DOUBLE_EQ(space.objectiveValue({-2.0, 3.0}), 2.0 + 6.0);
  // Linear weights come first, then target weights, then targets: 1*2 from the first response plus
  // 1*|3 - 5| from the second gives 4.
  space.setMixedObjective({1.0, 0.0}, {0.0, 1.0}, {0.0, 5.0});
  EXPECT_DOUBLE_EQ(space.objectiveValue({2.0, 3.0}), 2.0 + 2.0);
}

TEST(DesignSpaceTest, ConstraintListsDesignFirst) {
  DesignSpace space = twoByOne();
  space.addLinearResponseConstraint({1.0}, 1.0, true);
  // Added second but listed first. The design (0.75, 3.0) used at the end breaks a <= 0.5 by 0.25
  // and the upper bound of b by 1.0.
  space.addLinearDesignConstraint({1.0, 0.0}, 0.5, false);
  std::vector<ZOR::ConstraintAndGradient*> all;
  space.getConstraints(all);
  ASSERT_EQ(all.size(), 2u);
  // Comparing pointers shows that the list refers to the space's own constraints, not to copies.
  EXPECT_EQ(all[0], space.designConstraint(0));
  EXPECT_EQ(all[0]->kind(), ZOR::kUpperBound);
  EXPECT_EQ(all[1], space.getResponseConstraints()[0]);
  EXPECT_EQ(all[1]->kind(), ZOR::kLowerBound);
  // Response constraints without installed models do not enter the violation at a design.
  EXPECT_DOUBLE_EQ(space.totalViolation({0.75, 3.0}), 0.25 + 1.0);
}

TEST(DesignSpaceTest, EmptyRegionAnswersOneBeforeAnyGenerator) {
  DesignSpace space = twoByOne();
  space.addLinearDesignConstraint({1.0, 1.0}, 5.0, true);  // a + b >= 5 cannot hold in [0,1] x [0,2]
  // The leftover entry shows that the output is cleared even when no design can be made.
  std::vector<std::vector<double>> designs = {{9.0}};
  EXPECT_EQ(space.generateDoE(5, designs), 1);
  EXPECT_TRUE(designs.empty());
  int status = -1;
  EXPECT_FALSE(space.hasFeasiblePoint(status));
  // The status started at -1, so 0 was written by the call. Here it accompanies a definite answer
  // that no point exists.
  EXPECT_EQ(status, 0);
}

TEST(DesignSpaceTest, UndecidableFeasibilityAnswersFour) {
  DesignSpace space = twoByOne();
  // Any sum with a NaN coefficient is NaN, so no point can be shown to meet or break this
  // constraint. That earns code 4, distinct from the 1 of an empty region.
  space.addLinearDesignConstraint({std::numeric_limits<double>::quiet_NaN(), 1.0}, 1.0, false);
  std::vector<std::vector<double>> designs;
  EXPECT_EQ(space.generateDoE(5, designs), 4);
  EXPECT_EQ(space.generateDoE(-1, designs), 4);
  EXPECT_TRUE(designs.empty());
}

TEST(DesignSpaceTest, DesignsAreFeasibleSpreadAndRepeatable) {
  DesignSpace space = twoByOne();
  space.addLinearDesignConstraint({1.0, 1.0}, 2.0, false);  // a + b <= 2
  space.addRun({0.5, 0.5}, {1.0});
  std::vector<std::vector<double>> first, second;
  ASSERT_EQ(space.generateDoE(12, first), 0);
  ASSERT_EQ(first.size(), 12u);
  for (const auto& d : first) EXPECT_TRUE(space.isFeasible(d)) << d[0] << ", " << d[1];
  std::set<double> levels;
  for (const auto& d : first) levels.insert(d[0]);
  // The set compares doubles exactly, so two runs sharing a value of a would leave fewer than 12
  // entries.
  EXPECT_EQ(levels.size(), 12u);  // one run per level in each parameter
  ASSERT_EQ(space.generateDoE(12, second), 0);
  // Exact equality means that a repeated call may not depend on the clock or on random state left
  // by the first.
  EXPECT_EQ(first, second);
  // Asking for no designs succeeds and still empties the 12 left in the vector.
  EXPECT_EQ(space.generateDoE(0, second), 0);
  EXPECT_TRUE(second.empty());
}

TEST(DesignSpaceTest, IntegerLatticeDropsRepeatedDesigns) {
  DesignSpace space({"i", "j"}, {0.0, 0.0}, {1.0, 1.0}, {1, 1}, {"y"});
  std::vector<std::vector<double>> designs;
  ASSERT_EQ(space.generateDoE(7, designs), 0);
  // Success may bring fewer designs than the 7 asked for, so callers must go by the vector's size.
  EXPECT_LE(designs.size(), 4u);  // only four integer points exist
  std::set<std::vector<double>> distinct(designs.begin(), designs.end());
  EXPECT_EQ(distinct.size(), designs.size());
  for (const auto& d : designs) {
    EXPECT_TRUE(d[0] == 0.0 || d[0] == 1.0);
    EXPECT_TRUE(d[1] == 0.0 || d[1] == 1.0);
  }
}

TEST(DesignSpaceTest, EqualBoundsGiveThatValueAndNoNaN) {
  // The second parameter has a range of 0, so scaling by upper minus lower would divide zero by
  // zero.
  DesignSpace space({"a", "fixed"}, {0.0, 2.5}, {1.0, 2.5}, {0, 0}, {"y"});
  std::vector<std::vector<double>> designs;
  ASSERT_EQ(space.generateDoE(6, designs), 0);
  ASSERT_EQ(designs.size(), 6u);
  for (const auto& d : designs) {
    EXPECT_TRUE(std::isfinite(d[0]));
    EXPECT_EQ(d[1], 2.5);
  }
}

}  // namespace
