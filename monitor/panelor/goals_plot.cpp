/*
 * Feeds the goals chart page with JSON and list models, and runs the dialog in which the user
 * picks the goals to plot. Monitor updates and a change of abscissa both end in fresh writes of
 * the X range and the analysis interval into "uiModel"; an interval command goes to the agent
 * first and then refreshes the interval alone. The shared state is abscissa_, which selects both
 * the column giving the range and the class of chart size asked for. Widget callbacks hold the
 * view weakly, while the selection dialog deletes itself when its window closes.
 */
#include <map>
#include <unordered_map>

#include "monitor/panelor/json_helpers.h"
#include "monitor/panelor/monitor_dialog.h"
#include "monitor/panelor/texts.h"
#include "monitor/panelor/views.h"
#include "options/record/convergence_options.h"
#include "platform/core/calculation_control.h"

namespace Panelor {

namespace {

// One choice for the X axis: key is the text exchanged with the widget, name the string resource
// shown to the user. The map below is keyed by the same number as kind, and abscissa_ holds that
// number.
struct Abscissa {
  int kind;
  const char* key;
  int name;
};
const std::map<int, Abscissa>& Abscissae() {
  static const std::map<int, Abscissa> kinds = {{0, {0, "cpuTime", 10018}},
                                                {1, {1, "iterations", 10019}},
                                                {2, {2, "physicalTime", 10020}},
                                                {3, {3, "volumes", 10021}}};
  return kinds;
}

// One entry of the interval's unit choice. control_unit goes out under the same JSON name as the
// stored p017, unit is the unit kind, and name is a string resource.
struct IntervalUnit {
  int control_unit, unit, name;
  double default_value;
};
const std::vector<IntervalUnit>& IntervalUnits() {
  static const std::vector<IntervalUnit> units = {{0, 42, 45022, 0.5}, {1, 72, 45023, 100.0}, {2, 22, 45024, 0.1}};
  return units;
}

Json Utf8(const CZNQString& text) {
  Json j;
  to_json(j, text);
  return j;
}

/// The options record of the project, read from its calculation-control store.
bool ReadOptions(platform::core::IZNQGUIProject& project, stabivo::SConvergenceOptions& options, bool& has_source) {
  auto store = project.GetCalculationControl();
  // Set before anything can fail, so a caller can tell a project without a store from one whose
  // record could not be loaded.
  has_source = static_cast<bool>(store);
  if (!store) return false;
  std::vector<char> bytes;
  if (!store->LoadOptions(bytes)) return false;
  return stabivo::LoadConvergenceOptions(bytes.data(), bytes.size(), options);
}

}  // namespace

std::shared_ptr<MonitorGoalsPlotView> MonitorGoalsPlotView::Create(const std::shared_ptr<IParentWindow>& parent,
                                                                   iQarnMonitorDlg* dialog) {
  // The view must already be held by a shared_ptr when its page is built, because BuildPage calls
  // shared_from_this. The dialog's data is filled in before the base Create for the same reason:
  // BuildPage reads dialog_ and units_.
  auto view = std::make_shared<MonitorGoalsPlotView>();
  view->dialog_ = dialog;
  if (dialog) {
    view->project_ = dialog->project();
    view->agent_ = dialog->agent();
    if (view->project_) view->units_ = view->project_->GetOptionsUnitsConverter();
    view->SetMonitor(dialog->monitor());
  }
  view->SinglePageView::Create(parent);
  return view;
}

bool MonitorGoalsPlotView::BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) {
  std::vector<ui_widgets::ModelItem> entries;
  entries.push_back({"uiModel", MakeUiModel()});
  // Without a dialog an empty goals model stands in, so the page still gets its "goals" entry.
  entries.push_back({"goals", std::static_pointer_cast<ui_widgets::IListModel>(
                                  dialog_ ? dialog_->goals_model() : std::make_shared<MonitorGoalsModel>())});
  entries.push_back({"uiGoals", std::static_pointer_cast<ui_widgets::IListModel>(ui_goals_)});
  widget_ = builder->Build("MonitorGoalsPlotView", units_, entries);
  if (!widget_) return false;
  // The callbacks hold the view weakly: a strong pointer stored in the view's own connections
  // would keep it alive in a cycle.
  std::weak_ptr<MonitorGoalsPlotView> weak = std::static_pointer_cast<MonitorGoalsPlotView>(shared_from_this());
  connections_.push_back(widget_->ConnectModelChanged("uiModel", [weak](const Json& change) {
    if (auto self = weak.lock()) self->OnUiModelChanged(change);
  }));
  connections_.push_back(widget_->ConnectCommand("changeAnalysisInterval", [weak](const Json& arguments) {
    if (auto self = weak.lock()) self->OnChangeAnalysisInterval(arguments);
  }));
  connections_.push_back(widget_->ConnectCommand("editGoalList", [weak](const Json&) {
    auto self = weak.lock();
    if (self && self->dialog_) self->dialog_->SelectGoals(self.get());
  }));
  return true;
}

void MonitorGoalsPlotView::SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor) {
  if (monitor == monitor_) return;
  monitor_ = monitor;
  // The handler captures this, so the connection to the previous monitor is dropped before the new
  // one is followed.
  monitor_connections_.clear();
  if (monitor_) monitor_connections_.emplace_back(monitor_->OnUpdated([this] { OnMonitorUpdated(); }));
}

void MonitorGoalsPlotView::SetGoals(const znq_shared_array<CZNQString>& ids) { ui_goals_->SetGoals(ids); }

Json MonitorGoalsPlotView::MakeUiModel() const {
  Json ui = Json::object();
  ui["chartMinXRange"] = 0.0;
  ui["chartMaxXRange"] = 1.0;
  // at() throws for a number outside the table; abscissa_ therefore has to be one of its keys, as
  // OnUiModelChanged ensures by taking it from there.
  ui["chartAbscissa"] = Abscissae().at(abscissa_).key;
  ui["chartAbscissaNames"] = MakeAbscissaNames();
  ui["normalizedValues"] = true;
  ui["analysisInterval"] = MakeAnalysisInterval();
  return ui;
}

Json MonitorGoalsPlotView::MakeAbscissaNames() const {
  Json names = Json::array();
  for (const auto& [kind, a] : Abscissae()) {
    // Physical time is offered only for a time-dependent analysis. Without a project or an
    // analysis it is left out too, and the names are then those of kinds 0, 1 and 3.
    if (kind == 2) {
      auto analysis = project_ ? project_->GetAnalysis() : nullptr;
      if (!analysis || !analysis->IsTimeDependent()) continue;
    }
    names.push_back(Json{{"key", a.key}, {"name", Utf8(znq_res::LoadResourceString(a.name))}});
  }
  return names;
}

Json MonitorGoalsPlotView::MakeAnalysisInterval() const {
  Json interval = Json::object();
  if (project_) {
    stabivo::SConvergenceOptions options;
    bool has_source = false;
    const bool read = ReadOptions(*project_, options, has_source);
    // A project without an options store gives the JSON value false in place of an object. A store
    // whose record cannot be read still gives an object, but without "manual", "size" and
    // "controlUnit".
    if (!has_source) return false;
    if (read) {
      interval["manual"] = options.numerics.p014 != 0;
      interval["size"] = options.numerics.p016;
      interval["controlUnit"] = options.numerics.p017;
    }
  }
  // Without a monitor there is no chart size to ask for: it stays 0.
  double size = 0.0;
  // Iterations ask for class 1 and physical time for class 2; CPU time and volumes (kinds 0 and 3)
  // share class 0.
  const int abscissa_class = abscissa_ == 1 ? 1 : (abscissa_ == 2 ? 2 : 0);
  if (monitor_) monitor_->ChartSize(abscissa_class, size);
  interval["chartSize"] = size;
  Json items = Json::array();
  for (const auto& u : IntervalUnits())
    items.push_back(Json{{"controlUnit", u.control_unit},
                         {"name", Utf8(znq_res::LoadResourceString(u.name))},
                         {"defaultValue", u.default_value},
                         {"unit", u.unit}});
  interval["items"] = items;
  return interval;
}

void MonitorGoalsPlotView::UpdateChartXRange() {
  // Without a monitor the range keeps what it shows.
  if (!monitor_ || !widget_) return;
  const fast_sim::Abscissae& a = monitor_->GetAbscissae();
  double first = 0, last = 0;
  // The range is the first and last entry of the column, not a search for extremes: a column 1, 2,
  // ..., 250 gives 1 to 250. An empty column returns false and leaves the shown range alone.
  auto take = [&](const auto& column) {
    if (column.empty()) return false;
    first = static_cast<double>(column.front());
    last = static_cast<double>(column.back());
    return true;
  };
  bool any = false;
  switch (abscissa_) {
    case 0: any = take(a.cpu); break;
    case 1: any = take(a.iterations); break;
    case 2: any = take(a.phys); break;
    default: any = take(a.volumes); break;
  }
  if (!any) return;
  widget_->Write("uiModel", "chartMinXRange", first);
  widget_->Write("uiModel", "chartMaxXRange", last);
}

void MonitorGoalsPlotView::OnUiModelChanged(const Json& change) {
  try {
    const std::string path = change.at("path").get<std::string>();
    // Other paths are ignored, among them those this view writes itself, so its own updates of the
    // range and interval start no further round here.
    if (path != "/chartAbscissa") return;
    const std::string key = change.at("value").get<std::string>();
    for (const auto& [kind, a] : Abscissae())
      if (key == a.key) {
        // abscissa_ changes first, since both the range and the chart size below are computed from
        // it.
        abscissa_ = kind;
        UpdateChartXRange();
        if (widget_) widget_->Write("uiModel", "analysisInterval", MakeAnalysisInterval());
        return;
      }
    // An unknown key leaves the abscissa as it is.
  } catch (const std::exception&) {
  }
}

void MonitorGoalsPlotView::OnMonitorUpdated() {
  UpdateChartXRange();
  if (widget_) widget_->Write("uiModel", "analysisInterval", MakeAnalysisInterval());
}

void MonitorGoalsPlotView::OnChangeAnalysisInterval(const Json& arguments) {
  // A value of the wrong type is refused here, not thrown into the widget layer.
  bool manual = false;
  double size = 0.0;
  int unit = 0;
  try {
    if (!arguments.is_object()) return;
    // A missing key takes its default, so {"size": 50} is passed on as not manual, 50, unit 0.
    manual = arguments.value("manual", false);
    size = arguments.value("size", 0.0);
    unit = arguments.value("unit", 0);
  } catch (const std::exception&) {
    return;
  }
  if (agent_) agent_->SetAnalysisInterval(manual, size, unit);
  // The interval is read back from the project rather than copied from the arguments, so the page
  // shows what the options store holds.
  if (widget_) widget_->Write("uiModel", "analysisInterval", MakeAnalysisInterval());
}

// ---- goals selection dialog ----

bool GoalsSelectionDialog::Show(const znq_shared_array<CZNQString>& ids, const znq_shared_array<CZNQString>& preselected,
                                const std::shared_ptr<ui_widgets::IListModel>& goals) {
  // An object can be shown once only: dialog_view_ stays set after the first call.
  if (dialog_view_) return false;
  goals_ = goals;
  selection_ = std::make_shared<MonitorGoalsSelectionModel>(ids, preselected);
  dialog_view_ = Vexui::createWidgetDialogView(nullptr);
  auto builder = Vexui::createWidgetsBuilder();
  if (!dialog_view_ || !builder) return false;
  widget_ = builder->Build("GoalsSelectionDialog", nullptr,
                           {{"goals", goals_}, {"selection", std::static_pointer_cast<ui_widgets::IListModel>(selection_)}});
  if (!widget_) {
    // The closed handler is not connected yet, so this close does not run OnClosed and the object
    // still belongs to the caller.
    dialog_view_->Close();
    return false;
  }
  connections_.push_back(widget_->ConnectCommand("accept", [this](const Json&) { OnAccept(); }));
  connections_.push_back(dialog_view_->ConnectClosed([this] { OnClosed(); }));
  view_ = Vexui::createWidgetView(dialog_view_);
  if (view_) view_->Show(widget_);
  return true;
}

void GoalsSelectionDialog::OnAccept() {
  if (accept) accept();
  // Close comes last because it can lead to OnClosed, which deletes this object; no member may be
  // used after it.
  if (dialog_view_) dialog_view_->Close();
}

void GoalsSelectionDialog::OnClosed() {
  // The dialog owns itself from Show on; the close of its window ends it.
  delete this;
}

}  // namespace Panelor
