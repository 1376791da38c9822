// The PCB panel in the panel host: the board's layer table, then its via groups and its pin
// groups, each a tab. A groups tab lists the groups of its kind with their material, layers,
// flags and lengths, splits one group by a rectangle typed over the board, merges groups into
// the compatible group above, and switches the length unit both tabs share.
#pragma once

#include <map>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "common/services/panel_helpers.h"
#include "panels/engineering/lintra/highlight.h"
#include "panels/engineering/lintra/vias_table.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_toolbar.h"
#include "panels/host/tab_frame.h"

class IZNQUIAdvancedPCBLayersTab;
namespace rom_panels {
class CLintraLayersTab;
}

namespace engineering::lintra {

class CLintraViasPinsTab;

class CViasPinsToolBar : public CMVToolBarEx {
 public:
  explicit CViasPinsToolBar(CLintraViasPinsTab& tab) : CMVToolBarEx(0), tab_(tab) {}
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void InitButtons(const bool& withSystemButtons) override;
  void OnDropDown(NMTOOLBARW& info) override;
  int ButtonHeight();

 private:
  CLintraViasPinsTab& tab_;
};

class CLintraViasPinsTab : public CMVTabFrameItem {
 public:
  /// kind 0: vias, 1: pins.
  explicit CLintraViasPinsTab(int kind);
  ~CLintraViasPinsTab() override;
  bool CreateContent() override;
  void OnLayout(bool) override;
  void OnTabSelected() override;
  /// Binds the tab to the board's groups and fills it.
  void Initialize(boost::shared_ptr<IZNQLintraGroups> groups);
  void FillGrid();
  /// Commands of the tab: 620 split (opens the rectangle), 6535 merge, 45007 the unit menu.
  bool RunCommand(int id);
  void UpdateCommandStates();
  bool IsCommandEnabled(int id) const;
  /// The rectangle strip: open over the selected group, and applied.
  void OpenSplit();
  bool ApplySplit();
  void CloseSplit();
  bool SplitOpen() const { return splitOpen_; }
  /// The unit menu at a screen point; a choice changes the unit of both tabs.
  void ShowUnitMenu(POINT screen);
  /// The selected groups as cylinders in the host's view.
  void OnSelectionChanged();
  ViaPinHighlight* Highlight() const { return highlight_.get(); }

  int Kind() const { return kind_; }
  ViasTable* Table() { return table_.get(); }
  FlexGrid::IFlexGrid* Grid() const { return grid_.grid.get(); }
  CViasPinsToolBar* Toolbar() const { return toolbar_.get(); }
  HWND SplitField(int i) const { return splitFields_[i]; }
  HWND SplitButton(bool ok) const { return ok ? splitOk_ : splitCancel_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void OnBeforeEdit(int row, int col, bool& cancel);
  /// Split and merge as the toolbar offers them, and copy all.
  void OnContextMenu(POINT screen);
  void OnAfterEdit(int row, int col);
  void Selection(int& row1, int& row2);

  int kind_;
  std::unique_ptr<CViasPinsToolBar> toolbar_;
  CMVFlexGrid grid_;
  boost::shared_ptr<IZNQLintraGroups> groups_;
  std::unique_ptr<ViasTable> table_;
  boost::signals2::scoped_connection changed_;
  services::CommandStateMap commands_;
  std::unique_ptr<ViaPinHighlight> highlight_;
  bool splitOpen_ = false;
  int splitRow_ = 0;
  HWND splitLabel_ = nullptr;
  HWND splitFields_[4] = {};
  HWND splitOk_ = nullptr, splitCancel_ = nullptr;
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
