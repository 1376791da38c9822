// The compare session seen from the controller, through a recording session: a load restores
// the comparison stored in the study folder (or hands the loaded rows over when it cannot),
// a rebuild hands over the new rows, the panel's folder command stores the comparison, and
// the controller's end makes the comparer forget the study before the host goes.
#include <gtest/gtest.h>

#include <optional>

#include "controller_fixture.h"
#include "platform/base/text.h"
#include "platform/core/comparer.h"
#include "standin_host.h"
#include "standin/comparer.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

class RecordedFeature : public IZNQCompareFeature {
 public:
  RecordedFeature(std::wstring name, bool included, bool missing = false)
      : name(std::move(name)), included(included), missing(missing) {}
  std::wstring GetDisplayName() override { return name; }
  bool IsIncluded() override { return included; }
  void SetIncluded(bool value) override { included = value; }
  bool IsMissing() override { return missing; }
  std::wstring name;
  bool included, missing;
};

/// Records every call as one line; Load answers `loadResult`.
class RecordingSession : public IZNQCompareSession {
 public:
  void SetFolder(const std::wstring& folder) override { calls.push_back(L"SetFolder " + folder); }
  void Save(int flags) override { calls.push_back(L"Save " + std::to_wstring(flags)); }
  int Load(int, bool, int) override {
    calls.push_back(L"Load");
    return loadResult;
  }
  void Forget(const wchar_t* identity) override {
    calls.push_back(L"Forget " + std::wstring(identity ? identity : L"all"));
  }
  void SetProjects(const std::vector<CompareProject>& list) override {
    calls.push_back(L"SetProjects " + std::to_wstring(list.size()));
    projects = list;
  }
  void SetGoalNames(const std::vector<std::wstring>& names) override {
    std::wstring line = L"SetGoalNames";
    for (const auto& n : names) line += L" " + n;
    calls.push_back(line);
  }
  std::vector<boost::shared_ptr<IZNQCompareFeature>> GetFeatures(int kind) override {
    auto found = features.find(kind);
    return found == features.end() ? std::vector<boost::shared_ptr<IZNQCompareFeature>>() : found->second;
  }
  void SetProgressControl(const boost::weak_ptr<IZNQProgressControl>&) override {
    calls.push_back(L"SetProgress");
  }
  void SetParameterGrid(const std::shared_ptr<const znq_compare::CompareParameterGrid>& g) override { grid = g; }

  std::vector<std::wstring> calls;
  std::shared_ptr<const znq_compare::CompareParameterGrid> grid;
  std::vector<CompareProject> projects;
  std::map<int, std::vector<boost::shared_ptr<IZNQCompareFeature>>> features;
  int loadResult = 0;
  /// The calls from index `from` on (the session's creation already made some).
  std::vector<std::wstring> Since(std::size_t from) const {
    return std::vector<std::wstring>(calls.begin() + static_cast<long>(from), calls.end());
  }
};

class CompareSessionTest : public StandinDocumentTest {
 protected:
  void SetUp() override {
    StandinDocumentTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenHeatsink(standin::SolverMode::kSpawn, dir));
    host = fs::path(document->HostProject()->GetPathObject()->GetFolder());
  }
  /// A controller on the stand-in host whose compare factory gives `session`; its panel
  /// built the session. A what-if study of two rows, the first solved in its folder.
  CParametricStudyDlg* Open(const boost::shared_ptr<RecordingSession>& session) {
    app->document = document;
    view.emplace();  // a fresh panel for each study
    EXPECT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
    auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    study->Hooks().createCompareSession = [session](CParametricStudyDlg&) { return session; };
    study->SetUI(&*view);
    auto s = WithSolvedFirstRow(*study, host);
    s->projectFiles->file1 = L"r_00040.fld";
    s->projectFiles->file2 = L"r_00040.cpt";
    EXPECT_EQ(study->GetCompareSession(), session);
    return study;
  }
  void Close() {
    if (auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get())) study->ReleaseUI();
    container->kept.reset();
  }

  fs::path host;
  boost::shared_ptr<StandinApp> app = boost::make_shared<StandinApp>();
  boost::shared_ptr<KeepingContainer> container = boost::make_shared<KeepingContainer>();
  std::optional<CHeadlessStudyView> view;
};

std::wstring Folder(const fs::path& p) { return fs::canonical(p).wstring(); }

}  // namespace

TEST_F(CompareSessionTest, ALoadRestoresTheStoredComparisonOrHandsTheLoadedRowsOver) {
  struct Case {
    int loadResult;
    bool restored;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    auto session = boost::make_shared<RecordingSession>();
    session->features[2] = {boost::make_shared<RecordedFeature>(L"Scene 1", true),
                            boost::make_shared<RecordedFeature>(L"Scene 2", false)};
    session->features[3] = {boost::make_shared<RecordedFeature>(L"Cut plot", true, true)};
    session->features[IZNQCompareSession::kGoalsFeature] = {
        boost::make_shared<RecordedFeature>(L"Goals", true)};
    CParametricStudyDlg* study = Open(session);
    znq_shared_array<char> bytes;
    ASSERT_EQ(study->SaveSettings(bytes), 0);
    view->output.features.clear();
    session->loadResult = c.loadResult;
    const std::size_t from = session->calls.size();
    ASSERT_EQ(study->LoadSettings(bytes), 0);
    // Restored or not, the session gets the folder, the load and then the loaded rows.
    const std::vector<std::wstring> expected{L"SetFolder " + Folder(host / "Study 1"), L"Load",
                                             L"SetProjects 2", L"SetGoalNames Tmax"};
    EXPECT_EQ(session->Since(from), expected) << c.loadResult;
    ASSERT_EQ(session->projects.size(), 2u);
    EXPECT_EQ(session->projects[0].label, L"Scenario 1");
    EXPECT_EQ(session->projects[0].resultsFile, L"r_00040.fld");
    EXPECT_EQ(session->projects[0].projectFile, L"r_00040.cpt");
    EXPECT_EQ(session->projects[1].resultsFile, L"unknown.fld");
    EXPECT_EQ(session->projects[0].identity, study->GetScenarioTable().GetScenario(0)->GetId().str());
    // Only a restored comparison brings its feature rows: the included ones, goals aside,
    // the missing one unavailable.
    if (c.restored) {
      ASSERT_EQ(view->output.features.size(), 2u);
      EXPECT_EQ(view->output.features[0].name.str(), L"Scene 1");
      EXPECT_TRUE(view->output.features[0].available);
      EXPECT_EQ(view->output.features[1].name.str(), L"Cut plot");
      EXPECT_FALSE(view->output.features[1].available);
    } else {
      EXPECT_TRUE(view->output.features.empty());
    }
    Close();
  }
}

TEST_F(CompareSessionTest, NoRestoreWithoutAFolderInsideTheProjectOrInCharacterizationStudies) {
  auto session = boost::make_shared<RecordingSession>();
  CParametricStudyDlg* study = Open(session);
  struct Case {
    std::wstring folderName;
    VaristadMode mode;
    std::vector<std::wstring> calls;
  };
  const std::vector<std::wstring> handedOver{L"SetProjects 2", L"SetGoalNames Tmax"};
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  for (const Case& c :
       {Case{L"", modeWhatIf, {}}, Case{L"../outside", modeWhatIf, handedOver},
        Case{outside.wstring(), modeWhatIf, handedOver}, Case{L"Absent", modeWhatIf, handedOver},
        Case{L"Study 1", modeCharacterization, {}}}) {
    study->studyFolderName = CZNQString(c.folderName);
    if (c.mode == modeCharacterization) {
      view->policy.AnswerAll(-1, mbrYes);
      study->SetStudyMode(modeCharacterization);
      ASSERT_EQ(study->GetStudyMode(), modeCharacterization);
    }
    znq_shared_array<char> bytes;
    ASSERT_EQ(study->SaveSettings(bytes), 0);
    const std::size_t from = session->calls.size();
    ASSERT_EQ(study->LoadSettings(bytes), 0) << platform::ToUtf8(c.folderName);
    auto calls = session->Since(from);
    // A characterization load rebuilds nothing here; other loads may hand rows over only.
    if (c.mode == modeCharacterization) {
      EXPECT_TRUE(std::find(calls.begin(), calls.end(), L"Load") == calls.end());
      continue;
    }
    if (c.calls.empty()) {
      EXPECT_TRUE(calls.empty()) << platform::ToUtf8(c.folderName);
    } else {
      ASSERT_GE(calls.size(), 2u);
      EXPECT_EQ(std::vector<std::wstring>(calls.end() - 2, calls.end()), c.calls)
          << platform::ToUtf8(c.folderName);
      EXPECT_TRUE(std::find(calls.begin(), calls.end(), L"Load") == calls.end())
          << platform::ToUtf8(c.folderName);
    }
  }
  Close();
}

TEST_F(CompareSessionTest, RebuildHandsNewRowsOverAndTheFolderCommandStoresTheComparison) {
  auto session = boost::make_shared<RecordingSession>();
  CParametricStudyDlg* study = Open(session);
  std::size_t from = session->calls.size();
  study->GetStudyDefinition().GetParameter(0)->SetVariation(
      boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{1, 2, 3}));
  study->RebuildScenarioTable(1, 1);
  EXPECT_EQ(session->Since(from), (std::vector<std::wstring>{L"SetProjects 3", L"SetGoalNames Tmax"}));
  // The parameters by scenario go along, under the projects' labels, numbers as numbers.
  ASSERT_TRUE(session->grid);
  const auto& grid = *session->grid;
  ASSERT_FALSE(grid.parameters.empty());
  EXPECT_EQ(grid.parameters[0], study->GetStudyDefinition().GetParameter(0)->GetDisplayName().str());
  ASSERT_EQ(grid.rows.size(), 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(grid.rows[r].label, session->projects[r].label);
    ASSERT_EQ(grid.rows[r].cells.size(), grid.parameters.size());
    EXPECT_EQ(grid.rows[r].cells[0].number, std::optional<double>(static_cast<double>(r + 1)));
    EXPECT_FALSE(grid.rows[r].cells[0].text.empty());
  }

  fs::remove_all(host / "Study 1");
  from = session->calls.size();
  bool busy = true;
  study->QueryCommand5502(busy);
  EXPECT_FALSE(busy);
  EXPECT_TRUE(fs::is_directory(host / "Study 1"));  // made for the comparison
  EXPECT_EQ(session->Since(from),
            (std::vector<std::wstring>{L"SetFolder " + Folder(host / "Study 1"), L"Save 0"}));
  Close();
}

TEST_F(CompareSessionTest, TheComparerForgetsTheStudyBeforeTheHostIsReleased) {
  auto session = boost::make_shared<RecordingSession>();
  CParametricStudyDlg* study = Open(session);
  std::vector<std::string> steps;
  study->lifecycleTrace = [&](const char* step) {
    steps.push_back(step);
    if (std::string(step) == "host") steps.push_back("calls " + std::to_string(session->calls.size()));
  };
  const std::size_t before = session->calls.size();
  Close();
  ASSERT_GE(session->calls.size(), before + 1);
  EXPECT_EQ(session->calls[before], L"Forget all");
  const auto host = std::find(steps.begin(), steps.end(), "host");
  ASSERT_NE(host, steps.end());
  EXPECT_EQ(*(host + 1), "calls " + std::to_string(before + 1));
  EXPECT_EQ(session.use_count(), 1);  // the controller let go of it
}

TEST_F(CompareSessionTest, WithoutAFactoryTheHostProjectsComparerMakesTheSession) {
  app->document = document;
  view.emplace();
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
  auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
  study->SetUI(&*view);
  auto comparer = std::dynamic_pointer_cast<standin::StandinComparer>(document->HostProject()->GetPanelData());
  ASSERT_TRUE(comparer);
  ASSERT_TRUE(study->GetCompareSession());
  EXPECT_EQ(study->GetCompareSession(), study->GetCompareSession());  // made once
  const auto calls = comparer->log()->calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Session.SetProjectList(0,0)"), calls.end());
  Close();
}

TEST_F(CompareSessionTest, ARowsCompletionMakesTheComparerForgetWhatItKnewOfThatRow) {
  auto session = boost::make_shared<RecordingSession>();
  CParametricStudyDlg* study = Open(session);
  const auto row = study->GetScenarioTable().GetScenario(0);
  ASSERT_TRUE(row);
  const std::wstring identity = row->GetId(false).str();
  ASSERT_FALSE(identity.empty());
  for (const int status : {static_cast<int>(kFailed), static_cast<int>(kStopped)}) {
    const std::size_t from = session->calls.size();
    study->Runner().SetScenarioStatus(0, status);
    EXPECT_EQ(session->Since(from), (std::vector<std::wstring>{L"Forget " + identity})) << status;
  }
  Close();
}
