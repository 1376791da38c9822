// What the static and rich edit controls draw: icons with their transparency over the colour
// the parent chose, and rich text whose runs keep their own colours, with the selection and
// the background colour the control was given.
#include <QImage>

#include "platform/comctl/tests/basic_support.h"

namespace comctl_test {
namespace {

using Drawing = Controls;

constexpr COLORREF kParentBrush = RGB(250, 240, 200);

COLORREF Pixel(const QImage& image, HWND top, HWND ctl, int x, int y) {
  RECT wr;
  GetWindowRect(top, &wr);
  POINT p{x, y};
  ClientToScreen(ctl, &p);
  const QRgb c = image.pixel(p.x - wr.left, p.y - wr.top);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A 16 x 16 icon: the left half opaque red, the right half fully transparent.
HICON HalfRedIcon() {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) img.setPixel(x, y, qRgba(220, 20, 30, 255));
  return gdi::IconFromImage(img);
}

TEST_F(Drawing, IconStaticDrawsTheIconOverTheParentsBrush) {
  Rec().brush = CreateSolidBrush(kParentBrush);
  HICON icon = HalfRedIcon();
  ASSERT_NE(icon, nullptr);
  struct Case {
    DWORD extra_style;
    int width, height;   // the control's size after STM_SETICON
    int icon_x, icon_y;  // where the icon lands
  };
  const Case cases[] = {
      {0, 16, 16, 0, 0},                // the control takes the icon's size
      {SS_CENTERIMAGE, 40, 30, 12, 7},  // the control keeps its size and centres the icon
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra_style);
    HWND st = Child(WC_STATICW, L"", SS_ICON | c.extra_style, 10, 10, 40, 30, 300);
    EXPECT_EQ(SendMessageW(st, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(st, STM_GETICON, 0, 0)), icon);
    RECT rc;
    GetClientRect(st, &rc);
    EXPECT_EQ(rc.right, c.width);
    EXPECT_EQ(rc.bottom, c.height);
    const QImage image = gdi::RenderWindow(parent_);
    EXPECT_EQ(Pixel(image, parent_, st, c.icon_x + 3, c.icon_y + 8), RGB(220, 20, 30));
    EXPECT_EQ(Pixel(image, parent_, st, c.icon_x + 12, c.icon_y + 8), kParentBrush);
    if (c.icon_x > 0) {
      EXPECT_EQ(Pixel(image, parent_, st, 1, 1), kParentBrush);
    }
    DestroyWindow(st);
  }
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
}

bool Reddish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60; }
bool Dark(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

TEST_F(Drawing, RichEditDrawsEachRunInItsColourWithSelectionAndBackground) {
  HWND re = Child(RICHEDIT_CLASSW, L"Pressure drop 12 Pa", ES_MULTILINE, 10, 10, 200, 40, 301);
  CHARRANGE digits{14, 16};
  SendMessageW(re, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&digits));
  CHARFORMATW cf;
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = RGB(200, 0, 0);
  ASSERT_TRUE(SendMessageW(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
  SendMessageW(re, EM_SETSEL, 0, 0);
  SendMessageW(re, EM_SETBKGNDCOLOR, 0, RGB(230, 250, 255));

  // The runs' places from the text extents in the control's font.
  HDC dc = GetDC(re);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE before{}, through{};
  GetTextExtentPoint32W(dc, L"Pressure drop ", 14, &before);
  GetTextExtentPoint32W(dc, L"Pressure drop 12", 16, &through);
  SelectObject(dc, old);
  ReleaseDC(re, dc);
  const int x_red = 1 + before.cx, x_end = 1 + through.cx, line = before.cy;

  QImage image = gdi::RenderWindow(parent_);
  int red_inside = 0, red_outside = 0, dark_outside = 0;
  for (int y = 1; y < 1 + line; ++y) {
    for (int x = 1; x < x_red; ++x) {
      const COLORREF c = Pixel(image, parent_, re, x, y);
      red_outside += Reddish(c) ? 1 : 0;
      dark_outside += Dark(c) ? 1 : 0;
    }
    for (int x = x_red; x < x_end; ++x) red_inside += Reddish(Pixel(image, parent_, re, x, y)) ? 1 : 0;
  }
  EXPECT_GT(red_inside, 5);
  EXPECT_EQ(red_outside, 0);
  EXPECT_GT(dark_outside, 20);
  RECT rc;
  GetClientRect(re, &rc);
  EXPECT_EQ(Pixel(image, parent_, re, rc.right - 2, rc.bottom - 2), RGB(230, 250, 255));

  // The selection shows on the focused control as the highlight colour behind the text.
  SetFocus(re);
  SendMessageW(re, EM_SETSEL, 0, 8);
  image = gdi::RenderWindow(parent_);
  EXPECT_EQ(Pixel(image, parent_, re, 2, 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(image, parent_, re, x_end + 4, 1), RGB(230, 250, 255));
  SetFocus(parent_);
  image = gdi::RenderWindow(parent_);
  EXPECT_EQ(Pixel(image, parent_, re, 2, 1), RGB(230, 250, 255));
}

TEST_F(Drawing, ProgressBarFramesItsTrackAndFillsFromTheLowEnd) {
  // 202 x 22 leaves a 200 x 20 track inside the one-pixel frame; half done fills 100 pixels.
  struct Case {
    DWORD style;
    POINT done, empty;  // a pixel of the filled and of the empty part of the track
  };
  const Case cases[] = {
      {0, {1, 10}, {199, 10}},  // from the left
      {0, {100, 10}, {101, 10}},
      {PBS_VERTICAL, {10, 21}, {10, 20}},  // from the bottom: rows 21..40 of a 40-row track
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const bool vertical = c.style & PBS_VERTICAL;
    HWND p = Child(PROGRESS_CLASSW, L"", c.style, 10, 10, vertical ? 22 : 202, vertical ? 42 : 22, 120);
    SendMessageW(p, PBM_SETPOS, 50, 0);
    const QImage image = gdi::RenderWindow(parent_);
    RECT rc;
    GetClientRect(p, &rc);
    EXPECT_EQ(Pixel(image, parent_, p, 0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(image, parent_, p, rc.right - 1, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(image, parent_, p, 5, rc.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(image, parent_, p, c.done.x, c.done.y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(Pixel(image, parent_, p, c.empty.x, c.empty.y), GetSysColor(COLOR_3DLIGHT));
    // A background colour of the caller's replaces the empty track, not the frame.
    SendMessageW(p, PBM_SETBKCOLOR, 0, RGB(10, 200, 30));
    const QImage coloured = gdi::RenderWindow(parent_);
    EXPECT_EQ(Pixel(coloured, parent_, p, c.empty.x, c.empty.y), RGB(10, 200, 30));
    EXPECT_EQ(Pixel(coloured, parent_, p, 0, 0), GetSysColor(COLOR_BTNSHADOW));
    DestroyWindow(p);
  }
}

}  // namespace
}  // namespace comctl_test
