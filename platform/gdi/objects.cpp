// GDI objects and device contexts, primitives and blits over QImage.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/gdi/internal.h"

namespace gdi::internal {

namespace {
// Hashed by handle: every drawing call looks up its DC and objects.
std::unordered_map<std::uintptr_t, std::unique_ptr<Object>>& Objects() {
  // The table is allocated once and not freed, so handles still resolve while other static objects
  // are destroyed at exit. Its values are owning pointers, so a rehash moves the pointer but not
  // the Object, and an Object* held by a DC stays valid until its entry is erased.
  static auto* m = new std::unordered_map<std::uintptr_t, std::unique_ptr<Object>>;
  return *m;
}
std::unordered_map<std::uintptr_t, std::unique_ptr<Dc>>& Dcs() {
  static auto* m = new std::unordered_map<std::uintptr_t, std::unique_ptr<Dc>>;
  return *m;
}
// One counter serves objects and DCs, so the same number cannot be live in both tables: the first
// handle made is 0x40000 and the next 0x40004, whatever their kinds. Add() and AddDc() advance it
// under Mu().
std::uintptr_t g_next = 0x40000;

// Where drawing for one window lands. The image is borrowed, so whoever registers it must keep it
// alive for as long as a DC may point at it. Origins and clips are in the image's pixels.
struct Target {
  QImage* image;
  QPoint origin;  // the client area's
  QRect clip;
  QPoint window_origin;  // the window rectangle's (GetWindowDC)
  QRect window_clip;
};
std::map<HWND, Target>& Targets() {
  static auto* m = new std::map<HWND, Target>;
  return *m;
}
}  // namespace

// The mutex has to be recursive: SelectObject(), for instance, holds it while calling DcOf() and
// Obj(), which lock it again on the same thread.
std::recursive_mutex& Mu() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

HGDIOBJ Add(std::unique_ptr<Object> o) {
  std::lock_guard lock(Mu());
  auto h = g_next;
  g_next += 4;
  Objects()[h] = std::move(o);
  return reinterpret_cast<HGDIOBJ>(h);
}

// Gives a borrowed pointer, or null for a handle that is not in the table, the null handle
// included. The lock ends on return, so a caller that needs the object to stay alive across
// several steps must hold Mu() itself.
Object* Obj(HGDIOBJ h) {
  std::lock_guard lock(Mu());
  auto it = Objects().find(reinterpret_cast<std::uintptr_t>(h));
  return it == Objects().end() ? nullptr : it->second.get();
}

Dc* DcOf(HDC h) {
  std::lock_guard lock(Mu());
  auto it = Dcs().find(reinterpret_cast<std::uintptr_t>(h));
  return it == Dcs().end() ? nullptr : it->second.get();
}

HDC AddDc(std::unique_ptr<Dc> dc) {
  std::lock_guard lock(Mu());
  auto h = g_next;
  g_next += 4;
  Dcs()[h] = std::move(dc);
  return reinterpret_cast<HDC>(h);
}

// Neither erase function locks. DeleteDC() and DeleteObject() hold Mu() from the lookup to the
// erase, so the entry cannot change between the two.
bool EraseDc(HDC h) { return Dcs().erase(reinterpret_cast<std::uintptr_t>(h)) > 0; }
bool EraseObj(HGDIOBJ h) { return Objects().erase(reinterpret_cast<std::uintptr_t>(h)) > 0; }
// Counts DCs plus the objects a caller created. Stock objects live as long as the process and
// would otherwise look like leaks. The caller holds Mu().
std::size_t CountLive() {
  std::size_t n = Dcs().size();
  for (auto& [k, o] : Objects()) n += o->stock ? 0 : 1;
  return n;
}

// A COLORREF keeps red in its low byte, while QRgb keeps blue there, so the two cannot be assigned
// to each other. RGB(0, 120, 215) is 0xD77800 as a COLORREF and 0xFF0078D7 as a QRgb.
QColor Color(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF Ref(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// A bottom-up DIB section exists twice: the bytes the caller writes to, and a top-down image that
// Qt draws on. This refreshes the image, flipping the rows: with 3 rows, image row 0 comes from
// stored row 2. It must run before drawing, because SyncOut() later copies the whole image back
// and would overwrite anything the caller had written directly. Top-down sections share one buffer
// and need no copy.
void SyncIn(Object* b) {
  if (!b || b->dib.empty() || !b->bottom_up) return;
  const int h = b->image.height();
  for (int y = 0; y < h; ++y)
    std::memcpy(b->image.scanLine(y), b->dib.data() + static_cast<std::size_t>(h - 1 - y) * b->stride,
                static_cast<std::size_t>(b->stride));
}

// The reverse copy, run after drawing so that the caller's bits pointer shows the new pixels.
// Bitmaps without DIB bytes return at once.
void SyncOut(Object* b) {
  if (!b || b->dib.empty() || !b->bottom_up) return;
  const int h = b->image.height();
  for (int y = 0; y < h; ++y)
    std::memcpy(b->dib.data() + static_cast<std::size_t>(h - 1 - y) * b->stride, b->image.constScanLine(y),
                static_cast<std::size_t>(b->stride));
}

namespace {
// The lent painter is kept per thread: a thread that was not lent one sees null here and opens its
// own painter.
thread_local QImage* t_shared_image = nullptr;
thread_local QPainter* t_shared_painter = nullptr;
}  // namespace

// A lent painter belongs to its lender, so releasing it just undoes the save() made in Painter().
// A private painter is deleted, which also ends painting on the image.
void PainterRelease::operator()(QPainter* p) const {
  if (shared)
    p->restore();
  else
    delete p;
}

// Remembers the pair that was in force and puts it back on destruction, so scopes can nest. They
// must end in the reverse order of their creation, as stack objects do.
SharedPainterScope::SharedPainterScope(QImage* image, QPainter* painter)
    : image_(t_shared_image), previous_(t_shared_painter) {
  t_shared_image = image;
  t_shared_painter = painter;
}

SharedPainterScope::~SharedPainterScope() {
  t_shared_image = image_;
  t_shared_painter = previous_;
}

// Gives a painter set up for the DC's clip and origin, or null when there is nothing to draw on,
// so callers must test it. They must also release it before calling Finish(), so that painting is
// over when the pixels are copied out.
PainterPtr Painter(Dc* dc) {
  if (!dc || !dc->target || dc->target->isNull()) return nullptr;
  SyncIn(dc->bitmap);
  // Qt allows one active painter on an image at a time, so while one is lent for this image it has
  // to be reused. The save() here pairs with the restore() in PainterRelease.
  if (dc->target == t_shared_image && t_shared_painter) {
    QPainter* p = t_shared_painter;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    if (!dc->clip.isEmpty())
      p->setClipRect(dc->clip);
    else
      p->setClipping(false);
    if (dc->has_user_clip) p->setClipRegion(dc->user_clip, Qt::IntersectClip);
    p->translate(dc->origin);
    return PainterPtr(p, PainterRelease{true});
  }
  PainterPtr p(new QPainter(dc->target), PainterRelease{false});
  p->setRenderHint(QPainter::Antialiasing, false);
  // The clips are in the target's pixels, so they are set before the translation. With origin (10,
  // 20), a clip starting at (10, 20) would land at (20, 40) if it were set afterwards. An empty
  // clip rectangle means no clip at all.
  if (!dc->clip.isEmpty()) p->setClipRect(dc->clip);
  if (dc->has_user_clip) p->setClipRegion(dc->user_clip, Qt::IntersectClip);
  p->translate(dc->origin);
  return p;
}

QPainter* SharedPainter(const QImage* image) { return image == t_shared_image ? t_shared_painter : nullptr; }

// Fills rectangles by writing the pixels directly, without the cost of a painter. True means the
// call is finished, including the case where the DC has no target. False means nothing was drawn
// and the caller must go through Painter().
bool FillDirect(Dc* dc, const QRect* begin, const QRect* end, COLORREF color) {
  if (!dc || !dc->target || dc->target->isNull()) return true;  // drawing is discarded
  QImage* image = dc->target;
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return false;
  // A lent painter may hold the pixels in its own state; it draws them itself.
  if (image == t_shared_image && t_shared_painter) return false;
  QRect bound = image->rect();
  if (!dc->clip.isEmpty()) bound &= dc->clip;
  // A clip of several rectangles cuts each fill into pieces: the painter does that.
  if (dc->has_user_clip) {
    if (dc->user_clip.rectCount() > 1) return false;
    // An empty user clip region has an empty bounding rectangle, so the bound becomes empty and
    // the loop below paints nothing.
    bound &= dc->user_clip.boundingRect();
  }
  SyncIn(dc->bitmap);
  const QRgb pixel = 0xFF000000u | (static_cast<QRgb>(GetRValue(color)) << 16) |
                     (static_cast<QRgb>(GetGValue(color)) << 8) | GetBValue(color);
  for (const QRect* r = begin; r != end; ++r) {
    // The bound lies inside the image, so after this intersection the scan line writes cannot run
    // past it.
    const QRect area = r->translated(dc->origin) & bound;
    if (area.isEmpty()) continue;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
      // QRect::right() is the last column inside the rectangle, hence the + 1: for left 10 and
      // width 5, right() is 14 and the fill stops before column 15.
      std::fill(line + area.left(), line + area.right() + 1, pixel);
    }
  }
  Finish(dc);
  return true;
}

void Finish(Dc* dc) {
  if (dc) SyncOut(dc->bitmap);
}

// Replaces any earlier entry for the window. GetDC() copies these values into the DC it makes, so
// a later change or ClearRenderTarget() does not reach DCs that already exist.
void SetRenderTarget(HWND h, QImage* image, QPoint origin, QRect clip, QPoint window_origin, QRect window_clip) {
  std::lock_guard lock(Mu());
  Targets()[h] = Target{image, origin, clip, window_origin, window_clip};
}
void ClearRenderTarget(HWND h) {
  std::lock_guard lock(Mu());
  Targets().erase(h);
}
// The map does not lock itself; LiveTargetOf() reads it under Mu(). Its nodes do not move when
// others are added, so a DC may keep a pointer to an entry's image while that entry exists.
std::map<HWND, LiveSurface>& Lives() {
  static auto* m = new std::map<HWND, LiveSurface>;
  return *m;
}

// A window of a tree whose top-level window keeps a surface draws into it at any time: its
// client (or whole window) origin in the surface, clipped to its ancestors' client areas.
bool LiveTargetOf(HWND h, bool whole_window, Target* out) {
  // Surfaces are kept per top-level window, so a child is looked up through its root.
  HWND root = GetAncestor(h, GA_ROOT);
  std::lock_guard lock(Mu());
  auto it = Lives().find(root);
  if (it == Lives().end() || it->second.image.isNull()) return false;
  RECT rr;
  GetWindowRect(root, &rr);
  RECT wr;
  GetWindowRect(h, &wr);
  POINT co{0, 0};
  ClientToScreen(h, &co);
  RECT cr;
  GetClientRect(h, &cr);
  // Screen positions become surface positions by subtracting the root window's top-left corner.
  // With the root at (100, 100) and a client area starting at (130, 150) on screen, the clip
  // starts at (30, 50).
  QRect clip = whole_window ? QRect(wr.left - rr.left, wr.top - rr.top, wr.right - wr.left, wr.bottom - wr.top)
                            : QRect(co.x - rr.left, co.y - rr.top, cr.right, cr.bottom);
  // Climbs while the windows are children and cuts the clip to each parent's client area. The
  // first ancestor that is not a child still clips, and then the climb stops. A window without
  // WS_CHILD skips the loop, so its parent does not clip it.
  for (HWND a = GetParent(h); a && (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD); a = GetParent(a)) {
    POINT ao{0, 0};
    ClientToScreen(a, &ao);
    RECT ac;
    GetClientRect(a, &ac);
    clip &= QRect(ao.x - rr.left, ao.y - rr.top, ac.right, ac.bottom);
    if (!(GetWindowLongPtrW(a, GWL_STYLE) & WS_CHILD)) break;
  }
  out->image = &it->second.image;
  out->origin = QPoint(co.x - rr.left, co.y - rr.top);
  out->clip = clip.isEmpty() ? QRect(0, 0, 0, 0) : clip;
  out->window_origin = QPoint(wr.left - rr.left, wr.top - rr.top);
  out->window_clip = out->clip;
  // Marked when a target is handed out, before any pixel changes, and also when the clip turns out
  // to be empty.
  it->second.touched = true;
  // A fully hidden window must report failure: drawing code reads an empty clip as "unclipped", so
  // using this target would let it paint over the whole surface.
  return !clip.isEmpty();
}

bool RenderTargetOf(HWND h, Target* out) {
  std::lock_guard lock(Mu());
  auto it = Targets().find(h);
  if (it == Targets().end()) return false;
  *out = it->second;
  return true;
}

// A key in the same table as the platform's stock indexes, negative so that it cannot collide with
// one of them.
constexpr int kDefaultBitmap = -100;

// The table is built on the first call and kept for the life of the process. Its objects are
// flagged as stock, which makes DeleteObject() refuse them and CountLive() skip them. An unknown
// index gives null.
Object* Stock(int index) {
  static std::map<int, HGDIOBJ>* stock = [] {
    auto* m = new std::map<int, HGDIOBJ>;
    auto brush = [&](int i, COLORREF c, bool null = false) {
      auto o = std::make_unique<Object>();
      o->kind = Kind::kBrush;
      o->stock = true;
      o->color = c;
      o->null = null;
      (*m)[i] = Add(std::move(o));
    };
    auto pen = [&](int i, COLORREF c, bool null = false) {
      auto o = std::make_unique<Object>();
      o->kind = Kind::kPen;
      o->stock = true;
      o->color = c;
      o->null = null;
      (*m)[i] = Add(std::move(o));
    };
    brush(WHITE_BRUSH, 0xFFFFFF);
    brush(LTGRAY_BRUSH, 0xC0C0C0);
    brush(GRAY_BRUSH, 0x808080);
    brush(BLACK_BRUSH, 0);
    brush(NULL_BRUSH, 0, true);
    pen(WHITE_PEN, 0xFFFFFF);
    pen(BLACK_PEN, 0);
    pen(NULL_PEN, 0, true);
    auto f = std::make_unique<Object>();
    f->kind = Kind::kFont;
    f->stock = true;
    // A negative height asks for the character height in pixels, here 8 points. At 96 pixels per
    // inch, MulDiv(8, 96, 72) rounds 10.67 to 11, so the height is -11.
    f->lf.lfHeight = -MulDiv(8, platform::winapi::LogPixels(), 72);
    std::wcscpy(f->lf.lfFaceName, L"MS Shell Dlg");
    (*m)[DEFAULT_GUI_FONT] = Add(std::move(f));
    // The 1 x 1 bitmap every memory DC starts with.
    auto b = std::make_unique<Object>();
    b->kind = Kind::kBitmap;
    b->stock = true;
    b->image = QImage(1, 1, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    (*m)[kDefaultBitmap] = Add(std::move(b));
    return m;
  }();
  auto it = stock->find(index);
  return it == stock->end() ? nullptr : Obj(it->second);
}

HGDIOBJ StockHandle(int index) {
  // Handles of the stock objects, looked up once: every new DC asks for three of them.
  static const std::map<int, HGDIOBJ>* handles = [] {
    // This has to come before the loops below. If Stock() first built its table inside them, Add()
    // would insert into Objects() while it is being iterated, and a rehash would invalidate the
    // iterator.
    Stock(WHITE_BRUSH);  // makes the table
    auto* m = new std::map<int, HGDIOBJ>;
    std::lock_guard lock(Mu());
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN,
                  DEFAULT_GUI_FONT, kDefaultBitmap})
      for (auto& [h, o] : Objects())
        if (o.get() == Stock(i)) (*m)[i] = reinterpret_cast<HGDIOBJ>(h);
    return m;
  }();
  auto it = handles->find(index);
  return it == handles->end() ? nullptr : it->second;
}

// Fills in the handle and the pointer of each default tool, which must always name the same
// object. It does not raise the selection counts and sets no bitmap: CreateCompatibleDC() and
// GetDC() do the rest.
void InitDc(Dc* dc) {
  dc->pen_h = StockHandle(BLACK_PEN);
  dc->brush_h = StockHandle(WHITE_BRUSH);
  dc->font_h = StockHandle(DEFAULT_GUI_FONT);
  dc->pen = Obj(dc->pen_h);
  dc->brush = Obj(dc->brush_h);
  dc->font = Obj(dc->font_h);
}

}  // namespace gdi::internal

using namespace gdi::internal;

// Plain hex values are used here for greys, which read the same in either byte order; the coloured
// entries go through RGB(). An unknown index gets the button face grey.
COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
    case COLOR_HIGHLIGHTTEXT: return 0xFFFFFF;
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT: return 0;
    case COLOR_BTNFACE: return 0xF0F0F0;
    case COLOR_BTNSHADOW: return 0xA0A0A0;
    case COLOR_3DDKSHADOW: return 0x696969;
    case COLOR_3DLIGHT: return 0xE3E3E3;
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_GRAYTEXT: return 0x6D6D6D;
    case 24: return RGB(255, 255, 225);  // info background
    case 23: return 0;                   // info text
    case 12: return 0xABABAB;            // application workspace
    case 6: return 0x646464;             // window frame
    case 2: return RGB(153, 180, 209);   // active caption
    case 3: return RGB(191, 205, 219);   // inactive caption
    case 10: return 0xB4B4B4;            // active border
    case 19: return RGB(0x43, 0x4E, 0x54);  // inactive caption text
    case 4: return 0xF0F0F0;             // menu
    case 29: return RGB(0, 120, 215);    // menu highlight
    default: return 0xF0F0F0;
  }
}

// One brush is made per index and then shared by later callers. The stock flag keeps
// DeleteObject() from destroying it under another caller that holds the same handle.
HBRUSH GetSysColorBrush(int index) {
  static std::map<int, HBRUSH>* brushes = new std::map<int, HBRUSH>;
  std::lock_guard lock(Mu());
  auto it = brushes->find(index);
  if (it != brushes->end()) return it->second;
  auto o = std::make_unique<Object>();
  o->kind = Kind::kBrush;
  o->stock = true;
  o->color = GetSysColor(index);
  HBRUSH h = static_cast<HBRUSH>(Add(std::move(o)));
  (*brushes)[index] = h;
  return h;
}

HGDIOBJ GetStockObject(int index) { return StockHandle(index); }

HPEN CreatePen(int style, int width, COLORREF color) {
  auto o = std::make_unique<Object>();
  o->kind = Kind::kPen;
  o->style = style;
  // Widths of zero or below become 1. A PS_NULL pen is still a real object that can be selected;
  // the null flag makes the drawing calls skip it.
  o->width = std::max(width, 1);
  o->color = color;
  o->null = style == PS_NULL;
  return static_cast<HPEN>(Add(std::move(o)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto o = std::make_unique<Object>();
  o->kind = Kind::kBrush;
  o->color = color;
  return static_cast<HBRUSH>(Add(std::move(o)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  std::lock_guard lock(Mu());
  Object* b = Obj(bitmap);
  if (!b || b->kind != Kind::kBitmap || b->image.isNull()) return nullptr;
  SyncIn(b);
  auto o = std::make_unique<Object>();
  o->kind = Kind::kBrush;
  // A deep copy, so the caller may change or delete the bitmap afterwards. SyncIn() comes first so
  // that the copy includes what was written through the bits pointer.
  o->pattern = b->image.copy();
  o->pattern_mono = b->bpp == 1;
  return static_cast<HBRUSH>(Add(std::move(o)));
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  auto o = std::make_unique<Object>();
  o->kind = Kind::kFont;
  o->lf = *lf;
  return static_cast<HFONT>(Add(std::move(o)));
}

HBITMAP CreateCompatibleBitmap(HDC, int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  auto o = std::make_unique<Object>();
  o->kind = Kind::kBitmap;
  // No DIB bytes are allocated for this kind of bitmap, so its image is the sole storage and
  // SyncIn() and SyncOut() pass it by.
  o->image = QImage(w, h, QImage::Format_RGB32);
  o->image.fill(Qt::black);
  return static_cast<HBITMAP>(Add(std::move(o)));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT, void** bits, HANDLE, DWORD) {
  if (!bmi) return nullptr;
  const auto& h = bmi->bmiHeader;
  const int bpp = h.biBitCount;
  if ((bpp != 24 && bpp != 32) || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 32768 || std::abs(h.biHeight) > 32768)
    return nullptr;
  auto o = std::make_unique<Object>();
  o->kind = Kind::kBitmap;
  o->bpp = bpp;
  // Rows are padded to a multiple of four bytes, as the DIB layout demands: 5 pixels at 24 bits
  // are 120 bits, (120 + 31) >> 5 is 4, and the stride is 16 bytes.
  o->stride = ((h.biWidth * bpp + 31) >> 5) * 4;
  // The sign of the height gives the row order: positive means the last row is stored first.
  o->bottom_up = h.biHeight > 0;
  const int rows = std::abs(h.biHeight);
  o->dib.assign(static_cast<std::size_t>(o->stride) * rows, 0);
  // A 24-bit DIB stores blue first, then green and red, which is the byte order of BGR888.
  const auto fmt = bpp == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888;
  if (o->bottom_up) {
    o->image = QImage(h.biWidth, rows, fmt);
    o->image.fill(0);
  } else {
    // Top-down: the image works on the caller's bits directly.
    o->image = QImage(o->dib.data(), h.biWidth, rows, o->stride, fmt);
  }
  // The pointer goes into the object's own buffer. It stays good until the bitmap is deleted,
  // provided the buffer is never resized; a top-down image refers to the same memory.
  if (bits) *bits = o->dib.data();
  return static_cast<HBITMAP>(Add(std::move(o)));
}

// Swaps one tool of the DC and returns the handle it replaces, so that the caller can select it
// back later. The object's kind picks the slot, and null means nothing changed.
HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
  std::lock_guard lock(Mu());
  Dc* dc = DcOf(h);
  Object* o = Obj(obj);
  if (!dc || !o) return nullptr;
  HGDIOBJ* slot = nullptr;
  Object** ptr = nullptr;
  switch (o->kind) {
    case Kind::kPen: slot = &dc->pen_h; ptr = &dc->pen; break;
    case Kind::kBrush: slot = &dc->brush_h; ptr = &dc->brush; break;
    case Kind::kFont: slot = &dc->font_h; ptr = &dc->font; break;
    case Kind::kBitmap:
      if (dc->window) return nullptr;  // only memory DCs take bitmaps
      slot = &dc->bitmap_h;
      ptr = &dc->bitmap;
      break;
    case Kind::kRegion:
      return nullptr;  // clip regions are not selected here
  }
  HGDIOBJ old = *slot;
  // The counts tell DeleteObject() how many DCs still point at an object. Selecting the object
  // that is already there lowers and raises the same count, leaving it as it was.
  if (Object* prev = *ptr) --prev->selected;
  *slot = obj;
  *ptr = o;
  ++o->selected;
  // Drawing goes straight into the selected bitmap's image. The selection count keeps that bitmap
  // from being deleted while the DC points into it.
  if (o->kind == Kind::kBitmap) dc->target = &o->image;
  return old;
}

BOOL DeleteObject(HGDIOBJ h) {
  std::lock_guard lock(Mu());
  Object* o = Obj(h);
  // DCs hold raw pointers to their tools, so an object must be selected out of every DC before it
  // can go. A brush selected into two DCs has count 2 and is refused until both have let go of it.
  if (!o || o->stock || o->selected > 0) return FALSE;
  return EraseObj(h) ? TRUE : FALSE;
}

// Returns the number of bytes written. It gives 0 for an unknown handle, a null or too small
// buffer, or a kind other than font and bitmap.
int GetObjectW(HGDIOBJ h, int size, void* out) {
  std::lock_guard lock(Mu());
  Object* o = Obj(h);
  if (!o) return 0;
  if (o->kind == Kind::kFont && out && size >= static_cast<int>(sizeof(LOGFONTW))) {
    *static_cast<LOGFONTW*>(out) = o->lf;
    return sizeof(LOGFONTW);
  }
  if (o->kind == Kind::kBitmap && out && size >= static_cast<int>(sizeof(BITMAP))) {
    // A bitmap without DIB bytes is described as 32 bits deep with width * 4 bytes per row and a
    // null bits pointer, since there is no buffer to hand out.
    BITMAP b{0, o->image.width(), o->image.height(), o->stride ? o->stride : o->image.width() * 4, 1,
             static_cast<WORD>(o->dib.empty() ? 32 : o->bpp), o->dib.empty() ? nullptr : o->dib.data()};
    *static_cast<BITMAP*>(out) = b;
    return sizeof(BITMAP);
  }
  return 0;
}

HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_unique<Dc>();
  InitDc(dc.get());
  dc->bitmap_h = StockHandle(kDefaultBitmap);
  dc->bitmap = Obj(dc->bitmap_h);
  dc->target = &dc->bitmap->image;
  std::lock_guard lock(Mu());
  // These increments are undone by DeleteDC(), so a change to one list of tools needs the same
  // change in the other.
  for (Object* o : {dc->pen, dc->brush, dc->font, dc->bitmap}) ++o->selected;
  return AddDc(std::move(dc));
}

BOOL DeleteDC(HDC h) {
  std::lock_guard lock(Mu());
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  // The tools are released while the DC still exists, because EraseDc() frees it. GetDC() selects
  // no bitmap, so that pointer can be null.
  for (Object* o : {dc->pen, dc->brush, dc->font, dc->bitmap})
    if (o) --o->selected;
  return EraseDc(h) ? TRUE : FALSE;
}

HDC GetDC(HWND h) {
  if (h && !IsWindow(h)) return nullptr;
  auto dc = std::make_unique<Dc>();
  InitDc(dc.get());
  dc->window = h;
  Target t;
  // A registered render target takes precedence over the top-level window's kept surface. If
  // neither is found the DC is still returned, and drawing through it is discarded.
  if (RenderTargetOf(h, &t) || (h && LiveTargetOf(h, false, &t))) {
    dc->target = t.image;
    dc->origin = t.origin;
    dc->clip = t.clip;
  }
  std::lock_guard lock(Mu());
  for (Object* o : {dc->pen, dc->brush, dc->font}) ++o->selected;
  return AddDc(std::move(dc));
}

HDC GetWindowDC(HWND h) {
  if (!h || !IsWindow(h)) return nullptr;
  HDC out = GetDC(h);
  Target t;
  // GetDC() has already aimed the DC at the client area. This moves it to the window rectangle's
  // origin and clip, so that (0, 0) becomes the window's own corner.
  if (Dc* dc = DcOf(out); dc && (RenderTargetOf(h, &t) || LiveTargetOf(h, true, &t))) {
    dc->target = t.image;
    dc->origin = t.window_origin;
    dc->clip = t.window_clip;
  }
  return out;
}

// GetDC() makes a new DC on every call, so releasing one destroys it and the window is not needed.
int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc); }

COLORREF SetTextColor(HDC h, COLORREF c) {
  Dc* dc = DcOf(h);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->text, c);
}
COLORREF SetBkColor(HDC h, COLORREF c) {
  Dc* dc = DcOf(h);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->bk, c);
}
int SetBkMode(HDC h, int mode) {
  Dc* dc = DcOf(h);
  if (!dc) return 0;
  return std::exchange(dc->bk_mode, mode);
}
int GetDeviceCaps(HDC, int index) {
  return (index == LOGPIXELSX || index == LOGPIXELSY) ? platform::winapi::LogPixels() : 0;
}

int FillRect(HDC h, const RECT* r, HBRUSH brush) {
  Dc* dc = DcOf(h);
  Object* b = Obj(brush);
  if (!dc || !r || !b) return 0;
  if (b->null) return 1;
  const QRect area(r->left, r->top, r->right - r->left, r->bottom - r->top);
  // The direct fill covers the common case. When it declines, for example because a painter is
  // lent or the clip has several rectangles, the painter draws the same area.
  if (area.isValid() && FillDirect(dc, &area, &area + 1, b->color)) return 1;
  if (auto p = Painter(dc)) {
    p->fillRect(area, Color(b->color));
    // The painter has to be released here, before Finish() copies the image back to the caller's
    // bits.
    p.reset();
    Finish(dc);
  }
  return 1;
}

int FrameRect(HDC h, const RECT* r, HBRUSH brush) {
  if (!r || IsRectEmpty(r)) return 0;
  // RECT's right and bottom are exclusive, so the last column is right - 1. The one-pixel strips
  // overlap at the corners, which makes no difference to a solid colour.
  RECT sides[4] = {{r->left, r->top, r->right, r->top + 1},
                   {r->left, r->bottom - 1, r->right, r->bottom},
                   {r->left, r->top, r->left + 1, r->bottom},
                   {r->right - 1, r->top, r->right, r->bottom}};
  for (auto& s : sides) FillRect(h, &s, brush);
  return 1;
}

BOOL DrawFocusRect(HDC h, const RECT* r) {
  Dc* dc = DcOf(h);
  if (!dc || !r) return FALSE;
  if (IsRectEmpty(r)) return TRUE;
  if (auto p = Painter(dc)) {
    // XOR with white inverts the pixels, so drawing the same focus rectangle a second time removes
    // it.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->setPen(QPen(QColor(255, 255, 255), 0));
    // Every other pixel of the edge, on the device's checkerboard (x + y odd), as the platform's
    // focus rectangle is.
    auto dot = [&](int x, int y) {
      if (((x + y + dc->origin.x() + dc->origin.y()) & 1) == 1) p->drawPoint(x, y);
    };
    // The edge is walked clockwise without repeating a corner, since a second XOR would cancel the
    // first. For 4 by 3 pixels the loops visit 4, 2, 3 and 1 points, the 10 pixels of the edge.
    for (int x = r->left; x < r->right; ++x) dot(x, r->top);
    for (int y = r->top + 1; y < r->bottom; ++y) dot(r->right - 1, y);
    for (int x = r->right - 2; x >= r->left; --x) dot(x, r->bottom - 1);
    for (int y = r->bottom - 2; y > r->top; --y) dot(r->left, y);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  // The painter went out of scope with the block above, so painting has ended when the pixels are
  // copied out.
  Finish(dc);
  return TRUE;
}

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  if (auto p = Painter(dc)) {
    // The interior is filled first, over the full rectangle, and the outline is then drawn on top
    // of its edge pixels.
    if (dc->brush && !dc->brush->null) p->fillRect(QRect(l, t, r - l, b - t), Color(dc->brush->color));
    if (dc->pen && !dc->pen->null) {
      QPen pen(Color(dc->pen->color));
      pen.setWidth(0);
      if (dc->pen->style == PS_DASH) pen.setStyle(Qt::DashLine);
      p->setPen(pen);
      p->setBrush(Qt::NoBrush);
      // Qt draws an outline one pixel beyond the rectangle's width and height, hence the - 1. For
      // l = 0 and r = 10 the width passed is 9 and the outline covers columns 0 to 9.
      p->drawRect(QRect(l, t, r - l - 1, b - t - 1));
    }
    p.reset();
    Finish(dc);
  }
  return TRUE;
}

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  if (old) *old = {dc->pos.x(), dc->pos.y()};
  dc->pos = QPoint(x, y);
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  QPoint from = dc->pos, to(x, y);
  // Equal end points are skipped because the step computed below would be (0, 0), and drawLine()
  // would then paint a point that should stay empty.
  if (auto p = Painter(dc); p && dc->pen && !dc->pen->null && from != to) {
    QPen pen(Color(dc->pen->color));
    pen.setWidth(dc->pen->width > 1 ? dc->pen->width : 0);
    p->setPen(pen);
    // The last pixel is not drawn.
    const int dx = (to.x() > from.x()) - (to.x() < from.x()), dy = (to.y() > from.y()) - (to.y() < from.y());
    // The end is pulled back one pixel along each axis that moves: from (0, 0) to (5, 0) the line
    // covers x = 0 to 4. Joined segments therefore do not paint their shared point twice.
    p->drawLine(from, to - QPoint(dx, dy));
    p.reset();
    Finish(dc);
  }
  // The position advances even when nothing was drawn, for instance with a null pen, so that the
  // next LineTo() starts at the right place.
  dc->pos = to;
  return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
  Dc* dc = DcOf(h);
  if (!dc || !dc->target) return CLR_INVALID;
  SyncIn(dc->bitmap);
  QPoint d = QPoint(x, y) + dc->origin;
  if (!dc->target->rect().contains(d)) return CLR_INVALID;
  dc->target->setPixel(d, Color(c).rgb());
  Finish(dc);
  return c;
}

COLORREF GetPixel(HDC h, int x, int y) {
  Dc* dc = DcOf(h);
  if (!dc || !dc->target) return CLR_INVALID;
  SyncIn(dc->bitmap);
  QPoint d = QPoint(x, y) + dc->origin;
  if (!dc->target->rect().contains(d)) return CLR_INVALID;
  return Ref(dc->target->pixel(d));
}

namespace {
// Applies a raster operation pixel by pixel: dst = op(dst, src, pattern).
// Source pixel (sx + i * sw / w, sy + j * sh / h) for destination pixel (x + i, y + j): a
// plain copy when the sizes agree, nearest-pixel stretching (or mirroring) otherwise.
bool Raster(Dc* dst, int x, int y, int w, int hgt, Dc* src, int sx, int sy, DWORD rop, int sw, int sh) {
  // A missing DC is a failure, but a DC without a target succeeds and draws nothing.
  if (!dst || !dst->target) return dst != nullptr;
  SyncIn(dst->bitmap);
  if (src) SyncIn(src->bitmap);
  const QRgb solid = dst->brush ? Color(dst->brush->color).rgb() : 0;
  const QImage* tile = dst->brush && !dst->brush->pattern.isNull() ? &dst->brush->pattern : nullptr;
  QRect bounds = dst->target->rect();
  if (!dst->clip.isEmpty()) bounds &= dst->clip;
  for (int j = 0; j < hgt; ++j)
    for (int i = 0; i < w; ++i) {
      QPoint d = QPoint(x + i, y + j) + dst->origin;
      if (!bounds.contains(d) || (dst->has_user_clip && !dst->user_clip.contains(d))) continue;
      QRgb s = 0;
      if (src) {
        if (!src->target) continue;
        // The product is formed in 64 bits so that large extents do not overflow. Stretching 2
        // source pixels over 4 reads 0, 0, 1, 1. A mirrored copy has a negative sw: with sx = 3,
        // sw = -4 and w = 4, i = 1 reads pixel 2.
        const int si = sw == w ? i : static_cast<int>(static_cast<std::int64_t>(i) * sw / w);
        const int sj = sh == hgt ? j : static_cast<int>(static_cast<std::int64_t>(j) * sh / hgt);
        QPoint sp = QPoint(sx + si, sy + sj) + src->origin;
        // Where the source has no pixel the destination keeps its old value.
        if (!src->target->rect().contains(sp)) continue;
        s = src->target->pixel(sp);
      }
      const QRgb old = dst->target->pixel(d);
      QRgb pattern = solid;
      if (tile) {
        // The tile is anchored at the target's (0, 0), not at the rectangle, so neighbouring fills
        // join without a seam. With a tile 8 wide, target column 13 takes tile column 5.
        const QRgb t = tile->pixel(((d.x() % tile->width()) + tile->width()) % tile->width(),
                                   ((d.y() % tile->height()) + tile->height()) % tile->height());
        // A monochrome pattern has no colours of its own: its non-black pixels take the DC's
        // background colour and its black ones the text colour, as they are at the time of the
        // blit.
        pattern = !dst->brush->pattern_mono ? t : (t & 0xFFFFFF) ? Color(dst->bk).rgb() : Color(dst->text).rgb();
      }
      QRgb v;
      switch (rop) {
        case SRCCOPY: v = s; break;
        case SRCAND: v = old & s; break;
        case SRCPAINT: v = old | s; break;
        case SRCINVERT: v = old ^ s; break;
        case PATCOPY: v = pattern; break;
        case PATINVERT: v = old ^ pattern; break;
        case kRopPatAnd: v = old & pattern; break;
        case DSTINVERT: v = ~old; break;
        case BLACKNESS: v = 0; break;
        case WHITENESS: v = 0xFFFFFF; break;
        default: return false;
      }
      // Operations such as XOR and inversion change the alpha bits too, so the pixel is made
      // opaque again.
      dst->target->setPixel(d, v | 0xFF000000u);
    }
  Finish(dst);
  return true;
}
}  // namespace

BOOL PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
  return Raster(DcOf(h), x, y, w, hgt, nullptr, 0, 0, rop, w, hgt) ? TRUE : FALSE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  Dc* s = DcOf(src);
  // These operations do not read a source, so they may come without a source DC. For any other
  // operation a missing one is an error.
  if (!s && rop != PATCOPY && rop != PATINVERT && rop != kRopPatAnd && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT) return FALSE;
  return Raster(DcOf(dst), x, y, w, h, s, sx, sy, rop, w, h) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  Dc* s = DcOf(src);
  if (!s || w == 0 || h == 0 || sw <= 0 || sh <= 0) return FALSE;
  // A negative destination extent mirrors: the rectangle runs from x + w to x, and its first
  // pixel takes the source's last.
  if (w < 0) {
    // Worked through: x = 10, w = -4, sx = 0, sw = 4 becomes x = 6, w = 4, sx = 3, sw = -4, so
    // Raster() reads source columns 3, 2, 1, 0 for target columns 6 to 9.
    x += w;
    w = -w;
    sx += sw - 1;
    sw = -sw;
  }
  if (h < 0) {
    y += h;
    h = -h;
    sy += sh - 1;
    sh = -sh;
  }
  return Raster(DcOf(dst), x, y, w, h, s, sx, sy, rop, sw, sh) ? TRUE : FALSE;
}

namespace gdi {
std::size_t ObjectCount() {
  std::lock_guard lock(Mu());
  return internal::CountLive();
}
namespace {
// The test harness's leak check counts our objects through the window core.
const bool g_counter_registered = [] {
  platform::winapi::SetGdiObjectCounter(&ObjectCount);
  return true;
}();
}  // namespace
QImage ImageOf(HBITMAP bmp) {
  Object* o = Obj(bmp);
  if (!o || o->kind != Kind::kBitmap) return {};
  SyncIn(o);
  // The copy is deep, because a top-down section's image refers to memory that is freed together
  // with the bitmap.
  return o->image.copy();
}
namespace {
// The main thread's waits run inside Qt's dispatcher, so Qt events and timers keep flowing in
// our loops (modal ones included) and our posts wake Qt.
bool QtWait(int fd, int timeout_ms) {
  auto* dispatcher = QAbstractEventDispatcher::instance();
  // Returning false means no waiting was done. Past this check the code runs on the application's
  // main thread, which is why the statics below need no lock.
  if (!dispatcher || !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
    return false;
  static QSocketNotifier* notifier = nullptr;
  static int watched = -1;
  // The notifier is kept from one wait to the next and rebuilt when the descriptor changes.
  if (watched != fd) {
    delete notifier;
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    watched = fd;
  }
  // Enabled just for the wait. Nothing here reads the descriptor, so a notifier left on would keep
  // firing in Qt's other event loops while data is pending.
  notifier->setEnabled(true);
  QTimer limit;
  limit.setSingleShot(true);
  // With a negative timeout no timer is started, and the wait lasts until some event arrives.
  if (timeout_ms >= 0) limit.start(timeout_ms);
  // This returns after handling whatever woke it, which may be an unrelated Qt event. A true
  // result therefore does not mean that the descriptor is readable or that the time has run out.
  dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
  notifier->setEnabled(false);
  // Objects a window procedure handed to deleteLater() go now, at the loop's idle point.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return true;
}
}  // namespace

void EnsureGuiApp() {
  if (!QGuiApplication::instance()) {
    // The platform plugin is chosen while the application object is constructed, so the variable
    // must be set before that. A value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv for its whole life, so they are static and
    // not locals.
    static int argc = 1;
    static char name[] = "tarnwell";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives as long as the process
  }
  platform::winapi::SetMainThreadWaiter(&QtWait);
}
}  // namespace gdi

namespace {
// Pixel access in device coordinates with bounds and the DC's clip.
struct Surface {
  Dc* dc;
  QRect bounds;
  explicit Surface(Dc* d) : dc(d) {
    bounds = d && d->target ? d->target->rect() : QRect();
    if (d && !d->clip.isEmpty()) bounds &= d->clip;
  }
  bool ok() const { return dc && dc->target; }
  // Gives the address of a pixel, or null when it is clipped or outside the image. The DC must not
  // be null, and the target must have 32 bits per pixel, because the scan line is read as QRgb.
  QRgb* At(int x, int y) {
    QPoint p = QPoint(x, y) + dc->origin;
    if (!bounds.contains(p) || (dc->has_user_clip && !dc->user_clip.contains(p))) return nullptr;
    return reinterpret_cast<QRgb*>(dc->target->scanLine(p.y())) + p.x();
  }
};

// Walks the destination rectangle, finds the nearest source pixel for each position and lets put()
// decide what to write. Pairs with either side outside its bounds are skipped. Missing targets
// count as success.
bool Stretch(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
             const std::function<void(QRgb* d, QRgb s)>& put) {
  Dc* d = DcOf(dst);
  Dc* s = DcOf(src);
  if (!d || !s || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
  if (!d->target || !s->target) return true;
  if (d->target->depth() != 32) return false;
  SyncIn(d->bitmap);
  SyncIn(s->bitmap);
  Surface ds(d);
  if (s->target->depth() == 32) {
    Surface ss(s);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        QRgb* out = ds.At(x + i, y + j);
        // The division rounds down, so enlarging repeats pixels: with sw = 3 and w = 6, i = 0 to 5
        // reads 0, 0, 1, 1, 2, 2.
        const QRgb* in = ss.At(sx + i * sw / w, sy + j * sh / h);
        if (out && in) put(out, *in);
      }
  } else {
    // A source of another depth (a 24-bit picture of a PNG, say) is read through its colours.
    const QImage& from = *s->target;
    QRect bounds = from.rect();
    if (!s->clip.isEmpty()) bounds &= s->clip;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        QRgb* out = ds.At(x + i, y + j);
        const QPoint at = QPoint(sx + i * sw / w, sy + j * sh / h) + s->origin;
        if (out && bounds.contains(at)) put(out, from.pixel(at) | 0xFF000000u);
      }
  }
  Finish(d);
  return true;
}
}  // namespace

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT key) {
  // Alpha is masked off here and in the comparison, so a pixel matches the key by its colour
  // alone.
  const QRgb k = Color(key).rgb() & 0xFFFFFF;
  return Stretch(dst, x, y, w, h, src, sx, sy, sw, sh, [k](QRgb* d, QRgb s) {
    if ((s & 0xFFFFFF) != k) *d = s | 0xFF000000u;
  }) ? TRUE : FALSE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION b) {
  const int sca = b.SourceConstantAlpha;
  const bool per_pixel = b.AlphaFormat & AC_SRC_ALPHA;
  return Stretch(dst, x, y, w, h, src, sx, sy, sw, sh, [=](QRgb* d, QRgb s) {
    // The coverage used to fade the destination: the constant alpha, multiplied by the pixel's own
    // alpha in per-pixel mode. Adding 127 before dividing by 255 rounds to the nearest value.
    const int a = per_pixel ? (qAlpha(s) * sca + 127) / 255 : sca;
    auto mix = [&](int sc, int dc) {
      // Source colours are scaled by the constant alpha but not by their own, so in per-pixel mode
      // they must already be premultiplied. Example without per-pixel alpha: constant 128, source
      // 200 over 100 gives 100 + 50 = 150.
      const int from_src = per_pixel ? (sc * sca + 127) / 255 : (sc * sca + 127) / 255;
      return std::min(255, from_src + (dc * (255 - a) + 127) / 255);
    };
    *d = qRgb(mix(qRed(s), qRed(*d)), mix(qGreen(s), qGreen(*d)), mix(qBlue(s), qBlue(*d)));
  }) ? TRUE : FALSE;
}

BOOL GradientFill(HDC h, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode) {
  Dc* dc = DcOf(h);
  if (!dc || !v || !mesh ||
      (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V && mode != GRADIENT_FILL_TRIANGLE))
    return FALSE;
  if (mode == GRADIENT_FILL_TRIANGLE) {
    const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    // The indexes of all triangles are checked before the first pixel is written, so a bad one
    // fails the call with the target unchanged.
    for (ULONG t = 0; t < nm; ++t)
      if (tris[t].Vertex1 >= nv || tris[t].Vertex2 >= nv || tris[t].Vertex3 >= nv) return FALSE;
    if (!dc->target) return TRUE;
    SyncIn(dc->bitmap);
    Surface sf(dc);
    for (ULONG t = 0; t < nm; ++t) {
      const TRIVERTEX* p[3] = {&v[tris[t].Vertex1], &v[tris[t].Vertex2], &v[tris[t].Vertex3]};
      const double x0 = p[0]->x, y0 = p[0]->y, x1 = p[1]->x, y1 = p[1]->y, x2 = p[2]->x, y2 = p[2]->y;
      // Twice the signed area. Its sign follows the order of the vertices and cancels out in the
      // weights below, so both orders work. Zero means the points lie on one line, and the
      // division must be avoided.
      const double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
      if (area == 0) continue;
      const int l = static_cast<int>(std::min({x0, x1, x2})), r = static_cast<int>(std::max({x0, x1, x2}));
      const int top = static_cast<int>(std::min({y0, y1, y2})), bottom = static_cast<int>(std::max({y0, y1, y2}));
      for (int yy = top; yy < bottom; ++yy)
        for (int xx = l; xx < r; ++xx) {
          // Pixels are tested at their centre. The three weights add up to 1 and say how near the
          // point is to each vertex; a negative one means it lies outside the triangle.
          const double px = xx + 0.5, py = yy + 0.5;
          const double w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area;
          const double w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area;
          const double w2 = 1.0 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          auto ch = [&](COLOR16 TRIVERTEX::*c) {
            // TRIVERTEX channels have 16 bits with the 8-bit value in the high byte, so 0xFF00
            // becomes 255. The added 0.5 rounds the weighted sum.
            return std::clamp(static_cast<int>(w0 * (p[0]->*c >> 8) + w1 * (p[1]->*c >> 8) + w2 * (p[2]->*c >> 8) + 0.5), 0, 255);
          };
          if (QRgb* q = sf.At(xx, yy)) *q = qRgb(ch(&TRIVERTEX::Red), ch(&TRIVERTEX::Green), ch(&TRIVERTEX::Blue));
        }
    }
    Finish(dc);
    return TRUE;
  }
  const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
  if (!dc->target) return TRUE;
  SyncIn(dc->bitmap);
  Surface sf(dc);
  for (ULONG r = 0; r < nm; ++r) {
    if (rects[r].UpperLeft >= nv || rects[r].LowerRight >= nv) return FALSE;
    const TRIVERTEX& a = v[rects[r].UpperLeft];
    const TRIVERTEX& b = v[rects[r].LowerRight];
    // The two corners may come in any order; right and bottom are exclusive.
    const int l = std::min(a.x, b.x), t = std::min(a.y, b.y), rr = std::max(a.x, b.x), bb = std::max(a.y, b.y);
    const int span = mode == GRADIENT_FILL_RECT_H ? rr - l : bb - t;
    for (int yy = t; yy < bb; ++yy)
      for (int xx = l; xx < rr; ++xx) {
        const int i = mode == GRADIENT_FILL_RECT_H ? xx - l : yy - t;
        // A linear step from the first colour to the second. From 0 to 0xFF00 over a span of 10, i
        // = 5 gives 255 * 5 / 10 = 127, and the last pixel, i = 9, gives 229, so the end colour
        // itself is not reached.
        auto ch = [&](int c1, int c2) { return ((c1 >> 8) + (((c2 >> 8) - (c1 >> 8)) * i) / std::max(span, 1)); };
        if (QRgb* p = sf.At(xx, yy)) *p = qRgb(ch(a.Red, b.Red), ch(a.Green, b.Green), ch(a.Blue, b.Blue));
      }
  }
  Finish(dc);
  return TRUE;
}
