/*
 * Minimises functions with known answers inside a box by conjugate gradients and checks the
 * result, the success flag and the number of evaluations. Objective turns a lambda into the
 * function object the optimiser calls. Start points come from the constructor or from
 * addRandomStartPoints; minimizeFromStartPoints descends from each of them and can add a polishing
 * descent, while descend runs a single one and reports success through its flag. The remaining
 * tests look at the function along a search line with its cache, and at the log text that tells
 * which branch a search took.
 */
#include "numerics/conjugate_gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "numerics/random.h"
#include "numerics/zor_log.h"

namespace {

using Fn = std::function<double(const std::vector<double>&, std::vector<double>&)>;

// Counts evaluations, which is how the tests see early stops, iteration limits and cache hits. The
// wrapped function fills g in place and expects one entry per variable.
class Objective : public ZOR::FunctionAndGradient {
 public:
  Objective(int n, Fn f) : FunctionAndGradient(n), f_(std::move(f)) {}
  using FunctionAndGradient::valueAndGradient;
  double valueAndGradient(const std::vector<double>& x, std::vector<double>& g) override {
    ++calls;
    return f_(x, g);
  }
  int calls = 0;

 private:
  Fn f_;
};

// Both squared terms vanish at (1, 1), so the minimum is 0. The factor -400 * x[0] comes from the
// chain rule: b changes by -2 * x[0] per unit of x[0], times 200 * b.
double rosenbrock(const std::vector<double>& x, std::vector<double>& g) {
  const double a = 1 - x[0], b = x[1] - x[0] * x[0];
  g[0] = -2 * a - 400 * x[0] * b;
  g[1] = 200 * b;
  return a * a + 100 * b * b;
}

// Minima lie where inner is 0 and cos(x[0]) is -1, that is at x[0] = -pi, pi and 3 pi. There the
// value is s - s * (1 - t) = s * t = 10 / (8 pi) = 0.397887. For x[0] = pi, inner = 0 gives x[1] =
// 1.275 - 5 + 6 = 2.275.
double branin(const std::vector<double>& x, std::vector<double>& g) {
  const double a = 1, b = 5.1 / (4 * M_PI * M_PI), c = 5 / M_PI, r = 6, s = 10, t = 1 / (8 * M_PI);
  const double inner = x[1] - b * x[0] * x[0] + c * x[0] - r;
  g[0] = 2 * a * inner * (-2 * b * x[0] + c) - s * (1 - t) * std::sin(x[0]);
  g[1] = 2 * a * inner;
  return a * inner * inner + s * (1 - t) * std::cos(x[0]) + s;
}

// A function may reach fmin at several places, so minima lists them all and xtol limits the
// distance to the nearest one.
struct ReferenceProblem {
  const char* name;
  Fn f;
  std::vector<double> lower, upper;
  double fmin;
  std::vector<std::vector<double>> minima;
  double xtol;
};

TEST(BoundedCGTest, ReferenceProblemsFromManyStarts) {
  const std::vector<ReferenceProblem> cases = {
      {"Rosenbrock", rosenbrock, {-2, -2}, {2, 2}, 0.0, {{1, 1}}, 1e-2},
      {"Branin",
       branin,
       {-5, 0},
       {10, 15},
       0.397887,
       {{-M_PI, 12.275}, {M_PI, 2.275}, {9.42478, 2.475}},
       1e-2},
  };
  for (const ReferenceProblem& c : cases) {
    Objective f(2, c.f);
    LineSearchOptions options;
    // Must come before the random start points are drawn, so that each run of the test descends
    // from the same ones.
    seed(271828);
    BoundedCGOptimizer opt(&f, &options, c.lower, c.upper);
    opt.addRandomStartPoints(15);
    std::vector<double> x;
    const double v = opt.minimizeFromStartPoints(x);
    EXPECT_NEAR(v, c.fmin, 1e-5) << c.name;
    double nearest = 1e300;
    for (const auto& m : c.minima) nearest = std::min(nearest, std::hypot(x[0] - m[0], x[1] - m[1]));
    EXPECT_LT(nearest, c.xtol) << c.name;
    EXPECT_EQ(opt.resultValues().size(), 16u);  // 15 descents and the polishing one
  }
}

TEST(BoundedCGTest, MinimumOnABoundIsReachedWithoutLeavingTheBox) {
  // (x0 + 3)^2 + (x1 - 0.5)^2 over [0, 1]^2: minimum at (0, 0.5) on the lower bound of x0
  Objective f(2, [](const std::vector<double>& x, std::vector<double>& g) {
    g[0] = 2 * (x[0] + 3);
    g[1] = 2 * (x[1] - 0.5);
    // Checked inside the objective, so trial points of the line search are covered too and not
    // just the final answer.
    for (double v : x) EXPECT_TRUE(v >= 0 && v <= 1) << v;
    return (x[0] + 3) * (x[0] + 3) + (x[1] - 0.5) * (x[1] - 0.5);
  });
  LineSearchOptions options;
  BoundedCGOptimizer opt(&f, &options, {0, 0}, {1, 1}, {{0.9, 0.1}});
  std::vector<double> x;
  const double v = opt.minimizeFromStartPoints(x);
  EXPECT_NEAR(x[0], 0.0, 1e-9);
  EXPECT_NEAR(x[1], 0.5, 1e-4);
  EXPECT_NEAR(v, 9.0, 1e-7);
}

TEST(BoundedCGTest, CornerWithOutwardGradientStopsAtOnce) {
  Objective f(2, [](const std::vector<double>& x, std::vector<double>& g) {
    g[0] = 1;
    g[1] = 1;
    return x[0] + x[1];
  });
  LineSearchOptions options;
  BoundedCGOptimizer opt(&f, &options, {0, 0}, {1, 1});
  ZOR::Matrix x;
  bool ok = false;
  // Both slopes are positive at the lower corner, so going downhill would leave the box in either
  // variable. One evaluation is enough to learn that, and stopping at the start counts as success.
  const double v = opt.descend(x, ZOR::Matrix(std::vector<double>{0.0, 0.0}), ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(f.calls, 1);
}

TEST(BoundedCGTest, RisingFunctionReturnsStartWithoutSuccess) {
  // Rises along the minus gradient for every reduced step: a wrong gradient makes it so.
  Objective f(1, [](const std::vector<double>& x, std::vector<double>& g) {
    g[0] = 1.0;  // claims descent to the left, but the function rises both ways from 0.5
    return std::fabs(x[0] - 0.5);
  });
  LineSearchOptions options;
  options.scale = false;
  BoundedCGOptimizer opt(&f, &options, {0}, {1});
  ZOR::Matrix x;
  // Preset to the opposite of the expected result, so the check proves that descend wrote the
  // flag.
  bool ok = true;
  const double v = opt.descend(x, ZOR::Matrix(std::vector<double>{0.5}), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(x(0, 0), 0.5);
}

TEST(BoundedCGTest, RightBracketIsReducedAtMostFortyNineTimes) {
  // A box so wide that the smallest-step test never stops the reductions first: the start value, the
  // first trial and 49 reduced trials, then the descent gives up.
  Objective f(1, [](const std::vector<double>& x, std::vector<double>& g) {
    g[0] = 1.0;
    return std::fabs(x[0] - 5e9);
  });
  LineSearchOptions options;
  options.scale = false;
  BoundedCGOptimizer opt(&f, &options, {0}, {1e10});
  ZOR::Matrix x;
  bool ok = true;
  opt.descend(x, ZOR::Matrix(std::vector<double>{5e9}), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(x(0, 0), 5e9);
  // The exact count pins the limit: 51 evaluations, after which the start is still the answer.
  EXPECT_EQ(f.calls, 1 + 1 + 49);
}

TEST(BoundedCGTest, MaximisingReportsTheObjectivesOwnSign) {
  Objective f(1, [](const std::vector<double>& x, std::vector<double>& g) {
    // This is the gradient of the objective itself; a caller who maximises does not negate value
    // or gradient.
    g[0] = -2 * (x[0] - 3);
    return 5 - (x[0] - 3) * (x[0] - 3);
  });
  LineSearchOptions options;
  options.maximise = true;
  BoundedCGOptimizer opt(&f, &options, {0}, {10}, {{1.0}, {8.0}});
  std::vector<double> x;
  const double v = opt.minimizeFromStartPoints(x);
  EXPECT_NEAR(v, 5.0, 1e-8);
  EXPECT_NEAR(x[0], 3.0, 1e-4);
  for (double value : opt.resultValues()) EXPECT_LE(value, 5.0 + 1e-12);
}

TEST(BoundedCGTest, DescentEndingOnNotANumberNeverWinsTheSearch) {
  // Undefined (NaN) left of 0.5, a bowl with its minimum at 0.8 on the right.
  Objective f(1, [](const std::vector<double>& x, std::vector<double>& g) {
    if (x[0] < 0.5) {
      g[0] = std::nan("");
      return std::nan("");
    }
    g[0] = 2 * (x[0] - 0.8);
    return (x[0] - 0.8) * (x[0] - 0.8);
  });
  for (bool maximise : {false, true}) {
    LineSearchOptions options;
    options.scale = false;
    options.maximise = maximise;
    if (maximise) options.polish = false;
    // The start in the undefined region comes first on purpose. Comparisons with NaN are false, so
    // a NaN taken over as the best value so far would not be replaced by a plain "is it better"
    // test.
    BoundedCGOptimizer opt(&f, &options, {0.0}, {1.0}, {{0.1}, {0.9}});
    std::vector<double> x;
    const double v = opt.minimizeFromStartPoints(x);
    ASSERT_TRUE(std::isnan(opt.resultValues()[0])) << "the first descent starts where f is undefined";
    EXPECT_FALSE(std::isnan(v)) << "maximise " << maximise;
    ASSERT_EQ(x.size(), 1u);
    EXPECT_GE(x[0], 0.5);
    // Maximising climbs away from 0.8, so there only the defined side of the interval is required.
    if (!maximise) {
      EXPECT_NEAR(x[0], 0.8, 1e-4);
    }
  }
}

TEST(BoundedCGTest, CoarseDescentsAreCappedAtTheirIterationLimit) {
  Objective f(2, rosenbrock);
  LineSearchOptions options;
  options.maxIterCoarse = 3;
  options.polish = false;
  BoundedCGOptimizer opt(&f, &options, {-2, -2}, {2, 2}, {{-1.5, 1.5}, {1.5, -1.5}});
  std::vector<double> x;
  opt.minimizeFromStartPoints(x);
  // With polishing off no thorough pass follows the coarse descents, and the flag in the caller's
  // options shows it.
  EXPECT_FALSE(options.thorough);
  EXPECT_EQ(opt.resultValues().size(), 2u);
  // three iterations with at most a few dozen evaluations each
  EXPECT_LT(f.calls, 2 * (1 + 3 * 60));
}

TEST(LineSearchFunctionTest, SlopeAndCache) {
  Objective f(2, rosenbrock);
  ZOR::Matrix x0(std::vector<double>{0.0, 0.0}), d(std::vector<double>{1.0, 0.0});
  // The line starts at (0, 0) and runs along the first axis, so position 0.5 on it means the point
  // (0.5, 0).
  ZOR::LineSearchFunction line(x0, d, &f);
  std::vector<double> slope(1);
  const double v = line.valueAndGradient(std::vector<double>{0.5}, slope);
  std::vector<double> g(2);
  EXPECT_EQ(v, rosenbrock({0.5, 0.0}, g));
  // The slope is the gradient times the direction (1, 0), hence g[0]: -1 + 50 = 49 at this point.
  // g is filled by the rosenbrock call in the check above, so that one has to run first.
  EXPECT_EQ(slope[0], g[0]);
  const int calls = f.calls;
  ZOR::Matrix grad;
  EXPECT_EQ(line.cachedValueAndGradient(ZOR::Matrix(std::vector<double>{0.5, 0.0}), grad, 1e-12), v);
  EXPECT_EQ(f.calls, calls);
  // A point farther away than the tolerance misses the cache and costs one new evaluation.
  line.cachedValueAndGradient(ZOR::Matrix(std::vector<double>{0.7, 0.0}), grad, 1e-12);
  EXPECT_EQ(f.calls, calls + 1);
}

}  // namespace

namespace {

// Collects the log text in one string so that a test can search it.
class TextCapture : public ZORLog {
 public:
  void write(std::string text) override { all += text; }
  std::string all;
};

TEST(BoundedCGTest, LinearFunctionTakesTheRightBracketAndEndsOnTheBound) {
  TextCapture capture;
  capture.mask = 1;
  // Sink and mask are global. They are put back before the checks, because the sink would
  // otherwise keep pointing to the local capture after the test ends.
  ZORLog* savedSink = zorLogSink;
  const int savedMask = zorLogMask;
  zorLogSink = &capture;
  zorLogMask = 1;
  Objective f(1, [](const std::vector<double>& x, std::vector<double>& g) {
    g[0] = -1.0;
    return -x[0];
  });
  LineSearchOptions options;
  BoundedCGOptimizer opt(&f, &options, {0}, {1}, {{0.0}});
  std::vector<double> x;
  const double v = opt.minimizeFromStartPoints(x);
  zorLogSink = savedSink;
  zorLogMask = savedMask;
  EXPECT_NEAR(x[0], 1.0, 1e-12);
  EXPECT_NEAR(v, -1.0, 1e-12);
  // The result alone would not show how the bound was reached; the message proves that the step
  // went straight to the right end of the bracket, since a constant slope of -1 leaves no minimum
  // inside.
  EXPECT_NE(capture.all.find("No local minimum expected -- No line search anymore; just taking rightBracket"),
            std::string::npos);
  EXPECT_EQ(capture.all.find("Time limit"), std::string::npos);  // no limit by default
}

}  // namespace
