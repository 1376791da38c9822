// The user-parameters panel opened by the panel host's factory over a host manager of the
// test's own, driven by synthesised clicks on its toolbar and flyout.
#include <gtest/gtest.h>

#include "platform/flexgrid/grid.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "common/services/product_identity.h"
#include "common/services/product_settings.h"
#include "controls/flex_grid.h"
#include "panels/flyout/flyout_controls.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/user_params_panel/sample_manager.h"
#include "panels/results/user_params_panel/tests/user_params_fixture.h"
#include "panels/results/user_params_panel/user_params_frame.h"
#include "panels/study/study_splitter.h"
#include "platform/gdi/gdi.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/uitest.h"

namespace user_params_panel {
namespace {

using ui::test::Input;
using ui::test::Modal;

using sample::Manager;
using sample::Param;

// Runs the whole panel over a manager object that the test itself holds, and judges it from both
// ends. A test first puts parameters into the manager and then opens the panel. It acts through
// menu commands, clicks on real windows or the frame's logic object, and reads the result from the
// manager's counters, the set handed back, the toolbar and whether the site is still open. The
// manager outlives a closed panel, so tests that open the panel more than once clear or reset what
// would carry over.
class UserParamsPanelTest : public UserParamsPanelFixture {
 public:
  void SetUp() override {
    UserParamsPanelFixture::SetUp();
    manager = boost::shared_ptr<Manager>(new Manager);
  }
  // The id is made from the number of parameters already there (ID-0, ID-1 and so on), so ids
  // differ as long as the list only grows. The object returned is the one the manager holds, so a
  // test can still change it after the panel has opened.
  boost::shared_ptr<Param> Add(const std::wstring& name, double value, const std::wstring& origin = L"Assembly") {
    auto p = boost::make_shared<Param>(L"ID-" + std::to_wstring(manager->params.size()), name, value, origin);
    manager->params.push_back(p);
    return p;
  }
  CUserParamsFrame* Open() { return OpenOver(manager); }
  void ClickWindow(HWND h) {
    // A fatal assertion in a helper ends only the helper; the test that called it runs on without
    // the click.
    ASSERT_TRUE(h);
    RECT r{};
    GetClientRect(h, &r);
    Input::Click(Input::At(h, r.right / 2, r.bottom / 2));
    ui::test::Pump();
  }
  // Names are read when this is called, not when the set was handed back, so a later rename of an
  // object in that set would show here.
  std::vector<std::wstring> HandedBackNames() {
    std::vector<std::wstring> names;
    for (const auto& p : manager->handedBack) names.push_back(p->GetDisplayName());
    return names;
  }

  boost::shared_ptr<Manager> manager;
};

TEST_F(UserParamsPanelTest, ToolbarCommandsReachTheTable) {
  Add(L"width", 2);
  Add(L"height", 3);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(frame->Logic());
  EXPECT_EQ(frame->Logic()->GetParameters().size(), 2u);
  Command(kCmdCopyAll);
  std::wstring copied;
  frame->Logic()->GetClientUI()->GetClipboardText(copied);
  // The conversion in the message cuts each wide character to one char, which is enough for the
  // plain names used here.
  EXPECT_NE(copied.find(L"width"), std::wstring::npos) << "Copy all puts the table on the clipboard: " << std::string(copied.begin(), copied.end());
  ClickCommand(kCmdAdd);
  EXPECT_EQ(manager->created, 1) << "Add asks the host for a new parameter";
  EXPECT_EQ(frame->Logic()->GetParameters().size(), 3u);
  Command(kCmdUndo);
  EXPECT_EQ(frame->Logic()->GetParameters().size(), 2u) << "Undo takes the added row back";
  EXPECT_TRUE(SiteOpen());
}

// A refused OK must give the right message, leave the panel open and hand nothing to the manager.
// Rows in the messages count from 1: with the names x, y, x the clash is reported for rows 1 and
// 3.
TEST_F(UserParamsPanelTest, ValidationMessagesKeepThePanelOpen) {
  struct Case {
    const char* what;
    std::function<void(UserParamsPanelTest&)> make;
    std::wstring message;
  } cases[] = {
      {"no name", [](UserParamsPanelTest& t) { t.Add(L"a", 1); t.Add(L"", 1); }, L"row 2 has no name"},
      {"no value", [](UserParamsPanelTest& t) { t.Add(L"a", 0)->kind = 7; }, L"row 1 has no value"},
      {"same name", [](UserParamsPanelTest& t) { t.Add(L"x", 1); t.Add(L"y", 1); t.Add(L"x", 1); }, L"Row 1 and row 3"},
      {"bad expression", [](UserParamsPanelTest& t) {
         auto p = t.Add(L"a", 0);
         p->kind = 7;
         p->expression = L"1 +* {nobody}";
       }, L"expression in row 1"},
      {"taken name", [](UserParamsPanelTest& t) { t.Add(L"taken", 1); }, L"\"taken\" is already used"},
  };
  for (const auto& c : cases) {
    // Add appends, so without the clear the parameters of the previous case would shift the row
    // numbers that the message is checked for.
    manager->params.clear();
    manager->setCalls = 0;
    c.make(*this);
    ASSERT_TRUE(Open()) << c.what;
    // The answer is set up before the command, because a modal box would hold the command until
    // somebody answers it.
    Modal().ExpectMessageBox(c.message).Answer(IDOK);
    Command(kCmdOk);
    Modal().VerifyAndReset();
    EXPECT_TRUE(SiteOpen()) << c.what;
    EXPECT_EQ(manager->setCalls, 0) << c.what << ": nothing handed back";
    // A refused OK leaves the site open, so it is closed here before the next case opens a panel
    // under the same site name.
    Close();
    ui::test::Pump();
  }
}

TEST_F(UserParamsPanelTest, OkHandsBackTheEditedSetAndCloses) {
  Add(L"a", 1);
  ASSERT_TRUE(Open());
  ClickCommand(kCmdAdd);
  auto added = frame->Logic()->GetParameters();
  ASSERT_EQ(added.size(), 2u);
  // Index 0 is still the parameter a; the row made by Add comes after it, and the hand-back is
  // expected in the same order.
  added[1]->SetName(L"b");
  added[1]->SetValue(4);
  // The edited set is put into the logic as a whole, so OK works from a table that has the new
  // name and value.
  frame->Logic()->SetParameters(added, {});
  Command(kCmdOk);
  EXPECT_FALSE(SiteOpen());
  EXPECT_EQ(HandedBackNames(), (std::vector<std::wstring>{L"a", L"b"}));
}

// Closing also hands a set back: the one taken at opening or, after an Apply, the one taken then.
// Edits made since that point must not be in it.
TEST_F(UserParamsPanelTest, CloseHandsBackTheSnapshot) {
  auto a = Add(L"a", 1);
  ASSERT_TRUE(Open());
  // The host's own object changes while the panel edits; the snapshot is a copy.
  a->SetName(L"changed");
  Command(kCmdClose);
  EXPECT_FALSE(SiteOpen());
  EXPECT_EQ(HandedBackNames(), (std::vector<std::wstring>{L"a"})) << "the set taken at opening";

  // Restores the name, so that the second opening takes a snapshot that differs from the name
  // accepted below.
  a->SetName(L"a");
  ASSERT_TRUE(Open());
  // Apply has to take this name into a new snapshot. If it kept the one from opening, the close
  // would hand back a; if it kept no copy, it would hand back later.
  a->SetName(L"accepted");
  Command(kCmdApply);
  a->SetName(L"later");
  Command(kCmdClose);
  EXPECT_EQ(HandedBackNames(), (std::vector<std::wstring>{L"accepted"})) << "the set taken at the last accept";
}

TEST_F(UserParamsPanelTest, UnitsPaneChoices) {
  struct Case {
    int radio;
    // Choice 0 goes back to the table and leaves the check on. Choice 1 accepts this once, so the
    // panel closes but the check stays on. Choice 2 accepts and also turns the stored check off.
    bool open, storedCheck;
  } cases[] = {{0, true, true}, {1, false, true}, {2, false, false}};
  for (const auto& c : cases) {
    services::SetCheckUnitsConsistency(true);
    manager->params.clear();
    manager->setCalls = 0;
    // This flag is what makes OK ask about units; the parameter is otherwise an ordinary one with
    // a name and a value.
    Add(L"a", 1)->derived = true;
    ASSERT_TRUE(Open());
    Command(kCmdOk);
    auto* pane = dynamic_cast<CWrogUnitMessagePaneDialog*>(frame->Pane());
    ASSERT_TRUE(pane) << c.radio;
    EXPECT_TRUE(frame->FlyoutSplitter()->IsRightPaneShown()) << c.radio;
    EXPECT_GE(frame->GetFlyoutPaneWidth(), 260) << c.radio;
    auto* radio = dynamic_cast<ParametricStudy::Flyout::RadioBtn*>(pane->Radio(c.radio));
    ASSERT_TRUE(radio);
    ClickWindow(radio->Inner());
    bool checked = false;
    pane->Radio(c.radio)->GetCheck(&checked);
    EXPECT_TRUE(checked);
    ASSERT_TRUE(frame->Flyout()->Button(1));
    EXPECT_EQ(frame->Flyout()->ButtonTooltip(1), L"") << "OK carries no tooltip";
    ClickWindow(frame->Flyout()->Button(1)->m_hWnd);
    EXPECT_EQ(SiteOpen(), c.open) << c.radio;
    bool stored = true;
    services::ReadCheckUnitsConsistency(stored);
    EXPECT_EQ(stored, c.storedCheck) << c.radio;
    if (c.open) {
      EXPECT_FALSE(frame->FlyoutSplitter()->IsRightPaneShown());
      EXPECT_EQ(manager->setCalls, 0);
      // Only the choice that goes back leaves a panel to close; the other two have closed it
      // through the accept.
      Close();
    } else {
      EXPECT_EQ(manager->setCalls, 1) << "accepted";
    }
    ui::test::Pump();
  }
  // With the check switched off, the same table is accepted without asking.
  services::SetCheckUnitsConsistency(false);
  // The list still holds the flagged parameter of the last round, and that round's accept has
  // already counted one call.
  manager->setCalls = 0;
  ASSERT_TRUE(Open());
  Command(kCmdOk);
  EXPECT_FALSE(SiteOpen());
  EXPECT_EQ(manager->setCalls, 1);
}

TEST_F(UserParamsPanelTest, ContextMenuChoiceMapsBackToTheEntry) {
  struct Case {
    UINT chosen;
    // Menu ids start at 1000 and the index is the distance from there: 1002 of 3 entries gives 2.
    // An id past the last entry (1003 of 3), one below 1000, the 0 of a dismissed menu and any id
    // for an empty list all give -1.
    int count, index;
  } cases[] = {{1000, 3, 0}, {1002, 3, 2}, {1003, 3, -1}, {999, 3, -1}, {0, 3, -1}, {1000, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(MenuChoiceToIndex(c.chosen, c.count), c.index) << c.chosen;
  Add(L"a", 1);
  ASSERT_TRUE(Open());
  znq_shared_array<user_params_logic::IUserParamsClientUI::MenuCommand> items;
  items.push_back({L"First", L""});
  items.push_back({L"Second", L""});
  Modal().ExpectMenu().ChooseText(L"Second");
  EXPECT_EQ(frame->Logic()->GetClientUI()->ShowContextMenu(POINT{10, 10}, items), 1);
  Modal().ExpectMenu().Choose(0);
  EXPECT_EQ(frame->Logic()->GetClientUI()->ShowContextMenu(POINT{10, 10}, items), -1) << "dismissed";
  Modal().VerifyAndReset();
}

// The enabled state is kept per command and not read from a button, so it can be asked for, and
// passed on to a menu, even where the bar shows no such button.
TEST_F(UserParamsPanelTest, EnableRequestsWithoutButtonsAreStored) {
  Add(L"a", 1);
  ASSERT_TRUE(Open());
  auto client = frame->Logic()->GetClientUI();
  client->EnableUndo(false);
  client->EnableEditInHost(false);
  client->EnableApply(true);
  EXPECT_FALSE(toolbar->IsCommandEnabled(kCmdUndo));
  EXPECT_FALSE(toolbar->IsCommandEnabled(kCmdEditInHost));
  EXPECT_TRUE(toolbar->IsCommandEnabled(kCmdApply));
  EXPECT_TRUE(toolbar->IsCommandEnabled(12345)) << "a command without an entry counts as enabled";
  // Plays the part of a menu item being updated; it records the state that the toolbar passes on.
  results_test::RecordingCmdUI state(kCmdUndo);
  toolbar->UpdateCommandUI(&state);
  EXPECT_FALSE(state.enabled);
}

// The manager keeps the completion callback after the panel is gone, so the callback itself has to
// notice that there is nothing left to update.
TEST_F(UserParamsPanelTest, HostEditEndingAfterCloseDoesNothing) {
  Add(L"a", 1);
  ASSERT_TRUE(Open());
  frame->Logic()->GetClientUI()->EditInHost(manager->params[0]);
  ASSERT_TRUE(manager->completion) << "the host edit started";
  Command(kCmdClose);
  ASSERT_FALSE(SiteOpen());
  // Lets messages still waiting from the close run first, so the callback meets a panel that is
  // fully torn down.
  ui::test::Pump();
  manager->completion(true);  // must reach neither the gone frame nor its logic
  EXPECT_EQ(manager->cleanups, 0) << "the session went with the panel";
}

TEST_F(UserParamsPanelTest, HostEditEndingWhileOpenUpdatesTheRow) {
  Add(L"a", 1);
  ASSERT_TRUE(Open());
  auto parameter = frame->Logic()->GetParameters()[0];
  frame->Logic()->GetClientUI()->EditInHost(parameter);
  ASSERT_TRUE(manager->completion);
  EXPECT_EQ(manager->setCalls, 1) << "the host sees the table's parameters before its edit";
  ASSERT_EQ(manager->prepared.size(), 1u);
  EXPECT_EQ(manager->prepared[0], parameter);
  EXPECT_TRUE(manager->preparedFirst) << "the project is told before the host's edit begins";
  // Stands for the change made by the host while its edit is under way, between the start and the
  // completion.
  parameter->SetName(L"renamed");
  manager->completion(true);
  EXPECT_EQ(manager->cleanups, 1) << "the session is cleaned up once";
  // A second completion finds no session, because the first one has already released it; the count
  // must stay at 1.
  manager->completion(false);
  EXPECT_EQ(manager->cleanups, 1) << "and released";
  EXPECT_TRUE(SiteOpen());
}

// Two numberings meet here: ToggleEntry counts the rows of the list, where the first group is row
// 1, while GetCheck and FilterItems count groups from 0. Row 1 is therefore Body, at index 0, and
// row 2 is Fan, at index 1.
TEST_F(UserParamsPanelTest, GroupFilterStaysInStepAfterRefill) {
  Add(L"a", 1, L"Body");
  Add(L"b", 1, L"Fan");
  Add(L"c", 1, L"Lid");
  ASSERT_TRUE(Open());
  auto& combo = toolbar->Filter();
  ASSERT_EQ(toolbar->FilterItems().size(), 3u);
  combo.ToggleEntry(1);  // the user hides the first group and closes the list
  combo.OnCloseUp();
  EXPECT_FALSE(toolbar->FilterItems()[0].state);
  // The refill sets every remembered item back to true but must keep the checks in the list
  // itself, so for a while the two differ on purpose.
  toolbar->UpdateParametersCombo();
  EXPECT_FALSE(combo.GetCheck(0)) << "still unchecked after the refill";
  for (const auto& item : toolbar->FilterItems()) EXPECT_TRUE(item.state) << "every group remembered as {text, true}";
  // The next check change reports the unchecked group again, with the one just changed.
  combo.ToggleEntry(2);
  combo.OnCloseUp();
  EXPECT_FALSE(toolbar->FilterItems()[0].state);
  EXPECT_FALSE(toolbar->FilterItems()[1].state);
  EXPECT_TRUE(toolbar->FilterItems()[2].state);
}

// Both parameters have the default origin, so there is one group and nothing to choose between.
TEST_F(UserParamsPanelTest, SingleGroupGivesAnEmptyFilter) {
  Add(L"a", 1);
  Add(L"b", 1);
  ASSERT_TRUE(Open());
  EXPECT_LE(toolbar->Filter().EntryCount(), 1) << "no group entries";
  // With no group entries to read, a check change must still leave the single group shown;
  // otherwise the whole table would be filtered away.
  toolbar->OnComboCheckChanged();
  EXPECT_EQ(toolbar->FilterItems().size(), 1u);
  EXPECT_TRUE(toolbar->FilterItems()[0].state);
}

}  // namespace
}  // namespace user_params_panel

namespace user_params_panel {
namespace {

TEST_F(UserParamsPanelTest, ResourceFolderIsTheUiLibrarysFolder) {
  Add(L"a", 1);
  ASSERT_TRUE(Open());
  std::wstring folder;
  frame->Logic()->GetClientUI()->GetResourceFolder(folder);
  const std::wstring library = services::GetPlatformModulePath(L"ZNQ_UI_res.dll");
  if (library.find_last_of(L"\\/") == std::wstring::npos) {
    EXPECT_EQ(folder, library) << "a path without a folder stays as it is";
  } else {
    // The folder comes without a closing separator. The test takes that character from the library
    // path itself, so it holds for either kind of slash.
    EXPECT_EQ(folder + library.substr(folder.size(), 1) + L"ZNQ_UI_res.dll", library);
  }
}

// In a wide panel the units question's column is 0.15 of the panel's width, the table beside it.
TEST_F(UserParamsPanelTest, TheUnitsQuestionsColumnIsItsShareOfAWidePanel) {
  Add(L"a", 1)->derived = true;
  ASSERT_TRUE(Open());
  ::MoveWindow(container->HostWindow(), 0, 0, 3000, 800, TRUE);
  container->SetTaskPaneWidth(2400);
  ui::test::Pump();
  Command(kCmdOk);
  ASSERT_TRUE(dynamic_cast<CWrogUnitMessagePaneDialog*>(frame->Pane()));
  RECT client{};
  frame->GetClientRect(&client);
  // Guards the next check: the share reaches 260 only from a client width of 1734, and below that
  // the test would not show that the share decides.
  ASSERT_GE(client.right * 0.15, 260) << "a pane wide enough for the share";
  // The share is cut to whole pixels, not rounded: a client width of 2390 gives 358.5 and so 358.
  EXPECT_EQ(frame->GetFlyoutPaneWidth(), static_cast<int>(client.right * 0.15));
  ParametricStudy::Splitter* splitter = frame->FlyoutSplitter();
  ASSERT_TRUE(splitter->IsRightPaneShown());
  RECT table{};
  GetClientRect(splitter->GetLeftPane()->m_hWnd, &table);
  EXPECT_GT(table.right, 0) << "the table keeps a column";
}

// The units question keeps a column its message and choices fit in, with the table beside it
// showing at least its first column, as the user drags the task pane's edge narrower and wider
// again; a pane too narrow for both gives the question all of it and shows the table again
// when the question is answered.
TEST_F(UserParamsPanelTest, UnitsQuestionFitsBesideTheTableInEveryPaneWidth) {
  Add(L"a", 1)->derived = true;
  ASSERT_TRUE(Open());
  container->SetTaskPaneWidth(900);
  ui::test::Pump();
  Command(kCmdOk);
  ASSERT_TRUE(dynamic_cast<CWrogUnitMessagePaneDialog*>(frame->Pane()));
  // The handle is taken once and used to the end, so the grid must be hidden and shown again as
  // the same window, not made anew.
  HWND grid = frame->Grid()->GetHwnd();
  // Starting from 900, the widths go down and up in turn, so narrow layouts are reached from wide
  // ones and the table has to come back after each.
  for (int width : {320, 900, 260, 600}) {
    SCOPED_TRACE(width);
    container->SetTaskPaneWidth(width);
    ui::test::Pump();
    ParametricStudy::Splitter* splitter = frame->FlyoutSplitter();
    ASSERT_TRUE(splitter->IsRightPaneShown());
    RECT table{}, question{};
    GetClientRect(splitter->GetLeftPane()->m_hWnd, &table);
    GetClientRect(splitter->GetRightPane()->m_hWnd, &question);
    EXPECT_GE(question.right, 240) << "the question's column";
    gridkit::GridColumnsView view;
    ASSERT_TRUE(gridkit::ViewGridColumns(grid, view));
    // The view comes with a font that is deleted here on every pass, or each width would leave one
    // behind.
    if (view.font) DeleteObject(view.font);
    ASSERT_GE(view.widths.size(), 2u);
    // From 600 up the table must be visible; below that, either outcome is accepted and checked by
    // its own rule.
    if (width >= 600) {
      EXPECT_TRUE(IsWindowVisible(grid));
    }
    // Shown, the table keeps its fixed and first columns whole; a pane too narrow for both gives
    // the question all of it.
    if (IsWindowVisible(grid)) {
      EXPECT_GE(table.right, view.widths[0] + view.widths[1]) << "the table shows its first column whole";
    } else {
      // The sums leave some pixels of slack: in a pane of 320 the question must be at least 296
      // wide.
      EXPECT_GE(question.right + 4, width - 20) << "the hidden table leaves the question the pane";
    }
    // Each text that does not fit is reported as a failure of its own without ending the loop, so
    // one run names them all.
    for (const std::string& w : present::TextOverflows(frame->Flyout()->m_hWnd)) ADD_FAILURE() << w;
  }
  // The question is answered in a narrow pane, where the table may be hidden and has to be brought
  // back.
  container->SetTaskPaneWidth(320);
  ui::test::Pump();
  // "Go back and correct the units", the choice already checked.
  ClickWindow(Descendant(frame->Flyout()->m_hWnd, kUnitsPaneOk));
  ui::test::Pump();
  EXPECT_FALSE(frame->FlyoutSplitter()->IsRightPaneShown());
  EXPECT_TRUE(IsWindowVisible(grid)) << "the answered question gives the pane back to the table";
}

// In a bar too narrow for every button, the group filter goes behind the overflow with its
// button: it never lies over the system buttons (close, help, OK).
TEST_F(UserParamsPanelTest, GroupFilterNeverCoversTheSystemButtons) {
  Add(L"a", 1, L"Body");
  Add(L"b", 1, L"Fan");
  for (int width : {1024, 420}) {
    ASSERT_TRUE(Open());
    // The user gives the task pane that width.
    HWND pane = container->TaskPane();
    ASSERT_TRUE(pane);
    // The root window is made 200 wider than the pane, which is then placed at x = 200, so the
    // pane is not cut off on the right.
    MoveWindow(GetAncestor(frame->m_hWnd, GA_ROOT), 0, 0, width + 200, 600, TRUE);
    MoveWindow(pane, 200, 0, width, 560, TRUE);
    // Follows the first child of each window from the pane down and gives each the pane's size,
    // stopping at the panel's control.
    for (HWND h = GetWindow(pane, GW_CHILD); h; h = GetWindow(h, GW_CHILD)) {
      MoveWindow(h, 0, 0, width, 560, TRUE);
      if (h == control->m_hWnd) break;
    }
    ui::test::Pump();
    HWND combo = toolbar->Filter().m_hWnd;
    ASSERT_TRUE(combo);
    RECT c{};
    GetWindowRect(combo, &c);
    for (int id : {static_cast<int>(kCmdClose), 5090, 5132, static_cast<int>(kCmdOk)}) {
      // Descendant finds visible windows only, so this also demands that each system button is
      // still shown in the narrow bar.
      HWND button = Descendant(toolbar->m_hWnd, id);
      ASSERT_TRUE(button) << id;
      RECT b{}, overlap{};
      GetWindowRect(button, &b);
      // Both rectangles are in screen coordinates. Edges that merely touch do not count as an
      // overlap, and a hidden filter passes wherever its rectangle lies.
      EXPECT_FALSE(IsWindowVisible(combo) && IntersectRect(&overlap, &b, &c)) << width << ": button " << id;
    }
    // Without this check, a filter that was hidden at both widths would pass the test.
    if (width == 1024) {
      RECT t{};
      GetClientRect(toolbar->m_hWnd, &t);
      EXPECT_TRUE(IsWindowVisible(combo)) << "room for it: bar " << t.right << ", combo " << c.left << ".." << c.right;
    }
    Close();
    ui::test::Pump();
  }
}

}  // namespace
}  // namespace user_params_panel
