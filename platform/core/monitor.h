// The solver monitor as the monitor dialog reads it: goals with their points, the abscissa
// columns common to all goals, progress, status, log messages, information items, refinements
// and extreme values, each with a named change notification. Notifications that concern one
// goal always carry its identifier.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/signals_fwd.h"

namespace fast_sim {

using Connection = boost::signals2::connection;

/// Identifier of an information item; 33 is the solver's console text, the others are the
/// monitor's own.
using InfoIDs = int;
inline constexpr InfoIDs kInfoConsole = 33;

/// One log message: its text, its code (a monitor status code) and a number (negative: none).
struct LogMessage {
  std::wstring text;
  int code = 0;
  int number = -1;
};

/// One mesh refinement.
struct RefinementElement {
  int number = 0;
  double a = 0;
  int c = 0;
  double b = 0;
  int d = 0, e = 0;
  int before[5] = {0, 0, 0, 0, 0};
  int after[5] = {0, 0, 0, 0, 0};
};

/// One goal: identifier, name, unit kind, its values (one per abscissa row), and the current
/// value, minimum and maximum.
struct GoalRecord {
  std::wstring id, name;
  int unit = 0;
  std::vector<double> values;
  double current = 0, min = 0, max = 0;
  /// What the goal table shows: the progress code (0..10000; 1000..5000 mark a sample), the
  /// status code, five further values, the unit text and the sample's abscissa row.
  int progress = 0, status = 0;
  double delta = 0, criterion = 0, averaged = 0, minimum = 0, maximum = 0;
  std::wstring unit_text;
  int sample = -1;
};

/// One group of notices: its title and texts.
struct NoticeGroup {
  std::wstring title;
  std::vector<std::wstring> notices;
};
/// The monitor's notice groups, a fixed table.
inline constexpr std::size_t kNoticeGroupCount = 107;

/// The abscissa columns, one element per step: iterations, CPU time, physical time, volumes.
struct Abscissae {
  std::vector<int> iterations;
  std::vector<double> cpu, phys, volumes;
};

/// One watched extreme value.
struct MinMaxEntry {
  std::wstring name;
  double min = 0, max = 0;
};

/// The monitor's list of watched parameters with their extreme values, numbered from 0.
class IMinMaxList {
 public:
  virtual ~IMinMaxList() = default;
  virtual int Count() const = 0;
  virtual int UnitKind(int index) const = 0;
  virtual bool IsSelected(int index) const = 0;
  virtual void SetSelected(int index, bool selected) = 0;
  virtual std::wstring Name(int index) const = 0;
  /// The identifier that belongs to a parameter; false when it has none.
  virtual bool Identifier(int index, int& id) const = 0;
  virtual bool HasValues(int index) const = 0;
  virtual void Extremes(int index, double& smallest, double& largest) const = 0;
};

/// The monitor of one run. Read and notified on the UI thread only.
class IMonitor {
 public:
  virtual ~IMonitor() = default;
  /// 5, 6: overall and partial progress (0 to 100); 7, 8 their change notifications.
  virtual double OverallProgress() const = 0;
  virtual double PartialProgress() const = 0;
  virtual Connection OnOverallProgress(std::function<void()> cb) = 0;
  virtual Connection OnPartialProgress(std::function<void()> cb) = 0;
  /// 9: one notification after each step's values were added to every goal.
  virtual Connection OnUpdated(std::function<void()> cb) = 0;
  /// 10, 11, 12: an information item as text, number or integer; 0 / false when not available.
  virtual int InfoText(InfoIDs id, std::wstring& text) const = 0;
  virtual bool InfoNumber(InfoIDs id, double& value) const = 0;
  virtual bool InfoInteger(InfoIDs id, int& value) const = 0;
  /// 13: one item changed; 14: the monitor has seen its run start; 15: the set of items changed.
  virtual Connection OnInfoChanged(std::function<void(InfoIDs)> cb) = 0;
  virtual bool IsReady() const = 0;
  virtual Connection OnInfoSetChanged(std::function<void()> cb) = 0;
  /// 16, 17, 18: the goal identifiers in order, one goal's record (empty for an unknown id), the
  /// abscissa columns.
  virtual std::vector<std::wstring> GoalIds() const = 0;
  virtual std::optional<GoalRecord> Goal(const std::wstring& id) const = 0;
  /// The monitor's own record of a goal, valid until the monitor changes; null for an unknown id.
  virtual const GoalRecord* FindGoal(const std::wstring& /*id*/) const { return nullptr; }
  virtual const Abscissae& GetAbscissae() const = 0;
  /// 19, 20: all messages and refinements so far, oldest first.
  virtual std::vector<LogMessage> Messages() const = 0;
  virtual std::vector<RefinementElement> Refinements() const = 0;
  /// 21, 22: the notice groups and their change notification.
  virtual std::vector<std::wstring> NoticeGroups() const = 0;
  virtual Connection OnNoticesChanged(std::function<void()> cb) = 0;
  /// The notice groups as a table of kNoticeGroupCount entries (title and texts).
  virtual std::vector<NoticeGroup> NoticeTable() const { return std::vector<NoticeGroup>(kNoticeGroupCount); }
  /// 28: the chart size of an abscissa class (1 iterations, 2 physical time, 0 the others).
  virtual bool ChartSize(int /*abscissa_class*/, double& /*size*/) const { return false; }
  /// 23, 24: the extreme values and their change notification.
  virtual std::vector<MinMaxEntry> MinMax() const = 0;
  virtual Connection OnMinMaxChanged(std::function<void()> cb) = 0;
  /// 23 as a list object: the watched parameters with selection flags; null when none.
  virtual std::shared_ptr<IMinMaxList> MinMaxList() { return nullptr; }
  /// 25: points are about to be added to a goal (identifier, count): fired before they are.
  virtual Connection OnPointsAdding(std::function<void(const std::wstring&, int)> cb) = 0;
  /// 26: a goal's values, current value or extremes changed.
  virtual Connection OnGoalChanged(std::function<void(const std::wstring&)> cb) = 0;
  /// 27: a goal was added (its record exists, with no values yet).
  virtual Connection OnGoalAdded(std::function<void(const std::wstring&)> cb) = 0;
  /// 29, 30: the status text and its change notification.
  virtual std::wstring StatusText() const = 0;
  virtual Connection OnStatusChanged(std::function<void()> cb) = 0;
  /// 31: an information item's new text; 32: each new message; 33: each new refinement.
  virtual Connection OnInfo(std::function<void(InfoIDs, const std::wstring&)> cb) = 0;
  virtual Connection OnMessage(std::function<void(const LogMessage&)> cb) = 0;
  virtual Connection OnRefinement(std::function<void(const RefinementElement&)> cb) = 0;
};

}  // namespace fast_sim
