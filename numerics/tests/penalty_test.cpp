// Penalty optimiser: Hock-Schittkowski problem 35 from one and from several start points, the weight
// rule without constraints, maximising, clamping of start points and fixed variables.
#include "numerics/penalty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/polynomial.h"

namespace {

// f = 9 - 8x1 - 6x2 - 4x3 + 2x1^2 + 2x2^2 + x3^2 + 2x1x2 + 2x1x3.
ZOR::Polynomial hs35Objective() {
  return ZOR::Polynomial(
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 0}, {1, 0, 1}},
      {9.0, -8.0, -6.0, -4.0, 2.0, 2.0, 1.0, 2.0, 2.0});
}

struct Hs35 {
  ZOR::Polynomial objective = hs35Objective();
  ZOR::LinearPolynomial row{std::vector<double>{1.0, 1.0, 2.0}};
  ZOR::ConstraintAndGradient constraint{&row, ZOR::kUpperBound, 3.0, 0.0};  // x1 + x2 + 2 x3 <= 3
  std::vector<double> lower{0.0, 0.0, 0.0}, upper{3.0, 3.0, 3.0};
};

void expectHs35Optimum(const std::vector<double>& x, double value) {
  ASSERT_EQ(x.size(), 3u);
  EXPECT_NEAR(value, 1.0 / 9.0, 1e-5);
  EXPECT_NEAR(x[0], 4.0 / 3.0, 1e-3);
  EXPECT_NEAR(x[1], 7.0 / 9.0, 1e-3);
  EXPECT_NEAR(x[2], 4.0 / 9.0, 1e-3);
  EXPECT_LE(x[0] + x[1] + 2.0 * x[2], 3.0 + 1e-6);
}

TEST(PenaltyOptimizerTest, HockSchittkowski35FromOneStart) {
  Hs35 p;
  PenaltyOptions options;
  PenaltyOptimizer optimizer(&p.objective, &options, {&p.constraint}, p.lower, p.upper, {{0.5, 0.5, 0.5}});
  std::vector<double> x;
  const double value = optimizer.minimizeFromStartPoints(x);
  expectHs35Optimum(x, value);
  EXPECT_TRUE(options.thorough);  // one start point: one thorough run
  EXPECT_FALSE(options.polish);
  EXPECT_EQ(optimizer.resultValues().size(), 1u);
}

TEST(PenaltyOptimizerTest, HockSchittkowski35FromSeveralStartsWithPolish) {
  Hs35 p;
  PenaltyOptions options;
  PenaltyOptimizer optimizer(&p.objective, &options, {&p.constraint}, p.lower, p.upper,
                             {{0.0, 0.0, 0.0}, {3.0, 3.0, 3.0}, {9.0, -1.0, 0.2}});  // the last is clamped
  optimizer.addRandomStartPoints(3);
  ASSERT_EQ(optimizer.startPoints().size(), 6u);
  for (const auto& s : optimizer.startPoints()) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_GE(s(j, 0), 0.0);
      EXPECT_LE(s(j, 0), 1.0);
    }
  }
  std::vector<double> x;
  const double value = optimizer.minimizeFromStartPoints(x);
  expectHs35Optimum(x, value);
  EXPECT_EQ(optimizer.resultValues().size(), 7u);  // six runs and the polish
  EXPECT_TRUE(options.thorough);
}

TEST(PenaltyOptimizerTest, LoopThatCannotStartReportsTheRealViolation) {
  // A weight above the limit runs no iteration: the start comes back with its own violation, never as
  // a feasible point.
  Hs35 p;
  PenaltyOptions options;
  PenaltyOptimizer optimizer(&p.objective, &options, {&p.constraint}, p.lower, p.upper, {});
  ZOR::Matrix start(3, 1, 1.0), x;  // scaled (3, 3, 3): x1 + x2 + 2 x3 = 12
  double weight = 2e8, violation = 0.0;
  bool ok = false;
  optimizer.runPenaltyLoop(start, weight, x, violation, ok);
  EXPECT_NEAR(violation, 9.0, 1e-12);
  EXPECT_DOUBLE_EQ(x(0, 0), 1.0);
  EXPECT_TRUE(ok);
}

TEST(PenaltyOptimizerTest, UnconstrainedWeightFollowsTheObjective) {
  ZOR::Polynomial f({{0}, {2}}, {5.0, 1.0});  // 5 + x^2
  ZOR::PenaltyFunction penalty(&f, {});
  penalty.reset(10.0);
  ZOR::Matrix x(1, 1, 2.0), g(1, 1);
  EXPECT_DOUBLE_EQ(penalty.valueAndGradient(x, g), 9.0);
  EXPECT_DOUBLE_EQ(penalty.weight(), 2.0 * 10.0 * 9.0);
  EXPECT_DOUBLE_EQ(g(0, 0), 4.0);
}

TEST(PenaltyOptimizerTest, MaximisingReportsTheObjectivesOwnSign) {
  // Maximise 1 - (x - 0.7)^2 - (y - 0.2)^2 over [0, 1]^2 with x + y <= 0.5.
  ZOR::Polynomial f({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}, {1.0 - 0.49 - 0.04, 1.4, -1.0, 0.4, -1.0});
  ZOR::LinearPolynomial row(std::vector<double>{1.0, 1.0});
  ZOR::ConstraintAndGradient c(&row, ZOR::kUpperBound, 0.5, 0.0);
  PenaltyOptions options;
  options.maximise = true;
  PenaltyOptimizer optimizer(&f, &options, {&c}, {0.0, 0.0}, {1.0, 1.0}, {{0.1, 0.1}, {0.9, 0.9}});
  std::vector<double> x;
  const double value = optimizer.minimizeFromStartPoints(x);
  // On the line x + y = 0.5 the best point is (0.5, 0), value 1 - 0.04 - 0.04.
  EXPECT_NEAR(x[0], 0.5, 1e-3);
  EXPECT_NEAR(x[1], 0.0, 1e-3);
  EXPECT_NEAR(value, 0.92, 1e-4);
}

TEST(PenaltyOptimizerTest, FixedVariableKeepsItsValue) {
  // y has equal bounds: it is not scaled (nothing divided by its zero range) and stays at 0.4.
  ZOR::Polynomial f({{2, 0}, {1, 0}, {0, 1}}, {1.0, -1.0, 1.0});  // x^2 - x + y
  PenaltyOptions options;
  PenaltyOptimizer optimizer(&f, &options, {}, {0.0, 0.4}, {1.0, 0.4}, {{0.9, 0.4}});
  std::vector<double> x;
  const double value = optimizer.minimizeFromStartPoints(x);
  EXPECT_NEAR(x[0], 0.5, 1e-4);
  EXPECT_EQ(x[1], 0.4);
  EXPECT_NEAR(value, 0.15, 1e-6);
  EXPECT_TRUE(std::isfinite(value));
}

}  // namespace
