/*
 * Flattens a GDI+ picture into an opaque 24-bit bitmap by a yes-or-no test on each pixel's alpha,
 * with no blending. The pixels are first copied out of the locked picture, then written row by
 * row, upside down, into a DIB section. A null result means failure; otherwise the caller owns the
 * bitmap and must delete it.
 */
#include "platform/kits/masked_bitmap.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdiplus.h"

namespace ui {

HBITMAP MakeMaskedBitmap(Gdiplus::Bitmap& bitmap, COLORREF background, BYTE threshold) {
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return nullptr;
  const int width = static_cast<int>(bitmap.GetWidth());
  const int height = static_cast<int>(bitmap.GetHeight());
  if (width <= 0 || height <= 0) return nullptr;
  // The source's alpha as it is, not composited: the threshold decides, not a blend.
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData source;
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &source) != Gdiplus::Ok) return nullptr;
  std::vector<std::uint8_t> argb(static_cast<std::size_t>(source.Stride) * static_cast<std::size_t>(height));
  std::memcpy(argb.data(), source.Scan0, argb.size());
  const int sourceStride = source.Stride;
  // With the copy taken, the picture is unlocked here, and the returns below need not care about
  // it.
  bitmap.UnlockBits(&source);

  BITMAPINFO info{};
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as a DIB is read by default
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return nullptr;
  if (!bits) {
    ::DeleteObject(section);
    return nullptr;
  }
  // Rows are padded to 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const int targetStride = ((width * 24 + 31) >> 5) * 4;
  auto* target = static_cast<std::uint8_t*>(bits);
  // A COLORREF holds red in its lowest byte, while the section stores blue first.
  const std::uint8_t backBlue = static_cast<std::uint8_t>((background >> 16) & 0xFF);
  const std::uint8_t backGreen = static_cast<std::uint8_t>((background >> 8) & 0xFF);
  const std::uint8_t backRed = static_cast<std::uint8_t>(background & 0xFF);
  for (int row = 0; row < height; ++row) {
    // Source rows run top-down; the section's bottom-up.
    const std::uint8_t* in = argb.data() + static_cast<std::size_t>(row) * sourceStride;
    std::uint8_t* out = target + static_cast<std::size_t>(height - 1 - row) * targetStride;
    for (int column = 0; column < width; ++column, in += 4, out += 3) {
      // The comparison is strict: a threshold of 0 drops only fully transparent pixels, and 255
      // turns the whole picture into background.
      if (in[3] > threshold) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      } else {
        out[0] = backBlue;
        out[1] = backGreen;
        out[2] = backRed;
      }
    }
  }
  return section;
}

}  // namespace ui
