// The whole study as a settings tree and back: the tree the study saver fills from the
// controller's state, and a loaded tree applied to the controller. A tree is read in full
// first; the current study is changed only once the loaded one has been read, and the folders
// of scenarios the loaded study refers to are kept when the old table goes.
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "study/controller/controller_strings.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_settings_file.h"
#include "study/model/material.h"
#include "study/rsm/rsm_store.h"
#include "study/rsm/zor_optimization.h"
#include "study/run/study_file.h"

using namespace controller_strings;

namespace {
bool HoldsEntries(const CZNQProjectSettings& node) {
  return !node.m_values.empty() || !node.m_arrays.empty() || !node.m_children.empty();
}
}  // namespace

bool CParametricStudyDlg::BuildSettingsTree(CZNQProjectSettings& root, std::vector<std::wstring>& failures) {
  StudyContent content;
  content.studyMode = m_mode;
  content.maxSolvers = m_maxSolvers;
  content.studyParameters = m_definition.Parameters();
  content.studyGoals = m_definition.Goals();
  content.criteria = m_definition.GetTargetGoal();
  content.table = &m_table;
  content.pool = &m_pool;
  if (m_mode == modeGoalOptimization || m_mode == modeExternalOptimizer || m_mode == modeVANTOR)
    content.options = m_studyOptions;
  content.folderName = studyFolderName.str();
  content.originalConfigurationName = originalConfigurationName.str();
  // The plot axes save their parameters and goals with the study's own entities, at the root.
  if (m_mode == modeVANTOR)
    content.saveExtras = [this](CStudySaver& saver, CZNQProjectSettings& tree) {
      m_vantorPlots->SaveDependencyAxes(saver, tree);
    };
  if (!SaveStudy(content, root, failures)) return false;
  // What the study keeps beside its entities: the objective record when there is one, and the
  // calibration's measurement in calibration studies.
  // Filled in place: the globals node is not copied out of the tree and back.
  const auto list = root.m_children.find(CZNQString(L"Globals"));
  if (list == root.m_children.end() || list->second.empty()) {
    failures.push_back(L"the study's globals");
    return false;
  }
  CZNQProjectSettings& globals = list->second.front();
  if (m_objective) {
    CZNQProjectSettings objective;
    SaveObjectiveAndConstraints(objective, *m_objective);
    globals.SetChildAt(L"ObjectiveAndConstraints", std::move(objective), 0);
  }
  if (m_mode == modeCalibration)
    globals.SetChildAt(L"Calibration",
                       m_calibration->SaveCalibrationSettings(
                           m_view ? m_view->GetCalibrationFlyout() : nullptr, HostFolder()),
                       0);
  return true;
}

bool CParametricStudyDlg::WriteSettingsFile(znq_shared_array<char>& bytes) {
  CZNQProjectSettings root;
  std::vector<std::wstring> failures;
  // A study that could not be saved whole is not reported as saved.
  return BuildSettingsTree(root, failures) && WriteSettingsBytes(root, bytes);
}

bool CParametricStudyDlg::ReadSettingsFile(const znq_shared_array<char>& bytes) {
  CZNQProjectSettings root;
  std::wstring why;
  return ReadSettingsBytes(bytes, root, why) && ApplySettingsTree(root, why);
}

long CParametricStudyDlg::SaveSettings(znq_shared_array<char>& bytes) {
  if (!WriteSettingsFile(bytes)) return study_result::kFailed;
  // The saved study no longer refers to removed scenarios: their removal is committed.
  if (m_backups) m_backups->DiscardBackups();
  return study_result::kDone;
}

long CParametricStudyDlg::LoadSettings(const znq_shared_array<char>& bytes) {
  if (IsRunning()) return study_result::kFailed;
  return ReadSettingsFile(bytes) ? study_result::kDone : study_result::kFailed;
}

bool CParametricStudyDlg::SaveSettingsToFile(const std::wstring& path, std::wstring& why) {
  CZNQProjectSettings root;
  std::vector<std::wstring> failures;
  if (!BuildSettingsTree(root, failures)) {
    why = L"part of the study could not be saved";
    for (const auto& f : failures) why += L"; " + f;
    return false;
  }
  if (!WriteSettingsTreeFile(root, platform::PathFromWide(path), why)) return false;
  if (m_backups) m_backups->DiscardBackups();
  return true;
}

bool CParametricStudyDlg::LoadStudyFile(const std::wstring& path, std::wstring& why) {
  if (IsRunning()) {
    why = L"a run is going on";
    return false;
  }
  CZNQProjectSettings root;
  if (!ReadSettingsTreeFile(root, platform::PathFromWide(path), why)) return false;
  if (!ApplySettingsTree(root, why)) return false;
  settingsFilePath = path;
  return true;
}

bool CParametricStudyDlg::OpenStudyFile(const std::wstring& path) {
  if (IsRunning()) return false;
  std::wstring why;
  if (LoadStudyFile(path, why)) return true;
  Ask(CZNQString(ControllerText(kStudyFileNotLoaded).str() + L"\n" + why), mboErrorIcon);
  return false;
}

bool CParametricStudyDlg::ApplySettingsTree(const CZNQProjectSettings& root, std::wstring& why) {
  // Read everything first; nothing of the current study changes on a refusal. Material
  // parameters find their materials in the host's database, imported on first need.
  boost::shared_ptr<CMaterialGroup> loadedMaterials;
  CStudyLoader loader(
      [this, &loadedMaterials](boost::shared_ptr<CMaterialGroup>& database, long kind) {
        if (!m_app) return;  // no product core: stored names stand in
        PrepareHostData();
        if (!m_hostReader->ImportMaterialsAndParameters(database, static_cast<int>(kind)))
          platform::WriteProductLog(2, L"CParametricStudyDlg::ApplySettingsTree: the material database: " +
                                           m_hostReader->LastError());
        loadedMaterials = database;
      },
      {});
  LoadedStudy loaded;
  std::vector<ScenarioPtr> scenarios;
  if (!LoadStudy(loader, root, HostFolder(), loaded, scenarios)) {
    why = L"the text holds no study";
    return false;
  }
  std::vector<std::wstring> kept;  // what was read but not taken, said with the load's notes
  const VaristadMode loadedMode = ModeFromSaved(loaded.studyMode);
  std::shared_ptr<objective_and_constraints> objective;
  if (loaded.objectiveAndConstraints && HoldsEntries(*loaded.objectiveAndConstraints)) {
    objective = LoadObjectiveAndConstraints(*loaded.objectiveAndConstraints);
    // One weight per response (goal column) of the loaded study, else the record is not its
    // own; a calibration's responses are its criteria, and a longer record is trimmed to them.
    const bool fits = objective && (loadedMode == modeCalibration
                                        ? !objective->weights.empty()
                                        : objective->weights.size() == loaded.tableGoals.size());
    if (!fits) {
      objective.reset();
      kept.push_back(L"the objective does not match the study's goals");
    }
  }
  std::optional<CCalibration::Measurement> measurement;
  if (loadedMode == modeCalibration) {
    CCalibration::Measurement read;
    if (CCalibration::ReadSettings(loader.GetCalibrationSettings(), read))
      measurement = read;
    else
      kept.push_back(L"the calibration's measurement");
  }
  CloseOpenFlyout();
  m_editedParameter.reset();

  // The folders the loaded study refers to stay when the old rows go.
  std::vector<std::wstring> rowFolders;
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) {
    auto files = m_table.GetScenario(i)->projectFiles;
    rowFolders.push_back(files ? files->relativeFolder : std::wstring());
  }
  const std::set<int> keptRows = RowsToKeepOnLoad(rowFolders, ReferencedScenarioFolders(root));

  EnsureFolderBackups();
  scenariosEdited = false;
  if (auto units = loader.GetUnitsConverter()) m_units = units;
  m_definition.ClearAll();
  m_table.Clear(keptRows);
  ResetComputersToThisOne();
  ResetRunOptions();
  studyFolderName = CZNQString(loaded.folderName);
  m_calibration->ResetStudy();
  ChangeStudyMode(loadedMode, false);

  for (const auto& p : loaded.studyParameters)
    if (p) m_definition.AddParameter(p);
  for (const auto& g : loaded.studyGoals)
    if (g) m_definition.AddGoal(g);
  for (const auto& item : loaded.summaryItems)
    if (item) m_definition.AddSummaryItem(item);
  if (loaded.criteria)
    m_definition.AddCriterion(loaded.criteria);
  else if (m_mode == modeGoalOptimization && m_definition.GetGoalCount() == 1)
    m_definition.AddCriterion(m_definition.GetGoal(0));

  if (!loaded.computers.empty())
    SetComputers(znq_shared_array<VaristadComputer>(loaded.computers.begin(), loaded.computers.end()));
  if (m_mode == modeGoalOptimization || m_mode == modeExternalOptimizer || m_mode == modeVANTOR) {
    StudyOptions options;
    if (loader.GetStudyOptions(options)) SetStudyOptions(options);
  } else if (m_mode == modeCharacterization) {
    m_table.ResetScenarios();
    m_table.SetCharacterizationData(loaded.rsmParameters);
  }
  // A list an earlier characterization left in the table does not belong to this study.
  if (m_mode != modeCharacterization && !m_table.GetRsmParameters().parameters.empty()) m_table.ClearRsmParameters();

  for (const auto& p : loaded.tableParameters)
    if (p) m_table.AddParameter(p);
  for (int c = 0; c < m_table.GetParameterCount(); ++c) {
    auto column = m_table.GetParameter(c);
    unsigned index = 0;
    if (!m_definition.FindParameter(column, index))
      parametersChanged = true;
    else if (!m_definition.GetParameter(static_cast<int>(index))->HasSameVariation(*column))
      parameterValuesChanged = true;
  }
  for (const auto& g : loaded.tableGoals)
    if (g) m_table.AddGoal(g);
  for (const auto& item : loaded.summaryItems)
    if (item) m_table.AddSummaryItem(item);
  if (loaded.scenarioCriteria)
    m_table.SetTargetGoal(loaded.scenarioCriteria);
  else if (m_mode == modeGoalOptimization && m_table.GetGoalCount() == 1)
    m_table.SetTargetGoal(m_table.GetGoal(0));
  for (const auto& s : scenarios) {
    // A stored row is never calculating: one read as running or stopping (written by another
    // program, or edited) would hold its solver place for ever and the run would never end; an
    // unknown status is no status either. Such rows are calculated afresh.
    if (s && (s->IsActive() || s->status < kNotCalculated || s->status > kFailed)) s->SetStatus(kNotCalculated);
    m_table.AddScenario(s, true);
  }
  if (loaded.responseSurface)
    m_table.SetResponseSurface(fmu::proj::LoadEnthalpyRsms(loader, *loaded.responseSurface));

  m_hostData.materials = loadedMaterials;
  m_objective = objective;
  if (m_mode == modeCalibration) {
    // The measurement is found again (also beside a moved project) and the curves of the
    // loaded rows are computed in the background.
    IZNQParametricStudyFlyoutCalibration* pane = m_view ? m_view->GetCalibrationFlyout() : nullptr;
    if (!m_units) OnUnitsChanged();
    if (measurement) m_calibration->LoadCalibrationSettings(*measurement, pane, m_units, HostFolder());
    if (m_objective) TrimCalibrationCriteria(*m_objective);
    InitCalibration();
    m_calibration->RecomputeAllExperiments(pane);
  }
  // The axes are at the root; files written before keep them in the globals.
  if (m_mode == modeVANTOR) {
    std::vector<CZNQProjectSettings> atRoot;
    m_vantorPlots->LoadDependencyAxes(loader, root.GetChildren(L"DependencyAxes", atRoot) ? root : loader.GetGlobals());
  }

  parametersChanged = ParametersDifferFromTable();
  goalsChanged = GoalsDifferFromTable();
  scenariosEdited = true;
  originalConfigurationName = CZNQString(loaded.originalConfigurationName);
  const int limit = GetHostSolverLimit();
  if (loaded.maxSolvers && *loaded.maxSolvers > 0)
    SetMaxSolvers(limit > 0 ? std::min(*loaded.maxSolvers, limit) : *loaded.maxSolvers);
  else
    SetMaxSolvers(1);
  // Design-table parameters need the host's targets readied before a row is sent.
  PrepareHostTargets();

  // The comparison stored in the study folder comes back; without one the session is given
  // the loaded rows.
  if (m_mode != modeCharacterization && !studyFolderName.IsEmpty() && !RestoreCompareSession())
    UpdateCompareContent();

  lastLoadLeftOut = loaded.leftOut;
  // Entries that could not be read are named once, with validation's report, in one message.
  std::wstring notes;
  for (const auto& left : loaded.leftOut)
    notes += L"\n - " + left.list + L" " + std::to_wstring(left.position + 1);
  for (const auto& left : kept) notes += L"\n - " + left;
  if (!notes.empty()) notes = ControllerText(kLoadLeftOut).str() + notes;
  CZNQString report;
  if (Validate(report, false) != 0 && !report.IsEmpty())
    notes = report.str() + (notes.empty() ? std::wstring() : L"\n\n" + notes);
  if (!notes.empty()) Ask(CZNQString(notes), mboOk);

  UpdateTabsForMode();
  UpdateScenarioTabButtons();
  return true;
}
