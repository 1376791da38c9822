/*
 * Keeps one tab for each compared feature and turns toolbar, menu and session events into calls on
 * that feature, then reads its tables, charts or pictures back. The frame holds the session, the
 * definition and the tabs by feature name; a tab refers back to the frame and looks its feature up
 * again for each request. A tab asks the feature for the interface it needs and does nothing when
 * it is absent. Invalidate marks a tab's content stale: the active tab refills at once, another
 * when it is next shown. ToolbarCommands decides which commands a tab accepts, and the command,
 * menu and hiding code all check against it.
 */
#include "panels/compare/compare_frame.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "panels/results/plot_ids.h"
#include "platform/host/host_services.h"
#include "platform/units/units_converter.h"
#include "study/controller/compare_session.h"
#include "study/run/scenario_table.h"

namespace compare_panel {

// The returned function holds the view service weakly, so keeping it does not keep the service
// alive. Once the service is gone it returns an empty pointer.
std::function<boost::shared_ptr<IZNQPropertyPageService>()> CCompareConfigurationsFrame::PagesOf(
    const boost::weak_ptr<IZNQViewService>& view) {
  return [view] {
    boost::shared_ptr<IZNQPropertyPageService> pages;
    if (const auto v = view.lock()) v->GetPropertyPageService(pages);
    return pages;
  };
}
namespace {

// The session's feature of that name, searched kind by kind.
boost::shared_ptr<IZNQCompareFeature> CompareFeatureByName(IZNQCompareSession* session, const std::wstring& name) {
  // A missing session gives the same empty result as an unknown name, so callers need a single
  // test. Of two features with the same name, the one with the lower kind number is found.
  if (!session) return {};
  for (int kind = 1; kind <= 20; ++kind)
    for (const auto& f : session->GetFeatures(kind))
      if (f && f->GetDisplayName() == name) return f;
  return {};
}

}  // namespace

// The filter's callbacks capture this tab. That holds because the tab owns the filter, so the
// callbacks go away together with it.
CFeatureTab::CFeatureTab(CCompareConfigurationsFrame& frame, std::wstring name, int kind)
    : frame_(frame), name_(std::move(name)), kind_(kind) {
  // The goals tabs filter their goals; the goals are the goal plot's names.
  if (GetTabClass() == TabClass::kGoals) {
    CGoalsFilter::GoalPlot plot;
    // The names are read from the table at each call, so a rebuilt filter lists the goals the
    // comparison has at that moment.
    plot.names = [this] {
      std::vector<std::wstring> names;
      if (auto grids = Query<znq_compare::IZNQCompareGrids>())
        if (auto table = grids->GetTable(true))
          for (const auto& row : table->rows) names.push_back(row.name);
      return names;
    };
    // Captures its own copy of the names function, because plot itself is moved into the filter
    // below. While no choice has been made goalSelection is unset and every goal counts as
    // selected.
    plot.selection = [names = plot.names, this] { return goalSelection ? *goalSelection : names(); };
    plot.select = [this](const std::vector<std::wstring>& names) { goalSelection = names; };
    goals_filter_ = std::make_unique<CGoalsFilter>(std::move(plot), [this] { Invalidate(); });
  }
}

// The feature is searched for by name at each call and not kept, so a tab whose feature the
// session has dropped gets an empty pointer rather than a stale one.
boost::shared_ptr<IZNQCompareFeature> CFeatureTab::GetFeature() {
  return CompareFeatureByName(frame_.GetCompareSession().get(), name_);
}

// A feature that no longer exists counts as not selected, which makes UpdateTabs remove its tab.
bool CFeatureTab::IsSelected() {
  const auto f = GetFeature();
  return f && f->IsIncluded();
}

template <class I>
std::shared_ptr<I> CFeatureTab::Query() {
  // An empty result means either that the feature is gone or that it does not offer this
  // interface. Callers treat both alike, so each use must test the pointer.
  const auto f = GetFeature();
  if (!f) return nullptr;
  return std::dynamic_pointer_cast<I>(f->GetComparerFeature());
}

void CFeatureTab::Show() {
  // The parameter filter exists only in mode 1 and from the first showing on. Code that uses
  // params_ must expect null, for instance for a tab that has not been shown yet.
  if (frame_.GetMode() == 1 && !params_) {
    params_ = std::make_unique<CParamsFilter>(
        [this] { return frame_.GetDefinition(); },
        [this] {
          if (auto scenarios = Query<IZNQCompareScenarios>()) return scenarios->GetScenarioEntries();
          return std::vector<CompareScenarioEntry>{};
        },
        [this] { Invalidate(); });
    // Carries the visible flags to every other tab, matching scenarios by name. The flags are set
    // before the other filter is rebuilt, because Build derives its check boxes from what is
    // visible; a closed filter ignores the call. Scenarios the other feature lacks are skipped.
    params_->copyVisibility = [this](const std::vector<std::pair<std::wstring, bool>>& states) {
      for (const auto& name : frame_.TabStrip()) {
        const auto other = frame_.FindTab(name);
        if (!other || other.get() == this) continue;
        if (auto scenarios = other->Query<IZNQCompareScenarios>())
          for (const auto& e : scenarios->GetScenarioEntries())
            for (const auto& [scenario, visible] : states)
              if (e.visibility && e.name == scenario) e.visibility->SetVisible(visible);
        if (auto* filter = other->GetParamsFilter()) filter->Build();
        other->Invalidate();
      }
    };
  }
  // Content that is still current is not fetched again when the user switches between tabs.
  if (!filled_) Fill();
}

std::set<int> CFeatureTab::SceneHiddenCommands() {
  const auto scene = GetTabClass() == TabClass::kScenes ? Query<znq_compare::IZNQCompareScene>() : nullptr;
  // Without a scene nothing is reported as hidden, so the full toolbar stays.
  if (!scene) return {};
  return SceneToolbarHidden({scene->GetViewMode(), scene->GetGlobalMinMax(), scene->GetImageMode(),
                             scene->HasColorBar(), scene->HasImageModes(), SceneView().has_value()});
}

std::optional<znq_compare::CompareSceneView> CFeatureTab::SceneView() {
  const auto options = GetTabClass() == TabClass::kScenes ? Query<znq_compare::IZNQCompareSceneOptions>() : nullptr;
  if (!options || !options->HasViews()) return std::nullopt;
  // The feature's current view wins. Failing that, the first view that is available and has a name
  // stands in, and without one the result is empty, which also tells the toolbar code that there
  // is no view to offer.
  if (auto current = options->GetCurrentView()) return current;
  for (auto& view : options->GetViews())
    if (view.available && !view.name.empty()) return view;
  return std::nullopt;
}

// The flag is cleared before the refill because Fill sets it again. A background tab only keeps
// the cleared flag, so several changes in a row cost it a single Fill when it is shown.
void CFeatureTab::Invalidate() {
  filled_ = false;
  if (active_) Fill();
}

void CFeatureTab::ApplyUnitsConverter() { units_ = frame_.GetUnitsConverter(); }

void CFeatureTab::ViewMade(ViewKind kind) {
  visible_ = kind;
  // Only the first view of each kind takes the converter here. Later changes reach the tab through
  // the frame, which calls ApplyUnitsConverter on all its tabs.
  if (views_.insert(kind).second) ApplyUnitsConverter();
}

// Replaces a cell's text only where the row has a quantity, the cell has a value and formatting
// succeeds; in the other cases the session's own text stays. Rows may hold fewer values than
// cells, so the loop stops at the shorter list.
void CFeatureTab::ShowInUnits(znq_compare::CompareTableData& table) const {
  if (!units_) return;
  for (auto& row : table.rows) {
    if (!row.quantity) continue;
    for (std::size_t c = 0; c < row.cells.size() && c < row.values.size(); ++c) {
      CZNQString text;
      if (row.values[c] && units_->FormatQuantity(row.quantity, *row.values[c], text))
        row.cells[c] = text.str();
    }
  }
}

void CFeatureTab::ShowInUnits(std::vector<znq_compare::CompareChartData>& charts) const {
  if (!units_) return;
  for (auto& chart : charts) {
    if (!chart.quantity) continue;
    // ToDisplay stands before the flag in the condition so that it runs for every point even after
    // one has failed. The unit goes into the title only when all points were converted, as in
    // "Pressure [Pa]".
    bool converted = true;
    for (auto& series : chart.series)
      for (auto& point : series.points)
        converted = units_->ToDisplay(chart.quantity, point.second) && converted;
    const std::wstring unit = units_->GetUnitText(chart.quantity).str();
    if (converted && !unit.empty()) chart.title += L" [" + unit + L"]";
  }
}

void CFeatureTab::ToggleFilter() {
  // A goals tab in mode 0 toggles its goals filter here, every other case the parameter filter.
  // The chosen pointer can be null, for instance when no parameter filter was made.
  CFlyoutContent* content = GetTabClass() == TabClass::kGoals && frame_.GetMode() == 0
                                ? static_cast<CFlyoutContent*>(goals_filter_.get())
                                : static_cast<CFlyoutContent*>(params_.get());
  if (!content) return;
  if (content->IsOpen()) {
    // Closing by the toggle counts as OK, so the choice is kept.
    content->OnOK();
  } else {
    // The open flag has to be set first, because the parameter filter's Build returns at once
    // while closed.
    content->SetOpen(true);
    content->Build();
  }
}

bool CFeatureTab::IsFilterOpen() const {
  return (params_ && params_->IsOpen()) || (goals_filter_ && goals_filter_->IsOpen());
}

// When both filters report open, the parameter filter is the one returned.
CFlyoutContent* CFeatureTab::OpenFilter() const {
  if (params_ && params_->IsOpen()) return params_.get();
  if (goals_filter_ && goals_filter_->IsOpen()) return goals_filter_.get();
  return nullptr;
}

// The standalone panel has no pane to show the goal filter in, so its button stays disabled
// there rather than opening a filter nobody can close.
bool CFeatureTab::CanOpenGoalFilter() const { return frame_.GetMode() == 1 && goals_filter_ && !IsFilterOpen(); }

void CFeatureTab::ToggleGoalFilter() {
  // Only goals tabs own this filter. Closing is possible whenever it is open, while opening must
  // pass CanOpenGoalFilter, which also refuses while the parameter filter is open.
  if (!goals_filter_) return;
  if (goals_filter_->IsOpen()) {
    goals_filter_->OnOK();
  } else if (CanOpenGoalFilter()) {
    goals_filter_->SetOpen(true);
    goals_filter_->Build();
  }
}

bool CFeatureTab::GoalHistory() const {
  // Asked once and then kept for the life of the tab, so the buttons that depend on it do not come
  // and go between two calls.
  if (!history_) history_ = HasGoalHistory(frame_.GetViewService().get());
  return *history_;
}

GoalPlotToolbar CFeatureTab::GoalToolbar() {
  // Whatever the feature cannot tell stays at the default of GoalPlotView, so the toolbar state is
  // computed even without a plot interface.
  GoalPlotView view;
  if (const auto plot = Query<znq_compare::IZNQCompareGoalPlotView>()) {
    view.plotMode = plot->GetPlotMode();
    view.abscissa = plot->GetAbscissa();
    view.valueKind = plot->GetValueKind();
    view.designPoint = plot->GetDesignPointParameter();
  }
  if (const auto grids = Query<znq_compare::IZNQCompareGrids>()) view.viewMode = grids->GetViewMode();
  return GoalPlotToolbarState(view, GoalHistory(), frame_.GetMode() == 1);
}

// Lists the tab's buttons in display order, with 0 as a separator. The list is also the gate for
// OnCommand, DropDownMenu and HiddenCommands: a command missing here is not handled by the tab.
// Mode 1 adds the filter button to several classes.
std::vector<int> CFeatureTab::ToolbarCommands() const {
  const bool embedded = frame_.GetMode() == 1;
  switch (GetTabClass()) {
    case TabClass::kInputData:
      return {kCmdDiffOnly, kCmdHighlightDiff, 0, kCmdExport};
    case TabClass::kSurfaceParameters:
    case TabClass::kPointParameters: {
      std::vector<int> commands;
      if (GetTabClass() == TabClass::kSurfaceParameters)
        commands = {kCmdTableView, kCmdColumnChartView, kCmdBarChart, kCmdLineChart, 0};
      commands.insert(commands.end(), {kCmdHighlightMinMax, kCmdDelta, kCmdDeltaReference});
      if (embedded) commands.insert(commands.end(), {0, kCmdFilterPane});
      commands.insert(commands.end(), {0, kCmdExport, kCmdOpenFolder});
      return commands;
    }
    case TabClass::kXYPlot:
      // The four abscissa drop-downs, of which the current one shows.
      if (embedded)
        return {kCmdXYAbscissaFirst, kCmdXYAbscissaFirst + 1, kCmdXYAbscissaFirst + 2, kCmdXYAbscissaLast, 0,
                kCmdFilterPane, 0, kCmdExport, kCmdOpenFolder};
      return {kCmdXYAbscissaFirst, kCmdXYAbscissaFirst + 1, kCmdXYAbscissaFirst + 2, kCmdXYAbscissaLast, 0, kCmdExport,
              kCmdOpenFolder};
    case TabClass::kGoals: {
      // The plot's modes, abscissas and value kinds only where the history can be drawn; the
      // lines before the bars here.
      std::vector<int> commands;
      if (GoalHistory()) {
        commands = {kCmdGoalSummary, kCmdGoalLines, 0, kCmdTableView, kCmdColumnChartView, kCmdLineChart, kCmdBarChart,
                    0, 16017, 16016, 16019, 16018};
        for (int id = kCmdGoalValueFirst; id <= kCmdGoalValueLast; ++id) commands.push_back(id);
      }
      if (embedded) commands.push_back(kCmdDesignPoint);
      commands.insert(commands.end(), {kCmdHighlightMinMax, kCmdDelta, kCmdDeltaReference});
      if (embedded) commands.insert(commands.end(), {0, kCmdFilterPane});
      // The goal filter button goes only to tabs of kGoalsKind, although the tab class decides
      // whether the filter object is made.
      if (kind_ == kGoalsKind) commands.push_back(kCmdGoalFilterPane);
      commands.insert(commands.end(), {0, kCmdExport, kCmdOpenFolder});
      return commands;
    }
    case TabClass::kSummary:
    case TabClass::kNoisePrediction:
      return {kCmdExport, kCmdOpenFolder};
    case TabClass::kResultsExport:
      return {kCmdSaveAllResults, kCmdOpenFolder};
    case TabClass::kScenes: {
      // An advanced PCB is only pictures; the other scenes also have the min/max table.
      std::vector<int> commands;
      if (kind_ != 19) {
        commands = {kCmdSceneImages, kCmdSceneMinMaxTable};
        if (embedded) commands.push_back(kCmdSceneInputData);
        commands.insert(commands.end(), {0, kCmdSceneColorBar, 0, kCmdSceneImageMode, kCmdSceneViews, 0,
                                         kCmdScenePlotMinMax, kCmdSceneGlobalMinMax, 0, kCmdHighlightMinMax, kCmdDelta,
                                         kCmdDeltaReference});
      }
      commands.push_back(kCmdSceneImageSettings);
      if (embedded) commands.insert(commands.end(), {0, kCmdFilterPane});
      commands.push_back(0);
      if (kind_ != 19) commands.push_back(kCmdExport);
      commands.insert(commands.end(), {kCmdSceneSaveImages, kCmdOpenFolder});
      return commands;
    }
    default:
      return {};
  }
}

// Returns true when the command belongs to this tab, even if nothing could be done, so false means
// only that someone else may handle it. The filter commands come before the feature test because
// they work on the tab's own state.
bool CFeatureTab::OnCommand(int id) {
  const std::vector<int> own = ToolbarCommands();
  // 0 is in the list as a separator and has to be refused separately.
  if (id == 0 || std::find(own.begin(), own.end(), id) == own.end()) return false;
  if (id == kCmdFilterPane) {
    if (params_) ToggleFilter();
    return true;
  }
  if (id == kCmdGoalFilterPane) {
    ToggleGoalFilter();
    return true;
  }
  if (!GetFeature()) return true;  // a feature the comparison dropped: nothing to do
  if (id == kCmdGoalSummary || id == kCmdGoalLines) {
    if (const auto plot = Query<znq_compare::IZNQCompareGoalPlotView>()) {
      // The lines chart has no progress, delta or criterion: it shows the values instead.
      if (id == kCmdGoalLines && plot->GetValueKind() >= 4 && plot->GetValueKind() <= 6) plot->SetValueKind(0);
      // The value kind is corrected before the mode changes, so the lines chart does not start
      // with kind 4, 5 or 6. The drop-down for value kinds ends at 3 in that mode for the same
      // reason.
      plot->SetPlotMode(id == kCmdGoalLines ? 1 : 0);
      Fill();
    }
    return true;
  }
  if (id == kCmdTableView || id == kCmdColumnChartView) {
    if (const auto grids = Query<znq_compare::IZNQCompareGrids>()) {
      grids->SetViewMode(id == kCmdTableView ? 0 : 1);
      Fill();
    }
    return true;
  }
  if (const auto options = Query<znq_compare::IZNQCompareGridOptions>()) {
    // The switches handled here only change the feature's options; the test after the switch
    // refills the tab for them. Delta returns early because SetDeltaReference does its own refill.
    switch (id) {
      case kCmdHighlightMinMax: options->SetHighlightMinMax(!options->GetHighlightMinMax()); break;
      case kCmdDiffOnly: options->SetDiffOnly(!options->GetDiffOnly()); break;
      case kCmdHighlightDiff: options->SetHighlightDiff(!options->GetHighlightDiff()); break;
      case kCmdBarChart:
      case kCmdLineChart: options->SetLineChart(id == kCmdLineChart); break;
      case kCmdDelta:
        // Deltas off when on; else on against the feature's default item.
        if (options->GetReference()) {
          // An empty key removes the reference, which is what switches the deltas off. Without a
          // reference and without a default item the command changes nothing.
          SetDeltaReference({});
        } else if (const auto item = options->GetDefaultReference()) {
          SetDeltaReference(item->key);
        }
        return true;
      default: break;
    }
    if (id == kCmdHighlightMinMax || id == kCmdDiffOnly || id == kCmdHighlightDiff || id == kCmdBarChart ||
        id == kCmdLineChart) {
      Fill();
      return true;
    }
  }
  if (id == kCmdHighlightMinMax || id == kCmdDelta || id == kCmdDiffOnly || id == kCmdHighlightDiff ||
      id == kCmdBarChart || id == kCmdLineChart || id == kCmdDeltaReference)
    return true;  // a feature without table options: nothing to do
  if (id == kCmdSceneSaveImages || id == kCmdSceneInputData) {
    if (const auto options = Query<znq_compare::IZNQCompareSceneOptions>()) {
      if (id == kCmdSceneInputData) {
        options->SetInputDataOption(!options->GetInputDataOption());
        Fill();
      } else if (!options->SaveImages(0)) {
        // Saving normally leaves the tab as it is; only a failed save marks the content stale.
        Invalidate();
      }
    }
    return true;
  }
  // The image settings and the colour bar are pages of the host; without them nothing happens.
  if (id == kCmdSceneImageSettings) {
    OpenImageSettings();
    return true;
  }
  if (id == kCmdSceneColorBar) {
    OpenColorBar();
    return true;
  }
  // These two buttons only open a menu. The choice made there arrives through OnMenuChoice.
  if (id == kCmdSceneImageMode || id == kCmdSceneViews) return true;
  if (id == kCmdSceneImages || id == kCmdSceneMinMaxTable || id == kCmdSceneGlobalMinMax ||
      id == kCmdScenePlotMinMax) {
    if (const auto scene = Query<znq_compare::IZNQCompareScene>()) {
      if (id == kCmdSceneImages || id == kCmdSceneMinMaxTable)
        scene->SetViewMode(id == kCmdSceneImages ? 0 : 1);
      else
        scene->SetGlobalMinMax(id == kCmdSceneGlobalMinMax);
      // The scene stores the chosen mode and Fill reads it back, so the setter has to come before
      // it.
      Fill();
    }
    return true;
  }
  const auto files = Query<IZNQCompareFeatureFiles>();
  // The results export's save-all writes every configuration's results through the feature,
  // as the export writes the comparison.
  if (id == kCmdExport || id == kCmdSaveAllResults) {
    // A feature that did not write itself out leaves its views to show the session's text.
    if (!files || !files->Export(false)) Invalidate();
  } else if (id == kCmdOpenFolder && files) {
    const std::wstring folder = files->GetFolder();
    // An empty folder means there is nothing to open, and a frame without the openFolder callback
    // ignores the command.
    if (!folder.empty() && frame_.openFolder) frame_.openFolder(folder);
  }
  return true;
}

CFeatureTab::~CFeatureTab() {
  // Set only when this tab went to the property pages, so a tab that never did closes nothing.
  if (!pagesUsed_) return;
  if (imagePage_.connected()) {
    // The connection is cut before the page closes. The page's close handler captures this tab and
    // would otherwise be called while the tab is being destroyed.
    imagePage_.disconnect();
    pagesUsed_->ClosePage(11);
  }
  if (pagesUsed_->IsPageOpen(20)) pagesUsed_->ClosePage(20);
}

boost::shared_ptr<IZNQPropertyPageService> CFeatureTab::PropertyPages() const {
  return frame_.propertyPages ? frame_.propertyPages() : nullptr;
}

bool CFeatureTab::OpenImageSettings() {
  const auto scene = Query<znq_compare::IZNQCompareScene>();
  const auto pages = PropertyPages();
  // Both the scene and the host's pages are needed, and both are tested before any state of the
  // tab changes.
  if (!scene || !pages) return false;
  // The page number depends on the feature kind, with 458 for every kind not listed.
  int page = 458;
  if (kind_ == 2) page = 448;
  else if (kind_ == 3) page = 462;
  else if (kind_ == 18) page = 970;
  znq_rpr::ImageAttributesExt record;  // the defaults stay when the scene keeps no settings
  scene->GetImageAttributes(record);
  pagesUsed_ = pages;
  // Drops the handler of a page opened earlier, so that only the page opened now can change the
  // scene.
  imagePage_.disconnect();
  // Only the reasons that accept the page (1 and 6) give the scene the edited settings.
  auto onClose = [this](int reason, const znq_rpr::ImageAttributesExt& edited) {
    if (reason != 1 && reason != 6) return;
    // The scene is looked up again when the page closes, since the feature may have been dropped
    // while the page was open.
    if (const auto s = Query<znq_compare::IZNQCompareScene>()) s->SetImageAttributes(edited, 1);
  };
  // The flag bits are joined to the page number: 458 with 0x810 gives 2522.
  return pages->OpenImageAttributesPage(page, static_cast<unsigned>(page) | 0x810u, CZNQString(GetCaption()), record,
                                        onClose, imagePage_);
}

bool CFeatureTab::OpenColorBar() {
  const auto scene = Query<znq_compare::IZNQCompareScene>();
  const auto pages = PropertyPages();
  if (!scene || !pages) return false;
  // The colour bar belongs to the scene's present image mode. A mode without one opens no page.
  const auto bar = scene->GetColorBar(scene->GetImageMode());
  if (!bar) return false;
  pagesUsed_ = pages;
  return pages->OpenColorBarPage(bar);
}

// The marker follows the tab: shown while it is active and hidden otherwise. It is redrawn only
// when its state really changes.
void CFeatureTab::SetActive(bool active) {
  active_ = active;
  if (!marker_ || marker_->IsShown() == active) return;
  marker_->SetShown(active);
  marker_->Redraw();
}

void CFeatureTab::OnViewCreated(ViewKind kind) {
  // A marker is made once, for the grid of a point parameters tab. Fill calls this after each
  // table, so the test for an existing marker keeps the later calls from making another.
  if (kind != kGridView || marker_ || GetTabClass() != TabClass::kPointParameters) return;
  const auto view = frame_.GetViewService();
  if (!view) return;
  boost::weak_ptr<IZNQPointMarkerSource> weak;
  view->GetPointMarkerSource(weak);
  const auto source = weak.lock();
  if (!source) return;
  marker_ = source->CreatePointMarker();
  if (!marker_) return;
  // The host's own setup value when it has one.
  std::uint8_t value = 255;
  boost::shared_ptr<IZNQSettingsSource> settings;
  view->GetSettingsSource(settings);
  if (settings) settings->GetByteSetting(102, value);
  marker_->SetStyle(value);
  marker_->SetSize(value);
  // Shown only while the tab is the active one, also when made for a tab in the background.
  if (marker_->IsShown() != active_) {
    marker_->SetShown(active_);
    marker_->Redraw();
  }
}

// Tabs without a marker ignore the selection. With one, the selected row numbers are passed on as
// they are, and an empty selection is passed on too.
void CFeatureTab::OnGridSelectionChanged(const std::vector<int>& rows) {
  if (!marker_) return;
  marker_->ShowPoints(rows);
  marker_->Redraw();
}

// Gives the enabled state first and the checked state second. The branches run from special to
// general, and their order matters: goals tabs settle bar and line charts here before the common
// options at the end could answer. A command no branch knows gets the default state.
CompareCommandState CFeatureTab::OnUpdateCommandUI(int id) {
  // While the pane is open its own OK and Cancel close it.
  if (id == kCmdFilterPane) return {params_ != nullptr && !IsFilterOpen(), IsFilterOpen()};
  if (id == kCmdGoalFilterPane) return {CanOpenGoalFilter(), goals_filter_ && goals_filter_->IsOpen()};
  if (GetTabClass() == TabClass::kXYPlot && id >= kCmdXYAbscissaFirst && id <= kCmdXYAbscissaLast) {
    const auto xy = Query<znq_compare::IZNQCompareXYPlot>();
    // The abscissa buttons stay enabled without an XY plot; only the check mark needs one.
    return {true, xy && id == GetXYPlotAxisCommandId(xy->GetAbscissa())};
  }
  if (GetTabClass() == TabClass::kGoals) {
    const auto plot = Query<znq_compare::IZNQCompareGoalPlotView>();
    // Without a goal plot the buttons below are disabled and unchecked. The test guards each use
    // of plot that follows.
    const bool any = plot != nullptr;
    if (id == kCmdGoalSummary || id == kCmdGoalLines)
      return {any, any && plot->GetPlotMode() == (id == kCmdGoalLines ? 1 : 0)};
    if (id >= kCmdGoalAbscissaFirst && id <= kCmdGoalAbscissaLast)
      return {any, any && id == AbscissaTypeToCommandId(plot->GetAbscissa())};
    if (id >= kCmdGoalValueFirst && id <= kCmdGoalValueLast)
      return {any, any && id == GoalPlotModeToCommandId(plot->GetValueKind())};
    if (id == kCmdDesignPoint) return {true, false};
    // Bars or lines only for the chart over all scenarios, not a design point's.
    if ((id == kCmdBarChart || id == kCmdLineChart) && any && !plot->GetDesignPointParameter().empty()) {
      const auto options = Query<znq_compare::IZNQCompareGridOptions>();
      return {false, options && options->GetLineChart() == (id == kCmdLineChart)};
    }
  }
  // These three need only an existing feature; whether it can write files shows when the command
  // runs.
  if (id == kCmdExport || id == kCmdOpenFolder || id == kCmdSaveAllResults) return {GetFeature() != nullptr, false};
  if (id == kCmdTableView || id == kCmdColumnChartView) {
    const auto grids = Query<znq_compare::IZNQCompareGrids>();
    return {grids != nullptr, grids && grids->GetViewMode() == (id == kCmdTableView ? 0 : 1)};
  }
  if (id == kCmdSceneImages || id == kCmdSceneMinMaxTable) {
    const auto scene = Query<znq_compare::IZNQCompareScene>();
    return {scene != nullptr, scene && scene->GetViewMode() == (id == kCmdSceneImages ? 0 : 1)};
  }
  // The image settings, the colour bar and the image mode are edited in the host's property
  // pages: offered when the host has them and its page of kind 14 is not open.
  if (id == kCmdSceneImageSettings || id == kCmdSceneColorBar || id == kCmdSceneImageMode) {
    const auto pages = PropertyPages();
    return {pages != nullptr && !pages->IsPageOpen(14), false};
  }
  if (id == kCmdSceneInputData || id == kCmdSceneSaveImages) {
    const auto options = Query<znq_compare::IZNQCompareSceneOptions>();
    return {options != nullptr, id == kCmdSceneInputData && options && options->GetInputDataOption()};
  }
  if (id == kCmdSceneViews) return {true, false};
  if (id == kCmdScenePlotMinMax || id == kCmdSceneGlobalMinMax) {
    const auto scene = Query<znq_compare::IZNQCompareScene>();
    return {scene != nullptr, scene && scene->GetGlobalMinMax() == (id == kCmdSceneGlobalMinMax ? 1 : 0)};
  }
  if (id == kCmdDeltaReference) return {true, false};
  if (const auto options = Query<znq_compare::IZNQCompareGridOptions>()) {
    const bool compare = options->CanCompare();
    const bool reference = options->GetReference().has_value();
    switch (id) {
      // Highlighting of minimum and maximum is not offered while deltas are shown, though its
      // check mark keeps the stored option.
      case kCmdHighlightMinMax: return {compare && !reference, options->GetHighlightMinMax()};
      case kCmdDelta: return {compare, reference};
      case kCmdDiffOnly: return {compare, options->GetDiffOnly()};
      case kCmdHighlightDiff: return {compare, options->GetHighlightDiff()};
      case kCmdBarChart: return {true, !options->GetLineChart()};
      case kCmdLineChart: return {true, options->GetLineChart()};
      default: break;
    }
  }
  return {};
}

// All changes of the delta reference come through here: the delta button, the reference menu and
// the grid's context menu. An empty key turns the deltas off.
void CFeatureTab::SetDeltaReference(const znq_compare::CompareItemKey& key) {
  const auto options = Query<znq_compare::IZNQCompareGridOptions>();
  if (!options) return;
  options->SetReference(key);
  // The setting is tried first and then judged. When the feature can no longer compare with it,
  // the reference is taken back.
  if (!options->CanCompare()) options->SetReference({});
  Fill();
}

std::wstring CFeatureTab::DeltaReferenceLabel() {
  const auto options = Query<znq_compare::IZNQCompareGridOptions>();
  // The label follows the delta button: where that one is hidden, as in a chart view, no reference
  // is named.
  if (!options || !options->CanCompare() || HiddenCommands().count(kCmdDelta)) return {};
  const auto reference = options->GetReference();
  return reference ? reference->name : std::wstring();
}

// Gives a label that depends on the present state. An empty optional means the button has no such
// label, whereas a label with id 0 and empty text means there is nothing to name right now.
std::optional<CompareButtonLabel> CFeatureTab::StateLabel(int id) {
  if (id == kCmdDeltaReference) return CompareButtonLabel{0, DeltaReferenceLabel()};
  if (id == kCmdSceneImageMode && GetTabClass() == TabClass::kScenes) {
    const auto scene = Query<znq_compare::IZNQCompareScene>();
    return CompareButtonLabel{scene ? SceneImageModeName(scene->GetImageMode()) : 0, {}};
  }
  if (id == kCmdSceneViews && GetTabClass() == TabClass::kScenes) {
    const auto view = SceneView();
    return CompareButtonLabel{0, view ? view->name : std::wstring()};
  }
  if (id == kCmdDesignPoint && GetTabClass() == TabClass::kGoals) {
    const std::wstring d = GoalToolbar().designPointLabel;
    // Without a chosen design point parameter the label is string 6459; otherwise it is the
    // parameter's own name with id 0.
    return d.empty() ? CompareButtonLabel{6459, {}} : CompareButtonLabel{0, d};
  }
  return std::nullopt;
}

std::wstring CFeatureTab::ResultFolderOfColumn(int col) {
  const auto folders = GetTabClass() == TabClass::kResultsExport ? Query<znq_compare::IZNQCompareResultFolders>() : nullptr;
  // Grid column 0 is not a data column, so column 3 belongs to columns[2]. Only the results
  // export's visible grid has folders; every other case gives an empty text, which callers read as
  // nothing to open.
  if (!folders || !table_ || visible_ != kGridView || col < 1) return {};
  const std::size_t c = static_cast<std::size_t>(col - 1);
  if (c >= table_->columns.size()) return {};
  return folders->GetResultFolder(static_cast<int>(c), table_->columns[c]);
}

void CFeatureTab::OpenResultFolder(int col) {
  const std::wstring folder = ResultFolderOfColumn(col);
  if (!folder.empty() && frame_.openFolder) frame_.openFolder(folder);
}

void CFeatureTab::OnItemActivated(int row, int col) {
  // Negative rows are ignored, so an activation without a data row opens nothing.
  if (row >= 0) OpenResultFolder(col);
}

std::vector<CompareMenuItem> CFeatureTab::ThumbnailContextMenu(int selected) {
  std::vector<CompareMenuItem> items;
  if (GetTabClass() != TabClass::kScenes || visible_ != kThumbnailView) return items;
  if (frame_.GetMode() == 1) {
    // Inside the study panel: the input data of the one chosen picture's project, while the
    // scene's input-data option is on.
    const auto options = Query<znq_compare::IZNQCompareSceneOptions>();
    // The item is always listed in mode 1 and only disabled when it cannot be used, so the menu
    // keeps its shape. It needs the scene's option, exactly one selected picture and a callback to
    // receive it.
    const bool offered = options && options->GetInputDataOption() && selected == 1 && frame_.inputData;
    items.push_back({16378, L"IDB_DB_PRE", kCmdThumbnailInputData, false, L"Input data", !offered});
  }
  // The extension item, while the environment asks for it (whatever its value).
  if (std::getenv("QJCOMPARE_EXT")) {
    items.push_back({0, L"", 0, false, L""});
    items.push_back({16023, L"", kCmdCompareExtension, false, L"Show in its view"});
  }
  return items;
}

void CFeatureTab::OnThumbnailCommand(int id, const std::vector<std::wstring>& files) {
  // The count is tested again here because the command can arrive with any number of files.
  if (id == kCmdThumbnailInputData && files.size() == 1 && frame_.inputData) frame_.inputData(files.front());
  if (id == kCmdCompareExtension)
    for (const auto& file : files) {
      // The thumbnail view names its pictures by their files; the managers go by image name.
      std::wstring name = file;
      for (const auto& image : thumbnails_)
        if (image.file == file) name = image.name;
      const auto entry = widgetManagers_.find(name);
      if (entry == widgetManagers_.end()) continue;
      // The managers are held weakly, so one whose scene is gone is passed over instead of being
      // called.
      if (const auto manager = entry->second.lock()) manager->Activate(0, 1);
    }
}

void CFeatureTab::CollectWidgetManagers() {
  // Cleared first so that pictures of an earlier fill leave no entries behind, even when the
  // feature has no scene sources.
  widgetManagers_.clear();
  const auto sources = Query<znq_compare::IZNQCompareSceneSources>();
  if (!sources) return;
  for (const auto& source : sources->GetSceneSources()) {
    if (!source) continue;
    for (const auto& image : source->GetImageNames())
      for (const auto& widget : source->GetImageWidgets(image))
        if (auto manager = std::dynamic_pointer_cast<znq_compare::IZNQWidgetMngr>(widget)) {
          widgetManagers_[image] = manager;
          // Leaves only the widget loop: the first widget that is a manager represents the
          // picture. If a later source has a picture of the same name, its manager replaces the
          // earlier one.
          break;
        }
  }
}

// Besides building the menu this remembers what it was opened on, in resultColumn_ or candidate_.
// OnGridContextCommand acts on those, so it relies on this having run for the same click.
std::vector<CompareMenuItem> CFeatureTab::GridContextMenu(int row, int col) {
  if (GetTabClass() == TabClass::kResultsExport) {
    // Any cell of a column whose item has results.
    if (row < 0 || ResultFolderOfColumn(col).empty()) return {};
    resultColumn_ = col;
    return {{15023, L"IDB_A_OPEN_FOLDER", kCmdOpenResultFolder, false, {}}};
  }
  const auto options = Query<znq_compare::IZNQCompareGridOptions>();
  if (!options || !options->CanCompare() || row != 0 || col < 1 || !table_ || visible_ != kGridView) return {};
  const std::size_t c = static_cast<std::size_t>(col - 1);
  if (c >= table_->columns.size()) return {};
  // The column's item: the item at the column's place when it has the column's name (no
  // column hidden before it), else the first item of that name.
  const auto items = options->GetItems();
  const std::wstring& name = table_->columns[c];
  // With B hidden, the grid shows A and C while the items are A, B and C. For column C the place 1
  // holds B, the names differ, and the search below finds C at place 2.
  const znq_compare::CompareItem* item = c < items.size() && items[c].name == name ? &items[c] : nullptr;
  for (std::size_t i = 0; !item && i < items.size(); ++i)
    if (items[i].name == name) item = &items[i];
  // An item with an error, or the one that is already the reference, cannot become the reference
  // and gets no menu.
  if (!item || item->hasError) return {};
  const auto reference = options->GetReference();
  if (reference && reference->key == item->key) return {};
  candidate_ = item->key;
  return {{0, {}, 0, false, {}}, {16049, L"IDB_A_DELTA", kCmdMakeReference, false, {}}};
}

void CFeatureTab::OnGridContextCommand(int id) {
  if (id == kCmdMakeReference) SetDeltaReference(candidate_);
  if (id == kCmdOpenResultFolder) OpenResultFolder(resultColumn_);
}

void CFeatureTab::OnMenuChoice(int button, int chosen) {
  if (GetTabClass() == TabClass::kScenes && (button == kCmdSceneImageMode || button == kCmdSceneViews)) {
    bool known = false;
    for (const auto& item : DropDownMenu(button)) known = known || item.command == chosen;
    // A choice that is not in the menu as it would be built now is dropped, which covers a menu
    // gone out of date while it was open.
    if (!known) return;
    if (button == kCmdSceneImageMode) {
      // The ids of image modes and views overlap, so the button decides how to read them: 51398 is
      // mode 2 under the image mode button and view 0 under the views button.
      if (const auto scene = Query<znq_compare::IZNQCompareScene>()) scene->SetImageMode(chosen - 51396);
    } else if (const auto options = Query<znq_compare::IZNQCompareSceneOptions>()) {
      const auto views = options->GetViews();
      const std::size_t i = static_cast<std::size_t>(chosen - 51398);
      // The index refers to the full view list, in which unavailable views keep their places. It
      // is checked because the list was fetched anew.
      if (i < views.size()) options->SelectView(views[i].key);
    }
    Fill();
    return;
  }
  // The table, column chart and reference buttons mean the same in every tab class, so a goals tab
  // leaves them to the common code below.
  if (GetTabClass() == TabClass::kGoals && button != kCmdTableView && button != kCmdColumnChartView &&
      button != kCmdDeltaReference) {
    OnGoalMenuChoice(button, chosen);
    return;
  }
  if (GetTabClass() == TabClass::kXYPlot && button >= kCmdXYAbscissaFirst && button <= kCmdXYAbscissaLast) {
    // The chosen abscissa: model X, Y or Z, any other command the curve length.
    if (const auto xy = Query<znq_compare::IZNQCompareXYPlot>()) {
      const int kind = XYPlotAxisOfCommand(chosen);
      // The feature is given the axis kind, not the command id, and Fill then redraws the chart
      // over the new abscissa.
      xy->SetAbscissa(kind, kind);
    }
    Fill();
    return;
  }
  if (button == kCmdDeltaReference) {
    const auto options = Query<znq_compare::IZNQCompareGridOptions>();
    if (!options) return;
    const auto items = options->GetItems();
    // Reference menu commands are positions counted from 1, so choice 3 is items[2]. The range
    // test drops a position the present list no longer has.
    if (chosen >= 1 && chosen <= static_cast<int>(items.size()))
      SetDeltaReference(items[static_cast<std::size_t>(chosen - 1)].key);
    return;
  }
  // Every item of these menus is one of the commands of the same family as the button.
  for (const auto& item : DropDownMenu(button))
    if (item.command == chosen) {
      // Going through OnCommand gives a menu choice the same checks and refill as a click on the
      // button itself.
      OnCommand(chosen);
      return;
    }
}

int CFeatureTab::ButtonTextId(int id) {
  if (id >= kCmdGoalAbscissaFirst && id <= kCmdGoalAbscissaLast) return 10012;
  if (id >= kCmdXYAbscissaFirst && id <= kCmdXYAbscissaLast) return 10012;
  if (id >= kCmdGoalValueFirst && id <= kCmdGoalValueLast) return 16070;
  // A command without a case uses its own id as the string id; 0 stands for no text.
  switch (id) {
    case kCmdDesignPoint: return 10012;
    case kCmdGoalSummary:
    case kCmdGoalLines: return 0;
    case kCmdFilterPane: return 16355;
    case kCmdTableView:
    case kCmdColumnChartView: return 16098;
    case kCmdSaveAllResults: return 16364;
    case kCmdDelta: return 16022;
    case kCmdSceneImageSettings: return 16384;
    case kCmdSceneImageMode: return 48325;
    case kCmdSceneViews: return 16254;
    default: return id;
  }
}

int CFeatureTab::ButtonLabelId(int id) {
  // Of the abscissa and value buttons only the current one shows, named as its kind.
  if (id >= kCmdGoalAbscissaFirst && id <= kCmdGoalAbscissaLast) return GetAbscissaTypeName(id - kCmdGoalAbscissaFirst);
  if (id >= kCmdXYAbscissaFirst && id <= kCmdXYAbscissaLast)
    return std::max(results_panel::GetXYPlotAxisTextId(XYPlotAxisOfCommand(id)), 0);
  if (id >= kCmdGoalValueFirst && id <= kCmdGoalValueLast) return GetGoalPlotModeNameId(results_panel::CommandIdToGoalPlotMode(id));
  switch (id) {
    case kCmdGoalSummary: return 16093;
    case kCmdGoalLines: return 16094;
    case kCmdTableView: return 16012;
    case kCmdColumnChartView: return 16011;
    case kCmdSceneImages:
    case kCmdSceneMinMaxTable:
    case kCmdSceneGlobalMinMax:
    case kCmdScenePlotMinMax: return id;
    default: return 0;
  }
}

// Decides by the command id alone. Whether the current tab has that button is checked by
// DropDownMenu.
bool CFeatureTab::IsDropDown(int id) {
  if ((id >= kCmdGoalAbscissaFirst && id <= kCmdGoalAbscissaLast) || (id >= kCmdGoalValueFirst && id <= kCmdGoalValueLast) ||
      (id >= kCmdXYAbscissaFirst && id <= kCmdXYAbscissaLast) || id == kCmdGoalSummary || id == kCmdGoalLines ||
      id == kCmdDesignPoint || id == kCmdSceneImageMode ||
      id == kCmdSceneViews)
    return true;
  return id == kCmdDeltaReference || id == kCmdTableView || id == kCmdColumnChartView || id == kCmdSceneImages || id == kCmdSceneMinMaxTable ||
         id == kCmdSceneGlobalMinMax || id == kCmdScenePlotMinMax;
}

// Builds the menu from the feature's present state at each call, check marks included. A button
// without a menu, or one not on this tab's toolbar, gives an empty menu.
std::vector<CompareMenuItem> CFeatureTab::DropDownMenu(int id) {
  const std::vector<int> own = ToolbarCommands();
  if (!IsDropDown(id) || std::find(own.begin(), own.end(), id) == own.end()) return {};
  if (GetTabClass() == TabClass::kScenes) {
    const auto scene = Query<znq_compare::IZNQCompareScene>();
    if (!scene) return {};
    if (id == kCmdSceneImageMode) {
      // Mode 2 only for support work.
      std::vector<CompareMenuItem> menu;
      for (const auto& item : SceneImageModeMenu(scene->GetImageMode(), std::getenv("QJSUPPORT") != nullptr))
        menu.push_back({item.nameId, L"IDB_DB_CUTPLOT", item.command, item.checked, {}});
      return menu;
    }
    if (id == kCmdSceneViews) {
      const auto options = Query<znq_compare::IZNQCompareSceneOptions>();
      if (!options) return {};
      const auto current = SceneView();
      std::vector<CompareMenuItem> menu;
      const auto views = options->GetViews();
      // Commands carry the index in the full list, not the place in the menu: with view 0
      // unavailable the menu starts at 51399. OnMenuChoice subtracts 51398 to find the same view.
      for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i].available && !views[i].name.empty())
          menu.push_back({0, L"", 51398 + static_cast<int>(i), current && current->key == views[i].key, views[i].name});
      return menu;
    }
    if (id == kCmdSceneImages || id == kCmdSceneMinMaxTable) {
      const int m = scene->GetViewMode();
      return {{16101, L"IDB_A_IMAGES", kCmdSceneImages, m == 0, {}},
              {16102, L"IDB_A_MIN_MAX_TABLE", kCmdSceneMinMaxTable, m == 1, {}}};
    }
    const int g = scene->GetGlobalMinMax();
    return {{16104, L"IDB_A_PLOT_MIN_MAX", kCmdScenePlotMinMax, g == 0, {}},
            {16103, L"IDB_DB_GLOBAL_MM", kCmdSceneGlobalMinMax, g == 1, {}}};
  }
  if (GetTabClass() == TabClass::kGoals && id != kCmdTableView && id != kCmdColumnChartView && id != kCmdDeltaReference)
    return GoalDropDownMenu(id);
  if (GetTabClass() == TabClass::kXYPlot && id >= kCmdXYAbscissaFirst && id <= kCmdXYAbscissaLast) {
    const auto xy = Query<znq_compare::IZNQCompareXYPlot>();
    // -1 is none of the four kinds, so without an XY plot the menu appears with no item checked.
    const int a = xy ? xy->GetAbscissa() : -1;
    const struct {
      int kind;
      const wchar_t* bitmap;
    } kinds[] = {{7, L"IDB_A_CURVE_LENGTH"}, {4, L"IDB_A_MODEL_X"}, {5, L"IDB_A_MODEL_Y"}, {6, L"IDB_A_MODEL_Z"}};
    std::vector<CompareMenuItem> menu;
    for (const auto& k : kinds)
      menu.push_back({results_panel::GetXYPlotAxisTextId(k.kind), k.bitmap, GetXYPlotAxisCommandId(k.kind), a == k.kind, {}});
    return menu;
  }
  if (id == kCmdDeltaReference) {
    // One item per compared item at its position; the reference's name is checked (so are
    // items of the same name).
    const auto options = Query<znq_compare::IZNQCompareGridOptions>();
    if (!options) return {};
    const auto reference = options->GetReference();
    std::vector<CompareMenuItem> menu;
    // Positions are counted up before use and so start at 1; OnMenuChoice takes the 1 off again.
    int position = 0;
    for (const auto& item : options->GetItems())
      menu.push_back({0, L"", ++position, reference && reference->name == item.name, item.name});
    return menu;
  }
  const auto grids = Query<znq_compare::IZNQCompareGrids>();
  if (!grids) return {};
  const int v = grids->GetViewMode();
  return {{16012, L"IDB_A_TABLE", kCmdTableView, v == 0, {}}, {16011, L"IDB_A_COL_CHART", kCmdColumnChartView, v == 1, {}}};
}

// Collects the buttons to hide according to the class and the current view. Asking the feature
// each time keeps the toolbar in step with changes made elsewhere, such as a new view mode.
std::set<int> CFeatureTab::HiddenCommands() {
  std::set<int> hidden;
  const std::vector<int> own = ToolbarCommands();
  if (GetTabClass() == TabClass::kScenes) {
    hidden = SceneHiddenCommands();
  } else if (GetTabClass() == TabClass::kGoals) {
    hidden = GoalToolbar().hidden;
  } else if (GetTabClass() == TabClass::kXYPlot) {
    // Only the current abscissa's button shows; for a kind outside 4..7 none.
    const auto xy = Query<znq_compare::IZNQCompareXYPlot>();
    const int a = xy ? xy->GetAbscissa() : -1;
    for (int kind : {7, 4, 5, 6})
      if (a != kind) hidden.insert(GetXYPlotAxisCommandId(kind));
  } else {
    const auto grids = Query<znq_compare::IZNQCompareGrids>();
    // A feature without grids counts as a table view, so the chart buttons are the ones hidden. In
    // view mode 1 the table button and its options go instead.
    const int v = grids ? grids->GetViewMode() : 0;
    // The table's options go with the table; bars or lines with the column chart.
    if (v != 0)
      for (const int id : {kCmdHighlightMinMax, kCmdDelta, kCmdTableView}) hidden.insert(id);
    if (v != 1)
      for (const int id : {kCmdColumnChartView, kCmdBarChart, kCmdLineChart}) hidden.insert(id);
  }
  // The reference button names the reference while deltas are shown.
  if (std::find(own.begin(), own.end(), kCmdDeltaReference) != own.end()) {
    const auto options = Query<znq_compare::IZNQCompareGridOptions>();
    // The reference button goes when there is no reference to name, and also whenever the delta
    // button is hidden.
    if (!options || !options->CanCompare() || !options->GetReference() || hidden.count(kCmdDelta))
      hidden.insert(kCmdDeltaReference);
  }
  // The branches above add ids without asking whether the tab has them; this leaves only buttons
  // of its own toolbar in the result.
  std::erase_if(hidden, [&own](int id) { return std::find(own.begin(), own.end(), id) == own.end(); });
  return hidden;
}

std::vector<CompareMenuItem> CFeatureTab::GoalDropDownMenu(int id) {
  const auto plot = Query<znq_compare::IZNQCompareGoalPlotView>();
  if (!plot) return {};
  if (id == kCmdGoalSummary || id == kCmdGoalLines) {
    const int m = plot->GetPlotMode();
    return {{16093, L"IDB_A_SUMMARY_TABLE", kCmdGoalSummary, m == 0, {}},
            {16094, L"IDB_A_LINES_CHART", kCmdGoalLines, m == 1, {}}};
  }
  if (id >= kCmdGoalAbscissaFirst && id <= kCmdGoalAbscissaLast) {
    const int a = plot->GetAbscissa();
    static const wchar_t* const bitmaps[] = {L"IDB_A_ABSCISSA_CPU_TIME", L"IDB_A_ABSCISSA_ITERATIONS",
                                             L"IDB_A_ABSCISSA_PHYSICAL_TIME", L"IDB_A_ABSCISSA_TRAVELS"};
    std::vector<CompareMenuItem> menu;
    // Physical time last, and only when the goals have one.
    for (const int kind : {1, 0, 3, 2}) {
      if (kind == 2 && !HasPhysicalTime(frame_.GetViewService().get())) continue;
      // The command is the first abscissa id plus the kind, not plus the menu position, so the
      // order of the menu can change without disturbing OnGoalMenuChoice.
      menu.push_back({GetAbscissaTypeName(kind), bitmaps[kind], kCmdGoalAbscissaFirst + kind, a == kind, {}});
    }
    return menu;
  }
  if (id >= kCmdGoalValueFirst && id <= kCmdGoalValueLast) {
    static const wchar_t* const bitmaps[] = {L"IDB_A_GOAL_VALUES", L"IDB_A_GOAL_AVERAGE_VALUES", L"IDB_A_GOAL_MIN_VALUES",
                                             L"IDB_A_GOAL_MAX_VALUES", L"IDB_A_GOAL_PROGRESS", L"IDB_A_GOAL_DELTA",
                                             L"IDB_A_GOAL_CRITERION"};
    const int k = plot->GetValueKind();
    // Progress, delta and criterion only in the summary.
    const int last = plot->GetPlotMode() == 0 ? 6 : 3;
    std::vector<CompareMenuItem> menu;
    for (int kind = 0; kind <= last; ++kind)
      menu.push_back({GetGoalPlotModeNameId(kind), bitmaps[kind], GoalPlotModeToCommandId(kind), k == kind, {}});
    return menu;
  }
  if (id == kCmdDesignPoint) {
    const std::wstring d = plot->GetDesignPointParameter();
    // The first item carries the button's own command and stands for no parameter; it is checked
    // while the plot has none.
    std::vector<CompareMenuItem> menu{{6460, L"IDB_A_DESIGN_POINTS", kCmdDesignPoint, d.empty(), {}}};
    if (params_) {
      int i = 0;
      for (const auto& parameter : params_->CurrentParameters()) {
        // The id mixes the parameter's number with its place: number 3 in the second place gives 3
        // + 1 + 55 = 59. OnGoalMenuChoice does not undo this sum but looks the id up in a rebuilt
        // menu.
        menu.push_back({0, L"IDB_A_DESIGN_POINTS", parameter.number + i + 55, parameter.displayName == d,
                        parameter.displayName});
        ++i;
      }
    }
    return menu;
  }
  return {};
}

// Each branch first checks that the choice belongs to the same family as the button and leaves the
// plot unchanged if not. The refill at the end is reached only after the plot was given a new
// value.
void CFeatureTab::OnGoalMenuChoice(int button, int chosen) {
  const auto plot = Query<znq_compare::IZNQCompareGoalPlotView>();
  if (!plot || chosen == 0) return;
  if (button == kCmdGoalSummary || button == kCmdGoalLines) {
    // Goes through OnCommand, which corrects the value kind and refills the tab, so nothing more
    // is done here.
    if (chosen == kCmdGoalSummary || chosen == kCmdGoalLines) OnCommand(chosen);
    return;
  }
  if (button >= kCmdGoalAbscissaFirst && button <= kCmdGoalAbscissaLast) {
    if (chosen < kCmdGoalAbscissaFirst || chosen > kCmdGoalAbscissaLast) return;
    plot->SetAbscissa(chosen - kCmdGoalAbscissaFirst, chosen - kCmdGoalAbscissaFirst);
  } else if (button >= kCmdGoalValueFirst && button <= kCmdGoalValueLast) {
    if (chosen < kCmdGoalValueFirst || chosen > kCmdGoalValueLast) return;
    // Value kinds run against the command ids: the last id is kind 0, the one before it kind 1.
    plot->SetValueKind(kCmdGoalValueLast - chosen);
  } else if (button == kCmdDesignPoint) {
    // The chosen parameter is named by the menu's own item, never by outside text.
    const auto menu = GoalDropDownMenu(kCmdDesignPoint);
    const auto item = std::find_if(menu.begin(), menu.end(), [&](const auto& i) { return i.command == chosen; });
    if (item == menu.end()) return;
    // The menu's first item clears the parameter, which brings back the chart over all scenarios.
    plot->SetDesignPointParameter(chosen == kCmdDesignPoint ? std::wstring() : item->text);
  } else {
    return;
  }
  Fill();
}

// Returns false and leaves the previous table in place when the feature delivers none. On success
// the table is filtered, converted and only then stored, so table_ does not hold a half-prepared
// state.
bool CFeatureTab::FillTable() {
  const auto grids = Query<znq_compare::IZNQCompareGrids>();
  if (!grids) return false;
  auto table = grids->GetTable(true);
  if (!table) return false;
  // The goals filter's choice leaves out the goals it unticked.
  if (goalSelection) {
    // An unset choice keeps every goal, but a choice that is present and empty removes them all.
    std::erase_if(table->rows, [&](const auto& row) {
      return std::find(goalSelection->begin(), goalSelection->end(), row.name) == goalSelection->end();
    });
  }
  // Has to come before the conversion: the first view of a kind fetches the units converter that
  // ShowInUnits uses.
  ViewMade(kGridView);
  ShowInUnits(*table);
  table_ = std::move(table);
  MarkFilteredColumns();
  return true;
}

void CFeatureTab::MarkFilteredColumns() {
  marks_.clear();
  // Marks are cleared first, so a table without filtered parameters, or a mode without the filter,
  // ends with none.
  if (frame_.GetMode() != 1 || !params_ || !table_) return;
  for (const auto& parameter : params_->GetFilteredParameters())
    if (table_->FindColumn(parameter.displayName) >= 0) marks_.insert(parameter.displayName);
}

void CFeatureTab::FillCharts() {
  // Charts and their look are emptied before the query, so a feature that delivers nothing leaves
  // an empty chart and not the previous one.
  charts_.clear();
  look_ = {};
  if (auto charts = Query<znq_compare::IZNQCompareCharts>()) charts->GetChartData(charts_, 0);
  ViewMade(kChartView);
  ShowInUnits(charts_);
}

void CFeatureTab::FillColumnChart() {
  charts_.clear();
  look_ = {};
  const auto columns = Query<znq_compare::IZNQCompareGridCharts>();
  const auto plot = GetTabClass() == TabClass::kGoals ? Query<znq_compare::IZNQCompareGoalPlotView>() : nullptr;
  // The design point parameter counts only in mode 1. When it is empty the chart runs over all
  // scenarios.
  const std::wstring over = plot && frame_.GetMode() == 1 ? plot->GetDesignPointParameter() : std::wstring();
  if (columns && !over.empty()) {
    columns->GetDesignPointChartData(charts_);
    // The design points lie over one parameter; the fixed ones say which slice they are.
    const std::wstring fixed = params_ ? params_->GetFixedParametersText() : std::wstring();
    for (auto& chart : charts_) chart.description = fixed;
    // A parameter is fixed when exactly one of its values is selected. With 3 parameters of which
    // 2 are fixed, one is free and the points are joined; with 1 fixed, two are free and they stay
    // separate.
    const int free = params_ ? static_cast<int>(params_->CurrentParameters().size()) - params_->CountFixedParameters() : 0;
    // With more than one parameter left free the points over this one make no single curve.
    look_.joined = free == 1;
    look_.abscissa = over;
  } else if (columns) {
    columns->GetChartDataAll(charts_);
  }
  // A feature that keeps no bars-or-lines choice leaves the chart to draw as the data suit.
  if (const auto options = Query<znq_compare::IZNQCompareGridOptions>()) look_.lines = options->GetLineChart();
  // Set apart from the chart data, so the title names the value kind in both the design point and
  // the all-scenarios case.
  if (plot) look_.titleId = GetGoalPlotModeNameId(plot->GetValueKind());
  ViewMade(kChartView);
  ShowInUnits(charts_);
}

// Passes the settings of the charts on screen back to the feature, for the four classes that draw
// charts; other classes ignore the call.
void CFeatureTab::HandChartSettings(const std::vector<znq_rpr::ChartInfo>& onScreen) {
  const TabClass c = GetTabClass();
  if (c != TabClass::kGoals && c != TabClass::kXYPlot && c != TabClass::kNoisePrediction &&
      c != TabClass::kSurfaceParameters)
    return;
  if (const auto feature = GetFeature())
    if (const auto comparer = feature->GetComparerFeature()) comparer->SetChartSettings(onScreen);
}

// Fetches the content by tab class and the feature's current modes. It reads those modes itself,
// so a command only has to change the feature and call this.
void CFeatureTab::Fill() {
  ++fills_;
  switch (GetTabClass()) {
    case TabClass::kInputData:
    case TabClass::kResultsExport:
      FillTable();
      break;
    case TabClass::kSummary:
      if (Query<znq_compare::IZNQCompareSummary>()) FillTable();
      break;
    case TabClass::kPointParameters:
      // The point marker needs the grid, so it is requested only after a table has arrived.
      if (FillTable()) OnViewCreated(kGridView);
      break;
    case TabClass::kSurfaceParameters:
    case TabClass::kGoals: {
      // The goal plot's lines chart draws the history; its summary is a table or a column chart.
      if (const auto plot = GetTabClass() == TabClass::kGoals ? Query<znq_compare::IZNQCompareGoalPlotView>() : nullptr) {
        // Mode 1 draws the history and is finished here. Mode 0 goes on to the table or column
        // chart below, and any other mode shows nothing new.
        if (plot->GetPlotMode() == 1) {
          FillCharts();
          look_.titleId = GetGoalPlotModeNameId(plot->GetValueKind());
          look_.abscissaId = GetAbscissaTypeName(plot->GetAbscissa());
          break;
        }
        if (plot->GetPlotMode() != 0) break;
      }
      const auto grids = Query<znq_compare::IZNQCompareGrids>();
      if (!grids) break;
      // View mode 0 is the table and 1 the column chart; for any other value the previous content
      // stays.
      if (grids->GetViewMode() == 0) {
        FillTable();
      } else if (grids->GetViewMode() == 1) {
        FillColumnChart();
      }
      break;
    }
    case TabClass::kXYPlot:
      FillCharts();
      // The chart's abscissa follows the plot's, read at this moment.
      if (const auto xy = Query<znq_compare::IZNQCompareXYPlot>())
        axis_ = XYPlotChartAxis(xy->GetAbscissa(), xy->IsCurveLengthFlagSet());
      break;
    case TabClass::kNoisePrediction:
      FillCharts();
      break;
    case TabClass::kScenes:
      if (const auto scene = Query<znq_compare::IZNQCompareScene>()) {
        if (scene->GetViewMode() == 1) {
          FillTable();
        } else if (scene->GetViewMode() == 0) {
          // The pictures: the view is emptied first, then given the scene's images.
          thumbnails_.clear();
          scene->GetImages(thumbnails_);
          ViewMade(kThumbnailView);
          // Runs after the pictures are fetched, so that the names OnThumbnailCommand looks up
          // belong to the same fill.
          CollectWidgetManagers();
        }
      }
      break;
    case TabClass::kNone:
      break;
  }
  // Set even when the feature delivered nothing. The tab is then not asked again at each showing,
  // only after the next Invalidate.
  filled_ = true;
}

void CCompareConfigurationsFrame::SetCompareSession(const boost::shared_ptr<IZNQCompareSession>& session) {
  // The old subscription is dropped before the session is replaced, so no notification of the
  // former session arrives in between.
  unitsHeard_.reset();
  session_ = session;
  if (const auto core = session_ ? session_->GetComparerSession() : nullptr)
    unitsHeard_ = core->ConnectNotification11([this] { OnSessionNotification(11); });
  // Tabs keep their own copy of the converter, so each must take the new session's; with no
  // session they get none. Values already shown change only at the next fill.
  for (const auto& [name, tab] : tabs_) tab->ApplyUnitsConverter();
}

std::shared_ptr<IZNQUIUnitsConverter> CCompareConfigurationsFrame::GetUnitsConverter() const {
  const auto core = session_ ? session_->GetComparerSession() : nullptr;
  return core ? core->GetUnitsConverter() : nullptr;
}

long CCompareConfigurationsFrame::SetDefinition(const ComparePSDefinition& definition) {
  definition_ = definition;
  // Open filters are rebuilt at once from the new definition. Closed ones skip the call and read
  // the definition when they are opened.
  for (const auto& [name, tab] : tabs_)
    if (auto* filter = tab->GetParamsFilter()) filter->Build();
  return 0;
}

void CCompareConfigurationsFrame::Refresh() {
  // Filling the list can report features that became included; their tabs, where they exist, are
  // marked stale. Without a session the old rows stay.
  if (session_) list_.Fill(*session_, grouping, [this](const std::wstring& n) {
    if (auto tab = FindTab(n)) tab->Invalidate();
  });
}

void CCompareConfigurationsFrame::ScheduleUpdate() {
  if (!session_) return;
  // Tabs are marked stale before UpdateTabs removes those whose features are no longer included
  // and adds the missing ones.
  for (const auto& [name, tab] : tabs_) tab->Invalidate();
  UpdateTabs(false);
}

void CCompareConfigurationsFrame::InitialUpdate() {
  // The definition page's options are the session's, as it kept them last.
  if (session_) {
    // The options have to be read before the tree and the list are filled, since both layouts
    // depend on them.
    session_->GetSort(sorted);
    session_->GetExpandAll(grouping);
    FillTree();
  }
  Refresh();
  UpdateTabs(false);
}

void CCompareConfigurationsFrame::UpdateTabs(bool compareNow) {
  if (!session_) return;
  // The names are collected first because RemoveTab erases from tabs_, which must not happen while
  // the loop walks over it.
  std::vector<std::wstring> gone;
  for (const auto& [name, tab] : tabs_)
    if (!tab->IsSelected()) gone.push_back(name);
  for (const auto& name : gone) RemoveTab(name);
  // With compareNow every included tab is taken to the end in turn, so the strip finishes in
  // kTabOrder: a strip of C, A becomes A, B, C when B is new and the order is A, B, C. Without it
  // existing tabs keep their places and new ones are appended.
  for (const int kind : kTabOrder)
    for (const auto& f : session_->GetFeatures(kind)) {
      if (!f || !f->IsIncluded()) continue;
      const std::wstring name = f->GetDisplayName();
      if (!tabs_.count(name)) {
        tabs_[name] = std::make_shared<CFeatureTab>(*this, name, kind);
        strip_.push_back(name);
      } else if (compareNow) {
        // The item goes to the end of the strip with its fresh caption.
        std::erase(strip_, name);
        strip_.push_back(name);
      }
    }
  // Only an empty selection is replaced, which includes the case where the current tab was just
  // removed. A selection that is still valid is not moved.
  if (current_.empty() && !strip_.empty()) SelectTab(strip_.front());
  if (compareNow)
    if (auto tab = GetCurrentTab()) tab->Fill();
}

std::shared_ptr<CFeatureTab> CCompareConfigurationsFrame::FindTab(const std::wstring& name) const {
  const auto it = tabs_.find(name);
  return it == tabs_.end() ? nullptr : it->second;
}

void CCompareConfigurationsFrame::RemoveTab(const std::wstring& name) {
  tabs_.erase(name);
  std::erase(strip_, name);
  std::erase(marked_, name);
  // Must stay last: OnTabClose passes current_ itself as the name, so clearing it empties the
  // parameter as well.
  if (current_ == name) current_.clear();
}

std::shared_ptr<CFeatureTab> CCompareConfigurationsFrame::GetCurrentTab() const { return FindTab(current_); }

void CCompareConfigurationsFrame::SelectTab(const std::wstring& name) {
  const auto tab = FindTab(name);
  // An unknown name leaves the current selection as it was.
  if (!tab) return;
  current_ = name;
  // Every tab is told, so that at most one is active. This happens before Show, because the point
  // marker made during a fill reads the active flag.
  for (const auto& [n, t] : tabs_) t->SetActive(n == name);
  tab->Show();
}

void CCompareConfigurationsFrame::OnFeatureListCheck(int row, int state) {
  if (!session_) return;
  // OnCheck reads the clicked row's state from the list, so it has to be stored first. The tabs
  // are updated afterwards, when the session knows which features take part.
  list_.SetState(row, state);
  list_.OnCheck(row, *session_, [this](const std::wstring& n) {
    if (auto tab = FindTab(n)) tab->Invalidate();
  });
  UpdateTabs(true);
}

void CCompareConfigurationsFrame::FillTree() {
  // The comparer keeps which configurations take part; the tree shows them as they are chosen.
  const auto keys = tree_.CheckedKeys();
  tree_.Fill(root_ ? &*root_ : nullptr, sorted, active_, {}, [&keys](const std::wstring& key, const std::wstring&) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  });
}

void CCompareConfigurationsFrame::OnTreeCheck(int row, int state) {
  tree_.OnCheck(row, state);
  // The callback gets the complete list of checked configurations after each click, not the
  // difference. It is called even when a disabled row refused the change.
  if (chosen) chosen(tree_.CheckedKeys());
}

void CCompareConfigurationsFrame::OnSessionNotification(int id, const std::wstring& name) {
  switch (id) {
    case 1:
    case 2:
      FillTree();
      ScheduleUpdate();
      break;
    case 3:
      Refresh();
      // Row -1 changes no check box and only recomputes the parent rows.
      if (mode_ == 0) tree_.OnCheck(-1, 0);
      break;
    case 4:
      Refresh();
      UpdateTabs(false);
      break;
    case 5:
      // This is the one case that uses the name; it marks a single tab stale and leaves the others
      // alone.
      if (const auto tab = FindTab(name)) tab->Invalidate();
      break;
    case 6:
      Refresh();
      break;
    case 7:
      // The comparer wants the panel closed: Yes keeps the comparison first.
      if (!askYesNo) break;
      if (askYesNo(16358)) accepted_ = true;
      closed_ = true;
      break;
    case 8:
    case 10:
      // A long comparison lets the window messages through (Stop among them), a bounded number
      // at a time.
      if (dispatchPending) dispatchPending(1001);
      break;
    case 9:
      ScheduleUpdate();
      break;
    case 11:
      // The user's unit system changed: every tab's views take the session's converter anew
      // and show their values again.
      for (const auto& [tabName, tab] : tabs_) tab->ApplyUnitsConverter();
      ScheduleUpdate();
      break;
    default:
      break;
  }
  // The pages show again what the tabs now hold (a question or the message loop changes none).
  if (id != 7 && id != 8 && id != 10 && contentChanged) contentChanged();
}

// One included feature of any kind is enough. Both the compare command and the progress text
// depend on this answer.
bool CCompareConfigurationsFrame::CanCompare() const {
  if (!session_) return false;
  for (int kind = 1; kind <= 20; ++kind)
    for (const auto& f : session_->GetFeatures(kind))
      if (f && f->IsIncluded()) return true;
  return false;
}

int CCompareConfigurationsFrame::ProgressText() const {
  if (!session_) return 0;
  return CanCompare() ? 16061 : 15071;
}

bool CCompareConfigurationsFrame::OnCommand(int id) {
  switch (id) {
    case kCmdCompare: {
      // The definition stays disabled while the comparison runs, and comes back whatever
      // happens to it.
      struct Restore {
        // The destructor restores both flags on every way out of this case, an exception included.
        CCompareConfigurationsFrame& f;
        ~Restore() {
          f.definition_enabled_ = true;
          f.running_ = false;
        }
      } restore{*this};
      definition_enabled_ = false;
      running_ = true;
      // Cleared before the run, so a stop asked for during an earlier comparison does not end this
      // one.
      stop_requested_ = false;
      Compare();
      return true;
    }
    case kCmdStop:
      // Only the standalone panel has a progress control to ask for the stop.
      if (mode_ == 0) stop_requested_ = true;
      return true;
    case kCmdOK:
      accepted_ = true;
      closed_ = true;
      return false;  // then closed as the close command
    case kCmdSaveAll:
      if (session_) session_->SaveAllResultsToFolder(0);
      return true;
    case kCmdInteractiveUpdate:
      // The frame keeps the switch itself and tells the session when there is one, so it also
      // works before a session is set.
      interactive_ = !interactive_;
      if (session_) session_->SetCompareFlag(interactive_);
      return true;
    case kCmdExpandAll:
      // The option is switched before Refresh, which lays the list out according to it. The same
      // order holds for sorting and FillTree below.
      grouping = !grouping;
      if (session_) session_->SetExpandAll(grouping);
      Refresh();
      return true;
    case kCmdSort:
      sorted = !sorted;
      if (session_) session_->SetSort(sorted);
      FillTree();
      return true;
    default:
      return false;
  }
}

// While a comparison runs, only stopping is offered of the commands that depend on it: compare,
// close, OK, maximise and interactive update are disabled.
CompareCommandState CCompareConfigurationsFrame::OnUpdateCommandUI(int id) const {
  switch (id) {
    case kCmdMaximise:
    case kCmdClose:
    case kCmdOK:
      return {!running_, false};
    case kCmdStop:
      return {running_, false};
    case kCmdCompare:
      return {!running_ && CanCompare(), false};
    case kCmdExpandAll:
      return {true, grouping};
    case kCmdSort:
      return {true, sorted};
    case kCmdSaveAll: {
      // Results to save: a results export that takes part.
      bool savable = false;
      // Goes through the features of kind 16 and needs one that is included. Without a session
      // nothing can be saved.
      if (session_)
        for (const auto& f : session_->GetFeatures(16)) savable = savable || (f && f->IsIncluded());
      return {savable, false};
    }
    case kCmdInteractiveUpdate:
      return {!running_, interactive_};
    default:
      return {};
  }
}

// Compares names without regard to case, so more than one tab can be marked. The old marks are
// always cleared, which makes an empty name the way to remove them.
void CCompareConfigurationsFrame::MarkTab(const std::wstring& name) {
  const auto lower = [](std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
  };
  marked_.clear();
  if (name.empty()) return;
  for (const auto& item : strip_)
    if (lower(item) == lower(name)) marked_.push_back(item);
}

void CCompareConfigurationsFrame::OnTabClose() {
  // Closes the tab without changing the feature. As the feature is still included, the next
  // UpdateTabs creates its tab again.
  if (!current_.empty()) RemoveTab(current_);
}

std::wstring CCompareConfigurationsFrame::TabImage(const std::wstring& name) const {
  // The empty name has a picture of its own, while a name without a tab gives an empty bitmap
  // name.
  if (name.empty()) return L"IDB_A_INPUT_DATA";
  const auto tab = FindTab(name);
  return tab ? GetFeatureKindBitmapName(tab->GetKind()) : L"";
}

bool CCompareConfigurationsFrame::IsReady() const {
  // Ready only when every tab is; with no tabs the answer is true.
  return std::all_of(tabs_.begin(), tabs_.end(), [](const auto& t) { return t.second->IsReady(); });
}

}  // namespace compare_panel
