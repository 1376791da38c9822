// The controller's units driven through its commands on the stand-in core and the windowless
// panel: host imports and goal offers, validation against the host's data, the add locks, the
// one open flyout with its notices and reopen rule, and experiment generation.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "platform/base/text.h"
#include "standin_host.h"
#include "study/controller/controller_strings.h"
#include "study/controller/scenario_count.h"
#include "study/model/material.h"
#include "study/model/material_parameter.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

/// A flyout that records its life in a shared log.
class RecordingFlyout : public CFlyoutDlg {
 public:
  // The last base argument is true just for the two options kinds. The tests expect those flyouts
  // to log no host notices, unlike the ones opened by a command such as btnAddDimensions.
  RecordingFlyout(IFlyoutHost* host, const FlyoutRequest& request, std::vector<std::string>& log)
      : CFlyoutDlg(host, L"", request.pane, request.options != OptionsFlyoutKind::None), m_log(log) {
    m_log.push_back("open " + Name(request));
  }
  // Logged on destruction rather than on OK or Cancel, so an entry proves the flyout object itself
  // is gone. NotApplied() can still be asked here because the base part outlives this destructor
  // body.
  ~RecordingFlyout() override { m_log.push_back(NotApplied() ? "closed" : "applied"); }
  // Succeeds without writing the text argument, so an OnOK() call ends as "applied".
  bool Apply(CZNQString&) override { return true; }
  // An options kind takes precedence over the command number; any other request is logged by its
  // number, so btnAddDimensions appears as "open 1".
  static std::string Name(const FlyoutRequest& r) {
    if (r.options == OptionsFlyoutKind::StudyOptions) return "study-options";
    if (r.options == OptionsFlyoutKind::ExperimentsOptions) return "experiments-options";
    return std::to_string(r.command);
  }

 private:
  // Refers to the fixture's vector, so what a flyout writes while dying can still be read
  // afterwards.
  std::vector<std::string>& m_log;
};

/// A controller bound to the stand-in core's heatsink document, on the windowless panel. The
/// core may write host data files only into the controller's private folder.
class ControllerWiring : public StandinStudyTest {
 protected:
  void SetUp() override {
    StandinStudyTest::SetUp();
    // A fatal assertion inside a helper returns from that helper only; the macro also stops SetUp
    // before it uses a study that failed to open.
    ASSERT_NO_FATAL_FAILURE(OpenStudy(standin::SolverMode::kInline));
    const fs::path folder = study->HostDataFolder();
    ASSERT_FALSE(folder.empty());
    // Without this grant the core refuses to write the data file, and validation returns 3, as the
    // test with a second study shows.
    core->AddAllowedRoot(folder);
    // Notices and flyouts write to the same log, which lets a test compare their relative order as
    // one sequence.
    study->GetHostCore().SetFlyoutNoticeHandler(
        [this](bool opened) { log.push_back(opened ? "notice opened" : "notice closed"); });
    // The request is copied before the flyout is built, so its candidates stay usable after the
    // flyout closes, and requests.size() counts the flyouts opened.
    study->SetFlyoutFactory([this](CParametricStudyDlg&, IFlyoutHost& host, const FlyoutRequest& r) {
      requests.push_back(r);
      return std::make_unique<RecordingFlyout>(&host, r, log);
    });
  }
  // Searches the latest request only and returns null for an unknown name, which callers assert
  // on. At least one flyout must have been requested, since back() on an empty vector is
  // undefined.
  boost::shared_ptr<CParameter> Candidate(const wchar_t* name) const {
    for (const auto& p : requests.back().candidates)
      if (p->Name == CZNQString(name)) return p;
    return nullptr;
  }

  std::vector<FlyoutRequest> requests;
  std::vector<std::string> log;
};

}  // namespace

TEST_F(ControllerWiring, ImportedHostParametersMakeAValidStudyAndAreNotOfferedTwice) {
  // Starting on another tab makes the later tabInput check prove that the button switched it.
  view.activeTab = tabScenarios;
  study->OnButton(btnImportHostParameters);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, btnImportHostParameters);
  EXPECT_EQ(requests[0].pane, paneInput);
  EXPECT_EQ(view.activeTab, tabInput);
  ASSERT_TRUE(Candidate(L"Heat Power"));
  ASSERT_TRUE(Candidate(L"Ambient"));
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(fs::is_empty(study->HostDataFolder())) << "the request's file is gone";

  // What the flyout's OK hands over.
  study->AddParameters({Candidate(L"Heat Power"), Candidate(L"Ambient")});
  EXPECT_EQ(study->GetStudyDefinition().GetParameterCount(), 2);
  EXPECT_TRUE(study->parametersChanged);
  EXPECT_EQ(view.parameters.size(), 2u);

  // The marker text shows that a valid study leaves the report unwritten, which an initially empty
  // string could not tell apart from a cleared one.
  CZNQString report = L"untouched";
  EXPECT_EQ(study->Validate(report, false), 0);
  EXPECT_EQ(report, CZNQString(L"untouched"));

  // The host's goals: offered once, then nothing new.
  study->OnButton(btnAddGoals);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].pane, paneOutput);
  ASSERT_EQ(requests[1].goalCandidates.size(), 3u);
  study->AddGoals(requests[1].goalCandidates);
  EXPECT_EQ(study->GetStudyDefinition().GetGoalCount(), 3);
  // All three goals are in the study by now, so no third request appears and a single message
  // takes the flyout's place.
  study->OnButton(btnAddGoals);
  EXPECT_EQ(requests.size(), 2u);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].text, ControllerText(controller_strings::kNothingToAdd).str());
}

TEST_F(ControllerWiring, NamedImportOfOneFeatureAddsItsParameterWithoutAFlyout) {
  // The name given is the feature's, "CPU", while the parameter that arrives carries its own name,
  // "Heat Power".
  EXPECT_EQ(study->AddParametersFromHost(znq_shared_array<CZNQString>{CZNQString(L"CPU")}), 0);
  EXPECT_TRUE(requests.empty());
  ASSERT_EQ(study->GetStudyDefinition().GetParameterCount(), 1);
  EXPECT_EQ(study->GetStudyDefinition().GetParameter(0)->Name, CZNQString(L"Heat Power"));
}

TEST_F(ControllerWiring, ValidationReportsWhatTheHostLacksAndAsksBeforeARun) {
  study->AddParameters({Discrete(L"Gone", {1, 2})});
  study->GetStudyDefinition().AddGoal(Goal(L"Tmax"));
  study->RebuildScenarioTable(1, 0);
  CZNQString report;
  EXPECT_EQ(study->Validate(report, false), 3);
  EXPECT_NE(report.str().find(L"\n - Gone("), std::wstring::npos) << platform::ToUtf8(report.str());
  EXPECT_NE(report.str().find(L"\n - Tmax"), std::wstring::npos);
  // Validation does more than report: it also marks the parameter as not present in the host.
  EXPECT_FALSE(study->GetStudyDefinition().GetParameter(0)->IsPresent());

  // The run command asks; No leaves the study and starts nothing.
  view.policy.AnswerAll(mboYesNo, mbrNo);
  // The run command validates again by itself and puts the same list of missing items into its
  // question, so a prior Validate call is not needed.
  study->OnButton(btnRun);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_NE(view.messages[0].text.find(L"\n - Gone("), std::wstring::npos);
  EXPECT_FALSE(study->IsRunning());
  EXPECT_EQ(study->GetStudyDefinition().GetParameterCount(), 1);
}

TEST_F(ControllerWiring, ValidationThatCannotReachTheHostsDataIsNotValid) {
  // A second study whose private folder the core was not told of: the core refuses to write.
  auto other = boost::make_shared<KeepingContainer>();
  // The container's kept pointer holds the new dialog, so the raw pointer taken from it below is
  // valid only as long as the container keeps it.
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Other", other), 0);
  auto* refused = dynamic_cast<CParametricStudyDlg*>(other->kept.get());
  CHeadlessStudyView otherView;
  refused->SetUI(&otherView);
  refused->GetStudyDefinition().AddParameter(Discrete(L"A", {1, 2}));
  CZNQString report;
  EXPECT_EQ(refused->Validate(report, false), 3);
  EXPECT_FALSE(report.IsEmpty());

  // Nor is a study whose document has gone: the request has no host project.
  auto orphan = boost::make_shared<StandinApp>();
  auto third = boost::make_shared<KeepingContainer>();
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(orphan, L"Third", third), 0);
  auto* hostless = dynamic_cast<CParametricStudyDlg*>(third->kept.get());
  // Emptied so that text left by the first study cannot satisfy the check below.
  report = CZNQString();
  EXPECT_EQ(hostless->Validate(report, false), 3);
  EXPECT_FALSE(report.IsEmpty());
  // otherView is declared after the container and so is destroyed before it; the dialog must let
  // go of the panel first.
  refused->ReleaseUI();
}

TEST_F(ControllerWiring, AFailedOfferSaysWhyInTheStatusLine) {
  auto other = boost::make_shared<KeepingContainer>();
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Other", other), 0);
  auto* refused = dynamic_cast<CParametricStudyDlg*>(other->kept.get());
  CHeadlessStudyView otherView;
  refused->SetUI(&otherView);
  // This study's folder was never granted to the core, so the offer cannot be read. The reason
  // goes to the progress text and no message box is raised.
  refused->OnButton(btnAddCadVariables);
  EXPECT_NE(otherView.progressText.find(L"could not be read"), std::wstring::npos);
  EXPECT_TRUE(otherView.messages.empty());
  refused->ReleaseUI();
}

TEST_F(ControllerWiring, AddLocksKeepTheirButtonsDisabledUntilEveryLockIsGivenBack) {
  study->LockAddGoal();
  // Locks are counted, not flagged: after two locks, one unlock leaves one outstanding and the
  // button stays disabled until the second.
  study->LockAddGoal();
  EXPECT_FALSE(view.buttonEnabled[btnAddGoals]);
  study->UnlockAddGoal();
  EXPECT_FALSE(view.buttonEnabled[btnAddGoals]);
  study->UnlockAddGoal();
  EXPECT_TRUE(view.buttonEnabled[btnAddGoals]);
  study->LockAddDimension();
  EXPECT_FALSE(view.buttonEnabled[btnAddDimensions]);
  // Each lock covers its own button: locking dimensions leaves the import button usable.
  EXPECT_TRUE(view.buttonEnabled[btnImportHostParameters]);
}

TEST_F(ControllerWiring, FlyoutsOpenOneAtATimeAndTheirNoticesReachTheHostDocument) {
  study->OnButton(btnAddDimensions);
  // Repeating the command replaces the open flyout. The old one is destroyed and its closing
  // notice sent before the new opening notice, so the host never sees two open at once.
  study->OnButton(btnAddDimensions);
  EXPECT_EQ(log, (std::vector<std::string>{"notice opened", "open 1", "closed", "notice closed",
                                           "notice opened", "open 1"}));
  log.clear();
  study->OnTabActivated(tabOutput);  // closes without applying and without reopening
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "notice closed"}));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
}

TEST_F(ControllerWiring, ClosingTheComputersFlyoutBringsBackTheStudyModesOptions) {
  view.policy.AnswerAll(-1, mbrYes);
  study->SetStudyMode(modeGoalOptimization);
  study->OnButton(btnComputers);
  ASSERT_NE(study->GetOpenFlyout(), nullptr);
  log.clear();
  // The flyout is destroyed within this call, so the pointer must be fetched again afterwards. The
  // options flyout appears only after the closing notice has gone out.
  study->GetOpenFlyout()->OnCancel();
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "notice closed", "open study-options"}));
  ASSERT_NE(study->GetOpenFlyout(), nullptr);
  // The options flyout is silent and closing it opens nothing more.
  log.clear();
  study->GetOpenFlyout()->OnOK();
  EXPECT_EQ(log, (std::vector<std::string>{"applied"}));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);

  // In a what-if study there are no options to come back to.
  study->SetStudyMode(modeWhatIf);
  study->OnButton(btnComputers);
  log.clear();
  study->GetOpenFlyout()->OnOK();
  EXPECT_EQ(log, (std::vector<std::string>{"applied", "notice closed"}));
  EXPECT_EQ(study->GetOpenFlyout(), nullptr);
}

TEST_F(ControllerWiring, DestructionSendsOneClosedNoticeAndDestroysTheOpenFlyout) {
  study->OnButton(btnAddDimensions);
  log.clear();
  study->ReleaseUI();
  // The fixture's own handle is dropped before the container releases the dialog. Here the notice
  // precedes the flyout's destruction, the reverse of an ordinary close.
  study = nullptr;
  container->kept.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"notice closed", "closed"}));
}

TEST_F(ControllerWiring, CharacterizationExperimentsBecomeRowsAndTooManyAreRefused) {
  view.policy.AnswerAll(-1, mbrYes);
  study->SetStudyMode(modeCharacterization);
  auto range = Discrete(L"A", {0});
  // Replaces the single discrete value with a continuous range from 0 to 1, the bounds each
  // generated row is checked against.
  range->SetVariation(boost::make_shared<CVariationMinMax>(0.0, 1.0));
  study->AddParameters({range});
  study->GetStudyDefinition().AddGoal(Goal(L"Tmax"));
  study->OnTabActivated(tabScenarios);
  // Read after the tab is activated, so rows already present by then are not mistaken for
  // generated ones. The new rows are the five from index before onwards.
  const int before = study->GetScenarioTable().GetScenarioCount();
  study->SetExperimentCount(5);
  EXPECT_TRUE(study->GenerateExperiments());
  ASSERT_EQ(study->GetScenarioTable().GetScenarioCount(), before + 5);
  for (int r = before; r < before + 5; ++r) {
    const double v = ValueOf(study->GetScenarioTable().GetScenario(r), 0);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
  }
  EXPECT_TRUE(study->scenariosEdited);
  EXPECT_EQ(view.table.rows.size(), static_cast<std::size_t>(before + 5));

  view.messages.clear();
  // The limit itself is requested while the table already holds before + 5 rows, so the total
  // would exceed it by that many. Refusal is all or nothing: no row is added, and the message
  // names the limit.
  study->SetExperimentCount(static_cast<int>(kMaxScenarioCount));
  EXPECT_FALSE(study->GenerateExperiments());
  EXPECT_EQ(study->GetScenarioTable().GetScenarioCount(), before + 5);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_NE(view.messages[0].text.find(std::to_wstring(kMaxScenarioCount)), std::wstring::npos);
}

TEST_F(ControllerWiring, SelectedDimensionsAreOfferedOnceAndNamedWhenAlreadyInTheStudy) {
  std::vector<boost::shared_ptr<CParameter>> offered;
  study->GetSelectedDimensionParameters(offered);
  ASSERT_EQ(offered.size(), 1u) << "only the dimension the host has selected";
  EXPECT_EQ(offered[0]->Name, CZNQString(L"FinHeight"));
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(fs::is_empty(study->HostDataFolder())) << "the request's file is gone";

  study->AddParameters(offered);
  std::vector<boost::shared_ptr<CParameter>> again{offered[0]};  // appended to, never cleared
  // The host's selection is still FinHeight, which the study now holds, so the list keeps just the
  // entry put there by the caller and a message explains why.
  study->GetSelectedDimensionParameters(again);
  EXPECT_EQ(again.size(), 1u) << "a dimension in the study is not offered again";
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].text, ControllerText(controller_strings::kAlreadyInStudy).str());
}

TEST_F(ControllerWiring, ALoadedMaterialParameterFindsItsMaterialInTheHostsDatabase) {
  study->OnButton(btnImportHostParameters);
  ASSERT_FALSE(requests.empty());
  // The cast yields null both when no such candidate exists and when it is another kind of
  // parameter, so one assertion covers both.
  auto material = boost::dynamic_pointer_cast<CMaterialParameter>(Candidate(L"Material"));
  ASSERT_TRUE(material);
  study->AddParameters({material});
  znq_shared_array<char> bytes;
  ASSERT_EQ(study->SaveSettings(bytes), 0);

  // Another study of the same host loads it: the material database comes from the host.
  auto other = boost::make_shared<KeepingContainer>();
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Copy", other), 0);
  auto* loaded = dynamic_cast<CParametricStudyDlg*>(other->kept.get());
  ASSERT_NE(loaded, nullptr);
  CHeadlessStudyView otherView;
  loaded->SetUI(&otherView);
  // Must come before LoadSettings, because the load imports the materials through a file in this
  // folder.
  core->AddAllowedRoot(loaded->HostDataFolder());
  // Establishes that the database is absent beforehand, so finding it afterwards can be credited
  // to the load.
  ASSERT_FALSE(loaded->GetMaterialDatabase());
  ASSERT_EQ(loaded->LoadSettings(bytes), 0);
  ASSERT_TRUE(loaded->GetMaterialDatabase()) << "imported during the load";
  ASSERT_EQ(loaded->GetStudyDefinition().GetParameterCount(), 1);
  auto read = boost::dynamic_pointer_cast<CMaterialParameter>(loaded->GetStudyDefinition().GetParameter(0));
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->GetCurrentMaterial());
  EXPECT_EQ(read->GetCurrentMaterial()->Name, material->GetCurrentMaterial()->Name);
  EXPECT_TRUE(read->GetMaterialDatabase()) << "the parameter's materials are the host's";
  EXPECT_TRUE(fs::is_empty(loaded->HostDataFolder())) << "the import's file is gone";
  // Detaches the panel while it still exists, since otherView is destroyed before the container
  // that holds the dialog.
  loaded->ReleaseUI();
}
