/*
 * Checks the random generator, the integer draws and shuffle built on it, and the ten-decimal
 * rounding helpers. The draws share one global state, which seed sets and each uniform draw
 * advances, so tests that draw seed it first and can replay a sequence by seeding again. Expected
 * values come from an independent integer recurrence or from the rounded formula.
 */
#include "numerics/random.h"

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
    // The product stays below 2^46, so 64-bit arithmetic holds it; 32 bits would overflow.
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
    // The largest product, 1996 * 1000003, still fits in an int.
    seed(i * 1000003);
    float u = randomUniform();
    seed(i * 1000003);
    int r01 = randomInt(0, 1);
    EXPECT_EQ(r01, u < 0.5f ? 0 : 1) << u;
    seed(i * 1000003);
    int r02 = randomInt(0, 2);
    // The end values get half the share of an inner one: 2u + 0.5 floors to 1 only for u from 0.25
    // to 0.75.
    if (u > 0.25f && u < 0.75f) {
      EXPECT_EQ(r02, 1) << u;
    }
    seed(i * 1000003);
    int r = randomInt(3, 9);
    EXPECT_GE(r, 3);
    EXPECT_LE(r, 9);
  }
}

// Small ranges skip the rounding to ten decimals; every draw must still be what the rounded
// formula gives, on both sides of the largest span that skips it.
TEST(RandomTest, RandomIntAgreesWithTheRoundedFormula) {
  const int spans[] = {1, 2, 3, 5, 6, 99, 100, 1000, 4095, 65536, (1 << 19) - 1, 1 << 19, 3000000};
  for (const int span : spans) {
    seed(20261217 + span);
    for (int i = 0; i < 100000; ++i) {
      // Predicts the next state without drawing, so the loop also fails if randomInt uses more or
      // less than one draw.
      const long long next = (static_cast<long long>(randomState()) * 16807) % 2147483647;
      const float u = static_cast<float>(next) / 2147483647.0f;
      // The product is taken in float and only then widened, since a double product could land on
      // the other side of a rounding step. For span 3 and u = 0.5, t = 1.5 and the result is -7 +
      // 2 = -5.
      const float t = u * static_cast<float>(span);
      const int expected = -7 + static_cast<int>(floor10(static_cast<double>(t) + 0.5));
      ASSERT_EQ(randomInt(-7, -7 + span), expected) << "span " << span << " draw " << i;
    }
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
  // With a fixed seed this cannot fail by chance.
  EXPECT_NE(a, sorted);
}

TEST(RandomTest, TenDecimalRounding) {
  EXPECT_EQ(floor10(2.99999999999), 3.0);
  EXPECT_EQ(ceil10(1.00000000001), 1.0);
  EXPECT_EQ(floor10(2.5), 2.0);
  EXPECT_EQ(ceil10(2.2), 3.0);
  EXPECT_EQ(roundHalfUp10(2.5), 3.0);
  EXPECT_EQ(roundHalfUp10(2.49999999999), 3.0);
  // Halves go up, not away from zero: -0.5 + 0.5 floors to 0.
  EXPECT_EQ(roundHalfUp10(-0.5), 0.0);
  EXPECT_FALSE(less10(1.0, 1.00000000001));
  EXPECT_TRUE(less10(1.0, 1.0001));
}

}  // namespace
