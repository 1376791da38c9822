#include "panels/flyout/flyout_pictures.h"

#include <utility>

#include "common/services/product_settings.h"
#include "platform/gdi/gdi.h"

namespace ParametricStudy::Flyout {

namespace {
PictureLoader& InstalledPictureLoader() {
  static PictureLoader loader;
  return loader;
}
}  // namespace

PictureLoader SetFlyoutPictureLoader(PictureLoader loader) {
  return std::exchange(InstalledPictureLoader(), std::move(loader));
}

HBITMAP LoadFlyoutPicture(const wchar_t* name) {
  const PictureLoader& loader = InstalledPictureLoader();
  return loader && name ? loader(name) : nullptr;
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
  if (old) ::SelectObject(dc, old);
  if (font) ::DeleteObject(font);
  ::ReleaseDC(window, dc);
  return r.right - r.left;
}

}  // namespace ParametricStudy::Flyout
