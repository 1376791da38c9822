/*
 * Minimises a function inside a box by conjugate-gradient descents from one or more start points.
 * minimizeFromStartPoints calls descend for each start, keeps the best result and may refine it
 * with a second, more thorough descent. Each pass of descend projects the direction onto the box,
 * brackets a lower point along it and lets the Brent search refine the step. The work runs in
 * scaled coordinates and always downhill; points and signs are turned back at the end. The
 * descents share the clock, the time-out flag and the options object, which is also written to.
 */
#include "numerics/conjugate_gradient.h"

#include <algorithm>
#include <cmath>

#include "numerics/random.h"
#include "numerics/zor_log.h"

using ZOR::Matrix;

namespace ZOR {

LineSearchFunction::LineSearchFunction(const Matrix& x0, const Matrix& d, FunctionAndGradient* f)
    : FunctionAndGradient(1), x0_(x0), d_(d), f_(f) {}

// Evaluates f at x0 + alpha*d and gets the slope by the chain rule as gradient . d. For f = x*x +
// y*y, x0 = (1, 2), d = (1, 0) and alpha = 0.5, the point is (1.5, 2), the gradient (3, 4) and the
// slope 3.
double LineSearchFunction::valueAndGradient(const std::vector<double>& alpha, std::vector<double>& slope) {
  Matrix point = x0_ + d_ * alpha[0];
  Matrix gradient(point.rows(), 1);
  const double value = f_->valueAndGradient(point, gradient);
  if (slope.empty()) slope.resize(1);
  slope[0] = dotProduct(gradient, d_);
  // Shifts the oldest entry first; the other order would copy the newest entry into both places.
  // The last three evaluations stay available.
  if (cache_[1].valid) cache_[2] = cache_[1];
  if (cache_[0].valid) cache_[1] = cache_[0];
  cache_[0].point = std::move(point);
  cache_[0].gradient = std::move(gradient);
  cache_[0].value = value;
  cache_[0].valid = true;
  return value;
}

// Looks from the newest entry to the oldest and takes the first one closer than the tolerance, so
// value and gradient may belong to a point slightly off x. Without a match the function is
// evaluated again, and that result is not cached.
double LineSearchFunction::cachedValueAndGradient(const Matrix& x, Matrix& gradient, double tolerance) {
  for (const Entry& e : cache_) {
    if (e.valid && frobeniusNorm(e.point - x) < tolerance) {
      gradient = e.gradient;
      return e.value;
    }
  }
  if (gradient.rows() != x.rows()) gradient = Matrix(x.rows(), 1);
  return f_->valueAndGradient(x, gradient);
}

}  // namespace ZOR

BoundedCGOptimizer::BoundedCGOptimizer(ZOR::FunctionAndGradient* objective, LineSearchOptions* options,
                                       const std::vector<double>& lower, const std::vector<double>& upper,
                                       const std::vector<std::vector<double>>& startPoints)
    : options_(options),
      objectiveFloor_(options->objectiveFloor),
      objective_(objective),
      lower_(lower),
      upper_(upper) {
  // With neither scaling nor maximising, the objective is called directly and the bounds are used
  // as given.
  if (!options->scale && !options->maximise) {
    scaledLower_ = Matrix(lower);
    scaledUpper_ = Matrix(upper);
    for (const std::vector<double>& s : startPoints) {
      Matrix x(s);
      clampToBounds(x);
      startPoints_.push_back(x);
    }
    return;
  }
  scaler_ = options->scale ? VariableScaler(lower, upper) : VariableScaler();
  // Maximising is done by minimising the negated function; minimizeFromStartPoints flips the sign
  // back. The wrapper is given the address of scaler_, so scaler_ is filled first.
  scaled_ = std::make_unique<ZOR::ScaledFunction>(objective, &scaler_, options->maximise ? -1.0 : 1.0);
  objective_ = scaled_.get();
  // The scaled bounds must be set before the loop, because clampToBounds reads them.
  scaledLower_ = scaler_.toScaled(lower);
  scaledUpper_ = scaler_.toScaled(upper);
  for (const std::vector<double>& s : startPoints) {
    Matrix x = scaler_.toScaled(s);
    clampToBounds(x);
    startPoints_.push_back(x);
  }
}

void BoundedCGOptimizer::addRandomStartPoints(int count) {
  const int n = scaledLower_.rows();
  for (int k = 0; k < count; ++k) {
    Matrix x(n, 1);
    for (int j = 0; j < n; ++j)
      x(j, 0) = scaledLower_(j, 0) + (scaledUpper_(j, 0) - scaledLower_(j, 0)) * randomUniform();
    startPoints_.push_back(x);
  }
}

void BoundedCGOptimizer::clampToBounds(Matrix& x) const {
  for (int j = 0; j < x.rows(); ++j)
    x(j, 0) = std::min(std::max(x(j, 0), scaledLower_(j, 0)), scaledUpper_(j, 0));
}

// Sets to zero the components of p that push through a bound x already touches within the
// tolerance, then finds the smallest step at which another component reaches its bound. For x =
// 0.2 in [0, 1], p = -0.5 gives 0.4 and p = 0.5 gives 1.6. False means that nothing of p is left,
// and areaBound then keeps its old value.
bool BoundedCGOptimizer::project(Matrix& p, const Matrix& x, double& areaBound) const {
  const double tol = options_->activeTolerance;
  bool found = false;
  double smallest = 0.0;
  auto candidate = [&](double step) {
    if (!found || step < smallest) smallest = step;
    found = true;
  };
  for (int i = 0; i < p.rows(); ++i) {
    const double L = scaledLower_(i, 0), U = scaledUpper_(i, 0);
    if (x(i, 0) - L < tol)
      p(i, 0) = std::max(p(i, 0), 0.0);
    else if (p(i, 0) < 0)
      candidate((L - x(i, 0)) / p(i, 0));
    if (U - x(i, 0) < tol)
      p(i, 0) = std::min(p(i, 0), 0.0);
    else if (p(i, 0) > 0)
      candidate((U - x(i, 0)) / p(i, 0));
  }
  if (found) areaBound = smallest;
  return found;
}

double BoundedCGOptimizer::evaluateAt(const Matrix& x, const Matrix& d, double alpha, Matrix& g) {
  Matrix point = x + d * alpha;
  // Rounding can carry a step of full length just past a bound, so the point is pulled back before
  // the objective sees it.
  clampToBounds(point);
  if (g.rows() != x.rows()) g = Matrix(x.rows(), 1);
  return objective_->valueAndGradient(point, g);
}

void BoundedCGOptimizer::logVector(const Matrix& v) const {
  for (int i = 0; i < v.rows(); ++i) {
    zorPrint(ZOR::LogCategory::kLocalSearch, "\n");
    for (int j = 0; j < v.cols(); ++j) zorPrint(ZOR::LogCategory::kLocalSearch, "%e ", v(i, j));
  }
}

double BoundedCGOptimizer::elapsed() const {
  // The steady clock does not jump when the system time is changed, so the time limit is
  // unaffected by that.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime_).count();
}

// Runs one descent and returns the scaled, sign-adjusted value, with the point in xout. ok becomes
// true on a vanishing projected gradient, on convergence and also when time runs out; it stays
// false when no lower point is found or the iteration limit is reached.
double BoundedCGOptimizer::descend(Matrix& xout, const Matrix& start, bool& ok) {
  const LineSearchOptions& o = *options_;
  timeExceeded_ = false;
  ok = false;
  const int n = scaledLower_.rows();
  const double diag = ZOR::frobeniusNorm(scaledLower_ - scaledUpper_);
  // Longest step allowed in one iteration, as a share of the box diagonal. Since alpha multiplies
  // d, lengths are divided by |d| below: B0 = 1 and |d| = 4 give a bound of 0.25.
  const double B0 = o.stepFraction * diag;
  Matrix x(start);
  clampToBounds(x);
  logVector(x);
  Matrix g(n, 1);
  double F = objective_->valueAndGradient(x, g);
  zorPrint(ZOR::LogCategory::kLocalSearch, "Start F = %e", F);
  Matrix r = -g;
  Matrix d = r;
  // p is the direction before projection and carries the conjugate history; d is the part of it
  // that the bounds allow and is the one searched.
  Matrix p = r;
  double areaBound = 1.0;
  project(d, x, areaBound);
  // Tests the projected direction, not the raw gradient, so a start at a bound whose gradient only
  // pushes outwards counts as solved.
  if (ZOR::frobeniusNorm(d) < o.zeroGradientTolerance) {
    zorPrint(ZOR::LogCategory::kLocalSearch, "\nAt start: zero gradient of constraint-adjusted gradient");
    xout = x;
    ok = true;
    return F;
  }
  double sPrev = B0, sLast = B0, Fold = F;
  for (iteration_ = 0; iteration_ < o.maxIterations();) {
    const double nd = ZOR::frobeniusNorm(d);
    const double stepBound = B0 / nd;
    // With sPrev = 0.2, sLast = 0.5, a factor of 2 and |d| = 4 this gives 0.25; minStepBound keeps
    // it from shrinking to nothing.
    const double prevBound = std::max(o.minStepBound, o.previousStepFactor * std::max(sPrev, sLast) / nd);
    double right = std::min({stepBound, areaBound, prevBound});
    if (prevBound < std::min(stepBound, areaBound))
      zorPrint(ZOR::LogCategory::kLocalSearch, "\n\nrightBracket is based on PREVIOUS STEPLENGTHS");
    zorPrint(ZOR::LogCategory::kLocalSearch,
             "\nrightBracket = %e\nBound based on previous steps = %e \nBound on area = %e\nBound by "
             "steplength = %e",
             right, prevBound, areaBound, stepBound);
    double alpha = right;
    Matrix galpha(n, 1);
    double Falpha = evaluateAt(x, d, alpha, galpha);
    double Fright = Falpha;
    Matrix gright = galpha;
    bool reduced = false;
    // While the trial is no lower than F it becomes the new right end, and a shorter step is
    // tried. With a reduction of 0.5, right = 1 leads to trials at 0.5 and 0.25, the latter with
    // right = 0.5. On success the middle point is below both ends, as a bracket needs.
    for (int k = 0; k < static_cast<int>(o.maxBracketReductions) - 1 && Falpha >= F; ++k) {
      right = alpha;
      Fright = Falpha;
      gright = galpha;
      alpha = o.bracketReduction * alpha;
      Falpha = evaluateAt(x, d, alpha, galpha);
      reduced = true;
      zorPrint(ZOR::LogCategory::kLocalSearch,
               "\nDescreasing right bracket: Left, Guess, Right = %e, %e with\nFs = %e, %e, %e", alpha, right,
               F, Falpha, Fright);
      if (o.eps > nd * alpha) break;
    }
    // This test also protects the division by right in the next condition.
    if (Falpha >= F || right == 0) {
      zorPrint(ZOR::LogCategory::kLocalSearch, "\nUnable to find a lower point in searchdir");
      xout = x;
      return F;
    }
    // The right end itself was already lower than F, so there is no inner point yet. Smaller steps
    // are tried until one falls below the right end, which then brackets a minimum.
    if (!reduced && std::fabs(alpha / right - 1.0) < o.eps) {
      double guess = o.guessReduction * right;
      for (int k = 0; k < o.maxGuessReductions; ++k) {
        Matrix gguess(n, 1);
        const double Fguess = evaluateAt(x, d, guess, gguess);
        alpha = guess;
        Falpha = Fguess;
        galpha = gguess;
        if (Fguess < Fright) {
          zorPrint(ZOR::LogCategory::kLocalSearch,
                   "\n\nFound alphaGuess for bracketing the linesearch: F(0) F(here), F(rightBracket) = %e, "
                   "%e, %e",
                   F, Falpha, Fright);
          zorPrint(ZOR::LogCategory::kLocalSearch, "\nalphaGuess, right bracket = %e, %e", alpha, right);
          break;
        }
        zorPrint(ZOR::LogCategory::kLocalSearch,
                 "\n\nDecreasing alphaGuess for bracketing the linesearch:\n F(0) F(here), F(rightBracket) = "
                 "%e, %e, %e",
                 F, Falpha, Fright);
        guess = o.guessReduction * guess;
        zorPrint(ZOR::LogCategory::kLocalSearch, "\nnew alphaGuess, right bracket = %e, %e", guess, right);
      }
    } else {
      zorPrint(ZOR::LogCategory::kLocalSearch, "\nBracket OK: alphaGuess, right bracket = %e, %e", alpha,
               right);
    }
    double alphaStar;
    Matrix xnew, gnew(n, 1);
    double Fnew;
    // Happens only when no smaller step got below the right end. The function seems to fall all
    // the way there, so that end is taken with the value and gradient already known.
    if (Falpha > Fright) {
      zorPrint(ZOR::LogCategory::kLocalSearch,
               "\n\nNo local minimum expected -- No line search anymore; just taking rightBracket");
      alphaStar = right;
      xnew = x + d * right;
      clampToBounds(xnew);
      Fnew = Fright;
      gnew = gright;
    } else {
      ZOR::LineSearchFunction line(x, d, objective_);
      OneDimensionalOptimization brent(&line, &o.brent);
      brent.setBracket(0.0, alpha, right);
      // The guess and the start of the line are passed with their known values and slopes, so
      // Brent does not evaluate them again.
      brent.setGuessInfo(Falpha, ZOR::dotProduct(galpha, d));
      brent.setSecondPointInfo(0.0, F, ZOR::dotProduct(g, d));
      Fnew = brent.solve_Brent(alphaStar);
      xnew = x + d * alphaStar;
      clampToBounds(xnew);
      // Brent returns no gradient, so it is taken from the recent evaluations where possible. The
      // returned value is ignored, as Fnew already holds it.
      line.cachedValueAndGradient(xnew, gnew, o.eps);
      zorPrint(ZOR::LogCategory::kLocalSearch, "\nalpha=%e; the searchdir=", alphaStar);
      logVector(d);
    }
    Matrix rnew = -gnew;
    project(rnew, xnew, areaBound);
    if (ZOR::frobeniusNorm(rnew) < o.zeroGradientTolerance) {
      zorPrint(ZOR::LogCategory::kLocalSearch,
               "\nSuddenly encountered a zero gradient of constraint-adjusted gradient");
      xout = xnew;
      ok = true;
      return Fnew;
    }
    bool accepted = false;
    const double nr = ZOR::frobeniusNorm(r);
    if (nr >= o.zeroGradientTolerance && !o.steepestDescentOnly) {
      // Polak-Ribiere factor: r = (2, 0) and rnew = (0, 1) give (0, 1) . (-2, 1) / 4 = 0.25. The
      // check that |r| is not tiny keeps the divisor away from zero.
      double beta = ZOR::dotProduct(rnew, rnew - r) / (nr * nr);
      // Written as a negated test so that NaN also becomes 0; the direction then restarts as plain
      // steepest descent.
      if (!(beta > 0)) beta = 0.0;
      r = rnew;
      p = r + p * beta;
      d = p;
      project(d, xnew, areaBound);
      const double ndn = ZOR::frobeniusNorm(d);
      // Cosine of the angle between the projected direction and the downhill one. If projection
      // leaves nothing of d, this is 0/0, the comparison below fails and the fallback is used.
      const double c = ZOR::dotProduct(d, r) / (ZOR::frobeniusNorm(r) * ndn);
      if (c >= o.minCosine && ndn >= o.zeroGradientTolerance) {
        accepted = true;
        zorPrint(ZOR::LogCategory::kLocalSearch, "\nConjugate Gradient: success, angle = %f",
                 std::acos(c - 1e-10) * 180.0 / 3.14159265358979);
      }
    }
    if (!accepted) {
      zorPrint(ZOR::LogCategory::kLocalSearch,
               "\nConjugate Gradient: step failed, assuring a descent direction");
      // Falls back to the projected negative gradient and resets r and p to it, which drops the
      // conjugate history. Steepest-descent-only mode takes this path in every iteration.
      d = -gnew;
      project(d, xnew, areaBound);
      r = d;
      p = d;
    }
    zorPrint(ZOR::LogCategory::kLocalSearch, "\nEnd of this iteration; old and new x and F. Iter = %d",
             iteration_);
    zorPrint(ZOR::LogCategory::kLocalSearch, "\nx, xnew:\n");
    logVector(x);
    zorPrint(ZOR::LogCategory::kLocalSearch, "\n");
    logVector(xnew);
    zorPrint(ZOR::LogCategory::kLocalSearch, "\nF, Fnew = %e, %e", F, Fnew);
    zorPrint(ZOR::LogCategory::kLocalSearch, "\nConjugate gradient method:  minusgradient,searchdir.\n");
    logVector(-gnew);
    zorPrint(ZOR::LogCategory::kLocalSearch, "\n");
    logVector(d);
    const double ndNew = ZOR::frobeniusNorm(d);
    zorPrint(ZOR::LogCategory::kLocalSearch, "\nlength(searchdir)=%e", ndNew);
    // Fold lags one iteration behind F, so from the second iteration on the change spans two
    // steps: for values 10, 9.5, 9.4 it compares 10 with 9.4. The eps term keeps the test usable
    // when both values are near zero.
    bool converged =
        2.0 * std::fabs(Fold - Fnew) <= o.relativeTolerance() * (std::fabs(Fnew) + std::fabs(Fold) + o.eps) ||
        Fnew <= objectiveFloor_ || ndNew < o.zeroGradientTolerance;
    // The clock is read only at the end of an iteration, so a descent can overrun the limit by the
    // iteration in progress.
    if (timeLimitActive_) {
      const double seconds = elapsed();
      zorPrint(ZOR::LogCategory::kLocalSearch, "\nTime limit; elapsed =%e s, maxcalculationtime = %e s.",
               seconds, maxTime_);
      timeExceeded_ = seconds > maxTime_;
      if (timeExceeded_) {
        zorPrint(ZOR::LogCategory::kLocalSearch, "\nMax calculation time exceeded!");
        converged = true;
      }
    }
    sPrev = sLast;
    sLast = ndNew * alphaStar;
    x = xnew;
    // Fold must take F before F takes the new value, or the change tested above would be lost.
    Fold = F;
    F = Fnew;
    g = gnew;
    if (converged) {
      ok = true;
      break;
    }
    zorPrint(ZOR::LogCategory::kLocalSearch,
             "\n\n**************************************************************************************");
    ++iteration_;
  }
  xout = x;
  return F;
}

double BoundedCGOptimizer::minimizeFromStartPoints(std::vector<double>& xout) {
  LineSearchOptions& o = *options_;
  startTime_ = std::chrono::steady_clock::now();
  if (startPoints_.empty()) addRandomStartPoints(1);
  if (startPoints_.size() <= 1) {
    // A single start gets the thorough settings at once, so a second pass is turned off and both
    // time budgets are added, negative ones counting as 0. These writes go to the options object
    // the caller supplied and remain there after the call.
    o.thorough = true;
    o.polish = false;
    maxTime_ = std::max(o.maxTimeCoarse, 0.0) + std::max(o.maxTimeThorough, 0.0);
  } else {
    o.thorough = false;
    maxTime_ = o.maxTimeCoarse;
  }
  // A budget of zero or less means no time limit. The clock was started once above, so all coarse
  // descents share one budget.
  timeLimitActive_ = maxTime_ > 0;
  timeExceeded_ = false;
  const double sign = o.maximise ? -1.0 : 1.0;
  int best = -1;
  double bestValue = 0.0;
  std::vector<double> bestPoint;
  for (descentIndex_ = 0; descentIndex_ < static_cast<int>(startPoints_.size()); ++descentIndex_) {
    // Set by the previous descent when time ran out. The first start is always tried, so there is
    // a best point after the loop.
    if (timeExceeded_) break;
    bool ok = false;
    Matrix x;
    double value = descend(x, startPoints_[descentIndex_], ok) * sign;
    std::vector<double> point = scaler_.toOriginal(x).columnValues(0);
    resultPoints_.push_back(point);
    resultValues_.push_back(value);
    // A descent that ended on a value that is not a number never wins over one that found a number.
    const bool better = best < 0 || (std::isnan(bestValue) && !std::isnan(value)) ||
                        (o.maximise ? value > bestValue : value < bestValue);
    // The comparison behind this is strict, so among equal values the earliest start wins.
    if (better) {
      best = descentIndex_;
      bestValue = value;
      bestPoint = point;
    }
    zorPrint(ZOR::LogCategory::kLocalSearch,
             "\n>>>>>>Global search: iteration OK = %d, iteration =  %d Minimum = %e, best so far = %e\n",
             ok ? 1 : 0, descentIndex_, value, bestValue);
    zorPrint(ZOR::LogCategory::kLocalSearch, "End of this descent\n");
  }
  xout = bestPoint;
  zorPrint(ZOR::LogCategory::kLocalSearch, "\nBest iteration = %d, value = %e", best, bestValue);
  for (double v : bestPoint) zorPrint(ZOR::LogCategory::kLocalSearch, "\n%e", v);
  zorPrint(ZOR::LogCategory::kLocalSearch, "\n\nValues found:");
  for (double v : resultValues_) zorPrint(ZOR::LogCategory::kLocalSearch, "%e\n", v);
  zorPrint(ZOR::LogCategory::kLocalSearch, "\n\n");
  if (!o.polish) return bestValue;
  o.thorough = true;
  zorPrint(ZOR::LogCategory::kLocalSearch, "Performing a more thorough local search");
  // The best point was stored in original coordinates. Converting it back can leave it slightly
  // outside the scaled box, hence the clamp.
  Matrix start = scaler_.toScaled(bestPoint);
  clampToBounds(start);
  timeExceeded_ = false;
  maxTime_ = o.maxTimeThorough;
  if (maxTime_ > 0) {
    // The thorough pass gets a fresh clock and its own budget, so time used by the coarse descents
    // does not count against it.
    startTime_ = std::chrono::steady_clock::now();
    timeLimitActive_ = true;
  } else {
    timeLimitActive_ = false;
  }
  bool ok = false;
  Matrix x;
  const double polished = descend(x, start, ok) * sign;
  std::vector<double> point = scaler_.toOriginal(x).columnValues(0);
  // The refined result is added after those of the individual starts, so with polishing both
  // result lists hold one entry more than the descents run before.
  resultPoints_.push_back(point);
  resultValues_.push_back(polished);
  zorPrint(ZOR::LogCategory::kLocalSearch, "\nConverged further from %e to = %e\n", bestValue, polished);
  for (double v : point) zorPrint(ZOR::LogCategory::kLocalSearch, "%e\n", v);
  // Replaces the best point without a comparison, because descend only moves to values below the
  // one at its start.
  xout = point;
  return polished;
}
