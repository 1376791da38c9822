// Stand-ins for what lies outside Panelor: a monitor whose notifications the caller fires, a
// project with a current calculation and run, an analysis, an options store and a calculation
// agent that records its calls (the tests, and the presenter's scenes of the monitor).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "platform/core/calculation_control.h"
#include "platform/core/core_interfaces.h"
#include "platform/core/monitor.h"
#include "platform/core/project_agent.h"

namespace panelor_standin {

// A parameter list that the caller fills through params. The indexed methods that read or write an
// entry use at(), so an index outside the list throws std::out_of_range.
class FakeMinMaxList : public fast_sim::IMinMaxList {
 public:
  struct Param {
    std::wstring name;
    bool selected = false;
    bool has_values = false;
    double lo = 0, hi = 0;
    // A negative number means that the parameter has no identifier; 0 is a valid one.
    int id = -1;
  };
  std::vector<Param> params;
  int Count() const override { return static_cast<int>(params.size()); }
  int UnitKind(int) const override { return 0; }
  bool IsSelected(int i) const override { return params.at(i).selected; }
  void SetSelected(int i, bool s) override { params.at(i).selected = s; }
  std::wstring Name(int i) const override { return params.at(i).name; }
  // The id is written in either case, so the return value has to be checked before using it: the
  // default -1 is handed out together with false.
  bool Identifier(int i, int& id) const override {
    id = params.at(i).id;
    return id >= 0;
  }
  bool HasValues(int i) const override { return params.at(i).has_values; }
  // Gives lo and hi even when has_values is false, and they are 0 by default. A caller tells real
  // extremes from these by HasValues.
  void Extremes(int i, double& lo, double& hi) const override {
    lo = params.at(i).lo;
    hi = params.at(i).hi;
  }
};

// The getters hand back the public fields as they stand. Writing a field notifies nobody, so the
// caller sets the field first and then fires the matching signal; AddGoal, Step and SetValues do
// both for goals.
class FakeMonitor : public fast_sim::IMonitor {
 public:
  // ---- what the test does ----
  /// Adds a goal record and fires the goal-added notification (again for a known id).
  void AddGoal(const std::wstring& id, const std::wstring& name);
  /// One step: abscissae grow by one, each goal with a value gets it (adding, append, changed).
  void Step(int iteration, const std::map<std::wstring, double>& values);
  /// Sets a goal's current, min and max and fires the changed notification.
  void SetValues(const std::wstring& id, double current, double min, double max);
  // Sorted by id, which is why order is kept beside it. Adding goals does not move the records, so
  // a pointer from FindGoal stays valid while its record remains in the map.
  std::map<std::wstring, fast_sim::GoalRecord> goals;
  // The ids in the order of adding, as GoalIds reports them and as the goal table lists its rows.
  std::vector<std::wstring> order;
  fast_sim::Abscissae abscissae;
  // Firing message does not store anything here. A message that should survive a rebuild of the
  // log view has to be pushed here as well.
  std::vector<fast_sim::LogMessage> messages;
  std::vector<fast_sim::RefinementElement> refinements;
  // Starts with one default group for each of the kNoticeGroupCount indices, so a group can be
  // filled by index without growing the vector.
  std::vector<fast_sim::NoticeGroup> notices = std::vector<fast_sim::NoticeGroup>(fast_sim::kNoticeGroupCount);
  // InfoNumber and InfoInteger both read this map, the latter cutting the fraction off: 7.9 is
  // reported as 7. An id without an entry makes them return false and leave the output untouched.
  std::map<int, double> numbers;
  // Kept apart from numbers, so one id may have a text, a number, both or neither.
  std::map<int, std::wstring> texts;
  std::shared_ptr<FakeMinMaxList> minmax = std::make_shared<FakeMinMaxList>();
  double overall = 0, partial = 0, chart_size = 0;
  // The class that ChartSize was last asked for, -1 until the first call. It lets the caller see
  // which abscissa a view used.
  int chart_class = -1;
  bool ready = true;
  std::wstring status;
  // Firing one of these signals runs the connected callbacks in the firing thread before the call
  // returns, so their effects can be checked on the next line.
  boost::signals2::signal<void()> overall_changed, partial_changed, updated, info_set_changed, notices_changed,
      minmax_changed, status_changed;
  boost::signals2::signal<void(fast_sim::InfoIDs)> info_changed;
  // Carries the goal's id and the number of values about to be added, which is 1 in Step.
  boost::signals2::signal<void(const std::wstring&, int)> points_adding;
  boost::signals2::signal<void(const std::wstring&)> goal_changed, goal_added;
  boost::signals2::signal<void(fast_sim::InfoIDs, const std::wstring&)> info;
  boost::signals2::signal<void(const fast_sim::LogMessage&)> message;
  boost::signals2::signal<void(const fast_sim::RefinementElement&)> refinement;

  // ---- the monitor's face ----
  double OverallProgress() const override { return overall; }
  double PartialProgress() const override { return partial; }
  fast_sim::Connection OnOverallProgress(std::function<void()> cb) override { return overall_changed.connect(cb); }
  fast_sim::Connection OnPartialProgress(std::function<void()> cb) override { return partial_changed.connect(cb); }
  fast_sim::Connection OnUpdated(std::function<void()> cb) override { return updated.connect(cb); }
  int InfoText(fast_sim::InfoIDs id, std::wstring& text) const override;
  bool InfoNumber(fast_sim::InfoIDs id, double& value) const override;
  bool InfoInteger(fast_sim::InfoIDs id, int& value) const override;
  fast_sim::Connection OnInfoChanged(std::function<void(fast_sim::InfoIDs)> cb) override {
    return info_changed.connect(cb);
  }
  bool IsReady() const override { return ready; }
  fast_sim::Connection OnInfoSetChanged(std::function<void()> cb) override { return info_set_changed.connect(cb); }
  // A copy, so a loop over it is not disturbed by goals added meanwhile.
  std::vector<std::wstring> GoalIds() const override { return order; }
  std::optional<fast_sim::GoalRecord> Goal(const std::wstring& id) const override;
  const fast_sim::GoalRecord* FindGoal(const std::wstring& id) const override;
  // A reference to the live data: a later Step shows through it, but may move the vectors'
  // elements, so pointers to single elements do not last.
  const fast_sim::Abscissae& GetAbscissae() const override { return abscissae; }
  std::vector<fast_sim::LogMessage> Messages() const override { return messages; }
  std::vector<fast_sim::RefinementElement> Refinements() const override { return refinements; }
  // Stays empty whatever notices holds; NoticeTable is the method that reports them.
  std::vector<std::wstring> NoticeGroups() const override { return {}; }
  fast_sim::Connection OnNoticesChanged(std::function<void()> cb) override { return notices_changed.connect(cb); }
  std::vector<fast_sim::NoticeGroup> NoticeTable() const override { return notices; }
  bool ChartSize(int abscissa_class, double& size) const override;
  // Empty even when minmax has parameters; those are reached through MinMaxList.
  std::vector<fast_sim::MinMaxEntry> MinMax() const override { return {}; }
  fast_sim::Connection OnMinMaxChanged(std::function<void()> cb) override { return minmax_changed.connect(cb); }
  // Hands out the shared list itself, so marks set through it appear in the caller's
  // minmax->params.
  std::shared_ptr<fast_sim::IMinMaxList> MinMaxList() override { return minmax; }
  fast_sim::Connection OnPointsAdding(std::function<void(const std::wstring&, int)> cb) override {
    return points_adding.connect(cb);
  }
  fast_sim::Connection OnGoalChanged(std::function<void(const std::wstring&)> cb) override {
    return goal_changed.connect(cb);
  }
  fast_sim::Connection OnGoalAdded(std::function<void(const std::wstring&)> cb) override {
    return goal_added.connect(cb);
  }
  std::wstring StatusText() const override { return status; }
  fast_sim::Connection OnStatusChanged(std::function<void()> cb) override { return status_changed.connect(cb); }
  fast_sim::Connection OnInfo(std::function<void(fast_sim::InfoIDs, const std::wstring&)> cb) override {
    return info.connect(cb);
  }
  fast_sim::Connection OnMessage(std::function<void(const fast_sim::LogMessage&)> cb) override {
    return message.connect(cb);
  }
  fast_sim::Connection OnRefinement(std::function<void(const fast_sim::RefinementElement&)> cb) override {
    return refinement.connect(cb);
  }
};

// Monitor gives null until the field is set, which lets a caller act out a run without a monitor.
class FakeRun : public platform::core::IZNQRun {
 public:
  std::shared_ptr<fast_sim::IMonitor> monitor;
  std::shared_ptr<fast_sim::IMonitor> Monitor() override { return monitor; }
};

// The run is null until it is assigned; FakeProject::SetRunMonitor makes both objects together.
class FakeCalculation : public platform::core::IZNQCalculationAgent {
 public:
  std::shared_ptr<FakeRun> run;
  std::shared_ptr<platform::core::IZNQRun> CurrentRun() override { return run; }
  // The callback is dropped and the connection returned is an empty one, so a listener hears of no
  // state change from here.
  boost::signals2::connection OnStateChanged(std::function<void()>) override { return {}; }
  bool SuspendResume(bool) override { return true; }
  bool Command(int) override { return true; }
};

// The fields are read at the time of the call, so a change takes effect on the next question
// without any notification.
class FakeAnalysis : public platform::core::IZNQAnalysis {
 public:
  bool time_dependent = false, s1 = false, s2 = false, s59 = false;
  int v58 = 0;
  bool IsTimeDependent() override { return time_dependent; }
  bool MonitorSwitch1() override { return s1; }
  bool MonitorSwitch2() override { return s2; }
  bool MonitorSwitch59() override { return s59; }
  int MonitorValue58() override { return v58; }
};

// Keeps the last saved options in memory as raw bytes, without looking into them.
class FakeStore : public platform::core::IZNQCalculationControlStore {
 public:
  std::vector<char> bytes;
  bool LoadOptions(std::vector<char>& out) override {
    // Empty bytes stand for nothing saved, and out is then left as it was. Saving an empty vector
    // therefore makes the next load return false.
    if (bytes.empty()) return false;
    out = bytes;
    return true;
  }
  bool SaveOptions(const std::vector<char>& in) override {
    bytes = in;
    return true;
  }
  std::shared_ptr<platform::core::IZNQNotificationSettings> GetNotification() override { return nullptr; }
};

// Analysis and store exist from the start, while calculation and units are null until set. Callers
// share these objects, so a field changed through the project is seen by whoever already holds the
// pointer.
class FakeProject : public platform::core::IZNQGUIProject {
 public:
  std::shared_ptr<FakeCalculation> calculation;
  std::shared_ptr<FakeAnalysis> analysis = std::make_shared<FakeAnalysis>();
  std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
  std::shared_ptr<IZNQUIUnitsConverter> units;
  std::shared_ptr<platform::core::IZNQConfiguration> GetConfiguration() override { return nullptr; }
  std::shared_ptr<platform::core::IZNQCalculationSetup> GetSetup() override { return nullptr; }
  std::wstring GetLastError() const override { return L""; }
  std::shared_ptr<platform::core::IZNQPathObject> GetPathObject() override { return nullptr; }
  bool ApplyParameterFile(const std::wstring&, const std::wstring&, int) override { return false; }
  bool WriteDataFile(int, const std::wstring&) override { return false; }
  bool GetModelValue(const std::wstring&, const std::wstring&, double&) override { return false; }
  bool GetDesignTableValue(const std::wstring&, double&) override { return false; }
  std::wstring ScenarioIdentity() const override { return L""; }
  std::shared_ptr<platform::core::IZNQCalculationAgent> CurrentCalculation() override { return calculation; }
  std::shared_ptr<platform::core::IZNQAnalysis> GetAnalysis() override { return analysis; }
  std::shared_ptr<platform::core::IZNQCalculationControlStore> GetCalculationControl() override { return store; }
  std::shared_ptr<IZNQUIUnitsConverter> GetOptionsUnitsConverter() override { return units; }
  /// A current calculation whose run has this monitor.
  void SetRunMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor);
};

class FakeCommands : public platform::core::IZNQCalculationCommands {
 public:
  std::vector<int> commands;
  std::vector<std::int32_t> watched;
  // Counts the calls, since watched holds just the latest ids and could not show that the same
  // list was sent twice.
  int watched_calls = 0;
  // Reads the value at once and stores a copy, so the pointer must not be null but need not stay
  // valid afterwards.
  void Command(const int* c) override { commands.push_back(*c); }
  void SetWatchedIdentifiers(const std::vector<std::int32_t>& ids) override {
    watched = ids;
    ++watched_calls;
  }
};

// Start, Suspend and Stop change the flags and log the call but do not fire state; the caller
// fires it to tell listeners of a new solver state.
class FakeAgent : public platform::core::IProjectCalculationAgent {
 public:
  bool running = false, suspended = false;
  int start_result = 0;
  // One list for the different kinds of call, so their order can be checked: starting, pausing and
  // going on gives "start", "suspend", "resume".
  std::vector<std::string> calls;
  std::shared_ptr<FakeCommands> commands = std::make_shared<FakeCommands>();
  boost::signals2::signal<void(IZNQSolver::State)> state;
  // The -1 values mark an interval that has not been set yet.
  struct {
    bool manual = false;
    double size = -1;
    int unit = -1;
  } interval;
  int Start() override;
  bool IsRunning() override { return running; }
  void Suspend(bool s) override;
  bool IsSuspended() override { return suspended; }
  void Stop(bool flag) override;
  // Returns the same object on each call, so what is sent through it can be read from commands
  // later.
  std::shared_ptr<platform::core::IZNQCalculationCommands> CalculationControl() override { return commands; }
  boost::signals2::connection ConnectSolverState(std::function<void(IZNQSolver::State)> f) override {
    return state.connect(f);
  }
  void SetAnalysisInterval(bool manual, double size, int unit) override {
    // The braces fill the fields in the order they are declared, so that order must stay manual,
    // size, unit.
    interval = {manual, size, unit};
    calls.push_back("interval");
  }
};

}  // namespace panelor_standin
