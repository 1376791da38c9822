// The arithmetic of the control planes panel: the rounding of a plane position to a number of
// decimals that suits the model, the box a selection spans and the plane position it gives, and
// the stored table layout.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace engineering::control_planes {

/// A box as minimum corner then maximum corner (x, y, z, x, y, z).
struct Box {
  std::array<double, 3> min{}, max{};
};

/// Length conversions to and from display units; nothing when a conversion fails.
struct LengthUnits {
  std::function<std::optional<double>(double)> toDisplay;
  std::function<std::optional<double>(double)> fromDisplay;
};

/// x rounded to max(3, 2 - ceil(log10(size) - 0.5)) decimals in display units, where size is
/// (dx dy dz)^0.33 of the scene box (halves round down). x itself when it is about zero, when a
/// conversion fails, or when the box gives no finite positive size (a flat or empty scene).
double RoundCoordinate(double x, const Box& scene, const LengthUnits& units);

/// The union of the boxes (per axis the smallest minimum and the largest maximum), starting from
/// the first box. Nothing when there is no box or any box failed: a failed body must not move
/// the plane towards the origin.
std::optional<Box> UnionOfBoxes(const std::vector<std::optional<Box>>& boxes);

/// The centre of the box on an axis (0 x, 1 y, 2 z); nothing for another axis.
std::optional<double> CentreOnAxis(const Box& box, int axis);

/// A grid ratio as the ratio column shows it: below 1 as its negative reciprocal (0.5 shows -2).
double RatioForDisplay(double ratio);
/// A ratio typed in the column: a negative v is stored as 1/|v| (-2 is 0.5, -0.5 is 2). Nothing
/// for 0 or a value that is not finite.
std::optional<double> RatioFromDisplay(double shown);

/// A cell count as the mesh takes it: truncated (7.9 is 7); nothing when it is not finite,
/// negative, or beyond an int, so it is never narrowed unchecked.
std::optional<int> CellCountOf(double cells);
/// The most cells one axis may have.
inline constexpr long long kMaxAxisCells = 100000;
/// Whether the axis stays within the limit with interval `index`'s cells replaced by `cells`;
/// counts that cannot be narrowed fail it.
bool AxisCellsWithinLimit(const std::vector<double>& intervalCells, std::size_t index, double cells);

/// The toolbar command of the stored table layout: 41963 intervals, 41964 planes. An absent or
/// unreadable value, or -1, stores the interval layout (1) and answers 41963.
int ReadTableType();
/// Stores the layout of a command (41964 planes: 0, any other: 1); false when it cannot.
bool WriteTableType(int command);
inline constexpr int kIntervalLayout = 41963;
inline constexpr int kPlaneLayout = 41964;

}  // namespace engineering::control_planes
