// LOGPIXELS from QVD_SCREEN_LOG_PIXELS, run once per value with the value CTest sets; the
// expected DPI comes in TARNWELL_EXPECT_DPI.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/uitest/uitest.h"

namespace {

// Checks that one DPI value from the environment scales the system metrics, the dialog base units
// and the message font, while the screen width stays in pixels. Expected figures come from the 96
// DPI sizes through MulDiv; at 144 some are pinned as numbers too.
TEST(Dpi, LogPixelsScalesMetricsAndBaseUnits) {
  const char* expect = std::getenv("TARNWELL_EXPECT_DPI");
  ASSERT_NE(expect, nullptr);
  const int dpi = std::atoi(expect);
  EXPECT_EQ(platform::winapi::LogPixels(), dpi);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), MulDiv(17, dpi, 96));
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), MulDiv(23, dpi, 96));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);  // the screen keeps its pixels
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(static_cast<WORD>(MulDiv(6, dpi, 96)), static_cast<WORD>(MulDiv(13, dpi, 96))));
  NONCLIENTMETRICSW ncm;
  ncm.cbSize = sizeof ncm;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_EQ(ncm.lfMessageFont.lfHeight, -MulDiv(9, dpi, 72));
  EXPECT_EQ(ncm.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
  if (dpi == 144) {
    EXPECT_EQ(ncm.lfMessageFont.lfHeight, -18);
    // MulDiv rounds to the nearest: 17 * 144 / 96 is 25.5, so 26.
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 26);
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 3);
    RECT r{0, 0, 186, 90};
    MapDialogRect(nullptr, &r);
    // The base units at 144 are 9 and 20 (19.5 rounded up).
    EXPECT_EQ(r.right, 186 * 9 / 4);
    EXPECT_EQ(r.bottom, 90 * 20 / 8);
  }
}

}  // namespace
