// The stand-in CAD host's array layouts, in one place: every packed array of doubles that a host
// method reads or writes, the type codes it answers with and the fixed numbers of its calls.
// Callers index these arrays with the constants below rather than with bare numbers.
#pragma once

namespace cadhost::layout {

// Box data of ICreateBodyFromBox2 (9 doubles): the base face's centre x, y and its z, the
// box's axis (the base face's normal, need not be unit), then the extents along the base
// plane's x, its y, and along the axis.
inline constexpr int kBoxCentreX = 0, kBoxCentreY = 1, kBoxBaseZ = 2, kBoxAxis = 3, kBoxWidth = 6,
                     kBoxDepth = 7, kBoxHeight = 8, kBoxCount = 9;

// Cylinder data of ICreateBodyFromCyl2 (8 doubles): base centre (3), axis (3), radius, height.
inline constexpr int kCylBase = 0, kCylAxis = 3, kCylRadius = 6, kCylHeight = 7, kCylCount = 8;

// Bounding boxes (bodies and faces, 6 doubles): min x, y, z, then max x, y, z.
inline constexpr int kBoxMin = 0, kBoxMax = 3, kBBoxCount = 6;

// Mass properties of IGetMassProperties (12 doubles): centre of mass (3), volume, area, mass,
// then the moments of inertia about the centre of mass: Ixx, Iyy, Izz, Ixy, Iyz, Izx. A sheet
// body reports its area as volume 0 and its area's centre.
inline constexpr int kMassCentre = 0, kMassVolume = 3, kMassArea = 4, kMassMass = 5, kMassMoments = 6,
                     kMassCount = 12;

// Transform of ISetXform (16 doubles): rotation rows (9, row after row), translation (3),
// scale (1), three unused values.
inline constexpr int kXformRotation = 0, kXformTranslation = 9, kXformScale = 12, kXformCount = 16;

// UV bounds of faces (4 doubles): u min, u max, v min, v max.
inline constexpr int kUvCount = 4;

// Closest point on a face or a surface (5 doubles): point (3), u, v. On an edge (4 doubles):
// point (3), curve parameter.
inline constexpr int kFaceClosestCount = 5, kEdgeClosestCount = 4;

// Surface evaluation IEvaluate(u, v, nu, nv): the point (3); when both derivative counts are at
// least 1 the first derivatives along u (3) and along v (3); then always the unit normal (3).
inline constexpr int kSurfEvalPlain = 6, kSurfEvalWithDerivatives = 12;
// IEvaluateAtPoint (6 doubles): the closest surface point (3) and the unit normal there (3).
inline constexpr int kSurfEvalAtPointCount = 6;
// Surface parameterisation IParameterization (11 doubles): u min, u max, v min, v max, u closed,
// v closed, u periodic, v periodic (flags as 0 or 1), u period, v period (0 when not periodic),
// the surface's type code.
inline constexpr int kParamCount = 11;

// Analytic surface parameters (values numbered from 0 in host order):
// plane (6): normal (3), root point (3);
// cylinder (7): origin on the axis (3), axis (3), radius;
// cone (8): apex-side origin (3), axis (3), reference radius, half angle in radians;
// sphere (4): centre (3), radius;
// torus (8): centre (3), axis (3), major radius, minor radius;
// revolution (8): axis origin (3), axis direction (3), profile parameter start and end.
inline constexpr int kPlaneCount = 6, kCylinderCount = 7, kConeCount = 8, kSphereCount = 4, kTorusCount = 8,
                     kRevolutionCount = 8;

// Edge curve parameters IGetCurveParams2 (11 doubles): start point (3), end point (3), start and
// end parameter, then three doubles that each carry two 32-bit integers (low half first); the
// high halves are the curve type code, the edge's sense on its curve (1 same, 0 reversed) and the
// closed flag.
inline constexpr int kCurveParamsCount = 11;
// Edge evaluation IEvaluate (6 doubles): point (3), first derivative (3).
inline constexpr int kEdgeEvalCount = 6;
// Curve evaluation: IEvaluate writes the point (3); IEvaluate2(u, n) writes the point and the
// first n derivatives (3 each).
// Circle parameters get_CircleParams (a VARIANT array of 7 doubles): centre (3), axis (3), radius.
inline constexpr int kCircleCount = 7;
// Curve tessellation points: x, y, z per point, from the start point to the end point.

// Packed B-spline data (IGetBCurveParams4, IGetBSurfParams, IGetTrimCurve): little-endian 8-byte
// words; a header word carries two int32, every other word one double.
//   curve: (dimension, order) (count, periodic) knots[count + order] points[count * dimension];
//          dimension 4 marks a rational curve (x, y, z, w).
//   surface: (order u, order v) (count u, count v) (periodic u, periodic v) (dimension, 0)
//            knots u, knots v, points[count u * count v * dimension] (v runs fastest);
//   face trim chunk, one per boundary loop of the face:
//            (loops L, curves C) loop sizes (two per word), per curve (order, periodic)
//            (dimension, count), per curve knots, per curve points (2D: u, v [, w]), then the
//            surface header (dimension, 0) (order u, v) (count u, v) (periodic u, v) and its
//            knots and points, and last (chunk count, this chunk's number from 1): more chunks
//            follow while the second is below the first.

// Body type codes (IBody2::GetType).
inline constexpr long kBodySheet = 0, kBodySolid = 1, kBodyWire = 2, kBodyPoint = 3, kBodyGeneral = 4,
                      kBodyEmpty = 5;

// Surface type codes (ISurfaceQOV::Identity).
inline constexpr long kSurfPlane = 4001, kSurfCylinder = 4002, kSurfCone = 4003, kSurfSphere = 4004,
                      kSurfTorus = 4005, kSurfBSpline = 4006, kSurfBlend = 4007, kSurfOffset = 4008,
                      kSurfExtrusion = 4009, kSurfRevolution = 4010, kSurfOther = 4011;

// Curve type codes (ICurveQOV::Identity).
inline constexpr long kCurveLine = 3001, kCurveCircle = 3002, kCurveEllipse = 3003, kCurveIntersection = 3004,
                      kCurveBSpline = 3005, kCurveSpline = 3006, kCurveConstParam = 3007, kCurveTrimmed = 3008,
                      kCurveOffset = 3009, kCurveOther = 3010;

// Host boolean kinds (IOperations) and their error codes.
inline constexpr long kOpIntersect = 15901, kOpSubtract = 15902, kOpUnion = 15903;
inline constexpr long kOpErrNone = 0, kOpErrFailed = 1, kOpErrEmpty = 6;

// Sewing option of ICreateBodiesFromSheets2: 0 sews to a solid, 1 keeps sheets.
inline constexpr long kSewToSolid = 0;

// Selector of IModelerQOV::GetValue: 1 answers the model's length of a unit (x times the
// document's unit in metres).
inline constexpr long kValueLengthUnit = 1;

// Face-pair query of IGetFacesBetweenBodies, option 6: faces of the first body that touch the
// second (first count), faces of the second that touch the first (second count), and faces
// shared by both (third count, always 0 here).
inline constexpr long kFacesTouching = 6;

// Tessellation: facet topology match type; fin f of facet t is 3 t + k, from its k-th to its
// (k + 1)-th vertex; vertex ids run face after face, in the body's face order.
inline constexpr long kMatchFacetTopology = 0;

// Selection kinds of the view's filter.
inline constexpr long kSelectEdges = 1, kSelectFaces = 2, kSelectBodies = 3;

}  // namespace cadhost::layout
