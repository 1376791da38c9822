// Pixel tests of the drawing layer: exclusive edges, DIB layout, raster operations, edges,
// text measurement, PNG compositing, object rules and rendering windows into images.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "platform/uitest/uitest.h"

namespace {

class Gdi : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    gdi::EnsureGuiApp();
    objects_ = gdi::ObjectCount();
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateCompatibleBitmap(nullptr, 20, 20);
    old_ = SelectObject(dc_, bmp_);
    RECT all{0, 0, 20, 20};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
    EXPECT_EQ(gdi::ObjectCount(), objects_) << "GDI objects leaked";
    Desktop::TearDown();
  }
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::size_t objects_ = 0;
};

TEST_F(Gdi, FillsAndFramesExcludeRightAndBottom) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{2, 3, 6, 8};
  FillRect(dc_, &r, red);
  EXPECT_EQ(GetPixel(dc_, 2, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 5, 7), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 6, 7), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 5, 8), RGB(255, 255, 255));
  RECT f{10, 10, 15, 15};
  FrameRect(dc_, &f, red);
  EXPECT_EQ(GetPixel(dc_, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 14, 14), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 12, 12), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 15, 12), RGB(255, 255, 255));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HGDIOBJ op = SelectObject(dc_, pen);
  MoveToEx(dc_, 0, 19, nullptr);
  LineTo(dc_, 5, 19);
  EXPECT_EQ(GetPixel(dc_, 4, 19), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc_, 5, 19), RGB(255, 255, 255));  // the end point is not drawn
  SelectObject(dc_, op);
  DeleteObject(pen);
  DeleteObject(red);
}

TEST_F(Gdi, DibSectionsHaveStrideAndBottomUpRows) {
  BITMAPINFO bmi;
  bmi.bmiHeader.biWidth = 3;
  bmi.bmiHeader.biHeight = 2;  // bottom-up
  bmi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bmi, 0, &bits, nullptr, 0);
  ASSERT_TRUE(dib && bits);
  BITMAP info;
  ASSERT_EQ(GetObjectW(dib, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidthBytes, 12);  // ((3 * 24 + 31) >> 5) * 4
  HDC m = CreateCompatibleDC(nullptr);
  HGDIOBJ prev = SelectObject(m, dib);
  SetPixel(m, 0, 0, RGB(10, 20, 30));  // top row: the second row in memory
  const auto* b = static_cast<const std::uint8_t*>(bits);
  EXPECT_EQ(b[12], 30);  // BGR order
  EXPECT_EQ(b[13], 20);
  EXPECT_EQ(b[14], 10);
  std::uint8_t* w = static_cast<std::uint8_t*>(bits);
  w[0] = 0xFF;  // blue of the bottom-left pixel, written through the bits
  EXPECT_EQ(GetPixel(m, 0, 1), RGB(0, 0, 255));
  SelectObject(m, prev);
  DeleteDC(m);
  DeleteObject(dib);
  bmi.bmiHeader.biWidth = 5;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biHeight = -2;  // top-down
  HBITMAP top = CreateDIBSection(nullptr, &bmi, 0, &bits, nullptr, 0);
  ASSERT_GE(GetObjectW(top, sizeof info, &info), 1);
  EXPECT_EQ(info.bmWidthBytes, 20);
  DeleteObject(top);
}

TEST_F(Gdi, RasterOperations) {
  struct Case {
    DWORD rop;
    COLORREF expect;
  };
  const COLORREF dst = RGB(0xF0, 0xF0, 0x0F), src = RGB(0x3C, 0x0F, 0xFF), pat = RGB(0x55, 0xAA, 0x00);
  const Case cases[] = {
      {SRCCOPY, src},        {SRCAND, dst & src},    {SRCPAINT, dst | src},        {SRCINVERT, dst ^ src},
      {PATCOPY, pat},        {PATINVERT, dst ^ pat}, {DSTINVERT, ~dst & 0xFFFFFF}, {BLACKNESS, 0},
      {WHITENESS, 0xFFFFFF},
  };
  HDC s = CreateCompatibleDC(nullptr);
  HBITMAP sb = CreateCompatibleBitmap(nullptr, 4, 4);
  HGDIOBJ sprev = SelectObject(s, sb);
  SetPixel(s, 1, 1, src);
  HBRUSH brush = CreateSolidBrush(pat);
  HGDIOBJ bprev = SelectObject(dc_, brush);
  for (const auto& c : cases) {
    SetPixel(dc_, 5, 5, dst);
    ASSERT_TRUE(BitBlt(dc_, 5, 5, 1, 1, s, 1, 1, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(GetPixel(dc_, 5, 5), c.expect) << std::hex << c.rop;
  }
  SelectObject(dc_, bprev);
  DeleteObject(brush);
  SelectObject(s, sprev);
  DeleteObject(sb);
  DeleteDC(s);
}

TEST_F(Gdi, SunkenEdgeUsesTheSystemColours) {
  RECT r{0, 0, 10, 10};
  DrawEdge(dc_, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  EXPECT_EQ(r, (RECT{2, 2, 8, 8}));
  EXPECT_EQ(GetPixel(dc_, 0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(dc_, 9, 9), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(GetPixel(dc_, 1, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(GetPixel(dc_, 8, 8), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(GetPixel(dc_, 5, 5), RGB(255, 255, 255));
}

TEST_F(Gdi, PartialEdgesAndDiagonals) {
  // BF_TOPLEFT draws and adjusts only the top and left sides.
  RECT r{0, 0, 10, 10};
  DrawEdge(dc_, &r, EDGE_SUNKEN, BF_TOPLEFT | BF_ADJUST);
  EXPECT_EQ(r, (RECT{2, 2, 10, 10}));
  EXPECT_EQ(GetPixel(dc_, 0, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(dc_, 5, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(GetPixel(dc_, 9, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 5, 9), RGB(255, 255, 255));

  // Diagonals run from the opposite corner to the named one, both included; the inner ring
  // lies one pixel further inside (down for a line ending at the top, up for one at the bottom).
  struct Case {
    UINT flags;
    UINT edge;
    POINT origin, end;
    int inner_dy;
    int outer_colour, inner_colour;
  };
  const Case cases[] = {
      {BF_DIAGONAL_ENDTOPRIGHT, EDGE_SUNKEN, {4, 13}, {13, 4}, 1, COLOR_BTNSHADOW, COLOR_3DDKSHADOW},
      {BF_DIAGONAL_ENDTOPLEFT, EDGE_SUNKEN, {13, 13}, {4, 4}, 1, COLOR_BTNSHADOW, COLOR_3DDKSHADOW},
      {BF_DIAGONAL_ENDBOTTOMLEFT, EDGE_RAISED, {13, 4}, {4, 13}, -1, COLOR_3DDKSHADOW, COLOR_BTNSHADOW},
      {BF_DIAGONAL_ENDBOTTOMRIGHT, EDGE_RAISED, {4, 4}, {13, 13}, -1, COLOR_3DDKSHADOW, COLOR_BTNSHADOW},
  };
  for (const auto& c : cases) {
    RECT all{0, 0, 20, 20};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT d{4, 4, 14, 14};
    DrawEdge(dc_, &d, c.edge, c.flags | BF_ADJUST);
    EXPECT_EQ(d, (RECT{4, 4, 14, 14})) << c.flags;  // a diagonal leaves the rectangle
    const int sx = c.end.x > c.origin.x ? 1 : -1;
    const int sy = c.end.y > c.origin.y ? 1 : -1;
    for (int i = 0; i < 10; ++i) {
      const int x = c.origin.x + sx * i;
      const int y = c.origin.y + sy * i;
      EXPECT_EQ(GetPixel(dc_, x, y), GetSysColor(c.outer_colour)) << c.flags << " at " << i;
      if (y + c.inner_dy >= 4 && y + c.inner_dy < 14) {
        EXPECT_EQ(GetPixel(dc_, x, y + c.inner_dy), GetSysColor(c.inner_colour)) << c.flags << " at " << i;
      }
    }
    EXPECT_EQ(GetPixel(dc_, c.origin.x, c.end.y), RGB(255, 255, 255)) << c.flags;  // the other corners stay
    EXPECT_EQ(GetPixel(dc_, 3, 3), RGB(255, 255, 255)) << c.flags;
  }
  // A flat rectangle still reaches both corners.
  RECT all{0, 0, 20, 20};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT flat{0, 0, 20, 5};
  DrawEdge(dc_, &flat, BDR_RAISEDOUTER, BF_DIAGONAL_ENDBOTTOMRIGHT);
  EXPECT_EQ(GetPixel(dc_, 0, 0), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(GetPixel(dc_, 19, 4), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(GetPixel(dc_, 10, 2), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(GetPixel(dc_, 19, 0), RGB(255, 255, 255));
}

TEST_F(Gdi, TextFlagsForTabsEllipsisAndEditControls) {
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  const LONG tab = 8 * tm.tmAveCharWidth;
  auto extent = [&](const wchar_t* t) {
    SIZE s;
    GetTextExtentPoint32W(dc_, t, -1, &s);
    return s.cx;
  };
  auto calc = [&](const wchar_t* t, LONG width, UINT flags) {
    RECT r{0, 0, width, 0};
    DrawTextW(dc_, t, -1, &r, flags | DT_CALCRECT);
    return r;
  };
  // Tabs go to stops every eight average character widths, only when asked.
  struct TabCase {
    const wchar_t* text;
    LONG width;
  };
  const TabCase tabs[] = {{L"a\tb", tab + extent(L"b")},
                          {L"\tb", tab + extent(L"b")},
                          {L"ab\t\t", 2 * tab},
                          {L"no tabs", extent(L"no tabs")}};
  for (const auto& t : tabs) EXPECT_EQ(calc(t.text, 200, DT_SINGLELINE | DT_EXPANDTABS).right, t.width);
  EXPECT_EQ(calc(L"a\tb", 200, DT_SINGLELINE).right, extent(L"a\tb"));

  // The ellipsis keeps the longest start that fits with "..." after it; fitting text stays whole.
  const wchar_t* text = L"Pressure drop";
  const LONG full = extent(text);
  EXPECT_EQ(calc(text, full, DT_SINGLELINE | DT_END_ELLIPSIS).right, full);
  for (LONG box : {full - 1, full / 2, extent(L"P...")}) {
    const LONG got = calc(text, box, DT_SINGLELINE | DT_END_ELLIPSIS).right;
    EXPECT_LE(got, box);
    std::wstring kept;
    for (const wchar_t* c = text; *c; ++c) {
      if (extent((kept + *c + L"...").c_str()) > box) break;
      kept += *c;
    }
    EXPECT_EQ(got, extent((kept + L"...").c_str())) << box;
  }

  // A multi-line edit breaks a word wider than the line and shows whole lines only.
  const LONG half = full / 2;
  const RECT plain = calc(L"Pressuredrop", half, DT_WORDBREAK);
  EXPECT_GT(plain.right, half);
  EXPECT_EQ(plain.bottom, tm.tmHeight);
  const RECT broken = calc(L"Pressuredrop", half, DT_WORDBREAK | DT_EDITCONTROL);
  EXPECT_LE(broken.right, half);
  EXPECT_GE(broken.bottom, 2 * tm.tmHeight);
  RECT box{0, 0, 200, tm.tmHeight * 5 / 2};
  EXPECT_EQ(DrawTextW(dc_, L"one\ntwo\nthree", -1, &box, DT_EDITCONTROL), 2 * tm.tmHeight);
  EXPECT_EQ(DrawTextW(dc_, L"one\ntwo\nthree", -1, &box, 0), 3 * tm.tmHeight);
  // CR LF breaks a line once; the CR takes no room.
  EXPECT_EQ(calc(L"ab\r\nc", 200, 0).right, extent(L"ab"));
  EXPECT_EQ(calc(L"ab\r\nc", 200, 0).bottom, 2 * tm.tmHeight);
}

TEST_F(Gdi, CalcRectEqualsTheTextExtentAndWrapsLikeDrawing) {
  const wchar_t* text = L"Pressure drop";
  SIZE ext;
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, text, -1, &ext));
  RECT r{5, 5, 5, 5};
  DrawTextW(dc_, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right - r.left, ext.cx);
  EXPECT_EQ(r.bottom - r.top, ext.cy);
  RECT narrow{0, 0, ext.cx - 1, 0};
  DrawTextW(dc_, text, -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(narrow.bottom, 2 * ext.cy);  // two lines
  TEXTMETRICW tm;
  GetTextMetricsW(dc_, &tm);
  EXPECT_EQ(tm.tmHeight, ext.cy);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
}

TEST_F(Gdi, PinnedDejaVuExtents) {
  // A changed font package fails here instead of silently moving every layout.
  struct Pin {
    int px;
    const wchar_t* text;
    LONG width;
  };
  const Pin pins[] = {
      {11, L"Refresh", 37}, {11, L"Pressure drop", 68}, {12, L"Refresh", 41}, {12, L"Cancel", 37}};
  for (const auto& p : pins) {
    LOGFONTW lf;
    lf.lfHeight = -p.px;
    std::wcscpy(lf.lfFaceName, L"MS Shell Dlg");
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ prev = SelectObject(dc_, f);
    SIZE s;
    GetTextExtentPoint32W(dc_, p.text, -1, &s);
    EXPECT_EQ(s.cx, p.width) << p.px << " px";
    SelectObject(dc_, prev);
    DeleteObject(f);
  }
  // The message font of the non-client metrics is the 12 px face.
  NONCLIENTMETRICSW ncm;
  ncm.cbSize = sizeof ncm;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  HFONT message = CreateFontIndirectW(&ncm.lfMessageFont);
  HGDIOBJ prev = SelectObject(dc_, message);
  SIZE s;
  GetTextExtentPoint32W(dc_, L"Refresh", -1, &s);
  EXPECT_EQ(s.cx, 41);
  SelectObject(dc_, prev);
  DeleteObject(message);
}

TEST_F(Gdi, EachTextIsMeasuredOncePerFontWhateverFontsComeBetween) {
  // Texts that no other test measures, so that the first measurement of each is afresh.
  const wchar_t* texts[] = {L"Node 4711 (heat sink)", L"Qz 0.125 W/K"};
  struct Face {
    int px;
    int weight;
  };
  const Face faces[] = {{11, 400}, {11, 700}, {15, 400}};
  HFONT fonts[3];
  for (int i = 0; i < 3; ++i) {
    LOGFONTW lf{};
    lf.lfHeight = -faces[i].px;
    lf.lfWeight = faces[i].weight;
    std::wcscpy(lf.lfFaceName, L"MS Shell Dlg");
    fonts[i] = CreateFontIndirectW(&lf);
  }
  HGDIOBJ prev = SelectObject(dc_, fonts[0]);
  // width[font][text] of the first measurement, each font in turn, then the same again with the
  // fonts interleaved and through both measuring calls.
  LONG first[3][2];
  const std::size_t before = gdi::TextMeasureCount();
  for (int f = 0; f < 3; ++f) {
    SelectObject(dc_, fonts[f]);
    for (int t = 0; t < 2; ++t) {
      SIZE s;
      ASSERT_TRUE(GetTextExtentPoint32W(dc_, texts[t], -1, &s));
      first[f][t] = s.cx;
    }
  }
  EXPECT_EQ(gdi::TextMeasureCount() - before, 6u);
  // The fonts give different widths: a width kept for the text alone would show here.
  EXPECT_LT(first[0][0], first[1][0]);
  EXPECT_LT(first[1][0], first[2][0]);
  for (int round = 0; round < 3; ++round)
    for (int t = 0; t < 2; ++t)
      for (int f : {2, 0, 1}) {
        SelectObject(dc_, fonts[f]);
        SIZE s;
        ASSERT_TRUE(GetTextExtentPoint32W(dc_, texts[t], -1, &s));
        EXPECT_EQ(s.cx, first[f][t]) << f << " " << t;
        RECT r{0, 0, 0, 0};
        DrawTextW(dc_, texts[t], -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_EQ(r.right, first[f][t]) << f << " " << t;
      }
  EXPECT_EQ(gdi::TextMeasureCount() - before, 6u) << "a text was shaped again for a font it was measured in";
  SelectObject(dc_, prev);
  for (HFONT f : fonts) DeleteObject(f);
}

TEST_F(Gdi, PngBecomesABitmapOnWhiteBitExactly) {
  const int alphas[] = {0, 1, 127, 128, 150, 254, 255};
  QImage src(7, 1, QImage::Format_ARGB32);
  for (int i = 0; i < 7; ++i) src.setPixel(i, 0, qRgba(200, 17, 90, alphas[i]));
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  src.save(&buf, "PNG");
  HBITMAP bmp =
      gdi::BitmapFromPng(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), RGB(255, 255, 255));
  ASSERT_TRUE(bmp);
  QImage out = gdi::ImageOf(bmp);
  for (int i = 0; i < 7; ++i) {
    const int a = alphas[i];
    auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    const QRgb p = out.pixel(i, 0);
    EXPECT_EQ(qRed(p), mix(200)) << a;
    EXPECT_EQ(qGreen(p), mix(17)) << a;
    EXPECT_EQ(qBlue(p), mix(90)) << a;
  }
  BITMAP info;
  GetObjectW(bmp, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 24);
  DeleteObject(bmp);
  EXPECT_EQ(gdi::BitmapFromPng(reinterpret_cast<const std::uint8_t*>(png.data()), 10, 0),
            nullptr);  // truncated
}

TEST_F(Gdi, ObjectRules) {
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ prev = SelectObject(dc_, b);
  EXPECT_EQ(prev, GetStockObject(WHITE_BRUSH));
  EXPECT_FALSE(DeleteObject(b));  // selected: refused, still alive
  EXPECT_EQ(SelectObject(dc_, prev), b);
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects survive
  EXPECT_TRUE(GetStockObject(BLACK_PEN));
  LOGFONTW lf;
  lf.lfHeight = 14;
  std::wcscpy(lf.lfFaceName, L"Arial");
  HFONT f = CreateFontIndirectW(&lf);
  LOGFONTW back;
  GetObjectW(f, sizeof back, &back);
  EXPECT_STREQ(back.lfFaceName, L"Arial");  // the asked face is kept for callers
  DeleteObject(f);
}

LRESULT CALLBACK PaintRed(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{2, 2, 8, 8};
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(Gdi, RenderedWindowShowsChildrenFramesAndPaint) {
  RegisterClass(L"PaintRed", PaintRed, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
  HWND top = CreateWindowExW(0, L"PaintRed", L"", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr,
                             nullptr, nullptr);
  HWND child = CreateWindowExW(WS_EX_CLIENTEDGE, L"PaintRed", L"", WS_CHILD | WS_VISIBLE, 20, 10, 30, 20, top,
                               nullptr, nullptr, nullptr);
  ASSERT_TRUE(child);
  QImage img = gdi::RenderWindow(top);
  ASSERT_EQ(img.size(), QSize(60, 40));
  auto at = [&](int x, int y) {
    return RGB(qRed(img.pixel(x, y)), qGreen(img.pixel(x, y)), qBlue(img.pixel(x, y)));
  };
  EXPECT_EQ(at(3, 3), RGB(255, 0, 0));                  // the parent's own paint
  EXPECT_EQ(at(10, 10), RGB(255, 255, 255));            // the class background
  EXPECT_EQ(at(20, 10), GetSysColor(COLOR_BTNSHADOW));  // the child's sunken edge
  EXPECT_EQ(at(22 + 2, 12 + 2), RGB(255, 0, 0));        // the child's paint inside its edge
  const auto path = Folder() / "render.png";
  ASSERT_TRUE(present::SaveWindowPng(top, path.string()));
  QImage back(QString::fromStdString(path.string()));
  EXPECT_EQ(back.size(), QSize(60, 40));
  DestroyWindow(top);
}

// A window paints with no regard to its size; nothing of a child without a visible area may
// reach the picture (an empty clip once meant "the whole surface").
LRESULT CALLBACK PaintEverywhereBlue(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  const RECT all{-200, -200, 200, 200};
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &all, b);
  DeleteObject(b);
  EndPaint(h, &ps);
  return 0;
}

TEST_F(Gdi, AChildWithNothingInViewPaintsNothing) {
  RegisterClass(L"PaintEverywhereBlue", PaintEverywhereBlue, nullptr);
  RegisterClass(L"PlainWhite", DefWindowProcW, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
  const RECT cases[] = {{10, 10, 0, 20}, {10, 10, 30, 0}, {100, 100, 30, 20}};  // x, y, width, height
  for (const RECT& c : cases) {
    HWND top = CreateWindowExW(0, L"PlainWhite", L"", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_TRUE(CreateWindowExW(0, L"PaintEverywhereBlue", L"", WS_CHILD | WS_VISIBLE, c.left, c.top, c.right,
                                c.bottom, top, nullptr, nullptr, nullptr));
    const QImage img = gdi::RenderWindow(top);
    for (const QPoint at : {QPoint(5, 5), QPoint(30, 20), QPoint(55, 35)}) {
      const QRgb p = img.pixel(at);
      EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), GetSysColor(COLOR_WINDOW))
          << c.left << ',' << c.top << ' ' << c.right << 'x' << c.bottom << " at " << at.x() << ',' << at.y();
    }
    DestroyWindow(top);
  }
}

// Overlapping siblings come out as on the platform: painted from the top of the z-order down
// (the first made is on top), WS_CLIPSIBLINGS keeping a window off the siblings above it, and
// WS_EX_TRANSPARENT painting after its siblings.
TEST_F(Gdi, OverlappingSiblingsPaintInThePlatformsOrder) {
  for (auto [name, colour] :
       {std::pair{L"FillFirst", COLOR_HIGHLIGHT}, std::pair{L"FillSecond", COLOR_WINDOW}})
    RegisterClass(name, DefWindowProcW, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(colour + 1)));
  struct Case {
    DWORD first_style, first_ex, second_style;
    int winner;  // 1: the first made (top of the z-order), 2: the second
  };
  const Case cases[] = {{0, 0, 0, 2},
                        {WS_CLIPSIBLINGS, 0, 0, 2},
                        {0, 0, WS_CLIPSIBLINGS, 1},
                        {WS_CLIPSIBLINGS, 0, WS_CLIPSIBLINGS, 1},
                        {0, WS_EX_TRANSPARENT, 0, 1}};
  for (const auto& c : cases) {
    HWND top = CreateWindowExW(0, L"FillSecond", L"", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr,
                               nullptr, nullptr);
    CreateWindowExW(c.first_ex, L"FillFirst", L"", WS_CHILD | WS_VISIBLE | c.first_style, 0, 0, 40, 30, top,
                    nullptr, nullptr, nullptr);
    CreateWindowExW(0, L"FillSecond", L"", WS_CHILD | WS_VISIBLE | c.second_style, 20, 10, 30, 20, top,
                    nullptr, nullptr, nullptr);
    QImage img = gdi::RenderWindow(top);
    const QRgb p = img.pixel(30, 20);  // inside both
    const COLORREF seen = RGB(qRed(p), qGreen(p), qBlue(p));
    EXPECT_EQ(seen, GetSysColor(c.winner == 1 ? COLOR_HIGHLIGHT : COLOR_WINDOW))
        << c.first_style << '/' << c.first_ex << '/' << c.second_style;
    const QRgb only_first = img.pixel(5, 5);
    EXPECT_EQ(RGB(qRed(only_first), qGreen(only_first), qBlue(only_first)), GetSysColor(COLOR_HIGHLIGHT));
    DestroyWindow(top);
  }
}

}  // namespace

namespace {

// The keyed and blended blits reach a window's picture from its paint DC, as they reach a bitmap.
LRESULT CALLBACK KeyedBlitProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_PAINT) return DefWindowProcW(h, m, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  HDC s = CreateCompatibleDC(dc);
  HBITMAP sb = CreateCompatibleBitmap(dc, 2, 1);
  HGDIOBJ prev = SelectObject(s, sb);
  SetPixel(s, 0, 0, RGB(255, 0, 255));
  SetPixel(s, 1, 0, RGB(0, 128, 0));
  const BOOL done = TransparentBlt(dc, 2, 3, 4, 1, s, 0, 0, 2, 1, RGB(255, 0, 255));
  SetWindowLongPtrW(h, GWLP_USERDATA, done);
  SelectObject(s, prev);
  DeleteObject(sb);
  DeleteDC(s);
  EndPaint(h, &ps);
  return 0;
}

TEST_F(Gdi, KeyedBlitReachesAWindowsPicture) {
  RegisterClass(L"KeyedBlit", KeyedBlitProc, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
  HWND top = CreateWindowExW(0, L"KeyedBlit", L"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 10, nullptr, nullptr,
                             nullptr, nullptr);
  const QImage img = gdi::RenderWindow(top);
  EXPECT_EQ(GetWindowLongPtrW(top, GWLP_USERDATA), TRUE);
  const auto at = [&](int x, int y) {
    const QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  };
  EXPECT_EQ(at(2, 3), GetSysColor(COLOR_WINDOW)) << "the key leaves the window as it was";
  EXPECT_EQ(at(3, 3), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(at(4, 3), RGB(0, 128, 0));
  EXPECT_EQ(at(5, 3), RGB(0, 128, 0));
  DestroyWindow(top);
}

TEST_F(Gdi, TransparentAlphaAndGradientBlits) {
  HDC s = CreateCompatibleDC(nullptr);
  HBITMAP sb = CreateCompatibleBitmap(nullptr, 2, 1);
  HGDIOBJ prev = SelectObject(s, sb);
  SetPixel(s, 0, 0, RGB(255, 0, 255));  // the key colour
  SetPixel(s, 1, 0, RGB(0, 128, 0));
  // Stretched 2 -> 4: the keyed half leaves the destination alone.
  ASSERT_TRUE(TransparentBlt(dc_, 0, 0, 4, 1, s, 0, 0, 2, 1, RGB(255, 0, 255)));
  EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 2, 0), RGB(0, 128, 0));
  EXPECT_EQ(GetPixel(dc_, 3, 0), RGB(0, 128, 0));
  BLENDFUNCTION half;
  half.SourceConstantAlpha = 128;
  ASSERT_TRUE(AlphaBlend(dc_, 0, 2, 1, 1, s, 1, 0, 1, 1, half));
  const COLORREF mixed = GetPixel(dc_, 0, 2);  // green at half over white
  EXPECT_NEAR(GetRValue(mixed), 127, 1);
  EXPECT_NEAR(GetGValue(mixed), 191, 1);
  EXPECT_NEAR(GetBValue(mixed), 127, 1);
  SelectObject(s, prev);
  DeleteObject(sb);
  DeleteDC(s);

  TRIVERTEX v[2] = {{0, 5, 0x0000, 0x0000, 0xFF00, 0}, {10, 7, 0xFF00, 0x0000, 0x0000, 0}};
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(GradientFill(dc_, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(GetPixel(dc_, 0, 5), RGB(0, 0, 255));  // the left column is the first colour
  for (int x = 1; x < 10; ++x) EXPECT_GE(GetRValue(GetPixel(dc_, x, 6)), GetRValue(GetPixel(dc_, x - 1, 6)));
  EXPECT_EQ(GetPixel(dc_, 10, 5), RGB(255, 255, 255));  // right edge exclusive
  EXPECT_EQ(GetPixel(dc_, 0, 7), RGB(255, 255, 255));   // bottom edge exclusive
  TRIVERTEX w[2] = {{12, 0, 0, 0, 0, 0}, {14, 10, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT r2{0, 1};
  GradientFill(dc_, w, 2, &r2, 1, GRADIENT_FILL_RECT_V);
  EXPECT_EQ(GetPixel(dc_, 12, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 13, 0), RGB(0, 0, 0));  // a row has one colour
  EXPECT_EQ(GetPixel(dc_, 12, 5), RGB(127, 127, 127));
}

}  // namespace

namespace {

TEST_F(Gdi, FrameControlRectanglesAndStates) {
  RECT r{0, 0, 12, 12};
  ASSERT_TRUE(DrawFrameControl(dc_, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT));
  EXPECT_EQ(r, (RECT{2, 2, 10, 10}));                          // inside the two-pixel edge
  EXPECT_EQ(GetPixel(dc_, 0, 0), GetSysColor(COLOR_3DLIGHT));  // raised
  EXPECT_EQ(GetPixel(dc_, 11, 11), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(GetPixel(dc_, 5, 5), GetSysColor(COLOR_BTNFACE));
  RECT p{0, 0, 12, 12};
  DrawFrameControl(dc_, &p, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  EXPECT_EQ(p, (RECT{0, 0, 12, 12}));                            // no DFCS_ADJUSTRECT: unchanged
  EXPECT_EQ(GetPixel(dc_, 0, 0), GetSysColor(COLOR_BTNSHADOW));  // sunken
  RECT a{12, 0, 20, 17};
  DrawFrameControl(dc_, &a, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
  bool arrow = false;
  for (int y = 2; y < 15; ++y)
    for (int x = 14; x < 18; ++x) arrow = arrow || GetPixel(dc_, x, y) == GetSysColor(COLOR_BTNTEXT);
  EXPECT_TRUE(arrow);
  RECT g{0, 0, 8, 17};
  DrawFrameControl(dc_, &g, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE);
  bool grey = false;
  for (int y = 2; y < 15; ++y)
    for (int x = 2; x < 6; ++x) grey = grey || GetPixel(dc_, x, y) == GetSysColor(COLOR_GRAYTEXT);
  EXPECT_TRUE(grey);
}

}  // namespace

namespace {

LRESULT CALLBACK PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

// A label whose text is wider than its dialog-unit rectangle is reported; one that fits is not.
TEST_F(Gdi, LabelsWiderThanTheirRectangleAreReported) {
  RegisterClass(L"TestLabel", PlainProc);
  RegisterClass(L"Button", PlainProc);  // a stand-in: only the name counts here
  HWND top =
      CreateWindowExW(0, L"TestLabel", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    const wchar_t* cls;
    const wchar_t* text;
    int w, h;
    DWORD style;
    bool overflows;
  };
  const Case cases[] = {
      {L"TestLabel", L"Inlet velocity (m/s):", 200, 14, 0, false},
      {L"TestLabel", L"Inlet velocity (m/s):", 40, 14, 0, true},
      {L"Button", L"Apply", 40, 20, 0, false},
      {L"Button", L"Apply to all", 40, 20, 0, true},
      {L"Button", L"Wall", 30, 20, 3 /* auto check box: the box takes room */, true},
      {L"Button", L"Frame", 5, 5, 7 /* group box */, false},
  };
  int id = 100;
  for (const Case& c : cases)
    CreateWindowExW(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, 0, 0, c.w, c.h, top,
                    reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id++)), nullptr, nullptr);
  const auto warnings = present::TextOverflows(top);
  std::string all;
  for (const auto& w : warnings) all += w + "\n";
  id = 100;
  for (const Case& c : cases) {
    const bool named = all.find("label " + std::to_string(id++) + " ") != std::string::npos;
    EXPECT_EQ(named, c.overflows) << all;
  }
  DestroyWindow(top);
}

}  // namespace

namespace {

// The harness's end-of-test leak check sees drawing objects through the window core's counts.
TEST_F(Gdi, LiveCountsIncludeDrawingObjects) {
  const auto before = platform::winapi::LiveCounts().gdi_objects;
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(platform::winapi::LiveCounts().gdi_objects, before + 2);
  GetSysColorBrush(COLOR_3DLIGHT);  // stock: never counted
  DeleteDC(dc);
  DeleteObject(b);
  EXPECT_EQ(platform::winapi::LiveCounts().gdi_objects, before);
}

}  // namespace

namespace {

// A memory DC on a w x h bitmap whose pixel (x, y) is colour(x, y).
struct Canvas {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  Canvas(int w, int h, COLORREF (*colour)(int, int)) {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateCompatibleBitmap(nullptr, w, h);
    old = SelectObject(dc, bmp);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel(dc, x, y, colour(x, y));
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

COLORREF Ramp(int x, int y) { return RGB(x * 40, y * 40, 7); }
COLORREF White(int, int) { return RGB(255, 255, 255); }

TEST_F(Gdi, StretchBltScalesMirrorsAndCombines) {
  Canvas src(4, 2, Ramp);
  struct Case {
    const char* name;
    int x, w, sw;
    DWORD rop;
    std::vector<int> columns;  // source column seen at destination x = 0, 1, ...; -1 untouched
  };
  const Case cases[] = {
      {"double", 0, 8, 4, SRCCOPY, {0, 0, 1, 1, 2, 2, 3, 3}},
      {"halve", 0, 2, 4, SRCCOPY, {0, 2, -1}},
      {"same", 1, 4, 4, SRCCOPY, {-1, 0, 1, 2, 3, -1}},
      {"mirror", 4, -4, 4, SRCCOPY, {3, 2, 1, 0, -1}},
  };
  for (const auto& c : cases) {
    Canvas dst(10, 2, White);
    EXPECT_TRUE(StretchBlt(dst.dc, c.x, 0, c.w, 2, src.dc, 0, 0, c.sw, 2, c.rop)) << c.name;
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      const COLORREF want = c.columns[i] < 0 ? RGB(255, 255, 255) : Ramp(c.columns[i], 1);
      EXPECT_EQ(GetPixel(dst.dc, static_cast<int>(i), 1), want) << c.name << " x=" << i;
    }
  }
  // Raster operations apply per pixel as in BitBlt.
  Canvas dst(8, 2, White);
  StretchBlt(dst.dc, 0, 0, 8, 2, src.dc, 0, 0, 4, 2, SRCAND);
  EXPECT_EQ(GetPixel(dst.dc, 3, 1), Ramp(1, 1));
  StretchBlt(dst.dc, 0, 0, 8, 2, src.dc, 0, 0, 4, 2, SRCINVERT);
  EXPECT_EQ(GetPixel(dst.dc, 3, 1), RGB(0, 0, 0));
  EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 8, 2, src.dc, 0, 0, 0, 2, SRCCOPY));
  EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 8, 2, nullptr, 0, 0, 4, 2, SRCCOPY));
}

TEST_F(Gdi, DibitsGoOutAndComeBackInTheCallersLayout) {
  Canvas src(3, 2, Ramp);
  SelectObject(src.dc, src.old);  // bits are read from a bitmap no DC holds
  BITMAPINFO query;
  query.bmiHeader.biBitCount = 0;
  EXPECT_EQ(GetDIBits(nullptr, src.bmp, 0, 2, nullptr, &query, DIB_RGB_COLORS), 2);
  EXPECT_EQ(query.bmiHeader.biWidth, 3);
  EXPECT_EQ(query.bmiHeader.biHeight, 2);
  EXPECT_EQ(query.bmiHeader.biBitCount, 32);
  EXPECT_EQ(query.bmiHeader.biSizeImage, 24u);
  struct Case {
    int bpp;
    int height;  // positive: bottom-up
  };
  for (const Case c : {Case{24, 2}, Case{24, -2}, Case{32, 2}, Case{32, -2}}) {
    BITMAPINFO bmi;
    bmi.bmiHeader.biWidth = 3;
    bmi.bmiHeader.biHeight = c.height;
    bmi.bmiHeader.biBitCount = static_cast<WORD>(c.bpp);
    const int stride = ((3 * c.bpp + 31) >> 5) * 4;  // 12 for both: 9 rounds up to 12
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * 2, 0xAB);
    ASSERT_EQ(GetDIBits(nullptr, src.bmp, 0, 2, bits.data(), &bmi, DIB_RGB_COLORS), 2) << c.bpp;
    for (int line = 0; line < 2; ++line) {
      const int y = c.height > 0 ? 1 - line : line;
      for (int x = 0; x < 3; ++x) {
        const std::uint8_t* px = bits.data() + line * stride + x * (c.bpp / 8);
        EXPECT_EQ(RGB(px[2], px[1], px[0]), Ramp(x, y)) << c.bpp << '/' << c.height << ' ' << x << ',' << y;
        if (c.bpp == 32) {
          EXPECT_EQ(px[3], 0);
        }
      }
    }
    // Written back into another bitmap, the same picture comes out.
    HBITMAP copy = CreateCompatibleBitmap(nullptr, 3, 2);
    EXPECT_EQ(SetDIBits(nullptr, copy, 0, 2, bits.data(), &bmi, DIB_RGB_COLORS), 2);
    const QImage back = gdi::ImageOf(copy);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(Ramp(x, y), RGB(qRed(back.pixel(x, y)), qGreen(back.pixel(x, y)), qBlue(back.pixel(x, y))));
    DeleteObject(copy);
  }
  // Part of the lines, and formats that are refused.
  BITMAPINFO one;
  one.bmiHeader.biWidth = 3;
  one.bmiHeader.biHeight = 2;
  one.bmiHeader.biBitCount = 32;
  std::vector<std::uint8_t> line(12);
  EXPECT_EQ(GetDIBits(nullptr, src.bmp, 1, 5, line.data(), &one, DIB_RGB_COLORS),
            1);  // scan line 1 is the top row
  EXPECT_EQ(RGB(line[2], line[1], line[0]), Ramp(0, 0));
  EXPECT_EQ(GetDIBits(nullptr, src.bmp, 2, 1, line.data(), &one, DIB_RGB_COLORS), 0);
  one.bmiHeader.biBitCount = 16;
  EXPECT_EQ(GetDIBits(nullptr, src.bmp, 0, 1, line.data(), &one, DIB_RGB_COLORS), 0);
  EXPECT_EQ(SetDIBits(nullptr, src.bmp, 0, 1, line.data(), &one, DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(nullptr, nullptr, 0, 1, line.data(), &one, DIB_RGB_COLORS), 0);
  src.old = SelectObject(src.dc, src.bmp);
}

TEST_F(Gdi, PolygonRegionsHitMoveAndFrame) {
  const POINT triangle[] = {{0, 0}, {20, 0}, {0, 20}};
  HRGN rgn = CreatePolygonRgn(triangle, 3, ALTERNATE);
  ASSERT_NE(rgn, nullptr);
  struct Hit {
    int x, y;
    bool in;
  };
  for (const Hit h :
       {Hit{1, 1, true}, Hit{18, 0, true}, Hit{12, 12, false}, Hit{20, 0, false}, Hit{-1, 5, false}})
    EXPECT_EQ(PtInRegion(rgn, h.x, h.y) != FALSE, h.in) << h.x << ',' << h.y;
  RECT box;
  EXPECT_EQ(GetRgnBox(rgn, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_LE(box.right, 20);  // the right and bottom edges are outside
  EXPECT_EQ(OffsetRgn(rgn, 5, 7), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(rgn, 6, 8));
  EXPECT_FALSE(PtInRegion(rgn, 1, 1));
  HRGN rect = CreateRectRgn(2, 3, 6, 8);
  EXPECT_EQ(GetRgnBox(rect, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{2, 3, 6, 8}));
  EXPECT_TRUE(PtInRegion(rect, 5, 7));
  EXPECT_FALSE(PtInRegion(rect, 6, 7));
  HRGN both = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetRgnBox(both, &box), NULLREGION);
  EXPECT_EQ(CombineRgn(both, rect, rgn, RGN_DIFF), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(both, 6, 8));
  EXPECT_TRUE(PtInRegion(both, 2, 3));
  // FrameRgn paints a border inside the region; FillRgn all of it.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_TRUE(FrameRgn(dc_, rect, red, 1, 1));
  EXPECT_EQ(GetPixel(dc_, 2, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 5, 7), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 3, 5), RGB(255, 255, 255));  // inside the frame
  EXPECT_EQ(GetPixel(dc_, 6, 5), RGB(255, 255, 255));  // outside the region
  EXPECT_TRUE(FillRgn(dc_, rect, red));
  EXPECT_EQ(GetPixel(dc_, 3, 5), RGB(255, 0, 0));
  EXPECT_EQ(CreatePolygonRgn(triangle, 1, ALTERNATE), nullptr);
  EXPECT_EQ(OffsetRgn(reinterpret_cast<HRGN>(red), 1, 1), RGNERROR);  // not a region
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(rgn), static_cast<HGDIOBJ>(rect), static_cast<HGDIOBJ>(both),
                    static_cast<HGDIOBJ>(red)})
    EXPECT_TRUE(DeleteObject(o));
}

TEST_F(Gdi, LoadImageReadsFilesAndScales) {
  constexpr UINT IMAGE_BITMAP = 0, IMAGE_ICON = 1;  // as the common controls declare them
  QImage picture(4, 2, QImage::Format_ARGB32);
  picture.fill(qRgba(0, 0, 255, 255));
  picture.setPixel(0, 0, qRgba(255, 0, 0, 0));  // transparent: white behind it
  const auto path = Folder() / "loadimage.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), "PNG"));
  const std::wstring wpath = path.wstring();
  struct Case {
    int cx, cy;
    QSize size;
  };
  for (const Case c : {Case{0, 0, {4, 2}}, Case{8, 4, {8, 4}}, Case{0, 6, {4, 6}}}) {
    auto bmp =
        static_cast<HBITMAP>(LoadImageW(nullptr, wpath.c_str(), IMAGE_BITMAP, c.cx, c.cy, LR_LOADFROMFILE));
    ASSERT_NE(bmp, nullptr) << c.cx << 'x' << c.cy;
    BITMAP info;
    ASSERT_EQ(GetObjectW(bmp, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(QSize(info.bmWidth, info.bmHeight), c.size);
    EXPECT_EQ(info.bmBitsPixel, 24);
    const QImage img = gdi::ImageOf(bmp);
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1) & 0xFFFFFF, 0x0000FFu);
    if (c.cx == 0 && c.cy == 0) {
      EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    }
    DeleteObject(bmp);
  }
  auto icon = static_cast<HICON>(LoadImageW(nullptr, wpath.c_str(), IMAGE_ICON, 16, 0, LR_LOADFROMFILE));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdi::IconSize(icon).cx, 16);
  EXPECT_EQ(gdi::IconSize(icon).cy, 2);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(LoadImageW(nullptr, wpath.c_str(), 2, 0, 0, LR_LOADFROMFILE), nullptr);  // cursors: none
  EXPECT_EQ(LoadImageW(nullptr, L"/nonexistent/none.png", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(31999), IMAGE_BITMAP, 0, 0, 0), nullptr);
}

TEST_F(Gdi, CopyImageCopiesAndStretchesBitmaps) {
  constexpr UINT IMAGE_BITMAP = 0, IMAGE_ICON = 1;
  HBITMAP source = CreateCompatibleBitmap(dc_, 4, 2);
  ASSERT_NE(source, nullptr);
  HDC dc = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(dc, source);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) SetPixel(dc, x, y, x < 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  SelectObject(dc, old);
  struct Case {
    int cx, cy;
    QSize size;
  };
  for (const Case c : {Case{0, 0, {4, 2}}, Case{8, 4, {8, 4}}, Case{0, 6, {4, 6}}}) {
    auto copy = static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, c.cx, c.cy, 0));
    ASSERT_NE(copy, nullptr) << c.cx << 'x' << c.cy;
    ASSERT_NE(copy, source);
    BITMAP info;
    ASSERT_EQ(GetObjectW(copy, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(QSize(info.bmWidth, info.bmHeight), c.size);
    const QImage img = gdi::ImageOf(copy);
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1) & 0xFFFFFF, 0x0000FFu);
    DeleteObject(copy);
  }
  // The source stays the caller's and whole.
  EXPECT_EQ(gdi::ImageOf(source).pixel(3, 1) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(CopyImage(source, IMAGE_ICON, 0, 0, 0), nullptr);
  EXPECT_EQ(CopyImage(nullptr, IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_EQ(CopyImage(source, IMAGE_BITMAP, -1, 0, 0), nullptr);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(source));
}

// A BMP of the declared size and bits per pixel (1, 8 or 24; two colours below 24) with
// `pixel_bytes` bytes of pixels, all zero; -1 for as many as its rows take. A core header (16-bit
// sizes) when `core`; run-length coded (8 bits) with `rle` as its pixel bytes when given.
std::string BmpFile(std::int32_t width, std::int32_t height, int bits = 1, std::int64_t pixel_bytes = -1,
                    bool core = false, const std::string& rle = {}) {
  std::string out;
  auto put = [&out](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const std::uint32_t colours = bits <= 8 ? 2 : 0;
  const std::uint32_t header = core ? 12 : 40;
  const std::uint32_t palette = core ? (bits <= 8 ? (1u << bits) * 3 : 0) : colours * 4;
  const std::uint32_t offset = 14 + header + palette;
  const std::int64_t stride = (std::int64_t{std::abs(width)} * bits + 31) / 32 * 4;
  if (pixel_bytes < 0) pixel_bytes = rle.empty() ? stride * std::abs(std::int64_t{height}) : std::int64_t(rle.size());
  out += "BM";
  put(offset + static_cast<std::uint32_t>(pixel_bytes), 4);  // file size
  put(0, 4);
  put(offset, 4);
  put(header, 4);
  if (core) {
    put(static_cast<std::uint32_t>(width), 2);
    put(static_cast<std::uint32_t>(height), 2);
    put(1, 2);  // planes
    put(static_cast<std::uint32_t>(bits), 2);
    for (std::uint32_t i = 0; i < palette; ++i) out.push_back(i < palette / 2 ? '\0' : '\xff');
  } else {
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);  // planes
    put(static_cast<std::uint32_t>(bits), 2);
    put(rle.empty() ? 0 : 1, 4);  // uncompressed or 8-bit runs
    put(static_cast<std::uint32_t>(pixel_bytes), 4);
    put(0, 4);
    put(0, 4);
    put(colours, 4);
    put(0, 4);
    if (colours) {
      put(0x000000, 4);
      put(0xFFFFFF, 4);
    }
  }
  if (!rle.empty()) return out + rle;
  return out + std::string(static_cast<std::size_t>(pixel_bytes), '\0');
}

// A picture beyond the size limit is refused from its declared size, whether read as a bitmap,
// an icon or a drawing-library bitmap; a small one of the same form reads, and no picture is
// scaled beyond the limit either.
TEST_F(Gdi, PicturesBeyondTheSizeLimitAreRefused) {
  constexpr UINT IMAGE_BITMAP = 0, IMAGE_ICON = 1;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  struct Case {
    std::int32_t width, height;
    bool whole, reads;  // whether the file holds every pixel byte its header declares
  } cases[] = {{64, 48, true, true}, {4096, 4096, true, true}, {100000, 100000, false, false}, {8192, 4097, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto path = Folder() / "tiny.bmp";
    {
      std::ofstream out(path, std::ios::binary);
      out << BmpFile(c.width, c.height, 1, c.whole ? -1 : 4);
    }
    const std::wstring wpath = path.wstring();
    auto bmp = static_cast<HBITMAP>(LoadImageW(nullptr, wpath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    EXPECT_EQ(bmp != nullptr, c.reads);
    if (bmp) {
      BITMAP info;
      ASSERT_EQ(GetObjectW(bmp, sizeof info, &info), static_cast<int>(sizeof info));
      EXPECT_EQ(QSize(info.bmWidth, info.bmHeight), QSize(c.width, c.height));
      DeleteObject(bmp);
    }
    auto icon = static_cast<HICON>(LoadImageW(nullptr, wpath.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    EXPECT_EQ(icon != nullptr, c.reads);
    if (icon) DestroyIcon(icon);
    Gdiplus::Bitmap picture(wpath.c_str());
    EXPECT_EQ(picture.GetLastStatus() == Gdiplus::Ok, c.reads);
  }
  // Scaled: the asked size is held to the same limit.
  const auto path = Folder() / "small.bmp";
  {
    std::ofstream out(path, std::ios::binary);
    out << BmpFile(8, 8);
  }
  const std::wstring wpath = path.wstring();
  for (const UINT type : {IMAGE_BITMAP, IMAGE_ICON}) {
    EXPECT_EQ(LoadImageW(nullptr, wpath.c_str(), type, 8192, 8192, LR_LOADFROMFILE), nullptr) << type;
    EXPECT_EQ(LoadImageW(nullptr, wpath.c_str(), type, -16, 16, LR_LOADFROMFILE), nullptr) << type;
  }
  auto ok = static_cast<HBITMAP>(LoadImageW(nullptr, wpath.c_str(), IMAGE_BITMAP, 1024, 1024, LR_LOADFROMFILE));
  EXPECT_NE(ok, nullptr) << "a large size within the limit";
  if (ok) DeleteObject(ok);
  Gdiplus::GdiplusShutdown(token);
}

// A BMP whose file holds fewer pixel bytes than its header declares is refused before a pixel is
// decoded, whichever way it is read; the same picture with every byte reads. A few dozen bytes
// declaring millions of pixels are refused at once.
TEST_F(Gdi, BmpsShorterThanTheirPixelsAreRefused) {
  constexpr UINT IMAGE_BITMAP = 0, IMAGE_ICON = 1;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  // 8-bit runs of a 4 x 2 picture: four of colour 1, end of line, four of colour 0, end.
  const std::string runs("\x04\x01\x00\x00\x04\x00\x00\x01", 8);
  const struct {
    const char* what;
    std::string file;
    bool reads;
  } cases[] = {
      {"1-bit, whole", BmpFile(64, 48), true},
      {"1-bit, a byte short", BmpFile(64, 48, 1, 8 * 48 - 1), false},
      {"1-bit, 5000 x 5000 in four bytes", BmpFile(5000, 5000, 1, 4), false},
      {"8-bit, whole", BmpFile(7, 5), true},
      {"8-bit, a row short", BmpFile(7, 5, 8, 8 * 4), false},
      {"24-bit, whole", BmpFile(5, 3, 24), true},
      {"24-bit, a byte short", BmpFile(5, 3, 24, 16 * 3 - 1), false},
      {"24-bit top-down, whole", BmpFile(5, -3, 24), true},
      {"24-bit top-down, a byte short", BmpFile(5, -3, 24, 16 * 3 - 1), false},
      {"core header, whole", BmpFile(16, 16, 1, -1, true), true},
      {"core header, a byte short", BmpFile(16, 16, 1, 4 * 16 - 1, true), false},
      {"runs, whole", BmpFile(4, 2, 8, -1, false, runs), true},
      {"runs, coded size beyond the file", [&] {
         std::string f = BmpFile(4, 2, 8, -1, false, runs);
         f[34] = 100;  // the coded size the header gives
         return f;
       }(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = Folder() / "declared.bmp";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.file;
    }
    const std::wstring wpath = path.wstring();
    auto bmp = static_cast<HBITMAP>(LoadImageW(nullptr, wpath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    EXPECT_EQ(bmp != nullptr, c.reads);
    if (bmp) DeleteObject(bmp);
    auto icon = static_cast<HICON>(LoadImageW(nullptr, wpath.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    EXPECT_EQ(icon != nullptr, c.reads);
    if (icon) DestroyIcon(icon);
    Gdiplus::Bitmap picture(wpath.c_str());
    EXPECT_EQ(picture.GetLastStatus() == Gdiplus::Ok, c.reads);
    Gdiplus::Bitmap fromBytes(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size());
    EXPECT_EQ(fromBytes.GetLastStatus() == Gdiplus::Ok, c.reads);
  }
  Gdiplus::GdiplusShutdown(token);
}

// When the background is erased: RDW_ERASENOW at once (the paint still waits), a paint after
// an invalidation without erasing never, and a window erased already is not erased again.
std::vector<UINT> g_erase_log;
LRESULT CALLBACK LogErase(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_ERASEBKGND || m == WM_PAINT) g_erase_log.push_back(m);
  if (m == WM_ERASEBKGND) return wp != 0;  // a DC comes with it
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

TEST_F(Gdi, EraseComesWhenTheFlagsAskForIt) {
  RegisterClass(L"LogErase", LogErase);
  struct Case {
    const char* name;
    UINT flags;  // RedrawWindow's
    std::vector<UINT> at_once, after_pump;
  };
  const UINT erase = WM_ERASEBKGND, paint = WM_PAINT;
  const Case cases[] = {
      {"erase now", RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW, {erase}, {paint}},
      {"update now", RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW, {paint, erase}, {}},  // erased in BeginPaint
      {"later", RDW_INVALIDATE | RDW_ERASE, {}, {paint, erase}},
      {"no erase asked", RDW_INVALIDATE, {}, {paint}},
      {"erase now without erase asked", RDW_INVALIDATE | RDW_ERASENOW, {}, {paint}},
  };
  for (const auto& c : cases) {
    HWND w = CreateWindowExW(0, L"LogErase", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 30, nullptr, nullptr,
                             nullptr, nullptr);
    ui::test::Pump();
    g_erase_log.clear();
    EXPECT_TRUE(RedrawWindow(w, nullptr, nullptr, c.flags));
    EXPECT_EQ(g_erase_log, c.at_once) << c.name;
    g_erase_log.clear();
    ui::test::Pump();
    EXPECT_EQ(g_erase_log, c.after_pump) << c.name;
    DestroyWindow(w);
  }
}

// Dialog frames (a dialog frame style, or the modal frame a template's DS_MODALFRAME gives):
// two raised rings outside and the button face inside them, around the caption if any.
TEST_F(Gdi, DialogFramesShowRaisedEdgesAroundTheCaption) {
  struct Case {
    const char* name;
    DWORD style, exstyle;
  };
  const Case cases[] = {
      {"modal frame alone", WS_POPUP | WS_VISIBLE, WS_EX_DLGMODALFRAME},
      {"modal frame and caption", WS_POPUP | WS_VISIBLE | WS_CAPTION, WS_EX_DLGMODALFRAME},
      {"dialog frame", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, 0},
  };
  RegisterClass(L"LogErase", LogErase);
  for (const auto& c : cases) {
    HWND w = CreateWindowExW(c.exstyle, L"LogErase", L"", c.style, 0, 0, 80, 60, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(w) << c.name;
    const QImage img = gdi::RenderWindow(w);
    auto at = [&](int x, int y) {
      return RGB(qRed(img.pixel(x, y)), qGreen(img.pixel(x, y)), qBlue(img.pixel(x, y)));
    };
    POINT o{0, 0};
    ClientToScreen(w, &o);
    EXPECT_EQ(o.x, 3) << c.name;  // the fixed frame
    EXPECT_EQ(at(0, 30), GetSysColor(COLOR_3DLIGHT)) << c.name;
    EXPECT_EQ(at(1, 30), GetSysColor(COLOR_BTNHIGHLIGHT)) << c.name;
    EXPECT_EQ(at(2, 30), GetSysColor(COLOR_BTNFACE)) << c.name;
    EXPECT_EQ(at(79, 59), GetSysColor(COLOR_3DDKSHADOW)) << c.name;
    EXPECT_EQ(at(78, 58), GetSysColor(COLOR_BTNSHADOW)) << c.name;
    EXPECT_EQ(at(77, 57), GetSysColor(COLOR_BTNFACE)) << c.name;
    if ((c.style & WS_CAPTION) == WS_CAPTION) {
      EXPECT_EQ(o.y, 3 + GetSystemMetrics(SM_CYCAPTION)) << c.name;
      EXPECT_EQ(at(0, 10), GetSysColor(COLOR_3DLIGHT)) << c.name;  // the edge runs past the caption
      EXPECT_EQ(at(70, 10), GetSysColor(2)) << c.name;             // the active caption
    }
    DestroyWindow(w);
  }
}

// A selected clip region keeps every kind of drawing inside it; the modes combine it with the
// clip in place, and removing it gives the whole surface back.
TEST_F(Gdi, ClipRegionsKeepDrawingInside) {
  struct Case {
    const char* name;
    int mode;            // ExtSelectClipRgn's, after a clip of columns 0..9 was selected
    RECT box;            // GetClipBox afterwards
    POINT black, white;  // a pixel drawn and one left alone by a fill of the whole DC
  };
  const Case cases[] = {
      {"copy", RGN_COPY, {5, 5, 15, 15}, {14, 14}, {2, 2}},
      {"and", RGN_AND, {5, 5, 10, 15}, {9, 14}, {12, 12}},
      {"or", RGN_OR, {0, 0, 15, 20}, {14, 14}, {17, 2}},
      {"diff", RGN_DIFF, {0, 0, 10, 20}, {2, 2}, {7, 7}},
  };
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  const RECT all{0, 0, 20, 20};
  for (const auto& c : cases) {
    SelectClipRgn(dc_, nullptr);
    FillRect(dc_, &all, white);
    HRGN left = CreateRectRgn(0, 0, 10, 20);
    HRGN square = CreateRectRgn(5, 5, 15, 15);
    EXPECT_EQ(SelectClipRgn(dc_, left), SIMPLEREGION) << c.name;
    EXPECT_NE(ExtSelectClipRgn(dc_, square, c.mode), RGNERROR) << c.name;
    DeleteObject(left);  // the DC keeps a copy
    DeleteObject(square);
    RECT box;
    EXPECT_NE(GetClipBox(dc_, &box), RGNERROR);
    EXPECT_TRUE(EqualRect(&box, &c.box))
        << c.name << ": " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    FillRect(dc_, &all, black);
    EXPECT_EQ(GetPixel(dc_, c.black.x, c.black.y), RGB(0, 0, 0)) << c.name;
    EXPECT_EQ(GetPixel(dc_, c.white.x, c.white.y), RGB(255, 255, 255)) << c.name;
  }
  // Blits and lines are clipped too; an intersected rectangle narrows further.
  SelectClipRgn(dc_, nullptr);
  FillRect(dc_, &all, white);
  EXPECT_EQ(IntersectClipRect(dc_, 0, 0, 4, 20), SIMPLEREGION);
  EXPECT_TRUE(PatBlt(dc_, 0, 0, 20, 20, BLACKNESS));
  EXPECT_EQ(GetPixel(dc_, 3, 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 4, 10), RGB(255, 255, 255));
  // Without a clip region the whole surface is reached again.
  EXPECT_EQ(SelectClipRgn(dc_, nullptr), SIMPLEREGION);
  RECT box;
  GetClipBox(dc_, &box);
  EXPECT_TRUE(EqualRect(&box, &all));
  FillRect(dc_, &all, black);
  EXPECT_EQ(GetPixel(dc_, 19, 19), RGB(0, 0, 0));
  EXPECT_EQ(SelectClipRgn(nullptr, nullptr), RGNERROR);
  EXPECT_EQ(ExtSelectClipRgn(dc_, nullptr, RGN_AND), RGNERROR);
}

}  // namespace

namespace {

// Without the one face every layout would be wrong: the first text measurement stops the
// program and says which files are missing (in a process of its own).
TEST(GdiFonts, AMissingFontStopsTheProgramWithTheReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ::setenv("TARNWELL_FONT_DIR", "/nonexistent-font-folder", 1);
        HDC dc = CreateCompatibleDC(nullptr);
        SIZE size;
        GetTextExtentPoint32W(dc, L"x", 1, &size);
      },
      "fonts missing in /nonexistent-font-folder: DejaVuSansCondensed.ttf");
}

}  // namespace

namespace {

COLORREF At(HDC dc, int x, int y) { return GetPixel(dc, x, y); }

// Shapes: the pen outlines, the brush fills, nothing falls outside l..r-1 x t..b-1.
TEST_F(Gdi, ShapesOutlineAndFillInsideTheirRectangle) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old_brush = SelectObject(dc_, red), old_pen = SelectObject(dc_, black);
  struct Case {
    const char* name;
    std::function<void()> draw;
    POINT inside, edge, outside;
  };
  const POINT tri[] = {{2, 2}, {18, 2}, {2, 18}};
  const Case cases[] = {
      {"ellipse", [&] { Ellipse(dc_, 2, 2, 18, 18); }, {10, 10}, {10, 2}, {3, 3}},
      {"round rect", [&] { RoundRect(dc_, 2, 2, 18, 18, 8, 8); }, {10, 10}, {10, 2}, {2, 2}},
      {"polygon", [&] { Polygon(dc_, tri, 3); }, {5, 5}, {10, 2}, {15, 15}},
  };
  for (const auto& c : cases) {
    RECT all{0, 0, 20, 20};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    c.draw();
    EXPECT_EQ(At(dc_, c.inside.x, c.inside.y), RGB(255, 0, 0)) << c.name;
    EXPECT_EQ(At(dc_, c.edge.x, c.edge.y), RGB(0, 0, 0)) << c.name;
    EXPECT_EQ(At(dc_, c.outside.x, c.outside.y), RGB(255, 255, 255)) << c.name;
    EXPECT_EQ(At(dc_, 18, 10), RGB(255, 255, 255)) << c.name;  // right edge exclusive
  }
  // A line through points stops short of its last point, as LineTo does.
  RECT all{0, 0, 20, 20};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const POINT line[] = {{1, 1}, {10, 1}, {10, 10}};
  Polyline(dc_, line, 3);
  EXPECT_EQ(At(dc_, 5, 1), RGB(0, 0, 0));
  EXPECT_EQ(At(dc_, 10, 5), RGB(0, 0, 0));
  EXPECT_EQ(At(dc_, 10, 10), RGB(255, 255, 255));
  SelectObject(dc_, old_brush);
  SelectObject(dc_, old_pen);
  DeleteObject(red);
  DeleteObject(black);
}

TEST_F(Gdi, ViewportAndWindowOriginsMoveLogicalCoordinates) {
  POINT old{-1, -1};
  EXPECT_TRUE(SetViewportOrgEx(dc_, 5, 6, &old));
  EXPECT_EQ(old, (POINT{0, 0}));
  SetPixel(dc_, 0, 0, RGB(1, 2, 3));
  EXPECT_TRUE(SetWindowOrgEx(dc_, 2, 2, nullptr));
  EXPECT_EQ(GetPixel(dc_, 2, 2), RGB(1, 2, 3));  // logical (2, 2) is device (5, 6)
  EXPECT_TRUE(OffsetViewportOrgEx(dc_, 1, 1, &old));
  EXPECT_EQ(old, (POINT{5, 6}));
  RECT r{2, 2, 3, 3};
  FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetViewportOrgEx(dc_, 0, 0, nullptr);
  SetWindowOrgEx(dc_, 0, 0, nullptr);
  EXPECT_EQ(GetPixel(dc_, 6, 7), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 5, 6), RGB(1, 2, 3));
  POINT v, w;
  GetViewportOrgEx(dc_, &v);
  GetWindowOrgEx(dc_, &w);
  EXPECT_EQ(v, (POINT{0, 0}));
  EXPECT_EQ(w, (POINT{0, 0}));
}

TEST_F(Gdi, SaveDcAndRestoreDcReturnObjectsColoursAndOrigins) {
  HPEN a = CreatePen(PS_SOLID, 1, RGB(10, 0, 0)), b = CreatePen(PS_SOLID, 1, RGB(20, 0, 0));
  HGDIOBJ original = SelectObject(dc_, a);
  SetTextColor(dc_, RGB(1, 1, 1));
  EXPECT_EQ(SaveDC(dc_), 1);
  SelectObject(dc_, b);
  SetTextColor(dc_, RGB(2, 2, 2));
  SetViewportOrgEx(dc_, 3, 3, nullptr);
  EXPECT_EQ(SaveDC(dc_), 2);
  SetTextColor(dc_, RGB(3, 3, 3));
  EXPECT_TRUE(RestoreDC(dc_, -1));
  EXPECT_EQ(SetTextColor(dc_, RGB(9, 9, 9)), RGB(2, 2, 2));
  EXPECT_TRUE(RestoreDC(dc_, 1));
  EXPECT_EQ(SetTextColor(dc_, RGB(9, 9, 9)), RGB(1, 1, 1));
  POINT v;
  GetViewportOrgEx(dc_, &v);
  EXPECT_EQ(v, (POINT{0, 0}));
  EXPECT_FALSE(RestoreDC(dc_, -1));  // nothing saved any more
  EXPECT_FALSE(DeleteObject(a));     // selected again by the restore
  EXPECT_EQ(SelectObject(dc_, original), a);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(b));
}

TEST_F(Gdi, CreateBitmapTakesMonochromeAndColourBits) {
  const std::uint8_t mono[] = {0xA0, 0x00, 0x50, 0x00};  // 4 x 2, rows padded to 16 bits
  HBITMAP m = CreateBitmap(4, 2, 1, 1, mono);
  ASSERT_NE(m, nullptr);
  const QImage mi = gdi::ImageOf(m);
  EXPECT_EQ(mi.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(mi.pixel(1, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(mi.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
  const std::uint8_t colour[] = {0x30, 0x20, 0x10, 0};  // one BGRX pixel
  HBITMAP c = CreateBitmap(1, 1, 1, 32, colour);
  EXPECT_EQ(gdi::ImageOf(c).pixel(0, 0) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(CreateBitmap(1, 1, 1, 8, colour), nullptr);
  DeleteObject(m);
  DeleteObject(c);
}

TEST_F(Gdi, ExtTextOutFillsAndClipsAndDrawTextExKeepsMargins) {
  SetBkColor(dc_, RGB(0, 0, 200));
  RECT r{2, 2, 10, 10};
  EXPECT_TRUE(ExtTextOutW(dc_, 2, 2, ETO_OPAQUE, &r, L"", 0, nullptr));
  EXPECT_EQ(GetPixel(dc_, 5, 5), RGB(0, 0, 200));
  EXPECT_EQ(GetPixel(dc_, 10, 10), RGB(255, 255, 255));
  // Clipped: a long text leaves the pixels beyond the rectangle alone.
  RECT clip{0, 12, 4, 20};
  ExtTextOutW(dc_, 0, 12, ETO_CLIPPED, &clip, L"WWWW", 4, nullptr);
  for (int x = 4; x < 20; ++x) EXPECT_EQ(GetPixel(dc_, x, 15), RGB(255, 255, 255)) << x;
  // Margins widen the measured rectangle by their sum; the handled length comes back.
  wchar_t text[] = L"Mass flow";
  RECT plain{0, 0, 200, 0}, wide{0, 0, 200, 0};
  DrawTextW(dc_, text, -1, &plain, DT_CALCRECT | DT_SINGLELINE);
  DRAWTEXTPARAMS params;
  params.iLeftMargin = 5;
  params.iRightMargin = 7;
  DrawTextExW(dc_, text, -1, &wide, DT_CALCRECT | DT_SINGLELINE, &params);
  EXPECT_EQ(wide.right - wide.left, plain.right - plain.left + 12);
  EXPECT_EQ(params.uiLengthDrawn, 9u);
}

}  // namespace

namespace {

std::vector<UINT> g_theme_log;
LRESULT CALLBACK LogThemeChange(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_THEMECHANGED) g_theme_log.push_back(m);
  return DefWindowProcW(h, m, wp, lp);
}

// The theme library loads by its name and is off, so callers draw their classic look; the test
// switch turns on the flat renderer and tells the windows.
TEST_F(Gdi, ThemeStandInIsOffUntilSwitchedOn) {
  HMODULE ux = LoadLibraryW(L"UxTheme.dll");
  ASSERT_NE(ux, nullptr);
  using Open = HTHEME (*)(HWND, LPCWSTR);
  auto open = reinterpret_cast<Open>(GetProcAddress(ux, "OpenThemeData"));
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open(nullptr, L"BUTTON"), nullptr);
  EXPECT_FALSE(IsThemeActive());
  RegisterClass(L"ThemeWatcher", LogThemeChange);
  HWND w = CreateWindowExW(0, L"ThemeWatcher", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  g_theme_log.clear();
  gdi::SetThemesOn(true);
  EXPECT_EQ(g_theme_log.size(), 1u);
  EXPECT_TRUE(IsThemeActive());
  HTHEME theme = open(nullptr, L"Combobox;Edit");
  ASSERT_NE(theme, nullptr);
  RECT r{2, 2, 18, 18};
  EXPECT_EQ(DrawThemeBackground(theme, dc_, 1, 1, &r, nullptr), S_OK);
  EXPECT_EQ(GetPixel(dc_, 2, 2), RGB(0xAD, 0xAD, 0xAD));  // the flat border
  EXPECT_EQ(GetPixel(dc_, 4, 4), RGB(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(CloseThemeData(theme), S_OK);
  EXPECT_EQ(CloseThemeData(theme), E_INVALIDARG);
  gdi::SetThemesOn(false);
  EXPECT_EQ(g_theme_log.size(), 2u);
  EXPECT_EQ(OpenThemeData(nullptr, L"BUTTON"), nullptr);
  DestroyWindow(w);
  FreeLibrary(ux);
}

}  // namespace

namespace {

int g_paints = 0;
LRESULT CALLBACK CountPaints(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    ++g_paints;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

// A kept surface repaints only when something changed, and shows drawing done outside painting
// (a drag bar) until the next repaint of that part.
TEST_F(Gdi, KeptSurfacesRepaintOnChangeAndShowDrawingOutsidePaint) {
  RegisterClass(L"CountPaints", CountPaints);
  HWND top = CreateWindowExW(0, L"CountPaints", L"", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr,
                             nullptr);
  HWND child = CreateWindowExW(0, L"CountPaints", L"", WS_CHILD | WS_VISIBLE, 20, 10, 30, 20, top, nullptr, nullptr,
                               nullptr);
  ui::test::Pump();
  gdi::KeepSurface(top);
  EXPECT_TRUE(gdi::RepaintSurface(top));
  g_paints = 0;
  EXPECT_FALSE(gdi::RepaintSurface(top));  // nothing changed: no painting at all
  EXPECT_EQ(g_paints, 0);
  // Drawing outside WM_PAINT goes into the surface at the child's place, clipped to the child.
  HDC dc = GetDC(child);
  RECT bar{0, 0, 100, 5};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &bar, red);
  ReleaseDC(child, dc);
  DeleteObject(red);
  EXPECT_TRUE(gdi::RepaintSurface(top));
  EXPECT_EQ(g_paints, 0);  // shown as drawn, not painted over
  QImage img = gdi::SurfaceOf(top);
  EXPECT_EQ(img.pixel(25, 12) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(55, 12) & 0xFFFFFF, 0xFFFFFFu);  // beyond the child: untouched
  // An invalidation repaints, and the bar is gone.
  InvalidateRect(child, nullptr, TRUE);
  EXPECT_TRUE(gdi::RepaintSurface(top));
  EXPECT_GT(g_paints, 0);
  EXPECT_EQ(gdi::SurfaceOf(top).pixel(25, 12) & 0xFFFFFF, 0xFFFFFFu);
  ui::test::Pump();
  // Without a kept surface, drawing outside painting goes nowhere (tests stay fast).
  gdi::KeepSurface(top, false);
  EXPECT_TRUE(gdi::SurfaceOf(top).isNull());
  DestroyWindow(top);
}

}  // namespace

namespace {

LRESULT CALLBACK OwnFrame(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_NCPAINT) {
    HDC dc = GetWindowDC(h);
    RECT wr;
    GetWindowRect(h, &wr);
    RECT all{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    HBRUSH b = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(dc, &all, b);
    DeleteObject(b);
    ReleaseDC(h, dc);
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

// A window that answers WM_NCPAINT draws its own frame through a window DC; one that does not
// gets the default frame: the caption, its buttons and the scroll bar.
TEST_F(Gdi, NonClientPaintIsTheWindowsOrTheDefaults) {
  RegisterClass(L"OwnFrame", OwnFrame, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
  RegisterClass(L"PlainFrame", DefWindowProcW, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
  HWND own = CreateWindowExW(0, L"OwnFrame", L"", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 120, 80, nullptr,
                             nullptr, nullptr, nullptr);
  QImage img = gdi::RenderWindow(own);
  EXPECT_EQ(img.pixel(60, 5) & 0xFFFFFF, 0x00A000u);   // its own caption area
  EXPECT_EQ(img.pixel(60, 50) & 0xFFFFFF, 0xFFFFFFu);  // the client area stays the window's
  HWND plain = CreateWindowExW(0, L"PlainFrame", L"frame", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 200,
                               120, nullptr, nullptr, nullptr, nullptr);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
  SetScrollInfo(plain, SB_VERT, &si, TRUE);
  img = gdi::RenderWindow(plain);
  platform::winapi::CaptionParts cap;
  ASSERT_TRUE(platform::winapi::CaptionPartsOf(plain, &cap));
  const int cx = (cap.close.left + cap.close.right) / 2, cy = (cap.close.top + cap.close.bottom) / 2;
  EXPECT_EQ(img.pixel(cx, cy) & 0xFFFFFF, 0u);  // the close button's cross
  EXPECT_EQ(img.pixel(cap.close.left + 1, cap.close.top + 1) & 0xFFFFFF, GetSysColor(COLOR_BTNHIGHLIGHT));
  platform::winapi::ScrollBarParts bar;
  ASSERT_TRUE(platform::winapi::ScrollBarPartsOf(plain, SB_VERT, &bar));
  const QRgb face = img.pixel(bar.arrow1.left + 3, bar.arrow1.top + 3) & 0xFFFFFF;
  EXPECT_EQ(face, GetSysColor(COLOR_BTNFACE));                                        // an arrow's face
  EXPECT_EQ(img.pixel(bar.thumb.left + 8, bar.thumb.top + 5) & 0xFFFFFF, GetSysColor(COLOR_BTNFACE));  // the thumb
  EXPECT_EQ(img.pixel(bar.bar.left + 8, bar.arrow2.top - 3) & 0xFFFFFF, GetSysColor(COLOR_3DLIGHT));  // the track
  DestroyWindow(own);
  DestroyWindow(plain);
}

}  // namespace
