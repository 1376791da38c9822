// Quadratic-penalty loop over bounded conjugate-gradient descents, multi-start and polishing.
#include "numerics/penalty.h"

#include <algorithm>
#include <cmath>

#include "numerics/random.h"
#include "numerics/zor_log.h"

namespace {
// Log category of the per-iteration trace in runPenaltyLoop, given as a plain number instead of a
// named LogCategory.
constexpr int kLocalLog = 1;
}  // namespace

PenaltyOptions::PenaltyOptions() {
  // The optimiser already hands the descents scaled variables and scaled bounds, so the line
  // search must not scale a second time.
  lineSearch.scale = false;
  // Copied once: a later change to lineSearch.eps or lineSearch.objectiveFloor does not reach the
  // outer loop's own values.
  convergenceEps = lineSearch.eps;
  objectiveFloor = lineSearch.objectiveFloor;
}

namespace ZOR {

PenaltyFunction::PenaltyFunction(FunctionAndGradient* objective,
                                 const std::vector<ConstraintAndGradient*>& constraints)
    : FunctionAndGradient(objective->dimension()), objective_(objective), constraints_(constraints) {}

// Until the next evaluation or setWeight, weight() reads 0, which lets the outer loop's test
// against maxPenalty pass on its first turn.
void PenaltyFunction::reset(double factor) {
  mu_ = 0.0;
  factor_ = factor;
  initialised_ = false;
}

void PenaltyFunction::setWeight(double mu) {
  mu_ = mu;
  initialised_ = true;
}

// Differentiating mu/2 * v^2 gives mu * v * grad v, so p gathers v * grad v over the constraints
// and s gathers v^2. The weight is applied only after the loop, because the first evaluation needs
// the complete s to choose it.
double PenaltyFunction::valueAndGradient(const Matrix& x, Matrix& g) {
  const int n = dimension();
  Matrix objectiveGradient(n, 1);
  const double f = objective_->valueAndGradient(x, objectiveGradient);
  double s = 0.0;
  Matrix p(n, 1);
  for (ConstraintAndGradient* c : constraints_) {
    Matrix cg(n, 1);
    const double v = c->violationAndGradient(x, cg);
    s += v * v;
    for (int i = 0; i < n; ++i) p(i, 0) += v * cg(i, 0);
  }
  if (!initialised_) {
    // Where s is at least 1 and the result exceeds 1, the penalty mu/2 * s starts at factor_ times
    // |f|: factor 10, f = -50 and s = 4 give mu = 250 and a penalty of 500. The inner max avoids
    // dividing by a tiny or zero s; the outer one keeps a positive weight when f is 0.
    mu_ = std::max(1.0, 2.0 * factor_ * std::fabs(f) / std::max(s, 1.0));
    initialised_ = true;
  }
  for (int i = 0; i < n; ++i) g(i, 0) = objectiveGradient(i, 0) + mu_ * p(i, 0);
  return f + mu_ / 2.0 * s;
}

double PenaltyFunction::totalViolation(const Matrix& x) {
  double total = 0.0;
  for (ConstraintAndGradient* c : constraints_) total += c->violation(x);
  return total;
}

}  // namespace ZOR

using ZOR::Matrix;

PenaltyOptimizer::PenaltyOptimizer(ZOR::FunctionAndGradient* objective, PenaltyOptions* options,
                                   const std::vector<ZOR::ConstraintAndGradient*>& constraints,
                                   const std::vector<double>& lower, const std::vector<double>& upper,
                                   const std::vector<std::vector<double>>& startPoints)
    : options_(options), constraints_(constraints), objectiveFloor_(options->objectiveFloor) {
  // The scaler must be final before the lines below, which hand out its address and convert the
  // bounds with it. Without scaling, the default-constructed one is used throughout.
  if (options->scale) scaler_ = VariableScaler(lower, upper);
  // Maximising is turned into minimising by the factor -1, so the penalty loop has one direction
  // only. minimizeFromStartPoints undoes the sign from the same option, which therefore must not
  // change in between.
  scaledObjective_ =
      std::make_unique<ZOR::ScaledFunction>(objective, &scaler_, options->maximise ? -1.0 : 1.0);
  scaledLower_ = scaler_.toScaled(lower);
  scaledUpper_ = scaler_.toScaled(upper);
  std::vector<ZOR::ConstraintAndGradient*> working;
  for (ZOR::ConstraintAndGradient* c : constraints) {
    auto scaled = std::make_unique<ZOR::ScaledFunction>(c->functionAndGradient(), &scaler_, 1.0);
    auto copy =
        std::make_unique<ZOR::ConstraintAndGradient>(scaled.get(), c->kind(), c->bound(), c->tolerance());
    // The raw pointer is taken before the move; moving a unique_ptr leaves its object in place, so
    // the pointers given to the penalty function stay valid as long as the members own the
    // objects.
    working.push_back(copy.get());
    scaledConstraintFunctions_.push_back(std::move(scaled));
    workingConstraints_.push_back(std::move(copy));
  }
  penalty_ = std::make_unique<ZOR::PenaltyFunction>(scaledObjective_.get(), working);
  for (const auto& point : startPoints) {
    Matrix y = scaler_.toScaled(point);
    clampToBounds(y);
    startPoints_.push_back(y);
  }
}

PenaltyOptimizer::~PenaltyOptimizer() = default;

// Takes one draw per coordinate, point after point, so the generator's state fixes the points.
// Scaled bounds 2 and 6 with a draw of 0.25 give 3.
void PenaltyOptimizer::addRandomStartPoints(int count) {
  const int n = scaledLower_.rows();
  for (int k = 0; k < count; ++k) {
    Matrix y(n, 1);
    for (int j = 0; j < n; ++j) {
      y(j, 0) = scaledLower_(j, 0) + (scaledUpper_(j, 0) - scaledLower_(j, 0)) * randomUniform();
    }
    startPoints_.push_back(y);
  }
}

// The upper bound is applied last and wins if the two cross. Coordinates beyond the rows of the
// bounds stay as they are.
void PenaltyOptimizer::clampToBounds(Matrix& x) const {
  for (int j = 0; j < x.rows() && j < scaledLower_.rows(); ++j) {
    x(j, 0) = std::min(std::max(x(j, 0), scaledLower_(j, 0)), scaledUpper_(j, 0));
  }
}

std::vector<double> PenaltyOptimizer::toOriginal(const Matrix& y) const {
  return scaler_.toOriginal(y).columnValues(0);
}

// Each descent starts from the previous one's result under a larger weight. Starting at weight 1
// with the default growth and limit, at most 12 descents run, since 5^11 is below 1e8 and 5^12
// above it.
double PenaltyOptimizer::runPenaltyLoop(const Matrix& start, double& weight, Matrix& x,
                                        double& totalViolation, bool& ok) {
  const int n = start.rows();
  // The negative value marks that no iteration has run; it is tested after the loop.
  totalViolation = -1.0;
  x = start;
  clampToBounds(x);
  penalty_->reset(options_->penaltyFactor);
  // Must follow reset, which would clear the weight again. With a weight of zero or less, the
  // first evaluation inside the descent picks one.
  if (weight > 0.0) penalty_->setWeight(weight);
  double prevprevF = -objectiveFloor_;
  double prevF = -objectiveFloor_;
  // Starting both flags at true rules out a stop before the third iteration, and by then prevprevF
  // holds a computed value.
  bool infeasible2 = true, infeasible1 = true;
  double f = 0.0;
  int k = 0;
  for (; k < options_->maxOuterIterations() && penalty_->weight() <= options_->maxPenalty; ++k) {
    BoundedCGOptimizer descent(penalty_.get(), &options_->lineSearch, scaledLower_.columnValues(0),
                               scaledUpper_.columnValues(0));
    clampToBounds(x);
    zorPrint(ZOR::LogCategory::kGlobalSearch, "conjugate gradient with lb<=x<=ub:\n");
    Matrix table(n, 3);
    for (int i = 0; i < n; ++i) {
      table(i, 0) = scaledLower_(i, 0);
      table(i, 1) = x(i, 0);
      table(i, 2) = scaledUpper_(i, 0);
    }
    table.print(ZOR::LogCategory::kGlobalSearch);
    Matrix next(n, 1);
    bool descentOk = false;
    descent.descend(next, x, descentOk);
    x = next;
    const double v = penalty_->totalViolation(x);
    totalViolation = v;
    // The objective without its penalty, so the growing weight does not disturb the comparison
    // between iterations.
    f = scaledObjective_->value(x);
    const bool infeasible = v > options_->feasibilityTolerance();
    // Compares with the value two iterations back, relative to the mean size of both. At tolerance
    // 1e-6, going from 100 to 100.00005 passes: 1e-4 against about 2e-4. A value below the floor
    // passes at once, but the stop still needs feasibility.
    const bool converged = 2.0 * std::fabs(prevprevF - f) <=
                               options_->relativeTolerance() *
                                   (options_->convergenceEps + std::fabs(f) + std::fabs(prevprevF)) ||
                           f < objectiveFloor_;
    // Asks for three feasible iterations in a row. Leaving here skips the growth below, so the
    // weight handed back is the one that produced x.
    if (!infeasible && !infeasible1 && !infeasible2 && converged) {
      zorPrint(ZOR::LogCategory::kGlobalSearch, "\nGracious stop of algorithm");
      break;
    }
    // The flags are printed oldest first. The threshold is halved because the printed difference
    // lacks the factor 2 of the test above.
    zorPrint(ZOR::LogCategory::kGlobalSearch, "\nConstViol: %d,%d,%d, |prevprevF-F|=%e, comp with %e",
             infeasible2 ? 1 : 0, infeasible1 ? 1 : 0, infeasible ? 1 : 0, std::fabs(prevprevF - f),
             options_->relativeTolerance() *
                 (options_->convergenceEps + std::fabs(f) + std::fabs(prevprevF)) / 2.0);
    zorPrint(kLocalLog, "\n\n######################################################");
    zorPrint(kLocalLog, "\n######################################################");
    zorPrint(kLocalLog, "\n######################################################");
    zorPrint(kLocalLog, "\nx=\n");
    x.print(kLocalLog);
    zorPrint(kLocalLog, "\niter=%d, F = %f,   penalty = %e,  TotalViolation = %e", k, f, penalty_->weight(),
             v);
    zorPrint(kLocalLog, "\nSeparate violations:\n");
    for (auto& c : workingConstraints_) zorPrint(kLocalLog, "%e    ", c->violation(x));
    zorPrint(kLocalLog, "\n");
    zorPrint(kLocalLog, "\n\n\n");
    // When the loop ends by its own condition, the returned weight is thus one growth step above
    // the last one minimised.
    penalty_->setWeight(penalty_->weight() * options_->penaltyGrowth);
    prevprevF = prevF;
    prevF = f;
    infeasible2 = infeasible1;
    infeasible1 = infeasible;
  }
  // False only when the iterations ran out; passing the weight limit also counts as ok, so this
  // says nothing about feasibility.
  ok = k < options_->maxOuterIterations();
  weight = penalty_->weight();
  if (totalViolation < 0.0) {
    // No iteration ran (the weight given was already above the limit): report the start's real
    // violation, so an unexamined point never passes for a feasible one.
    totalViolation = penalty_->totalViolation(x);
    f = scaledObjective_->value(x);
  }
  return f;
}

double PenaltyOptimizer::minimizeFromStartPoints(std::vector<double>& x) {
  if (startPoints_.empty()) addRandomStartPoints(1);
  // The mode is chosen after the random point is added, so an empty list becomes a single thorough
  // run.
  if (startPoints_.size() == 1) {
    options_->thorough = true;
    options_->polish = false;
  } else {
    options_->thorough = false;
  }
  const double sign = options_->maximise ? -1.0 : 1.0;
  for (size_t i = 0; i < startPoints_.size(); ++i) {
    double weight = -1.0, violation = 0.0;
    bool ok = false;
    Matrix point;
    double value = runPenaltyLoop(startPoints_[i], weight, point, violation, ok);
    value *= sign;
    const std::vector<double> original = toOriginal(point);
    zorPrint(ZOR::LogCategory::kGlobalSearch,
             "\n>>>>>>OK = %d, it = %d, Minimum = %e, Penaltypar = %e, xmin=\n", ok ? 1 : 0,
             static_cast<int>(i), value, weight);
    for (double c : original) zorPrint(ZOR::LogCategory::kGlobalSearch, "%e\n", c);
    zorPrint(ZOR::LogCategory::kGlobalSearch, "\n\n=======================\nEnd of this descent\n");
    resultPoints_.push_back(original);
    resultValues_.push_back(value);
    resultWeights_.push_back(weight);
    resultViolations_.push_back(violation);
  }
  // Read while the options still hold the mode of the runs above; the switch to thorough before
  // polishing would tighten it.
  const double feasTol = options_->feasibilityTolerance();
  int best = -1;
  for (size_t j = 0; j < resultValues_.size(); ++j) {
    zorPrint(ZOR::LogCategory::kGlobalSearch, "%e \t%e\n", resultValues_[j], resultViolations_[j]);
    // Written as a negation so that a NaN violation counts as infeasible.
    if (!(resultViolations_[j] < feasTol)) continue;
    // On equal values the earlier run stays. Minimising values 5, 3, 4 with violations 0, 0.5,
    // 0.001 at tolerance 0.01 picks the third, as the second is infeasible.
    const bool better = best != -1 && (options_->maximise ? resultValues_[j] > resultValues_[best]
                                                          : resultValues_[j] < resultValues_[best]);
    if (best == -1 || better) best = static_cast<int>(j);
  }
  if (best == -1) {
    for (size_t j = 0; j < resultViolations_.size(); ++j) {
      if (best == -1 || resultViolations_[j] < resultViolations_[best]) best = static_cast<int>(j);
    }
    if (best == -1) best = 0;
  }
  x = resultPoints_[best];
  zorPrint(ZOR::LogCategory::kGlobalSearch, "\nBest iteration = %d, value = %e. All points:\n", best,
           resultValues_[best]);
  for (double c : x) zorPrint(ZOR::LogCategory::kGlobalSearch, "%e ", c);
  zorPrint(ZOR::LogCategory::kGlobalSearch, "\n\nFunc values, totalviolation, ok:\n");
  for (size_t j = 0; j < resultValues_.size(); ++j) {
    zorPrint(ZOR::LogCategory::kGlobalSearch, "%e \t%e \t%d\n", resultValues_[j], resultViolations_[j],
             resultViolations_[j] < feasTol ? 1 : 0);
  }
  if (!options_->polish) return resultValues_[best];

  options_->thorough = true;
  zorPrint(ZOR::LogCategory::kGlobalSearch, "Performing a more thorough local search");
  Matrix start = scaler_.toScaled(resultPoints_[best]);
  // Converting to original variables and back can round a coordinate just past its bound.
  clampToBounds(start);
  // Continues from the chosen run's final weight instead of estimating a new one: five coarse
  // iterations from weight 1 hand over 3125.
  double weight = resultWeights_[best], violation = 0.0;
  bool ok = false;
  Matrix point;
  const double value = sign * runPenaltyLoop(start, weight, point, violation, ok);
  // The polished point replaces the coarse one without a comparison, since meeting the tighter
  // feasibility tolerance may cost objective value.
  x = toOriginal(point);
  // Appending keeps earlier indices valid, so best still finds the unpolished value for the
  // message below.
  resultPoints_.push_back(x);
  resultValues_.push_back(value);
  resultWeights_.push_back(weight);
  resultViolations_.push_back(violation);
  zorPrint(ZOR::LogCategory::kGlobalSearch, "\nConverged further from %e to = %e with TotalViolation = %e",
           resultValues_[best], value, violation);
  for (double c : x) zorPrint(ZOR::LogCategory::kGlobalSearch, "\n%e", c);
  return value;
}
