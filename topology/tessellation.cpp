// CTesselation: a host tessellation with its welded points.
#include <vector>

#include "topology/adapters.h"
#include "topology/internal.h"

namespace brepsa {

long CTesselation::QueryInterface(boost::any& request) { return Answer<IZNQTopolTesselation, IZNQUnknown>(request); }

// Kept in the caller's order and read by the next Tessellate; points that are already welded do
// not change.
void CTesselation::SetBox(const double box[6]) {
  SectionLock lock;
  for (int i = 0; i < 6; ++i) box_[i] = box[i];
}

// Sets the host's options, has it build the mesh, then welds vertices that coincide into shared
// points for the point queries. An answer of 15 leaves done false and keeps points_, index_ and
// ready_ from an earlier run.
long CTesselation::Tessellate(bool& done) {
  SectionLock lock;
  done = false;
  if (!CheckHostCall(Object()->put_NeedFaceFacetMap(1), "Object ( )->put_NeedFaceFacetMap(TRUE)")) return 15;
  if (!CheckHostCall(Object()->put_NeedVertexParams(1), "Object ( )->put_NeedVertexParams(TRUE)")) return 15;
  if (!CheckHostCall(Object()->put_MatchType(0), "Object ( )->put_MatchType(qovTesselationMatchFacetTopology)"))
    return 15;
  VARIANT_BOOL ret = 0;
  try {
    if (!CheckHostCall(Object()->Tessellate(&ret), "Object ( )->Tessellate ( &ret )") || !ret) return 15;
  } catch (...) {
    return 15;
  }
  // Welding, inside the section: the point queries below read what it writes.
  int n = 0;
  // GetVertexCount takes a SectionLock again on this thread, so the section has to stay
  // re-entrant.
  if (GetVertexCount(n) == 0 && n >= 1) {
    znq_shared_array<CVector3> vertices(static_cast<std::size_t>(n));
    for (int id = 0; id < n; ++id)
      CheckHostCall(Object()->IGetVertexPoint(id, vertices.at(static_cast<std::size_t>(id)).v),
                    "Object()->IGetVertexPoint(vertexId, vertices.at(vertexId).v)");
    // The stored box has three values for one corner and then three for the other, while the weld
    // is given pairs per axis: {0, 0, 3, 2, 4, 8} becomes {0, 2, 0, 4, 3, 8}.
    const double box[6] = {box_[0], box_[3], box_[1], box_[4], box_[2], box_[5]};
    znq_shared_array<CVector3> points;
    znq_shared_array<std::uint64_t> index;
    // Results go to locals first, so an exception inside the weld leaves the members of the
    // previous run whole.
    WeldVerticesToPoints(vertices, box, 0.0000000001, points, index);
    points_ = points;
    index_ = index;
  }
  ready_ = true;
  done = true;
  return 0;
}

long CTesselation::GetVertexCount(int& count) {
  SectionLock lock;
  long n = 0;
  if (!CheckHostCall(Object()->GetVertexCount(&n), "Object ( )->GetVertexCount ( &count )")) return 15;
  count = static_cast<int>(n);
  return 0;
}

// Answers 3 when the face gives no host face, and 15 when the host refuses or counts fewer than
// one facet. A null facets asks for the count alone.
long CTesselation::GetFaceFacets(boost::shared_ptr<IZNQTopolFace>& face, int& count, znq_shared_array<int>* facets) {
  SectionLock lock;
  boost::any host;
  if (!face || face->GetHostObject(host) != 0 || host.empty()) return 3;
  IFace2* const* raw = boost::any_cast<IFace2*>(&host);
  if (!raw || !*raw) return 3;
  _com_ptr_t<IFace2> spFace(*raw);
  long n = 0;
  const bool ok = CheckHostCall(Object()->IGetFaceFacetsCount2(spFace, &n), "Object ( )->IGetFaceFacetsCount2 ( spFace ,&count )");
  if (!ok) return 15;
  count = static_cast<int>(n);
  if (count < 1) return 15;
  if (!facets) return 0;
  // The host writes long values, which are wider than int on 64-bit Linux, so it cannot fill the
  // int array directly.
  std::vector<long> ids(static_cast<std::size_t>(count), 0);
  if (!CheckHostCall(Object()->IGetFaceFacets2(spFace, ids.data()), "Object ( )->IGetFaceFacets2 ( spFace , &pIDs->at ( 0 ) )"))
    return 15;
  facets->assign(ids.begin(), ids.end());
  return 0;
}

long CTesselation::GetFacetCount(int& count) {
  SectionLock lock;
  long n = 0;
  if (!CheckHostCall(Object()->GetFacetCount(&n), "Object ( )->GetFacetCount ( &count )")) return 15;
  count = static_cast<int>(n);
  return 0;
}

// Works in the two steps of GetFaceFacets: the count first, then the ids if fins is given.
long CTesselation::GetFacetFins(int facet, int& count, znq_shared_array<int>* fins) {
  SectionLock lock;
  long n = 0;
  if (!CheckHostCall(Object()->IGetFacetFinsCount(facet, &n), "Object ( )->IGetFacetFinsCount ( facetID ,&count )"))
    return 15;
  count = static_cast<int>(n);
  if (count < 1) return 15;
  if (!fins) return 0;
  std::vector<long> ids(static_cast<std::size_t>(count), 0);
  if (!CheckHostCall(Object()->IGetFacetFins(facet, ids.data()), "Object ( )->IGetFacetFins ( facetID, pIDs->c_array ( ) )"))
    return 15;
  fins->assign(ids.begin(), ids.end());
  return 0;
}

long CTesselation::GetFinVertices(int fin, int& first, int& second) {
  SectionLock lock;
  long v[2] = {0, 0};
  if (!CheckHostCall(Object()->IGetFinVertices(fin, v), "Object ( )->IGetFinVertices ( finID ,vertexID )")) return 15;
  first = static_cast<int>(v[0]);
  second = static_cast<int>(v[1]);
  return 0;
}

long CTesselation::GetVertexNormal(int vertex, double normal[3]) {
  SectionLock lock;
  return CheckHostCall(Object()->IGetVertexNormal(vertex, normal), "Object ( )->IGetVertexNormal (vertexID ,normal._data )")
             ? 0
             : 15;
}

// The point queries hold the section too: a Tessellate of the same tessellation on another
// thread rewrites the arrays they read.
long CTesselation::GetVertexPoint(int vertex, CVector3& point) {
  // Goes from vertex to point through the weld's index: if index_[5] is 2, vertex 5 lies at
  // points_[2]. Answers 12 before a finished Tessellate, 11 for a vertex out of range and 3 for an
  // index entry past the points.
  SectionLock lock;
  if (!ready_) return 12;
  if (vertex < 0 || static_cast<std::size_t>(vertex) >= index_.size()) return 11;
  const std::uint64_t at = index_[static_cast<std::size_t>(vertex)];
  if (at >= points_.size()) return 3;
  point = points_[at];
  return 0;
}

long CTesselation::GetPointCount(int& count) {
  SectionLock lock;
  if (!ready_) return 12;
  count = static_cast<int>(points_.size());
  return 0;
}

// The position counts welded points, not host vertices; GetVertexPointIndex turns one into the
// other.
long CTesselation::GetPoint(int position, CVector3& point) {
  SectionLock lock;
  if (!ready_) return 12;
  if (position < 0 || static_cast<std::size_t>(position) >= points_.size()) return 11;
  point = points_[static_cast<std::size_t>(position)];
  return 0;
}

// Vertices welded together get the same position, so comparing positions tells whether two facets
// share a point. The low 32 bits of the entry are the position.
long CTesselation::GetVertexPointIndex(int vertex, int& position) {
  SectionLock lock;
  if (!ready_) return 12;
  if (vertex < 0 || static_cast<std::size_t>(vertex) >= index_.size()) return 11;
  position = static_cast<int>(index_[static_cast<std::size_t>(vertex)] & 0xFFFFFFFFu);
  return 0;
}

long CTesselation::SetSurfacePlaneTolerance(double& tolerance) {
  SectionLock lock;
  return CheckHostCall(Object()->put_SurfacePlaneTolerance(tolerance), "Object ( )->put_SurfacePlaneTolerance ( tol )")
             ? 0
             : 15;
}

long CTesselation::SetCurveChordTolerance(double& tolerance) {
  SectionLock lock;
  return CheckHostCall(Object()->put_CurveChordTolerance(tolerance), "Object ( )->put_CurveChordTolerance ( tol )") ? 0
                                                                                                                    : 15;
}

long CTesselation::SetNeedVertexNormal(bool need) {
  return CheckHostCall(Object()->put_NeedVertexNormal(need ? 1 : 0), "Object ( )->put_NeedVertexNormal( bNeed)") ? 0 : 15;
}

}  // namespace brepsa
