// The thermal-network assembly panel: a flyout with the parts and faces selection boxes beside
// the node grid (one row per node, a lower-triangular matrix of link resistances), its commands,
// cell editing, paste, the import of compact thermal models and the selection binding with the
// CAD view. The network is changed only through the panel's editors.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panels/flyout/flyout_controls.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_frame.h"
#include "platform/host/host_services.h"
#include "panels/rom/fx_pictures.h"
#include "panels/rom/bitmaps_manager.h"
#include "panels/rom/ctm_import.h"
#include "panels/rom/node_toolbars.h"
#include "panels/rom/ui_editors.h"
#include "panels/study/study_splitter.h"
#include "platform/com/picture.h"
#include "platform/runtime/executor.h"


namespace rom_panels {

class CNetworkAssemblyFrame : public CMVFrame,
                              public ParametricStudy::FlyoutPaneManipulator,
                              public ParametricStudy::EventsHandler {
 public:
  /// The narrowest the flyout gets: its box labels ("Parts of the network") on one line.
  static constexpr int kFlyoutMinWidth = 150;
  CNetworkAssemblyFrame();
  ~CNetworkAssemblyFrame() override;

  // CMVFrame
  void UpdateContent() override;
  bool CanCopy() override { return true; }
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void OnLayout(bool flag) override;
  bool OwnsWindow(const HWND& window) override;
  // The flyout pane
  void ShowFlyoutPane(bool show) override { m_splitter.ShowRightPane(show); }
  int GetFlyoutPaneWidth() override { return m_splitter.GetRightPaneWidth(); }
  void SetFlyoutPaneWidth(int width) override { m_splitter.SetRightPaneWidth(width); }
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }

  void AddNodeByName(const wchar_t* name);
  bool CheckNodeName(const wchar_t* name, int exceptIndex);
  bool ValidateNetwork();
  UIObjEditor<IZNQNetworkAssemblyNode> GetCurrentNode();
  int RowToNodeIndex(int row) const { return IsNodeRow(row) ? row - m_headerRow - 1 : -1; }
  bool IsNodeRow(int row) const { return row > m_headerRow && row != m_newNodeRow; }
  int ColumnToNodeIndex(int col) const { return IsLinkColumn(col) ? col - m_colGoal - 1 : -1; }
  bool IsLinkColumn(int col) const { return col > m_colGoal; }
  int NodeIndexToColumn(int index) const { return m_colGoal + index + 1; }
  CZNQString GetColumnNodeKey(int col);
  bool IsOverCellButton();

  // Grid contents.
  void RefreshGrid(bool rebuild);
  CZNQString FormatParamValue(const boost::shared_ptr<IZNQUIExcelParam>& param);
  CZNQString FormatParamValue(const boost::shared_ptr<IZNQUIExcelParam>& param,
                              const boost::shared_ptr<IZNQRomProjectServices>& services);
  /// A cell of the link matrix, from the network: the header row numbers the nodes, a node
  /// row shows its links to the nodes before it, and the rest (its own column and the ones
  /// after) is grey.
  void ProvideLinkCell(long row, long col, gridkit::VirtualCell& cell);
  bool ParseParamValue(const CZNQString& text, const boost::shared_ptr<IZNQUIExcelParam>& param, double& value);
  void SetDependencyPicture(int row, int col, bool pressed);
  void PauseTooltip();
  // Grid callbacks.
  void OnGridBeforeEdit(int row, int col, bool& cancel);
  void OnGridAfterEdit(int row, int col);
  void OnGridMouseDown(short button, short shift, float x, float y);
  void OnGridMouseMove(short button, short shift, float x, float y);
  void OnGridContextMenu(POINT screen);
  void OnGridKeyDown(short& key, short shift, bool& handled);
  void OnGridSelChange();
  // Commands.
  void RemoveSelectedNodes();
  void PasteClipboardRows();
  void RefreshToolbar();
  void OnImportCompactThermalModel();
  /// The import proper, as the deferred call runs it: the model text into the network; a
  /// refusal is reported in a message box and leaves the network as it was.
  void ImportCompactThermalModelText(const std::string& xml);
  // Selection binding.
  void SyncSelectionBoxes(bool force);
  void ShowPartsInView();
  void ShowNodeFacesInView();
  void ClearFaceHighlights();
  void OnFaceBoxActivated();
  void OnPartBoxActivated();
  void OnFaceBoxContentChanged();
  void OnPartBoxContentChanged();
  void OnFaceBoxSelectionChanged();
  long OnViewSelectionChanged();

  // Read by tests and the snapshot.
  FlexGrid::IFlexGrid* Grid() const { return m_grid.grid.get(); }
  gridkit::IGridControl* GridControl() const { return m_vsGrid; }
  const boost::shared_ptr<IZNQNetworkAssembly>& Network() const { return m_root.object; }
  UIRootEditor<IZNQNetworkAssembly>& Root() { return m_root; }
  ParametricStudy::Flyout::SelectionBox* PartBox() const { return m_partBox.get(); }
  ParametricStudy::Flyout::SelectionBox* FaceBox() const { return m_faceBox.get(); }
  ParametricStudy::Flyout::Dialog& Flyout() { return m_flyout; }
  CNodeModelToolbar* Toolbar() const { return m_toolbar; }
  bool HoverEnabled() const { return m_hoverEnabled; }
  int NewNodeRow() const { return m_newNodeRow; }
  int FixedColumnCount() const { return m_fixedColumnCount; }
  boost::shared_ptr<IZNQGUIProject> Project() const;

  int dependencyEditorOpened = 0;
  int m_fixedColumnCount = 0;
  int m_colNumber = -1, m_colName = -1, m_colCapacitance = -1, m_colParam504 = -1, m_colParam1233 = -1,
      m_colResult = -1, m_colGoal = -1;
  int m_newNodeRow = -1, m_headerRow = -1;
  static constexpr COLORREF m_disabledColor = 0xC0C0C0;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  boost::shared_ptr<IZNQRomProjectServices> Services() const;
  void SelectInView(const std::vector<boost::shared_ptr<IZNQHostEntity>>& entities);
  std::wstring EntityName(const boost::shared_ptr<IZNQHostEntity>& entity);
  void EndFeatureEdit();
  void OnPanelOk();

  bool m_hoverEnabled = true;
  int m_mouseX = 0;
  bool m_syncGuard = false;
  bool m_inSelChange = false;
  std::map<int, boost::shared_ptr<IZNQHostEntity>> m_partItems, m_faceItems;
  ParametricStudy::Splitter m_splitter;
  ParametricStudy::Flyout::Dialog m_flyout;
  boost::shared_ptr<ParametricStudy::Flyout::SelectionBox> m_partBox, m_faceBox;
  CNodeModelToolbar* m_toolbar = nullptr;
  /// The "Fx" squares; declared before the grid, so that they outlive its cells.
  FxPictures m_fxPictures;
  /// The nodes and their keys as the grid was last filled: the link matrix reads them.
  std::vector<boost::shared_ptr<IZNQNetworkAssemblyNode>> m_matrixNodes;
  std::vector<CZNQString> m_matrixKeys;
  /// The frame's named pictures (the face label); they too outlive the cells.
  znq_res::BitmapsManager m_bitmaps{16, 16, -1};
  void SetFaceLabelPicture(long row, bool faces);
  CMVFlexGrid m_grid;
  gridkit::IGridControl* m_vsGrid = nullptr;
  /// The node columns' widths, fitted to their texts and to the grid's width.
  void FitNodeColumns();
  long m_matrixWidth = 600;
  long m_matrixCount = 0;
  int m_fittedGridWidth = -1;
  UIRootEditor<IZNQNetworkAssembly> m_root;
  boost::shared_ptr<IZNQViewSelection> m_viewSelection;
  ViewSelectionFilter m_selectionFilter;
  std::vector<boost::signals2::scoped_connection> m_connections;
  platform::runtime::ScopedDelayedCall m_tooltipPause, m_importCall;
  std::vector<FlyoutConnection> m_flyoutConnections;
  boost::shared_ptr<IZNQViewService> m_viewOperation;
};

/// Registers the network assembly panel for the factory entry of a host object that answers
/// the network interface; Unregister brings the stand-in entry back.
void RegisterNetworkTabrixEntry();
void UnregisterNetworkTabrixEntry();
inline constexpr int kNetworkTabrixEntry = 23;

}  // namespace rom_panels
