// Response-surface creation over a study's scenarios: one fit per request (which response-surface
// parameters are design parameters, which are responses, which scenario rows take part), the
// display names of response-surface parameters and the FMU variable records made from them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "study/model/rsm_parameter.h"
#include "study/rsm/fmu_records.h"

namespace ZOR {
class CMOOptimizer;
}

namespace rsm {

/// The scenario table as response-surface creation and the characterisation read it: the
/// response-surface parameters of the study, the value of every parameter in every scenario and
/// the study's characterisation surface.
class ScenarioTable {
 public:
  virtual ~ScenarioTable() = default;
  /// The study's response-surface parameters in list order.
  virtual const std::vector<boost::shared_ptr<CRsmParameter>>& RsmParameters() const = 0;
  /// Number of scenario rows.
  virtual std::size_t ScenarioCount() const = 0;
  /// The solved value of parameter index in scenario row; empty when absent or unsolved.
  virtual boost::optional<double> RsmValue(std::size_t row, std::size_t index) const = 0;
  /// The study's characterisation surface (never null).
  virtual fmu::proj::ResponseSurface& Surface() = 0;
};

/// One fit: its model file, design and response parameters (indexes into the parameter list) and
/// an optional filter on scenario rows.
struct RsmRequest {
  std::wstring modelFilePath;
  std::vector<std::uint64_t> designIndexes;
  std::vector<std::uint64_t> responseIndexes;
  std::function<bool(std::size_t row)> filter;  ///< empty: every row
};

/// The result of one fit.
struct RsmOutcome {
  int code = 0;  ///< 0 fitted; 1 a missing value or a refused fit; 2 and 3 as the response surface answers
  std::vector<double> errors;
  std::string modelText;
  std::optional<std::vector<std::uint64_t>> usedRows;  ///< present when the request had a filter
};

/// Display name: feature name of the kind, " (name)" when the name is not empty, " [units]" or " [ ]".
std::wstring RsmDisplayName(const CRsmParameter& parameter);

/// One FMU input per parameter, in order (value references 0 until the export assigns them).
std::vector<fmu::InputVariable> MakeFmuInputs(const std::vector<boost::shared_ptr<CRsmParameter>>& params);
/// One FMU output per parameter, in order.
std::vector<fmu::OutputVariable> MakeFmuOutputs(const std::vector<boost::shared_ptr<CRsmParameter>>& params);

// Index lists of a parameter list (kinds of ZNQ_RsmFeature).
/// Kinds 1 and 3 (the inputs), and the kind-2 indexes.
void SplitInputsAndPressureDrops(const std::vector<boost::shared_ptr<CRsmParameter>>& params,
                                 std::vector<std::uint64_t>& inputs, std::vector<std::uint64_t>& pressureDrops);
/// Kinds 1 and 3 (the inputs), and the kind-4 indexes.
void SplitInputsAndNetHeatFlow(const std::vector<boost::shared_ptr<CRsmParameter>>& params,
                               std::vector<std::uint64_t>& inputs, std::vector<std::uint64_t>& netHeatFlows);
/// Kind-1 indexes and kind-3 indexes.
void SplitMassFlowAndEnthalpy(const std::vector<boost::shared_ptr<CRsmParameter>>& params,
                              std::vector<std::uint64_t>& massFlows, std::vector<std::uint64_t>& enthalpies);
/// Positions in the input vector of every input except the given parameter.
std::vector<std::uint64_t> GetInputPositions(const std::vector<boost::shared_ptr<CRsmParameter>>& params,
                                             std::size_t index);
/// The first kind-1 parameter with the given parameter's name; -1 when none.
long FindMassFlowOfArm(const std::vector<boost::shared_ptr<CRsmParameter>>& params, std::size_t index);

}  // namespace rsm

namespace fmu::zor {

/// Fits one response surface over the table's scenarios with the caller's optimiser. Never throws.
rsm::RsmOutcome CreateRsm(const rsm::RsmRequest& request, const rsm::ScenarioTable& table,
                          ZOR::CMOOptimizer& optimizer);

}  // namespace fmu::zor
