// Object classes for writing COM objects and servers in C++: reference counting and interface
// maps (CComObjectRootEx, CComObject, BEGIN_COM_MAP), class factories and a module's object map
// (CComCoClass, OBJECT_ENTRY_AUTO, ServerModule: DllGetClassObject, DllCanUnloadNow and
// registration with the registrar and %MODULE%), table-driven IDispatch that carries calls to
// the owner thread, connection-point containers, and CAtlException.
#pragma once

#include <dlfcn.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/apartment.h"
#include "platform/com/com.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/registration.h"

/// An error thrown by object code; converts to its HRESULT.
class CAtlException {
 public:
  CAtlException() = default;
  explicit CAtlException(HRESULT hr) : m_hr(hr) {}
  operator HRESULT() const { return m_hr; }  // NOLINT
  HRESULT m_hr = E_FAIL;
};
[[noreturn]] inline void AtlThrow(HRESULT hr) { throw CAtlException(hr); }

namespace platform::com {

/// One row of an interface map: the IID and how to reach that interface from the object.
struct InterfaceEntry {
  const IID* iid;
  void* (*cast)(void* self);
};
/// The HRESULT of the exception being handled, for a call that must not let it escape: a
/// CAtlException's or _com_error's own code, else DISP_E_EXCEPTION, with a level-1 line in the
/// product log naming `where` and the member. Call it inside a catch block only.
PLATFORM_COM_API HRESULT CurrentExceptionResult(const char* where, DISPID id, EXCEPINFO* excep);

/// Asked of an object to learn whether it belongs to a thread: apartment-threaded objects of
/// these classes answer it (with their IUnknown), others refuse it.
inline constexpr IID kIidThreadOwned{0x9C3F1D20, 0x7B1E, 0x4C55, {0xA0, 0x11, 0x54, 0x61, 0x72, 0x6E, 0x77, 0x6C}};

/// QueryInterface over an interface map (IUnknown: the first row). AddRefs what it returns.
PLATFORM_COM_API HRESULT InternalQueryInterface(void* self, const InterfaceEntry* entries, REFIID iid,
                                                void** ppv);

/// Live objects and locks of the module this header is compiled into (one count per shared
/// library: the layer is built with hidden visibility); DllCanUnloadNow answers from it.
inline std::atomic<long>& ModuleLockCount() {
  static std::atomic<long> count{0};
  return count;
}

}  // namespace platform::com

/// Apartment-threaded objects: owned by the thread that made them; dispatch calls from other
/// threads run on the owner.
struct CComSingleThreadModel {
  static constexpr bool kOwned = true;
};
/// Free-threaded objects: called on any thread (they lock for themselves).
struct CComMultiThreadModel {
  static constexpr bool kOwned = false;
};
using CComObjectThreadModel = CComSingleThreadModel;

/// Reference count and lifetime hooks of an object.
class CComObjectRootBase {
 public:
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}
  ULONG InternalAddRef() { return static_cast<ULONG>(++ref_); }
  ULONG InternalRelease() { return static_cast<ULONG>(--ref_); }
  /// The thread this object belongs to (null for free-threaded objects).
  const platform::com::ApartmentRef& OwnerApartment() const { return owner_; }
  /// True when the caller may call the object directly: no owner, or on the owner's thread while
  /// it runs (a later thread that reuses the thread's identity is not the owner).
  bool OnOwnerThread() const {
    return !owner_thread_ ||
           (owner_thread_ == __builtin_thread_pointer() && owner_alive_->load(std::memory_order_relaxed));
  }

  // Calls in progress on the owner thread, and references that events asked to keep until the
  // outermost call returns (so an object released inside its own event outlives the method that
  // fired it). Touched on the owner thread only.
  int invoke_depth_ = 0;
  int deferred_releases_ = 0;

 protected:
  std::atomic<long> ref_{0};
  platform::com::ApartmentRef owner_;
  void* owner_thread_ = nullptr;  // the owner's thread pointer: unique among running threads
  const std::atomic<bool>* owner_alive_ = nullptr;
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
 public:
  static constexpr bool kOwnedByThread = ThreadModel::kOwned;
  CComObjectRootEx() {
    if constexpr (ThreadModel::kOwned) {
      owner_ = platform::com::CurrentApartment();
      owner_thread_ = __builtin_thread_pointer();
      owner_alive_ = platform::com::ApartmentAliveFlag(owner_);
    }
  }
};

#define BEGIN_COM_MAP(x)                                        \
 public:                                                        \
  using _ComMapClass = x;                                       \
  static const ::platform::com::InterfaceEntry* _GetEntries() { \
    static const ::platform::com::InterfaceEntry _entries[] = {
#define COM_INTERFACE_ENTRY(I) \
  {&I::kIid, [](void* p) -> void* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},
#define COM_INTERFACE_ENTRY_IID(iid, I) \
  {&(iid), [](void* p) -> void* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},
#define COM_INTERFACE_ENTRY2(I, Via) \
  {&I::kIid,                         \
   [](void* p) -> void* { return static_cast<I*>(static_cast<Via*>(static_cast<_ComMapClass*>(p))); }},
// The map's class declares IUnknown's members again (still pure, the object template defines
// them); clang would want "override" on them beside the class's own overrides.
#if defined(__clang__)
#define TARNWELL_COM_REDECLARED_BEGIN \
  _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Winconsistent-missing-override\"")
#define TARNWELL_COM_REDECLARED_END _Pragma("clang diagnostic pop")
#else
#define TARNWELL_COM_REDECLARED_BEGIN
#define TARNWELL_COM_REDECLARED_END
#endif
#define END_COM_MAP()                                                              \
  { nullptr, nullptr }                                                             \
  }                                                                                \
  ;                                                                                \
  return _entries;                                                                 \
  }                                                                                \
  HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {                        \
    return ::platform::com::InternalQueryInterface(this, _GetEntries(), iid, ppv); \
  }                                                                                \
  TARNWELL_COM_REDECLARED_BEGIN                                                    \
  virtual HRESULT QueryInterface(REFIID iid, void** ppv) = 0;                      \
  virtual ULONG AddRef() = 0;                                                      \
  virtual ULONG Release() = 0;                                                     \
  TARNWELL_COM_REDECLARED_END

/// The creatable form of an object class: counts itself in LiveObjects and in its module, and
/// deletes itself when the last reference goes.
template <class Base>
class CComObject final : public Base {
 public:
  CComObject() {
    platform::com::CountObject(+1);
    ++platform::com::ModuleLockCount();
  }
  ~CComObject() {
    this->FinalRelease();
    platform::com::CountObject(-1);
    --platform::com::ModuleLockCount();
  }
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if constexpr (Base::kOwnedByThread) {
      if (iid == platform::com::kIidThreadOwned) return this->_InternalQueryInterface(IID_IUnknown, ppv);
    }
    return this->_InternalQueryInterface(iid, ppv);
  }
  ULONG AddRef() override { return this->InternalAddRef(); }
  ULONG Release() override {
    const ULONG r = this->InternalRelease();
    if (r == 0) delete this;
    return r;
  }
  /// A new object with a reference count of 0 (the caller AddRefs it), after FinalConstruct;
  /// when FinalConstruct fails the object is deleted and its result returned.
  static HRESULT CreateInstance(CComObject** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* p = new CComObject();
    p->InternalAddRef();
    const HRESULT hr = p->FinalConstruct();
    p->InternalRelease();
    if (FAILED(hr)) {
      delete p;
      return hr;
    }
    *out = p;
    return S_OK;
  }
  /// A new object asked for riid (null ppv: E_POINTER).
  static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CComObject* p = nullptr;
    HRESULT hr = CreateInstance(&p);
    if (FAILED(hr)) return hr;
    p->AddRef();
    hr = p->QueryInterface(riid, ppv);
    p->Release();
    return hr;
  }
};

namespace platform::com {

/// How a module makes the objects of one class.
using CreatorFn = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

/// A class factory over a creator; LockServer and its own life count in the module's lock.
PLATFORM_COM_API HRESULT CreateClassFactory(CreatorFn creator, std::atomic<long>* module_lock,
                                            IClassFactory** out);

/// One entry of a module's object map.
struct ObjectMapEntry {
  const CLSID* clsid;
  CreatorFn creator;
  /// The class's registry script, or null when it registers nothing of its own.
  const wchar_t* (*registry_script)();
};

/// A server module: its object map, DllGetClassObject, DllCanUnloadNow and registration.
class PLATFORM_COM_API ServerModule {
 public:
  explicit ServerModule(std::atomic<long>* lock_count);
  void Add(const ObjectMapEntry& entry);
  /// The class object of clsid (made on first request and kept for the module's life);
  /// CLASS_E_CLASSNOTAVAILABLE when the map does not know it.
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
  /// S_OK when no object or lock of the module is alive (the kept class objects excepted).
  HRESULT CanUnloadNow() const;
  /// Runs each entry's registry script (registering or removing) with %MODULE% = module_path
  /// and the extra replacements.
  HRESULT UpdateRegistry(bool do_register, const std::wstring& module_path,
                         std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> extra = {});
  const std::vector<ObjectMapEntry>& entries() const { return entries_; }
  /// Releases the kept class objects (at module unload).
  void Term();
  ~ServerModule();

 private:
  std::atomic<long>* lock_;
  std::vector<ObjectMapEntry> entries_;
  std::vector<std::pair<CLSID, IClassFactory*>> factories_;
  std::mutex mu_;
};

/// The module this header is compiled into.
inline ServerModule& ThisModule() {
  static ServerModule module(&ModuleLockCount());
  return module;
}
/// The file of the module this header is compiled into (for %MODULE%).
inline std::wstring ThisModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ThisModule), &info) || !info.dli_fname) return {};
  std::wstring out;
  for (const char* c = info.dli_fname; *c; ++c) out.push_back(static_cast<unsigned char>(*c));
  return out;
}

struct ObjectMapAdder {
  explicit ObjectMapAdder(const ObjectMapEntry& e) { ThisModule().Add(e); }
};

/// IDispatch over the class's dispatch table (T::DispatchMembers() returns a static
/// DispatchTable&). For apartment-threaded objects, calls from another thread run on the owner.
template <class T, class Itf = IDispatch>
class IDispatchImpl : public Itf {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return T::DispatchMembers().GetIDsOfNames(names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                 UINT* arg_err) override {
    T* self = static_cast<T*>(this);
    if (self->OnOwnerThread()) [[likely]]
      return InvokeHere(self, id, flags, params, result, excep, arg_err);
    return InvokeOnOwner(self, id, flags, params, result, excep, arg_err);
  }

 private:
  // Out of line, so that the direct path keeps a small frame (the carried call's closure
  // would otherwise need the arguments in memory on every call).
  [[gnu::noinline, gnu::cold]] static HRESULT InvokeOnOwner(T* self, DISPID id, WORD flags, DISPPARAMS* params,
                                                           VARIANT* result, EXCEPINFO* excep, UINT* arg_err) {
    return CallInApartment(self->OwnerApartment(),
                           [&] { return InvokeHere(self, id, flags, params, result, excep, arg_err); });
  }
  static HRESULT InvokeHere(T* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* excep, UINT* arg_err) {
    if constexpr (T::kOwnedByThread) {
      ++self->invoke_depth_;
      HRESULT hr;
      try {
        hr = T::DispatchMembers().Invoke(self, id, flags, params, result, excep, arg_err);
      } catch (...) {
        hr = CurrentExceptionResult("dispatch call", id, excep);
      }
      if (--self->invoke_depth_ == 0 && self->deferred_releases_) [[unlikely]] {
        int n = std::exchange(self->deferred_releases_, 0);
        while (n-- > 0) self->Release();  // the last may delete the object: nothing follows
      }
      return hr;
    } else {
      try {
        return T::DispatchMembers().Invoke(self, id, flags, params, result, excep, arg_err);
      } catch (...) {
        return CurrentExceptionResult("dispatch call", id, excep);
      }
    }
  }
};

/// IConnectionPointContainer over the outgoing interfaces the class names in its
/// constructor (InitConnectionPoints). Fire events with FireEvent; the points are dropped in
/// CloseConnectionPoints (call it from FinalRelease or when the object is closed).
template <class T>
class IConnectionPointContainerImpl : public IConnectionPointContainer {
 public:
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
    if (!out) return E_POINTER;
    std::vector<IConnectionPoint*> points;
    for (auto& p : points_) points.push_back(p.second->Point());
    const HRESULT hr = CreateConnectionPointEnum(points, out);
    for (IConnectionPoint* p : points) p->Release();
    return hr;
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (auto& p : points_)
      if (p.first == iid) {
        *out = p.second->Point();
        return S_OK;
      }
    return CONNECT_E_NOCONNECTION;
  }

 protected:
  void InitConnectionPoints(std::initializer_list<IID> iids) {
    for (const IID& iid : iids) points_.emplace_back(iid, ConnectionPoint::Create(this, iid));
  }
  ConnectionPoint* Point(REFIID iid) {
    for (auto& p : points_)
      if (p.first == iid) return p.second.get();
    return nullptr;
  }
  /// Fires an event by DISPID on the outgoing interface iid (arguments in the caller's order).
  HRESULT FireEvent(REFIID iid, DISPID id, const VARIANT* args = nullptr, UINT count = 0) {
    ConnectionPoint* p = Point(iid);
    if (!p) return CONNECT_E_NOCONNECTION;
    if constexpr (T::kOwnedByThread) {
      // Inside a dispatch call the object stays until that call returns, whatever the sinks do.
      T* self = static_cast<T*>(this);
      if (self->invoke_depth_ > 0 && self->OnOwnerThread()) {
        self->InternalAddRef();
        ++self->deferred_releases_;
      }
    }
    return p->Fire(id, args, count);
  }
  void CloseConnectionPoints() {
    for (auto& p : points_) p.second->UnadviseAll();
  }

 private:
  std::vector<std::pair<IID, std::shared_ptr<ConnectionPoint>>> points_;
};

}  // namespace platform::com

/// Gives a class its CLSID and a creator for the object map.
template <class T, const CLSID* Clsid>
class CComCoClass {
 public:
  static const CLSID& GetObjectCLSID() { return *Clsid; }
  static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    return CComObject<T>::CreateInstance(outer, riid, ppv);
  }
  /// The class's registry script (none unless the class declares one with DECLARE_REGISTRY).
  static const wchar_t* RegistryScript() { return nullptr; }
};

/// Declares the class's registry script (a wide string literal, see Registrar).
#define DECLARE_REGISTRY_SCRIPT(text) \
  static const wchar_t* RegistryScript() { return text; }

/// Enters a class into its module's object map at load.
#define OBJECT_ENTRY_AUTO(clsid, cls)                         \
  static const ::platform::com::ObjectMapAdder _objmap_##cls{ \
      ::platform::com::ObjectMapEntry{&(clsid), &cls::CreateInstance, &cls::RegistryScript}};
