// The board's placement and layer stack as the PCB highlight and the split use them: board to
// world and back, the height span of a group's layers, and the key by which built cylinders are
// reused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "panels/engineering/lintra/merge.h"

namespace engineering::lintra {

/// Sixteen doubles: x axis (0-2), y axis (3-5), z axis (6-8), translation (9-11), scale (12).
using XForm = std::array<double, 16>;
XForm IdentityXForm();

/// world_k = e[k] x + e[k+3] y + e[k+6] z + e[9+k] (no scale).
std::array<double, 3> ToWorld(const XForm& e, const std::array<double, 3>& board);
/// The board point of a world point, for an orthonormal placement; nothing when the axes are
/// degenerate.
std::optional<std::array<double, 3>> ToBoard(const XForm& e, const std::array<double, 3>& world);

/// The base height and the height of layers first..last (inclusive, 0-based) over the stack's
/// thicknesses; nothing when the span does not lie in the stack (a model's layer indexes are
/// not trusted) or a thickness is not a finite non-negative number.
std::optional<std::pair<double, double>> LayerSpan(const std::vector<double>& thicknesses, int first, int last);

/// What a group's cylinders are built from: equal keys give the same cylinders, so built ones
/// can be reused; a reloaded group with other content gets another key even when the number of
/// groups did not change.
struct CylinderKey {
  double radius = 0;
  int firstLayer = 0, lastLayer = 0;
  std::uint64_t positions = 0;  ///< a hash of the positions in order
  bool operator==(const CylinderKey&) const = default;
};
CylinderKey KeyOf(const ViaGroup& group);

}  // namespace engineering::lintra
