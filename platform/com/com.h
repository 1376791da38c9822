// The COM runtime of a process: initialisation, task memory, GUID text, creating objects by
// CLSID or ProgID from the classes registered in this process or in the registry store, and
// loading in-process servers (shared libraries exporting DllGetClassObject).
#pragma once

#include <string>

#include "platform/com/types.h"

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

inline constexpr DWORD REGCLS_SINGLEUSE = 0;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;

using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID, REFIID, void**);
using LPFNCANUNLOADNOW = HRESULT (*)();

/// Accepted for every thread and counted; S_FALSE when the thread was already initialised.
/// There is no apartment mode to get wrong: objects owned by a thread record it themselves.
PLATFORM_COM_API HRESULT CoInitialize(void* reserved);
PLATFORM_COM_API HRESULT CoInitializeEx(void* reserved, DWORD flags);
PLATFORM_COM_API void CoUninitialize();

/// Task memory: the C heap. Everything this layer hands out "to be freed with CoTaskMemFree"
/// (names in STATSTG, ProgIDs, display names, a chosen folder's item list) comes from it.
PLATFORM_COM_API void* CoTaskMemAlloc(std::size_t bytes);
PLATFORM_COM_API void* CoTaskMemRealloc(void* p, std::size_t bytes);
/// Frees task memory; null is ignored.
PLATFORM_COM_API void CoTaskMemFree(void* p);

/// Creates an object: classes registered in this process first (CoRegisterClassObject and the
/// object maps of loaded modules), then the registry store's InprocServer32 library.
/// REGDB_E_CLASSNOTREG when the class is known nowhere, CLASS_E_NOAGGREGATION for an outer
/// object the class refuses, CO_E_DLLNOTFOUND / CO_E_ERRORINDLL when its library does not load
/// or export DllGetClassObject.
PLATFORM_COM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                                          void** ppv);
/// The class object (usually IClassFactory) of a class, found as CoCreateInstance finds it.
PLATFORM_COM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid,
                                          void** ppv);
/// Makes a class object known to this process; the cookie revokes it.
PLATFORM_COM_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags,
                                               DWORD* cookie);
PLATFORM_COM_API HRESULT CoRevokeClassObject(DWORD cookie);
/// Asks every library loaded by CoCreateInstance whether it can unload (DllCanUnloadNow) and
/// unloads those that answer S_OK.
PLATFORM_COM_API void CoFreeUnusedLibraries();

/// The CLSID of a ProgID (or of a version-independent ProgID, through its CurVer) in the
/// registry store; CO_E_CLASSSTRING when unknown. A "{...}" text is parsed as a CLSID.
PLATFORM_COM_API HRESULT CLSIDFromProgID(LPCOLESTR prog_id, CLSID* clsid);
/// The ProgID registered for a class (CoTaskMemAlloc'd); REGDB_E_CLASSNOTREG when none.
PLATFORM_COM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* prog_id);
/// Parses "{...}"; a ProgID is looked up as CLSIDFromProgID does. CO_E_CLASSSTRING on failure.
PLATFORM_COM_API HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
PLATFORM_COM_API HRESULT IIDFromString(LPCOLESTR text, IID* iid);
/// The "{...}" text (CoTaskMemAlloc'd).
PLATFORM_COM_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
PLATFORM_COM_API HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
/// Writes the 38-character text and its NUL; returns 39, or 0 when max is too small.
PLATFORM_COM_API int StringFromGUID2(REFGUID guid, LPOLESTR out, int max);
PLATFORM_COM_API BOOL IsEqualGUID(REFGUID a, REFGUID b);
PLATFORM_COM_API BOOL IsEqualIID(REFIID a, REFIID b);
PLATFORM_COM_API BOOL IsEqualCLSID(REFCLSID a, REFCLSID b);
PLATFORM_COM_API HRESULT CoCreateGuid(GUID* out);

/// The calling thread's locale (LOCALE_USER_DEFAULT until set).
PLATFORM_COM_API LCID GetThreadLocale();
PLATFORM_COM_API BOOL SetThreadLocale(LCID lcid);

namespace platform::com {

/// Objects of this layer alive in the process (every object made with the object classes of
/// atl.h, in any module, and the layer's own pictures, fonts, streams, monikers...). Tests
/// compare it before and after.
PLATFORM_COM_API long LiveObjects();
/// Called by object constructors and destructors.
PLATFORM_COM_API void CountObject(int delta);

}  // namespace platform::com
