// The PDoF-ROM panel in the panel host: row geometry of face nodes, column switches, goal kinds,
// loading a model file (a name outside ASCII included) and the parts box.
#include <filesystem>
#include <fstream>

#include "panels/rom/pdof_frame.h"
#include "panels/rom/tests/network_fixture.h"
#include "panels/rom/rom_strings.h"
#include "panels/host/tests/open_panel.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/gdi/gdi.h"
#include "platform/base/text.h"
#include "standin/rom_objects/rom_models.h"

using namespace romtest;

namespace {

class PDoFPanelTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    model->AddNode(L"Chip", true);
    model->AddNode(L"Board", false);
    model->AddGoal(L"Tj max");
    services = host::MakeScriptedServices();
    services.host_object->Answer<IZNQPDoFROM>(model);
    services.view_service->project = project;
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    rom_panels::RegisterPDoFTabrixEntry();
  }
  void TearDown() override {
    tabrix_test::CloseSite(container, L"pdof");
    ui::test::Pump();
    container.reset();
    rom_panels::UnregisterPDoFTabrixEntry();
    Modal().VerifyAndReset();
    Desktop::TearDown();
  }
  rom_panels::CPDoFROMFrame* Open(int width = 1250) {
    ITabrixCtrl::InitializeData data;
    data.hostObject = services.host_object;
    data.viewService = services.view_service;
    exposed = services.host_object;  // emptied by the factory first
    auto* control = tabrix_test::OpenPanel(container, u"pdof", data, exposed);
    if (!control || !control->Frame()) return nullptr;
    container->PlaceHostWindow(0, 0, 1400, 900);
    ::MoveWindow(container->ViewArea(), 0, 0, 100, 800, TRUE);
    ::MoveWindow(container->TaskPane(), 100, 0, width, 800, TRUE);
    ::MoveWindow(::GetParent(control->m_hWnd), 0, 0, width, 800, TRUE);
    ::MoveWindow(control->m_hWnd, 0, 0, width, 800, TRUE);
    panel = control->m_hWnd;
    ui::test::Pump();
    frame = dynamic_cast<rom_panels::CPDoFROMFrame*>(control->Frame()->Stack()->GetPanel(0));
    return frame;
  }
  std::wstring NodeCell(int row, int col) { return rom_panels::GridCellText(frame->NodeGridControl(), row, col); }

  boost::shared_ptr<standin_rom::PDoFROM> model = boost::make_shared<standin_rom::PDoFROM>();
  boost::shared_ptr<standin_rom::Project> project = boost::make_shared<standin_rom::Project>();
  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  rom_panels::CPDoFROMFrame* frame = nullptr;
  HWND panel = nullptr;
  boost::shared_ptr<IZNQUnknown> exposed;
};

}  // namespace

TEST_F(PDoFPanelTest, AFaceNodeHasOneGoalRowPerGoalType) {
  model->GetNode(1)->GetParam(rom_kinds::kPDoFTemperature)->SetValue(293.15);
  model->GetNode(0)->GetParam(rom_kinds::kPDoFTemperature)->SetValue(250.0);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(rom_panels::GridGetLong(frame->NodeGridControl(), gridkit::member::kRows), 6);
  EXPECT_EQ(frame->NodeIndexOfRow(1), 0);
  EXPECT_EQ(frame->GoalTypeIndexOfRow(1), -1);
  EXPECT_EQ(frame->NodeIndexOfRow(4), 0);
  EXPECT_EQ(frame->GoalTypeIndexOfRow(4), 2);
  EXPECT_EQ(frame->NodeIndexOfRow(5), 1);
  EXPECT_EQ(frame->GoalTypeIndexOfRow(5), 0);
  EXPECT_EQ(frame->NodeIndexOfRow(6), -1);
  EXPECT_EQ(NodeCell(1, frame->m_colName), L"Chip");
  EXPECT_EQ(NodeCell(5, frame->m_colName), L"Board");
  EXPECT_EQ(rom_panels::GridCellText(frame->GoalGridControl(), 1, frame->m_goalColName), L"Tj max");
  EXPECT_NE(rom_panels::GridGetCellLong(frame->GoalGridControl(), gridkit::kCellPicture, 1, frame->m_goalColName), 0)
      << "a goal row shows the goal point";
  EXPECT_EQ(rom_panels::GridGetCellLong(frame->NodeGridControl(), gridkit::kCellPicture, 5, frame->m_colName), 0)
      << "a node without faces has no label";
  // The model goal's value is the model's own number: the hottest node's temperature.
  EXPECT_EQ(rom_panels::GridCellText(frame->GoalGridControl(), 1, frame->m_goalColValue),
            project->FormatValue(293.15, standin_rom::units::kTemperature).str());
  // The first node is a face node: its faces box is the active one.
  ASSERT_NE(frame->FaceBox(), nullptr);
  EXPECT_TRUE(frame->FaceBox()->IsActive());
  // Name, number, goal type and goal value cells open no editor; parameters do not open on
  // goal rows.
  for (const auto& [row, col] : {std::pair{1, frame->m_colName}, std::pair{1, frame->m_colNumber},
                                 std::pair{2, frame->m_colGoalType}, std::pair{2, frame->m_colParam504}}) {
    bool cancel = false;
    frame->OnNodeGridBeforeEdit(row, col, cancel);
    EXPECT_TRUE(cancel) << row << "," << col;
  }
}

// The frame keeps the base's panel object: the creator gets nothing back.
TEST_F(PDoFPanelTest, TheCreatorGetsNoPanelObject) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(exposed);
  EXPECT_FALSE(frame->GetPanelObject());
}

TEST_F(PDoFPanelTest, ColumnSwitchesShowAndHideTheirColumns) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(frame->NodeGrid()->GetColHidden(frame->m_colCapacitance));
  frame->OnCommand(61252);
  EXPECT_FALSE(frame->NodeGrid()->GetColHidden(frame->m_colCapacitance));
  frame->OnCommand(61252);
  EXPECT_TRUE(frame->NodeGrid()->GetColHidden(frame->m_colCapacitance));
}

// The toolbar's idle update: a switched-on column shows its check; a switched-off one only loses
// the pressed look, its check staying as the owner left it.
TEST_F(PDoFPanelTest, AnOffSwitchOnlyLosesThePressedLook) {
  ASSERT_NE(Open(), nullptr);
  auto* toolbar = frame->Toolbar();
  ASSERT_NE(toolbar, nullptr);
  const auto state = [&](int id) { return static_cast<BYTE>(toolbar->SendMessage(TB_GETSTATE, static_cast<WPARAM>(id))); };
  ASSERT_NE(toolbar->SendMessage(TB_GETSTATE, 61253), -1);
  toolbar->SendMessage(TB_SETSTATE, 61253, MAKELONG(TBSTATE_ENABLED | TBSTATE_PRESSED, 0));
  toolbar->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_FALSE(state(61253) & TBSTATE_PRESSED);
  EXPECT_FALSE(state(61253) & TBSTATE_CHECKED);
  frame->OnCommand(61252);  // the capacitance column on
  toolbar->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_TRUE(state(61252) & TBSTATE_CHECKED);
}

TEST_F(PDoFPanelTest, AModelFileNamedOutsideAsciiLoads) {
  ASSERT_NE(Open(), nullptr);
  const auto file = Folder() / u8"Kühlkörper 模型.oxupdof";
  std::ofstream(file) << "face\tJunction\nplain\tHeat sink\nplain\tBoard\ngoal\tTj\n";
  Modal().ExpectOpenFile().Answer(platform::WidePath(file));
  frame->OnCommand(51488);
  ASSERT_EQ(model->GetNodes().size(), 3u);
  EXPECT_EQ(model->loadedPath, platform::WidePath(file));
  EXPECT_EQ(NodeCell(5, frame->m_colName), L"Heat sink");
  // A file the model refuses: the message names it, the grids stay.
  std::ofstream(Folder() / "bad.oxupdof") << "not a model";
  Modal().ExpectOpenFile().Answer(platform::WidePath(Folder() / "bad.oxupdof"));
  Modal().ExpectMessageBox(L"bad.oxupdof").Answer(IDOK);
  frame->OnCommand(51488);
  EXPECT_EQ(model->GetNodes().size(), 3u);
  Modal().VerifyAndReset();
}

TEST_F(PDoFPanelTest, PartsPickedInTheViewReachTheModel) {
  auto part = project->AddPart(L"Housing", 2);
  ASSERT_NE(Open(), nullptr);
  // A plain node current: the parts box takes the view's selection.
  rom_panels::GridPutLong(frame->NodeGridControl(), gridkit::member::kRow, 5);
  ui::test::Pump();
  ASSERT_TRUE(frame->PartBox()->IsActive());
  project->view->Pick({part});
  znq_shared_array<CZNQString> names, ids;
  model->GetParts(names, ids);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(names[0].str(), L"Housing");
  EXPECT_EQ(project->view->filters[L"CPDoFROMFrame"], (std::vector<int>{20, 76}));
}

TEST_F(PDoFPanelTest, TheContextMenuOffersCopyAndCopyAllOnly) {
  ASSERT_NE(Open(), nullptr);
  Modal().ExpectMenu().Dismiss();
  frame->OnNodeGridContextMenu(POINT{400, 300});
  ASSERT_FALSE(Modal().Records().empty());
  const auto items = Modal().Records().back().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, 5062u);
  EXPECT_EQ(items[1].id, 5064u);
  Modal().VerifyAndReset();
}

TEST_F(PDoFPanelTest, AFaceNodesFacesComeFromTheViewAndLeaveWithTheBoxsMenu) {
  project->AddPart(L"Housing", 2);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(frame->FaceBox()->IsActive());  // the first node is a face node
  project->view->Pick({project->entities[1], project->entities[2]});
  znq_shared_array<CZNQString> names, ids;
  model->GetNode(0)->GetFaces(names, ids);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(NodeCell(1, frame->m_colName), L"Chip");
  EXPECT_NE(rom_panels::GridGetCellLong(frame->NodeGridControl(), gridkit::kCellPicture, 1, frame->m_colName), 0)
      << "a face node shows the face label";
  model->GetParts(names, ids);
  EXPECT_EQ(ids.size(), 1u) << "the faces' part joins the model's parts";
  // Removing every item through the box's own menu clears the view and the node's faces.
  frame->FaceBox()->ResetContent();
  frame->OnBoxContentChanged(*frame->FaceBox(), {{1, project->entities[1]}, {2, project->entities[2]}}, true);
  EXPECT_TRUE(project->view->selection.empty());
  model->GetNode(0)->GetFaces(names, ids);
  EXPECT_TRUE(ids.empty());
}

// The panel begins its view operation with its number when it opens and ends it when it closes.
TEST_F(PDoFPanelTest, TheViewOperationBeginsAndEndsWithThePanelsNumber) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(services.view_service->panel_operations, (std::vector<int>{113}));
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  ASSERT_EQ(container->FindSite(site, L"pdof"), znq_result::ok);
  container->CloseSite(site->GetSiteWindow());
  ui::test::Pump();
  EXPECT_EQ(services.view_service->panel_operations, (std::vector<int>{113, -113}));
}

// A click on another node's row drops the face node's marks in the view, empties the faces box
// and makes the parts box the active one, showing the model's parts; a face of a part the model
// has already does not add the part again.
TEST_F(PDoFPanelTest, LeavingAFaceNodeDropsItsMarksAndShowsTheParts) {
  auto housing = project->AddPart(L"Housing", 3);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(frame->FaceBox()->IsActive());
  project->view->Pick({project->entities[1], project->entities[2]});
  znq_shared_array<CZNQString> names, ids;
  model->GetParts(names, ids);
  ASSERT_EQ(ids.size(), 1u);
  // A third face of the same part: the part stays listed once.
  project->view->Pick({project->entities[1], project->entities[2], project->entities[3]});
  model->GetParts(names, ids);
  EXPECT_EQ(ids.size(), 1u) << "the part is not added again";
  for (int i = 1; i <= 3; ++i) project->entities[static_cast<std::size_t>(i)]->Highlight(true);
  // The current row moves to the board (a node without faces); the grid reports the change.
  rom_panels::GridPutLong(frame->NodeGridControl(), gridkit::member::kRow, 5);
  ui::test::Pump();
  ASSERT_EQ(rom_panels::GridGetLong(frame->NodeGridControl(), gridkit::member::kRow), 5);
  for (int i = 1; i <= 3; ++i)
    EXPECT_FALSE(project->entities[static_cast<std::size_t>(i)]->highlighted) << "face " << i << " keeps its mark";
  EXPECT_TRUE(frame->PartBox()->IsActive());
  znq_shared_array<int> faceItems;
  frame->FaceBox()->GetItems(faceItems);
  EXPECT_TRUE(faceItems.empty());
  ASSERT_EQ(project->view->selection.size(), 1u) << "the model's parts are shown";
  EXPECT_TRUE(project->view->selection[0]->IsSame(housing));
}

namespace {
void ClickGridCell(FlexGrid::IFlexGrid* grid, int row, int col) {
  RECT cell{};
  ASSERT_TRUE(grid->GetCellRect(row, col, cell)) << row << "," << col;
  Input::Click(Input::At(grid->GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
}
/// Opens the cell's editor from the keyboard and steps its list: moves up (negative) or down.
void PickFromList(FlexGrid::IFlexGrid* grid, int row, int col, int steps) {
  ClickGridCell(grid, row, col);
  Input::Key(VK_F2);
  for (int i = 0; i < std::abs(steps); ++i) Input::Key(steps < 0 ? VK_UP : VK_DOWN);
  Input::Key(VK_RETURN);
  ui::test::Pump();
}
}  // namespace

// The goal kinds are chosen from the cell's list with the keyboard: a goal row sets its own goal
// type, the face node's own row sets every type and shows "Mixed" when they differ; the goal grid
// sets the model goal's kind.
TEST_F(PDoFPanelTest, GoalKindsAreChosenFromTheCellsList) {
  ASSERT_NE(Open(), nullptr);
  auto chip = model->GetNode(0);
  ASSERT_EQ(chip->GetGoalKind(1), 2);  // "None"
  frame->NodeGrid()->SetIsCollapsed(1, 0);  // the face node's goal rows open
  ui::test::Pump();
  // Row 3 is the face node's second goal type: "None" up one is "Mean".
  PickFromList(frame->NodeGrid(), 3, frame->m_colGoalKind, -1);
  EXPECT_EQ(chip->GetGoalKind(1), 1);
  EXPECT_EQ(chip->GetGoalKind(0), 2);
  EXPECT_EQ(NodeCell(3, frame->m_colGoalKind), L"Mean");
  EXPECT_EQ(NodeCell(1, frame->m_colGoalKind), rom_panels::RomText(61255)) << "the types differ";
  // The node's own row: "Mixed" is no entry of the list, so the first step lands on its first.
  PickFromList(frame->NodeGrid(), 1, frame->m_colGoalKind, 1);
  for (int type = 0; type < 3; ++type) EXPECT_EQ(chip->GetGoalKind(type), 0) << type;
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(NodeCell(row, frame->m_colGoalKind), L"Maximum") << row;
  // The plain node's row: "None" down stays "None", up two is "Maximum".
  PickFromList(frame->NodeGrid(), 5, frame->m_colGoalKind, -2);
  EXPECT_EQ(model->GetNode(1)->GetGoalKind(0), 0);
  // The goal grid.
  ASSERT_EQ(model->GetGoal(0)->GetKind(), 2);
  PickFromList(frame->GoalGrid(), 1, frame->m_goalColKind, -1);
  EXPECT_EQ(model->GetGoal(0)->GetKind(), 1);
  EXPECT_EQ(rom_panels::GridCellText(frame->GoalGridControl(), 1, frame->m_goalColKind), L"Mean");
}

// The "Fx" square of a node's power cell opens the dependency editor offering one goal per goal
// type whose kind is not none; the formula given there drives the node's power.
TEST_F(PDoFPanelTest, TheFxSquareOpensTheDependencyEditor) {
  model->GetNode(0)->SetGoalKind(1, 0);
  ASSERT_NE(Open(), nullptr);
  const int row = 5, col = frame->m_colParam504;  // the plain node "Board"
  ClickGridCell(frame->NodeGrid(), row, col);
  RECT cell{};
  ASSERT_TRUE(frame->NodeGrid()->GetCellRect(row, col, cell));
  std::vector<std::wstring> offered;
  Modal().ExpectDialog(L"Dependency").Do([&](ui::test::DialogDriver& d) {
    const auto n = ::SendMessageW(d.Item(1002), LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      wchar_t text[256] = {};
      ::SendMessageW(d.Item(1002), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      offered.emplace_back(text);
    }
    d.SetText(1001, L"4");
    d.Click(IDOK);
  });
  Input::Click(Input::At(frame->NodeGrid()->GetHwnd(), cell.right - (cell.bottom - cell.top) / 2,
                         (cell.top + cell.bottom) / 2));
  ui::test::Pump();
  Modal().VerifyAndReset();
  EXPECT_EQ(offered, (std::vector<std::wstring>{L"Chip " + project->GetGoalTypeName(1).str()}));
  ASSERT_EQ(project->offeredGoals.size(), 1u);
  EXPECT_TRUE(project->offeredGoals[0].isMaximum);
  double power = 0;
  model->GetNode(1)->GetParam(rom_kinds::kNodePower)->GetValue(power);
  EXPECT_DOUBLE_EQ(power, 4);
  EXPECT_TRUE(model->GetNode(1)->GetParam(rom_kinds::kNodePower)->HasDependency());
  EXPECT_EQ(NodeCell(row, col), L"= 4");
}

TEST_F(PDoFPanelTest, InATaskPaneOf320PixelsTheFlyoutsLabelsAreWhole) {
  ASSERT_NE(Open(320), nullptr);
  const auto overflows = present::TextOverflows(panel);
  EXPECT_TRUE(overflows.empty()) << (overflows.empty() ? "" : overflows.front());
}

// In the narrowest task panes each grid's names stay within it, no column shows as a sliver
// beside them, and widened again the names take their own width.
TEST_F(PDoFPanelTest, InANarrowPaneEachGridsNamesStayWithinItAndTakeTheirWidthBackAfter) {
  ASSERT_NE(Open(), nullptr);
  long node = 0, goal = 0;
  ASSERT_EQ(frame->NodeGridControl()->get_ColWidth(frame->m_colName, &node), S_OK);
  ASSERT_EQ(frame->GoalGridControl()->get_ColWidth(frame->m_goalColName, &goal), S_OK);
  for (const int width : {260, 320, 1250}) {
    SCOPED_TRACE(width);
    SetPaneWidth(*container, panel, width);
    EXPECT_EQ(LeadingColumnsFault(frame->NodeGrid()->GetHwnd()), "") << "the nodes";
    EXPECT_EQ(LeadingColumnsFault(frame->GoalGrid()->GetHwnd()), "") << "the goals";
  }
  long nodeAfter = 0, goalAfter = 0;
  ASSERT_EQ(frame->NodeGridControl()->get_ColWidth(frame->m_colName, &nodeAfter), S_OK);
  ASSERT_EQ(frame->GoalGridControl()->get_ColWidth(frame->m_goalColName, &goalAfter), S_OK);
  EXPECT_EQ(nodeAfter, node);
  EXPECT_EQ(goalAfter, goal);
}

TEST_F(PDoFPanelTest, OkWithAnEmptyFeatureNameAsksForANameAndCommitsNothing) {
  model->GetNode(0)->SetGoalKind(0, 0);
  services.host_object->Answer<IZNQUIFeature>(boost::make_shared<host::ScriptedUIFeature>(services.log, L"PDoF-ROM 3"));
  ASSERT_NE(Open(), nullptr);
  ASSERT_NE(frame->Toolbar(), nullptr);
  frame->Toolbar()->SetNameText(L"");
  Modal().ExpectMessageBox(rom_panels::RomText(121)).Answer(IDOK);
  frame->OnCommand(5502);
  EXPECT_EQ(model->commits, 0);
  Modal().VerifyAndReset();
  frame->Toolbar()->SetNameText(L"Board ROM");
  frame->OnCommand(5502);
  EXPECT_EQ(model->commits, 1);
  CZNQString name;
  model->GetName(name);
  EXPECT_EQ(name.str(), L"Board ROM");
}
