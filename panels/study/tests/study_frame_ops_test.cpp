// The study frame's operations for the panel host over the real controller: the layout again
// after a resize (the study's pages and the compare pages in the strip's page area), whether the
// host's idle step is wanted, the idle command update of the pages' toolbars, and the strip's
// bold titles; the study UI interface's operations in their slots.
#include <gtest/gtest.h>

#include <string>

#include <QImage>

#include "common/services/help_strings.h"
#include "panels/compare/compare_host.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/host/window_text.h"
#include "panels/study/study_toolbars.h"
#include "panels/study/tabrix_entry.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/testgroup/virtual_slot.h"
#include "panels/study/tests/panel_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/uitest/uitest.h"

using namespace ParametricStudy;

namespace {

class StudyFrameOpsTest : public StudyPanelTest {
 protected:
  static RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }
  static SIZE ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  /// The page area of the strip, in screen coordinates.
  static RECT PageAreaOnScreen(StudyTabStrip& strip) {
    RECT area = strip.Tabs().PageRect();
    MapWindowPoints(strip.m_hWnd, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
  }
  /// The number of dark pixels in a tab's label as the strip draws it.
  static int InkInTab(CMVTabFrame& strip, const CMVTabFrameItem* item) {
    RECT r{};
    strip.Tabs().GetItemRect(strip.TabIndex(item), &r);
    const QImage image = gdi::RenderWindow(strip.Tabs().m_hWnd);
    int ink = 0;
    for (int y = std::max(0, int(r.top) + 3); y < std::min(image.height(), int(r.bottom) - 2); ++y)
      for (int x = std::max(0, int(r.left) + 4); x < std::min(image.width(), int(r.right) - 4); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++ink;
    return ink;
  }
  /// The first command of a page's toolbar that stands for a study button and is shown.
  static const CommandMapping* ShownMappedCommand(Frame& f, int tab) {
    ParametricStudy::Toolbar* bar = f.TabToolbar(tab);
    if (!bar) return nullptr;
    for (const auto& m : PageCommands(f.Page(tab).ToolbarId()))
      if (m.onToolbar && m.button != kNoButton && bar->IsShown(m.command)) return &m;
    return nullptr;
  }
};

TEST_F(StudyFrameOpsTest, RecalcLayoutFitsTheFrameToItsParentAndItsPagesToThePageArea) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  StudyTabStrip& strip = *frame->TabStrip();
  compare_panel::CCompareTabItem* goals = frame->Compare().Pages().Find(L"Goals");
  ASSERT_NE(goals, nullptr);
  // The host shrinks; nothing inside follows until the layout is redone.
  MoveWindow(host, 0, 0, 640, 420, TRUE);
  const SIZE parent = ClientSize(host);
  ASSERT_NE(ClientSize(frame->Window()).cx, parent.cx);
  frame->RecalcLayout(false);
  EXPECT_EQ(ClientSize(frame->Window()).cx, parent.cx);
  EXPECT_EQ(ClientSize(frame->Window()).cy, parent.cy);
  // The strip fills the frame below the main toolbar it carries; every study page and every
  // compare page takes the page area.
  EXPECT_EQ(ClientSize(strip.m_hWnd).cx, parent.cx);
  const RECT area = PageAreaOnScreen(strip);
  ASSERT_GT(area.right - area.left, 0);
  for (int tab = tabInput; tab <= tabPlots; ++tab) {
    const RECT page = ScreenRect(frame->TabItem(tab).m_hWnd);
    EXPECT_EQ(page.left, area.left) << tab;
    EXPECT_EQ(page.right, area.right) << tab;
    EXPECT_EQ(page.bottom, area.bottom) << tab;
  }
  const RECT compared = ScreenRect(goals->m_hWnd);
  EXPECT_EQ(compared.left, area.left);
  EXPECT_EQ(compared.right, area.right);
  EXPECT_EQ(compared.bottom, area.bottom);
  // The scenario page's toolbar stops short of the run-count selector at the new width.
  ParametricStudy::Toolbar* bar = frame->TabToolbar(tabScenarios);
  ASSERT_NE(bar, nullptr);
  EXPECT_LT(ScreenRect(bar->m_hWnd).right, area.right);
}

TEST_F(StudyFrameOpsTest, TheIdleUpdateBringsThePagesToolbarsToTheirStoredStates) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  const CommandMapping* m = ShownMappedCommand(*frame, tabInput);
  ASSERT_NE(m, nullptr) << "the input page has a button for the controller";
  ParametricStudy::Toolbar& bar = *frame->TabToolbar(tabInput);
  const bool before = bar.IsEnabled(m->command);
  EXPECT_EQ(before, frame->Page(tabInput).IsCommandEnabled(m->command));
  // The state changes in the page's table behind the toolbar's back; the idle update shows it.
  frame->Page(tabInput).SetButtonState(m->button, before ? 0 : 1);
  EXPECT_EQ(bar.IsEnabled(m->command), before);
  EXPECT_TRUE(frame->NeedsIdleUpdate()) << "the compare frame is ready";
  frame->UpdatePagesCommandUI();
  EXPECT_EQ(bar.IsEnabled(m->command), !before);
  frame->Page(tabInput).SetButtonState(m->button, before ? 1 : 0);
  frame->UpdatePagesCommandUI();
  EXPECT_EQ(bar.IsEnabled(m->command), before);
}

TEST_F(StudyFrameOpsTest, TheHostLaysOutAndIdlesTheStudyFrameThroughItsPanelFrame) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  frame.reset();
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  ITabrixCtrl::InitializeData data;
  data.hostObject = boost::dynamic_pointer_cast<IZNQUnknown>(container->kept);
  ASSERT_TRUE(data.hostObject);
  PanelRecord record;
  double fraction = 0;
  boost::shared_ptr<IZNQUnknown> exposed;
  tabrix::PanelBuild build{data, {}, false, record, fraction, exposed};
  BuildStudyTabrixPanel(build);
  ASSERT_EQ(record.frames.size(), 1u);
  auto* panel = dynamic_cast<CStudyTabrixFrame*>(record.frames[0]);
  ASSERT_NE(panel, nullptr);
  auto* outer = new CTabrixFrame(nullptr, record, nullptr, data);
  ASSERT_TRUE(outer->Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 1000, 700},
                            mfc::CWnd::FromHandle(host)));
  outer->LayoutChildren(false);
  ui::test::Pump();
  Frame& hosted = panel->Study();

  // A narrower outer frame: the host's layout reaches the study frame and its strip.
  outer->MoveWindow(0, 0, 420, 600, TRUE);
  outer->LayoutChildren(false);
  EXPECT_EQ(ClientSize(hosted.Window()).cx, ClientSize(panel->m_hWnd).cx);
  EXPECT_EQ(ClientSize(hosted.TabStrip()->m_hWnd).cx, ClientSize(panel->m_hWnd).cx);
  const RECT area = PageAreaOnScreen(*hosted.TabStrip());
  EXPECT_EQ(ScreenRect(hosted.TabItem(tabInput).m_hWnd).right, area.right);

  // The host's idle step runs while the study frame wants it, and updates the shown page's
  // toolbar.
  EXPECT_EQ(panel->WantsIdleUpdate(), hosted.NeedsIdleUpdate());
  const CommandMapping* m = ShownMappedCommand(hosted, tabInput);
  ASSERT_NE(m, nullptr);
  const bool before = hosted.TabToolbar(tabInput)->IsEnabled(m->command);
  hosted.Page(tabInput).SetButtonState(m->button, before ? 0 : 1);
  const int sent = outer->idleUpdatesSent;
  outer->OnIdleTimer();
  EXPECT_EQ(outer->idleUpdatesSent, sent + 1);
  EXPECT_EQ(hosted.TabToolbar(tabInput)->IsEnabled(m->command), !before);

  // The panel's help opens the study topic and counts as handled.
  std::vector<std::string> topics;
  const auto previous = services::SetHelpSystem(
      {[](const std::wstring&) {}, [&](const std::string& topic) { topics.push_back(topic); }});
  EXPECT_TRUE(panel->ShowHelp());
  services::SetHelpSystem(previous);
  EXPECT_EQ(topics, std::vector<std::string>{"hlp_parametric_study"});
  outer->DestroyWindow();
  EXPECT_EQ(study->GetUI(), nullptr);
}

// The panel's OK and Close ask the controller: OK with a study name the controller refuses
// leaves the panel open, with a good name it closes; Close of an
// idle study closes.
TEST_F(StudyFrameOpsTest, OkAndCloseAskTheControllerBeforeThePanelCloses) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  frame.reset();
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  ITabrixCtrl::InitializeData data;
  data.hostObject = boost::dynamic_pointer_cast<IZNQUnknown>(container->kept);
  PanelRecord record;
  double fraction = 0;
  boost::shared_ptr<IZNQUnknown> exposed;
  tabrix::PanelBuild build{data, {}, false, record, fraction, exposed};
  BuildStudyTabrixPanel(build);
  ASSERT_EQ(record.frames.size(), 1u);
  ASSERT_TRUE(record.toolbar);
  auto* outer = new CTabrixFrame(nullptr, record, nullptr, data);
  ASSERT_TRUE(outer->Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 1000, 700},
                            mfc::CWnd::FromHandle(host)));
  outer->LayoutChildren(false);
  ui::test::Pump();
  const auto press = [&](int id) {
    HWND button = record.toolbar->SystemButton(id);
    ASSERT_NE(button, nullptr) << id;
    RECT r{};
    GetClientRect(button, &r);
    tabrix::CurrentTable() = outer;
    ui::test::Input::Click(ui::test::Input::At(button, r.right / 2, r.bottom / 2));
  };
  const auto closed = [] { return tabrix::CurrentTable() == nullptr; };
  // A name with a slash that the study must check: the controller refuses OK.
  study->SetStudyModeNames(znq_shared_array<int>(std::vector<int>{4}),
                           znq_shared_array<CZNQString>(std::vector<CZNQString>{CZNQString(L"Fins sweep")}),
                           CZNQString(), CZNQString(), true, false);
  SetWindowTextW(static_cast<MainToolbar*>(record.toolbar.get())->NameBox(), L"fins/sweep");
  press(5502);
  EXPECT_FALSE(closed()) << "OK of a study the controller calls busy leaves the panel open";
  SetWindowTextW(static_cast<MainToolbar*>(record.toolbar.get())->NameBox(), L"Fins sweep");
  press(5502);
  EXPECT_TRUE(closed()) << "OK with a good name closes the panel";
  // Close of an idle study closes.
  press(5091);
  EXPECT_TRUE(closed());
  outer->DestroyWindow();
}

TEST_F(StudyFrameOpsTest, TheStripsTitlesAreBold) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  StudyTabStrip& strip = *frame->TabStrip();
  HFONT used = reinterpret_cast<HFONT>(strip.Tabs().SendMessage(WM_GETFONT));
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used, strip.TitleFont());
  LOGFONTW bold{}, plain{};
  ASSERT_EQ(GetObjectW(used, sizeof(bold), &bold), static_cast<int>(sizeof(bold)));
  EXPECT_EQ(bold.lfWeight, 700);
  // The system message font's face and size, only heavier.
  mfc::CFont system;
  ASSERT_TRUE(CreateSystemUIFont(system));
  ASSERT_EQ(GetObjectW(system, sizeof(plain), &plain), static_cast<int>(sizeof(plain)));
  EXPECT_EQ(std::wstring(bold.lfFaceName), std::wstring(plain.lfFaceName));
  EXPECT_EQ(bold.lfHeight, plain.lfHeight);
  // The labels are drawn with it: more ink than the same label in the plain font.
  const int boldInk = InkInTab(strip, &frame->TabItem(tabScenarios));
  strip.Tabs().SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(system)), FALSE);
  const int plainInk = InkInTab(strip, &frame->TabItem(tabScenarios));
  strip.Tabs().SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(used), FALSE);
  EXPECT_GT(plainInk, 0);
  EXPECT_GT(boldInk, plainInk);
}

}  // namespace

namespace {

// The 28 operations through which the controller drives the panel, in their fixed slot order.
TEST(StudyUIInterface, OperationsHoldTheirSlots) {
  using I = IZNQParametricStudyUI;
  using tarnwell_test::VirtualSlot;
  const int order[] = {VirtualSlot(&I::EnableTab),         VirtualSlot(&I::SetButtonState),
                       VirtualSlot(&I::SetButtonChecked),  VirtualSlot(&I::IsButtonChecked),
                       VirtualSlot(&I::SelectTab),         VirtualSlot(&I::GetInputFlyout),
                       VirtualSlot(&I::GetOutputFlyout),   VirtualSlot(&I::GetScenarioFlyout),
                       VirtualSlot(&I::GetCriteriaFlyout), VirtualSlot(&I::GetParamList),
                       VirtualSlot(&I::GetGoalList),       VirtualSlot(&I::GetCriteriaList),
                       VirtualSlot(&I::GetScenarioTable),  VirtualSlot(&I::GetMaxRunSelector),
                       VirtualSlot(&I::GetCompareTabs),    VirtualSlot(&I::ShowMessage),
                       VirtualSlot(&I::RunWithHostObject), VirtualSlot(&I::SetStudyType),
                       VirtualSlot(&I::SetStudyTypeState), VirtualSlot(&I::ShowTargetValueDialog),
                       VirtualSlot(&I::SetProgress),       VirtualSlot(&I::SetProgressText),
                       VirtualSlot(&I::SetStudyNames),     VirtualSlot(&I::GetStudyName),
                       VirtualSlot(&I::SetStudyNameReadOnly), VirtualSlot(&I::GetProgressControl),
                       VirtualSlot(&I::UpdateTabs),        VirtualSlot(&I::GetCalibrationFlyout)};
  static_assert(std::size(order) == 28);
  for (int i = 0; i < static_cast<int>(std::size(order)); ++i) EXPECT_EQ(order[i], i) << "operation " << i;
}

}  // namespace
