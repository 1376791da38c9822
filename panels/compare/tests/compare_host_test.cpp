// The compare panel in the panel host, opened by the host fakes with a host object that answers
// the core's compare session of two calculated heatsink configurations: the factory entry, the
// pages of the tab strip and their grids, the toolbar's command states and closing.
#include <gtest/gtest.h>

#include <QImage>
#include <boost/make_shared.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <utility>

#include "common/services/help_strings.h"
#include "panels/compare/compare_host.h"
#include "panels/compare/heatsink_sample.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/compare/compare_kinds.h"
#include "panels/host/tabrix_module.h"
#include "platform/base/text.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/host/widget_manager.h"
#include "panels/study/study_splitter.h"
#include "panels/host/tests/open_panel.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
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
    tabrix_test::CloseSite(container, L"compare");
    container.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
    ui::test::Desktop::TearDown();
  }

  CTabrixCtrl* Open() {
    ITabrixCtrl::InitializeData data;
    data.hostObject = services.host_object;
    data.viewService = services.view_service;
    return tabrix_test::OpenPanel(container, u"compare", data);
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

TEST_F(CompareHostTest, TheFrameAsksTheHostsViewServiceForItsPagesAndMarker) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  CCompareConfigurationsFrame& compare = panel->Compare();
  ASSERT_TRUE(compare.propertyPages);
  EXPECT_FALSE(compare.propertyPages()) << "a host without pages";
  services.view_service->property_pages = services.property_pages;
  EXPECT_EQ(compare.propertyPages(), services.property_pages);
}

// The program carries the panel host's strings as the host library does (it links the host's
// pack by name): the host's names where it has them, the panel's own names elsewhere.
TEST_F(CompareHostTest, TheHostsStringsComeFromThePackTheProgramLinks) {
  const std::pair<UINT, const wchar_t*> cases[] = {
      {16093, L"Table"}, {16094, L"Chart"}, {127, L"Value"}, {10018, L"CPU time"}, {5091, L"Close\nClose the panel"}};
  for (const auto& [id, text] : cases) EXPECT_EQ(std::wstring(LoadModuleString(id).GetString()), text) << id;
  EXPECT_TRUE(LoadModuleString(16012).IsEmpty()) << "a view choice the host has no string for";
}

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
    const std::wstring text = rows[r].textId ? LoadModuleString(static_cast<UINT>(rows[r].textId)).GetString()
                                             : rows[r].text;
    EXPECT_EQ(std::wstring(list.GetText(static_cast<int>(r) + 1, 0).c_str()), text);
    EXPECT_EQ(list.GetCellCheckState(static_cast<int>(r) + 1, 1), rows[r].state);
  }
  // Grouped by kind, each group row carries its kind's title.
  compare.grouping = true;
  compare.Refresh();
  definition->Fill();
  int groups = 0;
  const auto& grouped = compare.FeatureList().rows();
  for (std::size_t r = 0; r < grouped.size(); ++r) {
    if (grouped[r].kind != CompareListRow::Kind::kGroup) continue;
    ++groups;
    const std::wstring shown = list.GetText(static_cast<int>(r) + 1, 0).c_str();
    EXPECT_EQ(shown, std::wstring(LoadModuleString(static_cast<UINT>(GroupTitleOfKind(grouped[r].featureKind))).GetString()));
    EXPECT_FALSE(shown.empty()) << "kind " << grouped[r].featureKind;
  }
  EXPECT_GT(groups, 0);
  compare.grouping = false;
  compare.Refresh();
  definition->Fill();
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

// Projects without results (their results went before the panel opened) give tables that
// say so instead of bare headers.
TEST_F(CompareHostTest, ATableWithoutResultsSaysSo) {
  std::error_code ec;
  std::vector<fs::path> results;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    if (entry.path().filename() == "project_results.xml") results.push_back(entry.path());
  ASSERT_EQ(results.size(), projects.size());
  for (const auto& file : results) fs::remove(file, ec);
  CTabrixCtrl* control = Open();
  ASSERT_NE(control, nullptr);
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  CCompareConfigurationsFrame& compare = panel->Compare();
  const auto current = compare.GetCurrentTab();
  ASSERT_TRUE(current);
  ASSERT_TRUE(current->Table());
  CCompareTabItem* page = panel->Pages().Find(current->GetName());
  ASSERT_NE(page, nullptr);
  auto& table = *page->Grids()[0].grid;
  ASSERT_EQ(table.GetRows(), 2);
  EXPECT_NE(std::wstring(table.GetText(1, 0).c_str()).find(L"No results to compare"), std::wstring::npos);
  const auto& data = *current->Table();
  for (std::size_t c = 0; c < data.columns.size(); ++c)
    EXPECT_EQ(std::wstring(table.GetText(0, static_cast<int>(c) + 1).c_str()), data.columns[c]) << "headers stay";
}

// In the task pane's width the definition page's grids keep their check boxes in view: the
// names give way.
TEST_F(CompareHostTest, TheDefinitionGridsKeepTheirCheckBoxesInView) {
  CTabrixCtrl* control = Open();
  ASSERT_NE(control, nullptr);
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  CCompareTabItem* definition = panel->Pages().Find(L"");
  ASSERT_NE(definition, nullptr);
  definition->Fill();
  for (std::size_t i = 0; i < definition->Grids().size(); ++i) {
    SCOPED_TRACE(i == 0 ? "features" : "configurations");
    auto& grid = *definition->Grids()[i].grid;
    ASSERT_GE(grid.GetRows(), 2);
    const RECT client = grid.GetClientRect();
    ASSERT_GT(client.right - client.left, 0);
    RECT cell{};
    ASSERT_TRUE(grid.GetCellRect(1, 1, cell));
    EXPECT_LE(cell.right, client.right) << "the check box column ends past the grid's edge";
    EXPECT_GE(cell.left, client.left);
  }
}

// The user narrows the task pane while the definition page shows (clicked in the strip): the
// names give way so that every check box stays whole in view while a grid has room for a few
// characters and a box; in a grid narrower still the horizontal scroll bar reaches the boxes.
// Widened again, the names take the room the boxes leave.
TEST_F(CompareHostTest, TheDefinitionGridsFollowThePanesWidthAndKeepTheirCheckBoxesReachable) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  CCompareTabItem* definition = panel->Pages().Find(L"");
  ASSERT_NE(definition, nullptr);
  const HWND strip = panel->Tabs().m_hWnd;
  RECT item{};
  ASSERT_TRUE(SendMessageW(strip, TCM_GETITEMRECT, static_cast<WPARAM>(panel->TabIndex(definition)),
                           reinterpret_cast<LPARAM>(&item)));
  ui::test::Input::Click(
      ui::test::Input::At(strip, (item.left + item.right) / 2, (item.top + item.bottom) / 2));
  ASSERT_TRUE(definition->IsWindowVisible()) << "the click shows the definition page";
  ASSERT_EQ(definition->Grids().size(), 2u);
  // The least a grid needs for whole boxes beside a few characters of the names.
  constexpr int kLeast = 40 + 20, kBox = 2 + 9 + 4;
  for (const int width : {320, 240, 180, 140, 100, 320}) {
    container->SetTaskPaneWidth(width);
    platform::winapi::Pump();
    for (std::size_t i = 0; i < definition->Grids().size(); ++i) {
      SCOPED_TRACE((i == 0 ? "features, pane " : "configurations, pane ") + std::to_string(width));
      auto& grid = *definition->Grids()[i].grid;
      ASSERT_GE(grid.GetRows(), 2);
      const RECT client = grid.GetClientRect();
      RECT cell{};
      ASSERT_TRUE(grid.GetCellRect(1, 1, cell));
      SCROLLINFO bar{};
      bar.cbSize = sizeof bar;
      bar.fMask = SIF_RANGE | SIF_PAGE;
      ASSERT_TRUE(GetScrollInfo(grid.GetHwnd(), SB_HORZ, &bar));
      const bool scrolls = static_cast<int>(bar.nPage) <= bar.nMax - bar.nMin;
      const bool whole = cell.left + kBox <= client.right;
      EXPECT_TRUE(whole || scrolls) << "the boxes are cut and no scroll bar reaches them";
      if (client.right - client.left >= kLeast) {
        EXPECT_TRUE(whole) << "a box is cut at the grid's edge";
        // Right of the boxes only the notes' column, as wide as its notes.
        RECT note{};
        ASSERT_TRUE(grid.GetCellRect(1, 2, note));
        EXPECT_LE(note.left - cell.left, kLeast - 40) << "the names leave the boxes more room than they need";
      }
    }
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

TEST_F(CompareHostTest, TheConfigurationTreeShowsTheHostsActiveConfigurationInBold) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  CCompareTabItem* definition = panel->Pages().Find(L"");
  ASSERT_NE(definition, nullptr);
  ASSERT_EQ(definition->Grids().size(), 2u);
  FlexGrid::IFlexGrid& tree = *definition->Grids()[1].grid;
  const auto& rows = panel->Compare().ConfigTree().rows();
  ASSERT_EQ(tree.GetRows(), static_cast<int>(rows.size()) + 1);
  // The first configuration listed is the document's own, and only it is bold.
  int configurations = 0, bold = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].kind != CompareTreeRow::Kind::kConfiguration) continue;
    ++configurations;
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(tree.GetGrid()->get_Cell(gridkit::kCellFontBold, static_cast<long>(r) + 1, 0, static_cast<long>(r) + 1,
                                       0, &v),
              S_OK);
    const bool shownBold = v.vt == VT_BOOL ? v.boolVal != VARIANT_FALSE : v.lVal != 0;
    EXPECT_EQ(shownBold, rows[r].key == projects.front().identity) << platform::ToUtf8(rows[r].text);
    if (shownBold) ++bold;
  }
  EXPECT_EQ(configurations, 2);
  EXPECT_EQ(bold, 1);
}

TEST_F(CompareHostTest, ThePanelsOwnToolbarNamesCompareAndTogglesInteractiveUpdate) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  HWND bar = control->Frame()->GetPanels().toolbar->m_hWnd;
  // Compare shows its caption beside the picture; OK is among the system buttons.
  wchar_t text[64] = {};
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT | TBIF_STYLE;
  info.pszText = text;
  info.cchText = 64;
  ASSERT_GE(SendMessageW(bar, TB_GETBUTTONINFOW, kCmdCompare, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(std::wstring(text), L"Compare");
  EXPECT_NE(info.fsStyle & BTNS_SHOWTEXT, 0);
  auto* own = dynamic_cast<CCompareToolBar*>(control->Frame()->GetPanels().toolbar.get());
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own->SystemButton(kCmdOK), nullptr) << "the OK button";
  EXPECT_NE(own->SystemButton(kCmdClose), nullptr) << "the close button";
  // A click on interactive update checks it, a second one clears it (the pane is made wide
  // enough for the whole toolbar).
  tabrix::CurrentTable() = control->Frame();
  RECT host{};
  GetWindowRect(container->HostWindow(), &host);
  MoveWindow(container->HostWindow(), host.left, host.top, 2400, host.bottom - host.top, TRUE);
  ui::test::Pump();
  RECT r{};
  ASSERT_TRUE(SendMessageW(bar, TB_GETRECT, kCmdInteractiveUpdate, reinterpret_cast<LPARAM>(&r)));
  const POINT at = ui::test::Input::At(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  RECT wr{};
  GetWindowRect(bar, &wr);
  ASSERT_LT(at.x, wr.right) << "the button is on the toolbar, not in its overflow";
  ui::test::Input::Click(at);
  ui::test::Advance(600);
  EXPECT_EQ(State(control, kCmdInteractiveUpdate).checked, 1);
  EXPECT_NE(SendMessageW(bar, TB_ISBUTTONCHECKED, kCmdInteractiveUpdate, 0), 0);
  ui::test::Input::Click(at);
  ui::test::Advance(600);
  EXPECT_EQ(State(control, kCmdInteractiveUpdate).checked, 0);
  EXPECT_EQ(SendMessageW(bar, TB_ISBUTTONCHECKED, kCmdInteractiveUpdate, 0), 0);
}

// The panel's toolbar as a table: each button's command, picture and tip string, with the
// separators between; close and OK read the panel's own tips, the others the host's; the
// compare button's caption is its string; help opens the compare topic.
TEST_F(CompareHostTest, TheToolbarsButtonsPicturesAndTipsAreThePanels) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  auto* bar = dynamic_cast<CCompareToolBar*>(control->Frame()->GetPanels().toolbar.get());
  ASSERT_NE(bar, nullptr);
  struct Button {
    int command;  // 0: a separator
    const wchar_t* picture;
    BYTE kind;
    int tip;
    const wchar_t* tipText;
  };
  const Button buttons[] = {
      {kCmdCompare, L"IDB_DB_COMPARE", BTNS_BUTTON, 16057, L"Compare\nCompare the chosen configurations"},
      {kCmdStop, L"IDB_DB_STOP", BTNS_BUTTON, 16058, L"Stop\nStop the comparison"},
      {0, nullptr, BTNS_SEP, 0, nullptr},
      {kCmdSaveAll, L"IDB_A_SAVE_ALL_RESULTS_TO_FOLDER", BTNS_BUTTON, 16364,
       L"Save all results\nSave the results of every configuration to a folder"},
      {0, nullptr, BTNS_SEP, 0, nullptr},
      {kCmdInteractiveUpdate, L"IDB_A_INTERCATIVE_UPDATE", BTNS_CHECK, 16468,
       L"Interactive update\nCompare again whenever the choice changes"},
  };
  ASSERT_GE(bar->SendMessage(TB_BUTTONCOUNT), static_cast<LRESULT>(std::size(buttons)));
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    const Button& want = buttons[i];
    SCOPED_TRACE(i);
    TBBUTTON got{};
    ASSERT_TRUE(bar->SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.fsStyle & (BTNS_SEP | BTNS_CHECK), want.kind);
    if (!want.command) continue;
    EXPECT_EQ(got.idCommand, want.command);
    EXPECT_GE(got.iBitmap, 0) << "the picture loads";
    EXPECT_EQ(got.iBitmap, bar->AddBitmap(want.picture, nullptr)) << platform::ToUtf8(want.picture);
    EXPECT_EQ(CCompareToolBar::TipString(static_cast<UINT>(want.command)), want.tip);
    mfc::CString tip;
    ASSERT_TRUE(bar->GetButtonText(static_cast<UINT>(want.command), tip));
    EXPECT_EQ(std::wstring(tip.GetString()), want.tipText);
  }
  for (const int other : {kCmdExpandAll, kCmdSort})
    EXPECT_EQ(bar->SendMessage(TB_COMMANDTOINDEX, static_cast<WPARAM>(other)), -1)
        << other << ": an option of the definition page's menus, not of the toolbar";

  const std::pair<int, const wchar_t*> systemTips[] = {{kCmdClose, L"Close\nClose the panel"},
                                                       {kCmdOK, L"OK\nClose the panel"}};
  for (const auto& [command, words] : systemTips) {
    mfc::CString tip;
    ASSERT_TRUE(bar->GetButtonText(static_cast<UINT>(command), tip));
    EXPECT_EQ(std::wstring(tip.GetString()), words) << command;
  }
  EXPECT_EQ(CCompareToolBar::TipString(kCmdClose), 16054);
  EXPECT_EQ(CCompareToolBar::TipString(kCmdOK), 16053);
  EXPECT_EQ(CCompareToolBar::TipString(5132), 0) << "help's tip is the host's";
  mfc::CString help;
  ASSERT_TRUE(bar->GetButtonText(5132, help));
  EXPECT_EQ(std::wstring(help.GetString()), std::wstring(LoadModuleString(5132).GetString()));

  wchar_t caption[64] = {};
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT;
  info.pszText = caption;
  info.cchText = 64;
  ASSERT_GE(bar->SendMessage(TB_GETBUTTONINFOW, kCmdCompare, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(std::wstring(caption), std::wstring(LoadModuleString(CCompareToolBar::kCompareCaptionString).GetString()));

  std::vector<std::string> topics;
  const services::HelpSystem old = services::SetHelpSystem(
      {[](const std::wstring&) {}, [&](const std::string& topic) { topics.push_back(topic); }});
  EXPECT_TRUE(panel->ShowHelp());
  services::SetHelpSystem(old);
  EXPECT_EQ(topics, std::vector<std::string>{"hlp_compare"});
}

// The definition page's fixed texts are its strings: the tab title, both headers, the
// all-features row and the projects' root.
TEST_F(CompareHostTest, TheDefinitionPagesTitlesAndRowsReadTheirStrings) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  CCompareTabItem* definition = panel->Pages().Find(L"");
  ASSERT_NE(definition, nullptr);
  ASSERT_EQ(definition->Grids().size(), 2u);
  auto& list = *definition->Grids()[0].grid;
  auto& tree = *definition->Grids()[1].grid;
  const auto& rows = panel->Compare().FeatureList().rows();
  int all = -1;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (rows[r].kind == CompareListRow::Kind::kAll) all = static_cast<int>(r) + 1;
  ASSERT_GT(all, 0);
  ASSERT_GT(tree.GetRows(), 1);
  struct Text {
    const char* what;
    std::wstring shown;
    int string;
    const wchar_t* words;
  };
  const Text texts[] = {
      {"tab title", Titles(*panel).at(0), kDefinitionTitleString, L"Definition"},
      {"features header", list.GetText(0, 0).c_str(), kFeaturesHeaderString, L"Features to compare"},
      {"all-features row", list.GetText(all, 0).c_str(), kAllFeaturesString, L"All features"},
      {"configurations header", tree.GetText(0, 0).c_str(), kConfigurationsHeaderString, L"Configurations"},
      {"projects' root", tree.GetText(1, 0).c_str(), kProjectsString, L"Projects"},
  };
  for (const Text& t : texts) {
    EXPECT_EQ(t.shown, std::wstring(LoadModuleString(static_cast<UINT>(t.string)).GetString())) << t.what;
    EXPECT_EQ(t.shown, t.words) << t.what;
  }
  EXPECT_EQ(std::wstring(LoadModuleString(kFeaturesHeaderEmbeddedString).GetString()), L"Features to compare");
  EXPECT_EQ(std::wstring(LoadModuleString(kAllGoalsString).GetString()), L"All goals");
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
  // The grouping and sort options are commands of the definition page's menus: their states
  // come from the frame as the toolbar's do.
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
  // The sort option, through the outer frame's routing, is checked.
  control->Frame()->OnCmdMsg(kCmdSort, mfc::CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(panel->Compare().sorted);
  EXPECT_EQ(State(control, kCmdSort).checked, 1);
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

// The comparer itself takes a feature out of the comparison and tells the panel (its feature
// list changed): the feature's page leaves the strip at once; taken back in and told again, the
// page comes back, showing its table.
TEST_F(CompareHostTest, ASessionNoticeBringsThePagesInLineWithTheComparedFeatures) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  bool fresh = true;
  const auto core = comparer->CreateSession(fresh);
  std::shared_ptr<znq_compare::IZNQCompareFeature> goals;
  for (const auto& feature : core->GetAllFeatures())
    if (feature && feature->GetKind() == 13) goals = feature;
  ASSERT_TRUE(goals);
  const std::wstring name = goals->GetDisplayName();
  ASSERT_NE(panel->Pages().Find(name), nullptr);
  goals->SetIncluded(false);
  panel->Compare().OnSessionNotification(4);
  EXPECT_EQ(panel->Pages().Find(name), nullptr) << "the dropped feature's page stays in the strip";
  EXPECT_EQ(Titles(*panel).size(), panel->Compare().TabStrip().size() + 1);
  goals->SetIncluded(true);
  panel->Compare().OnSessionNotification(4);
  CCompareTabItem* page = panel->Pages().Find(name);
  ASSERT_NE(page, nullptr) << "the feature taken back in has no page";
  const auto titles = Titles(*panel);
  EXPECT_NE(std::find(titles.begin(), titles.end(), name), titles.end());
  panel->Tabs().SelectTab(panel->TabIndex(page));
  EXPECT_EQ(std::wstring(page->Grids()[0].grid->GetText(0, 1).c_str()), projects.front().label);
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

namespace {

// The goal plot switched to its charts: the page shows one chart window per goal with a curve
// per configuration holding that configuration's value, and hides its grid; back to the table,
// the grid shows again.
TEST_F(CompareHostTest, TheGoalPlotsChartsShowInChartWindowsOfItsPage) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  CCompareConfigurationsFrame& compare = panel->Compare();
  CCompareTabItem* page = panel->Pages().Find(L"Goal Plot 1");
  ASSERT_NE(page, nullptr);
  panel->Tabs().SelectTab(panel->TabIndex(page));
  const auto plot = compare.FindTab(L"Goal Plot 1");
  auto grids = std::dynamic_pointer_cast<znq_compare::IZNQCompareGrids>(plot->GetFeature()->GetComparerFeature());
  ASSERT_TRUE(grids);
  grids->SetViewMode(1);
  plot->Invalidate();
  panel->UpdateContent();
  EXPECT_EQ(page->ShownView(), kChartView);
  const auto& charts = plot->Charts();
  ASSERT_FALSE(charts.empty());
  ASSERT_EQ(page->ChartWindows().size(), charts.size());
  EXPECT_FALSE(IsWindowVisible(page->Grids()[0].grid->GetHwnd()));
  RECT first{}, second{};
  for (std::size_t c = 0; c < charts.size(); ++c) {
    const auto shown = page->ChartWindows()[c]->GetCharts();
    ASSERT_EQ(shown.size(), 2u) << "a curve per configuration";
    EXPECT_EQ(shown[0].name, L"Default");
    EXPECT_EQ(shown[1].name, L"Tall fins");
    // A value per configuration: bars side by side at one place.
    for (std::size_t s = 0; s < 2; ++s) {
      ASSERT_EQ(shown[s].y.size(), 1u);
      EXPECT_EQ(shown[s].y[0], charts[c].series[s].points[0].second);
      EXPECT_EQ(shown[s].x[0], shown[0].x[0]);
    }
    boost::any window;
    page->ChartWindows()[c]->GetWindow(window);
    HWND hwnd = boost::any_cast<HWND>(window);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetParent(hwnd), page->m_hWnd);
    if (c < 2) GetWindowRect(hwnd, c == 0 ? &first : &second);
  }
  // The first two apart, not on top of each other.
  if (charts.size() > 1) {
    EXPECT_TRUE(second.left >= first.right || second.top >= first.bottom);
  }
  // The values the curves hold are the configurations' goal values of the table.
  grids->SetViewMode(0);
  plot->Invalidate();
  panel->UpdateContent();
  EXPECT_EQ(page->ShownView(), kGridView);
  EXPECT_TRUE(IsWindowVisible(page->Grids()[0].grid->GetHwnd()));
  for (const auto& chart : page->ChartWindows()) {
    boost::any window;
    chart->GetWindow(window);
    EXPECT_FALSE(IsWindowVisible(boost::any_cast<HWND>(window)));
  }
}

// The host's units converter reaches every compare tab: the goals table shows each goal in the
// user's unit system with its unit (307.75 K as "34.60 °C", the example's two digits), and when
// the host hands a converter of another unit system the page shows the values in it at once.
TEST_F(CompareHostTest, TheGoalsTableShowsTheValuesInTheUsersUnitsAndFollowsANewUnitSystem) {
  comparer->SetUnitsConverter(AsSessionUnits(
      HeatsinkUnits(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json")));
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  CCompareTabItem* page = panel->Pages().Find(L"Goals");
  ASSERT_NE(page, nullptr);
  panel->Tabs().SelectTab(panel->TabIndex(page));
  panel->UpdateContent();
  auto& table = *page->Grids()[0].grid;
  const auto text = [&table](int row, int col) { return std::wstring(table.GetText(row, col).c_str()); };
  ASSERT_EQ(text(1, 0), L"Max Temperature (CPU)");
  EXPECT_EQ(text(1, 1), L"34.60 °C");
  EXPECT_EQ(text(1, 2), L"37.10 °C");
  ASSERT_EQ(text(2, 0), L"Thermal Resistance");
  EXPECT_NE(text(2, 1).find(L"K/W"), std::wstring::npos) << "every goal with its unit";
  // The user switches the host to US units: a new converter, told as the session's notice.
  const auto us = znq_units::MakeUnitsConverter();
  ASSERT_EQ(us->SetUnitSystem(L"US"), 0);
  comparer->SetUnitsConverter(AsSessionUnits(us));
  CZNQString fahrenheit;
  ASSERT_TRUE(us->FormatQuantity(znq_units::kind_temperature, 307.75, fahrenheit));
  EXPECT_EQ(text(1, 1), fahrenheit.str());
  EXPECT_NE(text(1, 1).find(L"°F"), std::wstring::npos);
  // Without a converter the values show as the comparer gives them, in base units.
  comparer->SetUnitsConverter(nullptr);
  EXPECT_EQ(text(1, 1), L"307.75");
}

// The goal plot's charts draw the goal values in the user's units and name the unit.
TEST_F(CompareHostTest, TheGoalPlotsChartsDrawTheValuesInTheUsersUnits) {
  comparer->SetUnitsConverter(AsSessionUnits(
      HeatsinkUnits(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json")));
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  CCompareTabItem* page = panel->Pages().Find(L"Goal Plot 1");
  ASSERT_NE(page, nullptr);
  panel->Tabs().SelectTab(panel->TabIndex(page));
  const auto plot = panel->Compare().FindTab(L"Goal Plot 1");
  auto grids =
      std::dynamic_pointer_cast<znq_compare::IZNQCompareGrids>(plot->GetFeature()->GetComparerFeature());
  ASSERT_TRUE(grids);
  grids->SetViewMode(1);
  plot->Invalidate();
  panel->UpdateContent();
  ASSERT_EQ(page->ShownView(), kChartView);
  ASSERT_FALSE(plot->Charts().empty());
  EXPECT_EQ(plot->Charts()[0].title, L"Max Temperature (CPU) [°C]");
  ASSERT_FALSE(page->ChartWindows().empty());
  const auto shown = page->ChartWindows()[0]->GetCharts();
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(shown[0].y.size(), 1u);
  EXPECT_NEAR(shown[0].y[0], 307.75 - 273.15, 1e-9);
  EXPECT_NEAR(shown[1].y[0], 310.25 - 273.15, 1e-9);
}

// A compared scene: the comparer gives pictures of each configuration (written here as real
// files) or a table of each plot's minimum and maximum. The comparer is outside the system.
// A scene's image source: each image's view has a plain widget, then its widget manager.
struct HostImageSource : znq_compare::IZNQCompareSceneSource {
  std::vector<std::wstring> GetImageNames() override {
    std::vector<std::wstring> names;
    for (const auto& [name, manager] : managers) names.push_back(name);
    return names;
  }
  std::vector<std::shared_ptr<znq_compare::IZNQWidget>> GetImageWidgets(const std::wstring& image) override {
    for (const auto& [name, manager] : managers)
      if (name == image) return {std::make_shared<znq_compare::IZNQWidget>(), manager};
    return {};
  }
  std::vector<std::pair<std::wstring, std::shared_ptr<host::WidgetManager>>> managers;
};
struct HostPictureScene : znq_compare::IZNQCompareFeature, znq_compare::IZNQCompareScene,
                          znq_compare::IZNQCompareGrids, znq_compare::IZNQCompareSceneSources {
  std::vector<std::shared_ptr<znq_compare::IZNQCompareSceneSource>> GetSceneSources() override { return {source}; }
  std::shared_ptr<HostImageSource> source = std::make_shared<HostImageSource>();
  std::wstring GetIdentity() const override { return L"cut"; }
  bool IsIncluded() const override { return true; }
  void SetIncluded(bool) override {}
  std::shared_ptr<znq_compare::IZNQProjectEntry> GetProjectEntry(const std::wstring&) override { return nullptr; }
  int GetKind() const override { return 3; }
  std::wstring GetDisplayName() const override { return L"Cut Plot 1"; }
  void SetMissing(bool) override {}
  bool IsMissing() const override { return false; }
  int GetViewMode() const override { return mode; }
  void SetViewMode(int m) override { mode = m; }
  int GetGlobalMinMax() const override { return global; }
  void SetGlobalMinMax(bool g) override { global = g ? 1 : 0; }
  void GetImages(std::vector<znq_compare::CompareImage>& out) override { out = images; }
  bool HasImageModes() const override { return false; }
  int GetImageMode() const override { return 0; }
  void SetImageMode(int) override {}
  bool HasColorBar() const override { return false; }
  std::shared_ptr<znq_compare::CompareTableData> GetTable(bool) override {
    auto t = std::make_shared<znq_compare::CompareTableData>();
    t->columns = {L"Default", L"Tall fins"};
    t->rows = {{L"Temperature min", {L"293", L"293"}}, {L"Temperature max", {L"310", L"305"}}};
    return t;
  }
  std::vector<znq_compare::CompareImage> images;
  int mode = 0, global = 1;
};
struct HostSceneFeature : IZNQCompareFeature {
  std::shared_ptr<HostPictureScene> scene = std::make_shared<HostPictureScene>();
  std::wstring GetDisplayName() override { return scene->GetDisplayName(); }
  bool IsIncluded() override { return true; }
  void SetIncluded(bool) override {}
  bool IsMissing() override { return false; }
  std::shared_ptr<znq_compare::IZNQCompareFeature> GetComparerFeature() override { return scene; }
};
struct HostSceneSession : IZNQCompareSession {
  boost::shared_ptr<HostSceneFeature> feature = boost::make_shared<HostSceneFeature>();
  void SetFolder(const std::wstring&) override {}
  void Save(int) override {}
  int Load(int, bool, int) override { return 1; }
  void Forget(const wchar_t*) override {}
  void SetProjects(const std::vector<CompareProject>&) override {}
  void SetGoalNames(const std::vector<std::wstring>&) override {}
  std::vector<boost::shared_ptr<IZNQCompareFeature>> GetFeatures(int kind) override {
    if (kind == 3) return {feature};
    return {};
  }
  void SetProgressControl(const boost::weak_ptr<IZNQProgressControl>&) override {}
};

// A picture file of one colour.
std::wstring WriteComparePicture(const fs::path& file, int red) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(red, 120, 200));
  image.save(QString::fromStdString(file.string()), "PNG");
  return file.wstring();
}

TEST_F(CompareHostTest, SceneTabsShowTheComparersPicturesInTheThumbnailList) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  mfc::CWnd window;
  window.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr);
  auto* strip = new StripPanel;
  ASSERT_TRUE(strip->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400}, &window, nullptr,
                            0, nullptr));
  ASSERT_TRUE(strip->CreateTabCtrl());
  auto session = boost::make_shared<HostSceneSession>();
  auto& images = session->feature->scene->images;
  images = {{L"Default", WriteComparePicture(folder / "default.png", 40)},
            {L"Tall fins", WriteComparePicture(folder / "tall.png", 220)}};
  CCompareConfigurationsFrame compare(0);
  compare.SetCompareSession(session);
  compare.InitialUpdate();
  CCompareTabItems pages(compare);
  pages.Sync(*strip);
  CCompareTabItem* page = pages.Find(L"Cut Plot 1");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ShownView(), kThumbnailView);
  const auto& list = page->ThumbnailList();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetCount(), 2);
  boost::any listWindow;
  list->GetWindow(listWindow);
  HWND listHwnd = boost::any_cast<HWND>(listWindow);
  EXPECT_TRUE(IsWindowVisible(listHwnd));
  EXPECT_FALSE(IsWindowVisible(page->Grids()[0].grid->GetHwnd()));
  // A click on the second tile selects the second configuration's picture.
  const RECT tile = host::ThumbnailTile(*list, 1);
  ASSERT_LT(tile.left, tile.right);
  SendMessageW(listHwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tile.left + 4, tile.top + 4));
  SendMessageW(listHwnd, WM_LBUTTONUP, 0, MAKELPARAM(tile.left + 4, tile.top + 4));
  EXPECT_EQ(list->GetSelectedNames(), std::vector<std::wstring>{images[1].file});
  // The comparer's next pictures replace the list's; the min/max table takes the page's place.
  images.pop_back();
  compare.FindTab(L"Cut Plot 1")->Invalidate();
  pages.Sync(*strip);
  EXPECT_EQ(list->GetCount(), 1);
  session->feature->scene->mode = 1;
  compare.FindTab(L"Cut Plot 1")->Invalidate();
  pages.Sync(*strip);
  EXPECT_EQ(page->ShownView(), kGridView);
  EXPECT_FALSE(IsWindowVisible(listHwnd));
  EXPECT_TRUE(IsWindowVisible(page->Grids()[0].grid->GetHwnd()));
  EXPECT_EQ(std::wstring(page->Grids()[0].grid->GetText(2, 2).c_str()), L"305");
  pages.Detach();
  window.DestroyWindow();
}

}  // namespace

namespace {

// Opened through the factory, the definition page's tree holds the comparer's configurations,
// ticked as the comparer shows them; unticking one in the grid takes its column out of the
// goals table, ticking it brings it back.
TEST_F(CompareHostTest, TheTreeHoldsTheComparersConfigurationsAndATickChoosesWhatTheTablesShow) {
  CTabrixCtrl* control = Open();
  CCompareTabrixFrame* panel = Panel(control);
  ASSERT_NE(panel, nullptr);
  CCompareConfigurationsFrame& compare = panel->Compare();
  const auto& rows = compare.ConfigTree().rows();
  ASSERT_EQ(rows.size(), 3u) << "the root, then each configuration with its project's name";
  EXPECT_EQ(rows[0].kind, CompareTreeRow::Kind::kRoot);
  EXPECT_EQ(rows[1].text, L"Default [Study]");
  EXPECT_EQ(rows[2].text, L"Tall fins [Study]");
  EXPECT_EQ(rows[1].entry, projects[0].resultsFile);
  EXPECT_EQ(rows[0].state, kTriChecked);
  EXPECT_EQ(rows[1].state, kChecked);
  EXPECT_EQ(rows[2].state, kChecked);

  CCompareTabItem* definition = panel->Pages().Find(L"");
  panel->Tabs().SelectTab(panel->TabIndex(definition));
  auto& tree = *definition->Grids()[1].grid;
  ASSERT_EQ(tree.GetRows(), 4);
  EXPECT_EQ(std::wstring(tree.GetText(3, 0).c_str()), L"Tall fins [Study]");
  EXPECT_EQ(tree.GetCellCheckState(3, 1), kChecked);
  const auto click = [&](int row) {
    RECT cell{};
    ASSERT_TRUE(tree.GetCellRect(row, 1, cell));
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    SendMessageW(tree.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tree.GetHwnd(), WM_LBUTTONUP, 0, at);
  };
  click(3);
  EXPECT_EQ(rows[2].state, kUnchecked);
  EXPECT_EQ(rows[0].state, kTriGrayed);
  EXPECT_EQ(tree.GetCellCheckState(3, 1), kUnchecked);
  const auto goals = compare.FindTab(L"Goals");
  ASSERT_TRUE(goals);
  compare.SelectTab(L"Goals");
  ASSERT_TRUE(goals->Table());
  EXPECT_EQ(goals->Table()->columns, std::vector<std::wstring>{L"Default"});
  CCompareTabItem* page = panel->Pages().Find(L"Goals");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Grids()[0].grid->GetCols(), 2);
  click(3);
  EXPECT_EQ(rows[0].state, kTriChecked);
  EXPECT_EQ(goals->Table()->columns, (std::vector<std::wstring>{L"Default", L"Tall fins"}));
  EXPECT_EQ(page->Grids()[0].grid->GetCols(), 3);
}

}  // namespace

namespace {

// A click in the middle of a page toolbar's button, as a person clicks it.
void ClickCompareTabButton(CTabToolBar& bar, int command) {
  RECT r{};
  const int index = bar.CommandToIndex(static_cast<UINT>(command));
  ASSERT_GE(index, 0) << command;
  ASSERT_TRUE(bar.SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
  ui::test::Input::Click(ui::test::Input::At(bar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  ui::test::Pump();
}

// Inside another panel the goals page holds its toolbar above its view: the filter button opens
// the parameter filter beside the view and, clicked again, closes it; the view starts below the
// toolbar.
TEST_F(CompareHostTest, TheFilterButtonOfAFeaturePageOpensAndClosesItsFilterPane) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  mfc::CWnd window;
  window.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 700, 400, nullptr, nullptr);
  auto* strip = new StripPanel;
  ASSERT_TRUE(strip->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 700, 400}, &window, nullptr,
                            0, nullptr));
  ASSERT_TRUE(strip->CreateTabCtrl());
  OwnPage own;
  strip->AddTab(&own);
  strip->ActivateTab(&own);
  CCompareConfigurationsFrame compare(1);
  compare.SetCompareSession(MakeHostCompareSession(comparer));
  compare.InitialUpdate();
  {
    CCompareTabItems pages(compare);
    pages.Sync(*strip);
    CCompareTabItem* goals = pages.Find(L"Goals");
    ASSERT_NE(goals, nullptr);
    strip->Tabs().SelectTab(strip->TabIndex(goals));
    strip->OnLayout(true);  // the strip's page area over the panel, as its frame lays it out
    ui::test::Pump();
    CTabToolBar* bar = goals->Toolbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsWindowVisible());
    const auto tab = compare.FindTab(L"Goals");
    // Without the goal history only the summary's commands.
    EXPECT_EQ(tab->ToolbarCommands(),
              (std::vector<int>{kCmdDesignPoint, kCmdHighlightMinMax, kCmdDelta, kCmdDeltaReference, 0, kCmdFilterPane,
                                kCmdGoalFilterPane, 0, kCmdExport, kCmdOpenFolder}));
    for (int command : {kCmdFilterPane, kCmdExport, kCmdOpenFolder})
      EXPECT_GE(bar->CommandToIndex(static_cast<UINT>(command)), 0) << command;
    ParametricStudy::Splitter* splitter = goals->FilterSplitter();
    ASSERT_NE(splitter, nullptr);
    RECT barRect{}, splitRect{};
    bar->GetWindowRect(&barRect);
    splitter->GetWindowRect(&splitRect);
    EXPECT_GE(splitRect.top, barRect.bottom) << "the view starts below the toolbar";
    EXPECT_FALSE(splitter->IsRightPaneShown());

    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdFilterPane));
    EXPECT_TRUE(tab->IsFilterOpen());
    EXPECT_TRUE(splitter->IsRightPaneShown());
    EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdFilterPane));
    EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdFilterPane)) << "the pane closes by its own buttons";

    // Each of the pane's OK and Cancel closes it and offers the page's button again.
    for (const int button : {1, 2}) {
      ParametricStudy::Flyout::Dialog* dialog = goals->FilterDialog();
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(dialog->Button(button) && dialog->Button(button)->IsWindowVisible()) << button;
      RECT r{};
      dialog->Button(button)->GetClientRect(&r);
      ui::test::Input::Click(ui::test::Input::At(dialog->Button(button)->m_hWnd, r.right / 2, r.bottom / 2));
      ui::test::Pump();
      EXPECT_FALSE(tab->IsFilterOpen()) << button;
      EXPECT_FALSE(splitter->IsRightPaneShown()) << button;
      EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdFilterPane)) << button;
      EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdFilterPane)) << button;
      if (button == 1) {
        ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdFilterPane));
      }
    }
  }
  window.DestroyWindow();
}

// The comparer's feature that writes its comparison itself and keeps its files in a folder; a
// table of one row, or a chart, as its view mode says.
struct ExportingFeature : znq_compare::IZNQCompareFeature, IZNQCompareFeatureFiles, znq_compare::IZNQCompareGrids,
                          znq_compare::IZNQCompareCharts, znq_compare::IZNQCompareGridCharts,
                          znq_compare::IZNQCompareGridOptions, znq_compare::IZNQCompareSummary {
  ExportingFeature(int k = 17, std::wstring n = L"Summary") : kind(k), name(std::move(n)) {}
  std::wstring GetIdentity() const override { return name; }
  bool IsIncluded() const override { return true; }
  void SetIncluded(bool) override {}
  std::shared_ptr<znq_compare::IZNQProjectEntry> GetProjectEntry(const std::wstring&) override { return nullptr; }
  int GetKind() const override { return kind; }
  std::wstring GetDisplayName() const override { return name; }
  void SetMissing(bool) override {}
  bool IsMissing() const override { return false; }
  bool Export(bool ask) override {
    asked.push_back(ask);
    return exports;
  }
  std::wstring GetFolder() override { return folder; }
  std::shared_ptr<znq_compare::CompareTableData> GetTable(bool) override {
    auto table = std::make_shared<znq_compare::CompareTableData>();
    table->columns = {L"Default", L"Tall fins"};
    table->rows.push_back({L"Mass flow", {L"1", L"2"}});
    return table;
  }
  int GetViewMode() const override { return mode; }
  void SetViewMode(int m) override { mode = m; }
  void GetChartData(std::vector<znq_compare::CompareChartData>& charts, int) override {
    charts.push_back({L"Mass flow", L"", {{L"a", L"", L"Default", {{1.0, 1.0}}}}});
  }
  // The column charts: a bar per item, or the design points over a parameter.
  void GetChartDataAll(std::vector<znq_compare::CompareChartData>& charts) override {
    chartCalls.push_back(L"all");
    charts.push_back({L"Mass flow", L"", {{L"a", L"", L"Default", {{1.0, 1.0}}}, {L"b", L"", L"Tall fins", {{2.0, 2.0}}}}});
  }
  void GetDesignPointChartData(std::vector<znq_compare::CompareChartData>& charts) override {
    chartCalls.push_back(L"design points");
    charts.push_back({L"Mass flow", L"", {{L"", L"", L"B", {{10.0, 1.0}, {20.0, 2.0}, {30.0, 1.5}}}}});
    charts.push_back({L"Pressure", L"", {{L"", L"", L"B", {{10.0, 5.0}, {20.0, 4.0}}}}});
  }
  void SetChartSettings(const std::vector<znq_rpr::ChartInfo>& charts) override { chartSettings.push_back(charts); }
  std::vector<std::wstring> chartCalls;
  std::vector<std::vector<znq_rpr::ChartInfo>> chartSettings;
  // The table options, kept as the comparer keeps them.
  bool CanCompare() const override { return canCompare; }
  void SetHighlightMinMax(bool on) override { minMax = on; }
  bool GetHighlightMinMax() const override { return minMax; }
  std::optional<znq_compare::CompareItem> GetDefaultReference() override { return items.at(0); }
  void SetReference(const znq_compare::CompareItemKey& key) override {
    references.push_back(key);
    reference = key;
  }
  std::optional<znq_compare::CompareItem> GetReference() override {
    for (const auto& item : items)
      if (!reference.empty() && item.key == reference) return item;
    return std::nullopt;
  }
  void SetDiffOnly(bool on) override { diffOnly = on; }
  bool GetDiffOnly() const override { return diffOnly; }
  void SetHighlightDiff(bool on) override { highlightDiff = on; }
  bool GetHighlightDiff() const override { return highlightDiff; }
  void SetLineChart(bool on) override { lines = on; }
  bool GetLineChart() const override { return lines; }
  std::vector<znq_compare::CompareItem> GetItems() override { return items; }
  bool canCompare = true, minMax = false, diffOnly = false, highlightDiff = false, lines = false;
  std::vector<znq_compare::CompareItem> items{{L"Default", {L"{A}", L"Default"}, false},
                                              {L"Tall fins", {L"{B}", L"Tall fins"}, false},
                                              {L"Default", {L"{C}", L"Default"}, false}};
  znq_compare::CompareItemKey reference;
  std::vector<znq_compare::CompareItemKey> references;
  int kind;
  std::wstring name;
  std::vector<bool> asked;
  bool exports = true;
  std::wstring folder;
  int mode = 0;
};
struct SummaryFeature : IZNQCompareFeature {
  explicit SummaryFeature(std::shared_ptr<ExportingFeature> c = std::make_shared<ExportingFeature>())
      : comparer(std::move(c)) {}
  std::wstring GetDisplayName() override { return comparer->name; }
  bool IsIncluded() override { return true; }
  void SetIncluded(bool) override {}
  bool IsMissing() override { return false; }
  std::shared_ptr<znq_compare::IZNQCompareFeature> GetComparerFeature() override { return comparer; }
  std::wstring GetGroupName() override { return group; }
  int GetAvailability() override { return availability; }
  std::shared_ptr<ExportingFeature> comparer;
  std::wstring group;
  int availability = 0;
};
struct SummarySession : IZNQCompareSession {
  void SetFolder(const std::wstring&) override {}
  void Save(int) override {}
  int Load(int, bool, int) override { return 1; }
  void Forget(const wchar_t*) override {}
  void SetProjects(const std::vector<CompareProject>&) override {}
  void SetGoalNames(const std::vector<std::wstring>&) override {}
  std::vector<boost::shared_ptr<IZNQCompareFeature>> GetFeatures(int kind) override {
    std::vector<boost::shared_ptr<IZNQCompareFeature>> out;
    for (const auto& f : features)
      if (f->comparer->kind == kind) out.push_back(f);
    return out;
  }
  void SetProgressControl(const boost::weak_ptr<IZNQProgressControl>&) override {}
  // The definition page's options, kept as the panel sets them.
  void SetSort(bool v) override { options.push_back(std::string("sort ") + (v ? "on" : "off")), sort = v; }
  void GetSort(bool& v) override { v = sort; }
  void SetExpandAll(bool v) override { options.push_back(std::string("expand ") + (v ? "on" : "off")), expand = v; }
  void GetExpandAll(bool& v) override { v = expand; }
  bool sort = false, expand = false;
  std::vector<std::string> options;
  boost::shared_ptr<SummaryFeature> feature = boost::make_shared<SummaryFeature>();
  std::vector<boost::shared_ptr<SummaryFeature>> features{feature};
};

// The export button has the feature write itself out (the views refilled when it did not),
// and the folder button hands the feature's folder to the desktop.
TEST_F(CompareHostTest, TheExportAndFolderButtonsReachTheFeature) {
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
  auto session = boost::make_shared<SummarySession>();
  ExportingFeature& files = *session->feature->comparer;
  files.folder = L"/results/summary";
  CCompareConfigurationsFrame compare(1);
  compare.SetCompareSession(session);
  std::vector<std::wstring> opened;
  compare.openFolder = [&](const std::wstring& folder) { opened.push_back(folder); };
  compare.InitialUpdate();
  {
    CCompareTabItems pages(compare);
    pages.Sync(*strip);
    CCompareTabItem* summary = pages.Find(L"Summary");
    ASSERT_NE(summary, nullptr);
    strip->Tabs().SelectTab(strip->TabIndex(summary));
    strip->OnLayout(true);
    ui::test::Pump();
    CTabToolBar* bar = summary->Toolbar();
    ASSERT_NE(bar, nullptr);
    const auto tab = compare.FindTab(L"Summary");
    EXPECT_EQ(tab->ToolbarCommands(), (std::vector<int>{kCmdExport, kCmdOpenFolder}));
    EXPECT_LT(bar->CommandToIndex(kCmdFilterPane), 0) << "a summary has no parameter filter";

    const int fills = tab->FillCount();
    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdExport));
    EXPECT_EQ(files.asked, std::vector<bool>{false});
    EXPECT_EQ(tab->FillCount(), fills) << "the feature wrote itself out";
    files.exports = false;
    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdExport));
    EXPECT_EQ(files.asked.size(), 2u);
    EXPECT_GT(tab->FillCount(), fills) << "the views show the session's text again";

    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdOpenFolder));
    EXPECT_EQ(opened, std::vector<std::wstring>{L"/results/summary"});
    files.folder.clear();
    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdOpenFolder));
    EXPECT_EQ(opened.size(), 1u) << "a feature without a folder opens none";
  }
  window.DestroyWindow();
}

// A page strip in a window with the session's pages, the named page current.
struct CompareHostPages {
  CompareHostPages(const boost::shared_ptr<IZNQCompareSession>& session, int mode,
                   boost::shared_ptr<IZNQViewService> viewService = {})
      : compare(mode) {
    compare.SetViewService(std::move(viewService));
    // Wide enough that every page's buttons, with their pictures, stand in the toolbar's row.
    window.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1200, 400, nullptr, nullptr);
    strip = new StripPanel;
    strip->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 1200, 400}, &window, nullptr, 0, nullptr);
    strip->CreateTabCtrl();
    strip->AddTab(&own);
    strip->ActivateTab(&own);
    compare.SetCompareSession(session);
    compare.InitialUpdate();
    pages = std::make_unique<CCompareTabItems>(compare);
    pages->Sync(*strip);
  }
  ~CompareHostPages() {
    pages.reset();
    window.DestroyWindow();
  }
  CCompareTabItem* Show(const std::wstring& name) {
    CCompareTabItem* page = pages->Find(name);
    if (!page) return nullptr;
    strip->Tabs().SelectTab(strip->TabIndex(page));
    strip->OnLayout(true);
    ui::test::Pump();
    return page;
  }
  mfc::CWnd window;
  StripPanel* strip = nullptr;
  OwnPage own;
  CCompareConfigurationsFrame compare;
  std::unique_ptr<CCompareTabItems> pages;
};

using ui::test::Modal;

bool CompareTabButtonHidden(CTabToolBar& bar, int command) {
  return bar.SendMessage(TB_ISBUTTONHIDDEN, static_cast<WPARAM>(command)) != 0;
}

// A surface-parameters page shows one of its two view buttons, the current view's; either
// opens the menu of both views, the current one checked, and the choice switches the view and
// the button.
TEST_F(CompareHostTest, TheViewButtonOfASurfaceParametersPageSwitchesBetweenTableAndColumnChart) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  auto surface = std::make_shared<ExportingFeature>(9, L"Surface Parameters 1");
  session->features = {boost::make_shared<SummaryFeature>(surface)};
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    surface->mode = 0;
    CompareHostPages host(session, mode);
    CCompareTabItem* page = host.Show(L"Surface Parameters 1");
    ASSERT_NE(page, nullptr);
    CTabToolBar* bar = page->Toolbar();
    ASSERT_NE(bar, nullptr);
    const auto tab = host.compare.FindTab(L"Surface Parameters 1");
    std::vector<int> commands{kCmdTableView, kCmdColumnChartView, kCmdBarChart, kCmdLineChart, 0,
                              kCmdHighlightMinMax, kCmdDelta, kCmdDeltaReference};
    if (mode == 1) commands.insert(commands.end(), {0, kCmdFilterPane});
    commands.insert(commands.end(), {0, kCmdExport, kCmdOpenFolder});
    EXPECT_EQ(tab->ToolbarCommands(), commands);
    // The table shows its options; deltas are off, so no reference.
    for (const int id : {kCmdHighlightMinMax, kCmdDelta}) EXPECT_FALSE(CompareTabButtonHidden(*bar, id)) << id;
    for (const int id : {kCmdBarChart, kCmdLineChart, kCmdDeltaReference})
      EXPECT_TRUE(CompareTabButtonHidden(*bar, id)) << id;
    EXPECT_FALSE(CompareTabButtonHidden(*bar, kCmdTableView));
    EXPECT_TRUE(CompareTabButtonHidden(*bar, kCmdColumnChartView));
    EXPECT_EQ(page->ShownView(), kGridView);

    // Dismissed, the menu changes nothing.
    Modal().ExpectMenu().Dismiss();
    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdTableView));
    ASSERT_FALSE(Modal().Records().empty());
    const auto& items = Modal().Records().back().items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, static_cast<UINT>(kCmdTableView));
    EXPECT_EQ(items[0].text, L"Table");
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[1].id, static_cast<UINT>(kCmdColumnChartView));
    EXPECT_EQ(items[1].text, L"Column chart");
    EXPECT_FALSE(items[1].checked);
    Modal().VerifyAndReset();
    EXPECT_EQ(surface->mode, 0);

    Modal().ExpectMenu().Choose(kCmdColumnChartView);
    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdTableView));
    Modal().VerifyAndReset();
    EXPECT_EQ(surface->mode, 1);
    EXPECT_EQ(page->ShownView(), kChartView);
    EXPECT_EQ(page->ChartWindows().size(), 1u);
    EXPECT_TRUE(CompareTabButtonHidden(*bar, kCmdTableView));
    EXPECT_FALSE(CompareTabButtonHidden(*bar, kCmdColumnChartView));
    // The chart drawn as bars or lines; the table's options leave with the table.
    for (const int id : {kCmdBarChart, kCmdLineChart}) EXPECT_FALSE(CompareTabButtonHidden(*bar, id)) << id;
    for (const int id : {kCmdHighlightMinMax, kCmdDelta, kCmdDeltaReference})
      EXPECT_TRUE(CompareTabButtonHidden(*bar, id)) << id;
    EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdBarChart));
    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdLineChart));
    EXPECT_TRUE(surface->lines);
    EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdLineChart));
    EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdBarChart));
    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdBarChart));
    EXPECT_FALSE(surface->lines);

    Modal().ExpectMenu().Choose(kCmdTableView);
    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdColumnChartView));
    ASSERT_FALSE(Modal().Records().empty());
    EXPECT_TRUE(Modal().Records().back().items[1].checked) << "the chart was the current view";
    Modal().VerifyAndReset();
    EXPECT_EQ(surface->mode, 0);
    EXPECT_EQ(page->ShownView(), kGridView);
    EXPECT_FALSE(CompareTabButtonHidden(*bar, kCmdTableView));
  }
}

// The label of a page toolbar's button.
std::wstring CompareTabButtonLabelText(CTabToolBar& bar, int command) {
  wchar_t text[128] = L"";
  bar.SendMessage(TB_GETBUTTONTEXTW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(text));
  return text;
}

// A point-parameters page: min/max highlight toggled; delta on against the default item, the
// reference button then naming it and offering every item (items of the reference's name
// checked); another item chosen; delta off; a feature that cannot compare keeps no reference.
TEST_F(CompareHostTest, TheDeltaButtonsOfAPointParametersPageSetAndChooseTheReference) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  auto points = std::make_shared<ExportingFeature>(8, L"Point Parameters 1");
  session->features = {boost::make_shared<SummaryFeature>(points)};
  CompareHostPages host(session, 0);
  CCompareTabItem* page = host.Show(L"Point Parameters 1");
  ASSERT_NE(page, nullptr);
  CTabToolBar* bar = page->Toolbar();
  ASSERT_NE(bar, nullptr);
  const auto tab = host.compare.FindTab(L"Point Parameters 1");
  EXPECT_EQ(tab->ToolbarCommands(),
            (std::vector<int>{kCmdHighlightMinMax, kCmdDelta, kCmdDeltaReference, 0, kCmdExport, kCmdOpenFolder}));
  EXPECT_TRUE(CompareTabButtonHidden(*bar, kCmdDeltaReference));

  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdHighlightMinMax));
  EXPECT_TRUE(points->minMax);
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdHighlightMinMax));

  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdDelta));
  EXPECT_EQ(points->reference, (znq_compare::CompareItemKey{L"{A}", L"Default"}));
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdDelta));
  EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdHighlightMinMax)) << "no min/max beside deltas";
  EXPECT_FALSE(CompareTabButtonHidden(*bar, kCmdDeltaReference));
  EXPECT_EQ(CompareTabButtonLabelText(*bar, kCmdDeltaReference), L"Default");

  Modal().ExpectMenu().Choose(2);
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdDeltaReference));
  ASSERT_FALSE(Modal().Records().empty());
  const auto items = Modal().Records().back().items;
  Modal().VerifyAndReset();
  ASSERT_EQ(items.size(), 3u);
  const std::vector<std::pair<std::wstring, bool>> expected{{L"Default", true}, {L"Tall fins", false}, {L"Default", true}};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].id, i + 1);
    EXPECT_EQ(items[i].text, expected[i].first);
    EXPECT_EQ(items[i].checked, expected[i].second) << i;
  }
  EXPECT_EQ(points->reference, (znq_compare::CompareItemKey{L"{B}", L"Tall fins"}));
  EXPECT_EQ(CompareTabButtonLabelText(*bar, kCmdDeltaReference), L"Tall fins");
  // A dismissed menu keeps the reference.
  Modal().ExpectMenu().Dismiss();
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdDeltaReference));
  Modal().VerifyAndReset();
  EXPECT_EQ(points->reference, (znq_compare::CompareItemKey{L"{B}", L"Tall fins"}));

  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdDelta));
  EXPECT_TRUE(points->reference.empty());
  EXPECT_TRUE(CompareTabButtonHidden(*bar, kCmdDeltaReference));
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdHighlightMinMax));

  // A feature that cannot compare: set, then cleared at once (the button is offered by the
  // tab even though disabled, so the tab's command is run directly).
  points->canCompare = false;
  points->references.clear();
  tab->OnCommand(kCmdDelta);
  EXPECT_EQ(points->references,
            (std::vector<znq_compare::CompareItemKey>{{L"{A}", L"Default"}, {}}));
  EXPECT_TRUE(points->reference.empty());
  page->Fill();
  EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdDelta));
  EXPECT_TRUE(CompareTabButtonHidden(*bar, kCmdDeltaReference));
}

// A right-click on the table: copy and copy all always; on the header of a column other than
// the reference's, also the item that makes that column's configuration the reference.
TEST_F(CompareHostTest, TheTablesContextMenuOffersAColumnAsTheReference) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  auto points = std::make_shared<ExportingFeature>(8, L"Point Parameters 1");
  session->features = {boost::make_shared<SummaryFeature>(points)};
  CompareHostPages host(session, 0);
  CCompareTabItem* page = host.Show(L"Point Parameters 1");
  ASSERT_NE(page, nullptr);
  auto& grid = *page->Grids()[0].grid;
  ASSERT_EQ(grid.GetCols(), 3);
  std::vector<platform::winapi::MenuItem> shown;
  const auto rightClick = [&](int row, int col, UINT choice) {
    RECT cell{};
    EXPECT_TRUE(grid.GetCellRect(row, col, cell));
    if (choice)
      Modal().ExpectMenu().Choose(choice);
    else
      Modal().ExpectMenu().Dismiss();
    ui::test::Input::RightClick(
        ui::test::Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    ui::test::Pump();
    std::vector<UINT> ids;
    if (!Modal().Records().empty()) shown = Modal().Records().back().items;
    if (!Modal().Records().empty())
      for (const auto& item : Modal().Records().back().items) ids.push_back(item.id);
    Modal().VerifyAndReset();
    return ids;
  };
  using Ids = std::vector<UINT>;
  EXPECT_EQ(rightClick(1, 2, 0), (Ids{kCmdCopy, kCmdCopyAll})) << "a data cell";
  EXPECT_EQ(rightClick(0, 0, 0), (Ids{kCmdCopy, kCmdCopyAll})) << "the first column";
  EXPECT_EQ(rightClick(0, 2, kCmdMakeReference), (Ids{kCmdCopy, kCmdCopyAll, 0, kCmdMakeReference}));
  ASSERT_EQ(Modal().Records().size(), 0u);
  {
    // The reference item reads its string, after a separator.
    const auto& items = shown;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].text, std::wstring(LoadModuleString(16049).GetString()));
    EXPECT_EQ(items[3].text, L"Use as reference");
  }
  EXPECT_EQ(points->reference, (znq_compare::CompareItemKey{L"{B}", L"Tall fins"}));
  // (Two right-clicks in a row on one cell would make a double click: the cells alternate.)
  EXPECT_EQ(rightClick(0, 1, 0), (Ids{kCmdCopy, kCmdCopyAll, 0, kCmdMakeReference}));
  EXPECT_EQ(rightClick(0, 2, 0), (Ids{kCmdCopy, kCmdCopyAll})) << "the reference's own column";
  // An item that cannot be used is not offered.
  points->items[0].hasError = true;
  EXPECT_EQ(rightClick(0, 1, 0), (Ids{kCmdCopy, kCmdCopyAll}));
}

// The definition list: injections under one group row per study in the order first seen,
// each row with its kind's picture, a feature that cannot be compared noted in grey; the
// expand-all option read from the session at start and written back from the menu over row 1;
// the tree's sort option likewise; a chosen feature row marks its tab and the current tab stays.
TEST_F(CompareHostTest, TheDefinitionListGroupsInjectionsNotesAvailabilityAndKeepsItsOptionsInTheSession) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  session->features.clear();
  const auto add = [&](int kind, const wchar_t* name, const wchar_t* group, int availability) {
    auto f = boost::make_shared<SummaryFeature>(std::make_shared<ExportingFeature>(kind, name));
    f->group = group;
    f->availability = availability;
    session->features.push_back(f);
  };
  add(7, L"Injection 1", L"Study B", 0);
  add(7, L"Injection 2", L"Study A", 0);
  add(7, L"Injection 3", L"Study B", 0);
  add(3, L"Cut Plot 1", L"", 1);
  session->expand = true;
  CompareHostPages host(session, 0);
  EXPECT_TRUE(host.compare.grouping) << "the option as the session kept it";
  CCompareTabItem* definition = host.pages->Find(L"");
  ASSERT_NE(definition, nullptr);
  host.strip->Tabs().SelectTab(host.strip->TabIndex(definition));
  host.strip->OnLayout(true);
  ui::test::Pump();
  auto& list = *definition->Grids()[0].grid;
  const auto texts = [&] {
    std::vector<std::wstring> out;
    for (int r = 1; r < list.GetRows(); ++r) out.emplace_back(list.GetText(r, 0).c_str());
    return out;
  };
  const std::wstring cutPlots = LoadModuleString(15040).GetString();
  EXPECT_EQ(texts(), (std::vector<std::wstring>{L"All features", cutPlots, L"Cut Plot 1", L"Study B", L"Injection 1",
                                                 L"Injection 3", L"Study A", L"Injection 2"}));
  ASSERT_EQ(list.GetCols(), 3);
  gridkit::IGridControl* kit = list.GetGrid();
  const auto cell = [&](int setting, int r, int c) {
    VARIANT v{};
    kit->get_Cell(setting, r, c, r, c, &v);
    return v.vt == VT_I8 || v.vt == VT_UI8 ? static_cast<long long>(v.llVal) : static_cast<long long>(v.lVal);
  };
  for (int r = 1; r < list.GetRows(); ++r) EXPECT_NE(cell(gridkit::kCellPicture, r, 0), 0) << "row " << r;
  EXPECT_EQ(std::wstring(list.GetText(3, 2).c_str()), std::wstring(LoadModuleString(16472).GetString()));
  EXPECT_EQ(cell(gridkit::kCellForeColor, 3, 2), 0x969696);
  EXPECT_EQ(std::wstring(list.GetText(5, 2).c_str()), L"") << "an injection that can be compared";

  // The menu over row 1 only: its item is the option, checked as it is now.
  const auto rightClick = [&](FlexGrid::IFlexGrid& grid, int row, UINT choice) {
    RECT r{};
    EXPECT_TRUE(grid.GetCellRect(row, 0, r));
    if (choice) Modal().ExpectMenu().Choose(choice);  // none expected: a menu fails the test
    ui::test::Input::RightClick(ui::test::Input::At(grid.GetHwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ui::test::Pump();
    std::vector<platform::winapi::MenuItem> items;
    if (!Modal().Records().empty()) items = Modal().Records().back().items;
    Modal().VerifyAndReset();
    return items;
  };
  EXPECT_TRUE(rightClick(list, 2, 0).empty()) << "no menu below row 1";
  auto items = rightClick(list, 1, kCmdExpandAll);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, static_cast<UINT>(kCmdExpandAll));
  EXPECT_EQ(items[0].text, std::wstring(LoadModuleString(15050).GetString()));
  EXPECT_TRUE(items[0].checked);
  EXPECT_NE(items[0].picture, nullptr);
  EXPECT_EQ(session->options, (std::vector<std::string>{"expand off"}));
  EXPECT_EQ(texts(), (std::vector<std::wstring>{L"All features", L"Cut Plot 1", L"Study B", L"Injection 1",
                                                 L"Injection 3", L"Study A", L"Injection 2"}))
      << "injections stay grouped without the option";
  auto& tree = *definition->Grids()[1].grid;
  if (tree.GetRows() > 1) {
    items = rightClick(tree, 1, kCmdSort);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, std::wstring(LoadModuleString(16060).GetString()));
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(session->options, (std::vector<std::string>{"expand off", "sort on"}));
  }

  // Choosing Injection 2's row marks its tab; the current tab stays.
  const auto current = host.compare.GetCurrentTab();
  RECT r{};
  ASSERT_TRUE(list.GetCellRect(7, 0, r));
  ui::test::Input::Click(ui::test::Input::At(list.GetHwnd(), r.left + 4, (r.top + r.bottom) / 2));
  ui::test::Pump();
  EXPECT_EQ(host.compare.MarkedTabs(), (std::vector<std::wstring>{L"Injection 2"}));
  CCompareTabItem* marked = host.pages->Find(L"Injection 2");
  ASSERT_NE(marked, nullptr);
  EXPECT_TRUE(host.strip->Tabs().IsTabMarked(host.strip->TabIndex(marked)));
  EXPECT_FALSE(host.strip->Tabs().IsTabMarked(host.strip->TabIndex(host.pages->Find(L"Injection 1"))));
  EXPECT_EQ(host.compare.GetCurrentTab(), current);
}

// A feature row chosen in the definition list scrolls the strip's row until that feature's
// tab is in view, to the right and back to the left, and the current tab stays.
TEST_F(CompareHostTest, AChosenFeatureRowScrollsItsTabIntoViewAndTheCurrentTabStays) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  session->features.clear();
  constexpr int kFeatures = 10;
  const auto name = [](int n) { return L"Cut plot across the fin array " + std::to_wstring(n); };
  for (int n = 1; n <= kFeatures; ++n)
    session->features.push_back(boost::make_shared<SummaryFeature>(std::make_shared<ExportingFeature>(3, name(n))));
  CompareHostPages host(session, 0);
  CCompareTabItem* definition = host.pages->Find(L"");
  ASSERT_NE(definition, nullptr);
  host.strip->Tabs().SelectTab(host.strip->TabIndex(definition));
  host.strip->OnLayout(true);
  ui::test::Pump();
  const HWND tabs = host.strip->Tabs().m_hWnd;
  const HWND arrows = FindWindowExW(tabs, nullptr, UPDOWN_CLASSW, nullptr);
  ASSERT_TRUE(arrows && IsWindowVisible(arrows)) << "the tabs overflow the strip";
  RECT limit{};
  GetWindowRect(arrows, &limit);
  MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&limit), 2);
  const auto inView = [&](const std::wstring& feature) {
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(host.strip->TabIndex(host.pages->Find(feature))),
                 reinterpret_cast<LPARAM>(&r));
    return r.left >= 0 && r.right <= limit.left;
  };
  ASSERT_FALSE(inView(name(kFeatures))) << "the last tab starts out of view";
  auto& list = *definition->Grids()[0].grid;
  const auto rowOf = [&](const std::wstring& text) {
    for (int r = 1; r < list.GetRows(); ++r)
      if (std::wstring(list.GetText(r, 0).c_str()) == text) return r;
    return -1;
  };
  const int current = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  for (const int n : {kFeatures, 1, kFeatures - 1}) {
    SCOPED_TRACE(n);
    const int row = rowOf(name(n));
    ASSERT_GT(row, 0);
    RECT cell{};
    ASSERT_TRUE(list.GetCellRect(row, 0, cell));
    ui::test::Input::Click(ui::test::Input::At(list.GetHwnd(), cell.left + 4, (cell.top + cell.bottom) / 2));
    ui::test::Pump();
    EXPECT_EQ(host.compare.MarkedTabs(), std::vector<std::wstring>{name(n)});
    EXPECT_TRUE(inView(name(n)));
    EXPECT_EQ(static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)), current) << "the definition page stays current";
  }
}

// The input data's page toggles its difference options.
TEST_F(CompareHostTest, TheInputDataPageTogglesItsDifferenceOptions) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  auto input = std::make_shared<ExportingFeature>(1, L"Input Data");
  session->features = {boost::make_shared<SummaryFeature>(input)};
  CompareHostPages host(session, 0);
  CCompareTabItem* page = host.Show(L"Input Data");
  ASSERT_NE(page, nullptr);
  CTabToolBar* bar = page->Toolbar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(host.compare.FindTab(L"Input Data")->ToolbarCommands(),
            (std::vector<int>{kCmdDiffOnly, kCmdHighlightDiff, 0, kCmdExport}));
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdDiffOnly));
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdHighlightDiff));
  EXPECT_TRUE(input->diffOnly);
  EXPECT_TRUE(input->highlightDiff);
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdDiffOnly));
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdDiffOnly));
  EXPECT_FALSE(input->diffOnly);
  EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdDiffOnly));
  EXPECT_TRUE(input->highlightDiff);
}

// A scene page's toolbar follows its view: pictures offer the view choice only; the min/max
// table adds its min/max kind and the export. Each drop-down's menu names both choices, the
// current one checked, and a choice switches the view or the kind.
TEST_F(CompareHostTest, TheSceneToolbarSwitchesViewsAndMinMaxKindsThroughItsMenus) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<HostSceneSession>();
  HostPictureScene& scene = *session->feature->scene;
  CompareHostPages host(session, 0);
  CCompareTabItem* page = host.Show(L"Cut Plot 1");
  ASSERT_NE(page, nullptr);
  CTabToolBar* bar = page->Toolbar();
  ASSERT_NE(bar, nullptr);
  const auto tab = host.compare.FindTab(L"Cut Plot 1");
  EXPECT_EQ(tab->ToolbarCommands(),
            (std::vector<int>{kCmdSceneImages, kCmdSceneMinMaxTable, 0, kCmdSceneColorBar, 0, kCmdSceneImageMode,
                              kCmdSceneViews, 0, kCmdScenePlotMinMax, kCmdSceneGlobalMinMax, 0, kCmdHighlightMinMax,
                              kCmdDelta, kCmdDeltaReference, kCmdSceneImageSettings, 0, kCmdExport, kCmdSceneSaveImages,
                              kCmdOpenFolder}));
  const auto shown = [&] {
    std::vector<int> ids;
    for (const int id : tab->ToolbarCommands())
      if (id && !CompareTabButtonHidden(*bar, id)) ids.push_back(id);
    return ids;
  };
  EXPECT_EQ(page->ShownView(), kThumbnailView);
  const std::vector<int> pictures{kCmdSceneImages, kCmdSceneImageSettings, kCmdSceneSaveImages, kCmdOpenFolder};
  EXPECT_EQ(shown(), pictures);

  const auto menuOf = [&](int button, UINT choice) {
    std::vector<std::pair<UINT, bool>> items;
    if (choice)
      Modal().ExpectMenu().Choose(choice);
    else
      Modal().ExpectMenu().Dismiss();
    ClickCompareTabButton(*bar, button);
    if (!Modal().Records().empty())
      for (const auto& item : Modal().Records().back().items) items.emplace_back(item.id, item.checked);
    Modal().VerifyAndReset();
    return items;
  };
  using Items = std::vector<std::pair<UINT, bool>>;
  EXPECT_EQ(menuOf(kCmdSceneImages, 0), (Items{{kCmdSceneImages, true}, {kCmdSceneMinMaxTable, false}}));
  EXPECT_EQ(scene.mode, 0) << "a dismissed menu changes nothing";
  EXPECT_EQ(menuOf(kCmdSceneImages, kCmdSceneMinMaxTable), (Items{{kCmdSceneImages, true}, {kCmdSceneMinMaxTable, false}}));
  EXPECT_EQ(scene.mode, 1);
  EXPECT_EQ(page->ShownView(), kGridView);
  EXPECT_EQ(std::wstring(page->Grids()[0].grid->GetText(2, 2).c_str()), L"305");
  EXPECT_EQ(shown(), (std::vector<int>{kCmdSceneMinMaxTable, kCmdSceneGlobalMinMax, kCmdHighlightMinMax, kCmdDelta,
                                       kCmdExport, kCmdOpenFolder}));

  EXPECT_EQ(menuOf(kCmdSceneGlobalMinMax, kCmdScenePlotMinMax),
            (Items{{kCmdScenePlotMinMax, false}, {kCmdSceneGlobalMinMax, true}}));
  EXPECT_EQ(scene.global, 0);
  EXPECT_EQ(shown(), (std::vector<int>{kCmdSceneMinMaxTable, kCmdScenePlotMinMax, kCmdHighlightMinMax, kCmdDelta,
                                       kCmdExport, kCmdOpenFolder}));

  EXPECT_EQ(menuOf(kCmdSceneMinMaxTable, kCmdSceneImages), (Items{{kCmdSceneImages, false}, {kCmdSceneMinMaxTable, true}}));
  EXPECT_EQ(scene.mode, 0);
  EXPECT_EQ(page->ShownView(), kThumbnailView);
  EXPECT_EQ(shown(), pictures);
}

// An advanced PCB's page has only the folder (and, inside the study panel, the filter).
TEST_F(CompareHostTest, AnAdvancedPcbPageHasNoViewChoices) {
  CCompareConfigurationsFrame standalone(0), embedded(1);
  const CFeatureTab alone(standalone, L"PCB 1", 19), inside(embedded, L"PCB 1", 19);
  EXPECT_EQ(alone.ToolbarCommands(), (std::vector<int>{kCmdSceneImageSettings, 0, kCmdSceneSaveImages, kCmdOpenFolder}));
  EXPECT_EQ(inside.ToolbarCommands(), (std::vector<int>{kCmdSceneImageSettings, 0, kCmdFilterPane, 0,
                                                        kCmdSceneSaveImages, kCmdOpenFolder}));
  const CFeatureTab cut(embedded, L"Cut Plot 1", 3);
  EXPECT_EQ(cut.ToolbarCommands(),
            (std::vector<int>{kCmdSceneImages, kCmdSceneMinMaxTable, kCmdSceneInputData, 0, kCmdSceneColorBar, 0,
                              kCmdSceneImageMode, kCmdSceneViews, 0, kCmdScenePlotMinMax, kCmdSceneGlobalMinMax, 0,
                              kCmdHighlightMinMax, kCmdDelta, kCmdDeltaReference, kCmdSceneImageSettings, 0,
                              kCmdFilterPane, 0, kCmdExport, kCmdSceneSaveImages, kCmdOpenFolder}));
}

// The results export's page saves every configuration's results through its feature (the
// views refilled when the feature did not), beside the folder button.
TEST_F(CompareHostTest, TheSaveAllResultsButtonOfTheResultsExportPageReachesTheFeature) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  auto results = std::make_shared<ExportingFeature>(16, L"Export Results 1");
  session->features = {boost::make_shared<SummaryFeature>(results)};
  CompareHostPages host(session, 0);
  CCompareTabItem* page = host.Show(L"Export Results 1");
  ASSERT_NE(page, nullptr);
  CTabToolBar* bar = page->Toolbar();
  ASSERT_NE(bar, nullptr);
  const auto tab = host.compare.FindTab(L"Export Results 1");
  EXPECT_EQ(tab->ToolbarCommands(), (std::vector<int>{kCmdSaveAllResults, kCmdOpenFolder}));
  EXPECT_LT(bar->CommandToIndex(kCmdExport), 0);
  const int fills = tab->FillCount();
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdSaveAllResults));
  EXPECT_EQ(results->asked, std::vector<bool>{false});
  EXPECT_EQ(tab->FillCount(), fills);
  results->exports = false;
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdSaveAllResults));
  EXPECT_EQ(results->asked.size(), 2u);
  EXPECT_GT(tab->FillCount(), fills);
}


// A goal plot that keeps its views as the comparer keeps them.
struct GoalPlotFeature : ExportingFeature, znq_compare::IZNQCompareGoalPlotView {
  GoalPlotFeature() : ExportingFeature(13, L"Goals") {}
  int GetPlotMode() const override { return plotMode; }
  void SetPlotMode(int m) override { plotMode = m; }
  int GetAbscissa() const override { return abscissa; }
  void SetAbscissa(int a, int again) override {
    abscissa = a;
    abscissaAgain = again;
  }
  int GetValueKind() const override { return valueKind; }
  void SetValueKind(int k) override { valueKind = k; }
  std::wstring GetDesignPointParameter() const override { return designPoint; }
  void SetDesignPointParameter(const std::wstring& d) override { designPoint = d; }
  int plotMode = 0, abscissa = 0, abscissaAgain = -1, valueKind = 0;
  std::wstring designPoint;
};

// The goals, surface-parameter and XY-plot pages draw their drop-downs' arrows; the others not.
TEST_F(CompareHostTest, ThePagesThatChooseWhatTheirChartIsDrawnOverShowTheDropDownArrows) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  session->features = {boost::make_shared<SummaryFeature>(std::make_shared<GoalPlotFeature>()),
                       boost::make_shared<SummaryFeature>(std::make_shared<ExportingFeature>(9, L"Surface Parameters 1")),
                       boost::make_shared<SummaryFeature>(std::make_shared<ExportingFeature>(17, L"Summary"))};
  CompareHostPages host(session, 0);
  const struct {
    const wchar_t* page;
    bool arrows;
  } cases[] = {{L"Goals", true}, {L"Surface Parameters 1", true}, {L"Summary", false}};
  for (const auto& c : cases) {
    CCompareTabItem* page = host.Show(c.page);
    ASSERT_TRUE(page && page->Toolbar()) << platform::ToUtf8(c.page);
    const LRESULT style = page->Toolbar()->SendMessage(TB_GETEXTENDEDSTYLE);
    EXPECT_EQ((style & TBSTYLE_EX_DRAWDDARROWS) != 0, c.arrows) << platform::ToUtf8(c.page);
  }
}

// The items of the menu a click on a page toolbar's button opens, by id, text and check mark.
using CompareMenuItems = std::vector<std::tuple<UINT, std::wstring, bool>>;
CompareMenuItems CompareTabMenuOf(CTabToolBar& bar, int button, UINT choice) {
  if (choice)
    Modal().ExpectMenu().Choose(choice);
  else
    Modal().ExpectMenu().Dismiss();
  ClickCompareTabButton(bar, button);
  CompareMenuItems items;
  if (!Modal().Records().empty())
    for (const auto& item : Modal().Records().back().items) items.emplace_back(item.id, item.text, item.checked);
  Modal().VerifyAndReset();
  return items;
}

// The goals page with the goal history: summary table or lines chart, the lines chart's
// abscissa (physical time only when the goals have one) and value kind, each a drop-down whose
// button names the current choice.
TEST_F(CompareHostTest, TheGoalsToolbarSwitchesThePlotModeAbscissaAndValueKind) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  auto plot = std::make_shared<GoalPlotFeature>();
  plot->valueKind = 5;
  session->features = {boost::make_shared<SummaryFeature>(plot)};
  services.view_service->goal_history_flag = true;
  bool& physical = services.view_service->physical_time;
  CompareHostPages host(session, 0, services.view_service);
  CCompareTabItem* page = host.Show(L"Goals");
  ASSERT_NE(page, nullptr);
  CTabToolBar* bar = page->Toolbar();
  ASSERT_NE(bar, nullptr);
  const auto tab = host.compare.FindTab(L"Goals");
  EXPECT_EQ(tab->ToolbarCommands(),
            (std::vector<int>{kCmdGoalSummary, kCmdGoalLines, 0, kCmdTableView, kCmdColumnChartView, kCmdLineChart,
                              kCmdBarChart, 0, 16017, 16016, 16019, 16018, 16063, 16064, 16065, 16066, 16067, 16068,
                              16069, kCmdHighlightMinMax, kCmdDelta, kCmdDeltaReference, kCmdGoalFilterPane, 0,
                              kCmdExport, kCmdOpenFolder}));
  const auto shown = [&] {
    std::vector<int> ids;
    for (const int id : tab->ToolbarCommands())
      if (id && !CompareTabButtonHidden(*bar, id)) ids.push_back(id);
    return ids;
  };
  EXPECT_EQ(shown(), (std::vector<int>{kCmdGoalSummary, kCmdTableView, 16064, kCmdHighlightMinMax, kCmdDelta,
                                       kCmdGoalFilterPane, kCmdExport, kCmdOpenFolder}));
  EXPECT_EQ(CompareTabButtonLabelText(*bar, kCmdGoalSummary), L"Table");
  EXPECT_EQ(CompareTabButtonLabelText(*bar, 16064), L"Delta");
  EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdGoalFilterPane)) << "no pane in the standalone panel";

  // The summary offers every value kind.
  EXPECT_EQ(CompareTabMenuOf(*bar, 16064, 0).size(), 7u);
  EXPECT_EQ(CompareTabMenuOf(*bar, kCmdGoalSummary, 0),
            (CompareMenuItems{{kCmdGoalSummary, L"Table", true},
                              {kCmdGoalLines, L"Chart", false}}));
  EXPECT_EQ(plot->plotMode, 0) << "a dismissed menu changes nothing";
  // The lines chart has no delta: it shows the values.
  CompareTabMenuOf(*bar, kCmdGoalSummary, kCmdGoalLines);
  EXPECT_EQ(plot->plotMode, 1);
  EXPECT_EQ(plot->valueKind, 0);
  EXPECT_EQ(page->ShownView(), kChartView);
  EXPECT_EQ(shown(), (std::vector<int>{kCmdGoalLines, 16016, 16069, kCmdGoalFilterPane, kCmdExport, kCmdOpenFolder}));
  EXPECT_EQ(CompareTabButtonLabelText(*bar, 16016), L"CPU time");

  EXPECT_EQ(CompareTabMenuOf(*bar, 16016, 0), (CompareMenuItems{{16017, L"Iterations", false},
                                                                 {16016, L"CPU time", true},
                                                                 {16019, L"Travels", false}}));
  physical = true;
  const auto withPhysical = CompareTabMenuOf(*bar, 16016, 16019);
  ASSERT_EQ(withPhysical.size(), 4u);
  EXPECT_EQ(withPhysical.back(), (std::tuple<UINT, std::wstring, bool>{16018, L"Physical time", false}));
  EXPECT_EQ(plot->abscissa, 3);
  EXPECT_EQ(plot->abscissaAgain, 3) << "the kind is passed twice";
  EXPECT_EQ(shown(), (std::vector<int>{kCmdGoalLines, 16019, 16069, kCmdGoalFilterPane, kCmdExport, kCmdOpenFolder}));
  EXPECT_EQ(CompareTabButtonLabelText(*bar, 16019), L"Travels");

  // Values, average, minimum and maximum only in the lines chart.
  const auto values = CompareTabMenuOf(*bar, 16069, 16067);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], (std::tuple<UINT, std::wstring, bool>{16069, L"Value", true}));
  EXPECT_EQ(std::get<0>(values[3]), 16066u);
  EXPECT_EQ(plot->valueKind, 2);
  EXPECT_FALSE(CompareTabButtonHidden(*bar, 16067));
  EXPECT_EQ(CompareTabButtonLabelText(*bar, 16067), L"Minimum values");

  CompareTabMenuOf(*bar, kCmdGoalLines, kCmdGoalSummary);
  EXPECT_EQ(plot->plotMode, 0);
  EXPECT_EQ(page->ShownView(), kGridView);
  EXPECT_EQ(shown(), (std::vector<int>{kCmdGoalSummary, kCmdTableView, 16067, kCmdHighlightMinMax, kCmdDelta,
                                       kCmdGoalFilterPane, kCmdExport, kCmdOpenFolder}));
  // The summary's column chart: bars or lines, the table's options gone.
  CompareTabMenuOf(*bar, kCmdTableView, kCmdColumnChartView);
  EXPECT_EQ(shown(), (std::vector<int>{kCmdGoalSummary, kCmdColumnChartView, kCmdLineChart, kCmdBarChart, 16067,
                                       kCmdGoalFilterPane, kCmdExport, kCmdOpenFolder}));
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdLineChart));
  EXPECT_TRUE(plot->lines);
}

bool OffersGoalSummary(CompareHostPages& host) {
  const auto ids = host.compare.FindTab(L"Goals")->ToolbarCommands();
  return std::find(ids.begin(), ids.end(), kCmdGoalSummary) != ids.end();
}

// The goals page asks the host's view service whether the history can be shown: the flag set,
// or the state 5; the panel opened by the host reaches the service of its panel host.
TEST_F(CompareHostTest, TheGoalsToolbarReadsTheHistoryFromTheHostsViewService) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  {
    CCompareTabrixFrame* panel = Panel(Open());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Compare().GetViewService(), services.view_service);
  }
  auto session = boost::make_shared<SummarySession>();
  session->features = {boost::make_shared<SummaryFeature>(std::make_shared<GoalPlotFeature>())};
  struct Case {
    bool flag;
    int state;
    bool history;
  };
  for (const Case c : {Case{false, 0, false}, Case{true, 0, true}, Case{false, 5, true}, Case{false, 4, false},
                       Case{true, 5, true}}) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << " state " << c.state);
    auto service = host::MakeScriptedServices().view_service;
    service->goal_history_flag = c.flag;
    service->goal_history_state = c.state;
    CompareHostPages host(session, 0, service);
    ASSERT_NE(host.Show(L"Goals"), nullptr);
    EXPECT_EQ(OffersGoalSummary(host), c.history);
    EXPECT_EQ(OffersGoalSummary(host), c.history) << "asked once more";
  }
  // Without a service there is no history.
  CompareHostPages none(session, 0);
  ASSERT_NE(none.Show(L"Goals"), nullptr);
  EXPECT_FALSE(OffersGoalSummary(none));
}

// Inside the study panel: the design point's button with the column chart, bars and lines only
// without a design point, and the goal filter's pane, which closes by its own buttons and
// keeps both filter buttons disabled while open.
TEST_F(CompareHostTest, TheEmbeddedGoalsToolbarOffersTheDesignPointAndTheGoalFilter) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  auto plot = std::make_shared<GoalPlotFeature>();
  plot->mode = 1;
  session->features = {boost::make_shared<SummaryFeature>(plot)};
  {
    // Without the history the toolbar reads as the summary table: the design point hidden.
    CompareHostPages plain(session, 1);
    CCompareTabItem* page = plain.Show(L"Goals");
    ASSERT_TRUE(page && page->Toolbar());
    EXPECT_TRUE(CompareTabButtonHidden(*page->Toolbar(), kCmdDesignPoint));
  }
  services.view_service->goal_history_state = 5;
  CompareHostPages host(session, 1, services.view_service);
  CCompareTabItem* page = host.Show(L"Goals");
  ASSERT_NE(page, nullptr);
  CTabToolBar* bar = page->Toolbar();
  ASSERT_NE(bar, nullptr);
  const auto tab = host.compare.FindTab(L"Goals");
  EXPECT_FALSE(CompareTabButtonHidden(*bar, kCmdDesignPoint));
  EXPECT_EQ(CompareTabButtonLabelText(*bar, kCmdDesignPoint), L"Scenario");
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdLineChart));
  EXPECT_EQ(CompareTabMenuOf(*bar, kCmdDesignPoint, kCmdDesignPoint),
            (CompareMenuItems{{kCmdDesignPoint, L"All scenarios", true}}));
  EXPECT_TRUE(plot->designPoint.empty());
  plot->designPoint = L"Fin count";
  page->Fill();
  EXPECT_EQ(CompareTabButtonLabelText(*bar, kCmdDesignPoint), L"Fin count");
  for (const int id : {kCmdLineChart, kCmdBarChart})
    EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, id)) << "a design point's chart is drawn as it comes";
  CompareTabMenuOf(*bar, kCmdDesignPoint, kCmdDesignPoint);
  EXPECT_TRUE(plot->designPoint.empty());

  // The goal filter's pane.
  ParametricStudy::Splitter* splitter = page->FilterSplitter();
  ASSERT_NE(splitter, nullptr);
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdGoalFilterPane));
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdGoalFilterPane));
  ASSERT_NE(tab->GetGoalsFilter(), nullptr);
  EXPECT_TRUE(tab->GetGoalsFilter()->IsOpen());
  EXPECT_FALSE(tab->GetParamsFilter()->IsOpen());
  EXPECT_TRUE(splitter->IsRightPaneShown());
  EXPECT_EQ(page->FilterGrid().grid->GetRows(), static_cast<int>(tab->GetGoalsFilter()->rows().size()))
      << "the goal filter's rows from the first, with no header";
  for (const int id : {kCmdGoalFilterPane, kCmdFilterPane})
    EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, id)) << id;
  ParametricStudy::Flyout::Dialog* dialog = page->FilterDialog();
  ASSERT_NE(dialog, nullptr);
  RECT r{};
  dialog->Button(1)->GetClientRect(&r);
  ui::test::Input::Click(ui::test::Input::At(dialog->Button(1)->m_hWnd, r.right / 2, r.bottom / 2));
  ui::test::Pump();
  EXPECT_FALSE(tab->GetGoalsFilter()->IsOpen());
  EXPECT_FALSE(splitter->IsRightPaneShown());
  for (const int id : {kCmdGoalFilterPane, kCmdFilterPane})
    EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONENABLED, id)) << id;
}


// A goal plot whose scenarios S1..S4 the parameter filter can hide: A is 1 for S1 and S2, 2 for
// S3 and S4; B is 10 for S1 and S3, 20 for S2 and S4.
struct ScenarioScene : znq_compare::IZNQScenarioVisibility {
  bool shown = true;
  bool IsVisible() const override { return shown; }
  void SetVisible(bool v) override { shown = v; }
};
struct DesignPointPlot : GoalPlotFeature, znq_compare::IZNQCompareScenarios {
  std::vector<znq_compare::CompareScenarioEntry> GetScenarioEntries() override {
    std::vector<znq_compare::CompareScenarioEntry> out;
    for (std::size_t i = 0; i < scenarios.size(); ++i) out.push_back({L"S" + std::to_wstring(i + 1), scenarios[i]});
    return out;
  }
  std::vector<std::shared_ptr<ScenarioScene>> scenarios{std::make_shared<ScenarioScene>(), std::make_shared<ScenarioScene>(),
                                                        std::make_shared<ScenarioScene>(), std::make_shared<ScenarioScene>()};
};
ComparePSDefinition TwoParameterDefinition() {
  return {{-1, 0, L"A", L"A", {{-1, false, L"1", {L"S1", L"S2"}}, {-1, false, L"2", {L"S3", L"S4"}}}},
          {-1, 1, L"B", L"B", {{-1, false, L"10", {L"S1", L"S3"}}, {-1, false, L"20", {L"S2", L"S4"}}}}};
}

// The goal plot's column chart: over every scenario, or inside the study panel over the design
// point chosen, each chart described by the fixed parameters and its points joined only when
// one parameter is left free; the value kind names the charts.
TEST_F(CompareHostTest, TheGoalPlotsColumnChartIsDrawnOverTheDesignPointInsideTheStudy) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  services.view_service->goal_history_state = 5;
  struct Case {
    int mode;
    const wchar_t* over;
    std::vector<bool> shown;
    const wchar_t* source;
    std::wstring fixed;
    bool joined;
  };
  const Case cases[] = {
      {1, L"", {true, true, true, true}, L"all", L"", true},
      {0, L"B", {true, true, true, true}, L"all", L"", true},
      {1, L"B", {true, true, true, true}, L"design points", L"", false},   // A and B both free
      {1, L"B", {false, false, true, true}, L"design points", L"A = 2", true},
      {1, L"B", {false, false, true, false}, L"design points", L"A = 2\nB = 10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " over " << platform::ToUtf8(c.over) << " fixed "
                                    << platform::ToUtf8(c.fixed));
    auto session = boost::make_shared<SummarySession>();
    auto plot = std::make_shared<DesignPointPlot>();
    plot->mode = 1;
    plot->valueKind = 2;
    plot->designPoint = c.over;
    for (std::size_t i = 0; i < c.shown.size(); ++i) plot->scenarios[i]->shown = c.shown[i];
    session->features = {boost::make_shared<SummaryFeature>(plot)};
    CompareHostPages host(session, c.mode, services.view_service);
    host.compare.SetDefinition(TwoParameterDefinition());
    CCompareTabItem* page = host.Show(L"Goals");
    ASSERT_NE(page, nullptr);
    const auto tab = host.compare.FindTab(L"Goals");
    tab->Invalidate();  // as the study does after giving the definition
    page->Fill();
    ASSERT_FALSE(plot->chartCalls.empty());
    EXPECT_EQ(plot->chartCalls.back(), c.source);
    EXPECT_EQ(tab->Look().joined, c.joined);
    EXPECT_EQ(tab->Look().lines, false) << "bars, as the comparer keeps them";
    EXPECT_EQ(tab->Look().abscissa, std::wstring(c.source) == L"all" ? L"" : c.over);
    ASSERT_EQ(page->ShownView(), kChartView);
    ASSERT_EQ(page->ChartWindows().size(), tab->Charts().size());
    for (const auto& chart : tab->Charts()) EXPECT_EQ(chart.description, c.fixed);
    // The windows are named after the charts and the value kind.
    znq_rpr::ChartInfo info;
    ASSERT_TRUE(page->ChartWindows()[0]->ReadSettings(info));
    EXPECT_EQ(info.name, L"Mass flow (Minimum values)");
  }
}

// A design-point plot whose table has a column per parameter, so that the filter can mark them.
struct ParameterColumnsPlot : DesignPointPlot {
  std::shared_ptr<znq_compare::CompareTableData> GetTable(bool) override {
    auto table = std::make_shared<znq_compare::CompareTableData>();
    table->columns = {L"A", L"B"};
    table->rows.push_back({L"Mass flow", {L"1", L"2"}});
    return table;
  }
};

// The filter panes: each titled by its own string, the parameter filter's option box (id 6)
// under string 16362 and hidden for the goals; the rows fill the grid from its first row; a
// click on a value's box hides its scenarios and puts the filter picture on its column's header.
TEST_F(CompareHostTest, TheFilterPanesCarryTheirTitlesOptionAndRowsAndMarkTheFilteredColumns) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  auto plot = std::make_shared<ParameterColumnsPlot>();
  session->features = {boost::make_shared<SummaryFeature>(plot)};
  CompareHostPages host(session, 1);
  host.compare.SetDefinition(TwoParameterDefinition());
  CCompareTabItem* page = host.Show(L"Goals");
  ASSERT_NE(page, nullptr);
  CTabToolBar* bar = page->Toolbar();
  ASSERT_NE(bar, nullptr);
  const auto tab = host.compare.FindTab(L"Goals");
  auto& table = *page->Grids()[0].grid;
  const auto picture = [&](int col) {
    VARIANT v{};
    table.GetGrid()->get_Cell(gridkit::kCellPicture, 0, col, 0, col, &v);
    return v.llVal != 0 || v.lVal != 0;
  };
  for (int col = 1; col <= 2; ++col) EXPECT_FALSE(picture(col)) << "nothing filtered yet";

  struct Pane {
    int button;
    UINT title;
    bool option;
  };
  for (const Pane& pane : {Pane{kCmdGoalFilterPane, 10008, false}, Pane{kCmdFilterPane, 16355, true}}) {
    SCOPED_TRACE(pane.button);
    ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, pane.button));
    ParametricStudy::Flyout::Dialog* dialog = page->FilterDialog();
    ASSERT_NE(dialog, nullptr);
    wchar_t title[128] = L"";
    ::GetWindowTextW(dialog->GetHeader().m_hWnd, title, 128);
    EXPECT_EQ(std::wstring(title), std::wstring(LoadModuleString(pane.title).GetString()));
    const HWND option = ::GetDlgItem(dialog->m_hWnd, 6);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(::IsWindowVisible(option) != 0, pane.option);
    if (pane.option) {
      wchar_t text[128] = L"";
      ::GetWindowTextW(option, text, 128);
      EXPECT_EQ(std::wstring(text), std::wstring(LoadModuleString(16362).GetString()));
      EXPECT_EQ(::SendMessageW(option, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }
    auto& grid = *page->FilterGrid().grid;
    EXPECT_EQ(grid.GetFixedRows(), 0);
    const CFlyoutContent* filter = tab->OpenFilter();
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(grid.GetRows(), static_cast<int>(filter->rows().size()));
    const std::wstring first = grid.GetText(0, 0).c_str();
    EXPECT_EQ(first, pane.option ? std::wstring(L"A") : std::wstring(LoadModuleString(10006).GetString()));
    if (!pane.option) {
      RECT r{};
      dialog->Button(2)->GetClientRect(&r);
      ui::test::Input::Click(ui::test::Input::At(dialog->Button(2)->m_hWnd, r.right / 2, r.bottom / 2));
      ui::test::Pump();
      continue;
    }
    // Row 1 is A = 1 (S1 and S2): its box clicked off hides them and marks column A only.
    RECT cell{};
    ASSERT_TRUE(grid.GetCellRect(1, 1, cell));
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    SendMessageW(grid.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(grid.GetHwnd(), WM_LBUTTONUP, 0, at);
    ui::test::Pump();
    EXPECT_EQ(filter->rows()[1].state, kUnchecked);
    EXPECT_FALSE(plot->scenarios[0]->shown);
    EXPECT_FALSE(plot->scenarios[1]->shown);
    EXPECT_TRUE(plot->scenarios[2]->shown);
    EXPECT_TRUE(picture(1)) << "A is filtered";
    EXPECT_FALSE(picture(2)) << "B is not";
  }
}

// Before the comparison is written out, the settings of the charts on screen go to the
// feature: one record per chart window, none from a table; a tab without charts hands none.
TEST_F(CompareHostTest, TheChartsOnScreenGoToTheFeatureBeforeAnExport) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  services.view_service->goal_history_state = 5;
  auto session = boost::make_shared<SummarySession>();
  auto plot = std::make_shared<DesignPointPlot>();
  plot->mode = 1;
  plot->designPoint = L"B";
  auto summary = std::make_shared<ExportingFeature>();
  session->features = {boost::make_shared<SummaryFeature>(plot), boost::make_shared<SummaryFeature>(summary)};
  CompareHostPages host(session, 1, services.view_service);
  host.compare.SetDefinition(TwoParameterDefinition());
  CCompareTabItem* page = host.Show(L"Goals");
  ASSERT_TRUE(page && page->Toolbar());
  host.compare.FindTab(L"Goals")->Invalidate();
  page->Fill();
  ASSERT_EQ(page->ChartWindows().size(), 2u);
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*page->Toolbar(), kCmdExport));
  ASSERT_EQ(plot->chartSettings.size(), 1u);
  EXPECT_EQ(plot->asked, std::vector<bool>{false}) << "then the export";
  const auto& records = plot->chartSettings[0];
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, L"Mass flow (Value)");
  EXPECT_EQ(records[1].name, L"Pressure (Value)");
  // The chart fits its data: its ends are taken automatically, the abscissa over B's values.
  EXPECT_EQ(records[0].limits[0], (znq_rpr::ChartInfo::Limit{10.0, true}));
  EXPECT_EQ(records[0].limits[1], (znq_rpr::ChartInfo::Limit{30.0, true}));
  EXPECT_TRUE(records[0].limits[3].automatic);
  EXPECT_EQ(records[0].values, (std::array<double, 2>{}));

  // The summary's table has no charts of its own to hand over.
  CCompareTabItem* other = host.Show(L"Summary");
  ASSERT_TRUE(other && other->Toolbar());
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*other->Toolbar(), kCmdExport));
  EXPECT_EQ(summary->asked, std::vector<bool>{false});
  EXPECT_TRUE(summary->chartSettings.empty());
}

// A results export whose items keep their results in folders; the second has none.
struct ResultsFeature : ExportingFeature, znq_compare::IZNQCompareResultFolders {
  ResultsFeature() : ExportingFeature(16, L"Export Results 1") {}
  std::wstring GetResultFolder(int column, const std::wstring& name) override {
    asked.emplace_back(column, name);
    return column == 0 ? L"/results/default" : L"";
  }
  std::vector<std::pair<int, std::wstring>> asked;
};

// The results export's table: a right-click on a column whose item has results offers its
// folder, and a double click on a cell opens its column's folder.
TEST_F(CompareHostTest, TheResultsExportTableOpensAColumnsResultFolder) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<SummarySession>();
  auto results = std::make_shared<ResultsFeature>();
  session->features = {boost::make_shared<SummaryFeature>(results)};
  CompareHostPages host(session, 0);
  std::vector<std::wstring> opened;
  host.compare.openFolder = [&](const std::wstring& folder) { opened.push_back(folder); };
  CCompareTabItem* page = host.Show(L"Export Results 1");
  ASSERT_NE(page, nullptr);
  auto& grid = *page->Grids()[0].grid;
  ASSERT_EQ(grid.GetCols(), 3);
  const auto at = [&](int row, int col) {
    RECT cell{};
    EXPECT_TRUE(grid.GetCellRect(row, col, cell));
    return ui::test::Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  };
  std::vector<platform::winapi::MenuItem> shown;
  const auto rightClick = [&](int row, int col, UINT choice) {
    if (choice)
      Modal().ExpectMenu().Choose(choice);
    else
      Modal().ExpectMenu().Dismiss();
    ui::test::Input::RightClick(at(row, col));
    ui::test::Pump();
    std::vector<UINT> ids;
    if (!Modal().Records().empty()) shown = Modal().Records().back().items;
    if (!Modal().Records().empty())
      for (const auto& item : Modal().Records().back().items) ids.push_back(item.id);
    Modal().VerifyAndReset();
    return ids;
  };
  using Ids = std::vector<UINT>;
  EXPECT_EQ(rightClick(1, 2, 0), (Ids{kCmdCopy, kCmdCopyAll})) << "an item without results";
  EXPECT_EQ(rightClick(0, 0, 0), (Ids{kCmdCopy, kCmdCopyAll})) << "the row names";
  EXPECT_EQ(rightClick(1, 1, kCmdOpenResultFolder), (Ids{kCmdCopy, kCmdCopyAll, kCmdOpenResultFolder}));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].text, std::wstring(LoadModuleString(15023).GetString()));
  EXPECT_EQ(shown[2].text, L"Open folder");
  EXPECT_EQ(opened, std::vector<std::wstring>{L"/results/default"});
  ASSERT_FALSE(results->asked.empty());
  EXPECT_EQ(results->asked.back(), (std::pair<int, std::wstring>{0, L"Default"}));

  ui::test::Input::DoubleClick(at(1, 1));
  ui::test::Pump();
  EXPECT_EQ(opened.size(), 2u);
  ui::test::Input::DoubleClick(at(1, 2));
  ui::test::Pump();
  EXPECT_EQ(opened.size(), 2u) << "no folder for an item without results";
}


// A scene with a colour bar, image modes, the input-data option, views and its own saving.
struct OptionScene : HostPictureScene, znq_compare::IZNQCompareSceneOptions {
  bool HasColorBar() const override { return true; }
  bool HasImageModes() const override { return true; }
  bool SaveImages(int flags) override {
    saves.push_back(flags);
    return saved;
  }
  bool GetInputDataOption() const override { return inputData; }
  void SetInputDataOption(bool on) override { inputData = on; }
  bool HasViews() const override { return true; }
  std::vector<znq_compare::CompareSceneView> GetViews() override { return views; }
  std::optional<znq_compare::CompareSceneView> GetCurrentView() override {
    for (const auto& v : views)
      if (v.key == current) return v;
    return std::nullopt;
  }
  void SelectView(const std::wstring& key) override { current = key; }
  std::vector<int> saves;
  bool saved = true, inputData = false;
  std::vector<znq_compare::CompareSceneView> views{{L"front", L"Front", true}, {L"top", L"Top", false},
                                                  {L"iso", L"Isometric", true}};
  std::wstring current;
};

// The scene's own buttons inside the study panel: the input data toggled, the images saved by
// the scene (the views refilled when it did not), the view chosen from the available ones; the
// image settings, colour bar and image mode stay disabled without the host's property pages.
TEST_F(CompareHostTest, TheSceneToolbarsOwnButtonsReachTheScene) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto session = boost::make_shared<HostSceneSession>();
  auto scene = std::make_shared<OptionScene>();
  session->feature->scene = scene;
  CompareHostPages host(session, 1);
  CCompareTabItem* page = host.Show(L"Cut Plot 1");
  ASSERT_NE(page, nullptr);
  CTabToolBar* bar = page->Toolbar();
  ASSERT_NE(bar, nullptr);
  const auto tab = host.compare.FindTab(L"Cut Plot 1");
  for (const int id : {kCmdSceneInputData, kCmdSceneColorBar, kCmdSceneImageMode, kCmdSceneViews,
                       kCmdSceneImageSettings, kCmdSceneSaveImages})
    EXPECT_FALSE(CompareTabButtonHidden(*bar, id)) << id;
  for (const int id : {kCmdSceneImageSettings, kCmdSceneColorBar, kCmdSceneImageMode})
    EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, id)) << id;
  EXPECT_EQ(CompareTabButtonLabelText(*bar, kCmdSceneImageMode), L"Image mode 1");
  EXPECT_EQ(CompareTabButtonLabelText(*bar, kCmdSceneViews), L"Front") << "the first available view";

  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdSceneInputData));
  EXPECT_TRUE(scene->inputData);
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdSceneInputData));

  const int fills = tab->FillCount();
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdSceneSaveImages));
  EXPECT_EQ(scene->saves, std::vector<int>{0});
  EXPECT_EQ(tab->FillCount(), fills);
  scene->saved = false;
  ASSERT_NO_FATAL_FAILURE(ClickCompareTabButton(*bar, kCmdSceneSaveImages));
  EXPECT_GT(tab->FillCount(), fills);

  // Only the available views; the chosen one names the button.
  const auto items = CompareTabMenuOf(*bar, kCmdSceneViews, 51400);
  EXPECT_EQ(items, (CompareMenuItems{{51398, L"Front", true}, {51400, L"Isometric", false}}));
  EXPECT_EQ(scene->current, L"iso");
  EXPECT_EQ(CompareTabButtonLabelText(*bar, kCmdSceneViews), L"Isometric");

  // The input data is drawn over the first two image modes only.
  scene->mode = 1;
  page->Fill();
  for (const int id : {kCmdSceneInputData, kCmdSceneColorBar, kCmdSceneViews, kCmdSceneSaveImages})
    EXPECT_TRUE(CompareTabButtonHidden(*bar, id)) << id;
}

}  // namespace

namespace {

// Only an absolute path of an existing folder goes to the desktop.
TEST_F(CompareHostTest, OnlyExistingAbsoluteFoldersAreShownOnTheDesktop) {
  const fs::path file = folder / "notes.txt";
  { std::ofstream(file) << "x"; }
  const struct {
    std::wstring folder;
    bool shown;
  } cases[] = {
      {folder.wstring(), true},
      {(folder / "..").wstring(), true},
      {L"", false},
      {L"relative/folder", false},
      {L"--help", false},
      {(folder / "missing").wstring(), false},
      {file.wstring(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsCompareFolderToShow(c.folder), c.shown) << platform::ToUtf8(c.folder);
}

// The pictures' menu holds the extension item only while the environment asks for it: after a
// separator, without a picture, always offered; it brings up the view of each chosen picture
// through that image's widget manager, while the manager lives.
TEST_F(CompareHostTest, ARightClickOnThePicturesOffersTheExtensionItemWhileTheEnvironmentAsks) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  mfc::CWnd window;
  window.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr);
  auto* strip = new StripPanel;
  ASSERT_TRUE(strip->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400}, &window, nullptr,
                            0, nullptr));
  ASSERT_TRUE(strip->CreateTabCtrl());
  auto session = boost::make_shared<HostSceneSession>();
  auto& images = session->feature->scene->images;
  images = {{L"Default", WriteComparePicture(folder / "default.png", 40)},
            {L"Tall fins", WriteComparePicture(folder / "tall.png", 220)}};
  auto first = std::make_shared<host::WidgetManager>(), second = std::make_shared<host::WidgetManager>();
  session->feature->scene->source->managers = {{L"Default", first}, {L"Tall fins", second}};
  ::unsetenv("QJCOMPARE_EXT");
  CCompareConfigurationsFrame compare(0);
  compare.SetCompareSession(session);
  compare.InitialUpdate();
  CCompareTabItems pages(compare);
  pages.Sync(*strip);
  CCompareTabItem* page = pages.Find(L"Cut Plot 1");
  ASSERT_NE(page, nullptr);
  const auto& list = page->ThumbnailList();
  ASSERT_TRUE(list);
  boost::any listWindow;
  list->GetWindow(listWindow);
  HWND listHwnd = boost::any_cast<HWND>(listWindow);
  const RECT tile = host::ThumbnailTile(*list, 1);
  const LPARAM at = MAKELPARAM((tile.left + tile.right) / 2, (tile.top + tile.bottom) / 2);
  const auto rightClick = [&] {
    SendMessageW(listHwnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
    SendMessageW(listHwnd, WM_RBUTTONUP, 0, at);
    ui::test::Pump();
  };

  // Standing alone and without the variable, the pictures have no menu. (The mouse messages
  // go to the list itself, as in the test above: this page is no host's.)
  ui::test::Modal().VerifyAndReset();
  rightClick();
  EXPECT_TRUE(ui::test::Modal().Records().empty());
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(list->GetSelectedNames(), std::vector<std::wstring>{images[1].file}) << "the click chose the picture";

  // With the variable set, whatever its value.
  ::setenv("QJCOMPARE_EXT", "", 1);
  ui::test::Modal().ExpectMenu().Choose(kCmdCompareExtension);
  rightClick();
  ASSERT_EQ(ui::test::Modal().Records().size(), 1u);
  const auto shown = ui::test::Modal().Records()[0].items;
  ui::test::Modal().VerifyAndReset();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].separator);
  EXPECT_EQ(shown[1].id, static_cast<UINT>(kCmdCompareExtension));
  EXPECT_EQ(shown[1].text, std::wstring(LoadModuleString(16023).GetString()));
  EXPECT_FALSE(shown[1].grayed);
  EXPECT_EQ(shown[1].picture, nullptr);
  EXPECT_TRUE(first->Activations().empty());
  EXPECT_EQ(second->Activations(), (std::vector<std::pair<int, int>>{{0, 1}}));
  // A manager that is gone is passed over.
  second.reset();
  session->feature->scene->source->managers.pop_back();
  ui::test::Modal().ExpectMenu().Choose(kCmdCompareExtension);
  rightClick();
  ui::test::Modal().VerifyAndReset();
  EXPECT_TRUE(first->Activations().empty());

  // Inside the study panel the input data of one chosen picture comes first, grey until the
  // scene's input-data option is on and the host can show it.
  auto optioned = boost::make_shared<HostSceneSession>();
  auto scene = std::make_shared<OptionScene>();
  scene->images = images;
  optioned->feature->scene = scene;
  CCompareConfigurationsFrame embedded(1);
  embedded.SetCompareSession(optioned);
  embedded.InitialUpdate();
  const auto tab = embedded.FindTab(L"Cut Plot 1");
  ASSERT_TRUE(tab);
  tab->Invalidate();
  struct Case {
    bool option, host;
    int selected;
    bool grayed;
  };
  for (const Case& c : {Case{false, true, 1, true}, Case{true, true, 2, true}, Case{true, false, 1, true},
                        Case{true, true, 1, false}}) {
    scene->inputData = c.option;
    embedded.inputData = c.host ? std::function<void(const std::wstring&)>([](const std::wstring&) {}) : nullptr;
    const auto items = tab->ThumbnailContextMenu(c.selected);
    ASSERT_EQ(items.size(), 3u) << "the input data, then the extension item";
    EXPECT_EQ(items[0].command, kCmdThumbnailInputData);
    EXPECT_EQ(items[0].grayed, c.grayed) << c.option << c.host << c.selected;
  }
  std::wstring shownInput;
  embedded.inputData = [&](const std::wstring& file) { shownInput = file; };
  tab->OnThumbnailCommand(kCmdThumbnailInputData, {images[0].file});
  EXPECT_EQ(shownInput, images[0].file);
  ::unsetenv("QJCOMPARE_EXT");
  pages.Detach();
  window.DestroyWindow();
}

}  // namespace
