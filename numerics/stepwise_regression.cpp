/*
 * Fits one polynomial per response by greedy search: starting from the constant and all linear
 * terms, it adds or removes the single term that lowers PRESS most, until neither move helps. The
 * constructor of the quadratic class drives everything in a fixed order: scale the parameters,
 * fill X and Y, append the product columns, fit each response, then convert B back to the given
 * units. Three model states carry the search: current_ is the accepted model, trial_ the one being
 * tested, best_ the winner of the running move. Inclusion patterns already tested for a response
 * are remembered and not fitted again. B, I_ and the error measures outlive the search, so models
 * can be read after the working state is released.
 */
#include "numerics/stepwise_regression.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "numerics/polynomial.h"
#include "numerics/zor_log.h"

namespace ZOR {

namespace {
// Leave-one-out errors below this fraction of the largest response value are rounding noise.
constexpr double kRelativeNoise = 1e-11;
}  // namespace

// The three counts must be set beforehand, since they size both matrices and bound the loops. Run
// value j lands in column j + 1, behind the column of ones.
void MultipleRegression::setData(const std::vector<std::vector<double>>& runs,
                                 const std::vector<std::vector<double>>& responses) {
  X = Matrix(runCount, termCount + 1);
  for (int i = 0; i < runCount; ++i) {
    X(i, 0) = 1.0;
    for (int j = 0; j < termCount; ++j) X(i, j + 1) = runs[i][j];
  }
  Y = Matrix(runCount, responseCount);
  for (int i = 0; i < runCount; ++i)
    for (int j = 0; j < responseCount; ++j) Y(i, j) = responses[i][j];
}

void StepwiseRegression::getModel(int, ModelRecord&) {}

// The thresholds are relative drops in PRESS: from 100, an added term must bring it below 99, a
// removal below 99.9. A removal therefore also has to improve PRESS; a mere tie is not enough.
void StepwiseRegression::setDefaults() {
  initialTermCount_ = 1;
  addThreshold_ = 0.01;
  removeThreshold_ = 0.001;
  modelsTried_ = 0;
}

// An inclusion entry is the term's column in XM, or -1 when it is left out: {0, 1, -1, 2} counts 3
// terms.
int StepwiseRegression::includedCount(const std::vector<int>& inclusion) const {
  int k = 0;
  for (int c : inclusion) k += c >= 0 ? 1 : 0;
  return k;
}

void StepwiseRegression::logInclusion(const std::vector<int>& inclusion, int verbosity) const {
  if (verbosity_ < verbosity) return;
  for (int c : inclusion) zorPrint(LogCategory::kRegression, "%d, ", c);
}

// The limit keeps the model from having more columns than runs, for which X^T X could not be
// inverted.
bool StepwiseRegression::canAdd(int t) {
  return current_.inclusion[t] < 0 && includedCount(current_.inclusion) < runCount;
}

bool StepwiseRegression::canRemove(int t) { return t >= 1 && current_.inclusion[t] >= 0; }

// Expects XM and Ainv from a successful fitModel, and reads the response chosen by responseIndex_.
// Dividing a residual by 1 - h gives the error the run would have if left out: e = 0.3 with h =
// 0.4 counts as 0.5, adding 0.25 to PRESS.
void StepwiseRegression::computeErrors(ModelState& s) {
  // Residuals and leverages from A^-1 without forming the N x N hat matrix:
  // e = y - XM (A^-1 XM^T y), h_ii = x_i^T A^-1 x_i.
  const int n = runCount, p = s.XM.cols();
  Matrix y = Y.column(responseIndex_);
  Matrix beta = s.Ainv * (s.XM.transpose() * y);
  s.press = 0.0;
  s.sse = 0.0;
  bool press_done = false;
  std::vector<double> tmp(p);
  for (int i = 0; i < n; ++i) {
    const double* xi = s.XM[i];
    double fit = 0.0;
    for (int k = 0; k < p; ++k) fit += xi[k] * beta(k, 0);
    const double e = y(i, 0) - fit;
    s.sse += e * e;
    // The loop goes on after PRESS is settled because the SSE still needs the remaining runs.
    if (press_done) continue;
    for (int a = 0; a < p; ++a) {
      double sum = 0.0;
      const double* row = s.Ainv[a];
      for (int b = 0; b < p; ++b) sum += row[b] * xi[b];
      tmp[a] = sum;
    }
    double h = 0.0;
    for (int a = 0; a < p; ++a) h += xi[a] * tmp[a];
    if (h == 1.0) {
      s.press = DBL_MAX;  // a run with leverage 1 has no leave-one-out prediction
      press_done = true;
      continue;
    }
    const double r = e / (1.0 - h);
    s.press += r * r;
  }
}

// The inverse is accepted only if the factorisation succeeds and the result also passes the check
// against A with tolerance 1e-5, which turns away nearly dependent columns. On false, press and
// sse have not been computed for this model.
bool StepwiseRegression::fitModel(ModelState& s) {
  s.A = s.XM.transpose() * s.XM;
  bool ok = false;
  s.Ainv = s.A.choleskyInverse(ok);
  return ok && s.A.isInverse(s.Ainv, 1e-5);
}

// Compares which terms are present, not their column numbers: {0, 1, 2, 3} and {0, 1, 3, 2} are
// the same model reached in a different order. Patterns are stored by term count, so only models
// of equal size are compared.
bool StepwiseRegression::isTriedModel(const std::vector<int>& inclusion) const {
  const int k = includedCount(inclusion);
  std::vector<char> pattern(inclusion.size());
  for (size_t t = 0; t < inclusion.size(); ++t) pattern[t] = inclusion[t] >= 0 ? 1 : 0;
  if (k < 1 || k > static_cast<int>(tried_.size())) return false;
  for (const std::vector<char>& known : tried_[k - 1])
    if (known == pattern) return true;
  return false;
}

void StepwiseRegression::recordTriedModel(const std::vector<int>& inclusion) {
  const int k = includedCount(inclusion);
  if (k < 1 || k > static_cast<int>(tried_.size())) return;
  std::vector<char> pattern(inclusion.size());
  for (size_t t = 0; t < inclusion.size(); ++t) pattern[t] = inclusion[t] >= 0 ? 1 : 0;
  tried_[k - 1].push_back(std::move(pattern));
}

// Starts the search for one response afresh from the leading initialTermCount_ columns of X.
// Whether a term helps depends on the response, so the tried patterns are dropped as well;
// modelsTried_ keeps counting across responses.
void StepwiseRegression::initRegression() {
  current_ = ModelState();
  current_.XM = X.subMatrix(0, 0, runCount - 1, initialTermCount_ - 1);
  if (!fitModel(current_))
    throw ZORRegressionError(
        "StepwiseRegression::initRegression: bad regression case; design matrix does not have full rank, "
        "e.g. one "
        "of the parameters has only one value, or too few measurements");
  current_.inclusion.assign(termCount + 1, -1);
  for (int t = 0; t < initialTermCount_; ++t) current_.inclusion[t] = t;
  computeErrors(current_);
  // A model that predicts every left-out run to within rounding of the response cannot be improved:
  // a change of PRESS below this is rounding noise. Let it choose terms and an exact linear response
  // takes squares and products from rounding alone, and is reported as a quadratic model.
  double largest = 0.0;
  for (int i = 0; i < runCount; ++i) largest = std::max(largest, std::fabs(Y(i, responseIndex_)));
  // For 20 runs and a largest value of 1000 this is 20 * (1e-8)^2 = 2e-15.
  pressNoise_ = runCount * (kRelativeNoise * largest) * (kRelativeNoise * largest);
  if (verbosity_ >= 1) zorPrint(LogCategory::kRegression, "\nPRESS=%e\n", current_.press);
  // One list for each possible term count, 1 to termCount + 1. It must be sized before the first
  // record, because recordTriedModel ignores counts outside it.
  tried_.assign(termCount + 1, {});
  recordTriedModel(current_.inclusion);
}

void StepwiseRegression::logTrial() const {
  if (verbosity_ >= 2) {
    zorPrint(LogCategory::kRegression, "\nNew model tried out for rpar %d.\n", responseIndex_);
    zorPrint(LogCategory::kRegression, "Terms included:\n");
    logInclusion(trial_.inclusion, 2);
    zorPrint(LogCategory::kRegression, "\nPRESS = %e\n", trial_.press);
  }
}

// Runs only for trials that fitModel accepted, so modelsTried_ leaves out singular trials and the
// initial models.
void StepwiseRegression::evaluateTrialModel() {
  ++modelsTried_;
  computeErrors(trial_);
  logTrial();
  if (verbosity_ >= 5) {
    // The hat matrix is formed only for this trace; the fit itself works from A^-1.
    Matrix y = Y.column(responseIndex_);
    Matrix hat = trial_.XM * trial_.Ainv * trial_.XM.transpose();
    zorPrint(LogCategory::kRegression, "\nm_new_XTX=\n");
    trial_.A.print(LogCategory::kRegression);
    zorPrint(LogCategory::kRegression, "\nm_new_XTXinv=\n");
    trial_.Ainv.print(LogCategory::kRegression);
    zorPrint(LogCategory::kRegression, "\nHatmatrix=\n");
    hat.print(LogCategory::kRegression);
    zorPrint(LogCategory::kRegression, "\nResiduals=\n");
    (y - hat * y).print(LogCategory::kRegression);
  }
  if (verbosity_ >= 4) {
    zorPrint(LogCategory::kRegression, "\nm_new_X=\n");
    trial_.XM.print(LogCategory::kRegression);
  }
}

// Every trial is fitted afresh: its normal matrix, inverse, leverages and residuals.
bool StepwiseRegression::extendModel(int t) {
  const int p = current_.XM.cols();
  std::vector<int> inclusion = current_.inclusion;
  // The new term takes the next free column: with three columns in the current model it becomes
  // column 3, and the existing columns keep their places.
  inclusion[t] = p;
  if (isTriedModel(inclusion)) {
    if (verbosity_ >= 2) zorPrint(LogCategory::kRegression, "extendModel, term=%d: Model is not new\n", t);
    return false;
  }
  trial_.inclusion = inclusion;
  trial_.XM = Matrix(runCount, p + 1);
  for (int i = 0; i < runCount; ++i) {
    for (int c = 0; c < p; ++c) trial_.XM(i, c) = current_.XM(i, c);
    trial_.XM(i, p) = X(i, t);
  }
  const bool usable = fitModel(trial_);
  if (usable) evaluateTrialModel();
  // Recorded even when the fit failed, so that a singular combination is not tried again for this
  // response.
  recordTriedModel(inclusion);
  return usable;
}

bool StepwiseRegression::reduceModel(int t) {
  const int c = current_.inclusion[t];
  std::vector<int> inclusion = current_.inclusion;
  inclusion[t] = -1;
  // Closes the gap left by the removed column: taking term 1 out of {0, 1, 2, 3} gives {0, -1, 1,
  // 2}. The copy below packs the kept columns in the same order, which keeps the numbers in step
  // with XM.
  for (int& entry : inclusion)
    if (entry > c) --entry;
  if (isTriedModel(inclusion)) {
    if (verbosity_ >= 2) zorPrint(LogCategory::kRegression, "reduceModel, term=%d: Model is not new\n", t);
    return false;
  }
  trial_.inclusion = inclusion;
  const int p = current_.XM.cols();
  trial_.XM = Matrix(runCount, p - 1);
  for (int i = 0; i < runCount; ++i)
    for (int k = 0, o = 0; k < p; ++k)
      if (k != c) trial_.XM(i, o++) = current_.XM(i, k);
  const bool usable = fitModel(trial_);
  if (usable) evaluateTrialModel();
  recordTriedModel(inclusion);
  return usable;
}


// canAdd is virtual and the call through the member pointer dispatches as usual, so a derived
// class's entry rules take effect here.
bool StepwiseRegression::addBestTerm() {
  return applyBestChange("\n************\naddBestTerm\n", &StepwiseRegression::canAdd,
                         &StepwiseRegression::extendModel, addThreshold_);
}

bool StepwiseRegression::removeWorstTerm() {
  return applyBestChange("\n***********\nremoveWorstTerm\n", &StepwiseRegression::canRemove,
                         &StepwiseRegression::reduceModel, removeThreshold_);
}

// Every trial is one change away from the same current_, which stays untouched until the loop
// ends. From PRESS 100 with threshold 0.01, a trial of 98 is kept, a later 97 replaces it, and
// 99.5 fails. Term 0, the constant, is never a candidate.
bool StepwiseRegression::applyBestChange(const char* title, bool (StepwiseRegression::*allowed)(int),
                                         bool (StepwiseRegression::*change)(int), double threshold) {
  if (verbosity_ >= 1) zorPrint(LogCategory::kRegression, "%s", title);
  double bestPress = current_.press;
  bool changed = false;
  for (int t = 1; t <= termCount; ++t) {
    if (!(this->*allowed)(t)) continue;
    if (!(this->*change)(t)) continue;
    // The first comparison also guards the division: when the current PRESS is 0, no sum of
    // squares lies below it and the ratio is not evaluated.
    if (trial_.press < bestPress && trial_.press / current_.press < 1.0 - threshold &&
        current_.press - trial_.press > pressNoise_) {
      // Has to be copied now, because the next candidate overwrites trial_.
      keepAsBest();
      bestPress = trial_.press;
      changed = true;
      if (verbosity_ >= 1)
        zorPrint(LogCategory::kRegression, "\nNew Best Model found, PRESS=%f: Terms included:\n", bestPress);
    }
  }
  if (changed) {
    // The whole state moves over, including inverse, PRESS and SSE, so the chosen model needs no
    // refit.
    selectBest();
    if (verbosity_ >= 1) {
      zorPrint(LogCategory::kRegression, "\n********\nNew Model selected PRESS=%f: Terms included:\n",
               current_.press);
      logInclusion(current_.inclusion, 1);
      zorPrint(LogCategory::kRegression, "\n");
    }
  }
  return changed;
}

void StepwiseRegression::keepAsBest() { best_ = trial_; }

void StepwiseRegression::selectBest() { current_ = best_; }

// Reads the final current_ of response r, so it must run before initRegression replaces it for the
// next response. Excluded terms get coefficient 0, and I_ tells them apart from included terms
// whose coefficient happens to be 0.
void StepwiseRegression::computeStatistics(int r) {
  const int n = runCount, p = current_.XM.cols();
  Matrix y = Y.column(r);
  Matrix beta = current_.Ainv * (current_.XM.transpose() * y);
  for (int t = 0; t <= termCount; ++t) {
    const int c = current_.inclusion[t];
    B(t, r) = c >= 0 ? beta(c, 0) : 0.0;
    I_(t, r) = c >= 0 ? 1.0 : 0.0;
  }
  double mean = 0.0;
  for (int i = 0; i < n; ++i) mean += y(i, 0);
  mean /= n;
  double sst = 0.0;
  for (int i = 0; i < n; ++i) sst += (y(i, 0) - mean) * (y(i, 0) - mean);
  const double sse = current_.sse;
  cvrms_[r] = std::sqrt(current_.press / n);
  // A constant response is fitted exactly: R^2 is 1 rather than 0/0.
  r2_[r] = sst > 0.0 ? 1.0 - sse / sst : 1.0;
  // With as many terms as runs there are no residual degrees of freedom; fall back to the plain mean.
  rmse_[r] = std::sqrt(sse / (n - p > 0 ? n - p : n));
  if (!std::isfinite(cvrms_[r]) || !std::isfinite(r2_[r]) || !std::isfinite(rmse_[r]))
    throw ZORRegressionError(
        "StepwiseRegression: the error measures of the regression are not finite; the run "
        "values hold non-finite numbers");
}

// Needs the final termCount, as B and I_ are sized from it.
void StepwiseRegression::fitAllResponses() {
  B = Matrix(termCount + 1, responseCount);
  I_ = Matrix(termCount + 1, responseCount);
  cvrms_.assign(responseCount, 0.0);
  r2_.assign(responseCount, 0.0);
  rmse_.assign(responseCount, 0.0);
  if (verbosity_ >= 1) zorPrint(LogCategory::kRegression, "\n");
  // The loop variable is a member because initRegression, computeErrors and logTrial read the
  // response from it.
  for (responseIndex_ = 0; responseIndex_ < responseCount; ++responseIndex_) {
    if (verbosity_ >= 1) {
      zorPrint(LogCategory::kRegression, "\n*******\nWorking on rpar=%d\n********\n", responseIndex_);
      zorPrint(LogCategory::kRegression, "\nInitialize regression\n");
    }
    initRegression();
    if (verbosity_ >= 1)
      zorPrint(LogCategory::kRegression, "\nAdd and remove over and over until nothing changes\n");
    // Ends for certain: each accepted move strictly lowers PRESS and leads to a pattern not tried
    // before, and there are finitely many patterns.
    for (;;) {
      const bool added = addBestTerm();
      const bool removed = removeWorstTerm();
      if (!added && !removed) break;
    }
    if (verbosity_ >= 1) {
      zorPrint(LogCategory::kRegression, "Press-Statistic: %f\n", current_.press);
      zorPrint(LogCategory::kRegression, "CVRMS: %f\n", std::sqrt(current_.press / runCount));
    }
    computeStatistics(responseIndex_);
  }
  // Done once for all responses; a second call would apply the conversion to coefficients already
  // converted.
  toGivenUnits();
  if (verbosity_ >= 1) {
    zorPrint(LogCategory::kRegression, "\nDone! Coefficients are:\n");
    B.print(LogCategory::kRegression);
    zorPrint(LogCategory::kRegression, "\nTotal #models tried: %d\n", modelsTried_);
    zorPrint(LogCategory::kRegression, "CVRMS: %f\n", responseCount > 0 ? cvrms_[responseCount - 1] : 0.0);
  }
}

// Leaves B, I_ and the statistics in place, since getModel is answered from those.
void StepwiseRegression::releaseWork() {
  current_ = ModelState();
  best_ = ModelState();
  trial_ = ModelState();
  tried_.clear();
}

void StepwiseRegression::printModels() { releaseWork(); }

// Does all the fitting during construction. Virtual calls made here reach this class's own
// overrides, so the prerequisite rules and toGivenUnits are in force. An empty run or response
// list makes at(0) throw std::out_of_range.
StepwiseQuadraticRegression::StepwiseQuadraticRegression(const std::vector<std::vector<double>>& runs,
                                                         const std::vector<std::vector<double>>& responses,
                                                         int verbosity) {
  setDefaults();
  verbosity_ = verbosity;
  n_ = static_cast<int>(runs.at(0).size());
  // Counts only the linear terms for now, which is what setData needs; buildQuadraticTerms raises
  // it later.
  termCount = n_;
  responseCount = static_cast<int>(responses.at(0).size());
  runCount = static_cast<int>(runs.size());
  // Centre and half range of every parameter over the runs; a parameter without a finite positive range
  // stays as given (a constant one then makes the initial model rank deficient, as it should).
  centre_.assign(n_, 0.0);
  halfRange_.assign(n_, 1.0);
  for (int j = 0; j < n_; ++j) {
    double lo = runs[0].at(j), hi = lo;
    for (const auto& run : runs) {
      lo = std::min(lo, run.at(j));
      hi = std::max(hi, run.at(j));
    }
    // Halving each end before subtracting keeps the difference of two huge values of opposite sign
    // from overflowing.
    const double half = 0.5 * hi - 0.5 * lo;
    if (std::isfinite(lo) && std::isfinite(hi) && half > 0.0 && std::isfinite(half)) {
      // A parameter running from 10 to 30 gets centre 20 and half range 10, so a value of 25
      // becomes 0.5.
      centre_[j] = 0.5 * lo + 0.5 * hi;
      halfRange_[j] = half;
    }
  }
  std::vector<std::vector<double>> scaled(runs.size(), std::vector<double>(n_));
  for (size_t i = 0; i < runs.size(); ++i)
    for (int j = 0; j < n_; ++j) scaled[i][j] = (runs[i][j] - centre_[j]) / halfRange_[j];
  setData(scaled, responses);
  buildQuadraticTerms();
  fitAllResponses();
}

// Example with one parameter, centre 20, half range 10 and fit 5 + 2z + 3z^2: the linear step
// gives 0.2 and constant 1, the square has q = 0.03, and the result is 13 - x + 0.03x^2. At x = 30
// (z = 1) both forms give 10.
void StepwiseQuadraticRegression::toGivenUnits() {
  // With z = (x - c) / s: z_i z_k = (x_i x_k - c_k x_i - c_i x_k + c_i c_k) / (s_i s_k). Every term that a
  // product sends into is included, because a product enters only after both its factors.
  const std::vector<double>& c = centre_;
  const std::vector<double>& s = halfRange_;
  for (int r = 0; r < responseCount; ++r) {
    std::vector<double> b(termCount + 1);
    for (int t = 0; t <= termCount; ++t) b[t] = B(t, r);
    double constant = b[0];
    std::vector<double> linear(n_);
    for (int j = 0; j < n_; ++j) {
      linear[j] = b[j + 1] / s[j];
      constant -= linear[j] * c[j];
    }
    for (int i = 0; i < n_; ++i) {
      for (int k = i; k < n_; ++k) {
        const int t = productTerm_[i][k];
        const double q = b[t] / (s[i] * s[k]);
        if (q == 0.0) continue;
        B(t, r) = q;
        // For a square, i equals k and both lines hit the same entry, which yields the required
        // factor 2.
        linear[i] -= q * c[k];
        linear[k] -= q * c[i];
        constant += q * c[i] * c[k];
      }
    }
    B(0, r) = constant;
    for (int j = 0; j < n_; ++j) B(j + 1, r) = linear[j];
  }
}

// Appends the products behind the linear columns: two parameters give 1, x1, x2, x1^2, x1 x2,
// x2^2. Three give total = 3 + 6 = 9 terms besides the constant. X must already hold the scaled
// linear columns, as the products are formed from them.
void StepwiseQuadraticRegression::buildQuadraticTerms() {
  const int n = n_;
  const int total = n + n * (n + 1) / 2;
  exponents_.assign(1, std::vector<int>(n, 0));
  // An entry [t][q] of 1 means that term t may be in the model only while term q is.
  prerequisites_.assign(total + 1, std::vector<int>(total + 1, 0));
  for (int i = 0; i < n; ++i) {
    std::vector<int> e(n, 0);
    e[i] = 1;
    exponents_.push_back(e);
    prerequisites_[i + 1][0] = 1;
  }
  Matrix x(runCount, total + 1);
  for (int r = 0; r < runCount; ++r)
    for (int c = 0; c <= n; ++c) x(r, c) = X(r, c);
  int t = n + 1;
  productTerm_.assign(n, std::vector<int>(n, -1));
  for (int i = 0; i < n; ++i) {
    for (int k = i; k < n; ++k, ++t) {
      productTerm_[i][k] = productTerm_[k][i] = t;
      std::vector<int> e(n, 0);
      // Two separate increments, so that a square ends up with exponent 2.
      e[i] += 1;
      e[k] += 1;
      exponents_.push_back(e);
      prerequisites_[t][0] = 1;
      prerequisites_[t][i + 1] = 1;
      prerequisites_[t][k + 1] = 1;
      for (int r = 0; r < runCount; ++r) x(r, t) = X(r, i + 1) * X(r, k + 1);
    }
  }
  // Replaced last, because the loops above still read the linear columns from the old X. The
  // constant and every linear term form the initial model, which therefore needs at least n + 1
  // runs.
  X = x;
  termCount = total;
  initialTermCount_ = n + 1;
}

// A product such as x1 x2 can enter only while the constant, x1 and x2 are all included.
bool StepwiseQuadraticRegression::canAdd(int t) {
  if (!StepwiseRegression::canAdd(t)) return false;
  for (int q = 0; q <= termCount; ++q)
    if (prerequisites_[t][q] && current_.inclusion[q] < 0) return false;
  return true;
}

// The mirror of canAdd: x1 cannot leave while x1^2 or any product with x1 is included. Together
// the two rules keep every model closed under its prerequisites, which toGivenUnits depends on
// when it spreads a product over lower terms.
bool StepwiseQuadraticRegression::canRemove(int t) {
  if (!StepwiseRegression::canRemove(t)) return false;
  for (int q = 0; q <= termCount; ++q)
    if (current_.inclusion[q] >= 0 && prerequisites_[q][t]) return false;
  return true;
}

// Terms are chosen by I_, so an included term with a zero coefficient is still handed over.
// Exponents and coefficients are pushed in pairs and stay aligned. It uses nothing that
// releaseWork drops, so it also works after printModels.
void StepwiseQuadraticRegression::getModel(int r, ModelRecord& record) {
  std::vector<std::vector<int>> exps;
  std::vector<double> coefficients;
  for (int t = 0; t <= termCount; ++t) {
    if (I_(t, r) == 0.0) continue;
    exps.push_back(exponents_[t]);
    coefficients.push_back(B(t, r));
    for (int e : exponents_[t]) zorPrint(LogCategory::kRegression, "%d ", e);
  }
  record.model = std::make_shared<Polynomial>(exps, coefficients);
  record.rmse = rmse_[r];
  record.r2 = r2_[r];
  record.cvrmse = cvrms_[r];
}

void StepwiseQuadraticRegression::printModels() {
  for (int r = 0; r < responseCount; ++r) {
    zorPrint(LogCategory::kRegression, "\n\nModel for response par %d:\n", r);
    for (int t = 0; t <= termCount; ++t) {
      if (I_(t, r) == 0.0) continue;
      zorPrint(LogCategory::kRegression, "\nTerm %d: z\t", t);
      for (int e : exponents_[t]) zorPrint(LogCategory::kRegression, "%d ", e);
      zorPrint(LogCategory::kRegression, " Incl: %f coeff: ", I_(t, r));
      zorPrint(LogCategory::kRegression, " %f ", B(t, r));
    }
  }
  releaseWork();
}

}  // namespace ZOR
