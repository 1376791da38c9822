// The component and junction grids of the CAD-to-1D panel: one entity per column (id in row 0,
// description in row 1, captions in column 0), with the selection handed to the logic.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "panels/network1d/entities.h"
#include "platform/znq/znq_string.h"

namespace FlexGrid {
class IFlexGrid;
}

namespace cad_abstraction {

class IGrid;

/// Called with the grid whose selection changed and its selected descriptions.
using GridSelectionCallback = std::function<void(const IGrid*, const std::vector<ComponentDescription>&)>;

class IGrid {
 public:
  virtual ~IGrid() = default;
  /// Takes the control over; a null control is ignored.
  virtual void Attach(FlexGrid::IFlexGrid* control) = 0;
  /// One column per description, sorted by id; nothing before attaching or for an empty list.
  virtual void SetDescriptions(const std::vector<ComponentDescription>& descriptions) = 0;
  virtual void SetSelectionCallback(GridSelectionCallback callback) = 0;
  /// Back to the captions column, selection cleared without a callback.
  virtual void Clear() = 0;
  virtual void ClearSelection() = 0;
  /// A function that later selects every column again when every column is selected now.
  virtual std::function<void()> KeepSelection() = 0;
  /// 0 none, 1 one column, 2 several.
  virtual int GetSelectionKind() = 0;
  virtual std::vector<ComponentDescription> GetSelectedDescriptions() = 0;
};

/// A grid with the colour (0x00BBGGRR) of its description row and the captions of both rows.
std::unique_ptr<IGrid> CreateGrid(int colour, const CZNQString& caption0, const CZNQString& caption1);

}  // namespace cad_abstraction
