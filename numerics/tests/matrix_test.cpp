/*
 * Checks factorizations, triangular solves, inverses, shape operations and storage ownership of
 * the matrix classes against hand-computed values, and on seeded random matrices against
 * identities that must hold. Operands and expected results are mostly literal rows turned into
 * matrices, and one entrywise comparison serves nearly all cases; a tolerance of 0 there demands
 * equal entries. Solvers report failure through a bool passed by reference, which several tests
 * reuse from call to call.
 */
#include "numerics/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using ZOR::LTMatrix;
using ZOR::Matrix;
using ZOR::SymmetricPDMatrix;
using ZOR::UTMatrix;

// Needs at least one row, because the column count is taken from rows[0].
Matrix fromRows(std::vector<std::vector<double>> rows) {
  return Matrix(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), rows);
}

// A failed ASSERT leaves only this helper, so unequal shapes are never indexed but the calling
// test carries on.
void expectNear(const Matrix& a, const Matrix& b, double tol) {
  ASSERT_EQ(a.rows(), b.rows());
  ASSERT_EQ(a.cols(), b.cols());
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << i << "," << j;
}

TEST(MatrixTest, CholeskyFactorIgnoresUpperTriangle) {
  bool ok = false;
  LTMatrix l = fromRows({{4, 2}, {2, 3}}).cholesky(ok);
  EXPECT_TRUE(ok);
  // By hand: sqrt(4) = 2, 2 / 2 = 1, sqrt(3 - 1 * 1) = sqrt(2).
  expectNear(l, fromRows({{2, 0}, {1, std::sqrt(2.0)}}), 1e-15);
  LTMatrix l2 = fromRows({{4, 99}, {2, 3}}).cholesky(ok);
  EXPECT_TRUE(ok);
  expectNear(l2, l, 0);
}

TEST(MatrixTest, CholeskyPivotThresholdAndIndefiniteMatrix) {
  struct Case {
    double pivot;
    bool ok;
  };
  for (Case c : {Case{1e-16, false}, Case{2e-16, true}, Case{0.0, false}, Case{-1.0, false}}) {
    // Starts as the opposite of the expected result, so a call that never writes the flag fails.
    bool ok = !c.ok;
    Matrix(1, 1, c.pivot).cholesky(ok);
    EXPECT_EQ(ok, c.ok) << c.pivot;
  }
  bool ok = true;
  // The second pivot is 1 - 2 * 2 = -3; the column 1, 2 computed before it must not remain in the
  // result.
  LTMatrix l = fromRows({{1, 2}, {2, 1}}).cholesky(ok);
  EXPECT_FALSE(ok);
  expectNear(l, Matrix(2, 2), 0);
}

TEST(MatrixTest, CholeskySolveAndInverseOfRandomSpdMatrices) {
  bool ok = false;
  Matrix x = fromRows({{4, 2}, {2, 3}}).choleskySolve(fromRows({{2}, {1}}), ok);
  EXPECT_TRUE(ok);
  expectNear(x, fromRows({{0.5}, {0}}), 1e-15);

  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {1, 3, 10, 40}) {
    Matrix g(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) g(i, j) = u(gen);
    // g times its transpose has no negative eigenvalues, and adding 0.5 on the diagonal lifts them
    // all to at least 0.5, so no pivot comes near the rejection threshold.
    Matrix a = g * g.transpose() + ZOR::identity(n) * 0.5;
    SymmetricPDMatrix inv = a.choleskyInverse(ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(a.isInverse(inv, 1e-8)) << n;
    Matrix b(n, 2, 1.0);
    Matrix factor;
    Matrix x2 = a.choleskySolve(b, factor, ok);
    EXPECT_TRUE(a.isSolution(x2, b, 1e-9));
    expectNear(factor * factor.transpose(), a, 1e-12);
    // the general LU route agrees on an SPD matrix (no pivoting needed)
    expectNear(a.solve(b), x2, 1e-9);
    expectNear(SymmetricPDMatrix(a).solve(b), x2, 1e-12);
  }
}

TEST(MatrixTest, SubstitutionsStopAtZeroDiagonal) {
  bool ok = true;
  LTMatrix l(fromRows({{2, 0}, {1, 0}}));
  // Right-hand columns are solved one after the other: column 0 gets 4 / 2 = 2, then the zero
  // diagonal ends the whole solve, so column 1 keeps 0 instead of 2 / 2 = 1.
  Matrix x = l.forwardSolve(fromRows({{4, 2}, {1, 1}}), ok);
  EXPECT_FALSE(ok);
  expectNear(x, fromRows({{2, 0}, {0, 0}}), 0);
  UTMatrix u(fromRows({{0, 1}, {0, 2}}));
  // Runs from the last row up, so 4 / 2 = 2 is stored before the zero diagonal in row 0 stops it.
  x = u.backSolve(fromRows({{1}, {4}}), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(x(1, 0), 2.0);
  UTMatrix good(fromRows({{2, 1}, {0, 4}}));
  x = good.backSolve(fromRows({{3}, {4}}), ok);
  EXPECT_TRUE(ok);
  expectNear(x, fromRows({{1}, {1}}), 0);
}

TEST(MatrixTest, IsInverseIsStrictAndInverseWithoutDowndates) {
  Matrix i3 = ZOR::identity(3);
  EXPECT_TRUE(i3.isInverse(i3, 1e-5));
  // Even a perfect inverse has deviation 0, which is not below a tolerance of 0.
  EXPECT_FALSE(i3.isInverse(i3, 0));
  Matrix a = fromRows({{1, 0, 0}, {0, 2, 0}, {0, 0, 4}});
  Matrix ainv = fromRows({{1, 0, 0}, {0, 0.5, 0}, {0, 0, 0.25}});
  expectNear(a.inverseWithout(ainv, 1), fromRows({{1, 0}, {0, 0.25}}), 0);
  // full SPD case against a direct inverse of the reduced matrix
  Matrix s = fromRows({{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}});
  bool ok;
  Matrix sinv = s.choleskyInverse(ok);
  for (int k = 0; k < 3; ++k) {
    Matrix reduced = s.withoutRowAndColumn(k, k).choleskyInverse(ok);
    expectNear(s.inverseWithout(sinv, k), reduced, 1e-12);
  }
}

TEST(MatrixTest, ShapesAndProducts) {
  Matrix m = fromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // Both bounds are inclusive: rows 0 to 1 of column 1.
  expectNear(m.subMatrix(0, 1, 1, 1), fromRows({{2}, {5}}), 0);
  expectNear(m.withoutRowAndColumn(1, 0), fromRows({{2, 3}, {8, 9}}), 0);
  // The lower triangle is mirrored above the diagonal and the rest is zero; the original 2, 3 and
  // 6 are dropped.
  expectNear(m.transposeToUpper(), fromRows({{1, 4, 7}, {0, 5, 8}, {0, 0, 9}}), 0);
  expectNear(m * ZOR::identity(3), m, 0);
  expectNear(fromRows({{1, 2}}) * fromRows({{3}, {4}}), fromRows({{11}}), 0);
  EXPECT_EQ(ZOR::dotProduct(m, m), ZOR::sumOfSquares(m));
  EXPECT_EQ(ZOR::elementSum(m), 45);
  EXPECT_EQ(m.columnValues(2), (std::vector<double>{3, 6, 9}));
  std::vector<std::vector<double>> rows;
  m.toRows(rows);
  EXPECT_EQ(rows[1], (std::vector<double>{4, 5, 6}));
  Matrix c = m;
  c.scaleBy(2);
  c.addInPlace(-m);
  expectNear(c, m, 0);
}

TEST(MatrixTest, ZeroPivotLuIsReturnedWithoutReport) {
  Matrix x = fromRows({{0, 1}, {1, 0}}).solve(fromRows({{1}, {1}}));
  // The exact solution is 1, 1, but the first pivot is 0 and this solve has no flag to report it.
  EXPECT_TRUE(!std::isfinite(x(0, 0)) || !std::isfinite(x(1, 0)) || x(0, 0) == 0.0);
}

TEST(MatrixTest, AdoptedRowsAreNotFreedAndAssignmentTakesOwnership) {
  double r0[2] = {1, 2}, r1[2] = {3, 4};
  double* rows[2] = {r0, r1};
  {
    // With false the matrix works directly on the caller's stack arrays, so writes reach r0 and
    // the destructor must not free them.
    Matrix adopted(2, 2, rows, false);
    EXPECT_FALSE(adopted.ownsStorage());
    adopted(0, 0) = 9;
  }
  EXPECT_EQ(r0[0], 9);
  Matrix adopted(2, 2, rows, false);
  adopted = ZOR::identity(2);
  EXPECT_TRUE(adopted.ownsStorage());
  // The identity has 1 here, so a remaining 4 shows that the assignment did not write through the
  // borrowed rows.
  EXPECT_EQ(r1[1], 4);
  // assignment keeps the target's type
  LTMatrix lt(2, 2);
  lt = fromRows({{2, 5}, {1, 1}});
  // Forward substitution gives 2 / 2 = 1 and (2 - 1) / 1 = 1; a general solve would give 8/3 and
  // -2/3.
  Matrix x = lt.solve(fromRows({{2}, {2}}));
  expectNear(x, fromRows({{1}, {1}}), 0);  // forward substitution ignores the 5
}

}  // namespace
