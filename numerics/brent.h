// One-dimensional minimisation inside a bracket by Brent's method with derivatives: secant
// steps on the derivative from the two best points, halving towards the downhill side otherwise.
#pragma once
#include "numerics/function.h"

/// Iteration limit and tolerances of a Brent search.
struct BrentOptions {
  int maxIterations = 100;
  double absTolerance = 1e-10;
  double relTolerance = 1e-6;
};

/// Finds a minimum of a one-variable function (value and derivative from its vector valueAndGradient).
class OneDimensionalOptimization {
 public:
  /// Neither the function nor the options are owned.
  OneDimensionalOptimization(ZOR::FunctionAndGradient* function, const BrentOptions* options);
  /// The bracket [a, b] and the guess x; throws the int -1 (after a log line) unless a <= x <= b.
  void setBracket(double a, double x, double b);
  /// Value and derivative at the guess; needs the bracket (else throws -1).
  void setGuessInfo(double value, double derivative);
  /// A second point with value and derivative; needs bracket and guess (else throws -1).
  void setSecondPointInfo(double p, double value, double derivative);
  /// Smallest value found and its position; needs the bracket (else throws -1).
  double solve_Brent(double& xmin);
  /// Function evaluations made by the last solve.
  int evaluations() const { return evaluations_; }

 private:
  double evaluate(double u, double& derivative);

  ZOR::FunctionAndGradient* function_;
  const BrentOptions* options_;
  bool bracketSet_ = false, guessSet_ = false, secondSet_ = false;
  double a_ = 0, b_ = 0;
  double x_ = 0, fx_ = 0, dx_ = 0;
  double p_ = 0, fp_ = 0, dp_ = 0;
  int evaluations_ = 0;
};
