// Modules and their resources: each program or shared library registers its embedded resource
// pack at load time; HINSTANCE is the module's load address. "X.dll" names map to "libX.so".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/winapi/types.h"

using HRSRC = struct HRSRC__*;
using FARPROC = void (*)();

/// Loads a module by name ("Motiqa_res.dll" loads libMotiqa_res.so beside the program or on the
/// loader's path); null when it cannot be found, or when the start code of the module (or of a
/// module it brings in) refused the load: the module is then closed again.
PLATFORM_WINAPI_API HMODULE LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
PLATFORM_WINAPI_API HMODULE LoadLibraryW(LPCWSTR name);
PLATFORM_WINAPI_API BOOL FreeLibrary(HMODULE module);
/// The module of that name, already loaded; null name: the program.
PLATFORM_WINAPI_API HMODULE GetModuleHandleW(LPCWSTR name);
PLATFORM_WINAPI_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD capacity);
PLATFORM_WINAPI_API FARPROC GetProcAddress(HMODULE module, const char* name);
/// Resources of a module (null: the program), by type and by number (MAKEINTRESOURCEW) or name.
PLATFORM_WINAPI_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
PLATFORM_WINAPI_API HGLOBAL LoadResource(HMODULE module, HRSRC res);
PLATFORM_WINAPI_API LPVOID LockResource(HGLOBAL data);
PLATFORM_WINAPI_API DWORD SizeofResource(HMODULE module, HRSRC res);
/// Copies string `id` into out (truncated, NUL-terminated) and returns its length; with
/// capacity 0, stores a read-only pointer to the string (not NUL-terminated) in *out instead.
PLATFORM_WINAPI_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR out, int capacity);

/// The version answer of the built-in "ComCtl32.dll" (6.10), through GetProcAddress(h,
/// "DllGetVersion") on LoadLibraryW(L"ComCtl32.dll") or GetModuleHandleW of that name.
struct DLLVERSIONINFO {
  DWORD cbSize = sizeof(DLLVERSIONINFO);
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformID = 0;
};
struct DLLVERSIONINFO2 {
  DLLVERSIONINFO info1;
  DWORD dwFlags = 0;
  std::uint64_t ullVersion = 0;  ///< major, minor, build, QFE in 16 bits each
};
inline constexpr DWORD DLLVER_PLATFORM_NT = 2;
/// Fills the structure its cbSize names; E_INVALIDARG for any other size or a null pointer.
using DLLGETVERSIONPROC = std::int32_t (*)(DLLVERSIONINFO* info);

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_HTML MAKEINTRESOURCEW(23)

namespace platform::winapi {

/// Registers the resource pack of the module that contains `anchor` (called by the generated
/// code of tarnwell_add_resources from a static constructor). A damaged pack is refused with a
/// product-log line; the module then has no resources. Returns false in that case.
PLATFORM_WINAPI_API bool RegisterModuleResources(const void* anchor, const std::uint8_t* pack, std::size_t size);
/// The module that contains `address`.
PLATFORM_WINAPI_API HMODULE ModuleOf(const void* address);
/// The bytes of a resource named by a resource URL, "res://" + module path + ["/" + type] + "/" +
/// id: the module is loaded from that path; the type (RT_HTML when left out) and the id are
/// numbers when they are decimal digits ("#" before the digits as well), else names. False when
/// the URL is not of that form, the module cannot be loaded or holds no such resource.
PLATFORM_WINAPI_API bool ReadResourceUrl(const std::wstring& url, std::string* bytes);
/// The Linux file name a platform module name maps to: "X.dll" -> "libX.so", "X" -> "libX.so".
PLATFORM_WINAPI_API std::string SharedObjectName(const std::wstring& name);
/// A module's start, as the loader runs it again.
class ModuleStart {
 public:
  virtual ~ModuleStart() = default;
  /// True when the module started.
  virtual bool Start() = 0;
};
/// Called by a module's start code while the module is being loaded, when its start failed:
/// the load in progress on this thread answers null and closes the module again. A module
/// that stays mapped after the close (its code may still be referenced) runs `start` at its
/// next load, whose answer decides that load, as a fresh load would run its start code. False
/// when no load is in progress on this thread (a module the program was linked with starts
/// with the program): then nothing is refused.
PLATFORM_WINAPI_API bool RefuseModuleLoad(ModuleStart* start);
/// Adds a function to a built-in module ("UxTheme.dll"), for GetProcAddress; the layer that
/// implements it registers it when it loads. False for a module that is not built in.
PLATFORM_WINAPI_API bool AddBuiltInProc(const wchar_t* module, const char* proc, FARPROC fn);

}  // namespace platform::winapi
