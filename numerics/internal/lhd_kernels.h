// Move kernel of the Latin-hypercube annealing: the changes of a moved run's pair terms and their
// exact sum counted in units of the cost's last place. Used by lhd.cpp only.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ZOR::lhd_kernels {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZOR_HAVE_AVX2_KERNEL 1
#endif

// Levels packed two parameters to a 32-bit word (16 bits each, an odd last parameter paired with a
// zero level), one array of n words per pair of parameters: pair p of run r at packed[p * n + r]. Levels
// below 2^15 and squared distances below 2^31 (a term table's lattice) keep every step exact.
inline std::int32_t packLevels(int low, int high) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}

// The squared distances of runs a and b to every run r < n, from the packed levels.
inline void distanceRowsPortable(int* __restrict rowA, int* __restrict rowB, const std::int32_t* __restrict packed,
                                 int pairs, int n, int a, int b, int first) {
  for (int r = first; r < n; ++r) {
    int sa = 0, sb = 0;
    for (int p = 0; p < pairs; ++p) {
      const std::int32_t* word = packed + static_cast<std::size_t>(p) * n;
      const int lo = word[r] & 0xffff, hi = (word[r] >> 16) & 0xffff;
      const int loA = lo - (word[a] & 0xffff), hiA = hi - ((word[a] >> 16) & 0xffff);
      const int loB = lo - (word[b] & 0xffff), hiB = hi - ((word[b] >> 16) & 0xffff);
      sa += loA * loA + hiA * hiA;
      sb += loB * loB + hiB * hiB;
    }
    rowA[r] = sa;
    rowB[r] = sb;
  }
}

// Integer sums of the term changes in units of the cost's last place (see LHD20::evaluateMove).
struct UnitSums {
  double units = 0.0;  // sum of round(change / unit)
  double size = 0.0;   // sum of |round(change / unit)|
  bool tie = false;    // a change fell exactly halfway between two units
};

inline void addUnits(UnitSums& sums, double change, double perUnit) {
  const double t = change * perUnit;
  const double q = std::nearbyint(t);
  sums.units += q;
  sums.size += std::fabs(q);
  if (std::fabs(t - q) == 0.5) sums.tie = true;
}

// The changes of the mover's pair terms when its level in the moved parameter goes from `from` to `to`:
// from its row of distances (dist) to the new row (newDist), diff = table[new] - table[old], and the
// units of every change added to sums. Entries r = skip1 and r = skip2 (the mover itself and its
// partner, whose distance the exchange keeps) stay as they are, with a change of 0.
inline void termChangesPortable(double* __restrict diff, int* __restrict newDist, const int* __restrict dist,
                                const int* __restrict levels, const double* __restrict table, int from,
                                int to, int first, int n, int skip1, int skip2, double perUnit,
                                UnitSums& sums) {
  for (int r = first; r < n; ++r) {
    const int lr = levels[r];
    const int moved =
        r == skip1 || r == skip2 ? dist[r] : dist[r] - (from - lr) * (from - lr) + (to - lr) * (to - lr);
    newDist[r] = moved;
    diff[r] = table[moved] - table[dist[r]];
    addUnits(sums, diff[r], perUnit);
  }
}

// Both moved runs at once when the two exchange their levels (a goes from `from` to `to`, b the other
// way): each other run's squared distance to a changes by delta = (to - lr)^2 - (from - lr)^2 and its
// distance to b by -delta. The new rows of both and the units of every change of a term, a's and b's,
// added to sums; no change is stored (the caller recomputes them in the rare case it needs them).
inline void pairTermChangesPortable(int* __restrict newA, int* __restrict newB, const int* __restrict distA,
                                    const int* __restrict distB, const int* __restrict levels,
                                    const double* __restrict table, int from, int to, int first, int n,
                                    int skip1, int skip2, double perUnit, UnitSums& sums) {
  for (int r = first; r < n; ++r) {
    const int lr = levels[r];
    const int delta = r == skip1 || r == skip2 ? 0 : (to - lr) * (to - lr) - (from - lr) * (from - lr);
    newA[r] = distA[r] + delta;
    newB[r] = distB[r] - delta;
    addUnits(sums, table[newA[r]] - table[distA[r]], perUnit);
    addUnits(sums, table[newB[r]] - table[distB[r]], perUnit);
  }
}

#ifdef ZOR_HAVE_AVX2_KERNEL
// The moved pair's new distances to every other run, eight at a time: the same integers as the
// portable loop.
__attribute__((target("avx2"))) inline void pairNewDistancesAvx2(int* __restrict newA, int* __restrict newB,
                                                                 const int* __restrict distA,
                                                                 const int* __restrict distB,
                                                                 const int* __restrict levels, int from, int to,
                                                                 int n, int skip1, int skip2) {
  int r = 0;
  const __m256i vfrom = _mm256_set1_epi32(from), vto = _mm256_set1_epi32(to);
  const __m256i vskip1 = _mm256_set1_epi32(skip1), vskip2 = _mm256_set1_epi32(skip2),
                eight = _mm256_set1_epi32(8);
  __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (; r + 8 <= n; r += 8) {
    const __m256i lr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels + r));
    const __m256i f = _mm256_sub_epi32(vfrom, lr), g = _mm256_sub_epi32(vto, lr);
    const __m256i skipped =
        _mm256_or_si256(_mm256_cmpeq_epi32(index, vskip1), _mm256_cmpeq_epi32(index, vskip2));
    index = _mm256_add_epi32(index, eight);
    const __m256i delta =
        _mm256_andnot_si256(skipped, _mm256_sub_epi32(_mm256_mullo_epi32(g, g), _mm256_mullo_epi32(f, f)));
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(distA + r));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(distB + r));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(newA + r), _mm256_add_epi32(a, delta));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(newB + r), _mm256_sub_epi32(b, delta));
  }
  for (int t = r; t < n; ++t) {
    const int lr = levels[t];
    const int delta = t == skip1 || t == skip2 ? 0 : (to - lr) * (to - lr) - (from - lr) * (from - lr);
    newA[t] = distA[t] + delta;
    newB[t] = distB[t] - delta;
  }
}

__attribute__((target("avx2"))) inline void pairTermChangesAvx2(int* __restrict newA, int* __restrict newB,
                                                                const int* __restrict distA,
                                                                const int* __restrict distB,
                                                                const int* __restrict levels,
                                                                const double* __restrict table, int from,
                                                                int to, int n, int skip1, int skip2,
                                                                double perUnit, UnitSums& sums) {
  // The new distances first.
  pairNewDistancesAvx2(newA, newB, distA, distB, levels, from, to, n, skip1, skip2);
  // Then the terms, with scalar loads (faster than gather instructions on the processors measured).
  // Each run's row has its own sums, so that the two chains of additions run side by side.
  const __m256d scale = _mm256_set1_pd(perUnit), half = _mm256_set1_pd(0.5);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  __m256d units[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()}, size[2] = {units[0], units[0]},
          tie[2] = {units[0], units[0]};
  int r = 0;
  for (; r + 4 <= n; r += 4) {
    for (int side = 0; side < 2; ++side) {
      const int* at = (side == 0 ? newA : newB) + r;
      const int* was = (side == 0 ? distA : distB) + r;
      const __m256d x =
          _mm256_sub_pd(_mm256_setr_pd(table[at[0]], table[at[1]], table[at[2]], table[at[3]]),
                        _mm256_setr_pd(table[was[0]], table[was[1]], table[was[2]], table[was[3]]));
      const __m256d t = _mm256_mul_pd(x, scale);
      const __m256d q = _mm256_round_pd(t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
      units[side] = _mm256_add_pd(units[side], q);
      size[side] = _mm256_add_pd(size[side], _mm256_and_pd(q, magnitude));
      tie[side] = _mm256_or_pd(tie[side],
                               _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(t, q), magnitude), half, _CMP_EQ_OQ));
    }
  }
  alignas(32) double u[4], s[4];
  // Integers below 2^53 (or a sum the caller rejects), so the order of these additions does not matter.
  for (int side = 0; side < 2; ++side) {
    _mm256_store_pd(u, units[side]);
    _mm256_store_pd(s, size[side]);
    sums.units += (u[0] + u[1]) + (u[2] + u[3]);
    sums.size += (s[0] + s[1]) + (s[2] + s[3]);
    if (_mm256_movemask_pd(tie[side]) != 0) sums.tie = true;
  }
  for (; r < n; ++r) {
    addUnits(sums, table[newA[r]] - table[distA[r]], perUnit);
    addUnits(sums, table[newB[r]] - table[distB[r]], perUnit);
  }
}

// The same as pairTermChangesAvx2 with the term arithmetic eight lanes wide: half the instructions for
// the same operations on each change, so the same units, sizes and ties.
__attribute__((target("avx2,avx512f,avx512dq,avx512vl"))) inline void pairTermChangesAvx512(
    int* __restrict newA, int* __restrict newB, const int* __restrict distA, const int* __restrict distB,
    const int* __restrict levels, const double* __restrict table, int from, int to, int n, int skip1, int skip2,
    double perUnit, UnitSums& sums) {
  pairNewDistancesAvx2(newA, newB, distA, distB, levels, from, to, n, skip1, skip2);
  const __m512d scale = _mm512_set1_pd(perUnit), half = _mm512_set1_pd(0.5);
  __m512d units[2] = {_mm512_setzero_pd(), _mm512_setzero_pd()}, size[2] = {units[0], units[0]};
  __mmask8 tie = 0;
  int r = 0;
  for (; r + 8 <= n; r += 8) {
    for (int side = 0; side < 2; ++side) {
      const int* at = (side == 0 ? newA : newB) + r;
      const int* was = (side == 0 ? distA : distB) + r;
      const __m512d now = _mm512_setr_pd(table[at[0]], table[at[1]], table[at[2]], table[at[3]], table[at[4]],
                                         table[at[5]], table[at[6]], table[at[7]]);
      const __m512d old = _mm512_setr_pd(table[was[0]], table[was[1]], table[was[2]], table[was[3]],
                                         table[was[4]], table[was[5]], table[was[6]], table[was[7]]);
      const __m512d x = _mm512_sub_pd(now, old);
      const __m512d t = _mm512_mul_pd(x, scale);
      // Every lane kept (the masked form, whose unused source is zero rather than undefined).
      const __m512d q = _mm512_maskz_roundscale_pd(0xff, t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
      units[side] = _mm512_add_pd(units[side], q);
      size[side] = _mm512_add_pd(size[side], _mm512_abs_pd(q));
      tie |= _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(t, q)), half, _CMP_EQ_OQ);
    }
  }
  // Integers below 2^53 (or a sum the caller rejects), so the order of these additions does not matter.
  alignas(64) double u[8], s[8];
  for (int side = 0; side < 2; ++side) {
    _mm512_store_pd(u, units[side]);
    _mm512_store_pd(s, size[side]);
    sums.units += ((u[0] + u[1]) + (u[2] + u[3])) + ((u[4] + u[5]) + (u[6] + u[7]));
    sums.size += ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
  }
  if (tie != 0) sums.tie = true;
  for (; r < n; ++r) {
    addUnits(sums, table[newA[r]] - table[distA[r]], perUnit);
    addUnits(sums, table[newB[r]] - table[distB[r]], perUnit);
  }
}

inline bool haveAvx512() {
  static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                           __builtin_cpu_supports("avx512vl");
  return have;
}

__attribute__((target("avx2"))) inline void termChangesAvx2(double* __restrict diff, int* __restrict newDist,
                                                            const int* __restrict dist,
                                                            const int* __restrict levels,
                                                            const double* __restrict table, int from, int to,
                                                            int n, int skip1, int skip2, double perUnit,
                                                            UnitSums& sums) {
  // The new distances first, eight at a time.
  {
    const __m256i vfrom = _mm256_set1_epi32(from), vto = _mm256_set1_epi32(to);
    const __m256i vskip1 = _mm256_set1_epi32(skip1), vskip2 = _mm256_set1_epi32(skip2),
                  eight = _mm256_set1_epi32(8);
    __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int r = 0;
    for (; r + 8 <= n; r += 8) {
      const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dist + r));
      const __m256i lr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels + r));
      const __m256i f = _mm256_sub_epi32(vfrom, lr), g = _mm256_sub_epi32(vto, lr);
      const __m256i skipped =
          _mm256_or_si256(_mm256_cmpeq_epi32(index, vskip1), _mm256_cmpeq_epi32(index, vskip2));
      index = _mm256_add_epi32(index, eight);
      const __m256i moved = _mm256_blendv_epi8(
          _mm256_add_epi32(_mm256_sub_epi32(old, _mm256_mullo_epi32(f, f)), _mm256_mullo_epi32(g, g)), old,
          skipped);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(newDist + r), moved);
    }
    for (; r < n; ++r) {
      const int lr = levels[r];
      newDist[r] =
          r == skip1 || r == skip2 ? dist[r] : dist[r] - (from - lr) * (from - lr) + (to - lr) * (to - lr);
    }
  }
  // Then the terms, with scalar loads (faster than gather instructions on the processors measured);
  // where the distance is kept both loads give the same term, so the change is 0.
  const __m256d scale = _mm256_set1_pd(perUnit), half = _mm256_set1_pd(0.5);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  const __m256d zero = _mm256_setzero_pd();
  __m256d units = zero, size = zero, tie = zero;
  int r = 0;
  for (; r + 4 <= n; r += 4) {
    const int* at = newDist + r;
    const int* was = dist + r;
    const __m256d x =
        _mm256_sub_pd(_mm256_setr_pd(table[at[0]], table[at[1]], table[at[2]], table[at[3]]),
                      _mm256_setr_pd(table[was[0]], table[was[1]], table[was[2]], table[was[3]]));
    _mm256_storeu_pd(diff + r, x);
    const __m256d t = _mm256_mul_pd(x, scale);
    const __m256d q = _mm256_round_pd(t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    units = _mm256_add_pd(units, q);
    size = _mm256_add_pd(size, _mm256_and_pd(q, magnitude));
    tie = _mm256_or_pd(tie, _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(t, q), magnitude), half, _CMP_EQ_OQ));
  }
  alignas(32) double u[4], s[4];
  _mm256_store_pd(u, units);
  _mm256_store_pd(s, size);
  // Integers below 2^53 (or a sum the caller rejects), so the order of these additions does not matter.
  sums.units += (u[0] + u[1]) + (u[2] + u[3]);
  sums.size += (s[0] + s[1]) + (s[2] + s[3]);
  if (_mm256_movemask_pd(tie) != 0) sums.tie = true;
  for (; r < n; ++r) {
    diff[r] = table[newDist[r]] - table[dist[r]];
    addUnits(sums, diff[r], perUnit);
  }
}

// Eight runs at a time: 16-bit differences of both parameters of a pair, squared and added in one step.
// Pairs is a constant (up to 4, eight parameters) where the caller knows it, so that the moved runs'
// broadcast words stay in registers.
template <int kPairs>
__attribute__((target("avx2"))) inline int distanceRowsAvx2Body(int* __restrict rowA, int* __restrict rowB,
                                                                const std::int32_t* __restrict packed,
                                                                int pairs, int n, int a, int b) {
  const int count = kPairs > 0 ? kPairs : pairs;
  __m256i wa[4], wb[4];
  for (int p = 0; p < kPairs; ++p) {
    wa[p] = _mm256_set1_epi32(packed[static_cast<std::size_t>(p) * n + a]);
    wb[p] = _mm256_set1_epi32(packed[static_cast<std::size_t>(p) * n + b]);
  }
  int r = 0;
  for (; r + 8 <= n; r += 8) {
    __m256i sa = _mm256_setzero_si256(), sb = _mm256_setzero_si256();
    for (int p = 0; p < count; ++p) {
      const std::int32_t* word = packed + static_cast<std::size_t>(p) * n;
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word + r));
      const __m256i da = _mm256_sub_epi16(v, kPairs > 0 ? wa[p] : _mm256_set1_epi32(word[a]));
      const __m256i db = _mm256_sub_epi16(v, kPairs > 0 ? wb[p] : _mm256_set1_epi32(word[b]));
      sa = _mm256_add_epi32(sa, _mm256_madd_epi16(da, da));
      sb = _mm256_add_epi32(sb, _mm256_madd_epi16(db, db));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rowA + r), sa);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rowB + r), sb);
  }
  return r;
}

__attribute__((target("avx2"))) inline void distanceRowsAvx2(int* __restrict rowA, int* __restrict rowB,
                                                             const std::int32_t* __restrict packed, int pairs,
                                                             int n, int a, int b) {
  int r = 0;
  switch (pairs) {
    case 1: r = distanceRowsAvx2Body<1>(rowA, rowB, packed, pairs, n, a, b); break;
    case 2: r = distanceRowsAvx2Body<2>(rowA, rowB, packed, pairs, n, a, b); break;
    case 3: r = distanceRowsAvx2Body<3>(rowA, rowB, packed, pairs, n, a, b); break;
    case 4: r = distanceRowsAvx2Body<4>(rowA, rowB, packed, pairs, n, a, b); break;
    default: r = distanceRowsAvx2Body<0>(rowA, rowB, packed, pairs, n, a, b); break;
  }
  distanceRowsPortable(rowA, rowB, packed, pairs, n, a, b, r);
}

inline bool haveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

inline void distanceRows(int* rowA, int* rowB, const std::int32_t* packed, int pairs, int n, int a, int b) {
#ifdef ZOR_HAVE_AVX2_KERNEL
  if (haveAvx2()) return distanceRowsAvx2(rowA, rowB, packed, pairs, n, a, b);
#endif
  distanceRowsPortable(rowA, rowB, packed, pairs, n, a, b, 0);
}

inline void termChanges(double* diff, int* newDist, const int* dist, const int* levels, const double* table,
                        int from, int to, int n, int skip1, int skip2, double perUnit, UnitSums& sums) {
#ifdef ZOR_HAVE_AVX2_KERNEL
  if (haveAvx2())
    return termChangesAvx2(diff, newDist, dist, levels, table, from, to, n, skip1, skip2, perUnit, sums);
#endif
  termChangesPortable(diff, newDist, dist, levels, table, from, to, 0, n, skip1, skip2, perUnit, sums);
}

inline void pairTermChanges(int* newA, int* newB, const int* distA, const int* distB, const int* levels,
                            const double* table, int from, int to, int n, int skip1, int skip2, double perUnit,
                            UnitSums& sums) {
#ifdef ZOR_HAVE_AVX2_KERNEL
  if (haveAvx512())
    return pairTermChangesAvx512(newA, newB, distA, distB, levels, table, from, to, n, skip1, skip2, perUnit, sums);
  if (haveAvx2())
    return pairTermChangesAvx2(newA, newB, distA, distB, levels, table, from, to, n, skip1, skip2, perUnit, sums);
#endif
  pairTermChangesPortable(newA, newB, distA, distB, levels, table, from, to, 0, n, skip1, skip2, perUnit, sums);
}

}  // namespace ZOR::lhd_kernels
