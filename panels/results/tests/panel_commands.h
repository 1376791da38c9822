// A results panel's commands as the panel host routes them, for the panels' UI tests: what the
// outer frame's update leaves of a command (enabled, checked), and a command sent as the host's
// menus send it, without a button.
#pragma once

#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "platform/mfc/cmdtarget.h"
#include "platform/uitest/uitest.h"

namespace results_test {

/// A command's user interface as an update leaves it: enabled unless the update greys it, and
/// checked -1 unless the update sets a check.
class RecordingCmdUI : public mfc::CCmdUI {
 public:
  explicit RecordingCmdUI(UINT id, bool menu = false) {
    m_nID = id;
    if (menu) m_pMenu = reinterpret_cast<HMENU>(1);
  }
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int check) override { checked = check; }
  bool enabled = true;
  int checked = -1;
};

/// The command's user interface once the panel's frame has updated it (as a menu item's with
/// menu set).
inline RecordingCmdUI CommandState(CTabrixCtrl* control, int id, bool menu = false) {
  RecordingCmdUI ui(static_cast<UINT>(id), menu);
  control->Frame()->OnCmdMsg(static_cast<UINT>(id), mfc::CN_UPDATE_COMMAND_UI, &ui, nullptr);
  return ui;
}

inline bool CommandEnabled(CTabrixCtrl* control, int id) { return CommandState(control, id).enabled; }

/// The command routed to the panel, which becomes the current table. Nothing is pumped, so that a
/// test may route it from inside a running job.
inline void RouteCommand(CTabrixCtrl* control, int id) {
  tabrix::CurrentTable() = control->Frame();
  control->Frame()->OnCmdMsg(static_cast<UINT>(id), mfc::CN_COMMAND, nullptr, nullptr);
}

/// The command routed to the panel and the messages it leaves handled.
inline void SendCommand(CTabrixCtrl* control, int id) {
  RouteCommand(control, id);
  ui::test::Pump();
}

}  // namespace results_test
