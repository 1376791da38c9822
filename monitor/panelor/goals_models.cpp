/*
 * Presents a monitor's goals to the widgets as list models: one row per goal, and within each goal
 * a nested model of its points. Goal rows keep their own copies of the current, least and greatest
 * value, while points are read from the monitor's record on demand. A growth of points comes in
 * two steps: OnGoalPointsAdded announces the rows, and OnGoalValuesChanged closes that insertion
 * and then reports which values moved. Two smaller models hold a plot's goal identifiers and the
 * ticks of a goal selection.
 */
#include "monitor/panelor/goals_models.h"

#include <cmath>
#include <set>

#include "monitor/panelor/texts.h"

namespace Panelor {

namespace {
// Serves twice: as the least difference that counts as a change of a value, and as the span below
// which a goal's range is taken as flat.
constexpr double kChange = 1e-15;

/// The role lists of the notifications, made once.
const ui_widgets::RoleList& Roles(int role) {
  // The role is used directly as the index, so only 0 to 6 may be asked for; a notice for a higher
  // role needs a longer table.
  static const ui_widgets::RoleList lists[] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}};
  return lists[role];
}

RoleNames Names(std::initializer_list<std::pair<int, const char*>> pairs) {
  RoleNames names;
  for (const auto& [role, name] : pairs) names.push_back({role, CZNQStringA(name)});
  return names;
}

template <class T>
double At(const std::vector<T>& column, int row) {
  // A row outside the column reads as 0.0, so columns shorter than the goal's values do no harm.
  return row >= 0 && static_cast<std::size_t>(row) < column.size() ? static_cast<double>(column[row]) : 0.0;
}
}  // namespace

// The result points either into the monitor or into the caller's copy. In the second case it is
// good only until that copy is assigned again or destroyed.
const fast_sim::GoalRecord* LookUpGoal(const fast_sim::IMonitor& monitor, const std::wstring& id,
                                       std::optional<fast_sim::GoalRecord>& copy) {
  if (const auto* record = monitor.FindGoal(id)) return record;
  copy = monitor.Goal(id);
  return copy ? &*copy : nullptr;
}

// ---- points of one goal ----

MonitorGoalsPointsModel::MonitorGoalsPointsModel(CZNQString goal, std::shared_ptr<fast_sim::IMonitor> monitor)
    : goal_(std::move(goal)), monitor_(std::move(monitor)) {}

const fast_sim::GoalRecord* MonitorGoalsPointsModel::Record() const {
  if (!monitor_) return nullptr;
  // The monitor's record stays where it is while the monitor lives, and this model belongs to
  // one monitor: it is looked up once.
  if (record_) return record_;
  // LookUpGoal leaves copy_ untouched when the monitor has a record of its own, so an older copy
  // may still be there. Comparing addresses, not just testing copy_, tells which of the two came
  // back.
  const auto* record = LookUpGoal(*monitor_, goal_, copy_);
  // A copy is taken anew at every read: only the monitor's own record stays current.
  if (record && !(copy_ && record == &*copy_)) record_ = record;
  return record;
}

int MonitorGoalsPointsModel::rowCount() const {
  const auto* g = Record();
  return g ? static_cast<int>(g->values.size()) : 0;
}

ModelValue MonitorGoalsPointsModel::data(int row, int role) const {
  if (role < 1 || role > 6) return {};
  // A goal the monitor no longer knows reads as one without points.
  const auto* g = Record();
  if (!g) return 0.0;
  if (role <= 4) {
    // Roles 1 to 4 come from abscissae that belong to the monitor and not to a goal, so the same
    // row gives the same abscissa for its goals.
    const fast_sim::Abscissae& a = monitor_->GetAbscissae();
    switch (role) {
      case 1: return At(a.iterations, row);
      case 2: return At(a.cpu, row);
      case 3: return At(a.volumes, row);
      default: return At(a.phys, row);
    }
  }
  const double v = At(g->values, row);
  if (role == 5 || row < 0 || static_cast<std::size_t>(row) >= g->values.size()) return v;
  // With min 2 and max 6 a value of 3 gives (3 - 2) / 4 = 0.25, and a value of 7 is held at 1. A
  // flat range gives 0, which avoids dividing by zero or nearly so.
  if (std::abs(g->max - g->min) < kChange) return 0.0;
  const double n = (v - g->min) / (g->max - g->min);
  return n < 0 ? 0.0 : (n > 1 ? 1.0 : n);
}

bool MonitorGoalsPointsModel::setData(int, const ModelValue&, int) { return false; }

RoleNames MonitorGoalsPointsModel::roleNames() const {
  return Names({{1, "iterations"}, {2, "cpuTime"}, {3, "volumes"}, {5, "values"}, {4, "physicalTime"},
                {6, "normalizedValues"}});
}

void MonitorGoalsPointsModel::BeginAppend(int count) {
  // A second notice before the first one's rows arrived closes the first insertion.
  EndAppendIfPending();
  if (count <= 0) return;
  pending_ = true;
  // rowCount() is the first new row only while the record has not grown yet, so this must run
  // before the monitor adds the points.
  rowsAboutToBeInserted_(rowCount(), count);
}

void MonitorGoalsPointsModel::EndAppendIfPending() {
  if (!pending_) return;
  // Cleared before the notice goes out, so a listener that leads back here does not end the
  // insertion twice.
  pending_ = false;
  rowsInserted_();
}

void MonitorGoalsPointsModel::NormalisedChanged() {
  const int n = rowCount();
  if (n > 0) dataChanged_(0, n - 1, Roles(6));
}

// ---- goal list of one plot ----

ModelValue MonitorGoalsViewModel::data(int row, int role) const {
  if (role != 1 || row < 0 || row >= rowCount()) return {};
  return ids_[row];
}

RoleNames MonitorGoalsViewModel::roleNames() const { return Names({{1, "uuid"}}); }

void MonitorGoalsViewModel::SetGoals(const znq_shared_array<CZNQString>& ids) {
  modelAboutToBeReset_();
  ids_.assign(ids.begin(), ids.end());
  modelReset_();
}

// ---- goals ----

MonitorGoalsModel::~MonitorGoalsModel() {
  connections_.clear();
  // An insertion left open by the monitor ends before the widgets lose the model.
  for (auto& g : goals_)
    if (g->plot) g->plot->EndAppendIfPending();
}

int MonitorGoalsModel::RowOf(const std::wstring& id) const {
  // Notices tend to repeat an identifier, so the last hit is kept. It stays right because rows are
  // only appended, and SetMonitor resets it when it clears them. Misses are not kept, so a goal
  // added later is found.
  if (last_row_ >= 0 && id == last_id_) return last_row_;
  auto it = index_.find(id);
  if (it == index_.end()) return -1;
  last_id_ = id;
  return last_row_ = static_cast<int>(it->second);
}

ModelValue MonitorGoalsModel::data(int row, int role) const {
  if (row < 0 || row >= rowCount()) return {};
  const Goal& g = *goals_[row];
  switch (role) {
    case 1: return g.name;
    case 2: return g.current;
    case 3: return g.max;
    case 4: return g.min;
    case 5: return g.visible;
    case 6: return std::static_pointer_cast<ui_widgets::IListModel>(g.plot);
    case 7: return g.colour;
    case 8: return g.id;
    default: return {};
  }
}

bool MonitorGoalsModel::setData(int row, const ModelValue& value, int role) {
  if (row < 0 || row >= rowCount() || role != 5) return false;
  // A value of another kind is refused here rather than thrown into the widget layer.
  const bool* on = std::get_if<bool>(&value);
  if (!on) return false;
  // Writing the value already held succeeds without a notice, so a widget that writes back what it
  // was told starts no loop.
  if (*on != goals_[row]->visible) {
    goals_[row]->visible = *on;
    dataChanged_(row, 1, Roles(5));
  }
  return true;
}

RoleNames MonitorGoalsModel::roleNames() const {
  return Names({{1, "name"}, {4, "currentMin"}, {3, "currentMax"}, {2, "currentValue"}, {5, "visible"}, {6, "plot"},
                {7, "color"}, {8, "uuid"}});
}

bool MonitorGoalsModel::Insert(const std::shared_ptr<Goal>& goal) {
  if (index_.count(goal->id)) return false;
  // The size before push_back is the row the goal is about to get; swapping the two lines would
  // put each index one too high.
  index_[goal->id] = goals_.size();
  goals_.push_back(goal);
  return true;
}

std::shared_ptr<MonitorGoalsModel::Goal> MonitorGoalsModel::MakeGoal(const fast_sim::GoalRecord& record) {
  auto goal = std::make_shared<Goal>();
  goal->id = record.id;
  goal->name = record.name;
  // The flag is true only while the list is empty, so a goal must be made before it is inserted.
  goal->colour = ColourText(znq_controls::GetNewColor(goals_.empty()));
  goal->plot = std::make_shared<MonitorGoalsPointsModel>(goal->id, monitor_);
  return goal;
}

void MonitorGoalsModel::SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor) {
  if (monitor == monitor_) return;
  // Connections and open insertions end before the reset starts, so that the reset does not fall
  // inside an announced insertion. The new connections are made after modelReset_, when the rows
  // they refer to are in place.
  connections_.clear();
  for (auto& g : goals_)
    if (g->plot) g->plot->EndAppendIfPending();
  modelAboutToBeReset_();
  monitor_ = monitor;
  goals_.clear();
  index_.clear();
  last_row_ = -1;
  if (monitor_) {
    for (const auto& id : monitor_->GoalIds()) {
      if (index_.count(id)) continue;
      const auto record = monitor_->Goal(id);
      if (record) Insert(MakeGoal(*record));
    }
  }
  modelReset_();
  if (!monitor_) return;
  connections_.emplace_back(
      monitor_->OnPointsAdding([this](const std::wstring& id, int count) { OnGoalPointsAdded(id, count); }));
  connections_.emplace_back(monitor_->OnGoalChanged([this](const std::wstring& id) { OnGoalValuesChanged(id); }));
  connections_.emplace_back(monitor_->OnGoalAdded([this](const std::wstring& id) { OnGoalAdded(id); }));
}

void MonitorGoalsModel::OnGoalAdded(const std::wstring& id) {
  // A repeated identifier adds no row, so it announces none either.
  if (!monitor_ || index_.count(id)) return;
  const auto record = monitor_->Goal(id);
  if (!record) return;
  // Whatever can end this early is done before the announcement, so an announced row is also
  // inserted.
  auto goal = MakeGoal(*record);
  rowsAboutToBeInserted_(rowCount(), 1);
  Insert(goal);
  rowsInserted_();
}

void MonitorGoalsModel::OnGoalPointsAdded(const std::wstring& id, int count) {
  const int row = RowOf(id);
  if (row < 0) return;
  goals_[row]->plot->BeginAppend(count);
}

void MonitorGoalsModel::OnGoalValuesChanged(const std::wstring& id) {
  const int r = RowOf(id);
  if (r < 0 || !monitor_) return;
  Goal& g = *goals_[r];
  // The announced rows are closed first, so the value notices below do not arrive in the middle of
  // an insertion.
  g.plot->EndAppendIfPending();
  // The points model keeps where the monitor's record lies (a copy, for a monitor without).
  const fast_sim::GoalRecord* record = g.plot->Record();
  if (!record) return;
  auto changed = [](double stored, double now) {
    // A difference with NaN is NaN and compares false, so the second test catches a step into or
    // out of it: from 5 to NaN counts as a change, from NaN to NaN does not.
    return std::abs(now - stored) >= kChange || std::isnan(now) != std::isnan(stored);
  };
  if (changed(g.current, record->current)) {
    // Stored before the notice, so a listener that reads the row at once gets the new value.
    g.current = record->current;
    dataChanged_(r, 1, Roles(2));
  }
  bool range = false;
  if (changed(g.min, record->min)) {
    g.min = record->min;
    dataChanged_(r, 1, Roles(4));
    range = true;
  }
  if (changed(g.max, record->max)) {
    g.max = record->max;
    dataChanged_(r, 1, Roles(3));
    range = true;
  }
  // Normalised values depend on both ends of the range, so a new min or max also affects points
  // that arrived long ago.
  if (range) g.plot->NormalisedChanged();
}

// ---- selection flags ----

MonitorGoalsSelectionModel::MonitorGoalsSelectionModel(const znq_shared_array<CZNQString>& ids,
                                                       const znq_shared_array<CZNQString>& preselected) {
  const std::set<CZNQString> chosen(preselected.begin(), preselected.end());
  // The rows follow ids in order; a preselected identifier that is not among them is ignored.
  for (const auto& id : ids) items_.push_back({id, chosen.count(id) > 0});
}

ModelValue MonitorGoalsSelectionModel::data(int row, int role) const {
  if (row < 0 || row >= rowCount()) return {};
  if (role == 1) return items_[row].id;
  if (role == 2) return items_[row].selected;
  return {};
}

bool MonitorGoalsSelectionModel::setData(int row, const ModelValue& value, int role) {
  if (row < 0 || row >= rowCount() || role != 2) return false;
  const bool* on = std::get_if<bool>(&value);
  if (!on) return false;
  // As with goal visibility, a repeated value is accepted but not announced.
  if (*on != items_[row].selected) {
    items_[row].selected = *on;
    dataChanged_(row, 1, Roles(2));
  }
  return true;
}

RoleNames MonitorGoalsSelectionModel::roleNames() const { return Names({{1, "uuid"}, {2, "selected"}}); }

}  // namespace Panelor
