// Polynomial response models of the design parameters: the stepwise regression's quadratic
// models and the linear functions of design constraints; each writes its block of the model file.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "numerics/function.h"

namespace ZOR {

/// x^e of a monomial's factor: a zero exponent contributes 1 without computing a power (also
/// for a zero base).
inline double MonomialPower(double x, int e) { return e == 0 ? 1.0 : std::pow(x, e); }

/// Sum of terms c_k * prod_j x_j^e_kj.
class Polynomial : public CMFunctionAndGradient {
 public:
  /// Terms from exponent rows (one exponent per design parameter) and coefficients, in the order given;
  /// std::out_of_range without rows.
  Polynomial(const std::vector<std::vector<int>>& exponents, const std::vector<double>& coefficients);
  using FunctionAndGradient::gradient;
  using FunctionAndGradient::value;
  using FunctionAndGradient::valueAndGradient;
  double value(const std::vector<double>& x) override;
  void gradient(const std::vector<double>& x, std::vector<double>& g) override;
  double valueAndGradient(const std::vector<double>& x, std::vector<double>& g) override;
  /// Writes the constant, linear and quadratic terms as the model file's polynomial block.
  void write(ZORWriter& writer, std::vector<std::string> names) override;
  /// Coefficient of the first all-zero exponent row; 0 when none.
  virtual double constantTerm();
  /// Coefficient of x_i alone; 0 when none.
  virtual double linearCoefficient(int i);
  /// Coefficient of x_i^2 (i == j) or x_i x_j; symmetric; 0 when none.
  virtual double quadraticCoefficient(int i, int j);
  /// False when a term of degree above 1 has a non-zero (or NaN) coefficient.
  virtual bool isLinear();

  const std::vector<std::vector<int>>& exponents() const { return exponents_; }
  const std::vector<double>& coefficients() const { return coefficients_; }

 protected:
  Polynomial() = default;
  std::vector<std::vector<int>> exponents_;
  std::vector<double> coefficients_;
};

/// First-degree terms, optionally a constant (stored last).
class LinearPolynomial : public Polynomial {
 public:
  explicit LinearPolynomial(const std::vector<double>& coefficients);
  LinearPolynomial(double constant, const std::vector<double>& coefficients);
  double linearCoefficient(int i) override;
};

}  // namespace ZOR
