// The panel's drawing over the model.
#include "panels/engineering/cad_to_1d/network_view.h"

#include <cmath>
#include <set>

#include "common/services/panel_helpers.h"
#include "panels/engineering/panel_shared/visualisation_update.h"
#include "standin/skeleton/skeleton.h"

namespace engineering::cad_to_1d {
namespace {

// Draws fluid bodies, network curves, node points and labels over the model, and turns a curve
// into the line segments it is drawn with. ShowNetwork collects the listed segments, has
// SampleCurve walk each new one through PointAt and Refine, and keeps the polyline keyed by the
// segment object. The Show methods bracket their changes in one view update; Clear uses none and
// calls Refresh itself. ShowBodies and ShowNetwork show or hide first and prune their maps against
// the current list last, when hiding too.
bool PointAt(const cad_abstraction::ISkeletonSegment& segment, double t, cad_abstraction::Vector3& p) {
  cad_abstraction::SegmentCoord c;
  if (!segment.Evaluate(t, 0, c)) return false;
  p = c.Value;
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

double Distance(const cad_abstraction::Vector3& a, const cad_abstraction::Vector3& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Halves [t0, t1] until its midpoint lies within the tolerance of the chord's midpoint (or the
// depth runs out), appending the samples after t0.
bool Refine(const cad_abstraction::ISkeletonSegment& s, double t0, const cad_abstraction::Vector3& p0, double t1,
            const cad_abstraction::Vector3& p1, double tolerance, int depth, std::vector<cad_abstraction::Vector3>& out) {
  const double tm = 0.5 * (t0 + t1);
  cad_abstraction::Vector3 pm;
  if (!PointAt(s, tm, pm)) return false;
  const cad_abstraction::Vector3 chord{0.5 * (p0[0] + p1[0]), 0.5 * (p0[1] + p1[1]), 0.5 * (p0[2] + p1[2])};
  // Starting from depth 12, one interval splits into at most 4096 pieces, which bounds the
  // recursion on a curve that never comes within the tolerance. Only p1 is appended, because p0 is
  // already in the list as the end of the piece before.
  if (depth <= 0 || Distance(pm, chord) <= tolerance) {
    out.push_back(p1);
    return true;
  }
  // The left half must go first: samples are appended in parameter order, and SampleCurve joins
  // neighbours.
  return Refine(s, t0, p0, tm, pm, tolerance, depth - 1, out) && Refine(s, tm, pm, t1, p1, tolerance, depth - 1, out);
}

}  // namespace

// All or nothing: one sample that cannot be evaluated or is not finite gives an empty result, not
// a partial curve. A straight, evenly parameterised segment needs no halving: 9 points, 8 line
// segments, 48 floats.
std::vector<float> SampleCurve(const cad_abstraction::ISkeletonSegment& segment, double tolerance) {
  double start = 0, end = 0;
  if (!segment.GetParameterRange(start, end) || !std::isfinite(start) || !std::isfinite(end) || end <= start)
    return {};
  // A few even pieces first, so a curve that comes back to its chord midpoint is not missed.
  constexpr int kPieces = 8;
  std::vector<cad_abstraction::Vector3> points;
  cad_abstraction::Vector3 previous;
  if (!PointAt(segment, start, previous)) return {};
  points.push_back(previous);
  for (int i = 1; i <= kPieces; ++i) {
    // A full sine period, for example, has its middle on the chord and would pass as a straight
    // line if taken whole. The last piece ends at `end` itself, so rounding cannot shift the
    // curve's end.
    const double t0 = start + (end - start) * (i - 1) / kPieces, t1 = i == kPieces ? end : start + (end - start) * i / kPieces;
    cad_abstraction::Vector3 next;
    if (!PointAt(segment, t1, next) || !Refine(segment, t0, previous, t1, next, tolerance, 12, points)) return {};
    previous = next;
  }
  std::vector<float> segments;
  segments.reserve((points.size() - 1) * 6);
  for (std::size_t i = 1; i < points.size(); ++i)
    for (const auto* p : {&points[i - 1], &points[i]})
      for (double v : *p) segments.push_back(static_cast<float>(v));
  return segments;
}

void NetworkView::ShowBodies(const cad_abstraction::FluidBodyArray& bodies, bool show) {
  if (!overlay_) return;
  // The view's update ends, redrawing once, on every path out.
  auto update = BeginVisualisationUpdate(overlay_);
  // The guard holds `update` by reference, so it must be declared after it: it then runs while
  // `update` still lives.
  services::ScopeGuard endUpdate([&update] { EndVisualisationUpdateAndRedraw(update); });
  if (show) {
    for (const auto& body : bodies) {
      if (!body) continue;
      // A new body gets a null entry here; if the overlay makes no object the entry stays null,
      // and the next show asks again.
      auto& object = highlights_[body];
      if (!object) object = overlay_->Highlight(body, kHighlightColour);
      if (object) object->Show(true);
    }
  } else {
    for (auto& [body, object] : highlights_)
      if (object) object->Show(false);
  }
  const std::set<boost::shared_ptr<IZNQTopolBody>, ByAddress> listed(bodies.begin(), bodies.end());
  for (auto it = highlights_.begin(); it != highlights_.end();)
    it = listed.count(it->first) ? std::next(it) : highlights_.erase(it);
}

void NetworkView::ShowNetwork(const cad_abstraction::SkeletonArray& skeletons,
                              const cad_abstraction::IUI::VisualisedPoints& points, bool show) {
  if (!overlay_) return;
  // The view's update ends, redrawing once, on every path out.
  auto update = BeginVisualisationUpdate(overlay_);
  services::ScopeGuard endUpdate([&update] { EndVisualisationUpdateAndRedraw(update); });
  // Gathered when hiding as well, since the pruning at the end needs it; a segment found in two
  // skeletons is held once.
  std::set<boost::shared_ptr<cad_abstraction::ISkeletonSegment>, ByAddress> listed;
  for (const auto& skeleton : skeletons) {
    if (!skeleton) continue;
    znq_shared_array<boost::shared_ptr<cad_abstraction::ISkeletonSegment>> segments;
    skeleton->GetSegments(segments);
    for (const auto& segment : segments)
      if (segment) listed.insert(segment);
  }
  if (show) {
    for (const auto& segment : listed) {
      if (auto it = curves_.find(segment); it != curves_.end()) {
        if (it->second) it->second->Show(true);
        continue;
      }
      // Reached only for a segment without an entry. When no line or no object results, none is
      // added, so the next show samples it again.
      const std::vector<float> lines = SampleCurve(*segment, kCurveTolerance);
      if (lines.empty()) continue;
      if (auto object = overlay_->Polyline(lines, kCurveColour, kCurveWidth)) {
        object->Show(true);
        curves_[segment] = std::move(object);
      }
    }
    auto pointSet = [&](const znq_shared_array<ZNQ3DPoint>& list, int colour) {
      ViewObjectPtr object = overlay_->Points(std::vector<ZNQ3DPoint>(list.begin(), list.end()), colour);
      if (object) object->Show(true);
      return object;
    };
    grey_ = pointSet(points.nodes, kNodeColour);
    red_ = pointSet(points.junctions, kJunctionColour);
  } else {
    for (auto& [segment, object] : curves_)
      if (object) object->Show(false);
    for (auto* set : {&grey_, &red_}) {
      if (*set) (*set)->Show(false);
      set->reset();
    }
  }
  for (auto it = curves_.begin(); it != curves_.end();)
    it = listed.count(it->first) ? std::next(it) : curves_.erase(it);
}

void NetworkView::ShowLabels(const std::vector<cad_abstraction::IUI::Label>& labels) {
  if (!overlay_) return;
  // The view's update ends, redrawing once, on every path out.
  auto update = BeginVisualisationUpdate(overlay_);
  services::ScopeGuard endUpdate([&update] { EndVisualisationUpdateAndRedraw(update); });
  for (auto& label : labels_)
    if (label) label->Show(false);
  labels_.clear();
  for (const auto& label : labels)
    if (auto object = overlay_->Text(label.text.str(), label.point)) {
      object->Show(true);
      // Only labels the overlay made are kept, so Labels() can be lower than the number passed in.
      labels_.push_back(std::move(object));
    }
}

void NetworkView::Clear() {
  if (!overlay_) return;
  labels_.clear();
  highlights_.clear();
  curves_.clear();
  grey_.reset();
  red_.reset();
  overlay_->Refresh();
}

}  // namespace engineering::cad_to_1d
