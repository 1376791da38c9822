// Dense matrices of the compact-model numerics: arithmetic, sub-matrices, reductions,
// triangular substitutions, LU and the Cholesky route (factor, solve, inverse) that
// regression and kriging use. Vectors are n x 1 matrices.
#pragma once
#include <vector>

namespace ZOR {

/// A rows x cols matrix of doubles held as one array per row; owning unless built around caller rows.
class Matrix {
 public:
  /// 0 x 0, no storage.
  Matrix();
  /// Every element 0.0.
  Matrix(int rows, int cols);
  /// Every element value.
  Matrix(int rows, int cols, double value);
  /// copy true: owning deep copy of the caller's rows; copy false: adopts them without owning.
  Matrix(int rows, int cols, double** rowPointers, bool copy);
  /// Element (i, j) = rowVectors[i][j].
  Matrix(int rows, int cols, const std::vector<std::vector<double>>& rowVectors);
  /// A column values.size() x 1.
  explicit Matrix(const std::vector<double>& values);
  /// A column n x 1 from the first n values.
  Matrix(int n, const std::vector<double>& values);
  Matrix(const Matrix& other);
  Matrix(Matrix&& other) noexcept;
  /// Deep copy of dimensions and values; keeps this object's type.
  Matrix& operator=(const Matrix& other);
  Matrix& operator=(Matrix&& other) noexcept;
  virtual ~Matrix();

  /// X with A X = B (LU without pivoting in the base class; no failure report).
  virtual Matrix solve(const Matrix& b) const;
  /// solve(identity).
  virtual Matrix inverse() const;
  /// ||A M - I||_F^2 < tol^2.
  virtual bool isInverse(const Matrix& m, double tol) const;
  /// ||A X - B||_F^2 < tol^2.
  virtual bool isSolution(const Matrix& x, const Matrix& b, double tol) const;

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool ownsStorage() const { return owns_; }
  double* operator[](int i) { return data_[i]; }
  const double* operator[](int i) const { return data_[i]; }
  double& operator()(int i, int j) { return data_[i][j]; }
  double operator()(int i, int j) const { return data_[i][j]; }
  double** rowPointers() const { return data_; }

  Matrix operator+(const Matrix& b) const;
  Matrix operator-(const Matrix& b) const;
  Matrix operator-() const;
  Matrix operator*(double s) const;
  Matrix operator/(double s) const;
  Matrix operator*(const Matrix& b) const;
  /// Multiplies every element by s in place.
  void scaleBy(double s);
  /// Adds b element-wise in place.
  void addInPlace(const Matrix& b);
  Matrix transpose() const;
  class LTMatrix lowerTriangle() const;
  class UTMatrix upperTriangle() const;
  class SymmetricPDMatrix asSymmetricPD() const;
  /// Upper-triangular cols x rows with element (i, j), j >= i, equal to A(j, i).
  class UTMatrix transposeToUpper() const;
  /// Rows r0..r1 and columns c0..c1, bounds inclusive.
  Matrix subMatrix(int r0, int c0, int r1, int c1) const;
  /// The matrix without row r and column c.
  Matrix withoutRowAndColumn(int r, int c) const;
  Matrix column(int j) const;
  std::vector<double> columnValues(int j) const;
  void toRows(std::vector<std::vector<double>>& out) const;

  /// Lower-triangular L with A = L L^T; ok false (and zeros) when a pivot is <= 1e-16.
  class LTMatrix cholesky(bool& ok) const;
  /// X with A X = B through the Cholesky factor; ok false (and a zero rows x cols matrix) on failure.
  Matrix choleskySolve(const Matrix& b, bool& ok) const;
  /// The same, handing the factor to the caller.
  Matrix choleskySolve(const Matrix& b, Matrix& l, bool& ok) const;
  /// Inverse of a symmetric positive definite matrix.
  class SymmetricPDMatrix choleskyInverse(bool& ok) const;
  /// Doolittle LU in place, without pivoting.
  void luDecompose();
  /// Solve with the factors of luDecompose.
  Matrix luSolve(const Matrix& b) const;
  /// Inverse of this symmetric matrix with row and column k removed, from the inverse of the whole.
  Matrix inverseWithout(const Matrix& inverse, int k) const;

  /// Writes the elements through zorPrint in the given category (bit 8 added).
  void print(int category) const;

 protected:
  void allocate(int rows, int cols);
  void release();

  double** data_ = nullptr;
  int rows_ = 0;
  int cols_ = 0;
  bool owns_ = false;
};

/// Lower-triangular matrix: solves by forward substitution.
class LTMatrix : public Matrix {
 public:
  using Matrix::Matrix;
  LTMatrix() = default;
  /// Zeros, then elements (i, j) with j <= i copied from the caller's rows.
  LTMatrix(int rows, int cols, double** rowPointers);
  LTMatrix(const Matrix& m) : Matrix(m) {}
  LTMatrix& operator=(const Matrix& m) {
    Matrix::operator=(m);
    return *this;
  }
  Matrix solve(const Matrix& b) const override;
  /// X with L X = B; ok false at the first zero diagonal element (the rest of X stays 0).
  Matrix forwardSolve(const Matrix& b, bool& ok) const;
};

/// Upper-triangular matrix: solves by back substitution.
class UTMatrix : public Matrix {
 public:
  using Matrix::Matrix;
  UTMatrix() = default;
  /// Zeros, then elements (i, j) with j >= i copied from the caller's rows.
  UTMatrix(int rows, int cols, double** rowPointers);
  UTMatrix(const Matrix& m) : Matrix(m) {}
  UTMatrix& operator=(const Matrix& m) {
    Matrix::operator=(m);
    return *this;
  }
  Matrix solve(const Matrix& b) const override;
  /// X with U X = B; ok false at the first zero diagonal element.
  Matrix backSolve(const Matrix& b, bool& ok) const;
};

/// Symmetric positive definite matrix: solves through Cholesky.
class SymmetricPDMatrix : public Matrix {
 public:
  using Matrix::Matrix;
  SymmetricPDMatrix() = default;
  SymmetricPDMatrix(const Matrix& m) : Matrix(m) {}
  SymmetricPDMatrix& operator=(const Matrix& m) {
    Matrix::operator=(m);
    return *this;
  }
  Matrix solve(const Matrix& b) const override;
};

/// n x n identity.
Matrix identity(int n);
/// Sum of element products over the first operand's shape.
double dotProduct(const Matrix& a, const Matrix& b);
double sumOfSquares(const Matrix& a);
double frobeniusNorm(const Matrix& a);
double elementSum(const Matrix& a);

}  // namespace ZOR
