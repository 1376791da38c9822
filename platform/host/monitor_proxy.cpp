/*
 * Wraps a monitor sink so that its calls run in the apartment that created the wrapper, and packs
 * the result into a boost::any for the host. CreateProxyObject asks the installed maker, or
 * BuiltInProxy when there is none. BuiltInProxy queries the sink, wraps it in a QjMonitorProxy and
 * gives that proxy's reference to a MonitorSinkHandle, which releases it when destroyed. The proxy
 * is counted by COM rules and the handle by boost::shared_ptr, so each reference must be passed on
 * or released exactly once.
 */
#include "platform/host/monitor_proxy.h"

#include <atomic>
#include <mutex>
#include <utility>

#include <boost/enable_shared_from_this.hpp>

#include "platform/com/apartment.h"

namespace {

// The monitor's calls carried to the sink's thread: the monitor may call from its own threads,
// and the sink touches the panel's windows.
class QjMonitorProxy final : public IQjMonitor, private platform::com::ProxyOf<IQjMonitor> {
 public:
  QjMonitorProxy(IQjMonitor* target, platform::com::ApartmentRef owner) : ProxyOf(target, std::move(owner)) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IQjMonitor::kIid) {
      *ppv = static_cast<IQjMonitor*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The new count is kept in a local because refs_ must not be read once the object has deleted
    // itself.
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }
  // Like the other forwarders, this lambda borrows its arguments by reference, so it relies on
  // Call having finished with it before returning.
  HRESULT GetTypeInfoCount(UINT* count) override { return Call([&](IQjMonitor* t) { return t->GetTypeInfoCount(count); }); }
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return Call([&](IQjMonitor* t) { return t->GetTypeInfo(index, lcid, info); });
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return Call([&](IQjMonitor* t) { return t->GetIDsOfNames(riid, names, count, lcid, ids); });
  }
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                 UINT* argErr) override {
    return Call([&](IQjMonitor* t) { return t->Invoke(id, riid, lcid, flags, params, result, excep, argErr); });
  }
// These slots answer S_OK on the calling thread; they neither reach the sink nor switch
// apartments.
#define TARNWELL_QJ_EMPTY(n) \
  HRESULT Reserved##n() override { return S_OK; }
  TARNWELL_QJ_EMPTY(0) TARNWELL_QJ_EMPTY(1) TARNWELL_QJ_EMPTY(2) TARNWELL_QJ_EMPTY(3) TARNWELL_QJ_EMPTY(8)
  TARNWELL_QJ_EMPTY(9) TARNWELL_QJ_EMPTY(10) TARNWELL_QJ_EMPTY(11) TARNWELL_QJ_EMPTY(12) TARNWELL_QJ_EMPTY(13)
  TARNWELL_QJ_EMPTY(14) TARNWELL_QJ_EMPTY(15) TARNWELL_QJ_EMPTY(16) TARNWELL_QJ_EMPTY(17) TARNWELL_QJ_EMPTY(18)
  TARNWELL_QJ_EMPTY(19) TARNWELL_QJ_EMPTY(20) TARNWELL_QJ_EMPTY(21) TARNWELL_QJ_EMPTY(22) TARNWELL_QJ_EMPTY(23)
  TARNWELL_QJ_EMPTY(24) TARNWELL_QJ_EMPTY(25) TARNWELL_QJ_EMPTY(26) TARNWELL_QJ_EMPTY(27) TARNWELL_QJ_EMPTY(29)
  TARNWELL_QJ_EMPTY(30) TARNWELL_QJ_EMPTY(31) TARNWELL_QJ_EMPTY(32) TARNWELL_QJ_EMPTY(33) TARNWELL_QJ_EMPTY(34)
  TARNWELL_QJ_EMPTY(35) TARNWELL_QJ_EMPTY(39) TARNWELL_QJ_EMPTY(40)
#undef TARNWELL_QJ_EMPTY
  HRESULT OnInfoText(int id, BSTR text) override { return Call([&](IQjMonitor* t) { return t->OnInfoText(id, text); }); }
  HRESULT OnInfoInt(int id, int value) override { return Call([&](IQjMonitor* t) { return t->OnInfoInt(id, value); }); }
  HRESULT OnInfoDouble(int id, double value) override {
    return Call([&](IQjMonitor* t) { return t->OnInfoDouble(id, value); });
  }
  HRESULT OnLogMessage(int message, VARIANT_BOOL withTime, int reserved) override {
    return Call([&](IQjMonitor* t) { return t->OnLogMessage(message, withTime, reserved); });
  }
  HRESULT RequestClose(int reason) override { return Call([&](IQjMonitor* t) { return t->RequestClose(reason); }); }
  HRESULT Attach(BSTR name, int value, void* pointer, VARIANT_BOOL* attached) override {
    return Call([&](IQjMonitor* t) { return t->Attach(name, value, pointer, attached); });
  }
  HRESULT AskDiskSpace(BSTR first, BSTR second, double bytes, short* cancel) override {
    return Call([&](IQjMonitor* t) { return t->AskDiskSpace(first, second, bytes, cancel); });
  }
  HRESULT AskRetry(BSTR subject, short* cancel) override {
    return Call([&](IQjMonitor* t) { return t->AskRetry(subject, cancel); });
  }
  HRESULT OnLogMessageAt(int message, VARIANT_BOOL withTime, std::uint64_t time, int number) override {
    return Call([&](IQjMonitor* t) { return t->OnLogMessageAt(message, withTime, time, number); });
  }

 private:
  // Private, so that outside code can end the object only through Release.
  ~QjMonitorProxy() = default;
  // Starts at zero: a new proxy belongs to nobody until CreateQjMonitorProxy adds the first
  // reference.
  std::atomic<ULONG> refs_{0};
};

class MonitorSinkHandle final : public IZNQMonitorSink,
                                public boost::enable_shared_from_this<MonitorSinkHandle>,
                                public CZNQAPIBaseClass<MonitorSinkHandle> {
 public:
  // Takes over the caller's reference without an AddRef; the destructor gives it back. A caller
  // that wants to keep using the pointer independently needs a reference of its own.
  explicit MonitorSinkHandle(IQjMonitor* wrapped) : wrapped_(wrapped) {}
  ~MonitorSinkHandle() override {
    if (wrapped_) wrapped_->Release();
  }
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQMonitorSink>(request); }
  // The pointer is lent without an AddRef, so a caller that keeps it beyond the handle's life must
  // add a reference.
  IQjMonitor* GetMonitor() override { return wrapped_; }

 private:
  IQjMonitor* wrapped_;
};

}  // namespace

boost::shared_ptr<IZNQMonitorSink> MakeMonitorSinkHandle(IQjMonitor* wrapped) {
  if (!wrapped) return {};
  return boost::shared_ptr<MonitorSinkHandle>(new MonitorSinkHandle(wrapped));
}

IQjMonitor* CreateQjMonitorProxy(IQjMonitor* sink) {
  if (!sink) return nullptr;
  // The apartment is taken from the calling thread at this moment, so this must run on the thread
  // where the sink's calls are to arrive.
  auto* proxy = new QjMonitorProxy(sink, platform::com::CurrentApartment());
  proxy->AddRef();
  return proxy;
}

namespace TEQPlatformClientInterfacesImpl {
namespace {

// Guards g_maker, which may be replaced while another thread is asking for a proxy.
std::mutex g_maker_mu;
ProxyObjectMaker g_maker;

boost::any BuiltInProxy(IUnknown* sink, const IID& iid) {
  if (!sink || !(iid == IQjMonitor::kIid)) return {};
  IQjMonitor* monitor = nullptr;
  if (FAILED(sink->QueryInterface(iid, reinterpret_cast<void**>(&monitor))) || !monitor) return {};
  IQjMonitor* wrapped = CreateQjMonitorProxy(monitor);
  monitor->Release();  // the proxy holds its own reference
  // Declared as IZNQUnknown on purpose: boost::any remembers the exact pointer type, so a
  // boost::shared_ptr<IZNQMonitorSink> stored here would fail a cast to
  // boost::shared_ptr<IZNQUnknown>. The handle now owns the reference in wrapped.
  const boost::shared_ptr<IZNQUnknown> object = MakeMonitorSinkHandle(wrapped);
  if (!object) return {};
  return object;
}

}  // namespace

boost::any CreateProxyObject(IUnknown* sink, const IID& iid) {
  ProxyObjectMaker maker;
  {
    // Only the copy is made under the lock. The maker runs after it is released, so it may itself
    // call SetProxyObjectMaker without deadlocking.
    std::lock_guard lock(g_maker_mu);
    maker = g_maker;
  }
  return maker ? maker(sink, iid) : BuiltInProxy(sink, iid);
}

ProxyObjectMaker SetProxyObjectMaker(ProxyObjectMaker maker) {
  std::lock_guard lock(g_maker_mu);
  // An empty result means the built-in maker was in use; passing that result back later restores
  // it.
  return std::exchange(g_maker, std::move(maker));
}

}  // namespace TEQPlatformClientInterfacesImpl
