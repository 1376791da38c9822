// Response functions: kriging models reproduce their training values at the experiment
// points; polynomials agree with an independent evaluation of the symmetric matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "viewer/core/compact_model.h"
#include "viewer/core/functions.h"
#include "viewer/core/zor_reader.h"
#include "viewer/tests/model_text.h"

namespace plenaro {
namespace {

using testing::ModelOutline;

// The coefficients are computed here by solving R c = y - C_0, where R holds the correlations
// between the runs. A kriging sum with these coefficients must pass through each training value,
// whatever theta and the exponents are, so the loaded model can be checked without a second
// kriging evaluation.
TEST(KrigingTest, ValuesAtTheExperimentPointsAreTheTrainingValues) {
  ModelOutline model_text;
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
      // The distances are subtracted, so s is at most 0 and the diagonal of R is exp(0) = 1. The
      // model must use this same kernel, exp(-sum of theta * |d|^p), or the solved coefficients do
      // not fit it.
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
    // The tolerance is relative because the linear solve and the numbers written as text both
    // round. Run 0 has y = 3 + 0 + 2 + sin(10), about 4.456, which allows an error of about
    // 4.5e-9.
    EXPECT_NEAR(k->value(), y[i], 1e-9 * std::fabs(y[i])) << "run " << i;
    // The qualified call bypasses the override and reads what the base class holds, which shows
    // that value() stored its result there.
    EXPECT_EQ(k->value(), k->Parameter::value()) << "the value is kept";
  }
  // Between the points the model still answers, and it moves with every design value.
  for (size_t j = 0; j < 3; ++j) model.designParameters()[j]->setValue(model_text.runs[2][j] + 0.1);
  EXPECT_TRUE(std::isfinite(k->value()));
  // A model stuck at the training value of run 2 would pass the finite check above but not this
  // one.
  EXPECT_GT(std::fabs(k->value() - y[2]), 1e-6);
}

// The sum is written out over the full symmetric matrix, independently of how the model groups its
// terms. At (1, 2, 3) the constant and linear part give -4.5 + 9.25 = 4.75, the squares 6 and the
// mixed terms 1.5 - 4.5 = -3, together 7.75.
TEST(PolynomialTest, AgreesWithAnIndependentEvaluation) {
  ModelOutline model_text;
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
  // The first point has w = 0, below its lower bound of 1. The expected -4.5 is reached only if
  // setValue does not clamp to the bounds.
  const double points[][3] = {{0, 0, 0}, {1, 2, 3}, {-2, 5, 1}, {0.3, 4.1, 2.7}, {-1.1, 0.2, 1.9}};
  for (const auto& x : points) {
    // Full matrix: off-diagonal cells are counted once through half of each symmetric pair.
    double expected = -4.5;
    for (int l = 0; l < 3; ++l) {
      expected += b[l] * x[l];
      for (int m = 0; m < 3; ++m) expected += (l == m ? 1.0 : 0.5) * a[l][m] * x[l] * x[m];
    }
    for (int j = 0; j < 3; ++j) model.designParameters()[j]->setValue(x[j]);
    // The 1 added to the magnitude keeps the tolerance from vanishing when the expected value is
    // near zero.
    EXPECT_NEAR(r->value(), expected, 1e-12 * (1 + std::fabs(expected)));
  }
}

TEST(PolynomialTest, TermsAreBuiltFromTheNonZeroCoefficientsOnly) {
  std::vector<DesignParameter*> params;
  DesignParameter x("x", 0, 1, 0), y("y", 0, 1, 0);
  params = {&x, &y};
  // Quadratic rows may be given as a lower triangle, as here, or as full rows, as in the next
  // model.
  MyLinearFunction none(params, 0.0, {0.0, 0.0}, {{0.0}, {0.0, 0.0}});
  EXPECT_EQ(dynamic_cast<LinearFunction*>(none.function())->termCount(), 0);
  EXPECT_EQ(none.evaluate(), 0.0);
  // The pair of 1.0 cells makes one term of weight 1, not two, so 3 * 5 gives 15. The empty linear
  // list stands for no linear terms.
  MyLinearFunction cross(params, 0.0, {}, {{0.0, 1.0}, {1.0, 0.0}});
  EXPECT_EQ(dynamic_cast<LinearFunction*>(cross.function())->termCount(), 1);
  x.setValue(3);
  y.setValue(5);
  EXPECT_EQ(cross.evaluate(), 15.0);
  MyLinearFunction withNan(params, NAN, {}, {});
  EXPECT_TRUE(std::isnan(withNan.evaluate()));
  // Lists longer than the design parameters are not read past their end.
  MyLinearFunction longer(params, 1.0, {1.0, 1.0, 7.0, 9.0}, {{1.0}, {0, 0, 5.0}, {4.0, 4.0, 4.0}});
  // With x = 3 and y = 5 the constant gives 1, the linear terms 3 + 5 and the square of x 9,
  // together 18. The coefficients 7, 9 and 5 and the whole third row belong to no parameter and
  // add nothing.
  EXPECT_EQ(longer.evaluate(), 1.0 + 3 + 5 + 9);
}

// The order written is C_0, the coefficients, theta, the exponents, then the points. Theta does
// not come out as given: exp(-1) arrives as 1.0, the negative of its natural logarithm. Code that
// reads the copied array must allow for that.
TEST(KrigingTest, CopyParametersWritesEverythingAndChecksTheCount) {
  DesignParameter x("x", 0, 1, 0);
  MyKrigingFunction k({&x}, 2, 1.0, {2.0, 3.0}, {std::exp(-1.0)}, {2.0}, {0.0, 1.0});
  std::vector<double> out(1 + 2 + 2 + 2);
  EXPECT_TRUE(k.function()->copyParameters(7, out.data()));
  EXPECT_EQ(out, (std::vector<double>{1.0, 2.0, 3.0, 1.0, 2.0, 0.0, 1.0}));
  EXPECT_FALSE(k.function()->copyParameters(6, out.data()));
  x.setValue(0.0);
  // At x = 0 the first point contributes 2 * exp(0) and the second 3 * exp(-theta), with theta
  // used as it was given to the constructor.
  EXPECT_DOUBLE_EQ(k.evaluate(), 1.0 + 2.0 + 3.0 * std::exp(-std::exp(-1.0)));
}

// A kriging model of N random points in n parameters, with the exponents given.
struct RandomKriging {
  // The fixed seed makes a run repeatable. The order of the draws is part of that: moving one of
  // the loops gives different models for the same seed.
  RandomKriging(int N, const std::vector<double>& p, double cLow, unsigned seed, double thetaScale = 1.0) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const size_t n = p.size();
    for (size_t j = 0; j < n; ++j) {
      designs.push_back(std::make_unique<DesignParameter>(QString("d%1").arg(j), 0.0, 1.0, 0.0));
      designs.back()->setValue(unit(random));
      list.push_back(designs.back().get());
    }
    std::vector<double> c(N), theta(n), points(static_cast<size_t>(N) * n);
    for (double& v : c) v = cLow + unit(random);
    // With a scale of 1 theta lies between 0.5 and 3.5; with 300 it lies between 150 and 1050,
    // where exp(-theta * distance) can underflow to 0.
    for (double& v : theta) v = thetaScale * (0.5 + 3 * unit(random));
    for (double& v : points) v = unit(random);
    function = std::make_unique<MyKrigingFunction>(list, N, 1.5, c, theta, p, points);
    for (int i = 0; i < N; ++i) {
      std::vector<double> row(points.begin() + i * n, points.begin() + (i + 1) * n);
      rows.push_back(row);
    }
    this->c = c;
    this->theta = theta;
    this->p = p;
  }
  // The sum of the magnitudes of the terms at x: the scale of the rounding of any order of summing.
  double magnitude(const std::vector<double>& x) const {
    // This must equal the C_0 that the constructor passes to the function.
    double sum = 1.5;
    for (size_t i = 0; i < rows.size(); ++i) {
      double s = 0;
      for (size_t j = 0; j < x.size(); ++j) s -= theta[j] * std::pow(std::fabs(rows[i][j] - x[j]), p[j]);
      sum += std::fabs(c[i]) * std::exp(s);
    }
    return sum;
  }
  // Held through pointers, the parameters keep their addresses while the vector grows; list and
  // the function refer to them by address.
  std::vector<std::unique_ptr<DesignParameter>> designs;
  std::vector<DesignParameter*> list;
  std::unique_ptr<MyKrigingFunction> function;
  std::vector<std::vector<double>> rows;
  std::vector<double> c, theta, p;
};

// The grid of a plot, computed factorised, against the model's own value at every sample.
TEST(KrigingTest, GridValuesEqualTheValueAtEverySample) {
  struct Case {
    const char* name;
    std::vector<double> p;
    double cLow;  // C_i in [cLow, cLow + 1]
    int a, b;
    double thetaScale = 1.0;  // large: exponents reach past what a double's exp can hold
    int N = 300;              // more than a thousand: the points are taken in blocks
  };
  for (const Case& c : {Case{"P = 2, positive C", {2.0, 2.0, 2.0}, 0.0, 0, 1},
                        Case{"P = 1.7, positive C", {1.7, 1.7, 1.7}, 0.0, 0, 1},
                        Case{"mixed P, axes 2 and 0", {2.0, 1.0, 0.6, 1.3}, 0.0, 2, 0},
                        Case{"P = 1.7, C of both signs", {1.7, 1.7, 1.7}, -0.5, 1, 2},
                        Case{"steep models, P = 0.3 and 1.7", {0.3, 1.7, 2.0}, 0.0, 0, 1, 300.0},
                        Case{"2500 points in blocks", {1.7, 2.0, 1.2}, -0.5, 0, 2, 1.0, 2500}}) {
    SCOPED_TRACE(c.name);
    RandomKriging k(c.N, c.p, c.cLow, 11, c.thetaScale);
    std::vector<double> xs, ys;
    for (int i = 0; i < 37; ++i) xs.push_back(i / 36.0);
    // These samples run from -0.1 to 1.22, so the grid is also compared outside the bounds 0 to 1
    // of the parameter.
    for (int j = 0; j < 23; ++j) ys.push_back(-0.1 + j * 0.06);
    std::vector<double> grid;
    ASSERT_TRUE(k.function->sampleGrid(k.list[c.a], xs, k.list[c.b], ys, grid));
    ASSERT_EQ(grid.size(), xs.size() * ys.size());
    // The two axis parameters are overwritten sample by sample below; the others must keep the
    // values they had during sampleGrid, or both sides would describe different cuts.
    const double keptA = k.list[c.a]->value(), keptB = k.list[c.b]->value();
    double worst = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      for (size_t j = 0; j < ys.size(); ++j) {
        k.list[c.a]->setValue(xs[i]);
        k.list[c.b]->setValue(ys[j]);
        const double direct = k.function->evaluate();
        std::vector<double> x;
        for (DesignParameter* d : k.list) x.push_back(d->value());
        // Relative to the value; where the terms cancel, relative to their magnitudes.
        const double scale = c.cLow < 0 ? k.magnitude(x) : std::max(std::fabs(direct), 1e-300);
        // The grid is stored with the second axis running fastest: sample (2, 5) of 23 y values is
        // at 2 * 23 + 5 = 51.
        worst = std::max(worst, std::fabs(grid[i * ys.size() + j] - direct) / scale);
      }
    }
    EXPECT_LE(worst, 1e-12);
    k.list[c.a]->setValue(keptA);
    k.list[c.b]->setValue(keptB);
  }
}

// A negative theta makes parts of the exponent positive; such a model is evaluated point by point.
TEST(KrigingTest, AModelThatCannotBeFactorisedIsSampledPointByPoint) {
  DesignParameter x("x", 0, 1, 0), y("y", 0, 1, 0);
  // At (0, 0) the point (1, 1) has the exponent 800 - 900 = -100, which is harmless as a whole.
  // Split by axis, the factor exp(800) overflows a double, so a product of separate factors would
  // be lost.
  MyKrigingFunction k({&x, &y}, 2, 0.5, {1.0, -2.0}, {-800.0, 900.0}, {2.0, 2.0}, {0.0, 0.0, 1.0, 1.0});
  std::vector<double> grid;
  ASSERT_TRUE(k.sampleGrid(&x, {0.0, 1.0}, &y, {0.0, 0.5}, grid));
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      x.setValue(i);
      y.setValue(0.5 * j);
      // Exact equality is meant. At (1, 0) the exponent of the first point is +800 and the value
      // itself is infinite, which still compares equal.
      EXPECT_EQ(grid[i * 2 + j], k.evaluate()) << i << " " << j;
    }
  }
  EXPECT_FALSE(k.sampleGrid(&x, {0.0}, &x, {0.0}, grid)) << "one parameter on both axes";
}

// Without setError the error is 100, shown as 10000.0%. The argument of labelText is the number of
// decimals. Ids count up from 0 in order of first sight, and neither case nor a trailing blank is
// folded, so "A" and "a " are new names.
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
