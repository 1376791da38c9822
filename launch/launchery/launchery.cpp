// The launcher server's class and its registration.
#include "launch/launchery/launchery.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "identity/constants.h"
#include "launch/registry/registry_iteration.h"
#include "platform/base/bstr.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/registration.h"
#include "platform/com/rot.h"
#include "platform/xproc/xproc.h"

extern char** environ;

namespace launchery {

namespace {

namespace fs = std::filesystem;
using registry::details::key;
using registry::details::open_subkey;
using registry::details::read_string_value;

// The table's display names now; empty when the table cannot be had.
std::set<std::wstring> SnapshotNames() {
  std::set<std::wstring> names;
  IRunningObjectTable* rot = nullptr;
  if (GetRunningObjectTable(0, &rot) != S_OK || !rot) return names;
  IEnumMoniker* e = nullptr;
  if (rot->EnumRunning(&e) == S_OK && e) {
    IMoniker* m = nullptr;
    ULONG got = 0;
    while (e->Next(1, &m, &got) == S_OK && got == 1) {
      LPOLESTR name = nullptr;
      if (m && m->GetDisplayName(nullptr, nullptr, &name) == S_OK && name) names.insert(name);
      CoTaskMemFree(name);
      if (m) m->Release();
      m = nullptr;
    }
    e->Release();
  }
  rot->Release();
  return names;
}

bool IsApiEntry(const std::wstring& name) {
  const auto at = name.find(kApiEntryTag);
  return at != std::wstring::npos && at >= 1;
}

// The object of the entry under name as IDispatch, or null.
IDispatch* EntryObject(const std::wstring& name) {
  IMoniker* m = nullptr;
  ULONG eaten = 0;
  if (MkParseDisplayName(nullptr, name.c_str(), &eaten, &m) != S_OK || !m) return nullptr;
  IRunningObjectTable* rot = nullptr;
  IUnknown* o = nullptr;
  if (GetRunningObjectTable(0, &rot) == S_OK && rot) {
    rot->GetObject(m, &o);
    rot->Release();
  }
  m->Release();
  if (!o) return nullptr;
  IDispatch* d = nullptr;
  o->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
  o->Release();
  return d;
}

// The first API entry of the table that is not in before (or any, without before).
IDispatch* FindNewEntry(const std::set<std::wstring>* before) {
  for (const std::wstring& name : SnapshotNames()) {
    if (!IsApiEntry(name) || (before && before->count(name))) continue;
    if (IDispatch* d = EntryObject(name)) return d;
  }
  return nullptr;
}

// Launches one at a time across the user's processes; the wait for the turn is bounded.
class LaunchTurn {
 public:
  explicit LaunchTurn(std::chrono::milliseconds limit) {
    const std::string folder = platform::xproc::RuntimeFolder();
    if (folder.empty()) return;
    fd_ = ::open((folder + "/LauncheryLauncherMutex.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (std::chrono::steady_clock::now() >= end) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    held_ = true;
  }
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
  if (!argument.empty()) args.push_back(platform::ToUtf8(argument));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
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
  LaunchTurn turn(waits.turn);
  if (!turn.held()) return E_FAIL;
  const std::set<std::wstring> before = SnapshotNames();
  const std::string folder = LauncherFolder();
  // Without an installation that holds the launcher nothing is started.
  if (folder.empty() || !StartLauncher(folder, argument)) return E_FAIL;
  for (int round = 0; round < waits.rounds; ++round) {
    std::this_thread::sleep_for(waits.poll);
    if (IDispatch* d = FindNewEntry(&before)) return GiveObject(result, d);
  }
  return E_FAIL;
}

std::wstring FolderOfVersion(const std::wstring& version) {
  const key setup = open_subkey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kadmill\\" + version + L"\\Setup", KEY_READ);
  return read_string_value(setup, L"Kadmill Folder");
}

}  // namespace

Waits WaitsFromEnvironment() {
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
  if (!folder.is_absolute() || !fs::is_directory(folder, ec) || !fs::is_regular_file(folder / "Startiva", ec))
    return {};
  return folder.string();
}

std::vector<std::wstring> AvailableCadVersions() {
  std::vector<std::wstring> out;
  const key root = open_subkey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kadmill", KEY_READ);
  static const std::wregex pattern(L"^Kadmill \\d+$", std::regex::ECMAScript | std::regex::icase);
  for (auto it = registry::details::subkeys(root, KEY_READ); !(it == registry::details::key_iterator::end());
       ++it) {
    const std::wstring& name = it->name;
    if (name.empty() || !std::regex_match(name, pattern)) continue;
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
  FunctionDispatch* launcher = FunctionDispatch::Create();
  launcher->Implements(kIOXULauncherIid);
  launcher->On(kRunProduct, L"RunProduct",
               [waits](DISPPARAMS*, VARIANT* r) { return Launch(waits, L"", r); });
  launcher->On(kRunProductSpecificVersion, L"RunProductSpecificVersion", [waits](DISPPARAMS* p, VARIANT* r) {
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = platform::com::GetDispatchArg(p, 0, VT_BSTR, &v);
    if (FAILED(hr)) return hr;
    const std::wstring version = v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"";
    VariantClear(&v);
    // Only a version the machine has is put into a registry path.
    const auto known = AvailableCadVersions();
    if (std::find(known.begin(), known.end(), version) == known.end()) return E_INVALIDARG;
    const std::wstring host =
        platform::FromUtf8((fs::path(platform::ToUtf8(FolderOfVersion(version))) / "KDMILL.exe").string());
    return Launch(waits, host, r);
  });
  launcher->On(kGetAvailableCADVersions, L"GetAvailableCADVersions", [](DISPPARAMS*, VARIANT* r) {
    const auto names = AvailableCadVersions();
    if (!r) return S_OK;
    if (names.empty()) {
      r->vt = VT_EMPTY;
      return S_OK;
    }
    SAFEARRAY* sa = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(names.size()));
    for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i) {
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
    if (pid > 0) return GiveObject(r, EntryObject(L"!" + std::to_wstring(pid) + kApiEntryTag));
    return GiveObject(r, FindNewEntry(nullptr));
  });
  return launcher;
}

const wchar_t* RegistryScript() {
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
  std::snprintf(version, sizeof version, "%.4f", 1.2506);
  registrar.AddReplacement(L"PROGID", L"Launchery.OXULauncher");
  registrar.AddReplacement(L"VERSION", platform::FromUtf8(version));
  registrar.AddReplacement(L"DESCRIPTION", L"OXULauncher Class");
  registrar.AddReplacement(L"CLSID", platform::GuidToString(kOXULauncherClsid));
  registrar.AddReplacement(L"LIBID", platform::GuidToString(kLauncheryLibid));
  registrar.AddReplacement(L"APPID", platform::GuidToString(kLauncheryAppId));
  registrar.AddReplacement(L"MODULE", L"\"" + module_path + L"\"");
  registrar.AddReplacement(L"MODULE_RAW", module_path);
  return registering ? registrar.StringRegister(RegistryScript())
                     : registrar.StringUnregister(RegistryScript());
}

}  // namespace launchery
