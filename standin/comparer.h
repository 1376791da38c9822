// The stand-in comparer: it keeps the projects the study lists, offers a fixed set of features
// (goals, goal plot, results export; the last reads each project's "project_results.xml"),
// hands its views the user's units converter (the goal values carry their unit kind), records
// every call in order so that tests can check what the study asked, and writes a
// project's goal values as CSV.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/comparer.h"
#include "platform/host/grid_data.h"

namespace standin {

/// Every call made on the comparer's objects, as "Object.Method(args)", in order.
class CompareLog {
 public:
  void Add(std::string call);
  std::vector<std::string> calls() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

/// The project folder of a run by its identity; empty when unknown.
using RunFolderFinder = std::function<std::filesystem::path(const std::wstring& identity)>;

/// One compared project; `runs` finds its folder when its files are named without one.
struct ComparedProject {
  std::wstring identity, label, fld, cpt, configuration;
  RunFolderFinder runs;
};

class StandinComparer : public znq_compare::IZNQComparer,
                        public znq_compare::IZNQPanelData,
                        public std::enable_shared_from_this<StandinComparer> {
 public:
  /// `allowed` tells whether the comparer may write a path (the core's folder rules); `runs`
  /// finds the folder of a project the study lists by its run's identity and its files' names
  /// alone.
  explicit StandinComparer(std::function<bool(const std::filesystem::path&)> allowed, RunFolderFinder runs = {})
      : allowed_(std::move(allowed)), runs_(std::move(runs)) {}
  std::shared_ptr<znq_compare::IZNQProjectList> CreateProjectList() override;
  /// One session per comparer: fresh the first time only.
  std::shared_ptr<znq_compare::IZNQCompareSession> CreateSession(bool& fresh) override;
  std::shared_ptr<znq_compare::IZNQComparer> GetCompareFactory() override { return shared_from_this(); }
  /// A session of its own over the project's features as they are now; its calls are logged
  /// as "Fresh.Method(args)".
  std::shared_ptr<znq_compare::IZNQCompareSession> CreateFreshSession() override;

  /// One feature of the project: its identity, kind and display name.
  struct FeatureSpec {
    std::wstring identity;
    int kind = 0;
    std::wstring name;
  };
  /// The project's features now (at first the goals, the goal plot and the results export). The
  /// study's session keeps the features it was made with; a fresh session shows these.
  void SetProjectFeatures(std::vector<FeatureSpec> features);
  std::vector<FeatureSpec> ProjectFeatures() const;

  const std::shared_ptr<CompareLog>& log() const { return log_; }
  /// The converter of the user's unit system that the session hands to its views; a new one
  /// (the user chose another unit system) is told to them as notification 11.
  void SetUnitsConverter(std::shared_ptr<IZNQUIUnitsConverter> converter);

  /// The session's units converter and who hears of its change; shared with the session.
  struct Units {
    std::mutex mutex;
    std::shared_ptr<IZNQUIUnitsConverter> converter;
    std::map<int, std::function<void()>> heard;
    int next = 0;
  };
  /// What the study last gave its session: the parameters by scenario (null before any) and
  /// the goal names.
  std::shared_ptr<znq_controls::IZNQGridData> ParameterGrid() const;
  std::vector<std::wstring> GoalNames() const;

 private:
  std::function<bool(const std::filesystem::path&)> allowed_;
  RunFolderFinder runs_;
  std::shared_ptr<CompareLog> log_ = std::make_shared<CompareLog>();
  std::shared_ptr<znq_compare::IZNQCompareSession> session_;
  std::shared_ptr<Units> units_ = std::make_shared<Units>();
  std::vector<FeatureSpec> features_ = {
      {L"goals", 13, L"Goals"}, {L"goal-plot", 12, L"Goal Plot 1"}, {L"results-export", 16, L"Export Results 1"}};
  mutable std::mutex mutex_;
};

}  // namespace standin
