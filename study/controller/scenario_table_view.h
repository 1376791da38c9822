// The scenario tab's table as the study panel offers it: 28 operations in slot order, with
// their answer codes (0 done, 11 bad index or record, 3 no grid). The run module's table
// reaches such a view through an adapter that keeps the run module's shorter interface.
#pragma once

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/model/goal.h"
#include "study/model/rsm_parameter.h"
#include "study/run/computer_pool.h"
#include "study/run/scenario.h"
#include "study/run/scenario_table.h"

namespace varistad {

/// A parameter column's header: its texts and the values it offers.
struct ParameterColumnHeader {
  CZNQString header;
  znq_shared_array<CZNQString> values;
};

/// A goal column's header: name, units, objective text, enabled.
struct GoalColumnHeader {
  CZNQString name, units, objective;
  bool enabled = true;
};

/// A summary column's header: name and units (the run module passes the item's tag here).
struct SummaryColumnHeader {
  CZNQString name, units;
};

/// The scenario tab's table. Row, column and selection operations answer 0 when done, 11 for
/// an index outside what they address or a row whose counts do not match the columns, and 3
/// when the panel has no grid window; the study changes its data only after 0.
class IZNQParametricStudyScenarioTable {
 public:
  virtual ~IZNQParametricStudyScenarioTable() = default;
  virtual long GetCurrentRow(int& row) = 0;                                             // 0
  virtual long AddParameterColumn(const ParameterColumnHeader& header) = 0;             // 1
  virtual long SetParameterColumn(int index, const ParameterColumnHeader& header) = 0;  // 2
  /// 11 when the count does not match; an empty array hides the header row.
  virtual long SetResponseSurfaceValues(const znq_shared_array<VaristadGoalValue>& values) = 0;  // 3
  virtual long GetSelectedParameterColumns(znq_shared_array<int>& columns) = 0;                  // 4
  virtual long RemoveParameterColumn(int index) = 0;                                             // 5
  virtual long AddGoalColumn(const GoalColumnHeader& header) = 0;                                // 6
  /// Stops at the first non-zero answer and returns it.
  virtual long AddResponseSurfaceColumns(const znq_shared_array<VaristadScenarioRsmDesc>& descs) = 0;  // 7
  virtual long RemoveResponseSurfaceColumns() = 0;                                                     // 8
  virtual long SetGoalColumn(int index, const GoalColumnHeader& header) = 0;                           // 9
  virtual long GetSelectedGoalColumns(znq_shared_array<int>& columns) = 0;                             // 10
  virtual long RemoveGoalColumn(int index) = 0;                                                        // 11
  virtual long AddRow(const ScenarioRow& row) = 0;                                                     // 12
  virtual long InsertRow(int index, const ScenarioRow& row) = 0;                                       // 13
  virtual long SetRow(int index, const ScenarioRow& row) = 0;                                          // 14
  /// Ascending; 0 and an empty array when there are no rows.
  virtual long GetSelectedRows(znq_shared_array<int>& rows) = 0;                        // 15
  virtual long RemoveRow(int index) = 0;                                                // 16
  virtual long SetChoiceList(const znq_shared_array<VaristadComputer>& computers) = 0;  // 17
  /// -1 marks the row as non-optimal.
  virtual long SetRowRank(int row, int rank) = 0;                                   // 18
  virtual long SetHideNonOptimal(bool hide) = 0;                                    // 19
  virtual long SetTargetColumn(const GoalColumnHeader& header) = 0;                 // 20
  virtual long RemoveAllRows() = 0;                                                 // 21
  virtual long BeginUpdate() = 0;                                                   // 22
  virtual long EndUpdate() = 0;                                                     // 23
  virtual long SetCellText(int row, int column, const CZNQString& text) = 0;        // 24
  virtual long AddSummaryColumn(const SummaryColumnHeader& header) = 0;             // 25
  virtual long SetSummaryColumn(int index, const SummaryColumnHeader& header) = 0;  // 26
  virtual long RemoveSummaryColumn(int index) = 0;                                  // 27
};

/// Redraw suspended for a scope: BeginUpdate now, EndUpdate at the end (nothing without a view).
class TableUpdateScope {
 public:
  explicit TableUpdateScope(IZNQParametricStudyScenarioTable* table) : m_table(table) {
    if (m_table) m_table->BeginUpdate();
  }
  ~TableUpdateScope() {
    if (m_table) m_table->EndUpdate();
  }
  TableUpdateScope(const TableUpdateScope&) = delete;
  TableUpdateScope& operator=(const TableUpdateScope&) = delete;

 private:
  IZNQParametricStudyScenarioTable* m_table;
};

}  // namespace varistad

/// Lets the run module's scenario table drive a panel's table: each of the run module's
/// operations becomes the matching slot of the panel's table with the same answer.
class CScenarioTableViewAdapter : public ::IZNQParametricStudyScenarioTable {
 public:
  /// The panel's table to forward to; null makes every operation answer 3.
  void Attach(varistad::IZNQParametricStudyScenarioTable* target) { m_target = target; }
  varistad::IZNQParametricStudyScenarioTable* Target() const { return m_target; }

  int AddParameterColumn(const CZNQString& header) override;
  int UpdateParameterColumn(int index, const CZNQString& header) override;
  int RemoveParameterColumn(int index) override;
  int AddGoalColumn(const VaristadGoalRow& row) override;
  int UpdateGoalColumn(int index, const VaristadGoalRow& row) override;
  int RemoveGoalColumn(int index) override;
  int AddRow(const ScenarioRow& row) override;
  int InsertRow(int index, const ScenarioRow& row) override;
  int UpdateRow(int index, const ScenarioRow& row) override;
  int RemoveRow(int index) override;
  int SetParetoPoint(int index, int value) override;
  int SetTargetColumn(const VaristadGoalRow& row) override;
  int RemoveAllRows() override;
  int SetCellText(int row, int column, const CZNQString& text) override;
  int AddSummaryColumn(const CZNQString& name, const CZNQString& tag) override;
  int UpdateSummaryColumn(int index, const CZNQString& name, const CZNQString& tag) override;
  int RemoveSummaryColumn(int index) override;
  /// The panel's response-surface columns are replaced by one per description; when the panel
  /// refuses one, the columns it took of them are removed again and its answer is returned.
  int SetRsmParameters(const znq_shared_array<VaristadScenarioRsmDesc>& descs) override;
  /// A value shows as solved with its text; a missing one as not solved and empty.
  int SetResponseValues(const znq_shared_array<boost::optional<double>>& values) override;
  int ClearRsmParameters() override;
  /// The panel hides its non-optimal rows.
  int ShowParetoOnly(bool flag) override;
  int SuspendRedraw() override;
  int RefreshRows() override;

 private:
  varistad::IZNQParametricStudyScenarioTable* m_target = nullptr;
};
