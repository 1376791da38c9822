// Optimisation over the fitted models: installing the models, the global search against the best run,
// and the preference between two designs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "study/numerics/design_space.h"
#include "study/numerics/model_builder.h"
#include "study/numerics/objective.h"

namespace {

using ZOR::BasicCMO;
using ZOR::DesignSpace;

// The minimum, 0 at (0.6, 0.2), lies off the grid of thirds used for the runs, so a search has to
// rely on the fitted models to reach it.
double bowl(double a, double b) { return (a - 0.6) * (a - 0.6) + (b - 0.2) * (b - 0.2); }

// Sixteen runs on a 4x4 grid with responses y = bowl and s = a + b. The objective weighs y alone;
// sense 1 minimises and 0 maximises. The builder receives the address of space, so space is
// declared first and is destroyed last.
struct Fitted {
  DesignSpace space{{"a", "b"}, {0.0, 0.0}, {1.0, 1.0}, {0, 0}, {"y", "s"}};
  BasicCMO builder;
  explicit Fitted(int sense) {
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        const double a = i / 3.0, b = j / 3.0;
        space.addRun({a, b}, {bowl(a, b), a + b});
      }
    }
    space.setLinearObjective({1.0, 0.0}, sense);
    builder.setDesignSpace(&space);
  }
};

TEST(OptimizationDriverTest, NothingIsInstalledBeforeEveryResponseHasAModel) {
  Fitted f(1);
  EXPECT_FALSE(f.builder.substituteModels());
  EXPECT_TRUE(f.space.getObjective()->models().empty());
  // A one-entry vector cannot be a design of this two-parameter space, so finding it unchanged
  // shows that the failed search wrote nothing.
  std::vector<double> design = {9.0};
  EXPECT_FALSE(f.builder.globalOptimize(design));
  EXPECT_EQ(design, std::vector<double>{9.0});
  std::vector<double> ratios;
  ASSERT_TRUE(f.builder.generateCompactModels(ratios));
  EXPECT_TRUE(f.builder.substituteModels());
  EXPECT_EQ(f.space.getObjective()->models().size(), 2u);
}

TEST(OptimizationDriverTest, GlobalSearchFindsTheMinimumUnderAResponseConstraint) {
  Fitted f(1);
  // The free minimum has a + b = 0.8 and breaks this limit, so the answer must move onto the
  // constraint line.
  f.space.addLinearResponseConstraint({0.0, 1.0}, 1.2, true);  // a + b >= 1.2
  std::vector<double> ratios, design, local;
  ASSERT_TRUE(f.builder.generateCompactModels(ratios));
  ASSERT_TRUE(f.builder.substituteModels());
  ASSERT_TRUE(f.builder.globalOptimize(design));
  // Closest point of the line a + b = 1.2 to (0.6, 0.2): (0.8, 0.4).
  EXPECT_NEAR(design[0], 0.8, 1e-3);
  EXPECT_NEAR(design[1], 0.4, 1e-3);
  ASSERT_TRUE(f.builder.localOptimizeFromBest(local));
  EXPECT_NEAR(local[0], 0.8, 1e-3);
  EXPECT_NEAR(local[1], 0.4, 1e-3);
  // Never worse than the best run's own design.
  const std::vector<double>& bestRun = f.space.runDesigns()[f.space.findBestRun()];
  // At (0.8, 0.4) y is 0.04 + 0.04 = 0.08, while the grid point (1, 1/3), which also meets the
  // constraint, gives about 0.178.
  EXPECT_FALSE(f.builder.isBetter(bestRun, design));
}

TEST(OptimizationDriverTest, TiesGoToTheLaterDesignWhenMaximisingAndTheEarlierWhenMinimising) {
  for (int sense : {0, 1}) {
    Fitted f(sense);
    std::vector<double> ratios;
    ASSERT_TRUE(f.builder.generateCompactModels(ratios));
    ASSERT_TRUE(f.builder.substituteModels());
    const std::vector<double> a = {0.6, 0.2}, b = {0.6, 0.2};
    // Both designs are identical, so the tie rule alone decides: true for sense 0, false for sense
    // 1.
    EXPECT_EQ(f.builder.isBetter(a, b), sense == 0);
    // Less violation always wins.
    EXPECT_TRUE(f.builder.isBetter({0.5, 0.5}, {1.5, 0.5}));
    // 1.5 is outside the upper bound of 1. Asking in both orders and under both senses shows that
    // the violation decides, not the tie rule or the objective.
    EXPECT_FALSE(f.builder.isBetter({1.5, 0.5}, {0.5, 0.5}));
  }
}

}  // namespace
