// The search: Latin hypercube first, then designs bred from the non-dominated ones.
#include <algorithm>
#include <cmath>

#include "platform/vantor/internal/engine_state.h"

namespace vantor_internal {
namespace {

// Keeps the top 53 bits, as many as a double holds exactly, giving a value from 0 up to but not
// including 1. Callers rely on that upper bound when they scale the result to an index.
double Uniform(Engine& e) { return static_cast<double>(e.random() >> 11) * 0x1.0p-53; }

double Normal(Engine& e) {
  // Box-Muller transform of two uniform draws; the lower bound on u1 keeps the logarithm finite
  // when the draw is 0.
  const double u1 = std::max(Uniform(e), 1e-300), u2 = Uniform(e);
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

}  // namespace

int SetSize(const Engine& e, const Variable& v) {
  const auto it = e.sets.find(v.set);
  return it == e.sets.end() ? 0 : static_cast<int>(it->second.values.size());
}

// Continuous values on their grid; discrete values as indexes.
double Snap(const Engine& e, const Variable& v, double x) {
  if (!v.continuous) {
    const int n = SetSize(e, v);
    // An empty or unknown set gives index 0, which InRange then refuses.
    return std::clamp(std::round(x), 0.0, static_cast<double>(std::max(n - 1, 0)));
  }
  if (v.max <= v.min) return v.min;
  // The resolution counts grid points, both ends included: 0 to 10 with resolution 5 has step 2.5,
  // so x = 6 gives k = 2 and the value 5.
  const double step = (v.max - v.min) / (v.resolution - 1);
  const double k = std::clamp(std::round((x - v.min) / step), 0.0, static_cast<double>(v.resolution - 1));
  // Returns the upper limit itself, since min + k * step may miss it by a rounding error.
  return k == v.resolution - 1 ? v.max : v.min + k * step;
}

bool InRange(const Engine& e, const Variable& v, double x) {
  if (!std::isfinite(x)) return false;
  if (v.continuous) {
    // The slack absorbs rounding in values that come from outside the grid; limits 0 and 1000
    // allow 1e-6 beyond either end.
    const double slack = 1e-9 * std::max({1.0, std::fabs(v.min), std::fabs(v.max)});
    return x >= v.min - slack && x <= v.max + slack;
  }
  return x >= 0 && x < SetSize(e, v) && x == std::floor(x);
}

bool Known(const Engine& e, const std::vector<double>& values) {
  // Compares exactly, which works for snapped values because Snap gives the same double for the
  // same grid point.
  for (const auto& d : e.designs)
    if (d.values == values) return true;
  return false;
}

// Latin hypercube: each variable's range cut into n strata, one design per stratum, shuffled.
std::vector<std::vector<double>> LatinHypercube(Engine& e, int n) {
  std::vector<std::vector<double>> out(n, std::vector<double>(e.variables.size()));
  for (std::size_t j = 0; j < e.variables.size(); ++j) {
    const Variable& v = e.parameters[e.variables[j]];
    std::vector<int> strata(n);
    for (int i = 0; i < n; ++i) strata[i] = i;
    // Fisher-Yates shuffle, done anew for each variable so that the strata of different variables
    // pair up at random.
    for (int i = n - 1; i > 0; --i) std::swap(strata[i], strata[static_cast<int>(Uniform(e) * (i + 1))]);
    for (int i = 0; i < n; ++i) {
      // A random point inside the stratum: with n = 4, stratum 2 and a draw of 0.5, u is 0.625.
      const double u = (strata[i] + Uniform(e)) / n;
      // Discrete indexes are spread over -0.5 to size - 0.5 so that rounding gives each index an
      // equal share; for three values, u = 0.625 becomes 1.375 and then index 1.
      const double x = v.continuous ? v.min + u * (v.max - v.min) : u * SetSize(e, v) - 0.5;
      out[i][j] = Snap(e, v, x);
    }
  }
  return out;
}

std::vector<double> RandomDesign(Engine& e) {
  std::vector<double> values(e.variables.size());
  for (std::size_t j = 0; j < e.variables.size(); ++j) {
    const Variable& v = e.parameters[e.variables[j]];
    values[j] = v.continuous ? Snap(e, v, v.min + Uniform(e) * (v.max - v.min))
                             : Snap(e, v, Uniform(e) * SetSize(e, v) - 0.5);
  }
  return values;
}

// The designs the search breeds from: the first front, else the least violating design.
std::vector<int> Parents(const Engine& e) {
  std::vector<int> front = FirstFront(e.designs, e.studyResponses.size());
  if (front.empty()) {
    // Takes in designs that were evaluated without a usable result too; the list stays empty only
    // until the first design is evaluated.
    for (std::size_t i = 0; i < e.designs.size(); ++i)
      if (e.designs[i].evaluated) front.push_back(static_cast<int>(i));
  }
  return front;
}

std::vector<double> Offspring(Engine& e, const std::vector<int>& parents) {
  if (parents.empty()) return RandomDesign(e);
  const auto pick = [&] { return parents[static_cast<std::size_t>(Uniform(e) * parents.size())]; };
  std::vector<double> values = e.designs[pick()].values;
  // A reference into e.designs, valid only while no design is appended; the second pick may also
  // hit the same parent as the first.
  const std::vector<double>& mate = e.designs[pick()].values;
  const double used = e.evaluations > 0 ? static_cast<double>(e.asked) / e.evaluations : 1.0;
  // The mutation width shrinks as the budget is used up, from 0.28 of the range at the start to
  // 0.03 at the end. With 50 of 100 designs asked for it is 0.155.
  const double sigma = 0.25 * (1 - used) + 0.03;
  for (std::size_t j = 0; j < values.size(); ++j) {
    const Variable& v = e.parameters[e.variables[j]];
    if (Uniform(e) < 0.5) values[j] = mate[j];
    if (v.continuous) {
      values[j] = Snap(e, v, values[j] + Normal(e) * sigma * (v.max - v.min));
    } else if (Uniform(e) < 0.35) {
      // An ordered set moves to a neighbouring index, and Snap holds it at the ends; an unordered
      // one draws a fresh index, since its neighbours carry no meaning. at() throws if the set is
      // not defined.
      const auto& set = e.sets.at(v.set);
      const double moved =
          set.ordered ? values[j] + (Uniform(e) < 0.5 ? -1 : 1) : Uniform(e) * set.values.size() - 0.5;
      values[j] = Snap(e, v, moved);
    }
  }
  return values;
}

int AddDesign(Engine& e, std::vector<double> values) {
  Design d;
  d.values = std::move(values);
  e.designs.push_back(std::move(d));
  // The size after the append, so design id 1 sits at index 0.
  return static_cast<int>(e.designs.size());  // the id
}

// Feasibility and objectives of a design from its response row.
void Score(Engine& e, Design& d, const double* row) {
  d.evaluated = true;
  d.objectives.clear();
  d.violation = 0;
  d.weighted = 0;
  d.valid = row != nullptr;
  if (!row) return;
  // The row must hold one value per study response, in the same order.
  for (std::size_t k = 0; k < e.studyResponses.size(); ++k) {
    const StudyResponse& r = e.studyResponses[k];
    const Response& resp = e.responses[r.response];
    const double x = row[k];
    // One non-finite value takes the whole design out of the ranking, so the partly filled
    // objectives are not compared.
    if (!std::isfinite(x)) {
      d.valid = false;
      return;
    }
    // Violations are relative to the limit so that responses of different size can be summed: 250
    // against a limit of 200 adds 0.25. The floor of 1 avoids dividing by a limit of 0.
    const double scale = std::max(1.0, std::fabs(r.target));
    if (x < resp.acceptMin) d.violation += (resp.acceptMin - x) / std::max(1.0, std::fabs(resp.acceptMin));
    if (x > resp.acceptMax) d.violation += (x - resp.acceptMax) / std::max(1.0, std::fabs(resp.acceptMax));
    if (r.objective) {
      // Minimised form: a maximised response counts negative.
      const double m = r.option == 1 ? -x : x;
      d.objectives.push_back(m);
      d.weighted += r.weight * m;
    } else if (r.option == -1 && x > r.target) {
      d.violation += (x - r.target) / scale;
    } else if (r.option == 1 && x < r.target) {
      d.violation += (r.target - x) / scale;
    }
  }
}

bool Complete(const Engine& e) {
  // Before the final phase no study is running, which counts as complete. After that, every design
  // given out must be reported and the evaluation budget reached.
  return e.phase != Phase::kFinal || (e.outstanding.empty() && e.reported >= e.evaluations);
}

}  // namespace vantor_internal
