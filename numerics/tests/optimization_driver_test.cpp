// Optimisation over the fitted models: installing the models, the global search against the best run,
// and the preference between two designs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/design_space.h"
#include "numerics/model_builder.h"
#include "numerics/objective.h"

namespace {

using ZOR::BasicCMO;
using ZOR::DesignSpace;

double bowl(double a, double b) { return (a - 0.6) * (a - 0.6) + (b - 0.2) * (b - 0.2); }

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
  EXPECT_FALSE(f.builder.isBetter(bestRun, design));
}

TEST(OptimizationDriverTest, SearchAfterAFailedBuildUsesTheModelsTheBuilderHoldsNow) {
  // A build under error limits that fails part-way has already replaced the first responses' models,
  // which the objective still pointed at: the search must use the live models, never the released ones.
  Fitted f(1);
  f.space.addLinearResponseConstraint({0.0, 1.0}, 1.2, true);
  int failed = 0;
  double ratio = 0.0;
  ASSERT_TRUE(f.builder.generateCompactModels({1.0, 1.0}, failed, ratio));
  ASSERT_TRUE(f.builder.substituteModels());
  // The earlier models are kept alive here, so that a search on them fails this test instead of crashing.
  const auto earlier0 = f.builder.record(0).model, earlier1 = f.builder.record(1).model;
  f.space.addRun({0.5, 0.5}, {bowl(0.5, 0.5), 1.0});
  ASSERT_FALSE(f.builder.generateCompactModels({1.0, -1.0}, failed, ratio));
  ASSERT_EQ(failed, 1);
  ASSERT_NE(f.builder.record(0).model, earlier0);
  ASSERT_NE(f.builder.record(1).model, earlier1);
  std::vector<double> design;
  ASSERT_TRUE(f.builder.globalOptimize(design));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f.space.getObjective()->models().at(i), f.builder.record(i).model.get());
    EXPECT_EQ(f.space.getResponseConstraints()[0]->metaFunction()->models().at(i),
              f.builder.record(i).model.get());
  }
  EXPECT_NEAR(design[0], 0.8, 1e-3);
  EXPECT_NEAR(design[1], 0.4, 1e-3);
}

TEST(OptimizationDriverTest, TiesGoToTheLaterDesignWhenMaximisingAndTheEarlierWhenMinimising) {
  for (int sense : {0, 1}) {
    Fitted f(sense);
    std::vector<double> ratios;
    ASSERT_TRUE(f.builder.generateCompactModels(ratios));
    ASSERT_TRUE(f.builder.substituteModels());
    const std::vector<double> a = {0.6, 0.2}, b = {0.6, 0.2};
    EXPECT_EQ(f.builder.isBetter(a, b), sense == 0);
    // Less violation always wins.
    EXPECT_TRUE(f.builder.isBetter({0.5, 0.5}, {1.5, 0.5}));
    EXPECT_FALSE(f.builder.isBetter({1.5, 0.5}, {0.5, 0.5}));
  }
}

}  // namespace
