// The compare session as the study controller uses it: the comparer library that compares the
// results of a study's scenarios feature by feature lives outside the study module; these are
// the few operations the controller calls on it, in the comparer's own terms.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace znq_controls {
class IZNQProgressCtrl;
class IZNQGridData;
}
using IZNQProgressControl = znq_controls::IZNQProgressCtrl;
namespace znq_compare {
class IZNQCompareSession;
class IZNQComparer;
class IZNQCompareFeature;
class IZNQProjectEntry;
}  // namespace znq_compare

/// One compare feature (a plot, a scene, the goals, ...) as the comparer holds it.
class IZNQCompareFeature {
 public:
  virtual ~IZNQCompareFeature() = default;
  virtual std::wstring GetDisplayName() = 0;
  /// Whether the feature takes part in the comparison.
  virtual bool IsIncluded() = 0;
  virtual void SetIncluded(bool included) = 0;
  /// Marked when the feature no longer exists in the host project.
  virtual bool IsMissing() = 0;
  /// The feature's kind as the comparer numbers it (1 to 20); 0 when it gives none.
  virtual int GetKind() { return 0; }
  /// The comparer's own feature object, which the compare panel asks for its tables and
  /// charts; null when the session has none behind it.
  virtual std::shared_ptr<znq_compare::IZNQCompareFeature> GetComparerFeature() { return nullptr; }
  /// The group a particle-study injection is listed under; empty for other features.
  virtual std::wstring GetGroupName() { return {}; }
  /// 1 when the feature's results cannot be compared at the moment; 0 otherwise.
  virtual int GetAvailability() { return 0; }
  /// The feature's entry of one scenario (by identity), whose item takes the row's caption,
  /// state and description; null when the feature has none for it.
  virtual std::shared_ptr<znq_compare::IZNQProjectEntry> GetProjectEntry(const std::wstring& /*identity*/) {
    return nullptr;
  }
  /// The text the comparer knows the feature by across sessions; empty when it has none.
  virtual std::wstring GetIdentity() { return {}; }
  /// Marks the feature as no longer in the host project, or clears the mark.
  virtual void SetMissing(bool /*missing*/) {}
};

/// One scenario project handed to the comparer: its identity, row label and result files.
struct CompareProject {
  std::wstring identity;
  std::wstring label;
  std::wstring resultsFile;  // ".fld"
  std::wstring projectFile;  // ".cpt"
  bool operator==(const CompareProject&) const = default;
};

/// The scenario projects as the study lists them for the comparer: the host document's path,
/// the configuration they are grouped under, and the projects in row order.
struct CompareProjectList {
  std::wstring modelPath;
  std::wstring configuration;
  std::vector<CompareProject> projects;
};

/// A results export of the comparer as the task file lists it: its name, the value text it
/// holds and its type text.
struct CompareExportItem {
  std::wstring name, valueText, typeText;
};
/// An item with result files as the task file lists it: its name, its result folder text and
/// its files (name, type).
struct CompareResultFileItem {
  std::wstring name, folder;
  std::vector<std::pair<std::wstring, std::wstring>> files;
};

/// The comparer's session of one study.
class IZNQCompareSession {
 public:
  /// The goals feature's kind; every walk over the features leaves it out.
  static constexpr int kGoalsFeature = 13;
  static constexpr int kFirstKind = 1, kLastKind = 20;

  virtual ~IZNQCompareSession() = default;
  /// The study folder where the session keeps its state.
  virtual void SetFolder(const std::wstring& folder) = 0;
  /// Stores the session's state in its folder.
  virtual void Save(int flags) = 0;
  /// Reads a stored state from its folder: 0 when loaded; otherwise the session is unchanged.
  virtual int Load(int flags, bool update, int reserved) = 0;
  /// Drops what the comparer holds of one scenario (by identity), or of all (null).
  virtual void Forget(const wchar_t* scenarioIdentity) = 0;
  /// The scenario projects to compare, in row order (replaces the earlier list).
  virtual void SetProjects(const std::vector<CompareProject>& projects) = 0;
  /// The same with the host document's path and the configuration they belong to, as the
  /// study hands them over: a new project list on the session's project set, the model path,
  /// one group of the configuration with the projects, and the list given to the session.
  virtual void SetProjectList(const CompareProjectList& list) { SetProjects(list.projects); }
  /// Brings the session up to date with a fresh one over the host project's current state:
  /// the changes of its project set taken over. Nothing for a session without a comparer.
  virtual void RefreshFrom(IZNQCompareSession& /*fresh*/) {}
  /// The feature of that identity; null when the session has none.
  virtual boost::shared_ptr<IZNQCompareFeature> FindFeature(const std::wstring& /*identity*/) { return {}; }
  /// The names of the study's goals, for the goals feature.
  virtual void SetGoalNames(const std::vector<std::wstring>& names) = 0;
  /// The study's parameters by scenario row (captions as the project list labels them), for
  /// the charts the comparer draws over a parameter.
  virtual void SetParameterGrid(const std::shared_ptr<znq_controls::IZNQGridData>& /*grid*/) {}
  /// The features of one kind, in the comparer's order.
  virtual std::vector<boost::shared_ptr<IZNQCompareFeature>> GetFeatures(int kind) = 0;
  /// Every feature of the session, of every kind, in the comparer's order.
  virtual std::vector<boost::shared_ptr<IZNQCompareFeature>> GetAllFeatures() { return {}; }
  /// The view's progress control, held weakly.
  virtual void SetProgressControl(const boost::weak_ptr<IZNQProgressControl>& progress) = 0;
  /// Exports the compared results of one scenario (by identity) into folder under label;
  /// false when nothing was exported. A session without results exports exports nothing.
  virtual bool ExportResults(const std::wstring& /*folder*/, const std::wstring& /*identity*/,
                             const std::wstring& /*label*/) {
    return false;
  }
  /// Whether the comparer compares while the study runs.
  virtual void SetCompareFlag(bool /*compare*/) {}
  /// Reads the results of one scenario row into the comparison; 0 when the row is compared.
  virtual int UpdateScenario(int /*row*/) { return 0; }
  /// Saves the results of every compared scenario into a folder the comparer asks for.
  virtual void SaveAllResultsToFolder(int /*mode*/) {}
  /// The results exports of one kind that answer as exports, in the session's order.
  virtual std::vector<CompareExportItem> GetExportItems(int /*kind*/) { return {}; }
  /// The items that have result files, in the session's order.
  virtual std::vector<CompareResultFileItem> GetResultFileItems() { return {}; }
  /// The comparer's own session, which the compare panel asks for its units converter and its
  /// notifications; null when there is none behind this one.
  virtual std::shared_ptr<znq_compare::IZNQCompareSession> GetComparerSession() { return nullptr; }
  /// The definition page's options the session keeps: the configuration tree sorted under its
  /// projects, the feature list grouped by kind. A session that keeps none answers false.
  virtual void SetSort(bool /*sort*/) {}
  virtual void GetSort(bool& sort) { sort = false; }
  virtual void SetExpandAll(bool /*expand*/) {}
  virtual void GetExpandAll(bool& expand) { expand = false; }
};

/// The controller's session over the host project's comparer (its panel data's compare
/// factory): the study's own, or with `fresh` a short-lived one over the project's current
/// state; null when the comparer offers none.
boost::shared_ptr<IZNQCompareSession> MakeHostCompareSession(
    const std::shared_ptr<znq_compare::IZNQComparer>& comparer, bool fresh = false);

/// A results export of the comparer (features of kind 16 that are exports): a named export
/// that takes one text per scenario from the external optimiser.
class IZNQCompareResultsExport {
 public:
  static constexpr int kKind = 16;
  virtual ~IZNQCompareResultsExport() = default;
  virtual std::wstring GetName() = 0;
  /// Stores text as the value of the export's settings entry for the scenario (by identity);
  /// false when the export has no entry for it.
  virtual bool SetScenarioText(const std::wstring& identity, const std::wstring& text) = 0;
};
