// The GDI+ subset the product uses, on the same QImage surfaces as GDI: counted start-up,
// bitmaps from files, bytes, HBITMAPs or a size (a bitmap that cannot be decoded is still an
// object, with a failure status), pixels and LockBits, GetHBITMAP onto a background, Save with
// the image encoders (JPEG quality included), and Graphics that draws images (with a colour
// key and the interpolation asked for) and fills rectangles.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/guid.h"
#include "platform/gdi/gdi.h"

struct IStream;  // the COM layer's stream
class QImageReader;

namespace gdi {
/// Reads a stream from its current place to its end; installed by the COM layer, which owns
/// streams, so that the drawing layer need not know them.
using StreamReader = bool (*)(IStream* stream, std::vector<std::uint8_t>* out);
PLATFORM_GDI_API void SetStreamReader(StreamReader reader);
}  // namespace gdi

namespace Gdiplus {

using INT = int;
using UINT32 = std::uint32_t;

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  FileNotFound = 10,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
};

using ARGB = DWORD;
using PixelFormat = INT;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };
enum InterpolationMode {
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};
enum EncoderParameterValueType { EncoderParameterValueTypeLong = 4 };

/// A colour as 0xAARRGGBB.
class Color {
 public:
  Color() = default;
  Color(BYTE r, BYTE g, BYTE b) : argb_(0xFF000000u | (DWORD(r) << 16) | (DWORD(g) << 8) | b) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_((DWORD(a) << 24) | (DWORD(r) << 16) | (DWORD(g) << 8) | b) {}
  explicit Color(ARGB v) : argb_(v) {}
  ARGB GetValue() const { return argb_; }
  BYTE GetA() const { return BYTE(argb_ >> 24); }
  BYTE GetR() const { return BYTE(argb_ >> 16); }
  BYTE GetG() const { return BYTE(argb_ >> 8); }
  BYTE GetB() const { return BYTE(argb_); }
  COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
  void SetFromCOLORREF(COLORREF c) {
    argb_ = Color(BYTE(GetRValue(c)), BYTE(GetGValue(c)), BYTE(GetBValue(c))).argb_;
  }

 private:
  ARGB argb_ = 0xFF000000u;
};

struct Rect {
  INT X = 0, Y = 0, Width = 0, Height = 0;
  Rect() = default;
  Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
};

struct BitmapData {
  UINT Width = 0;
  UINT Height = 0;
  INT Stride = 0;
  Gdiplus::PixelFormat PixelFormat = 0;
  void* Scan0 = nullptr;
  UINT_PTR Reserved = 0;
};

struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags, Version, SigCount, SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

struct EncoderParameter {
  GUID Guid;
  ULONG NumberOfValues = 0;
  ULONG Type = 0;
  void* Value = nullptr;
};
struct EncoderParameters {
  UINT Count = 0;
  EncoderParameter Parameter[1];
};
/// The JPEG quality parameter (a ULONG 0..100).
PLATFORM_GDI_API extern const GUID EncoderQuality;

struct GdiplusStartupInput {
  UINT32 GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
/// Counted: every start-up needs its shutdown. Images made before start-up fail.
PLATFORM_GDI_API Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
PLATFORM_GDI_API void GdiplusShutdown(ULONG_PTR token);
/// Start-ups not yet shut down (observable for tests).
PLATFORM_GDI_API int GdiplusStartupCount();

/// The encoders: BMP, JPEG, GIF, TIFF (when Qt has it) and PNG, by MIME type.
PLATFORM_GDI_API Status GetImageEncodersSize(UINT* count, UINT* size);
PLATFORM_GDI_API Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* out);

/// Frame dimensions: an animated GIF's frames run in time.
inline const GUID FrameDimensionTime{0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
using PROPID = ULONG;
inline constexpr PROPID PropertyTagFrameDelay = 0x5100;  ///< LONGs, one per frame, in 1/100 s
inline constexpr PROPID PropertyTagLoopCount = 0x5101;   ///< one SHORT: 0 repeats for ever
inline constexpr WORD PropertyTagTypeShort = 3;
inline constexpr WORD PropertyTagTypeLong = 4;
struct PropertyItem {
  PROPID id = 0;
  ULONG length = 0;  ///< bytes of value
  WORD type = 0;
  void* value = nullptr;
};

class PLATFORM_GDI_API Image {
 public:
  virtual ~Image();
  /// Frames: one dimension (time); a still image has one frame.
  UINT GetFrameDimensionsCount() const { return 1; }
  Status GetFrameDimensionsList(GUID* ids, UINT count) const;
  UINT GetFrameCount(const GUID* dimension) const;
  /// Makes frame `index` the pixels of the image.
  Status SelectActiveFrame(const GUID* dimension, UINT index);
  /// The frame delays and the loop count of an animation (0 / PropertyNotFound otherwise); the
  /// item's value points into the caller's buffer just after the item.
  UINT GetPropertyItemSize(PROPID id) const;
  Status GetPropertyItem(PROPID id, UINT size, PropertyItem* out) const;
  Status GetLastStatus() const { return status_; }
  UINT GetWidth() const { return static_cast<UINT>(image_.width()); }
  UINT GetHeight() const { return static_cast<UINT>(image_.height()); }
  /// Encodes with the encoder of that CLSID; JPEG honours EncoderQuality.
  Status Save(const WCHAR* file, const CLSID* encoder, const EncoderParameters* params = nullptr);
  /// The pixels (ARGB32, not premultiplied); a failed image has none.
  const QImage& image() const { return image_; }

 protected:
  Image() = default;
  /// Reads every frame (with its delay) from a reader; false when not even one can be read.
  bool ReadFrames(QImageReader& reader);
  QImage image_;
  Status status_ = Ok;
  std::vector<QImage> frames_;
  std::vector<int> delays_ms_;
  int loops_ = 0;
};

class PLATFORM_GDI_API Bitmap : public Image {
 public:
  /// Decoded with Qt's readers; FileNotFound / UnknownImageFormat when it cannot be.
  explicit Bitmap(const WCHAR* file, BOOL use_icm = FALSE);
  /// From encoded bytes in memory (what a stream holds).
  Bitmap(const std::uint8_t* data, std::size_t size);
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  Bitmap(HBITMAP bitmap, void* palette);
  static Bitmap* FromFile(const WCHAR* file, BOOL use_icm = FALSE) { return new Bitmap(file, use_icm); }
  /// From what a stream holds, read to its end through the reader the COM layer installs
  /// (gdi::SetStreamReader); UnknownImageFormat without one or for bytes no reader decodes.
  explicit Bitmap(IStream* stream, BOOL use_icm = FALSE);
  static Bitmap* FromStream(IStream* stream, BOOL use_icm = FALSE) { return new Bitmap(stream, use_icm); }
  /// An icon of the pixels, alpha kept (DestroyIcon frees it).
  Status GetHICON(HICON* out);
  Status GetPixel(INT x, INT y, Color* out) const;
  Status SetPixel(INT x, INT y, const Color& c);
  /// Gives the pixels of rect in the asked format (24bppRGB, 32bppRGB or 32bppARGB); written
  /// back by UnlockBits when locked for writing.
  Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
  Status UnlockBits(BitmapData* data);
  /// A 24-bit HBITMAP of the pixels composited onto background.
  Status GetHBITMAP(const Color& background, HBITMAP* out);

 private:
  friend class Graphics;
  void Init();
  struct Lock {
    Rect rect;
    UINT flags = 0;
    PixelFormat format = 0;
    std::vector<std::uint8_t> bytes;  // a copy in the asked format; empty: the pixels in place
    void* scan0 = nullptr;
  };
  std::unique_ptr<Lock> lock_;
};

class PLATFORM_GDI_API ImageAttributes {
 public:
  /// Pixels whose channels all lie within [low, high] are not drawn.
  Status SetColorKey(const Color& low, const Color& high) {
    low_ = low;
    high_ = high;
    keyed_ = true;
    return Ok;
  }
  Status ClearColorKey() {
    keyed_ = false;
    return Ok;
  }
  bool keyed() const { return keyed_; }
  bool Keyed(QRgb c) const;

 private:
  Color low_, high_;
  bool keyed_ = false;
};

class Brush {
 public:
  virtual ~Brush() = default;
  virtual Color color() const = 0;
};
class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& c) : c_(c) {}
  Color color() const override { return c_; }

 private:
  Color c_;
};

class PLATFORM_GDI_API Graphics {
 public:
  /// Draws into what the DC draws into (nothing for a discarding window DC).
  explicit Graphics(HDC dc);
  explicit Graphics(Image* image);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
  static Graphics* FromImage(Image* image) { return new Graphics(image); }
  Status GetLastStatus() const { return status_; }
  Status SetInterpolationMode(InterpolationMode mode) {
    mode_ = mode;
    return Ok;
  }
  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, INT x, INT y, INT w, INT h);
  /// The source rectangle scaled into dst; keyed colours of attributes are left out.
  Status DrawImage(Image* image, const Rect& dst, INT sx, INT sy, INT sw, INT sh, Unit unit,
                   const ImageAttributes* attributes = nullptr);
  Status FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h);
  Status FillRectangle(const Brush* brush, const Rect& r) {
    return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
  }

 private:
  struct Target;
  std::unique_ptr<Target> target_;
  InterpolationMode mode_ = InterpolationModeDefault;
  Status status_ = Ok;
};

}  // namespace Gdiplus

namespace gdi {
/// The class id of the encoder that writes the MIME type (as "image/png"); false when none does.
PLATFORM_GDI_API bool FindImageEncoder(const wchar_t* mime, CLSID* out);
}  // namespace gdi
