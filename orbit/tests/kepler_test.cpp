/*
 * Checks the Kepler solver and the orbit sampler against known angles and against Kepler's
 * equation itself, M = E - e·sin E. Solutions are put back into the equation, so an error shows
 * even where no reference value is listed. Refused input is expected as an empty result rather
 * than an exception.
 */
#include "orbit/kepler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orbitelle {
namespace {

constexpr double kDeg = M_PI / 180.0;

struct KeplerCase {
  double e, mDeg, eDeg;
};

TEST(KeplerTest, MatchesPublishedSolutions) {
  const KeplerCase cases[] = {{0.1, 5.0, 5.554589}, {0.99, 2.0, 32.361007}, {0.4, 235.4, 220.512075},
                              {0.0, 123.0, 123.0}};
  for (const auto& c : cases) {
    const auto E = SolveKepler(c.mDeg * kDeg, c.e);
    ASSERT_TRUE(E) << c.e << " " << c.mDeg;
    // The reference angles have six decimals, so half a unit of the last one is the tolerance; the
    // residual below is held far tighter.
    EXPECT_NEAR(*E / kDeg, c.eDeg, 5e-7) << c.e << " " << c.mDeg;
    EXPECT_NEAR(*E - c.e * std::sin(*E), c.mDeg * kDeg, 1e-12);
  }
}

TEST(KeplerTest, KeepsWholeTurnsAndSolvesNearZeroForHighEccentricity) {
  // Three added turns must come back as 3·360° in E, not be reduced away.
  const auto E = SolveKepler(5.0 * kDeg + 3 * kTwoPi, 0.1);
  ASSERT_TRUE(E);
  EXPECT_NEAR(*E / kDeg - 3 * 360.0, 5.554589, 5e-7);
  // At e = 0.999999 the slope 1 - e·cos E almost vanishes near E = 0, which is hard on iterative
  // solvers.
  for (double m : {1e-9, -1e-6, 0.0, 3.14159, -3.14159}) {
    const auto e = SolveKepler(m, 0.999999);
    ASSERT_TRUE(e);
    EXPECT_NEAR(*e - 0.999999 * std::sin(*e), m, 1e-12) << m;
  }
}

TEST(KeplerTest, RefusesOpenOrbitsAndNonsense) {
  for (double e : {1.0, 1.5, -0.1, double(NAN)}) EXPECT_FALSE(SolveKepler(1.0, e)) << e;
  EXPECT_FALSE(SolveKepler(NAN, 0.5));
  EXPECT_FALSE(SolveKepler(INFINITY, 0.5));
  // Each call has one bad argument: an open orbit, a zero period, then a zero count.
  EXPECT_FALSE(SampleOrbit(1.0, 100.0, 0.0, 4, nullptr));
  EXPECT_FALSE(SampleOrbit(0.5, 0.0, 0.0, 4, nullptr));
  EXPECT_FALSE(SampleOrbit(0.5, 100.0, 0.0, 0, nullptr));
}

TEST(KeplerTest, SampleTimesFollowEvenEccentricAnomaly) {
  const double T = 5400.0;
  int asked = 0;
  const auto s = SampleOrbit(0.5, T, 0.0, 4, [&] { ++asked; return 0.0; });
  ASSERT_TRUE(s);
  ASSERT_EQ(s->size(), 4u);
  EXPECT_EQ(asked, 1);
  // (E - 0.5·sin E) / 2π at quarter turns: E = π/2 gives (1.5708 - 0.5) / 6.2832 = 0.1704.
  const double expected[] = {0.0, 0.170422528454, 0.5, 0.829577471546};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR((*s)[i].time / T, expected[i], 1e-12) << i;
}

TEST(KeplerTest, SamplesStartFromTheSourcesAnomaly) {
  // A module that starts at E0 = 1 (M0 = 1 - e sin 1): each later point is reached at the time
  // Kepler's equation gives, measured from the start.
  const double e = 0.3, T = 1000.0, E0 = 1.0, M0 = E0 - e * std::sin(E0);
  const auto s = SampleOrbit(e, T, M0, 20, [&] { return E0; });
  ASSERT_TRUE(s);
  // Starts at 1 because each sample is compared with the one before it.
  for (unsigned i = 1; i < 20; ++i) {
    const double E = i * kTwoPi / 20 + E0;
    EXPECT_NEAR((*s)[i].eccentricAnomaly, E, 1e-15);
    EXPECT_NEAR((*s)[i].time, (E - e * std::sin(E) - M0) * T / kTwoPi, 1e-9);
    EXPECT_GT((*s)[i].time, (*s)[i - 1].time);
    EXPECT_LT((*s)[i].time, T);
    // The time solves back to the same anomaly.
    EXPECT_NEAR(*SolveKepler(M0 + kTwoPi * (*s)[i].time / T, e), E, 1e-9);
  }
}

}  // namespace
}  // namespace orbitelle
