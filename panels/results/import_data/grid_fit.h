// The narrowest widths at which the panel's grids show every word of their cells whole: in a
// narrow panel their texts wrap between words and the grids scroll sideways rather than cut a
// name or a message.
#pragma once

#include "controls/flex_grid.h"

namespace import_data_panel {

/// The narrowest width (twips) of the column at which every word of each shown cell fits beside
/// what the grid draws before the cell's text: the outline's indentation and box in the outline
/// column, a check box, a picture. 0 without a grid control or for a column out of range.
int ColumnFloor(FlexGrid::IFlexGrid& grid, int column);

}  // namespace import_data_panel
