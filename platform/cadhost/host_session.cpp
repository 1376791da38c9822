// The modelling session, the application object, its math utility, the enumerators and the
// failure hooks of the stand-in host.
#include <TopExp.hxx>
#include <TopAbs_ShapeEnum.hxx>

#include <algorithm>
#include <cstring>
#include <list>
#include <utility>

#include "platform/cadhost/internal/model.h"

namespace cadhost::model {

void Slot::MapFaces() {
  if (facesMapped) return;
  faces.Clear();
  if (!shape.IsNull()) TopExp::MapShapes(shape, TopAbs_FACE, faces);
  facesMapped = true;
}

void Slot::Map() {
  MapFaces();
  if (restMapped) return;
  edges.Clear();
  vertices.Clear();
  if (!shape.IsNull()) {
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  }
  restMapped = true;
}

void Slot::SetShape(const TopoDS_Shape& s) {
  shape = s;
  ++version;
  facesMapped = restMapped = false;
  // Objects of the old shape stay alive for their holders but are no longer handed out; they
  // notice the new version and answer E_FAIL.
  faceObjects.clear();
  edgeObjects.clear();
  surfaceObjects.clear();
  curveObjects.clear();
}

Session& Session::Get() {
  static Session* session = new Session();  // outlives every static holder of host objects
  return *session;
}

std::shared_ptr<Slot> Session::NewSlot(const TopoDS_Shape& shape) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto slot = std::make_shared<Slot>();
  slot->id = nextId_++;
  slot->shape = shape;
  slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](const auto& w) { return w.expired(); }),
               slots_.end());
  slots_.push_back(slot);
  return slot;
}

std::vector<std::shared_ptr<Slot>> Session::Slots() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::shared_ptr<Slot>> out;
  for (const auto& w : slots_)
    if (auto s = w.lock()) out.push_back(std::move(s));
  return out;
}

long Session::TagDefinition(const std::wstring& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = definitions_.find(name);
  if (it != definitions_.end()) return it->second;
  const long id = static_cast<long>(definitions_.size()) + 1;
  definitions_[name] = id;
  return id;
}

long Session::FindTagDefinition(const std::wstring& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = definitions_.find(name);
  return it == definitions_.end() ? -1 : it->second;
}

namespace {

struct PendingFault {
  std::string method;
  testing::Fault fault;
  int skip;
  int times;
};
std::mutex& FaultMutex() {
  static std::mutex m;
  return m;
}
std::list<PendingFault>& Faults() {
  static std::list<PendingFault> faults;
  return faults;
}
std::atomic<bool> g_anyFault{false};
// What tests set in place of the host's own material values and surface types.
struct TestMaterial {
  bool set = false;
  double values[9] = {};
};
TestMaterial g_material;
std::atomic<long> g_surfaceType{0};

class MathVector final : public Object<IMathVectorQOV> {
 public:
  explicit MathVector(const double* xyz) { std::memcpy(v_, xyz, sizeof v_); }
  HRESULT IGetData(double* xyz) override {
    CADHOST_BEGIN("IGetData")
    if (!xyz) return E_POINTER;
    std::memcpy(xyz, v_, sizeof v_);
    return S_OK;
    CADHOST_END
  }

 private:
  double v_[3];
};

class MathUtility final : public Object<IMathUtilityQOV> {
 public:
  HRESULT ICreateVector(const double* xyz, IMathVectorQOV** out) override {
    CADHOST_BEGIN("ICreateVector")
    if (!xyz || !out) return E_POINTER;
    *out = CADHOST_NULL_OUT ? nullptr : new MathVector(xyz);
    return S_OK;
    CADHOST_END
  }
};

template <class Itf, class EnumItf>
class Enumerator final : public Object<EnumItf> {
 public:
  explicit Enumerator(std::vector<Itf*> items) : items_(std::move(items)) {}
  ~Enumerator() override {
    for (Itf* i : items_)
      if (i) i->Release();
  }
  HRESULT Next(ULONG count, Itf** out, ULONG* fetched) override {
    CADHOST_BEGIN("Next")
    if (!out) return E_POINTER;
    ULONG n = 0;
    if (!CADHOST_NULL_OUT)
      while (n < count && pos_ < items_.size()) {
        out[n] = items_[pos_++];
        out[n]->AddRef();
        ++n;
      }
    for (ULONG i = n; i < count; ++i) out[i] = nullptr;
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
    CADHOST_END
  }
  HRESULT Reset() override {
    CADHOST_BEGIN("Reset")
    pos_ = 0;
    return S_OK;
    CADHOST_END
  }

 private:
  std::vector<Itf*> items_;
  std::size_t pos_ = 0;
};

class Application final : public Object<IKdMill> {
 public:
  HRESULT IGetModeler(IModelerQOV** out) override {
    CADHOST_BEGIN("IGetModeler")
    if (!out) return E_POINTER;
    *out = CADHOST_NULL_OUT ? nullptr : NewModeler();
    return S_OK;
    CADHOST_END
  }
  HRESULT RegisterTagDefinition(BSTR name, long* definition) override {
    CADHOST_BEGIN("RegisterTagDefinition")
    if (!name || !definition) return E_POINTER;
    *definition = Session::Get().TagDefinition(name);
    return S_OK;
    CADHOST_END
  }
  HRESULT GetActiveView(IModelViewQOV** out) override {
    CADHOST_BEGIN("GetActiveView")
    if (!out) return E_POINTER;
    *out = CADHOST_NULL_OUT ? nullptr : NewView();
    return S_OK;
    CADHOST_END
  }
  HRESULT GetMathUtility(IMathUtilityQOV** out) override {
    CADHOST_BEGIN("GetMathUtility")
    if (!out) return E_POINTER;
    *out = CADHOST_NULL_OUT ? nullptr : new MathUtility();
    return S_OK;
    CADHOST_END
  }
};

}  // namespace

bool TestMaterialValues(double v[9]) {
  std::lock_guard<std::mutex> lock(FaultMutex());
  if (!g_material.set) return false;
  std::memcpy(v, g_material.values, sizeof g_material.values);
  return true;
}

long TestSurfaceType() { return g_surfaceType; }

bool TakeFault(const char* method, testing::Fault& fault) {
  if (!g_anyFault.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(FaultMutex());
  for (auto it = Faults().begin(); it != Faults().end(); ++it) {
    if (it->method != method) continue;
    if (it->skip > 0) {
      --it->skip;
      return false;
    }
    fault = it->fault;
    if (--it->times <= 0) Faults().erase(it);
    g_anyFault = !Faults().empty();
    return true;
  }
  return false;
}

IMathUtilityQOV* NewMathUtility() { return new MathUtility(); }
IEnumBodies2* NewBodyEnum(std::vector<IBody2*> bodies) {
  return new Enumerator<IBody2, IEnumBodies2>(std::move(bodies));
}
IEnumFaces2* NewFaceEnum(std::vector<IFace2*> faces) {
  return new Enumerator<IFace2, IEnumFaces2>(std::move(faces));
}

}  // namespace cadhost::model

namespace cadhost {

IKdMill* CreateApplication() { return new model::Application(); }

namespace testing {

void InjectFault(const char* method, Fault fault, int skip, int times) {
  std::lock_guard<std::mutex> lock(model::FaultMutex());
  model::Faults().push_back({method, fault, skip, times});
  model::g_anyFault = true;
}

void ClearFaults() {
  std::lock_guard<std::mutex> lock(model::FaultMutex());
  model::Faults().clear();
  model::g_anyFault = false;
}

unsigned long RefCount(IUnknown* object) {
  if (!object) return 0;
  object->AddRef();
  return object->Release();
}

long LiveObjects() {
  // Each interface instantiation counts on its own; their sum is the host's.
  return model::Object<IKdMill>::Live() + model::Object<IModelerQOV>::Live() + model::Object<IBody2>::Live() +
         model::Object<IFace2>::Live() + model::Object<IEdgeQOV>::Live() + model::Object<ICurveQOV>::Live() +
         model::Object<ISurfaceQOV>::Live() + model::Object<ITessellation>::Live() +
         model::Object<IEnumBodies2>::Live() + model::Object<IEnumFaces2>::Live() +
         model::Object<IMathUtilityQOV>::Live() + model::Object<IMathVectorQOV>::Live() +
         model::Object<IFeatureQOV>::Live() + model::Object<IModelViewQOV>::Live();
}

long LiveBodies() { return static_cast<long>(model::Session::Get().Slots().size()); }

void SetMaterialValues(const double* values) {
  std::lock_guard<std::mutex> lock(model::FaultMutex());
  model::g_material.set = values != nullptr;
  if (values) std::memcpy(model::g_material.values, values, sizeof model::g_material.values);
}

void SetSurfaceTypeOverride(long type) { model::g_surfaceType = type; }

}  // namespace testing
}  // namespace cadhost
