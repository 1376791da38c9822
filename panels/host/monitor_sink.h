// The calculation monitor's COM sink: the calls of a running calculation's monitor reach a
// monitor client (a panel frame) on the main thread. Every monitor panel builds its sink here.
#pragma once

#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "panels/host/monitor_client.h"
#include "platform/com/atl.h"
#include "platform/host/qj_monitor.h"
#include "platform/znq/znq_unknown.h"

/// The running product's side of attaching: the monitor of the calculation of that name, given
/// the value and pointer the calculation monitor passed and the wrapped sink that will hear it;
/// empty when there is no such calculation.
using MonitorConnector = std::function<boost::shared_ptr<IZNQCalculationMonitor>(
    const std::string& name, int value, void* pointer, IQjMonitor* sink)>;
/// Installs the product's connector (empty: none) and returns the previous one.
MonitorConnector SetMonitorConnector(MonitorConnector connector);

/// The monitor's type library (version 4.0), registered by the product, not carried here.
inline constexpr GUID kQjMonitorLibId{0x5A1C3E27, 0x41B8, 0x4C0D, {0x9E, 0x61, 0x2B, 0x7F, 0x30, 0xD4, 0x8A, 0x15}};

class CMonitor : public CComObjectRootEx<CComSingleThreadModel>, public IQjMonitor {
 public:
  BEGIN_COM_MAP(CMonitor)
  COM_INTERFACE_ENTRY(IQjMonitor)
  COM_INTERFACE_ENTRY2(IDispatch, IQjMonitor)
  END_COM_MAP()
  /// A new sink of the client (reference count 0), forgetting it when the client goes.
  static CComObject<CMonitor>* CreateInstance(CMonitorClient* client);
  /// The sink wrapped so that calls from the monitor's threads run on the calling thread's
  /// apartment (the UI thread); the caller owns the reference.
  static IQjMonitor* CreateProxy(IQjMonitor* sink);
  void OnClientDestroyed();
  CMonitorClient* Client() const { return client_; }

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                 UINT* argErr) override;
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
  HRESULT OnInfoText(int id, BSTR text) override;
  HRESULT OnInfoInt(int id, int value) override;
  HRESULT OnInfoDouble(int id, double value) override;
  HRESULT OnLogMessage(int message, VARIANT_BOOL withTime, int reserved) override;
  HRESULT RequestClose(int reason) override;
  HRESULT Attach(BSTR name, int value, void* pointer, VARIANT_BOOL* attached) override;
  HRESULT AskDiskSpace(BSTR first, BSTR second, double bytes, short* cancel) override;
  HRESULT AskRetry(BSTR subject, short* cancel) override;
  HRESULT OnLogMessageAt(int message, VARIANT_BOOL withTime, std::uint64_t time, int number) override;

 private:
  CMonitorClient* client_ = nullptr;
  boost::signals2::scoped_connection subscription_;
};


/// The monitor proxy a monitor panel exposes: a new sink of the client (CMonitor) that the
/// platform client library turns into a proxy for IQjMonitor. Empty when no proxy is made;
/// boost::bad_any_cast when the library's proxy is not a shared IZNQUnknown.
boost::shared_ptr<IZNQUnknown> CreateMonitorProxy(CMonitorClient* client);
