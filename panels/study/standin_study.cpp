/*
 * Runs a study session on a private copy of a document: Open copies the files, starts the core,
 * has the study module make its controller and panel, then loads the study file. The container's
 * shared pointer keeps the controller, while the other methods reach it through a raw pointer in
 * Parts. Solver ends go from the core's finished handler to that controller. TMPDIR changes for
 * the whole process while a session is open, and Close puts it back.
 */
#include "panels/study/standin_study.h"

#include <stdlib.h>

#include <algorithm>
#include <optional>

#include <boost/make_shared.hpp>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "standin/standin_app.h"
#include "standin/standin_core.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/run/scenario_table.h"

namespace ParametricStudy {
namespace {

namespace fs = std::filesystem;

// Handed to the study module as its application. Close empties both pointers, so a reference to
// this object that outlives the session holds neither document nor core.
class StandinStudyApp : public IZNQApp {
 public:
  std::shared_ptr<platform::core::IZNQDocument> document;
  /// The core's application, which tells how many solvers run at once.
  std::shared_ptr<standin::StandinApp> coreApp;
  std::shared_ptr<platform::core::IZNQDocument> GetActiveDocument() override { return document; }
  long GetSolverLimit(platform::core::SolverLimitRecord& record) override {
    return coreApp ? coreApp->GetSolverLimit(record) : IZNQApp::GetSolverLimit(record);
  }
  std::shared_ptr<platform::core::IZNQHostUI> GetHostUIObject() override { return {}; }
  bool RefusesRuns() override { return false; }
};

// The study module's container: keeps the study and has the caller make its panel.
class StandinStudyContainer : public IZNQModelViewControlContainerForActiveX {
 public:
  explicit StandinStudyContainer(StandinStudy::PanelMaker make) : make_(std::move(make)) {}
  boost::shared_ptr<IZNQParametricStudyDlg> kept;
  std::string error;

  long OpenPanel(const CZNQString& title, const wchar_t*, const std::shared_ptr<void>&,
                 const boost::shared_ptr<IZNQParametricStudyDlg>& study, std::shared_ptr<void>&) override {
    kept = study;
    // An empty make_ counts as success and leaves the study without a panel. When make_ fails, the
    // controller is dropped here and error keeps the reason for Open to report.
    if (make_ && !make_(study, title.str(), error)) {
      kept.reset();
      return 3;
    }
    return 0;
  }
  void PanelExists(const CZNQString&) override {}
  boost::signals2::connection RegisterNamePredicate(std::function<bool(const wchar_t*)>) override { return {}; }

 private:
  StandinStudy::PanelMaker make_;
};

fs::path StandinStudyProgramFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // A program at /opt/bin/tool gives /opt/bin; when the link cannot be read, the current folder
  // stands in.
  return ec ? fs::current_path() : self.parent_path();
}

}  // namespace

fs::path ExamplesFolder() {
  if (const char* dir = std::getenv("TARNWELL_EXAMPLES_DIR")) return dir;
  return fs::path(TARNWELL_SOURCE_DIR) / "examples";
}

struct StandinStudy::Parts {
  fs::path scratch;
  // Empty when TMPDIR was not set at all, so that Close unsets it instead of leaving an empty
  // value.
  std::optional<std::string> oldTmp;
  std::unique_ptr<standin::StandinCore> core;
  std::shared_ptr<standin::StandinDocument> document;
  boost::shared_ptr<StandinStudyApp> app = boost::make_shared<StandinStudyApp>();
  boost::shared_ptr<StandinStudyContainer> container;
  // Points into the object container->kept owns, so it must be cleared before kept is reset.
  CParametricStudyDlg* study = nullptr;
};

StandinStudy::StandinStudy() : parts_(std::make_unique<Parts>()) {}

StandinStudy::~StandinStudy() { Close(); }

// Also cleans up after an Open that failed halfway, through the destructor, so each member may
// still be unset. Resetting parts_ at the end makes a second call do nothing.
void StandinStudy::Close() {
  if (!parts_) return;
  Parts& p = *parts_;
  if (p.study && p.study->IsRunning()) {
    p.study->StopCalculation(0);
    // The finished handler must still be in place here, since the wait pumps the main executor for
    // up to 30 seconds so the stopped run can end.
    WaitForRun(std::chrono::milliseconds(30000));
  }
  // The handler holds a bare pointer to Parts, so it goes before anything it reaches.
  if (p.core) p.core->SetFinishedHandler({});
  p.study = nullptr;
  if (p.container) p.container->kept.reset();
  p.document.reset();
  p.app->document.reset();
  p.app->coreApp.reset();
  p.core.reset();
  if (p.oldTmp)
    ::setenv("TMPDIR", p.oldTmp->c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  std::error_code ec;
  // Done after the core is gone, as its runtime folder lies inside the scratch folder. A failed
  // removal is ignored.
  if (!p.scratch.empty()) fs::remove_all(p.scratch, ec);
  parts_.reset();
}

void StandinStudy::RemoveCopy() {
  std::error_code ec;
  // The controller, the core and TMPDIR stay as they are, and parts_ stays set, so a later Close
  // still works.
  if (parts_ && !parts_->scratch.empty()) fs::remove_all(parts_->scratch, ec);
}

std::unique_ptr<StandinStudy> StandinStudy::Open(const fs::path& document, const fs::path& studyFile,
                                                 const std::wstring& title, const PanelMaker& makePanel,
                                                 std::string& error) {
  auto session = std::unique_ptr<StandinStudy>(new StandinStudy);
  Parts& p = *session->parts_;
  // A private copy of the document: the study writes its scenarios' projects beside it.
  if (const char* tmp = std::getenv("TMPDIR")) p.oldTmp = tmp;
  std::string pattern = (p.oldTmp ? *p.oldTmp : std::string("/tmp")) + "/standin-study-XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
  // afterwards. Without TMPDIR the folder is made under /tmp.
  if (!::mkdtemp(pattern.data())) {
    error = "cannot make a scratch folder";
    return nullptr;
  }
  p.scratch = pattern;
  std::error_code ec;
  fs::copy(document, p.scratch / "doc", fs::copy_options::recursive, ec);
  // The study file lands beside the doc folder under its own name: studies/doe-3x3.qjps becomes
  // doe-3x3.qjps in the scratch folder. An earlier copy error skips this step and is reported
  // below.
  if (!ec && !studyFile.empty()) fs::copy_file(studyFile, p.scratch / studyFile.filename(), ec);
  if (ec) {
    error = "cannot copy the document: " + ec.message();
    return nullptr;
  }
  // The study's host data files go to the temporary folder.
  ::setenv("TMPDIR", p.scratch.c_str(), 1);
  standin::CoreOptions options;
  options.mode = standin::SolverMode::kSpawn;
  options.solver_program = StandinStudyProgramFolder() / "standin-solver";
  options.runtime_dir = p.scratch / "runtime";
  p.core = std::make_unique<standin::StandinCore>(options, platform::runtime::Executor::Main());
  p.core->AddAllowedRoot(p.scratch);
  p.document = p.core->OpenDocument(p.scratch / "doc", error);
  if (!p.document) return nullptr;
  // The application must have its document and core before the module is started with it.
  p.app->document = p.document;
  p.app->coreApp = p.core->App();
  p.container = boost::make_shared<StandinStudyContainer>(makePanel);
  if (ZNQ_UI::DisplayParametricStudyDlg(p.app, title.c_str(), p.container) != 0) {
    error = p.container->error.empty() ? "the study module opened no panel" : p.container->error;
    return nullptr;
  }
  // The cast gives null both when nothing was kept and when the kept controller is of another
  // class.
  p.study = dynamic_cast<CParametricStudyDlg*>(p.container->kept.get());
  if (!p.study) {
    error = "the study module kept no controller";
    return nullptr;
  }
  p.study->Runner().SetSystem(p.core.get());
  // Parts is allocated on its own, so this pointer stays good when the session's unique_ptr is
  // moved to the caller.
  p.core->SetFinishedHandler([parts = &p](const GUID& id, int code) {
    CalculationIdentity identity{};
    const auto bytes = platform::GuidToBytes(id);
    std::copy(bytes.begin(), bytes.end(), identity.begin());
    if (parts->study) parts->study->OnCalculationFinished(identity, code);
  });
  if (!studyFile.empty()) {
    std::wstring why;
    if (!p.study->LoadStudyFile(platform::WidePath(p.scratch / studyFile.filename()), why)) {
      error = "the study did not load: " + platform::ToUtf8(why);
      return nullptr;
    }
    // The host names a loaded study after its file, whatever its type; the user may rename it.
    znq_shared_array<int> modes;
    znq_shared_array<CZNQString> names;
    // Every mode in the range gets the same name, for example doe-3x3 from doe-3x3.qjps.
    for (int mode = modeWhatIf; mode <= modeVANTOR; ++mode) {
      modes.push_back(mode);
      names.push_back(CZNQString(platform::WidePath(studyFile.stem())));
    }
    p.study->SetStudyModeNames(modes, names, CZNQString(), CZNQString(), false, false);
  }
  return session;
}

boost::shared_ptr<IZNQParametricStudyDlg> StandinStudy::Controller() const {
  return parts_ ? parts_->container->kept : nullptr;
}

boost::shared_ptr<IZNQUnknown> StandinStudy::HostObject(const boost::shared_ptr<IZNQParametricStudyDlg>& controller) {
  return controller;
}

bool StandinStudy::IsRunning() const { return parts_ && parts_->study && parts_->study->IsRunning(); }

bool StandinStudy::HasPanel() const { return parts_ && parts_->study && parts_->study->GetUI(); }

bool StandinStudy::PressRun() {
  // Needs an open session: unlike IsRunning and HasPanel, this does not test parts_.
  IZNQParametricStudyEventsHandler* handler = parts_->study->GetEventsHandler();
  if (!handler) return false;
  handler->OnButton(btnRun);
  return true;
}

bool StandinStudy::SelectTab(int tab) {
  IZNQParametricStudyUI* ui = parts_->study->GetUI();
  return ui && ui->SelectTab(tab) == 0;
}

bool StandinStudy::WaitForRun(std::chrono::milliseconds limit) {
  // IsRunning is false once the session is closed, so the wait then has nothing to wait for.
  return platform::runtime::Executor::Main().pump_until([this] { return !IsRunning(); }, limit);
}

int StandinStudy::Rows() const { return parts_->study->GetScenarioTable().GetScenarioCount(); }

int StandinStudy::Solved() const {
  const CScenarioTable& table = parts_->study->GetScenarioTable();
  int solved = 0;
  for (int i = 0; i < table.GetScenarioCount(); ++i) {
    // A fresh row for each scenario, so no values carry over from the one before.
    ScenarioRow row;
    table.GetScenario(i)->GetRowData(row);
    if (row.status == kSolved) ++solved;
  }
  return solved;
}

void StandinStudy::PrintRows(std::ostream& out) const {
  const CScenarioTable& table = parts_->study->GetScenarioTable();
  for (int i = 0; i < table.GetScenarioCount(); ++i) {
    ScenarioRow row;
    table.GetScenario(i)->GetRowData(row);
    // Rows are numbered from 1 in the output, so scenario 0 prints as row 1.
    out << "row " << i + 1 << " status " << row.status;
    for (const auto& text : row.parameterTexts) out << ' ' << platform::ToUtf8(text.str());
    out << " |";
    for (const auto& value : row.goalValues) out << ' ' << platform::ToUtf8(value.text.str());
    out << '\n';
  }
}

}  // namespace ParametricStudy
