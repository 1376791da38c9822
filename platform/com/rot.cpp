// Item monikers, bind contexts and the running object table over a replaceable backend.
#include "platform/com/rot.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/com/com.h"
#include "platform/com/internal/object.h"
#include "platform/com/internal/util.h"

namespace platform::com {

namespace {

using internal::Fold;
using internal::Ref;
using internal::TaskString;

// Implements the running object table, where objects are found by a moniker's display name
// compared without case. Registering and looking up both reduce the moniker to that string and
// pass it to the current backend, which holds the entries. The backend can be swapped at run time,
// so the table remembers for each cookie which backend issued it. Item monikers bind by looking
// themselves up in the table, and bind contexts hold references for the length of a binding. The
// active object functions use the same table under names of the form "!{clsid}".
template <class Itf>
using Simple = internal::Counted<Itf>;

class InProcessBackend final : public RotBackend {
 public:
  ~InProcessBackend() override {
    // Weak entries were added without a reference, so only strong ones are released.
    for (auto& e : entries_)
      if (e.strong && e.object) e.object->Release();
  }
  // Duplicate names are accepted and each gets its own cookie. Numbering starts at 1, which leaves
  // 0 free to mean no registration.
  DWORD Add(const std::wstring& name, IUnknown* object, bool strong) override {
    if (strong) object->AddRef();
    std::lock_guard lock(mu_);
    const DWORD cookie = next_++;
    entries_.push_back({cookie, name, Fold(name), object, strong});
    return cookie;
  }
  bool Remove(DWORD cookie) override {
    Entry e{};
    {
      std::lock_guard lock(mu_);
      auto it = entries_.begin();
      for (; it != entries_.end() && it->cookie != cookie; ++it) {
      }
      if (it == entries_.end()) return false;
      // The entry is copied out so that Release runs after the lock is dropped. The last Release
      // may run the object's own code, and a call from there back into the table would deadlock on
      // mu_.
      e = *it;
      entries_.erase(it);
    }
    if (e.strong) e.object->Release();
    return true;
  }
  // Returns the oldest entry of that name with a reference the caller must release, or null.
  IUnknown* Find(const std::wstring& name) override {
    const std::wstring key = Fold(name);
    std::lock_guard lock(mu_);
    for (auto& e : entries_)
      if (e.key == key) {
        // Taken under the lock, so a concurrent Remove cannot drop the last reference first. A
        // weakly registered object must be revoked before it is destroyed, as this call uses its
        // pointer.
        e.object->AddRef();
        return e.object;
      }
    return nullptr;
  }
  std::vector<std::wstring> Names() override {
    std::lock_guard lock(mu_);
    std::vector<std::wstring> out;
    for (auto& e : entries_) out.push_back(e.name);
    return out;
  }

 private:
  struct Entry {
    DWORD cookie;
    // name keeps the spelling given, for Names(); key is the folded form that Find compares.
    std::wstring name, key;
    IUnknown* object;
    bool strong;
  };
  std::mutex mu_;
  DWORD next_ = 1;
  std::vector<Entry> entries_;
};

std::mutex g_backend_mu;
// The slot is allocated once and not freed, so it stays usable while other statics are destroyed.
// Callers hold g_backend_mu.
std::shared_ptr<RotBackend>& BackendSlot() {
  static auto* b = new std::shared_ptr<RotBackend>(std::make_shared<InProcessBackend>());
  return *b;
}
// The copied pointer keeps the backend alive for the caller even if SetRotBackend replaces it
// meanwhile.
std::shared_ptr<RotBackend> Backend() {
  std::lock_guard lock(g_backend_mu);
  return BackendSlot();
}

// Copies the display name into *out and frees the task memory GetDisplayName returned. A null
// moniker gives E_INVALIDARG.
HRESULT NameOf(IMoniker* m, std::wstring* out) {
  if (!m) return E_INVALIDARG;
  LPOLESTR n = nullptr;
  const HRESULT hr = m->GetDisplayName(nullptr, nullptr, &n);
  if (FAILED(hr)) return hr;
  *out = n ? n : L"";
  CoTaskMemFree(n);
  return S_OK;
}

class ItemMoniker final : public Simple<IMoniker> {
 public:
  ItemMoniker(std::wstring delim, std::wstring item) : delim_(std::move(delim)), item_(std::move(item)) {}
  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID{0x00000304, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    return S_OK;
  }
  // Binds only to an object that is already in the table; it does not create one. Without a
  // context it goes to the process's table directly.
  HRESULT BindToObject(IBindCtx* ctx, IMoniker*, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Ref<IRunningObjectTable> rot;
    const HRESULT hr = ctx ? ctx->GetRunningObjectTable(rot.out()) : GetRunningObjectTable(0, rot.out());
    if (FAILED(hr)) return hr;
    Ref<IUnknown> obj;
    if (rot->GetObject(this, obj.out()) != S_OK) return MK_E_UNAVAILABLE;
    return obj->QueryInterface(riid, ppv);
  }
  // Joins delimiter and item, "!" and "Doc1" giving "!Doc1". The caller frees the string with
  // CoTaskMemFree.
  HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
    if (!name) return E_POINTER;
    *name = TaskString(delim_ + item_);
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT IsEqual(IMoniker* other) override {
    std::wstring n;
    if (!other || FAILED(NameOf(other, &n))) return S_FALSE;
    // Whole display names are compared, so another IMoniker implementation can be equal too.
    return Fold(n) == Fold(delim_ + item_) ? S_OK : S_FALSE;
  }
  HRESULT Hash(DWORD* hash) override {
    if (!hash) return E_POINTER;
    DWORD h = 0;
    // Folding first makes "AB" and "ab" hash alike: 97 * 31 + 98 = 3105. Longer names wrap around
    // at 32 bits.
    for (wchar_t c : Fold(item_)) h = h * 31 + static_cast<DWORD>(c);
    *hash = h;
    return S_OK;
  }
  HRESULT IsRunning(IBindCtx*, IMoniker*, IMoniker*) override {
    Ref<IRunningObjectTable> rot;
    if (FAILED(GetRunningObjectTable(0, rot.out()))) return S_FALSE;
    return rot->IsRunning(this);
  }

 private:
  std::wstring delim_, item_;
};

class MonikerEnum final : public Simple<IEnumMoniker> {
 public:
  // Works on a snapshot of names, so later registrations and revocations do not show up.
  explicit MonikerEnum(std::vector<std::wstring> names) : names_(std::move(names)) {}
  // Each moniker in out carries a reference for the caller. Fewer than count gives S_FALSE, with
  // the number delivered in *fetched.
  HRESULT Next(ULONG count, IMoniker** out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG n = 0;
    for (; n < count && pos_ < names_.size(); ++n, ++pos_) {
      ULONG eaten = 0;
      // A name that is not "!item" (another process's entry, a moniker of another delimiter)
      // still comes out as a moniker whose display name is that name.
      if (FAILED(MkParseDisplayName(nullptr, names_[pos_].c_str(), &eaten, &out[n])) &&
          FAILED(CreateItemMoniker(L"", names_[pos_].c_str(), &out[n])))
        break;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    pos_ += count;
    // With 5 names and position 3, skipping 2 lands on the end and gives S_OK; skipping 4 would
    // reach 7, so the position is set to 5 and the result is S_FALSE.
    if (pos_ > names_.size()) {
      pos_ = names_.size();
      return S_FALSE;
    }
    return S_OK;
  }
  HRESULT Reset() override {
    pos_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumMoniker** out) override {
    if (!out) return E_POINTER;
    auto* e = new MonikerEnum(names_);
    // The copy goes on from the current position, not from the start.
    e->pos_ = pos_;
    e->AddRef();
    *out = e;
    return S_OK;
  }

 private:
  std::vector<std::wstring> names_;
  std::size_t pos_ = 0;
};

// The table itself lives as long as the process and is not counted among live objects.
class Rot final : public IRunningObjectTable {
 public:
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == IRunningObjectTable::kIid) {
      *ppv = static_cast<IRunningObjectTable*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed because the table is not destroyed; Release does not report 0, so callers
  // see it as still alive.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // Adds the object even when its name is taken. MK_S_MONIKERALREADYREGISTERED is a success code,
  // and the cookie that comes with it is valid and must be revoked.
  HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) override {
    if (!object || !name || !cookie) return E_INVALIDARG;
    *cookie = 0;
    std::wstring n;
    const HRESULT hr = NameOf(name, &n);
    if (FAILED(hr)) return hr;
    auto b = Backend();
    IUnknown* existing = b->Find(n);
    // Find added a reference that is given back here. After this the pointer serves only as a yes
    // or no and must not be used.
    if (existing) existing->Release();
    {
      // The lock covers both adding and recording, so Revoke cannot see the cookie before its
      // owner is known.
      std::lock_guard lock(mu_);
      *cookie = b->Add(n, object, (flags & ROTFLAGS_REGISTRATIONKEEPSALIVE) != 0);
      // Lets Revoke reach the backend that holds the entry after another one has been installed,
      // and keeps that backend alive until then.
      owners_[*cookie] = b;
    }
    return existing ? MK_S_MONIKERALREADYREGISTERED : S_OK;
  }
  HRESULT Revoke(DWORD cookie) override {
    std::shared_ptr<RotBackend> b;
    {
      std::lock_guard lock(mu_);
      auto it = owners_.find(cookie);
      if (it == owners_.end()) return E_INVALIDARG;
      b = it->second;
      // Forgetting the cookie first makes a second Revoke fail with E_INVALIDARG. Remove is called
      // after the lock is dropped, because it may release the object and run its code.
      owners_.erase(it);
    }
    return b->Remove(cookie) ? S_OK : E_INVALIDARG;
  }
  HRESULT IsRunning(IMoniker* name) override {
    std::wstring n;
    if (FAILED(NameOf(name, &n))) return E_INVALIDARG;
    IUnknown* o = Backend()->Find(n);
    if (!o) return S_FALSE;
    // Only the object's presence matters, so the reference from Find is returned at once.
    o->Release();
    return S_OK;
  }
  // The reference Find took passes to the caller.
  HRESULT GetObject(IMoniker* name, IUnknown** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    std::wstring n;
    if (FAILED(NameOf(name, &n))) return E_INVALIDARG;
    *object = Backend()->Find(n);
    return *object ? S_OK : MK_E_UNAVAILABLE;
  }
  HRESULT EnumRunning(IEnumMoniker** out) override {
    if (!out) return E_POINTER;
    *out = new MonikerEnum(Backend()->Names());
    (*out)->AddRef();
    return S_OK;
  }

 private:
  std::mutex mu_;
  std::map<DWORD, std::shared_ptr<RotBackend>> owners_;
};

Rot& TheRot() {
  static Rot* r = new Rot();
  return *r;
}

class BindCtx final : public Simple<IBindCtx> {
 public:
  ~BindCtx() override { ReleaseBoundObjects(); }
  // The same object may be added several times. Each call holds its own reference, and
  // RevokeObjectBound undoes one of them.
  HRESULT RegisterObjectBound(IUnknown* o) override {
    if (!o) return E_INVALIDARG;
    o->AddRef();
    bound_.push_back(o);
    return S_OK;
  }
  HRESULT RevokeObjectBound(IUnknown* o) override {
    for (auto it = bound_.begin(); it != bound_.end(); ++it)
      if (*it == o) {
        bound_.erase(it);
        o->Release();
        return S_OK;
      }
    return MK_E_NOOBJECT;
  }
  HRESULT ReleaseBoundObjects() override {
    // The list is moved out before anything is released, so an object that calls back into this
    // context does not change the list being walked.
    auto b = std::move(bound_);
    bound_.clear();
    for (auto* o : b) o->Release();
    for (auto& [k, o] : params_) o->Release();
    params_.clear();
    return S_OK;
  }
  HRESULT SetBindOptions(BIND_OPTS* o) override {
    if (!o) return E_POINTER;
    opts_ = *o;
    return S_OK;
  }
  HRESULT GetBindOptions(BIND_OPTS* o) override {
    if (!o) return E_POINTER;
    *o = opts_;
    return S_OK;
  }
  HRESULT GetRunningObjectTable(IRunningObjectTable** rot) override {
    return ::GetRunningObjectTable(0, rot);
  }
  HRESULT RegisterObjectParam(LPOLESTR key, IUnknown* o) override {
    if (!key || !o) return E_INVALIDARG;
    // The new object is referenced before the old one is released, so registering the same object
    // again under its key cannot destroy it.
    o->AddRef();
    // A new key starts with a null pointer, hence the test before Release.
    auto& slot = params_[key];
    if (slot) slot->Release();
    slot = o;
    return S_OK;
  }
  HRESULT GetObjectParam(LPOLESTR key, IUnknown** o) override {
    if (!key || !o) return E_INVALIDARG;
    auto it = params_.find(key);
    *o = it == params_.end() ? nullptr : it->second;
    if (!*o) return E_FAIL;
    (*o)->AddRef();
    return S_OK;
  }
  HRESULT RevokeObjectParam(LPOLESTR key) override {
    auto it = key ? params_.find(key) : params_.end();
    if (it == params_.end()) return E_FAIL;
    it->second->Release();
    params_.erase(it);
    return S_OK;
  }

 private:
  std::vector<IUnknown*> bound_;
  std::map<std::wstring, IUnknown*> params_;
  BIND_OPTS opts_{sizeof(BIND_OPTS), 0, 0, 0};
};

// Must equal the display name RegisterActiveObject's moniker produces, since GetActiveObject looks
// the object up by this string alone.
std::wstring ActiveName(REFCLSID clsid) { return L"!" + GuidToString(clsid); }

}  // namespace

// Null installs a fresh, empty in-process backend. Entries in the old one are no longer found, but
// their cookies can still be revoked.
void SetRotBackend(std::shared_ptr<RotBackend> backend) {
  std::lock_guard lock(g_backend_mu);
  BackendSlot() = backend ? std::move(backend) : std::make_shared<InProcessBackend>();
}

}  // namespace platform::com

using namespace platform::com;

PLATFORM_COM_API HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** rot) {
  if (!rot) return E_POINTER;
  *rot = &TheRot();
  return S_OK;
}

PLATFORM_COM_API HRESULT CreateBindCtx(DWORD, IBindCtx** ctx) {
  if (!ctx) return E_POINTER;
  *ctx = new BindCtx();
  (*ctx)->AddRef();
  return S_OK;
}

PLATFORM_COM_API HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!item) return E_INVALIDARG;
  *out = new ItemMoniker(delimiter ? delimiter : L"!", item);
  (*out)->AddRef();
  return S_OK;
}

// Takes only "!" followed by at least one character, and the rest of the text becomes a single
// item. "!Doc1" sets *eaten to 5; "!" alone gives MK_E_SYNTAX and *eaten 0.
PLATFORM_COM_API HRESULT MkParseDisplayName(IBindCtx*, LPCOLESTR name, ULONG* eaten, IMoniker** out) {
  if (!out || !name) return E_POINTER;
  *out = nullptr;
  std::wstring_view n(name);
  if (eaten) *eaten = 0;
  if (n.size() < 2 || n[0] != L'!') return MK_E_SYNTAX;
  const HRESULT hr = CreateItemMoniker(L"!", std::wstring(n.substr(1)).c_str(), out);
  if (SUCCEEDED(hr) && eaten) *eaten = static_cast<ULONG>(n.size());
  return hr;
}

PLATFORM_COM_API HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie) {
  if (!object || !cookie) return E_INVALIDARG;
  Ref<IMoniker> m;
  CreateItemMoniker(L"!", platform::GuidToString(clsid).c_str(), m.out());
  // Just the exact value ACTIVEOBJECT_WEAK registers without a reference; other flags keep the
  // object alive until it is revoked.
  const DWORD rot_flags = flags == ACTIVEOBJECT_WEAK ? 0 : ROTFLAGS_REGISTRATIONKEEPSALIVE;
  return TheRot().Register(rot_flags, object, m.get(), cookie);
}

PLATFORM_COM_API HRESULT RevokeActiveObject(DWORD cookie, void*) { return TheRot().Revoke(cookie); }

// Asks the backend directly by name, without making a moniker. The caller releases the object it
// gets.
PLATFORM_COM_API HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** object) {
  if (!object) return E_POINTER;
  *object = Backend()->Find(ActiveName(clsid));
  return *object ? S_OK : MK_E_UNAVAILABLE;
}
