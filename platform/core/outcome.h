// How a calculation ended, and the two code spaces callers read it in: the finish code that
// the calculation object and the status log carry, and the host code that the study's
// completion handler turns into a scenario status.
#pragma once

#include <optional>
#include <string_view>

namespace platform::core {

/// Every way a calculation can end.
enum class Outcome {
  kSolved,
  kSolvedWarn,
  kStopped,
  kMeshFailed,
  kAbortedEarly,
  kDiverged,
  kRefused,
  kCrash,
  kOddCode,
};

/// All outcomes, for tables in tests and tools.
inline constexpr Outcome kAllOutcomes[] = {Outcome::kSolved,     Outcome::kSolvedWarn,   Outcome::kStopped,
                                           Outcome::kMeshFailed, Outcome::kAbortedEarly, Outcome::kDiverged,
                                           Outcome::kRefused,    Outcome::kCrash,        Outcome::kOddCode};

/// The outcome's name as the status log and the feed write it ("solved", "mesh-failed", ...).
constexpr std::string_view OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::kSolved:
      return "solved";
    case Outcome::kSolvedWarn:
      return "solved-warn";
    case Outcome::kStopped:
      return "stopped";
    case Outcome::kMeshFailed:
      return "mesh-failed";
    case Outcome::kAbortedEarly:
      return "aborted-early";
    case Outcome::kDiverged:
      return "diverged";
    case Outcome::kRefused:
      return "refused";
    case Outcome::kCrash:
      return "crash";
    case Outcome::kOddCode:
      return "odd-code";
  }
  return "crash";
}

/// The outcome of a name; empty for an unknown name.
constexpr std::optional<Outcome> OutcomeFromName(std::string_view name) {
  for (Outcome o : kAllOutcomes)
    if (OutcomeName(o) == name) return o;
  return std::nullopt;
}

/// The finish code (the solver's exit code; 2 for a crash, which leaves none of its own).
constexpr int FinishCode(Outcome o) {
  switch (o) {
    case Outcome::kSolved:
      return 0;
    case Outcome::kSolvedWarn:
      return 3;
    case Outcome::kStopped:
      return 5;
    case Outcome::kMeshFailed:
      return 1;
    case Outcome::kAbortedEarly:
      return 1;
    case Outcome::kDiverged:
      return 2;
    case Outcome::kRefused:
      return 7;
    case Outcome::kCrash:
      return 2;
    case Outcome::kOddCode:
      return 9;
  }
  return 2;
}

/// The host code the study's completion handler receives.
constexpr int HostCode(Outcome o) {
  switch (o) {
    case Outcome::kSolved:
      return 3;
    case Outcome::kSolvedWarn:
      return 12;
    case Outcome::kStopped:
      return 11;
    case Outcome::kMeshFailed:
      return 2;
    case Outcome::kAbortedEarly:
      return 0;
    case Outcome::kDiverged:
      return 10;
    case Outcome::kRefused:
      return 8;
    case Outcome::kCrash:
      return 10;
    case Outcome::kOddCode:
      return 42;
  }
  return 10;
}

/// Scenario status of a host code: 2 solved, 4 stopped, 5 aborted, 6 mesh failed, 7 refused,
/// 9 failed. Any code outside the known set is a failure (9), never "not calculated", so a
/// solver that reports nonsense cannot make a row restart for ever.
constexpr int ScenarioStatusFromHostCode(int host_code) {
  switch (host_code) {
    case 3:
    case 12:
      return 2;
    case 11:
      return 4;
    case 2:
      return 6;
    case 0:
      return 5;
    case 8:
      return 7;
    case 10:
      return 9;
    default:
      return 9;
  }
}

/// No calculation object: the finish code a caller reports when none could be made.
inline constexpr int kFinishNoCalculation = 4;

}  // namespace platform::core
