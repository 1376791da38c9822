#include "numerics/variable_scaler.h"

#include <algorithm>

VariableScaler::VariableScaler() = default;

VariableScaler::VariableScaler(const std::vector<double>& lower, const std::vector<double>& upper)
    : lower_(lower),
      upper_(static_cast<int>(lower.size()), upper),
      n_(static_cast<int>(lower.size())),
      off_(false) {
  computeRanges();
}

VariableScaler::VariableScaler(const std::vector<std::vector<double>>& runs) : off_(false) {
  n_ = runs.empty() ? 0 : static_cast<int>(runs[0].size());
  lower_ = ZOR::Matrix(n_, 1);
  upper_ = ZOR::Matrix(n_, 1);
  for (int i = 0; i < n_; ++i) {
    double lo = runs[0][i], hi = runs[0][i];
    for (const std::vector<double>& run : runs) {
      lo = std::min(lo, run[i]);
      hi = std::max(hi, run[i]);
    }
    lower_(i, 0) = lo;
    upper_(i, 0) = hi;
  }
  computeRanges();
}

void VariableScaler::computeRanges() {
  range_ = upper_ - lower_;
  fixed_.assign(n_, 0);
  for (int i = 0; i < n_; ++i) fixed_[i] = range_(i, 0) < 1e-16 ? 1 : 0;
}

ZOR::Matrix VariableScaler::toScaled(const std::vector<double>& x) const { return toScaled(ZOR::Matrix(x)); }

ZOR::Matrix VariableScaler::toScaled(const ZOR::Matrix& x) const {
  ZOR::Matrix y(x);
  if (off_) return y;
  for (int i = 0; i < n_; ++i)
    if (!fixed_[i]) y(i, 0) = (x(i, 0) - lower_(i, 0)) / range_(i, 0);
  return y;
}

ZOR::Matrix VariableScaler::toOriginal(const ZOR::Matrix& y) const {
  ZOR::Matrix x(y);
  if (off_) return x;
  for (int i = 0; i < n_; ++i)
    if (!fixed_[i]) x(i, 0) = range_(i, 0) * y(i, 0) + lower_(i, 0);
  return x;
}

ZOR::Matrix VariableScaler::gradientToScaled(const ZOR::Matrix& g) const {
  ZOR::Matrix s(g);
  if (off_) return s;
  for (int i = 0; i < n_; ++i)
    if (!fixed_[i]) s(i, 0) = g(i, 0) * range_(i, 0);
  return s;
}

void VariableScaler::scaleColumns(ZOR::Matrix& m) const {
  if (off_) return;
  for (int i = 0; i < n_ && i < m.cols(); ++i) {
    if (fixed_[i]) continue;
    for (int r = 0; r < m.rows(); ++r) m(r, i) = (m(r, i) - lower_(i, 0)) / range_(i, 0);
  }
}
