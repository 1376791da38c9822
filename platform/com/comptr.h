// The smart-pointer layer: an interface pointer that throws on failure (through the
// replaceable error hook), an owning BSTR, an owning VARIANT, and the error they throw.
#pragma once

#include <string>
#include <utility>

#include "platform/com/com.h"
#include "platform/com/dispatch.h"

struct IErrorInfo;

/// The error of a failed call made through the smart-pointer layer.
class PLATFORM_COM_API _com_error {
 public:
  explicit _com_error(HRESULT hr, IErrorInfo* info = nullptr, bool add_ref = false);
  _com_error(const _com_error& o);
  _com_error& operator=(const _com_error& o);
  virtual ~_com_error();
  HRESULT Error() const { return hr_; }
  WORD WCode() const;
  /// A short text for the code ("Unknown error 0x80004005" when there is none).
  const wchar_t* ErrorMessage() const;
  /// The description of the error info, when there is one.
  std::wstring Description() const;
  IErrorInfo* ErrorInfo() const;

 private:
  HRESULT hr_;
  IErrorInfo* info_;
  mutable std::wstring message_;
};

/// Reports a failed HRESULT: calls the installed error hook (the default throws _com_error).
/// A hook that returns instead of throwing makes the failed call return normally.
PLATFORM_COM_API void _com_issue_error(HRESULT hr);
PLATFORM_COM_API void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid);
/// The error hook: replaces the handler of failed calls (null: the default, which throws).
using ComErrorHandler = void (*)(HRESULT hr, IErrorInfo* info);
PLATFORM_COM_API void _set_com_error_handler(ComErrorHandler handler);
PLATFORM_COM_API ComErrorHandler _get_com_error_handler();

/// Throws (through the hook) when hr failed.
inline void _com_util_check(HRESULT hr) {
  if (FAILED(hr)) _com_issue_error(hr);
}

/// An owning BSTR with value semantics.
class PLATFORM_COM_API _bstr_t {
 public:
  _bstr_t() = default;
  _bstr_t(const wchar_t* s);       // NOLINT: converts like the callers expect
  _bstr_t(const char* s);          // NOLINT: UTF-8
  _bstr_t(const std::wstring& s);  // NOLINT
  /// copy false: takes ownership of b.
  _bstr_t(BSTR b, bool copy);
  _bstr_t(const _bstr_t& o);
  _bstr_t(_bstr_t&& o) noexcept;
  _bstr_t& operator=(const _bstr_t& o);
  _bstr_t& operator=(_bstr_t&& o) noexcept;
  _bstr_t& operator=(const wchar_t* s);
  ~_bstr_t();

  operator const wchar_t*() const { return b_ ? b_ : L""; }  // NOLINT
  /// The BSTR (still owned).
  BSTR GetBSTR() const { return b_; }
  BSTR* GetAddress();  ///< frees the current value; for out-parameters
  BSTR copy() const;   ///< a new BSTR the caller owns
  BSTR Detach();
  void Attach(BSTR b);
  unsigned length() const { return SysStringLen(b_); }
  std::wstring str() const { return b_ ? std::wstring(b_, SysStringLen(b_)) : std::wstring(); }
  _bstr_t& operator+=(const _bstr_t& o);
  friend _bstr_t operator+(const _bstr_t& a, const _bstr_t& b) {
    _bstr_t r(a);
    r += b;
    return r;
  }
  bool operator==(const _bstr_t& o) const { return str() == o.str(); }
  bool operator!() const { return b_ == nullptr; }

 private:
  BSTR b_ = nullptr;
};

/// An owning VARIANT with value semantics; conversions out throw through the hook.
class PLATFORM_COM_API _variant_t : public VARIANT {
 public:
  _variant_t();
  _variant_t(const VARIANT& v);             // NOLINT
  _variant_t(const VARIANT& v, bool copy);  ///< copy false: takes ownership (v's contents)
  _variant_t(const _variant_t& o);
  _variant_t(_variant_t&& o) noexcept;
  _variant_t(short v, VARTYPE vt = VT_I2);  // NOLINT
  /// VT_I4 (VT_I8 when the value does not fit in 32 bits); vt VT_ERROR makes an error value.
  _variant_t(long v, VARTYPE vt = VT_I4);         // NOLINT
  _variant_t(int v, VARTYPE vt = VT_I4);          // NOLINT
  _variant_t(unsigned char v);                    // NOLINT
  _variant_t(double v);                           // NOLINT
  _variant_t(float v);                            // NOLINT
  _variant_t(bool v);                             // NOLINT
  _variant_t(long long v);                        // NOLINT: VT_I8
  _variant_t(unsigned long long v);               // NOLINT: VT_UI8
  _variant_t(unsigned long v);                    // NOLINT: VT_UI8 (handles)
  _variant_t(CY v);                               // NOLINT
  _variant_t(const wchar_t* s);                   // NOLINT
  _variant_t(const char* s);                      // NOLINT
  _variant_t(const _bstr_t& s);                   // NOLINT
  _variant_t(IDispatch* p, bool add_ref = true);  // NOLINT
  _variant_t(IUnknown* p, bool add_ref = true);   // NOLINT
  ~_variant_t();
  _variant_t& operator=(const _variant_t& o);
  _variant_t& operator=(_variant_t&& o) noexcept;
  _variant_t& operator=(const VARIANT& v);

  void Clear();
  /// Converts in place (throws through the hook on failure).
  void ChangeType(VARTYPE vt, const _variant_t* src = nullptr);
  VARIANT Detach();
  void Attach(VARIANT& v);
  VARIANT* GetAddress();  ///< clears; for out-parameters

  operator short() const;               // NOLINT
  operator long() const;                // NOLINT: 64-bit here
  operator int() const;                 // NOLINT
  operator double() const;              // NOLINT
  operator bool() const;                // NOLINT
  operator long long() const;           // NOLINT
  operator unsigned long long() const;  // NOLINT
  operator unsigned long() const;       // NOLINT
  operator unsigned char() const;       // NOLINT
  operator CY() const;                  // NOLINT
  operator _bstr_t() const;             // NOLINT
  /// AddRef'd.
  operator IDispatch*() const;  // NOLINT
  operator IUnknown*() const;   // NOLINT
};

/// An interface pointer of Itf with reference counting. Construction from another interface
/// asks it with QueryInterface (null when it has no Itf); CreateInstance and the arrow
/// operator on null report failures through the error hook.
template <class Itf>
class _com_ptr_t {
 public:
  _com_ptr_t() = default;
  _com_ptr_t(std::nullptr_t) {}                      // NOLINT
  _com_ptr_t(Itf* p, bool add_ref = true) : p_(p) {  // NOLINT
    if (p_ && add_ref) p_->AddRef();
  }
  _com_ptr_t(const _com_ptr_t& o) : _com_ptr_t(o.p_) {}
  _com_ptr_t(_com_ptr_t&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  /// QueryInterface of another interface pointer.
  template <class Other, class = std::enable_if_t<!std::is_same_v<Other, Itf>>>
  explicit _com_ptr_t(Other* other) {
    if (other) other->QueryInterface(Itf::kIid, reinterpret_cast<void**>(&p_));
  }
  template <class Other, class = std::enable_if_t<!std::is_same_v<Other, Itf>>>
  _com_ptr_t(const _com_ptr_t<Other>& other) : _com_ptr_t(other.GetInterfacePtr()) {}  // NOLINT
  /// Creates an object of clsid (throws through the hook on failure).
  explicit _com_ptr_t(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    const HRESULT hr = CreateInstance(clsid, outer, context);
    if (FAILED(hr)) _com_issue_error(hr);
  }
  ~_com_ptr_t() { Release(); }

  _com_ptr_t& operator=(const _com_ptr_t& o) {
    if (this != &o) {
      if (o.p_) o.p_->AddRef();
      Itf* old = std::exchange(p_, o.p_);
      if (old) old->Release();
    }
    return *this;
  }
  _com_ptr_t& operator=(_com_ptr_t&& o) noexcept {
    if (this != &o) {
      Itf* old = std::exchange(p_, std::exchange(o.p_, nullptr));
      if (old) old->Release();
    }
    return *this;
  }
  _com_ptr_t& operator=(Itf* p) {
    if (p) p->AddRef();
    Itf* old = std::exchange(p_, p);
    if (old) old->Release();
    return *this;
  }
  _com_ptr_t& operator=(std::nullptr_t) {
    Release();
    return *this;
  }

  HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    Release();
    return CoCreateInstance(clsid, outer, context, Itf::kIid, reinterpret_cast<void**>(&p_));
  }
  /// By ProgID or "{CLSID}" text.
  HRESULT CreateInstance(LPCOLESTR prog_id, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    CLSID clsid;
    const HRESULT hr = CLSIDFromString(prog_id, &clsid);
    if (FAILED(hr)) return hr;
    return CreateInstance(clsid, outer, context);
  }
  template <class Other>
  HRESULT QueryInterface(REFIID iid, Other** out) const {
    if (!p_) return E_POINTER;
    return p_->QueryInterface(iid, reinterpret_cast<void**>(out));
  }

  void Release() {
    if (Itf* p = std::exchange(p_, nullptr)) p->Release();
  }
  void Attach(Itf* p) {
    Release();
    p_ = p;
  }
  Itf* Detach() { return std::exchange(p_, nullptr); }
  Itf* GetInterfacePtr() const { return p_; }
  Itf** operator&() {  // NOLINT: for out-parameters, as the callers write them
    Release();
    return &p_;
  }
  Itf* operator->() const {
    if (!p_) _com_issue_error(E_POINTER);
    return p_;
  }
  Itf& operator*() const {
    if (!p_) _com_issue_error(E_POINTER);
    return *p_;
  }
  operator Itf*() const { return p_; }  // NOLINT
  explicit operator bool() const { return p_ != nullptr; }
  bool operator!() const { return p_ == nullptr; }

 private:
  Itf* p_ = nullptr;
};

/// Declares NamePtr = _com_ptr_t<Name>, as the callers name their smart pointers.
#define _COM_SMARTPTR_TYPEDEF(Interface) using Interface##Ptr = ::_com_ptr_t<Interface>

_COM_SMARTPTR_TYPEDEF(IUnknown);
_COM_SMARTPTR_TYPEDEF(IDispatch);
