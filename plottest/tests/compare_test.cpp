/*
 * Compares small bitmaps made in memory through the three forms of CompareImages: a list of
 * points, a grid between two corners, and a whole image with a stencil to draw on. The numeric
 * results checked are 0 for agreement, 1 for a difference, 3 for an unusable image or stencil and
 * 4 for unusable corners or steps. Details of each comparison come back in the info list, which is
 * why tests empty it before they look at its first entry or its size. Whether points are judged by
 * hue or by RGB hangs on one static flag, set through HueFlag.
 */
#include "plottest/plot_test.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "platform/gdi/gdiplus.h"

namespace rt = regression_tests;
using Gdiplus::Bitmap;
using Gdiplus::Color;

namespace {

// Bitmaps need the imaging layer started, as the plot test does for itself.
class ImagingEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&token_, &in, nullptr);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

 private:
  // Filled in by the startup call and needed again by the shutdown, which ends the session it
  // names.
  ULONG_PTR token_ = 0;
};
// Registered while statics are initialised, before the tests start. Google Test takes ownership of
// the object, so it must not be deleted here. Its shutdown runs after the last test, when the
// bitmaps, all local to their tests, are gone.
const auto* const kImaging = ::testing::AddGlobalTestEnvironment(new ImagingEnvironment);

// A Color made of three numbers is fully opaque, which is why the stencil checks expect FF in the
// top byte.
std::unique_ptr<Bitmap> Filled(int w, int h, Color c) {
  auto b = std::make_unique<Bitmap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, c);
  return b;
}

// The flag is static and so shared by all tests in the process. The destructor turns it back on
// whatever it was before, so nested HueFlags would not restore the outer one's choice.
struct HueFlag {
  explicit HueFlag(bool on) { rt::CGraphicalPlotTest::HueCheckAvailable = on; }
  ~HueFlag() { rt::CGraphicalPlotTest::HueCheckAvailable = true; }
};

}  // namespace

TEST(ColourHue, WholeDegreesTruncatedAndGreyHasNone) {
  EXPECT_FLOAT_EQ(rt::ColourHue(255, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(rt::ColourHue(0, 255, 0), 120.0f);
  EXPECT_FLOAT_EQ(rt::ColourHue(0, 0, 255), 240.0f);
  EXPECT_FLOAT_EQ(rt::ColourHue(255, 0, 42), 351.0f);  // 60 * -42 / 255 truncates to -9, plus 360
  EXPECT_FLOAT_EQ(rt::ColourHue(255, 42, 0), 9.0f);
  EXPECT_FLOAT_EQ(rt::ColourHue(255, 1, 0), 0.0f);     // the fraction is cut off
  EXPECT_FLOAT_EQ(rt::ColourHue(250, 0, 3), 0.0f);     // truncates to 360, the hue of red
  EXPECT_FLOAT_EQ(rt::ColourHue(100, 200, 200), 180.0f);  // green and blue share the top: green
  EXPECT_FLOAT_EQ(rt::ColourHue(200, 200, 100), 60.0f);   // red and green share the top: red
  // The offset from pure green is 60 * 3 / 10 = 18 degrees, which gives 138.
  EXPECT_FLOAT_EQ(rt::ColourHue(10, 20, 13), 120.0f + 60 * (13 - 10) / 10);
  // With all three channels equal the spread is 0 and cannot be divided by, so a negative value
  // stands for "no hue".
  EXPECT_LT(rt::ColourHue(128, 128, 128), 0.0f);
  EXPECT_LT(rt::ColourHue(0, 0, 0), 0.0f);
}

TEST(HueDifference, Table) {
  struct Case {
    int c1[3], c2[3];
    // A fraction of the full circle, taken the shorter way round, so 0.5 is the most two hues can
    // differ. The hues 351 and 9 are 342 degrees apart one way and 18 the other, which gives 0.05.
    float expected;
  } cases[] = {
      {{255, 0, 0}, {128, 0, 0}, 0.0f},                    // same hue, other brightness
      {{255, 0, 42}, {255, 42, 0}, 18.0f / 360.0f},        // 351 and 9 degrees: round the circle
      {{250, 0, 3}, {255, 0, 0}, 0.0f},                    // a red just short of pure is red
      {{255, 0, 0}, {0, 255, 255}, 0.5f},                  // opposite hues
      {{0, 255, 0}, {0, 0, 255}, 120.0f / 360.0f},
      {{10, 10, 10}, {200, 200, 200}, 0.0f},               // two greys
      {{10, 10, 10}, {255, 0, 0}, 0.5f},                   // grey against a colour
      {{255, 0, 0}, {90, 90, 90}, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(rt::HueDifference(c.c1[0], c.c1[1], c.c1[2], c.c2[0], c.c2[1], c.c2[2]), c.expected, 1e-4f)
        << c.c1[0] << "," << c.c1[1] << "," << c.c1[2] << " vs " << c.c2[0] << "," << c.c2[1] << "," << c.c2[2];
}

TEST(PointsComparison, ResultCodesTable) {
  HueFlag hue(false);
  auto red = Filled(20, 20, Color(255, 0, 0));
  auto red2 = Filled(20, 20, Color(255, 0, 0));
  auto blue = Filled(20, 20, Color(0, 0, 255));
  auto wide = Filled(21, 20, Color(255, 0, 0));
  auto tall = Filled(20, 21, Color(255, 0, 0));
  Bitmap unreadable(L"no-such-image.png");
  // Makes sure that the missing file really left a bitmap that is present but unusable; otherwise
  // the two "unreadable" cases would prove nothing.
  ASSERT_NE(unreadable.GetLastStatus(), Gdiplus::Ok);
  const std::vector<rt::point_t> pts{{5, 5}};
  struct Case {
    const char* name;
    Bitmap* image;
    Bitmap* reference;
    std::vector<rt::point_t> points;
    long expected;
  } cases[] = {
      {"equal", red.get(), red2.get(), pts, rt::kCompareEqual},
      {"different", red.get(), blue.get(), pts, rt::kCompareDifferent},
      {"null image", nullptr, red2.get(), pts, rt::kCompareMissingImage},
      {"null reference", red.get(), nullptr, pts, rt::kCompareMissingImage},
      {"unreadable image", &unreadable, red2.get(), pts, rt::kCompareMissingImage},
      {"unreadable reference", red.get(), &unreadable, pts, rt::kCompareMissingImage},
      {"no points", red.get(), red2.get(), {}, rt::kCompareTooFewPoints},
      {"other width", red.get(), wide.get(), pts, rt::kCompareEqual},
      {"other height", red.get(), tall.get(), pts, rt::kCompareEqual},
      {"point outside", red.get(), red2.get(), {{25, 5}}, rt::kCompareDifferent},
  };
  for (Case& c : cases) {
    // Starts with three stale entries, so a result that leaned on what the list held before the
    // call would show up here.
    std::vector<rt::test_info_t> info(3);
    EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(c.points, c.image, c.reference, info, 0.0f, 1), c.expected)
        << c.name;
  }
}

// Only different widths are told, on standard output without a line end, and the comparison goes
// on: a point the narrower reference lacks fails.
TEST(PointsComparison, OtherWidthsAreWarnedOfAndCompared) {
  HueFlag hue(false);
  auto image = Filled(21, 20, Color(255, 0, 0));
  auto narrow = Filled(20, 20, Color(255, 0, 0));
  auto tall = Filled(21, 30, Color(255, 0, 0));
  std::vector<rt::test_info_t> info;
  struct Case {
    const char* name;
    Bitmap* reference;
    // Kept as a callable so that the comparison runs only once standard output is being captured.
    // The lambdas hold references to the bitmaps and the info list, which outlive the table.
    std::function<long()> run;
    std::string out;
    // In the first case x = 20 lies inside the 21 pixel wide image but past the last column, 19,
    // of the reference. The taller reference holds (20, 19), so that case agrees and prints
    // nothing.
    long expected;
  } cases[] = {
      {"points", narrow.get(),
       [&] { return rt::CGraphicalPlotTest::CompareImages({{5, 5}, {20, 5}}, image.get(), narrow.get(), info, 0.0f, 0); },
       "WARNING: Images have different size. ", rt::kCompareDifferent},
      {"points, other height", tall.get(),
       [&] { return rt::CGraphicalPlotTest::CompareImages({{5, 5}, {20, 19}}, image.get(), tall.get(), info, 0.0f, 0); },
       "", rt::kCompareEqual},
      {"rectangle", narrow.get(),
       [&] { return rt::CGraphicalPlotTest::CompareImages({{0, 0}, {10, 10}}, 5, image.get(), narrow.get(), info, 0.0f, 0); },
       "WARNING: Images have different size. ", rt::kCompareEqual},
  };
  for (const Case& c : cases) {
    info.clear();
    testing::internal::CaptureStdout();
    const long result = c.run();
    // Reading the captured text also ends the capture, so each capture is read exactly once, and
    // before the next one starts.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.name;
    EXPECT_EQ(result, c.expected) << c.name;
  }
  // The stencil compares the common area.
  auto stencil = std::make_unique<Bitmap>(21, 30);
  info.clear();
  testing::internal::CaptureStdout();
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(image.get(), narrow.get(), stencil.get(), info, 0.0f, 0, 0),
            rt::kCompareEqual);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: Images have different size. ");
  ASSERT_EQ(info.size(), 1u);
  // The common area is 20 x 20, and the filter leaves out a border of two pixels on each side: 20
  // - 4 = 16.
  EXPECT_EQ(info[0].filtered, 16 * 16);
}

TEST(PointsComparison, AveragesTheWindowInsideTheImage) {
  HueFlag hue(false);
  auto img = Filled(10, 10, Color(0, 0, 0));
  auto ref = Filled(10, 10, Color(0, 0, 0));
  img->SetPixel(0, 0, Color(255, 255, 255));  // one of the four pixels of the corner window
  std::vector<rt::test_info_t> info;
  // Blur 1 asks for a 3 x 3 window, of which only 2 x 2 pixels lie inside the image at the corner.
  // The average is taken over those four, not over nine.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{0, 0}}, img.get(), ref.get(), info, 0.0f, 1), 1);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].r1, 63);  // 255 / 4, truncated
  EXPECT_EQ(info[0].r2, 0);
  // Squared channel differences are summed and divided by 3 * 255 * 255 = 195075, so black against
  // white gives 1. Here it is 11907 / 195075, about 0.061.
  EXPECT_FLOAT_EQ(info[0].difference, 3.0f * 63 * 63 / 195075.0f);
  // Blur 0 compares the single pixel next to it, which agrees.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{1, 1}}, img.get(), ref.get(), info, 0.0f, 0), 0);
  // Tolerance 1 passes anything in RGB mode.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{0, 0}}, img.get(), ref.get(), info, 1.0f, 1), 0);
  // A point outside fails with zero colours.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{-5, -5}}, img.get(), ref.get(), info, 1.0f, 1), 1);
  // The first entry belongs to the latest call, although the list was not emptied in between: the
  // point form writes from the front, while the rectangle form appends.
  EXPECT_EQ(info[0].r1 + info[0].r2, 0);
}

TEST(PointsComparison, HueModeAcrossRedAndGreys) {
  HueFlag hue(true);
  struct Case {
    Color a, b;
    // In hue mode the tolerance is on a scale of 255. The two reds differ by 18 / 360 = 0.05,
    // which 15 / 255 = 0.059 allows and 10 / 255 = 0.039 does not. Grey against blue counts as
    // 0.5, more than 100 / 255 = 0.39.
    float tolerance;
    long expected;
  } cases[] = {
      {Color(255, 0, 0), Color(100, 0, 0), 0.0f, 0},    // dark red is still red
      {Color(255, 0, 42), Color(255, 42, 0), 15.0f, 0},  // about 20 degrees apart across 0, allowed 15/255*360, about 21
      {Color(255, 0, 42), Color(255, 42, 0), 10.0f, 1},
      {Color(0, 0, 0), Color(255, 255, 255), 0.0f, 0},   // greys have no hue
      {Color(128, 128, 128), Color(0, 0, 255), 100.0f, 1},
  };
  for (const Case& c : cases) {
    auto a = Filled(4, 4, c.a);
    auto b = Filled(4, 4, c.b);
    std::vector<rt::test_info_t> info;
    EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{1, 1}}, a.get(), b.get(), info, c.tolerance, 0), c.expected)
        << c.a.GetValue() << " vs " << c.b.GetValue() << " tolerance " << c.tolerance;
  }
}

TEST(RectangleComparison, GridStepsAndRefusals) {
  HueFlag hue(false);
  auto a = Filled(40, 40, Color(0, 0, 0));
  auto b = Filled(40, 40, Color(255, 255, 255));
  std::vector<rt::test_info_t> info;
  // Both corners are part of the grid: 10, 20 and 30 each way make nine points.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{10, 10}, {30, 30}}, 10, a.get(), b.get(), info, 0.0f, 0), 1);
  EXPECT_EQ(info.size(), 9u);
  EXPECT_EQ(info[1].x, 10);  // columns outer, rows inner
  EXPECT_EQ(info[1].y, 20);
  // A second call appends.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{10, 10}, {10, 10}}, 1, a.get(), b.get(), info, 0.0f, 0), 1);
  // Equal corners are a grid of one point, added to the nine from before.
  EXPECT_EQ(info.size(), 10u);
  // Descending corners test nothing.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{30, 30}, {10, 10}}, 10, a.get(), b.get(), info, 0.0f, 0), 0);
  // A step below 1 is refused instead of looping for ever.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{0, 0}, {5, 5}}, 0, a.get(), b.get(), info, 0.0f, 0), 4);
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{0, 0}, {5, 5}}, -3, a.get(), b.get(), info, 0.0f, 0), 4);
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{0, 0}}, 1, a.get(), b.get(), info, 0.0f, 0), 4);
  // A corner at the top of int with a large step ends instead of wrapping.
  info.clear();
  // Adding the step to the first column would pass the top of int, which is undefined for signed
  // numbers. The loop has to end after one point, and that point lies outside the images, hence
  // the result 1.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages({{INT_MAX - 1, 0}, {INT_MAX, 0}}, INT_MAX, a.get(), b.get(), info,
                                                  0.0f, 0),
            1);
  EXPECT_EQ(info.size(), 1u);
}

TEST(StencilComparison, MajorityFilterAndCounts) {
  auto a = Filled(20, 20, Color(10, 20, 30));
  auto b = Filled(20, 20, Color(10, 20, 30));
  auto stencil = std::make_unique<Bitmap>(20, 20);
  std::vector<rt::test_info_t> info;
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(a.get(), b.get(), stencil.get(), info, 0.0f, 0, 0), 0);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].filtered, 16 * 16);
  EXPECT_EQ(info[0].bad, 0);
  Color c;
  stencil->GetPixel(0, 0, &c);
  // Black marks pixels that agree and white marks pixels that differ.
  EXPECT_EQ(c.GetValue(), 0xFF000000u);

  // One differing pixel is filtered away.
  b->SetPixel(10, 10, Color(255, 255, 255));
  // Emptied before each run so that the first entry is the one of the run just made.
  info.clear();
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(a.get(), b.get(), stencil.get(), info, 0.0f, 0, 0), 0);
  EXPECT_EQ(info[0].bad, 0);

  // A 6x6 block of differing pixels stays.
  for (int y = 6; y < 12; ++y)
    for (int x = 6; x < 12; ++x) b->SetPixel(x, y, Color(255, 255, 255));
  info.clear();
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(a.get(), b.get(), stencil.get(), info, 0.0f, 0, 0), 1);
  EXPECT_GT(info[0].bad, 0);
  const int bad = info[0].bad;
  info.clear();
  // The limit on bad pixels is inclusive: allowing exactly the number found turns the result into
  // agreement. Taking the number from the previous run keeps the test free of a hand-counted
  // value.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(a.get(), b.get(), stencil.get(), info, 0.0f, bad, 0), 0);
  // The 5 x 5 window around (8, 8) covers 6 to 10 each way and lies wholly inside the differing
  // block, so this pixel stays white.
  stencil->GetPixel(8, 8, &c);
  EXPECT_EQ(c.GetValue(), 0xFFFFFFFFu);

  // Small images are not filtered.
  auto s1 = Filled(4, 4, Color(0, 0, 0));
  auto s2 = Filled(4, 4, Color(255, 255, 255));
  info.clear();
  // All 16 pixels differ, but no pixel of a 4 x 4 image has a full 5 x 5 window around it. Nothing
  // is filtered or counted, so the result is agreement.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(s1.get(), s2.get(), stencil.get(), info, 0.5f, 0, 0), 0);
  EXPECT_EQ(info[0].filtered, 0);
}

// The filter as written out: every window counted afresh from the stencil as it stands.
long PlainMajorityFilter(std::vector<std::vector<int>>& white) {
  const int h = int(white.size()), w = int(white[0].size());
  long bad = 0;
  for (int y = 2; y <= h - 3; ++y)
    for (int x = 2; x <= w - 3; ++x) {
      int count = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) count += white[y + dy][x + dx];
      // The window has 25 pixels, an odd number, so there is no tie: 13 white ones make the pixel
      // white, 12 make it black.
      white[y][x] = 25 - count > count ? 0 : 1;
      bad += white[y][x];
    }
  return bad;
}

TEST(StencilComparison, FilterMatchesTheWindowCountedAfreshOnNoise) {
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 rng(97);
  // Densities near one half keep many windows close to the 12 to 13 border, where a count that is
  // off by one changes the pixel. The 5 x 5 image has a single pixel to filter.
  for (auto [w, h, density] : {std::tuple{5, 5, 50}, {7, 31, 45}, {64, 9, 52}, {40, 40, 48}, {33, 17, 60}, {12, 150, 50}, {9, 16, 55}, {9, 33, 45}}) {
    auto a = Filled(w, h, Color(0, 0, 0));
    auto b = Filled(w, h, Color(0, 0, 0));
    std::vector<std::vector<int>> white(static_cast<std::size_t>(h), std::vector<int>(static_cast<std::size_t>(w)));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (int(rng() % 100) < density) {
          // The bitmap and the grid must get the same marks, as they are the inputs of the two
          // filters being compared.
          b->SetPixel(x, y, Color(255, 255, 255));
          white[std::size_t(y)][std::size_t(x)] = 1;
        }
    const long bad = PlainMajorityFilter(white);
    Bitmap stencil(w, h);
    std::vector<rt::test_info_t> info;
    rt::CGraphicalPlotTest::CompareImages(a.get(), b.get(), &stencil, info, 0.1f, 0, 0);
    EXPECT_EQ(info[0].bad, bad) << w << " x " << h;
    EXPECT_EQ(info[0].filtered, (w - 4) * (h - 4));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Color c;
        stencil.GetPixel(x, y, &c);
        // Stops at the first wrong pixel: as the filter feeds on its own output, one error can
        // spread to many later pixels.
        ASSERT_EQ(c.GetValue(), white[std::size_t(y)][std::size_t(x)] ? 0xFFFFFFFFu : 0xFF000000u)
            << w << " x " << h << " at " << x << ", " << y;
      }
  }
}

TEST(StencilComparison, RefusesMissingUnreadableAndTooSmallStencils) {
  auto a = Filled(10, 10, Color(0, 0, 0));
  auto b = Filled(10, 11, Color(0, 0, 0));
  auto small = std::make_unique<Bitmap>(5, 5);
  auto stencil = std::make_unique<Bitmap>(10, 10);
  Bitmap unreadable(L"no-such-image.png");
  std::vector<rt::test_info_t> info;
  // Another height alone is no difference: the common area is compared.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(a.get(), b.get(), stencil.get(), info, 0.0f, 0, 0), 0);
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(&unreadable, a.get(), stencil.get(), info, 0.0f, 0, 0), 3);
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(a.get(), a.get(), nullptr, info, 0.0f, 0, 0), 3);
  // The stencil has to hold the area compared, and 5 x 5 cannot hold 10 x 10.
  EXPECT_EQ(rt::CGraphicalPlotTest::CompareImages(a.get(), a.get(), small.get(), info, 0.0f, 0, 0), 3);
}
