// Connection points, the dispatch sink map and the advise helpers.
#include "platform/com/connection.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "platform/com/atl.h"
#include "platform/com/com.h"
#include "platform/com/internal/enumerator.h"
#include "platform/com/internal/util.h"

using platform::com::internal::Ref;

// Connects event sources to event sinks through COM connection points. On the source side a
// PointImpl keeps the advised sinks of one interface and Fire calls them through IDispatch. On the
// client side an EventSink advises its Impl through AtlAdvise, and Impl::Invoke passes arriving
// events to the handlers set with On or OnAny. Each side guards its lists with its own mutex,
// which is not held while a handler runs, so handlers may advise, unadvise or change handlers.
PLATFORM_COM_API HRESULT AtlAdvise(IUnknown* source, IUnknown* sink, REFIID iid, DWORD* cookie) {
  if (!source || !sink || !cookie) return E_INVALIDARG;
  Ref<IConnectionPointContainer> c;
  HRESULT hr = source->QueryInterface(IConnectionPointContainer::kIid, reinterpret_cast<void**>(c.out()));
  if (FAILED(hr)) return hr;
  Ref<IConnectionPoint> p;
  hr = c->FindConnectionPoint(iid, p.out());
  if (FAILED(hr)) return hr;
  return p->Advise(sink, cookie);
}

// iid must be the one used to advise, because each point numbers its own cookies: cookie 1 can
// exist on several points of one source.
PLATFORM_COM_API HRESULT AtlUnadvise(IUnknown* source, REFIID iid, DWORD cookie) {
  if (!source) return E_INVALIDARG;
  Ref<IConnectionPointContainer> c;
  HRESULT hr = source->QueryInterface(IConnectionPointContainer::kIid, reinterpret_cast<void**>(c.out()));
  if (FAILED(hr)) return hr;
  Ref<IConnectionPoint> p;
  hr = c->FindConnectionPoint(iid, p.out());
  if (FAILED(hr)) return hr;
  return p->Unadvise(cookie);
}

namespace platform::com {

namespace {

// Reference rules for enumerated connections. A plain struct copy adds no reference on pUnk, so
// Copy adds one for the receiver to release.
struct ConnectionTraits {
  static void Hold(CONNECTDATA& c) { c.pUnk->AddRef(); }
  static void Drop(CONNECTDATA& c) { c.pUnk->Release(); }
  static CONNECTDATA Copy(const CONNECTDATA& c) {
    c.pUnk->AddRef();
    return c;
  }
};
// The same rules for bare pointers. Elements must not be null, since the methods call through them
// untested.
struct PointTraits {
  static void Hold(IConnectionPoint* p) { p->AddRef(); }
  static void Drop(IConnectionPoint* p) { p->Release(); }
  static IConnectionPoint* Copy(IConnectionPoint* p) {
    p->AddRef();
    return p;
  }
};

// One connection point of a container. AddRef and Release go to the container, so a client holding
// the point keeps the container alive, and the point is never deleted by its own count.
class PointImpl final : public ConnectionPoint, public IConnectionPoint {
 public:
  PointImpl(IConnectionPointContainer* container, REFIID iid) : container_(container), iid_(iid) {}
  ~PointImpl() override { UnadviseAll(); }

  // IConnectionPoint: its count is the container's.
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // IUnknown is answered with the point, not the container, so the point has its own identity
    // although it shares the count.
    if (iid == IID_IUnknown || iid == IConnectionPoint::kIid) {
      *ppv = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return container_->AddRef(); }
  ULONG Release() override { return container_->Release(); }
  HRESULT GetConnectionInterface(IID* iid) override {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
  }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override {
    if (!out) return E_POINTER;
    container_->AddRef();
    *out = container_;
    return S_OK;
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    IUnknown* held = nullptr;
    // Asks for the point's own interface first, then for IDispatch, so a sink that only knows
    // IDispatch can connect too. The successful query's reference stays in sinks_ until the sink
    // is unadvised.
    if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(&held))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&held))))
      return CONNECT_E_CANNOTCONNECT;
    // Locked only now, so that the sink's QueryInterface runs outside the mutex.
    std::lock_guard lock(mu_);
    *cookie = next_++;
    sinks_.push_back({held, *cookie});
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    IUnknown* drop = nullptr;
    {
      std::lock_guard lock(mu_);
      for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
        if (it->dwCookie == cookie) {
          drop = it->pUnk;
          sinks_.erase(it);
          break;
        }
    }
    // An unknown cookie ends here, including one that was already unadvised.
    if (!drop) return CONNECT_E_NOCONNECTION;
    // Released after the lock has ended: this may destroy the sink, whose destructor may call back
    // into the point, and the mutex is not recursive.
    drop->Release();
    return S_OK;
  }
  HRESULT EnumConnections(IEnumConnections** out) override {
    if (!out) return E_POINTER;
    std::vector<CONNECTDATA> snapshot;
    {
      std::lock_guard lock(mu_);
      snapshot = sinks_;
    }
    *out = new internal::Enumerator<IEnumConnections, CONNECTDATA, ConnectionTraits>(std::move(snapshot));
    (*out)->AddRef();
    return S_OK;
  }

  // ConnectionPoint.
  IConnectionPoint* Point() override {
    AddRef();
    return this;
  }
  std::vector<IUnknown*> Sinks() override {
    std::lock_guard lock(mu_);
    std::vector<IUnknown*> out;
    for (auto& s : sinks_) {
      // The added reference keeps the sink alive even if it is unadvised after the lock ends. The
      // caller must release each returned pointer.
      s.pUnk->AddRef();
      out.push_back(s.pUnk);
    }
    return out;
  }
  std::size_t SinkCount() override {
    std::lock_guard lock(mu_);
    return sinks_.size();
  }
  HRESULT Fire(DISPID id, const VARIANT* args, UINT count) override {
    // Fire works on its own counted list, because handlers may change sinks_ during the calls.
    // Sinks without IDispatch are left out, and a sink advised during the event is not called for
    // it.
    std::vector<std::pair<DWORD, IDispatch*>> targets;
    {
      std::lock_guard lock(mu_);
      for (auto& s : sinks_) {
        IDispatch* d = nullptr;
        if (SUCCEEDED(s.pUnk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
          targets.emplace_back(s.dwCookie, d);
      }
    }
    if (targets.empty()) return S_OK;
    // The source stays alive while its event runs, even when a sink lets it go. The point itself
    // lives as long as the source does.
    container_->AddRef();
    HRESULT first = S_OK;
    for (auto& [cookie, d] : targets) {
      bool advised = false;
      {
        std::lock_guard lock(mu_);
        // Looks the cookie up again before each call. With sinks 1, 2 and 3, if the handler of 1
        // unadvises 2, then only 3 is still called.
        for (auto& s : sinks_) advised = advised || s.dwCookie == cookie;
      }
      if (advised) {
        const HRESULT hr = InvokeByDispid(d, id, DISPATCH_METHOD, args, count, nullptr);
        // A failure does not stop the loop, and the first one is returned: S_OK, E_FAIL, E_POINTER
        // gives E_FAIL.
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
      }
      // Balances the reference from QueryInterface, also for a sink that was skipped.
      d->Release();
    }
    // This may destroy the container and this point with it, so no member may be used after it.
    container_->Release();
    return first;
  }
  void UnadviseAll() override {
    std::vector<CONNECTDATA> drop;
    {
      std::lock_guard lock(mu_);
      // Empties the list under the lock and releases the sinks outside it, for the same reason as
      // in Unadvise.
      drop.swap(sinks_);
    }
    for (auto& s : drop) s.pUnk->Release();
  }

 private:
  // Borrowed, with no reference taken: a counted pointer would make a container that owns its
  // points keep itself alive.
  IConnectionPointContainer* container_;
  IID iid_;
  std::mutex mu_;
  // Starts at 1, since Advise reports 0 when it fails to connect. An unadvised number is not given
  // to the next sink.
  DWORD next_ = 1;
  std::vector<CONNECTDATA> sinks_;
};

}  // namespace

HRESULT CreateConnectionPointEnum(const std::vector<IConnectionPoint*>& points, IEnumConnectionPoints** out) {
  if (!out) return E_POINTER;
  *out = new internal::Enumerator<IEnumConnectionPoints, IConnectionPoint*, PointTraits>(points);
  (*out)->AddRef();
  return S_OK;
}

std::shared_ptr<ConnectionPoint> ConnectionPoint::Create(IConnectionPointContainer* container, REFIID iid) {
  // The shared_ptr alone decides when the point is destroyed; COM references count on the
  // container instead.
  return std::make_shared<PointImpl>(container, iid);
}

// ---- EventSink ----

struct EventSink::Impl final : IDispatch {
  // The initial 1 is the EventSink's own reference. A source that still holds one can keep the
  // Impl alive after the EventSink is gone.
  std::atomic<long> ref{1};
  std::mutex mu;
  // Shared, so that Invoke can keep a handler alive after unlocking even if On replaces it or the
  // destructor clears the map.
  std::map<DISPID, std::shared_ptr<Handler>> handlers;
  std::shared_ptr<std::function<void(DISPID, const std::vector<VARIANT>&)>> any;
  // A counted reference, non-null only while advised; iid and cookie are what Unadvise needs to
  // find the connection again.
  IUnknown* source = nullptr;
  IID iid{};
  DWORD cookie = 0;

  Impl() { CountObject(+1); }
  ~Impl() { CountObject(-1); }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // A connection point asks its sink for the event interface, so that iid is answered with the
    // IDispatch pointer. The GuidIsNull test keeps an iid that is not set yet from matching.
    if (riid == IID_IUnknown || riid == IID_IDispatch || (riid == iid && !GuidIsNull(iid))) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++ref); }
  ULONG Release() override {
    // The count is kept in a local because ref is gone after the delete.
    const long r = --ref;
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }
  HRESULT GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
    for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (result) VariantInit(result);
    std::shared_ptr<Handler> h;
    std::shared_ptr<std::function<void(DISPID, const std::vector<VARIANT>&)>> other;
    {
      std::lock_guard lock(mu);
      auto it = handlers.find(id);
      if (it != handlers.end()) h = it->second;
      other = any;
    }
    // An event nobody handles is a success, so the source sees no error. An empty Handler counts
    // as none and lets the OnAny handler take the event.
    if ((!h || !*h) && (!other || !*other)) return S_OK;
    std::vector<VARIANT> args;
    if (params) {
      // DISPPARAMS holds the arguments last to first, with named ones at the front. With cArgs 3
      // and cNamedArgs 1 this reads rgvarg[2], then rgvarg[1], and leaves out the named rgvarg[0].
      // The copies are bitwise, so their contents still belong to the caller and a handler must
      // not clear them.
      for (UINT i = params->cArgs; i > params->cNamedArgs; --i) args.push_back(params->rgvarg[i - 1]);
    }
    AddRef();  // the handler may destroy the EventSink that owns us
    // An exception ends the handler, never the program: it becomes a level-1 log line.
    try {
      if (h && *h) {
        (*h)(args);
      } else {
        (*other)(id, args);
      }
    } catch (...) {
      CurrentExceptionResult("event", id, nullptr);
    }
    // May delete this object, so only a constant is returned after it.
    Release();
    return S_OK;
  }
};

EventSink::EventSink() : impl_(new Impl()) {}
EventSink::~EventSink() {
  // Disconnects before the handlers go. The Impl may live on in another holder's hands, but events
  // that arrive then find no handler and return S_OK.
  Unadvise();
  {
    std::lock_guard lock(impl_->mu);
    impl_->handlers.clear();
    impl_->any.reset();
  }
  impl_->Release();
}
void EventSink::On(DISPID id, Handler handler) {
  std::lock_guard lock(impl_->mu);
  // Replaces an earlier handler for the same id; a call already running keeps the old one.
  impl_->handlers[id] = std::make_shared<Handler>(std::move(handler));
}
void EventSink::OnAny(std::function<void(DISPID, const std::vector<VARIANT>&)> handler) {
  std::lock_guard lock(impl_->mu);
  // Called only for events that have no usable handler of their own.
  impl_->any = std::make_shared<std::function<void(DISPID, const std::vector<VARIANT>&)>>(std::move(handler));
}
HRESULT EventSink::Advise(IUnknown* source, REFIID iid) {
  if (!source) return E_POINTER;
  // A sink serves one source at a time, so the earlier connection is ended even if the new one
  // then fails.
  Unadvise();
  // Must be set before AtlAdvise, during which the source asks the sink for this very iid.
  impl_->iid = iid;
  DWORD cookie = 0;
  const HRESULT hr = AtlAdvise(source, static_cast<IDispatch*>(impl_), iid, &cookie);
  if (FAILED(hr)) return hr;
  source->AddRef();
  // Recorded only after success, so after a failed Advise there is nothing for Unadvise to undo.
  impl_->source = source;
  impl_->cookie = cookie;
  return S_OK;
}
HRESULT EventSink::Unadvise() {
  // Taken out first, so a repeated or nested call finds null and returns S_FALSE.
  IUnknown* src = std::exchange(impl_->source, nullptr);
  if (!src) return S_FALSE;
  const HRESULT hr = AtlUnadvise(src, impl_->iid, impl_->cookie);
  impl_->cookie = 0;
  // The source is released even when AtlUnadvise failed, and only after that call has finished
  // using it.
  src->Release();
  return hr;
}
// No reference is added: a caller that keeps the pointer beyond the EventSink's life must add its
// own.
IDispatch* EventSink::Dispatch() { return impl_; }

}  // namespace platform::com
