// The solver monitor of one project: its main frame with the menu and the command bar, the
// views it opens on demand, and the goals plots, all kept bound to the monitor of the project's
// current run. At most one per project; it lives exactly as long as its main frame is open.
#pragma once

#include <memory>
#include <vector>

#include "monitor/panelor/goals_models.h"
#include "monitor/panelor/pages.h"
#include "platform/core/core_interfaces.h"
#include "platform/core/project_agent.h"

namespace Panelor {

class MonitorMainCmdBar;
class MonitorGoalsPlotView;
class MonitorGoalTableView;
class MonitorLogView;
class MonitorRefinementTable;
class MonitorInfoView;
class MonitorMinMaxView;
class GoalsSelectionDialog;

class iQarnMonitorDlg : public std::enable_shared_from_this<iQarnMonitorDlg> {
 public:
  iQarnMonitorDlg(std::shared_ptr<platform::core::IZNQGUIProject> project,
                  std::shared_ptr<platform::core::IProjectCalculationAgent> agent,
                  std::shared_ptr<fast_sim::IMonitor> monitor, std::shared_ptr<ui_widgets::IGUIMainFrame> frame);
  ~iQarnMonitorDlg();

  bool Initialize();
  void RefreshMonitor();
  void BuildMenu();
  void Close();
  void OnMainFrameClosed();
  void OnSolverStateChanged(IZNQSolver::State state);
  void ShowConsole(bool show);
  void ToggleGoalsTable(bool);
  void ToggleLog(bool);
  void ToggleRefinementTable(bool);
  void ShowInfo(bool show);
  void ShowMinMaxTable(bool show);
  /// Opens the goals selection dialog for a plot (null: for a new plot).
  void SelectGoals(MonitorGoalsPlotView* plot);
  void AddGoalsPlot(const znq_shared_array<CZNQString>& ids);

  const std::shared_ptr<platform::core::IZNQGUIProject>& project() const { return project_; }
  const std::shared_ptr<platform::core::IProjectCalculationAgent>& agent() const { return agent_; }
  const std::shared_ptr<fast_sim::IMonitor>& monitor() const { return monitor_; }
  const std::shared_ptr<MonitorGoalsModel>& goals_model() const { return goals_model_; }
  const std::shared_ptr<ui_widgets::IGUIMainFrame>& frame() const { return frame_; }
  const std::shared_ptr<MonitorMainCmdBar>& command_bar() const { return command_bar_; }
  const std::vector<std::shared_ptr<MonitorGoalsPlotView>>& plots() const { return plots_; }
  const std::shared_ptr<ui_widgets::IGUIMenuBar>& menu_bar() const { return menu_bar_; }
  bool ConsoleShown() const { return !console_.expired(); }
  std::shared_ptr<MonitorConsoleView> console() const { return console_.lock(); }
  std::shared_ptr<MonitorGoalTableView> goal_table() const { return goal_table_.lock(); }
  std::shared_ptr<MonitorLogView> log() const { return log_.lock(); }
  std::shared_ptr<MonitorRefinementTable> refinement() const { return refinement_.lock(); }
  std::shared_ptr<MonitorInfoView> info() const { return info_.lock(); }
  std::shared_ptr<MonitorMinMaxView> minmax() const { return minmax_.lock(); }

 private:
  /// Opens a view in a new dock panel titled with a resource text.
  template <class View, class Attach>
  std::shared_ptr<View> OpenView(int title, Attach attach);
  template <class View>
  static void CloseView(std::weak_ptr<View>& view);
  void OnGoalsSelected(GoalsSelectionDialog& dialog, MonitorGoalsPlotView* plot);

  std::shared_ptr<platform::core::IZNQGUIProject> project_;
  std::shared_ptr<platform::core::IProjectCalculationAgent> agent_;
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  std::shared_ptr<ui_widgets::IGUIMainFrame> frame_;
  std::shared_ptr<ui_widgets::IGUIMenuBar> menu_bar_;
  std::shared_ptr<MonitorMainCmdBar> command_bar_;
  std::vector<std::shared_ptr<MonitorGoalsPlotView>> plots_;
  std::weak_ptr<MonitorConsoleView> console_;
  std::weak_ptr<MonitorGoalTableView> goal_table_;
  std::weak_ptr<MonitorLogView> log_;
  std::weak_ptr<MonitorRefinementTable> refinement_;
  std::weak_ptr<MonitorInfoView> info_;
  std::weak_ptr<MonitorMinMaxView> minmax_;
  std::shared_ptr<MonitorGoalsModel> goals_model_;
  Connections frame_connections_;
  Connections menu_connections_;
  ConnectionHandle state_connection_;
  std::shared_ptr<iQarnMonitorDlg> self_;
  /// Set while ShowConsole runs: its write of "consoleDisplay" comes back as a change of the
  /// bar's model, which must not switch the console again.
  bool in_show_console_ = false;
};

/// The live monitor of a project; null when there is none.
std::shared_ptr<iQarnMonitorDlg> FindMonitorDialog(const platform::core::IZNQGUIProject* project);
/// How many projects the process keeps a monitor entry for, live or closed since the last
/// monitor was opened.
std::size_t MonitorEntryCount();

}  // namespace Panelor
