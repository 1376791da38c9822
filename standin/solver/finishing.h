// The finishing conditions of a calculation, taken from the project's calculation-control
// options record: the goals' convergence over the analysis interval, an iteration limit, a
// physical-time limit and a wall-clock limit. The solver asks after every iteration whether
// one of them ends the run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace stabivo {
struct SConvergenceOptions;
}

namespace standin {

/// Codes of the solver's log messages as the monitor's log names them (its table of message
/// texts by code).
namespace log_code {
inline constexpr int kMeshFinished = 2;
inline constexpr int kCalculationStarted = 4;
inline constexpr int kStoppedByUser = 7;
inline constexpr int kGoalsConverged = 10;
inline constexpr int kIterationLimit = 11;
inline constexpr int kTimeLimit = 12;
inline constexpr int kPhysTimeLimit = 14;
inline constexpr int kSolverError = 23;
}  // namespace log_code

/// Why a run ends: the text of its log message and the message's code.
struct FinishReason {
  std::string text;
  int code = 0;
};

/// The project's calculation-control options record: `<stem>.cco` in the project's folder.
std::filesystem::path OptionsRecordFile(const std::filesystem::path& folder, const std::string& stem);

/// One goal used as a criterion: its index among the model's goals and the spread it must
/// stay within over the analysis interval (base units).
struct GoalCriterion {
  std::size_t goal = 0;
  double spread = 0.0;
};

/// What one iteration of the run is worth on the other scales an analysis interval may be set
/// in: physical time (seconds) and travels (see IterationsPerTravel).
struct RunScale {
  double dt = 1.0;
  double iterations_per_travel = 1.0;
};

class FinishingConditions {
 public:
  /// Conditions from a record; `goal_uuids` are the model's goals in order, `scale` turns an
  /// interval in physical time or travels into iterations. Goal rows whose identifier names no
  /// model goal are left out.
  static FinishingConditions FromRecord(const stabivo::SConvergenceOptions& record,
                                        const std::vector<std::string>& goal_uuids, const RunScale& scale);
  /// Conditions from the record file; nothing when there is none. A file that is not a whole
  /// record gives nothing too, with `error` saying so.
  static std::optional<FinishingConditions> FromFile(const std::filesystem::path& file,
                                                     const std::vector<std::string>& goal_uuids,
                                                     const RunScale& scale, std::string& error);

  /// The reason the run ends after `iterations` iterations at physical time `phys` with
  /// `elapsed` wall-clock seconds and the goals' histories so far; nothing to go on.
  std::optional<FinishReason> Check(int iterations, double phys, double elapsed,
                                   const std::vector<std::vector<double>>& history) const;

  /// The iteration limit, when one is set.
  std::optional<int> iteration_limit() const { return iteration_limit_; }
  /// The analysis interval in iterations (at least 2) and the goal criteria.
  int interval() const { return interval_; }
  const std::vector<GoalCriterion>& criteria() const { return criteria_; }

 private:
  std::optional<int> iteration_limit_;
  std::optional<double> phys_limit_;
  std::optional<double> wall_limit_;
  bool goals_ = false;
  int interval_ = 20;
  std::vector<GoalCriterion> criteria_;
};

}  // namespace standin
