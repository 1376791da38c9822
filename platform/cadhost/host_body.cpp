// Host bodies over session slots: boxes, mass properties, transforms, tags, saving, booleans.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Trsf.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>

#include <cmath>
#include <sstream>

#include "platform/cadhost/host_layouts.h"
#include "platform/cadhost/internal/geometry.h"
#include "platform/cadhost/internal/model.h"
#include "platform/com/comptr.h"
#include "platform/com/stream.h"

namespace cadhost::model {

namespace {
namespace L = cadhost::layout;

// Appends and never checks for duplicates: setting 7 twice under one definition leaves two entries
// and a tag count of 2. The first value of a definition creates its list.
HRESULT TagSet(std::map<long, std::vector<long>>& tags, long def, long value) {
  tags[def].push_back(value);
  return S_OK;
}

}  // namespace

// A COM handle over a shared Slot. Shape, tags, name, attachment and placement live in the slot,
// not here, so they outlast this object for as long as something else holds the slot. The slot
// points back through a raw pointer, which BodyOf sets and Unregister clears.
class Body final : public Object<IBody2> {
 public:
  explicit Body(std::shared_ptr<Slot> s) : slot_(std::move(s)) {}
  const std::shared_ptr<Slot>& slot() const { return slot_; }

  HRESULT Copy(IBody2** out) override {
    CADHOST_BEGIN("Copy")
    if (!out) return E_POINTER;
    *out = nullptr;
    if (slot_->deleted) return E_FAIL;
    // With CADHOST_NULL_OUT true the call answers S_OK but leaves *out null, so callers must test
    // the pointer as well as the HRESULT.
    if (CADHOST_NULL_OUT) return S_OK;
    *out = NewBody(BRepBuilderAPI_Copy(slot_->shape).Shape());
    // The copy gets a slot of its own. Attachment and placement go along, so a later
    // GetBodyAttachment on the copy still relates the two; name and tags are not carried over,
    // which leaves the copy's selection id empty.
    if (auto copy = SlotOf(*out)) {
      copy->attachment = slot_->attachment;
      copy->placement = slot_->placement;
    }
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetBodyBox(double* box) override {
    CADHOST_BEGIN("IGetBodyBox")
    if (!box) return E_POINTER;
    if (slot_->deleted || slot_->shape.IsNull()) return E_FAIL;
    return geometry::ShapeBox(slot_->shape, box) ? S_OK : E_FAIL;
    CADHOST_END
  }
  HRESULT IGetMassProperties(double density, double* props) override {
    CADHOST_BEGIN("IGetMassProperties")
    if (!props) return E_POINTER;
    if (slot_->deleted || slot_->shape.IsNull()) return E_FAIL;
    return geometry::MassProperties(slot_->shape, density, props) ? S_OK : E_FAIL;
    CADHOST_END
  }
  HRESULT ISetXform(const double* m, VARIANT_BOOL* done) override {
    CADHOST_BEGIN("ISetXform")
    if (!m || !done) return E_POINTER;
    *done = VARIANT_FALSE;
    if (slot_->deleted) return E_FAIL;
    gp_Trsf t;
    // SetValues takes three rows of four numbers. The rotation comes row by row from m[0] to m[8],
    // and each row ends with its component of the translation.
    t.SetValues(m[0], m[1], m[2], m[L::kXformTranslation], m[3], m[4], m[5], m[L::kXformTranslation + 1], m[6],
                m[7], m[8], m[L::kXformTranslation + 2]);
    const double scale = m[L::kXformScale];
    // A scale of zero or less is ignored, and one within 1e-12 of 1 counts as no scaling.
    if (scale > 0 && std::abs(scale - 1.0) > 1e-12) {
      gp_Trsf s;
      s.SetScale(gp_Pnt(0, 0, 0), scale);
      // The scale applies first, about the origin, then rotation and translation. With scale 2 and
      // a shift of 5 along x, the point (1,0,0) goes to (2,0,0) and then (7,0,0); the reverse
      // order would scale the shift too and give 12.
      t = t * s;
    }
    BRepBuilderAPI_Transform transform(slot_->shape, t, true);
    // A failed transform still answers S_OK, with *done false and the slot unchanged, so callers
    // have to read *done.
    if (!transform.IsDone()) return S_OK;
    slot_->SetShape(transform.Shape());
    // The new move is multiplied on the left because it acts after the earlier ones. This keeps
    // placement equal to the total motion since the attachment was set.
    slot_->placement = t * slot_->placement;
    *done = VARIANT_TRUE;
    return S_OK;
    CADHOST_END
  }
  HRESULT GetType(long* type) override {
    CADHOST_BEGIN("GetType")
    if (!type) return E_POINTER;
    *type = geometry::BodyType(slot_->shape);
    return S_OK;
    CADHOST_END
  }
  HRESULT GetFaceCount(long* count) override { return Count("GetFaceCount", count, 0); }
  HRESULT GetEdgeCount(long* count) override { return Count("GetEdgeCount", count, 1); }
  HRESULT GetVertexCount(long* count) override { return Count("GetVertexCount", count, 2); }
  HRESULT EnumFaces(IEnumFaces2** out) override {
    CADHOST_BEGIN("EnumFaces")
    if (!out) return E_POINTER;
    *out = nullptr;
    if (slot_->deleted) return E_FAIL;
    if (CADHOST_NULL_OUT) return S_OK;
    slot_->MapFaces();
    std::vector<IFace2*> faces;
    faces.reserve(static_cast<std::size_t>(slot_->faces.Extent()));
    // The kernel's indexed maps count from 1 to Extent() inclusive.
    for (int i = 1; i <= slot_->faces.Extent(); ++i) faces.push_back(FaceOf(slot_, i));
    *out = NewFaceEnum(std::move(faces));
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetFaces(long count, IFace2** faces) override {
    CADHOST_BEGIN("IGetFaces")
    if (!faces) return E_POINTER;
    slot_->Map();
    long n = std::min<long>(count, slot_->faces.Extent());
    if (CADHOST_SHORT) --n;
    // The whole caller array is written: asking for 5 faces of a body with 3 gives three pointers
    // and two nulls. Array position i corresponds to map index i + 1.
    for (long i = 0; i < count; ++i) faces[i] = i < n && !CADHOST_NULL_OUT ? FaceOf(slot_, i + 1) : nullptr;
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetEdges(long count, IEdgeQOV** edges) override {
    CADHOST_BEGIN("IGetEdges")
    if (!edges) return E_POINTER;
    slot_->Map();
    long n = std::min<long>(count, slot_->edges.Extent());
    if (CADHOST_SHORT) --n;
    for (long i = 0; i < count; ++i) edges[i] = i < n && !CADHOST_NULL_OUT ? EdgeOf(slot_, i + 1) : nullptr;
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetFirstFace(IFace2** out) override {
    CADHOST_BEGIN("IGetFirstFace")
    if (!out) return E_POINTER;
    slot_->Map();
    *out = slot_->faces.Extent() > 0 && !CADHOST_NULL_OUT ? FaceOf(slot_, 1) : nullptr;
    return S_OK;
    CADHOST_END
  }
  HRESULT Check2(long* status) override {
    CADHOST_BEGIN("Check2")
    if (!status) return E_POINTER;
    *status = !slot_->shape.IsNull() && BRepCheck_Analyzer(slot_->shape).IsValid() ? 0 : 1;
    return S_OK;
    CADHOST_END
  }
  HRESULT SetTag(long definition, long value) override {
    CADHOST_BEGIN("SetTag")
    return TagSet(slot_->tags, definition, value);
    CADHOST_END
  }
  HRESULT RemoveTag(long definition) override {
    CADHOST_BEGIN("RemoveTag")
    slot_->tags.erase(definition);
    return S_OK;
    CADHOST_END
  }
  HRESULT GetTagCount(long definition, long* count) override {
    CADHOST_BEGIN("GetTagCount")
    if (!count) return E_POINTER;
    auto it = slot_->tags.find(definition);
    *count = it == slot_->tags.end() ? 0 : static_cast<long>(it->second.size());
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetTags(long definition, long count, long* values) override {
    CADHOST_BEGIN("IGetTags")
    if (!values && count > 0) return E_POINTER;
    auto it = slot_->tags.find(definition);
    // Positions past the stored values are filled with 0: with 7 and 9 stored, a count of 3 gives
    // 7, 9, 0. A stored 0 looks the same as filler, so GetTagCount tells how many are real.
    for (long i = 0; i < count; ++i)
      values[i] = it != slot_->tags.end() && i < static_cast<long>(it->second.size()) ? it->second[i] : 0;
    return S_OK;
    CADHOST_END
  }
  HRESULT GetSelectionId(BSTR* id) override {
    CADHOST_BEGIN("GetSelectionId")
    if (!id) return E_POINTER;
    // A name "Boss" in part "Plate" gives "Boss@Plate". An unnamed body gives an empty string and
    // S_OK, not an error.
    const std::wstring text = slot_->name.empty() ? std::wstring() : slot_->name + L"@" + slot_->part;
    *id = CADHOST_NULL_OUT ? nullptr : SysAllocString(text.c_str());
    return S_OK;
    CADHOST_END
  }
  HRESULT ISave(IUnknown* stream) override {
    CADHOST_BEGIN("ISave")
    if (!stream) return E_POINTER;
    if (slot_->deleted || slot_->shape.IsNull()) return E_FAIL;
    _com_ptr_t<IStream> s(stream);
    if (!s) return E_NOINTERFACE;
    // The shape is serialised in memory first, so it goes out in a single Write whose byte count
    // can be checked.
    std::ostringstream bytes;
    BinTools::Write(slot_->shape, bytes);
    const std::string data = bytes.str();
    ULONG written = 0;
    const HRESULT hr = s->Write(data.data(), static_cast<ULONG>(data.size()), &written);
    // A short write counts as failure even when the stream itself reports success.
    return FAILED(hr) || written != data.size() ? E_FAIL : S_OK;
    CADHOST_END
  }
  HRESULT GetTessellation(long count, IFace2** faces, ITessellation** out) override {
    CADHOST_BEGIN("GetTessellation")
    (void)faces;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (count != 0 || slot_->deleted) return E_INVALIDARG;
    if (!CADHOST_NULL_OUT) *out = NewTessellation(slot_);
    return S_OK;
    CADHOST_END
  }
  HRESULT IOperations(long kind, IBody2* tool, long* error, IEnumBodies2** results) override {
    return IOperationsMany(kind, 1, &tool, 0, nullptr, nullptr, error, results);
  }
  // This body is the argument and the tools act on it, which matters for a subtraction. *error
  // starts as failed, so the exits after that point report failure unless they set another code. A
  // kernel failure or an empty result still answers S_OK with null *results, so callers must read
  // *error.
  HRESULT IOperationsMany(long kind, long count, IBody2** tools, long, void*, void*, long* error,
                          IEnumBodies2** results) override {
    CADHOST_BEGIN("IOperations")
    if (!error || !results || (count > 0 && !tools)) return E_POINTER;
    *results = nullptr;
    *error = L::kOpErrFailed;
    TopTools_ListOfShape args, toolShapes;
    args.Append(slot_->shape);
    for (long i = 0; i < count; ++i) {
      TopoDS_Shape t = ShapeOf(tools[i]);
      // ShapeOf gives a null shape for a null pointer, a foreign IBody2 or a deleted body.
      if (t.IsNull()) return E_INVALIDARG;
      toolShapes.Append(t);
    }
    // The default constructors compute nothing; the work happens in Build, once arguments and
    // tools are set.
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (kind == L::kOpUnion)
      op = std::make_unique<BRepAlgoAPI_Fuse>();
    else if (kind == L::kOpSubtract)
      op = std::make_unique<BRepAlgoAPI_Cut>();
    else if (kind == L::kOpIntersect)
      op = std::make_unique<BRepAlgoAPI_Common>();
    else
      return E_INVALIDARG;
    op->SetArguments(args);
    op->SetTools(toolShapes);
    op->Build();
    if (!op->IsDone() || op->HasErrors()) return S_OK;
    std::vector<IBody2*> bodies;
    // Each separate piece becomes its own body with a new slot, so a slab cut through the middle
    // of a box can yield two.
    for (const TopoDS_Shape& piece : geometry::Pieces(op->Shape())) bodies.push_back(NewBody(piece));
    if (bodies.empty()) {
      *error = L::kOpErrEmpty;
      return S_OK;
    }
    *error = L::kOpErrNone;
    *results = NewBodyEnum(std::move(bodies));
    return S_OK;
    CADHOST_END
  }
  HRESULT ICreateBodyFromEdges(long count, IEdgeQOV** edges, long, long, double distance, long, long,
                               IBody2** out) override {
    CADHOST_BEGIN("ICreateBodyFromEdges")
    if (!out || (count > 0 && !edges)) return E_POINTER;
    *out = nullptr;
    if (distance <= 0) return E_INVALIDARG;
    TopoDS_Shape all;
    for (long i = 0; i < count; ++i) {
      int index = 0;
      auto s = EdgeSlot(edges[i], index);
      // An edge without a slot, or one that gives no tube, is skipped. If none remains, the call
      // answers S_OK with a null *out.
      if (!s) continue;
      // The map has to be filled before index can be looked up in it.
      s->Map();
      const TopoDS_Edge e = TopoDS::Edge(s->edges(index));
      const TopoDS_Shape tube = geometry::Tube(e, distance);
      if (tube.IsNull()) continue;
      // Tubes are united one at a time, so three usable edges take two fuses. The result stays one
      // body, even if the tubes do not touch.
      all = all.IsNull() ? tube : BRepAlgoAPI_Fuse(all, tube).Shape();
    }
    if (!all.IsNull()) *out = NewBody(all);
    return S_OK;
    CADHOST_END
  }

 protected:
  void Unregister() override {
    // BodyOf may already have put a newer handle in the slot while this one was dying, so only a
    // pointer to this object is cleared.
    if (slot_->body == this) slot_->body = nullptr;
  }

 private:
  // Counts faces for what 0, edges for 1 and vertices for any other value. CADHOST_SHORT lowers a
  // nonzero count by one.
  HRESULT Count(const char* name, long* count, int what) {
    CADHOST_BEGIN(name)
    if (!count) return E_POINTER;
    if (slot_->deleted) return E_FAIL;
    slot_->Map();
    const int n = what == 0 ? slot_->faces.Extent() : what == 1 ? slot_->edges.Extent() : slot_->vertices.Extent();
    *count = CADHOST_SHORT && n > 0 ? n - 1 : n;
    return S_OK;
    CADHOST_END
  }

  std::shared_ptr<Slot> slot_;
};

IBody2* BodyOf(const std::shared_ptr<Slot>& slot) {
  if (!slot) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  // A live handle is reused with one more reference, which keeps the pointer of a body the same.
  // AddRefIfAlive refuses a handle already on its way out, and a new one then takes its place.
  if (slot->body && slot->body->AddRefIfAlive()) return slot->body;
  auto* b = new Body(slot);
  slot->body = b;
  return b;
}

std::shared_ptr<Slot> SlotOf(IBody2* body) {
  // Gives null for a null pointer and for an IBody2 that is not a Body.
  auto* b = dynamic_cast<Body*>(body);
  return b ? b->slot() : nullptr;
}

TopoDS_Shape ShapeOf(IBody2* body) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  auto slot = SlotOf(body);
  return slot && !slot->deleted ? slot->shape : TopoDS_Shape();
}

IBody2* NewBody(const TopoDS_Shape& shape) { return BodyOf(Session::Get().NewSlot(shape)); }

}  // namespace cadhost::model

namespace cadhost {

bool SetPartBody(IBody2* body, const std::wstring& name, const std::wstring& part) {
  std::lock_guard<std::recursive_mutex> lock(model::Session::Get().Mutex());
  auto slot = model::SlotOf(body);
  if (!slot) return false;
  slot->name = name;
  slot->part = part;
  return true;
}

namespace L = cadhost::layout;

bool SetBodyAttachment(IBody2* body, std::shared_ptr<const BodyAttachment> value) {
  std::lock_guard<std::recursive_mutex> lock(model::Session::Get().Mutex());
  auto slot = model::SlotOf(body);
  if (!slot) return false;
  slot->attachment = std::move(value);
  // Placement restarts at identity, so it measures motion from the moment of attaching.
  slot->placement = gp_Trsf();
  return true;
}

// Returns false with both outputs untouched when the body has no slot. True does not promise an
// attachment: value may still be null.
bool GetBodyAttachment(IBody2* body, std::shared_ptr<const BodyAttachment>& value, double placement[16]) {
  std::lock_guard<std::recursive_mutex> lock(model::Session::Get().Mutex());
  auto slot = model::SlotOf(body);
  if (!slot) return false;
  value = slot->attachment;
  PlacementValues(&slot->placement, placement);
  return true;
}

// trsf must point to a gp_Trsf, since the cast cannot check it.
void PlacementValues(const void* trsf, double placement[16]) {
  const gp_Trsf& t = *static_cast<const gp_Trsf*>(trsf);
  const double scale = std::abs(t.ScaleFactor());
  for (int i = 0; i < L::kXformCount; ++i) placement[i] = 0;
  for (int r = 0; r < 3; ++r) {
    // Value() includes the scale in the 3x3 part but not in the translation column, hence the
    // division here only. Scale 2 with a shift of 5 and no rotation reads 2 on the diagonal and is
    // stored as 1, with translation 5 and scale 2. As the scale is taken absolute, the sign of a
    // mirroring stays in the matrix.
    for (int c = 0; c < 3; ++c) placement[L::kXformRotation + 3 * r + c] = t.Value(r + 1, c + 1) / scale;
    placement[L::kXformTranslation + r] = t.Value(r + 1, 4);
  }
  placement[L::kXformScale] = scale;
}

}  // namespace cadhost
