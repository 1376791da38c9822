// The PCB panel in the panel host over a board in memory, driven by clicks and keys: the three
// tabs, merging a group into the compatible one above with the toolbar, splitting a group by the
// rectangle of the flyout (typed there or dragged in the view), and the unit menu that both
// groups tabs follow.
#include <gtest/gtest.h>

#include "panels/engineering/lintra/demo_board.h"
#include "panels/engineering/lintra/lintra_panel.h"
#include "panels/engineering/lintra/split_flyout.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/rom/layers_tab.h"
#include "panels/host/tests/open_panel.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/readers.h"
#include "platform/uitest/uitest.h"

namespace engineering::lintra {
namespace {

using ui::test::Input;
using ui::test::Modal;

// The host's viewer, keeping the cylinders it drew and how its views were last turned.
struct Viewer : IBoardViewer {
  // The rectangle preview: what it was told, and the user's drag in the view.
  struct Preview : IRectanglePreview {
    bool shown = false;
    int setups = 0;
    RectangleRecord rectangle{};
    boost::signals2::signal<void()> moved;
    void Show(bool s) override { shown = s; }
    void Setup() override { ++setups; }
    void SetLook(int, unsigned, float) override {}
    void SetLineLook(int, float) override {}
    boost::signals2::connection ConnectMoved(std::function<void()> callback) override { return moved.connect(callback); }
    void SetRectangle(const RectangleRecord& r) override { rectangle = r; }
    bool GetRectangle(RectangleRecord& r) override {
      r = rectangle;
      return true;
    }
    /// The user drags the rectangle to a world centre and lets go.
    void Drag(double x, double y, double z) {
      rectangle[0] = x;
      rectangle[1] = y;
      rectangle[2] = z;
      moved();
    }
  };
  std::vector<std::shared_ptr<Preview>> previews;
  int redraws = 0;
  std::shared_ptr<IRectanglePreview> CreateRectanglePreview(const std::wstring&) override {
    previews.push_back(std::make_shared<Preview>());
    return previews.back();
  }
  void Redraw() override { ++redraws; }
  struct Object : IBoardObject {
    bool shown = false;
    void Show(bool s) override { shown = s; }
  };
  std::vector<std::shared_ptr<Object>> made;
  std::array<double, 9> orientation{};
  int turned = 0;
  void BeginUpdate() override {}
  void EndUpdate() override {}
  std::shared_ptr<IBoardObject> CreateCylinder(const Cylinder&, int) override {
    made.push_back(std::make_shared<Object>());
    return made.back();
  }
  void OrientViews(const std::array<double, 9>& o, const std::optional<std::array<double, 6>>&) override {
    orientation = o;
    ++turned;
  }
  int Shown() const {
    int n = 0;
    for (const auto& o : made) n += o->shown;
    return n;
  }
};

class LintraPanel : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    services = host::MakeScriptedServices();
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterLintraTabrixEntry();
  }
  void TearDown() override {
    tabrix_test::CloseSite(container, L"pcb");
    ui::test::Pump();
    container.reset();
    UnregisterLintraTabrixEntry();
    Modal().VerifyAndReset();
    ui::test::Desktop::TearDown();
  }
  CLintraMainFrame* Open(std::shared_ptr<IBoardViewer> viewer = nullptr,
                         std::optional<std::array<double, 16>> transform = IdentityXForm()) {
    board = MakeDemoBoard();
    // The frame reads the board when it opens: the viewer and the placement go in first.
    board.groups->viewer = std::move(viewer);
    board.groups->transform = transform;
    // The whole host window on the screen, so that the flyout's bottom buttons can be clicked.
    ::MoveWindow(container->HostWindow(), 0, 0, 1600, 760, TRUE);
    ::ShowWindow(container->HostWindow(), SW_SHOW);
    RECT host{};
    ::GetClientRect(container->HostWindow(), &host);
    ::MoveWindow(container->TaskPane(), host.right - 900, 0, 900, host.bottom, TRUE);
    ITabrixCtrl::InitializeData data;
    data.hostObject = board.hostObject;
    data.viewService = services.view_service;
    control = tabrix_test::OpenPanel(container, u"pcb", data);
    ui::test::Pump();
    // The panel asks the host window for its own size; the test wants all of the task pane on
    // the screen, down to the flyout's bottom buttons.
    ::MoveWindow(container->HostWindow(), 0, 0, 1600, 760, TRUE);
    ui::test::Pump();
    if (!control || !control->Frame()) return nullptr;
    tabrix::CurrentTable() = control->Frame();
    ui::test::Advance(600);
    return dynamic_cast<CLintraMainFrame*>(control->Frame()->Stack()->GetPanel(0));
  }
  void ClickTab(CLintraMainFrame& frame, CMVTabFrameItem& item) {
    const int index = frame.TabIndex(&item);
    ASSERT_GE(index, 0);
    RECT r{};
    ::SendMessageW(frame.Tabs().m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    Input::Click(Input::At(frame.Tabs().m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ui::test::Pump();
  }
  static void ClickCell(FlexGrid::IFlexGrid& grid, int row, int col) {
    RECT cell{};
    ASSERT_TRUE(grid.GetCellRect(row, col, cell)) << row << "," << col;
    const POINT at = Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    ASSERT_EQ(::WindowFromPoint(at), grid.GetHwnd()) << "the cell " << row << "," << col << " is not under the mouse";
    Input::Click(at);
    ui::test::Pump();
  }
  static void ClickWindow(HWND w) {
    RECT r{};
    ::GetClientRect(w, &r);
    const POINT at = Input::At(w, r.right / 2, r.bottom / 2);
    ASSERT_EQ(::WindowFromPoint(at), w);
    Input::Click(at);
    ui::test::Pump();
  }
  static void ClickTool(CLintraViasPinsTab::CustomToolbar& bar, int id) {
    for (const auto& b : ui::test::ReadToolbar(bar.m_hWnd))
      if (b.id == id) {
        const POINT at = Input::At(bar.m_hWnd, (b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2);
        ASSERT_EQ(::WindowFromPoint(at), bar.m_hWnd) << "the button " << id << " is not under the mouse";
        Input::Click(at);
        ui::test::Pump();
        return;
      }
    FAIL() << "no button " << id;
  }
  static bool ToolEnabled(CLintraViasPinsTab::CustomToolbar& bar, int id) {
    for (const auto& b : ui::test::ReadToolbar(bar.m_hWnd))
      if (b.id == id) return (b.state & TBSTATE_ENABLED) != 0;
    return false;
  }
  static std::wstring TextOf(HWND w) {
    wchar_t text[256] = {};
    ::GetWindowTextW(w, text, 256);
    return text;
  }
  static void EditCell(FlexGrid::IFlexGrid& grid, int row, int col, const std::wstring& text) {
    ClickCell(grid, row, col);
    Input::Type(text);
    Input::Key(VK_RETURN);
    ui::test::Pump();
  }

  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  CTabrixCtrl* control = nullptr;
  DemoBoard board;
};

TEST_F(LintraPanel, ShowsTheLayersAndTheGroups) {
  CLintraMainFrame* frame = Open();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(frame->Layers()->Grid());
  EXPECT_EQ(frame->Layers()->Grid()->GetRows(), 5);  // four layers
  ClickTab(*frame, frame->Vias());
  auto& grid = *frame->Vias().Grid();
  EXPECT_TRUE(::IsWindowVisible(grid.GetHwnd()));
  ASSERT_EQ(grid.GetRows(), 4);
  // The header row: each column's text id, with the wording that column needs.
  const struct {
    int id;
    const wchar_t* text;
  } headers[kColumns] = {{12010, L"Name"},  {61672, L"Count"}, {12083, L"Diameter"}, {12104, L"Material"},
                         {32538, L"Layers"}, {621, L"Active"},  {622, L"Length"},     {645, L"Kind"}};
  for (int c = 0; c < kColumns; ++c) {
    EXPECT_EQ(LintraText(headers[c].id), headers[c].text) << c;
    EXPECT_EQ(grid.GetText(0, c).str(), headers[c].text) << c;
  }
  EXPECT_EQ(grid.GetText(1, kName).str(), L"V");
  EXPECT_EQ(grid.GetText(1, kCount).str(), L"24");
  EXPECT_EQ(grid.GetText(1, kDiameter).str(), L"0.300000");
  EXPECT_EQ(grid.GetText(1, kLayers).str(), LintraText(623));
  EXPECT_EQ(grid.GetText(3, kLayers).str(), L"2 - 3");
  EXPECT_EQ(grid.GetText(3, kMaterial).str(), L"Copper");
  ClickTab(*frame, frame->Pins());
  EXPECT_EQ(frame->Pins().Grid()->GetText(1, kName).str(), L"J1");
  EXPECT_EQ(frame->Pins().Grid()->GetText(1, kChoice).str(), LintraText(50538));
}

TEST_F(LintraPanel, MergesIntoTheCompatibleGroupAbove) {
  CLintraMainFrame* frame = Open();
  ASSERT_TRUE(frame);
  ClickTab(*frame, frame->Vias());
  auto& tab = frame->Vias();
  auto& grid = *tab.Grid();
  ClickCell(grid, 1, kName);
  EXPECT_FALSE(ToolEnabled(*tab.Toolbar(), 6535));  // the first row never merges
  EXPECT_TRUE(ToolEnabled(*tab.Toolbar(), 620));
  ClickCell(grid, 3, kName);
  EXPECT_FALSE(ToolEnabled(*tab.Toolbar(), 6535));  // another radius
  ClickCell(grid, 2, kName);
  ASSERT_TRUE(ToolEnabled(*tab.Toolbar(), 6535));
  // The grid's menu offers the merge too; chosen there, it merges as the button does.
  RECT cell{};
  ASSERT_TRUE(grid.GetCellRect(2, kName, cell));
  Modal().ExpectMenu().Choose(6535);
  Input::RightClick(Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  ui::test::Pump();
  Modal().VerifyAndReset();
  ASSERT_EQ(board.groups->vias.size(), 2u);
  EXPECT_EQ(board.groups->vias[0].group.positions.size(), 26u);
  EXPECT_EQ(grid.GetRows(), 3);
  EXPECT_EQ(grid.GetText(1, kCount).str(), L"26");
}

TEST_F(LintraPanel, SplitsByTheRectangleOfTheFlyout) {
  auto viewer = std::make_shared<Viewer>();
  CLintraMainFrame* frame = Open(viewer);
  ASSERT_TRUE(frame);
  ClickTab(*frame, frame->Vias());
  auto& tab = frame->Vias();
  ClickCell(*tab.Grid(), 1, kName);
  ClickTool(*tab.Toolbar(), 620);
  ASSERT_TRUE(tab.SplitOpen());
  EXPECT_FALSE(ToolEnabled(*tab.Toolbar(), 620));
  ASSERT_TRUE(tab.Flyout() && ::IsWindowVisible(tab.Flyout()->m_hWnd));
  EXPECT_EQ(TextOf(tab.Flyout()->GetHeader().m_hWnd), LintraText(626) + L" V");
  auto* editor = tab.SplitEditor();
  ASSERT_TRUE(editor && editor->HasWindow());
  auto& bounds = *editor->grid;
  EXPECT_TRUE(::IsWindowVisible(bounds.GetHwnd()));
  // The whole board, in millimetres, row by row: min x, min y, max x, max y.
  ASSERT_EQ(bounds.GetRows(), 4);
  EXPECT_EQ(bounds.GetText(0, 0).str(), LintraText(421));
  EXPECT_EQ(bounds.GetText(1, 0).str(), LintraText(423));
  for (int row = 0; row < 4; ++row) EXPECT_EQ(bounds.GetText(row, 1).str(), row < 2 ? L"0" : L"80") << row;
  // The preview stands over the board in the view.
  ASSERT_EQ(viewer->previews.size(), 1u);
  auto& preview = *viewer->previews[0];
  EXPECT_TRUE(preview.shown);
  EXPECT_EQ(preview.setups, 1);
  EXPECT_DOUBLE_EQ(preview.rectangle[0], 0.04);
  EXPECT_DOUBLE_EQ(preview.rectangle[5], 1);   // the board's normal
  EXPECT_DOUBLE_EQ(preview.rectangle[10], 0.08);  // width
  // Editing the maximum x moves the rectangle.
  EditCell(bounds, 2, 1, L"35");
  EXPECT_EQ(bounds.GetText(2, 1).str(), L"35");
  EXPECT_DOUBLE_EQ(preview.rectangle[10], 0.035);
  EXPECT_DOUBLE_EQ(preview.rectangle[0], 0.0175);
  // A minimum x equal to the maximum is refused; the old bound stays.
  EditCell(bounds, 0, 1, L"35");
  Input::Key(VK_ESCAPE);
  ui::test::Pump();
  EXPECT_EQ(bounds.GetText(0, 1).str(), L"0");
  EXPECT_DOUBLE_EQ(editor->CurrentBounds().xmin, 0);
  // OK splits the left half of V off: the new group follows W, which is compatible with V.
  ClickWindow(tab.Flyout()->Button(1)->m_hWnd);
  EXPECT_FALSE(tab.SplitOpen());
  EXPECT_FALSE(preview.shown);
  ASSERT_EQ(board.groups->vias.size(), 4u);
  EXPECT_EQ(board.groups->vias[2].group.name, L"V.1");
  EXPECT_EQ(board.groups->vias[2].group.positions.size(), 12u);
  EXPECT_EQ(board.groups->vias[0].group.positions.size(), 12u);
  EXPECT_EQ(tab.Grid()->GetText(3, kName).str(), L"V.1");
  // Opened again, the flyout starts from the whole board; a rectangle holding every via splits
  // nothing: told, and the flyout stays for another rectangle until Cancel.
  ClickCell(*tab.Grid(), 1, kName);
  ClickTool(*tab.Toolbar(), 620);
  ASSERT_TRUE(tab.SplitOpen());
  EXPECT_EQ(bounds.GetText(2, 1).str(), L"80");
  EXPECT_TRUE(preview.shown);
  Modal().ExpectMessageBox(LintraText(628)).Answer(IDOK);
  ClickWindow(tab.Flyout()->Button(1)->m_hWnd);
  Modal().VerifyAndReset();
  EXPECT_TRUE(tab.SplitOpen());
  // The unit changes while the flyout is open: the bounds follow it, and a typed bound is read
  // in it.
  Modal().ExpectMenu().Choose(2);
  ClickTool(*tab.Toolbar(), 45007);
  Modal().VerifyAndReset();
  EXPECT_EQ(bounds.GetText(2, 1).str(), L"3149.6");
  EditCell(bounds, 2, 1, L"1000");
  EXPECT_DOUBLE_EQ(editor->CurrentBounds().xmax, 1000 / 39370.0);
  Modal().ExpectMenu().Choose(1);
  ClickTool(*tab.Toolbar(), 45007);
  Modal().VerifyAndReset();
  EXPECT_EQ(bounds.GetText(2, 1).str(), L"25.4001");
  // A minimum x just below the maximum is taken, and the rectangle narrows to it.
  EditCell(bounds, 2, 1, L"35");
  EditCell(bounds, 0, 1, L"34.9");
  EXPECT_EQ(bounds.GetText(0, 1).str(), L"34.9");
  EXPECT_NEAR(preview.rectangle[10], 0.0001, 1e-12);
  ClickWindow(tab.Flyout()->Button(2)->m_hWnd);
  EXPECT_FALSE(tab.SplitOpen());
  EXPECT_FALSE(preview.shown);
  EXPECT_EQ(board.groups->vias.size(), 4u);
  EXPECT_EQ(viewer->previews.size(), 1u);  // made once
  // The board changed elsewhere while the flyout was open (another tab's edit): the groups are
  // read again and the flyout goes with its rectangle, which might no longer stand over the group.
  ClickCell(*tab.Grid(), 1, kName);
  ClickTool(*tab.Toolbar(), 620);
  ASSERT_TRUE(tab.SplitOpen());
  ASSERT_TRUE(preview.shown);
  board.groups->CommitLayerChange();
  ui::test::Pump();
  EXPECT_FALSE(tab.SplitOpen());
  EXPECT_FALSE(preview.shown);
  // Changing tabs is no change of the board: an open flyout stays.
  ClickCell(*tab.Grid(), 1, kName);
  ClickTool(*tab.Toolbar(), 620);
  ASSERT_TRUE(tab.SplitOpen());
  ClickTab(*frame, frame->Pins());
  ClickTab(*frame, frame->Vias());
  EXPECT_TRUE(tab.SplitOpen());
  EXPECT_TRUE(preview.shown);
}

TEST_F(LintraPanel, DraggingThePreviewRewritesTheBoundsOnATranslatedBoard) {
  auto viewer = std::make_shared<Viewer>();
  auto moved = IdentityXForm();
  moved[9] = 1;  // the board lies at (1, 2, 0.5) in the world
  moved[10] = 2;
  moved[11] = 0.5;
  CLintraMainFrame* frame = Open(viewer, moved);
  ASSERT_TRUE(frame);
  ClickTab(*frame, frame->Vias());
  auto& tab = frame->Vias();
  ClickCell(*tab.Grid(), 1, kName);
  ClickTool(*tab.Toolbar(), 620);
  ASSERT_TRUE(tab.SplitOpen());
  auto& preview = *viewer->previews.at(0);
  EXPECT_DOUBLE_EQ(preview.rectangle[0], 1.04);  // placed in the world
  EXPECT_DOUBLE_EQ(preview.rectangle[2], 0.5);
  // The user drags the rectangle: 80 mm wide, centred 15 mm left of the board's left edge, it
  // now covers x from -55 to 25 mm of the board (in world coordinates it would hold nothing).
  preview.Drag(0.985, 2.04, 0.5);
  auto& bounds = *tab.SplitEditor()->grid;
  EXPECT_EQ(bounds.GetText(0, 1).str(), L"-55");
  EXPECT_EQ(bounds.GetText(1, 1).str(), L"0");
  EXPECT_EQ(bounds.GetText(2, 1).str(), L"25");
  EXPECT_EQ(bounds.GetText(3, 1).str(), L"80");
  ClickWindow(tab.Flyout()->Button(1)->m_hWnd);
  ASSERT_EQ(board.groups->vias.size(), 4u);
  EXPECT_EQ(board.groups->vias[2].group.positions.size(), 8u);  // the columns at x 10 and 20 mm
  // The panel closes with the flyout open; a late move of the preview in the view finds nobody.
  ClickCell(*tab.Grid(), 1, kName);
  ClickTool(*tab.Toolbar(), 620);
  ASSERT_TRUE(tab.SplitOpen());
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  ASSERT_EQ(container->FindSite(site, L"pcb"), znq_result::ok);
  container->CloseSite(site->GetSiteWindow());
  ui::test::Pump();
  EXPECT_EQ(preview.moved.num_slots(), 0u);
  EXPECT_FALSE(preview.shown);
  preview.Drag(1.0, 2.0, 0.5);
  EXPECT_EQ(board.groups->vias.size(), 4u);
}

TEST_F(LintraPanel, TheFlyoutNeedsAViewerAndTheBoardsPlacement) {
  // Without a viewer, or without the board's placement, the flyout does not open.
  for (int missing = 0; missing < 2; ++missing) {
    CLintraMainFrame* frame = missing == 0 ? Open() : Open(std::make_shared<Viewer>(), std::nullopt);
    ASSERT_TRUE(frame);
    ClickTab(*frame, frame->Vias());
    auto& tab = frame->Vias();
    ClickCell(*tab.Grid(), 1, kName);
    ClickTool(*tab.Toolbar(), 620);
    EXPECT_FALSE(tab.SplitOpen()) << missing;
    EXPECT_TRUE(ToolEnabled(*tab.Toolbar(), 620)) << missing;
    tabrix_test::CloseSite(container, L"pcb");
    ui::test::Pump();
  }
}

TEST_F(LintraPanel, SelectedGroupsStandInTheViewAndTheViewsTurn) {
  auto viewer = std::make_shared<Viewer>();
  CLintraMainFrame* frame = Open(viewer);
  ASSERT_TRUE(frame);
  ClickTab(*frame, frame->Vias());
  auto& tab = frame->Vias();
  ClickCell(*tab.Grid(), 1, kName);
  EXPECT_EQ(viewer->Shown(), 24);  // a cylinder per via of V
  ClickCell(*tab.Grid(), 2, kName);
  EXPECT_EQ(viewer->Shown(), 2);
  ClickCell(*tab.Grid(), 1, kName);
  EXPECT_EQ(viewer->made.size(), 26u);  // V's cylinders were kept, not built again
  // A press below the last row takes the selection away: nothing stands in the view, and there
  // is nothing to split.
  {
    RECT last{}, client{};
    ASSERT_TRUE(tab.Grid()->GetCellRect(tab.Grid()->GetRows() - 1, kName, last));
    ::GetClientRect(tab.Grid()->GetHwnd(), &client);
    ASSERT_LT(last.bottom + 20, client.bottom);
    Input::Click(Input::At(tab.Grid()->GetHwnd(), (last.left + last.right) / 2, last.bottom + 15));
    ui::test::Pump();
  }
  EXPECT_EQ(viewer->Shown(), 0);
  EXPECT_FALSE(ToolEnabled(*tab.Toolbar(), 620));
  ClickCell(*tab.Grid(), 1, kName);
  ClickTool(*tab.Toolbar(), 12411);
  EXPECT_EQ(viewer->turned, 1);
  EXPECT_DOUBLE_EQ(viewer->orientation[8], -1);  // from below
}

TEST_F(LintraPanel, TheUnitMenuChangesBothTabs) {
  CLintraMainFrame* frame = Open();
  ASSERT_TRUE(frame);
  ClickTab(*frame, frame->Vias());
  Modal().ExpectMenu().Choose(2);
  ClickTool(*frame->Vias().Toolbar(), 45007);
  Modal().VerifyAndReset();
  EXPECT_EQ(board.groups->unit, 1);
  EXPECT_EQ(frame->Vias().Grid()->GetText(1, kDiameter).str(), L"11.811000");
  ClickTab(*frame, frame->Pins());
  EXPECT_EQ(frame->Pins().Grid()->GetText(1, kDiameter).str(), L"39.370000");
}

}  // namespace
}  // namespace engineering::lintra
