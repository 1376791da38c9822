// The flux balance panel in the panel host: the button table, the panes handed to the core, the
// toolbar the core drives, the view service's panel code and state, and the stand-in balance.
#include <set>

#include "panels/engineering/flux_balance/button_table.h"
#include "panels/engineering/flux_balance/flux_balance_frame.h"
#include "panels/engineering/panel_shared/engineering_texts.h"
#include "panels/engineering/results_sample/panel_fixture.h"
#include "standin/engineering/engineering_results.h"

namespace {

using flux_balance::ButtonCommand;
using flux_balance::ButtonIndex;
using flux_balance::ButtonTextId;
using ui::test::Input;

// Checks the table in both directions on sample rows. The text number can't be worked out from the
// command: index 2 has command 16861 but text 183, while index 0 uses 5502 for both.
TEST(FluxBalanceButtons, TheTableMapsIndexesAndCommandsBothWays) {
  struct Case {
    int index, command, text;
  };
  for (const Case c : {Case{0, 5502, 5502}, Case{1, 5091, 5091}, Case{2, 16861, 183}, Case{3, 12611, 16847},
                       Case{6, 16045, 16849}, Case{25, 16876, 16875}, Case{37, 16422, 16879}, Case{55, 23016, 23016}}) {
    EXPECT_EQ(ButtonCommand(c.index), c.command) << c.index;
    EXPECT_EQ(ButtonIndex(c.command), c.index) << c.command;
    EXPECT_EQ(ButtonTextId(c.index), c.text) << c.index;
  }
  // The last index is 55, so -1 and 56 are the nearest values outside the table. Both must give 0
  // instead of reading past its ends.
  for (int outside : {-1, 56, 1000}) EXPECT_EQ(ButtonCommand(outside), 0) << outside;
  // 16875 is the text of index 25, whose command is 16876, so a lookup that searched the text
  // column by mistake would find it. 0 must stay unknown too, because it is what ButtonCommand
  // returns for an index outside the table.
  for (int unknown : {0, 16875, 5044, -5}) EXPECT_EQ(ButtonIndex(unknown), -1) << unknown;
  // Every index has its own command.
  std::set<int> commands;
  // The set drops duplicates, so its size reaches kButtonCount only when no two indexes share a
  // command. The round trip alone names the index that fails.
  for (int i = 0; i < flux_balance::kButtonCount; ++i) {
    EXPECT_EQ(ButtonIndex(ButtonCommand(i)), i);
    commands.insert(ButtonCommand(i));
  }
  EXPECT_EQ(commands.size(), static_cast<std::size_t>(flux_balance::kButtonCount));
}

// ---- The core's side, scripted ----

class FakeManipulator : public IZNQFluxBalanceManipulator {
 public:
  // These hold button indexes of the table, not command ids. With the three sets empty, each
  // button is visible, enabled and unchecked, so a test fills in only what departs from that.
  std::vector<int> executed;
  std::set<int> hidden, disabled, checked;
  int updates = 0, visibilityQueries = 0;
  // Runs after the index has been recorded, so a callback that closes the panel or changes the
  // sets still leaves the press in executed.
  std::function<void(int)> onExecute;
  void UpdateContent() override { ++updates; }
  void ExecuteButton(int index) override {
    executed.push_back(index);
    if (onExecute) onExecute(index);
  }
  bool IsButtonEnabled(int index) override { return !disabled.count(index); }
  bool IsButtonChecked(int index) override { return checked.count(index) != 0; }
  bool IsButtonVisible(int index) override {
    // Counting the questions lets a test tell whether the toolbar was refreshed at all: one full
    // pass adds kButtonCount.
    ++visibilityQueries;
    return !hidden.count(index);
  }
};

// Plays the core's host object. It hands out one prepared manipulator and keeps what the panel
// passed in, so a test can script the buttons before the panel opens and look at the panes
// afterwards.
class FakeFluxBalance : public IZNQFluxBalance,
                        public boost::enable_shared_from_this<FakeFluxBalance>,
                        public CZNQAPIBaseClass<FakeFluxBalance> {
 public:
  int answersLeft = -1;  ///< -1: always
  HWND panes[3] = {nullptr, nullptr, nullptr};
  // Weak on purpose: the tests check that it expires once the panel is closed, which a strong
  // pointer held here would prevent.
  boost::weak_ptr<IZNQFluxBalanceManipulatorUI> ui;
  boost::shared_ptr<FakeManipulator> manipulator = boost::make_shared<FakeManipulator>();
  long QueryInterface(boost::any& request) override {
    // The pointer form of any_cast gives null for another type instead of throwing, so only
    // requests for IZNQFluxBalance use up an answer. Starting from 2, two such requests succeed
    // and the third gets not_supported; -1 is never counted down.
    if (boost::any_cast<boost::shared_ptr<IZNQFluxBalance>*>(&request)) {
      if (answersLeft == 0) return znq_result::not_supported;
      if (answersLeft > 0) --answersLeft;
    }
    return AnswerQuery<IZNQUnknown, IZNQFluxBalance>(request);
  }
  void CreateManipulator(boost::shared_ptr<IZNQFluxBalanceManipulator>& out, HWND left, HWND middle, HWND right,
                         const boost::weak_ptr<IZNQFluxBalanceManipulatorUI>& weak) override {
    panes[0] = left, panes[1] = middle, panes[2] = right;
    ui = weak;
    out = manipulator;
  }
};

// A view service that counts what it is asked, so that an unbalanced pop shows.
class CountingViewService : public host::ScriptedViewService {
 public:
  using ScriptedViewService::ScriptedViewService;
  int pushes = 0, pops = 0, adds = 0, removes = 0;
  void PushPanelState(int state, int reserved) override {
    ++pushes;
    ScriptedViewService::PushPanelState(state, reserved);
  }
  void PopPanelState() override {
    ++pops;
    ScriptedViewService::PopPanelState();
  }
  void AddPanelCode(int code) override {
    ++adds;
    ScriptedViewService::AddPanelCode(code);
  }
  void RemovePanelCode(int code) override {
    ++removes;
    ScriptedViewService::RemovePanelCode(code);
  }
};

// Opens the panel through its registered entry, with the counting view service in place of the
// usual one. The log comes from the base fixture, so the base is set up first; the entry is
// unregistered last, after the base has been torn down.
class FluxBalancePanelTest : public engineering_test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    view = boost::make_shared<CountingViewService>(services.log);
    flux_balance::RegisterFluxBalanceTabrixEntry();
  }
  void TearDown() override {
    PanelTest::TearDown();
    flux_balance::UnregisterFluxBalanceTabrixEntry();
  }
  // Returns null when the panel that opened has a frame of another kind, hence the ASSERT_NE at
  // the callers. The same pointer stays in frame for the rest of the test.
  flux_balance::CFluxBalanceFrame* Open(const boost::shared_ptr<IZNQUnknown>& hostObject) {
    auto data = Record(hostObject);
    data.viewService = view;
    frame = dynamic_cast<flux_balance::CFluxBalanceFrame*>(OpenPanel(data));
    return frame;
  }

  boost::shared_ptr<CountingViewService> view;
  flux_balance::CFluxBalanceFrame* frame = nullptr;
};

TEST_F(FluxBalancePanelTest, TheCoreGetsThreePanesLeftToRightAndThePanelIsAnnounced) {
  auto core = boost::make_shared<FakeFluxBalance>();
  // Set before Open, because the buttons must already be hidden when the panel first stands,
  // without a press or an explicit refresh.
  core->manipulator->hidden = {22, 23};
  ASSERT_NE(Open(core), nullptr);
  RECT r[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(::IsWindow(core->panes[i])) << i;
    ::GetWindowRect(core->panes[i], &r[i]);
  }
  // GetWindowRect gives screen coordinates, so the edges of different panes can be compared
  // directly.
  EXPECT_LT(r[0].left, r[1].left);
  EXPECT_LT(r[1].left, r[2].left);
  // 0.15 / 0.65 / 0.2 of the width: the middle pane is the widest.
  EXPECT_GT(r[1].right - r[1].left, r[2].right - r[2].left);
  EXPECT_GT(r[2].right - r[2].left, r[0].right - r[0].left);
  EXPECT_EQ(view->panel_codes, std::vector<int>{flux_balance::kPanelCode});
  EXPECT_EQ(view->panel_states, std::vector<int>{0});
  EXPECT_FALSE(core->ui.expired());
  // The content is asked for once the panel stands, and the core's hidden buttons are hidden.
  EXPECT_GE(core->manipulator->updates, 1);
  ASSERT_NE(Button(16915), nullptr);
  // Indexes 22 and 23 were hidden above, and these two commands must show it. 16853 is the
  // counter-check that the rest of the bar stays visible.
  EXPECT_NE(Button(16915)->state & TBSTATE_HIDDEN, 0);
  EXPECT_NE(Button(24017)->state & TBSTATE_HIDDEN, 0);
  EXPECT_EQ(Button(16853)->state & TBSTATE_HIDDEN, 0);
  // The panel's own buttons, in the table's order, each with a tip of the table's text.
  auto* bar = Bar();
  mfc::CString text;
  ASSERT_TRUE(bar->GetButtonText(16861, text));
  EXPECT_EQ(std::wstring(text.GetString()), engineering::EngText(183));
  ASSERT_TRUE(bar->GetButtonText(16876, text));
  EXPECT_EQ(std::wstring(text.GetString()), engineering::EngText(16875));
  Close();
  EXPECT_TRUE(view->panel_codes.empty());
  EXPECT_TRUE(view->panel_states.empty());
  // Exactly one pop and one removal, matching what opening added. Empty lists alone would not
  // reveal a second, unbalanced call.
  EXPECT_EQ(view->pops, 1);
  EXPECT_EQ(view->removes, 1);
  EXPECT_TRUE(core->ui.expired());
}

TEST_F(FluxBalancePanelTest, AToolbarButtonRunsItsIndexAndTheVisibilityFollows) {
  auto core = boost::make_shared<FakeFluxBalance>();
  ASSERT_NE(Open(core), nullptr);
  // The button hides itself while it is being executed. That shows on the bar only if the
  // visibility is asked for after ExecuteButton returns, which fixes the order of the two steps.
  core->manipulator->onExecute = [&](int index) {
    if (index == 12) core->manipulator->hidden = {12};
  };
  const int before = core->manipulator->visibilityQueries;
  Press(16853);
  EXPECT_EQ(core->manipulator->executed, std::vector<int>{12});
  // One press causes exactly one pass over the whole table, neither a partial refresh nor a
  // repeated one.
  EXPECT_EQ(core->manipulator->visibilityQueries, before + flux_balance::kButtonCount);
  EXPECT_NE(Button(16853)->state & TBSTATE_HIDDEN, 0);
  // A command outside the table (copy) reaches the base, not the core.
  frame->OnCommand(16875);
  EXPECT_EQ(core->manipulator->executed, std::vector<int>{12});
}

// Command 16804 is index 11 and 16857 is index 5. The sets are changed while the panel is open and
// the states are read again after RefreshStates, so a bar that had cached the first answers would
// fail the second half.
TEST_F(FluxBalancePanelTest, CheckedAndEnabledStatesAreTheCores) {
  auto core = boost::make_shared<FakeFluxBalance>();
  core->manipulator->checked = {11};
  core->manipulator->disabled = {5};
  ASSERT_NE(Open(core), nullptr);
  RefreshStates();
  EXPECT_NE(Button(16804)->state & TBSTATE_CHECKED, 0);
  EXPECT_EQ(Button(16857)->state & TBSTATE_ENABLED, 0);
  EXPECT_NE(Button(16853)->state & TBSTATE_ENABLED, 0);
  core->manipulator->checked.clear();
  core->manipulator->disabled.clear();
  RefreshStates();
  EXPECT_EQ(Button(16804)->state & TBSTATE_CHECKED, 0);
  EXPECT_NE(Button(16857)->state & TBSTATE_ENABLED, 0);
}

// The first press finds a core that does nothing, which proves that the panel does not close by
// itself. On the second press the core closes it through the UI interface, from inside
// ExecuteButton.
TEST_F(FluxBalancePanelTest, CloseGoesToTheCoreWhichClosesThePanel) {
  auto core = boost::make_shared<FakeFluxBalance>();
  ASSERT_NE(Open(core), nullptr);
  const int before = core->manipulator->visibilityQueries;
  Press(5091);
  EXPECT_EQ(core->manipulator->executed, std::vector<int>{1});
  EXPECT_EQ(core->manipulator->visibilityQueries, before);  // no refresh for close
  EXPECT_TRUE(IsOpen());  // the core did not close it
  core->manipulator->onExecute = [&](int index) {
    if (index == 1)
      if (auto ui = core->ui.lock()) ui->ClosePanel();
  };
  Press(5091);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(view->pops, 1);
  EXPECT_EQ(view->removes, 1);
  EXPECT_TRUE(core->ui.expired());
}

TEST_F(FluxBalancePanelTest, AHostThatNeverAnsweredLeavesTheViewServiceAlone) {
  auto core = boost::make_shared<FakeFluxBalance>();
  core->answersLeft = 2;  // the factory's probe and the entry's check only
  ASSERT_NE(Open(core), nullptr);
  // The frame's own request is the third one and is refused, so no manipulator is created and the
  // panes never reach the core.
  EXPECT_EQ(frame->Manipulator(), nullptr);
  EXPECT_EQ(core->panes[0], nullptr);
  // Every button stays shown, and pressing one does nothing.
  ASSERT_NE(Button(16915), nullptr);
  EXPECT_EQ(Button(16915)->state & TBSTATE_HIDDEN, 0);
  Press(16853);
  EXPECT_TRUE(core->manipulator->executed.empty());
  Close();
  // Nothing was added or pushed, so closing must not remove or pop either; that would take away
  // another panel's state.
  EXPECT_EQ(view->adds, 0);
  EXPECT_EQ(view->pushes, 0);
  EXPECT_EQ(view->pops, 0);
  EXPECT_EQ(view->removes, 0);
}

// Registers two mismatched pairs of toolbar and frame under the panel's own key. Each side has to
// detect that its partner is of another type and go on without it.
TEST_F(FluxBalancePanelTest, ToolbarAndFrameOfAnotherKindAreNotTaken) {
  auto core = boost::make_shared<FakeFluxBalance>();
  // A record with a plain toolbar under the flux balance frame: the frame runs without a toolbar.
  tabrix::RegisterPanelEntry(flux_balance::kFluxBalanceTabrixEntry, [](tabrix::PanelBuild& b) {
    b.record.toolbar = boost::make_shared<CMVToolBarEx>(15);
    b.record.frames.push_back(new flux_balance::CFluxBalanceFrame);
  });
  ASSERT_NE(Open(core), nullptr);
  EXPECT_EQ(frame->Toolbar(), nullptr);
  ASSERT_NE(frame->Manipulator(), nullptr);
  // Sent to the frame directly, as the plain toolbar doesn't know this button. The core is still
  // asked to run index 12, so executing does not depend on the toolbar.
  frame->OnCommand(16853);
  EXPECT_EQ(core->manipulator->executed, std::vector<int>{12});
  if (auto ui = core->ui.lock()) ui->UpdateToolbar();
  Close();
  // And the flux balance toolbar over a frame of another kind finds no frame to ask.
  tabrix::RegisterPanelEntry(flux_balance::kFluxBalanceTabrixEntry, [](tabrix::PanelBuild& b) {
    b.record.toolbar = boost::make_shared<flux_balance::CFluxBalanceToolbar>();
    b.record.frames.push_back(new CEmptyPanelFrame(L"other"));
  });
  // Open is not used here because its cast would turn this other frame into null, and the toolbar
  // is what has to be examined.
  auto data = Record(core);
  data.viewService = view;
  OpenPanel(data);
  ASSERT_NE(control, nullptr);
  auto* bar = dynamic_cast<flux_balance::CFluxBalanceToolbar*>(control->Frame()->GetPanels().toolbar.get());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Frame(), nullptr);
  // There is no result to compare: the two calls only have to return although the toolbar has no
  // frame.
  bar->UpdateButtonVisibility();
  mfc::CString text;
  bar->GetButtonText(16861, text);  // the base's text: no frame to speak for
}

// The panes keep 0.15 / 0.65 / 0.2 of the width as the task pane is narrowed and widened
// again, a pane too narrow for the splitter's bars included: the table never stays a sliver.
TEST_F(FluxBalancePanelTest, ThePanesKeepTheirSharesThroughNarrowAndWidePanes) {
  auto core = boost::make_shared<FakeFluxBalance>();
  ASSERT_NE(Open(core), nullptr);
  // 60 is the width too small for the splitter, placed between wide ones so that 260 and 900 show
  // the shares being restored. At a client width of 900, the first two panes should measure 135
  // and 585, give or take 2.
  for (int width : {320, 1000, 60, 260, 900}) {
    SCOPED_TRACE(width);
    container->SetTaskPaneWidth(width);
    ui::test::Pump();
    RECT client{}, r[3];
    ::GetClientRect(frame->m_hWnd, &client);
    for (int i = 0; i < 3; ++i) ::GetWindowRect(core->panes[i], &r[i]);
    if (width < 100) continue;  // only that the next widths recover
    EXPECT_NEAR(r[0].right - r[0].left, client.right * 0.15, 2);
    EXPECT_NEAR(r[1].right - r[1].left, client.right * 0.65, 2);
  }
}

TEST_F(FluxBalancePanelTest, TheOuterPanesHideAndComeBack) {
  auto core = boost::make_shared<FakeFluxBalance>();
  ASSERT_NE(Open(core), nullptr);
  // The strong pointer is kept past Close so that the last calls reach a UI whose panel is gone.
  auto ui = core->ui.lock();
  ASSERT_NE(ui, nullptr);
  ui->ShowLeftPane(false);
  ui::test::Pump();
  EXPECT_FALSE(::IsWindowVisible(core->panes[0]));
  ui->ShowLeftPane(true);
  ui->ShowLeftPane(true);  // already shown: nothing more
  ui::test::Pump();
  EXPECT_TRUE(::IsWindowVisible(core->panes[0]));
  // Showing a pane twice must not add its column twice, so the count is 3 and not 4.
  EXPECT_EQ(frame->Splitter().ShownColumns().size(), 3u);
  ui->ShowRightPane(false);
  ui::test::Pump();
  EXPECT_FALSE(::IsWindowVisible(core->panes[2]));
  EXPECT_TRUE(::IsWindowVisible(core->panes[1]));
  ui->ShowRightPane(true);
  ui::test::Pump();
  EXPECT_TRUE(::IsWindowVisible(core->panes[2]));
  // A held UI outlives the panel harmlessly.
  Close();
  ui->ShowLeftPane(false);
  ui->UpdateToolbar();
  ui->ClosePanel();
}

TEST_F(FluxBalancePanelTest, HelpOpensTheFluxPlotTopic) {
  auto core = boost::make_shared<FakeFluxBalance>();
  ASSERT_NE(Open(core), nullptr);
  // Created before the press, so that it is there when the topic is opened.
  engineering_test::HelpTopics help;
  Press(5132);
  ASSERT_EQ(help.topics.size(), 1u);
  EXPECT_NE(help.topics[0].find("hlp_flux_plot"), std::string::npos) << help.topics[0];
}

// ---- The stand-in core's balance ----

std::vector<std::wstring> ListRows(HWND pane) {
  std::vector<std::wstring> rows;
  // The core puts its list into the pane as the first child window. A pane without a child gives
  // no rows, which then fails the caller's comparison.
  HWND list = ::GetWindow(pane, GW_CHILD);
  if (!list) return rows;
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring row;
    for (int c = 0; c < 3; ++c) {
      wchar_t buf[128] = {};
      LVITEMW item{};
      item.iSubItem = c;
      item.pszText = buf;
      item.cchTextMax = 128;
      ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      // Stops at the first empty column after the name, so a two-column list reads "In | 10 W"
      // without a trailing separator.
      if (c && !*buf) break;
      row += (c ? L" | " : L"") + std::wstring(buf);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(FluxBalancePanelTest, TheStandInBalanceFillsThePanesAndFollowsItsButtons) {
  standin::PanelResults results;
  results.surfaceParameters = {{"Average temperature", 20}, {"Heat flow", 8}};
  // The values stand in the order of the parameters, so the second number is the heat flow and the
  // temperatures must not show up. 10 comes in and 5.5 + 4.5 = 10 goes out, which gives shares of
  // 55 and 45 percent and an imbalance of 0.
  results.surfaces = {{"Source", {330, 10}}, {"Fins", {310, -5.5}}, {"Sides", {300, -4.5}}};
  const auto items = standin::FluxItems(results);
  ASSERT_EQ(items.size(), 3u);
  services.host_object->Answer<IZNQFluxBalance>(standin::MakeFluxBalance(items));
  ASSERT_NE(Open(services.host_object), nullptr);
  EXPECT_EQ(ListRows(frame->PaneWindow(1)),
            (std::vector<std::wstring>{L"Source | 10 W | 100.0 %", L"Fins | -5.5 W | 55.0 %", L"Sides | -4.5 W | 45.0 %"}));
  EXPECT_EQ(ListRows(frame->PaneWindow(2)),
            (std::vector<std::wstring>{L"In | 10 W", L"Out | -10 W", L"Imbalance | 0 W"}));
  // The core's lists fill their panes, also after the panel was resized.
  ::MoveWindow(control->m_hWnd, 0, 0, 900, 600, TRUE);
  ui::test::Pump();
  for (int i = 0; i < 3; ++i) {
    RECT pane{}, list{};
    ::GetClientRect(frame->PaneWindow(i), &pane);
    ::GetWindowRect(::GetWindow(frame->PaneWindow(i), GW_CHILD), &list);
    // The pane's client area starts at 0, so its right and bottom are its size. The list must
    // match it exactly, borders included.
    EXPECT_EQ(list.right - list.left, pane.right) << i;
    EXPECT_EQ(list.bottom - list.top, pane.bottom) << i;
  }
  // Electrical results are not written: their buttons are hidden.
  EXPECT_NE(Button(16915)->state & TBSTATE_HIDDEN, 0);
  Press(16804);  // pie shares
  EXPECT_EQ(ListRows(frame->PaneWindow(2)),
            (std::vector<std::wstring>{L"Source | 100.0 %", L"Fins | 55.0 %", L"Sides | 45.0 %"}));
  RefreshStates();
  EXPECT_NE(Button(16804)->state & TBSTATE_CHECKED, 0);
  EXPECT_EQ(Button(16896)->state & TBSTATE_ENABLED, 0);  // nothing summed yet
  Press(18301);  // sum
  EXPECT_EQ(ListRows(frame->PaneWindow(1)),
            (std::vector<std::wstring>{L"Heat in | 10 W | 100.0 %", L"Heat out | -10 W | 100.0 %"}));
  // Index 3 of the table. The core switches the pane through the panel's UI, so this also covers
  // the way back from core to panel.
  Press(12611);  // the parts pane off
  EXPECT_FALSE(::IsWindowVisible(frame->PaneWindow(0)));
  Press(5091);  // the stand-in core closes on close
  EXPECT_FALSE(IsOpen());
}

// B has a value that is not a number and C has no value at all, so only A is left. The heat flow
// is the first parameter here and the second in the test above, so its position has to be looked
// up by name.
TEST(FluxBalanceItems, OnlyFiniteHeatFlowsOfSolvedSurfacesCount) {
  standin::PanelResults results;
  EXPECT_TRUE(standin::FluxItems(results).empty());  // no heat flow parameter
  results.surfaceParameters = {{"Heat flow", 8}};
  results.surfaces = {{"A", {2.5}}, {"B", {std::nan("")}}, {"C", {}}};
  const auto items = standin::FluxItems(results);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "A");
  EXPECT_DOUBLE_EQ(items[0].heat, 2.5);
}

}  // namespace
