// The control planes panel in the panel host: one grid per axis the project has, side by side,
// under a toolbar with the table type, the axis buttons, adding and removing planes, the modes
// and the computational domain. The factory builds it when the host object answers the panel's
// probe and the control planes host.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "common/services/panel_helpers.h"
#include "panels/engineering/control_planes/manipulators.h"
#include "panels/engineering/control_planes/planes_table.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_toolbar.h"

namespace engineering::control_planes {

class CControlPlanesFrame;

/// One axis's grid: the table's texts in the grid control, the user's edits passed to the table.
class CControlPlanesGrid {
 public:
  CControlPlanesGrid(CControlPlanesFrame& frame, int axis, FlexGrid::IFlexGrid& grid, HWND pane,
                     boost::shared_ptr<IZNQControlPlanesHost> host, std::weak_ptr<IManipulatorView> view);
  /// Hooks the grid's events and fills it.
  void Create();
  /// Reads the host's planes again and shows them; makes this axis the current one.
  void Refill();
  /// The host changed its planes: a refill, unless the grid itself is writing.
  void OnPlanesChanged();
  void ResizeColumns();
  void SetActive(bool active);
  bool Active() const { return active_; }
  void AddPlane(double centre);
  void AddPlaneAt(double x);
  void RemoveSelectedPlanes();
  PlanesTable& Table() { return table_; }
  FlexGrid::IFlexGrid& Grid() { return grid_; }
  int Axis() const { return axis_; }
  bool Busy() const { return busy_; }
  PlaneManipulators& Manipulators() { return *manipulators_; }
  /// Shows the manipulators of the selected planes.
  void OnSelectionChanged();

 private:
  void Show();
  Selection CurrentSelection();
  void OnBeforeEdit(int row, int col, bool& cancel);
  void OnAfterEdit(int row, int col);
  void OnContextMenu(POINT screen);

  CControlPlanesFrame& frame_;
  int axis_;
  FlexGrid::IFlexGrid& grid_;
  HWND pane_;
  PlanesTable table_;
  void MovePlane(const std::wstring& id, double x);
  /// A plane just made gets its manipulator.
  void ShowNewPlane(const std::wstring& id);

  bool busy_ = true;  // until Create ends, and while the grid refills or writes
  bool active_ = false;
  bool refreshOnActivation_ = false;  // set when the axis is left, cleared by a selection change
  std::shared_ptr<PlaneManipulators> manipulators_;
};

class CControlPlanesToolBar;

class CControlPlanesFrame : public CMV_N_GridFrame {
 public:
  /// `columns`: 3, or 2 for a two-dimensional project.
  CControlPlanesFrame(boost::shared_ptr<IZNQControlPlanesHost> host, int columns,
                      std::shared_ptr<IManipulatorView> view = {});
  ~CControlPlanesFrame() override;
  void UpdateContent() override {}
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void OnLayout(bool) override;
  void OnGridPaneResized(int column) override;

  bool IsIntervalLayout() const { return intervalLayout_; }
  bool IsSelectFaceMode() const { return selectFace_; }
  bool IsClickToScreenMode() const { return clickToScreen_; }
  bool IsAllPlanesShown() const { return allPlanes_; }
  bool IsDomainMode() const { return domainMode_; }
  int GetCurrentAxis() const { return currentAxis_; }
  void SetCurrentAxis(int axis);
  bool IsAxisAvailable(int axis) const;
  /// The grid of an axis; null when the project has no such axis.
  CControlPlanesGrid* GridOf(int axis);
  void SetToolbar(CControlPlanesToolBar* toolbar) { toolbar_ = toolbar; }
  /// A message box of the panel: task-modal, over the pane, captioned with the product's name.
  int Message(HWND over, int id, const std::wstring& argument, unsigned flags);
  /// The text of that number with the arguments in its %s, one after the other.
  int Message(HWND over, int id, const std::vector<std::wstring>& arguments, unsigned flags);
  /// A position rounded to suit the model's size.
  double Round(double x) const;
  /// The table layout from its command (41963 intervals, 41964 planes), applied to every grid.
  void SetTableType(int command);
  IPointManipulator* PointManipulator() const { return point_.get(); }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void SetDomainMode(bool on);
  /// The select-face mode on or off; on switches the click-to-screen mode off.
  void SetSelectFaceMode(bool on);
  void RefreshGrids();
  /// The CAD selection changed: in the select-face mode, a plane where the selection lies.
  long OnHostSelectionChanged();
  /// The click-to-screen mode on or off: the view's point manipulator, made on first use.
  void SetClickToScreenMode(bool on);
  /// A point clicked in the view: a plane at its rounded coordinate on the current axis.
  void OnPointMoved(double x, double y, double z);

  boost::shared_ptr<IZNQControlPlanesHost> host_;
  std::shared_ptr<IManipulatorView> view_;
  std::map<int, std::unique_ptr<CControlPlanesGrid>> grids_;
  CControlPlanesToolBar* toolbar_ = nullptr;
  boost::signals2::scoped_connection planesChanged_;
  boost::signals2::scoped_connection selectionChanged_;
  std::shared_ptr<IPointManipulator> point_;
  // The point manipulator's handler reaches the frame only while this lives.
  std::shared_ptr<CControlPlanesFrame*> alive_ = std::make_shared<CControlPlanesFrame*>(this);
  bool intervalLayout_ = true;
  bool selectFace_ = false;
  bool clickToScreen_ = false;
  bool allPlanes_ = false;
  bool domainMode_ = false;
  int currentAxis_ = 0;
  int planarKind_ = 0;
  int laidOutWidth_ = -1;  // the client width the grid columns were last shared out for
};

class CControlPlanesToolBar : public CMVToolBarEx {
 public:
  explicit CControlPlanesToolBar(CControlPlanesFrame* frame);
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void AddSystemButtons() override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void OnDropDown(NMTOOLBARW& notify) override;
  /// Exactly one table-type button shows, the current one; axes the project lacks are hidden.
  void UpdateButtonVisibility();
  services::CommandStateMap& Commands() { return commands_; }

 private:
  CControlPlanesFrame* frame_;
  services::CommandStateMap commands_;
};

/// Puts the table's rows, texts, greyed values and kind drop-down into the grid.
void ShowTableInGrid(FlexGrid::IFlexGrid& grid, const PlanesTable& table);

/// The panel's texts by resource number.
std::wstring PlanesText(int id);

/// Commands of the panel.
namespace command {
inline constexpr int kRemove = 289;
inline constexpr int kClose = 5091;
inline constexpr int kOk = 5502;
inline constexpr int kAddPlane = 41948;
inline constexpr int kSelectFace = 41965;
inline constexpr int kAxisX = 41967;
inline constexpr int kClickToScreen = 41970;
inline constexpr int kDomain = 41992;
inline constexpr int kAllPlanes = 42041;
}  // namespace command

/// The factory entry of the control planes panel (and its removal).
void RegisterControlPlanesTabrixEntry();
void UnregisterControlPlanesTabrixEntry();

}  // namespace engineering::control_planes
