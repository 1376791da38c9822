// Table-driven dispatch and the helpers for calling IDispatch.
#include "platform/com/dispatch.h"

#include <algorithm>
#include <vector>

#include "platform/com/internal/util.h"

namespace platform::com {

namespace {

// Member names are ASCII nearly always: fold those here, the rest through the text library.
inline wchar_t Fold(wchar_t c) {
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
  return platform::ToLowerChar(c);
}

// Three-way comparison that ignores letter case. When one name is a prefix of the other the
// shorter sorts first, so "Text" comes before "TextAlign". Sorting and searching by name must both
// use it, or the binary search would miss entries.
int CompareFolded(std::wstring_view a, std::wstring_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const wchar_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// Sorts the entries by DISPID, then builds the name index and, where possible, the direct index.
// The positions stored in both refer to by_id_, so its order must not change afterwards. Stable
// sorting lets the earlier of two entries with the same DISPID win.
DispatchTable::DispatchTable(std::initializer_list<DispatchEntry> entries) : by_id_(entries) {
  std::stable_sort(by_id_.begin(), by_id_.end(),
                   [](const DispatchEntry& a, const DispatchEntry& b) { return a.id < b.id; });
  by_name_.resize(by_id_.size());
  for (std::size_t i = 0; i < by_name_.size(); ++i) by_name_[i] = i;
  std::stable_sort(by_name_.begin(), by_name_.end(), [this](std::size_t a, std::size_t b) {
    return CompareFolded(by_id_[a].name, by_id_[b].name) < 0;
  });
  // Positive DISPIDs packed within 1024: a direct index (stock members below zero search).
  std::size_t first = 0;
  while (first < by_id_.size() && by_id_[first].id < 0) ++first;
  // With DISPIDs -517, 1, 2 and 5, min_id_ is 1 and five slots are made. Slots for 3 and 4 stay
  // without a handler and mean no such member, while -517 falls outside and goes to FindSorted.
  if (first < by_id_.size() && by_id_.back().id - by_id_[first].id < 1024) {
    min_id_ = by_id_[first].id;
    dense_.assign(static_cast<std::size_t>(by_id_.back().id - min_id_ + 1), DenseSlot{});
    for (std::size_t i = first; i < by_id_.size(); ++i) {
      DenseSlot& slot = dense_[static_cast<std::size_t>(by_id_[i].id - min_id_)];
      // A filled slot is kept, so duplicates resolve to the first entry, as in FindSorted.
      if (!slot.handler) slot = DenseSlot{by_id_[i].handler, by_id_[i].flags, static_cast<std::uint32_t>(i)};
    }
  }
}

const DispatchEntry* DispatchTable::FindSorted(DISPID id) const {
  auto it = std::lower_bound(by_id_.begin(), by_id_.end(), id,
                             [](const DispatchEntry& e, DISPID v) { return e.id < v; });
  return it != by_id_.end() && it->id == id ? &*it : nullptr;
}

const DispatchEntry* DispatchTable::Find(std::wstring_view name) const {
  auto it = std::lower_bound(
      by_name_.begin(), by_name_.end(), name,
      [this](std::size_t i, std::wstring_view n) { return CompareFolded(by_id_[i].name, n) < 0; });
  // lower_bound gives the first name not below the one sought, so equality still has to be
  // checked.
  return it != by_name_.end() && CompareFolded(by_id_[*it].name, name) == 0 ? &by_id_[*it] : nullptr;
}

HRESULT DispatchTable::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const {
  if (!names || !ids) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    // Names after the first would be argument names, so they are marked unknown even when they
    // match a member. The first id is still filled in when the call as a whole fails.
    const DispatchEntry* e = i == 0 && names[i] ? Find(std::wstring_view(names[i])) : nullptr;
    ids[i] = e ? e->id : DISPID_UNKNOWN;
    if (!e) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT GetDispatchArg(const DISPPARAMS* params, UINT i, VARTYPE vt, VARIANT* out) {
  if (!params || !out) return E_INVALIDARG;
  const UINT positional = params->cArgs - params->cNamedArgs;
  if (i >= positional) return DISP_E_PARAMNOTFOUND;
  // Arguments are stored last to first, with named ones at the front. With cArgs 3 and one named
  // argument, i = 0 reads rgvarg[2], i = 1 reads rgvarg[1], and i = 2 is reported missing.
  const VARIANT& arg = params->rgvarg[params->cArgs - 1 - i];
  // This error value is how a caller marks an omitted optional argument, so it gets the same
  // answer as a missing one.
  if (arg.vt == VT_ERROR && arg.scode == static_cast<SCODE>(DISP_E_PARAMNOTFOUND))
    return DISP_E_PARAMNOTFOUND;
  const HRESULT hr = VariantChangeType(out, &arg, 0, vt);
  return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

// The result points into params, so it is valid no longer than the call's arguments and must not
// be cleared.
const VARIANT* PutValue(const DISPPARAMS* params) {
  if (!params || params->cArgs == 0) return nullptr;
  for (UINT n = 0; n < params->cNamedArgs; ++n)
    if (params->rgdispidNamedArgs && params->rgdispidNamedArgs[n] == DISPID_PROPERTYPUT)
      return &params->rgvarg[n];
  return &params->rgvarg[0];
}

HRESULT InvokeByDispid(IDispatch* target, DISPID id, WORD flags, const VARIANT* args, UINT count,
                       VARIANT* result) {
  if (!target) return E_POINTER;
  std::vector<VARIANT> reversed(count);
  for (UINT i = 0; i < count; ++i) reversed[i] = args[count - 1 - i];  // shallow: the caller keeps ownership
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS p{reversed.data(), nullptr, count, 0};
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    // After the reversal the caller's last argument is rgvarg[0], the one this name labels. For a
    // put with arguments index, value, the value is therefore the named one and the index stays
    // positional.
    p.rgdispidNamedArgs = &named;
    p.cNamedArgs = count ? 1 : 0;
  }
  UINT arg_err = 0;
  return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &p, result, nullptr, &arg_err);
}

HRESULT InvokeByName(IDispatch* target, const wchar_t* name, WORD flags, const VARIANT* args, UINT count,
                     VARIANT* result) {
  if (!target || !name) return E_POINTER;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR n = const_cast<LPOLESTR>(name);
  const HRESULT hr = target->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  return InvokeByDispid(target, id, flags, args, count, result);
}

HRESULT InvokeWithOut(IDispatch* target, const wchar_t* name, VARIANT* out, VARIANT* result) {
  if (!out) return E_POINTER;
  VARIANT byref;
  VariantInit(&byref);
  byref.vt = VT_VARIANT | VT_BYREF;
  // The VARIANT only refers to the caller's out and owns nothing, so it needs no clearing after
  // the call.
  byref.pvarVal = out;
  return InvokeByName(target, name, DISPATCH_METHOD, &byref, 1, result);
}

}  // namespace platform::com
