// The host's 3D view: selection filter and selection, entity ids, and drawings over the model.
// One view state per session; view objects are handles to it.
#include <algorithm>
#include <map>
#include <memory>

#include "platform/cadhost/host_layouts.h"
#include "platform/cadhost/internal/model.h"
#include "platform/com/comptr.h"

namespace cadhost::model {

namespace {

namespace L = cadhost::layout;

/// A counted hold on an entity.
using Held = std::shared_ptr<IDispatch>;
// Keeps the filter, selection, entity ids and drawings in one process-wide state, read and changed
// under the session lock. Selected and numbered entities are held by reference, so they outlive
// the caller's own pointers. Select and SetSelectionFilter test entities by the same rule, which
// keeps the selection within the filter. The draw methods copy coordinates into a Drawing and pass
// it to Add, so a drawing does not follow later changes of the body. Redraw calls the handler
// installed through SetRedrawHandler.
Held Hold(IDispatch* p) {
  p->AddRef();
  return Held(p, [](IDispatch* d) { d->Release(); });
}

// Guarded by the session mutex, which callers of State() have to hold, as State() takes no lock
// itself.
struct ViewState {
  std::vector<long> filter;
  std::vector<Held> selection;
  // The hold keeps an entity's address from being reused, which the lookup by pointer in
  // GetEntityId relies on.
  std::map<long, Held> entities;
  // Not rewound by ResetView, so an id handed out earlier does not come to mean another entity.
  long nextEntity = 1;
  std::vector<Drawing> drawings;
  long nextDrawing = 1;
  std::function<void()> redraw;
};

// The state is never deleted, so no held entity is released while static objects are being
// destroyed at exit.
ViewState& State() {
  static ViewState* state = new ViewState();  // lives as long as the session
  return *state;
}

// Tries the interfaces in turn and gives the kind of the first one offered, or 0 for none. The
// reference from QueryInterface is dropped at once because the pointer serves only as a test.
long KindOf(IDispatch* entity) {
  for (auto [iid, kind] : {std::pair{&IFace2::kIid, L::kSelectFaces}, std::pair{&IEdgeQOV::kIid, L::kSelectEdges},
                           std::pair{&IBody2::kIid, L::kSelectBodies}}) {
    IUnknown* p = nullptr;
    if (entity->QueryInterface(*iid, reinterpret_cast<void**>(&p)) == S_OK && p) {
      p->Release();
      return kind;
    }
  }
  return 0;
}

class View final : public Object<IModelViewQOV> {
 public:
  HRESULT SetSelectionFilter(long count, const long* kinds) override {
    CADHOST_BEGIN("SetSelectionFilter")
    if (count < 0 || (count > 0 && !kinds)) return E_INVALIDARG;
    State().filter.assign(kinds, kinds + count);
    // What the filter no longer admits leaves the selection.
    auto& sel = State().selection;
    // The new filter has to be in place already, as Admitted reads it. Dropping a last reference
    // can lock the session mutex again in Object::Release, which works because the mutex is
    // recursive.
    sel.erase(std::remove_if(sel.begin(), sel.end(), [](const Held& e) { return !Admitted(e.get()); }),
              sel.end());
    return S_OK;
    CADHOST_END
  }
  HRESULT GetSelectionFilter(long max, long* count, long* kinds) override {
    CADHOST_BEGIN("GetSelectionFilter")
    if (!count) return E_POINTER;
    *count = static_cast<long>(State().filter.size());
    // count reports the whole filter even if less is copied: with 3 kinds and max 2 it is 3, and
    // two are written. A null kinds just asks for the size.
    for (long i = 0; kinds && i < std::min(max, *count); ++i) kinds[i] = State().filter[static_cast<std::size_t>(i)];
    return S_OK;
    CADHOST_END
  }
  HRESULT Select(IDispatch* entity) override {
    CADHOST_BEGIN("Select")
    if (!entity) return E_POINTER;
    if (!Admitted(entity)) return E_INVALIDARG;
    // Entities are compared by pointer; a repeat returns S_FALSE and leaves the selection as it
    // is.
    for (const auto& e : State().selection)
      if (e.get() == entity) return S_FALSE;
    State().selection.push_back(Hold(entity));
    return S_OK;
    CADHOST_END
  }
  HRESULT ClearSelection() override {
    CADHOST_BEGIN("ClearSelection")
    State().selection.clear();
    return S_OK;
    CADHOST_END
  }
  HRESULT GetSelectionCount(long* count) override {
    CADHOST_BEGIN("GetSelectionCount")
    if (!count) return E_POINTER;
    *count = static_cast<long>(State().selection.size());
    return S_OK;
    CADHOST_END
  }
  // The entity comes back with a reference that the caller has to release.
  HRESULT IGetSelected(long index, IDispatch** entity) override {
    CADHOST_BEGIN("IGetSelected")
    if (!entity) return E_POINTER;
    *entity = nullptr;
    if (index < 0 || index >= static_cast<long>(State().selection.size())) return E_INVALIDARG;
    (*entity = State().selection[static_cast<std::size_t>(index)].get())->AddRef();
    return S_OK;
    CADHOST_END
  }
  HRESULT GetEntityId(IDispatch* entity, long* id) override {
    CADHOST_BEGIN("GetEntityId")
    if (!entity || !id) return E_POINTER;
    for (const auto& [k, e] : State().entities)
      if (e.get() == entity) {
        *id = k;
        return S_OK;
      }
    *id = State().nextEntity++;
    // From here on the entity is held until ResetView, even if its other users let go of it.
    State().entities[*id] = Hold(entity);
    return S_OK;
    CADHOST_END
  }
  HRESULT IGetEntityById(long id, IDispatch** entity) override {
    CADHOST_BEGIN("IGetEntityById")
    if (!entity) return E_POINTER;
    *entity = nullptr;
    auto it = State().entities.find(id);
    if (it == State().entities.end()) return E_INVALIDARG;
    (*entity = it->second.get())->AddRef();
    return S_OK;
    CADHOST_END
  }
  HRESULT DrawBody(IBody2* body, DWORD colour, long* id) override {
    CADHOST_BEGIN("DrawBody")
    if (!body || !id) return E_POINTER;
    ITessellation* t = nullptr;
    body->GetTessellation(0, nullptr, &t);
    // Passing false takes over the reference from GetTessellation without adding another.
    _com_ptr_t<ITessellation> tess(t, false);
    VARIANT_BOOL done = VARIANT_FALSE;
    // Tessellate can return S_OK with done false, so both are tested.
    if (!tess || FAILED(tess->Tessellate(&done)) || !done) return E_FAIL;
    Drawing d;
    d.kind = Drawing::Body;
    d.colour = colour;
    long facets = 0;
    tess->GetFacetCount(&facets);
    for (long f = 0; f < facets; ++f) {
      long fins[3] = {};
      tess->IGetFacetFins(f, fins);
      for (long fin : fins) {
        long v[2] = {};
        double p[3] = {};
        tess->IGetFinVertices(fin, v);
        // The start points of a facet's three fins are its corners in winding order, which gives 9
        // coordinates per facet with no sharing between facets.
        tess->IGetVertexPoint(v[0], p);
        d.coordinates.insert(d.coordinates.end(), p, p + 3);
      }
    }
    return Add(std::move(d), id);
    CADHOST_END
  }
  HRESULT DrawPolyline(long count, const double* points, DWORD colour, long* id) override {
    return DrawPointList("DrawPolyline", Drawing::Polyline, count, points, colour, id);
  }
  HRESULT DrawPoints(long count, const double* points, DWORD colour, long* id) override {
    return DrawPointList("DrawPoints", Drawing::Points, count, points, colour, id);
  }
  HRESULT AddLabel(const double* point, BSTR text, long* id) override {
    CADHOST_BEGIN("AddLabel")
    if (!point || !id) return E_POINTER;
    Drawing d;
    d.kind = Drawing::Label;
    d.coordinates.assign(point, point + 3);
    d.text = text ? text : L"";
    return Add(std::move(d), id);
    CADHOST_END
  }
  HRESULT RemoveDrawing(long id) override {
    CADHOST_BEGIN("RemoveDrawing")
    auto& ds = State().drawings;
    auto it = std::find_if(ds.begin(), ds.end(), [&](const Drawing& d) { return d.id == id; });
    if (it == ds.end()) return E_INVALIDARG;
    ds.erase(it);
    return S_OK;
    CADHOST_END
  }
  HRESULT ClearDrawings() override {
    CADHOST_BEGIN("ClearDrawings")
    State().drawings.clear();
    return S_OK;
    CADHOST_END
  }
  HRESULT GetDrawingCount(long* count) override {
    CADHOST_BEGIN("GetDrawingCount")
    if (!count) return E_POINTER;
    *count = static_cast<long>(State().drawings.size());
    return S_OK;
    CADHOST_END
  }
  HRESULT Redraw() override {
    // Declared outside the block so that the copy survives the unlock; it also stays callable if
    // SetRedrawHandler replaces the handler meanwhile.
    std::function<void()> redraw;
    {
      CADHOST_BEGIN("Redraw")
      redraw = State().redraw;
      CADHOST_END
    }
    if (redraw) redraw();  // outside the session's lock: the handler paints
    return S_OK;
  }

 private:
  // An empty filter admits every entity, including one whose kind is 0.
  static bool Admitted(IDispatch* entity) {
    const auto& f = State().filter;
    return f.empty() || std::find(f.begin(), f.end(), KindOf(entity)) != f.end();
  }
  static HRESULT Add(Drawing d, long* id) {
    // ClearDrawings leaves this counter alone, so the id of a removed drawing is not given out
    // again.
    d.id = State().nextDrawing++;
    *id = d.id;
    State().drawings.push_back(std::move(d));
    return S_OK;
  }
  HRESULT DrawPointList(const char* name, Drawing::Kind kind, long count, const double* points, DWORD colour,
                        long* id) {
    CADHOST_BEGIN(name)
    if (!id || (count > 0 && !points)) return E_POINTER;
    // Tested before the pointer arithmetic below. A count of 0 is accepted, even with null points,
    // and adds an empty drawing.
    if (count < 0) return E_INVALIDARG;
    Drawing d;
    d.kind = kind;
    d.colour = colour;
    // count is in points of three doubles: 2 points copy 6 values.
    d.coordinates.assign(points, points + 3 * count);
    return Add(std::move(d), id);
    CADHOST_END
  }
};

}  // namespace

IModelViewQOV* NewView() { return new View(); }

}  // namespace cadhost::model

namespace cadhost {

// Returns a copy made under the lock, so the caller can walk it while drawings change.
std::vector<Drawing> ViewDrawings() {
  std::lock_guard<std::recursive_mutex> lock(model::Session::Get().Mutex());
  return model::State().drawings;
}

namespace testing {
// The id counters and the redraw handler are kept.
void ResetView() {
  std::lock_guard<std::recursive_mutex> lock(model::Session::Get().Mutex());
  auto& v = model::State();
  v.filter.clear();
  v.selection.clear();
  v.entities.clear();
  v.drawings.clear();
}
}  // namespace testing

// Gives back the previous handler so that a caller can restore it; after an empty function is set,
// Redraw calls nothing.
std::function<void()> SetRedrawHandler(std::function<void()> handler) {
  std::lock_guard<std::recursive_mutex> lock(model::Session::Get().Mutex());
  return std::exchange(model::State().redraw, std::move(handler));
}

}  // namespace cadhost
