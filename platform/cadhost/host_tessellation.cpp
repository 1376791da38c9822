// Host tessellations: BRepMesh facets of a body, vertices per face (facet topology), fins and
// vertex normals.
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <BRepBndLib.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS.hxx>

#include <cmath>

#include "platform/cadhost/host_layouts.h"
#include "platform/cadhost/internal/geometry.h"
#include "platform/cadhost/internal/model.h"

namespace cadhost::model {

namespace {

// Turns a slot's shape into flat arrays of vertices, normals and triangles, then answers index
// queries from them. Tessellate has to succeed first; until then the counts of vertices and facets
// return E_UNEXPECTED and the indexed getters E_INVALIDARG. Fins are not stored: their numbers are
// computed from the facet's number, so facet, fin and vertex queries share one numbering. The
// version taken at construction ties the object to one state of the shape, and Tessellate refuses
// any other.
class Tessellation final : public Object<ITessellation> {
 public:
  // slot_ is declared before version_ and so is set first; the version is read through it because
  // s has already been moved from.
  explicit Tessellation(std::shared_ptr<Slot> s) : slot_(std::move(s)), version_(slot_->version) {}

  HRESULT put_NeedFaceFacetMap(long) override { return Simple("put_NeedFaceFacetMap"); }
  HRESULT put_NeedVertexParams(long) override { return Simple("put_NeedVertexParams"); }
  HRESULT put_NeedVertexNormal(long) override { return Simple("put_NeedVertexNormal"); }
  HRESULT put_MatchType(long type) override {
    CADHOST_BEGIN("put_MatchType")
    return type == layout::kMatchFacetTopology ? S_OK : E_INVALIDARG;
    CADHOST_END
  }
  // Becomes the mesher's linear deflection. The negated test also rejects NaN.
  HRESULT put_SurfacePlaneTolerance(double t) override {
    CADHOST_BEGIN("put_SurfacePlaneTolerance")
    if (!(t > 0)) return E_INVALIDARG;
    linear_ = t;
    return S_OK;
    CADHOST_END
  }
  HRESULT put_CurveChordTolerance(double t) override {
    CADHOST_BEGIN("put_CurveChordTolerance")
    if (!(t > 0)) return E_INVALIDARG;
    angular_ = t;
    return S_OK;
    CADHOST_END
  }
  HRESULT Tessellate(VARIANT_BOOL* done) override {
    CADHOST_BEGIN("Tessellate")
    if (!done) return E_POINTER;
    *done = VARIANT_FALSE;
    if (slot_->deleted || slot_->version != version_) return E_FAIL;
    slot_->Map();
    double linear = linear_;
    if (linear <= 0) {
      Bnd_Box box;
      BRepBndLib::Add(slot_->shape, box);
      // 0.2% of the box's diagonal: a diagonal of 500 gives 1.0. The result stays local, so
      // linear_ remains 0 and the next run measures the box again.
      linear = box.IsVoid() ? 0.1 : std::sqrt(box.SquareExtent()) * 0.002;
    }
    BRepMesh_IncrementalMesh mesh(slot_->shape, linear, false, angular_, false);
    // Returns S_OK with done still false, so callers have to test both.
    if (!mesh.IsDone()) return S_OK;
    points_.clear();
    normals_.clear();
    facets_.clear();
    // Entry 0 stays empty so that the lists can be indexed by the 1-based face number.
    faceFacets_.assign(slot_->faces.Extent() + 1, {});
    for (int f = 1; f <= slot_->faces.Extent(); ++f) {
      const TopoDS_Face face = TopoDS::Face(slot_->faces(f));
      TopLoc_Location loc;
      Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
      if (tri.IsNull()) continue;
      // Each face appends its own nodes, so points on a shared edge occur once per face and keep
      // that face's normal. base turns the face's node numbers into numbers in the whole mesh.
      const int base = static_cast<int>(points_.size() / 3);
      const gp_Trsf t = loc.Transformation();
      for (int i = 1; i <= tri->NbNodes(); ++i) {
        const gp_Pnt p = tri->Node(i).Transformed(t);
        points_.insert(points_.end(), {p.X(), p.Y(), p.Z()});
        double n[3] = {0, 0, 0};
        // Without UV nodes the normal stays (0, 0, 0), which keeps normals_ in step with points_.
        if (tri->HasUVNodes()) geometry::FaceNormal(face, tri->UVNode(i).X(), tri->UVNode(i).Y(), n);
        normals_.insert(normals_.end(), {n[0], n[1], n[2]});
      }
      const bool reversed = face.Orientation() == TopAbs_REVERSED;
      for (int i = 1; i <= tri->NbTriangles(); ++i) {
        int a, b, c;
        tri->Triangle(i).Get(a, b, c);
        // The triangulation follows the surface, not the face, so a reversed face needs its
        // winding flipped. With base 10, triangle (1, 2, 3) becomes vertices 10, 12, 11.
        if (reversed) std::swap(b, c);
        faceFacets_[f].push_back(static_cast<long>(facets_.size() / 3));
        facets_.insert(facets_.end(), {base + a - 1, base + b - 1, base + c - 1});
      }
    }
    ran_ = true;
    *done = VARIANT_TRUE;
    return S_OK;
    CADHOST_END
  }
  HRESULT GetVertexCount(long* count) override {
    CADHOST_BEGIN("GetVertexCount")
    if (!count) return E_POINTER;
    if (!ran_) return E_UNEXPECTED;
    *count = static_cast<long>(points_.size() / 3) - (CADHOST_SHORT ? 1 : 0);
    return S_OK;
    CADHOST_END
  }
  HRESULT GetFacetCount(long* count) override {
    CADHOST_BEGIN("GetFacetCount")
    if (!count) return E_POINTER;
    if (!ran_) return E_UNEXPECTED;
    *count = static_cast<long>(facets_.size() / 3);
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetFacetFinsCount(long facet, long* count) override {
    CADHOST_BEGIN("IGetFacetFinsCount")
    if (!count) return E_POINTER;
    if (facet < 0 || facet >= static_cast<long>(facets_.size() / 3)) return E_INVALIDARG;
    *count = 3;
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetFacetFins(long facet, long* fins) override {
    CADHOST_BEGIN("IGetFacetFins")
    if (!fins) return E_POINTER;
    if (facet < 0 || facet >= static_cast<long>(facets_.size() / 3)) return E_INVALIDARG;
    // Facet 4 owns fins 12, 13 and 14; IGetFinVertices undoes this with fin / 3 and fin % 3.
    for (int k = 0; k < 3; ++k) fins[k] = 3 * facet + k;
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetFinVertices(long fin, long* v) override {
    CADHOST_BEGIN("IGetFinVertices")
    if (!v) return E_POINTER;
    if (fin < 0 || fin >= static_cast<long>(facets_.size())) return E_INVALIDARG;
    const long facet = fin / 3, k = fin % 3;
    v[0] = facets_[3 * facet + k];
    // The modulo closes the triangle: fin 14 is facet 4 with k = 2 and runs from entry 14 back to
    // entry 12.
    v[1] = facets_[3 * facet + (k + 1) % 3];
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetVertexNormal(long vertex, double* n) override {
    CADHOST_BEGIN("IGetVertexNormal")
    if (!n) return E_POINTER;
    if (vertex < 0 || 3 * vertex >= static_cast<long>(normals_.size())) return E_INVALIDARG;
    for (int k = 0; k < 3; ++k) n[k] = normals_[3 * vertex + k];
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetVertexPoint(long vertex, double* p) override {
    CADHOST_BEGIN("IGetVertexPoint")
    if (!p) return E_POINTER;
    if (vertex < 0 || 3 * vertex >= static_cast<long>(points_.size())) return E_INVALIDARG;
    for (int k = 0; k < 3; ++k) p[k] = points_[3 * vertex + k];
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetFaceFacetsCount2(IFace2* face, long* count) override {
    CADHOST_BEGIN("IGetFaceFacetsCount2")
    if (!face || !count) return E_POINTER;
    const int f = FaceIndex(face);
    if (f < 0) return E_INVALIDARG;
    *count = static_cast<long>(faceFacets_[f].size());
    return S_OK;
    CADHOST_END
  }
  // facets must have room for the count IGetFaceFacetsCount2 gives for the same face; no size is
  // passed in.
  HRESULT IGetFaceFacets2(IFace2* face, long* facets) override {
    CADHOST_BEGIN("IGetFaceFacets2")
    if (!face || !facets) return E_POINTER;
    const int f = FaceIndex(face);
    if (f < 0) return E_INVALIDARG;
    for (std::size_t i = 0; i < faceFacets_[f].size(); ++i) facets[i] = faceFacets_[f][i];
    return S_OK;
    CADHOST_END
  }

 private:
  // Accepts a setting without storing it; name is what the fault hook looks up.
  HRESULT Simple(const char* name) {
    CADHOST_BEGIN(name)
    return S_OK;
    CADHOST_END
  }
  // Gives -1 before a successful run, for a face of another slot and for an index beyond the faces
  // meshed, so callers can index faceFacets_ with any other result.
  int FaceIndex(IFace2* face) const {
    int index = 0;
    auto s = FaceSlot(face, index);
    if (!ran_ || s != slot_ || index < 1 || index >= static_cast<int>(faceFacets_.size())) return -1;
    return index;
  }

  std::shared_ptr<Slot> slot_;
  std::uint64_t version_;
  // A linear_ of 0 means no tolerance was set, and Tessellate derives one from the box.
  double linear_ = 0, angular_ = 0.5;
  bool ran_ = false;
  std::vector<double> points_, normals_;
  std::vector<long> facets_;
  std::vector<std::vector<long>> faceFacets_;
};

}  // namespace

ITessellation* NewTessellation(const std::shared_ptr<Slot>& slot) { return new Tessellation(slot); }

}  // namespace cadhost::model
