// The controller's units wired into it: the add services and their command locks, the offers
// from the host's data, the one open flyout and its notices, experiment generation, and the
// validation against the host's data through the product core link.
#include <algorithm>

#include "platform/base/product_log.h"
#include "study/controller/calibration_setup.h"
#include "study/controller/controller_adapters.h"
#include "study/controller/controller_strings.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/controller/host_offers.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/validation_checks.h"
#include "study/rsm/adapters/study_tables.h"
#include "study/rsm/text_helpers.h"
#include "study/rsm/zor_optimization.h"

using namespace controller_strings;

// Adapters are built before the units that use them: AddTarget before CAddServices, which receives
// a reference to it. Both adapters hold a reference back to this controller. The methods below
// dereference m_addServices, m_flyoutHost and m_hostReader without a test, so this has to run
// before any of them.
void CParametricStudyDlg::WireUnits() {
  m_addTarget = std::make_unique<AddTarget>(*this);
  m_addServices = std::make_unique<CAddServices>(*m_addTarget);
  m_flyoutHost = std::make_unique<FlyoutHost>(*this);
  // The active document is looked up each time the link asks for it, not captured here, so a
  // change of document is followed. Without an application the answer is a null document.
  m_hostCore = CStudyHostCore([this]() -> std::shared_ptr<platform::core::IZNQDocument> {
    return m_app ? m_app->GetActiveDocument() : nullptr;
  });
  // The reader and the request binding both work on the one m_hostData record, which
  // PrepareHostData refreshes in place. The binding comes after the assignment above, since that
  // replaces the whole m_hostCore object.
  m_hostReader = std::make_unique<CHostDataReader>(m_hostData);
  m_hostCore.BindRequests(m_hostData);
  // Lets m_flyouts bring an options flyout back by its kind alone; the request is built afresh by
  // the matching Show method.
  m_flyouts.SetReopenHandler([this](OptionsFlyoutKind kind) { ShowOptionsFlyout(kind); });
}

namespace {
constexpr int kOpenerStudyOptionsTitle = 14033;
constexpr int kOpenerExperimentsTitle = 32447;
constexpr int kOpenerOptionsTitle = 14034;
constexpr int kOpenerCharacterizationTitle = 14038;

// The options flyouts share one command and pane; kind and title tell them apart, and kind is also
// what the reopen handler is given.
FlyoutRequest OptionsFlyoutRequest(OptionsFlyoutKind kind, int title) {
  FlyoutRequest request;
  request.command = btnComputers;
  request.pane = paneScenarios;
  request.options = kind;
  request.titleId = title;
  return request;
}
}  // namespace

// None falls through to no action, so a reopen without a remembered kind opens nothing.
void CParametricStudyDlg::ShowOptionsFlyout(OptionsFlyoutKind kind) {
  switch (kind) {
    case OptionsFlyoutKind::StudyOptions:
      ShowStudyOptions();
      break;
    case OptionsFlyoutKind::ExperimentsOptions:
      ShowExperimentsOptions();
      break;
    case OptionsFlyoutKind::CharacterizationOptions:
      ShowCharacterizationOptions();
      break;
    case OptionsFlyoutKind::None:
      break;
  }
}

// The flyout gets the names of the pool's computers as they stand at opening; a later change to
// the pool does not reach this request.
void CParametricStudyDlg::ShowStudyOptions() {
  FlyoutRequest request = OptionsFlyoutRequest(OptionsFlyoutKind::StudyOptions, kOpenerStudyOptionsTitle);
  znq_shared_array<VaristadComputer> computers;
  m_pool.GetComputers(computers);
  for (const auto& c : computers) request.names.push_back(c.name);
  OpenFlyout(request);
  // Has to follow OpenFlyout, because the disabling acts on whichever flyout is open at that
  // moment.
  if (IsRunning()) EnableStudyOptionsFlyout(false);
}

// Does nothing outside goal optimization, or when the open flyout is not a study options pane: the
// cast then gives null.
void CParametricStudyDlg::EnableStudyOptionsFlyout(bool enable) {
  if (m_mode != modeGoalOptimization) return;
  if (auto* pane = dynamic_cast<IStudyOptionsPane*>(GetOpenFlyout())) pane->EnableOptions(enable);
}

void CParametricStudyDlg::ShowExperimentsOptions() {
  // A count of 0 means not chosen yet. Three varied parameters give 5 * 3 = 15 experiments; a
  // count already set is kept, even if parameters are added later. With no varied parameter it
  // stays 0 and is worked out again at the next opening.
  if (m_experimentCount == 0) m_experimentCount = 5 * m_definition.CountVariedParameters();
  // The range test relies on the order of the mode enumerators: a mode inserted between these two
  // would get the experiments title as well.
  const bool experiments = m_mode >= modeDesignOfExperiments && m_mode <= modeCalibration;
  OpenFlyout(OptionsFlyoutRequest(OptionsFlyoutKind::ExperimentsOptions,
                            experiments ? kOpenerExperimentsTitle : kOpenerOptionsTitle));
  UpdateScenarioTabButtons();
}

void CParametricStudyDlg::ShowCharacterizationOptions() {
  // Same rule as for the experiments options but with ten per varied parameter, so three give 30.
  // Both share m_experimentCount, so whichever flyout opens first with a varied parameter sets the
  // default: 15 set there is not raised to 30 here.
  if (m_experimentCount == 0) m_experimentCount = 10 * m_definition.CountVariedParameters();
  OpenFlyout(OptionsFlyoutRequest(OptionsFlyoutKind::CharacterizationOptions, kOpenerCharacterizationTitle));
  UpdateScenarioTabButtons();
}

IFlyoutHost& CParametricStudyDlg::GetFlyoutHost() { return *m_flyoutHost; }

// ---------------------------------------------------------------------------------------------
// Add services

void CParametricStudyDlg::AddParameters(const std::vector<boost::shared_ptr<CParameter>>& parameters) {
  m_addServices->AddParameters(parameters);
}
void CParametricStudyDlg::AddGoals(const std::vector<boost::shared_ptr<CGoal>>& goals) {
  m_addServices->AddGoals(goals);
}
// The criteria tab holds one goal: AddTarget::AddStudyCriterion removes the present criterion
// before it adds the new one.
void CParametricStudyDlg::SetCriterionGoal(const std::vector<boost::shared_ptr<CGoal>>& goals) {
  m_addServices->SetCriterionGoal(goals);
}
void CParametricStudyDlg::AddSummaryItems(const std::vector<boost::shared_ptr<CResultSummaryItem>>& items) {
  m_addServices->AddSummaryItems(items);
}

// ---------------------------------------------------------------------------------------------
// Offers from the host's data

void CParametricStudyDlg::PrepareHostData() {
  AttachHostProject();
  // Mode and original configuration are copied again before each request, as either may have
  // changed since the last one; the units converter is made once and then shared.
  m_hostData.mode = m_mode;
  if (!m_units) m_units = CreateUnitsConverter();
  m_hostData.converter = m_units;
  m_hostData.originalConfig = originalConfigurationName;
}

// An empty path means the folder could not be made; the reason goes to the log only, so a caller
// has to test the result before using it.
std::filesystem::path CParametricStudyDlg::HostDataFolder() {
  std::wstring why;
  if (!m_hostReader->TempFolder().EnsureFolder(why)) {
    platform::WriteProductLog(2, L"CParametricStudyDlg::HostDataFolder: " + why);
    return {};
  }
  return m_hostReader->TempFolder().Folder();
}

namespace {

/// A host request that failed is said in the status line and the log, never passed over.
void ReportFailedRequest(const wchar_t* operation, const HostRequestResult& request,
                         IZNQParametricStudyUI* view) {
  // Callers may report unconditionally, since a successful request leaves log and status line
  // alone. A null view is allowed and leaves just the log entry.
  if (request.ok()) return;
  const std::wstring text =
      std::wstring(operation) + L": the project's data could not be read: " + request.why;
  platform::WriteProductLog(2, text);
  if (view) view->SetProgressText(text.c_str());
}

}  // namespace

// Settles an offer in a fixed order: a message ends it, an empty offer ends it silently, a direct
// offer is added without a flyout, and only what remains is shown for choosing. The view is used
// untested, so callers return early when there is none.
void CParametricStudyDlg::FinishParameterOffer(const ParameterOffer& offer, VaristadButton command) {
  if (offer.messageId != 0) {
    Ask(ControllerText(offer.messageId), mboOk);
    return;
  }
  if (offer.candidates.empty()) return;
  if (offer.addDirectly) {
    AddParameters(offer.candidates);
    return;
  }
  CloseOpenFlyout();
  // Design table parameters are the exception: the user stays on the current tab, though the
  // flyout still belongs to the input pane.
  if (command != btnAddDesignTableParameters) m_view->SelectTab(tabInput);
  FlyoutRequest request;
  request.command = command;
  request.titleId = 14003;
  request.pane = paneInput;
  request.multipleSelection = offer.several;
  request.candidates = offer.candidates;
  request.preChecked = offer.preChecked;
  request.collapsed = offer.collapsed;
  request.tab = tabInput;
  OpenFlyout(request);
}

void CParametricStudyDlg::ImportHostParameters(bool named, const znq_shared_array<CZNQString>& names) {
  if (!m_view) return;
  PrepareHostData();
  HostRequestResult request;
  const ParameterOffer offer =
      RequestImportOffer(*m_hostReader, m_hostData, named, names, m_definition.Parameters(), request);
  ReportFailedRequest(L"CParametricStudyDlg::ImportHostParameters", request, m_view);
  if (!request.ok()) return;
  FinishParameterOffer(offer, btnImportHostParameters);
}

void CParametricStudyDlg::AddCadVariables() {
  if (!m_view) return;
  PrepareHostData();
  HostRequestResult request;
  // The true asks for CAD variables; AddDesignTableParameters makes the same request with false.
  const ParameterOffer offer =
      RequestHostParameterOffer(*m_hostReader, m_hostData, true, m_definition.Parameters(), request);
  ReportFailedRequest(L"CParametricStudyDlg::AddCadVariables", request, m_view);
  if (!request.ok()) return;
  FinishParameterOffer(offer, btnAddCadVariables);
}

void CParametricStudyDlg::AddDesignTableParameters() {
  if (!m_view) return;
  PrepareHostData();
  HostRequestResult request;
  const ParameterOffer offer =
      RequestHostParameterOffer(*m_hostReader, m_hostData, false, m_definition.Parameters(), request);
  ReportFailedRequest(L"CParametricStudyDlg::AddDesignTableParameters", request, m_view);
  if (!request.ok()) return;
  FinishParameterOffer(offer, btnAddDesignTableParameters);
}

void CParametricStudyDlg::AddGoalsFromHost(int tab) {
  if (!m_view) return;
  PrepareHostData();
  HostRequestResult request;
  // Besides the goals already present, the request is told whether a target goal is set.
  const GoalOffer offer = RequestGoalOffer(*m_hostReader, m_hostData, tab, m_definition.Goals(),
                                           static_cast<bool>(m_definition.GetTargetGoal()), request);
  ReportFailedRequest(L"CParametricStudyDlg::AddGoalsFromHost", request, m_view);
  if (!request.ok()) return;
  if (offer.messageId != 0) {
    Ask(ControllerText(offer.messageId), mboOk);
    return;
  }
  CloseOpenFlyout();
  FlyoutRequest flyout;
  // Command and pane must be chosen by the same test, so that goals picked for the criteria tab
  // are not handled as output goals.
  flyout.command = tab == tabCriteria ? btnAddCriteriaGoal : btnAddGoals;
  flyout.titleId = 14009;
  flyout.pane = tab == tabCriteria ? paneCriteria : paneOutput;
  flyout.multipleSelection = offer.several;
  flyout.goalCandidates = offer.candidates;
  flyout.tab = tab;
  OpenFlyout(flyout);
}

// Appends to the caller's list and does not clear it; a failed request leaves it as it was. Unlike
// the Add methods it runs without a view too, and a failure is then only logged.
void CParametricStudyDlg::GetSelectedDimensionParameters(std::vector<boost::shared_ptr<CParameter>>& out) {
  PrepareHostData();
  OfferParameterList read;
  const HostRequestResult request = RunHostRequest(
      *m_hostReader, m_hostData, L"PSIN", host_request::kDimensions,
      [&](const std::filesystem::path& file) { return m_hostReader->ReadHostDimensions(file, read); });
  ReportFailedRequest(L"CParametricStudyDlg::GetSelectedDimensionParameters", request, m_view);
  if (!request.ok()) return;
  const OfferParameterList offered = SelectedDimensionParameters(
      m_mode, read, m_definition.Parameters(),
      [this](const CParameter&) { Ask(ControllerText(offer_text::kAlreadyInStudy), mboOk); });
  out.insert(out.end(), offered.begin(), offered.end());
}

// ---------------------------------------------------------------------------------------------
// The open flyout

void CParametricStudyDlg::OpenFlyout(const FlyoutRequest& request) {
  // One flyout at a time: the open one is closed before the new one is made.
  CloseOpenFlyout();
  // The default factory is installed only if none was set, so a factory supplied earlier stays in
  // use.
  if (!m_flyoutFactory)
    m_flyoutFactory = [](CParametricStudyDlg& controller, IFlyoutHost&, const FlyoutRequest& r) {
      return MakeStudyFlyout(controller, r);
    };
  // The lambda refers to the caller's request, usually a local variable, so it must not be kept
  // beyond this call.
  m_flyouts.Open([&] { return m_flyoutFactory(*this, *m_flyoutHost, request); });
}

// Refreshes the row that shows the goal: the criterion row if it is the target, otherwise its row
// among the goals. A goal found in neither place returns early and raises no flag.
void CParametricStudyDlg::OnCriterionChanged(const boost::shared_ptr<CGoal>& goal) {
  if (!goal) return;
  const boost::shared_ptr<CGoal> target = m_definition.GetTargetGoal();
  // Goals are matched by id, not by pointer, so an edited copy also counts as the target. The
  // scenario table is given the definition's own object.
  if (target && target->IsSameId(*goal)) {
    m_definition.UpdateCriterionRow();
    if (m_mode == modeGoalOptimization) m_table.SetTargetGoal(target);
  } else {
    unsigned index = 0;
    if (!m_definition.FindGoal(goal, index)) return;
    m_definition.UpdateGoalRow(static_cast<int>(index));
  }
  if (m_mode == modeVANTOR) goalsChanged = true;
}

void CParametricStudyDlg::ShowObjectiveFunctionFromOptions() {
  // Set before OpenFlyout, because that call begins by closing the options flyout now open.
  SetReopenOptionsFlyout(true);
  FlyoutRequest request;
  request.pane = paneScenarios;
  request.titleId = 46003;
  request.objective = true;
  OpenFlyout(request);
}

void CParametricStudyDlg::CloseFlyout() {
  // A parameter editor ends its edit as it goes, applied when its OK succeeded.
  m_flyouts.Close(m_mode);
  FinishParameterEdit(false);
}

// ---------------------------------------------------------------------------------------------
// Experiments

bool CParametricStudyDlg::GenerateExperiments() {
  const ExperimentDesigner designer = LatinHypercubeDesigner;
  const int before = m_table.GetScenarioCount();
  // The leading :: selects the free function; without it the name would resolve to this method.
  // The free function comes back through the lambda to have the rows laid out.
  const ExperimentGeneration result =
      ::GenerateExperiments(m_mode, m_table, m_experimentCount, designer, [this](int count) {
        GenerateDesignOfExperiments(count);
      });
  // Judged by the row count, not by result.ok: if 5 rows became 8 before a failure, the table is
  // still marked as edited.
  if (m_table.GetScenarioCount() != before) {
    scenariosEdited = true;
    UpdateScenarioTabButtons();
  }
  if (!result.ok) {
    std::wstring text = ControllerText(kExperimentsNotGenerated).str();
    // The reason replaces the two characters of the placeholder; a text without one gets the
    // reason on a new line, so it is shown either way.
    const std::size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
      text.replace(at, 2, result.why);
    else
      text += L"\n" + result.why;
    Ask(CZNQString(text), mboErrorIcon);
  }
  return result.ok;
}

void CParametricStudyDlg::GenerateDesignOfExperiments(int count) {
  // The study's optimiser without runs lays out the design around the rows already there; a
  // failure to prepare it has been told.
  rsm::ZorOptimizer* optimizer = PrepareRsmOptimizer(0);
  if (!optimizer) return;
  rsm::adapters::StudyTableAdapter columns(m_table);
  // The outcome is told to the user here, since this method returns nothing to its caller.
  rsm::ReportRsmResult(optimizer->GenerateDoE(columns, count), [this](const std::wstring& text, int style) {
    ShowMessageBox(text.c_str(), style);
  });
}

// ---------------------------------------------------------------------------------------------
// Validation

long CParametricStudyDlg::Validate(CZNQString& report, bool forRun) {
  // A study that was never bound to a product core has no project to be checked against.
  if (!m_app) return study_result::kDone;
  PrepareHostData();

  // Two subjects are checked: the definition's lists and the scenario table's columns. Each
  // carries its own callbacks because the same index means a definition row in one and a table
  // column in the other.
  ValidationSubject definition;
  definition.parameters = m_definition.Parameters();
  definition.resendParameter = [this](int i) { m_definition.UpdateParameterRow(i); };
  definition.goals = m_definition.Goals();
  definition.resendGoal = [this](int i) { m_definition.UpdateGoalRow(i); };
  ValidationSubject table;
  // Filled in column order, so index i in the list is the column that UpdateParameterColumn(i)
  // refreshes.
  for (int c = 0; c < m_table.GetParameterCount(); ++c) table.parameters.push_back(m_table.GetParameter(c));
  table.resendParameter = [this](int i) { m_table.UpdateParameterColumn(i); };
  for (int c = 0; c < m_table.GetGoalCount(); ++c) table.goals.push_back(m_table.GetGoal(c));

  // The hooks keep the checks free of the controller: they read model values, show progress, ask
  // and repair through these functions only. They capture this and locals of this call, so they
  // serve just the validation below.
  ValidationHooks hooks;
  hooks.modelValue = [this](const std::wstring& document, const std::wstring& name) {
    return m_hostCore.ModelValue(document, name);
  };
  hooks.designTableValue = [this](const std::wstring& name) { return m_hostCore.DesignTableValue(name); };
  hooks.setStatusText = [this](const CZNQString& text) { SetStatusText(text.c_str()); };
  hooks.rebuildStatusLine = [this] { RefreshRunStatusText(); };
  hooks.refreshScenarioRows = [this] { RefreshScenarioRows(); };
  hooks.ask = [this](const CZNQString& text) { return Ask(text, mboYesNo); };
  // Included compare features the host project no longer has are reported with the goals.
  hooks.collectMissingCompareFeatures = [this](CValidationProblems& problems) {
    bool changed = false;
    std::vector<CZNQString> names;
    CollectMissingCompareFeatures(changed, names);
    for (const CZNQString& name : names) problems.AddMissingGoal(name);
  };
  hooks.removeInvalid = [this] {
    for (int row : InvalidParameterRows(m_definition.Parameters())) m_definition.RemoveParameter(row);
    for (int row : InvalidGoalRows(m_definition.Goals())) m_definition.RemoveGoal(row);
    // The compare session is refreshed once the rows are gone, and the flags go up before the
    // rebuild, so they do not wait on the user's answer to its question.
    RefreshCompareSession();
    parametersChanged = true;
    goalsChanged = true;
    // Rows with results stay unless the user agrees to lose them in the rebuild's question.
    RebuildScenarioTable(2, 0);
    // Comes last, so that the tab rules see the definition and the table as the removal and
    // rebuild left them.
    UpdateTabsForMode();
  };
  // Nothing is checked while a run goes on or a project is being made from a row.
  return RunValidation(IsRunning() || m_runner->IsCreatingProject(), *m_hostReader, m_hostData, definition, table,
                       hooks, forRun, report);
}
