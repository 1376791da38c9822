// Surfaces and curves: of faces and edges (bound to their body's shape) or free (made by the
// modeller).
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>
#include <cstring>
#include <utility>

#include "platform/cadhost/host_layouts.h"
#include "platform/cadhost/internal/geometry.h"
#include "platform/cadhost/internal/model.h"
#include "platform/com/variant.h"

namespace cadhost::model {

namespace {
namespace L = cadhost::layout;

// Writes three consecutive doubles, so the parameter arrays below are laid out by offset: p + 3
// starts the second triple and p[6] follows it. The caller's buffer must have the room, since its
// length is not known here.
void Put3(double* out, const gp_XYZ& v) {
  out[0] = v.X();
  out[1] = v.Y();
  out[2] = v.Z();
}

/// A surface or curve bound to a face or edge of a body (slot set) or free (slot null).
template <class Itf>
class Bound : public Object<Itf> {
 public:
  // The version is taken only when there is a slot. A free object keeps 0, which Current() does
  // not compare with anything.
  Bound(std::shared_ptr<Slot> s, int index) : slot_(std::move(s)), index_(index) {
    if (slot_) version_ = slot_->version;
  }
  // A free object stays current for its whole life. A bound one stops being current once its slot
  // is deleted or moves to another version: made at version 4, it answers false when the slot is
  // at 5.
  bool Current() const { return !slot_ || (!slot_->deleted && slot_->version == version_); }

 protected:
  // Shared ownership keeps the slot alive as long as this object exists. The slot's object map
  // points back with a plain pointer, which Unregister() has to take out.
  std::shared_ptr<Slot> slot_;
  std::uint64_t version_ = 0;
  // One-based key into the slot's object map; free objects carry 0, which SurfaceOfFace and
  // CurveOfEdge reject as an index.
  int index_ = 0;
};

// Declared ahead of Curve because Curve's own inline methods create further curves through it. The
// default for base belongs to this declaration and must not be repeated at the definition; a null
// base means the curve does not count as trimmed.
ICurveQOV* NewCurve(Handle(Geom_Curve) c, double f, double l, Handle(Geom_Curve) base = nullptr);

// Geometry plus a sense flag. The parameter getters describe the bare geometry and ignore the
// sense; it flips the normal in IEvaluate and is reported by IGetBSurfParamsSize3. B-spline data
// is fetched in two calls that share packed_, so the size call has to come first.
class Surface final : public Bound<ISurfaceQOV> {
 public:
  Surface(std::shared_ptr<Slot> s, int index, Handle(Geom_Surface) surface, bool sense)
      : Bound(std::move(s), index), surface_(std::move(surface)), sense_(sense) {}

  // A nonzero TestSurfaceType() replaces the answer here alone; IsPlane and IParameterization
  // still classify the real geometry.
  HRESULT Identity(long* type) override {
    CADHOST_BEGIN("Identity")
    if (!type) return E_POINTER;
    CADHOST_CURRENT
    const long forced = model::TestSurfaceType();
    *type = forced != 0 ? forced : geometry::SurfaceType(surface_);
    return S_OK;
    CADHOST_END
  }
  HRESULT IsPlane(VARIANT_BOOL* plane) override {
    CADHOST_BEGIN("IsPlane")
    if (!plane) return E_POINTER;
    CADHOST_CURRENT
    *plane = geometry::SurfaceType(surface_) == L::kSurfPlane ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
    CADHOST_END
  }
  // Fills six doubles, with the normal first and the location second, the opposite order to the
  // cylinder, cone and torus getters. As in those, the cast gives a null handle for another kind
  // of surface, which ends in E_FAIL with p untouched.
  HRESULT get_IPlaneParams(double* p) override {
    CADHOST_BEGIN("get_IPlaneParams")
    if (!p) return E_POINTER;
    CADHOST_CURRENT
    auto s = Handle(Geom_Plane)::DownCast(Basis());
    if (s.IsNull()) return E_FAIL;
    Put3(p, s->Position().Direction().XYZ());
    Put3(p + 3, s->Location().XYZ());
    return S_OK;
    CADHOST_END
  }
  // Seven doubles: a point on the axis, the axis direction, the radius.
  HRESULT get_ICylinderParams(double* p) override {
    CADHOST_BEGIN("get_ICylinderParams")
    if (!p) return E_POINTER;
    CADHOST_CURRENT
    auto s = Handle(Geom_CylindricalSurface)::DownCast(Basis());
    if (s.IsNull()) return E_FAIL;
    Put3(p, s->Location().XYZ());
    Put3(p + 3, s->Position().Direction().XYZ());
    p[6] = s->Radius();
    return S_OK;
    CADHOST_END
  }
  // Eight doubles. The radius in p[6] is the one in the plane through the location in p[0..2], so
  // the two must be read together; the half angle in p[7] is in radians.
  HRESULT get_IConeParams(double* p) override {
    CADHOST_BEGIN("get_IConeParams")
    if (!p) return E_POINTER;
    CADHOST_CURRENT
    auto s = Handle(Geom_ConicalSurface)::DownCast(Basis());
    if (s.IsNull()) return E_FAIL;
    Put3(p, s->Location().XYZ());
    Put3(p + 3, s->Position().Direction().XYZ());
    p[6] = s->RefRadius();
    p[7] = s->SemiAngle();
    return S_OK;
    CADHOST_END
  }
  // Four doubles, as a sphere needs no axis here: the radius directly follows the centre, at p[3].
  HRESULT get_ISphereParams(double* p) override {
    CADHOST_BEGIN("get_ISphereParams")
    if (!p) return E_POINTER;
    CADHOST_CURRENT
    auto s = Handle(Geom_SphericalSurface)::DownCast(Basis());
    if (s.IsNull()) return E_FAIL;
    Put3(p, s->Location().XYZ());
    p[3] = s->Radius();
    return S_OK;
    CADHOST_END
  }
  // Eight doubles: centre, axis direction, then the major radius before the minor one.
  HRESULT get_ITorusParams(double* p) override {
    CADHOST_BEGIN("get_ITorusParams")
    if (!p) return E_POINTER;
    CADHOST_CURRENT
    auto s = Handle(Geom_ToroidalSurface)::DownCast(Basis());
    if (s.IsNull()) return E_FAIL;
    Put3(p, s->Location().XYZ());
    Put3(p + 3, s->Position().Direction().XYZ());
    p[6] = s->MajorRadius();
    p[7] = s->MinorRadius();
    return S_OK;
    CADHOST_END
  }
  // Besides the axis point and direction, p[6] and p[7] give the parameter range of the curve
  // being revolved, not the angle of revolution.
  HRESULT IGetRevsurfParams(double* p) override {
    CADHOST_BEGIN("IGetRevsurfParams")
    if (!p) return E_POINTER;
    CADHOST_CURRENT
    auto s = Handle(Geom_SurfaceOfRevolution)::DownCast(Basis());
    if (s.IsNull()) return E_FAIL;
    Put3(p, s->Location().XYZ());
    Put3(p + 3, s->Direction().XYZ());
    p[6] = s->BasisCurve()->FirstParameter();
    p[7] = s->BasisCurve()->LastParameter();
    return S_OK;
    CADHOST_END
  }
  // Splits the signed offset into a direction and a magnitude: -2.5 gives VARIANT_FALSE and 2.5,
  // while 0 counts as VARIANT_TRUE. *base is cleared first, so a later failure leaves null in it.
  HRESULT IGetOffsetSurfParams2(ISurfaceQOV** base, VARIANT_BOOL* sense, double* offset) override {
    CADHOST_BEGIN("IGetOffsetSurfParams2")
    if (!base || !sense || !offset) return E_POINTER;
    *base = nullptr;
    CADHOST_CURRENT
    auto s = Handle(Geom_OffsetSurface)::DownCast(Basis());
    if (s.IsNull()) return E_FAIL;
    *sense = s->Offset() >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    *offset = std::abs(s->Offset());
    // The base is handed out as a free surface: it has no slot, stays current after the body
    // changes, and has a true sense whatever this surface's own sense is.
    if (!CADHOST_NULL_OUT) *base = new Surface(nullptr, 0, s->BasisSurface(), true);
    return S_OK;
    CADHOST_END
  }
  // nu and nv act as a switch, not as derivative orders. Unless both are positive, r gets six
  // doubles (point, normal); otherwise twelve (point, u derivative, v derivative, normal), and
  // larger values add nothing more.
  HRESULT IEvaluate(double u, double v, long nu, long nv, double* r) override {
    CADHOST_BEGIN("IEvaluate")
    if (!r) return E_POINTER;
    CADHOST_CURRENT
    gp_Pnt p;
    gp_Vec du, dv;
    surface_->D1(u, v, p, du, dv);
    Put3(r, p.XYZ());
    int k = 3;
    if (nu > 0 && nv > 0) {
      Put3(r + 3, du.XYZ());
      Put3(r + 6, dv.XYZ());
      k = 9;
    }
    gp_Vec n = du.Crossed(dv);
    // At a degenerate point, such as a sphere's pole or a cone's apex, the derivatives have no
    // cross product to speak of, and normalizing a zero vector throws. The normal is then left as
    // good as zero.
    if (n.Magnitude() > 1e-300) n.Normalize();
    // A face that is reversed against its surface needs the opposite normal; the derivatives
    // already written stay as the geometry gives them.
    if (!sense_) n.Reverse();
    Put3(r + k, n.XYZ());
    return S_OK;
    CADHOST_END
  }
  // Fills eleven doubles: u range, v range, closed flags, periodic flags, periods, surface type.
  // Flags are stored as 0 or 1 because the array holds doubles.
  HRESULT IParameterization(double* d) override {
    CADHOST_BEGIN("IParameterization")
    if (!d) return E_POINTER;
    CADHOST_CURRENT
    surface_->Bounds(d[0], d[1], d[2], d[3]);
    // Tests size, not true infinity: a plane's bounds of about 2e100 become -1000 and 1000, and a
    // finite bound beyond 1e6 is replaced too. A cylinder keeps 0 to 2π in u and gets -1000 to
    // 1000 in v.
    for (int i = 0; i < 4; ++i)  // infinite directions get a finite working range
      if (std::abs(d[i]) > 1e6) d[i] = d[i] > 0 ? 1e3 : -1e3;
    d[4] = surface_->IsUClosed();
    d[5] = surface_->IsVClosed();
    d[6] = surface_->IsUPeriodic();
    d[7] = surface_->IsVPeriodic();
    // Asking a surface that is not periodic for its period throws, so the period is read behind
    // the test and 0 stands for "none".
    d[8] = surface_->IsUPeriodic() ? surface_->UPeriod() : 0;
    d[9] = surface_->IsVPeriodic() ? surface_->VPeriod() : 0;
    d[10] = static_cast<double>(geometry::SurfaceType(surface_));
    return S_OK;
    CADHOST_END
  }
  // Returns the point followed by its u and v, five doubles. The projection knows the surface but
  // not the face's boundary, so the result may lie outside the face; Face::IGetClosestPointOn
  // respects the boundary.
  HRESULT IGetClosestPointOn(double x, double y, double z, double* r) override {
    CADHOST_BEGIN("IGetClosestPointOn")
    if (!r) return E_POINTER;
    CADHOST_CURRENT
    double u = 0, v = 0;
    if (!Project(x, y, z, u, v)) return E_FAIL;
    Put3(r, surface_->Value(u, v).XYZ());
    r[3] = u;
    r[4] = v;
    return S_OK;
    CADHOST_END
  }
  // The input point need not lie on the surface: it is projected first, and the point returned is
  // the projected one, followed by the normal there.
  HRESULT IEvaluateAtPoint(double x, double y, double z, double* r) override {
    CADHOST_BEGIN("IEvaluateAtPoint")
    if (!r) return E_POINTER;
    CADHOST_CURRENT
    double u = 0, v = 0;
    if (!Project(x, y, z, u, v)) return E_FAIL;
    double e[9];
    // Zero counts select the short layout, which puts the normal at e[3]. With positive counts the
    // u derivative would stand there and be copied out in its place.
    IEvaluate(u, v, 0, 0, e);
    std::memcpy(r, e, 6 * sizeof(double));
    return S_OK;
    CADHOST_END
  }
  // Project() writes the parameters only on success, so after E_FAIL uv still holds what the
  // caller had in it.
  HRESULT IReverseEvaluate(double x, double y, double z, double* uv) override {
    CADHOST_BEGIN("IReverseEvaluate")
    if (!uv) return E_POINTER;
    CADHOST_CURRENT
    return Project(x, y, z, uv[0], uv[1]) ? S_OK : E_FAIL;
    CADHOST_END
  }
  // First of two calls: packs the surface over the range in uv, keeps the result in packed_ and
  // answers its length in doubles. IGetBSurfParams then copies that array, so another call here
  // with a different range changes what it delivers.
  HRESULT IGetBSurfParamsSize3(long, long, const double* uv, double, VARIANT_BOOL* sense, long* size) override {
    CADHOST_BEGIN("IGetBSurfParamsSize3")
    if (!uv || !sense || !size) return E_POINTER;
    CADHOST_CURRENT
    if (!geometry::PackSurface(surface_, uv, packed_)) return E_FAIL;
    // Shortens the kept array itself, so the size answered and the later copy still agree.
    if (CADHOST_SHORT) packed_.pop_back();
    *sense = sense_ ? VARIANT_TRUE : VARIANT_FALSE;
    *size = static_cast<long>(packed_.size());
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetBSurfParams(double* data) override {
    CADHOST_BEGIN("IGetBSurfParams")
    if (!data) return E_POINTER;
    // An empty packed_ means that no size call has filled it yet. The array is kept after the
    // copy, so the data can be fetched again without packing anew.
    CADHOST_CURRENT
    if (packed_.empty()) return E_UNEXPECTED;
    std::memcpy(data, packed_.data(), packed_.size() * sizeof(double));
    return S_OK;
    CADHOST_END
  }
  // Defined after Curve, because it casts to that class and reads its range.
  HRESULT ICreateTrimmedSheet(long count, ICurveQOV** curves, IBody2** out) override;

  Handle(Geom_Surface) Geometry() const { return surface_; }

 protected:
  // The entry is erased only if it still names this object. SurfaceOfFace may already have put a
  // successor under the same index when this one could no longer be revived, and that entry must
  // stay.
  void Unregister() override {
    if (!slot_) return;
    auto it = slot_->surfaceObjects.find(index_);
    if (it != slot_->surfaceObjects.end() && it->second == this) slot_->surfaceObjects.erase(it);
  }

 private:
  // Takes off a rectangular trim, so that the casts in the parameter getters see the plane,
  // cylinder or other surface underneath. Evaluation and projection keep using surface_ with its
  // trim.
  Handle(Geom_Surface) Basis() const {
    auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface_);
    return t.IsNull() ? surface_ : t->BasisSurface();
  }
  // Of several perpendicular feet the nearest is taken. With none found it returns false and
  // leaves u and v alone.
  bool Project(double x, double y, double z, double& u, double& v) const {
    GeomAPI_ProjectPointOnSurf proj(gp_Pnt(x, y, z), surface_);
    if (!proj.IsDone() || proj.NbPoints() < 1) return false;
    proj.LowerDistanceParameters(u, v);
    return true;
  }

  Handle(Geom_Surface) surface_;
  // False when the face runs against its surface; free surfaces are made with true.
  bool sense_;
  std::vector<double> packed_;
};

// A curve with a parameter range, first_ to last_, that may be narrower than the geometry's own.
// base_ is set only for curves made by ICreateTrimmedCurve, and that, not the range, makes a curve
// count as trimmed. An edge covering half a circle therefore still reports the circle's type.
class Curve final : public Bound<ICurveQOV> {
 public:
  Curve(std::shared_ptr<Slot> s, int index, Handle(Geom_Curve) c, double f, double l, Handle(Geom_Curve) base)
      : Bound(std::move(s), index), curve_(std::move(c)), first_(f), last_(l), base_(std::move(base)) {}

  HRESULT Identity(long* type) override {
    CADHOST_BEGIN("Identity")
    if (!type) return E_POINTER;
    CADHOST_CURRENT
    *type = base_.IsNull() ? geometry::CurveType(curve_) : L::kCurveTrimmed;
    return S_OK;
    CADHOST_END
  }
  // Does the full tessellation just to answer its size, counted in doubles and not in points: ten
  // points give 30. s and e may be null.
  HRESULT IGetTessPtsSize(double chord, double length, const double* s, const double* e, long* size) override {
    CADHOST_BEGIN("IGetTessPtsSize")
    if (!size) return E_POINTER;
    CADHOST_CURRENT
    if (!Tessellate(chord, length, s, e)) return E_FAIL;
    // Remembered so that the next IGetTessPts leaves out the same last double.
    shortTess_ = CADHOST_SHORT;
    *size = static_cast<long>(points_.size()) - (shortTess_ ? 1 : 0);
    return S_OK;
    CADHOST_END
  }
  // Tessellates afresh instead of reusing the points of the size call. The caller must pass the
  // same arguments to both, or the number of doubles copied may differ from the array it
  // allocated. The short flag is cleared as it is read, so it affects one copy.
  HRESULT IGetTessPts(double chord, double length, const double* s, const double* e, double* pts) override {
    CADHOST_BEGIN("IGetTessPts")
    if (!pts) return E_POINTER;
    CADHOST_CURRENT
    if (!Tessellate(chord, length, s, e)) return E_FAIL;
    // A size answered short is kept to: the caller sized its array by it.
    std::memcpy(pts, points_.data(), (points_.size() - (std::exchange(shortTess_, false) ? 1 : 0)) * sizeof(double));
    return S_OK;
    CADHOST_END
  }
  // The bounds are sorted before measuring, so 5 to 2 gives the same length as 2 to 5. They are
  // parameters of the geometry and are not clipped to first_ and last_.
  HRESULT GetLength2(double s, double e, double* length) override {
    CADHOST_BEGIN("GetLength2")
    if (!length) return E_POINTER;
    CADHOST_CURRENT
    GeomAdaptor_Curve a(curve_);
    *length = std::abs(GCPnts_AbscissaPoint::Length(a, std::min(s, e), std::max(s, e)));
    return S_OK;
    CADHOST_END
  }
  HRESULT get_CircleParams(VARIANT* params) override {
    CADHOST_BEGIN("get_CircleParams")
    if (!params) return E_POINTER;
    CADHOST_CURRENT
    Handle(Geom_Curve) c = curve_;
    // Arcs made by ICreateTrimmedCurve wrap the circle in a trimmed curve, and the cast to
    // Geom_Circle would fail on the wrapper. The result describes the full circle, so the ends of
    // the arc have to come from GetEndParams.
    if (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
    auto circle = Handle(Geom_Circle)::DownCast(c);
    if (circle.IsNull()) return E_FAIL;
    const int n = CADHOST_SHORT ? 6 : 7;
    SAFEARRAY* sa = SafeArrayCreateVector(VT_R8, 0, n);
    double* d = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&d));
    // All seven values are laid out first and n of them copied; with n at 6 it is the radius that
    // drops off.
    double v[7];
    Put3(v, circle->Location().XYZ());
    Put3(v + 3, circle->Axis().Direction().XYZ());
    v[6] = circle->Radius();
    std::memcpy(d, v, n * sizeof(double));
    SafeArrayUnaccessData(sa);
    // VariantInit does not release earlier contents, so the caller should pass in an empty
    // VARIANT. The array goes to the caller, who frees it with VariantClear.
    VariantInit(params);
    params->vt = VT_ARRAY | VT_R8;
    params->parray = sa;
    return S_OK;
    CADHOST_END
  }
  // Closed compares the two end points within 1e-7, while periodic asks the geometry. A full
  // circle is both; an edge over half of it is periodic but not closed. A Geom_TrimmedCurve
  // reports itself as not periodic, even over a circle.
  HRESULT GetEndParams(double* s, double* e, VARIANT_BOOL* closed, VARIANT_BOOL* periodic,
                       VARIANT_BOOL* ok) override {
    CADHOST_BEGIN("GetEndParams")
    if (!s || !e || !closed || !periodic || !ok) return E_POINTER;
    CADHOST_CURRENT
    *s = first_;
    *e = last_;
    *closed = curve_->Value(first_).Distance(curve_->Value(last_)) < 1e-7 ? VARIANT_TRUE : VARIANT_FALSE;
    *periodic = curve_->IsPeriodic() ? VARIANT_TRUE : VARIANT_FALSE;
    *ok = VARIANT_TRUE;
    return S_OK;
    CADHOST_END
  }
  HRESULT IEvaluate(double u, double* point) override {
    CADHOST_BEGIN("IEvaluate")
    if (!point) return E_POINTER;
    CADHOST_CURRENT
    Put3(point, curve_->Value(u).XYZ());
    return S_OK;
    CADHOST_END
  }
  // Writes 3 * (n + 1) doubles: n = 2 fills nine, with the point, the first and the second
  // derivative.
  HRESULT IEvaluate2(double u, long n, double* r) override {
    CADHOST_BEGIN("IEvaluate2")
    if (!r) return E_POINTER;
    CADHOST_CURRENT
    if (n < 0 || n > 3) return E_INVALIDARG;
    Put3(r, curve_->Value(u).XYZ());
    // Starts at 1 because DN does not accept order 0; the point itself was written above.
    for (long k = 1; k <= n; ++k) Put3(r + 3 * k, curve_->DN(u, static_cast<int>(k)).XYZ());
    return S_OK;
    CADHOST_END
  }
  // Both points are projected onto the curve, so they need not lie exactly on it. A failed
  // projection gives E_FAIL with *out null.
  HRESULT ICreateTrimmedCurve(const double* p0, const double* p1, ICurveQOV** out) override {
    CADHOST_BEGIN("ICreateTrimmedCurve")
    if (!p0 || !p1 || !out) return E_POINTER;
    *out = nullptr;
    CADHOST_CURRENT
    double a = 0, b = 0;
    if (!Param(p0, a) || !Param(p1, b)) return E_FAIL;
    // On a periodic curve the order of the points chooses the arc: it runs from p0 towards rising
    // parameters to p1. On a circle, a = 5 and b = 1 make b about 7.283, the arc across the seam.
    // Equal points give a full turn, since b must exceed a.
    if (curve_->IsPeriodic()) {
      const double period = curve_->Period();
      while (b <= a + 1e-12) b += period;
    } else if (b < a) {
      // An open curve has just one piece between two points, so their order is dropped: 5 and 2
      // become the range 2 to 5.
      std::swap(a, b);
    }
    // Success with a null *out is possible, so callers must test the pointer as well. Otherwise
    // curve_ goes along as the base, which makes the new curve report itself as trimmed.
    if (CADHOST_NULL_OUT) return S_OK;
    *out = NewCurve(new Geom_TrimmedCurve(curve_, a, b), a, b, curve_);
    return S_OK;
    CADHOST_END
  }
  HRESULT IsTrimmedCurve(VARIANT_BOOL* trimmed) override {
    CADHOST_BEGIN("IsTrimmedCurve")
    if (!trimmed) return E_POINTER;
    *trimmed = base_.IsNull() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
    CADHOST_END
  }
  // Gives the base over its own natural range, not the piece that was cut from it: an arc from 0
  // to π leads back to a circle from 0 to 2π. A curve without a base answers S_OK with null.
  HRESULT GetBaseCurve(ICurveQOV** out) override {
    CADHOST_BEGIN("GetBaseCurve")
    if (!out) return E_POINTER;
    *out = nullptr;
    if (base_.IsNull() || CADHOST_NULL_OUT) return S_OK;
    *out = NewCurve(base_, base_->FirstParameter(), base_->LastParameter());
    return S_OK;
    CADHOST_END
  }
  // Reversing mirrors the parameters, so the old end becomes the new start: a line over 2 to 5
  // turns into one over -5 to -2. This curve stays as it was. The new one gets no base and so does
  // not count as trimmed.
  HRESULT ReverseCurve(ICurveQOV** out) override {
    CADHOST_BEGIN("ReverseCurve")
    if (!out) return E_POINTER;
    *out = nullptr;
    Handle(Geom_Curve) r = curve_->Reversed();
    if (!CADHOST_NULL_OUT)
      *out = NewCurve(r, curve_->ReversedParameter(last_), curve_->ReversedParameter(first_));
    return S_OK;
    CADHOST_END
  }
  // Builds one edge over first_ to last_, so the body has this curve's extent and not that of the
  // underlying geometry.
  HRESULT CreateWireBody(IBody2** out) override {
    CADHOST_BEGIN("CreateWireBody")
    if (!out) return E_POINTER;
    *out = nullptr;
    CADHOST_CURRENT
    if (!CADHOST_NULL_OUT)
      *out = NewBody(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(curve_, first_, last_).Edge()).Wire());
    return S_OK;
    CADHOST_END
  }
  // The four flags are not read. Unlike the surface's B-spline data, everything comes back in a
  // single call, so nothing is kept between calls.
  HRESULT GetBCurveParams4(VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, VARIANT* data) override {
    CADHOST_BEGIN("GetBCurveParams4")
    if (!data) return E_POINTER;
    CADHOST_CURRENT
    std::vector<double> packed;
    if (!geometry::PackCurve(curve_, first_, last_, packed)) return E_FAIL;
    if (CADHOST_SHORT) packed.pop_back();
    SAFEARRAY* sa = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(packed.size()));
    double* d = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&d));
    std::memcpy(d, packed.data(), packed.size() * sizeof(double));
    SafeArrayUnaccessData(sa);
    // As in get_CircleParams, earlier contents are not released and the new array belongs to the
    // caller.
    VariantInit(data);
    data->vt = VT_ARRAY | VT_R8;
    data->parray = sa;
    return S_OK;
    CADHOST_END
  }

  Handle(Geom_Curve) Geometry() const { return curve_; }
  double First() const { return first_; }
  double Last() const { return last_; }

 protected:
  void Unregister() override {
    if (!slot_) return;
    auto it = slot_->curveObjects.find(index_);
    if (it != slot_->curveObjects.end() && it->second == this) slot_->curveObjects.erase(it);
  }

 private:
  // Leaves t unchanged when there is no projection; among several it takes the parameter of the
  // nearest.
  bool Param(const double* p, double& t) const {
    GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p[0], p[1], p[2]), curve_);
    if (proj.NbPoints() < 1) return false;
    t = proj.LowerDistanceParameter();
    return true;
  }
  // Refills points_ with x, y, z triples. The range is narrowed only if both s and e are given;
  // with just one of them the whole curve is used.
  bool Tessellate(double chord, double length, const double* s, const double* e) {
    points_.clear();
    double a = first_, b = last_;
    if (s && e) {
      if (!Param(s, a) || !Param(e, b)) return false;
      // Same wrap as in ICreateTrimmedCurve, so sizes and points follow the arc that a trim
      // between the same two points would give.
      if (curve_->IsPeriodic())
        while (b <= a + 1e-12) b += curve_->Period();
    }
    GeomAdaptor_Curve adaptor(curve_);
    // chord serves as the angular deflection in radians, capped at 0.5 and 0.1 by default: 0.2
    // stays 0.2, while 2 becomes 0.5. length serves as the curvature deflection, with 1e-3 if it
    // is not positive.
    const double angular = chord > 0 ? std::min(chord, 0.5) : 0.1;
    // The range must ascend, so on an open curve the points run by rising parameter even if s lies
    // beyond e.
    GCPnts_TangentialDeflection t(adaptor, std::min(a, b), std::max(a, b), angular, length > 0 ? length : 1e-3);
    for (int i = 1; i <= t.NbPoints(); ++i) {
      const gp_Pnt p = t.Value(i);
      points_.insert(points_.end(), {p.X(), p.Y(), p.Z()});
    }
    return !points_.empty();
  }

  Handle(Geom_Curve) curve_;
  double first_, last_;
  Handle(Geom_Curve) base_;
  std::vector<double> points_;
  // Carries a shortened size answer over to the next IGetTessPts.
  bool shortTess_ = false;
};

// A curve made here has no slot and is entered in no object map, so it outlives changes to the
// body it was derived from.
ICurveQOV* NewCurve(Handle(Geom_Curve) c, double f, double l, Handle(Geom_Curve) base) {
  return new Curve(nullptr, 0, std::move(c), f, l, std::move(base));
}

// Cuts a bounded face out of the surface along the given curves and wraps it as a new body.
HRESULT Surface::ICreateTrimmedSheet(long count, ICurveQOV** curves, IBody2** out) {
  CADHOST_BEGIN("ICreateTrimmedSheet")
  if (!out || (count > 0 && !curves)) return E_POINTER;
  *out = nullptr;
  CADHOST_CURRENT
  BRepBuilderAPI_MakeWire wire;
  for (long i = 0; i < count; ++i) {
    // The cast gives null both for a null entry and for a curve object of some other class; either
    // ends in E_INVALIDARG.
    auto* c = dynamic_cast<Curve*>(curves[i]);
    if (!c) return E_INVALIDARG;
    wire.Add(BRepBuilderAPI_MakeEdge(c->Geometry(), c->First(), c->Last()).Edge());
    // Checked after every edge, because an edge that does not connect to the wire so far makes the
    // builder fail. The curves therefore have to come in an order in which each one joins on.
    if (!wire.IsDone()) return E_FAIL;
  }
  // The last argument asks for the bounded side of the wire, so that a loop running the other way
  // does not yield the endless remainder of the surface.
  BRepBuilderAPI_MakeFace face(surface_, wire.Wire(), true);
  if (!face.IsDone()) return E_FAIL;
  TopoDS_Face f = face.Face();
  // Adds 3D curves to edges that have only a curve on the surface; CurveOfEdge returns null for an
  // edge without one.
  BRepLib::BuildCurves3d(f);
  if (!CADHOST_NULL_OUT) *out = NewBody(f);
  return S_OK;
  CADHOST_END
}

}  // namespace

// Hands out one shared object per face while it is alive. The lock covers lookup and insertion
// together, so two threads cannot both create one for the same face.
ISurfaceQOV* SurfaceOfFace(const std::shared_ptr<Slot>& slot, int faceIndex) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  slot->Map();
  if (faceIndex < 1 || faceIndex > slot->faces.Extent()) return nullptr;
  auto it = slot->surfaceObjects.find(faceIndex);
  // The map does not keep its objects alive, so the entry may belong to one already on its way
  // out. If no reference can be taken, a new object is made and overwrites the entry.
  if (it != slot->surfaceObjects.end() && it->second->AddRefIfAlive()) return it->second;
  const TopoDS_Face face = TopoDS::Face(slot->faces(faceIndex));
  // A reversed face gives sense false, which turns the normal in Surface::IEvaluate to the face's
  // side.
  auto* made = new Surface(slot, faceIndex, BRep_Tool::Surface(face), face.Orientation() != TopAbs_REVERSED);
  slot->surfaceObjects[faceIndex] = made;
  return made;
}

// Works like SurfaceOfFace, but may also return null for a valid index.
ICurveQOV* CurveOfEdge(const std::shared_ptr<Slot>& slot, int edgeIndex) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  slot->Map();
  if (edgeIndex < 1 || edgeIndex > slot->edges.Extent()) return nullptr;
  auto it = slot->curveObjects.find(edgeIndex);
  if (it != slot->curveObjects.end() && it->second->AddRefIfAlive()) return it->second;
  double f = 0, l = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(slot->edges(edgeIndex)), f, l);
  // A degenerate edge, such as the one at a sphere's pole, has no 3D curve. Nothing is stored for
  // it, so the next call looks again.
  if (c.IsNull()) return nullptr;
  // f and l are the edge's own range on the curve. No base is passed, so even a partial range does
  // not count as trimmed.
  auto* made = new Curve(slot, edgeIndex, c, f, l, nullptr);
  slot->curveObjects[edgeIndex] = made;
  return made;
}

// Free surfaces have no face to be reversed against, hence the sense true.
ISurfaceQOV* NewFreeSurface(Handle(Geom_Surface) s) { return new Surface(nullptr, 0, std::move(s), true); }
ICurveQOV* NewFreeCurve(Handle(Geom_Curve) c, double f, double l) { return NewCurve(std::move(c), f, l); }
// Gives a null handle for null or for an object of another class. It does not ask Current(), so
// callers to whom that matters must check it themselves.
Handle(Geom_Surface) SurfaceGeometry(ISurfaceQOV* s) {
  auto* x = dynamic_cast<Surface*>(s);
  return x ? x->Geometry() : Handle(Geom_Surface)();
}

}  // namespace cadhost::model
