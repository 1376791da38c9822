#include "viewer/core/functions.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "viewer/core/parameters.h"

// An AVX-512, an AVX2 (with FMA) and a plain clone of each kernel; g++ is also told to
// vectorise them whatever the cost model says and to fuse multiply-adds (clang does both
// unasked). Fused steps round once instead of twice, so the clones differ in the last bits.
#if defined(__clang__)
#define TARNWELL_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define TARNWELL_VECTOR_CLONES                                                  \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"), \
                 optimize("vect-cost-model=dynamic", "fp-contract=fast")))
#endif

namespace plenaro {
namespace {

// |d|^p as KrigingFunction::value takes it: pow is exact for these two exponents, so the
// shortcuts give the same numbers.
inline double powerOf(double d, double p) { return p == 2.0 ? d * d : p == 1.0 ? d : std::pow(d, p); }

// Adds A^T B to out rows k0 .. k0 + rows - 1 (rows <= 4), with A holding nx values and B ny
// values per point; every element sums the points in order, so wider vectors give the
// same numbers. Four rows go in tiles of eight columns that stay in registers over all the
// points, so each output is read and written once rather than once per point.
TARNWELL_VECTOR_CLONES void productRows(
    const double* A, int nx, const double* B, int ny, size_t points, int k0, int rows, double* out) {
  double* __restrict o0 = out + static_cast<size_t>(k0) * ny;
  double* __restrict o1 = rows > 1 ? o0 + ny : o0;
  double* __restrict o2 = rows > 2 ? o0 + 2 * ny : o0;
  double* __restrict o3 = rows > 3 ? o0 + 3 * ny : o0;
  int l0 = 0;
  if (rows == 4) {
    typedef double Lane __attribute__((vector_size(4 * sizeof(double))));
    constexpr int kLane = 4;
    constexpr size_t kBytes = sizeof(Lane);
    for (; l0 + 2 * kLane <= ny; l0 += 2 * kLane) {
      Lane s0, s1, s2, s3, t0, t1, t2, t3;
      std::memcpy(&s0, o0 + l0, kBytes), std::memcpy(&t0, o0 + l0 + kLane, kBytes);
      std::memcpy(&s1, o1 + l0, kBytes), std::memcpy(&t1, o1 + l0 + kLane, kBytes);
      std::memcpy(&s2, o2 + l0, kBytes), std::memcpy(&t2, o2 + l0 + kLane, kBytes);
      std::memcpy(&s3, o3 + l0, kBytes), std::memcpy(&t3, o3 + l0 + kLane, kBytes);
      for (size_t i = 0; i < points; ++i) {
        Lane b, c;
        std::memcpy(&b, B + i * ny + l0, kBytes);
        std::memcpy(&c, B + i * ny + l0 + kLane, kBytes);
        const double* a = A + i * nx + k0;
        s0 += a[0] * b;
        t0 += a[0] * c;
        s1 += a[1] * b;
        t1 += a[1] * c;
        s2 += a[2] * b;
        t2 += a[2] * c;
        s3 += a[3] * b;
        t3 += a[3] * c;
      }
      std::memcpy(o0 + l0, &s0, kBytes), std::memcpy(o0 + l0 + kLane, &t0, kBytes);
      std::memcpy(o1 + l0, &s1, kBytes), std::memcpy(o1 + l0 + kLane, &t1, kBytes);
      std::memcpy(o2 + l0, &s2, kBytes), std::memcpy(o2 + l0 + kLane, &t2, kBytes);
      std::memcpy(o3 + l0, &s3, kBytes), std::memcpy(o3 + l0 + kLane, &t3, kBytes);
    }
  }
  if (l0 == ny) return;
  for (size_t i = 0; i < points; ++i) {
    const double* __restrict b = B + i * ny;
    const double* a = A + i * nx + k0;
    if (rows == 4) {
      const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
      for (int l = l0; l < ny; ++l) {
        o0[l] += a0 * b[l];
        o1[l] += a1 * b[l];
        o2[l] += a2 * b[l];
        o3[l] += a3 * b[l];
      }
    } else {
      for (int r = 0; r < rows; ++r) {
        double* __restrict o = o0 + static_cast<size_t>(r) * ny;
        const double ar = a[r];
        for (int l = l0; l < ny; ++l) o[l] += ar * b[l];
      }
    }
  }
}

// exp of every entry of v, in place, to within a few units in the last place: Cody-Waite
// reduction to |r| <= ln2 / 2 and the Taylor series to r^13, without a branch so that the
// loop runs on vectors. Entries outside [-708, 709] (and NaN) come out wrong; expOf mends them.
TARNWELL_VECTOR_CLONES void expInPlace(
    double* v, size_t n) {
  constexpr double kLog2e = 1.4426950408889634;
  constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer in the low bits
  constexpr uint64_t kShiftBits = 0x4338000000000000;
  for (size_t i = 0; i < n; ++i) {
    const double x = v[i];
    const double shifted = x * kLog2e + kShift;
    const double k = shifted - kShift;
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    double p = 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    const uint64_t scaleBits = (std::bit_cast<uint64_t>(shifted) - kShiftBits + 1023) << 52;
    v[i] = p * std::bit_cast<double>(scaleBits);
  }
}

// p log d for every entry d, in place: the exponent, and the series of atanh on the mantissa
// moved into [sqrt(1/2), sqrt(2)), without a branch. Right for positive normal d only;
// powInPlace mends the others.
TARNWELL_VECTOR_CLONES void logTimesInPlace(
    double* v, size_t n, double factor) {
  constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
  constexpr uint64_t kMantissa = 0x000fffffffffffff, kHalfSqrt2 = 0x3fe6a09e667f3bcd;
  constexpr uint64_t kToOne = 0x3ff0000000000000 - kHalfSqrt2;
  constexpr double kTwo52 = 4503599627370496.0;
  constexpr uint64_t kTwo52Bits = 0x4330000000000000;
  for (size_t i = 0; i < n; ++i) {
    // Moving the bits by 1 - sqrt(1/2) puts the exponent step where the mantissa passes sqrt(2).
    const uint64_t moved = std::bit_cast<uint64_t>(v[i]) + kToOne;
    const double e = (std::bit_cast<double>(kTwo52Bits | (moved >> 52)) - kTwo52) - 1023.0;
    const double m = std::bit_cast<double>((moved & kMantissa) + kHalfSqrt2);
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    double p = 1.0 / 21.0;
    p = p * z + 1.0 / 19.0;
    p = p * z + 1.0 / 17.0;
    p = p * z + 1.0 / 15.0;
    p = p * z + 1.0 / 13.0;
    p = p * z + 1.0 / 11.0;
    p = p * z + 1.0 / 9.0;
    p = p * z + 1.0 / 7.0;
    p = p * z + 1.0 / 5.0;
    p = p * z + 1.0 / 3.0;
    const double logM = 2.0 * s + 2.0 * s * z * p;
    v[i] = factor * (e * kLn2Hi + (e * kLn2Lo + logM));
  }
}

// T[k] = |X - values[k]|: the distances of one point to the samples of an axis.
TARNWELL_VECTOR_CLONES void distances(
    double X, const double* values, int count, double* T) {
  for (int k = 0; k < count; ++k) T[k] = std::fabs(X - values[k]);
}

// T[k] = r - weight T[k]: a point's exponent with the rest of its parameters.
TARNWELL_VECTOR_CLONES void exponents(
    double r, double weight, size_t count, double* T) {
  for (size_t k = 0; k < count; ++k) T[k] = r - weight * T[k];
}

// Every entry d >= 0 of v becomes d^p (p neither 1 nor 2, which powerOf takes exactly).
void powInPlace(double* v, size_t n, double p, std::vector<double>& keep) {
  keep.assign(v, v + n);
  logTimesInPlace(v, n, p);
  expInPlace(v, n);
  for (size_t i = 0; i < n; ++i) {
    const double d = keep[i];
    if (!(d >= DBL_MIN && d <= DBL_MAX) || !(v[i] >= DBL_MIN && v[i] <= DBL_MAX)) v[i] = std::pow(d, p);
  }
}

// exp of every entry, with the entries that the vector loop clamps taken exactly.
void expOf(double* v, size_t n, std::vector<double>& keep) {
  keep.assign(v, v + n);
  expInPlace(v, n);
  for (size_t i = 0; i < n; ++i) {
    if (!(keep[i] >= -708.0 && keep[i] <= 709.0)) v[i] = std::exp(keep[i]);
  }
}

}  // namespace

void Function::gridValues(const double* x, int a, const double* xa, int nx, int b, const double* yb, int ny,
                          double* out) {
  std::vector<double> point(x, x + n_);
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      if (a >= 0 && a < n_) point[a] = xa[i];
      if (b >= 0 && b < n_) point[b] = yb[j];
      out[static_cast<size_t>(i) * ny + j] = value(point.data());
    }
  }
}

double Function::shiftedValue(const double* x, double h, int i) {
  std::copy(x, x + n_, work1_.begin());
  if (i >= 0 && i < n_) work1_[i] += h;
  return value(work1_.data());
}

double* Function::zeroVector() {
  std::fill(work2_.begin(), work2_.end(), 0.0);
  return work2_.data();
}

NonParametricFunction::NonParametricFunction(int n, int N, const double* points)
    : Function(n),
      N_(N),
      points_(std::make_shared<const std::vector<double>>(points, points + static_cast<size_t>(N) * n)) {}

NonParametricFunction::NonParametricFunction(int n, int N, std::shared_ptr<const std::vector<double>> points)
    : Function(n),
      N_(N),
      points_(points ? std::move(points) : std::make_shared<const std::vector<double>>()) {
  if (n > 0) N_ = std::min<size_t>(std::max(N_, 0), points_->size() / n);
}

KrigingFunction::KrigingFunction(int n, int N, double c0, const double* c, const double* theta,
                                 const double* p, const double* points)
    : Function(n),
      NonParametricFunction(n, N, points),
      c0_(c0),
      c_(c, c + N),
      theta_(theta, theta + n),
      p_(p, p + n) {}

KrigingFunction::KrigingFunction(int n, int N, double c0, const double* c, const double* theta,
                                 const double* p, std::shared_ptr<const std::vector<double>> points)
    : Function(n),
      NonParametricFunction(n, N, std::move(points)),
      c0_(c0),
      c_(c, c + N_),
      theta_(theta, theta + n),
      p_(p, p + n) {}

double KrigingFunction::value(const double* x) {
  double sum = c0_;
  for (int i = 0; i < N_; ++i) {
    const double* row = point(i);
    double s = 0.0;
    for (int j = 0; j < n_; ++j) {
      const double d = std::fabs(row[j] - x[j]);
      // pow is exact for these two exponents, so the shortcuts give the same numbers.
      const double power = p_[j] == 2.0 ? d * d : p_[j] == 1.0 ? d : std::pow(d, p_[j]);
      s -= theta_[j] * power;
    }
    sum += std::exp(s) * c_[i];
  }
  return sum;
}

void KrigingFunction::gridValues(const double* x, int a, const double* xa, int nx, int b, const double* yb,
                                 int ny, double* out) {
  // Splitting exp(u + v) into exp(u) exp(v) is sound while no part of the exponent is
  // positive: with every theta a finite non-negative number.
  const bool factorable =
      a >= 0 && a < n_ && b >= 0 && b < n_ && a != b &&
      std::all_of(theta_.begin(), theta_.end(), [](double t) { return t >= 0.0 && t <= DBL_MAX; });
  if (!factorable) {
    Function::gridValues(x, a, xa, nx, b, yb, ny, out);
    return;
  }
  if (nx <= 0 || ny <= 0) return;
  const size_t points = static_cast<size_t>(N_);
  // Per block of points, A[i][k] = C_i exp(rest_i - theta_a |X_ia - xa_k|^P_a) and
  // B[i][l] = exp(-theta_b |X_ib - yb_l|^P_b); out gathers C_0 + A^T B block after block, so
  // every sample sums the points in order. Blocks keep the tables small whatever N is; the
  // tables of the calling thread stay for its next grid (fresh pages cost more than the
  // numbers written into them).
  constexpr size_t kBlock = 1024;
  const size_t blockPoints = std::min(points, kBlock);
  thread_local std::vector<double> tableA, tableB;
  if (tableA.size() < blockPoints * nx) tableA.resize(blockPoints * nx);
  if (tableB.size() < blockPoints * ny) tableB.resize(blockPoints * ny);
  double* A = tableA.data();  // the workers below reach the caller's tables through these
  double* B = tableB.data();
  // The powers and exponentials run over whole runs of a table, on vectors. T holds the rows
  // of points i0 .. i1 - 1 from row first.
  auto table = [&](double* T, size_t first, size_t i0, size_t i1, int axis, const double* values, int count,
                   const double* rest, std::vector<double>& keep) {
    const size_t size = (i1 - i0) * count;
    double* run = T + (i0 - first) * count;
    for (size_t i = i0; i < i1; ++i)
      distances(point(static_cast<int>(i))[axis], values, count, T + (i - first) * count);
    const double power = p_[axis], weight = theta_[axis];
    if (power == 2.0) {
      for (size_t e = 0; e < size; ++e) run[e] *= run[e];
    } else if (power != 1.0) {
      powInPlace(run, size, power, keep);
    }
    // Without a rest the exponent is 0 - weight T, which differs from -(weight T) only in the
    // sign of a zero, and exp takes both to 1.
    for (size_t i = i0; i < i1; ++i)
      exponents(rest ? rest[i - i0] : 0.0, weight, count, T + (i - first) * count);
    expOf(run, size, keep);
  };
  std::fill(out, out + static_cast<size_t>(nx) * ny, c0_);
  for (size_t first = 0; first < points; first += kBlock) {
    const size_t last = std::min(points, first + kBlock);
    tbb::parallel_for(tbb::blocked_range<size_t>(first, last, 16),
                      [&](const tbb::blocked_range<size_t>& range) {
                        std::vector<double> rest(range.size()), keep;
                        for (size_t i = range.begin(); i < range.end(); ++i) {
                          const double* row = point(static_cast<int>(i));
                          double s = 0.0;
                          for (int j = 0; j < n_; ++j) {
                            if (j != a && j != b) s -= theta_[j] * powerOf(std::fabs(row[j] - x[j]), p_[j]);
                          }
                          rest[i - range.begin()] = s;
                        }
                        table(A, first, range.begin(), range.end(), a, xa, nx, rest.data(), keep);
                        for (size_t i = range.begin(); i < range.end(); ++i) {
                          double* Ai = A + (i - first) * nx;
                          for (int k = 0; k < nx; ++k) Ai[k] *= c_[i];
                        }
                        table(B, first, range.begin(), range.end(), b, yb, ny, nullptr, keep);
                      });
    tbb::parallel_for(tbb::blocked_range<int>(0, (nx + 3) / 4), [&](const tbb::blocked_range<int>& range) {
      for (int q = range.begin(); q < range.end(); ++q) {
        const int k0 = 4 * q;
        productRows(A, nx, B, ny, last - first, k0, std::min(4, nx - k0), out);
      }
    });
  }
}

bool KrigingFunction::copyParameters(int count, double* out) {
  *out++ = c0_;
  out = std::copy(c_.begin(), c_.end(), out);
  for (double t : theta_) *out++ = -std::log(t);
  out = std::copy(p_.begin(), p_.end(), out);
  std::copy(points_->begin(), points_->begin() + static_cast<long>(N_) * n_, out);
  return count == 1 + N_ + 2 * n_ + N_ * n_;
}

LinearFunction::LinearFunction(int n, const std::vector<double>& coefficients,
                               const std::vector<std::vector<int>>& exponents)
    : Function(n), coefficients_(coefficients) {
  variables_.resize(coefficients_.size());
  for (size_t t = 0; t < coefficients_.size() && t < exponents.size(); ++t) {
    for (int i = 0; i < n && i < static_cast<int>(exponents[t].size()); ++i) {
      if (exponents[t][i] > 0) variables_[t].push_back({i, exponents[t][i]});
    }
  }
}

double LinearFunction::termValue(const double* x, int t) {
  double v = coefficients_[t];
  for (const Variable& var : variables_[t]) {
    for (int e = 0; e < var.exponent; ++e) v *= x[var.index];
  }
  return v;
}

double LinearFunction::value(const double* x) {
  double sum = 0.0;
  for (int t = 0; t < termCount(); ++t) sum += termValue(x, t);
  return sum;
}

bool LinearFunction::copyParameters(int count, double* out) {
  std::copy(coefficients_.begin(), coefficients_.end(), out);
  return count == termCount();
}

MyFunction::MyFunction(const std::vector<DesignParameter*>& designParameters)
    : designParameters_(designParameters),
      n_(static_cast<int>(designParameters.size())),
      buffer_(designParameters.size()) {}

MyFunction::~MyFunction() { delete function_; }

double MyFunction::evaluate() {
  for (int j = 0; j < n_; ++j) buffer_[j] = designParameters_[j]->value();
  return function_->value(buffer_.data());
}

bool MyFunction::sampleGrid(const DesignParameter* px, const std::vector<double>& xs,
                            const DesignParameter* py, const std::vector<double>& ys,
                            std::vector<double>& out) {
  const auto index = [&](const DesignParameter* p) {
    return static_cast<int>(std::find(designParameters_.begin(), designParameters_.end(), p) -
                            designParameters_.begin());
  };
  const int a = index(px), b = index(py);
  if (a >= n_ || b >= n_ || a == b || !function_) return false;
  std::vector<double> x(n_);
  for (int j = 0; j < n_; ++j) x[j] = designParameters_[j]->value();
  out.assign(xs.size() * ys.size(), 0.0);
  function_->gridValues(x.data(), a, xs.data(), static_cast<int>(xs.size()), b, ys.data(),
                        static_cast<int>(ys.size()), out.data());
  return true;
}

MyLinearFunction::MyLinearFunction(const std::vector<DesignParameter*>& designParameters, double c0,
                                   const std::vector<double>& linear,
                                   const std::vector<std::vector<double>>& quadratic)
    : MyFunction(designParameters) {
  std::vector<double> coefficients;
  std::vector<std::vector<int>> exponents;
  auto addTerm = [&](double a, int i, int j) {
    coefficients.push_back(a);
    std::vector<int> e(n_, 0);
    if (i >= 0) ++e[i];
    if (j >= 0) ++e[j];
    exponents.push_back(std::move(e));
  };
  if (c0 != 0.0) addTerm(c0, -1, -1);  // a NaN is not zero and stays a term
  for (int k = 0; k < n_ && k < static_cast<int>(linear.size()); ++k) {
    if (linear[k] != 0.0) addTerm(linear[k], k, -1);
  }
  for (int l = 0; l < n_ && l < static_cast<int>(quadratic.size()); ++l) {
    const std::vector<double>& row = quadratic[l];
    for (int m = 0; m <= l && m < static_cast<int>(row.size()); ++m) {
      if (row[m] != 0.0) addTerm(row[m], l, m);
    }
  }
  function_ = new LinearFunction(n_, coefficients, exponents);
}

MyKrigingFunction::MyKrigingFunction(const std::vector<DesignParameter*>& designParameters, int N, double c0,
                                     const std::vector<double>& c, const std::vector<double>& theta,
                                     const std::vector<double>& p, const std::vector<double>& points)
    : MyKrigingFunction(designParameters, N, c0, c, theta, p,
                        std::make_shared<const std::vector<double>>(points)) {}

MyKrigingFunction::MyKrigingFunction(const std::vector<DesignParameter*>& designParameters, int N, double c0,
                                     const std::vector<double>& c, const std::vector<double>& theta,
                                     const std::vector<double>& p,
                                     std::shared_ptr<const std::vector<double>> points)
    : MyFunction(designParameters) {
  // Shapes are made to fit so the function never reads past what it was given.
  N = std::max(0, std::min<int>(N, static_cast<int>(c.size())));
  std::vector<double> t(n_, 0.0), q(n_, 1.0);
  for (int j = 0; j < n_; ++j) {
    if (j < static_cast<int>(theta.size())) t[j] = theta[j];
    if (j < static_cast<int>(p.size())) q[j] = p[j];
  }
  function_ = new KrigingFunction(n_, N, c0, c.data(), t.data(), q.data(), std::move(points));
}

}  // namespace plenaro
