// The PCB layers tab of the Lintra panel: one row per layer of the feature's PCB model (name,
// thickness, the three materials picked from drop-down lists, the computed per-layer value),
// refilled from the host's two change signals.
#pragma once

#include <vector>

#include <boost/signals2/connection.hpp>

#include "panels/host/grid_frames.h"
#include "panels/rom/layer_choices.h"

class IZNQGUIProject;

namespace rom_panels {

class CLintraLayersTab {
 public:
  static constexpr int kColumns = 6;
  ~CLintraLayersTab();
  /// Creates the layer grid in the parent window and shows it.
  bool Create(HWND parent);
  /// Binds the tab to the open project and the host interface: subscribes to the host's two
  /// change signals, sets the grid up and fills the table.
  void Initialize(const boost::shared_ptr<IZNQGUIProject>& project,
                  const boost::shared_ptr<IZNQUIAdvancedPCBLayersTab>& host);
  /// Column 5: the computed values (hidden when the model offers none).
  void FillValues();
  /// Columns 2 to 4: the layers' materials, or their kind's default with " " and string 519.
  void FillChoices();
  /// BeforeEdit: only the material columns open, each with its kind's list.
  void OnGridBeforeEdit(int row, int col, bool& cancel);
  /// AfterEdit: the chosen entry of a material column goes to the layer, then the host commits.
  void OnGridAfterEdit(int row, int col);
  FlexGrid::IFlexGrid* Grid() const { return m_grid.grid.get(); }

 private:
  gridkit::IGridControl* Control() const;
  IZNQUILintra* Model() const;
  LayerItemGetter GetLayerItem(int layer, int kind);
  LayerItemSetter SetLayerItem(int layer, int kind);
  boost::shared_ptr<IZNQUIAdvancedPCBLayersTab> m_host;
  boost::shared_ptr<IZNQGUIProject> m_project;
  std::vector<boost::signals2::connection> m_subscriptions;
  CMVFlexGrid m_grid;
  /// The list the current edit started with: the chosen entry is read against it.
  LayerChoiceList m_list;
};

}  // namespace rom_panels
