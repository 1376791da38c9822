// CSurface: a host surface as the product's topology surface.
#include "topology/adapters.h"

namespace brepsa {

namespace {

// A zero-filled buffer for the host to write into. Callers' arguments are set from it only after
// the call has succeeded, so a refused call leaves them as they were.
template <int N>
struct Params {
  double v[N] = {};
};

void Copy3(double* to, const double* from) {
  for (int i = 0; i < 3; ++i) to[i] = from[i];
}

}  // namespace

long CSurface::QueryInterface(boost::any& request) {
  return Answer<IZNQTopolSurface, IZNQUnknown, IZNQTopolObject>(request);
}

// Codes 4001 to 4010 pass through and the rest become 4012, so 4011 is answered as 4012. A refused
// call leaves type unchanged.
long CSurface::GetType(int& type) {
  SectionLock lock;
  long ret = 0;
  if (!CheckHostCall(Object()->Identity(&ret), "Object ( )->Identity( &ret )")) return 15;
  type = ret >= 4001 && ret <= 4010 ? static_cast<int>(ret) : 4012;
  return 0;
}

// Here the host's triples keep their order: values 0 to 2 go to first and 3 to 5 to second. The
// cylinder, cone, torus and revolution getters swap them.
long CSurface::GetPlaneParams(double first[3], double second[3]) {
  SectionLock lock;
  Params<6> p;
  if (!CheckHostCall(Object()->get_IPlaneParams(p.v), "Object ( )->get_IPlaneParams( Params )")) return 15;
  Copy3(first, p.v);
  Copy3(second, p.v + 3);
  return 0;
}

// The triples change places on the way out: host values 3 to 5 become first and 0 to 2 become
// second, with the single value at 6. Copying them straight through would exchange the two vectors
// for callers.
long CSurface::GetCylinderParams(double first[3], double second[3], double& value) {
  SectionLock lock;
  Params<7> p;
  if (!CheckHostCall(Object()->get_ICylinderParams(p.v), "Object ( )->get_ICylinderParams( Params )")) return 15;
  Copy3(first, p.v + 3);
  Copy3(second, p.v);
  value = p.v[6];
  return 0;
}

long CSurface::GetConeParams(double first[3], double second[3], double& a, double& b) {
  SectionLock lock;
  Params<8> p;
  if (!CheckHostCall(Object()->get_IConeParams(p.v), "Object ( )->get_IConeParams( Params )")) return 15;
  Copy3(first, p.v + 3);
  Copy3(second, p.v);
  a = p.v[6];
  b = p.v[7];
  return 0;
}

long CSurface::GetSphereParams(double first[3], double& value) {
  SectionLock lock;
  Params<4> p;
  if (!CheckHostCall(Object()->get_ISphereParams(p.v), "Object ( )->get_ISphereParams( Params )")) return 15;
  Copy3(first, p.v);
  value = p.v[3];
  return 0;
}

// The array grows when it is too short but never shrinks, so its size does not tell how many
// values the host wrote. One flag sets the derivative count for both u and v.
long CSurface::Evaluate(double& u, double& v, bool derivatives, znq_shared_array<double>& result) {
  SectionLock lock;
  const std::size_t need = derivatives ? 12 : 6;  // the host's layout: point, derivatives, normal
  if (result.size() < need) result.resize(need);
  const long n = derivatives ? 1 : 0;
  return CheckHostCall(Object()->IEvaluate(u, v, n, n, result.data()),
                       "Object ( )->IEvaluate( u, v, bEvaluate1Derivatives, bEvaluate1Derivatives, result.c_array() )")
             ? 0
             : 15;
}

long CSurface::GetParameterization(znq_shared_array<double>& data) {
  SectionLock lock;
  if (data.size() < 11) data.resize(11);
  return CheckHostCall(Object()->IParameterization(data.data()), "Object ( )->IParameterization( data.c_array() )") ? 0
                                                                                                                    : 15;
}

long CSurface::GetClosestPoint(double& x, double& y, double& z, znq_shared_array<double>& result) {
  SectionLock lock;
  if (result.size() < 5) result.resize(5);
  return CheckHostCall(Object()->IGetClosestPointOn(x, y, z, result.data()),
                       "Object ( )->IGetClosestPointOn( x, y, z, Result.c_array() )")
             ? 0
             : 15;
}

long CSurface::EvaluateAtPoint(double& x, double& y, double& z, znq_shared_array<double>& result) {
  SectionLock lock;
  if (result.size() < 6) result.resize(6);
  return CheckHostCall(Object()->IEvaluateAtPoint(x, y, z, result.data()),
                       "Object ( )->IEvaluateAtPoint( x, y, z, Result.c_array() )")
             ? 0
             : 15;
}

// The host writes to a local pair, so u and v keep their old values when the call is refused.
long CSurface::ReverseEvaluate(double& x, double& y, double& z, double& u, double& v) {
  SectionLock lock;
  double uv[2] = {0, 0};
  if (!CheckHostCall(Object()->IReverseEvaluate(x, y, z, uv), "Object ( )->IReverseEvaluate( x, y, z, UV )")) return 15;
  u = uv[0];
  v = uv[1];
  return 0;
}

long CSurface::GetTorusParams(double first[3], double second[3], double& a, double& b) {
  SectionLock lock;
  Params<8> p;
  if (!CheckHostCall(Object()->get_ITorusParams(p.v), "Object ( )->get_ITorusParams( Params )")) return 15;
  Copy3(first, p.v + 3);
  Copy3(second, p.v);
  a = p.v[6];
  b = p.v[7];
  return 0;
}

// Same order as GetTorusParams: triples swapped, then the two single values at 6 and 7.
long CSurface::GetRevolutionParams(double first[3], double second[3], double& a, double& b) {
  SectionLock lock;
  Params<8> p;
  if (!CheckHostCall(Object()->IGetRevsurfParams(p.v), "Object ( )->IGetRevsurfParams( Params )")) return 15;
  Copy3(first, p.v + 3);
  Copy3(second, p.v);
  a = p.v[6];
  b = p.v[7];
  return 0;
}

// The host gets offset directly, while base and sense are set only on success; after a 15, offset
// is not to be relied on. A successful call that gives no base surface counts as a failure too.
long CSurface::GetOffsetParams(boost::shared_ptr<IZNQTopolSurface>& base, bool& sense, double& offset) {
  SectionLock lock;
  ISurfaceQOV* b = nullptr;
  VARIANT_BOOL vb = 0;
  if (!CheckHostCall(Object()->IGetOffsetSurfParams2(&b, &vb, &offset),
                     "Object ( )->IGetOffsetSurfParams2( &BaseSurf, &vbSence, &offset )") ||
      !b) {
    // A refused call may still have handed over a surface, and its reference has to be given back
    // on this path as well.
    if (b) b->Release();
    return 15;
  }
  sense = vb != 0;
  // GetOrCreate has to run before the Release below, while this reference still keeps the host
  // surface alive.
  base = CSurface::GetOrCreate(b);
  b->Release();
  return 0;
}

}  // namespace brepsa
