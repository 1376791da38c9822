// The leak-tracking panel's toolbar: find and stop, then the host's lids and geometry check,
// beside the close, maximise and help buttons, with an enabled state per command that the frame
// sets as faces are picked and a search runs.
#pragma once

#include <string>

#include "common/services/panel_helpers.h"
#include "panels/host/mv_toolbar.h"

namespace leak_tracking_panel {

/// The panel's commands.
enum LeakCommand : int {
  kCmdFind = 13604,
  kCmdStop = 5093,
  kCmdLids = 5506,
  kCmdCheckGeometry = 5507,
  kCmdMaximize = 5090,
  kCmdClose = 5091,
  kCmdHelp = 5132,
};

/// The panel's texts by module string id; empty for an id it does not use.
std::wstring Text(int id);

class CLeakTrackingToolBar : public CMVToolBarEx {
 public:
  CLeakTrackingToolBar();
  ~CLeakTrackingToolBar() override;
  void AddSystemButtons() override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void InitButtons(const bool& withSystemButtons) override;
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void SetCommandEnabled(int id, bool enabled) { states_.SetCommandEnabled(id, enabled); }
  /// The update rule's answer: the stored flag (a command never stored is enabled, as the
  /// outer frame enabled it), and for lids and check geometry no host window in the way.
  bool IsCommandEnabled(int id) const;

 private:
  // A command never stored is disabled.
  services::CommandStateMap states_{false};
};

}  // namespace leak_tracking_panel
