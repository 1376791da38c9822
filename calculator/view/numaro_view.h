// The calculator's grid view: draws the document into a grid of the grid kit and
// turns what the user does there (typed texts, drags, commands) into changes of
// the document, with propagation, solving and re-anchoring of relations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calculator/relations.h"
#include "calculator/unit_main.h"
#include "platform/winapi/types.h"

namespace gridkit {
struct IGridControl;
}

namespace numaro {

struct FormulaKind;

/// Command identifiers of the view.
namespace command {
inline constexpr int delete_block = 32774;
inline constexpr int delete_block_popup = 32776;
inline constexpr int insert_formula = 32778;
inline constexpr int insert_row = 32779;
inline constexpr int delete_row = 32780;
inline constexpr int report = 32787;
inline constexpr int start_link_popup = 32789;
inline constexpr int remove_relation_popup = 32790;
inline constexpr int start_link = 32791;
inline constexpr int remove_relation = 32792;
inline constexpr int material = 32817;
inline constexpr int calculate_modules = 32820;
inline constexpr int units_dialog = 32841;
inline constexpr int unit_system_first = 32842;
inline constexpr int unit_system_last = 32847;
inline constexpr int save = 57603;
inline constexpr int save_as = 57604;
inline constexpr int copy = 57634;
inline constexpr int cut = 57635;
inline constexpr int paste = 57637;
}  // namespace command

/// The view's texts.
std::string ViewText(int id);

/// Cursors of the calculator's resource library that the grid shows while dragging and linking.
namespace cursor {
inline constexpr int no_drop = 106;
inline constexpr int copy = 134;
inline constexpr int move = 135;
inline constexpr int link = 137;
}  // namespace cursor

/// The six cursors of the view, loaded when the view is first updated: the resource library's
/// move, copy, no-drop and link cursors, the system's arrow and wait cursors.
struct GridCursors {
  HCURSOR move = nullptr;
  HCURSOR copy = nullptr;
  HCURSOR no_drop = nullptr;
  HCURSOR link = nullptr;
  HCURSOR arrow = nullptr;
  HCURSOR wait = nullptr;
};

class CNumaroView final : private IGridCells {
 public:
  /// Shows a message under a caption; true for OK. `ok_cancel` false: OK only.
  using Ask = std::function<bool(const std::string& text, const std::string& caption, bool ok_cancel)>;

  CNumaroView(CNumaroDoc& doc, CUnitMain& units, gridkit::IGridControl* grid);
  CNumaroView(const CNumaroView&) = delete;
  CNumaroView& operator=(const CNumaroView&) = delete;
  ~CNumaroView();

  void SetAsk(Ask ask) { ask_ = std::move(ask); }
  /// Lays the grid out and draws the document into it.
  void OnInitialUpdate();
  bool IsModified() const { return modified_; }
  /// Marks the sheet edited or saved; `on_modified` hears each change of the mark.
  void SetModifiedFlag(bool modified) {
    if (modified_ == modified) return;
    modified_ = modified;
    if (on_modified) on_modified();
  }
  std::function<void()> on_modified;
  /// Closes the formula picker's window unless it is kept open; a click in the grid runs it first.
  std::function<void()> close_picker;

  // Grid texts and the current cell.
  std::string CellText(long row, long col) const;
  void PutCellText(long row, long col, const std::string& text);
  std::uint32_t CellBackColor(long row, long col) const;
  bool CellBold(long row, long col) const;
  long Rows() const;
  long Row() const;
  long Col() const;
  void SetCurrent(long row, long col);

  // Editing.
  void OnGridBeforeEdit();
  /// Commits the text of (row, col) as a label, a value or a free text.
  void OnGridAfterEdit(long row, long col);
  /// Types `text` into (row, col) and commits it, as the user does.
  void Type(long row, long col, const std::string& text);
  void SetCellText(long row, long col, const std::string& text);
  void SetLabel(long row, long col, const std::string& text);
  void SetFormulaValue(long row, long col, double value);
  void SetModuleValue(long row, long col, double value);
  /// A drag within a formula's header row from column `down` to column `up`:
  /// the two parameters exchange columns, so choosing the unknown.
  void SwapColumns(long row, long down, long up);
  /// Each label keeps its name and takes the other's relation part (from its first "=").
  void SwapRelationParts(CParameter& param1, CParameter& param2);
  /// Whether (display row, col) is a formula's header cell, or its unknown's value cell.
  bool IsFormulaCell(long row, long col) const;
  /// A material value in the database's own (base) units for the parameter at
  /// header cell (row, col); stored without reading it in display units.
  bool ApplyMaterialValue(long row, long col, double base_value);

  // Dragging: a drag from a row header (columns 0 and 1) to another row moves the
  // block there, or copies it with Ctrl; a drag along a formula's header row swaps
  // two of its columns.
  /// A press of `button` (1 left, 2 right) with `shift` (1 Shift, 2 Ctrl, 4 Alt) over the mouse
  /// cell (row, col): Shift alone over a sheet row lets the grid span a selection; the left button
  /// begins a drag, the right one moves the current cell there.
  void OnGridMouseDown(short button, short shift, long row, long col);
  /// The mouse over (row, col): the link cursor in link mode; while dragging (and no typed
  /// value was refused since the last release) the move cursor where the drag may end, the
  /// no-drop cursor elsewhere.
  void OnGridMouseMove(long row, long col);
  void OnGridMouseUp(long row, long col);
  /// Shift (16) pressed or released: the grid lets a selection be spanned, or not. Ctrl (17):
  /// a drag then copies or moves, and its cursor says which. Delete (46) pressed: the free cell
  /// at the current cell goes.
  void OnGridKeyDown(int key);
  void OnGridKeyUp(int key);
  const GridCursors& Cursors() const { return cursors_; }
  /// After the user resized a column or a row with the mouse: the row heights are fitted
  /// to the columns' wrapped text again.
  void OnGridAfterUserResize(long row, long col);

  /// A double click on (row, col) with (prev_row, prev_col) current before it: on a
  /// formula's header or unknown value cell, keyboard editing is locked until the
  /// next layout; elsewhere from row 3 editing starts.
  void OnGridDblClick(long prev_row, long prev_col, long row, long col);

  // Links.
  /// On a block parameter's header cell at the current cell: link mode starts there.
  bool OnStartLink();
  /// The relation part of the current cell's label goes.
  void OnRemoveRelation();
  bool LinkMode() const { return link_mode_; }
  /// The click that names the source of a pending link.
  void OnGridClick(long row, long col);
  /// Completes the pending link from the clicked cell (row, col): its reference joins the
  /// target's label, which records the relation.
  void FinishLink(long row, long col);
  /// The first relation record whose target is the parameter in `col` of the block.
  const CRelCells* FindRelationToFormula(const CFormula* formula, long col) const;
  const CRelCells* FindRelationToModule(const CModule* module, long col) const;
  /// Whether some relation record has the free cell as its source.
  bool IsRelationSource(const CCellText* cell) const;
  void DropRelationText(long row, long col);

  // Rows and blocks.
  void InsertRow(long row);
  void InsertRows(long first, long last);
  bool DeleteRow(long row);
  bool DeleteRows(long first, long last);
  bool DeleteFormula(long row);
  bool DeleteModule(long row);
  void RemoveRowCells(long row);
  void RemoveCell(long row, long col);
  void MoveBlock(long from, long to);
  void CopyBlock(long from, long to);
  void CopyRowCells(long from, long to);
  void SwapFreeCellRows(long a, long b);
  void ReanchorRelations();
  /// Rows a module takes in the grid: its header, input values, result headings and
  /// result table. Insertion, copy, move and deletion all use this count.
  static std::int32_t ModuleRows(const CModule& m) { return m.m_nRowCount; }

  // Commands.
  /// Inserts a formula of `kind` at the current row (below a formula whose value row it is).
  CFormula* InsertFormula(const FormulaKind& kind);
  CModule* InsertModule();
  /// Inserts every kind whose title is `title` (the module's: the module); how many went in.
  int InsertFormulaByTitle(const std::string& title);
  int InsertModuleByTitle(const std::string& title);
  void OnDeleteBlock();
  /// A row goes in, or the current one goes, at the current cell, which stays where it was.
  void OnInsertRow();
  void OnDeleteRow();
  /// Runs every module; false with a message at the first undefined input.
  bool OnCalculateModules();
  void SelectUnitSystem(int index);
  void RefreshAllBlocks();
  void RefreshAllFreeCells();
  void RefreshValuesAfterUnitChange();
  void PasteText(const std::wstring& text);
  /// Cut of the selection (first and last row and column): formulas whose header row
  /// lies in it go (each after the user agrees; false when one is refused, and then
  /// nothing else changes), then its cells are emptied and their free cells removed.
  bool CutSelection(long r1, long c1, long r2, long c2);

  /// Carries out a command at the current cell; false for commands the window handles
  /// (files, dialogs, clipboard).
  bool OnCommand(int id);

  /// Main-menu state of a command at the current cell.
  bool CommandEnabled(int id) const;
  /// The context menu's items after preparation: of 32776, separator (0), 32789
  /// and 32790, those that stay, in order.
  std::vector<int> PreparePopup() const;
  /// Whether the unit-system command is checked (-1: no such system).
  int UnitSystemChecked(int id) const;

 private:
  void PutText(std::int32_t row, std::int32_t col, const std::string& text) override;
  void PutBold(std::int32_t row, std::int32_t col, bool bold) override;
  void PutBackColor(std::int32_t row, std::int32_t col, std::uint32_t colour) override;
  void PutValueAlignment(std::int32_t row, std::int32_t col) override;
  void AutoSize() override;
  void Select(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) override;
  void CellBorder(std::uint32_t colour, int left, int top, int right, int bottom, int vertical,
                  int horizontal) override;
  std::string FormatValue(std::int32_t unit_kind, double value) const override;
  std::string ResourceText(int id) const override;
  /// Fits the row heights to the texts of columns 1 onward (unless held while many blocks show).
  void FitRows();
  void RefreshBlocks();
  void ShowAllValues();
  void InitGrid();
  void LoadCursors();
  void ShowCursor(HCURSOR c) const;
  void Renumber();
  void PaintRowColours(long row);
  void ShiftObjects(long from_row, long delta);
  void AddRows(long at, long count);
  void RemoveGridRows(long at, long count);
  bool IsValidRow(long row) const;
  bool ReadNumber(const std::string& text, double& value) const;
  /// The records whose source is the object go, each target losing the relation part of its
  /// label (and every record it had) and showing itself again.
  void RemoveRelationsFromCell(const CCellText* cell);
  void RemoveRelationsFromFormula(const CFormula* formula);
  void RemoveRelationsFromModule(const CModule* module);
  /// The records whose target is the object go.
  void RemoveRelationsToFormula(const CFormula* formula);
  void RemoveRelationsToModule(const CModule* module);
  void RemoveRelationsFromBlock(std::int32_t header_row);
  /// The record's target loses the relation part of its label and shows itself again.
  void DropRelation(const CRelCells& record);
  void RemoveRelationsToBlock(std::int32_t header_row);
  void PutProperty(const wchar_t* name, long value);
  long GetProperty(const wchar_t* name) const;
  void PutCell(int setting, long row, long col, long value);
  /// Shows text `id` (with `extra` in place of "%1", else after it) captioned with the product
  /// name, or with `caption_id`'s text when one is given.
  bool Message(int id, const std::string& extra, bool ok_cancel, int caption_id = 0);

  CNumaroDoc& doc_;
  CUnitMain& units_;
  gridkit::IGridControl* grid_;
  Ask ask_;
  std::string edit_text_;
  bool modified_ = false;
  bool link_mode_ = false;
  bool fitting_held_ = false;
  long link_row_ = 0, link_col_ = 0;
  bool reanchor_ = true;
  bool dragging_ = false;
  bool ctrl_ = false;
  bool edit_error_ = false;  // a typed value was refused: no drag cursors until the release
  GridCursors cursors_;
  long down_row_ = 0, down_col_ = 0;
};

}  // namespace numaro
