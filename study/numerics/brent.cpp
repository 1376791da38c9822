/*
 * Minimises a one-variable function inside a bracket, using secant steps on the derivative and
 * bisection as the fallback. The bracket has to be set first; the value and slope at its inner
 * point may follow, and after those a second point that seeds the secant. The solve works on local
 * copies, so the stored bracket stays as set while the local one shrinks around the best point x.
 */
#include "study/numerics/brent.h"

#include <cmath>
#include <vector>

#include "study/numerics/zor_log.h"

namespace {
constexpr int kCat = ZOR::LogCategory::kLocalSearch;
// A zero y counts as positive, so a zero direction still gives a step: sign(0.1, 0) is 0.1.
inline double sign(double s, double y) { return y >= 0 ? std::fabs(s) : -std::fabs(s); }
}  // namespace

OneDimensionalOptimization::OneDimensionalOptimization(ZOR::FunctionAndGradient* function,
                                                       const BrentOptions* options)
    : function_(function), options_(options) {}

void OneDimensionalOptimization::setBracket(double a, double x, double b) {
  if (b - a < 0 || a > x || x > b) {
    zorPrint(kCat, "\nOneDimensionalOptimization::setBracket: bracket should have a<x<b and b-a>=tol");
    throw -1;
  }
  a_ = a;
  b_ = b;
  x_ = x;
  bracketSet_ = true;
}

// Both numbers must belong to the bracket's x, because solve_Brent takes them in place of its
// first evaluation.
void OneDimensionalOptimization::setGuessInfo(double value, double derivative) {
  if (!bracketSet_) {
    zorPrint(kCat, "\nOneDimensionalOptimization::setGuessInfo Bracket must be set first");
    throw -1;
  }
  fx_ = value;
  dx_ = derivative;
  guessSet_ = true;
}

void OneDimensionalOptimization::setSecondPointInfo(double p, double value, double derivative) {
  if (!bracketSet_ || !guessSet_) {
    zorPrint(kCat,
             "\nOneDimensionalOptimization::setSecondPointInfo Bracket and guess info must be set first");
    throw -1;
  }
  p_ = p;
  fp_ = value;
  dp_ = derivative;
  secondSet_ = true;
}

double OneDimensionalOptimization::evaluate(double u, double& derivative) {
  std::vector<double> arg{u}, slope{0.0};
  const double v = function_->valueAndGradient(arg, slope);
  derivative = slope[0];
  ++evaluations_;
  return v;
}

double OneDimensionalOptimization::solve_Brent(double& xmin) {
  if (!bracketSet_) {
    zorPrint(kCat, "\nOneDimensionalOptimization::solve_Brent: no bracket set");
    throw -1;
  }
  evaluations_ = 0;
  const double abstol = options_->absTolerance, reltol = options_->relTolerance;
  double a = a_, b = b_;
  double x = x_, fx, dx;
  double w, fw, dw, v, fv, dv;
  double e = 0.0, d = 0.0;
  if (guessSet_) {
    fx = fx_;
    dx = dx_;
  } else {
    fx = evaluate(x, dx);
    zorPrint(kCat, "\nx, fx, dx = %e,%e,%e\n", x, fx, dx);
  }
  if (guessSet_ && secondSet_) {
    w = v = p_;
    fw = fv = fp_;
    dw = dv = dp_;
    // Starts e at twice tol1, above the gate below, so a secant step can be tried in the first
    // iteration; otherwise e is 0 and the first step bisects.
    e = 2.0 * (abstol + reltol * std::fabs(x));
  } else {
    w = v = x;
    fw = fv = fx;
    dw = dv = dx;
  }
  for (int iter = 1; iter <= options_->maxIterations; ++iter) {
    const double xm = 0.5 * (a + b);
    const double tol1 = reltol * std::fabs(x) + abstol;
    const double tol2 = 2.0 * tol1;
    // Equivalent to both bracket ends lying within tol2 of x. With a = 1.00, b = 1.02, x = 1.01
    // and tol2 = 0.02, the test is 0 <= 0.01 and the search ends.
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
      xmin = x;
      return fx;
    }
    bool halve = true;
    if (std::fabs(e) > tol1) {
      // This default lands beyond b, so equal slopes, which allow no secant, fail the range test.
      double d1 = 2.0 * (b - a), d2 = d1;
      // Secant to the zero of the slope: x = 1, dx = -4, w = 0, dw = -6 gives d1 = 2, hence u1 =
      // 3.
      if (dw != dx) d1 = (w - x) * dx / (dx - dw);
      if (dv != dx) d2 = (v - x) * dx / (dx - dv);
      const double u1 = x + d1, u2 = x + d2;
      const bool ok1 = (a - u1) * (u1 - b) > 0.0 && dx * d1 <= 0.0;
      const bool ok2 = (a - u2) * (u2 - b) > 0.0 && dx * d2 <= 0.0;
      const double olde = e;
      e = d;
      if (ok1 || ok2) {
        if (ok1 && ok2)
          d = std::fabs(d1) < std::fabs(d2) ? d1 : d2;
        else
          d = ok1 ? d1 : d2;
        // A secant step must be at most half the step before last; otherwise bisection takes over,
        // which keeps the steps shrinking.
        if (std::fabs(d) <= std::fabs(0.5 * olde)) {
          halve = false;
          const double u = x + d;
          if (u - a < tol2 || b - u < tol2) d = sign(tol1, xm - x);
        }
      }
    }
    if (halve) {
      // The slope's sign picks the downhill side, and the step goes halfway to that end.
      e = dx >= 0.0 ? a - x : b - x;
      d = 0.5 * e;
    }
    double u, fu, du;
    if (std::fabs(d) >= tol1) {
      u = x + d;
      fu = evaluate(u, du);
    } else {
      u = x + sign(tol1, d);
      if (u - a < tol2 || b - u < tol2) {
        xmin = x;
        return fx;
      }
      fu = evaluate(u, du);
      // If even the smallest downhill step raises the value, x is the minimum within tolerance.
      if (fu > fx) {
        xmin = x;
        return fx;
      }
    }
    zorPrint(kCat, "\nu, fu, du = %e,%e,%e\n", u, fu, du);
    // The better point becomes x and the old x becomes a bracket end; a worse u becomes an end
    // itself.
    if (fu <= fx) {
      if (u >= x)
        a = x;
      else
        b = x;
      v = w;
      fv = fw;
      dv = dw;
      w = x;
      fw = fx;
      dw = dx;
      x = u;
      fx = fu;
      dx = du;
    } else {
      if (u < x)
        a = u;
      else
        b = u;
      if (fu <= fw || w == x) {
        v = w;
        fv = fw;
        dv = dw;
        w = u;
        fw = fu;
        dw = du;
      } else if (fu < fv || v == x || v == w) {
        v = u;
        fv = fu;
        dv = du;
      }
    }
  }
  xmin = x;
  return fx;
}
