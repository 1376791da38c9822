// The global interface table.
#include "platform/com/git.h"

#include <map>
#include <mutex>

#include "platform/com/apartment.h"
#include "platform/com/atl.h"
#include "platform/com/com.h"

namespace platform::com::internal {

namespace {

// One per process, never counted among live objects.
class Git final : public IGlobalInterfaceTable {
 public:
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == IGlobalInterfaceTable::kIid) {
      *ppv = static_cast<IGlobalInterfaceTable*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the table is never destroyed; that is also why QueryInterface
  // hands out the pointer without counting.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID riid, DWORD* cookie) override {
    if (!object || !cookie) return E_INVALIDARG;
    *cookie = 0;
    IUnknown* held = nullptr;
    // The reference got here is the one the table keeps until the cookie is revoked. It is asked
    // for before mu_ is taken, so the object's code does not run under the lock.
    const HRESULT hr = object->QueryInterface(riid, reinterpret_cast<void**>(&held));
    if (FAILED(hr)) return hr;
    // The calling thread's apartment becomes the owner, so an object tied to a thread must be
    // registered from that thread.
    ApartmentRef owner = CurrentApartment();
    std::lock_guard lock(mu_);
    *cookie = next_++;
    entries_[*cookie] = Entry{held, riid, std::move(owner)};
    return S_OK;
  }
  HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override {
    Entry e;
    {
      std::lock_guard lock(mu_);
      auto it = entries_.find(cookie);
      if (it == entries_.end()) return E_INVALIDARG;
      // The entry leaves the map under the lock and is released after it: a last Release may run a
      // destructor that calls back into the table. A second revoke of the cookie gets
      // E_INVALIDARG.
      e = std::move(it->second);
      entries_.erase(it);
    }
    IUnknown* o = e.object;
    // The reference goes on the thread that gave it, when that thread is still there.
    if (CallInApartment(e.owner, [o] {
          o->Release();
          return S_OK;
        }) == RPC_E_DISCONNECTED)
      o->Release();
    return S_OK;
  }
  HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Entry e;
    {
      std::lock_guard lock(mu_);
      auto it = entries_.find(cookie);
      if (it == entries_.end()) return E_INVALIDARG;
      e = it->second;
    }
    if (IsCurrentApartment(e.owner)) return e.object->QueryInterface(riid, ppv);
    if (!ApartmentAlive(e.owner)) return RPC_E_DISCONNECTED;
    if (riid == IID_IDispatch) {
      IDispatch* d = nullptr;
      HRESULT hr = CallInApartment(
          e.owner, [&] { return e.object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)); });
      if (FAILED(hr)) return hr;
      IDispatch* proxy = nullptr;
      hr = CreateProxyObject(d, e.owner, &proxy);
      // The reference was taken in the owner's apartment and is given back there, whether or not
      // the proxy was made.
      CallInApartment(e.owner, [d] {
        d->Release();
        return S_OK;
      });
      *ppv = proxy;
      return hr;
    }
    // Other interfaces go over as they are, but only for free-threaded objects: a call through
    // them would run here, on the wrong thread.
    if (riid != IID_IUnknown) {
      // Only whether the object answers kIidThreadOwned matters, so the marker is released at
      // once.
      IUnknown* marker = nullptr;
      if (SUCCEEDED(e.object->QueryInterface(kIidThreadOwned, reinterpret_cast<void**>(&marker)))) {
        marker->Release();
        return RPC_E_WRONG_THREAD;
      }
    }
    return e.object->QueryInterface(riid, ppv);
  }

 private:
  // Copying an Entry adds no reference; the single counted one belongs to the registration.
  struct Entry {
    IUnknown* object = nullptr;
    IID iid{};
    ApartmentRef owner;
  };
  std::mutex mu_;
  // Read and raised under mu_: the first cookie is 0x100, the next 0x101.
  DWORD next_ = 0x100;
  std::map<DWORD, Entry> entries_;
};

}  // namespace

HRESULT GlobalInterfaceTable(REFIID riid, void** ppv) {
  static Git* git = new Git();
  return git->QueryInterface(riid, ppv);
}

}  // namespace platform::com::internal
