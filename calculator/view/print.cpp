#include "calculator/view/print.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/base/text.h"
#include "platform/com/comptr.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"

namespace numaro {
namespace {

constexpr int kPrintDpi = 96;
constexpr int kPrintHeading = 36;  // the heading's band above the table

std::wstring PrintCellText(gridkit::IGridControl* grid, long r, long c) {
  BSTR text = nullptr;
  if (FAILED(grid->get_TextMatrix(r, c, &text)) || text == nullptr) return {};
  std::wstring out(text, SysStringLen(text));
  SysFreeString(text);
  return out;
}

long PrintCellLong(gridkit::IGridControl* grid, long setting, long r, long c) {
  VARIANT v;
  VariantInit(&v);
  if (FAILED(grid->get_Cell(setting, r, c, -1, -1, &v))) return 0;
  VARIANT x;
  VariantInit(&x);
  const long out = SUCCEEDED(VariantChangeType(&x, &v, 0, VT_I4)) ? x.lVal : 0;
  VariantClear(&v);
  return out;
}

HFONT PrintFont(bool bold, int pixels) {
  LOGFONTW lf{};
  lf.lfHeight = -pixels;
  lf.lfWeight = bold ? 700 : 400;
  std::wcscpy(lf.lfFaceName, L"DejaVu Sans Condensed");
  return CreateFontIndirectW(&lf);
}

}  // namespace

std::vector<std::filesystem::path> PrintSheet(gridkit::IGridControl* grid, const std::string& title,
                                              const std::filesystem::path& stem) {
  std::vector<std::filesystem::path> pages;
  if (grid == nullptr) return pages;
  long rows = 0, cols = 0;
  grid->get_Rows(&rows);
  grid->get_Cols(&cols);
  // The used part: up to the last row and column holding a text besides the row numbers
  // and the heading rows (those two at least).
  long last_row = std::min(rows - 1, 1L), last_col = 0;
  for (long r = 0; r < rows; ++r)
    for (long c = 0; c < cols; ++c)
      if (r >= 2 && c >= 1 && !PrintCellText(grid, r, c).empty()) {
        last_row = std::max(last_row, r);
        last_col = std::max(last_col, c);
      }
  if (last_col == 0) last_col = std::min(cols - 1, 1L);
  // Column widths as the sheet has them, narrowed together when they are wider than the page.
  const int printable = print_page_width - 2 * print_margin;
  std::vector<int> widths;
  long total = 0;
  for (long c = 0; c <= last_col; ++c) {
    long tw = 0;
    grid->get_ColWidth(c, &tw);
    widths.push_back(std::max(8, static_cast<int>(gridkit::TwipsToPixels(tw, kPrintDpi))));
    total += widths.back();
  }
  if (total > printable)
    for (int& w : widths) w = std::max(8, static_cast<int>(static_cast<long long>(w) * printable / total));
  std::vector<int> heights;
  for (long r = 0; r <= last_row; ++r) {
    long tw = 0;
    grid->get_RowHeight(r, &tw);
    heights.push_back(std::max(12, static_cast<int>(gridkit::TwipsToPixels(tw, kPrintDpi))));
  }

  HDC screen = GetDC(nullptr);
  HFONT normal = PrintFont(false, 12), bold = PrintFont(true, 12), heading = PrintFont(true, 16);
  HPEN rule = CreatePen(PS_SOLID, 1, RGB(160, 160, 160));
  const int table_top = print_margin + kPrintHeading;
  const int table_bottom = print_page_height - print_margin;
  long r = 0;
  int page = 0;
  bool failed = false;
  // The two heading rows repeat on every page.
  const long repeated = std::min(last_row, 1L);
  while (!failed && (page == 0 || r <= last_row)) {
    ++page;
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, print_page_width, print_page_height);
    HGDIOBJ old_bitmap = SelectObject(dc, picture);
    RECT all{0, 0, print_page_width, print_page_height};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ old_font = SelectObject(dc, heading);
    const std::wstring head = platform::FromUtf8(title) + L"    page " + std::to_wstring(page);
    RECT head_box{print_margin, print_margin, print_page_width - print_margin, table_top - 8};
    DrawTextW(dc, head.c_str(), static_cast<int>(head.size()), &head_box, DT_NOPREFIX | DT_SINGLELINE | DT_LEFT);
    HGDIOBJ old_pen = SelectObject(dc, rule);
    int y = table_top;
    auto draw_row = [&](long row) {
      int x = print_margin;
      for (long c = 0; c <= last_col; ++c) {
        RECT cell{x, y, x + widths[static_cast<std::size_t>(c)], y + heights[static_cast<std::size_t>(row)]};
        const long back = PrintCellLong(grid, gridkit::kCellBackColor, row, c);
        if (back != 0) {
          HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(back));
          FillRect(dc, &cell, b);
          DeleteObject(b);
        }
        MoveToEx(dc, cell.left, cell.bottom - 1, nullptr);
        LineTo(dc, cell.right - 1, cell.bottom - 1);
        LineTo(dc, cell.right - 1, cell.top - 1);
        const std::wstring text = PrintCellText(grid, row, c);
        if (!text.empty()) {
          SelectObject(dc, PrintCellLong(grid, gridkit::kCellFontBold, row, c) != 0 ? bold : normal);
          RECT box{cell.left + 2, cell.top, cell.right - 3, cell.bottom};
          DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
                    DT_NOPREFIX | DT_WORDBREAK | DT_END_ELLIPSIS | DT_LEFT);
        }
        x = cell.right;
      }
      y += heights[static_cast<std::size_t>(row)];
    };
    if (page > 1)
      for (long h = 0; h <= repeated; ++h) draw_row(h);
    // At least one row on each page, however tall.
    bool any = false;
    while (r <= last_row && (!any || y + heights[static_cast<std::size_t>(r)] <= table_bottom)) {
      draw_row(r++);
      any = true;
    }
    SelectObject(dc, old_pen);
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteDC(dc);
    const std::filesystem::path file = stem.string() + "-" + std::to_string(page) + ".png";
    failed = !gdi::ImageOf(picture).save(QString::fromStdString(file.string()), "PNG");
    DeleteObject(picture);
    if (!failed) pages.push_back(file);
  }
  DeleteObject(rule);
  DeleteObject(normal);
  DeleteObject(bold);
  DeleteObject(heading);
  ReleaseDC(nullptr, screen);
  if (failed) pages.clear();
  return pages;
}

}  // namespace numaro
