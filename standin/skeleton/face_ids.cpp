// Face identifiers carried across: a fluid face takes the identifier of the wall face it lies
// against, so that the product recognises the fluid's openings as the faces the user knows.
#include "standin/skeleton/face_ids.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>

#include "platform/cadhost/host_api.h"
#include "platform/cadhost/internal/model.h"
#include "standin/kernel/vrx_occt.h"

namespace sweep {

namespace {

/// The unit normal of a face at the point of its surface nearest p; false where it has none.
bool NormalAt(const TopoDS_Face& face, const gp_Pnt& p, gp_Dir& normal) {
  // The point is projected on the whole underlying surface, not on the trimmed face, so a normal
  // is also found for a point beyond the face's edges.
  GeomAPI_ProjectPointOnSurf project(p, BRep_Tool::Surface(face));
  if (project.NbPoints() == 0) return false;
  double u, v;
  project.LowerDistanceParameters(u, v);
  // First derivatives are enough for a normal. It comes from the surface's parametrisation and
  // ignores the face's orientation, so callers may rely on its line but not on its sign.
  BRepLProp_SLProps props(BRepAdaptor_Surface(face), u, v, 1, 1e-9);
  if (!props.IsNormalDefined()) return false;
  normal = props.Normal();
  return true;
}

/// A point in the middle of the first edge of the face's outer boundary.
bool BoundaryPoint(const TopoDS_Face& face, gp_Pnt& p) {
  const TopoDS_Wire outer = BRepTools::OuterWire(face);
  // A face without an outer wire is searched as a whole for its edges.
  for (TopExp_Explorer it(outer.IsNull() ? TopoDS_Shape(face) : TopoDS_Shape(outer), TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge edge = TopoDS::Edge(it.Current());
    // A degenerated edge, such as the pole of a sphere, has shrunk to a point and has no curve in
    // space to evaluate.
    if (BRep_Tool::Degenerated(edge)) continue;
    BRepAdaptor_Curve c(edge);
    p = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
    return true;
  }
  return false;
}

}  // namespace

std::vector<IdentifiedFace> IdentifiedFaces(const boost::shared_ptr<IZNQTopolBody>& body) {
  std::vector<IdentifiedFace> faces;
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> list;
  if (!body || body->GetFaces(list) != 0) return faces;
  for (const auto& face : list) {
    znq_shared_array<int> ids;
    if (!face || face->GetFaceIds(ids) != 0 || ids.empty()) continue;
    boost::any host;
    face->GetHostObject(host);
    TopoDS_Shape shape;
    // The host object holds either a raw host face pointer or a shared kernel face. The pointer
    // form of any_cast answers null on the wrong type instead of throwing, so both can be tried in
    // turn.
    if (cadhost::IFace2* const* h = boost::any_cast<cadhost::IFace2*>(&host); h && *h)
      shape = cadhost::model::FaceShapeOf(*h);
    else if (const auto* k = boost::any_cast<boost::shared_ptr<VRX::IFace>>(&host))
      shape = VRXTopolImpl::FaceShapeOf(*k);
    if (!shape.IsNull()) faces.emplace_back(TopoDS::Face(shape), std::vector<int>(ids.begin(), ids.end()));
  }
  return faces;
}

std::vector<IdentifiedFace> IdentifiedFaces(VRX::IBody& body) {
  std::vector<IdentifiedFace> faces;
  znq_shared_array<boost::shared_ptr<VRX::IFace>> list;
  if (body.GetFaces(list) != 0) return faces;
  for (const auto& face : list) {
    znq_shared_array<int> ids;
    if (face && face->GetIds(ids) == 0 && !ids.empty())
      faces.emplace_back(VRXTopolImpl::FaceShapeOf(face), std::vector<int>(ids.begin(), ids.end()));
  }
  return faces;
}

// Each unidentified target face is tested by one boundary point: first against the boxes, then by
// exact distance, then by the normals. The order of `sources` matters, since the first match wins.
void CarryFaceIds(const std::vector<IdentifiedFace>& sources, VRX::IBody& target) {
  if (sources.empty()) return;
  std::vector<Bnd_Box> boxes(sources.size());
  double size = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    BRepBndLib::Add(sources[i].first, boxes[i]);
    if (!boxes[i].IsVoid()) size = std::max(size, std::sqrt(boxes[i].SquareExtent()));
  }
  // The tolerance grows with the largest box diagonal: a diagonal of 0.5 gives 1.5e-7. The added 1
  // keeps it above zero for tiny models.
  const double tolerance = 1e-7 * (1 + size);
  znq_shared_array<boost::shared_ptr<VRX::IFace>> faces;
  if (target.GetFaces(faces) != 0) return;
  for (const auto& face : faces) {
    znq_shared_array<int> ids;
    // Faces that already have identifiers are left as they are.
    if (!face || face->GetIds(ids) != 0 || !ids.empty()) continue;
    const TopoDS_Face shape = VRXTopolImpl::FaceShapeOf(face);
    gp_Pnt p;
    gp_Dir n;
    if (shape.IsNull() || !BoundaryPoint(shape, p) || !NormalAt(shape, p, n)) continue;
    try {
      const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(p);
      for (std::size_t i = 0; i < sources.size(); ++i) {
        // The box test is cheap and spares most far faces the costly distance computation. The box
        // is copied because enlarging the stored one would add up over the target faces.
        Bnd_Box near = boxes[i];
        near.Enlarge(tolerance);
        if (near.IsOut(p)) continue;
        BRepExtrema_DistShapeShape distance(vertex, sources[i].first);
        gp_Dir m;
        if (!distance.IsDone() || distance.Value() > tolerance || !NormalAt(sources[i].first, p, m)) continue;
        // Touching alone is not enough: a point on a cap's rim also lies on the bore wall, where
        // the normals are perpendicular and the product is 0. The absolute value accepts opposite
        // normals, and the limit allows an angle of about 4.5e-5 radians.
        if (std::abs(n.Dot(m)) < 1 - 1e-9) continue;
        face->SetId(sources[i].second.front());
        break;
      }
    } catch (const Standard_Failure&) {
      // A face that cannot be measured keeps no identifier.
    }
  }
}

}  // namespace sweep
