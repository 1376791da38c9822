// Ranking of the engine's designs: constrained non-dominated sorting and crowding distance.
#pragma once

#include <cstddef>
#include <vector>

namespace vantor_internal {

/// One design the engine knows, with its score once it was evaluated.
struct Design {
  std::vector<double> values;
  bool evaluated = false;
  /// Solved with finite results; an invalid design takes no part in ranking.
  bool valid = false;
  /// Objectives in minimised form (a maximised response counts negative).
  std::vector<double> objectives;
  /// Sum of the relative violations of the limits; 0 for a feasible design.
  double violation = 0;
  /// Weighted sum of the minimised objectives.
  double weighted = 0;
};

/// a is better than b: feasible over infeasible, the smaller violation among infeasible ones,
/// Pareto dominance among feasible ones.
bool Dominates(const Design& a, const Design& b);

/// The fronts of the valid evaluated designs (indexes), best front first, each in index order.
std::vector<std::vector<int>> SortFronts(const std::vector<Design>& designs);

/// The first front's feasible designs; empty when no design is valid and feasible.
std::vector<int> FirstFront(const std::vector<Design>& designs, std::size_t responseCount);

/// The Pareto set: the first front's feasible designs, at most size of them, those with the
/// larger crowding distance first (the extremes of each objective lead); ties keep index order.
std::vector<int> ParetoArchive(const std::vector<Design>& designs, int size);

/// The best valid design by violation, then weighted sum, then index; -1 when there is none.
int BestDesign(const std::vector<Design>& designs);

}  // namespace vantor_internal
