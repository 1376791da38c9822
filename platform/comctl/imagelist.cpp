// Image lists: equally sized images kept as ARGB, drawn through a premultiplied DIB section and
// AlphaBlend, so masked pixels show what lies below.
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/comctl/comctl.h"

// Holds same-sized pictures as straight-alpha ARGB cells and blends them into device contexts. A
// list enters the mutex-guarded live set when created and leaves it before being freed, and the
// entry points look a handle up there before reading its fields. Bitmaps come in as horizontal
// strips, which one cutting routine splits into cells while applying a mask bitmap or a key
// colour. Drawing works on a copy of a cell, applying state and style effects before
// premultiplying it for the final blend. The lock covers only the live set, not the fields or
// pictures of a list.
struct _IMAGELIST {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  int grow = 1;
  COLORREF bk = CLR_NONE;
  std::vector<QImage> images;
};

namespace {

// Never destroyed: a list may be let go by an object that outlives this file's statics (a
// panel kept for the life of the process, say).
std::mutex& Mu() {
  static auto* m = new std::mutex;
  return *m;
}
std::set<HIMAGELIST>& Live() {
  static auto* s = new std::set<HIMAGELIST>;
  return *s;
}
// Looks the pointer up without reading through it, so null or an unregistered address just gives
// false. The lock is released on return.
bool Valid(HIMAGELIST l) {
  std::lock_guard lock(Mu());
  return l && Live().count(l) != 0;
}

// Bit 0 is ILC_MASK and is stripped before comparing: ILC_COLOR32 | ILC_MASK is 0x21, and 0x21 &
// 0xFE is 0x20, which still matches.
bool KeepsAlpha(const _IMAGELIST* l) { return (l->flags & 0xFE) == ILC_COLOR32; }

QImage Blank(const _IMAGELIST* l) {
  QImage img(l->cx, l->cy, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

// Cuts a source strip into images; `transparent(x, y, pixel)` says which pixels the mask drops.
template <class Pred>
std::vector<QImage> Cut(const _IMAGELIST* l, HBITMAP bmp, Pred transparent) {
  std::vector<QImage> out;
  QImage src = gdi::ImageOf(bmp);
  if (src.isNull() || src.width() < l->cx) return out;
  // Must be read before the conversion below, because ARGB32 always reports an alpha channel.
  const bool alpha = KeepsAlpha(l) && src.hasAlphaChannel();
  src = src.convertToFormat(QImage::Format_ARGB32);
  // Whole cells only: a strip 50 pixels wide with cx 16 gives 3 images, and the last 2 columns are
  // dropped.
  const int n = src.width() / l->cx;
  for (int k = 0; k < n; ++k) {
    QImage img = Blank(l);
    // A strip shorter than cy leaves the lower rows of the cell transparent; a taller one is
    // cropped.
    for (int y = 0; y < std::min(l->cy, src.height()); ++y)
      for (int x = 0; x < l->cx; ++x) {
        QRgb p = src.pixel(k * l->cx + x, y);
        // Without usable source alpha the pixel is made opaque, so only the mask can clear it.
        if (!alpha) p = qRgba(qRed(p), qGreen(p), qBlue(p), 255);
        if ((l->flags & ILC_MASK) && transparent(k * l->cx + x, y, p)) p = qRgba(0, 0, 0, 0);
        img.setPixel(x, y, p);
      }
    out.push_back(img);
  }
  return out;
}

std::vector<QImage> CutWithMask(const _IMAGELIST* l, HBITMAP image, HBITMAP mask) {
  QImage m = mask ? gdi::ImageOf(mask).convertToFormat(QImage::Format_RGB32) : QImage();
  return Cut(l, image, [&](int x, int y, QRgb) {
    // Without a mask, or beyond the edge of a smaller one, pixels are kept.
    if (m.isNull() || x >= m.width() || y >= m.height()) return false;
    return (m.pixel(x, y) & 0xFFFFFF) != 0;  // set mask bits are transparent
  });
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new _IMAGELIST;
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  l->grow = std::max(grow, 1);
  l->images.reserve(static_cast<std::size_t>(std::max(initial, 0)));
  std::lock_guard lock(Mu());
  // Registered only once its fields are filled in, since from here on Valid accepts the handle.
  Live().insert(l);
  return l;
}

BOOL ImageList_Destroy(HIMAGELIST l) {
  {
    std::lock_guard lock(Mu());
    // The erase decides who frees the list: when two calls race on one handle, only one sees a
    // non-zero count and goes on to delete.
    if (!l || Live().erase(l) == 0) return FALSE;
  }
  delete l;
  return TRUE;
}

int ImageList_Add(HIMAGELIST l, HBITMAP image, HBITMAP mask) {
  if (!Valid(l)) return -1;
  auto imgs = CutWithMask(l, image, mask);
  if (imgs.empty()) return -1;
  const int first = static_cast<int>(l->images.size());
  l->images.insert(l->images.end(), imgs.begin(), imgs.end());
  return first;
}

int ImageList_AddMasked(HIMAGELIST l, HBITMAP image, COLORREF mask) {
  if (!Valid(l)) return -1;
  // COLORREF keeps red in the low byte and QRgb keeps it in the third, so the key is rebuilt:
  // 0x000000FF becomes 0xFFFF0000. The comparison ignores the alpha byte.
  const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
  auto imgs = Cut(l, image, [&](int, int, QRgb p) { return (p & 0xFFFFFF) == (key & 0xFFFFFF); });
  if (imgs.empty()) return -1;
  const int first = static_cast<int>(l->images.size());
  l->images.insert(l->images.end(), imgs.begin(), imgs.end());
  return first;
}

BOOL ImageList_Replace(HIMAGELIST l, int i, HBITMAP image, HBITMAP mask) {
  if (!Valid(l) || i < 0 || i >= static_cast<int>(l->images.size())) return FALSE;
  auto imgs = CutWithMask(l, image, mask);
  if (imgs.empty()) return FALSE;
  // Only the first cell of the strip is used, however wide the bitmap is.
  l->images[static_cast<std::size_t>(i)] = imgs.front();
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST l, int i) {
  if (!Valid(l)) return FALSE;
  if (i == -1) {
    l->images.clear();
    return TRUE;
  }
  if (i < 0 || i >= static_cast<int>(l->images.size())) return FALSE;
  // Later images move down by one: after removing 1 from a list of four, old 2 and 3 become 1 and
  // 2.
  l->images.erase(l->images.begin() + i);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST l) { return Valid(l) ? static_cast<int>(l->images.size()) : 0; }

BOOL ImageList_SetImageCount(HIMAGELIST l, UINT count) {
  if (!Valid(l)) return FALSE;
  // Growing appends transparent cells; shrinking drops images from the end.
  l->images.resize(count, Blank(l));
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST l, int* cx, int* cy) {
  if (!Valid(l) || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST l, int cx, int cy) {
  if (!Valid(l) || cx <= 0 || cy <= 0) return FALSE;
  l->cx = cx;
  l->cy = cy;
  // The stored images have the old size, and every cell must match cx by cy, so they are dropped
  // and the caller has to add them again.
  l->images.clear();
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST l, COLORREF bk) {
  if (!Valid(l)) return CLR_NONE;
  COLORREF old = l->bk;
  l->bk = bk;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST l) { return Valid(l) ? l->bk : CLR_NONE; }

namespace {
BOOL DrawImage(HIMAGELIST l, int i, HDC dc, int x, int y, UINT style, DWORD state, DWORD opacity) {
  if (!Valid(l) || !dc || i < 0 || i >= static_cast<int>(l->images.size())) return FALSE;
  QImage img = l->images[static_cast<std::size_t>(i)].convertToFormat(QImage::Format_ARGB32);
  if (state & (ILS_SATURATE | ILS_ALPHA)) {
    // Opacity above 255 is capped. It scales the existing alpha: alpha 200 with opacity 128 gives
    // 200 * 128 / 255 = 100.
    const int keep = (state & ILS_ALPHA) ? static_cast<int>(std::min<DWORD>(opacity, 255)) : 255;
    for (int yy = 0; yy < img.height(); ++yy)
      for (int xx = 0; xx < img.width(); ++xx) {
        const QRgb p = img.pixel(xx, yy);
        // -1 marks "no grey", since 0 is a valid grey level.
        const int grey = (state & ILS_SATURATE) ? qGray(p) : -1;
        img.setPixel(xx, yy, qRgba(grey >= 0 ? grey : qRed(p), grey >= 0 ? grey : qGreen(p),
                                   grey >= 0 ? grey : qBlue(p), qAlpha(p) * keep / 255));
      }
  }
  if (style & ILD_MASK) {
    for (int yy = 0; yy < img.height(); ++yy)
      for (int xx = 0; xx < img.width(); ++xx)
        img.setPixel(xx, yy, qAlpha(img.pixel(xx, yy)) ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
  } else {
    // The background colour is laid under the image here, which makes the cell fully opaque before
    // any highlight tint.
    if (!(style & ILD_TRANSPARENT) && l->bk != CLR_NONE) {
      QImage under(img.size(), QImage::Format_ARGB32);
      under.fill(qRgb(GetRValue(l->bk), GetGValue(l->bk), GetBValue(l->bk)));
      QPainter p(&under);
      p.drawImage(0, 0, img);
      p.end();
      img = under;
    }
    if (style & (ILD_BLEND50 | ILD_BLEND25)) {
      const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
      for (int yy = 0; yy < img.height(); ++yy)
        for (int xx = 0; xx < img.width(); ++xx) {
          QRgb p = img.pixel(xx, yy);
          // Fully transparent pixels stay untinted, so the highlight follows the shape of the
          // image.
          if (!qAlpha(p)) continue;
          img.setPixel(xx, yy,
                       qRgba((qRed(p) + GetRValue(hi)) / 2, (qGreen(p) + GetGValue(hi)) / 2,
                             (qBlue(p) + GetBValue(hi)) / 2, qAlpha(p)));
        }
    }
  }
  // AC_SRC_ALPHA expects colours already multiplied by alpha. This comes last because the steps
  // above compute with straight alpha.
  img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  BITMAPINFO bmi;
  bmi.bmiHeader.biWidth = img.width();
  bmi.bmiHeader.biHeight = -img.height();  // top-down rows, as the image holds them
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bmi, 0, &bits, nullptr, 0);
  if (!dib || !bits) return FALSE;
  for (int row = 0; row < img.height(); ++row)
    std::memcpy(static_cast<std::uint8_t*>(bits) + static_cast<std::size_t>(row) * img.width() * 4,
                img.constScanLine(row), static_cast<std::size_t>(img.width()) * 4);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, dib);
  BLENDFUNCTION bf;
  bf.AlphaFormat = AC_SRC_ALPHA;
  BOOL ok = AlphaBlend(dc, x, y, img.width(), img.height(), mem, 0, 0, img.width(), img.height(), bf);
  // The DIB must be out of the DC before DeleteObject, which fails on a bitmap that is still
  // selected.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  return ok;
}
}  // namespace

BOOL ImageList_Draw(HIMAGELIST l, int i, HDC dc, int x, int y, UINT style) {
  return DrawImage(l, i, dc, x, y, style, ILS_NORMAL, 255);
}

BOOL ImageList_DrawIndirect(IMAGELISTDRAWPARAMS* p) {
  if (!p) return FALSE;
  // Frame serves as the opacity and has an effect only when fState contains ILS_ALPHA.
  return DrawImage(p->himl, p->i, p->hdcDst, p->x, p->y, p->fStyle, p->fState, p->Frame);
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST l) {
  if (!Valid(l)) return nullptr;
  // Create takes the mutex itself, and it is not recursive, so this call must not be made with the
  // lock held.
  HIMAGELIST copy = ImageList_Create(l->cx, l->cy, l->flags, 0, l->grow);
  copy->bk = l->bk;
  copy->images = l->images;
  return copy;
}

namespace platform::comctl {

QImage ImageListImage(HIMAGELIST l, int i) {
  if (!Valid(l) || i < 0 || i >= static_cast<int>(l->images.size())) return {};
  return l->images[static_cast<std::size_t>(i)];
}

// Counts the lists that are alive, not the images in them.
std::size_t ImageListCount() {
  std::lock_guard lock(Mu());
  return Live().size();
}

}  // namespace platform::comctl
