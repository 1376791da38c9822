/*
 * Lays the used part of a grid out as a table on page-sized bitmaps and passes them on as PNG
 * files or as a preview window. RenderPrintPages does the drawing: it measures the columns and
 * rows once, fills page after page with rows, and lends each finished bitmap to the caller's sink.
 * PrintSheet and ShowPrintPreview differ only in their sinks, one saving every page, the other
 * shrinking the first and letting the rest pass to be counted. The preview bitmap outlives its
 * function and belongs to the preview window until that is destroyed.
 */
#include "calculator/view/print.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/base/text.h"
#include "platform/com/comptr.h"
#include "platform/flexgrid/grid.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"

namespace numaro {
namespace {

constexpr int kPrintDpi = 96;
constexpr int kPrintHeading = 36;  // the heading's band above the table

// The BSTR belongs to the caller, so it is copied and freed here. A failed read gives the same
// empty text as an empty cell.
std::wstring PrintCellText(gridkit::IGridControl* grid, long r, long c) {
  BSTR text = nullptr;
  if (FAILED(grid->get_TextMatrix(r, c, &text)) || text == nullptr) return {};
  std::wstring out(text, SysStringLen(text));
  SysFreeString(text);
  return out;
}

// A setting that cannot be read or converted to an integer comes back as 0, which the drawing
// takes as "no background" or "not bold".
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

// A negative height asks for the character height without internal leading. The caller deletes the
// font.
HFONT PrintFont(bool bold, int pixels) {
  LOGFONTW lf{};
  lf.lfHeight = -pixels;
  lf.lfWeight = bold ? 700 : 400;
  std::wcscpy(lf.lfFaceName, L"DejaVu Sans Condensed");
  return CreateFontIndirectW(&lf);
}

}  // namespace

int RenderPrintPages(gridkit::IGridControl* grid, const std::string& title, const PrintPageSink& sink) {
  if (grid == nullptr) return 0;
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
  // Without any text beyond column 0, column 1 is still drawn if the grid has one.
  if (last_col == 0) last_col = std::min(cols - 1, 1L);
  // Column widths as the sheet has them, narrowed together when they are wider than the page.
  const int printable = print_page_width - 2 * print_margin;
  std::vector<int> widths;
  long total = 0;
  for (long c = 0; c <= last_col; ++c) {
    long tw = 0;
    grid->get_ColWidth(c, &tw);
    // A pixel at 96 per inch is 15 twips, so 1500 twips become 100 pixels. Even a column of width
    // 0 takes 8.
    widths.push_back(std::max(8, static_cast<int>(gridkit::TwipsToPixels(tw, kPrintDpi))));
    total += widths.back();
  }
  // With 698 printable pixels and a total of 1000, a column of 200 becomes 139. The product is
  // taken in 64 bits so that it cannot overflow.
  if (total > printable)
    for (int& w : widths) w = std::max(8, static_cast<int>(static_cast<long long>(w) * printable / total));
  std::vector<int> heights;
  for (long r = 0; r <= last_row; ++r) {
    long tw = 0;
    grid->get_RowHeight(r, &tw);
    heights.push_back(std::max(12, static_cast<int>(gridkit::TwipsToPixels(tw, kPrintDpi))));
  }

  // The page bitmaps are made from the screen's DC, because one made from a fresh memory DC would
  // be monochrome.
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
  // The test on page gives a grid without rows one page with just the heading. Otherwise r moves
  // on by at least one row per page, so the loop ends.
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
    // Draws one row at the current y and moves y below it, so calls in sequence stack the rows.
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
        // Each cell draws just its bottom and right edges. LineTo leaves out its end point, so
        // aiming at top - 1 makes the right edge reach the cell's top pixel.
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
    // Page 1 gets the heading rows from the loop below, since r starts at 0.
    if (page > 1)
      for (long h = 0; h <= repeated; ++h) draw_row(h);
    // At least one row on each page, however tall.
    bool any = false;
    // The table runs from 84 to 1075, so rows of 20 pixels fit 49 times on page 1, and 47 times
    // below two such heading rows later.
    while (r <= last_row && (!any || y + heights[static_cast<std::size_t>(r)] <= table_bottom)) {
      draw_row(r++);
      any = true;
    }
    // The bitmap must be out of this DC before the sink gets it, as a bitmap can be selected into
    // only one DC at a time and the preview's sink selects it into its own.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteDC(dc);
    failed = !sink(picture, page);
    DeleteObject(picture);
  }
  DeleteObject(rule);
  DeleteObject(normal);
  DeleteObject(bold);
  DeleteObject(heading);
  ReleaseDC(nullptr, screen);
  return failed ? -1 : page;
}

std::vector<std::filesystem::path> PrintSheet(gridkit::IGridControl* grid, const std::string& title,
                                              const std::filesystem::path& stem) {
  std::vector<std::filesystem::path> pages;
  // A stem "out/sheet" gives "out/sheet-1.png" for the first page. A failed save answers false,
  // which stops the drawing and empties the returned list.
  const int written = RenderPrintPages(grid, title, [&](HBITMAP page, int n) {
    const std::filesystem::path file = stem.string() + "-" + std::to_string(n) + ".png";
    if (!gdi::ImageOf(page).save(QString::fromStdString(file.string()), "PNG")) return false;
    pages.push_back(file);
    return true;
  });
  if (written <= 0) pages.clear();
  return pages;
}

namespace {

constexpr const wchar_t* kPrintPreviewClass = L"NumaroPrintPreview";
// The window property that holds the preview bitmap for PrintPreviewProc to delete.
constexpr const wchar_t* kPrintPreviewPicture = L"NumaroPrintPreviewPicture";

LRESULT CALLBACK PrintPreviewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 2) {
    DestroyWindow(h);
    return 0;
  }
  // WM_NCDESTROY comes after the child windows are gone, so the picture control no longer shows
  // the bitmap when it is deleted.
  if (msg == WM_NCDESTROY) {
    if (auto* picture = static_cast<HBITMAP>(GetPropW(h, kPrintPreviewPicture))) DeleteObject(picture);
    RemovePropW(h, kPrintPreviewPicture);
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

HWND ShowPrintPreview(HWND owner, gridkit::IGridControl* grid, const std::string& title) {
  // The first page at half its size; the caption counts the pages.
  constexpr int w = print_page_width / 2, h = print_page_height / 2;
  HBITMAP small = nullptr;
  const int pages = RenderPrintPages(grid, title, [&](HBITMAP page, int n) {
    // Later pages are accepted unused, because a refusal would end the run and lose the page
    // count.
    if (n != 1) return true;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    small = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old_from = SelectObject(from, page), old_to = SelectObject(to, small);
    StretchBlt(to, 0, 0, w, h, from, 0, 0, print_page_width, print_page_height, SRCCOPY);
    SelectObject(from, old_from);
    SelectObject(to, old_to);
    DeleteDC(from);
    DeleteDC(to);
    return true;
  });
  if (pages <= 0 || small == nullptr) {
    if (small != nullptr) DeleteObject(small);
    return nullptr;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PrintPreviewProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNSHADOW);
  wc.lpszClassName = kPrintPreviewClass;
  // On a second preview the class already exists and this call fails, which does no harm: the
  // window uses the class registered before.
  RegisterClassExW(&wc);
  const std::wstring caption = L"Print preview: page 1 of " + std::to_wstring(pages);
  HWND window = CreateWindowExW(0, kPrintPreviewClass, caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                80, 40, w + 40, h + 90, owner, nullptr, nullptr, nullptr);
  // Until the property is set the bitmap is still this function's to delete; afterwards the
  // window's destruction does it.
  if (window == nullptr) {
    DeleteObject(small);
    return nullptr;
  }
  SetPropW(window, kPrintPreviewPicture, small);
  HWND picture = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 12, 12, w, h, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(1006)), nullptr, nullptr);
  SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(small));
  // The button's right edge, w - 72 + 84, lines up with the picture's at 12 + w. Its id 2 is the
  // command that closes the window.
  CreateWindowExW(0, L"Button", L"Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, w - 72, h + 22, 84, 26, window,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(2)), nullptr, nullptr);
  return window;
}

}  // namespace numaro
