// The tracer-monitor panel: a running tracer study's information table and solver log, fed by
// the calculation monitor through the sink CMonitor, with stop and close commands that talk back
// to the calculation. The sink also serves other monitor clients (the reduced-order model's
// export panel).
#pragma once

#include <array>
#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "panels/host/grid_frames.h"
#include "panels/host/monitor_client.h"
#include "panels/host/mv_toolbar.h"
#include "platform/com/atl.h"
#include "platform/host/qj_monitor.h"

/// The running product's side of attaching: the monitor of the calculation of that name, given
/// the value and pointer the calculation monitor passed and the wrapped sink that will hear it;
/// empty when there is no such calculation.
using MonitorConnector = std::function<boost::shared_ptr<IZNQCalculationMonitor>(
    const std::string& name, int value, void* pointer, IQjMonitor* sink)>;
/// Installs the product's connector (empty: none) and returns the previous one.
MonitorConnector SetMonitorConnector(MonitorConnector connector);

// The tracer monitor's own text tables (the ROM panels keep theirs under the same names).
namespace results_panel {
/// The text of a calculation-monitor status code; empty for an unknown code.
CZNQString GetMonitorStatusText(int status);
/// The text of a solver log message; empty for an unknown id.
CZNQString GetMonitorLogMessageText(int message);
}  // namespace results_panel
/// The log's time text of a time (local time), "%H:%M:%S , %b %d"; empty when it cannot be made.
std::wstring FormatLogTime(std::int64_t secondsSinceEpoch);
/// The last part of a path, as a path library reads it: the text after the last separator, "."
/// after a final separator that is not the root, the separator of a bare root, a drive as it is.
std::wstring PathFileName(const std::wstring& path);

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

class CTracerMonitorToolBar;

/// What the tracer panel hands its host: the monitor's sink, wrapped for the UI thread. The
/// host passes GetMonitor to the calculation monitor; the sink lives while either holds it.
class IZNQMonitorSink : public virtual IZNQUnknown {
 public:
  virtual IQjMonitor* GetMonitor() = 0;
};
/// Holds one reference to the wrapped sink.
boost::shared_ptr<IZNQMonitorSink> MakeMonitorSinkHandle(IQjMonitor* wrapped);

class CTracerMonitorFrame : public CMV2ParametrizedGridFrame<CMVFlexGrid>, public CMonitorClient {
 public:
  /// The information lines, in row order.
  static constexpr std::array<int, 8> kLines{5096, 5097, 5098, 5099, 5100, 5101, 5102, 5103};
  CTracerMonitorFrame();
  ~CTracerMonitorFrame() override;
  /// Rebuilds both grids (the log is emptied).
  void UpdateContent() override;
  bool CanCopy() override { return false; }
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;

  void OnCloseConfirmed() override { ClosePanel(); }
  void OnMonitorEvent(InfoIDs id, int value) override;
  void OnInfoText(InfoIDs id, const CZNQString& text) override;
  /// A log message (with the current time when flag is set).
  void OnInfoFlag(InfoIDs message, bool withTime) override;
  void OnSolverLogMessage(ZNQSlvLogMsgs message, bool withTime, unsigned long long time, int number) override;
  void OnInfoValue(InfoIDs id, double value) override;

  /// The row of an information line (0: the line does not exist).
  int LineRow(int line) const;
  CMVFlexGrid& InfoGrid() { return leftGrid; }
  CMVFlexGrid& LogGrid() { return right; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void WriteLine(int line, const std::wstring& text);
  void AddLogRow(const std::wstring& text);
  std::array<int, 8> rows_{};
  CTracerMonitorToolBar* toolbar_ = nullptr;
};

class CTracerMonitorToolBar : public CMVToolBarEx {
 public:
  CTracerMonitorToolBar() : CMVToolBarEx(23) {}
  void InitButtons(const bool& withSystemButtons) override;
  /// The progress control's second position (0..1).
  double secondaryPosition = 0;
};
