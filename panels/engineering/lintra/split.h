// The split of a group of vias or pins by a rectangle on the board: which positions lie inside,
// in their own order, and the name the new group takes.
#pragma once

#include <string>
#include <vector>

namespace engineering::lintra {

struct Point2 {
  double x = 0, y = 0;
  bool operator==(const Point2&) const = default;
};

/// The layout frame: the board's origin (x0, y0) and its height h; a position p lies at
/// (p.x - x0, h - (p.y - y0)) in board layout coordinates.
struct LayoutFrame {
  double x0 = 0, y0 = 0, h = 0;
};

/// Bounds in board layout coordinates, all inclusive.
struct Bounds {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

/// The positions inside and outside, each list in the positions' own order.
struct Partition {
  std::vector<Point2> inside, outside;
  bool operator==(const Partition&) const = default;
};

/// Whether a position lies in the bounds, in board layout coordinates.
bool IsInside(const Point2& p, const LayoutFrame& frame, const Bounds& bounds);

/// The split, classified on the task pool block by block and gathered in index order, so the
/// result is the same whatever the scheduling.
Partition SplitPositions(const std::vector<Point2>& positions, const LayoutFrame& frame, const Bounds& bounds);
/// The same, one position after the other.
Partition SplitPositionsSequential(const std::vector<Point2>& positions, const LayoutFrame& frame,
                                   const Bounds& bounds);

/// name + "." + the smallest n from 1 that no existing group has (names compared without
/// regard to case).
std::wstring MakeUniqueGroupName(const std::wstring& name, const std::vector<std::wstring>& existing);

}  // namespace engineering::lintra
