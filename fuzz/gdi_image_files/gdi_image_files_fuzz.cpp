// Image files read from disk (PNG, BMP, JPEG, GIF): LoadImageW's bitmaps and icons from a file
// and the drawing library's Bitmap. The first byte picks the size asked for, the rest is the
// file. A file that decodes gives a picture of the size asked (or its own), whose pixels can be
// read and locked, and which written as PNG reads back the same; one that does not decode gives
// nothing. Never a crash.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"

namespace {

using fuzz_support::Check;

struct Started {
  Started() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  }
  ULONG_PTR token = 0;
};

CLSID PngEncoder() {
  CLSID png{};
  if (!gdi::FindImageEncoder(L"image/png", &png)) __builtin_trap();
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Qt makes a runtime folder below the temporary folder when the session names none: it gets
  // one of this program's own, removed when the program ends.
  static const ScratchFolder runtime("gdi_image_files_runtime");
  static const bool runtime_set = runtime.ok() && setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 0) == 0;
  (void)runtime_set;
  static Started started;
  if (size < 1) return 0;
  static const int kSizes[4][2] = {{0, 0}, {16, 16}, {32, 0}, {0, 24}};
  const int cx = kSizes[data[0] & 3][0], cy = kSizes[data[0] & 3][1];
  ScratchInput input("gdi_image_files_fuzz", data + 1, size - 1);
  if (!input.ok()) return 0;
  const std::wstring name = input.wide_name();

  if (HANDLE h = LoadImageW(nullptr, name.c_str(), IMAGE_BITMAP, cx, cy, LR_LOADFROMFILE)) {
    const auto bmp = static_cast<HBITMAP>(h);
    BITMAP bm{};
    Check(GetObjectW(bmp, sizeof bm, &bm) == static_cast<int>(sizeof bm));
    Check(bm.bmWidth > 0 && bm.bmHeight > 0);
    Check((cx == 0 || bm.bmWidth == cx) && (cy == 0 || bm.bmHeight == cy));
    DeleteObject(bmp);
  }
  if (HANDLE h = LoadImageW(nullptr, name.c_str(), IMAGE_ICON, cx, cy, LR_LOADFROMFILE))
    DestroyIcon(static_cast<HICON>(h));

  Gdiplus::Bitmap bitmap(name.c_str());
  if (bitmap.GetLastStatus() == Gdiplus::Ok) {
    const UINT w = bitmap.GetWidth(), h = bitmap.GetHeight();
    Check(w > 0 && h > 0);
    Gdiplus::Color c;
    Check(bitmap.GetPixel(static_cast<int>(w - 1), static_cast<int>(h - 1), &c) == Gdiplus::Ok);
    const Gdiplus::Rect all(0, 0, static_cast<int>(w), static_cast<int>(h));
    Gdiplus::BitmapData locked;
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat24bppRGB, &locked) == Gdiplus::Ok) {
      Check(locked.Width == w && locked.Height == h && locked.Scan0 != nullptr);
      Check(locked.Stride >= static_cast<int>(3 * w));
      // The last byte of the last row is readable.
      const auto* last = static_cast<const std::uint8_t*>(locked.Scan0) +
                         static_cast<std::size_t>(locked.Stride) * (h - 1) + 3 * w - 1;
      volatile std::uint8_t byte = *last;
      (void)byte;
      bitmap.UnlockBits(&locked);
    }
    HBITMAP out = nullptr;
    if (bitmap.GetHBITMAP(Gdiplus::Color(255, 255, 255), &out) == Gdiplus::Ok) DeleteObject(out);
    // Written as PNG, the picture reads back with the same size and pixels (checked on pictures
    // of up to a million pixels, so that a run stays quick).
    static const CLSID png = PngEncoder();
    ScratchInput written("gdi_image_files_png", nullptr, 0);
    if (std::uint64_t{w} * h <= (1u << 20) && written.ok() &&
        bitmap.Save(written.wide_name().c_str(), &png, nullptr) == Gdiplus::Ok) {
      Gdiplus::Bitmap back(written.wide_name().c_str());
      Check(back.GetLastStatus() == Gdiplus::Ok && back.GetWidth() == w && back.GetHeight() == h);
      for (const auto& [x, y] : {std::pair<UINT, UINT>{0, 0}, {w / 2, h / 2}, {w - 1, h - 1}}) {
        Gdiplus::Color a, b;
        Check(bitmap.GetPixel(static_cast<int>(x), static_cast<int>(y), &a) == Gdiplus::Ok &&
              back.GetPixel(static_cast<int>(x), static_cast<int>(y), &b) == Gdiplus::Ok &&
              a.GetValue() == b.GetValue());
      }
    }
  } else {
    Check(bitmap.GetLastStatus() == Gdiplus::UnknownImageFormat || bitmap.GetLastStatus() == Gdiplus::FileNotFound);
  }
  return 0;
}
