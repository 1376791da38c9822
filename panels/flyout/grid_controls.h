// The flyout controls shown in a grid: the goal selector (checkable goals under an all-goals
// row) and the parameter selector (a checkable outline of groups, features and parameters).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/signal.hpp>

#include "controls/flex_grid.h"
#include "platform/com/picture.h"
#include "panels/flyout/flyout_controls.h"
#include "study/rsm/zor_optimization.h"

namespace ParametricStudy::Flyout {

/// Gives the grid the font of a font handle, as an OLE font (size in points from the font's
/// pixel height); false, the grid's font unchanged, without a grid, a readable font or an OLE font.
bool SetGridFont(gridkit::IGridControl* grid, HFONT font);

/// The kit's check values.
enum GridCheck : int { kNoCheck = 0, kGridChecked = 1, kGridUnchecked = 2, kGridGreyed = 5, kGridTriUnchecked = 4 };

/// Goals with a check box each, under an all-goals row that checks or clears them together.
/// Single choice hides the all-goals row.
class GoalSelector : public Control,
                     public IZNQParametricStudyFlyoutGoalSelector,
                     public boost::enable_shared_from_this<GoalSelector> {
 public:
  GoalSelector();
  ~GoalSelector() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override;
  void SetRect(const RECT& rect) override;

  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long ClearGoals() override;
  long AddGoal(const wchar_t* name) override;
  long IsGoalChecked(int index, bool& checked) override;
  long SetGoalChecked(int index, bool checked) override;
  FlyoutConnection ConnectGoalClicked(const std::function<void(int)>& handler) override;
  long ShowAllRow(bool show) override;

  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }

 private:
  bool HasWindow() const { return m_content && m_grid && m_grid->GetGrid(); }
  void OnBeforeEdit(int row, int col, bool& cancel);
  void OnAfterEdit(int row, int col);
  void UpdateAllRow();
  void ApplyAllRow();

  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  boost::signals2::signal<void(int)> m_clicked;
};

/// A checkable outline; with the top-level flag top-level items carry check boxes too (a flat
/// list). Item ids are 32-bit, from one counter of the process.
class ParamSelector : public Control,
                      public IZNQParametricStudyFlyoutParamSelector,
                      public boost::enable_shared_from_this<ParamSelector> {
 public:
  explicit ParamSelector(bool topLevelChecks);
  ~ParamSelector() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override;
  void SetRect(const RECT& rect) override;

  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long ResetContent() override;
  long AddItem(const wchar_t* text, std::uint32_t parent, std::uint32_t& id) override;
  long GetCheck(std::uint32_t id, bool& checked) override;
  long SetCheck(std::uint32_t id, bool checked) override;
  FlyoutConnection ConnectCheckChanged(const std::function<void(std::uint32_t)>& handler) override;
  FlyoutConnection ConnectSelectionChanged(const std::function<void(std::uint32_t)>& handler) override;
  FlyoutConnection ConnectKeyDown(const std::function<void(const short*, short, bool&)>& handler) override;
  /// Collapses every group, then opens those a previous selector left open.
  long RestoreExpandState() override;
  gridkit::IGridControl* GetGrid() override;
  void RequestLayout() override { Control::RequestLayout(); }

  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }
  int RowOf(std::uint32_t id) const;
  /// The expansion state selectors leave behind, by row text.
  static std::map<std::wstring, bool>& SavedExpansionState();

 private:
  bool HasWindow() const { return m_content && m_grid && m_grid->GetGrid(); }
  std::uint32_t IdOfRow(int row) const;
  int LastRowOfSubtree(std::uint32_t id) const;
  int VisibleCount(std::uint32_t id) const;
  void Expand(int row);

  bool m_topLevelChecks;
  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  std::map<std::uint32_t, int> m_rowOfItem;
  std::map<std::uint32_t, std::vector<std::uint32_t>> m_children;
  std::map<std::uint32_t, std::uint32_t> m_parent;
  std::vector<std::uint32_t> m_order;
  boost::signals2::signal<void(std::uint32_t)> m_checkChanged, m_selectionChanged;
  boost::signals2::signal<void(const short*, short, bool&)> m_keyDown;
};

/// A check-box tree of all features, their groups and the features, for picking what to
/// compare. A group without features is one checkable entry of its own name.
class CompareFeatureSelector : public Control,
                               public IZNQParametricStudyFlyoutCompareFeatureSelector,
                               public boost::enable_shared_from_this<CompareFeatureSelector> {
 public:
  CompareFeatureSelector() = default;
  bool Create(Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override;
  void SetRect(const RECT& rect) override;
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long SetFeatures(const znq_shared_array<Features>& groups) override;
  /// 0 with the state of the first row of that name; 3 when no row carries it.
  long IsFeatureChecked(const wchar_t* name, bool& checked) override;
  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }
  /// Sets the parents' states from their features' (what a click leaves behind).
  void UpdateParentChecks();
  /// What a user's click on the check box of a row does after the grid cycled it.
  void OnFeatureCheckChanged(int row);

 private:
  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
};

/// What an optimisation over the response surfaces is to achieve: an outline table of the
/// objective (type, weights, targets), the linear constraints and the formulas, with buttons
/// that add and remove a constraint and one that writes the table into the study's record.
class CObjectiveFunction : public Control,
                           public IZNQParametricStudyFlyoutObjectiveFunction,
                           public boost::enable_shared_from_this<CObjectiveFunction> {
 public:
  enum Ids : int { kApply = 46010, kAddConstraint = 46006, kRemoveConstraint = 46008 };
  CObjectiveFunction(const boost::shared_ptr<objective_and_constraints>& record, int mode);
  ~CObjectiveFunction() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override { return 60; }
  int GetMinPaneWidth() override { return 360; }
  void SetRect(const RECT& rect) override;
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  FlyoutConnection ConnectChanged(const std::function<void()>& handler) override;

  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }
  HWND Item(int id) const { return m_dialog.m_hWnd ? ::GetDlgItem(m_dialog.m_hWnd, id) : nullptr; }
  /// The table's constraint count.
  int ConstraintCount() const;
  /// The formula rows' first row.
  int SummaryRow() const { return 2 * B() + 1 + ConstraintCount() * (B() + 2); }
  void AddConstraint();
  /// Removes the constraint block holding the row (nothing for another row).
  void RemoveConstraintAt(int row);
  /// Writes the table into the record, then raises the optimise signal.
  void ApplyTable();
  /// After a value cell was edited: the target rows and the formulas follow.
  void OnAfterEdit(int row, int col);

 private:
  int B() const { return static_cast<int>(m_names.size()); }
  static bool ParseNumber(const std::wstring& text, double& value);
  void Fill();
  void FillConstraint(int k, const objective_and_constraints::constraint_defenition& c);
  void FillSummary();
  void UpdateTargetRows();
  void WriteObjectiveFormula();
  void WriteConstraintFormula(int k);
  int TypeOfTable() const;
  double Value(int row) const;
  void Put(int row, int col, const std::wstring& text);

  boost::shared_ptr<objective_and_constraints> m_record;
  int m_mode;
  std::vector<std::wstring> m_names;
  ControlDialog m_dialog;
  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  std::shared_ptr<IPictureDisp> m_arrow;  // the drop-down arrow of the choice cells
  std::vector<HBITMAP> m_buttonPictures;
  HWND m_tips = nullptr;
  boost::signals2::signal<void()> m_changed;
  void PutChoice(int row, const std::wstring& text);

 public:
  /// The tip window of the two constraint buttons (null before it was made).
  HWND TipWindow() const { return m_tips; }
  bool ChoiceHasArrow(int row) const;
};

/// A numbered list of text values with an empty row at the end for a new one; every value
/// passes the owner's validator, which may also rewrite it.
class ListEdit : public Control,
                 public IZNQParametricStudyFlyoutListEdit,
                 public boost::enable_shared_from_this<ListEdit> {
 public:
  /// The UI strings of the new-value row's placeholder and of a refused paste.
  static constexpr unsigned kNewValueString = 6366;
  static constexpr unsigned kPasteRefusedString = 7115;
  ListEdit() = default;
  ~ListEdit() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override;
  void SetRect(const RECT& rect) override;
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long SetValues(const znq_shared_array<CZNQString>& items) override;
  long GetValues(znq_shared_array<CZNQString>& items) override;
  long SetValidator(const Validator& validator) override;

  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }
  int Count() const { return m_count; }
  int NewRow() const { return m_newRow; }
  /// What the grid does when the user edits a value cell (after the edit ended).
  void StartEdit(int row);
  void FinishEdit(int row);
  /// The keyboard paste of clipboard text: one column, every cell valid, inserted at the
  /// current row; otherwise the list's message and nothing pasted.
  void PasteText(const std::wstring& text, int atRow);
  /// The Delete key: the selected value rows go (never the new-value row).
  void RemoveSelected();
  /// The menu's paste: the first column of the text (lines ended by CR, CR LF or LF), each
  /// value trimmed and checked, replaces the selected rows.
  void PasteOverSelection(const std::wstring& text);
  /// The context menu at the screen point: remove, copy, paste; only with rows selected.
  void ShowListMenu(POINT at);
  enum MenuCommands : UINT { kRemoveCommand = 6318, kCopyCommand = 769, kPasteCommand = 770 };

 private:
  void AppendNewRow();
  void AppendValueRow(const std::wstring& text);
  void Renumber(int from);

  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  Validator m_validator;
  std::wstring m_saved;
  int m_count = 0;
  int m_newRow = -1;
};

/// An editable table of texts: numbered rows under a header, and a new-row row at the bottom
/// through which rows are appended once all their cells are filled.
class TableEdit : public Control,
                  public IZNQParametricStudyFlyoutTableEdit,
                  public boost::enable_shared_from_this<TableEdit> {
 public:
  /// The UI strings of the new-row row's prompt and of a refused paste.
  static constexpr unsigned kNewRowString = 6366;
  static constexpr unsigned kPasteRefusedString = 7115;
  TableEdit() = default;
  bool Create(Content* content) override;
  bool IsExclusive() override { return false; }
  int GetHeight() override;
  void SetRect(const RECT& rect) override;
  long Enable(bool) override { return 14; }
  long Show(bool show) override;
  long SetTable(const Columns& columns) override;
  long GetTable(Columns& columns) override;
  long SetValidator(const Validator& validator) override;
  FlyoutConnection ConnectStartEdit(const std::function<void(int, int, bool&)>& handler) override;
  FlyoutConnection ConnectCurrentCellChanged(const std::function<void(int, int, int, int)>& handler) override;
  long SetCellText(int row, int column, const wchar_t* text) override;
  long SetCellButton(int row, int column, bool show) override;

  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }
  int NewRow() const { return m_newRow; }
  /// The grid's edit events, in grid coordinates.
  void OnStartEdit(int row, int column, bool& cancel);
  /// After an edit: a refused value is taken back; a filled new-row row becomes a data row.
  void CommitCell(int row, int column);
  /// The context menu at the screen point: delete (one row only), copy, paste.
  void ShowTableMenu(POINT at);
  /// Delete: whole selected rows go (never the header or the new-row row); cells of a part
  /// of a row become 0.
  void DeleteSelection();
  /// Ctrl+V: clipboard rows with every value column appended as data rows.
  void PasteAppend(const std::wstring& text);
  /// The menu's paste: a clipboard table of the selection's shape overwrites the selection.
  void PasteIntoSelection(const std::wstring& text);
  /// The keys the table takes over from the grid; true when handled.
  bool OnTableKeyDown(short key, short shift);
  /// A press at the pixel point of the grid: inside the cell button it opens the editor.
  bool OnCellButtonPress(float x, float y);
  const RECT& CellButtonRect() const { return m_buttonRect; }
  /// A selection dragged from the row numbers into the first value column takes every value
  /// column.
  void WidenSelection();
  enum MenuCommands : UINT { kDeleteCommand = 768, kCopyCommand = 769, kPasteCommand = 770 };

 private:
  void Message(const wchar_t* text);
  /// The selection with its rows and columns in order.
  void Selection(int& r1, int& c1, int& r2, int& c2);
  void SetRowColors(int row, COLORREF text);
  void AppendDataRow();
  void AddNewRowRow();
  void RenumberRows(int start);
  bool WriteCell(int row, int column, const std::wstring& text);
  bool ReadCell(int row, int column, CZNQString& text, bool& accepted);

  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  Validator m_validator;
  std::wstring m_saved;
  int m_lastDataRow = 0, m_newRow = -1, m_columns = 0;
  bool m_prompt = false, m_visible = true;
  RECT m_buttonRect{0, 0, 0, 0};
  boost::signals2::signal<void(int, int, bool&)> m_startEdit;
  boost::signals2::signal<void(int, int, int, int)> m_currentCell;
};

/// The ordered list of a material parameter's materials: the chosen list, the tree of the
/// material database under it, and a combo box of every material with its group path beside an
/// add button. Item ids come from one counter of the process (its own).
class MaterialSelector : public Control,
                         public IZNQParametricStudyFlyoutMaterialSelector,
                         public boost::enable_shared_from_this<MaterialSelector> {
 public:
  enum Ids : int { kAdd = 6389, kCombo = 6390 };
  explicit MaterialSelector(bool chosenList);
  ~MaterialSelector() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return false; }
  int GetHeight() override { return m_visible ? 162 : 0; }
  void SetRect(const RECT& rect) override;
  long Enable(bool) override { return 14; }
  long Show(bool show) override;
  long ResetContent() override;
  long AddItem(const wchar_t* text, int parent, int& index) override;
  /// The chosen materials, from the top.
  long GetChosenMaterials(znq_shared_array<int>& items) override;
  /// Appends the materials to the chosen list; 11 at the first id the tree does not hold.
  long SetChosenMaterials(const znq_shared_array<int>& items) override;
  FlyoutConnection ConnectMaterialAdded(const std::function<void(const wchar_t*)>& handler) override;
  long SelectItem(int index) override;

  FlexGrid::IFlexGrid* Tree() const { return m_tree.get(); }
  FlexGrid::IFlexGrid* List() const { return m_list.get(); }
  HWND Item(int id) const { return m_dialog.m_hWnd ? ::GetDlgItem(m_dialog.m_hWnd, id) : nullptr; }
  /// The add action (the add button, a double click in the tree): the combo box's material
  /// joins the chosen list; without a chosen entry the added signal carries a null text.
  void AddChosen();
  /// The Delete key and the list's menu: every selected row leaves the chosen list.
  void RemoveChosen();
  enum MenuCommands : UINT { kRemoveChosenCommand = 6318 };
  /// The tip window of the add button (null before it was made).
  HWND TipWindow() const { return m_tips; }

 private:
  void FillCombo();
  /// The user chose a combo box entry: the tree opens and selects its material.
  void OnComboChosen();
  void Append(const std::wstring& text, int id);
  void Renumber(int from);
  int LastRowOfSubtree(int id) const;
  std::wstring TreeText(int id) const;

  bool m_chosenList;
  HBITMAP m_addPicture = nullptr;
  HWND m_tips = nullptr;
  bool m_visible = true;
  bool m_comboFilled = false;
  bool m_followingCombo = false;
  ControlDialog m_dialog;
  boost::shared_ptr<FlexGrid::IFlexGrid> m_tree, m_list;
  std::map<int, int> m_parent, m_row;
  std::vector<int> m_chosen;
  boost::signals2::signal<void(const wchar_t*)> m_added;
};

/// A one-column list of strings, or (outline) a one-column outline; rows go by grid row.
class GridListBox : public Control,
                    public IZNQParametricStudyFlyoutListBox,
                    public IZNQParametricStudyFlyoutTreeListBox,
                    public boost::enable_shared_from_this<GridListBox> {
 public:
  explicit GridListBox(bool outline) : m_outline(outline) {}
  bool Create(Content* content) override;
  /// The outline takes its flyout for itself; the plain list shares it.
  bool IsExclusive() override { return m_outline; }
  int GetHeight() override;
  void SetRect(const RECT& rect) override;
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long AddItem(const wchar_t* text) override;
  long IsSelected(int row, bool& selected) override;
  void SetGridLines(int style) override;
  long AddItem(const wchar_t* text, int level, bool flag) override;
  long GetSelectedRow(int& row) override;
  long ExpandToRow(int row) override;
  long CollapseAll() override;
  FlyoutConnection ConnectDoubleClicked(const std::function<void()>& handler) override;
  FlyoutConnection ConnectSelectionChanged(const std::function<void()>& handler) override;
  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }

 private:
  bool m_outline;
  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  boost::signals2::signal<void()> m_doubleClicked, m_selection;
};

/// The study's solver computers: a name and port to add one (tested first), and a grid of the
/// computers with the cores a run may use.
class ComputerList : public Control,
                     public IZNQParametricStudyFlyoutComputerList,
                     public boost::enable_shared_from_this<ComputerList> {
 public:
  enum Ids : int { kName = 6373, kPort = 7064, kPortLabel = 7065, kBrowse = 6374, kAdd = 6375 };
  ComputerList();
  ~ComputerList() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override;
  int GetMinPaneWidth() override { return 360; }
  void SetRect(const RECT& rect) override;

  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long SetConnectionTester(const ComputerTester& tester) override;
  long GetComputers(znq_shared_array<VaristadComputer>& computers) override;
  long SetComputers(const znq_shared_array<VaristadComputer>& computers) override;
  long SetPort(int port) override;

  /// Adds the computer of that name at the port in the port field, as the add button does.
  void AddComputer(const std::wstring& name);
  /// Removes the selected rows, as the Delete key does.
  void RemoveSelected();
  /// The context menu at the screen point: remove the selected computers, add this computer.
  void ShowComputerMenu(POINT at);
  /// The browse button: the computer chosen in the network browser is added.
  void Browse();
  /// The name the local computer goes by in the list.
  static std::wstring LocalComputerName();
  enum MenuCommands : UINT { kRemoveCommand = 6318, kAddLocalCommand = 7078 };
  HWND Item(int id) const { return m_dialog.m_hWnd ? ::GetDlgItem(m_dialog.m_hWnd, id) : nullptr; }
  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }
  bool PlaceholderShown() const { return m_placeholder; }
  /// The UI library's strings of the messages the list shows.
  enum MessageTexts : unsigned {
    kPortInvalidText = 7074,
    kListedText = 32316,
    kLimitNotNumberText = 7071,
    kLimitRangeText = 7073
  };

 private:
  bool OnCommand(int id, int code);
  bool ReadPort(int& port);
  void AddRow(const VaristadComputer& record);
  void Message(const std::wstring& text);
  void Layout();
  void ShowPlaceholder();

  ControlDialog m_dialog;
  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  std::vector<HBITMAP> m_buttonPictures;
  HWND m_tips = nullptr;

 public:
  /// The tip window of the browse and add buttons (null before it was made).
  HWND TipWindow() const { return m_tips; }

 private:
  ComputerTester m_tester;
  std::vector<VaristadComputer> m_records;
  bool m_placeholder = false;
  std::wstring m_savedCell, m_savedPort;
  int m_labelWidth = 40;
};

}  // namespace ParametricStudy::Flyout
