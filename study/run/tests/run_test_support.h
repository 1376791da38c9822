// Shared helpers of the study-run tests: a small study (parameters, goals, summary items),
// a recording scenario-table view whose answers a test scripts, and a temporary folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/numeric_parameter.h"
#include "study/run/scenario_table.h"

namespace run_test {

/// A real numeric length parameter named name, value value.
boost::shared_ptr<CNumericParameter> Parameter(const wchar_t* name, double value = 1.0);
/// A goal with identity "{G-name}".
boost::shared_ptr<CGoal> Goal(const wchar_t* name);
boost::shared_ptr<CResultSummaryItem> SummaryItem(const wchar_t* name, const wchar_t* tag);

/// Records every call as "Op(args)" and answers from a script: refuse[op] is returned once per
/// entry of its list, then 0.
class RecordingView : public IZNQParametricStudyScenarioTable, public IUIProvider {
 public:
  std::vector<std::string> calls;
  std::map<std::string, std::vector<int>> answers;
  std::vector<ScenarioRow> rows;
  bool attached = true;
  /// Rows whose column counts do not match the view's columns are refused with 11.
  int parameterColumns = 0, goalColumns = 0, summaryColumns = 0;

  IZNQParametricStudyScenarioTable* GetScenarioTableView() override { return attached ? this : nullptr; }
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
  int SetRsmParameters(const znq_shared_array<VaristadScenarioRsmDesc>& descs) override;
  int ClearRsmParameters() override;

  /// Number of recorded calls whose text starts with prefix.
  int Count(const std::string& prefix) const;

 private:
  int Answer(const std::string& op, const std::string& call);
  bool Matches(const ScenarioRow& row) const;
};

/// A folder of its own for one test, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

/// The whole content of a file.
std::string ReadFile(const std::filesystem::path& file);
/// Writes text as the whole content of a file, byte for byte.
void WriteFile(const std::filesystem::path& file, const std::string& text);

/// The units converter the tests' numbers share.
UnitsConverterPtr Units();

/// A new row of `table` whose numeric parameters take `values` in column order; not added yet.
ScenarioPtr NewRow(CScenarioTable& table, const std::vector<double>& values);
/// Adds a design row of `values` that runs on one core, so that several rows share a computer.
void AddDesignRow(CScenarioTable& table, const std::vector<double>& values);

/// Goal optimisation set up on `table`: `p` varies on [lo, hi] in two steps and `goal` is the
/// target, aimed at the constant 2 to within 1e-9. False when the range is refused.
bool AimGoalAtTwo(CScenarioTable& table, const boost::shared_ptr<CNumericParameter>& p,
                  const boost::shared_ptr<CGoal>& goal, double lo, double hi);
/// The trials of p^3 = 2 on [0.5, 2] by false position, as the fixture file holds them.
std::vector<double> FalsePositionTrials();

}  // namespace run_test
