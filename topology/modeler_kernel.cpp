// CModeler's composite shapes and the operations it hands to the kernel's embedded modeller.
#include <cmath>
#include <map>
#include <vector>

#include "standin/kernel/jq_kernel.h"
#include "topology/adapters.h"
#include "topology/brepsa.h"

namespace brepsa {

namespace {

// Builds shapes that need several host calls, and hands other operations to the kernel's embedded
// modeller. On the host side, raw pointers are put under smart pointers, the new body is wrapped
// by WrapBody and its creation reference is then dropped. On the kernel side, a host body is first
// exchanged for its kernel counterpart through FindKernelBody, the modeller does the work, and the
// result is queried back to a product interface. The modeller is requested anew for each
// operation, and an exception while creating it becomes an empty pointer, so callers test for
// empty rather than catch.
boost::shared_ptr<IZNQTopolModeler> KernelModeler() {
  try {
    return ZNQ_JQTopolObjects::CreateModeler_Embeded();
  } catch (...) {
    return {};
  }
}

// The any carries the address of jq, and QueryInterface delivers its answer through that address.
// A nonzero code clears jq, so callers need only one test for empty.
boost::shared_ptr<IJQModeler> KernelJQModeler(const boost::shared_ptr<IZNQTopolModeler>& m) {
  boost::shared_ptr<IJQModeler> jq;
  if (!m) return jq;
  boost::any request(&jq);
  if (m->QueryInterface(request) != 0) jq.reset();
  return jq;
}

double Length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Crosses a helper axis w with n and scales the result to length, which puts out at right angles
// to n. For n = (1, 0, 0) and length 2, w is the Z axis and out is (0, 2, 0).
void PerpendicularOf(const double n[3], double length, double out[3]) {
  const double eps = 1.0 / 8388608.0;  // 2^-23
  double w[3] = {0, 0, 1};
  // Z crossed with a normal along Z vanishes, so X takes its place there: n = (0, 0, 1) gives (0,
  // -length, 0). The test relies on n having unit length; (0, 0, 2) would not match, and out would
  // be zero.
  if (std::abs(n[0]) < eps && std::abs(n[1]) < eps && std::abs(std::abs(n[2]) - 1) < eps) {
    w[0] = 1;
    w[2] = 0;
  }
  double v[3] = {w[1] * n[2] - w[2] * n[1], w[2] * n[0] - w[0] * n[2], w[0] * n[1] - w[1] * n[0]};
  const double l = Length3(v);
  for (int i = 0; i < 3; ++i) out[i] = (l != 0 ? v[i] / l : v[i]) * length;
}

long CModeler::CreateDiskSheetOnFace(const boost::shared_ptr<IZNQTopolFace>& face, const double p0[3],
                                     const double p1[3], double o, boost::shared_ptr<IZNQTopolBody>& out) {
  IFace2* host = HostFaceOf(face);
  if (!host) return 11;
  ISurfaceQOV* s = nullptr;
  host->IGetSurface(&s);
  if (!s) return 15;
  _com_ptr_t<ISurfaceQOV> surface(s, false);
  VARIANT_BOOL plane = VARIANT_FALSE;
  surface->IsPlane(&plane);
  if (!plane) return 11;
  double n[3] = {0, 0, 0}, box[6] = {0, 0, 0, 0, 0, 0}, c[5] = {0, 0, 0, 0, 0};
  host->get_INormal(n);
  host->IGetBox(box);
  // The middle of the bounding box need not lie on the face, for instance when the face has a hole
  // there, so the nearest point on the face is used. Only the first three values of c are read.
  host->IGetClosestPointOn((box[0] + box[3]) * 0.5, (box[1] + box[4]) * 0.5, (box[2] + box[5]) * 0.5, c);
  const double ln = Length3(n);
  double centre[3];
  // The centre moves against the unit normal, so a positive o puts the disk behind the face and a
  // negative one in front.
  for (int i = 0; i < 3; ++i) centre[i] = c[i] - (ln != 0 ? n[i] / ln : n[i]) * o;
  const double d[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
  // The radius is twice the distance between p0 and p1: (0, 0, 0) and (3, 4, 0) are 5 apart and
  // give 10.
  const double r = 2 * Length3(d);
  double perp[3], start[3], ref[3];
  PerpendicularOf(n, r, perp);
  for (int i = 0; i < 3; ++i) start[i] = centre[i] + perp[i];
  ICurveQOV* circleRaw = nullptr;
  // Giving start as both end points asks for the whole circle. It has to lie at distance r from
  // centre, which is why perp was made with length r.
  Object()->ICreateArc2(centre, n, r, start, start, &circleRaw);
  if (!circleRaw) return 15;
  _com_ptr_t<ICurveQOV> circle(circleRaw, false);
  PerpendicularOf(n, 1, ref);
  ISurfaceQOV* planeRaw = nullptr;
  Object()->ICreatePlanarSurface2(centre, n, ref, &planeRaw);
  if (!planeRaw) return 15;
  _com_ptr_t<ISurfaceQOV> planeSurface(planeRaw, false);
  double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
  double cs = 0, ce = 0;
  VARIANT_BOOL vc, vp, vr;
  circle->GetEndParams(&cs, &ce, &vc, &vp, &vr);
  CheckHostCall(circle->IEvaluate(0, a), "piCurve->IEvaluate(start, start_pnt.c_array())");
  CheckHostCall(circle->IEvaluate(cs + (ce - cs) * 0.5, b), "piCurve->IEvaluate(start, start_pnt.c_array())");
  // The two halves of the circle between A and B, the half on A's side first.
  ICurveQOV* firstRaw = nullptr;
  circle->ICreateTrimmedCurve(a, b, &firstRaw);
  if (!firstRaw) return 15;
  _com_ptr_t<ICurveQOV> first(firstRaw, false);
  double fs = 0, fe = 0;
  if (!CheckHostCall(first->GetEndParams(&fs, &fe, &vc, &vp, &vr),
                     "piCurve->GetEndParams(&start, &end, &vbClosed, &vbPeriodic, &vbRes)"))
    return 15;
  double m[3] = {0, 0, 0};
  first->IEvaluate(fs + (fe - fs) * 0.5, m);
  ICurveQOV* secondRaw = nullptr;
  circle->ICreateTrimmedCurve(b, a, &secondRaw);
  if (!secondRaw) return 15;
  _com_ptr_t<ICurveQOV> second(secondRaw, false);
  double dot = 0;
  for (int i = 0; i < 3; ++i) dot += (a[i] - centre[i]) * (m[i] - centre[i]);
  ICurveQOV* arcs[2] = {first, second};
  // Only the borrowed pointers in the array change places; first and second go on owning their
  // arcs.
  if (dot < 0) std::swap(arcs[0], arcs[1]);
  IBody2* sheet = nullptr;
  planeSurface->ICreateTrimmedSheet(2, arcs, &sheet);
  if (!sheet) return 15;
  boost::any any(sheet);
  const long code = WrapBody(any, out);
  // WrapBody does not release what it is given, unlike WrapNewBody, so the creation reference is
  // dropped here whatever the code.
  sheet->Release();
  return code;
}

long CModeler::CreateBodyFromEdges(const boost::shared_ptr<IZNQTopolBody>& body, double distance,
                                   boost::shared_ptr<IZNQTopolBody>& out) {
  IBody2* host = HostBodyOf(body);
  if (!host) return 11;
  long count = 0;
  CheckHostCall(host->GetEdgeCount(&count), "Object ( )->GetEdgeCount ( &count )");
  // Leaving here for zero edges also protects the call below, since front() on an empty vector is
  // undefined.
  if (count <= 0) return 11;
  std::vector<IEdgeQOV*> edges(static_cast<std::size_t>(count), nullptr);
  CheckHostCall(host->IGetEdges(count, &(edges.front())), "Object ( )->IGetEdges ( count, &(EdgesVec.front ( ) ) )");
  IBody2* made = nullptr;
  host->ICreateBodyFromEdges(count, edges.data(), 1, 0, distance, 0, 0, &made);
  // The edges are released before made is tested, so the failure path drops them too. Slots the
  // host did not fill are still null and are skipped.
  for (IEdgeQOV* e : edges)
    if (e) e->Release();
  if (!made) return 3;
  boost::any any(made);
  const long code = WrapBody(any, out);
  made->Release();
  return code;
}

long CModeler::ExtrudeFirstFace(const boost::shared_ptr<IZNQTopolBody>& body, double depth,
                                boost::shared_ptr<IZNQTopolBody>& out) {
  IBody2* host = HostBodyOf(body);
  if (!host) return 11;
  IFace2* faceRaw = nullptr;
  host->IGetFirstFace(&faceRaw);
  if (!faceRaw) return 15;
  _com_ptr_t<IFace2> face(faceRaw, false);
  IBody2* sheetRaw = nullptr;
  face->ICreateSheetBody(&sheetRaw);
  if (!sheetRaw) return 15;
  _com_ptr_t<IBody2> sheet(sheetRaw, false);
  double n[3] = {0, 0, 0};
  face->get_INormal(n);
  // The extrusion runs against the face normal: a face with normal (0, 0, 1) is extruded along (0,
  // 0, -1).
  for (double& x : n) x *= -1;
  cadhost::IKdMill* app = State().application;
  cadhost::IMathUtilityQOV* utilRaw = nullptr;
  if (app) app->GetMathUtility(&utilRaw);
  if (!utilRaw) return 15;
  _com_ptr_t<cadhost::IMathUtilityQOV> util(utilRaw, false);
  cadhost::IMathVectorQOV* dirRaw = nullptr;
  util->ICreateVector(n, &dirRaw);
  if (!dirRaw) return 15;
  _com_ptr_t<cadhost::IMathVectorQOV> dir(dirRaw, false);
  IBody2* made = nullptr;
  Object()->ICreateExtrusion(sheet, dir, depth, &made);
  if (!made) return 3;
  boost::any any(made);
  const long code = WrapBody(any, out);
  made->Release();
  return code;
}

long CModeler::GetFacesBetweenBodies(const boost::shared_ptr<IZNQTopolBody>& a, const boost::shared_ptr<IZNQTopolBody>& b,
                                     FaceList& facesA, FaceList& facesB, bool& flag) {
  IBody2* ha = HostBodyOf(a);
  IBody2* hb = HostBodyOf(b);
  if (!ha || !hb) return 11;
  long c1 = 0, c2 = 0, c3 = 0;
  VARIANT_BOOL found = VARIANT_FALSE;
  // The first of two calls: it supplies the counts, which size the arrays that
  // IGetFacesBetweenBodiesResult fills.
  Object()->IGetFacesBetweenBodies(1, &ha, 1, &hb, 6, &c1, &c2, &c3, &found);
  if (found) {
    // Counts come from the host: never negative, and the arrays are as long as they say.
    std::vector<IFace2*> f1(static_cast<std::size_t>(std::max(0L, c1)), nullptr),
        f2(static_cast<std::size_t>(std::max(0L, c2)), nullptr), f3(static_cast<std::size_t>(std::max(0L, c3)), nullptr);
    Object()->IGetFacesBetweenBodiesResult(f1.empty() ? nullptr : f1.data(), f2.empty() ? nullptr : f2.data(),
                                           f3.empty() ? nullptr : f3.data(), &found);
    facesA.reserve(f1.size());
    // Faces that cannot be wrapped are left out, so facesA may be shorter than the host's count.
    // Both lists are appended to, not cleared.
    for (IFace2* f : f1) {
      boost::shared_ptr<IZNQTopolFace> w;
      if (f && WrapFace(boost::any(f), a, w) == 0 && w) facesA.push_back(w);
    }
    for (IFace2* f : f2) {
      boost::shared_ptr<IZNQTopolFace> w;
      if (f && WrapFace(boost::any(f), b, w) == 0 && w) facesB.push_back(w);
    }
    // The faces in f3 go to neither output list but are released with the rest. This has to follow
    // the wrapping loops, which still use the raw pointers.
    for (auto* list : {&f1, &f2, &f3})
      for (IFace2* f : *list)
        if (f) f->Release();
  }
  flag = true;
  return 0;
}

long CModeler::ForwardKernelOperation(double a, double b, int c, int d, int e, int f) {
  auto m = KernelModeler();
  return m ? m->ForwardKernelOperation(a, b, c, d, e, f) : 3;
}

long CModeler::ForwardKernelQuery(int a, int b, int c, int d) {
  auto m = KernelModeler();
  // With no modeller the answer is 0, whereas ForwardKernelOperation answers 3.
  return m ? m->ForwardKernelQuery(a, b, c, d) : 0;
}

long CModeler::CreateBodyThroughKernel(const boost::shared_ptr<IZNQTopolBody>& body, int a, int b, double c, double d,
                                       boost::shared_ptr<IZNQTopolBody>& out) {
  if (!body) return 11;
  auto given = QueryZNQInterface<IJQBody>(body);
  boost::shared_ptr<IZNQTopolBody> working;
  if (given) {
    working = body;
  } else {
    boost::any disp;
    body->GetHostDispatch(disp);
    IDispatch* const* d0 = boost::any_cast<IDispatch*>(&disp);
    _com_ptr_t<IBody2> host(d0 ? *d0 : nullptr);
    auto k = FindKernelBody(host, true);
    if (k) working = QueryZNQInterface<IZNQTopolBody>(static_cast<IZNQUnknown&>(*k));
  }
  if (!working) return 11;
  auto m = KernelModeler();
  if (!m) return 3;
  const long code = m->CreateBodyThroughKernel(working, a, b, c, d, out);
  // A zero code with an empty out is passed on unchanged, so callers must test out as well as the
  // code.
  if (code != 0 || !out) return code;
  // For a body that arrived as a host body, the modeller's result is returned as it is. Only a
  // body given as a kernel body goes on to be rebuilt in the host.
  if (!given) return 0;
  // A kernel body: moved into the host through a box intersected with it.
  boost::shared_ptr<IJQBody> kernelResult = QueryZNQInterface<IJQBody>(out);
  out.reset();  // on any failure below the caller gets no body rather than the kernel's
  boost::shared_ptr<IZNQTopolBody> made = BodyFromKernel(State().application, kernelResult);
  if (!made) return 3;
  FaceList newFaces;
  made->GetFaces(newFaces);
  auto k = FindKernelBody(HostBodyOf(made), true);
  if (k) {
    JQFaceList kernelFaces = k->Faces();
    // Faces are paired by position, so tags are copied only when both lists have the same length.
    // Otherwise the new body is still returned with 0, just without these tags. Only the first tag
    // of a kernel face is carried over.
    if (kernelFaces.size() == newFaces.size())
      for (std::size_t i = 0; i < kernelFaces.size(); ++i) {
        auto kf = QueryZNQInterface<IZNQTopolFace>(static_cast<IZNQUnknown&>(*kernelFaces[i]));
        znq_shared_array<int> tags;
        if (kf && kf->GetTags(tags) == 0 && !tags.empty()) newFaces[i]->SetTag(tags[0]);
      }
  }
  out = made;
  return 0;
}

void CModeler::ConvertBodies(int kind, const boost::function<bool(int)>& progress, const BodyList& bodies,
                             znq_shared_array<ConvertationResult>& results) {
  if (bodies.empty()) return;
  results.resize(bodies.size());
  results.detach();
  for (std::size_t i = 0; i < results.size(); ++i) results[i].failed = false;
  struct Entry {
    bool failed = false;
    boost::shared_ptr<IZNQTopolBody> body;
  };
  std::vector<boost::shared_ptr<IJQBody>> kernelOf(bodies.size());
  // Keyed by kernel body, so inputs that share one are converted and counted once. The last such
  // input supplies the entry's starting body.
  std::map<boost::shared_ptr<IJQBody>, Entry> entries;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    if (!bodies[i]) continue;
    boost::any host;
    bodies[i]->GetHostObject(host);
    IBody2* const* h = boost::any_cast<IBody2*>(&host);
    if (!h || !*h) continue;
    kernelOf[i] = FindKernelBody(*h, false);
    if (kernelOf[i]) entries[kernelOf[i]].body = bodies[i];
  }
  if (entries.empty()) return;  // nothing to convert, and no step to divide by
  const double step = 100.0 / static_cast<double>(entries.size());
  int done = 0;
  for (auto& [kernel, entry] : entries) {
    // A true answer from progress stops the work, and results then keep their size but receive no
    // bodies. With four entries step is 25, so the calls report 0, 25, 25, 50, 50, 75, 75, 100
    // when each entry succeeds.
    if (progress && progress(static_cast<int>(step * done))) return;
    auto partition = ZNQ_JQTopolObjects::CreateForeignPartition();
    if (!partition) return;
    if (kind == 1) {
      boost::shared_ptr<IZNQTopolBody> converted;
      if (!ZNQ_JQTopolObjects::ConvertForeign(partition, kernel, converted) || !converted) {
        // The entry keeps its input body, so a failed result carries the unconverted body together
        // with the flag.
        entry.failed = true;
        continue;
      }
      entry.body = converted;
    }
    if (progress) {
      ++done;
      if (progress(static_cast<int>(step * done))) return;
    }
  }
  // Entries are spread back to the input positions, so duplicates receive the same body and flag.
  // Inputs without a kernel body are passed over, with failed still false.
  for (std::size_t i = 0; i < bodies.size(); ++i)
    if (kernelOf[i]) {
      const Entry& e = entries[kernelOf[i]];
      results[i].body = e.body;
      results[i].failed = e.failed;
    }
}

boost::shared_ptr<IZNQTopolBody> CModeler::CreateBodyFromBodiesInKernel(const BodyList& bodies, int a, int b, int c) {
  if (bodies.empty()) return {};
  JQBodyList kernels;
  for (const auto& body : bodies) {
    auto k = FindKernelBody(HostBodyOf(body), true);
    // One body without a kernel counterpart abandons the whole operation; no partial set reaches
    // the kernel.
    if (!k) return {};
    kernels.push_back(k);
  }
  auto jq = KernelJQModeler(KernelModeler());
  if (!jq) return {};
  auto made = jq->BodiesOperation(kernels, a, b, c);
  return made ? QueryZNQInterface<IZNQTopolBody>(*made) : nullptr;
}

long CModeler::ForwardBodyToKernel(const boost::shared_ptr<IZNQTopolBody>& body, int a, int b) {
  if (!body) return 0;
  boost::shared_ptr<IZNQTopolBody> working = body;
  // A body that already answers for the kernel interface goes on directly; another is replaced by
  // its counterpart. As in ForwardKernelQuery, 0 also stands for nothing having been forwarded.
  if (!QueryZNQInterface<IJQBody>(body)) {
    auto k = FindKernelBody(HostBodyOf(body), true);
    if (!k) return 0;
    working = QueryZNQInterface<IZNQTopolBody>(static_cast<IZNQUnknown&>(*k));
  }
  auto m = KernelModeler();
  return m && working ? m->ForwardBodyToKernel(working, a, b) : 0;
}

long CModeler::CreateCurvesFromBodiesInKernel(const BodyList& bodies, int a,
                                              znq_shared_array<boost::shared_ptr<IZNQTopolCurve>>& curves, int b) {
  if (bodies.empty()) return 11;
  JQBodyList kernels;
  for (const auto& body : bodies) {
    auto k = FindKernelBody(HostBodyOf(body), true);
    if (!k) return 3;
    kernels.push_back(k);
  }
  auto jq = KernelJQModeler(KernelModeler());
  if (!jq) return 3;
  znq_shared_array<boost::shared_ptr<IZNQUnknown>> objects;
  if (jq->CurvesOperation(kernels, a, objects, b) != 0 || objects.empty()) return 15;
  curves.reserve(objects.size());
  for (const auto& o : objects)
    if (o)
      if (auto c = QueryZNQInterface<IZNQTopolCurve>(*o)) curves.push_back(c);
  return 0;
}

}  // namespace brepsa
