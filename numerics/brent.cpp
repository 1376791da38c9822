/*
 * Narrows a stored bracket around a minimum, using the value and the slope at each trial point.
 * The setters must run in order, bracket, then guess, then second point, because each checks the
 * flag of the one before. solve_Brent copies these fields into locals, so the stored bracket stays
 * as it was set, and reaches the function only through evaluate, which also counts calls.
 */
#include "numerics/brent.h"

#include <cmath>
#include <vector>

#include "numerics/zor_log.h"

namespace {
inline double sign(double s, double y) { return y >= 0 ? std::fabs(s) : -std::fabs(s); }
}  // namespace

OneDimensionalOptimization::OneDimensionalOptimization(ZOR::FunctionAndGradient* function,
                                                       const BrentOptions* options)
    : function_(function), options_(options) {}

void OneDimensionalOptimization::setBracket(double a, double x, double b) {
  if (b - a < 0 || a > x || x > b) {
    zorPrint(ZOR::LogCategory::kLocalSearch,
             "\nOneDimensionalOptimization::setBracket: bracket should have a<x<b and b-a>=tol");
    throw -1;
  }
  a_ = a;
  b_ = b;
  x_ = x;
  bracketSet_ = true;
}

void OneDimensionalOptimization::setGuessInfo(double value, double derivative) {
  if (!bracketSet_) {
    zorPrint(ZOR::LogCategory::kLocalSearch,
             "\nOneDimensionalOptimization::setGuessInfo Bracket must be set first");
    throw -1;
  }
  fx_ = value;
  dx_ = derivative;
  guessSet_ = true;
}

void OneDimensionalOptimization::setSecondPointInfo(double p, double value, double derivative) {
  if (!bracketSet_ || !guessSet_) {
    zorPrint(ZOR::LogCategory::kLocalSearch,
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
    zorPrint(ZOR::LogCategory::kLocalSearch, "\nOneDimensionalOptimization::solve_Brent: no bracket set");
    throw -1;
  }
  evaluations_ = 0;
  // A position with its value and derivative: x the best, w the second best, v the previous w.
  struct Sample {
    double at, f, df;
  };
  const double abstol = options_->absTolerance, reltol = options_->relTolerance;
  double a = a_, b = b_;
  Sample x{x_, 0.0, 0.0};
  double e = 0.0, d = 0.0;
  if (guessSet_) {
    x.f = fx_;
    x.df = dx_;
  } else {
    x.f = evaluate(x.at, x.df);
    zorPrint(ZOR::LogCategory::kLocalSearch, "\nx, fx, dx = %e,%e,%e\n", x.at, x.f, x.df);
  }
  Sample w = x;
  if (guessSet_ && secondSet_) {
    w = Sample{p_, fp_, dp_};
    // Makes e twice the tolerance tol1, so the first pass may already try a secant step from the
    // second point; with e at 0 it would halve.
    e = 2.0 * (abstol + reltol * std::fabs(x.at));
  }
  Sample v = w;
  for (int iter = 1; iter <= options_->maxIterations; ++iter) {
    const double xm = 0.5 * (a + b);
    const double tol1 = reltol * std::fabs(x.at) + abstol;
    const double tol2 = 2.0 * tol1;
    // True when both ends lie within tol2 of x. With a=1, b=1.2, x=1.05 and tol2=0.2, 0.05 <= 0.2
    // - 0.1 holds.
    if (std::fabs(x.at - xm) <= tol2 - 0.5 * (b - a)) {
      xmin = x.at;
      return x.f;
    }
    bool halve = true;
    if (std::fabs(e) > tol1) {
      // This default lands outside the bracket, so a pair with equal slopes fails the checks
      // below.
      double d1 = 2.0 * (b - a), d2 = d1;
      // Secant step to the zero of the slope: slopes 2 at x=3 and 6 at w=5 give 2*2/(2-6) = -1, so
      // u=2.
      if (w.df != x.df) d1 = (w.at - x.at) * x.df / (x.df - w.df);
      if (v.df != x.df) d2 = (v.at - x.at) * x.df / (x.df - v.df);
      const double u1 = x.at + d1, u2 = x.at + d2;
      const bool ok1 = (a - u1) * (u1 - b) > 0.0 && x.df * d1 <= 0.0;
      const bool ok2 = (a - u2) * (u2 - b) > 0.0 && x.df * d2 <= 0.0;
      const double olde = e;
      e = d;
      if (ok1 || ok2) {
        if (ok1 && ok2)
          d = std::fabs(d1) < std::fabs(d2) ? d1 : d2;
        else
          d = ok1 ? d1 : d2;
        // A secant step must be at most half the step before last; otherwise the pass halves, so
        // slow secant steps cannot go on.
        if (std::fabs(d) <= std::fabs(0.5 * olde)) {
          halve = false;
          const double u = x.at + d;
          if (u - a < tol2 || b - u < tol2) d = sign(tol1, xm - x.at);
        }
      }
    }
    if (halve) {
      // e spans from x to the downhill end: a=0, b=4, x=1 with a negative slope gives e=3, d=1.5.
      e = x.df >= 0.0 ? a - x.at : b - x.at;
      d = 0.5 * e;
    }
    Sample u;
    if (std::fabs(d) >= tol1) {
      u.at = x.at + d;
      u.f = evaluate(u.at, u.df);
    } else {
      u.at = x.at + sign(tol1, d);
      if (u.at - a < tol2 || b - u.at < tol2) {
        xmin = x.at;
        return x.f;
      }
      u.f = evaluate(u.at, u.df);
      // Even the smallest allowed step downhill goes up, so x is the minimum within tolerance.
      if (u.f > x.f) {
        xmin = x.at;
        return x.f;
      }
    }
    zorPrint(ZOR::LogCategory::kLocalSearch, "\nu, fu, du = %e,%e,%e\n", u.at, u.f, u.df);
    if (u.f <= x.f) {
      if (u.at >= x.at)
        a = x.at;
      else
        b = x.at;
      v = w;
      w = x;
      x = u;
    } else {
      if (u.at < x.at)
        a = u.at;
      else
        b = u.at;
      if (u.f <= w.f || w.at == x.at) {
        v = w;
        w = u;
      } else if (u.f < v.f || v.at == x.at || v.at == w.at) {
        v = u;
      }
    }
  }
  // Reached at the iteration limit; the best point so far is returned without a sign that the
  // tolerance was missed.
  xmin = x.at;
  return x.f;
}
