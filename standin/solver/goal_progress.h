// What the solver reports of each goal while it runs, for the monitor's goal table and its
// minimum/maximum list: the goal's figures over the analysis interval (spread, mean, extremes),
// its progress towards its criterion and its status; and the extremes of the watched
// parameters over the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/core/outcome.h"
#include "standin/solver/standin_model.h"

class IZNQUIUnitsConverterExt;

namespace standin {

/// The iterations of one travel: the flow takes about one cell per iteration to cross the mesh,
/// so a travel is the cube root of the cell count, rounded, and at least one iteration. The
/// feed's "travels", the chart size in travels and an analysis interval set in travels all
/// count by it.
double IterationsPerTravel(std::int64_t cells);

/// How a goal's values show to the user: the display unit's symbol of its unit kind and the
/// affine map from base units, display = base × scale + offset (a spread scales only).
struct GoalDisplay {
  std::string unit_text;
  double scale = 1.0, offset = 0.0;
};

/// A units converter set to a document's "units" object ("system", then the "display" symbol
/// and "digits" of each unit kind named there); a symbol the kind does not have keeps the
/// system's unit.
boost::shared_ptr<IZNQUIUnitsConverterExt> MakeDocumentUnits(const Json& units);

/// The display units of a document: its "units" object ("system", "display" symbols and
/// "digits" by unit kind), answering per unit kind. Kinds without a unit, or unknown, show as
/// base numbers without text; a display unit the converter does not know keeps the system's.
class DisplayUnits {
 public:
  explicit DisplayUnits(const Json& units);
  GoalDisplay Of(int kind) const;

 private:
  boost::shared_ptr<IZNQUIUnitsConverterExt> units_;
};

/// The feed's object of one goal as the "start" event announces it: identifier, name, unit
/// kind and its display ("unitText", "scale", "offset").
Json GoalAnnouncement(const std::string& uuid, const std::string& name, int kind, const GoalDisplay& display);

/// Goal status codes as the monitor shows them.
namespace goal_status {
inline constexpr int kNotStarted = 0;
inline constexpr int kRunning = 1;
inline constexpr int kConverging = 2;
inline constexpr int kConverged = 3;
inline constexpr int kDiverging = 4;
inline constexpr int kNotInUse = 6;
inline constexpr int kFinished = 8;
inline constexpr int kStopped = 9;
}  // namespace goal_status

/// Progress codes: below 1000 a tenth of a percent of the way to the criterion; 1000 to 5000
/// while the analysis interval is still being sampled; 10000 once the criterion is met.
inline constexpr int kProgressSamplingFirst = 1000;
inline constexpr int kProgressSamplingLast = 5000;
inline constexpr int kProgressAchieved = 10000;

/// One goal's figures after a step.
struct GoalFigures {
  int progress = 0;
  int status = goal_status::kNotStarted;
  double criterion = 0, delta = 0, averaged = 0, minimum = 0, maximum = 0;
  /// The iteration at which the sampling of the analysis interval began; 0 when none.
  int sample = 0;
};

/// How a goal is judged: by the record's spread, automatically (a thousandth of its mean, when
/// the record names no goal criteria), or not at all (the record names others).
struct GoalJudgement {
  enum class Kind { kRecord, kAutomatic, kNotInUse } kind = Kind::kAutomatic;
  double spread = 0;
};

/// One goal's last `interval` values, taken in one step at a time: each step costs the same
/// however long the interval (running sum, extremes kept in monotonic queues).
class GoalWindow {
 public:
  /// `first_iteration`: the iteration of the first value taken.
  GoalWindow(int first_iteration, int interval);
  void Take(double value);
  /// The figures over the window; `previous` (may be null) tells converging from diverging.
  GoalFigures Figures(const GoalJudgement& judgement, const GoalFigures* previous) const;

 private:
  int first_iteration_, interval_;
  std::size_t taken_ = 0;
  std::deque<double> values_;
  std::deque<std::pair<std::size_t, double>> low_, high_;  // (index, value), finite values only
  double sum_ = 0;
  std::size_t non_finite_ = 0;
  std::size_t since_sum_ = 0;
};

/// The goal's figures from its values so far (one per step, the first at `first_iteration`)
/// over the last `interval` steps; `previous` (may be null) tells converging from diverging.
GoalFigures TrackGoal(const std::vector<double>& history, int first_iteration, int interval,
                      const GoalJudgement& judgement, const GoalFigures* previous);

/// The figures once the run ended with `outcome`: a goal that met its criterion stays
/// converged, one not in use stays so; the others are finished or stopped.
GoalFigures FinalFigures(const GoalFigures& last, platform::core::Outcome outcome);

/// The feed's object of one goal's figures.
Json FiguresJson(const GoalFigures& figures);

/// One watched parameter of the minimum/maximum list and its extremes over the run so far.
struct WatchedParameter {
  std::string name;
  int unit = 0;
  int id = 0;
  bool selected = true;
  bool has_values = false;
  double min = 0, max = 0;
  /// Takes in a value; true when the extremes changed (NaN changes nothing).
  bool Take(double value);
  /// The parameter as the feed's "minmax" event names it.
  Json ToJson() const;
};

/// The feed's "minmax" event of every watched parameter at once, so that the monitor learns the
/// whole list in one notice.
Json MinMaxEvent(const std::vector<WatchedParameter>& parameters);

}  // namespace standin
