// The tracer-monitor panel: a running tracer study's information table and solver log, fed by
// the calculation monitor through the sink CMonitor, with stop and close commands that talk back
// to the calculation.
#pragma once

#include <array>
#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "panels/host/grid_frames.h"
#include "panels/host/monitor_client.h"
#include "panels/host/monitor_sink.h"
#include "panels/host/mv_toolbar.h"
#include "platform/host/monitor_proxy.h"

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

class CTracerMonitorToolBar;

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

  /// The panel's toolbar, once the frame found it.
  CTracerMonitorToolBar* Toolbar() const { return toolbar_; }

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
};
