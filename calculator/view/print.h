// Printing the calculator's sheet. Without a print spooler the printed pages are pictures:
// white A4 pages at 96 pixels per inch, each with a heading (the sheet's name and the page
// number) above the used part of the grid drawn as a table — texts, bold and the cells'
// background colours, as the sheet shows them — split across pages by rows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gridkit {
struct IGridControl;
}

namespace numaro {

inline constexpr int print_page_width = 794;    // A4 at 96 pixels per inch
inline constexpr int print_page_height = 1123;
inline constexpr int print_margin = 48;         // half an inch

/// Writes the pages as PNG files `stem`-1.png, `stem`-2.png, …; returns the files written
/// (empty when the grid is missing or a page cannot be written).
std::vector<std::filesystem::path> PrintSheet(gridkit::IGridControl* grid, const std::string& title,
                                              const std::filesystem::path& stem);

}  // namespace numaro
