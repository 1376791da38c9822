/*
 * Turns a sampled Zth(t) curve into lumped RC stages. FitFoster lays a grid of time constants over
 * the samples and lets the non-negative solver decide which of them carry resistance. ReduceFoster
 * merges neighbouring stages down to a wanted number, and FosterToCauer rewrites the same
 * impedance as a ladder by continued-fraction expansion. Stages travel between these steps as r
 * and c, with r * c as the time constant, and the merging relies on the ascending order that the
 * fit produces. No state is kept between calls.
 */
#include "platform/qlarlib/rc_network.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qlarlib {
namespace {

// The normal equations of all columns, A^T A (columns x columns) and A^T b, summed once: the
// active-set loop solves many subsets of them.
struct NormalEquations {
  std::vector<double> gram, rhs;
};

NormalEquations MakeNormalEquations(const std::vector<double>& a, int rows, int columns,
                                    const std::vector<double>& b) {
  NormalEquations n{std::vector<double>(static_cast<std::size_t>(columns) * columns, 0.0),
                    std::vector<double>(columns, 0.0)};
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j <= i; ++j) {
      double s = 0;
      for (int r = 0; r < rows; ++r) s += a[r * columns + i] * a[r * columns + j];
      // The matrix is symmetric, so only the half with j <= i is summed and each sum is mirrored.
      n.gram[i * columns + j] = n.gram[j * columns + i] = s;
    }
    double s = 0;
    for (int r = 0; r < rows; ++r) s += a[r * columns + i] * b[r];
    n.rhs[i] = s;
  }
  return n;
}

// Solves the normal equations of the columns in `set` by Cholesky; false when singular.
bool SolvePassive(const NormalEquations& n, int columns, const std::vector<int>& set, std::vector<double>& z) {
  // z comes back in the order of `set`: z[i] belongs to column set[i], not to column i.
  const std::size_t k = set.size();
  std::vector<double> g(k * k, 0.0), h(k, 0.0);
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = 0; j <= i; ++j)
      g[i * k + j] = g[j * k + i] = n.gram[static_cast<std::size_t>(set[i]) * columns + set[j]];
    h[i] = n.rhs[set[i]];
  }
  // A tiny ridge keeps nearly equal exponentials solvable.
  for (std::size_t i = 0; i < k; ++i) g[i * k + i] *= 1.0 + 1e-12;
  std::vector<double> l(k * k, 0.0);
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double s = g[i * k + j];
      for (std::size_t p = 0; p < j; ++p) s -= l[i * k + p] * l[j * k + p];
      if (i == j) {
        // The negated test also catches a NaN pivot before it reaches the square root and the
        // divisions.
        if (!(s > 0)) return false;
        l[i * k + i] = std::sqrt(s);
      } else {
        l[i * k + j] = s / l[j * k + j];
      }
    }
  }
  std::vector<double> y(k);
  for (std::size_t i = 0; i < k; ++i) {
    double s = h[i];
    for (std::size_t p = 0; p < i; ++p) s -= l[i * k + p] * y[p];
    y[i] = s / l[i * k + i];
  }
  z.assign(k, 0.0);
  // Back substitution uses the transpose of l, whose lower half alone is filled, hence l[p * k +
  // ii].
  for (std::size_t ii = k; ii-- > 0;) {
    double s = y[ii];
    for (std::size_t p = ii + 1; p < k; ++p) s -= l[p * k + ii] * z[p];
    z[ii] = s / l[ii * k + ii];
  }
  return true;
}

}  // namespace

// Columns start at zero and enter the passive set one at a time. After each entry the passive
// columns are solved without constraint, and those that would turn negative are pushed out again,
// so x stays non-negative throughout. Both loops are capped at 3 * columns rounds.
std::vector<double> NonNegativeLeastSquares(const std::vector<double>& a, int rows, int columns,
                                            const std::vector<double>& b) {
  // Lawson and Hanson's active-set method.
  std::vector<double> x(columns, 0.0);
  std::vector<bool> passive(columns, false);
  const double tolerance = 1e-12;
  const NormalEquations normal = MakeNormalEquations(a, rows, columns, b);
  for (int outer = 0; outer < 3 * columns; ++outer) {
    std::vector<double> residual(b);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) residual[r] -= a[r * columns + c] * x[c];
    int best = -1;
    // A column qualifies only if its product with the residual exceeds the tolerance, meaning that
    // raising it from zero lowers the error. When none qualifies, x is the optimum.
    double bestW = tolerance;
    for (int c = 0; c < columns; ++c) {
      if (passive[c]) continue;
      double w = 0;
      for (int r = 0; r < rows; ++r) w += a[r * columns + c] * residual[r];
      if (w > bestW) {
        bestW = w;
        best = c;
      }
    }
    if (best < 0) break;
    passive[best] = true;
    for (int inner = 0; inner < 3 * columns; ++inner) {
      std::vector<int> set;
      for (int c = 0; c < columns; ++c)
        if (passive[c]) set.push_back(c);
      std::vector<double> z;
      // A singular subset ends the search with the x reached so far, which is still non-negative.
      if (!SolvePassive(normal, columns, set, z)) {
        passive[best] = false;
        return x;
      }
      bool feasible = true;
      for (double v : z) feasible = feasible && v > 0;
      if (feasible) {
        for (std::size_t i = 0; i < set.size(); ++i) x[set[i]] = z[i];
        break;
      }
      // Go from x towards z only as far as the first component to reach zero. With x = 2 and z =
      // -2, alpha is 2 / 4 = 0.5 and that component lands on 0, leaves the passive set, and the
      // rest are solved again.
      double alpha = std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < set.size(); ++i)
        if (z[i] <= 0) alpha = std::min(alpha, x[set[i]] / (x[set[i]] - z[i]));
      for (std::size_t i = 0; i < set.size(); ++i) {
        x[set[i]] += alpha * (z[i] - x[set[i]]);
        if (x[set[i]] <= tolerance) {
          x[set[i]] = 0;
          passive[set[i]] = false;
        }
      }
    }
  }
  return x;
}

std::vector<RcStage> FitFoster(const std::vector<double>& times, const std::vector<double>& zth) {
  std::vector<RcStage> out;
  // The grid is logarithmic, so the first time must be positive; a sample at t = 0 has to be left
  // out by the caller.
  if (times.size() < 2 || times.size() != zth.size() || !(times.front() > 0)) return out;
  // Ten time constants per decade, half a decade beyond the samples on both sides, at most 120.
  const double lo = std::log10(times.front()) - 0.5, hi = std::log10(times.back()) + 0.5;
  // Samples from 1e-6 to 100 s span 8 decades, 9 with the margins, giving 9 * 10 + 1 = 91 time
  // constants. The lower bound of 2 keeps count - 1 from being zero below.
  const int count = std::clamp(static_cast<int>(std::ceil((hi - lo) * 10)) + 1, 2, 120);
  std::vector<double> taus(count);
  for (int k = 0; k < count; ++k) taus[k] = std::pow(10.0, lo + (hi - lo) * k / (count - 1));
  const int rows = static_cast<int>(times.size());
  std::vector<double> a(static_cast<std::size_t>(rows) * count);
  // expm1 keeps the digits that 1 - exp(-t / tau) would lose when t is far smaller than tau.
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < count; ++k) a[r * count + k] = -std::expm1(-times[r] / taus[k]);
  const std::vector<double> x = NonNegativeLeastSquares(a, rows, count, zth);
  // Walking the grid upwards yields ascending time constants. The capacitance is chosen so that r
  // * c gives back tau.
  for (int k = 0; k < count; ++k)
    if (x[k] > 0 && std::isfinite(x[k])) out.push_back({x[k], taus[k] / x[k]});
  return out;
}

// Expects ascending time constants. A merged value lies between its two sources, so the order
// survives every merge; a stage count below 1 is treated as 1.
std::vector<RcStage> ReduceFoster(std::vector<RcStage> foster, int stages) {
  if (stages < 1) stages = 1;
  while (static_cast<int>(foster.size()) > stages) {
    // Merge the two neighbours whose time constants lie closest.
    std::size_t at = 0;
    double closest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < foster.size(); ++i) {
      const double gap = std::log(foster[i + 1].r * foster[i + 1].c) - std::log(foster[i].r * foster[i].c);
      if (gap < closest) {
        closest = gap;
        at = i;
      }
    }
    const RcStage p = foster[at], q = foster[at + 1];
    const double r = p.r + q.r;
    // Averaging logarithms weights by resistance: two stages of 1 K/W at 0.01 s and 1 s become 2
    // K/W at 0.1 s, so c = 0.05 J/K.
    const double tau = std::exp((p.r * std::log(p.r * p.c) + q.r * std::log(q.r * q.c)) / r);
    foster[at] = {r, tau / r};
    foster.erase(foster.begin() + static_cast<std::ptrdiff_t>(at) + 1);
  }
  return foster;
}

// Builds the impedance as one fraction, then peels off a capacitance and a resistance in turn. One
// stage with r = 2 and c = 0.5 gives (2) / (1 + s): c = 1 / 2, the rest is 1, r = 2 / 1, and
// nothing remains.
std::vector<RcStage> FosterToCauer(const std::vector<RcStage>& foster) {
  using Poly = std::vector<long double>;  // coefficients, lowest power first
  auto mul = [](const Poly& p, const Poly& q) {
    Poly out(p.size() + q.size() - 1, 0.0L);
    for (std::size_t i = 0; i < p.size(); ++i)
      for (std::size_t j = 0; j < q.size(); ++j) out[i + j] += p[i] * q[j];
    return out;
  };
  // Z(s) = sum r / (1 + s tau) = num / den.
  Poly num{0.0L}, den{1.0L};
  for (const auto& st : foster) {
    const Poly term{1.0L, static_cast<long double>(st.r) * st.c};
    Poly scaled(den.size(), 0.0L);
    // Adding a stage gives (num * term + r * den) / (den * term), so den must be scaled before it
    // is multiplied by term.
    for (std::size_t i = 0; i < den.size(); ++i) scaled[i] = den[i] * st.r;
    num = mul(num, term);
    num.resize(std::max(num.size(), scaled.size()), 0.0L);
    for (std::size_t i = 0; i < scaled.size(); ++i) num[i] += scaled[i];
    den = mul(den, term);
  }
  auto trim = [](Poly& p) {
    while (p.size() > 1 && p.back() == 0.0L) p.pop_back();
  };
  std::vector<RcStage> ladder;
  // Y = den / num: take C = lead(den)/lead(num) s, then Z' = num / rest: R = lead(num)/lead(rest).
  Poly y = den, z = num;
  trim(y);
  trim(z);
  for (std::size_t k = 0; k < foster.size(); ++k) {
    // Each round needs the denominator exactly one degree above the numerator; otherwise the
    // leading coefficients do not give a capacitance.
    if (y.size() != z.size() + 1 || z.back() == 0.0L) break;
    const long double c = y.back() / z.back();
    Poly rest = y;  // y - s c z
    for (std::size_t i = 0; i < z.size(); ++i) rest[i + 1] -= c * z[i];
    // c was chosen to cancel this top coefficient. It is removed outright because rounding may
    // leave a small remainder that would falsify the degree.
    rest.pop_back();
    trim(rest);
    if (rest.size() != z.size() || rest.back() == 0.0L) {
      if (c > 0) ladder.push_back({0.0, static_cast<double>(c)});
      break;
    }
    const long double r = z.back() / rest.back();
    Poly next = z;  // z - r rest
    for (std::size_t i = 0; i < rest.size(); ++i) next[i] -= r * rest[i];
    next.pop_back();
    trim(next);
    if (!(c > 0) || !(r > 0) || !std::isfinite(static_cast<double>(c)) ||
        !std::isfinite(static_cast<double>(r)))
      break;
    ladder.push_back({static_cast<double>(r), static_cast<double>(c)});
    // An empty or zero remainder means the whole impedance has been turned into stages.
    if (next.empty() || (next.size() == 1 && next[0] == 0.0L)) break;
    y = rest;
    z = next;
  }
  // A ladder must end in a resistance; a last capacitance alone is dropped.
  if (!ladder.empty() && ladder.back().r == 0) ladder.pop_back();
  return ladder;
}

}  // namespace qlarlib
