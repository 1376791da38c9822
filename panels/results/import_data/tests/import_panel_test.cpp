// The import-data panel's scan, grids and toolbar, driven by synthesised clicks over the stand-in
// core's model with custom properties.
#include "panels/results/import_data/tests/import_fixture.h"

#include <thread>

#include "platform/com/font.h"
#include "platform/flexgrid/members.h"

#include "platform/runtime/main_thread.h"

namespace import_data_panel {
namespace {

using ui::test::Input;
using ui::test::Modal;

// The sample's rows, in outline order: the unnamed root takes the model's name; the cable, which
// the model does not know, hides its plug; the screw without data disappears.
const std::vector<std::wstring> kSampleNames{L"enclosure", L"Housing", L"Board", L"Fan",  L"Rotor",
                                             L"Frame",     L"Heat sink", L"Base", L"Fins"};

TEST_F(ImportPanelTest, AnAssemblyScanListsTheComponentsAndBodiesThatCarryData) {
  Open(standin::SampleImportAssembly());
  EXPECT_EQ(Names(), kSampleNames);
  EXPECT_EQ(Cell(0, 0), Text(397));
  EXPECT_EQ(Cell(1, 0), Text(32502));
  // Outline levels and pictures: assemblies with child components, bodies and plain parts.
  const struct {
    const wchar_t* name;
    int level;
    const wchar_t* picture;
  } outline[] = {{L"enclosure", 0, L"IDB_A_ASSEMBLY"}, {L"Housing", 1, L"IDB_A_BODY"}, {L"Fan", 1, L"IDB_A_ASSEMBLY"},
                 {L"Rotor", 2, L"IDB_A_BODY"},        {L"Heat sink", 1, L"IDB_A_BODY"}, {L"Fins", 2, L"IDB_A_BODY"}};
  for (const auto& o : outline) {
    const int r = RowOf(o.name);
    ASSERT_GE(r, 2) << o.name;
    EXPECT_EQ(Tree().GetRowOutlineLevel(r), o.level) << o.name;
    EXPECT_EQ(frame->PictureOf(r, 0), o.picture) << o.name;
  }
  EXPECT_EQ(frame->StatusText(), Text(32515));
  EXPECT_TRUE(Log().topLevelLookups >= 1);
}

TEST_F(ImportPanelTest, KindColumnsFollowTheKindsFoundAndShareTheWidth) {
  Open(standin::SampleImportAssembly());
  ASSERT_EQ(Tree().GetCols(), 5);
  const struct {
    int col;
    int kind;
    std::wstring header;
  } columns[] = {{1, 0, Text(12104)}, {2, 1, Text(32503)}, {3, 2, Text(428)}, {4, 3, Text(32504)}};
  for (const auto& c : columns) {
    EXPECT_EQ(frame->GetColumnKind(c.col), c.kind) << c.col;
    EXPECT_EQ(Cell(0, c.col), c.header) << c.col;
  }
  EXPECT_EQ(frame->GetKindColumn(0), 1);
  EXPECT_EQ(frame->GetKindColumn(2), 3);
  EXPECT_EQ(frame->GetColumnKind(0), 3);
  EXPECT_EQ(frame->GetKindColumn(7), -1);
  // Cells: display texts, check boxes, and the error picture of data that cannot be imported.
  const struct {
    const wchar_t* name;
    int col;
    std::wstring text;
    int check;
    const wchar_t* picture;
  } cells[] = {
      {L"Housing", 1, L"Aluminium", 1, L""},
      {L"Board", 2, L"12 W", 1, L""},
      {L"Board", 3, L"PCB, 4 layers", 1, L""},
      {L"Board", 1, L"", 0, L""},
      {L"Rotor", 1, L"Polycarbonate", 0, L"IDB_A_IMPORT_FEATURE_ERROR"},
      {L"Heat sink", 1, L"", 0, L""},  // material per body: the bodies carry it
      {L"Base", 1, L"Copper", 1, L""},
      {L"Fins", 1, L"Aluminium", 1, L""},
  };
  for (const auto& c : cells) {
    const int r = RowOf(c.name);
    EXPECT_EQ(Cell(r, c.col), c.text) << c.name << " " << c.col;
    EXPECT_EQ(Check(r, c.col), c.check) << c.name << " " << c.col;
    EXPECT_EQ(frame->PictureOf(r, c.col), c.picture) << c.name << " " << c.col;
  }
  EXPECT_NE(Cell(RowOf(L"Rotor"), 4).find(L"Polycarbonate"), std::wstring::npos);
  EXPECT_EQ(Cell(RowOf(L"Housing"), 4), L"");
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(Check(1, c), 1) << c;
  // The name column takes a third, the four others share the rest.
  const int w = Tree().GetClientWidth();
  EXPECT_EQ(ColWidth(0), w / 3);
  for (int c = 1; c < 4; ++c) EXPECT_EQ(ColWidth(c), 2 * w / 12) << c;
}

// The width in pixels of a text in the grid's font.
int TextPixels(FlexGrid::IFlexGrid& grid, const std::wstring& text) {
  VARIANT v;
  VariantInit(&v);
  IFont* font = nullptr;
  if (SUCCEEDED(platform::com::InvokeByDispid(grid.GetGrid(), gridkit::member::kFont, DISPATCH_PROPERTYGET,
                                              nullptr, 0, &v)) &&
      v.vt == VT_DISPATCH && v.pdispVal)
    v.pdispVal->QueryInterface(IFont::kIid, reinterpret_cast<void**>(&font));
  VariantClear(&v);
  if (!font) return -1;
  HFONT handle = nullptr;
  font->get_hFont(&handle);
  HDC dc = GetDC(grid.GetHwnd());
  HGDIOBJ old = SelectObject(dc, handle);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(grid.GetHwnd(), dc);
  font->Release();
  return extent.cx;
}

// The width in pixels of a cell's picture; 0 without one.
int PicturePixels(FlexGrid::IFlexGrid& grid, int row, int col) {
  VARIANT v;
  VariantInit(&v);
  grid.GetGrid()->get_Cell(gridkit::kCellPicture, row, col, -1, -1, &v);
  BITMAP info{};
  const auto picture = reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(v.vt == VT_I4 ? v.lVal : 0));
  return picture && GetObjectW(picture, sizeof info, &info) ? info.bmWidth : 0;
}

// In a task pane as narrow as the host's own, the shares of the width are too narrow for the
// longest words: a column widens until each word fits beside what the grid draws before it
// (2 pixels of padding each side and one at the right; 12 per outline level, one more with the
// outline bar; a 13-pixel check box or a picture, then 2 pixels), and the tree scrolls sideways
// to the last column. The details grid widens its columns as well.
TEST_F(ImportPanelTest, InANarrowPaneNoWordIsCutAndTheTreeScrollsSideways) {
  Open(standin::SampleImportAssembly(), 320);
  ASSERT_EQ(Tree().GetCols(), 5);
  const int w = Tree().GetClientWidth();
  for (int c = 0; c < 5; ++c) EXPECT_GE(ColWidth(c), c == 0 ? w / 3 : 2 * w / 12) << c;
  const int messages = 4, material = frame->GetKindColumn(0), pcb = frame->GetKindColumn(2);
  const struct {
    const wchar_t* row;
    int col;
    const wchar_t* word;
    int levels;  // outline levels before the text, the bar's own included
  } words[] = {
      {L"enclosure", 0, L"enclosure", 1},
      {L"Rotor", 0, L"Rotor", 3},
      {L"Heat sink", 0, L"sink", 2},
      {L"Housing", material, L"Aluminium", 0},
      {L"Rotor", material, L"Polycarbonate", 0},
      {L"Board", pcb, L"layers", 0},
      {L"Rotor", messages, L"engineering", 0},
  };
  for (const auto& c : words) {
    const int r = RowOf(c.row);
    ASSERT_GE(r, 2) << c.row;
    EXPECT_NE(Cell(r, c.col).find(c.word), std::wstring::npos) << c.row << " " << c.col;
    const int picture = PicturePixels(Tree(), r, c.col);
    const int lead = 5 + c.levels * 12 + (Check(r, c.col) != 0 ? 13 + 2 : 0) + (picture ? picture + 2 : 0);
    const int word = TextPixels(Tree(), c.word);
    ASSERT_GT(word, 0);
    EXPECT_GE(gridkit::TwipsToPixels(ColWidth(c.col), 96), lead + word) << c.row << " " << c.word;
  }
  // The tree is wider than its window: its scroll bar's right arrow brings the messages in.
  HWND tree = Tree().GetHwnd();
  platform::winapi::ScrollBarParts parts{};
  ASSERT_TRUE(platform::winapi::ScrollBarPartsOf(tree, SB_HORZ, &parts));
  RECT window{}, client{};
  GetWindowRect(tree, &window);
  GetClientRect(tree, &client);
  const POINT arrow{window.left + (parts.arrow2.left + parts.arrow2.right) / 2,
                    window.top + (parts.arrow2.top + parts.arrow2.bottom) / 2};
  RECT cell{};
  for (int i = 0; i < 10 && Tree().GetCellRect(2, messages, cell) && cell.right > client.right; ++i)
    Input::Click(arrow);
  ASSERT_TRUE(Tree().GetCellRect(2, messages, cell));
  EXPECT_LE(cell.right, client.right);
  EXPECT_GE(cell.left, 0);
  // The board's PCB data: the details' two columns, each word of theirs whole.
  ClickCell(RowOf(L"Board"), pcb);
  ASSERT_EQ(Details().GetCols(), 2);
  for (const auto& [row, col] : {std::pair{3, 0}, std::pair{4, 0}, std::pair{3, 1}}) {
    const std::wstring text = Details().GetText(row, col).str();
    long width = 0;
    Details().GetGrid()->get_ColWidth(col, &width);
    const int lead = 5 + (col == 0 ? 12 : 0);  // the details' outline bar in its first column
    EXPECT_GE(gridkit::TwipsToPixels(width, 96), lead + TextPixels(Details(), text)) << text;
  }
}

// Narrower still, the details grid cannot show its longest names whole: the names column ends
// at the grid's edge (no wider than the grid), and the values column follows it past the edge.
TEST_F(ImportPanelTest, InTheNarrowestPaneTheDetailsNamesEndAtTheGridsEdge) {
  Open(standin::SampleImportAssembly(), 260);
  // The PCB column lies past the tree's edge: its scroll bar's right arrow brings it in.
  HWND tree = Tree().GetHwnd();
  platform::winapi::ScrollBarParts parts{};
  ASSERT_TRUE(platform::winapi::ScrollBarPartsOf(tree, SB_HORZ, &parts));
  RECT window{}, shown{};
  GetWindowRect(tree, &window);
  GetClientRect(tree, &shown);
  const POINT arrow{window.left + (parts.arrow2.left + parts.arrow2.right) / 2,
                    window.top + (parts.arrow2.top + parts.arrow2.bottom) / 2};
  const int board = RowOf(L"Board"), pcb = frame->GetKindColumn(2);
  RECT cell{};
  for (int i = 0; i < 10 && Tree().GetCellRect(board, pcb, cell) && cell.right > shown.right; ++i)
    Input::Click(arrow);
  ClickCell(board, pcb);
  ASSERT_EQ(Details().GetCols(), 2);
  RECT client{};
  GetClientRect(Details().GetHwnd(), &client);
  ASSERT_GT(client.right, 0);
  long names = 0, values = 0;
  Details().GetGrid()->get_ColWidth(0, &names);
  Details().GetGrid()->get_ColWidth(1, &values);
  EXPECT_LE(gridkit::TwipsToPixels(names, 96), client.right) << "the names column";
  EXPECT_GT(gridkit::TwipsToPixels(values, 96), 0) << "the values column";
}

TEST_F(ImportPanelTest, APartDocumentListsItsBodiesAndNothingFoundSaysSo) {
  standin::ImportModelPlan part;
  part.path = L"/models/bracket.part";
  part.documentType = 1;
  part.root.bodies = {{L"Web", {{L"Material", L"Steel"}}}, {L"Plain", {}}, {L"Lost", {{L"Material", L"Copper"}}, false}};
  Open(part);
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"Web"});
  EXPECT_EQ(Tree().GetRowOutlineLevel(2), 1);
  EXPECT_EQ(Cell(2, 1), L"Steel");

  standin::ImportModelPlan empty;
  empty.path = L"/models/empty.asm";
  empty.root.children = {{L"Bolt", {}, {}, {}}};
  Open(empty);
  EXPECT_EQ(Tree().GetRows(), 2);
  EXPECT_EQ(Tree().GetCols(), 1);
  EXPECT_EQ(Cell(1, 0), Text(41018));
  EXPECT_EQ(frame->StatusText(), Text(32511));
}

TEST_F(ImportPanelTest, TheModelNameIsTheFileNameWithoutExtension) {
  const struct {
    const wchar_t* path;
    const wchar_t* name;
  } cases[] = {
      {L"C:\\work.v2\\model", L"model"},      {L"C:\\work.v2\\model.asm", L"model"}, {L"/srv/a.b/c/pump.part", L"pump"},
      {L"/srv/a.b/c/pump", L"pump"},          {L"mixed\\dir.x/file.y.z", L"file.y"}, {L"plain", L"plain"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ModelNameOf(c.path), c.name) << c.path;
  // The unnamed root's row shows it.
  standin::ImportModelPlan plan;
  plan.path = L"/srv/rigs.2024/fan.unit/cooler";
  plan.root.children = {{L"Sink", {{L"Material", L"Copper"}}, {}, {}}};
  Open(plan);
  EXPECT_EQ(frame->ModelName(), L"cooler");
  EXPECT_EQ(Cell(2, 0), L"cooler");
}

TEST_F(ImportPanelTest, TheScanRunsOnAWorkerAndLeavesOnlyStopEnabledMeanwhile) {
  standin::ImportModelPlan plan = standin::SampleImportAssembly();
  auto core_log = std::make_shared<std::vector<std::pair<std::thread::id, std::vector<bool>>>>();
  const std::thread::id ui = std::this_thread::get_id();
  Open(plan);
  ASSERT_FALSE(HasFailure());
  core.log->onChildren = [this, core_log](const std::wstring& name) {
    if (name != L"Fan") return;
    std::vector<bool> states;
    // The worker asks the UI thread, as the user's eyes would see the toolbar.
    CZNQ_Utils::ExecuteMethodInMainThread([&] {
      for (int id : {int{kCmdImport}, int{kCmdFind}, int{kCmdStop}, int{kCmdMaterial}, 5091}) states.push_back(Enabled(id));
      return boost::any();
    });
    core_log->push_back({std::this_thread::get_id(), states});
  };
  ClickButton(kCmdFind);
  ASSERT_FALSE(core_log->empty());
  EXPECT_NE(core_log->front().first, ui);
  EXPECT_EQ(core_log->front().second, (std::vector<bool>{false, false, true, false, false}));
  core.log->onChildren = nullptr;
  EXPECT_FALSE(Enabled(kCmdStop));
  EXPECT_TRUE(Enabled(kCmdFind));
  EXPECT_TRUE(Enabled(kCmdImport));
  EXPECT_EQ(Names(), kSampleNames);
}

TEST_F(ImportPanelTest, StopDuringTheWalkKeepsTheRowsWalkedSoFar) {
  Open(standin::SampleImportAssembly());
  ASSERT_FALSE(HasFailure());
  bool stopped = false;
  int frameLists = 0;
  // The user stops while the worker walks the fan's frame (its parts are listed once to count
  // them, then again on the walk): the walk ends after the fan.
  core.log->onChildren = [this, &stopped, &frameLists](const std::wstring& name) {
    if (name != L"Fan/Frame" || ++frameLists != 2) return;
    stopped = true;
    CZNQ_Utils::ExecuteMethodInMainThread([this] {
      Route(kCmdStop);
      return boost::any();
    });
  };
  ClickButton(kCmdFind);
  core.log->onChildren = nullptr;
  ASSERT_TRUE(stopped);
  EXPECT_EQ(frame->StatusText(), Text(32510));
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"enclosure", L"Housing", L"Board", L"Fan", L"Rotor", L"Frame"}));
  // The stop request ends with the scan: the next one walks the whole model.
  ClickButton(kCmdFind);
  EXPECT_EQ(Names(), kSampleNames);
  EXPECT_EQ(frame->StatusText(), Text(32515));
}

// While the worker changes the grid and the rows, the user's clicks on the grid and a second
// find reach neither: selection, menu and edits wait for the scan's end.
TEST_F(ImportPanelTest, GridInputIsDroppedWhileAScanRuns) {
  Open(standin::SampleImportAssembly());
  ASSERT_FALSE(HasFailure());
  const std::size_t selections = Log().selections.size();
  int fanLists = 0, lookups = 0;
  core.log->onChildren = [&](const std::wstring& name) {
    if (name != L"Fan" || ++fanLists != 2) return;
    CZNQ_Utils::ExecuteMethodInMainThread([&] {
      const int housing = RowOf(L"Housing");
      ClickCell(housing, 0);
      Input::RightClick(CellPoint(Tree(), housing, 0));
      lookups = Log().topLevelLookups;
      Route(kCmdFind);
      Route(kCmdImport);
      return boost::any();
    });
  };
  ClickButton(kCmdFind);
  core.log->onChildren = nullptr;
  ASSERT_EQ(fanLists, 2);
  EXPECT_EQ(Log().selections.size(), selections);
  EXPECT_TRUE(Log().imports.empty());
  // No second scan started meanwhile: the root was looked up once for this one.
  EXPECT_EQ(Log().topLevelLookups, lookups);
  EXPECT_EQ(Names(), kSampleNames);
  // Afterwards the grid answers again.
  ClickCell(RowOf(L"Housing"), 1);
  EXPECT_EQ(Log().selections.size(), selections + 1);
}

TEST_F(ImportPanelTest, TheAllRowSetsEveryBoxOfItsColumnAndSumsThemUp) {
  Open(standin::SampleImportAssembly());
  const int housing = RowOf(L"Housing"), fins = RowOf(L"Fins");
  ClickCheck(fins, 1);
  EXPECT_EQ(Check(fins, 1), 2);
  EXPECT_EQ(Check(1, 1), 5);  // checked and unchecked boxes below
  EXPECT_TRUE(Enabled(kCmdImport));
  // The edit of the grey box leaves it unchecked: every box of the column follows.
  ClickCheck(1, 1);
  for (int r : {housing, fins, RowOf(L"Base")}) EXPECT_EQ(Check(r, 1), 4) << r;
  EXPECT_EQ(Check(1, 1), 2);
  ClickCheck(1, 1);
  for (int r : {housing, fins, RowOf(L"Base")}) EXPECT_EQ(Check(r, 1), 1) << r;
  EXPECT_EQ(Check(1, 1), 1);
  ClickCheck(1, 1);
  for (int r : {housing, fins, RowOf(L"Base")}) EXPECT_EQ(Check(r, 1), 2) << r;
  EXPECT_EQ(Check(1, 1), 2);
  for (int c : {2, 3}) ClickCheck(1, c);
  EXPECT_FALSE(Enabled(kCmdImport));
  for (const auto& [row, data] : frame->Rows())
    for (const auto& entry : data.entries) EXPECT_FALSE(entry.checked && entry.message.str().empty()) << row;
  // Cells without a box take no edit.
  ClickCheck(RowOf(L"Rotor"), 1);
  EXPECT_EQ(Check(RowOf(L"Rotor"), 1), 0);
}

// Checking a material and a PCB on one row warns and reverts, on every data row: the first data
// row (grid row 2) included.
TEST_F(ImportPanelTest, TheConflictRuleHoldsOnEveryDataRow) {
  const standin::CustomProperties both{{L"Material", L"FR4"}, {L"PCB.Layers", L"6"}};
  standin::ImportModelPlan plan;
  plan.path = L"/models/boards.asm";
  plan.root.name = L"Top board";
  plan.root.properties = both;
  plan.root.children = {{L"Daughter board", both, {}, {}}};
  Open(plan);
  ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Top board", L"Daughter board"}));
  for (int row : {2, 3}) {
    // Both start unchecked: the row offers the other exclusive kind.
    EXPECT_EQ(Check(row, 1), 2) << row;
    EXPECT_EQ(Check(row, 2), 2) << row;
    ClickCheck(row, 2);
    EXPECT_EQ(Check(row, 2), 1) << row;
    Modal().ExpectMessageBox(Text(41019)).Answer(IDOK);
    ClickCheck(row, 1);
    Modal().VerifyAndReset();
    EXPECT_EQ(Check(row, 1), 2) << row;
    EXPECT_EQ(Check(row, 2), 1) << row;
    const auto& entries = frame->Rows().at(row).entries;
    EXPECT_EQ(entries[0].checked, false) << row;
    EXPECT_EQ(entries[1].checked, true) << row;
  }
}

TEST_F(ImportPanelTest, KindConflictAsATable) {
  auto entry = [](int kind, bool checked, const wchar_t* message) {
    standin::CustomProperties p{{L"Material", L"Steel"}, {L"PCB.Layers", L"2"}, {L"Source.Power", L"1 W"}};
    ImportDataEntry e;
    standin::ImportModelPlan plan;
    plan.root.properties = p;
    plan.root.name = L"x";
    auto made = standin::MakeImportDataHost(plan);
    boost::shared_ptr<ImportModelSource> source;
    made.host->GetModelSource(source);
    auto model = source->GetModel();
    boost::shared_ptr<ImportModelRoot> root;
    model->GetRoot(root);
    ModelComponentPtr component;
    root->GetRootComponent(component);
    made.host->GetItemEntry(model->GetKey(component), kind, e);
    e.checked = checked;
    e.message = CZNQString(message);
    return e;
  };
  using Row = CImportDataFromModelFrame::RowData;
  const struct {
    std::vector<ImportDataEntry> entries;
    int kind;
    bool counting, conflict;
  } cases[] = {
      {{entry(0, true, L""), entry(2, true, L"")}, 0, true, true},
      {{entry(0, true, L""), entry(2, false, L"")}, 0, true, false},
      {{entry(0, true, L""), entry(2, true, L"bad")}, 0, true, false},
      {{entry(0, true, L""), entry(1, true, L"")}, 0, true, false},
      {{entry(0, true, L""), entry(2, true, L"")}, 1, true, false},
      {{entry(0, false, L""), entry(2, false, L"")}, 2, false, true},
      {{entry(0, false, L"bad"), entry(2, false, L"")}, 2, false, false},
      {{entry(2, true, L""), entry(1, true, L"")}, 2, false, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Row row;
    row.entries = cases[i].entries;
    EXPECT_EQ(CImportDataFromModelFrame::HasKindConflict(row, cases[i].kind, cases[i].counting), cases[i].conflict) << i;
  }
}

TEST_F(ImportPanelTest, SelectingACellShowsItsDataAndSelectsTheObjectInTheHost) {
  Open(standin::SampleImportAssembly());
  ClickCell(RowOf(L"Board"), 3);
  ASSERT_FALSE(Log().selections.empty());
  EXPECT_EQ(Log().selections.back(), std::vector<std::wstring>{L"Board"});
  // Title, header, then the records: the PCB's owner and its three properties.
  ASSERT_EQ(Details().GetRows(), 2 + 4);
  EXPECT_EQ(Details().GetCols(), 2);
  EXPECT_EQ(Details().GetText(0, 0).str(), Text(41053));
  EXPECT_EQ(Details().GetText(1, 1).str(), Text(127));
  EXPECT_EQ(Details().GetText(2, 0).str(), L"PCB");
  EXPECT_EQ(Details().GetText(3, 0).str(), L"Conductor");
  EXPECT_EQ(Details().GetText(3, 1).str(), L"Copper");
  // A flag shows as a check box.
  ClickCell(RowOf(L"Board"), 2);
  ASSERT_EQ(Details().GetRows(), 2 + 3);
  EXPECT_EQ(Details().GetText(4, 0).str(), L"Transient");
  EXPECT_EQ(Details().GetCellCheckState(4, 1), 2);
  // No data in the cell: the two-line message state.
  ClickCell(RowOf(L"Board"), 1);
  EXPECT_EQ(Details().GetRows(), 2);
  EXPECT_EQ(Details().GetCols(), 1);
  EXPECT_EQ(Details().GetText(1, 0).str(), Text(32512));
}

// The message of data that cannot be imported shows as a tip over the picture at the left of
// its cell, and nowhere else in the cell.
TEST_F(ImportPanelTest, AMessageShowsAsATipOverTheCellsPictureOnly) {
  Open(standin::SampleImportAssembly());
  const HWND grid = Tree().GetHwnd();
  auto tipAt = [&](int row, int col, bool left) {
    RECT cell{};
    EXPECT_TRUE(Tree().GetCellRect(row, col, cell));
    Input::Move(Input::At(grid, left ? cell.left + 3 : cell.right - 3, (cell.top + cell.bottom) / 2));
    HWND tip = ui::test::FindTopLevel(L"tooltips_class32");
    if (!tip) return std::wstring();
    wchar_t buf[128] = {};
    TTTOOLINFOW ti{};
    ti.hwnd = grid;
    ti.lpszText = buf;
    SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&ti));
    return std::wstring(buf);
  };
  const std::wstring message = L"\"Polycarbonate\" is not in the engineering database";
  EXPECT_NE(tipAt(RowOf(L"Rotor"), 1, false), message);
  EXPECT_EQ(tipAt(RowOf(L"Rotor"), 1, true), message);
  Tree().HideTip();
  EXPECT_NE(tipAt(RowOf(L"Housing"), 1, true), message);
  Tree().HideTip();
}

// Unreadable values show a notice on a red line, defaults a grey line, flags a check box; material
// details are an outline, source details a flat list.
TEST_F(ImportPanelTest, DetailRowsShowErrorsGreyLinesAndFlags) {
  standin::ImportModelPlan plan;
  plan.path = L"/models/block.asm";
  plan.root.name = L"Block";
  plan.root.properties = {{L"Material", L"Copper"},
                          {L"Material.Density", L"?"},
                          {L"Material.DefaultTemperature", L"293 K"},
                          {L"Material.Anisotropic", L"Yes"}};
  Open(plan);
  ClickCell(2, 1);
  ASSERT_EQ(Details().GetRows(), 2 + 4);
  auto back = [&](int row, int col) {
    VARIANT v;
    VariantInit(&v);
    Details().GetGrid()->get_Cell(gridkit::kCellBackColor, row, col, -1, -1, &v);
    return static_cast<unsigned long>(v.lVal);
  };
  const struct {
    int row;
    std::wstring name, value;
    int check;
    unsigned long background;  // 0: not asked
  } rows[] = {
      {2, L"Material", L"Copper", 0, 0},
      {3, L"Anisotropic", L"", 1, 0},
      {4, L"DefaultTemperature", L"293 K", 0, 0xC8C8C8},
      {5, L"Density", Text(41054), 0, 0xB3AEF9},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Details().GetText(r.row, 0).str(), r.name) << r.row;
    EXPECT_EQ(Details().GetText(r.row, 1).str(), r.value) << r.row;
    EXPECT_EQ(Details().GetCellCheckState(r.row, 1), r.check) << r.row;
    if (r.background) {
      EXPECT_EQ(back(r.row, 0), r.background) << r.row;
      EXPECT_EQ(back(r.row, 1), r.background) << r.row;
    }
  }
  EXPECT_EQ(Details().GetText(0, 0).str(), Text(41053));
  EXPECT_EQ(back(0, 0), 0xFFDCC8u);
  EXPECT_EQ(back(1, 0), 0xC0C0C0u);
}

TEST_F(ImportPanelTest, AKindButtonHidesItsColumnAndTheNextScanStartsItUnchecked) {
  Open(standin::SampleImportAssembly());
  ASSERT_TRUE(toolbar->HasThreeKinds());
  ClickButton(kCmdSource);
  EXPECT_FALSE(toolbar->Included(1));
  EXPECT_EQ(ColWidth(2), 0);
  const int w = Tree().GetClientWidth();
  EXPECT_EQ(ColWidth(1), 2 * w / 9);
  ClickButton(kCmdFind);
  EXPECT_EQ(Check(RowOf(L"Board"), 2), 2);
  EXPECT_EQ(Check(RowOf(L"Housing"), 1), 1);
  ClickButton(kCmdSource);
  EXPECT_TRUE(toolbar->Included(1));
  EXPECT_GT(ColWidth(2), 0);

  // Fewer than three kinds offered: no kind buttons, and the flags follow the offer.
  standin::ImportModelPlan two = standin::SampleImportAssembly();
  two.kinds = {0, 2};
  Open(two);
  EXPECT_FALSE(toolbar->HasThreeKinds());
  EXPECT_LT(toolbar->CommandToIndex(kCmdMaterial), 0);
  EXPECT_TRUE(toolbar->Included(0));
  EXPECT_FALSE(toolbar->Included(1));
  EXPECT_EQ(frame->GetKindColumn(1), -1);
}

TEST_F(ImportPanelTest, TheToolbarRuleAsOneTable) {
  Open(standin::SampleImportAssembly());
  const struct {
    bool running;
    int id;
    int stored;  // -1: no entry
    bool enabled;
  } cases[] = {
      {true, kCmdStop, 0, true},       {true, kCmdFind, 1, false},     {true, kCmdImport, 1, false},
      {true, 5091, -1, false},         {false, kCmdStop, 1, false},    {false, kCmdFind, 0, true},
      {false, kCmdImport, 1, true},    {false, kCmdImport, 0, false},  {false, kCmdMaterial, 0, false},
      {false, kCmdMaterial, 1, true},  {false, 5091, -1, true},
  };
  for (const auto& c : cases) {
    toolbar->SetRunning(c.running);
    if (c.stored >= 0) toolbar->SetCommandState(c.id, c.stored);
    EXPECT_EQ(Enabled(c.id), c.enabled) << c.id << " running " << c.running;
  }
  toolbar->SetRunning(false);
  // The kind buttons show the inclusion flags as their checks.
  toolbar->Included(0) = true;
  toolbar->Included(2) = false;
  EXPECT_EQ(Update(kCmdMaterial).checked, 1);
  EXPECT_LE(Update(kCmdPcb).checked, 0) << "unchecked, or left without a check";
  EXPECT_EQ(CImportDataFromModelToolBar::KindToCommand(2), kCmdPcb);
  EXPECT_EQ(CImportDataFromModelToolBar::KindToCommand(3), 0);
  EXPECT_EQ(CImportDataFromModelToolBar::CommandToKind(kCmdSource), 1);
  EXPECT_EQ(CImportDataFromModelToolBar::CommandToKind(kCmdImport), 0);
}

}  // namespace
}  // namespace import_data_panel
