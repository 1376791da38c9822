/*
 * Keeps the solver's command bar and the running calculation in step through one page model,
 * "uiModel", which holds the solver state, two progress values, the status text and a console
 * flag. Create stores the dialog, agent and units, then BuildPage fills the model and connects the
 * signals. From then on notices from the agent and the monitor are written into single keys of the
 * model, while commands and model edits from the page go to the agent or the dialog.
 */
#include "monitor/panelor/json_helpers.h"
#include "monitor/panelor/monitor_dialog.h"
#include "monitor/panelor/views.h"

namespace Panelor {

namespace {
// BuildPage connects each name to a handler that picks its action by comparing the name, so a name
// added here needs a branch there too; without one the command would do nothing.
const char* const kCommands[] = {"playCommand", "pauseCommand", "stopCommand", "selectGoals", "openGoalsTable",
                                 "openLog", "openRefinementTable", "openInfo", "openMinMaxTable"};
}

// States other than 1 and 2 read as "Stopped", including the 0 that OnPlay passes after a failed
// start.
const char* MonitorMainCmdBar::StateText(IZNQSolver::State state) {
  return state == 1 ? "Running" : (state == 2 ? "Suspended" : "Stopped");
}

std::shared_ptr<MonitorMainCmdBar> MonitorMainCmdBar::Create(const std::shared_ptr<IParentWindow>& parent,
                                                             iQarnMonitorDlg* dialog) {
  auto bar = std::make_shared<MonitorMainCmdBar>();
  bar->dialog_ = dialog;
  bar->agent_ = dialog ? dialog->agent() : nullptr;
  if (dialog && dialog->project()) bar->units_ = dialog->project()->GetOptionsUnitsConverter();
  // BuildPage calls shared_from_this, which needs an owning shared_ptr, and reads the fields set
  // above; the page is therefore created last.
  bar->SinglePageView::Create(parent);
  return bar;
}

bool MonitorMainCmdBar::BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) {
  // While widget_ is still empty SetMonitor only connects, and the starting values reach the page
  // through the ui object below.
  SetMonitor(dialog_ ? dialog_->monitor() : nullptr);
  const char* state = "Stopped";
  if (agent_ && agent_->IsRunning()) state = agent_->IsSuspended() ? "Suspended" : "Running";
  Json ui = Json::object();
  ui["solverState"] = state;
  ui["progress"] = monitor_ ? monitor_->OverallProgress() : 0.0;
  ui["subProgress"] = monitor_ ? monitor_->PartialProgress() : 0.0;
  Json status;
  to_json(status, monitor_ ? CZNQString(monitor_->StatusText()) : CZNQString());
  ui["statusString"] = status;
  ui["consoleDisplay"] = dialog_ && dialog_->ConsoleShown();
  widget_ = builder->Build("MonitorTopBar", units_, {{"uiModel", ui}});
  if (!widget_) return false;
  // The handlers hold a weak pointer, since a strong one stored in the bar's own connections could
  // keep the bar alive for good.
  std::weak_ptr<MonitorMainCmdBar> weak = std::static_pointer_cast<MonitorMainCmdBar>(shared_from_this());
  connections_.push_back(widget_->ConnectModelChanged("uiModel", [weak](const Json& change) {
    if (auto self = weak.lock()) self->OnUiModelChanged(change);
  }));
  for (const char* command : kCommands) {
    const std::string name = command;
    connections_.push_back(widget_->ConnectCommand(name, [weak, name](const Json&) {
      auto self = weak.lock();
      if (!self) return;
      iQarnMonitorDlg* d = self->dialog_;
      if (name == "playCommand") self->OnPlay();
      else if (name == "pauseCommand") self->OnPause();
      else if (name == "stopCommand") self->OnStop();
      else if (!d) return;
      else if (name == "selectGoals") d->SelectGoals(nullptr);
      else if (name == "openGoalsTable") d->ToggleGoalsTable(true);
      else if (name == "openLog") d->ToggleLog(true);
      else if (name == "openRefinementTable") d->ToggleRefinementTable(true);
      else if (name == "openInfo") d->ShowInfo(true);
      else if (name == "openMinMaxTable") d->ShowMinMaxTable(true);
    }));
  }
  if (agent_)
    state_connection_ = ConnectionHandle(agent_->ConnectSolverState([weak](IZNQSolver::State s) {
      if (auto self = weak.lock()) self->OnSolverStateChanged(s);
    }));
  return true;
}

void MonitorMainCmdBar::SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor) {
  if (monitor == monitor_) return;
  monitor_ = monitor;
  // The former monitor's handles go before new ones are added, because the update methods read
  // monitor_, which is already the new one.
  monitor_connections_.clear();
  if (!monitor_) return;
  monitor_connections_.emplace_back(monitor_->OnOverallProgress([this] { UpdateProgress(); }));
  monitor_connections_.emplace_back(monitor_->OnPartialProgress([this] { UpdateSubProgress(); }));
  monitor_connections_.emplace_back(monitor_->OnStatusChanged([this] { UpdateStatusString(); }));
  if (widget_) {
    UpdateProgress();
    UpdateSubProgress();
    UpdateStatusString();
  }
}

void MonitorMainCmdBar::Set(const char* key, const Json& value) {
  if (widget_) widget_->Write("uiModel", key, value);
}

void MonitorMainCmdBar::UpdateProgress() {
  if (monitor_) Set("progress", monitor_->OverallProgress());
}
void MonitorMainCmdBar::UpdateSubProgress() {
  if (monitor_) Set("subProgress", monitor_->PartialProgress());
}
void MonitorMainCmdBar::UpdateStatusString() {
  if (!monitor_) return;
  Json text;
  to_json(text, CZNQString(monitor_->StatusText()));
  Set("statusString", text);
}

void MonitorMainCmdBar::OnSolverStateChanged(IZNQSolver::State state) { Set("solverState", StateText(state)); }

void MonitorMainCmdBar::OnPlay() {
  if (!agent_) return;
  if (!agent_->IsRunning()) {
    // The result of Start is shown at once: 0 becomes state 1, "Running", and anything else
    // "Stopped". Resuming writes no text here and leaves that to OnSolverStateChanged.
    OnSolverStateChanged(agent_->Start() == 0 ? 1 : 0);
  } else if (agent_->IsSuspended()) {
    agent_->Suspend(false);
  }
}

void MonitorMainCmdBar::OnPause() {
  if (agent_ && agent_->IsRunning() && !agent_->IsSuspended()) agent_->Suspend(true);
}

void MonitorMainCmdBar::OnStop() {
  if (agent_ && agent_->IsRunning()) agent_->Stop(false);
}

void MonitorMainCmdBar::OnUiModelChanged(const Json& change) {
  try {
    const std::string path = change.at("path").get<std::string>();
    // A change without "value" throws here and is dropped by the catch below. The value itself is
    // not used: the console switches to the opposite of what the dialog reports.
    static_cast<void>(change.at("value"));
    if (path == "/consoleDisplay" && dialog_) dialog_->ShowConsole(!dialog_->ConsoleShown());
  } catch (const std::exception&) {
  }
}

}  // namespace Panelor
