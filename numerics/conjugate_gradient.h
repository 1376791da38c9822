// Bounded minimisation of smooth functions: projected nonlinear conjugate gradient (Polak-Ribiere
// with a steepest-descent fall-back), line searches bracketed inside the box and finished by
// Brent's method, and a multi-start search that keeps the best descent and polishes it.
#pragma once
#include <chrono>
#include <memory>
#include <vector>

#include "numerics/brent.h"
#include "numerics/function.h"
#include "numerics/variable_scaler.h"

/// Settings of the descents; callers change fields before use.
struct LineSearchOptions {
  LineSearchOptions() {
    brent.maxIterations = 10;
    brent.absTolerance = 1e-10;
    brent.relTolerance = 0.04;
  }
  BrentOptions brent;
  double stepFraction = 0.15;
  double activeTolerance = 1e-6;
  double minStepBound = 1e-5;
  double previousStepFactor = 2.5;
  double maxBracketReductions = 50.0;
  double bracketReduction = 0.4;
  double eps = 1e-12;
  double guessReduction = 0.618033988749895;
  int maxGuessReductions = 2;
  double zeroGradientTolerance = 1e-12;
  double minCosine = 0.1;
  double objectiveFloor = -1e100;
  bool scale = true;
  bool maximise = false;
  int maxIterThorough = 100;
  int maxIterCoarse = 20;
  double relTolThorough = 1e-6;
  double relTolCoarse = 0.001;
  bool steepestDescentOnly = false;
  bool thorough = true;
  bool polish = true;
  double maxTimeCoarse = -1.0;
  double maxTimeThorough = -1.0;

  int maxIterations() const { return thorough ? maxIterThorough : maxIterCoarse; }
  double relativeTolerance() const { return thorough ? relTolThorough : relTolCoarse; }
};

namespace ZOR {

/// The objective along the line x0 + alpha d, with a cache of the last three evaluated points.
class LineSearchFunction : public FunctionAndGradient {
 public:
  /// None of the three is owned.
  LineSearchFunction(const Matrix& x0, const Matrix& d, FunctionAndGradient* f);
  using FunctionAndGradient::valueAndGradient;
  /// Value at x0 + alpha d; slope[0] receives the derivative along d.
  double valueAndGradient(const std::vector<double>& alpha, std::vector<double>& slope) override;
  /// Value and gradient at x from the cache when a cached point lies within tolerance, else evaluated.
  virtual double cachedValueAndGradient(const Matrix& x, Matrix& gradient, double tolerance);

 private:
  struct Entry {
    Matrix point, gradient;
    double value = 0.0;
    bool valid = false;
  };
  Matrix x0_;
  Matrix d_;
  FunctionAndGradient* f_;
  Entry cache_[3];
};

}  // namespace ZOR

/// Minimises (or maximises) a function inside lower <= x <= upper from one or many start points.
class BoundedCGOptimizer {
 public:
  /// Neither the objective nor the options are owned; start points are in the objective's own units.
  BoundedCGOptimizer(
      ZOR::FunctionAndGradient* objective, LineSearchOptions* options, const std::vector<double>& lower,
      const std::vector<double>& upper,
      const std::vector<std::vector<double>>& startPoints = std::vector<std::vector<double>>());
  /// Appends count uniformly drawn start points.
  void addRandomStartPoints(int count);
  /// Moves x (scaled) into the box.
  void clampToBounds(ZOR::Matrix& x) const;
  /// One descent from a scaled start point; returns the value (in the sign minimised) at x.
  double descend(ZOR::Matrix& x, const ZOR::Matrix& start, bool& ok);
  /// Runs every start point, keeps the best, polishes it when asked; x in the objective's units.
  double minimizeFromStartPoints(std::vector<double>& x);

  /// Every descent's end point (objective units) and value (objective's sign).
  const std::vector<std::vector<double>>& resultPoints() const { return resultPoints_; }
  const std::vector<double>& resultValues() const { return resultValues_; }
  int startPointCount() const { return static_cast<int>(startPoints_.size()); }

 private:
  bool project(ZOR::Matrix& p, const ZOR::Matrix& x, double& areaBound) const;
  double evaluateAt(const ZOR::Matrix& x, const ZOR::Matrix& d, double alpha, ZOR::Matrix& g);
  void logVector(const ZOR::Matrix& v) const;
  double elapsed() const;

  LineSearchOptions* options_;
  std::vector<ZOR::Matrix> startPoints_;
  double objectiveFloor_;
  ZOR::FunctionAndGradient* objective_;
  std::unique_ptr<ZOR::ScaledFunction> scaled_;
  VariableScaler scaler_;
  std::vector<double> lower_, upper_;
  ZOR::Matrix scaledLower_, scaledUpper_;
  std::vector<std::vector<double>> resultPoints_;
  std::vector<double> resultValues_;
  bool timeExceeded_ = false;
  bool timeLimitActive_ = false;
  double maxTime_ = 0.0;
  std::chrono::steady_clock::time_point startTime_;
  int descentIndex_ = 0;
  int iteration_ = 0;
};
