// Corrections of the cross-sections near line ends and sharp corners, and the consistency
// check of a built topology.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "panels/cad_abstraction/sample.h"
#include "panels/cad_abstraction/topology.h"

namespace cad_abstraction {

/// Sides of a run to correct.
enum CorrectionSides : int { kNoSide = 0, kFront = 1, kBack = 2, kBothSides = 3 };

/// (L, 2 x radius) of each sample of the run [first, last).
std::vector<std::pair<double, double>> SampleDiameters(const std::vector<Sample>& samples, std::size_t first,
                                                       std::size_t last);
/// Positions i (in [first, last - 1)) where samples i and i + 1 form a sharp corner.
std::vector<std::size_t> FindCornerSamples(const std::vector<Sample>& samples, std::size_t first,
                                           std::size_t last);
/// The corner test between two consecutive samples.
bool IsCorner(const Sample& a, const Sample& b);
/// Samples within `threshold` of a corrected side take the cross-section of the nearest
/// sample beyond it. The run is [first, last) of `samples`.
void CorrectCrossSections(std::vector<Sample>& samples, std::size_t first, std::size_t last,
                          const std::vector<std::pair<double, double>>& diameters, int sides,
                          double threshold);

void CorrectLineEndCrossSections(const std::shared_ptr<topol::Line>& line);
void CorrectCornerCrossSections(const std::shared_ptr<topol::Line>& line);

/// Throws `invalid_topology` when a joint refers to a line not in `lines` or a line has fewer
/// than two samples; a cancel returns quietly.
void CheckTopology(const std::vector<std::shared_ptr<topol::Line>>& lines,
                   const std::vector<std::shared_ptr<topol::Joint>>& joints, const CancelCheck& cancel);

}  // namespace cad_abstraction
