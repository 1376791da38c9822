// The product's side of a study in the stand-in CAD host: the stand-in core opens a copy of a
// document, the study module opens its controller over it, and the container it asks for the
// panel opens the panel host with the controller as the host object, as the product does.
// The solvers' ends come back to the controller on the main executor.
#include "tools/ui-host/study_host.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

#include <boost/make_shared.hpp>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "standin/standin_core.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/run/scenario_table.h"
#include "platform/winapi/module.h"
#include "platform/winapi/winapi.h"

namespace ui_host {
namespace {

namespace fs = std::filesystem;

// The entry of the panel host that takes the host's request with its host object.
using CreateTabrixForEntry = long (*)(host::IZNQModelViewControlContainerForActiveX* container,
                                      const char16_t* siteName, const char16_t* bitmapName,
                                      const boost::shared_ptr<IZNQUnknown>* hostObject, HWND* panel);

class HostApp : public IZNQApp {
 public:
  std::shared_ptr<platform::core::IZNQDocument> document;
  std::shared_ptr<platform::core::IZNQDocument> GetActiveDocument() override { return document; }
  std::shared_ptr<platform::core::IZNQHostUI> GetHostUIObject() override { return {}; }
  bool RefusesRuns() override { return false; }
};

// The study module's container: opens the panel host's study panel in a site of the task pane.
class PanelContainer : public IZNQModelViewControlContainerForActiveX {
 public:
  PanelContainer(host::RecordingContainer& host, std::vector<HMODULE>& modules) : host_(host), modules_(modules) {}
  boost::shared_ptr<IZNQParametricStudyDlg> kept;
  HWND panel = nullptr;
  std::string error;

  // Called by the study module while Open is still inside DisplayParametricStudyDlg. Returns 0
  // when the panel exists; otherwise 3, with the reason left in the error field for Open to pass
  // on.
  long OpenPanel(const CZNQString& title, const wchar_t* bitmapName, const std::shared_ptr<void>&,
                 const boost::shared_ptr<IZNQParametricStudyDlg>& study, std::shared_ptr<void>&) override {
    HMODULE module = LoadLibraryW(L"Tabrix.dll");
    if (!module) return Refuse("cannot load Tabrix.dll");
    modules_.push_back(module);
    auto entry = reinterpret_cast<CreateTabrixForEntry>(GetProcAddress(module, "CreateTabrixFor"));
    if (!entry) return Refuse("Tabrix.dll has no CreateTabrixFor entry");
    // Stored before the entry is called, because Open later takes the controller from here; a
    // refusal below clears it again.
    kept = study;
    const std::u16string site = platform::ToUtf16(title.str());
    const std::u16string bitmap = platform::ToUtf16(bitmapName ? bitmapName : L"IDB_TAB_STUDY");
    // The entry takes the address of a pointer to the base interface, so a separate object of
    // exactly that type is needed; the address of the study pointer would not do.
    const boost::shared_ptr<IZNQUnknown> object = study;
    if (entry(&host_, site.c_str(), bitmap.c_str(), &object, &panel) != 0 || !panel) {
      kept.reset();
      return Refuse("the panel host made no study panel");
    }
    return 0;
  }
  void PanelExists(const CZNQString&) override {}
  boost::signals2::connection RegisterNamePredicate(std::function<bool(const wchar_t*)>) override { return {}; }

 private:
  long Refuse(std::string why) {
    error = std::move(why);
    return 3;
  }
  host::RecordingContainer& host_;
  std::vector<HMODULE>& modules_;
};

// Follows the link to the running executable, so the solver is looked for beside the program and
// not in the caller's working folder. If the link cannot be read, the current folder is used.
fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

}  // namespace

struct StudySession::Parts {
  fs::path scratch;
  // Empty means TMPDIR was not set before, which Close must tell apart from a set value: it then
  // removes the variable and restores nothing.
  std::optional<std::string> oldTmp;
  std::unique_ptr<standin::StandinCore> core;
  std::shared_ptr<standin::StandinDocument> document;
  boost::shared_ptr<HostApp> app = boost::make_shared<HostApp>();
  boost::shared_ptr<PanelContainer> container;
  // Borrowed: the container's kept pointer owns the controller, so this must be cleared before
  // that one is reset.
  CParametricStudyDlg* study = nullptr;
};

StudySession::StudySession() : parts_(std::make_unique<Parts>()) {}

StudySession::~StudySession() { Close(); }

// Runs once; later calls find no parts and return. The destructor calls it too, so a failed Open
// is cleaned up the same way at whatever step it stopped, which is why each part is checked before
// use.
void StudySession::Close() {
  if (!parts_) return;
  Parts& p = *parts_;
  if (p.study && p.study->IsRunning()) {
    p.study->StopCalculation(0);
    // The end of a calculation reaches the controller through the main executor, so the executor
    // must keep running here for the state to change. The wait gives up after 30 seconds.
    platform::runtime::Executor::Main().pump_until([&] { return !p.study->IsRunning(); },
                                                   std::chrono::milliseconds(30000));
  }
  // The handler holds a plain pointer to the parts, so it is removed before anything it would
  // reach is taken down.
  if (p.core) p.core->SetFinishedHandler({});
  p.study = nullptr;
  if (p.container) p.container->kept.reset();
  // Both references to the document, this one and the app's, are dropped before the core that
  // opened it.
  p.document.reset();
  p.app->document.reset();
  p.core.reset();
  if (p.oldTmp)
    ::setenv("TMPDIR", p.oldTmp->c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  std::error_code ec;
  if (!p.scratch.empty()) fs::remove_all(p.scratch, ec);
  parts_.reset();
}

std::unique_ptr<StudySession> StudySession::Open(host::RecordingContainer& host, std::vector<HMODULE>& modules,
                                                 const fs::path& document, const fs::path& studyFile,
                                                 const std::string& site, std::string& error) {
  auto session = std::unique_ptr<StudySession>(new StudySession);
  Parts& p = *session->parts_;
  // A private copy of the document: the study writes its scenarios' projects beside it.
  if (const char* tmp = std::getenv("TMPDIR")) p.oldTmp = tmp;
  // mkdtemp replaces the six X characters in place, so the pattern must be a writable string.
  std::string pattern = (p.oldTmp ? *p.oldTmp : std::string("/tmp")) + "/ui-host-study-XXXXXX";
  const char* made = ::mkdtemp(pattern.data());
  if (!made) {
    error = "cannot make a scratch folder";
    return nullptr;
  }
  p.scratch = made;
  std::error_code ec;
  fs::copy(document, p.scratch / "doc", fs::copy_options::recursive, ec);
  // Skipped when the first copy failed, so the error code still describes that failure in the
  // check below.
  if (!ec && !studyFile.empty()) fs::copy_file(studyFile, p.scratch / studyFile.filename(), ec);
  if (ec) {
    error = "cannot copy the document: " + ec.message();
    return nullptr;
  }
  // The study's host data files go to the temporary folder.
  ::setenv("TMPDIR", p.scratch.c_str(), 1);
  standin::CoreOptions options;
  options.mode = standin::SolverMode::kSpawn;
  options.solver_program = ProgramFolder() / "standin-solver";
  options.runtime_dir = p.scratch / "runtime";
  p.core = std::make_unique<standin::StandinCore>(options, platform::runtime::Executor::Main());
  p.core->AddAllowedRoot(p.scratch);
  p.document = p.core->OpenDocument(p.scratch / "doc", error);
  if (!p.document) return nullptr;
  p.app->document = p.document;
  p.container = boost::make_shared<PanelContainer>(host, modules);
  const std::wstring title = platform::FromUtf8(site);
  // The panel is made inside this call. The container's own reason is preferred, since it is more
  // exact than the general text; it is empty if the container was never asked or did not refuse.
  if (ZNQ_UI::DisplayParametricStudyDlg(p.app, title.c_str(), p.container) != 0) {
    error = p.container->error.empty() ? "the study module opened no panel" : p.container->error;
    return nullptr;
  }
  // Gives null both when nothing was kept and when the kept object is of another class, so one
  // check covers the two.
  p.study = dynamic_cast<CParametricStudyDlg*>(p.container->kept.get());
  if (!p.study) {
    error = "the study module kept no controller";
    return nullptr;
  }
  session->panel_ = p.container->panel;
  p.study->Runner().SetSystem(p.core.get());
  // Captures the address of the parts, not of the session: they live on the heap and stay in place
  // until Close, which removes this handler first.
  p.core->SetFinishedHandler([parts = &p](const GUID& id, int code) {
    CalculationIdentity identity{};
    const auto bytes = platform::GuidToBytes(id);
    std::copy(bytes.begin(), bytes.end(), identity.begin());
    if (parts->study) parts->study->OnCalculationFinished(identity, code);
  });
  if (!studyFile.empty()) {
    std::wstring why;
    // Loads the copy in the scratch folder, not the file the caller named.
    if (!p.study->LoadStudyFile(platform::WidePath(p.scratch / studyFile.filename()), why)) {
      error = "the study did not load: " + platform::ToUtf8(why);
      return nullptr;
    }
  }
  platform::winapi::Pump();
  return session;
}

// Needs a session that Open returned and that is not closed yet. Returns true when the run ended
// within the limit, whatever the scenarios' results; Solved tells how many succeeded.
bool StudySession::Run(std::chrono::milliseconds limit, std::string& error) {
  Parts& p = *parts_;
  IZNQParametricStudyEventsHandler* handler = p.study->GetEventsHandler();
  if (!handler) {
    error = "the study has no events handler";
    return false;
  }
  // What the panel's run button sends.
  handler->OnButton(btnRun);
  // Ends as soon as the controller is no longer running. At the time limit the run is not stopped,
  // only reported; Close stops it later.
  const bool ended = platform::runtime::Executor::Main().pump_until([&] { return !p.study->IsRunning(); }, limit);
  platform::winapi::Pump();
  if (!ended) error = "the run did not end";
  return ended;
}

int StudySession::Solved() const {
  const CScenarioTable& table = parts_->study->GetScenarioTable();
  int solved = 0;
  for (int i = 0; i < table.GetScenarioCount(); ++i) {
    ScenarioRow row;
    table.GetScenario(i)->GetRowData(row);
    if (row.status == kSolved) ++solved;
  }
  return solved;
}

// Writes one line per scenario, numbered from 1: the status as its number, the parameter texts, a
// bar, then the goal texts. Two parameters and one goal give "row 1 status S p1 p2 | g1", with S
// the status.
void StudySession::PrintRows(std::ostream& out) const {
  const CScenarioTable& table = parts_->study->GetScenarioTable();
  for (int i = 0; i < table.GetScenarioCount(); ++i) {
    ScenarioRow row;
    table.GetScenario(i)->GetRowData(row);
    out << "row " << i + 1 << " status " << row.status;
    for (const auto& text : row.parameterTexts) out << ' ' << platform::ToUtf8(text.str());
    out << " |";
    for (const auto& value : row.goalValues) out << ' ' << platform::ToUtf8(value.text.str());
    out << '\n';
  }
}

}  // namespace ui_host
