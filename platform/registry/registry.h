// The registry: a file-backed store of keys and typed values under the HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE hives, with the Win32-shaped calls the modules make. One store per
// process (shared library), one file per user, safe against crashes and concurrent writers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"

#define PLATFORM_REGISTRY_API __attribute__((visibility("default")))

/// Opaque handle of an open key; the predefined hive handles below are always open.
using HKEY = struct HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;

/// Time of a key's last write (not kept by this store; zero when asked for).
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});

// Result codes.
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_BADDB = 1009;
inline constexpr LSTATUS ERROR_CANTREAD = 1012;
inline constexpr LSTATUS ERROR_CANTWRITE = 1013;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
inline constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Key options and dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Byte counts follow Windows: for the string types (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) the data
// is a wchar_t buffer and every byte count is 2 x its length in UTF-16 units, so "japanese" with its
// NUL is 18 bytes and a buffer of N wchar_t is announced as 2N bytes (never sizeof(buffer), which is
// 4N here and would let a long value overrun it). Other types count real bytes.
// Key and value names are compared without regard to letter case; sub-key paths use "\".

/// Opens an existing key below hKey (options must be 0). ERROR_FILE_NOT_FOUND when it is missing.
PLATFORM_REGISTRY_API LSTATUS RegOpenKeyExW(HKEY hKey, const wchar_t* lpSubKey, DWORD ulOptions,
                                            REGSAM samDesired, PHKEY phkResult);

/// Opens the key below hKey, creating it and any missing parents (hKey needs KEY_CREATE_SUB_KEY
/// when something is created). lpdwDisposition, when given, tells which happened.
PLATFORM_REGISTRY_API LSTATUS RegCreateKeyExW(HKEY hKey, const wchar_t* lpSubKey, DWORD Reserved,
                                              wchar_t* lpClass, DWORD dwOptions, REGSAM samDesired,
                                              const void* lpSecurityAttributes, PHKEY phkResult,
                                              LPDWORD lpdwDisposition);

/// Closes a handle; predefined hive handles are accepted and stay open.
PLATFORM_REGISTRY_API LSTATUS RegCloseKey(HKEY hKey);

/// Reads a value (null or empty name: the default value). With lpData null only the size is
/// reported; a buffer too small answers ERROR_MORE_DATA with the needed byte count in *lpcbData.
PLATFORM_REGISTRY_API LSTATUS RegQueryValueExW(HKEY hKey, const wchar_t* lpValueName, LPDWORD lpReserved,
                                               LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

/// Writes a value of the given type from cbData bytes (see the byte-count rule above); durable on return.
PLATFORM_REGISTRY_API LSTATUS RegSetValueExW(HKEY hKey, const wchar_t* lpValueName, DWORD Reserved,
                                             DWORD dwType, const BYTE* lpData, DWORD cbData);

/// Deletes one value of the key.
PLATFORM_REGISTRY_API LSTATUS RegDeleteValueW(HKEY hKey, const wchar_t* lpValueName);

/// Counts and size maxima of a key; every out-parameter is optional. Classes are always empty.
PLATFORM_REGISTRY_API LSTATUS RegQueryInfoKeyW(HKEY hKey, wchar_t* lpClass, LPDWORD lpcchClass,
                                               LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                               LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                               LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                               LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                               FILETIME* lpftLastWriteTime);

/// Name of the direct sub-key at dwIndex (names in case-insensitive order). *lpcchName is the
/// buffer's size in characters on entry and the name's length without NUL on success;
/// ERROR_MORE_DATA when the name and its NUL do not fit, ERROR_NO_MORE_ITEMS past the last one.
PLATFORM_REGISTRY_API LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, wchar_t* lpName, LPDWORD lpcchName,
                                            LPDWORD lpReserved, wchar_t* lpClass, LPDWORD lpcchClass,
                                            FILETIME* lpftLastWriteTime);

/// Deletes the sub-key lpSubKey of hKey, or hKey itself when lpSubKey is empty. A key that has
/// sub-keys is refused (ERROR_ACCESS_DENIED), as is a hive. Handles to a deleted key then answer
/// ERROR_KEY_DELETED.
PLATFORM_REGISTRY_API LSTATUS RegDeleteKeyExW(HKEY hKey, const wchar_t* lpSubKey, REGSAM samDesired,
                                              DWORD Reserved);

namespace platform {

/// The folder that holds the store: TARNWELL_REGISTRY_DIR when set, else
/// $XDG_CONFIG_HOME/tarnwell/registry (~/.config/tarnwell/registry). Read on every call.
PLATFORM_REGISTRY_API std::string RegistryFolder();

/// Closes the key hKey\lpSubKey to this user (opening and deleting it answer ERROR_ACCESS_DENIED;
/// its name still shows in its parent's enumeration), as an access-control list would, or opens it
/// again. Handles already open keep working. Hives cannot be closed.
PLATFORM_REGISTRY_API LSTATUS SetRegistryKeyDenied(HKEY hKey, const wchar_t* lpSubKey, bool denied);

/// File name of the store inside RegistryFolder().
inline constexpr const char* kRegistryStoreFile = "store.json";


/// Writes of this thread while it lives reach the store's file together, once, when it ends
/// (or at Finish): many values written in a row (a self-registration) then cost one write to
/// the disk instead of one each. Other threads' registry calls wait meanwhile. Nested batches
/// join the outermost one.
class PLATFORM_REGISTRY_API RegistryWriteBatch {
 public:
  RegistryWriteBatch();
  ~RegistryWriteBatch();
  RegistryWriteBatch(const RegistryWriteBatch&) = delete;
  RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;
  /// Ends the batch now: ERROR_SUCCESS when its changes reached the file (or there were none);
  /// otherwise none of them is kept.
  LSTATUS Finish();

 private:
  bool open_ = true;
};
}  // namespace platform
