// Constrained minimisation by a quadratic penalty: the constraints are folded into the objective with a
// weight that grows from one outer iteration to the next, each penalised problem is minimised by the
// bounded conjugate-gradient descent in scaled variables, from every start point, and the best feasible
// result can be polished by one more thorough run.
#pragma once

#include <memory>
#include <vector>

#include "numerics/conjugate_gradient.h"
#include "numerics/constraint.h"
#include "numerics/function.h"
#include "numerics/matrix.h"
#include "numerics/variable_scaler.h"

/// Settings of the penalty optimiser; the constructor sets the defaults.
struct PenaltyOptions {
  PenaltyOptions();
  LineSearchOptions lineSearch;  ///< options of the inner descents (scale off)
  double convergenceEps;         ///< absolute term of the outer convergence test
  double objectiveFloor;         ///< the outer loop counts as converged below it
  double penaltyFactor = 10.0;   ///< factor of the automatic initial weight
  double maxPenalty = 1e8;       ///< the outer loop stops when the weight exceeds it
  double penaltyGrowth = 5.0;    ///< weight multiplier after each outer iteration
  bool scale = true;             ///< work in variables scaled to the unit box
  bool maximise = false;
  int maxOuterThorough = 50;
  double relTolThorough = 1e-6;
  int maxOuterCoarse = 5;
  double relTolCoarse = 0.001;
  double feasTolThorough = 1e-7;
  double feasTolCoarse = 0.01;
  bool thorough = true;  ///< selects the thorough or the coarse values
  bool polish = true;    ///< one more thorough run from the best point after all start points

  /// The outer iterations, relative tolerance and feasibility tolerance of the selected mode.
  int maxOuterIterations() const { return thorough ? maxOuterThorough : maxOuterCoarse; }
  double relativeTolerance() const { return thorough ? relTolThorough : relTolCoarse; }
  double feasibilityTolerance() const { return thorough ? feasTolThorough : feasTolCoarse; }
};

namespace ZOR {

/// f(x) + mu/2 * sum of squared constraint violations, with its gradient. The weight mu is fixed at the
/// first evaluation after a reset from the sizes of the objective and the violations there.
class PenaltyFunction : public FunctionAndGradient {
 public:
  /// Neither the objective nor the constraints are owned.
  PenaltyFunction(FunctionAndGradient* objective, const std::vector<ConstraintAndGradient*>& constraints);
  using FunctionAndGradient::value;
  using FunctionAndGradient::valueAndGradient;
  double valueAndGradient(const Matrix& x, Matrix& g) override;

  /// Forgets the weight: the next evaluation sets it from factor.
  void reset(double factor);
  /// Fixes the weight.
  void setWeight(double mu);
  /// The current weight.
  double weight() const { return mu_; }
  /// Sum of the constraint violations at x (not squared).
  double totalViolation(const Matrix& x);

 private:
  FunctionAndGradient* objective_;
  std::vector<ConstraintAndGradient*> constraints_;
  double mu_ = 0.0;
  double factor_ = 10.0;
  bool initialised_ = false;
};

}  // namespace ZOR

/// Minimises (or maximises) an objective inside a box and under constraints. Holds neither the objective,
/// the options nor the constraints; writes options->thorough and options->polish. Draws random start
/// points from the library's one generator, so optimisers are not run at the same time.
class PenaltyOptimizer {
 public:
  PenaltyOptimizer(ZOR::FunctionAndGradient* objective, PenaltyOptions* options,
                   const std::vector<ZOR::ConstraintAndGradient*>& constraints,
                   const std::vector<double>& lower, const std::vector<double>& upper,
                   const std::vector<std::vector<double>>& startPoints);
  ~PenaltyOptimizer();
  PenaltyOptimizer(const PenaltyOptimizer&) = delete;
  PenaltyOptimizer& operator=(const PenaltyOptimizer&) = delete;

  /// Appends count start points drawn uniformly in the scaled box.
  void addRandomStartPoints(int count);
  /// Puts every coordinate of a scaled point into the scaled box.
  void clampToBounds(ZOR::Matrix& x) const;
  /// Runs the penalty loop from every start point (coarse when there are several, then a thorough polish
  /// of the best; thorough and unpolished with one), fills x (unscaled) and answers the objective value
  /// there in the objective's own sign. The best run is the best feasible one, else the least violating.
  double minimizeFromStartPoints(std::vector<double>& x);
  /// One penalty loop from a scaled start; weight in (used when positive) and out; answers the scaled
  /// objective value at the scaled point x.
  double runPenaltyLoop(const ZOR::Matrix& start, double& weight, ZOR::Matrix& x, double& totalViolation,
                        bool& ok);

  /// Scaled start points, in order.
  const std::vector<ZOR::Matrix>& startPoints() const { return startPoints_; }
  /// Per run (each start point, then the polished point): point (unscaled), value, final weight and
  /// total violation.
  const std::vector<std::vector<double>>& resultPoints() const { return resultPoints_; }
  const std::vector<double>& resultValues() const { return resultValues_; }
  const std::vector<double>& resultWeights() const { return resultWeights_; }
  const std::vector<double>& resultViolations() const { return resultViolations_; }

 private:
  std::vector<double> toOriginal(const ZOR::Matrix& y) const;

  PenaltyOptions* options_;
  std::vector<ZOR::ConstraintAndGradient*> constraints_;
  VariableScaler scaler_;
  std::unique_ptr<ZOR::ScaledFunction> scaledObjective_;
  std::vector<std::unique_ptr<ZOR::ScaledFunction>> scaledConstraintFunctions_;
  std::vector<std::unique_ptr<ZOR::ConstraintAndGradient>> workingConstraints_;
  std::unique_ptr<ZOR::PenaltyFunction> penalty_;
  ZOR::Matrix scaledLower_, scaledUpper_;
  std::vector<ZOR::Matrix> startPoints_;
  double objectiveFloor_;
  std::vector<std::vector<double>> resultPoints_;
  std::vector<double> resultValues_, resultWeights_, resultViolations_;
};
