// The contract between the explorer logic and its column handlers.
//
// One interface, two naming sets. The product names these operations in two ways; this module
// uses the first set throughout and the second set maps onto it one to one:
//
//   Handlers (ColumnHandler)            second set
//     Initialize                        AddColumns
//     FillCells                         FillColumn
//     GetColumnNames                    GetHeaderTexts
//     CollectColumnIndices              RegisterColumns
//     (all other handler operations carry the same name in both sets)
//
//   Logic (IComponentExplorerLogic, explorer_logic.h)
//     RemoveSelectedFeatures            RemoveSelected
//     AddToSelectedCell                 Add
//     GetProperties                     GetPendingChanges
//     ToggleFeatureColumns              ToggleFeatureGroupColumns
//     ToggleMeshColumn                  ToggleMeshKindColumn
//     ToggleTemperatureColumn           ToggleExtraColumn
//     CopyComponents / CopyAllComponents / PasteComponents      CopyTable / CopyAllTable / PasteTable
//     CopyInformation / CopyAllInformation / PasteInformation   CopyProperties / CopyAllProperties / PasteProperties
//     CollapseAll                       Collapse
//     ToggleHideEmptyRows               ToggleDefinedOnly
//     EditCurrentInHost                 OpenDatabase
//     FinishEditing(cancel)             CancelEdit(cancel)
//     ExportToExcel / ImportFromExcel   ExportWorkbook / ImportWorkbook
//     ExportToText / ImportFromCsv      ExportCsv / ImportCsv
//
//   Client UI (IComponentExplorerClientUI)
//     EditHostFeature                   EditInHost
//     RunHostCommand                    OpenInHost
//     ShowHostDialog                    SelectInHost
//     CheckText                         CheckTextInHost
//     GetMeshKinds                      GetMeshExportKinds
//     HasTemperatureColumn              HasExtraColumn
//
// Behaviour where the two sets disagree, decided once:
//   - CheckText answers true when the host accepts the texts (the name is free and valid) and
//     false when it refuses them; a refusal rejects the edit.
//   - Every journal action keeps its inputs under its "data" child (row, col and text of the
//     validate-edit actions, the selected cell of a selection change, the content of
//     SetProperties); an action without inputs has no "data" child.
//   - The text exchange is tab-separated. The export writes TAB between cells and "\n" between
//     rows, quoting a cell that holds a TAB, a quote or a line break; the import reads that form
//     and also comma-separated files (the separator is TAB when the header line holds one), so
//     an export always reads back through the import.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "panels/explorer/component_tree.h"

namespace FlexGrid {
class IFlexGrid;
}

class UndoHandler;

/// One entry of an undo group; the kind fixes the payload's type.
struct UndoRecord {
  int kind = 0;
  std::any payload;
  UndoHandler* owner = nullptr;
};
using UndoGroup = std::vector<UndoRecord>;
/// The record the logic writes itself: undoing it undoes that many groups below it.
inline constexpr int kUndoGroupMarker = 5;

/// Handlers that write undo records get them back through this.
class UndoHandler {
 public:
  virtual bool Undo(const UndoRecord& record) = 0;
  /// Whether Undo of the record would succeed now; asked for every record of a group before
  /// any is undone, so that a group is undone whole or not at all.
  virtual bool CanUndo(const UndoRecord& record) = 0;
  /// Whether undoing the record can change cells beyond those the handler refreshes itself in
  /// Undo; the logic then fills every column again.
  virtual bool UndoNeedsRefill(const UndoRecord& /*record*/) { return true; }
  /// Writes again the cells the record's change touches (its edit or its undo), for a record
  /// that needs no refill of every column.
  virtual void RefreshFor(const UndoRecord& /*record*/) {}
  /// For a record that needs a refill: whether filling the handler's own columns again
  /// (FillOwnCells) is enough, because the change adds or removes no rows and no other
  /// handler's cells depend on it. Otherwise every column is filled again.
  virtual bool RefillStaysOwn(const UndoRecord& /*record*/) { return false; }
  /// Fills the handler's own columns again; false when that failed.
  virtual bool FillOwnCells() { return false; }

 protected:
  ~UndoHandler() = default;
};

/// What fills the information (right) grid for one left cell.
class InformationProvider {
 public:
  virtual bool Fill() = 0;
  virtual bool BeforeEdit(int row, int col) = 0;
  virtual bool SetValue(const std::wstring& text, int row, int col) = 0;
  virtual bool Refresh(int row, int col) = 0;
  virtual std::wstring GetCellText(int row, int col) = 0;
  virtual bool CanEditInHost() = 0;
  virtual void EditInHost() = 0;

 protected:
  ~InformationProvider() = default;
};

/// The logic's side as the handlers see it.
class ColumnHandlerClient {
 public:
  virtual ComponentTree* GetComponents() = 0;
  virtual std::wstring LoadString(unsigned id) = 0;
  /// Reads a display text of a unit kind into a base value.
  virtual bool ParseValue(const std::wstring& text, int unit, double& value) = 0;
  /// Writes a base value as display text; ok tells whether a text was made.
  virtual void FormatValue(int unit, double value, std::wstring& text, bool& ok) = 0;
  /// True when the host accepts the pair of texts (see the decision above).
  virtual bool CheckText(const std::wstring& first, const std::wstring& second, int kind) = 0;
  virtual void PushUndo(UndoGroup group) = 0;
  virtual void UpdateInformationProvider() = 0;
  virtual FlexGrid::IFlexGrid* GetLeftGrid() = 0;
  virtual FlexGrid::IFlexGrid* GetRightGrid() = 0;
  virtual void UpdateComponentRow(Component* component) = 0;
  virtual void EnableRemove(bool enable) = 0;
  virtual void EnableCopyPaste(bool enable) = 0;
  virtual void EditHostFeature(const std::wstring& name, int kind) = 0;
  virtual void RunHostCommand(const std::wstring& text, int command) = 0;
  virtual void ShowHostDialog(const std::wstring& text) = 0;

 protected:
  ~ColumnHandlerClient() = default;
};

/// One group of left-grid columns. Rows and columns are left-grid indices; row r >= 1 shows the
/// component at position r - 1.
class ColumnHandler {
 public:
  virtual ~ColumnHandler() = default;
  /// Appends the handler's columns at the grid's column count, writes their headers and reads
  /// the handler's part of the content (a false progress answer stops it).
  virtual bool Initialize(const wptree& content, const LoadProgress& progress) = 0;
  virtual void SaveContent(wptree& out) = 0;
  virtual bool FillCells() = 0;
  virtual int GetColumnCount() = 0;
  virtual bool CanEditCell(int row, int col) = 0;
  /// The provider for the cell (owned by the handler, valid until its next call), or null.
  virtual InformationProvider* CreateInformationProvider(int row, int col) = 0;
  virtual void SetPartner(ColumnHandler* partner) = 0;
  virtual bool OwnsColumn(int col) = 0;
  virtual int GetFirstColumn() = 0;
  virtual bool BeforeEdit(int row, int col) = 0;
  virtual bool SetCellText(const std::wstring& text, int row, int col) = 0;
  virtual bool ValidateEdit(int row, int col) = 0;
  virtual bool PasteCellText(const std::wstring& text, int row, int col) = 0;
  virtual void AfterEdit(int row, int col, bool notifyPartner) = 0;
  virtual void OnLeaveCell(int row, int col) = 0;
  virtual void OnEnterCell(int row, int col) = 0;
  virtual void SetComboText(int row, int col, const std::wstring& text) = 0;
  virtual bool CanCollapseRow(int row, int col) = 0;
  virtual std::wstring GetCellText(int row, int col) = 0;
  virtual void EditInHost(int row, int col) = 0;
  virtual bool CanEditInHost(int row, int col) = 0;
  virtual bool CanCopyCell(int row, int col) = 0;
  virtual std::wstring GetInsertCommandText(int row, int col) = 0;
  virtual bool IsCellEmpty(int row, int col) = 0;
  virtual bool IsCellAmbiguous(int row, int col) = 0;
  virtual void AddToCell(int row, int col) = 0;
  virtual void CreateInHost(int row, int col) = 0;
  /// Removes the cell's content, appending undo records; false stops the whole command.
  virtual bool RemoveFromCell(int row, int col, std::vector<UndoRecord>& undo) = 0;
  virtual std::vector<std::wstring> GetColumnNames() = 0;
  virtual std::vector<std::wstring> GetRowTexts(int row) = 0;
  /// out[header text] = column for each own column (a present entry is overwritten).
  virtual void CollectColumnIndices(std::unordered_map<std::wstring, int>& out) = 0;
};

/// The neutral answers, for handlers that give meaning to only some operations.
class ColumnHandlerBase : public ColumnHandler {
 public:
  void SaveContent(wptree&) override {}
  bool FillCells() override { return true; }
  bool CanEditCell(int, int) override { return false; }
  InformationProvider* CreateInformationProvider(int, int) override { return nullptr; }
  void SetPartner(ColumnHandler*) override {}
  bool BeforeEdit(int, int) override { return true; }
  bool SetCellText(const std::wstring&, int, int) override { return false; }
  bool ValidateEdit(int, int) override { return false; }
  bool PasteCellText(const std::wstring&, int, int) override { return false; }
  void AfterEdit(int, int, bool) override {}
  void OnLeaveCell(int, int) override {}
  void OnEnterCell(int, int) override {}
  void SetComboText(int, int, const std::wstring&) override {}
  bool CanCollapseRow(int, int) override { return true; }
  std::wstring GetCellText(int, int) override { return {}; }
  void EditInHost(int, int) override {}
  bool CanEditInHost(int, int) override { return false; }
  bool CanCopyCell(int, int) override { return true; }
  std::wstring GetInsertCommandText(int, int) override { return {}; }
  bool IsCellEmpty(int, int) override { return true; }
  bool IsCellAmbiguous(int, int) override { return false; }
  void AddToCell(int, int) override {}
  void CreateInHost(int, int) override {}
  bool RemoveFromCell(int, int, std::vector<UndoRecord>&) override { return true; }
};
