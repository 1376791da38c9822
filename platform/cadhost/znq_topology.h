// The product's topology interfaces: bodies, faces, edges, curves, surfaces, tessellations and
// the modeller as the product core sees them, with the records they exchange (points, B-spline
// data, boolean options and reports). Implemented by the CAD-host adapter (Brepsa) over the
// host's COM objects and by the kernel stand-in over its own bodies. Results are long codes:
// 0 success, 2 not supported, 3 failure or nothing resulted, 6 an output could not be sized,
// 11 bad argument or index, 12 tessellation not run, 15 a host call failed.
#pragma once

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

/// Three doubles: a point, a direction or a welded tessellation point.
struct CVector3 {
  double v[3] = {0, 0, 0};
  double& operator[](int i) { return v[i]; }
  double operator[](int i) const { return v[i]; }
  friend bool operator==(const CVector3& a, const CVector3& b) {
    return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2];
  }
};

/// A 4 x 4 transform as the host takes it (see the host's transform layout).
struct CZNQMatrix {
  double _data[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};

/// A B-spline curve: knots as a full vector (count + order values), points of `dimension` values.
struct ZNQCurveBSplineData {
  bool rational = false;
  bool periodic = false;
  std::int32_t dimension = 0;
  std::int32_t order = 0;
  std::int32_t count = 0;
  znq_shared_array<double> knots;
  znq_shared_array<double> points;
};

/// A B-spline surface; points run with v fastest.
struct ZNQSurfaceBSplineData {
  std::int32_t dimension = 0;
  std::int32_t orderU = 0, orderV = 0;
  std::int32_t countU = 0, countV = 0;
  bool periodicU = false, periodicV = false;
  znq_shared_array<double> knotsU, knotsV, points;
};

/// A B-spline surface with the trim curves of one face and the loop of each trim curve.
struct ZNQFaceBSplineData : ZNQSurfaceBSplineData {
  znq_shared_array<ZNQCurveBSplineData> trimCurves;
  znq_shared_array<std::int32_t> loops;
};

class IZNQTopolBody;
class IZNQTopolFace;
class IZNQTopolEdge;
class IZNQTopolCurve;
class IZNQTopolSurface;
class IZNQTopolTesselation;

/// What a boolean found at faulty places, for the caller's report.
struct BooleanReport {
  znq_shared_array<CVector3> points;
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> wires;
  znq_shared_array<std::pair<boost::shared_ptr<IZNQTopolBody>, boost::shared_ptr<IZNQTopolBody>>> sheetPairs;
  znq_shared_array<int> fourth;
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> sheets;
  CZNQString text;
};

/// Options of IZNQTopolBody::Boolean.
struct BooleanOptions {
  std::int32_t kind = 0;  ///< 0 union, 1 subtraction, 2 intersection
  bool unsupportedMode = false;
  bool independentTools = false;
  /// Percentage and 0.0; false stops the operation.
  boost::function<bool(int, double)> progress;
  boost::function<void(const BooleanReport&, bool)> report;
};

/// Base of the topology entities that wrap an object of the CAD host or the kernel.
class IZNQTopolObject : public IZNQUnknown {
 public:
  /// The wrapped object as its own pointer type (no reference added): the host's interface
  /// pointer for host entities, a boost::shared_ptr to the kernel's body for kernel bodies;
  /// always 0.
  virtual long GetHostObject(boost::any& out) = 0;
  /// The same pointer as the host's dispatch interface; always 0.
  virtual long GetHostDispatch(boost::any& out) = 0;
};

class IZNQTopolBody : public IZNQTopolObject {
 public:
  virtual long Copy(boost::shared_ptr<IZNQTopolBody>& out) = 0;
  /// Min x, y, z, max x, y, z.
  virtual long GetBox(double box[6]) = 0;
  virtual long Boolean(const BooleanOptions& options, const znq_shared_array<boost::shared_ptr<IZNQTopolBody>>& tools,
                       int& error, znq_shared_array<boost::shared_ptr<IZNQTopolBody>>& results) = 0;
  /// Twelve values as the host reports them; the volume is the fourth.
  virtual long GetMassProperties(double& density, double props[12]) = 0;
  virtual long Transform(const CZNQMatrix& matrix) = 0;
  virtual void GetType(int& type) = 0;
  virtual long SaveToStream(znq_shared_array<char>& blob) = 0;
  virtual long GetFaces(znq_shared_array<boost::shared_ptr<IZNQTopolFace>>& faces) = 0;
  virtual long CreateTessellation(boost::shared_ptr<IZNQTopolTesselation>& out) = 0;
  virtual long GetEdges(znq_shared_array<boost::shared_ptr<IZNQTopolEdge>>& edges) = 0;
  virtual long Check(bool& valid) = 0;
  virtual long SetTag(int value) = 0;
  virtual long RemoveTag() = 0;
  virtual long GetTags(znq_shared_array<int>& tags) = 0;
  virtual long ForwardedQuery(std::int64_t& value) = 0;
  virtual long GetSelectionId(CZNQString& id) = 0;
  virtual long TestInteraction(const boost::shared_ptr<IZNQTopolBody>& other, bool& first, bool& second) = 0;
  virtual long ForwardedCall(std::uintptr_t a, std::uintptr_t b) = 0;
  virtual bool FlagQuery() = 0;
  virtual boost::shared_ptr<IZNQTopolBody> ToVRXBody() = 0;
  virtual int GetKernelTag() = 0;
  virtual boost::shared_ptr<IZNQTopolBody> GetOwnerBody() = 0;
  virtual bool TestKernelRelation(const boost::shared_ptr<IZNQTopolBody>& other) = 0;
  virtual long GetFaceCount(int& count) = 0;
  virtual long GetEdgeCount(int& count) = 0;
  virtual void OnHostAttached() = 0;
};

class IZNQTopolFace : public IZNQTopolObject {
 public:
  virtual CVector3 Normal() = 0;
  virtual long GetNormal(double n[3]) = 0;
  virtual long GetArea(double& area) = 0;
  virtual long GetBox(double box[6]) = 0;
  virtual long GetSurface(boost::shared_ptr<IZNQTopolSurface>& out) = 0;
  virtual long IsInSurfaceSense(bool& same) = 0;
  virtual long CreateSheetBody(boost::shared_ptr<IZNQTopolBody>& out) = 0;
  /// The host's closest-point layout (point, u, v).
  virtual long GetClosestPoint(double& x, double& y, double& z, znq_shared_array<double>& result) = 0;
  virtual long GetUVBounds(double bounds[4]) = 0;
  virtual long GetBody(boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long GetEdges(znq_shared_array<boost::shared_ptr<IZNQTopolEdge>>& edges) = 0;
  virtual long NoOp(int, int) = 0;
  virtual long GetTrimCurves(znq_shared_array<ZNQFaceBSplineData>& data) = 0;
  virtual long SetTag(int value) = 0;
  virtual long GetTags(znq_shared_array<int>& tags) = 0;
  virtual long GetBSplineData(znq_shared_array<ZNQSurfaceBSplineData>& data, bool& sense) = 0;
  virtual std::int32_t* GetUserValue() = 0;
  virtual long RemoveTag() = 0;
  virtual long GetSheetMassProperties(double centre[3], bool& done) = 0;
  virtual long CreateSheetBodies(znq_shared_array<boost::shared_ptr<IZNQTopolBody>>& bodies) = 0;
  virtual long PassThroughCall1(long key, long kind, double* value) = 0;
  virtual long PassThroughCall2(long key, long kind, double* value) = 0;
  virtual long GetLinkedName(CZNQString& name) = 0;
  virtual bool GetColor(std::uint32_t& colour) = 0;
  virtual void OnHostAttached() = 0;

  /// The face's integer identifier, kept as its tag (replacing the one it had); always 0.
  long SetFaceId(int id) { return SetTag(id); }
  /// The face's integer identifiers (its tags), none when it was never given one.
  long GetFaceIds(znq_shared_array<int>& ids) { return GetTags(ids); }
  /// The centre of the face as a sheet of density 1; found tells whether there was one.
  long GetCentreOfMass(double centre[3], bool& found) { return GetSheetMassProperties(centre, found); }
};

class IZNQTopolEdge : public IZNQTopolObject {
 public:
  virtual long GetCurve(boost::shared_ptr<IZNQTopolCurve>& out) = 0;
  virtual long GetCurveParams(double start[3], double end[3], double& t0, double& t1, int& type, int& second,
                              bool& flag) = 0;
  virtual long GetClosestPoint(const double point[3], double closest[3], double& parameter) = 0;
  virtual long GetParameterAtPoint(const double point[3], double& parameter, bool& onEdge) = 0;
  virtual long Evaluate(double parameter, double point[3], double tangent[3]) = 0;
  virtual long GetAdjacentFaces(znq_shared_array<boost::shared_ptr<IZNQTopolFace>>& faces) = 0;
  virtual long GetBody(boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long CreateWireBody(boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long IsClosed(bool& closed) = 0;
  virtual long GetTolerance(double& tolerance) = 0;
  virtual long GetBSplineData(ZNQCurveBSplineData& data) = 0;
  virtual long ForwardedBodyCall(boost::shared_ptr<IZNQTopolBody>& body, double value, std::uintptr_t arg) = 0;
  virtual long SetTag(int value) = 0;
  virtual long GetTags(znq_shared_array<int>& tags) = 0;
  virtual long RemoveTag() = 0;
  virtual long PassThroughCall1(long key, long kind, double* value) = 0;
  virtual long PassThroughCall2(long key, long kind, double* value) = 0;
  virtual void OnHostAttached() = 0;
};

class IZNQTopolCurve : public IZNQTopolObject {
 public:
  virtual long GetTessellationPoints(double& chordTol, double& lengthTol, const double start[3],
                                     const double end[3], int, int, znq_shared_array<double>& points) = 0;
  virtual long GetLength(double& start, double& end, double& length) = 0;
  virtual long GetType(int& type) = 0;
  virtual long CreateTrimmedWireBody(double start, double end, boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long GetCircleParams(double first[3], double second[3], double& value) = 0;
  virtual void OnHostAttached() = 0;
};

class IZNQTopolSurface : public IZNQTopolObject {
 public:
  virtual long GetType(int& type) = 0;
  virtual long GetPlaneParams(double first[3], double second[3]) = 0;
  virtual long GetCylinderParams(double first[3], double second[3], double& value) = 0;
  virtual long GetConeParams(double first[3], double second[3], double& a, double& b) = 0;
  virtual long GetSphereParams(double first[3], double& value) = 0;
  virtual long Evaluate(double& u, double& v, bool derivatives, znq_shared_array<double>& result) = 0;
  virtual long GetParameterization(znq_shared_array<double>& data) = 0;
  virtual long GetClosestPoint(double& x, double& y, double& z, znq_shared_array<double>& result) = 0;
  virtual long EvaluateAtPoint(double& x, double& y, double& z, znq_shared_array<double>& result) = 0;
  virtual long ReverseEvaluate(double& x, double& y, double& z, double& u, double& v) = 0;
  virtual long GetTorusParams(double first[3], double second[3], double& a, double& b) = 0;
  virtual long GetRevolutionParams(double first[3], double second[3], double& a, double& b) = 0;
  virtual long GetOffsetParams(boost::shared_ptr<IZNQTopolSurface>& base, bool& sense, double& offset) = 0;
  virtual void OnHostAttached() = 0;
};

class IZNQTopolTesselation : public IZNQUnknown {
 public:
  virtual long Tessellate(bool& done) = 0;
  virtual long GetVertexCount(int& count) = 0;
  virtual long GetFaceFacets(boost::shared_ptr<IZNQTopolFace>& face, int& count, znq_shared_array<int>* facets) = 0;
  virtual long GetFacetCount(int& count) = 0;
  virtual long GetFacetFins(int facet, int& count, znq_shared_array<int>* fins) = 0;
  virtual long GetFinVertices(int fin, int& first, int& second) = 0;
  virtual long GetVertexNormal(int vertex, double normal[3]) = 0;
  virtual long GetVertexPoint(int vertex, CVector3& point) = 0;
  virtual long GetPointCount(int& count) = 0;
  virtual long GetPoint(int position, CVector3& point) = 0;
  virtual long GetVertexPointIndex(int vertex, int& position) = 0;
  virtual long SetSurfacePlaneTolerance(double& tolerance) = 0;
  virtual long SetCurveChordTolerance(double& tolerance) = 0;
  virtual long SetNeedVertexNormal(bool need) = 0;
  virtual long NoOp(int, int) = 0;
  virtual void OnHostAttached() = 0;
};

class IZNQTopolModeler : public IZNQUnknown {
 public:
  /// One converted body of ConvertBodies.
  struct ConvertationResult {
    boost::shared_ptr<IZNQTopolBody> body;
    bool failed = false;
  };
  using BodyList = znq_shared_array<boost::shared_ptr<IZNQTopolBody>>;

  virtual long SetGeneralTopology(bool on) = 0;
  /// The host's box layout (nine doubles).
  virtual long CreateBodyFromBox(const double* data, boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long RestoreBody(const znq_shared_array<char>& blob, boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long WrapSurface(const boost::any& host, boost::shared_ptr<IZNQTopolSurface>& out) = 0;
  virtual long WrapCurve(const boost::any& host, boost::shared_ptr<IZNQTopolCurve>& out) = 0;
  virtual long WrapEdge(const boost::any& host, const boost::shared_ptr<IZNQTopolBody>& owner,
                        boost::shared_ptr<IZNQTopolEdge>& out) = 0;
  virtual long WrapFace(const boost::any& host, const boost::shared_ptr<IZNQTopolBody>& owner,
                        boost::shared_ptr<IZNQTopolFace>& out) = 0;
  virtual long WrapBody(const boost::any& host, boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long GetTolerance(double& tolerance) = 0;
  virtual long GetSizeLimits(double& first, double& second) = 0;
  virtual long EmptyOperation() = 0;
  virtual long CreateDiskSheetOnFace(const boost::shared_ptr<IZNQTopolFace>& face, const double p0[3],
                                     const double p1[3], double offset, boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long CreateBodyFromEdges(const boost::shared_ptr<IZNQTopolBody>& body, double distance,
                                   boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long ExtrudeFirstFace(const boost::shared_ptr<IZNQTopolBody>& body, double depth,
                                boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long WrapHostBody(const boost::any& host, boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long GetHostValue(double input, double& value) = 0;
  virtual long GetFacesBetweenBodies(const boost::shared_ptr<IZNQTopolBody>& a,
                                     const boost::shared_ptr<IZNQTopolBody>& b,
                                     znq_shared_array<boost::shared_ptr<IZNQTopolFace>>& facesA,
                                     znq_shared_array<boost::shared_ptr<IZNQTopolFace>>& facesB, bool& flag) = 0;
  /// The host's cylinder layout (eight doubles).
  virtual long CreateBodyFromCylinder(const double* data, boost::shared_ptr<IZNQTopolBody>& out) = 0;
  /// Centre x, y, z and radius.
  virtual long CreateSphereBody(const double sphere[4], boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual long ForwardKernelOperation(double a, double b, int c, int d, int e, int f) = 0;
  virtual long CreateBodyThroughKernel(const boost::shared_ptr<IZNQTopolBody>& body, int a, int b, double c,
                                       double d, boost::shared_ptr<IZNQTopolBody>& out) = 0;
  virtual void ConvertBodies(int kind, const boost::function<bool(int)>& progress, const BodyList& bodies,
                             znq_shared_array<ConvertationResult>& results) = 0;
  virtual void CreateSheetBodiesOfFace(const boost::shared_ptr<IZNQTopolFace>& face, BodyList& bodies) = 0;
  virtual long ForwardKernelQuery(int a, int b, int c, int d) = 0;
  virtual boost::shared_ptr<IZNQTopolBody> CreateBodyFromBodiesInKernel(const BodyList& bodies, int a, int b,
                                                                        int c) = 0;
  virtual long ForwardBodyToKernel(const boost::shared_ptr<IZNQTopolBody>& body, int a, int b) = 0;
  virtual long CreateCurvesFromBodiesInKernel(const BodyList& bodies, int a,
                                              znq_shared_array<boost::shared_ptr<IZNQTopolCurve>>& curves,
                                              int b) = 0;
  virtual void OnHostAttached() = 0;
};
