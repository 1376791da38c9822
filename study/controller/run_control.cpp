// Run control: the host's named run command with its text report, stopping a run, resetting a
// running scenario, cleaning a finished scenario's folder and giving the host project its base
// values back after a run.
#include <chrono>
#include <fstream>
#include <map>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "study/controller/host_data_files.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_folder.h"
#include "study/controller/study_runner.h"
#include "study/model/module_strings.h"
#include "study/rsm/experiment_xml.h"
#include "study/run/vantor_controller.h"

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kCompareCommand = L"parametric_study_compare";

// Wide form of a path through UTF-8 (a path's own wide form depends on the locale and fails
// for characters outside ASCII).
std::wstring Wide(const std::filesystem::path& p) { return platform::WidePath(p); }

// The ids of the scenario status texts.
int StatusTextId(int status) {
  switch (status) {
    case 0:
      return 6358;
    case 1:
      return 6359;
    case 2:
      return 6360;
    case 3:
      return 7091;
    case 4:
      return 6361;
    case 5:
      return 6362;
    case 6:
      return 6363;
    case 7:
      return 6364;
    case 9:
      return 6365;
    default:
      return 0;
  }
}

}  // namespace

/// The display text of a scenario status; empty for 8 and unknown values.
std::wstring ScenarioStatusText(int status) {
  static const std::map<int, const wchar_t*> builtIn = {
      {6358, L"Not calculated"}, {6359, L"Calculating"}, {6360, L"Solved"},
      {7091, L"Stopping"},       {6361, L"Stopped"},     {6362, L"Aborted"},
      {6363, L"Mesh failed"},    {6364, L"Refused"},     {6365, L"Failed"}};
  const int id = StatusTextId(status);
  if (id == 0) return {};
  const CZNQString text = LoadModuleString(id);
  if (!text.IsEmpty()) return text.str();
  return builtIn.at(id);
}

CStudyRunner::CStudyRunner(CParametricStudyDlg& study)
    : m_study(study), m_temp(std::make_unique<CHostDataTempFolder>()) {}
CStudyRunner::~CStudyRunner() = default;

long CStudyRunner::RunCommand(const wchar_t* name, const wchar_t* reportPath) {
  IZNQParametricStudyUI* view = m_study.GetUI();
  if (!view || m_study.IsRunning()) return study_result::kFailed;
  if (name && std::wstring(name) == kCompareCommand) return study_result::kNoCompareOrScenario;
  // The report is UTF-8 whatever the process locale, so every name survives.
  std::ofstream report(fs::path(platform::ToUtf8(reportPath ? reportPath : L"")),
                       std::ios::binary | std::ios::trunc);
  if (!report) return study_result::kFailed;
  auto line = [&](const std::wstring& text) { report << platform::ToUtf8(text) << '\n'; };
  CScenarioTable& table = m_study.GetScenarioTable();

  line(L"input params:");
  std::wstring names;
  for (int c = 0; c < table.GetParameterCount(); ++c)
    names += L"\t" + table.GetParameter(c)->GetNameWithUnits().str();
  line(names);
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    ScenarioRow row;
    table.GetScenario(r)->GetRowData(row);
    std::wstring values;
    for (const auto& text : row.parameterTexts) values += L"\t" + text.str();
    line(values);
  }
  view->SetButtonChecked(btnSystemLink, true);
  report << "running " << table.GetScenarioCount() << " design points...";
  report.flush();

  // Rows stopped in an earlier run continue from the state their folder holds.
  m_continueFrom.clear();
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    const auto s = table.GetScenario(r);
    if (s && s->status == kStopped && s->projectFiles) m_continueFrom[s.get()] = s->projectFiles;
  }
  m_stopped = false;
  m_study.GetRunController().Run(m_study.GetStudyMode());
  // Waits on the executor: the solvers' ends and everything the run posts arrive here.
  platform::runtime::Executor::Main().pump_until([this] { return !m_study.IsRunning(); },
                                                 std::chrono::hours(24 * 365));
  report << "done\n";
  report.flush();

  line(L"output params:");
  std::wstring header = L"\tstatus";
  for (int g = 0; g < table.GetGoalCount(); ++g) header += L"\t" + table.GetGoal(g)->GetNameWithUnits().str();
  line(header);
  bool allSolved = table.GetScenarioCount() > 0;
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    const auto s = table.GetScenario(r);
    ScenarioRow row;
    s->GetRowData(row);
    std::wstring text = L"\t" + ScenarioStatusText(s->status);
    for (const auto& value : row.goalValues) text += L"\t" + value.text.str();
    line(text);
    if (s->status != kSolved) allSolved = false;
  }
  line(L"MorVANT data:");
  // The 1D results of every scenario that holds them, as one experiment.
  ExperimentData experiment;
  for (int r = 0; r < table.GetScenarioCount(); ++r)
    if (const auto s = table.GetScenario(r); s && s->armResults) experiment.AddRun(s->armResults);
  WriteExperimentXml(experiment, report);
  report << '\n';
  report.flush();
  m_continueFrom.clear();
  if (!report) return study_result::kFailed;
  if (m_stopped) return study_result::kFailed;
  return allSolved ? study_result::kDone : 1;
}

void CStudyRunner::StopCalculation(int mode) {
  ICalculationController& run = m_study.GetRunController();
  if (mode == 0 && run.IsRunning()) m_stopped = true;
  run.RequestStop();
  CScenarioTable& table = m_study.GetScenarioTable();
  bool active = false;
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    const auto s = table.GetScenario(r);
    if (!s || !s->IsActive()) continue;
    active = true;
    if (mode == 0) ResetScenario(r);
  }
  if (!active && run.IsRunning()) run.Finish();
}

void CStudyRunner::ResetScenario(int row) {
  CScenarioTable& table = m_study.GetScenarioTable();
  const auto s = table.GetScenario(row);
  if (!s) return;
  s->status = kStopping;
  s->statusText.clear();
  table.UpdateScenarioRow(row);
  if (const auto held = CalculationOf(*s); held && held->control) held->control->Stop(0);
}

void CStudyRunner::OnScenarioFinished(int row) {
  CScenarioTable& table = m_study.GetScenarioTable();
  const auto s = table.GetScenario(row);
  if (!s || s->runOptions.SaveProject) return;
  // A stopped row continues from the state its folder holds: its folder stays as it is.
  if (s->status == kStopped) return;
  s->SetHostProject(nullptr);
  if (!s->projectFiles) return;
  std::wstring why;
  const auto study = StudyFolder(why);
  if (!study) return;
  const CProjectFiles& files = *s->projectFiles;
  std::set<std::wstring> keep = {L"project_results.xml", L"brp_files", L"ps.info"};
  if (!files.file6.empty()) keep.insert(Wide(fs::path(platform::ToUtf8(files.file6)).filename()));
  std::vector<std::wstring> problems;
  CleanScenarioFolder(*study, fs::path(platform::ToUtf8(files.folder)), keep, problems);
  for (const auto& problem : problems)
    platform::WriteProductLog(1, L"CParametricStudyDlg::OnScenarioFinished: " + problem);
}

void CStudyRunner::UpdateResults() {
  m_study.AttachHostProject();
  if (!m_study.GetHostProject()) return;
  const auto base = m_study.GetScenarioTable().NewScenario();
  if (base) SendScenarioParameters(base, nullptr, true, 1);
  const auto host = m_study.GetHostProject();
  if (m_scratch && host) host->RestoreFromScratchCopy(m_scratch);
  if (const auto document = m_study.GetHostDocument()) {
    document->ActivateProject(host, 0);
    host->PrepareRun(0, 0, 0, false, false, false);
    if (const auto manager = document->Manager()) manager->Refresh();
    if (const auto manager = document->Manager()) manager->RefreshAll();
  }
}

bool CleanScenarioFolder(const fs::path& studyFolder, const fs::path& folder,
                         const std::set<std::wstring>& keep, std::vector<std::wstring>& problems) {
  std::error_code ec;
  // Only a real folder strictly below the study folder is cleaned.
  if (fs::is_symlink(folder, ec) || !fs::is_directory(fs::symlink_status(folder, ec))) {
    problems.push_back(L"not a folder: " + Wide(folder));
    return false;
  }
  if (!ConfineBelow(studyFolder, folder)) {
    problems.push_back(L"outside the study folder: " + Wide(folder));
    return false;
  }
  bool ok = true;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    if (keep.count(Wide(entry.filename()))) continue;
    // remove_all removes a link itself and never what it points to.
    fs::remove_all(entry, ec);
    if (ec) {
      problems.push_back(L"cannot delete " + Wide(entry) + L": " + platform::FromUtf8(ec.message()));
      ok = false;
      ec.clear();
    }
  }
  if (ec) {
    problems.push_back(L"cannot list " + Wide(folder));
    ok = false;
  }
  return ok;
}

std::unique_ptr<ICalculationController> MakeEngineRunController(CParametricStudyDlg& study) {
  auto engine = std::make_unique<CVANTORCalculationController>(&study);
  engine->SetStudyNameSource([&study](CZNQString& name, bool& differs) {
    return static_cast<int>(study.CallMainToolbar(name, differs));
  });
  // The engine's files lie in the study folder, made when missing.
  engine->SetWorkFolderSource([&study] {
    std::wstring why;
    const auto folder = study.Runner().StudyFolder(why);
    return folder ? Wide(*folder) : std::wstring();
  });
  return engine;
}
