// Overflow-free scenario counts.
#include "study/controller/scenario_count.h"

#include <cmath>

// The running product never exceeds cap, because each count is tested by division before it is
// multiplied in, so no multiplication can overflow. With cap 100000, counts 400 and 250 give 400 >
// 400, false, and 100000 is accepted; counts 400 and 300 give 400 > 333 and are refused.
std::optional<std::uint64_t> WhatIfScenarioCount(const std::vector<std::uint64_t>& valueCounts,
                                                 std::uint64_t cap, std::wstring& why) {
  if (valueCounts.empty()) return 0;
  std::uint64_t product = 1;
  // Zeros are sought first: the division below needs n above 0, and a zero count must give 0 even
  // after counts that alone would pass cap.
  for (const std::uint64_t n : valueCounts) {
    if (n == 0) return 0;
  }
  for (const std::uint64_t n : valueCounts) {
    if (product > cap / n) {
      why = L"the parameters' values would make more than " + std::to_wstring(cap) +
            L" scenarios; reduce the number of values";
      return std::nullopt;
    }
    product *= n;
  }
  return product;
}

std::optional<std::uint64_t> MinMaxStepCount(double min, double max, double step, std::uint64_t cap,
                                             std::wstring& why) {
  if (!std::isfinite(step) || step <= 0) {
    why = L"the step must be a positive number";
    return std::nullopt;
  }
  if (!std::isfinite(min) || !std::isfinite(max)) {
    why = L"the minimum and maximum must be finite numbers";
    return std::nullopt;
  }
  if (max < min) return 1;
  const double intervals = std::floor((max - min) / step + 0.5);  // may be inf for a tiny step
  // Negated so that infinity is refused too. Strictly below cap leaves room for the 1 added at the
  // end. For 0 to 0.3 by 0.1 the quotient may fall just under 3; the added 0.5 still gives 3
  // intervals, hence 4 values.
  if (!(intervals < static_cast<double>(cap))) {
    why = L"the range with this step would give more than " + std::to_wstring(cap) + L" values";
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(intervals) + 1;
}
