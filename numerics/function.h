// The calling interface of every scalar function of several variables in the numerics:
// value and gradient in three argument forms (raw array, vector, n x 1 matrix), so that a
// concrete function implements one form only; plus a view of a function in scaled variables.
// Subclasses that override one overload of value or valueAndGradient bring the others back
// with using-declarations.
#pragma once
#include <string>
#include <vector>

#include "numerics/matrix.h"
#include "numerics/variable_scaler.h"

class ZORWriter;

namespace ZOR {

/// A scalar function of dimension() variables.
class Function {
 public:
  explicit Function(int dimension = 0) : dimension_(dimension) {}
  virtual ~Function() = default;
  /// Value at x[0..n-1].
  virtual double value(const double* x);
  /// Value at x.
  virtual double value(const std::vector<double>& x) = 0;
  /// Value with x[i] moved by h; x is left bit-for-bit as it was. valueAtX may serve incremental updates.
  virtual double valueAfterStep(double* x, double valueAtX, double h, int i);
  /// Value at a copy of x with element i moved by h (std::out_of_range when i is not below x's size).
  virtual double valueAfterStep(const std::vector<double>& x, double valueAtX, double h, int i);
  /// Number of variables.
  virtual int dimension() { return dimension_; }

 protected:
  int dimension_;
};

/// A function that also gives its gradient; concrete classes override at least one valueAndGradient.
class FunctionAndGradient : public Function {
 public:
  explicit FunctionAndGradient(int dimension = 0) : Function(dimension) {}
  using Function::value;
  /// Value at x through the vector valueAndGradient.
  double value(const std::vector<double>& x) override;
  /// Value at an n x 1 matrix through the matrix valueAndGradient.
  virtual double value(const Matrix& x);
  /// Gradient at x written into g.
  virtual void gradient(const std::vector<double>& x, std::vector<double>& g);
  /// Value at x; g (n x 1) receives the gradient.
  virtual double valueAndGradient(const Matrix& x, Matrix& g);
  /// Value at x; g (at least n entries) receives the gradient (std::out_of_range when x or g is short).
  virtual double valueAndGradient(const std::vector<double>& x, std::vector<double>& g);
};

/// A compact model of a response: a function that can write its block of the model file.
class CMFunctionAndGradient : public FunctionAndGradient {
 public:
  explicit CMFunctionAndGradient(int dimension = 0) : FunctionAndGradient(dimension) {}
  /// Writes the model's block through the writer; names are the padded design-parameter names.
  virtual void write(ZORWriter& writer, std::vector<std::string> names) = 0;
};

/// A function presented in scaled variables, its value and gradient multiplied by a factor
/// (-1 turns a minimisation into a maximisation). Holds neither the function nor the scaler.
class ScaledFunction : public FunctionAndGradient {
 public:
  ScaledFunction(FunctionAndGradient* f, const VariableScaler* scaler, double factor);
  using FunctionAndGradient::value;
  using FunctionAndGradient::valueAndGradient;
  double valueAndGradient(const Matrix& y, Matrix& g) override;

 private:
  const VariableScaler* scaler_;
  FunctionAndGradient* function_;
  double factor_;
};

}  // namespace ZOR
