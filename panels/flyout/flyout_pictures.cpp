/*
 * Turns picture names into bitmaps and measures captions for the flyouts. One loader shared by the
 * whole module answers each request while it is installed; otherwise the name is resolved to a PNG
 * resource of the bitmap library, at the size the flyouts use.
 */
#include "panels/flyout/flyout_pictures.h"

#include <utility>

#include "common/services/product_settings.h"
#include "platform/gdi/gdi.h"
#include "platform/host/znq_res.h"

namespace ParametricStudy::Flyout {

namespace {
PictureLoader& InstalledPictureLoader() {
  // The static is built on the first call, so the loader can be installed even while other static
  // objects are still being set up.
  static PictureLoader loader;
  return loader;
}
}  // namespace

PictureLoader SetFlyoutPictureLoader(PictureLoader loader) {
  return std::exchange(InstalledPictureLoader(), std::move(loader));
}

namespace {
// Without an installed loader the pictures come from the bitmap library itself, at the
// flyouts' picture size, flattened onto white.
HBITMAP LoadFromBitmapLibrary(const wchar_t* name) {
  HMODULE library = znq_res::GetBitmapsResDLL();
  if (!library || !name || !*name) return nullptr;
  const std::wstring resource = znq_res::FindBitmapNameRC(name, 0, FlyoutImageSize().cx);
  HRSRC found = ::FindResourceW(library, resource.c_str(), L"PNG");
  if (!found) return nullptr;
  const void* bytes = ::LockResource(::LoadResource(library, found));
  if (!bytes) return nullptr;
  return gdi::BitmapFromPng(static_cast<const std::uint8_t*>(bytes), ::SizeofResource(library, found),
                            RGB(255, 255, 255));
}
}  // namespace

HBITMAP LoadFlyoutPicture(const wchar_t* name) {
  const PictureLoader& loader = InstalledPictureLoader();
  if (!name) return nullptr;
  // An installed loader replaces the library completely: when it returns null, no second attempt
  // is made.
  return loader ? loader(name) : LoadFromBitmapLibrary(name);
}

SIZE FlyoutImageSize() { return SIZE{services::ScaleForDpi(20), services::ScaleForDpi(20)}; }

int MeasureFlyoutText(HWND window, const wchar_t* text) {
  if (!text || !*text) return 0;
  HDC dc = ::GetDC(window);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  HFONT font = ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)
                   ? ::CreateFontIndirectW(&metrics.lfMessageFont)
                   : nullptr;
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  RECT r{0, 0, 0, 0};
  ::DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  // GDI cannot delete a font that is still selected into a DC, so the old one goes back first.
  if (old) ::SelectObject(dc, old);
  if (font) ::DeleteObject(font);
  ::ReleaseDC(window, dc);
  return r.right - r.left;
}

}  // namespace ParametricStudy::Flyout
