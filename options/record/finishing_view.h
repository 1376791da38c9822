// What a record says about how a calculation ends, in plain terms: the reader the solver and
// the solver monitor share, so both see the same conditions in the same record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace stabivo {

struct SConvergenceOptions;

/// One goal row of the record as a finishing criterion.
struct FinishingGoal {
  std::string id;      ///< the goal's identifier, braces removed, upper case
  std::wstring name;   ///< the name shown in the dialog
  bool checked = false;  ///< whether the goal counts as a criterion
  double spread = 0.0;   ///< the spread it must stay within over the interval (base units, >= 0)
};

struct FinishingView {
  bool goals = false;                  ///< goal convergence ends the run
  std::optional<int> iterationLimit;   ///< iterations, when the limit is on
  std::optional<double> physTimeLimit;  ///< seconds of physical time, when on
  std::optional<double> wallLimit;      ///< wall-clock seconds, when on
  double intervalSize = 20.0;           ///< the analysis interval's size (> 0)
  bool intervalInPhysTime = false;      ///< the size is physical time, not iterations
  bool intervalInTravels = false;       ///< the size is travels (mesh crossings), not iterations
  std::vector<FinishingGoal> goalRows;  ///< every goal row, checked or not, in record order
};

/// The view of a record.
FinishingView ReadFinishingView(const SConvergenceOptions& record);
/// The view of a record's bytes; nothing when they are not one whole record.
std::optional<FinishingView> ReadFinishingView(const char* data, std::size_t size);
/// A goal identifier as the view keeps it (braces removed, upper case).
std::string NormalisedGoalId(const std::wstring& id);

}  // namespace stabivo
