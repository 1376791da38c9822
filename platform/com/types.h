// Scalar types, result codes and the base interface of the COM layer: objects with reference
// counts that hand out interfaces by IID. Our own declarations, written from what callers need.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/base/bstr.h"
#include "platform/base/guid.h"
#include "platform/base/wintypes.h"
#include "platform/com/export.h"
#include "platform/winapi/types.h"

using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using DISPID = LONG;
using MEMBERID = DISPID;
using LCID = DWORD;
using SCODE = std::int32_t;
using VARIANT_BOOL = std::int16_t;
using VARTYPE = std::uint16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using FLOAT = float;
using DOUBLE = double;
using INT = int;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DATE = double;
using OLE_COLOR = DWORD;
/// A handle carried by a picture or a font: pointer-sized here (handles are pointers on Linux).
using OLE_HANDLE = std::uintptr_t;
using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;
using HPALETTE = struct HPALETTE__*;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;
using CATID = GUID;

// All bits are set, so a bitwise NOT turns true into false and back. Test a VARIANT_BOOL against
// zero rather than against 1, because a C++ true stored in one compares unequal to this constant.
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

/// Currency and font sizes: a 64-bit integer scaled by 10000.
union CY {
  // Both halves overlay int64, low half first as on a little-endian machine. The amount 1.5 is
  // held as int64 = 15000, so Lo = 15000 and Hi = 0; a negative amount carries its sign in Hi.
  struct {
    ULONG Lo;
    LONG Hi;
  };
  LONGLONG int64;
};

union LARGE_INTEGER {
  // The parts share storage with QuadPart. Only HighPart is signed, since it alone carries the
  // sign of the 64-bit value.
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  // Here both halves are unsigned, so a QuadPart with its top bit set stays a large positive
  // number.
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  ULONGLONG QuadPart;
};

// Packs severity into bit 31, facility from bit 16 up and the code into the low 16 bits.
// MAKE_HRESULT(1, 7, 5) gives 0x80070005, which is E_ACCESSDENIED. Nothing is masked, so a code
// above 0xFFFF would spill into the facility bits.
constexpr HRESULT MAKE_HRESULT(unsigned sev, unsigned fac, unsigned code) {
  return static_cast<HRESULT>((sev << 31) | (fac << 16) | code);
}
// Zero stays S_OK and a negative value passes through unchanged, so applying this to a value that
// is already a failing HRESULT does no harm. A positive code keeps its low 16 bits and gains the
// failure bit and facility 7: 6 becomes 0x80070006, which is E_HANDLE.
constexpr HRESULT HRESULT_FROM_WIN32(long e) {
  return e <= 0 ? static_cast<HRESULT>(e)
                : static_cast<HRESULT>((static_cast<unsigned>(e) & 0xFFFFu) | 0x80070000u);
}

// Result codes (values as the callers compare them).
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_BOUNDS = static_cast<HRESULT>(0x8000000Bu);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150u);
inline constexpr HRESULT REGDB_E_WRITEREGDB = static_cast<HRESULT>(0x80040151u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
inline constexpr HRESULT CO_E_OBJNOTCONNECTED = static_cast<HRESULT>(0x800401FDu);
inline constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3u);
inline constexpr HRESULT MK_E_SYNTAX = static_cast<HRESULT>(0x800401E4u);
inline constexpr HRESULT MK_E_NOOBJECT = static_cast<HRESULT>(0x800401E5u);
// The severity bit is clear, so this counts as success: a FAILED test does not catch it, and a
// caller that cares has to compare for it by value.
inline constexpr HRESULT MK_S_MONIKERALREADYREGISTERED = static_cast<HRESULT>(0x000401E7u);
inline constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);
inline constexpr HRESULT RPC_E_WRONG_THREAD = static_cast<HRESULT>(0x8001010Eu);
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
// Conversions in the VARIANT code return this when a value has no meaning in the target type, as
// when the text "abc" is asked for as a number.
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
// Kept apart from DISP_E_TYPEMISMATCH: the value was a number, but it does not fit the target,
// such as 300 asked for as VT_UI1.
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
// SafeArrayDestroy returns this while locks are held, and VariantClear and VariantCopy pass it on.
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000Fu);
inline constexpr HRESULT TYPE_E_INVDATAREAD = static_cast<HRESULT>(0x80028018u);
inline constexpr HRESULT TYPE_E_UNSUPFORMAT = static_cast<HRESULT>(0x80028019u);
inline constexpr HRESULT TYPE_E_REGISTRYACCESS = static_cast<HRESULT>(0x8002801Cu);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = static_cast<HRESULT>(0x8002801Du);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802Bu);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = static_cast<HRESULT>(0x80029C4Au);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);
// Has the same value as CONNECT_E_NOCONNECTION, just as SELFREG_E_CLASS equals
// CONNECT_E_ADVISELIMIT. Only the call that returned the code tells them apart, and one switch
// cannot have a case for both of a pair.
inline constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
// A different value from E_ACCESSDENIED: the low word is 5 in both, but the facility is 3 here and
// 7 there, so a check for one misses the other.
inline constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
inline constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
inline constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057u);
inline constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
inline constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FBu);
inline constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);
inline constexpr HRESULT STG_E_DOCFILECORRUPT = static_cast<HRESULT>(0x80030109u);
inline constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = static_cast<HRESULT>(0x800A017Cu);
inline constexpr HRESULT OLE_E_NOCONNECTION = static_cast<HRESULT>(0x80040004u);
inline constexpr HRESULT OLE_E_BLANK = static_cast<HRESULT>(0x80040007u);

/// Base of every interface: reference counting and asking for another interface by IID.
/// Objects delete themselves when the count reaches zero; nobody deletes them from outside.
struct IUnknown {
  static constexpr IID kIid{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  /// S_OK and an AddRef'd pointer in *ppv, or E_NOINTERFACE and null.
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  // The declaration order of the virtual methods fixes their vtable slots. Derived interfaces
  // append theirs after these three, so reordering or inserting one breaks each caller and
  // implementer that was built against the old order.
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Protected, so deleting through an interface pointer does not compile and Release stays the way
  // to let go. It is not virtual, so it takes no vtable slot.
  ~IUnknown() = default;
};
// A reference to the interface's own constant, so the IID is written down in one place only.
inline constexpr const IID& IID_IUnknown = IUnknown::kIid;
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};
using LPUNKNOWN = IUnknown*;

/// Makes objects of one class (class factories are what DllGetClassObject hands out).
struct IClassFactory : IUnknown {
  // Has to be declared here again: without it, name lookup would find the kIid inherited from
  // IUnknown.
  static constexpr IID kIid{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  /// Aggregation (outer non-null) is refused with CLASS_E_NOAGGREGATION unless the class allows it.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
  // Callers pair a locking call with an unlocking one; the lock is separate from the references
  // held on the factory itself.
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};
inline constexpr const IID& IID_IClassFactory = IClassFactory::kIid;

namespace platform::com {

/// The IID an interface type declares (its kIid).
template <class T>
constexpr const IID& IidOf() {
  // An interface that declares no kIid of its own still compiles here and yields the one of its
  // base. QueryInterface would then be asked for the base and the result used as the derived type,
  // so each new interface needs its own kIid.
  return T::kIid;
}

}  // namespace platform::com

/// Expands to the IID of *pp's interface type and pp as void**, for QueryInterface-shaped calls.
#define IID_PPV_ARGS(pp)                                                                     \
  ::platform::com::IidOf<std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>>(), \
      reinterpret_cast<void**>(pp)
