// The monitor behind a stand-in calculation's run, filled from the solver's feed on the UI
// thread in a fixed order, because the monitor's readers read rows live: the abscissa columns
// first; then per goal the points-adding notice before its value is appended, and the goal's
// change notice after; one update notice per step (and one after the end's final goal figures);
// other items are stored before their notice. The information items the run's figures give
// (iteration, cells, travels, times, status, solver) are kept from the feed's events, and the
// console gathers the solver's messages and console lines.
// A goal's record holds what the user reads: its values and figures in the display unit the
// start announced (a spread scaled only), with the unit's text; the feed's are in base units.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "platform/core/core_interfaces.h"
#include "standin/feed.h"

namespace standin {

/// One watched parameter of the monitor's minimum/maximum list.
struct WatchedExtremes {
  std::wstring name;
  int unit = 0;
  int id = 0;
  bool has_id = false;
  bool selected = true;
  bool has_values = false;
  double min = 0, max = 0;
};

class FeedMonitor : public fast_sim::IMonitor {
 public:
  /// Applies one checked feed event (see ParseFeedLine).
  void Apply(const FeedEvent& event);

  double OverallProgress() const override { return overall_; }
  double PartialProgress() const override { return partial_; }
  fast_sim::Connection OnOverallProgress(std::function<void()> cb) override {
    return overall_changed_.connect(cb);
  }
  fast_sim::Connection OnPartialProgress(std::function<void()> cb) override {
    return partial_changed_.connect(cb);
  }
  fast_sim::Connection OnUpdated(std::function<void()> cb) override { return updated_.connect(cb); }
  int InfoText(fast_sim::InfoIDs id, std::wstring& text) const override;
  bool InfoNumber(fast_sim::InfoIDs id, double& value) const override;
  bool InfoInteger(fast_sim::InfoIDs id, int& value) const override;
  fast_sim::Connection OnInfoChanged(std::function<void(fast_sim::InfoIDs)> cb) override {
    return info_changed_.connect(cb);
  }
  bool IsReady() const override { return ready_; }
  fast_sim::Connection OnInfoSetChanged(std::function<void()> cb) override {
    return info_set_changed_.connect(cb);
  }
  std::vector<std::wstring> GoalIds() const override { return order_; }
  std::optional<fast_sim::GoalRecord> Goal(const std::wstring& id) const override;
  const fast_sim::GoalRecord* FindGoal(const std::wstring& id) const override;
  const fast_sim::Abscissae& GetAbscissae() const override { return abscissae_; }
  std::vector<fast_sim::LogMessage> Messages() const override { return messages_; }
  std::vector<fast_sim::RefinementElement> Refinements() const override { return refinements_; }
  std::vector<std::wstring> NoticeGroups() const override { return {}; }
  fast_sim::Connection OnNoticesChanged(std::function<void()> cb) override {
    return notices_changed_.connect(cb);
  }
  /// The extents of the run so far from its start: class 1 in iterations, 2 in physical time,
  /// 0 in travels; false before the first step (or without travels for class 0).
  bool ChartSize(int abscissa_class, double& size) const override;
  std::vector<fast_sim::MinMaxEntry> MinMax() const override;
  /// The watched parameters as a list whose selection the user may change; null until the feed
  /// named one.
  std::shared_ptr<fast_sim::IMinMaxList> MinMaxList() override;
  fast_sim::Connection OnMinMaxChanged(std::function<void()> cb) override {
    return minmax_changed_.connect(cb);
  }
  fast_sim::Connection OnPointsAdding(std::function<void(const std::wstring&, int)> cb) override {
    return points_adding_.connect(cb);
  }
  fast_sim::Connection OnGoalChanged(std::function<void(const std::wstring&)> cb) override {
    return goal_changed_.connect(cb);
  }
  fast_sim::Connection OnGoalAdded(std::function<void(const std::wstring&)> cb) override {
    return goal_added_.connect(cb);
  }
  std::wstring StatusText() const override { return status_; }
  fast_sim::Connection OnStatusChanged(std::function<void()> cb) override {
    return status_changed_.connect(cb);
  }
  fast_sim::Connection OnInfo(std::function<void(fast_sim::InfoIDs, const std::wstring&)> cb) override {
    return info_.connect(cb);
  }
  fast_sim::Connection OnMessage(std::function<void(const fast_sim::LogMessage&)> cb) override {
    return message_.connect(cb);
  }
  fast_sim::Connection OnRefinement(std::function<void(const fast_sim::RefinementElement&)> cb) override {
    return refinement_.connect(cb);
  }

 private:
  /// The map of a goal's base values to what the user reads (display = base × scale + offset).
  struct Display {
    double scale = 1.0, offset = 0.0;
  };
  void AddGoal(const std::wstring& id, const std::wstring& name, int unit, const Json* announced = nullptr);
  void Step(const Json& body);
  void TakeFigures(fast_sim::GoalRecord& goal, const Json& figures) const;
  Display DisplayOf(const std::wstring& id) const;
  void TakeMinMax(const Json& body);
  /// Stores an information item's number and tells its readers.
  void SetInfoNumber(fast_sim::InfoIDs id, double value);
  void SetInfoText(fast_sim::InfoIDs id, const std::wstring& text);
  /// Appends a line to the console text (information 33).
  void AppendConsole(const std::wstring& line);

  double overall_ = 0, partial_ = 0;
  bool ready_ = false;
  std::wstring status_;
  std::vector<std::wstring> order_;
  std::map<std::wstring, fast_sim::GoalRecord> goals_;
  std::map<std::wstring, Display> display_;
  fast_sim::Abscissae abscissae_;
  std::map<fast_sim::InfoIDs, std::wstring> info_texts_;
  std::map<fast_sim::InfoIDs, double> info_numbers_;
  std::vector<fast_sim::LogMessage> messages_;
  std::vector<fast_sim::RefinementElement> refinements_;
  std::vector<double> travels_;
  std::shared_ptr<std::vector<WatchedExtremes>> watched_ = std::make_shared<std::vector<WatchedExtremes>>();
  std::shared_ptr<fast_sim::IMinMaxList> watched_list_;

  boost::signals2::signal<void()> overall_changed_, partial_changed_, updated_, info_set_changed_,
      notices_changed_, minmax_changed_, status_changed_;
  boost::signals2::signal<void(fast_sim::InfoIDs)> info_changed_;
  boost::signals2::signal<void(const std::wstring&, int)> points_adding_;
  boost::signals2::signal<void(const std::wstring&)> goal_changed_, goal_added_;
  boost::signals2::signal<void(fast_sim::InfoIDs, const std::wstring&)> info_;
  boost::signals2::signal<void(const fast_sim::LogMessage&)> message_;
  boost::signals2::signal<void(const fast_sim::RefinementElement&)> refinement_;
};

/// One run of a calculation: its monitor.
class StandinRun : public platform::core::IZNQRun {
 public:
  std::shared_ptr<fast_sim::IMonitor> Monitor() override { return monitor_; }
  const std::shared_ptr<FeedMonitor>& feed_monitor() const { return monitor_; }

 private:
  std::shared_ptr<FeedMonitor> monitor_ = std::make_shared<FeedMonitor>();
};

}  // namespace standin
