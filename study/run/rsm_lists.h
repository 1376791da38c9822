// The response-surface parameter list of a study and the per-scenario value list: the table
// makes one value list per scenario from the parameter list; the scenario fills, stores,
// resets and shows its values; the list answers which parameters play which part, keeps their
// observed ranges and checks the heat balance of the runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "study/model/rsm_parameter.h"

class CStudyLoader;
class CStudySaver;
class CZNQProjectSettings;

namespace rsm {

/// What one characterisation run gives the value list: an arm's quantity of kind 1, 2 or 3, the
/// net heat flow (sum of all arms' flows) and the heat input (sum of the positive flows).
class IRsmResultRequest {
 public:
  virtual ~IRsmResultRequest() = default;
  virtual double GetQuantity(const CZNQString& arm, ZNQ_RsmFeature kind) const = 0;
  virtual double GetNetHeatFlow() const = 0;
  virtual double GetHeatInput() const = 0;
};

/// What a scenario's response-surface values are evaluated from (the solved arms of its run):
/// for a reference arm and the arms of the through flow, the run's request. Making the request,
/// or asking it, throws when the results cannot answer for those arms.
class IRsmResultSource {
 public:
  virtual ~IRsmResultSource() = default;
  virtual std::unique_ptr<IRsmResultRequest> MakeRequest(const CZNQString& reference,
                                                         const std::vector<CZNQString>& arms) const = 0;
};

/// One scenario's values, one per response-surface parameter at the time it was made.
class CRsmValueList {
 public:
  std::vector<boost::shared_ptr<CRsmValue>> values;

  /// Child list "RsmValue" ("Solved", "Value" per entry); always true.
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const;
  /// Every value unsolved with value 0.
  void Reset();
  /// Fills every value whose parameter still exists from the run's results (state 1).
  void Evaluate(const IRsmResultRequest& request);
  /// The value of entry k when it exists and is not unsolved.
  boost::optional<double> GetValue(std::size_t k) const;
  /// Calls f for each value not of kind 5 (values whose parameter is gone included), in order.
  void ForEachShown(const std::function<void(const boost::shared_ptr<CRsmValue>&)>& f) const;
  /// The texts of the shown values, in order.
  znq_shared_array<VaristadGoalValue> GetRowItems() const;
  /// The shown values in display units (empty where unsolved or the parameter is gone).
  std::vector<boost::optional<double>> GetDisplayValues() const;
  /// Base-unit values of the solved entries of kinds 1 and 3, in order.
  std::vector<double> GetSolvedInputValues() const;
};

/// Reads "RsmValue" against the study's response-surface parameters read by the loader. Never
/// empty; the list is empty without those parameters, on a count mismatch or any unreadable
/// entry (never partly filled).
boost::shared_ptr<CRsmValueList> LoadRsmValueList(CStudyLoader& loader, const CZNQProjectSettings& node);

/// The study's response-surface parameters.
class CRsmParameterList {
 public:
  using Indices = std::vector<std::size_t>;
  using ValuesOf = std::function<std::vector<double>(std::size_t index)>;

  std::vector<boost::shared_ptr<CRsmParameter>> parameters;

  /// Appends p; an empty p is ignored.
  void Add(const boost::shared_ptr<CRsmParameter>& p);
  /// Replaces the child list "RsmParameters" of node by one node per parameter.
  void Save(CStudySaver& saver, CZNQProjectSettings& node) const;
  /// A value list with one unsolved value per parameter.
  boost::shared_ptr<CRsmValueList> CreateValues() const;

  std::vector<VaristadScenarioRsmDesc> GetRsmDescs() const;
  /// Descriptions of the parameters the scenario table shows (kind not 5).
  znq_shared_array<VaristadScenarioRsmDesc> GetShownRsmDescs() const;
  std::vector<boost::shared_ptr<CRsmParameter>> GetShownParameters() const;
  void ForEachShown(const std::function<void(const boost::shared_ptr<CRsmParameter>&)>& f) const;
  /// Kinds 1 and 3 (model inputs); kinds 2, 3 and 4 (model outputs).
  std::vector<boost::shared_ptr<CRsmParameter>> GetInputParameters() const;
  std::vector<boost::shared_ptr<CRsmParameter>> GetOutputParameters() const;
  /// The name at index; empty past the end.
  std::wstring GetName(std::size_t index) const;
  void GetKind1And3Indices(Indices& kind1, Indices& kind3) const;
  void GetInputAndKind2Indices(Indices& inputs, Indices& kind2) const;
  void GetInputAndKind4Indices(Indices& inputs, Indices& kind4) const;
  /// Input numbers (kinds 1 and 3 counted from 0), leaving out the kind-3 parameter at excluded.
  Indices GetInputPositions(std::size_t excluded) const;
  /// The first kind-1 parameter named as the one at index; -1 when none or index past the end.
  std::int64_t FindKind1ByName(std::size_t index) const;

  /// Each parameter's range from the solved values (the widest finite range when none).
  void UpdateRanges(const ValuesOf& valuesOf);
  /// True when some run's net heat flow exceeds the threshold's share of its heat input.
  bool HasHeatFlowImbalance(const ValuesOf& valuesOf) const;
  /// "QVD_CHARACTERIZE_NET_HEAT_FLOW_THRESHOLD" as a C number (0 when it is not one), else 0.005.
  static double GetNetHeatFlowThreshold();
};

/// Reads the child list "RsmParameters"; never empty (the list may be).
boost::shared_ptr<CRsmParameterList> LoadRsmParameters(CStudyLoader& loader, const CZNQProjectSettings& node);

}  // namespace rsm
