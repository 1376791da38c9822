// Finishing conditions from the calculation-control options record.
#include "standin/solver/finishing.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "options/record/convergence_options.h"
#include "options/record/finishing_view.h"
#include "platform/base/text.h"

namespace standin {
namespace {

// Six significant digits without trailing zeros, for the log texts: 2.50 becomes "2.5" and 1234567
// becomes "1.23457e+06".
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// Whole iterations that cover `x`, forgiving the last bits of a quotient or product that
// should be whole (1.1 s over steps of 0.1 s is 11 iterations, not 12).
double WholeIterations(double x) {
  if (!std::isfinite(x)) return x;
  // The allowance grows with the value above 1 and is 1e-9 below it. 11.000000000000002 drops just
  // under 11 and gives 11, while 11.2 still gives 12.
  return std::ceil(x - 1e-9 * std::max(1.0, std::abs(x)));
}

}  // namespace

std::filesystem::path OptionsRecordFile(const std::filesystem::path& folder, const std::string& stem) {
  return folder / (stem + ".cco");
}

FinishingConditions FinishingConditions::FromRecord(const stabivo::SConvergenceOptions& record,
                                                    const std::vector<std::string>& goal_uuids,
                                                    const RunScale& scale) {
  FinishingConditions c;
  const stabivo::FinishingView v = stabivo::ReadFinishingView(record);
  c.iteration_limit_ = v.iterationLimit;
  c.phys_limit_ = v.physTimeLimit;
  c.wall_limit_ = v.wallLimit;
  c.goals_ = v.goals;
  // The analysis interval in iterations; a physical-time size is converted with the step, a
  // size in travels with the run's iterations per travel.
  double size = v.intervalSize;
  // A size of 2 s with steps of 0.5 s gives 4 iterations. Without a positive step the size is
  // taken as iterations unchanged.
  if (v.intervalInPhysTime && scale.dt > 0) size = WholeIterations(size / scale.dt);
  if (v.intervalInTravels && scale.iterations_per_travel > 0) size = WholeIterations(size * scale.iterations_per_travel);
  // A size too large to count (infinite, or no number at all) takes the largest interval.
  if (std::isnan(size)) size = 1e6;
  // Clamped before the cast, since converting a double beyond the range of int is undefined. The
  // lower bound leaves at least two values to compare.
  c.interval_ = static_cast<int>(std::clamp(size, 2.0, 1e6));
  for (const auto& row : v.goalRows) {
    if (!row.checked) continue;
    // Stores the goal's position in `goal_uuids`, which must therefore have the order of the
    // histories given to Check. A checked row that matches no goal is dropped.
    for (std::size_t g = 0; g < goal_uuids.size(); ++g)
      if (stabivo::NormalisedGoalId(platform::FromUtf8(goal_uuids[g])) == row.id) c.criteria_.push_back({g, row.spread});
  }
  return c;
}

// An empty result has two meanings: with `error` untouched there is no file to open, with `error`
// set the file was there but could not be read.
std::optional<FinishingConditions> FinishingConditions::FromFile(const std::filesystem::path& file,
                                                                 const std::vector<std::string>& goal_uuids,
                                                                 const RunScale& scale, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  stabivo::SConvergenceOptions record;
  if (!stabivo::LoadConvergenceOptions(bytes.data(), bytes.size(), record)) {
    error = "the calculation-control options cannot be read; the run uses none";
    return std::nullopt;
  }
  return FromRecord(record, goal_uuids, scale);
}

// Tests goals, iterations, physical time and wall clock in that order, and the first condition met
// supplies the reason.
std::optional<FinishReason> FinishingConditions::Check(int iterations, double phys, double elapsed,
                                                      const std::vector<std::vector<double>>& history) const {
  if (goals_ && !criteria_.empty()) {
    bool all = true;
    for (const auto& c : criteria_) {
      const auto& h = c.goal < history.size() ? history[c.goal] : std::vector<double>{};
      // A goal needs a full interval of history before it can count, so convergence cannot be
      // reported earlier than iteration interval_ of this run.
      if (h.size() < static_cast<std::size_t>(interval_)) {
        all = false;
        break;
      }
      const auto [lo, hi] = std::minmax_element(h.end() - interval_, h.end());
      // Compares the range of the last interval_ values: 1.0, 1.2 and 1.1 span 0.2 and meet a
      // spread of 0.25. Written as a negated <= so that a NaN counts as not met.
      if (!(*hi - *lo <= c.spread)) {
        all = false;
        break;
      }
    }
    if (all)
      return FinishReason{"goals converged at iteration " + std::to_string(iterations) +
                              " (spread within criteria over " + std::to_string(interval_) + " iterations)",
                          log_code::kGoalsConverged};
  }
  if (iteration_limit_ && iterations >= *iteration_limit_)
    return FinishReason{"iteration limit " + std::to_string(*iteration_limit_) + " reached", log_code::kIterationLimit};
  if (phys_limit_ && phys >= *phys_limit_)
    return FinishReason{"physical time limit " + Number(*phys_limit_) + " s reached", log_code::kPhysTimeLimit};
  if (wall_limit_ && elapsed >= *wall_limit_)
    return FinishReason{"wall-clock limit " + Number(*wall_limit_) + " s reached", log_code::kTimeLimit};
  return std::nullopt;
}

}  // namespace standin
