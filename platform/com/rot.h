// Running objects: item monikers, bind contexts and the running object table, kept in-process.
// The table reaches its entries through a backend keyed by the moniker's display name, so a
// per-user table shared between processes (a local socket service) can stand behind it later.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/types.h"

struct IBindCtx;
struct IRunningObjectTable;

inline constexpr DWORD ROTFLAGS_REGISTRATIONKEEPSALIVE = 0x1;
inline constexpr DWORD ROTFLAGS_ALLOWANYCLIENT = 0x2;
inline constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;
inline constexpr DWORD ACTIVEOBJECT_WEAK = 0x1;

/// A name of an object that can be bound to the object (subset).
struct IMoniker : IUnknown {
  static constexpr IID kIid{0x0000000F, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
  /// The running object of this name (through the bind context's table); MK_E_UNAVAILABLE
  /// when nothing runs under it.
  virtual HRESULT BindToObject(IBindCtx* ctx, IMoniker* left, REFIID riid, void** ppv) = 0;
  /// The display name (CoTaskMemAlloc'd): the delimiter then the item, "!Item".
  virtual HRESULT GetDisplayName(IBindCtx* ctx, IMoniker* left, LPOLESTR* name) = 0;
  /// S_OK when other names the same object, else S_FALSE.
  virtual HRESULT IsEqual(IMoniker* other) = 0;
  virtual HRESULT Hash(DWORD* hash) = 0;
  /// S_OK when an object runs under this name in the table, else S_FALSE.
  virtual HRESULT IsRunning(IBindCtx* ctx, IMoniker* left, IMoniker* newly_running) = 0;

 protected:
  ~IMoniker() = default;
};
inline constexpr const IID& IID_IMoniker = IMoniker::kIid;

struct IEnumMoniker : IUnknown {
  static constexpr IID kIid{0x00000102, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT Next(ULONG count, IMoniker** out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMoniker** out) = 0;

 protected:
  ~IEnumMoniker() = default;
};

struct IRunningObjectTable : IUnknown {
  static constexpr IID kIid{0x00000010, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  /// Enters object under name; the cookie revokes it. With ROTFLAGS_REGISTRATIONKEEPSALIVE the
  /// table holds a strong reference, otherwise none. A name already running still registers
  /// and answers MK_S_MONIKERALREADYREGISTERED.
  virtual HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) = 0;
  /// E_INVALIDARG for an unknown cookie.
  virtual HRESULT Revoke(DWORD cookie) = 0;
  virtual HRESULT IsRunning(IMoniker* name) = 0;
  /// MK_E_UNAVAILABLE when nothing runs under the name.
  virtual HRESULT GetObject(IMoniker* name, IUnknown** object) = 0;
  /// The names running now, in registration order.
  virtual HRESULT EnumRunning(IEnumMoniker** out) = 0;

 protected:
  ~IRunningObjectTable() = default;
};

struct BIND_OPTS {
  DWORD cbStruct;
  DWORD grfFlags;
  DWORD grfMode;
  DWORD dwTickCountDeadline;
};

struct IBindCtx : IUnknown {
  static constexpr IID kIid{0x0000000E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT RegisterObjectBound(IUnknown* object) = 0;
  virtual HRESULT RevokeObjectBound(IUnknown* object) = 0;
  virtual HRESULT ReleaseBoundObjects() = 0;
  virtual HRESULT SetBindOptions(BIND_OPTS* opts) = 0;
  virtual HRESULT GetBindOptions(BIND_OPTS* opts) = 0;
  virtual HRESULT GetRunningObjectTable(IRunningObjectTable** rot) = 0;
  virtual HRESULT RegisterObjectParam(LPOLESTR key, IUnknown* object) = 0;
  virtual HRESULT GetObjectParam(LPOLESTR key, IUnknown** object) = 0;
  virtual HRESULT RevokeObjectParam(LPOLESTR key) = 0;

 protected:
  ~IBindCtx() = default;
};

/// The process's table (AddRef'd).
PLATFORM_COM_API HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** rot);
PLATFORM_COM_API HRESULT CreateBindCtx(DWORD reserved, IBindCtx** ctx);
/// An item moniker: display name delimiter + item ("!" + "Item"); items compare without
/// regard to letter case.
PLATFORM_COM_API HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** out);
/// Parses a display name made by GetDisplayName of an item moniker ("!Item").
PLATFORM_COM_API HRESULT MkParseDisplayName(IBindCtx* ctx, LPCOLESTR name, ULONG* eaten, IMoniker** out);
/// Registers object as the active object of its class (an item moniker of the CLSID text).
PLATFORM_COM_API HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie);
PLATFORM_COM_API HRESULT RevokeActiveObject(DWORD cookie, void* reserved);
PLATFORM_COM_API HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);

namespace platform::com {

/// Where the table keeps its entries. The in-process backend holds objects; a shared backend
/// would hold (process, cookie) pairs and answer with proxies.
class RotBackend {
 public:
  virtual ~RotBackend() = default;
  /// Adds an entry (object AddRef'd by the backend when strong); returns its cookie (never 0).
  virtual DWORD Add(const std::wstring& display_name, IUnknown* object, bool strong) = 0;
  /// The entry's removal; false for an unknown cookie.
  virtual bool Remove(DWORD cookie) = 0;
  /// The object of the first entry under the name (AddRef'd), or null.
  virtual IUnknown* Find(const std::wstring& display_name) = 0;
  /// Display names of the entries, in registration order.
  virtual std::vector<std::wstring> Names() = 0;
};
/// Replaces the table's backend (null: the in-process one). Entries of the old one are kept there.
PLATFORM_COM_API void SetRotBackend(std::shared_ptr<RotBackend> backend);

}  // namespace platform::com
