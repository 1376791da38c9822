// Inside the stand-in host: the modelling session (body slots over OpenCASCADE shapes, shared with
// the kernel stand-in), the COM object base and the failure hooks. Included by the host's and the
// kernel stand-in's sources only: it brings in OpenCASCADE.
#pragma once

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/host_api.h"

namespace cadhost::model {

template <class Itf>
class Object;
class Body;

/// One body of the session: its shape, its tags and the host objects of its entities. The host
/// body and the kernel's body of the same solid share a slot, so a change by either is seen by
/// both. Everything in it is read and written under Session::Mutex().
struct CADHOST_API Slot {
  int id = 0;
  TopoDS_Shape shape;
  std::uint64_t version = 0;  ///< grows whenever the shape changes
  std::map<long, std::vector<long>> tags;
  std::wstring name, part;  ///< set for the bodies of a part
  Body* body = nullptr;     ///< its host body object, not counted
  std::weak_ptr<void> twin; ///< the kernel's body, kept by the kernel
  bool deleted = false;     ///< dropped by a kernel roll-back
  /// What the body's maker keeps beside it, and the transforms applied to the body since.
  std::shared_ptr<const BodyAttachment> attachment;
  gp_Trsf placement;

  // Entities of the current shape, not counted; they remove themselves when they go.
  TopTools_IndexedMapOfShape faces, edges, vertices;
  bool facesMapped = false, restMapped = false;
  std::unordered_map<int, Object<IFace2>*> faceObjects;
  std::unordered_map<int, Object<IEdgeQOV>*> edgeObjects;
  std::unordered_map<int, Object<ISurfaceQOV>*> surfaceObjects;
  std::unordered_map<int, Object<ICurveQOV>*> curveObjects;

  /// Builds the face, edge and vertex maps of the current shape when not yet built.
  void Map();
  /// Builds the face map alone (what listing faces needs).
  void MapFaces();
  /// Replaces the shape: a new version, entity objects of the old one are cut loose.
  void SetShape(const TopoDS_Shape& s);
};

/// The process's modelling session.
class CADHOST_API Session {
 public:
  static Session& Get();
  std::recursive_mutex& Mutex() { return mutex_; }
  /// A new slot holding shape.
  std::shared_ptr<Slot> NewSlot(const TopoDS_Shape& shape);
  /// Slots still held by someone, in creation order.
  std::vector<std::shared_ptr<Slot>> Slots();
  /// Number of a tag definition (the same for the same name).
  long TagDefinition(const std::wstring& name);
  /// Number of a definition already registered; -1 when none has that name.
  long FindTagDefinition(const std::wstring& name);

 private:
  std::recursive_mutex mutex_;
  std::vector<std::weak_ptr<Slot>> slots_;
  std::map<std::wstring, long> definitions_;
  int nextId_ = 1;
};

/// The host body of a slot (AddRef'd; the same object while it lives).
CADHOST_API IBody2* BodyOf(const std::shared_ptr<Slot>& slot);
/// The slot of a host body of this host; null for a null or foreign pointer.
CADHOST_API std::shared_ptr<Slot> SlotOf(IBody2* body);
/// The shape of a host body, or a null shape.
CADHOST_API TopoDS_Shape ShapeOf(IBody2* body);
/// The shape of a host face of the body's current shape, or a null shape.
CADHOST_API TopoDS_Shape FaceShapeOf(IFace2* face);

/// Reference counting and stub dispatch of every host object.
template <class Itf>
class Object : public Itf {
 public:
  Object() { Live()++; }
  virtual ~Object() { Live()--; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == Itf::kIid) {
      *ppv = static_cast<Itf*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++ref_); }
  ULONG Release() override {
    const long n = --ref_;
    if (n == 0) {
      std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
      if (ref_ == 0) {
        Unregister();
        delete this;
      }
    }
    return static_cast<ULONG>(n);
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return TYPE_E_LIBNOTREGISTERED; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  /// AddRef unless the count already reached 0 (the object is on its way out); under the mutex.
  bool AddRefIfAlive() {
    long n = ref_.load();
    while (n > 0)
      if (ref_.compare_exchange_weak(n, n + 1)) return true;
    return false;
  }
  unsigned long Count() const { return static_cast<unsigned long>(ref_.load()); }
  static std::atomic<long>& Live() {
    static std::atomic<long> live{0};
    return live;
  }

 protected:
  /// Removes the object from whatever cache knows it; called under the mutex before deletion.
  virtual void Unregister() {}

 private:
  std::atomic<long> ref_{1};
};

/// Takes the injected failure due for this call of method, if any.
CADHOST_API bool TakeFault(const char* method, testing::Fault& fault);

/// Starts a host method: the session lock, an injected failure (returned at once for Fail and
/// False; NullOut and ShortArray are left in `fault` for the method), and a catch of every
/// exception of the geometry below it.
#define CADHOST_BEGIN(name)                                                       \
  std::lock_guard<std::recursive_mutex> cadhost_lock(::cadhost::model::Session::Get().Mutex()); \
  ::cadhost::testing::Fault fault{};                                              \
  const bool injected = ::cadhost::model::TakeFault(name, fault);                 \
  if (injected && fault == ::cadhost::testing::Fault::Fail) return E_FAIL;        \
  if (injected && fault == ::cadhost::testing::Fault::False) return S_FALSE;      \
  (void)injected;                                                                 \
  try {
#define CADHOST_END \
  }                 \
  catch (...) {     \
    return E_FAIL;  \
  }
#define CADHOST_NULL_OUT (injected && fault == ::cadhost::testing::Fault::NullOut)
#define CADHOST_SHORT (injected && fault == ::cadhost::testing::Fault::ShortArray)
/// Ends a method of an entity whose body was changed or deleted since it was handed out (the
/// entity's Current() is false).
#define CADHOST_CURRENT \
  if (!Current()) return E_FAIL;

/// Host objects made by the geometry sources.
CADHOST_API IFace2* FaceOf(const std::shared_ptr<Slot>& slot, int index);  // AddRef'd, index from 1
CADHOST_API IEdgeQOV* EdgeOf(const std::shared_ptr<Slot>& slot, int index);
ISurfaceQOV* SurfaceOfFace(const std::shared_ptr<Slot>& slot, int faceIndex);
ICurveQOV* CurveOfEdge(const std::shared_ptr<Slot>& slot, int edgeIndex);
ITessellation* NewTessellation(const std::shared_ptr<Slot>& slot);
IModelerQOV* NewModeler();
IModelViewQOV* NewView();
IMathUtilityQOV* NewMathUtility();
IEnumBodies2* NewBodyEnum(std::vector<IBody2*> bodies);  // takes the references
IEnumFaces2* NewFaceEnum(std::vector<IFace2*> faces);    // takes the references
/// Face entity's slot and index (1-based), or null when face is not a live entity of a slot.
CADHOST_API std::shared_ptr<Slot> FaceSlot(IFace2* face, int& index);
CADHOST_API std::shared_ptr<Slot> EdgeSlot(IEdgeQOV* edge, int& index);
/// A host body over a new slot holding shape (AddRef'd).
CADHOST_API IBody2* NewBody(const TopoDS_Shape& shape);

/// Material values set by a test, copied into v; false when none are set.
CADHOST_API bool TestMaterialValues(double v[9]);
/// Surface type set by a test; 0 when none is.
CADHOST_API long TestSurfaceType();

}  // namespace cadhost::model
