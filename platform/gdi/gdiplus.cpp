// The GDI+ subset over QImage: images, encoders through Qt's writers, and Graphics.
#include "platform/gdi/gdiplus.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <atomic>
#include <cstring>
#include <cwchar>

#include "platform/gdi/internal.h"

namespace Gdiplus {

namespace {

// Decodes pictures with Qt's readers, keeps them as QImages in straight ARGB32 and offers them for
// pixel access, drawing, export and encoding. Each Bitmap constructor fills image_, plus frames_
// for an animation, and ends in Init, which fails the object when no start-up is counted. Failures
// are kept in status_, which pixel access, saving and drawing check before they work. Graphics
// copies, keys and scales its source, then hands over to Paint, which chooses between an image and
// a DC as the surface.
std::atomic<int> g_startups{0};
std::atomic<gdi::StreamReader> g_stream_reader{nullptr};

// d4 holds the last eight bytes in the order in which a GUID is written, so its most significant
// byte goes first: 0x9A730000F81EF32E gives Data4[0] = 0x9A and Data4[1] = 0x73.
GUID MakeGuid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, std::uint64_t d4) {
  GUID g;
  g.Data1 = d1;
  g.Data2 = d2;
  g.Data3 = d3;
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<std::uint8_t>(d4 >> (56 - 8 * i));
  return g;
}

struct Codec {
  std::uint32_t clsid1;  // the codec CLSIDs differ only in their first field
  const wchar_t* name;
  const wchar_t* description;
  const wchar_t* extensions;
  const wchar_t* mime;
  const char* qt_format;
};
const Codec kCodecs[] = {
    {0x557CF400, L"Built-in BMP Codec", L"BMP", L"*.BMP;*.DIB;*.RLE", L"image/bmp", "bmp"},
    {0x557CF401, L"Built-in JPEG Codec", L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF", L"image/jpeg", "jpeg"},
    {0x557CF402, L"Built-in GIF Codec", L"GIF", L"*.GIF", L"image/gif", "gif"},
    {0x557CF405, L"Built-in TIFF Codec", L"TIFF", L"*.TIF;*.TIFF", L"image/tiff", "tiff"},
    {0x557CF406, L"Built-in PNG Codec", L"PNG", L"*.PNG", L"image/png", "png"},
};

GUID CodecClsid(const Codec& c) { return MakeGuid(c.clsid1, 0x1A04, 0x11D3, 0x9A730000F81EF32EULL); }

bool Writable(const Codec& c) { return QImageWriter::supportedImageFormats().contains(c.qt_format); }

QString Path(const WCHAR* file) { return QString::fromWCharArray(file); }

// The pixels as 32-bit ARGB in the buffer they are in where they can be: opaque 32-bit pixels
// are ARGB already (their alpha is 255), and ARGB ones stay as they are.
QImage Argb(QImage image) {
  if (image.format() == QImage::Format_ARGB32) return image;
  // Only an unshared buffer is relabelled, since changing a shared one would force a copy first.
  // Callers move the image in to keep it unshared.
  if (image.format() == QImage::Format_RGB32 && image.isDetached()) {
    image.reinterpretAsFormat(QImage::Format_ARGB32);
    return image;
  }
  return std::move(image).convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

const GUID EncoderQuality = MakeGuid(0x1D5BE4B5, 0xFA4A, 0x452D, 0x9CDD5DB35105E7EBULL);

// The token is the new count, so the first start-up yields 1 and zero stays free as the value that
// GdiplusShutdown ignores.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void*) {
  if (!token || !input || input->GdiplusVersion != 1) return InvalidParameter;
  gdi::EnsureGuiApp();  // Qt's image plugins need the application object
  *token = static_cast<ULONG_PTR>(++g_startups);
  return Ok;
}

// Bitmaps that already exist keep their pixels after the last shutdown, because the count is
// consulted only while one is being constructed.
void GdiplusShutdown(ULONG_PTR token) {
  if (token && g_startups > 0) --g_startups;
}

int GdiplusStartupCount() { return g_startups; }

Status GetImageEncodersSize(UINT* count, UINT* size) {
  if (!count || !size) return InvalidParameter;
  UINT n = 0;
  for (const auto& c : kCodecs) n += Writable(c) ? 1 : 0;
  *count = n;
  *size = n * static_cast<UINT>(sizeof(ImageCodecInfo));
  return Ok;
}

Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* out) {
  UINT n = 0, bytes = 0;
  GetImageEncodersSize(&n, &bytes);
  if (!out || count != n || size < bytes) return InvalidParameter;
  for (const auto& c : kCodecs) {
    // Skips by the same test that GetImageEncodersSize counts with; if the two differed, the
    // records would not fit the caller's array.
    if (!Writable(c)) continue;
    ImageCodecInfo info{};
    info.Clsid = CodecClsid(c);
    info.FormatID = MakeGuid(c.clsid1 - 0x557CF400 + 0xB96B3CAB, 0x0728, 0x11D3, 0x9D7B0000F81EF32EULL);
    info.CodecName = c.name;
    info.FormatDescription = c.description;
    info.FilenameExtension = c.extensions;
    info.MimeType = c.mime;
    info.Flags = 0x10007;  // encoder, decoder, supports bitmaps, built in
    info.Version = 1;
    *out++ = info;
  }
  return Ok;
}

// ---- Image and Bitmap ----
Image::~Image() = default;

// Writes image_ only, so of an animation just the frame selected at the time is saved.
Status Image::Save(const WCHAR* file, const CLSID* encoder, const EncoderParameters* params) {
  if (status_ != Ok) return WrongState;
  if (!file || !encoder) return InvalidParameter;
  const Codec* codec = nullptr;
  for (const auto& c : kCodecs)
    if (CodecClsid(c) == *encoder && Writable(c)) codec = &c;
  if (!codec) return UnknownImageFormat;
  QImageWriter writer(Path(file), codec->qt_format);
  if (params)
    for (UINT i = 0; i < params->Count; ++i) {
      const EncoderParameter& p = params->Parameter[i];
      // Other parameters are passed over without an error. A quality of 100 is handed to Qt, while
      // 101 returns InvalidParameter before anything is encoded.
      if (p.Guid == EncoderQuality && p.NumberOfValues == 1 && p.Value) {
        const ULONG q = *static_cast<const ULONG*>(p.Value);
        if (q > 100) return InvalidParameter;
        writer.setQuality(static_cast<int>(q));
      }
    }
  // Formats without alpha get the pixels as they are, never premultiplied garbage.
  QImage out = std::strcmp(codec->qt_format, "png") == 0 || std::strcmp(codec->qt_format, "tiff") == 0
                   ? image_
                   : image_.convertToFormat(QImage::Format_RGB32);
  // For BMP, JPEG and GIF the conversion above sets alpha to 255 and leaves the colours, with no
  // blending onto a background: 0x80112233 becomes 0xFF112233.
  return writer.write(out) ? Ok : Win32Error;
}

// Without a counted start-up this drops whatever was decoded and replaces an earlier status such
// as FileNotFound. Otherwise it brings image_ to ARGB32, which LockBits and UnlockBits rely on
// when they treat scan lines as QRgb.
void Bitmap::Init() {
  if (g_startups <= 0) frames_.clear();
  if (g_startups <= 0) {
    image_ = QImage();
    status_ = GdiplusNotInitialized;
  } else if (!image_.isNull()) {
    image_ = Argb(std::move(image_));
  }
}

Bitmap::Bitmap(const WCHAR* file, BOOL) {
  if (!file || !QFile::exists(Path(file))) {
    status_ = FileNotFound;
  } else {
    QImageReader reader(Path(file));
    if (!ReadFrames(reader)) status_ = UnknownImageFormat;
  }
  Init();
}

Bitmap::Bitmap(const std::uint8_t* data, std::size_t size) {
  // The caller's bytes are read where they are: the reader is done before this returns.
  QByteArray bytes;
  // Null, empty or input of 1 GiB and more leaves bytes empty, which ends as UnknownImageFormat
  // without a call to ReadFrames.
  if (data && size > 0 && size < (1u << 30))
    bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (bytes.isEmpty() || !ReadFrames(reader)) status_ = UnknownImageFormat;
  Init();
}

Bitmap::Bitmap(IStream* stream, BOOL) {
  std::vector<std::uint8_t> bytes;
  const auto reader = g_stream_reader.load();
  if (!stream || !reader || !reader(stream, &bytes) || bytes.empty()) {
    status_ = UnknownImageFormat;
    Init();
    return;
  }
  // The byte constructor decodes and sets the status, and its fields are then copied over. QImage
  // copies share their pixels, so no picture is duplicated.
  Bitmap decoded(bytes.data(), bytes.size());
  image_ = decoded.image_;
  frames_ = decoded.frames_;
  delays_ms_ = decoded.delays_ms_;
  loops_ = decoded.loops_;
  status_ = decoded.status_;
  Init();
}

Status Bitmap::GetHICON(HICON* out) {
  if (status_ != Ok) return WrongState;
  if (!out) return InvalidParameter;
  *out = gdi::IconFromImage(image_);
  return *out ? Ok : OutOfMemory;
}

// Collects frames until a read fails, the format has no animation, or a limit on frames or pixels
// is reached. A failure after the first frame keeps what was already read.
bool Image::ReadFrames(QImageReader& reader) {
  qint64 pixels = 0;  // of the frames kept: an animation ends where they pass four pictures' worth
  for (;;) {
    // A 32-bit picture is decoded straight into the buffer it keeps.
    QImage frame;
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && gdi::internal::ImageSizeOk(size.width(), size.height()) &&
        (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32) &&
        gdi::internal::DeclaredPixelsPresent(reader))
      frame = gdi::internal::NewPicture(size.width(), size.height(), format);
    if (!gdi::internal::ReadBoundedImage(reader, &frame)) break;
    pixels += qint64{frame.width()} * frame.height();
    if (!frames_.empty() && pixels > 4 * gdi::internal::kMaxImagePixels) break;
    frames_.push_back(Argb(std::move(frame)));
    // Runs parallel to frames_, one delay for each frame kept, so GetPropertyItem can index both
    // together. Negative values from Qt become 0.
    delays_ms_.push_back(std::max(0, reader.nextImageDelay()));
    if (!reader.supportsAnimation() || frames_.size() >= 4096) break;
  }
  if (frames_.empty()) return false;
  loops_ = reader.loopCount();  // -1: for ever; 0: played once (no loop count in the file)
  image_ = frames_.front();
  // An empty frames_ marks a still image from here on: GetFrameCount answers 1 for it,
  // SelectActiveFrame leaves image_ as it is, and GetPropertyItemSize answers 0.
  if (frames_.size() == 1) frames_.clear();  // a still image: the pixels are all there is
  return true;
}

Status Image::GetFrameDimensionsList(GUID* ids, UINT count) const {
  if (!ids || count < 1) return InvalidParameter;
  ids[0] = FrameDimensionTime;
  return Ok;
}

UINT Image::GetFrameCount(const GUID* dimension) const {
  if (!dimension || !(*dimension == FrameDimensionTime) || status_ != Ok) return 0;
  return frames_.empty() ? 1 : static_cast<UINT>(frames_.size());
}

Status Image::SelectActiveFrame(const GUID* dimension, UINT index) {
  if (status_ != Ok) return WrongState;
  if (!dimension || !(*dimension == FrameDimensionTime) || index >= GetFrameCount(dimension)) return InvalidParameter;
  // The assignment shares the frame's pixels. A later write to image_ detaches it, so frames_
  // keeps the decoded pixels, and selecting the frame again discards such edits.
  if (!frames_.empty()) image_ = frames_[index];
  return Ok;
}

UINT Image::GetPropertyItemSize(PROPID id) const {
  if (frames_.empty()) return 0;
  if (id == PropertyTagFrameDelay) return static_cast<UINT>(sizeof(PropertyItem) + frames_.size() * sizeof(std::int32_t));
  // A picture played once carries no loop count; 0 in the property means for ever.
  if (id == PropertyTagLoopCount && loops_ != 0)
    return static_cast<UINT>(sizeof(PropertyItem) + sizeof(std::int16_t));
  return 0;
}

Status Image::GetPropertyItem(PROPID id, UINT size, PropertyItem* out) const {
  const UINT need = GetPropertyItemSize(id);
  if (need == 0) return PropertyNotFound;
  if (!out || size < need) return InvalidParameter;
  out->id = id;
  out->value = reinterpret_cast<std::uint8_t*>(out) + sizeof(PropertyItem);
  if (id == PropertyTagFrameDelay) {
    out->type = PropertyTagTypeLong;
    out->length = static_cast<ULONG>(frames_.size() * sizeof(std::int32_t));
    auto* v = static_cast<std::int32_t*>(out->value);
    // Rounds milliseconds to the nearest hundredth of a second: 44 ms gives 4, 45 ms gives 5 and
    // 100 ms gives 10.
    for (std::size_t i = 0; i < frames_.size(); ++i) v[i] = (delays_ms_[i] + 5) / 10;  // 1/100 s
  } else {
    out->type = PropertyTagTypeShort;
    // Qt's -1 for endless repetition becomes 0, and larger counts are capped to fit the SHORT, so
    // 40000 is stored as 32767.
    out->length = sizeof(std::int16_t);
    *static_cast<std::int16_t*>(out->value) = static_cast<std::int16_t>(loops_ < 0 ? 0 : std::min(loops_, 32767));
  }
  return Ok;
}

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768 ||
      (format != PixelFormat24bppRGB && format != PixelFormat32bppRGB && format != PixelFormat32bppARGB &&
       format != PixelFormat32bppPARGB)) {
    status_ = InvalidParameter;
  } else {
    // The format asked for decides only the initial fill; storage is ARGB32 for all four. Formats
    // with alpha start fully transparent, the others opaque black.
    image_ = gdi::internal::NewPicture(width, height, QImage::Format_ARGB32);
    image_.fill(format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB ? 0x00000000u
                                                                                  : 0xFF000000u);
  }
  Init();
}

Bitmap::Bitmap(HBITMAP bitmap, void*) {
  image_ = gdi::ImageOf(bitmap);
  if (image_.isNull())
    status_ = InvalidParameter;
  else
    image_ = image_.convertToFormat(QImage::Format_RGB32);  // a GDI bitmap has no alpha
  Init();
}

Status Bitmap::GetPixel(INT x, INT y, Color* out) const {
  if (status_ != Ok) return WrongState;
  if (!out || !image_.valid(x, y)) return InvalidParameter;
  *out = Color(static_cast<ARGB>(image_.pixel(x, y)));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& c) {
  if (status_ != Ok) return WrongState;
  if (!image_.valid(x, y)) return InvalidParameter;
  image_.setPixel(x, y, c.GetValue());
  return Ok;
}

// Hands out either the image's own rows or a converted copy, and lock_ remembers which. One lock
// may be held at a time. A null rect means the whole image, and a rect reaching outside is
// refused, not clipped.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
  if (status_ != Ok) return WrongState;
  if (!data || lock_) return lock_ ? WrongState : InvalidParameter;
  if (format != PixelFormat24bppRGB && format != PixelFormat32bppRGB && format != PixelFormat32bppARGB)
    return InvalidParameter;
  Rect r = rect ? *rect : Rect(0, 0, image_.width(), image_.height());
  if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > image_.width() ||
      r.Y + r.Height > image_.height())
    return InvalidParameter;
  auto lock = std::make_unique<Lock>();
  lock->rect = r;
  lock->flags = flags;
  lock->format = format;
  if (format == PixelFormat32bppARGB && r.X == 0 && r.Width == image_.width()) {
    // Whole rows of ARGB: the layout of the pixels as they are kept (B, G, R, A in memory, rows
    // of four bytes a pixel), so the caller works on them in place, with no copy either way.
    uchar* pixels = (flags & ImageLockModeWrite) ? image_.bits() : const_cast<uchar*>(image_.constBits());
    // bits() detaches shared pixels before a writing caller gets them, so frames_ is not altered;
    // constBits() does not, so a read-only lock may point at pixels shared with a frame.
    lock->scan0 = pixels + static_cast<qsizetype>(r.Y) * image_.bytesPerLine();
    data->Width = static_cast<UINT>(r.Width);
    data->Height = static_cast<UINT>(r.Height);
    data->Stride = static_cast<INT>(image_.bytesPerLine());
    data->PixelFormat = format;
    data->Scan0 = lock->scan0;
    lock_ = std::move(lock);
    return Ok;
  }
  const int bpp = format == PixelFormat24bppRGB ? 3 : 4;
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) >> 5
  // = 4 words, so the stride is 16 with one byte unused.
  const int stride = ((r.Width * bpp * 8 + 31) >> 5) * 4;
  lock->bytes.assign(static_cast<std::size_t>(stride) * r.Height, 0);
  for (int y = 0; y < r.Height; ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(image_.constScanLine(r.Y + y)) + r.X;
    std::uint8_t* out = lock->bytes.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < r.Width; ++x) {
      out[x * bpp] = static_cast<std::uint8_t>(qBlue(in[x]));  // B, G, R(, A) in memory
      out[x * bpp + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
      out[x * bpp + 2] = static_cast<std::uint8_t>(qRed(in[x]));
      if (bpp == 4)
        out[x * bpp + 3] = static_cast<std::uint8_t>(format == PixelFormat32bppRGB ? 255 : qAlpha(in[x]));
    }
  }
  data->Width = static_cast<UINT>(r.Width);
  data->Height = static_cast<UINT>(r.Height);
  data->Stride = stride;
  data->PixelFormat = format;
  data->Scan0 = lock->scan0 = lock->bytes.data();
  lock_ = std::move(lock);
  return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
  // Scan0 identifies the lock: data that does not carry the pointer from LockBits gets WrongState,
  // and the lock stays held.
  if (!lock_ || !data || data->Scan0 != lock_->scan0) return WrongState;
  if ((lock_->flags & ImageLockModeWrite) && !lock_->bytes.empty()) {
    const Rect& r = lock_->rect;
    const int bpp = lock_->format == PixelFormat24bppRGB ? 3 : 4;
    for (int y = 0; y < r.Height; ++y) {
      QRgb* out = reinterpret_cast<QRgb*>(image_.scanLine(r.Y + y)) + r.X;
      const std::uint8_t* in = lock_->bytes.data() + static_cast<std::size_t>(y) * data->Stride;
      for (int x = 0; x < r.Width; ++x) {
        // Formats without alpha come back opaque, even where a pixel was translucent before the
        // lock: bytes 10, 20, 30 become qRgba(30, 20, 10, 255).
        const int a = lock_->format == PixelFormat32bppARGB ? in[x * bpp + 3] : 255;
        out[x] = qRgba(in[x * bpp + 2], in[x * bpp + 1], in[x * bpp], a);
      }
    }
  }
  lock_.reset();
  return Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) {
  if (status_ != Ok) return WrongState;
  if (!out) return InvalidParameter;
  *out = gdi::internal::CompositedBitmap(image_, background.ToCOLORREF());
  return *out ? Ok : OutOfMemory;
}

// Both bounds are inclusive and alpha is not looked at. With low (250, 0, 250) and high (255, 5,
// 255), the colour (252, 3, 255) matches and (252, 6, 255) does not.
bool ImageAttributes::Keyed(QRgb c) const {
  if (!keyed_) return false;
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  return in(qRed(c), low_.GetR(), high_.GetR()) && in(qGreen(c), low_.GetG(), high_.GetG()) &&
         in(qBlue(c), low_.GetB(), high_.GetB());
}

// ---- Graphics ----
struct Graphics::Target {
  // Each constructor sets one of the two, and Paint looks at image first. Neither is owned, so
  // both must outlive the drawing calls.
  HDC dc = nullptr;
  Image* image = nullptr;
};

Graphics::Graphics(HDC dc) : target_(std::make_unique<Target>()) {
  target_->dc = dc;
  if (!gdi::internal::DcOf(dc)) status_ = InvalidParameter;
}

Graphics::Graphics(Image* image) : target_(std::make_unique<Target>()) {
  target_->image = image;
  if (!image || image->GetLastStatus() != Ok) status_ = InvalidParameter;
}

Graphics::~Graphics() = default;

namespace {
// Runs fn with a painter on the target, or does nothing where drawing is discarded.
template <typename Fn>
Status Paint(HDC dc, Image* image, Fn fn) {
  if (image) {
    QPainter p(const_cast<QImage*>(&image->image()));
    fn(p);
    return Ok;
  }
  std::lock_guard lock(gdi::internal::Mu());
  auto* d = gdi::internal::DcOf(dc);
  if (!d) return InvalidParameter;
  if (auto p = gdi::internal::Painter(d)) {
    fn(*p);
    // Ends the painter first, so that its drawing is complete on the surface when Finish gets d.
    p.reset();
    gdi::internal::Finish(d);
  }
  // Reached without a painter too: discarded drawing counts as success.
  return Ok;
}
}  // namespace

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  if (!image) return InvalidParameter;
  return DrawImage(image,
                   Rect(x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight())), 0,
                   0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT w, INT h) {
  if (!image) return InvalidParameter;
  return DrawImage(image, Rect(x, y, w, h), 0, 0, static_cast<INT>(image->GetWidth()),
                   static_cast<INT>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, const Rect& dst, INT sx, INT sy, INT sw, INT sh, Unit,
                           const ImageAttributes* attributes) {
  if (status_ != Ok) return status_;
  if (!image || image->GetLastStatus() != Ok || dst.Width <= 0 || dst.Height <= 0 || sw <= 0 || sh <= 0)
    return InvalidParameter;
  // The copy has pixels of its own, so keying does not alter the image drawn, and an image can be
  // drawn onto itself. Parts of the source rectangle outside the image come out transparent.
  QImage src = image->image().copy(sx, sy, sw, sh);
  // Keying has to come before scaling: smooth scaling mixes neighbouring colours, and mixed edge
  // pixels could fall outside the key range. A matching pixel becomes 0, which is fully
  // transparent.
  if (attributes && attributes->keyed()) {
    for (int y = 0; y < src.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(src.scanLine(y));
      for (int x = 0; x < src.width(); ++x)
        if (attributes->Keyed(row[x])) row[x] = 0;
    }
  }
  // The default mode counts as fast here, so a Graphics scales without smoothing until
  // SetInterpolationMode asks for a better one.
  const bool smooth = mode_ != InterpolationModeNearestNeighbor && mode_ != InterpolationModeLowQuality &&
                      mode_ != InterpolationModeDefault;
  if (src.size() != QSize(dst.Width, dst.Height))
    src = src.scaled(dst.Width, dst.Height, Qt::IgnoreAspectRatio,
                     smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
  return Paint(target_->dc, target_->image, [&](QPainter& p) { p.drawImage(QPoint(dst.X, dst.Y), src); });
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h) {
  if (status_ != Ok) return status_;
  if (!brush || w < 0 || h < 0) return InvalidParameter;
  const Color c = brush->color();
  return Paint(target_->dc, target_->image, [&](QPainter& p) {
    p.fillRect(QRect(x, y, w, h), QColor(c.GetR(), c.GetG(), c.GetB(), c.GetA()));
  });
}

}  // namespace Gdiplus

namespace gdi {
void SetStreamReader(StreamReader reader) { Gdiplus::g_stream_reader = reader; }

// Works without a start-up, since the encoder list does not consult the count. The comparison is
// exact, so "image/PNG" finds nothing.
bool FindImageEncoder(const wchar_t* mime, CLSID* out) {
  if (!mime || !out) return false;
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0) return false;
  std::vector<Gdiplus::ImageCodecInfo> codecs(count);
  if (Gdiplus::GetImageEncoders(count, size, codecs.data()) != Gdiplus::Ok) return false;
  for (const auto& c : codecs)
    if (c.MimeType && std::wcscmp(c.MimeType, mime) == 0) {
      *out = c.Clsid;
      return true;
    }
  return false;
}
}  // namespace gdi
