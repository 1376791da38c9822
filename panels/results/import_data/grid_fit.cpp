/*
 * Works out how narrow a grid column may get before a word in it is cut. Each shown row counts
 * with the space drawn before its text plus its longest word, in the normal or bold font, and the
 * widest row decides. Cell properties and the font are read from the grid control, words are
 * measured on the window's device context, and the pixel result becomes twips at the end.
 */
#include "panels/results/import_data/grid_fit.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/com/font.h"
#include "platform/flexgrid/members.h"

namespace import_data_panel {

namespace {

// The grid's own look around and before a cell's text, in pixels: the padding on both sides
// (and the pixel it leaves at the right), the indentation of one outline level, a check box.
constexpr int kPadding = 2 * 2 + 1, kPad = 2, kOutlineIndent = 12, kCheckBox = 13;

// A failed read, or a type other than these two, gives 0. A true flag, stored as -1 in a VARIANT,
// becomes 1.
long CellLong(gridkit::IGridControl* kit, long setting, int row, int column) {
  VARIANT v;
  VariantInit(&v);
  long value = 0;
  if (SUCCEEDED(kit->get_Cell(setting, row, column, -1, -1, &v))) {
    if (v.vt == VT_I4)
      value = v.lVal;
    else if (v.vt == VT_BOOL)
      value = v.boolVal ? 1 : 0;
  }
  VariantClear(&v);
  return value;
}

// The grid's font and a bold one like it; the fonts' handles live as long as the objects.
struct GridFonts {
  explicit GridFonts(gridkit::IGridControl* kit) {
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(platform::com::InvokeByDispid(kit, gridkit::member::kFont, DISPATCH_PROPERTYGET, nullptr, 0,
                                                &v)) &&
        v.vt == VT_DISPATCH && v.pdispVal)
      v.pdispVal->QueryInterface(IFont::kIid, reinterpret_cast<void**>(&normal));
    // QueryInterface took a reference of its own, so normal stays valid after the variant gives up
    // its one.
    VariantClear(&v);
    // Bold is set on a clone, which leaves the grid's own font unchanged.
    if (normal && SUCCEEDED(normal->Clone(&bold)) && bold) bold->put_Bold(TRUE);
  }
  ~GridFonts() {
    if (bold) bold->Release();
    if (normal) normal->Release();
  }
  // A copy would release the same two fonts a second time.
  GridFonts(const GridFonts&) = delete;
  GridFonts& operator=(const GridFonts&) = delete;
  HFONT Handle(bool isBold) const {
    HFONT handle = nullptr;
    if (IFont* font = isBold && bold ? bold : normal) font->get_hFont(&handle);
    return handle;
  }
  IFont* normal = nullptr;
  IFont* bold = nullptr;
};

}  // namespace

int ColumnFloor(FlexGrid::IFlexGrid& grid, int column) {
  gridkit::IGridControl* kit = grid.GetGrid();
  if (!kit || column < 0 || column >= grid.GetCols()) return 0;
  const GridFonts fonts(kit);
  HWND window = grid.GetHwnd();
  HDC dc = ::GetDC(window);
  HGDIOBJ old = nullptr;
  // A word that repeats down the column is measured once.
  std::map<std::wstring, int> measured[2];
  auto wordWidth = [&](const std::wstring& word, bool isBold) {
    auto [it, fresh] = measured[isBold ? 1 : 0].try_emplace(word, 0);
    if (fresh) {
      HGDIOBJ previous = ::SelectObject(dc, fonts.Handle(isBold));
      // Only the first selection returns the context's own font, which has to be put back before
      // the context is released.
      if (!old) old = previous;
      SIZE extent{};
      if (::GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &extent))
        it->second = extent.cx;
    }
    return it->second;
  };
  const bool outline = column == grid.GetOutlineCol();
  const int fixedRows = grid.GetFixedRows(), outlineLevels = grid.HasOutlineBar() ? 1 : 0;
  int widest = 0;
  for (int row = 0; row < grid.GetRows(); ++row) {
    if (grid.GetRowHidden(row)) continue;
    int lead = kPadding;
    // A row at level 2 in a grid with an outline bar gets 5 + (2 + 1) * 12 = 41 pixels; fixed rows
    // get no indentation.
    if (outline && row >= fixedRows)
      lead += (std::max(0, grid.GetRowOutlineLevel(row)) + outlineLevels) * kOutlineIndent;
    if (CellLong(kit, gridkit::kCellChecked, row, column) != gridkit::kCheckNone) lead += kCheckBox + kPad;
    if (auto picture = reinterpret_cast<HBITMAP>(
            static_cast<std::intptr_t>(CellLong(kit, gridkit::kCellPicture, row, column)))) {
      BITMAP info{};
      if (::GetObjectW(picture, sizeof info, &info)) lead += info.bmWidth + kPad;
    }
    const std::wstring text = grid.GetText(row, column).str();
    const bool isBold = CellLong(kit, gridkit::kCellFontBold, row, column) != 0;
    int word = 0;
    for (std::size_t start = 0; start < text.size();) {
      // For the last word min turns npos into the text's length; repeated blanks give empty
      // pieces, which are skipped.
      const std::size_t end = std::min(text.find_first_of(L" \t\r\n", start), text.size());
      if (end > start) word = std::max(word, wordWidth(text.substr(start, end - start), isBold));
      start = end + 1;
    }
    // The sum decides, not the word alone: 41 + 30 = 71 beats 5 + 60 = 65.
    widest = std::max(widest, lead + word);
  }
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  // At 96 dpi a pixel is 15 twips, so 71 pixels become 1065.
  return static_cast<int>(gridkit::PixelsToTwips(widest, dpi > 0 ? dpi : 96));
}

}  // namespace import_data_panel
