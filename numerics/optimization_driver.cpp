// Optimisation over the fitted response models: installing the models into the objective and the
// response constraints, the global search from every run, local refinement and model evaluation.
#include <cmath>
#include <limits>

#include "numerics/design_space.h"
#include "numerics/model_builder.h"
#include "numerics/objective.h"
#include "numerics/penalty.h"
#include "numerics/zor_log.h"

namespace ZOR {

namespace {

void logCoordinates(const std::vector<double>& x) {
  for (double c : x) zorPrint(LogCategory::kBuilder, "  %lf\n", c);
}
}  // namespace

// All model pointers are gathered before the first setModels, so a missing model leaves the
// objective and the constraints as they were. The records keep ownership: once a build replaces a
// record's model, the installed pointer is out of date and this has to run again before the next
// evaluation.
bool BasicCMO::substituteModels() {
  zorPrint(LogCategory::kBuilder, "BasicCMO: substituting compact models\n");
  std::vector<FunctionAndGradient*> models;
  for (const auto& record : records_) {
    if (!record->model) {
      zorPrint(LogCategory::kBuilder, "BasicCMO::substituteModels: not every compact model is created \n");
      return false;
    }
    // Record order is response order, by which the meta functions index their models.
    models.push_back(record->model.get());
  }
  if (!designSpace_ || !designSpace_->getObjective()) return false;
  designSpace_->getObjective()->setModels(models);
  for (MetaConstraintAndGradient* constraint : designSpace_->getResponseConstraints()) {
    constraint->metaFunction()->setModels(models);
  }
  return true;
}

bool BasicCMO::isBetter(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ra, rb;
  evaluateModels(a, ra);
  evaluateModels(b, rb);
  const double va = designSpace_->totalViolation(a);
  const double vb = designSpace_->totalViolation(b);
  // Less violation wins unless both are below the tolerance: 0.2 beats 0.5, and 0 beats 0.01. At
  // the default 1e-6, violations of 0 and 5e-7 both count as feasible, so the objective alone
  // decides. A NaN violation makes these comparisons false, and a is not preferred.
  bool result = vb > va;
  if (va < violationTolerance_ && vb < violationTolerance_) {
    const double fa = designSpace_->objectiveValue(ra);
    const double fb = designSpace_->objectiveValue(rb);
    result = designSpace_->sense() == 1 ? fa < fb : fa >= fb;
  }
  return result;
}

bool BasicCMO::globalOptimize(std::vector<double>& design) {
  zorPrint(LogCategory::kBuilder, "BasicCMO: global optimization\n");
  for (const auto& record : records_) {
    if (!record->model) {
      zorPrint(LogCategory::kBuilder, "BasicCMO::globalOptimize: not every compact model is created \n");
      return false;
    }
  }
  MetaFunctionAndGradient* objective = designSpace_ ? designSpace_->getObjective() : nullptr;
  // A build that failed after an earlier success may have replaced models that the objective and the
  // response constraints still point at: install the ones held now before anything evaluates them.
  if (objective) substituteModels();
  // The run is picked after the installation because it is judged through the installed models.
  // The result of substituteModels can be ignored above: a missing model or objective is already
  // excluded there.
  const int bestRun = designSpace_ ? designSpace_->findBestRun() : -1;
  if (!objective || bestRun < 0) {
    zorPrint(LogCategory::kBuilder, "BasicCMO::globalOptimize: no objective or no experiment \n");
    return false;
  }
  std::vector<double> best = designSpace_->runDesigns()[bestRun];
  PenaltyOptions options;
  // A sense of 1 minimises and any other value maximises, as in isBetter; the search and the final
  // choice must agree on this.
  options.maximise = designSpace_->sense() != 1;
  std::vector<ConstraintAndGradient*> constraints;
  designSpace_->getConstraints(constraints);
  PenaltyOptimizer optimizer(objective, &options, constraints, lowerBounds_, upperBounds_,
                             designSpace_->runDesigns());
  zorPrint(LogCategory::kGlobalSearch, "Scaled starting points:\n");
  for (const Matrix& start : optimizer.startPoints()) start.print(LogCategory::kGlobalSearch);
  std::vector<double> found;
  // v and found are only logged. The answer is chosen below from the result points with isBetter,
  // so that violation ranks before the objective.
  const double v = optimizer.minimizeFromStartPoints(found);
  zorPrint(LogCategory::kBuilder, "\n\nBasicCMO: found global solution %e at:\n", v);
  Matrix(found).print(LogCategory::kBuilder);
  const auto& points = optimizer.resultPoints();
  for (size_t j = 0; j < points.size(); ++j) {
    zorPrint(LogCategory::kBuilder, "Found value %d: %e at ", static_cast<int>(j),
             optimizer.resultValues()[j]);
    for (double c : points[j]) zorPrint(LogCategory::kBuilder, "%e, ", c);
    zorPrint(LogCategory::kBuilder, "\n");
    // Among feasible points with equal objectives the later one wins when maximising, the earlier
    // one when minimising.
    if (isBetter(points[j], best)) best = points[j];
  }
  design = best;
  zorPrint(LogCategory::kBuilder,
           "BasicCMO: Selected solution (constraint violations compared) after %d evaluations:\n",
           static_cast<int>(points.size()));
  logCoordinates(design);
  return true;
}

bool BasicCMO::localOptimizeFromBest(std::vector<double>& design) {
  zorPrint(LogCategory::kBuilder, "BasicCMO: local optimization from best\n");
  if (!substituteModels()) return false;  // the best run is judged through the live models
  const int bestRun = designSpace_ ? designSpace_->findBestRun() : -1;
  if (bestRun < 0) return false;
  return localOptimize(designSpace_->runDesigns()[bestRun], design);
}

bool BasicCMO::localOptimize(const std::vector<double>& start, std::vector<double>& design) {
  zorPrint(LogCategory::kBuilder, "BasicCMO: local optimization\n");
  MetaFunctionAndGradient* objective = designSpace_ ? designSpace_->getObjective() : nullptr;
  for (const auto& record : records_) {
    // A missing model is treated like a missing objective, so both leave through the same exit
    // with design untouched.
    if (!record->model) objective = nullptr;
  }
  if (!objective || !substituteModels()) return false;
  // This evaluation has to follow substituteModels, or it would use an earlier list of models or
  // none.
  zorPrint(LogCategory::kBuilder, "start: obj = %lf\n", objective->value(start));
  logCoordinates(start);
  PenaltyOptions options;
  options.maximise = designSpace_->sense() != 1;
  std::vector<ConstraintAndGradient*> constraints;
  designSpace_->getConstraints(constraints);
  // start is the only starting point, and the optimiser's point goes straight into design; unlike
  // in globalOptimize, isBetter does not compare it with the start.
  PenaltyOptimizer optimizer(objective, &options, constraints, lowerBounds_, upperBounds_, {start});
  const double v = optimizer.minimizeFromStartPoints(design);
  zorPrint(LogCategory::kBuilder, "BasicCMO: found local solution, obj = %lf:\n", v);
  logCoordinates(design);
  return true;
}

}  // namespace ZOR
