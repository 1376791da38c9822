// Scenario edits from the panel's table: cell values (parsed before anything is reset, so a
// refused text loses nothing), run options and their kept defaults, removing rows, and
// removing parameter or goal columns.
#include "study/controller/controller_strings.h"
#include "study/controller/parametric_study_dlg.h"

using namespace controller_strings;

namespace {

// Turns a view's return code and the buffer it filled into one value: nothing when the code is not
// 0, otherwise the indexes, possibly none. The callers fill the buffer in the first argument and
// pass it as the second; taking it by reference makes the order in which the arguments are
// evaluated irrelevant.
std::optional<std::vector<int>> Selection(long rc, const std::vector<int>& rows) {
  if (rc != 0) return std::nullopt;
  return std::vector<int>(rows.begin(), rows.end());
}

}  // namespace

void CParametricStudyDlg::SetScenarioRunOptions(int row, StudyRunOptions& options, bool keepAsDefaults) {
  if (ScenarioPtr s = m_table.GetScenario(row)) {
    s->SetRunOptions(options);
    if (keepAsDefaults) {
      WriteRunOptionDefault(L"PS_CloseMonitorDef", options.CloseMonitor);
      WriteRunOptionDefault(L"PS_SaveProjectDef", options.SaveProject);
    }
  }
  m_table.NotifyScenarioEdited(row);
  scenariosEdited = true;
  // The defaults are kept in two places: the computer choice and the CPU limit in
  // m_defaultRunOptions, the other three in the study's own options. GetNewScenarioRunOptions
  // joins them again, so an option moved from one side to the other must be moved there too.
  if (keepAsDefaults) {
    m_defaultsStored = true;
    m_defaultRunOptions.UseComputer = options.UseComputer;
    m_defaultRunOptions.Computer = options.Computer;
    m_defaultRunOptions.CPULimit = options.CPULimit;
    m_studyOptions.RunOptions.TakePreviousResults = options.TakePreviousResults;
    m_studyOptions.RunOptions.SaveProject = options.SaveProject;
    m_studyOptions.RunOptions.CloseMonitor = options.CloseMonitor;
  }
}

StudyRunOptions CParametricStudyDlg::GetNewScenarioRunOptions() {
  StudyRunOptions options = m_studyOptions.RunOptions;
  // Until defaults have been kept once, m_defaultRunOptions holds nothing this class stored from a
  // scenario, so the study's options are used whole.
  if (m_defaultsStored) {
    options.UseComputer = m_defaultRunOptions.UseComputer;
    options.Computer = m_defaultRunOptions.Computer;
    options.CPULimit = m_defaultRunOptions.CPULimit;
  }
  return options;
}

// The order is parse, ask, reset, assign: the user is asked about losing results only for a text
// that was accepted, and a "no" leaves the row as it was. True means the cell took the new value.
bool CParametricStudyDlg::SetScenarioValue(int row, int column, const wchar_t* text) {
  ScenarioPtr s = m_table.GetScenario(row);
  if (!s) return false;
  auto value = s->GetParameterValue(column);
  if (!value) return false;
  // The text is tried on a copy first: a refused text shows the hint and changes nothing,
  // and a solved scenario keeps its results.
  auto trial = value->Clone();
  CZNQString input(text ? text : L"");
  if (!trial || !trial->SetFromText(input)) {
    const CZNQString hint = (trial ? trial : value)->GetHintText();
    if (!hint.IsEmpty()) Ask(hint, mboErrorIcon);
    return false;
  }
  if (s->HasResults()) {
    // The test relies on the order of the mode enumerators: each mode from modeDesignOfExperiments
    // to modeCalibration gets the experiment wording.
    const bool experiments = m_mode >= modeDesignOfExperiments && m_mode <= modeCalibration;
    if (Ask(ControllerText(experiments ? kValueOfSolvedExperiment : kValueOfSolvedRow), mboYesNo) != mbrYes)
      return false;
  }
  bool changed = false;
  s->Reset(changed);
  if (changed) {
    s->SetModified(true);
    m_table.UpdateScenarioRow(row);
  }
  if (!value->Assign(*trial)) return false;
  m_table.UpdateScenarioRow(row);
  m_table.NotifyScenarioEdited(row);
  scenariosEdited = true;
  return true;
}

// The same trial on a copy as in SetScenarioValue, but without a message box or any change to the
// cell. The hint goes to error only for a refused text; a missing scenario or value answers false
// and leaves error as the caller passed it.
bool CParametricStudyDlg::CheckScenarioValue(int row, int column, const wchar_t* text, CZNQString& error) {
  ScenarioPtr s = m_table.GetScenario(row);
  if (!s) return false;
  auto value = s->GetParameterValue(column);
  if (!value) return false;
  auto trial = value->Clone();
  CZNQString input(text ? text : L"");
  if (trial && trial->SetFromText(input)) return true;
  error = (trial ? trial : value)->GetHintText();
  return false;
}

void CParametricStudyDlg::GetScenarioValueFlag(int row, int column, bool& fixedList,
                                               znq_shared_array<CZNQString>& choices) {
  // Set before the lookups, so a missing row or value reads as "no fixed list"; choices is then
  // left untouched.
  fixedList = false;
  ScenarioPtr s = m_table.GetScenario(row);
  if (!s) return;
  if (auto value = s->GetParameterValue(column)) value->GetChoices(fixedList, choices);
}

void CParametricStudyDlg::OnRemoveScenarios() {
  varistad::IZNQParametricStudyScenarioTable* view = m_view ? m_view->GetScenarioTable() : nullptr;
  if (!view) return;
  std::vector<int> buffer;
  auto rows = Selection(view->GetSelectedScenarios(buffer), buffer);
  if (!rows) return;
  varistad::TableUpdateScope update(view);
  EnsureFolderBackups();
  bool metActive = false;
  const std::size_t n = rows->size();
  // Each pass removes at most one row and then reads the selection again, since a removal shifts
  // the rows behind it and makes the old indexes stale. The first selection's size bounds the
  // passes. With rows 2 and 4 selected and 2 active, the first pass skips 2 and removes 4, the
  // second finds only 2 and removes nothing.
  for (std::size_t k = 0; k < n && rows; ++k) {
    for (int r : *rows) {
      ScenarioPtr s = m_table.GetScenario(r);
      if (!s) continue;
      if (s->IsActive()) {
        metActive = true;
        continue;
      }
      m_table.RemoveScenario(r, true);
      scenariosEdited = true;
      break;
    }
    buffer.clear();
    rows = Selection(view->GetSelectedScenarios(buffer), buffer);
  }
  // Told once after the loop, because an active row that stays selected is met again in each pass.
  if (metActive) {
    const bool experiments = m_mode >= modeDesignOfExperiments && m_mode <= modeCalibration;
    Ask(ControllerText(experiments ? kRemoveActiveExperiments : kRemoveActiveRows), mboErrorIcon);
  }
  if (m_mode == modeCharacterization && m_table.GetScenarioCount() == 0) m_table.ResetScenarios();
  UpdateScenarioTabButtons();
}

void CParametricStudyDlg::OnRemoveParameterColumns() {
  varistad::IZNQParametricStudyScenarioTable* view = m_view ? m_view->GetScenarioTable() : nullptr;
  if (!view) return;
  std::vector<int> buffer;
  auto columns = Selection(view->GetSelectedParameters(buffer), buffer);
  if (!columns || columns->empty()) return;
  const int answer = ConfirmScenarioReset(2);
  if (answer == 2) return;
  // The columns are turned into parameter pointers before anything is removed; the indexes belong
  // to the table as it was shown.
  std::vector<boost::shared_ptr<CParameter>> parameters;
  for (int c : *columns)
    if (auto p = m_table.GetParameter(c)) parameters.push_back(p);
  for (const auto& p : parameters) {
    // The index is looked up anew for each parameter, as every removal can move those behind it.
    unsigned index = 0;
    if (m_definition.FindParameter(p, index)) m_definition.RemoveParameter(static_cast<int>(index));
  }
  RebuildScenarioTable(2, answer == 1 ? 1 : 0);
  UpdateTabsForMode();
}

void CParametricStudyDlg::OnRemoveGoalColumns() {
  varistad::IZNQParametricStudyScenarioTable* view = m_view ? m_view->GetScenarioTable() : nullptr;
  if (!view) return;
  std::vector<int> buffer;
  auto columns = Selection(view->GetSelectedGoals(buffer), buffer);
  if (!columns || columns->empty()) return;
  const int answer = ConfirmScenarioReset(3);
  // Answer 2 gives up the removal. In modeVANTOR the goal columns and the compare content are
  // still brought back in line with the unchanged definition.
  if (answer == 2) {
    if (m_mode == modeVANTOR) {
      SyncGoalColumns();
      UpdateCompareContent();
    }
    return;
  }
  std::vector<boost::shared_ptr<CGoal>> goals;
  for (int c : *columns)
    if (auto g = m_table.GetGoal(c)) goals.push_back(g);
  for (const auto& g : goals) {
    unsigned index = 0;
    if (m_definition.FindGoal(g, index)) m_definition.RemoveGoal(static_cast<int>(index));
  }
  // From modeDesignOfExperiments on, the scenarios themselves stay and only the goal columns
  // follow the definition; the earlier modes rebuild the table, with answer 1 passed on as the
  // flag.
  if (m_mode >= modeDesignOfExperiments) {
    SyncGoalColumns();
    UpdateCompareContent();
    scenariosEdited = parametersChanged = parameterValuesChanged = false;
    UpdateScenarioTabButtons();
  } else {
    RebuildScenarioTable(3, answer == 1 ? 1 : 0);
  }
  UpdateTabsForMode();
}
