// The product's comparer as the study drives it: a list of the scenario projects to compare,
// grouped by configuration; a compare session with its features (goals, goal plot, results
// export, ...) whose entries reach each project's result items; and, for the run module, whether
// anything is compared and an export of one project's goal values.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/chart_info.h"
#include "platform/core/image_attributes.h"

class IZNQUIUnitsConverter;
namespace znq_controls {
class IZNQGridData;
}

namespace znq_compare {

/// The item of a project entry (a row of a feature).
class IZNQEntryItem {
 public:
  virtual ~IZNQEntryItem() = default;
  virtual void SetState(int state) = 0;
  virtual void SetCaption(const std::wstring& caption) = 0;
  virtual void SetDescription(const std::wstring& description) = 0;
};

/// One project as a feature sees it.
class IZNQProjectEntry {
 public:
  virtual ~IZNQProjectEntry() = default;
  /// The entry's item; null when none.
  virtual std::shared_ptr<IZNQEntryItem> GetItem() = 0;
};

/// The set of projects a session compares.
class IZNQProjectSet {
 public:
  virtual ~IZNQProjectSet() = default;
  /// The identities of this set's projects that `other` does not hold, then those of `other`
  /// that this set does not hold, each prefixed with "+" or "-".
  virtual void CollectChanges(const IZNQProjectSet& other, std::vector<std::wstring>& changes) const = 0;
  virtual std::vector<std::wstring> Identities() const = 0;
};

/// A group of projects (one configuration).
class IZNQProjectGroup {
 public:
  virtual ~IZNQProjectGroup() = default;
  /// Adds a project: its scenario identity, row label, field and state file names, two texts.
  virtual std::shared_ptr<IZNQProjectEntry> AddProject(const std::wstring& identity,
                                                       const std::wstring& label, const std::wstring& fld,
                                                       const std::wstring& cpt, const std::wstring& a,
                                                       const std::wstring& b) = 0;
};

/// The projects to compare.
class IZNQProjectList {
 public:
  virtual ~IZNQProjectList() = default;
  virtual std::shared_ptr<IZNQProjectGroup> AddGroup(const std::wstring& configuration) = 0;
  virtual void SetProjectSet(const std::shared_ptr<IZNQProjectSet>& set) = 0;
  virtual void SetPreviousProjectSet(const std::shared_ptr<IZNQProjectSet>& set) = 0;
  virtual void SetModelPath(const std::wstring& path) = 0;
};

/// One feature of the comparison.
class IZNQCompareFeature {
 public:
  virtual ~IZNQCompareFeature() = default;
  virtual std::wstring GetIdentity() const = 0;
  virtual bool IsIncluded() const = 0;
  virtual void SetIncluded(bool included) = 0;
  /// The entry of a scenario's project; null when the feature has none for it.
  virtual std::shared_ptr<IZNQProjectEntry> GetProjectEntry(const std::wstring& identity) = 0;
  virtual int GetKind() const = 0;
  virtual std::wstring GetDisplayName() const = 0;
  virtual void SetMissing(bool missing) = 0;
  virtual bool IsMissing() const = 0;
  /// The settings of the charts on screen, handed over before the feature writes itself out
  /// (one record per chart, in order; empty without charts). A feature without charts ignores
  /// them.
  virtual void SetChartSettings(const std::vector<znq_rpr::ChartInfo>& /*charts*/) {}
  /// The group a particle-study injection is listed under; empty for other features.
  virtual std::wstring GetGroupName() const { return {}; }
  /// 1 when the feature's results cannot be compared at the moment; 0 otherwise.
  virtual int GetAvailability() const { return 0; }
};

/// What a feature may offer beside its comparison: writing it out by itself and the folder of
/// its files.
class IZNQCompareFeatureFiles {
 public:
  virtual ~IZNQCompareFeatureFiles() = default;
  /// Writes the comparison; false when the feature did not (the views then show the session's
  /// text again).
  virtual bool Export(bool ask) = 0;
  /// The folder of the feature's files; empty for none.
  virtual std::wstring GetFolder() = 0;
};

/// The results export's folders, one per compared item (optional beside
/// `IZNQCompareFeatureFiles`).
class IZNQCompareResultFolders {
 public:
  virtual ~IZNQCompareResultFolders() = default;
  /// The folder of the results of the item shown in the table's column `column` (0-based,
  /// after the row names) under `name`; empty when that item has none or the column no longer
  /// shows it.
  virtual std::wstring GetResultFolder(int column, const std::wstring& name) = 0;
};

/// A summary feature whose comparison the comparer offers as a summary table; a summary
/// feature without it shows nothing.
class IZNQCompareSummary {
 public:
  virtual ~IZNQCompareSummary() = default;
};

/// The goal plot feature (kind 12) also takes the goal names.
class IZNQCompareGoalPlot {
 public:
  virtual ~IZNQCompareGoalPlot() = default;
  virtual void SetGoalNames(const std::vector<std::wstring>& names) = 0;
};

/// The goal plot's views, offered beside `IZNQCompareGoalPlot` by a comparer that draws the goal
/// history: the summary table (0) or the lines chart (1), the lines chart's abscissa (0 CPU
/// time, 1 iterations, 2 physical time, 3 travels), the value kind (0 values, 1 average,
/// 2 minimum, 3 maximum, 4 progress, 5 delta, 6 criterion) and the compare parameter the
/// design-point chart is drawn over (empty for none).
class IZNQCompareGoalPlotView {
 public:
  virtual ~IZNQCompareGoalPlotView() = default;
  virtual int GetPlotMode() const = 0;
  virtual void SetPlotMode(int mode) = 0;
  virtual int GetAbscissa() const = 0;
  /// The abscissa kind, passed twice (the same value both times).
  virtual void SetAbscissa(int kind, int sameKind) = 0;
  virtual int GetValueKind() const = 0;
  virtual void SetValueKind(int kind) = 0;
  virtual std::wstring GetDesignPointParameter() const = 0;
  virtual void SetDesignPointParameter(const std::wstring& label) = 0;
};

/// A comparison table as the comparer produces it: column names (the compared items), then rows
/// of a row name and one text per column. A row of a physical quantity (a goal's values) also
/// carries its unit kind and its values in base units, one per column (none for an empty
/// cell), so that a view shows them in the user's units; its texts are the base values. A row
/// of differences between items (deltas) carries no values: a difference of temperatures is
/// no temperature, and the view shows its texts as they are.
struct CompareTableData {
  std::vector<std::wstring> columns;
  struct Row {
    std::wstring name;
    std::vector<std::wstring> cells;
    /// The unit kind of the row's values (a `QJUnitsEnum`); 0 for texts or plain numbers.
    int quantity = 0;
    /// The base values behind the cells, in column order; empty when the row has none.
    std::vector<std::optional<double>> values = {};
  };
  std::vector<Row> rows;
  /// The column of that name; -1 when absent.
  int FindColumn(const std::wstring& name) const {
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (columns[c] == name) return static_cast<int>(c);
    return -1;
  }
};

/// A feature whose comparison is a table.
class IZNQCompareGrids {
 public:
  virtual ~IZNQCompareGrids() = default;
  /// The table of the compared items; null when the comparer has none.
  virtual std::shared_ptr<CompareTableData> GetTable(bool fresh) = 0;
  /// 0 table, 1 chart.
  virtual int GetViewMode() const = 0;
  virtual void SetViewMode(int mode) = 0;
};

/// The identity of a compared item of a table (two texts; both empty for none).
struct CompareItemKey {
  std::wstring first, second;
  bool empty() const { return first.empty() && second.empty(); }
  bool operator==(const CompareItemKey&) const = default;
};
/// A compared item of a table: its name, its identity and whether it can be used.
struct CompareItem {
  std::wstring name;
  CompareItemKey key;
  bool hasError = false;
};

/// The options a table feature keeps: the minimum and maximum highlighted, deltas to a
/// reference item, the input data's difference options and the column chart drawn as lines.
/// The feature's table reflects them.
class IZNQCompareGridOptions {
 public:
  virtual ~IZNQCompareGridOptions() = default;
  /// Whether the items can be compared against each other (deltas, differences).
  virtual bool CanCompare() const = 0;
  virtual void SetHighlightMinMax(bool on) = 0;
  virtual bool GetHighlightMinMax() const = 0;
  /// The item deltas start from; none when the feature has none.
  virtual std::optional<CompareItem> GetDefaultReference() = 0;
  /// An empty key: no deltas.
  virtual void SetReference(const CompareItemKey& key) = 0;
  virtual std::optional<CompareItem> GetReference() = 0;
  virtual void SetDiffOnly(bool on) = 0;
  virtual bool GetDiffOnly() const = 0;
  virtual void SetHighlightDiff(bool on) = 0;
  virtual bool GetHighlightDiff() const = 0;
  virtual void SetLineChart(bool lines) = 0;
  virtual bool GetLineChart() const = 0;
  /// Every compared item, in display order.
  virtual std::vector<CompareItem> GetItems() = 0;
};

/// One curve of a chart: the compared item it belongs to (two texts; both empty for none) and
/// its points.
struct CompareSeries {
  std::wstring key1, key2;
  std::wstring name;
  std::vector<std::pair<double, double>> points;
};
/// One chart of the comparison. `quantity` is the unit kind of the ordinates (a `QJUnitsEnum`,
/// base units; 0 for plain numbers).
struct CompareChartData {
  std::wstring title, description;
  std::vector<CompareSeries> series;
  int quantity = 0;
};

/// A feature whose comparison is a set of charts.
class IZNQCompareCharts {
 public:
  virtual ~IZNQCompareCharts() = default;
  /// Appends the charts to `charts`.
  virtual void GetChartData(std::vector<CompareChartData>& charts, int flags) = 0;
};

/// The column charts of a table feature: one chart over every compared item, or, for the goal
/// plot inside a study, the design-point charts drawn over the compare parameter chosen with
/// `IZNQCompareGoalPlotView::SetDesignPointParameter`.
class IZNQCompareGridCharts {
 public:
  virtual ~IZNQCompareGridCharts() = default;
  /// Appends the charts over every compared item to `charts`.
  virtual void GetChartDataAll(std::vector<CompareChartData>& charts) = 0;
  /// Appends the design-point charts to `charts`; nothing without a design-point parameter.
  virtual void GetDesignPointChartData(std::vector<CompareChartData>& charts) = 0;
};

/// Whether one compared scenario is shown.
class IZNQScenarioVisibility {
 public:
  virtual ~IZNQScenarioVisibility() = default;
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
};

/// A compared scenario of a feature (by its identity); `visibility` null when it cannot be hidden.
struct CompareScenarioEntry {
  std::wstring name;
  std::shared_ptr<IZNQScenarioVisibility> visibility;
};

/// A feature that lists the scenarios it compares.
class IZNQCompareScenarios {
 public:
  virtual ~IZNQCompareScenarios() = default;
  virtual std::vector<CompareScenarioEntry> GetScenarioEntries() = 0;
};

/// An XY plot (results along a path): its abscissa kind (4, 5, 6 model X, Y, Z; 7 curve length).
class IZNQCompareXYPlot {
 public:
  virtual ~IZNQCompareXYPlot() = default;
  virtual int GetAbscissa() const = 0;
  /// The abscissa kind, passed twice (the same value both times).
  virtual void SetAbscissa(int kind, int sameKind) = 0;
  virtual bool IsCurveLengthFlagSet() const = 0;
};

/// One picture of a compared scene: its name (the compared item) and the image file.
struct CompareImage {
  std::wstring name;
  std::wstring file;
};

/// A scene's colour bar, as the host's colour-bar page edits it; the panel only hands it on.
class IZNQCompareColorBar {
 public:
  virtual ~IZNQCompareColorBar() = default;
};

/// A scene-like feature (scenes, cut and surface plots, ...): pictures of the compared items, or
/// a table of each plot's minimum and maximum.
class IZNQCompareScene {
 public:
  virtual ~IZNQCompareScene() = default;
  /// 0 pictures, 1 min/max table.
  virtual int GetViewMode() const = 0;
  virtual void SetViewMode(int mode) = 0;
  /// 0 per plot, 1 global.
  virtual int GetGlobalMinMax() const = 0;
  virtual void SetGlobalMinMax(bool global) = 0;
  virtual void GetImages(std::vector<CompareImage>& images) = 0;
  virtual bool HasImageModes() const = 0;
  virtual int GetImageMode() const = 0;
  virtual void SetImageMode(int mode) = 0;
  virtual bool HasColorBar() const = 0;
  /// The picture settings; false (record left as given) when the scene keeps none.
  virtual bool GetImageAttributes(znq_rpr::ImageAttributesExt& /*record*/) { return false; }
  /// Takes edited picture settings (apply 1: remake the pictures).
  virtual void SetImageAttributes(const znq_rpr::ImageAttributesExt& /*record*/, int /*apply*/) {}
  /// The colour bar of an image mode; none when the scene has none.
  virtual std::shared_ptr<IZNQCompareColorBar> GetColorBar(int /*mode*/) { return nullptr; }
};

/// One widget of the host's view that draws a compared image.
class IZNQWidget {
 public:
  virtual ~IZNQWidget() = default;
};
/// The widget that manages an image's view in the host: it brings that view up by itself.
class IZNQWidgetMngr {
 public:
  virtual ~IZNQWidgetMngr() = default;
  virtual void Activate(int mode, int flags) = 0;
};
/// One image source of a scene feature: its image names and, by name, the widgets of that
/// image's view (none when the image has no view).
class IZNQCompareSceneSource {
 public:
  virtual ~IZNQCompareSceneSource() = default;
  virtual std::vector<std::wstring> GetImageNames() = 0;
  virtual std::vector<std::shared_ptr<IZNQWidget>> GetImageWidgets(const std::wstring& image) = 0;
};
/// A scene feature's image sources (optional beside `IZNQCompareScene`).
class IZNQCompareSceneSources {
 public:
  virtual ~IZNQCompareSceneSources() = default;
  virtual std::vector<std::shared_ptr<IZNQCompareSceneSource>> GetSceneSources() = 0;
};

/// A view a compared scene can be shown from.
struct CompareSceneView {
  std::wstring key, name;
  bool available = true;
};

/// What a scene may offer beside its pictures (optional beside `IZNQCompareScene`): writing
/// the pictures out itself, the input data drawn over them, and the views it can be shown from.
class IZNQCompareSceneOptions {
 public:
  virtual ~IZNQCompareSceneOptions() = default;
  /// False when the scene did not save them (the views then show the session's text again).
  virtual bool SaveImages(int flags) = 0;
  virtual bool GetInputDataOption() const = 0;
  virtual void SetInputDataOption(bool on) = 0;
  virtual bool HasViews() const = 0;
  virtual std::vector<CompareSceneView> GetViews() = 0;
  /// The view shown; none when the scene has not chosen one.
  virtual std::optional<CompareSceneView> GetCurrentView() = 0;
  virtual void SelectView(const std::wstring& key) = 0;
};

/// What a session offers to compare (its root object): projects, each with its configurations;
/// a configuration with its display name, its key and its two result paths (both empty: nothing
/// to compare).
struct CompareConfigurationNode {
  std::wstring displayName, key;
  std::wstring firstPath, secondPath;
};
struct CompareProjectNode {
  std::wstring name;
  std::vector<CompareConfigurationNode> configurations;
};
struct CompareRootNode {
  std::wstring identity;
  std::vector<CompareProjectNode> projects;
};

/// A compare session.
class IZNQCompareSession {
 public:
  virtual ~IZNQCompareSession() = default;
  virtual void SetProjectList(const std::shared_ptr<IZNQProjectList>& list, int kind, int flags) = 0;
  virtual std::shared_ptr<IZNQProjectSet> GetProjectSet() = 0;
  virtual void Save(int mode) = 0;
  /// 0 when a saved session was loaded.
  virtual int Load(int mode, bool flag, int extra) = 0;
  virtual void SetFolder(const std::wstring& folder) = 0;
  /// The compare panel's definition options the session keeps for it: the configurations
  /// sorted under their projects, the features grouped by kind.
  virtual void SetSort(bool /*sort*/) {}
  virtual void GetSort(bool& sort) const { sort = false; }
  virtual void SetExpandAll(bool /*expand*/) {}
  virtual void GetExpandAll(bool& expand) const { expand = false; }
  /// 0 when the row's project is compared.
  virtual int UpdateScenario(int row, bool a, bool b) = 0;
  /// Forgets a scenario's project (all of them when empty).
  virtual void Forget(const std::optional<std::wstring>& identity) = 0;
  virtual std::vector<std::shared_ptr<IZNQCompareFeature>> GetFeatures(int kind) = 0;
  virtual std::vector<std::shared_ptr<IZNQCompareFeature>> GetAllFeatures() = 0;
  virtual std::shared_ptr<IZNQCompareFeature> FindFeature(const std::wstring& identity) = 0;
  virtual void SetProgressControl(const std::weak_ptr<void>& control) = 0;
  virtual void SetCompareFlag(bool flag) = 0;
  /// Takes over the changes of a project set (`IZNQProjectSet::CollectChanges`) and the state
  /// of the fresh session they were found against.
  virtual void ApplyChanges(const std::vector<std::wstring>& changes,
                            const std::shared_ptr<IZNQCompareSession>& fresh) = 0;
  virtual void SaveAllResultsToFolder(int mode) = 0;
  /// The study's parameters by scenario, for the charts drawn over a parameter: a grid of the
  /// product controls whose first row (empty caption) names the parameters, then a row per
  /// scenario under its project list label with a cell per value it has.
  virtual void SetParameterGrid(const std::shared_ptr<znq_controls::IZNQGridData>& grid) = 0;
  /// True when no project is compared.
  virtual bool IsEmpty() const = 0;
  /// Writes "<folder>/<label>.csv" with the goal values of the scenario's project; false when
  /// the project is not compared, has no results, or the file cannot be written.
  virtual bool ExportResults(const std::wstring& folder, const std::wstring& identity,
                             const std::wstring& label) = 0;
  /// The projects and configurations the session compares; none when it has no root object.
  virtual std::optional<CompareRootNode> GetRoot() { return std::nullopt; }
  /// The key of the configuration the host's document has active; empty when none.
  virtual std::wstring GetActiveConfiguration() { return {}; }
  /// The converter of the user's unit system the compared values are shown in; null when the
  /// session has none (the values then show in base units).
  virtual std::shared_ptr<IZNQUIUnitsConverter> GetUnitsConverter() { return nullptr; }
  /// Notification 11: the units converter changed (the user chose another unit system). The
  /// callback runs on the thread that changed it while the returned handle is held; null when
  /// the session never tells.
  virtual std::shared_ptr<void> ConnectNotification11(std::function<void()> /*callback*/) { return nullptr; }
};

/// The comparer.
class IZNQComparer {
 public:
  virtual ~IZNQComparer() = default;
  virtual std::shared_ptr<IZNQProjectList> CreateProjectList() = 0;
  /// The session of the study; `fresh` tells whether it was made now.
  virtual std::shared_ptr<IZNQCompareSession> CreateSession(bool& fresh) = 0;
  /// A new, short-lived session that shows the current state of the project (its features as
  /// the project has them now), beside the study's own; null when the comparer makes none.
  virtual std::shared_ptr<IZNQCompareSession> CreateFreshSession() { return nullptr; }
};

/// The study's panel data (project op 12): its compare factory.
class IZNQPanelData {
 public:
  virtual ~IZNQPanelData() = default;
  virtual std::shared_ptr<IZNQComparer> GetCompareFactory() = 0;
};

}  // namespace znq_compare
