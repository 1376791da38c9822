// The solver monitor's views: the command bar and the goals plots (single-page views built
// from JSON models), the goals selection dialog, and the property-manager views (goal table,
// information, log, minimum/maximum with its parameter selection, refinement table).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "monitor/panelor/goals_models.h"
#include "monitor/panelor/pages.h"
#include "platform/core/core_interfaces.h"
#include "platform/core/project_agent.h"

namespace Panelor {

class iQarnMonitorDlg;

/// The strip with the calculation's state, progress, status and the monitor's commands
/// (model "MonitorTopBar").
class MonitorMainCmdBar : public SinglePageView {
 public:
  static std::shared_ptr<MonitorMainCmdBar> Create(const std::shared_ptr<IParentWindow>& parent,
                                                   iQarnMonitorDlg* dialog);
  bool BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) override;
  void SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor);
  void OnSolverStateChanged(IZNQSolver::State state);
  void UpdateProgress();
  void UpdateSubProgress();
  void UpdateStatusString();
  void OnUiModelChanged(const Json& change);
  void OnPlay();
  void OnPause();
  void OnStop();
  static const char* StateText(IZNQSolver::State state);

 private:
  void Set(const char* key, const Json& value);
  std::shared_ptr<platform::core::IProjectCalculationAgent> agent_;
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  iQarnMonitorDlg* dialog_ = nullptr;
  ConnectionHandle state_connection_;
  Connections monitor_connections_;
};

/// One goals plot (model "MonitorGoalsPlotView").
class MonitorGoalsPlotView : public SinglePageView {
 public:
  static std::shared_ptr<MonitorGoalsPlotView> Create(const std::shared_ptr<IParentWindow>& parent,
                                                      iQarnMonitorDlg* dialog);
  bool BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) override;
  void SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor);
  void SetGoals(const znq_shared_array<CZNQString>& ids);
  Json MakeUiModel() const;
  Json MakeAbscissaNames() const;
  Json MakeAnalysisInterval() const;
  void UpdateChartXRange();
  void OnUiModelChanged(const Json& change);
  void OnMonitorUpdated();
  void OnChangeAnalysisInterval(const Json& arguments);

  const std::shared_ptr<MonitorGoalsViewModel>& goals() const { return ui_goals_; }
  int abscissa() const { return abscissa_; }

 private:
  std::shared_ptr<platform::core::IZNQGUIProject> project_;
  std::shared_ptr<platform::core::IProjectCalculationAgent> agent_;
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  iQarnMonitorDlg* dialog_ = nullptr;
  Connections monitor_connections_;
  std::shared_ptr<MonitorGoalsViewModel> ui_goals_ = std::make_shared<MonitorGoalsViewModel>();
  int abscissa_ = 1;
};

/// The dialog that chooses the goals of a plot (model "GoalsSelectionDialog"); owns itself
/// from a successful Show until its window closes.
class GoalsSelectionDialog {
 public:
  bool Show(const znq_shared_array<CZNQString>& ids, const znq_shared_array<CZNQString>& preselected,
            const std::shared_ptr<ui_widgets::IListModel>& goals);
  void OnAccept();
  void OnClosed();
  std::function<void()> accept;
  const std::shared_ptr<MonitorGoalsSelectionModel>& selection() const { return selection_; }
  const std::shared_ptr<ui_widgets::IPageWidget>& widget() const { return widget_; }
  const std::shared_ptr<IParentWindow>& window() const { return dialog_view_; }

 private:
  std::shared_ptr<IParentWindow> dialog_view_;
  std::shared_ptr<ui_widgets::IPageWidget> widget_;
  std::shared_ptr<ui_widgets::IGUIWidgetView> view_;
  std::shared_ptr<ui_widgets::IListModel> goals_;
  std::shared_ptr<MonitorGoalsSelectionModel> selection_;
  Connections connections_;
  std::shared_ptr<GoalsSelectionDialog> self_;
};

/// One row per goal: value, progress, status and five further values.
class MonitorGoalTableView : public PMDialog {
 public:
  void SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor);
  bool BuildPage() override;
  void Rebuild();
  void RefreshValues();
  /// The progress cell of a progress code (n: the sample's iteration).
  static std::wstring ProgressText(int code, int iteration);
  static std::wstring StatusText(int status);
  const std::shared_ptr<IZNQPropertyManagerPageTable>& table() const { return table_; }

 private:
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  Connections monitor_connections_;
  std::vector<CZNQString> ids_;
  std::shared_ptr<IZNQPropertyManagerPageTable> table_;
};

/// The solver's messages: kind, number, text.
class MonitorLogView : public PMDialog {
 public:
  void SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor);
  bool BuildPage() override;
  void Rebuild();
  void AppendMessage(const fast_sim::LogMessage& message);
  const std::shared_ptr<IZNQPropertyManagerPageTable>& table() const { return table_; }

 private:
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  Connections monitor_connections_;
  std::shared_ptr<IZNQPropertyManagerPageTable> table_;
};

/// What the monitor knows of the calculation: named quantities, and the notices by group.
class MonitorInfoView : public PMDialog {
 public:
  void SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor,
                  const std::shared_ptr<platform::core::IZNQGUIProject>& project);
  bool BuildPage() override;
  void RebuildInfo();
  void UpdateInfoItem(fast_sim::InfoIDs id);
  void OnInfoItemChanged(fast_sim::InfoIDs id);
  void RebuildNotices();
  const std::shared_ptr<IZNQPropertyManagerPageTable>& info_table() const { return info_; }
  const std::shared_ptr<IZNQPropertyManagerPageTable>& notice_table() const { return notices_; }

 private:
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  std::shared_ptr<platform::core::IZNQGUIProject> project_;
  Connections monitor_connections_;
  std::shared_ptr<IZNQPropertyManagerPageTable> info_;
  std::unordered_map<fast_sim::InfoIDs, int> rows_;
  std::shared_ptr<IZNQPropertyManagerPageTable> notices_;
  int last57_ = 0;
};

/// The refinements so far in a list; the selected one's counts in a table.
class MonitorRefinementTable : public PMDialog {
 public:
  void SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor,
                  const std::shared_ptr<platform::core::IZNQGUIProject>& project);
  bool BuildPage() override;
  void Rebuild();
  void AppendRefinement(const fast_sim::RefinementElement& record);
  void ShowSelected();
  int OnPageEvent(int, int) override {
    ShowSelected();
    return 0;
  }
  const std::shared_ptr<IZNQPropertyManagerPageTable>& table() const { return table_; }
  const std::shared_ptr<IZNQPropertyManagerPageListbox>& list() const { return list_; }

 private:
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  std::shared_ptr<platform::core::IZNQGUIProject> project_;
  Connections monitor_connections_;
  std::shared_ptr<IZNQPropertyManagerPageListbox> list_;
  std::shared_ptr<IZNQPropertyManagerPageTable> table_;
};

class MonitorSelectMinMaxParametersDialog;

/// The smallest and largest value of each selected watched parameter.
class MonitorMinMaxView : public PMDialog {
 public:
  void SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor,
                  const std::shared_ptr<platform::core::IZNQCalculationCommands>& control,
                  const std::shared_ptr<IZNQUIUnitsConverter>& units);
  bool BuildPage() override;
  void Rebuild();
  void RefreshValues();
  void OnMinMaxChanged();
  void OpenParameterSelection();
  const std::shared_ptr<IZNQPropertyManagerPageTable>& table() const { return table_; }
  std::shared_ptr<MonitorSelectMinMaxParametersDialog> selection() const { return selection_.lock(); }

 private:
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  Connections monitor_connections_;
  std::shared_ptr<platform::core::IZNQCalculationCommands> control_;
  std::shared_ptr<IZNQPropertyManagerPageTable> table_;
  std::vector<int> shown_;
  std::vector<bool> flags_;
  std::weak_ptr<MonitorSelectMinMaxParametersDialog> selection_;
};

/// Check marks for the watched parameters; OK writes them back to the list.
class MonitorSelectMinMaxParametersDialog : public PMDialog {
 public:
  bool BuildPage() override;
  void SetParameters(const std::shared_ptr<fast_sim::IMinMaxList>& list, const std::vector<bool>& flags);
  int OnButton(int id) override;
  const std::shared_ptr<IZNQPropertyManagerPageTable>& table() const { return table_; }
  /// Runs after OK wrote the marks (the view rebuilds its rows).
  std::function<void()> on_accepted;

 private:
  std::shared_ptr<IZNQPropertyManagerPageTable> table_;
  std::shared_ptr<fast_sim::IMinMaxList> list_;
};

/// Digits grouped by three with "," (a minus sign in front).
std::wstring GroupDigits(long long value);
/// "h : m : s" of whole seconds, each part truncated toward zero.
std::wstring DurationText(double seconds);

}  // namespace Panelor
