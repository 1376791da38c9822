// The process's COM runtime: task memory, GUID text, the class-object table and the in-process
// servers loaded from the registry store.
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/base/product_log.h"
#include "platform/com/com.h"
#include "platform/com/git.h"
#include "platform/com/internal/util.h"
#include "platform/com/registration.h"

namespace platform::com::internal {
// Finds a class's factory among those registered at run time and, failing that, in a shared
// library named in the registry store. CoCreateInstance goes through CoGetClassObject, which
// searches the class table first and calls FromRegisteredLibrary last. Classes and libraries share
// one non-recursive mutex, so the code copies what it needs under the lock and then calls
// QueryInterface, Release or DllGetClassObject with the lock released. The initialization count
// and the locale belong to each thread and need no lock.
HRESULT GlobalInterfaceTable(REFIID riid, void** ppv);  // git.cpp
}

namespace {

using platform::com::internal::TaskString;

std::atomic<long> g_live_objects{0};
thread_local int t_init_count = 0;
thread_local LCID t_locale = 0x0400;  // LOCALE_USER_DEFAULT

// The entry owns one reference to factory, taken by CoRegisterClassObject and given back by
// CoRevokeClassObject. Several entries may carry the same clsid; the cookie tells them apart.
struct ClassEntry {
  DWORD cookie;
  CLSID clsid;
  IUnknown* factory;
};

struct Library {
  std::string path;
  void* handle;
  // Null when the library does not export DllCanUnloadNow; CoFreeUnusedLibraries then leaves it
  // loaded.
  LPFNCANUNLOADNOW can_unload;
};

struct Runtime {
  std::mutex mu;
  DWORD next_cookie = 1;
  std::vector<ClassEntry> classes;
  std::vector<Library> libraries;
};

Runtime& R() {
  static Runtime* r = new Runtime();  // outlives every module's static destructors
  return *r;
}

HRESULT FromRegisteredLibrary(REFCLSID clsid, REFIID riid, void** ppv) {
  std::wstring path;
  if (!platform::com::ReadClassesString(L"CLSID\\" + platform::GuidToString(clsid) + L"\\InprocServer32", L"",
                                        &path) ||
      path.empty())
    return REGDB_E_CLASSNOTREG;
  const std::string file = platform::ToUtf8(path);
  LPFNGETCLASSOBJECT get = nullptr;
  {
    // The lock covers just the list. It is dropped before dlopen and DllGetClassObject, since a
    // library's initializers may register classes and would block on this mutex.
    std::lock_guard lock(R().mu);
    for (const auto& lib : R().libraries)
      if (lib.path == file)
        get = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(lib.handle, "DllGetClassObject"));
  }
  if (!get) {
    // RTLD_NOW makes a library with unresolved symbols fail here rather than in a later call;
    // RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards, as servers export the
    // same entry point names.
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      platform::WriteProductLog(platform::kLogProblem,
                                std::string("COM: cannot load ") + file + ": " + dlerror());
      return CO_E_DLLNOTFOUND;
    }
    get = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(h, "DllGetClassObject"));
    if (!get) {
      dlclose(h);
      return CO_E_ERRORINDLL;
    }
    std::lock_guard lock(R().mu);
    R().libraries.push_back({file, h, reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(h, "DllCanUnloadNow"))});
  }
  return get(clsid, riid, ppv);
}

}  // namespace

PLATFORM_COM_API HRESULT CoInitialize(void* reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}
// Both arguments are ignored; just the nesting count matters. Three calls on a thread answer S_OK,
// S_FALSE, S_FALSE, and three CoUninitialize calls are needed before S_OK comes again.
PLATFORM_COM_API HRESULT CoInitializeEx(void*, DWORD) { return t_init_count++ == 0 ? S_OK : S_FALSE; }
PLATFORM_COM_API void CoUninitialize() {
  if (t_init_count > 0) --t_init_count;
}

// malloc(0) may return null, which a caller would take for lack of memory, so a request for 0
// bytes becomes 1.
PLATFORM_COM_API void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }
// Asking for at least 1 byte also keeps realloc from treating size 0 as a request to free p.
PLATFORM_COM_API void* CoTaskMemRealloc(void* p, std::size_t bytes) {
  return std::realloc(p, bytes ? bytes : 1);
}
PLATFORM_COM_API void CoTaskMemFree(void* p) { std::free(p); }

PLATFORM_COM_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD,
                                               DWORD* cookie) {
  if (!factory || !cookie) return E_INVALIDARG;
  factory->AddRef();
  std::lock_guard lock(R().mu);
  *cookie = R().next_cookie++;
  R().classes.push_back({*cookie, clsid, factory});
  return S_OK;
}

// Unlinks the entry under the lock but releases the factory after it, because a final Release runs
// the factory's destructor, which may call back into this table. A cookie already revoked gives
// E_INVALIDARG.
PLATFORM_COM_API HRESULT CoRevokeClassObject(DWORD cookie) {
  IUnknown* f = nullptr;
  {
    std::lock_guard lock(R().mu);
    auto& c = R().classes;
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it->cookie == cookie) {
        f = it->factory;
        c.erase(it);
        break;
      }
  }
  if (!f) return E_INVALIDARG;
  f->Release();
  return S_OK;
}

PLATFORM_COM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IUnknown* f = nullptr;
  {
    std::lock_guard lock(R().mu);
    // Searched from the newest entry: with cookies 1 and 2 on one clsid, 2 answers, and revoking 2
    // brings 1 back.
    for (auto it = R().classes.rbegin(); it != R().classes.rend(); ++it)
      if (it->clsid == clsid) {
        f = it->factory;
        // Taken while the lock is held, so a revoke on another thread cannot drop the last
        // reference before QueryInterface runs.
        f->AddRef();
        break;
      }
  }
  if (f) {
    const HRESULT hr = f->QueryInterface(riid, ppv);
    f->Release();
    return hr;
  }
  // The context limits library loading alone; a factory in the table is returned whatever context
  // was asked for.
  if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
  return FromRegisteredLibrary(clsid, riid, ppv);
}

PLATFORM_COM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                                          void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Answered before the class table is consulted, so a factory registered under this CLSID is not
  // used here.
  if (clsid == CLSID_StdGlobalInterfaceTable) {
    if (outer) return CLASS_E_NOAGGREGATION;
    return platform::com::internal::GlobalInterfaceTable(riid, ppv);
  }
  IClassFactory* f = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&f));
  if (FAILED(hr)) return hr;
  hr = f->CreateInstance(outer, riid, ppv);
  f->Release();
  return hr;
}

PLATFORM_COM_API void CoFreeUnusedLibraries() {
  std::vector<Library> drop;
  {
    std::lock_guard lock(R().mu);
    auto& libs = R().libraries;
    for (auto it = libs.begin(); it != libs.end();) {
      // This call runs under the table's mutex, so a DllCanUnloadNow that registers or looks up a
      // class would deadlock.
      if (it->can_unload && it->can_unload() == S_OK) {
        drop.push_back(*it);
        it = libs.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Closed after the lock is dropped, because dlclose runs the library's static destructors.
  for (auto& l : drop) dlclose(l.handle);
}

PLATFORM_COM_API HRESULT CLSIDFromProgID(LPCOLESTR prog_id, CLSID* clsid) {
  if (!prog_id || !clsid) return E_INVALIDARG;
  std::wstring_view id(prog_id);
  if (!id.empty() && id.front() == L'{') {
    auto g = platform::GuidFromString(id);
    if (!g) return CO_E_CLASSSTRING;
    *clsid = *g;
    return S_OK;
  }
  // A backslash would make the name a path to some other key below the classes root.
  if (id.empty() || id.find(L'\\') != std::wstring_view::npos) return CO_E_CLASSSTRING;
  std::wstring text;
  if (!platform::com::ReadClassesString(std::wstring(id) + L"\\CLSID", L"", &text)) {
    // A version-independent ProgID names its current version.
    std::wstring cur;
    // CurVer is followed one step: "App.Doc" naming "App.Doc.2" reads "App.Doc.2\CLSID", and a
    // CurVer of that second key is not looked at. A key naming itself is refused, as its CLSID
    // lookup has just failed.
    if (platform::com::ReadClassesString(std::wstring(id) + L"\\CurVer", L"", &cur) && !cur.empty() &&
        !platform::com::internal::EqualsNoCase(cur, id) &&
        platform::com::ReadClassesString(cur + L"\\CLSID", L"", &text)) {
    } else {
      return CO_E_CLASSSTRING;
    }
  }
  auto g = platform::GuidFromString(text);
  if (!g) return CO_E_CLASSSTRING;
  *clsid = *g;
  return S_OK;
}

PLATFORM_COM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* prog_id) {
  if (!prog_id) return E_INVALIDARG;
  *prog_id = nullptr;
  std::wstring text;
  if (!platform::com::ReadClassesString(L"CLSID\\" + platform::GuidToString(clsid) + L"\\ProgID", L"",
                                        &text) ||
      text.empty())
    return REGDB_E_CLASSNOTREG;
  *prog_id = TaskString(text);
  return *prog_id ? S_OK : E_OUTOFMEMORY;
}

PLATFORM_COM_API HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (!text || !clsid) return E_INVALIDARG;
  if (text[0] == L'{') {
    auto g = platform::GuidFromString(text);
    if (!g) return CO_E_CLASSSTRING;
    *clsid = *g;
    return S_OK;
  }
  return CLSIDFromProgID(text, clsid);
}

PLATFORM_COM_API HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
  if (!text || !iid) return E_INVALIDARG;
  auto g = platform::GuidFromString(text);
  // The opening brace is required here even if the parser accepts text without it.
  if (!g || text[0] != L'{') return E_INVALIDARG;
  *iid = *g;
  return S_OK;
}

PLATFORM_COM_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  *text = TaskString(platform::GuidToString(clsid));
  return *text ? S_OK : E_OUTOFMEMORY;
}
PLATFORM_COM_API HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

// Counts include the terminating null: text of 38 characters needs max of at least 39 and returns
// 39. A smaller buffer gives 0 and is left untouched.
PLATFORM_COM_API int StringFromGUID2(REFGUID guid, LPOLESTR out, int max) {
  const std::wstring s = platform::GuidToString(guid);
  if (!out || max < static_cast<int>(s.size()) + 1) return 0;
  std::wmemcpy(out, s.c_str(), s.size() + 1);
  return static_cast<int>(s.size()) + 1;
}

PLATFORM_COM_API BOOL IsEqualGUID(REFGUID a, REFGUID b) { return a == b ? TRUE : FALSE; }
PLATFORM_COM_API BOOL IsEqualIID(REFIID a, REFIID b) { return a == b ? TRUE : FALSE; }
PLATFORM_COM_API BOOL IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b ? TRUE : FALSE; }
PLATFORM_COM_API HRESULT CoCreateGuid(GUID* out) {
  if (!out) return E_POINTER;
  *out = platform::NewGuid();
  return S_OK;
}

PLATFORM_COM_API LCID GetThreadLocale() { return t_locale; }
PLATFORM_COM_API BOOL SetThreadLocale(LCID lcid) {
  t_locale = lcid;
  return TRUE;
}

namespace platform::com {

long LiveObjects() { return g_live_objects.load(); }
void CountObject(int delta) { g_live_objects += delta; }

}  // namespace platform::com
