// The PCB panel in the panel host over a board in memory, driven by clicks and keys: the three
// tabs, merging a group into the compatible one above with the toolbar, splitting a group by a
// typed rectangle, and the unit menu that both groups tabs follow.
#include <gtest/gtest.h>

#include "panels/engineering/lintra/demo_board.h"
#include "panels/engineering/lintra/lintra_panel.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/rom/layers_tab.h"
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

class LintraPanel : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    services = host::MakeScriptedServices();
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterLintraTabrixEntry();
  }
  void TearDown() override {
    boost::shared_ptr<host::IZNQModelViewControlSite> site;
    if (container->FindSite(site, L"pcb") == znq_result::ok && site) container->CloseSite(site->GetSiteWindow());
    ui::test::Pump();
    container.reset();
    UnregisterLintraTabrixEntry();
    Modal().VerifyAndReset();
    ui::test::Desktop::TearDown();
  }
  CLintraMainFrame* Open() {
    board = MakeDemoBoard();
    ::MoveWindow(container->HostWindow(), 0, 0, 1600, 900, TRUE);
    ::ShowWindow(container->HostWindow(), SW_SHOW);
    RECT host{};
    ::GetClientRect(container->HostWindow(), &host);
    ::MoveWindow(container->TaskPane(), host.right - 900, 0, 900, host.bottom, TRUE);
    ITabrixCtrl::InitializeData data;
    data.hostObject = board.hostObject;
    data.viewService = services.view_service;
    boost::shared_ptr<IZNQUnknown> exposed;
    Tabrix::CreateTabrix(u"pcb", u"bmp", container, data, exposed);
    control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"pcb", container).get());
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
  static void ClickTool(CViasPinsToolBar& bar, int id) {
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
  static bool ToolEnabled(CViasPinsToolBar& bar, int id) {
    for (const auto& b : ui::test::ReadToolbar(bar.m_hWnd))
      if (b.id == id) return (b.state & TBSTATE_ENABLED) != 0;
    return false;
  }
  static void TypeInto(HWND edit, const std::wstring& text) {
    ClickWindow(edit);
    Input::Key(VK_END);
    for (int i = 0; i < 20; ++i) Input::Key(VK_BACK);
    Input::Type(text);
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

TEST_F(LintraPanel, SplitsByATypedRectangle) {
  CLintraMainFrame* frame = Open();
  ASSERT_TRUE(frame);
  ClickTab(*frame, frame->Vias());
  auto& tab = frame->Vias();
  ClickCell(*tab.Grid(), 1, kName);
  ClickTool(*tab.Toolbar(), 620);
  ASSERT_TRUE(tab.SplitOpen());
  EXPECT_FALSE(ToolEnabled(*tab.Toolbar(), 620));
  // The left half of the group, in board layout coordinates (x, h - y).
  TypeInto(tab.SplitField(0), L"0");
  TypeInto(tab.SplitField(1), L"0");
  TypeInto(tab.SplitField(2), L"0.035");
  TypeInto(tab.SplitField(3), L"0.08");
  ClickWindow(tab.SplitButton(true));
  EXPECT_FALSE(tab.SplitOpen());
  ASSERT_EQ(board.groups->vias.size(), 4u);
  EXPECT_EQ(board.groups->vias[1].group.name, L"V.1");
  EXPECT_EQ(board.groups->vias[1].group.positions.size(), 12u);
  EXPECT_EQ(board.groups->vias[0].group.positions.size(), 12u);
  EXPECT_EQ(tab.Grid()->GetText(2, kName).str(), L"V.1");
  // A rectangle that is no rectangle is refused with a message; nothing splits.
  ClickCell(*tab.Grid(), 1, kName);
  ClickTool(*tab.Toolbar(), 620);
  TypeInto(tab.SplitField(2), L"abc");
  Modal().ExpectMessageBox(L"four numbers").Answer(IDOK);
  ClickWindow(tab.SplitButton(true));
  Modal().VerifyAndReset();
  EXPECT_TRUE(tab.SplitOpen());
  ClickWindow(tab.SplitButton(false));
  EXPECT_FALSE(tab.SplitOpen());
  EXPECT_EQ(board.groups->vias.size(), 4u);
}

// The host's viewer, keeping the cylinders it drew and how its views were last turned.
struct Viewer : IBoardViewer {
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

TEST_F(LintraPanel, SelectedGroupsStandInTheViewAndTheViewsTurn) {
  auto viewer = std::make_shared<Viewer>();
  board = MakeDemoBoard();
  // The frame reads the board when it opens; the viewer goes in first.
  CLintraMainFrame* frame = nullptr;
  {
    auto groups = board.groups;
    groups->viewer = viewer;
    ITabrixCtrl::InitializeData data;
    data.hostObject = board.hostObject;
    data.viewService = services.view_service;
    ::MoveWindow(container->HostWindow(), 0, 0, 1600, 900, TRUE);
    ::ShowWindow(container->HostWindow(), SW_SHOW);
    RECT host{};
    ::GetClientRect(container->HostWindow(), &host);
    ::MoveWindow(container->TaskPane(), host.right - 900, 0, 900, host.bottom, TRUE);
    boost::shared_ptr<IZNQUnknown> exposed;
    Tabrix::CreateTabrix(u"pcb", u"bmp", container, data, exposed);
    control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"pcb", container).get());
    ui::test::Pump();
    ASSERT_TRUE(control && control->Frame());
    tabrix::CurrentTable() = control->Frame();
    frame = dynamic_cast<CLintraMainFrame*>(control->Frame()->Stack()->GetPanel(0));
  }
  ASSERT_TRUE(frame);
  ClickTab(*frame, frame->Vias());
  auto& tab = frame->Vias();
  ClickCell(*tab.Grid(), 1, kName);
  EXPECT_EQ(viewer->Shown(), 24);  // a cylinder per via of V
  ClickCell(*tab.Grid(), 2, kName);
  EXPECT_EQ(viewer->Shown(), 2);
  ClickCell(*tab.Grid(), 1, kName);
  EXPECT_EQ(viewer->made.size(), 26u);  // V's cylinders were kept, not built again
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
  EXPECT_EQ(frame->Vias().Grid()->GetText(1, kDiameter).str(), L"11.811024");
  ClickTab(*frame, frame->Pins());
  EXPECT_EQ(frame->Pins().Grid()->GetText(1, kDiameter).str(), L"39.370079");
}

}  // namespace
}  // namespace engineering::lintra
