// The FMU co-simulation panel: one frame for the two kinds of FMU feature (the co-simulation
// feature, which imports FMUs and links them with the project; the project's FMU export
// feature, which sets the project FMU's inputs and outputs), its toolbar, the links grid beside
// one flyout at a time, the commands, and the hand-over to the host feature.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/flyout/flyout_dialog.h"
#include "panels/fmu/fmu_flyouts.h"
#include "panels/fmu/fmu_model.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_frame.h"
#include "panels/host/mv_toolbar.h"

namespace ParametricStudy {
class Splitter;
}
class IZNQParametricStudyFlyoutParamSelector;
namespace EDB {
class IUIEngineeringData;
}

namespace fmu_panel {

class UIFeatData;
struct SharedSignal;

/// The panel's commands.
enum FmuCommand {
  kCmdImport = 13112, kCmdParameters = 14003, kCmdGoals = 6309, kCmdRemoveLinks = 6298, kCmdRunOptions = 2357,
  kCmdSaveAsFmu = 513, kCmdOK = 5502, kCmdClose = 5091, kCmdHelp = 5132,
};
inline constexpr int kExportFeatureKind = 243;
/// The panel host's factory entry of the FMU panel.
inline constexpr int kFmuTabrixEntry = 26;

class FMUImportToolbar : public CMVToolBarEx {
 public:
  FMUImportToolbar() : CMVToolBarEx(13) {}
  void InitButtons(const bool& withSystemButtons) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void SetMode(int mode);
  void SetLocked(bool locked) { locked_ = locked; }
  void UpdateButtons();
  int Mode() const { return mode_; }
  bool Locked() const { return locked_; }
  static const std::vector<int>& Commands();

 private:
  int mode_ = 0;
  bool locked_ = false;
};

/// The view mode held while the panel exists.
struct ViewModeScope {
  ViewModeScope(boost::shared_ptr<IZNQViewModeService> service, int mode);
  ~ViewModeScope();
  boost::shared_ptr<IZNQViewModeService> service;
  int mode;
};

class FMUImportFrame : public CMVFrame,
                       public ParametricStudy::FlyoutPaneManipulator,
                       public ParametricStudy::EventsHandler {
 public:
  FMUImportFrame();
  ~FMUImportFrame() override;

  // CMVFrame: the content is made on the first update.
  void UpdateContent() override;
  bool CanCopy() override { return true; }
  /// Opens the panel's help topic.
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void UpdateCommandUI(mfc::CCmdUI*) override {}
  void OnLayout(bool) override {
    FitFlyoutPane();
    FitColumnsToGrid();
  }
  // FlyoutPaneManipulator, EventsHandler
  void ShowFlyoutPane(bool show) override;
  int GetFlyoutPaneWidth() override;
  void SetFlyoutPaneWidth(int width) override;
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }

  bool IsExportFeature();
  bool OpenFlyout();
  bool CloseFlyout();
  void InitializeContent();
  void LoadFromProject();
  void ShowExportParameters();
  void ShowGoalSelection();
  void ShowParameterSelection();
  void ShowRunOptions();
  void RemoveSelectedLinks();
  void ImportCommand();
  void SaveAsFmuCommand();
  void ApplyToHost();
  bool ExportFmu(const std::wstring& path);
  std::wstring RefreshLinksGrid();
  void LinkSelectedSource();
  void ApplyGoalSelection();
  void ApplyParameterSelection();
  void OnLinksGridBeforeEdit(int row, int col, bool& cancel);
  void OnLinksGridValidateEdit(int row, int col, bool& cancel);
  void OnLinksGridAfterEdit(int row, int col);

  FmuPanelModel& Model() { return model_; }
  FlexGrid::IFlexGrid* Grid() const { return grid_.grid.get(); }
  /// The link target of a grid row; empty for the header and rows without one.
  std::wstring RowTarget(int row) const;
  ParametricStudy::Flyout::Dialog* Flyout() const { return flyout_.get(); }
  IZNQParametricStudyFlyoutParamSelector* Selector() const { return selector_.get(); }
  FMUExportParameters* ExportParameters() const { return exportParameters_.get(); }
  FMURunOptions* RunOptions() const { return runOptions_.get(); }
  FMUImportToolbar* Toolbar() const { return toolbar_; }
  int SelectionKind() const { return selectionKind_; }
  /// The folder of the product's slave libraries (the folder of the running program).
  std::wstring commonBinDir;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  bool Locked();
  int Message(int textId, UINT style);
  void FillSelector(const znq_shared_array<ProjectEntry>& entries, bool parameters);
  int AppendRow(const std::wstring& text, const std::wstring& target);
  void Colour(int row, int col, bool resolved);
  void FitColumns();
  /// Gives the flyout column the width last asked for, as far as the links grid keeps its
  /// least width beside it.
  void FitFlyoutPane();
  /// The columns fitted again when the grid's width has changed since they last were.
  void FitColumnsToGrid();
  int fittedGridWidth_ = -1;
  std::uint32_t SelectedSelectorItem();
  boost::shared_ptr<IZNQGUIProject> Project() const;

 public:
  /// The units converter set up from the unit table of a project's engineering data; empty
  /// when any object on the way is missing or the table does not set the converter up.
  static boost::shared_ptr<IZNQUIUnitsConverterExt> MakeUnitsConverter(
      const boost::shared_ptr<EDB::IUIEngineeringData>& data);

 private:

  FmuPanelModel model_;
  CMVFlexGrid grid_;
  std::vector<std::wstring> rowTargets_;  ///< the row data of the links grid, by row
  std::unique_ptr<ParametricStudy::Splitter> splitter_;
  int flyoutWidth_ = 0;  // the flyout column's width last asked for; 0: none asked yet
  std::shared_ptr<ParametricStudy::Flyout::Dialog> flyout_;
  mfc::CWnd* flyoutHost_ = nullptr;
  boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector> selector_;
  boost::shared_ptr<FMUExportParameters> exportParameters_;
  boost::shared_ptr<FMURunOptions> runOptions_;
  std::vector<FlyoutConnection> buttonConnections_;
  int selectionKind_ = 0;
  std::wstring editStartText_;
  FMUImportToolbar* toolbar_ = nullptr;
  boost::shared_ptr<IZNQUIFMU> fmuFeature_;
  std::shared_ptr<SharedSignal> featureSignal_;
  std::shared_ptr<UIFeatData> featData_;
  std::unique_ptr<ViewModeScope> viewMode_;
  bool initialised_ = false;
};

void RegisterFmuTabrixEntry();
void UnregisterFmuTabrixEntry();

}  // namespace fmu_panel
