// Equivalent RC networks of a thermal impedance: a Foster fit of Zth(t) by non-negative least
// squares of exponentials on a log-spaced time-constant grid, its reduction to fewer stages,
// and the Cauer ladder of the same impedance.
#pragma once

#include <vector>

namespace qlarlib {

struct RcStage {
  double r = 0;  ///< K/W
  double c = 0;  ///< J/K
};

/// Minimises |A x - b| with x >= 0 (A has rows.size() rows of n columns, row-major).
std::vector<double> NonNegativeLeastSquares(const std::vector<double>& a, int rows, int columns,
                                            const std::vector<double>& b);

/// Foster stages (ascending time constant) with Zth(t) ~ sum r (1 - exp(-t / (r c))).
std::vector<RcStage> FitFoster(const std::vector<double>& times, const std::vector<double>& zth);

/// At most `stages` Foster stages: neighbours in time constant are merged (resistances add, the
/// time constant is their resistance-weighted geometric mean).
std::vector<RcStage> ReduceFoster(std::vector<RcStage> foster, int stages);

/// The Cauer ladder (C to ground at each node, then R to the next node) of the Foster network;
/// stages that come out non-positive end the ladder there.
std::vector<RcStage> FosterToCauer(const std::vector<RcStage>& foster);

}  // namespace qlarlib
