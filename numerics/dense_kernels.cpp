// Dense kernels of the kriging likelihood. The inner loops run over contiguous rows and over independent
// elements, so they vectorise without changing any element's order of summation; on processors with AVX2
// a wider copy is chosen at load time (without fused multiply-add, which would round differently).
#include "numerics/internal/dense_kernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The clones' resolver runs while the program is being relocated, before ThreadSanitizer's
// runtime is up; an instrumented resolver then crashes, so thread-sanitized builds keep one kernel.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define ZOR_WIDE_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define ZOR_WIDE_KERNEL
#endif

namespace ZOR::internal {

namespace {

ZOR_WIDE_KERNEL void addRowProduct(double* __restrict acc, double a, const double* __restrict b, int n) {
  for (int j = 0; j < n; ++j) acc[j] += a * b[j];
}

// row[b] = (((row[b] + x0a x0[b]) + x1a x1[b]) + x2a x2[b]) + x3a x3[b] for b in [0, n).
ZOR_WIDE_KERNEL void addFourProducts(double* __restrict row, double x0a, const double* __restrict x0, double x1a,
                                     const double* __restrict x1, double x2a, const double* __restrict x2,
                                     double x3a, const double* __restrict x3, int n) {
  for (int b = 0; b < n; ++b) {
    double v = row[b];
    v += x0a * x0[b];
    v += x1a * x1[b];
    v += x2a * x2[b];
    v += x3a * x3[b];
    row[b] = v;
  }
}

typedef double Vec4 __attribute__((vector_size(32)));

// out_r[j] = sum over k in increasing order of a_r[k] b_k[j], for four rows r and columns [0, n): 4 x 8
// tiles kept in registers through the whole sum.
ZOR_WIDE_KERNEL void productRows4(const double* a0, const double* a1, const double* a2, const double* a3,
                                  double* const* b, int n, double* out0, double* out1, double* out2,
                                  double* out3) {
  int j0 = 0;
  for (; j0 + 8 <= n; j0 += 8) {
    Vec4 c00 = {0, 0, 0, 0}, c01 = c00, c10 = c00, c11 = c00, c20 = c00, c21 = c00, c30 = c00, c31 = c00;
    for (int k = 0; k < n; ++k) {
      Vec4 b0, b1;
      __builtin_memcpy(&b0, b[k] + j0, sizeof b0);
      __builtin_memcpy(&b1, b[k] + j0 + 4, sizeof b1);
      const Vec4 x0 = {a0[k], a0[k], a0[k], a0[k]}, x1 = {a1[k], a1[k], a1[k], a1[k]};
      const Vec4 x2 = {a2[k], a2[k], a2[k], a2[k]}, x3 = {a3[k], a3[k], a3[k], a3[k]};
      c00 += x0 * b0;
      c01 += x0 * b1;
      c10 += x1 * b0;
      c11 += x1 * b1;
      c20 += x2 * b0;
      c21 += x2 * b1;
      c30 += x3 * b0;
      c31 += x3 * b1;
    }
    __builtin_memcpy(out0 + j0, &c00, sizeof c00);
    __builtin_memcpy(out0 + j0 + 4, &c01, sizeof c01);
    __builtin_memcpy(out1 + j0, &c10, sizeof c10);
    __builtin_memcpy(out1 + j0 + 4, &c11, sizeof c11);
    __builtin_memcpy(out2 + j0, &c20, sizeof c20);
    __builtin_memcpy(out2 + j0 + 4, &c21, sizeof c21);
    __builtin_memcpy(out3 + j0, &c30, sizeof c30);
    __builtin_memcpy(out3 + j0 + 4, &c31, sizeof c31);
  }
  for (int j = j0; j < n; ++j) {
    double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
    for (int k = 0; k < n; ++k) {
      const double bj = b[k][j];
      c0 += a0[k] * bj;
      c1 += a1[k] * bj;
      c2 += a2[k] * bj;
      c3 += a3[k] * bj;
    }
    out0[j] = c0;
    out1[j] = c1;
    out2[j] = c2;
    out3[j] = c3;
  }
}

// row[a] = (((row[a] - c0[a] w0) - c1[a] w1) - c2[a] w2) - c3[a] w3 for a in [0, n).
ZOR_WIDE_KERNEL void subtractFourProducts(double* __restrict row, const double* __restrict c0, double w0,
                                          const double* __restrict c1, double w1, const double* __restrict c2,
                                          double w2, const double* __restrict c3, double w3, int n) {
  for (int a = 0; a < n; ++a) {
    double v = row[a];
    v -= c0[a] * w0;
    v -= c1[a] * w1;
    v -= c2[a] * w2;
    v -= c3[a] * w3;
    row[a] = v;
  }
}

ZOR_WIDE_KERNEL void subtractProduct(double* __restrict row, const double* __restrict c, double w, int n) {
  for (int a = 0; a < n; ++a) row[a] -= c[a] * w;
}

// One step k of the column-by-column factorisation, updating only columns (k, last] of the trailing rows.
bool choleskyStep(double** w, int n, int k, int last, std::vector<double>& column) {
  if (w[k][k] <= 1e-16) return false;
  w[k][k] = std::sqrt(w[k][k]);
  const double pivot = w[k][k];
  for (int l = k + 1; l < n; ++l) w[l][k] = w[l][k] / pivot;
  for (int a = k + 1; a < n; ++a) column[a] = w[a][k];
  for (int c = k + 1; c < n; ++c) {
    const int end = std::min(c, last);
    if (end > k) subtractProduct(w[c] + k + 1, column.data() + k + 1, w[c][k], end - k);
  }
  return true;
}

}  // namespace

bool choleskyInPlace(double** w, int n) {
  std::vector<double> column(n > 0 ? n : 0);
  std::vector<double> panel(static_cast<size_t>(4) * (n > 0 ? n : 0));
  int k0 = 0;
  // Panels of four columns: the panel is factorised step by step, then the trailing triangle receives
  // the panel's four updates in column order, as it would have step by step.
  for (; k0 + 4 <= n; k0 += 4) {
    for (int k = k0; k < k0 + 4; ++k)
      if (!choleskyStep(w, n, k, k0 + 3, column)) return false;
    double* p0 = panel.data();
    double *p1 = p0 + n, *p2 = p1 + n, *p3 = p2 + n;
    for (int a = k0 + 4; a < n; ++a) {
      p0[a] = w[a][k0];
      p1[a] = w[a][k0 + 1];
      p2[a] = w[a][k0 + 2];
      p3[a] = w[a][k0 + 3];
    }
    const int start = k0 + 4;
    for (int c = start; c < n; ++c) {
      const double* wc = w[c];
      subtractFourProducts(w[c] + start, p0 + start, wc[k0], p1 + start, wc[k0 + 1], p2 + start, wc[k0 + 2],
                           p3 + start, wc[k0 + 3], c + 1 - start);
    }
  }
  for (int k = k0; k < n; ++k)
    if (!choleskyStep(w, n, k, n - 1, column)) return false;
  return true;
}

void lowerTriangularInverse(const Matrix& L, Matrix& X) {
  const int n = L.rows();
  if (X.rows() != n || X.cols() != n) X = Matrix(n, n);
  for (int i = 0; i < n; ++i) {
    double* xi = X[i];
    std::fill(xi, xi + n, 0.0);
    const double* li = L[i];
    // Row i gathers the terms of every column j < i in increasing k.
    for (int k = 0; k < i; ++k) addRowProduct(xi, li[k], X[k], k + 1);
    const double diagonal = li[i];
    for (int j = 0; j < i; ++j) xi[j] = -xi[j] / diagonal;
    xi[i] = 1.0 / diagonal;
  }
}

void lowerGram(const Matrix& X, Matrix& G) {
  const int n = X.rows();
  if (G.rows() != n || G.cols() != n) G = Matrix(n, n);
  for (int a = 0; a < n; ++a) std::fill(G[a], G[a] + n, 0.0);
  // Rank-one updates in increasing k; only the upper triangle (b >= a) is summed. Four k at a time for
  // the elements that all four reach, one at a time for the rest, so each element keeps its order.
  int k0 = 0;
  for (; k0 + 4 <= n; k0 += 4) {
    const double *x0 = X[k0], *x1 = X[k0 + 1], *x2 = X[k0 + 2], *x3 = X[k0 + 3];
    for (int a = 0; a <= k0; ++a)
      addFourProducts(G[a] + a, x0[a], x0 + a, x1[a], x1 + a, x2[a], x2 + a, x3[a], x3 + a, k0 + 1 - a);
    for (int b = k0 + 1; b < k0 + 4; ++b)
      for (int k = b; k < k0 + 4; ++k) {
        const double* xk = X[k];
        for (int a = 0; a <= b; ++a) G[a][b] += xk[a] * xk[b];
      }
  }
  for (int k = k0; k < n; ++k) {
    const double* xk = X[k];
    for (int a = 0; a <= k; ++a) addRowProduct(G[a] + a, xk[a], xk + a, k + 1 - a);
  }
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) G[b][a] = G[a][b];
}

bool isInverseOf(const Matrix& A, const Matrix& B, double tol) {
  const int n = A.rows();
  const double limit = tol * tol;
  std::vector<double> acc(static_cast<size_t>(4) * n);
  double sum = 0.0;
  for (int i0 = 0; i0 < n; i0 += 4) {
    const int rows = std::min(4, n - i0);
    std::fill(acc.begin(), acc.end(), 0.0);
    double* r0 = acc.data();
    double *r1 = r0 + n, *r2 = r1 + n, *r3 = r2 + n;
    if (rows == 4) {
      productRows4(A[i0], A[i0 + 1], A[i0 + 2], A[i0 + 3], B.rowPointers(), n, r0, r1, r2, r3);
    } else {
      for (int r = 0; r < rows; ++r) {
        const double* a = A[i0 + r];
        for (int k = 0; k < n; ++k) addRowProduct(r0 + static_cast<size_t>(r) * n, a[k], B[k], n);
      }
    }
    for (int r = 0; r < rows; ++r) {
      double* row = r0 + static_cast<size_t>(r) * n;
      row[i0 + r] -= 1.0;
      for (int j = 0; j < n; ++j) sum += row[j] * row[j];
      if (!(sum < limit)) return false;
    }
  }
  return sum < limit;
}

}  // namespace ZOR::internal
