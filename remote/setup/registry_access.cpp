// Registry primitives of the setup program.
#include "remote/setup/registry_access.h"

#include "launch/registry/registry_iteration.h"

namespace remsetta {

namespace {

registry_key own_key(const std::wstring& path, HKEY h) {
  return registry_key{path, std::shared_ptr<HKEY__>(h, [](HKEY k) { RegCloseKey(k); })};
}

}  // namespace

registry_key open_registry_key(const std::wstring& path, REGSAM access) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &h) != ERROR_SUCCESS) return {};
  return own_key(path, h);
}

registry_key create_registry_key(const std::wstring& path) {
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return {};
  return own_key(path, h);
}

bool read_registry_string(const registry_key& key, const std::wstring& name, std::wstring& text) {
  // The launchers' reader: whatever is stored, as characters, with trailing NULs cut.
  auto value = registry::details::query_string_value(key.handle(), name);
  text = value.value_or(std::wstring());
  return value.has_value();
}

bool write_registry_string(const registry_key& key, const std::wstring& name, const std::wstring& text) {
  if (!key.handle()) return false;
  return RegSetValueExW(key.handle(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * 2)) == ERROR_SUCCESS;
}

}  // namespace remsetta
