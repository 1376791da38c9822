// The classes root, class registration and the order of self-registration steps.
#include "platform/com/registration.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/com/com.h"
#include "platform/com/internal/regutil.h"
#include "platform/com/variant.h"

namespace platform::com {

namespace {

// Keeps the process-wide classes root and does the registry work below it. The root sits behind a
// mutex and is handed out as a copy, and the helpers turn relative key names into full paths with
// it. Class registration first builds a plan of keys and values; registering applies the plan and
// unregistering builds the same plan to know what to take away, so both need the same description.
// Server self-registration runs the caller's steps in a fixed order inside one write batch, with
// the thread locale switched for the script and the object map.
std::mutex& RootMu() {
  static std::mutex m;
  return m;
}
// Returns the shared object itself, so the caller must hold RootMu() while using it.
ClassesRoot& Root() {
  static ClassesRoot r;
  return r;
}

}  // namespace

ClassesRoot GetClassesRoot() {
  std::lock_guard lock(RootMu());
  return Root();
}

void SetClassesRoot(const ClassesRoot& root) {
  std::lock_guard lock(RootMu());
  Root() = root;
}

namespace internal {

// With the path "Software\Classes", "CLSID" gives "Software\Classes\CLSID" and an empty sub_key
// gives the root itself. With an empty path the sub_key stands alone, without a leading backslash.
std::wstring RootPath(std::wstring_view sub_key) {
  const ClassesRoot r = GetClassesRoot();
  std::wstring p = r.path;
  if (!sub_key.empty()) {
    if (!p.empty()) p += L'\\';
    p += sub_key;
  }
  return p;
}

// Opens the key if it exists and otherwise makes it, along with missing parents. The caller closes
// the handle.
LSTATUS CreateClassesKey(std::wstring_view sub_key, HKEY* out) {
  return RegCreateKeyExW(GetClassesRoot().hive, RootPath(sub_key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                         nullptr, out, nullptr);
}

// Unlike CreateClassesKey this makes nothing, so removal code cannot bring back a key that is
// already gone.
LSTATUS OpenClassesKeyWrite(std::wstring_view sub_key, HKEY* out) {
  return RegOpenKeyExW(GetClassesRoot().hive, RootPath(sub_key).c_str(), 0, KEY_ALL_ACCESS, out);
}

bool ClassesKeyExists(std::wstring_view sub_key) {
  HKEY k;
  if (OpenClassesKey(sub_key, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// Deletes the key and all below it, calling itself for each child. It stops at the first error, by
// which time some of the subtree may be gone.
LSTATUS DeleteClassesTree(std::wstring_view sub_key) {
  HKEY k;
  LSTATUS s = OpenClassesKey(sub_key, &k);
  if (s == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (s != ERROR_SUCCESS) return s;
  // The names are collected before anything is deleted, because deleting during the enumeration
  // would shift the indexes and skip keys.
  std::vector<std::wstring> children;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    // The call overwrites len with the name's length, so it is set back to the buffer size on each
    // pass.
    DWORD len = 256;
    if (RegEnumKeyExW(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, len);
  }
  RegCloseKey(k);
  for (const auto& c : children) {
    s = DeleteClassesTree(std::wstring(sub_key) + L"\\" + c);
    if (s != ERROR_SUCCESS) return s;
  }
  // RegDeleteKeyExW refuses a key that still has subkeys, which is why the children went first.
  s = RegDeleteKeyExW(GetClassesRoot().hive, RootPath(sub_key).c_str(), 0, 0);
  return s == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : s;
}

// Returns true when the key was deleted or could not be opened, and false when it still holds
// something or the query or delete failed.
bool DeleteClassesKeyIfEmpty(std::wstring_view sub_key) {
  HKEY k;
  if (OpenClassesKey(sub_key, &k) != ERROR_SUCCESS) return true;
  DWORD subkeys = 0, values = 0;
  const LSTATUS s = RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                     nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(k);
  // The values must be checked here, since RegDeleteKeyExW would delete a key together with its
  // values.
  if (s != ERROR_SUCCESS || subkeys || values) return false;
  return RegDeleteKeyExW(GetClassesRoot().hive, RootPath(sub_key).c_str(), 0, 0) == ERROR_SUCCESS;
}

HRESULT ApplyPlan(const RegistryPlan& plan) {
  // Keys are made on their own so that those without any value exist too.
  for (const auto& key : plan.keys) {
    HKEY k;
    if (CreateClassesKey(key, &k) != ERROR_SUCCESS) return REGDB_E_WRITEREGDB;
    RegCloseKey(k);
  }
  for (const auto& v : plan.values) {
    HKEY k;
    if (CreateClassesKey(v.key, &k) != ERROR_SUCCESS) return REGDB_E_WRITEREGDB;
    LSTATUS s;
    if (v.type == REG_DWORD) {
      s = RegSetValueExW(k, v.name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.number), 4);
    } else {
      s = RegSetValueExW(k, v.name.c_str(), 0, v.type, reinterpret_cast<const BYTE*>(v.text.c_str()),
                         static_cast<DWORD>((v.text.size() + 1) * 2));
    }
    RegCloseKey(k);
    if (s != ERROR_SUCCESS) return REGDB_E_WRITEREGDB;
  }
  return S_OK;
}

// Deletes the planned values, then each planned key that is left empty. Missing entries and failed
// deletions are passed over, so the result is S_OK in every case.
HRESULT RemovePlan(const RegistryPlan& plan) {
  std::set<std::wstring> keys(plan.keys.begin(), plan.keys.end());
  for (const auto& v : plan.values) {
    keys.insert(v.key);
    HKEY k;
    if (OpenClassesKeyWrite(v.key, &k) != ERROR_SUCCESS) continue;
    RegDeleteValueW(k, v.name.c_str());
    RegCloseKey(k);
  }
  // Parents left empty go too (deepest first): an empty "CLSID" key is what registering into an
  // empty root leaves behind.
  for (const auto& k : std::vector<std::wstring>(keys.begin(), keys.end())) {
    for (std::size_t cut = k.rfind(L'\\'); cut != std::wstring::npos && cut > 0;
         cut = k.rfind(L'\\', cut - 1))
      keys.insert(k.substr(0, cut));
  }
  std::vector<std::wstring> order(keys.begin(), keys.end());
  // More backslashes means deeper: "CLSID\{x}\ProgID" (2) comes before "CLSID\{x}" (1) and "CLSID"
  // (0). A parent checked before its children would not be empty and would stay.
  std::sort(order.begin(), order.end(), [](const std::wstring& a, const std::wstring& b) {
    return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
  });
  for (const auto& k : order) DeleteClassesKeyIfEmpty(k);
  return S_OK;
}

}  // namespace internal

LSTATUS OpenClassesKey(std::wstring_view sub_key, HKEY* out) {
  return RegOpenKeyExW(GetClassesRoot().hive, internal::RootPath(sub_key).c_str(), 0, KEY_READ, out);
}

// Returns false for a missing key or value and for a value that is not a string, leaving *out
// untouched. REG_EXPAND_SZ text comes back with its variables unexpanded.
bool ReadClassesString(std::wstring_view sub_key, std::wstring_view value, std::wstring* out) {
  HKEY k;
  if (OpenClassesKey(sub_key, &k) != ERROR_SUCCESS) return false;
  const std::wstring name(value);
  DWORD type = 0, bytes = 0;
  LSTATUS s = RegQueryValueExW(k, name.c_str(), nullptr, &type, nullptr, &bytes);
  if (s != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    RegCloseKey(k);
    return false;
  }
  // One spare character keeps the text terminated even if it was stored without a terminator. "Ab"
  // stored as 6 bytes gets a buffer of 6 / 2 + 1 = 4 characters.
  std::wstring buf(bytes / 2 + 1, L'\0');
  bytes = static_cast<DWORD>(buf.size() * 2);
  s = RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &bytes);
  RegCloseKey(k);
  if (s != ERROR_SUCCESS) return false;
  // Cuts the text at its first terminator, which drops the stored one and the spare.
  buf.resize(std::wcslen(buf.c_str()));
  *out = buf;
  return true;
}

namespace {

// Optional parts are planned only when their field is set, so a field cleared between registering
// and unregistering leaves its keys behind.
internal::RegistryPlan PlanOf(const ClassRegistration& r) {
  internal::RegistryPlan p;
  const std::wstring clsid = GuidToString(r.clsid);
  const std::wstring key = L"CLSID\\" + clsid;
  p.Text(key, L"", r.type_name);
  if (!r.prog_id.empty()) p.Text(key + L"\\ProgID", L"", r.prog_id);
  if (!r.version_independent_prog_id.empty())
    p.Text(key + L"\\VersionIndependentProgID", L"", r.version_independent_prog_id);
  if (!r.module_path.empty()) {
    p.Text(key + L"\\InprocServer32", L"", r.module_path);
    if (!r.threading_model.empty()) p.Text(key + L"\\InprocServer32", L"ThreadingModel", r.threading_model);
  }
  if (r.control) {
    p.Key(key + L"\\Control");
    p.Key(key + L"\\Programmable");
  }
  if (r.insertable) p.Key(key + L"\\Insertable");
  // has_misc_status allows a status of 0 to be written; without it, 0 means no MiscStatus key.
  if (r.has_misc_status || r.misc_status) {
    p.Text(key + L"\\MiscStatus", L"", L"0");
    p.Text(key + L"\\MiscStatus\\1", L"", std::to_wstring(r.misc_status));
  }
  if (!r.toolbox_bitmap.empty()) p.Text(key + L"\\ToolboxBitmap32", L"", r.toolbox_bitmap);
  if (!GuidIsNull(r.typelib)) p.Text(key + L"\\TypeLib", L"", GuidToString(r.typelib));
  if (!r.version.empty()) p.Text(key + L"\\Version", L"", r.version);
  if (!GuidIsNull(r.app_id)) p.Text(key, L"AppID", GuidToString(r.app_id));
  if (!r.verbs.empty()) p.Key(key + L"\\Verb");
  for (const auto& [n, text] : r.verbs) p.Text(key + L"\\Verb\\" + n, L"", text);
  if (!r.prog_id.empty()) {
    p.Text(r.prog_id, L"", r.type_name);
    p.Text(r.prog_id + L"\\CLSID", L"", clsid);
  }
  if (!r.version_independent_prog_id.empty()) {
    p.Text(r.version_independent_prog_id, L"", r.type_name);
    p.Text(r.version_independent_prog_id + L"\\CLSID", L"", clsid);
    if (!r.prog_id.empty()) p.Text(r.version_independent_prog_id + L"\\CurVer", L"", r.prog_id);
  }
  return p;
}

}  // namespace

namespace {
// A ProgID is one key name: a "\\" in it would write into another key of the root.
bool ValidName(const std::wstring& s) { return s.find(L'\\') == std::wstring::npos; }
}  // namespace

HRESULT RegisterClassKeys(const ClassRegistration& r) {
  // Names are checked before the plan is applied, so a refused class leaves nothing written.
  if (!ValidName(r.prog_id) || !ValidName(r.version_independent_prog_id)) return E_INVALIDARG;
  for (const auto& v : r.verbs)
    if (!ValidName(v.first)) return E_INVALIDARG;
  return internal::ApplyPlan(PlanOf(r));
}
HRESULT UnregisterClassKeys(const ClassRegistration& r) {
  if (!ValidName(r.prog_id) || !ValidName(r.version_independent_prog_id)) return E_INVALIDARG;
  return internal::RemovePlan(PlanOf(r));
}

namespace {

HRESULT Run(const std::function<HRESULT()>& f) { return f ? f() : S_OK; }
HRESULT Run(const std::function<HRESULT(bool)>& f, bool reg) { return f ? f(reg) : S_OK; }

}  // namespace

HRESULT RunRegisterServer(const SelfRegistration& steps) {
  // Every key and value of the registration goes to the store's file in one write.
  platform::RegistryWriteBatch batch;
  // The results of these two steps are dropped; a failure in either does not stop the registration
  // or show in the return value.
  Run(steps.register_type_library);
  Run(steps.register_factories);
  const LCID saved = GetThreadLocale();
  SetThreadLocale(LOCALE_SYSTEM_DEFAULT);
  HRESULT hr = Run(steps.script, true);
  if (SUCCEEDED(hr)) hr = Run(steps.object_map, true);
  // The caller's locale is put back whether or not the steps succeeded.
  SetThreadLocale(saved);
  // A failed flush is reported only when the steps succeeded, so an earlier error is not hidden.
  if (batch.Finish() != ERROR_SUCCESS && SUCCEEDED(hr)) hr = SELFREG_E_CLASS;
  return hr;
}

HRESULT RunUnregisterServer(const SelfRegistration& steps) {
  platform::RegistryWriteBatch batch;
  // Unlike registration, a failure in the first two steps ends the run. The locale has not been
  // changed yet, so there is nothing to restore.
  if (FAILED(Run(steps.unregister_type_library))) return SELFREG_E_TYPELIB;
  if (FAILED(Run(steps.unregister_factories))) return SELFREG_E_CLASS;
  const LCID saved = GetThreadLocale();
  SetThreadLocale(LOCALE_SYSTEM_DEFAULT);
  // The reverse of registration: the object map goes before the script.
  HRESULT hr = Run(steps.object_map, false);
  if (SUCCEEDED(hr)) hr = Run(steps.script, false);
  SetThreadLocale(saved);
  if (batch.Finish() != ERROR_SUCCESS && SUCCEEDED(hr)) hr = SELFREG_E_CLASS;
  return hr;
}

}  // namespace platform::com
