// The PCB layers tab of the engineering panels: its layer grid over the product core's layer
// table, whose item cells are chosen from drop-down lists.
#pragma once

#include "panels/host/grid_frames.h"
#include "panels/rom/layer_choices.h"

namespace rom_panels {

/// The PCB layers tab: one fixed header row and six columns (number, layer, the items of kinds
/// 0, 1 and 2, thickness); grid row r shows layer-table row r - 1. The item cells are chosen
/// from drop-down lists.
class CLintraLayersTab {
 public:
  static constexpr int kColumns = 6;
  /// Creates the layer grid in the parent window and hooks its edit events.
  bool Create(HWND parent);
  /// The product core's layers interface; the grid is filled from its table.
  void SetData(const boost::shared_ptr<IZNQUIAdvancedPCBLayersTab>& layers);
  /// Refills the grid from the layer table.
  void Fill();
  /// BeforeEdit: only the item columns open, each with its kind's list.
  void OnGridBeforeEdit(int row, int col, bool& cancel);
  /// AfterEdit: the chosen entry of an item column goes into the row.
  void OnGridAfterEdit(int row, int col);
  /// The list of a cell of that kind for the edit that starts; clears cancel.
  void SetCellChoiceList(const LayerItem& defaultItem, int kind, bool& cancel);
  /// Stores list entry `chosen` as the row's item of the kind, then notifies the change.
  void ApplyCellChoice(int kind, const LayerItemGetter& getter, const LayerItemSetter& setter, int chosen);
  /// The row's item of the kind (grid row r, layer-table row r - 1).
  LayerItemGetter GetRowItem(int row, int kind);
  /// Stores an item of the kind in the row and keeps the row's two other items.
  LayerItemSetter SetRowItem(int row, int kind);
  /// The text an item cell shows: the item's name, or the default item's name and the default
  /// label for an empty item.
  std::wstring ItemText(const LayerItem& item, int kind);
  FlexGrid::IFlexGrid* Grid() const { return m_grid.grid.get(); }

 private:
  gridkit::IGridControl* Control() const;
  boost::shared_ptr<IZNQUIAdvancedPCBLayersTab> m_layers;
  CMVFlexGrid m_grid;
  /// The list the current edit started with: the chosen entry is read against it.
  LayerChoiceList m_list;
};

}  // namespace rom_panels
