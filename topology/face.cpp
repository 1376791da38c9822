// CFace: a host face as the product's topology face.
#include <vector>

#include "standin/kernel/jq_kernel.h"
#include "topology/adapters.h"
#include "topology/internal.h"

namespace brepsa {

namespace {

// A face is read at most this many chunks of trim data: far more boundary loops than a real face
// has, so that a host that keeps saying "more" cannot keep the caller forever.
constexpr int kMaxTrimPasses = 10000;

}  // namespace

long CFace::QueryInterface(boost::any& request) { return Answer<IZNQTopolFace, IZNQUnknown, IZNQTopolObject>(request); }

// Drops the status of GetNormal, so a caller that must notice a failure has to call GetNormal
// itself.
CVector3 CFace::Normal() {
  CVector3 n;
  GetNormal(n.v);
  return n;
}

long CFace::GetNormal(double n[3]) {
  SectionLock lock;
  return CheckHostCall(Object()->get_INormal(n), "Object ( )->get_INormal( n._data )") ? 0 : 15;
}

long CFace::GetArea(double& area) {
  SectionLock lock;
  return CheckHostCall(Object()->GetArea(&area), "Object ( )->GetArea( &Area )") ? 0 : 15;
}

long CFace::GetBox(double box[6]) {
  SectionLock lock;
  return CheckHostCall(Object()->IGetBox(box), "Object ( )->IGetBox( box._data )") ? 0 : 15;
}

long CFace::GetSurface(boost::shared_ptr<IZNQTopolSurface>& out) {
  SectionLock lock;
  ISurfaceQOV* s = nullptr;
  if (!CheckHostCall(Object()->IGetSurface(&s), "Object ( )->IGetSurface( &spSurface )") || !s) {
    if (s) s->Release();
    return 15;
  }
  auto wrapped = CSurface::GetOrCreate(s);
  s->Release();
  // The wrapper is tested before it is assigned, so with code 3 the caller's pointer keeps its
  // earlier value.
  if (!wrapped) return 3;
  out = wrapped;
  return 0;
}

long CFace::IsInSurfaceSense(bool& same) {
  SectionLock lock;
  VARIANT_BOOL vb = VARIANT_FALSE;
  if (!CheckHostCall(Object()->FaceInSurfaceSense(&vb), "Object ( )->FaceInSurfaceSense( &vb )")) return 15;
  // The COM value for true is -1, so the flag is compared with zero and not with 1.
  same = vb != 0;
  return 0;
}

long CFace::CreateSheetBody(boost::shared_ptr<IZNQTopolBody>& out) {
  SectionLock lock;
  out.reset();
  IBody2* body = nullptr;
  if (!CheckHostCall(Object()->ICreateSheetBody(&body), "Object()->ICreateSheetBody(&spBody)") || !body) {
    if (body) body->Release();
    return 15;
  }
  out = CBody::GetOrCreate(body);
  body->Release();
  return out ? 0 : 3;
}

long CFace::GetClosestPoint(double& x, double& y, double& z, znq_shared_array<double>& result) {
  SectionLock lock;
  if (result.size() < 5) result.resize(5);  // the host writes point, u and v
  return CheckHostCall(Object()->IGetClosestPointOn(x, y, z, result.data()),
                       "Object ( )->IGetClosestPointOn( x, y, z, Result.c_array() )")
             ? 0
             : 15;
}

long CFace::GetUVBounds(double bounds[4]) {
  SectionLock lock;
  return CheckHostCall(Object()->IGetUVBounds(bounds), "Object ( )->IGetUVBounds( bounds.c_array( ) )") ? 0 : 15;
}

long CFace::GetBody(boost::shared_ptr<IZNQTopolBody>& out) {
  SectionLock lock;
  IBody2* body = nullptr;
  Object()->IGetBody(&body);
  if (!body) return 15;
  out = CBody::GetOrCreate(body);
  body->Release();
  return 0;
}

long CFace::GetEdges(EdgeList& edges) {
  SectionLock lock;
  long count = 0;
  if (!CheckHostCall(Object()->GetEdgeCount(&count), "Object ( )->GetEdgeCount( &ledges )")) return 15;
  if (count <= 0) return 0;
  std::vector<IEdgeQOV*> buffer(static_cast<std::size_t>(count), nullptr);
  if (!CheckHostCall(Object()->IGetEdges(buffer.data()), "Object ( )->IGetEdges( edges.get ( ) )")) {
    // A failing call may already have filled part of the buffer. It starts out as nulls, so the
    // entries that are set are the references to release.
    for (IEdgeQOV* e : buffer)
      if (e) e->Release();
    return 15;
  }
  edges.resize(static_cast<std::size_t>(count));
  edges.detach();
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    // Each host edge fills the slot of its own index, which keeps the host's order. The host's
    // reference is released once the wrapper has been asked for.
    edges[i] = CEdge::GetOrCreate(buffer[i]);
    if (buffer[i]) buffer[i]->Release();
  }
  return 0;
}

// Pairs host and kernel faces by position, in the way FindKernelEdge does for edges: the third
// face of the host body corresponds to the third face of the kernel body. It relies on both lists
// having the same order, and returns an empty pointer when the face is not found or a step fails.
boost::shared_ptr<IJQFace> CFace::FindKernelFace() {
  IBody2* body = nullptr;
  if (!CheckHostCall(Object()->IGetBody(&body), "_qov_face->IGetBody( &body )") || !body) {
    if (body) body->Release();
    return {};
  }
  _com_ptr_t<IBody2> owner(body, false);
  long count = 0;
  if (!CheckHostCall(owner->GetFaceCount(&count), "body->GetFaceCount( &faces_count )") || count <= 0) return {};
  std::vector<IFace2*> faces(static_cast<std::size_t>(count), nullptr);
  const bool ok = CheckHostCall(owner->IGetFaces(count, &faces.front()), "body->IGetFaces( faces_count, &faces.front() )");
  std::size_t position = SIZE_MAX;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (faces[i] == Object()) position = i;
    if (faces[i]) faces[i]->Release();
  }
  // Checked after the loop so that a partly successful call does not leave references behind.
  if (!ok) return {};
  auto k = FindKernelBody(owner, true);
  if (!k) return {};
  JQFaceList list = k->Faces();
  return position < list.size() ? list[position] : nullptr;
}

// Asks the matching kernel face for its trimmed surface as one record and appends it.
// GetTrimCurves comes here when the host gives no size, no data, or data that cannot be parsed.
long CFace::TrimFallback(znq_shared_array<ZNQFaceBSplineData>& data) {
  auto k = FindKernelFace();
  if (!k) return 15;
  ZNQFaceBSplineData record;
  if (k->TrimmedSurface(record) != 0) return 15;
  data.push_back(record);
  return 0;
}

// Reads the face in chunks: each pass asks for the size of the next chunk, fetches it and lets the
// reader append its records. The reader reports through more whether another pass is needed. When
// the pass limit is reached the answer is 15, and the records read so far stay in data.
long CFace::GetTrimCurves(znq_shared_array<ZNQFaceBSplineData>& data) {
  SectionLock lock;
  data.clear();
  bool first = true;
  for (int pass = 0; pass < kMaxTrimPasses; ++pass) {
    long size = 0;
    if (!CheckHostCall(Object()->IGetTrimCurveSize2(-1, -1, &size), "Object()->IGetTrimCurveSize2 ( WantCubic, WantNRational, &lsize )") ||
        size <= 0)
      return TrimFallback(data);
    std::vector<double> buffer(static_cast<std::size_t>(size), 0.0);
    if (!CheckHostCall(Object()->IGetTrimCurve(buffer.data()), "Object()->IGetTrimCurve ( cad_data.c_array() )"))
      return TrimFallback(data);
    MemoryStream in(reinterpret_cast<const char*>(buffer.data()), buffer.size() * sizeof(double));
    bool more = false;
    if (!ReadFaceTrimData(in, first, data, more)) return TrimFallback(data);
    // This flag is the reader's readSurface argument, so the surface itself is expected in the
    // first chunk and not in later ones.
    first = false;
    if (!more) return 0;
  }
  LogWrite(1, L"Trim data of a face did not end; read stopped", nullptr);
  return 15;
}

long CFace::SetTag(int value) {
  // Removed before the new value is set, so that one value remains under the tag.
  Object()->RemoveTag(State().userTag);
  Object()->SetTag(State().userTag, value);
  return 0;
}

long CFace::RemoveTag() {
  Object()->RemoveTag(State().userTag);
  return 0;
}

long CFace::GetTags(znq_shared_array<int>& tags) {
  tags.clear();
  long count = 0;
  Object()->GetTagCount(State().userTag, &count);
  if (count <= 0) return 0;
  std::vector<long> values(static_cast<std::size_t>(count), 0);
  if (SUCCEEDED(Object()->IGetTags(State().userTag, count, values.data()))) tags.assign(values.begin(), values.end());
  return 0;
}

// Gets the surface as a B-spline limited to the face's own parameter range, which is why the
// bounds are read first. When the host cannot give the size or the data, the kernel face supplies
// both the record and the sense. Data that arrives but cannot be parsed returns 15.
long CFace::GetBSplineData(znq_shared_array<ZNQSurfaceBSplineData>& data, bool& sense) {
  SectionLock lock;
  double uv[4] = {0, 0, 0, 0};
  if (!CheckHostCall(Object()->IGetUVBounds(uv), "Object ( )->IGetUVBounds ( uv_range )")) return 15;
  ISurfaceQOV* raw = nullptr;
  if (!CheckHostCall(Object()->IGetSurface(&raw), "Object ( )->IGetSurface( &spSurface )") || !raw) {
    if (raw) raw->Release();
    return 15;
  }
  _com_ptr_t<ISurfaceQOV> surface(raw, false);
  // Captures by reference, so the kernel writes the caller's sense directly and the record goes
  // straight into the caller's array.
  auto fallback = [&]() -> long {
    auto k = FindKernelFace();
    if (!k) return 15;
    ZNQSurfaceBSplineData record;
    if (k->Surface(record, sense) != 0) return 15;
    data.push_back(record);
    return 0;
  };
  VARIANT_BOOL hostSense = -1;
  long size = 0;
  // The range and tolerance are passed here and not to IGetBSurfParams, which takes just the
  // buffer. This call must therefore come first and on the same surface object.
  if (!CheckHostCall(surface->IGetBSurfParamsSize3(0, 0, uv, 1e-5, &hostSense, &size),
                     "spSurface->IGetBSurfParamsSize3 ( WantCubic, WantNRational, uv_range, tolerance, &_sense, &data_size )") ||
      size <= 0)
    return fallback();
  std::vector<double> buffer(static_cast<std::size_t>(size), 0.0);
  if (!CheckHostCall(surface->IGetBSurfParams(buffer.data()), "spSurface->IGetBSurfParams ( cad_data.c_array() )"))
    return fallback();
  MemoryStream in(reinterpret_cast<const char*>(buffer.data()), buffer.size() * sizeof(double));
  ZNQSurfaceBSplineData record;
  if (!ReadSurfaceBSplineData(in, record)) return 15;
  // Reached after the record has been parsed, so a failed parse leaves the caller's array and
  // sense as they were.
  data.clear();
  data.push_back(record);
  sense = hostSense != 0;
  return 0;
}

// Measures a temporary sheet body made from the face, which hold releases on every path after this
// point. The first three of the twelve values become the centre. The flag done turns true once the
// host has delivered them, so centre is valid just when done is.
long CFace::GetSheetMassProperties(double centre[3], bool& done) {
  done = false;
  IBody2* sheet = nullptr;
  Object()->ICreateSheetBody(&sheet);
  if (!sheet) return 15;
  _com_ptr_t<IBody2> hold(sheet, false);
  double p[12] = {};
  if (!CheckHostCall(sheet->IGetMassProperties(1., p), "sheet->IGetMassProperties ( 1., pMassProp )")) return 15;
  done = true;
  for (int i = 0; i < 3; ++i) centre[i] = p[i];
  return 0;
}

// Gives the single body of CreateSheetBody in list form: the list has one entry on success and is
// empty on failure, with that method's code returned unchanged.
long CFace::CreateSheetBodies(BodyList& bodies) {
  bodies.clear();
  boost::shared_ptr<IZNQTopolBody> body;
  const long code = CreateSheetBody(body);
  if (body) bodies.push_back(body);
  return code;
}

long CFace::PassThroughCall1(long key, long kind, double* value) {
  return Object()->ISetUserParam(key, kind, value) == S_OK ? 0 : 3;
}

long CFace::PassThroughCall2(long key, long kind, double* value) {
  return Object()->IGetUserParam(key, kind, value) == S_OK ? 0 : 3;
}

long CFace::GetLinkedName(CZNQString& name) {
  name = CZNQString();
  cadhost::IFeatureQOV* feature = nullptr;
  Object()->GetFeature(&feature);
  if (!feature) return 3;
  BSTR text = nullptr;
  feature->get_Name(&text);
  // The name is built from the text before the text is freed. Both the test and SysFreeString
  // accept null, so a feature that returns no text gives an empty name with code 0.
  name = CZNQString(text ? text : L"");
  SysFreeString(text);
  feature->Release();
  return 0;
}

bool CFace::GetColor(std::uint32_t& colour) {
  double v[9] = {};
  if (Object()->IGetMaterialPropertyValues(v) != S_OK) return false;
  // Scales 0..1 to 0..255 and cuts off the fraction, so 0.5 becomes 127. The mask keeps a value in
  // its own byte so that it cannot spill into the next channel.
  auto channel = [](double x) { return static_cast<std::uint32_t>(static_cast<int>(x * 255.0)) & 0xFFu; };
  // The first channel lands in the lowest byte: values 1.0, 0.5 and 0.0 give 0x00007FFF.
  colour = channel(v[0]) | channel(v[1]) << 8 | channel(v[2]) << 16;
  return true;
}

}  // namespace brepsa
