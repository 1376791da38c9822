// The setup program's registry primitives: a shared handle to a key under HKEY_LOCAL_MACHINE,
// opening and creating it, reading a string value whatever its stored form, and writing one as
// REG_SZ with its terminating NUL counted.
#pragma once

#include <memory>
#include <string>

#include "platform/registry/registry.h"

namespace remsetta {

/// A key below HKEY_LOCAL_MACHINE; copies share the handle, closed when the last goes. A key
/// that could not be opened has an empty path and no handle.
struct registry_key {
  std::wstring path;
  std::shared_ptr<HKEY__> owner;
  HKEY handle() const { return owner.get(); }
};

registry_key open_registry_key(const std::wstring& path, REGSAM access);
/// Opens or creates the key (and its missing parents) for reading and writing.
registry_key create_registry_key(const std::wstring& path);
/// The value's text; false (and empty text) when it cannot be read. Trailing NULs are cut, so
/// a value stored with or without its terminator reads the same; the type is not checked.
bool read_registry_string(const registry_key& key, const std::wstring& name, std::wstring& text);
/// Writes text as REG_SZ, (length + 1) x 2 bytes; whether the write succeeded.
bool write_registry_string(const registry_key& key, const std::wstring& name, const std::wstring& text);

}  // namespace remsetta
