// Run control: the host's named run command with its text report, stopping a run, resetting a
// running scenario, cleaning a finished scenario's folder and giving the host project its base
// values back after a run.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <ext/stdio_filebuf.h>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "platform/runtime/executor.h"
#include "study/controller/controller_strings.h"
#include "study/controller/host_data_files.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_folder.h"
#include "study/controller/study_runner.h"
#include "study/controller/study_settings_file.h"
#include "study/controller/view_state.h"
#include "study/model/module_strings.h"
#include "study/rsm/experiment_xml.h"
#include "study/rsm/view_runner.h"
#include "study/rsm/zor_optimization.h"
#include "study/run/vantor_controller.h"

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kCompareCommand = L"parametric_study_compare";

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

// Texts of the status line and of the characterization check, by resource id.
constexpr int kCalculatingNothing = 6359;
constexpr int kCalculatingList = 237;
constexpr int kComputersBusy = 14106;
constexpr int kNoParameter = 234;
constexpr int kNoGoal = 235;
constexpr int kReady = 236;

std::wstring StatusLineText(int id) {
  static const std::map<int, const wchar_t*> builtIn = {
      {controller_strings::kDesignPointLabelId, L"Design point"},
      {controller_strings::kExperimentLabelId, L"Experiment"},
      {controller_strings::kScenarioLabelId, L"Scenario"},
      {kCalculatingNothing, L"Calculating"},
      {kCalculatingList, L"Calculating: %s"},
      {kComputersBusy, L"Some computers are busy"},
      {kNoParameter, L"Add parameters to the study."},
      {kNoGoal, L"Add goals to the study."},
      {kReady, L"Ready"},
      {6478, L"The study's parameters do not fit the component's boundary conditions."},
      {6486, L"The study's parameters do not fit the component's arms."},
      {6477, L"No reference boundary condition is chosen."},
      {6485, L"No reference arm is chosen."},
      {6463, L"The study varies parameters a characterization cannot use."},
      {6487, L"The study varies arm parameters a characterization cannot use."}};
  const CZNQString text = LoadModuleString(id);
  if (!text.IsEmpty()) return text.str();
  const auto it = builtIn.find(id);
  return it == builtIn.end() ? std::wstring() : std::wstring(it->second);
}

// The first "%s" of a format replaced by the argument (the argument is never read as a format).
std::wstring FormatOne(const std::wstring& format, const std::wstring& argument) {
  const auto at = format.find(L"%s");
  if (at == std::wstring::npos) return format;
  return format.substr(0, at) + argument + format.substr(at + 2);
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
  if (name && std::wstring(name) == kCompareCommand) return m_study.RunCompareCommand();
  // The report is UTF-8 whatever the process locale, so every name survives. It is written as
  // the run goes, into a new file put at its name first: a link or a file there is replaced,
  // never written through.
  platform::files::ReplaceOptions fresh;
  fresh.keep_mode = true;
  fresh.sync = false;
  const int reportFd =
      platform::files::OpenFreshFile(fs::path(platform::ToUtf8(reportPath ? reportPath : L"")), fresh);
  if (reportFd < 0) return study_result::kFailed;
  __gnu_cxx::stdio_filebuf<char> reportBuffer(reportFd, std::ios::out | std::ios::binary);
  std::ostream report(&reportBuffer);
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
  RemoveUnnamedRowFolders();
  if (m_study.GetStudyMode() == modeCharacterization && table.GetRsmParameters().parameters.empty()) {
    // The rows' values of the component's arms need the response-surface parameters.
    int code = 0;
    m_study.PrepareCharacterization(code);
  }
  m_study.GetRunController().Run(m_study.GetStudyMode());
  // Waits on the executor: the solvers' ends and everything the run posts arrive here.
  platform::runtime::Executor::Main().pump_until([this] { return !m_study.IsRunning(); },
                                                 std::chrono::hours(24 * 365));
  report << "done\n";
  report.flush();
  SetAsideContinuedFolders();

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

CStudyRunner::FolderClaim::~FolderClaim() {
  if (fd >= 0) ::close(fd);
}

namespace {

// "<stem>_<digits>": the name the core gives a row's project folder.
bool IsRowFolderName(const std::wstring& name, const std::wstring& stem) {
  if (stem.empty() || name.size() <= stem.size() + 1 || name.compare(0, stem.size(), stem) != 0 ||
      name[stem.size()] != L'_')
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()) + 1, name.end(),
                     [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// A row's project folder: a file of the core's project copy or the row's status in it, or nothing yet but
// the temporaries of a save (a run killed as it made the folder); and no link (a link may lead
// out of the study folder; such a folder is left for the user to look at).
bool IsRowProjectFolder(const fs::path& folder, const std::wstring& stem) {
  std::error_code ec;
  bool marked = false, onlyTemporaries = true;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (fs::is_symlink(it->symlink_status(ec))) return false;
    const std::wstring name = platform::WidePath(it->path().filename());
    // The project's own files are named after it (its project file, its geometry, ...).
    marked = marked || name == L"ps.info" || name.rfind(stem + L".", 0) == 0;
    onlyTemporaries = onlyTemporaries && name.rfind(L".", 0) == 0 && it->is_regular_file(ec);
  }
  return !ec && (marked || onlyTemporaries);
}

}  // namespace

void CStudyRunner::RemoveUnnamedRowFolders() {
  const std::wstring host = m_study.HostFolder();
  const auto hostProject = HostProject();
  const auto paths = hostProject ? hostProject->GetPathObject() : nullptr;
  if (host.empty() || !paths) return;
  std::wstring stem = paths->GetFile(9);
  if (!stem.empty() && (stem.front() == L'/' || stem.front() == L'\\')) stem.erase(0, 1);
  if (const auto dot = stem.rfind(L'.'); dot != std::wstring::npos) stem.erase(dot);
  std::wstring why;
  const auto study = StudyFolder(why);
  if (!study || stem.empty()) return;
  if (m_folderClaim.fd < 0) m_folderClaim.fd = ::open(study->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_folderClaim.fd < 0) return;
  // Alone on the folder, or nothing is removed; afterwards the claim is shared, as every
  // live run's is.
  const bool alone = ::flock(m_folderClaim.fd, LOCK_EX | LOCK_NB) == 0;
  struct Share {
    int fd;
    ~Share() { ::flock(fd, LOCK_SH | LOCK_NB); }
  } share{m_folderClaim.fd};
  if (!alone) return;
  std::error_code ec;
  // Set-aside folders wait for the study's next save or close: nothing is touched meanwhile.
  if (fs::exists(*study / CFolderBackups::kJournalName, ec)) return;
  std::set<fs::path> named;
  CScenarioTable& table = m_study.GetScenarioTable();
  for (int r = 0; r < table.GetScenarioCount(); ++r)
    if (const auto s = table.GetScenario(r); s && s->projectFiles && !s->projectFiles->folder.empty())
      named.insert(platform::PathFromWide(s->projectFiles->folder).lexically_normal());
  if (!m_study.settingsFilePath.empty()) {
    CZNQProjectSettings saved;
    std::wstring readWhy;
    // A study file that cannot be read may name any folder: then none is removed.
    if (!ReadSettingsTreeFile(saved, platform::PathFromWide(m_study.settingsFilePath), readWhy)) return;
    for (const auto& folder : ReferencedScenarioFolders(saved))
      named.insert((platform::PathFromWide(host) / platform::PathFromWide(folder)).lexically_normal());
  }
  for (fs::directory_iterator it(*study, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path folder = it->path();
    std::error_code e;
    if (!fs::is_directory(it->symlink_status(e)) || !IsRowFolderName(platform::WidePath(folder.filename()), stem))
      continue;
    if (named.count(folder.lexically_normal()) || !IsRowProjectFolder(folder, stem)) continue;
    fs::remove_all(folder, e);
    if (e)
      platform::WriteProductLog(1, L"CStudyRunner::RunCommand: the unused row folder " + platform::WidePath(folder) +
                                       L" cannot be removed: " + platform::FromUtf8(e.message()));
  }
}

void CStudyRunner::SetAsideContinuedFolders() {
  CScenarioTable& table = m_study.GetScenarioTable();
  std::set<std::wstring> referred;
  for (int r = 0; r < table.GetScenarioCount(); ++r)
    if (const auto s = table.GetScenario(r); s && s->projectFiles) referred.insert(s->projectFiles->folder);
  for (const auto& [row, earlier] : m_continueFrom) {
    if (!earlier || earlier->folder.empty() || referred.count(earlier->folder)) continue;
    // The row went on in a folder of its own: the one it continued from is no row's any more.
    // It is set aside as a removed row's folder is: gone with the next save of the study, back
    // when the study is closed without one.
    m_study.EnsureFolderBackups();
    CFolderBackups* backups = m_study.GetFolderBackups();
    std::error_code ec;
    if (!backups || !fs::exists(platform::PathFromWide(earlier->folder), ec)) continue;
    if (!backups->BackUpScenarioFolder(earlier->folder))
      platform::WriteProductLog(2, L"CStudyRunner::RunCommand: the folder " + earlier->folder +
                                       L" that a stopped row continued from could not be set aside");
  }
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
  if (!files.file6.empty())
    keep.insert(platform::WidePath(fs::path(platform::ToUtf8(files.file6)).filename()));
  // A calibration row's goal history: the experiment curves and the model export read it later.
  if (m_study.GetStudyMode() == modeCalibration) {
    const fs::path history = platform::PathFromWide(m_study.GetCalibration().GetGoalHistoryPath(*s));
    const fs::path own = fs::path(platform::ToUtf8(files.folder));
    if (!history.empty()) keep.insert(platform::FromUtf8(history.lexically_relative(own).generic_string()));
  }
  std::vector<std::wstring> problems;
  CleanScenarioFolder(*study, fs::path(platform::ToUtf8(files.folder)), keep, problems);
  for (const auto& problem : problems)
    platform::WriteProductLog(1, L"CParametricStudyDlg::OnScenarioFinished: " + problem);
}

void CStudyRunner::UpdateResults() {
  m_study.ActivateHostProject();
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

namespace {

// Deletes what lies in folder except the kept paths (relative, "/" between names): a kept name
// stays whole; a folder on the way to a kept path stays and is cleaned the same way inside.
bool CleanFolderKeeping(const fs::path& folder, const std::set<std::wstring>& keep,
                        std::vector<std::wstring>& problems) {
  std::error_code ec;
  bool ok = true;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    const std::wstring name = platform::WidePath(entry.filename());
    if (keep.count(name)) continue;
    std::set<std::wstring> inside;
    for (const std::wstring& k : keep)
      if (k.size() > name.size() + 1 && k.compare(0, name.size(), name) == 0 && k[name.size()] == L'/')
        inside.insert(k.substr(name.size() + 1));
    std::error_code kind;
    if (!inside.empty() && !fs::is_symlink(entry, kind) && fs::is_directory(fs::symlink_status(entry, kind))) {
      ok = CleanFolderKeeping(entry, inside, problems) && ok;
      continue;
    }
    // remove_all removes a link itself and never what it points to.
    fs::remove_all(entry, ec);
    if (ec) {
      problems.push_back(L"cannot delete " + platform::WidePath(entry) + L": " +
                         platform::FromUtf8(ec.message()));
      ok = false;
      ec.clear();
    }
  }
  if (ec) {
    problems.push_back(L"cannot list " + platform::WidePath(folder));
    ok = false;
  }
  return ok;
}

}  // namespace

bool CleanScenarioFolder(const fs::path& studyFolder, const fs::path& folder,
                         const std::set<std::wstring>& keep, std::vector<std::wstring>& problems) {
  std::error_code ec;
  // Only a real folder strictly below the study folder is cleaned.
  if (fs::is_symlink(folder, ec) || !fs::is_directory(fs::symlink_status(folder, ec))) {
    problems.push_back(L"not a folder: " + platform::WidePath(folder));
    return false;
  }
  if (!ConfineBelow(studyFolder, folder)) {
    problems.push_back(L"outside the study folder: " + platform::WidePath(folder));
    return false;
  }
  return CleanFolderKeeping(folder, keep, problems);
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
    return folder ? platform::WidePath(*folder) : std::wstring();
  });
  return engine;
}

void CParametricStudyDlg::OnRunFinished() {
  if (!m_view) return;
  std::wstring text;
  if (IsRunning()) {
    const bool experiments = m_mode >= modeDesignOfExperiments && m_mode <= modeCalibration;
    std::wstring list;
    for (int r = 0; r < m_table.GetScenarioCount(); ++r) {
      const auto s = m_table.GetScenario(r);
      if (!s || !s->IsActive()) continue;
      const int label = s->externalPoint ? controller_strings::kDesignPointLabelId
                        : experiments    ? controller_strings::kExperimentLabelId
                                         : controller_strings::kScenarioLabelId;
      if (!list.empty()) list += L", ";
      list += StatusLineText(label) + L" " + std::to_wstring(r + 1);
    }
    text = list.empty() ? StatusLineText(kCalculatingNothing)
                        : FormatOne(StatusLineText(kCalculatingList), list);
    std::vector<std::shared_ptr<CComputer>> busy;
    m_pool.GetBlockedComputers(busy);
    if (!busy.empty()) {
      if (!text.empty()) text += L". ";
      text += StatusLineText(kComputersBusy);
    }
  } else if (m_mode == modeCharacterization) {
    CZNQString status;
    GetCharacterizationStatus(status);
    text = status.str();
  } else if (m_definition.GetParameterCount() == 0) {
    text = StatusLineText(kNoParameter);
  } else if (m_definition.GetGoalCount() == 0) {
    text = StatusLineText(kNoGoal);
  } else {
    text = StatusLineText(kReady);
  }
  SetStatusText(text.c_str());
}

bool CParametricStudyDlg::GetCharacterizationStatus(CZNQString& text) {
  CZNQString reference;
  std::vector<CZNQString> names;
  const unsigned code = m_runner->GetCharacterizationArms(reference, names);
  // The arm names found are not kept: the check only tells whether the set-up is complete.
  return ::GetCharacterizationStatus(
      static_cast<int>(code),
      [](int flags) {
        const int id = CharacterizationErrorTextId(static_cast<unsigned>(flags));
        return id == 0 ? CZNQString() : CZNQString(StatusLineText(id));
      },
      text);
}

int CParametricStudyDlg::GetMaxSolvers() {
  if (m_maxSolversCached) return m_maxSolvers;
  IZNQParametricStudyMaxRunSelector* selector = m_view ? m_view->GetMaxRunSelector() : nullptr;
  int count = 0;
  if (selector && selector->GetMaxRuns(count) == 0) {
    m_maxSolvers = count;
    m_maxSolversCached = true;
  }
  return m_maxSolvers;
}

void CParametricStudyDlg::SetMaxSolvers(int count) {
  m_maxSolvers = count > 0 ? count : 1;
  IZNQParametricStudyMaxRunSelector* selector = m_view ? m_view->GetMaxRunSelector() : nullptr;
  // The selector shows the count when it offers it and is read back at the next start; a
  // count it does not offer (beyond the host's limit as the panel knows it) stays the study's.
  m_maxSolversCached = !selector || selector->SetMaxRuns(m_maxSolvers) != 0;
}

int CParametricStudyDlg::GetHostSolverLimit() {
  if (m_hostSolverLimit) return *m_hostSolverLimit;
  // The application's op 22 answers.
  int limit = 0;
  if (m_app) {
    platform::core::SolverLimitRecord record;
    if (m_app->GetSolverLimit(record) == 0) limit = record.limit;
  }
  // Only an answer is remembered: a host that cannot tell yet is asked again next time.
  if (limit > 0) m_hostSolverLimit = limit;
  return limit;
}

int CountProcessesNaming(const fs::path& folder) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec || root.empty() || root == root.root_path()) return 0;
  const std::string base = root.string();
  auto names = [&base](const std::string& argument) {
    // The folder itself or a path below it; "/a/study 2" is not below "/a/study".
    if (argument.compare(0, base.size(), base) != 0) return false;
    return argument.size() == base.size() || argument[base.size()] == '/';
  };
  const uid_t me = ::getuid();
  int count = 0;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(it->path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;  // ended while the list was read
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) continue;
    const char state = line[close + 2];
    if (state == 'Z' || state == 'X') continue;
    std::ifstream status(it->path() / "status");
    bool ours = false;
    for (std::string field; std::getline(status, field);)
      if (field.rfind("Uid:", 0) == 0) {
        std::istringstream ids(field.substr(4));
        uid_t real = 0;
        ours = (ids >> real) && real == me;
        break;
      }
    if (!ours) continue;
    std::ifstream cmdline(it->path() / "cmdline", std::ios::binary);
    bool match = false;
    for (std::string argument; !match && std::getline(cmdline, argument, '\0');) {
      // "--option=path" names its path as well.
      const auto equals = argument.find('=');
      match = names(argument) || (equals != std::string::npos && names(argument.substr(equals + 1)));
    }
    if (match) ++count;
  }
  return count;
}

int CStudyRunner::RunningSolverProcesses() {
  std::wstring why;
  const auto folder = StudyFolder(why);
  return folder ? CountProcessesNaming(*folder) : 0;
}
