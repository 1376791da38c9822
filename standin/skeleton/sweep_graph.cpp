// Reading, moving and evaluating sweep graphs.
#include "standin/skeleton/sweep_graph.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/base/json_text.h"
#include "platform/cadhost/host_layouts.h"

namespace sweep {

namespace {

namespace L = cadhost::layout;
// Turns JSON text into checked graphs, then measures, moves, builds and joins graphs. LoadModel
// passes a file's text to ParseModel, which reads a part's vertices before its edges, because
// ReadEdge checks an edge against the vertices already stored. The functions after the parser do
// not repeat those checks: they index vertices and divide by lengths and radii directly, so a
// graph made in code must keep the same rules. Arc geometry goes through ArcFrame, and positions
// on an edge are arc lengths from its `from` vertex.
constexpr double kPi = 3.141592653589793;
/// Coordinates and sizes beyond this are refused, so that lengths and areas stay finite.
constexpr double kLargest = 1e9;

Point Sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point Add(const Point& a, const Point& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Point Scale(const Point& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Norm(const Point& a) { return std::sqrt(Dot(a, a)); }

/// The unit vectors of an arc's plane: u towards the start, v towards the end; and its angle.
void ArcFrame(const Graph& g, const Edge& e, Point& u, Point& v, double& radius, double& angle) {
  // Taking from b its part along u leaves the direction square to u, which becomes v. With the
  // centre at the origin, start (1,0,0) and end (0,1,0), u is (1,0,0), v is (0,1,0) and the angle
  // is atan2(1, 0), a quarter turn. The start must not lie on the centre, since the radius is
  // divided by.
  const Point a = Sub(g.vertices[e.from], e.centre), b = Sub(g.vertices[e.to], e.centre);
  radius = Norm(a);
  u = Scale(a, 1 / radius);
  const Point w = Sub(b, Scale(u, Dot(b, u)));
  const double wn = Norm(w);
  // When both ends lie on one line with the centre they fix no plane; v stays null, which ReadEdge
  // takes as a refusal.
  v = wn > 0 ? Scale(w, 1 / wn) : Point{0, 0, 0};
  angle = std::atan2(Dot(b, v), Dot(b, u));
}

Point ReadPoint(const nlohmann::json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 3) throw format_error(where + ": a point is three numbers");
  Point p;
  for (int i = 0; i < 3; ++i) {
    if (!j[i].is_number()) throw format_error(where + ": a point is three numbers");
    p[i] = j[i].get<double>();
    // The negated comparison also refuses a NaN, which a plain "greater than" test would let
    // through.
    if (!(std::abs(p[i]) <= kLargest)) throw format_error(where + ": a coordinate is beyond 1e9");
  }
  return p;
}

double ReadPositive(const nlohmann::json& j, const char* key, const std::string& where) {
  if (!j.contains(key) || !j[key].is_number()) throw format_error(where + ": \"" + key + "\" must be a number");
  const double v = j[key].get<double>();
  if (!(v > 0) || !(v <= kLargest)) throw format_error(where + ": \"" + key + "\" must be positive, at most 1e9");
  return v;
}

Edge ReadEdge(const Graph& g, const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) throw format_error(where + ": an edge is an object");
  Edge e;
  for (const char* key : {"from", "to"})
    if (!j.contains(key) || !j[key].is_number_integer()) throw format_error(where + ": \"" + key + "\" must be a vertex index");
  // The range is checked in 64 bits before narrowing to int; otherwise 4294967296 could wrap to 0
  // and pass as the first vertex.
  const auto from = j["from"].get<std::int64_t>(), to = j["to"].get<std::int64_t>();
  const auto n = static_cast<std::int64_t>(g.vertices.size());
  if (from < 0 || from >= n || to < 0 || to >= n) throw format_error(where + ": no such vertex");
  e.from = static_cast<int>(from);
  e.to = static_cast<int>(to);
  if (e.from == e.to) throw format_error(where + ": an edge joins two different vertices");
  // An edge without "curve" is a straight line.
  const nlohmann::json curve = j.value("curve", nlohmann::json("line"));
  if (curve.is_object() && curve.contains("arc")) {
    e.arc = true;
    e.centre = ReadPoint(curve["arc"], where + " arc");
  } else if (curve != "line") {
    throw format_error(where + ": \"curve\" is \"line\" or {\"arc\": centre}");
  }
  // A circle wins when both profiles are given; the rectangle is then not read.
  if (j.contains("circle")) {
    const auto& c = j["circle"];
    if (!c.is_array() || c.size() != 2 || !c[0].is_number() || !c[1].is_number())
      throw format_error(where + ": \"circle\" is the start and end radius");
    e.r0 = c[0].get<double>();
    e.r1 = c[1].get<double>();
    if (!(e.r0 > 0) || !(e.r1 > 0) || !(e.r0 <= kLargest) || !(e.r1 <= kLargest))
      throw format_error(where + ": radii must be positive, at most 1e9");
  } else if (j.contains("rectangle")) {
    const auto& r = j["rectangle"];
    e.circle = false;
    e.width = ReadPositive(r, "width", where + " rectangle");
    e.height = ReadPositive(r, "height", where + " rectangle");
    if (r.contains("up")) e.up = ReadPoint(r["up"], where + " rectangle up");
  } else {
    throw format_error(where + ": a profile (\"circle\" or \"rectangle\") is needed");
  }
  if (j.contains("split")) {
    // Anything but an integer becomes 0 here and so fails the same range test.
    const bool count = j["split"].is_number_integer();
    const std::int64_t split = count ? j["split"].get<std::int64_t>() : 0;
    if (split < 1 || split > 1000) throw format_error(where + ": \"split\" is a count from 1 to 1000");
    e.split = static_cast<int>(split);
  }
  const Point a = g.vertices[e.from], b = g.vertices[e.to];
  if (e.arc) {
    const double ra = Norm(Sub(a, e.centre)), rb = Norm(Sub(b, e.centre));
    // The tolerance is relative: at radius 2 the two distances may differ by 2e-9.
    if (!(ra > 0) || std::abs(ra - rb) > 1e-9 * ra) throw format_error(where + ": arc ends differ in distance from the centre");
    Point u, v;
    double radius, angle;
    ArcFrame(g, e, u, v, radius, angle);
    // Near zero or a half turn the ends barely fix the arc's plane, so a small margin is kept at
    // both limits.
    if (Norm(v) == 0 || !(angle > 1e-9) || angle >= kPi - 1e-9) throw format_error(where + ": an arc spans less than a half turn");
    if (e.circle && e.r0 != e.r1) throw format_error(where + ": the radius of an arc's profile is constant");
    // The farthest the profile reaches from the curve, however it is turned: half the diagonal for
    // a rectangle, so 3 by 4 gives 2.5. Staying below the arc's radius keeps the profile off the
    // axis it is revolved about.
    const double biggest = e.circle ? e.r0 : 0.5 * std::hypot(e.width, e.height);
    if (biggest >= radius) throw format_error(where + ": the profile is wider than the arc's radius");
  } else if (!(Norm(Sub(b, a)) > 0)) {
    throw format_error(where + ": a line joins two different points");
  }
  if (!e.circle) {
    // The height runs across the curve: "up" must not be null nor run along the start tangent.
    Point t;
    // At the start of an arc the tangent is v, a quarter turn on from the radial direction u.
    if (e.arc) {
      Point u;
      double radius, angle;
      ArcFrame(g, e, u, t, radius, angle);
    } else {
      const Point d = Sub(b, a);
      t = Scale(d, 1 / Norm(d));
    }
    // The length of "up" left after removing its part along the tangent, compared with its full
    // length so that the size of "up" does not matter.
    const double across = Norm(Sub(e.up, Scale(t, Dot(e.up, t))));
    if (!(across > 1e-9 * Norm(e.up)) || !(Norm(e.up) > 0)) throw format_error(where + ": \"up\" must run across the curve");
  }
  return e;
}

Graph ReadGraph(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) throw format_error(where + ": a part is an object");
  Graph g;
  g.name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : where;
  if (j.contains("wall")) g.wall = ReadPositive(j, "wall", where);
  if (!j.contains("vertices") || !j["vertices"].is_array() || j["vertices"].empty())
    throw format_error(where + ": \"vertices\" must list points");
  for (std::size_t i = 0; i < j["vertices"].size(); ++i)
    g.vertices.push_back(ReadPoint(j["vertices"][i], where + " vertex " + std::to_string(i)));
  if (!j.contains("edges") || !j["edges"].is_array() || j["edges"].empty())
    throw format_error(where + ": \"edges\" must list edges");
  for (std::size_t i = 0; i < j["edges"].size(); ++i)
    g.edges.push_back(ReadEdge(g, j["edges"][i], where + " edge " + std::to_string(i)));
  // Zero can only mean that "wall" was not given, as ReadPositive refuses it. A rectangle counts
  // by half its shorter side: a circle going from 0.05 to 0.03 beside a 0.1 by 0.04 rectangle
  // gives a thinnest size of 0.02 and a wall of 0.002.
  if (g.wall == 0) {  // a tenth of the thinnest duct
    double thinnest = 0;
    for (const Edge& e : g.edges) {
      const double r = e.circle ? std::min(e.r0, e.r1) : 0.5 * std::min(e.width, e.height);
      thinnest = thinnest == 0 ? r : std::min(thinnest, r);
    }
    g.wall = 0.1 * thinnest;
  }
  return g;
}

}  // namespace

std::vector<Graph> ParseModel(const std::string& text) {
  nlohmann::json j;
  try {
    j = platform::ParseJson<nlohmann::json>(text);
  } catch (const nlohmann::json::exception& e) {
    throw format_error(std::string("not JSON: ") + e.what());
  }
  if (!j.is_object() || !j.contains("parts") || !j["parts"].is_array() || j["parts"].empty())
    throw format_error("a model lists its \"parts\"");
  std::vector<Graph> parts;
  for (std::size_t i = 0; i < j["parts"].size(); ++i) parts.push_back(ReadGraph(j["parts"][i], "part " + std::to_string(i)));
  return parts;
}

std::vector<Graph> LoadModel(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw format_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseModel(text.str());
}

Graph Transformed(const Graph& graph, const double m[16]) {
  // A scale that is zero or negative counts as 1.
  const double s = m[L::kXformScale] > 0 ? m[L::kXformScale] : 1.0;
  auto rotate = [&](const Point& p) {
    Point r;
    for (int i = 0; i < 3; ++i) r[i] = m[3 * i] * p[0] + m[3 * i + 1] * p[1] + m[3 * i + 2] * p[2];
    return r;
  };
  // Scale comes first, then rotation, then translation, so the translation is not scaled. With no
  // rotation, scale 2 and translation (1,0,0), the point (3,0,0) goes to (7,0,0).
  auto move = [&](const Point& p) {
    const Point r = rotate(Scale(p, s));
    return Point{r[0] + m[L::kXformTranslation], r[1] + m[L::kXformTranslation + 1], r[2] + m[L::kXformTranslation + 2]};
  };
  Graph g = graph;
  for (auto& v : g.vertices) v = move(v);
  for (auto& e : g.edges) {
    e.centre = move(e.centre);
    // A direction: it turns with the body but is neither shifted nor scaled.
    e.up = rotate(e.up);
    e.r0 *= s, e.r1 *= s, e.width *= s, e.height *= s;
  }
  g.wall *= s;
  return g;
}

std::vector<int> Degrees(const Graph& graph) {
  std::vector<int> d(graph.vertices.size(), 0);
  for (const auto& e : graph.edges) ++d[e.from], ++d[e.to];
  return d;
}

// For an arc this is radius times angle: a quarter turn at radius 2 is pi long.
double EdgeLength(const Graph& graph, const Edge& edge) {
  if (!edge.arc) return Norm(Sub(graph.vertices[edge.to], graph.vertices[edge.from]));
  Point u, v;
  double radius, angle;
  ArcFrame(graph, edge, u, v, radius, angle);
  return radius * angle;
}

// The first derivative has unit length because s is arc length. s is not clamped, so a value
// outside the edge runs on along the same line or circle.
void EvaluateEdge(const Graph& graph, const Edge& edge, double s, Point& value, Point& first, Point& second) {
  if (!edge.arc) {
    const Point a = graph.vertices[edge.from];
    const Point d = Sub(graph.vertices[edge.to], a);
    first = Scale(d, 1 / Norm(d));
    value = Add(a, Scale(first, s));
    second = {0, 0, 0};
    return;
  }
  Point u, v;
  double radius, angle;
  ArcFrame(graph, edge, u, v, radius, angle);
  // At radius 2 and s = pi, phi is a quarter turn: the value is centre + 2v, the first derivative
  // is -u, and the second is -v/2, pointing to the centre with length 1/radius.
  const double phi = s / radius, c = std::cos(phi), n = std::sin(phi);
  const Point radial = Add(Scale(u, c), Scale(v, n));
  value = Add(edge.centre, Scale(radial, radius));
  first = Add(Scale(u, -n), Scale(v, c));
  second = Scale(radial, -1 / radius);
}

void EdgeSection(const Graph& graph, const Edge& edge, double s, double& radius, double& derivative, double& area) {
  // A rectangle is stood in for by the circle of equal area, the same all along the edge.
  if (!edge.circle) {
    area = edge.width * edge.height;
    radius = std::sqrt(area / kPi);
    derivative = 0;
    return;
  }
  const double length = EdgeLength(graph, edge);
  // The radius changes evenly: from 0.05 to 0.03 over a length of 2 the derivative is -0.01, and
  // halfway the radius is 0.04.
  derivative = (edge.r1 - edge.r0) / length;
  radius = edge.r0 + derivative * s;
  area = kPi * radius * radius;
}

std::vector<OpenEnd> OpenEnds(const Graph& graph) {
  const std::vector<int> degree = Degrees(graph);
  std::vector<OpenEnd> ends;
  for (int v = 0; v < static_cast<int>(graph.vertices.size()); ++v) {
    if (degree[v] != 1) continue;
    for (int i = 0; i < static_cast<int>(graph.edges.size()); ++i) {
      const Edge& e = graph.edges[i];
      if (e.from != v && e.to != v) continue;
      const double s = e.to == v ? EdgeLength(graph, e) : 0;
      Point value, first, second;
      EvaluateEdge(graph, e, s, value, first, second);
      double r, dr, area;
      EdgeSection(graph, e, s, r, dr, area);
      // The tangent runs from start to end, so it already points outward at `to` and must be
      // reversed at `from`.
      ends.push_back({v, i, e.to == v ? first : Scale(first, -1), r});
    }
  }
  return ends;
}

Graph Manifold(int branches) {
  Graph g;
  g.name = "manifold";
  const double r = 0.05, spacing = 1.0, bend = 0.3, leg = 0.5;
  g.wall = 0.005;
  auto pipe = [&](int from, int to) {
    Edge e;
    e.from = from, e.to = to, e.r0 = e.r1 = r;
    return e;
  };
  // Vertex 0 starts the header. Each branch then adds four vertices in a fixed order: junction,
  // start of bend, end of bend, branch end. Junctions therefore sit at 1, 5, 9 and so on, which
  // the index arithmetic below depends on.
  g.vertices.push_back({0, 0, 0});
  for (int i = 0; i < branches; ++i) {
    const double x = spacing * (i + 1), side = i % 2 == 0 ? 1.0 : -1.0;
    const int junction = static_cast<int>(g.vertices.size());
    g.vertices.push_back({x, 0, 0});
    g.edges.push_back(pipe(junction == 1 ? 0 : junction - 4, junction));
    // Up the branch, bend towards +x, and on.
    g.vertices.push_back({x, side * leg, 0});
    g.vertices.push_back({x + bend, side * (leg + bend), 0});
    g.vertices.push_back({x + bend + leg, side * (leg + bend), 0});
    g.edges.push_back(pipe(junction, junction + 1));
    Edge arc = pipe(junction + 1, junction + 2);
    arc.arc = true;
    // Both bend ends are `bend` away from this point, in directions at right angles, which makes a
    // quarter turn.
    arc.centre = {x + bend, side * leg, 0};
    g.edges.push_back(arc);
    g.edges.push_back(pipe(junction + 2, junction + 3));
  }
  // The header goes on past its last branch, so that every branch meets it at a T.
  g.vertices.push_back({spacing * (branches + 1), 0, 0});
  // With two branches there are now ten vertices: the last header piece runs from junction 5 to
  // vertex 9.
  g.edges.push_back(pipe(branches == 0 ? 0 : static_cast<int>(g.vertices.size()) - 5, static_cast<int>(g.vertices.size()) - 1));
  return g;
}

// Adds the graphs one by one, renumbering their vertices through `index`. An end takes the first
// open vertex within tolerance, not the nearest, so the order of the graphs can matter. The wall,
// like the name, comes from the first graph.
Graph Join(const std::vector<Graph>& graphs, double tolerance) {
  Graph joined;
  if (graphs.empty()) return joined;
  joined.name = graphs.front().name;
  joined.wall = graphs.front().wall;
  for (const Graph& g : graphs) {
    // Sized before this graph's vertices are added, so its own ends are never merged with each
    // other. A vertex joined earlier now has two edges and is no longer open.
    std::vector<bool> openJoined(joined.vertices.size(), false);
    for (const OpenEnd& end : OpenEnds(joined)) openJoined[end.vertex] = true;
    const std::vector<int> degree = Degrees(g);
    std::vector<int> index(g.vertices.size(), -1);
    for (std::size_t v = 0; v < g.vertices.size(); ++v) {
      if (degree[v] == 1)
        for (std::size_t w = 0; w < openJoined.size(); ++w)
          if (openJoined[w] && Norm(Sub(joined.vertices[w], g.vertices[v])) <= tolerance) {
            index[v] = static_cast<int>(w);
            openJoined[w] = false;  // one end meets one end
            break;
          }
      if (index[v] < 0) {
        index[v] = static_cast<int>(joined.vertices.size());
        joined.vertices.push_back(g.vertices[v]);
      }
    }
    for (Edge e : g.edges) {
      e.from = index[e.from];
      e.to = index[e.to];
      joined.edges.push_back(e);
    }
  }
  return joined;
}

}  // namespace sweep
