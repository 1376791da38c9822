// VARIANT, SAFEARRAY and their conversions: the value carried by dispatch calls, events and
// persisted properties. A VARIANT owns what it holds (BSTR, interface, array) until VariantClear.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/com/types.h"

struct IDispatch;
struct SAFEARRAY;
struct VARIANT;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_PTR = 26,
  VT_SAFEARRAY = 27,
  VT_USERDEFINED = 29,
  VT_LPWSTR = 31,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

/// A tagged value. Windows-shaped: the tag in vt, the value in one member of the union.
/// VT_I8 also carries raw pointers and VT_UI8 window handles, as the callers do.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    LONGLONG* pllVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    CY* pcyVal;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
    ULONG* pulVal;
    ULONGLONG* pullVal;
    INT* pintVal;
    UINT* puintVal;
  };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) ((V_VT(v) & VT_BYREF) != 0)
#define V_ISARRAY(v) ((V_VT(v) & VT_ARRAY) != 0)
#define V_UI1(v) ((v)->bVal)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_I8(v) ((v)->llVal)
#define V_UI8(v) ((v)->ullVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_CY(v) ((v)->cyVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_ARRAY(v) ((v)->parray)
#define V_BYREF(v) ((v)->byref)
#define V_VARIANTREF(v) ((v)->pvarVal)
#define V_ERROR(v) ((v)->scode)

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

/// An array of fixed-size elements with one to 64 dimensions. Bounds follow the struct
/// (rgsabound[0] is the rightmost dimension, as the callers index it).
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

inline constexpr USHORT FADF_AUTO = 0x0001;
inline constexpr USHORT FADF_STATIC = 0x0002;
inline constexpr USHORT FADF_FIXEDSIZE = 0x0010;
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;

// VariantChangeType flags.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;

PLATFORM_COM_API void VariantInit(VARIANT* v);
/// Frees what v holds (BSTR, interface reference, array; nothing for BYREF) and makes it EMPTY.
/// DISP_E_BADVARTYPE for an unknown tag (v untouched).
PLATFORM_COM_API HRESULT VariantClear(VARIANT* v);
/// Deep copy: a new BSTR, an AddRef'd interface, a copied array. dest is cleared first.
PLATFORM_COM_API HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
/// As VariantCopy, following one BYREF level.
PLATFORM_COM_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
/// Converts src to type vt into dest (dest may equal src). Numbers to and from text use the
/// C locale; bool text is "True"/"False" with VARIANT_ALPHABOOL, else "-1"/"0". An interface
/// converts through its DISPID_VALUE property. DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW on failure,
/// dest then untouched.
PLATFORM_COM_API HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
PLATFORM_COM_API HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags,
                                             VARTYPE vt);

PLATFORM_COM_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds);
PLATFORM_COM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lbound, ULONG elements);
/// Frees the array and what its elements own; DISP_E_ARRAYISLOCKED while it is locked.
PLATFORM_COM_API HRESULT SafeArrayDestroy(SAFEARRAY* sa);
PLATFORM_COM_API UINT SafeArrayGetDim(SAFEARRAY* sa);
PLATFORM_COM_API UINT SafeArrayGetElemsize(SAFEARRAY* sa);
PLATFORM_COM_API HRESULT SafeArrayGetVartype(SAFEARRAY* sa, VARTYPE* vt);
/// Bounds of dimension dim (1-based, leftmost first); DISP_E_BADINDEX for a wrong dim.
PLATFORM_COM_API HRESULT SafeArrayGetLBound(SAFEARRAY* sa, UINT dim, LONG* lbound);
PLATFORM_COM_API HRESULT SafeArrayGetUBound(SAFEARRAY* sa, UINT dim, LONG* ubound);
PLATFORM_COM_API HRESULT SafeArrayLock(SAFEARRAY* sa);
PLATFORM_COM_API HRESULT SafeArrayUnlock(SAFEARRAY* sa);
PLATFORM_COM_API HRESULT SafeArrayAccessData(SAFEARRAY* sa, void** data);
PLATFORM_COM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* sa);
/// Copies element indices (leftmost dimension first) out: BSTRs, interfaces and variants are
/// copied; DISP_E_BADINDEX outside the bounds.
PLATFORM_COM_API HRESULT SafeArrayGetElement(SAFEARRAY* sa, LONG* indices, void* value);
/// Stores a copy of value at indices (the old element is freed).
PLATFORM_COM_API HRESULT SafeArrayPutElement(SAFEARRAY* sa, LONG* indices, void* value);
PLATFORM_COM_API HRESULT SafeArrayCopy(SAFEARRAY* sa, SAFEARRAY** out);

/// Reallocates *pbstr as a copy of text; FALSE when memory runs out (the old one then stays).
PLATFORM_COM_API BOOL SysReAllocString(BSTR* pbstr, const OLECHAR* text);
PLATFORM_COM_API BOOL SysReAllocStringLen(BSTR* pbstr, const OLECHAR* text, UINT len);

/// An OLE_COLOR to a COLORREF: 0x800000nn is system colour nn; 0x00bbggrr is itself; a
/// palette index (0x01......) and other high bytes are E_INVALIDARG.
PLATFORM_COM_API HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette, COLORREF* out);

namespace platform::com {

/// VARIANTs made in one expression, as dispatch arguments and results are; the caller owns
/// what they hold (VariantClear frees a text).
inline VARIANT VariantOfI4(LONG v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}
inline VARIANT VariantOfR4(float v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_R4;
  x.fltVal = v;
  return x;
}
inline VARIANT VariantOfR8(double v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_R8;
  x.dblVal = v;
  return x;
}
inline VARIANT VariantOfBool(bool b) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_BOOL;
  x.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return x;
}
inline VARIANT VariantOfText(std::wstring_view s) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_BSTR;
  x.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
  return x;
}

}  // namespace platform::com
