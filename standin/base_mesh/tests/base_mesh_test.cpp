// The base-mesh arithmetic against its closed forms, worked by hand.
#include "standin/base_mesh/base_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

TEST(BaseMesh, IntervalCountsFollowTheClosedForm) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    double length, size, ratio;
    int cells;
  } cases[] = {
      {1.0, 0.1, 1.0, 10},   // a whole number stays whole
      {1.0, 0.3, 1.0, 4},    // 3.33 rounds up
      {1.0, 2.0, 1.0, 1},    // a cell larger than the interval still gives one
      // r = e: L (1 - 1/e) / h = 0.632.. / 0.01 = 63.2 -> 64
      {1.0, 0.01, std::exp(1.0), 64},
      // r = 1/e: L (1 - e) / (h (-1)) = 1.718.. / 0.01 = 171.8 -> 172
      {1.0, 0.01, std::exp(-1.0), 172},
      {0.0, 0.1, 1.0, 0}, {1.0, 0.0, 1.0, 0}, {1.0, -0.1, 1.0, 0}, {1.0, 0.1, 0.0, 0},
      {inf, 0.1, 1.0, 0}, {1.0, nan, 1.0, 0}, {1.0, 0.1, inf, 0},
      {1e300, 1e-300, 1.0, 0},  // beyond an int
  };
  for (const auto& c : cases)
    EXPECT_EQ(base_mesh::get_interval_brick_count_by_size_and_ratio(c.length, c.size, c.ratio), c.cells)
        << c.length << " " << c.size << " " << c.ratio;
}

struct MeshRun {
  int result = 0;
  int total = 0;
  std::vector<int> cells;
  znq_shared_array<double> mean, previous, next;
};

MeshRun Mesh(std::vector<double> positions, std::vector<char> fixed, std::vector<int> cells, int total) {
  MeshRun r;
  r.cells = cells;
  r.total = total;
  std::vector<double> ratios(cells.size(), 1.0);
  r.result = base_mesh::x_base_mesh_5(static_cast<int>(positions.size()), positions.data(), fixed.data(), r.total,
                                      r.cells.data(), ratios.data(), r.mean, r.previous, r.next);
  return r;
}

TEST(BaseMesh, AutomaticIntervalsShareTheTotalByLength) {
  // Lengths 1, 2, 1 (the middle one fixed at 5): 20 - 5 = 15 over lengths 1 and 1 -> 8 and 7.
  const MeshRun r = Mesh({0, 1, 3, 4}, {0, 1, 0}, {0, 5, 0}, 20);
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.cells, (std::vector<int>{8, 5, 7}));
  EXPECT_EQ(r.total, 20);
  ASSERT_EQ(r.mean.size(), 3u);
  EXPECT_DOUBLE_EQ(r.mean[0], 1.0 / 8);
  EXPECT_DOUBLE_EQ(r.mean[1], 2.0 / 5);
  EXPECT_DOUBLE_EQ(r.previous[0], 1.0);
  EXPECT_DOUBLE_EQ(r.previous[1], (2.0 / 5) / (1.0 / 8));
  EXPECT_DOUBLE_EQ(r.next[1], (2.0 / 5) / (1.0 / 7));
  EXPECT_DOUBLE_EQ(r.next[2], 1.0);
}

TEST(BaseMesh, EveryAutomaticIntervalKeepsACell) {
  // The fixed interval takes the whole total: the automatic ones still get one each.
  const MeshRun r = Mesh({0, 1, 2, 100}, {1, 0, 0}, {10, 0, 0}, 10);
  ASSERT_EQ(r.result, 1);
  EXPECT_GE(r.cells[1], 1);
  EXPECT_GE(r.cells[2], 1);
  EXPECT_EQ(r.cells[0], 10);
  EXPECT_EQ(r.total, std::accumulate(r.cells.begin(), r.cells.end(), 0));
}

TEST(BaseMesh, RefusesWhatIsNoAxis) {
  const MeshRun a = Mesh({0}, {}, {}, 10);
  EXPECT_EQ(a.result, 0);
  const MeshRun b = Mesh({0, 2, 1}, {0, 0}, {3, 4}, 10);  // not increasing
  EXPECT_EQ(b.result, 0);
  EXPECT_EQ(b.cells, (std::vector<int>{3, 4}));        // nothing changed
  EXPECT_EQ(b.total, 10);
  const MeshRun c = Mesh({0, 1, 2}, {1, 0}, {-1, 0}, 10);  // a negative fixed count
  EXPECT_EQ(c.result, 0);
}

}  // namespace
