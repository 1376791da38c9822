// Constraints on a function: a kind (upper bound, equality, lower bound), a bound and a
// tolerance turned into a violation measure, a feasibility test and a violation gradient.
// A NaN value is never satisfied.
#pragma once
#include <vector>

#include "numerics/function.h"

namespace ZOR {

/// Kinds of constraint: f <= bound, f == bound, f >= bound (any other kind behaves as equality).
enum ConstraintKind : int { kUpperBound = 0, kEquality = 1, kLowerBound = 2 };

/// A constraint on a function it does not own.
class Constraint {
 public:
  Constraint(Function* f, int kind, double bound, double tolerance);
  virtual ~Constraint() = default;

  /// Violation at x[0..n-1]; 0 when satisfied.
  virtual double violation(const double* x);
  /// Violation at x.
  virtual double violation(const std::vector<double>& x);
  /// Violation not positive (false for NaN).
  virtual bool isSatisfied(const std::vector<double>& x);
  virtual bool isSatisfied(const double* x);
  /// Satisfied with x[i] moved by h; valueAtX is the function's value at the unmoved x.
  virtual bool isSatisfiedAfterStep(double* x, double valueAtX, double h, int i);
  virtual bool isSatisfiedAfterStep(const std::vector<double>& x, double valueAtX, double h, int i);
  /// The function's dimension.
  virtual int dimension();
  /// The constrained function.
  virtual Function* constraintFunction();
  /// Violation of a function value by kind, bound and tolerance; NaN stays NaN.
  virtual double violationOfValue(double v);

  int kind() const { return kind_; }
  double bound() const { return bound_; }
  double tolerance() const { return tolerance_; }

 protected:
  Function* function_;
  int kind_;
  double bound_;
  double tolerance_;
};

/// A constraint whose function gives gradients: also a violation gradient.
class ConstraintAndGradient : public Constraint {
 public:
  ConstraintAndGradient(FunctionAndGradient* f, int kind, double bound, double tolerance);
  using Constraint::violation;
  /// Violation at x through the function's vector valueAndGradient.
  double violation(const std::vector<double>& x) override;
  /// Violation at an n x 1 matrix.
  virtual double violation(const Matrix& x);
  /// Violation; g receives its gradient where positive and zeros where the constraint holds.
  virtual double violationAndGradient(const Matrix& x, Matrix& g);
  virtual double violationAndGradient(const std::vector<double>& x, std::vector<double>& g);
  /// The function with gradient.
  virtual FunctionAndGradient* functionAndGradient();
  /// Replaces the constrained function.
  virtual void setFunction(FunctionAndGradient* f);

 protected:
  FunctionAndGradient* functionWithGradient_;
};

}  // namespace ZOR
