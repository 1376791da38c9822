// The check-geometry results panel over the stand-in core's check of a model of swept parts,
// opened by the panel host's factory and driven by synthesised clicks and keys; and its
// toolbar's update rule as one table.
#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "platform/flexgrid/grid.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/geometry_check/check_geom_frame.h"
#include "panels/results/geometry_check/check_geom_toolbar.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/uitest.h"
#include "standin/geometry_check.h"
#include "standin/skeleton/sweep_graph.h"

namespace check_geometry_panel {
namespace {

using ui::test::Input;

TEST(CheckGeomToolbar, TheUpdateRuleAsOneTable) {
  struct Case {
    bool companion;
    int id;
    int stored;  // -1: no entry
    bool pmWindow, leakWindow;
    bool enabled;
  };
  const Case cases[] = {
      {true, kCmdAccept, -1, false, false, true},   {true, kCmdAccept, 1, false, false, true},
      {true, kCmdAccept, 1, true, false, false},    {true, kCmdAccept, 0, false, false, false},
      {true, kCmdLeakTracking, 1, false, true, false}, {true, kCmdLeakTracking, 1, true, false, true},
      {true, kCmdLeakTracking, 0, false, false, false}, {false, kCmdAccept, 1, true, false, true},
      {false, kCmdLeakTracking, 1, false, true, true}, {false, kCmdAccept, 0, false, false, false},
      {true, kCmdLids, -1, false, false, false},     {true, kCmdCheckGeometry, 1, false, false, true},
      {false, kCmdCheckGeometry, 1, true, false, false}, {false, kCmdLids, 0, false, false, false},
      {false, kCmdStop, -1, false, false, true},     {false, kCmdStop, 0, false, false, false},
      {false, 5091, -1, true, true, true},
  };
  for (const auto& c : cases) {
    auto check = standin::MakeGeometryCheck({});
    auto results = standin::CheckInterface(check);
    CCheckGeomResultsToolBar bar(c.companion ? results->GetCompanion() : nullptr, results);
    if (c.stored >= 0) bar.SetCommandEnabled(c.id, c.stored == 1);
    ZNQ_UI::SetPMWindowVisible(c.pmWindow);
    ZNQ_UI::SetLeakTrackingWindowVisible(c.leakWindow);
    EXPECT_EQ(bar.IsCommandEnabled(c.id), c.enabled) << c.id << " companion " << c.companion << " stored " << c.stored;
  }
  ZNQ_UI::SetPMWindowVisible(false);
  ZNQ_UI::SetLeakTrackingWindowVisible(false);
}

class CheckGeomPanelTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    check = standin::MakeGeometryCheck(standin::SampleCheckModel());
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterCheckGeomTabrixEntry();
    services = host::MakeScriptedServices();
    ITabrixCtrl::InitializeData data;
    data.hostObject = standin::CheckInterface(check);
    data.viewService = services.view_service;
    boost::shared_ptr<IZNQUnknown> exposed;
    Tabrix::CreateTabrix(u"check", u"bmp", container, data, exposed);
    control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"check", container).get());
    ASSERT_TRUE(control && control->Frame() && !control->Frame()->GetPanels().frames.empty());
    frame = dynamic_cast<CCheckGeomResultsFrame*>(control->Frame()->GetPanels().frames[0]);
    toolbar = dynamic_cast<CCheckGeomResultsToolBar*>(control->Frame()->GetPanels().toolbar.get());
    ASSERT_TRUE(frame && toolbar);
    // The user widens the task pane to see the grids side by side.
    MoveWindow(container->HostWindow(), 0, 0, 1280, 800, TRUE);
    if (HWND pane = container->TaskPane()) {
      RECT c{};
      GetClientRect(container->HostWindow(), &c);
      MoveWindow(pane, c.right - 1100, 0, 1100, c.bottom, TRUE);
      if (HWND site = GetWindow(pane, GW_CHILD)) {
        MoveWindow(site, 0, 0, 1100, c.bottom, TRUE);
        if (HWND window = GetWindow(site, GW_CHILD)) MoveWindow(window, 0, 0, 1100, c.bottom, TRUE);
      }
    }
    // The host lays out again: the view gives the pane its width.
    MoveWindow(container->HostWindow(), 0, 0, 1281, 800, TRUE);
    ui::test::Pump();
  }
  void TearDown() override {
    boost::shared_ptr<host::IZNQModelViewControlSite> s;
    if (container && container->FindSite(s, L"check") == znq_result::ok && s) container->CloseSite(s->GetSiteWindow());
    UnregisterCheckGeomTabrixEntry();
    container.reset();
    ui::test::Desktop::TearDown();
  }
  bool Enabled(int id) {
    struct State : mfc::CCmdUI {
      explicit State(UINT id) { m_nID = id; }
      void Enable(BOOL on) override { enabled = on != FALSE; }
      bool enabled = true;
    } state(static_cast<UINT>(id));
    control->Frame()->OnCmdMsg(static_cast<UINT>(id), mfc::CN_UPDATE_COMMAND_UI, &state, nullptr);
    return state.enabled;
  }
  void Command(int id) {
    tabrix::CurrentTable() = control->Frame();
    control->Frame()->OnCmdMsg(static_cast<UINT>(id), mfc::CN_COMMAND, nullptr, nullptr);
    ui::test::Pump();
  }
  FlexGrid::IFlexGrid& Items() { return *frame->Grid(frame->GridOf(kItems)); }
  POINT CellPoint(FlexGrid::IFlexGrid& grid, int row, int col) {
    RECT cell{};
    EXPECT_TRUE(grid.GetCellRect(row, col, cell)) << row << "," << col;
    return Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  void ClickCheck(int row) {
    RECT cell{};
    ASSERT_TRUE(Items().GetCellRect(row, 1, cell));
    // The box sits at the cell's top left.
    Input::Click(Input::At(Items().GetHwnd(), cell.left + 8, (cell.top + cell.bottom) / 2));
  }
  std::vector<int> Checks() {
    std::vector<int> out;
    for (int r = 1; r < Items().GetRows(); ++r) out.push_back(Items().GetCellCheckState(r, 1));
    return out;
  }
  const standin::GeometryCheckRecord& Record() { return standin::CheckRecord(*check); }

  boost::shared_ptr<standin::StandinGeometryCheck> check;
  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  CTabrixCtrl* control = nullptr;
  CCheckGeomResultsFrame* frame = nullptr;
  CCheckGeomResultsToolBar* toolbar = nullptr;
};

TEST_F(CheckGeomPanelTest, ARunLaysOutItsCategoriesInTheOrderTheyReport) {
  EXPECT_FALSE(Enabled(kCmdCheckGeometry));
  EXPECT_FALSE(Enabled(kCmdLids));
  EXPECT_TRUE(Enabled(kCmdAccept));
  standin::EnableCheckTools(*check);
  EXPECT_TRUE(Enabled(kCmdCheckGeometry));
  Command(kCmdCheckGeometry);
  // The manifold's openings are reported first, then the items, then the groups.
  EXPECT_EQ(frame->GridOf(kMessages), 1);
  EXPECT_EQ(frame->GridOf(kItems), 2);
  EXPECT_EQ(frame->GridOf(kGroups), 3);
  auto& messages = *frame->Grid(1);
  ASSERT_GE(messages.GetRows(), 2);
  EXPECT_EQ(messages.GetText(1, 0), CZNQString(L"Manifold"));
  // Two parts with openings: a title row for each group.
  auto& groups = *frame->Grid(3);
  EXPECT_EQ(groups.GetText(1, 0), CZNQString(Text(31208) + L" 1"));
  auto& report = *frame->Grid(0);
  EXPECT_EQ(report.GetText(1, 0), CZNQString(L"Solid bodies: 2"));
  EXPECT_TRUE(Enabled(kCmdAccept));
  EXPECT_FALSE(Enabled(kCmdStop));
  EXPECT_TRUE(Enabled(kCmdLids));
  // Lids close every opening: the next run reports no messages and no groups.
  Command(kCmdLids);
  EXPECT_EQ(frame->GridOf(kMessages), 0);
  EXPECT_EQ(frame->GridOf(kItems), 1);
  EXPECT_EQ(frame->GridOf(kGroups), 0);
  EXPECT_EQ(report.GetText(2, 0), CZNQString(L"Openings without a lid: 0"));
  EXPECT_NE(report.GetText(3, 0).str().find(L"Fluid volumes: "), std::wstring::npos);
  // A property-manager window of the host takes the check commands away.
  ZNQ_UI::SetPMWindowVisible(true);
  EXPECT_FALSE(Enabled(kCmdCheckGeometry));
  EXPECT_FALSE(Enabled(kCmdAccept));
  ZNQ_UI::SetPMWindowVisible(false);
}

TEST_F(CheckGeomPanelTest, CheckBoxesSummariseInTheFilterRowAndGoToTheCore) {
  standin::EnableCheckTools(*check);
  Command(kCmdCheckGeometry);
  const int rows = Items().GetRows();
  ASSERT_GE(rows, 4);
  EXPECT_EQ(Items().GetText(2, 0), CZNQString(L"Manifold"));
  for (int v : Checks()) EXPECT_EQ(v, 2);
  for (int r = 2; r < rows; ++r) ClickCheck(r);
  EXPECT_EQ(Items().GetCellCheckState(1, 1), 1);
  ClickCheck(2);
  EXPECT_EQ(Items().GetCellCheckState(1, 1), 5);
  EXPECT_EQ(Record().plain, std::vector<std::wstring>{});
  // The filter row's box sets every item.
  ClickCheck(1);
  const auto after = Checks();
  for (int v : after) EXPECT_EQ(v, after[0]);
  EXPECT_EQ(Record().marked.size() + Record().plain.size(), static_cast<std::size_t>(rows - 2));
}

TEST_F(CheckGeomPanelTest, ItemNamesCannotBeTypedOverAndTheFilterCellLeavesTheBoxes) {
  standin::EnableCheckTools(*check);
  Command(kCmdCheckGeometry);
  ClickCheck(3);
  ASSERT_EQ(Items().GetCellCheckState(3, 1), 1);
  // Typing on an item's name starts no edit: the core keeps getting the item's own name.
  Input::Click(CellPoint(Items(), 2, 0));
  Input::Type(L"xy");
  Input::Key(VK_RETURN);
  EXPECT_EQ(Items().GetText(2, 0), CZNQString(L"Manifold"));
  // The filter cell's editor opened (a second click on the current cell) and closed without a
  // new choice: the boxes stay.
  Input::Click(CellPoint(Items(), 1, 0));
  Input::Click(CellPoint(Items(), 1, 0));
  Input::Key(VK_RETURN);
  EXPECT_EQ(Items().GetCellCheckState(3, 1), 1);
  EXPECT_EQ(Items().GetCellCheckState(2, 1), 2);
  EXPECT_EQ(Items().GetCellCheckState(4, 1), 2);
  EXPECT_EQ(frame->Filter(), 0);
  // The grid reports the end of an edit of the filter cell (as after a choice in its list that
  // changed no filter): the items' boxes are not the filter cell's to set.
  frame->OnItemAfterEdit(1, 0);
  EXPECT_EQ(Items().GetCellCheckState(3, 1), 1);
  EXPECT_EQ(Items().GetCellCheckState(2, 1), 2);
  const auto& marked = Record().marked;
  EXPECT_NE(std::find(marked.begin(), marked.end(), Items().GetText(3, 0).str()), marked.end());
}

TEST_F(CheckGeomPanelTest, ASelectionOfTwoRowsAndColumnsSendsFourTexts) {
  standin::EnableCheckTools(*check);
  Command(kCmdCheckGeometry);
  auto& messages = *frame->Grid(frame->GridOf(kMessages));
  ASSERT_GE(messages.GetRows(), 3);
  // A click on the first cell, then a shift-click on the last, as the user extends a selection.
  Input::Click(CellPoint(messages, 1, 0));
  RECT last{};
  ASSERT_TRUE(messages.GetCellRect(2, 1, last));
  const LPARAM at = MAKELPARAM((last.left + last.right) / 2, (last.top + last.bottom) / 2);
  SendMessageW(messages.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at);
  SendMessageW(messages.GetHwnd(), WM_LBUTTONUP, MK_SHIFT, at);
  const std::vector<std::wstring> expected{messages.GetText(1, 0).str(), messages.GetText(1, 1).str(),
                                           messages.GetText(2, 0).str(), messages.GetText(2, 1).str()};
  EXPECT_EQ(Record().texts, expected);
}

TEST_F(CheckGeomPanelTest, ProgressShowsPercentAndThePanelLetsTheCheckGoWhenItCloses) {
  ASSERT_TRUE(frame->Progress());
  frame->OnProgress(45);
  const auto state = host::ReadProgress(*frame->Progress());
  EXPECT_EQ(state.text, Text(229) + L" 45%");
  EXPECT_DOUBLE_EQ(state.fraction, 0.45);
  Command(kCmdPin);
  EXPECT_TRUE(frame->Pinned());
  bool pinned = false;
  standin::CheckInterface(check)->GetPinned(pinned);
  EXPECT_TRUE(pinned);
  boost::shared_ptr<host::IZNQModelViewControlSite> s;
  ASSERT_EQ(container->FindSite(s, L"check"), znq_result::ok);
  container->CloseSite(s->GetSiteWindow());
  EXPECT_EQ(Record().releases, 1);
}

}  // namespace
}  // namespace check_geometry_panel
