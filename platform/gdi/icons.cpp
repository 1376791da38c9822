// Icons over the bitmap objects: an icon is a top-down 32-bit DIB section holding premultiplied
// colour and alpha, drawn with AlphaBlend, so it composites like the platform's icons and is
// counted with the other GDI objects.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include <QFont>
#include <QPainter>
#include <QPolygonF>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal.h"
#include "platform/winapi/internal/modules.h"

namespace {

// Builds icons from images, module resources or bitmap pairs, and draws and destroys them. Each
// way of making one ends in IconFromImage, which creates the DIB section and enters its handle in
// the Icons() set; that set tells icons from plain bitmaps. IconSize and DrawIconEx accept only
// handles found there, and DestroyIcon takes a handle out before deleting the bitmap. Mu() guards
// the set and is not recursive, so IsIcon and IconSize must not be called while it is held.
std::mutex& Mu() {
  static auto* m = new std::mutex;
  return *m;
}
// Allocated once and left alive at exit, as the mutex is, so that destroying an icon from a static
// destructor still finds them.
std::set<HICON>& Icons() {
  static auto* s = new std::set<HICON>;
  return *s;
}
bool IsIcon(HICON h) {
  std::lock_guard lock(Mu());
  return h && Icons().count(h) > 0;
}

}  // namespace

namespace gdi {

HICON IconFromImage(const QImage& image) {
  if (image.isNull() || image.width() > 4096 || image.height() > 4096) return nullptr;
  const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  BITMAPINFO bmi;
  bmi.bmiHeader.biWidth = src.width();
  bmi.bmiHeader.biHeight = -src.height();  // top-down: rows in image order
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bmi, 0, &bits, nullptr, 0);
  if (!bmp || !bits) return nullptr;
  // A row of 32-bit pixels is a multiple of four bytes already (33 pixels take 132), so the DIB's
  // rows follow each other without padding.
  const auto row = static_cast<std::size_t>(src.width()) * 4;
  for (int y = 0; y < src.height(); ++y)
    std::memcpy(static_cast<std::uint8_t*>(bits) + row * static_cast<std::size_t>(y), src.constScanLine(y),
                row);
  auto icon = reinterpret_cast<HICON>(bmp);
  std::lock_guard lock(Mu());
  Icons().insert(icon);
  return icon;
}

SIZE IconSize(HICON h) {
  if (!IsIcon(h)) return SIZE{0, 0};
  BITMAP bm{};
  if (!GetObjectW(reinterpret_cast<HGDIOBJ>(h), sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

}  // namespace gdi

namespace {
// The system's icons by number (LoadIconW without a module): application, error (hand),
// question, warning (exclamation) and information (asterisk).
constexpr std::uintptr_t kIdiApplication = 32512, kIdiError = 32513, kIdiQuestion = 32514, kIdiWarning = 32515,
                         kIdiInformation = 32516;

// The signs of message boxes, 32 x 32: a red disc with a cross (error), a blue disc with a
// question mark or an "i", a yellow triangle with an exclamation mark (warning).
HICON SystemIcon(std::uintptr_t id) {
  if (id < kIdiApplication || id > kIdiInformation) return nullptr;
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(22);
  p.setFont(font);
  const QRectF box(1, 1, 30, 30);
  if (id == kIdiWarning) {
    QPolygonF triangle;
    triangle << QPointF(16, 1.5) << QPointF(30.5, 29.5) << QPointF(1.5, 29.5);
    p.setPen(QPen(QColor(120, 90, 0), 1));
    p.setBrush(QColor(250, 200, 30));
    p.drawPolygon(triangle);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 7, 32, 24), Qt::AlignCenter, QStringLiteral("!"));
  } else {
    const QColor fill = id == kIdiError ? QColor(210, 40, 40) : id == kIdiApplication ? QColor(120, 120, 120) : QColor(40, 100, 210);
    p.setPen(QPen(fill.darker(130), 1));
    p.setBrush(fill);
    p.drawEllipse(box);
    p.setPen(Qt::white);
    // The application icon has no sign: its grey disc stays empty.
    const QString sign = id == kIdiError ? QStringLiteral("\u00D7") : id == kIdiQuestion ? QStringLiteral("?")
                                        : id == kIdiInformation ? QStringLiteral("i") : QString();
    p.drawText(box, Qt::AlignCenter, sign);
  }
  // The painter must let go of img before IconFromImage reads it.
  p.end();
  return gdi::IconFromImage(img);
}
}  // namespace

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
  // Each call for a system icon draws and registers a new handle, which DestroyIcon frees.
  if (!module && IS_INTRESOURCE(name)) return SystemIcon(reinterpret_cast<std::uintptr_t>(name));
  const auto* e = platform::winapi::internal::FindEntry(module, name, RT_ICON);
  if (!e || e->data.empty()) return nullptr;
  QImage img;
  // The resource has to hold PNG data; bytes in another format give null.
  if (!img.loadFromData(e->data.data(), static_cast<int>(e->data.size()), "PNG")) return nullptr;
  return gdi::IconFromImage(img);
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH bg, UINT flags) {
  const SIZE s = gdi::IconSize(icon);
  if (!dc || s.cx <= 0) return FALSE;
  if (cx <= 0) cx = s.cx;
  if (cy <= 0) cy = s.cy;
  if (bg) {
    RECT r{x, y, x + cx, y + cy};
    FillRect(dc, &r, bg);
  }
  // With neither the image nor the mask bit set, filling the background was the whole job and
  // counts as success.
  if (!(flags & DI_NORMAL)) return TRUE;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return FALSE;
  HGDIOBJ old = SelectObject(mem, reinterpret_cast<HGDIOBJ>(icon));
  BOOL ok;
  if ((flags & DI_NORMAL) == DI_IMAGE) {
    // The colours alone, without the transparency (and unscaled).
    ok = BitBlt(dc, x, y, std::min<int>(cx, s.cx), std::min<int>(cy, s.cy), mem, 0, 0, SRCCOPY);
  } else {
    BLENDFUNCTION blend;
    // 255 adds no transparency of its own, so the alpha of each premultiplied pixel alone decides
    // the blend.
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    ok = AlphaBlend(dc, x, y, cx, cy, mem, 0, 0, s.cx, s.cy, blend);
  }
  // Takes the icon's bitmap out of the memory DC before that DC is deleted, so the bitmap can be
  // selected again later.
  SelectObject(mem, old);
  DeleteDC(mem);
  return ok;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL DestroyIcon(HICON icon) {
  {
    std::lock_guard lock(Mu());
    // Taking the handle out first means that a second call for the same icon, or a call with a
    // plain bitmap, returns FALSE and deletes nothing.
    if (!icon || Icons().erase(icon) == 0) return FALSE;
  }
  return DeleteObject(reinterpret_cast<HGDIOBJ>(icon));
}

HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !info->hbmColor) return nullptr;
  QImage colour = gdi::ImageOf(info->hbmColor);
  if (colour.isNull()) return nullptr;
  QImage out = colour.convertToFormat(QImage::Format_ARGB32);
  // A 32-bit DIB section carries alpha in its bits; any non-zero alpha is used as it is.
  bool has_alpha = false;
  {
    std::lock_guard lock(gdi::internal::Mu());
    const gdi::internal::Object* o = gdi::internal::Obj(info->hbmColor);
    if (o && o->bpp == 32 && !o->dib.empty()) {
      for (int y = 0; y < out.height(); ++y) {
        // Image rows run from the top: in a bottom-up section 32 rows high, image row 0 is stored
        // row 31.
        const int src_row = o->bottom_up ? out.height() - 1 - y : y;
        const std::uint8_t* row = o->dib.data() + static_cast<std::size_t>(src_row) * o->stride;
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
          const std::uint8_t* px = row + x * 4;
          dst[x] = qRgba(px[2], px[1], px[0], px[3]);
          has_alpha = has_alpha || px[3] != 0;
        }
      }
    }
  }
  // Alpha bytes that are all zero count as absent, so the mask decides: its non-black pixels are
  // transparent, and pixels outside it or without a mask are opaque. Colour 0x123456 becomes
  // 0xFF123456 where it is opaque.
  if (!has_alpha) {
    const QImage mask = info->hbmMask ? gdi::ImageOf(info->hbmMask) : QImage();
    for (int y = 0; y < out.height(); ++y) {
      auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) {
        const bool transparent = mask.valid(x, y) && (mask.pixel(x, y) & 0xFFFFFF) != 0;
        dst[x] = (colour.pixel(x, y) & 0xFFFFFF) | (transparent ? 0u : 0xFF000000u);
      }
    }
  }
  return gdi::IconFromImage(out);
}
