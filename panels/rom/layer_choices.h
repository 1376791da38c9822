// The drop-down choices of the PCB layers tab's item cells (grid columns 2, 3 and 4 choose the
// row's items of kinds 0, 1 and 2): the list a cell's edit starts with, and storing the chosen
// entry in the row. The tab, its layer table and its item catalogue belong to the product core.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/flexgrid/grid.h"
#include "platform/znq/znq_unknown.h"

namespace rom_panels {

/// An item of the layer table (a material, a copper pattern, ...); empty stands for the default.
using LayerItem = boost::shared_ptr<IZNQUnknown>;
using LayerItemGetter = std::function<LayerItem()>;
using LayerItemSetter = std::function<void(const LayerItem&)>;

/// The product core's item catalogue, as far as the cell choices use it.
class ILayerItemCatalogue {
 public:
  virtual ~ILayerItemCatalogue() = default;
  /// The names of the items of a kind, in catalogue order.
  virtual std::vector<std::wstring> NamesOfKind(int kind) = 0;
  /// The name of an item of a kind; false when it gives none.
  virtual bool NameOf(const LayerItem& item, int kind, std::wstring& name) = 0;
  /// Stores catalogue entry `index` of the kind in the row through the getter and setter.
  virtual void Apply(int index, int kind, const LayerItemGetter& getter, const LayerItemSetter& setter) = 0;
};

/// A cell's list as built for an edit: the text for the grid ("|" between entries) and, for each
/// entry, the catalogue entry it stands for (-1 for the default entry).
struct LayerChoiceList {
  std::wstring text;
  std::vector<int> entries;
};

/// The default item's name, a blank and defaultLabel first (when the catalogue names it), then
/// every non-empty catalogue name.
LayerChoiceList BuildCellChoiceList(ILayerItemCatalogue& catalogue, const LayerItem& defaultItem, int kind,
                                    const std::wstring& defaultLabel);
/// Sets the grid's ComboList to the list and clears cancel, so that the edit starts with it; a
/// failing grid call raises GridComError and leaves cancel set.
void SetCellChoiceList(gridkit::IGridControl* grid, const LayerChoiceList& list, bool& cancel);
/// The chosen list entry (ComboIndex) into the row: the default entry stores an empty item; any
/// other entry applies the catalogue entry it stands for, so that empty names left out of the
/// list never shift the numbering. A number outside the list changes nothing. The tab's change
/// notification follows in every case.
void ApplyCellChoice(ILayerItemCatalogue& catalogue, const LayerChoiceList& list, int chosen, int kind,
                     const LayerItemGetter& getter, const LayerItemSetter& setter,
                     const std::function<void()>& changed);

}  // namespace rom_panels
