/*
 * Points the COM layer's classes root at a registry key named after the process and the running
 * test, so that what a test registers lands there and not in the root set before. SetUp clears
 * leftovers, switches the root and notes the count of live objects; TearDown compares that count,
 * deletes the keys and puts the old root back. In between, a test can run the control module's
 * registration exports through CallExport and read the resulting keys as text lines through
 * DumpClasses.
 */
#include "platform/com/tests/test_support.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/base/text.h"
#include "platform/com/apartment.h"

namespace comtest {

namespace {

// In process 4711 the test Threads.Foo gets Software\TarnwellComTests\4711\Threads.Foo\Classes.
// Outside a running test the name part becomes x.x.
std::wstring TestKey() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id too, so that two runs at once over one store keep apart.
  return L"Software\\TarnwellComTests\\" + std::to_wstring(::getpid()) + L"\\" +
         platform::FromUtf8(info ? info->test_suite_name() : "x") + L"." +
         platform::FromUtf8(info ? info->name() : "x") + L"\\Classes";
}

void DeleteTree(HKEY hive, const std::wstring& path) {
  HKEY k;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
  // Names are gathered before anything is deleted, because deleting during enumeration shifts the
  // indexes and would skip keys. Children go first: RegDeleteKeyExW refuses a key that still has
  // subkeys.
  std::vector<std::wstring> kids;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD len = 256;
    if (RegEnumKeyExW(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    kids.emplace_back(name, len);
  }
  RegCloseKey(k);
  for (const auto& c : kids) DeleteTree(hive, path + L"\\" + c);
  RegDeleteKeyExW(hive, path.c_str(), 0, 0);
}

void Dump(HKEY hive, const std::wstring& path, const std::wstring& shown, std::vector<std::string>* out) {
  HKEY k;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
  std::string line = platform::ToUtf8(shown);
  // Values: the store enumerates no values, so the ones registration writes are read by name.
  for (const wchar_t* name : {L"", L"ThreadingModel", L"AppID", L"Version"}) {
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(k, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) continue;
    // Sized from the first query plus two zero characters, so c_str() below ends even if the data
    // has no terminator: 10 bytes give 7 characters.
    std::wstring buf(bytes / 2 + 2, L'\0');
    bytes = static_cast<DWORD>(buf.size() * 2);
    RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &bytes);
    line += std::string(" [") + (*name ? platform::ToUtf8(name) : "@") + "=" +
            (type == REG_SZ ? platform::ToUtf8(buf.c_str()) : "?") + "]";
  }
  // The total also reveals values outside the four names above. A line reads like: Key [@=text] (1
  // values), with @ for the default value.
  DWORD values = 0;
  RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                   nullptr, nullptr);
  line += " (" + std::to_string(values) + " values)";
  out->push_back(line);
  std::vector<std::wstring> kids;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD len = 256;
    if (RegEnumKeyExW(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    kids.emplace_back(name, len);
  }
  RegCloseKey(k);
  for (const auto& c : kids) Dump(hive, path + L"\\" + c, shown.empty() ? c : shown + L"\\" + c, out);
}

}  // namespace

void ComTest::SetUp() {
  platform::com::CurrentApartment();  // before the harness counts windows
  Desktop::SetUp();
  // Must be read before SetClassesRoot below, or TearDown would restore the test's own root.
  saved_root_ = platform::com::GetClassesRoot();
  DeleteTree(HKEY_CURRENT_USER, TestKey());
  platform::com::SetClassesRoot({HKEY_CURRENT_USER, TestKey()});
  objects_at_start_ = platform::com::LiveObjects();
}

void ComTest::TearDown() {
  // Modules that can go are unloaded before the count is compared.
  CoFreeUnusedLibraries();
  EXPECT_EQ(platform::com::LiveObjects(), objects_at_start_) << "COM objects left alive by the test";
  const std::wstring mine = L"Software\\TarnwellComTests\\" + std::to_wstring(::getpid());
  DeleteTree(HKEY_CURRENT_USER, mine);
  RegDeleteKeyExW(HKEY_CURRENT_USER, L"Software\\TarnwellComTests", 0, 0);  // refused while others run
  platform::com::SetClassesRoot(saved_root_);
  Desktop::TearDown();
}

std::vector<std::string> ComTest::DumpClasses() {
  std::vector<std::string> out;
  Dump(HKEY_CURRENT_USER, TestKey(), L"", &out);
  return out;
}

std::wstring ComTest::ControlModule() { return platform::FromUtf8(COM_TEST_CONTROL_PATH); }

namespace {
HRESULT CallExport(const char* name) {
  void* h = dlopen(COM_TEST_CONTROL_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!h) return CO_E_DLLNOTFOUND;
  auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(h, name));
  // A module that loads but lacks the export gives CO_E_ERRORINDLL, distinct from the load failure
  // above.
  const HRESULT hr = fn ? fn() : CO_E_ERRORINDLL;
  dlclose(h);
  return hr;
}
}  // namespace

HWND ComTest::NewParent() {
  // The static initialiser registers the class once per process; a second registration of the name
  // would fail. The caller owns the window returned.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = L"ComTestParent";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, L"ComTestParent", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                         nullptr);
}

HRESULT ComTest::RegisterControl() { return CallExport("DllRegisterServer"); }
HRESULT ComTest::UnregisterControl() { return CallExport("DllUnregisterServer"); }

}  // namespace comtest
