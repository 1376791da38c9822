// Small dense revised-simplex solver with a big-M start for
//   maximise c'x  subject to  A x = b, x >= 0, b >= 0,
// where every inequality already carries its own slack column. Used by the linear programs over design
// constraints to decide whether a design space is empty.
#pragma once

#include <vector>

// Capacities of the solver; larger programs are refused with kSimplexCapacityExceeded.
inline constexpr int kSimplexMaxRows = 1050;
inline constexpr int kSimplexMaxColumns = 2050;

// Status codes of the solver (0 = success).
inline constexpr int kSimplexNoMemory = 1001;
inline constexpr int kSimplexUnbounded = 1002;
inline constexpr int kSimplexCapacityExceeded = 1003;
// The pivoting did not reach an optimal basis within its iteration bound (numerically troubled or
// pathologically degenerate program); nothing is returned.
inline constexpr int kSimplexIterationLimit = 1004;
// A coefficient, cost or right-hand side is not finite, or the program is not fully given.
inline constexpr int kSimplexInvalidInput = 1005;

// One column of A with its cost.
struct SimplexColumn {
  unsigned char basic = 0;           // 1 while the column is in the basis
  int index = 0;                     // position of the column, 0-based
  double cost = 0.0;                 // c_j
  std::vector<double> coefficients;  // a_kj for rows k = 0..m-1
};

// Basic variable of one row of an optimal basis: its column, or -1 for the row's artificial variable.
struct SimplexRowResult {
  int column = -1;
  double value = 0.0;
};

// Allocates n zeroed columns of m coefficients each (basic 0, index = position). Refuses m or n above the
// capacities (status 1003) and reports an allocation failure as status 1001; false on any refusal.
bool allocateSimplexColumns(std::vector<SimplexColumn*>& columns, int m, int n, int& status);

// Releases columns made by allocateSimplexColumns and empties the list.
void freeSimplexColumns(std::vector<SimplexColumn*>& columns);

// Solves the program held by the n columns and the m right-hand sides b (all >= 0). On success fills m row
// results, m duals and the objective (including -50000 times every artificial variable still basic) and
// answers true with status 0. An artificial variable left basic with a positive value means A x = b has no
// non-negative solution; judging that is the caller's part. On failure answers false with status 1001,
// 1002 (unbounded), 1003 (capacity), 1004 (iteration bound reached) or 1005 (non-finite input) and
// writes nothing.
bool solveSimplex(const std::vector<SimplexColumn*>& columns, int m, int n, const std::vector<double>& b,
                  std::vector<SimplexRowResult>& rowResults, std::vector<double>& duals, double& objective,
                  int& status);

namespace simplex_internal {
// Test hook: when positive, the number of consecutive degenerate pivots after which pricing switches
// from the steepest reduced cost to the smallest index (Bland's rule); 0 restores the default.
void setSimplexBlandThreshold(int pivots);
// Test hook: when positive, replaces the default iteration bound; 0 restores the default.
void setSimplexIterationLimit(int iterations);
}  // namespace simplex_internal
