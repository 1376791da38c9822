/*
 * Turns product pictures with transparency into opaque bitmaps for controls that cannot blend.
 * LoadStaticPicture finds a PNG in the bitmap library, decodes it and has CreateScaledOpaqueBitmap
 * stretch it to the control's size; that function in turn ends with CreateOpaqueHBitmap, which
 * drops the alpha. A failure on the way returns quietly and leaves the control's old picture in
 * place. The functions that make GDI+ objects hold a GDI+ use of their own while those objects
 * live.
 */
#include "panels/host/panel_bitmaps.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <boost/make_shared.hpp>

#include "panels/host/tabrix_app.h"
#include "panels/host/tabrix_module.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdiplus.h"
#include "platform/host/znq_res.h"
#include "platform/kits/masked_bitmap.h"
#include "platform/mfc/views.h"
#include "platform/winapi/module.h"
#include "platform/winapi/winapi.h"

namespace {

// The opaque threshold of a scaled picture: anti-aliased edges fainter than this vanish.
constexpr BYTE kScaledThreshold = 150;

// Holds the module's GDI+ use while a helper makes its own bitmaps (a caller may hold none).
struct GdiplusUse {
  GdiplusUse() { tabrix::AddGdiplusUse(); }
  ~GdiplusUse() { tabrix::ReleaseGdiplusUse(); }
  GdiplusUse(const GdiplusUse&) = delete;
  GdiplusUse& operator=(const GdiplusUse&) = delete;
};

}  // namespace

HBITMAP CreateOpaqueHBitmap(Gdiplus::Bitmap& bitmap, COLORREF background, BYTE threshold) {
  return ui::MakeMaskedBitmap(bitmap, background, threshold);
}

bool CreateScaledOpaqueBitmap(const boost::shared_ptr<Gdiplus::Bitmap>& source, int width, int height,
                              mfc::CBitmap& out) {
  if (!source || source->GetLastStatus() != Gdiplus::Ok || width <= 0 || height <= 0) return false;
  // Declared before the bitmap so that it is destroyed after it: a GDI+ object must not outlive
  // the use that keeps GDI+ running.
  const GdiplusUse use;
  Gdiplus::Bitmap scaled(width, height, Gdiplus::PixelFormat32bppARGB);
  {
    // The inner block ends the Graphics before the pixels are read, so the drawing is finished and
    // nothing else holds the bitmap.
    Gdiplus::Graphics graphics(&scaled);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(source.get(), Gdiplus::Rect(0, 0, width, height), 0, 0, static_cast<int>(source->GetWidth()),
                       static_cast<int>(source->GetHeight()), Gdiplus::UnitPixel);
  }
  HBITMAP opaque = CreateOpaqueHBitmap(scaled, ::GetSysColor(COLOR_BTNFACE), kScaledThreshold);
  if (!opaque) return false;
  return out.Attach(opaque) != FALSE;
}

void LoadStaticPicture(HWND control, const wchar_t* baseName) {
  if (!control || !::IsWindow(control) || !baseName || !*baseName) return;
  auto style = GetProductUIStyle();
  if (!style) return;
  int look = 0, a = 0, b = 0, width = 0, height = 0;
  style->GetCadLook(look, a, b);
  style->GetIconSize(width, height);
  HMODULE library = znq_res::GetBitmapsResDLL();
  if (!library) return;
  // The style's icon width picks the image size; a width of 0 falls back to 16.
  const std::wstring resource = znq_res::FindBitmapNameRC(baseName, look, width > 0 ? width : 16);
  HRSRC found = ::FindResourceW(library, resource.c_str(), L"PNG");
  if (!found) return;
  const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(library, found)));
  if (!bytes) return;
  const GdiplusUse use;
  auto picture = boost::make_shared<Gdiplus::Bitmap>(bytes, static_cast<std::size_t>(::SizeofResource(library, found)));
  if (picture->GetLastStatus() != Gdiplus::Ok) return;
  RECT window{};
  ::GetWindowRect(control, &window);
  mfc::CBitmap scaled;
  if (!CreateScaledOpaqueBitmap(picture, window.right - window.left, window.bottom - window.top, scaled)) return;
  // Detached because the control goes on showing the bitmap after this function; left in the
  // CBitmap it would be deleted on return.
  auto shown = static_cast<HBITMAP>(scaled.Detach());
  const LRESULT before = ::SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
  // The control may have had no picture before, and the handle it now shows must not be deleted.
  if (before && reinterpret_cast<HBITMAP>(before) != shown) ::DeleteObject(reinterpret_cast<HGDIOBJ>(before));
}

void SetWindowBkColor(HWND window, COLORREF colour) {
  if (!window || !::IsWindow(window)) return;
  HDC dc = ::GetDC(window);
  if (!dc) return;
  ::SetBkColor(dc, colour);
  ::ReleaseDC(window, dc);
}
