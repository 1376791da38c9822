/*
 * Turns a goal's values, one per solver step, into the figures, progress and status shown by the
 * monitor, and prepares the display units and JSON objects that go with them. A GoalWindow takes
 * each value in and is then asked for figures. The judgement passed in picks the criterion, and
 * the previous step's figures decide between converging and diverging, so the caller has to keep
 * them. FinalFigures settles the status once the run has an outcome.
 */
#include "standin/solver/goal_progress.h"

#include <algorithm>
#include <cmath>

#include "platform/base/text.h"
#include "platform/units/units_converter.h"

namespace standin {

namespace {
// The automatic criterion: a thousandth of the goal's mean, never below this floor, so that a
// goal settling at 0 can still meet it.
constexpr double kAutomaticShare = 1e-3;
constexpr double kAutomaticFloor = 1e-12;
}  // namespace

// The unit system goes in first and the symbols of single kinds are laid over it. Entries that are
// missing or of the wrong type are passed over without a report. Digits count only for a kind that
// also has a display symbol.
boost::shared_ptr<IZNQUIUnitsConverterExt> MakeDocumentUnits(const Json& units) {
  auto converter = znq_units::MakeUnitsConverter();
  if (!units.is_object()) return converter;
  auto& c = *converter;
  if (const auto system = units.find("system"); system != units.end() && system->is_string())
    c.SetUnitSystem(platform::FromUtf8(system->get<std::string>()).c_str());
  const auto digits = units.find("digits");
  if (const auto display = units.find("display"); display != units.end() && display->is_object())
    for (const auto& [key, symbol] : display->items()) {
      if (!symbol.is_string()) continue;
      int kind = 0, count = -1;
      try {
        kind = std::stoi(key);
      } catch (const std::exception&) {
        continue;
      }
      if (digits != units.end() && digits->is_object())
        if (const auto d = digits->find(key); d != digits->end() && d->is_number_integer()) count = d->get<int>();
      c.SetUnit(kind, platform::FromUtf8(symbol.get<std::string>()).c_str(), count);
    }
  return converter;
}

DisplayUnits::DisplayUnits(const Json& units) : units_(MakeDocumentUnits(units)) {}

GoalDisplay DisplayUnits::Of(int kind) const {
  GoalDisplay d;
  const auto& c = *units_;
  // Converting 0 and 1 is enough to find an affine map: the image of 0 is the offset and the
  // distance between the images is the scale. Kelvin to degrees Celsius gives -273.15 and -272.15,
  // so offset -273.15 and scale 1. If either conversion fails, the identity map without text is
  // returned.
  double zero = 0, one = 1;
  bool converted_zero = false, converted_one = false;
  if (c.ToDisplay(kind, zero, converted_zero) != znq_units::result_ok ||
      c.ToDisplay(kind, one, converted_one) != znq_units::result_ok || !converted_zero || !converted_one)
    return d;
  const double scale = one - zero;
  // Only a map that keeps the order of values is one the monitor's extremes can go through.
  if (!std::isfinite(scale) || !(scale > 0) || !std::isfinite(zero)) return d;
  d.scale = scale;
  d.offset = zero;
  CZNQString text;
  if (c.UnitsText(kind, text) == znq_units::result_ok) d.unit_text = platform::ToUtf8(text.str());
  return d;
}

Json GoalAnnouncement(const std::string& uuid, const std::string& name, int kind,
                      const GoalDisplay& display) {
  return Json{{"id", uuid},
              {"name", name},
              {"unit", kind},
              {"unitText", display.unit_text},
              {"scale", display.scale},
              {"offset", display.offset}};
}

double IterationsPerTravel(std::int64_t cells) {
  return std::max(1.0, std::round(std::cbrt(static_cast<double>(std::max<std::int64_t>(cells, 0)))));
}

// An interval below 1 is raised to 1, as Figures divides by it.
GoalWindow::GoalWindow(int first_iteration, int interval)
    : first_iteration_(first_iteration), interval_(std::max(interval, 1)) {}

void GoalWindow::Take(double value) {
  const std::size_t index = taken_++;
  values_.push_back(value);
  if (!std::isfinite(value)) {
    ++non_finite_;
  } else {
    sum_ += value;
    while (!low_.empty() && low_.back().second >= value) low_.pop_back();
    // Earlier values that are not below the new one leave the window sooner and can never be its
    // minimum again, so they were dropped. low_ thus rises from front to back with the minimum in
    // front, and high_ mirrors it. After 5, 7, 6 low_ holds 5, 6 and high_ holds 7, 6.
    low_.emplace_back(index, value);
    while (!high_.empty() && high_.back().second <= value) high_.pop_back();
    high_.emplace_back(index, value);
  }
  if (values_.size() > static_cast<std::size_t>(interval_)) {
    const double out = values_.front();
    values_.pop_front();
    if (!std::isfinite(out))
      --non_finite_;
    else
      sum_ -= out;
    const std::size_t first = taken_ - values_.size();
    while (!low_.empty() && low_.front().first < first) low_.pop_front();
    while (!high_.empty() && high_.front().first < first) high_.pop_front();
  }
  // The running sum is made anew once per interval, so that rounding does not build up.
  if (++since_sum_ >= static_cast<std::size_t>(interval_)) {
    since_sum_ = 0;
    sum_ = 0;
    for (double v : values_)
      if (std::isfinite(v)) sum_ += v;
  }
}

// The order of the cases matters: a goal not in use is never judged, a non-finite value outranks
// the sampling stage, and only a full, finite window is compared with the criterion.
GoalFigures GoalWindow::Figures(const GoalJudgement& judgement, const GoalFigures* previous) const {
  GoalFigures f;
  if (values_.empty()) return f;
  const bool finite = non_finite_ == 0;
  if (finite) {
    f.averaged = sum_ / static_cast<double>(values_.size());
    f.minimum = low_.front().second;
    f.maximum = high_.front().second;
    f.delta = f.maximum - f.minimum;
  } else {
    // A value without number leaves the interval without figures.
    f.delta = f.averaged = f.minimum = f.maximum = std::nan("");
  }
  // The interval's sampling began at its first step, counted from the run's first iteration.
  f.sample = first_iteration_ + static_cast<int>(taken_ - values_.size());
  if (judgement.kind == GoalJudgement::Kind::kNotInUse) {
    f.status = goal_status::kNotInUse;
    return f;
  }
  f.criterion = judgement.kind == GoalJudgement::Kind::kRecord
                    ? judgement.spread
                    : std::max(kAutomaticShare * std::abs(f.averaged), kAutomaticFloor);
  if (!finite) {
    f.status = goal_status::kDiverging;
    return f;
  }
  if (taken_ < static_cast<std::size_t>(interval_)) {
    // Still filling the interval: how far, within the sampling codes.
    const double share = static_cast<double>(taken_) / interval_;
    // With 5 of 20 values taken the share is 0.25 and the code 2000; 5000 itself is not reached,
    // as the share stays below 1.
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
  // A criterion of 1 against a spread of 4 gives 250. The cap of 999 keeps an unmet goal out of
  // the sampling codes.
  f.progress = std::clamp(static_cast<int>(1000.0 * f.criterion / f.delta), 0, 999);
  // A previous code of 1000 or more means sampling or an achieved criterion; its spread is not
  // compared, and the goal starts out as converging.
  const bool narrowing = !previous || previous->progress >= kProgressSamplingFirst || f.delta <= previous->delta;
  f.status = narrowing ? goal_status::kConverging : goal_status::kDiverging;
  return f;
}

GoalFigures TrackGoal(const std::vector<double>& history, int first_iteration, int interval,
                      const GoalJudgement& judgement, const GoalFigures* previous) {
  GoalWindow window(first_iteration, interval);
  for (double v : history) window.Take(v);
  return window.Figures(judgement, previous);
}

GoalFigures FinalFigures(const GoalFigures& last, platform::core::Outcome outcome) {
  GoalFigures f = last;
  if (f.status == goal_status::kConverged || f.status == goal_status::kNotInUse) return f;
  using platform::core::Outcome;
  // Outcomes other than these leave the last status as it was, so a goal last seen diverging still
  // says so.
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
  // Without a value the keys are left out, so that a reader can tell no data from extremes of 0.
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
