// The launcher server's class and its registration.
#include "launch/launchery/launchery.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <thread>

#include "identity/constants.h"
#include "launch/registry/registry_iteration.h"
#include "platform/base/bstr.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/registration.h"
#include "platform/com/rot.h"
#include "platform/com/typelib.h"
#include "platform/xproc/xproc.h"

// Builds the automation object that starts the CAD host or attaches to a running one, and writes
// its class registration. A launch takes a lock shared between processes, records the names in the
// running object table, spawns Startiva and polls the table until an API entry with a new name
// yields an object. Attaching reads the table directly. The version list and the launcher's folder
// come from the registry and are checked against the disk. Objects are handed over with one
// reference, which the receiver releases.
extern char** environ;

namespace launchery {

namespace {

namespace fs = std::filesystem;
using registry::details::key;
using registry::details::open_subkey;
using registry::details::read_string_value;

// Visits the running object table's entries in the table's own order with their display
// names (a name that cannot be had is the empty name) until `visit` says it is done; false when
// the table cannot be had or enumerated.
bool VisitEntries(const std::function<bool(IRunningObjectTable*, IMoniker*, const std::wstring&)>& visit) {
  // The bind context serves only to reach the table, so it is released at once, whether or not the
  // table came.
  IBindCtx* bind = nullptr;
  if (CreateBindCtx(0, &bind) != S_OK || !bind) return false;
  IRunningObjectTable* rot = nullptr;
  const bool have_table = bind->GetRunningObjectTable(&rot) == S_OK && rot;
  bind->Release();
  if (!have_table) return false;
  IEnumMoniker* e = nullptr;
  if (rot->EnumRunning(&e) != S_OK || !e) {
    rot->Release();
    return false;
  }
  IMoniker* m = nullptr;
  ULONG got = 0;
  bool done = false;
  // Entries are fetched one at a time, so stopping early leaves no unvisited moniker to release.
  while (!done && e->Next(1, &m, &got) == S_OK && got == 1) {
    if (!m) continue;
    LPOLESTR name = nullptr;
    const std::wstring display =
        m->GetDisplayName(nullptr, nullptr, &name) == S_OK && name ? std::wstring(name) : std::wstring();
    CoTaskMemFree(name);
    // The visitor only borrows the table and the moniker; both are released after it returns, so
    // it must add a reference to keep either.
    done = visit(rot, m, display);
    m->Release();
    m = nullptr;
  }
  e->Release();
  rot->Release();
  return true;
}

// Something must stand before the tag: in "!4242OXUApiLibROT" it is found at 5 and accepted, while
// a bare "OXUApiLibROT" gives 0 and is refused.
bool IsApiEntry(const std::wstring& name) {
  const auto at = name.find(kApiEntryTag);
  return at != std::wstring::npos && at >= 1;
}

// The table's object under the moniker, as IDispatch; null when it has none.
IDispatch* ObjectOf(IRunningObjectTable* rot, IMoniker* m) {
  IUnknown* o = nullptr;
  if (rot->GetObject(m, &o) != S_OK || !o) return nullptr;
  IDispatch* d = nullptr;
  // The query adds its own reference, so releasing o below still leaves the caller one on d.
  o->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
  o->Release();
  return d;
}

// The object of the entry of the item "<pid>OXUApiLibROT", as IDispatch; null when none.
IDispatch* EntryOfProcess(long pid) {
  IBindCtx* bind = nullptr;
  if (CreateBindCtx(0, &bind) != S_OK || !bind) return nullptr;
  IRunningObjectTable* rot = nullptr;
  bind->GetRunningObjectTable(&rot);
  bind->Release();
  if (!rot) return nullptr;
  // No scan is needed, since an equal item moniker finds the entry: for process 4242 the item is
  // "4242OXUApiLibROT".
  IMoniker* m = nullptr;
  IDispatch* d = nullptr;
  // The product enters its object under the item moniker's usual delimiter.
  if (CreateItemMoniker(L"!", (std::to_wstring(pid) + kApiEntryTag).c_str(), &m) == S_OK && m) {
    d = ObjectOf(rot, m);
    m->Release();
  }
  rot->Release();
  return d;
}

// The first product entry in table order that is not in `before`: S_OK with its object, S_FALSE
// when there is none yet, E_FAIL when the table cannot be had.
HRESULT NewEntry(const std::set<std::wstring>& before, IDispatch** out) {
  *out = nullptr;
  const bool read = VisitEntries([&](IRunningObjectTable* rot, IMoniker* m, const std::wstring& name) {
    if (!IsApiEntry(name) || before.count(name)) return false;
    *out = ObjectOf(rot, m);
    // An entry whose object cannot be had is passed over, so it does not hide a later one that
    // works.
    return *out != nullptr;
  });
  // Kept apart from S_FALSE because Launch goes on polling after S_FALSE but gives up on a
  // failure.
  if (!read) return E_FAIL;
  return *out ? S_OK : S_FALSE;
}

// Launches one at a time across the user's processes; the wait for the turn is bounded.
class LaunchTurn {
 public:
  // Without a runtime folder or a lock file, or when time runs out, held_ stays false, so the
  // caller must ask held() before going on.
  explicit LaunchTurn(std::chrono::milliseconds limit) {
    const std::string folder = platform::xproc::RuntimeFolder();
    if (folder.empty()) return;
    // The file exists only to carry the lock. O_CLOEXEC keeps the descriptor out of the spawned
    // Startiva, which could otherwise keep the lock alive after this process died.
    fd_ = ::open((folder + "/LauncheryLauncherMutex.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    const auto end = std::chrono::steady_clock::now() + limit;
    // A blocking flock could not keep to the limit, so the lock is tried every 20 ms; even a very
    // short limit gets one attempt.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (std::chrono::steady_clock::now() >= end) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    held_ = true;
  }
  // The lock file stays on disk, since deleting it could let two processes hold locks on different
  // files of the same name.
  ~LaunchTurn() {
    if (held_) ::flock(fd_, LOCK_UN);
    if (fd_ >= 0) ::close(fd_);
  }
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Starts Startiva from its folder with its one optional argument, by argv; whether it started.
bool StartLauncher(const std::string& folder, const std::wstring& argument) {
  const std::string program = folder + "/Startiva";
  std::vector<std::string> args{program};
  // An empty argument is left out altogether, so RunProduct starts the program with its own path
  // as the only entry.
  if (!argument.empty()) args.push_back(platform::ToUtf8(argument));
  // These pointers lead into the strings of args, so args must be complete first; a later
  // push_back could move them.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Changes the folder of the child only; this process's working directory is shared by all its
  // threads.
  posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  // Startiva ends as soon as the host is started; it is reaped so that no zombie stays.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

// Takes over the caller's reference: it passes into result or, when no result is wanted, is
// released here. A null object becomes E_FAIL, which is how a failed attach reaches the client.
HRESULT GiveObject(VARIANT* result, IDispatch* object) {
  if (!object) return E_FAIL;
  if (!result) {
    object->Release();
    return S_OK;
  }
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
  return S_OK;
}

// Snapshot, start, wait for a new entry: one launch.
HRESULT Launch(const Waits& waits, const std::wstring& argument, VARIANT* result) {
  // Held through the polling as well, so that after a successful launch the next one finds this
  // entry in its own snapshot and does not take it for a new one.
  LaunchTurn turn(waits.turn);
  if (!turn.held()) return E_FAIL;
  // The snapshot must come before the start; taken later, it could already hold the new entry,
  // which this launch would then ignore.
  const std::set<std::wstring> before = RunningNames();
  const std::string folder = LauncherFolder();
  // Without an installation that holds the launcher nothing is started.
  if (folder.empty() || !StartLauncher(folder, argument)) return E_FAIL;
  // The pause comes first, so a launch takes at least one poll. With the defaults, 100 rounds of
  // 1000 ms give the host about 100 seconds to appear.
  for (int round = 0; round < waits.rounds; ++round) {
    std::this_thread::sleep_for(waits.poll);
    IDispatch* d = nullptr;
    const HRESULT hr = NewEntry(before, &d);
    if (hr == S_OK) return GiveObject(result, d);
    if (FAILED(hr)) return hr;  // the table is out of reach: no use waiting on
  }
  return E_FAIL;
}

// The version goes into the registry path as given, so the caller first checks it against
// AvailableCadVersions.
std::wstring FolderOfVersion(const std::wstring& version) {
  const key setup = open_subkey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kadmill\\" + version + L"\\Setup", KEY_READ);
  return read_string_value(setup, L"Kadmill Folder");
}

}  // namespace

std::set<std::wstring> RunningNames() {
  std::set<std::wstring> names;
  VisitEntries([&](IRunningObjectTable*, IMoniker*, const std::wstring& name) {
    names.insert(name);
    return false;
  });
  return names;
}

// The status is dropped, so an unreachable table and one without a match both give null.
IDispatch* FirstApiEntry(const std::set<std::wstring>& before) {
  IDispatch* d = nullptr;
  NewEntry(before, &d);
  return d;
}

Waits WaitsFromEnvironment() {
  // An unset variable, or one that does not read as a positive number, keeps the default: "250"
  // sets a poll of 250 ms, while "abc" reads as 0 and changes nothing.
  Waits w;
  if (const char* p = std::getenv("TARNWELL_LAUNCHERY_POLL_MS"); p && std::atoi(p) > 0)
    w.poll = std::chrono::milliseconds(std::atoi(p));
  if (const char* r = std::getenv("TARNWELL_LAUNCHERY_ROUNDS"); r && std::atoi(r) > 0)
    w.rounds = std::atoi(r);
  if (const char* t = std::getenv("TARNWELL_LAUNCHERY_TURN_MS"); t && std::atoi(t) > 0)
    w.turn = std::chrono::milliseconds(std::atoi(t));
  return w;
}

std::string LauncherFolder() {
  const key product = open_subkey(HKEY_LOCAL_MACHINE, pathora::build::kSoftName, KEY_READ);
  const std::wstring path = read_string_value(product, L"Path");
  const std::wstring bin = read_string_value(product, L"BIN");
  if (path.empty() || bin.empty()) return {};
  const fs::path folder = fs::path(platform::ToUtf8(path)) / platform::ToUtf8(bin);
  std::error_code ec;
  // A relative folder is refused because it would depend on where the server was started. The
  // error-code overloads turn a failed look at the disk into a plain no instead of an exception.
  if (!folder.is_absolute() || !fs::is_directory(folder, ec) || !fs::is_regular_file(folder / "Startiva", ec))
    return {};
  return folder.string();
}

std::vector<std::wstring> AvailableCadVersions() {
  std::vector<std::wstring> out;
  const key root = open_subkey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kadmill", KEY_READ);
  // "Kadmill <number>" in any case of its letters.
  const auto is_version = [](std::wstring_view name) {
    constexpr std::wstring_view kHost = L"kadmill ";
    // At least one character must follow the eight of the prefix, and all must be digits: "KADMILL
    // 2026" passes, "Kadmill " and "Kadmill 2026x" do not.
    if (name.size() <= kHost.size()) return false;
    for (std::size_t i = 0; i < kHost.size(); ++i)
      if (platform::ToLowerChar(name[i]) != kHost[i]) return false;
    return std::all_of(name.begin() + kHost.size(), name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
  };
  for (auto it = registry::details::subkeys(root, KEY_READ); !(it == registry::details::key_iterator::end());
       ++it) {
    const std::wstring& name = it->name;
    if (!is_version(name)) continue;
    const key setup = open_subkey(it->get(), L"Setup", KEY_READ);
    const std::wstring folder = read_string_value(setup, L"Kadmill Folder");
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(platform::ToUtf8(folder), ec)) continue;
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

IDispatch* MakeLauncher(const Waits& waits) {
  using platform::xproc::FunctionDispatch;
  // Each handler is bound to a dispatch id and the name clients call. The waits are captured by
  // copy, since the handlers run after this function's reference argument may be gone.
  FunctionDispatch* launcher = FunctionDispatch::Create();
  launcher->Implements(kIOXULauncherIid);
  launcher->On(kRunProduct, L"RunProduct",
               [waits](DISPPARAMS*, VARIANT* r) { return Launch(waits, L"", r); });
  launcher->On(kRunProductSpecificVersion, L"RunProductSpecificVersion", [waits](DISPPARAMS* p, VARIANT* r) {
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = platform::com::GetDispatchArg(p, 0, VT_BSTR, &v);
    if (FAILED(hr)) return hr;
    // Copied by length before VariantClear frees the text; a null BSTR counts as the empty string.
    const std::wstring version = v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"";
    VariantClear(&v);
    // Only a version the machine has is put into a registry path.
    const auto known = AvailableCadVersions();
    // The match is exact, including case, so clients should pass a name just as
    // GetAvailableCADVersions returned it.
    if (std::find(known.begin(), known.end(), version) == known.end()) return E_INVALIDARG;
    const std::wstring host =
        platform::FromUtf8((fs::path(platform::ToUtf8(FolderOfVersion(version))) / "KDMILL.exe").string());
    return Launch(waits, host, r);
  });
  launcher->On(kGetAvailableCADVersions, L"GetAvailableCADVersions", [](DISPPARAMS*, VARIANT* r) {
    const auto names = AvailableCadVersions();
    if (!r) return S_OK;
    // No versions come back as an empty variant, not as an array of length 0, so clients have to
    // test for it.
    if (names.empty()) {
      r->vt = VT_EMPTY;
      return S_OK;
    }
    SAFEARRAY* sa = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(names.size()));
    for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i) {
      // SafeArrayPutElement stores its own copy of the string, so the local one is freed each
      // time.
      BSTR b = SysAllocString(names[static_cast<std::size_t>(i)].c_str());
      SafeArrayPutElement(sa, &i, b);
      SysFreeString(b);
    }
    r->vt = VT_ARRAY | VT_BSTR;
    r->parray = sa;
    return S_OK;
  });
  launcher->On(kAttach2RunningCADInstance, L"Attach2RunningCADInstance", [](DISPPARAMS* p, VARIANT* r) {
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = platform::com::GetDispatchArg(p, 0, VT_I4, &v);
    if (FAILED(hr)) return hr;
    const long pid = v.lVal;
    // A positive number asks for that process alone; 0 or below takes the first API entry in table
    // order.
    if (pid > 0) return GiveObject(r, EntryOfProcess(pid));
    return GiveObject(r, FirstApiEntry());
  });
  return launcher;
}

platform::com::TypeLibData TypeLibrary() {
  using platform::com::TypeMember;
  using platform::com::TypeParam;
  // The ids and names passed here must match the handlers in MakeLauncher, because a client bound
  // through the type library calls by id.
  auto method = [](DISPID id, const wchar_t* name, std::vector<TypeParam> params, VARTYPE result,
                   const wchar_t* help) {
    TypeMember m;
    m.id = id;
    m.name = name;
    m.kind = DISPATCH_METHOD;
    m.params = std::move(params);
    m.result = result;
    m.doc = help;
    return m;
  };
  platform::com::TypeLibData lib;
  lib.libid = kLauncheryLibid;
  lib.major = 1;
  // Must stay in step with the 2506 given to UnRegisterTypeLib and the 1.2506 in UpdateRegistry.
  lib.minor = 2506;
  lib.lcid = 0x409;
  lib.name = L"LauncheryLib";
  lib.doc = L"Launchery 1.2506 Type Library";
  platform::com::TypeData api;
  api.guid = kIOXULauncherIid;
  api.name = L"IOXULauncher";
  api.kind = TKIND_DISPATCH;
  api.doc = L"IOXULauncher Interface";
  api.members = {
      method(kRunProduct, L"RunProduct", {}, VT_DISPATCH, L"Run CAD and return object IOXUApp"),
      method(kRunProductSpecificVersion, L"RunProductSpecificVersion", {TypeParam{L"cad_version", VT_BSTR}},
             VT_DISPATCH, L"Run CAD specific version and return object IOXUApp"),
      method(kGetAvailableCADVersions, L"GetAvailableCADVersions", {}, VT_VARIANT,
             L"Get available CAD versions"),
      method(kAttach2RunningCADInstance, L"Attach2RunningCADInstance", {TypeParam{L"processID", VT_I4}},
             VT_DISPATCH, L"Attach to CAD process, then load OXUApi library and return object IOXUApp"),
  };
  platform::com::TypeData cls;
  cls.guid = kOXULauncherClsid;
  cls.name = L"OXULauncher";
  cls.kind = TKIND_COCLASS;
  cls.doc = L"OXULauncher Class";
  // Marks the interface as the class's default one.
  cls.implemented = {{kIOXULauncherIid, IMPLTYPEFLAG_FDEFAULT}};
  lib.types = {api, cls};
  return lib;
}

std::wstring TypeLibraryPath(const std::wstring& module_path) {
  return platform::FromUtf8(
      (fs::path(platform::ToUtf8(module_path)).parent_path() / "Launchery.tlb").string());
}

const wchar_t* RegistryScript() {
  // NoRemove keeps the CLSID key, which other classes share, when the script is undone;
  // ForceRemove clears an old class key before writing, so no stale value stays. Each name between
  // percent signs needs its replacement in UpdateRegistry.
  return LR"(HKCR
{
	%PROGID%.%VERSION% = s '%DESCRIPTION%'
	{
		CLSID = s '%CLSID%'
	}
	%PROGID% = s '%DESCRIPTION%'
	{
		CLSID = s '%CLSID%'
		CurVer = s '%PROGID%.%VERSION%'
	}
	NoRemove CLSID
	{
		ForceRemove %CLSID% = s '%DESCRIPTION%'
		{
			val AppID = s '%APPID%'
			ProgID = s '%PROGID%.%VERSION%'
			VersionIndependentProgID = s '%PROGID%'
			ForceRemove Programmable
			LocalServer32 = s '%MODULE%'
			{
				val ServerExecutable = s '%MODULE_RAW%'
			}
			TypeLib = s '%LIBID%'
			Version = s '%VERSION%'
		}
	}
})";
}

HRESULT UpdateRegistry(bool registering, const std::wstring& module_path) {
  platform::com::Registrar registrar;
  char version[32];
  // Four decimals give "1.2506", so the versioned ProgID becomes Launchery.OXULauncher.1.2506.
  std::snprintf(version, sizeof version, "%.4f", 1.2506);
  registrar.AddReplacement(L"PROGID", L"Launchery.OXULauncher");
  registrar.AddReplacement(L"VERSION", platform::FromUtf8(version));
  registrar.AddReplacement(L"DESCRIPTION", L"OXULauncher Class");
  registrar.AddReplacement(L"CLSID", platform::GuidToString(kOXULauncherClsid));
  registrar.AddReplacement(L"LIBID", platform::GuidToString(kLauncheryLibid));
  registrar.AddReplacement(L"APPID", platform::GuidToString(kLauncheryAppId));
  // Quoted so that a path with spaces stays one word of the LocalServer32 command line; MODULE_RAW
  // is the bare path.
  registrar.AddReplacement(L"MODULE", L"\"" + module_path + L"\"");
  registrar.AddReplacement(L"MODULE_RAW", module_path);
  const std::wstring library = TypeLibraryPath(module_path);
  if (!registering) {
    // A library that is not registered (any more) leaves nothing to remove.
    const HRESULT hr = UnRegisterTypeLib(kLauncheryLibid, 1, 2506, 0x409, SYS_WIN64);
    // Another failure stops here, before the class keys are touched.
    if (FAILED(hr) && hr != TYPE_E_LIBNOTREGISTERED) return hr;
    return registrar.StringUnregister(RegistryScript());
  }
  const HRESULT hr = registrar.StringRegister(RegistryScript());
  if (FAILED(hr)) return hr;
  ITypeLib* lib = nullptr;
  HRESULT tl = LoadTypeLib(library.c_str(), &lib);
  if (SUCCEEDED(tl)) {
    tl = RegisterTypeLib(lib, library.c_str(), nullptr);
    lib->Release();
  }
  return tl;
}

}  // namespace launchery
