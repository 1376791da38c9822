// The files a finished (or stopped) calculation leaves in its project folder: the state files
// "r_NNNNN.cpt", the fields "<stem>.fld" and "<stem>.cfld", "project_results.xml",
// "Goals.DAT/<goal>.txt" and "calculation_status.log". Each is written to a temporary name
// and renamed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/guid.h"
#include "platform/core/outcome.h"
#include "standin/solver/standin_model.h"

namespace standin {

/// One goal's history and the average written to the results, in the base unit of its unit
/// kind (0: a plain number).
struct GoalResult {
  std::string name;
  std::string uuid;
  std::vector<int> steps;
  std::vector<double> phys;
  std::vector<double> values;
  double average = 0;
  int kind = 0;
};

/// A state file found in a folder: its step and the values it carries.
struct SavedState {
  int step = 0;
  Json values;
  std::filesystem::path path;
};

/// The step a state file's name carries ("r_" five digits ".cpt"); empty for any other name.
std::optional<int> StateFileStep(std::string_view name);

/// Block ids of the stand-in's state files beside the identity and settings blocks.
inline constexpr int kValuesBlockId = 9001;

/// Writes the result files of one calculation.
class ResultWriter {
 public:
  ResultWriter(std::filesystem::path folder, const GUID& calculation)
      : folder_(std::move(folder)), guid_(calculation) {}

  /// "calculation_status.log": the finish code and the outcome's name.
  bool WriteStatus(platform::core::Outcome outcome) const;
  /// "r_%05d.cpt" for `step`: identity (calculation, fresh state id), settings (block 102 for
  /// the initial state, else 508) and the values block.
  bool WriteState(int step, double time, const Json& values, bool initial);
  /// "<stem>.fld" (identity of the last state, the ".cfld" id, settings) and "<stem>.cfld";
  /// `truncated` cuts the ".fld" in half (the bad-results fault).
  bool WriteFields(const std::string& stem, int step, double time, bool truncated);
  /// "project_results.xml" with each goal's average and its unit kind ("Units", when it has
  /// one) and, when given, the arms' states; `malformed` writes broken XML.
  bool WriteProjectResults(const std::vector<GoalResult>& goals, bool malformed,
                           const ArmNetwork* arms = nullptr) const;
  /// "Goals.DAT/<goal>.txt": iteration, physical time and value, tab-separated.
  bool WriteGoalsDat(const std::vector<GoalResult>& goals) const;

  /// The state file with the highest step in `folder` that can be read; empty when none.
  static std::optional<SavedState> LastState(const std::filesystem::path& folder);
  /// A goal name made safe as a file name.
  static std::string FileNameOf(const std::string& goal);

 private:
  std::filesystem::path folder_;
  GUID guid_;
  GUID last_state_{};
};

}  // namespace standin
