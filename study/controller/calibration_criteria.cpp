/*
 * Reduces a measured and a simulated set of transient curves to two error numbers.
 * ComputeFitErrors takes one ordinate at a time: MergeCurves applies LogRatioDistance at the
 * abscissas of both curves, and IntegrateTrapezoid sums the result up to the extent. Errors, names
 * and weights share one order, and TrimCalibrationCriteria cuts an objective to the same count.
 */
#include "study/controller/calibration_criteria.h"

#include <algorithm>
#include <cmath>

#include "study/rsm/zor_optimization.h"

namespace {
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr std::size_t kCriteriaCount = 2;
}  // namespace

// The floor of 1.0 makes the tolerance absolute near zero: 1e-17 equals 0, while at 1e6 two values
// may differ by about 2.2e-10.
bool AlmostEqual(double a, double b) {
  return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1.0}) * kEpsilon;
}

double LogRatioDistance(double a, double b) {
  if (AlmostEqual(a, b)) return 0.0;
  // Two zeros have already left through the equality test, so neither logarithm of a single
  // ordinate is taken of 0.
  if (AlmostEqual(a, 0.0)) return std::log(std::fabs(b));
  if (AlmostEqual(b, 0.0)) return std::log(std::fabs(a));
  if ((a < 0) == (b < 0)) return std::fabs(std::log(a / b));
  return std::fabs(std::log(std::fabs(a * b)));
}

double InterpolateClamped(double x, std::pair<double, double> p, std::pair<double, double> q) {
  // With equal abscissas lo is q and hi is p; one of the end tests then catches x, so the slope is
  // not divided by zero.
  const auto& lo = p.first < q.first ? p : q;
  const auto& hi = p.first < q.first ? q : p;
  if (x < lo.first || AlmostEqual(x, lo.first)) return lo.second;
  if (x > hi.first || AlmostEqual(x, hi.first)) return hi.second;
  return (q.second - p.second) / (q.first - p.first) * (x - p.first) + p.second;
}

// Both abscissa arrays must ascend. For xa {0, 2}, ya {1, 3}, xb {1}, yb {2} the result has
// abscissas 0, 1, 2 and values f(1, 2), f(2, 2), f(3, 2).
MergedCurve MergeCurves(const znq_shared_array<double>& xa, const znq_shared_array<double>& ya,
                        const znq_shared_array<double>& xb, const znq_shared_array<double>& yb,
                        DistanceFunction f) {
  MergedCurve out;
  const std::size_t na = std::min(xa.size(), ya.size()), nb = std::min(xb.size(), yb.size());
  if (na == 0 || nb == 0 || !f) return out;
  out.values.reserve(std::max(na, nb));
  out.abscissas.reserve(std::max(na, nb));
  // Starting from each curve's own first point holds its first ordinate for abscissas before it
  // begins.
  std::pair<double, double> prevA{xa[0], ya[0]}, prevB{xb[0], yb[0]};
  std::size_t j = 0, i = 0;
  while (j < na && i < nb) {
    const double x1 = xa[j], x2 = xb[i];
    if (AlmostEqual(x1, x2)) {
      out.abscissas.push_back(x1);
      out.values.push_back(f(ya[j], yb[i]));
      prevA = {x1, ya[j]};
      prevB = {x2, yb[i]};
      ++i;
      ++j;
    } else if (x2 > x1) {
      out.abscissas.push_back(x1);
      out.values.push_back(f(ya[j], InterpolateClamped(x1, prevB, {x2, yb[i]})));
      prevA = {x1, ya[j]};
      ++j;
    } else {
      out.abscissas.push_back(x2);
      // The ordinate of the second curve comes first here, so f must give the same result with its
      // arguments swapped.
      out.values.push_back(f(yb[i], InterpolateClamped(x2, prevA, {x1, ya[j]})));
      prevB = {x2, yb[i]};
      ++i;
    }
  }
  for (; j < na; ++j) {
    out.abscissas.push_back(xa[j]);
    out.values.push_back(f(ya[j], yb[nb - 1]));
  }
  for (; i < nb; ++i) {
    out.abscissas.push_back(xb[i]);
    out.values.push_back(f(ya[na - 1], yb[i]));
  }
  return out;
}

double IntegrateTrapezoid(const std::vector<double>& x, const std::vector<double>& v, double lower,
                          double upper) {
  const std::size_t n = std::min(x.size(), v.size());
  if (n < 2) return 0.0;
  double sum = 0;
  // A segment that crosses a bound is dropped, not clipped: with x 0, 1, 2 and upper 1.5 only the
  // first one counts.
  for (std::size_t k = 1; k < n; ++k)
    if (lower <= x[k - 1] && x[k] <= upper) sum += (v[k - 1] + v[k]) * (x[k] - x[k - 1]) * 0.5;
  return sum;
}

std::vector<double> ComputeFitErrors(const TransientCurves& measured, const TransientCurves& experiment,
                                     double extent) {
  std::vector<double> errors(kCriteriaCount, 0.0);
  if (measured.size() < 5 || experiment.size() < 5) return errors;
  // Same order as the names and weights: array 4 gives Integral Cth, array 3 Integral S.
  const int ordinates[kCriteriaCount] = {4, 3};
  for (std::size_t c = 0; c < kCriteriaCount; ++c) {
    const MergedCurve merged = MergeCurves(measured[2], measured[ordinates[c]], experiment[2],
                                           experiment[ordinates[c]], &LogRatioDistance);
    errors[c] = IntegrateTrapezoid(merged.abscissas, merged.values, 0.0, extent);
  }
  return errors;
}

const std::vector<std::string>& GetIntegralStructureFunctionNames() {
  static const std::vector<std::string> names{"Integral Cth", "Integral S"};
  return names;
}

const std::vector<double>& GetIntegralStructureFunctionWeights() {
  static const std::vector<double> weights{1.0, 0.1};
  return weights;
}

void TrimCalibrationCriteria(objective_and_constraints& objective) {
  // The objective keeps one weight and one target per criterion; its constraints one weight each.
  if (objective.weights.size() <= kCriteriaCount) return;
  objective.weights.resize(kCriteriaCount);
  if (objective.targets.size() > kCriteriaCount) objective.targets.resize(kCriteriaCount);
  for (auto& c : objective.constraints)
    if (c.weights.size() > kCriteriaCount) c.weights.resize(kCriteriaCount);
}
