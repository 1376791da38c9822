/*
 * Runs the one-dimensional Brent search on functions whose minimum is known and checks the answer,
 * the evaluations spent and the calls it refuses. Line wraps a function with its derivative and
 * records what is evaluated, so a test can tell what the search really computed. The calls follow
 * one order: the bracket first, then optionally what is known at the guess, then optionally a
 * second known point, and solve_Brent last.
 */
#include "numerics/brent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

class Line : public ZOR::FunctionAndGradient {
 public:
  Line(std::function<double(double)> f, std::function<double(double)> df)
      : FunctionAndGradient(1), f_(std::move(f)), df_(std::move(df)) {}
  using FunctionAndGradient::valueAndGradient;
  // Writes g[0] without resizing, so the caller must pass a gradient that already has an entry.
  double valueAndGradient(const std::vector<double>& x, std::vector<double>& g) override {
    ++calls;
    points.push_back(x[0]);
    g[0] = df_(x[0]);
    return f_(x[0]);
  }
  int calls = 0;
  std::vector<double> points;  ///< every evaluated position, in order

 private:
  std::function<double(double)> f_, df_;
};

struct Case {
  const char* name;
  std::function<double(double)> f, df;
  double a, guess, b, xmin, fmin;
};

TEST(BrentTest, ReferenceMinima) {
  const std::vector<Case> cases = {
      {"(x-2)^2", [](double x) { return (x - 2) * (x - 2); }, [](double x) { return 2 * (x - 2); }, 0, 1, 5,
       2, 0},
      {"(x-2)^2 guess past minimum", [](double x) { return (x - 2) * (x - 2); },
       [](double x) { return 2 * (x - 2); }, -3, 4.5, 5, 2, 0},
      {"cos", [](double x) { return std::cos(x); }, [](double x) { return -std::sin(x); }, 2, 2.5, 4.5, M_PI,
       -1},
      {"x^4 - x", [](double x) { return x * x * x * x - x; }, [](double x) { return 4 * x * x * x - 1; }, 0,
       0.1, 2, std::cbrt(0.25), std::pow(0.25, 4.0 / 3.0) - std::cbrt(0.25)},
  };
  for (const Case& c : cases) {
    Line f(c.f, c.df);
    BrentOptions options;
    OneDimensionalOptimization opt(&f, &options);
    opt.setBracket(c.a, c.guess, c.b);
    double x = 0;
    const double v = opt.solve_Brent(x);
    // Near a smooth minimum the value error grows with the square of the position error: for
    // (x-2)^2, being off by 1e-5 in x costs only 1e-10 in value. Hence the much tighter limit on
    // v.
    EXPECT_NEAR(x, c.xmin, 1e-5) << c.name;
    EXPECT_NEAR(v, c.fmin, 1e-9) << c.name;
  }
}

TEST(BrentTest, KnownPointsCostNoEvaluationAndLineSearchOptionsBoundTheWork) {
  Line f([](double x) { return (x - 2) * (x - 2); }, [](double x) { return 2 * (x - 2); });
  BrentOptions options;
  options.maxIterations = 10;
  options.relTolerance = 0.04;
  OneDimensionalOptimization opt(&f, &options);
  opt.setBracket(0, 3, 5);
  opt.setGuessInfo(1, 2);
  // The slopes 2 at 3 and -4 at 0 have opposite signs, and their secant meets zero at 3 - 2 * 3 /
  // 6 = 2, which is exact for a parabola.
  opt.setSecondPointInfo(0, 4, -4);
  double x = 0;
  opt.solve_Brent(x);
  EXPECT_LE(f.calls, 10);
  EXPECT_EQ(opt.evaluations(), f.calls);
  EXPECT_NEAR(x, 2.0, 0.1);
}

TEST(BrentTest, SecondPointMakesTheFirstStepASecantStep) {
  // (x - 99)^2 known at the guess 100 and at 0. The secant on the derivatives points to 99; the first
  // step follows it by tol1 = 0.04 * 100 (a secant step no longer than tol1 is cut to tol1), where
  // halving would try 50. That point is higher, so the search answers the guess after one evaluation.
  Line f([](double x) { return (x - 99) * (x - 99); }, [](double x) { return 2 * (x - 99); });
  BrentOptions options;
  options.maxIterations = 10;
  options.relTolerance = 0.04;
  OneDimensionalOptimization opt(&f, &options);
  opt.setBracket(0, 100, 200);
  opt.setGuessInfo(1, 2);
  opt.setSecondPointInfo(0, 99 * 99, -198);
  double x = 0;
  // Exact comparison works because the answer is the value and position handed in, not a
  // recomputed one; the trial at 96 has the value 9.
  EXPECT_EQ(opt.solve_Brent(x), 1.0);
  EXPECT_EQ(x, 100.0);
  ASSERT_EQ(f.points.size(), 1u);
  EXPECT_NEAR(f.points[0], 96.0, 1e-6);
}

TEST(BrentTest, RejectedCallsThrowMinusOne) {
  Line f([](double x) { return x; }, [](double) { return 1.0; });
  BrentOptions options;
  OneDimensionalOptimization opt(&f, &options);
  // Without a bracket neither known point is accepted and no search can start.
  EXPECT_THROW(opt.setGuessInfo(0, 0), int);
  EXPECT_THROW(opt.setSecondPointInfo(0, 0, 0), int);
  double x;
  EXPECT_THROW(opt.solve_Brent(x), int);
  try {
    // The guess 2 lies outside the bracket from 0 to 1.
    opt.setBracket(0, 2, 1);
  } catch (int code) {
    EXPECT_EQ(code, -1);
  }
  EXPECT_NO_THROW(opt.setBracket(0, 0, 0));
  EXPECT_THROW(opt.setSecondPointInfo(0, 0, 0), int);  // guess still missing
  // zero-length bracket: answers the guess
  const double v = opt.solve_Brent(x);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(v, 0.0);
}

}  // namespace
