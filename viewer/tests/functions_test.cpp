// Response functions: kriging models reproduce their training values at the experiment
// points; polynomials agree with an independent evaluation of the symmetric matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "viewer/core/compact_model.h"
#include "viewer/core/functions.h"
#include "viewer/core/zor_reader.h"
#include "viewer/tests/model_text.h"

namespace plenaro {
namespace {

using testing::ModelSpec;

TEST(KrigingTest, ValuesAtTheExperimentPointsAreTheTrainingValues) {
  ModelSpec model_text;
  model_text.designs = {{"a", 0, 4}, {"b", -1, 1}, {"c", 10, 20}};
  model_text.runs = {{0, -1, 10},   {4, 1, 20},      {2, 0, 15},      {1, 0.5, 12},
                     {3, -0.5, 18}, {0.5, 0.25, 19}, {3.5, -0.75, 11}};
  const std::vector<double> theta{0.4, 1.5, 0.02}, p{2.0, 1.5, 1.0};
  std::vector<double> y;
  for (const auto& r : model_text.runs) y.push_back(3 + r[0] * r[0] - 2 * r[1] + std::sin(r[2]));
  double c0 = 0;
  for (double v : y) c0 += v / y.size();
  const size_t N = model_text.runs.size();
  std::vector<double> R(N * N), rhs(N);
  for (size_t i = 0; i < N; ++i) {
    rhs[i] = y[i] - c0;
    for (size_t k = 0; k < N; ++k) {
      double s = 0;
      for (size_t j = 0; j < 3; ++j)
        s -= theta[j] * std::pow(std::fabs(model_text.runs[i][j] - model_text.runs[k][j]), p[j]);
      R[i * N + k] = std::exp(s);
    }
  }
  model_text.krigings = {{"K", c0, testing::solve(R, rhs), theta, p}};
  model_text.errors = {{"K", 0.1}};
  const auto dir = testing::freshFolder("kriging");
  testing::writeLines(dir / "m.dat", testing::modelLines(model_text));

  CompactModel model;
  ZORString log;
  setProcessLog(&log);
  ASSERT_TRUE(model.load((dir / "m.dat").wstring())) << log.text();
  setProcessLog(nullptr);
  ResponseParameter* k = model.responseParameters().at(0);
  for (size_t i = 0; i < N; ++i) {
    for (size_t j = 0; j < 3; ++j) model.designParameters()[j]->setValue(model_text.runs[i][j]);
    EXPECT_NEAR(k->value(), y[i], 1e-9 * std::fabs(y[i])) << "run " << i;
    EXPECT_EQ(k->value(), k->Parameter::value()) << "the value is kept";
  }
  // Between the points the model still answers, and it moves with every design value.
  for (size_t j = 0; j < 3; ++j) model.designParameters()[j]->setValue(model_text.runs[2][j] + 0.1);
  EXPECT_TRUE(std::isfinite(k->value()));
  EXPECT_GT(std::fabs(k->value() - y[2]), 1e-6);
}

TEST(PolynomialTest, AgreesWithAnIndependentEvaluation) {
  ModelSpec model_text;
  model_text.designs = {{"u", -2, 2}, {"v", 0, 5}, {"w", 1, 3}};
  const std::vector<double> b{1.25, -0.5, 3.0};
  const std::vector<std::vector<double>> a{{2.0, 0.75, -1.5}, {0.75, -0.125, 0.0}, {-1.5, 0.0, 0.5}};
  model_text.polynomials = {{"P", -4.5, b, a}};
  model_text.errors = {{"P", 0.02}};
  const auto dir = testing::freshFolder("polynomial");
  testing::writeLines(dir / "m.dat", testing::modelLines(model_text));
  CompactModel model;
  ASSERT_TRUE(model.load((dir / "m.dat").wstring()));
  ResponseParameter* r = model.responseParameters().at(0);
  const double points[][3] = {{0, 0, 0}, {1, 2, 3}, {-2, 5, 1}, {0.3, 4.1, 2.7}, {-1.1, 0.2, 1.9}};
  for (const auto& x : points) {
    // Full matrix: off-diagonal cells are counted once through half of each symmetric pair.
    double expected = -4.5;
    for (int l = 0; l < 3; ++l) {
      expected += b[l] * x[l];
      for (int m = 0; m < 3; ++m) expected += (l == m ? 1.0 : 0.5) * a[l][m] * x[l] * x[m];
    }
    for (int j = 0; j < 3; ++j) model.designParameters()[j]->setValue(x[j]);
    EXPECT_NEAR(r->value(), expected, 1e-12 * (1 + std::fabs(expected)));
  }
}

TEST(PolynomialTest, TermsAreBuiltFromTheNonZeroCoefficientsOnly) {
  std::vector<DesignParameter*> params;
  DesignParameter x("x", 0, 1, 0), y("y", 0, 1, 0);
  params = {&x, &y};
  MyLinearFunction none(params, 0.0, {0.0, 0.0}, {{0.0}, {0.0, 0.0}});
  EXPECT_EQ(dynamic_cast<LinearFunction*>(none.function())->termCount(), 0);
  EXPECT_EQ(none.evaluate(), 0.0);
  MyLinearFunction cross(params, 0.0, {}, {{0.0, 1.0}, {1.0, 0.0}});
  EXPECT_EQ(dynamic_cast<LinearFunction*>(cross.function())->termCount(), 1);
  x.setValue(3);
  y.setValue(5);
  EXPECT_EQ(cross.evaluate(), 15.0);
  MyLinearFunction withNan(params, NAN, {}, {});
  EXPECT_TRUE(std::isnan(withNan.evaluate()));
  // Lists longer than the design parameters are not read past their end.
  MyLinearFunction longer(params, 1.0, {1.0, 1.0, 7.0, 9.0}, {{1.0}, {0, 0, 5.0}, {4.0, 4.0, 4.0}});
  EXPECT_EQ(longer.evaluate(), 1.0 + 3 + 5 + 9);
}

TEST(KrigingTest, CopyParametersWritesEverythingAndChecksTheCount) {
  DesignParameter x("x", 0, 1, 0);
  MyKrigingFunction k({&x}, 2, 1.0, {2.0, 3.0}, {std::exp(-1.0)}, {2.0}, {0.0, 1.0});
  std::vector<double> out(1 + 2 + 2 + 2);
  EXPECT_TRUE(k.function()->copyParameters(7, out.data()));
  EXPECT_EQ(out, (std::vector<double>{1.0, 2.0, 3.0, 1.0, 2.0, 0.0, 1.0}));
  EXPECT_FALSE(k.function()->copyParameters(6, out.data()));
  x.setValue(0.0);
  EXPECT_DOUBLE_EQ(k.evaluate(), 1.0 + 2.0 + 3.0 * std::exp(-std::exp(-1.0)));
}

TEST(ParameterTest, LabelTextAndIds) {
  ResponseParameter r("T", nullptr, 0, 1, 0);
  EXPECT_EQ(r.labelText(1), "T (+/- 10000.0%)");
  r.setError(0.5);
  EXPECT_EQ(r.labelText(1), "T (+/- 50.0%)");
  r.setError(0.025);
  EXPECT_EQ(r.labelText(2), "T (+/- 2.50%)");
  IDMapping<std::string> ids;
  EXPECT_EQ(ids.getId("a"), 0);
  EXPECT_EQ(ids.getId("b"), 1);
  EXPECT_EQ(ids.getId("a"), 0);
  EXPECT_EQ(ids.getId("A"), 2);
  EXPECT_EQ(ids.getId("a "), 3);
}

}  // namespace
}  // namespace plenaro
