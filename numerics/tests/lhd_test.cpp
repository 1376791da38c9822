#include "numerics/lhd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "numerics/polynomial.h"

namespace {

using ZOR::LHD20;

std::vector<std::vector<double>> design(const LHD20& lhd, int N, int D) {
  std::vector<std::vector<double>> runs(N, std::vector<double>(D));
  for (int r = 0; r < N; ++r)
    for (int d = 0; d < D; ++d) runs[r][d] = lhd.designValue(r, d);
  return runs;
}

double minPairDistance(const std::vector<std::vector<double>>& runs, const std::vector<double>& lo,
                       const std::vector<double>& hi) {
  double best = 1e300;
  for (size_t i = 0; i < runs.size(); ++i)
    for (size_t j = i + 1; j < runs.size(); ++j) {
      double s = 0;
      for (size_t d = 0; d < lo.size(); ++d) {
        double diff = (runs[i][d] - runs[j][d]) / (hi[d] - lo[d]);
        s += diff * diff;
      }
      best = std::min(best, std::sqrt(s));
    }
  return best;
}

TEST(LhdTest, LatinPropertyBoundsAndDeterminism) {
  const int N = 20, D = 3;
  std::vector<double> lo{0, -5, 100}, hi{1, 5, 200};
  int status = -1;
  LHD20 a(N, lo, hi, {0, 0, 0}, {}, {}, status);
  ASSERT_EQ(status, 0);
  auto runs = design(a, N, D);
  for (int d = 0; d < D; ++d) {
    std::set<double> values;
    for (const auto& r : runs) {
      EXPECT_GE(r[d], lo[d] - 1e-9);
      EXPECT_LE(r[d], hi[d] + 1e-9);
      values.insert(r[d]);
    }
    EXPECT_EQ(values.size(), static_cast<size_t>(N)) << "every run its own level in parameter " << d;
  }
  LHD20 b(N, lo, hi, {0, 0, 0}, {}, {}, status);
  EXPECT_EQ(design(b, N, D), runs);
  // annealing spreads the runs better than a plain random Latin hypercube typically does
  EXPECT_GT(minPairDistance(runs, lo, hi), 0.15);
}

TEST(LhdTest, ConstraintsHoldForEveryRun) {
  // x0 + x1 <= 1 inside the unit square
  ZOR::LinearPolynomial sum({1.0, 1.0});
  ZOR::Constraint below(&sum, ZOR::kUpperBound, 1.0, 0.0);
  std::vector<ZOR::Constraint*> constraints{&below};
  int status = -1;
  LHD20 lhd(15, {0, 0}, {1, 1}, {0, 0}, constraints, {}, status);
  ASSERT_EQ(status, 0);
  for (const auto& r : design(lhd, 15, 2)) EXPECT_LE(r[0] + r[1], 1.0 + 1e-12);
}

TEST(LhdTest, IntegerParameterUsesIntegersOnly) {
  int status = -1;
  LHD20 lhd(7, {0.2, 0.0}, {3.7, 1.0}, {1, 0}, {}, {}, status);
  ASSERT_EQ(status, 0);
  std::set<double> ints;
  for (const auto& r : design(lhd, 7, 2)) {
    EXPECT_EQ(r[0], std::round(r[0]));
    EXPECT_GE(r[0], 1.0);
    EXPECT_LE(r[0], 3.0);
    ints.insert(r[0]);
  }
  EXPECT_EQ(ints.size(), 3u);
}

TEST(LhdTest, ExistingRunLevelIsNotReused) {
  int status = -1;
  // With 5 new runs and one existing run the lattice has 6 levels: 0, 0.2, ..., 1.
  std::vector<std::vector<double>> existing{{0.4, 0.6}};
  LHD20 lhd(5, {0, 0}, {1, 1}, {0, 0}, {}, existing, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lhd.levelCount(), 6);
  for (const auto& r : design(lhd, 5, 2)) {
    EXPECT_GT(std::fabs(r[0] - 0.4), 1e-9);
    EXPECT_GT(std::fabs(r[1] - 0.6), 1e-9);
  }
}

TEST(LhdTest, InfeasibleBoxAndDegenerateInputs) {
  ZOR::LinearPolynomial x0({1.0, 0.0});
  ZOR::Constraint impossible(&x0, ZOR::kLowerBound, 2.0, 0.0);  // x0 >= 2 in [0, 1]
  int status = -1;
  LHD20 none(4, {0, 0}, {1, 1}, {0, 0}, {&impossible}, {}, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(none.designValue(0, 1), 0.0);  // no design: a safe answer, no read past the tables
  // an integer parameter with no integer inside its bounds
  LHD20 noInt(4, {0.2, 0}, {0.8, 1}, {1, 0}, {}, {}, status);
  EXPECT_EQ(status, 1);
  // a parameter without range: every run holds its one value, nothing infinite
  LHD20 flat(6, {0, 3}, {1, 3}, {0, 0}, {}, {}, status);
  ASSERT_EQ(status, 0);
  for (const auto& r : design(flat, 6, 2)) {
    EXPECT_EQ(r[1], 3.0);
    EXPECT_TRUE(std::isfinite(r[0]));
  }
  // one run: three levels, zero cost
  LHD20 single(1, {0}, {1}, {0}, {}, {}, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(single.levelCount(), 3);
  EXPECT_EQ(single.bestCost(), 0.0);
}

TEST(LhdTest, NormalDesignsEndByTheirStallTestWithUnchangedResults) {
  // Pinned from the plain rule (costs compared with an absolute 1e-4 two stages apart): the bound on
  // the annealing must leave designs of this size exactly as they were.
  struct Case {
    int N, D, stages;
    double bestCost;
    std::vector<double> firstRun;
  };
  const Case cases[] = {
      {5, 2, 16, 18.559999999999988, {0, 0.25}},
      {10, 3, 29, 17.53144413507129, {0.22222222222222221, 0.77777777777777768, 0.1111111111111111}},
      {20, 4, 48, 11.878667580451147, {0.4210526315789474, 0.8421052631578948, 0, 0.26315789473684215}},
  };
  for (const Case& c : cases) {
    int status = -1;
    LHD20 lhd(c.N, std::vector<double>(c.D, 0.0), std::vector<double>(c.D, 1.0), std::vector<int>(c.D, 0), {},
              {}, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lhd.annealingStages(), c.stages) << c.N << " x " << c.D;
    EXPECT_NEAR(lhd.bestCost(), c.bestCost, 1e-12 * c.bestCost) << c.N << " x " << c.D;
    for (int d = 0; d < c.D; ++d)
      EXPECT_NEAR(lhd.designValue(0, d), c.firstRun[d], 1e-12) << c.N << " x " << c.D;
  }
}

TEST(LhdTest, DesignOfTheFixedSeedIsPinned) {
  // Every run of one design, and a design with a constraint, an integer parameter and existing runs:
  // how the annealing keeps its distances may change, the design of the seed may not.
  const std::vector<std::vector<double>> expected = {
      {0.25, 0.625, 0.0625},    {0.6875, 0.4375, 0},     {0.4375, 1, 0.3125},   {0.3125, 0, 0.625},
      {0.9375, 0.8125, 0.5625}, {0.0625, 0.75, 0.4375},  {0.5, 0.5, 0.5},       {0.5625, 0.9375, 0.8125},
      {0.75, 0.5625, 0.9375},   {0.1875, 0.6875, 0.875}, {0, 0.3125, 0.6875},   {0.625, 0.0625, 0.25},
      {1, 0.375, 0.375},        {0.125, 0.1875, 0.1875}, {0.8125, 0.125, 0.75}, {0.375, 0.25, 1},
      {0.875, 0.875, 0.125}};
  int status = -1;
  LHD20 lhd(17, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {}, {}, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lhd.annealingStages(), 42);
  const auto runs = design(lhd, 17, 3);
  for (int r = 0; r < 17; ++r)
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(runs[r][d], expected[r][d], 1e-15) << r << ", " << d;

  ZOR::LinearPolynomial sum({1.0, 1.0, 0.0});
  ZOR::Constraint below(&sum, ZOR::kUpperBound, 2.2, 0.0);
  LHD20 mixed(25, {0, 0, 1}, {1, 2, 5}, {0, 0, 1}, {&below}, {{0.5, 0.5, 2}, {0.1, 1.5, 4}}, status);
  ASSERT_EQ(status, 0);
  const std::vector<std::vector<double>> first = {
      {5.0 / 31, 8.0 / 31, 5}, {27.0 / 31, 0, 4}, {7.0 / 31, 60.0 / 31, 5}};
  for (int r = 0; r < 3; ++r)
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(mixed.designValue(r, d), first[r][d], 1e-15) << r << ", " << d;
}

TEST(LhdTest, VeryFineLatticeKeepsItsDesign) {
  // A tight constraint (sum of 10 parameters <= 2.5) makes the lattice grow to 2730 levels, beyond the
  // term table, so the moves run on the kept pair tables: the design and its cost are pinned bit for bit.
  ZOR::LinearPolynomial sum(std::vector<double>(10, 1.0));
  ZOR::Constraint below(&sum, ZOR::kUpperBound, 2.5, 0.0);
  int status = -1;
  LHD20 lhd(8, std::vector<double>(10, 0.0), std::vector<double>(10, 1.0), std::vector<int>(10, 0), {&below},
            {}, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lhd.levelCount(), 2730);
  EXPECT_EQ(lhd.annealingStages(), 10);
  EXPECT_EQ(lhd.bestCost(), 0x1.531e75d8b7e0cp-18);
  const double first[10] = {0x1.1d2c8ef6567d8p-5, 0x1.00a81a441aa42p-3, 0x1.da4a1b944f2c6p-6,
                            0x1.5a2615f36e093p-1, 0x1.59f60e7241da5p-1, 0x1.75ba651fccf80p-4,
                            0x1.1a2c16e3938f1p-2, 0x1.c5a6e2135304fp-2, 0x1.51b4c43ea9ca8p-4,
                            0x1.232d7f1bdc5a7p-5};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(lhd.designValue(0, d), first[d]) << d;
  for (const auto& r : design(lhd, 8, 10)) {
    double total = 0.0;
    for (double v : r) total += v;
    EXPECT_LE(total, 2.5 + 1e-12);
  }
}

TEST(LhdTest, CoincidingRunsCostMoreThanNeighbours) {
  // Three runs of an integer parameter in [0, 1] on 3 levels (c = 2): two runs share the integer 0 on
  // lattice position 0, one sits on position 2. With h^2 = 1/2 the cost is (0.95 h^2)^-3 for the
  // coinciding pair plus (4 h^2)^-3 twice.
  int status = -1;
  LHD20 lhd(3, {0}, {1}, {1}, {}, {}, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(lhd.levelCount(), 3);
  const double expected = std::pow(0.95 * 0.5, -3.0) + 2.0 * std::pow(4 * 0.5, -3.0);
  EXPECT_NEAR(lhd.bestCost(), expected, 1e-12 * expected);
}

TEST(LhdTest, AnnealingEndsWithinItsStageCeiling) {
  int status = -1;
  LHD20 lhd(60, std::vector<double>(4, 0.0), std::vector<double>(4, 1.0), std::vector<int>(4, 0), {}, {},
            status);
  ASSERT_EQ(status, 0);
  EXPECT_GT(lhd.annealingStages(), 0);
  EXPECT_LE(lhd.annealingStages(), ZOR::SimulatedAnnealing::kMaxStages);
}

}  // namespace

namespace {

// A space whose cost keeps drifting: without a ceiling the stall test would never end the annealing.
class DriftingSpace : public ZOR::SearchSpace {
 public:
  double currentCost() override { return cost_; }
  double bestCost() override { return 0.0; }
  bool proposeMove(double& delta, double& proposed) override {
    proposed = cost_ + 1.0;
    delta = -1.0;
    return true;
  }
  void acceptMove() override { cost_ += 1.0; }
  bool restoreBest() override { return true; }

 private:
  double cost_ = 0.0;
};

TEST(SimulatedAnnealingTest, StageLimitEndsANeverStallingSearch) {
  DriftingSpace space;
  ZOR::SimulatedAnnealing annealing(&space);
  annealing.setStageLimit(25);
  annealing.estimateInitialTemperature(50, 0.95);
  annealing.anneal(50, 10, 10.0);
  EXPECT_EQ(annealing.stages(), 25);
  ZOR::SimulatedAnnealing unlimited(&space);
  unlimited.setStageLimit(1 << 30);
  EXPECT_NO_FATAL_FAILURE(unlimited.anneal(1, 10, 10.0));
  EXPECT_LE(unlimited.stages(), ZOR::SimulatedAnnealing::kMaxStages);
}

}  // namespace

#include <cstdint>
#include <random>

#include "numerics/internal/lhd_kernels.h"

namespace {

// The move kernel that takes both exchanged runs in one pass counts, for every row length (whole
// vectors, remainders, rows shorter than a vector), the same units of the same term changes and
// writes the same new rows as the one-row kernel run for each run in turn.
TEST(LhdKernelTest, BothRowsInOnePassCountAsOneRowAtATime) {
  namespace k = ZOR::lhd_kernels;
  std::mt19937 gen(7);
  const int dims = 3;
  for (const int n : {2, 3, 7, 8, 9, 13, 100, 101}) {
    const int m = n + 4;
    std::vector<double> table(static_cast<size_t>(dims) * (m - 1) * (m - 1) + 1);
    for (size_t i = 0; i < table.size(); ++i) table[i] = i == 0 ? 8.0 : std::pow(0.01 * static_cast<double>(i), -3.0);
    std::uniform_int_distribution<int> level(0, m - 1);
    std::vector<std::vector<int>> point(static_cast<size_t>(n), std::vector<int>(dims));
    for (auto& p : point)
      for (int& l : p) l = level(gen);
    auto squared = [&](int i, int j) {
      int s = 0;
      for (int d = 0; d < dims; ++d) s += (point[i][d] - point[j][d]) * (point[i][d] - point[j][d]);
      return s;
    };
    for (int trial = 0; trial < 20; ++trial) {
      const int a = std::uniform_int_distribution<int>(0, n - 1)(gen);
      const int b = std::uniform_int_distribution<int>(0, n - 1)(gen);
      const int d = trial % dims;
      std::vector<int> levels(static_cast<size_t>(n)), distA(levels.size()), distB(levels.size());
      for (int r = 0; r < n; ++r) {
        levels[r] = point[r][d];
        distA[r] = squared(a, r);
        distB[r] = squared(b, r);
      }
      const int from = levels[a], to = levels[b];
      const double perUnit = std::ldexp(1.0, 10 + 2 * trial);
      std::vector<double> diffA(levels.size()), diffB(levels.size());
      std::vector<int> oneA(levels.size()), oneB(levels.size()), pairA(levels.size()), pairB(levels.size()),
          portableA(levels.size()), portableB(levels.size());
      k::UnitSums one, pair, portable;
      k::termChanges(diffA.data(), oneA.data(), distA.data(), levels.data(), table.data(), from, to, n, a, b, perUnit,
                     one);
      k::termChanges(diffB.data(), oneB.data(), distB.data(), levels.data(), table.data(), to, from, n, a, b, perUnit,
                     one);
      k::pairTermChanges(pairA.data(), pairB.data(), distA.data(), distB.data(), levels.data(), table.data(), from, to,
                         n, a, b, perUnit, pair);
      k::pairTermChangesPortable(portableA.data(), portableB.data(), distA.data(), distB.data(), levels.data(),
                                 table.data(), from, to, 0, n, a, b, perUnit, portable);
      EXPECT_EQ(pairA, oneA) << n;
      EXPECT_EQ(pairB, oneB) << n;
      EXPECT_EQ(portableA, oneA) << n;
      EXPECT_EQ(portableB, oneB) << n;
      // Every vector width the processor has, whichever one the dispatch picks.
      std::vector<k::UnitSums> widths;
#ifdef ZOR_HAVE_AVX2_KERNEL
      std::vector<int> wideA(levels.size()), wideB(levels.size());
      if (k::haveAvx2()) {
        k::pairTermChangesAvx2(wideA.data(), wideB.data(), distA.data(), distB.data(), levels.data(), table.data(),
                               from, to, n, a, b, perUnit, widths.emplace_back());
        EXPECT_EQ(wideA, oneA) << n;
        EXPECT_EQ(wideB, oneB) << n;
      }
      if (k::haveAvx512()) {
        k::pairTermChangesAvx512(wideA.data(), wideB.data(), distA.data(), distB.data(), levels.data(),
                                 table.data(), from, to, n, a, b, perUnit, widths.emplace_back());
        EXPECT_EQ(wideA, oneA) << n;
        EXPECT_EQ(wideB, oneB) << n;
      }
#endif
      // Sums of whole numbers below 2^53 are exact in any order; beyond, the move's cost is summed
      // term by term instead, so only the sizes need to say so.
      const double exact = std::ldexp(1.0, 53), unusable = std::ldexp(1.0, 52);
      std::vector<const k::UnitSums*> all{&pair, &portable};
      for (const k::UnitSums& w : widths) all.push_back(&w);
      for (const k::UnitSums* sums : all) {
        EXPECT_EQ(sums->tie, one.tie) << n << " " << trial;
        if (one.size < exact) {
          EXPECT_EQ(sums->units, one.units) << n << " " << trial;
          EXPECT_EQ(sums->size, one.size) << n << " " << trial;
        } else {
          EXPECT_GE(sums->size, unusable) << n << " " << trial;
        }
      }
      // The new rows are the exchanged design's distances.
      std::swap(point[a][d], point[b][d]);
      for (int r = 0; r < n; ++r) {
        EXPECT_EQ(pairA[r], squared(a, r)) << n;
        EXPECT_EQ(pairB[r], squared(b, r)) << n;
      }
    }
  }
}

}  // namespace

namespace {

// The moved runs' distance rows come from levels packed two parameters to a word: for odd and even
// parameter counts, rows shorter than, equal to and longer than a vector, and levels up to the largest a
// term table's lattice has, both row builders give every squared distance.
TEST(LhdKernelTest, PackedLevelsGiveEverySquaredDistance) {
  namespace k = ZOR::lhd_kernels;
  std::mt19937 gen(11);
  for (const int dims : {1, 2, 3, 5, 6, 8, 11}) {
    for (const int n : {1, 7, 8, 9, 17, 100}) {
      const int top = dims == 1 ? 2047 : 99;
      std::uniform_int_distribution<int> level(0, top);
      std::vector<std::vector<int>> point(static_cast<size_t>(n), std::vector<int>(dims));
      for (auto& p : point)
        for (int& l : p) l = level(gen);
      // The extremes of the range too, where a 16-bit difference is largest.
      point[0].assign(dims, 0);
      point[static_cast<size_t>(n) - 1].assign(dims, top);
      const int pairs = (dims + 1) / 2;
      std::vector<std::int32_t> packed(static_cast<size_t>(pairs) * n);
      for (int r = 0; r < n; ++r)
        for (int p = 0; p < pairs; ++p)
          packed[static_cast<size_t>(p) * n + r] =
              k::packLevels(point[r][2 * p], 2 * p + 1 < dims ? point[r][2 * p + 1] : 0);
      for (const int a : {0, n / 2, n - 1}) {
        const int b = n - 1 - a;
        std::vector<int> rowA(static_cast<size_t>(n)), rowB(rowA.size()), portableA(rowA.size()),
            portableB(rowA.size());
        k::distanceRows(rowA.data(), rowB.data(), packed.data(), pairs, n, a, b);
        k::distanceRowsPortable(portableA.data(), portableB.data(), packed.data(), pairs, n, a, b, 0);
        for (int r = 0; r < n; ++r) {
          int sa = 0, sb = 0;
          for (int d = 0; d < dims; ++d) {
            sa += (point[a][d] - point[r][d]) * (point[a][d] - point[r][d]);
            sb += (point[b][d] - point[r][d]) * (point[b][d] - point[r][d]);
          }
          ASSERT_EQ(rowA[r], sa) << dims << " " << n << " " << r;
          ASSERT_EQ(rowB[r], sb) << dims << " " << n << " " << r;
          ASSERT_EQ(portableA[r], sa) << dims << " " << n << " " << r;
          ASSERT_EQ(portableB[r], sb) << dims << " " << n << " " << r;
        }
      }
    }
  }
}

}  // namespace
