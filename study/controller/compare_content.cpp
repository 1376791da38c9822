// The controller's side of the compare session: made from the host project's factory, given
// the study folder, restored from it after a load, and kept in step with the scenario rows.
#include <filesystem>

#include "study/controller/parametric_study_dlg.h"
#include "platform/core/comparer.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "study/controller/study_folder.h"
#include "study/run/project_files.h"

namespace {

// Row labels of the comparer's project list.
constexpr const wchar_t* kScenarioLabel = L"Scenario";
constexpr const wchar_t* kExperimentLabel = L"Experiment";
constexpr const wchar_t* kParetoLabel = L"Pareto point";

// The bare name of the first project file with this extension; `fallback` without one.
std::wstring ResultFileName(const boost::shared_ptr<CProjectFiles>& files, const wchar_t* extension,
                            const wchar_t* fallback) {
  if (!files) return fallback;
  for (const std::wstring* name :
       {&files->file1, &files->file2, &files->file3, &files->file4, &files->file5, &files->file6}) {
    const std::filesystem::path path = platform::PathFromWide(*name);
    if (!name->empty() && path.extension() == platform::PathFromWide(extension)) return platform::WidePath(path.filename());
  }
  return fallback;
}

}  // namespace

boost::shared_ptr<IZNQCompareSession> CParametricStudyDlg::GetCompareSession() {
  AttachHostProject();
  if (!m_app || !m_hostProject) return {};
  if (m_compareSession) return m_compareSession;
  if (auto panel = m_hostProject->GetPanelData())
    m_compareSession = MakeHostCompareSession(panel->GetCompareFactory());
  if (!m_compareSession) return {};
  UpdateCompareContent();
  return m_compareSession;
}

bool CParametricStudyDlg::RestoreCompareSession() {
  if (!m_compareSession || studyFolderName.IsEmpty()) return false;
  // A loaded folder name is confined to the host project and must already exist.
  const std::wstring host = HostFolder();
  if (host.empty()) return false;
  const auto folder = ConfineToStudyFolder(platform::PathFromWide(host), studyFolderName.str());
  std::error_code ec;
  if (!folder || !std::filesystem::is_directory(*folder, ec)) return false;
  m_compareSession->SetFolder(folder->wstring());
  if (m_compareSession->Load(0, true, 0) != 0) return false;
  UpdateCompareContent();
  UpdateCompareFeatureRows();
  return true;
}

void CParametricStudyDlg::UpdateCompareContent() {
  if (!m_compareSession) return;
  std::vector<CompareProject> projects;
  const bool experiments =
      m_mode == modeDesignOfExperiments || m_mode == modeCharacterization || m_mode == modeCalibration;
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) {
    const ScenarioPtr scenario = m_table.GetScenario(i);
    if (!scenario) continue;
    const wchar_t* word =
        scenario->paretoPoint != -1 ? kParetoLabel : (experiments ? kExperimentLabel : kScenarioLabel);
    projects.push_back({scenario->GetId().str(), std::wstring(word) + L" " + std::to_wstring(i + 1),
                        ResultFileName(scenario->projectFiles, L".fld", L"unknown.fld"),
                        ResultFileName(scenario->projectFiles, L".cpt", L"unknown.cpt")});
  }
  m_compareSession->SetProjects(projects);
  // The parameters by scenario, under the same row labels.
  auto grid = std::make_shared<znq_compare::CompareParameterGrid>();
  for (int c = 0; c < m_table.GetParameterCount(); ++c)
    if (const auto parameter = m_table.GetParameter(c)) grid->parameters.push_back(parameter->GetDisplayName().str());
  std::size_t row = 0;
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) {
    const ScenarioPtr scenario = m_table.GetScenario(i);
    if (!scenario) continue;
    znq_compare::CompareParameterGrid::Row cells{projects[row++].label, {}};
    for (int c = 0; c < m_table.GetParameterCount(); ++c) {
      const auto parameter = m_table.GetParameter(c);
      if (!parameter) continue;
      znq_compare::CompareParameterGrid::Cell cell;
      if (const auto value = scenario->GetParameterValue(c)) {
        cell.text = value->GetText(false).str();
        if (const auto number = boost::dynamic_pointer_cast<CNumericParamValue>(value)) cell.number = number->GetDouble();
      }
      cells.cells.push_back(std::move(cell));
    }
    grid->rows.push_back(std::move(cells));
  }
  m_compareSession->SetParameterGrid(grid);
  std::vector<std::wstring> goals;
  for (const auto& goal : m_definition.Goals())
    if (goal) goals.push_back(goal->GetName().str());
  m_compareSession->SetGoalNames(goals);
}

void CParametricStudyDlg::UpdateCompareFeatureRows() {
  if (!m_compareSession || !m_view) return;
  IZNQParametricStudyGoalList* list = m_view->GetGoalList();
  if (!list) return;
  list->RemoveAllProjectGoals();
  znq_shared_array<VaristadCompareFeature> rows;
  for (int kind = IZNQCompareSession::kFirstKind; kind <= IZNQCompareSession::kLastKind; ++kind) {
    if (kind == IZNQCompareSession::kGoalsFeature) continue;
    for (const auto& feature : m_compareSession->GetFeatures(kind))
      if (feature && feature->IsIncluded())
        rows.push_back({CZNQString(feature->GetDisplayName()), !feature->IsMissing()});
  }
  if (!rows.empty() && list->AddProjectGoals(rows) == 0)
    list->SelectProjectGoals(znq_shared_array<CZNQString>{rows.back().name});
}

void CParametricStudyDlg::SetCompareFolder() {
  if (!m_compareSession || studyFolderName.IsEmpty()) return;
  const std::wstring host = HostFolder();
  if (host.empty()) return;
  const auto folder = ConfineToStudyFolder(platform::PathFromWide(host), studyFolderName.str());
  std::error_code ec;
  if (!folder ||
      (!std::filesystem::is_directory(*folder, ec) && !std::filesystem::create_directories(*folder, ec)))
    return;
  m_compareSession->SetFolder(folder->wstring());
  m_compareSession->Save(0);
}

void CParametricStudyDlg::PrepareCompareForRun() {
  if (!m_compareSession) GetCompareSession();
  for (int r = 0; r < m_table.GetScenarioCount(); ++r)
    if (const ScenarioPtr scenario = m_table.GetScenario(r); scenario && (scenario->MustCalculate() || scenario->IsActive()))
      scenario->SetId(CZNQString());
  RefreshCompareSession();
  if (!m_compareSession) return;
  std::wstring why;
  if (const auto folder = m_runner->StudyFolder(why)) {
    m_compareSession->SetFolder(folder->wstring());
    m_compareSession->Save(0);
  }
}

void CParametricStudyDlg::ForgetCompareScenario(const wchar_t* identity) {
  if (m_compareSession) m_compareSession->Forget(identity);
}

long CParametricStudyDlg::RunCompareCommand() {
  const auto session = GetCompareSession();
  if (!session) return study_result::kFailed;
  // Only the surface plots take part in the batch comparison.
  constexpr int kSurfacePlots = 4;
  session->SetCompareFlag(false);
  for (int kind = IZNQCompareSession::kFirstKind; kind <= IZNQCompareSession::kLastKind; ++kind)
    for (const auto& feature : session->GetFeatures(kind))
      if (feature) feature->SetIncluded(kind == kSurfacePlots);
  // Once without comparing, then twice with it: every row calculated afresh each time.
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 1) session->SetCompareFlag(true);
    for (int r = 0; r < m_table.GetScenarioCount(); ++r)
      if (const auto s = m_table.GetScenario(r)) s->SetStatus(kNotCalculated);
    OnButton(btnRun);
    platform::runtime::Executor::Main().pump_until([this] { return !IsRunning(); }, std::chrono::hours(24 * 365));
  }
  return study_result::kDone;
}
