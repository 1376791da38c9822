// Each edge of a sweep graph becomes a solid swept along its centre curve: a cylinder or a cone
// along a line, a disc or rectangle revolved about an arc's axis, a rectangle drawn along a line.
// Two straight ducts meeting at an angle are mitred: each runs on past the corner and is cut by
// the plane halfway between them. Where round ducts otherwise meet at an angle (junctions, an arc
// against a line) a ball of the smaller radius closes the joint. The pieces are fused and faces
// of one surface merged, so each open end is one planar face.
#include "standin/skeleton/sweep_solid.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pln.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <vector>

namespace sweep {

namespace {

gp_Pnt P(const Point& p) { return gp_Pnt(p[0], p[1], p[2]); }
Point Sub3(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
gp_Vec V(const Point& p) { return gp_Vec(p[0], p[1], p[2]); }

/// The profile of an edge at arc length s, grown by offset, as a planar face across the curve.
TopoDS_Face ProfileFace(const Graph& g, const Edge& e, double s, double offset) {
  Point value, first, second;
  EvaluateEdge(g, e, s, value, first, second);
  const gp_Dir t(V(first));
  if (e.circle) {
    double r, dr, area;
    EdgeSection(g, e, s, r, dr, area);
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(P(value), t), r + offset));
    return BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(circle).Wire(), true);
  }
  gp_Vec up = V(e.up);
  up -= gp_Vec(t) * up.Dot(gp_Vec(t));
  const gp_Vec h = up.Normalized() * (0.5 * e.height + offset);
  const gp_Vec w = gp_Vec(t).Crossed(up).Normalized() * (0.5 * e.width + offset);
  const gp_Pnt c = P(value);
  BRepBuilderAPI_MakePolygon polygon(c.Translated(w + h), c.Translated(-w + h), c.Translated(-w - h), c.Translated(w - h),
                                     true);
  return BRepBuilderAPI_MakeFace(polygon.Wire(), true);
}

/// A line's piece, run on by `before` past its start and `after` past its end (a cone's radius
/// going on at its slope).
TopoDS_Shape LinePiece(const Graph& g, const Edge& e, double offset, double before, double after) {
  const double length = EdgeLength(g, e);
  Point value, first, second;
  EvaluateEdge(g, e, 0, value, first, second);
  const gp_Vec d(V(first));
  const gp_Pnt start = P(value).Translated(-d * before);
  const double total = length + before + after;
  if (!e.circle) {
    TopoDS_Face face = ProfileFace(g, e, 0, offset);
    gp_Trsf back;
    back.SetTranslation(-d * before);
    face = TopoDS::Face(BRepBuilderAPI_Transform(face, back, true).Shape());
    return BRepPrimAPI_MakePrism(face, d * total).Shape();
  }
  const gp_Ax2 axis(start, gp_Dir(d));
  const double slope = (e.r1 - e.r0) / length;
  const double r0 = e.r0 - slope * before + offset, r1 = e.r1 + slope * after + offset;
  if (e.r0 == e.r1) return BRepPrimAPI_MakeCylinder(axis, r0, total).Shape();
  return BRepPrimAPI_MakeCone(axis, r0, r1, total).Shape();
}

TopoDS_Shape EdgePiece(const Graph& g, const Edge& e, double offset) {
  const double length = EdgeLength(g, e);
  Point value, first, second;
  EvaluateEdge(g, e, 0, value, first, second);
  if (!e.arc) return LinePiece(g, e, offset, 0, 0);
  // Rotating the start profile about the arc's axis by the arc's angle sweeps the arc.
  const double radius = std::sqrt(std::pow(value[0] - e.centre[0], 2) + std::pow(value[1] - e.centre[1], 2) +
                                  std::pow(value[2] - e.centre[2], 2));
  const gp_Vec toStart(P(e.centre), P(value));
  const gp_Dir axis(toStart.Crossed(gp_Vec(V(first))));
  return BRepPrimAPI_MakeRevol(ProfileFace(g, e, 0, offset), gp_Ax1(P(e.centre), axis), length / radius).Shape();
}

/// Whether two unit vectors point in opposite directions.
bool Opposite(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < -1 + 1e-9; }

/// A mitred corner: two lines meeting at vertex `v` at an angle below 170 degrees of deflection.
struct Mitre {
  int vertex = -1;
  int first = -1;  ///< the edge the way comes in by
  gp_Dir normal;   ///< of the cutting plane, along the way from the first edge into the second
  double reach = 0;  ///< how far past the corner each duct must run before the cut
};

/// The mitres of the graph, by vertex (-1 where there is none).
std::vector<Mitre> Mitres(const Graph& g, double offset) {
  std::vector<Mitre> mitres(g.vertices.size());
  const std::vector<int> degree = Degrees(g);
  for (int v = 0; v < static_cast<int>(g.vertices.size()); ++v) {
    if (degree[v] != 2) continue;
    std::vector<int> at;
    for (int i = 0; i < static_cast<int>(g.edges.size()); ++i)
      if (g.edges[i].from == v || g.edges[i].to == v) at.push_back(i);
    const Edge &a = g.edges[at[0]], &b = g.edges[at[1]];
    if (a.arc || b.arc) continue;
    // Directions along the way through the corner: into it along a, out of it along b.
    auto along = [&](const Edge& e, bool into) {
      const Point d = Sub3(g.vertices[e.to], g.vertices[e.from]);
      const bool forward = (e.to == v) == into;
      return gp_Vec(V(d)).Normalized() * (forward ? 1.0 : -1.0);
    };
    const gp_Vec in = along(a, true), out = along(b, false);
    const double cosine = in.Dot(out);
    if (cosine > 1 - 1e-12 || cosine < std::cos(170 * 3.141592653589793 / 180)) continue;
    double biggest = 0;
    for (const Edge* e : {&a, &b}) {
      const double s = e->to == v ? EdgeLength(g, *e) : 0;
      double r, dr, area;
      EdgeSection(g, *e, s, r, dr, area);
      biggest = std::max(biggest, e->circle ? r : 0.5 * std::hypot(e->width, e->height));
    }
    const double half = 0.5 * std::acos(std::max(-1.0, std::min(1.0, cosine)));
    mitres[v] = {v, at[0], gp_Dir(in + out), 1.05 * (biggest + offset) * std::tan(half) + 1e-9};
  }
  return mitres;
}

/// How far each straight round duct's outside (offset > 0) runs on past its start and its end to
/// close a shoulder: where two ducts continue each other and the other one is narrower, the
/// wider one's wall goes on by the wall thickness over the narrower one.
std::vector<std::pair<double, double>> Shoulders(const Graph& g, double offset) {
  std::vector<std::pair<double, double>> run(g.edges.size(), {0.0, 0.0});
  if (!(offset > 0)) return run;
  for (int v = 0; v < static_cast<int>(g.vertices.size()); ++v) {
    std::vector<int> at;
    for (int i = 0; i < static_cast<int>(g.edges.size()); ++i)
      if (g.edges[i].from == v || g.edges[i].to == v) at.push_back(i);
    if (at.size() != 2) continue;
    double radius[2];
    Point away[2];
    bool round = true;
    for (int k = 0; k < 2; ++k) {
      const Edge& e = g.edges[at[k]];
      round = round && e.circle && !e.arc;
      const double s = e.to == v ? EdgeLength(g, e) : 0;
      Point value, first, second;
      EvaluateEdge(g, e, s, value, first, second);
      double dr, area;
      EdgeSection(g, e, s, radius[k], dr, area);
      away[k] = e.to == v ? Point{-first[0], -first[1], -first[2]} : first;
    }
    if (!round || !Opposite(away[0], away[1])) continue;
    if (std::abs(radius[0] - radius[1]) <= 1e-12 * std::max(radius[0], radius[1])) continue;
    const int wide = radius[0] > radius[1] ? at[0] : at[1];
    (g.edges[wide].from == v ? run[wide].first : run[wide].second) = offset;
  }
  return run;
}

/// The part of `piece` on the side of the plane through `point` that `keep` points to.
TopoDS_Shape KeepSide(const TopoDS_Shape& piece, const gp_Pnt& point, const gp_Dir& keep) {
  const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(point, keep));
  const TopoDS_Shape half = BRepPrimAPI_MakeHalfSpace(plane, point.Translated(gp_Vec(keep))).Solid();
  BRepAlgoAPI_Common common(piece, half);
  if (!common.IsDone() || common.HasErrors()) return {};
  return common.Shape();
}

TopoDS_Shape Fuse(const std::vector<TopoDS_Shape>& pieces) {
  if (pieces.empty()) return {};
  if (pieces.size() == 1) return pieces.front();
  TopTools_ListOfShape arguments, tools;
  arguments.Append(pieces.front());
  for (std::size_t i = 1; i < pieces.size(); ++i) tools.Append(pieces[i]);
  BRepAlgoAPI_Fuse fuse;
  fuse.SetArguments(arguments);
  fuse.SetTools(tools);
  fuse.SetRunParallel(false);
  fuse.Build();
  if (!fuse.IsDone() || fuse.HasErrors()) return {};
  ShapeUpgrade_UnifySameDomain unify(fuse.Shape(), true, true, false);
  unify.Build();
  return unify.Shape();
}

}  // namespace

TopoDS_Shape SweepSolid(const Graph& graph, double offset, double extend) {
  try {
    std::vector<TopoDS_Shape> pieces;
    const std::vector<Mitre> mitres = Mitres(graph, offset);
    const std::vector<std::pair<double, double>> shoulders = Shoulders(graph, offset);
    for (int i = 0; i < static_cast<int>(graph.edges.size()); ++i) {
      const Edge& e = graph.edges[i];
      const Mitre &atStart = mitres[e.from], &atEnd = mitres[e.to];
      const double before = atStart.vertex < 0 ? shoulders[i].first : atStart.reach;
      const double after = atEnd.vertex < 0 ? shoulders[i].second : atEnd.reach;
      if (e.arc || (before == 0 && after == 0)) {
        pieces.push_back(EdgePiece(graph, e, offset));
        continue;
      }
      TopoDS_Shape piece = LinePiece(graph, e, offset, before, after);
      // Cut back to the mitre plane: the way's first duct keeps what lies before it, the second
      // what lies after it.
      for (const Mitre* m : {&atStart, &atEnd})
        if (m->vertex >= 0 && !piece.IsNull())
          piece = KeepSide(piece, P(graph.vertices[m->vertex]), m->first == i ? m->normal.Reversed() : m->normal);
      if (piece.IsNull()) return {};
      pieces.push_back(piece);
    }
    // Balls where round ducts meet at an angle and are not mitred.
    for (int v = 0; v < static_cast<int>(graph.vertices.size()); ++v) {
      if (mitres[v].vertex >= 0) continue;
      std::vector<Point> tangents;
      double smallest = 0;
      bool circles = true;
      for (const Edge& e : graph.edges) {
        if (e.from != v && e.to != v) continue;
        const double s = e.to == v ? EdgeLength(graph, e) : 0;
        Point value, first, second;
        EvaluateEdge(graph, e, s, value, first, second);
        tangents.push_back(e.to == v ? first : Point{-first[0], -first[1], -first[2]});
        double r, dr, area;
        EdgeSection(graph, e, s, r, dr, area);
        smallest = tangents.size() == 1 ? r : std::min(smallest, r);
        circles = circles && e.circle;
      }
      if (tangents.size() < 2 || !circles) continue;
      if (tangents.size() == 2 && Opposite(tangents[0], tangents[1])) continue;
      pieces.push_back(BRepPrimAPI_MakeSphere(P(graph.vertices[v]), smallest + offset).Shape());
    }
    if (extend > 0)
      for (const OpenEnd& end : OpenEnds(graph)) {
        const Edge& e = graph.edges[end.edge];
        const double s = e.to == end.vertex ? EdgeLength(graph, e) : 0;
        const TopoDS_Face face = ProfileFace(graph, e, s, offset);
        pieces.push_back(BRepPrimAPI_MakePrism(face, V(end.outward) * extend).Shape());
      }
    return Fuse(pieces);
  } catch (const Standard_Failure&) {
    return {};
  }
}

TopoDS_Shape WallSolid(const Graph& graph) {
  try {
    const TopoDS_Shape outer = SweepSolid(graph, graph.wall);
    // The cavity pokes out of the open ends so that the cut leaves no film there.
    const TopoDS_Shape inner = SweepSolid(graph, 0, graph.wall);
    if (outer.IsNull() || inner.IsNull()) return {};
    BRepAlgoAPI_Cut cut(outer, inner);
    if (!cut.IsDone() || cut.HasErrors()) return {};
    return cut.Shape();
  } catch (const Standard_Failure&) {
    return {};
  }
}

}  // namespace sweep
