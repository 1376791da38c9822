// Geometry helpers of the stand-in host: boxes, mass properties, type codes, B-spline packing.
#include "platform/cadhost/internal/geometry.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/cadhost/host_layouts.h"

namespace cadhost::geometry {

namespace L = cadhost::layout;

// Fills box with the three minima, then the three maxima. False means the shape has no extent, and
// box is left untouched.
bool ShapeBox(const TopoDS_Shape& shape, double* box) {
  Bnd_Box b;
  // The two flags make the box come from the exact geometry, neither from a stored triangulation
  // nor widened by the shape's tolerances.
  BRepBndLib::AddOptimal(shape, b, false, false);
  // Bnd_Box::Get throws on a void box, so this test has to come first.
  if (b.IsVoid()) return false;
  b.Get(box[0], box[1], box[2], box[3], box[4], box[5]);
  return true;
}

// The body type decides what carries the mass: volume for a solid, length for a wire, area for the
// others. A sheet of area 2 at density 3 has volume 0 and mass 6.
bool MassProperties(const TopoDS_Shape& shape, double density, double* p) {
  for (int i = 0; i < L::kMassCount; ++i) p[i] = 0;
  GProp_GProps props;
  GProp_GProps area;
  // Taken for every type, since the area is reported beside the mass and also stands in for it
  // when the body is neither solid nor wire.
  BRepGProp::SurfaceProperties(shape, area);
  const long type = BodyType(shape);
  if (type == L::kBodySolid)
    BRepGProp::VolumeProperties(shape, props);
  else if (type == L::kBodyWire)
    BRepGProp::LinearProperties(shape, props);
  else
    props = area;
  const gp_Pnt c = props.CentreOfMass();
  p[0] = c.X();
  p[1] = c.Y();
  p[2] = c.Z();
  p[L::kMassVolume] = type == L::kBodySolid ? props.Mass() : 0.0;
  p[L::kMassArea] = area.Mass();
  p[L::kMassMass] = props.Mass() * density;
  // OpenCASCADE gives the inertia about the centre of mass and for unit density, hence the
  // scaling. The three diagonal terms come first, then xy, yz and zx.
  const gp_Mat m = props.MatrixOfInertia();
  p[6] = m(1, 1) * density;
  p[7] = m(2, 2) * density;
  p[8] = m(3, 3) * density;
  p[9] = m(1, 2) * density;
  p[10] = m(2, 3) * density;
  p[11] = m(3, 1) * density;
  return true;
}

// Classifies by the highest kind of subshape present. The maps hold a shared subshape once, so an
// edge between two faces is not counted twice.
long BodyType(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return L::kBodyEmpty;
  TopTools_IndexedMapOfShape solids, faces, edges, vertices;
  TopExp::MapShapes(shape, TopAbs_SOLID, solids);
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  if (solids.Extent() > 0) {
    // Faces outside every solid make a general body.
    int inSolids = 0;
    for (int i = 1; i <= solids.Extent(); ++i) {
      TopTools_IndexedMapOfShape f;
      TopExp::MapShapes(solids(i), TopAbs_FACE, f);
      inSolids += f.Extent();
    }
    return inSolids >= faces.Extent() ? L::kBodySolid : L::kBodyGeneral;
  }
  if (faces.Extent() > 0) return L::kBodySheet;
  if (edges.Extent() > 0) return L::kBodyWire;
  if (vertices.Extent() > 0) return L::kBodyPoint;
  return L::kBodyEmpty;
}

// Splits a shape into pieces of the highest kind it contains and ignores all lower kinds: a
// compound of a solid and a loose face gives just the solid. A shape holding nothing but vertices,
// or a null one, gives an empty list.
std::vector<TopoDS_Shape> Pieces(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> out;
  if (shape.IsNull()) return out;
  for (TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE, TopAbs_WIRE, TopAbs_EDGE}) {
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    if (map.Extent() == 0) continue;
    for (int i = 1; i <= map.Extent(); ++i) out.push_back(map(i));
    break;
  }
  return out;
}

// Sweeps a disc of the given radius along the edge. The result is a null shape when the edge has
// no 3D curve, its start has no usable tangent, or the sweep fails.
TopoDS_Shape Tube(const TopoDS_Edge& edge, double radius) {
  double f = 0, l = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(edge, f, l);
  if (c.IsNull()) return {};
  gp_Pnt p;
  gp_Vec d;
  c->D1(f, p, d);
  // gp_Dir throws on a zero vector, so a vanishing tangent has to be caught before the circle is
  // built.
  if (d.Magnitude() < 1e-12) return {};
  // The circle is centred on the curve's start with the tangent as its axis, so the profile stands
  // square to the path.
  const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(p, gp_Dir(d)), radius)).Edge();
  const TopoDS_Face profile = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(circle).Wire()).Face();
  BRepOffsetAPI_MakePipe pipe(BRepBuilderAPI_MakeWire(edge).Wire(), profile);
  pipe.Build();
  return pipe.IsDone() ? pipe.Shape() : TopoDS_Shape();
}

// Looks through a rectangular trim to the surface beneath, so a trimmed plane still answers as a
// plane. A Bezier surface answers as a B-spline. The handle must not be null.
long SurfaceType(const Handle(Geom_Surface)& s0) {
  Handle(Geom_Surface) s = s0;
  if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  if (s->IsKind(STANDARD_TYPE(Geom_Plane))) return L::kSurfPlane;
  if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) return L::kSurfCylinder;
  if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) return L::kSurfCone;
  if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) return L::kSurfSphere;
  if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) return L::kSurfTorus;
  if (s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) || s->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
    return L::kSurfBSpline;
  if (s->IsKind(STANDARD_TYPE(Geom_OffsetSurface))) return L::kSurfOffset;
  if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion))) return L::kSurfExtrusion;
  if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution))) return L::kSurfRevolution;
  return L::kSurfOther;
}

// Treats a trimmed curve as its basis curve. Unlike for surfaces, a Bezier curve falls through to
// the "other" code. The handle must not be null.
long CurveType(const Handle(Geom_Curve)& c0) {
  Handle(Geom_Curve) c = c0;
  if (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  if (c->IsKind(STANDARD_TYPE(Geom_Line))) return L::kCurveLine;
  if (c->IsKind(STANDARD_TYPE(Geom_Circle))) return L::kCurveCircle;
  if (c->IsKind(STANDARD_TYPE(Geom_Ellipse))) return L::kCurveEllipse;
  if (c->IsKind(STANDARD_TYPE(Geom_BSplineCurve))) return L::kCurveBSpline;
  if (c->IsKind(STANDARD_TYPE(Geom_OffsetCurve))) return L::kCurveOffset;
  return L::kCurveOther;
}

// Gives the unit normal at (u, v) with the face's orientation applied, so a reversed face points
// the opposite way to its bare surface.
bool FaceNormal(const TopoDS_Face& face, double u, double v, double* n) {
  BRepGProp_Face f(face);
  gp_Pnt p;
  gp_Vec d;
  f.Normal(u, v, p, d);
  // The vector is the cross product of the two surface derivatives. Where it vanishes there is no
  // direction to normalise, and n stays unchanged.
  if (d.Magnitude() < 1e-300) return false;
  d.Normalize();
  n[0] = d.X();
  n[1] = d.Y();
  n[2] = d.Z();
  return true;
}

// Carries two 32-bit integers in the bytes of one double, each low byte first, with first in bytes
// 0 to 3. PackInts(4, 3) is stored as 04 00 00 00 03 00 00 00. The result is a bit pattern, not a
// number: copy it, and read it back by its bytes.
double PackInts(int first, int second) {
  std::uint8_t bytes[8];
  const std::int32_t a = first, b = second;
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(a) >> (8 * i)) & 0xFF);
    bytes[4 + i] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(b) >> (8 * i)) & 0xFF);
  }
  double d;
  std::memcpy(&d, bytes, 8);
  return d;
}

namespace {

// Repeats each knot by its multiplicity: knots 0 and 1 with multiplicities 4 and 4 become 0 0 0 0
// 1 1 1 1. For a non-periodic spline the length is poles plus order, so a reader can work it out
// from the header.
template <class Knots, class Mults>
void FlatKnots(const Knots& knots, const Mults& mults, std::vector<double>& out) {
  for (int i = knots.Lower(); i <= knots.Upper(); ++i)
    for (int k = 0; k < mults(i); ++k) out.push_back(knots(i));
}

}  // namespace

// Packs the part of a curve between two parameters as a B-spline: two header values, the flat
// knots, then the poles. A straight segment has degree 1 and two poles, which makes 2 + 4 + 6 = 12
// doubles. The two parameters must differ, as Geom_TrimmedCurve throws otherwise.
bool PackCurve(const Handle(Geom_Curve)& curve, double first, double last, std::vector<double>& out) {
  out.clear();
  Handle(Geom_BSplineCurve) b =
      GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, first, last), Convert_TgtThetaOver2);
  if (b.IsNull()) return false;
  // A periodic spline stores fewer poles than its flat knots imply, so it is opened before
  // anything is counted.
  if (b->IsPeriodic()) b->SetNotPeriodic();
  const bool rational = b->IsRational();
  const int dim = rational ? 4 : 3;
  out.push_back(PackInts(dim, b->Degree() + 1));
  out.push_back(PackInts(b->NbPoles(), 0));
  FlatKnots(b->Knots(), b->Multiplicities(), out);
  for (int i = 1; i <= b->NbPoles(); ++i) {
    // Coordinates are written as plain positions, not multiplied by the weight that follows them
    // in a rational curve.
    const gp_Pnt p = b->Pole(i);
    out.push_back(p.X());
    out.push_back(p.Y());
    out.push_back(p.Z());
    if (rational) out.push_back(b->Weight(i));
  }
  return true;
}

namespace {

// Cuts the surface to uv, given as u min, u max, v min, v max, before converting, because an
// unbounded surface such as a plane has no finite B-spline form. May return a null handle, which
// both callers test.
Handle(Geom_BSplineSurface) ToBSpline(const Handle(Geom_Surface)& surface, const double* uv) {
  Handle(Geom_Surface) trimmed = new Geom_RectangularTrimmedSurface(surface, uv[0], uv[1], uv[2], uv[3]);
  Handle(Geom_BSplineSurface) b = GeomConvert::SurfaceToBSplineSurface(trimmed);
  if (!b.IsNull()) {
    if (b->IsUPeriodic()) b->SetUNotPeriodic();
    if (b->IsVPeriodic()) b->SetVNotPeriodic();
  }
  return b;
}

// Writes four values; dimFirst only moves the dimension from last place to first. A plain bicubic
// patch with 4 by 4 poles and dimFirst false gives (4, 4), (4, 4), (0, 0), (3, 0).
void SurfaceHeader(const Handle(Geom_BSplineSurface)& b, std::vector<double>& out, bool dimFirst) {
  const int dim = b->IsURational() || b->IsVRational() ? 4 : 3;
  if (dimFirst) out.push_back(PackInts(dim, 0));
  out.push_back(PackInts(b->UDegree() + 1, b->VDegree() + 1));
  out.push_back(PackInts(b->NbUPoles(), b->NbVPoles()));
  out.push_back(PackInts(0, 0));
  if (!dimFirst) out.push_back(PackInts(dim, 0));
}

// Writes the u knots, the v knots, then the poles with v running fastest. The rational test must
// match the one in SurfaceHeader: being rational in one direction is enough to give every pole a
// weight, and the stride follows from that.
void SurfaceData(const Handle(Geom_BSplineSurface)& b, std::vector<double>& out) {
  const bool rational = b->IsURational() || b->IsVRational();
  FlatKnots(b->UKnots(), b->UMultiplicities(), out);
  FlatKnots(b->VKnots(), b->VMultiplicities(), out);
  for (int i = 1; i <= b->NbUPoles(); ++i)
    for (int j = 1; j <= b->NbVPoles(); ++j) {
      const gp_Pnt p = b->Pole(i, j);
      out.push_back(p.X());
      out.push_back(p.Y());
      out.push_back(p.Z());
      if (rational) out.push_back(b->Weight(i, j));
    }
}

}  // namespace

bool PackSurface(const Handle(Geom_Surface)& surface, const double* uv, std::vector<double>& out) {
  out.clear();
  Handle(Geom_BSplineSurface) b = ToBSpline(surface, uv);
  if (b.IsNull()) return false;
  SurfaceHeader(b, out, false);
  SurfaceData(b, out);
  return true;
}

// Builds one self-contained chunk per wire of the face: the loop's curves in parameter space, then
// a full copy of the surface. On false, chunks may already hold earlier wires, so use it only on
// true.
bool PackTrimChunks(const TopoDS_Face& face, std::vector<std::vector<double>>& chunks) {
  chunks.clear();
  double uv[4];
  BRepTools::UVBounds(face, uv[0], uv[1], uv[2], uv[3]);
  Handle(Geom_BSplineSurface) surface = ToBSpline(BRep_Tool::Surface(face), uv);
  if (surface.IsNull()) return false;
  std::vector<TopoDS_Wire> wires;
  for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) wires.push_back(TopoDS::Wire(w.Current()));
  const int count = static_cast<int>(wires.size());
  for (int k = 0; k < count; ++k) {
    std::vector<Handle(Geom2d_BSplineCurve)> curves;
    // Walks the edges in the order they connect, which a plain TopExp_Explorer does not promise.
    for (BRepTools_WireExplorer e(wires[k], face); e.More(); e.Next()) {
      double f = 0, l = 0;
      // The edge is passed with its orientation, which picks the right one of the two curves a
      // seam edge has on a closed surface.
      Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e.Current(), face, f, l);
      if (pc.IsNull()) return false;
      Handle(Geom2d_BSplineCurve) b = Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(pc, f, l));
      if (b.IsNull()) return false;
      if (b->IsPeriodic()) b->SetNotPeriodic();
      // A reversed edge runs against its curve; flipping the curve makes the loop run head to
      // tail.
      if (e.Current().Orientation() == TopAbs_REVERSED) b->Reverse();
      curves.push_back(b);
    }
    if (curves.empty()) continue;
    std::vector<double> out;
    const int c = static_cast<int>(curves.size());
    out.push_back(PackInts(1, c));
    out.push_back(PackInts(c, 0));
    for (const auto& b : curves) {
      // Degree, dimension and pole count are kept per curve, since one loop may mix plain and
      // rational curves.
      out.push_back(PackInts(b->Degree() + 1, 0));
      out.push_back(PackInts(b->IsRational() ? 3 : 2, b->NbPoles()));
    }
    // All knots of the loop come before any pole. Four straight curves of degree 1 take 2 + 8
    // header values, 16 knots and 16 coordinates, 42 doubles before the surface begins.
    for (const auto& b : curves) FlatKnots(b->Knots(), b->Multiplicities(), out);
    for (const auto& b : curves)
      for (int i = 1; i <= b->NbPoles(); ++i) {
        out.push_back(b->Pole(i).X());
        out.push_back(b->Pole(i).Y());
        if (b->IsRational()) out.push_back(b->Weight(i));
      }
    SurfaceHeader(surface, out, true);
    SurfaceData(surface, out);
    // Closes the chunk with the number of wires and this wire's place, counted from 1: a face with
    // one hole ends its chunks with (2, 1) and (2, 2).
    out.push_back(PackInts(count, k + 1));
    chunks.push_back(std::move(out));
  }
  return !chunks.empty();
}

}  // namespace cadhost::geometry
