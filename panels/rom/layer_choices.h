// The drop-down choices of the PCB layers tab's material cells (grid columns 2, 3 and 4 choose the
// layer's materials of kinds 0, 1 and 2): the list a cell's edit starts with, and storing the
// chosen entry in the layer. The PCB model and its choice provider belong to the product core.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/flexgrid/grid.h"
#include "platform/host/pcb_layers_interfaces.h"

namespace rom_panels {

using LayerItem = PCBLayerItem;
using LayerItemGetter = PCBLayerItemGetter;
using LayerItemSetter = PCBLayerItemSetter;
using ILayerItemCatalogue = IZNQLayerChoiceProvider;

/// A cell's list as built for an edit: the text for the grid ("|" between entries) and, for each
/// entry, the provider's index it stands for (-1 for the default entry).
struct LayerChoiceList {
  std::wstring text;
  std::vector<int> entries;
};

/// The default material's name, a blank and defaultLabel first (when the provider names it), then
/// every non-empty name the provider offers for the kind.
LayerChoiceList BuildCellChoiceList(ILayerItemCatalogue& catalogue, const LayerItem& defaultItem, int kind,
                                    const std::wstring& defaultLabel);
/// Sets the grid's ComboList to the list and clears cancel, so that the edit starts with it; a
/// failing grid call raises GridComError and leaves cancel set.
void SetCellChoiceList(gridkit::IGridControl* grid, const LayerChoiceList& list, bool& cancel);
/// The chosen list entry (ComboIndex) into the layer: the default entry stores an empty material;
/// any other entry applies the provider's index it stands for, so that empty names left out of
/// the list never shift the numbering. A number outside the list changes nothing. The host's
/// commit follows in every case.
void ApplyCellChoice(ILayerItemCatalogue& catalogue, IZNQUILintra* model, const LayerChoiceList& list,
                     int chosen, int kind, const LayerItemGetter& getter, const LayerItemSetter& setter,
                     const boost::function<void()>& changed);

}  // namespace rom_panels
