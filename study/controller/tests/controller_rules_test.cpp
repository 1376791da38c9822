// The controller's own rules on the stand-in core and the windowless panel: message boxes with
// the product's caption through the host's UI object, the host selection notices, the close
// checks with the folder backups, the options flyout a scenario-tab change opens, and the
// objective record and fit errors the response-surface commands keep.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <limits>

#include "controller_fixture.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/winapi/modal.h"
#include "study/controller/controller_strings.h"
#include "standin/standin_app.h"
#include "standin_host.h"
#include "study/controller/calibration_criteria.h"
#include "study/controller/module_startup.h"
#include "study/rsm/resource_library.h"
#include "study/rsm/resources/ui_texts.h"
#include "study/rsm/rsm_strings.h"
#include "study/rsm/zor_optimization.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

/// The host's UI object: answers boxes as told, runs a step while a box is up, and hands out
/// the stand-in's selection service.
class ScriptedHostUi : public platform::core::IZNQHostUI {
 public:
  struct Box {
    std::wstring text, caption;
    unsigned options = 0;
  };
  std::shared_ptr<platform::core::IZNQSelectionService> SelectionService() override {
    // Counted so that a test can tell one shared subscription from a new request for each slot.
    ++servicesAsked;
    return selection;
  }
  long MessageBox(const std::wstring& text, const std::wstring& caption, unsigned options, int& result) override {
    boxes.push_back({text, caption, options});
    // The step runs before the answer is given, so the controller still counts the box as open
    // when the step calls back into it.
    if (whileShown) whileShown();
    result = answer;
    // `result` is filled in even when `code` reports a failure. A test can therefore see that the
    // controller goes by the code and ignores a Yes that came with a failed call.
    return code;
  }
  std::vector<Box> boxes;
  std::function<void()> whileShown;
  int answer = mbrYes;
  long code = 0;
  int servicesAsked = 0;
  std::shared_ptr<standin::StandinSelectionService> selection = std::make_shared<standin::StandinSelectionService>();
};

class ControllerRules : public StandinStudyTest {
 protected:
  void SetUp() override {
    StandinStudyTest::SetUp();
    // The UI object is put into the app before the study is opened, so the host already has it
    // when the controller is created.
    app->hostUi = hostUi;
    // A fatal assertion inside OpenStudy returns from that function only; this wrapper stops SetUp
    // as well, before `study` is used.
    ASSERT_NO_FATAL_FAILURE(OpenStudy(standin::SolverMode::kInline));
    // Replaces the making of flyouts: each request is recorded and answered with a Silent one, so
    // tests read what was asked for from `requests` and can still see that a flyout is open.
    study->SetFlyoutFactory([this](CParametricStudyDlg&, IFlyoutHost& host, const FlyoutRequest& r) {
      requests.push_back(r);
      return std::make_unique<Silent>(&host, r);
    });
  }
  // The smallest flyout the controller can hold. It has no title or content, and its Apply
  // accepts, so it gives no reason to stay open.
  struct Silent : CFlyoutDlg {
    Silent(IFlyoutHost* host, const FlyoutRequest& r) : CFlyoutDlg(host, L"", r.pane, true) {}
    bool Apply(CZNQString&) override { return true; }
  };
  std::shared_ptr<ScriptedHostUi> hostUi = std::make_shared<ScriptedHostUi>();
  std::vector<FlyoutRequest> requests;
};

TEST_F(ControllerRules, MessageBoxesGoThroughTheHostWithTheProductsCaptionAndHoldTheClose) {
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  ASSERT_NE(functions, nullptr);
  bool closeBusy = false, saveBusy = false;
  // Asks for a close and for command 5502 while the box is up. Both must report busy, and the
  // close must not raise the closing signal.
  hostUi->whileShown = [&] {
    study->QueryClose(closeBusy);
    study->QueryCommand5502(saveBusy);
  };
  int closings = 0;
  study->ConnectClosing([&] { ++closings; });
  EXPECT_EQ(study->ShowMessageBox(L"Keep the results?", mboYesNo), mbrYes);
  ASSERT_EQ(hostUi->boxes.size(), 1u);
  // The caption is the product's name, a space and its version text, read here from the same
  // interface the controller uses.
  EXPECT_EQ(hostUi->boxes[0].caption, functions->ProductName() + L" " + functions->VersionText());
  EXPECT_EQ(hostUi->boxes[0].options, static_cast<unsigned>(mboYesNo));
  EXPECT_TRUE(view.messages.empty()) << "the host showed it";
  EXPECT_TRUE(closeBusy);
  EXPECT_TRUE(saveBusy);
  EXPECT_EQ(closings, 0);
  EXPECT_FALSE(study->IsMessageBoxShown());

  // A box the host could not show is a Cancel.
  hostUi->whileShown = nullptr;
  // The scripted answer is still Yes, so the Cancel below comes from the nonzero code alone.
  hostUi->code = 5;
  EXPECT_EQ(study->ShowMessage(L"x", mboOk), mbrCancel);

  // Without the product's functions no box is shown at all.
  auto* saved = platform::core::SetProductDependentFunctionsInterface(nullptr);
  EXPECT_EQ(study->ShowMessageBox(L"y", mboOk), mbrCancel);
  platform::core::SetProductDependentFunctionsInterface(saved);
  // Two boxes reached the host, the question and the failed one; the call without the product's
  // functions added none.
  EXPECT_EQ(hostUi->boxes.size(), 2u);

  // `busy` starts as true, so reading false shows that QueryClose wrote it. With no box up, the
  // same call that was held before now raises the closing signal once.
  bool busy = true;
  study->QueryClose(busy);
  EXPECT_FALSE(busy);
  EXPECT_EQ(closings, 1);
}

TEST(ControllerMessages, WithoutAHostUiTheBoxIsThePanelsWithTheSameCaption) {
  StudyOnHeadlessView s;
  s.view.policy.AnswerAll(-1, mbrNo);
  EXPECT_EQ(s.study->ShowMessageBox(L"Question", mboYesNo), mbrNo);
  // With no host UI the box lands in the view's own list, which the test with a host expects to
  // stay empty.
  ASSERT_EQ(s.view.messages.size(), 1u);
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  ASSERT_NE(functions, nullptr);
  EXPECT_EQ(s.view.messages[0].caption, functions->ProductName() + L" " + functions->VersionText());
}

// The disk-full message names the product by the controller's resource string 14002, and OK
// asks for another check.
TEST(ControllerMessages, TheDiskFullMessageNamesTheProductByItsResourceString) {
  StudyOnHeadlessView s;
  s.view.policy.AnswerAll(-1, mbrOk);
  // The size is given in bytes and shown in binary units: 3 * 1024 * 1024 is 3145728 bytes, which
  // the text must show as "3.0 MiB".
  EXPECT_TRUE(s.study->Runner().OnDiskSpaceShort(L"/data/study", 3 * 1024 * 1024, 36));
  ASSERT_EQ(s.view.messages.size(), 1u);
  const std::wstring& text = s.view.messages[0].text;
  EXPECT_NE(text.find(L" for " + ControllerText(14002).str() + L" on "), std::wstring::npos) << platform::ToUtf8(text);
  // The resource text carries a placeholder for the product's name, and it must have been replaced
  // before the message is shown.
  EXPECT_EQ(text.find(L"__PRODUCT_NAME_SHORT__"), std::wstring::npos);
  EXPECT_NE(text.find(L"/data/study: 3.0 MiB"), std::wstring::npos) << platform::ToUtf8(text);
  StudyOnHeadlessView cancelled;
  cancelled.view.policy.AnswerAll(-1, mbrCancel);
  // Cancel gives false, so no further check of the disk is asked for.
  EXPECT_FALSE(cancelled.study->Runner().OnDiskSpaceShort(L"/data/study", 1, 36));
}

TEST_F(ControllerRules, OneSubscriptionToTheHostSelectionServesEverySlot) {
  int first = 0, second = 0;
  auto a = study->ConnectHostSelectionChanged([&] { ++first; });
  auto b = study->ConnectHostSelectionChanged([&] { ++second; });
  // The first connect asks the host for its selection service and subscribes; the second joins the
  // same subscription. Both counts therefore stay at 1 with two slots connected.
  EXPECT_EQ(hostUi->servicesAsked, 1);
  EXPECT_EQ(hostUi->selection->subscribers(), 1u);
  hostUi->selection->Fire();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  // Leaving one slot must not end the shared subscription: after the second Fire `first` stays at
  // 1 while `second` goes on to 2.
  a.disconnect();
  hostUi->selection->Fire();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST_F(ControllerRules, ClosingPutsBackSetAsideFoldersAndSavingDropsThem) {
  const fs::path host = platform::PathFromWide(study->HostFolder());
  ASSERT_FALSE(host.empty());
  // The backups work on folders below the host folder and the study's sub-folder, so the name is
  // set to match the path built next.
  study->studyFolderName = L"Study 1";
  const fs::path scenario = host / "Study 1" / "Scenario 1";
  fs::create_directories(scenario);
  // A file inside the folder lets the test see that the contents come back, not just an empty
  // folder of the same name.
  std::ofstream(scenario / "project_results.xml") << "<r/>";
  study->EnsureFolderBackups();
  ASSERT_NE(study->GetFolderBackups(), nullptr);

  ASSERT_TRUE(study->GetFolderBackups()->BackUpScenarioFolder(scenario.wstring()));
  ASSERT_FALSE(fs::exists(scenario));
  bool busy = true;
  // A close without saving undoes the set-aside: the scenario folder returns to its place with its
  // file.
  study->QueryClose(busy);
  EXPECT_FALSE(busy);
  EXPECT_TRUE(fs::exists(scenario / "project_results.xml")) << "put back";

  ASSERT_TRUE(study->GetFolderBackups()->BackUpScenarioFolder(scenario.wstring()));
  // The backup's path has to be read before the save, because afterwards the record is gone and
  // Count is 0.
  const auto aside = study->GetFolderBackups()->BackupOf(scenario);
  ASSERT_TRUE(aside);
  int starts = 0;
  study->ConnectRunStarting([&] { ++starts; });
  // The save takes the other way out: it raises the run-starting signal once and deletes the
  // set-aside copy. The scenario folder stays absent, since nothing is put back.
  study->QueryCommand5502(busy);
  EXPECT_FALSE(busy);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(fs::exists(*aside)) << "dropped for good";
  EXPECT_FALSE(fs::exists(scenario));
  EXPECT_EQ(study->GetFolderBackups()->Count(), 0u);
}

TEST_F(ControllerRules, TheScenarioTabOpensTheOptionsFlyoutOfTheStudyMode) {
  view.policy.AnswerAll(-1, mbrYes);
  struct Case {
    VaristadMode mode;
    OptionsFlyoutKind kind;
    int title;
  };
  // One row for each study mode with the flyout it opens and the id of its title. Two pairs of
  // modes share a flyout with another: calibration uses that of the design of experiments, and the
  // external optimizer and VANTOR use the study options of a goal optimisation.
  const std::vector<Case> cases = {
      {modeWhatIf, OptionsFlyoutKind::None, 0},
      {modeGoalOptimization, OptionsFlyoutKind::StudyOptions, 14033},
      {modeExternalOptimizer, OptionsFlyoutKind::StudyOptions, 14033},
      {modeDesignOfExperiments, OptionsFlyoutKind::ExperimentsOptions, 32447},
      {modeCharacterization, OptionsFlyoutKind::CharacterizationOptions, 14038},
      {modeCalibration, OptionsFlyoutKind::ExperimentsOptions, 32447},
      {modeVANTOR, OptionsFlyoutKind::StudyOptions, 14033},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Each case starts from the input tab and changes the mode there. Clearing the requests after
    // that leaves only what the move to the scenario tab asks for, so a count of exactly 1 can be
    // expected.
    study->OnTabActivated(tabInput);
    study->SetStudyMode(c.mode);
    requests.clear();
    study->OnTabActivated(tabScenarios);
    EXPECT_EQ(study->GetCurrentTab(), tabScenarios);
    if (c.kind == OptionsFlyoutKind::None) {
      EXPECT_TRUE(requests.empty());
      EXPECT_EQ(study->GetOpenFlyout(), nullptr);
      continue;
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].options, c.kind);
    EXPECT_EQ(requests[0].titleId, c.title);
    EXPECT_EQ(requests[0].pane, paneScenarios);
    EXPECT_NE(study->GetOpenFlyout(), nullptr);
    if (c.kind == OptionsFlyoutKind::StudyOptions) {
      EXPECT_FALSE(requests[0].names.empty()) << "the computers";
    }
  }
  // A mode change on the scenario tab brings the new mode's options.
  requests.clear();
  study->SetStudyMode(modeDesignOfExperiments);
  // Only the last request is checked, since the number of flyouts asked for during a mode change
  // on this tab is not part of the rule.
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().options, OptionsFlyoutKind::ExperimentsOptions);
}

TEST_F(ControllerRules, AnUnsetExperimentCountTakesItsDefaultFromTheVariedParameters) {
  view.policy.AnswerAll(-1, mbrYes);
  study->SetStudyMode(modeCharacterization);
  for (const wchar_t* name : {L"A", L"B"}) {
    auto p = Discrete(name, {0});
    // The discrete variation is replaced by a range from 0 to 1, which makes both parameters
    // varied ones for the default count.
    p->SetVariation(boost::make_shared<CVariationMinMax>(0.0, 1.0));
    study->GetStudyDefinition().AddParameter(p);
  }
  // A count of 0 means unset. With two varied parameters the characterization options turn it into
  // 20, and the experiments options, after it is unset again, into 10.
  study->SetExperimentCount(0);
  study->ShowCharacterizationOptions();
  EXPECT_EQ(study->GetExperimentCount(), 20);
  study->SetExperimentCount(0);
  study->ShowExperimentsOptions();
  EXPECT_EQ(study->GetExperimentCount(), 10);
  // The characterization default would be 20 here, but a count other than 0 is left alone, so the
  // 10 from the experiments options remains.
  study->ShowCharacterizationOptions();
  EXPECT_EQ(study->GetExperimentCount(), 10) << "a set count stays";
}

TEST(ControllerObjective, TheObjectiveIsMadeOnceFromTheStudyAndMadeAgainAfterItsGoalsChange) {
  StudyOnHeadlessView s;
  s.view.policy.AnswerAll(-1, mbrYes);
  s.WhatIf2x3();
  // The what-if study already has one goal, so Tmin is the second. The record then holds two
  // weights of 1 and two targets of 0, one of each per goal.
  s.definition().AddGoal(Goal(L"Tmin"));
  s.study->OnTabActivated(tabScenarios);
  const auto first = s.study->GetObjectiveAndConstraints();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->weights, (std::vector<double>{1, 1}));
  EXPECT_EQ(first->targets, (std::vector<double>{0, 0}));
  EXPECT_EQ(first->objective, 0);
  EXPECT_TRUE(first->constraints.empty());
  // Pointers are compared here, not values: the same record must come back, not an equal one made
  // anew.
  EXPECT_EQ(s.study->GetObjectiveAndConstraints(), first) << "kept";
  s.study->OnTabActivated(tabInput);
  s.study->OnTabActivated(tabScenarios);
  EXPECT_EQ(s.study->GetObjectiveAndConstraints(), first) << "nothing changed";

  s.definition().RemoveGoal(1);
  // The goal was removed directly from the definition, so the test sets the flag that tells the
  // controller about it. The next visit to the scenario tab then drops the old record, and the new
  // one has a single weight.
  s.study->goalsChanged = true;
  s.study->OnTabActivated(tabScenarios);
  const auto second = s.study->GetObjectiveAndConstraints();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->weights, std::vector<double>{1});

  s.study->SetStudyMode(modeCalibration);
  const auto calibration = s.study->GetObjectiveAndConstraints();
  EXPECT_NE(calibration, second) << "a mode change drops it";
  // In a calibration the weights come from the calibration criteria and not from the study's
  // goals; the targets are as many zeros.
  EXPECT_EQ(calibration->weights, GetCalibrationCriteriaWeights());
  EXPECT_EQ(calibration->targets, std::vector<double>(GetCalibrationCriteriaWeights().size(), 0.0));
}

TEST(ControllerObjective, StoredFitErrorsComeOnAFreshSurfaceThatTheTableShows) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  fmu::proj::ResponseSurface& before = s.table().GetResponseSurface();
  // The arm marks the old surface: if the errors were stored on it, the arm would still be found
  // afterwards.
  before.AddArm(L"inlet", 1.0);
  const int changes = s.table().GetResponseSurfaceChanges();
  // After this call `before` is used for its address only, because the table now has another
  // surface in its place.
  s.study->StoreRsmErrors({0.5, 0.125});
  const fmu::proj::ResponseSurface& after = s.table().GetResponseSurface();
  EXPECT_NE(&after, &before);
  EXPECT_GT(s.table().GetResponseSurfaceChanges(), changes);
  EXPECT_TRUE(after.arms.empty()) << "a fresh surface";
  ASSERT_EQ(after.errors.size(), 2u);
  // Each error is optional, so both are checked for a value before one is read.
  EXPECT_TRUE(after.errors[0] && after.errors[1]);
  EXPECT_DOUBLE_EQ(*after.errors[1], 0.125);
}

}  // namespace

namespace {

TEST(ModuleStartup, TheTextLibraryIsFoundThroughTheProductsModuleLookup) {
  // The library path is global to the program. It is remembered here and put back at the end, so
  // that other tests load their texts as before.
  const std::wstring before = GetResourceLibraryPath();
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  ASSERT_NE(functions, nullptr);
  SetResourceLibraryPath(L"");
  ASSERT_TRUE(SetUpResourceLibrary());
  std::wstring expected;
  ASSERT_EQ(functions->GetModulePath(L"ZNQ_UI_res.dll", expected), 0);
  // The lookup names the module; this platform's file of that module lies in the same folder.
  ASSERT_GE(expected.size(), 14u);
  // "ZNQ_UI_res.dll" has 14 characters. Cutting them off leaves the folder with its separator, to
  // which this platform's file name is added; the size check above keeps the subtraction from
  // going below zero.
  EXPECT_EQ(GetResourceLibraryPath(), expected.substr(0, expected.size() - 14) + L"libZNQ_UI_res.so");
  // The test program's folder is the bin folder, where the library is built beside it.
  EXPECT_EQ(LoadResourceText(rsm_strings::kChartDependency), RsmOwnText(rsm_strings::kChartDependency));

  // Without the product's functions nothing is set.
  SetResourceLibraryPath(L"");
  auto* saved = platform::core::SetProductDependentFunctionsInterface(nullptr);
  EXPECT_FALSE(SetUpResourceLibrary());
  platform::core::SetProductDependentFunctionsInterface(saved);
  EXPECT_TRUE(GetResourceLibraryPath().empty());
  // The library loaded in this test is let go before the earlier path returns, so neither stays
  // behind for the next test.
  FreeResourceLibrary();
  SetResourceLibraryPath(before);
}

}  // namespace

namespace {

/// Answers the file dialogs of the modal driver from a queue (nothing queued: Cancel).
class SaveDialogAnswers : public platform::winapi::IModalDriver {
 public:
  int MessageBox(const platform::MessageBoxRequest&) override { return IDOK; }
  UINT Menu(const platform::winapi::MenuRequest&) override { return 0; }
  // Ends a dialog as soon as it is shown, so no test waits for a user.
  void Dialog(const platform::winapi::DialogRequest& r) override { EndDialog(r.dialog, IDCANCEL); }
  std::optional<platform::winapi::FileAnswer> File(const platform::winapi::FileRequest& r) override {
    // The request is recorded before the queue is looked at, so cancelled dialogs count too and
    // their proposals can be checked.
    requests.push_back(r);
    if (answers.empty()) return std::nullopt;
    const std::wstring path = answers.front();
    answers.pop_front();
    return platform::winapi::FileAnswer{path, 1};
  }
  std::optional<COLORREF> Color(const platform::winapi::ColorRequest&) override { return std::nullopt; }
  std::optional<std::wstring> Folder(const platform::winapi::FolderRequest&) override { return std::nullopt; }
  std::deque<std::wstring> answers;
  std::vector<platform::winapi::FileRequest> requests;
};

TEST_F(ControllerRules, TheSaveDialogOffersTheDocumentsFolderFirstAndThenTheLastChosenFile) {
  auto dialogs = std::make_shared<SaveDialogAnswers>();
  const auto previous = platform::winapi::SetModalDriver(dialogs);
  // The modal driver is global, and a failing ASSERT leaves the test early. The destructor puts
  // the former driver back on that way out as well.
  struct Restore {
    std::shared_ptr<platform::winapi::IModalDriver> driver;
    ~Restore() { platform::winapi::SetModalDriver(driver); }
  } restore{previous};
  study->GetStudyDefinition().AddParameter(Discrete(L"A", {1, 2}));
  study->GetStudyDefinition().AddGoal(Goal(L"Tmax"));
  study->RebuildScenarioTable(1, 0);

  // Cancelled: nothing written, nothing remembered.
  EXPECT_FALSE(study->SaveSettingsAs());
  ASSERT_EQ(dialogs->requests.size(), 1u);
  const auto& first = dialogs->requests[0];
  EXPECT_TRUE(first.save);
  EXPECT_EQ(first.default_ext, L"qjps");
  // Comparing the masked value with both flags requires both to be set; testing the mask for
  // nonzero would accept one of them.
  EXPECT_EQ(first.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
            OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  const std::wstring folder = study->GetHostDocumentFolder();
  ASSERT_FALSE(folder.empty());
  // The proposal may come as a folder plus a name or as one full path in `file`. Both forms are
  // brought to a single path, so the test does not depend on which one is used.
  EXPECT_EQ(platform::PathFromWide(first.initial_dir.empty() ? first.file : first.initial_dir + L"/" + first.file),
            platform::PathFromWide(folder + L"/" + ControllerText(controller_strings::kDefaultStudyFileName).str()));
  EXPECT_TRUE(study->settingsFilePath.empty());

  // Chosen: written there, read back equal, and offered again next time.
  const fs::path chosen = dir / "kept.qjps";
  dialogs->answers.push_back(platform::WidePath(chosen));
  ASSERT_TRUE(study->SaveSettingsAs());
  ASSERT_TRUE(fs::exists(chosen));
  EXPECT_EQ(study->settingsFilePath, platform::WidePath(chosen));
  // The file is read into a second, separate study, so the counts compared below come from the
  // file and not from what the first study still holds.
  StudyOnHeadlessView loaded;
  std::wstring why;
  ASSERT_TRUE(loaded.study->LoadStudyFile(platform::WidePath(chosen), why)) << platform::ToUtf8(why);
  EXPECT_EQ(loaded.table().GetScenarioCount(), study->GetScenarioTable().GetScenarioCount());
  EXPECT_EQ(loaded.definition().GetParameterCount(), 1);
  // The queue is empty again, so this dialog is cancelled. It is the third request, after the
  // first cancelled one and the one that saved, and it must propose the file just chosen.
  EXPECT_FALSE(study->SaveSettingsAs());
  ASSERT_EQ(dialogs->requests.size(), 3u);
  EXPECT_EQ(platform::PathFromWide(dialogs->requests[2].initial_dir.empty()
                                       ? dialogs->requests[2].file
                                       : dialogs->requests[2].initial_dir + L"/" + dialogs->requests[2].file),
            chosen);

  // A place that cannot be written is said, and the file chosen is still remembered.
  const fs::path nowhere = dir / "missing" / "x.qjps";
  dialogs->answers.push_back(platform::WidePath(nowhere));
  hostUi->boxes.clear();
  EXPECT_FALSE(study->SaveSettingsAs());
  EXPECT_FALSE(fs::exists(nowhere));
  ASSERT_EQ(hostUi->boxes.size(), 1u);
  EXPECT_NE(hostUi->boxes[0].text.find(ControllerText(controller_strings::kStudyFileNotSaved).str()), std::wstring::npos);
  // The path is remembered from the choice and not from a successful write, so the next dialog
  // starts from the place that failed.
  EXPECT_EQ(study->settingsFilePath, platform::WidePath(nowhere));
}

}  // namespace

namespace {

/// The host's external object: names the study's sub-folder, counting the questions.
class FolderNames : public IZNQStudyFolderNameProvider {
 public:
  long GetStudySubFolder(const std::wstring& projectFolder, bool create, std::wstring& subFolder) override {
    asked.push_back(projectFolder);
    // The controller is expected to ask for the folder to be made, not just named.
    EXPECT_TRUE(create);
    // An empty answer stands for a provider that has no name to give: it fails with 1 and leaves
    // `subFolder` untouched.
    if (answer.empty()) return 1;
    subFolder = answer;
    return 0;
  }
  std::wstring answer;
  std::vector<std::wstring> asked;
};

TEST_F(ControllerRules, TheStudyFolderIsNamedByTheHostsExternalObjectOnceAndStaysInsideTheProject) {
  const fs::path host = platform::PathFromWide(study->HostFolder());
  auto names = boost::make_shared<FolderNames>();
  names->answer = L"Fin study";
  study->SetExternalObject(names);
  std::wstring why;
  // StudyFolder asks the external object for the name, joins it to the host folder, creates the
  // directory and stores the name in the study. The checks below follow these results one by one.
  const auto folder = study->Runner().StudyFolder(why);
  ASSERT_TRUE(folder) << platform::ToUtf8(why);
  EXPECT_EQ(*folder, host / "Fin study");
  EXPECT_TRUE(fs::is_directory(*folder));
  EXPECT_EQ(study->studyFolderName, CZNQString(L"Fin study"));
  ASSERT_EQ(names->asked.size(), 1u);
  EXPECT_EQ(platform::PathFromWide(names->asked[0]), host);
  // The provider now answers differently, so getting "Fin study" again, with the count of
  // questions still at 1, shows that the stored name is used and the provider is not asked twice.
  names->answer = L"Other";
  EXPECT_EQ(study->GetStudySubFolder(host.wstring()), CZNQString(L"Fin study")) << "kept once given";
  EXPECT_EQ(names->asked.size(), 1u);
}

TEST_F(ControllerRules, AStudyFolderNameLeadingOutOfTheProjectIsRefused) {
  const fs::path host = platform::PathFromWide(study->HostFolder());
  auto names = boost::make_shared<FolderNames>();
  // Joined to the host folder, this name would lead to a sibling of the project. The refusal has
  // to give a reason and must come before a directory is created there.
  names->answer = L"../escaped";
  study->SetExternalObject(names);
  std::wstring why;
  EXPECT_FALSE(study->Runner().StudyFolder(why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(fs::exists(host.parent_path() / "escaped"));
}

TEST_F(ControllerRules, WithoutTheExternalObjectTheStudyFolderTakesTheTitle) {
  {
    auto gone = boost::make_shared<FolderNames>();
    // The study does not keep the external object alive. At the closing brace the last owner is
    // gone, and the name "Never" must not appear; the folder takes the title.
    gone->answer = L"Never";
    study->SetExternalObject(gone);
  }  // expired before it is asked
  std::wstring why;
  const auto folder = study->Runner().StudyFolder(why);
  ASSERT_TRUE(folder) << platform::ToUtf8(why);
  EXPECT_EQ(folder->filename(), fs::path(platform::ToUtf8(study->GetTitle().str())));
}

TEST_F(ControllerRules, TheHostItemNamesComeInTheDocumentsOrder) {
  const auto names = study->GetHostItemNames();
  const auto items = document->AllItems();
  ASSERT_FALSE(items.empty());
  ASSERT_EQ(names.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(names[i], CZNQString(items[i]->GetName()));
  study->ReleaseUI();
  // A study on the headless view alone has no host document behind it, so its list of names is
  // empty and not an error.
  StudyOnHeadlessView detached;
  EXPECT_TRUE(detached.study->GetHostItemNames().empty());
  // Attaches the fixture's view again, so the study ends the test joined to it as it began.
  study->SetUI(&view);
}

}  // namespace

namespace {

VaristadComputer ListedComputer(const wchar_t* name, int cores, int runMode) {
  VaristadComputer c;
  c.name = name;
  c.cores = cores;
  c.runMode = runMode;
  return c;
}

TEST(ControllerComputers, ANewListReachesThePanelAndRowsToRunDropAComputerNoLongerListed) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  ASSERT_GE(s.table().GetScenarioCount(), 3);
  // The rows cover three cases: row 0 names a computer that leaves the list, row 1 names the same
  // one but is solved before the change, and row 2 names one that stays.
  s.table().GetScenario(0)->SetComputer(true, L"far");
  s.table().GetScenario(1)->SetComputer(true, L"far");
  s.Solve(1);
  s.table().GetScenario(2)->SetComputer(true, L"near");

  // The last argument is the launch mode. "big" has one that is not 0, which is enough for the
  // panel to allow all runs; with "near" alone in the list further down, that permission is
  // withdrawn.
  const znq_shared_array<VaristadComputer> list{ListedComputer(L"near", 6, 0), ListedComputer(L"big", 32, 1)};
  s.study->SetComputers(list);
  ASSERT_EQ(s.view.table.choices.size(), 2u);
  EXPECT_EQ(s.view.table.choices[1].name, CZNQString(L"big"));
  EXPECT_TRUE(s.view.allowAll) << "a computer with a launch mode allows all runs";
  EXPECT_FALSE(s.table().GetScenario(0)->runOptions.UseComputer);
  EXPECT_TRUE(s.table().GetScenario(0)->runOptions.Computer.IsEmpty());
  EXPECT_TRUE(s.table().GetScenario(1)->runOptions.UseComputer) << "a solved row keeps what it ran on";
  EXPECT_EQ(s.table().GetScenario(2)->runOptions.Computer, CZNQString(L"near"));
  // The study's own options move to the first computer of the list, and the CPU limit follows its
  // core count, here 6.
  EXPECT_EQ(s.study->GetStudyOptions().RunOptions.Computer, CZNQString(L"near"));
  ASSERT_TRUE(s.study->GetStudyOptions().RunOptions.CPULimit);
  EXPECT_EQ(*s.study->GetStudyOptions().RunOptions.CPULimit, 6);

  // Options set as a whole keep their own computer until the list changes again.
  StudyOptions options;
  options.MaxIterations = 7;
  // Both values differ from what the list would give, so the checks can tell a kept setting from a
  // default one.
  options.RunOptions.Computer = L"big";
  options.RunOptions.CPULimit = 2;
  s.study->SetStudyOptions(options);
  EXPECT_EQ(s.study->GetStudyOptions().MaxIterations, 7);
  EXPECT_EQ(s.study->GetStudyOptions().RunOptions.Computer, CZNQString(L"big"));
  // "big" is no longer listed, so the options fall back to "near". Only the computer is replaced:
  // the iteration count of 7 stays.
  s.study->SetComputers(znq_shared_array<VaristadComputer>{ListedComputer(L"near", 6, 0)});
  EXPECT_FALSE(s.view.allowAll);
  EXPECT_EQ(s.study->GetStudyOptions().RunOptions.Computer, CZNQString(L"near"));
  EXPECT_EQ(s.study->GetStudyOptions().MaxIterations, 7);
}

}  // namespace

namespace {

// Has no SetUp that opens a study, unlike ControllerRules, because the test must change the
// document's data before it is opened.
class HostUnits : public StandinStudyTest {};

TEST_F(HostUnits, TheHostsUnitsAreTakenOnceAndEveryRowShownAgainInThem) {
  ASSERT_NO_FATAL_FAILURE(OpenHeatsink(standin::SolverMode::kInline, dir, [](standin::Json& json) {
    // The degree sign is written as its two UTF-8 bytes. The literal is split before "F" because F
    // is a hex digit and would otherwise be read as part of the escape.
    json["units"]["display"]["20"] = "\xC2\xB0" "F";
  }));
  app->document = document;
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
  // A plain pointer is enough, since the container keeps the study alive through `kept`.
  study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
  ASSERT_NE(study, nullptr);
  study->SetUI(&view);
  core->AddAllowedRoot(study->HostDataFolder());  // where the core may write its answers
  // One parameter with two values gives two scenarios, which is why exactly two SetScenario calls
  // are expected later.
  study->GetStudyDefinition().AddParameter(Discrete(L"A", {1, 2}));
  study->GetStudyDefinition().AddGoal(Goal(L"Tmax"));
  study->RebuildScenarioTable(1, 0);
  ASSERT_EQ(study->GetScenarioTable().GetScenarioCount(), 2);

  view.journal.recording = true;
  // Calls made while the study was set up are dropped, so the journal holds only what the change
  // of units causes.
  view.journal.calls.clear();
  EXPECT_EQ(study->OnUnitsChanged(), 0);
  const auto converter = study->GetUnitsConverter();
  ASSERT_TRUE(converter);
  znq_shared_array<unsigned char> state;
  ASSERT_EQ(converter->GetState(state), 0);
  EXPECT_NE(std::string(state.begin(), state.end()).find("\xC2\xB0" "F"), std::string::npos);
  // The order is part of what is tested, as the vectors are compared whole. Progress texts are
  // left out of the comparison because they say nothing about units.
  const std::vector<std::string> shown = {"SetParameter(0)",         "output.SetGoal(0)",     "table.SetScenario(0)",
                                          "table.SetScenario(1)",         "table.SetParameter(0)", "table.SetGoal(0)"};
  std::vector<std::string> calls;
  for (const auto& c : view.journal.calls)
    if (c != "SetProgressText()") calls.push_back(c);
  EXPECT_EQ(calls, shown) << "inputs, outputs, rows, then the column headers";

  // The same units again: nothing is shown anew.
  view.journal.calls.clear();
  EXPECT_EQ(study->OnUnitsChanged(), 0);
  // The converter is replaced only when the units differ. The same pointer coming back goes with
  // the empty journal: no row is drawn again.
  EXPECT_EQ(study->GetUnitsConverter(), converter);

  EXPECT_EQ(view.journal.Count("table.SetScenario"), 0);
}

}  // namespace

namespace {

class CharacterizationLimits : public StandinStudyTest {};

TEST_F(CharacterizationLimits, ParametersOfTheHostsArmItemsLeaveTheirRangesOnlyInACharacterization) {
  ASSERT_NO_FATAL_FAILURE(OpenHeatsink(standin::SolverMode::kInline, dir, [](standin::Json& json) {
    // Adds two items to the document before it opens. They differ in kind, and the parameters
    // below refer to them by name through their features.
    json["arms"] = standin::Json::array({{{"name", "Body"}, {"kind", 200}}, {{"name", "Lid"}, {"kind", 207}}});
  }));
  app->document = document;
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
  study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
  ASSERT_NE(study, nullptr);
  study->SetUI(&view);
  view.policy.AnswerAll(-1, mbrYes);

  // Builds a velocity that may run from 0 to 1, both ends included, and stands at 0.5. The
  // feature's name is the only difference between two such parameters, so different results below
  // come from the item it names.
  const auto bounded = [](const wchar_t* feature) {
    CParameterDefinition def;
    def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Inlets"), L"{F-X}", feature);
    def.Name = L"Velocity";
    def.Type = 7;
    auto p = CNumericParameter::Create(
        def, CNumber(znq_units::kind_length, Units()),
        {CNumericParameter::REAL, CNumericParameter::INCLUSIVE, 0, CNumericParameter::INCLUSIVE, 1}, 0.5,
        vtMinMax);
    p->SetVariation(boost::make_shared<CVariationMinMax>(0.0, 1.0));
    return p;
  };
  const auto arm = bounded(L"Body");   // an item of kind 0
  const auto other = bounded(L"Lid");  // kind 7: no arm
  study->GetStudyDefinition().AddParameter(arm);
  study->GetStudyDefinition().AddParameter(other);
  // 5 lies outside 0 to 1, so it is refused until the mode changes.
  ASSERT_FALSE(arm->CheckValue(5));

  study->SetStudyMode(modeCharacterization);
  ASSERT_EQ(study->GetStudyMode(), modeCharacterization);
  EXPECT_TRUE(arm->CheckValue(5));
  EXPECT_FALSE(other->CheckValue(5));
  // Giving up the range does not mean that every value passes: infinity is still refused.
  EXPECT_FALSE(arm->CheckValue(std::numeric_limits<double>::infinity())) << "a number still";

  // Leaving the characterization has to undo the release; otherwise an arm would accept values out
  // of range in a design of experiments.
  study->SetStudyMode(modeDesignOfExperiments);
  EXPECT_FALSE(arm->CheckValue(5)) << "back to its range";
}

}  // namespace

namespace {

TEST(ControllerTabs, TheCalibrationTabSaysWhatTheCalibrationLacksAndThePlotsTabTakesNewGoals) {
  StudyOnHeadlessView calibration;
  calibration.view.policy.AnswerAll(-1, mbrYes);
  calibration.study->SetStudyMode(modeCalibration);
  ASSERT_EQ(calibration.study->GetStudyMode(), modeCalibration);
  std::wstring lacking;
  // Validate supplies the text the message must show, so the test does not repeat the wording
  // itself.
  ASSERT_FALSE(calibration.study->GetCalibration().Validate(lacking));
  // Removes whatever the mode change may have shown, so that the count of 1 below belongs to the
  // tab.
  calibration.view.messages.clear();
  calibration.study->OnTabActivated(tabCalibration);
  ASSERT_EQ(calibration.view.messages.size(), 1u);
  EXPECT_EQ(calibration.view.messages[0].text, lacking);
  EXPECT_EQ(calibration.view.messages[0].options, mboErrorIcon);
  // The message does not hold the user back: the calibration tab becomes the current one although
  // the calibration is incomplete.
  EXPECT_EQ(calibration.study->GetCurrentTab(), tabCalibration);

  StudyOnHeadlessView plots;
  plots.WhatIf2x3();
  plots.definition().AddGoal(Goal(L"Tmin"));
  plots.study->goalsChanged = true;
  // The new goal is in the definition but not yet in the table. Opening the plots tab brings it
  // over, from 1 goal to 2, and clears the flag.
  ASSERT_EQ(plots.table().GetGoalCount(), 1);
  plots.study->OnTabActivated(tabPlots);
  EXPECT_EQ(plots.table().GetGoalCount(), 2);
  EXPECT_FALSE(plots.study->goalsChanged);
}

}  // namespace

namespace {

TEST(ControllerTabs, AModeChangeSetsTheInputButtonsForTheSelectionAsItStands) {
  StudyOnHeadlessView s;
  s.view.policy.AnswerAll(-1, mbrYes);
  s.WhatIf2x3();
  s.view.selectedParameters = {0, 1};
  // The view's list is filled directly, so the controller has to be told of the selection. No such
  // notice follows the mode change below, which must therefore set the buttons itself.
  s.study->OnParameterSelectionChanged();
  EXPECT_TRUE(s.view.buttonEnabled[btnCombineParameters]) << "two single parameters combine in a what-if study";
  s.study->SetStudyMode(modeDesignOfExperiments);
  ASSERT_EQ(s.study->GetStudyMode(), modeDesignOfExperiments);
  // The selection is unchanged, so the button is off because of the mode and not because fewer
  // parameters are selected.
  ASSERT_EQ(s.view.selectedParameters.size(), 2u);
  EXPECT_FALSE(s.view.buttonEnabled[btnCombineParameters]) << "no groups in a design of experiments";
}

}  // namespace

namespace {

/// A study-options flyout that records what the controller tells its options control.
class RecordingOptionsPane : public CFlyoutDlg, public IStudyOptionsPane {
 public:
  RecordingOptionsPane(IFlyoutHost* host, const FlyoutRequest& r, std::vector<bool>& log)
      : CFlyoutDlg(host, L"", r.pane, true), m_log(log) {}
  bool Apply(CZNQString&) override { return true; }
  void EnableOptions(bool enable) override { m_log.push_back(enable); }

 private:
  // The log belongs to the test and is shared by the panes made in turn, so entries outlast a pane
  // that the controller replaces.
  std::vector<bool>& m_log;
};

TEST_F(ControllerRules, TheRunStateReachesTheStudyOptionsOfAGoalOptimisationOnly) {
  std::vector<bool> enabled;
  // The return type is stated because the two branches return pointers to different classes, which
  // a lambda could not deduce.
  study->SetFlyoutFactory([&](CParametricStudyDlg&, IFlyoutHost& host, const FlyoutRequest& r)
      -> std::unique_ptr<CFlyoutDlg> {
    if (r.options == OptionsFlyoutKind::StudyOptions) return std::make_unique<RecordingOptionsPane>(&host, r, enabled);
    return std::make_unique<Silent>(&host, r);
  });
  view.policy.AnswerAll(-1, mbrYes);
  for (const VaristadMode mode : {modeGoalOptimization, modeVANTOR}) {
    SCOPED_TRACE(static_cast<int>(mode));
    enabled.clear();
    study->OnTabActivated(tabInput);
    study->SetStudyMode(mode);
    study->OnTabActivated(tabScenarios);
    // Without this check an empty log for VANTOR could also mean that no such pane was open to be
    // told.
    ASSERT_NE(dynamic_cast<RecordingOptionsPane*>(study->GetOpenFlyout()), nullptr);
    // The study is idle, so the state change must report true. The explicit call after it adds
    // false, which gives the expected pair for a goal optimisation.
    ASSERT_FALSE(study->IsRunning());
    study->OnRunStateChanged();
    study->EnableStudyOptionsFlyout(false);
    if (mode == modeGoalOptimization) {
      EXPECT_EQ(enabled, (std::vector<bool>{true, false}));
    } else {
      EXPECT_TRUE(enabled.empty()) << "only a goal optimisation locks its options";
    }
  }
}

}  // namespace
