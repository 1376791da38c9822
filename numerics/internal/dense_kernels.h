// Dense kernels of the kriging likelihood: Cholesky factorisation, inverse of the factor, the inverse of
// the matrix from it, and the check of an inverse. Each element is summed term by term in the same order as the plain
// textbook loops, so the results are bit for bit those loops' results; only memory order and vector
// width differ.
#pragma once

#include "numerics/matrix.h"

namespace ZOR::internal {

/// Cholesky factorisation in place of the lower triangle of the n x n rows w (the upper part is not
/// read): column by column, each element updated in increasing column order, as the plain algorithm
/// does. False, with w partly overwritten, at the first pivot not above 1e-16.
bool choleskyInPlace(double** w, int n);

/// X = L^-1 for the lower triangle of L (n x n); X is lower triangular, zeros above the diagonal.
/// Element (i, j) is -(sum over k = j..i-1 of L(i,k) X(k,j)) / L(i,i), summed in increasing k.
void lowerTriangularInverse(const Matrix& L, Matrix& X);

/// G = X^T X for a lower-triangular X (n x n), full and symmetric. Element (a, b), a <= b, is the sum
/// over k = b..n-1 of X(k,a) X(k,b), in increasing k.
void lowerGram(const Matrix& X, Matrix& G);

/// True when ||A B - I||_F^2 < tol^2 (square n x n matrices); element (i, j) of A B is summed over k in
/// increasing order and the squares are added row by row, as the plain loops do.
bool isInverseOf(const Matrix& A, const Matrix& B, double tol);

}  // namespace ZOR::internal
