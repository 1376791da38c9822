// The kernel stand-in's exports: the embedded modeller, look-up by special attribute, marks,
// foreign conversion, B-spline descriptions of kernel faces and edges, the kernel's own
// topology body, and the test hooks.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <Bnd_Box.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include <mutex>
#include <sstream>

#include "platform/cadhost/internal/model.h"
#include "standin/kernel/kernel_internal.h"

namespace jqkernel {

using cadhost::model::Session;

namespace {

// Expands distinct knots and their multiplicities into a flat knot list. Knots 0, 0.5, 1 with
// multiplicities 4, 1, 4 give nine values: four 0s, one 0.5, four 1s. Values are appended, so a
// caller that reuses a record has to clear it first. One index serves both arrays, so they must
// share the same bounds.
template <class K, class M>
void Flat(const K& knots, const M& mults, znq_shared_array<double>& out) {
  for (int i = knots.Lower(); i <= knots.Upper(); ++i)
    for (int k = 0; k < mults(i); ++k) out.push_back(knots(i));
}

// Describes the face's surface as a B-spline limited to the face's own parameter range; the
// trimming wires play no part here. The record's knots and points are replaced, so it may be
// reused.
bool FillSurface(const TopoDS_Face& face, ZNQSurfaceBSplineData& d) {
  double u0, u1, v0, v1;
  // Planes and cylinders have no end in at least one direction, and the conversion needs a finite
  // patch, so the surface is cut to the face's UV box first.
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  Handle(Geom_BSplineSurface) b = GeomConvert::SurfaceToBSplineSurface(
      new Geom_RectangularTrimmedSurface(BRep_Tool::Surface(face), u0, u1, v0, v1));
  if (b.IsNull()) return false;
  // Opening a periodic surface makes each flat knot list hold exactly poles plus order values, for
  // example 7 poles of degree 3 with 11 knots. This is also why both periodic flags can be set to
  // false below.
  if (b->IsUPeriodic()) b->SetUNotPeriodic();
  if (b->IsVPeriodic()) b->SetVNotPeriodic();
  // One rational direction is enough to give every pole a fourth number, so the stride through the
  // points is the same for the whole surface.
  const bool rational = b->IsURational() || b->IsVRational();
  d.dimension = rational ? 4 : 3;
  d.orderU = b->UDegree() + 1;
  d.orderV = b->VDegree() + 1;
  d.countU = b->NbUPoles();
  d.countV = b->NbVPoles();
  d.periodicU = d.periodicV = false;
  d.knotsU.clear();
  d.knotsV.clear();
  d.points.clear();
  Flat(b->UKnots(), b->UMultiplicities(), d.knotsU);
  Flat(b->VKnots(), b->VMultiplicities(), d.knotsV);
  // Poles are numbered from 1 and V runs fastest: pole (i, j) starts at ((i - 1) * countV + (j -
  // 1)) * dimension. With countV 3 and dimension 3, pole (2, 1) starts at index 9. Coordinates are
  // not multiplied by the weight, which follows them as a separate number.
  for (int i = 1; i <= d.countU; ++i)
    for (int j = 1; j <= d.countV; ++j) {
      const gp_Pnt p = b->Pole(i, j);
      d.points.push_back(p.X());
      d.points.push_back(p.Y());
      d.points.push_back(p.Z());
      if (rational) d.points.push_back(b->Weight(i, j));
    }
  return true;
}

}  // namespace

// Returns 0 on success and 3 on failure; OCCT reports many failures by throwing, so exceptions are
// turned into the code here. After a 3, sense is untouched and data may be partly filled. The
// session mutex is recursive, so a caller that already holds it can enter.
long FaceSurface(const TopoDS_Face& face, ZNQSurfaceBSplineData& data, bool& sense) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  try {
    if (!FillSurface(face, data)) return 3;
    // Only a reversed face gives false, meaning that its normal runs against the surface's normal.
    sense = face.Orientation() != TopAbs_REVERSED;
    return 0;
  } catch (...) {
    return 3;
  }
}

// Adds to the surface its boundary curves in the surface's (u, v) space. Curves and loop numbers
// are appended without clearing, so the caller passes a fresh record, as the kernel face's
// GetTrimCurves does. A 3 can leave some curves already added, which is why that caller drops the
// record on any non-zero code.
long FaceTrimmedSurface(const TopoDS_Face& face, ZNQFaceBSplineData& data) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  try {
    if (!FillSurface(face, data)) return 3;
    int loop = 0;
    // The loop number rises once per wire, so curves with the same number bound the same wire. A
    // face with four outer edges and a one-edge hole, stored in that order, gives 0, 0, 0, 0, 1.
    // Wires come in stored order, so 0 need not mean the outer one.
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next(), ++loop)
      for (BRepTools_WireExplorer e(TopoDS::Wire(w.Current()), face); e.More(); e.Next()) {
        double f = 0, l = 0;
        // The edge is passed with its orientation because a seam edge has two curves on the same
        // face, and the orientation picks the one for this side.
        Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e.Current(), face, f, l);
        if (pc.IsNull()) return 3;
        Handle(Geom2d_BSplineCurve) b = Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(pc, f, l));
        ZNQCurveBSplineData c;
        c.rational = b->IsRational();
        // Points are (u, v), or (u, v, weight) when rational, so the stride is one less than for
        // curves in space.
        c.dimension = c.rational ? 3 : 2;
        c.order = b->Degree() + 1;
        c.count = b->NbPoles();
        Flat(b->Knots(), b->Multiplicities(), c.knots);
        for (int i = 1; i <= c.count; ++i) {
          c.points.push_back(b->Pole(i).X());
          c.points.push_back(b->Pole(i).Y());
          if (c.rational) c.points.push_back(b->Weight(i));
        }
        // The two lists grow together: entry n of loops belongs to entry n of trimCurves.
        data.trimCurves.push_back(c);
        data.loops.push_back(loop);
      }
    return 0;
  } catch (...) {
    return 3;
  }
}

// The space-curve counterpart of the surface description, with the same layout: flat knots, then
// x, y, z and, if rational, the weight for each pole. Returns 0, or 3 when there is no curve or
// OCCT throws.
long EdgeBSpline(const TopoDS_Edge& edge, ZNQCurveBSplineData& d) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  try {
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(edge, f, l);
    // A degenerated edge, such as the one at a sphere's pole, has no curve in space and ends here.
    if (c.IsNull()) return 3;
    // The edge's range bounds the curve before conversion, since the curve beneath may be an
    // endless line or a full circle of which the edge uses only a part.
    Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l));
    if (b.IsNull()) return 3;
    if (b->IsPeriodic()) b->SetNotPeriodic();
    d.rational = b->IsRational();
    d.periodic = false;
    d.dimension = d.rational ? 4 : 3;
    d.order = b->Degree() + 1;
    d.count = b->NbPoles();
    d.knots.clear();
    d.points.clear();
    Flat(b->Knots(), b->Multiplicities(), d.knots);
    for (int i = 1; i <= d.count; ++i) {
      const gp_Pnt p = b->Pole(i);
      d.points.push_back(p.X());
      d.points.push_back(p.Y());
      d.points.push_back(p.Z());
      if (d.rational) d.points.push_back(b->Weight(i));
    }
    return 0;
  } catch (...) {
    return 3;
  }
}

namespace {

// Grows the bounds by size on all six sides: an extent of 0 to 10 with size 2 becomes -2 to 12.
// Get throws on a void box, so BodyFromEdges tests for that first. The bounds include the gap that
// the box itself carries.
TopoDS_Shape BoxAround(const Bnd_Box& b, double size) {
  double x0, y0, z0, x1, y1, z1;
  b.Get(x0, y0, z0, x1, y1, z1);
  return BRepPrimAPI_MakeBox(gp_Pnt(x0 - size, y0 - size, z0 - size), gp_Pnt(x1 + size, y1 + size, z1 + size))
      .Shape();
}

/// The kernel's own topology body: answers what only the kernel knows; the rest is the host's.
class KernelTopolBody final : public IZNQTopolBody, public boost::enable_shared_from_this<KernelTopolBody> {
 public:
  // body_ is used without a null test throughout the class; NewKernelTopolBody, the one place that
  // constructs it, refuses a null body. The object must live in a shared_ptr, because
  // shared_from_this is used.
  explicit KernelTopolBody(boost::shared_ptr<KernelBody> body) : body_(std::move(body)) {}
  // The request holds a pointer to the caller's own shared_ptr, and the type of that pointer
  // selects the interface. any_cast needs the exact type, so a pointer to a derived class's
  // shared_ptr is not matched. Returns 0 when the pointer was filled, 2 when the interface is not
  // offered.
  long QueryInterface(boost::any& request) override {
    if (auto** s = boost::any_cast<boost::shared_ptr<IZNQTopolBody>*>(&request); s && *s) {
      **s = shared_from_this();
      return 0;
    }
    if (auto** s = boost::any_cast<boost::shared_ptr<IJQBody>*>(&request); s && *s) {
      **s = body_;
      return 0;
    }
    return 2;
  }
  long GetHostObject(boost::any& out) override {
    // Stored as the interface type on purpose: a reader casting to shared_ptr<IJQBody> would not
    // find a shared_ptr<KernelBody> in the any.
    out = boost::shared_ptr<IJQBody>(body_);
    return 0;
  }
  long GetHostDispatch(boost::any& out) override { return GetHostObject(out); }
  long Copy(boost::shared_ptr<IZNQTopolBody>& out) override {
    // The copy is a new kernel body made from this one's shape; its own QueryInterface then writes
    // the topology view into out and supplies the return code.
    auto copy = NewKernelBody(ShapeOfKernel(body_));
    if (!copy) return 3;
    boost::any q(&out);
    return copy->QueryInterface(q);
  }
  long GetBox(double box[6]) override { return body_->Box(box) ? 0 : 3; }
  long Boolean(const BooleanOptions&, const znq_shared_array<boost::shared_ptr<IZNQTopolBody>>&, int& error,
               znq_shared_array<boost::shared_ptr<IZNQTopolBody>>&) override {
    error = 1;
    return 2;
  }
  // The figures come from the host body of the same slot. That reference is released before the
  // result is judged, so both outcomes give it back.
  long GetMassProperties(double& density, double props[12]) override {
    cadhost::IBody2* host = cadhost::model::BodyOf(body_->slot());
    const HRESULT hr = host->IGetMassProperties(density, props);
    host->Release();
    return hr == S_OK ? 0 : 3;
  }
  long Transform(const CZNQMatrix&) override { return 2; }
  void GetType(int& type) override { type = body_->Type() == 1 ? 1 : 0; }
  long SaveToStream(znq_shared_array<char>& blob) override {
    blob = body_->Export();
    return blob.empty() ? 3 : 0;
  }
  long GetFaces(znq_shared_array<boost::shared_ptr<IZNQTopolFace>>&) override { return 2; }
  long CreateTessellation(boost::shared_ptr<IZNQTopolTesselation>&) override { return 2; }
  long GetEdges(znq_shared_array<boost::shared_ptr<IZNQTopolEdge>>&) override { return 2; }
  // The return code only says that the question was answered; the verdict is in valid, and it
  // means no more than that the body has a shape.
  long Check(bool& valid) override {
    valid = !ShapeOfKernel(body_).IsNull();
    return 0;
  }
  long SetTag(int) override { return 2; }
  long RemoveTag() override { return 2; }
  long GetTags(znq_shared_array<int>& tags) override {
    tags.clear();
    return 0;
  }
  long ForwardedQuery(std::int64_t& value) override {
    value = body_->Identifier();
    return 0;
  }
  long GetSelectionId(CZNQString&) override { return 2; }
  long TestInteraction(const boost::shared_ptr<IZNQTopolBody>&, bool&, bool&) override { return 2; }
  long ForwardedCall(std::uintptr_t a, std::uintptr_t b) override { return a == b ? 0 : 3; }
  bool FlagQuery() override { return true; }
  boost::shared_ptr<IZNQTopolBody> ToVRXBody() override { return {}; }
  int GetKernelTag() override { return body_->Identifier(); }
  boost::shared_ptr<IZNQTopolBody> GetOwnerBody() override { return shared_from_this(); }
  bool TestKernelRelation(const boost::shared_ptr<IZNQTopolBody>&) override { return false; }
  long GetFaceCount(int& count) override {
    // EntityCounts fills three counts at once, so the two that were not asked for go into locals.
    int e = 0, v = 0;
    body_->EntityCounts(count, e, v);
    return 0;
  }
  long GetEdgeCount(int& count) override {
    int f = 0, v = 0;
    body_->EntityCounts(f, count, v);
    return 0;
  }
  void OnHostAttached() override {}

 private:
  boost::shared_ptr<KernelBody> body_;
};

// One object serves both modeller interfaces, and pointers obtained through either share one
// reference count, so the object lives until the last of them is gone.
class KernelModeler final : public IZNQTopolModeler,
                            public IJQModeler,
                            public boost::enable_shared_from_this<KernelModeler> {
 public:
  long QueryInterface(boost::any& request) override {
    if (auto** s = boost::any_cast<boost::shared_ptr<IZNQTopolModeler>*>(&request); s && *s) {
      **s = shared_from_this();
      return 0;
    }
    if (auto** s = boost::any_cast<boost::shared_ptr<IJQModeler>*>(&request); s && *s) {
      **s = boost::shared_ptr<IJQModeler>(shared_from_this(), static_cast<IJQModeler*>(this));
      // The pointer shares ownership with this object but points at its IJQModeler part.
      return 0;
    }
    return 2;
  }
  // IJQModeler
  int SizeFigure() override { return static_cast<int>(Session::Get().Slots().size()); }
  // Each call makes a new mark; no current one is kept in the modeller.
  boost::shared_ptr<IJQMark> CurrentMark() override { return NewMark(); }
  // Makes one box around all the edges together, not a body per edge. An edge along X from 0 to 10
  // with size 1 gives about -1 to 11 in X and -1 to 1 in Y and Z. Edges without a shape are
  // skipped; if nothing is left, or the list is empty, the result is null.
  boost::shared_ptr<IJQBody> BodyFromEdges(double size, const JQEdgeList& edges) override {
    try {
      Bnd_Box b;
      for (const auto& e : edges) {
        TopoDS_Shape s = ShapeOfKernelEdge(e);
        if (!s.IsNull()) BRepBndLib::Add(s, b);
      }
      if (b.IsVoid()) return {};
      return NewKernelBody(BoxAround(b, size));
    } catch (...) {
      return {};
    }
  }
  boost::shared_ptr<IJQBody> BodyAtPoint(double size, const double p[3]) override {
    try {
      return NewKernelBody(BRepPrimAPI_MakeSphere(gp_Pnt(p[0], p[1], p[2]), size).Shape());
    } catch (...) {
      return {};
    }
  }
  // Size is both the radius and the height of the cylinder, and d gives only its direction: size 2
  // with d = (0, 0, 5) gives radius 2 and height 2 along +Z, starting at p.
  boost::shared_ptr<IJQBody> BodyAlong(double size, const double p[3], const double d[3]) override {
    try {
      const gp_Vec v(d[0], d[1], d[2]);
      // A vector of almost no length has no direction, and gp_Dir would throw on it.
      if (v.Magnitude() < 1e-12) return {};
      return NewKernelBody(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(p[0], p[1], p[2]), gp_Dir(v)), size, size).Shape());
    } catch (...) {
      return {};
    }
  }
  // The wire is represented by its bounding box, and that box is fused with the body. Growing it
  // by 5e-5 gives a straight or flat wire some thickness in every direction, without which there
  // would be no solid box to build.
  boost::shared_ptr<IJQBody> Combine(const boost::shared_ptr<IJQBody>& body,
                                     const boost::shared_ptr<IJQBody>& wire) override {
    try {
      const TopoDS_Shape a = ShapeOfKernel(body), w = ShapeOfKernel(wire);
      if (a.IsNull() || w.IsNull()) return {};
      Bnd_Box b;
      BRepBndLib::Add(w, b);
      BRepAlgoAPI_Fuse fuse(a, BoxAround(b, 5e-5));
      return fuse.IsDone() ? NewKernelBody(fuse.Shape()) : boost::shared_ptr<IJQBody>();
    } catch (...) {
      return {};
    }
  }
  boost::shared_ptr<IJQBody> Import(const znq_shared_array<char>& bytes) override {
    if (bytes.empty()) return {};
    // The string is built from a range, so zero bytes inside the binary data are kept.
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    TopoDS_Shape s;
    try {
      BinTools::Read(s, in);
    } catch (...) {
      return {};
    }
    return NewKernelBody(s);
  }
  boost::shared_ptr<IZNQUnknown> BodiesOperation(const JQBodyList& bodies, int, int, int) override {
    try {
      TopoDS_Shape all;
      // Fuses from left to right: the first shape is taken as it is, and each later one is fused
      // with the result so far. One body without a shape cancels the whole operation rather than
      // being left out.
      for (const auto& b : bodies) {
        TopoDS_Shape s = ShapeOfKernel(b);
        if (s.IsNull()) return {};
        all = all.IsNull() ? s : BRepAlgoAPI_Fuse(all, s).Shape();
      }
      auto body = NewKernelBody(all);
      return body ? NewKernelTopolBody(boost::dynamic_pointer_cast<KernelBody>(body)) : nullptr;
    } catch (...) {
      return {};
    }
  }
  long CurvesOperation(const JQBodyList&, int, znq_shared_array<boost::shared_ptr<IZNQUnknown>>& out, int) override {
    out.clear();
    return 2;
  }

  // IZNQTopolModeler: the kernel's embedded modeller answers the operations the adapter forwards.
  long SetGeneralTopology(bool) override { return 2; }
  long CreateBodyFromBox(const double*, boost::shared_ptr<IZNQTopolBody>&) override { return 2; }
  long RestoreBody(const znq_shared_array<char>&, boost::shared_ptr<IZNQTopolBody>&) override { return 2; }
  long WrapSurface(const boost::any&, boost::shared_ptr<IZNQTopolSurface>&) override { return 2; }
  long WrapCurve(const boost::any&, boost::shared_ptr<IZNQTopolCurve>&) override { return 2; }
  long WrapEdge(const boost::any&, const boost::shared_ptr<IZNQTopolBody>&, boost::shared_ptr<IZNQTopolEdge>&) override {
    return 2;
  }
  long WrapFace(const boost::any&, const boost::shared_ptr<IZNQTopolBody>&, boost::shared_ptr<IZNQTopolFace>&) override {
    return 2;
  }
  long WrapBody(const boost::any&, boost::shared_ptr<IZNQTopolBody>&) override { return 2; }
  long GetTolerance(double& t) override {
    t = 1e-6;
    return 0;
  }
  long GetSizeLimits(double& a, double& b) override {
    a = 1000.0;
    b = 1e-6;
    return 0;
  }
  long EmptyOperation() override { return 0; }
  long CreateDiskSheetOnFace(const boost::shared_ptr<IZNQTopolFace>&, const double*, const double*, double,
                             boost::shared_ptr<IZNQTopolBody>&) override {
    return 2;
  }
  long CreateBodyFromEdges(const boost::shared_ptr<IZNQTopolBody>&, double, boost::shared_ptr<IZNQTopolBody>&) override {
    return 2;
  }
  long ExtrudeFirstFace(const boost::shared_ptr<IZNQTopolBody>&, double, boost::shared_ptr<IZNQTopolBody>&) override {
    return 2;
  }
  long WrapHostBody(const boost::any&, boost::shared_ptr<IZNQTopolBody>&) override { return 2; }
  long GetHostValue(double, double&) override { return 2; }
  long GetFacesBetweenBodies(const boost::shared_ptr<IZNQTopolBody>&, const boost::shared_ptr<IZNQTopolBody>&,
                             znq_shared_array<boost::shared_ptr<IZNQTopolFace>>&,
                             znq_shared_array<boost::shared_ptr<IZNQTopolFace>>&, bool&) override {
    return 2;
  }
  long CreateBodyFromCylinder(const double*, boost::shared_ptr<IZNQTopolBody>&) override { return 2; }
  long CreateSphereBody(const double*, boost::shared_ptr<IZNQTopolBody>&) override { return 2; }
  long ForwardKernelOperation(double a, double b, int, int, int, int) override { return a <= b ? 0 : 3; }
  /// A kernel copy of the body grown by a (a box around it when a > 0), or the copy itself.
  long CreateBodyThroughKernel(const boost::shared_ptr<IZNQTopolBody>& body, int, int, double grow, double,
                               boost::shared_ptr<IZNQTopolBody>& out) override {
    boost::shared_ptr<IJQBody> k;
    boost::any q(&k);
    // Code 11 says that the input is missing or has no kernel body behind it; 3 says that there
    // was one, but its shape or the new body could not be had.
    if (!body || body->QueryInterface(q) != 0 || !k) return 11;
    TopoDS_Shape s = ShapeOfKernel(k);
    if (s.IsNull()) return 3;
    // Zero or a negative grow leaves the shape as it is, so the new body is then a plain copy.
    if (grow > 0) {
      Bnd_Box b;
      BRepBndLib::Add(s, b);
      s = BoxAround(b, grow);
    }
    auto made = NewKernelBody(s);
    if (!made) return 3;
    boost::any r(&out);
    return made->QueryInterface(r);
  }
  void ConvertBodies(int, const boost::function<bool(int)>&, const BodyList&,
                     znq_shared_array<ConvertationResult>&) override {}
  void CreateSheetBodiesOfFace(const boost::shared_ptr<IZNQTopolFace>&, BodyList& bodies) override { bodies.clear(); }
  long ForwardKernelQuery(int a, int b, int c, int d) override { return a + b + c + d; }
  boost::shared_ptr<IZNQTopolBody> CreateBodyFromBodiesInKernel(const BodyList&, int, int, int) override { return {}; }
  // Only asks whether a kernel body stands behind the given one: 0 if so, 3 if not or if body is
  // null. Nothing is changed or stored.
  long ForwardBodyToKernel(const boost::shared_ptr<IZNQTopolBody>& body, int, int) override {
    boost::shared_ptr<IJQBody> k;
    boost::any q(&k);
    return body && body->QueryInterface(q) == 0 && k ? 0 : 3;
  }
  long CreateCurvesFromBodiesInKernel(const BodyList&, int, znq_shared_array<boost::shared_ptr<IZNQTopolCurve>>&,
                                      int) override {
    return 2;
  }
  void OnHostAttached() override {}
};

// Made on first use: another library may install its converter while it is being loaded, before
// this library's own globals would have been made.
std::mutex& ConverterMutex() {
  static std::mutex mutex;
  return mutex;
}
// Read and written under ConverterMutex, as is the look-up hook below.
JQForeignConverter& Converter() {
  static JQForeignConverter converter;
  return converter;
}
boost::function<void(int)>& LookupHook() {
  static boost::function<void(int)> hook;
  return hook;
}

}  // namespace

// A null body gives a null result, which keeps KernelTopolBody free of null bodies.
boost::shared_ptr<IZNQTopolBody> NewKernelTopolBody(const boost::shared_ptr<KernelBody>& body) {
  return body ? boost::shared_ptr<IZNQTopolBody>(new KernelTopolBody(body)) : nullptr;
}

}  // namespace jqkernel

namespace ZNQ_JQTopolObjects {

boost::shared_ptr<IZNQTopolModeler> CreateModeler_Embeded() {
  // The new object goes straight into a shared_ptr under its own class, which is what makes
  // shared_from_this work inside it.
  return boost::shared_ptr<IZNQTopolModeler>(new jqkernel::KernelModeler());
}

// Returns the first live body, in slot order, that carries value among its tags under one fixed
// definition, or null. The second argument has no effect.
boost::shared_ptr<IJQBody> FindBodyBySpecialAttribute(int value, bool) {
  boost::function<void(int)> hook;
  {
    std::lock_guard<std::mutex> l(jqkernel::ConverterMutex());
    // The hook is copied under the lock and called after it is released. The mutex is not
    // recursive, so a hook that called SetLookupHook while it was held would deadlock. The session
    // lock is also taken only after the hook has run, so changes the hook makes to the session are
    // seen by the search.
    hook = jqkernel::LookupHook();
  }
  if (hook) hook(value);
  auto& session = cadhost::model::Session::Get();
  std::lock_guard<std::recursive_mutex> lock(session.Mutex());
  const long definition = session.FindTagDefinition(L"EBD4C4D7-C5E3-40f5-AD8E-7E88272D658C");
  // A negative number means that the definition is not known to the session, so no slot could
  // match.
  if (definition < 0) return {};
  for (const auto& slot : session.Slots()) {
    // Deleted bodies can still have a slot in the list, so they are passed over here.
    if (slot->deleted) continue;
    auto it = slot->tags.find(definition);
    if (it == slot->tags.end()) continue;
    for (long v : it->second)
      if (v == value) return jqkernel::KernelBody::Of(slot);
  }
  return {};
}

boost::shared_ptr<IJQMark> CreateMark() { return jqkernel::NewMark(); }

// Serves only as a non-null token. The shared_ptr<void> remembers that it was made from an int
// pointer and deletes it as such.
boost::shared_ptr<void> CreateForeignPartition() { return boost::shared_ptr<void>(new int(0)); }

// The partition is only tested for being present and is not handed to the converter. When an
// argument or the converter is missing, out stays as it was; otherwise it takes the converter's
// result, even a null one, which returns false.
bool ConvertForeign(const boost::shared_ptr<void>& partition, const boost::shared_ptr<IJQBody>& body,
                    boost::shared_ptr<IZNQTopolBody>& out) {
  JQForeignConverter c;
  {
    std::lock_guard<std::mutex> l(jqkernel::ConverterMutex());
    // Works on a copy, so the converter runs without the lock and may itself install another one.
    c = jqkernel::Converter();
  }
  if (!partition || !body || !c) return false;
  out = c(body);
  return static_cast<bool>(out);
}

// Replaces the converter for the whole process; an empty function makes ConvertForeign return
// false from then on.
void SetForeignConverter(JQForeignConverter converter) {
  std::lock_guard<std::mutex> l(jqkernel::ConverterMutex());
  jqkernel::Converter() = std::move(converter);
}

namespace testing {
void SetFaultHook(FaultHook hook) { jqkernel::SetHook(std::move(hook)); }
// Shares the converter's mutex. A look-up that has already copied the earlier hook still runs that
// one.
void SetLookupHook(boost::function<void(int)> hook) {
  std::lock_guard<std::mutex> l(jqkernel::ConverterMutex());
  jqkernel::LookupHook() = std::move(hook);
}
int BooleanCount() { return jqkernel::BooleanCount(); }
}  // namespace testing

}  // namespace ZNQ_JQTopolObjects
