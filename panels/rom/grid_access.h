// Property access to the grid control by member number, as the panels' grid code needs it:
// a failing call raises GridComError with its HRESULT.
#pragma once

#include <string>

#include "panels/rom/panel_helpers.h"

namespace rom_panels {

/// Cell alignments and picture placement of the grid kit.
inline constexpr int kAlignLeftCenter = 1, kAlignCenterCenter = 4, kPicAlignRightCenter = 7;

long GridGetLong(gridkit::IGridControl* grid, DISPID member);
void GridPutLong(gridkit::IGridControl* grid, DISPID member, long value);
void GridPutBool(gridkit::IGridControl* grid, DISPID member, bool value);
std::wstring GridGetText(gridkit::IGridControl* grid, DISPID member);
void GridPutText(gridkit::IGridControl* grid, DISPID member, const std::wstring& text);
/// Cell(setting, row, col) of one cell.
long GridGetCellLong(gridkit::IGridControl* grid, int setting, long row, long col);
void GridPutCellLong(gridkit::IGridControl* grid, int setting, long row, long col, long value);
/// TextMatrix of one cell.
std::wstring GridCellText(gridkit::IGridControl* grid, long row, long col);
void GridSetCellText(gridkit::IGridControl* grid, long row, long col, const std::wstring& text);
/// The cell's picture, shown at the left of its text; null takes the picture away.
void GridSetCellPicture(gridkit::IGridControl* grid, long row, long col, HBITMAP picture);

}  // namespace rom_panels
