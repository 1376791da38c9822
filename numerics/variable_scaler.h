// Affine maps of design variables onto [0, 1] and back, one per variable. A variable whose
// range is practically zero is fixed: every map passes it through unchanged.
#pragma once
#include <vector>

#include "numerics/matrix.h"

/// Scales variables to the unit box from bounds or from the spread of a set of runs.
class VariableScaler {
 public:
  /// Scaling off: every map is the identity.
  VariableScaler();
  /// From bounds of n variables.
  VariableScaler(const std::vector<double>& lower, const std::vector<double>& upper);
  /// From runs: the bounds are the smallest and largest value of each variable over the runs.
  explicit VariableScaler(const std::vector<std::vector<double>>& runs);

  /// (x - lower) / range per variable, as an n x 1 matrix.
  ZOR::Matrix toScaled(const std::vector<double>& x) const;
  ZOR::Matrix toScaled(const ZOR::Matrix& x) const;
  /// range * y + lower per variable.
  ZOR::Matrix toOriginal(const ZOR::Matrix& y) const;
  /// A gradient in original variables turned into one in scaled variables.
  ZOR::Matrix gradientToScaled(const ZOR::Matrix& g) const;
  /// Scales column i of m (one column per variable) in place.
  void scaleColumns(ZOR::Matrix& m) const;

  bool isOff() const { return off_; }
  int size() const { return n_; }
  /// True when variable i has a range below 1e-16.
  bool isFixed(int i) const { return !off_ && fixed_[i] != 0; }
  double lower(int i) const { return lower_(i, 0); }
  double upper(int i) const { return upper_(i, 0); }
  double range(int i) const { return range_(i, 0); }

 private:
  void computeRanges();

  ZOR::Matrix lower_, upper_, range_;
  int n_ = 0;
  bool off_ = true;
  std::vector<int> fixed_;
};
