// Class registration in the registry store. The classes root (what other systems call
// HKEY_CLASSES_ROOT) is a key of the store, HKEY_CURRENT_USER\Software\Classes unless set; every
// write of registration goes below it, and unregistration removes exactly what registration
// wrote (values it set, then keys it made that are left empty), never a key it did not write.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/types.h"
#include "platform/registry/registry.h"

namespace platform::com {

/// The key registration writes below: a hive handle and a path in it.
struct ClassesRoot {
  HKEY hive = HKEY_CURRENT_USER;
  std::wstring path = L"Software\\Classes";
};
/// The process's classes root (tests point it at a key of their own).
PLATFORM_COM_API ClassesRoot GetClassesRoot();
PLATFORM_COM_API void SetClassesRoot(const ClassesRoot& root);
/// Opens root\sub_key for reading (ERROR_FILE_NOT_FOUND when missing); close with RegCloseKey.
PLATFORM_COM_API LSTATUS OpenClassesKey(std::wstring_view sub_key, HKEY* out);
/// Reads a string value below the classes root ("" name: the default value).
PLATFORM_COM_API bool ReadClassesString(std::wstring_view sub_key, std::wstring_view value,
                                        std::wstring* out);

/// What registering one creatable class writes.
struct ClassRegistration {
  CLSID clsid{};
  std::wstring type_name;                       ///< default value of CLSID\{clsid} and of the ProgIDs
  std::wstring prog_id;                         ///< "Module.Class.1"; empty: none
  std::wstring version_independent_prog_id;     ///< "Module.Class"; empty: none
  std::wstring module_path;                     ///< InprocServer32's default value
  std::wstring threading_model = L"Apartment";  ///< empty: no ThreadingModel value
  bool control = false;                         ///< writes the empty keys Control and Programmable
  bool insertable = false;
  DWORD misc_status = 0;  ///< MiscStatus "0", with subkey "1" when non-zero
  bool has_misc_status = false;
  std::wstring toolbox_bitmap;                               ///< ToolboxBitmap32 ("path, id"); empty: none
  GUID typelib{};                                            ///< TypeLib; null: none
  std::wstring version;                                      ///< Version ("1.0"); empty: none
  GUID app_id{};                                             ///< AppID value; null: none
  std::vector<std::pair<std::wstring, std::wstring>> verbs;  ///< Verb\N = text
};

/// Writes the class's keys and values below the classes root. REGDB_E_WRITEREGDB when the
/// store refuses a write (what was written stays: unregister to take it back).
PLATFORM_COM_API HRESULT RegisterClassKeys(const ClassRegistration& r);
/// Removes the values RegisterClassKeys(r) writes, then the keys it makes when they are empty.
/// S_OK also when nothing was registered.
PLATFORM_COM_API HRESULT UnregisterClassKeys(const ClassRegistration& r);

/// The registrar: runs a registry script of the form
///   HKCR { NoRemove CLSID { ForceRemove {guid} = s 'Name' { InprocServer32 = s '%MODULE%'
///     { val ThreadingModel = s 'Apartment' } } } }
/// with value types s (string), d (DWORD) and b (hex bytes), the flags NoRemove, ForceRemove
/// and Delete, "val" for named values and %NAME% replacements (%% is a "%"). The only root is
/// HKCR (or HKEY_CLASSES_ROOT): the classes root. A script naming another root, or malformed,
/// is refused before anything is written (DISP_E_EXCEPTION, the reason in error()).
class PLATFORM_COM_API Registrar {
 public:
  void AddReplacement(std::wstring_view name, std::wstring_view value);
  void ClearReplacements();
  /// Registration: creates keys and sets values; ForceRemove keys are deleted with their
  /// subtree first.
  HRESULT StringRegister(std::wstring_view script);
  /// Removal: deletes the values the script sets and the keys it names, except NoRemove keys
  /// (whose own subkeys are still visited); a key is deleted only when nothing else is left in
  /// it, except ForceRemove keys, which go with their subtree.
  HRESULT StringUnregister(std::wstring_view script);
  const std::string& error() const { return error_; }

 private:
  std::map<std::wstring, std::wstring> replacements_;
  std::string error_;
};

/// The steps of a server module's self-registration, in the order they run. Each step may be
/// empty (skipped, counting as S_OK).
struct SelfRegistration {
  std::function<HRESULT()> register_type_library;
  std::function<HRESULT()> unregister_type_library;
  std::function<HRESULT()> register_factories;
  std::function<HRESULT()> unregister_factories;
  /// The module's registry script, registering (true) or removing (false).
  std::function<HRESULT(bool)> script;
  /// The object map's entries (their scripts, then the type library once more).
  std::function<HRESULT(bool)> object_map;
};
/// DllRegisterServer's order: type library; class factories; the thread locale set to
/// LOCALE_SYSTEM_DEFAULT; the script; when it succeeded, the object map; the locale restored.
/// Returns the result of the last step that ran (the first two do not change it).
PLATFORM_COM_API HRESULT RunRegisterServer(const SelfRegistration& steps);
/// DllUnregisterServer's order: type library (a failure returns SELFREG_E_TYPELIB at once);
/// class factories (SELFREG_E_CLASS); under LOCALE_SYSTEM_DEFAULT the object map, and when it
/// succeeded the script in removal mode; the locale restored. Returns the last result.
PLATFORM_COM_API HRESULT RunUnregisterServer(const SelfRegistration& steps);

}  // namespace platform::com
