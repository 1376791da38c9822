// Solid fills of rectangles and regions reach exactly the pixels a clipped painter would:
// through origins, clip rectangles and regions, into top-down and bottom-up DIB sections, and
// nothing for an empty clip or the hollow brush.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/uitest/uitest.h"

namespace {

constexpr int kSize = 20;
constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(200, 10, 20);

// Every test is also a leak check: the object count after it must equal the count taken before it.
class Fill : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    gdi::EnsureGuiApp();
    // Read after EnsureGuiApp, so objects created by that start-up do not count as leaks.
    objects_ = gdi::ObjectCount();
  }
  void TearDown() override {
    EXPECT_EQ(gdi::ObjectCount(), objects_) << "GDI objects leaked";
    Desktop::TearDown();
  }
  std::size_t objects_ = 0;
};

// One fill and its expected result. All cases of a surface share one DC, so `draw` must put back
// any origin or clip it sets; a leftover clip would also limit the white fill that precedes the
// next case.
struct Case {
  const char* name;
  std::function<void(HDC, HBRUSH)> draw;
  std::function<bool(int, int, HRGN)> red;  // device pixels the fill must reach (given the diamond)
};

const POINT kDiamond[4] = {{4, 0}, {0, 4}, {4, 8}, {8, 4}};

// Left and top are inside, right and bottom outside, matching the edges of FillRect.
bool In(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

const Case kCases[] = {
    {"rectangle",
     [](HDC dc, HBRUSH br) {
       RECT r{2, 3, 9, 7};
       FillRect(dc, &r, br);
     },
     [](int x, int y, HRGN) { return In(x, y, 2, 3, 9, 7); }},
    {"rectangle past the edges",
     [](HDC dc, HBRUSH br) {
       // The rectangle overhangs the surface on the left, right and bottom, so only rows 15 to 19
       // remain, in full width.
       RECT r{-5, 15, 30, 40};
       FillRect(dc, &r, br);
     },
     [](int, int y, HRGN) { return y >= 15; }},
    {"inverted rectangle fills its normal form",
     [](HDC dc, HBRUSH br) {
       RECT r{9, 7, 2, 3};
       FillRect(dc, &r, br);
     },
     [](int x, int y, HRGN) { return In(x, y, 2, 3, 9, 7); }},
    {"viewport origin",
     [](HDC dc, HBRUSH br) {
       SetViewportOrgEx(dc, 4, 5, nullptr);
       RECT r{0, 0, 3, 2};
       FillRect(dc, &r, br);
       SetViewportOrgEx(dc, 0, 0, nullptr);
     },
     [](int x, int y, HRGN) { return In(x, y, 4, 5, 7, 7); }},
    {"clip rectangle",
     [](HDC dc, HBRUSH br) {
       IntersectClipRect(dc, 5, 0, 12, 10);
       RECT r{0, 0, kSize, kSize};
       FillRect(dc, &r, br);
       SelectClipRgn(dc, nullptr);
     },
     [](int x, int y, HRGN) { return In(x, y, 5, 0, 12, 10); }},
    {"empty clip region",
     [](HDC dc, HBRUSH br) {
       // An empty region must block all drawing, whereas a null region, as in the last call here,
       // removes the clip.
       HRGN none = CreateRectRgn(0, 0, 0, 0);
       SelectClipRgn(dc, none);
       DeleteObject(none);
       RECT r{0, 0, kSize, kSize};
       FillRect(dc, &r, br);
       SelectClipRgn(dc, nullptr);
     },
     [](int, int, HRGN) { return false; }},
    {"clip of two rectangles",
     [](HDC dc, HBRUSH br) {
       HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(10, 10, 14, 14);
       // `a` is both a source and the destination, so it holds the union afterwards.
       CombineRgn(a, a, b, RGN_OR);
       SelectClipRgn(dc, a);
       DeleteObject(a);
       DeleteObject(b);
       // The rectangle covers the gap between the two squares as well. A fill that used only the
       // clip's bounding box would colour that gap; the right result is two separate 2 x 2 blocks.
       RECT r{2, 2, 12, 12};
       FillRect(dc, &r, br);
       SelectClipRgn(dc, nullptr);
     },
     [](int x, int y, HRGN) { return In(x, y, 2, 2, 4, 4) || In(x, y, 10, 10, 12, 12); }},
    {"polygon region, moved by the origin and clipped",
     [](HDC dc, HBRUSH br) {
       HRGN rgn = CreatePolygonRgn(kDiamond, 4, WINDING);
       // The origin comes before the clip because the clip is given in logical coordinates; set
       // the other way round, it would keep device columns 0 to 5.
       SetViewportOrgEx(dc, 2, 1, nullptr);
       IntersectClipRect(dc, 0, 0, 6, kSize);  // logical columns 0..5: device 2..7
       FillRgn(dc, rgn, br);
       SelectClipRgn(dc, nullptr);
       SetViewportOrgEx(dc, 0, 0, nullptr);
       DeleteObject(rgn);
     },
     // The region itself says which pixels it holds; the clip keeps device columns 2..7.
     [](int x, int y, HRGN diamond) { return PtInRegion(diamond, x - 2, y - 1) && x < 8; }},
    {"hollow brush",
     [](HDC dc, HBRUSH) {
       // The red brush passed in is ignored. Both the rectangle and the region path are tried with
       // the hollow brush, and the surface must stay white.
       RECT r{0, 0, kSize, kSize};
       FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
       HRGN all = CreateRectRgn(0, 0, kSize, kSize);
       FillRgn(dc, all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
       DeleteObject(all);
     },
     [](int, int, HRGN) { return false; }},
};

// Reads a pixel from the bits of a 32-bit DIB section (bottom-up when `bottomUp`).
COLORREF DibPixel(const std::uint32_t* bits, int x, int y, bool bottomUp) {
  // A 32-bit row needs no padding, so the pitch is kSize values. Bottom-up, y = 0 is memory row 19
  // and starts at index 380.
  const std::uint32_t v = bits[(bottomUp ? kSize - 1 - y : y) * kSize + x];
  // The section stores red in bits 16 to 23, while a COLORREF has it in the lowest byte, so the
  // channels are repacked before comparing.
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Runs every case on three kinds of surface and compares all 400 pixels with the case's
// prediction, so both missing and stray pixels fail.
TEST_F(Fill, SolidFillsReachExactlyTheClippedPixels) {
  HBRUSH red = CreateSolidBrush(kRed);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  HRGN diamond = CreatePolygonRgn(kDiamond, 4, WINDING);
  // A compatible bitmap, and DIB sections top-down and bottom-up (their bits are read directly).
  for (int surface = 0; surface < 3; ++surface) {
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bmp = nullptr;
    if (surface == 0) {
      bmp = CreateCompatibleBitmap(nullptr, kSize, kSize);
    } else {
      BITMAPINFO bmi{};
      bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bmi.bmiHeader.biWidth = kSize;
      // A negative height asks for top-down rows, a positive one for bottom-up.
      bmi.bmiHeader.biHeight = surface == 1 ? -kSize : kSize;
      bmi.bmiHeader.biPlanes = 1;
      bmi.bmiHeader.biBitCount = 32;
      bmi.bmiHeader.biCompression = BI_RGB;
      bmp = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    ASSERT_NE(bmp, nullptr) << surface;
    HGDIOBJ old = SelectObject(dc, bmp);
    for (const Case& c : kCases) {
      const RECT all{0, 0, kSize, kSize};
      // Clears what the previous case drew, so each case is judged alone.
      FillRect(dc, &all, white);
      c.draw(dc, red);
      int wrong = 0;
      std::string first;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const COLORREF want = c.red(x, y, diamond) ? kRed : kWhite;
          COLORREF got = GetPixel(dc, x, y);
          // The memory is consulted only where GetPixel already agrees, so a pixel passes only if
          // both views are right. `bits` stays null for the compatible bitmap, which is checked
          // through GetPixel alone.
          if (bits && got == want) got = DibPixel(static_cast<const std::uint32_t*>(bits), x, y, surface == 2);
          // Every mismatch is counted but only the first position is kept, giving one short
          // message per case.
          if (got != want && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
        }
      EXPECT_EQ(wrong, 0) << c.name << " on surface " << surface << ", first at " << first;
    }
    // The bitmap has to leave the DC first, since a selected object cannot be deleted and would
    // show up as a leak in TearDown.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  DeleteObject(red);
  DeleteObject(diamond);
}

}  // namespace
