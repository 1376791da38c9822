// CModeler: the host modeller as the product's modeller (primitives, restore, wrapping).
#include "topology/adapters.h"

namespace brepsa {

// Adapts a host modeller, kept in host_, to the product's modeller interface; a null host gives an
// empty pointer. Bodies newly built by the host pass through WrapNewBody, which gives up the
// creation reference, while objects the caller already holds pass through Unwrap, which leaves
// their references alone. Methods that call the host modeller take a SectionLock first. Codes set
// here are 0 for success, 11 for unusable input, 15 for a failed host call and 3 when no adapter
// or usable value came out.
boost::shared_ptr<CModeler> CModeler::CreateModelerObject(IModelerQOV* host) {
  if (!host) return {};
  boost::shared_ptr<CModeler> made(new CModeler());
  made->host_ = host;
  return made;
}

long CModeler::QueryInterface(boost::any& request) { return Answer<IZNQTopolModeler, IZNQUnknown>(request); }

long CModeler::SetGeneralTopology(bool on) {
  SectionLock lock;
  return CheckHostCall(Object()->put_GeneralTopology(on ? 1 : 0), "Object ( )->put_GeneralTopology ( b )") ? 0 : 15;
}

namespace {

// Consumes the caller's reference to body whether or not an adapter is made, so the pointer must
// not be used afterwards. It must not be null, because Release is called without a test.
long WrapNewBody(IBody2* body, boost::shared_ptr<IZNQTopolBody>& out) {
  out = CBody::GetOrCreate(body);
  body->Release();
  return out ? 0 : 3;
}

template <class Adapter, class Host, class Out>
long Unwrap(const boost::any& any, boost::shared_ptr<Out>& out) {
  // The pointer form of any_cast yields null on a mismatch instead of throwing. The match is
  // exact: an any holding IDispatch* gets 11 even when the object behind it is a Host.
  Host* const* host = boost::any_cast<Host*>(&any);
  if (!host) return 11;
  out = Adapter::GetOrCreate(*host);
  return out ? 0 : 3;
}

}  // namespace

long CModeler::CreateBodyFromBox(const double* data, boost::shared_ptr<IZNQTopolBody>& out) {
  SectionLock lock;
  if (!data) return 11;
  IBody2* body = nullptr;
  if (!CheckHostCall(Object()->ICreateBodyFromBox2(data, &body),
                     "Object ( )->ICreateBodyFromBox2 ( ( double* ) dblBoxDimArray.data ( ), &spBody )") ||
      !body) {
    // A rejected call may still have filled the pointer, so the body is released before leaving.
    if (body) body->Release();
    return 15;
  }
  return WrapNewBody(body, out);
}

long CModeler::CreateBodyFromCylinder(const double* data, boost::shared_ptr<IZNQTopolBody>& out) {
  SectionLock lock;
  if (!data) return 11;
  IBody2* body = nullptr;
  if (!CheckHostCall(Object()->ICreateBodyFromCyl2(data, &body),
                     "Object ( )->ICreateBodyFromCyl2 ( ( double* ) CylDataArray.data ( ), &spBody )") ||
      !body) {
    if (body) body->Release();
    return 15;
  }
  return WrapNewBody(body, out);
}

long CModeler::RestoreBody(const znq_shared_array<char>& blob, boost::shared_ptr<IZNQTopolBody>& out) {
  SectionLock lock;
  Object()->AddRef();
  return brepsa::RestoreBody(Object(), blob, out);
}

long CModeler::WrapSurface(const boost::any& host, boost::shared_ptr<IZNQTopolSurface>& out) {
  SectionLock lock;
  return Unwrap<CSurface, ISurfaceQOV>(host, out);
}
long CModeler::WrapCurve(const boost::any& host, boost::shared_ptr<IZNQTopolCurve>& out) {
  SectionLock lock;
  return Unwrap<CCurve, ICurveQOV>(host, out);
}
long CModeler::WrapEdge(const boost::any& host, const boost::shared_ptr<IZNQTopolBody>&,
                        boost::shared_ptr<IZNQTopolEdge>& out) {
  SectionLock lock;
  return Unwrap<CEdge, IEdgeQOV>(host, out);
}
long CModeler::WrapFace(const boost::any& host, const boost::shared_ptr<IZNQTopolBody>&,
                        boost::shared_ptr<IZNQTopolFace>& out) {
  SectionLock lock;
  return Unwrap<CFace, IFace2>(host, out);
}
long CModeler::WrapBody(const boost::any& host, boost::shared_ptr<IZNQTopolBody>& out) {
  SectionLock lock;
  return Unwrap<CBody, IBody2>(host, out);
}

long CModeler::GetTolerance(double& tolerance) {
  tolerance = 0.001;
  return 0;
}

long CModeler::GetSizeLimits(double& first, double& second) {
  first = 100.0;
  second = 4.3301e-05;
  return 0;
}

long CModeler::GetHostValue(double input, double& value) {
  SectionLock lock;
  // Starting at -1 makes a call that succeeds without writing a value end as 3. Zero is refused as
  // well, while 0.5 is accepted.
  value = -1.0;
  const HRESULT hr = Object()->GetValue(1, input, &value);
  return hr < 0 || value <= 0 ? 3 : 0;
}

// The first three entries of sphere are the centre and the fourth is the radius. The solid is made
// in stages: spherical surface, its parameter range, a sheet over that range, then sewing the
// sheet.
long CModeler::CreateSphereBody(const double sphere[4], boost::shared_ptr<IZNQTopolBody>& out) {
  SectionLock lock;
  const double axis[3] = {1, 0, 0}, dir[3] = {0, 1, 0};
  ISurfaceQOV* s = nullptr;
  if (!CheckHostCall(Object()->ICreateSphericalSurface2(sphere, axis, dir, sphere[3], &s),
                     "Object ( )->ICreateSphericalSurface2 ( center, axis, dir, radius, &spSurface )") ||
      !s) {
    if (s) s->Release();
    return 15;
  }
  // Passing false takes over the reference the host returned without adding another, so every
  // return below releases the surface once.
  _com_ptr_t<ISurfaceQOV> surface(s, false);
  double param[11] = {};
  if (!CheckHostCall(surface->IParameterization(param), "spSurface->IParameterization ( param )")) return 15;
  IBody2* sheet = nullptr;
  if (!CheckHostCall(Object()->ICreateSheetFromSurface2(surface, param, &sheet),
                     "Object ( )->ICreateSheetFromSurface2 ( spSurface, param, &spSheet )") ||
      !sheet) {
    if (sheet) sheet->Release();
    return 15;
  }
  _com_ptr_t<IBody2> spSheet(sheet, false);
  IBody2* sheets[1] = {sheet};
  IBody2* results[1] = {nullptr};
  long count = 0, result = 0;
  if (!CheckHostCall(Object()->ICreateBodiesFromSheets2(1, sheets, 0, 1e-6, &count, results, &result),
                     "Object ( )->ICreateBodiesFromSheets2 ( 1, shtBodies, qovSewToSolid, KNOT_TOLERANCE, &nBodies, resBodies, &nResult )") ||
      !results[0]) {
    if (results[0]) results[0]->Release();
    return 15;
  }
  return WrapNewBody(results[0], out);
}

// The list is emptied before face is tested, so a null face leaves no earlier contents behind.
void CModeler::CreateSheetBodiesOfFace(const boost::shared_ptr<IZNQTopolFace>& face, BodyList& bodies) {
  bodies.clear();
  if (face) face->CreateSheetBodies(bodies);
}

}  // namespace brepsa
