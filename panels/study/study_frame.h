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

#include <boost/shared_ptr.hpp>

#include "panels/study/calibration_tab.h"
#include "panels/study/scenario_table.h"
#include "panels/study/study_lists.h"
#include "panels/study/study_tabs.h"
#include "panels/study/study_toolbars.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy {

/// The scenario page's choice of parallel runs: 1 to the run count, and "all" (1000) when allowed.
class MaxRunSelector : public IZNQParametricStudyMaxRunSelector {
 public:
  long SetRunCount(int count) override;
  long GetMaxRuns(int& count) override;
  long SetMaxRuns(int count) override;
  boost::signals2::connection ConnectChanged(const std::function<void()>& slot) override;
  long SetAllowAll(bool allow) override;
  /// The user picks an entry: taken when offered, then the controller hears of it.
  bool Choose(int count);
  /// The entries offered, in order.
  std::vector<int> Entries() const;
  bool shown = true;

 private:
  int m_runCount = 1, m_maxRuns = 1;
  bool m_allowAll = false;
  boost::signals2::signal<void()> m_changed;
};

class Frame : public IZNQParametricStudyUI,
              public IZNQParametricStudyCalibrationChart {
 public:
  explicit Frame(boost::shared_ptr<IZNQParametricStudyDlg> controller);
  /// Releases the controller's hold on the panel first.
  ~Frame() override;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  /// The main toolbar a panel host made for this frame (before Create); without one, Create
  /// makes its own at the top of the frame's window.
  void SetMainToolbar(boost::shared_ptr<MainToolbar> toolbar);
  /// Makes the client area in parent (pages, grids, progress) and registers the panel with the
  /// controller, which answers at once with the study's state.
  bool Create(HWND parent, int width, int height);
  void Layout(int width, int height);
  HWND Window() const { return m_window; }

  // IZNQParametricStudyUI
  long ShowTab(int tab, bool show) override;
  long SetButtonState(VaristadButton button, int state) override;
  long SetButtonChecked(VaristadButton button, bool checked) override;
  long IsButtonChecked(VaristadButton button, bool& checked) override;
  long SelectTab(int tab) override;
  IZNQParametricStudyFlyout* GetInputFlyout() override { return nullptr; }
  IZNQParametricStudyFlyout* GetOutputFlyout() override { return nullptr; }
  IZNQParametricStudyFlyout* GetScenarioFlyout() override { return nullptr; }
  IZNQParametricStudyFlyout* GetCriteriaFlyout() override { return nullptr; }
  IZNQParametricStudyParamList* GetParamList() override { return &m_paramList; }
  IZNQParametricStudyGoalList* GetGoalList() override { return &m_goalList; }
  IZNQParametricStudyGoalList* GetCriteriaList() override { return &m_criteriaList; }
  varistad::IZNQParametricStudyScenarioTable* GetScenarioTable() override { return &m_table; }
  IZNQParametricStudyMaxRunSelector* GetMaxRunSelector() override { return &m_runSelector; }
  IZNQParametricStudyCompareTab* GetCompareTabs() override { return nullptr; }
  long ShowMessage(const wchar_t* text, const wchar_t* caption, ZNQMessageBoxOptions_e options,
                   ZNQMessageBoxResults_e& result) override;
  long RunWithHostObject(const std::function<void(void* hostObject)>& function, int kind) override;
  long SetStudyType(VaristadMode mode) override;
  long SetMainToolbarButtonState(VaristadButton button, int state) override;
  long ShowTargetValueDialog(const VaristadTargetValueCallbacks& callbacks, VaristadTargetValue& target,
                             int& outcome) override;
  long SetProgress(int done, int total) override;
  long SetProgressText(const wchar_t* text) override;
  long SetStudyNames(const znq_shared_array<int>& modes, const znq_shared_array<CZNQString>& names,
                     const CZNQString& first, const CZNQString& second, bool editable) override;
  long GetStudyName(CZNQString& name, bool& differs) override;
  long SetStudyNameReadOnly() override;
  boost::shared_ptr<IZNQProgressControl> GetProgressControl() override { return {}; }
  long UpdateTabs(bool criteria, bool output) override;
  IZNQParametricStudyFlyoutCalibration* GetCalibrationFlyout() override { return &m_calibration; }
  // IZNQParametricStudyCalibrationChart
  long SetCalibrationCurves(const znq_shared_array<VaristadCalibrationCurve>& curves) override;

  // What the panel shows, for drawing and tests.
  /// The tab types in the strip, left to right.
  const std::vector<int>& Strip() const { return m_strip; }
  bool IsTabEnabled(int tab) const;
  int SelectedTab() const { return m_selected; }
  /// A click on a tab: selects it and tells the controller.
  void ClickTab(int tab);
  /// A toolbar command of a page; false when the page does not map it.
  bool Command(int tab, int command);
  Tab& Page(int tab);
  ParamList& Parameters() { return m_paramList; }
  GoalList& Goals() { return m_goalList; }
  GoalList& Criteria() { return m_criteriaList; }
  ScenarioTable& Table() { return m_table; }
  MaxRunSelector& RunSelector() { return m_runSelector; }
  CalibrationTab& Calibration() { return m_calibration; }
  MainToolbar& MainBar() { return *m_mainToolbar; }
  /// The tab toolbar of a page; null before Create or when it could not be made.
  ParametricStudy::Toolbar* TabToolbar(int tab) const;
  int StudyType() const { return m_studyType; }
  double ProgressFraction() const { return m_progressTotal ? double(m_progressDone) / m_progressTotal : 0.0; }
  const std::wstring& ProgressText() const { return m_progressText; }
  IZNQParametricStudyEventsHandler* Handler() const;

 private:
  HWND PageWindow(int tab) const;
  void ShowSelectedPage();
  void RefreshTabToolbar(int tab);
  void PutBack(int tab);

  boost::shared_ptr<IZNQParametricStudyDlg> m_controller;
  Tab m_input, m_output, m_scenarios, m_criteria, m_calibrationPage, m_plots;
  ParamList m_paramList;
  GoalList m_goalList, m_criteriaList;
  ScenarioTable m_table;
  MaxRunSelector m_runSelector;
  CalibrationTab m_calibration;
  boost::shared_ptr<MainToolbar> m_mainToolbar;
  bool m_ownMainToolbarWindow = false;
  std::vector<int> m_strip;
  std::set<int> m_disabled;
  int m_selected = -1;
  int m_studyType = 0;
  int m_progressDone = 0, m_progressTotal = 0;
  std::wstring m_progressText;
  HWND m_window = nullptr;
  HWND m_pages[6] = {};
  // Declared after the pages' tables, which the toolbars' sinks and sources refer to.
  std::unique_ptr<ParametricStudy::Toolbar> m_tabToolbars[6];
  bool m_registered = false;
};

}  // namespace ParametricStudy
