#include "panels/rom/fx_pictures.h"

#include "panels/host/window_text.h"
#include "panels/rom/grid_access.h"

namespace rom_panels {

void FxPictures::Show(gridkit::IGridControl* grid, HWND window, int row, int col, bool pressed) {
  if (!grid) return;
  GridPutCellLong(grid, gridkit::kCellPictureAlignment, row, col, kPicAlignRightCenter);
  const long twips = GridGetCellLong(grid, gridkit::kCellHeight, 0, 0);
  const int h = static_cast<int>(gridkit::TwipsToPixels(twips, 96));
  if (h < 3) return;
  auto& cached = m_pictures[{h, pressed}];
  if (!cached.picture) {
    mfc::CFont font;
    CreateSystemUIFont(font);
    IPictureDisp* picture =
        CreateThemedButtonBitmap(window, h - 1, h - 1, pressed, CZNQString(L"Fx"), static_cast<HFONT>(font.m_hObject));
    if (!picture) return;
    cached.picture.reset(picture, [](IPictureDisp* p) { p->Release(); });
    IPicture* pic = nullptr;
    if (SUCCEEDED(picture->QueryInterface(IPicture::kIid, reinterpret_cast<void**>(&pic))) && pic) {
      pic->get_Handle(&cached.handle);
      pic->Release();
    }
  }
  if (!cached.handle) return;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I8;
  v.llVal = static_cast<long long>(cached.handle);
  grid->put_Cell(gridkit::kCellPicture, row, col, -1, -1, v);
}

}  // namespace rom_panels
