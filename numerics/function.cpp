/*
 * Lets a concrete function implement one argument form while the others convert to it by copying.
 * The vector and matrix forms of valueAndGradient call each other by default, so a class that
 * overrides neither recurses without end. ScaledFunction overrides the matrix form, and its vector
 * calls arrive there through the default.
 */
#include "numerics/function.h"

#include <stdexcept>

namespace ZOR {

double Function::value(const double* x) {
  // Reads dimension() entries, so x must point to at least that many.
  std::vector<double> v(x, x + dimension());
  return value(v);
}

double Function::valueAfterStep(double* x, double, double h, int i) {
  const double saved = x[i];
  x[i] = x[i] + h;
  const double result = value(static_cast<const double*>(x));
  // Restored from the saved copy because subtracting h can round: 1e-20 + 1 - 1 gives 0.
  x[i] = saved;
  return result;
}

double Function::valueAfterStep(const std::vector<double>& x, double, double h, int i) {
  std::vector<double> moved(x);
  moved.at(static_cast<size_t>(i)) += h;
  return value(moved);
}

double FunctionAndGradient::value(const std::vector<double>& x) {
  // The gradient is computed in full and dropped, so a value costs as much as both.
  std::vector<double> g(dimension(), 0.0);
  return valueAndGradient(x, g);
}

double FunctionAndGradient::value(const Matrix& x) {
  Matrix g(dimension(), 1);
  return valueAndGradient(x, g);
}

void FunctionAndGradient::gradient(const std::vector<double>& x, std::vector<double>& g) {
  valueAndGradient(x, g);
}

double FunctionAndGradient::valueAndGradient(const Matrix& x, Matrix& g) {
  const int n = dimension();
  std::vector<double> xv(n), gv(n, 0.0);
  for (int i = 0; i < n; ++i) xv[i] = x(i, 0);
  const double r = valueAndGradient(xv, gv);
  for (int i = 0; i < n; ++i) g(i, 0) = gv[i];
  return r;
}

double FunctionAndGradient::valueAndGradient(const std::vector<double>& x, std::vector<double>& g) {
  const int n = dimension();
  // Longer vectors pass; entries of g from n onwards stay untouched.
  if (static_cast<int>(x.size()) < n || static_cast<int>(g.size()) < n)
    throw std::out_of_range("FunctionAndGradient::valueAndGradient: argument shorter than the dimension");
  Matrix xm(n, 1), gm(n, 1);
  for (int i = 0; i < n; ++i) xm(i, 0) = x[i];
  const double r = valueAndGradient(xm, gm);
  for (int i = 0; i < n; ++i) g[i] = gm(i, 0);
  return r;
}

// f is dereferenced here, so it must not be null.
ScaledFunction::ScaledFunction(FunctionAndGradient* f, const VariableScaler* scaler, double factor)
    : FunctionAndGradient(f->dimension()), scaler_(scaler), function_(f), factor_(factor) {}

double ScaledFunction::valueAndGradient(const Matrix& y, Matrix& g) {
  Matrix x = scaler_->toOriginal(y);
  Matrix gx(dimension(), 1);
  const double v = function_->valueAndGradient(x, gx);
  Matrix gs = scaler_->gradientToScaled(gx);
  // Value and gradient take the same factor to stay consistent: with -1, value 3 and slope 2
  // become -3 and -2.
  for (int i = 0; i < dimension(); ++i) g(i, 0) = gs(i, 0) * factor_;
  return v * factor_;
}

}  // namespace ZOR
