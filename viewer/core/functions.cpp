#include "viewer/core/functions.h"

#include <algorithm>
#include <cmath>

#include "viewer/core/parameters.h"

namespace plenaro {

double Function::shiftedValue(const double* x, double h, int i) {
  std::copy(x, x + n_, work1_.begin());
  if (i >= 0 && i < n_) work1_[i] += h;
  return value(work1_.data());
}

double* Function::zeroVector() {
  std::fill(work2_.begin(), work2_.end(), 0.0);
  return work2_.data();
}

NonParametricFunction::NonParametricFunction(int n, int N, const double* points)
    : Function(n),
      N_(N),
      points_(std::make_shared<const std::vector<double>>(points, points + static_cast<size_t>(N) * n)) {}

NonParametricFunction::NonParametricFunction(int n, int N, std::shared_ptr<const std::vector<double>> points)
    : Function(n), N_(N), points_(points ? std::move(points) : std::make_shared<const std::vector<double>>()) {
  if (n > 0) N_ = std::min<size_t>(std::max(N_, 0), points_->size() / n);
}

KrigingFunction::KrigingFunction(int n, int N, double c0, const double* c, const double* theta,
                                 const double* p, const double* points)
    : Function(n),
      NonParametricFunction(n, N, points),
      c0_(c0),
      c_(c, c + N),
      theta_(theta, theta + n),
      p_(p, p + n) {}

KrigingFunction::KrigingFunction(int n, int N, double c0, const double* c, const double* theta,
                                 const double* p, std::shared_ptr<const std::vector<double>> points)
    : Function(n),
      NonParametricFunction(n, N, std::move(points)),
      c0_(c0),
      c_(c, c + N_),
      theta_(theta, theta + n),
      p_(p, p + n) {}

double KrigingFunction::value(const double* x) {
  double sum = c0_;
  for (int i = 0; i < N_; ++i) {
    const double* row = point(i);
    double s = 0.0;
    for (int j = 0; j < n_; ++j) {
      const double d = std::fabs(row[j] - x[j]);
      // pow is exact for these two exponents, so the shortcuts give the same numbers.
      const double power = p_[j] == 2.0 ? d * d : p_[j] == 1.0 ? d : std::pow(d, p_[j]);
      s -= theta_[j] * power;
    }
    sum += std::exp(s) * c_[i];
  }
  return sum;
}

bool KrigingFunction::copyParameters(int count, double* out) {
  *out++ = c0_;
  out = std::copy(c_.begin(), c_.end(), out);
  for (double t : theta_) *out++ = -std::log(t);
  out = std::copy(p_.begin(), p_.end(), out);
  std::copy(points_->begin(), points_->begin() + static_cast<long>(N_) * n_, out);
  return count == 1 + N_ + 2 * n_ + N_ * n_;
}

LinearFunction::LinearFunction(int n, const std::vector<double>& coefficients,
                               const std::vector<std::vector<int>>& exponents)
    : Function(n), coefficients_(coefficients) {
  variables_.resize(coefficients_.size());
  for (size_t t = 0; t < coefficients_.size() && t < exponents.size(); ++t) {
    for (int i = 0; i < n && i < static_cast<int>(exponents[t].size()); ++i) {
      if (exponents[t][i] > 0) variables_[t].push_back({i, exponents[t][i]});
    }
  }
}

double LinearFunction::termValue(const double* x, int t) {
  double v = coefficients_[t];
  for (const Variable& var : variables_[t]) {
    for (int e = 0; e < var.exponent; ++e) v *= x[var.index];
  }
  return v;
}

double LinearFunction::value(const double* x) {
  double sum = 0.0;
  for (int t = 0; t < termCount(); ++t) sum += termValue(x, t);
  return sum;
}

bool LinearFunction::copyParameters(int count, double* out) {
  std::copy(coefficients_.begin(), coefficients_.end(), out);
  return count == termCount();
}

MyFunction::MyFunction(const std::vector<DesignParameter*>& designParameters)
    : designParameters_(designParameters),
      n_(static_cast<int>(designParameters.size())),
      buffer_(designParameters.size()) {}

MyFunction::~MyFunction() { delete function_; }

double MyFunction::evaluate() {
  for (int j = 0; j < n_; ++j) buffer_[j] = designParameters_[j]->value();
  return function_->value(buffer_.data());
}

MyLinearFunction::MyLinearFunction(const std::vector<DesignParameter*>& designParameters, double c0,
                                   const std::vector<double>& linear,
                                   const std::vector<std::vector<double>>& quadratic)
    : MyFunction(designParameters) {
  std::vector<double> coefficients;
  std::vector<std::vector<int>> exponents;
  auto addTerm = [&](double a, int i, int j) {
    coefficients.push_back(a);
    std::vector<int> e(n_, 0);
    if (i >= 0) ++e[i];
    if (j >= 0) ++e[j];
    exponents.push_back(std::move(e));
  };
  if (c0 != 0.0) addTerm(c0, -1, -1);  // a NaN is not zero and stays a term
  for (int k = 0; k < n_ && k < static_cast<int>(linear.size()); ++k) {
    if (linear[k] != 0.0) addTerm(linear[k], k, -1);
  }
  for (int l = 0; l < n_ && l < static_cast<int>(quadratic.size()); ++l) {
    const std::vector<double>& row = quadratic[l];
    for (int m = 0; m <= l && m < static_cast<int>(row.size()); ++m) {
      if (row[m] != 0.0) addTerm(row[m], l, m);
    }
  }
  function_ = new LinearFunction(n_, coefficients, exponents);
}

MyKrigingFunction::MyKrigingFunction(const std::vector<DesignParameter*>& designParameters, int N, double c0,
                                     const std::vector<double>& c, const std::vector<double>& theta,
                                     const std::vector<double>& p, const std::vector<double>& points)
    : MyKrigingFunction(designParameters, N, c0, c, theta, p, std::make_shared<const std::vector<double>>(points)) {}

MyKrigingFunction::MyKrigingFunction(const std::vector<DesignParameter*>& designParameters, int N, double c0,
                                     const std::vector<double>& c, const std::vector<double>& theta,
                                     const std::vector<double>& p,
                                     std::shared_ptr<const std::vector<double>> points)
    : MyFunction(designParameters) {
  // Shapes are made to fit so the function never reads past what it was given.
  N = std::max(0, std::min<int>(N, static_cast<int>(c.size())));
  std::vector<double> t(n_, 0.0), q(n_, 1.0);
  for (int j = 0; j < n_; ++j) {
    if (j < static_cast<int>(theta.size())) t[j] = theta[j];
    if (j < static_cast<int>(p.size())) q[j] = p[j];
  }
  function_ = new KrigingFunction(n_, N, c0, c.data(), t.data(), q.data(), std::move(points));
}

}  // namespace plenaro
