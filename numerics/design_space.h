// The design space of one fitting or optimisation task: design parameters with bounds and integer flags,
// named responses, linear constraints on parameters and on responses, the objective and the runs. It
// tests feasibility, measures violations, picks the best run and generates designs of experiments.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "numerics/constraint.h"

namespace ZOR {

class LinearPolynomial;
class MetaFunctionAndGradient;
class MetaConstraintAndGradient;
class LinearPolynomialMetaFunctionAndGradient;
class LHD20;

/// One design parameter: its name, bounds and whether it takes whole numbers only.
struct DesignParameter {
  std::string name;
  double lower = 0.0;
  double upper = 0.0;
  bool isInteger = false;
};

/// A fitting task: parameters, responses, constraints, objective and runs (design and response vectors
/// in declaration order). Owns its constraints, their functions and the objective; the response models
/// installed into them later belong to the compact-model builder. Used by one thread at a time.
class DesignSpace {
 public:
  /// One parameter per name; the three per-parameter lists must hold at least one entry per name
  /// (std::out_of_range otherwise; entries beyond the names are ignored).
  DesignSpace(const std::vector<std::string>& design_param_names, const std::vector<double>& lower,
              const std::vector<double>& upper, const std::vector<int>& integerFlags,
              const std::vector<std::string>& response_names);
  virtual ~DesignSpace();
  DesignSpace(const DesignSpace&) = delete;
  DesignSpace& operator=(const DesignSpace&) = delete;

  /// Generates count new designs (a Latin hypercube that respects bounds, design constraints and the
  /// stored runs) into designs. Answers 0 on success, 1 when no design satisfies the bounds and the
  /// design constraints, 4 when the feasibility solver failed or count is negative, or the generator's
  /// own non-zero status. With only integer parameters repeated designs are dropped. Holds the numerics'
  /// process-wide lock, so it never interleaves with a fit of an optimiser facade on another thread.
  virtual int generateDoE(int count, std::vector<std::vector<double>>& designs);
  /// Within the bounds (to 1e-8; NaN is outside) and satisfying every design constraint.
  virtual bool isFeasible(const std::vector<double>& design);
  /// Reserved; does nothing.
  virtual void reserved() {}
  /// A new generator of count designs for the current bounds, constraints and runs, owned by the caller;
  /// status receives its status (0 success).
  virtual LHD20* createLHD(int count, int& status);

  /// Adds sum(weights . x) >= bound (lowerBound true) or <= bound; answers its index.
  int addLinearDesignConstraint(const std::vector<double>& weights, double bound, bool lowerBound);
  /// Adds sum(weights . y) >= bound (lowerBound true) or <= bound on the responses; answers its index.
  int addLinearResponseConstraint(const std::vector<double>& weights, double bound, bool lowerBound);
  /// Stores a run: one value per design parameter and per response.
  void addRun(const std::vector<double>& design_values, const std::vector<double>& response_values);

  /// Objective sum(weights . y); sense 1 minimises, 0 maximises. Replaces any earlier objective.
  void setLinearObjective(const std::vector<double>& weights, int sense);
  /// Objective sum(weights_i |y_i - targets_i|), minimised.
  void setTargetObjective(const std::vector<double>& weights, const std::vector<double>& targets);
  /// Objective sum(linear_i y_i + deviation_i |y_i - targets_i|), minimised.
  void setMixedObjective(const std::vector<double>& linear, const std::vector<double>& deviation,
                         const std::vector<double>& targets);

  /// True when some design satisfies the bounds and the design constraints (decided by a linear
  /// program); status receives the solver's status (non-zero: the question could not be decided).
  bool hasFeasiblePoint(int& status);
  /// The design of run i is feasible.
  bool isRunFeasible(int run);
  /// The design is feasible and the responses themselves satisfy every response constraint.
  bool isRunAcceptable(const std::vector<double>& design, const std::vector<double>& responses);
  /// Sum of the bound violations, the design-constraint violations and the response-constraint
  /// violations (the latter through the installed response models; skipped while none are installed).
  double totalViolation(const std::vector<double>& design);
  /// The acceptable run with the best objective (earliest on ties), else the run with the least total
  /// violation, else -1. Needs an objective.
  int findBestRun();
  /// The objective computed from a response vector; NaN when no objective is set.
  double objectiveValue(const std::vector<double>& responses);
  /// Largest minus smallest value of a response over the runs; 0 without runs.
  double responseRange(int response) const;

  /// The objective, or null while none is set.
  MetaFunctionAndGradient* getObjective() const { return objective_.get(); }
  /// Every design constraint followed by every response constraint (out is cleared first).
  void getConstraints(std::vector<ConstraintAndGradient*>& out) const;
  /// The response constraints, in order.
  std::vector<MetaConstraintAndGradient*> getResponseConstraints() const;
  /// Bounds and integer flags (0 or 1) in parameter order.
  std::vector<double> getLowerBounds() const;
  std::vector<double> getUpperBounds() const;
  std::vector<int> getIntegerFlags() const;
  /// Copies of the names (std::out_of_range for an index that names nothing).
  std::string getDesignParameterName(int i) const { return parameters_.at(i).name; }
  std::string getResponseName(int i) const { return responseNames_.at(i); }
  /// Number of integer design parameters.
  int countIntegerParameters() const;
  /// Copies of the designs (or responses) of every run whose design is feasible, in run order.
  void getFeasibleRunDesigns(std::vector<std::vector<double>>& out);
  void getFeasibleRunResponses(std::vector<std::vector<double>>& out);

  /// Sizes, the sense (1 minimise, 0 maximise) and the stored runs.
  int designParameterCount() const { return static_cast<int>(parameters_.size()); }
  int responseCount() const { return static_cast<int>(responseNames_.size()); }
  int designConstraintCount() const { return static_cast<int>(designConstraints_.size()); }
  int runCount() const { return static_cast<int>(runDesigns_.size()); }
  int sense() const { return sense_; }
  const std::vector<std::vector<double>>& runDesigns() const { return runDesigns_; }
  const std::vector<std::vector<double>>& runResponses() const { return runResponses_; }
  const std::vector<DesignParameter>& designParameters() const { return parameters_; }
  /// The linear function of design constraint i.
  LinearPolynomial* designConstraintFunction(int i) const { return designFunctions_.at(i).get(); }
  /// Design constraint i.
  ConstraintAndGradient* designConstraint(int i) const { return designConstraints_.at(i).get(); }

 private:
  std::vector<DesignParameter> parameters_;
  std::vector<std::string> responseNames_;
  std::vector<std::unique_ptr<LinearPolynomial>> designFunctions_;
  std::vector<std::unique_ptr<ConstraintAndGradient>> designConstraints_;
  std::vector<std::unique_ptr<LinearPolynomialMetaFunctionAndGradient>> responseFunctions_;
  std::vector<std::unique_ptr<MetaConstraintAndGradient>> responseConstraints_;
  std::unique_ptr<MetaFunctionAndGradient> objective_;
  int sense_ = 1;
  std::vector<std::vector<double>> runDesigns_;
  std::vector<std::vector<double>> runResponses_;
};

}  // namespace ZOR
