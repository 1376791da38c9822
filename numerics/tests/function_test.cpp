/*
 * Checks the function base class, whose calls take raw pointers, vectors or matrices, and the
 * scaled function and constraints built on top of it. The small functions defined here each
 * implement a single argument form, so a call in another form has to pass through the base class's
 * conversions. The wrappers receive pointers to functions, which each test declares first so that
 * they outlive their users. Expected values are simple enough to work out by hand.
 */
#include "numerics/function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "numerics/constraint.h"

namespace {

using ZOR::Constraint;
using ZOR::ConstraintAndGradient;
using ZOR::Matrix;

// f(x) = sum_i (i+1) x_i^2, implemented in the vector form only.
class Quadratic : public ZOR::FunctionAndGradient {
 public:
  explicit Quadratic(int n) : FunctionAndGradient(n) {}
  using FunctionAndGradient::valueAndGradient;
  // The using declaration above keeps the base's other overloads visible, since this override
  // would otherwise hide them. The gradient is written by index and not resized, so g must arrive
  // with dimension() entries.
  double valueAndGradient(const std::vector<double>& x, std::vector<double>& g) override {
    double v = 0;
    for (int i = 0; i < dimension(); ++i) {
      v += (i + 1) * x[i] * x[i];
      g[i] = 2 * (i + 1) * x[i];
    }
    ++calls;
    return v;
  }
  int calls = 0;
};

// g(x) = x0 + x1, implemented in the matrix form only.
class Sum : public ZOR::FunctionAndGradient {
 public:
  Sum() : FunctionAndGradient(2) {}
  using FunctionAndGradient::valueAndGradient;
  // Arguments and gradients are column matrices here, one row per variable.
  double valueAndGradient(const Matrix& x, Matrix& g) override {
    g(0, 0) = 1;
    g(1, 0) = 1;
    return x(0, 0) + x(1, 0);
  }
};

TEST(FunctionTest, ArgumentFormsAgree) {
  Quadratic q(2);
  std::vector<double> x{1.0, 2.0};
  double raw[2] = {1.0, 2.0};
  // 1*1 + 2*2*2 = 9 in each form. The cast on the next call selects the read-only pointer
  // overload.
  EXPECT_EQ(q.value(x), 9.0);
  EXPECT_EQ(q.value(static_cast<const double*>(raw)), 9.0);
  EXPECT_EQ(q.value(Matrix(x)), 9.0);
  Matrix g(2, 1);
  EXPECT_EQ(q.valueAndGradient(Matrix(x), g), 9.0);
  EXPECT_EQ(g(1, 0), 8.0);
  Sum s;
  std::vector<double> gv(2);
  EXPECT_EQ(s.valueAndGradient(x, gv), 3.0);
  EXPECT_EQ(gv[0], 1.0);
  std::vector<double> shortx{1.0};
  // A vector that is too short must be refused during conversion, before the function reads x1.
  EXPECT_THROW(s.valueAndGradient(shortx, gv), std::out_of_range);
}

TEST(FunctionTest, ValueAfterStepLeavesArgumentBitForBit) {
  Quadratic q(2);
  double raw[2] = {0.1, 1e20};
  const double before = raw[1];
  double v = q.valueAfterStep(raw, 0.0, 1.0, 1);  // 1e20 + 1 - 1 would differ from 1e20... restored exactly
  EXPECT_EQ(raw[1], before);
  EXPECT_EQ(raw[0], 0.1);
  EXPECT_DOUBLE_EQ(v, 0.01 + 2 * (1e20 + 1.0) * (1e20 + 1.0));
  std::vector<double> x{1.0, 1.0};
  // The third argument is the step and the last the index of the variable moved: (1+1)^2 + 2*1 =
  // 6.
  EXPECT_EQ(q.valueAfterStep(x, 0.0, 1.0, 0), 6.0);
  EXPECT_THROW(q.valueAfterStep(x, 0.0, 1.0, 2), std::out_of_range);
}

TEST(FunctionTest, ScaledFunctionChangesVariablesAndSign) {
  Quadratic q(2);
  // The first variable maps 0.5 to 0 + 0.5*2 = 1. The second has no range to scale by, so its 3.0
  // passes through unchanged and its gradient gets no range factor.
  VariableScaler scaler({0.0, 2.0}, {2.0, 2.0});  // second variable fixed
  ZOR::ScaledFunction neg(&q, &scaler, -1.0);
  Matrix y(std::vector<double>{0.5, 3.0});  // x = (1, 3)
  Matrix g(2, 1);
  EXPECT_EQ(neg.valueAndGradient(y, g), -(1.0 + 18.0));
  EXPECT_EQ(g(0, 0), -2.0 * 2.0);  // df/dx0 = 2, times range 2
  EXPECT_EQ(g(1, 0), -12.0);       // fixed: unchanged gradient
}

// One row of the table, checked against a bound of 10: kind 0 is an upper bound, 2 a lower bound
// and 1 an equality.
struct ViolationCase {
  int kind;
  double tolerance;
  double value;
  double violation;
};

class Identity1 : public ZOR::FunctionAndGradient {
 public:
  Identity1() : FunctionAndGradient(1) {}
  using FunctionAndGradient::valueAndGradient;
  double valueAndGradient(const std::vector<double>& x, std::vector<double>& g) override {
    g[0] = 1.0;
    return x[0];
  }
};

TEST(ConstraintTest, ViolationByKind) {
  // Inequalities measure from the edge of the tolerance: 10.7 exceeds 10.5 by 0.2. An equality
  // outside its tolerance counts the whole distance, so 10.6 gives 0.6, and exactly on the edge,
  // at 9.5, it is already violated. A negative tolerance acts by its size.
  const std::vector<ViolationCase> cases = {
      {0, 0.5, 10.4, 0.0}, {0, 0.5, 10.7, 0.2},  {2, 0.5, 9.7, 0.0},
      {2, 0.5, 9.2, 0.3},  {1, 0.5, 10.3, 0.0},  {1, 0.5, 10.6, 0.6},
      {1, 0.5, 9.5, 0.5},  {1, -0.5, 10.3, 0.0}, {7, 0.5, 10.6, 0.6},  // unknown kinds behave as equality
  };
  Identity1 f;
  for (const ViolationCase& c : cases) {
    Constraint con(&f, c.kind, 10.0, c.tolerance);
    EXPECT_NEAR(con.violationOfValue(c.value), c.violation, 1e-12) << c.kind << " " << c.value;
    std::vector<double> x{c.value};
    EXPECT_EQ(con.isSatisfied(x), c.violation == 0.0);
  }
  // With zero tolerance, a value equal to the bound still satisfies an inequality.
  Constraint upper(&f, 0, 10.0, 0.0);
  std::vector<double> at{10.0};
  EXPECT_TRUE(upper.isSatisfied(at));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false, so each kind has to reject it instead of finding no violation.
  for (int kind : {0, 1, 2}) {
    Constraint c(&f, kind, 10.0, 0.5);
    std::vector<double> x{nan};
    EXPECT_FALSE(c.isSatisfied(x)) << kind;
  }
}

TEST(ConstraintTest, ViolationGradientSigns) {
  Quadratic q(1);  // f = x^2, f' = 2x; at x = 3: f = 9
  struct Case {
    int kind;
    double bound;
    double violation;
    double gradient;
  };
  // The gradient is that of the violation, not of f. With f = 9 below an equality bound of 10,
  // raising f reduces the violation, so the sign flips to -6; above a bound of 8 it stays 6. A
  // satisfied constraint gives 0.
  for (Case c : {Case{1, 10.0, 1.0, -6.0}, Case{1, 8.0, 1.0, 6.0}, Case{1, 9.0, 0.0, 0.0},
                 Case{2, 10.0, 1.0, -6.0}, Case{0, 8.0, 1.0, 6.0}, Case{0, 10.0, 0.0, 0.0}}) {
    ConstraintAndGradient con(&q, c.kind, c.bound, 0.0);
    std::vector<double> g(1);
    EXPECT_EQ(con.violationAndGradient(std::vector<double>{3.0}, g), c.violation);
    EXPECT_EQ(g[0], c.gradient) << c.kind << " " << c.bound;
    Matrix gm(1, 1);
    EXPECT_EQ(con.violationAndGradient(Matrix(std::vector<double>{3.0}), gm), c.violation);
    EXPECT_EQ(gm(0, 0), c.gradient);
  }
  ConstraintAndGradient con(&q, 0, 0.0, 0.0);
  double raw[1] = {2.0};
  // The 4.0 is the function's value at x = 2, followed by the step and the index. Only the step of
  // -2 reaches x = 0, where x^2 <= 0 holds, and the argument is restored afterwards.
  EXPECT_FALSE(con.isSatisfiedAfterStep(raw, 4.0, 0.0, 0));
  EXPECT_TRUE(con.isSatisfiedAfterStep(raw, 4.0, -2.0, 0));
  EXPECT_EQ(raw[0], 2.0);
}

}  // namespace
