// The single entry point of the compact-model numerics: declare a design space, add constraints, an
// objective and runs, then ask for a design of experiments, fitted response models, the optimum over
// them or the response-surface model file. Every operation answers a whole-number result code.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ZOR {

/// Result codes of the optimiser facade.
enum CMOResult : int {
  kCMODone = 0,
  kCMONoFeasibleDesign = 1,       ///< generateDoE: no design satisfies bounds and design constraints
  kCMOBadArguments = 4,           ///< inconsistent argument sizes or indices; also a failed feasibility solve
  kCMONotImplemented = 6,         ///< the reserved operations
  kCMOBuildFailed = 1000,         ///< the model build failed, or no objective (or no design space) is set
  kCMOOptimizationFailed = 1001,  ///< the optimisation over the models failed
  kCMOListTooShort = 1002,        ///< CMOcreateRSM: an argument list is too short for the responses
};

/// The optimiser interface; its own operations do nothing and answer 6.
class ZOROptimizerInterface {
 public:
  virtual ~ZOROptimizerInterface() = default;
  virtual int constructDesignSpace(const std::vector<std::string>& design_param_names,
                                   const std::vector<double>& design_param_lower,
                                   const std::vector<double>& design_param_upper,
                                   const std::vector<int>& is_int,
                                   const std::vector<std::string>& response_names);
  virtual int addLinearDesignConstraint(const std::vector<double>& weights, double bound, int bound_type);
  virtual int addLinearResponseConstraints(const std::vector<double>& weights, double bound, int bound_type);
  virtual int setLinearResponseModels(const std::vector<double>& constants,
                                      const std::vector<std::vector<double>>& coefficients);
  virtual int allowOverlap(int first, int second);
  virtual int generateDoE(int count, std::vector<std::vector<double>>& designs);
  virtual int addRun(const std::vector<double>& design_values, const std::vector<double>& response_values);
  virtual int setLinearObjectiveFunction(const std::vector<double>& weights, int maximize);
  virtual int setTargetObjectiveFunction(const std::vector<double>& weights,
                                         const std::vector<double>& targets);
  virtual int setMixedObjectiveFunction(const std::vector<double>& linear_weights,
                                        const std::vector<double>& deviation_weights,
                                        const std::vector<double>& targets);
  virtual int reserved11();
  virtual int reserved12();
  virtual int reserved13();
  virtual int reserved14();
  virtual int reserved15();
  virtual int reserved16();
  virtual int reserved17();
  virtual int addSeparationConstraints(int run);
  virtual int CMOcreateRSM(const std::vector<double>& limits, std::vector<double>& RMSE,
                           std::vector<int>& model_type);
  virtual int CMOcreateBestRSM(std::vector<double>& RMSE, std::vector<int>& model_type);
  virtual int CMOoptimizeRSM(std::vector<double>& optimal_design, std::vector<double>& optimal_response,
                             double& optimal_objective);
  virtual int writeModelsForViewing(std::wstring path_for_viewer_file);
};

class CMOOptimizerImp;

/// The compact-model optimiser. Every operation holds one process-wide lock while it runs, because the
/// numerics keep process-wide state (log sink, random generator): optimisers on several threads, and
/// designs of experiments of plain design spaces, are served one operation at a time. Exceptions of the
/// numerics (ZORException family, allocation failures) pass through to the caller.
class CMOOptimizer : public ZOROptimizerInterface {
 public:
  CMOOptimizer();
  ~CMOOptimizer() override;
  CMOOptimizer(const CMOOptimizer&) = delete;
  CMOOptimizer& operator=(const CMOOptimizer&) = delete;

  /// Replaces the design space and the builder with new ones: 4 (nothing changed) without a design
  /// parameter or a response, when a bound or flag list does not hold exactly one entry per name, or a
  /// bound is not a finite number or lower exceeds upper; else 0.
  int constructDesignSpace(const std::vector<std::string>& design_param_names,
                           const std::vector<double>& design_param_lower,
                           const std::vector<double>& design_param_upper, const std::vector<int>& is_int,
                           const std::vector<std::string>& response_names) override;
  /// sum(weights . x) >= bound when bound_type is 1, <= bound otherwise; 4 unless one weight per parameter.
  int addLinearDesignConstraint(const std::vector<double>& weights, double bound, int bound_type) override;
  /// sum(weights . y) >= bound when bound_type is 1, <= bound otherwise; 4 unless one weight per response.
  int addLinearResponseConstraints(const std::vector<double>& weights, double bound, int bound_type) override;
  /// Adds a movable layout box; 4 unless six constants and six lists of one coefficient per parameter.
  int setLinearResponseModels(const std::vector<double>& constants,
                              const std::vector<std::vector<double>>& coefficients) override;
  /// Lets two layout boxes overlap; 4 when an index names no box.
  int allowOverlap(int first, int second) override;
  /// A design of experiments of count runs into designs: 0, 1 (no feasible design), 4 (feasibility not
  /// decidable or count negative) or the generator's status.
  int generateDoE(int count, std::vector<std::vector<double>>& designs) override;
  /// Stores a run; 4 unless one value per design parameter and per response.
  int addRun(const std::vector<double>& design_values, const std::vector<double>& response_values) override;
  /// Objective sum(weights . y), maximised when maximize is non-zero; 4 unless one weight per response.
  int setLinearObjectiveFunction(const std::vector<double>& weights, int maximize) override;
  /// Objective sum(weights_i |y_i - targets_i|), minimised; 4 unless one weight per response (missing
  /// targets count as 0, extra ones are ignored).
  int setTargetObjectiveFunction(const std::vector<double>& weights,
                                 const std::vector<double>& targets) override;
  /// Objective sum(linear_i y_i + deviation_i |y_i - targets_i|), minimised; 4 unless one deviation
  /// weight per response (missing linear weights and targets count as 0).
  int setMixedObjectiveFunction(const std::vector<double>& linear_weights,
                                const std::vector<double>& deviation_weights,
                                const std::vector<double>& targets) override;
  /// Keeps each movable layout box on its side of each fixed box as placed in that run; 4 for no run.
  int addSeparationConstraints(int run) override;
  /// Fits models under error limits (one per response); 1002 when limits or the reserved capacity of
  /// RMSE or model_type is below the response count; 1000 on a failed build or without objective.
  int CMOcreateRSM(const std::vector<double>& limits, std::vector<double>& RMSE,
                   std::vector<int>& model_type) override;
  /// Fits the best model of every response; RMSE receives the error ratios and model_type 0 (linear
  /// polynomial), 1 (quadratic polynomial) or 2 (kriging) per response; 1000 when the build fails,
  /// there is no objective, or an error measure is not a number.
  int CMOcreateBestRSM(std::vector<double>& RMSE, std::vector<int>& model_type) override;
  /// The optimum over the fitted models: its design, the predicted responses and the objective there;
  /// 1001 (outputs untouched) when there are no fitted models.
  int CMOoptimizeRSM(std::vector<double>& optimal_design, std::vector<double>& optimal_response,
                     double& optimal_objective) override;
  /// Writes the model file body at the path (throws ZORWriteOpenException when it cannot be created).
  int writeModelsForViewing(std::wstring path_for_viewer_file) override;

 private:
  std::unique_ptr<CMOOptimizerImp> imp_;
};

}  // namespace ZOR
