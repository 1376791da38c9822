// The input tab's parameter list and the output and criteria tabs' goal lists: one grid each,
// row 0 the header, then the rows the controller sends; an empty list shows one grey hint row.
// The lists never change study data: user selections go to the controller, which answers
// through the list operations.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "controls/flex_grid.h"
#include "panels/study/study_tabs.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy {

/// One item of a list's context menu: its text's string, its command, the button the command
/// presses, and whether it is greyed.
struct ListMenuItem {
  int text;
  int command;
  int button;
  bool grayed = false;
  bool operator==(const ListMenuItem&) const = default;
};

/// What both lists share: the grid, the hint, the updating guard, and the user's keys, menu
/// and double clicks, which each list turns into the buttons it presses.
class ListGrid {
 public:
  ListGrid(Tab& owner, int hintId, std::vector<std::wstring> headers);
  virtual ~ListGrid() = default;
  bool Create(HWND parent);
  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }
  bool HasGrid() const { return static_cast<bool>(m_grid); }
  /// The grid's data rows as texts (row 1 onwards), for drawing checks and tests.
  std::vector<std::wstring> RowTexts() const;
  /// Whether the grid shows the hint row alone.
  bool ShowsHint() const { return m_showsHint; }
  /// The user selects data rows (0-based); the controller hears of it.
  void UserSelects(const std::vector<int>& rows);
  /// The study type the frame was given; the columns, hint and menu follow it.
  void SetStudyMode(int mode);
  int StudyMode() const { return m_mode; }
  /// The context menu's items now, in menu order; empty when no menu opens.
  virtual std::vector<ListMenuItem> MenuItems() const = 0;
  /// The commands of the menu's items that can be chosen now, in menu order.
  std::vector<int> MenuCommands() const;

 protected:
  /// The texts of every data row, in order; columns separated by tabs.
  virtual std::vector<std::wstring> Rows() const = 0;
  virtual void OnUserSelection() = 0;
  /// Pictures and colours of one data row after its texts were written.
  virtual void DecorateRow(int, int) {}
  /// After the columns were fitted to their texts (room for pictures is added here).
  virtual void AfterFit() {}
  /// Once the grid was made, before its first fill.
  virtual void AfterCreate() {}
  /// Columns that stay hidden in the current mode (the hint row hides all but the first).
  virtual bool ColumnHidden(int) const { return false; }
  /// The hint text's id in the current mode.
  virtual int HintId() const { return m_hintId; }
  /// A double click on the grid's cell under the mouse (its row and column; -1 off the cells).
  virtual void OnDoubleClickAt(int gridRow, int col) = 0;
  /// The Delete key, already kept from the grid.
  virtual void OnDeleteKey() = 0;
  /// Ctrl+C: true when the list copied the selection itself (the grid's own copy stays out).
  virtual bool CopySelection() { return false; }
  void Refill();
  void Refill(const std::vector<int>& selected);
  std::vector<int> SelectedDataRows() const;
  void SelectDataRows(const std::vector<int>& rows);
  /// Sends a page command when its button is enabled; false when it was not sent.
  bool SendCommand(int command) const;
  Tab& m_owner;
  bool m_updating = false;

 private:
  void OnKey(short& key, short shift, bool& handled);
  void OnMenu(POINT screen);
  void OnDoubleClick();
  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  int m_hintId;
  std::vector<std::wstring> m_headers;
  bool m_showsHint = true;
  int m_mode = 0;
};

/// The input page's list: name (with its group's "<n>" prefix), value, variation kind with its
/// picture, the number of values and the variation's own text.
class ParamList : public ListGrid, public IZNQParametricStudyParamList {
 public:
  explicit ParamList(Tab& owner);
  long AddParameter(const VaristadParameterRow& row) override;
  long SetParameter(int index, const VaristadParameterRow& row) override;
  long GetSelectedParameters(znq_shared_array<int>& rows) override;
  long SelectParameters(const znq_shared_array<int>& rows) override;
  long RemoveParameter(int index) override;
  long RemoveAllParameters() override;
  long EnableList(bool enable) override;
  bool Enabled() const { return m_enabled; }
  /// The bitmap name of a variation kind's picture; null for a kind without one.
  static const wchar_t* KindBitmap(int kind);
  /// The text a variation kind is shown with.
  static std::wstring KindText(int kind);
  /// The kind column's value list: each kind's number with its text.
  static std::wstring KindList();

 private:
  std::vector<std::wstring> Rows() const override;
  void OnUserSelection() override;
  void DecorateRow(int index, int gridRow) override;
  void AfterFit() override;
  void AfterCreate() override;
  bool ColumnHidden(int col) const override;
  int HintId() const override;
  void OnDoubleClickAt(int gridRow, int col) override;
  void OnDeleteKey() override;
  bool CopySelection() override;

 public:
  /// Edit, remove, combine and separate, each while its button is on, and in a calibration
  /// study the calibrated parameter; none unless the page has all four buttons and one is on.
  std::vector<ListMenuItem> MenuItems() const override;

 private:
  std::vector<VaristadParameterRow> m_rows;
  bool m_enabled = true;
};

class GoalList : public ListGrid, public IZNQParametricStudyGoalList {
 public:
  /// criteria: the criteria tab's list (other columns and hint).
  GoalList(Tab& owner, bool criteria);
  long AddGoal(const VaristadCriteriaRow& row) override;
  long SetGoal(int index, const VaristadCriteriaRow& row) override;
  long GetSelectedGoals(znq_shared_array<int>& rows) override;
  long SelectGoals(const znq_shared_array<int>& rows) override;
  long RemoveGoal(int index) override;
  long RemoveAllGoals() override;
  long AddProjectGoal(const VaristadCompareFeature& feature) override;
  long AddProjectGoals(const znq_shared_array<VaristadCompareFeature>& features) override;
  long GetSelectedProjectGoals(znq_shared_array<CZNQString>& names) override;
  long SelectProjectGoals(const znq_shared_array<CZNQString>& names) override;
  long RemoveProjectGoals(const znq_shared_array<CZNQString>& names) override;
  long RemoveAllProjectGoals() override;
  long AddSummaryItem(const VaristadSummaryRow& row) override;
  long SetSummaryItem(int index, const VaristadSummaryRow& row) override;
  long GetSelectedSummaryItems(znq_shared_array<int>& rows) override;
  long SelectSummaryItems(const znq_shared_array<int>& rows) override;
  long RemoveSummaryItem(int index) override;
  long RemoveAllSummaryItems() override;
  /// The grid in the pane, then the study mode; false without a grid.
  bool Create(mfc::CWnd* pane, int studyMode) override;
  using ListGrid::Create;
  IZNQParametricStudyEventsHandler* GetEventsHandler() override;
  bool GetButtonState(int button, bool& enabled) override;
  /// The first column's text of a goal: its name and its units in brackets.
  static std::wstring NameWithUnits(const VaristadCriteriaRow& row);

 private:
  std::vector<std::wstring> Rows() const override;
  void OnUserSelection() override;
  void DecorateRow(int index, int gridRow) override;
  bool ColumnHidden(int col) const override;
  int HintId() const override;
  /// The output list: a double click on the target column edits the target, on the
  /// constraints column the constraints, each while its button is on. The criteria list: a
  /// double click on grid row 1 edits the criterion's target, whatever the button's state.
  void OnDoubleClickAt(int gridRow, int col) override;
  /// Removes the selected rows while the page's remove button (6) is on; the criteria page has
  /// no such button, so there the key does nothing.
  void OnDeleteKey() override;
  /// Presses a button of the page when the page holds it and it is on.
  void PressIfEnabled(VaristadButton button);
  /// Presses a button whatever its state.
  void Press(VaristadButton button);

 public:
  /// Remove, and edit target and edit bounds where their columns show, each greyed while its
  /// button is off; none when all are greyed (so never on the criteria page, which has none
  /// of these buttons).
  std::vector<ListMenuItem> MenuItems() const override;

 private:
  int GoalCount() const { return static_cast<int>(m_goals.size()); }
  int FeatureCount() const { return static_cast<int>(m_features.size()); }
  bool m_criteria;
  std::vector<VaristadCriteriaRow> m_goals;
  std::vector<VaristadCompareFeature> m_features;
  std::vector<VaristadSummaryRow> m_summaries;
};

}  // namespace ParametricStudy
