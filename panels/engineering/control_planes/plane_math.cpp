// The arithmetic of the control planes panel.
#include "panels/engineering/control_planes/plane_math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "common/services/product_settings.h"
#include "panels/engineering/control_planes/planes_host.h"

namespace engineering::control_planes {

// Works out the numbers and placements behind the control planes panel and keeps the table layout
// in the product settings. A selection becomes a position by joining its boxes and taking the
// middle on an axis, or by reading a point or plane directly. Input that cannot be used comes back
// as an empty optional, or as the unchanged value when rounding, so callers test the result
// instead of catching errors. Rounding takes place in display units: a 100 x 100 x 100 scene gives
// size about 95 and w = 2, hence 3 decimals, while a 0.01 cube gives w = -2, hence 4.
double RoundCoordinate(double x, const Box& scene, const LengthUnits& units) {
  if (std::fabs(x) < DBL_EPSILON || !units.toDisplay || !units.fromDisplay) return x;
  const auto shown = units.toDisplay(x);
  if (!shown) return x;
  double extent[3];
  for (int i = 0; i < 3; ++i) {
    const auto lo = units.toDisplay(scene.min[static_cast<std::size_t>(i)]);
    const auto hi = units.toDisplay(scene.max[static_cast<std::size_t>(i)]);
    if (!lo || !hi) return x;
    extent[i] = *hi - *lo;
  }
  const double size = std::pow(extent[0] * extent[1] * extent[2], 0.33);
  // A flat scene gives size 0 (log10 = -inf); an empty or inverted one NaN: nothing to suit.
  if (!std::isfinite(size) || size <= 0) return x;
  const double w = std::ceil(std::log10(size) - 0.5);
  const double decimals = std::max(3.0, 2.0 - w);
  const double a = std::pow(10.0, decimals);
  // Subtracting a half before ceil sends halves towards minus infinity: with 3 decimals 0.0625
  // becomes 0.062 and -0.0625 becomes -0.063.
  const double r = std::ceil(a * *shown - 0.5) / a;
  if (!std::isfinite(r)) return x;
  const auto back = units.fromDisplay(r);
  return back ? *back : x;
}

std::optional<Box> UnionOfBoxes(const std::vector<std::optional<Box>>& boxes) {
  if (boxes.empty() || !boxes.front()) return std::nullopt;
  Box out = *boxes.front();
  for (const auto& b : boxes) {
    if (!b) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
      out.min[i] = std::min(out.min[i], b->min[i]);
      out.max[i] = std::max(out.max[i], b->max[i]);
    }
  }
  return out;
}

std::optional<double> CentreOnAxis(const Box& box, int axis) {
  if (axis < 0 || axis > 2) return std::nullopt;
  const auto i = static_cast<std::size_t>(axis);
  return (box.min[i] + box.max[i]) * 0.5;
}

double RatioForDisplay(double ratio) { return ratio > 0 && ratio < 1 ? -1.0 / ratio : ratio; }

std::optional<double> RatioFromDisplay(double shown) {
  if (!std::isfinite(shown) || shown == 0) return std::nullopt;
  return shown < 0 ? 1.0 / std::fabs(shown) : shown;
}

std::optional<int> CellCountOf(double cells) {
  // The range is tested on the double because converting one outside int is undefined.
  // 2147483647.9 still passes, since it truncates to the largest int, while -0.5 is refused
  // although it would truncate to 0.
  if (!std::isfinite(cells) || cells < 0 || cells >= 2147483648.0) return std::nullopt;
  return static_cast<int>(cells);
}

bool AxisCellsWithinLimit(const std::vector<double>& intervalCells, std::size_t index, double cells) {
  long long total = 0;
  for (std::size_t i = 0; i < intervalCells.size(); ++i) {
    const auto n = CellCountOf(i == index ? cells : intervalCells[i]);
    if (!n) return false;
    total += *n;
  }
  // An index outside the list would replace nothing, so it fails even when the total fits; an
  // empty list fails here too.
  if (index >= intervalCells.size()) return false;
  return total <= kMaxAxisCells;
}

int ReadTableType() {
  std::uint32_t value = 0;
  if (services::ReadProductDword(L"CPTableType", L"", value) && value != 0xFFFFFFFFu)
    return value != 0 ? kIntervalLayout : kPlaneLayout;
  services::WriteProductDword(L"CPTableType", L"", 1);
  return kIntervalLayout;
}

bool WriteTableType(int command) {
  return services::WriteProductDword(L"CPTableType", L"", command == kPlaneLayout ? 0 : 1);
}

}  // namespace engineering::control_planes


namespace engineering::control_planes {

Placement PlaneFromSelection(const SelectedObject& s, int axis) {
  Placement out;
  if (axis < 0 || axis > 2) return out;
  const auto a = static_cast<std::size_t>(axis);
  switch (s.type) {
    case 1:
    case 2:
    case 76:
    case 20: {
      // A component without its object is refused with result 3 but no message, unlike a slanted
      // datum plane, which sets both.
      if (s.type == 20 && !s.hasComponent) {
        out.result = 3;
        return out;
      }
      if (const auto box = UnionOfBoxes(s.boxes)) out.position = CentreOnAxis(*box, axis);
      return out;
    }
    case 3:
      if (s.point) out.position = (*s.point)[a];
      return out;
    case 4: {
      if (!s.planePoint || !s.planeNormal) return out;
      const auto& n = *s.planeNormal;
      // Dividing by the length makes the test independent of the normal's scale and sign: (0, 0,
      // -2) on axis 2 gives 2 / 2 - 1 = 0 and passes. A zero normal is refused rather than divided
      // by.
      const double length = std::hypot(n[0], n[1], n[2]);
      // Across the axis: the normal lies along it.
      const bool along = length > 0 && std::fabs(std::fabs(n[a]) / length - 1) < 1e-9;
      if (!along) {
        out.message = 45161;
        out.result = 3;
        return out;
      }
      out.position = (*s.planePoint)[a];
      return out;
    }
    default: return out;  // nothing there to place a plane by
  }
}

}  // namespace engineering::control_planes
