/*
 * Starts and stops GDI+ by a use count, and makes bitmaps from resources and grey copies from
 * bitmaps. Instances of CGdiplusInitializer share the count and the token below, which is zero
 * while GDI+ is not running. The two bitmap functions don't start GDI+ themselves, so an
 * initializer has to live as long as they run and their bitmaps exist. The loader reports a failed
 * step by an empty pointer.
 */
#include "panels/explorer/image_helpers.h"

#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdiplus.h"
#include "platform/winapi/module.h"
#include "platform/winapi/winapi.h"

namespace {
// One module-wide state, touched on the UI thread only.
int g_useCount = 0;
ULONG_PTR g_token = 0;
}  // namespace

CGdiplusInitializer::CGdiplusInitializer() {
  ++g_useCount;
  // Tests the token and not the count, so a later instance tries again after a failed start.
  if (g_token == 0) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) g_token = token;
  }
}

CGdiplusInitializer::~CGdiplusInitializer() {
  if (g_token == 0 || g_useCount == 0) return;
  // Two instances take the count to 2; the first to go leaves 1 and GDI+ running, the second
  // reaches 0 and shuts it down. Clearing the token lets a later instance start it again.
  if (--g_useCount == 0) {
    Gdiplus::GdiplusShutdown(g_token);
    g_token = 0;
  }
}

bool CGdiplusInitializer::Running() { return g_token != 0; }

boost::shared_ptr<Gdiplus::Bitmap> LoadGdiplusBitmapFromResource(HMODULE module, int kind, const wchar_t* name) {
  if (!name || !*name) return {};
  const wchar_t* type = kind == kResourceKindBitmap ? L"BITMAP" : kind == kResourceKindPng ? L"PNG" : L"";
  HRSRC res = FindResourceW(module, name, type);
  if (!res) return {};
  DWORD size = SizeofResource(module, res);
  if (size == 0) return {};
  // Resource memory belongs to the module and needs no unlock or free, unlike the block allocated
  // below.
  HGLOBAL data = LoadResource(module, res);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return {};
  // A private movable copy, decoded before it is freed: the bitmap never points into it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return {};
  boost::shared_ptr<Gdiplus::Bitmap> result;
  if (void* copy = GlobalLock(block)) {
    std::memcpy(copy, bytes, size);
    boost::shared_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(static_cast<const std::uint8_t*>(copy), size));
    GlobalUnlock(block);
    // Undecodable data shows up in the status, not as an exception; such a bitmap is dropped and
    // the result stays empty.
    if (bitmap->GetLastStatus() == Gdiplus::Ok && bitmap->GetWidth() > 0) result = bitmap;
  }
  GlobalFree(block);
  return result;
}

boost::shared_ptr<Gdiplus::Bitmap> MakeGrayscaleBitmap(const boost::shared_ptr<Gdiplus::Bitmap>& source) {
  if (!source || source->GetLastStatus() != Gdiplus::Ok) return {};
  const int w = static_cast<int>(source->GetWidth()), h = static_cast<int>(source->GetHeight());
  Gdiplus::Rect all(0, 0, w, h);
  Gdiplus::BitmapData in;
  if (source->LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &in) != Gdiplus::Ok) return {};
  boost::shared_ptr<Gdiplus::Bitmap> result(new Gdiplus::Bitmap(w, h, Gdiplus::PixelFormat32bppARGB));
  Gdiplus::BitmapData out;
  if (result->LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &out) == Gdiplus::Ok) {
    const int bpp = 4;  // every pixel is asked for as 32-bit ARGB
    for (int y = 0; y < h; ++y) {
      const auto* s = static_cast<const std::uint8_t*>(in.Scan0) + static_cast<std::ptrdiff_t>(y) * std::abs(in.Stride);
      auto* d = static_cast<std::uint8_t*>(out.Scan0) + static_cast<std::ptrdiff_t>(y) * std::abs(out.Stride);
      for (int x = 0; x < w; ++x, s += bpp, d += bpp) {
        // The sum is an int and can't overflow a byte: 30, 60 and 100 add up to 190 and give 63.
        const std::uint8_t grey = static_cast<std::uint8_t>((s[0] + s[1] + s[2]) / 3);
        d[0] = d[1] = d[2] = grey;
        d[3] = s[3];
      }
    }
    result->UnlockBits(&out);
  }
  // Reached whether or not the copy could be locked; a source left locked would refuse its next
  // LockBits.
  source->UnlockBits(&in);
  return result;
}
