/*
 * Does dense matrix arithmetic and solves linear systems over one heap array per row. Rows are
 * owned or borrowed, and that flag decides what moving and destruction do. The general solver
 * factors a copy of the matrix into L and U within one array, then runs forward and back
 * substitution; the positive definite route does the same with a Cholesky factor and its
 * transpose. The substitutions sit in the triangular subclasses, whose solve overrides pick the
 * right one. Operand shapes are not compared, so callers must pass fitting ones.
 */
#include "numerics/matrix.h"

#include <cmath>
#include <utility>

#include "numerics/internal/dense_kernels.h"
#include "numerics/zor_log.h"

namespace ZOR {

// The trailing () zeroes the elements, and the product, identity and the substitutions rely on
// that. data_ is overwritten without being freed, so call this only on an object without storage,
// as the constructors do.
void Matrix::allocate(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  owns_ = true;
  data_ = new double*[rows > 0 ? rows : 0];
  for (int i = 0; i < rows; ++i) data_[i] = cols > 0 ? new double[cols]() : nullptr;
}

// Frees row by row using rows_, so rows_ must still describe the old storage when this runs.
// Borrowed rows are only forgotten. The dimensions stay as they were; an assignment has to set
// them afterwards.
void Matrix::release() {
  if (owns_ && data_) {
    for (int i = 0; i < rows_; ++i) delete[] data_[i];
    delete[] data_;
  }
  data_ = nullptr;
  owns_ = false;
}

Matrix::Matrix() = default;

Matrix::Matrix(int rows, int cols) { allocate(rows, cols); }

Matrix::Matrix(int rows, int cols, double value) {
  allocate(rows, cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) data_[i][j] = value;
}

Matrix::Matrix(int rows, int cols, double** rowPointers, bool copy) {
  if (!copy) {
    data_ = rowPointers;
    rows_ = rows;
    cols_ = cols;
    owns_ = false;
    return;
  }
  allocate(rows, cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) data_[i][j] = rowPointers[i][j];
}

Matrix::Matrix(int rows, int cols, const std::vector<std::vector<double>>& rowVectors) {
  allocate(rows, cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) data_[i][j] = rowVectors[i][j];
}

Matrix::Matrix(const std::vector<double>& values) : Matrix(static_cast<int>(values.size()), values) {}

Matrix::Matrix(int n, const std::vector<double>& values) {
  allocate(n, 1);
  for (int i = 0; i < n; ++i) data_[i][0] = values[i];
}

Matrix::Matrix(const Matrix& other) : Matrix(other.rows_, other.cols_, other.data_, true) {}

// Takes the pointer together with its ownership flag, so a borrowed matrix stays borrowed. The
// source is left 0 x 0 and its destructor frees nothing.
Matrix::Matrix(Matrix&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      rows_(std::exchange(other.rows_, 0)),
      cols_(std::exchange(other.cols_, 0)),
      owns_(std::exchange(other.owns_, false)) {}

// Builds the new rows before release(), because the source may borrow this object's own rows and
// would otherwise be read after they are freed. The result owns its storage even if this object
// was borrowed before.
Matrix& Matrix::operator=(const Matrix& other) {
  if (this == &other) return *this;
  double** source = other.data_;
  int rows = other.rows_, cols = other.cols_;
  double** fresh = nullptr;
  if (rows > 0) {
    fresh = new double*[rows];
    for (int i = 0; i < rows; ++i) {
      fresh[i] = cols > 0 ? new double[cols] : nullptr;
      for (int j = 0; j < cols; ++j) fresh[i][j] = source[i][j];
    }
  }
  release();
  data_ = fresh;
  rows_ = rows;
  cols_ = cols;
  owns_ = true;
  return *this;
}

Matrix& Matrix::operator=(Matrix&& other) noexcept {
  if (this == &other) return *this;
  // A borrowed source is deep-copied instead of handing over its pointer, so the target does not
  // depend on rows that someone else frees.
  if (!other.owns_) return *this = static_cast<const Matrix&>(other);
  release();
  data_ = std::exchange(other.data_, nullptr);
  rows_ = std::exchange(other.rows_, 0);
  cols_ = std::exchange(other.cols_, 0);
  owns_ = std::exchange(other.owns_, false);
  return *this;
}

Matrix::~Matrix() { release(); }

Matrix Matrix::operator+(const Matrix& b) const {
  Matrix r(rows_, cols_);
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < cols_; ++j) r.data_[i][j] = data_[i][j] + b.data_[i][j];
  return r;
}

Matrix Matrix::operator-(const Matrix& b) const {
  Matrix r(rows_, cols_);
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < cols_; ++j) r.data_[i][j] = data_[i][j] - b.data_[i][j];
  return r;
}

Matrix Matrix::operator-() const {
  Matrix r(rows_, cols_);
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < cols_; ++j) r.data_[i][j] = -data_[i][j];
  return r;
}

Matrix Matrix::operator*(double s) const {
  Matrix r(rows_, cols_);
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < cols_; ++j) r.data_[i][j] = data_[i][j] * s;
  return r;
}

Matrix Matrix::operator/(double s) const {
  Matrix r(rows_, cols_);
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < cols_; ++j) r.data_[i][j] = data_[i][j] / s;
  return r;
}

Matrix Matrix::operator*(const Matrix& b) const {
  Matrix r(rows_, b.cols_);
  // i-k-j order: every element still sums its products in increasing k from 0.0.
  for (int i = 0; i < rows_; ++i) {
    double* out = r.data_[i];
    for (int k = 0; k < cols_; ++k) {
      double a = data_[i][k];
      const double* brow = b.data_[k];
      for (int j = 0; j < b.cols_; ++j) out[j] += a * brow[j];
    }
  }
  return r;
}

void Matrix::scaleBy(double s) {
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < cols_; ++j) data_[i][j] *= s;
}

void Matrix::addInPlace(const Matrix& b) {
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < cols_; ++j) data_[i][j] += b.data_[i][j];
}

Matrix Matrix::transpose() const {
  Matrix r(cols_, rows_);
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < cols_; ++j) r.data_[j][i] = data_[i][j];
  return r;
}

LTMatrix Matrix::lowerTriangle() const {
  LTMatrix r(rows_, cols_);
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j <= i && j < cols_; ++j) r[i][j] = data_[i][j];
  return r;
}

UTMatrix Matrix::upperTriangle() const {
  UTMatrix r(rows_, cols_);
  for (int i = 0; i < rows_; ++i)
    for (int j = i; j < cols_; ++j) r[i][j] = data_[i][j];
  return r;
}

SymmetricPDMatrix Matrix::asSymmetricPD() const { return SymmetricPDMatrix(*this); }

UTMatrix Matrix::transposeToUpper() const {
  UTMatrix r(cols_, rows_);
  for (int i = 0; i < cols_; ++i)
    for (int j = i; j < rows_; ++j) r[i][j] = data_[j][i];
  return r;
}

Matrix Matrix::subMatrix(int r0, int c0, int r1, int c1) const {
  Matrix r(r1 - r0 + 1, c1 - c0 + 1);
  for (int i = 0; i < r.rows_; ++i)
    for (int j = 0; j < r.cols_; ++j) r.data_[i][j] = data_[r0 + i][c0 + j];
  return r;
}

Matrix Matrix::withoutRowAndColumn(int r, int c) const {
  Matrix out(rows_ - 1, cols_ - 1);
  // oi moves only for kept rows: with r = 1 of 3 rows, source rows 0 and 2 land in 0 and 1.
  for (int i = 0, oi = 0; i < rows_; ++i) {
    if (i == r) continue;
    for (int j = 0, oj = 0; j < cols_; ++j) {
      if (j == c) continue;
      out.data_[oi][oj++] = data_[i][j];
    }
    ++oi;
  }
  return out;
}

Matrix Matrix::column(int j) const { return subMatrix(0, j, rows_ - 1, j); }

std::vector<double> Matrix::columnValues(int j) const {
  std::vector<double> v(rows_);
  for (int i = 0; i < rows_; ++i) v[i] = data_[i][j];
  return v;
}

void Matrix::toRows(std::vector<std::vector<double>>& out) const {
  out.resize(rows_);
  for (int i = 0; i < rows_; ++i) out[i].assign(data_[i], data_[i] + cols_);
}

LTMatrix Matrix::cholesky(bool& ok) const {
  const int n = rows_;
  // Copies the lower triangle only, so symmetry is assumed and not checked. The kernel works in w,
  // which leaves this matrix unchanged.
  LTMatrix w(n, cols_, data_);
  // Column by column; the kernel sweeps rows over contiguous memory and applies four columns' updates
  // at a time, each element getting its updates in the same order as column by column.
  if (!internal::choleskyInPlace(w.rowPointers(), n)) {
    ok = false;
    return LTMatrix(n, cols_);
  }
  ok = true;
  return w;
}

LTMatrix::LTMatrix(int rows, int cols, double** rowPointers) : Matrix(rows, cols) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j <= i && j < cols; ++j) data_[i][j] = rowPointers[i][j];
}

UTMatrix::UTMatrix(int rows, int cols, double** rowPointers) : Matrix(rows, cols) {
  for (int i = 0; i < rows && i < cols; ++i)
    for (int j = i; j < cols; ++j) data_[i][j] = rowPointers[i][j];
}

// Each x[j] is b[j] less the contribution of x[0..j-1], over the diagonal. With L rows (2, 0), (1,
// 4) and b = (4, 10), x[0] = 2 and x[1] = (10 - 2 * 1) / 4 = 2. All right-hand sides share the
// diagonal, so a zero on it already stops the work in the first one.
Matrix LTMatrix::forwardSolve(const Matrix& b, bool& ok) const {
  const int m = b.rows(), p = b.cols();
  // Work on the transpose so that each right-hand side is contiguous; sums keep their order.
  Matrix xt(p, m);
  ok = true;
  for (int i = 0; i < p && ok; ++i) {
    double* x = xt[i];
    if (data_[0][0] == 0.0) {
      ok = false;
      break;
    }
    x[0] = b[0][i] / data_[0][0];
    for (int j = 1; j < m; ++j) {
      if (data_[j][j] == 0.0) {
        ok = false;
        break;
      }
      const double* l = data_[j];
      double sum = 0.0;
      for (int k = 0; k < j; ++k) sum += x[k] * l[k];
      x[j] = (b[j][i] - sum) / l[j];
    }
  }
  return xt.transpose();
}

// Works from the last row up. With U rows (2, 1), (0, 4) and b = (4, 8), x[1] = 2 and x[0] = (4 -
// 2 * 1) / 2 = 1.
Matrix UTMatrix::backSolve(const Matrix& b, bool& ok) const {
  const int m = b.rows(), p = b.cols();
  Matrix xt(p, m);
  ok = true;
  for (int i = 0; i < p && ok; ++i) {
    double* x = xt[i];
    if (data_[m - 1][m - 1] == 0.0) {
      ok = false;
      break;
    }
    x[m - 1] = b[m - 1][i] / data_[m - 1][m - 1];
    for (int k = m - 2; k >= 0; --k) {
      if (data_[k][k] == 0.0) {
        ok = false;
        break;
      }
      const double* u = data_[k];
      double sum = 0.0;
      const int last = cols_ < m ? cols_ : m;
      for (int c = k + 1; c < last; ++c) sum += x[c] * u[c];
      x[k] = (b[k][i] - sum) / u[k];
    }
  }
  return xt.transpose();
}

// Solves L Y = B, then L^T X = Y. On failure the zero result has the shape of this matrix, not of
// b, so test ok before using it.
Matrix Matrix::choleskySolve(const Matrix& b, bool& ok) const {
  LTMatrix l = cholesky(ok);
  if (ok) {
    Matrix y = l.forwardSolve(b, ok);
    if (ok) return l.transposeToUpper().backSolve(y, ok);
  }
  ok = false;
  return Matrix(rows_, cols_);
}

Matrix Matrix::choleskySolve(const Matrix& b, Matrix& l, bool& ok) const {
  l = cholesky(ok);
  if (!ok) return Matrix(rows_, cols_);
  // The LTMatrix copy makes solve run forward substitution whatever the type of the caller's l. ok
  // reports the factorisation alone: a pivot small enough to give a zero diagonal has already
  // failed there.
  LTMatrix lower(l);
  Matrix y = lower.solve(b);
  return lower.transposeToUpper().solve(y);
}

SymmetricPDMatrix Matrix::choleskyInverse(bool& ok) const {
  return SymmetricPDMatrix(choleskySolve(identity(rows_), ok));
}

// Keeps both factors in this array: U on and above the diagonal, the multipliers of L below it,
// L's unit diagonal left out. Rows (4, 3), (8, 7) become (4, 3), (2, 1), since 8 / 4 = 2 and 7 - 3
// * 2 = 1. Rows are not swapped, so a zero pivot gives inf or NaN instead of an error.
void Matrix::luDecompose() {
  const int n = rows_;
  for (int j = 0; j < n - 1; ++j) {
    for (int l = j + 1; l < n; ++l) data_[l][j] = data_[l][j] / data_[j][j];
    for (int k = j + 1; k < n; ++k)
      for (int c = j + 1; c < n; ++c) data_[k][c] = data_[k][c] - data_[j][c] * data_[k][j];
  }
}

Matrix Matrix::luSolve(const Matrix& b) const {
  LTMatrix l = lowerTriangle();
  // lowerTriangle brought along the diagonal of U; the implied ones of L must replace it before
  // the substitution divides by it.
  for (int i = 0; i < rows_ && i < cols_; ++i) l[i][i] = 1.0;
  UTMatrix u = upperTriangle();
  Matrix y = l.solve(b);
  return u.solve(y);
}

Matrix Matrix::solve(const Matrix& b) const {
  // luDecompose overwrites its matrix, so the factors go into a copy.
  Matrix c(*this);
  c.luDecompose();
  return c.luSolve(b);
}

Matrix LTMatrix::solve(const Matrix& b) const {
  bool ok;
  return forwardSolve(b, ok);
}

Matrix UTMatrix::solve(const Matrix& b) const {
  bool ok;
  return backSolve(b, ok);
}

Matrix SymmetricPDMatrix::solve(const Matrix& b) const {
  bool ok;
  return choleskySolve(b, ok);
}

// solve is virtual, so a triangular matrix inverts by substitution and a SymmetricPDMatrix through
// Cholesky.
Matrix Matrix::inverse() const { return solve(identity(rows_)); }

bool Matrix::isInverse(const Matrix& m, double tol) const {
  Matrix r = (*this) * m - identity(rows_);
  return sumOfSquares(r) < tol * tol;
}

bool Matrix::isSolution(const Matrix& x, const Matrix& b, double tol) const {
  Matrix r = (*this) * x - b;
  return sumOfSquares(r) < tol * tol;
}

// Subtracts from each kept element the product of its entries in row k and column k of inv, over
// inv[k][k], which must not be zero. For rows (2, 1), (1, 2) the inverse has 2/3 on and -1/3 off
// the diagonal; dropping k = 1 leaves 2/3 - (1/9) / (2/3) = 1/2, the inverse of the remaining (2).
Matrix Matrix::inverseWithout(const Matrix& inv, int k) const {
  const int n = rows_;
  Matrix r = inv.withoutRowAndColumn(k, k);
  const double pivot = inv[k][k];
  for (int i = 0; i < n - 1; ++i) {
    // Maps a reduced index to the full one by stepping over k: with k = 1, i = 0 and 1 give ii = 0
    // and 2.
    const int ii = i + (i >= k ? 1 : 0);
    const double aik = inv[ii][k];
    double* row = r[i];
    for (int j = 0; j < n - 1; ++j) {
      const int jj = j + (j >= k ? 1 : 0);
      row[j] = row[j] - inv[k][jj] * aik / pivot;
    }
  }
  return r;
}

void Matrix::print(int category) const {
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) zorPrint(category | 8, "%1.16e \t", data_[i][j]);
    zorPrint(category | 8, "\n");
  }
}

Matrix identity(int n) {
  Matrix r(n, n);
  for (int i = 0; i < n; ++i) r[i][i] = 1.0;
  return r;
}

double dotProduct(const Matrix& a, const Matrix& b) {
  double s = 0.0;
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j) s += a[i][j] * b[i][j];
  return s;
}

double sumOfSquares(const Matrix& a) {
  double s = 0.0;
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j) s += a[i][j] * a[i][j];
  return s;
}

double frobeniusNorm(const Matrix& a) { return std::sqrt(sumOfSquares(a)); }

double elementSum(const Matrix& a) {
  double s = 0.0;
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j) s += a[i][j];
  return s;
}

}  // namespace ZOR
