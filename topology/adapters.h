// The adapter classes: each wraps one host COM object and implements one product topology
// interface over it. Inside the library only.
#pragma once

#include "topology/topol_object.h"

// Gives the product topology objects over host bodies, faces, edges, curves, surfaces,
// tessellations and the host modeller. Each adapter reaches its host pointer through the
// CTopolObject base and hands other objects out as shared pointers to product interfaces, so a
// caller goes from a body to its faces, edges or tessellation without naming an adapter class. In
// CBody a long answer of 0 means success and the result itself comes back through a reference.
// FindKernelBody leads from a host body to the kernel's body of the same object. The kernel types
// are only declared, since the signatures here need no more than their names.
class IJQBody;
class IJQFace;
class IJQEdge;

namespace brepsa {

using cadhost::IBody2;
using cadhost::ICurveQOV;
using cadhost::IEdgeQOV;
using cadhost::IFace2;
using cadhost::IModelerQOV;
using cadhost::ISurfaceQOV;
using cadhost::ITessellation;
using FaceList = znq_shared_array<boost::shared_ptr<IZNQTopolFace>>;
using EdgeList = znq_shared_array<boost::shared_ptr<IZNQTopolEdge>>;
using BodyList = znq_shared_array<boost::shared_ptr<IZNQTopolBody>>;

/// The kernel body behind a host body: tags the host body with a fresh lookup value under the
/// section, asks the kernel, removes the tag.
boost::shared_ptr<IJQBody> FindKernelBody(IBody2* host, bool flag);

// Answers from three sources: the host body, the two cached lists, and, for the forwarded,
// relation and conversion methods, a kernel body looked up anew on each call. The caches are read
// and changed under the section, so new code that touches them must take a SectionLock too. A
// shape change made past this adapter needs a DropCaches call, because GetFaceCount and
// GetEdgeCount notice only a different number of items.
class CBody final : public CTopolObject<CBody, IZNQTopolBody, IBody2> {
 public:
  long QueryInterface(boost::any& request) override;
  long GetHostObject(boost::any& out) override { return HostObject(out); }
  long GetHostDispatch(boost::any& out) override { return HostDispatch(out); }
  long Copy(boost::shared_ptr<IZNQTopolBody>& out) override;
  // box needs room for six doubles; the compiler treats box[6] as a plain pointer and does not
  // check the size. All six are written on success and none on failure.
  long GetBox(double box[6]) override;
  long Boolean(const BooleanOptions& options, const BodyList& tools, int& error, BodyList& results) override;
  // props needs room for twelve doubles, which are written only when the host call succeeds.
  long GetMassProperties(double& density, double props[12]) override;
  long Transform(const CZNQMatrix& matrix) override;
  void GetType(int& type) override;
  long SaveToStream(znq_shared_array<char>& blob) override;
  // The list holds shared adapters, so a face taken from it stays usable after the body drops its
  // cache.
  long GetFaces(FaceList& faces) override;
  long CreateTessellation(boost::shared_ptr<IZNQTopolTesselation>& out) override;
  long GetEdges(EdgeList& edges) override;
  long Check(bool& valid) override;
  long SetTag(int value) override;
  long RemoveTag() override;
  long GetTags(znq_shared_array<int>& tags) override;
  long ForwardedQuery(std::int64_t& value) override;
  long GetSelectionId(CZNQString& id) override;
  long TestInteraction(const boost::shared_ptr<IZNQTopolBody>& other, bool& first, bool& second) override;
  long ForwardedCall(std::uintptr_t a, std::uintptr_t b) override;
  // A fixed answer: neither the host nor the kernel is asked.
  bool FlagQuery() override { return false; }
  boost::shared_ptr<IZNQTopolBody> ToVRXBody() override;
  int GetKernelTag() override;
  boost::shared_ptr<IZNQTopolBody> GetOwnerBody() override;
  bool TestKernelRelation(const boost::shared_ptr<IZNQTopolBody>& other) override;
  long GetFaceCount(int& count) override;
  long GetEdgeCount(int& count) override;
  // Nothing to do on attachment: both lists start empty and are filled by the first GetFaces or
  // GetEdges.
  void OnHostAttached() override {}

  /// Empties both caches (the body's shape may have changed).
  void DropCaches();

 private:
  // Empty means "not fetched", not "no faces": a body without faces is enumerated again on each
  // GetFaces. Filled only from an enumeration that ran to its end.
  FaceList faces_;
  // Works like faces_: an empty list makes GetEdges ask the host, and a list with gaps is never
  // stored here.
  EdgeList edges_;
  // Set by whichever of GetFaces and GetEdges first gets as far as the check, then used by both.
  // DropCaches does not reset it, so the question is put to the host once and its answer outlives
  // a transform.
  bool selectionChecked_ = false;
  // True when GetSelectionId gave a non-empty id. Each list is then emptied right after it has
  // been answered, so the next call fetches it from the host again.
  bool hasSelectionId_ = false;
};

// CBody::GetFaces obtains these through GetOrCreate and releases its own host reference straight
// after, so the adapter must hold a reference of its own for as long as it uses the face. Unlike
// CBody it has no members for lists: a new cache here would need its own rules for when to empty
// it.
class CFace final : public CTopolObject<CFace, IZNQTopolFace, IFace2> {
 public:
  long QueryInterface(boost::any& request) override;
  long GetHostObject(boost::any& out) override { return HostObject(out); }
  long GetHostDispatch(boost::any& out) override { return HostDispatch(out); }
  CVector3 Normal() override;
  long GetNormal(double n[3]) override;
  long GetArea(double& area) override;
  long GetBox(double box[6]) override;
  long GetSurface(boost::shared_ptr<IZNQTopolSurface>& out) override;
  long IsInSurfaceSense(bool& same) override;
  long CreateSheetBody(boost::shared_ptr<IZNQTopolBody>& out) override;
  long GetClosestPoint(double& x, double& y, double& z, znq_shared_array<double>& result) override;
  long GetUVBounds(double bounds[4]) override;
  long GetBody(boost::shared_ptr<IZNQTopolBody>& out) override;
  long GetEdges(EdgeList& edges) override;
  // Does nothing and reports success, whatever the two numbers are.
  long NoOp(int, int) override { return 0; }
  long GetTrimCurves(znq_shared_array<ZNQFaceBSplineData>& data) override;
  long SetTag(int value) override;
  long GetTags(znq_shared_array<int>& tags) override;
  long GetBSplineData(znq_shared_array<ZNQSurfaceBSplineData>& data, bool& sense) override;
  // Hands out the address of a member, so the pointer is good only while this adapter lives: keep
  // the shared pointer to the face for as long as the value is used. Callers that share the
  // adapter read and write the same number, with no lock taken here.
  std::int32_t* GetUserValue() override { return &userValue_; }
  long RemoveTag() override;
  long GetSheetMassProperties(double centre[3], bool& done) override;
  long CreateSheetBodies(BodyList& bodies) override;
  long PassThroughCall1(long key, long kind, double* value) override;
  long PassThroughCall2(long key, long kind, double* value) override;
  long GetLinkedName(CZNQString& name) override;
  bool GetColor(std::uint32_t& colour) override;
  void OnHostAttached() override {}

 private:
  boost::shared_ptr<IJQFace> FindKernelFace();
  long TrimFallback(znq_shared_array<ZNQFaceBSplineData>& data);

  // The storage behind GetUserValue. It belongs to the adapter and not to the host face, so a
  // newly made adapter starts again at 0.
  std::int32_t userValue_ = 0;
};

// CBody::GetEdges obtains these from the host's edge array through GetOrCreate and then releases
// the array's references. The class adds no data members, so whatever lasts between calls is in
// the base, the host edge or the kernel.
class CEdge final : public CTopolObject<CEdge, IZNQTopolEdge, IEdgeQOV> {
 public:
  long QueryInterface(boost::any& request) override;
  long GetHostObject(boost::any& out) override { return HostObject(out); }
  long GetHostDispatch(boost::any& out) override { return HostDispatch(out); }
  long GetCurve(boost::shared_ptr<IZNQTopolCurve>& out) override;
  // start and end each need room for three doubles. The other five results are separate
  // references, so the caller must supply a variable for each, wanted or not.
  long GetCurveParams(double start[3], double end[3], double& t0, double& t1, int& type, int& second,
                      bool& flag) override;
  long GetClosestPoint(const double point[3], double closest[3], double& parameter) override;
  long GetParameterAtPoint(const double point[3], double& parameter, bool& onEdge) override;
  long Evaluate(double parameter, double point[3], double tangent[3]) override;
  long GetAdjacentFaces(FaceList& faces) override;
  long GetBody(boost::shared_ptr<IZNQTopolBody>& out) override;
  long CreateWireBody(boost::shared_ptr<IZNQTopolBody>& out) override;
  long IsClosed(bool& closed) override;
  long GetTolerance(double& tolerance) override;
  long GetBSplineData(ZNQCurveBSplineData& data) override;
  long ForwardedBodyCall(boost::shared_ptr<IZNQTopolBody>& body, double value, std::uintptr_t arg) override;
  long SetTag(int value) override;
  long GetTags(znq_shared_array<int>& tags) override;
  long RemoveTag() override;
  long PassThroughCall1(long key, long kind, double* value) override;
  long PassThroughCall2(long key, long kind, double* value) override;
  void OnHostAttached() override {}

 private:
  boost::shared_ptr<IJQEdge> FindKernelEdge();
};

// Adds no data members to the base, so there is no cached shape here to keep in step with the host
// curve.
class CCurve final : public CTopolObject<CCurve, IZNQTopolCurve, ICurveQOV> {
 public:
  long QueryInterface(boost::any& request) override;
  long GetHostObject(boost::any& out) override { return HostObject(out); }
  long GetHostDispatch(boost::any& out) override { return HostDispatch(out); }
  long GetTessellationPoints(double& chordTol, double& lengthTol, const double start[3], const double end[3], int,
                             int, znq_shared_array<double>& points) override;
  // start and end are non-const references: the caller has to pass variables, and should not count
  // on them keeping their values.
  long GetLength(double& start, double& end, double& length) override;
  long GetType(int& type) override;
  long CreateTrimmedWireBody(double start, double end, boost::shared_ptr<IZNQTopolBody>& out) override;
  long GetCircleParams(double first[3], double second[3], double& value) override;
  void OnHostAttached() override {}
};

// Holds no state beyond the base. The Get...Params methods write into arrays whose sizes are not
// checked by the compiler: three doubles for each array parameter.
class CSurface final : public CTopolObject<CSurface, IZNQTopolSurface, ISurfaceQOV> {
 public:
  long QueryInterface(boost::any& request) override;
  long GetHostObject(boost::any& out) override { return HostObject(out); }
  long GetHostDispatch(boost::any& out) override { return HostDispatch(out); }
  long GetType(int& type) override;
  long GetPlaneParams(double first[3], double second[3]) override;
  long GetCylinderParams(double first[3], double second[3], double& value) override;
  long GetConeParams(double first[3], double second[3], double& a, double& b) override;
  long GetSphereParams(double first[3], double& value) override;
  // u and v are non-const references, as are x, y and z in the methods below, so literals and
  // const values cannot be passed; copy a value first if it is needed unchanged afterwards.
  long Evaluate(double& u, double& v, bool derivatives, znq_shared_array<double>& result) override;
  long GetParameterization(znq_shared_array<double>& data) override;
  long GetClosestPoint(double& x, double& y, double& z, znq_shared_array<double>& result) override;
  long EvaluateAtPoint(double& x, double& y, double& z, znq_shared_array<double>& result) override;
  long ReverseEvaluate(double& x, double& y, double& z, double& u, double& v) override;
  long GetTorusParams(double first[3], double second[3], double& a, double& b) override;
  long GetRevolutionParams(double first[3], double second[3], double& a, double& b) override;
  long GetOffsetParams(boost::shared_ptr<IZNQTopolSurface>& base, bool& sense, double& offset) override;
  void OnHostAttached() override {}
};

// Comes out of CBody::CreateTessellation, which wraps the host tessellation and calls SetBox
// before any caller sees the object. Code that makes one in another way has to set the box itself,
// or it stays at six zeros.
class CTesselation final : public CTopolObject<CTesselation, IZNQTopolTesselation, ITessellation> {
 public:
  long QueryInterface(boost::any& request) override;
  long Tessellate(bool& done) override;
  long GetVertexCount(int& count) override;
  long GetFaceFacets(boost::shared_ptr<IZNQTopolFace>& face, int& count, znq_shared_array<int>* facets) override;
  long GetFacetCount(int& count) override;
  long GetFacetFins(int facet, int& count, znq_shared_array<int>* fins) override;
  long GetFinVertices(int fin, int& first, int& second) override;
  long GetVertexNormal(int vertex, double normal[3]) override;
  long GetVertexPoint(int vertex, CVector3& point) override;
  long GetPointCount(int& count) override;
  long GetPoint(int position, CVector3& point) override;
  long GetVertexPointIndex(int vertex, int& position) override;
  long SetSurfacePlaneTolerance(double& tolerance) override;
  long SetCurveChordTolerance(double& tolerance) override;
  long SetNeedVertexNormal(bool need) override;
  // Accepts two numbers, does nothing with them and reports success.
  long NoOp(int, int) override { return 0; }
  void OnHostAttached() override {}

  /// The body's box, written once by CreateTessellation.
  void SetBox(const double box[6]);

 private:
  // Starts false with each new adapter, as wrapping a host tessellation does not by itself prepare
  // any data here.
  bool ready_ = false;
  // Six numbers in the order CBody::GetBox gives them. They are zeros until SetBox runs, and also
  // when the body's box could not be read, so six zeros do not prove a body of no size.
  double box_[6] = {0, 0, 0, 0, 0, 0};
  znq_shared_array<CVector3> points_;
  znq_shared_array<std::uint64_t> index_;
};

// The entry point for turning host objects into product ones and for making new bodies. The Wrap
// methods take the host object in a boost::any, so a wrong type is found only at run time and not
// by the compiler.
class CModeler final : public CTopolObject<CModeler, IZNQTopolModeler, IModelerQOV> {
 public:
  /// A new modeller adapter (never through the registry), holding one reference to host.
  static boost::shared_ptr<CModeler> CreateModelerObject(IModelerQOV* host);

  long QueryInterface(boost::any& request) override;
  long SetGeneralTopology(bool on) override;
  // The signature carries no length for data, so the caller must know how many doubles are read
  // from it; the same holds for CreateBodyFromCylinder.
  long CreateBodyFromBox(const double* data, boost::shared_ptr<IZNQTopolBody>& out) override;
  long RestoreBody(const znq_shared_array<char>& blob, boost::shared_ptr<IZNQTopolBody>& out) override;
  long WrapSurface(const boost::any& host, boost::shared_ptr<IZNQTopolSurface>& out) override;
  long WrapCurve(const boost::any& host, boost::shared_ptr<IZNQTopolCurve>& out) override;
  // An edge, like a face in WrapFace, is wrapped together with an owner body, while bodies, curves
  // and surfaces are wrapped alone.
  long WrapEdge(const boost::any& host, const boost::shared_ptr<IZNQTopolBody>& owner,
                boost::shared_ptr<IZNQTopolEdge>& out) override;
  long WrapFace(const boost::any& host, const boost::shared_ptr<IZNQTopolBody>& owner,
                boost::shared_ptr<IZNQTopolFace>& out) override;
  long WrapBody(const boost::any& host, boost::shared_ptr<IZNQTopolBody>& out) override;
  long GetTolerance(double& tolerance) override;
  long GetSizeLimits(double& first, double& second) override;
  // Reports success without touching the host.
  long EmptyOperation() override { return 0; }
  long CreateDiskSheetOnFace(const boost::shared_ptr<IZNQTopolFace>& face, const double p0[3], const double p1[3],
                             double offset, boost::shared_ptr<IZNQTopolBody>& out) override;
  long CreateBodyFromEdges(const boost::shared_ptr<IZNQTopolBody>& body, double distance,
                           boost::shared_ptr<IZNQTopolBody>& out) override;
  long ExtrudeFirstFace(const boost::shared_ptr<IZNQTopolBody>& body, double depth,
                        boost::shared_ptr<IZNQTopolBody>& out) override;
  // A second name for WrapBody: result, code and edge cases are the same, and a change to WrapBody
  // changes this call too.
  long WrapHostBody(const boost::any& host, boost::shared_ptr<IZNQTopolBody>& out) override {
    return WrapBody(host, out);
  }
  long GetHostValue(double input, double& value) override;
  long GetFacesBetweenBodies(const boost::shared_ptr<IZNQTopolBody>& a, const boost::shared_ptr<IZNQTopolBody>& b,
                             FaceList& facesA, FaceList& facesB, bool& flag) override;
  long CreateBodyFromCylinder(const double* data, boost::shared_ptr<IZNQTopolBody>& out) override;
  long CreateSphereBody(const double sphere[4], boost::shared_ptr<IZNQTopolBody>& out) override;
  long ForwardKernelOperation(double a, double b, int c, int d, int e, int f) override;
  long CreateBodyThroughKernel(const boost::shared_ptr<IZNQTopolBody>& body, int a, int b, double c, double d,
                               boost::shared_ptr<IZNQTopolBody>& out) override;
  // Returns no code, so outcomes have to be read from results. progress is a boost::function,
  // which throws if it is called while empty.
  void ConvertBodies(int kind, const boost::function<bool(int)>& progress, const BodyList& bodies,
                     znq_shared_array<ConvertationResult>& results) override;
  void CreateSheetBodiesOfFace(const boost::shared_ptr<IZNQTopolFace>& face, BodyList& bodies) override;
  long ForwardKernelQuery(int a, int b, int c, int d) override;
  // Answers with the body itself and has no error code: a caller must test the pointer before
  // using it.
  boost::shared_ptr<IZNQTopolBody> CreateBodyFromBodiesInKernel(const BodyList& bodies, int a, int b, int c) override;
  long ForwardBodyToKernel(const boost::shared_ptr<IZNQTopolBody>& body, int a, int b) override;
  long CreateCurvesFromBodiesInKernel(const BodyList& bodies, int a,
                                      znq_shared_array<boost::shared_ptr<IZNQTopolCurve>>& curves, int b) override;
  void OnHostAttached() override {}
};

/// Body transfer: a host body from a blob through the host modeller (its reference is taken
/// over and released).
long RestoreBody(IModelerQOV* modeler, const znq_shared_array<char>& blob, boost::shared_ptr<IZNQTopolBody>& out);
/// A host body of a kernel body's shape (a host box intersected with it in the kernel).
boost::shared_ptr<IZNQTopolBody> BodyFromKernel(cadhost::IKdMill* app, const boost::shared_ptr<IJQBody>& body);
/// Modeller helpers.
void PerpendicularOf(const double n[3], double length, double out[3]);

}  // namespace brepsa
