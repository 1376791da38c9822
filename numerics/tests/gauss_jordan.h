// Reference linear solves for the numerics' tests: Gauss-Jordan elimination with partial pivoting,
// a route independent of the library's Cholesky and LU factorisations.
#pragma once
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace zor_test {

/// Solves A X = B for the m unknowns of the augmented rows [A | B] (any number of right-hand sides);
/// row r of the result holds unknown r for each right-hand side.
inline std::vector<std::vector<double>> gaussJordan(std::vector<std::vector<double>> a, int m) {
  for (int c = 0; c < m; ++c) {
    int piv = c;
    for (int r = c + 1; r < m; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    std::swap(a[c], a[piv]);
    for (int r = 0; r < m; ++r) {
      if (r == c) continue;
      const double f = a[r][c] / a[c][c];
      for (std::size_t k = c; k < a[r].size(); ++k) a[r][k] -= f * a[c][k];
    }
  }
  std::vector<std::vector<double>> x(m);
  for (int r = 0; r < m; ++r)
    for (std::size_t k = m; k < a[r].size(); ++k) x[r].push_back(a[r][k] / a[r][r]);
  return x;
}

}  // namespace zor_test
