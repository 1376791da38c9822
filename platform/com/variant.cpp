// VARIANT and SAFEARRAY: ownership, copies and type conversion.
#include "platform/com/variant.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <new>
#include <string>

#include <charconv>
#include <vector>
#include "platform/base/text.h"
#include "platform/com/dispatch.h"
#include "platform/gdi/gdi.h"

namespace {

// Header kept in front of every SAFEARRAY: the element type.
struct ArrayHeader {
  // SafeArrayDestroy, SafeArrayCopy and the element calls read this to know what a slot owns.
  VARTYPE vt;
  // Fills the header up to 8 bytes, so the SAFEARRAY placed right after it keeps the alignment its
  // pointer member needs.
  USHORT pad[3];
};

// Steps back from the descriptor to the header in front of it. This holds only for arrays made by
// SafeArrayCreate; a SAFEARRAY built in any other way has no such header.
ArrayHeader* HeaderOf(SAFEARRAY* sa) { return reinterpret_cast<ArrayHeader*>(sa) - 1; }
// The struct itself has room for one bound; the others lie behind it in the extra space
// SafeArrayCreate allocates. Index 0 is the rightmost dimension.
SAFEARRAYBOUND* Bounds(SAFEARRAY* sa) { return &sa->rgsabound[0]; }

// Expects a bare type: with VT_BYREF or VT_ARRAY set, the value matches no case and the answer is
// false. VT_VARIANT is accepted here, so callers that deal with the content of a VARIANT exclude
// it themselves.
bool KnownBase(VARTYPE t) {
  switch (t) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

// Zero means the type cannot be an array element or be read through a reference. VT_EMPTY, VT_NULL
// and flagged types end there, and both SafeArrayCreate and VariantCopyInd use that as their
// rejection test.
ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
      return 8;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return sizeof(void*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// A 3 by 4 array gives 12, and one empty dimension makes the whole count 0. SafeArrayCreate caps
// the product at 2^31.
ULONG ElementCount(SAFEARRAY* sa) {
  ULONG n = 1;
  for (USHORT i = 0; i < sa->cDims; ++i) n *= Bounds(sa)[i].cElements;
  return n;
}

// Gives up what the slot owns and empties it, so the slot can be overwritten or freed again
// afterwards. Plain numbers own nothing and are left as they are.
void FreeElement(VARTYPE vt, void* p) {
  switch (vt) {
    case VT_BSTR: {
      BSTR& b = *static_cast<BSTR*>(p);
      SysFreeString(b);
      b = nullptr;
      break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      IUnknown*& u = *static_cast<IUnknown**>(p);
      if (u) u->Release();
      u = nullptr;
      break;
    }
    case VT_VARIANT:
      VariantClear(static_cast<VARIANT*>(p));
      break;
    default:
      break;
  }
}

// Treats dst as raw memory: whatever it held is overwritten, not released. The copy owns its own
// string, reference or nested array.
HRESULT CopyElement(VARTYPE vt, void* dst, const void* src, ULONG size) {
  switch (vt) {
    case VT_BSTR: {
      BSTR s = *static_cast<const BSTR*>(src);
      // The stored length is used instead of a search for the terminator, so embedded zero
      // characters survive. A null string stays null, which is why the next test needs s as well
      // as c to detect a failed allocation.
      BSTR c = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
      if (s && !c) return E_OUTOFMEMORY;
      *static_cast<BSTR*>(dst) = c;
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      IUnknown* u = *static_cast<IUnknown* const*>(src);
      if (u) u->AddRef();
      *static_cast<IUnknown**>(dst) = u;
      return S_OK;
    }
    case VT_VARIANT:
      // VariantCopy clears its destination first, and without this it would take stray bytes in
      // dst for something to free.
      VariantInit(static_cast<VARIANT*>(dst));
      return VariantCopy(static_cast<VARIANT*>(dst), static_cast<const VARIANT*>(src));
    default:
      std::memcpy(dst, src, size);
      return S_OK;
  }
}

// Offset of an element; indices are leftmost dimension first, rgsabound[0] is the rightmost.
bool ElementOffset(SAFEARRAY* sa, const LONG* indices, std::size_t* offset) {
  // Folds the indices from left to right, so the rightmost one varies fastest. With bounds 2 by 3
  // from 0 and 4-byte elements, indices (1, 2) give 1, then 1 * 3 + 2 = 5, then byte offset 20.
  std::size_t off = 0;
  for (USHORT d = 0; d < sa->cDims; ++d) {
    const SAFEARRAYBOUND& b = Bounds(sa)[sa->cDims - 1 - d];
    // Widened before the subtraction, so a very low index with a high lower bound cannot overflow
    // and slip past the range test.
    const long long i = static_cast<long long>(indices[d]) - b.lLbound;
    if (i < 0 || i >= static_cast<long long>(b.cElements)) return false;
    off = off * b.cElements + static_cast<std::size_t>(i);
  }
  *offset = off * sa->cbElements;
  return true;
}

// ---- conversions ----

bool ToDouble(const VARIANT& v, double* out) {
  // Covers the numeric types, with VT_EMPTY as 0. Text, errors and objects return false, so
  // Convert has to deal with those before it relies on this.
  switch (v.vt) {
    case VT_EMPTY:
      *out = 0;
      return true;
    case VT_I1:
      *out = v.cVal;
      return true;
    case VT_UI1:
      *out = v.bVal;
      return true;
    case VT_I2:
      *out = v.iVal;
      return true;
    case VT_UI2:
      *out = v.uiVal;
      return true;
    case VT_I4:
    case VT_INT:
      *out = v.lVal;
      return true;
    case VT_UI4:
    case VT_UINT:
      *out = v.ulVal;
      return true;
    case VT_I8:
      *out = static_cast<double>(v.llVal);
      // A double holds whole numbers exactly only up to 2^53, which is why ToInt64 and the text
      // conversion read 64-bit integers directly.
      return true;
    case VT_UI8:
      *out = static_cast<double>(v.ullVal);
      return true;
    case VT_R4:
      *out = v.fltVal;
      return true;
    case VT_R8:
    case VT_DATE:
      *out = v.dblVal;
      return true;
    case VT_CY:
      *out = static_cast<double>(v.cyVal.int64) / 10000.0;
      return true;
    case VT_BOOL:
      *out = v.boolVal ? -1 : 0;
      // True becomes -1, matching VARIANT_TRUE, so a bool converted to VT_I4 yields -1 and not 1.
      return true;
    default:
      return false;
  }
}

bool IsIntegral(VARTYPE t) {
  return t == VT_I1 || t == VT_UI1 || t == VT_I2 || t == VT_UI2 || t == VT_I4 || t == VT_UI4 || t == VT_I8 ||
         t == VT_UI8 || t == VT_INT || t == VT_UINT || t == VT_BOOL || t == VT_EMPTY;
}

bool ToInt64(const VARIANT& v, long long* out) {
  switch (v.vt) {
    case VT_UI8:
      // A value above the signed maximum is refused; Convert turns that into DISP_E_OVERFLOW.
      if (v.ullVal > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
      *out = static_cast<long long>(v.ullVal);
      return true;
    case VT_I8:
      *out = v.llVal;
      return true;
    default: {
      double d;
      if (!ToDouble(v, &d)) return false;
      if (!IsIntegral(v.vt)) {
        // Round half to even, as the platform's conversions do.
        d = std::nearbyint(d);
        // The upper limit is 2^63 and is excluded, since the largest long long is one less.
        // Written as a negated test so that NaN, which fails every comparison, is refused as well.
        if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) return false;
      }
      *out = static_cast<long long>(d);
      return true;
    }
  }
}

std::wstring NumberText(double d) {
  // Whole numbers below 1e15 print without a point or exponent: 3.0 gives "3". The size limit also
  // keeps the cast to long long in range and sends infinity to the general branch.
  if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_wstring(static_cast<long long>(d));
  char buf[64];
  // Writes the shortest text that reads back as the same double, always with a point whatever the
  // locale. That takes at most 24 characters, so the buffer suffices.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return platform::FromUtf8(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// Accepts one number with spaces or tabs around it. A null s is fine as long as len is 0; it
// counts as empty text and fails.
bool ParseNumber(const wchar_t* s, UINT len, double* out) {
  std::string t = platform::ToUtf8(std::wstring_view(s, len));
  const auto first = t.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const auto last = t.find_last_not_of(" \t");
  const char* b = t.data() + first;
  const char* e = t.data() + last + 1;
  // from_chars takes a minus sign but no plus sign, so a leading plus is skipped by hand.
  if (*b == '+') ++b;
  double d = 0;
  auto r = std::from_chars(b, e, d);
  // The number has to reach the end of the trimmed text, so "12abc" and "1,5" fail. A number too
  // large for a double, such as "1e999", fails here too.
  if (r.ec != std::errc() || r.ptr != e) return false;
  *out = d;
  return true;
}

// Both limits of T have to fit in a long long. An unsigned 64-bit T would have its maximum turn
// into -1, so Convert checks VT_UI8 by hand.
template <class T>
bool InRange(long long v) {
  return v >= static_cast<long long>(std::numeric_limits<T>::min()) &&
         v <= static_cast<long long>(std::numeric_limits<T>::max());
}

// Builds the result in out without clearing what was there, so out must own nothing on entry.
// Same-type requests and arrays are settled by VariantChangeType beforehand.
HRESULT Convert(VARIANT* out, const VARIANT& src, USHORT flags, VARTYPE vt) {
  VariantInit(out);
  out->vt = vt;
  if (src.vt == VT_NULL) return vt == VT_NULL ? S_OK : DISP_E_TYPEMISMATCH;
  if (src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) {
    // out already carries the object type but its pointer is still null, so the clearing inside
    // VariantCopy releases nothing.
    if (vt == src.vt) return VariantCopy(out, &src);
    if (vt == VT_UNKNOWN && src.vt == VT_DISPATCH) {
      // The pointer is shared, so the result needs a reference of its own; in would otherwise take
      // the object with it when VariantChangeType clears it.
      out->punkVal = src.pdispVal;
      if (out->punkVal) out->punkVal->AddRef();
      return S_OK;
    }
    if (vt == VT_DISPATCH) {
      // A null object is a valid source and becomes a null VT_DISPATCH.
      if (!src.punkVal) return S_OK;
      return src.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&out->pdispVal)) == S_OK
                 ? S_OK
                 : DISP_E_TYPEMISMATCH;
    }
    if (flags & VARIANT_NOVALUEPROP) return DISP_E_TYPEMISMATCH;
    // The object's value property.
    IDispatch* d = nullptr;
    // Reading punkVal also serves a VT_DISPATCH source, as both pointers share the union. The
    // reference gained here is released right after the property is read, whether that worked or
    // not.
    if (!src.punkVal || FAILED(src.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
      return DISP_E_TYPEMISMATCH;
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = platform::com::InvokeByDispid(d, DISPID_VALUE, DISPATCH_PROPERTYGET, nullptr, 0, &value);
    d->Release();
    if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    // An object as the value is not asked for its own value in turn. That keeps the recursive call
    // below to one level, even for an object that returns itself.
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {
      VariantClear(&value);
      return DISP_E_TYPEMISMATCH;
    }
    hr = Convert(out, value, flags, vt);
    VariantClear(&value);
    return hr;
  }
  if (vt == VT_BSTR) {
    std::wstring text;
    switch (src.vt) {
      case VT_EMPTY:
        break;
      case VT_BSTR:
        // A null BSTR becomes empty text, and its length is then 0.
        text.assign(src.bstrVal ? src.bstrVal : L"", SysStringLen(src.bstrVal));
        break;
      case VT_BOOL:
        text =
            (flags & VARIANT_ALPHABOOL) ? (src.boolVal ? L"True" : L"False") : (src.boolVal ? L"-1" : L"0");
        break;
      case VT_I8:
        // Goes straight to text so that all digits are kept: 9007199254740993 would lose its last
        // digit on the way through a double.
        text = std::to_wstring(src.llVal);
        break;
      case VT_UI8:
        text = std::to_wstring(src.ullVal);
        break;
      default: {
        double d;
        if (!ToDouble(src, &d)) return DISP_E_TYPEMISMATCH;
        // Dates come through here too and so print as their plain number, not as a calendar date.
        text = NumberText(d);
      }
    }
    // Empty text still yields an allocated BSTR of length 0, so a null result can only mean that
    // the allocation failed.
    out->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return out->bstrVal ? S_OK : E_OUTOFMEMORY;
  }
  // Text to a number or a bool.
  VARIANT num;
  // Holds the parsed form of a text source, either a bool or a double. It never owns anything, so
  // the many returns below need not clear it.
  VariantInit(&num);
  const VARIANT* from = &src;
  if (src.vt == VT_BSTR) {
    const UINT len = SysStringLen(src.bstrVal);
    std::wstring t(src.bstrVal ? src.bstrVal : L"", len);
    std::wstring f = t;
    for (auto& c : f) c = platform::ToLowerChar(c);
    // The match ignores case but not surrounding spaces. The text becomes a bool, not a number, so
    // "True" converted to VT_I4 gives -1.
    if (f == L"true" || f == L"#true#") {
      num.vt = VT_BOOL;
      num.boolVal = VARIANT_TRUE;
    } else if (f == L"false" || f == L"#false#") {
      num.vt = VT_BOOL;
      num.boolVal = VARIANT_FALSE;
    } else {
      double d;
      if (!ParseNumber(src.bstrVal, len, &d)) return DISP_E_TYPEMISMATCH;
      num.vt = VT_R8;
      num.dblVal = d;
    }
    from = &num;
  } else if (src.vt == VT_ERROR) {
    if (vt == VT_ERROR) {
      out->scode = src.scode;
      return S_OK;
    }
    // An error code converts to VT_I4 as its raw bits and to no other number type, not even
    // VT_INT.
    if (vt != VT_I4) return DISP_E_TYPEMISMATCH;
    out->lVal = src.scode;
    return S_OK;
  }
  const VARIANT& s = *from;
  switch (vt) {
    case VT_EMPTY:
      return S_OK;
    case VT_BOOL: {
      double d;
      if (!ToDouble(s, &d)) return DISP_E_TYPEMISMATCH;
      // Compared without rounding, so 0.5 is true.
      out->boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    case VT_R8:
    case VT_DATE: {
      double d;
      if (!ToDouble(s, &d)) return DISP_E_TYPEMISMATCH;
      out->dblVal = d;
      return S_OK;
    }
    case VT_R4: {
      double d;
      if (!ToDouble(s, &d)) return DISP_E_TYPEMISMATCH;
      // Only finite values can overflow; infinity and NaN have a float form and pass through.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      out->fltVal = static_cast<float>(d);
      return S_OK;
    }
    case VT_CY: {
      double d;
      if (!ToDouble(s, &d)) return DISP_E_TYPEMISMATCH;
      if (s.vt == VT_CY) {
        out->cyVal = s.cyVal;
        return S_OK;
      }
      // Scales to ten-thousandths and rounds there: 2.5 becomes 25000. The range test comes before
      // the cast, which would be undefined for a value outside long long.
      const double scaled = std::nearbyint(d * 10000.0);
      if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18)) return DISP_E_OVERFLOW;
      out->cyVal.int64 = static_cast<long long>(scaled);
      return S_OK;
    }
    default:
      break;
  }
  // The integer targets work in two steps: first to a rounded 64-bit whole number, then a range
  // check for the width asked for. A source of 2.5 gives 2 and 3.5 gives 4; 300 reaches VT_I2 but
  // overflows VT_UI1.
  long long i;
  if (s.vt == VT_CY) {
    // Currency rounds half to even on its 4 decimals.
    i = static_cast<long long>(std::nearbyint(static_cast<double>(s.cyVal.int64) / 10000.0));
  } else if (!ToInt64(s, &i)) {
    double d;
    // ToInt64 fails for two reasons, and asking for a double tells them apart: 1e30 is a number,
    // so it reports overflow.
    return ToDouble(s, &d) ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
  }
  switch (vt) {
    case VT_I1:
      if (!InRange<signed char>(i)) return DISP_E_OVERFLOW;
      out->cVal = static_cast<char>(i);
      return S_OK;
    case VT_UI1:
      if (!InRange<unsigned char>(i)) return DISP_E_OVERFLOW;
      out->bVal = static_cast<BYTE>(i);
      return S_OK;
    case VT_I2:
      if (!InRange<short>(i)) return DISP_E_OVERFLOW;
      out->iVal = static_cast<SHORT>(i);
      return S_OK;
    case VT_UI2:
      if (!InRange<unsigned short>(i)) return DISP_E_OVERFLOW;
      out->uiVal = static_cast<USHORT>(i);
      return S_OK;
    case VT_I4:
    case VT_INT:
      if (!InRange<std::int32_t>(i)) return DISP_E_OVERFLOW;
      out->lVal = static_cast<LONG>(i);
      return S_OK;
    case VT_UI4:
    case VT_UINT:
      if (!InRange<std::uint32_t>(i)) return DISP_E_OVERFLOW;
      out->ulVal = static_cast<ULONG>(i);
      return S_OK;
    case VT_I8:
      out->llVal = i;
      return S_OK;
    case VT_UI8:
      // i never exceeds the signed maximum here, so only negative values need refusing.
      if (i < 0) return DISP_E_OVERFLOW;
      out->ullVal = static_cast<ULONGLONG>(i);
      return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

// Overwrites without releasing, so it is meant for fresh memory or for a VARIANT whose content has
// been handed on. Use VariantClear on one that still owns something.
PLATFORM_COM_API void VariantInit(VARIANT* v) {
  if (!v) return;
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

PLATFORM_COM_API HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  const VARTYPE t = v->vt;
  // Tested before all other kinds: the data belongs to whoever the reference points at, and a
  // reference to an array or string must not free it.
  if (t & VT_BYREF) {
    VariantInit(v);
    return S_OK;
  }
  if (t & VT_ARRAY) {
    if (v->parray) {
      const HRESULT hr = SafeArrayDestroy(v->parray);
      // A locked array stays alive and v keeps pointing at it, so the caller can unlock and try
      // again.
      if (FAILED(hr)) return hr;
    }
  } else if (!KnownBase(t) || t == VT_VARIANT) {
    // v is left untouched, as there is no telling what an unknown type owns.
    return DISP_E_BADVARTYPE;
  } else if (t == VT_BSTR) {
    SysFreeString(v->bstrVal);
  } else if ((t == VT_UNKNOWN || t == VT_DISPATCH) && v->punkVal) {
    v->punkVal->Release();
  }
  VariantInit(v);
  return S_OK;
}

PLATFORM_COM_API HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  // Without this, clearing the destination would free the very content being copied.
  if (dest == src) return S_OK;
  const VARTYPE t = src->vt;
  if (!(t & (VT_BYREF | VT_ARRAY)) && (!KnownBase(t) || t == VT_VARIANT)) return DISP_E_BADVARTYPE;
  // The whole copy is made in tmp before dest is touched. A failed allocation therefore leaves
  // dest as it was, and src may even live inside something dest owns, since it is not read after
  // the clear.
  VARIANT tmp = *src;
  if (t & VT_BYREF) {
  } else if (t & VT_ARRAY) {
    tmp.parray = nullptr;
    if (src->parray) {
      const HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
      if (FAILED(hr)) return hr;
    }
  } else if (t == VT_BSTR) {
    if (src->bstrVal) {
      tmp.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
      if (!tmp.bstrVal) return E_OUTOFMEMORY;
    }
  } else if ((t == VT_UNKNOWN || t == VT_DISPATCH) && src->punkVal) {
    // Taken before dest is cleared: if dest holds the last reference to this same object, the
    // count must not reach zero in between.
    src->punkVal->AddRef();
  }
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    // Clearing dest fails for a locked array, for instance; the copy just made is then given back.
    VariantClear(&tmp);
    return hr;
  }
  *dest = tmp;
  return S_OK;
}

PLATFORM_COM_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  if (!src->byref) return E_INVALIDARG;
  const VARTYPE base = src->vt & ~VT_BYREF;
  VARIANT v;
  VariantInit(&v);
  // A reference to a VARIANT is followed to the inner one, which may itself hold a reference.
  if (base == VT_VARIANT) return VariantCopyInd(dest, src->pvarVal);
  v.vt = base;
  if (base & VT_ARRAY) {
    // v only borrows the array, and below the string or object, from the referenced storage.
    // VariantCopy makes the owned copy, and v must not be cleared.
    v.parray = *src->pparray;
  } else {
    const ULONG size = ElementSize(base);
    if (!size) return DISP_E_BADVARTYPE;
    // At most 8 bytes are copied, as VT_VARIANT was handled above. They start at the union, so the
    // member that matches base reads them correctly.
    std::memcpy(&v.llVal, src->byref, size);
  }
  return VariantCopy(dest, &v);
}

// The locale is ignored; numbers are read and written with a decimal point.
PLATFORM_COM_API HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, USHORT flags,
                                             VARTYPE vt) {
  return VariantChangeType(dest, src, flags, vt);
}

PLATFORM_COM_API HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  VARIANT in;
  VariantInit(&in);
  // Works on a private copy with references resolved. That lets dest and src be the same VARIANT,
  // and dest stays unchanged if the conversion fails.
  HRESULT hr = VariantCopyInd(&in, src);
  if (FAILED(hr)) return hr;
  VARIANT out;
  if (in.vt == vt) {
    out = in;
    // Ownership has moved to out, so in is reset instead of cleared; clearing would free what out
    // now holds.
    VariantInit(&in);
  } else if ((vt & (VT_ARRAY | VT_BYREF)) || (in.vt & VT_ARRAY) || !KnownBase(vt) || vt == VT_VARIANT) {
    VariantClear(&in);
    return (vt & VT_ARRAY) || (in.vt & VT_ARRAY) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
  } else {
    hr = Convert(&out, in, flags, vt);
    VariantClear(&in);
    if (FAILED(hr)) {
      out.vt = VT_EMPTY;
      return hr;
    }
  }
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&out);
    return hr;
  }
  *dest = out;
  return S_OK;
}

PLATFORM_COM_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) {
  if (dims == 0 || dims > 64 || !bounds) return nullptr;
  const ULONG size = ElementSize(vt);
  if (!size || vt == VT_EMPTY) return nullptr;
  // Header and descriptor share one block, with room for dims - 1 further bounds as the struct
  // includes the first. The elements get a block of their own.
  const std::size_t bytes = sizeof(ArrayHeader) + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
  auto* raw = static_cast<unsigned char*>(std::calloc(1, bytes));
  if (!raw) return nullptr;
  reinterpret_cast<ArrayHeader*>(raw)->vt = vt;
  auto* sa = reinterpret_cast<SAFEARRAY*>(raw + sizeof(ArrayHeader));
  sa->cDims = static_cast<USHORT>(dims);
  sa->cbElements = size;
  sa->fFeatures = FADF_HAVEVARTYPE | (vt == VT_BSTR ? FADF_BSTR : 0) | (vt == VT_UNKNOWN ? FADF_UNKNOWN : 0) |
                  (vt == VT_DISPATCH ? FADF_DISPATCH : 0) | (vt == VT_VARIANT ? FADF_VARIANT : 0);
  // The caller lists bounds leftmost first; they are kept rightmost first.
  std::size_t count = 1;
  // For caller bounds {2, 3} the stored order is {3, 2}.
  for (UINT i = 0; i < dims; ++i) {
    Bounds(sa)[i] = bounds[dims - 1 - i];
    count *= bounds[i].cElements;
    // Checked after every factor, so the product is still small when the next one is multiplied in
    // and cannot wrap unnoticed.
    if (count > (std::size_t{1} << 31)) {
      std::free(raw);
      return nullptr;
    }
  }
  // An empty array still gets one element of storage, since calloc may return null for a size of 0
  // and that would look like a failure. The zero fill makes strings and object pointers null, so
  // FreeElement works on slots that were never set.
  sa->pvData = std::calloc(count ? count : 1, size);
  if (!sa->pvData) {
    std::free(raw);
    return nullptr;
  }
  if (vt == VT_VARIANT)
    for (std::size_t i = 0; i < count; ++i) VariantInit(static_cast<VARIANT*>(sa->pvData) + i);
  return sa;
}

PLATFORM_COM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lbound, ULONG elements) {
  SAFEARRAYBOUND b{elements, lbound};
  return SafeArrayCreate(vt, 1, &b);
}

PLATFORM_COM_API HRESULT SafeArrayDestroy(SAFEARRAY* sa) {
  if (!sa) return S_OK;
  // Someone still holds a pointer to the data, so nothing is freed, not even in part.
  if (sa->cLocks) return DISP_E_ARRAYISLOCKED;
  const VARTYPE vt = HeaderOf(sa)->vt;
  const ULONG n = ElementCount(sa);
  // Elements go first, while the type, the sizes and the data block are still there to be read.
  for (ULONG i = 0; i < n; ++i) FreeElement(vt, static_cast<unsigned char*>(sa->pvData) + i * sa->cbElements);
  std::free(sa->pvData);
  // The allocation starts at the header, so that is the pointer to free, not sa.
  std::free(HeaderOf(sa));
  return S_OK;
}

PLATFORM_COM_API UINT SafeArrayGetDim(SAFEARRAY* sa) { return sa ? sa->cDims : 0; }
PLATFORM_COM_API UINT SafeArrayGetElemsize(SAFEARRAY* sa) { return sa ? sa->cbElements : 0; }
PLATFORM_COM_API HRESULT SafeArrayGetVartype(SAFEARRAY* sa, VARTYPE* vt) {
  if (!sa || !vt) return E_INVALIDARG;
  *vt = HeaderOf(sa)->vt;
  return S_OK;
}

PLATFORM_COM_API HRESULT SafeArrayGetLBound(SAFEARRAY* sa, UINT dim, LONG* lbound) {
  if (!sa || !lbound) return E_INVALIDARG;
  // Dimensions count from 1 at the leftmost. In a two-dimensional array, dim 1 reads stored bound
  // 1 and dim 2 reads stored bound 0.
  if (dim < 1 || dim > sa->cDims) return DISP_E_BADINDEX;
  *lbound = Bounds(sa)[sa->cDims - dim].lLbound;
  return S_OK;
}

PLATFORM_COM_API HRESULT SafeArrayGetUBound(SAFEARRAY* sa, UINT dim, LONG* ubound) {
  if (!sa || !ubound) return E_INVALIDARG;
  if (dim < 1 || dim > sa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = Bounds(sa)[sa->cDims - dim];
  *ubound = static_cast<LONG>(b.lLbound + static_cast<long long>(b.cElements) - 1);
  return S_OK;
}

// A plain counter that holds off SafeArrayDestroy. It does not keep threads apart, and the element
// calls below do not look at it.
PLATFORM_COM_API HRESULT SafeArrayLock(SAFEARRAY* sa) {
  if (!sa) return E_INVALIDARG;
  ++sa->cLocks;
  return S_OK;
}
PLATFORM_COM_API HRESULT SafeArrayUnlock(SAFEARRAY* sa) {
  if (!sa) return E_INVALIDARG;
  // An unlock without a matching lock is refused; the counter would otherwise wrap to a huge value
  // and the array could not be destroyed.
  if (sa->cLocks == 0) return E_UNEXPECTED;
  --sa->cLocks;
  return S_OK;
}
PLATFORM_COM_API HRESULT SafeArrayAccessData(SAFEARRAY* sa, void** data) {
  if (!sa || !data) return E_INVALIDARG;
  // Each successful call takes a lock that SafeArrayUnaccessData has to give back, or the array
  // can never be destroyed.
  ++sa->cLocks;
  *data = sa->pvData;
  return S_OK;
}
PLATFORM_COM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* sa) { return SafeArrayUnlock(sa); }

// The caller receives a copy of its own to free or release. The target is overwritten as raw
// memory, so it should hold nothing that needs freeing.
PLATFORM_COM_API HRESULT SafeArrayGetElement(SAFEARRAY* sa, LONG* indices, void* value) {
  if (!sa || !indices || !value) return E_INVALIDARG;
  std::size_t off;
  if (!ElementOffset(sa, indices, &off)) return DISP_E_BADINDEX;
  return CopyElement(HeaderOf(sa)->vt, value, static_cast<unsigned char*>(sa->pvData) + off, sa->cbElements);
}

PLATFORM_COM_API HRESULT SafeArrayPutElement(SAFEARRAY* sa, LONG* indices, void* value) {
  if (!sa || !indices) return E_INVALIDARG;
  std::size_t off;
  if (!ElementOffset(sa, indices, &off)) return DISP_E_BADINDEX;
  const VARTYPE vt = HeaderOf(sa)->vt;
  void* slot = static_cast<unsigned char*>(sa->pvData) + off;
  if (vt == VT_BSTR) {
    // The value is the BSTR itself (a wide text), not a pointer to it.
    BSTR s = static_cast<BSTR>(value);
    // Copied before the slot is freed, so passing the string that is already stored there works.
    BSTR c = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
    if (s && !c) return E_OUTOFMEMORY;
    FreeElement(vt, slot);
    *static_cast<BSTR*>(slot) = c;
    return S_OK;
  }
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    auto* u = static_cast<IUnknown*>(value);
    // The new reference comes before the old one is dropped, which matters when both are the same
    // object.
    if (u) u->AddRef();
    FreeElement(vt, slot);
    *static_cast<IUnknown**>(slot) = u;
    return S_OK;
  }
  // Checked only now because null is a legal string or object pointer above; for the remaining
  // types value has to point at data.
  if (!value) return E_INVALIDARG;
  if (vt == VT_VARIANT) return VariantCopy(static_cast<VARIANT*>(slot), static_cast<const VARIANT*>(value));
  std::memcpy(slot, value, sa->cbElements);
  return S_OK;
}

PLATFORM_COM_API HRESULT SafeArrayCopy(SAFEARRAY* sa, SAFEARRAY** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!sa) return S_OK;
  std::vector<SAFEARRAYBOUND> b(sa->cDims);
  // Turned back into the caller's order, as SafeArrayCreate reverses the bounds again.
  for (USHORT i = 0; i < sa->cDims; ++i) b[i] = Bounds(sa)[sa->cDims - 1 - i];
  const VARTYPE vt = HeaderOf(sa)->vt;
  SAFEARRAY* c = SafeArrayCreate(vt, sa->cDims, b.data());
  if (!c) return E_OUTOFMEMORY;
  // Both arrays have the same shape, so walking them as flat lists pairs up the right elements.
  // The lock count is not carried over; the copy starts unlocked.
  const ULONG n = ElementCount(sa);
  for (ULONG i = 0; i < n; ++i) {
    if (vt == VT_VARIANT) VariantClear(static_cast<VARIANT*>(c->pvData) + i);
    const HRESULT hr =
        CopyElement(vt, static_cast<unsigned char*>(c->pvData) + i * c->cbElements,
                    static_cast<unsigned char*>(sa->pvData) + i * sa->cbElements, sa->cbElements);
    if (FAILED(hr)) {
      // The slots not reached yet are still zeroed, so a half-filled copy can be destroyed in the
      // normal way.
      SafeArrayDestroy(c);
      return hr;
    }
  }
  *out = c;
  return S_OK;
}

PLATFORM_COM_API BOOL SysReAllocStringLen(BSTR* pbstr, const OLECHAR* text, UINT len) {
  if (!pbstr) return FALSE;
  // Allocated before the old string is freed: text may point into *pbstr, and on failure the old
  // string is kept.
  BSTR b = SysAllocStringLen(text, len);
  if (!b) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = b;
  return TRUE;
}
PLATFORM_COM_API BOOL SysReAllocString(BSTR* pbstr, const OLECHAR* text) {
  return SysReAllocStringLen(pbstr, text, text ? static_cast<UINT>(std::wcslen(text)) : 0);
}

// The top byte selects the meaning: 0 is a plain color passed through, 0x80 a system color index.
// 0x8000000F asks GetSysColor for index 15. The palette is ignored.
PLATFORM_COM_API HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE, COLORREF* out) {
  const DWORD high = color >> 24;
  COLORREF c;
  if (high == 0x80) {
    // The two middle bytes have to be zero and the index at most 30, so 0x80000100 is refused.
    if ((color & 0xFFFF00u) != 0 || (color & 0xFF) > 30) return E_INVALIDARG;
    c = GetSysColor(static_cast<int>(color & 0xFF));
  } else if (high == 0) {
    c = color;
  } else {
    return E_INVALIDARG;
  }
  // out may be null, which makes the call a mere check of the color.
  if (out) *out = c;
  return S_OK;
}
