/*
 * Checks the kriging model from its likelihood up to the text it writes. The likelihood and its
 * gradient are compared with stored reference values and with finite differences, then fitted
 * models are tested for interpolation, repeatability and awkward data. The model set's
 * cross-validation error is compared with a slow refit that leaves out one run at a time and
 * solves its systems by Gauss-Jordan elimination, so it shares no factorisation with the library.
 * The last test builds a model from given coefficients, without a fit, and compares its output
 * byte for byte.
 */
#include "numerics/kriging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "numerics/tests/gauss_jordan.h"
#include "numerics/text_writer.h"

namespace {

using ZOR::Kriging;
using ZOR::KrigingLogLikelihood;
using ZOR::Matrix;

// X and y hold the runs of one data set. v, value and gradient are parallel lists: entry k gives a
// parameter vector, the likelihood there and its gradient.
struct ReferenceCase {
  std::vector<std::vector<double>> X;
  std::vector<double> y;
  std::vector<std::vector<double>> v;
  std::vector<double> value;
  std::vector<std::vector<double>> gradient;
};

// The file starts with the number of cases. Each case gives n, d and nv, then n lines' worth of d
// coordinates and a response, then nv groups of 2d parameters, one value and 2d gradient entries.
std::vector<ReferenceCase> readReference() {
  std::ifstream in(std::string(TARNWELL_SOURCE_DIR) +
                   "/numerics/tests/data/kriging_likelihood_reference.txt");
  std::vector<ReferenceCase> cases;
  // If the file cannot be opened, the read leaves this at 0 and the result is an empty list, which
  // the caller reports as missing data.
  int count = 0;
  in >> count;
  for (int c = 0; c < count; ++c) {
    int n, d, nv;
    in >> n >> d >> nv;
    ReferenceCase rc;
    for (int i = 0; i < n; ++i) {
      std::vector<double> x(d);
      for (double& v : x) in >> v;
      double y;
      in >> y;
      rc.X.push_back(x);
      rc.y.push_back(y);
    }
    for (int k = 0; k < nv; ++k) {
      std::vector<double> v(2 * d), g(2 * d);
      for (double& e : v) in >> e;
      double value;
      in >> value;
      for (double& e : g) in >> e;
      rc.v.push_back(v);
      rc.value.push_back(value);
      rc.gradient.push_back(g);
    }
    cases.push_back(rc);
  }
  return cases;
}

TEST(KrigingLikelihoodTest, AgreesWithNumpyReferenceAndCentralDifferences) {
  auto cases = readReference();
  ASSERT_EQ(cases.size(), 2u) << "reference data missing";
  for (const ReferenceCase& rc : cases) {
    KrigingLogLikelihood llh(rc.X, rc.y);
    for (size_t k = 0; k < rc.v.size(); ++k) {
      const int m = static_cast<int>(rc.v[k].size());
      Matrix v(rc.v[k]), g(m, 1);
      const double value = llh.valueAndGradient(v, g);
      // Adding 1 to the magnitude makes the tolerance relative for large values and absolute near
      // zero, where a purely relative one would demand an exact match.
      EXPECT_NEAR(value, rc.value[k], 1e-8 * (1 + std::fabs(rc.value[k])));
      for (int i = 0; i < m; ++i) {
        EXPECT_NEAR(g(i, 0), rc.gradient[k][i], 1e-6 * (1 + std::fabs(rc.gradient[k][i])))
            << "component " << i;
        // The difference of two close values is divided by 2e-6, which magnifies their rounding
        // errors. This check is therefore looser than the one against the reference, but it ties
        // the gradient to the library's own values.
        const double h = 1e-6;
        Matrix vp = v, vm = v, scratch(m, 1);
        vp(i, 0) += h;
        vm(i, 0) -= h;
        const double central =
            (llh.valueAndGradient(vp, scratch) - llh.valueAndGradient(vm, scratch)) / (2 * h);
        EXPECT_NEAR(g(i, 0), central, 1e-4 * (1 + std::fabs(central))) << "component " << i;
      }
    }
  }
}

// Builds n*n runs on a staggered grid, so that rows and columns do not line up exactly. Needs n >=
// 2 because of the division by n - 1. The limits are approximate: with n = 4 on [0, 1], i = 3 and
// j = 1 give a first coordinate of 3.3/3 = 1.1, while the second never exceeds 3.4/4 = 0.85.
std::vector<std::vector<double>> grid(int n, double lo0, double hi0, double lo1, double hi1) {
  std::vector<std::vector<double>> runs;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      runs.push_back(
          {lo0 + (hi0 - lo0) * (i + 0.3 * (j % 2)) / (n - 1), lo1 + (hi1 - lo1) * (j + 0.2 * (i % 3)) / n});
  return runs;
}

TEST(KrigingTest, InterpolatesItsRunsAndIsDeterministic) {
  // The two parameters differ widely in scale, about 5 against 300, so the fit is also tried on
  // unevenly scaled inputs.
  auto runs = grid(5, -2, 3, 100, 400);
  std::vector<double> y;
  for (const auto& x : runs) y.push_back(std::sin(x[0]) + 0.01 * x[1] + 0.5 * x[0] * x[0]);
  Kriging model(runs, y);
  // This smooth response makes R so ill-conditioned that the fit adds 1e-7 to its diagonal: the
  // model then reproduces the runs to a small fraction of the response range only.
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_NEAR(model.value(runs[i]), y[i], 2e-3 * 8.0);
  // A rougher response needs no diagonal addition and is reproduced exactly.
  std::vector<std::vector<double>> coarse = grid(4, 0, 1, 0, 1);
  std::vector<double> rough;
  for (const auto& x : coarse) rough.push_back(std::sin(9 * x[0]) * std::cos(7 * x[1]));
  Kriging exact(coarse, rough);
  for (size_t i = 0; i < coarse.size(); ++i) EXPECT_NEAR(exact.value(coarse[i]), rough[i], 1e-9);
  for (int j = 0; j < 2; ++j) {
    EXPECT_GE(model.p()[j], 1.9);
    EXPECT_LE(model.p()[j], 2.0);
    EXPECT_GT(model.theta()[j], 0.0);
  }
  // predictions between runs are sensible
  EXPECT_NEAR(model.value(std::vector<double>{0.5, 250.0}), std::sin(0.5) + 2.5 + 0.125, 0.15);
  // gradient agrees with central differences
  std::vector<double> x{0.7, 222.0}, g(2);
  model.valueAndGradient(x, g);
  for (int j = 0; j < 2; ++j) {
    // Each step suits its parameter's range: 1e-5 for a width of about 5 and 1e-3 for one of about
    // 300.
    const double h = j == 0 ? 1e-5 : 1e-3;
    std::vector<double> xp = x, xm = x;
    xp[j] += h;
    xm[j] -= h;
    EXPECT_NEAR(g[j], (model.value(xp) - model.value(xm)) / (2 * h), 1e-4 * (1 + std::fabs(g[j])));
  }
  // The comparisons are exact, so a second fit to the same data has to follow the same path with
  // no outside random state.
  Kriging again(runs, y);
  EXPECT_EQ(again.C0(), model.C0());
  EXPECT_EQ(again.C(), model.C());
  EXPECT_EQ(again.theta(), model.theta());
}

TEST(KrigingTest, ConstantResponseGivesFlatModel) {
  auto runs = grid(4, 0, 1, 0, 1);
  std::vector<double> y(runs.size(), 3.25);
  Kriging model(runs, y);
  EXPECT_NEAR(model.C0(), 3.25, 1e-9);
  // The constant term carries the whole response and the weights vanish, so a prediction between
  // runs is 3.25 as well.
  for (double c : model.C()) EXPECT_NEAR(c, 0.0, 1e-9);
  EXPECT_NEAR(model.value(std::vector<double>{0.33, 0.77}), 3.25, 1e-9);
}

TEST(KrigingTest, CoincidentRunsAndConstantParameterStayFinite) {
  // Runs 1 and 3 are the same point, which gives the correlation matrix two equal rows and makes
  // it singular unless the fit treats it. The second parameter is always 5, so it has no range to
  // scale by.
  std::vector<std::vector<double>> runs = {{0, 5}, {0.5, 5}, {1, 5}, {0.5, 5}, {0.25, 5}, {0.75, 5}};
  std::vector<double> y = {0, 1, 0, 1, 0.7, 0.7};
  Kriging model(runs, y);
  EXPECT_TRUE(std::isfinite(model.C0()));
  for (double c : model.C()) EXPECT_TRUE(std::isfinite(c));
  EXPECT_EQ(model.theta()[1], 0.0);  // the parameter never changes
  EXPECT_TRUE(std::isfinite(model.theta()[0]));
  const double at = model.value(std::vector<double>{0.4, 7.0});
  EXPECT_TRUE(std::isfinite(at));
  // With a theta of 0 the second parameter adds nothing to the distance, so moving it from 5 to 7
  // must not change the prediction at all.
  EXPECT_EQ(at, model.value(std::vector<double>{0.4, 5.0}));
  // Leaving out one of the coincident runs still leaves its twin, and the cross-validation error
  // must stay finite too.
  ZOR::KrigingModelSet set(runs, {{0}, {1}, {0}, {1}, {0.7}, {0.7}});
  ModelRecord record;
  set.getModel(0, record);
  EXPECT_TRUE(std::isfinite(record.cvrmse));
}

// Leave-one-out by refitting the generalised least squares with the fitted correlation parameters.
double bruteForceCvrmse(const Kriging& model, const std::vector<double>& y) {
  // These designs are in scaled units and belong with thetaScaled(). Combining them with theta()
  // would give different correlations from those of the model.
  const auto& X = model.scaledDesigns();
  const int n = static_cast<int>(X.size()), d = static_cast<int>(X[0].size());
  auto corr = [&](int a, int b) {
    double s = 0;
    for (int j = 0; j < d; ++j)
      s += model.thetaScaled()[j] * std::pow(std::fabs(X[a][j] - X[b][j]), model.p()[j]);
    return std::exp(-s);
  };
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    // Maps rows of the reduced system back to the original runs, skipping run i.
    std::vector<int> idx;
    for (int k = 0; k < n; ++k)
      if (k != i) idx.push_back(k);
    const int m = n - 1;
    // Solve R [u z] = [1 y] by Gauss-Jordan elimination.
    std::vector<std::vector<double>> a(m, std::vector<double>(m + 2));
    for (int r = 0; r < m; ++r) {
      for (int c = 0; c < m; ++c) a[r][c] = corr(idx[r], idx[c]);
      // Two right-hand sides share one elimination: a column of ones, solved into u, and the
      // remaining responses, solved into z.
      a[r][m] = 1.0;
      a[r][m + 1] = y[idx[r]];
    }
    const std::vector<std::vector<double>> uz = zor_test::gaussJordan(a, m);
    double su = 0, sz = 0;
    std::vector<double> u(m), z(m);
    for (int r = 0; r < m; ++r) {
      u[r] = uz[r][0];
      z[r] = uz[r][1];
      su += u[r];
      sz += z[r];
    }
    // The generalised least squares mean is (1' R^-1 y) / (1' R^-1 1), which is the sum of z over
    // the sum of u.
    const double beta = sz / su;
    double pred = beta;
    // By linearity R^-1 (y - beta) equals z - beta*u, so no further solve is needed. Each weight
    // is multiplied by the correlation between the left-out run and a kept one.
    for (int r = 0; r < m; ++r) pred += (z[r] - beta * u[r]) * corr(i, idx[r]);
    sum += (pred - y[i]) * (pred - y[i]);
  }
  return std::sqrt(sum / n);
}

TEST(KrigingModelSetTest, CrossValidationMatchesRefitsAndRecordsAreFilled) {
  auto runs = grid(4, 0, 2, -1, 1);
  std::vector<std::vector<double>> responses;
  for (const auto& x : runs) responses.push_back({x[0] * x[0] + x[1], std::cos(2 * x[0]) * x[1]});
  ZOR::KrigingModelSet set(runs, responses);
  ASSERT_EQ(set.size(), 2);
  for (int q = 0; q < 2; ++q) {
    ModelRecord record;
    set.getModel(q, record);
    // The record holds the model through its base type, while the refit needs the kriging
    // parameters. The assertion stops the test before a null pointer could be used.
    auto* model = dynamic_cast<Kriging*>(record.model.get());
    ASSERT_NE(model, nullptr);
    // An interpolating model reproduces its own runs, so these two figures say nothing about its
    // quality; cvrmse is the informative one.
    EXPECT_EQ(record.r2, 1.0);
    EXPECT_EQ(record.rmse, 0.0);
    std::vector<double> y;
    for (const auto& r : responses) y.push_back(r[q]);
    EXPECT_NEAR(record.cvrmse, bruteForceCvrmse(*model, y), 1e-6 * (1 + record.cvrmse)) << q;
  }
}

TEST(KrigingTest, WritesItsModelFileBlock) {
  // The arguments are the constant, one weight per run, the exponents, the thetas and the runs.
  // Both runs start at 0, so the parameter ranges are 1 and 2.
  Kriging model(2.5, {0.5, -1.25}, {2.0, 1.95}, {0.1, 3.0}, {{0, 0}, {1, 2}});
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time from sharing a file.
  fs::path file = fs::temp_directory_path() / ("zor_kriging_" + std::to_string(::getpid()) + ".txt");
  {
    // The enclosing block ends the writer's lifetime before the file is read back.
    ZORWriter w(file.wstring(), 0);
    model.write(w, {std::string(28, ' ') + "x1", std::string(28, ' ') + "x2"});
  }
  // Binary mode keeps the \r\n line ends as written, where text mode could translate them on some
  // platforms.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  fs::remove(file);
  auto f = [](double v) { return formatFixed(v, 30, 15); };
  const std::string x1 = std::string(28, ' ') + "x1", x2 = std::string(28, ' ') + "x2";
  const std::string expected =
      "C_0\r\n" + f(2.5) + "\r\n\r\n" + "                    Experiment                  C(Experiment)\r\n" +
      formatFixed(0, 30, 0) + " " + f(0.5) + "\r\n" + formatFixed(1, 30, 0) + " " + f(-1.25) + "\r\n\r\n" +
      "                   Design par.                          Theta\r\n" + x1 + " " + f(0.1) + "\r\n" + x2 +
      " " + f(3.0) + "\r\n\r\n\r\n" + "                   Design par.                          P\r\n" + x1 +
      " " + f(2.0) + "\r\n" + x2 + " " + f(1.95) + "\r\n\r\n\r\n";
  EXPECT_EQ(s.str(), expected);
  // Scaling to unit range multiplies theta by range^p, so that theta*|dx|^p is unchanged: the
  // second parameter has range 2 and exponent 1.95.
  EXPECT_DOUBLE_EQ(model.thetaScaled()[1], 3.0 * std::pow(2.0, 1.95));
  EXPECT_EQ(model.logLikelihood(), 1e12);
}

}  // namespace
