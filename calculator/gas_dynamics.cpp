#include "calculator/gas_dynamics.h"

#include <cmath>

namespace numaro::gd {
namespace {

// (k−1)·0.5·L² + 1, the denominator of T and the base of P, E and q.
double stagnation_base(double l, double k) { return (k - 1.0) * 0.5 * l * l + 1.0; }

}  // namespace

double temperature_ratio(double l, double k) { return 1.0 / stagnation_base(l, k); }
double pressure_ratio(double l, double k) { return 1.0 / std::pow(stagnation_base(l, k), k / (k - 1.0)); }
double density_ratio(double l, double k) { return 1.0 / std::pow(stagnation_base(l, k), 1.0 / (k - 1.0)); }

double area_ratio(double l, double k) {
  const double b = stagnation_base(l, k) * (2.0 / (k + 1.0));
  const double e = -(k + 1.0) * 0.5 / (k - 1.0);
  return 1.0 / (std::pow(b, e) * l);
}

double sound_ratio(double l, double k) { return std::sqrt(1.0 - (k - 1.0) / (k + 1.0) * l * l); }

double y(double l, double k) {
  return std::pow((k + 1.0) * 0.5, 1.0 / (k - 1.0)) * l / (1.0 - (k - 1.0) / (k + 1.0) * l * l);
}

double z(double l) { return 1.0 / l + l; }

// The shown text read left to right: q(L) divided by ((k+1)/2)^n and L again, which is e1
// up to rounding, then times e2. The steps stay as they are so the bits do.
double recovery(double l, double k) {
  const double n = 1.0 / (k - 1.0);
  const double e1 = std::pow(1.0 - (k - 1.0) / (k + 1.0) * l * l, n);
  const double c = std::pow((k + 1.0) * 0.5, n);
  const double q = e1 * (c * l);
  const double r = q / c / l;
  const double e2 = std::pow(1.0 - (k - 1.0) / (k + 1.0) / l / l, n);
  return e2 * r;
}

double l_from_temperature_ratio(double t, double k) { return std::sqrt((1.0 / t - 1.0) * 2.0 / (k - 1.0)); }
double l_from_pressure_ratio(double p, double k) {
  return std::sqrt((std::pow(1.0 / p, (k - 1.0) / k) - 1.0) * 2.0 / (k - 1.0));
}
double l_from_density_ratio(double e, double k) {
  return std::sqrt((std::pow(1.0 / e, k - 1.0) - 1.0) * 2.0 / (k - 1.0));
}

double mach_from_lambda(double l, double k) {
  return std::sqrt(2.0 * l * l / ((k + 1.0) - (k - 1.0) * l * l));
}
double lambda_from_mach(double m, double k) {
  return std::sqrt((k + 1.0) * m * m / (2.0 + (k - 1.0) * m * m));
}

}  // namespace numaro::gd
