// The compare-configurations frame: what is compared (the definition list), one tab per
// compared feature in the fixed order of kinds, and each tab's content (a table or charts)
// asked afresh from the comparer every time it is filled. It stands alone over a session of its
// own or lives inside the study panel over the study's session; the panel host's pages that
// show it (compare_host.h) draw this state.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <functional>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "panels/compare/compare_checks.h"
#include "panels/compare/compare_definition.h"
#include "panels/compare/compare_kinds.h"
#include "panels/compare/compare_toolbars.h"
#include "platform/core/comparer.h"

class IZNQCompareSession;
class IZNQCompareFeature;
class IZNQViewService;
class CScenarioTable;
class IZNQPropertyPageService;
class IZNQPointMarker;
class IZNQUIUnitsConverter;

namespace compare_panel {

class CCompareConfigurationsFrame;

/// The views of a tab.
enum ViewKind { kGridView = 0, kThumbnailView = 1, kChartView = 2 };

/// A command's enabled and checked state.
struct CompareCommandState {
  bool enabled = false, checked = false;
  bool operator==(const CompareCommandState&) const = default;
};

/// The page toolbars' own commands: the feature's folder, the export, the parameter filter; the
/// grid family's view choice (table or column chart; drop-downs); the results export's
/// save-all-results.
enum CompareTabCommand {
  kCmdOpenFolder = 5143, kCmdExport = 15082, kCmdFilterPane = 16356, kCmdTableView = 16012,
  // The XY plot's abscissa: curve length, model X, Y and Z.
  kCmdXYAbscissaFirst = 16080, kCmdXYAbscissaLast = 16083,
  kCmdColumnChartView = 16096, kCmdSaveAllResults = 16366,
  // The scene pages: pictures or min/max table, and the table's min/max per plot or global.
  kCmdSceneImages = 16101, kCmdSceneMinMaxTable = 16102, kCmdSceneGlobalMinMax = 16103, kCmdScenePlotMinMax = 16104,
  // The pictures' own commands: the input data over them, the colour bar, the image mode, the
  // view they are shown from, the image settings and saving them.
  kCmdSceneInputData = 16376, kCmdSceneColorBar = 51396, kCmdSceneImageMode = 51395, kCmdSceneViews = 51397,
  kCmdSceneImageSettings = 16111, kCmdSceneSaveImages = 16059,
  // The table options: min/max highlight, deltas to a reference item and the reference's
  // choice, the input data's differences only or highlighted, the column chart as bars or lines.
  kCmdHighlightMinMax = 16095, kCmdDelta = 16097, kCmdDeltaReference = 16254, kCmdDiffOnly = 16209,
  kCmdHighlightDiff = 16210, kCmdBarChart = 16359, kCmdLineChart = 16360,
  // The table's context menu: the column's item becomes the reference; copy and copy all.
  kCmdMakeReference = 16049, kCmdCopy = 5044, kCmdCopyAll = 5045,
  // The results export's table: the folder of a column's results.
  kCmdOpenResultFolder = 15023,
  // The pictures' context menu: the input data of the one chosen picture's project (inside the
  // study panel), and the chosen pictures opened on the desktop.
  kCmdThumbnailInputData = 16378, kCmdCompareExtension = 16023,
  // The goals pages: the goal filter's pane, the goal plot's summary table or lines chart, the
  // lines chart's abscissa (16016..16019) and value kind (16069..16063), the design point.
  kCmdGoalFilterPane = 16375, kCmdGoalSummary = 16091, kCmdGoalLines = 16092, kCmdGoalAbscissaFirst = 16016,
  kCmdGoalAbscissaLast = 16019, kCmdGoalValueFirst = 16063, kCmdGoalValueLast = 16069, kCmdDesignPoint = 16110,
};

/// A button's label: a string id, or the text itself.
struct CompareButtonLabel {
  int textId = 0;
  std::wstring text;
  bool operator==(const CompareButtonLabel&) const = default;
};

/// One item of a page toolbar's drop-down menu: its text (a string id, or the text itself),
/// picture (none: empty), command and check mark.
struct CompareMenuItem {
  int textId;
  std::wstring bitmap;
  int command;
  bool checked;
  std::wstring text;
  bool grayed = false;
  bool operator==(const CompareMenuItem&) const = default;
};

/// The comparer's feature's own export and folder.
using IZNQCompareFeatureFiles = znq_compare::IZNQCompareFeatureFiles;

/// One compare tab: the page of a compared feature. It keeps the feature's name only and asks
/// the session for the feature on every operation.
class CFeatureTab {
 public:
  CFeatureTab(CCompareConfigurationsFrame& frame, std::wstring name, int kind);
  /// Drops an image-settings page's callback and closes the host's pages this tab opened.
  ~CFeatureTab();
  CFeatureTab(const CFeatureTab&) = delete;
  CFeatureTab& operator=(const CFeatureTab&) = delete;
  const std::wstring& GetName() const { return name_; }
  int GetKind() const { return kind_; }
  TabClass GetTabClass() const { return TabClassOfKind(kind_); }
  std::wstring GetCaption() const { return name_; }
  /// Whether the feature still takes part in the comparison.
  bool IsSelected();
  /// The feature; null when the session no longer knows it.
  boost::shared_ptr<IZNQCompareFeature> GetFeature();
  /// Shows the tab: fills it when not yet filled; in the embedded frame the parameter filter
  /// is made the first time.
  void Show();
  /// Point parameters: the marker is shown only while the tab is the active one.
  void SetActive(bool active);
  bool IsActive() const { return active_; }
  /// The content is stale: refilled at once when the tab is the current one.
  void Invalidate();
  /// Takes the session's units converter for the tab's views (the compared values show in the
  /// user's unit system with their unit); the frame hands it when a view is made and when the
  /// session's converter changes (notification 11). None: values show in base units.
  void ApplyUnitsConverter();
  const std::shared_ptr<IZNQUIUnitsConverter>& UnitsConverter() const { return units_; }
  void Fill();
  bool IsFilled() const { return filled_; }
  bool IsReady() const { return true; }

  /// The parameter filter (embedded frame) and the goals filter (goals tabs); null until made.
  CParamsFilter* GetParamsFilter() { return params_.get(); }
  CGoalsFilter* GetGoalsFilter() { return goals_filter_.get(); }
  /// Opens or closes the filter pane.
  void ToggleFilter();
  bool IsFilterOpen() const;

  /// The page toolbar's commands in order, 0 for a separator: inside the study panel the
  /// parameter filter's pane for the tabs that filter, then the export and the feature's folder
  /// as the tab's class has them; empty for a tab without those.
  std::vector<int> ToolbarCommands() const;
  /// A command of the page toolbar; false when the tab has no such command.
  bool OnCommand(int id);
  CompareCommandState OnUpdateCommandUI(int id);
  /// The string of a command's tip.
  static int ButtonTextId(int id);
  /// The string of a button's label beside its picture; 0 for a picture alone.
  static int ButtonLabelId(int id);
  /// A choice of a drop-down button's menu: the view or the min/max kind it names, or the
  /// reference item at that position (1..n).
  void OnMenuChoice(int button, int chosen);
  /// Deltas against the item of that key (an empty key: none); a feature that cannot compare
  /// keeps no reference. The tab is filled again.
  void SetDeltaReference(const znq_compare::CompareItemKey& key);
  /// The label of the reference button: the reference's name; empty while it is hidden.
  std::wstring DeltaReferenceLabel();
  /// The label of a button that follows the tab's state (the reference, the goal plot's
  /// abscissa, value kind and design point); none for a button of a fixed label.
  std::optional<CompareButtonLabel> StateLabel(int id);
  /// The goal filter's pane opens only inside the study panel, while no filter pane is open.
  bool CanOpenGoalFilter() const;
  /// Opens or closes the goal filter's pane.
  void ToggleGoalFilter();
  /// The filter shown in the pane: the parameter filter or the goal filter while open; else null.
  CFlyoutContent* OpenFilter() const;
  /// What the table's context menu adds for a right-click on a cell: on the header of another
  /// usable item's column (row 0, column 1 on) of a feature that can compare, the item that
  /// makes that column's item the reference (kept as the candidate); else nothing.
  std::vector<CompareMenuItem> GridContextMenu(int row, int col);
  /// The thumbnail view's context menu for the number of chosen pictures; empty: no menu.
  std::vector<CompareMenuItem> ThumbnailContextMenu(int selected);
  /// A command of that menu over the chosen pictures' files.
  void OnThumbnailCommand(int id, const std::vector<std::wstring>& files);
  /// The candidate becomes the reference, or the candidate column's result folder is opened.
  void OnGridContextCommand(int id);
  /// A cell of the table was activated (double-clicked): the results export opens the folder
  /// of the cell's column.
  void OnItemActivated(int row, int col);
  /// Whether a click on the command's button opens its menu (DropDownMenu).
  static bool IsDropDown(int id);
  /// The menu of a drop-down button; empty for another command or without a comparison.
  std::vector<CompareMenuItem> DropDownMenu(int id);
  /// The toolbar's commands hidden for what the tab shows now: of the view choices only the
  /// current one stays.
  std::set<int> HiddenCommands();

  /// What the views show: the visible view, the table and the marked columns, the charts and
  /// the chart's axis.
  std::optional<ViewKind> VisibleView() const { return visible_; }
  const std::shared_ptr<znq_compare::CompareTableData>& Table() const { return table_; }
  const std::set<std::wstring>& FilterMarks() const { return marks_; }
  const std::vector<znq_compare::CompareChartData>& Charts() const { return charts_; }
  ChartAxis Axis() const { return axis_; }
  const ChartLook& Look() const { return look_; }
  /// Before an export: the settings of the charts the chart view holds (empty without one) go
  /// to the feature of a tab with charts, so that it writes them as they are shown.
  void HandChartSettings(const std::vector<znq_rpr::ChartInfo>& onScreen);
  const std::vector<znq_compare::CompareImage>& Thumbnails() const { return thumbnails_; }
  /// The scene toolbar's hidden commands; empty for a tab without a scene.
  std::set<int> SceneHiddenCommands();
  /// The view the scene is shown from: the current one, else the first available one.
  std::optional<znq_compare::CompareSceneView> SceneView();
  int FillCount() const { return fills_; }

  /// The goal plot's selection of goals (the goals filter's choice); none means all.
  std::optional<std::vector<std::wstring>> goalSelection;
  /// The grid view of the tab was made: point parameters take their point marker from the host
  /// (once).
  void OnViewCreated(ViewKind kind);
  /// The grid's selected rows changed: the point marker shows their points.
  void OnGridSelectionChanged(const std::vector<int>& rows);
  const boost::shared_ptr<IZNQPointMarker>& PointMarker() const { return marker_; }

 private:
  bool FillTable();
  void MarkFilteredColumns();
  /// A view of that kind shows the tab's content: the first time, it takes the units converter.
  void ViewMade(ViewKind kind);
  /// The values of a quantity in the user's units: the table's cells as texts with their unit,
  /// the charts' ordinates converted and their titles naming the unit.
  void ShowInUnits(znq_compare::CompareTableData& table) const;
  void ShowInUnits(std::vector<znq_compare::CompareChartData>& charts) const;
  /// The charts of the feature's chart side (XY plots, noise, the goal history).
  void FillCharts();
  /// The column chart of a table feature: over every item, or the goal plot's design points.
  void FillColumnChart();
  template <class I>
  std::shared_ptr<I> Query();
  /// Whether the goal plot's history can be shown; asked once, when the toolbar is first made.
  bool GoalHistory() const;
  /// The goal plot's toolbar state.
  GoalPlotToolbar GoalToolbar();
  std::vector<CompareMenuItem> GoalDropDownMenu(int id);
  /// The host's property pages; null when the host offers none.
  boost::shared_ptr<IZNQPropertyPageService> PropertyPages() const;
  /// Opens the image-settings page of the scene (false: no scene or no pages).
  bool OpenImageSettings();
  bool OpenColorBar();
  void OnGoalMenuChoice(int button, int chosen);

  CCompareConfigurationsFrame& frame_;
  std::wstring name_;
  int kind_;
  bool filled_ = false, active_ = false;
  int fills_ = 0;
  std::optional<ViewKind> visible_;
  std::set<ViewKind> views_;
  std::shared_ptr<IZNQUIUnitsConverter> units_;
  /// The image-settings page's connection to this tab's close callback.
  boost::signals2::connection imagePage_;
  /// The property pages this tab opened a page with (closed again when the tab goes).
  boost::shared_ptr<IZNQPropertyPageService> pagesUsed_;
  boost::shared_ptr<IZNQPointMarker> marker_;
  std::shared_ptr<znq_compare::CompareTableData> table_;
  std::set<std::wstring> marks_;
  std::vector<znq_compare::CompareChartData> charts_;
  void CollectWidgetManagers();
  std::vector<znq_compare::CompareImage> thumbnails_;
  // The widget managers of the images shown, by image name, rebuilt with every picture fill.
  std::map<std::wstring, std::weak_ptr<znq_compare::IZNQWidgetMngr>> widgetManagers_;
  ChartAxis axis_{-1, -1};
  ChartLook look_;
  std::unique_ptr<CParamsFilter> params_;
  std::unique_ptr<CGoalsFilter> goals_filter_;
  znq_compare::CompareItemKey candidate_;
  mutable std::optional<bool> history_;
  int resultColumn_ = -1;
  /// The result folder of a table column (1 on); empty for none.
  std::wstring ResultFolderOfColumn(int col);
  void OpenResultFolder(int col);
};

/// The frame's commands.
enum CompareCommand {
  kCmdMaximise = 5090, kCmdClose = 5091, kCmdStop = 5093, kCmdCompare = 5501, kCmdOK = 5502,
  kCmdExpandAll = 15050, kCmdSort = 16060, kCmdSaveAll = 16366, kCmdInteractiveUpdate = 16467,
};

/// The frame. Mode 0 stands alone (its own tab strip with the definition page first), mode 1
/// lives in the study panel, whose tab strip it shares.
class CCompareConfigurationsFrame : public IZNQParametricStudyCompareDefinition, public IZNQParametricStudyCompareTab {
 public:
  explicit CCompareConfigurationsFrame(int mode) : mode_(mode) {}
  int GetMode() const { return mode_; }

  /// Takes the session and hears its notification 11 (the units converter changed).
  void SetCompareSession(const boost::shared_ptr<IZNQCompareSession>& session);
  const boost::shared_ptr<IZNQCompareSession>& GetCompareSession() const { return session_; }
  /// The session's units converter; null without a session or when it has none.
  std::shared_ptr<IZNQUIUnitsConverter> GetUnitsConverter() const;
  /// Heard after a notification of the session changed what the tabs show, so that the pages
  /// showing them are filled again.
  std::function<void()> contentChanged;

  // IZNQParametricStudyCompareDefinition
  long SetDefinition(const ComparePSDefinition& definition) override;
  void Refresh() override;
  void ScheduleUpdate() override;
  void Compare() override { UpdateTabs(true); }
  // IZNQParametricStudyCompareTab
  IZNQParametricStudyCompareDefinition* GetFrame() override { return this; }

  /// Fills the definition list and the tabs once the windows exist.
  void InitialUpdate();
  /// Drops the tabs of features no longer compared and makes the missing ones, kind by kind in
  /// the fixed order; `compareNow` also puts every tab back at the end of the strip.
  void UpdateTabs(bool compareNow);
  std::shared_ptr<CFeatureTab> FindTab(const std::wstring& name) const;
  void RemoveTab(const std::wstring& name);
  /// The tab items in strip order (the definition page, standalone, is not among them).
  const std::vector<std::wstring>& TabStrip() const { return strip_; }
  std::shared_ptr<CFeatureTab> GetCurrentTab() const;
  /// Makes the tab current: it is shown and every tab learns whether it is the active one.
  void SelectTab(const std::wstring& name);
  /// Marks the tab items whose name equals `name` ignoring case (a selection in the definition
  /// list); the current tab stays. The marked items, in strip order.
  void MarkTab(const std::wstring& name);
  const std::vector<std::wstring>& MarkedTabs() const { return marked_; }
  /// The tab strip's close button: the current tab goes.
  void OnTabClose();
  /// A row of the definition list became selected.
  void OnFeatureListSelect(int row) { MarkTab(list_.GetFeatureNameOfRow(row)); }
  /// The picture of a tab item: the definition page's, or its feature kind's.
  std::wstring TabImage(const std::wstring& name) const;

  const ComparePSDefinition& GetDefinition() const { return definition_; }
  CCompareFeatureList& FeatureList() { return list_; }
  /// A check box of the definition list changed (a user click).
  void OnFeatureListCheck(int row, int state);
  bool IsReady() const;
  bool grouping = false;

  /// The configuration tree (standalone): the comparer's projects, filled again when the sort
  /// option changes; `chosen` hears the keys of the checked configurations after each click.
  void SetRoot(std::optional<CompareRootNode> root) { root_ = std::move(root); FillTree(); }
  /// The key of the host's active configuration, shown in bold in the tree.
  void SetActiveConfiguration(std::wstring key) { active_ = std::move(key); FillTree(); }
  void FillTree();
  CCompareConfigTree& ConfigTree() { return tree_; }
  void OnTreeCheck(int row, int state);
  std::function<void(const std::vector<std::wstring>&)> chosen;
  bool sorted = false;

  /// A notification of the comparer (1..11; 5 and 6 name a feature): what changed, and what the
  /// panel shows again for it.
  void OnSessionNotification(int id, const std::wstring& name = {});
  /// Asks the user a yes-or-no question (string id); without it the question is not asked.
  std::function<bool(int)> askYesNo;
  /// Shows a feature's folder on the desktop; without it the folder command does nothing.
  std::function<void(const std::wstring& folder)> openFolder;
  /// Shows the input data of the project a picture was made from (the study panel's host);
  /// without it the input-data item stays grey.
  std::function<void(const std::wstring& file)> inputData;
  /// The panel host's view service: it tells whether the goal plot's history can be shown
  /// (without it only the summary table's commands are offered) and whether the goals have a
  /// physical time (the abscissa offered). None: neither.
  void SetViewService(boost::shared_ptr<IZNQViewService> service) { viewService_ = std::move(service); }
  const boost::shared_ptr<IZNQViewService>& GetViewService() const { return viewService_; }
  /// The host's property pages (the scene's image settings and colour bar); without it, or
  /// when it gives none, those buttons stay disabled.
  std::function<boost::shared_ptr<IZNQPropertyPageService>()> propertyPages;
  /// A propertyPages source that asks the view service each time, without keeping it alive.
  static std::function<boost::shared_ptr<IZNQPropertyPageService>()> PagesOf(
      const boost::weak_ptr<IZNQViewService>& view);
  /// Dispatches pending window messages, at most the count given; gives the number dispatched.
  std::function<int(int)> dispatchPending;
  bool Closed() const { return closed_; }

  /// Runs a command; false when the frame leaves it to its base (closing the panel among them).
  bool OnCommand(int id);
  CompareCommandState OnUpdateCommandUI(int id) const;
  /// Whether a comparison can start: a session with at least one feature taking part.
  bool CanCompare() const;
  bool IsRunning() const { return running_; }
  /// The progress line's string: 16061 when a comparison can start, else 15071; 0 without a
  /// session.
  int ProgressText() const;
  bool DefinitionEnabled() const { return definition_enabled_; }
  bool StopRequested() const { return stop_requested_; }
  bool Accepted() const { return accepted_; }

 private:
  int mode_;
  boost::shared_ptr<IZNQCompareSession> session_;
  boost::shared_ptr<IZNQViewService> viewService_;
  ComparePSDefinition definition_;
  std::map<std::wstring, std::shared_ptr<CFeatureTab>> tabs_;
  std::vector<std::wstring> strip_;
  std::wstring current_;
  std::vector<std::wstring> marked_;
  CCompareFeatureList list_;
  CCompareConfigTree tree_;
  std::optional<CompareRootNode> root_;
  std::wstring active_;
  bool running_ = false, definition_enabled_ = true, stop_requested_ = false, accepted_ = false;
  bool interactive_ = false, closed_ = false;
  /// The session's notification 11, heard while held; released first when the frame goes.
  std::shared_ptr<void> unitsHeard_;
};


}  // namespace compare_panel
