#include "standin/solver/goal_progress.h"

#include <algorithm>
#include <cmath>

namespace standin {

namespace {
// The automatic criterion: a thousandth of the goal's mean, never below this floor, so that a
// goal settling at 0 can still meet it.
constexpr double kAutomaticShare = 1e-3;
constexpr double kAutomaticFloor = 1e-12;
}  // namespace

GoalFigures TrackGoal(const std::vector<double>& history, int first_iteration, int interval,
                      const GoalJudgement& judgement, const GoalFigures* previous) {
  GoalFigures f;
  if (history.empty()) return f;
  interval = std::max(interval, 1);
  const std::size_t n = std::min(history.size(), static_cast<std::size_t>(interval));
  const auto begin = history.end() - static_cast<std::ptrdiff_t>(n);
  bool finite = true;
  double sum = 0;
  f.minimum = *begin;
  f.maximum = *begin;
  for (auto it = begin; it != history.end(); ++it) {
    finite = finite && std::isfinite(*it);
    sum += *it;
    f.minimum = std::min(f.minimum, *it);
    f.maximum = std::max(f.maximum, *it);
  }
  f.averaged = sum / static_cast<double>(n);
  f.delta = f.maximum - f.minimum;
  // The interval's sampling began at its first step, counted from the run's first iteration.
  f.sample = first_iteration + static_cast<int>(history.size() - n);
  if (judgement.kind == GoalJudgement::Kind::kNotInUse) {
    f.status = goal_status::kNotInUse;
    return f;
  }
  f.criterion = judgement.kind == GoalJudgement::Kind::kRecord
                    ? judgement.spread
                    : std::max(kAutomaticShare * std::abs(f.averaged), kAutomaticFloor);
  if (!finite) {
    // A value without number leaves the interval without figures.
    f.delta = f.averaged = f.minimum = f.maximum = std::nan("");
    f.status = goal_status::kDiverging;
    return f;
  }
  if (history.size() < static_cast<std::size_t>(interval)) {
    // Still filling the interval: how far, within the sampling codes.
    const double share = static_cast<double>(history.size()) / interval;
    f.progress = kProgressSamplingFirst +
                 static_cast<int>(share * (kProgressSamplingLast - kProgressSamplingFirst));
    f.status = goal_status::kRunning;
    return f;
  }
  if (f.delta <= f.criterion) {
    f.progress = kProgressAchieved;
    f.status = goal_status::kConverged;
    return f;
  }
  f.progress = std::clamp(static_cast<int>(1000.0 * f.criterion / f.delta), 0, 999);
  const bool narrowing = !previous || previous->progress >= kProgressSamplingFirst || f.delta <= previous->delta;
  f.status = narrowing ? goal_status::kConverging : goal_status::kDiverging;
  return f;
}

GoalFigures FinalFigures(const GoalFigures& last, platform::core::Outcome outcome) {
  GoalFigures f = last;
  if (f.status == goal_status::kConverged || f.status == goal_status::kNotInUse) return f;
  using platform::core::Outcome;
  if (outcome == Outcome::kSolved || outcome == Outcome::kSolvedWarn)
    f.status = goal_status::kFinished;
  else if (outcome == Outcome::kStopped)
    f.status = goal_status::kStopped;
  return f;
}

Json FiguresJson(const GoalFigures& f) {
  return Json{{"progress", f.progress}, {"status", f.status},   {"criterion", f.criterion},
              {"delta", f.delta},       {"averaged", f.averaged}, {"minimum", f.minimum},
              {"maximum", f.maximum},   {"sample", f.sample}};
}

bool WatchedParameter::Take(double value) {
  if (std::isnan(value)) return false;
  if (!has_values) {
    has_values = true;
    min = max = value;
    return true;
  }
  if (value >= min && value <= max) return false;
  min = std::min(min, value);
  max = std::max(max, value);
  return true;
}

Json WatchedParameter::ToJson() const {
  Json e = {{"name", name}, {"unit", unit}, {"id", id}, {"selected", selected}};
  if (has_values) {
    e["min"] = min;
    e["max"] = max;
  }
  return e;
}

Json MinMaxEvent(const std::vector<WatchedParameter>& parameters) {
  Json list = Json::array();
  for (const auto& p : parameters) list.push_back(p.ToJson());
  return Json{{"type", "minmax"}, {"parameters", list}};
}

}  // namespace standin
