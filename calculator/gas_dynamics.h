// Gas-dynamic functions of the catalogue, with L the value of "_L" and k the ratio
// of specific heats. T, P, E and q are the isentropic ratios of the Mach-number form
// with L in the Mach number's place; A, Y and Z are velocity-coefficient forms. Each
// computes its closed form in the order written, so a result outside a function's
// domain (k = 1, L = 0, a ratio above 1) is whatever that arithmetic gives.
#pragma once

namespace numaro::gd {

/// T = 1 / ((k−1)·0.5·L² + 1): the temperature ratio T/T0.
double temperature_ratio(double l, double k);
/// P = 1 / ((k−1)·0.5·L² + 1)^(k/(k−1)): the pressure ratio p/p0.
double pressure_ratio(double l, double k);
/// E = 1 / ((k−1)·0.5·L² + 1)^(1/(k−1)): the density ratio ρ/ρ0.
double density_ratio(double l, double k);
/// q = 1 / (B^e · L), B = ((k−1)·0.5·L² + 1)·(2/(k+1)), e = −(k+1)·0.5/(k−1): the area
/// ratio A/A*, the reciprocal of the mass-flow function; 1 at L = 1.
double area_ratio(double l, double k);
/// A = sqrt(1 − (k−1)/(k+1)·L²): the sound-speed ratio a/a0.
double sound_ratio(double l, double k);
/// Y = ((k+1)·0.5)^(1/(k−1)) · L / (1 − (k−1)/(k+1)·L²).
double y(double l, double k);
/// Z = 1/L + L.
double z(double l);
/// The pressure recovery coefficient e1·e2, e1 = (1 − (k−1)/(k+1)·L²)^n and
/// e2 = (1 − (k−1)/(k+1)/L²)^n with n = 1/(k−1), in the steps of its shown text.
double recovery(double l, double k);

/// The inverses: the L whose ratio is the one given. A ratio in (0, 1] has one; above 1
/// the radicand is negative (NaN), at 0 L is infinite.
double l_from_temperature_ratio(double t, double k);
double l_from_pressure_ratio(double p, double k);
double l_from_density_ratio(double e, double k);

/// The velocity coefficient λ = V/a* of a Mach number and back.
double mach_from_lambda(double lambda, double k);
double lambda_from_mach(double mach, double k);

}  // namespace numaro::gd
