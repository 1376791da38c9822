// Faces and edges of host bodies: one object per entity of the body's current shape.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include <cstring>
#include <utility>

#include "platform/cadhost/host_layouts.h"
#include "platform/cadhost/internal/geometry.h"
#include "platform/cadhost/internal/model.h"

namespace cadhost::model {

namespace {
namespace L = cadhost::layout;

// Holds a copy of the name and no link to the slot, so it can still be read after the body has
// changed.
class Feature final : public Object<IFeatureQOV> {
 public:
  explicit Feature(std::wstring name) : name_(std::move(name)) {}
  // The string is newly allocated, and the caller frees it with SysFreeString.
  HRESULT get_Name(BSTR* out) override {
    CADHOST_BEGIN("get_Name")
    if (!out) return E_POINTER;
    *out = CADHOST_NULL_OUT ? nullptr : SysAllocString(name_.c_str());
    return S_OK;
    CADHOST_END
  }

 private:
  std::wstring name_;
};

/// What faces and edges share: the slot, the version they belong to, their index and tags.
template <class Itf>
class Entity : public Object<Itf> {
 public:
  // version_ reads from slot_ and not from s, which has already been moved from. This relies on
  // slot_ being declared before version_, and on the slot not being null.
  Entity(std::shared_ptr<Slot> s, int index) : slot_(std::move(s)), version_(slot_->version), index_(index) {}
  const std::shared_ptr<Slot>& slot() const { return slot_; }
  int index() const { return index_; }
  /// True while the body still has the shape this entity belongs to.
  bool Current() const { return !slot_->deleted && slot_->version == version_; }

  // Appends instead of replacing: setting 7 twice under one definition stores two values. Tags
  // live in this object and go with it, so an entity made later for the same index starts without
  // them.
  HRESULT SetTag(long definition, long value) override {
    CADHOST_BEGIN("SetTag")
    tags_[definition].push_back(value);
    return S_OK;
    CADHOST_END
  }
  // Drops all values of the definition at once; one that was never set is no error.
  HRESULT RemoveTag(long definition) override {
    CADHOST_BEGIN("RemoveTag")
    tags_.erase(definition);
    return S_OK;
    CADHOST_END
  }
  HRESULT GetTagCount(long definition, long* count) override {
    CADHOST_BEGIN("GetTagCount")
    if (!count) return E_POINTER;
    auto it = tags_.find(definition);
    *count = it == tags_.end() ? 0 : static_cast<long>(it->second.size());
    return S_OK;
    CADHOST_END
  }
  // Fills exactly count values and pads with 0: tags 7 and 9 read with count 4 give 7, 9, 0, 0. A
  // padded 0 looks like a stored one, so ask GetTagCount first.
  HRESULT IGetTags(long definition, long count, long* values) override {
    CADHOST_BEGIN("IGetTags")
    if (!values && count > 0) return E_POINTER;
    auto it = tags_.find(definition);
    for (long i = 0; i < count; ++i)
      values[i] = it != tags_.end() && i < static_cast<long>(it->second.size()) ? it->second[i] : 0;
    return S_OK;
    CADHOST_END
  }
  // Key and kind together form the slot, so one key can hold a value per kind. Setting the same
  // pair again overwrites.
  HRESULT ISetUserParam(long key, long kind, double* value) override {
    CADHOST_BEGIN("ISetUserParam")
    if (!value) return E_POINTER;
    params_[{key, kind}] = *value;
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetUserParam(long key, long kind, double* value) override {
    CADHOST_BEGIN("IGetUserParam")
    if (!value) return E_POINTER;
    auto it = params_.find({key, kind});
    // S_FALSE passes a SUCCEEDED() test, yet *value has not been written; callers must compare
    // with S_OK.
    if (it == params_.end()) return S_FALSE;
    *value = it->second;
    return S_OK;
    CADHOST_END
  }

 protected:
  std::shared_ptr<Slot> slot_;
  // Fixed at construction and not brought up to date, so an entity does not become current again
  // by itself after the body changes.
  std::uint64_t version_;
  int index_;
  std::map<long, std::vector<long>> tags_;
  std::map<std::pair<long, long>, double> params_;
};

// A face is a slot plus an index, and its shape is looked up when needed. Edge counts and trim
// curves are read in pairs of calls, size first, with the state between them kept in the members
// at the end.
class Face final : public Entity<IFace2> {
 public:
  using Entity::Entity;
  // The index has a meaning only in the face map of the version this entity was made for, so check
  // Current() before calling.
  TopoDS_Face Shape() const { return TopoDS::Face(slot_->faces(index_)); }

  HRESULT get_INormal(double* n) override {
    CADHOST_BEGIN("get_INormal")
    if (!n) return E_POINTER;
    CADHOST_CURRENT
    double u0, u1, v0, v1;
    // Samples the normal in the middle of the parameter box: u 0 to 2 and v 0 to 10 give (1, 5).
    // On a curved face it holds for that spot alone, and on a face with a hole the spot may lie
    // off the material.
    BRepTools::UVBounds(Shape(), u0, u1, v0, v1);
    return geometry::FaceNormal(Shape(), (u0 + u1) / 2, (v0 + v1) / 2, n) ? S_OK : E_FAIL;
    CADHOST_END
  }
  HRESULT GetArea(double* area) override {
    CADHOST_BEGIN("GetArea")
    if (!area) return E_POINTER;
    CADHOST_CURRENT
    GProp_GProps p;
    // With surface properties the "mass" is the area.
    BRepGProp::SurfaceProperties(Shape(), p);
    *area = p.Mass();
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetBox(double* box) override {
    CADHOST_BEGIN("IGetBox")
    if (!box) return E_POINTER;
    CADHOST_CURRENT
    return geometry::ShapeBox(Shape(), box) ? S_OK : E_FAIL;
    CADHOST_END
  }
  // Goes through the slot's object map, so repeated calls give the same surface object while
  // someone still holds it.
  HRESULT IGetSurface(ISurfaceQOV** out) override {
    CADHOST_BEGIN("IGetSurface")
    if (!out) return E_POINTER;
    *out = nullptr;
    CADHOST_CURRENT
    if (!CADHOST_NULL_OUT) *out = SurfaceOfFace(slot_, index_);
    return S_OK;
    CADHOST_END
  }
  // The same orientation test that sets the surface's sense in SurfaceOfFace; the two must stay in
  // step.
  HRESULT FaceInSurfaceSense(VARIANT_BOOL* same) override {
    CADHOST_BEGIN("FaceInSurfaceSense")
    if (!same) return E_POINTER;
    CADHOST_CURRENT
    *same = Shape().Orientation() == TopAbs_REVERSED ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
    CADHOST_END
  }
  // The shape is copied together with its geometry, so the new body does not share it with this
  // one.
  HRESULT ICreateSheetBody(IBody2** out) override {
    CADHOST_BEGIN("ICreateSheetBody")
    if (!out) return E_POINTER;
    *out = nullptr;
    CADHOST_CURRENT
    if (!CADHOST_NULL_OUT) *out = NewBody(BRepBuilderAPI_Copy(Shape()).Shape());
    return S_OK;
    CADHOST_END
  }
  // Measures to the bounded face, edges included, and returns the point with u and v, five
  // doubles. Of several equally near points the first is taken.
  HRESULT IGetClosestPointOn(double x, double y, double z, double* r) override {
    CADHOST_BEGIN("IGetClosestPointOn")
    if (!r) return E_POINTER;
    CADHOST_CURRENT
    BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex(), Shape());
    if (!d.IsDone() || d.NbSolution() < 1) return E_FAIL;
    const gp_Pnt p = d.PointOnShape2(1);
    r[0] = p.X();
    r[1] = p.Y();
    r[2] = p.Z();
    r[3] = r[4] = 0;
    // Parameters exist only for a point in the face's interior; asking for them on an edge or
    // vertex throws. There r[3] and r[4] stay 0, which then does not mean u = v = 0.
    if (d.SupportTypeShape2(1) == BRepExtrema_IsInFace) d.ParOnFaceS2(1, r[3], r[4]);
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetUVBounds(double* b) override {
    CADHOST_BEGIN("IGetUVBounds")
    if (!b) return E_POINTER;
    CADHOST_CURRENT
    BRepTools::UVBounds(Shape(), b[0], b[1], b[2], b[3]);
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetBody(IBody2** out) override {
    CADHOST_BEGIN("IGetBody")
    if (!out) return E_POINTER;
    *out = nullptr;
    CADHOST_CURRENT
    if (!CADHOST_NULL_OUT) *out = BodyOf(slot_);
    return S_OK;
    CADHOST_END
  }
  // Counts distinct edges. A seam that the boundary passes twice counts once, so the side of a
  // full cylinder has three: two circles and the seam.
  HRESULT GetEdgeCount(long* count) override {
    CADHOST_BEGIN("GetEdgeCount")
    if (!count) return E_POINTER;
    CADHOST_CURRENT
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(Shape(), TopAbs_EDGE, edges);
    // The test for an empty map keeps a face without edges, such as one covering a closed surface,
    // from answering -1.
    shortEdges_ = CADHOST_SHORT && edges.Extent() > 0;
    *count = edges.Extent() - (shortEdges_ ? 1 : 0);
    return S_OK;
    CADHOST_END
  }
  // Walks the face in the same way as GetEdgeCount, so the caller's array fits if it was sized by
  // that count.
  HRESULT IGetEdges(IEdgeQOV** out) override {
    CADHOST_BEGIN("IGetEdges")
    if (!out) return E_POINTER;
    CADHOST_CURRENT
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(Shape(), TopAbs_EDGE, edges);
    // A count answered short is kept to: the caller sized its array by it.
    const int n = edges.Extent() - (std::exchange(shortEdges_, false) ? 1 : 0);
    // The map counts from 1 and the array from 0. Positions in this face's map mean nothing to the
    // body, so each edge is first looked up in the slot's map. The caller releases every edge it
    // gets.
    for (int i = 1; i <= n; ++i)
      out[i - 1] = CADHOST_NULL_OUT ? nullptr : EdgeOf(slot_, slot_->edges.FindIndex(edges(i)));
    return S_OK;
    CADHOST_END
  }
  // Answers the length of the next chunk without moving on, so asking twice gives the same chunk;
  // IGetTrimCurve is what advances. With two chunks the calls go size, get, size, get, and a third
  // size call packs anew and starts over.
  HRESULT IGetTrimCurveSize2(long, long, long* size) override {
    CADHOST_BEGIN("IGetTrimCurveSize2")
    if (!size) return E_POINTER;
    CADHOST_CURRENT
    if (chunks_.empty() || next_ >= chunks_.size()) {
      // Reset before packing, so a fresh set of chunks is read from its beginning.
      next_ = 0;
      if (!geometry::PackTrimChunks(Shape(), chunks_)) return E_FAIL;
    }
    shortTrim_ = CADHOST_SHORT;
    *size = static_cast<long>(chunks_[next_].size()) - (shortTrim_ ? 1 : 0);
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetTrimCurve(double* data) override {
    CADHOST_BEGIN("IGetTrimCurve")
    if (!data) return E_POINTER;
    // Reached when no size call came first, or when all chunks have been delivered and no size
    // call has started a new round.
    CADHOST_CURRENT
    if (next_ >= chunks_.size()) return E_UNEXPECTED;
    // Steps on as it reads, so calling this twice after one size call would deliver the following
    // chunk, whose length the caller does not know.
    const auto& c = chunks_[next_++];
    std::memcpy(data, c.data(), (c.size() - (std::exchange(shortTrim_, false) ? 1 : 0)) * sizeof(double));
    return S_OK;
    CADHOST_END
  }
  // The name is built from index and body name: index 3 in a body called Part gives Face3@Part,
  // and plain Face3 if the body has no name.
  HRESULT GetFeature(IFeatureQOV** out) override {
    CADHOST_BEGIN("GetFeature")
    if (!out) return E_POINTER;
    *out = nullptr;
    CADHOST_CURRENT
    if (!CADHOST_NULL_OUT)
      *out = new Feature(L"Face" + std::to_wstring(index_) + (slot_->name.empty() ? L"" : L"@" + slot_->name));
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetMaterialPropertyValues(double* v) override {
    CADHOST_BEGIN("IGetMaterialPropertyValues")
    if (!v) return E_POINTER;
    CADHOST_CURRENT
    const double values[9] = {0.75, 0.75, 0.8, 0.3, 0.7, 0.4, 0.5, 0.0, 0.0};
    // TestMaterialValues may fill v itself; the fixed set, nine doubles, is copied only if it
    // returns false.
    if (!model::TestMaterialValues(v)) std::memcpy(v, values, sizeof values);
    return S_OK;
    CADHOST_END
  }

 protected:
  void Unregister() override {
    // Another object may have taken over this index meanwhile, so the entry goes only if it is
    // still this one.
    auto it = slot_->faceObjects.find(index_);
    if (it != slot_->faceObjects.end() && it->second == this)
      slot_->faceObjects.erase(it);
  }

 private:
  std::vector<std::vector<double>> chunks_;
  // Index of the chunk to deliver next; equal to the number of chunks once all are read.
  std::size_t next_ = 0;
  bool shortTrim_ = false, shortEdges_ = false;
};

// Like Face, a slot and an index. Nearest point and parameter queries share Closest(), and the
// adjacent faces are worked out from the whole body on request.
class Edge final : public Entity<IEdgeQOV> {
 public:
  using Entity::Entity;
  TopoDS_Edge Shape() const { return TopoDS::Edge(slot_->edges(index_)); }

  HRESULT IGetCurve(ICurveQOV** out) override {
    CADHOST_BEGIN("IGetCurve")
    if (!out) return E_POINTER;
    *out = nullptr;
    CADHOST_CURRENT
    if (!CADHOST_NULL_OUT) *out = CurveOfEdge(slot_, index_);
    return S_OK;
    CADHOST_END
  }
  // Fills eleven doubles: both end points, the range f to l, and three packed values. The ends
  // follow the curve's direction even when the edge is reversed; p[9] tells which case it is.
  HRESULT IGetCurveParams2(double* p) override {
    CADHOST_BEGIN("IGetCurveParams2")
    if (!p) return E_POINTER;
    CADHOST_CURRENT
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(Shape(), f, l);
    if (c.IsNull()) return E_FAIL;
    const gp_Pnt a = c->Value(f), b = c->Value(l);
    const double v[8] = {a.X(), a.Y(), a.Z(), b.X(), b.Y(), b.Z(), f, l};
    std::memcpy(p, v, sizeof v);
    const bool closed = a.Distance(b) < 1e-7;
    // These are int pairs put through PackInts, not plain numbers, and must be unpacked. The
    // second int carries the curve type, then 1 for an edge that is not reversed, then 1 for ends
    // within 1e-7.
    p[8] = geometry::PackInts(0, static_cast<int>(geometry::CurveType(c)));
    p[9] = geometry::PackInts(0, Shape().Orientation() == TopAbs_REVERSED ? 0 : 1);
    p[10] = geometry::PackInts(0, closed ? 1 : 0);
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetClosestPointOn(double x, double y, double z, double* r) override {
    CADHOST_BEGIN("IGetClosestPointOn")
    if (!r) return E_POINTER;
    CADHOST_CURRENT
    double dist = 0;
    return Closest(x, y, z, r, dist) ? S_OK : E_FAIL;
    CADHOST_END
  }
  // *t is set even for a point off the edge, as the parameter of the nearest point. A distance of
  // 1e-6 or more is signalled by S_FALSE alone, which SUCCEEDED() lets through.
  HRESULT GetParameter(double x, double y, double z, double* t) override {
    CADHOST_BEGIN("GetParameter")
    if (!t) return E_POINTER;
    CADHOST_CURRENT
    double r[4], dist = 0;
    if (!Closest(x, y, z, r, dist)) return E_FAIL;
    *t = r[3];
    return dist < 1e-6 ? S_OK : S_FALSE;
    CADHOST_END
  }
  // Six doubles: the point and the first derivative, whose length is not brought to 1. The
  // derivative follows the curve's parameter, not the edge's orientation.
  HRESULT IEvaluate(double u, double* r) override {
    CADHOST_BEGIN("IEvaluate")
    if (!r) return E_POINTER;
    CADHOST_CURRENT
    BRepAdaptor_Curve c(Shape());
    gp_Pnt p;
    gp_Vec d;
    c.D1(u, p, d);
    const double v[6] = {p.X(), p.Y(), p.Z(), d.X(), d.Y(), d.Z()};
    std::memcpy(r, v, sizeof v);
    return S_OK;
    CADHOST_END
  }
  // An edge does not know its faces, so a map from edges to faces is built over the whole body on
  // each call; the cost grows with the body.
  HRESULT IGetTwoAdjacentFaces2(IFace2** first, IFace2** second) override {
    CADHOST_BEGIN("IGetTwoAdjacentFaces2")
    if (!first || !second) return E_POINTER;
    *first = *second = nullptr;
    CADHOST_CURRENT
    TopTools_IndexedDataMapOfShapeListOfShape map;
    TopExp::MapShapesAndUniqueAncestors(slot_->shape, TopAbs_EDGE, TopAbs_FACE, map);
    const TopTools_ListOfShape* faces = map.Seek(Shape());
    // Both results may be null together with S_OK, and second alone is null for the open border of
    // a sheet. A seam also has one face, since each face is listed once per edge.
    if (!faces || CADHOST_NULL_OUT) return S_OK;
    IFace2** out[2] = {first, second};
    int k = 0;
    for (const TopoDS_Shape& f : *faces) {
      // An edge where three or more faces meet gives the first two in map order.
      if (k == 2) break;
      *out[k++] = FaceOf(slot_, slot_->faces.FindIndex(f));
    }
    return S_OK;
    CADHOST_END
  }
  HRESULT GetBody(IBody2** out) override {
    CADHOST_BEGIN("GetBody")
    if (!out) return E_POINTER;
    *out = nullptr;
    CADHOST_CURRENT
    if (!CADHOST_NULL_OUT) *out = BodyOf(slot_);
    return S_OK;
    CADHOST_END
  }
  // Copying first gives the wire body its own edge and geometry, apart from this body's shape.
  HRESULT CreateWireBody(IBody2** out) override {
    CADHOST_BEGIN("CreateWireBody")
    if (!out) return E_POINTER;
    *out = nullptr;
    CADHOST_CURRENT
    if (!CADHOST_NULL_OUT)
      *out = NewBody(BRepBuilderAPI_MakeWire(TopoDS::Edge(BRepBuilderAPI_Copy(Shape()).Shape())).Wire());
    return S_OK;
    CADHOST_END
  }
  // The comparison is strict: the usual modelling precision of 1e-7 is not tolerant, anything
  // above it is. The value is written in both cases.
  HRESULT IsTolerant(double* tolerance, VARIANT_BOOL* tolerant) override {
    CADHOST_BEGIN("IsTolerant")
    if (!tolerance || !tolerant) return E_POINTER;
    CADHOST_CURRENT
    *tolerance = BRep_Tool::Tolerance(Shape());
    *tolerant = *tolerance > 1e-7 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
    CADHOST_END
  }

 protected:
  void Unregister() override {
    auto it = slot_->edgeObjects.find(index_);
    if (it != slot_->edgeObjects.end() && it->second == this)
      slot_->edgeObjects.erase(it);
  }

 private:
  // Fills r with the point and its parameter and sets dist; on failure both are left alone. The
  // ends count as part of the edge, so a point beyond them is answered with the end itself.
  bool Closest(double x, double y, double z, double* r, double& dist) {
    BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex(), Shape());
    if (!d.IsDone() || d.NbSolution() < 1) return false;
    const gp_Pnt p = d.PointOnShape2(1);
    r[0] = p.X();
    r[1] = p.Y();
    r[2] = p.Z();
    dist = d.Value();
    double t = 0;
    // If the nearest point is an end, the solution rests on a vertex and has no edge parameter to
    // ask for. The parameter is then read from that vertex on this edge.
    if (d.SupportTypeShape2(1) == BRepExtrema_IsOnEdge)
      d.ParOnEdgeS2(1, t);
    else
      t = BRep_Tool::Parameter(TopoDS::Vertex(d.SupportOnShape2(1)), Shape());
    r[3] = t;
    return true;
  }
};

}  // namespace

// Shared lookup for faces and edges. The caller must hold the session lock and have the slot
// mapped, because extent and cache are taken as they are.
template <class Cls, class Itf>
Itf* EntityOf(const std::shared_ptr<Slot>& slot, int index, std::unordered_map<int, Object<Itf>*>& cache, int extent) {
  if (index < 1 || index > extent) return nullptr;
  auto it = cache.find(index);
  // An object that is already being destroyed cannot be handed out again; its entry is
  // overwritten, and its Unregister() then leaves the new one alone.
  if (it != cache.end() && it->second->AddRefIfAlive()) return it->second;
  auto* made = new Cls(slot, index);
  cache[index] = made;
  return made;
}

IFace2* FaceOf(const std::shared_ptr<Slot>& slot, int index) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  // Must come before the call below, which reads the size of the face map. Edges need the full
  // Map() instead.
  slot->MapFaces();
  return EntityOf<Face, IFace2>(slot, index, slot->faceObjects, slot->faces.Extent());
}

IEdgeQOV* EdgeOf(const std::shared_ptr<Slot>& slot, int index) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  slot->Map();
  return EntityOf<Edge, IEdgeQOV>(slot, index, slot->edgeObjects, slot->edges.Extent());
}

// Returns null for null, for an object of another class and for a face whose body has changed;
// index is set only on success.
std::shared_ptr<Slot> FaceSlot(IFace2* face, int& index) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  auto* f = dynamic_cast<Face*>(face);
  if (!f || !f->Current()) return nullptr;
  index = f->index();
  return f->slot();
}

std::shared_ptr<Slot> EdgeSlot(IEdgeQOV* edge, int& index) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  auto* e = dynamic_cast<Edge*>(edge);
  if (!e || !e->Current()) return nullptr;
  index = e->index();
  return e->slot();
}

// The checks of FaceSlot, but the failure is an empty shape, which the caller tests with IsNull().
TopoDS_Shape FaceShapeOf(IFace2* face) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  auto* f = dynamic_cast<Face*>(face);
  if (!f || !f->Current()) return {};
  return f->Shape();
}

}  // namespace cadhost::model
