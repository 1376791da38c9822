// CEdge and CCurve: host edges and curves as the product's topology edges and curves.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/com/variant.h"
#include "standin/kernel/jq_kernel.h"
#include "topology/adapters.h"
#include "topology/internal.h"

namespace brepsa {

int MapCurveType(long host) {
  if (host >= 3001 && host <= 3006) return static_cast<int>(host);
  if (host == 3008) return 3007;
  if (host == 3009) return 3008;
  return 3010;
}

namespace {

// Takes bytes 4 to 7 of the double, which on a little-endian machine are its upper half, and joins
// them from the highest down. Bytes B9 0B 00 00 at offsets 4 to 7 give 0x00000BB9, that is 3001.
// The lower half is ignored.
int HighInt(double packed) {
  unsigned char b[8];
  std::memcpy(b, &packed, 8);
  std::uint32_t v = 0;
  for (int i = 7; i >= 4; --i) v = (v << 8) | b[i];
  return static_cast<int>(v);
}

// Compares axis by axis with an absolute limit, so the points may differ by up to 1e-10 on each
// axis and still count as equal.
bool AreEqual(const double a[3], const double b[3]) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 1e-10) return false;
  return true;
}

/// The doubles of a VARIANT array (empty when it holds none).
std::vector<double> VariantDoubles(VARIANT& v) {
  std::vector<double> out;
  if (v.vt != (VT_ARRAY | VT_R8) || !v.parray) return out;
  // These starting bounds describe an empty range, so if the bound queries fail the array is not
  // accessed and the result stays empty.
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(v.parray, 1, &lo);
  SafeArrayGetUBound(v.parray, 1, &hi);
  double* d = nullptr;
  if (hi >= lo && SUCCEEDED(SafeArrayAccessData(v.parray, reinterpret_cast<void**>(&d)))) {
    // Both bounds are inclusive: 0 and 6 give seven values. The copy is made while the array data
    // is locked, so the caller may clear the VARIANT as soon as this returns.
    out.assign(d, d + (hi - lo + 1));
    SafeArrayUnaccessData(v.parray);
  }
  return out;
}

}  // namespace

long CEdge::QueryInterface(boost::any& request) { return Answer<IZNQUnknown, IZNQTopolEdge, IZNQTopolObject>(request); }

long CEdge::GetCurve(boost::shared_ptr<IZNQTopolCurve>& out) {
  SectionLock lock;
  ICurveQOV* c = nullptr;
  if (!CheckHostCall(Object()->IGetCurve(&c), "Object ( )->IGetCurve ( &spCurve )") || !c) {
    if (c) c->Release();
    return 15;
  }
  // The wrapper is made before the reference handed over by the host call is released, because the
  // raw pointer must still be valid while GetOrCreate uses it.
  out = CCurve::GetOrCreate(c);
  c->Release();
  return 0;
}

// A failed curve fetch ends the call with 15, but the curve itself is not read further. The
// answers come from one packed array of eleven doubles, and the outputs are written after both
// host calls have succeeded.
long CEdge::GetCurveParams(double start[3], double end[3], double& t0, double& t1, int& type, int& second,
                           bool& flag) {
  SectionLock lock;
  ICurveQOV* c = nullptr;
  if (!CheckHostCall(Object()->IGetCurve(&c), "Object ( )->IGetCurve ( &spCurve )")) {
    if (c) c->Release();
    return 15;
  }
  // The false argument makes the smart pointer take over the reference without adding another, so
  // each return below releases the curve once.
  _com_ptr_t<ICurveQOV> hold(c, false);
  double p[11] = {};
  if (!CheckHostCall(Object()->IGetCurveParams2(p), "Object ( )->IGetCurveParams2 ( params.doubleValue )")) return 15;
  // Slots 0 to 2 hold the start point, 3 to 5 the end point, and 6 and 7 the two parameters. Slots
  // 8 to 10 are not numbers to be used as doubles: each carries an integer in its upper half.
  for (int i = 0; i < 3; ++i) {
    start[i] = p[i];
    end[i] = p[3 + i];
  }
  t0 = p[6];
  t1 = p[7];
  // A host code of 3008 in the upper half of slot 8 reaches the caller as 3007.
  type = MapCurveType(HighInt(p[8]));
  second = HighInt(p[9]);
  flag = HighInt(p[10]) != 0;
  return 0;
}

long CEdge::GetClosestPoint(const double point[3], double closest[3], double& parameter) {
  SectionLock lock;
  double r[4] = {};
  if (!CheckHostCall(Object()->IGetClosestPointOn(point[0], point[1], point[2], r),
                     "Object ( )->IGetClosestPointOn ( point[0], point[1], point[2], ret_val )"))
    return 15;
  // The host answers with four doubles, the point first and its curve parameter last. They go
  // through a local array so that a failed call leaves the caller's values alone.
  for (int i = 0; i < 3; ++i) closest[i] = r[i];
  parameter = r[3];
  return 0;
}

long CEdge::GetParameterAtPoint(const double point[3], double& parameter, bool& onEdge) {
  SectionLock lock;
  double t = 0;
  // There are three outcomes: a failure code returns 15, S_OK means the point has a parameter on
  // the edge, and another success code returns 0 with onEdge false and parameter untouched.
  // Callers must test onEdge before they use parameter.
  const HRESULT hr = Object()->GetParameter(point[0], point[1], point[2], &t);
  if (FAILED(hr)) return 15;
  onEdge = hr == S_OK;
  if (onEdge) parameter = t;
  return 0;
}

long CEdge::Evaluate(double u, double point[3], double tangent[3]) {
  SectionLock lock;
  double r[6] = {};
  if (!CheckHostCall(Object()->IEvaluate(u, r), "Object ( )->IEvaluate(U, ret_val)")) return 15;
  for (int i = 0; i < 3; ++i) {
    point[i] = r[i];
    tangent[i] = r[3 + i];
  }
  return 0;
}

long CEdge::GetAdjacentFaces(FaceList& faces) {
  SectionLock lock;
  IFace2* a = nullptr;
  IFace2* b = nullptr;
  if (!CheckHostCall(Object()->IGetTwoAdjacentFaces2(&a, &b), "Object ( )->IGetTwoAdjacentFaces2( &face1, &face2 )")) {
    if (a) a->Release();
    if (b) b->Release();
    return 15;
  }
  // The list is built locally and assigned at the end, so a failed call leaves the caller's list
  // as it was. A null neighbour is skipped, so a boundary edge gives one entry; a face returned
  // for both sides is listed twice.
  FaceList list;
  for (IFace2* f : {a, b})
    if (f) {
      list.push_back(CFace::GetOrCreate(f));
      f->Release();
    }
  faces = list;
  return 0;
}

long CEdge::GetBody(boost::shared_ptr<IZNQTopolBody>& out) {
  SectionLock lock;
  IBody2* body = nullptr;
  if (!CheckHostCall(Object()->GetBody(&body), "Object ( )->GetBody( &spBody )") || !body) {
    if (body) body->Release();
    return 15;
  }
  out = CBody::GetOrCreate(body);
  body->Release();
  // The code 3 tells a body that could not be wrapped from 15, where the host gave none.
  return out ? 0 : 3;
}

long CEdge::CreateWireBody(boost::shared_ptr<IZNQTopolBody>& out) {
  SectionLock lock;
  // Emptied first so that a failed call cannot leave an earlier body in the caller's pointer.
  out.reset();
  IBody2* body = nullptr;
  if (!CheckHostCall(Object()->CreateWireBody(&body), "Object ( )->CreateWireBody( &spBody )") || !body) {
    if (body) body->Release();
    return 15;
  }
  out = CBody::GetOrCreate(body);
  body->Release();
  return out ? 0 : 3;
}

// Decides from geometry: the curve is evaluated at both of its end parameters and the edge is
// closed when the points agree within AreEqual's limit. Ends at (1, 0, 0) and (1, -2e-16, 0) count
// as closed. The flags that GetEndParams also returns play no part.
long CEdge::IsClosed(bool& closed) {
  SectionLock lock;
  ICurveQOV* c = nullptr;
  if (!CheckHostCall(Object()->IGetCurve(&c), "Object()->IGetCurve(&piCurve)") || !c) {
    if (c) c->Release();
    return 15;
  }
  _com_ptr_t<ICurveQOV> curve(c, false);
  double s = 0, e = 0;
  VARIANT_BOOL vc, vp, vr;
  if (!CheckHostCall(curve->GetEndParams(&s, &e, &vc, &vp, &vr),
                     "piCurve->GetEndParams(&start, &end, &vbClosed, &vbPeriodic, &vbRes)"))
    return 15;
  double a[3], b[3];
  if (!CheckHostCall(curve->IEvaluate(s, a), "piCurve->IEvaluate(start, start_pnt.c_array())") ||
      !CheckHostCall(curve->IEvaluate(e, b), "piCurve->IEvaluate(end, end_pnt.c_array())"))
    return 15;
  closed = AreEqual(a, b);
  return 0;
}

long CEdge::GetTolerance(double& tolerance) {
  SectionLock lock;
  VARIANT_BOOL tolerant = VARIANT_FALSE;
  return CheckHostCall(Object()->IsTolerant(&tolerance, &tolerant), "Object()->IsTolerant ( &tolerance, &IsTolerant)")
             ? 0
             : 15;
}

// Finds the kernel's counterpart of this edge by position: the index of the host edge in its host
// body is used as the index in the kernel body's edge list. The pairing therefore holds as long as
// both bodies list their edges in the same order. The result is empty when a step fails.
boost::shared_ptr<IJQEdge> CEdge::FindKernelEdge() {
  IBody2* body = nullptr;
  if (!CheckHostCall(Object()->GetBody(&body), "_qov_edge->GetBody( &body )") || !body) {
    if (body) body->Release();
    return {};
  }
  _com_ptr_t<IBody2> owner(body, false);
  long count = 0;
  if (!CheckHostCall(owner->GetEdgeCount(&count), "body->GetEdgeCount( &edges_count )") || count <= 0) return {};
  std::vector<IEdgeQOV*> edges(static_cast<std::size_t>(count), nullptr);
  const bool ok = CheckHostCall(owner->IGetEdges(count, &edges.front()), "body->IGetEdges( edges_count, &edges.front() )");
  // Stands for "not found". It is larger than an index can be, so the size test at the end turns
  // it into an empty result.
  std::size_t position = SIZE_MAX;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    // Identity of the interface pointer is the match. The reference the host returned for each
    // entry is released right after the comparison.
    if (edges[i] == Object()) position = i;
    if (edges[i]) edges[i]->Release();
  }
  // Tested after the loop, not before it, so that references written by a call that then failed
  // are released as well.
  if (!ok) return {};
  auto k = FindKernelBody(owner, true);
  if (!k) return {};
  JQEdgeList list = k->Edges();
  return position < list.size() ? list[position] : nullptr;
}

// Asks the host for the curve first and falls back to the matching kernel edge when the host's
// data parses but has a zero dimension, order or count. Data that cannot be parsed returns 15
// without the fallback.
long CEdge::GetBSplineData(ZNQCurveBSplineData& data) {
  SectionLock lock;
  ICurveQOV* c = nullptr;
  if (!CheckHostCall(Object()->IGetCurve(&c), "Object()->IGetCurve ( &spCurve )") || !c) {
    if (c) c->Release();
    return 15;
  }
  _com_ptr_t<ICurveQOV> curve(c, false);
  VARIANT v;
  VariantInit(&v);
  if (!CheckHostCall(curve->GetBCurveParams4(0, -1, VARIANT_FALSE, VARIANT_TRUE, &v),
                     "spCurve->GetBCurveParams4 ( WantCubic, WantNRational, VARIANT_FALSE, VARIANT_TRUE, &_data )")) {
    VariantClear(&v);
    return 15;
  }
  const std::vector<double> values = VariantDoubles(v);
  VariantClear(&v);
  // The stream reads the vector's memory in place, so values must outlive it. Its size is in
  // bytes: 20 doubles make a stream of 160.
  MemoryStream in(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
  if (!ReadCurveBSplineData(in, data)) return 15;
  if (data.dimension != 0 && data.order != 0 && data.count != 0) return 0;
  auto k = FindKernelEdge();
  if (!k) return 15;
  return k->BSplineData(data) == 0 ? 0 : 15;
}

// Translates both the edge and the body to their kernel counterparts and repeats the call on the
// kernel edge with value and arg unchanged. A missing body or counterpart gives 11, and a
// counterpart that does not offer the topology interface gives 3; otherwise the kernel edge's own
// code is returned.
long CEdge::ForwardedBodyCall(boost::shared_ptr<IZNQTopolBody>& body, double value, std::uintptr_t arg) {
  if (!body) return 11;
  auto edge = FindKernelEdge();
  if (!edge) return 11;
  auto k = FindKernelBody(HostBodyOf(body), true);
  if (!k) return 11;
  auto topolEdge = QueryZNQInterface<IZNQTopolEdge>(static_cast<IZNQUnknown&>(*edge));
  if (!topolEdge) return 3;
  auto topolBody = QueryZNQInterface<IZNQTopolBody>(static_cast<IZNQUnknown&>(*k));
  if (!topolBody) return 3;
  return topolEdge->ForwardedBodyCall(topolBody, value, arg);
}

long CEdge::SetTag(int value) {
  // The old tag goes first, so that setting replaces the value and does not add a second one
  // beside it.
  Object()->RemoveTag(State().userTag);
  Object()->SetTag(State().userTag, value);
  return 0;
}

long CEdge::RemoveTag() {
  Object()->RemoveTag(State().userTag);
  return 0;
}

long CEdge::GetTags(znq_shared_array<int>& tags) {
  tags.clear();
  long count = 0;
  Object()->GetTagCount(State().userTag, &count);
  if (count <= 0) return 0;
  std::vector<long> values(static_cast<std::size_t>(count), 0);
  // A failed read leaves the list empty and still returns 0, so the caller cannot tell it from an
  // edge without tags.
  if (SUCCEEDED(Object()->IGetTags(State().userTag, count, values.data()))) tags.assign(values.begin(), values.end());
  return 0;
}

long CEdge::PassThroughCall1(long key, long kind, double* value) {
  // Compared with S_OK and not tested with SUCCEEDED, so a success code such as S_FALSE also gives
  // 3.
  return Object()->ISetUserParam(key, kind, value) == S_OK ? 0 : 3;
}

long CEdge::PassThroughCall2(long key, long kind, double* value) {
  return Object()->IGetUserParam(key, kind, value) == S_OK ? 0 : 3;
}

// ---- curves ----

long CCurve::QueryInterface(boost::any& request) { return Answer<IZNQTopolCurve, IZNQUnknown, IZNQTopolObject>(request); }

// Works in two steps: the host first reports how many doubles it will write, then fills a buffer
// of that size. Both calls must receive the same tolerances and end points, or the size would not
// belong to the data. The two unnamed integers are not used.
long CCurve::GetTessellationPoints(double& chordTol, double& lengthTol, const double start[3], const double end[3], int,
                                   int, znq_shared_array<double>& points) {
  SectionLock lock;
  long size = 0;
  if (!CheckHostCall(Object()->IGetTessPtsSize(chordTol, lengthTol, start, end, &size),
                     "Object ( )->IGetTessPtsSize ( cTol, lTol, (double*)start._data, (double*)end._data, &size )") ||
      size <= 0)
    return 15;
  std::vector<double> buffer(static_cast<std::size_t>(size), 0.0);
  if (!CheckHostCall(Object()->IGetTessPts(chordTol, lengthTol, start, end, buffer.data()),
                     "Object ( )->IGetTessPts ( cTol, lTol, (double*)start._data, (double*)end._data, pnts.c_array ( ) )"))
    return 15;
  points = znq_shared_array<double>(std::move(buffer));
  return 0;
}

long CCurve::GetLength(double& start, double& end, double& length) {
  SectionLock lock;
  return CheckHostCall(Object()->GetLength2(start, end, &length), "Object ( )->GetLength2 ( start, end, &length )") ? 0 : 15;
}

long CCurve::GetType(int& type) {
  SectionLock lock;
  long ret = 0;
  if (!CheckHostCall(Object()->Identity(&ret), "Object ( )->Identity ( &ret )")) return 15;
  type = MapCurveType(ret);
  return 0;
}

long CCurve::GetCircleParams(double first[3], double second[3], double& value) {
  SectionLock lock;
  VARIANT v;
  VariantInit(&v);
  if (!CheckHostCall(Object()->get_CircleParams(&v), "Object()->get_CircleParams(&varRes)")) {
    VariantClear(&v);
    return 15;
  }
  const std::vector<double> d = VariantDoubles(v);
  VariantClear(&v);
  if (d.size() < 7) return 15;  // a short answer is not read past its end
  for (int i = 0; i < 3; ++i) {
    first[i] = d[i];
    second[i] = d[3 + i];
  }
  value = d[6];
  return 0;
}

// Trims the curve between the points at start and end, then checks that the host kept the intended
// piece, since two points on a closed curve bound two pieces. If it took the other one, the trim
// is repeated on the reversed curve. The wire body is made from the piece chosen.
long CCurve::CreateTrimmedWireBody(double start, double end, boost::shared_ptr<IZNQTopolBody>& out) {
  _com_ptr_t<ICurveQOV> base(Object());
  VARIANT_BOOL trimmed = VARIANT_FALSE;
  Object()->IsTrimmedCurve(&trimmed);
  if (trimmed) {
    ICurveQOV* b = nullptr;
    Object()->GetBaseCurve(&b);
    // An already trimmed curve is replaced by its base curve. Attach releases the reference held
    // so far and takes over the new one; a null base curve leaves the pointer empty, which the
    // next test answers with 3.
    base.Attach(b);
  }
  if (!base) return 3;
  double sp[3], ep[3];
  if (!CheckHostCall(base->IEvaluate2(start, 0, sp), "base_curve->IEvaluate2 ( start, 0, spnt )") ||
      !CheckHostCall(base->IEvaluate2(end, 0, ep), "base_curve->IEvaluate2 ( finish, 0, epnt )"))
    return 15;
  ICurveQOV* raw = nullptr;
  if (!CheckHostCall(base->ICreateTrimmedCurve(sp, ep, &raw), "base_curve->ICreateTrimmedCurve ( spnt, epnt, &curve )") ||
      !raw) {
    if (raw) raw->Release();
    return 15;
  }
  _com_ptr_t<ICurveQOV> curve(raw, false);
  double s = 0, e = 0;
  VARIANT_BOOL vc, vp, vr;
  curve->GetEndParams(&s, &e, &vc, &vp, &vr);
  double mb[3], mt[3];
  // Compares the middle of the requested range with the middle of the trimmed piece. On a unit
  // circle trimmed from 0 to a quarter turn, the wanted middle is about (0.707, 0.707). The
  // complementary arc has its middle at (-0.707, -0.707), a distance of 2, so the curve is
  // reversed.
  base->IEvaluate((start + end) * 0.5, mb);
  curve->IEvaluate((s + e) * 0.5, mt);
  const double dist = std::sqrt((mb[0] - mt[0]) * (mb[0] - mt[0]) + (mb[1] - mt[1]) * (mb[1] - mt[1]) +
                                (mb[2] - mt[2]) * (mb[2] - mt[2]));
  if (dist > 1.1920928955078125e-7) {
    ICurveQOV* rev = nullptr;
    base->ReverseCurve(&rev);
    _com_ptr_t<ICurveQOV> reversed(rev, false);
    ICurveQOV* again = nullptr;
    // The end points stay in the same order; with the direction of the curve turned round, the
    // host runs between them by the other way.
    if (!reversed ||
        !CheckHostCall(reversed->ICreateTrimmedCurve(sp, ep, &again), "reverse_curve->ICreateTrimmedCurve ( spnt, epnt, &curve )") ||
        !again) {
      if (again) again->Release();
      return 15;
    }
    // Releases the wrongly chosen piece and takes over the new one, so that the wire body below is
    // made from a single owner's curve.
    curve.Attach(again);
  }
  IBody2* body = nullptr;
  if (!CheckHostCall(curve->CreateWireBody(&body), "curve->CreateWireBody ( &spBody )") || !body) {
    if (body) body->Release();
    return 15;
  }
  out = CBody::GetOrCreate(body);
  body->Release();
  return out ? 0 : 3;
}

}  // namespace brepsa
