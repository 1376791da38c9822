// The PCB layers tab's item cells chosen with the keyboard: the list each cell opens with, the
// default entry, a catalogue entry past an unnamed one, the other columns that open no editor,
// and a kind with nothing to choose.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <boost/make_shared.hpp>

#include "panels/rom/demo_layers.h"
#include "panels/rom/grid_access.h"
#include "panels/rom/layers_tab.h"
#include "panels/rom/rom_strings.h"
#include "platform/host/scripted_services.h"
#include "platform/mfc/afx.h"
#include "platform/units/units_converter.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

using ui::test::Input;

namespace {

using rom_panels::DemoLintraLayers;
using rom_panels::MakeDemoLayerItem;

// The grid module makes one hook of its own for the process with its first grid window: made
// before the tests, it is part of every test's starting desktop.
class GridModuleWarmUp : public ::testing::Environment {
 public:
  void SetUp() override {
    auto grid = FlexGrid::CreateNew();
    HWND parent =
        CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    grid->Create(parent, nullptr);
    grid.reset();
    DestroyWindow(parent);
  }
};
const auto* const kGridWarmUp = ::testing::AddGlobalTestEnvironment(new GridModuleWarmUp);

class LayersTabTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    host.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 900, 400, nullptr, nullptr);
    for (int kind = 0; kind < 3; ++kind) layers->defaults[static_cast<std::size_t>(kind)] = MakeDemoLayerItem(L"Standard");
    layers->offered[0] = {MakeDemoLayerItem(L"FR-4"), MakeDemoLayerItem(L"Polyimide")};
    // The copper patterns: the second has no name and is left out of the list.
    layers->offered[1] = {MakeDemoLayerItem(L"Solid"), MakeDemoLayerItem(L""), MakeDemoLayerItem(L"Hatched"),
                          MakeDemoLayerItem(L"Traces")};
    layers->names = {L"Layer 1", L"Layer 2"};
    layers->thicknesses = {0.0000351, 0.001};
    layers->choices.resize(2);
    layers->values = {2.5, std::nullopt};
    services = host::MakeScriptedServices();
    services.project->units_converter = znq_units::MakeUnitsConverter();
    ASSERT_TRUE(tab->Create(host.m_hWnd));
    ::MoveWindow(tab->Grid()->GetHwnd(), 0, 0, 880, 360, TRUE);
    tab->Initialize(services.project, layers);
    ui::test::Pump();
  }
  void TearDown() override {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    tab.reset();  // the grid goes with its tab
    host.DestroyWindow();
    Desktop::TearDown();
  }
  std::wstring Cell(int row, int col) { return rom_panels::GridCellText(tab->Grid()->GetGrid(), row, col); }
  void Click(int row, int col) {
    RECT cell{};
    ASSERT_TRUE(tab->Grid()->GetCellRect(row, col, cell)) << row << "," << col;
    Input::Click(Input::At(tab->Grid()->GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  }
  /// F2 opens the cell's editor and F4 its list; a click on entry `index` picks it, which ends
  /// the edit at once.
  void Choose(int row, int col, int index) {
    Click(row, col);
    Input::Key(VK_F2);
    Input::Key(VK_F4);
    ui::test::Pump();
    HWND list = ui::test::FindByClass(tab->Grid()->GetHwnd(), L"ListBox");
    ASSERT_TRUE(list) << "no list dropped";
    RECT item{};
    ASSERT_NE(::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)), LB_ERR);
    Input::Click(Input::At(list, item.left + 5, (item.top + item.bottom) / 2));
    ui::test::Pump();
  }

  mfc::CWnd host;
  host::ScriptedServices services;
  boost::shared_ptr<DemoLintraLayers> layers = boost::make_shared<DemoLintraLayers>();
  std::unique_ptr<rom_panels::CLintraLayersTab> tab = std::make_unique<rom_panels::CLintraLayersTab>();
};

}  // namespace

TEST_F(LayersTabTest, TheTableShowsItsColumnsAsTheModelGivesThem) {
  // The header row: one text id per column.
  const int headers[] = {32538, 517, 41641, 32525, 518, 41730};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(Cell(0, c), rom_panels::RomText(headers[c])) << c;
  ASSERT_EQ(tab->Grid()->GetRows(), 3);
  EXPECT_EQ(Cell(1, 0), L"Layer 1");
  EXPECT_EQ(Cell(1, 1), L"35.1");      // micrometres, three significant digits
  EXPECT_EQ(Cell(2, 1), L"1e+03");
  // The computed value in unit kind 8; a layer without one shows string 14032.
  CZNQString power;
  ASSERT_TRUE(services.project->units_converter->FormatQuantity(8, 2.5, power));
  EXPECT_EQ(Cell(1, 5), power.str());
  EXPECT_EQ(Cell(2, 5), rom_panels::RomText(14032));
  EXPECT_FALSE(tab->Grid()->GetColHidden(5));
  // Every column its share of the width.
  long w0 = 0, w4 = 0;
  tab->Grid()->GetGrid()->get_ColWidth(0, &w0);
  tab->Grid()->GetGrid()->get_ColWidth(4, &w4);
  EXPECT_EQ(w0, tab->Grid()->GetClientWidth() / 6);
  EXPECT_EQ(w4, w0);
  // A model without value kinds hides column 5 at its next change of values.
  layers->valueKinds.clear();
  layers->valuesChanged();
  EXPECT_TRUE(tab->Grid()->GetColHidden(5));
  // A model without layers: the header row only.
  auto empty = boost::make_shared<DemoLintraLayers>();
  tab->Initialize(services.project, empty);
  EXPECT_EQ(tab->Grid()->GetRows(), 1);
}

TEST_F(LayersTabTest, AnEmptyItemShowsTheDefaultItemsName) {
  EXPECT_EQ(Cell(1, 0), L"Layer 1");
  EXPECT_EQ(Cell(1, 2), L"Standard " + rom_panels::RomText(519));
}

TEST_F(LayersTabTest, AnEntryPastAnUnnamedOneStoresThatItemInTheRowOnly) {
  layers->choices[0][0] = layers->offered[0][1];
  // Row 1's pattern cell: the list is the default, "Solid", "Hatched", "Traces"; its fourth
  // entry is "Traces", the provider's fourth.
  Choose(1, 3, 3);
  ASSERT_EQ(layers->applied.size(), 1u);
  EXPECT_EQ(layers->applied[0], std::make_pair(3, 1));
  EXPECT_EQ(layers->choices[0][1], layers->offered[1][3]);
  EXPECT_EQ(layers->choices[0][0], layers->offered[0][1]) << "the other kinds stay";
  EXPECT_FALSE(layers->choices[1][1]) << "the other row stays";
  EXPECT_EQ(layers->commits, 1);
  EXPECT_EQ(Cell(1, 3), L"Traces") << "refilled from the host's change signal";
  // Back to the top: the default entry stores an empty item without asking the catalogue.
  Choose(1, 3, 0);
  EXPECT_EQ(layers->applied.size(), 1u);
  EXPECT_FALSE(layers->choices[0][1]);
  EXPECT_EQ(layers->commits, 2);
  EXPECT_EQ(Cell(1, 3), L"Standard " + rom_panels::RomText(519));
}

TEST_F(LayersTabTest, OnlyTheItemColumnsOpenAnEditor) {
  for (int col : {0, 1, 5}) {
    Click(1, col);
    Input::Key(VK_F2);
    HWND editor = nullptr;
    tab->Grid()->GetGrid()->get_EditWindow(&editor);
    EXPECT_EQ(editor, nullptr) << col;
    Input::Key(VK_ESCAPE);
  }
  EXPECT_EQ(layers->commits, 0);
  EXPECT_EQ(Cell(1, 0), L"Layer 1");
}

// A kind whose default item has no name and whose catalogue is empty: the list is empty and the
// edit still starts.
TEST_F(LayersTabTest, AKindWithNothingToChooseStillStartsTheEdit) {
  layers->defaults[2].reset();
  bool cancel = true;
  tab->OnGridBeforeEdit(1, 4, cancel);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(rom_panels::GridGetText(tab->Grid()->GetGrid(), gridkit::member::kComboList), L"");
}
