// The explorer logic over two real grids in a window, with a client UI that records what the
// logic asks of the panel (the panel's adapter stands in for the frame here).
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/explorer/explorer_logic.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

namespace explorer_test {

using namespace component_explorer_logic;
using wptree = boost::property_tree::wptree;

// Lets tests drive the explorer logic through real grids and simulated mouse and keyboard input,
// then look at what came back. The fixture hands the client to the logic factory, and the logic
// calls back into it for the grids, clipboard, menus and enabled states. Tests steer it by setting
// the public fields before an action and read the same fields afterwards. The builders at the end
// assemble the property tree that Load passes to the logic, so a test can shape its own content.
class TestClient : public IComponentExplorerClientUI,
                   public CZNQAPIBaseClass<TestClient>,
                   public boost::enable_shared_from_this<TestClient> {
 public:
  boost::shared_ptr<FlexGrid::IFlexGrid> left, right;
  std::wstring clipboard;
  std::vector<std::wstring> errors;
  int menuChoice = -1;
  std::wstring menuPick;  ///< when set, the item with this caption is chosen
  std::vector<MenuCommand> lastMenu;
  // Tests may replace this list before Load to offer other mesh kinds.
  znq_shared_array<qjMeshType_e> kinds{MeshBcf};
  bool temperature = true;
  // Each flag holds only the latest value it was given, not a history of the calls.
  bool undoEnabled = false, removeEnabled = false, addEnabled = false, pasteEnabled = false;
  std::vector<std::pair<std::wstring, int>> hostEdits, hostCommands;
  // A name is refused by being a key here, whatever its bool says.
  std::map<std::wstring, bool> refusedNames;

  long QueryInterface(boost::any& request) override { return AnswerQuery<IComponentExplorerClientUI, IZNQUnknown>(request); }
  FlexGrid::IFlexGrid* GetLeftGrid() override { return left.get(); }
  FlexGrid::IFlexGrid* GetRightGrid() override { return right.get(); }
  void EnableRemove(bool e) override { removeEnabled = e; }
  void EnableAdd(bool e) override { addEnabled = e; }
  void EnableUndo(bool e) override { undoEnabled = e; }
  void EnableCopy(bool) override {}
  void EnableCopyAll(bool) override {}
  void EnablePaste(bool e) override { pasteEnabled = e; }
  void GetResourceFolder(std::wstring& folder) override { folder.clear(); }
  std::wstring GetClipboardText() override { return clipboard; }
  void ClearClipboard() override { clipboard.clear(); }
  bool menuThrows = false;
  int ShowContextMenu(int, int, FlexGrid::IFlexGrid*, const znq_shared_array<MenuCommand>& items) override {
    // Thrown before the items are recorded, so lastMenu still holds the previous menu afterwards.
    if (menuThrows) throw std::runtime_error("the menu cannot be made");
    lastMenu.assign(items.begin(), items.end());
    // A caption beats menuChoice, and the first match wins: with Add, Copy, Paste on offer,
    // picking Paste returns 2. A caption that is not offered falls through to menuChoice, by
    // default -1, which is no item's index.
    if (!menuPick.empty())
      for (std::size_t i = 0; i < lastMenu.size(); ++i)
        if (lastMenu[i].caption == menuPick) return static_cast<int>(i);
    return menuChoice;
  }
  void EditHostFeature(const std::wstring& name, int kind) override { hostEdits.emplace_back(name, kind); }
  void ShowHostDialog(const std::wstring&) override {}
  void RunHostCommand(const std::wstring& text, int command) override { hostCommands.emplace_back(text, command); }
  void CopyToClipboard(const std::wstring& text) override {
    clipboard = text;
    pasteEnabled = true;
  }
  void SetHideEmptyRows(bool) override {}
  // Only the second text decides; the first one and the number are ignored.
  bool CheckText(const std::wstring&, const std::wstring& second, int) override { return !refusedNames.count(second); }
  // Builds a new array from the elements instead of handing out the field itself.
  void GetMeshKinds(znq_shared_array<qjMeshType_e>& out) override { out = znq_shared_array<qjMeshType_e>(kinds.begin(), kinds.end()); }
  bool HasTemperatureColumn() override { return temperature; }
  void ReportError(const std::wstring& message) override { errors.push_back(message); }
};

class ExplorerTest : public ui::test::Desktop {
 protected:
  HWND host = nullptr;
  boost::shared_ptr<TestClient> client;
  boost::shared_ptr<IComponentExplorerLogic> logic;

  void SetUp() override {
    ui::test::Desktop::SetUp();
    host = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr, nullptr, nullptr);
    client = boost::make_shared<TestClient>();
    client->left = FlexGrid::CreateNew();
    client->right = FlexGrid::CreateNew();
    // Both grids are children of the host window, so it has to exist first.
    client->left->Create(host, nullptr);
    client->right->Create(host, nullptr);
    // The grids sit side by side, x 0 to 700 and 700 to 1000, so a click meant for one cannot land
    // on the other.
    client->left->Move(0, 0, 700, 600);
    client->right->Move(700, 0, 300, 600);
  }
  void TearDown() override {
    // The logic goes first, while the client and grids it works on still exist; the host window
    // goes last because it is the grids' parent.
    logic.reset();
    client->left.reset();
    client->right.reset();
    client.reset();
    DestroyWindow(host);
    ui::test::Desktop::TearDown();
  }
  /// Makes the logic and loads the content; false when the load fails.
  bool Load(const wptree& content) {
    // A test may call Load again on the same grids. The new logic is made before the assignment
    // releases the old one, so both exist for a moment.
    logic = CreateComponentExplorerLogic(client);
    // The factory gives null when, for example, the client lacks a grid.
    if (!logic) return false;
    logic->CreateContent();
    return logic->SetProperties({}, content);
  }
  FlexGrid::IFlexGrid& L() { return *client->left; }
  FlexGrid::IFlexGrid& R() { return *client->right; }
  std::wstring Text(int row, int col) { return std::wstring(L().GetText(row, col)); }
  /// The grid row showing a component name (display text of column 0), -1 when none.
  int RowOf(const std::wstring& shown) {
    // Starts below the header row. The first match wins, so parts sharing a display name cannot be
    // told apart here.
    for (int r = 1; r < L().GetRows(); ++r)
      if (Text(r, 0) == shown) return r;
    return -1;
  }
  /// The left-grid column whose header is the text, -1 when none.
  int ColOf(const std::wstring& header) {
    for (int c = 0; c < L().GetCols(); ++c)
      if (Text(0, c) == header) return c;
    return -1;
  }
  POINT CellCentre(FlexGrid::IFlexGrid& grid, int row, int col) {
    RECT cell{};
    // A failed lookup is reported but does not stop the test: the rectangle stays zero and the
    // point becomes the grid's top left corner.
    EXPECT_TRUE(grid.GetCellRect(row, col, cell)) << row << "," << col;
    return ui::test::Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  /// A click on the cell; time passes first, so that two clicks on one spot are never a double click.
  void ClickCell(FlexGrid::IFlexGrid& grid, int row, int col) {
    ui::test::Advance(1000);
    ui::test::Input::Click(CellCentre(grid, row, col));
  }
  /// Selects a cell range: a click on the anchor cell (not a check cell: a click toggles it),
  /// then shift and the arrow keys towards the other corner.
  void SelectRange(int r1, int c1, int r2, int c2) {
    ClickCell(L(), r1, c1);
    // Sends one key per step, rows before columns. From (5, 2) to (5, 1) there is no vertical key
    // and a single shift+left.
    for (int r = r1; r != r2; r += r2 > r1 ? 1 : -1) ui::test::Input::Key(r2 > r1 ? VK_DOWN : VK_UP, ui::test::Input::kShift);
    for (int c = c1; c != c2; c += c2 > c1 ? 1 : -1) ui::test::Input::Key(c2 > c1 ? VK_RIGHT : VK_LEFT, ui::test::Input::kShift);
  }
};

// ---- content builders ----
inline wptree Mesh(bool disabled, bool locked) {
  wptree m;
  m.put(L"is_disabled", disabled);
  m.put(L"is_locked", locked);
  return m;
}
// The name is a path such as Top/G/a, of which the grid by default shows the last piece, so RowOf
// needs "a". The picture is required: a load without it fails. Meshes and child components are
// added by the caller.
inline wptree Part(const std::wstring& name, const std::wstring& guid, double volume) {
  wptree c;
  c.put(L"name", name);
  c.put(L"guid", guid);
  c.put(L"volume", volume);
  c.put(L"picture", L"IDB_CE_PART");
  return c;
}
inline wptree NumberParam(const std::wstring& name, double value, int unit, int type = 1336) {
  wptree p;
  p.put(L"name", name);
  p.put(L"type", type);
  p.put(L"value", value);
  p.put(L"unit", unit);
  return p;
}
// The default path equals that of DbMaterial, so the same name given to both refers to one entry.
inline wptree MaterialParam(const std::wstring& material, const std::wstring& path = L"DB") {
  wptree p;
  p.put(L"name", L"Material");
  p.put(L"type", 1333);
  p.put(L"value", material);
  p.put(L"path", path);
  return p;
}
inline wptree Feature(const std::wstring& guid, const std::wstring& name, std::vector<std::wstring> on, const wptree& param,
                      int sourceType = -1) {
  wptree f;
  f.put(L"guid", guid);
  f.put(L"name", name);
  f.put(L"read_only", false);
  f.put(L"picture", L"IDB_CE_SOURCE");
  // A negative type leaves the key out altogether, while 0 is written.
  if (sourceType >= 0) f.put(L"type", sourceType);
  // Uses add because put would overwrite the one node, leaving only the last entity; two entities
  // give two topol_entity nodes.
  for (const auto& e : on) f.add(L"topol_entity", e);
  f.add_child(L"parameter", param);
  return f;
}
inline wptree DbMaterial(const std::wstring& name, const std::wstring& path = L"DB") {
  wptree m;
  m.put(L"name", name);
  m.put(L"path", path);
  return m;
}
// The item key serves twice, for the template's child and for each feature. With item "x" and two
// features the result holds template.x followed by two x nodes.
inline wptree Section(const wchar_t* item, const wptree& templ, std::vector<wptree> materials, std::vector<wptree> features) {
  wptree s, t;
  t.add_child(item, templ);
  s.add_child(L"template", t);
  // Without materials the db_materials node is absent, not empty.
  if (!materials.empty()) {
    wptree db;
    for (const auto& m : materials) db.add_child(L"db_material", m);
    s.add_child(L"db_materials", db);
  }
  for (const auto& f : features) s.add_child(item, f);
  return s;
}

}  // namespace explorer_test
