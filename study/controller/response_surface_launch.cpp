// The viewer command: in design-of-experiments and calibration studies the goals are fitted
// over the solved scenarios, the model file "surface.dat" is written into the study folder and
// the viewer is started on it, with an argument vector (no command line to quote); in the other
// studies the surface the table keeps is shown through the viewer runner, inside the product's
// main window. The viewer is the product's own, found in the bin folder the product names.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/runtime/spawn.h"
#include "platform/winapi/winapi.h"
#include "study/controller/calibration.h"
#include "study/controller/controller_strings.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/model/module_strings.h"
#include "study/rsm/adapters/study_tables.h"
#include "study/rsm/text_helpers.h"
#include "study/rsm/view_runner.h"
#include "study/rsm/zor_optimization.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kNoParametersText = 46022;
constexpr int kViewerNotStartedText = 6476;
constexpr int kErrorIcon = 16;

// Starts the program without a shell and reaps it when it ends, so no zombie is left.
bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (platform::runtime::SpawnWithCleanSignals(&pid, args[0], nullptr, args.data(), environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

// The wait cursor while the surfaces are fitted; the previous one comes back.
class WaitCursor {
 public:
  WaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() {
    if (m_previous) SetCursor(m_previous);
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

}  // namespace

HWND FindProcessMainWindow(DWORD processId) {
  constexpr DWORD kMainWindow = WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  for (HWND window : platform::winapi::TopLevelWindows()) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != processId) continue;
    if ((static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & kMainWindow) == kMainWindow) return window;
  }
  return nullptr;
}

bool CStudyRunner::StartViewer(const fs::path& program, const fs::path& model) {
  const std::vector<std::string> argv = {program.string(), "3D", model.string()};
  return m_viewer ? m_viewer(argv) : SpawnDetached(argv);
}

std::optional<fs::path> CStudyRunner::BinFolder(std::wstring& why) const {
  auto* product = platform::core::GetProductDependentFunctionsInterface();
  const std::wstring folder = product ? product->BinFolder() : std::wstring();
  if (folder.empty()) {
    why = product ? L"the product names no bin folder" : L"the product's functions are not available";
    return std::nullopt;
  }
  return platform::PathFromWide(folder);
}

int CStudyRunner::ViewerProcessId() const { return m_viewRunner ? m_viewRunner->RunningPid() : 0; }

bool CStudyRunner::ShowResponseSurface(std::wstring& why) {
  const auto folder = StudyFolder(why);
  if (!folder) return false;
  const auto bin = BinFolder(why);
  if (!bin) return false;
  const VaristadMode mode = m_study.GetStudyMode();
  if (mode != modeDesignOfExperiments && mode != modeCalibration)
    return ShowKeptResponseSurface(*bin, *folder, why);
  CScenarioTable& table = m_study.GetScenarioTable();
  if (table.GetParameterCount() == 0) {
    m_study.ShowMessageBox(ControllerTextOr(kNoParametersText, L"The study has no parameters.").c_str(),
                           kErrorIcon);
    why = L"the study has no parameters";
    return false;
  }
  rsm::ZorOptimizer* optimizer = PrepareRsmOptimizer(1);
  if (!optimizer) {
    why = L"the optimiser could not take the study's rows";
    return false;
  }
  const WaitCursor wait;
  std::wstring model = platform::FromUtf8(folder->string());
  const std::vector<double> errors = optimizer->CreateBestRsm(model);
  if (errors.empty() || model.empty()) {
    rsm::ReportRsmResult(6, RsmMessages());
    why = L"the response surfaces could not be fitted";
    return false;
  }
  StoreRsmErrors(errors);
  if (!StartViewer(*bin / platform::PathFromWide(rsm::kViewerProgram), fs::path(platform::ToUtf8(model)))) {
    m_study.ShowMessage(ControllerTextOr(kViewerNotStartedText, L"The viewer could not be started.").c_str(),
                        static_cast<ZNQMessageBoxOptions_e>(kErrorIcon));
    why = L"the viewer could not be started";
    return false;
  }
  return true;
}

bool CStudyRunner::ShowKeptResponseSurface(const fs::path& bin, const fs::path& studyFolder,
                                           std::wstring& why) {
  const std::string& model = m_study.GetScenarioTable().GetResponseSurface().pressureDropText;
  if (model.empty()) {
    why = L"the study keeps no response surface";
    return false;
  }
  const HWND main = FindProcessMainWindow(static_cast<DWORD>(::getpid()));
  if (!main) {
    why = L"the product has no main window to show the viewer in";
    return false;
  }
  // The viewer's window is placed inside the main window as it stands when the viewer starts.
  const rsm::HostWindow host = [main]() -> std::optional<rsm::WindowRect> {
    RECT r{};
    if (!IsWindow(main) || !GetWindowRect(main, &r)) return std::nullopt;
    return rsm::WindowRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
  };
  const std::wstring binText = platform::WidePath(bin);
  // A new runner ends the viewer the previous command started.
  m_viewRunner.reset();
  m_viewRunner.reset(rsm::CreateViewRunner(host, binText));
  if (m_viewRunner->Run(binText.c_str(), platform::WidePath(studyFolder).c_str(),
                        platform::FromUtf8(model).c_str()) != 0) {
    m_study.ShowMessage(ControllerTextOr(kViewerNotStartedText, L"The viewer could not be started.").c_str(),
                        static_cast<ZNQMessageBoxOptions_e>(kErrorIcon));
    why = L"the viewer could not be started";
    return false;
  }
  return true;
}

rsm::MessageHandler CStudyRunner::RsmMessages() {
  return [this](const std::wstring& text, int style) { m_study.ShowMessageBox(text.c_str(), style); };
}

rsm::ZorOptimizer* CStudyRunner::PrepareRsmOptimizer(int withRuns) {
  if (!m_study.GetUnitsConverter()) m_study.OnUnitsChanged();
  CScenarioTable& table = m_study.GetScenarioTable();
  const bool calibration = m_study.GetStudyMode() == modeCalibration;
  // Calibration fits its two criteria over the experiments; other studies fit their goals.
  std::vector<std::string> names;
  if (calibration)
    names = GetIntegralStructureFunctionNames();
  else
    for (int g = 0; g < table.GetGoalCount(); ++g) names.push_back(UTF8Encode(table.GetGoal(g)->GetName()));
  rsm::adapters::StudyTableAdapter columns(table);
  if (!m_rsmOptimizer) m_rsmOptimizer = std::make_unique<rsm::ZorOptimizer>();
  const rsm::MessageHandler handler = RsmMessages();
  if (!m_rsmOptimizer->Prepare(columns, m_study.GetObjectiveAndConstraints(), names, handler, withRuns))
    return nullptr;
  if (withRuns == 1 && calibration) {
    IZNQParametricStudyUI* view = m_study.GetUI();
    std::vector<rsm::ZorOptimizer::Run> runs;
    for (auto& fit : ComputeExperimentFits(m_study.GetCalibration(), table,
                                           view ? view->GetCalibrationFlyout() : nullptr, m_study.GetUnitsConverter()))
      runs.push_back({std::move(fit.designValues), std::move(fit.criteria)});
    if (runs.empty()) return nullptr;  // nothing to fit, and nothing to say
    return rsm::ReportRsmResult(m_rsmOptimizer->AddRun(runs), handler) ? nullptr : m_rsmOptimizer.get();
  }
  return rsm::ReportRsmResult(m_rsmOptimizer->AddRuns(columns, withRuns), handler) ? nullptr
                                                                                    : m_rsmOptimizer.get();
}

void CStudyRunner::StoreRsmErrors(const std::vector<double>& errors) {
  auto surface = boost::make_shared<fmu::proj::ResponseSurface>();
  CScenarioTable& table = m_study.GetScenarioTable();
  table.SetResponseSurface(surface);
  surface->SetErrorValues(errors);
}

const fmu::proj::ResponseSurface::ErrorArray& CStudyRunner::RsmErrors() const {
  return m_study.GetScenarioTable().GetResponseSurface().errors;
}

std::shared_ptr<objective_and_constraints> CParametricStudyDlg::GetObjectiveAndConstraints() {
  if (m_objective) return m_objective;
  auto objective = std::make_shared<objective_and_constraints>();
  if (m_mode == modeCalibration) {
    objective->weights = GetCalibrationCriteriaWeights();
    objective->targets.assign(objective->weights.size(), 0.0);
  } else {
    objective->weights.assign(static_cast<std::size_t>(m_table.GetGoalCount()), 1.0);
    objective->targets.assign(static_cast<std::size_t>(m_table.GetGoalCount()), 0.0);
  }
  m_objective = objective;
  return objective;
}

rsm::ZorOptimizer* CParametricStudyDlg::PrepareRsmOptimizer(int withRuns) {
  return m_runner->PrepareRsmOptimizer(withRuns);
}

void CParametricStudyDlg::StoreRsmErrors(const std::vector<double>& errors) { m_runner->StoreRsmErrors(errors); }
