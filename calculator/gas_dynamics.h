// Gas-dynamic functions of the velocity coefficient λ = V / a*, with k the ratio
// of specific heats. They are the isentropic and normal-shock relations of the
// Mach-number form rewritten through M² = 2λ² / ((k+1) − (k−1)λ²).
#pragma once

namespace numaro::gd {

/// τ(λ) = T/T0 = 1 − (k−1)/(k+1)·λ².
double tau(double lambda, double k);
/// π(λ) = p/p0 = τ^(k/(k−1)).
double pi(double lambda, double k);
/// ε(λ) = ρ/ρ0 = τ^(1/(k−1)).
double epsilon(double lambda, double k);
/// q(λ) = A*/A = ((k+1)/2)^(1/(k−1))·λ·ε(λ); 1 at λ = 1.
double q(double lambda, double k);
/// a/a0 = sqrt(τ).
double sound_ratio(double lambda, double k);
/// y(λ) = q/π = ((k+1)/2)^(1/(k−1))·λ/τ.
double y(double lambda, double k);
/// z(λ) = λ + 1/λ.
double z(double lambda);
/// σ(λ) = p02/p01 across a normal shock with upstream λ: q(λ)/q(1/λ); 1 at λ = 1.
double recovery(double lambda, double k);

/// The inverses on the subsonic branch.
double lambda_from_tau(double t, double k);
double lambda_from_pi(double p, double k);
double lambda_from_epsilon(double e, double k);

double mach_from_lambda(double lambda, double k);
double lambda_from_mach(double mach, double k);

}  // namespace numaro::gd
