// The controller attached to the stand-in core's document: the host project is attached when
// a document is open (later, by the first operation that needs it, when none was at first),
// the study's folder is the host project's, and the host's refusal flag stops runs.
#include <algorithm>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "platform/base/text.h"
#include "standin/standin_app.h"
#include "standin_host.h"
#include "study/controller/controller_strings.h"
#include "study/run/project_files.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

class ControllerOnStandinCore : public StandinDocumentTest {
 protected:
  void SetUp() override {
    StandinDocumentTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenHeatsink(standin::SolverMode::kSpawn, dir));
  }
};

}  // namespace

TEST_F(ControllerOnStandinCore, HostProjectIsAttachedLaterWhenNoDocumentWasOpenAtFirst) {
  auto app = boost::make_shared<StandinApp>();
  auto container = boost::make_shared<KeepingContainer>();
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
  EXPECT_FALSE(container->project);  // the panel opened with an empty project object
  auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
  ASSERT_NE(study, nullptr);
  EXPECT_FALSE(study->GetHostProject());

  app->document = document;
  CHeadlessStudyView view;
  study->SetUI(&view);  // the first operation that needs the host attaches it
  ASSERT_TRUE(study->GetHostProject());
  EXPECT_EQ(fs::path(study->HostFolder()), fs::path(document->HostProject()->GetPathObject()->GetFolder()));
  study->ReleaseUI();
}

// The binding hands the container the project's panel object (op 12), not the project, and
// takes the calibration's measurement time from the project's input: its time settings' physical
// time when they are time-dependent, nothing otherwise.
TEST_F(ControllerOnStandinCore, DocumentOpenAtTheStartGoesToThePanelWithTheProjectsPanelObjectAndTime) {
  struct Case {
    const char* name;
    std::optional<double> time;  // the document's measurement time; none: not time-dependent
    double expected;             // the calibration's measurement time afterwards
  };
  const Case cases[] = {{"a time-dependent analysis", 75.0, 75.0}, {"a steady analysis", std::nullopt, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / c.name;
    document.reset();
    core.reset();
    executor.reset();
    ASSERT_NO_FATAL_FAILURE(OpenHeatsink(standin::SolverMode::kSpawn, folder, [&c](standin::Json& json) {
      if (c.time)
        json["document"]["measurementTime"] = *c.time;
      else
        json["document"].erase("measurementTime");
    }));
    auto app = boost::make_shared<StandinApp>();
    app->document = document;
    auto container = boost::make_shared<KeepingContainer>();
    ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
    ASSERT_TRUE(container->project);
    EXPECT_EQ(container->project, document->HostProject()->PanelObject());
    EXPECT_NE(container->project, std::static_pointer_cast<void>(document->HostProject()));
    auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    ASSERT_TRUE(study->GetHostProject());
    EXPECT_EQ(study->GetCalibration().transientTime, c.expected);
  }
}

TEST_F(ControllerOnStandinCore, HostRefusalFlagStopsRuns) {
  auto app = boost::make_shared<StandinApp>();
  app->document = document;
  app->refuses = true;
  auto container = boost::make_shared<KeepingContainer>();
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
  auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
  CHeadlessStudyView view;
  study->SetUI(&view);
  study->GetStudyDefinition().AddParameter(Discrete(L"A", {1, 2}));
  study->GetStudyDefinition().AddGoal(Goal(L"Tmax"));
  study->RebuildScenarioTable(1, 0);
  study->OnButton(btnRun);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].text, ControllerText(controller_strings::kRunsRefused).str());
  EXPECT_FALSE(study->IsRunning());
  study->ReleaseUI();
}

namespace {

/// The application over the stand-in core: its solver limit is the core's (op 22), or none
/// when `answers` is false (an application that keeps no limit).
class LimitingApp : public StandinApp {
 public:
  standin::StandinCore* core = nullptr;
  bool answers = true;
  long GetSolverLimit(platform::core::SolverLimitRecord& record) override {
    return answers ? core->App()->GetSolverLimit(record) : IZNQApp::GetSolverLimit(record);
  }
};

}  // namespace

TEST_F(ControllerOnStandinCore, TheRunCountSelectorOffersTheApplicationsSolverLimit) {
  struct Case {
    const char* name;
    std::optional<int> documentLimit;  // the document's own setting
    bool answers;
    int limit, offered;
  };
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const Case cases[] = {
      {"the machine's cores", std::nullopt, true, cores, cores},
      {"the document's setting", 3, true, 3, 3},
      {"an application without a limit", 3, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document.reset();
    core.reset();
    ASSERT_NO_FATAL_FAILURE(OpenHeatsink(standin::SolverMode::kSpawn, dir / c.name, [&](standin::Json& d) {
      if (c.documentLimit) d["document"]["solverLimit"] = *c.documentLimit;
    }));
    auto app = boost::make_shared<LimitingApp>();
    app->document = document;
    app->core = core.get();
    app->answers = c.answers;
    auto container = boost::make_shared<KeepingContainer>();
    CHeadlessStudyView view;
    container->attach = &view;
    ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
    auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->GetHostSolverLimit(), c.limit);
    // The selector was filled when the panel attached; it offers one run at least.
    EXPECT_EQ(view.runCount, c.offered);
    if (c.offered >= 2) {
      study->SetMaxSolvers(2);
      EXPECT_EQ(view.maxRuns, 2) << "a count within the limit is the selector's choice";
      EXPECT_EQ(study->GetMaxSolvers(), 2);
    }
    study->ReleaseUI();
    container->kept.reset();
  }
}

namespace {

/// A study on the stand-in document whose solved row 0 has a project folder in the study folder.
struct StudyWithSolvedFolder {
  StudyWithSolvedFolder(const std::shared_ptr<standin::StandinDocument>& document, const fs::path& host) {
    app->document = document;
    EXPECT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
    study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    study->SetUI(&view);
    folder = std::filesystem::path(WithSolvedFirstRow(*study, host)->projectFiles->folder);
    std::ofstream(folder / "r_00040.cpt") << "results";
  }
  void Close() {
    study->ReleaseUI();
    study = nullptr;
    container->kept.reset();
  }
  boost::shared_ptr<StandinApp> app = boost::make_shared<StandinApp>();
  boost::shared_ptr<KeepingContainer> container = boost::make_shared<KeepingContainer>();
  CHeadlessStudyView view;
  CParametricStudyDlg* study = nullptr;
  fs::path folder;
};

// The scenario tab opened after a parameter's values changed asks whether the solved rows are
// kept; the answer decides.
void OpenTheScenarioTabAnswering(StudyWithSolvedFolder& s, ZNQMessageBoxResults_e answer) {
  s.study->parameterValuesChanged = true;
  s.view.policy = CMessageBoxPolicy();
  s.view.policy.AnswerAll(mboYesNoCancel, answer);
  s.study->OnTabActivated(tabScenarios);
}

}  // namespace

TEST_F(ControllerOnStandinCore, DiscardedScenarioFolderComesBackWhenTheStudyClosesUnsaved) {
  StudyWithSolvedFolder s(document, fs::path(document->HostProject()->GetPathObject()->GetFolder()));
  OpenTheScenarioTabAnswering(s, mbrCancel);
  EXPECT_TRUE(fs::exists(s.folder / "r_00040.cpt"));  // Cancel: nothing moved
  s.view.policy.AnswerAll(mboYesNo, mbrYes);
  s.study->OnButton(btnRefreshScenarios);
  EXPECT_TRUE(fs::exists(s.folder / "r_00040.cpt"));  // a refresh keeps solved rows
  OpenTheScenarioTabAnswering(s, mbrNo);
  EXPECT_FALSE(fs::exists(s.folder));  // moved aside, not deleted
  ASSERT_NE(s.study->GetFolderBackups(), nullptr);
  EXPECT_EQ(s.study->GetFolderBackups()->Count(), 1u);
  s.Close();
  EXPECT_TRUE(fs::exists(s.folder / "r_00040.cpt"));
}

TEST_F(ControllerOnStandinCore, SavingCommitsTheRemovalOfDiscardedFolders) {
  StudyWithSolvedFolder s(document, fs::path(document->HostProject()->GetPathObject()->GetFolder()));
  OpenTheScenarioTabAnswering(s, mbrNo);
  ASSERT_FALSE(fs::exists(s.folder));
  znq_shared_array<char> bytes;
  ASSERT_EQ(s.study->SaveSettings(bytes), 0);
  s.Close();
  EXPECT_FALSE(fs::exists(s.folder));
}

TEST_F(ControllerOnStandinCore, LoadingAStudyKeepsTheFoldersItRefersTo) {
  StudyWithSolvedFolder s(document, fs::path(document->HostProject()->GetPathObject()->GetFolder()));
  znq_shared_array<char> bytes;
  ASSERT_EQ(s.study->SaveSettings(bytes), 0);
  // A second solved row whose folder the saved study does not know.
  const fs::path stray = s.folder.parent_path() / "Scenario 2";
  fs::create_directories(stray);
  std::ofstream(stray / "r_00040.cpt") << "results";
  auto row = s.study->GetScenarioTable().GetScenario(1);
  row->goalValues[0]->state = 1;
  row->SetStatus(kSolved);
  row->projectFiles = boost::make_shared<CProjectFiles>();
  row->projectFiles->folder = stray.wstring();
  row->projectFiles->relativeFolder = L"Study 1/Scenario 2";

  ASSERT_EQ(s.study->LoadSettings(bytes), 0);
  EXPECT_TRUE(fs::exists(s.folder / "r_00040.cpt")) << "the loaded study's results stay in place";
  ASSERT_TRUE(s.study->GetScenarioTable().GetScenario(0)->HasResults());
  EXPECT_FALSE(fs::exists(stray)) << "the old study's other folder is moved aside, not deleted";
  s.Close();  // closed without a save: the moved folder comes back
  EXPECT_TRUE(fs::exists(s.folder / "r_00040.cpt"));
  EXPECT_TRUE(fs::exists(stray / "r_00040.cpt"));
}

TEST_F(ControllerOnStandinCore, ALoadedFolderLeadingOutsideTheStudyIsNeverRemoved) {
  StudyWithSolvedFolder s(document, fs::path(document->HostProject()->GetPathObject()->GetFolder()));
  znq_shared_array<char> bytes;
  ASSERT_EQ(s.study->SaveSettings(bytes), 0);
  std::wstring text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
  const fs::path victim = dir / "victim";
  fs::create_directories(victim);
  std::ofstream(victim / "keep.txt") << "not the study's";
  const fs::path host = fs::canonical(fs::path(document->HostProject()->GetPathObject()->GetFolder()));
  struct Case {
    std::wstring outside;
    bool withFolderName;  // without it nothing renames the loaded folder below the study's
  };
  for (const Case& c : {Case{L"../victim", true}, Case{victim.wstring(), true}, Case{L"../victim", false},
                        Case{victim.wstring(), false}, Case{L"Study 1/../../victim", false}}) {
    const std::wstring& outside = c.outside;
    std::wstring changed = text;
    std::size_t at = 0, replaced = 0;
    while ((at = changed.find(L"Study 1/Scenario 1", at)) != std::wstring::npos) {
      changed.replace(at, 18, outside);
      at += outside.size();
      ++replaced;
    }
    ASSERT_GT(replaced, 0u);
    if (!c.withFolderName) {
      const std::wstring named = L"value=\"Study 1\"";
      const std::size_t name = changed.find(named);
      ASSERT_NE(name, std::wstring::npos);
      changed.replace(name, named.size(), L"value=\"\"");
    }
    znq_shared_array<char> edited;
    for (wchar_t c : changed) {
      edited.push_back(static_cast<char>(c & 0xFF));
      edited.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    ASSERT_EQ(s.study->LoadSettings(edited), 0);
    // No loaded row refers to a folder outside the host project.
    for (int r = 0; r < s.study->GetScenarioTable().GetScenarioCount(); ++r) {
      const auto files = s.study->GetScenarioTable().GetScenario(r)->projectFiles;
      if (!files) continue;
      const fs::path loaded = fs::weakly_canonical(fs::path(files->folder));
      EXPECT_EQ(loaded.wstring().rfind(host.wstring() + L"/", 0), 0u) << platform::ToUtf8(files->folder);
    }
    s.view.policy = CMessageBoxPolicy();
    s.view.policy.AnswerAll(mboYesNo, mbrYes);
    s.study->OnButton(btnRefreshScenarios);
    s.study->OnButton(btnRemoveScenarios);
    EXPECT_TRUE(fs::exists(victim / "keep.txt")) << platform::ToUtf8(outside);
  }
  s.Close();
  EXPECT_TRUE(fs::exists(victim / "keep.txt"));
}
