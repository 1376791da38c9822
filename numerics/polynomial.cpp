/*
 * Evaluates a polynomial kept as parallel lists of exponent rows and coefficients, differentiates
 * it term by term and prints it as text. Evaluation sums over all rows, while the coefficient
 * lookups answer from the first row that matches, so both agree only when no exponent row is
 * repeated. The text block is built from those virtual lookups, so an override in a derived class
 * also shapes what is written.
 */
#include "numerics/polynomial.h"

#include <cmath>
#include <stdexcept>

#include "numerics/text_writer.h"

namespace ZOR {

namespace {
constexpr int kNumberWidth = 30;
constexpr int kDecimals = 15;
}  // namespace

// The first row sets the dimension; the other rows need as many entries, and each row needs a
// coefficient, since later loops index them unchecked.
Polynomial::Polynomial(const std::vector<std::vector<int>>& exponents,
                       const std::vector<double>& coefficients)
    : CMFunctionAndGradient(static_cast<int>(exponents.at(0).size())),
      exponents_(exponents),
      coefficients_(coefficients) {}

double Polynomial::value(const std::vector<double>& x) {
  const int n = dimension();
  // Surplus values are ignored; only too few are refused.
  if (static_cast<int>(x.size()) < n)
    throw std::out_of_range("Polynomial::value: fewer values than parameters");
  double sum = 0.0;
  for (size_t k = 0; k < exponents_.size(); ++k) {
    double term = coefficients_[k];
    for (int j = 0; j < n; ++j) term *= MonomialPower(x[j], exponents_[k][j]);
    sum += term;
  }
  return sum;
}

// For 3 * x0^2 * x1 at (2, 5) this gives 3 * 2 * 2 * 5 = 60 and 3 * 1 * 1 * 4 = 12.
void Polynomial::gradient(const std::vector<double>& x, std::vector<double>& g) {
  const int n = dimension();
  if (static_cast<int>(x.size()) < n)
    throw std::out_of_range("Polynomial::gradient: fewer values than parameters");
  g.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (size_t k = 0; k < exponents_.size(); ++k) {
      const int e = exponents_[k][i];
      // A term without x_i has no share in this derivative.
      if (e == 0) continue;
      double term = coefficients_[k] * e * MonomialPower(x[i], e - 1 > 0 ? e - 1 : 0);
      for (int j = 0; j < n; ++j)
        if (j != i) term *= MonomialPower(x[j], exponents_[k][j]);
      sum += term;
    }
    g[i] = sum;
  }
}

double Polynomial::valueAndGradient(const std::vector<double>& x, std::vector<double>& g) {
  const double v = value(x);
  gradient(x, g);
  return v;
}

double Polynomial::constantTerm() {
  for (size_t k = 0; k < exponents_.size(); ++k) {
    bool all_zero = true;
    for (int e : exponents_[k]) all_zero = all_zero && e == 0;
    if (all_zero) return coefficients_[k];
  }
  return 0.0;
}

double Polynomial::linearCoefficient(int i) {
  for (size_t k = 0; k < exponents_.size(); ++k) {
    bool match = true;
    for (int j = 0; j < dimension() && match; ++j) match = exponents_[k][j] == (j == i ? 1 : 0);
    if (match) return coefficients_[k];
  }
  return 0.0;
}

double Polynomial::quadraticCoefficient(int i, int j) {
  for (size_t k = 0; k < exponents_.size(); ++k) {
    bool match = true;
    for (int m = 0; m < dimension() && match; ++m) {
      int wanted = 0;
      // A square is one exponent of 2, a mixed term two exponents of 1, so the diagonal needs its
      // own pattern.
      if (i == j) {
        wanted = m == i ? 2 : 0;
      } else {
        wanted = (m == i || m == j) ? 1 : 0;
      }
      match = exponents_[k][m] == wanted;
    }
    if (match) return coefficients_[k];
  }
  return 0.0;
}

bool Polynomial::isLinear() {
  for (size_t k = 0; k < exponents_.size(); ++k) {
    int degree = 0;
    for (int e : exponents_[k]) {
      // The sum counts mixed terms too: x0 * x1 has degree 2.
      degree += e;
      if (degree > 1) break;
    }
    if (degree > 1 && !(coefficients_[k] == 0.0)) return false;
  }
  return true;
}

void Polynomial::write(ZORWriter& writer, std::vector<std::string> names) {
  const int n = dimension();
  // Numbers keep their 30-character column even when huge, so the line's later columns stay put.
  auto number = [](double v) { return formatFixedInWidth(v, kNumberWidth, kDecimals); };
  writer.writeText("Constant term");
  writer.writeNewlines(1);
  writer.writeText(number(constantTerm()));
  writer.writeNewlines(2);
  writer.writeText("Linear terms");
  writer.writeNewlines(1);
  writer.writeText("                   Design par.                         Value");
  writer.writeNewlines(1);
  for (int i = 0; i < n; ++i) {
    writer.writeText(i < static_cast<int>(names.size()) ? names[i] : std::string());
    writer.writeText(number(linearCoefficient(i)));
    writer.writeNewlines(1);
  }
  writer.writeNewlines(1);
  writer.writeText("Quadratic terms");
  writer.writeNewlines(1);
  // Leaves room for the row labels; the columns line up when the names are 30 characters wide, as
  // they are not padded here.
  writer.writeText(std::string(30, ' '));
  for (int j = 0; j < n; ++j) writer.writeText(j < static_cast<int>(names.size()) ? names[j] : std::string());
  writer.writeNewlines(1);
  for (int i = 0; i < n; ++i) {
    writer.writeText(i < static_cast<int>(names.size()) ? names[i] : std::string());
    // Prints the full square, so a coefficient 4 of x0 * x1 appears undivided in both mirrored
    // cells.
    for (int j = 0; j < n; ++j) writer.writeText(number(quadraticCoefficient(i, j)));
    writer.writeNewlines(1);
  }
  writer.writeNewlines(2);
}

LinearPolynomial::LinearPolynomial(const std::vector<double>& coefficients) {
  const int n = static_cast<int>(coefficients.size());
  // The default base constructor leaves the dimension to be set here.
  dimension_ = n;
  for (int i = 0; i < n; ++i) {
    std::vector<int> row(n, 0);
    row[i] = 1;
    exponents_.push_back(row);
    coefficients_.push_back(coefficients[i]);
  }
}

LinearPolynomial::LinearPolynomial(double constant, const std::vector<double>& coefficients)
    : LinearPolynomial(coefficients) {
  // The constant goes last so that coefficient i still belongs to x_i.
  exponents_.push_back(std::vector<int>(dimension_, 0));
  coefficients_.push_back(constant);
}

// Row i is x_i by construction, so no search is needed; i must be below the dimension.
double LinearPolynomial::linearCoefficient(int i) { return coefficients_[i]; }

}  // namespace ZOR
