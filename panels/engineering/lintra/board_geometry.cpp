// The board's placement and layer stack.
#include "panels/engineering/lintra/board_geometry.h"

#include <cmath>
#include <cstring>

namespace engineering::lintra {

XForm IdentityXForm() {
  XForm e{};
  // Elements 0, 4 and 8 make the unit axes and 12 the scale, which ToWorld and ToBoard do not
  // read.
  e[0] = e[4] = e[8] = e[12] = 1.0;
  return e;
}

std::array<double, 3> ToWorld(const XForm& e, const std::array<double, 3>& p) {
  std::array<double, 3> w{};
  for (std::size_t k = 0; k < 3; ++k) w[k] = e[k] * p[0] + e[k + 3] * p[1] + e[k + 6] * p[2] + e[9 + k];
  return w;
}

std::optional<std::array<double, 3>> ToBoard(const XForm& e, const std::array<double, 3>& w) {
  const double d[3] = {w[0] - e[9], w[1] - e[10], w[2] - e[11]};
  std::array<double, 3> p{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double* a = &e[3 * axis];
    const double length2 = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    // Written as a negation so that a NaN length fails as well as zero.
    if (!(length2 > 0) || !std::isfinite(length2)) return std::nullopt;
    // Dividing by the squared length also undoes an axis that is not of unit length: with x axis
    // (2,0,0) and d = (6,0,0) this gives 12 / 4 = 3.
    p[axis] = (a[0] * d[0] + a[1] * d[1] + a[2] * d[2]) / length2;
  }
  return p;
}

std::optional<std::pair<double, double>> LayerSpan(const std::vector<double>& thicknesses, int first, int last) {
  if (first < 0 || last < first || last >= static_cast<int>(thicknesses.size())) return std::nullopt;
  double z0 = 0, height = 0;
  // Starts at 0 because the layers before first make up the base height. For {35e-6, 1.5e-3,
  // 35e-6, 1.5e-3} and layers 1..2 the base is 35e-6 and the height 1.535e-3. Layers after last
  // are not checked.
  for (int i = 0; i <= last; ++i) {
    const double t = thicknesses[static_cast<std::size_t>(i)];
    if (!std::isfinite(t) || t < 0) return std::nullopt;
    (i < first ? z0 : height) += t;
  }
  return std::make_pair(z0, height);
}

CylinderKey KeyOf(const ViaGroup& group) {
  // FNV-1a over the coordinates' bytes.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) {
      h ^= (bits >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  for (const auto& p : group.positions) {
    mix(p.x);
    mix(p.y);
  }
  return {group.radius, group.firstLayer, group.lastLayer, h};
}

}  // namespace engineering::lintra
