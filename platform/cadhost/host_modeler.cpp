// The host modeller: primitives, surfaces, arcs, sheets, sewing, restore, extrusion, face pairs.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <cstring>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "platform/cadhost/host_layouts.h"
#include "platform/cadhost/internal/geometry.h"
#include "platform/cadhost/internal/model.h"
#include "platform/com/comptr.h"
#include "platform/com/stream.h"

namespace cadhost::model {

namespace {

// True when every shape of a read blob has an orientation the kernel knows. The kernel's blob
// reader takes the orientation byte as it comes, and composing an unknown one reads outside its
// tables; the walk uses iterators that compose nothing, and visits each shared part once.
// Where a shape keeps its orientation: the one byte offset at which a shape and its reversed copy
// differ. The value is read as bytes there, since loading an unknown value as the enumeration is
// itself undefined.
std::size_t OrientationOffset() {
  static const std::size_t offset = [] {
    TopoDS_Shape forward = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Shape();
    forward.Orientation(TopAbs_FORWARD);
    TopoDS_Shape reversed = forward;
    reversed.Orientation(TopAbs_REVERSED);
    const auto* a = reinterpret_cast<const unsigned char*>(&forward);
    const auto* b = reinterpret_cast<const unsigned char*>(&reversed);
    for (std::size_t i = 0; i + sizeof(int) <= sizeof(TopoDS_Shape); ++i) {
      if (a[i] == b[i]) continue;
      int x = -1, y = -1;
      std::memcpy(&x, a + i, sizeof x);
      std::memcpy(&y, b + i, sizeof y);
      // Only where the two read as the values they were given.
      return x == TopAbs_FORWARD && y == TopAbs_REVERSED ? i : sizeof(TopoDS_Shape);
    }
    return sizeof(TopoDS_Shape);
  }();
  return offset;
}

bool OrientationKnown(const TopoDS_Shape& s) {
  const std::size_t at = OrientationOffset();
  if (at + sizeof(int) > sizeof(TopoDS_Shape)) return true;  // cannot tell: take it as it is
  int value = 0;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&s) + at, sizeof value);
  return value >= TopAbs_FORWARD && value <= TopAbs_EXTERNAL;
}

bool OrientationsKnown(const TopoDS_Shape& shape) {
  std::unordered_set<const void*> seen;
  std::vector<TopoDS_Shape> pending{shape};
  while (!pending.empty()) {
    const TopoDS_Shape s = pending.back();
    pending.pop_back();
    if (!OrientationKnown(s)) return false;
    if (s.TShape().IsNull() || !seen.insert(s.TShape().get()).second) continue;
    for (TopoDS_Iterator it(s, false, false); it.More(); it.Next()) pending.push_back(it.Value());
  }
  return true;
}
namespace L = cadhost::layout;

gp_Dir Dir(const double* d) { return gp_Dir(d[0], d[1], d[2]); }
gp_Pnt Pnt(const double* d) { return gp_Pnt(d[0], d[1], d[2]); }

class Modeler final : public Object<IModelerQOV> {
 public:
  ~Modeler() override { DropPairs(); }

  HRESULT put_GeneralTopology(long on) override {
    CADHOST_BEGIN("put_GeneralTopology")
    general_ = on != 0;
    return S_OK;
    CADHOST_END
  }
  HRESULT ICreateBodyFromBox2(const double* d, IBody2** out) override {
    CADHOST_BEGIN("ICreateBodyFromBox2")
    if (!d || !out) return E_POINTER;
    *out = nullptr;
    const double w = d[L::kBoxWidth], dp = d[L::kBoxDepth], h = d[L::kBoxHeight];
    if (!(w > 0 && dp > 0 && h > 0)) return E_INVALIDARG;
    const gp_Ax2 axes(gp_Pnt(d[L::kBoxCentreX], d[L::kBoxCentreY], d[L::kBoxBaseZ]), Dir(d + L::kBoxAxis));
    const gp_Pnt corner = axes.Location().Translated(-gp_Vec(axes.XDirection()) * (w / 2) -
                                                     gp_Vec(axes.YDirection()) * (dp / 2));
    if (!CADHOST_NULL_OUT)
      *out = NewBody(BRepPrimAPI_MakeBox(gp_Ax2(corner, axes.Direction(), axes.XDirection()), w, dp, h).Shape());
    return S_OK;
    CADHOST_END
  }
  HRESULT ICreateBodyFromCyl2(const double* d, IBody2** out) override {
    CADHOST_BEGIN("ICreateBodyFromCyl2")
    if (!d || !out) return E_POINTER;
    *out = nullptr;
    if (!(d[L::kCylRadius] > 0 && d[L::kCylHeight] > 0)) return E_INVALIDARG;
    if (!CADHOST_NULL_OUT)
      *out = NewBody(BRepPrimAPI_MakeCylinder(gp_Ax2(Pnt(d + L::kCylBase), Dir(d + L::kCylAxis)), d[L::kCylRadius],
                                              d[L::kCylHeight])
                         .Shape());
    return S_OK;
    CADHOST_END
  }
  HRESULT ICreateSphericalSurface2(const double* c, const double* axis, const double* dir, double r,
                                   ISurfaceQOV** out) override {
    CADHOST_BEGIN("ICreateSphericalSurface2")
    if (!c || !axis || !dir || !out) return E_POINTER;
    *out = nullptr;
    if (!(r > 0)) return E_INVALIDARG;
    if (!CADHOST_NULL_OUT) *out = NewFreeSurface(new Geom_SphericalSurface(gp_Ax3(Pnt(c), Dir(axis), Dir(dir)), r));
    return S_OK;
    CADHOST_END
  }
  HRESULT ICreatePlanarSurface2(const double* root, const double* normal, const double* ref,
                                ISurfaceQOV** out) override {
    CADHOST_BEGIN("ICreatePlanarSurface2")
    if (!root || !normal || !ref || !out) return E_POINTER;
    *out = nullptr;
    if (!CADHOST_NULL_OUT) *out = NewFreeSurface(new Geom_Plane(gp_Ax3(Pnt(root), Dir(normal), Dir(ref))));
    return S_OK;
    CADHOST_END
  }
  HRESULT ICreateArc2(const double* c, const double* axis, double r, const double* s, const double* e,
                      ICurveQOV** out) override {
    CADHOST_BEGIN("ICreateArc2")
    if (!c || !axis || !s || !e || !out) return E_POINTER;
    *out = nullptr;
    const gp_Pnt centre = Pnt(c), start = Pnt(s), end = Pnt(e);
    gp_Vec x(centre, start);
    const gp_Dir n = Dir(axis);
    x -= gp_Vec(n) * x.Dot(gp_Vec(n));
    if (!(r > 0) || x.Magnitude() < 1e-12) return E_INVALIDARG;
    Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(centre, n, gp_Dir(x)), r);
    double last = 2 * M_PI;
    if (start.Distance(end) > 1e-9) {
      gp_Vec y(centre, end);
      last = gp_Vec(circle->Position().XDirection()).AngleWithRef(y, gp_Vec(n));
      if (last <= 0) last += 2 * M_PI;
    }
    if (!CADHOST_NULL_OUT) *out = NewFreeCurve(circle, 0, last);
    return S_OK;
    CADHOST_END
  }
  HRESULT ICreateSheetFromSurface2(ISurfaceQOV* surface, const double* p, IBody2** out) override {
    CADHOST_BEGIN("ICreateSheetFromSurface2")
    if (!surface || !p || !out) return E_POINTER;
    *out = nullptr;
    Handle(Geom_Surface) s = SurfaceGeometry(surface);
    if (s.IsNull()) return E_INVALIDARG;
    BRepBuilderAPI_MakeFace face(s, p[0], p[1], p[2], p[3], 1e-7);
    if (!face.IsDone()) return E_FAIL;
    if (!CADHOST_NULL_OUT) *out = NewBody(face.Face());
    return S_OK;
    CADHOST_END
  }
  HRESULT ICreateBodiesFromSheets2(long count, IBody2** sheets, long option, double tolerance, long* body_count,
                                   IBody2** bodies, long* result) override {
    CADHOST_BEGIN("ICreateBodiesFromSheets2")
    if (!sheets || !body_count || !bodies || !result) return E_POINTER;
    *body_count = 0;
    *result = 1;
    bodies[0] = nullptr;
    BRepBuilderAPI_Sewing sewing(tolerance > 0 ? tolerance : 1e-6);
    int faces = 0;
    for (long i = 0; i < count; ++i) {
      TopoDS_Shape s = ShapeOf(sheets[i]);
      if (s.IsNull()) return E_INVALIDARG;
      for (TopExp_Explorer f(s, TopAbs_FACE); f.More(); f.Next(), ++faces) sewing.Add(f.Current());
    }
    if (faces == 0) return E_INVALIDARG;
    sewing.Perform();
    TopoDS_Shape sewn = sewing.SewedShape();
    TopoDS_Shape body = sewn;
    if (option == L::kSewToSolid) {
      TopoDS_Shell shell;
      TopExp_Explorer sh(sewn, TopAbs_SHELL);
      if (sh.More()) {
        shell = TopoDS::Shell(sh.Current());
      } else {
        BRep_Builder b;
        b.MakeShell(shell);
        for (TopExp_Explorer f(sewn, TopAbs_FACE); f.More(); f.Next()) b.Add(shell, f.Current());
        shell.Closed(true);
      }
      BRepBuilderAPI_MakeSolid solid(shell);
      if (!solid.IsDone()) return E_FAIL;
      TopoDS_Solid s = solid.Solid();
      BRepLib::OrientClosedSolid(s);
      body = s;
    }
    if (CADHOST_NULL_OUT) return S_OK;
    bodies[0] = NewBody(body);
    *body_count = 1;
    *result = 0;
    return S_OK;
    CADHOST_END
  }
  HRESULT IRestore2(IUnknown* stream, IBody2** out) override {
    CADHOST_BEGIN("IRestore2")
    if (!stream || !out) return E_POINTER;
    *out = nullptr;
    _com_ptr_t<IStream> s(stream);
    if (!s) return E_NOINTERFACE;
    std::string bytes;
    char buffer[65536];
    for (;;) {
      ULONG got = 0;
      if (FAILED(s->Read(buffer, sizeof buffer, &got))) return E_FAIL;
      bytes.append(buffer, got);
      if (got < sizeof buffer) break;
    }
    std::istringstream in(bytes);
    TopoDS_Shape shape;
    BinTools::Read(shape, in);
    if (shape.IsNull() || !OrientationsKnown(shape)) return E_FAIL;
    if (!CADHOST_NULL_OUT) *out = NewBody(shape);
    return S_OK;
    CADHOST_END
  }
  HRESULT GetValue(long selector, double x, double* value) override {
    CADHOST_BEGIN("GetValue")
    if (!value) return E_POINTER;
    if (selector != L::kValueLengthUnit) return E_INVALIDARG;
    *value = x * 0.001;  // the document's unit is the millimetre
    return S_OK;
    CADHOST_END
  }
  HRESULT ICreateExtrusion(IBody2* sheet, IMathVectorQOV* direction, double depth, IBody2** out) override {
    CADHOST_BEGIN("ICreateExtrusion")
    if (!sheet || !direction || !out) return E_POINTER;
    *out = nullptr;
    TopoDS_Shape s = ShapeOf(sheet);
    double d[3];
    if (s.IsNull() || FAILED(direction->IGetData(d))) return E_INVALIDARG;
    gp_Vec v(d[0], d[1], d[2]);
    if (v.Magnitude() < 1e-12 || depth == 0) return E_INVALIDARG;
    v.Normalize();
    BRepPrimAPI_MakePrism prism(s, v * depth);
    if (!prism.IsDone()) return E_FAIL;
    if (!CADHOST_NULL_OUT) *out = NewBody(prism.Shape());
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetFacesBetweenBodies(long ca, IBody2** a, long cb, IBody2** b, long option, long* first, long* second,
                                 long* third, VARIANT_BOOL* found) override {
    CADHOST_BEGIN("IGetFacesBetweenBodies")
    if (!a || !b || !first || !second || !third || !found) return E_POINTER;
    if (option != L::kFacesTouching) return E_INVALIDARG;
    DropPairs();
    for (long i = 0; i < ca; ++i)
      for (long j = 0; j < cb; ++j) {
        Touching(a[i], b[j], first_);
        Touching(b[j], a[i], second_);
      }
    *first = static_cast<long>(first_.size());
    *second = static_cast<long>(second_.size());
    *third = 0;
    *found = first_.empty() && second_.empty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetFacesBetweenBodiesResult(IFace2** first, IFace2** second, IFace2**, VARIANT_BOOL* found) override {
    CADHOST_BEGIN("IGetFacesBetweenBodiesResult")
    if (!found) return E_POINTER;
    for (std::size_t i = 0; first && i < first_.size(); ++i) (first[i] = first_[i])->AddRef();
    for (std::size_t i = 0; second && i < second_.size(); ++i) (second[i] = second_[i])->AddRef();
    *found = first_.empty() && second_.empty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
    CADHOST_END
  }

 private:
  void DropPairs() {
    for (IFace2* f : first_) f->Release();
    for (IFace2* f : second_) f->Release();
    first_.clear();
    second_.clear();
  }
  void Touching(IBody2* body, IBody2* other, std::vector<IFace2*>& out) {
    auto slot = SlotOf(body);
    const TopoDS_Shape o = ShapeOf(other);
    if (!slot || o.IsNull()) return;
    slot->Map();
    for (int i = 1; i <= slot->faces.Extent(); ++i) {
      BRepExtrema_DistShapeShape d(slot->faces(i), o);
      if (d.IsDone() && d.Value() < 1e-6) out.push_back(FaceOf(slot, i));
    }
  }

  bool general_ = false;
  std::vector<IFace2*> first_, second_;
};

}  // namespace

IModelerQOV* NewModeler() { return new Modeler(); }

}  // namespace cadhost::model
