// Simplex solver: the solver's own contract on tiny programs, its capacities, and that it ends on
// degenerate programs that make the steepest-cost rule cycle.
#include "numerics/simplex.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Columns from a dense matrix given row by row, with costs.
struct Program {
  std::vector<SimplexColumn*> columns;
  int m = 0;
  int n = 0;
  Program(const std::vector<std::vector<double>>& a, const std::vector<double>& cost) {
    m = static_cast<int>(a.size());
    n = static_cast<int>(cost.size());
    int status = 0;
    EXPECT_TRUE(allocateSimplexColumns(columns, m, n, status));
    for (int j = 0; j < n; ++j) {
      columns[j]->cost = cost[j];
      for (int k = 0; k < m; ++k) columns[j]->coefficients[k] = a[k][j];
    }
  }
  ~Program() { freeSimplexColumns(columns); }
};

class SimplexTest : public ::testing::Test {
 protected:
  void TearDown() override {
    simplex_internal::setSimplexBlandThreshold(0);
    simplex_internal::setSimplexIterationLimit(0);
  }
  std::vector<SimplexRowResult> rows;
  std::vector<double> duals;
  double objective = 0.0;
  int status = -1;
};

TEST_F(SimplexTest, CapacityIsCheckedBeforeAnyAllocation) {
  std::vector<SimplexColumn*> columns;
  EXPECT_FALSE(allocateSimplexColumns(columns, 1051, 10, status));
  EXPECT_EQ(status, kSimplexCapacityExceeded);
  EXPECT_TRUE(columns.empty());
  EXPECT_FALSE(allocateSimplexColumns(columns, 10, 2051, status));
  EXPECT_EQ(status, kSimplexCapacityExceeded);
  EXPECT_FALSE(
      solveSimplex(columns, 1051, 0, std::vector<double>(1051, 0.0), rows, duals, objective, status));
  EXPECT_EQ(status, kSimplexCapacityExceeded);
  EXPECT_TRUE(allocateSimplexColumns(columns, 1050, 2050, status));
  EXPECT_EQ(status, 0);
  ASSERT_EQ(columns.size(), 2050u);
  EXPECT_EQ(columns[2049]->index, 2049);
  EXPECT_EQ(columns[7]->basic, 0);
  freeSimplexColumns(columns);
  EXPECT_TRUE(columns.empty());
}

TEST_F(SimplexTest, OneRowWithSlackReachesItsBound) {
  Program p({{1.0, 1.0}}, {1.0, 0.0});
  ASSERT_TRUE(solveSimplex(p.columns, 1, 2, {4.0}, rows, duals, objective, status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rows[0].column, 0);
  EXPECT_DOUBLE_EQ(rows[0].value, 4.0);
  EXPECT_DOUBLE_EQ(objective, 4.0);
  EXPECT_DOUBLE_EQ(duals[0], -1.0);  // shadow price of the row, in the solver's sign
}

TEST_F(SimplexTest, RayWithoutLimitIsUnbounded) {
  Program p({{-1.0, 1.0}}, {1.0, 0.0});
  rows.assign(3, SimplexRowResult{7, 7.0});
  EXPECT_FALSE(solveSimplex(p.columns, 1, 2, {1.0}, rows, duals, objective, status));
  EXPECT_EQ(status, kSimplexUnbounded);
  EXPECT_EQ(rows.size(), 3u);  // nothing written on failure
  EXPECT_EQ(rows[0].column, 7);
}

TEST_F(SimplexTest, InconsistentEqualitiesLeaveAnArtificialBasic) {
  Program p({{1.0}, {1.0}}, {0.0});
  ASSERT_TRUE(solveSimplex(p.columns, 2, 1, {1.0, 2.0}, rows, duals, objective, status));
  int artificial = 0;
  for (const auto& r : rows) {
    if (r.column == -1) {
      ++artificial;
      EXPECT_DOUBLE_EQ(r.value, 1.0);
    }
  }
  EXPECT_EQ(artificial, 1);
}

TEST_F(SimplexTest, AlreadyOptimalStartMakesNoPivot) {
  // Every column prices non-negative at the start: the artificial basis is returned as it stands.
  Program p({{-1.0}}, {0.0});
  ASSERT_TRUE(solveSimplex(p.columns, 1, 1, {0.0}, rows, duals, objective, status));
  EXPECT_EQ(rows[0].column, -1);
  EXPECT_DOUBLE_EQ(rows[0].value, 0.0);
}

TEST_F(SimplexTest, NonFiniteInputIsRefusedNotPivoted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Program p({{nan, 1.0}}, {1.0, 0.0});
  EXPECT_FALSE(solveSimplex(p.columns, 1, 2, {1.0}, rows, duals, objective, status));
  EXPECT_EQ(status, kSimplexInvalidInput);
  Program q({{1.0, 1.0}}, {1.0, 0.0});
  EXPECT_FALSE(solveSimplex(q.columns, 1, 2, {std::numeric_limits<double>::infinity()}, rows, duals,
                            objective, status));
  EXPECT_EQ(status, kSimplexInvalidInput);
}

// Beale's example, in equality form with slacks: the textbook program on which the steepest reduced cost
// with lowest-row ties cycles through degenerate bases for ever.
const std::vector<std::vector<double>> kBealeRows = {
    {0.25, -60.0, -0.04, 9.0, 1.0, 0.0, 0.0},
    {0.5, -90.0, -0.02, 3.0, 0.0, 1.0, 0.0},
    {0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0},
};
const std::vector<double> kBealeCost = {0.75, -150.0, 0.02, -6.0, 0.0, 0.0, 0.0};

TEST_F(SimplexTest, DegenerateProgramEndsAtItsOptimum) {
  Program p(kBealeRows, kBealeCost);
  ASSERT_TRUE(solveSimplex(p.columns, 3, 7, {0.0, 0.0, 1.0}, rows, duals, objective, status));
  EXPECT_NEAR(objective, 0.05, 1e-9);
  for (const auto& r : rows) EXPECT_NE(r.column, -1);
}

TEST_F(SimplexTest, SteepestRuleAloneCyclesAndTheBoundEndsIt) {
  // With the smallest-index fall-back switched off, Beale's program cycles for ever; the iteration
  // bound ends the solve with a failure rather than a basis that was never proved optimal.
  simplex_internal::setSimplexBlandThreshold(1 << 30);
  simplex_internal::setSimplexIterationLimit(5000);
  Program p(kBealeRows, kBealeCost);
  EXPECT_FALSE(solveSimplex(p.columns, 3, 7, {0.0, 0.0, 1.0}, rows, duals, objective, status));
  EXPECT_EQ(status, kSimplexIterationLimit);
  // The default fall-back breaks the cycle on the same program.
  simplex_internal::setSimplexBlandThreshold(0);
  ASSERT_TRUE(solveSimplex(p.columns, 3, 7, {0.0, 0.0, 1.0}, rows, duals, objective, status));
  EXPECT_NEAR(objective, 0.05, 1e-9);
}

}  // namespace
