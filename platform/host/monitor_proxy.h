// The calculation monitor's sink as it leaves its panel: a COM proxy that carries the monitor's
// calls (from any thread) to the apartment that made it, and the handle the panel host exposes
// for it.
#pragma once

#include <functional>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/host/qj_monitor.h"
#include "platform/znq/znq_unknown.h"

/// What a monitor panel hands its host: the monitor's sink, wrapped for the UI thread. The host
/// passes GetMonitor to the calculation monitor; the sink lives while either holds it.
class IZNQMonitorSink : public virtual IZNQUnknown {
 public:
  virtual IQjMonitor* GetMonitor() = 0;
};
/// Holds one reference to the wrapped sink.
boost::shared_ptr<IZNQMonitorSink> MakeMonitorSinkHandle(IQjMonitor* wrapped);

/// The sink wrapped so that calls from the monitor's threads run in the calling thread's
/// apartment (the UI thread); the caller owns the reference. Null for a null sink.
IQjMonitor* CreateQjMonitorProxy(IQjMonitor* sink);

// The platform client library: the product's proxies of COM sinks.
namespace TEQPlatformClientInterfacesImpl {
/// The proxy of a COM sink for one interface: a boost::any holding a
/// boost::shared_ptr<IZNQUnknown> to the proxy object (for IQjMonitor::kIid an IZNQMonitorSink
/// whose GetMonitor is the sink wrapped for the calling apartment). Empty when the sink does not
/// answer the interface or the library has no proxy for it.
boost::any CreateProxyObject(IUnknown* sink, const IID& iid);
/// Replaces the library's proxy maker (empty: the built-in one) and returns the previous one.
using ProxyObjectMaker = std::function<boost::any(IUnknown* sink, const IID& iid)>;
ProxyObjectMaker SetProxyObjectMaker(ProxyObjectMaker maker);
}  // namespace TEQPlatformClientInterfacesImpl
