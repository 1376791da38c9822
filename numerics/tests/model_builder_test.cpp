// Compact-model builder: which model each response gets, the error ratios, the build checks, the build
// under error limits, and parameters that are constant over the runs.
#include "numerics/model_builder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "numerics/design_space.h"
#include "numerics/polynomial.h"
#include "numerics/zor_exception.h"

namespace {

using ZOR::BasicCMO;
using ZOR::DesignSpace;

// Runs on a 4 x 4 grid over [0, 1] x [0, 2]; responses: an exact quadratic, a wave, a constant.
struct Task {
  DesignSpace space{{"a", "b"}, {0.0, 0.0}, {1.0, 2.0}, {0, 0}, {"quadratic", "wave", "constant"}};
  BasicCMO builder;
  explicit Task(double bValueOverride = -1.0) {
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        const double a = i / 3.0, b = bValueOverride >= 0.0 ? bValueOverride : 2.0 * j / 3.0;
        space.addRun({a, b}, {1.0 + 2.0 * a - b + 0.5 * a * a + a * b + 3.0 * b * b,
                              std::sin(3.0 * a) * std::cos(2.0 * b), 4.25});
      }
    }
    space.setLinearObjective({1.0, 0.0, 0.0}, 1);
    builder.setDesignSpace(&space);
  }
};

TEST(ModelBuilderTest, BestBuildKeepsThePolynomialForAQuadraticAndKrigingForAWave) {
  Task task;
  std::vector<double> ratios;
  ASSERT_TRUE(task.builder.generateCompactModels(ratios));
  ASSERT_EQ(ratios.size(), 3u);
  EXPECT_TRUE(task.builder.isStepwise(0));
  EXPECT_FALSE(task.builder.isLinearStepwise(0));
  EXPECT_LT(ratios[0], 1e-10);
  EXPECT_TRUE(task.builder.isKriging(1));
  EXPECT_FALSE(task.builder.isStepwise(1));
  // A constant response: polynomial (ties keep it), and its ratio is the error itself (no range).
  EXPECT_TRUE(task.builder.isStepwise(2));
  EXPECT_TRUE(task.builder.isLinearStepwise(2));
  EXPECT_DOUBLE_EQ(ratios[2], task.builder.cvrmseOf(2));
  std::vector<double> y;
  task.builder.evaluateModels({0.4, 1.1}, y);
  EXPECT_NEAR(y[0], 1.0 + 0.8 - 1.1 + 0.08 + 0.44 + 3.63, 1e-9);
  EXPECT_NEAR(y[2], 4.25, 1e-12);
  // Ratios are only ever enlarged, never shortened.
  std::vector<double> longer(5, 7.0);
  ASSERT_TRUE(task.builder.generateCompactModels(longer));
  EXPECT_EQ(longer.size(), 5u);
  EXPECT_EQ(longer[4], 7.0);
}

TEST(ModelBuilderTest, BuildsNeedMoreRunsThanParameters) {
  DesignSpace space({"a", "b", "c"}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {"y"});
  for (int k = 0; k < 3; ++k) space.addRun({0.1 * k, 0.2 * k * k, 0.3}, {1.0 * k});
  BasicCMO builder;
  builder.setDesignSpace(&space);
  std::vector<double> ratios;
  int failed = 0;
  double ratio = 0.0;
  EXPECT_FALSE(builder.generateCompactModels(ratios));
  EXPECT_FALSE(builder.generateCompactModels({1.0}, failed, ratio));
  EXPECT_FALSE(builder.buildStepwiseModels());
  EXPECT_FALSE(builder.buildKrigingModels());
  EXPECT_FALSE(builder.buildKrigingModel(0));
  EXPECT_TRUE(ratios.empty());
  EXPECT_FALSE(builder.record(0).model);
}

TEST(ModelBuilderTest, DesignSpaceWithNamesTheModelFileCannotHoldIsRefused) {
  // A plain design space is built without the facade's checks; the builder refuses it itself.
  const auto file = std::filesystem::temp_directory_path() /
                    ("numerics_refused_names_" + std::to_string(::getpid()) + ".dat");
  for (const auto& [parameter, response] : {std::pair<std::string, std::string>{"a;b", "y"},
                                           {"a\nb", "y"},
                                           {"a", "y;z"},
                                           {"a", "y\r\n"}}) {
    DesignSpace space({parameter}, {0}, {1}, {0}, {response});
    for (int k = 0; k < 4; ++k) space.addRun({0.25 * k}, {1.0 * k * k});
    BasicCMO builder;
    EXPECT_EQ(builder.setDesignSpace(&space), 4) << parameter << " / " << response;
    EXPECT_EQ(builder.designSpace(), nullptr);
    std::vector<double> ratios;
    EXPECT_FALSE(builder.generateCompactModels(ratios));
    EXPECT_THROW(builder.exportModelsToViewer(file.wstring()), ZORWriteException);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  DesignSpace fine({"a b", "c-d"}, {0, 0}, {1, 1}, {0, 0}, {"y (K)"});
  BasicCMO builder;
  EXPECT_EQ(builder.setDesignSpace(&fine), 0);
}

TEST(ModelBuilderTest, BuildUnderLimitsReplacesAndFails) {
  Task task;
  std::vector<double> limits = {0.01, 1e9, 0.01};
  int failed = 0;
  double ratio = 0.0;
  ASSERT_TRUE(task.builder.generateCompactModels(limits, failed, ratio));
  EXPECT_EQ(failed, -37);
  EXPECT_TRUE(task.builder.isStepwise(0));
  EXPECT_TRUE(task.builder.isKriging(1));   // the wave's polynomial misses R^2 0.8
  EXPECT_TRUE(task.builder.isStepwise(2));  // no range: the polynomial stays
  // A limit the kriging model cannot meet either ends the build at that response.
  limits[1] = 1e-12;
  EXPECT_FALSE(task.builder.generateCompactModels(limits, failed, ratio));
  EXPECT_EQ(failed, 1);
  EXPECT_GT(ratio, 1e-12);
}

TEST(ModelBuilderTest, ParameterConstantOverTheRunsIsLeftOutOfTheFits) {
  // Every run has b = 1: the regression would be rank deficient and kriging's theta infinite.
  Task task(1.0);
  std::vector<double> ratios;
  ASSERT_TRUE(task.builder.generateCompactModels(ratios));
  for (double r : ratios) EXPECT_TRUE(std::isfinite(r));
  for (int i = 0; i < 3; ++i) {
    std::vector<double> g(2, 0.0);
    const double v = task.builder.record(i).model->valueAndGradient(std::vector<double>{0.4, 1.7}, g);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(g.size(), 2u);
    for (double x : g) EXPECT_TRUE(std::isfinite(x));
    std::vector<double> atOne, atOther;
    task.builder.evaluateModels({0.4, 1.0}, atOne);
    task.builder.evaluateModels({0.4, 0.2}, atOther);
    EXPECT_DOUBLE_EQ(atOne[i], atOther[i]);  // b has no influence
  }
  auto* polynomial = dynamic_cast<ZOR::Polynomial*>(task.builder.record(0).model.get());
  ASSERT_NE(polynomial, nullptr);
  EXPECT_EQ(polynomial->linearCoefficient(1), 0.0);
  // The wave's kriging model, written over both parameters, still interpolates its runs.
  ASSERT_TRUE(task.builder.isKriging(1));
  for (size_t k = 0; k < task.space.runDesigns().size(); ++k) {
    std::vector<double> y;
    task.builder.evaluateModels(task.space.runDesigns()[k], y);
    EXPECT_NEAR(y[1], task.space.runResponses()[k][1], 1e-8) << "run " << k;
  }
}

TEST(ModelBuilderTest, ResponseMeasuredAsNaNFailsTheBuildUnderLimits) {
  // One measured value is NaN: the regression refuses it and the kriging replacement cannot fit it, so
  // the build stops at that response, however generous its limit, and never reports success.
  DesignSpace space({"a", "b"}, {0.0, 0.0}, {1.0, 1.0}, {0, 0}, {"clean", "broken"});
  for (int k = 0; k < 9; ++k) {
    const double a = (k % 3) / 2.0, b = (k / 3) / 2.0;
    space.addRun({a, b}, {a + 2.0 * b, k == 4 ? std::nan("") : a * b});
  }
  BasicCMO builder;
  builder.setDesignSpace(&space);
  int failed = 0;
  double ratio = 0.0;
  EXPECT_FALSE(builder.generateCompactModels({1e9, 1e9}, failed, ratio));
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(ratio <= 1e9) << ratio;
}

TEST(ModelBuilderTest, EveryParameterConstantFailsTheBuild) {
  DesignSpace space({"a"}, {0.0}, {1.0}, {0}, {"y"});
  for (int k = 0; k < 4; ++k) space.addRun({0.5}, {1.0 * k});
  BasicCMO builder;
  builder.setDesignSpace(&space);
  std::vector<double> ratios;
  EXPECT_FALSE(builder.generateCompactModels(ratios));
}

}  // namespace
