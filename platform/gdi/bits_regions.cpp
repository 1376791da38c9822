// Device-independent bits in and out of bitmaps, regions, and bitmaps loaded as images.
#include <QFile>
#include <QImageReader>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/text.h"
#include "platform/gdi/internal.h"

using namespace gdi::internal;

namespace {

// One scan line of a DIB as the caller lays it out: ((w * bpp + 31) >> 5) * 4 bytes.
int Stride(int width, int bpp) { return ((width * bpp + 31) >> 5) * 4; }

// The image row of DIB scan line `line` (bottom-up when the height is positive).
int RowOf(int line, int height, bool bottom_up) { return bottom_up ? height - 1 - line : line; }

Object* Bitmap(HBITMAP h) {
  Object* o = Obj(h);
  return o && o->kind == Kind::kBitmap ? o : nullptr;
}

Object* Region(HRGN h) {
  Object* o = Obj(h);
  return o && o->kind == Kind::kRegion ? o : nullptr;
}

int TypeOf(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN NewRegion(QRegion r) {
  auto o = std::make_unique<Object>();
  o->kind = Kind::kRegion;
  o->region = std::move(r);
  return static_cast<HRGN>(Add(std::move(o)));
}

bool RegionBox(HRGN h, RECT* out) {
  std::lock_guard lock(Mu());
  Object* o = Region(h);
  if (!o || !out) return false;
  const QRect b = o->region.boundingRect();
  *out = o->region.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  return true;
}

void EraseWithDc(HWND h) {
  HDC dc = GetDC(h);
  SendMessageW(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  ReleaseDC(h, dc);
}

const bool g_box_reader = [] {
  platform::winapi::SetRegionBoxReader(&RegionBox);
  platform::winapi::SetEraser(&EraseWithDc);
  return true;
}();

}  // namespace

int GetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, BITMAPINFO* bmi, UINT) {
  std::lock_guard lock(Mu());
  Object* o = Bitmap(bmp);
  if (!o || !bmi) return 0;
  auto& h = bmi->bmiHeader;
  const int width = o->image.width(), height = o->image.height();
  if (!bits) {
    // Only the format: the bitmap's size, 32 bits unless the caller asked for 24.
    const bool top_down = h.biHeight < 0;
    if (h.biBitCount != 24) h.biBitCount = 32;
    h.biWidth = width;
    h.biHeight = top_down ? -height : height;
    h.biPlanes = 1;
    h.biCompression = 0;
    h.biSizeImage = static_cast<DWORD>(Stride(width, h.biBitCount)) * static_cast<DWORD>(height);
    return height;
  }
  if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != 0 || h.biWidth <= 0 || h.biHeight == 0)
    return 0;
  const int dib_height = std::abs(h.biHeight), stride = Stride(h.biWidth, h.biBitCount);
  const bool bottom_up = h.biHeight > 0;
  if (start >= static_cast<UINT>(dib_height)) return 0;
  const int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(dib_height) - start));
  SyncIn(o);
  const bool own_alpha = !o->dib.empty() && o->bpp == 32;  // a 32-bit DIB section keeps its fourth byte
  auto* out = static_cast<std::uint8_t*>(bits);
  for (int k = 0; k < count; ++k) {
    const int line = static_cast<int>(start) + k;
    const int row = RowOf(line, dib_height, bottom_up);
    std::uint8_t* dst = out + static_cast<std::size_t>(k) * stride;
    std::memset(dst, 0, static_cast<std::size_t>(stride));
    if (row >= height) continue;
    const std::uint8_t* raw =
        own_alpha ? o->dib.data() + static_cast<std::size_t>(RowOf(row, height, o->bottom_up)) * o->stride
                  : nullptr;
    for (int x = 0; x < std::min(width, static_cast<int>(h.biWidth)); ++x) {
      const QRgb p = o->image.pixel(x, row);
      std::uint8_t* px = dst + static_cast<std::size_t>(x) * (h.biBitCount / 8);
      px[0] = static_cast<std::uint8_t>(qBlue(p));
      px[1] = static_cast<std::uint8_t>(qGreen(p));
      px[2] = static_cast<std::uint8_t>(qRed(p));
      if (h.biBitCount == 32) px[3] = raw ? raw[x * 4 + 3] : 0;
    }
  }
  return count;
}

int SetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT) {
  std::lock_guard lock(Mu());
  Object* o = Bitmap(bmp);
  if (!o || !bmi || !bits) return 0;
  const auto& h = bmi->bmiHeader;
  if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != 0 || h.biWidth <= 0 || h.biHeight == 0)
    return 0;
  const int width = o->image.width(), height = o->image.height();
  const int dib_height = std::abs(h.biHeight), stride = Stride(h.biWidth, h.biBitCount);
  const bool bottom_up = h.biHeight > 0;
  if (start >= static_cast<UINT>(dib_height)) return 0;
  const int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(dib_height) - start));
  SyncIn(o);
  const auto* in = static_cast<const std::uint8_t*>(bits);
  for (int k = 0; k < count; ++k) {
    const int row = RowOf(static_cast<int>(start) + k, dib_height, bottom_up);
    if (row >= height) continue;
    const std::uint8_t* src = in + static_cast<std::size_t>(k) * stride;
    for (int x = 0; x < std::min(width, static_cast<int>(h.biWidth)); ++x) {
      const std::uint8_t* px = src + static_cast<std::size_t>(x) * (h.biBitCount / 8);
      o->image.setPixel(x, row, qRgb(px[2], px[1], px[0]));
    }
  }
  SyncOut(o);
  // A 32-bit DIB section takes the fourth byte as given.
  if (!o->dib.empty() && o->bpp == 32 && h.biBitCount == 32)
    for (int k = 0; k < count; ++k) {
      const int row = RowOf(static_cast<int>(start) + k, dib_height, bottom_up);
      if (row >= height) continue;
      std::uint8_t* raw =
          o->dib.data() + static_cast<std::size_t>(RowOf(row, height, o->bottom_up)) * o->stride;
      const std::uint8_t* src = in + static_cast<std::size_t>(k) * stride;
      for (int x = 0; x < std::min(width, static_cast<int>(h.biWidth)); ++x) raw[x * 4 + 3] = src[x * 4 + 3];
    }
  return count;
}

HRGN CreateRectRgn(int l, int t, int r, int b) {
  const QRect rect =
      QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r) - 1, std::max(t, b) - 1));
  return NewRegion(l == r || t == b ? QRegion() : QRegion(rect));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
  if (!points || count < 2 || (mode != ALTERNATE && mode != WINDING)) return nullptr;
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  return NewRegion(QRegion(polygon, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  std::lock_guard lock(Mu());
  Object *d = Region(dst), *ra = Region(a), *rb = Region(b);
  if (!d || !ra || (mode != RGN_COPY && !rb)) return RGNERROR;
  switch (mode) {
    case RGN_AND:
      d->region = ra->region.intersected(rb->region);
      break;
    case RGN_OR:
      d->region = ra->region.united(rb->region);
      break;
    case RGN_XOR:
      d->region = ra->region.xored(rb->region);
      break;
    case RGN_DIFF:
      d->region = ra->region.subtracted(rb->region);
      break;
    case RGN_COPY:
      d->region = ra->region;
      break;
    default:
      return RGNERROR;
  }
  return TypeOf(d->region);
}

// ---- Clip regions ----
// A DC's clip region is kept in target pixels (the region moved by the DC's origin), so it
// stays where it was selected.
int SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
  std::lock_guard lock(Mu());
  Dc* dc = DcOf(h);
  if (!dc) return RGNERROR;
  if (!rgn) {
    if (mode != RGN_COPY) return RGNERROR;
    dc->has_user_clip = false;  // no clip region: the whole surface again
    dc->user_clip = QRegion();
    return SIMPLEREGION;
  }
  Object* o = Region(rgn);
  if (!o) return RGNERROR;
  const QRegion in = o->region.translated(dc->origin);
  const QRegion all =
      dc->target ? QRegion(dc->target->rect()) : QRegion(QRect(-(1 << 20), -(1 << 20), 1 << 21, 1 << 21));
  const QRegion now = dc->has_user_clip ? dc->user_clip : all;
  switch (mode) {
    case RGN_COPY:
      dc->user_clip = in;
      break;
    case RGN_AND:
      dc->user_clip = now.intersected(in);
      break;
    case RGN_OR:
      dc->user_clip = now.united(in);
      break;
    case RGN_XOR:
      dc->user_clip = now.xored(in);
      break;
    case RGN_DIFF:
      dc->user_clip = now.subtracted(in);
      break;
    default:
      return RGNERROR;
  }
  dc->has_user_clip = true;
  return TypeOf(dc->user_clip);
}

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  HRGN rect = CreateRectRgn(l, t, r, b);
  const int type = ExtSelectClipRgn(h, rect, RGN_AND);
  DeleteObject(rect);
  return type;
}

int GetClipBox(HDC h, RECT* out) {
  std::lock_guard lock(Mu());
  Dc* dc = DcOf(h);
  if (!dc || !out) return RGNERROR;
  QRegion area = dc->target ? QRegion(dc->target->rect()) : QRegion();
  if (!dc->clip.isEmpty()) area &= dc->clip;
  if (dc->has_user_clip) area &= dc->user_clip;
  const QRect b = area.boundingRect().translated(-dc->origin);
  *out = area.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  return TypeOf(area);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  std::lock_guard lock(Mu());
  Object* o = Region(rgn);
  if (!o) return RGNERROR;
  o->region.translate(dx, dy);
  return TypeOf(o->region);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  std::lock_guard lock(Mu());
  Object* o = Region(rgn);
  return o && o->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, RECT* out) {
  if (!RegionBox(rgn, out)) return RGNERROR;
  std::lock_guard lock(Mu());
  return TypeOf(Region(rgn)->region);
}

namespace {
bool Fill(HDC h, const QRegion& area, HBRUSH brush) {
  Dc* dc = DcOf(h);
  Object* b = Obj(brush);
  if (!dc || !b) return false;
  if (b->null || FillDirect(dc, area.begin(), area.end(), b->color)) return true;
  if (auto p = Painter(dc)) {
    for (const QRect& r : area) p->fillRect(r, Color(b->color));
    p.reset();
    Finish(dc);
  }
  return true;
}
}  // namespace

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  QRegion area;
  {
    std::lock_guard lock(Mu());
    Object* o = Region(rgn);
    if (!o) return FALSE;
    area = o->region;
  }
  return Fill(dc, area, brush) ? TRUE : FALSE;
}

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h) {
  if (w <= 0 || h <= 0) return FALSE;
  QRegion area;
  {
    std::lock_guard lock(Mu());
    Object* o = Region(rgn);
    if (!o) return FALSE;
    area = o->region;
  }
  // The border is the part of the region within w (across) and h (down) of its outside.
  const QRegion inner = area.intersected(area.translated(w, 0))
                            .intersected(area.translated(-w, 0))
                            .intersected(area.translated(0, h))
                            .intersected(area.translated(0, -h));
  return Fill(dc, area.subtracted(inner), brush) ? TRUE : FALSE;
}

namespace gdi::internal {

bool DeclaredPixelsPresent(QImageReader& reader) {
  if (reader.format() != "bmp") return true;
  QIODevice* device = reader.device();
  if (!device) return false;
  if (device->isSequential()) return true;  // its size is not known before it is read
  // The reader may have read the headers already; they are read again from the start of the
  // device (where every picture read here starts) and the reader's place is kept.
  const qint64 place = device->pos();
  if (!device->seek(0)) return false;
  const QByteArray head = device->peek(14 + 40);
  const qint64 size = device->size();
  if (!device->seek(place)) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(head.constData());
  auto le = [&](int at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
  };
  if (head.size() < 14 + 12 || b[0] != 'B' || b[1] != 'M') return false;
  const std::uint32_t offset = le(10, 4), header = le(14, 4);
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0, compression = 0, image_bytes = 0;
  if (header == 12) {  // the core header: 16-bit sizes, never compressed
    width = le(18, 2);
    height = le(20, 2);
    bits = le(24, 2);
  } else {
    if (header < 16 || head.size() < 14 + 16) return false;
    width = static_cast<std::int32_t>(le(18, 4));
    height = static_cast<std::int32_t>(le(22, 4));
    bits = le(28, 2);
    if (header >= 20 && head.size() >= 14 + 20) compression = le(30, 4);
    if (header >= 24 && head.size() >= 14 + 24) image_bytes = le(34, 4);
  }
  // The pixels start at the offset the file gives, and never inside the headers.
  const std::int64_t start = std::max<std::int64_t>(offset, std::int64_t{14} + header);
  const std::int64_t available = size - start;
  if (available < 0) return false;
  if (compression == 1 || compression == 2) {
    // Run-length coded: a run can stand for many pixels, so only the coded size can be held
    // against the file.
    return image_bytes <= available;
  }
  if (compression != 0 && compression != 3 && compression != 6) return true;  // not decoded here
  if (bits == 0 || bits > 32) return false;
  // Rows of whole 32-bit words, as many as the height says either way up.
  const std::int64_t stride = (std::abs(width) * bits + 31) / 32 * 4;
  const std::int64_t rows = std::abs(height);
  return rows == 0 || stride <= available / rows;
}

bool ReadBoundedImage(QImageReader& reader, QImage* out) {
  // The allocation limit holds a reader that cannot tell the size before decoding (at eight
  // bytes a pixel, as sixteen-bit channels decode).
  reader.setAllocationLimit(static_cast<int>(kMaxImagePixels * 8 >> 20));
  const QSize declared = reader.size();
  if (declared.isValid() && !ImageSizeOk(declared.width(), declared.height())) return false;
  if (!DeclaredPixelsPresent(reader)) return false;
  QImage image = std::move(*out);  // the reader decodes into it when size and format match
  if (!reader.read(&image) || !ImageSizeOk(image.width(), image.height())) return false;
  *out = std::move(image);
  return true;
}

namespace {

// Released picture buffers kept for the next picture of the same size. Only large ones: below
// the allocator's reuse limit it keeps and reuses freed memory by itself.
class PictureBuffers {
 public:
  static constexpr std::size_t kLeast = std::size_t{4} << 20, kKeepBytes = std::size_t{160} << 20;
  static constexpr std::size_t kKeepCount = 4;
  static constexpr std::size_t kHeader = 64;  // the size of the block, before the pixels

  static PictureBuffers& Get() {
    static auto* buffers = new PictureBuffers;  // never destroyed: pictures may outlive statics
    return *buffers;
  }

  uchar* Take(std::size_t bytes) {
    {
      std::lock_guard lock(mu_);
      for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if (SizeOf(*it) == bytes) {
          uchar* block = *it;
          spare_.erase(it);
          kept_bytes_ -= bytes;
          return block + kHeader;
        }
    }
    // aligned_alloc takes whole multiples of the alignment
    auto* block = static_cast<uchar*>(std::aligned_alloc(kHeader, kHeader + (bytes + kHeader - 1) / kHeader * kHeader));
    if (!block) return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    return block + kHeader;
  }

  static void Release(void* pixels) {
    uchar* block = static_cast<uchar*>(pixels) - kHeader;
    PictureBuffers& self = Get();
    const std::size_t bytes = SizeOf(block);
    {
      std::lock_guard lock(self.mu_);
      if (self.spare_.size() < kKeepCount && self.kept_bytes_ + bytes <= kKeepBytes) {
        self.spare_.push_back(block);
        self.kept_bytes_ += bytes;
        return;
      }
    }
    std::free(block);
  }

  std::size_t Kept() {
    std::lock_guard lock(mu_);
    return spare_.size();
  }

 private:
  static std::size_t SizeOf(const uchar* block) {
    std::size_t bytes;
    std::memcpy(&bytes, block, sizeof bytes);
    return bytes;
  }
  std::mutex mu_;
  std::vector<uchar*> spare_;
  std::size_t kept_bytes_ = 0;
};

}  // namespace

QImage NewPicture(int width, int height, QImage::Format format) {
  if (width <= 0 || height <= 0 || !ImageSizeOk(width, height)) return QImage();
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  if (bytes < PictureBuffers::kLeast) return QImage(width, height, format);
  uchar* pixels = PictureBuffers::Get().Take(bytes);
  if (!pixels) return QImage();
  return QImage(pixels, width, height, static_cast<qsizetype>(stride), format, &PictureBuffers::Release, pixels);
}

std::size_t KeptPictureBuffers() { return PictureBuffers::Get().Kept(); }

}  // namespace gdi::internal

HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT) {
  const auto source = static_cast<HBITMAP>(image);
  BITMAP info{};
  if (type != IMAGE_BITMAP || !source || !GetObjectW(source, sizeof info, &info) || info.bmWidth <= 0 ||
      info.bmHeight <= 0)
    return nullptr;
  const int w = cx ? cx : info.bmWidth, h = cy ? cy : info.bmHeight;
  if (w <= 0 || h <= 0) return nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP copy = CreateCompatibleBitmap(screen, w, h);
  if (copy) {
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, copy);
    if (w == info.bmWidth && h == info.bmHeight)
      BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY);
    else
      StretchBlt(to, 0, 0, w, h, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
  }
  ReleaseDC(nullptr, screen);
  return copy;
}

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name) return nullptr;
  if (type == IMAGE_ICON) {
    // Resource icons come in the size they were packed in; a file's image keeps its alpha and is
    // scaled to cx x cy when asked (a zero extent keeps the image's).
    if (!(flags & LR_LOADFROMFILE)) return LoadIconW(module, name);
    if (IS_INTRESOURCE(name)) return nullptr;
    QImageReader reader(QString::fromStdWString(name));
    QImage image;
    if (!ReadBoundedImage(reader, &image)) return nullptr;
    if (cx || cy) {
      const int w = cx ? cx : image.width(), h = cy ? cy : image.height();
      if (!ImageSizeOk(w, h)) return nullptr;
      image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return gdi::IconFromImage(image);
  }
  if (type != IMAGE_BITMAP) return nullptr;
  HBITMAP bmp = nullptr;
  if (flags & LR_LOADFROMFILE) {
    if (IS_INTRESOURCE(name)) return nullptr;
    QFile file(QString::fromStdWString(name));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray data = file.readAll();
    bmp = gdi::BitmapFromPng(reinterpret_cast<const std::uint8_t*>(data.constData()),
                             static_cast<std::size_t>(data.size()), 0xFFFFFF);
  } else {
    bmp = LoadBitmapW(module, name);
  }
  if (!bmp || (cx == 0 && cy == 0)) return bmp;
  // Asked for another size: the picture scaled to it (a zero extent keeps the image's), in a
  // 24-bit bitmap of that size as the loaded one is.
  const QImage image = gdi::ImageOf(bmp);
  const int w = cx ? cx : image.width(), h = cy ? cy : image.height();
  if (w == image.width() && h == image.height()) return bmp;
  DeleteObject(bmp);
  if (!ImageSizeOk(w, h)) return nullptr;
  const QImage scaled = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  BITMAPINFO bmi;
  bmi.bmiHeader.biWidth = w;
  bmi.bmiHeader.biHeight = h;
  bmi.bmiHeader.biBitCount = 24;
  HBITMAP out = CreateDIBSection(nullptr, &bmi, 0, nullptr, nullptr, 0);
  if (!out) return nullptr;
  std::lock_guard lock(Mu());
  Object* o = Bitmap(out);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) o->image.setPixel(x, y, scaled.pixel(x, y) | 0xFF000000u);
  SyncOut(o);
  return out;
}
