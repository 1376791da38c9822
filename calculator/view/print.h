// Printing the calculator's sheet. Without a print spooler the printed pages are pictures:
// white A4 pages at 96 pixels per inch, each with a heading (the sheet's name and the page
// number) above the used part of the grid drawn as a table — texts, bold and the cells'
// background colours, as the sheet shows them — split across pages by rows.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace gridkit {
struct IGridControl;
}

namespace numaro {

inline constexpr int print_page_width = 794;    // A4 at 96 pixels per inch
inline constexpr int print_page_height = 1123;
inline constexpr int print_margin = 48;         // half an inch

/// Draws the pages one by one and hands each to `sink` (which does not keep the bitmap) with
/// its number from 1; stops when the sink answers false. Returns the number of pages, 0
/// without a grid, −1 when the sink refused one.
using PrintPageSink = std::function<bool(HBITMAP page, int number)>;
int RenderPrintPages(gridkit::IGridControl* grid, const std::string& title, const PrintPageSink& sink);

/// Writes the pages as PNG files `stem`-1.png, `stem`-2.png, …; returns the files written
/// (empty when the grid is missing or a page cannot be written).
std::vector<std::filesystem::path> PrintSheet(gridkit::IGridControl* grid, const std::string& title,
                                              const std::filesystem::path& stem);

/// A window (class "NumaroPrintPreview", owned by `owner`) showing the first page at half
/// its size in picture 1006, the page count in its caption; null when nothing can be drawn.
HWND ShowPrintPreview(HWND owner, gridkit::IGridControl* grid, const std::string& title);

}  // namespace numaro
