// The controller's lifecycle, the module entry, the IZNQUnknown query and the small operations
// of the study interfaces.
#include "study/controller/parametric_study_dlg.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "study/controller/calibration_setup.h"
#include "study/controller/controller_adapters.h"
#include "study/controller/controller_strings.h"
#include "study/controller/file_choice.h"
#include "study/controller/flyouts/edit_param_flyouts.h"
#include "study/controller/module_startup.h"
#include "study/controller/study_folder.h"
#include "study/controller/study_runner.h"
#include "study/controller/study_settings_file.h"
#include "study/controller/validation_checks.h"
#include "study/controller/view_state.h"
#include "study/model/group.h"
#include "study/model/numeric_parameter.h"
#include "study/model/solvable_value.h"
#include "study/rsm/adapters/study_tables.h"
#include "study/rsm/resource_library.h"
#include "study/run/external_optimizer.h"

using namespace controller_strings;

// A static member, so its value is shared by the controllers of the process and outlives a closed
// panel.
bool CParametricStudyDlg::s_hideNonOptimal = true;

namespace {
// The post-processor's object that lists the summary items to read.
constexpr int kSummaryObject = 38;
}  // namespace

namespace ZNQ_UI {

// A null container is refused before anything is created. A null app is accepted and gives a panel
// without a host project, and a missing text library is only logged, so neither keeps the panel
// from opening.
long DisplayParametricStudyDlg(const boost::shared_ptr<IZNQApp>& app, const wchar_t* title,
                               const boost::shared_ptr<IZNQModelViewControlContainerForActiveX>& container) {
  if (!container) return study_result::kBadArgument;
  // The module starts with its first panel: the text library's path comes from the product.
  if (GetResourceLibraryPath().empty() && !SetUpResourceLibrary())
    platform::WriteProductLog(2, L"The study module's text library was not found; its own texts stand in.");
  // The export's own pointer goes at return: when nobody else took one, the controller is
  // destroyed before the caller sees the result.
  boost::shared_ptr<CParametricStudyDlg> study(new CParametricStudyDlg(),
                                               [](CParametricStudyDlg* p) { delete p; });
  // Display calls shared_from_this, which needs an owning shared_ptr to exist already; on a
  // controller held by a plain pointer the call would throw.
  return study->Display(app, title, container);
}

}  // namespace ZNQ_UI

// Holds the signals behind the Connect and Notify methods, and the controller's own subscriptions
// elsewhere. A scoped_connection disconnects when it is destroyed, so clearing a list ends its
// subscriptions. There are three lists because the destructor ends them at different moments: the
// view's first, the compare session's before the session goes, the container's last.
struct CParametricStudyDlg::Signals {
  boost::signals2::signal<void()> selectionChanged, runStarting, closing, runEvent, surfaceUpdated;
  // The container's registrations.
  std::vector<boost::signals2::scoped_connection> hostConnections;
  // The status line's connections to the study and the table, made when a view attaches.
  std::vector<boost::signals2::scoped_connection> viewConnections;
  // The compare session's connections to the table and the study, made with the session.
  std::vector<boost::signals2::scoped_connection> compareConnections;
};

// Builds the parts and binds them to each other. The view lambda returns m_view as it stands at
// the time of the call, so the definition can be built before a view exists and still finds one
// attached later.
CParametricStudyDlg::CParametricStudyDlg()
    : m_title(ControllerText(kDefaultTitle)),
      m_signals(std::make_unique<Signals>()),
      m_table(this),
      m_definitionViews([this] { return m_view; }),
      m_definition(&m_definitionViews),
      m_pool([this](const CZNQString& host, int port, VaristadComputer& out) {
        return TestComputerConnection(host, port, out);
      }),
      m_calibration(std::make_unique<CCalibration>()) {
  WireUnits();
  InstallEditFlyoutMakers();
  m_calibration->Bind(&m_definition, &m_table);
  // A cancelled dialog is reported to the calibration as an empty path.
  m_calibration->chooseFile = [](const std::wstring& initial) {
    const auto chosen = ChooseFile({false, L"*.*", initial, L"Measurements|*.*|", false});
    return chosen ? *chosen : std::wstring();
  };
  // m_calibration owns the object, while m_calibrationSetup is a plain pointer to it. Whoever
  // replaces or destroys the object must clear or reset that pointer as well, as the destructor
  // does.
  SetCalibrationSetup(m_calibration.get());
  // The host's parameter file names the calibrated quantity and the temperature every
  // simulated transient starts from.
  m_hostData.setKind400Value = [this](double value) { m_calibration->SetHostInitialTemperature(value); };
  m_vantorPlots = std::make_unique<CVantorPlots>(m_table);
  // The starting controller is the same class that CreateCalculationController falls back to, so a
  // run controller exists before a study mode has been chosen.
  m_runController = std::make_unique<CWhatIfAndDoECalculationController>(this);
  m_runner = std::make_unique<CStudyRunner>(*this);
}

// Keeps the comparison in step with the study: row changes renew its content, changes of the
// outputs renew its goals feature. Each call appends connections without clearing earlier ones, so
// it belongs to the making of a session and must not be repeated for the same one.
void CParametricStudyDlg::ConnectCompareSignals() {
  auto& kept = m_signals->compareConnections;
  const auto content = [this](int) { UpdateCompareContent(); };
  // An edit notice may name a row that has no scenario; it is then ignored.
  kept.emplace_back(m_table.ConnectScenarioEdited([this](int row) {
    if (m_table.GetScenario(row)) UpdateCompareContent();
  }));
  kept.emplace_back(m_table.ConnectScenarioAdded(content));
  kept.emplace_back(m_table.ConnectScenarioInserted(content));
  kept.emplace_back(m_table.ConnectScenarioRemoved(content));
  // A changed notice leaves the comparison as it is; the edit, add, insert and remove notices are
  // the ones that renew it.
  kept.emplace_back(m_table.ConnectScenarioChanged([](int) {}));
  kept.emplace_back(m_definition.ConnectOutputsAdded([this] { UpdateGoalsFeature(); }));
  kept.emplace_back(m_definition.ConnectOutputsRemoved([this] { UpdateGoalsFeature(); }));
}

// Takes the parts down by hand, because they refer to each other through plain pointers and
// references that the order of members alone does not protect. A part goes before what it refers
// to, and subscriptions are cut before the objects their slots use. Keep this order when adding a
// part.
CParametricStudyDlg::~CParametricStudyDlg() {
  m_signals->viewConnections.clear();  // no status refresh from a study being taken apart
  // The runner was given a reference to this controller, so it goes while the table, the
  // definition and the calibration still stand.
  m_runner.reset();
  Trace("flyout");
  // One notice that no flyout is open; the host is released before the open flyout goes, so
  // its own closed notice reaches nobody.
  OnFlyoutClosed();
  Trace("compare");
  // The comparer lets go of every scenario of this study before the session goes.
  ForgetCompareScenario(nullptr);
  m_signals->compareConnections.clear();
  Trace("host");
  // The controller's own pointers into the host go first, then the link in m_hostCore lets go of
  // what it kept.
  m_hostUiObject.reset();
  m_hostProject.reset();
  m_hostConfiguration.reset();
  m_hostDocument.reset();
  m_hostCore.Detach();
  CloseOpenFlyout();
  Trace("backups");
  if (m_backups) m_backups->RestoreBackedUpFiles();  // removals not committed by a save
  // The table was given a plain pointer to the backups in EnsureFolderBackups; it is cleared
  // before the object is destroyed.
  m_table.SetBackups(nullptr);
  m_backups.reset();
  Trace("providers");
  m_vantorPlots.reset();
  m_folderNameProvider.reset();
  Trace("calibration");
  // The row handlers work on the setup by reference, so they go first, then the plain pointer, and
  // the calibration itself last.
  m_calibrationRows.reset();
  m_calibrationSetup = nullptr;
  m_calibration.reset();  // sets its closing flag, cancels and waits for its tasks
  Trace("rest");
  m_runController.reset();
  // The connections that call into the session were cleared above, so no notice from the table or
  // the definition can arrive while it goes.
  m_compareSession.reset();
  // QueryClose sends the same notice, so a slot connected through ConnectClosing can be called
  // more than once and must bear that.
  m_signals->closing();
  m_signals->hostConnections.clear();
}

// Opens the panel in the container and returns kDone, or kFailed when the container is null or
// refuses the panel. After a failure the entry function's pointer may be the last one, and the
// controller is then destroyed on return. A null title keeps the default set by the constructor.
long CParametricStudyDlg::Display(
    const boost::shared_ptr<IZNQApp>& app, const wchar_t* title,
    const boost::shared_ptr<IZNQModelViewControlContainerForActiveX>& container) {
  if (title) m_title = title;
  m_app = app;
  if (m_app) m_hostUiObject = m_app->GetHostUIObject();
  AttachHostProject();
  std::shared_ptr<void> projectObject;
  if (m_hostProject) {
    // The panel goes to the container with the project's panel object (op 12).
    projectObject = m_hostProject->PanelObject();
    // The calibration compares transients over the time the host project's analysis runs.
    if (const auto time = m_hostCore.MeasurementTime()) m_calibration->transientTime = *time;
  }
  // OpenPanel is handed this controller, so the title, the host and the container are in place
  // before that call.
  m_container = container;
  // Locking cannot fail while the entry holds its pointer.
  boost::shared_ptr<CParametricStudyDlg> self = shared_from_this();
  std::shared_ptr<void> ignored;
  if (!container || container->OpenPanel(m_title, L"IDB_DB_TREE_PARAMETRIC_STUDY_WHATIF", projectObject, self,
                                          ignored) != 0)
    return study_result::kFailed;
  container->PanelExists(m_title);
  // The predicate must not keep the controller alive: it holds a weak reference.
  boost::weak_ptr<CParametricStudyDlg> weak = self;
  // After the controller is gone the lock fails and the predicate answers false. The null test
  // stands before the comparison because a CZNQString is built from the name.
  m_signals->hostConnections.emplace_back(container->RegisterNamePredicate([weak](const wchar_t* name) {
    auto study = weak.lock();
    return study && name && study->m_title == CZNQString(name);
  }));
  return study_result::kDone;
}

// Can be called repeatedly: it ends at once when a project is attached or no app was given.
// Display, SetUI and several commands call it, so a host project that did not exist when the panel
// opened is picked up later.
void CParametricStudyDlg::AttachHostProject() {
  if (m_hostProject || !m_app) return;
  // The link keeps document, project and configuration only when all three exist.
  if (!m_hostCore.Attach()) return;
  m_hostRefusesRuns = m_app->RefusesRuns();
  m_hostDocument = m_hostCore.GetDocument();
  m_hostProject = m_hostCore.GetHostProject();
  m_hostConfiguration = m_hostCore.GetConfiguration();
}

// Attaches first, so a project that has become available since the last try can be activated too.
// Without one nothing happens.
void CParametricStudyDlg::ActivateHostProject() {
  AttachHostProject();
  if (m_hostDocument && m_hostProject) m_hostDocument->ActivateProject(m_hostProject, 0);
}

// The old row handlers refer to the old setup, so they are dropped before the pointer changes. A
// null setup leaves the study without handlers. The lambdas read the mode and the view at each
// call, so later changes of either need no new handlers.
void CParametricStudyDlg::SetCalibrationSetup(ICalibrationSetup* setup) {
  m_calibrationRows.reset();
  m_calibrationSetup = setup;
  if (!setup) return;
  m_calibrationRows = std::make_unique<CCalibrationRowHandlers>(
      m_table, *setup, [this] { return m_mode; },
      [this]() -> IZNQParametricStudyFlyoutCalibration* { return m_view ? m_view->GetCalibrationFlyout() : nullptr; });
}

// Does nothing outside calibration mode. The transient time is asked for only while none is known;
// the negated comparison treats zero, negative values and NaN alike as unknown. A failed host
// request is logged, and the flyout is updated all the same.
void CParametricStudyDlg::InitCalibration() {
  if (m_mode != modeCalibration || !m_calibrationSetup) return;
  // A host project attached after the panel opened has not given its time yet.
  if (!(m_calibration->transientTime > 0))
    if (const auto time = m_hostCore.MeasurementTime()) m_calibration->transientTime = *time;
  // m_hostReader is dereferenced in the next call, so the host data must be prepared first.
  PrepareHostData();
  // The leading :: selects the free function; without it the name would mean this member function.
  const HostRequestResult result =
      ::InitCalibration(m_mode, *m_calibrationSetup, *m_hostReader, m_hostData, m_definition.Goals());
  if (!result.ok())
    platform::WriteProductLog(1, L"CParametricStudyDlg::InitCalibration: no calibrated parameter from the host: " +
                                     m_hostReader->LastError());
  // The study's own calibration is the one that can fill the flyout; for another setup the flyout
  // is left alone.
  if (m_calibrationSetup == m_calibration.get())
    m_calibration->UpdateFlyout(m_view ? m_view->GetCalibrationFlyout() : nullptr, m_units);
}

void CParametricStudyDlg::OpenCalibrationMeasurement() {
  if (!m_calibrationSetup) return;
  ::OpenCalibrationMeasurement(
      *m_calibrationSetup, m_units,
      [this] {
        // The converter is returned after the refresh, because OnUnitsChanged may replace or drop
        // m_units; a pointer taken earlier could be out of date.
        OnUnitsChanged();
        return m_units;
      },
      m_view ? m_view->GetCalibrationFlyout() : nullptr);
}

// Makes the backups at most once, and only when the study has a folder name, the host folder is
// known and the study folder exists on disk. If a condition is missing it returns without a trace,
// so it can be called again later.
void CParametricStudyDlg::EnsureFolderBackups() {
  if (m_backups || studyFolderName.IsEmpty()) return;
  const std::wstring host = HostFolder();
  if (host.empty()) return;
  const auto folder = ConfineToStudyFolder(platform::PathFromWide(host), studyFolderName.str());
  std::error_code ec;
  if (!folder || !std::filesystem::is_directory(*folder, ec)) return;
  m_backups = std::make_unique<CFolderBackups>(*folder);
  // The table only borrows the object; m_backups remains its owner.
  m_table.SetBackups(m_backups.get());
}

// Takes the folder from the host project, unlike GetHostDocumentFolder, which starts from the
// document. Empty without a project or without a path object.
std::wstring CParametricStudyDlg::HostFolder() const {
  if (!m_hostProject) return {};
  auto path = m_hostProject->GetPathObject();
  return path ? path->GetFolder() : std::wstring();
}

// The any must hold a pointer to the caller's own shared_ptr variable, and the type of that
// pointer selects the interface. On a match the variable receives a pointer that shares ownership
// of the controller; for any other type it is left untouched and kNoInterface is returned.
long CParametricStudyDlg::QueryInterface(boost::any& target) {
  if (auto** study = boost::any_cast<boost::shared_ptr<IZNQParametricStudyDlg>*>(&target)) {
    **study = shared_from_this();
    return study_result::kDone;
  }
  if (auto** unknown = boost::any_cast<boost::shared_ptr<IZNQUnknown>*>(&target)) {
    **unknown = shared_from_this();
    return study_result::kDone;
  }
  return study_result::kNoInterface;
}

long CParametricStudyDlg::QueryInterface2(boost::any&) { return study_result::kNoInterface; }

// Attaches a view and brings it to the state of the study. A null ui only clears m_view:
// connections made earlier stay, and their slots then run without a view. The computers are reset
// before the run options, because ResetRunOptions takes its default computer from the pool.
void CParametricStudyDlg::SetUI(IZNQParametricStudyUI* ui) {
  m_view = ui;
  if (!m_view) return;
  for (const auto& [button, enabled] : AttachButtons(m_mode)) m_view->SetButtonState(button, enabled);
  m_view->SetStudyType(m_mode);
  m_view->SetButtonChecked(btnHideNonOptimal, false);
  ResetComputersToThisOne();
  // A view may have no run selector, so it is tested at each use.
  if (IZNQParametricStudyMaxRunSelector* selector = m_view->GetMaxRunSelector())
    selector->SetAllowAll(m_pool.HasNonLocalRunMode());
  ResetRunOptions();
  m_definition.RefreshParameterList();
  UpdateTabsForMode();
  UpdateScenarioTabButtons();
  // Every change of the study or of its rows renews the status line. Made once: a second
  // attachment would only refresh twice.
  if (m_signals->viewConnections.empty()) {
    const auto refresh = [this] { OnRunFinished(); };
    const auto refreshRow = [this](int) { OnRunFinished(); };
    m_signals->viewConnections.emplace_back(m_definition.ConnectChanged(refresh));
    m_signals->viewConnections.emplace_back(m_definition.ConnectRowsUpdated(refresh));
    m_signals->viewConnections.emplace_back(m_table.ConnectScenarioAdded(refreshRow));
    m_signals->viewConnections.emplace_back(m_table.ConnectScenarioInserted(refreshRow));
    m_signals->viewConnections.emplace_back(m_table.ConnectScenarioRemoved(refreshRow));
    m_signals->viewConnections.emplace_back(m_table.ConnectScenarioChanged(refreshRow));
    m_signals->viewConnections.emplace_back(m_table.ConnectScenarioEdited(refreshRow));
  }
  OnRunFinished();
  // Done at each attachment, unlike the connections above, because the selector comes from the
  // view. It starts with the host's solver limit and a choice of one run, and the cached maximum
  // is marked stale to match.
  if (IZNQParametricStudyMaxRunSelector* selector = m_view->GetMaxRunSelector()) {
    selector->SetRunCount(GetHostSolverLimit());
    selector->SetMaxRuns(1);
    m_maxSolversCached = false;
    // A new choice is read at the next start; the run controllers may start more rows now.
    m_signals->viewConnections.emplace_back(selector->ConnectChanged([this] {
      m_maxSolversCached = false;
      m_signals->runEvent();
    }));
  }
  // A session made before this view was attached receives the view's progress control here.
  if (m_compareSession) {
    boost::shared_ptr<IZNQProgressControl> progress;
    if (m_view->GetProgressControl(progress)) m_compareSession->SetProgressControl(progress);
  }
  AttachHostProject();
}

// The options are always stored; a run in progress is also told at once, so it does not go on with
// the old ones.
void CParametricStudyDlg::SetStudyOptions(const StudyOptions& options) {
  m_studyOptions = options;
  if (m_runController && m_runController->IsRunning()) m_runController->ApplyStudyOptions();
}

// Makes the first computer of the pool the default of the study options. If the options already
// name that computer, nothing changes, which keeps a CPU limit set by hand: with "A" of 8 cores
// first in the pool, options "B" become "A" with limit 8, while options "A" with limit 4 stay at
// 4.
void CParametricStudyDlg::SyncStudyOptionsComputer() {
  znq_shared_array<VaristadComputer> computers;
  m_pool.GetComputers(computers);
  if (computers.empty() || computers[0].name == m_studyOptions.RunOptions.Computer) return;
  m_studyOptions.RunOptions.Computer = computers[0].name;
  m_studyOptions.RunOptions.CPULimit = computers[0].cores;
}

// Hands the new list to the pool and the view, then releases rows whose computer is no longer
// listed. Without a view only the pool is updated.
void CParametricStudyDlg::SetComputers(const znq_shared_array<VaristadComputer>& computers) {
  m_pool.SetComputers(computers);
  if (!m_view) return;
  if (varistad::IZNQParametricStudyScenarioTable* table = m_view->GetScenarioTable()) table->SetComputers(computers);
  if (IZNQParametricStudyMaxRunSelector* selector = m_view->GetMaxRunSelector())
    selector->SetAllowAll(m_pool.HasNonLocalRunMode());
  std::set<CZNQString> listed;
  for (const auto& c : computers) listed.insert(c.name);
  // With "A" and "B" listed, a row still to be calculated on "C" loses its computer. A row that
  // need not be calculated keeps "C", and so does one that does not use its named computer.
  for (int row = 0; row < m_table.GetScenarioCount(); ++row) {
    const auto scenario = m_table.GetScenario(row);
    if (!scenario || !scenario->MustCalculate() || !scenario->runOptions.UseComputer ||
        listed.count(scenario->runOptions.Computer))
      continue;
    scenario->ClearComputer();
    m_table.UpdateScenarioRow(row);
  }
  SyncStudyOptionsComputer();
}

void CParametricStudyDlg::ResetComputersToThisOne() {
  m_pool.SetComputers(znq_shared_array<VaristadComputer>{LocalComputerRecord()});
  if (varistad::IZNQParametricStudyScenarioTable* table = m_view ? m_view->GetScenarioTable() : nullptr) {
    znq_shared_array<VaristadComputer> computers;
    // The list is read back from the pool, so the table shows what the pool holds after the
    // change.
    m_pool.GetComputers(computers);
    table->SetComputers(computers);
  }
}

// Puts the run options back to their defaults. The name and cores of the pool's first computer are
// filled in as a preset although UseComputer is false; with an empty pool the name stays empty and
// the limit unset.
void CParametricStudyDlg::ResetRunOptions() {
  StudyRunOptions& o = m_studyOptions.RunOptions;
  o.TakePreviousResults = false;
  o.SaveProject = true;
  o.CloseMonitor = true;
  o.UseComputer = false;
  o.Computer = CZNQString();
  o.CPULimit.reset();
  m_runOptionsExtra = RunOptionsExtra{};
  znq_shared_array<VaristadComputer> computers;
  m_pool.GetComputers(computers);
  if (!computers.empty()) {
    o.Computer = computers[0].name;
    o.CPULimit = computers[0].cores;
  }
}

// Shows a box and returns the answer. The host's own box is preferred, and the view's is used when
// there is no host UI object. Each failure to show one gives mbrCancel, so a caller must read
// Cancel as "no consent" and not as proof that the user was asked.
ZNQMessageBoxResults_e CParametricStudyDlg::Ask(const CZNQString& text, int options) {
  // Read by the close checks: the panel stays while a box waits for its answer.
  struct Shown {
    bool& flag;
    // The earlier value is restored rather than false: if a second box opens while the first still
    // waits, the flag stays true after the second closes. The destructor does this on each return
    // path.
    bool previous;
    explicit Shown(bool& f) : flag(f), previous(f) { flag = true; }
    ~Shown() { flag = previous; }
  } shown{m_messageBoxShown};
  // A view is required even when the host would show the box.
  if (!m_view) return mbrCancel;
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  if (!functions) return mbrCancel;
  const std::wstring caption = functions->ProductName() + L" " + functions->VersionText();
  if (m_hostUiObject) {
    int answer = mbrCancel;
    if (m_hostUiObject->MessageBox(text.str(), caption, static_cast<unsigned>(options), answer) != 0)
      return mbrCancel;
    return static_cast<ZNQMessageBoxResults_e>(answer);
  }
  ZNQMessageBoxResults_e result = mbrCancel;
  if (m_view->ShowMessage(text.c_str(), caption.c_str(), static_cast<ZNQMessageBoxOptions_e>(options), result) != 0)
    return mbrCancel;
  return result;
}

// One subscription at the host serves all slots, which are connected to the controller's own
// signal. It is made on first need and made again when its connection has been lost. The slot is
// connected even without a host, so it still receives NotifyHostSelectionChanged.
boost::signals2::connection CParametricStudyDlg::ConnectHostSelectionChanged(const std::function<void()>& slot) {
  const bool stands = m_selectionSubscription.subscription && m_selectionSubscription.connection &&
                      m_selectionSubscription.connection->connected();
  if (!stands && m_hostUiObject) {
    if (auto service = m_hostUiObject->SelectionService())
      m_selectionSubscription = service->Subscribe([this] { m_signals->selectionChanged(); });
  }
  return m_signals->selectionChanged.connect(slot);
}

ZNQMessageBoxResults_e CParametricStudyDlg::ShowMessage(const wchar_t* text, ZNQMessageBoxOptions_e options) {
  return Ask(CZNQString(text ? text : L""), options);
}

int CParametricStudyDlg::ShowMessageBox(const wchar_t* text, int flags) {
  return Ask(CZNQString(text ? text : L""), flags);
}

long CParametricStudyDlg::AddParametersFromHost(const znq_shared_array<CZNQString>& featureNames) {
  ImportHostParameters(true, featureNames);
  return study_result::kDone;
}

bool CParametricStudyDlg::IsScenarioProject(const CalculationIdentity& identity) {
  return m_runner->IsScenarioProject(identity);
}

void CParametricStudyDlg::OnCalculationFinished(const CalculationIdentity& identity, int hostStatus) {
  m_runner->OnCalculationFinished(identity, hostStatus);
}

boost::signals2::connection CParametricStudyDlg::ConnectRunStarting(const std::function<void()>& slot) {
  return m_signals->runStarting.connect(slot);
}
boost::signals2::connection CParametricStudyDlg::ConnectClosing(const std::function<void()>& slot) {
  return m_signals->closing.connect(slot);
}
boost::signals2::connection CParametricStudyDlg::ConnectRunEvent(const std::function<void()>& slot) {
  return m_signals->runEvent.connect(slot);
}
boost::signals2::connection CParametricStudyDlg::ConnectSurfaceUpdated(const std::function<void()>& slot) {
  return m_signals->surfaceUpdated.connect(slot);
}
void CParametricStudyDlg::NotifyResultsChanged() { m_signals->runStarting(); }
void CParametricStudyDlg::NotifyRunStarting() { m_signals->runStarting(); }
void CParametricStudyDlg::NotifyHostSelectionChanged() { m_signals->selectionChanged(); }
void CParametricStudyDlg::NotifySurfaceUpdated() { m_signals->surfaceUpdated(); }

long CParametricStudyDlg::RunCommand(const wchar_t* command, const wchar_t* reportPath, long) {
  return m_runner->RunCommand(command, reportPath);
}

bool CParametricStudyDlg::IsRunning() { return m_runController && m_runController->IsRunning(); }

// True only when the view answers the query with 0 and reports the button as checked; without a
// view the link counts as off.
bool CParametricStudyDlg::IsSystemLinkEnabled() {
  bool checked = false;
  return m_view && m_view->IsButtonChecked(btnSystemLink, checked) == 0 && checked;
}

// Brings the converter to the host's units. The rows are redrawn through the callback only when a
// new state was applied; an unchanged state returns kDone without a refresh.
long CParametricStudyDlg::OnUnitsChanged() {
  // A converter in base units first, so a study without the host's units still shows numbers.
  PrepareHostData();
  // Without a host project there is no state to ask for, and the converter at hand is good enough
  // for success.
  if (!m_hostProject) return m_units ? study_result::kDone : study_result::kFailed;
  std::wstring why;
  const long result = RequestUnitsState(
      *m_hostReader, m_hostData, m_units, [] { return CreateUnitsConverter(); }, [this] { RefreshAllRows(); },
      why);
  // Copied whatever the result: a refused state empties m_units, and the host data must not go on
  // using the dropped converter.
  m_hostData.converter = m_units;
  if (result != study_result::kDone)
    platform::WriteProductLog(2, L"CParametricStudyDlg::OnUnitsChanged: " + why);
  return result;
}

// Redraws every row and column that shows values, since a change of units affects all of them.
// Without a view there is nothing to redraw.
void CParametricStudyDlg::RefreshAllRows() {
  if (!m_view) return;
  for (int i = 0; i < m_definition.GetParameterCount(); ++i) m_definition.UpdateParameterRow(i);
  for (int i = 0; i < m_definition.GetGoalCount(); ++i) m_definition.UpdateGoalRow(i);
  m_definition.UpdateCriterionRow();
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) m_table.UpdateScenarioRow(i);
  for (int i = 0; i < m_table.GetParameterCount(); ++i) m_table.UpdateParameterColumn(i);
  for (int i = 0; i < m_table.GetGoalCount(); ++i) m_table.UpdateGoalColumn(i);
}

long CParametricStudyDlg::SetStudyModeNames(const znq_shared_array<int>& modes,
                                            const znq_shared_array<CZNQString>& names,
                                            const CZNQString& first, const CZNQString& second, bool checkName,
                                            bool fixed) {
  // Stored before the view is tested, so the pending check is remembered even if the call then
  // fails.
  m_studyNameCheckPending = checkName;
  if (!m_view) return study_result::kFailed;
  // The last argument is false only for a fixed name that needs no check: checkName = false with
  // fixed = true.
  return m_view->SetStudyNames(modes, names, first, second, checkName || !fixed);
}

// Reads the study name from the view. On kFailed for lack of a view, name and differs are left as
// the caller set them.
long CParametricStudyDlg::CallMainToolbar(CZNQString& name, bool& differs) {
  if (!m_view) return study_result::kFailed;
  return m_view->GetStudyName(name, differs);
}

long CParametricStudyDlg::SetHostCallback(const boost::function<bool(const CZNQString&)>& nameCheck) {
  m_nameCheck = nameCheck;
  return study_result::kDone;
}

// Tells whether the scenario behind a project changes the model's geometry. An identity that
// matches no scenario gives false, and a column in which the scenario has no value is passed over.
bool CParametricStudyDlg::HasParameterOfKind(const CalculationIdentity& identity) {
  int row = -1;
  if (!m_runner->FindScenarioOfProject(identity, row)) return false;
  const auto scenario = m_table.GetScenario(row);
  if (!scenario) return false;
  // A dimension of the model or a design-table entry: the geometry of the scenario differs.
  for (int c = 0; c < m_table.GetParameterCount(); ++c) {
    const auto parameter = m_table.GetParameter(c);
    if (!parameter || !scenario->GetParameterValue(c)) continue;
    const int kind = TargetKindOf(*parameter);
    if (kind == 1 || kind == 2) return true;
  }
  return false;
}

long CParametricStudyDlg::RefreshFromProject() {
  PrepareHostData();
  // One material database serves both refreshes and stays the study's.
  boost::shared_ptr<CMaterialGroup> database;
  const refresh::ImportMaterials import = [this](boost::shared_ptr<CMaterialGroup>& db, int kind) {
    m_hostReader->ImportMaterialsAndParameters(db, kind);
  };
  // The database starts as null and is passed by reference, so what the first refresh loads is
  // there for the second.
  m_definition.RefreshStudyParameters(database, import);
  m_table.RefreshScenarioParameterColumns(database, import);
  // If neither refresh loaded a database, the materials already held are kept.
  if (database) m_hostData.materials = database;
  return study_result::kDone;
}

long CParametricStudyDlg::SetIOFolder(const CZNQString& folder, int) {
  if (m_runController) m_runController->SetIOFolder(folder.c_str());
  return study_result::kDone;
}

void CParametricStudyDlg::RefreshScenarioRows() {
  varistad::IZNQParametricStudyScenarioTable* view = m_view ? m_view->GetScenarioTable() : nullptr;
  if (!view || m_table.GetScenarioCount() == 0) return;
  // The scope object has a name so that it lives to the end of the function; an unnamed temporary
  // would be gone before the loop starts.
  varistad::TableUpdateScope update(view);
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) m_table.UpdateScenarioRow(i);
}

void CParametricStudyDlg::SetExternalObject(const boost::weak_ptr<IZNQStudyFolderNameProvider>& provider) {
  m_folderNameProvider = provider;
}

// The provider is asked until it gives a text, and that text is then kept for the life of the
// controller, whatever projectFolder later calls pass. A failed or empty answer is not kept, so
// the next call asks again. The provider is held weakly and may be gone by then.
CZNQString CParametricStudyDlg::GetStudySubFolder(const std::wstring& projectFolder) {
  if (m_studySubFolder.IsEmpty()) {
    if (const auto provider = m_folderNameProvider.lock()) {
      std::wstring text;
      if (provider->GetStudySubFolder(projectFolder, true, text) == 0) m_studySubFolder = text.c_str();
    }
  }
  return m_studySubFolder;
}

znq_shared_array<CZNQString> CParametricStudyDlg::GetHostItemNames() const {
  znq_shared_array<CZNQString> names;
  if (!m_hostDocument) return names;
  // Null items are passed over, so a position in the result need not be the position in the
  // document's list.
  for (const auto& item : m_hostDocument->AllItems())
    if (item) names.push_back(CZNQString(item->GetName()));
  return names;
}

// Links a scenario to the files of its project, renews its place in the comparison, and reads its
// summary values if the host passed results. A scenario without a project counts as done.
long CParametricStudyDlg::OpenScenarioResults(
    std::uint64_t row, const std::shared_ptr<platform::core::IZNQResults>* hostResults) {
  // The range is tested on the 64-bit value before it is narrowed: row 4294967296 cast to int
  // first would typically become 0 and pick the wrong scenario.
  if (!m_compareSession || row >= static_cast<std::uint64_t>(m_table.GetScenarioCount()))
    return study_result::kNoCompareOrScenario;
  const int index = static_cast<int>(row);
  const ScenarioPtr scenario = m_table.GetScenario(index);
  if (!scenario) return study_result::kNoCompareOrScenario;
  const auto project = CStudyRunner::ProjectOf(*scenario);
  if (!project) return study_result::kDone;
  AttachHostProject();
  // The comparer finds the row's results by the files of its project.
  if (auto files = CProjectFiles::Create(m_hostProject, project)) {
    // Set before the session is refreshed, because the comparer looks for the results through
    // these files. The session is saved only when the row's update succeeded.
    scenario->projectFiles = files;
    RefreshCompareSession();
    if (m_compareSession->UpdateScenario(index) == 0) m_compareSession->Save(0);
  }
  if (hostResults && *hostResults) ReadScenarioSummary(*scenario, **hostResults);
  return study_result::kDone;
}

// Reads the scenario's summary values through the post-processor in two steps: the tags wanted are
// entered in its summary object, then an exporter made from that object delivers the texts.
// Without a post-processor the values stay as they are.
void CParametricStudyDlg::ReadScenarioSummary(CScenario& scenario, platform::core::IZNQResults& results) {
  platform::core::IZNQSystem* system = m_runner->System();
  const auto postprocessor = system ? system->GetPostprocessor() : nullptr;
  const auto summary = postprocessor ? postprocessor->GetObject(kSummaryObject) : nullptr;
  if (!summary) return;
  // Values whose item left the study are passed over both times.
  std::vector<std::pair<boost::shared_ptr<CResultSummaryItemValue>, CZNQString>> wanted;
  for (std::size_t i = 0; i < scenario.SummaryCount(); ++i)
    if (const auto value = scenario.GetSummaryValue(static_cast<int>(i)))
      if (const auto item = value->GetItem()) wanted.emplace_back(value, item->GetTag());
  // The summary object belongs to the post-processor and may still list items of an earlier read,
  // so it is emptied first. The list must be complete before the exporter is created from it.
  summary->Clear();
  for (const auto& [value, tag] : wanted) summary->AddItem(tag.str());
  if (const auto exporter = results.CreateExporter(*summary))
    for (const auto& [value, tag] : wanted) {
      std::wstring text;
      // A tag without a value leaves the earlier text and state untouched; state becomes 1 only
      // together with a newly read text.
      if (!exporter->GetValue(tag.str(), text)) continue;
      value->value = CZNQString(text);
      value->state = 1;
    }
  m_signals->runStarting();
}

void CParametricStudyDlg::BuildCalibrationCurves(const znq_shared_array<int>& experiments, bool redraw) {
  if (m_calibrationSetup) m_calibrationSetup->BuildCurves(m_view, experiments, redraw);
}

void CParametricStudyDlg::ExportCalibrationModels(const znq_shared_array<int>& experiments, bool includeMeasured) {
  // The tab knows its experiments by their places in the list; the export writes scenario rows.
  const std::vector<int> known = m_calibration->ExperimentRows();
  znq_shared_array<int> rows;
  // Positions outside the list are dropped. With known rows {2, 5, 7}, the positions {0, 2, 9}
  // give the rows {2, 7}.
  for (int position : experiments)
    if (position >= 0 && position < static_cast<int>(known.size()))
      rows.push_back(known[static_cast<std::size_t>(position)]);
  m_calibration->ExportModels(m_view, m_table, rows, includeMeasured);
}

void CParametricStudyDlg::OnParameterSelectionChanged() { UpdateInputTabButtons(); }
void CParametricStudyDlg::OnGoalSelectionChanged() { UpdateOutputTabButtons(); }

// Counts what is selected in the parameter list and lets InputTabButtons decide. If the list does
// not answer with 0, the selection stays empty, which is different from an answered selection of
// no rows.
void CParametricStudyDlg::UpdateInputTabButtons() {
  IZNQParametricStudyParamList* list = m_view ? m_view->GetParamList() : nullptr;
  if (!list) return;
  std::optional<InputSelection> selection;
  znq_shared_array<int> rows;
  if (list->GetSelectedParameters(rows) == 0) {
    InputSelection s;
    s.openEditFlyouts = m_openEditFlyouts;
    s.selectedRows = static_cast<int>(rows.size());
    s.editing = static_cast<bool>(m_editedParameter);
    for (int row : rows) {
      const auto p = m_definition.GetParameter(row);
      if (!p) continue;
      // Membership is tested first, so each parameter is counted once. A selection of one member,
      // one group and two plain parameters gives 1, 1 and 2.
      if (p->IsSubParam)
        ++s.groupMembers;
      else if (p->GetParameterType() == CParameter::GROUP)
        ++s.groups;
      else
        ++s.singles;
    }
    // The target kind is given for exactly one selected row; with more, no single kind would
    // apply.
    if (rows.size() == 1)
      if (const auto p = m_definition.GetParameter(rows[0])) s.singleTargetKind = p->Type;
    selection = s;
  }
  for (const auto& [button, enabled] : InputTabButtons(m_mode, selection)) m_view->SetButtonState(button, enabled);
}

// The three selections count only together: if one query fails, OutputTabButtons receives no
// selection rather than partial counts.
void CParametricStudyDlg::UpdateOutputTabButtons() {
  IZNQParametricStudyGoalList* list = m_view ? m_view->GetGoalList() : nullptr;
  if (!list) return;
  std::optional<OutputSelection> selection;
  znq_shared_array<int> goals, summaries;
  znq_shared_array<CZNQString> features;
  if (list->GetSelectedGoals(goals) == 0 && list->GetSelectedProjectGoals(features) == 0 &&
      list->GetSelectedSummaryItems(summaries) == 0)
    selection = OutputSelection{static_cast<int>(goals.size()), static_cast<int>(features.size()),
                                static_cast<int>(summaries.size())};
  for (const auto& [button, enabled] : OutputTabButtons(m_openEditFlyouts, selection))
    m_view->SetButtonState(button, enabled);
}
void CParametricStudyDlg::OnScenarioSelectionChanged() { UpdateScenarioTabButtons(); }

// Reports busy during a run, an open message box or the creation of a project, and then changes
// nothing. Otherwise it restores the folders set aside and announces the closing. QueryCommand5502
// is the counterpart that discards those backups instead.
void CParametricStudyDlg::QueryClose(bool& busy) {
  busy = IsRunning() || m_messageBoxShown || m_runner->IsCreatingProject();
  if (busy) return;
  // Scenario folders set aside by edits that were never saved come back.
  if (m_backups) m_backups->RestoreBackedUpFiles();
  m_signals->closing();
}

void CParametricStudyDlg::QueryCommand5502(bool& busy) {
  // The terms are evaluated from left to right, so the study name is checked only when no run is
  // going on and no box is waiting.
  busy = IsRunning() || m_messageBoxShown || !CheckStudyName() || m_runner->IsCreatingProject();
  if (busy) return;
  std::wstring why;
  m_runner->StudyFolder(why);
  m_signals->runStarting();
  // The project is saved with the study as it is: what edits set aside goes for good.
  if (m_backups) m_backups->DiscardBackups();
  SetCompareFolder();  // the comparison is stored with the study folder
}

void CParametricStudyDlg::StopCalculation(int mode) { m_runner->StopCalculation(mode); }

int CParametricStudyDlg::RunSolver(int row, CZNQString& message) {
  // A run stopped at once starts nothing more, even when its end lets pending rows through.
  if (m_runner->WasStopped()) return kNotCalculated;
  return m_runner->RunSolver(row, message);
}

void CParametricStudyDlg::OnScenarioFinished(int row) {
  m_runner->OnScenarioFinished(row);
  m_signals->runStarting();
}

void CParametricStudyDlg::ResetScenario(int row) { m_runner->ResetScenario(row); }

// Counts the active rows against the solver limit: with a limit of 2, one active row allows
// another start and two do not.
bool CParametricStudyDlg::CanStartScenario() {
  int active = 0;
  for (int r = 0; r < m_table.GetScenarioCount(); ++r)
    if (const auto s = m_table.GetScenario(r); s && s->IsActive()) ++active;
  return active < GetMaxSolvers();
}

// On false the folder argument is unchanged and no solver process is ended; TerminateSolverProcess
// is reached only once the study folder is known.
bool CParametricStudyDlg::PrepareStudyFolder(CZNQString& folder) {
  std::wstring why;
  const auto study = m_runner->StudyFolder(why);
  if (!study) return false;
  folder = CZNQString(platform::WidePath(*study));
  TerminateSolverProcess();
  return true;
}

void CParametricStudyDlg::UpdateResults() { m_runner->UpdateResults(); }

// The dynamic cast gives null for a missing parameter as well as for one of another type, so both
// drop out before IsReal is asked.
std::vector<boost::shared_ptr<CNumericParameter>> CParametricStudyDlg::GetRealParameters() {
  std::vector<boost::shared_ptr<CNumericParameter>> out;
  for (int i = 0; i < m_definition.GetParameterCount(); ++i) {
    const auto p = boost::dynamic_pointer_cast<CNumericParameter>(m_definition.GetParameter(i));
    if (p && p->IsReal()) out.push_back(p);
  }
  return out;
}

void CParametricStudyDlg::SetProgress(double fraction, int total) {
  if (m_view) m_view->SetProgress(fraction, total);
}

// The run event goes out first, then the buttons follow the new state. The options flyout is
// enabled exactly while no run is going on.
void CParametricStudyDlg::OnRunStateChanged() {
  m_signals->runEvent();
  UpdateScenarioTabButtons();
  EnableStudyOptionsFlyout(!IsRunning());
}

void CParametricStudyDlg::SetStatusText(const wchar_t* text) {
  if (m_view) m_view->SetProgressText(text);
}

// The engine's run controller of study mode 6, with the study's name and folder (run_control.cpp).
std::unique_ptr<ICalculationController> MakeEngineRunController(CParametricStudyDlg& study);

// Replaces the run controller by the one that fits the study mode; modes not named here get the
// what-if controller. The assignment destroys the previous controller, so pointers to it must not
// be kept across this call.
void CParametricStudyDlg::CreateCalculationController() {
  if (m_mode == modeVANTOR) {
    m_runController = MakeEngineRunController(*this);
    return;
  }
  if (m_mode == modeGoalOptimization)
    m_runController = std::make_unique<COptimizeGoalCalculationController>(this);
  else if (m_mode == modeExternalOptimizer) {
    // Made only where the study folder exists; it is the exchange folder until the host gives
    // one, and an exchange folder the host gave survives the change of controller.
    std::wstring why;
    const auto folder = m_runner->StudyFolder(why);
    // Without a study folder the previous controller stays in place, even though it was made for
    // another mode.
    if (!folder) return;
    auto external = std::make_unique<CExternalOptimizatorCalculationController>(this, GetCompareSession());
    external->SetWorkFolder(platform::WidePath(*folder).c_str());
    // The old controller is still needed here for its exchange folder, so the new one is moved
    // into m_runController only afterwards.
    if (m_runController) external->SetIOFolder(m_runController->GetIOFolder().c_str());
    m_runController = std::move(external);
  } else
    m_runController = std::make_unique<CWhatIfAndDoECalculationController>(this);
}
