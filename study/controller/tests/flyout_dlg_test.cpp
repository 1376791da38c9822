// The flyout frame: buttons, notices, OK and Cancel, replacement of the open flyout, the
// reopen rule of the options flyouts, and a frame without a view.
#include <gtest/gtest.h>

#include <algorithm>

#include "study/controller/flyouts/flyout_dlg.h"
#include "study/controller/tests/flyout_fakes.h"

namespace flyout_test {
namespace {

/// The controller's side: the open-flyout slot, the notices and the message boxes.
class FakeHost : public IFlyoutHost {
 public:
  // The panes keep a reference to log, and the reopen handler below captures this, so a FakeHost
  // has to stay where it was built; a copy would still write into the original.
  FakeHost() : ui(log) {
    slot.SetReopenHandler([this](OptionsFlyoutKind kind) { reopened.push_back(kind); });
  }
  // Read afresh on each call, so a test can take the panel away or bring it back while a flyout is
  // open.
  IZNQParametricStudyUI* GetUI() override { return attached ? &ui : nullptr; }
  // Hands the slot the mode set at that moment, from which the options flyout to reopen is chosen;
  // a test therefore sets mode before it clicks.
  void CloseFlyout() override { slot.Close(mode); }
  void OnFlyoutOpened() override { log.push_back("host opened"); }
  void OnFlyoutClosed() override { log.push_back("host closed"); }
  // The text is stored as a wide string, so it must not be null. Texts and options are pushed
  // together and share an index.
  ZNQMessageBoxResults_e ShowMessageBox(const wchar_t* text, ZNQMessageBoxOptions_e options) override {
    messages.push_back(text);
    options_.push_back(options);
    return mbrOk;
  }
  // Counts whole entries only: "host closed" does not match an entry that merely contains those
  // words.
  std::size_t Count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }

  Log log;
  FakeStudyUI ui;
  bool attached = true;
  VaristadMode mode = modeWhatIf;
  // Declared after log, ui, attached and mode, so it is destroyed before them, and a flyout still
  // held at the end of a test finds the panes and the log alive.
  COpenFlyout slot;
  std::vector<std::wstring> messages;
  std::vector<ZNQMessageBoxOptions_e> options_;
  std::vector<OptionsFlyoutKind> reopened;
};

/// A flyout whose Apply answers as told and which reports in its destructor whether it was applied.
class TestFlyout : public CFlyoutDlg {
 public:
  // appliedOut is written from the destructor, so the variable behind it must outlive the flyout.
  // Null means that nobody asks.
  TestFlyout(FakeHost& host, int pane, bool silent, int* appliedOut = nullptr)
      : CFlyoutDlg(&host, L"Edit", pane, silent), m_applied(appliedOut) {}
  // Writes 1 when NotApplied() is 0, otherwise 0. Tests start the variable at -1, so a flyout that
  // was never destroyed differs from both answers.
  ~TestFlyout() override {
    if (m_applied) *m_applied = NotApplied() == 0 ? 1 : 0;
  }
  // The message is overwritten on success too. The answer comes from public fields, which a test
  // can still change after the flyout has opened.
  bool Apply(CZNQString& message) override {
    ++applyCalls;
    message = failMessage;
    return succeed;
  }
  bool succeed = true;
  CZNQString failMessage;
  int applyCalls = 0;

 private:
  int* m_applied;
};

// The slot gets a factory instead of a finished flyout, so it can close the one it holds before
// the next is constructed. The cast holds because the factory makes nothing but TestFlyout. The
// returned pointer dangles once the slot closes or discards the flyout.
TestFlyout* OpenTest(FakeHost& host, int pane = paneInput, bool silent = false, int* applied = nullptr) {
  return static_cast<TestFlyout*>(
      host.slot.Open([&] { return std::make_unique<TestFlyout>(host, pane, silent, applied); }));
}

TEST(FlyoutFrame, OpeningAddsCancelThenOkConnectsThemAndShowsThePaneLast) {
  FakeHost host;
  OpenTest(host, paneOutput);
  const Log expected = {"host opened",
                        "output button 2 IDB_A_CANCEL row 1",
                        "output button 1 IDB_DB_OK row 1",
                        "output connect 1",
                        "output connect 2",
                        "output title Edit",
                        "output color 0",
                        "output hint 0",
                        "output show"};
  // Comparing the whole log makes an additional or reordered call fail as well. Cancel is added
  // before OK, yet OK (1) is connected before Cancel (2).
  EXPECT_EQ(host.log, expected);
  EXPECT_TRUE(host.ui.panes[paneOutput].shown);
  EXPECT_FALSE(host.ui.panes[paneInput].shown);
}

TEST(FlyoutFrame, EachPaneNumberFindsItsPaneAndOthersFindNone) {
  // The numbers -1 and 4 lie just outside the four panes 0 to 3; for them no pane is shown, but
  // the closing notice still comes once.
  for (int pane = -1; pane <= 4; ++pane) {
    FakeHost host;
    OpenTest(host, pane);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(host.ui.panes[i].shown, i == pane) << "pane " << pane;
    host.slot.Discard();
    EXPECT_EQ(host.Count("host closed"), 1) << "pane " << pane;
  }
}

TEST(FlyoutFrame, OkWithSuccessfulApplyClosesAsAppliedAndHidesThePane) {
  FakeHost host;
  int applied = -1;
  OpenTest(host, paneScenarios, false, &applied);
  // Click answers false for a button without a signal, so this also proves that OK was connected.
  // The flyout is destroyed while its own handler runs.
  ASSERT_TRUE(host.ui.panes[paneScenarios].Click(flyout_button::kOk));
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(host.slot.Get(), nullptr);
  EXPECT_FALSE(host.ui.panes[paneScenarios].shown);
  // The pane keeps its signal object after the close, so zero here means the flyout's handler was
  // disconnected.
  EXPECT_EQ(host.ui.panes[paneScenarios].Connected(flyout_button::kOk), 0u) << "handlers are gone";
  EXPECT_EQ(host.ui.panes[paneScenarios].Connected(flyout_button::kCancel), 0u);
  EXPECT_EQ(host.log.back(), "host closed") << "the notice follows the hidden pane";
  EXPECT_TRUE(host.messages.empty());
}

TEST(FlyoutFrame, FailedApplyKeepsTheFlyoutOpenAndShowsOnlyANonEmptyMessageOnce) {
  struct Case {
    const wchar_t* message;
    std::size_t boxes;
  };
  // An empty message gives no box and a text gives exactly one; the flyout stays open in both
  // cases.
  for (const Case c : {Case{L"", 0}, Case{L"The maximum must exceed the minimum.", 1}}) {
    FakeHost host;
    int applied = -1;
    TestFlyout* flyout = OpenTest(host, paneInput, false, &applied);
    flyout->succeed = false;
    flyout->failMessage = c.message;
    host.ui.panes[paneInput].Click(flyout_button::kOk);
    // Checked before flyout is used again: had the slot closed it, the pointer would dangle, and
    // the assertion ends the test first.
    ASSERT_EQ(host.slot.Get(), flyout) << "still open";
    EXPECT_EQ(flyout->applyCalls, 1);
    EXPECT_TRUE(host.ui.panes[paneInput].shown);
    // Must be an ASSERT, because the lines below index the first message.
    ASSERT_EQ(host.messages.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(host.messages[0], c.message);
      EXPECT_EQ(host.options_[0], mboOk);
    }
    // Cancel after the failed OK still closes, as not applied.
    host.ui.panes[paneInput].Click(flyout_button::kCancel);
    EXPECT_EQ(host.slot.Get(), nullptr);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(host.messages.size(), c.boxes);
  }
}

TEST(FlyoutFrame, SilentFlyoutsSendNoNoticesAndOthersSendEachOnce) {
  for (const bool silent : {true, false}) {
    FakeHost host;
    OpenTest(host, paneScenarios, silent);
    host.ui.panes[paneScenarios].Click(flyout_button::kCancel);
    EXPECT_EQ(host.Count("host opened"), silent ? 0 : 1);
    EXPECT_EQ(host.Count("host closed"), silent ? 0 : 1);
  }
}

TEST(FlyoutFrame, OpeningASecondFlyoutClosesTheFirstBeforeTheSecondOpens) {
  FakeHost host;
  int firstApplied = -1;
  OpenTest(host, paneInput, false, &firstApplied);
  // Drops the entries of the first opening, so index 0 is the first thing the replacement does.
  host.log.clear();
  OpenTest(host, paneOutput);
  ASSERT_GE(host.log.size(), 3u);
  EXPECT_EQ(host.log[0], "input hide");
  EXPECT_EQ(host.log[1], "host closed");
  EXPECT_EQ(host.log[2], "host opened");
  EXPECT_EQ(host.log.back(), "output show");
  EXPECT_EQ(firstApplied, 0) << "replaced without applying";
  EXPECT_EQ(host.ui.panes[paneInput].Connected(flyout_button::kOk), 0u);
}

TEST(FlyoutFrame, DiscardingOnATabChangeDestroysWithoutApplyingOrReopening) {
  FakeHost host;
  // This mode has an options flyout and the flag is set, so a close by button would reopen it; an
  // empty list therefore shows that Discard skips the rule.
  host.mode = modeGoalOptimization;
  host.slot.SetReopenOptions(true);
  int applied = -1;
  TestFlyout* flyout = OpenTest(host, paneScenarios, false, &applied);
  host.slot.Discard();
  EXPECT_EQ(applied, 0);
  EXPECT_TRUE(host.reopened.empty());
  EXPECT_TRUE(host.slot.ReopenOptionsSet()) << "the flag waits for a close by OK or Cancel";
  (void)flyout;
}

TEST(FlyoutFrame, ClosingAFlyoutOpenedFromTheOptionsReopensTheModesOptions) {
  struct Case {
    VaristadMode mode;
    OptionsFlyoutKind kind;
  };
  const Case cases[] = {
      {modeWhatIf, OptionsFlyoutKind::None},
      {modeGoalOptimization, OptionsFlyoutKind::StudyOptions},
      {modeExternalOptimizer, OptionsFlyoutKind::StudyOptions},
      {modeDesignOfExperiments, OptionsFlyoutKind::ExperimentsOptions},
      {modeCharacterization, OptionsFlyoutKind::CharacterizationOptions},
      {modeCalibration, OptionsFlyoutKind::ExperimentsOptions},
      {modeVANTOR, OptionsFlyoutKind::StudyOptions},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionsFlyoutOfMode(c.mode), c.kind) << "mode " << c.mode;
    for (const int button : {flyout_button::kOk, flyout_button::kCancel}) {
      // A new host for each button, because closing clears the flag and would leave nothing to
      // test for the second one.
      FakeHost host;
      host.mode = c.mode;
      host.slot.SetReopenOptions(true);
      OpenTest(host, paneScenarios);
      host.ui.panes[paneScenarios].Click(button);
      // The flag is used up by the close even in the mode that has no options flyout to reopen.
      EXPECT_FALSE(host.slot.ReopenOptionsSet());
      if (c.kind == OptionsFlyoutKind::None) {
        EXPECT_TRUE(host.reopened.empty());
      } else {
        EXPECT_EQ(host.reopened, std::vector<OptionsFlyoutKind>{c.kind}) << "mode " << c.mode;
      }
    }
  }
  // Without the flag, closing opens nothing.
  FakeHost host;
  // The mode has an options flyout, so only the unset flag can explain that nothing is reopened.
  host.mode = modeGoalOptimization;
  OpenTest(host, paneScenarios);
  host.ui.panes[paneScenarios].Click(flyout_button::kOk);
  EXPECT_TRUE(host.reopened.empty());
}

TEST(FlyoutFrame, AFlyoutBuiltWithoutAViewIsDestroyedWithoutAnyPaneCall) {
  FakeHost host;
  host.attached = false;
  int applied = -1;
  OpenTest(host, paneInput, false, &applied);
  EXPECT_EQ(host.log, Log{"host opened"});
  host.attached = true;  // a panel attached meanwhile is looked up afresh
  host.slot.Discard();
  // The pane is looked up again at the close, so "input hide" appears although this pane was never
  // shown.
  EXPECT_EQ(host.log, (Log{"host opened", "input hide", "host closed"}));
  EXPECT_EQ(applied, 0);

  host.log.clear();
  host.attached = false;
  OpenTest(host, paneInput);
  host.slot.Discard();
  EXPECT_EQ(host.log, (Log{"host opened", "host closed"}));
}

TEST(FlyoutFrame, KeptConnectionsLiveUntilTheFlyoutGoes) {
  FakeHost host;
  TestFlyout* flyout = OpenTest(host, paneCriteria);
  auto& pane = host.ui.panes[paneCriteria];
  int clicks = 0;
  // The pane creates a signal on demand, so id 7 needs no button. The flyout takes over the
  // connection, and its end disconnects the handler.
  flyout->AddConnection(pane.ConnectButtonClicked(7, [&] { ++clicks; }));
  pane.Click(7);
  EXPECT_EQ(clicks, 1);
  host.slot.Discard();
  // The signal still exists and Click runs it, but no handler is left, so the counter stays at 1.
  pane.Click(7);
  EXPECT_EQ(clicks, 1) << "the handler went with the flyout";
}

}  // namespace
}  // namespace flyout_test
