/*
 * Turns a function value into a violation measure that is zero when the constraint holds, and
 * derives feasibility tests and gradients from it. Each test evaluates the function, passes the
 * value through violationOfValue and compares the result with 0, so the tolerance is applied in
 * one place. The gradient versions reuse the function's own gradient and correct its sign, or
 * clear it where there is no violation.
 */
#include "numerics/constraint.h"

#include <cmath>

namespace ZOR {

Constraint::Constraint(Function* f, int kind, double bound, double tolerance)
    : function_(f), kind_(kind), bound_(bound), tolerance_(tolerance) {}

double Constraint::violation(const double* x) { return violationOfValue(function_->value(x)); }

double Constraint::violation(const std::vector<double>& x) { return violationOfValue(function_->value(x)); }

bool Constraint::isSatisfied(const std::vector<double>& x) { return violation(x) <= 0; }

bool Constraint::isSatisfied(const double* x) { return violation(x) <= 0; }

bool Constraint::isSatisfiedAfterStep(double* x, double valueAtX, double h, int i) {
  return violationOfValue(function_->valueAfterStep(x, valueAtX, h, i)) <= 0;
}

bool Constraint::isSatisfiedAfterStep(const std::vector<double>& x, double valueAtX, double h, int i) {
  return violationOfValue(function_->valueAfterStep(x, valueAtX, h, i)) <= 0;
}

int Constraint::dimension() { return function_->dimension(); }

Function* Constraint::constraintFunction() { return function_; }

double Constraint::violationOfValue(double v) {
  // Written so that a NaN value gives a NaN violation, which no test against 0 accepts.
  if (kind_ == kUpperBound) {
    const double excess = v - (bound_ + tolerance_);
    return excess <= 0 ? 0.0 : excess;
  }
  if (kind_ == kLowerBound) {
    const double excess = bound_ - tolerance_ - v;
    return excess <= 0 ? 0.0 : excess;
  }
  // Unlike the inequality kinds, equality does not subtract the tolerance from what it reports:
  // with bound 10 and tolerance 0.5, a value of 10.7 gives 0.7 here but 0.2 as an upper bound.
  const double distance = std::fabs(v - bound_);
  return distance < std::fabs(tolerance_) ? 0.0 : distance;
}

ConstraintAndGradient::ConstraintAndGradient(FunctionAndGradient* f, int kind, double bound, double tolerance)
    : Constraint(f, kind, bound, tolerance), functionWithGradient_(f) {}

double ConstraintAndGradient::violation(const std::vector<double>& x) { return violation(Matrix(x)); }

double ConstraintAndGradient::violation(const Matrix& x) {
  return violationOfValue(functionWithGradient_->value(x));
}

double ConstraintAndGradient::violationAndGradient(const Matrix& x, Matrix& g) {
  const double v = functionWithGradient_->valueAndGradient(x, g);
  const double c = violationOfValue(v);
  // An equality's violation is |v - bound|, so its gradient changes sign below the bound. NaN
  // compares unequal to 0 and takes this branch too, so its gradient is not zeroed.
  if (c != 0.0) {
    const bool negate = (kind_ == kLowerBound) || (kind_ != kUpperBound && !(v - bound_ > 0));
    if (negate) g.scaleBy(-1.0);
  } else {
    for (int i = 0; i < dimension() && i < g.rows(); ++i) g(i, 0) = 0.0;
  }
  return c;
}

double ConstraintAndGradient::violationAndGradient(const std::vector<double>& x, std::vector<double>& g) {
  const double v = functionWithGradient_->valueAndGradient(x, g);
  const double c = violationOfValue(v);
  const int n = dimension();
  if (c != 0.0) {
    const bool negate = (kind_ == kLowerBound) || (kind_ != kUpperBound && !(v - bound_ > 0));
    if (negate)
      for (int i = 0; i < n; ++i) g[i] = -g[i];
  } else {
    for (int i = 0; i < n; ++i) g[i] = 0.0;
  }
  return c;
}

FunctionAndGradient* ConstraintAndGradient::functionAndGradient() { return functionWithGradient_; }

void ConstraintAndGradient::setFunction(FunctionAndGradient* f) {
  // The base class reads the dimension and evaluates steps through function_, so both pointers
  // have to change together.
  function_ = f;
  functionWithGradient_ = f;
}

}  // namespace ZOR
