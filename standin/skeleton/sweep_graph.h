// Sweep graphs: the description the skeleton builder makes its ducts from. Vertices are points;
// each edge sweeps a profile (a circle whose radius varies linearly from the edge's start to its
// end, or a w x h rectangle) along a centre curve (a straight line, or a circular arc of less than
// a half turn around a given centre). A vertex met by one edge only is an open end, closed by a
// planar cap in the fluid volume. A model file holds one or more parts, one graph each:
//   {"parts": [{"name": "pipe", "wall": 0.002, "vertices": [[0,0,0], [1,0,0]],
//     "edges": [{"from": 0, "to": 1, "curve": "line", "circle": [0.05, 0.05], "split": 1}]}]}
// with "curve": {"arc": [cx, cy, cz]} for an arc and "rectangle": {"width": w, "height": h,
// "up": [x, y, z]} for a rectangular profile (height along `up` projected across the curve).
#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cadhost/cadhost.h"

namespace sweep {

using Point = std::array<double, 3>;

struct Edge {
  int from = 0, to = 0;
  bool arc = false;
  Point centre{0, 0, 0};  ///< of an arc
  bool circle = true;
  double r0 = 0, r1 = 0;          ///< circle radius at the start and at the end
  double width = 0, height = 0;   ///< rectangle
  Point up{0, 0, 1};              ///< rectangle: the direction of its height
  int split = 1;                  ///< skeleton segments the edge is read as
};

struct Graph {
  std::string name;
  double wall = 0;  ///< wall thickness of the part's body
  std::vector<Point> vertices;
  std::vector<Edge> edges;
};

/// A fault of a sweep-graph text, with what and where.
class format_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The parts of a model text; throws format_error for bad JSON, a missing or wrong field, an edge
/// between unknown or equal vertices, a non-positive size, an arc whose ends are not at the same
/// distance from its centre or span a half turn or more, or an arc whose radius varies.
std::vector<Graph> ParseModel(const std::string& text);
/// The parts of a model file; format_error also when the file cannot be read.
std::vector<Graph> LoadModel(const std::string& path);

/// The graph moved by a placement (16 values: rotation, translation, scale).
Graph Transformed(const Graph& graph, const double placement[16]);
/// Number of edges at each vertex.
std::vector<int> Degrees(const Graph& graph);
/// Edge length along its centre curve.
double EdgeLength(const Graph& graph, const Edge& edge);
/// Centre-curve position, first and second derivative by arc length s from the edge's start.
void EvaluateEdge(const Graph& graph, const Edge& edge, double s, Point& value, Point& first, Point& second);
/// Equivalent radius and its derivative by arc length at s; the cross-section area at s.
void EdgeSection(const Graph& graph, const Edge& edge, double s, double& radius, double& derivative, double& area);

/// An open end: vertex, the edge ending there, the outward tangent and the profile's radius
/// (equivalent radius for a rectangle).
struct OpenEnd {
  int vertex = 0;
  int edge = 0;
  Point outward{0, 0, 0};
  double radius = 0;
};
std::vector<OpenEnd> OpenEnds(const Graph& graph);

/// Joins graphs into one, vertices closer than `tolerance` to a vertex of an earlier graph (both
/// open ends) becoming that vertex; the name is the first graph's.
Graph Join(const std::vector<Graph>& graphs, double tolerance);

/// A manifold of `branches` branches: a header pipe along x (one edge per branch) with a branch
/// at right angles at each of its inner vertices, each branch a pipe, a 90 degree bend and a
/// pipe; 4 x `branches` + 1 edges, every joint a T. Alternate branches leave to +y and -y.
Graph Manifold(int branches);

/// What a body built from a sweep graph keeps beside it.
struct Attachment : cadhost::BodyAttachment {
  enum Role { Wall, Fluid } role = Wall;
  std::shared_ptr<const Graph> graph;
};

}  // namespace sweep
