// Geometry helpers of the stand-in host over OpenCASCADE: boxes, mass properties, type codes,
// the packed B-spline arrays of host_layouts.h. Host sources only.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

#include "platform/cadhost/host_api.h"

namespace cadhost::geometry {

/// Tight box of a shape (6 doubles); false for an empty shape.
bool ShapeBox(const TopoDS_Shape& shape, double* box);
/// Mass properties (12 doubles) at a density; solids by volume, sheets by area, wires by length.
bool MassProperties(const TopoDS_Shape& shape, double density, double* props);
/// Body type code of a shape.
long BodyType(const TopoDS_Shape& shape);
/// Solids of a boolean's result, else its faces, else its edges, as separate shapes.
std::vector<TopoDS_Shape> Pieces(const TopoDS_Shape& shape);
/// A solid tube of the given radius along an edge; null when it cannot be made.
TopoDS_Shape Tube(const TopoDS_Edge& edge, double radius);
/// Type codes.
long SurfaceType(const Handle(Geom_Surface)& surface);
long CurveType(const Handle(Geom_Curve)& curve);
/// The unit normal of a face at (u, v), pointing out of the material (the face's orientation).
bool FaceNormal(const TopoDS_Face& face, double u, double v, double* normal);

/// Packed curve: (dimension, order) (count, periodic) knots points; false when the curve cannot
/// be approximated.
bool PackCurve(const Handle(Geom_Curve)& curve, double first, double last, std::vector<double>& out);
/// Packed surface over the given UV range.
bool PackSurface(const Handle(Geom_Surface)& surface, const double* uv, std::vector<double>& out);
/// The trim chunks of a face, one per boundary loop.
bool PackTrimChunks(const TopoDS_Face& face, std::vector<std::vector<double>>& chunks);

/// Header word of two int32 as a double's bytes.
double PackInts(int first, int second);

}  // namespace cadhost::geometry

namespace cadhost::model {
/// Free surfaces and curves made by the modeller (AddRef'd), and the geometry of a surface.
ISurfaceQOV* NewFreeSurface(Handle(Geom_Surface) surface);
ICurveQOV* NewFreeCurve(Handle(Geom_Curve) curve, double first, double last);
Handle(Geom_Surface) SurfaceGeometry(ISurfaceQOV* surface);
}  // namespace cadhost::model
