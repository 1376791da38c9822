// The study's scenario table as the response-surface code reads it: the characterisation view
// (the table's own response-surface parameters and each row's values), the design view (the
// numeric parameter columns as inputs and the goals as responses, for studies that vary
// parameters directly) and the optimiser's view of columns and rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "study/rsm/rsm_creation.h"
#include "study/rsm/zor_optimization.h"
#include "study/run/scenario_table.h"

namespace rsm::adapters {

/// The table's response-surface parameter list and each row's value list. The characterisation
/// surface is the table's own response surface: the one the study saves and the panel shows,
/// emptied whenever a study run changes rows or outputs.
class ScenarioTableAdapter : public ScenarioTable {
 public:
  /// The table must outlive the adapter.
  explicit ScenarioTableAdapter(CScenarioTable& table);
  const std::vector<boost::shared_ptr<CRsmParameter>>& RsmParameters() const override;
  std::size_t ScenarioCount() const override;
  boost::optional<double> RsmValue(std::size_t row, std::size_t index) const override;
  fmu::proj::ResponseSurface& Surface() override;

 private:
  CScenarioTable& table_;
};

/// A study that varies its parameters directly, seen as response-surface parameters: one per
/// numeric parameter column (the inputs, "Name (item)") followed by one per goal (the responses),
/// with the column's units. They are no characterisation quantities, so their kind is 0 and their
/// display names carry no feature name. Values are in display units, as the optimiser takes
/// them; a goal value counts only when it came from a solver run (state 1). The parameters are
/// made when the adapter is made; each input's range is the span of its values over the rows
/// solved at that time.
class DesignResponseTable : public ScenarioTable {
 public:
  /// The table must outlive the adapter.
  explicit DesignResponseTable(CScenarioTable& table);
  const std::vector<boost::shared_ptr<CRsmParameter>>& RsmParameters() const override { return params_; }
  std::size_t ScenarioCount() const override;
  boost::optional<double> RsmValue(std::size_t row, std::size_t index) const override;
  fmu::proj::ResponseSurface& Surface() override { return surface_; }

  /// Indexes of the inputs (parameter columns) and of the responses (goals) in RsmParameters().
  const std::vector<std::uint64_t>& InputIndexes() const { return inputs_; }
  const std::vector<std::uint64_t>& ResponseIndexes() const { return responses_; }
  /// The table column of input k.
  int ParameterColumn(std::size_t k) const { return columns_.at(k); }
  /// True for a row whose run ended solved.
  bool IsSolvedRow(std::size_t row) const;

 private:
  CScenarioTable& table_;
  std::vector<boost::shared_ptr<CRsmParameter>> params_;
  std::vector<std::uint64_t> inputs_, responses_;
  std::vector<int> columns_;
  fmu::proj::ResponseSurface surface_;
};

/// The columns and rows of the table as the optimiser wrapper reads and extends them. Columns are
/// taken when the adapter is made; rows are read afresh on every call of Scenarios().
class StudyTableAdapter : public StudyTable {
 public:
  /// The table must outlive the adapter.
  explicit StudyTableAdapter(CScenarioTable& table);
  const std::vector<StudyParameterColumn>& Parameters() const override { return columns_; }
  std::size_t GoalCount() const override;
  /// Every row: status, parameter values in base units (NaN for a value that is not a number),
  /// goal values in display units where a value is present, and the Pareto flag.
  const std::vector<StudyScenario>& Scenarios() const override;
  double GoalToBase(std::size_t goal, double display) const override;
  /// Adds a row made by the table from the parameter values, with the goal values given (base
  /// units) and the Pareto flag; a row the view refuses is not added.
  void InsertScenario(std::size_t row, StudyScenario scenario) override;
  void AddScenario(StudyScenario scenario) override;

 private:
  ScenarioPtr MakeScenario(const StudyScenario& s);
  CScenarioTable& table_;
  std::vector<StudyParameterColumn> columns_;
  mutable std::vector<StudyScenario> rows_;
};

}  // namespace rsm::adapters
