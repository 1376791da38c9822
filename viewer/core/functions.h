// Response functions of the viewer: degree-two polynomials and kriging models, and the
// adaptors that evaluate them at the current values of the design parameters.
// Evaluation allocates nothing; every vector exists from construction.
#pragma once

#include <memory>
#include <vector>

namespace plenaro {

class DesignParameter;

/// A real function of n reals.
class Function {
 public:
  explicit Function(int n) : n_(n), work1_(n), work2_(n) {}
  virtual ~Function() = default;
  /// The value at x (n reals in design-parameter order).
  virtual double value(const double* x) = 0;
  /// The value at x with h added to component i.
  virtual double shiftedValue(const double* x, double h, int i);
  /// A vector of n zeros (the function's own work vector).
  virtual double* zeroVector();
  /// Writes all parameters into out; true when count equals their number.
  virtual bool copyParameters(int count, double* out) = 0;
  /// Values on a grid through x: component a takes each of the nx values xa, component b
  /// each of the ny values yb, the others keep their values in x; out[i * ny + j] is the
  /// value at (xa[i], yb[j]), equal to value() there up to rounding. Changes nothing in the
  /// function, so several threads may call it at once. The base evaluates point by point.
  virtual void gridValues(const double* x, int a, const double* xa, int nx, int b, const double* yb, int ny,
                          double* out);
  int size() const { return n_; }

 protected:
  int n_;
  std::vector<double> work1_;
  std::vector<double> work2_;
};

/// A function defined through N experiment points of n coordinates each.
class NonParametricFunction : public virtual Function {
 public:
  /// Copies N rows of n reals from the row-major table points.
  NonParametricFunction(int n, int N, const double* points);
  /// Shares a table that nobody changes any more; N is cut to the rows it holds.
  NonParametricFunction(int n, int N, std::shared_ptr<const std::vector<double>> points);

 protected:
  /// Row i of the table.
  const double* point(int i) const { return points_->data() + static_cast<size_t>(i) * n_; }
  int N_;
  std::shared_ptr<const std::vector<double>> points_;  // at least N x n, row-major
};

/// f(x) = C_0 + sum_i C_i exp(-sum_j theta_j |x_j - X_ij|^P_j).
class KrigingFunction : public NonParametricFunction {
 public:
  KrigingFunction(int n, int N, double c0, const double* c, const double* theta, const double* p,
                  const double* points);
  /// The same over a shared, unchanging table of experiment points.
  KrigingFunction(int n, int N, double c0, const double* c, const double* theta, const double* p,
                  std::shared_ptr<const std::vector<double>> points);
  double value(const double* x) override;
  /// Factorised: the exponent of every point splits into the part of a, the part of b and
  /// the rest, so the grid costs N (nx + ny) powers and exponentials and one product of an
  /// nx x N and an N x ny table, summed over the points in the order value() sums them.
  void gridValues(const double* x, int a, const double* xa, int nx, int b, const double* yb, int ny,
                  double* out) override;
  /// C_0, C_1..C_N, -ln theta_j, P_j, then the points row by row.
  bool copyParameters(int count, double* out) override;

 private:
  double c0_;
  std::vector<double> c_;
  std::vector<double> theta_;
  std::vector<double> p_;
};

/// A sum of terms a_t * prod x_i^e_i.
class LinearFunction : public virtual Function {
 public:
  /// exponents holds one row of n exponents per term; only non-zero exponents are kept.
  LinearFunction(int n, const std::vector<double>& coefficients,
                 const std::vector<std::vector<int>>& exponents);
  /// a_t times the product of its variables, powers by repeated multiplication.
  virtual double termValue(const double* x, int t);
  double value(const double* x) override;
  /// The T coefficients in term order.
  bool copyParameters(int count, double* out) override;
  int termCount() const { return static_cast<int>(coefficients_.size()); }

 private:
  struct Variable {
    int index;
    int exponent;
  };
  std::vector<double> coefficients_;
  std::vector<std::vector<Variable>> variables_;
};

/// Evaluates a function at the current values of the model's design parameters.
class MyFunction {
 public:
  virtual ~MyFunction();
  /// Reads every design value, then returns the function's value there.
  virtual double evaluate();
  /// The function over a grid of the design parameters px (values xs) and py (values ys),
  /// the others at their current values; out gets xs.size() x ys.size() values, one row per
  /// x. The parameters keep their values. False (out untouched) when px or py is not one of
  /// the function's design parameters or both are the same.
  bool sampleGrid(const DesignParameter* px, const std::vector<double>& xs, const DesignParameter* py,
                  const std::vector<double>& ys, std::vector<double>& out);
  Function* function() const { return function_; }

 protected:
  explicit MyFunction(const std::vector<DesignParameter*>& designParameters);
  std::vector<DesignParameter*> designParameters_;
  Function* function_ = nullptr;
  int n_;
  std::vector<double> buffer_;
};

/// f(x) = c_0 + sum_k b_k x_k + sum_l sum_(m<=l) a_lm x_l x_m; zero coefficients are dropped.
class MyLinearFunction : public MyFunction {
 public:
  /// linear in design-id order; quadratic rows indexed by design id (rows may be short or empty).
  /// Entries past the number of design parameters are ignored.
  MyLinearFunction(const std::vector<DesignParameter*>& designParameters, double c0,
                   const std::vector<double>& linear, const std::vector<std::vector<double>>& quadratic);
};

/// A kriging model over N experiment points; theta and p hold one value per design parameter.
class MyKrigingFunction : public MyFunction {
 public:
  /// c holds N values and points N x n row-major values; missing theta/p entries count as no influence.
  MyKrigingFunction(const std::vector<DesignParameter*>& designParameters, int N, double c0,
                    const std::vector<double>& c, const std::vector<double>& theta,
                    const std::vector<double>& p, const std::vector<double>& points);
  /// The same over a table shared by every kriging model of a file (it is read once).
  MyKrigingFunction(const std::vector<DesignParameter*>& designParameters, int N, double c0,
                    const std::vector<double>& c, const std::vector<double>& theta,
                    const std::vector<double>& p, std::shared_ptr<const std::vector<double>> points);
};

}  // namespace plenaro
