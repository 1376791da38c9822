// The component explorer panel: the frame with the component table on the left and the
// information grid on the right, its adapter that the explorer logic drives, its toolbar with
// the column chooser, the workbook file dialog, and the panel factory's entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/explorer/explorer_logic.h"
#include "panels/explorer/panel/db_item_frame.h"
#include "panels/explorer/panel/explorer_entry.h"
#include "panels/explorer/panel/explorer_host.h"
#include "panels/explorer/panel/face_flyout.h"
#include "panels/host/check_combo.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_toolbar.h"
#include "panels/host/property_grid.h"

class IZNQViewService;
namespace znq_controls {
class IZNQProgressCtrl;
}

namespace component_explorer_panel {

/// The panel's command ids.
namespace cmd {
inline constexpr int kUndo = 287, kAdd = 291, kRemove = 6345, kCopy = 5044, kCopyAll = 5045, kPaste = 5050,
                     kExpandAll = 5051, kCollapse = 5052, kDefinedOnly = 5049, kApply = 41731, kRebuild = 41733,
                     kReload = 41758, kStop = 41014, kExport = 513, kImport = 32500, kDatabase = 5046,
                     kPriorities = 41752, kClose = 5091, kChooser = 61536;
}

/// One type the workbook file dialog offers.
struct FileType {
  std::wstring description, extension;
  bool isCsv = false;
  int workbookFormat = 0;
};

/// The file dialog of the table's import and export: workbooks and comma-separated text.
class CExcelFileDialog {
 public:
  /// The save chooser's check box: set, every column is written; clear, only the visible ones.
  static constexpr DWORD kOptionCheck = 1;
  /// The types offered: CSV always; a workbook type when its format is allowed (and, to open
  /// it, when workbooks can be read at all).
  static std::vector<FileType> Entries(bool open, bool workbooksReadable, const std::function<bool(int)>& allowed);
  /// "description (*.ext)|*.ext|" per type, then "|".
  static std::wstring Filter(const std::vector<FileType>& entries);
  bool ShowOpen(HWND parent);
  bool ShowSave(HWND parent);
  /// Takes the type of a chosen filter (1-based) and the path; false for an index outside.
  bool Choose(const std::vector<FileType>& entries, int filterIndex, const std::wstring& path);
  const std::wstring& GetPath() const { return path_; }
  bool GetOption() const { return option_; }
  void SetOption(bool option) { option_ = option; }
  void GetSelectedFormat(bool& isCsv, int& format) const {
    isCsv = isCsv_;
    format = format_;
  }

 private:
  std::wstring path_;
  bool option_ = true, isCsv_ = false;
  int format_ = 0;
};

class CComponentsExplorerFrame;

class CComponentsExplorerToolBar : public CMVToolBarEx {
 public:
  explicit CComponentsExplorerToolBar(CComponentsExplorerFrame* frame = nullptr) : CMVToolBarEx(7), frame_(frame) {}
  ~CComponentsExplorerToolBar() override;
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void InitButtons(const bool& withSystemButtons) override;
  void RepositionControls() override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void SetBusy(bool busy) { busy_ = busy; }
  bool IsBusy() const { return busy_; }
  void ToggleChecked(int id);
  void SetCommandEnabled(int id, bool enabled) { enabled_[id] = enabled; }
  bool IsCommandEnabled(int id) const {
    auto it = enabled_.find(id);
    return it == enabled_.end() || it->second;
  }
  void SetFrame(CComponentsExplorerFrame* frame) { frame_ = frame; }
  /// The chooser's entries: (kind 0 group / 1 mesh kind / 2 extra column, value, checked).
  struct Choice {
    int kind = 0, value = 0;
    bool checked = true;
    std::wstring text;
  };
  const std::vector<Choice>& Choices() const { return choices_; }
  /// Applies a changed check of entry index (what the chooser's check handler does).
  void OnColumnChoiceChanged(int index, bool checked);
  /// The panel's own buttons, in toolbar order (0 a separator).
  static const std::vector<int>& Buttons();
  /// The commands behind the toolbar's overflow button (a narrow pane), in toolbar order.
  std::vector<int> OverflowCommands() const;
  /// The overflow button's rectangle in the toolbar's client area; empty when all fit.
  RECT OverflowButtonRect() const;

 private:
  void BuildChoices();
  void SetPictures();
  CComponentsExplorerFrame* frame_;
  HIMAGELIST images_ = nullptr;
  bool busy_ = false;
  std::map<int, bool> enabled_;
  std::map<int, bool> checked_{{cmd::kDefinedOnly, false}};
  std::vector<Choice> choices_;
  CCheckComboBox chooser_;
};

class CUIMockup;

class CComponentsExplorerFrame : public CMV2ParametrizedGridFrame<CPropertyGrid> {
 public:
  CComponentsExplorerFrame();
  ~CComponentsExplorerFrame() override;
  void UpdateContent() override;
  /// Topic 14001 "hlp_component_explorer".
  bool ShowHelp() override;
  /// The materials priorities panel, through the host's panel opener.
  void OpenMaterialsPriorities();
  void OnCommand(int id) override;
  /// A new size splits the width again: the information grid (or an open flyout) keeps the
  /// width it is readable in.
  void OnLayout(bool) override;

  /// Loads the core's component description into the logic (the first show does it).
  void LoadContent();
  /// Writes the logic's table to path (a workbook unless csv); the old file stays unless the
  /// new one is complete.
  bool ExportComponents(const std::wstring& path, bool csv, bool visibleOnly);
  bool ImportComponents(const std::wstring& path, bool csv);
  /// Hands the logic's content to the core.
  void ApplyChanges();
  /// Writes the journal into the journal folder; false (reported) when it cannot.
  bool WriteJournal();
  void UpdateCommandStates();
  /// Shows a message to the user (warnings of loads, imports, exports and handlers).
  void Report(const std::wstring& text);

  boost::shared_ptr<component_explorer_logic::IComponentExplorerLogic> Logic() const { return logic_; }
  boost::shared_ptr<IComponentsExplorerHost> Host() const { return host_; }
  CComponentsExplorerToolBar* Toolbar() const { return toolbar_; }
  void SetToolbar(CComponentsExplorerToolBar* toolbar) { toolbar_ = toolbar; }
  void SetHost(boost::shared_ptr<IComponentsExplorerHost> host) { host_ = std::move(host); }
  const std::wstring& ProgressText() const { return progressText_; }
  bool StopRequested() const { return Stopped(); }
  /// The progress strip (in the outer frame's bottom bar when there is one).
  znq_controls::IZNQProgressCtrl* ProgressStrip() const { return progress_.get(); }
  bool HostEditLock() const { return hostEditLock_; }

  /// The database item flyout in the right pane, in place of the information grid; a second
  /// opening replaces the first. OK hands the combo's selected text to the handler.
  void ShowDBItemSelection(const std::wstring& title, const std::function<void(const wchar_t*)>& okHandler);
  void CloseDBItemSelection();
  /// Null while no flyout is open.
  component_explorer_logic::IDBItemSelectionUI* DBItemSelectionUI();
  DbItemFlyout* DBItemFlyoutPart() const { return dbFlyout_.get(); }

  /// The face selection flyout in the right pane (mode 0, 1 or 2; any other mode is 2); the
  /// host-edit lock holds while it is open. OK hands the list's texts to the handler.
  void ShowFaceSelection(const std::wstring& title, const FaceFlyout::OkHandler& okHandler, int mode);
  void CloseFaceSelection();
  /// Null while no face flyout is open.
  component_explorer_logic::IFaceSelectionUI* FaceSelectionUI();
  FaceFlyout* FaceFlyoutPart() const { return faceFlyout_.get(); }
  /// Where the last export went (for the command-line export and the tests).
  bool leftFocused = true;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  friend class CUIMockup;
  bool Progress(double fraction);
  void SetStop(bool stop);
  bool Stopped() const;
  void SetProgressPos(double fraction);
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> progress_;
  std::unique_ptr<DbItemFlyout> dbFlyout_;
  std::unique_ptr<FaceFlyout> faceFlyout_;
  /// The code the panel announces to the host's view service while it lives.
  static constexpr int kViewCode = 60;
  boost::shared_ptr<IZNQViewService> viewService_;
  /// The right pane at its usual share of the width, or at least `least` pixels wide.
  void FitRightPane(int least);
  static constexpr int kFlyoutWidth = 210;
  /// The information grid's least width: its property names and values beside each other.
  static constexpr int kInformationWidth = 150;
  /// The component table's least width: its tree column and the next column's header word.
  static constexpr int kTableLeastWidth = 120;
  void SetProgressText(unsigned id);

  boost::shared_ptr<IComponentsExplorerHost> host_;
  CComponentsExplorerToolBar* toolbar_ = nullptr;
  bool shownOnce_ = false;
  bool hostEditLock_ = false;
  boost::shared_ptr<CUIMockup> adapter_;
  boost::shared_ptr<component_explorer_logic::IComponentExplorerLogic> logic_;
  std::wstring progressText_;
  double progressPos_ = 0;
  bool stop_ = false;
};


/// The panel's texts by resource number.
std::wstring PanelText(unsigned id);

}  // namespace component_explorer_panel
