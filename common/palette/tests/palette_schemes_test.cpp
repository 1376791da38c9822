// The palette schemes' colours at the points the scale fixes: the ends, the inner stops, band
// counts, the anchor entries of the table scheme, reverses, and the offered order.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>
#include <vector>

#include "common/palette/palette_schemes.h"

using palette::GetPaletteColor;

namespace {

std::array<float, 3> Color(int scheme, float t, int bands = 10) {
  // Starts from -9, a value no expected colour has, so a channel that GetPaletteColor did not
  // write shows up in the result.
  float rgb[3] = {-9, -9, -9};
  GetPaletteColor(t, rgb, bands, static_cast<TEQPaletteColoringScheme>(scheme));
  return {rgb[0], rgb[1], rgb[2]};
}

// One expected colour: the arguments of the call, then the channels on the 0..1 scale. Schemes
// other than 8 and 9 ignore bands, so their rows carry a plain 10.
struct Case {
  int scheme;
  float t;
  int bands;
  float r, g, b;
};

// Compares channel by channel and goes on after a mismatch, so one run lists every wrong row; the
// message names the row by its arguments.
void ExpectCases(const std::vector<Case>& cases, float tolerance) {
  for (const Case& c : cases) {
    const auto got = Color(c.scheme, c.t, c.bands);
    EXPECT_NEAR(got[0], c.r, tolerance) << "scheme " << c.scheme << " t " << c.t << " bands " << c.bands;
    EXPECT_NEAR(got[1], c.g, tolerance) << "scheme " << c.scheme << " t " << c.t << " bands " << c.bands;
    EXPECT_NEAR(got[2], c.b, tolerance) << "scheme " << c.scheme << " t " << c.t << " bands " << c.bands;
  }
}

TEST(PaletteSchemes, EndsOfTheRainbowSchemes) {
  // The end of scheme 7 is written as a formula because its green is not exactly 0 there: the sine
  // reaches only about 0.9994. The green of 0.8 for scheme 6 at 0.5 comes from the dimming applied
  // after its ramps.
  ExpectCases({{0, 1, 10, 1, 0, 0},
               {1, 1, 10, 1, 0, 0},
               {3, 1, 10, 1, 0, 0},
               {4, 1, 10, 1, 0, 0},
               {5, 1, 10, 1, 0, 0},
               {6, 1, 10, 1, 0, 0},
               // Scheme 0 starts on its ramp colour; only t < 0 is pure blue.
               {0, 0, 10, 1.0f / 3, 0.25f, 0.75f},
               {0, -0.1f, 10, 0, 0, 1},
               {1, -0.5f, 10, 0, 0, 1},
               {5, 0.25f, 10, 0, 1, 1},
               {5, 0, 10, 0, 0, 1},
               {4, 0.25f, 10, 0, 1, 1},
               {4, 0.6f, 10, 0.4f, 1, 0},
               {6, 0, 10, 0, 0, 1},
               {6, 0.5f, 10, 0, 0.8f, 0},
               {7, 0, 10, 0, 0, 1},
               {7, 1, 10, 1, 0.5f * static_cast<float>(1 - std::sin(M_PI * 3.2f + 4.05f)), 0},
               {2, 0.25f, 10, 0.75f, 0.75f, 0.75f},
               {2, 1.5f, 10, -0.5f, -0.5f, -0.5f},  // not clamped
               {11, 0.25f, 10, 0.25f, 0.25f, 0.25f}},
              1e-6f);
}

TEST(PaletteSchemes, StripesAndWavesFollowTheBandCount) {
  // Each inner t lies inside a band, away from its edges: 5 bands at 0.25 give 1.25, band 1,
  // black. At t = 1 the even count ends black and the odd one white. For scheme 9, 5 bands end on
  // a sine of 1 and 15 bands on a sine of -1.
  ExpectCases({{8, 0, 4, 1, 1, 1},
               {8, 1.0f / 3, 4, 0, 0, 0},
               {8, 2.0f / 3, 4, 1, 1, 1},
               {8, 1, 4, 0, 0, 0},
               {8, 0, 5, 1, 1, 1},
               {8, 0.25f, 5, 0, 0, 0},
               {8, 0.5f, 5, 1, 1, 1},
               {8, 0.75f, 5, 0, 0, 0},
               {8, 1, 5, 1, 1, 1},
               {9, 1, 5, 1, 1, 1},
               {9, 0, 5, 0.5f, 0.5f, 0.5f},
               {9, 1, 15, 0, 0, 0}},
              1e-6f);
}

TEST(PaletteSchemes, StopSchemesHitTheirStopsAndInterpolateBetween) {
  // The rows with t = -1 and t = 2 check that table schemes hold their end colours outside the
  // scale.
  ExpectCases(
      {// Exactly on an inner stop: that stop's colour.
       {13, 0.4f, 10, 5 / 255.f, 250 / 255.f, 50 / 255.f},
       {16, 0.35f, 10, 1, 0, 0},
       {16, 0.75f, 10, 1, 1, 0},
       {28, 0.5f, 10, 0, 1, 0},
       {17, 0.5f, 10, 1, 127.5f / 255, 127.5f / 255},
       {32, 0, 10, 35 / 255.f, 175 / 255.f, 75 / 255.f},
       {36, 1, 10, 136 / 255.f, 46 / 255.f, 16 / 255.f},
       {36, -1, 10, 28 / 255.f, 29 / 255.f, 138 / 255.f},
       {30, 2, 10, 56 / 255.f, 8 / 255.f, 2 / 255.f},
       // Reverses at t = 0 give their source's end.
       {35, 0, 10, 1, 1, 1},
       {31, 0, 10, 56 / 255.f, 8 / 255.f, 2 / 255.f},
       {10, 0, 10, 1, 0, 0},
       {10, 1, 10, 0, 0, 1}},
      1e-6f);
}

TEST(PaletteSchemes, TheTableSchemesKeepTheirAnchors) {
  // The numerators are an entry index plus a half, which lands mid-entry and keeps rounding from
  // picking a neighbour. Entry 23 is the first that holds the second anchor (7 held + 16 steps),
  // and each later anchor comes 24 entries on, at 47, 71 and 95. The tolerance of 0.002 is below
  // one level of 1/255, about 0.0039, so a channel one level off still fails.
  ExpectCases({{3, 0.999f, 10, 1, 0, 0},
               {3, 0.05f, 10, 9 / 255.f, 80 / 255.f, 236 / 255.f},
               {3, 23.5f / 126, 10, 15 / 255.f, 182 / 255.f, 229 / 255.f},
               {3, 47.5f / 126, 10, 0, 197 / 255.f, 59 / 255.f},
               {3, 71.5f / 126, 10, 243 / 255.f, 241 / 255.f, 43 / 255.f},
               {3, 95.5f / 126, 10, 248 / 255.f, 164 / 255.f, 44 / 255.f},
               // The first step from A0 to A1: trunc(9 + 6/17), trunc(80 + 102/17), trunc(236 - 7/17).
               {3, 7.5f / 126, 10, 9 / 255.f, 86 / 255.f, 235 / 255.f},
               {12, 0, 10, 0, 0, 0},
               {12, 1, 10, 1, 1, 1},
               {12, 32 / 255.f, 10, 55 / 255.f, 0, 143 / 255.f},
               {12, 128 / 255.f, 10, 231 / 255.f, 72 / 255.f, 19 / 255.f},
               {12, 224 / 255.f, 10, 1, 233 / 255.f, 67 / 255.f}},
              2e-3f);
}

TEST(PaletteSchemes, UnknownSchemesLeaveTheColourAlone) {
  for (int s : {-1, 37, 1000}) {
    const auto got = Color(s, 0.5f);
    // An exact comparison is right here, since -9 must come back untouched.
    EXPECT_EQ(got[0], -9) << s;
    EXPECT_EQ(got[2], -9) << s;
  }
  // Numbers never offered still give a colour.
  for (int s : {21, 22, 23, 24, 29}) EXPECT_GE(Color(s, 0.5f)[0], 0) << s;
}

TEST(PaletteSchemes, BisectionFindsTheIntervalThatStartsAtAStop) {
  const float p[] = {0, 0.25f, 0.5f, 1};
  struct {
    float t;
    // The expected index of the interval's left stop. The rows at 0.25 and 0.5 sit exactly on a
    // stop and must give the interval that begins there, not the one that ends there.
    int lo;
  } cases[] = {{0.1f, 0}, {0.25f, 1}, {0.49f, 1}, {0.5f, 2}, {0.99f, 2}};
  for (const auto& c : cases) EXPECT_EQ(palette::FindStopInterval(c.t, p, 4), c.lo) << c.t;
}

TEST(PaletteSchemes, TheOfferedListIsFixedAndShared) {
  // Sized before the threads start, so each one writes its own element and the vector never
  // reallocates under them.
  std::vector<const void*> seen(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { seen[i] = &palette::GetOfferedPaletteSchemes(); });
  // All threads must be joined before seen is read. Equal addresses then show that the concurrent
  // calls got one and the same list.
  for (auto& t : threads) t.join();
  for (const void* p : seen) EXPECT_EQ(p, seen[0]);
  const auto& list = palette::GetOfferedPaletteSchemes();
  // The 37 numbers 0..36 less the five that are not offered.
  ASSERT_EQ(list.size(), 32u);
  EXPECT_EQ(list[0], 36);
  EXPECT_EQ(list[7], 0);
  EXPECT_EQ(list[13], 12);
  EXPECT_EQ(list[31], 35);
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_NE(list[i], 21);
    EXPECT_NE(list[i], 29);
  }
}

}  // namespace
