// How far an experiment's structure function lies from the measured one: a tolerant float
// comparison, a pointwise log-ratio distance, the merge of two sampled curves onto one
// abscissa, a trapezoidal integral between bounds and the two calibration criteria.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "study/controller/calibration_transient.h"

struct objective_and_constraints;

/// |a - b| <= max(|a|, |b|, 1) * the double machine epsilon.
bool AlmostEqual(double a, double b);
/// 0 for equal ordinates; log|b| (or log|a|) when the other is 0 (negative below 1, intended);
/// |log(a / b)| for equal signs; |log|a b|| for opposite signs.
double LogRatioDistance(double a, double b);
/// The ordinate at x on the line through p and q, held at the ends outside [lo, hi].
double InterpolateClamped(double x, std::pair<double, double> p, std::pair<double, double> q);

using DistanceFunction = double (*)(double, double);
/// Both curves on the union of their abscissas, each value f(ordinate of one, the other's
/// ordinate there). Empty when either curve has no point.
struct MergedCurve {
  std::vector<double> values;
  std::vector<double> abscissas;
};
MergedCurve MergeCurves(const znq_shared_array<double>& xa, const znq_shared_array<double>& ya,
                        const znq_shared_array<double>& xb, const znq_shared_array<double>& yb,
                        DistanceFunction f);
/// The trapezoids of the segments lying wholly within [lower, upper].
double IntegrateTrapezoid(const std::vector<double>& x, const std::vector<double>& v, double lower,
                          double upper);
/// {Integral Cth, Integral S} of the distance between measured and experiment curves over
/// [0, extent]; zeros when either side lacks its structure-function arrays.
std::vector<double> ComputeFitErrors(const TransientCurves& measured, const TransientCurves& experiment,
                                     double extent);

/// {"Integral Cth", "Integral S"}.
const std::vector<std::string>& GetIntegralStructureFunctionNames();
/// {1.0, 0.1}.
const std::vector<double>& GetIntegralStructureFunctionWeights();
inline const std::vector<double>& GetCalibrationCriteriaWeights() {
  return GetIntegralStructureFunctionWeights();
}
/// Cuts an objective with more than two criteria down to the two calibration criteria.
void TrimCalibrationCriteria(objective_and_constraints& objective);
