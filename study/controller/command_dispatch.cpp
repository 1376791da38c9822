// The command switch of the study panel's buttons and the commands whose logic is the
// controller's own: editing and removing parameters and output rows, variation-kind switches,
// inserting and moving scenario rows, computers, run start, opening a study file, combining
// and separating parameters, hiding non-optimal rows. Other commands go to their units.
#include <algorithm>
#include <set>

#include "platform/base/product_log.h"
#include "study/controller/controller_strings.h"
#include "study/controller/flyouts/edit_param_flyouts.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/controller/view_state.h"
#include "study/model/complex_parameter.h"
#include "study/model/feature.h"
#include "study/model/group.h"

using namespace controller_strings;

namespace {

/// Reads a selection; nothing when the read fails.
template <class F>
std::optional<std::vector<int>> ReadSelection(F&& read) {
  // A read returns 0 on success. An empty vector means that nothing is selected, while nullopt
  // means that the selection could not be read; callers that treat the two differently rely on
  // this.
  znq_shared_array<int> rows;
  if (read(rows) != 0) return std::nullopt;
  return std::vector<int>(rows.begin(), rows.end());
}

/// The same for a read that fills a vector.
template <class F>
std::optional<std::vector<int>> ReadIndices(F&& read) {
  std::vector<int> rows;
  if (read(rows) != 0) return std::nullopt;
  return rows;
}

// Flyout title ids.
constexpr int kTitleDimensions = 14003;
constexpr int kTitleComputers = 14011;
constexpr int kTitleGoalTarget = 14030;
constexpr int kTitleGoalConstraints = 14028;
constexpr int kTitleOptTarget = 41715;
constexpr int kTitleOptBounds = 41707;

FlyoutRequest Request(VaristadButton command, int title, int pane, bool multiple,
                      const boost::shared_ptr<CGoal>& goal = {}) {
  FlyoutRequest request;
  request.command = command;
  request.titleId = title;
  request.pane = pane;
  request.multipleSelection = multiple;
  request.goal = goal;
  return request;
}

}  // namespace

// The panel and the range of the command are tested once here. Handlers such as
// EditSelectedParameter, OpenGoalEditor and MoveScenarios use m_view without a test of their own
// and depend on it.
void CParametricStudyDlg::OnButton(VaristadButton button) {
  if (!m_view || button < 0 || button > kLastVaristadButton) return;
  switch (button) {
    case btnImportHostParameters:
      ImportHostParameters(false, {});
      break;
    case btnAddCadVariables:
      AddCadVariables();
      break;
    case btnAddDesignTableParameters:
      AddDesignTableParameters();
      break;
    case btnAddGoals:
      AddGoalsFromHost(tabOutput);
      break;
    case btnAddCriteriaGoal:
      AddGoalsFromHost(tabCriteria);
      break;
    case btnAddCompareFeatures:
      OnAddCompareFeature();
      break;
    case btnAddCellSummary:
      AddSummaryItemsCommand();
      break;
    case btnResponseSurfaceViewer:
      ShowResponseSurface();
      break;
    case btnExportScenarioTable:
      ExportScenarioTable();
      break;
    case btnExportExperiments:
      ExportExperiments();
      break;
    case btnSaveAllResults:
      SaveAllResults();
      break;
    case btnSaveTaskFile:
      SaveTaskFileCommand();
      break;
    case btnCreateScenarioProjects:
      m_runner->CreateScenarioProjects();
      break;
    case btnOpenCalibrationMeasurement:
      OpenCalibrationMeasurement();
      break;
    case btnAddDimensions:
      // A goal optimisation varies a single parameter, so a second one is refused here, and the
      // flyout opened below allows multiple selection in the other modes only. TrimForMode keeps
      // the same rule when the mode changes.
      if (m_mode == modeGoalOptimization && m_definition.GetParameterCount() > 0) {
        Ask(ControllerText(kOneParameterOnly), mboOk);
        break;
      }
      OpenFlyout(Request(button, kTitleDimensions, paneInput, m_mode != modeGoalOptimization));
      break;
    case btnEditParameter:
      EditSelectedParameter();
      break;
    case btnRemoveParameters:
      RemoveSelectedParameters();
      break;
    case btnCombineParameters:
      CombineParameters();
      parametersChanged = true;
      break;
    case btnSeparateParameters:
      SeparateParameters();
      break;
    case btnMarkCalibrationParameter:
      MarkCalibrationParameter();
      break;
    case btnRemoveOutputRows:
      RemoveSelectedOutputRows();
      break;
    case btnEditGoalTarget:
    case btnEditGoalConstraints:
    case btnEditGoalBounds:
      OpenGoalEditor(button);
      break;
    case btnRemoveCriteriaGoal:
      m_definition.RemoveCriterion();
      goalsChanged = true;
      UpdateScenarioTabButtons();
      break;
    case btnEditCriteriaTarget:
    case btnEditCriteriaConstraints:
      if (m_mode == modeGoalOptimization && m_definition.GetTargetGoal())
        OpenFlyout(Request(button, button == btnEditCriteriaTarget ? kTitleGoalTarget : kTitleGoalConstraints,
                           paneCriteria, false, m_definition.GetTargetGoal()));
      break;
    case btnRefreshScenarios: {
      // Answer 2 is a cancel and leaves the table alone; 1 is passed on to the rebuild as 1 and
      // any other answer as 0. ScenarioTabActivated and SetStudyMode read the answer the same way.
      const int answer = ConfirmScenarioReset(1);
      if (answer != 2) RebuildScenarioTable(1, answer == 1 ? 1 : 0);
      break;
    }
    case btnInsertScenario:
      InsertScenario();
      break;
    case btnMoveScenariosUp:
    case btnMoveScenariosDown:
      MoveScenarios(button == btnMoveScenariosUp);
      break;
    case btnRemoveScenarios:
      OnRemoveScenarios();
      break;
    case btnComputers: {
      FlyoutRequest request = Request(button, kTitleComputers, paneScenarios, false);
      znq_shared_array<VaristadComputer> computers;
      m_pool.GetComputers(computers);
      for (const auto& c : computers) request.names.push_back(c.name);
      // Opened from the study options: closing it brings the options back.
      SetReopenOptionsFlyout(true);
      OpenFlyout(request);
      break;
    }
    case btnRun:
      StartRun();
      break;
    case btnStop:
      StopCalculation(0);
      break;
    case btnHideNonOptimal:
      HideNonOptimal();
      break;
    case btnOpenStudy:
      OpenStudyCommand();
      break;
    case btnSaveStudy:
      SaveSettingsAs();
      break;
    case btnVariationDiscrete:
      SwitchVariationKind(vtDiscrete);
      break;
    case btnVariationMinMaxN:
      SwitchVariationKind(vtMinMaxN);
      break;
    case btnVariationMinMaxStep:
      SwitchVariationKind(vtMinMaxStep);
      break;
    case btnVariationStepOut:
      SwitchVariationKind(vtStepOut);
      break;
    case btnVariationMinMax:
      SwitchVariationKind(vtMinMax);
      break;
    case btnVariationConst:
      SwitchVariationKind(vtConst);
      break;
    case btnVariationVANTORMinMax:
      SwitchVariationKind(vtVANTORMinMax);
      break;
    // Known commands that do nothing here.
    case btnSystemLink:
    case btnReserved22:
    case btnSortValues:
      break;
  }
}

void CParametricStudyDlg::EditSelectedParameter() {
  // Variations kept by SwitchVariationKind belong to one edit; without this a new edit could be
  // offered the values of another parameter.
  m_variationCache.clear();
  IZNQParametricStudyParamList* list = m_view->GetParamList();
  if (!list) return;
  auto rows = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedParameters(r); });
  if (!rows || rows->size() != 1) return;
  auto parameter = m_definition.GetParameter(rows->front());
  if (!parameter) return;
  // A parameter inside a group has no editor of its own here: the whole group is opened instead,
  // as a table when it is a complex parameter.
  if (parameter->IsSubParam) {
    auto group = m_definition.FindOwnerGroup(parameter);
    if (!group) return;
    if (auto complex = boost::dynamic_pointer_cast<CComplexParameter>(group)) complex->editAsTable = true;
    parameter = group;
  }
  CloseOpenFlyout();
  OpenParameterEditor(parameter);
}

void CParametricStudyDlg::OpenParameterEditor(const boost::shared_ptr<CParameter>& parameter) {
  // The editor begins the edit itself and ends it when it goes.
  m_flyouts.Open([&] { return std::unique_ptr<CFlyoutDlg>(parameter->CreateEditFlyout(this)); });
}

// The first call wins: while an edit runs, further calls are ignored. The parameter list stays
// disabled until FinishParameterEdit enables it again, so the two must come in pairs.
void CParametricStudyDlg::BeginParameterEdit(const boost::shared_ptr<CParameter>& parameter) {
  if (m_editedParameter || !parameter) return;
  if (m_view)
    if (IZNQParametricStudyParamList* list = m_view->GetParamList()) list->EnableList(false);
  m_editedParameter = parameter;
  UpdateInputTabButtons();
}

// Ends the running edit, keeping the new values when applied and otherwise putting
// m_savedVariation back. A second call finds no edited parameter and does nothing, so it does not
// matter that both CloseParameterEdit and the closing editor may get here.
void CParametricStudyDlg::FinishParameterEdit(bool applied) {
  if (!m_editedParameter) return;
  const boost::shared_ptr<CParameter> parameter = m_editedParameter;
  if (m_view)
    if (IZNQParametricStudyParamList* list = m_view->GetParamList()) list->EnableList(true);
  bool refresh = false;
  if (applied) {
    definitionChanged = true;
    parameterValuesChanged = true;
    // Set when the parameter becomes constant or stops being so: min-max to constant counts,
    // discrete to min-max does not, and neither does constant to constant, where the kinds are
    // equal.
    if (m_savedVariation && parameter->GetVariationKind() != m_savedVariation->GetKind() &&
        (parameter->GetVariationKind() == vtConst || m_savedVariation->GetKind() == vtConst))
      constantChanged = true;
    refresh = true;
  } else if (m_savedVariation) {
    parameter->SetVariation(m_savedVariation);
    refresh = true;
  }
  m_savedVariation.reset();
  if (refresh) RefreshParameterRow(parameter);
  m_editedParameter.reset();
  UpdateInputTabButtons();
}

// The order matters: closing the flyout by itself rolls the edit back, so the result has to be
// settled first.
void CParametricStudyDlg::CloseParameterEdit(bool applied) {
  FinishParameterEdit(applied);
  CloseOpenFlyout();
}

// A group's members have rows of their own, so an edited group refreshes its own row and those of
// the members it owns.
void CParametricStudyDlg::RefreshParameterRow(const boost::shared_ptr<CParameter>& parameter) {
  for (int i = 0; i < m_definition.GetParameterCount(); ++i) {
    const auto p = m_definition.GetParameter(i);
    if (p == parameter || (p && p->IsSubParam && m_definition.FindOwnerGroup(p) == parameter))
      m_definition.UpdateParameterRow(i);
  }
}

// Changes the kind of the edited parameter, or of the one selected row when no edit runs, and
// opens the editor for the new kind. Going from discrete to min-max and back to discrete in one
// edit brings the entered list back from m_variationCache.
void CParametricStudyDlg::SwitchVariationKind(int kind) {
  // What was entered for the current kind is kept for a return to it during this edit.
  if (m_editedParameter) {
    // Taking the values commits the open editor's fields; an editor whose fields do not
    // apply leaves nothing to come back to.
    if (auto* editor = dynamic_cast<CEditParamFlyoutDlg*>(m_flyouts.Get())) {
      boost::shared_ptr<CVariation> taken;
      int takenKind = 0;
      if (editor->TakeVariation(taken, takenKind) == 0 && taken) m_variationCache[takenKind] = taken;
    }
  } else {
    // No edit is running, so whatever is cached comes from an earlier one and must not reach this
    // parameter.
    m_variationCache.clear();
  }
  boost::shared_ptr<CParameter> parameter = m_editedParameter;
  if (!parameter) {
    IZNQParametricStudyParamList* list = m_view->GetParamList();
    if (!list) return;
    auto rows = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedParameters(r); });
    if (!rows || rows->size() != 1) return;
    parameter = m_definition.GetParameter(rows->front());
    if (!parameter) return;
  }
  // The kind is already right. A running edit goes on undisturbed; otherwise the command just
  // opens the editor.
  if (parameter->GetVariationKind() == kind) {
    if (m_editedParameter) return;
    CloseOpenFlyout();
    OpenParameterEditor(parameter);
    return;
  }
  // Ends the running edit (rolled back to what it saved), then saves the variation the switch
  // starts from: Cancel at the end brings it back.
  CloseOpenFlyout();
  // Taken after the old edit has been rolled back and before the kind changes; earlier it would
  // hold unconfirmed values, later the new kind.
  const boost::shared_ptr<CVariation> saved = parameter->CloneVariation();
  parameter->ChangeVariationKind(kind);
  auto cached = m_variationCache.find(kind);
  // The parameter gets a copy, so that changes made to it do not reach the cached variation.
  if (cached != m_variationCache.end() && cached->second) parameter->SetVariation(cached->second->Clone());
  // Has to follow CloseOpenFlyout, because ending the old edit clears m_savedVariation.
  m_savedVariation = saved;
  RefreshParameterRow(parameter);
  OpenParameterEditor(parameter);
}

// Removes the first selected row and then reads the selection again, since the rows below have
// moved up: with rows 2 and 4 selected, the parameter of row 4 is at row 3 after the first
// removal. The size of the first selection limits the number of rounds.
void CParametricStudyDlg::RemoveSelectedParameters() {
  IZNQParametricStudyParamList* list = m_view->GetParamList();
  if (!list) return;
  auto rows = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedParameters(r); });
  if (!rows) return;
  const std::size_t n = rows->size();
  std::size_t done = 0;
  for (; done < n && rows && !rows->empty(); ++done) {
    const int before = m_definition.GetParameterCount();
    m_definition.RemoveParameter(rows->front());
    // RemoveParameter reports nothing back, so an unchanged count is how a refusal shows. Going on
    // would ask for the same row again.
    if (m_definition.GetParameterCount() == before) return;  // refused
    rows = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedParameters(r); });
  }
  if (done == n) {
    parametersChanged = true;
    UpdateScenarioTabButtons();
  }
}

// Works through the three kinds of output row in turn: goals, compared features, then summary
// items. Goals and summary items are removed one at a time with the selection read anew, as in
// RemoveSelectedParameters.
void CParametricStudyDlg::RemoveSelectedOutputRows() {
  IZNQParametricStudyGoalList* list = m_view->GetGoalList();
  if (!list) return;
  // The outputs changed: the buttons that depend on them follow.
  const auto outputsChanged = [this] {
    goalsChanged = true;
    UpdateOutputTabButtons();
    UpdateScenarioTabButtons();
    m_addServices->RefreshAddGoalButton();
  };
  auto goals = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedGoals(r); });
  if (!goals) return;
  const std::size_t n = goals->size();
  std::size_t done = 0;
  for (; done < n && !goals->empty(); ++done) {
    const int before = m_definition.GetGoalCount();
    m_definition.RemoveGoal(goals->front());
    // A refused goal ends the goals but not the command: compared features and summary items are
    // still removed. A selection that cannot be read ends it altogether.
    if (m_definition.GetGoalCount() == before) break;  // refused
    goals = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedGoals(r); });
    if (!goals) return;
  }
  if (done == n) outputsChanged();
  znq_shared_array<CZNQString> features;
  if (list->GetSelectedProjectGoals(features) != 0) return;
  if (!features.empty()) RemoveSelectedCompareFeatures(features);
  auto summaries = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedSummaryItems(r); });
  if (!summaries) return;
  const std::size_t m = summaries->size();
  for (std::size_t i = 0; i < m && !summaries->empty(); ++i) {
    const int before = m_definition.GetSummaryCount();
    m_definition.RemoveSummaryItem(summaries->front());
    if (m_definition.GetSummaryCount() == before) return;  // refused
    summaries = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedSummaryItems(r); });
    if (!summaries) return;
  }
  outputsChanged();
}

// Needs exactly one selected goal. The bounds title is the default; the target title depends on
// the mode, while the constraints title is the same in every mode.
void CParametricStudyDlg::OpenGoalEditor(VaristadButton button) {
  IZNQParametricStudyGoalList* list = m_view->GetGoalList();
  if (!list) return;
  auto rows = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedGoals(r); });
  if (!rows || rows->size() != 1) return;
  auto goal = m_definition.GetGoal(rows->front());
  if (!goal) return;
  int title = kTitleOptBounds;
  int pane = paneOutput;
  if (button == btnEditGoalTarget)
    title = m_mode == modeGoalOptimization ? kTitleGoalTarget : kTitleOptTarget;
  else if (button == btnEditGoalConstraints)
    title = kTitleGoalConstraints;
  OpenFlyout(Request(button, title, pane, false, goal));
}

void CParametricStudyDlg::InsertScenario() {
  varistad::IZNQParametricStudyScenarioTable* view = m_view->GetScenarioTable();
  // The new row goes to the end unless one row is selected, in which case it goes right below it:
  // row 2 selected gives position 3. Several selected rows insert nothing. In modeVANTOR the
  // selection is not asked for and the row goes to the end.
  int position = m_table.GetScenarioCount();
  if (m_mode != modeVANTOR) {
    if (!view) return;
    auto rows = ReadIndices([&](std::vector<int>& r) { return view->GetSelectedScenarios(r); });
    if (!rows || rows->size() > 1) return;
    if (rows->size() == 1) position = rows->front() + 1;
  }
  ScenarioPtr scenario = m_table.NewScenario();
  if (!scenario) return;
  m_table.InsertScenario(position, scenario);
  scenariosEdited = true;
  UpdateScenarioTabButtons();
}

// Moves a block by carrying the row next to it over to its other side. Moving rows 2 and 3 up
// takes out row 1, which shifts the block to 1 and 2, and puts it back at 3. Moving them down
// takes out row 4 and inserts it at 2. The first and last entries of the selection are taken as
// the block's ends, so the rows must be adjacent and in ascending order.
void CParametricStudyDlg::MoveScenarios(bool up) {
  varistad::IZNQParametricStudyScenarioTable* view = m_view->GetScenarioTable();
  if (!view) return;
  auto rows = ReadIndices([&](std::vector<int>& r) { return view->GetSelectedScenarios(r); });
  if (!rows || rows->empty()) return;
  const int neighbour = up ? rows->front() - 1 : rows->back() + 1;
  const int target = up ? rows->back() : rows->front();
  ScenarioPtr moved = m_table.GetScenario(neighbour);
  // At the edge of the table there is no neighbour, as for row 0 moved up, which asks for scenario
  // -1; nothing is moved then.
  if (!moved) return;
  const int before = m_table.GetScenarioCount();
  m_table.RemoveScenario(neighbour, false, true);
  // Without this test a refused removal would be followed by the insertion, and the same scenario
  // would stand in the table twice.
  if (m_table.GetScenarioCount() == before) return;  // the view refused
  m_table.InsertScenario(target, moved);
  scenariosEdited = true;
  UpdateScenarioTabButtons();
}

void CParametricStudyDlg::HideNonOptimal() {
  if (m_mode != modeExternalOptimizer && m_mode != modeVANTOR) return;
  // Through the table, which keeps the flag for the workbook export.
  m_table.ShowParetoOnly(s_hideNonOptimal);
  s_hideNonOptimal = !s_hideNonOptimal;
}

// The name is tested while m_studyNameCheckPending is set, which StartRun clears once a run is let
// through. It must be readable, not empty, free of '@' and '/', and accepted by m_nameCheck when
// one is set.
bool CParametricStudyDlg::CheckStudyName() {
  if (!m_studyNameCheckPending) return true;
  CZNQString name;
  bool differs = false;
  const bool ok = CallMainToolbar(name, differs) == 0 && !name.IsEmpty() &&
                  name.str().find(L'@') == std::wstring::npos &&
                  name.str().find(L'/') == std::wstring::npos && (!m_nameCheck || m_nameCheck(name));
  if (!ok) Ask(ControllerText(kBadStudyName), mboErrorIcon);
  return ok;
}

// Each check tells the user its reason and ends the command. Everything that marks the study as
// started comes after the last check, so a refused start leaves the name editable and still to be
// checked.
void CParametricStudyDlg::StartRun() {
  if (m_hostRefusesRuns) {
    Ask(ControllerText(kRunsRefused), mboErrorIcon);
    return;
  }
  if (!CanStartRun()) {
    Ask(ControllerText(kCannotStartRun), mboErrorIcon);
    return;
  }
  PrepareHostTargets();
  if (m_mode == modeCharacterization && m_table.GetRsmParameters().parameters.empty()) {
    // The rows' values of the component's arms need the response-surface parameters.
    int code = 0;
    PrepareCharacterization(code);
    if (code != 0) return;
  }
  CZNQString report;
  if (Validate(report, true) != 0) {
    if (!report.IsEmpty()) Ask(report, mboOk);
    return;
  }
  if (!CheckStudyName()) return;
  if (m_pool.AllComputersUnreachable()) {
    Ask(ControllerText(kNoComputerReachable), mboErrorIcon);
    return;
  }
  if (studyFolderName.IsEmpty()) {
    std::wstring why;
    m_runner->StudyFolder(why);
  }
  m_studyNameCheckPending = false;
  m_view->SetStudyNameReadOnly();
  NotifyRunStarting();
  // A press during an external optimizer's run does not begin a second one but is handed to the
  // run controller as a finished scenario. CanStartRun lets a running study pass, which is how
  // control gets here.
  if (m_mode == modeExternalOptimizer && IsRunning()) {
    m_runController->OnScenarioDone();
    return;
  }
  PrepareCompareForRun();
  m_runController->Run(m_mode);
}

// A running study passes without further questions. Otherwise a calibration must validate first,
// and then a study bound to the product core needs its document, project and manager in order.
bool CParametricStudyDlg::CanStartRun() {
  if (IsRunning()) return true;
  if (m_mode == modeCalibration) {
    std::wstring problem;
    if (!m_calibration->Validate(problem)) {
      ShowMessage(problem.c_str(), mboErrorIcon);
      return false;
    }
  }
  // A study never bound to a product core has no project to check and runs as it is.
  if (!m_app) return true;
  ActivateHostProject();
  if (!m_hostDocument || !m_hostProject) return false;
  // The project is prepared before the manager is refreshed, and either one failing refuses the
  // run.
  if (!m_hostProject->PrepareRun(0, 0, 0, false, false, false)) return false;
  const auto manager = m_hostDocument->Manager();
  return manager && manager->Refresh() == 0;
}

// One design-table parameter is enough: the project prepares the targets in a single call, so the
// loop ends at the first one found. A study without such parameters is done without attaching the
// host.
long CParametricStudyDlg::PrepareHostTargets() {
  for (const auto& parameter : m_definition.Parameters()) {
    if (!parameter || !parameter->Feature || !parameter->Feature->group ||
        parameter->Feature->group->ContentType != GROUP_DESIGN_TABLE)
      continue;
    AttachHostProject();
    if (!m_hostProject) return study_result::kFailed;
    m_hostProject->PrepareDesignTableTargets();
    return study_result::kDone;
  }
  return study_result::kDone;
}

bool CParametricStudyDlg::CombineParameters() {
  IZNQParametricStudyParamList* list = m_view ? m_view->GetParamList() : nullptr;
  if (!list) return false;
  auto rows = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedParameters(r); });
  if (!rows) return false;
  std::vector<boost::shared_ptr<CParameter>> chosen;
  for (int row : *rows) chosen.push_back(m_definition.GetParameter(row));
  return CombineParameterSet(chosen);
}

// Puts the chosen parameters into one group. The choice must hold at least one ungrouped parameter
// and at most one group, which then takes in the others, and all must have the same number of
// values: counts of 3, 3 and 3 leave one entry in the set, 3 and 4 leave two and are refused. Null
// entries are skipped.
bool CParametricStudyDlg::CombineParameterSet(const std::vector<boost::shared_ptr<CParameter>>& chosen) {
  std::vector<boost::shared_ptr<CComplexParameter>> groups;
  std::vector<boost::shared_ptr<CParameter>> singles;
  std::set<int> counts;
  for (const auto& p : chosen) {
    if (!p) continue;
    auto group = boost::dynamic_pointer_cast<CComplexParameter>(p);
    // A selected member stands for its group, so choosing a group together with its members, or
    // several members of it, still counts as one group.
    if (!group) group = m_definition.FindOwnerGroup(p);
    if (group) {
      if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    } else if (std::find(singles.begin(), singles.end(), p) == singles.end()) {
      singles.push_back(p);
    }
    counts.insert(p->GetValueCount());
  }
  if (singles.empty() || groups.size() > 1 || counts.size() != 1) {
    Ask(ControllerText(kCannotCombine), mboErrorIcon);
    return false;
  }
  // All questions are asked before anything changes, one for each parameter that is not discrete
  // yet. Any answer but yes leaves the definition as it was.
  for (const auto& p : singles)
    if (p->GetVariationKind() != vtDiscrete &&
        Ask(ControllerText(kCombineMakesDiscrete), mboYesNo) != mbrYes)
      return false;
  boost::shared_ptr<CComplexParameter> group = groups.empty() ? CComplexParameter::Create() : groups.front();
  if (groups.empty()) {
    group->ParamPrefix = m_groupCounter++;
    m_definition.AddParameter(group);
    // The group must have arrived as the last parameter; if the list refused it, adding members
    // would put them into a group the study does not hold.
    if (m_definition.GetParameter(m_definition.GetParameterCount() - 1) != group) return false;  // refused
  }
  for (const auto& p : singles) m_definition.AddParameterToGroup(p, group);
  return true;
}

void CParametricStudyDlg::SeparateParameters() {
  IZNQParametricStudyParamList* list = m_view ? m_view->GetParamList() : nullptr;
  if (!list) return;
  auto rows = ReadSelection([&](znq_shared_array<int>& r) { return list->GetSelectedParameters(r); });
  if (!rows) return;
  // The parameters are collected before the first one is ungrouped, because ungrouping can change
  // the rows and the selected numbers would then point elsewhere.
  std::vector<boost::shared_ptr<CParameter>> selected;
  for (int row : *rows)
    if (auto p = m_definition.GetParameter(row)) selected.push_back(p);
  for (const auto& p : selected) m_definition.UngroupParameter(p);
  parametersChanged = true;
}

// Finishes the tab being left, then prepares the new one. m_currentTab is set last, so the test
// for leaving the inputs still sees the old tab.
void CParametricStudyDlg::OnTabActivated(int tab) {
  // Destroyed directly: a tab change does not bring the options flyout back.
  CloseOpenFlyout();
  // Leaving the inputs of a calibration: the calibrated parameter must be among them.
  if (m_mode == modeCalibration && m_currentTab == tabInput && tab != tabInput && m_calibrationSetup)
    m_calibrationSetup->EnsureCalibrationParameter();
  if (tab == tabScenarios) {
    // Edited goals change what the objective weighs: it is made anew when next asked for.
    if (goalsChanged) DropObjectiveAndConstraints();
    ScenarioTabActivated();
    ShowOptionsFlyout(OptionsFlyoutOfMode(m_mode));
  } else if (tab == tabCalibration && m_mode == modeCalibration) {
    // Without a converter the study is first checked against the host, then the units read.
    if (!m_units) {
      CZNQString report;
      Validate(report, false);
      OnUnitsChanged();
    }
    std::wstring message;
    if (!m_calibration->Validate(message))
      ShowMessage(message.c_str(), mboErrorIcon);
    else
      m_calibration->UpdateFlyout(m_view ? m_view->GetCalibrationFlyout() : nullptr, m_units);
  } else if (tab == tabPlots && goalsChanged) {
    SyncGoalColumns();
  }
  SyncSummaryColumns();
  m_currentTab = tab;
}

// Decides on entering the tab whether the rows must be made anew. They stay when the user cancels,
// or when the study matches the table and no values have changed.
void CParametricStudyDlg::ScenarioTabActivated() {
  const int answer = ConfirmScenarioReset(0);
  if (answer == 2) {
    // The rows stay as they are, but from modeDesignOfExperiments on the table still has to learn
    // the changed variations.
    if (m_mode >= modeDesignOfExperiments && parameterValuesChanged) CopyVariationsToTable();
    return;
  }
  if (StudyMatchesTable() && !parameterValuesChanged) return;
  RebuildScenarioTable(0, answer == 1 ? 1 : 0);
  // Follows the rebuild, so a characterization resets the rows just made.
  if (m_mode == modeCharacterization) m_table.ResetScenarios();
}

// On success answer holds the user's choice about the existing rows, which SetStudyMode passes to
// the rebuild. Asking for the current mode or one out of range returns false without a question.
bool CParametricStudyDlg::CanChangeMode(VaristadMode mode, int& answer) {
  if (!m_view) return false;
  if (mode == m_mode || mode < modeWhatIf || mode > modeVANTOR) return false;
  if (!IsRunning()) {
    answer = ConfirmScenarioReset(4);
    if (answer != 2) return true;
  }
  // Refused while a run goes on or when the user cancels: the panel shows the mode that stays.
  m_view->SetStudyType(m_mode);
  return false;
}

// The rows are rebuilt after ChangeStudyMode, as they depend on the parameters and variation kinds
// which that call leaves behind. The buttons follow, since they read the table and the mode.
void CParametricStudyDlg::SetStudyMode(VaristadMode mode) {
  int answer = 0;
  if (!CanChangeMode(mode, answer)) return;
  ChangeStudyMode(mode);
  RebuildScenarioTable(4, answer == 1 ? 1 : 0);
  // The mode decides which selections may be grouped, removed or edited.
  UpdateInputTabButtons();
  UpdateOutputTabButtons();
  UpdateScenarioTabButtons();
  UpdateTabsForMode();
  m_addServices->RefreshAddButtons();
  m_addServices->RefreshAddGoalButton();
  m_addServices->RefreshAddCompareFeatureButton();
  // On the scenario tab the new mode's options flyout replaces the old one's.
  if (m_currentTab == tabScenarios) OnTabActivated(tabScenarios);
  DropObjectiveAndConstraints();
  RefreshRunStatusText();
}

// Takes the host items of kinds 0 to 2. Without a host project the list is empty, so
// ChangeStudyMode then frees no feature from its limits.
std::vector<CZNQString> CParametricStudyDlg::GetCharacterizationItemNames() {
  std::vector<CZNQString> names;
  if (!m_hostProject) return names;
  for (const auto& item : m_hostProject->Items(1, 0))
    if (item && item->GetKind() >= 0 && item->GetKind() <= 2) names.push_back(CZNQString(item->GetName()));
  return names;
}

// Brings the definition into line with the mode. With initCalibration false, as for a loaded
// study, parameters, goals and variations are left alone and just the panel, the limits, the rows
// and the calculation controller follow.
void CParametricStudyDlg::ChangeStudyMode(VaristadMode mode, bool initCalibration) {
  m_mode = mode;
  if (m_view) m_view->SetStudyType(mode);
  CloseOpenFlyout();
  // A loaded study brings its own parameters, variations and goals.
  if (initCalibration) {
    // Parameters the mode does not take go, in list order.
    for (int i = 0; i < m_definition.GetParameterCount();) {
      const auto p = m_definition.GetParameter(i);
      // The index moves on past a parameter that stays; after a removal the next one has slid into
      // the same place and is tested there.
      if (IsParameterAllowed(mode, static_cast<bool>(p), p && p->IsReal())) {
        ++i;
        continue;
      }
      const int before = m_definition.GetParameterCount();
      m_definition.RemoveParameter(i);
      if (m_definition.GetParameterCount() == before) break;  // the list refused
      parametersChanged = true;
    }
  }
  // A characterization sets its arms' quantities beyond the ranges a plain study allows; any
  // other mode starts its rows afresh. A new mode chooses its compared features afresh; a
  // loaded study keeps those of the comparison it restores, which a characterization does not.
  if (mode == modeCharacterization) {
    RefreshCompareSession();
    RemoveAllCompareFeatures();
    m_definition.SetLimitFreeFeatures(GetCharacterizationItemNames());
  } else {
    if (initCalibration) RemoveAllCompareFeatures();
    m_table.ResetScenarios();
    m_definition.ClearLimitFreeFeatures();
  }
  if (initCalibration) {
    // Every parameter takes the mode's own kind of variation, and its row is sent again. One
    // already of that kind keeps its variation: made anew, its range would be lost.
    const int kind = GetDefaultVariationKind(mode);
    for (int i = 0; i < m_definition.GetParameterCount(); ++i) {
      const auto p = m_definition.GetParameter(i);
      if (!p) continue;
      if (p->GetVariationKind() != kind) {
        p->ChangeVariationKind(kind);
        parameterValuesChanged = true;
      }
      m_definition.UpdateParameterRow(i);
    }
    InitCalibration();
  }
  // Made after the parameters have taken the kinds of the new mode.
  CreateCalculationController();
  if (initCalibration) TrimForMode();
  UpdateTabsForMode();
}

void CParametricStudyDlg::TrimForMode() {
  if (m_mode == modeGoalOptimization) {
    // A goal optimisation varies one parameter towards one goal.
    while (m_definition.GetParameterCount() > 1) {
      // Row 1 is removed until one row is left, so the first parameter survives: of three, the
      // second goes and then the third. An unchanged count ends the loop, which would otherwise
      // never finish on a refusal. The goals below follow the same pattern.
      const int before = m_definition.GetParameterCount();
      m_definition.RemoveParameter(1);
      if (m_definition.GetParameterCount() == before) break;
      parametersChanged = true;
    }
    while (m_definition.GetGoalCount() > 1) {
      const int before = m_definition.GetGoalCount();
      m_definition.RemoveGoal(1);
      if (m_definition.GetGoalCount() == before) break;
      goalsChanged = true;
    }
  } else if (m_mode == modeCharacterization && m_definition.GetGoalCount() > 0) {
    // A characterization's outputs are its arms' quantities, not goals: all go at once, when
    // the output list agrees.
    m_definition.ClearGoals();
    // The output list may refuse, so the change is recorded only once the goals are really gone.
    if (m_definition.GetGoalCount() == 0) goalsChanged = true;
  }
}

void CParametricStudyDlg::UpdateTabsForMode() {
  if (!m_view) return;
  StudyContents contents;
  contents.hasParameter = m_definition.GetParameterCount() > 0;
  contents.hasGoal = m_definition.GetGoalCount() > 0;
  contents.hasTargetGoal = static_cast<bool>(m_definition.GetTargetGoal());
  // The arms check asks the host, so only the mode that needs it pays for it.
  if (m_mode == modeCharacterization && contents.hasParameter) {
    CZNQString why;
    contents.characterizationPasses = GetCharacterizationStatus(why);
  }
  const TabsOfMode tabs = TabsForMode(m_mode, contents);
  m_view->EnableTab(tabScenarios, tabs.scenarios);
  m_view->UpdateTabs(tabs.criteria, tabs.output);
}

// Collects the table's state and leaves the choice of buttons to ScenarioTabButtons and
// RunStateButtons.
void CParametricStudyDlg::UpdateScenarioTabButtons() {
  if (!m_view) return;
  ScenarioSelection selection;
  selection.rowCount = m_table.GetScenarioCount();
  selection.running = IsRunning();
  // A fitted surface the table keeps can be shown in any mode.
  selection.hasResponseSurfaceDescriptions = !m_table.GetResponseSurface().errors.empty();
  if (varistad::IZNQParametricStudyScenarioTable* view = m_view->GetScenarioTable()) {
    std::vector<int> rows;
    // A failed read leaves the selection empty, and likewise the kind below at its initial value,
    // so the buttons are set as for no selection.
    if (view->GetSelectedScenarios(rows) == 0) selection.rows.assign(rows.begin(), rows.end());
    varistad::ScenarioSelectionKind kind = varistad::selectionNone;
    if (view->GetSelectionKind(kind) == 0) selection.kind = kind;
  }
  for (const auto& [button, enabled] : ScenarioTabButtons(m_mode, selection))
    m_view->SetButtonState(button, enabled);
  // Applied second, so for a button in both lists the run state has the last word.
  for (const auto& [button, enabled] : RunStateButtons(selection.running))
    m_view->SetButtonState(button, enabled);
}
