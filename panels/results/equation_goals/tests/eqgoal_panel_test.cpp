// The equation-goal panel opened by the panel host's factory over the stand-in core's equation
// goal of the heatsink project, driven by synthesised clicks and keys.
#include <boost/make_shared.hpp>
#include <filesystem>

#include "panels/flyout/flyout_controls.h"
#include "panels/flyout/grid_controls.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/host/window_text.h"
#include "panels/results/equation_goals/eqgoal_texts.h"
#include "panels/results/equation_goals/equation_goal_frame.h"
#include "panels/results/equation_goals/equation_goal_toolbar.h"
#include "panels/results/equation_goals/insert_panes.h"
#include "panels/results/tests/panel_commands.h"
#include "panels/study/study_splitter.h"
#include "panels/host/tests/open_panel.h"
#include "platform/host/recording_host.h"
#include "platform/gdi/gdi.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/uitest.h"
#include "platform/units/units_converter.h"
#include "standin/equation_goals.h"

namespace equation_goal_panel {
namespace {

namespace fs = std::filesystem;
using ui::test::Input;
using ui::test::Modal;

fs::path Heatsink() { return fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json"; }

// A descendant of root with the control id (depth first); null when there is none.
HWND Descendant(HWND root, int id) {
  for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id && IsWindowVisible(child)) return child;
    if (HWND below = Descendant(child, id)) return below;
  }
  return nullptr;
}

void ClickWindow(HWND h) {
  ASSERT_TRUE(h);
  RECT r{};
  GetClientRect(h, &r);
  Input::Click(Input::At(h, r.right / 2, r.bottom / 2));
}

class EquationGoalPanelTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    store = std::make_shared<standin::EquationGoalStore>();
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterEquationGoalTabrixEntry();
  }
  void TearDown() override {
    if (open) Close();
    UnregisterEquationGoalTabrixEntry();
    container.reset();
    ui::test::Desktop::TearDown();
  }
  CEquationGoalFrame* Open(const std::wstring& edited = L"") {
    if (!Make(edited)) return nullptr;
    // The host's window as large as the panel, so that every part of it can be clicked.
    MoveWindow(GetAncestor(frame->m_hWnd, GA_ROOT), 0, 0, 1024, 800, TRUE);
    ui::test::Pump();
    return frame;
  }
  /// Makes the panel in its site as the host asks for it, and nothing more: no message is
  /// handled yet.
  CEquationGoalFrame* Make(const std::wstring& edited = L"") {
    std::string error;
    auto made = standin::MakeEquationGoalSetup(Heatsink(), store, edited, error);
    EXPECT_TRUE(made) << error;
    if (!made) return nullptr;
    setup = *made;
    services = host::MakeScriptedServices();
    services.view_service->project = setup.project;
    services.view_service->formatter = znq_units::MakeUnitsConverter();
    ITabrixCtrl::InitializeData data;
    data.hostObject = setup.hostObject;
    data.viewService = services.view_service;
    open = true;
    control = tabrix_test::OpenPanel(container, u"eqgoal", data);
    if (!control || !control->Frame() || control->Frame()->GetPanels().frames.empty()) return nullptr;
    frame = dynamic_cast<CEquationGoalFrame*>(control->Frame()->GetPanels().frames[0]);
    toolbar = frame ? frame->Toolbar() : nullptr;
    return frame;
  }
  void Close() {
    tabrix_test::CloseSite(container, L"eqgoal");
    open = false;
  }
  bool SiteOpen() {
    boost::shared_ptr<host::IZNQModelViewControlSite> s;
    return container->FindSite(s, L"eqgoal") == znq_result::ok && s;
  }
  bool Enabled(int id) { return results_test::CommandEnabled(control, id); }
  void Command(int id) { results_test::SendCommand(control, id); }
  std::wstring Text() { return frame->Editor().GetText(); }
  void ClickEditor() { ClickWindow(frame->Editor().EditWindow()); }
  void ClickButton(int id) { ClickWindow(::GetDlgItem(frame->Buttons().m_hWnd, id)); }
  void ClickFlyoutButton(int id) { ClickWindow(Descendant(frame->Flyout()->m_hWnd, id)); }
  CHARRANGE Selection() {
    CHARRANGE r{};
    ::SendMessageW(frame->Editor().EditWindow(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  void ClickGridRow(FlexGrid::IFlexGrid& grid, int row) {
    RECT cell{};
    ASSERT_TRUE(grid.GetCellRect(row, 0, cell)) << row;
    // At the cell's right end: right of the outline's indentation and buttons.
    Input::Click(Input::At(grid.GetHwnd(), cell.right - 3, (cell.top + cell.bottom) / 2));
  }
  void ClickListItem(HWND list, int index) {
    RECT r{};
    ASSERT_NE(::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)), LB_ERR);
    Input::Click(Input::At(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  bool FlyoutShown() { return frame->FlyoutSplitter()->IsRightPaneShown(); }

  std::shared_ptr<standin::EquationGoalStore> store;
  standin::EquationGoalSetup setup;
  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  CTabrixCtrl* control = nullptr;
  CEquationGoalFrame* frame = nullptr;
  CEquationGoalToolBar* toolbar = nullptr;
  bool open = false;
};

TEST_F(EquationGoalPanelTest, ANewGoalShowsTheHintAFreeNameAndNoUnits) {
  ASSERT_TRUE(Open());
  EXPECT_TRUE(frame->IsNewGoal());
  EXPECT_TRUE(frame->Editor().IsHintShown());
  EXPECT_EQ(frame->Editor().ColorAt(0), RGB(192, 192, 192));
  EXPECT_EQ(toolbar->GetGoalName(), L"Equation Goal 1");
  EXPECT_EQ(GetWindowLongW(toolbar->NameEdit(), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_EQ(toolbar->GetComboSelection(), 0);
  ASSERT_FALSE(frame->UnitsIds().empty());
  EXPECT_EQ(frame->UnitsIds()[0], kNoUnits);
  for (int id : frame->UnitsIds()) EXPECT_TRUE(IsSelectableUnitsType(id)) << id;
  EXPECT_EQ(setup.SelectionLog().front(), "Begin 2");
  EXPECT_FALSE(Enabled(kCmdUndo));
  // A click into the editor takes the hint away and records the empty text.
  ClickEditor();
  EXPECT_FALSE(frame->Editor().IsHintShown());
  EXPECT_EQ(Text(), L"");
  EXPECT_TRUE(Enabled(kCmdUndo));
}

TEST_F(EquationGoalPanelTest, ButtonsInsertTheirTextAndPlaceTheCaret) {
  ASSERT_TRUE(Open());
  ClickEditor();
  ClickButton(kFirstFunction);  // sin
  EXPECT_EQ(Text(), L"sin()");
  ui::test::Advance(20);
  EXPECT_EQ(Selection().cpMin, 4);
  ClickButton(kFirstPlainButton);  // 7, between the parentheses
  ui::test::Advance(20);
  EXPECT_EQ(Text(), L"sin(7)");
  ClickButton(kSqrtButton);
  ui::test::Advance(20);
  EXPECT_EQ(Text(), L"sin(7sqrt)");
  EXPECT_EQ(frame->Buttons().Tooltips().size(), 4u);
}

// Every shown button and the check box of the buttons panel lie inside the panel's client
// area, apart from one another, each wide enough for its caption.
void ExpectButtonsWhole(CButtonsPanelWnd& buttons, bool checkBoxBroken = false) {
  HWND panel = buttons.m_hWnd;
  RECT client{};
  GetClientRect(panel, &client);
  MapWindowPoints(panel, nullptr, reinterpret_cast<POINT*>(&client), 2);
  std::vector<RECT> seen;
  for (int id = kFirstPlainButton; id <= kOptionCheck; ++id) {
    HWND b = GetDlgItem(panel, id);
    if (!b || !IsWindowVisible(b)) continue;
    RECT r{};
    GetWindowRect(b, &r);
    EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                r.bottom <= client.bottom)
        << id << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    for (const RECT& other : seen) {
      RECT both{};
      EXPECT_FALSE(IntersectRect(&both, &r, &other)) << id;
    }
    const RECT caption = MeasureWindowText(mfc::CWnd::FromHandle(b));
    if (id != kOptionCheck || !checkBoxBroken) {
      EXPECT_LT(caption.right - caption.left, r.right - r.left - (id == kOptionCheck ? 13 : 0)) << id;
    }
    seen.push_back(r);
  }
  EXPECT_GE(seen.size(), static_cast<std::size_t>(kLastFunction2 - kFirstPlainButton + 1));
}

// In a narrow task pane the buttons wrap into more rows than the panel's share of the view
// holds: the panel adds the missing height to the remembered size in its initial update, the
// host is asked for it, and once the host has given it the buttons are whole.
TEST_F(EquationGoalPanelTest, InANarrowPaneThePanelGrowsByTheButtonsOverflow) {
  container->SetTaskPaneWidth(240);
  ASSERT_TRUE(Make());
  CTabrixFrame* outer = control->Frame();
  RECT view{};
  GetWindowRect(container->ViewArea(), &view);
  const int share = static_cast<int>((view.bottom - view.top) * 0.27);
  const int overflow = frame->Buttons().GetOverflowHeight();
  ASSERT_GT(overflow, 0) << "the wrapped buttons reach below the panel's share of the view";
  EXPECT_EQ(outer->SavedSize().cx, 240);
  EXPECT_EQ(outer->SavedSize().cy, share + overflow);
  const auto& calls = container->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "op 10 WindowSizeForClient 240x" + std::to_string(share + overflow)),
            calls.end());
  // The host gives the height: its task pane and the panel's site follow its window.
  container->SetTaskPaneWidth(240);
  ui::test::Pump();
  EXPECT_GE(outer->SavedSize().cy, share + overflow) << "the layout keeps the height the host gave";
  EXPECT_LE(frame->Buttons().GetOverflowHeight(), 0);
  EXPECT_EQ(GetWindowLongW(frame->Buttons().m_hWnd, GWL_STYLE) & WS_VSCROLL, 0);
  ExpectButtonsWhole(frame->Buttons());
}

// A panel narrower than the check box's caption on one line breaks the caption between its words
// over the lines it needs, the box inside the panel; widened again, the caption stands on one
// line.
TEST_F(EquationGoalPanelTest, InAPanelNarrowerThanItsCaptionTheCheckBoxBreaksItOverLines) {
  container->SetTaskPaneWidth(140);
  ASSERT_TRUE(Make());
  container->SetTaskPaneWidth(140);
  ui::test::Pump();
  HWND panel = frame->Buttons().m_hWnd;
  HWND check = GetDlgItem(panel, kOptionCheck);
  ASSERT_TRUE(check);
  RECT client{};
  GetClientRect(panel, &client);
  const RECT caption = MeasureWindowText(mfc::CWnd::FromHandle(check));
  ASSERT_GT(caption.right - caption.left + 13, client.right) << "the caption is wider than the panel";
  EXPECT_NE(GetWindowLongW(check, GWL_STYLE) & BS_MULTILINE, 0);
  RECT box{};
  GetClientRect(check, &box);
  EXPECT_LE(box.right, client.right);
  // The broken caption's lines fit the box's height beside the box.
  HDC dc = GetDC(check);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(check, WM_GETFONT, 0, 0)));
  RECT lines{0, 0, box.right - 17, 0};
  DrawTextW(dc, L"Use to stop the calculation", -1, &lines, DT_CALCRECT | DT_WORDBREAK);
  SelectObject(dc, old);
  ReleaseDC(check, dc);
  EXPECT_GT(lines.bottom, caption.bottom - caption.top) << "more than a line";
  EXPECT_LE(lines.bottom, box.bottom);
  EXPECT_TRUE(present::TextOverflows(panel).empty());
  ExpectButtonsWhole(frame->Buttons(), true);

  container->SetTaskPaneWidth(640);
  ui::test::Pump();
  EXPECT_EQ(GetWindowLongW(check, GWL_STYLE) & BS_MULTILINE, 0);
  ExpectButtonsWhole(frame->Buttons());
}

// A panel the host keeps lower than its buttons need scrolls them: clicks on the scroll bar's
// down arrow bring the check box into view, and a click then checks it.
TEST_F(EquationGoalPanelTest, AShortPanelScrollsItsButtonsIntoView) {
  ASSERT_TRUE(Open());
  MoveWindow(container->HostWindow(), 0, 0, 1024, 260, TRUE);
  container->SetTaskPaneWidth(240);
  ui::test::Pump();
  HWND panel = frame->Buttons().m_hWnd;
  ASSERT_NE(GetWindowLongW(panel, GWL_STYLE) & WS_VSCROLL, 0);
  RECT client{}, window{}, box{};
  GetClientRect(panel, &client);
  MapWindowPoints(panel, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(panel, &window);
  HWND check = GetDlgItem(panel, kOptionCheck);
  GetWindowRect(check, &box);
  EXPECT_GT(box.bottom, client.bottom);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  for (int i = 0; i < 30 && box.bottom > client.bottom; ++i) {
    Input::Click(POINT{window.right - bar / 2, window.bottom - bar / 2});
    GetWindowRect(check, &box);
  }
  EXPECT_LE(box.bottom, client.bottom);
  EXPECT_GT(frame->Buttons().ScrollPosition(), 0);
  EXPECT_FALSE(frame->Buttons().GetCheck());
  ClickWindow(check);
  EXPECT_TRUE(frame->Buttons().GetCheck());
}

TEST_F(EquationGoalPanelTest, TypingKeepsItsOwnUndoHistory) {
  ASSERT_TRUE(Open());
  ClickEditor();
  Input::Type(L"abc");
  EXPECT_EQ(Text(), L"abc");
  const std::vector<std::wstring> after{L"ab", L"a", L""};
  for (const auto& expected : after) {
    Command(kCmdUndo);
    EXPECT_EQ(Text(), expected);
  }
  Command(kCmdUndo);  // the empty snapshot of the hint's end
  EXPECT_FALSE(frame->Editor().CanUndo());
  EXPECT_FALSE(Enabled(kCmdUndo));
}

TEST_F(EquationGoalPanelTest, ApplyRefusesWhatCannotBeAGoalAndKeepsThePanelOpen) {
  struct Case {
    std::wstring expression, name;
    int message;  // 0: a text of its own
    std::wstring messageText;
  };
  const Case cases[] = {
      {L"", L"Equation Goal 1", 41327, L""},
      {L"1+1", L"   ", 41326, L""},
      {L"1+1", L"a@b", 12040, L""},
      {L"1+1", L"a:b", 12040, L""},
      {L"1+1", L"Max Temperature (CPU)", 12040, L""},
  };
  ASSERT_TRUE(Open());
  for (const auto& c : cases) {
    if (!c.expression.empty()) {
      ::SetWindowTextW(frame->Editor().EditWindow(), L"");
      frame->Editor().InsertText(c.expression);
    }
    ::SetWindowTextW(toolbar->NameEdit(), c.name.c_str());
    Modal().ExpectMessageBox(equation_goal_panel::Text(c.message)).Answer(IDOK);
    Command(kCmdApply);
    Modal().VerifyAndReset();
    EXPECT_TRUE(SiteOpen());
    EXPECT_TRUE(store->goals.empty());
  }
  // What the core refuses (an expression it cannot compile, a reference it does not know): the
  // user is told, and the panel stays open with the texts as they were.
  for (const wchar_t* expression : {L"+*", L"{Nope}+1"}) {
    ::SetWindowTextW(frame->Editor().EditWindow(), L"");
    frame->Editor().InsertText(expression);
    ::SetWindowTextW(toolbar->NameEdit(), L"Fine");
    Modal().ExpectMessageBox(equation_goal_panel::Text(41335)).Answer(IDOK);
    Command(kCmdApply);
    Modal().VerifyAndReset();
    EXPECT_TRUE(SiteOpen()) << expression;
    EXPECT_TRUE(store->goals.empty()) << expression;
    EXPECT_EQ(Text(), expression);
  }
  EXPECT_FALSE(equation_goal_panel::Text(41335).empty());
}

TEST_F(EquationGoalPanelTest, TheGoalPaneInsertsGoalsAndTheirUnitsAndApplyStoresTheInternalForm) {
  ASSERT_TRUE(Open());
  Command(kCmdInsertGoal);
  auto* pane = dynamic_cast<CEquationGoalAddGoalDialog*>(frame->CurrentPane());
  ASSERT_TRUE(pane);
  EXPECT_TRUE(FlyoutShown());
  EXPECT_FALSE(Enabled(kCmdInsertGoal));
  EXPECT_TRUE(Enabled(kCmdInsertParameter));
  auto* list = dynamic_cast<ParametricStudy::Flyout::GridListBox*>(pane->List());
  ASSERT_TRUE(list && list->Grid());
  ClickGridRow(*list->Grid(), 0);
  ClickFlyoutButton(kPaneAdd);
  EXPECT_EQ(Text(), L"{Max Temperature (CPU)}");
  // The units follow the goal: temperature.
  const int position = toolbar->GetComboSelection();
  ASSERT_GE(position, 0);
  EXPECT_EQ(frame->UnitsIds()[static_cast<std::size_t>(position)], 20);
  ClickFlyoutButton(kPaneCancel);
  EXPECT_FALSE(FlyoutShown());
  for (int id : {kCmdInsertGoal, kCmdInsertParameter, kCmdInsertDimension, kCmdInsertCadVariable}) EXPECT_TRUE(Enabled(id));
  frame->Editor().InsertText(L"*2");
  ::SetWindowTextW(toolbar->NameEdit(), L"  Double  ");
  ClickButton(kOptionCheck);
  Command(kCmdApply);
  ASSERT_EQ(store->goals.size(), 1u);
  EXPECT_EQ(store->goals[0].expression, L"{A1B2C3D4-0001-4000-8000-000000000001}*2");
  EXPECT_EQ(store->goals[0].name, L"Double");
  EXPECT_EQ(store->goals[0].units, 20);
  EXPECT_TRUE(store->goals[0].option);
  EXPECT_FALSE(SiteOpen());
  open = false;
}

TEST_F(EquationGoalPanelTest, AnExistingGoalShowsItsDisplayFormReadOnlyNameAndUnits) {
  store->goals.push_back({L"EQ-7", L"Delta", L"{A1B2C3D4-0001-4000-8000-000000000001}-{DIMENSION:FinHeight}+{0A5D1E33-8F2B-4E7C-A1D9-3C6B2F4E5A77}", 20, true, {}});
  ASSERT_TRUE(Open(L"EQ-7"));
  const std::wstring marker = L"{" + equation_goal_panel::Text(41334) + L"}";
  EXPECT_EQ(Text(), L"{Max Temperature (CPU)}-{FinHeight}+" + marker);
  EXPECT_FALSE(frame->Editor().CanUndo());
  EXPECT_NE(GetWindowLongW(toolbar->NameEdit(), GWL_STYLE) & ES_READONLY, 0);
  toolbar->SetGoalName(L"Delta", true);
  EXPECT_NE(GetWindowLongW(toolbar->NameEdit(), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_EQ(frame->UnitsIds()[static_cast<std::size_t>(toolbar->GetComboSelection())], 20);
  EXPECT_TRUE(frame->Buttons().GetCheck());
  // The marker is red, the rest in the default colour.
  const int at = static_cast<int>(Text().find(marker));
  EXPECT_EQ(frame->Editor().ColorAt(at + 1), RGB(255, 0, 0));
  EXPECT_NE(frame->Editor().ColorAt(1), RGB(255, 0, 0));
  // The unchanged name is not checked again, though a goal of that name exists.
  ::SetWindowTextW(frame->Editor().EditWindow(), L"{Max Temperature (CPU)}-{FinHeight}");
  Command(kCmdApply);
  ASSERT_EQ(store->goals.size(), 1u);
  EXPECT_EQ(store->goals[0].expression, L"{A1B2C3D4-0001-4000-8000-000000000001}-{DIMENSION:FinHeight}");
  open = SiteOpen();
}

TEST_F(EquationGoalPanelTest, TheAreaPaneListsPickedFacesOnceAndRegistersTheirReferences) {
  ASSERT_TRUE(Open());
  Command(kCmdInsertArea);
  auto* pane = dynamic_cast<CEquationGoalAddAreaDialog*>(frame->CurrentPane());
  ASSERT_TRUE(pane && pane->Box());
  // The item box names what to pick in its own header line; only the quantity list needs a
  // caption line above it.
  EXPECT_EQ(pane->Box()->Caption(), equation_goal_panel::Text(41308));
  EXPECT_EQ(frame->Flyout()->GetContent().Controls().size(), 3u);
  const auto face = setup.entities[2];
  setup.Pick(face);
  setup.Pick(face);
  ASSERT_EQ(pane->Items().size(), 1u);
  EXPECT_EQ(pane->Items().begin()->second.text, CZNQString(L"Face<3>Heatsink-1"));
  EXPECT_EQ(pane->Items().begin()->second.kindCode, 1);
  ClickListItem(pane->Box()->List(), 0);
  // The item is highlighted in the host; the host's own event adds nothing.
  const auto log = setup.SelectionLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Select 1"), log.end());
  EXPECT_EQ(pane->Items().size(), 1u);
  EXPECT_EQ(pane->QuantityTexts(),
            (std::vector<std::wstring>{equation_goal_panel::Text(41302), equation_goal_panel::Text(41303),
                                       equation_goal_panel::Text(41304)}));
  ClickFlyoutButton(kPaneAdd);
  EXPECT_EQ(Text(), L"{Fluid area:Face<3>Heatsink-1}");
  // A double-click on the reference selects its face in the host.
  frame->Editor().FireReferenceActivated(L"Face<3>Heatsink-1");
  EXPECT_EQ(setup.SelectionLog().back(), "Select 1 append");
  Command(kCmdApply);
  ASSERT_EQ(store->goals.size(), 1u);
  EXPECT_EQ(store->goals[0].expression, L"{FLUID_AREA:FACE:Heatsink-1:3}");
  ASSERT_EQ(store->goals[0].references.size(), 1u);
  EXPECT_EQ(store->goals[0].references[0].first, L"FACE:Heatsink-1:3");
  EXPECT_EQ(store->goals[0].references[0].second, L"Face<3>Heatsink-1");
  open = SiteOpen();
}

TEST_F(EquationGoalPanelTest, TheDimensionPaneFiltersThePicksWhileItLives) {
  ASSERT_TRUE(Open());
  Command(kCmdInsertDimension);
  auto* pane = dynamic_cast<CEquationGoalAddDimensionsDialog*>(frame->CurrentPane());
  ASSERT_TRUE(pane);
  EXPECT_EQ(setup.SelectionLog().back(), "Filter CEquationGoalAddDimensionsDialog 21");
  setup.Pick(setup.entities[0]);
  ASSERT_TRUE(pane->Box());
  EXPECT_EQ(pane->Box()->Caption(), equation_goal_panel::Text(6296));
  EXPECT_EQ(frame->Flyout()->GetContent().Controls().size(), 1u) << "the box is the pane's only control";
  ClickListItem(pane->Box()->List(), 0);
  EXPECT_EQ(pane->CurrentName(), L"FinHeight");
  ClickFlyoutButton(kPaneAdd);
  EXPECT_EQ(Text(), L"{FinHeight}");
  Command(kCmdInsertGoal);
  const auto log = setup.SelectionLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Filter CEquationGoalAddDimensionsDialog"), log.end());
  EXPECT_EQ(frame->ToInternalExpression(Text()), L"{DIMENSION:FinHeight}");
}

TEST_F(EquationGoalPanelTest, TheProjectsSelectionInsertsGoalsAndOpensParameters) {
  ASSERT_TRUE(Open());
  setup.SelectInProject(setup.Goal(L"Thermal Resistance"));
  EXPECT_EQ(Text(), L"{Thermal Resistance}");
  setup.SelectInProject(nullptr);
  auto* pane = dynamic_cast<CEquationGoalAddParameterDialog*>(frame->CurrentPane());
  ASSERT_TRUE(pane);
  EXPECT_TRUE(FlyoutShown());
  // The parameter command keeps the open parameter pane.
  Command(kCmdInsertParameter);
  EXPECT_EQ(frame->CurrentPane(), pane);
  const auto rows = pane->VisibleRows();
  int power = -1, header = -1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i]->name == CZNQString(L"Heat Power")) power = static_cast<int>(i);
    if (rows[i]->kind == 0 && header < 0) header = static_cast<int>(i);
  }
  ASSERT_GE(power, 0);
  auto* tree = dynamic_cast<ParametricStudy::Flyout::GridListBox*>(pane->Tree());
  ASSERT_TRUE(tree && tree->Grid());
  pane->ExpandToFeature(rows[static_cast<std::size_t>(power)]->featureId.c_str());
  ClickGridRow(*tree->Grid(), tree->Grid()->GetRows() > power ? power : 0);
  int selected = -1;
  pane->Tree()->GetSelectedRow(selected);
  ASSERT_EQ(selected, power);
  ClickFlyoutButton(kPaneAdd);
  EXPECT_EQ(Text(), L"{Thermal Resistance}{CPU:Heat Power:1.000e+01}");
  // A heading row is no parameter.
  ClickGridRow(*tree->Grid(), header);
  Modal().ExpectMessageBox(equation_goal_panel::Text(156)).Answer(IDOK);
  ClickFlyoutButton(kPaneAdd);
  Modal().VerifyAndReset();
}

TEST_F(EquationGoalPanelTest, TheContextMenuGreysWhatHasNothingToWorkOn) {
  ASSERT_TRUE(Open());
  ClickEditor();
  Input::Type(L"ab");
  Modal().ExpectMenu().Dismiss();
  Input::Key(VK_APPS);
  ASSERT_FALSE(Modal().Records().empty());
  const auto& items = Modal().Records().back().items;
  std::map<std::wstring, bool> grayed;
  for (const auto& item : items) grayed[item.text] = item.grayed;
  EXPECT_TRUE(grayed[equation_goal_panel::Text(41330)]);
  EXPECT_TRUE(grayed[equation_goal_panel::Text(5044)]);
  EXPECT_TRUE(grayed[equation_goal_panel::Text(184)]);
  EXPECT_FALSE(grayed[equation_goal_panel::Text(7054)]);
  EXPECT_FALSE(grayed[equation_goal_panel::Text(41328)]);
  Modal().VerifyAndReset();
}

TEST_F(EquationGoalPanelTest, TheToolbarShowsOkAndTheUnitsTipFollowsTheChoice) {
  ASSERT_TRUE(Open());
  // The stand-in goal asks for the OK button besides close, maximise and help.
  EXPECT_EQ(toolbar->SystemButtonCount(), 4);
  mfc::CString tip;
  toolbar->GetButtonText(kUnitsList, tip);
  EXPECT_EQ(std::wstring(tip.GetString()), equation_goal_panel::Text(41322) + equation_goal_panel::Text(41324));
  // The other tips are the panel library's strings, through the toolbar base.
  for (int id : {kCmdInsertGoal, kCmdInsertParameter, kCmdInsertCadVariable, kCmdUndo}) {
    toolbar->GetButtonText(static_cast<UINT>(id), tip);
    EXPECT_EQ(std::wstring(tip.GetString()), std::wstring(LoadModuleString(static_cast<UINT>(id)).GetString())) << id;
    EXPECT_FALSE(tip.IsEmpty()) << id;
  }
  toolbar->EnableCommand(kCmdInsertGoal, false);
  EXPECT_FALSE(Enabled(kCmdInsertGoal));
  // No units entry chosen at all: the goal is applied without units.
  ::SendMessageW(toolbar->UnitsList(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(toolbar->GetComboSelection(), CB_ERR);
  frame->Editor().InsertText(L"1+1");
  Command(kCmdApply);
  ASSERT_EQ(store->goals.size(), 1u);
  EXPECT_EQ(store->goals[0].units, kNoUnits);
  open = SiteOpen();
}

TEST_F(EquationGoalPanelTest, ADoubleClickOnAReferenceSelectsItAndReportsItsName) {
  ASSERT_TRUE(Open());
  frame->Editor().InsertText(L"2*{Goal:Mass}+1");
  ui::test::Advance(20);
  std::vector<std::wstring> reported;
  auto connection = frame->Editor().ConnectReferenceActivated([&](const CZNQString& t) { reported.push_back(t.str()); });
  HWND edit = frame->Editor().EditWindow();
  POINT at{};
  ::SendMessageW(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), 9);  // inside "Mass"
  Input::DoubleClick(Input::At(edit, static_cast<int>(at.x) + 2, static_cast<int>(at.y) + 4));
  EXPECT_EQ(Selection().cpMin, 2);
  EXPECT_EQ(Selection().cpMax, 13);
  EXPECT_EQ(reported, std::vector<std::wstring>{L"Mass"});
  connection.disconnect();
}

TEST_F(EquationGoalPanelTest, TheCadVariablePaneInsertsVariablesButNoDocuments) {
  ASSERT_TRUE(Open());
  Command(kCmdInsertCadVariable);
  auto* pane = dynamic_cast<CEquationGoalAddCADVariableDialog*>(frame->CurrentPane());
  ASSERT_TRUE(pane);
  auto* tree = dynamic_cast<ParametricStudy::Flyout::GridListBox*>(pane->Tree());
  ASSERT_TRUE(tree && tree->Grid());
  pane->Tree()->ExpandToRow(1);
  ClickGridRow(*tree->Grid(), 0);  // the document
  ClickFlyoutButton(kPaneAdd);
  EXPECT_TRUE(frame->Editor().IsHintShown());
  ClickGridRow(*tree->Grid(), 1);
  ClickFlyoutButton(kPaneAdd);
  EXPECT_EQ(Text(), L"{Heatsink.part:FinCount}");
  EXPECT_EQ(frame->ToInternalExpression(Text()), L"{CAD_VARIABLE:Heatsink.part:FinCount}");
}

TEST_F(EquationGoalPanelTest, TheCaretPlacementGoesWithTheEditor) {
  ASSERT_TRUE(Open());
  {
    CExpressionEditorWnd editor;
    ASSERT_TRUE(editor.Create(frame));
    editor.InsertText(L"sin()");
    EXPECT_TRUE(editor.CaretPending());
  }
  // The editor is gone before its caret placement was due: nothing runs on it afterwards.
  ui::test::Advance(50);
}

}  // namespace
}  // namespace equation_goal_panel
