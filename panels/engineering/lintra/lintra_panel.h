// The PCB panel in the panel host: the board's layer table, then its via groups and its pin
// groups, each a tab. A groups tab lists the groups of its kind with their material, layers,
// flags and lengths, splits one group by a rectangle edited in its flyout and shown in the 3D
// view, merges groups into the compatible group above, and switches the length unit both tabs
// share.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "common/services/panel_helpers.h"
#include "panels/engineering/lintra/highlight.h"
#include "panels/engineering/lintra/vias_table.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_toolbar.h"
#include "panels/host/tab_frame.h"

class IZNQUIAdvancedPCBLayersTab;
class IZNQGUIProject;
namespace ParametricStudy {
class Splitter;
namespace Flyout {
class Dialog;
}
}  // namespace ParametricStudy
namespace rom_panels {
class CLintraLayersTab;
}

namespace engineering::lintra {

class CLintraViasPinsTab;

class CLintraViasPinsTab : public CMVTabFrameItem {
 public:
  /// The split rectangle's editor in the flyout (split_flyout.h).
  class CFlexGridBox;
  /// The tab's own toolbar: split, merge, units and the two board views.
  class CustomToolbar;

  /// kind 0: vias, 1: pins.
  explicit CLintraViasPinsTab(int kind);
  ~CLintraViasPinsTab() override;
  bool CreateContent() override;
  void OnLayout(bool) override;
  void OnTabSelected() override;
  /// Binds the tab to the GUI project (its units service formats the count column) and to the
  /// board's groups, and fills it.
  void Initialize(boost::shared_ptr<IZNQGUIProject> project, boost::shared_ptr<IZNQLintraGroups> groups);
  void FillGrid();
  /// The length columns, the units button and an open flyout's bounds in the current unit.
  void RefreshUnits();
  /// Commands of the tab: 620 split (opens the flyout), 6535 merge, 45007 the unit menu.
  bool RunCommand(int id);
  void UpdateCommandStates();
  bool IsCommandEnabled(int id) const;
  /// The split flyout: opened over the selected group with the whole board as its rectangle,
  /// applied with its OK button (1) and closed with Cancel (2).
  void OpenSplitFlyout();
  bool ApplySplit();
  void CloseSplitFlyout();
  bool SplitOpen() const;
  /// The unit menu at a screen point; a choice changes the unit of both tabs.
  void ShowUnitMenu(POINT screen);
  /// The selected groups as cylinders in the host's view.
  void OnSelectionChanged();
  ViaPinHighlight* Highlight() const { return highlight_.get(); }

  int Kind() const { return kind_; }
  ViasTable* Table() { return table_.get(); }
  IZNQLintraGroups* Board() const { return groups_.get(); }
  FlexGrid::IFlexGrid* Grid() const { return grid_.grid.get(); }
  CustomToolbar* Toolbar() const { return toolbar_.get(); }
  ParametricStudy::Flyout::Dialog* Flyout() const { return flyout_.get(); }
  CFlexGridBox* SplitEditor() const { return editor_.get(); }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  class FlyoutSide;
  void OnBeforeEdit(int row, int col, bool& cancel);
  void OnMouseDown();
  /// Split and merge as the toolbar offers them, and copy all.
  void OnContextMenu(POINT screen);
  void OnAfterEdit(int row, int col);
  void Selection(int& row1, int& row2);
  void LayOutFlyout();
  /// The name of the board's length unit (string 624 or 625; empty for another unit).
  std::wstring UnitName() const;

  int kind_;
  std::unique_ptr<CustomToolbar> toolbar_;
  CMVFlexGrid grid_;
  boost::shared_ptr<IZNQGUIProject> project_;
  boost::shared_ptr<IZNQLintraGroups> groups_;
  std::unique_ptr<ViasTable> table_;
  boost::signals2::scoped_connection changed_;
  services::CommandStateMap commands_;
  std::unique_ptr<ViaPinHighlight> highlight_;
  // The grid on the left of the splitter, the flyout on its right (hidden until a split).
  std::unique_ptr<ParametricStudy::Splitter> splitter_;
  std::unique_ptr<FlyoutSide> side_;
  std::unique_ptr<ParametricStudy::Flyout::Dialog> flyout_;
  std::unique_ptr<CFlexGridBox> editor_;
  std::vector<boost::shared_ptr<boost::signals2::scoped_connection>> flyoutButtons_;
  int shownUnit_ = -1;  // the length unit the grid and the units button show
};

class CLintraViasPinsTab::CustomToolbar : public CMVToolBarEx {
 public:
  explicit CustomToolbar(CLintraViasPinsTab& tab) : CMVToolBarEx(0), tab_(tab) {}
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void InitButtons(const bool& withSystemButtons) override;
  void OnDropDown(NMTOOLBARW& info) override;
  int ButtonHeight();

 private:
  CLintraViasPinsTab& tab_;
};

/// The PCB panel's toolbar: close, maximise and help, and nothing of its own.
class CLintraLayersToolbar : public CMVToolBarEx {
 public:
  CLintraLayersToolbar() : CMVToolBarEx(7) {}
};

class CLintraMainFrame : public CMVTabFrame {
 public:
  CLintraMainFrame();
  ~CLintraMainFrame() override;
  void UpdateContent() override;
  bool CanCopy() override { return false; }
  bool ShowHelp() override;
  CLintraViasPinsTab& Vias() { return *vias_; }
  CLintraViasPinsTab& Pins() { return *pins_; }
  rom_panels::CLintraLayersTab* Layers() const;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  class LayersItem;
  std::unique_ptr<LayersItem> layers_;
  std::unique_ptr<CLintraViasPinsTab> vias_, pins_;
};

/// The panel's texts by resource number.
std::wstring LintraText(int id);

/// The factory entry of the PCB panel (and its removal).
void RegisterLintraTabrixEntry();
void UnregisterLintraTabrixEntry();

}  // namespace engineering::lintra
