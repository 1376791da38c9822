// An IDispatch whose members are functions.
#include <algorithm>
#include <atomic>
#include <cwchar>
#include <map>
#include <mutex>

#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/xproc/xproc.h"

namespace platform::xproc {

// Turns plain functions into an IDispatch object: callers register functions under ids, and Invoke
// looks one up and runs it. Names are a second list that leads to the same ids, so a call by name
// goes through GetIDsOfNames first and then Invoke. QueryInterface answers with this object or
// with another one held for that IID. One mutex guards the tables, while the reference count is
// atomic and stays outside it.
struct FunctionDispatch::State {
  // Starts at one, the reference that Create's caller owns and gives up with Release.
  std::atomic<long> refs{1};
  std::mutex mu;
  std::map<DISPID, Member> members;
  std::vector<std::pair<IID, IUnknown*>> others;
  std::vector<IID> own;
  std::vector<std::pair<std::wstring, DISPID>> names;
};

FunctionDispatch::FunctionDispatch() : state_(new State) { platform::com::CountObject(+1); }

FunctionDispatch::~FunctionDispatch() {
  for (auto& [iid, o] : state_->others)
    if (o) o->Release();
  delete state_;
  platform::com::CountObject(-1);
}

FunctionDispatch* FunctionDispatch::Create() { return new FunctionDispatch(); }

void FunctionDispatch::On(DISPID id, Member member) {
  std::lock_guard lock(state_->mu);
  state_->members[id] = std::move(member);
}

void FunctionDispatch::On(DISPID id, const wchar_t* name, Member member) {
  // Must come before the lock below: the other On takes the same mutex, which is not recursive.
  On(id, std::move(member));
  std::lock_guard lock(state_->mu);
  state_->names.emplace_back(name ? name : L"", id);
}

void FunctionDispatch::Answer(REFIID iid, IUnknown* object) {
  // The table holds its own reference until the destructor, so the caller may release its own
  // right after this call.
  if (object) object->AddRef();
  std::lock_guard lock(state_->mu);
  state_->others.emplace_back(iid, object);
}

void FunctionDispatch::Implements(REFIID iid) {
  std::lock_guard lock(state_->mu);
  state_->own.push_back(iid);
}

HRESULT FunctionDispatch::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  bool own = riid == IID_IUnknown || riid == IID_IDispatch;
  {
    std::lock_guard lock(state_->mu);
    for (const IID& i : state_->own) own = own || i == riid;
  }
  if (own) {
    AddRef();
    *ppv = static_cast<IDispatch*>(this);
    return S_OK;
  }
  std::lock_guard lock(state_->mu);
  for (auto& [iid, o] : state_->others)
    if (iid == riid && o) return o->QueryInterface(IID_IUnknown, ppv);
  return E_NOINTERFACE;
}

ULONG FunctionDispatch::AddRef() { return static_cast<ULONG>(++state_->refs); }

ULONG FunctionDispatch::Release() {
  // Kept in a local because state_ is gone once the object deletes itself.
  const long r = --state_->refs;
  if (r == 0) delete this;
  return static_cast<ULONG>(r);
}

HRESULT FunctionDispatch::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT FunctionDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) { return TYPE_E_LIBNOTREGISTERED; }

// Names match without regard to case, so "reverse" finds "Reverse"; if two entries match, the
// later one wins. With count 2, ids[0] can be filled while ids[1] stays DISPID_UNKNOWN and the
// result is DISP_E_UNKNOWNNAME.
HRESULT FunctionDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!ids || (count && !names)) return E_POINTER;
  // Only the member's name is known; argument names are not.
  HRESULT hr = count ? S_OK : DISP_E_UNKNOWNNAME;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (i == 0 && names[0]) {
      std::lock_guard lock(state_->mu);
      for (const auto& [name, id] : state_->names)
        if (name.size() == std::wcslen(names[0]) &&
            std::equal(name.begin(), name.end(), names[0], [](wchar_t a, wchar_t b) {
              return platform::ToLowerChar(a) == platform::ToLowerChar(b);
            }))
          ids[0] = id;
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT FunctionDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO*, UINT*) {
  Member m;
  {
    std::lock_guard lock(state_->mu);
    auto it = state_->members.find(id);
    if (it == state_->members.end()) return DISP_E_MEMBERNOTFOUND;
    // Copied so that the function runs with the mutex free: it may block for long or register
    // members itself.
    m = it->second;
  }
  // Stands in for null params, so a member can read the argument count without a check; result can
  // still be null.
  static DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (result) VariantInit(result);
  return m(params ? params : &none, result);
}

}  // namespace platform::xproc
