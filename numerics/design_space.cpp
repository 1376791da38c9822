// Design space: constraints, objective, runs, feasibility, best run and designs of experiments.
#include "numerics/design_space.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/internal/numerics_lock.h"
#include "numerics/lhd.h"
#include "numerics/linear_program.h"
#include "numerics/objective.h"
#include "numerics/polynomial.h"
#include "numerics/zor_log.h"

namespace ZOR {

namespace {
constexpr int kDesignSpaceLog = 256;
// Absolute slack in each parameter's own units, used by isFeasible on the box bounds alone: with
// an upper bound of 1, 1 + 5e-9 passes and 1.001 does not.
constexpr double kBoundSlack = 1e-8;
}  // namespace

// The names fix the parameter count; a shorter bounds or flags vector makes at() throw
// std::out_of_range, and extra entries are ignored.
DesignSpace::DesignSpace(const std::vector<std::string>& design_param_names, const std::vector<double>& lower,
                         const std::vector<double>& upper, const std::vector<int>& integerFlags,
                         const std::vector<std::string>& response_names)
    : responseNames_(response_names) {
  zorPrint(kDesignSpaceLog, "DesignSpace: initializing\n");
  parameters_.reserve(design_param_names.size());
  for (size_t i = 0; i < design_param_names.size(); ++i) {
    parameters_.push_back({design_param_names[i], lower.at(i), upper.at(i), integerFlags.at(i) != 0});
  }
}

DesignSpace::~DesignSpace() { zorPrint(kDesignSpaceLog, "DesignSpace: destruct\n"); }

// The constraint keeps a raw pointer to its function, which stays valid because moving a
// unique_ptr leaves the object where it is. Both vectors grow together, so index k names a
// function and its constraint; hasFeasiblePoint relies on that pairing. The returned index is
// zero-based: the third constraint gives 2.
int DesignSpace::addLinearDesignConstraint(const std::vector<double>& weights, double bound,
                                           bool lowerBound) {
  zorPrint(kDesignSpaceLog, "DesignSpace: adding linear design constraint\n");
  auto function = std::make_unique<LinearPolynomial>(weights);
  auto constraint = std::make_unique<ConstraintAndGradient>(
      function.get(), lowerBound ? kLowerBound : kUpperBound, bound, 0.0);
  designFunctions_.push_back(std::move(function));
  designConstraints_.push_back(std::move(constraint));
  return static_cast<int>(designConstraints_.size()) - 1;
}

// Keeps the same pairing by index for responses; totalViolation looks at responseFunctions_[k] to
// decide whether constraint k can be evaluated.
int DesignSpace::addLinearResponseConstraint(const std::vector<double>& weights, double bound,
                                             bool lowerBound) {
  zorPrint(kDesignSpaceLog, "DesignSpace: adding linear response constraint\n");
  auto function = std::make_unique<LinearPolynomialMetaFunctionAndGradient>(weights);
  auto constraint = std::make_unique<MetaConstraintAndGradient>(
      function.get(), lowerBound ? kLowerBound : kUpperBound, bound, 0.0);
  responseFunctions_.push_back(std::move(function));
  responseConstraints_.push_back(std::move(constraint));
  return static_cast<int>(responseConstraints_.size()) - 1;
}

void DesignSpace::addRun(const std::vector<double>& design_values,
                         const std::vector<double>& response_values) {
  zorPrint(kDesignSpaceLog, "DesignSpace: adding run\n");
  runDesigns_.push_back(design_values);
  runResponses_.push_back(response_values);
}

// findBestRun minimises when sense is 1 and maximises for any other value. A new objective
// replaces the previous one.
void DesignSpace::setLinearObjective(const std::vector<double>& weights, int sense) {
  zorPrint(kDesignSpaceLog, "DesignSpace: setting linear objective\n");
  objective_ = std::make_unique<LinearPolynomialMetaFunctionAndGradient>(weights);
  sense_ = sense;
}

// Builds the same objective type as setMixedObjective, with all linear weights zero, and fixes the
// sense to minimisation.
void DesignSpace::setTargetObjective(const std::vector<double>& weights, const std::vector<double>& targets) {
  zorPrint(kDesignSpaceLog, "DesignSpace: setting linear target objective\n");
  objective_ = std::make_unique<AbsTargetMetaFunctionAndGradient>(std::vector<double>(weights.size(), 0.0),
                                                                  weights, targets);
  sense_ = 1;
}

void DesignSpace::setMixedObjective(const std::vector<double>& linear, const std::vector<double>& deviation,
                                    const std::vector<double>& targets) {
  zorPrint(kDesignSpaceLog, "DesignSpace: setting mixed objective\n");
  objective_ = std::make_unique<AbsTargetMetaFunctionAndGradient>(linear, deviation, targets);
  sense_ = 1;
}

// A design that is too short is infeasible. The negated range test also rejects NaN coordinates,
// since every comparison with NaN is false. Integer flags are not checked here, and the design
// constraints get no slack because they are created with tolerance 0.
bool DesignSpace::isFeasible(const std::vector<double>& design) {
  if (design.size() < parameters_.size()) return false;
  for (size_t i = 0; i < parameters_.size(); ++i) {
    const double x = design[i];
    if (!(parameters_[i].lower <= x + kBoundSlack && x <= parameters_[i].upper + kBoundSlack)) return false;
  }
  for (auto& constraint : designConstraints_) {
    if (!constraint->isSatisfied(design)) return false;
  }
  return true;
}

bool DesignSpace::isRunFeasible(int run) { return isFeasible(runDesigns_.at(run)); }

// Judges the response constraints on the responses passed in, whereas totalViolation evaluates
// them at the design through the installed models.
bool DesignSpace::isRunAcceptable(const std::vector<double>& design, const std::vector<double>& responses) {
  if (!isFeasible(design)) return false;
  for (auto& constraint : responseConstraints_) {
    if (!constraint->isSatisfiedByResponses(responses)) return false;
  }
  return true;
}

// Adds bound excesses and constraint violations unweighted, each in its own units, and without the
// slack of isFeasible. With bounds [0, 1], a coordinate of 1.3 and one constraint violated by 0.2,
// the total is 0.5. A NaN term makes the total NaN.
double DesignSpace::totalViolation(const std::vector<double>& design) {
  double total = 0.0;
  for (size_t i = 0; i < parameters_.size() && i < design.size(); ++i) {
    total +=
        std::max(design[i] - parameters_[i].upper, 0.0) + std::max(parameters_[i].lower - design[i], 0.0);
  }
  for (auto& constraint : designConstraints_) total += constraint->violation(design);
  for (size_t k = 0; k < responseConstraints_.size(); ++k) {
    // Without installed response models the constraint cannot be evaluated at a design.
    if (responseFunctions_[k]->models().empty()) continue;
    total += responseConstraints_[k]->violation(design);
  }
  return total;
}

double DesignSpace::objectiveValue(const std::vector<double>& responses) {
  if (!objective_) return std::numeric_limits<double>::quiet_NaN();
  return objective_->valueFromResponses(responses);
}

// Acceptable runs compete on the objective and the others on total violation; the second ranking
// counts only when the first selects nothing. Strict comparisons keep the earliest run on ties, so
// minimising acceptable values 5, 3, 3 returns index 1. A NaN objective never improves on the
// best. Without runs the result is -1.
int DesignSpace::findBestRun() {
  const double largest = std::numeric_limits<double>::max();
  double best = sense_ == 1 ? largest : -largest;
  int bestIndex = -1;
  double leastViolation = largest;
  int fallback = -1;
  for (int i = 0; i < runCount(); ++i) {
    const double f = objectiveValue(runResponses_[i]);
    const bool acceptable = isRunAcceptable(runDesigns_[i], runResponses_[i]);
    if (acceptable) {
      const bool improves = sense_ == 1 ? f < best : f > best;
      if (improves) {
        best = f;
        bestIndex = i;
      }
    } else {
      const double v = totalViolation(runDesigns_[i]);
      if (v < leastViolation) {
        leastViolation = v;
        fallback = i;
      }
    }
  }
  if (bestIndex != -1) return bestIndex;
  // Every run violates something: the least violating one, and failing that (NaN violations) the first.
  if (fallback == -1 && runCount() > 0) fallback = 0;
  return fallback;
}

double DesignSpace::responseRange(int response) const {
  // Without this exit the untouched infinities would give minus infinity. Recorded responses 2, 7
  // and 4 give a range of 5.
  if (runResponses_.empty()) return 0.0;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (const auto& r : runResponses_) {
    const double v = r.at(response);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return hi - lo;
}

// Tests the box and the linear design constraints only; response constraints and integer flags are
// not part of the program. The caller must look at status before the returned flag, as generateDoE
// does.
bool DesignSpace::hasFeasiblePoint(int& status) {
  zorPrint(kDesignSpaceLog, "DesignSpace: empty design space test\n");
  const size_t n = parameters_.size();
  std::vector<std::vector<double>> rows;
  std::vector<double> rhs;
  std::vector<int> kinds;
  for (size_t k = 0; k < designConstraints_.size(); ++k) {
    std::vector<double> row(n, 0.0);
    for (size_t j = 0; j < n; ++j) row[j] = designFunctions_[k]->linearCoefficient(static_cast<int>(j));
    rows.push_back(std::move(row));
    rhs.push_back(designConstraints_[k]->bound());
    kinds.push_back(designConstraints_[k]->kind() == kLowerBound ? 2 : 0);
  }
  // With a zero cost vector every feasible point is equally good, so the solve only settles
  // whether one exists; x is discarded.
  LinearProgram lp(std::vector<double>(n, 0.0), rows, rhs, getLowerBounds(), getUpperBounds(), kinds, true);
  std::vector<double> x(n, 0.0);
  return lp.solveLinearProgram(x, status);
}

// Ownership of the returned generator passes to the caller. The constraint pointers are borrowed
// from this object, and the designs of existing runs are handed over as well.
LHD20* DesignSpace::createLHD(int count, int& status) {
  std::vector<Constraint*> constraints;
  for (auto& c : designConstraints_) constraints.push_back(c.get());
  return new LHD20(count, getLowerBounds(), getUpperBounds(), getIntegerFlags(), constraints, runDesigns_,
                   status);
}

int DesignSpace::generateDoE(int count, std::vector<std::vector<double>>& designs) {
  // The generator draws from the library's one random sequence, which a fit on another thread reseeds.
  std::lock_guard<std::recursive_mutex> lock(internal::numericsLock());
  zorPrint(kDesignSpaceLog, "DesignSpace: generating DoE of %ld runs\n", static_cast<long>(count));
  // Clearing first leaves designs empty on every failure. Returns 0 on success, 1 for an empty
  // design space, 4 for a negative count or a failed feasibility test, and otherwise the
  // generator's status or 5. A count of 0 still reports an empty space, because that test comes
  // first.
  designs.clear();
  if (count < 0) return 4;
  int status = 0;
  const bool feasible = hasFeasiblePoint(status);
  if (status != 0) return 4;
  if (!feasible) return 1;
  if (count == 0) return 0;
  std::unique_ptr<LHD20> generator(createLHD(count, status));
  if (status != 0) return status;
  if (!generator) return 5;
  const int d = designParameterCount();
  std::vector<std::vector<double>> points(static_cast<size_t>(count), std::vector<double>(d, 0.0));
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < d; ++j) points[i][j] = generator->designValue(i, j);
  }
  // One continuous parameter is enough to skip the duplicate search and return exactly count
  // points.
  if (countIntegerParameters() < d) {
    designs = std::move(points);
    return 0;
  }
  // Only integer parameters: a lattice point can come out twice; keep its first occurrence.
  std::vector<bool> repeated(static_cast<size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    // The first occurrence has already marked all later copies of this point. For (1,2), (3,4),
    // (1,2) only the third is marked, so fewer than count designs can come back.
    if (repeated[i]) continue;
    for (int j = i + 1; j < count; ++j) {
      if (points[i] == points[j]) repeated[j] = true;  // NaN never equals, so such points stay apart
    }
  }
  for (int i = 0; i < count; ++i) {
    if (!repeated[i]) designs.push_back(points[i]);
  }
  return 0;
}

// Design constraints come first, so response constraint k sits at the number of design constraints
// plus k. The pointers remain owned by this object.
void DesignSpace::getConstraints(std::vector<ConstraintAndGradient*>& out) const {
  out.clear();
  for (auto& c : designConstraints_) out.push_back(c.get());
  for (auto& c : responseConstraints_) out.push_back(c.get());
}

std::vector<MetaConstraintAndGradient*> DesignSpace::getResponseConstraints() const {
  std::vector<MetaConstraintAndGradient*> out;
  for (auto& c : responseConstraints_) out.push_back(c.get());
  return out;
}

std::vector<double> DesignSpace::getLowerBounds() const {
  std::vector<double> out;
  for (const auto& p : parameters_) out.push_back(p.lower);
  return out;
}

std::vector<double> DesignSpace::getUpperBounds() const {
  std::vector<double> out;
  for (const auto& p : parameters_) out.push_back(p.upper);
  return out;
}

std::vector<int> DesignSpace::getIntegerFlags() const {
  std::vector<int> out;
  for (const auto& p : parameters_) out.push_back(p.isInteger ? 1 : 0);
  return out;
}

int DesignSpace::countIntegerParameters() const {
  return static_cast<int>(std::count_if(parameters_.begin(), parameters_.end(),
                                        [](const DesignParameter& p) { return p.isInteger; }));
}

// Filters on the design alone, ignoring response constraints. getFeasibleRunResponses applies the
// same test in the same order, so entry i of both outputs belongs to the same run.
void DesignSpace::getFeasibleRunDesigns(std::vector<std::vector<double>>& out) {
  out.clear();
  for (int i = 0; i < runCount(); ++i) {
    if (isRunFeasible(i)) out.push_back(runDesigns_[i]);
  }
}

void DesignSpace::getFeasibleRunResponses(std::vector<std::vector<double>>& out) {
  out.clear();
  for (int i = 0; i < runCount(); ++i) {
    if (isRunFeasible(i)) out.push_back(runResponses_[i]);
  }
}

}  // namespace ZOR
