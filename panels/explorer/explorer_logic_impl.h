// The explorer logic object (private to the module): state, both interfaces, grid events.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include <boost/enable_shared_from_this.hpp>

#include "panels/explorer/column_handler.h"
#include "panels/explorer/explorer_logic.h"

class IZNQUIUnitsConverterExt;

namespace component_explorer_logic {

class CComponentExplorerLogic : public IComponentExplorerLogic,
                                public CZNQAPIBaseClass<CComponentExplorerLogic>,
                                public boost::enable_shared_from_this<CComponentExplorerLogic>,
                                public ColumnHandlerClient {
 public:
  explicit CComponentExplorerLogic(const boost::weak_ptr<IComponentExplorerClientUI>& ui);
  ~CComponentExplorerLogic() override;
  CComponentExplorerLogic(const CComponentExplorerLogic&) = delete;
  CComponentExplorerLogic& operator=(const CComponentExplorerLogic&) = delete;

  // IZNQUnknown
  long QueryInterface(boost::any& request) override;

  // IComponentExplorerLogic
  void CreateContent() override;
  bool SetProperties(const PercentProgress& progress, const wptree& content) override;
  bool Undo() override;
  bool RemoveSelectedFeatures() override;
  wptree GetJournal() override { return journal_; }
  boost::shared_ptr<IComponentExplorerClientUI> GetClientUI() override { return ui_.lock(); }
  void GetProperties(wptree& out) override;
  void AddToSelectedCell() override;
  void ToggleFeatureColumns(int kind) override;
  void ToggleMeshColumn(int kind) override;
  void ToggleTemperatureColumn() override;
  void CopyComponents() override;
  void CopyAllComponents() override;
  void PasteComponents() override;
  void ExpandAll() override;
  void CollapseAll() override;
  void CopyInformation() override;
  void CopyAllInformation() override;
  void PasteInformation() override;
  void ToggleHideEmptyRows() override;
  void EditCurrentInHost() override;
  bool FinishEditing(bool cancel) override;
  bool ExportToExcel(const boost::shared_ptr<IZNQExcelOfficeManager>& workbook, bool visibleOnly,
                     const FractionProgress& progress) override;
  bool ImportFromExcel(const std::wstring& path, const FractionProgress& progress) override;
  bool ExportToText(const wchar_t* path, bool visibleOnly, const FractionProgress& progress) override;
  bool ImportFromCsv(const wchar_t* path, const FractionProgress& progress) override;
  Table BuildExportTable(bool visibleOnly) override;
  void ApplyImportTable(const Table& table, const FractionProgress& progress) override;

  // ColumnHandlerClient
  ComponentTree* GetComponents() override { return components_.get(); }
  std::wstring LoadString(unsigned id) override { return ExplorerText(id); }
  bool ParseValue(const std::wstring& text, int unit, double& value) override;
  void FormatValue(int unit, double value, std::wstring& text, bool& ok) override;
  bool CheckText(const std::wstring& first, const std::wstring& second, int kind) override;
  void PushUndo(UndoGroup group) override;
  void UpdateInformationProvider() override;
  FlexGrid::IFlexGrid* GetLeftGrid() override;
  FlexGrid::IFlexGrid* GetRightGrid() override;
  void UpdateComponentRow(Component* component) override;
  void EnableRemove(bool enable) override;
  void EnableCopyPaste(bool enable) override;
  void EditHostFeature(const std::wstring& name, int kind) override;
  void RunHostCommand(const std::wstring& text, int command) override;
  void ShowHostDialog(const std::wstring& text) override;

  // Grid events (bound by CreateContent; public for the frame's keyboard paths).
  void OnLeftBeforeEdit(int row, int col, bool& cancel);
  void OnLeftStartEdit(int row, int col, bool& cancel);
  void OnLeftValidateEdit(int row, int col, bool& cancel);
  void OnLeftAfterEdit(int row, int col);
  void OnLeftSelectionChanged(int oldRow, int oldCol, int newRow, int newCol);
  void OnLeftContextMenu(POINT screen);
  void OnLeftComboCloseUp(int row, int col, bool& finishEdit);
  void OnLeftEditKeyPress(int row, int col, short& key);
  void OnRightBeforeEdit(int row, int col, bool& cancel);
  void OnRightValidateEdit(int row, int col, bool& cancel);
  void OnRightAfterEdit(int row, int col);
  void OnRightContextMenu(POINT screen);

  std::size_t UndoDepth() const { return undo_.size(); }

 private:
  friend class JournalScope;
  friend class RedrawPause;
  ColumnHandler* HandlerOf(int col) const;
  /// Hands the export table to `cell` row by row (`row` before each row's cells) without
  /// building it: each text, and the string it may take over (null: the text is not its own to
  /// take); false without a left grid.
  bool WalkExportTable(bool visibleOnly, const std::function<void()>& row,
                       const std::function<void(std::wstring_view, std::wstring*)>& cell);
  bool LoadStep();
  void ResetContent();
  void RefreshInformationGrid();
  void FitColumnWidths();
  void ApplyHideRule();
  void ToggleColumns(int first, int count);
  void SetLeftCellText(const std::wstring& text, int row, int col);
  void SetRightCellText(const std::wstring& text, int row, int col);
  bool RightValidate(const std::wstring& text, int row, int col);
  void PushMarkerSince(std::size_t depth);
  std::wstring CopyRange(FlexGrid::IFlexGrid* grid, int r1, int c1, int r2, int c2, bool skipHidden, bool left);
  void FillAll();
  /// Fills again after records that need a refill: only their handlers' columns when each
  /// stays within its own, else every column. False when a fill failed.
  bool Refill(const std::vector<const UndoRecord*>& records);
  /// Writes again the cells the light records name, but for handlers the heavy ones refilled.
  void RefreshUnfilled(const std::vector<const UndoRecord*>& light, const std::vector<const UndoRecord*>& heavy);
  /// Writes again what the edits since the undo depth changed (every column unless they all
  /// name their cells).
  void FillChangedSince(std::size_t depth);
  /// Runs a UI handler's body; what it throws is reported, never passed to the grid.
  template <class F>
  void Guarded(const wchar_t* what, F&& body);

  std::vector<UndoGroup> undo_;
  /// How many plain groups each stack entry stands for when a menu command is grouped.
  std::vector<std::unique_ptr<ColumnHandler>> handlers_;
  std::map<int, ColumnHandler*> columnHandlers_;
  std::map<int, int> featureColumns_;
  std::map<int, int> meshColumns_;
  std::optional<int> temperatureColumn_, solidColumn_, twoResistorColumn_, ledColumn_;
  boost::shared_ptr<IZNQUIUnitsConverterExt> units_;
  znq_shared_array<qjMeshType_e> meshKinds_;
  boost::weak_ptr<IComponentExplorerClientUI> ui_;
  wptree journal_;
  int nesting_ = 0;
  int redrawPauses_ = 0;
  std::wstring captions_[9];
  bool addAllowed_ = false, removeAllowed_ = false, hideEmptyRows_ = false;
  PercentProgress loadProgress_;
  double loadStep_ = 1;
  int loadCounter_ = 0;
  std::unique_ptr<ComponentTree> components_;
  InformationProvider* provider_ = nullptr;
  bool namesReversed_ = false;
};

/// Keeps the left grid from drawing while the logic rewrites many cells; the outermost pause
/// lets it draw again once.
class RedrawPause {
 public:
  explicit RedrawPause(CComponentExplorerLogic& logic);
  ~RedrawPause();
  RedrawPause(const RedrawPause&) = delete;
  RedrawPause& operator=(const RedrawPause&) = delete;

 private:
  CComponentExplorerLogic& logic_;
};

/// Records a journal action for the outermost of nested journaled operations.
class JournalScope {
 public:
  JournalScope(CComponentExplorerLogic& logic, const wchar_t* name, const wptree* data = nullptr);
  ~JournalScope() { --logic_.nesting_; }
  JournalScope(const JournalScope&) = delete;
  JournalScope& operator=(const JournalScope&) = delete;

 private:
  CComponentExplorerLogic& logic_;
};

}  // namespace component_explorer_logic
