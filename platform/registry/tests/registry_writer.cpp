// Test helper: a second process that writes to the registry store.
//   registry_writer set <HKCU|HKLM> <key path> <value name> <text>
//   registry_writer fill <HKCU|HKLM> <key path> <name prefix> <count>
// Exits 0 when every write succeeded, 1 otherwise (a crash point exits on its own).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/text.h"
#include "platform/registry/registry.h"

namespace {
LSTATUS SetText(HKEY key, const std::wstring& name, const std::wstring& text) {
  return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * 2));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s set|fill|expect HKCU|HKLM key name text|count\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const HKEY root = std::string(argv[2]) == "HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const std::wstring path = platform::FromUtf8(argv[3]);
  const std::wstring name = platform::FromUtf8(argv[4]);
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 1;
  int failures = 0;
  if (mode == "expect") {
    // 0 when the value holds the text, 3 when it does not.
    DWORD size = 0, type = 0;
    LSTATUS rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    std::wstring text(size / 2, L'\0');
    if (rc == ERROR_SUCCESS)
      rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && text == platform::FromUtf8(argv[5]) ? 0 : 3;
  }
  if (mode == "set") {
    failures += SetText(key, name, platform::FromUtf8(argv[5])) != ERROR_SUCCESS;
  } else {
    const int count = std::atoi(argv[5]);
    for (int i = 0; i < count; ++i)
      failures += SetText(key, name + std::to_wstring(i), std::to_wstring(i)) != ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return failures == 0 ? 0 : 1;
}
