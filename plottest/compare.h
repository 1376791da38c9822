// Comparison of a rendered plot image with its reference: at test points, on a grid of
// points, or over the whole image into a black-and-white stencil of the differing area.
#pragma once

#include <cstdint>
#include <vector>

#include "plottest/export.h"

namespace Gdiplus {
class Bitmap;
}

namespace regression_tests {

/// A test point in pixels, origin top-left, y downwards.
struct point_t {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

/// One comparison result: a failing point with both averaged colours, or the stencil counters.
struct test_info_t {
  std::int32_t x = 0, y = 0;
  std::int32_t r1 = 0, g1 = 0, b1 = 0;
  std::int32_t r2 = 0, g2 = 0, b2 = 0;
  float difference = 0.0f;
  float excess = 0.0f;
  std::int32_t filtered = 0;
  std::int32_t bad = 0;
};
static_assert(sizeof(test_info_t) == 48);

/// Result codes of the comparisons.
enum : long { kCompareEqual = 0, kCompareDifferent = 1, kCompareMissingImage = 3, kCompareTooFewPoints = 4 };

/// Hue of a colour in whole degrees [0, 360), by integer arithmetic with truncating division;
/// greys (all channels equal) have none and give -1.
IMGAUGE_API float ColourHue(int r, int g, int b);
/// Hue difference on the 0..1 scale of the hue check: the shorter way round the circle over
/// 360, so at most 0.5. Two greys do not differ; a grey against a coloured pixel differs by
/// the largest amount, 0.5.
IMGAUGE_API float HueDifference(int r1, int g1, int b1, int r2, int g2, int b2);

}  // namespace regression_tests
