// The calculation monitor's sink as it leaves its panel: a COM proxy that carries the monitor's
// calls (from any thread) to the apartment that made it, and the handle the panel host exposes
// for it.
#pragma once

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
