// What a filled grid holds, read back from the grid control: its data rows and a digest of its
// last cell, as one number, so that a grid benchmark can check both sides filled the same.
#pragma once

#include <functional>
#include <string>

#include "platform/flexgrid/grid.h"

namespace bench {

inline double GridReadBack(gridkit::IGridControl* g, long first_data_row, long cols) {
  long rows = 0;
  g->get_Rows(&rows);
  BSTR b = nullptr;
  g->get_TextMatrix(rows - 1, cols - 1, &b);
  const std::wstring last = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  SysFreeString(b);
  return static_cast<double>(rows - first_data_row) * 1e3 + static_cast<double>(std::hash<std::wstring>{}(last) % 1000);
}

}  // namespace bench
