// The leak search: a grid of cubic cells over the body's box (with a margin of free space all
// round), each cell classified as wall or fluid by its centre, then breadth-first searches over
// fluid cells from the cells bordering the first face to those bordering the second.
#include "platform/cadhost/leak_search.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <gp_Lin.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "platform/cadhost/internal/model.h"

namespace cadhost {

namespace {

enum Cell : std::uint8_t { kFluid = 0, kWall = 1, kBlocked = 2 };

using Point = std::array<double, 3>;

// A point within the segment's line, for dropping the middle points of straight runs.
bool Collinear(const Point& a, const Point& b, const Point& c) {
  const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
  const double vx = c[0] - b[0], vy = c[1] - b[1], vz = c[2] - b[2];
  const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  const double scale = (std::abs(ux) + std::abs(uy) + std::abs(uz)) * (std::abs(vx) + std::abs(vy) + std::abs(vz));
  return std::abs(cx) + std::abs(cy) + std::abs(cz) <= 1e-9 * std::max(scale, 1e-30);
}

}  // namespace

double LeakPath::Length() const {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double dx = points[i][0] - points[i - 1][0], dy = points[i][1] - points[i - 1][1],
                 dz = points[i][2] - points[i - 1][2];
    length += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return length;
}

struct LeakSearch::Impl {
  LeakSearchOptions options;
  TopoDS_Shape solid;  // a copy: the host may mesh or change its own shape meanwhile
  TopoDS_Face faces[2];
  int prepared = kLeakBadFaces;

  // The grid.
  double origin[3] = {0, 0, 0};
  double h = 0;
  int n[3] = {0, 0, 0};
  std::vector<std::uint8_t> cells;

  std::size_t Index(int i, int j, int k) const {
    return (static_cast<std::size_t>(k) * static_cast<std::size_t>(n[1]) + static_cast<std::size_t>(j)) *
               static_cast<std::size_t>(n[0]) +
           static_cast<std::size_t>(i);
  }
  Point Centre(std::size_t index) const {
    const auto nx = static_cast<std::size_t>(n[0]), ny = static_cast<std::size_t>(n[1]);
    const auto i = index % nx, j = (index / nx) % ny, k = index / (nx * ny);
    return {origin[0] + (static_cast<double>(i) + 0.5) * h, origin[1] + (static_cast<double>(j) + 0.5) * h,
            origin[2] + (static_cast<double>(k) + 0.5) * h};
  }
  bool CellOf(const gp_Pnt& p, std::size_t& index) const {
    const double c[3] = {p.X(), p.Y(), p.Z()};
    int ijk[3];
    for (int a = 0; a < 3; ++a) {
      ijk[a] = static_cast<int>(std::floor((c[a] - origin[a]) / h));
      if (ijk[a] < 0 || ijk[a] >= n[a]) return false;
    }
    index = Index(ijk[0], ijk[1], ijk[2]);
    return true;
  }

  bool Classify(const std::atomic<bool>& stop) {
    Bnd_Box box;
    BRepBndLib::Add(solid, box);
    double lo[3], hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    const double longest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    h = longest / std::max(options.cellsAlongLongestSide, 4);
    if (!(h > 0)) return false;
    for (int a = 0; a < 3; ++a) {
      // Two free cells beyond the box on every side join the space around the body up.
      n[a] = static_cast<int>(std::ceil((hi[a] - lo[a]) / h)) + 4;
      origin[a] = 0.5 * (lo[a] + hi[a]) - 0.5 * n[a] * h;
    }
    cells.assign(static_cast<std::size_t>(n[0]) * static_cast<std::size_t>(n[1]) * static_cast<std::size_t>(n[2]), kFluid);
    // Each column of cells along z is classified by the crossings of a ray along its axis
    // (inside between an odd and the next even crossing); a column whose crossings do not pair
    // up (a ray grazing an edge) is classified cell by cell.
    IntCurvesFace_ShapeIntersector rays;
    rays.Load(solid, 1e-9);
    BRepClass3d_SolidClassifier classifier(solid);
    const double tolerance = 1e-3 * h;
    // Off the cell centres by an irrational fraction, so that rays miss faces lying in their planes.
    const double jitter = 1e-4 * h * std::sqrt(2.0);
    const double zFrom = origin[2] - h, zTo = origin[2] + (n[2] + 1) * h;
    std::vector<double> hits;
    for (int j = 0; j < n[1]; ++j) {
      if (stop.load()) return false;
      for (int i = 0; i < n[0]; ++i) {
        const Point c = Centre(Index(i, j, 0));
        const double x = c[0] + jitter, y = c[1] + jitter * std::sqrt(3.0);
        rays.Perform(gp_Lin(gp_Pnt(x, y, zFrom), gp_Dir(0, 0, 1)), 0.0, zTo - zFrom);
        hits.clear();
        if (rays.IsDone())
          for (int k = 1; k <= rays.NbPnt(); ++k) hits.push_back(zFrom + rays.WParameter(k));
        std::sort(hits.begin(), hits.end());
        hits.erase(std::unique(hits.begin(), hits.end(), [](double a, double b) { return b - a < 1e-9; }), hits.end());
        const bool paired = rays.IsDone() && hits.size() % 2 == 0;
        for (int k = 0; k < n[2]; ++k) {
          const std::size_t index = Index(i, j, k);
          const double z = Centre(index)[2];
          bool wall = false;
          if (paired) {
            wall = (std::lower_bound(hits.begin(), hits.end(), z) - hits.begin()) % 2 == 1;
          } else {
            classifier.Perform(gp_Pnt(x, y, z), tolerance);
            wall = classifier.State() == TopAbs_IN || classifier.State() == TopAbs_ON;
          }
          if (wall) cells[index] = kWall;
        }
      }
    }
    return true;
  }

  // The fluid cells just off the face, on the side its outward normal points to, each with the
  // face point it was reached from.
  std::unordered_map<std::size_t, Point> Border(const TopoDS_Face& face) const {
    std::unordered_map<std::size_t, Point> border;
    Bnd_Box box;
    BRepBndLib::Add(face, box);
    double lo[3], hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    const int steps = std::clamp(static_cast<int>(std::ceil(2.0 * span / h)), 4, 160);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    BRepAdaptor_Surface surface(face);
    BRepTopAdaptor_FClass2d inside(face, 1e-9);
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (int a = 0; a <= steps; ++a)
      for (int b = 0; b <= steps; ++b) {
        // Sample points stay a little inside the parameter range, away from the edges.
        const double u = u0 + (u1 - u0) * (0.02 + 0.96 * a / steps), v = v0 + (v1 - v0) * (0.02 + 0.96 * b / steps);
        if (inside.Perform(gp_Pnt2d(u, v)) != TopAbs_IN) continue;
        gp_Pnt p;
        gp_Vec du, dv;
        surface.D1(u, v, p, du, dv);
        gp_Vec normal = du.Crossed(dv);
        if (normal.Magnitude() < 1e-20) continue;
        normal.Normalize();
        if (reversed) normal.Reverse();
        std::size_t index = 0;
        if (!CellOf(p.Translated(normal * (0.75 * h)), index) || cells[index] != kFluid) continue;
        border.emplace(index, Point{p.X(), p.Y(), p.Z()});
      }
    return border;
  }

  // One shortest chain of fluid cells from `from` to `to`; empty when there is none or when the
  // search is stopped (then `stopped` is set).
  std::vector<std::size_t> Chain(const std::unordered_map<std::size_t, Point>& from,
                                 const std::unordered_map<std::size_t, Point>& to, const std::atomic<bool>& stop,
                                 bool& stopped) const {
    std::vector<std::int64_t> parent(cells.size(), -2);
    std::deque<std::size_t> queue;
    for (const auto& [index, point] : from) {
      (void)point;
      if (cells[index] != kFluid) continue;
      parent[index] = -1;
      queue.push_back(index);
    }
    const std::int64_t step[3] = {1, n[0], static_cast<std::int64_t>(n[0]) * n[1]};
    std::size_t popped = 0;
    while (!queue.empty()) {
      if ((++popped & 0xFFF) == 0 && stop.load()) {
        stopped = true;
        return {};
      }
      const std::size_t at = queue.front();
      queue.pop_front();
      if (to.count(at)) {
        std::vector<std::size_t> chain;
        for (std::int64_t c = static_cast<std::int64_t>(at); c >= 0; c = parent[static_cast<std::size_t>(c)])
          chain.push_back(static_cast<std::size_t>(c));
        std::reverse(chain.begin(), chain.end());
        return chain;
      }
      const auto nx = static_cast<std::size_t>(n[0]), ny = static_cast<std::size_t>(n[1]);
      const int ijk[3] = {static_cast<int>(at % nx), static_cast<int>((at / nx) % ny), static_cast<int>(at / (nx * ny))};
      for (int a = 0; a < 3; ++a)
        for (int d : {-1, 1}) {
          const int m = ijk[a] + d;
          if (m < 0 || m >= n[a]) continue;
          const auto next = static_cast<std::size_t>(static_cast<std::int64_t>(at) + d * step[a]);
          if (cells[next] != kFluid || parent[next] != -2) continue;
          parent[next] = static_cast<std::int64_t>(at);
          queue.push_back(next);
        }
    }
    return {};
  }

  // Keeps the next search away from a found chain.
  void Block(const std::vector<std::size_t>& chain) {
    const int r = std::max(options.separation, 0);
    const auto nx = static_cast<std::size_t>(n[0]), ny = static_cast<std::size_t>(n[1]);
    for (std::size_t at : chain) {
      const int i = static_cast<int>(at % nx), j = static_cast<int>((at / nx) % ny), k = static_cast<int>(at / (nx * ny));
      for (int c = std::max(k - r, 0); c <= std::min(k + r, n[2] - 1); ++c)
        for (int b = std::max(j - r, 0); b <= std::min(j + r, n[1] - 1); ++b)
          for (int a = std::max(i - r, 0); a <= std::min(i + r, n[0] - 1); ++a)
            if (cells[Index(a, b, c)] == kFluid) cells[Index(a, b, c)] = kBlocked;
    }
  }

  LeakPath PathOf(const std::vector<std::size_t>& chain, const std::unordered_map<std::size_t, Point>& from,
                  const std::unordered_map<std::size_t, Point>& to) const {
    LeakPath path;
    std::vector<Point> raw;
    raw.push_back(from.at(chain.front()));
    for (std::size_t at : chain) raw.push_back(Centre(at));
    raw.push_back(to.at(chain.back()));
    for (const Point& p : raw) {
      if (path.points.size() >= 2 && Collinear(path.points[path.points.size() - 2], path.points.back(), p))
        path.points.back() = p;
      else
        path.points.push_back(p);
    }
    return path;
  }
};

LeakSearch::LeakSearch(IBody2* body, IFace2* first, IFace2* second, LeakSearchOptions options)
    : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  if (!body || !first || !second) return;
  std::lock_guard<std::recursive_mutex> lock(model::Session::Get().Mutex());
  auto slot = model::SlotOf(body);
  if (!slot || slot->deleted || slot->shape.IsNull()) return;
  int indices[2] = {0, 0};
  IFace2* given[2] = {first, second};
  for (int f = 0; f < 2; ++f) {
    auto faceSlot = model::FaceSlot(given[f], indices[f]);
    if (faceSlot != slot) return;
  }
  if (TopExp_Explorer(slot->shape, TopAbs_SOLID).More() == Standard_False) {
    impl_->prepared = kLeakNoSolid;
    return;
  }
  BRepBuilderAPI_Copy copy(slot->shape, Standard_True, Standard_False);
  impl_->solid = copy.Shape();
  // The copy has the same structure: its faces come in the same order as the body's.
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(impl_->solid, TopAbs_FACE, faces);
  for (int f = 0; f < 2; ++f) {
    if (indices[f] < 1 || indices[f] > faces.Extent()) return;
    impl_->faces[f] = TopoDS::Face(faces(indices[f]));
  }
  impl_->prepared = kLeakFound;
}

LeakSearch::~LeakSearch() = default;

LeakSearchResult LeakSearch::Run(const std::atomic<bool>& stop) {
  LeakSearchResult result;
  Impl& s = *impl_;
  if (s.prepared != kLeakFound) {
    result.outcome = s.prepared;
    return result;
  }
  try {
    if (!s.Classify(stop)) {
      result.outcome = stop.load() ? kLeakStopped : kLeakNoSolid;
      return result;
    }
    result.cellSize = s.h;
    const auto from = s.Border(s.faces[0]);
    if (from.empty()) {
      result.outcome = kLeakFirstDry;
      return result;
    }
    const auto to = s.Border(s.faces[1]);
    if (to.empty()) {
      result.outcome = kLeakSecondDry;
      return result;
    }
    for (int p = 0; p < std::max(s.options.maxPaths, 1); ++p) {
      bool stopped = false;
      const auto chain = s.Chain(from, to, stop, stopped);
      if (stopped) {
        result.outcome = kLeakStopped;
        result.paths.clear();
        return result;
      }
      if (chain.empty()) break;
      result.paths.push_back(s.PathOf(chain, from, to));
      s.Block(chain);
    }
  } catch (...) {
    result.paths.clear();
    result.outcome = kLeakBadFaces;
    return result;
  }
  std::stable_sort(result.paths.begin(), result.paths.end(),
                   [](const LeakPath& a, const LeakPath& b) { return a.Length() < b.Length(); });
  result.outcome = result.paths.empty() ? kLeakNone : kLeakFound;
  return result;
}

int FaceNumberOf(IFace2* face) {
  int index = 0;
  return model::FaceSlot(face, index) ? index : 0;
}

}  // namespace cadhost
