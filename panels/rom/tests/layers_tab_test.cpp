// The PCB layers tab's item cells chosen with the keyboard: the list each cell opens with, the
// default entry, a catalogue entry past an unnamed one, the other columns that open no editor,
// and a kind with nothing to choose.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <boost/make_shared.hpp>

#include "panels/rom/grid_access.h"
#include "panels/rom/layers_tab.h"
#include "panels/rom/rom_strings.h"
#include "platform/mfc/afx.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

using ui::test::Input;

namespace {

// The product core's side, outside the system: items, the layer table and the catalogue.
struct Item : IZNQUnknown {
  explicit Item(std::wstring n) : name(std::move(n)) {}
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  std::wstring name;
};

struct Table : IZNQPCBLayerTable {
  std::vector<std::array<PCBLayerItem, 3>> rows;
  PCBLayerItem defaults[3];
  int GetRowCount() override { return static_cast<int>(rows.size()); }
  CZNQString GetLayerName(int row) override { return CZNQString(L"Layer " + std::to_wstring(row + 1)); }
  CZNQString GetThicknessText(int) override { return CZNQString(L"35 um"); }
  bool GetRowItems(int row, PCBLayerItem items[3]) override {
    if (row < 0 || row >= GetRowCount()) return false;
    for (int k = 0; k < 3; ++k) items[k] = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)];
    return true;
  }
  bool SetRowItems(int row, const PCBLayerItem items[3]) override {
    if (row < 0 || row >= GetRowCount()) return false;
    for (int k = 0; k < 3; ++k) rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)] = items[k];
    return true;
  }
  void GetDefaultItems(PCBLayerItem items[3], int& fourth) override {
    for (int k = 0; k < 3; ++k) items[k] = defaults[k];
    fourth = 4;
  }
};

struct Catalogue : IZNQPCBItemCatalogue {
  std::map<int, std::vector<boost::shared_ptr<Item>>> items;
  std::vector<std::pair<int, int>> applied;  // (entry, kind)
  znq_shared_array<CZNQString> GetNames(int kind) override {
    znq_shared_array<CZNQString> out;
    for (const auto& i : items[kind]) out.push_back(CZNQString(i->name));
    return out;
  }
  bool GetName(const PCBLayerItem& item, int, int&, CZNQString& name) override {
    auto* i = dynamic_cast<Item*>(item.get());
    if (!i) return false;
    name = CZNQString(i->name);
    return true;
  }
  void Apply(IZNQPCBLayerTable*, int entry, int kind, const PCBLayerItemGetter&,
             const PCBLayerItemSetter& setter) override {
    applied.emplace_back(entry, kind);
    if (entry >= 0 && static_cast<std::size_t>(entry) < items[kind].size())
      setter(items[kind][static_cast<std::size_t>(entry)]);
  }
};

struct Layers : IZNQUIAdvancedPCBLayersTab {
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  IZNQPCBLayerTable* GetLayerTable() override { return &table; }
  const boost::shared_ptr<IZNQPCBItemCatalogue>& GetCatalogue() override { return catalogue; }
  void NotifyChanged() override { ++changes; }
  Table table;
  boost::shared_ptr<IZNQPCBItemCatalogue> catalogue = boost::make_shared<Catalogue>();
  Catalogue& Cat() { return static_cast<Catalogue&>(*catalogue); }
  int changes = 0;
};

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
    auto& cat = layers->Cat();
    for (int kind = 0; kind < 3; ++kind) layers->table.defaults[kind] = boost::make_shared<Item>(L"Standard");
    cat.items[0] = {boost::make_shared<Item>(L"FR-4"), boost::make_shared<Item>(L"Polyimide")};
    // The copper patterns: the second has no name and is left out of the list.
    cat.items[1] = {boost::make_shared<Item>(L"Solid"), boost::make_shared<Item>(L""),
                    boost::make_shared<Item>(L"Hatched"), boost::make_shared<Item>(L"Traces")};
    layers->table.rows.resize(2);
    ASSERT_TRUE(tab->Create(host.m_hWnd));
    ::MoveWindow(tab->Grid()->GetHwnd(), 0, 0, 880, 360, TRUE);
    tab->SetData(layers);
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
  /// F2 opens the cell's editor; steps move down (positive) or up in its list; Enter chooses.
  void Choose(int row, int col, int steps) {
    Click(row, col);
    Input::Key(VK_F2);
    for (int i = 0; i < std::abs(steps); ++i) Input::Key(steps < 0 ? VK_UP : VK_DOWN);
    Input::Key(VK_RETURN);
    ui::test::Pump();
  }

  mfc::CWnd host;
  boost::shared_ptr<Layers> layers = boost::make_shared<Layers>();
  std::unique_ptr<rom_panels::CLintraLayersTab> tab = std::make_unique<rom_panels::CLintraLayersTab>();
};

}  // namespace

TEST_F(LayersTabTest, AnEmptyItemShowsTheDefaultItemsName) {
  EXPECT_EQ(Cell(1, 1), L"Layer 1");
  EXPECT_EQ(Cell(1, 2), L"Standard " + rom_panels::RomText(519));
  EXPECT_EQ(Cell(2, 5), L"35 um");
}

TEST_F(LayersTabTest, AnEntryPastAnUnnamedOneStoresThatItemInTheRowOnly) {
  layers->table.rows[0][0] = layers->Cat().items[0][1];
  // Row 1's pattern cell: the list is the default, "Solid", "Hatched", "Traces"; the edit
  // starts on the default entry, three steps down is "Traces", the catalogue's fourth.
  Choose(1, 3, 3);
  ASSERT_EQ(layers->Cat().applied.size(), 1u);
  EXPECT_EQ(layers->Cat().applied[0], std::make_pair(3, 1));
  EXPECT_EQ(layers->table.rows[0][1], layers->Cat().items[1][3]);
  EXPECT_EQ(layers->table.rows[0][0], layers->Cat().items[0][1]) << "the other kinds stay";
  EXPECT_FALSE(layers->table.rows[1][1]) << "the other row stays";
  EXPECT_EQ(layers->changes, 1);
  EXPECT_EQ(Cell(1, 3), L"Traces");
  // Back to the top: the default entry stores an empty item without asking the catalogue.
  Choose(1, 3, -5);
  EXPECT_EQ(layers->Cat().applied.size(), 1u);
  EXPECT_FALSE(layers->table.rows[0][1]);
  EXPECT_EQ(layers->changes, 2);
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
  EXPECT_EQ(layers->changes, 0);
  EXPECT_EQ(Cell(1, 1), L"Layer 1");
}

// A kind whose default item has no name and whose catalogue is empty: the list is empty and the
// edit still starts.
TEST_F(LayersTabTest, AKindWithNothingToChooseStillStartsTheEdit) {
  layers->table.defaults[2].reset();
  bool cancel = true;
  tab->OnGridBeforeEdit(1, 4, cancel);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(rom_panels::GridGetText(tab->Grid()->GetGrid(), gridkit::member::kComboList), L"");
}
