// The response-surface parameter list of a study and the per-scenario value list: the table
// makes one value list per scenario from the parameter list; the scenario stores, resets and
// shows its values.
#pragma once

#include <cstddef>
#include <vector>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "study/model/rsm_parameter.h"

class CStudyLoader;
class CStudySaver;
class CZNQProjectSettings;

namespace rsm {

/// One scenario's values, one per response-surface parameter at the time it was made.
class CRsmValueList {
 public:
  std::vector<boost::shared_ptr<CRsmValue>> values;

  /// Child list "RsmValue" ("Solved", "Value" per entry); always true.
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const;
  /// Every value unsolved with value 0.
  void Reset();
  /// The value of entry k when it exists and is not unsolved.
  boost::optional<double> GetValue(std::size_t k) const;
  /// The texts of the shown values (parameters other than kind 5), in order.
  znq_shared_array<VaristadGoalValue> GetRowItems() const;
};

/// Reads "RsmValue"; never empty (an absent key gives an empty list).
boost::shared_ptr<CRsmValueList> LoadRsmValueList(CStudyLoader& loader, const CZNQProjectSettings& node);

/// The study's response-surface parameters.
class CRsmParameterList {
 public:
  std::vector<boost::shared_ptr<CRsmParameter>> parameters;
  /// A value list with one unsolved value per parameter.
  boost::shared_ptr<CRsmValueList> CreateValues() const;
};

}  // namespace rsm
