// The study panel's frame: the tab strip over the study's pages (input, criteria, output,
// scenarios, calibration, plots), their button and check tables, the lists and the scenario
// table, the run-count selector, the calibration pane and the progress. The controller drives
// it only through the study UI interface between SetUI and ReleaseUI; user actions go to the
// controller's events handler.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <functional>

#include <boost/shared_ptr.hpp>

#include "panels/host/tab_frame.h"
#include "panels/study/calibration_pane.h"
#include "panels/study/calibration_tab.h"
#include "panels/study/flyout_page.h"
#include "panels/study/plots_tab.h"
#include "panels/study/run_selector.h"
#include "panels/study/scenario_table.h"
#include "panels/study/study_compare.h"
#include "panels/study/study_lists.h"
#include "panels/study/study_tabs.h"
#include "panels/study/study_toolbars.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy {

class Frame;

/// One study page in the frame's tab strip: its window holds the page's toolbar and content.
class StudyTabItem : public CMVTabFrameItem {
 public:
  StudyTabItem(Frame& frame, int tab);
  bool CreateContent() override;
  void OnLayout(bool) override {}
  /// The strip chose the page: the frame shows it and, unless it selects quietly, tells the
  /// controller.
  void OnTabSelected() override;
  int Type() const { return m_tab; }

 private:
  Frame& m_frame;
  int m_tab;
};

/// The frame's tab strip: the study's pages, then the compare frame's feature pages.
class StudyTabStrip : public CMVTabFrame {
 public:
  explicit StudyTabStrip(Frame& frame) : m_frame(frame) {}
  void UpdateContent() override {}
  bool CanCopy() override { return false; }
  bool ShowHelp() override { return false; }
  void OnTabSelected(int index) override;
  /// The item of a tab of the strip; null for an index out of range.
  CMVTabFrameItem* ItemAt(int index) const;

 private:
  Frame& m_frame;
};

class Frame : public IZNQParametricStudyUI {
 public:
  explicit Frame(boost::shared_ptr<IZNQParametricStudyDlg> controller);
  /// Releases the controller's hold on the panel first.
  ~Frame() override;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  /// The main toolbar a panel host made for this frame (before Create), whose window the host
  /// makes and places; without one, Create makes its own at the top of the frame's window.
  void SetMainToolbar(boost::shared_ptr<MainToolbar> toolbar);
  /// Where a panel host shows the progress strip (before Create): the strip is made in `parent`
  /// and handed to `place`, which puts it in the host's bottom bar. Without one, Create puts
  /// the strip at the bottom of the frame's own window.
  void SetProgressHost(HWND parent,
                       std::function<void(const boost::shared_ptr<znq_controls::IZNQProgressCtrl>&)> place);
  /// Makes the client area in parent (pages, grids, progress) and registers the panel with the
  /// controller, which answers at once with the study's state.
  bool Create(HWND parent, int width, int height);
  /// Places the frame, the strip and every page in width x height; the flag goes to the pages'
  /// own layouts.
  void Layout(int width, int height, bool flag = false);
  /// The panel host's layout: the frame fills its parent, the strip and its pages are laid out
  /// again, then the compare pages with the same flag.
  void RecalcLayout(bool flag);
  /// Whether the panel host's idle step is wanted: always without compare pages, else while
  /// the compare frame is ready.
  bool NeedsIdleUpdate() const;
  /// The idle command update for the study's pages: the page windows of input, output,
  /// scenarios, criteria, calibration and plots, in this order, pass it to everything in them
  /// (their toolbars take their buttons' states from it).
  void UpdatePagesCommandUI();
  HWND Window() const { return m_window; }

  // IZNQParametricStudyUI
  long EnableTab(int tab, bool enable) override;
  long SetButtonState(VaristadButton button, int state) override;
  long SetButtonChecked(VaristadButton button, bool checked) override;
  long IsButtonChecked(VaristadButton button, bool& checked) override;
  long SelectTab(int tab) override;
  IZNQParametricStudyFlyout* GetInputFlyout() override { return m_inputSide.FlyoutInterface(); }
  IZNQParametricStudyFlyout* GetOutputFlyout() override { return m_outputSide.FlyoutInterface(); }
  IZNQParametricStudyFlyout* GetScenarioFlyout() override { return m_scenarioSide.FlyoutInterface(); }
  IZNQParametricStudyFlyout* GetCriteriaFlyout() override { return m_criteriaSide.FlyoutInterface(); }
  IZNQParametricStudyParamList* GetParamList() override { return &m_paramList; }
  IZNQParametricStudyGoalList* GetGoalList() override { return &m_goalList; }
  IZNQParametricStudyGoalList* GetCriteriaList() override { return &m_criteriaList; }
  varistad::IZNQParametricStudyScenarioTable* GetScenarioTable() override { return &m_table; }
  IZNQParametricStudyMaxRunSelector* GetMaxRunSelector() override { return &m_runSelector; }
  IZNQParametricStudyCompareTab* GetCompareTabs() override;
  long ShowMessage(const wchar_t* text, const wchar_t* caption, ZNQMessageBoxOptions_e options,
                   ZNQMessageBoxResults_e& result) override;
  long RunWithHostObject(const std::function<void(void* hostObject)>& callback) override;
  long SetStudyType(VaristadMode mode) override;
  long SetStudyTypeState(int studyType, int state) override;
  long ShowTargetValueDialog(const VaristadTargetValueCallbacks& callbacks, VaristadTargetValue& target,
                             int& outcome) override;
  long SetProgress(double fraction, int total) override;
  long SetProgressText(const wchar_t* text) override;
  long SetStudyNames(const znq_shared_array<int>& modes, const znq_shared_array<CZNQString>& names,
                     const CZNQString& first, const CZNQString& second, bool editable) override;
  long GetStudyName(CZNQString& name, bool& differs) override;
  long SetStudyNameReadOnly() override;
  boost::shared_ptr<IZNQProgressControl>& GetProgressControl(boost::shared_ptr<IZNQProgressControl>& out) override {
    out = m_progress;
    return out;
  }
  long UpdateTabs(bool criteria, bool output) override;
  IZNQParametricStudyFlyoutCalibration* GetCalibrationFlyout() override { return &m_calibration; }
  /// Whether the panel host routes messages of the window to this panel: the page toolbars
  /// (input, output, scenarios, criteria, calibration, plots), the input page's flyout dialog
  /// with every window inside it, and the compare pages with their windows.
  bool IsOwnWindow(HWND window);
  /// The toolbar window of a page, for IsOwnWindow; the page toolbars register here.
  void SetPageToolbarWindow(int tab, HWND toolbar);

  // What the panel shows, for drawing and tests.
  /// The tab types in the strip, left to right.
  const std::vector<int>& Strip() const { return m_strip; }
  bool IsTabEnabled(int tab) const;
  int SelectedTab() const { return m_selected; }
  /// A click on a tab: selects it and tells the controller.
  void ClickTab(int tab);
  /// The tab strip the pages live in; null before Create.
  StudyTabStrip* TabStrip() const { return m_tabStrip; }
  /// A study page's item in the strip.
  StudyTabItem& TabItem(int tab) { return *m_tabItems[tab < 0 || tab > 5 ? 0 : tab]; }
  /// A toolbar command of a page; false when the page does not map it.
  bool Command(int tab, int command);
  Tab& Page(int tab);
  ParamList& Parameters() { return m_paramList; }
  GoalList& Goals() { return m_goalList; }
  GoalList& Criteria() { return m_criteriaList; }
  ScenarioTable& Table() { return m_table; }
  MaxRunSelector& RunSelector() { return m_runSelector; }
  CalibrationTab& Calibration() { return m_calibration; }
  VANTORPlotsTab& Plots() { return m_plotsTab; }
  /// The splitter and flyout of a list page (input, output, scenarios, criteria).
  FlyoutPage& FlyoutSide(int tab);
  CalibrationPane& CalibrationSide() { return m_calibrationSide; }
  MainToolbar& MainBar() { return *m_mainToolbar; }
  // The tab strip becomes a tab stop, and the main toolbar heads the frame's Tab order.
  void SetStudyTabStops();
  /// The tab toolbar of a page; null before Create or when it could not be made.
  ParametricStudy::Toolbar* TabToolbar(int tab) const;
  int StudyType() const { return m_studyType; }
  double ProgressFraction() const { return m_progressFraction; }
  const std::wstring& ProgressText() const { return m_progressText; }
  IZNQParametricStudyEventsHandler* Handler() const;

  /// The compare pages (the embedded compare frame's tabs) and the panel host's strip they are
  /// shown in beside the study's pages; null takes them out of it.
  ComparePages& Compare() { return *m_compare; }
  void SetCompareStrip(CMVTabFrame* strip) { m_compare->SetStrip(strip); }

 private:
  friend class StudyTabItem;
  friend class StudyTabStrip;
  /// The strip chose a study page (a click, or the frame's own selection).
  void OnStripTab(int tab);
  /// Makes the strip's tabs equal to the study's strip (its model), in order.
  void SyncStripItems();
  /// Selects the page's tab in the strip without telling the controller.
  void ActivateQuietly(int tab);
  HWND PageWindow(int tab) const;
  void ShowSelectedPage();
  void RefreshTabToolbar(int tab);
  /// Puts a page that left the strip back before (or after) the page beside.
  void PutBack(int tab, int beside, bool after);
  void TakeOut(int tab);

  boost::shared_ptr<IZNQParametricStudyDlg> m_controller;
  Tab m_input, m_output, m_scenarios, m_criteria, m_calibrationPage, m_plots;
  ParamList m_paramList;
  GoalList m_goalList, m_criteriaList;
  ScenarioTable m_table;
  HWND m_toolbarWindows[6] = {};  ///< the pages' toolbars, for IsOwnWindow
  // Each list page's splitter with its flyout; they go before the lists they hold.
  FlyoutPage m_inputSide, m_outputSide, m_scenarioSide, m_criteriaSide;
  MaxRunSelector m_runSelector;
  CalibrationTab m_calibration;
  CalibrationPane m_calibrationSide;
  VANTORPlotsTab m_plotsTab;
  boost::shared_ptr<MainToolbar> m_mainToolbar;
  bool m_ownMainToolbarWindow = false;
  bool m_hostMainToolbar = false;
  std::vector<int> m_strip;
  // Owned by its window (it goes with the frame's window); the items are the frame's.
  StudyTabStrip* m_tabStrip = nullptr;
  std::unique_ptr<StudyTabItem> m_tabItems[6];
  bool m_quietSelect = false;
  int m_width = 0, m_height = 0;
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> m_progress;
  HWND m_progressParent = nullptr;
  std::function<void(const boost::shared_ptr<znq_controls::IZNQProgressCtrl>&)> m_placeProgress;
  std::set<int> m_disabled;
  int m_selected = -1;
  int m_studyType = 0;
  double m_progressFraction = 0;
  int m_progressTotal = 0;
  std::wstring m_progressText;
  HWND m_window = nullptr;
  HWND m_pages[6] = {};
  // Declared after the pages' tables, which the toolbars' sinks and sources refer to.
  std::unique_ptr<ParametricStudy::Toolbar> m_tabToolbars[6];
  bool m_registered = false;
  // Last, so that its pages leave the host's strip first.
  std::unique_ptr<ComparePages> m_compare = std::make_unique<ComparePages>();
};

}  // namespace ParametricStudy
