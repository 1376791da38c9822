// Interface maps, class factories and server modules.
#include "platform/com/atl.h"

#include <exception>
#include <string>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/com/comptr.h"

namespace platform::com {

HRESULT CurrentExceptionResult(const char* where, DISPID id, EXCEPINFO* excep) {
  HRESULT hr = DISP_E_EXCEPTION;
  std::string what;
  try {
    throw;
  } catch (const CAtlException& e) {
    hr = e.m_hr;
    what = "error " + std::to_string(static_cast<unsigned>(hr));
  } catch (const _com_error& e) {
    hr = e.Error();
    what = platform::ToUtf8(e.ErrorMessage());
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "an unknown exception";
  }
  if (hr == DISP_E_EXCEPTION && excep) {
    *excep = EXCEPINFO{};
    excep->scode = E_FAIL;
    const std::wstring d = platform::FromUtf8(what);
    excep->bstrDescription = SysAllocStringLen(d.data(), static_cast<UINT>(d.size()));
  }
  platform::WriteProductLog(platform::kLogProblem,
                            std::string("COM ") + where + " " + std::to_string(id) + " ended by " + what);
  return hr;
}

HRESULT InternalQueryInterface(void* self, const InterfaceEntry* entries, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!entries || !entries[0].iid) return E_NOINTERFACE;
  void* found = nullptr;
  if (iid == IID_IUnknown) {
    found = entries[0].cast(self);
  } else {
    for (const InterfaceEntry* e = entries; e->iid; ++e)
      if (*e->iid == iid) {
        found = e->cast(self);
        break;
      }
  }
  if (!found) return E_NOINTERFACE;
  static_cast<IUnknown*>(found)->AddRef();
  *ppv = found;
  return S_OK;
}

namespace {

class ClassFactory final : public IClassFactory {
 public:
  ClassFactory(CreatorFn creator, std::atomic<long>* lock) : creator_(creator), lock_(lock) {
    CountObject(+1);
  }
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++ref_); }
  ULONG Release() override {
    const long r = --ref_;
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return creator_(outer, riid, ppv);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock_) *lock_ += lock ? 1 : -1;
    return S_OK;
  }

 private:
  ~ClassFactory() { CountObject(-1); }
  std::atomic<long> ref_{0};
  CreatorFn creator_;
  std::atomic<long>* lock_;
};

}  // namespace

HRESULT CreateClassFactory(CreatorFn creator, std::atomic<long>* module_lock, IClassFactory** out) {
  if (!out || !creator) return E_POINTER;
  *out = new ClassFactory(creator, module_lock);
  (*out)->AddRef();
  return S_OK;
}

ServerModule::ServerModule(std::atomic<long>* lock_count) : lock_(lock_count) {}
ServerModule::~ServerModule() { Term(); }

void ServerModule::Add(const ObjectMapEntry& entry) {
  std::lock_guard lock(mu_);
  entries_.push_back(entry);
}

HRESULT ServerModule::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* f = nullptr;
  {
    std::lock_guard lock(mu_);
    for (auto& kept : factories_)
      if (kept.first == clsid) f = kept.second;
    if (!f) {
      for (const auto& e : entries_)
        if (*e.clsid == clsid) {
          // Kept for the module's life; its own reference does not hold the module.
          if (FAILED(CreateClassFactory(e.creator, lock_, &f))) return E_OUTOFMEMORY;
          CountObject(-1);
          factories_.emplace_back(clsid, f);
          break;
        }
    }
    if (!f) return CLASS_E_CLASSNOTAVAILABLE;
    f->AddRef();
  }
  const HRESULT hr = f->QueryInterface(riid, ppv);
  f->Release();
  return hr;
}

HRESULT ServerModule::CanUnloadNow() const { return lock_->load() == 0 ? S_OK : S_FALSE; }

HRESULT ServerModule::UpdateRegistry(bool do_register, const std::wstring& module_path,
                                     std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> extra) {
  HRESULT last = S_OK;
  for (const auto& e : entries_) {
    const wchar_t* script = e.registry_script ? e.registry_script() : nullptr;
    if (!script) continue;
    Registrar r;
    r.AddReplacement(L"MODULE", module_path);
    for (const auto& [k, v] : extra) r.AddReplacement(k, v);
    last = do_register ? r.StringRegister(script) : r.StringUnregister(script);
    if (FAILED(last)) return last;
  }
  return last;
}

void ServerModule::Term() {
  std::vector<std::pair<CLSID, IClassFactory*>> drop;
  {
    std::lock_guard lock(mu_);
    drop.swap(factories_);
  }
  for (auto& f : drop) {
    CountObject(+1);  // balances the count dropped when it was kept
    f.second->Release();
  }
}

}  // namespace platform::com
