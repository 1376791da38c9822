// The "Fx" button square that a parameter cell shows at its right end (a click there opens the
// dependency editor), drawn released or pressed.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "platform/com/picture.h"
#include "platform/flexgrid/grid.h"

namespace rom_panels {

class FxPictures {
 public:
  /// Puts the square, pressed or not, at the right end of the cell. Every cell shows one of the
  /// same two pictures: they are drawn once per row height and shared (cells only point at
  /// them), so the object must outlive the grid's cells.
  void Show(gridkit::IGridControl* grid, HWND window, int row, int col, bool pressed);
  /// The same for the rows first..last of a column.
  void ShowColumn(gridkit::IGridControl* grid, HWND window, long first, long last, long col, bool pressed);

 private:
  /// The picture handle for the grid's row height, drawn when first wanted; 0 when none.
  OLE_HANDLE Handle(gridkit::IGridControl* grid, HWND window, bool pressed);
  struct Picture {
    std::shared_ptr<IPictureDisp> picture;
    OLE_HANDLE handle = 0;
  };
  std::map<std::pair<int, bool>, Picture> m_pictures;
};

}  // namespace rom_panels
