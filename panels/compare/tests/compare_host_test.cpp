// The compare panel in the panel host, opened by the host fakes with a host object that answers
// the core's compare session of two calculated heatsink configurations: the factory entry, the
// pages of the tab strip and their grids, the toolbar's command states and closing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "panels/compare/compare_host.h"
#include "panels/compare/heatsink_sample.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_module.h"
#include "platform/base/text.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/uitest.h"
#include "standin/comparer.h"

namespace {

using namespace compare_panel;
namespace fs = std::filesystem;

// A command's user interface as the toolbar would update it.
class RecordingCmdUI : public mfc::CCmdUI {
 public:
  explicit RecordingCmdUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int check) override { checked = check; }
  bool enabled = false;
  int checked = -1;
};

class CompareHostTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/compare-host-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::string error;
    projects = WriteHeatsinkConfigurations(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json",
                                           folder, error);
    ASSERT_EQ(projects.size(), 2u) << error;
    comparer = std::make_shared<standin::StandinComparer>(
        [root = folder.string()](const fs::path& p) { return p.string().rfind(root, 0) == 0; });
    // The host has chosen the configurations; the panel shows its session as it is.
    MakeHostCompareSession(comparer)->SetProjects(projects);
    bool fresh = true;
    auto core = comparer->CreateSession(fresh);
    services = host::MakeScriptedServices();
    services.host_object->Answer<znq_compare::IZNQCompareSession>(
        boost::shared_ptr<znq_compare::IZNQCompareSession>(core.get(), [core](auto*) {}));
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterCompareTabrixEntry();
  }
  void TearDown() override {
    UnregisterCompareTabrixEntry();
    boost::shared_ptr<host::IZNQModelViewControlSite> site;
    if (container && container->FindSite(site, L"compare") == znq_result::ok && site)
      container->CloseSite(site->GetSiteWindow());
    container.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
    ui::test::Desktop::TearDown();
  }

  CTabrixCtrl* Open() {
    ITabrixCtrl::InitializeData data;
    data.hostObject = services.host_object;
    boost::shared_ptr<IZNQUnknown> exposed;
    Tabrix::CreateTabrix(u"compare", u"bmp", container, data, exposed);
    return dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"compare", container).get());
  }
  static CCompareTabrixFrame* Panel(CTabrixCtrl* control) {
    return control && control->Frame() ? dynamic_cast<CCompareTabrixFrame*>(control->Frame()->Stack()->GetPanel(0))
                                       : nullptr;
  }
  static std::vector<std::wstring> Titles(CCompareTabrixFrame& panel) {
    std::vector<std::wstring> out;
    for (auto* item : panel.Items())
      if (item->HasTab()) out.emplace_back(item->Title().GetString());
    return out;
  }
  static RecordingCmdUI State(CTabrixCtrl* control, int id) {
    RecordingCmdUI ui(static_cast<UINT>(id));
    control->Frame()->OnCmdMsg(static_cast<UINT>(id), mfc::CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui;
  }

  fs::path folder;
  std::vector<CompareProject> projects;
  std::shared_ptr<standin::StandinComparer> comparer;
  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
};

TEST_F(CompareHostTest, TheHostObjectOpensTheComparePanelWithItsPagesAndGrids) {
  CTabrixCtrl* control = Open();
  ASSERT_NE(control, nullptr);
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr) << "the compare entry builds the compare frame";
  EXPECT_NE(dynamic_cast<CCompareToolBar*>(control->Frame()->GetPanels().toolbar.get()), nullptr);
  CCompareConfigurationsFrame& compare = panel->Compare();
  ASSERT_FALSE(compare.TabStrip().empty());
  // The strip: the definition page, then the feature tabs in the frame's order.
  std::vector<std::wstring> expected{L"Definition"};
  for (const auto& name : compare.TabStrip()) expected.push_back(name);
  EXPECT_EQ(Titles(*panel), expected);
  EXPECT_EQ(panel->Tabs().TabCount(), static_cast<int>(expected.size()));
  // The definition page lists the features with their check boxes.
  CCompareTabItem* definition = panel->Pages().Find(L"");
  ASSERT_NE(definition, nullptr);
  ASSERT_EQ(definition->Grids().size(), 2u);
  auto& list = *definition->Grids()[0].grid;
  const auto& rows = compare.FeatureList().rows();
  ASSERT_EQ(list.GetRows(), static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(std::wstring(list.GetText(static_cast<int>(r) + 1, 0).c_str()), rows[r].text);
    EXPECT_EQ(list.GetCellCheckState(static_cast<int>(r) + 1, 1), rows[r].state);
  }
  // The current tab's page shows its table, the configurations side by side, and only it shows.
  const auto current = compare.GetCurrentTab();
  ASSERT_TRUE(current);
  ASSERT_TRUE(current->Table());
  CCompareTabItem* page = panel->Pages().Find(current->GetName());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsWindowVisible());
  EXPECT_FALSE(definition->IsWindowVisible());
  auto& table = *page->Grids()[0].grid;
  const auto& data = *current->Table();
  ASSERT_EQ(table.GetRows(), static_cast<int>(data.rows.size()) + 1);
  ASSERT_EQ(table.GetCols(), static_cast<int>(data.columns.size()) + 1);
  ASSERT_FALSE(data.rows.empty());
  for (std::size_t c = 0; c < data.columns.size(); ++c) {
    EXPECT_EQ(std::wstring(table.GetText(0, static_cast<int>(c) + 1).c_str()), data.columns[c]);
    EXPECT_EQ(std::wstring(table.GetText(1, static_cast<int>(c) + 1).c_str()), data.rows[0].cells[c]);
  }
}

TEST_F(CompareHostTest, WithoutTheRegistrationTheEntryOpensItsEmptyStandIn) {
  UnregisterCompareTabrixEntry();
  CTabrixCtrl* control = Open();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Panel(control), nullptr);
  auto* empty = dynamic_cast<CEmptyPanelFrame*>(control->Frame()->Stack()->GetPanel(0));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Title(), L"Compare configurations");
}

TEST_F(CompareHostTest, SelectingATabShowsItsPageAndMakesItCurrent) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  const auto& strip = panel->Compare().TabStrip();
  ASSERT_GE(strip.size(), 2u);
  const std::wstring other = panel->Compare().GetCurrentTab()->GetName() == strip[0] ? strip[1] : strip[0];
  CCompareTabItem* page = panel->Pages().Find(other);
  ASSERT_NE(page, nullptr);
  panel->Tabs().SelectTab(panel->TabIndex(page));
  EXPECT_EQ(panel->Compare().GetCurrentTab()->GetName(), other);
  EXPECT_TRUE(page->IsWindowVisible());
  for (auto* item : panel->Pages().Items()) {
    if (item == page) continue;
    EXPECT_FALSE(item->IsWindowVisible()) << platform::ToUtf8(item->Name());
  }
}

TEST_F(CompareHostTest, TheToolbarCommandsFollowTheFrameAndUncheckingAllEmptiesTheStrip) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  struct Expect {
    int id;
    bool enabled;
    int checked;
  };
  for (const Expect& e : {Expect{kCmdCompare, true, 0}, Expect{kCmdStop, false, 0}, Expect{kCmdSort, true, 0},
                          Expect{kCmdExpandAll, true, 0}, Expect{kCmdInteractiveUpdate, true, 0}}) {
    const auto ui = State(control, e.id);
    EXPECT_EQ(ui.enabled, e.enabled) << e.id;
    EXPECT_EQ(ui.checked, e.checked) << e.id;
  }
  // The idle update gives the buttons these states.
  tabrix::CurrentTable() = control->Frame();
  ui::test::Advance(600);
  HWND bar = control->Frame()->GetPanels().toolbar->m_hWnd;
  EXPECT_NE(SendMessageW(bar, TB_ISBUTTONENABLED, kCmdCompare, 0), 0);
  EXPECT_EQ(SendMessageW(bar, TB_ISBUTTONENABLED, kCmdStop, 0), 0);
  EXPECT_EQ(SendMessageW(bar, TB_ISBUTTONCHECKED, kCmdSort, 0), 0);
  // The sort option, through the outer frame's routing, checks its button.
  control->Frame()->OnCmdMsg(kCmdSort, mfc::CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(panel->Compare().sorted);
  EXPECT_EQ(State(control, kCmdSort).checked, 1);
  ui::test::Advance(600);
  EXPECT_NE(SendMessageW(bar, TB_ISBUTTONCHECKED, kCmdSort, 0), 0);
  // Unchecking the goals row and the all-features row leaves nothing to compare: only the
  // definition page stays and the compare button goes grey.
  const auto& rows = panel->Compare().FeatureList().rows();
  int all = -1, goals = -1;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].kind == CompareListRow::Kind::kAll) all = static_cast<int>(r);
    if (rows[r].kind == CompareListRow::Kind::kGoals) goals = static_cast<int>(r);
  }
  ASSERT_GE(all, 0);
  ASSERT_GE(goals, 0);
  panel->Compare().OnFeatureListCheck(goals, kUnchecked);
  panel->Compare().OnFeatureListCheck(all, kTriUnchecked);
  panel->UpdateContent();
  EXPECT_EQ(Titles(*panel), std::vector<std::wstring>{L"Definition"});
  EXPECT_FALSE(State(control, kCmdCompare).enabled);
  ui::test::Advance(600);
  EXPECT_EQ(SendMessageW(bar, TB_ISBUTTONENABLED, kCmdCompare, 0), 0);
  tabrix::CurrentTable() = nullptr;
  auto& list = *panel->Pages().Find(L"")->Grids()[0].grid;
  EXPECT_EQ(list.GetCellCheckState(all + 1, 1), kTriUnchecked);
}

// A click on the goals row's check box in the definition page takes the goals out of the
// comparison: its page leaves the strip; a second click brings it back.
TEST_F(CompareHostTest, ClickingAFeatureCheckBoxInTheDefinitionPageUpdatesTheStrip) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  const auto& rows = panel->Compare().FeatureList().rows();
  int goals = -1;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (rows[r].kind == CompareListRow::Kind::kGoals) goals = static_cast<int>(r);
  ASSERT_GE(goals, 0);
  const std::wstring goalsTab = rows[static_cast<std::size_t>(goals)].feature;
  ASSERT_NE(panel->Pages().Find(goalsTab), nullptr);
  CCompareTabItem* definition = panel->Pages().Find(L"");
  panel->Tabs().SelectTab(panel->TabIndex(definition));
  ASSERT_TRUE(definition->IsWindowVisible());
  auto& list = *definition->Grids()[0].grid;
  const auto click = [&] {
    RECT cell{};
    ASSERT_TRUE(list.GetCellRect(goals + 1, 1, cell));
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    SendMessageW(list.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list.GetHwnd(), WM_LBUTTONUP, 0, at);
  };
  click();
  EXPECT_EQ(rows[static_cast<std::size_t>(goals)].state, kUnchecked);
  EXPECT_EQ(panel->Pages().Find(goalsTab), nullptr) << "the goals page left the strip";
  EXPECT_EQ(panel->Compare().FindTab(goalsTab), nullptr);
  click();
  EXPECT_EQ(rows[static_cast<std::size_t>(goals)].state, kChecked);
  EXPECT_NE(panel->Pages().Find(goalsTab), nullptr);
  // A click on the text column edits nothing.
  RECT text{};
  ASSERT_TRUE(list.GetCellRect(goals + 1, 0, text));
  SendMessageW(list.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(text.left + 2, text.top + 2));
  SendMessageW(list.GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(text.left + 2, text.top + 2));
  EXPECT_EQ(std::wstring(list.GetText(goals + 1, 0).c_str()), rows[static_cast<std::size_t>(goals)].text);
}

TEST_F(CompareHostTest, TheCloseCommandAsksTheHostToCloseTheSite) {
  CTabrixCtrl* control = Open();
  ASSERT_NE(Panel(control), nullptr);
  container->ClearCalls();
  control->Frame()->OnCmdMsg(kCmdClose, mfc::CN_COMMAND, nullptr, nullptr);
  int closes = 0;
  for (const auto& call : container->Calls()) closes += call.rfind("op 3 CloseSite", 0) == 0;
  EXPECT_EQ(closes, 1);
}

// A panel with a strip of its own, as the study panel is.
class OwnPage : public CMVTabFrameItem {
 public:
  OwnPage() : CMVTabFrameItem(L"Scenarios", L"IDB_TAB") {}
  bool CreateContent() override { return true; }
  void OnLayout(bool) override {}
  void OnTabSelected() override {}
};
class StripPanel : public CMVTabFrame {
 public:
  void UpdateContent() override {}
  bool CanCopy() override { return false; }
  bool ShowHelp() override { return false; }
};

// The compare frame inside another panel (mode 1): its feature pages follow the panel's own
// page, without a definition page, and leave it as their features do; the panel's selection
// stays with its own page.
TEST_F(CompareHostTest, EmbeddedPagesFollowTheHostPanelsOwnPages) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  mfc::CWnd window;
  window.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr);
  auto* strip = new StripPanel;
  ASSERT_TRUE(strip->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400}, &window, nullptr,
                            0, nullptr));
  ASSERT_TRUE(strip->CreateTabCtrl());
  OwnPage own;
  strip->AddTab(&own);
  strip->ActivateTab(&own);
  CCompareConfigurationsFrame compare(1);
  compare.SetCompareSession(MakeHostCompareSession(comparer));
  compare.InitialUpdate();
  ASSERT_FALSE(compare.TabStrip().empty());
  {
    CCompareTabItems pages(compare);
    pages.Sync(*strip);
    std::vector<std::wstring> expected{L"Scenarios"};
    for (const auto& name : compare.TabStrip()) expected.push_back(name);
    std::vector<std::wstring> titles;
    for (auto* item : strip->Items()) titles.emplace_back(item->Title().GetString());
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(pages.Find(L""), nullptr) << "no definition page inside another panel";
    for (auto* page : pages.Items()) EXPECT_FALSE(page->IsWindowVisible());
    // Choosing a compare page in the panel's strip makes it the compare frame's current tab.
    CCompareTabItem* last = pages.Items().back();
    strip->Tabs().SelectTab(strip->TabIndex(last));
    EXPECT_TRUE(last->IsWindowVisible());
    EXPECT_EQ(compare.GetCurrentTab()->GetName(), last->Name());
    // A feature leaving the comparison takes its page along; the panel's own page stays first.
    const std::wstring first = compare.TabStrip().front();
    const auto& rows = compare.FeatureList().rows();
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r].kind != CompareListRow::Kind::kAll && rows[r].kind != CompareListRow::Kind::kGroup &&
          rows[r].feature == first)
        compare.OnFeatureListCheck(static_cast<int>(r), kUnchecked);
    pages.Sync(*strip);
    EXPECT_EQ(pages.Find(first), nullptr);
    EXPECT_EQ(strip->Items().front(), &own);
    EXPECT_EQ(strip->Tabs().TabCount(), 1 + static_cast<int>(compare.TabStrip().size()));
  }
  // The pages go with their set; the panel keeps its own.
  EXPECT_EQ(strip->Tabs().TabCount(), 1);
  EXPECT_EQ(strip->Items().front(), &own);
  window.DestroyWindow();
}

}  // namespace
