// Internal tables of the drawing layer.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/gdi.h"

class QImageReader;

namespace gdi::internal {

/// The most pixels a picture read from a file or bytes may have (8192 x 4096, which holds an 8K
/// screen; 128 MB as 32-bit pixels), and the most a picture is scaled to: beyond it a picture is
/// refused, never decoded or made, so a few dozen bytes declaring a vast picture cost nothing.
inline constexpr qint64 kMaxImagePixels = qint64{1} << 25;
inline bool ImageSizeOk(qint64 w, qint64 h) { return w > 0 && h > 0 && w * h <= kMaxImagePixels; }
/// Reads reader's next image; false when it does not decode or is beyond kMaxImagePixels, which
/// the size the file declares shows before any pixel is decoded. When *out already has the size
/// and format the reader decodes to, the pixels are decoded straight into its buffer.
bool ReadBoundedImage(QImageReader& reader, QImage* out);
/// Whether the reader's next image, when it is a BMP, has the pixel bytes its header declares:
/// the reader would fill what is missing, so a few dozen bytes could make it decode (and
/// allocate) a picture of millions of pixels. True for any other format.
bool DeclaredPixelsPresent(QImageReader& reader);
/// A 32-bit picture (Format_RGB32 or Format_ARGB32) whose pixels are not set yet. A large one
/// takes the buffer of a picture of the same size released before where there is one: above the
/// allocator's reuse limit each fresh buffer is mapped and faulted page by page.
QImage NewPicture(int width, int height, QImage::Format format);
/// How many released buffers are kept for reuse now (for tests).
std::size_t KeptPictureBuffers();
/// A 24-bit bitmap of image composited onto bg: c' = (c * a + bg * (255 - a) + 127) / 255.
HBITMAP CompositedBitmap(const QImage& image, COLORREF bg);

enum class Kind { kPen, kBrush, kFont, kBitmap, kRegion };

struct Object {
  Kind kind;
  bool stock = false;
  int selected = 0;  // DCs that hold it
  // Pen and brush.
  int style = 0;
  int width = 1;
  COLORREF color = 0;
  bool null = false;
  // Pattern brush: the tile (empty for a solid brush) and whether it came from a 1-bit bitmap.
  QImage pattern;
  bool pattern_mono = false;
  // Font.
  LOGFONTW lf;
  // Bitmap: the image, and for a DIB section the caller's bits.
  QImage image;
  std::vector<std::uint8_t> dib;
  int bpp = 32;
  bool bottom_up = false;
  int stride = 0;
  // Region: the pixels it holds (right and bottom edges exclusive, as rectangles).
  QRegion region;
};

struct Dc {
  HWND window = nullptr;
  QImage* target = nullptr;  // null: drawing is discarded
  QPoint origin;             // device position of logical (0, 0)
  QRect clip;                // device clip (empty: whole target)
  bool has_user_clip = false;
  QRegion user_clip;  // the selected clip region, in target pixels
  Object* pen = nullptr;
  Object* brush = nullptr;
  Object* font = nullptr;
  Object* bitmap = nullptr;  // memory DCs
  HGDIOBJ pen_h = nullptr, brush_h = nullptr, font_h = nullptr, bitmap_h = nullptr;
  COLORREF text = 0;
  COLORREF bk = 0xFFFFFF;
  int bk_mode = OPAQUE;
  QPoint pos;
  // Viewport and window origins; `origin` already includes viewport - window.
  QPoint viewport;
  QPoint window_org;
  // SaveDC's states, the newest last.
  struct Saved {
    HGDIOBJ pen_h, brush_h, font_h, bitmap_h;
    COLORREF text, bk;
    int bk_mode;
    QPoint pos, origin, viewport, window_org;
    QRect clip;
    bool has_user_clip;
    QRegion user_clip;
  };
  std::vector<Saved> saved;
};

std::recursive_mutex& Mu();
Object* Obj(HGDIOBJ h);
/// Enters an object into the table and gives its handle.
HGDIOBJ Add(std::unique_ptr<Object> o);
Dc* DcOf(HDC h);
QColor Color(COLORREF c);
COLORREF Ref(QRgb c);
/// Copies a bottom-up DIB section's bits into its image (before drawing) or back (after).
void SyncIn(Object* bmp);
void SyncOut(Object* bmp);
/// Gives a painter back: deletes it, or restores the shared painter of a rendered surface.
struct PainterRelease {
  bool shared = false;
  void operator()(QPainter* p) const;
};
using PainterPtr = std::unique_ptr<QPainter, PainterRelease>;
/// A painter on the DC's target with its origin and clip, or nothing when drawing is discarded.
/// While a surface is being rendered, its one painter is lent out (saved and restored), so a
/// repaint of many windows does not begin a painter per primitive.
PainterPtr Painter(Dc* dc);
/// Lends `painter` for every DC that draws into `image` until the scope ends (this thread).
class SharedPainterScope {
 public:
  SharedPainterScope(QImage* image, QPainter* painter);
  ~SharedPainterScope();
  SharedPainterScope(const SharedPainterScope&) = delete;
  SharedPainterScope& operator=(const SharedPainterScope&) = delete;

 private:
  QImage* image_;
  QPainter* previous_;
};
void Finish(Dc* dc);
/// Fills rectangles (logical units) of one colour straight into the DC's pixels, clipped as a
/// painter would clip them; false, with nothing drawn, when the target's format or a clip of
/// several rectangles needs a painter.
bool FillDirect(Dc* dc, const QRect* begin, const QRect* end, COLORREF color);
/// The painter lent for `image` on this thread (in its base state), or null.
QPainter* SharedPainter(const QImage* image);
QFont FontOf(const Dc* dc);
/// The identity of the font FontOf gives for the DC (its size and style), for caches.
int FontKeyOf(const Dc* dc);
/// Surfaces being rendered: a window's client origin and clip in the image, and its window
/// rectangle's (for GetWindowDC).
void SetRenderTarget(HWND h, QImage* image, QPoint client_origin, QRect clip, QPoint window_origin,
                     QRect window_clip);
void ClearRenderTarget(HWND h);
/// The kept surface of a top-level window (presenter): drawn into outside painting too.
struct LiveSurface {
  QImage image;
  bool touched = false;          // drawn into since the presenter last looked
  std::uint64_t serial = 0;      // the window core's visual serial at the last repaint
};
std::map<HWND, LiveSurface>& Lives();

}  // namespace gdi::internal
