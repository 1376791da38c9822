// The ROM export panel: the export's settings summary, the status grid (five fixed rows) and the
// log grid, over the product core's export manager; its toolbar holds the model kind and time
// mode menus, run and stop, the export name and the folder commands. A run reports through a
// calculation monitor whose events fill the grids and the progress.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "panels/host/grid_frames.h"
#include "panels/host/monitor_client.h"
#include "panels/host/mv_frame.h"
#include "panels/host/mv_toolbar.h"
#include "platform/host/rom_interfaces.h"
#include "platform/runtime/executor.h"
#include "platform/mfc/ctrls.h"
#include "platform/mfc/splitter.h"

namespace rom_panels {

class CExportROMToolBar;
class RunMonitor;

class CExportROMFrame : public CMVFrame, public CMonitorClient {
 public:
  CExportROMFrame();
  ~CExportROMFrame() override;
  void UpdateContent() override;
  bool CanCopy() override { return true; }
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void OnLayout(bool flag) override;

  // The monitor's events.
  void OnMonitorEvent(InfoIDs info, int value) override;
  void OnMonitorText(int info, const CZNQString& text);
  void OnLogMessage(int code, bool withTime);
  /// A log message stamped with its own time (seconds since the epoch; 0: now).
  void OnLogMessageAt(int code, bool withTime, long long time);
  // The monitor client's slots.
  void OnCloseConfirmed() override;
  void OnInfoText(InfoIDs id, const CZNQString& text) override { OnMonitorText(id, text); }
  void OnInfoFlag(InfoIDs id, bool flag) override { OnLogMessage(id, flag); }
  void OnSolverLogMessage(ZNQSlvLogMsgs message, bool flag, unsigned long long time, int) override {
    OnLogMessageAt(message, flag, static_cast<long long>(time));
  }
  void OnInfoValue(InfoIDs, double) override {}
  /// The run's solver process has started: the stop command can end it.
  void OnSolverProcess(unsigned pid, unsigned long long startTime);
  /// The manager's settings changed: the toolbar and the settings pane follow.
  void OnManagerChanged();
  /// The manager asks for the typed name: the toolbar's name rule; false without a toolbar.
  bool OnNameCheck();
  /// The monitor object handed to a run (and, once, to the panel's creator).
  boost::shared_ptr<IZNQMonitor> CreateMonitorSink();
  /// The proxy of the frame's COM monitor sink, as the factory exposes it (empty: none made);
  /// boost::bad_any_cast when the platform client library's proxy is of another type.
  void GetMonitorProxy(boost::shared_ptr<IZNQUnknown>& proxy);
  /// The output folder in its status row.
  void ShowOutputFolder();
  /// Rows 18324 and 18325 are shown only for a PDoF-ROM.
  void UpdateKindRows();
  const boost::shared_ptr<IZNQExportROMManager>& Manager() const { return m_manager; }
  bool IsRunning() const { return m_running; }
  FlexGrid::IFlexGrid* StatusGrid() const { return m_statusGrid.grid.get(); }
  FlexGrid::IFlexGrid* LogGrid() const { return m_logGrid.grid.get(); }
  int m_rowStatus = 0, m_rowInfo34 = 0, m_rowFolder = 0, m_rowValue60 = 0, m_rowValue61 = 0;
  int m_lastStatus = -1;
  /// The progress shown on the toolbar (first position, 0 to 1).
  double progress = 0;
  /// The second position (the current step's share, 0 to 1).
  double secondaryProgress = 0;
  std::wstring progressText;
  /// The last result the open command showed ("select" or "explore" and the path).
  /// The project changed under the panel: finish the settings (OK) or close, as the user says.
  void OnProjectNotification(const CZNQString&, const CZNQString&);

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void SetStatusValue(int row, const std::wstring& text);
  void ShowSettings();
  /// The settings the pane shows: a line each, or in the short form each caption on a line
  /// above its value.
  std::wstring SettingsText(bool short_form) const;
  /// The captions of the settings, a line each.
  std::wstring SettingsCaptions() const;
  mfc::CSplitterWnd m_splitter;
  CExportROMToolBar* m_toolbar = nullptr;
  mfc::CStatic m_settings;
  CMVFlexGrid m_statusGrid, m_logGrid;
  boost::shared_ptr<IZNQExportROMManager> m_manager;
  std::vector<boost::signals2::scoped_connection> m_connections;
  platform::runtime::ScopedDelayedCall m_redrawCall;
  /// Held while the frame lives: events posted by the export's thread check it first.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  bool m_running = false;
  /// The running export's solver as the monitor client sees it; gone when the run ends.
  boost::shared_ptr<RunMonitor> m_runMonitor;
};

class CExportROMToolBar : public CMVToolBarEx {
 public:
  static constexpr int kKindCommand = 45147, kModeCommand = 61361, kNameBox = 5144;
  /// The narrowest the name box gets before the buttons go behind the overflow button, and the
  /// narrowest it gets at all, where the progress strip would else lose its text.
  static constexpr int kNameBoxMinWidth = 90, kNameBoxLeastWidth = 30;
  CExportROMToolBar() : CMVToolBarEx(31) {}
  ~CExportROMToolBar() override;
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  bool OwnsWindow(const HWND& window) override;
  void AddSystemButtons() override;
  void InitButtons(const bool& withSystemButtons) override;
  void OnDropDown(NMTOOLBARW& notify) override;
  void RepositionControls() override;
  void OnCreated() override;
  void SetNameBoxWidth(int width);

  /// The name box shows the manager's name; then the frame shows the output folder.
  void Refresh();
  /// The name rule: refused names are reported and the box keeps them selected, with focus.
  bool ValidateName();
  void UpdateKindButton();
  void UpdateModeButton();
  void OnNameBoxKillFocus();
  HWND NameBox() const { return m_nameBox.m_hWnd; }
  CExportROMFrame* Frame() const;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  mfc::CEdit m_nameBox;
  int m_nameBoxIndex = -1;
};

/// The kinds' names: 0 "Thermal Netlist", 1 "BCI-ROM", 2 "M-ROM", 3 "PDoF-ROM".
std::wstring RomKindName(int kind);
/// The picture of a kind and of a time mode (null for another value), and the mode's name.
const wchar_t* RomKindBitmap(int kind);
const wchar_t* RomModeBitmap(int mode);
std::wstring RomModeName(int mode);
/// The name box's tooltip of a manager's selection (the label text, a line feed, the path).
std::wstring ExportNameTooltip(IZNQExportROMManager& manager);

void RegisterExportTabrixEntry();
void UnregisterExportTabrixEntry();
inline constexpr int kExportTabrixEntry = 27;

}  // namespace rom_panels
