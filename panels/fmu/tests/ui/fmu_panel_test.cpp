// The FMU panel in the panel host over the stand-in core's FMU features: the links grid with its
// rows and colours, the toolbar by mode and lock, one flyout at a time, the export parameters'
// validation, the import that keeps the old FMU when the new one fails, removing rows, editing
// constants, the hand-over on OK, and help. Input is clicks and keys; modals are scripted.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/services/help_strings.h"
#include "common/services/product_settings.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/font.h"
#include "panels/fmu/fmu_demo.h"
#include "panels/fmu/fmu_feature_binding.h"
#include "panels/fmu/fmu_frame.h"
#include "panels/fmu/fmu_strings.h"
#include "panels/fmu/tests/core/fmu_test_support.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/host/tests/open_panel.h"
#include "platform/edb/edb.h"
#include "platform/host/recording_host.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/readers.h"
#include "platform/flexgrid/grid.h"
#include "platform/uitest/uitest.h"

namespace fmu_panel {
namespace {
using ui::test::Input;
using ui::test::Modal;
namespace fs = std::filesystem;

class RecordingCmdUI : public mfc::CCmdUI {
 public:
  explicit RecordingCmdUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on != FALSE; }
  bool enabled = false;
};

std::wstring BinDir() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return fs::path(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0)).parent_path().wstring();
}

class FmuPanelTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    services = host::MakeScriptedServices();
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterFmuTabrixEntry();
  }
  void TearDown() override {
    tabrix_test::CloseSite(container, L"fmu");
    container.reset();
    UnregisterFmuTabrixEntry();
    Modal().VerifyAndReset();
    ui::test::Desktop::TearDown();
  }
  void MakeDemo(bool exportFeature = false, const fs::path& folder = {}) {
    demo = MakeFmuDemo(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json",
                       folder.empty() ? Folder() : folder, BinDir(), {}, exportFeature);
    ASSERT_TRUE(demo.error.empty()) << demo.error;
    AnswerFmuDemo(services, demo);
  }
  FMUImportFrame* Open() {
    ITabrixCtrl::InitializeData data;
    data.hostObject = services.host_object;
    data.viewService = services.view_service;
    control = tabrix_test::OpenPanel(container, u"fmu", data);
    ui::test::Pump();
    if (control && control->Frame()) {
      // The outer frame's periodic command update: the panel's commands follow the lock.
      tabrix::CurrentTable() = control->Frame();
      // A host window as tall as the panel, so that the flyout's buttons at its foot are on screen.
      RECT panelRect{};
      ::GetWindowRect(control->Frame()->m_hWnd, &panelRect);
      ::MoveWindow(container->HostWindow(), 0, 0, 1000, std::max<int>(800, panelRect.bottom + 40), TRUE);
      ::ShowWindow(container->HostWindow(), SW_SHOW);
      ui::test::Advance(600);
    }
    return control && control->Frame() ? dynamic_cast<FMUImportFrame*>(control->Frame()->Stack()->GetPanel(0)) : nullptr;
  }
  HWND ToolbarWindow() const { return control->Frame()->GetPanels().toolbar->m_hWnd; }
  // A toolbar command pressed with the mouse.
  void ClickTool(int id) { PressTool(id); }
  // A toolbar button pressed with the mouse (only an enabled button).
  void PressTool(int id) {
    tabrix::CurrentTable() = control->Frame();
    auto* bar = dynamic_cast<CMVToolBarEx*>(control->Frame()->GetPanels().toolbar.get());
    if (HWND system = bar ? bar->SystemButton(id) : nullptr) {
      RECT r{};
      ::GetClientRect(system, &r);
      const POINT at = Input::At(system, r.right / 2, r.bottom / 2);
      ASSERT_EQ(::WindowFromPoint(at), system) << "the button " << id << " is not under the mouse";
      Input::Click(at);
      ui::test::Pump();
      return;
    }
    ASSERT_TRUE(ToolEnabled(id)) << id;
    for (const auto& b : ui::test::ReadToolbar(ToolbarWindow()))
      if (b.id == id) {
        const POINT at = Input::At(ToolbarWindow(), (b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2);
        ASSERT_EQ(::WindowFromPoint(at), ToolbarWindow()) << "the button " << id << " is not under the mouse";
        Input::Click(at);
        ui::test::Pump();
        return;
      }
    FAIL() << "no button " << id;
  }
  bool ToolEnabled(int id) {
    for (const auto& b : ui::test::ReadToolbar(ToolbarWindow()))
      if (b.id == id) return (b.state & TBSTATE_ENABLED) != 0;
    return false;
  }
  static std::vector<std::wstring> Rows(FMUImportFrame& panel) {
    std::vector<std::wstring> rows;
    auto* g = panel.Grid();
    for (int r = 1; r < g->GetRows(); ++r) rows.push_back(g->GetText(r, 0).str() + L" | " + g->GetText(r, 1).str());
    return rows;
  }
  // The centre of a cell on screen.
  static POINT CellPoint(FlexGrid::IFlexGrid& grid, int row, int col) {
    RECT cell{};
    EXPECT_TRUE(grid.GetCellRect(row, col, cell)) << row << "," << col;
    return Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  // A click on a cell.
  static void ClickCell(FlexGrid::IFlexGrid& grid, int row, int col) {
    const POINT at = CellPoint(grid, row, col);
    ASSERT_EQ(::WindowFromPoint(at), grid.GetHwnd()) << "the cell " << row << "," << col << " is not under the mouse";
    Input::Click(at);
    ui::test::Pump();
  }
  // An edit as a user makes it: a click on the cell, the text typed (its first key opens the
  // editor in place of the old text) and Enter.
  static void EditCell(FlexGrid::IFlexGrid& grid, int row, int col, const std::wstring& text) {
    ClickCell(grid, row, col);
    Input::Type(text);
    Input::Key(VK_RETURN);
    ui::test::Pump();
  }

  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  CTabrixCtrl* control = nullptr;
  FmuDemo demo;
};

TEST_F(FmuPanelTest, TheCoSimulationFeatureShowsItsLinks) {
  MakeDemo();
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Rows(*panel), (std::vector<std::wstring>{L"to_veltra_1 [Heatsink, FinCount] | Max Temperature (CPU)",
                                                     L"to_veltra_2 [Heatsink, FinHeight] | 0.025",
                                                     L"FinHeight | from_veltra_1 [Heatsink, Max Temperature (CPU)]"}));
  EXPECT_EQ(panel->Model().currentLinkName, L"fmu:Heatsink");
  EXPECT_EQ(demo.project->modes, std::vector<int>{114});
  EXPECT_EQ(panel->Toolbar()->Mode(), 1);
  EXPECT_TRUE(panel->Grid()->GetText(0, 0).str() == FmuText(kTextTargetHeader));
}

// The feature's FMU below folders named with non-ASCII letters: exported there, and the panel
// loads it and shows its links.
TEST_F(FmuPanelTest, AnFmuBelowNonAsciiFoldersLoads) {
  const fs::path folder = Folder() / "\xC3\x9C" / "\xE6\xB8\xA9\xE5\xBA\xA6";  // "Ü", "温度"
  fs::create_directories(folder);
  MakeDemo(false, folder);
  ASSERT_EQ(demo.fmuFile.parent_path(), folder);
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Rows(*panel).size(), 3u);
  EXPECT_EQ(panel->Model().currentLinkName, L"fmu:Heatsink");
  EXPECT_EQ(panel->Model().importedFmus.size(), 1u);
}

TEST_F(FmuPanelTest, UnresolvedEndsAreSilverAndReported) {
  MakeDemo();
  demo.project->relations[L"fmu:Heatsink"].push_back({L"fmu:Gone/1", L"goal:gone", L"Gone input", L"Gone goal"});
  Modal().ExpectMessageBox(FmuText(kTextUnresolved)).Answer(IDOK);
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->Grid()->GetRows(), 5);
  EXPECT_EQ(panel->Grid()->GetText(4, 0).str(), L"Gone input");
  const auto& records = Modal().Records();
  ASSERT_FALSE(records.empty());
  EXPECT_NE(records.back().text.find(L"\nGone input\nGone goal"), std::wstring::npos);
  EXPECT_EQ(records.back().caption, PrjNameEx());
}

TEST_F(FmuPanelTest, AMissingFmuFileOfTheFeatureIsReported) {
  MakeDemo();
  demo.project->importFeatures.front()->path = (Folder() / "moved away.fmu").wstring();
  demo.project->AddImportFeature(L"Other", (Folder() / "other missing.fmu").wstring());
  Modal().ExpectMessageBox(FmuText(kTextMissingFiles)).Answer(IDOK);
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  const auto& records = Modal().Records();
  ASSERT_FALSE(records.empty());
  EXPECT_NE(records.front().text.find(L"\n" + (Folder() / "moved away.fmu").wstring()), std::wstring::npos);
  EXPECT_EQ(records.front().text.find(L"other missing"), std::wstring::npos) << "only the feature's own FMU";
  // Its links stay, unresolved, and are reported in the same message.
  EXPECT_NE(records.front().text.find(FmuText(kTextUnresolved)), std::wstring::npos);
}

// Every command button shows its picture from the shared bitmaps, not its name.
TEST_F(FmuPanelTest, ToolbarButtonsShowTheirPictures) {
  MakeDemo(true);
  ASSERT_NE(Open(), nullptr);
  for (int id : FMUImportToolbar::Commands()) {
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE | TBIF_STYLE;
    ASSERT_GE(::SendMessageW(ToolbarWindow(), TB_GETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info)), 0)
        << id;
    EXPECT_GE(info.iImage, 0) << id;
    EXPECT_FALSE(info.fsStyle & BTNS_SHOWTEXT) << id;
  }
}

TEST_F(FmuPanelTest, ToolbarFollowsModeAndLock) {
  MakeDemo(true);
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(demo.project->modes, std::vector<int>{115});
  // The export feature: mode 0 enables the import command (export parameters), not the others,
  // until the next periodic update.
  panel->Toolbar()->SetMode(0);
  EXPECT_TRUE(ToolEnabled(kCmdImport));
  EXPECT_FALSE(ToolEnabled(kCmdRunOptions));
  EXPECT_FALSE(ToolEnabled(kCmdSaveAsFmu));
  RecordingCmdUI ui(kCmdRemoveLinks);
  panel->Toolbar()->UpdateCommandUI(&ui);
  EXPECT_TRUE(ui.enabled);
  panel->Toolbar()->SetLocked(true);
  for (int id : FMUImportToolbar::Commands()) {
    RecordingCmdUI locked(static_cast<UINT>(id));
    panel->Toolbar()->UpdateCommandUI(&locked);
    EXPECT_FALSE(locked.enabled) << id;
  }
}

TEST_F(FmuPanelTest, OneFlyoutAtATime) {
  MakeDemo();
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  ClickTool(kCmdGoals);
  ASSERT_TRUE(panel->Flyout());
  auto* goals = panel->Selector();
  ASSERT_TRUE(goals);
  EXPECT_EQ(panel->SelectionKind(), 1);
  ClickTool(kCmdParameters);
  ASSERT_TRUE(panel->Selector());
  EXPECT_EQ(panel->SelectionKind(), 0);
  ClickTool(kCmdRemoveLinks);  // not a flyout: the open one stays
  EXPECT_TRUE(panel->Flyout());
}

// Flyout windows cannot be made (the dialog class is gone): each flyout command stops with no
// flyout, no half-built content and the pane closed; once windows can be made again it opens.
TEST_F(FmuPanelTest, AFlyoutThatCannotBeMadeStopsTheCommand) {
  struct Case {
    bool exportFeature;
    int command;
  };
  for (const Case c : {Case{false, kCmdGoals}, Case{false, kCmdParameters}, Case{true, kCmdImport},
                       Case{true, kCmdRunOptions}}) {
    SCOPED_TRACE(c.command);
    MakeDemo(c.exportFeature);
    FMUImportFrame* panel = Open();
    ASSERT_NE(panel, nullptr);
    // A first flyout makes the dialog class; with it closed no dialog window holds the class.
    ClickTool(c.command);
    ASSERT_TRUE(panel->Flyout());
    panel->CloseFlyout();
    WNDCLASSEXW dialogClass{};
    dialogClass.cbSize = sizeof dialogClass;
    ASSERT_TRUE(::GetClassInfoExW(nullptr, L"#32770", &dialogClass));
    const std::wstring className = L"#32770";
    dialogClass.lpszClassName = className.c_str();
    ASSERT_TRUE(::UnregisterClassW(L"#32770", nullptr)) << "a dialog window is open";
    ClickTool(c.command);
    const bool flyoutLeft = panel->Flyout() != nullptr;
    const bool contentLeft = panel->Selector() || panel->ExportParameters() || panel->RunOptions();
    ASSERT_TRUE(::RegisterClassExW(&dialogClass));
    EXPECT_FALSE(flyoutLeft);
    EXPECT_FALSE(contentLeft);
    ClickTool(c.command);
    EXPECT_TRUE(panel->Flyout());
    TearDown();
    SetUp();
  }
}

// Each flyout opened in the host's 320-pixel task pane leaves the links grid its least width
// beside it, the grid's first column ending within it, and takes its own width again when the user widens the pane (and gives it up when
// the pane narrows again).
TEST_F(FmuPanelTest, AFlyoutLeavesTheLinksGridItsWidthInANarrowPane) {
  struct Case {
    bool exportFeature;
    int command;
  };
  for (const Case c : {Case{true, kCmdImport}, Case{true, kCmdRunOptions}, Case{false, kCmdParameters}}) {
    SCOPED_TRACE(c.command);
    MakeDemo(c.exportFeature);
    FMUImportFrame* panel = Open();
    ASSERT_NE(panel, nullptr);
    container->SetTaskPaneWidth(320);
    ui::test::Pump();
    ClickTool(c.command);
    ASSERT_TRUE(panel->Flyout());
    for (int width : {320, 800, 320}) {
      SCOPED_TRACE(width);
      container->SetTaskPaneWidth(width);
      ui::test::Pump();
      RECT grid{}, flyout{};
      ::GetClientRect(panel->Grid()->GetHwnd(), &grid);
      ::GetClientRect(panel->Flyout()->m_hWnd, &flyout);
      EXPECT_GE(grid.right, 90) << "the links grid";
      EXPECT_GE(flyout.right, width == 320 ? 200 : 320) << "the flyout";
      // Its fixed columns and first column end within it; the rest is the scroll bar's.
      gridkit::GridColumnsView view;
      ASSERT_TRUE(gridkit::ViewGridColumns(panel->Grid()->GetHwnd(), view));
      if (view.font) DeleteObject(view.font);
      int lead = 0;
      std::size_t c = 0;
      for (; c < view.widths.size() && (static_cast<long>(c) < view.fixed_cols || view.widths[c] == 0); ++c)
        lead += view.widths[c];
      if (c < view.widths.size()) lead += view.widths[c];
      EXPECT_LE(lead, grid.right) << "the links grid's first column";
    }
    TearDown();
    SetUp();
  }
}

TEST_F(FmuPanelTest, ExportParametersValidateAndCap) {
  MakeDemo(true);
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  ClickTool(kCmdImport);
  ASSERT_TRUE(panel->ExportParameters());
  ui::test::Pump();
  auto& grid = *panel->ExportParameters()->Grid();
  EXPECT_EQ(grid.GetText(0, 1).str(), L"2");
  EditCell(grid, 0, 1, L"abc");
  EXPECT_EQ(grid.GetText(0, 1).str(), L"2") << "letters are refused";
  // The refused text stays in the editor; Escape gives it up.
  Input::Key(VK_ESCAPE);
  ui::test::Pump();
  EditCell(grid, 0, 1, L"2000000000");
  EXPECT_EQ(grid.GetText(0, 1).str(), L"999");
  EXPECT_EQ(panel->Model().productFmu.targets.size(), 999u);
  // One product output is linked: the count cannot go below 1.
  EditCell(grid, 0, 1, L"0");
  EXPECT_EQ(grid.GetText(0, 1).str(), L"1");
  EXPECT_EQ(panel->Model().productFmu.targets.size(), 1u);
  EXPECT_EQ(panel->Model().productFmu.sources.size(), 1u);
}

TEST_F(FmuPanelTest, AFailedImportKeepsTheFmuAndItsLinks) {
  MakeDemo();
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  const fs::path broken = Folder() / "Broken.fmu";
  fmu_test::WriteFmu(broken, fmu_test::Description("", "", "1.0"));
  Modal().ExpectMessageBox(FmuText(kTextReplaceFmu)).Answer(IDYES);
  Modal().ExpectOpenFile().Answer(broken.wstring());
  Modal().ExpectMessageBox(FmuText(kTextNotFmi2)).Answer(IDOK);
  ClickTool(kCmdImport);
  Modal().VerifyAndReset();
  EXPECT_EQ(panel->Model().currentLinkName, L"fmu:Heatsink");
  EXPECT_EQ(Rows(*panel).size(), 3u);
  EXPECT_TRUE(panel->Model().links.HasTarget(L"fmu:Heatsink/2001"));
  // Declining keeps everything too; a good file replaces the FMU.
  Modal().ExpectMessageBox(FmuText(kTextReplaceFmu)).Answer(IDNO);
  ClickTool(kCmdImport);
  Modal().VerifyAndReset();
  const fs::path good = Folder() / "Pump.fmu";
  fmu_test::WriteFmu(good, fmu_test::Description(
                               "<ScalarVariable name=\"u\" valueReference=\"1\" causality=\"input\"><Real start=\"1\"/></ScalarVariable>"));
  Modal().ExpectMessageBox(FmuText(kTextReplaceFmu)).Answer(IDYES);
  Modal().ExpectOpenFile().Answer(good.wstring());
  ClickTool(kCmdImport);
  Modal().VerifyAndReset();
  EXPECT_EQ(panel->Model().currentLinkName, L"fmu:Pump");
  EXPECT_FALSE(panel->Model().links.HasTarget(L"fmu:Heatsink/2001"));
  EXPECT_TRUE(panel->Model().links.HasTarget(L"fmu:Pump/1"));
}

TEST_F(FmuPanelTest, RemovingRowsSelectedTopDown) {
  MakeDemo();
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  // Row 1, then row 3 with Ctrl held: the selection runs top-down.
  ClickCell(*panel->Grid(), 1, 0);
  const POINT third = CellPoint(*panel->Grid(), 3, 0);
  ::keybd_event(VK_CONTROL, 0, 0, 0);
  Input::Click(third);
  ::keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  ui::test::Pump();
  ClickTool(kCmdRemoveLinks);
  EXPECT_EQ(Rows(*panel), std::vector<std::wstring>{L"to_veltra_2 [Heatsink, FinHeight] | 0.025"});
  ASSERT_EQ(panel->Model().links.size(), 1u);
  EXPECT_EQ(panel->Model().links.begin()->target, L"fmu:Heatsink/2002");
}

TEST_F(FmuPanelTest, EditingConstantsAlwaysValidates) {
  MakeDemo();
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  // Row 3 is the parameter FinHeight, a length.
  EditCell(*panel->Grid(), 3, 1, L"abc");
  EXPECT_EQ(panel->Model().links.Find(demo.project->parameters[3].key.str())->source, L"fmu:Heatsink/1001");
  Input::Key(VK_ESCAPE);
  ui::test::Pump();
  EditCell(*panel->Grid(), 3, 1, L"0.02");
  EXPECT_EQ(panel->Model().links.Find(demo.project->parameters[3].key.str())->source, L"const:0.02");
  // An FMU input takes any text as typed.
  EditCell(*panel->Grid(), 2, 1, L"1,5");
  EXPECT_EQ(panel->Model().links.Find(L"fmu:Heatsink/2002")->source, L"const:1,5");
}

// The panel's values are in the display units of the engineering database's unit table: a
// table that shows lengths in millimetres makes a typed "20" twenty millimetres, shown so.
TEST_F(FmuPanelTest, ValuesAreShownInTheUnitsOfTheUnitTable) {
  {
    std::ofstream table(Folder() / "units.json", std::ios::binary);
    table << R"({"system": "SI", "units": [{"kind": 10, "name": "Length", "unit": "mm", "digits": 1,)"
             R"( "factor": 1000, "offset": 0}]})";
  }
  struct EdbFolder {
    explicit EdbFolder(const fs::path& folder) { ::setenv("TARNWELL_EDB_DIR", folder.c_str(), 1); }
    ~EdbFolder() { ::unsetenv("TARNWELL_EDB_DIR"); }
  } edb(Folder());
  MakeDemo();
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->Model().unitsConverter);
  // Row 3 is the parameter FinHeight, a length.
  EditCell(*panel->Grid(), 3, 1, L"20");
  EXPECT_EQ(panel->Model().links.Find(demo.project->parameters[3].key.str())->source, L"const:0.02");
  EXPECT_EQ(panel->Grid()->GetText(3, 1).str(), L"20.0 mm");
}

// A unit table whose unit means something else than the converter's symbol sets nothing up.
TEST_F(FmuPanelTest, AUnitTableThatDisagreesWithTheConverterGivesNoConverter) {
  {
    std::ofstream table(Folder() / "units.json", std::ios::binary);
    table << R"({"units": [{"kind": 10, "unit": "mm", "digits": 1, "factor": 1, "offset": 0}]})";
  }
  struct EdbFolder {
    explicit EdbFolder(const fs::path& folder) { ::setenv("TARNWELL_EDB_DIR", folder.c_str(), 1); }
    ~EdbFolder() { ::unsetenv("TARNWELL_EDB_DIR"); }
  } edb(Folder());
  EXPECT_FALSE(FMUImportFrame::MakeUnitsConverter(EDB::EngineeringDataInstance()));
  EXPECT_FALSE(FMUImportFrame::MakeUnitsConverter(nullptr));
}

TEST_F(FmuPanelTest, OkHandsTheLinksOverAndCloseRestores) {
  MakeDemo();
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  PressTool(kCmdOK);
  EXPECT_EQ(demo.feature->stored.linkName.str(), L"fmu:Heatsink");
  EXPECT_EQ(demo.feature->stored.targets.size(), 2u);
  EXPECT_EQ(demo.project->relations[L"fmu:Heatsink"].size(), 3u);
  EXPECT_EQ(demo.feature->commits, 1);
  EXPECT_TRUE(demo.feature->committed) << "the feature's selection object, empty, is what is committed";
  EXPECT_EQ(demo.feature->restores, 0);
  EXPECT_TRUE(demo.project->modes.empty()) << "the view mode is left with the panel";
}

// The selection handed to a feature: each entity goes to the feature's selection object with its
// fields in the object's order, then the object is committed and the answer passed on.
TEST_F(FmuPanelTest, SetSelectionHandsTheEntitiesOver) {
  MakeDemo();
  const auto project = QueryZNQInterface<IZNQGUIProject>(demo.project);
  ASSERT_TRUE(project);
  auto log = std::make_shared<host::CallLog>();
  auto feature = boost::make_shared<standin_fmu::FmuHostFeature>(log, standin_fmu::kCoSimulationKind, L"F", L"fmu:F");
  UIFeatData data;
  bool changed = true;
  EXPECT_EQ(data.SetSelection(feature, nullptr, {}, changed), 11);
  EXPECT_FALSE(changed);
  EXPECT_EQ(data.SetSelection(nullptr, project, {}, changed), 3);
  EXPECT_TRUE(log->Lines().empty());
  FeatureEntity a;
  a.first = 1, a.second = 2, a.name = L"Face<1>", a.third = 3, a.fourth = 4, a.fifth = 5, a.flag = true;
  FeatureEntity b;
  b.first = 6, b.name = L"Body";
  EXPECT_EQ(data.SetSelection(feature, project, {a, b}, changed), 0);
  EXPECT_TRUE(changed);
  EXPECT_EQ(log->Lines(), (std::vector<std::string>{"feature CreateSelection", "entity 1 4 5 2 Face<1> 1 3",
                                                     "entity 6 0 0 0 Body 0 0", "feature CommitSelection"}));
  EXPECT_EQ(feature->commits, 1);
}

TEST_F(FmuPanelTest, CloseRestoresTheFeature) {
  MakeDemo();
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  PressTool(kCmdClose);
  EXPECT_EQ(demo.feature->restores, 1);
  EXPECT_EQ(demo.feature->commits, 0);
  EXPECT_TRUE(demo.feature->stored.linkName.str().empty());
}

// The font handed to a grid becomes its OLE font: the pixel height in points, as currency.
TEST_F(FmuPanelTest, SetGridFontGivesTheGridThePointSize) {
  gridkit::IGridControl* kit = nullptr;
  ASSERT_EQ(gridkit::CreateGridControl(&kit), S_OK);
  struct Case {
    LONG height;
    LONG weight;
    BYTE italic;
  };
  for (const Case c : {Case{-11, 400, 0}, Case{-16, 700, 1}, Case{13, 400, 0}}) {
    SCOPED_TRACE(c.height);
    LOGFONTW lf{};
    lf.lfHeight = c.height;
    lf.lfWeight = c.weight;
    lf.lfItalic = c.italic;
    std::wcscpy(lf.lfFaceName, L"DejaVu Sans");
    HFONT font = ::CreateFontIndirectW(&lf);
    ASSERT_TRUE(font);
    EXPECT_TRUE(SetGridFont(kit, font));
    ::DeleteObject(font);
    _variant_t back;
    ASSERT_EQ(platform::com::InvokeByName(kit, L"Font", DISPATCH_PROPERTYGET, nullptr, 0, &back), S_OK);
    ASSERT_EQ(back.vt, VT_DISPATCH);
    IFont* f = nullptr;
    ASSERT_EQ(back.pdispVal->QueryInterface(IFont::kIid, reinterpret_cast<void**>(&f)), S_OK);
    CY size{};
    BOOL bold = FALSE, italic = FALSE;
    f->get_Size(&size);
    f->get_Bold(&bold);
    f->get_Italic(&italic);
    f->Release();
    EXPECT_EQ(size.int64, services::PixelsToPoints(c.height) * 10000LL);
    EXPECT_EQ(bold != FALSE, c.weight >= 700);
    EXPECT_EQ(italic != FALSE, c.italic != 0);
  }
  // 11 pixels at 96 per inch are 8 points.
  EXPECT_EQ(services::PixelsToPointsAt(11, 96), 8);
  // Nothing to read: false, the grid's font unchanged.
  EXPECT_FALSE(SetGridFont(kit, nullptr));
  EXPECT_FALSE(SetGridFont(nullptr, static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  kit->Release();
}

// The export parameters live in a child dialog made from the panel library's template: the
// grid fills the dialog, which sits 5 pixels inside the control's rectangle; a rectangle of 100
// pixels or less moves the dialog but leaves the grid where it was.
TEST_F(FmuPanelTest, ExportParametersSitInTheirTemplateDialog) {
  ASSERT_NE(FmuPanelResources(), nullptr) << "the panel's resource library is not found";
  MakeDemo(true);
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  panel->ShowExportParameters();
  FMUExportParameters* control = panel->ExportParameters();
  ASSERT_NE(control, nullptr);
  HWND dialog = control->Dialog().m_hWnd;
  HWND grid = control->Grid()->GetHwnd();
  ASSERT_TRUE(dialog && grid);
  EXPECT_EQ(::GetParent(grid), dialog);
  EXPECT_TRUE(::GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD);
  control->SetRect(RECT{10, 20, 310, 80});
  RECT d{}, g{};
  ::GetWindowRect(dialog, &d);
  ::GetWindowRect(grid, &g);
  EXPECT_EQ(d.right - d.left, 290);
  EXPECT_EQ(d.bottom - d.top, 50);
  EXPECT_EQ(g.right - g.left, 290);
  control->SetRect(RECT{0, 0, 100, 60});
  ::GetWindowRect(dialog, &d);
  ::GetWindowRect(grid, &g);
  EXPECT_EQ(d.right - d.left, 90);
  EXPECT_EQ(g.right - g.left, 290) << "a narrow dialog leaves the grid as it was";
  // The labels are bold; only the numbers are edited.
  EXPECT_EQ(control->Grid()->GetText(0, 0).str(), FmuText(kTextTargetCount));
}

TEST_F(FmuPanelTest, HelpButtonOpensThePanelsTopic) {
  MakeDemo();
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> topics;
  const auto previous = services::SetHelpSystem({nullptr, [&](const std::string& topic) { topics.push_back(topic); }});
  PressTool(kCmdHelp);
  services::SetHelpSystem(previous);
  EXPECT_EQ(topics, std::vector<std::string>{"hlp_fmu"});
}

TEST_F(FmuPanelTest, RunOptionsShowTheHostsRecordAndHandItBack) {
  MakeDemo();
  demo.feature->runOptions.thread_count = 4;
  demo.feature->runOptions.exclude_results_forced = true;
  demo.feature->runOptions.exclude_results = false;
  demo.feature->runOptions.choice_index = -1;
  demo.feature->runOptions.choice_text = L"Remote";
  demo.feature->runOptions.choices = L"Local|#8;Remote";
  FMUImportFrame* panel = Open();
  ASSERT_NE(panel, nullptr);
  ClickTool(kCmdRunOptions);
  FMURunOptions* options = panel->RunOptions();
  ASSERT_NE(options, nullptr);
  // The control's answers to the flyout, as the export parameters control gives them.
  EXPECT_TRUE(options->IsExclusive());
  EXPECT_EQ(options->GetHeight(), 50);
  EXPECT_EQ(options->GetMinPaneWidth(), 360);
  auto& grid = *options->Grid();
  EXPECT_EQ(grid.GetText(3, 1).str(), L"4");
  EXPECT_EQ(options->get_thread_count(), 4);
  EXPECT_TRUE(options->get_exclude_results()) << "forced, whatever the record's own switch says";
  EXPECT_EQ(grid.GetText(2, 1).str(), FmuText(kTextChoiceValue)) << "a negative index leaves row 2 as it was";
  EXPECT_TRUE(grid.GetRowHidden(1));
  EXPECT_EQ(grid.GetText(4, 0).str(), L"Add model to fmu");
  // The locked switch cannot be toggled; column 0 is never edited.
  ClickCell(grid, 0, 1);
  EXPECT_TRUE(options->get_exclude_results());
  EXPECT_EQ(FMURunOptions::ThreadList(1), L"|" + FmuText(kTextAutomatic) + L"|1");
  // OK hands the values to the host in the host's order and closes the flyout.
  mfc::CButton* ok = panel->Flyout()->Button(1);
  ASSERT_NE(ok, nullptr);
  RECT okRect{};
  ::GetClientRect(ok->m_hWnd, &okRect);
  const POINT okAt = Input::At(ok->m_hWnd, okRect.right / 2, okRect.bottom / 2);
  ASSERT_EQ(::WindowFromPoint(okAt), ok->m_hWnd);
  Input::Click(okAt);
  ui::test::Pump();
  EXPECT_EQ(panel->Flyout(), nullptr);
  EXPECT_EQ(demo.feature->runOptions.thread_count, 4);
  EXPECT_TRUE(demo.feature->runOptions.exclude_results);
  EXPECT_FALSE(demo.feature->runOptions.add_model);
}

}  // namespace
}  // namespace fmu_panel
