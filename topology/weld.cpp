// Welding tessellation vertices into points with a spatial hash: cells four tolerances wide,
// so a vertex looks beyond its own cell only on the sides it lies within a tolerance of.
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "topology/internal.h"

namespace brepsa {

namespace {

struct CellKey {
  std::int64_t x, y, z;
  bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

}  // namespace

void WeldVerticesToPoints(const znq_shared_array<CVector3>& vertices, const double box[6], double tolerance,
                          znq_shared_array<CVector3>& points, znq_shared_array<std::uint64_t>& index) {
  points.clear();
  index.clear();
  const std::size_t n = vertices.size();
  if (n == 0) return;
  // The tolerance is relative to the part's size (box: min x, max x, min y, max y, min z, max z).
  const double dx = box[1] - box[0], dy = box[3] - box[2], dz = box[5] - box[4];
  const double size = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double tol = tolerance * (std::isfinite(size) && size > 1.0 ? size : 1.0);
  const double cell = 4 * tol;

  std::vector<CVector3> out;
  out.reserve(n / 4 + 1);
  std::vector<std::uint64_t> idx(n);
  std::vector<std::uint32_t> next;  // chain of points in the same cell
  next.reserve(n / 4 + 1);
  std::unordered_map<CellKey, std::uint32_t, CellHash> heads;
  heads.reserve(n / 2 + 1);

  auto find = [&](const CellKey& key, const CVector3& p) -> std::int64_t {
    auto it = heads.find(key);
    if (it == heads.end()) return -1;
    for (std::uint32_t i = it->second; i != UINT32_MAX; i = next[i]) {
      const CVector3& q = out[i];
      if (std::abs(q.v[0] - p.v[0]) <= tol && std::abs(q.v[1] - p.v[1]) <= tol && std::abs(q.v[2] - p.v[2]) <= tol)
        return i;
    }
    return -1;
  };

  for (std::size_t v = 0; v < n; ++v) {
    const CVector3& p = vertices[v];
    std::int64_t c[3];
    int lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      const double f = p.v[k] / cell;
      c[k] = static_cast<std::int64_t>(std::floor(f));
      const double inside = (f - static_cast<double>(c[k])) * cell;
      lo[k] = inside <= tol ? -1 : 0;
      hi[k] = cell - inside <= tol ? 1 : 0;
    }
    std::int64_t found = -1;
    for (int a = lo[0]; a <= hi[0] && found < 0; ++a)
      for (int b = lo[1]; b <= hi[1] && found < 0; ++b)
        for (int d = lo[2]; d <= hi[2] && found < 0; ++d) found = find({c[0] + a, c[1] + b, c[2] + d}, p);
    if (found < 0) {
      found = static_cast<std::int64_t>(out.size());
      out.push_back(p);
      const CellKey key{c[0], c[1], c[2]};
      auto [it, inserted] = heads.emplace(key, static_cast<std::uint32_t>(found));
      next.push_back(inserted ? UINT32_MAX : it->second);
      if (!inserted) it->second = static_cast<std::uint32_t>(found);
    }
    idx[v] = static_cast<std::uint64_t>(found);
  }
  points = znq_shared_array<CVector3>(std::move(out));
  index = znq_shared_array<std::uint64_t>(std::move(idx));
}

}  // namespace brepsa
