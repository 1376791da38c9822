// A study panel without windows: in-memory lists and a scenario table that answer as a panel
// does (0, 11 for a bad index or record, 3 without a grid), and message boxes answered by a
// policy table instead of a person. Batch runs drive a study through it; every call can be
// journalled and any operation refused with a scripted code, which the tests use.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "study/controller/study_interfaces.h"

/// Answers message boxes from rules: the first rule whose text part occurs in the message and
/// whose options match (-1 matches any) gives the answer. Without a rule a box is answered
/// the safe way: a question is answered No (Yes/No) or Cancel (Yes/No/Cancel, OK/Cancel), so
/// nothing is discarded unattended; a plain or error message is answered OK.
class CMessageBoxPolicy {
 public:
  struct Rule {
    std::wstring contains;
    int options = -1;
    ZNQMessageBoxResults_e answer = mbrCancel;
  };
  void AddRule(const std::wstring& contains, int options, ZNQMessageBoxResults_e answer) {
    m_rules.push_back({contains, options, answer});
  }
  /// Every message with these options gets answer (a rule matching any text).
  void AnswerAll(int options, ZNQMessageBoxResults_e answer) { AddRule(L"", options, answer); }
  ZNQMessageBoxResults_e Answer(const std::wstring& text, int options) const;
  /// The answer a box gets when no rule matches.
  static ZNQMessageBoxResults_e DefaultAnswer(int options);

 private:
  std::vector<Rule> m_rules;
};

/// One message box that was shown, with the answer it got.
struct ShownMessage {
  std::wstring text;
  std::wstring caption;
  int options = 0;
  ZNQMessageBoxResults_e answer = mbrCancel;
};

/// Shared by the parts of one headless panel: the journal of calls and the scripted refusals.
class CViewJournal {
 public:
  /// The next calls of op answer these codes in turn (non-zero refuses, nothing changes).
  void Refuse(const std::string& op, std::vector<long> codes) {
    auto& queue = m_refusals[op];
    queue.insert(queue.end(), codes.begin(), codes.end());
  }
  /// Every call of op answers code until cleared.
  void RefuseAlways(const std::string& op, long code) { m_always[op] = code; }
  void Clear(const std::string& op) {
    m_refusals.erase(op);
    m_always.erase(op);
  }
  /// Records the call (when recording) and gives the scripted answer, 0 when none.
  long Enter(const std::string& op, const std::string& args = {});
  /// Calls whose op starts with prefix.
  int Count(const std::string& prefix) const;

  bool recording = false;
  std::vector<std::string> calls;

 private:
  std::map<std::string, std::deque<long>> m_refusals;
  std::map<std::string, long> m_always;
};

/// The output or criteria tab's list in memory.
class CHeadlessGoalList : public IZNQParametricStudyGoalList {
 public:
  CHeadlessGoalList(CViewJournal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
  long AddGoal(const VaristadCriteriaRow& row) override;
  long SetGoal(int index, const VaristadCriteriaRow& row) override;
  long GetSelectedGoals(znq_shared_array<int>& rows) override;
  long SelectGoals(const znq_shared_array<int>& rows) override;
  long RemoveGoal(int index) override;
  long RemoveAllGoals() override;
  long AddProjectGoal(const VaristadCompareFeature& feature) override;
  long AddProjectGoals(const znq_shared_array<VaristadCompareFeature>& features) override;
  long GetSelectedProjectGoals(znq_shared_array<CZNQString>& names) override;
  long SelectProjectGoals(const znq_shared_array<CZNQString>& names) override;
  long RemoveProjectGoals(const znq_shared_array<CZNQString>& names) override;
  long RemoveAllProjectGoals() override;
  long AddSummaryItem(const VaristadSummaryRow& row) override;
  long SetSummaryItem(int index, const VaristadSummaryRow& row) override;
  long GetSelectedSummaryItems(znq_shared_array<int>& rows) override;
  long SelectSummaryItems(const znq_shared_array<int>& rows) override;
  long RemoveSummaryItem(int index) override;
  long RemoveAllSummaryItems() override;
  bool Create(mfc::CWnd* pane, int studyMode) override;
  IZNQParametricStudyEventsHandler* GetEventsHandler() override;
  bool GetButtonState(int button, bool& enabled) override;

  std::vector<VaristadCriteriaRow> goals;
  std::vector<VaristadCompareFeature> features;
  std::vector<VaristadSummaryRow> summaries;
  std::set<int> selectedGoals, selectedSummaries;
  std::set<std::wstring> selectedFeatures;

 private:
  long Enter(const char* op, const std::string& args = {}) {
    return m_journal.Enter(m_name + "." + op, args);
  }
  CViewJournal& m_journal;
  std::string m_name;
};

/// The scenario tab's table in memory: columns, rows with their ranks, selections.
class CHeadlessScenarioTable : public varistad::IZNQParametricStudyScenarioTable {
 public:
  explicit CHeadlessScenarioTable(CViewJournal& journal) : m_journal(journal) {}
  long GetSelectionKind(varistad::ScenarioSelectionKind& kind) override;
  long AddParameter(const varistad::VaristadParamHeader& header) override;
  long SetParameter(int index, const varistad::VaristadParamHeader& header) override;
  long SetResponseErrors(const znq_shared_array<boost::optional<double>>& errors) override;
  long GetSelectedParameters(std::vector<int>& indices) override;
  long RemoveParameter(int index) override;
  long AddGoal(const varistad::VaristadGoalHeader& header) override;
  long AddResponseRows(const znq_shared_array<VaristadScenarioRsmDesc>& descs) override;
  long RemoveResponseRows() override;
  long SetGoal(int index, const varistad::VaristadGoalHeader& header) override;
  long GetSelectedGoals(std::vector<int>& indices) override;
  long RemoveGoal(int index) override;
  long AddScenario(const varistad::VaristadScenarioRow& row) override;
  long InsertScenario(int index, const varistad::VaristadScenarioRow& row) override;
  long SetScenario(int index, const varistad::VaristadScenarioRow& row) override;
  long GetSelectedScenarios(std::vector<int>& indices) override;
  long RemoveScenario(int index) override;
  long SetComputers(const znq_shared_array<VaristadComputer>& computers) override;
  long SetParetoRank(int index, int rank) override;
  long ShowParetoOnly(bool only) override;
  long SetTargetGoal(const varistad::VaristadGoalHeader& header) override;
  long RemoveAllScenarios() override;
  void BeginUpdate() override;
  void EndUpdate() override;
  long SetParameterValueText(int scenario, int parameter, const CZNQString& text) override;
  long AddSummaryItem(const varistad::VaristadSummaryHeader& header) override;
  long SetSummaryItem(int index, const varistad::VaristadSummaryHeader& header) override;
  long RemoveSummaryItem(int index) override;

  /// A row in the table's memory.
  struct Row {
    ScenarioRow data;
    int rank = 0;
  };
  /// Whether the row is shown (rows of rank -1 are hidden while hiding non-optimal ones).
  bool IsShown(int row) const;

  bool hasGrid = true;
  std::vector<varistad::VaristadParamHeader> parameterColumns;
  std::vector<varistad::VaristadGoalHeader> goalColumns;
  std::vector<varistad::VaristadSummaryHeader> summaryColumns;
  std::vector<VaristadScenarioRsmDesc> responseSurfaceColumns;
  std::vector<boost::optional<double>> responseSurfaceValues;
  bool hasTargetColumn = false;
  varistad::VaristadGoalHeader targetColumn;
  std::vector<Row> rows;
  std::vector<VaristadComputer> choices;
  bool hideNonOptimal = false;
  int updateDepth = 0;
  int currentRow = -1;
  std::set<int> selectedRows, selectedParameterColumns, selectedGoalColumns;
  int selectionKind = 0;

 private:
  long Enter(const char* op, const std::string& args = {}) {
    std::string name = "table.";
    name += op;
    return m_journal.Enter(name, args);
  }
  bool Fits(const ScenarioRow& row) const;
  CViewJournal& m_journal;
};

/// The calibration tab's pane without windows: the texts and experiment rows it was given and
/// the extent a user entered.
class CHeadlessCalibrationPane : public IZNQParametricStudyFlyoutCalibration {
 public:
  void SetValues(const CZNQString& first, const CZNQString& second, const CZNQString& third) override {
    hostValues = {first, second, third};
  }
  void SetMeasurement(const CalibrationMeasurement& m, const CZNQString& first, const CZNQString& second,
                      const CZNQString& third, const CZNQString& text4, const CZNQString& text5) override {
    measurement = m;
    measurementTexts = {first, second, third, text4, text5};
  }
  /// Inserts the rows at indices not shown yet and replaces the others.
  void AddExperiments(const znq_shared_array<int>& indices, const znq_shared_array<CZNQString>& names,
                      const znq_shared_array<CalibrationMeasurement>& records) override;
  void RemoveExperiment(int index) override;
  void SetExperimentNames(int firstIndex, const znq_shared_array<CZNQString>& names) override;
  double GetExtent() override { return extent; }
  void SetExtent(double value) override { extent = value; }

  std::vector<CZNQString> hostValues;
  std::vector<CZNQString> measurementTexts;
  CalibrationMeasurement measurement;
  /// The experiment rows: name and transient.
  std::vector<std::pair<CZNQString, CalibrationMeasurement>> experiments;
  double extent = 0;
};

/// The panel's frame without windows, with its parameter list, two goal lists, scenario table,
/// run-count selector, calibration pane and chart. Flyout panes and the compare panel are absent.
class CHeadlessStudyView : public IZNQParametricStudyUI,
                           public IZNQParametricStudyParamList,
                           public IZNQParametricStudyMaxRunSelector,
                           public IZNQParametricStudyCalibrationChart,
                           public IZNQParametricStudyFolderPicker {
 public:
  CHeadlessStudyView();
  ~CHeadlessStudyView() override;

  // IZNQParametricStudyUI
  long EnableTab(int tab, bool enable) override;
  long SetButtonState(VaristadButton button, int state) override;
  long SetButtonChecked(VaristadButton button, bool checked) override;
  long IsButtonChecked(VaristadButton button, bool& checked) override;
  long SelectTab(int tab) override;
  IZNQParametricStudyFlyout* GetInputFlyout() override { return nullptr; }
  IZNQParametricStudyFlyout* GetOutputFlyout() override { return nullptr; }
  IZNQParametricStudyFlyout* GetScenarioFlyout() override { return nullptr; }
  IZNQParametricStudyFlyout* GetCriteriaFlyout() override { return nullptr; }
  IZNQParametricStudyParamList* GetParamList() override { return hasParamList ? this : nullptr; }
  IZNQParametricStudyGoalList* GetGoalList() override { return hasGoalLists ? &output : nullptr; }
  IZNQParametricStudyGoalList* GetCriteriaList() override { return hasGoalLists ? &criteria : nullptr; }
  varistad::IZNQParametricStudyScenarioTable* GetScenarioTable() override {
    return hasScenarioTable ? &table : nullptr;
  }
  IZNQParametricStudyMaxRunSelector* GetMaxRunSelector() override { return this; }
  IZNQParametricStudyCompareTab* GetCompareTabs() override { return nullptr; }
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
    out.reset();
    return out;
  }
  long UpdateTabs(bool criteria, bool output) override;
  IZNQParametricStudyFlyoutCalibration* GetCalibrationFlyout() override {
    return hasCalibrationPane ? &calibration : nullptr;
  }

  // IZNQParametricStudyCalibrationChart
  long SetCalibrationCurves(const znq_shared_array<VaristadCalibrationCurve>& curves) override {
    calibrationCurves.assign(curves.begin(), curves.end());
    return 0;
  }

  // IZNQParametricStudyFolderPicker: the next queued answer; none queued (or an empty one) cancels.
  long PickFolder(const VaristadFolderRequest& request, VaristadFolderAnswer& answer) override {
    folderRequests.push_back(request);
    if (folderAnswers.empty()) return 1;
    const std::optional<VaristadFolderAnswer> next = folderAnswers.front();
    folderAnswers.pop_front();
    if (!next) return 1;
    answer = *next;
    return 0;
  }

  // IZNQParametricStudyParamList
  long AddParameter(const VaristadParameterRow& row) override;
  long SetParameter(int index, const VaristadParameterRow& row) override;
  long GetSelectedParameters(znq_shared_array<int>& rows) override;
  long SelectParameters(const znq_shared_array<int>& rows) override;
  long RemoveParameter(int index) override;
  long RemoveAllParameters() override;
  long EnableList(bool enable) override;

  // IZNQParametricStudyMaxRunSelector
  long SetRunCount(int count) override;
  long GetMaxRuns(int& count) override;
  long SetMaxRuns(int count) override;
  boost::signals2::connection ConnectChanged(const std::function<void()>& slot) override;
  long SetAllowAll(bool allow) override;
  /// The user's choice in the selector: taken when offered, then the change is reported.
  long ChooseMaxRuns(int count);

  CViewJournal journal;
  CMessageBoxPolicy policy;
  std::vector<ShownMessage> messages;
  CHeadlessGoalList output{journal, "output"};
  CHeadlessGoalList criteria{journal, "criteria"};
  CHeadlessScenarioTable table{journal};
  CHeadlessCalibrationPane calibration;
  std::vector<VaristadCalibrationCurve> calibrationCurves;
  std::deque<std::optional<VaristadFolderAnswer>> folderAnswers;
  std::vector<VaristadFolderRequest> folderRequests;

  bool hasCalibrationPane = true;
  bool hasParamList = true, hasGoalLists = true, hasScenarioTable = true, hasMainToolbar = true;
  std::vector<VaristadParameterRow> parameters;
  std::set<int> selectedParameters;
  bool parameterListEnabled = true;
  std::map<int, bool> buttonEnabled;
  std::map<int, bool> buttonChecked;
  std::set<int> shownTabs;
  int activeTab = 0;
  VaristadMode studyType = modeWhatIf;
  CZNQString studyName;
  bool studyNameDiffers = false;
  bool studyNameReadOnly = false;
  znq_shared_array<int> studyNameModes;
  znq_shared_array<CZNQString> studyNames;
  double progressFraction = 0;
  int progressTotal = 0;
  std::wstring progressText;
  int runCount = 1, maxRuns = 1;
  bool allowAll = false;

 private:
  // The selector's change notice, kept out of this header for the files that include it only
  // to drive a study.
  struct RunsChanged;
  std::unique_ptr<RunsChanged> m_runsChanged;
};
