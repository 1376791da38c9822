/*
 * Draws the "Fx" square to fit the grid's row height and points a range of cells at it. Show is
 * ShowColumn for a single row, and ShowColumn takes its handle from the cache that Handle fills.
 * The cells receive a bare handle, so the cache entry has to keep the picture alive.
 */
#include "panels/rom/fx_pictures.h"

#include "panels/host/window_text.h"
#include "panels/rom/grid_access.h"
#include "panels/rom/panel_helpers.h"
#include "platform/com/variant.h"

namespace rom_panels {

OLE_HANDLE FxPictures::Handle(gridkit::IGridControl* grid, HWND window, bool pressed) {
  const long twips = GridGetCellLong(grid, gridkit::kCellHeight, 0, 0);
  // At 96 pixels per inch a pixel is 15 twips: a row of 300 twips gives 20, and so a square of 19.
  const int h = static_cast<int>(gridkit::TwipsToPixels(twips, 96));
  if (h < 3) return 0;
  // This adds an empty entry when there is none; if drawing fails it stays empty and the next call
  // tries again.
  auto& cached = m_pictures[{h, pressed}];
  if (!cached.picture) {
    mfc::CFont font;
    CreateSystemUIFont(font);
    IPictureDisp* picture =
        CreateThemedButtonBitmap(window, h - 1, h - 1, pressed, CZNQString(L"Fx"), static_cast<HFONT>(font.m_hObject));
    if (!picture) return 0;
    cached.picture.reset(picture, [](IPictureDisp* p) { p->Release(); });
    IPicture* pic = nullptr;
    if (SUCCEEDED(picture->QueryInterface(IPicture::kIid, reinterpret_cast<void**>(&pic))) && pic) {
      pic->get_Handle(&cached.handle);
      pic->Release();
    }
  }
  return cached.handle;
}

void FxPictures::Show(gridkit::IGridControl* grid, HWND window, int row, int col, bool pressed) {
  ShowColumn(grid, window, row, row, col, pressed);
}

void FxPictures::ShowColumn(gridkit::IGridControl* grid, HWND window, long first, long last, long col, bool pressed) {
  if (!grid) return;
  const VARIANT align = platform::com::VariantOfI4(kPicAlignRightCenter);
  if (const HRESULT hr = grid->put_Cell(gridkit::kCellPictureAlignment, first, col, last, col, align); FAILED(hr))
    throw GridComError(hr);
  const OLE_HANDLE handle = Handle(grid, window, pressed);
  if (!handle) return;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I8;
  v.llVal = static_cast<long long>(handle);
  grid->put_Cell(gridkit::kCellPicture, first, col, last, col, v);
}

}  // namespace rom_panels
