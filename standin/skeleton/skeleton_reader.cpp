// The skeleton builder reads a fluid solid's skeleton from the sweep graph it keeps: a node at
// each vertex, each edge read as one or more segments (split nodes between them) evaluated
// exactly from the edge's line or arc and its profile. An open end whose cap is not among the
// task's openings ends its segment one radius short of the cap, where a centre line of the
// closed end would stop.
#include <cmath>
#include <vector>

#include "standin/skeleton/skeleton.h"
#include "standin/skeleton/sweep_model.h"

namespace cad_abstraction {

namespace {

/// One piece of an edge, between two arc lengths from the edge's start. Never changes.
class Segment final : public ISkeletonSegment {
 public:
  // The parameter is the arc length from the start of the whole edge, not of the piece. Sharing
  // ownership of the graph keeps the edge index valid for as long as the segment lives.
  Segment(std::shared_ptr<const sweep::Graph> graph, int edge, double start, double end)
      : graph_(std::move(graph)), edge_(edge), start_(start), end_(end) {}

  bool EvaluateLength(double from, double to, double, double& length) const override {
    if (!Inside(from) || !Inside(to)) return false;
    // As the parameter is itself an arc length, the length is a plain difference: 0.2 to 0.5 gives
    // 0.3, and so does 0.5 to 0.2.
    length = std::abs(to - from);
    return true;
  }
  bool Evaluate(double t, int order, SegmentCoord& coord) const override {
    if (!Inside(t) || order < 0 || order > 2) return false;
    sweep::Point value, first, second;
    // All three values are computed whatever the order; those above the requested order are then
    // handed out as zeros.
    sweep::EvaluateEdge(*graph_, graph_->edges[edge_], t, value, first, second);
    coord.Value = value;
    coord.FirstDer = order >= 1 ? first : Vector3{0, 0, 0};
    coord.SecondDer = order >= 2 ? second : Vector3{0, 0, 0};
    return true;
  }
  // The range need not begin at 0: the second half of an edge of length 1 answers 0.5 to 1.
  bool GetParameterRange(double& start, double& end) const override {
    start = start_;
    end = end_;
    return true;
  }
  bool EvaluateCrossSectionArea(double t, double& area) const override {
    if (!Inside(t)) return false;
    double r, dr;
    // EdgeSection gives radius, derivative and area together; here only the area is kept, while
    // EvaluateRadius keeps the other two.
    sweep::EdgeSection(*graph_, graph_->edges[edge_], t, r, dr, area);
    return true;
  }
  bool EvaluateIsCircle(double t, bool& isCircle) const override {
    if (!Inside(t)) return false;
    isCircle = graph_->edges[edge_].circle;
    return true;
  }
  bool EvaluateRadius(double t, double& radius, double& derivative) const override {
    if (!Inside(t)) return false;
    double area;
    sweep::EdgeSection(*graph_, graph_->edges[edge_], t, radius, derivative, area);
    return true;
  }

 private:
  bool Inside(double t) const {
    // The slack lets a caller's end parameter pass despite rounding; with an end of 1 it is 2e-12.
    // NaN and infinity are refused.
    const double slack = 1e-12 * (1 + std::abs(end_));
    return std::isfinite(t) && t >= start_ - slack && t <= end_ + slack;
  }

  const std::shared_ptr<const sweep::Graph> graph_;
  const int edge_;
  const double start_, end_;
};

// Segments are added only while SkeletonOf builds the graph; afterwards the node is reached
// through its const interface methods.
class Node final : public ISkeletonNode {
 public:
  explicit Node(Vector3 position) : position_(position) {}
  void Add(const boost::shared_ptr<ISkeletonSegment>& segment) { segments_.push_back(segment); }
  void GetConnectedSegments(znq_shared_array<boost::shared_ptr<ISkeletonSegment>>& segments) const override {
    segments = znq_shared_array<boost::shared_ptr<ISkeletonSegment>>(segments_);
  }
  Vector3 GetPosition() const override { return position_; }

 private:
  Vector3 position_;
  std::vector<boost::shared_ptr<ISkeletonSegment>> segments_;
};

class Skeleton final : public ISkeleton {
 public:
  Skeleton(std::vector<boost::shared_ptr<ISkeletonSegment>> segments, std::vector<boost::shared_ptr<ISkeletonNode>> nodes)
      : segments_(std::move(segments)), nodes_(std::move(nodes)) {}
  void GetSegments(znq_shared_array<boost::shared_ptr<ISkeletonSegment>>& segments) const override {
    segments = znq_shared_array<boost::shared_ptr<ISkeletonSegment>>(segments_);
  }
  void GetNodes(znq_shared_array<boost::shared_ptr<ISkeletonNode>>& nodes) const override {
    nodes = znq_shared_array<boost::shared_ptr<ISkeletonNode>>(nodes_);
  }

 private:
  std::vector<boost::shared_ptr<ISkeletonSegment>> segments_;
  std::vector<boost::shared_ptr<ISkeletonNode>> nodes_;
};

double Distance(const sweep::Point& a, const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

/// Whether one of the openings is the cap at an open end (its centre at the end's vertex).
bool CapKept(const sweep::Graph& g, const sweep::OpenEnd& end, const znq_shared_array<boost::shared_ptr<VRX::IFace>>& openings) {
  for (const auto& face : openings) {
    double point[3];
    // A null face, or one that gives no point, never matches. The limit has a fixed part and one
    // that grows with the radius: 1.01e-6 at radius 0.01.
    if (face && face->GetPoint(point) == 0 && Distance(g.vertices[end.vertex], point) <= 1e-6 * (1 + end.radius))
      return true;
  }
  return false;
}

// Works in three steps that build on each other: settle the usable arc-length range of every edge,
// place the vertex nodes at the ends of those ranges, then cut the ranges into segments and link
// each to the nodes at its two ends.
boost::shared_ptr<ISkeleton> SkeletonOf(const std::shared_ptr<const sweep::Graph>& graph,
                                        const znq_shared_array<boost::shared_ptr<VRX::IFace>>& openings) {
  const sweep::Graph& g = *graph;
  const std::size_t edges = g.edges.size();
  // Arc-length range of each edge, shortened at open ends whose cap was not kept.
  std::vector<double> start(edges, 0), end(edges);
  for (std::size_t i = 0; i < edges; ++i) end[i] = sweep::EdgeLength(g, g.edges[i]);
  std::vector<bool> shortened(g.vertices.size(), false);
  for (const sweep::OpenEnd& open : sweep::OpenEnds(g)) {
    if (CapKept(g, open, openings)) continue;
    const int e = open.edge;
    // The cut is at most half of what is left, so an edge closed at both ends never vanishes. With
    // length 1 and radius 0.8, the first cut takes 0.5 and the second 0.25, leaving 0.25.
    const double cut = std::min(open.radius, 0.5 * (end[e] - start[e]));
    if (g.edges[e].to == open.vertex) end[e] -= cut;
    else start[e] += cut;
    // Remembered so that the node is placed at the shortened end instead of at the vertex;
    // otherwise it would lie apart from its segment.
    shortened[open.vertex] = true;
  }
  auto point = [&](int e, double s) {
    sweep::Point value, first, second;
    sweep::EvaluateEdge(g, g.edges[e], s, value, first, second);
    return value;
  };
  // Vertex nodes first (in vertex order, where some edge meets them), then the split nodes.
  std::vector<boost::shared_ptr<Node>> vertexNodes(g.vertices.size());
  // The first edge that reaches a vertex makes its node and later edges share it, which is what
  // connects them. A shortened vertex is an open end, so its position comes from the range of the
  // edge that ends there.
  for (std::size_t i = 0; i < edges; ++i)
    for (const int v : {g.edges[i].from, g.edges[i].to})
      if (!vertexNodes[v])
        vertexNodes[v].reset(new Node(shortened[v] ? point(static_cast<int>(i), v == g.edges[i].to ? end[i] : start[i])
                                                   : g.vertices[v]));
  std::vector<boost::shared_ptr<ISkeletonSegment>> segments;
  std::vector<boost::shared_ptr<Node>> splitNodes;
  for (std::size_t i = 0; i < edges; ++i) {
    // The split is the number of pieces, not of cuts: 1 leaves the edge whole.
    const int pieces = g.edges[i].split;
    boost::shared_ptr<Node> previous = vertexNodes[g.edges[i].from];
    for (int k = 0; k < pieces; ++k) {
      const double a = start[i] + (end[i] - start[i]) * k / pieces;
      // The last piece takes the range's end itself, so no rounding can leave it short. A range of
      // 0.2 to 1 in two pieces gives 0.2 to 0.6 and 0.6 to 1, and the inner bound is computed by
      // the same formula on both sides.
      const double b = k + 1 == pieces ? end[i] : start[i] + (end[i] - start[i]) * (k + 1) / pieces;
      boost::shared_ptr<ISkeletonSegment> segment(new Segment(graph, static_cast<int>(i), a, b));
      segments.push_back(segment);
      // Each segment is registered at both its nodes, here at its start and below at its end, so
      // neighbouring pieces meet in one shared node.
      previous->Add(segment);
      boost::shared_ptr<Node> next = k + 1 == pieces ? vertexNodes[g.edges[i].to]
                                                     : boost::shared_ptr<Node>(new Node(point(static_cast<int>(i), b)));
      // The last piece ends at a vertex node, which is already kept; listing it here too would
      // give the skeleton the same node twice.
      if (k + 1 < pieces) splitNodes.push_back(next);
      next->Add(segment);
      previous = next;
    }
  }
  std::vector<boost::shared_ptr<ISkeletonNode>> nodes;
  // Vertices that no edge touches have no node and are left out.
  for (const auto& n : vertexNodes)
    if (n) nodes.push_back(n);
  for (const auto& n : splitNodes) nodes.push_back(n);
  return boost::shared_ptr<ISkeleton>(new Skeleton(std::move(segments), std::move(nodes)));
}

}  // namespace

bool BuildSkeletons(const znq_shared_array<SkeletonBuilderTask>& tasks,
                    znq_shared_array<boost::shared_ptr<ISkeleton>>& skeletons, const boost::function<bool()>& cancel) {
  skeletons.clear();
  // Results are gathered apart and handed over only at the end, so every early return leaves
  // `skeletons` empty.
  znq_shared_array<boost::shared_ptr<ISkeleton>> built;
  for (const SkeletonBuilderTask& task : tasks) {
    // Cancelling is asked once before each task, so a skeleton already begun is still finished.
    if (cancel && cancel()) return false;
    if (!task.body) return false;
    const std::shared_ptr<const sweep::Graph> graph = sweep::GraphOf(*task.body);
    // One solid without a sweep graph fails the whole batch, including the tasks already built.
    if (!graph) return false;
    built.push_back(SkeletonOf(graph, task.openings));
  }
  skeletons = built;
  return true;
}

}  // namespace cad_abstraction
