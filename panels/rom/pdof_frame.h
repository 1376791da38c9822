// The PDoF-ROM panel: a flyout with the parts and faces selection boxes, the nodes grid (one
// outline row per node and, under a face node, one row per goal type) and the goals grid; its
// commands (OK, close, load from a file, the capacitance and temperature column switches) and
// the selection binding with the CAD view. The model is changed only through the editors.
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
#include "panels/rom/node_toolbars.h"
#include "panels/rom/ui_editors.h"
#include "panels/study/study_splitter.h"

namespace rom_panels {

class CPDoFROMFrame : public CMVFrame,
                      public ParametricStudy::FlyoutPaneManipulator,
                      public ParametricStudy::EventsHandler {
 public:
  CNodeModelToolbar* Toolbar() const { return m_toolbar; }
  /// The narrowest the flyout gets: its box labels ("Parts of the model") on one line.
  static constexpr int kFlyoutMinWidth = 128;
  CPDoFROMFrame();
  ~CPDoFROMFrame() override;

  void UpdateContent() override;
  bool CanCopy() override { return true; }
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void OnLayout(bool flag) override;
  void ShowFlyoutPane(bool show) override { m_splitter.ShowRightPane(show); }
  int GetFlyoutPaneWidth() override { return m_splitter.GetRightPaneWidth(); }
  void SetFlyoutPaneWidth(int width) override { m_splitter.SetRightPaneWidth(width); }
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }

  bool Validate();
  bool CheckNodeName(const wchar_t* name, long index);
  /// Asks for a model file and lets the model read it; the path stays UTF-8 all the way.
  void LoadFromFile();
  /// The model read from that file, as the dialog's answer hands it on.
  void LoadFromPath(const std::wstring& path);
  UIObjEditor<IZNQPDoFROMNode> GetCurrentNode();
  void RefreshGrid(bool rebuild);
  int NodeIndexOfRow(int row);
  int GoalTypeIndexOfRow(int row);
  int GoalIndexOfRow(int row) const { return row > m_headerRow ? row - m_headerRow - 1 : -1; }
  bool IsDataRow(int row) const { return row > m_headerRow; }

  void OnNodeGridBeforeEdit(int row, int col, bool& cancel);
  void OnNodeGridAfterEdit(int row, int col);
  void OnNodeGridSelChange();
  void OnNodeGridContextMenu(POINT screen);
  void OnNodeGridMouseMove(short button, short shift, float x, float y);
  void OnNodeGridMouseDown(short button, short shift, float x, float y);
  /// The "Fx" square at the right end of a kind-504 cell, drawn pressed or released.
  void SetDependencyPicture(int row, int col, bool pressed);
  bool IsOverCellButton();
  /// Times the host's dependency editor was asked for (the stand-in core has none to open).
  int dependencyEditorOpened = 0;
  void OnGoalGridBeforeEdit(int row, int col, bool& cancel);
  void OnGoalGridAfterEdit(int row, int col);
  void OnGoalGridSelChange();
  void SyncSelectionBoxes(bool force);
  /// The user removed items from a box: the view selects what is left and the box is read back.
  void OnBoxContentChanged(ParametricStudy::Flyout::SelectionBox& box,
                           const std::map<int, boost::shared_ptr<IZNQHostEntity>>& items, bool faces);
  /// The box's current item is marked in the view, every other one of its items unmarked.
  void OnBoxSelectionChanged(ParametricStudy::Flyout::SelectionBox& box,
                             const std::map<int, boost::shared_ptr<IZNQHostEntity>>& items);
  void ShowPartsInView();
  void ShowNodeFacesInView();
  /// Every entity listed in the faces box drops its mark in the view.
  void ClearFaceHighlights();

  FlexGrid::IFlexGrid* NodeGrid() const { return m_nodeGrid.grid.get(); }
  FlexGrid::IFlexGrid* GoalGrid() const { return m_goalGrid.grid.get(); }
  gridkit::IGridControl* NodeGridControl() const { return m_vsNodeGrid; }
  gridkit::IGridControl* GoalGridControl() const { return m_vsGoalGrid; }
  ParametricStudy::Flyout::SelectionBox* PartBox() const { return m_partBox.get(); }
  ParametricStudy::Flyout::SelectionBox* FaceBox() const { return m_faceBox.get(); }
  UIRootEditor<IZNQPDoFROM>& Root() { return m_root; }
  boost::shared_ptr<IZNQGUIProject> Project() const;

  int m_nodeColumnCount = 0, m_goalColumnCount = 0;
  int m_colNumber = -1, m_colName = -1, m_colCapacitance = -1, m_colTemperature = -1, m_colParam504 = -1,
      m_colGoalType = -1, m_colGoalValue = -1, m_colGoalKind = -1;
  int m_headerRow = -1, m_nodeRowsEnd = -1, m_goalRowsEnd = -1;
  int m_goalColNumber = -1, m_goalColName = -1, m_goalColValue = -1, m_goalColKind = -1;
  static constexpr COLORREF m_disabledColor = 0xC0C0C0;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  boost::shared_ptr<IZNQRomProjectServices> Services() const;
  void SelectInView(const std::vector<boost::shared_ptr<IZNQHostEntity>>& entities);
  std::wstring EntityName(const boost::shared_ptr<IZNQHostEntity>& entity);
  void SetupGrid(FlexGrid::IFlexGrid& grid, gridkit::IGridControl* control);
  void AddBoxTitle(const std::wstring& text);
  void OnPanelOk();
  void ToggleColumn(int col, int command);

  int m_mouseX = 0;
  bool m_syncGuard = false;
  bool m_inSelChange = false;
  std::map<int, boost::shared_ptr<IZNQHostEntity>> m_partItems, m_faceItems;
  ParametricStudy::Splitter m_splitter;
  ParametricStudy::Flyout::Dialog m_flyout;
  std::vector<boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox>> m_titles;
  boost::shared_ptr<ParametricStudy::Flyout::SelectionBox> m_partBox, m_faceBox;
  CNodeModelToolbar* m_toolbar = nullptr;
  /// The frame's named pictures (face label, goal point); they outlive the cells that show them.
  znq_res::BitmapsManager m_bitmaps{16, 16, -1};
  /// The "Fx" squares; declared before the grids, so that they outlive their cells.
  FxPictures m_fxPictures;
  CMVFlexGrid m_nodeGrid, m_goalGrid;
  boost::shared_ptr<IZNQViewService> m_viewOperation;
  gridkit::IGridControl* m_vsNodeGrid = nullptr;
  gridkit::IGridControl* m_vsGoalGrid = nullptr;
  /// Each grid's columns fitted to its texts and to its width; again when the width has changed.
  void FitNodeColumns();
  void FitGoalColumns();
  void FitColumnsToGrids();
  int m_fittedNodeWidth = -1;
  int m_fittedGoalWidth = -1;
  UIRootEditor<IZNQPDoFROM> m_root;
  znq_shared_array<QjGoalTypes> m_goalTypes;
  boost::shared_ptr<IZNQViewSelection> m_viewSelection;
  ViewSelectionFilter m_selectionFilter;
  std::vector<boost::signals2::scoped_connection> m_connections;
  std::vector<FlyoutConnection> m_flyoutConnections;
};

void RegisterPDoFTabrixEntry();
void UnregisterPDoFTabrixEntry();
inline constexpr int kPDoFTabrixEntry = 29;

}  // namespace rom_panels
