// The stand-in of the mesher's base-mesh arithmetic.
#include "standin/base_mesh/base_mesh.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace base_mesh {

int get_interval_brick_count_by_size_and_ratio(double length, double size, double ratio) {
  if (!std::isfinite(length) || !std::isfinite(size) || !std::isfinite(ratio) || length <= 0 || size <= 0 ||
      ratio <= 0)
    return 0;
  // At ratio 1 the general formula would be 0 / 0, so close to it the plain quotient is used. With
  // length 1, size 0.1 and ratio 2 it gives 0.5 / 0.0693 = 7.2, hence 8 cells.
  const double cells =
      std::fabs(ratio - 1) < 1e-12 ? length / size : length * (1 - 1 / ratio) / (size * std::log(ratio));
  // A hair below a whole number is that number (L = 1, h = 0.1 must give 10, not 11).
  const double n = std::ceil(cells - 1e-9);
  // Written as a negation so that NaN is refused too, along with infinity and whatever the cast to
  // int could not hold.
  if (!(n < 2147483647.0)) return 0;
  return std::max(1, static_cast<int>(n));
}

int x_base_mesh_5(int count, const double* positions, const char* fixed, int& total, int* cells, const double* ratios,
                  znq_shared_array<double>& meanSizes, znq_shared_array<double>& fromPrevious,
                  znq_shared_array<double>& toNext) {
  if (count < 2 || !positions || !fixed || !cells || !ratios) return 0;
  const int intervals = count - 1;
  // Strictly increasing positions make each length positive, so autoLength can be divided by
  // below.
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(positions[i]) || (i > 0 && positions[i] <= positions[i - 1])) return 0;
  long long fixedCells = 0;
  double autoLength = 0;
  int autos = 0;
  for (int i = 0; i < intervals; ++i) {
    if (!std::isfinite(ratios[i]) || ratios[i] <= 0) return 0;
    if (fixed[i]) {
      if (cells[i] < 0) return 0;
      fixedCells += cells[i];
    } else {
      autoLength += positions[i + 1] - positions[i];
      ++autos;
    }
  }
  // The counts are worked out in a copy; the caller's arrays are written only after all checks
  // have passed.
  std::vector<int> out(cells, cells + intervals);
  if (autos > 0) {
    // With a total of 10, all of it fixed, and two automatic intervals, the share is raised from 0
    // to 2 and the axis ends with 12 cells.
    const long long share = std::max<long long>(autos, static_cast<long long>(total) - fixedCells);
    // Whole parts first, then the remainders, largest first.
    std::vector<std::pair<double, int>> remainders;
    long long given = 0;
    for (int i = 0; i < intervals; ++i) {
      if (fixed[i]) continue;
      // A share of 15 over two equal lengths is 7.5 each: both get 7, and the one cell left goes
      // to the earlier, giving 8 and 7.
      const double exact = static_cast<double>(share) * (positions[i + 1] - positions[i]) / autoLength;
      out[static_cast<std::size_t>(i)] = static_cast<int>(std::floor(exact));
      given += out[static_cast<std::size_t>(i)];
      remainders.emplace_back(exact - std::floor(exact), i);
    }
    // The sort must be stable, since it is what gives ties to the earlier interval.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Rounding down loses less than one cell per interval, so one pass hands out the rest.
    for (std::size_t k = 0; given < share && k < remainders.size(); ++k, ++given) ++out[static_cast<std::size_t>(remainders[k].second)];
    // Every automatic interval keeps at least one cell, taken from the largest automatic one
    // (the share is at least one per automatic interval, so one can always spare it).
    for (int i = 0; i < intervals; ++i) {
      // Lengths 1 and 98 sharing 2 cells come to 0 and 2 at this point; moving one cell makes it 1
      // and 1, and the sum stays.
      if (fixed[i] || out[static_cast<std::size_t>(i)] > 0) continue;
      int largest = -1;
      for (int k = 0; k < intervals; ++k)
        if (!fixed[k] && (largest < 0 || out[static_cast<std::size_t>(k)] > out[static_cast<std::size_t>(largest)]))
          largest = k;
      --out[static_cast<std::size_t>(largest)];
      out[static_cast<std::size_t>(i)] = 1;
    }
  }
  meanSizes.clear();
  fromPrevious.clear();
  toNext.clear();
  for (int i = 0; i < intervals; ++i) {
    const int n = out[static_cast<std::size_t>(i)];
    // A fixed interval may have 0 cells. Its mean size is then 0, and the ratios that involve it
    // are set to 1 below instead of dividing by it.
    meanSizes.push_back(n > 0 ? (positions[i + 1] - positions[i]) / n : 0.0);
  }
  // A loop of its own, because the ratio to the next interval needs that interval's mean size.
  for (int i = 0; i < intervals; ++i) {
    const double here = meanSizes[static_cast<std::size_t>(i)];
    const double before = i > 0 ? meanSizes[static_cast<std::size_t>(i - 1)] : here;
    const double after = i + 1 < intervals ? meanSizes[static_cast<std::size_t>(i + 1)] : here;
    fromPrevious.push_back(before > 0 && here > 0 ? here / before : 1.0);
    toNext.push_back(after > 0 && here > 0 ? here / after : 1.0);
  }
  std::copy(out.begin(), out.end(), cells);
  total = static_cast<int>(std::accumulate(out.begin(), out.end(), 0LL));
  return 1;
}

}  // namespace base_mesh
