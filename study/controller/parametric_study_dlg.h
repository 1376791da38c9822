// The study controller: owns one study (definition, scenario table, computers, run controller,
// calibration) and answers the product core and the study panel through the study interfaces.
// It draws nothing; every screen effect goes through the attached view, which may be a real
// panel or the headless one. The module's entry creates it and binds it to the host's container.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/base/signals_fwd.h"

#include "study/controller/add_services.h"
#include "study/controller/calibration.h"
#include "study/controller/compare_definition.h"
#include "study/controller/compare_session.h"
#include "study/controller/experiments.h"
#include "study/controller/flyouts/flyout_dlg.h"
#include "study/controller/host_core.h"
#include "study/controller/host_data_files.h"
#include "study/controller/study_definition.h"
#include "study/controller/study_host.h"
#include "study/controller/study_interfaces.h"
#include "study/controller/vantor_plots.h"
#include "study/model/edit_flyouts.h"
#include "study/model/study_tree.h"
#include "study/run/computer_pool.h"
#include "study/run/project_files.h"
#include "study/run/run_controller.h"
#include "study/run/scenario_table.h"

class CNumericParameter;
class CParametricStudyDlg;
class CStudyRunner;
class ExperimentData;
namespace rsm::adapters {
class ScenarioTableAdapter;
}
class ICalibrationSetup;
struct ParameterOffer;
struct objective_and_constraints;
namespace rsm {
class ZorOptimizer;
}

/// The port of the solver dispatcher: the product's registry value "PortForStandAloneSolver",
/// 30951 when it is missing or no port number.
int GetStandAloneSolverPort();

namespace ZNQ_UI {
/// The module's only entry: 0 the panel was opened and the controller bound; 3 the container
/// refused the panel (the controller is gone before this returns unless the container kept
/// it); 11 no container (nothing is made). Exported by the study module (study/controller/module).
__attribute__((visibility("default"))) long DisplayParametricStudyDlg(const boost::shared_ptr<IZNQApp>& app, const wchar_t* title,
                               const boost::shared_ptr<IZNQModelViewControlContainerForActiveX>& container);
}  // namespace ZNQ_UI

/// The study-options flyout as the controller reaches it: its options control follows the run.
class IStudyOptionsPane {
 public:
  virtual ~IStudyOptionsPane() = default;
  virtual void EnableOptions(bool enable) = 0;
};

/// What opening a flyout asks of the flyout module: the command that opens it, its title text
/// id, the pane, and the parameter or goal it edits.
struct FlyoutRequest {
  VaristadButton command = btnAddDimensions;
  int titleId = 0;
  int pane = paneInput;
  bool multipleSelection = false;
  boost::shared_ptr<CParameter> parameter;
  boost::shared_ptr<CGoal> goal;
  znq_shared_array<CZNQString> names;
  /// The options flyout of the scenario tab that a closed flyout brings back (None otherwise).
  OptionsFlyoutKind options = OptionsFlyoutKind::None;
  /// An add flyout's candidates, in host order; the pre-checked ones; whether its tree starts
  /// collapsed; the tab whose goals it adds (1 output, 3 criteria).
  std::vector<boost::shared_ptr<CParameter>> candidates;
  std::set<boost::shared_ptr<CParameter>> preChecked;
  std::vector<boost::shared_ptr<CGoal>> goalCandidates;
  bool collapsed = true;
  int tab = 0;
  /// The add-summary flyout's new items; the add-compare-feature flyout's session.
  std::vector<boost::shared_ptr<CResultSummaryItem>> summaryCandidates;
  boost::shared_ptr<IZNQCompareSession> compareSession;
  /// The objective-function flyout of the experiment studies (opened from their options).
  bool objective = false;
};

/// The study controller.
class CParametricStudyDlg : public IZNQParametricStudyDlg,
                            public IZNQParametricStudyEventsHandler,
                            public IStudyUIProvider,
                            public ::ICalculationControllerEventsHandler,
                            public boost::enable_shared_from_this<CParametricStudyDlg> {
 public:
  /// The run-option fields the study-options flyout edits beyond a scenario's own options.
  struct RunOptionsExtra {
    int count = 128;
    int engineMode = 0;
    int engineCount = 16;
    bool keepResults = true;
  };

  /// Members take their initial values; the calibration makes its task group; the run
  /// controller of the what-if mode is made last. Nothing touches the host or a view.
  CParametricStudyDlg();
  /// Tells the host no flyout is open, releases the host objects, puts back backed-up project
  /// files, waits for the calibration's tasks, then releases the rest in reverse order.
  ~CParametricStudyDlg() override;

  /// The binding the entry calls once: 0 bound, 3 the container refused the panel.
  long Display(const boost::shared_ptr<IZNQApp>& app, const wchar_t* title,
               const boost::shared_ptr<IZNQModelViewControlContainerForActiveX>& container);
  /// Attaches the host document, configuration and project when all three exist and none is
  /// attached yet; reads the host's run-refusal flag at the same time.
  void AttachHostProject();
  /// The host project attached when needed and made the host document's active project.
  void ActivateHostProject();
  std::shared_ptr<platform::core::IZNQGUIProject> GetHostProject() const { return m_hostProject; }
  std::shared_ptr<platform::core::IZNQDocument> GetHostDocument() const { return m_hostDocument; }

  // IZNQParametricStudyDlg
  long QueryInterface(boost::any& target) override;
  long QueryInterface2(boost::any& target) override;
  void SetUI(IZNQParametricStudyUI* ui) override;
  void ReleaseUI() override { m_view = nullptr; }
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return this; }
  long AddParametersFromHost(const znq_shared_array<CZNQString>& featureNames) override;
  bool IsScenarioProject(const CalculationIdentity& identity) override;
  void OnCalculationFinished(const CalculationIdentity& identity, int hostStatus) override;
  boost::signals2::connection ConnectRunStarting(const std::function<void()>& slot) override;
  /// Connects to the host's selection notices, subscribing to the host's selection service once
  /// (again only when the earlier subscription has ended).
  boost::signals2::connection ConnectHostSelectionChanged(const std::function<void()>& slot);
  /// True while a message box waits for its answer.
  bool IsMessageBoxShown() const { return m_messageBoxShown; }
  long SaveSettings(znq_shared_array<char>& bytes) override;
  long LoadSettings(const znq_shared_array<char>& bytes) override;
  long RunCommand(const wchar_t* command, const wchar_t* reportPath, long unused) override;
  bool IsRunning() override;
  bool IsSystemLinkEnabled() override;
  long OnUnitsChanged() override;
  long Validate(CZNQString& report, bool forRun) override;
  VaristadMode GetStudyMode() override { return m_mode; }
  /// Brings the study's parameters and the table's columns up to date with the project; 0.
  long RefreshFromProject() override;
  long SetStudyModeNames(const znq_shared_array<int>& modes, const znq_shared_array<CZNQString>& names,
                         const CZNQString& first, const CZNQString& second, bool checkName,
                         bool fixed) override;
  long CallMainToolbar(CZNQString& name, bool& differs) override;
  long SetHostCallback(const boost::function<bool(const CZNQString&)>& nameCheck) override;
  bool HasParameterOfKind(const CalculationIdentity& identity) override;
  long SetIOFolder(const CZNQString& folder, int flags) override;
  boost::signals2::connection ConnectClosing(const std::function<void()>& slot) override;
  void RefreshScenarioRows() override;
  void SetExternalObject(const boost::weak_ptr<IZNQStudyFolderNameProvider>& folderNameProvider) override;
  /// The study's sub-folder as the host's external object names it for the project folder;
  /// asked until it gives a text, then kept. Empty without the object or its answer.
  CZNQString GetStudySubFolder(const std::wstring& projectFolder);
  /// The names of the host document's items, in its order (a repeated name kept twice); empty
  /// without a host document.
  znq_shared_array<CZNQString> GetHostItemNames() const;
  /// The study's compare session, made on first need from the host project's factory;
  /// empty without a host project or a factory.
  boost::shared_ptr<IZNQCompareSession> GetCompareSession() override;
  long OpenScenarioResults(std::uint64_t row,
                           const std::shared_ptr<platform::core::IZNQResults>* hostResults) override;
  boost::shared_ptr<IZNQUIUnitsConverterExt> GetUnitsConverter() override { return m_units; }
  IZNQParametricStudyVANTORPlots* GetVantorPlots() override { return m_vantorPlots.get(); }
  void BuildCalibrationCurves(const znq_shared_array<int>& experiments, bool redraw) override;
  void SetRunOption(int option) override { m_runOption = option; }
  void ExportCalibrationModels(const znq_shared_array<int>& experiments, bool includeMeasured) override;

  // IZNQParametricStudyEventsHandler
  void OnTabActivated(int tab) override;
  void OnButton(VaristadButton button) override;
  void OnParameterSelectionChanged() override;
  void OnGoalSelectionChanged() override;
  void SetScenarioRunOptions(int row, StudyRunOptions& options, bool keepAsDefaults) override;
  bool SetScenarioValue(int row, int column, const wchar_t* text) override;
  bool CheckScenarioValue(int row, int column, const wchar_t* text, CZNQString& error) override;
  void OnScenarioSelectionChanged() override;
  void OnRemoveParameterColumns() override;
  void OnRemoveGoalColumns() override;
  void OnRemoveScenarios() override;
  void GetScenarioValueFlag(int row, int column, bool& fixedList,
                            znq_shared_array<CZNQString>& choices) override;
  void SetStudyMode(VaristadMode mode) override;
  ZNQMessageBoxResults_e ShowMessage(const wchar_t* text, ZNQMessageBoxOptions_e options) override;
  void QueryClose(bool& busy) override;
  void QueryCommand5502(bool& busy) override;
  void StopCalculation(int mode) override;

  // IStudyUIProvider
  IZNQParametricStudyUI* GetUI() override { return m_view; }

  // The run controllers' handler.
  CScenarioTable& GetScenarioTable() override { return m_table; }
  CComputerPull& GetComputerPool() override { return m_pool; }
  StudyOptions& GetStudyOptions() override { return m_studyOptions; }
  /// The run-option fields beyond a scenario's own options (the study-options flyout edits them).
  RunOptionsExtra& GetRunOptionsExtra() { return m_runOptionsExtra; }
  /// Takes every field of the options (the options flyout, a loaded study); a running run
  /// takes them too.
  void SetStudyOptions(const StudyOptions& options);
  /// The options' computer becomes the first of the pool's list (with its cores) when it differs.
  void SyncStudyOptionsComputer();
  /// The pool takes the list; the panel's computer cells and run-count selector follow; rows
  /// still to be calculated drop a named computer that is no longer listed; then the options'
  /// computer follows the list.
  void SetComputers(const znq_shared_array<VaristadComputer>& computers);
  /// The run options of a row the table rebuild adds: the study's, with the computer and cores
  /// stored as defaults for new rows when there are any.
  StudyRunOptions GetNewScenarioRunOptions();
  bool CanStartScenario() override;
  int RunSolver(int row, CZNQString& message) override;
  void OnScenarioFinished(int row) override;
  void ResetScenario(int row) override;
  void SetProgress(double fraction, int total) override;
  void OnRunStateChanged() override;
  int ShowMessageBox(const wchar_t* text, int flags) override;
  void SetStatusText(const wchar_t* text) override;
  /// The status line (OnRunFinished): the running rows while a run goes on, else what the
  /// study still lacks (in characterization studies the arms check).
  void RefreshRunStatusText() override { OnRunFinished(); }
  void OnRunFinished();
  boost::signals2::connection ConnectRunEvent(const std::function<void()>& slot) override;
  void UpdateResults() override;
  bool PrepareStudyFolder(CZNQString& folder) override;
  void TerminateSolverProcess() override {}
  long GetStudyName(CZNQString& name, bool& differs) override { return CallMainToolbar(name, differs); }

  // Scenario table rebuild.
  /// 0 rebuild and discard results, 1 rebuild keeping the scenarios with results, 2 do not
  /// rebuild. Clears parameters changed and goals changed (except while running).
  int ConfirmScenarioReset(int reason);
  /// Rebuilds columns and, in what-if studies, the rows. Solved rows are discarded only when
  /// the user agreed (keepResults 0 after a confirmed question); otherwise they are kept.
  void RebuildScenarioTable(int reason, int keepResults);
  bool ParametersDifferFromTable() const;
  bool GoalsDifferFromTable() const;
  bool StudyMatchesTable() const { return !ParametersDifferFromTable() && !GoalsDifferFromTable(); }
  bool CanKeepResults(int reason) const { return reason == 0 && StudyMatchesTable(); }
  void CopyVariationsToTable();
  void SyncGoalColumns();
  void SyncSummaryColumns();
  /// The last rebuild refused for making too many scenarios: why (empty when it was not).
  const std::wstring& LastRebuildRefusal() const { return m_rebuildRefusal; }

  // What the add flyouts, the host import and a load hand over (the add services).
  /// Adds parameters in order; members join the group that heads them.
  void AddParameters(const std::vector<boost::shared_ptr<CParameter>>& parameters);
  void AddGoals(const std::vector<boost::shared_ptr<CGoal>>& goals);
  /// Only the first goal counts.
  void SetCriterionGoal(const std::vector<boost::shared_ptr<CGoal>>& goals);
  void AddSummaryItems(const std::vector<boost::shared_ptr<CResultSummaryItem>>& items);
  /// The add commands' locks: a button stays disabled while its count is above 0.
  void LockAddParameter() { m_addServices->Lock(CAddCommandLocks::kImportParameters); }
  void UnlockAddParameter() { m_addServices->Unlock(CAddCommandLocks::kImportParameters); }
  void LockAddDimension() { m_addServices->Lock(CAddCommandLocks::kDimensions); }
  void UnlockAddDimension() { m_addServices->Unlock(CAddCommandLocks::kDimensions); }
  void LockAddDesignTableParameter() { m_addServices->Lock(CAddCommandLocks::kDesignTable); }
  void UnlockAddDesignTableParameter() { m_addServices->Unlock(CAddCommandLocks::kDesignTable); }
  void LockAddGoal() { m_addServices->Lock(CAddCommandLocks::kGoals); }
  void UnlockAddGoal() { m_addServices->Unlock(CAddCommandLocks::kGoals); }
  void LockAddCompareFeature() { m_addServices->Lock(CAddCommandLocks::kCompareFeatures); }
  void UnlockAddCompareFeature() { m_addServices->Unlock(CAddCommandLocks::kCompareFeatures); }
  const CAddCommandLocks& AddLocks() const { return m_addServices->Locks(); }

  // Offers from the host's data (each asks the host for a data file first).
  /// The host parameters (named: only those of the named features); one named candidate is
  /// added at once, otherwise the add-parameter flyout opens over the candidates.
  void ImportHostParameters(bool named, const znq_shared_array<CZNQString>& names);
  void AddCadVariables();
  void AddDesignTableParameters();
  /// Goals for the output tab (1) or the criteria tab (3).
  void AddGoalsFromHost(int tab);
  /// Appends the parameters of the host's selection the study may still take.
  void GetSelectedDimensionParameters(std::vector<boost::shared_ptr<CParameter>>& out);

  // The open flyout.
  /// Destroys the open flyout; when the reopen flag is set, the study mode's options flyout
  /// opens in its place and the flag is cleared.
  void CloseFlyout();
  /// The flyout notices go to the attached host document, not to its project, which holds no
  /// operation for them (nothing while no document is attached).
  void OnFlyoutOpened() { m_hostCore.OnFlyoutOpened(); }
  void OnFlyoutClosed() { m_hostCore.OnFlyoutClosed(); }
  void SetReopenOptionsFlyout(bool reopen) { m_flyouts.SetReopenOptions(reopen); }
  /// The options flyouts of the scenario tab: the study options (goal optimisation, external
  /// optimiser, engine) with the computers, the experiments options (design of experiments,
  /// calibration) and the characterization options. The two experiment flyouts first give an
  /// unset experiment count its default from the varied parameters (5 or 10 each).
  void ShowStudyOptions();
  void ShowExperimentsOptions();
  void ShowCharacterizationOptions();
  /// The options flyout of a kind (nothing for None).
  void ShowOptionsFlyout(OptionsFlyoutKind kind);
  /// In goal optimisation, the open study-options flyout's control is enabled or disabled (a
  /// run in progress keeps its options).
  void EnableStudyOptionsFlyout(bool enable);
  /// The tab the panel last reported (input until it reports one).
  int GetCurrentTab() const { return m_currentTab; }
  CFlyoutDlg* GetOpenFlyout() const { return m_flyouts.Get(); }
  /// What the flyout frame holds of the controller.
  IFlyoutHost& GetFlyoutHost();
  /// Makes the flyout logic object of a request on the given host; the controller keeps it as
  /// its one open flyout. The controller's own makes the study flyouts.
  using FlyoutFactory =
      std::function<std::unique_ptr<CFlyoutDlg>(CParametricStudyDlg&, IFlyoutHost&, const FlyoutRequest&)>;
  void SetFlyoutFactory(FlyoutFactory factory) { m_flyoutFactory = std::move(factory); }
  /// The objective-function flyout, whose closing brings the experiments options back.
  void ShowObjectiveFunctionFromOptions();
  /// After a goal's optimisation data changed: re-sends the rows that show it (the criterion
  /// also to the scenario table in goal optimisation); marks the goals changed in mode 6.
  void OnCriterionChanged(const boost::shared_ptr<CGoal>& goal);
  /// What the host's selection service reports: the selection listeners hear of it.
  void NotifyHostSelectionChanged();
  /// What the experiment flyouts call after they generated rows.
  void OnExperimentsGenerated() { UpdateScenarioTabButtons(); }

  // Experiments.
  void SetExperimentCount(int count) { m_experimentCount = count; }
  int GetExperimentCount() const { return m_experimentCount; }
  /// Appends the experiment count of new rows (characterization: designed over the min-max
  /// ranges; other modes: the optimiser's design). A refusal is shown and gives false.
  bool GenerateExperiments();
  /// The response-surface optimiser's design of count new rows over the table's parameters
  /// (the study modes other than characterization); its problems are shown.
  void GenerateDesignOfExperiments(int count);

  // The host link.
  CStudyHostCore& GetHostCore() { return m_hostCore; }
  /// The private folder of the host data files, made now when needed; empty when it cannot be.
  std::filesystem::path HostDataFolder();
  HostDataContext& GetHostDataContext() { return m_hostData; }
  CHostDataReader& GetHostDataReader() { return *m_hostReader; }

  // The compare session.
  /// Loads the comparison stored in the study folder: false without a session, a study
  /// folder name, a study folder inside the host project, or when the session refuses it.
  bool RestoreCompareSession();
  /// Hands the session the scenario projects, in row order, the parameter grid, each feature
  /// entry's caption, state and description, and the goal names; then, with a view, the
  /// compare-projects tree and the compare panel's refresh. Nothing without a session.
  void UpdateCompareContent();
  /// The parameter grid of the content (a header row, a row per scenario under the label of
  /// its project in `projects`) and each feature entry's caption, state and description;
  /// nothing when the product controls make no grid.
  void SetCompareParameterGrid(const std::vector<CompareProject>& projects);
  /// The compare-projects tree given to the view's compare panel: nothing without a session, a
  /// view, its compare tabs or the compare panel.
  void InitCompareProjectsTree();
  /// The tree itself: each parameter (distinct by its name with units), its distinct values in
  /// order of first appearance, and the identities of the scenarios with each value.
  ComparePSDefinition BuildCompareProjectsTree();
  /// The included features (goals feature aside) as rows under the output tab's goals, the
  /// last one selected; then the compare panel compares (also without a goal list).
  void UpdateCompareFeatureRows();
  /// The goals feature is compared exactly when the study has a goal; the compare panel
  /// compares again when that changed it and a view is attached.
  void UpdateGoalsFeature();
  /// Takes features out of the comparison (every one, or those with these display names) and
  /// their rows out of the output tab; the last included feature that stays is selected there.
  void RemoveCompareFeatures(bool all, const znq_shared_array<CZNQString>& names);
  /// The output tab's remove command: the features of the selected rows.
  void RemoveSelectedCompareFeatures(const znq_shared_array<CZNQString>& names) { RemoveCompareFeatures(false, names); }
  /// A study-mode change: every feature.
  void RemoveAllCompareFeatures() { RemoveCompareFeatures(true, {}); }
  /// Gives the session the study folder (made when missing) and stores its state there.
  void SetCompareFolder();
  /// Just before a run: the session is made when there is none; every row the run calculates
  /// (to be calculated, or active) gets a new identity, so the comparer takes its new results
  /// for a new project; the session is refreshed, given the study folder and saved there.
  void PrepareCompareForRun();
  /// The host's batch compare command: the study calculated three times, once without and
  /// twice with the comparer comparing (surface plots only); 0, or 3 without a session.
  long RunCompareCommand();
  /// Drops what the comparer holds of one scenario, or of all (null).
  void ForgetCompareScenario(const wchar_t* identity);
  /// Included features a fresh session over the host project no longer finds (by identity) are
  /// marked missing and their names appended; changed is set when one was. Only ever sets
  /// changed and appends names: the caller starts them. The rows follow when one was marked.
  void CollectMissingCompareFeatures(bool& changed, std::vector<CZNQString>& names);

  // Study settings.
  /// Fills root with the whole study; false (with failures) when part of it could not be saved.
  bool BuildSettingsTree(CZNQProjectSettings& root, std::vector<std::wstring>& failures);
  /// Turns a loaded tree into the study. False, with the study untouched, when it is refused.
  bool ApplySettingsTree(const CZNQProjectSettings& root, std::wstring& why);
  /// The whole study as settings text in bytes (no file is written); false when part of it
  /// could not be saved.
  bool WriteSettingsFile(znq_shared_array<char>& bytes);
  /// Reads settings text and applies it; false, with the study untouched, when refused.
  bool ReadSettingsFile(const znq_shared_array<char>& bytes);
  /// Saves the study as a settings file, written atomically.
  bool SaveSettingsToFile(const std::wstring& path, std::wstring& why);
  /// Loads a settings file; a damaged or refused file leaves the study as it was.
  bool LoadStudyFile(const std::wstring& path, std::wstring& why);
  /// The open command once the user chose a file: loads it, or shows why it was not loaded.
  bool OpenStudyFile(const std::wstring& path);

  // Files and exports of the panel's commands.
  /// The host document's folder; empty without a host document.
  std::wstring GetHostDocumentFolder() const;
  /// The save command: a save dialog, then the settings file; false when cancelled or not saved.
  bool SaveSettingsAs();
  /// The open command: an open dialog, then the load (nothing while a run is going on).
  void OpenStudyCommand();
  /// The task file of the study; false when the file cannot be written.
  bool WriteTaskFile(const std::wstring& path);
  void SaveTaskFileCommand();
  /// The table's workbook through a save dialog: 0 written, 17 cancelled, 3 not written.
  long ExportScenarioTable();
  /// Writes the table's workbook (the one writer of the panel's export and the batch job); a
  /// workbook not written is logged and the user is told (OnExcelError).
  bool WriteScenarioWorkbook(const std::filesystem::path& path, std::wstring* why = nullptr);
  /// The workbook writer's failure code; the only one the user is told about.
  static constexpr int kExcelError = 0;
  /// A workbook failure of that code shows a warning captioned with the product's name, owned by
  /// the window parent holds (an HWND); other codes and a product without its functions: nothing.
  static void OnExcelError(int code, const boost::any& parent);
  /// The solved scenarios' arm results as experiments; false with the message when they do
  /// not make a file.
  bool CollectExperiments(ExperimentData& data, std::wstring& problem);
  void ExportExperiments();
  bool WriteExperimentFile(const ExperimentData& data, const std::filesystem::path& path);
  void ShowResponseSurface();
  void SaveAllResults();
  void MarkCalibrationParameter();
  void OnAddCompareFeature();
  void AddSummaryItemsCommand();
  /// The folder and name the last workbook export chose; the experiment file last written.
  std::wstring exportFolder, exportName, experimentFilePath;
  /// The product key the task file names (no part of the study fills it).
  std::wstring productKey;

  /// Two solved rows side by side: each made into a project of its own configuration (once),
  /// the compare session brought up to date, and a workbook of their parameter and goal values
  /// with the differences written; false with the reason otherwise.
  bool CompareConfigurationsWorkbook(int first, int second, const std::filesystem::path& path, std::wstring& why);

  // Characterization.
  /// True (after telling the user) when a min-max parameter has an empty range.
  bool CheckEmptyRanges();
  /// Makes the table's response-surface parameters once: 0 ready, 4 no host project, else the
  /// check's problem flags (shown).
  void PrepareCharacterization(int& code);
  static CZNQString GetCharacterizationErrorText(unsigned code);
  /// Fits the component's surfaces over the solved rows and tells the user the outcome.
  void BuildCharacterizationSurfaces();
  /// Writes the characterized component as an FMU package; the user is told the outcome.
  bool ExportCharacterizedComponent(const std::wstring& path, std::wstring* failure = nullptr);
  void GetGeneratorInfo(CZNQString& name, CZNQString& version, CZNQString& project);
  /// The table as the surface fits read it; its surface is the study's characterization surface.
  rsm::adapters::ScenarioTableAdapter& CharacterizationTable();
  void OnCharacterizationSurfaceUpdated();
  boost::signals2::connection ConnectSurfaceUpdated(const std::function<void()>& slot);

  // Commands the dispatch uses.
  /// Whether the host lets a run start now (the calibration's own check in its mode first).
  bool CanStartRun();
  /// Readies the host's design-table targets when a parameter has one: 0, or 3 without a host
  /// project.
  long PrepareHostTargets();
  bool CombineParameters();
  /// Joins the given parameters into one group (the selection's rule, for the add flyout).
  bool CombineParameterSet(const std::vector<boost::shared_ptr<CParameter>>& parameters);
  void SeparateParameters();
  bool CheckStudyName();
  /// The run-count selector's choice, read once and kept until the selector reports a change
  /// or SetMaxSolvers; without a selector answer the count last known.
  int GetMaxSolvers();
  /// Hands the count to the selector; a count the selector does not offer stays the study's own.
  void SetMaxSolvers(int count);
  /// The host's solver limit, read once (0 while the host cannot tell).
  int GetHostSolverLimit();
  /// The characterization check: true with the ready text when the arms fit the study, else
  /// false with the problem's message.
  bool GetCharacterizationStatus(CZNQString& text);
  const boost::shared_ptr<IZNQApp>& GetApp() const { return m_app; }

  /// The study's runs against the product core (solving, completion, stop, report, surfaces).
  CStudyRunner& Runner() { return *m_runner; }
  /// Tells the run-starting listeners that the study's results changed.
  void NotifyResultsChanged();

  // State read by tests and the batch job.
  study_run::CStudyDefinition& GetStudyDefinition() { return m_definition; }
  /// The study's real numeric parameters in study order.
  std::vector<boost::shared_ptr<CNumericParameter>> GetRealParameters();
  ICalculationController& GetRunController() { return *m_runController; }
  const CZNQString& GetTitle() const { return m_title; }
  bool scenariosEdited = false, parametersChanged = false, parameterValuesChanged = false,
       goalsChanged = false;
  /// Process-wide: the state the next press of the hide-non-optimal button applies.
  static bool s_hideNonOptimal;
  /// The settings file last opened or saved.
  std::wstring settingsFilePath;
  CZNQString studyFolderName;
  CZNQString originalConfigurationName;
  /// The entries the last load left out, each with the key its reader missed (for a batch's
  /// words on them; the panel's message names the entries).
  std::vector<LeftOutEntry> lastLoadLeftOut;
  bool HasOpenFlyout() const { return m_flyouts.Get() != nullptr; }
  // The parameter-edit protocol of the edit flyouts.
  /// Starts an edit: the parameter list is locked; nothing while another edit runs.
  void BeginParameterEdit(const boost::shared_ptr<CParameter>& parameter);
  /// Ends the edit: applied, the marks are set; not applied, the variation saved at the first
  /// kind switch is put back. The list is unlocked and the row re-sent.
  void FinishParameterEdit(bool applied);
  /// The parameter flyout's OK (applied) or Cancel: the edit ends and the flyout goes.
  void CloseParameterEdit(bool applied);
  /// Re-sends the parameter's row (and its group members' rows) to the list.
  void RefreshParameterRow(const boost::shared_ptr<CParameter>& parameter);
  void BeginFlyoutEdit() { ++m_openEditFlyouts; }
  void EndFlyoutEdit() {
    if (m_openEditFlyouts > 0) --m_openEditFlyouts;
  }
  int OpenEditFlyouts() const { return m_openEditFlyouts; }
  /// Set when an edit is applied; when an applied edit changed the kind from or to constant.
  bool definitionChanged = false, constantChanged = false;
  /// The parameter whose editor is open; empty otherwise.
  const boost::shared_ptr<CParameter>& GetEditedParameter() const { return m_editedParameter; }
  CCalibration& GetCalibration() { return *m_calibration; }
  /// The study's objective record (response weights, targets, constraints); null when none.
  const std::shared_ptr<objective_and_constraints>& GetObjectiveRecord() const { return m_objective; }
  void SetObjectiveRecord(std::shared_ptr<objective_and_constraints> objective) {
    m_objective = std::move(objective);
  }
  /// The objective record, made with the study's defaults on first use and kept until the
  /// study definition changes: calibration fits its two criteria (weights 1 and 0.1), other
  /// modes every goal column with weight 1; every target 0.
  std::shared_ptr<objective_and_constraints> GetObjectiveAndConstraints();
  /// Forgets the kept objective record; the next use makes it anew from the study.
  void DropObjectiveAndConstraints() { m_objective.reset(); }
  /// The runner's optimiser made ready for the study (the objective flyout and the viewer
  /// command use it with runs, the experiment generation without); null after a reported failure.
  rsm::ZorOptimizer* PrepareRsmOptimizer(int withRuns);
  /// A fresh response surface with the fit's errors becomes the table's.
  void StoreRsmErrors(const std::vector<double>& errors);
  /// The material database of the study (its root group); null until one is needed.
  const boost::shared_ptr<CMaterialGroup>& GetMaterialDatabase() const { return m_hostData.materials; }
  /// The calibration study's set-up (calibrated parameter, measured goal); the controller's
  /// own calibration unless replaced; null leaves calibration studies without one.
  void SetCalibrationSetup(ICalibrationSetup* setup);
  /// In a calibration study, fills what the calibration still lacks (the calibrated parameter
  /// from the host's data, the measured goal) and shows the host's values in its pane.
  void InitCalibration();
  /// The calibration tab's open-measurement command.
  void OpenCalibrationMeasurement();
  /// Called with a word at each step of destruction (tests follow the order).
  std::function<void(const char*)> lifecycleTrace;
  /// The folder below which scenario folders lie (the host project's, when attached).
  std::wstring HostFolder() const;
  /// Removed scenario folders are moved aside into the study folder's backups once the study
  /// folder exists; a save commits their removal, closing without a save puts them back.
  void EnsureFolderBackups();
  CFolderBackups* GetFolderBackups() { return m_backups.get(); }

 private:
  /// The session brought up to date with the host project: a fresh session's project set
  /// taken over, every missing mark cleared, then the content and the output tab's compare
  /// rows rebuilt. Nothing without a session or a fresh one.
  void RefreshCompareSession();
  /// The controller's own session (fresh false) or a short-lived one over the host project's
  /// current state (fresh true); empty without application, host project, its panel data or
  /// their compare factory.
  boost::shared_ptr<IZNQCompareSession> CreateCompareSession(bool fresh);
  /// Every feature of kinds 1 to 20 but the goals feature, kind by kind in the session's order.
  std::vector<boost::shared_ptr<IZNQCompareFeature>> CompareFeatureWalk();
  /// The view's compare panel compares; nothing without a view, its compare tabs or the panel.
  void RunCompare();
  /// The session's seven connections, kept for the controller's lifetime: a scenario row
  /// edited (when the row holds a scenario), added, inserted or removed hands the content over
  /// again; a row changed does nothing; an output added or removed updates the goals feature.
  void ConnectCompareSignals();
  /// The scenario's result-summary values that the results hold, read through the product's
  /// post-processor; the listeners are told the results changed.
  void ReadScenarioSummary(CScenario& scenario, platform::core::IZNQResults& results);
  void Trace(const char* step) {
    if (lifecycleTrace) lifecycleTrace(step);
  }
  ZNQMessageBoxResults_e Ask(const CZNQString& text, int options);
  /// Destroys the open flyout without applying it: a parameter edit ends unapplied, so the
  /// parameter gets back the variation it had when its kind was first switched.
  void CloseOpenFlyout() {
    m_flyouts.Discard();
    FinishParameterEdit(false);
  }
  /// Opens the edited parameter's flyout for its current kind and begins its edit.
  void OpenParameterEditor(const boost::shared_ptr<CParameter>& parameter);
  /// Fills the reader context from the study before a request.
  void PrepareHostData();
  // Every row and column header sent to the panel again, in the units now in force.
  void RefreshAllRows();
  /// The answer of an offer: its message, its parameters added at once, or its flyout.
  void FinishParameterOffer(const ParameterOffer& offer, VaristadButton command);
  /// Makes the adapters the units work through and binds the host link; called once.
  void WireUnits();
  void OpenFlyout(const FlyoutRequest& request);
  void CreateCalculationController();
  /// False for the current or an unknown mode and while running; otherwise the scenario-reset
  /// question (answer) decides, and a cancel shows the mode that stays.
  bool CanChangeMode(VaristadMode mode, int& answer);
  /// initCalibration false: a load sets the calibration up itself once the study is read.
  void ChangeStudyMode(VaristadMode mode, bool initCalibration = true);
  /// Goal optimisation keeps one parameter and one goal; a characterization no goal.
  void TrimForMode();
  // The names of the host project's items a characterization may take as arms (kinds 0 to 2).
  std::vector<CZNQString> GetCharacterizationItemNames();
  // The scenario tab's own step of a tab change: the table rebuilt, kept or refreshed.
  void ScenarioTabActivated();
  void UpdateScenarioTabButtons();
  /// The input and output tabs' buttons after a selection change.
  void UpdateInputTabButtons();
  void UpdateOutputTabButtons();
  void UpdateTabsForMode();
  void ResetRunOptions();
  /// The computer list becomes this computer alone, handed on to the panel's table.
  void ResetComputersToThisOne();
  static VaristadComputer LocalComputerRecord();

 public:
  /// This computer answers at once; others through the product core's link to their
  /// dispatcher: 0 with the record filled, 1 no answer, 2 refused (the record untouched).
  ZNQ_ComputerConnectionStatus TestComputerConnection(const CZNQString& host, int port,
                                                      VaristadComputer& out);
  /// This computer tested as any computer is, on the product's dispatcher port.
  ZNQ_ComputerConnectionStatus TestLocalComputer(VaristadComputer& out);

 private:

  // Commands.
  void EditSelectedParameter();
  void RemoveSelectedParameters();
  void RemoveSelectedOutputRows();
  void OpenGoalEditor(VaristadButton button);
  void SwitchVariationKind(int kind);
  void InsertScenario();
  void MoveScenarios(bool up);
  void StartRun();
  /// Tells the run-starting listeners that a run starts.
  void NotifyRunStarting();
  /// Tells the surface listeners that the characterization surface changed.
  void NotifySurfaceUpdated();
  void HideNonOptimal();

  // Rebuild helpers.
  void GenerateWhatIfScenarios(const std::vector<int>& order, std::size_t position,
                               std::vector<boost::shared_ptr<CParamValue>>& values);

  boost::weak_ptr<CParametricStudyDlg> WeakSelf() { return weak_from_this(); }

  IZNQParametricStudyUI* m_view = nullptr;
  CZNQString m_title;
  // The controller's own signals and the connections it holds (kept out of this header, which
  // many files include without touching a signal). Held early so it goes late: the destructor
  // ends the connections itself, in the order it needs.
  struct Signals;
  std::unique_ptr<Signals> m_signals;
  boost::shared_ptr<IZNQApp> m_app;
  std::shared_ptr<platform::core::IZNQHostUI> m_hostUiObject;
  // The host selection service's subscription, while one stands.
  platform::core::SelectionSubscription m_selectionSubscription;
  bool m_messageBoxShown = false;
  // The container owns the panel and through it this controller: a strong reference back would
  // keep both alive for ever.
  boost::weak_ptr<IZNQModelViewControlContainerForActiveX> m_container;
  boost::shared_ptr<CParameter> m_editedParameter;
  boost::shared_ptr<CVariation> m_savedVariation;
  std::map<int, boost::shared_ptr<CVariation>> m_variationCache;
  int m_openEditFlyouts = 0;
  CScenarioTable m_table;
  CDefinitionViewsAdapter m_definitionViews;
  study_run::CStudyDefinition m_definition;
  std::shared_ptr<platform::core::IZNQDocument> m_hostDocument;
  std::shared_ptr<platform::core::IZNQConfiguration> m_hostConfiguration;
  std::shared_ptr<platform::core::IZNQGUIProject> m_hostProject;
  CComputerPull m_pool;
  VaristadMode m_mode = modeWhatIf;
  std::unique_ptr<ICalculationController> m_runController;
  StudyOptions m_studyOptions;
  RunOptionsExtra m_runOptionsExtra;
  bool m_defaultsStored = false;
  StudyRunOptions m_defaultRunOptions;
  boost::shared_ptr<IZNQUIUnitsConverterExt> m_units;
  bool m_hostRefusesRuns = false;
  int m_groupCounter = 1;
  boost::function<bool(const CZNQString&)> m_nameCheck;
  bool m_studyNameCheckPending = false;
  int m_maxSolvers = 1;
  bool m_maxSolversCached = false;
  std::optional<int> m_hostSolverLimit;
  std::unique_ptr<CCalibration> m_calibration;
  boost::weak_ptr<IZNQStudyFolderNameProvider> m_folderNameProvider;
  CZNQString m_studySubFolder;
  int m_runOption = 1;
  std::wstring m_rebuildRefusal;
  bool m_discardAgreed = false;
  std::unique_ptr<CFolderBackups> m_backups;
  class AddTarget;
  class FlyoutHost;
  std::unique_ptr<AddTarget> m_addTarget;
  std::unique_ptr<CAddServices> m_addServices;
  std::unique_ptr<FlyoutHost> m_flyoutHost;
  COpenFlyout m_flyouts;
  FlyoutFactory m_flyoutFactory;
  CStudyHostCore m_hostCore;
  HostDataContext m_hostData;
  std::unique_ptr<CHostDataReader> m_hostReader;
  int m_experimentCount = 10;
  int m_currentTab = tabInput;
  ICalibrationSetup* m_calibrationSetup = nullptr;
  std::unique_ptr<CCalibrationRowHandlers> m_calibrationRows;
  std::shared_ptr<objective_and_constraints> m_objective;
  std::unique_ptr<CVantorPlots> m_vantorPlots;
  boost::shared_ptr<IZNQCompareSession> m_compareSession;
  std::unique_ptr<rsm::adapters::ScenarioTableAdapter> m_rsmTable;
  std::unique_ptr<CStudyRunner> m_runner;  // last: it goes first
};
