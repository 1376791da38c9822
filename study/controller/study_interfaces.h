// The interfaces through which the product core and the study panel reach the study
// controller, and the view interfaces the controller calls on the panel (frame, parameter
// list, goal lists, run-count selector, calibration pane). Operations are in slot order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"
#include "study/controller/scenario_table_view.h"
#include "study/controller/study_types.h"
#include "study/controller/target_value.h"
#include "study/model/goal.h"
#include "study/model/parameter.h"
#include "study/model/study_context.h"
#include "study/run/run_controller.h"  // ICalculationControllerEventsHandler of the run controllers
#include "study/run/scenario_table.h"  // IUIProvider

/// The host's external object of a study: names the study's sub-folder of a project folder.
class IZNQStudyFolderNameProvider {
 public:
  virtual ~IZNQStudyFolderNameProvider() = default;
  /// Op 4: the sub-folder text for the project folder (create: the host may make it); 0 when
  /// subFolder was filled.
  virtual long GetStudySubFolder(const std::wstring& projectFolder, bool create, std::wstring& subFolder) = 0;
};

class CComputerPool;
class CScenarioTable;
namespace platform::core {
class IZNQResults;
}
class IZNQParametricStudyFlyout;
class IZNQParametricStudyCompareTab;
class IZNQParametricStudyEventsHandler;
namespace mfc {
class CWnd;
}
class IZNQParametricStudyVANTORPlots;
namespace znq_controls {
class IZNQProgressCtrl;
}
/// The progress strip a panel shows the study's runs on.
using IZNQProgressControl = znq_controls::IZNQProgressCtrl;
class IZNQCompareSession;
class IZNQUIUnitsConverterExt;

/// A calculation's 16-byte identity, compared as two 64-bit words.
using CalculationIdentity = std::array<std::uint8_t, 16>;

/// One summary row of a goal list.
struct VaristadSummaryRow {
  CZNQString name;
  CZNQString type;
};

/// The output and criteria tabs' list: goal rows, then compare-feature rows, then summary
/// rows. Row operations answer 0, 11 for an index outside the rows, 3 without a grid window;
/// three compare-feature operations answer 14 after they have done their work.
class IZNQParametricStudyGoalList {
 public:
  virtual ~IZNQParametricStudyGoalList() = default;
  virtual long AddGoal(const VaristadCriteriaRow& row) = 0;
  virtual long SetGoal(int index, const VaristadCriteriaRow& row) = 0;
  virtual long GetSelectedGoals(znq_shared_array<int>& rows) = 0;
  virtual long SelectGoals(const znq_shared_array<int>& rows) = 0;
  virtual long RemoveGoal(int index) = 0;
  virtual long RemoveAllGoals() = 0;
  /// Answers 14 after adding.
  virtual long AddProjectGoal(const VaristadCompareFeature& feature) = 0;
  /// 11 for an empty array.
  virtual long AddProjectGoals(const znq_shared_array<VaristadCompareFeature>& features) = 0;
  virtual long GetSelectedProjectGoals(znq_shared_array<CZNQString>& names) = 0;
  virtual long SelectProjectGoals(const znq_shared_array<CZNQString>& names) = 0;
  /// Answers 14 after removing.
  virtual long RemoveProjectGoals(const znq_shared_array<CZNQString>& names) = 0;
  /// Answers 14 after removing.
  virtual long RemoveAllProjectGoals() = 0;
  virtual long AddSummaryItem(const VaristadSummaryRow& row) = 0;
  virtual long SetSummaryItem(int index, const VaristadSummaryRow& row) = 0;
  virtual long GetSelectedSummaryItems(znq_shared_array<int>& rows) = 0;
  virtual long SelectSummaryItems(const znq_shared_array<int>& rows) = 0;
  virtual long RemoveSummaryItem(int index) = 0;
  virtual long RemoveAllSummaryItems() = 0;
  /// Creates the grid in the pane for the study mode; false without a grid.
  virtual bool Create(mfc::CWnd* pane, int studyMode) = 0;
  /// The owning tab's events handler; null without owning tab.
  virtual IZNQParametricStudyEventsHandler* GetEventsHandler() = 0;
  /// True with the enabled state when the owning tab's button table has the button; false
  /// (enabled untouched) otherwise.
  virtual bool GetButtonState(int button, bool& enabled) = 0;
};

/// The input tab's parameter list.
class IZNQParametricStudyParamList {
 public:
  virtual ~IZNQParametricStudyParamList() = default;
  virtual long AddParameter(const VaristadParameterRow& row) = 0;
  virtual long SetParameter(int index, const VaristadParameterRow& row) = 0;
  virtual long GetSelectedParameters(znq_shared_array<int>& rows) = 0;
  /// Selects exactly these rows, then reports the selection change once.
  virtual long SelectParameters(const znq_shared_array<int>& rows) = 0;
  /// The controller removes the parameter only after 0.
  virtual long RemoveParameter(int index) = 0;
  virtual long RemoveAllParameters() = 0;
  virtual long EnableList(bool enable) = 0;
};

/// The scenario tab's choice of parallel solver runs; the "all" item reads as 1000.
class IZNQParametricStudyMaxRunSelector {
 public:
  virtual ~IZNQParametricStudyMaxRunSelector() = default;
  virtual long SetRunCount(int count) = 0;
  virtual long GetMaxRuns(int& count) = 0;
  virtual long SetMaxRuns(int count) = 0;
  virtual boost::signals2::connection ConnectChanged(const std::function<void()>& slot) = 0;
  virtual long SetAllowAll(bool allow) = 0;
};

/// One measured or simulated thermal transient as the calibration pane receives it: times,
/// transient thermal impedance, cumulative thermal resistance, the differential structure
/// function and cumulative thermal capacitance. The last Rth value is its final resistance.
struct CalibrationMeasurement {
  znq_shared_array<double> t, Zth, Rth, S, Cth;
};

/// The calibration tab's pane, in slot order. The experiment rows follow the calibration's
/// experiment list; first, second and third value are the three values in the order given
/// (the second a temperature).
class IZNQParametricStudyFlyoutCalibration {
 public:
  virtual ~IZNQParametricStudyFlyoutCalibration() = default;
  /// The calibrated project's three values.
  virtual void SetValues(const CZNQString& first, const CZNQString& second, const CZNQString& third) = 0;
  /// The measured transient with its three values and the two further measurement texts.
  virtual void SetMeasurement(const CalibrationMeasurement& measurement, const CZNQString& first,
                              const CZNQString& second, const CZNQString& third, const CZNQString& text4,
                              const CZNQString& text5) = 0;
  /// The finished experiments at their indices, with their names and transients.
  virtual void AddExperiments(const znq_shared_array<int>& indices, const znq_shared_array<CZNQString>& names,
                              const znq_shared_array<CalibrationMeasurement>& records) = 0;
  virtual void RemoveExperiment(int index) = 0;
  /// The names of the experiments from the first index on.
  virtual void SetExperimentNames(int firstIndex, const znq_shared_array<CZNQString>& names) = 0;
  /// The extent cell's number; the stored extent when it holds none.
  virtual double GetExtent() = 0;
  /// Writes the extent cell; the stored extent stays.
  virtual void SetExtent(double value) = 0;
};

/// One curve set of the calibration tab's chart: the cumulative structure function (thermal
/// capacitance over cumulative thermal resistance), with the S curve over the same resistances
/// and the thermal impedance over time of the same transient.
struct VaristadCalibrationCurve {
  CZNQString name;
  bool measured = false;  ///< the measured transient, not an experiment
  znq_shared_array<double> times;   ///< cumulative thermal resistance, K/W
  znq_shared_array<double> values;  ///< cumulative thermal capacitance, J/K
  znq_shared_array<double> sValues;  ///< the S curve over times
  znq_shared_array<double> zthTimes, zthValues;  ///< thermal impedance (K/W) over time (s)
  int row = -1;  ///< the experiment's scenario row; -1 for the measurement
};

/// The calibration tab's chart, offered by a panel beside IZNQParametricStudyUI; a panel
/// without it draws no calibration curves.
class IZNQParametricStudyCalibrationChart {
 public:
  virtual ~IZNQParametricStudyCalibrationChart() = default;
  /// Replaces the chart's curves (the measured one first when shown).
  virtual long SetCalibrationCurves(const znq_shared_array<VaristadCalibrationCurve>& curves) = 0;
};

/// What a folder picker with two extra controls shows: a number field and a list of items.
struct VaristadFolderRequest {
  CZNQString title;
  CZNQString groupLabel;
  CZNQString numberLabel;
  CZNQString numberText;
  CZNQString listLabel;
  std::vector<std::pair<int, CZNQString>> listItems;  ///< item id and text
  int selectedItem = 0;
};
/// The user's choice: the folder, the number field's text and the chosen list item.
struct VaristadFolderAnswer {
  CZNQString folder;
  CZNQString numberText;
  int selectedItem = 0;
};

/// The system's folder picker extended with two controls, offered by a panel beside
/// IZNQParametricStudyUI; a panel without it exports no models.
class IZNQParametricStudyFolderPicker {
 public:
  virtual ~IZNQParametricStudyFolderPicker() = default;
  /// 0 with the answer when the user confirmed a folder; any other value when cancelled.
  virtual long PickFolder(const VaristadFolderRequest& request, VaristadFolderAnswer& answer) = 0;
};

/// The panel's frame as the controller drives it.
class IZNQParametricStudyUI {
 public:
  virtual ~IZNQParametricStudyUI() = default;
  /// 11 for a tab type outside 0 to 5; a disabled tab stays in the strip.
  virtual long EnableTab(int tab, bool enable) = 0;
  virtual long SetButtonState(VaristadButton button, int state) = 0;
  /// 3 when the button is not a toggle.
  virtual long SetButtonChecked(VaristadButton button, bool checked) = 0;
  virtual long IsButtonChecked(VaristadButton button, bool& checked) = 0;
  virtual long SelectTab(int tab) = 0;
  virtual IZNQParametricStudyFlyout* GetInputFlyout() = 0;
  virtual IZNQParametricStudyFlyout* GetOutputFlyout() = 0;
  virtual IZNQParametricStudyFlyout* GetScenarioFlyout() = 0;
  virtual IZNQParametricStudyFlyout* GetCriteriaFlyout() = 0;
  virtual IZNQParametricStudyParamList* GetParamList() = 0;
  virtual IZNQParametricStudyGoalList* GetGoalList() = 0;
  virtual IZNQParametricStudyGoalList* GetCriteriaList() = 0;
  virtual varistad::IZNQParametricStudyScenarioTable* GetScenarioTable() = 0;
  virtual IZNQParametricStudyMaxRunSelector* GetMaxRunSelector() = 0;
  virtual IZNQParametricStudyCompareTab* GetCompareTabs() = 0;
  /// 11 when text or caption is null; the result 3 also for a box closed another way.
  virtual long ShowMessage(const wchar_t* text, const wchar_t* caption, ZNQMessageBoxOptions_e options,
                           ZNQMessageBoxResults_e& result) = 0;
  virtual long RunWithHostObject(const std::function<void(void* hostObject)>& callback) = 0;
  virtual long SetStudyType(VaristadMode mode) = 0;
  /// Whether the main toolbar's type list offers the study type; 3 for a type it does not know.
  virtual long SetStudyTypeState(int studyType, int state) = 0;
  virtual long ShowTargetValueDialog(const VaristadTargetValueCallbacks& callbacks,
                                     VaristadTargetValue& target, int& outcome) = 0;
  /// The done fraction (0 to 1) of total.
  virtual long SetProgress(double fraction, int total) = 0;
  virtual long SetProgressText(const wchar_t* text) = 0;
  virtual long SetStudyNames(const znq_shared_array<int>& modes, const znq_shared_array<CZNQString>& names,
                             const CZNQString& first, const CZNQString& second, bool editable) = 0;
  virtual long GetStudyName(CZNQString& name, bool& differs) = 0;
  virtual long SetStudyNameReadOnly() = 0;
  /// Copies the panel's progress control into out (empty before the client area) and gives out.
  virtual boost::shared_ptr<IZNQProgressControl>& GetProgressControl(boost::shared_ptr<IZNQProgressControl>& out) = 0;
  virtual long UpdateTabs(bool criteria, bool output) = 0;
  virtual IZNQParametricStudyFlyoutCalibration* GetCalibrationFlyout() = 0;
};

/// User actions the panel reports to the controller.
class IZNQParametricStudyEventsHandler {
 public:
  virtual ~IZNQParametricStudyEventsHandler() = default;
  virtual void OnTabActivated(int tab) = 0;
  virtual void OnButton(VaristadButton button) = 0;
  virtual void OnParameterSelectionChanged() = 0;
  virtual void OnGoalSelectionChanged() = 0;
  virtual void SetScenarioRunOptions(int row, StudyRunOptions& options, bool keepAsDefaults) = 0;
  virtual bool SetScenarioValue(int row, int column, const wchar_t* text) = 0;
  virtual bool CheckScenarioValue(int row, int column, const wchar_t* text, CZNQString& error) = 0;
  virtual void OnScenarioSelectionChanged() = 0;
  virtual void OnRemoveParameterColumns() = 0;
  virtual void OnRemoveGoalColumns() = 0;
  virtual void OnRemoveScenarios() = 0;
  virtual void GetScenarioValueFlag(int row, int column, bool& fixedList,
                                    znq_shared_array<CZNQString>& choices) = 0;
  virtual void SetStudyMode(VaristadMode mode) = 0;
  virtual ZNQMessageBoxResults_e ShowMessage(const wchar_t* text, ZNQMessageBoxOptions_e options) = 0;
  virtual void QueryClose(bool& busy) = 0;
  virtual void QueryCommand5502(bool& busy) = 0;
  virtual void StopCalculation(int mode) = 0;
};

/// The controller's own members find the panel through this; the run module's scenario table
/// reaches the panel's table through an adapter that follows the panel's slot order.
class IStudyUIProvider : public IUIProvider {
 public:
  /// The attached panel; null when none is attached.
  virtual IZNQParametricStudyUI* GetUI() = 0;
  ::IZNQParametricStudyScenarioTable* GetScenarioTableView() override {
    IZNQParametricStudyUI* ui = GetUI();
    varistad::IZNQParametricStudyScenarioTable* table = ui ? ui->GetScenarioTable() : nullptr;
    m_tableAdapter.Attach(table);
    return table ? &m_tableAdapter : nullptr;
  }

 private:
  CScenarioTableViewAdapter m_tableAdapter;
};

// The run controllers call back into the study through ICalculationControllerEventsHandler of
// the run module (run_controller.h); the controller implements that one.

/// The study as the product core and the panel reach it.
class IZNQParametricStudyDlg : public IZNQUnknown {
 public:
  ~IZNQParametricStudyDlg() override = default;
  /// 0 with another shared self pointer, 2 for an interface the study does not have.
  long QueryInterface(boost::any& target) override = 0;
  /// Always 2.
  virtual long QueryInterface2(boost::any& target) = 0;
  virtual void SetUI(IZNQParametricStudyUI* ui) = 0;
  virtual void ReleaseUI() = 0;
  /// Never null on a live controller.
  virtual IZNQParametricStudyEventsHandler* GetEventsHandler() = 0;
  virtual long AddParametersFromHost(const znq_shared_array<CZNQString>& featureNames) = 0;
  virtual bool IsScenarioProject(const CalculationIdentity& identity) = 0;
  virtual void OnCalculationFinished(const CalculationIdentity& identity, int hostStatus) = 0;
  virtual boost::signals2::connection ConnectRunStarting(const std::function<void()>& slot) = 0;
  /// 0, or 3 when the text could not be made.
  virtual long SaveSettings(znq_shared_array<char>& bytes) = 0;
  /// 3 while a run is in progress or when the text is refused (the study is then unchanged).
  virtual long LoadSettings(const znq_shared_array<char>& bytes) = 0;
  virtual long RunCommand(const wchar_t* command, const wchar_t* reportPath, long unused) = 0;
  virtual bool IsRunning() = 0;
  /// The checked state of the system-link toggle; false without a view or when it does not answer 0.
  /// This operation takes the interface's fourteenth place; no operation there answers false in
  /// every state, because the run side reads the toggle through it.
  virtual bool IsSystemLinkEnabled() = 0;
  virtual long OnUnitsChanged() = 0;
  /// 0 when the study is valid; non-zero, with the report filled, when it is not or the check failed.
  virtual long Validate(CZNQString& report, bool forRun) = 0;
  virtual VaristadMode GetStudyMode() = 0;
  /// Always 0.
  virtual long RefreshFromProject() = 0;
  virtual long SetStudyModeNames(const znq_shared_array<int>& modes,
                                 const znq_shared_array<CZNQString>& names, const CZNQString& first,
                                 const CZNQString& second, bool checkName, bool fixed) = 0;
  virtual long CallMainToolbar(CZNQString& name, bool& differs) = 0;
  /// Always 0.
  virtual long SetHostCallback(const boost::function<bool(const CZNQString&)>& nameCheck) = 0;
  virtual bool HasParameterOfKind(const CalculationIdentity& identity) = 0;
  /// Always 0.
  virtual long SetIOFolder(const CZNQString& folder, int flags) = 0;
  virtual boost::signals2::connection ConnectClosing(const std::function<void()>& slot) = 0;
  virtual void RefreshScenarioRows() = 0;
  virtual void SetExternalObject(const boost::weak_ptr<IZNQStudyFolderNameProvider>& folderNameProvider) = 0;
  virtual boost::shared_ptr<IZNQCompareSession> GetCompareSession() = 0;
  /// Makes the row's result files known to the compare session and reads the row's summary
  /// values from the host's results object (which may be empty): 0, or 12 when there is no
  /// compare session or no scenario at the row.
  virtual long OpenScenarioResults(std::uint64_t row,
                                   const std::shared_ptr<platform::core::IZNQResults>* hostResults) = 0;
  virtual boost::shared_ptr<IZNQUIUnitsConverterExt> GetUnitsConverter() = 0;
  /// Never null.
  virtual IZNQParametricStudyVANTORPlots* GetVantorPlots() = 0;
  virtual void BuildCalibrationCurves(const znq_shared_array<int>& experiments, bool redraw) = 0;
  virtual void SetRunOption(int option) = 0;
  /// The calibration tab's model export: the chosen experiments (positions in the calibration's
  /// experiment list, as the tab shows them) and whether the measurement's model is written too.
  virtual void ExportCalibrationModels(const znq_shared_array<int>& experiments, bool includeMeasured) = 0;
};
