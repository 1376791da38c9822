// Writes below the classes root, and the exact removal of what was written.
#pragma once

#include <string>
#include <vector>

#include "platform/com/registration.h"

namespace platform::com::internal {

/// One value to write: key path below the classes root, value name ("" default), type, data.
struct PlannedValue {
  std::wstring key;
  std::wstring name;
  DWORD type = REG_SZ;
  std::wstring text;
  DWORD number = 0;
};
/// Keys and values one registration writes.
struct RegistryPlan {
  std::vector<std::wstring> keys;  ///< keys made even when they hold nothing
  std::vector<PlannedValue> values;
  void Key(std::wstring k) { keys.push_back(std::move(k)); }
  void Text(std::wstring k, std::wstring name, std::wstring text) {
    values.push_back({std::move(k), std::move(name), REG_SZ, std::move(text), 0});
  }
  void Number(std::wstring k, std::wstring name, DWORD n) {
    values.push_back({std::move(k), std::move(name), REG_DWORD, {}, n});
  }
};

/// Writes the plan; REGDB_E_WRITEREGDB on the first refused write.
HRESULT ApplyPlan(const RegistryPlan& plan);
/// Deletes the plan's values, then its keys (and their parents inside the plan) that are left empty.
HRESULT RemovePlan(const RegistryPlan& plan);

/// Full path of a key below the classes root.
std::wstring RootPath(std::wstring_view sub_key);
LSTATUS CreateClassesKey(std::wstring_view sub_key, HKEY* out);
/// Opens an existing key for writing (never makes it).
LSTATUS OpenClassesKeyWrite(std::wstring_view sub_key, HKEY* out);
/// Deletes the key with its subtree; ERROR_SUCCESS also when it is missing.
LSTATUS DeleteClassesTree(std::wstring_view sub_key);
/// Deletes the key when it has no values and no subkeys; true when it is gone.
bool DeleteClassesKeyIfEmpty(std::wstring_view sub_key);
bool ClassesKeyExists(std::wstring_view sub_key);

}  // namespace platform::com::internal
