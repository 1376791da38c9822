/*
 * Fits kriging models to runs and evaluates, checks and prints them. A fit scales the runs, lets a
 * bounded conjugate-gradient search minimise the likelihood over correlation parameters, then
 * solves for the constant and one coefficient per run. The likelihood object keeps R, its Cholesky
 * factor and its inverse as state, so invertCorrelation must run before anything that reads them.
 * Fitting happens in scaled coordinates, but evaluation and output use theta converted to the
 * designs' own units. The model set repeats the fit per response and measures each model by
 * leaving out one run at a time.
 */
#include "numerics/kriging.h"

#include <cmath>

#include "numerics/conjugate_gradient.h"
#include "numerics/internal/dense_kernels.h"
#include "numerics/random.h"
#include "numerics/text_writer.h"
#include "numerics/zor_log.h"

namespace ZOR {

namespace {
constexpr int kKriging = LogCategory::kKriging;
constexpr int kBuilder = LogCategory::kBuilder;

// Each run comes back from the scaler as a one-column matrix and is flattened to a plain vector,
// with run order kept so that index k still matches response k.
std::vector<std::vector<double>> scaleRuns(const VariableScaler& scaler,
                                           const std::vector<std::vector<double>>& runs) {
  std::vector<std::vector<double>> out;
  out.reserve(runs.size());
  for (const std::vector<double>& run : runs) out.push_back(scaler.toScaled(run).columnValues(0));
  return out;
}

// u = M 1 and z = M y for a symmetric inverse M (n x n), with a = 1^T z and b = 1^T u: the sums of
// the generalised least-squares constant beta = a / b.
void glsSums(const Matrix& inverse, const std::vector<double>& y, int n, std::vector<double>& u,
             std::vector<double>& z, double& a, double& b) {
  u.assign(n, 0.0);
  z.assign(n, 0.0);
  a = 0.0;
  b = 0.0;
  // One pass serves both products and both sums. With M the 2 x 2 identity and y = (1, 3), u = (1,
  // 1), z = (1, 3), a = 4 and b = 2, so beta is 2, the plain mean.
  for (int k = 0; k < n; ++k) {
    const double* row = inverse[k];
    double su = 0.0, sz = 0.0;
    for (int l = 0; l < n; ++l) {
      su += row[l];
      sz += row[l] * y[l];
    }
    u[k] = su;
    z[k] = sz;
    a += sz;
    b += su;
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Likelihood

constexpr double KrigingLogLikelihood::kAdditions[6];

// Copies the runs and responses, so the caller's vectors may go away afterwards. The designs must
// not be empty: at(0) throws otherwise. The function has 2d variables, d for theta followed by d
// for the exponents.
KrigingLogLikelihood::KrigingLogLikelihood(const std::vector<std::vector<double>>& scaledDesigns,
                                           const std::vector<double>& y)
    : FunctionAndGradient(2 * static_cast<int>(scaledDesigns.at(0).size())),
      n_(static_cast<int>(scaledDesigns.size())),
      d_(static_cast<int>(scaledDesigns.at(0).size())),
      X_(scaledDesigns),
      y_(y) {
  // ln|dx| per pair and parameter, fixed for the whole fit: powers become one exp each.
  const size_t pairs = static_cast<size_t>(n_) * (n_ - 1) / 2;
  // Pairs k < l are stored row by row with d entries each. For n = 4 and d = 2, pair (1, 2) has
  // index 3 and its second parameter sits at 3 * 2 + 1 = 7. The loops in buildCorrelation and
  // valueAndGradient walk pairs in this same order and must change together with this one.
  distPow_.assign(pairs * d_, 0.0);
  size_t idx = 0;
  for (int k = 0; k < n_; ++k)
    for (int l = k + 1; l < n_; ++l, ++idx)
      for (int j = 0; j < d_; ++j) {
        const double delta = std::fabs(X_[k][j] - X_[l][j]);
        // Minus infinity marks two runs that agree in this parameter. Readers test for it before
        // multiplying, since 0 times infinity would give NaN.
        distPow_[idx * d_ + j] = delta > 0 ? std::log(delta) : -HUGE_VAL;
      }
}

// Fills R with r = exp(-sum of theta_j |dx_j|^p_j). For one parameter with theta 2, p 2 and |dx|
// 0.5 the sum is 0.5 and r is about 0.607. The whole matrix is rewritten, diagonal included, so
// amounts added to the diagonal by an earlier inversion do not carry over.
void KrigingLogLikelihood::buildCorrelation(const std::vector<double>& thetaScaled,
                                            const std::vector<double>& p) {
  if (R_.rows() != n_) R_ = Matrix(n_, n_);
  // |dx|^p_j of every pair, kept for the gradient and recomputed only for the exponents that changed
  // (an exponent held at its bound stays the same through a whole descent).
  const size_t pairs = static_cast<size_t>(n_) * (n_ - 1) / 2;
  if (powers_.size() != pairs * d_) {
    powers_.assign(pairs * d_, 0.0);
    // NaN compares unequal to everything, itself included, so the first pass computes the powers
    // for each parameter.
    powersOf_.assign(d_, std::nan(""));
  }
  for (int j = 0; j < d_; ++j) {
    if (powersOf_[j] == p[j]) continue;
    for (size_t idx = 0; idx < pairs; ++idx) {
      const double logDelta = distPow_[idx * d_ + j];
      powers_[idx * d_ + j] = logDelta == -HUGE_VAL ? 0.0 : std::exp(p[j] * logDelta);
    }
    powersOf_[j] = p[j];
  }
  size_t idx = 0;
  for (int k = 0; k < n_; ++k) {
    R_(k, k) = 1.0;
    for (int l = k + 1; l < n_; ++l, ++idx) {
      double s = 0.0;
      for (int j = 0; j < d_; ++j) {
        const double logDelta = distPow_[idx * d_ + j];
        if (logDelta == -HUGE_VAL) continue;  // |dx|^p = 0
        s += thetaScaled[j] * powers_[idx * d_ + j];
      }
      const double r = std::exp(-s);
      R_(k, l) = r;
      R_(l, k) = r;
    }
  }
}

// Factorises R, raising its diagonal step by step until the inverse is accurate enough. The
// amounts accumulate because R is not rebuilt between attempts: the third attempt works on a
// diagonal of 1 + 1e-7 + 1e-6. On success R_, L_ and Rinv_ all belong to the raised matrix; after
// false they hold leftovers and must not be used as a result.
bool KrigingLogLikelihood::invertCorrelation(const std::vector<double>& thetaScaled,
                                             const std::vector<double>& p) {
  buildCorrelation(thetaScaled, p);
  int attempts = 0;
  bool ok = false;
  double added = 0.0;
  for (double eps : kAdditions) {
    ++attempts;
    added = eps;
    for (int k = 0; k < n_; ++k) R_(k, k) += eps;
    L_ = R_.cholesky(ok);
    if (!ok) continue;
    internal::lowerTriangularInverse(L_, Linv_);
    internal::lowerGram(Linv_, Rinv_);  // R^-1 = L^-T L^-1
    // A factorisation can succeed on a nearly singular R and still give a poor inverse, so the
    // inverse is checked against R before it is accepted.
    if (internal::isInverseOf(R_, Rinv_, 1e-5)) break;
    // Resets the Cholesky success flag, so that failing this check on the last attempt makes the
    // method return false.
    ok = false;
  }
  if (attempts > 1)
    zorPrint(1, "\nAdding %dth epsilon=%e to diag(R) was necessary, ok=%d\n", attempts, added, ok ? 1 : 0);
  if (!ok) zorPrint(kBuilder, "\nWarning: numerical difficulties in fitting Kriging model.");
  return ok;
}

// Computes C = R^-1 (y - 1 C0) from the stored inverse, so a successful invertCorrelation with the
// wanted parameters must come first. The coefficients sum to zero up to rounding, because C0 is a
// / b.
void KrigingLogLikelihood::coefficients(double& C0, std::vector<double>& C) const {
  std::vector<double> u, z;
  double a, b;
  glsSums(Rinv_, y_, n_, u, z, a, b);
  C0 = a / b;
  C.assign(n_, 0.0);
  for (int k = 0; k < n_; ++k) C[k] = z[k] - C0 * u[k];
}

// Evaluates the objective at v, a column of 2d entries, and derives the gradient from the same
// inverse. As a side effect R_, L_ and Rinv_ then belong to this v, and stay so until the next
// inversion.
double KrigingLogLikelihood::valueAndGradient(const Matrix& v, Matrix& g) {
  ++evaluations_;
  std::vector<double> theta(d_), p(d_);
  for (int j = 0; j < d_; ++j) {
    // The search variable is exp(-theta), so v = 0.5 means theta of about 0.693. It must be above
    // zero, both for this logarithm and for the division by v in the gradient.
    theta[j] = -std::log(v(j, 0));
    p[j] = v(d_ + j, 0);
  }
  if (!invertCorrelation(theta, p)) {
    zorPrint(kKriging, "KrigingLogLikelihood::valueAndGradient: numerical problem calculating Rinv\n");
    R_.print(kKriging);
    zorPrint(kKriging, "That was R. Now Rinv:\n");
    Rinv_.print(kKriging);
    // A point without a usable inverse gets a flat gradient and a very large value, so that it
    // compares as worse than ordinary likelihood values.
    for (int i = 0; i < 2 * d_; ++i) g(i, 0) = 0.0;
    return 1e12;
  }
  const int n = n_;
  std::vector<double> u, z, w(n);
  double a, b;
  glsSums(Rinv_, y_, n, u, z, a, b);
  const double beta = a / b;
  double sigma2 = 0.0, sumW = 0.0;
  for (int k = 0; k < n; ++k) {
    w[k] = z[k] - beta * u[k];  // R^-1 (y - 1 beta)
    sigma2 += (y_[k] - beta) * w[k];
    sumW += w[k];
  }
  sigma2 /= n;
  double logDet = 0.0;
  // det R is the squared product of the diagonal of L, hence the factor 2 on this sum. Summing
  // logarithms avoids the underflow a product of many small pivots could cause.
  for (int k = 0; k < n; ++k) logDet += std::log(L_(k, k));
  const double value = 2.0 * logDet + n * std::log(sigma2);

  // Pair sums of dR/dtheta_j and dR/dp_j against the four weightings the gradient needs.
  std::vector<double> dUU(d_, 0.0), dUZ(d_, 0.0), dWW(d_, 0.0), dT(d_, 0.0);
  // The d sums belong to theta and the e sums to p. UU and UZ feed the change of beta, WW the
  // change of sigma^2, and T the trace of R^-1 dR, which is the change of ln det R.
  std::vector<double> eUU(d_, 0.0), eUZ(d_, 0.0), eWW(d_, 0.0), eT(d_, 0.0);
  size_t idx = 0;
  for (int k = 0; k < n; ++k) {
    const double* rinv = Rinv_[k];
    const double* rrow = R_[k];
    for (int l = k + 1; l < n; ++l, ++idx) {
      // Only pairs k < l are visited, so the symmetric partner is folded in by the factor 2, or by
      // the two cross products in uz. The diagonal of dR is zero and adds nothing.
      const double uu = 2.0 * u[k] * u[l];
      const double uz = u[k] * z[l] + u[l] * z[k];
      const double ww = 2.0 * w[k] * w[l];
      const double tt = 2.0 * rinv[l];
      const double r = rrow[l];
      for (int j = 0; j < d_; ++j) {
        const double logDelta = distPow_[idx * d_ + j];
        if (logDelta == -HUGE_VAL) continue;
        const double pw = powers_[idx * d_ + j];
        // dR/dtheta_j = -|dx|^p_j r; multiplying it by theta_j ln|dx| gives dR/dp_j below.
        const double gd = -pw * r;
        dUU[j] += gd * uu;
        dUZ[j] += gd * uz;
        dWW[j] += gd * ww;
        dT[j] += gd * tt;
        // For tiny distances |dx|^p ln|dx| tends to zero, so the exponent's term is dropped.
        if (logDelta > std::log(1e-16)) {
          const double ge = theta[j] * gd * logDelta;
          eUU[j] += ge * uu;
          eUZ[j] += ge * uz;
          eWW[j] += ge * ww;
          eT[j] += ge * tt;
        }
      }
    }
  }
  for (int j = 0; j < d_; ++j) {
    // Quotient rule on beta = a / b, with da = -u'dR z and db = -u'dR u.
    const double dBetaD = (a * dUU[j] - b * dUZ[j]) / (b * b);
    // Relative change of sigma^2. sumW equals a - beta b, which is zero up to rounding, so the
    // beta term contributes next to nothing and WW carries the result.
    const double sD = (-2.0 * dBetaD * sumW - dWW[j]) / (n * sigma2);
    const double dBetaE = (a * eUU[j] - b * eUZ[j]) / (b * b);
    const double sE = (-2.0 * dBetaE * sumW - eWW[j]) / (n * sigma2);
    // The sums are derivatives by theta, while the search moves v = exp(-theta). The chain rule
    // brings in dtheta/dv = -1/v; the exponents are searched directly and need no such factor.
    g(j, 0) = -(n * sD + dT[j]) / v(j, 0);
    g(d_ + j, 0) = n * sE + eT[j];
  }
  return value;
}

void KrigingLogLikelihood::getModelPerformanceIndicators(const std::vector<double>& thetaScaled,
                                                         const std::vector<double>& p, double C0,
                                                         const std::vector<double>& C, double& rmse,
                                                         double& r2, double& cvrmse) {
  (void)C0;
  (void)C;
  // Without a nugget the model reproduces every run.
  r2 = 1.0;
  rmse = 0.0;
  zorPrint(kKriging, "Performance: R2 = %e, RMSE = %e\n", r2, rmse);
  // Rebuilds R for the parameters passed in, replacing whatever inversion this object held.
  if (!invertCorrelation(thetaScaled, p)) {
    zorPrint(kKriging, "KrigingLogLikelihood::getModelPerformanceIndicators: numerical problem\n");
    cvrmse = 1e90;
    return;
  }
  zorPrint(
      kKriging,
      "Cross validation: approximate Kriging-models leaving out exp #i.\n i, value for cross-val K-model, "
      "experiment value, RMSE cross-val model \n");
  const int n = n_;
  const bool traced = (zorLogMask & kKriging) != 0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    // Theta and p stay those of the full fit; only the constant and the weights are solved again
    // for the remaining n - 1 runs. This avoids a new search per run and is why the trace calls
    // these models approximate.
    Matrix rinv = R_.inverseWithout(Rinv_, i);
    std::vector<double> yi, ui, zi;
    for (int k = 0; k < n; ++k)
      if (k != i) yi.push_back(y_[k]);
    double a, b;
    glsSums(rinv, yi, n - 1, ui, zi, a, b);
    const double beta = a / b;
    // The left-out model at run i: its correlations with the other runs are row i of R.
    double predicted = beta;
    // k counts all runs and o only those kept. With i = 1 and n = 4, k = 0, 2, 3 pairs with o = 0,
    // 1, 2.
    for (int k = 0, o = 0; k < n; ++k) {
      if (k == i) continue;
      predicted += (zi[o] - beta * ui[o]) * R_(i, k);
      ++o;
    }
    double own = 0.0;
    if (traced) {
      // RMS of the left-out model at its own runs (for the trace only).
      double s2 = 0.0;
      for (int m = 0, om = 0; m < n; ++m) {
        if (m == i) continue;
        double value = beta;
        for (int k = 0, o = 0; k < n; ++k) {
          if (k == i) continue;
          // The diagonal is taken as 1 rather than read from R_, which may include an added
          // amount. The trace thus shows how far such an addition moves the model off its own
          // runs.
          value += (zi[o] - beta * ui[o]) * (m == k ? 1.0 : R_(m, k));
          ++o;
        }
        s2 += (value - yi[om]) * (value - yi[om]);
        ++om;
      }
      own = std::sqrt(s2 / (n - 1));
    }
    zorPrint(kKriging, "Point %d \t %e \t %e \t %e \t %e\n", i, predicted, y_[i], predicted - y_[i], own);
    sum += (predicted - y_[i]) * (predicted - y_[i]);
  }
  // One NaN among the left-out predictions makes the whole sum NaN, so it reaches the check below.
  cvrmse = std::sqrt(sum / n);
  // A measure that is not a number is a failed fit, never a good one.
  if (!std::isfinite(cvrmse)) cvrmse = 1e90;
}

// ---------------------------------------------------------------------------------------------
// Model

Kriging::Kriging(const std::vector<std::vector<double>>& designs, const std::vector<double>& y)
    : CMFunctionAndGradient(static_cast<int>(designs.at(0).size())), scaler_(designs), designs_(designs) {
  // Fits in scaled coordinates and then converts theta, while the original designs are kept for
  // evaluation.
  const int d = dimension();
  scaledDesigns_ = scaleRuns(scaler_, designs);
  lower_.resize(d);
  upper_.resize(d);
  for (int j = 0; j < d; ++j) {
    lower_[j] = scaler_.lower(j);
    upper_[j] = scaler_.upper(j);
  }
  KrigingLogLikelihood likelihood(scaledDesigns_, y);
  std::vector<double> boxLower(2 * d), boxUpper(2 * d), start(2 * d);
  for (int j = 0; j < d; ++j) {
    // These bounds limit theta to between about 0.001 (v = 0.999) and 18.4 (v = 1e-8). They keep v
    // off 0, where the logarithm diverges, and off 1, where theta would be zero and the parameter
    // would drop out of R.
    boxLower[j] = 1e-8;
    boxUpper[j] = 0.999;
    start[j] = 0.99;
    boxLower[d + j] = 1.9;
    boxUpper[d + j] = 2.0;
    start[d + j] = 1.5;
  }
  LineSearchOptions options;
  options.scale = false;
  options.relTolThorough = 1e-6;
  options.relTolCoarse = 0.01;
  options.maxIterCoarse = 5;
  // A fixed seed set before the random start points are drawn makes repeated fits start from the
  // same points. It also resets the process-wide generator for whatever draws from it next.
  seed(271828);
  // The optimiser receives the likelihood and options by address, so both must stay alive until
  // the search has finished.
  BoundedCGOptimizer optimizer(&likelihood, &options, boxLower, boxUpper, {start});
  optimizer.addRandomStartPoints(15);
  std::vector<double> v;
  logLikelihood_ = optimizer.minimizeFromStartPoints(v);
  zorPrint(kKriging, "\n\n# llh-evaluations= %ld, LLH=%e\n", likelihood.evaluations(), logLikelihood_);
  thetaScaled_.resize(d);
  p_.resize(d);
  theta_.resize(d);
  for (int j = 0; j < d; ++j) {
    thetaScaled_[j] = -std::log(v[j]);
    p_[j] = v[d + j];
    // A parameter that never changes has no effect on R; giving it theta 0 keeps the model finite.
    theta_[j] = scaler_.isFixed(j) ? 0.0 : thetaScaled_[j] * std::pow(1.0 / (upper_[j] - lower_[j]), p_[j]);
  }
  // The last point the search evaluated need not be its best one, so R is inverted again at the
  // chosen parameters before the coefficients are read from it.
  likelihood.invertCorrelation(thetaScaled_, p_);
  likelihood.coefficients(C0_, C_);
}

Kriging::Kriging(double C0, const std::vector<double>& C, const std::vector<double>& p,
                 const std::vector<double>& theta, const std::vector<std::vector<double>>& designs)
    : CMFunctionAndGradient(static_cast<int>(designs.at(0).size())),
      scaler_(designs),
      C0_(C0),
      C_(C),
      p_(p),
      theta_(theta),
      designs_(designs) {
  // No fit takes place. C must follow the order of the designs, because evaluation pairs C_[i]
  // with designs_[i].
  const int d = dimension();
  scaledDesigns_ = scaleRuns(scaler_, designs);
  lower_.resize(d);
  upper_.resize(d);
  thetaScaled_.resize(d);
  for (int j = 0; j < d; ++j) {
    lower_[j] = scaler_.lower(j);
    upper_[j] = scaler_.upper(j);
    // Inverse of the conversion made after a fit. For a range of 10 and p = 2, a theta of 0.03
    // gives 3 in scaled coordinates: a difference of 5 then contributes 0.03 * 25 = 0.75, the same
    // as 3 * 0.5^2.
    thetaScaled_[j] = theta_[j] * std::pow(upper_[j] - lower_[j], p_[j]);
  }
}

// Sums C0 and one correlation term per run, and accumulates the gradient by x in the same loop. It
// works on the unscaled designs with theta_, so x needs no scaling.
double Kriging::valueAndGradient(const Matrix& x, Matrix& g) {
  const int d = dimension();
  const int n = static_cast<int>(designs_.size());
  double value = C0_;
  for (int j = 0; j < d; ++j) g(j, 0) = 0.0;
  for (int i = 0; i < n; ++i) {
    const std::vector<double>& xi = designs_[i];
    double s = 0.0;
    for (int j = 0; j < d; ++j) {
      const double delta = std::fabs(x(j, 0) - xi[j]);
      if (theta_[j] != 0.0 && delta != 0.0) s += theta_[j] * std::pow(delta, p_[j]);
    }
    const double psi = std::exp(-s);
    const double weight = C_[i] * psi;
    value += weight;
    for (int j = 0; j < d; ++j) {
      const double diff = xi[j] - x(j, 0);
      // Moving x towards the run raises the correlation, so the slope takes the sign of run minus
      // x. For x = 1, a run at 3, theta 0.1 and p 2, the factor on the weight is 0.1 * 2 * 2 =
      // +0.4.
      const double sign = diff >= 0 ? 1.0 : -1.0;
      // The 1e-8 shift keeps the power finite at a run when p is below 1, at the price of a very
      // slightly inexact gradient elsewhere.
      g(j, 0) += weight * theta_[j] * p_[j] * std::pow(std::fabs(diff) + 1e-8, p_[j] - 1.0) * sign;
    }
  }
  return value;
}

void Kriging::write(ZORWriter& writer, std::vector<std::string> names) {
  const int d = dimension();
  auto number = [](double v) { return formatFixedInWidth(v, 30, 15); };
  // A parameter without a given name gets an empty one, so a short names list still yields a full
  // table.
  auto name = [&](int j) { return j < static_cast<int>(names.size()) ? names[j] : std::string(); };
  writer.writeText("C_0");
  writer.writeNewlines(1);
  writer.writeText(number(C0_));
  writer.writeNewlines(2);
  writer.writeText("                    Experiment                  C(Experiment)");
  writer.writeNewlines(1);
  for (size_t k = 0; k < C_.size(); ++k) {
    writer.writeText(formatFixedInWidth(static_cast<double>(k), 30, 0));
    writer.writeText(" ");
    writer.writeText(number(C_[k]));
    writer.writeNewlines(1);
  }
  writer.writeNewlines(1);
  // One line per design parameter: its padded name, a blank and the value; then two empty lines.
  auto parameterTable = [&](const char* header, const std::vector<double>& values) {
    writer.writeText(header);
    writer.writeNewlines(1);
    for (int j = 0; j < d; ++j) {
      writer.writeText(name(j));
      writer.writeText(" ");
      writer.writeText(number(values[j]));
      writer.writeNewlines(1);
    }
    writer.writeNewlines(2);
  };
  // Theta is written in the designs' own units, the form the constructor from given parameters
  // expects.
  parameterTable("                   Design par.                          Theta", theta_);
  parameterTable("                   Design par.                          P", p_);
}

// ---------------------------------------------------------------------------------------------
// Model set

KrigingModelSet::KrigingModelSet(const std::vector<std::vector<double>>& designs,
                                 const std::vector<std::vector<double>>& responses) {
  // The first run sets the number of responses, so each later run must hold at least as many
  // values. Without runs the set stays empty.
  const int R = responses.empty() ? 0 : static_cast<int>(responses[0].size());
  for (int q = 0; q < R; ++q) {
    std::vector<double> y;
    y.reserve(responses.size());
    for (const std::vector<double>& run : responses) y.push_back(run[q]);
    auto model = std::make_shared<Kriging>(designs, y);
    models_.push_back(model);
    double rmse = 0.0, r2 = 0.0, cvrmse = 0.0;
    // The model's own likelihood object ended with its constructor, so the error measures need a
    // new one over the same scaled runs and responses.
    KrigingLogLikelihood likelihood(model->scaledDesigns(), y);
    likelihood.getModelPerformanceIndicators(model->thetaScaled(), model->p(), model->C0(), model->C(), rmse,
                                             r2, cvrmse);
    rmse_.push_back(rmse);
    r2_.push_back(r2);
    cvrmse_.push_back(cvrmse);
    zorPrint(kBuilder, "\nBuilt Kriging model %d. RMSE=%e, CVRMSE=%e, R2=%e\n", q, rmse, cvrmse, r2);
    zorPrint(kBuilder, "\nKriging model %d\nC0=%1.16e\nNugget=%1.16e\nTheta, P:\n", q, model->C0(), 0.0);
    for (int j = 0; j < model->dimension(); ++j)
      zorPrint(kBuilder, "%1.16e \t%1.16e\n", model->theta()[j], model->p()[j]);
    zorPrint(kBuilder, "Cis\n");
    for (double c : model->C()) zorPrint(kBuilder, "%1.16e\t", c);
    // The mask is tested here because the loop evaluates the model at each run, work that is
    // wasted when the trace is off.
    if (zorLogMask & kKriging) {
      zorPrint(kKriging, "\n\nPerformance: i, response, predicted, designpars, \n");
      for (size_t k = 0; k < designs.size(); ++k) {
        zorPrint(kKriging, "%d \t %1.16e \t %1.16e", static_cast<int>(k), y[k], model->value(designs[k]));
        for (double x : designs[k]) zorPrint(kKriging, " \t %1.16e", x);
        zorPrint(kKriging, "\n");
      }
    }
  }
}

// i must lie in 0 to size() - 1. The four vectors are filled together, so one index fits them all.
void KrigingModelSet::getModel(int i, ModelRecord& record) const {
  record.model = models_[i];
  record.rmse = rmse_[i];
  record.r2 = r2_[i];
  record.cvrmse = cvrmse_[i];
}

}  // namespace ZOR
