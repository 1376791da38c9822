// Compact-model builder: stepwise polynomials and kriging models per response, and the choice between
// them. Parameters that are constant over the runs are left out of every fit and get zero weight in the
// finished model, so they cannot make the regression rank deficient or put inf or NaN into a model.
#include "numerics/model_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/design_space.h"
#include "numerics/kriging.h"
#include "numerics/model_file.h"
#include "numerics/polynomial.h"
#include "numerics/stepwise_regression.h"
#include "numerics/zor_exception.h"
#include "numerics/zor_log.h"

namespace ZOR {

namespace {

// Absolute limit on max - min over the runs: a parameter going from 0 to 5e-17 counts as constant,
// one going from 0 to 1e-15 does not.
constexpr double kConstantRange = 1e-16;

// A polynomial fitted over the kept parameters, written over all n parameters (the left-out ones get
// exponent 0 in every term).
std::shared_ptr<CMFunctionAndGradient> expandPolynomial(const Polynomial& reduced,
                                                        const std::vector<int>& kept, int n) {
  // kept[i] is the full index of reduced parameter i. With n = 3 and kept = {0, 2}, the exponents
  // {1, 2} become {1, 0, 2}. The terms keep their order, so the coefficients carry over unchanged.
  std::vector<std::vector<int>> exponents;
  for (const auto& row : reduced.exponents()) {
    std::vector<int> full(static_cast<size_t>(n), 0);
    for (size_t i = 0; i < kept.size() && i < row.size(); ++i) full[kept[i]] = row[i];
    exponents.push_back(std::move(full));
  }
  return std::make_shared<Polynomial>(exponents, reduced.coefficients());
}

// A kriging model fitted over the kept parameters, written over all n parameters: a constant parameter
// gets theta 0 (no influence on the correlation) and p 2.
std::shared_ptr<CMFunctionAndGradient> expandKriging(Kriging& reduced, const std::vector<int>& kept, int n,
                                                     const std::vector<std::vector<double>>& designs) {
  // designs holds full rows of n values, matching the n entries of theta and p here, although the
  // fit itself saw the shortened rows.
  std::vector<double> theta(n, 0.0), p(n, 2.0);
  const std::vector<double> reducedTheta = reduced.theta();
  const std::vector<double> reducedP = reduced.p();
  for (size_t i = 0; i < kept.size(); ++i) {
    theta[kept[i]] = reducedTheta[i];
    p[kept[i]] = reducedP[i];
  }
  return std::make_shared<Kriging>(reduced.C0(), reduced.C(), p, theta, designs);
}

}  // namespace

BasicCMO::BasicCMO() { zorPrint(LogCategory::kBuilder, "BasicCMO: initializing\n"); }

BasicCMO::~BasicCMO() = default;

// Checks all names before storing anything, so a return of 4 leaves the builder as it was. The
// pointer is kept but not deleted here, so the design space must live as long as the builder uses
// it.
int BasicCMO::setDesignSpace(DesignSpace* designSpace) {
  for (int j = 0; j < designSpace->designParameterCount(); ++j)
    if (!isModelFileName(designSpace->getDesignParameterName(j))) return 4;
  for (int i = 0; i < designSpace->responseCount(); ++i)
    if (!isModelFileName(designSpace->getResponseName(i))) return 4;
  designSpace_ = designSpace;
  lowerBounds_ = designSpace->getLowerBounds();
  upperBounds_ = designSpace->getUpperBounds();
  const int r = designSpace->responseCount();
  for (int i = 0; i < r; ++i) records_.push_back(std::make_unique<ModelRecord>());
  krigingFlag_.assign(static_cast<size_t>(r), 0);
  polynomialFlag_.assign(static_cast<size_t>(r), 0);
  return 0;
}

// Gate shared by the build methods. A design space that was never set counts as having no
// parameters, so the first test also protects the later dereferences. Runs are compared with all n
// parameters, constant ones included: 3 parameters need at least 4 runs.
bool BasicCMO::checkBuild(const char* operation, bool needResponses) const {
  const int n = designSpace_ ? designSpace_->designParameterCount() : 0;
  if (n == 0) {
    zorPrint(LogCategory::kBuilder, "BasicCMO::%s: # design parameters must be at least 1 \n", operation);
    return false;
  }
  if (needResponses && designSpace_->responseCount() == 0) {
    zorPrint(LogCategory::kBuilder, "BasicCMO::%s: # response parameters must be at least 1 \n", operation);
    return false;
  }
  if (designSpace_->runCount() <= n) {
    zorPrint(LogCategory::kBuilder,
             "BasicCMO::%s: there should be more experiments than design parameters \n", operation);
    return false;
  }
  std::vector<int> kept;
  reducedDesigns(kept);
  if (kept.empty()) {
    zorPrint(LogCategory::kBuilder,
             "BasicCMO::%s: every design parameter is constant over the experiments \n", operation);
    return false;
  }
  return true;
}

// Returns the runs without their constant columns and fills kept with the surviving indices in
// ascending order. Runs {1, 5, 2} and {3, 5, 4} give kept = {0, 2} and rows {1, 2}, {3, 4}. The
// range scan uses at(), which throws on a run that is too short, so the copy afterwards can index
// directly.
std::vector<std::vector<double>> BasicCMO::reducedDesigns(std::vector<int>& kept) const {
  const auto& designs = designSpace_->runDesigns();
  const int n = designSpace_->designParameterCount();
  kept.clear();
  for (int j = 0; j < n; ++j) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto& d : designs) {
      lo = std::min(lo, d.at(j));
      hi = std::max(hi, d.at(j));
    }
    // NaN values do not replace lo or hi, so a column of nothing but NaN ends with a range of -inf
    // and is dropped. The negated test keeps a column whose range is itself NaN, such as one that
    // is inf in every run.
    if (!(hi - lo < kConstantRange)) kept.push_back(j);
  }
  std::vector<std::vector<double>> out;
  out.reserve(designs.size());
  for (const auto& d : designs) {
    std::vector<double> row;
    row.reserve(kept.size());
    for (int j : kept) row.push_back(d[j]);
    out.push_back(std::move(row));
  }
  return out;
}

bool BasicCMO::buildStepwiseModels() {
  zorPrint(LogCategory::kBuilder, "BasicCMO: building stepwise models\n");
  if (!checkBuild("buildStepwiseModels", false)) return false;
  std::vector<int> kept;
  const auto designs = reducedDesigns(kept);
  const int n = designSpace_->designParameterCount();
  StepwiseQuadraticRegression regression(designs, designSpace_->runResponses(), 1);
  for (size_t i = 0; i < records_.size(); ++i) {
    regression.getModel(static_cast<int>(i), *records_[i]);
    if (static_cast<int>(kept.size()) < n) {
      // Without a dropped column the indices already agree and this step is skipped. polynomial
      // points into the record's current model, so it may dangle once the assignment replaces that
      // model.
      auto* polynomial = dynamic_cast<Polynomial*>(records_[i]->model.get());
      if (polynomial) records_[i]->model = expandPolynomial(*polynomial, kept, n);
    }
  }
  return true;
}

bool BasicCMO::buildKrigingModels() {
  zorPrint(LogCategory::kBuilder, "BasicCMO: building kriging models\n");
  if (!checkBuild("buildKrigingModels", false)) return false;
  krigingFlag_.assign(records_.size(), 1);
  std::vector<int> kept;
  const auto designs = reducedDesigns(kept);
  const int n = designSpace_->designParameterCount();
  KrigingModelSet set(designs, designSpace_->runResponses());
  for (size_t i = 0; i < records_.size(); ++i) {
    set.getModel(static_cast<int>(i), *records_[i]);
    if (static_cast<int>(kept.size()) < n) {
      auto* kriging = dynamic_cast<Kriging*>(records_[i]->model.get());
      if (kriging) records_[i]->model = expandKriging(*kriging, kept, n, designSpace_->runDesigns());
    }
  }
  return true;
}

bool BasicCMO::buildKrigingModel(int response) {
  zorPrint(LogCategory::kBuilder, "BasicCMO: building kriging models %ld\n", static_cast<long>(response));
  if (!checkBuild("buildKrigingModel", false)) return false;
  polynomialFlag_.at(response) = 0;
  krigingFlag_.at(response) = 1;
  std::vector<int> kept;
  const auto designs = reducedDesigns(kept);
  const int n = designSpace_->designParameterCount();
  std::vector<std::vector<double>> responses;
  // One-column responses restrict the fit to this response, so its model has index 0 in the set
  // while its record keeps the index response.
  for (const auto& r : designSpace_->runResponses()) responses.push_back({r.at(response)});
  KrigingModelSet set(designs, responses);
  set.getModel(0, *records_[response]);
  if (static_cast<int>(kept.size()) < n) {
    auto* kriging = dynamic_cast<Kriging*>(records_[response]->model.get());
    if (kriging) records_[response]->model = expandKriging(*kriging, kept, n, designSpace_->runDesigns());
  }
  return true;
}

bool BasicCMO::generateCompactModels(std::vector<double>& ratios) {
  if (!checkBuild("generateCompactModels", true)) return false;
  zorPrint(LogCategory::kBuilder, "BasicCMO: building stepwise models\n");
  const size_t r = records_.size();
  if (!buildStepwiseModels()) return false;
  std::vector<std::unique_ptr<ModelRecord>> stepwise(r);
  for (size_t i = 0; i < r; ++i) {
    // Both builders write into records_, so the stepwise results are moved aside and empty records
    // take their place for the kriging fits.
    stepwise[i] = std::move(records_[i]);
    records_[i] = std::make_unique<ModelRecord>();
  }
  if (!buildKrigingModels()) {
    for (size_t i = 0; i < r; ++i) records_[i] = std::move(stepwise[i]);
    return false;
  }
  for (size_t i = 0; i < r; ++i) {
    std::unique_ptr<ModelRecord> kriging = std::move(records_[i]);
    // The lower cvrmse wins and a tie stays with the polynomial: 0.2 against 0.1 takes kriging,
    // 0.1 against 0.1 does not. Two NaN values also select stepwise, and the check after the next
    // loop then rejects the whole set.
    const double s = stepwise[i]->cvrmse, k = kriging->cvrmse;
    // A NaN error measure never wins against a number.
    const bool takeKriging = s > k || (std::isnan(s) && !std::isnan(k));
    records_[i] = takeKriging ? std::move(kriging) : std::move(stepwise[i]);
    // buildKrigingModels marked every response as kriging, so both flags are set anew.
    polynomialFlag_[i] = takeKriging ? 0 : 1;
    krigingFlag_[i] = 1 - polynomialFlag_[i];
  }
  std::vector<double> measured(r, 0.0);
  bool finite = true;
  for (size_t i = 0; i < r; ++i) {
    measured[i] = errorRatio(static_cast<int>(i));
    if (std::isnan(measured[i]) || !records_[i]->model) finite = false;
  }
  if (!finite) {
    // A model whose error cannot be measured is not a fit: keep none, so nothing NaN reaches the
    // optimiser or the model file, and leave the caller's list as it was.
    zorPrint(LogCategory::kBuilder,
             "BasicCMO::generateCompactModels: the error of a compact model is not a number \n");
    // One bad response discards the models of all. With both flags 0, isStepwise and isKriging
    // answer false.
    for (size_t i = 0; i < r; ++i) {
      records_[i] = std::make_unique<ModelRecord>();
      polynomialFlag_[i] = krigingFlag_[i] = 0;
    }
    return false;
  }
  if (ratios.size() < r) ratios.resize(r);
  std::copy(measured.begin(), measured.end(), ratios.begin());
  return true;
}

// Goes response by response: the stepwise model stays if it is good enough, otherwise kriging
// replaces it, and the first kriging model over its limit ends the loop. Earlier responses then
// keep their finished models and later ones are not fitted by this call. If the opening check
// fails, both outputs are left unwritten; -37 in them means that no response missed its limit.
bool BasicCMO::generateCompactModels(const std::vector<double>& limits, int& failedResponse,
                                     double& failedRatio) {
  if (!checkBuild("generateCompactModels", false)) return false;
  failedResponse = -37;
  failedRatio = -37.0;
  zorPrint(LogCategory::kBuilder, "BasicCMO: building stepwise models\n");
  std::vector<int> kept;
  const auto designs = reducedDesigns(kept);
  const int n = designSpace_->designParameterCount();
  std::unique_ptr<StepwiseQuadraticRegression> regression;
  try {
    regression = std::make_unique<StepwiseQuadraticRegression>(designs, designSpace_->runResponses(), 1);
  } catch (const ZORRegressionError&) {
    regression.reset();
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < static_cast<int>(records_.size()); ++i) {
    double r = nan;
    const double range = responseRange(i);
    if (regression) {
      ModelRecord& record = *records_[i];
      regression->getModel(i, record);
      if (static_cast<int>(kept.size()) < n) {
        auto* polynomial = dynamic_cast<Polynomial*>(record.model.get());
        if (polynomial) record.model = expandPolynomial(*polynomial, kept, n);
      }
      polynomialFlag_[i] = 1;
      krigingFlag_[i] = 0;
      // Dividing by a range of 0 would give inf or NaN. A cvrmse that is a number is accepted here
      // without a look at r2 or the limit; a NaN goes on to kriging.
      if (range == 0.0 && !std::isnan(record.cvrmse)) continue;
      r = record.cvrmse / range;
      // Needs both measures: cvrmse 0.5 over a range of 10 gives 0.05, which passes a limit of 0.1
      // only if r2 also reaches r2Threshold_. NaN fails either comparison.
      const bool stays = record.r2 >= r2Threshold_ && limits.at(i) >= r;
      zorPrint(LogCategory::kBuilder, "\nStepwise model %d has cvrmse/range = %e \n", i, r);
      if (stays) continue;
    }
    // Replaces the record and flips both flags. The return value can be ignored because it repeats
    // checks that passed at the top.
    buildKrigingModel(i);
    const double g = range == 0.0 ? records_[i]->cvrmse : records_[i]->cvrmse / range;
    zorPrint(LogCategory::kBuilder,
             "\nReplaced stepwise model %d by Kriging model; cvrmse/range changed from %e to %e\n", i, r, g);
    // A NaN ratio misses every limit.
    if (!(g <= limits.at(i))) {
      failedResponse = i;
      failedRatio = g;
      return false;
    }
  }
  return true;
}

// Scales the error by the spread of the response: 0.2 over a range of 4 gives 0.05. A range within
// about 1e-10 of zero returns the plain cvrmse, which avoids a huge or infinite quotient. A NaN
// range fails both tests and comes out as NaN, which the ratio-returning generateCompactModels
// rejects.
double BasicCMO::errorRatio(int i) const {
  const double range = responseRange(i);
  const double cvrmse = records_.at(i)->cvrmse;
  if (range >= -1e-10 && range < 1e-10) return cvrmse;
  return cvrmse / range;
}

bool BasicCMO::isStepwise(int i) const { return polynomialFlag_.at(i) != 0; }
bool BasicCMO::isKriging(int i) const { return krigingFlag_.at(i) != 0; }

bool BasicCMO::isLinearStepwise(int i) const {
  if (!isStepwise(i)) return false;
  // The cast gives null for a missing model as well as for one of another type, so both answer
  // false.
  auto* polynomial = dynamic_cast<Polynomial*>(records_.at(i)->model.get());
  return polynomial && polynomial->isLinear();
}

double BasicCMO::cvrmseOf(int i) const { return records_.at(i)->cvrmse; }

// design lists all parameters, constant ones included, because models fitted on fewer were
// expanded to the full width. A response without a model stays NaN.
void BasicCMO::evaluateModels(const std::vector<double>& design, std::vector<double>& responses) const {
  responses.assign(records_.size(), std::numeric_limits<double>::quiet_NaN());
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i]->model) responses[i] = records_[i]->model->value(design);
  }
}

double BasicCMO::responseRange(int i) const { return designSpace_->responseRange(i); }

}  // namespace ZOR
