// The kernel's topology library: VRX bodies, faces and surfaces through the product's topology
// interfaces, the modeller that wraps bodies of the kernel session or the CAD host as VRX
// bodies, and the session's foreign conversion into them.
#include <boost/enable_shared_from_this.hpp>
#include <boost/weak_ptr.hpp>

#include <mutex>
#include <vector>

#include "platform/cadhost/host_layouts.h"
#include "platform/cadhost/internal/model.h"
#include "standin/kernel/kernel_internal.h"
#include "standin/kernel/vrx_occt.h"

namespace VRXTopolImpl {

namespace {

namespace L = cadhost::layout;

// Shows VRX bodies through the topology interfaces. BodyOfHost turns a host value into a VRX body:
// one that is already of that kind is passed on as it is, while a session or CAD-host body is
// found by its slot and becomes a new body over the slot's shape. WrapBody puts a TopolBody around
// it, which wraps the faces on request and keeps them. The modeller and the session's foreign
// converter both follow this path. Calls with no VRX counterpart mostly return 2, and VRX failures
// mostly become 15.
class TopolBody;

// Only the kind of surface and the host object can be had here; the calls for parameters and
// evaluation answer 2 and leave their outputs alone.
class TopolSurface final : public IZNQTopolSurface {
 public:
  explicit TopolSurface(boost::shared_ptr<VRX::ISurface> surface) : surface_(std::move(surface)) {}
  long QueryInterface(boost::any&) override { return 2; }
  long GetHostObject(boost::any& out) override {
    out = surface_;
    return 0;
  }
  long GetHostDispatch(boost::any& out) override { return GetHostObject(out); }
  long GetType(int& type) override {
    const int kind = surface_->GetKind();
    // This relies on the layout's codes running in the order of SurfaceKind from plane to torus: a
    // cylinder, kind 2, becomes kSurfPlane + 1, and a torus, kind 5, becomes kSurfPlane + 4. Other
    // kinds give 4012.
    type = kind >= VRX::kPlane && kind <= VRX::kTorus ? static_cast<int>(L::kSurfPlane) + kind - 1 : 4012;
    return 0;
  }
  long GetPlaneParams(double[3], double[3]) override { return 2; }
  long GetCylinderParams(double[3], double[3], double&) override { return 2; }
  long GetConeParams(double[3], double[3], double&, double&) override { return 2; }
  long GetSphereParams(double[3], double&) override { return 2; }
  long Evaluate(double&, double&, bool, znq_shared_array<double>&) override { return 2; }
  long GetParameterization(znq_shared_array<double>&) override { return 2; }
  long GetClosestPoint(double&, double&, double&, znq_shared_array<double>&) override { return 2; }
  long EvaluateAtPoint(double&, double&, double&, znq_shared_array<double>&) override { return 2; }
  long ReverseEvaluate(double&, double&, double&, double&, double&) override { return 2; }
  long GetTorusParams(double[3], double[3], double&, double&) override { return 2; }
  long GetRevolutionParams(double[3], double[3], double&, double&) override { return 2; }
  long GetOffsetParams(boost::shared_ptr<IZNQTopolSurface>&, bool&, double&) override { return 2; }
  void OnHostAttached() override {}

 private:
  boost::shared_ptr<VRX::ISurface> surface_;
};

// Owns the VRX face but holds the body weakly, since the body's faces_ owns this object and strong
// links both ways would never be freed. Without its body a face still measures itself, while
// GetBody fails with 15.
class TopolFace final : public IZNQTopolFace, public boost::enable_shared_from_this<TopolFace> {
 public:
  TopolFace(boost::shared_ptr<VRX::IFace> face, boost::weak_ptr<IZNQTopolBody> owner)
      : face_(std::move(face)), owner_(std::move(owner)) {}

  long QueryInterface(boost::any& request) override {
    if (auto** s = boost::any_cast<boost::shared_ptr<IZNQTopolFace>*>(&request); s && *s) {
      **s = shared_from_this();
      return 0;
    }
    if (auto** s = boost::any_cast<boost::shared_ptr<VRX::IFace>*>(&request); s && *s) {
      **s = face_;
      return 0;
    }
    return 2;
  }
  long GetHostObject(boost::any& out) override {
    out = face_;
    return 0;
  }
  long GetHostDispatch(boost::any& out) override { return GetHostObject(out); }
  CVector3 Normal() override {
    CVector3 n;
    // This form has no code to return, so a failure shows only as a default vector; GetNormal
    // reports it with 15.
    if (face_->GetNormal(n.v) != 0) n = CVector3{};
    return n;
  }
  long GetNormal(double n[3]) override {
    double v[3];
    if (face_->GetNormal(v) != 0) return 15;
    n[0] = v[0], n[1] = v[1], n[2] = v[2];
    return 0;
  }
  long GetArea(double& area) override { return face_->GetArea(area) == 0 ? 0 : 15; }
  long GetBox(double box[6]) override { return face_->GetBox(box) == 0 ? 0 : 15; }
  long GetSurface(boost::shared_ptr<IZNQTopolSurface>& out) override {
    boost::shared_ptr<VRX::ISurface> surface;
    if (face_->GetSurface(surface) != 0) return 15;
    // 15 reports a failed call, 3 a call that succeeded without giving a surface.
    if (!surface) return 3;
    out.reset(new TopolSurface(surface));
    return 0;
  }
  long IsInSurfaceSense(bool&) override { return 2; }
  long CreateSheetBody(boost::shared_ptr<IZNQTopolBody>&) override { return 2; }
  long GetClosestPoint(double&, double&, double&, znq_shared_array<double>&) override { return 2; }
  long GetUVBounds(double[4]) override { return 2; }
  long GetBody(boost::shared_ptr<IZNQTopolBody>& out) override {
    out = owner_.lock();
    return out ? 0 : 15;
  }
  long GetEdges(znq_shared_array<boost::shared_ptr<IZNQTopolEdge>>&) override { return 2; }
  long NoOp(int, int) override { return 0; }
  long GetTrimCurves(znq_shared_array<ZNQFaceBSplineData>&) override { return 2; }
  // The tag lives on the VRX face, not on this wrapper, so other wrappers of that face see it too.
  // A new tag replaces the old one, and after a transform the body's newly listed faces start
  // without tags.
  long SetTag(int value) override { return face_->SetId(value) == 0 ? 0 : 15; }
  long GetTags(znq_shared_array<int>& tags) override { return face_->GetIds(tags) == 0 ? 0 : 15; }
  long GetBSplineData(znq_shared_array<ZNQSurfaceBSplineData>&, bool&) override { return 2; }
  std::int32_t* GetUserValue() override { return nullptr; }
  long RemoveTag() override { return 2; }
  long GetSheetMassProperties(double centre[3], bool& done) override {
    done = false;
    double c[3];
    if (face_->GetPoint(c) != 0) return 15;
    centre[0] = c[0], centre[1] = c[1], centre[2] = c[2];
    done = true;
    return 0;
  }
  long CreateSheetBodies(znq_shared_array<boost::shared_ptr<IZNQTopolBody>>&) override { return 2; }
  long PassThroughCall1(long, long, double*) override { return 2; }
  long PassThroughCall2(long, long, double*) override { return 2; }
  long GetLinkedName(CZNQString&) override { return 2; }
  bool GetColor(std::uint32_t&) override { return false; }
  void OnHostAttached() override {}

 private:
  boost::shared_ptr<VRX::IFace> face_;
  boost::weak_ptr<IZNQTopolBody> owner_;
};

// Several wrappers may share one VRX body, each with its own face list. They must be owned by a
// shared_ptr, as WrapBody makes them, because GetFaces, QueryInterface and ToVRXBody call
// shared_from_this.
class TopolBody final : public IZNQTopolBody, public boost::enable_shared_from_this<TopolBody> {
 public:
  explicit TopolBody(boost::shared_ptr<VRX::IBody> body) : body_(std::move(body)) {}
  const boost::shared_ptr<VRX::IBody>& body() const { return body_; }

  long QueryInterface(boost::any& request) override {
    if (auto** s = boost::any_cast<boost::shared_ptr<IZNQTopolBody>*>(&request); s && *s) {
      **s = shared_from_this();
      return 0;
    }
    if (auto** s = boost::any_cast<boost::shared_ptr<VRX::IBody>*>(&request); s && *s) {
      **s = body_;
      return 0;
    }
    return 2;
  }
  long GetHostObject(boost::any& out) override {
    // BodyOfHost tries this type first, so wrapping the value again shares the same VRX body
    // instead of copying it.
    out = body_;
    return 0;
  }
  long GetHostDispatch(boost::any& out) override { return GetHostObject(out); }
  long Copy(boost::shared_ptr<IZNQTopolBody>& out) override {
    boost::shared_ptr<VRX::IBody> copy;
    if (body_->Copy(copy) != 0 || !copy) return 15;
    out = WrapBody(copy);
    return out ? 0 : 3;
  }
  long GetBox(double box[6]) override { return body_->GetBox(box) == 0 ? 0 : 15; }
  long Boolean(const BooleanOptions&, const znq_shared_array<boost::shared_ptr<IZNQTopolBody>>&, int& error,
               znq_shared_array<boost::shared_ptr<IZNQTopolBody>>&) override {
    // Booleans are not offered on VRX bodies; error is cleared, so only the return code tells the
    // caller.
    error = 0;
    return 2;
  }
  long GetMassProperties(double& density, double props[12]) override {
    double values[12];
    if (body_->GetMassProperties(density, values) != 0) return 15;
    for (int i = 0; i < 12; ++i) props[i] = values[i];
    return 0;
  }
  long Transform(const CZNQMatrix& matrix) override {
    // The lock spans both steps, so no other thread can list the old faces between the clearing
    // and the move. If the move fails, the next GetFaces wraps the same VRX faces again, tags
    // included.
    std::lock_guard<std::mutex> lock(mutex_);
    faces_.clear();
    listed_ = false;
    return body_->Transform(matrix._data) == 0 ? 0 : 15;
  }
  void GetType(int& type) override { type = body_->GetType(); }
  long SaveToStream(znq_shared_array<char>&) override { return 2; }
  long GetFaces(znq_shared_array<boost::shared_ptr<IZNQTopolFace>>& faces) override {
    faces.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    // The wrappers are kept so that repeated calls return the same objects, in the order of the
    // VRX list. The VRX body takes its own mutex inside this one, so code that needs both must
    // keep that order.
    if (!listed_) {
      znq_shared_array<boost::shared_ptr<VRX::IFace>> kernelFaces;
      // On failure listed_ stays false and the caller's list stays empty, so the next call tries
      // again.
      if (body_->GetFaces(kernelFaces) != 0) return 15;
      const boost::weak_ptr<IZNQTopolBody> self = shared_from_this();
      for (const auto& f : kernelFaces) faces_.push_back(boost::shared_ptr<IZNQTopolFace>(new TopolFace(f, self)));
      listed_ = true;
    }
    for (const auto& f : faces_) faces.push_back(f);
    return 0;
  }
  long CreateTessellation(boost::shared_ptr<IZNQTopolTesselation>&) override { return 2; }
  long GetEdges(znq_shared_array<boost::shared_ptr<IZNQTopolEdge>>&) override { return 2; }
  long Check(bool& valid) override {
    // Valid means only that the shape has a solid, a face or an edge; the geometry itself is not
    // examined.
    valid = body_->GetType() != 0;
    return 0;
  }
  long SetTag(int) override { return 2; }
  long RemoveTag() override { return 2; }
  long GetTags(znq_shared_array<int>& tags) override {
    tags.clear();
    return 0;
  }
  long ForwardedQuery(std::int64_t&) override { return 2; }
  long GetSelectionId(CZNQString&) override { return 3; }
  long TestInteraction(const boost::shared_ptr<IZNQTopolBody>&, bool&, bool&) override { return 2; }
  long ForwardedCall(std::uintptr_t, std::uintptr_t) override { return 2; }
  bool FlagQuery() override { return false; }
  boost::shared_ptr<IZNQTopolBody> ToVRXBody() override { return shared_from_this(); }
  int GetKernelTag() override { return 0; }
  boost::shared_ptr<IZNQTopolBody> GetOwnerBody() override { return shared_from_this(); }
  bool TestKernelRelation(const boost::shared_ptr<IZNQTopolBody>&) override { return false; }
  long GetFaceCount(int& count) override {
    znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
    // Counting also lists and keeps the faces. When the listing fails, the array is empty and
    // count is 0.
    const long code = GetFaces(faces);
    count = static_cast<int>(faces.size());
    return code;
  }
  long GetEdgeCount(int&) override { return 2; }
  void OnHostAttached() override {}

 private:
  boost::shared_ptr<VRX::IBody> body_;
  std::mutex mutex_;
  bool listed_ = false;
  std::vector<boost::shared_ptr<IZNQTopolFace>> faces_;
};

/// A VRX body with the shape, attachment and placement of a session slot.
boost::shared_ptr<VRX::IBody> BodyOfSlot(const std::shared_ptr<cadhost::model::Slot>& slot) {
  if (!slot) return nullptr;
  // The lock makes shape, attachment and placement come from one moment. The new body is a
  // snapshot: a later boolean on the slot does not reach it, and moving the new body does not move
  // the slot.
  std::lock_guard<std::recursive_mutex> lock(cadhost::model::Session::Get().Mutex());
  // A slot flagged deleted can still hold its shape, so the flag has to be tested, not the shape.
  if (slot->deleted) return nullptr;
  return MakeBody(slot->shape, slot->attachment, slot->placement);
}

// any_cast matches the exact stored type, so a boost::shared_ptr<KernelBody> would not be
// recognised; a body must be stored as one of the three types tried here. An empty pointer, an
// empty any or another type gives null.
boost::shared_ptr<VRX::IBody> BodyOfHost(const boost::any& host) {
  if (const auto* b = boost::any_cast<boost::shared_ptr<VRX::IBody>>(&host)) return *b;
  if (const auto* k = boost::any_cast<boost::shared_ptr<IJQBody>>(&host)) {
    return BodyOfSlot(jqkernel::SlotOfKernel(*k));
  }
  if (cadhost::IBody2* const* h = boost::any_cast<cadhost::IBody2*>(&host); h && *h) return BodyOfSlot(cadhost::model::SlotOf(*h));
  return nullptr;
}

// Holds no state, so separate modellers behave alike. Of the work on bodies only wrapping and
// converting is served; calls that would build or edit geometry answer 2 or give nothing.
class Modeler final : public IZNQTopolModeler, public boost::enable_shared_from_this<Modeler> {
 public:
  long QueryInterface(boost::any& request) override {
    if (auto** s = boost::any_cast<boost::shared_ptr<IZNQTopolModeler>*>(&request); s && *s) {
      **s = shared_from_this();
      return 0;
    }
    return 2;
  }
  long SetGeneralTopology(bool) override { return 0; }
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
  long WrapBody(const boost::any& host, boost::shared_ptr<IZNQTopolBody>& out) override {
    // The full name is needed because this member hides the free WrapBody. A null from BodyOfHost
    // passes through as null and ends as 3.
    out = VRXTopolImpl::WrapBody(BodyOfHost(host));
    return out ? 0 : 3;
  }
  long GetTolerance(double& tolerance) override {
    tolerance = 1e-7;
    return 0;
  }
  long GetSizeLimits(double& first, double& second) override {
    first = 1e-7;
    second = 1e7;
    return 0;
  }
  long EmptyOperation() override { return 0; }
  long CreateDiskSheetOnFace(const boost::shared_ptr<IZNQTopolFace>&, const double[3], const double[3], double,
                             boost::shared_ptr<IZNQTopolBody>&) override {
    return 2;
  }
  long CreateBodyFromEdges(const boost::shared_ptr<IZNQTopolBody>&, double, boost::shared_ptr<IZNQTopolBody>&) override {
    return 2;
  }
  long ExtrudeFirstFace(const boost::shared_ptr<IZNQTopolBody>&, double, boost::shared_ptr<IZNQTopolBody>&) override {
    return 2;
  }
  long WrapHostBody(const boost::any& host, boost::shared_ptr<IZNQTopolBody>& out) override { return WrapBody(host, out); }
  long GetHostValue(double, double&) override { return 2; }
  long GetFacesBetweenBodies(const boost::shared_ptr<IZNQTopolBody>&, const boost::shared_ptr<IZNQTopolBody>&,
                             znq_shared_array<boost::shared_ptr<IZNQTopolFace>>&,
                             znq_shared_array<boost::shared_ptr<IZNQTopolFace>>&, bool&) override {
    return 2;
  }
  long CreateBodyFromCylinder(const double*, boost::shared_ptr<IZNQTopolBody>&) override { return 2; }
  long CreateSphereBody(const double[4], boost::shared_ptr<IZNQTopolBody>&) override { return 2; }
  long ForwardKernelOperation(double, double, int, int, int, int) override { return 2; }
  long CreateBodyThroughKernel(const boost::shared_ptr<IZNQTopolBody>&, int, int, double, double,
                               boost::shared_ptr<IZNQTopolBody>&) override {
    return 2;
  }
  void ConvertBodies(int, const boost::function<bool(int)>& progress, const BodyList& bodies,
                     znq_shared_array<ConvertationResult>& results) override {
    results.clear();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      // Results follow the order of the input, and a body that cannot be converted is marked
      // failed without stopping the rest. A null body leaves host empty and so fails the same way.
      ConvertationResult r;
      boost::any host;
      if (bodies[i]) bodies[i]->GetHostObject(host);
      r.body = VRXTopolImpl::WrapBody(BodyOfHost(host));
      r.failed = !r.body;
      results.push_back(r);
      // progress gets whole percents: three bodies give 33, 66 and 100. A false answer stops after
      // the current result, so results can be shorter than bodies.
      if (progress && !progress(static_cast<int>(100 * (i + 1) / bodies.size()))) break;
    }
  }
  void CreateSheetBodiesOfFace(const boost::shared_ptr<IZNQTopolFace>&, BodyList& bodies) override { bodies.clear(); }
  long ForwardKernelQuery(int, int, int, int) override { return 2; }
  boost::shared_ptr<IZNQTopolBody> CreateBodyFromBodiesInKernel(const BodyList&, int, int, int) override {
    return nullptr;
  }
  long ForwardBodyToKernel(const boost::shared_ptr<IZNQTopolBody>&, int, int) override { return 2; }
  long CreateCurvesFromBodiesInKernel(const BodyList&, int, znq_shared_array<boost::shared_ptr<IZNQTopolCurve>>&,
                                      int) override {
    return 2;
  }
  void OnHostAttached() override {}
};

/// Installs the foreign conversion when the library is loaded.
const bool kInstalled = (InstallForeignConverter(), true);

}  // namespace

void CreateModeler(boost::shared_ptr<IZNQTopolModeler>& out) { out.reset(new Modeler); }

// Passing null through lets callers hand over the answer of BodyOfHost without testing it.
boost::shared_ptr<IZNQTopolBody> WrapBody(const boost::shared_ptr<VRX::IBody>& body) {
  return body ? boost::shared_ptr<IZNQTopolBody>(new TopolBody(body)) : nullptr;
}

// The cast gives null for an empty pointer as well as for a topology body of another class.
boost::shared_ptr<VRX::IBody> BodyOf(const boost::shared_ptr<IZNQTopolBody>& body) {
  auto* b = dynamic_cast<TopolBody*>(body.get());
  return b ? b->body() : nullptr;
}

// Runs while the library loads, from the initialiser of kInstalled, and again on request. The
// converter captures nothing, so installing it twice makes no difference.
void InstallForeignConverter() {
  (void)kInstalled;
  ZNQ_JQTopolObjects::SetForeignConverter([](const boost::shared_ptr<IJQBody>& body) {
    // The pointer goes into the any as boost::shared_ptr<IJQBody>, the type BodyOfHost looks for.
    // A deleted or foreign body gives an empty result.
    return WrapBody(BodyOfHost(boost::any(body)));
  });
}

}  // namespace VRXTopolImpl
