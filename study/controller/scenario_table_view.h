// The scenario tab's table as the study panel offers it: 28 operations in slot order, with
// their answer codes (0 done, 11 bad index or record, 3 no grid). The run module's table
// reaches such a view through an adapter that keeps the run module's shorter interface.
#pragma once

#include <vector>

#include <boost/optional.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/model/goal.h"
#include "study/model/rsm_parameter.h"
#include "study/run/computer_pool.h"
#include "study/run/scenario.h"
#include "study/run/scenario_table.h"

namespace varistad {

/// A parameter row's header: name, units (shown after the name only with showUnits), active.
struct VaristadParamHeader {
  CZNQString name, units;
  bool showUnits = false;
  bool active = true;
};

/// A goal row's header (also the target goal's): name, units, detail text, active.
struct VaristadGoalHeader {
  CZNQString name, units, detail;
  bool active = true;
};

/// A summary row's header: name and units (the run module passes the item's tag here).
struct VaristadSummaryHeader {
  CZNQString name, units;
};

/// Everything one scenario column shows.
using VaristadScenarioRow = ScenarioRow;

/// The kind of the table's current selection, as the scenario-tab button rules read it.
enum ScenarioSelectionKind : int {
  selectionNone = 0,
  selectionOther = 1,
  selectionWholeScenarios = 2,
  selectionParameterRows = 3,
  selectionGoalRows = 4,
  selectionSummaryRows = 5,
  selectionComputerCell = 6,
  selectionCpuLimitCell = 7,
  selectionRecalculateCell = 8,
  selectionTakePreviousCell = 9,
  selectionSaveProjectCell = 10,
  selectionCloseMonitorCell = 11,
};

/// The scenario tab's table: rows are the study's items, columns its scenarios. Operations
/// answer 0 when done, 11 for an index outside what they address or a row whose counts do not
/// match, and 3 when the panel has no grid window; the study changes its data only after 0.
class IZNQParametricStudyScenarioTable {
 public:
  virtual ~IZNQParametricStudyScenarioTable() = default;
  virtual long GetSelectionKind(ScenarioSelectionKind& kind) = 0;                          // 0
  virtual long AddParameter(const VaristadParamHeader& header) = 0;                        // 1
  virtual long SetParameter(int index, const VaristadParamHeader& header) = 0;             // 2
  /// Error fractions of the response surface; an array without data hides the error column.
  virtual long SetResponseErrors(const znq_shared_array<boost::optional<double>>& errors) = 0;  // 3
  virtual long GetSelectedParameters(std::vector<int>& indices) = 0;                            // 4
  virtual long RemoveParameter(int index) = 0;                                                  // 5
  virtual long AddGoal(const VaristadGoalHeader& header) = 0;                                   // 6
  /// Stops at the first descriptor that fails and returns its answer.
  virtual long AddResponseRows(const znq_shared_array<VaristadScenarioRsmDesc>& descs) = 0;  // 7
  virtual long RemoveResponseRows() = 0;                                                     // 8
  virtual long SetGoal(int index, const VaristadGoalHeader& header) = 0;                     // 9
  virtual long GetSelectedGoals(std::vector<int>& indices) = 0;                              // 10
  virtual long RemoveGoal(int index) = 0;                                                    // 11
  virtual long AddScenario(const VaristadScenarioRow& row) = 0;                              // 12
  virtual long InsertScenario(int index, const VaristadScenarioRow& row) = 0;                // 13
  virtual long SetScenario(int index, const VaristadScenarioRow& row) = 0;                   // 14
  /// Ascending; 0 and an empty vector when there are no scenarios.
  virtual long GetSelectedScenarios(std::vector<int>& indices) = 0;                     // 15
  virtual long RemoveScenario(int index) = 0;                                           // 16
  virtual long SetComputers(const znq_shared_array<VaristadComputer>& computers) = 0;  // 17
  /// -1 marks the scenario as not a Pareto point.
  virtual long SetParetoRank(int index, int rank) = 0;                                        // 18
  virtual long ShowParetoOnly(bool only) = 0;                                                 // 19
  virtual long SetTargetGoal(const VaristadGoalHeader& header) = 0;                           // 20
  virtual long RemoveAllScenarios() = 0;                                                      // 21
  virtual void BeginUpdate() = 0;                                                             // 22
  virtual void EndUpdate() = 0;                                                               // 23
  virtual long SetParameterValueText(int scenario, int parameter, const CZNQString& text) = 0;  // 24
  virtual long AddSummaryItem(const VaristadSummaryHeader& header) = 0;                         // 25
  virtual long SetSummaryItem(int index, const VaristadSummaryHeader& header) = 0;              // 26
  virtual long RemoveSummaryItem(int index) = 0;                                                // 27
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
  /// The values are the panel's error fractions, a missing one left unshown.
  int SetResponseValues(const znq_shared_array<boost::optional<double>>& values) override;
  int ClearRsmParameters() override;
  /// The panel hides its non-optimal rows.
  int ShowParetoOnly(bool flag) override;
  int SuspendRedraw() override;
  int RefreshRows() override;

 private:
  varistad::IZNQParametricStudyScenarioTable* m_target = nullptr;
};
