// The optimiser facade: argument checks, forwarding to the design space and the builder, result codes,
// and one process-wide lock around every operation.
#include "numerics/cmo_optimizer.h"

#include <cmath>
#include <mutex>

#include "numerics/box_layout.h"
#include "numerics/design_space.h"
#include "numerics/internal/numerics_lock.h"
#include "numerics/model_builder.h"
#include "numerics/model_file.h"

namespace ZOR {

namespace internal {
// The static local is created on first use, which C++ makes thread-safe. The mutex is recursive,
// so a thread that already holds it can take it again in a nested call instead of deadlocking.
std::recursive_mutex& numericsLock() {
  static std::recursive_mutex lock;
  return lock;
}
}  // namespace internal

namespace {

// One facade operation at a time in the process (see internal/numerics_lock.h).
using NumericsGuard = std::lock_guard<std::recursive_mutex>;

// Works on its own copy, so the caller's list keeps its length. For n=3, {5} becomes {5, 0, 0} and
// {1, 2, 3, 4} becomes {1, 2, 3}.
std::vector<double> resized(std::vector<double> values, size_t n) {
  values.resize(n, 0.0);
  return values;
}

}  // namespace

/// What the facade owns: the design space and the builder (which keeps a plain pointer to it).
class CMOOptimizerImp {
 public:
  virtual ~CMOOptimizerImp() {
    // The builder goes first because it points into the design space; the other order would leave
    // it with a dangling pointer for a moment.
    builder.reset();
    designSpace.reset();
  }
  /// The number of responses of the design space (0 without one).
  virtual int responseCount() const { return designSpace ? designSpace->responseCount() : 0; }
  // Answers 0 without a design space, so callers can ask for the count before they know whether
  // one exists.
  int parameterCount() const { return designSpace ? designSpace->designParameterCount() : 0; }

  std::shared_ptr<PellwickDesignSpace> designSpace;
  std::shared_ptr<PellwickCMO> builder;
};

int ZOROptimizerInterface::constructDesignSpace(const std::vector<std::string>&, const std::vector<double>&,
                                                const std::vector<double>&, const std::vector<int>&,
                                                const std::vector<std::string>&) {
  return kCMONotImplemented;
}
int ZOROptimizerInterface::addLinearDesignConstraint(const std::vector<double>&, double, int) {
  return kCMONotImplemented;
}
int ZOROptimizerInterface::addLinearResponseConstraints(const std::vector<double>&, double, int) {
  return kCMONotImplemented;
}
int ZOROptimizerInterface::setLinearResponseModels(const std::vector<double>&,
                                                   const std::vector<std::vector<double>>&) {
  return kCMONotImplemented;
}
int ZOROptimizerInterface::allowOverlap(int, int) { return kCMONotImplemented; }
int ZOROptimizerInterface::generateDoE(int, std::vector<std::vector<double>>&) { return kCMONotImplemented; }
int ZOROptimizerInterface::addRun(const std::vector<double>&, const std::vector<double>&) {
  return kCMONotImplemented;
}
int ZOROptimizerInterface::setLinearObjectiveFunction(const std::vector<double>&, int) {
  return kCMONotImplemented;
}
int ZOROptimizerInterface::setTargetObjectiveFunction(const std::vector<double>&,
                                                      const std::vector<double>&) {
  return kCMONotImplemented;
}
int ZOROptimizerInterface::setMixedObjectiveFunction(const std::vector<double>&, const std::vector<double>&,
                                                     const std::vector<double>&) {
  return kCMONotImplemented;
}
// CMOOptimizer overrides none of the reserved operations, so calls to them on the real optimiser
// end here as well and answer 6.
int ZOROptimizerInterface::reserved11() { return kCMONotImplemented; }
int ZOROptimizerInterface::reserved12() { return kCMONotImplemented; }
int ZOROptimizerInterface::reserved13() { return kCMONotImplemented; }
int ZOROptimizerInterface::reserved14() { return kCMONotImplemented; }
int ZOROptimizerInterface::reserved15() { return kCMONotImplemented; }
int ZOROptimizerInterface::reserved16() { return kCMONotImplemented; }
int ZOROptimizerInterface::reserved17() { return kCMONotImplemented; }
int ZOROptimizerInterface::addSeparationConstraints(int) { return kCMONotImplemented; }
int ZOROptimizerInterface::CMOcreateRSM(const std::vector<double>&, std::vector<double>&, std::vector<int>&) {
  return kCMONotImplemented;
}
int ZOROptimizerInterface::CMOcreateBestRSM(std::vector<double>&, std::vector<int>&) {
  return kCMONotImplemented;
}
int ZOROptimizerInterface::CMOoptimizeRSM(std::vector<double>&, std::vector<double>&, double&) {
  return kCMONotImplemented;
}
int ZOROptimizerInterface::writeModelsForViewing(std::wstring path_for_viewer_file) {
  // The path is a by-value parameter, so clearing it leaves the caller's string alone.
  path_for_viewer_file.clear();
  path_for_viewer_file.shrink_to_fit();
  return kCMONotImplemented;
}

// Starts without a design space or builder. Until constructDesignSpace succeeds, fitting answers
// 1000, optimising 1001 and the other working operations 4.
CMOOptimizer::CMOOptimizer() : imp_(std::make_unique<CMOOptimizerImp>()) {}

CMOOptimizer::~CMOOptimizer() {
  // The owned objects are released in the body, while the guard is still held. Left to the
  // implicit member destruction, they would go after the guard has already unlocked.
  NumericsGuard lock(internal::numericsLock());
  imp_.reset();
}

// Checks the arguments completely before it touches any state, so a refused call leaves the
// current design space, its runs and its models in place. A successful call starts from nothing:
// constraints, objective and runs must be given again.
int CMOOptimizer::constructDesignSpace(const std::vector<std::string>& design_param_names,
                                       const std::vector<double>& design_param_lower,
                                       const std::vector<double>& design_param_upper,
                                       const std::vector<int>& is_int,
                                       const std::vector<std::string>& response_names) {
  const size_t n = design_param_names.size();
  // The size checks must precede the loop below, which indexes both bound lists by the position of
  // the name.
  if (n == 0 || response_names.empty() || design_param_lower.size() != n || design_param_upper.size() != n ||
      is_int.size() != n) {
    return kCMOBadArguments;
  }
  for (size_t i = 0; i < n; ++i) {
    const double lo = design_param_lower[i], hi = design_param_upper[i];
    // Equal bounds are accepted, which fixes the parameter at one value. The isfinite tests also
    // catch NaN, for which lo > hi would be false.
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) return kCMOBadArguments;
  }
  // Names go into the model file as they stand; one that would break its lines is refused here.
  for (const std::string& name : design_param_names)
    if (!isModelFileName(name)) return kCMOBadArguments;
  for (const std::string& name : response_names)
    if (!isModelFileName(name)) return kCMOBadArguments;
  // The lock is taken only now, since the checks above read nothing but the arguments.
  NumericsGuard lock(internal::numericsLock());
  // The old builder still points to the old design space, so it is dropped before that space.
  imp_->builder.reset();
  imp_->designSpace.reset();
  imp_->designSpace = std::make_shared<PellwickDesignSpace>(design_param_names, design_param_lower,
                                                            design_param_upper, is_int, response_names);
  imp_->builder = std::make_shared<PellwickCMO>();
  // The builder receives a plain pointer, so the design space has to outlive it. The other
  // operations test only designSpace before they use the builder, which is why both are replaced
  // in the same call.
  imp_->builder->setDesignSpace(imp_->designSpace.get());
  return kCMODone;
}

int CMOOptimizer::addLinearDesignConstraint(const std::vector<double>& weights, double bound,
                                            int bound_type) {
  NumericsGuard lock(internal::numericsLock());
  // The null test is needed besides the count: without a design space the count is 0, and an empty
  // weight list would match it.
  if (!imp_->designSpace || static_cast<int>(weights.size()) != imp_->parameterCount())
    return kCMOBadArguments;
  imp_->designSpace->addLinearDesignConstraint(weights, bound, bound_type == 1);
  return kCMODone;
}

int CMOOptimizer::addLinearResponseConstraints(const std::vector<double>& weights, double bound,
                                               int bound_type) {
  NumericsGuard lock(internal::numericsLock());
  // Here the weights run over the responses, not over the design parameters as in
  // addLinearDesignConstraint.
  if (!imp_->designSpace || static_cast<int>(weights.size()) != imp_->responseCount())
    return kCMOBadArguments;
  imp_->designSpace->addLinearResponseConstraint(weights, bound, bound_type == 1);
  return kCMODone;
}

int CMOOptimizer::setLinearResponseModels(const std::vector<double>& constants,
                                          const std::vector<std::vector<double>>& coefficients) {
  NumericsGuard lock(internal::numericsLock());
  // The shape of the two lists is checked by addLinearBox itself; its false becomes code 4 here.
  if (!imp_->designSpace || !imp_->designSpace->addLinearBox(constants, coefficients))
    return kCMOBadArguments;
  return kCMODone;
}

int CMOOptimizer::allowOverlap(int first, int second) {
  NumericsGuard lock(internal::numericsLock());
  if (!imp_->designSpace || !imp_->designSpace->allowOverlap(first, second)) return kCMOBadArguments;
  return kCMODone;
}

int CMOOptimizer::generateDoE(int count, std::vector<std::vector<double>>& designs) {
  NumericsGuard lock(internal::numericsLock());
  if (!imp_->designSpace) return kCMOBadArguments;
  // The design space's status is handed on unchanged, so this result is not limited to the codes
  // named in CMOResult.
  return imp_->designSpace->generateDoE(count, designs);
}

int CMOOptimizer::addRun(const std::vector<double>& design_values,
                         const std::vector<double>& response_values) {
  NumericsGuard lock(internal::numericsLock());
  // Both lengths are checked before the run is stored, so a run with a missing or surplus value is
  // refused as a whole.
  if (!imp_->designSpace || static_cast<int>(design_values.size()) != imp_->parameterCount() ||
      static_cast<int>(response_values.size()) != imp_->responseCount()) {
    return kCMOBadArguments;
  }
  imp_->designSpace->addRun(design_values, response_values);
  return kCMODone;
}

int CMOOptimizer::setLinearObjectiveFunction(const std::vector<double>& weights, int maximize) {
  NumericsGuard lock(internal::numericsLock());
  if (!imp_->designSpace || static_cast<int>(weights.size()) != imp_->responseCount())
    return kCMOBadArguments;
  // The design space takes the opposite flag: any non-zero maximize, such as 1 or -3, is passed as
  // 0, and 0 is passed as 1.
  imp_->designSpace->setLinearObjective(weights, maximize != 0 ? 0 : 1);
  return kCMODone;
}

int CMOOptimizer::setTargetObjectiveFunction(const std::vector<double>& weights,
                                             const std::vector<double>& targets) {
  NumericsGuard lock(internal::numericsLock());
  // Computing the count before the null test is fine, because responseCount answers 0 when there
  // is no design space.
  const size_t r = static_cast<size_t>(imp_->responseCount());
  if (!imp_->designSpace || weights.size() != r) return kCMOBadArguments;
  // Only the weights must match the response count. Targets are padded or cut: with three
  // responses, {5} means the targets 5, 0 and 0.
  imp_->designSpace->setTargetObjective(weights, resized(targets, r));
  return kCMODone;
}

int CMOOptimizer::setMixedObjectiveFunction(const std::vector<double>& linear_weights,
                                            const std::vector<double>& deviation_weights,
                                            const std::vector<double>& targets) {
  NumericsGuard lock(internal::numericsLock());
  const size_t r = static_cast<size_t>(imp_->responseCount());
  // The deviation weights decide whether the call is accepted; the linear weights and targets are
  // fitted to the response count below. An empty linear list therefore leaves a pure target
  // objective.
  if (!imp_->designSpace || deviation_weights.size() != r) return kCMOBadArguments;
  imp_->designSpace->setMixedObjective(resized(linear_weights, r), deviation_weights, resized(targets, r));
  return kCMODone;
}

int CMOOptimizer::addSeparationConstraints(int run) {
  NumericsGuard lock(internal::numericsLock());
  // The run number is checked by the design space, whose false answer becomes code 4.
  if (!imp_->designSpace || !imp_->designSpace->addSeparationConstraints(run)) return kCMOBadArguments;
  return kCMODone;
}

namespace {

// Model kinds reported to the caller: 0 linear polynomial, 1 other polynomial, 2 kriging.
void fillModelTypes(const BasicCMO& builder, int n, std::vector<int>& model_type) {
  model_type.resize(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    // The linear test comes before the general stepwise one, so a linear polynomial gets 0 even if
    // isStepwise also holds for it.
    if (builder.isLinearStepwise(i)) {
      model_type[i] = 0;
    } else if (builder.isStepwise(i)) {
      model_type[i] = 1;
    } else if (builder.isKriging(i)) {
      model_type[i] = 2;
    }
  }
}

}  // namespace

// Builds the models, reports their errors and kinds, and substitutes the models last. Each failure
// returns before substituteModels, so a build that is refused here is not substituted.
int CMOOptimizer::CMOcreateRSM(const std::vector<double>& limits, std::vector<double>& RMSE,
                               std::vector<int>& model_type) {
  NumericsGuard lock(internal::numericsLock());
  if (!imp_->designSpace) return kCMOBuildFailed;
  const int n = imp_->responseCount();
  const size_t need = static_cast<size_t>(n);
  // The two output lists are judged by capacity, not by size, so the caller has to reserve room
  // first. For three responses, an empty RMSE after reserve(3) passes, while one without reserved
  // room answers 1002.
  if (limits.size() < need || RMSE.capacity() < need || model_type.capacity() < need) return kCMOListTooShort;
  if (!imp_->designSpace->getObjective()) return kCMOBuildFailed;
  int failedResponse = -1;
  double failedRatio = 0.0;
  if (!imp_->builder->generateCompactModels(limits, failedResponse, failedRatio)) return kCMOBuildFailed;
  // Resized only after a successful build, so a failed one leaves RMSE as it was. The capacity
  // check above means that this needs no reallocation.
  RMSE.resize(need, 0.0);
  fillModelTypes(*imp_->builder, n, model_type);
  for (int i = 0; i < n; ++i) RMSE[i] = imp_->builder->cvrmseOf(i);
  for (int i = 0; i < n; ++i) {
    // An error that is not a number fails the whole call. RMSE and model_type have been written by
    // then, so their contents count only when the result is 0.
    if (std::isnan(RMSE[i])) return kCMOBuildFailed;
  }
  imp_->builder->substituteModels();
  return kCMODone;
}

// Unlike CMOcreateRSM it takes no limits and asks for no reserved capacity, since the builder is
// given RMSE to fill. The error check comes before the model kinds are written, so every failure
// leaves model_type untouched.
int CMOOptimizer::CMOcreateBestRSM(std::vector<double>& RMSE, std::vector<int>& model_type) {
  NumericsGuard lock(internal::numericsLock());
  if (!imp_->designSpace || !imp_->designSpace->getObjective()) return kCMOBuildFailed;
  if (!imp_->builder->generateCompactModels(RMSE)) return kCMOBuildFailed;
  const int n = imp_->responseCount();
  for (int i = 0; i < n; ++i) {
    // Reads one entry per response, so it relies on the builder having filled RMSE to that length.
    if (std::isnan(RMSE[i])) return kCMOBuildFailed;  // an unmeasurable fit is no fit
  }
  fillModelTypes(*imp_->builder, n, model_type);
  imp_->builder->substituteModels();
  return kCMODone;
}

int CMOOptimizer::CMOoptimizeRSM(std::vector<double>& optimal_design, std::vector<double>& optimal_response,
                                 double& optimal_objective) {
  NumericsGuard lock(internal::numericsLock());
  if (!imp_->designSpace) return kCMOOptimizationFailed;
  // The optimum goes into a local first, so a failed search leaves all three outputs as the caller
  // passed them.
  std::vector<double> design;
  if (!imp_->builder->globalOptimize(design)) return kCMOOptimizationFailed;
  optimal_design = design;
  imp_->builder->evaluateModels(optimal_design, optimal_response);
  // The objective is computed from the responses predicted just above, so evaluateModels must run
  // first. It is the value of the models at the optimum, not of a measured run.
  optimal_objective = imp_->designSpace->objectiveValue(optimal_response);
  return kCMODone;
}

int CMOOptimizer::writeModelsForViewing(std::wstring path_for_viewer_file) {
  NumericsGuard lock(internal::numericsLock());
  if (!imp_->designSpace) return kCMOBadArguments;
  // If the export throws, the guard still releases the lock on the way out and the exception
  // reaches the caller.
  imp_->builder->exportModelsToViewer(path_for_viewer_file);
  return kCMODone;
}

}  // namespace ZOR
