// The controller's side of the compare session: made from the host project's factory, given
// the study folder, restored from it after a load, and kept in step with the scenario rows.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <cstdint>
#include <cwchar>
#include <unordered_map>

#include "study/controller/controller_strings.h"
#include "study/controller/parametric_study_dlg.h"
#include "platform/core/comparer.h"
#include "platform/host/grid_data.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "study/controller/study_folder.h"
#include "study/controller/study_runner.h"
#include "study/run/project_files.h"

namespace {

// The background of every cell of the parameter grid: red 222, green 239, blue 239 from the
// lowest byte up.
constexpr std::uint32_t kGridCellColour = 222u | 239u << 8 | 239u << 16;

// The label word of a row of the comparer's project list: a Pareto point's in any mode, else
// an experiment's in the design, characterization and calibration modes, a scenario's in the
// others.
CZNQString RowLabelWord(const CScenario& scenario, VaristadMode mode) {
  using namespace controller_strings;
  if (scenario.paretoPoint != -1) return ControllerTextOr(kParetoPointLabel, L"Pareto point");
  if (mode == modeDesignOfExperiments || mode == modeCharacterization || mode == modeCalibration)
    return ControllerTextOr(kExperimentLabelId, L"Experiment");
  return ControllerTextOr(kScenarioLabelId, L"Scenario");
}

// The bare name of the first project file with this extension; `fallback` without one.
std::wstring ResultFileName(const boost::shared_ptr<CProjectFiles>& files, const wchar_t* extension,
                            const wchar_t* fallback) {
  if (!files) return fallback;
  // Files are tried from file1 to file6, so the earlier one wins when two share the extension. The
  // extension is compared as spelled, including its case.
  for (const std::wstring* name :
       {&files->file1, &files->file2, &files->file3, &files->file4, &files->file5, &files->file6}) {
    const std::filesystem::path path = platform::PathFromWide(*name);
    if (!name->empty() && path.extension() == platform::PathFromWide(extension)) return platform::WidePath(path.filename());
  }
  return fallback;
}

}  // namespace

// Walks from the host project through its panel data to the compare factory and returns null at
// the first link that is absent, so callers must test the result. Nothing is stored here:
// GetCompareSession keeps the lasting session, while the callers that pass true use theirs as a
// short-lived picture of the host's current state and let it go on return.
boost::shared_ptr<IZNQCompareSession> CParametricStudyDlg::CreateCompareSession(bool fresh) {
  if (!m_app) return {};
  const auto project = m_hostProject;
  if (!project) return {};
  const auto panel = project->GetPanelData();
  if (!panel) return {};
  const auto factory = panel->GetCompareFactory();
  if (!factory) return {};
  return MakeHostCompareSession(factory, fresh);
}

// Creates the session on first use and hands out the same one afterwards. The host project is
// attached and tested before the kept session is returned, so a session made earlier is withheld
// while there is no host project. A failed attempt leaves the member null, and the next call tries
// again.
boost::shared_ptr<IZNQCompareSession> CParametricStudyDlg::GetCompareSession() {
  AttachHostProject();
  if (!m_app || !m_hostProject) return {};
  if (m_compareSession) return m_compareSession;
  const auto panel = m_hostProject->GetPanelData();
  if (!panel || !panel->GetCompareFactory()) return {};
  // The member has to be set before UpdateCompareContent, which returns at once when it is null.
  m_compareSession = CreateCompareSession(false);
  if (!m_compareSession) return {};
  ConnectCompareSignals();
  UpdateCompareContent();
  return m_compareSession;
}

// Brings the kept session up to date in place instead of replacing it, so pointers to it held
// elsewhere stay valid. Without a session or a fresh one to compare with, nothing changes, and the
// existing missing marks stay too.
void CParametricStudyDlg::RefreshCompareSession() {
  if (!m_compareSession) return;
  const auto fresh = CreateCompareSession(true);
  if (!fresh) return;
  m_compareSession->RefreshFrom(*fresh);
  // The marks are cleared before the rows are rebuilt, because UpdateCompareFeatureRows reads
  // IsMissing for each row it lists.
  for (const auto& feature : CompareFeatureWalk()) feature->SetMissing(false);
  UpdateCompareContent();
  UpdateCompareFeatureRows();
}

// Looks up each included feature by identity in a fresh session and marks those it does not find.
// Both outputs only accumulate: changed is set to true but never reset, and names are appended, so
// the caller initialises them. Marks are only set here; RefreshCompareSession is what clears them.
void CParametricStudyDlg::CollectMissingCompareFeatures(bool& changed, std::vector<CZNQString>& names) {
  if (!m_compareSession) return;
  const auto fresh = CreateCompareSession(true);
  if (!fresh) return;
  // Kept apart from changed, which may already be true on entry and so cannot tell whether this
  // call marked something.
  bool marked = false;
  for (const auto& feature : CompareFeatureWalk()) {
    const std::wstring identity = feature->GetIdentity();
    const bool included = feature->IsIncluded();
    if (!fresh->FindFeature(identity) && included) {
      feature->SetMissing(true);
      changed = true;
      marked = true;
      names.emplace_back(feature->GetDisplayName());
    }
  }
  if (marked) UpdateCompareFeatureRows();
}

// Gathers features by ascending kind, 1 to 12 and then 14 to 20, dropping null entries. Kind 13,
// the goals, is left out because UpdateGoalsFeature alone decides on it from the number of goals.
// The result is empty without a session, so callers can loop over it unchecked.
std::vector<boost::shared_ptr<IZNQCompareFeature>> CParametricStudyDlg::CompareFeatureWalk() {
  std::vector<boost::shared_ptr<IZNQCompareFeature>> features;
  if (!m_compareSession) return features;
  for (int kind = IZNQCompareSession::kFirstKind; kind <= IZNQCompareSession::kLastKind; ++kind) {
    if (kind == IZNQCompareSession::kGoalsFeature) continue;
    for (const auto& feature : m_compareSession->GetFeatures(kind))
      if (feature) features.push_back(feature);
  }
  return features;
}

// Returns true only when a stored state was loaded. It does not create a session, so
// GetCompareSession must have succeeded earlier.
bool CParametricStudyDlg::RestoreCompareSession() {
  if (!m_compareSession || studyFolderName.IsEmpty()) return false;
  std::wstring why;
  const auto folder = m_runner->StudyFolder(why);
  if (!folder) return false;
  // Load reads from the session's folder, so the folder is set first. It stays set even if the
  // load then fails.
  m_compareSession->SetFolder(folder->wstring());
  if (m_compareSession->Load(0, true, 0) != 0) return false;
  // The current scenarios, parameters and goals are sent again on top of the loaded state, and
  // then the feature rows are rebuilt from what the load included.
  UpdateCompareContent();
  UpdateCompareFeatureRows();
  return true;
}

// Pushes the study's current state into the session: projects first, then the parameter grid, then
// the goal names. Each is rebuilt in full, so the call can be repeated after any change. The view
// is updated last and is optional; without one the session is still brought up to date.
void CParametricStudyDlg::UpdateCompareContent() {
  if (!m_compareSession) return;
  // One group of the host configuration's projects, on the host document's path.
  CompareProjectList list{m_hostCore.DocumentPath(), m_hostCore.ConfigurationName(), {}};
  std::vector<CompareProject>& projects = list.projects;
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) {
    const ScenarioPtr scenario = m_table.GetScenario(i);
    if (!scenario) continue;
    wchar_t label[512];
    // The number is the table row plus one, not a count of listed projects. With rows 0 and 2
    // filled and row 1 null, the labels end in 1 and 3.
    std::swprintf(label, 512, L"%ls %d", RowLabelWord(*scenario, m_mode).c_str(), i + 1);
    projects.push_back({scenario->GetId().str(), label,
                        ResultFileName(scenario->projectFiles, L".fld", L"unknown.fld"),
                        ResultFileName(scenario->projectFiles, L".cpt", L"unknown.cpt")});
  }
  m_compareSession->SetProjectList(list);
  // Runs after SetProjectList because it looks up each feature's entry by the identities just
  // listed.
  SetCompareParameterGrid(projects);
  std::vector<std::wstring> goals;
  for (const auto& goal : m_definition.Goals())
    if (goal) goals.push_back(goal->GetName().str());
  m_compareSession->SetGoalNames(goals);
  if (!m_view) return;
  InitCompareProjectsTree();
  IZNQParametricStudyCompareTab* tabs = m_view->GetCompareTabs();
  if (IZNQParametricStudyCompareDefinition* frame = tabs ? tabs->GetFrame() : nullptr) {
    frame->Refresh();
    frame->ScheduleUpdate();
  }
}

// The parameters by scenario as a grid of the product controls: a header row naming the
// parameter columns, then a row per scenario under its label with a cell per value it has.
// Each feature's entry of a scenario takes the row's label, state 1 and one line per parameter
// value as its description.
void CParametricStudyDlg::SetCompareParameterGrid(const std::vector<CompareProject>& projects) {
  const auto grid = znq_controls::CreateGridData(L"");
  if (!grid) return;
  if (const auto header = grid->NewRow(L"")) {
    grid->AddRow(header);
    for (int c = 0; c < m_table.GetParameterCount(); ++c) {
      const auto parameter = m_table.GetParameter(c);
      const auto cell = parameter ? grid->NewCell() : nullptr;
      if (!cell) continue;
      cell->SetText(parameter->GetDisplayName().str());
      cell->SetColor(&kGridCellColour);
      if (parameter->IsNumeric()) {
        cell->SetUnitsKind(parameter->GetUnitsType());
        cell->SetNumeric(1);
      }
      header->AddCell(cell);
    }
  }
  // The project list was built by the same walk, skipping null scenarios, so this index advances
  // only for scenarios that exist. If row 1 is null, row 2 pairs with projects[1]. Both loops must
  // keep the same skip rule, or labels and identities would go to the wrong scenario.
  std::size_t next = 0;
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) {
    const ScenarioPtr scenario = m_table.GetScenario(i);
    if (!scenario || next >= projects.size()) continue;
    const CompareProject& project = projects[next++];
    const auto row = grid->NewRow(project.label);
    if (row) grid->AddRow(row);
    // Built even when the grid gave no row, since the feature entries below need it regardless. A
    // scenario with a numeric Length of 10 in mm and a text Material of Steel gives the lines
    // "Length = 10 mm" and "Material = Steel".
    std::wstring description;
    for (int c = 0; c < m_table.GetParameterCount(); ++c) {
      const auto parameter = m_table.GetParameter(c);
      const auto value = parameter ? scenario->GetParameterValue(c) : nullptr;
      if (!value) continue;
      const std::wstring text = value->GetText(false).str();
      // Null for a value that is not numeric; such a value goes into its cell as text and gets no
      // units in the description.
      const auto number = boost::dynamic_pointer_cast<CNumericParamValue>(value);
      if (const auto cell = row ? grid->NewCell() : nullptr) {
        cell->SetColor(&kGridCellColour);
        if (number) {
          cell->SetNumber(number->GetDouble());
          cell->SetUnitsKind(parameter->GetUnitsType());
        } else {
          cell->SetText(text);
        }
        row->AddCell(cell);
      }
      std::wstring units;
      CZNQString unitsText;
      if (number && m_units && m_units->UnitsText(parameter->GetUnitsType(), unitsText) == 0)
        units = unitsText.str();
      if (!description.empty()) description += L"\n";
      description += parameter->GetDisplayName().str() + L" = " + text + L" " + units;
    }
    for (const auto& feature : m_compareSession->GetAllFeatures()) {
      const auto entry = feature ? feature->GetProjectEntry(project.identity) : nullptr;
      if (const auto item = entry ? entry->GetItem() : nullptr) {
        item->SetCaption(project.label);
        item->SetState(1);
        item->SetDescription(description);
      }
    }
  }
  m_compareSession->SetParameterGrid(grid);
}

// Inverts the table from values per scenario to scenarios per value. The maps find an existing
// parameter or value quickly, while the order vectors keep first appearance, which an unordered
// map would lose. For scenarios A, B and C with 10, 20 and 10, the parameter gets value 10 with A
// and C, then value 20 with B. A parameter that no scenario has a value for does not appear.
ComparePSDefinition CParametricStudyDlg::BuildCompareProjectsTree() {
  struct Value {
    std::wstring text;
    std::vector<std::wstring> scenarios;
  };
  struct Parameter {
    std::wstring name, nameWithUnits;
    std::unordered_map<std::wstring, Value> values;
    std::vector<std::wstring> order;
  };
  std::unordered_map<std::wstring, Parameter> parameters;
  std::vector<std::wstring> order;
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) {
    const ScenarioPtr scenario = m_table.GetScenario(i);
    if (!scenario) continue;
    for (int c = 0; c < m_table.GetParameterCount(); ++c) {
      const auto parameter = m_table.GetParameter(c);
      const auto value = parameter ? scenario->GetParameterValue(c) : nullptr;
      if (!value) continue;
      // The name with units is the key, so two parameters with the same name but different units
      // stay separate.
      const std::wstring key = parameter->GetNameWithUnits().str();
      // Values are grouped by their displayed text, so two numbers that print alike share one
      // entry.
      const std::wstring text = value->GetText(false).str();
      auto [entry, fresh] = parameters.try_emplace(key);
      if (fresh) {
        entry->second.name = parameter->Name.str();
        entry->second.nameWithUnits = key;
        order.push_back(key);
      }
      auto [valueEntry, freshValue] = entry->second.values.try_emplace(text);
      if (freshValue) {
        valueEntry->second.text = text;
        entry->second.order.push_back(text);
      }
      valueEntry->second.scenarios.push_back(scenario->GetId().str());
    }
  }
  ComparePSDefinition tree;
  tree.reserve(order.size());
  for (const std::wstring& key : order) {
    Parameter& p = parameters[key];
    ZNQ_ComparePS_Parameter record;
    record.row = -1;
    record.name = p.name;
    record.displayName = p.nameWithUnits;
    for (const std::wstring& text : p.order) {
      Value& v = p.values[text];
      // The scenario list can be moved out because each text occurs once in the order vector. The
      // entry starts selected, with -1 as its row.
      record.values.push_back({-1, true, v.text, std::move(v.scenarios)});
    }
    tree.push_back(std::move(record));
  }
  return tree;
}

void CParametricStudyDlg::InitCompareProjectsTree() {
  if (!m_compareSession || !m_view) return;
  IZNQParametricStudyCompareTab* tabs = m_view->GetCompareTabs();
  IZNQParametricStudyCompareDefinition* frame = tabs ? tabs->GetFrame() : nullptr;
  if (!frame) return;
  frame->SetDefinition(BuildCompareProjectsTree());
}

// Rebuilds the goal list's compare rows from the included features, showing a missing one as not
// present, and selects the last row. The comparison runs afterwards even if no row was added, so
// the panel also follows a list that became empty.
void CParametricStudyDlg::UpdateCompareFeatureRows() {
  if (!m_compareSession || !m_view) return;
  if (IZNQParametricStudyGoalList* list = m_view->GetGoalList()) {
    list->RemoveAllProjectGoals();
    znq_shared_array<VaristadCompareFeature> rows;
    for (const auto& feature : CompareFeatureWalk())
      if (feature->IsIncluded()) rows.push_back({CZNQString(feature->GetDisplayName()), !feature->IsMissing()});
    if (!rows.empty() && list->AddProjectGoals(rows) == 0)
      list->SelectProjectGoals(znq_shared_array<CZNQString>{rows.back().name});
  }
  RunCompare();
}

void CParametricStudyDlg::RunCompare() {
  IZNQParametricStudyCompareTab* tabs = m_view ? m_view->GetCompareTabs() : nullptr;
  if (IZNQParametricStudyCompareDefinition* frame = tabs ? tabs->GetFrame() : nullptr) frame->Compare();
}

// Includes the goals feature exactly when the study has goals. The state is read back after
// setting it, and the comparison runs only if it really changed, which avoids a needless run on
// each goal edit.
void CParametricStudyDlg::UpdateGoalsFeature() {
  if (!m_compareSession) return;
  const auto goals = m_compareSession->GetFeatures(IZNQCompareSession::kGoalsFeature);
  if (goals.empty() || !goals.front()) return;
  const auto& feature = goals.front();
  const bool before = feature->IsIncluded();
  feature->SetIncluded(m_definition.GetGoalCount() > 0);
  const bool after = feature->IsIncluded();
  if (before != after && m_view) RunCompare();
}

// Features are taken out of the comparison but stay in the session, so they can be included again.
// Matching is by display name, so features that share a name go together. With all set, names is
// ignored and the list is given every name from the walk.
void CParametricStudyDlg::RemoveCompareFeatures(bool all, const znq_shared_array<CZNQString>& names) {
  if (!m_compareSession) return;
  znq_shared_array<CZNQString> removed;
  std::optional<CZNQString> select;
  for (const auto& feature : CompareFeatureWalk()) {
    const CZNQString name(feature->GetDisplayName());
    if (all) {
      removed.push_back(name);
      feature->SetIncluded(false);
    } else if (std::find(names.begin(), names.end(), name) != names.end()) {
      feature->SetIncluded(false);
    } else if (feature->IsIncluded()) {
      select = name;  // the last one that stays
    }
  }
  if (!m_view) return;
  if (IZNQParametricStudyGoalList* list = m_view->GetGoalList()) {
    list->RemoveProjectGoals(all ? removed : names);
    if (select) list->SelectProjectGoals(znq_shared_array<CZNQString>{*select});
  }
  RunCompare();
}

void CParametricStudyDlg::SetCompareFolder() {
  if (!m_compareSession) return;
  std::wstring why;
  const auto folder = m_runner->StudyFolder(why);
  if (!folder) return;
  m_compareSession->SetFolder(folder->wstring());
  // Save writes into the session's folder, so it must follow SetFolder.
  m_compareSession->Save(0);
}

// Readies the session before a run: creates it if needed, renews the identities of the rows
// concerned, refreshes it and stores it in the study folder. Identities are cleared even when no
// session can be made.
void CParametricStudyDlg::PrepareCompareForRun() {
  if (!m_compareSession) GetCompareSession();
  for (int r = 0; r < m_table.GetScenarioCount(); ++r)
    if (const ScenarioPtr scenario = m_table.GetScenario(r); scenario && (scenario->MustCalculate() || scenario->IsActive()))
      scenario->SetId(CZNQString());
  // Must come after the identities are cleared, because the refresh rebuilds the project list from
  // them.
  RefreshCompareSession();
  if (!m_compareSession) return;
  std::wstring why;
  if (const auto folder = m_runner->StudyFolder(why)) {
    m_compareSession->SetFolder(folder->wstring());
    m_compareSession->Save(0);
  }
}

// A null identity drops what is held of every scenario. No session is created just to forget
// something.
void CParametricStudyDlg::ForgetCompareScenario(const wchar_t* identity) {
  if (m_compareSession) m_compareSession->Forget(identity);
}

// Performs three complete runs in a row and returns only when the last has ended. The result says
// that the runs were carried out, not that each scenario succeeded; failure is reported only when
// there is no session.
long CParametricStudyDlg::RunCompareCommand() {
  const auto session = GetCompareSession();
  if (!session) return study_result::kFailed;
  // Only the surface plots take part in the batch comparison.
  constexpr int kSurfacePlots = 4;
  session->SetCompareFlag(false);
  for (const auto& feature : session->GetAllFeatures())
    if (feature) feature->SetIncluded(feature->GetKind() == kSurfacePlots);
  // Once without comparing, then twice with it: every row calculated afresh each time.
  const auto runOnce = [&] {
    OnButton(btnRun);
    // The run goes on after OnButton returns, so the main executor is pumped here until it stops.
    // The limit of 24 * 365 = 8760 hours only keeps the wait from being endless.
    platform::runtime::Executor::Main().pump_until([this] { return !IsRunning(); }, std::chrono::hours(24 * 365));
  };
  // Without this, rows calculated by the previous run would keep their status and the next run
  // would not start from uncalculated rows.
  const auto resetRows = [&] {
    for (int r = 0; r < m_table.GetScenarioCount(); ++r)
      if (const auto s = m_table.GetScenario(r)) s->SetStatus(kNotCalculated);
  };
  resetRows();
  runOnce();
  for (int pass = 0; pass < 2; ++pass) {
    resetRows();
    session->SetCompareFlag(true);
    runOnce();
  }
  return study_result::kDone;
}
