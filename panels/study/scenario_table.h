// The scenario tab's grid: the controller's scenario list shown transposed, one grid column
// per scenario and one grid row per parameter, goal, summary item and response-surface
// feature, followed by the status row and the run-option rows. The controller is the only
// writer of its content; every user action goes back to it through the events handler.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "controls/flex_grid.h"
#include "panels/study/study_tabs.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy {

/// One context-menu item: command, text, enabled.
struct MenuItem {
  int command = 0;
  std::wstring text;
  bool enabled = true;
};

/// The context-menu commands of the scenario table.
enum ScenarioCommand : int {
  cmdCopy = 5062,
  cmdDeleteScenarios = 6342,
  cmdRemoveParameters = 6343,
  cmdRemoveGoals = 6344,
  cmdScenarioProjects = 6443,
  cmdPasteAsNewScenarios = 6450,
  cmdPasteValues = 6451,
  cmdApplyToAll = 7055,
  cmdCheckAll = 7056,
  cmdUncheckAll = 7057,
};

class ScenarioTable : public varistad::IZNQParametricStudyScenarioTable {
 public:
  /// owner gives the events handler and the scenario page's button states.
  explicit ScenarioTable(Tab& owner);
  ~ScenarioTable() override;

  /// Creates the grid in parent and binds its events; false when the grid cannot be made.
  bool Create(HWND parent);
  void SetStudyType(int type);
  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }

  // IZNQParametricStudyScenarioTable
  long GetSelectionKind(varistad::ScenarioSelectionKind& kind) override;
  long AddParameter(const varistad::VaristadParamHeader& header) override;
  long SetParameter(int index, const varistad::VaristadParamHeader& header) override;
  long SetResponseErrors(const znq_shared_array<boost::optional<double>>& errors) override;
  long GetSelectedParameters(std::vector<int>& indices) override;
  long RemoveParameter(int index) override;
  long AddGoal(const varistad::VaristadGoalHeader& header) override;
  long AddResponseRows(const znq_shared_array<VaristadScenarioRsmDesc>& descs) override;
  long RemoveResponseRows() override;
  long SetGoal(int index, const varistad::VaristadGoalHeader& header) override;
  long GetSelectedGoals(std::vector<int>& indices) override;
  long RemoveGoal(int index) override;
  long AddScenario(const varistad::VaristadScenarioRow& row) override;
  long InsertScenario(int index, const varistad::VaristadScenarioRow& row) override;
  long SetScenario(int index, const varistad::VaristadScenarioRow& row) override;
  long GetSelectedScenarios(std::vector<int>& indices) override;
  long RemoveScenario(int index) override;
  long SetComputers(const znq_shared_array<VaristadComputer>& computers) override;
  long SetParetoRank(int index, int rank) override;
  long ShowParetoOnly(bool only) override;
  long SetTargetGoal(const varistad::VaristadGoalHeader& header) override;
  long RemoveAllScenarios() override;
  void BeginUpdate() override;
  void EndUpdate() override;
  long SetParameterValueText(int scenario, int parameter, const CZNQString& text) override;
  long AddSummaryItem(const varistad::VaristadSummaryHeader& header) override;
  long SetSummaryItem(int index, const varistad::VaristadSummaryHeader& header) override;
  long RemoveSummaryItem(int index) override;

  // Layout: the grid row of each item, always from the current sizes.
  int P() const { return static_cast<int>(m_parameters.size()); }
  int G() const { return static_cast<int>(m_goals.size()); }
  int S() const { return static_cast<int>(m_summaries.size()); }
  int R() const { return static_cast<int>(m_responses.size()); }
  int N() const { return static_cast<int>(m_scenarios.size()); }
  int B() const { return P() + G() + S() + R() + 4; }

  // The user's actions on the grid (the grid's events call these; tests too).
  /// Whether the cell may be edited; sets the editor's list.
  bool BeforeEdit(int row, int col);
  void StartEdit(int row, int col);
  /// The edit is finished with the cell holding its new text.
  void AfterEdit(int row, int col);
  /// Types text into the cell as a user would and finishes the edit.
  bool EditCell(int row, int col, const std::wstring& text);
  /// Clicks a check-box cell.
  bool ToggleCheck(int row, int col);
  void SelectionChanged();
  /// The menu items for the current selection (empty: no menu).
  std::vector<MenuItem> ContextMenu();
  /// Runs a menu command; false when it did nothing.
  bool RunCommand(int command);
  /// A key on the grid: true when the table handled it.
  bool KeyDown(int key, bool ctrl);
  /// Selects a grid block as the user would (clipped to the scenario area).
  void Select(int r1, int c1, int r2, int c2);
  bool PasteValues();
  bool PasteAsNewScenarios();
  void CopySelection();

  /// Column marks and ranks, for drawing and tests.
  bool IsMarkedModified(int col) const { return m_marked.count(col) != 0; }
  bool IsLocked(int col) const;
  int ParetoRank(int index) const { return m_ranks.at(static_cast<std::size_t>(index)); }

 private:
  struct Selection {
    long r1 = -1, c1 = -1, r2 = -1, c2 = -1;
  };
  struct Scenario {
    ScenarioRow row;
    // The grid column holds row as a full write would draw it: a new record then needs only
    // the cells that differ from it.
    bool shown = false;
  };
  IZNQParametricStudyEventsHandler* Handler() const { return m_owner.Handler(); }
  Selection SavedSelection() const;
  void RestoreClipped(Selection s);
  /// Writes the column of scenario index whole from its record.
  void WriteColumn(int index);
  /// Writes row into the column of scenario index; with was (what the column shows now) only
  /// the cells that differ from it.
  void WriteColumn(int index, const ScenarioRow& row, const ScenarioRow* was);
  /// The grid column of scenario index (-1: of every scenario) may differ from its record.
  void ForgetShown(int index = -1);
  /// Width, centring and row colours of a scenario column just added at c.
  void FormatNewColumn(int c);
  void WriteLabels();
  void WriteHeaders(int fromIndex);
  void WriteHeader(int col);
  void WriteValue(int row, int col, const VaristadGoalValue& value, const VaristadGoalValue* was = nullptr);
  void WriteStatus(int col, const ScenarioRow& row, const ScenarioRow* was);
  void WriteRunOptions(int col, const ScenarioRow& row, const ScenarioRow* was);
  void WriteErrors();
  void ApplyVisibility();
  void ColourRow(int row, COLORREF colour);
  void ApplyRunOptions(int index, bool keepAsDefault);
  long InsertGridRow(int row);
  long RemoveGridRow(int row);
  void Text(int row, int col, const std::wstring& text);
  std::wstring Text(int row, int col) const;
  /// The column's width is to be fitted again (its texts changed, or it is new).
  void ColumnChanged(int col);
  /// Every column's width is to be fitted again (rows came, went, or were shown or hidden).
  void AllColumnsChanged() { m_fitAllColumns = true; }
  /// Fits the widths of the columns that changed since the last fit to their texts.
  void FitColumnWidths();
  int SelectedCount(int fromRow, int toRow) const;
  void MarkModified(int index);
  bool Fits(const ScenarioRow& row) const;

  Tab& m_owner;
  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  std::vector<varistad::VaristadParamHeader> m_parameters;
  std::vector<varistad::VaristadGoalHeader> m_goals;
  std::vector<varistad::VaristadSummaryHeader> m_summaries;
  std::vector<varistad::VaristadGoalHeader> m_target;
  std::vector<VaristadScenarioRsmDesc> m_responses;
  std::vector<boost::optional<double>> m_errors;
  std::vector<Scenario> m_scenarios;
  std::vector<int> m_ranks;
  std::set<int> m_marked;
  std::set<int> m_staleHeaders;  // columns whose header a rank change left unwritten
  std::wstring m_textBeforeEdit;
  bool m_updating = false;
  int m_studyType = 0;
  int m_updateDepth = 0;
  long m_redrawBeforeUpdate = -1;  // the grid's drawing mode an update bracket suspended
  // Columns whose widths no longer fit their texts: all of them, or those marked (from the
  // first to the last marked, so that a fit costs what changed).
  bool m_fitAllColumns = true;
  std::vector<char> m_fitColumn;
  int m_fitFirst = -1, m_fitLast = -1;
  std::wstring m_computerList;
  std::wstring m_cpuLimitList;
  std::wstring m_computerPlaceholder, m_cpuLimitPlaceholder;
  std::vector<std::wstring> m_statusTexts;  // the status cell's text of each status code
  int m_menuRow = -1;  // the run row the last menu was built for
};

}  // namespace ParametricStudy
