/*
 * Ranks evaluated designs by feasibility and Pareto dominance. Dominates compares two designs,
 * SortFronts peels the valid ones into fronts with it, and FirstFront and ParetoArchive narrow the
 * first front down to its feasible and then its most spread-out members. BestDesign works apart
 * from the fronts and picks a single design by violation and weighted sum. The results are indexes
 * into the caller's vector, so they hold only while its order stays the same.
 */
#include "platform/vantor/internal/ranking.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vantor_internal {

bool Dominates(const Design& a, const Design& b) {
  const bool fa = a.violation <= 0, fb = b.violation <= 0;
  if (fa != fb) return fa;
  if (!fa) return a.violation < b.violation;
  // Objectives (1, 5) and (2, 3) dominate each other in neither direction, and neither do equal
  // ones, so such designs can share a front.
  bool better = false;
  for (std::size_t k = 0; k < a.objectives.size() && k < b.objectives.size(); ++k) {
    if (a.objectives[k] > b.objectives[k]) return false;
    if (a.objectives[k] < b.objectives[k]) better = true;
  }
  return better;
}

std::vector<std::vector<int>> SortFronts(const std::vector<Design>& designs) {
  std::vector<int> pool;
  for (std::size_t i = 0; i < designs.size(); ++i)
    if (designs[i].evaluated && designs[i].valid) pool.push_back(static_cast<int>(i));
  // Counts for each design how many others dominate it; dominates holds the reverse links, so that
  // taking a front away can lower the counts of those behind it.
  std::vector<int> dominatedBy(designs.size(), 0);
  std::vector<std::vector<int>> dominates(designs.size());
  for (int i : pool)
    for (int j : pool)
      if (i != j && Dominates(designs[i], designs[j])) {
        dominates[i].push_back(j);
        ++dominatedBy[j];
      }
  std::vector<std::vector<int>> fronts;
  std::vector<int> current;
  for (int i : pool)
    if (dominatedBy[i] == 0) current.push_back(i);
  while (!current.empty()) {
    std::sort(current.begin(), current.end());
    fronts.push_back(current);
    std::vector<int> next;
    for (int i : current)
      for (int j : dominates[i])
        if (--dominatedBy[j] == 0) next.push_back(j);
    current = std::move(next);
  }
  return fronts;
}

std::vector<int> FirstFront(const std::vector<Design>& designs, std::size_t) {
  const auto fronts = SortFronts(designs);
  std::vector<int> out;
  if (fronts.empty()) return out;
  // A feasible design dominates every infeasible one, so infeasible designs reach the first front
  // only when no valid design is feasible, and the result is then empty.
  for (int i : fronts.front())
    if (designs[i].violation <= 0) out.push_back(i);
  return out;
}

std::vector<int> ParetoArchive(const std::vector<Design>& designs, int size) {
  std::vector<int> front = FirstFront(designs, 0);
  if (size <= 0) return {};
  const std::size_t n = front.size();
  std::vector<double> crowding(n, 0);
  // An empty front gives m = 0, which keeps the loop below from calling front() and back() on an
  // empty order.
  const std::size_t m = n ? designs[front[0]].objectives.size() : 0;
  const double inf = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < m; ++k) {
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return designs[front[a]].objectives[k] < designs[front[b]].objectives[k];
    });
    const double lo = designs[front[order.front()]].objectives[k];
    const double hi = designs[front[order.back()]].objectives[k];
    crowding[order.front()] = crowding[order.back()] = inf;
    // All values are equal in this objective, so there is no span to divide by.
    if (hi <= lo) continue;
    // Adds the gap between both neighbours as a share of the span: for values 0, 2, 6 and 10 the
    // inner two get 0.6 and 0.8.
    for (std::size_t i = 1; i + 1 < n; ++i)
      crowding[order[i]] +=
          (designs[front[order[i + 1]]].objectives[k] - designs[front[order[i - 1]]].objectives[k]) /
          (hi - lo);
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return crowding[a] > crowding[b]; });
  std::vector<int> out;
  for (std::size_t i = 0; i < n && static_cast<int>(out.size()) < size; ++i) out.push_back(front[order[i]]);
  return out;
}

int BestDesign(const std::vector<Design>& designs) {
  int best = -1;
  for (std::size_t i = 0; i < designs.size(); ++i) {
    const Design& d = designs[i];
    if (!d.evaluated || !d.valid) continue;
    // The strict comparisons keep the lower index on a full tie.
    if (best < 0 || d.violation < designs[best].violation ||
        (d.violation == designs[best].violation && d.weighted < designs[best].weighted))
      best = static_cast<int>(i);
  }
  return best;
}

}  // namespace vantor_internal
