// The stand-in CAD host's COM API: the application, its modeller and the B-rep entities (bodies,
// faces, edges, curves, surfaces, tessellations) as dispatch objects. Every method answers an
// HRESULT and never throws; a failed call leaves its outputs null or untouched. Entities of a
// body are handed out as the same pointer while the body's shape is unchanged; once the shape
// changes (a kernel boolean, a transform) those entities answer E_FAIL. Array layouts and type
// codes: host_layouts.h. The geometry lives in host_model.cpp and is not visible here.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/types.h"
#include "platform/com/variant.h"

namespace cadhost {

struct IBody2;
struct IFace2;
struct IEdgeQOV;
struct ICurveQOV;
struct ISurfaceQOV;
struct ITessellation;
struct IModelerQOV;

/// One body after another out of a host query (faces of a body, results of a boolean).
struct IEnumFaces2 : IDispatch {
  static constexpr IID kIid{0x83a33d50, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  /// Up to count faces (AddRef'd); S_FALSE when fewer came.
  virtual HRESULT Next(ULONG count, IFace2** out, ULONG* fetched) = 0;
  virtual HRESULT Reset() = 0;

 protected:
  ~IEnumFaces2() = default;
};
struct IEnumBodies2 : IDispatch {
  static constexpr IID kIid{0x83a33d51, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  virtual HRESULT Next(ULONG count, IBody2** out, ULONG* fetched) = 0;
  virtual HRESULT Reset() = 0;

 protected:
  ~IEnumBodies2() = default;
};

/// A direction of the host's math utility.
struct IMathVectorQOV : IDispatch {
  static constexpr IID kIid{0x83a33d52, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  virtual HRESULT IGetData(double* xyz) = 0;

 protected:
  ~IMathVectorQOV() = default;
};
struct IMathUtilityQOV : IDispatch {
  static constexpr IID kIid{0x83a33d53, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  virtual HRESULT ICreateVector(const double* xyz, IMathVectorQOV** out) = 0;

 protected:
  ~IMathUtilityQOV() = default;
};
/// The named object a face belongs to (its feature).
struct IFeatureQOV : IDispatch {
  static constexpr IID kIid{0x83a33d54, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  virtual HRESULT get_Name(BSTR* out) = 0;

 protected:
  ~IFeatureQOV() = default;
};

/// Tags: integers kept on an entity under a tag definition (IKdMill::RegisterTagDefinition).
/// SetTag adds a value; RemoveTag drops every value of the definition.
#define CADHOST_TAG_METHODS                                                \
  virtual HRESULT SetTag(long definition, long value) = 0;                 \
  virtual HRESULT RemoveTag(long definition) = 0;                          \
  virtual HRESULT GetTagCount(long definition, long* count) = 0;           \
  virtual HRESULT IGetTags(long definition, long count, long* values) = 0;

struct ISurfaceQOV : IDispatch {
  static constexpr IID kIid{0x83a33d40, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  virtual HRESULT Identity(long* type) = 0;
  virtual HRESULT IsPlane(VARIANT_BOOL* plane) = 0;
  virtual HRESULT get_IPlaneParams(double* params) = 0;
  virtual HRESULT get_ICylinderParams(double* params) = 0;
  virtual HRESULT get_IConeParams(double* params) = 0;
  virtual HRESULT get_ISphereParams(double* params) = 0;
  virtual HRESULT get_ITorusParams(double* params) = 0;
  virtual HRESULT IGetRevsurfParams(double* params) = 0;
  virtual HRESULT IGetOffsetSurfParams2(ISurfaceQOV** base, VARIANT_BOOL* sense, double* offset) = 0;
  virtual HRESULT IEvaluate(double u, double v, long nu, long nv, double* result) = 0;
  virtual HRESULT IParameterization(double* data) = 0;
  virtual HRESULT IGetClosestPointOn(double x, double y, double z, double* result) = 0;
  virtual HRESULT IEvaluateAtPoint(double x, double y, double z, double* result) = 0;
  virtual HRESULT IReverseEvaluate(double x, double y, double z, double* uv) = 0;
  /// Size in doubles of the packed B-surface over uv_range (u min, u max, v min, v max).
  virtual HRESULT IGetBSurfParamsSize3(long want_cubic, long want_nrational, const double* uv_range,
                                       double tolerance, VARIANT_BOOL* sense, long* size) = 0;
  virtual HRESULT IGetBSurfParams(double* data) = 0;
  /// A sheet body of this surface bounded by closed loops of curves lying on it.
  virtual HRESULT ICreateTrimmedSheet(long count, ICurveQOV** curves, IBody2** out) = 0;

 protected:
  ~ISurfaceQOV() = default;
};

struct ICurveQOV : IDispatch {
  static constexpr IID kIid{0x83a33d44, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  virtual HRESULT Identity(long* type) = 0;
  virtual HRESULT IGetTessPtsSize(double chord_tol, double length_tol, const double* start, const double* end,
                                  long* size) = 0;
  virtual HRESULT IGetTessPts(double chord_tol, double length_tol, const double* start, const double* end,
                              double* points) = 0;
  virtual HRESULT GetLength2(double start, double end, double* length) = 0;
  virtual HRESULT get_CircleParams(VARIANT* params) = 0;
  virtual HRESULT GetEndParams(double* start, double* end, VARIANT_BOOL* closed, VARIANT_BOOL* periodic,
                               VARIANT_BOOL* ok) = 0;
  virtual HRESULT IEvaluate(double u, double* point) = 0;
  virtual HRESULT IEvaluate2(double u, long derivatives, double* result) = 0;
  /// The piece of this curve from the point nearest p0 to the point nearest p1 (on a closed
  /// curve: forward from p0).
  virtual HRESULT ICreateTrimmedCurve(const double* p0, const double* p1, ICurveQOV** out) = 0;
  virtual HRESULT IsTrimmedCurve(VARIANT_BOOL* trimmed) = 0;
  virtual HRESULT GetBaseCurve(ICurveQOV** out) = 0;
  virtual HRESULT ReverseCurve(ICurveQOV** out) = 0;
  virtual HRESULT CreateWireBody(IBody2** out) = 0;
  virtual HRESULT GetBCurveParams4(VARIANT_BOOL want_cubic, VARIANT_BOOL want_nrational, VARIANT_BOOL a,
                                   VARIANT_BOOL b, VARIANT* data) = 0;

 protected:
  ~ICurveQOV() = default;
};

struct IEdgeQOV : IDispatch {
  static constexpr IID kIid{0x83a33d42, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  virtual HRESULT IGetCurve(ICurveQOV** out) = 0;
  virtual HRESULT IGetCurveParams2(double* params) = 0;
  virtual HRESULT IGetClosestPointOn(double x, double y, double z, double* result) = 0;
  /// S_OK with the parameter of a point on the edge, S_FALSE (parameter of the nearest point)
  /// for a point off it.
  virtual HRESULT GetParameter(double x, double y, double z, double* parameter) = 0;
  virtual HRESULT IEvaluate(double u, double* result) = 0;
  virtual HRESULT IGetTwoAdjacentFaces2(IFace2** first, IFace2** second) = 0;
  virtual HRESULT GetBody(IBody2** out) = 0;
  virtual HRESULT CreateWireBody(IBody2** out) = 0;
  virtual HRESULT IsTolerant(double* tolerance, VARIANT_BOOL* tolerant) = 0;
  CADHOST_TAG_METHODS
  /// User values kept on the entity by key: set, then read back.
  virtual HRESULT ISetUserParam(long key, long kind, double* value) = 0;
  virtual HRESULT IGetUserParam(long key, long kind, double* value) = 0;

 protected:
  ~IEdgeQOV() = default;
};

struct IFace2 : IDispatch {
  static constexpr IID kIid{0x4a8ba4d8, 0xda25, 0x4b75, {0x8e, 0x2d, 0x49, 0x22, 0xb7, 0x4d, 0x81, 0xed}};
  virtual HRESULT get_INormal(double* normal) = 0;
  virtual HRESULT GetArea(double* area) = 0;
  virtual HRESULT IGetBox(double* box) = 0;
  virtual HRESULT IGetSurface(ISurfaceQOV** out) = 0;
  virtual HRESULT FaceInSurfaceSense(VARIANT_BOOL* same) = 0;
  virtual HRESULT ICreateSheetBody(IBody2** out) = 0;
  virtual HRESULT IGetClosestPointOn(double x, double y, double z, double* result) = 0;
  virtual HRESULT IGetUVBounds(double* bounds) = 0;
  virtual HRESULT IGetBody(IBody2** out) = 0;
  virtual HRESULT GetEdgeCount(long* count) = 0;
  virtual HRESULT IGetEdges(IEdgeQOV** edges) = 0;
  CADHOST_TAG_METHODS
  virtual HRESULT IGetTrimCurveSize2(long want_cubic, long want_nrational, long* size) = 0;
  virtual HRESULT IGetTrimCurve(double* data) = 0;
  virtual HRESULT ISetUserParam(long key, long kind, double* value) = 0;
  virtual HRESULT IGetUserParam(long key, long kind, double* value) = 0;
  virtual HRESULT GetFeature(IFeatureQOV** out) = 0;
  /// Nine doubles: colour r, g, b (0..1), ambient, diffuse, specular, shininess, transparency,
  /// emission.
  virtual HRESULT IGetMaterialPropertyValues(double* values) = 0;

 protected:
  ~IFace2() = default;
};

struct ITessellation : IDispatch {
  static constexpr IID kIid{0x699c7492, 0xdb56, 0x4cc2, {0x9f, 0xfd, 0x56, 0x69, 0x84, 0x34, 0x94, 0x34}};
  virtual HRESULT put_NeedFaceFacetMap(long need) = 0;
  virtual HRESULT put_NeedVertexParams(long need) = 0;
  virtual HRESULT put_NeedVertexNormal(long need) = 0;
  virtual HRESULT put_MatchType(long type) = 0;
  /// Largest distance of a facet from its surface.
  virtual HRESULT put_SurfacePlaneTolerance(double tolerance) = 0;
  /// Largest angle in radians between neighbouring facets along a curved surface.
  virtual HRESULT put_CurveChordTolerance(double tolerance) = 0;
  virtual HRESULT Tessellate(VARIANT_BOOL* done) = 0;
  virtual HRESULT GetVertexCount(long* count) = 0;
  virtual HRESULT GetFacetCount(long* count) = 0;
  virtual HRESULT IGetFacetFinsCount(long facet, long* count) = 0;
  virtual HRESULT IGetFacetFins(long facet, long* fins) = 0;
  virtual HRESULT IGetFinVertices(long fin, long* vertices) = 0;
  virtual HRESULT IGetVertexNormal(long vertex, double* normal) = 0;
  virtual HRESULT IGetVertexPoint(long vertex, double* point) = 0;
  virtual HRESULT IGetFaceFacetsCount2(IFace2* face, long* count) = 0;
  virtual HRESULT IGetFaceFacets2(IFace2* face, long* facets) = 0;

 protected:
  ~ITessellation() = default;
};

struct IBody2 : IDispatch {
  static constexpr IID kIid{0x3a075bfd, 0x9962, 0x4431, {0x83, 0x21, 0x7a, 0xf4, 0x90, 0x3c, 0x55, 0xad}};
  /// A temporary copy (no selection id) that can change without touching this body.
  virtual HRESULT Copy(IBody2** out) = 0;
  virtual HRESULT IGetBodyBox(double* box) = 0;
  virtual HRESULT IGetMassProperties(double density, double* props) = 0;
  virtual HRESULT ISetXform(const double* xform, VARIANT_BOOL* done) = 0;
  virtual HRESULT GetType(long* type) = 0;
  virtual HRESULT GetFaceCount(long* count) = 0;
  virtual HRESULT GetEdgeCount(long* count) = 0;
  virtual HRESULT GetVertexCount(long* count) = 0;
  virtual HRESULT EnumFaces(IEnumFaces2** out) = 0;
  virtual HRESULT IGetFaces(long count, IFace2** faces) = 0;
  virtual HRESULT IGetEdges(long count, IEdgeQOV** edges) = 0;
  virtual HRESULT IGetFirstFace(IFace2** out) = 0;
  /// 0 in *status when the body is valid.
  virtual HRESULT Check2(long* status) = 0;
  CADHOST_TAG_METHODS
  /// "Body@Part" for bodies of a part, empty for temporary bodies.
  virtual HRESULT GetSelectionId(BSTR* id) = 0;
  virtual HRESULT ISave(IUnknown* stream) = 0;
  /// Tessellation of the given faces, or of all faces for count 0.
  virtual HRESULT GetTessellation(long count, IFace2** faces, ITessellation** out) = 0;
  /// Boolean with one tool (kinds of host_layouts.h); the results come as new bodies.
  virtual HRESULT IOperations(long kind, IBody2* tool, long* error, IEnumBodies2** results) = 0;
  virtual HRESULT IOperationsMany(long kind, long count, IBody2** tools, long reserved, void* reserved2,
                                  void* reserved3, long* error, IEnumBodies2** results) = 0;
  /// A body grown around the given edges of this body: a pipe of radius distance along each edge
  /// (solid 1, sheet 0), united.
  virtual HRESULT ICreateBodyFromEdges(long count, IEdgeQOV** edges, long solid, long reserved, double distance,
                                       long reserved2, long reserved3, IBody2** out) = 0;

 protected:
  ~IBody2() = default;
};

struct IModelerQOV : IDispatch {
  static constexpr IID kIid{0x83a33d73, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  virtual HRESULT put_GeneralTopology(long on) = 0;
  virtual HRESULT ICreateBodyFromBox2(const double* data, IBody2** out) = 0;
  virtual HRESULT ICreateBodyFromCyl2(const double* data, IBody2** out) = 0;
  virtual HRESULT ICreateSphericalSurface2(const double* centre, const double* axis, const double* dir,
                                           double radius, ISurfaceQOV** out) = 0;
  virtual HRESULT ICreatePlanarSurface2(const double* root, const double* normal, const double* ref,
                                        ISurfaceQOV** out) = 0;
  /// Arc around centre and axis from start to end (start = end: the whole circle).
  virtual HRESULT ICreateArc2(const double* centre, const double* axis, double radius, const double* start,
                              const double* end, ICurveQOV** out) = 0;
  virtual HRESULT ICreateSheetFromSurface2(ISurfaceQOV* surface, const double* param, IBody2** out) = 0;
  virtual HRESULT ICreateBodiesFromSheets2(long count, IBody2** sheets, long option, double tolerance,
                                           long* body_count, IBody2** bodies, long* result) = 0;
  virtual HRESULT IRestore2(IUnknown* stream, IBody2** out) = 0;
  virtual HRESULT GetValue(long selector, double x, double* value) = 0;
  virtual HRESULT ICreateExtrusion(IBody2* sheet, IMathVectorQOV* direction, double depth, IBody2** out) = 0;
  virtual HRESULT IGetFacesBetweenBodies(long count_a, IBody2** a, long count_b, IBody2** b, long option,
                                         long* first, long* second, long* third, VARIANT_BOOL* found) = 0;
  /// The faces of the last IGetFacesBetweenBodies (AddRef'd; null arrays are skipped).
  virtual HRESULT IGetFacesBetweenBodiesResult(IFace2** first, IFace2** second, IFace2** third,
                                               VARIANT_BOOL* found) = 0;

 protected:
  ~IModelerQOV() = default;
};

/// The host's 3D view of the model: what the user may select, the selection, stable ids of
/// entities, and temporary drawings over the model (bodies, polylines, points, text labels).
/// Kinds and colours: host_layouts.h (kinds) and COLORREF values (0x00BBGGRR).
struct IModelViewQOV : IDispatch {
  static constexpr IID kIid{0x83a33d60, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  /// The kinds the user may select; count 0 lifts the restriction.
  virtual HRESULT SetSelectionFilter(long count, const long* kinds) = 0;
  /// The kinds in force (up to max of them); *count 0 when unrestricted.
  virtual HRESULT GetSelectionFilter(long max, long* count, long* kinds) = 0;
  /// Adds an entity to the selection as a user's click would; E_INVALIDARG when the filter
  /// excludes its kind.
  virtual HRESULT Select(IDispatch* entity) = 0;
  virtual HRESULT ClearSelection() = 0;
  virtual HRESULT GetSelectionCount(long* count) = 0;
  virtual HRESULT IGetSelected(long index, IDispatch** entity) = 0;
  /// A stable id (from 1) of an entity of the model, and the entity of an id.
  virtual HRESULT GetEntityId(IDispatch* entity, long* id) = 0;
  virtual HRESULT IGetEntityById(long id, IDispatch** entity) = 0;
  /// Drawings over the model; each answers an id that RemoveDrawing takes.
  virtual HRESULT DrawBody(IBody2* body, DWORD colour, long* id) = 0;
  virtual HRESULT DrawPolyline(long count, const double* points, DWORD colour, long* id) = 0;
  virtual HRESULT DrawPoints(long count, const double* points, DWORD colour, long* id) = 0;
  virtual HRESULT AddLabel(const double* point, BSTR text, long* id) = 0;
  virtual HRESULT RemoveDrawing(long id) = 0;
  virtual HRESULT ClearDrawings() = 0;
  virtual HRESULT GetDrawingCount(long* count) = 0;
  /// Draws the view again with what it now holds.
  virtual HRESULT Redraw() = 0;

 protected:
  ~IModelViewQOV() = default;
};

/// The host application.
struct IKdMill : IDispatch {
  static constexpr IID kIid{0x83a33d01, 0x27c5, 0x11ce, {0xbf, 0xd4, 0x00, 0x40, 0x05, 0x13, 0xbb, 0x57}};
  virtual HRESULT IGetModeler(IModelerQOV** out) = 0;
  /// The number of the tag definition of that name (the same number for the same name).
  virtual HRESULT RegisterTagDefinition(BSTR name, long* definition) = 0;
  virtual HRESULT GetMathUtility(IMathUtilityQOV** out) = 0;
  /// The 3D view of the model (one per session).
  virtual HRESULT GetActiveView(IModelViewQOV** out) = 0;

 protected:
  ~IKdMill() = default;
};

#undef CADHOST_TAG_METHODS

}  // namespace cadhost
