// VRX bodies, faces, loops, edges, curves and surfaces over OpenCASCADE shapes. A body lists its
// faces once per shape (the same face objects on every call); a transform makes a new shape.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>
#include <mutex>
#include <vector>

#include "platform/cadhost/host_layouts.h"
#include "standin/kernel/vrx_occt.h"

namespace VRXTopolImpl {

namespace {

namespace L = cadhost::layout;

// Answers geometric questions about VRX bodies from OpenCASCADE shapes. MakeBody picks the class
// for a shape; the body lists its faces once and keeps them, while faces build loops and a surface
// on request, loops build edges, and edges build curves. Each of these takes its own shape handle
// along, so it works without its parent. A transform swaps the body's shape and drops its list, so
// faces handed out earlier still describe the old position. ShapeOf and FaceShapeOf lead back to
// the OpenCASCADE side.
bool Box(const TopoDS_Shape& shape, double box[6]) {
  Bnd_Box b;
  BRepBndLib::AddOptimal(shape, b, false, false);
  if (b.IsVoid()) return false;
  b.Get(box[0], box[1], box[2], box[3], box[4], box[5]);
  return true;
}

class Curve final : public VRX::ICurve {
 public:
  explicit Curve(TopoDS_Edge edge) : edge_(std::move(edge)) {}
  // The ends may come in either order, and the result is positive. A lower accuracy loosens the
  // tolerance: 0.5 gives 2e-9 and 0.001 gives 1e-6, while 0 or a value outside the range falls
  // back to 1e-9.
  long GetLength(double start, double end, double accuracy, double& length) override {
    try {
      BRepAdaptor_Curve c(edge_);
      // A coarser accuracy still gives the exact length of lines and circles.
      const double tol = accuracy > 0 && accuracy <= 1 ? 1e-9 / accuracy : 1e-9;
      length = std::abs(GCPnts_AbscissaPoint::Length(c, std::min(start, end), std::max(start, end), tol));
      return 0;
    } catch (const Standard_Failure&) {
      return 3;
    }
  }
  long Evaluate(double t, double point[3]) override {
    try {
      const gp_Pnt p = BRepAdaptor_Curve(edge_).Value(t);
      point[0] = p.X(), point[1] = p.Y(), point[2] = p.Z();
      return 0;
    } catch (const Standard_Failure&) {
      return 3;
    }
  }

 private:
  TopoDS_Edge edge_;
};

class Edge final : public VRX::IEdge {
 public:
  explicit Edge(TopoDS_Edge edge) : edge_(std::move(edge)) {}
  long GetParameterRange(double& start, double& end) override {
    // A degenerated edge, such as the pole of a sphere, has no 3D curve, so there is no range to
    // give.
    if (BRep_Tool::Degenerated(edge_)) return 3;
    BRepAdaptor_Curve c(edge_);
    start = c.FirstParameter();
    end = c.LastParameter();
    return 0;
  }
  long GetCurve(boost::shared_ptr<VRX::ICurve>& curve) override {
    curve.reset(new Curve(edge_));
    return 0;
  }

 private:
  TopoDS_Edge edge_;
};

class Loop final : public VRX::ILoop {
 public:
  Loop(TopoDS_Wire wire, TopoDS_Face face) : wire_(std::move(wire)), face_(std::move(face)) {}
  long GetEdges(znq_shared_array<VRX::LoopEdge>& edges) override {
    edges.clear();
    // The face lets the explorer walk the edges in connected order and tell the two passes of a
    // seam apart: the side of a cylinder gives circle, seam, circle, seam, with the seam once in
    // each sense.
    for (BRepTools_WireExplorer it(wire_, face_); it.More(); it.Next()) {
      if (BRep_Tool::Degenerated(it.Current())) continue;
      VRX::LoopEdge e;
      e.edge.reset(new Edge(it.Current()));
      e.sense = it.Orientation() != TopAbs_REVERSED;
      edges.push_back(e);
    }
    return 0;
  }

 private:
  TopoDS_Wire wire_;
  TopoDS_Face face_;
};

class Surface final : public VRX::ISurface {
 public:
  explicit Surface(int kind) : kind_(kind) {}
  int GetKind() override { return kind_; }

 private:
  int kind_;
};

class Face final : public VRX::IFace {
 public:
  explicit Face(TopoDS_Face face) : face_(std::move(face)) {}
  const TopoDS_Face& shape() const { return face_; }
  long GetSurface(boost::shared_ptr<VRX::ISurface>& surface) override {
    int kind = VRX::kOtherSurface;
    switch (BRepAdaptor_Surface(face_, false).GetType()) {
      case GeomAbs_Plane: kind = VRX::kPlane; break;
      case GeomAbs_Cylinder: kind = VRX::kCylinder; break;
      case GeomAbs_Cone: kind = VRX::kCone; break;
      case GeomAbs_Sphere: kind = VRX::kSphere; break;
      case GeomAbs_Torus: kind = VRX::kTorus; break;
      default: break;
    }
    surface.reset(new Surface(kind));
    return 0;
  }
  long GetLoops(znq_shared_array<boost::shared_ptr<VRX::ILoop>>& loops) override {
    loops.clear();
    const TopoDS_Wire outer = BRepTools::OuterWire(face_);
    if (!outer.IsNull()) loops.push_back(boost::shared_ptr<VRX::ILoop>(new Loop(outer, face_)));
    // IsSame ignores orientation, so the outer wire is not listed twice. A plate with one hole
    // gives two loops.
    for (TopExp_Explorer it(face_, TopAbs_WIRE); it.More(); it.Next())
      if (!it.Current().IsSame(outer)) loops.push_back(boost::shared_ptr<VRX::ILoop>(new Loop(TopoDS::Wire(it.Current()), face_)));
    return 0;
  }
  long GetArea(double& area) override {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face_, props);
    area = props.Mass();
    return 0;
  }
  long GetBox(double box[6]) override { return Box(face_, box) ? 0 : 3; }
  // Takes the surface normal at the point nearest the centre of mass and flips it for a reversed
  // face, whose material lies on the other side. Where no normal is defined, as at a cone's tip,
  // the answer is 3.
  long GetNormal(double normal[3]) override {
    try {
      double uv[2];
      if (!CentreUV(uv)) return 3;
      BRepLProp_SLProps props(BRepAdaptor_Surface(face_), uv[0], uv[1], 1, 1e-9);
      if (!props.IsNormalDefined()) return 3;
      gp_Dir n = props.Normal();
      if (face_.Orientation() == TopAbs_REVERSED) n.Reverse();
      normal[0] = n.X(), normal[1] = n.Y(), normal[2] = n.Z();
      return 0;
    } catch (const Standard_Failure&) {
      return 3;
    }
  }
  long GetPoint(double point[3]) override {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face_, props);
    if (props.Mass() <= 0) return 3;
    const gp_Pnt c = props.CentreOfMass();
    point[0] = c.X(), point[1] = c.Y(), point[2] = c.Z();
    return 0;
  }
  long GetIds(znq_shared_array<int>& ids) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ids = znq_shared_array<int>(ids_);
    return 0;
  }
  long SetId(int id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces an earlier id: SetId(5) and then SetId(7) leaves only 7.
    ids_.assign(1, id);
    return 0;
  }

 private:
  /// The surface parameters of the point of the face nearest its centre of mass.
  bool CentreUV(double uv[2]) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face_, props);
    // The projection goes to the untrimmed surface, so for a flat ring the point lies in the hole;
    // on a plane the normal is the same there.
    GeomAPI_ProjectPointOnSurf project(props.CentreOfMass(), BRep_Tool::Surface(face_));
    if (project.NbPoints() == 0) return false;
    project.LowerDistanceParameters(uv[0], uv[1]);
    return true;
  }

  TopoDS_Face face_;
  std::mutex mutex_;
  std::vector<int> ids_;
};

/// What every body made here answers: its current shape.
class ShapeHolder {
 public:
  virtual ~ShapeHolder() = default;
  // ShapeOf reaches this by a cast from IBody, so it need not know which Body class it was given.
  virtual TopoDS_Shape Shape() = 0;
};

template <class Base>
class Body : public Base, public ShapeHolder {
 public:
  Body(TopoDS_Shape shape, std::shared_ptr<const cadhost::BodyAttachment> attachment, gp_Trsf placement)
      : shape_(std::move(shape)), attachment_(std::move(attachment)), placement_(placement) {}
  TopoDS_Shape Shape() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return shape_;
  }

  int GetType() override {
    // The largest kind is tested first, since a solid also contains faces and edges. Lone vertices
    // count as empty.
    if (shape_.IsNull()) return 0;
    if (TopExp_Explorer(shape_, TopAbs_SOLID).More()) return 1;
    if (TopExp_Explorer(shape_, TopAbs_FACE).More()) return 2;
    return TopExp_Explorer(shape_, TopAbs_EDGE).More() ? 3 : 0;
  }
  long GetFaces(znq_shared_array<boost::shared_ptr<VRX::IFace>>& faces) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The face objects carry the ids, so handing out new ones would lose them. A flag rather than
    // an empty list marks the work as done, so a wire is not searched again.
    if (!listed_) {
      for (TopExp_Explorer it(shape_, TopAbs_FACE); it.More(); it.Next())
        faces_.push_back(boost::shared_ptr<VRX::IFace>(new Face(TopoDS::Face(it.Current()))));
      listed_ = true;
    }
    faces = znq_shared_array<boost::shared_ptr<VRX::IFace>>(faces_);
    return 0;
  }
  long GetMassProperties(double density, double props[12]) override {
    if (shape_.IsNull()) return 3;
    GProp_GProps g;
    const int type = GetType();
    if (type == 1) BRepGProp::VolumeProperties(shape_, g);
    else if (type == 2) BRepGProp::SurfaceProperties(shape_, g);
    else BRepGProp::LinearProperties(shape_, g);
    const gp_Pnt c = g.CentreOfMass();
    const gp_Mat m = g.MatrixOfInertia();
    // Index 3 is the bare volume, area or length and index 4 the mass: a 2 by 3 by 4 box of
    // density 5 gives 24 and 120. The diagonal inertia terms follow, then the mixed ones and a
    // zero.
    const double values[12] = {c.X(), c.Y(), c.Z(), g.Mass(), g.Mass() * density,
                               m(1, 1) * density, m(2, 2) * density, m(3, 3) * density,
                               m(1, 2) * density, m(1, 3) * density, m(2, 3) * density, 0};
    for (int i = 0; i < 12; ++i) props[i] = values[i];
    return 0;
  }
  long GetBox(double box[6]) override { return Box(shape_, box) ? 0 : 3; }
  long Transform(const double matrix[16]) override {
    try {
      const gp_Trsf t = TrsfOf(matrix);
      // The last argument copies the geometry, so a body that shares this shape through Copy does
      // not move along.
      BRepBuilderAPI_Transform transform(shape_, t, true);
      if (!transform.IsDone()) return 3;
      std::lock_guard<std::mutex> lock(mutex_);
      shape_ = transform.Shape();
      // The new move goes on the left because it acts last: a shift of 5 along x, then a quarter
      // turn about z, takes the origin to (0, 5, 0).
      placement_ = t * placement_;
      // These faces belong to the old shape; the next GetFaces makes new ones, which start without
      // ids.
      faces_.clear();
      listed_ = false;
      return 0;
    } catch (const Standard_Failure&) {
      return 3;
    }
  }
  long Copy(boost::shared_ptr<VRX::IBody>& out) override {
    // The copy shares the shape handle and keeps the placement so far, but lists its own faces,
    // without the ids.
    out = MakeBody(shape_, attachment_, placement_);
    return out ? 0 : 3;
  }
  long GetAttachment(std::shared_ptr<const cadhost::BodyAttachment>& value, double placement[16]) override {
    value = attachment_;
    cadhost::PlacementValues(&placement_, placement);
    return 0;
  }

 protected:
  TopoDS_Shape shape_;
  std::shared_ptr<const cadhost::BodyAttachment> attachment_;
  gp_Trsf placement_;
  std::mutex mutex_;
  bool listed_ = false;
  std::vector<boost::shared_ptr<VRX::IFace>> faces_;
};

class SolidBody final : public Body<VRX::ISolidBody> {
 public:
  using Body::Body;
  long GetVolume(double& volume) override {
    GProp_GProps g;
    BRepGProp::VolumeProperties(Shape(), g);
    volume = g.Mass();
    return 0;
  }
};

}  // namespace

gp_Trsf TrsfOf(const double m[16]) {
  gp_Trsf t;
  t.SetValues(m[0], m[1], m[2], m[L::kXformTranslation], m[3], m[4], m[5], m[L::kXformTranslation + 1], m[6], m[7],
              m[8], m[L::kXformTranslation + 2]);
  const double scale = m[L::kXformScale];
  if (scale > 0 && std::abs(scale - 1.0) > 1e-12) {
    gp_Trsf s;
    s.SetScale(gp_Pnt(0, 0, 0), scale);
    // Scaling acts first, so the translation is not scaled: with scale 2 and a shift of 10 along
    // x, x = 1 goes to 12. A scale of 0, below 0 or within 1e-12 of 1 is left out.
    t = t * s;
  }
  return t;
}

boost::shared_ptr<VRX::IBody> MakeBody(const TopoDS_Shape& shape, std::shared_ptr<const cadhost::BodyAttachment> attachment,
                                       const gp_Trsf& placement) {
  if (shape.IsNull()) return nullptr;
  // A solid anywhere inside counts, so a compound that contains one also gets GetVolume.
  if (TopExp_Explorer(shape, TopAbs_SOLID).More())
    return boost::shared_ptr<VRX::IBody>(new SolidBody(shape, std::move(attachment), placement));
  return boost::shared_ptr<VRX::IBody>(new Body<VRX::IBody>(shape, std::move(attachment), placement));
}

TopoDS_Face FaceShapeOf(const boost::shared_ptr<VRX::IFace>& face) {
  auto* f = dynamic_cast<Face*>(face.get());
  return f ? f->shape() : TopoDS_Face();
}

TopoDS_Shape ShapeOf(const boost::shared_ptr<VRX::IBody>& body) {
  auto* b = dynamic_cast<ShapeHolder*>(body.get());
  return b ? b->Shape() : TopoDS_Shape();
}

}  // namespace VRXTopolImpl
