// The import-project-from-component panel: the assembly's component tree with, for every
// component that carries projects, a drop-down of its projects; the chosen projects imported in
// one run with a progress strip that can stop it; the picked row's component selected in the
// host, its model opened on request, one choice given to all instances of a model.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "panels/engineering/panel_shared/panel_support.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_toolbar.h"
#include "platform/host/cad_model.h"

namespace znq_controls {
class IZNQProgressCtrl;
}

namespace import_project {

/// The commands: import, reload, stop, open the component's model, close via OK; and the two
/// commands only marked in the command-state map.
inline constexpr int kImport = 41021, kReload = 41013, kStop = 41014, kOpenModel = 45317, kSameForInstances = 46034;
inline constexpr int kMarkedA = 45315, kMarkedB = 45314;

/// The components below one: its children and, for each, the components below it.
int CountDescendantComponents(const znq_model::ComponentPtr& component);

class CImportProjectFromComponentToolBar;

class CImportProjectFromComponentFrame : public CMV_N_GridFrame {
 public:
  /// One grid row of a component that carries projects.
  struct Row {
    znq_shared_array<ProjectItemPtr> projects;
    znq_model::EntityPtr entity;
    int selection = -1;  ///< index into projects; anything outside counts as none
    bool Chosen() const { return selection >= 0 && selection < static_cast<int>(projects.size()); }
  };

  CImportProjectFromComponentFrame();
  ~CImportProjectFromComponentFrame() override;
  void UpdateContent() override;
  bool ShowHelp() override;
  void OnCommand(int id) override;
  /// The columns keep their shares of the grid's width (a quarter, a quarter, a tenth).
  void OnGridPaneResized(int column) override;

  FlexGrid::IFlexGrid* Grid() const { return grids.empty() ? nullptr : grids[0].grid.get(); }
  const std::map<int, Row>& Rows() const { return rows_; }
  znq_controls::IZNQProgressCtrl* Progress() const { return progress_.get(); }
  /// The row's list text: "none" and the projects' names, separated by "|".
  std::wstring ListText(const Row& row) const;
  /// The text the progress strip shows last.
  const std::wstring& StatusText() const { return statusText_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void LoadTree();
  bool AddComponent(const znq_model::ComponentPtr& component, int level, int total, int& counter);
  void UpdateRows();
  void Import();
  void OpenModel();
  void OnBeforeEdit(int row, int col, bool& cancel);
  void OnComboCloseUp(int row, int col, bool& finish);
  void OnSelectionChanged();
  void OnContextMenu(POINT screen);
  void SetPicture(const wchar_t* bitmap, int row, int col);
  void ClearStatus(int row);
  void SetProgress(double fraction);
  bool StopRequested() const;
  void SetBusy(bool busy);
  void Mark(int id, bool enabled);
  int CurrentRow() const;
  void InstallSelectionHandler(bool on);
  void FitColumns();
  void SetText(unsigned id);
  /// Dispatches pending messages; false when the frame ended meanwhile (the panel was closed).
  bool PumpAndLive();

  znq_model::ModelDocPtr document_;
  std::wstring title_;
  std::map<int, Row> rows_;
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> progress_;
  boost::shared_ptr<IZNQUIImportProjectFromComponent> host_;
  CImportProjectFromComponentToolBar* toolbar_ = nullptr;
  std::wstring statusText_;
  int fittedWidth_ = -1;
  bool stop_ = false;  ///< the stop request when there is no strip
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class CImportProjectFromComponentToolBar : public CMVToolBarEx, public engineering::CommandStates {
 public:
  explicit CImportProjectFromComponentToolBar(CImportProjectFromComponentFrame* frame)
      : CMVToolBarEx(7), frame_(frame) {}
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void AddSystemButtons() override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void InitButtons(const bool& withSystemButtons) override;
  void SetBusy(bool busy) { busy_ = busy; }
  bool IsBusy() const { return busy_; }

 private:
  bool busy_ = false;
  // The frame the toolbar is made for; its commands reach the frame through the outer frame.
  [[maybe_unused]] CImportProjectFromComponentFrame* frame_;
};

void RegisterImportProjectTabrixEntry();
void UnregisterImportProjectTabrixEntry();
inline constexpr int kImportProjectTabrixEntry = 13;

}  // namespace import_project
