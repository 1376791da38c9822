// The explorer logic over real grids: loading, columns, mesh-export clicks, context menus,
// clipboard, undo with markers, the journal.
#include <set>

#include "panels/explorer/tests/explorer_fixture.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "standin/components/standin_components.h"

namespace explorer_test {
namespace {

using standin_components::Model;

TEST_F(ExplorerTest, FactoryNeedsBothGrids) {
  auto right = client->right;
  client->right.reset();
  EXPECT_FALSE(CreateComponentExplorerLogic(client));
  client->right = right;
  EXPECT_FALSE(CreateComponentExplorerLogic(boost::weak_ptr<IComponentExplorerClientUI>()));
  EXPECT_TRUE(CreateComponentExplorerLogic(client));
}

// The export reads the temperature of the row it writes: the column's cells and the exported
// table agree row by row.
TEST_F(ExplorerTest, TemperatureExportMatchesTheGridRowByRow) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Heatsink)));
  logic->ExpandAll();
  const Table table = logic->BuildExportTable(false);
  ASSERT_EQ(static_cast<int>(table.size()), L().GetRows());
  const int col = ColOf(L"Temperature");
  int shown = 0;
  for (int r = 1; r < L().GetRows(); ++r) {
    EXPECT_TRUE(table[r][0].ends_with(Text(r, 0))) << r;  // the export writes the path
    EXPECT_EQ(table[r].back(), Text(r, col)) << Text(r, 0);
    shown += !Text(r, col).empty();
  }
  EXPECT_GT(shown, 0);
}

TEST_F(ExplorerTest, HeatsinkLoadsWithItsColumnsRowsAndTemperatures) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Heatsink)));
  const std::vector<std::wstring> headers = {L"Component", L"Boundary mesh", L"Solid material", L"Volume source",
                                             L"Surface source", L"PCB", L"Temperature"};
  ASSERT_EQ(L().GetCols(), static_cast<int>(headers.size()));
  for (int c = 0; c < L().GetCols(); ++c) EXPECT_EQ(Text(0, c), headers[c]) << c;
  // Rows: the heatsink, its parts, the fins' two bodies, the surface source's own row.
  EXPECT_EQ(Text(1, 0), L"Heatsink");
  EXPECT_GT(RowOf(L"Fin 2"), RowOf(L"Fin 1"));
  EXPECT_GT(RowOf(L"Lid heat"), RowOf(L"Base"));
  EXPECT_EQ(RowOf(L"Die"), -1) << "a single body shows no row";
  EXPECT_EQ(Text(RowOf(L"CPU"), ColOf(L"Temperature")), L"85.00 °C") << "the body's temperature, in display units";
  EXPECT_EQ(Text(RowOf(L"Base"), ColOf(L"Temperature")), L"");
  EXPECT_EQ(Text(RowOf(L"Fins"), ColOf(L"Solid material")), L"Copper");
  EXPECT_EQ(Text(RowOf(L"CPU"), ColOf(L"Volume source")), L"10.000 W");
  EXPECT_FALSE(client->undoEnabled);
}

// Rows that show the same icon in the same look share one bitmap: a load of many components
// makes a handful of bitmaps, not one per row, and each stays alive while a cell shows it.
TEST_F(ExplorerTest, RowsShowingOneIconShareOneBitmap) {
  const std::size_t before = gdi::ObjectCount();
  ASSERT_TRUE(Load(standin_components::LargeContent(300)));
  logic->ExpandAll();
  const int rows = L().GetRows();
  ASSERT_GT(rows, 300);
  std::set<long> shown;
  for (int r = 1; r < rows; ++r) {
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(L().GetGrid()->get_Cell(gridkit::kCellPicture, r, 0, -1, -1, &v), S_OK);
    ASSERT_NE(v.lVal, 0) << "row " << r << " shows no picture";
    shown.insert(v.lVal);
  }
  // A tree of assemblies and parts: a few icons, each coloured or grey.
  EXPECT_LE(shown.size(), 6u);
  EXPECT_LT(gdi::ObjectCount() - before, 40u) << "a bitmap per row";
  // Dropping the pictures of all rows but the last leaves that one's bitmap drawable.
  for (int r = 1; r + 1 < rows; ++r) L().ClearCellPicture(r, 0);
  VARIANT last;
  VariantInit(&last);
  ASSERT_EQ(L().GetGrid()->get_Cell(gridkit::kCellPicture, rows - 1, 0, -1, -1, &last), S_OK);
  BITMAP info{};
  EXPECT_GT(GetObjectW(reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(last.lVal)), sizeof info, &info), 0);
  EXPECT_GT(info.bmWidth, 0);
}

// An edit that changes which parts a source covers fills that source's column again, every
// row of it back as the load showed it, and leaves the columns of other kinds as they are.
TEST_F(ExplorerTest, ACoverageEditFillsOnlyItsKindsColumnsAgain) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Heatsink)));
  logic->ExpandAll();
  const int col = ColOf(L"Volume source"), temperature = ColOf(L"Temperature"), material = ColOf(L"Solid material");
  ASSERT_GT(col, 0);
  ASSERT_GT(temperature, 0);
  ASSERT_GT(material, 0);
  const int rows = L().GetRows();
  std::vector<std::wstring> loaded;
  for (int r = 1; r < rows; ++r) loaded.push_back(Text(r, col));
  const int base = RowOf(L"Base"), board = RowOf(L"Board");
  for (const bool undo : {false, true}) {
    if (undo) {
      client->clipboard = L"7 W";
      ClickCell(L(), base, col);
      logic->PasteComponents();
      ASSERT_EQ(Text(base, col), L"7.000 W");
    }
    L().SetTextMatrix(board, col, L"stale");
    L().SetTextMatrix(board, temperature, L"other kind");
    L().SetTextMatrix(board, material, L"other kind");
    if (undo) {
      ASSERT_TRUE(logic->Undo());
    } else {
      // The same edit made by an import, then undone with the next round.
      logic->ApplyImportTable({{L"Component", L"Volume source (Heat power)"}, {L"Heatsink/Base", L"7 W"}}, {});
      ASSERT_EQ(Text(base, col), L"7.000 W");
      EXPECT_EQ(Text(board, col), loaded[static_cast<std::size_t>(board - 1)]) << "the import filled its column";
      ASSERT_TRUE(logic->Undo());
    }
    for (int r = 1; r < rows; ++r) EXPECT_EQ(Text(r, col), loaded[static_cast<std::size_t>(r - 1)]) << "undo " << undo << " row " << r;
    EXPECT_EQ(Text(board, temperature), L"other kind") << "undo " << undo;
    EXPECT_EQ(Text(board, material), L"other kind") << "undo " << undo;
  }
}

TEST_F(ExplorerTest, NamesShowTheirLastOrFirstPathPart) {
  for (bool reversed : {false, true}) {
    wptree content;
    wptree top = Part(L"a/b/c", L"T", 1);
    top.add_child(L"component", Part(L"whole", L"W", 1));
    content.add_child(L"component", top);
    content.put(L"components_names_reversed", reversed);
    ASSERT_TRUE(Load(content));
    EXPECT_EQ(Text(1, 0), reversed ? L"a" : L"c");
    EXPECT_EQ(Text(2, 0), L"whole");
  }
}

TEST_F(ExplorerTest, EmptyOrBrokenContentFailsTheLoad) {
  EXPECT_FALSE(Load(wptree()));
  wptree broken;
  broken.add_child(L"component", Part(L"Top", L"T", 1)).erase(L"picture");
  EXPECT_FALSE(Load(broken));
  wptree badUnits = standin_components::Content(Model::Assembly);
  badUnits.put(L"units_data", L"eyJub3QiOiJzdGF0ZSJ9");  // JSON that is no converter state
  EXPECT_FALSE(Load(badUnits));
}

TEST_F(ExplorerTest, ClickingAParentPushesDownToTheFirstLockedChild) {
  wptree content;
  wptree top = Part(L"Top", L"T", 3);
  wptree group = Part(L"Top/G", L"G", 3);
  group.add_child(L"component", Part(L"Top/G/a", L"a", 1));
  wptree locked = Part(L"Top/G/locked", L"l", 1);
  locked.add_child(L"bcf_mesh", Mesh(true, true));
  group.add_child(L"component", locked);
  group.add_child(L"component", Part(L"Top/G/c", L"c", 1));
  top.add_child(L"component", group);
  content.add_child(L"component", top);
  ASSERT_TRUE(Load(content));
  logic->ExpandAll();
  const int col = ColOf(L"Boundary mesh"), g = RowOf(L"G");
  ASSERT_GT(col, 0);
  // Children disabled and locked: the group shows disabled.
  EXPECT_EQ(L().GetCellCheckState(g, col), 4);
  EXPECT_EQ(L().GetCellCheckState(RowOf(L"locked"), col), 7);
  ClickCell(L(), g, col);
  EXPECT_EQ(L().GetCellCheckState(RowOf(L"a"), col), 3) << "pushed down";
  EXPECT_EQ(L().GetCellCheckState(RowOf(L"locked"), col), 7) << "a locked child ends the walk";
  EXPECT_EQ(L().GetCellCheckState(RowOf(L"c"), col), 4) << "siblings after the locked child keep their state";
  EXPECT_TRUE(client->undoEnabled);
  // One enabled and one disabled child: the group is mixed (greyed), and so is the top.
  EXPECT_EQ(L().GetCellCheckState(g, col), 5);
  EXPECT_EQ(L().GetCellCheckState(1, col), 5);
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(L().GetCellCheckState(RowOf(L"a"), col), 4);
  EXPECT_EQ(L().GetCellCheckState(g, col), 4);
  wptree out;
  logic->GetProperties(out);
  int leaves = 0;
  for (const auto& [key, node] : out)
    if (key == L"component") {
      ++leaves;
      EXPECT_EQ(node.get<std::wstring>(L"bcf_mesh.is_disabled"), node.get<std::wstring>(L"name") == L"Top/G/locked" ? L"false" : L"true");
    }
  EXPECT_EQ(leaves, 3);
}

TEST_F(ExplorerTest, ContextMenuOffersWhatTheCellAllows) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Heatsink)));
  logic->ExpandAll();
  auto captions = [&] {
    std::vector<std::wstring> out;
    for (const auto& m : client->lastMenu) out.push_back(m.caption);
    return out;
  };
  // An empty volume-source cell of a part: add, the copy items, the outline items.
  ClickCell(L(), RowOf(L"Base"), ColOf(L"Volume source"));
  ui::test::Input::RightClick(CellCentre(L(), RowOf(L"Base"), ColOf(L"Volume source")));
  EXPECT_EQ(captions(), (std::vector<std::wstring>{L"Add", L"Copy", L"Copy all", L"Expand all", L"Collapse"}));
  // A cell holding a feature: remove instead of add; paste once the clipboard holds text.
  client->clipboard = L"x";
  ClickCell(L(), RowOf(L"CPU"), ColOf(L"Volume source"));
  ui::test::Input::RightClick(CellCentre(L(), RowOf(L"CPU"), ColOf(L"Volume source")));
  EXPECT_EQ(captions(), (std::vector<std::wstring>{L"Remove", L"Copy", L"Copy all", L"Paste", L"Expand all", L"Collapse"}));
  // The temperature column refuses copying: no copy items.
  ClickCell(L(), RowOf(L"CPU"), ColOf(L"Temperature"));
  ui::test::Input::RightClick(CellCentre(L(), RowOf(L"CPU"), ColOf(L"Temperature")));
  EXPECT_EQ(captions(), (std::vector<std::wstring>{L"Expand all", L"Collapse"}));
  // Choosing remove from the menu removes the feature; one undo brings it back.
  client->menuPick = L"Remove";
  ClickCell(L(), RowOf(L"CPU"), ColOf(L"Volume source"));
  ui::test::Input::RightClick(CellCentre(L(), RowOf(L"CPU"), ColOf(L"Volume source")));
  EXPECT_EQ(Text(RowOf(L"CPU"), ColOf(L"Volume source")), L"");
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(Text(RowOf(L"CPU"), ColOf(L"Volume source")), L"10.000 W");
  EXPECT_FALSE(logic->Undo()) << "nothing older was reverted with it";
}

TEST(ClipboardTable, LinesAndCells) {
  struct Case {
    std::wstring text;
    std::vector<std::vector<std::wstring>> table;
  } cases[] = {
      {L"a\tb\r\n\r\nc", {{L"a", L"b"}, {L"c"}}},
      {L"x\ty\t", {{L"x", L"y", L""}}},
      {L"a\tb\r\nc\td\r\n", {{L"a", L"b"}, {L"c", L"d"}}},
      {L"one\n\ntwo", {{L"one"}, {L"two"}}},
      {L"", {}},
      {L"a\nb\r\nc", {{L"a\nb"}, {L"c"}}},  // with a CR LF anywhere, LF alone does not end a line
  };
  for (const auto& c : cases) EXPECT_EQ(ParseClipboardTable(c.text), c.table) << std::string(c.text.begin(), c.text.end());
}

// Undoing a source's power writes again only the cells that show that source: a cell of another
// row keeps what it shows, while every cell of the source is back as the load showed it.
TEST_F(ExplorerTest, UndoOfAValueRewritesOnlyTheCellsOfItsFeature) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Heatsink)));
  logic->ExpandAll();
  const int col = ColOf(L"Volume source");
  const int cpu = RowOf(L"CPU"), base = RowOf(L"Base");
  const std::wstring before = Text(cpu, col);
  ASSERT_FALSE(before.empty());
  client->clipboard = L"12 W";
  ClickCell(L(), cpu, col);
  logic->PasteComponents();
  ASSERT_EQ(Text(cpu, col), L"12.000 W");
  L().SetTextMatrix(base, col, L"untouched");
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(Text(cpu, col), before);
  EXPECT_EQ(Text(base, col), L"untouched") << "a cell without the source was not written again";
  // An imported value writes the cells of its source alone too.
  L().SetTextMatrix(base, col, L"kept");
  logic->ApplyImportTable({{L"Component", L"Volume source (Heat power)"}, {L"Heatsink/CPU", L"15 W"}}, {});
  EXPECT_EQ(Text(cpu, col), L"15.000 W");
  EXPECT_EQ(Text(base, col), L"kept");
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(Text(cpu, col), before);
  L().SetTextMatrix(base, col, L"");
  // An undo that changes which parts a feature covers still fills every column.
  client->clipboard = L"7 W";
  ClickCell(L(), base, col);
  logic->PasteComponents();
  ASSERT_EQ(Text(base, col), L"7.000 W");
  L().SetTextMatrix(RowOf(L"Board"), col, L"stale");
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(Text(base, col), L"");
  EXPECT_EQ(Text(RowOf(L"Board"), col), L"");
}

TEST_F(ExplorerTest, PasteEmptiesTheClipboardSkipsHiddenRowsAndUndoesAtOnce) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Heatsink)));
  logic->ExpandAll();
  const int col = ColOf(L"Volume source");
  const int base = RowOf(L"Base"), fins = RowOf(L"Fins");
  L().SetRowHidden(RowOf(L"Lid heat"), true);
  client->clipboard = L"3 W\r\n4 W";
  ClickCell(L(), base, col);
  logic->PasteComponents();
  EXPECT_EQ(client->clipboard, L"") << "a paste consumes the clipboard";
  EXPECT_EQ(Text(base, col), L"3.000 W");
  EXPECT_EQ(Text(RowOf(L"Fin 1"), col), L"2.000 W") << "the hidden row took no line; the fins' source splits by volume";
  EXPECT_EQ(Text(fins, col), L"1 sources") << "a row with several parts counts its sources";
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(Text(base, col), L"");
  EXPECT_EQ(Text(RowOf(L"Fin 1"), col), L"");
  EXPECT_FALSE(logic->Undo()) << "one undo reverted the whole paste and nothing before it";

  // The same paste chosen from the menu: still one undo for it, and older edits stay.
  ClickCell(L(), fins, col);
  client->clipboard = L"7 W";
  logic->PasteComponents();
  ClickCell(L(), base, col);
  client->clipboard = L"5 W\r\n6 W";
  client->menuPick = L"Paste";
  ui::test::Input::RightClick(CellCentre(L(), base, col));
  EXPECT_EQ(Text(base, col), L"5.000 W");
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(Text(base, col), L"");
  EXPECT_EQ(Text(RowOf(L"Fin 2"), col), L"3.500 W") << "the earlier paste is not reverted with the menu's";
}

TEST_F(ExplorerTest, CopyGivesStoredNamesAndSkipsHiddenColumns) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Assembly)));
  logic->ExpandAll();
  const int hub = RowOf(L"Hub");
  SelectRange(hub, 2, hub, 1);
  logic->ToggleMeshColumn(MeshBcf);
  logic->CopyComponents();
  EXPECT_EQ(client->clipboard, L"Aluminium [default]") << "the hidden column gives nothing";
  logic->ToggleMeshColumn(MeshBcf);
  logic->CopyComponents();
  EXPECT_EQ(client->clipboard, L"Export\tAluminium [default]");
  logic->CopyAllComponents();
  const std::wstring all = client->clipboard;
  EXPECT_EQ(std::count(all.begin(), all.end(), L'\n'), L().GetRows() - 2);
  EXPECT_EQ(all.substr(0, all.find(L'\t')), L"Enclosure");
}

TEST_F(ExplorerTest, JournalRecordsTheOutermostActions) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Assembly)));
  // The load's own actions are recorded from the start, without a switch.
  const std::size_t before = logic->GetJournal().size();
  ASSERT_GT(before, 0u);
  EXPECT_EQ(logic->GetJournal().back().second.get<std::wstring>(L"action_name"), L"SetProperties");
  ASSERT_TRUE(logic->SetProperties({}, standin_components::Content(Model::Assembly)));
  logic->ExpandAll();
  ClickCell(L(), RowOf(L"Hub"), ColOf(L"Boundary mesh"));  // selection change, then a check edit
  logic->Undo();
  wptree journal = logic->GetJournal();
  std::vector<std::wstring> names;
  for (const auto& [key, action] : journal) {
    EXPECT_EQ(key, L"action");
    names.push_back(action.get<std::wstring>(L"action_name"));
  }
  names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(before));
  const std::vector<std::wstring> expected = {L"SetProperties", L"left_after_cell_sel_change",
                                              L"left_grid_validate_edit", L"Undo"};
  EXPECT_EQ(names, expected) << "the validate edits of the load and the undo's own steps are not recorded";
  auto it = std::next(journal.begin(), static_cast<std::ptrdiff_t>(before));
  EXPECT_TRUE(it->second.get_child_optional(L"data.component")) << "the content under data";
  ++it;
  EXPECT_EQ(it->second.get<int>(L"data.row"), RowOf(L"Hub"));
  EXPECT_EQ(it->second.get<int>(L"data.col"), ColOf(L"Boundary mesh"));
  std::advance(it, 2);
  EXPECT_FALSE(it->second.get_child_optional(L"data")) << "an action without inputs has no data";
}

TEST_F(ExplorerTest, HidingEmptyRowsAndTogglingColumns) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Heatsink)));
  logic->ExpandAll();
  const int col = ColOf(L"Volume source");
  logic->ToggleFeatureColumns(1);
  EXPECT_TRUE(L().GetColHidden(col));
  logic->ToggleFeatureColumns(1);
  EXPECT_FALSE(L().GetColHidden(col));
  logic->ToggleFeatureColumns(4);  // a kind the content lacks
  for (int c = 0; c < L().GetCols(); ++c) EXPECT_FALSE(L().GetColHidden(c));
  logic->ToggleTemperatureColumn();
  EXPECT_TRUE(L().GetColHidden(ColOf(L"Temperature")));
  logic->ToggleHideEmptyRows();
  logic->ExpandAll();
  L().SetIsCollapsed(1, 0);
  EXPECT_FALSE(L().GetRowHidden(RowOf(L"CPU")));
}

TEST_F(ExplorerTest, RemovingOnlyTheNameColumnPushesAnEmptyGroup) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Heatsink)));
  ClickCell(L(), 1, 0);
  EXPECT_TRUE(logic->RemoveSelectedFeatures());
  EXPECT_TRUE(client->undoEnabled);
  EXPECT_TRUE(logic->Undo());
  EXPECT_FALSE(client->undoEnabled);
}

TEST_F(ExplorerTest, WhatAHandlerThrowsIsReportedNotPassedToTheGrid) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Heatsink)));
  client->menuThrows = true;
  ui::test::Input::RightClick(CellCentre(L(), 1, 1));
  ASSERT_EQ(client->errors.size(), 1u);
  EXPECT_NE(client->errors.front().find(L"the menu cannot be made"), std::wstring::npos);
  client->menuThrows = false;
  ClickCell(L(), 1, 2);  // the grid goes on working
  EXPECT_EQ(client->errors.size(), 1u);
}

TEST_F(ExplorerTest, EditInHostGoesToTheDatabaseWithoutAProvider) {
  ASSERT_TRUE(Load(standin_components::Content(Model::Heatsink)));
  ClickCell(L(), 1, 0);
  logic->EditCurrentInHost();
  ASSERT_EQ(client->hostCommands.size(), 1u);
  EXPECT_EQ(client->hostCommands.front(), std::make_pair(std::wstring(), 244));
}

}  // namespace
}  // namespace explorer_test
