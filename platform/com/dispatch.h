// IDispatch: calling members by DISPID or by name, with arguments as VARIANTs; and the
// table-driven implementation that objects of this layer answer with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"

struct ITypeInfo;

struct DISPPARAMS {
  VARIANTARG* rgvarg;         ///< arguments in reverse order (the last argument first)
  DISPID* rgdispidNamedArgs;  ///< DISPIDs of the first cNamedArgs entries of rgvarg
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

// Invoke flags.
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

// Reserved and stock DISPIDs.
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr DISPID DISPID_EVALUATE = -5;
inline constexpr DISPID DISPID_AUTOSIZE = -500;
inline constexpr DISPID DISPID_BACKCOLOR = -501;
inline constexpr DISPID DISPID_BACKSTYLE = -502;
inline constexpr DISPID DISPID_BORDERCOLOR = -503;
inline constexpr DISPID DISPID_BORDERSTYLE = -504;
inline constexpr DISPID DISPID_FONT = -512;
inline constexpr DISPID DISPID_FORECOLOR = -513;
inline constexpr DISPID DISPID_ENABLED = -514;
inline constexpr DISPID DISPID_HWND = -515;
inline constexpr DISPID DISPID_TABSTOP = -516;
inline constexpr DISPID DISPID_TEXT = -517;
inline constexpr DISPID DISPID_CAPTION = -518;
inline constexpr DISPID DISPID_REFRESH = -550;
inline constexpr DISPID DISPID_CLICK = -600;
inline constexpr DISPID DISPID_DBLCLICK = -601;
inline constexpr DISPID DISPID_KEYDOWN = -602;
inline constexpr DISPID DISPID_KEYPRESS = -603;
inline constexpr DISPID DISPID_KEYUP = -604;
inline constexpr DISPID DISPID_MOUSEDOWN = -605;
inline constexpr DISPID DISPID_MOUSEMOVE = -606;
inline constexpr DISPID DISPID_MOUSEUP = -607;
inline constexpr DISPID DISPID_ERROREVENT = -608;
inline constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
inline constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
inline constexpr DISPID DISPID_AMBIENT_FONT = -703;
inline constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
inline constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
inline constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
inline constexpr DISPID DISPID_AMBIENT_UIDEAD = -710;

/// Late-bound calls: names to DISPIDs, then Invoke by DISPID.
struct IDispatch : IUnknown {
  static constexpr IID kIid{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  /// TYPE_E_LIBNOTREGISTERED when the object's type library is not registered.
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  /// Names are matched without regard to letter case; DISP_E_UNKNOWNNAME marks unknown ones
  /// with DISPID_UNKNOWN (the others are still filled).
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
  /// DISP_E_MEMBERNOTFOUND for an unknown DISPID or a kind of call the member does not take;
  /// DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH (with *arg_err) for unusable arguments.
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excep, UINT* arg_err) = 0;

 protected:
  ~IDispatch() = default;
};
inline constexpr const IID& IID_IDispatch = IDispatch::kIid;
using LPDISPATCH = IDispatch*;

namespace platform::com {

/// The handler of one dispatch member. self is the object the table belongs to; params are
/// as Invoke received them (never null); result may be null.
using DispatchHandler = HRESULT (*)(void* self, WORD flags, DISPPARAMS* params, VARIANT* result);

/// A parameter of a member as a type library describes it.
struct DispatchParam {
  VARTYPE vt = VT_EMPTY;
  const wchar_t* name = nullptr;
};

/// The types of a member, for its type-library description only (calls never look at them).
/// result is the method's result or the property's type, VT_VOID for a method without one;
/// VT_EMPTY leaves the member undescribed. Parameters run up to the first with VT_EMPTY.
struct DispatchTypes {
  static constexpr std::size_t kMaxParams = 4;
  VARTYPE result = VT_EMPTY;
  // Spelled out: GCC 12 does not take a table's nested braces against a bare "= {}" here.
  DispatchParam params[kMaxParams] = {DispatchParam{}, DispatchParam{}, DispatchParam{}, DispatchParam{}};
  bool described() const { return result != VT_EMPTY; }
  std::size_t param_count() const {
    std::size_t n = 0;
    while (n < kMaxParams && params[n].vt != VT_EMPTY) ++n;
    return n;
  }
};

/// One member: its DISPID, its name, the kinds of call it takes (DISPATCH_* bits), its handler
/// and, where the class declares them, its types.
struct DispatchEntry {
  DISPID id;
  const wchar_t* name;
  WORD flags;
  DispatchHandler handler;
  DispatchTypes types{};
};

/// A class's members by DISPID and by name. Lookup by DISPID is a binary search; by name it
/// ignores letter case. Build one per class (a function-local static).
class PLATFORM_COM_API DispatchTable {
 public:
  DispatchTable(std::initializer_list<DispatchEntry> entries);
  const DispatchEntry* Find(DISPID id) const {
    const auto at = static_cast<std::uint64_t>(static_cast<std::int64_t>(id) - min_id_);
    if (at < dense_.size()) return dense_[at].handler ? &by_id_[dense_[at].index] : nullptr;
    return FindSorted(id);
  }
  const DispatchEntry* Find(std::wstring_view name) const;
  /// IDispatch::GetIDsOfNames over this table (named-argument names are not supported:
  /// only names[0] is a member; further names answer DISP_E_UNKNOWNNAME).
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
  /// IDispatch::Invoke over this table: checks the kind of call, then calls the handler.
  /// A property put carries its value as the DISPID_PROPERTYPUT named argument.
  HRESULT Invoke(void* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) const {
    // The hot path of every call by DISPID: the direct index's small slot when the table has one.
    DispatchHandler handler = nullptr;
    WORD allowed = 0;
    const auto at = static_cast<std::uint64_t>(static_cast<std::int64_t>(id) - min_id_);
    if (at < dense_.size()) {
      handler = dense_[at].handler;
      allowed = dense_[at].flags;
    } else if (const DispatchEntry* e = FindSorted(id)) {
      handler = e->handler;
      allowed = e->flags;
    }
    if (!handler) return DISP_E_MEMBERNOTFOUND;
    // A property get may be asked together with a method call (DISPATCH_METHOD | PROPERTYGET).
    const WORD kind = flags & allowed;
    if (!kind) return DISP_E_MEMBERNOTFOUND;
    if (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) result = nullptr;
    if (result) {
      result->vt = VT_EMPTY;
      result->llVal = 0;
    }
    static constexpr DISPPARAMS kNone{nullptr, nullptr, 0, 0};
    return handler(self, kind, params ? params : const_cast<DISPPARAMS*>(&kNone), result);
  }
  const std::vector<DispatchEntry>& entries() const { return by_id_; }

 private:
  const DispatchEntry* FindSorted(DISPID id) const;
  std::vector<DispatchEntry> by_id_;
  std::vector<std::size_t> by_name_;  // indexes into by_id_, sorted by folded name
  // DISPIDs min_id_..min_id_ + dense_.size() - 1 straight to what a call needs of their entry
  // (no handler: none), when the table's own DISPIDs lie close together. The slots stay small
  // so that a call touches one short record, whatever the entries describe besides.
  struct DenseSlot {
    DispatchHandler handler = nullptr;
    WORD flags = 0;
    std::uint32_t index = 0;  // into by_id_
  };
  DISPID min_id_ = 0;
  std::vector<DenseSlot> dense_;
};

/// Argument i of a call in the caller's order (0: first argument), following BYREF, converted
/// to vt into *out (which the caller clears). DISP_E_PARAMNOTFOUND when missing,
/// DISP_E_TYPEMISMATCH when it does not convert.
PLATFORM_COM_API HRESULT GetDispatchArg(const DISPPARAMS* params, UINT i, VARTYPE vt, VARIANT* out);
/// The value of a property put (named DISPID_PROPERTYPUT, else the last argument).
PLATFORM_COM_API const VARIANT* PutValue(const DISPPARAMS* params);

/// Invokes a member by DISPID with arguments in the caller's order (they are reversed into
/// DISPPARAMS here); result may be null.
PLATFORM_COM_API HRESULT InvokeByDispid(IDispatch* target, DISPID id, WORD flags, const VARIANT* args,
                                        UINT count, VARIANT* result);
/// Resolves name with GetIDsOfNames, then InvokeByDispid.
PLATFORM_COM_API HRESULT InvokeByName(IDispatch* target, const wchar_t* name, WORD flags, const VARIANT* args,
                                      UINT count, VARIANT* result);
/// Calls the method whose one argument is a VARIANT it fills (passed by reference): out
/// receives what the method writes (it is not cleared first); result may be null.
PLATFORM_COM_API HRESULT InvokeWithOut(IDispatch* target, const wchar_t* name, VARIANT* out, VARIANT* result);

}  // namespace platform::com
