// The study frame's tab strip over the real controller: the pages as tabs with their titles, a
// mouse click on a tab reaching the controller, disabled tabs refusing clicks, the compare pages
// after the study's in the same strip, the progress strip, and the frame hosted in the panel
// host's outer frame with the panel record's toolbar and the bottom bar.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "panels/compare/compare_host.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/study/panel_strings.h"
#include "panels/study/tabrix_entry.h"
#include "panels/study/tests/panel_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/host/progress_strip.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

using namespace ParametricStudy;

namespace {

class StudyTabStripTest : public StudyPanelTest {
 protected:
  /// A mouse click in the tab of an item: in its middle, or `dx` to the right of it.
  static void ClickTabOf(CMVTabFrame& strip, const CMVTabFrameItem* item, int dx = 0) {
    const int index = strip.TabIndex(item);
    ASSERT_GE(index, 0) << "the item has a tab";
    RECT r{};
    ASSERT_TRUE(strip.Tabs().GetItemRect(index, &r));
    ui::test::Input::Click(ui::test::Input::At(strip.Tabs().m_hWnd, (r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2));
    ui::test::Pump();
  }
  /// The study pages' types in the strip, left to right (compare pages left out).
  static std::vector<int> StudyTypesInStrip(const StudyTabStrip& strip) {
    std::vector<int> out;
    for (auto* item : strip.Items())
      if (auto* page = dynamic_cast<StudyTabItem*>(item); page && page->HasTab()) out.push_back(page->Type());
    return out;
  }
  /// The darkest grey level inside the tab of an item (away from its edges), as the strip draws
  /// it: the label's ink, which smoothing only lightens.
  static int DarkestInLabel(CMVTabFrame& strip, const CMVTabFrameItem* item) {
    RECT r{};
    strip.Tabs().GetItemRect(strip.TabIndex(item), &r);
    const QImage image = gdi::RenderWindow(strip.Tabs().m_hWnd);
    int darkest = 255;
    for (int y = std::max(0, int(r.top) + 3); y < std::min(image.height(), int(r.bottom) - 2); ++y)
      for (int x = std::max(0, int(r.left) + 4); x < std::min(image.width(), int(r.right) - 4); ++x)
        darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
  }
  static std::vector<std::wstring> Titles(const CMVTabFrame& strip) {
    std::vector<std::wstring> out;
    for (auto* item : strip.Items()) out.emplace_back(item->Title().GetString());
    return out;
  }
};

TEST_F(StudyTabStripTest, TheStripHoldsThePagesOfEveryStudyTypeWithTheirTitles) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  StudyTabStrip* strip = frame->TabStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(strip->Tabs().m_hWnd);
  EXPECT_TRUE(strip->Tabs().IsStripVisible());
  const int titles[] = {6292, 6407, 6293, 6456, 6496, 5807};
  for (int tab = tabInput; tab <= tabPlots; ++tab) {
    EXPECT_EQ(std::wstring(frame->TabItem(tab).Title().GetString()), PanelText(titles[tab])) << tab;
    EXPECT_EQ(frame->TabItem(tab).Type(), tab);
  }
  for (int mode : {1, 2, 3, 4, 5, 6, 0, 4, 1, 5, 3}) {
    frame->Handler()->SetStudyMode(static_cast<VaristadMode>(mode));
    EXPECT_EQ(StudyTypesInStrip(*strip), frame->Strip()) << "type " << mode;
    // The kit holds exactly the strip's items: the study's pages, then the compare pages.
    EXPECT_EQ(strip->Tabs().TabCount(), static_cast<int>(strip->Items().size())) << "type " << mode;
    const int shown = frame->SelectedTab();
    ASSERT_GE(shown, 0);
    EXPECT_EQ(strip->Tabs().GetCurSel(), strip->TabIndex(&frame->TabItem(shown))) << "type " << mode;
    EXPECT_TRUE(IsWindowVisible(frame->TabItem(shown).m_hWnd));
  }
}

TEST_F(StudyTabStripTest, AClickOnATabSelectsItsPageAndTellsTheControllerWhileSelectTabDoesNot) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  StudyTabStrip& strip = *frame->TabStrip();
  ASSERT_EQ(frame->SelectedTab(), tabInput);
  ASSERT_EQ(study->GetCurrentTab(), tabInput);

  ClickTabOf(strip, &frame->TabItem(tabOutput));
  EXPECT_EQ(frame->SelectedTab(), tabOutput);
  EXPECT_EQ(study->GetCurrentTab(), tabOutput) << "the click reached the controller";
  EXPECT_EQ(strip.Tabs().GetCurSel(), strip.TabIndex(&frame->TabItem(tabOutput)));
  EXPECT_TRUE(IsWindowVisible(frame->TabItem(tabOutput).m_hWnd));
  EXPECT_FALSE(IsWindowVisible(frame->TabItem(tabInput).m_hWnd));

  // The controller's own choice shows the page and redraws the strip, without a word back.
  EXPECT_EQ(frame->SelectTab(tabScenarios), 0);
  EXPECT_EQ(frame->SelectedTab(), tabScenarios);
  EXPECT_EQ(strip.Tabs().GetCurSel(), strip.TabIndex(&frame->TabItem(tabScenarios)));
  EXPECT_TRUE(IsWindowVisible(frame->TabItem(tabScenarios).m_hWnd));
  EXPECT_EQ(study->GetCurrentTab(), tabOutput);
  EXPECT_EQ(frame->SelectTab(9), 11);

  // The page chosen by ClickTab goes the strip's way too.
  frame->ClickTab(tabInput);
  EXPECT_EQ(strip.Tabs().GetCurSel(), strip.TabIndex(&frame->TabItem(tabInput)));
  EXPECT_EQ(study->GetCurrentTab(), tabInput);
}

TEST_F(StudyTabStripTest, ADisabledTabIsDrawnDisabledAndRefusesTheClick) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  StudyTabStrip& strip = *frame->TabStrip();
  StudyTabItem& scenarios = frame->TabItem(tabScenarios);
  // Enabled labels are drawn in the text colour, a disabled one in the grey text colour.
  const int grey = GetRValue(GetSysColor(COLOR_GRAYTEXT)), ink = GetRValue(GetSysColor(COLOR_BTNTEXT));
  ASSERT_GT(grey, ink + 40);
  EXPECT_LT(DarkestInLabel(strip, &scenarios), grey - 20);
  ASSERT_EQ(frame->EnableTab(tabScenarios, false), 0);
  EXPECT_GE(DarkestInLabel(strip, &scenarios), grey - 5);
  EXPECT_LT(DarkestInLabel(strip, &frame->TabItem(tabOutput)), grey - 20);
  EXPECT_FALSE(strip.Tabs().IsTabEnabled(strip.TabIndex(&scenarios)));
  EXPECT_FALSE(IsWindowEnabled(scenarios.m_hWnd));
  EXPECT_GE(strip.TabIndex(&scenarios), 0) << "the tab stays in the strip";

  ClickTabOf(strip, &scenarios);
  EXPECT_EQ(frame->SelectedTab(), tabInput);
  EXPECT_EQ(study->GetCurrentTab(), tabInput);
  EXPECT_EQ(strip.Tabs().GetCurSel(), strip.TabIndex(&frame->TabItem(tabInput)));
  EXPECT_FALSE(IsWindowVisible(scenarios.m_hWnd));
  frame->SelectTab(tabScenarios);
  EXPECT_EQ(frame->SelectedTab(), tabInput) << "nor can the controller select it";

  ASSERT_EQ(frame->EnableTab(tabScenarios, true), 0);
  EXPECT_TRUE(strip.Tabs().IsTabEnabled(strip.TabIndex(&scenarios)));
  EXPECT_LT(DarkestInLabel(strip, &scenarios), grey - 20);
  // Away from the first click, which a second one at the same place would make a double click.
  ClickTabOf(strip, &scenarios, 10);
  EXPECT_EQ(frame->SelectedTab(), tabScenarios);
  EXPECT_EQ(study->GetCurrentTab(), tabScenarios);
  EXPECT_TRUE(IsWindowVisible(scenarios.m_hWnd));
}

TEST_F(StudyTabStripTest, TheComparePagesFollowTheStudysPagesInTheSameStrip) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  StudyTabStrip& strip = *frame->TabStrip();
  compare_panel::CCompareConfigurationsFrame& compare = frame->Compare().Frame();
  ASSERT_EQ(frame->Compare().Strip(), &strip);
  ASSERT_FALSE(compare.TabStrip().empty());
  std::vector<std::wstring> expected;
  for (int tab : frame->Strip()) expected.emplace_back(frame->TabItem(tab).Title().GetString());
  for (const auto& name : compare.TabStrip()) expected.push_back(name);
  EXPECT_EQ(Titles(strip), expected);
  EXPECT_EQ(strip.Tabs().TabCount(), static_cast<int>(expected.size()));

  // A click on the goals page makes it the compare frame's active tab; no study page is shown.
  compare_panel::CCompareTabItem* goals = frame->Compare().Pages().Find(L"Goals");
  ASSERT_NE(goals, nullptr);
  ClickTabOf(strip, goals);
  EXPECT_TRUE(compare.FindTab(L"Goals")->IsActive());
  EXPECT_TRUE(goals->IsWindowVisible());
  EXPECT_EQ(frame->SelectedTab(), -1);
  for (int tab : frame->Strip()) EXPECT_FALSE(IsWindowVisible(frame->TabItem(tab).m_hWnd)) << tab;
  // The compare pages' windows are the panel's.
  EXPECT_TRUE(frame->IsOwnWindow(goals->m_hWnd));
  ASSERT_FALSE(goals->Grids().empty());
  EXPECT_TRUE(frame->IsOwnWindow(goals->Grids()[0].grid->GetHwnd()));

  // The study's pages change and stay before the compare pages; the input page is back by a
  // click, the goals tab no longer active.
  frame->Handler()->SetStudyMode(modeGoalOptimization);
  expected.clear();
  for (int tab : frame->Strip()) expected.emplace_back(frame->TabItem(tab).Title().GetString());
  for (const auto& name : compare.TabStrip()) expected.push_back(name);
  EXPECT_EQ(Titles(strip), expected);
  ClickTabOf(strip, &frame->TabItem(tabInput));
  EXPECT_EQ(frame->SelectedTab(), tabInput);
  EXPECT_FALSE(compare.FindTab(L"Goals")->IsActive());
  EXPECT_FALSE(goals->IsWindowVisible());

  // The panel goes with its strip; the compare pages leave it first.
  frame.reset();
  EXPECT_EQ(study->GetUI(), nullptr);
}

TEST_F(StudyTabStripTest, TheProgressStripShowsWhatTheControllerSets) {
  // Before the client area there is no strip to show on.
  {
    Frame lone(nullptr);
    boost::shared_ptr<IZNQProgressControl> none;
    EXPECT_FALSE(lone.GetProgressControl(none));
    EXPECT_EQ(lone.SetProgress(0.5, 2), 3);
    EXPECT_EQ(lone.SetProgressText(L"x"), 3);
  }
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  boost::shared_ptr<IZNQProgressControl> progress;
  ASSERT_TRUE(frame->GetProgressControl(progress));
  EXPECT_EQ(frame->SetProgress(1.0 / 3.0, 9), 0);
  EXPECT_EQ(frame->SetProgressText(L"Solving 3 of 9"), 0);
  const host::ProgressState state = host::ReadProgress(*progress);
  EXPECT_NEAR(state.fraction, 1.0 / 3.0, 1e-9);
  EXPECT_EQ(state.text, L"Solving 3 of 9");
  // Without a host's bottom bar it sits at the frame's bottom, below the pages.
  HWND window = host::ProgressWindow(*progress);
  ASSERT_TRUE(window);
  EXPECT_EQ(GetParent(window), frame->Window());
  EXPECT_TRUE(IsWindowVisible(window));
  RECT bar{}, pages{}, client{};
  GetWindowRect(window, &bar);
  GetWindowRect(frame->TabStrip()->m_hWnd, &pages);
  GetClientRect(frame->Window(), &client);
  EXPECT_GE(bar.top, pages.bottom);
  EXPECT_GT(bar.bottom, bar.top);
  POINT corner{client.right, client.bottom};
  ClientToScreen(frame->Window(), &corner);
  EXPECT_EQ(bar.bottom, corner.y);
}

TEST_F(StudyTabStripTest, TheHostedFrameDrivesTheRecordsToolbarAndShowsProgressInTheBottomBar) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  // The panel host opens the study instead of the standalone frame.
  frame.reset();
  ASSERT_EQ(study->GetUI(), nullptr);
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  ITabrixCtrl::InitializeData data;
  data.hostObject = boost::dynamic_pointer_cast<IZNQUnknown>(container->kept);
  ASSERT_TRUE(data.hostObject);
  const auto services = host::MakeScriptedServices();
  data.viewService = services.view_service;
  PanelRecord record;
  double fraction = 0;
  boost::shared_ptr<IZNQUnknown> exposed;
  tabrix::PanelBuild build{data, {}, false, record, fraction, exposed};
  BuildStudyTabrixPanel(build);
  ASSERT_EQ(record.frames.size(), 1u);
  auto toolbar = boost::dynamic_pointer_cast<MainToolbar>(record.toolbar);
  ASSERT_TRUE(toolbar) << "the record holds the study's main toolbar";
  auto* panel = dynamic_cast<CStudyTabrixFrame*>(record.frames[0]);
  ASSERT_NE(panel, nullptr);

  auto* outer = new CTabrixFrame(nullptr, record, nullptr, data);
  ASSERT_TRUE(outer->Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 1000, 700},
                            mfc::CWnd::FromHandle(host)));
  outer->LayoutChildren(false);
  ui::test::Pump();
  Frame& hosted = panel->Study();
  ASSERT_EQ(study->GetUI(), static_cast<IZNQParametricStudyUI*>(&hosted));
  // The frame drives the record's toolbar, whose window the outer frame made; it made none of
  // its own.
  EXPECT_EQ(&hosted.MainBar(), toolbar.get());
  ASSERT_TRUE(toolbar->m_hWnd);
  EXPECT_EQ(GetParent(toolbar->m_hWnd), outer->m_hWnd);
  EXPECT_EQ(toolbar->StudyType(), modeDesignOfExperiments) << "the controller's study type reached it";
  EXPECT_EQ(hosted.Plots().ViewService(), data.viewService) << "picked points go to the host's view";
  EXPECT_EQ(hosted.Compare().Frame().GetViewService(), data.viewService)
      << "the compare goals tab asks the host's view about the goal history";
  ASSERT_TRUE(hosted.Compare().Frame().propertyPages);
  EXPECT_FALSE(hosted.Compare().Frame().propertyPages()) << "a host without property pages";
  services.view_service->property_pages = services.property_pages;
  EXPECT_EQ(hosted.Compare().Frame().propertyPages(), services.property_pages)
      << "the scenes' pages come from the host's view";
  EXPECT_EQ(hosted.SetStudyType(modeWhatIf), 0);
  EXPECT_EQ(toolbar->StudyType(), modeWhatIf);
  // The host's view knows the study panel (code 61) is open.
  EXPECT_EQ(std::count(services.view_service->panel_codes.begin(), services.view_service->panel_codes.end(), 61), 1);

  // The progress strip is the outer frame's bottom bar, along its bottom edge.
  boost::shared_ptr<IZNQProgressControl> progress;
  ASSERT_TRUE(hosted.GetProgressControl(progress));
  HWND bar = host::ProgressWindow(*progress);
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetParent(bar), outer->m_hWnd);
  RECT placed{}, client{};
  GetWindowRect(bar, &placed);
  GetClientRect(outer->m_hWnd, &client);
  POINT corner{client.right, client.bottom};
  ClientToScreen(outer->m_hWnd, &corner);
  EXPECT_EQ(placed.bottom, corner.y);
  EXPECT_GT(placed.bottom, placed.top);
  EXPECT_EQ(hosted.SetProgressText(L"Solving"), 0);
  EXPECT_EQ(host::ReadProgress(*progress).text, L"Solving");

  // The windows the study claims are the panel's; its grids are not claimed.
  ASSERT_NE(hosted.TabToolbar(tabScenarios), nullptr);
  EXPECT_TRUE(panel->OwnsWindow(hosted.TabToolbar(tabScenarios)->m_hWnd));
  EXPECT_FALSE(panel->OwnsWindow(hosted.Table().Grid()->GetHwnd()));
  EXPECT_FALSE(panel->OwnsWindow(nullptr));

  // A click on the hosted strip reaches the controller.
  ClickTabOf(*hosted.TabStrip(), &hosted.TabItem(tabScenarios));
  EXPECT_EQ(study->GetCurrentTab(), tabScenarios);

  // Closing the outer frame lets go of the study and tells the host's view the panel closed.
  outer->DestroyWindow();
  EXPECT_EQ(study->GetUI(), nullptr);
  EXPECT_EQ(std::count(services.view_service->panel_codes.begin(), services.view_service->panel_codes.end(), 61), 0);
}

}  // namespace
