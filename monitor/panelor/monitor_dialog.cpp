/*
 * Runs the monitor window of a project: its menu, command bar, goal plots and optional views.
 * DisplayMonitorApp registers one dialog per project and initializes it; from then on the dialog
 * keeps itself alive until its frame reports that it has closed. Solver state changes lead to
 * RefreshMonitor, which takes the monitor of the current run and passes it to the goals model, the
 * command bar and the plots. The plots are owned here, whereas the other views are held by weak
 * references, whose expiry is how the dialog knows that a view is closed.
 */
#include "monitor/panelor/monitor_dialog.h"

#include <map>

#include "monitor/panelor/panelor.h"
#include "monitor/panelor/texts.h"
#include "monitor/panelor/views.h"

namespace Panelor {

namespace {

// The references are weak, so registration does not prolong a dialog's life. Expired entries
// remain until DisplayMonitorApp next creates a dialog.
std::map<const platform::core::IZNQGUIProject*, std::weak_ptr<iQarnMonitorDlg>>& Registry() {
  static std::map<const platform::core::IZNQGUIProject*, std::weak_ptr<iQarnMonitorDlg>> registry;
  return registry;
}

// The flag separates a calculation without a run from a run whose monitor is null; the returned
// pointer is null in both cases.
std::shared_ptr<fast_sim::IMonitor> RunMonitor(const std::shared_ptr<platform::core::IZNQCalculationAgent>& calc,
                                               bool& has_run) {
  auto run = calc->CurrentRun();
  has_run = static_cast<bool>(run);
  return run ? run->Monitor() : nullptr;
}

}  // namespace

std::shared_ptr<iQarnMonitorDlg> FindMonitorDialog(const platform::core::IZNQGUIProject* project) {
  auto& registry = Registry();
  auto it = registry.find(project);
  return it == registry.end() ? nullptr : it->second.lock();
}

// Entries of dialogs already destroyed count too, until they are swept.
std::size_t MonitorEntryCount() { return Registry().size(); }

iQarnMonitorDlg::iQarnMonitorDlg(std::shared_ptr<platform::core::IZNQGUIProject> project,
                                 std::shared_ptr<platform::core::IProjectCalculationAgent> agent,
                                 std::shared_ptr<fast_sim::IMonitor> monitor,
                                 std::shared_ptr<ui_widgets::IGUIMainFrame> frame)
    : project_(std::move(project)),
      agent_(std::move(agent)),
      monitor_(std::move(monitor)),
      frame_(std::move(frame)),
      goals_model_(std::make_shared<MonitorGoalsModel>()) {}

iQarnMonitorDlg::~iQarnMonitorDlg() {
  // The reverse of the members' order, as the connections must end before what they call.
  state_connection_ = {};
  menu_connections_.clear();
  frame_connections_.clear();
  goals_model_.reset();
  plots_.clear();
  command_bar_.reset();
  menu_bar_.reset();
  frame_.reset();
  monitor_.reset();
  agent_.reset();
  project_.reset();
}

// Needs a dialog owned by a shared_ptr, since shared_from_this throws otherwise. The required
// parts are tested before self_ is set, so a refused dialog does not hold itself.
bool iQarnMonitorDlg::Initialize() {
  if (!project_ || !agent_ || !frame_) return false;
  // This reference to itself is what keeps the dialog alive once its creator lets go;
  // OnMainFrameClosed drops it.
  self_ = shared_from_this();
  std::weak_ptr<iQarnMonitorDlg> weak = weak_from_this();
  frame_connections_.push_back(frame_->ConnectClosed([weak] {
    if (auto self = weak.lock()) self->OnMainFrameClosed();
  }));
  // Neither the command bar nor a plot exists at this point, so this first refresh reaches only
  // the goals model.
  RefreshMonitor();
  BuildMenu();
  command_bar_ = MonitorMainCmdBar::Create(frame_->TopArea()->ParentWindow(), this);
  state_connection_ = ConnectionHandle(agent_->ConnectSolverState([weak](IZNQSolver::State state) {
    if (auto self = weak.lock()) self->OnSolverStateChanged(state);
  }));
  return true;
}

// Without a current calculation, the monitor given at construction is kept and bound again. With a
// calculation but no run, nothing changes, so the views keep showing the monitor they have.
void iQarnMonitorDlg::RefreshMonitor() {
  auto calc = project_ ? project_->CurrentCalculation() : nullptr;
  if (calc) {
    bool has_run = false;
    auto monitor = RunMonitor(calc, has_run);
    // The monitor given to the export is usually the run's own: it still has to be bound once.
    if (!has_run || (monitor == monitor_ && goals_model_->monitor() == monitor_)) return;
    monitor_ = monitor;
  } else if (!monitor_) {
    return;
  }
  if (monitor_) goals_model_->SetMonitor(monitor_);
  if (command_bar_) command_bar_->SetMonitor(monitor_);
  for (auto& plot : plots_) plot->SetMonitor(monitor_);
}

void iQarnMonitorDlg::BuildMenu() {
  // The menu is made at most once, and only for a project without a current calculation.
  if (!project_ || project_->CurrentCalculation() || menu_bar_) return;
  menu_bar_ = frame_->MenuBar();
  auto menu = menu_bar_->AddMenu(znq_res::LoadResourceString(61622));
  std::weak_ptr<iQarnMonitorDlg> weak = weak_from_this();
  // Each item's connection is kept in menu_connections_, and its callback locks a weak reference.
  // An item without a handler does nothing when activated.
  auto add = [&](int text, std::function<void(iQarnMonitorDlg&)> handler) {
    auto item = menu->AddItem(znq_res::LoadResourceString(text));
    menu_connections_.push_back(item->ConnectActivated([weak, handler] {
      if (auto self = weak.lock())
        if (handler) handler(*self);
    }));
  };
  add(61623, [](iQarnMonitorDlg& d) {  // OnSolverCommandItem
    if (auto control = d.agent_->CalculationControl()) {
      const int command = 4;
      control->Command(&command);
    }
  });
  add(61624, [](iQarnMonitorDlg& d) {  // OnStopAndCloseItem
    if (d.agent_->IsSuspended()) d.agent_->Suspend(false);
    d.agent_->Stop(true);
    d.Close();
  });
  add(61625, [](iQarnMonitorDlg& d) {  // OnCloseKeepRunningItem
    // The window is about to go while the calculation continues, so a suspension is lifted first;
    // otherwise the calculation would stay suspended behind the closed window.
    if (d.agent_->IsSuspended()) d.agent_->Suspend(false);
    d.Close();
  });
  add(16028, [](iQarnMonitorDlg& d) { d.Close(); });  // OnCloseItem
  menu->AddSeparator();
  add(61626, nullptr);
  add(61627, nullptr);
  add(61628, nullptr);
}

void iQarnMonitorDlg::Close() {
  // Closing the frame can lead to OnMainFrameClosed, which releases self_, possibly the last
  // owner; this local reference keeps the object valid until the call returns.
  auto keep = shared_from_this();
  if (frame_) frame_->Close();
}

// This may give up the last lasting reference; the reference locked by the calling callback
// postpones destruction until the handler is done.
void iQarnMonitorDlg::OnMainFrameClosed() { self_.reset(); }

// The state itself is not used: any change is a reason to look up the current run's monitor again.
void iQarnMonitorDlg::OnSolverStateChanged(IZNQSolver::State) { RefreshMonitor(); }

// The view is attached to its data before Create, so it already has its monitor when its window is
// made. Callers store the result in a weak pointer, so something else must own the view by the
// time this returns, or it expires at once.
template <class View, class Attach>
std::shared_ptr<View> iQarnMonitorDlg::OpenView(int title, Attach attach) {
  auto panel = frame_->NewDockPanel(0);
  panel->SetTitle(znq_res::LoadResourceString(title));
  auto view = std::make_shared<View>();
  attach(*view);
  view->Create(panel->ParentWindow());
  return view;
}

template <class View>
void iQarnMonitorDlg::CloseView(std::weak_ptr<View>& view) {
  // The locked reference keeps the view alive through its own Close, even if closing releases its
  // other owners.
  if (auto v = view.lock()) v->Close();
  view.reset();
}

void iQarnMonitorDlg::ShowConsole(bool show) {
  // Writing "consoleDisplay" below can bring a model change back to this method; the flag stops
  // that nested call. A request for the state already shown ends here too.
  if (in_show_console_ || show == ConsoleShown()) return;
  in_show_console_ = true;
  if (show)
    console_ = OpenView<MonitorConsoleView>(61601, [&](MonitorConsoleView& v) { v.SetMonitor(monitor_); });
  else
    CloseView(console_);
  if (command_bar_ && command_bar_->widget())
    command_bar_->widget()->Write("uiModel", "consoleDisplay", Json(ConsoleShown()));
  in_show_console_ = false;
}

// The argument is ignored; whether the view is still alive decides. A table closed by other means
// therefore opens again on the next toggle. ToggleLog and ToggleRefinementTable work the same way.
void iQarnMonitorDlg::ToggleGoalsTable(bool) {
  if (!goal_table_.expired())
    CloseView(goal_table_);
  else
    goal_table_ = OpenView<MonitorGoalTableView>(61600, [&](MonitorGoalTableView& v) { v.SetMonitor(monitor_); });
}

void iQarnMonitorDlg::ToggleLog(bool) {
  if (!log_.expired())
    CloseView(log_);
  else
    log_ = OpenView<MonitorLogView>(61614, [&](MonitorLogView& v) { v.SetMonitor(monitor_); });
}

void iQarnMonitorDlg::ToggleRefinementTable(bool) {
  if (!refinement_.expired())
    CloseView(refinement_);
  else
    refinement_ = OpenView<MonitorRefinementTable>(
        2208, [&](MonitorRefinementTable& v) { v.SetMonitor(monitor_, project_); });
}

void iQarnMonitorDlg::ShowInfo(bool show) {
  // Unlike the toggles, this obeys its argument: showing a live view or hiding a closed one
  // changes nothing.
  if (show == !info_.expired()) return;
  if (show)
    info_ = OpenView<MonitorInfoView>(61615, [&](MonitorInfoView& v) { v.SetMonitor(monitor_, project_); });
  else
    CloseView(info_);
}

void iQarnMonitorDlg::ShowMinMaxTable(bool show) {
  if (show == !minmax_.expired()) return;
  if (show)
    minmax_ = OpenView<MonitorMinMaxView>(16102, [&](MonitorMinMaxView& v) {
      v.SetMonitor(monitor_, agent_->CalculationControl(), project_->GetOptionsUnitsConverter());
    });
  else
    CloseView(minmax_);
}

// A plot passes its current goals as the preselection and receives the new choice; with null
// nothing is preselected and the choice goes into a new plot.
void iQarnMonitorDlg::SelectGoals(MonitorGoalsPlotView* plot) {
  if (!monitor_) return;
  znq_shared_array<CZNQString> preselected;
  if (plot)
    for (const auto& id : plot->goals()->ids()) preselected.push_back(id);
  const auto all = monitor_->GoalIds();
  auto dialog = std::make_unique<GoalsSelectionDialog>();
  // If Show returns false, the unique_ptr still owns the selection dialog and destroys it here.
  if (!dialog->Show(znq_shared_array<CZNQString>(all.begin(), all.end()), preselected, goals_model_)) return;
  // The selection dialog may outlive this dialog: it holds a weak reference, and a plot only
  // while this dialog, which owns the plots, still lives.
  std::weak_ptr<iQarnMonitorDlg> weak = weak_from_this();
  GoalsSelectionDialog* raw = dialog.release();
  raw->accept = [weak, raw, plot] {
    if (auto self = weak.lock()) self->OnGoalsSelected(*raw, plot);
  };
}

void iQarnMonitorDlg::OnGoalsSelected(GoalsSelectionDialog& dialog, MonitorGoalsPlotView* plot) {
  znq_shared_array<CZNQString> ids;
  if (dialog.selection())
    for (const auto& item : dialog.selection()->items())
      if (item.selected) ids.push_back(item.id);
  // The plot may have been destroyed while the selection was open, so the pointer is only compared
  // with the owned plots, and used only when found. A plot that is gone, like a null one, leads to
  // a new plot.
  const bool known = plot && std::any_of(plots_.begin(), plots_.end(), [plot](const auto& p) { return p.get() == plot; });
  if (known)
    plot->SetGoals(ids);
  else
    AddGoalsPlot(ids);
}

void iQarnMonitorDlg::AddGoalsPlot(const znq_shared_array<CZNQString>& ids) {
  if (!monitor_) return;
  auto panel = frame_->NewDockPanel(0);
  panel->SetTitle(znq_res::LoadResourceString(10009));
  auto plot = MonitorGoalsPlotView::Create(panel->ParentWindow(), this);
  plot->SetGoals(ids);
  // Being in plots_ both keeps the plot alive and lets RefreshMonitor hand it later monitors.
  plots_.push_back(plot);
}

// ---- exports ----

bool DisplayMonitorApp(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                       const std::shared_ptr<platform::core::IProjectCalculationAgent>& agent,
                       const std::shared_ptr<fast_sim::IMonitor>& monitor,
                       const std::shared_ptr<ui_widgets::IGUIMainFrame>& frame) {
  // A project with a live dialog counts as success, and the other arguments go unused.
  if (FindMonitorDialog(project.get())) return true;
  auto dialog = std::make_shared<iQarnMonitorDlg>(project, agent, monitor, frame);
  auto& registry = Registry();
  std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
  // Registration precedes Initialize, so a lookup made during initialization already finds this
  // dialog. The map does not own it: after this function returns, the reference taken in
  // Initialize does.
  registry[project.get()] = dialog;
  dialog->Initialize();
  return true;
}

bool DisplayIQARNMonitorDialog(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                               const std::shared_ptr<platform::core::IProjectCalculationAgent>& agent,
                               const std::shared_ptr<fast_sim::IMonitor>& monitor,
                               const std::shared_ptr<ui_widgets::IParentWindow>& parent) {
  // The test is made here as well, before the embedded frame is created, so that no frame is made
  // for a project that already has its dialog.
  if (FindMonitorDialog(project.get())) return true;
  return DisplayMonitorApp(project, agent, monitor, Vexui::createEmbededMainFrame(parent));
}

std::shared_ptr<ui_widgets::IVisuWidgetFactory> CreateVisuWidgetFactory() { return Vexui::createVisuWidgetFactory(); }

}  // namespace Panelor
