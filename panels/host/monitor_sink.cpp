/*
 * Receives a calculation monitor's COM calls and hands them to a CMonitorClient. Interface calls
 * enter the On... methods directly, while late-bound ones go through Invoke, which looks up the
 * member's name in the registered type library, converts the arguments and calls the same methods.
 * Most notifications are queued for the main thread, but OnLogMessage, RequestClose and the two
 * questions act on the calling thread. Attach links the client to its monitor through a connector
 * that must have been installed with SetMonitorConnector. Once the client is destroyed client_ is
 * null, and the sink may live on, answering calls without effect.
 */
#include "panels/host/monitor_sink.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <mutex>
#include <string_view>
#include <utility>

#include <boost/any.hpp>

#include "platform/com/dispatch.h"
#include "platform/com/typelib.h"
#include "platform/host/monitor_proxy.h"

namespace {

// Guards g_connector, which is replaced in SetMonitorConnector and copied in Attach.
std::mutex g_connector_mu;
MonitorConnector g_connector;

// Takes the length from the BSTR itself, so embedded null characters survive; a null BSTR becomes
// an empty string.
std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

}  // namespace

MonitorConnector SetMonitorConnector(MonitorConnector connector) {
  std::lock_guard lock(g_connector_mu);
  return std::exchange(g_connector, std::move(connector));
}

CComObject<CMonitor>* CMonitor::CreateInstance(CMonitorClient* client) {
  CComObject<CMonitor>* object = nullptr;
  if (FAILED(CComObject<CMonitor>::CreateInstance(&object)) || !object) return nullptr;
  object->client_ = client;
  // The slot holds a bare pointer to the sink. That works because subscription_ disconnects when
  // the sink goes first, and OnClientDestroyed clears client_ when the client does.
  if (client) object->subscription_ = client->destroyed.connect([object] { object->OnClientDestroyed(); });
  return object;
}

IQjMonitor* CMonitor::CreateProxy(IQjMonitor* sink) { return CreateQjMonitorProxy(sink); }

// Runs from inside the client's destroyed signal. release() gives up the connection without
// disconnecting it; the client's destructor removes its slots right afterwards.
void CMonitor::OnClientDestroyed() {
  client_ = nullptr;
  subscription_.release();
}

HRESULT CMonitor::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

// The index is ignored, as there is one type description. On success the caller owns the reference
// in *info; if the library is not registered, *info stays null and the load error is returned.
HRESULT CMonitor::GetTypeInfo(UINT, LCID lcid, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  ITypeLib* library = nullptr;
  const HRESULT hr = LoadRegTypeLib(kQjMonitorLibId, 4, 0, lcid, &library);
  if (FAILED(hr)) return hr;
  const HRESULT found = library->GetTypeInfoOfGuid(IQjMonitor::kIid, info);
  library->Release();
  return found;
}

HRESULT CMonitor::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  ITypeInfo* info = nullptr;
  const HRESULT hr = GetTypeInfo(0, lcid, &info);
  if (FAILED(hr)) return hr;
  const HRESULT r = info->GetIDsOfNames(names, count, ids);
  info->Release();
  return r;
}

namespace {

// A late-bound call's arguments in the caller's order (0: first).
class LateArgs {
 public:
  // Null params are replaced by an empty argument list, so every lookup can read cArgs and reports
  // a missing argument instead of crashing.
  LateArgs(DISPPARAMS* params, UINT* argErr) : params_(params ? params : &none_), argErr_(argErr) {}
  // Argument i converted to vt into *out (which the caller clears).
  HRESULT Value(UINT i, VARTYPE vt, VARIANT* out) const {
    const HRESULT hr = platform::com::GetDispatchArg(params_, i, vt, out);
    if (FAILED(hr)) Blame(i);
    return hr;
  }
  // The place an out argument points at: a by-reference argument of that type.
  template <class T>
  HRESULT Out(UINT i, VARTYPE vt, T*& where) const {
    where = nullptr;
    if (i >= params_->cArgs) return DISP_E_PARAMNOTFOUND;
    // DISPPARAMS stores arguments last to first. With four arguments, argument 3 is rgvarg[4 - 1 -
    // 3], that is rgvarg[0], and argument 0 is rgvarg[3].
    const VARIANT& raw = params_->rgvarg[params_->cArgs - 1 - i];
    // The type must match exactly, since the callee writes through the pointer and no conversion
    // could carry the result back.
    if (raw.vt != (VT_BYREF | vt)) {
      Blame(i);
      return DISP_E_TYPEMISMATCH;
    }
    where = static_cast<T*>(raw.byref);
    return S_OK;
  }
  // A pointer argument: by reference, or a 64-bit address.
  HRESULT Pointer(UINT i, void*& where) const {
    where = nullptr;
    if (i >= params_->cArgs) return DISP_E_PARAMNOTFOUND;
    const VARIANT& raw = params_->rgvarg[params_->cArgs - 1 - i];
    if (raw.vt & VT_BYREF) {
      where = raw.byref;
      return S_OK;
    }
    if (raw.vt == VT_I8 || raw.vt == VT_UI8) {
      where = reinterpret_cast<void*>(static_cast<std::uintptr_t>(raw.ullVal));
      return S_OK;
    }
    Blame(i);
    return DISP_E_TYPEMISMATCH;
  }

 private:
  // Reports the position in rgvarg, not the caller's order: argument 1 of 4 is reported as 2. A
  // missing argument has no position, so *argErr is left unchanged.
  void Blame(UINT i) const {
    if (argErr_ && i < params_->cArgs) *argErr_ = params_->cArgs - 1 - i;
  }
  DISPPARAMS none_{nullptr, nullptr, 0, 0};
  DISPPARAMS* params_;
  UINT* argErr_;
};

// Owns one converted argument and clears it on each return path of Invoke, which frees converted
// strings. Copying is disabled because two owners would clear the same content twice.
struct Held {
  Held() { VariantInit(&v); }
  ~Held() { VariantClear(&v); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  VARIANT v;
};

// Ignores case, as names in COM automation do. Comparing the sizes first keeps std::equal from
// reading past the shorter string.
bool SameName(const std::wstring& a, const wchar_t* b) {
  const std::wstring_view w(b);
  return a.size() == w.size() &&
         std::equal(a.begin(), a.end(), w.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace

HRESULT CMonitor::Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                         UINT* argErr) {
  // Late-bound calls find their member by DISPID in the type library (without it they fail with
  // its error) and run the same methods as calls through the interface.
  ITypeInfo* info = nullptr;
  const HRESULT hr = GetTypeInfo(0, lcid, &info);
  if (FAILED(hr)) return hr;
  BSTR found = nullptr;
  UINT count = 0;
  const HRESULT named = info->GetNames(id, &found, 1, &count);
  info->Release();
  // A DISPID the library does not know ends here, whereas a member it knows but Invoke does not
  // list falls through to S_OK at the end.
  if (FAILED(named) || count == 0) return DISP_E_MEMBERNOTFOUND;
  const std::wstring name = Text(found);
  SysFreeString(found);
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  // The result is just set to empty: these members return their answers through by-reference
  // arguments.
  if (result) VariantInit(result);
  const LateArgs args(params, argErr);
  Held a, b, c, d;
  HRESULT r = S_OK;
  if (SameName(name, L"OnInfoText")) {
    if (FAILED(r = args.Value(0, VT_I4, &a.v)) || FAILED(r = args.Value(1, VT_BSTR, &b.v))) return r;
    // The BSTR belongs to b and is freed when Invoke returns, so the method called must copy the
    // text, as OnInfoText does.
    return OnInfoText(a.v.lVal, b.v.bstrVal);
  }
  if (SameName(name, L"OnInfoInt")) {
    if (FAILED(r = args.Value(0, VT_I4, &a.v)) || FAILED(r = args.Value(1, VT_I4, &b.v))) return r;
    return OnInfoInt(a.v.lVal, b.v.lVal);
  }
  if (SameName(name, L"OnInfoDouble")) {
    if (FAILED(r = args.Value(0, VT_I4, &a.v)) || FAILED(r = args.Value(1, VT_R8, &b.v))) return r;
    return OnInfoDouble(a.v.lVal, b.v.dblVal);
  }
  if (SameName(name, L"OnLogMessage")) {
    if (FAILED(r = args.Value(0, VT_I4, &a.v)) || FAILED(r = args.Value(1, VT_BOOL, &b.v))) return r;
    // The last argument is optional: when it is missing or cannot be converted, 0 is passed and
    // the call still goes ahead. RequestClose and OnLogMessageAt treat theirs the same way.
    const int extra = SUCCEEDED(args.Value(2, VT_I4, &c.v)) ? c.v.lVal : 0;
    return OnLogMessage(a.v.lVal, b.v.boolVal, extra);
  }
  if (SameName(name, L"RequestClose")) {
    const int reason = SUCCEEDED(args.Value(0, VT_I4, &a.v)) ? a.v.lVal : 0;
    return RequestClose(reason);
  }
  if (SameName(name, L"Attach")) {
    void* pointer = nullptr;
    VARIANT_BOOL* attached = nullptr;
    if (FAILED(r = args.Value(0, VT_BSTR, &a.v)) || FAILED(r = args.Value(1, VT_I4, &b.v)) ||
        FAILED(r = args.Pointer(2, pointer)) || FAILED(r = args.Out(3, VT_BOOL, attached)))
      return r;
    return Attach(a.v.bstrVal, b.v.lVal, pointer, attached);
  }
  if (SameName(name, L"AskDiskSpace")) {
    short* cancel = nullptr;
    if (FAILED(r = args.Value(0, VT_BSTR, &a.v)) || FAILED(r = args.Value(1, VT_BSTR, &b.v)) ||
        FAILED(r = args.Value(2, VT_R8, &c.v)) || FAILED(r = args.Out(3, VT_I2, cancel)))
      return r;
    return AskDiskSpace(a.v.bstrVal, b.v.bstrVal, c.v.dblVal, cancel);
  }
  if (SameName(name, L"AskRetry")) {
    short* cancel = nullptr;
    if (FAILED(r = args.Value(0, VT_BSTR, &a.v)) || FAILED(r = args.Out(1, VT_I2, cancel))) return r;
    return AskRetry(a.v.bstrVal, cancel);
  }
  if (SameName(name, L"OnLogMessageAt")) {
    if (FAILED(r = args.Value(0, VT_I4, &a.v)) || FAILED(r = args.Value(1, VT_BOOL, &b.v)) ||
        FAILED(r = args.Value(2, VT_UI8, &c.v)))
      return r;
    const int number = SUCCEEDED(args.Value(3, VT_I4, &d.v)) ? d.v.lVal : 0;
    return OnLogMessageAt(a.v.lVal, b.v.boolVal, c.v.ullVal, number);
  }
  return S_OK;  // the library's other members do nothing here
}

HRESULT CMonitor::OnInfoText(int id, BSTR text) {
  // The text is copied here because the BSTR is the caller's and the client reads it later on the
  // main thread. Without a client the call still succeeds, so the calculation sees no error.
  if (client_) PostInfoText(client_, id, CZNQString(Text(text)));
  return S_OK;
}
HRESULT CMonitor::OnInfoInt(int id, int value) {
  if (client_) PostMonitorEvent(client_, id, value);
  return S_OK;
}
HRESULT CMonitor::OnInfoDouble(int id, double value) {
  if (client_) PostInfoValue(client_, id, value);
  return S_OK;
}
HRESULT CMonitor::OnLogMessage(int message, VARIANT_BOOL withTime, int) {
  // VARIANT_TRUE is -1, and the comparison accepts that value alone as true.
  if (client_) CallInfoFlag(client_, message, withTime == VARIANT_TRUE);
  return S_OK;
}
HRESULT CMonitor::RequestClose(int) {
  // The client closes at once, without the question ConfirmClose asks. It may be destroyed during
  // this call, so client_ is not touched afterwards.
  if (client_) client_->OnCloseConfirmed();
  return S_OK;
}
HRESULT CMonitor::OnLogMessageAt(int message, VARIANT_BOOL withTime, std::uint64_t time, int number) {
  if (client_) PostSolverLogMessage(client_, message, withTime == VARIANT_TRUE, time, number);
  return S_OK;
}

// Bad arguments return an error, while a missing client, proxy, connector or monitor returns
// S_FALSE. *attached is false on all of these paths, so callers should read it rather than test
// with SUCCEEDED, which accepts S_FALSE.
HRESULT CMonitor::Attach(BSTR name, int value, void* pointer, VARIANT_BOOL* attached) {
  if (!attached) return E_POINTER;
  *attached = VARIANT_FALSE;
  if (!client_) return S_FALSE;
  if (!name || !pointer || value == 0) return E_INVALIDARG;
  std::string narrow;
  // Keeps the low byte of each character: U+00E9 becomes the byte E9. The connector gets the name
  // in this form.
  for (wchar_t c : Text(name)) narrow += static_cast<char>(static_cast<unsigned>(c) & 0xFF);
  MonitorConnector connector;
  {
    // The connector is copied under the lock and called outside it, so a connector that itself
    // calls SetMonitorConnector does not deadlock.
    std::lock_guard lock(g_connector_mu);
    connector = g_connector;
  }
  IQjMonitor* wrapped = CreateProxy(this);
  if (!wrapped || !connector) {
    if (wrapped) wrapped->Release();
    return S_FALSE;
  }
  const auto monitor = connector(narrow, value, pointer, wrapped);
  // Drops the reference CreateProxy gave us; a monitor that goes on using the sink must hold its
  // own.
  wrapped->Release();
  // client_ is tested again because the client may have been destroyed while the connector ran.
  // AttachMonitor returns false for an empty monitor.
  if (!client_ || !client_->AttachMonitor(monitor)) return S_FALSE;
  *attached = VARIANT_TRUE;
  return S_OK;
}

HRESULT CMonitor::AskDiskSpace(BSTR first, BSTR second, double bytes, short* cancel) {
  if (!cancel) return E_POINTER;
  // Without a client nobody asks: the calculation cancels.
  if (!client_) {
    *cancel = 1;
    return S_OK;
  }
  // Blocks the calling thread until the user answers; *cancel becomes 0 for Retry and 1 otherwise.
  AskRetryWithSize(Text(first).c_str(), Text(second).c_str(), bytes, *cancel);
  return S_OK;
}

// Follows the same rules as AskDiskSpace. The leading :: in the call below is needed, since the
// plain name would find this method instead of the free function.
HRESULT CMonitor::AskRetry(BSTR subject, short* cancel) {
  if (!cancel) return E_POINTER;
  if (!client_) {
    *cancel = 1;
    return S_OK;
  }
  ::AskRetry(Text(subject).c_str(), *cancel);
  return S_OK;
}

boost::shared_ptr<IZNQUnknown> CreateMonitorProxy(CMonitorClient* client) {
  CComObject<CMonitor>* sink = CMonitor::CreateInstance(client);
  if (!sink) return {};
  sink->AddRef();  // held while the library wraps it; the proxy keeps its own reference
  boost::any proxy;
  try {
    proxy = TEQPlatformClientInterfacesImpl::CreateProxyObject(static_cast<IQjMonitor*>(sink), IQjMonitor::kIid);
  } catch (...) {
    // The sink starts at count 0 and our AddRef is its one sure reference, so it must be given
    // back before the exception leaves or the sink would leak.
    sink->Release();
    throw;
  }
  // From here the proxy's reference alone keeps the sink alive; if no proxy was made, this release
  // destroys it.
  sink->Release();
  if (proxy.empty()) return {};
  return boost::any_cast<boost::shared_ptr<IZNQUnknown>>(proxy);
}
