// The compare frame inside the study panel, over the real study controller and the stand-in
// core: the frame the controller receives, the study's compare parameters following its rows,
// and the feature pages beside the study's own page in the panel host's strip.
#include <gtest/gtest.h>

#include <algorithm>

#include "panel_fixture.h"
#include "panels/compare/compare_host.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/study/study_splitter.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

namespace {

using namespace compare_panel;

// A click in the middle of one of the filter pane's own buttons, as a person clicks it.
void ClickFilterPaneButton(CCompareTabItem& page, int id) {
  ParametricStudy::Flyout::Dialog* dialog = page.FilterDialog();
  ASSERT_NE(dialog, nullptr);
  mfc::CButton* button = dialog->Button(id);
  ASSERT_TRUE(button && button->m_hWnd) << id;
  ASSERT_TRUE(button->IsWindowVisible()) << id;
  RECT r{};
  button->GetClientRect(&r);
  // The study's own windows may lie over the test's window: the page's window comes first.
  ::SetWindowPos(::GetAncestor(button->m_hWnd, GA_ROOT), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  const POINT at = ui::test::Input::At(button->m_hWnd, r.right / 2, r.bottom / 2);
  const HWND hit = ::WindowFromPoint(at);
  ASSERT_EQ(hit, button->m_hWnd) << id;
  ui::test::Input::Click(at);
  ui::test::Pump();
}

// The study's own page in the host's strip.
class StudyOwnPage : public CMVTabFrameItem {
 public:
  StudyOwnPage() : CMVTabFrameItem(L"Scenarios", L"IDB_A_PS_SCENARIO") {}
  bool CreateContent() override { return true; }
  void OnLayout(bool) override {}
  void OnTabSelected() override {}
};
class StudyStrip : public CMVTabFrame {
 public:
  void UpdateContent() override {}
  bool CanCopy() override { return false; }
  bool ShowHelp() override { return false; }
};

std::vector<std::wstring> StripTitles(const CMVTabFrame& strip) {
  std::vector<std::wstring> out;
  for (auto* item : strip.Items()) out.emplace_back(item->Title().GetString());
  return out;
}

using CompareInStudyPanelTest = StudyPanelTest;

TEST_F(CompareInStudyPanelTest, TheControllerGetsTheEmbeddedFrameWithTheStudysSessionAndParameters) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  IZNQParametricStudyCompareTab* tabs = frame->GetCompareTabs();
  ASSERT_NE(tabs, nullptr);
  CCompareConfigurationsFrame& compare = frame->Compare().Frame();
  EXPECT_EQ(compare.GetMode(), 1);
  EXPECT_EQ(tabs->GetFrame(), static_cast<IZNQParametricStudyCompareDefinition*>(&compare));
  ASSERT_TRUE(compare.GetCompareSession());
  EXPECT_EQ(compare.GetCompareSession(), study->GetCompareSession());
  EXPECT_EQ(compare.TabStrip(), (std::vector<std::wstring>{L"Goals", L"Goal Plot 1", L"Export Results 1"}));

  // The loaded rows reached the definition: each parameter with its values in row order, each
  // value with the scenarios that have it.
  const CScenarioTable& table = study->GetScenarioTable();
  ASSERT_EQ(table.GetScenarioCount(), 9);
  const ComparePSDefinition& definition = compare.GetDefinition();
  ASSERT_EQ(static_cast<int>(definition.size()), table.GetParameterCount());
  ASSERT_FALSE(definition.empty());
  for (const auto& parameter : definition) {
    std::size_t scenarios = 0;
    for (const auto& value : parameter.values) scenarios += value.scenarios.size();
    EXPECT_EQ(scenarios, 9u) << platform::ToUtf8(parameter.displayName);
  }
  EXPECT_EQ(definition, study->BuildCompareProjectsTree());

  // A row removed from the study leaves the definition at once.
  const std::wstring gone = table.GetScenario(0)->GetId().str();
  study->GetScenarioTable().RemoveScenario(0, false);
  for (const auto& parameter : compare.GetDefinition())
    for (const auto& value : parameter.values)
      EXPECT_EQ(std::count(value.scenarios.begin(), value.scenarios.end(), gone), 0);
  EXPECT_EQ(compare.GetDefinition(), study->BuildCompareProjectsTree());

  // The controller lets go of the panel before its compare frame goes.
  frame.reset();
  EXPECT_EQ(study->GetUI(), nullptr);
  study->GetScenarioTable().RemoveScenario(0, false);
}

TEST_F(CompareInStudyPanelTest, FeaturePagesFollowTheStudysPageInTheHostsStripAndLeaveWithIt) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  mfc::CWnd window;
  window.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 800, 500, nullptr, nullptr);
  auto* strip = new StudyStrip;
  ASSERT_TRUE(strip->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 500}, &window,
                            nullptr, 0, nullptr));
  ASSERT_TRUE(strip->CreateTabCtrl());
  StudyOwnPage own;
  strip->AddTab(&own);
  strip->ActivateTab(&own);

  frame->SetCompareStrip(strip);
  CCompareConfigurationsFrame& compare = frame->Compare().Frame();
  std::vector<std::wstring> expected{L"Scenarios"};
  for (const auto& name : compare.TabStrip()) expected.push_back(name);
  EXPECT_EQ(StripTitles(*strip), expected);
  EXPECT_EQ(strip->Tabs().TabCount(), static_cast<int>(expected.size()));
  CCompareTabItems& pages = frame->Compare().Pages();
  for (auto* page : pages.Items()) EXPECT_FALSE(page->IsWindowVisible()) << "the study's page stays current";
  for (const auto& name : compare.TabStrip()) EXPECT_FALSE(compare.FindTab(name)->IsActive());

  // The goals page, chosen in the strip, is the compare frame's active tab and shows each
  // scenario's goal values; a study page chosen afterwards makes no compare tab active.
  CCompareTabItem* goals = pages.Find(L"Goals");
  ASSERT_NE(goals, nullptr);
  strip->Tabs().SelectTab(strip->TabIndex(goals));
  strip->OnLayout(true);  // the strip's page area over the panel, as its frame lays it out
  EXPECT_TRUE(goals->IsWindowVisible());
  EXPECT_TRUE(compare.FindTab(L"Goals")->IsActive());
  ASSERT_EQ(goals->Grids().size(), 1u);
  const auto table = compare.FindTab(L"Goals")->Table();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->columns.size(), 9u);
  EXPECT_EQ(goals->Grids()[0].grid->GetCols(), 10);

  // The page's flyout splitter holds the parameter filter, out of the layout until opened.
  ParametricStudy::Splitter* splitter = goals->FilterSplitter();
  ASSERT_NE(splitter, nullptr);
  EXPECT_FALSE(splitter->IsRightPaneShown());
  const auto goalsTab = compare.FindTab(L"Goals");
  goalsTab->ToggleFilter();
  goals->Fill();
  ASSERT_TRUE(splitter->IsRightPaneShown());
  auto& filter = *goals->FilterGrid().grid;
  const auto& rows = goalsTab->GetParamsFilter()->rows();
  ASSERT_EQ(filter.GetRows(), static_cast<int>(rows.size())) << "no header row";
  EXPECT_EQ(filter.GetFixedRows(), 0);
  ASSERT_EQ(rows.size(), 8u) << "two parameters of three values each";
  RECT view{}, pane{};
  GetWindowRect(goals->Grids()[0].grid->GetHwnd(), &view);
  GetWindowRect(filter.GetHwnd(), &pane);
  EXPECT_LE(view.right, pane.left) << "the view makes room for the filter";
  // Unticking one value of the first parameter hides the three scenarios that have it.
  int value = -1;
  for (std::size_t r = 0; r < rows.size() && value < 0; ++r)
    if (rows[r].parameter == 0) value = static_cast<int>(r);
  ASSERT_GE(value, 0);
  RECT cell{};
  ASSERT_TRUE(filter.GetCellRect(value, 1, cell));
  const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  SendMessageW(filter.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(filter.GetHwnd(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(rows[static_cast<std::size_t>(value)].state, kUnchecked);
  ASSERT_TRUE(goalsTab->Table());
  EXPECT_EQ(goalsTab->Table()->columns.size(), 6u);
  EXPECT_EQ(goals->Grids()[0].grid->GetCols(), 7);
  // Rows that change together refill the current compare tab once, after the changes.
  const int fills = goalsTab->FillCount();
  for (int row = 0; row < 5; ++row) study->GetScenarioTable().UpdateScenarioRow(row);
  EXPECT_TRUE(frame->Compare().RefreshPending());
  EXPECT_EQ(goalsTab->FillCount(), fills);
  platform::runtime::Executor::Main().run_pending();
  EXPECT_FALSE(frame->Compare().RefreshPending());
  EXPECT_EQ(goalsTab->FillCount(), fills + 1);
  // The pane's own buttons sit in it, OK right of Cancel, the filter's grid above them.
  ParametricStudy::Flyout::Dialog* dialog = goals->FilterDialog();
  ASSERT_NE(dialog, nullptr);
  RECT ok{}, cancel{}, paneRect{};
  ASSERT_TRUE(dialog->Button(1) && dialog->Button(2));
  dialog->Button(1)->GetWindowRect(&ok);
  dialog->Button(2)->GetWindowRect(&cancel);
  dialog->GetWindowRect(&paneRect);
  EXPECT_LT(ok.left, cancel.left);
  EXPECT_GE(ok.top, pane.bottom) << "the grid leaves room for the buttons";
  EXPECT_LE(ok.right, paneRect.right);
  EXPECT_FALSE(dialog->IsCheckBoxChecked()) << "copying to every feature starts off";
  // Cancel gives the scenarios back and closes the pane.
  ASSERT_NO_FATAL_FAILURE(ClickFilterPaneButton(*goals, 2));
  EXPECT_FALSE(goalsTab->IsFilterOpen());
  EXPECT_FALSE(splitter->IsRightPaneShown());
  EXPECT_EQ(goalsTab->Table()->columns.size(), 9u);
  EXPECT_EQ(goals->Grids()[0].grid->GetCols(), 10);
  // Opened again from the page's button (offered again once the pane closed), the same
  // change kept by OK stays after the pane closes.
  CTabToolBar* bar = goals->Toolbar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdFilterPane));
  goals->RunCommand(kCmdFilterPane);
  ASSERT_TRUE(splitter->IsRightPaneShown());
  EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdFilterPane)) << "the pane closes by its own buttons";
  SendMessageW(filter.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(filter.GetHwnd(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(goalsTab->Table()->columns.size(), 6u);
  ASSERT_NO_FATAL_FAILURE(ClickFilterPaneButton(*goals, 1));
  EXPECT_FALSE(goalsTab->IsFilterOpen());
  EXPECT_FALSE(splitter->IsRightPaneShown());
  EXPECT_EQ(goalsTab->Table()->columns.size(), 6u);
  EXPECT_EQ(goals->Grids()[0].grid->GetCols(), 7);
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdFilterPane));

  frame->ClickTab(tabInput);
  EXPECT_FALSE(compare.FindTab(L"Goals")->IsActive());

  // A feature taken out of the comparison loses its page when the study's tabs are renewed.
  auto session = compare.GetCompareSession();
  for (const auto& f : session->GetFeatures(12)) f->SetIncluded(false);
  frame->UpdateTabs(false, true);
  EXPECT_EQ(pages.Find(L"Goal Plot 1"), nullptr);
  EXPECT_EQ(StripTitles(*strip), (std::vector<std::wstring>{L"Scenarios", L"Goals", L"Export Results 1"}));
  for (const auto& f : session->GetFeatures(12)) f->SetIncluded(true);
  frame->UpdateTabs(false, true);
  EXPECT_EQ(StripTitles(*strip), (std::vector<std::wstring>{L"Scenarios", L"Goals", L"Export Results 1", L"Goal Plot 1"}));

  // Taken out of the strip, then back; and gone with the panel, the strip keeping its own page.
  frame->SetCompareStrip(nullptr);
  EXPECT_EQ(StripTitles(*strip), (std::vector<std::wstring>{L"Scenarios"}));
  EXPECT_EQ(strip->Tabs().TabCount(), 1);
  frame->SetCompareStrip(strip);
  EXPECT_EQ(strip->Tabs().TabCount(), 4);
  frame.reset();
  EXPECT_EQ(StripTitles(*strip), (std::vector<std::wstring>{L"Scenarios"}));
  EXPECT_EQ(strip->Tabs().TabCount(), 1);
  window.DestroyWindow();
}

}  // namespace
