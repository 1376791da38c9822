#include "numerics/stepwise_regression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "numerics/polynomial.h"
#include "numerics/tests/gauss_jordan.h"
#include "numerics/zor_log.h"

namespace {

using ZOR::Polynomial;
using ZOR::StepwiseQuadraticRegression;

// Least squares by normal equations, solved by Gauss-Jordan elimination: an independent route for the
// leave-one-out reference.
std::vector<double> leastSquares(const std::vector<std::vector<double>>& rows, const std::vector<double>& y) {
  const size_t p = rows[0].size();
  std::vector<std::vector<double>> a(p, std::vector<double>(p + 1, 0.0));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < p; ++j) {
      for (size_t k = 0; k < p; ++k) a[j][k] += rows[i][j] * rows[i][k];
      a[j][p] += rows[i][j] * y[i];
    }
  std::vector<double> beta;
  for (const auto& row : zor_test::gaussJordan(a, static_cast<int>(p))) beta.push_back(row[0]);
  return beta;
}

double termValue(const std::vector<int>& e, const std::vector<double>& x) {
  double v = 1.0;
  for (size_t j = 0; j < e.size(); ++j)
    if (e[j]) v *= std::pow(x[j], e[j]);
  return v;
}

// PRESS by refitting without each run in turn.
double bruteForcePress(const std::vector<std::vector<int>>& terms,
                       const std::vector<std::vector<double>>& runs, const std::vector<double>& y) {
  double press = 0.0;
  for (size_t left = 0; left < runs.size(); ++left) {
    std::vector<std::vector<double>> rows;
    std::vector<double> kept;
    for (size_t i = 0; i < runs.size(); ++i) {
      if (i == left) continue;
      std::vector<double> row;
      for (const auto& e : terms) row.push_back(termValue(e, runs[i]));
      rows.push_back(row);
      kept.push_back(y[i]);
    }
    std::vector<double> beta = leastSquares(rows, kept);
    double pred = 0.0;
    for (size_t k = 0; k < beta.size(); ++k) pred += beta[k] * termValue(terms[k], runs[left]);
    press += (pred - y[left]) * (pred - y[left]);
  }
  return press;
}

// A 3-level full factorial in two parameters, plus a few off-grid runs.
std::vector<std::vector<double>> designTwo() {
  std::vector<std::vector<double>> runs;
  for (double a : {-1.0, 0.0, 1.0})
    for (double b : {0.0, 2.0, 4.0}) runs.push_back({a, b});
  runs.push_back({0.5, 1.0});
  runs.push_back({-0.3, 3.1});
  return runs;
}

TEST(StepwiseRegressionTest, NoiseFreeQuadraticIsRecoveredExactly) {
  auto runs = designTwo();
  std::vector<std::vector<double>> responses;
  auto truth = [](const std::vector<double>& x) {
    return 3.0 + 2.0 * x[0] - 0.5 * x[1] + 1.5 * x[0] * x[1] + 0.25 * x[1] * x[1];
  };
  for (const auto& x : runs) responses.push_back({truth(x), 7.0});  // second response constant
  StepwiseQuadraticRegression reg(runs, responses, 1);
  ModelRecord record;
  reg.getModel(0, record);
  auto* p = dynamic_cast<Polynomial*>(record.model.get());
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p->constantTerm(), 3.0, 1e-10);
  EXPECT_NEAR(p->linearCoefficient(0), 2.0, 1e-10);
  EXPECT_NEAR(p->linearCoefficient(1), -0.5, 1e-10);
  EXPECT_NEAR(p->quadraticCoefficient(0, 1), 1.5, 1e-10);
  EXPECT_NEAR(p->quadraticCoefficient(1, 1), 0.25, 1e-10);
  EXPECT_NEAR(p->quadraticCoefficient(0, 0), 0.0, 1e-10);
  EXPECT_NEAR(record.r2, 1.0, 1e-12);
  EXPECT_LT(record.rmse, 1e-9);
  EXPECT_LT(record.cvrmse, 1e-9);
  for (double a = -1; a <= 1; a += 0.25)
    EXPECT_NEAR(p->value(std::vector<double>{a, 1.7}), truth({a, 1.7}), 1e-9);
  // the constant response: finite measures, a flat model
  ModelRecord flat;
  reg.getModel(1, flat);
  EXPECT_EQ(flat.r2, 1.0);
  EXPECT_NEAR(flat.model->value(std::vector<double>{0.3, 0.3}), 7.0, 1e-10);
}

TEST(StepwiseRegressionTest, ExactQuadraticIsRecoveredInAnyUnits) {
  // The same exact quadratic over the same runs, given in units 1, 1e3, 1e4 and 1e6 times larger (a
  // heat power in kW or in W, say): the model and its measures must not depend on the units.
  std::vector<std::vector<double>> unit;
  for (double a : {1.0, 1.5, 2.0})
    for (double b : {1.0, 1.5, 2.0}) unit.push_back({a, b});
  unit.push_back({1.25, 1.8});
  unit.push_back({1.7, 1.1});
  unit.push_back({1.4, 1.35});
  auto truth = [](double a, double b) {
    return 3.0 + 2.0 * a - 0.5 * b - 1.0 * a * a + 1.5 * a * b + 0.25 * b * b;
  };
  for (double scale : {1.0, 1e3, 1e4, 1e6}) {
    std::vector<std::vector<double>> runs, responses;
    for (const auto& u : unit) {
      runs.push_back({u[0] * scale, u[1] * scale});
      responses.push_back({truth(u[0], u[1]), 4.0 * u[0] - u[1]});
    }
    StepwiseQuadraticRegression reg(runs, responses, 0);
    ModelRecord record;
    reg.getModel(0, record);
    auto* p = dynamic_cast<Polynomial*>(record.model.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->exponents().size(), 6u) << "scale " << scale;
    EXPECT_NEAR(record.r2, 1.0, 1e-10) << "scale " << scale;
    EXPECT_LT(record.cvrmse, 1e-8) << "scale " << scale;
    EXPECT_LT(record.rmse, 1e-8) << "scale " << scale;
    // The written model is in the user's units: coefficients of x scale with 1/scale, of x^2 with 1/scale^2.
    EXPECT_NEAR(p->constantTerm(), 3.0, 1e-7) << "scale " << scale;
    EXPECT_NEAR(p->linearCoefficient(0) * scale, 2.0, 1e-7) << "scale " << scale;
    EXPECT_NEAR(p->linearCoefficient(1) * scale, -0.5, 1e-7) << "scale " << scale;
    EXPECT_NEAR(p->quadraticCoefficient(0, 0) * scale * scale, -1.0, 1e-7) << "scale " << scale;
    EXPECT_NEAR(p->quadraticCoefficient(0, 1) * scale * scale, 1.5, 1e-7) << "scale " << scale;
    EXPECT_NEAR(p->quadraticCoefficient(1, 1) * scale * scale, 0.25, 1e-7) << "scale " << scale;
    for (double a = 1.0; a <= 2.0; a += 0.125)
      EXPECT_NEAR(p->value(std::vector<double>{a * scale, 1.3 * scale}), truth(a, 1.3), 1e-8)
          << "scale " << scale << " a " << a;
    // An exact linear response stays linear: rounding noise chooses no square or product term.
    ModelRecord line;
    reg.getModel(1, line);
    auto* q = dynamic_cast<Polynomial*>(line.model.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->exponents().size(), 3u) << "scale " << scale;
    EXPECT_NEAR(q->linearCoefficient(0) * scale, 4.0, 1e-9) << "scale " << scale;
  }
}

TEST(StepwiseRegressionTest, SquaresOfTwoLevelParametersCannotEnter) {
  // On two levels a square is a multiple of the constant: a trial with it is rank deficient and must be
  // rejected, while the product of the two parameters enters.
  std::vector<std::vector<double>> runs, responses;
  for (double a : {10.0, 30.0})
    for (double b : {-2.0, 5.0})
      for (int repeat = 0; repeat < 2; ++repeat) {
        runs.push_back({a, b});
        responses.push_back({1.0 + 0.5 * a - b + 0.2 * a * b + (repeat ? 0.01 : -0.01)});
      }
  StepwiseQuadraticRegression reg(runs, responses, 0);
  ModelRecord record;
  reg.getModel(0, record);
  auto* p = dynamic_cast<Polynomial*>(record.model.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->quadraticCoefficient(0, 0), 0.0);
  EXPECT_EQ(p->quadraticCoefficient(1, 1), 0.0);
  EXPECT_NEAR(p->quadraticCoefficient(0, 1), 0.2, 1e-9);
  EXPECT_NEAR(p->value(std::vector<double>{20.0, 1.0}), 1.0 + 10.0 - 1.0 + 4.0, 1e-9);
  EXPECT_TRUE(std::isfinite(record.cvrmse));
}

TEST(StepwiseRegressionTest, PressEqualsBruteForceLeaveOneOut) {
  struct Case {
    int n;
    int runs;
  };
  for (Case c : {Case{1, 9}, Case{2, 15}, Case{3, 30}}) {
    std::vector<std::vector<double>> runs;
    std::vector<std::vector<double>> responses;
    unsigned state = 12345;
    auto next = [&] {
      state = state * 1103515245u + 12345u;
      return ((state >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < c.runs; ++i) {
      std::vector<double> x(c.n);
      for (double& v : x) v = 4.0 * next() - 2.0;
      double y = 1.0 + x[0] - 2.0 * x[0] * x[0] + 0.3 * (next() - 0.5);
      if (c.n > 1) y += 0.8 * x[1] + x[0] * x[1];
      runs.push_back(x);
      responses.push_back({y});
    }
    StepwiseQuadraticRegression reg(runs, responses, 0);
    ModelRecord record;
    reg.getModel(0, record);
    auto* p = dynamic_cast<Polynomial*>(record.model.get());
    ASSERT_NE(p, nullptr);
    std::vector<double> y;
    for (const auto& r : responses) y.push_back(r[0]);
    const double press = bruteForcePress(p->exponents(), runs, y);
    EXPECT_NEAR(record.cvrmse * record.cvrmse * c.runs, press, 1e-9 * press) << c.n;
    EXPECT_GT(p->exponents().size(), 2u);
  }
}

TEST(StepwiseRegressionTest, TermEntersOnlyWhenItLowersPressByMoreThanOnePercent) {
  // One parameter (terms 1, x, x^2) and a response with a growing square part: the square's PRESS gain
  // grows with eps, from below 1 % (it stays out) to above (it enters).
  const double noise[] = {0.3, -0.2, 0.1, 0.25, -0.3, 0.05, -0.15, 0.2};
  std::vector<std::vector<double>> runs;
  for (int i = 0; i < 8; ++i) runs.push_back({static_cast<double>(i)});
  bool smallGainSeen = false, largeGainSeen = false;
  for (int step = 0; step <= 200; ++step) {
    const double eps = 0.00005 * step;  // the gain passes 1 % near eps = 0.0044
    std::vector<double> y;
    std::vector<std::vector<double>> responses;
    for (int i = 0; i < 8; ++i) {
      y.push_back(1.0 + 2.0 * i + noise[i] + eps * i * i);
      responses.push_back({y.back()});
    }
    const double ratio = bruteForcePress({{0}, {1}, {2}}, runs, y) / bruteForcePress({{0}, {1}}, runs, y);
    if (ratio >= 1.0 || std::fabs(ratio - 0.99) < 1e-6) continue;
    StepwiseQuadraticRegression reg(runs, responses, 0);
    ModelRecord record;
    reg.getModel(0, record);
    const bool squareIn = dynamic_cast<Polynomial*>(record.model.get())->quadraticCoefficient(0, 0) != 0.0;
    if (ratio > 0.99) {
      smallGainSeen = true;
      EXPECT_FALSE(squareIn) << "eps " << eps << ", PRESS ratio " << ratio;
    } else {
      largeGainSeen = true;
      EXPECT_TRUE(squareIn) << "eps " << eps << ", PRESS ratio " << ratio;
    }
  }
  EXPECT_TRUE(smallGainSeen);
  EXPECT_TRUE(largeGainSeen);
}

// Trials judged by updates of the current fit choose the model that fresh fits of every trial (the
// traced evaluation) choose, also for exact fits, where PRESS is rounding alone.
TEST(StepwiseRegressionTest, UpdatedTrialsChooseAsFreshFitsDo) {
  const std::vector<std::function<double(const std::vector<double>&)>> responses = {
      [](const std::vector<double>& x) { return 1.0 + x[0] * x[0] + 0.5 * x[1]; },            // exact
      [](const std::vector<double>& x) { return 3.0 - 2.0 * x[0] + 0.25 * x[0] * x[1]; },     // exact
      [](const std::vector<double>& x) { return std::sin(x[0]) + 0.1 * x[1] * x[1]; },        // inexact
  };
  for (std::size_t r = 0; r < responses.size(); ++r) {
    SCOPED_TRACE(r);
    std::vector<std::vector<double>> y;
    for (const auto& x : designTwo()) y.push_back({responses[r](x)});
    const int savedMask = zorLogMask;
    zorLogMask = 0;  // the traced run's text is not wanted here
    StepwiseQuadraticRegression updated(designTwo(), y, 0), fresh(designTwo(), y, 4);
    zorLogMask = savedMask;
    ModelRecord a, b;
    updated.getModel(0, a);
    fresh.getModel(0, b);
    EXPECT_EQ(dynamic_cast<Polynomial*>(a.model.get())->exponents(),
              dynamic_cast<Polynomial*>(b.model.get())->exponents());
    EXPECT_EQ(updated.modelsTried(), fresh.modelsTried());
  }
}

TEST(StepwiseRegressionTest, RunWithLeverageOneLosesAgainstModelsWithoutIt) {
  // Four runs at 0 and one at 1: with the term x the run at 1 fits itself (leverage 1) and has no
  // leave-one-out prediction, so its PRESS is the largest double and the constant model wins.
  std::vector<std::vector<double>> runs = {{0}, {0}, {0}, {0}, {1}};
  std::vector<std::vector<double>> responses = {{1.0}, {1.2}, {0.9}, {1.1}, {3.0}};
  StepwiseQuadraticRegression reg(runs, responses, 0);
  ModelRecord record;
  reg.getModel(0, record);
  auto* p = dynamic_cast<Polynomial*>(record.model.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->exponents(), (std::vector<std::vector<int>>{{0}}));
  EXPECT_NEAR(p->constantTerm(), 7.2 / 5, 1e-12);
  const double press = bruteForcePress({{0}}, runs, {1.0, 1.2, 0.9, 1.1, 3.0});
  EXPECT_NEAR(record.cvrmse, std::sqrt(press / 5), 1e-12);
}

TEST(StepwiseRegressionTest, TermOrderForThreeParameters) {
  std::vector<std::vector<double>> runs;
  std::vector<std::vector<double>> responses;
  for (int i = 0; i < 12; ++i) {
    runs.push_back({double(i % 3), double(i % 4), double(i % 5) + 0.1 * i});
    responses.push_back({double(i)});
  }
  StepwiseQuadraticRegression reg(runs, responses, 0);
  EXPECT_EQ(reg.termCountWithoutConstant(), 9);
  const std::vector<std::vector<int>> expected = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0},
                                                  {1, 1, 0}, {1, 0, 1}, {0, 2, 0}, {0, 1, 1}, {0, 0, 2}};
  for (int t = 0; t < 10; ++t) EXPECT_EQ(reg.termExponents(t), expected[t]) << t;
}

TEST(StepwiseRegressionTest, PrerequisitesAndRunLimitHold) {
  // Few runs: the number of included terms never exceeds N, and products only with both factors in.
  std::vector<std::vector<double>> runs = {{0, 0}, {1, 0}, {0, 1}, {1, 1.5}, {2, 0.5}};
  std::vector<std::vector<double>> responses;
  for (const auto& x : runs) responses.push_back({x[0] * x[1] * 3 + x[0] * x[0]});
  StepwiseQuadraticRegression reg(runs, responses, 0);
  ModelRecord record;
  reg.getModel(0, record);
  auto* p = dynamic_cast<Polynomial*>(record.model.get());
  EXPECT_LE(p->exponents().size(), runs.size());
  for (const auto& e : p->exponents()) {
    int degree = e[0] + e[1];
    if (degree == 2) {
      for (int j = 0; j < 2; ++j) {
        if (e[j] == 0) continue;
        std::vector<int> linear(2, 0);
        linear[j] = 1;
        bool present = false;
        for (const auto& other : p->exponents()) present = present || other == linear;
        EXPECT_TRUE(present) << "product term without its factor " << j;
      }
    }
  }
  EXPECT_TRUE(std::isfinite(record.rmse));
}

// Keeps every line the regression logs, in order.
class LineLog : public ZORLog {
 public:
  void write(std::string text) override { all += text; }
  std::string all;
};

TEST(StepwiseRegressionTest, TraceOfATrialModelComesInItsOrder) {
  LineLog log;
  log.mask = ZOR::LogCategory::kRegression;
  const int savedMask = zorLogMask;
  ZORLog* savedSink = zorLogSink;
  zorLogMask = ZOR::LogCategory::kRegression;
  zorLogSink = &log;
  std::vector<std::vector<double>> responses;
  for (const auto& x : designTwo()) responses.push_back({1.0 + x[0] * x[0] + 0.5 * x[1]});
  StepwiseQuadraticRegression reg(designTwo(), responses, 5);
  zorLogMask = savedMask;
  zorLogSink = savedSink;
  const std::string& t = log.all;
  // The initial model logs its PRESS but no matrices; each trial logs its terms, then its matrices,
  // then its design columns.
  const size_t tried = t.find("\nNew model tried out for rpar 0.\n");
  ASSERT_NE(tried, std::string::npos);
  EXPECT_LT(t.find("\nPRESS="), tried);
  EXPECT_GT(t.find("\nm_new_XTX=\n"), tried);
  EXPECT_LT(t.find("\nPRESS = "), t.find("\nm_new_XTX=\n"));
  EXPECT_LT(t.find("\nm_new_XTX=\n"), t.find("\nm_new_XTXinv=\n"));
  EXPECT_LT(t.find("\nm_new_XTXinv=\n"), t.find("\nHatmatrix=\n"));
  EXPECT_LT(t.find("\nHatmatrix=\n"), t.find("\nResiduals=\n"));
  EXPECT_LT(t.find("\nResiduals=\n"), t.find("\nm_new_X=\n"));
}

TEST(StepwiseRegressionTest, RankDeficientOrNonFiniteDataRaise) {
  std::vector<std::vector<double>> runs = {{1, 5}, {2, 5}, {3, 5}, {4, 5}};
  std::vector<std::vector<double>> responses = {{1}, {2}, {3}, {4}};
  try {
    StepwiseQuadraticRegression reg(runs, responses, 0);
    FAIL();
  } catch (const ZOR::ZORRegressionError& e) {
    EXPECT_NE(e.message.find("design matrix does not have full rank"), std::string::npos);
  }
  std::vector<std::vector<double>> good = {{1, 5}, {2, 6}, {3, 5}, {4, 7}, {5, 5}};
  std::vector<std::vector<double>> nan = {{1}, {2}, {std::numeric_limits<double>::quiet_NaN()}, {4}, {5}};
  EXPECT_THROW(StepwiseQuadraticRegression(good, nan, 0), ZORException);
}

}  // namespace
