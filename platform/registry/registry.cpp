/*
 * Implements the Win32-shaped registry calls on top of the shared file store. A handle is not a
 * pointer into the tree but a table entry holding a hive, a path, a key id and access rights. A
 * call that works on a key first looks up that entry and checks its arguments, then passes a
 * lambda to the store's Read or Write, where Locate walks the path again and compares the id. Key
 * pointers must not leave the lambda, because the tree can be re-read between calls. A Write
 * lambda sets *changed to have the tree saved, and its return value carries the error out.
 */
#include "platform/registry/registry.h"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/base/text.h"
#include "platform/registry/internal/store.h"

namespace platform {

// An empty variable counts as unset. The first variable is used as it stands, while the others get
// a suffix: XDG_CONFIG_HOME=/cfg gives /cfg/tarnwell/registry. Without a home folder, the user id
// in the temporary path keeps users apart.
std::string RegistryFolder() {
  if (const char* dir = std::getenv("TARNWELL_REGISTRY_DIR"); dir && *dir) return dir;
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".config";
  else
    base = std::filesystem::temp_directory_path() / ("tarnwell-" + std::to_string(::getuid()));
  return (base / "tarnwell" / "registry").string();
}

}  // namespace platform

namespace {

using namespace platform::registry_internal;

// What an open handle stands for: a key found by its path and recognised by its id.
struct HandleRecord {
  Hive hive = kCurrentUser;
  // Components from the hive down, empty for the hive itself.
  std::vector<std::wstring> path;
  // Must equal the id of the key found at path; 0 for a hive.
  std::uint64_t id = 0;
  // The rights requested when this handle was opened, which later calls on it test.
  REGSAM access = 0;
};

// Maps handle numbers to records under its own mutex. It holds no tree data, so a record can
// outlive its key; Locate finds that out when the handle is next used.
class HandleTable {
 public:
  static HandleTable& Instance() {
    // Allocated once and not destroyed, so handles can still be closed by static destructors that
    // run at process exit.
    static HandleTable* table = new HandleTable();
    return *table;
  }

  HKEY Add(HandleRecord record) {
    std::lock_guard lock(mutex_);
    // The first handle is 0x10004, the next 0x10008. Numbers only go up, so a closed handle's
    // value does not come to mean another key.
    next_ += 4;
    handles_.emplace(next_, std::move(record));
    return reinterpret_cast<HKEY>(next_);
  }

  // Returns a copy, so the caller can go on using the record without the mutex even if another
  // thread closes the handle. Hives have no table entry; their records are made here with id 0 and
  // full access.
  std::optional<HandleRecord> Find(HKEY key) {
    if (key == HKEY_CURRENT_USER) return HandleRecord{kCurrentUser, {}, 0, KEY_ALL_ACCESS};
    if (key == HKEY_LOCAL_MACHINE) return HandleRecord{kLocalMachine, {}, 0, KEY_ALL_ACCESS};
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == handles_.end()) return std::nullopt;
    return it->second;
  }

  bool Remove(HKEY key) {
    std::lock_guard lock(mutex_);
    return handles_.erase(reinterpret_cast<std::uintptr_t>(key)) > 0;
  }

 private:
  std::mutex mutex_;
  std::uintptr_t next_ = 0x10000;
  std::unordered_map<std::uintptr_t, HandleRecord> handles_;
};

FileStore& Store() { return FileStore::Instance(); }

bool IsPredefined(HKEY key) {
  const auto v = reinterpret_cast<std::uintptr_t>(key);
  return v >= 0x80000000u && v <= 0x800000FFu;
}

// Types that are stored as UTF-16LE but exchanged with callers as wchar_t. Data of other types
// passes through as raw bytes.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Splits "A\B\C" into its components; empty components are skipped. False for an over-long name.
bool SplitPath(const wchar_t* sub_key, std::vector<std::wstring>* parts) {
  // A null or empty path gives an empty list, which callers take as the handle's own key. Stray
  // separators vanish: "\A\\B" gives {A, B}.
  parts->clear();
  if (!sub_key) return true;
  std::wstring_view rest(sub_key);
  while (!rest.empty()) {
    const std::size_t cut = rest.find(L'\\');
    const std::wstring_view part = rest.substr(0, cut);
    if (part.size() > kMaxKeyName) return false;
    if (!part.empty()) parts->emplace_back(part);
    if (cut == std::wstring_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return true;
}

// The key a handle stands for, or the error its use answers.
Key* Locate(const Tree& tree, const HandleRecord& record, LSTATUS* error) {
  // The cast lets Read and Write lambdas share this function. Under Read, the returned key must
  // not be modified, since nothing would save the change.
  Key* key = const_cast<Key*>(&tree.hives[record.hive]);
  for (const auto& part : record.path) {
    key = key->Child(part);
    if (!key) break;
  }
  // The path alone is not enough: if the key with id 7 was deleted and a new one with id 9 created
  // at the same path, the old handle must not reach the new key.
  if (!key || key->id != record.id) {
    *error = ERROR_KEY_DELETED;
    return nullptr;
  }
  *error = ERROR_SUCCESS;
  return key;
}

// Returns key itself when parts is empty, and null as soon as a component is missing. It does not
// look at the denied mark of the keys it passes.
Key* Descend(Key* key, const std::vector<std::wstring>& parts) {
  for (const auto& part : parts) {
    if (!key) return nullptr;
    key = key->Child(part);
  }
  return key;
}

// The path is the parent's followed by parts, so {Software} and {A, B} give {Software, A, B}. The
// rights are those passed in, not the parent's.
HandleRecord ChildRecord(const HandleRecord& parent, const std::vector<std::wstring>& parts, const Key& key,
                         REGSAM access) {
  HandleRecord record{parent.hive, parent.path, key.id, access};
  record.path.insert(record.path.end(), parts.begin(), parts.end());
  return record;
}

// Null and empty give the same empty name, so both reach the same map entry, the default value.
std::wstring ValueName(const wchar_t* name) { return name ? std::wstring(name) : std::wstring(); }

// The record of a new handle to the existing key base\parts, opened with access.
LSTATUS OpenExisting(const HandleRecord& base, const std::vector<std::wstring>& parts, REGSAM access,
                     std::optional<HandleRecord>* opened) {
  return Store().Read([&](const Tree& tree) -> long {
    LSTATUS error;
    Key* key = Locate(tree, base, &error);
    if (!key) return error;
    key = Descend(key, parts);
    if (!key) return ERROR_FILE_NOT_FOUND;
    // Only the key being opened is tested, so a closed key higher up does not block the keys below
    // it.
    if (key->denied) return ERROR_ACCESS_DENIED;
    *opened = ChildRecord(base, parts, *key, access);
    return ERROR_SUCCESS;
  });
}

}  // namespace

// The result is cleared before anything else can fail, so later errors leave a null handle. An
// empty sub-key opens a second, independent handle to the same key, with samDesired as its rights.
LSTATUS RegOpenKeyExW(HKEY hKey, const wchar_t* lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired,
                      PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  const auto base = HandleTable::Instance().Find(hKey);
  if (!base) return ERROR_INVALID_HANDLE;
  std::vector<std::wstring> parts;
  if (!SplitPath(lpSubKey, &parts)) return ERROR_INVALID_PARAMETER;
  std::optional<HandleRecord> opened;
  const LSTATUS rc = OpenExisting(*base, parts, samDesired, &opened);
  if (rc == ERROR_SUCCESS) *phkResult = HandleTable::Instance().Add(std::move(*opened));
  return rc;
}

// Works in two steps: a plain open first, then a Write only if something on the path is missing.
// The handle is added after the Write has succeeded, so a failed save leaves none behind.
LSTATUS RegCreateKeyExW(HKEY hKey, const wchar_t* lpSubKey, DWORD /*Reserved*/, wchar_t* /*lpClass*/,
                        DWORD /*dwOptions*/, REGSAM samDesired, const void* /*lpSecurityAttributes*/,
                        PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  const auto base = HandleTable::Instance().Find(hKey);
  if (!base) return ERROR_INVALID_HANDLE;
  std::vector<std::wstring> parts;
  if (!SplitPath(lpSubKey, &parts)) return ERROR_INVALID_PARAMETER;
  std::optional<HandleRecord> opened;
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  // Opening an existing key needs no write, and so no file lock.
  LSTATUS rc = OpenExisting(*base, parts, samDesired, &opened);
  if (rc == ERROR_FILE_NOT_FOUND) {
    // This right matters only when something has to be created; opening an existing key does not
    // need it.
    if (!(base->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // Another process may have created the key since the read, so every component is looked up
    // again. If all of them now exist, *changed stays false and the disposition remains "opened
    // existing".
    rc = Store().Write([&](Tree& tree, bool* changed) -> long {
      LSTATUS error;
      Key* key = Locate(tree, *base, &error);
      if (!key) return error;
      // Checked before the first key is made, so a refusal leaves no partial path. A base of 510
      // components plus 3 gives 513 and is refused, as KeyFromJson would refuse it on loading.
      if (static_cast<int>(base->path.size() + parts.size()) > kMaxDepth) return ERROR_INVALID_PARAMETER;
      for (const auto& part : parts) {
        Key* child = key->Child(part);
        if (!child) {
          auto fresh = std::make_unique<Key>();
          fresh->name = part;
          fresh->id = NewKeyId();
          // The pointer is taken before ownership moves into the map; the Key object itself stays
          // where it is.
          child = fresh.get();
          key->children.emplace(FoldName(part), std::move(fresh));
          *changed = true;
          disposition = REG_CREATED_NEW_KEY;
        }
        key = child;
      }
      // A key created above is not denied, so a denied one already existed along with its parents,
      // and this refusal never follows a change.
      if (key->denied) return ERROR_ACCESS_DENIED;
      opened = ChildRecord(*base, parts, *key, samDesired);
      return ERROR_SUCCESS;
    });
  }
  if (rc != ERROR_SUCCESS) return rc;
  *phkResult = HandleTable::Instance().Add(std::move(*opened));
  if (lpdwDisposition) *lpdwDisposition = disposition;
  return ERROR_SUCCESS;
}

// Closing a hive does nothing and succeeds. An ordinary handle closes once; a second attempt
// answers ERROR_INVALID_HANDLE.
LSTATUS RegCloseKey(HKEY hKey) {
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  return HandleTable::Instance().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Serves three kinds of request in one pass: type only, size only (null lpData) and full read. The
// type is set before the size checks, so it is reported even with ERROR_MORE_DATA.
LSTATUS RegQueryValueExW(HKEY hKey, const wchar_t* lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType,
                         LPBYTE lpData, LPDWORD lpcbData) {
  const auto record = HandleTable::Instance().Find(hKey);
  if (!record) return ERROR_INVALID_HANDLE;
  if (!(record->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  const std::wstring name = ValueName(lpValueName);
  return Store().Read([&](const Tree& tree) -> long {
    LSTATUS error;
    const Key* key = Locate(tree, *record, &error);
    if (!key) return error;
    const auto it = key->values.find(FoldName(name));
    if (it == key->values.end()) return ERROR_FILE_NOT_FOUND;
    const Value& value = it->second;
    if (lpType) *lpType = value.type;
    // For strings this counts UTF-16 bytes: "ab" with its NUL is 6, although it fills 12 bytes as
    // four-byte wchar_t.
    const DWORD needed = static_cast<DWORD>(value.data.size());
    if (!lpcbData) return ERROR_SUCCESS;
    if (!lpData) {
      *lpcbData = needed;
      return ERROR_SUCCESS;
    }
    // Must be read before *lpcbData, which is both input and output, is overwritten with the
    // needed size.
    const DWORD capacity = *lpcbData;
    *lpcbData = needed;
    if (capacity < needed) return ERROR_MORE_DATA;
    // An empty value copies nothing (an empty vector's data() may be null, which memcpy forbids).
    if (needed == 0) return ERROR_SUCCESS;
    if (IsStringType(value.type)) {
      // The caller's buffer holds capacity/2 wchar_t; a code point above U+FFFF takes one
      // wchar_t but two counted units, so the characters always fit and the rest is zeroed.
      const std::wstring text = platform::FromUtf16LeBytes(value.data);
      // For "ab" with its NUL, 6 / 2 gives 3 slots. One character above U+FFFF with its NUL also
      // counts 6 bytes but decodes to 2 wchar_t, so the third slot stays zero.
      const std::size_t slots = std::min<std::size_t>(needed / 2, capacity / 2);
      std::vector<wchar_t> out(slots, L'\0');
      std::copy_n(text.begin(), std::min(text.size(), slots), out.begin());
      std::memcpy(lpData, out.data(), slots * sizeof(wchar_t));
    } else {
      std::memcpy(lpData, value.data.data(), needed);
    }
    return ERROR_SUCCESS;
  });
}

// Converts the data to its stored form before entering Write, so the store is held only for the
// lookup and the assignment. Null data is accepted when cbData is 0 and stores an empty value.
LSTATUS RegSetValueExW(HKEY hKey, const wchar_t* lpValueName, DWORD /*Reserved*/, DWORD dwType,
                       const BYTE* lpData, DWORD cbData) {
  const auto record = HandleTable::Instance().Find(hKey);
  if (!record) return ERROR_INVALID_HANDLE;
  if (!(record->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!lpData && cbData > 0) return ERROR_INVALID_PARAMETER;
  Value value;
  value.name = ValueName(lpValueName);
  if (value.name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
  value.type = dwType;
  if (IsStringType(dwType)) {
    // cbData counts two bytes per character, so 18 means 9 wchar_t, and the copy reads 9 *
    // sizeof(wchar_t) bytes from lpData. An odd last byte is dropped.
    std::wstring text(cbData / 2, L'\0');
    if (!text.empty()) std::memcpy(text.data(), lpData, text.size() * sizeof(wchar_t));
    value.data = platform::ToUtf16LeBytes(text);
  } else if (cbData > 0) {
    value.data.assign(reinterpret_cast<const char*>(lpData), cbData);
  }
  return Store().Write([&](Tree& tree, bool* changed) -> long {
    LSTATUS error;
    Key* key = Locate(tree, *record, &error);
    if (!key) return error;
    // Replaces the whole entry, including its spelling: setting "PATH" over "Path" leaves one
    // value, now named "PATH".
    key->values[FoldName(value.name)] = value;
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY hKey, const wchar_t* lpValueName) {
  const auto record = HandleTable::Instance().Find(hKey);
  if (!record) return ERROR_INVALID_HANDLE;
  if (!(record->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  const std::wstring name = ValueName(lpValueName);
  return Store().Write([&](Tree& tree, bool* changed) -> long {
    LSTATUS error;
    Key* key = Locate(tree, *record, &error);
    if (!key) return error;
    // A missing value returns before *changed is set, so nothing is written to disk.
    if (key->values.erase(FoldName(name)) == 0) return ERROR_FILE_NOT_FOUND;
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, wchar_t* lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/,
                         LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                         LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                         LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime) {
  const auto record = HandleTable::Instance().Find(hKey);
  if (!record) return ERROR_INVALID_HANDLE;
  if (!(record->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  return Store().Read([&](const Tree& tree) -> long {
    LSTATUS error;
    const Key* key = Locate(tree, *record, &error);
    if (!key) return error;
    if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = L'\0';
    if (lpcchClass) *lpcchClass = 0;
    if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(key->children.size());
    DWORD max_key = 0, max_name = 0, max_data = 0;
    // Name lengths are in characters without the NUL: sub-keys "A" and "Tools" give 5, so
    // RegEnumKeyExW needs a buffer of 6. Data sizes below are stored bytes, the same count
    // RegQueryValueExW reports.
    for (const auto& [folded, child] : key->children) max_key = std::max<DWORD>(max_key, child->name.size());
    for (const auto& [folded, value] : key->values) {
      max_name = std::max<DWORD>(max_name, value.name.size());
      max_data = std::max<DWORD>(max_data, value.data.size());
    }
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = max_key;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = static_cast<DWORD>(key->values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = max_name;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = max_data;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{};
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, wchar_t* lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                      wchar_t* lpClass, LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
  const auto record = HandleTable::Instance().Find(hKey);
  if (!record) return ERROR_INVALID_HANDLE;
  if (!(record->access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  return Store().Read([&](const Tree& tree) -> long {
    LSTATUS error;
    const Key* key = Locate(tree, *record, &error);
    if (!key) return error;
    if (dwIndex >= key->children.size()) return ERROR_NO_MORE_ITEMS;
    // The index is a position in the current map, not a cursor. Creating or deleting a sub-key
    // between two calls shifts the later ones, so a loop that deletes as it goes should keep
    // asking for index 0.
    const Key& child = *std::next(key->children.begin(), dwIndex)->second;
    // A five-character name needs *lpcchName to be at least 6. On failure the count is left
    // unchanged and does not report the size needed.
    if (child.name.size() + 1 > *lpcchName) return ERROR_MORE_DATA;
    std::copy(child.name.begin(), child.name.end(), lpName);
    lpName[child.name.size()] = L'\0';
    *lpcchName = static_cast<DWORD>(child.name.size());
    if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = L'\0';
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{};
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyExW(HKEY hKey, const wchar_t* lpSubKey, REGSAM /*samDesired*/, DWORD /*Reserved*/) {
  const auto record = HandleTable::Instance().Find(hKey);
  if (!record) return ERROR_INVALID_HANDLE;
  // Null is refused, while an empty string is allowed and means the key of the handle itself.
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  std::vector<std::wstring> parts;
  if (!SplitPath(lpSubKey, &parts)) return ERROR_INVALID_PARAMETER;
  return Store().Write([&](Tree& tree, bool* changed) -> long {
    LSTATUS error;
    Key* key = Locate(tree, *record, &error);
    if (!key) return error;
    // The full path from the hive is needed because the key is erased from its parent's map, and
    // with an empty sub-key that parent lies above the handle's own key.
    std::vector<std::wstring> full = record->path;
    full.insert(full.end(), parts.begin(), parts.end());
    if (full.empty()) return ERROR_ACCESS_DENIED;  // a hive is never deleted
    Key* target = Descend(key, parts);
    if (!target) return ERROR_FILE_NOT_FOUND;
    if (!target->children.empty() || target->denied) return ERROR_ACCESS_DENIED;
    // Drops the last component: {Software, A, B} looks up Software\A. The check for an empty path
    // above makes end() - 1 valid.
    Key* parent = Descend(&tree.hives[record->hive], {full.begin(), full.end() - 1});
    if (!parent) return ERROR_FILE_NOT_FOUND;
    // Destroys the key and its values, so target must not be used after this.
    parent->children.erase(FoldName(full.back()));
    *changed = true;
    return ERROR_SUCCESS;
  });
}

namespace platform {

LSTATUS SetRegistryKeyDenied(HKEY hKey, const wchar_t* lpSubKey, bool denied) {
  const auto record = HandleTable::Instance().Find(hKey);
  if (!record) return ERROR_INVALID_HANDLE;
  std::vector<std::wstring> parts;
  // With both paths empty the target would be a hive, which cannot be closed.
  if (!SplitPath(lpSubKey, &parts) || (record->path.empty() && parts.empty())) return ERROR_INVALID_PARAMETER;
  return Store().Write([&](Tree& tree, bool* changed) -> long {
    LSTATUS error;
    Key* key = Locate(tree, *record, &error);
    if (!key) return error;
    // Descend ignores the mark, so a closed key can still be reached from its parent and opened up
    // again, even though RegOpenKeyExW refuses it.
    key = Descend(key, parts);
    if (!key) return ERROR_FILE_NOT_FOUND;
    key->denied = denied;
    *changed = true;
    return ERROR_SUCCESS;
  });
}

RegistryWriteBatch::RegistryWriteBatch() { Store().BeginBatch(); }

// Ends the batch if Finish was not called, but drops the result; call Finish to learn whether the
// changes were saved.
RegistryWriteBatch::~RegistryWriteBatch() { Finish(); }

// Must run on the thread that created the batch, because that thread holds the store's mutex. A
// second call does nothing and answers ERROR_SUCCESS, whatever the first one returned.
LSTATUS RegistryWriteBatch::Finish() {
  if (!open_) return ERROR_SUCCESS;
  // Cleared before EndBatch so that the destructor cannot end the batch again and upset the
  // nesting count.
  open_ = false;
  return Store().EndBatch();
}

}  // namespace platform
