#include "plottest/plot_test.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/gdi/gdiplus.h"

namespace regression_tests {

bool CGraphicalPlotTest::HueCheckAvailable = true;

float ColourHue(int r, int g, int b) {
  const int hi = std::max({r, g, b});
  const int lo = std::min({r, g, b});
  // A grey has no hue; the rule would divide by zero.
  if (hi == lo) return -1.0f;
  const int d = hi - lo;
  // Whole degrees, integer arithmetic, truncating division; red tested first, then green.
  int hue;
  if (hi == r) {
    hue = 60 * (g - b) / d;
    if (g < b) hue += 360;
  } else if (hi == g) {
    hue = 120 + 60 * (b - r) / d;
  } else {
    hue = 240 + 60 * (r - g) / d;
  }
  // A red just short of pure, e.g. (250, 0, 3), truncates to 360: that is the hue of red itself.
  return static_cast<float>(hue % 360);
}

float HueDifference(int r1, int g1, int b1, int r2, int g2, int b2) {
  const float h1 = ColourHue(r1, g1, b1);
  const float h2 = ColourHue(r2, g2, b2);
  const bool grey1 = h1 < 0.0f, grey2 = h2 < 0.0f;
  if (grey1 && grey2) return 0.0f;
  if (grey1 || grey2) return 0.5f;
  // Hues lie on a circle: 350 and 10 degrees are 20 apart, not 340.
  float d = std::fabs(h1 - h2);
  if (d > 180.0f) d = 360.0f - d;
  return d / 360.0f;
}

namespace {

bool Readable(const Gdiplus::Bitmap* b) { return b && b->GetLastStatus() == Gdiplus::Ok; }

// Only the widths are compared; the comparison goes on whatever they are.
void WarnOnOtherWidth(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  if (a->GetWidth() != b->GetWidth()) {
    std::fputs("WARNING: Images have different size. ", stdout);
    std::fflush(stdout);
  }
}

float RgbDistance(int r1, int g1, int b1, int r2, int g2, int b2) {
  const float dr = static_cast<float>(r1 - r2), dg = static_cast<float>(g1 - g2), db = static_cast<float>(b1 - b2);
  return (dr * dr + dg * dg + db * db) / 195075.0f;
}

// Averages the window around the point in both images and judges it; true when it passes.
bool CheckPoint(Gdiplus::Bitmap* image, Gdiplus::Bitmap* reference, test_info_t& rec, float tolerance,
                int blur) {
  const long long w = image->GetWidth(), h = image->GetHeight();
  const long long b = std::max(blur, 0);
  const long long x0 = std::max(0LL, rec.x - b), x1 = std::min(w - 1, rec.x + b);
  const long long y0 = std::max(0LL, rec.y - b), y1 = std::min(h - 1, rec.y + b);
  if (x0 > x1 || y0 > y1) return false;
  long long s[6] = {0, 0, 0, 0, 0, 0};
  long long n = 0;
  for (long long x = x0; x <= x1; ++x) {
    for (long long y = y0; y <= y1; ++y) {
      Gdiplus::Color c1, c2;
      if (image->GetPixel(int(x), int(y), &c1) != Gdiplus::Ok) return false;
      if (reference->GetPixel(int(x), int(y), &c2) != Gdiplus::Ok) return false;
      s[0] += c1.GetR(); s[1] += c1.GetG(); s[2] += c1.GetB();
      s[3] += c2.GetR(); s[4] += c2.GetG(); s[5] += c2.GetB();
      ++n;
    }
  }
  rec.r1 = int(s[0] / n); rec.g1 = int(s[1] / n); rec.b1 = int(s[2] / n);
  rec.r2 = int(s[3] / n); rec.g2 = int(s[4] / n); rec.b2 = int(s[5] / n);
  float difference, allowed;
  if (CGraphicalPlotTest::HueCheckAvailable) {
    if (rec.r1 == rec.r2 && rec.g1 == rec.g2 && rec.b1 == rec.b2) return true;
    difference = HueDifference(rec.r1, rec.g1, rec.b1, rec.r2, rec.g2, rec.b2);
    allowed = tolerance / 255.0f;
  } else {
    difference = RgbDistance(rec.r1, rec.g1, rec.b1, rec.r2, rec.g2, rec.b2);
    allowed = tolerance;
  }
  if (allowed >= difference) return true;
  rec.difference = difference;
  rec.excess = difference - allowed;
  return false;
}

void TestPoint(Gdiplus::Bitmap* image, Gdiplus::Bitmap* reference, int x, int y, std::vector<test_info_t>& info,
               float tolerance, int blur) {
  test_info_t rec;
  rec.x = x;
  rec.y = y;
  Gdiplus::Color c1, c2;
  const bool read = image->GetPixel(x, y, &c1) == Gdiplus::Ok && reference->GetPixel(x, y, &c2) == Gdiplus::Ok;
  if (!read || !CheckPoint(image, reference, rec, tolerance, blur)) info.push_back(rec);
}

}  // namespace

long CGraphicalPlotTest::CompareImages(const std::vector<point_t>& points, Gdiplus::Bitmap* image,
                                       Gdiplus::Bitmap* reference, std::vector<test_info_t>& info, float tolerance,
                                       int blurRadius) {
  info.clear();
  if (!Readable(image) || !Readable(reference)) return kCompareMissingImage;
  if (points.empty()) return kCompareTooFewPoints;
  WarnOnOtherWidth(image, reference);
  for (const point_t& p : points) TestPoint(image, reference, p.x, p.y, info, tolerance, blurRadius);
  return info.empty() ? kCompareEqual : kCompareDifferent;
}

long CGraphicalPlotTest::CompareImages(const std::vector<point_t>& points, int step, Gdiplus::Bitmap* image,
                                       Gdiplus::Bitmap* reference, std::vector<test_info_t>& info, float tolerance,
                                       int blurRadius) {
  if (!Readable(image) || !Readable(reference)) return kCompareMissingImage;
  if (points.size() < 2 || step < 1) return kCompareTooFewPoints;
  WarnOnOtherWidth(image, reference);
  const std::size_t before = info.size();
  // Wide counters: a step near the top of int must end the loop, not wrap it.
  for (long long x = points[0].x; x <= points[1].x; x += step)
    for (long long y = points[0].y; y <= points[1].y; y += step)
      TestPoint(image, reference, int(x), int(y), info, tolerance, blurRadius);
  return info.size() > before ? kCompareDifferent : kCompareEqual;
}

long CGraphicalPlotTest::CompareImages(Gdiplus::Bitmap* image, Gdiplus::Bitmap* reference, Gdiplus::Bitmap* stencil,
                                       std::vector<test_info_t>& info, float tolerance, long maxBadPixels,
                                       int /*blurRadius*/) {
  if (!Readable(image) || !Readable(reference) || !Readable(stencil)) return kCompareMissingImage;
  WarnOnOtherWidth(image, reference);
  const int w = int(std::min(image->GetWidth(), reference->GetWidth()));
  const int h = int(std::min(image->GetHeight(), reference->GetHeight()));
  if (int(stencil->GetWidth()) < w || int(stencil->GetHeight()) < h) return kCompareMissingImage;
  if (info.empty()) info.emplace_back();
  info.resize(1);
  test_info_t& rec = info.front();

  auto row = [](const Gdiplus::BitmapData& d, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(d.Scan0) + std::ptrdiff_t(y) * d.Stride);
  };
  // The bitmaps are locked a band of rows at a time: a lock is a copy of the rows it covers, and
  // a copy of a whole large picture (33 MB at 3840 x 2160) is neither kept in the caches nor by
  // the allocator, which hands such blocks back to the system after each use. A band's copy is
  // made, read and given up while it is in the cache.
  constexpr int kBand = 16;
  // The first pass, kept as one byte a pixel (1: white) for the filter. The buffer stays with the
  // thread from one comparison to the next: a fresh one of several megabytes each time is fresh
  // pages from the system each time.
  thread_local std::vector<std::uint8_t> white;
  white.resize(std::size_t(w) * h);
  for (int y0 = 0; y0 < h; y0 += kBand) {
    const int rows = std::min(kBand, h - y0);
    const Gdiplus::Rect band(0, y0, w, rows);
    Gdiplus::BitmapData d1, d2;
    if (image->LockBits(&band, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &d1) != Gdiplus::Ok)
      return kCompareMissingImage;
    if (reference->LockBits(&band, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &d2) != Gdiplus::Ok) {
      image->UnlockBits(&d1);
      return kCompareMissingImage;
    }
    for (int y = 0; y < rows; ++y) {
      const std::uint32_t* a = row(d1, y);
      const std::uint32_t* b = row(d2, y);
      std::uint8_t* m = &white[std::size_t(y0 + y) * w];
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = a[x], q = b[x];
        const float dist = RgbDistance(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF),
                                       int((q >> 16) & 0xFF), int((q >> 8) & 0xFF), int(q & 0xFF));
        m[x] = dist <= tolerance ? 0 : 1;
      }
    }
    image->UnlockBits(&d1);
    reference->UnlockBits(&d2);
  }
  // The majority filter works in place, row by row and left to right: a window sees the pixels
  // already filtered with their new colour. Column sums of the window's five rows, kept up to
  // date at every change, give each window's count from its neighbour's in a few steps.
  if (w >= 5 && h >= 5) {
    std::vector<int> column(std::size_t(w), 0);
    for (int r = 0; r < 5; ++r)
      for (int x = 0; x < w; ++x) column[std::size_t(x)] += white[std::size_t(r) * w + x];
    for (int y = 2; y <= h - 3; ++y) {
      if (y > 2)
        for (int x = 0; x < w; ++x)
          column[std::size_t(x)] += white[std::size_t(y + 2) * w + x] - white[std::size_t(y - 3) * w + x];
      std::uint8_t* m = &white[std::size_t(y) * w];
      int count = column[0] + column[1] + column[2] + column[3] + column[4];
      for (int x = 2; x <= w - 3; ++x) {
        // Non-white pixels in the majority (25 - count > count) make the pixel black.
        const std::uint8_t v = 25 - count > count ? 0 : 1;
        if (v != m[x]) {
          const int delta = int(v) - int(m[x]);
          m[x] = v;
          column[std::size_t(x)] += delta;
          count += delta;
        }
        rec.bad += v;
        ++rec.filtered;
        if (x + 3 < w) count += column[std::size_t(x + 3)] - column[std::size_t(x - 2)];
      }
    }
  }
  // The stencil: white where the filtered pass is white, black elsewhere, band by band.
  constexpr std::uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
  for (int y0 = 0; y0 < h; y0 += kBand) {
    const int rows = std::min(kBand, h - y0);
    const Gdiplus::Rect band(0, y0, w, rows);
    Gdiplus::BitmapData ds;
    if (stencil->LockBits(&band, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite,
                          Gdiplus::PixelFormat32bppARGB, &ds) != Gdiplus::Ok)
      return kCompareMissingImage;
    for (int y = 0; y < rows; ++y) {
      std::uint32_t* s = row(ds, y);
      const std::uint8_t* m = &white[std::size_t(y0 + y) * w];
      for (int x = 0; x < w; ++x) s[x] = m[x] ? kWhite : kBlack;
    }
    stencil->UnlockBits(&ds);
  }
  return rec.bad > maxBadPixels ? kCompareDifferent : kCompareEqual;
}

}  // namespace regression_tests
