// Shapes (ellipses, rounded rectangles, polygons, lines through points), the viewport and window
// origins, saved DC states and device-dependent bitmaps.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/internal.h"

using namespace gdi::internal;

namespace {

// The pen and brush of the DC set on the painter (none where they are null).
void UsePenAndBrush(Dc* dc, QPainter* p) {
  // A missing or null pen turns the outline off, and a missing or null brush turns the fill off.
  // Neither stops the shape from being drawn.
  if (dc->pen && !dc->pen->null) {
    QPen pen(Color(dc->pen->color));
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transform, so widths of 1 and below
    // all give a hairline.
    pen.setWidth(dc->pen->width > 1 ? dc->pen->width : 0);
    if (dc->pen->style == PS_DASH) pen.setStyle(Qt::DashLine);
    p->setPen(pen);
  } else {
    p->setPen(Qt::NoPen);
  }
  if (dc->brush && !dc->brush->null)
    p->setBrush(Color(dc->brush->color));
  else
    p->setBrush(Qt::NoBrush);
}

template <class Draw>
BOOL Shape(HDC h, Draw draw) {
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  // Without a painter nothing is drawn, yet the call still reports TRUE; only an unknown DC gives
  // FALSE.
  if (auto p = Painter(dc)) {
    UsePenAndBrush(dc, p.get());
    draw(p.get());
    // The painter has to end before Finish runs, hence the explicit reset instead of leaving it to
    // the end of the scope.
    p.reset();
    Finish(dc);
  }
  return TRUE;
}

QPolygon ToPolygon(const POINT* pts, int n) {
  QPolygon poly;
  for (int i = 0; i < n; ++i) poly << QPoint(pts[i].x, pts[i].y);
  return poly;
}

void MoveOrigin(Dc* dc, QPoint viewport, QPoint window_org) {
  // Only the change is added, so any offset already in `origin` survives. From zero, viewport (5,
  // 6) and window origin (2, 2) give (3, 4), which puts logical (2, 2) on device (5, 6).
  dc->origin += (viewport - dc->viewport) - (window_org - dc->window_org);
  dc->viewport = viewport;
  dc->window_org = window_org;
}

}  // namespace

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
  if (r <= l || b <= t) return TRUE;
  // The half-pixel inset runs the outline through pixel centres: l = 2, r = 18 spans 2.5 to 17.5,
  // so column 17 is the last one touched.
  return Shape(h, [&](QPainter* p) { p->drawEllipse(QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1)); });
}

BOOL RoundRect(HDC h, int l, int t, int r, int b, int w, int ht) {
  if (r <= l || b <= t) return TRUE;
  return Shape(h, [&](QPainter* p) {
    // `w` and `ht` are full corner diameters while Qt takes radii, so 8 becomes 4.0. Negative
    // values give square corners.
    p->drawRoundedRect(QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1), std::max(0, w) / 2.0, std::max(0, ht) / 2.0);
  });
}

BOOL Polygon(HDC h, const POINT* pts, int n) {
  if (!pts || n < 2) return FALSE;
  return Shape(h, [&](QPainter* p) { p->drawPolygon(ToPolygon(pts, n), Qt::OddEvenFill); });
}

BOOL Polyline(HDC h, const POINT* pts, int n) {
  if (!pts || n < 2) return FALSE;
  return Shape(h, [&](QPainter* p) {
    p->setBrush(Qt::NoBrush);
    // Like LineTo, each segment stops short of its end point.
    for (int i = 0; i + 1 < n; ++i) {
      const QPoint a(pts[i].x, pts[i].y), b(pts[i + 1].x, pts[i + 1].y);
      // Skipping repeated points also keeps `steps` from being zero in the division below.
      if (a == b) continue;
      const QPoint d = b - a;
      const int steps = std::max(std::abs(d.x()), std::abs(d.y()));
      // From (1, 1) to (10, 1), `steps` is 9 and the line ends at (9, 1). The next segment draws
      // the shared corner as its own start, so only the last point of the whole line stays blank.
      const QPoint last = a + QPoint(d.x() * (steps - 1) / steps, d.y() * (steps - 1) / steps);
      p->drawLine(a, last);
    }
  });
}

BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) {
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  if (old) *old = {dc->viewport.x(), dc->viewport.y()};
  MoveOrigin(dc, QPoint(x, y), dc->window_org);
  return TRUE;
}

BOOL GetViewportOrgEx(HDC h, POINT* out) {
  Dc* dc = DcOf(h);
  if (!dc || !out) return FALSE;
  *out = {dc->viewport.x(), dc->viewport.y()};
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, POINT* old) {
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  return SetViewportOrgEx(h, dc->viewport.x() + dx, dc->viewport.y() + dy, old);
}

BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) {
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  if (old) *old = {dc->window_org.x(), dc->window_org.y()};
  MoveOrigin(dc, dc->viewport, QPoint(x, y));
  return TRUE;
}

BOOL GetWindowOrgEx(HDC h, POINT* out) {
  Dc* dc = DcOf(h);
  if (!dc || !out) return FALSE;
  *out = {dc->window_org.x(), dc->window_org.y()};
  return TRUE;
}

int SaveDC(HDC h) {
  Dc* dc = DcOf(h);
  if (!dc) return 0;
  dc->saved.push_back({dc->pen_h, dc->brush_h, dc->font_h, dc->bitmap_h, dc->text, dc->bk, dc->bk_mode, dc->pos,
                       dc->origin, dc->viewport, dc->window_org, dc->clip, dc->has_user_clip, dc->user_clip});
  // The new depth doubles as the level that RestoreDC accepts, counted from 1.
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC h, int level) {
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  const int n = static_cast<int>(dc->saved.size());
  // With two states saved, -1 and 2 both give index 1, and 1 gives index 0. Level 0 gives -1 and
  // is refused.
  const int index = level < 0 ? n + level : level - 1;  // -1: the newest
  if (index < 0 || index >= n) return FALSE;
  // This must be a copy, because the resize below destroys the entry along with all newer ones.
  const Dc::Saved s = dc->saved[static_cast<std::size_t>(index)];
  dc->saved.resize(static_cast<std::size_t>(index));
  for (HGDIOBJ o : {s.pen_h, s.brush_h, s.font_h, s.bitmap_h})
    if (o) SelectObject(h, o);
  dc->text = s.text;
  dc->bk = s.bk;
  dc->bk_mode = s.bk_mode;
  dc->pos = s.pos;
  dc->origin = s.origin;
  dc->viewport = s.viewport;
  dc->window_org = s.window_org;
  dc->clip = s.clip;
  dc->has_user_clip = s.has_user_clip;
  dc->user_clip = s.user_clip;
  return TRUE;
}

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  if (w <= 0 || h <= 0 || planes != 1 || (bpp != 1 && bpp != 32)) return nullptr;
  auto o = std::make_unique<Object>();
  o->kind = Kind::kBitmap;
  o->bpp = static_cast<int>(bpp);
  o->image = QImage(w, h, QImage::Format_RGB32);
  // QImage leaves its pixels uninitialised; the fill makes a bitmap without `bits` black.
  o->image.fill(Qt::black);
  if (bits) {
    const auto* in = static_cast<const std::uint8_t*>(bits);
    if (bpp == 1) {
      const int stride = ((w + 15) / 16) * 2;  // rows padded to 16 bits
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // The highest bit is the leftmost pixel: 0xA0 sets pixels 0 and 2 of its row.
          const bool set = (in[y * stride + x / 8] >> (7 - x % 8)) & 1;
          o->image.setPixel(x, y, set ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    } else {
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(o->image.scanLine(y));
        for (int x = 0; x < w; ++x) {
          // Source bytes run blue, green, red, unused, so 30 20 10 00 (hex) becomes 0x102030.
          const std::uint8_t* px = in + (static_cast<std::size_t>(y) * w + x) * 4;
          row[x] = qRgb(px[2], px[1], px[0]);
        }
      }
    }
  }
  return static_cast<HBITMAP>(Add(std::move(o)));
}
