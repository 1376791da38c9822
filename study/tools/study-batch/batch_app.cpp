// The batch main job, step by step: platform start, the document, the study bound to a
// windowless panel, load and check, the run (waiting on the executor), surfaces, workbook,
// save, summary.
#include "study/tools/study-batch/batch_app.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cwctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include <boost/make_shared.hpp>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/base/product_log.h"
#include "platform/base/qt_display.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "platform/files/work_folder.h"
#include "platform/runtime/executor.h"
#include "standin/standin_app.h"
#include "standin/standin_core.h"
#include "study/controller/headless_view.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/run/project_files.h"
#include "study/model/module_strings.h"
#include "study/tools/study-batch/serve.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::wstring ScenarioStatusText(int status);

namespace {

std::string U8(const std::wstring& text) { return platform::ToUtf8(text); }

// Wide form of a path through UTF-8 (a path's own wide form depends on the locale and fails
// for characters outside ASCII).
std::wstring Wide(const std::filesystem::path& p) { return platform::WidePath(p); }

/// The product core's application object over the opened document.
class BatchApp : public IZNQApp {
 public:
  std::shared_ptr<platform::core::IZNQDocument> document;
  std::shared_ptr<platform::core::IZNQHostUI> hostUi;
  std::shared_ptr<platform::core::IZNQDocument> GetActiveDocument() override { return document; }
  std::shared_ptr<platform::core::IZNQHostUI> GetHostUIObject() override { return hostUi; }
  // The stand-in tells the machine's cores, or the document's own limit when it sets one.
  long GetSolverLimit(platform::core::SolverLimitRecord& record) override {
    return core ? core->GetSolverLimit(record) : kCannotTell;
  }
  bool RefusesRuns() override { return false; }
  void ModelChange(int phase) override {
    if (core) core->ModelChange(phase);
  }
  std::shared_ptr<platform::core::IZNQApp> core;  // the core's own application object
};

/// The windowless panel; every message box it answers is logged with its answer.
class BatchView : public CHeadlessStudyView {
 public:
  long ShowMessage(const wchar_t* text, const wchar_t* caption, ZNQMessageBoxOptions_e options,
                   ZNQMessageBoxResults_e& result) override {
    const long rc = CHeadlessStudyView::ShowMessage(text, caption, options, result);
    static const char* const names[] = {"OK", "Yes", "No", "Cancel"};
    const std::string answer = result >= 0 && result <= 3 ? names[result] : "?";
    std::fprintf(stderr, "study-batch: message (options %d) answered %s: %s\n", static_cast<int>(options),
                 answer.c_str(), U8(text ? text : L"").c_str());
    platform::WriteProductLog(0, L"study-batch: message answered " + platform::FromUtf8(answer) + L": " +
                                     std::wstring(text ? text : L""));
    return rc;
  }
};

/// The host's container: the panel it opens is the windowless one.
class BatchContainer : public IZNQModelViewControlContainerForActiveX {
 public:
  explicit BatchContainer(BatchView& view) : m_view(view) {}
  boost::shared_ptr<IZNQParametricStudyDlg> study;
  long OpenPanel(const CZNQString&, const wchar_t*, const std::shared_ptr<void>&,
                 const boost::shared_ptr<IZNQParametricStudyDlg>& panelStudy,
                 std::shared_ptr<void>&) override {
    study = panelStudy;
    study->SetUI(&m_view);
    return 0;
  }
  void PanelExists(const CZNQString&) override {}
  boost::signals2::connection RegisterNamePredicate(std::function<bool(const wchar_t*)>) override {
    return {};
  }

 private:
  BatchView& m_view;
};

// The run's private temporary folders below the temporary folder are named so.
constexpr std::string_view kWorkFolderPrefix = "study-batch-";

int SetupError(const std::string& why) {
  std::fprintf(stderr, "study-batch: %s\n", why.c_str());
  Json summary;
  summary["error"] = why;
  summary["exitCode"] = 2;
  // The reason may quote a path or an option as given, which need not be UTF-8.
  std::cout << platform::DumpJson(summary, 2, platform::JsonInvalidText::Replace) << std::endl;
  return 2;
}

}  // namespace

bool ParseTimeout(const char* text, std::chrono::milliseconds& timeout) {
  if (!text) return false;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(seconds) || !(seconds > 0)) return false;
  // The timer counts milliseconds in 64 bits: a longer time would wrap round and fire at once.
  const double milliseconds = std::ceil(seconds * 1000);
  if (!(milliseconds < static_cast<double>(std::numeric_limits<std::chrono::milliseconds::rep>::max())))
    return false;
  timeout = std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(milliseconds));
  return true;
}

bool ApplyAnswers(const std::string& answers, CMessageBoxPolicy& policy, std::string& why) {
  if (answers == "safe") return true;
  if (answers == "yes") {
    policy.AnswerAll(4, mbrYes);
    policy.AnswerAll(8, mbrYes);
    policy.AnswerAll(1, mbrOk);
    return true;
  }
  std::ifstream in(answers);
  if (!in) {
    why = "the answer policy file cannot be read: " + answers;
    return false;
  }
  Json rules = platform::ParseJson<Json>(in, false);
  if (!rules.is_object()) {
    why = "the answer policy file is no JSON object: " + answers;
    return false;
  }
  static const std::map<std::string, ZNQMessageBoxResults_e> words = {
      {"ok", mbrOk}, {"yes", mbrYes}, {"no", mbrNo}, {"cancel", mbrCancel}};
  for (const auto& [key, value] : rules.items()) {
    const auto word = value.is_string() ? words.find(value.get<std::string>()) : words.end();
    if (word == words.end()) {
      why = "the answer for '" + key + "' is none of ok, yes, no, cancel";
      return false;
    }
    // A key of digits names a text by its resource id.
    std::wstring text = platform::FromUtf8(key);
    if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos) {
      int id = 0;
      const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
      if (error != std::errc() || end != key.data() + key.size()) {
        why = "the answer policy key '" + key + "' is no resource id (too large)";
        return false;
      }
      const CZNQString resource = LoadModuleString(id);
      if (!resource.IsEmpty()) text = resource.str();
    }
    policy.AddRule(text, -1, word->second);
  }
  return true;
}

namespace {

/// Posts the stop to the executor when SIGINT or SIGTERM arrives.
class SignalRelay {
 public:
  SignalRelay(int signalFd, std::function<void(int)> onSignal)
      : m_fd(signalFd), m_wake(::eventfd(0, EFD_CLOEXEC)), m_onSignal(std::move(onSignal)) {
    m_thread = std::thread([this] { Loop(); });
  }
  ~SignalRelay() {
    const std::uint64_t one = 1;
    if (::write(m_wake, &one, sizeof one) < 0) {
      // The thread then ends at the next signal; nothing else can be done here.
    }
    m_thread.join();
    ::close(m_wake);
  }

 private:
  void Loop() {
    for (;;) {
      pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      signalfd_siginfo info{};
      if (::read(m_fd, &info, sizeof info) == sizeof info) {
        const int signal = static_cast<int>(info.ssi_signo);
        platform::runtime::Executor::Main().post([this, signal] { m_onSignal(signal); });
      }
    }
  }
  int m_fd;
  int m_wake;
  std::function<void(int)> m_onSignal;
  std::thread m_thread;
};

// What the study file itself says, before the load reads it as the panel would: the rows it
// holds ("Scenario" entries of "Scenarios", -1 when unreadable) and its study mode's text.
struct SavedStudy {
  int rows = -1;
  std::optional<std::wstring> modeText;
};

SavedStudy ReadSavedStudy(const fs::path& studyFile) {
  SavedStudy saved;
  CZNQProjectSettings root;
  if (!root.LoadFromFile(Wide(studyFile))) return saved;
  saved.rows = 0;
  CZNQProjectSettings globals;
  std::wstring mode;
  if (root.GetChild(L"Globals", globals, 0) && globals.GetString(L"StudyMode", mode)) saved.modeText = mode;
  CZNQProjectSettings scenarios;
  if (!root.GetChild(L"Scenarios", scenarios, 0)) return saved;
  std::vector<CZNQProjectSettings> rows;
  scenarios.GetChildren(L"Scenario", rows);
  saved.rows = static_cast<int>(rows.size());
  return saved;
}

// The load reads a study mode it does not know (outside 0 to 6, or no number) as a what-if
// study, as every stored study expects; the run says so. Empty when the mode is one of 0 to 6.
std::string UnknownStudyModeNote(const SavedStudy& saved) {
  if (!saved.modeText) return {};
  const std::string text = U8(*saved.modeText);
  long long value = -1;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  while (first < last && *first == ' ') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc() && end == last && value >= modeWhatIf && value <= modeVANTOR) return {};
  return "the study mode \"" + text + "\" (Globals/StudyMode) is none of 0 to 6; it is loaded as 0 (what-if)";
}

// The study's folder name names a folder below the document's project folder whatever
// separators lead it; only a ".." part would lead out of it. The run makes the last folder
// only: a nested name's parent must exist, checked once here instead of failing every row.
std::string RefusedFolderName(const std::wstring& name, const fs::path& projectFolder) {
  const std::string text = U8(name);
  const auto parts = StudyFolderNameParts(name);
  for (const auto& part : parts)
    if (part == L"..")
      return "the study folder name \"" + text +
             "\" (FolderName) holds \"..\"; it must name a folder below the document's project folder";
  if (parts.size() < 2) return {};
  fs::path parent = projectFolder;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) parent /= platform::PathFromWide(parts[i]);
  std::error_code ec;
  if (fs::is_directory(parent, ec)) return {};
  return "the study folder name \"" + text + "\" (FolderName) names a folder in " + parent.string() +
         ", which does not exist; only the study folder itself is made";
}

// The rows of a study whose variations list their values are the rows the panel made from
// them; a file edited by hand may list other values than its stored rows hold. The stored rows
// are what runs: each difference is named, with how to have the rows made again.
std::vector<std::string> RowsDifferingFromVariations(CParametricStudyDlg& study) {
  std::vector<std::string> notes;
  CScenarioTable& table = study.GetScenarioTable();
  if (table.GetScenarioCount() == 0) return notes;
  const auto& definition = study.GetStudyDefinition();
  for (int c = 0; c < table.GetParameterCount(); ++c) {
    const auto column = table.GetParameter(c);
    if (!column) continue;
    unsigned index = 0;
    const auto parameter = definition.FindParameter(column, index) ? definition.GetParameter(static_cast<int>(index))
                                                                    : column;
    if (!parameter || parameter->GetVariationKind() != vtDiscrete) continue;
    std::set<std::wstring> listed;
    for (const auto& value : parameter->GetValues())
      if (value) listed.insert(value->GetRawText().str());
    if (listed.empty()) continue;
    std::set<std::wstring> held;
    std::map<std::wstring, std::vector<int>> unlisted;
    for (int r = 0; r < table.GetScenarioCount(); ++r) {
      const auto row = table.GetScenario(r);
      const auto value = row ? row->GetParameterValue(c) : nullptr;
      if (!value) continue;
      const std::wstring text = value->GetRawText().str();
      held.insert(text);
      if (!listed.count(text)) unlisted[text].push_back(r + 1);
    }
    const std::string name = U8(parameter->Name.str());
    for (const auto& [text, rows] : unlisted) {
      std::string which;
      for (int r : rows) which += (which.empty() ? "" : ", ") + std::to_string(r);
      notes.push_back(name + ": row(s) " + which + " hold " + U8(text) + ", which its variation does not list");
    }
    for (const auto& text : listed)
      if (!held.count(text)) notes.push_back(name + ": its variation lists " + U8(text) + ", which no row holds");
  }
  return notes;
}

// The last line of a row's solver log ("diverged at step 12"); empty without one.
std::string LastSolverLogLine(const std::wstring& folder) {
  std::ifstream in(fs::path(U8(folder)) / "brp_files" / "solver.log");
  std::string line, last;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  if (!last.empty() && last.back() == '\r') last.pop_back();
  return last;
}

// As the panel does when its scenario tab opens: the rows follow the study's parameters and
// goals (a study saved without rows gets its design's rows). Rows with results are kept unless
// the answer policy agrees to lose them.
void RebuildRowsAsThePanelDoes(CParametricStudyDlg& study) { study.OnTabActivated(tabScenarios); }

// --save keeps the file it replaces beside it, as FILE.bak; false (with why) when it cannot.
// The backup is a file of its own, put in place by a rename: whatever stood at its name (a
// link to a file elsewhere, an older backup) is replaced, never written through.
bool KeepBackup(const fs::path& studyFile, fs::path& backup, std::string& why) {
  backup = studyFile;
  backup += ".bak";
  std::ifstream in(studyFile, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    why = "the previous study file cannot be read to keep it as " + backup.string();
    return false;
  }
  platform::files::ReplaceOptions replace;
  replace.follow_link = false;
  std::error_code ec;
  if (platform::files::ReplaceFileAtomically(backup, bytes, replace, &ec)) return true;
  why = "the previous study file cannot be kept as " + backup.string() + ": " + ec.message();
  return false;
}

}  // namespace

int RunBatch(const BatchOptions& options) {
  // Signals come in through a descriptor, read on a thread and posted to the main thread. The
  // mask is set before any thread starts, so every thread inherits it.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  const int signalFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (signalFd < 0) return SetupError("the stop signals cannot be received");

  // The external optimiser's exchange folder is the optimiser's: it is used, never made.
  fs::path ioFolder;
  if (options.ioFolder) {
    std::error_code e;
    ioFolder = fs::absolute(*options.ioFolder, e);
    if (e || !fs::is_directory(ioFolder, e))
      return SetupError("the exchange folder does not exist or is no folder: " + options.ioFolder->string());
  }

  auto& executor = platform::runtime::Executor::Main();
  standin::CoreOptions coreOptions;
  coreOptions.mode = options.inlineSolver ? standin::SolverMode::kInline : standin::SolverMode::kSpawn;
  std::error_code ec;
  // The solver of this computer's rows: as asked, else as the environment says (the core reads
  // TARNWELL_STANDIN_SOLVER), else the one beside this program.
  const char* solverEnv = std::getenv("TARNWELL_STANDIN_SOLVER");
  if (options.solverProgram) {
    const fs::path solver = fs::absolute(*options.solverProgram, ec);
    if (ec || !fs::is_regular_file(solver, ec) || ::access(solver.c_str(), X_OK) != 0)
      return SetupError("--solver-program " + options.solverProgram->string() + " is not a program that can be run");
    coreOptions.solver_program = solver;
  } else if (solverEnv && *solverEnv) {
    if (::access(solverEnv, X_OK) != 0)
      return SetupError(std::string("TARNWELL_STANDIN_SOLVER ") + solverEnv + " is not a program that can be run");
  } else if (fs::exists(options.programFolder / "standin-solver", ec)) {
    coreOptions.solver_program = options.programFolder / "standin-solver";
  }
  // The study's temporary files (host data requests, parameter files) go into a private folder
  // that the core may write to; it goes with the run, and a run sweeps the folders of runs that
  // were killed.
  platform::files::RemoveStaleWorkFolders(kWorkFolderPrefix);
  std::error_code workError;
  std::optional<platform::files::WorkFolder> workFolder =
      platform::files::WorkFolder::Make(kWorkFolderPrefix, {}, &workError);
  if (!workFolder) return SetupError("no private temporary folder can be made: " + workError.message());
  const fs::path privateTemp = workFolder->path();
  ::setenv("TMPDIR", privateTemp.c_str(), 1);
  auto core = std::make_unique<standin::StandinCore>(coreOptions, executor);
  core->AddAllowedRoot(privateTemp);
  std::string error;
  const fs::path documentFolder = fs::absolute(options.document);
  auto document = core->OpenDocument(documentFolder, error);
  if (!document) return SetupError("the document cannot be opened: " + error);

  auto app = boost::make_shared<BatchApp>();
  app->document = document;
  app->core = core->App();
  BatchView view;
  std::string why;
  if (!ApplyAnswers(options.answers, view.policy, why)) return SetupError(why);
  auto container = boost::make_shared<BatchContainer>(view);
  const std::wstring title = options.name.empty() ? Wide(options.study.stem()) : options.name;
  if (ZNQ_UI::DisplayParametricStudyDlg(app, title.c_str(), container) != 0 || !container->study)
    return SetupError("the study panel could not be opened");
  auto* study = dynamic_cast<CParametricStudyDlg*>(container->study.get());
  if (!study) return SetupError("the study panel holds no study controller");
  struct Unbind {
    boost::shared_ptr<IZNQParametricStudyDlg>& study;
    ~Unbind() {
      if (study) study->ReleaseUI();
    }
  } unbind{container->study};

  // Values are read in the units of the study; the converter must exist before the load.
  if (study->OnUnitsChanged() != 0) return SetupError("the units converter cannot be made");
  std::wstring loadWhy;
  // A host that only serves may start without a study.
  const bool withStudy = !options.serve || !options.study.empty();
  const fs::path studyFile = withStudy ? fs::absolute(options.study) : fs::path();
  if (withStudy && !study->LoadStudyFile(Wide(studyFile), loadWhy)) {
    // A damaged file: where the XML reader stopped in it.
    pugi::xml_document xml;
    std::error_code fileError;
    const bool plainFile = fs::is_regular_file(studyFile, fileError);
    const pugi::xml_parse_result parsed = plainFile ? xml.load_file(studyFile.c_str()) : pugi::xml_parse_result();
    if (plainFile && !parsed && parsed.status != pugi::status_file_not_found && parsed.status != pugi::status_io_error) {
      std::ifstream in(studyFile, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0)),
                                                   text.size());
      const long line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
      std::fprintf(stderr, "study-batch: %s: line %ld: %s\n", studyFile.string().c_str(), line, parsed.description());
    }
    return SetupError("the study cannot be loaded: " + U8(loadWhy));
  }
  // The entries the load left out, each with the key its reader missed.
  for (const LeftOutEntry& left : study->lastLoadLeftOut) {
    static const std::map<std::wstring, std::string> sections = {
        {L"Group", "Parameters/"}, {L"Feature", "Parameters/"}, {L"Parameter", "Parameters/"},
        {L"Goal", "Goals/"},       {L"Computer", "Globals/"},   {L"Scenario", "Scenarios/"}};
    const auto section = sections.find(left.list);
    std::string line = "study-batch: the study file's entry " + (section == sections.end() ? "" : section->second) +
                       U8(left.list) + " " + std::to_string(left.position + 1) + " (index " +
                       std::to_string(left.position) + ") could not be read";
    if (!left.key.empty())
      line += left.keyUnreadable ? ": its key " + U8(left.key) + " holds a value that cannot be read"
                                 : ": it lacks the key " + U8(left.key);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  CZNQString validation;
  if (withStudy && study->Validate(validation, true) != 0) {
    // For a run the problems go into the question and the report is emptied; the refused
    // study is asked again, not for a run, for the problems themselves.
    if (validation.IsEmpty()) study->Validate(validation, false);
    if (validation.IsEmpty()) validation = L"the study could not be checked against the document";
    return SetupError("the study does not match the document: " + U8(validation.str()));
  }
  const SavedStudy saved = withStudy ? ReadSavedStudy(studyFile) : SavedStudy{};
  if (const std::string note = UnknownStudyModeNote(saved); !note.empty())
    std::fprintf(stderr, "study-batch: %s\n", note.c_str());
  if (const std::string refused = RefusedFolderName(study->studyFolderName.str(), platform::PathFromWide(study->HostFolder())); !refused.empty())
    return SetupError(refused);
  const int savedRows = withStudy ? saved.rows : 0;
  const int loadedRows = study->GetScenarioTable().GetScenarioCount();
  RebuildRowsAsThePanelDoes(*study);
  // Optimisers bring their own rows; every other study must have some to run.
  const VaristadMode mode = study->GetStudyMode();
  const bool rowsComeFromTheRun =
      mode == modeGoalOptimization || mode == modeExternalOptimizer || mode == modeVANTOR;
  if (!options.serve && !rowsComeFromTheRun && study->GetScenarioTable().GetScenarioCount() == 0)
    return SetupError("the study has no rows to run");
  // A row on a computer the study's list does not hold would wait for it for ever: refused.
  if (!options.serve) {
    CScenarioTable& rows = study->GetScenarioTable();
    for (int r = 0; r < rows.GetScenarioCount(); ++r) {
      const auto s = rows.GetScenario(r);
      if (!s || !s->MustCalculate() || !s->runOptions.UseComputer) continue;
      if (!study->GetComputerPool().FindComputer(s->runOptions.Computer))
        return SetupError("row " + std::to_string(r + 1) + " names the computer " + U8(s->runOptions.Computer.str()) +
                          ", which the study's computer list does not hold");
    }
  }
  // What the exports will refuse is known now: refused before any row runs.
  if (!options.serve && options.exports.fmu && mode != modeCharacterization)
    return SetupError("--fmu exports the component of a characterization study; this study's mode is " +
                      std::to_string(static_cast<int>(mode)) + ", not " +
                      std::to_string(static_cast<int>(modeCharacterization)));
  if (!options.serve && options.exports.compareWorkbook && !rowsComeFromTheRun) {
    const int count = study->GetScenarioTable().GetScenarioCount();
    for (const int r : options.exports.compareRows)
      if (r > count)
        return SetupError("--compare-rows names row " + std::to_string(r) + ", which the study does not hold (it has " +
                          std::to_string(count) + " rows)");
  }
  if (!options.serve && !rowsComeFromTheRun) {
    if (const auto notes = RowsDifferingFromVariations(*study); !notes.empty()) {
      std::fprintf(stderr, "study-batch: the stored rows differ from the variations; the stored rows are run:\n");
      for (const auto& note : notes) std::fprintf(stderr, "study-batch:   %s\n", note.c_str());
      std::fprintf(stderr, "%s",
                   mode == modeWhatIf
                       ? "study-batch: to run the variations instead, remove the file's Scenarios/Scenario "
                         "entries: the rows are then made from the variations, as the panel makes them\n"
                       : "study-batch: to run the variations instead, make the rows again in the study panel "
                         "(its scenario tab) and save the study, or edit the rows' own values "
                         "(Scenarios/Scenario/Parameter)\n");
    }
  }
  // No more solvers run at once than the host allows.
  int maxSolvers = options.maxSolvers;
  if (const int hostLimit = study->GetHostSolverLimit(); hostLimit > 0 && maxSolvers > hostLimit) {
    std::fprintf(stderr, "study-batch: the host runs at most %d solvers at once; --max-solvers %d gives %d\n",
                 hostLimit, maxSolvers, hostLimit);
    maxSolvers = hostLimit;
  }
  if (maxSolvers > 0) {
    study->SetMaxSolvers(maxSolvers);
    // The machine's cores are shared among the solvers that run at once: by the rows there
    // are, and by the rows the run adds (an optimiser's points, the engine's designs), which
    // take the study's run options. A row that would hold more than its share would keep the
    // others from starting.
    znq_shared_array<VaristadComputer> computers;
    study->GetComputerPool().GetComputers(computers);
    const int cores = computers.empty() ? 1 : std::max(1, computers[0].cores / maxSolvers);
    const auto share = [cores](StudyRunOptions& o) {
      if (!o.CPULimit || *o.CPULimit <= 0 || *o.CPULimit > cores) o.CPULimit = cores;
    };
    share(study->GetStudyOptions().RunOptions);
    CScenarioTable& rows = study->GetScenarioTable();
    for (int r = 0; r < rows.GetScenarioCount(); ++r)
      if (const auto s = rows.GetScenario(r)) share(s->runOptions);
  }
  // As the host does, the panel's toolbar names the study (the engine's study takes that name).
  const CZNQString studyName(title);
  study->SetStudyModeNames(znq_shared_array<int>{static_cast<int>(study->GetStudyMode())},
                           znq_shared_array<CZNQString>{studyName}, studyName, studyName, false, true);
  if (!ioFolder.empty()) {
    if (study->GetStudyMode() != modeExternalOptimizer)
      std::fprintf(stderr, "study-batch: --io is used by external-optimiser studies only\n");
    study->SetIOFolder(CZNQString(Wide(ioFolder)), 0);
  }

  CStudyRunner& runner = study->Runner();
  runner.SetSystem(core.get());
  // A dispatcher that refuses this computer's secret would hold the rows on it back as if it
  // did not answer, for as long as the run lasts: those rows fail at once, with the reason.
  if (!options.serve) {
    znq_shared_array<VaristadComputer> computers;
    study->GetComputerPool().GetComputers(computers);
    CScenarioTable& rows = study->GetScenarioTable();
    for (const VaristadComputer& computer : computers) {
      VaristadComputer fresh;
      if (study->TestComputerConnection(computer.name, computer.port, fresh) != ccsNoDescription) continue;
      const std::string why = "the dispatcher at " + U8(computer.name.str()) + ":" + std::to_string(computer.port) +
                              " refused this computer's secret (service_client_secret)";
      std::fprintf(stderr, "study-batch: %s\n", why.c_str());
      for (int r = 0; r < rows.GetScenarioCount(); ++r) {
        const auto s = rows.GetScenario(r);
        if (!s || !s->MustCalculate() || !s->runOptions.UseComputer || !(s->runOptions.Computer == computer.name))
          continue;
        s->status = kFailedRefused;
        s->statusText = CZNQString(platform::FromUtf8(why));
        s->runOptions.Recalculate = false;
        std::fprintf(stderr, "study-batch: row %d of %d: %s (%s)\n", r + 1, rows.GetScenarioCount(),
                     U8(ScenarioStatusText(s->status)).c_str(), why.c_str());
      }
    }
  }
  std::vector<std::string> viewerArgs;
  // The viewer needs a display: without one it would end at once, so it is not started and the
  // run says so instead of reporting it started.
  const bool viewerCanStart = options.viewer && platform::DisplayAvailable();
  if (options.viewer && !viewerCanStart)
    std::fprintf(stderr, "study-batch: the viewer will not be started: %s\n",
                 std::string(platform::kNoDisplayMessage).c_str());
  if (!viewerCanStart)
    runner.SetViewerLauncher([&](const std::vector<std::string>& argv) {
      viewerArgs = argv;
      return true;
    });
  core->SetFinishedHandler([study](const GUID& id, int code) {
    CalculationIdentity identity{};
    const auto bytes = platform::GuidToBytes(id);
    std::copy(bytes.begin(), bytes.end(), identity.begin());
    study->OnCalculationFinished(identity, code);
  });

  // One line per finished scenario; the most solvers alive at once as the core counts them.
  CScenarioTable& table = study->GetScenarioTable();
  std::map<int, int> shown;
  std::size_t peakAlive = 0;
  int finished = 0;
  // Where each row ran: its computer is known while it runs, and forgotten when it ends.
  std::map<int, Json> rowComputers;
  boost::signals2::scoped_connection progress = table.ConnectScenarioChanged([&](int row) {
    peakAlive = std::max(peakAlive, core->LiveCalculations());
    const auto s = table.GetScenario(row);
    if (!s) return;
    if (s->computer && s->IsActive()) {
      const VaristadComputer& record = s->computer->GetRecord();
      const bool local = ToMachineComputerName(s->computer->GetName()).CompareNoCase(GetLocalMachineName()) == 0;
      rowComputers[row] = {{"name", U8(s->computer->GetName().str())},
                           {"port", record.port},
                           {"runMode", record.runMode},
                           {"local", local}};
    }
    if (s->IsActive() || s->status == kNotCalculated) {
      shown.erase(row);
      return;
    }
    if (shown.count(row) && shown[row] == s->status) return;
    shown[row] = s->status;
    ++finished;
    std::string line = "study-batch: row " + std::to_string(row + 1) + " of " +
                       std::to_string(table.GetScenarioCount()) + ": " + U8(ScenarioStatusText(s->status));
    if (!s->statusText.IsEmpty()) {
      line += " (" + U8(s->statusText.str()) + ")";
    } else if (s->status >= kFailedCode0) {
      // A run that failed on the way to another computer or back: its reason here too, not
      // only in the summary.
      if (const auto id = platform::GuidFromString(s->GetId().str()))
        if (const std::wstring why = core->RunError(*id); !why.empty()) line += " (" + U8(why) + ")";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
  });

  // A computer that does not answer holds its rows back: said once for each such computer.
  std::set<std::wstring> silentComputers;
  boost::signals2::scoped_connection blocked = study->GetComputerPool().ConnectComputersBlocked([&] {
    std::vector<std::shared_ptr<CComputer>> silent;
    study->GetComputerPool().GetBlockedComputers(silent);
    for (const auto& c : silent) {
      if (!c || !silentComputers.insert(c->GetName().str()).second) continue;
      std::fprintf(stderr,
                   "study-batch: the computer %s does not answer on port %d: its rows wait for it, asked "
                   "again every %d s%s\n",
                   U8(c->GetName().str()).c_str(), c->GetRecord().port, CComputer::kBlockMilliseconds / 1000,
                   options.timeout > std::chrono::milliseconds::zero() ? " until the time limit"
                                                                         : " (no --timeout: for as long as the run lasts)");
    }
  });

  int stopSignal = 0;
  bool timedOut = false;
  SignalRelay relay(signalFd, [&](int signal) {
    stopSignal = signal;
    std::fprintf(stderr, "study-batch: signal %d: stopping the run\n", signal);
    study->StopCalculation(0);
  });
  platform::runtime::Executor::CallId timer = 0;
  if (options.timeout > std::chrono::milliseconds::zero())
    timer = executor.post_delayed(
        [&] {
          timedOut = true;
          std::fprintf(stderr, "study-batch: time limit reached: stopping the run\n");
          study->StopCalculation(0);
        },
        options.timeout);

  if (options.serve) {
    const int code = ServeProductApi(*study, runner, executor, stopSignal);
    ::close(signalFd);
    return code;
  }

  // The run command needs a report; without --report it goes to a private temporary file.
  fs::path reportPath;
  fs::path tempReport;
  if (options.report) {
    reportPath = fs::absolute(*options.report);
    // The run writes its report at the end: a folder that is not there would cost every row.
    std::error_code folderError;
    if (!fs::is_directory(reportPath.parent_path(), folderError))
      return SetupError("the report cannot be written: the folder " + reportPath.parent_path().string() +
                        " does not exist or is no folder");
    if (fs::is_directory(reportPath, folderError))
      return SetupError("the report cannot be written: " + reportPath.string() + " is a folder");
  } else {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/study-batch-report-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return SetupError("no temporary report file can be made");
    ::close(fd);
    reportPath = tempReport = pattern;
  }
  const long result = study->RunCommand(L"run", Wide(reportPath).c_str(), 0);
  if (timer) executor.cancel(timer);
  // The run waited for its solvers; anything still running is waited for here as well, as the
  // system lists the study's solver processes: one whose end was never reported counts too.
  // A list that came out empty after the run holds for the summary too: nothing starts a
  // solver any more, and each listing reads every process of the system.
  const auto waitEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool solversGone = false;
  while (std::chrono::steady_clock::now() < waitEnd) {
    if (core->LiveCalculations() == 0 && runner.RunningSolverProcesses() == 0) {
      solversGone = true;
      break;
    }
    executor.pump_until([] { return false; }, std::chrono::milliseconds(100));
  }
  if (!tempReport.empty()) fs::remove(tempReport, ec);
  const bool stopped = stopSignal != 0 || timedOut || runner.WasStopped();

  Json summary;
  summary["document"] = documentFolder.string();
  summary["study"] = studyFile.string();
  summary["runResult"] = result;
  if (!ioFolder.empty()) summary["ioFolder"] = ioFolder.string();
  // What the host lets run at once, what the run-count selector offers and what was used.
  summary["hostSolverLimit"] = study->GetHostSolverLimit();
  summary["solverChoices"] = view.runCount;
  summary["maxSolvers"] = study->GetMaxSolvers();
  Json rows = Json::array();
  int solved = 0, failed = 0, stoppedRows = 0, notRun = 0;
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    const auto s = table.GetScenario(r);
    Json row;
    row["row"] = r + 1;
    row["status"] = s->status;
    row["statusText"] = U8(ScenarioStatusText(s->status));
    if (!s->statusText.IsEmpty()) row["message"] = U8(s->statusText.str());
    // A failed row without a message of its own gives the solver's last word as its reason.
    if (s->status >= kFailedCode0 && s->statusText.IsEmpty() && s->projectFiles) {
      if (const std::string last = LastSolverLogLine(s->projectFiles->folder); !last.empty())
        row["reason"] = last;
    }
    // A run that failed on the way to another computer or back: the core knows why.
    if (s->status >= kFailedCode0 && s->statusText.IsEmpty() && !row.contains("reason"))
      if (const auto id = platform::GuidFromString(s->GetId().str()))
        if (const std::wstring why = core->RunError(*id); !why.empty()) row["reason"] = U8(why);
    if (const auto where = rowComputers.find(r); where != rowComputers.end()) row["computer"] = where->second;
    // A row run by a cluster names its job, however it ended (one that failed at once too).
    if (const auto id = platform::GuidFromString(s->GetId().str()))
      if (const int job = core->RunJobId(*id); job > 0) {
        if (!row.contains("computer")) row["computer"] = {{"name", U8(s->runOptions.Computer.str())}};
        row["computer"]["jobId"] = job;
      }
    if (s->paretoPoint >= 0) row["paretoPoint"] = s->paretoPoint;
    Json parameters = Json::object();
    for (int c = 0; c < table.GetParameterCount(); ++c)
      if (const auto v = s->GetParameterValue(c))
        parameters[U8(table.GetParameter(c)->Name.str())] = U8(v->GetRawText().str());
    row["parameters"] = parameters;
    Json goals = Json::object();
    for (int g = 0; g < table.GetGoalCount(); ++g) {
      const auto v = s->GetGoalValue(g);
      if (v && v->state == 1) goals[U8(table.GetGoal(g)->GetName().str())] = v->value;
    }
    row["goals"] = goals;
    // A characterization row's values derived from its arms, by boundary condition and kind.
    if (s->rsmValues && !s->rsmValues->values.empty()) {
      Json derived = Json::array();
      for (const auto& value : s->rsmValues->values)
        if (value && value->state == 1)
          derived.push_back({{"arm", U8(value->GetParameterName().str())},
                             {"kind", value->GetFeatureKind()},
                             {"value", value->value}});
      row["responseSurfaceValues"] = derived;
    }
    if (s->projectFiles) row["folder"] = U8(s->projectFiles->folder);
    rows.push_back(row);
    if (s->status == kSolved)
      ++solved;
    else if (s->status == kStopped || s->status == kStopping)
      ++stoppedRows;
    else if (s->status == kNotCalculated)
      ++notRun;  // never started: not a failure of its own
    else
      ++failed;
  }
  summary["rows"] = rows;
  if (auto* optimiser = dynamic_cast<COptimizeGoalCalculationController*>(&study->GetRunController())) {
    static const char* const outcomes[] = {"none",          "converged",   "iteration limit",
                                           "not bracketed", "no computer", "no goal value",
                                           "no target",     "no progress", "stopped"};
    summary["optimisation"] = {{"outcome", outcomes[static_cast<int>(optimiser->GetOutcome())]},
                               {"trials", optimiser->GetTrials()}};
  }
  summary["solved"] = solved;
  summary["failed"] = failed;
  summary["stopped"] = stoppedRows;
  summary["notRun"] = notRun;
  // Rows of the file that the load could not read: they are not run, and the run says so.
  const int droppedRows = savedRows > loadedRows ? savedRows - loadedRows : 0;
  if (droppedRows > 0) {
    summary["rowsNotLoaded"] = droppedRows;
    std::fprintf(stderr, "study-batch: %d row(s) of the study file could not be read and were not run\n",
                 droppedRows);
  }
  summary["maxSolversAlive"] =
      std::max<std::size_t>(peakAlive, static_cast<std::size_t>(runner.PeakCalculations()));
  summary["solversLeft"] = solversGone ? 0 : runner.RunningSolverProcesses();
  summary["calculationsLeft"] = core->LiveCalculations();
  // Every change the study made to the host model was closed again.
  summary["hostModelChanges"] = {{"closed", core->App()->model_changes()},
                                 {"open", core->App()->open_model_changes()},
                                 {"unbalanced", core->App()->unbalanced_model_changes()}};

  // Every output asked for that is not written fails the run.
  bool outputsWritten = true;
  if (options.surface && !stopped) {
    Json surface;
    std::wstring surfaceWhy;
    if (runner.ShowResponseSurface(surfaceWhy)) {
      std::wstring folderWhy;
      const auto folder = runner.StudyFolder(folderWhy);
      surface["written"] = true;
      if (folder) surface["path"] = (*folder / "surface.dat").string();
      Json errors = Json::array();
      for (const auto& error : runner.RsmErrors()) errors.push_back(error ? Json(*error) : Json());
      surface["errors"] = errors;
      surface["viewer"] = viewerCanStart ? "started" : "not started";
      if (options.viewer && !viewerCanStart) {
        surface["viewerWhy"] = std::string(platform::kNoDisplayMessage);
        std::fprintf(stderr, "study-batch: the viewer did not start: %s\n",
                     std::string(platform::kNoDisplayMessage).c_str());
        outputsWritten = false;
      }
      if (!viewerArgs.empty()) surface["viewerCommand"] = viewerArgs;
    } else {
      surface["written"] = false;
      surface["why"] = U8(surfaceWhy);
      outputsWritten = false;
    }
    summary["surface"] = surface;
  }
  if (options.workbook) {
    Json workbook;
    const fs::path out = fs::absolute(*options.workbook);
    std::wstring workbookWhy;
    const bool written = study->WriteScenarioWorkbook(out, &workbookWhy);
    workbook["path"] = out.string();
    workbook["written"] = written;
    if (!written) {
      workbook["why"] = U8(workbookWhy);
      std::fprintf(stderr, "study-batch: the workbook %s was not written: %s\n", out.string().c_str(),
                   U8(workbookWhy).c_str());
    }
    summary["workbook"] = workbook;
    outputsWritten = outputsWritten && written;
  }
  if (!stopped) outputsWritten = RunBatchExports(*study, options.exports, summary) && outputsWritten;
  if (options.save) {
    fs::path backup;
    std::string backupWhy;
    if (!KeepBackup(studyFile, backup, backupWhy)) {
      std::fprintf(stderr, "study-batch: the study file was not saved: %s\n", backupWhy.c_str());
      summary["saved"] = false;
      summary["saveError"] = backupWhy;
      outputsWritten = false;
    } else {
      std::wstring saveWhy;
      const bool saved = study->SaveSettingsToFile(Wide(studyFile), saveWhy);
      summary["saved"] = saved;
      summary["backup"] = backup.string();
      if (!saved) summary["saveError"] = U8(saveWhy);
      outputsWritten = outputsWritten && saved;
      std::fprintf(stderr, "study-batch: %s%s; the previous study file is kept as %s\n",
                   saved ? "the rows as they ended were saved into the study file"
                         : "the study file could not be saved: ",
                   saved ? "" : U8(saveWhy).c_str(), backup.string().c_str());
    }
  }
  if (options.report) {
    summary["report"] = reportPath.string();
    std::error_code reportError;
    const bool reportWritten = fs::is_regular_file(reportPath, reportError);
    summary["reportWritten"] = reportWritten;
    if (!reportWritten) {
      std::fprintf(stderr, "study-batch: the report %s was not written\n", reportPath.string().c_str());
      outputsWritten = false;
    }
  }

  int exitCode = 0;
  if (stopped) {
    exitCode = 3;
  } else if (table.GetScenarioCount() == 0) {
    exitCode = 2;
    summary["error"] = "the study has no rows to run";
  } else if (failed > 0 || stoppedRows > 0 || notRun > 0 || droppedRows > 0 || solved == 0 ||
             !outputsWritten) {
    exitCode = 1;
  }
  if (stopSignal) summary["signal"] = stopSignal;
  if (timedOut) summary["timedOut"] = true;
  summary["exitCode"] = exitCode;
  // Paths are written as the file system gives them, which need not be UTF-8.
  std::cout << platform::DumpJson(summary, 2, platform::JsonInvalidText::Replace) << std::endl;
  ::close(signalFd);
  return exitCode;
}
