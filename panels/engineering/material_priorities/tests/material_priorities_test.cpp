// The materials priorities panel in the panel host over the stand-in materials: rows in the
// priority order, moving blocks, Apply only for a whole table, undo, highlighting with the walk
// and its stop, the panel buttons.
#include "panels/engineering/material_priorities/material_priorities_frame.h"
#include "panels/engineering/panel_shared/engineering_texts.h"
#include "panels/engineering/results_sample/panel_fixture.h"
#include "platform/base/text.h"
#include "platform/flexgrid/grid.h"
#include "standin/engineering/materials_model.h"

namespace {

using engineering::EngText;
using material_priorities::CMaterialsPrioritiesFrame;
using standin::MaterialKey;
using ui::test::Input;
namespace mp = material_priorities;

// Keeps the model and the opened frame as members, so a test can act on the panel and then read
// what reached the model through model.log. The frame pointer stays null until Open succeeds,
// which is why each test asserts on it first.
class MaterialPrioritiesTest : public engineering_test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    mp::RegisterMaterialPrioritiesTabrixEntry();
  }
  // Runs SetUp backwards: the base goes first, and only then is the entry that built the panel
  // unregistered.
  void TearDown() override {
    PanelTest::TearDown();
    mp::UnregisterMaterialPrioritiesTabrixEntry();
    // One test installs queries that capture a local variable of its body by reference, so they
    // must not outlive that test.
    znq_model::SetHostWindowQueries({});
  }
  // The model is moved into the fixture before the record is made, because the record is built
  // from the fixture's own model.host. The result is null when the opened panel is not a
  // CMaterialsPrioritiesFrame.
  CMaterialsPrioritiesFrame* Open(standin::MaterialsModel m) {
    model = std::move(m);
    frame = dynamic_cast<CMaterialsPrioritiesFrame*>(OpenPanel(Record(model.host)));
    ui::test::Pump();
    return frame;
  }
  FlexGrid::IFlexGrid& G() { return *frame->Grid(); }
  // Starts at row 1 because row 0 is the header; a material shows as "1 | Copper", so number and
  // name are compared together.
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    for (int r = 1; r < G().GetRows(); ++r) rows.push_back(G().GetText(r, 0).str() + L" | " + G().GetText(r, 1).str());
    return rows;
  }
  // Gives the centre of the row's name cell. EXPECT is used because ASSERT cannot stand in a
  // function that returns a value.
  POINT RowPoint(int row) {
    RECT cell{};
    EXPECT_TRUE(G().GetCellRect(row, 1, cell)) << row;
    return Input::At(G().GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  void ClickRow(int row) { Input::Click(RowPoint(row)); }
  void CtrlClickRow(int row) {
    platform::winapi::InjectKey(VK_CONTROL, true);
    Input::Click(RowPoint(row));
    // The key has to come up again here, or the next ClickRow would act as another Ctrl click and
    // extend the selection.
    platform::winapi::InjectKey(VK_CONTROL, false);
    ui::test::Pump();
  }
  // Posts the command straight to the frame without asking whether its button is enabled, so a
  // test can check that the handler itself refuses. The message is only queued until Pump runs.
  void PostCommand(int id) {
    tabrix::CurrentTable() = control->Frame();
    ::PostMessageW(control->Frame()->m_hWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    ui::test::Pump();
  }
  bool UpDown(bool& up, bool& down) {
    RefreshStates();
    up = Enabled(mp::kUp);
    down = Enabled(mp::kDown);
    return true;
  }

  standin::MaterialsModel model;
  CMaterialsPrioritiesFrame* frame = nullptr;
};

TEST_F(MaterialPrioritiesTest, RowsFollowThePriorityOrderWithoutGaps) {
  const GUID a = MaterialKey(1), b = MaterialKey(2), missing = MaterialKey(9), d = MaterialKey(3);
  // b twice: the later record wins; d is the default and has no name property.
  ASSERT_NE(Open(standin::MakeMaterialsModel({{a, L"A", L""}, {b, L"B", L""}, {b, L"B2", L"1 kg/m^3"}, {d, L"", L""}},
                                             {a, missing, b, d}, d, {L"root", {}, {}})),
            nullptr);
  // The order has four keys but the table holds three materials, so the missing one is skipped and
  // the numbers close up: b gets 2 and d gets 3. The empty parentheses are the default material's
  // absent name.
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"1 | A", L"2 | B2", L"3 | " + EngText(41666) + L" ()"}));
  EXPECT_EQ(frame->RowOrder(), (std::vector<GUID>{a, b, d}));
  EXPECT_EQ(frame->StatusText(), EngText(41759));
  EXPECT_EQ(G().GetText(0, 1).str(), EngText(12104));
  // A material of the order is missing from the table: applying would drop it from the project.
  EXPECT_FALSE(frame->CanApply());
  RefreshStates();
  EXPECT_FALSE(Enabled(mp::kApply));
  // The disabled button is not the only guard: the command is sent anyway and must leave the log
  // empty.
  PostCommand(mp::kApply);
  EXPECT_TRUE(model.log->applied.empty());
}

// The number column takes a tenth of a wide grid, and in a narrow task pane no less than its
// header's longest word, through every width the person drags the pane to.
TEST_F(MaterialPrioritiesTest, TheNumberColumnKeepsItsHeaderWholeInANarrowPane) {
  const GUID a = MaterialKey(1);
  ASSERT_NE(Open(standin::MakeMaterialsModel({{a, L"A", L""}}, {a}, a, {L"root", {}, {}})), nullptr);
  // The widths go down and up again, so a column that only ever grew or only ever shrank would not
  // be enough.
  for (int width : {1200, 260, 320, 900}) {
    SCOPED_TRACE(width);
    container->SetTaskPaneWidth(width);
    ui::test::Pump();
    gridkit::GridColumnsView view;
    ASSERT_TRUE(gridkit::ViewGridColumns(G().GetHwnd(), view));
    // The header is measured in the grid's own font on a memory DC. The font is selected out again
    // before it is deleted, since a font still selected into a DC must not be deleted.
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, view.font);
    SIZE word{};
    const std::wstring header = view.headers.at(0);
    GetTextExtentPoint32W(dc, header.c_str(), static_cast<int>(header.size()), &word);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(view.font);
    RECT client{};
    GetClientRect(G().GetHwnd(), &client);
    EXPECT_GE(view.widths.at(0), word.cx + 5) << "the header \"" << platform::ToUtf8(header) << "\" whole";
    // One pixel is allowed for rounding: a client width of 900 accepts a column of 89.
    EXPECT_GE(view.widths.at(0), client.right / 10 - 1) << "a tenth of the grid at least";
  }
}

// CanApply needs a non-empty order as well as a complete read, so an empty table is refused even
// if it was read to its end.
TEST_F(MaterialPrioritiesTest, AnEmptyTableCannotBeApplied) {
  ASSERT_NE(Open(standin::MakeMaterialsModel({}, {}, MaterialKey(1), {L"root", {}, {}})), nullptr);
  EXPECT_TRUE(Rows().empty());
  RefreshStates();
  EXPECT_FALSE(Enabled(mp::kApply));
  PostCommand(mp::kApply);
  EXPECT_TRUE(model.log->applied.empty());
}

TEST_F(MaterialPrioritiesTest, UpAndDownFollowTheSelectionAndMoveTheBlock) {
  ASSERT_NE(Open(standin::MakeHeatsinkMaterials()), nullptr);
  ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"1 | Copper", L"2 | Aluminium 6063", L"3 | Thermal pad",
                                               L"4 | " + EngText(41666) + L" (ABS plastic)"}));
  bool up = true, down = true;
  UpDown(up, down);
  EXPECT_FALSE(up);  // after a load, until the selection changes
  EXPECT_FALSE(down);
  ClickRow(1);
  UpDown(up, down);
  EXPECT_FALSE(up);
  EXPECT_TRUE(down);
  ClickRow(4);
  UpDown(up, down);
  EXPECT_TRUE(up);
  EXPECT_FALSE(down);
  ClickRow(2);
  CtrlClickRow(4);  // rows 2 and 4: not one block
  UpDown(up, down);
  EXPECT_FALSE(up);
  EXPECT_FALSE(down);
  // Rows 3 and 4 touch, so they count as one block; it ends at the last row and can only go up.
  ClickRow(3);
  CtrlClickRow(4);
  UpDown(up, down);
  EXPECT_TRUE(up);
  EXPECT_FALSE(down);
  // The block of rows 3 and 4 passes row 2 as a whole, so Aluminium 6063 drops from 2 to 4 and the
  // two moved materials keep their own order.
  Press(mp::kUp);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"1 | Copper", L"2 | Thermal pad",
                                               L"3 | " + EngText(41666) + L" (ABS plastic)", L"4 | Aluminium 6063"}));
  UpDown(up, down);
  EXPECT_TRUE(up);  // the block moved with its selection: rows 2 and 3
  EXPECT_TRUE(down);
  Press(mp::kApply);
  ASSERT_EQ(model.log->applied.size(), 1u);
  // The keys follow the rows as moved, not as loaded: 1 is Aluminium 6063, now last.
  EXPECT_EQ(model.log->applied[0], (std::vector<GUID>{MaterialKey(2), MaterialKey(3), MaterialKey(4), MaterialKey(1)}));
  // The table stays as shown.
  EXPECT_EQ(Rows()[3], L"4 | Aluminium 6063");
  // Rows 2 and 3 are still selected after Apply, so Down swaps the block with row 4 and Aluminium
  // 6063 returns to row 2.
  Press(mp::kDown);
  EXPECT_EQ(Rows()[1], L"2 | Aluminium 6063");
}

TEST_F(MaterialPrioritiesTest, ThePropertiesOfTheCurrentMaterialShowBeside) {
  ASSERT_NE(Open(standin::MakeHeatsinkMaterials()), nullptr);
  // Joins every cell of the property grid into one string, so the checks below do not depend on
  // where a property is placed.
  const auto cells = [&] {
    std::wstring all;
    auto& g = *frame->right.grid;
    for (int r = 0; r < g.GetRows(); ++r)
      for (int c = 0; c < g.GetCols(); ++c) all += g.GetText(r, c).str() + L"|";
    return all;
  };
  // Before a row is picked the pane says what it is for, never nothing.
  EXPECT_EQ(cells(), EngText(41053) + L"|" + EngText(32512) + L"|");
  EXPECT_EQ(EngText(32512).front(), L'S');
  RECT empty{};
  ASSERT_TRUE(frame->right.grid->GetCellRect(1, 0, empty));
  EXPECT_GT(empty.right - empty.left, 100) << "the empty state's column has no room";
  ClickRow(1);
  EXPECT_NE(cells().find(L"Copper"), std::wstring::npos);
  EXPECT_NE(cells().find(L"8960 kg/m^3"), std::wstring::npos);
  ClickRow(3);
  EXPECT_NE(cells().find(L"3100 kg/m^3"), std::wstring::npos);
  // The density of the first material must be gone: the pane is refilled for the new row, not
  // added to.
  EXPECT_EQ(cells().find(L"8960 kg/m^3"), std::wstring::npos);
  // The pane's source is the host's view service.
  ASSERT_TRUE(frame->right.Source());
  EXPECT_EQ(frame->right.Source(), boost::shared_ptr<IZNQUnknown>(services.view_service));
}

TEST_F(MaterialPrioritiesTest, UndoSendsAnEmptyOrderAndReloads) {
  ASSERT_NE(Open(standin::MakeHeatsinkMaterials()), nullptr);
  ClickRow(2);
  Press(mp::kUp);
  Press(mp::kApply);
  // Taken after Apply, so the one extra read expected below belongs to Undo alone.
  const int reads = model.log->materialReads;
  Press(mp::kUndo);
  ASSERT_EQ(model.log->applied.size(), 2u);
  EXPECT_TRUE(model.log->applied[1].empty());
  EXPECT_EQ(model.log->materialReads, reads + 1);
  // Copper is first again although Aluminium 6063 was moved above it, so the rows come from the
  // model and not from the moved order.
  EXPECT_EQ(Rows()[0], L"1 | Copper");
}

TEST_F(MaterialPrioritiesTest, HighlightingWalksTheModelAndSelectsTheBodiesOfTheSelectedMaterials) {
  ASSERT_NE(Open(standin::MakeHeatsinkMaterials()), nullptr);
  const int reads = model.log->materialReads;
  Press(mp::kHighlight);
  // Switching on reads the materials once more, as the bodies of each material are gathered during
  // a load.
  EXPECT_EQ(model.log->materialReads, reads + 1);
  RefreshStates();
  EXPECT_TRUE(Checked(mp::kHighlight));
  ClickRow(2);
  ASSERT_FALSE(model.log->selections.empty());
  EXPECT_EQ(model.log->selections.back(), (std::vector<std::wstring>{L"Fins/Body1", L"Fins/Body2"}));
  CtrlClickRow(1);
  // Copper was added second, yet its body comes first: the list does not follow the order of the
  // clicks.
  EXPECT_EQ(model.log->selections.back(),
            (std::vector<std::wstring>{L"Heat spreader/Body1", L"Fins/Body1", L"Fins/Body2"}));
  Press(mp::kHighlight);
  EXPECT_EQ(model.log->clears, 1);
  EXPECT_EQ(model.log->materialReads, reads + 1);  // switching off does not reload
}

TEST_F(MaterialPrioritiesTest, StopDuringTheWalkStillBuildsTheRows) {
  ASSERT_NE(Open(standin::MakeHeatsinkMaterials()), nullptr);
  int entities = 0;
  model.log->onEntity = [&](const std::wstring&) {
    // Posted rather than sent, so the stop waits in the queue until the walk itself pumps
    // messages. Only the first entity posts it.
    if (++entities == 1) ::PostMessageW(control->Frame()->m_hWnd, WM_COMMAND, mp::kStop, 0);
  };
  tabrix::CurrentTable() = control->Frame();
  Press(mp::kHighlight);
  EXPECT_EQ(entities, 1);  // the walk ended at the next step
  EXPECT_EQ(frame->StatusText(), EngText(32510));
  // A stop cuts short the walk over the bodies, not the table: all four materials are still
  // listed.
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_FALSE(frame->CanApply());  // a stopped load is not a whole table
}

TEST_F(MaterialPrioritiesTest, ANewContextResetsTheGridWithoutLoading) {
  ASSERT_NE(Open(standin::MakeHeatsinkMaterials()), nullptr);
  const int reads = model.log->materialReads;
  // Another context object only empties the table down to its header row; the read count stays put
  // until Reload is asked for.
  control->SetObject(services.view_service);
  ui::test::Pump();
  EXPECT_EQ(G().GetRows(), 1);
  EXPECT_EQ(model.log->materialReads, reads);
  PostCommand(mp::kReload);
  EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(MaterialPrioritiesTest, ThePanelButtonsOpenTheirPanelsWhenNoPageIsOpen) {
  bool pageOpen = true;
  // The first query reads pageOpen by reference, so changing the variable below is enough to
  // change the host's answer.
  znq_model::SetHostWindowQueries({[&] { return pageOpen; }, [] { return false; }});
  ASSERT_NE(Open(standin::MakeHeatsinkMaterials()), nullptr);
  RefreshStates();
  EXPECT_FALSE(Enabled(mp::kExplorer));
  EXPECT_FALSE(Enabled(mp::kCheckGeometry));
  EXPECT_FALSE(Enabled(mp::kStop));
  pageOpen = false;
  RefreshStates();
  EXPECT_TRUE(Enabled(mp::kExplorer));
  Press(mp::kExplorer);
  Press(mp::kCheckGeometry);
  EXPECT_EQ(model.log->opened, (std::vector<std::string>{"ComponentsExplorer", "CheckGeometry"}));
  // Must exist before the press so that the topic is collected instead of missed.
  engineering_test::HelpTopics help;
  Press(5132);
  ASSERT_EQ(help.topics.size(), 1u);
  EXPECT_NE(help.topics[0].find("hlp_material_properties"), std::string::npos);
}

}  // namespace
