// The solver monitor's list models: the goals of a run (one row per goal, following the
// monitor's notifications), the points of one goal read live from the monitor, the goal list of
// one plot and the check flags of the goals selection dialog.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "monitor/widgets/ui_widgets.h"
#include "platform/core/monitor.h"

namespace Panelor {

using ui_widgets::ModelValue;
using ui_widgets::RoleNames;

/// A goal's record: the monitor's own when it gives access to it, else a copy kept in `copy`;
/// null when the monitor does not know the goal.
const fast_sim::GoalRecord* LookUpGoal(const fast_sim::IMonitor& monitor, const std::wstring& id,
                                       std::optional<fast_sim::GoalRecord>& copy);

/// The points of one goal: abscissae, values and values normalised to the goal's range.
class MonitorGoalsPointsModel : public ui_widgets::ListModelBase {
 public:
  MonitorGoalsPointsModel(CZNQString goal, std::shared_ptr<fast_sim::IMonitor> monitor);
  int rowCount() const override;
  ModelValue data(int row, int role) const override;
  bool setData(int row, const ModelValue& value, int role) override;
  RoleNames roleNames() const override;

  /// Used by the goals model, which follows the monitor for this model: rows are about to be
  /// added, the goal's values changed, its range changed. Begin and end always pair up.
  void BeginAppend(int count);
  void EndAppendIfPending();
  void NormalisedChanged();
  bool pending() const { return pending_; }
  /// The monitor's record of the goal (null when the monitor does not know it).
  const fast_sim::GoalRecord* Record() const;

 private:
  CZNQString goal_;
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  bool pending_ = false;
  mutable std::optional<fast_sim::GoalRecord> copy_;
  mutable const fast_sim::GoalRecord* record_ = nullptr;
};

/// The identifiers of the goals one plot shows ("uuid").
class MonitorGoalsViewModel : public ui_widgets::ListModelBase {
 public:
  int rowCount() const override { return static_cast<int>(ids_.size()); }
  ModelValue data(int row, int role) const override;
  bool setData(int, const ModelValue&, int) override { return false; }
  RoleNames roleNames() const override;
  /// Replaces the list between notifications 5 and 6.
  void SetGoals(const znq_shared_array<CZNQString>& ids);
  const std::vector<CZNQString>& ids() const { return ids_; }

 private:
  std::vector<CZNQString> ids_;
};

/// The goals of the monitor's run.
class MonitorGoalsModel : public ui_widgets::ListModelBase {
 public:
  struct Goal {
    CZNQString id, name, colour;
    double current = 0, min = 0, max = 0;
    bool visible = true;
    std::shared_ptr<MonitorGoalsPointsModel> plot;
  };

  MonitorGoalsModel() = default;
  ~MonitorGoalsModel() override;
  int rowCount() const override { return static_cast<int>(goals_.size()); }
  ModelValue data(int row, int role) const override;
  /// Only "visible" (5) with a boolean; false for any other role, row or value kind.
  bool setData(int row, const ModelValue& value, int role) override;
  RoleNames roleNames() const override;

  /// Rebuilds the goals from a monitor and follows it (an empty one gives an empty model).
  void SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor);
  std::shared_ptr<Goal> MakeGoal(const fast_sim::GoalRecord& record);
  void OnGoalPointsAdded(const std::wstring& id, int count);
  void OnGoalValuesChanged(const std::wstring& id);
  void OnGoalAdded(const std::wstring& id);

  const std::shared_ptr<fast_sim::IMonitor>& monitor() const { return monitor_; }
  /// Row of an identifier; -1 when absent.
  int RowOf(const std::wstring& id) const;

 private:
  bool Insert(const std::shared_ptr<Goal>& goal);
  std::vector<std::shared_ptr<Goal>> goals_;
  std::unordered_map<std::wstring, std::size_t> index_;
  // The monitor reports a goal's new points and its change one after the other: the row of the
  // last identifier is kept to spare the second lookup.
  mutable std::wstring last_id_;
  mutable int last_row_ = -1;
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  ui_widgets::Connections connections_;
};

/// One check flag per goal for the goals selection dialog.
class MonitorGoalsSelectionModel : public ui_widgets::ListModelBase {
 public:
  MonitorGoalsSelectionModel(const znq_shared_array<CZNQString>& ids, const znq_shared_array<CZNQString>& preselected);
  int rowCount() const override { return static_cast<int>(items_.size()); }
  ModelValue data(int row, int role) const override;
  /// Only "selected" (2) of an existing row with a boolean; false otherwise.
  bool setData(int row, const ModelValue& value, int role) override;
  RoleNames roleNames() const override;
  struct Item {
    CZNQString id;
    bool selected = false;
  };
  const std::vector<Item>& items() const { return items_; }

 private:
  std::vector<Item> items_;
};

}  // namespace Panelor
