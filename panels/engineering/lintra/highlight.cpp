// The selected groups as cylinders in the host's 3D view, and the board views.
#include "panels/engineering/lintra/highlight.h"

#include <algorithm>
#include <cmath>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "common/services/panel_helpers.h"
#include "panels/engineering/panel_shared/visualisation_update.h"

namespace engineering::lintra {

// Gives nothing for a span outside the stack, an unusable radius or a degenerate normal. A group
// without positions is no failure and gives an empty list.
std::optional<std::vector<Cylinder>> PlaceCylinders(const ViaGroup& group, const BoardPlacement& board) {
  const auto span = LayerSpan(board.thicknesses, group.firstLayer, group.lastLayer);
  if (!span || !std::isfinite(group.radius) || group.radius <= 0) return std::nullopt;
  const XForm& e = board.transform;
  // The board normal in the world, as the mapping takes it (no scale).
  const auto origin = ToWorld(e, {0, 0, 0});
  // Subtracting the mapped origin cancels the translation and leaves the direction of the board's
  // z axis, which is then brought to length 1.
  const auto up = ToWorld(e, {0, 0, 1});
  std::array<double, 3> axis{up[0] - origin[0], up[1] - origin[1], up[2] - origin[2]};
  const double length = std::hypot(axis[0], axis[1], axis[2]);
  if (!(length > 0)) return std::nullopt;
  for (double& a : axis) a /= length;
  const auto& positions = group.positions;
  // Sized before the loop, so the tasks can assign by index without a lock.
  std::vector<Cylinder> out(positions.size());
  // Each task writes only its own slots: the order is the positions' whatever the scheduling.
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, positions.size(), 1024),
                    [&](const tbb::blocked_range<std::size_t>& r) {
                      for (std::size_t i = r.begin(); i != r.end(); ++i) {
                        double x = positions[i].x, y = positions[i].y;
                        if (board.layout) {
                          x -= board.layout->x0;
                          // The layout's y runs against the board's. With y0 = 0 and h = 0.08, a
                          // position at y = 0.06 lands at 0.02.
                          y = board.layout->h - (y - board.layout->y0);
                        }
                        out[i] = Cylinder{ToWorld(e, {x, y, span->first}), axis, group.radius, span->second};
                      }
                    });
  return out;
}

void ViaPinHighlight::SetBoard(BoardPlacement board) {
  // Must come before built_ is emptied: Clear finds the objects to hide through built_, and
  // without them the old cylinders would not be hidden.
  Clear();
  built_.clear();  // another board places every cylinder elsewhere
  board_ = std::move(board);
}

// Use the returned pointer before built_ gets another entry; Select looks it up anew for each
// group.
ViaPinHighlight::Objects* ViaPinHighlight::Find(const CylinderKey& key) {
  for (auto& [k, objects] : built_)
    if (k == key) return &objects;
  return nullptr;
}

// Brings the view from the previous selection to the new one: builds what has no cylinders yet,
// shows what is wanted, then hides what is no longer wanted. Indexes out of range and groups
// without positions are passed over.
void ViaPinHighlight::Select(const std::vector<GroupRecord>& groups, const std::vector<int>& indexes) {
  if (!viewer_) return;
  // The view's update ends on every path out, also when a cylinder cannot be made.
  auto update = BeginVisualisationUpdate(viewer_);
  services::ScopeGuard endUpdate([&update] { EndVisualisationUpdate(update); });
  std::vector<CylinderKey> wanted;
  for (int index : indexes) {
    if (index < 0 || static_cast<std::size_t>(index) >= groups.size()) continue;
    const ViaGroup& group = groups[static_cast<std::size_t>(index)].group;
    if (group.positions.empty()) continue;
    const CylinderKey key = KeyOf(group);
    // Noted even if building fails below. That does no harm later, because hiding goes through
    // Find, which gives null for a key without objects.
    wanted.push_back(key);
    Objects* objects = Find(key);
    if (!objects) {
      const auto cylinders = PlaceCylinders(group, board_);
      if (!cylinders) continue;  // layers outside the stack: nothing to show
      ++builds_;
      Objects made;
      const int colour = kind_ == 0 ? 0xFF00FF : kind_ == 1 ? 0xFF0000 : 0;
      for (const auto& c : *cylinders) {
        auto object = viewer_->CreateCylinder(c, colour);
        if (!object) {
          made.clear();  // tried again at the next selection
          break;
        }
        made.push_back(std::move(object));
      }
      if (made.empty()) continue;
      built_.emplace_back(key, std::move(made));
      objects = &built_.back().second;
    }
    for (auto& o : *objects) o->Show(true);
  }
  // Cylinders in both the old and the new selection are left alone here, so they are not hidden
  // and shown again.
  for (const auto& key : shown_)
    if (std::find(wanted.begin(), wanted.end(), key) == wanted.end())
      if (Objects* objects = Find(key))
        for (auto& o : *objects) o->Show(false);
  shown_ = std::move(wanted);
}

// Hides the cylinders but keeps them in built_, so selecting the same groups again needs no
// rebuilding.
void ViaPinHighlight::Clear() {
  if (!viewer_ || shown_.empty()) return;
  auto update = BeginVisualisationUpdate(viewer_);
  services::ScopeGuard endUpdate([&update] { EndVisualisationUpdate(update); });
  for (const auto& key : shown_)
    if (Objects* objects = Find(key))
      for (auto& o : *objects) o->Show(false);
  shown_.clear();
}

void ShowBoardView(IBoardViewer& viewer, const XForm& e, const std::optional<std::array<double, 6>>& boardBox,
                   bool bottom) {
  // The three axes become the columns of a row-by-row matrix: the first row holds their x
  // components.
  std::array<double, 9> orientation{e[0], e[3], e[6], e[1], e[4], e[7], e[2], e[5], e[8]};
  // Negating the last two rows is a half turn about the world's x axis and not a mirroring, since
  // two sign changes keep the determinant.
  if (bottom)
    for (int k = 3; k < 9; ++k) orientation[static_cast<std::size_t>(k)] = -orientation[static_cast<std::size_t>(k)];
  std::optional<std::array<double, 6>> box;
  if (boardBox) {
    // Starts inside out, so the first corner sets all six bounds.
    std::array<double, 6> b{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
      // The bits of corner pick minimum or maximum per axis: 5 takes maximum x, minimum y, maximum
      // z. All eight are needed, as a rotated board can have its extremes at other corners than
      // the two stored ones.
      const std::array<double, 3> p{(*boardBox)[corner & 1 ? 3 : 0], (*boardBox)[corner & 2 ? 4 : 1],
                                    (*boardBox)[corner & 4 ? 5 : 2]};
      const auto w = ToWorld(e, p);
      for (std::size_t k = 0; k < 3; ++k) {
        b[k] = std::min(b[k], w[k]);
        b[k + 3] = std::max(b[k + 3], w[k]);
      }
    }
    // A board lying flat in the world gets room around it.
    if (std::fabs(std::fabs(e[8]) - 1) < 2.220446049250313e-16) {
      // A tenth of the diagonal on each side: a flat box of 0.3 by 0.4 has diagonal 0.5 and grows
      // by 0.05. The flat direction grows as well.
      const double margin = 0.1 * std::hypot(b[3] - b[0], b[4] - b[1], b[5] - b[2]);
      for (std::size_t k = 0; k < 3; ++k) {
        b[k] -= margin;
        b[k + 3] += margin;
      }
    }
    box = b;
  }
  viewer.BeginUpdate();
  viewer.OrientViews(orientation, box);
  viewer.EndUpdate();
}

}  // namespace engineering::lintra
