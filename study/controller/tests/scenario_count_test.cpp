// Scenario counts: products and ranges at and beyond the cap, never overflowing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "study/controller/scenario_count.h"

// An empty list counts as 0 scenarios, not as the empty product 1, and a zero factor gives 0
// however large the other is. The cap is inclusive: 1000 x 100 = 100000 is returned, while 1000 x
// 101 = 101000 yields no value.
TEST(ScenarioCount, WhatIfProductTable) {
  const struct {
    std::vector<std::uint64_t> counts;
    std::optional<std::uint64_t> expected;
  } table[] = {
      {{}, 0},
      {{3, 4}, 12},
      {{0, 1000000}, 0},
      {{100000}, 100000},
      {{100001}, std::nullopt},
      {{1000, 100}, 100000},
      {{1000, 101}, std::nullopt},
      {{1ull << 32, 1ull << 32}, std::nullopt},  // would wrap a 64-bit product
      {{std::numeric_limits<std::uint64_t>::max(), 2}, std::nullopt},
  };
  for (const auto& row : table) {
    std::wstring why;
    EXPECT_EQ(WhatIfScenarioCount(row.counts, kMaxScenarioCount, why), row.expected);
    // A count of 0 is a valid answer, so it must leave the reason empty too.
    EXPECT_EQ(why.empty(), row.expected.has_value());
  }
}

// Both ends count: 0 to 1 by 0.3 gives floor(3.33) + 1 = 4. A reversed range still yields 1, but a
// zero, negative or NaN step is refused.
TEST(ScenarioCount, MinMaxStepTable) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double min, max, step;
    std::optional<std::uint64_t> expected;
  } table[] = {
      {0, 1, 0.25, 5},
      {0, 1, 0.3, 4},
      {1, 0, 0.1, 1},
      {0, 99999, 1, 100000},
      {0, 100000, 1, std::nullopt},
      {0, 1, 1e-300, std::nullopt},  // floor(...) is far beyond any integer type
      {-1e308, 1e308, 1, std::nullopt},
      {0, 1, 0, std::nullopt},
      {0, 1, -1, std::nullopt},
      {0, inf, 1, std::nullopt},
      {0, 1, std::nan(""), std::nullopt},
  };
  for (const auto& row : table) {
    std::wstring why;
    EXPECT_EQ(MinMaxStepCount(row.min, row.max, row.step, kMaxScenarioCount, why), row.expected)
        << row.min << " " << row.max << " " << row.step;
    EXPECT_EQ(why.empty(), row.expected.has_value());
  }
}
