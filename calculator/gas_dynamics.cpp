#include "calculator/gas_dynamics.h"

#include <cmath>

namespace numaro::gd {

double tau(double l, double k) { return 1.0 - (k - 1.0) / (k + 1.0) * l * l; }
double pi(double l, double k) { return std::pow(tau(l, k), k / (k - 1.0)); }
double epsilon(double l, double k) { return std::pow(tau(l, k), 1.0 / (k - 1.0)); }
double q(double l, double k) { return std::pow((k + 1.0) / 2.0, 1.0 / (k - 1.0)) * l * epsilon(l, k); }
double sound_ratio(double l, double k) { return std::sqrt(tau(l, k)); }
double y(double l, double k) { return std::pow((k + 1.0) / 2.0, 1.0 / (k - 1.0)) * l / tau(l, k); }
double z(double l) { return l + 1.0 / l; }
double recovery(double l, double k) { return q(l, k) / q(1.0 / l, k); }

double lambda_from_tau(double t, double k) { return std::sqrt((1.0 - t) * (k + 1.0) / (k - 1.0)); }
double lambda_from_pi(double p, double k) { return lambda_from_tau(std::pow(p, (k - 1.0) / k), k); }
double lambda_from_epsilon(double e, double k) { return lambda_from_tau(std::pow(e, k - 1.0), k); }

double mach_from_lambda(double l, double k) {
  return std::sqrt(2.0 * l * l / ((k + 1.0) - (k - 1.0) * l * l));
}
double lambda_from_mach(double m, double k) {
  return std::sqrt((k + 1.0) * m * m / (2.0 + (k - 1.0) * m * m));
}

}  // namespace numaro::gd
