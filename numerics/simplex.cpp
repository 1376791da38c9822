// Dense revised simplex with a big-M start. Pricing takes the most negative reduced cost; after a run of
// degenerate pivots it falls back to the smallest-index rule (Bland), which cannot cycle, and an iteration
// bound guarantees that every call ends even when rounding defeats both rules.
#include "numerics/simplex.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "numerics/zor_log.h"

namespace {

// Cost charged per unit of an artificial variable. The starting basis is made of artificials
// alone, so y starts at minus this value in each row.
constexpr double kBigM = 50000.0;
// Used twice: a reduced cost must lie below minus this value before Bland's rule enters it, and a
// direction entry must exceed it to serve as pivot.
constexpr double kTolerance = 1e-6;
constexpr int kDefaultBlandThreshold = 50;

// Zero means that the built-in default applies. Both values are shared by every solve and are read
// once at its start.
int g_blandThreshold = 0;
int g_iterationLimit = 0;

// Error lines of the solver go to the compact-model log only when ZOR_LOG_LEVEL asks for them.
void logLpError(long line, const char* message) {
  if (zorLogLevel > 0) {
    zorPrint(4, "Error in file %s line %ld\n", "lp_solver", line);
    zorPrint(4, "%s", message);
  }
}

// Without an override the bound grows with the program: 3 rows and 5 columns give 20 * 8 + 1000 =
// 1160 passes.
int iterationLimit(int m, int n) {
  if (g_iterationLimit > 0) return g_iterationLimit;
  return 20 * (m + n) + 1000;
}

}  // namespace

namespace simplex_internal {
void setSimplexBlandThreshold(int pivots) { g_blandThreshold = pivots > 0 ? pivots : 0; }
void setSimplexIterationLimit(int iterations) { g_iterationLimit = iterations > 0 ? iterations : 0; }
}  // namespace simplex_internal

// Appends to the list it is given. When memory runs out, the columns made so far stay in the list
// and the caller still has to release them with freeSimplexColumns.
bool allocateSimplexColumns(std::vector<SimplexColumn*>& columns, int m, int n, int& status) {
  status = 0;
  if (m > kSimplexMaxRows || n > kSimplexMaxColumns || m < 0 || n < 0) {
    logLpError(118, "Module lp: max rows or max cols exceeded\n");
    status = kSimplexCapacityExceeded;
    return false;
  }
  try {
    // Reserving first means push_back cannot throw between the new and the moment the list holds
    // the pointer.
    columns.reserve(columns.size() + static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
      auto* column = new SimplexColumn;
      column->index = j;
      columns.push_back(column);
      // Sized only after the column is in the list, so a failed allocation here leaves nothing
      // unowned.
      column->coefficients.assign(static_cast<std::size_t>(m), 0.0);
    }
  } catch (const std::bad_alloc&) {
    logLpError(133, "Module lp: not enough memory availabe.\n");
    status = kSimplexNoMemory;
    return false;
  }
  return true;
}

void freeSimplexColumns(std::vector<SimplexColumn*>& columns) {
  for (SimplexColumn* column : columns) delete column;
  columns.clear();
}

bool solveSimplex(const std::vector<SimplexColumn*>& columns, int m, int n, const std::vector<double>& b,
                  std::vector<SimplexRowResult>& rowResults, std::vector<double>& duals, double& objective,
                  int& status) {
  status = 0;
  if (m > kSimplexMaxRows || n > kSimplexMaxColumns || m < 0 || n < 0) {
    logLpError(277, "lp_solver: Solver capacity exceeded\n");
    status = kSimplexCapacityExceeded;
    return false;
  }
  // A non-finite coefficient would make every comparison of the pivoting meaningless.
  if (static_cast<int>(columns.size()) < n || static_cast<int>(b.size()) < m) {
    status = kSimplexInvalidInput;
    return false;
  }
  for (int k = 0; k < m; ++k) {
    if (!std::isfinite(b[k])) {
      status = kSimplexInvalidInput;
      return false;
    }
  }
  for (int j = 0; j < n; ++j) {
    const SimplexColumn& column = *columns[j];
    if (!std::isfinite(column.cost) || static_cast<int>(column.coefficients.size()) < m) {
      status = kSimplexInvalidInput;
      return false;
    }
    for (int k = 0; k < m; ++k) {
      if (!std::isfinite(column.coefficients[k])) {
        status = kSimplexInvalidInput;
        return false;
      }
    }
  }

  std::vector<std::vector<double>> inverse;  // B^-1, row by row
  std::vector<double> xB, y, d;
  std::vector<int> basicOfRow;
  try {
    inverse.assign(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(m), 0.0));
    xB.assign(b.begin(), b.begin() + m);
    y.assign(static_cast<std::size_t>(m), -kBigM);
    d.assign(static_cast<std::size_t>(m), 0.0);
    basicOfRow.assign(static_cast<std::size_t>(m), -1);
  } catch (const std::bad_alloc&) {
    logLpError(202, "lp_solver: not enough memory available.\n");
    status = kSimplexNoMemory;
    return false;
  }
  // The list is const but its columns are not: flags left by an earlier solve are cleared, and
  // index is rewritten so that row results name positions in this list.
  for (int j = 0; j < n; ++j) {
    columns[j]->basic = 0;
    columns[j]->index = j;
  }
  // The starting basis is the identity, with xB = b. The objective is therefore -50000 times the
  // sum of b.
  double z = 0.0;
  for (int k = 0; k < m; ++k) {
    z += b[k] * y[k];
    inverse[k][k] = 1.0;
  }

  const int blandThreshold = g_blandThreshold > 0 ? g_blandThreshold : kDefaultBlandThreshold;
  const int maxIterations = iterationLimit(m, n);
  int degenerateRun = 0;
  bool bland = false;
  // Order of variables for the smallest-index rule: structural and slack columns by position, then the
  // artificial variable of row k as n + k.
  auto variableOrder = [&](int row) { return basicOfRow[row] >= 0 ? basicOfRow[row] : n + row; };

  // Leaves in three ways: no improving column (optimal), no limiting row (unbounded), or the
  // bound. The bound is tested before pricing, so a limit of 1 allows one pivot but not the pass
  // that would confirm optimality.
  for (int iteration = 0;; ++iteration) {
    if (iteration >= maxIterations) {
      status = kSimplexIterationLimit;
      return false;
    }
    // Pricing.
    int q = -1;
    double deltaQ = 0.0;
    for (int j = 0; j < n; ++j) {
      const SimplexColumn& column = *columns[j];
      if (column.basic) continue;
      // Reduced cost y a_j - c_j; a negative value means that raising x_j raises the objective.
      double delta = -column.cost;
      for (int k = 0; k < m; ++k) delta += y[k] * column.coefficients[k];
      if (bland) {
        if (delta < -kTolerance) {
          q = j;
          deltaQ = delta;
          break;
        }
      } else if (q < 0 || delta < deltaQ) {
        q = j;
        deltaQ = delta;
      }
    }
    if (q < 0 || deltaQ > -kTolerance) break;  // optimal

    // Direction d = B^-1 a_q.
    const std::vector<double>& aq = columns[q]->coefficients;
    for (int k = 0; k < m; ++k) {
      double sum = 0.0;
      for (int l = 0; l < m; ++l) sum += inverse[k][l] * aq[l];
      d[k] = sum;
    }
    // Ratio test.
    int g = -1;
    double bestRatio = 0.0;
    for (int k = 0; k < m; ++k) {
      // Written as a negated comparison so that a NaN entry is skipped too.
      if (!(d[k] > kTolerance)) continue;
      const double ratio = xB[k] / d[k];
      if (g < 0 || ratio < bestRatio) {
        g = k;
        bestRatio = ratio;
      } else if (bland && ratio == bestRatio && variableOrder(k) < variableOrder(g)) {
        g = k;
      }
    }
    // No basic variable shrinks as the entering one grows, so nothing limits the step. The test
    // comes before any basis change.
    if (g < 0) {
      status = kSimplexUnbounded;
      return false;
    }

    // Pivot on row g.
    const double u = d[g];
    // A leaving artificial needs no bookkeeping: pricing looks only at real columns, so it can
    // never return.
    if (basicOfRow[g] >= 0) columns[basicOfRow[g]]->basic = 0;
    columns[q]->basic = 1;
    basicOfRow[g] = q;
    const double f = deltaQ / u;
    // Must run before the inverse is updated, because it needs the old row g. Example with one
    // row, a = 2, b = 4, cost 3: delta = -100003, f = -50001.5, y becomes 1.5 and z goes from
    // -200000 to 6.
    for (int k = 0; k < m; ++k) y[k] -= f * inverse[g][k];
    const double xg = xB[g];
    const double theta = xg / u;
    for (int k = 0; k < m; ++k) {
      if (k != g) xB[k] -= theta * d[k];
    }
    xB[g] = theta;
    z -= xg * f;
    // Row g is divided by the pivot and multiples of it are taken from the other rows. d still
    // holds the direction from before the pivot, which is what the elimination needs.
    for (int l = 0; l < m; ++l) {
      if (inverse[g][l] == 0.0) continue;
      const double t = inverse[g][l] / u;
      inverse[g][l] = t;
      for (int k = 0; k < m; ++k) {
        if (k != g) inverse[k][l] -= t * d[k];
      }
    }

    // A step of zero leaves the objective where it was. A later positive step resets the count,
    // but once the smallest-index rule is on it stays on for the rest of the call.
    if (theta <= 0.0) {
      if (++degenerateRun >= blandThreshold) bland = true;
    } else {
      degenerateRun = 0;
    }
  }

  // The caller's results are first touched here, after the optimal exit.
  rowResults.assign(static_cast<std::size_t>(m), SimplexRowResult{});
  duals.assign(static_cast<std::size_t>(m), 0.0);
  for (int k = 0; k < m; ++k) {
    rowResults[k].column = basicOfRow[k] >= 0 ? columns[basicOfRow[k]]->index : -1;
    rowResults[k].value = xB[k];
    // The sign is flipped: in the one-row example above, y = 1.5 is reported as -1.5.
    duals[k] = -y[k];
  }
  objective = z;
  return true;
}
