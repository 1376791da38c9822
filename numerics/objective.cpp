/*
 * Evaluates functions of the responses, either from a response vector or, once models are
 * installed, at a design point. In the second case each model turns the design into one response
 * value, which the function then combines, and gradients follow the chain rule: the derivative by
 * the response times that model's gradient. The constraint methods at the end take the
 * response-vector path, which needs no models. Models are matched to responses by position alone.
 */
#include "numerics/objective.h"

#include <cmath>

#include "numerics/polynomial.h"

namespace ZOR {

PolynomialMetaFunctionAndGradient::PolynomialMetaFunctionAndGradient(
    const std::vector<double>& coefficients, const std::vector<std::vector<int>>& exponents)
    : MetaFunctionAndGradient(exponents.empty() ? 0 : static_cast<int>(exponents[0].size())),
      coefficients_(coefficients),
      exponents_(exponents) {}

// Each exponent row is one term and needs a coefficient at the same index. With coefficient 3,
// exponents {2, 0} and y = {4, 5} the term is 3 * 16 * 1 = 48.
double PolynomialMetaFunctionAndGradient::valueFromResponses(const std::vector<double>& y) {
  double sum = 0.0;
  for (size_t k = 0; k < exponents_.size(); ++k) {
    double term = coefficients_[k];
    for (size_t j = 0; j < exponents_[k].size(); ++j) term *= MonomialPower(y[j], exponents_[k][j]);
    sum += term;
  }
  return sum;
}

double PolynomialMetaFunctionAndGradient::value(const std::vector<double>& x) {
  const size_t m = exponents_.empty() ? 0 : exponents_[0].size();
  std::vector<double> y(m, 0.0);
  // A response beyond the installed models keeps the value 0.
  for (size_t j = 0; j < m && j < models_.size(); ++j) y[j] = models_[j]->value(x);
  return valueFromResponses(y);
}

void PolynomialMetaFunctionAndGradient::gradient(const std::vector<double>& x, std::vector<double>& g) {
  const int n = dimension();
  const size_t m = exponents_.empty() ? 0 : exponents_[0].size();
  std::vector<double> y(m, 0.0);
  std::vector<std::vector<double>> dy(m, std::vector<double>(n, 0.0));
  for (size_t j = 0; j < m && j < models_.size(); ++j) y[j] = models_[j]->valueAndGradient(x, dy[j]);
  g.assign(n, 0.0);
  for (size_t k = 0; k < exponents_.size(); ++k) {
    // Terms of one response factor; the system creates no others.
    for (size_t j = 0; j < m; ++j) {
      const int e = exponents_[k][j];
      if (e == 0) continue;
      // Derivative of c * y^e by y: c = 3, e = 2 and y = 4 give 3 * 2 * 4 = 24, which scales the
      // model's gradient.
      const double factor = coefficients_[k] * e * MonomialPower(y[j], e - 1);
      for (int i = 0; i < n; ++i) g[i] += factor * dy[j][i];
      break;
    }
  }
}

double PolynomialMetaFunctionAndGradient::valueAndGradient(const std::vector<double>& x,
                                                           std::vector<double>& g) {
  gradient(x, g);
  return value(x);
}

LinearPolynomialMetaFunctionAndGradient::LinearPolynomialMetaFunctionAndGradient(
    const std::vector<double>& weights)
    : PolynomialMetaFunctionAndGradient(weights, [&] {
        const size_t m = weights.size();
        std::vector<std::vector<int>> rows(m, std::vector<int>(m, 0));
        // A single 1 on the diagonal per row: weights {2, 3} give rows {1, 0} and {0, 1}, hence 2
        // * y0 + 3 * y1.
        for (size_t i = 0; i < m; ++i) rows[i][i] = 1;
        return rows;
      }()) {
  dimension_ = static_cast<int>(weights.size());
}

AbsTargetMetaFunctionAndGradient::AbsTargetMetaFunctionAndGradient(
    const std::vector<double>& linearWeights, const std::vector<double>& deviationWeights,
    const std::vector<double>& targets)
    : MetaFunctionAndGradient(static_cast<int>(deviationWeights.size())),
      a_(linearWeights),
      b_(deviationWeights),
      c_(targets) {}

double AbsTargetMetaFunctionAndGradient::valueFromResponses(const std::vector<double>& y) {
  double sum = 0.0;
  for (size_t i = 0; i < b_.size(); ++i) sum += b_[i] * std::fabs(y[i] - c_[i]) + a_[i] * y[i];
  return sum;
}

double AbsTargetMetaFunctionAndGradient::valueAndGradient(const std::vector<double>& x,
                                                          std::vector<double>& g) {
  const int n = dimension();
  std::vector<double> y(b_.size(), 0.0);
  // The loop below adds into g, so its first n entries must start at zero; a longer g keeps its
  // size.
  for (int i = 0; i < n && i < static_cast<int>(g.size()); ++i) g[i] = 0.0;
  if (static_cast<int>(g.size()) < n) g.resize(n, 0.0);
  std::vector<double> dy(n, 0.0);
  for (size_t i = 0; i < b_.size() && i < models_.size(); ++i) {
    y[i] = models_[i]->valueAndGradient(x, dy);
    // The slope of b|y - c| is b above the target and -b below; exactly at the target -b is taken.
    // With a = 1, b = 2 and c = 5, y = 7 gives the factor 3 and y = 5 gives -1.
    const double s = y[i] > c_[i] ? 1.0 : -1.0;
    const double factor = a_[i] + s * b_[i];
    for (int j = 0; j < n; ++j) g[j] += factor * dy[j];
  }
  return valueFromResponses(y);
}

MetaConstraintAndGradient::MetaConstraintAndGradient(MetaFunctionAndGradient* f, int kind, double bound,
                                                     double tolerance)
    : ConstraintAndGradient(f, kind, bound, tolerance), meta_(f) {}

bool MetaConstraintAndGradient::isSatisfiedByResponses(const std::vector<double>& responses) {
  // A violation of exactly 0 is satisfied, NaN is not.
  return violationFromResponses(responses) <= 0;
}

double MetaConstraintAndGradient::violationFromResponses(const std::vector<double>& responses) {
  return violationOfValue(meta_->valueFromResponses(responses));
}

}  // namespace ZOR
