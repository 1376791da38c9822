// Drawing calls on a memory DC, read back pixel by pixel: shapes and where their edges fall,
// viewport and window origins, SaveDC/RestoreDC, monochrome bitmaps, ExtTextOut's opaque box
// and the dotted focus rectangle.
#include "probe.h"

static HDC g_dc;

static void Clear(void) {
  RECT all = {0, 0, 20, 20};
  FillRect(g_dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
}

static char Px(int x, int y) {
  const COLORREF c = GetPixel(g_dc, x, y);
  if (c == RGB(255, 255, 255)) return '.';
  if (c == RGB(0, 0, 0)) return '#';
  if (c == RGB(255, 0, 0)) return 'r';
  return '?';
}

static void Row(const char* name, int y) {
  printf("%s row %d: ", name, y);
  for (int x = 0; x < 20; ++x) putchar(Px(x, y));
  putchar('\n');
}

int main() {
  g_dc = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(GetDC(0), 20, 20);
  HGDIOBJ old_bmp = SelectObject(g_dc, bmp);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old_brush = SelectObject(g_dc, red), old_pen = SelectObject(g_dc, black);
  Clear();
  Ellipse(g_dc, 2, 2, 18, 12);
  Row("ellipse", 2);
  Row("ellipse", 7);
  Row("ellipse", 11);
  Row("ellipse", 12);
  Clear();
  RoundRect(g_dc, 2, 2, 18, 12, 6, 6);
  Row("round rect", 2);
  Row("round rect", 3);
  Row("round rect", 7);
  Row("round rect", 11);
  Clear();
  POINT tri[3] = {{2, 2}, {16, 2}, {2, 16}};
  Polygon(g_dc, tri, 3);
  Row("polygon", 2);
  Row("polygon", 8);
  Clear();
  POINT line[3] = {{1, 5}, {10, 5}, {10, 15}};
  Polyline(g_dc, line, 3);
  Row("polyline", 5);
  printf("polyline end point (10,15): %c, (10,14): %c\n", Px(10, 15), Px(10, 14));
  // Origins: logical (0, 0) lands at viewport - window.
  Clear();
  POINT old;
  SetViewportOrgEx(g_dc, 5, 6, &old);
  printf("SetViewportOrgEx old: %d,%d\n", (int)old.x, (int)old.y);
  SetWindowOrgEx(g_dc, 2, 2, &old);
  SetPixel(g_dc, 2, 2, RGB(0, 0, 0));
  SetViewportOrgEx(g_dc, 0, 0, 0);
  SetWindowOrgEx(g_dc, 0, 0, 0);
  printf("pixel set at logical 2,2 lands at 5,6: %c\n", Px(5, 6));
  // Saved states.
  const int first = SaveDC(g_dc);
  SetTextColor(g_dc, RGB(1, 2, 3));
  const int second = SaveDC(g_dc);
  SetTextColor(g_dc, RGB(4, 5, 6));
  printf("SaveDC levels: %d, %d\n", first, second);
  printf("RestoreDC -1: %d, text colour 0x%06x\n", RestoreDC(g_dc, -1) ? 1 : 0,
         (unsigned)SetTextColor(g_dc, RGB(0, 0, 0)));
  printf("RestoreDC 1: %d\n", RestoreDC(g_dc, 1) ? 1 : 0);
  printf("RestoreDC 5: %d\n", RestoreDC(g_dc, 5) ? 1 : 0);
  // A monochrome bitmap copied in: set bits are white.
  const unsigned char bits[4] = {0xA0, 0x00, 0x50, 0x00};
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
  HDC src = CreateCompatibleDC(0);
  HGDIOBJ old_src = SelectObject(src, mono);
  Clear();
  SetTextColor(g_dc, RGB(0, 0, 0));
  SetBkColor(g_dc, RGB(255, 255, 255));
  BitBlt(g_dc, 0, 0, 4, 2, src, 0, 0, SRCCOPY);
  printf("monochrome bitmap: %c%c%c%c / %c%c%c%c\n", Px(0, 0), Px(1, 0), Px(2, 0), Px(3, 0), Px(0, 1), Px(1, 1),
         Px(2, 1), Px(3, 1));
  SelectObject(src, old_src);
  DeleteDC(src);
  DeleteObject(mono);
  // ExtTextOut's opaque box in the background colour, even without text.
  Clear();
  SetBkColor(g_dc, RGB(255, 0, 0));
  RECT box = {2, 2, 6, 4};
  ExtTextOutW(g_dc, 2, 2, ETO_OPAQUE, &box, L"", 0, 0);
  Row("opaque box", 2);
  Row("opaque box", 4);
  // The focus rectangle: every other pixel of its edge, inverted.
  Clear();
  RECT f = {1, 1, 9, 6};
  DrawFocusRect(g_dc, &f);
  Row("focus rectangle", 1);
  Row("focus rectangle", 3);
  Row("focus rectangle", 5);
  SelectObject(g_dc, old_brush);
  SelectObject(g_dc, old_pen);
  SelectObject(g_dc, old_bmp);
  DeleteObject(red);
  DeleteObject(black);
  DeleteObject(bmp);
  DeleteDC(g_dc);
  return 0;
}
