// The stand-in of the mesher's base-mesh arithmetic along one axis: how many cells an interval
// gets from a cell size and a grading ratio, and the distribution of an axis's cell total over
// its intervals. Closed forms, so every count can be checked by hand:
//
// - An interval of length L graded by ratio r starts with cells of the given size h and ends
//   with cells r times as large, the size growing exponentially along the interval. Its cell
//   count is the integral of 1/size over the interval, rounded up:
//       N = ceil(L (1 - 1/r) / (h ln r)),   and N = ceil(L / h) for r = 1,
//   at least 1.
// - Fixed intervals keep their counts; the automatic ones share what the total leaves, in
//   proportion to their lengths (largest remainders first, ties to the earlier interval), at
//   least one cell each.
#pragma once

#include "platform/znq/znq_shared_array.h"

namespace base_mesh {

/// The cell count of an interval; 0 when an argument is not finite or not positive.
int get_interval_brick_count_by_size_and_ratio(double length, double size, double ratio);

/// Distributes `total` cells over the n - 1 intervals between n increasing positions. Fixed
/// intervals (flag non-zero) keep `cells[i]`; the others get their share. On success `total`
/// becomes the axis's cell count, `cells` the count of every interval, and the three results
/// hold one entry per interval: the mean cell size, the ratio of the interval's mean cell to the
/// previous interval's (1 for the first) and the ratio of the interval's cells to the next
/// interval's (1 for the last). Returns 0, changing nothing, for fewer than two positions,
/// positions that do not increase or are not finite, a ratio that is not finite and positive,
/// or a negative fixed count.
int x_base_mesh_5(int count, const double* positions, const char* fixed, int& total, int* cells, const double* ratios,
                  znq_shared_array<double>& meanSizes, znq_shared_array<double>& fromPrevious,
                  znq_shared_array<double>& toNext);

}  // namespace base_mesh
