// The smart-pointer layer's error, text and value classes, and the replaceable error hook.
#include "platform/com/comptr.h"

#include <atomic>
#include <cstdio>
#include <cwchar>

#include "platform/base/text.h"

namespace {

// Gives BSTR and VARIANT values an owner that frees them, and turns reported COM failures into C++
// exceptions. Reported failures go through _com_issue_error, which calls the hook in g_handler or,
// when that is null, DefaultHandler, which throws a _com_error. A hook may also return, so the
// code after a report can still run. Copies duplicate the value or add a reference, while moves
// take the bits and reset the source, so that one owner frees each value.
void DefaultHandler(HRESULT hr, IErrorInfo* info) { throw _com_error(hr, info, true); }

std::atomic<ComErrorHandler> g_handler{nullptr};

// Takes the length from the BSTR itself, so embedded zero characters survive. Null stays null and
// does not become an empty string.
BSTR Copy(BSTR b) { return b ? SysAllocStringLen(b, SysStringLen(b)) : nullptr; }

}  // namespace

// IErrorInfo is carried opaquely as an IUnknown.
_com_error::_com_error(HRESULT hr, IErrorInfo* info, bool add_ref) : hr_(hr), info_(info) {
  if (info_ && add_ref) reinterpret_cast<IUnknown*>(info_)->AddRef();
}
// message_ is not copied; ErrorMessage builds it again from hr_ when asked.
_com_error::_com_error(const _com_error& o) : hr_(o.hr_), info_(o.info_) {
  if (info_) reinterpret_cast<IUnknown*>(info_)->AddRef();
}
_com_error& _com_error::operator=(const _com_error& o) {
  if (this != &o) {
    // The new info gets its reference before the old one is released, because both objects may
    // hold the same info and the release could otherwise destroy it.
    if (o.info_) reinterpret_cast<IUnknown*>(o.info_)->AddRef();
    if (info_) reinterpret_cast<IUnknown*>(info_)->Release();
    hr_ = o.hr_;
    info_ = o.info_;
    // The cached text belongs to the old code and would otherwise be returned for the new one.
    message_.clear();
  }
  return *this;
}
_com_error::~_com_error() {
  if (info_) reinterpret_cast<IUnknown*>(info_)->Release();
}
WORD _com_error::WCode() const {
  const auto u = static_cast<std::uint32_t>(hr_);
  // Maps the range 0x80040200 to 0x8004FFFF back to a 16-bit code: 0x80040205 gives 5. Codes
  // outside it give 0, as does 0x80040200 itself.
  return (u >= 0x80040200u && u <= 0x8004FFFFu) ? static_cast<WORD>(u - 0x80040200u) : 0;
}
// Builds the text on first use and keeps it in message_. The returned pointer belongs to this
// object and is good until the object is assigned to or destroyed.
const wchar_t* _com_error::ErrorMessage() const {
  if (message_.empty()) {
    const wchar_t* known = nullptr;
    switch (hr_) {
      case E_NOTIMPL:
        known = L"Not implemented";
        break;
      case E_NOINTERFACE:
        known = L"No such interface supported";
        break;
      case E_POINTER:
        known = L"Invalid pointer";
        break;
      case E_FAIL:
        known = L"Unspecified error";
        break;
      case E_OUTOFMEMORY:
        known = L"Not enough memory resources are available to complete this operation.";
        break;
      case E_INVALIDARG:
        known = L"The parameter is incorrect.";
        break;
      case E_UNEXPECTED:
        known = L"Catastrophic failure";
        break;
      case REGDB_E_CLASSNOTREG:
        known = L"Class not registered";
        break;
      case DISP_E_MEMBERNOTFOUND:
        known = L"Member not found.";
        break;
      case DISP_E_UNKNOWNNAME:
        known = L"Unknown name.";
        break;
      case DISP_E_TYPEMISMATCH:
        known = L"Type mismatch.";
        break;
      case RPC_E_DISCONNECTED:
        known = L"The object invoked has disconnected from its clients.";
        break;
      default:
        break;
    }
    if (known) {
      message_ = known;
    } else {
      wchar_t buf[64];
      std::swprintf(buf, 64, L"Unknown error 0x%08X", static_cast<unsigned>(hr_));
      message_ = buf;
    }
  }
  return message_.c_str();
}
std::wstring _com_error::Description() const { return {}; }
IErrorInfo* _com_error::ErrorInfo() const {
  // The caller receives its own reference and must release it; null means there is no info.
  if (info_) reinterpret_cast<IUnknown*>(info_)->AddRef();
  return info_;
}

void _com_issue_error(HRESULT hr) {
  ComErrorHandler h = g_handler.load();
  (h ? h : DefaultHandler)(hr, nullptr);
}
void _com_issue_errorex(HRESULT hr, IUnknown*, REFIID) { _com_issue_error(hr); }
void _set_com_error_handler(ComErrorHandler handler) { g_handler.store(handler); }
ComErrorHandler _get_com_error_handler() {
  ComErrorHandler h = g_handler.load();
  // Returns the default in place of null, so the result can be called directly or passed back to
  // _set_com_error_handler later.
  return h ? h : &DefaultHandler;
}

// ---- _bstr_t ----
_bstr_t::_bstr_t(const wchar_t* s) : b_(s ? SysAllocString(s) : nullptr) {
  // A null s is a valid way to get a null string, so only a null result for a non-null s counts as
  // out of memory.
  if (s && !b_) _com_issue_error(E_OUTOFMEMORY);
}
_bstr_t::_bstr_t(const char* s) {
  if (!s) return;
  const std::wstring w = platform::FromUtf8(s);
  b_ = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  if (!b_) _com_issue_error(E_OUTOFMEMORY);
}
// An empty s gives an allocated BSTR of length 0, so operator! is false for it, unlike for a
// string built from a null pointer.
_bstr_t::_bstr_t(const std::wstring& s) : b_(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {
  if (!b_) _com_issue_error(E_OUTOFMEMORY);
}
// With copy false, b must come from the SysAllocString family and the caller must not free it
// afterwards.
_bstr_t::_bstr_t(BSTR b, bool copy) : b_(copy ? Copy(b) : b) {}
_bstr_t::_bstr_t(const _bstr_t& o) : b_(Copy(o.b_)) {}
_bstr_t::_bstr_t(_bstr_t&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
_bstr_t& _bstr_t::operator=(const _bstr_t& o) {
  if (this != &o) {
    BSTR c = Copy(o.b_);
    SysFreeString(b_);
    b_ = c;
  }
  return *this;
}
_bstr_t& _bstr_t::operator=(_bstr_t&& o) noexcept {
  // Without this test a self-move would free the string and then store the freed pointer again.
  if (this != &o) {
    SysFreeString(b_);
    b_ = std::exchange(o.b_, nullptr);
  }
  return *this;
}
_bstr_t& _bstr_t::operator=(const wchar_t* s) {
  // Copies before freeing, since s may point into the string held here, as in s = s.GetBSTR() + 2.
  BSTR c = s ? SysAllocString(s) : nullptr;
  SysFreeString(b_);
  b_ = c;
  return *this;
}
_bstr_t::~_bstr_t() { SysFreeString(b_); }
BSTR* _bstr_t::GetAddress() {
  // An out-parameter is overwritten without being freed, so the old string has to go first.
  SysFreeString(b_);
  b_ = nullptr;
  return &b_;
}
BSTR _bstr_t::copy() const { return Copy(b_); }
// The caller now owns the BSTR and must free it with SysFreeString.
BSTR _bstr_t::Detach() { return std::exchange(b_, nullptr); }
void _bstr_t::Attach(BSTR b) {
  // b must not be the BSTR already held, because that one is freed before b is stored.
  SysFreeString(b_);
  b_ = b;
}
_bstr_t& _bstr_t::operator+=(const _bstr_t& o) {
  // The joined text is complete before Attach frees the old string, so a += a works: "ab" becomes
  // "abab". A null operand counts as empty.
  const std::wstring s = str() + o.str();
  Attach(SysAllocStringLen(s.data(), static_cast<UINT>(s.size())));
  return *this;
}

// ---- _variant_t ----
namespace {
void Check(HRESULT hr) {
  if (FAILED(hr)) _com_issue_error(hr);
}
}  // namespace

_variant_t::_variant_t() { VariantInit(this); }
_variant_t::_variant_t(const VARIANT& v) {
  // VariantCopy clears its destination first, so vt must be valid by then; a random vt could make
  // it free a garbage pointer.
  VariantInit(this);
  Check(VariantCopy(this, &v));
}
_variant_t::_variant_t(const VARIANT& v, bool copy) {
  VariantInit(this);
  // Without copy the bits are taken as they are, and the caller must not clear v afterwards, or
  // its contents would be freed twice.
  if (copy) {
    Check(VariantCopy(this, &v));
  } else {
    *static_cast<VARIANT*>(this) = v;
  }
}
// The cast selects the VARIANT constructor; without it this constructor would delegate to itself.
_variant_t::_variant_t(const _variant_t& o) : _variant_t(static_cast<const VARIANT&>(o)) {}
_variant_t::_variant_t(_variant_t&& o) noexcept {
  *static_cast<VARIANT*>(this) = o;
  // Leaves o as VT_EMPTY, so its destructor does not free what now belongs here.
  VariantInit(&o);
}
_variant_t::_variant_t(short v, VARTYPE vt) {
  VariantInit(this);
  if (vt == VT_BOOL) {
    // The parameter vt hides the member, hence this->vt. A vt other than VT_BOOL gives VT_I2.
    this->vt = VT_BOOL;
    boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    this->vt = VT_I2;
    iVal = v;
  }
}
_variant_t::_variant_t(long v, VARTYPE vt) {
  VariantInit(this);
  if (vt == VT_ERROR) {
    this->vt = VT_ERROR;
    scode = static_cast<SCODE>(v);
  } else if (vt == VT_BOOL) {
    this->vt = VT_BOOL;
    // VARIANT_TRUE is -1, so a nonzero v such as 2 is normalised and not stored as it is.
    boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (v >= INT32_MIN && v <= INT32_MAX) {
    this->vt = VT_I4;
    lVal = static_cast<LONG>(v);
  } else {
    this->vt = VT_I8;
    llVal = v;
  }
}
_variant_t::_variant_t(int v, VARTYPE vt) : _variant_t(static_cast<long>(v), vt) {}
_variant_t::_variant_t(unsigned char v) {
  VariantInit(this);
  vt = VT_UI1;
  bVal = v;
}
_variant_t::_variant_t(double v) {
  VariantInit(this);
  vt = VT_R8;
  dblVal = v;
}
_variant_t::_variant_t(float v) {
  VariantInit(this);
  vt = VT_R4;
  fltVal = v;
}
_variant_t::_variant_t(bool v) {
  VariantInit(this);
  vt = VT_BOOL;
  boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
}
_variant_t::_variant_t(long long v) {
  VariantInit(this);
  vt = VT_I8;
  llVal = v;
}
_variant_t::_variant_t(unsigned long long v) {
  VariantInit(this);
  vt = VT_UI8;
  ullVal = v;
}
_variant_t::_variant_t(unsigned long v) {
  VariantInit(this);
  vt = VT_UI8;
  ullVal = v;
}
_variant_t::_variant_t(CY v) {
  VariantInit(this);
  vt = VT_CY;
  cyVal = v;
}
_variant_t::_variant_t(const wchar_t* s) {
  VariantInit(this);
  vt = VT_BSTR;
  // A null s becomes an empty string, not VT_EMPTY.
  bstrVal = SysAllocString(s ? s : L"");
  if (!bstrVal) _com_issue_error(E_OUTOFMEMORY);
}
_variant_t::_variant_t(const char* s) : _variant_t(_bstr_t(s)) {}
_variant_t::_variant_t(const _bstr_t& s) {
  VariantInit(this);
  vt = VT_BSTR;
  bstrVal = s.copy();
}
_variant_t::_variant_t(IDispatch* p, bool add_ref) {
  VariantInit(this);
  vt = VT_DISPATCH;
  pdispVal = p;
  // With add_ref false the variant takes over the caller's reference. Either way VariantClear
  // releases it in the destructor.
  if (p && add_ref) p->AddRef();
}
_variant_t::_variant_t(IUnknown* p, bool add_ref) {
  VariantInit(this);
  vt = VT_UNKNOWN;
  punkVal = p;
  if (p && add_ref) p->AddRef();
}
_variant_t::~_variant_t() { VariantClear(this); }
_variant_t& _variant_t::operator=(const _variant_t& o) {
  if (this != &o) Check(VariantCopy(this, &o));
  return *this;
}
_variant_t& _variant_t::operator=(_variant_t&& o) noexcept {
  if (this != &o) {
    // The bitwise assignment below frees nothing, so the old contents must be cleared first.
    VariantClear(this);
    *static_cast<VARIANT*>(this) = o;
    VariantInit(&o);
  }
  return *this;
}
_variant_t& _variant_t::operator=(const VARIANT& v) {
  if (this != &v) Check(VariantCopy(this, &v));
  return *this;
}
void _variant_t::Clear() { Check(VariantClear(this)); }
void _variant_t::ChangeType(VARTYPE to, const _variant_t* src) {
  // Without src the variant is both source and destination, which VariantChangeType allows.
  Check(VariantChangeType(this, src ? src : this, 0, to));
}
VARIANT _variant_t::Detach() {
  VARIANT v = *this;
  // The returned bits now belong to the caller, who must clear them; the reset keeps the
  // destructor from freeing them too.
  VariantInit(this);
  return v;
}
void _variant_t::Attach(VARIANT& v) {
  Clear();
  *static_cast<VARIANT*>(this) = v;
  // Ownership has moved here, so v is emptied and its owner may still clear it.
  VariantInit(&v);
}
VARIANT* _variant_t::GetAddress() {
  Clear();
  return this;
}

namespace {
// Converts into a new VARIANT and leaves v unchanged. The caller owns the result, which matters
// when it holds a string or an interface.
VARIANT As(const VARIANT& v, VARTYPE to) {
  VARIANT out;
  VariantInit(&out);
  Check(VariantChangeType(&out, &v, 0, to));
  return out;
}
}  // namespace

_variant_t::operator short() const { return vt == VT_I2 ? iVal : As(*this, VT_I2).iVal; }
// long is 64-bit here, so other types are converted through VT_I8: a VT_I8 of 3000000000 comes out
// whole.
_variant_t::operator long() const { return vt == VT_I4 ? lVal : As(*this, VT_I8).llVal; }
_variant_t::operator int() const { return vt == VT_I4 ? lVal : As(*this, VT_I4).lVal; }
_variant_t::operator double() const { return vt == VT_R8 ? dblVal : As(*this, VT_R8).dblVal; }
_variant_t::operator bool() const { return (vt == VT_BOOL ? boolVal : As(*this, VT_BOOL).boolVal) != 0; }
_variant_t::operator long long() const { return vt == VT_I8 ? llVal : As(*this, VT_I8).llVal; }
_variant_t::operator unsigned long long() const { return vt == VT_UI8 ? ullVal : As(*this, VT_UI8).ullVal; }
_variant_t::operator unsigned long() const { return vt == VT_UI8 ? ullVal : As(*this, VT_UI8).ullVal; }
_variant_t::operator unsigned char() const { return vt == VT_UI1 ? bVal : As(*this, VT_UI1).bVal; }
_variant_t::operator CY() const { return vt == VT_CY ? cyVal : As(*this, VT_CY).cyVal; }
_variant_t::operator _bstr_t() const {
  // The variant keeps its own string, so the result needs a copy.
  if (vt == VT_BSTR) return _bstr_t(bstrVal, true);
  VARIANT v = As(*this, VT_BSTR);
  // The conversion made this string, so the _bstr_t takes it over; clearing v as well would free
  // it twice.
  return _bstr_t(v.bstrVal, false);
}
_variant_t::operator IDispatch*() const {
  // v is deliberately not cleared: its reference is the one the caller receives and must release.
  VARIANT v = As(*this, VT_DISPATCH);
  return v.pdispVal;
}
_variant_t::operator IUnknown*() const {
  VARIANT v = As(*this, VT_UNKNOWN);
  return v.punkVal;
}
