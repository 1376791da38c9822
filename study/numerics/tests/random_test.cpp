/*
 * Checks the random generator against its recurrence, then the integer draws and the shuffle built
 * on it, and the rounding helpers that work to ten decimals. The generator state is shared by the
 * free functions, so each test that draws seeds it first, and seeding again replays the same
 * draws.
 */
#include "study/numerics/random.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(RandomTest, MinimalStandardReferenceDraw) {
  // Park and Miller's published check: from seed 1 the 10000th state is 1043618065.
  seed(1);
  for (int i = 0; i < 10000; ++i) randomUniform();
  EXPECT_EQ(randomState(), 1043618065);
}

TEST(RandomTest, StatesFollowTheRecurrenceAndDrawsLieInUnitInterval) {
  seed(31415);
  long long s = 31415;
  for (int i = 0; i < 1000; ++i) {
    float u = randomUniform();
    // The product reaches about 3.6e13, so it needs the 64-bit type.
    s = (s * 16807) % 2147483647;
    ASSERT_EQ(randomState(), s);
    ASSERT_GT(u, 0.0f);
    // 1.0 is allowed because the largest states round to the same float as the divisor.
    ASSERT_LE(u, 1.0f);
    ASSERT_EQ(u, static_cast<float>(s) / 2147483647.0f);
  }
}

TEST(RandomTest, RandomIntMapsDrawsToRoundedValues) {
  // Find the mapping by replaying the same state.
  for (int i = 1; i < 2000; i += 7) {
    // The largest i is 1996, so the seed stays below 2147483647 and the int product does not
    // overflow.
    seed(i * 1000003);
    float u = randomUniform();
    seed(i * 1000003);
    int r01 = randomInt(0, 1);
    EXPECT_EQ(r01, u < 0.5f ? 0 : 1) << u;
    seed(i * 1000003);
    int r02 = randomInt(0, 2);
    // Draws at or outside the quarter points are left unchecked, so the test does not fix how the
    // boundaries round.
    if (u > 0.25f && u < 0.75f) {
      EXPECT_EQ(r02, 1) << u;
    }
    seed(i * 1000003);
    int r = randomInt(3, 9);
    EXPECT_GE(r, 3);
    EXPECT_LE(r, 9);
  }
}

TEST(RandomTest, ShuffleIsADeterministicPermutation) {
  std::vector<int> a(50);
  for (int i = 0; i < 50; ++i) a[i] = i;
  std::vector<int> b = a;
  seed(7);
  shuffle(a);
  seed(7);
  shuffle(b);
  EXPECT_EQ(a, b);
  std::vector<int> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[i], i);
  EXPECT_NE(a, sorted);
}

TEST(RandomTest, TenDecimalRounding) {
  // The input is 1e-11 below 3, less than ten decimals can show, so it counts as 3 before the
  // floor is taken.
  EXPECT_EQ(floor10(2.99999999999), 3.0);
  EXPECT_EQ(ceil10(1.00000000001), 1.0);
  EXPECT_EQ(floor10(2.5), 2.0);
  EXPECT_EQ(ceil10(2.2), 3.0);
  EXPECT_EQ(roundHalfUp10(2.5), 3.0);
  EXPECT_EQ(roundHalfUp10(2.49999999999), 3.0);
  // Halves go towards positive infinity, so -0.5 becomes 0 and not -1.
  EXPECT_EQ(roundHalfUp10(-0.5), 0.0);
  EXPECT_FALSE(less10(1.0, 1.00000000001));
  EXPECT_TRUE(less10(1.0, 1.0001));
}

}  // namespace
