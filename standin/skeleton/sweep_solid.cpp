// Each edge of a sweep graph becomes a solid swept along its centre curve: a cylinder or a cone
// along a line, a disc or rectangle revolved about an arc's axis, a rectangle drawn along a line.
// Where circular ducts meet at an angle a ball of the smaller radius closes the joint. The pieces
// are fused and faces of one surface merged, so each open end is one planar face.
#include "standin/skeleton/sweep_solid.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <vector>

namespace sweep {

namespace {

gp_Pnt P(const Point& p) { return gp_Pnt(p[0], p[1], p[2]); }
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

TopoDS_Shape EdgePiece(const Graph& g, const Edge& e, double offset) {
  const double length = EdgeLength(g, e);
  Point value, first, second;
  EvaluateEdge(g, e, 0, value, first, second);
  if (!e.arc) {
    const gp_Ax2 axis(P(value), gp_Dir(V(first)));
    if (!e.circle) return BRepPrimAPI_MakePrism(ProfileFace(g, e, 0, offset), gp_Vec(V(first)) * length).Shape();
    if (e.r0 == e.r1) return BRepPrimAPI_MakeCylinder(axis, e.r0 + offset, length).Shape();
    return BRepPrimAPI_MakeCone(axis, e.r0 + offset, e.r1 + offset, length).Shape();
  }
  // Rotating the start profile about the arc's axis by the arc's angle sweeps the arc.
  const double radius = std::sqrt(std::pow(value[0] - e.centre[0], 2) + std::pow(value[1] - e.centre[1], 2) +
                                  std::pow(value[2] - e.centre[2], 2));
  const gp_Vec toStart(P(e.centre), P(value));
  const gp_Dir axis(toStart.Crossed(gp_Vec(V(first))));
  return BRepPrimAPI_MakeRevol(ProfileFace(g, e, 0, offset), gp_Ax1(P(e.centre), axis), length / radius).Shape();
}

/// Whether two unit vectors point in opposite directions.
bool Opposite(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < -1 + 1e-9; }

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
    for (const Edge& e : graph.edges) pieces.push_back(EdgePiece(graph, e, offset));
    // Balls where circular ducts meet at an angle.
    for (int v = 0; v < static_cast<int>(graph.vertices.size()); ++v) {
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
