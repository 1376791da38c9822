// The control planes panel in the panel host over an in-memory product core, driven by clicks
// and keys: a grid per axis (two in a two-dimensional project), the stored table type, editing
// a ratio and a cell count in place, adding and removing planes with the toolbar, the domain
// question, and closing with the close button (which cancels) or OK (which does not).
#include <gtest/gtest.h>

#include <cmath>

#include <boost/make_shared.hpp>

#include "common/services/product_settings.h"
#include "panels/engineering/control_planes/demo_host.h"
#include "panels/engineering/control_planes/planes_panel.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/host/tests/open_panel.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/readers.h"
#include "platform/uitest/uitest.h"
#include "platform/units/units_converter.h"

namespace engineering::control_planes {
namespace {

using ui::test::Input;
using ui::test::Modal;

class PlanesPanel : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    services = host::MakeScriptedServices();
    // The view's scene and the project's units: the rounding of a clicked coordinate reads both.
    services.view_service->scene_box = std::array<double, 6>{0, 1, 0, 0.5, 0, 0.2};
    units = znq_units::MakeUnitsConverter();
    services.project->units_converter = units;
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterControlPlanesTabrixEntry();
  }
  void TearDown() override {
    CloseSite();
    container.reset();
    UnregisterControlPlanesTabrixEntry();
    Modal().VerifyAndReset();
    ui::test::Desktop::TearDown();
  }
  void CloseSite() {
    tabrix_test::CloseSite(container, L"planes");
    ui::test::Pump();
    control = nullptr;
  }
  CControlPlanesFrame* Open(int planarKind = 0, int paneWidth = 0) {
    planes = boost::make_shared<DemoPlanesHost>(Box{{0, 0, 0}, {1, 0.5, 0.2}}, 20, planarKind);
    ITabrixCtrl::InitializeData data;
    data.hostObject = MakeControlPlanesHostObject(planes);
    data.viewService = services.view_service;
    // A task pane wide enough for the whole toolbar and every column of three grids.
    ::MoveWindow(container->HostWindow(), 0, 0, 1900, 900, TRUE);
    ::ShowWindow(container->HostWindow(), SW_SHOW);
    RECT host{};
    ::GetClientRect(container->HostWindow(), &host);
    ::MoveWindow(container->TaskPane(), host.right - 1500, 0, 1500, host.bottom, TRUE);
    control = tabrix_test::OpenPanel(container, u"planes", data);
    ui::test::Pump();
    if (!control || !control->Frame()) return nullptr;
    // The user narrows the task pane by its edge.
    if (paneWidth > 0) {
      container->SetTaskPaneWidth(paneWidth);
      ui::test::Pump();
    }
    tabrix::CurrentTable() = control->Frame();
    ui::test::Advance(600);
    return dynamic_cast<CControlPlanesFrame*>(control->Frame()->Stack()->GetPanel(0));
  }
  HWND Toolbar() const { return control->Frame()->GetPanels().toolbar->m_hWnd; }
  void ClickTool(int id) {
    tabrix::CurrentTable() = control->Frame();
    auto* bar = dynamic_cast<CMVToolBarEx*>(control->Frame()->GetPanels().toolbar.get());
    if (HWND system = bar ? bar->SystemButton(id) : nullptr) {
      RECT r{};
      ::GetClientRect(system, &r);
      Input::Click(Input::At(system, r.right / 2, r.bottom / 2));
      ui::test::Pump();
      return;
    }
    for (const auto& b : ui::test::ReadToolbar(Toolbar()))
      if (b.id == id) {
        const POINT at = Input::At(Toolbar(), (b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2);
        ASSERT_EQ(::WindowFromPoint(at), Toolbar()) << "the button " << id << " is not under the mouse";
        Input::Click(at);
        ui::test::Pump();
        return;
      }
    FAIL() << "no button " << id;
  }
  void DumpToolbar() {
    RECT w{};
    ::GetClientRect(Toolbar(), &w);
    std::cerr << "toolbar " << w.right << "x" << w.bottom << "\n";
    for (const auto& b : ui::test::ReadToolbar(Toolbar()))
      std::cerr << b.id << " " << b.rect.left << "-" << b.rect.right << " " << int(b.state) << "\n";
  }
  bool ToolShown(int id) {
    for (const auto& b : ui::test::ReadToolbar(Toolbar()))
      if (b.id == id) return !(b.state & TBSTATE_HIDDEN);
    return false;
  }
  static void ClickCell(FlexGrid::IFlexGrid& grid, int row, int col) {
    RECT cell{};
    ASSERT_TRUE(grid.GetCellRect(row, col, cell)) << row << "," << col;
    const POINT at = Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    ASSERT_EQ(::WindowFromPoint(at), grid.GetHwnd()) << "the cell " << row << "," << col << " is not under the mouse";
    Input::Click(at);
    ui::test::Pump();
  }
  static void EditCell(FlexGrid::IFlexGrid& grid, int row, int col, const std::wstring& text) {
    ClickCell(grid, row, col);
    Input::Type(text);
    Input::Key(VK_RETURN);
    ui::test::Pump();
  }

  host::ScriptedServices services;
  boost::shared_ptr<IZNQUIUnitsConverterExt> units;
  boost::shared_ptr<host::RecordingContainer> container;
  boost::shared_ptr<DemoPlanesHost> planes;
  CTabrixCtrl* control = nullptr;
};

TEST_F(PlanesPanel, OpensWithAGridPerAxisOfTheProject) {
  CControlPlanesFrame* frame = Open();
  ASSERT_TRUE(frame);
  for (int axis = 0; axis < 3; ++axis) {
    ASSERT_TRUE(frame->GridOf(axis)) << axis;
    EXPECT_EQ(frame->GridOf(axis)->Grid().GetText(1, 0).str(), PlanesText(421 + 2 * axis) + L" - " + PlanesText(422 + 2 * axis));
  }
  EXPECT_TRUE(frame->GridOf(0)->Active());
  EXPECT_TRUE(ToolShown(41969));
  // Opening wrote nothing to the planes.
  EXPECT_EQ(planes->writes, (std::array<int, 3>{0, 0, 0}));
  CloseSite();
  // A project without Z: two grids side by side, each half the width, and no Z button.
  frame = Open(3);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->GridOf(0) && frame->GridOf(1));
  EXPECT_FALSE(frame->GridOf(2));
  RECT a{}, b{};
  ::GetWindowRect(frame->GridOf(0)->Grid().GetHwnd(), &a);
  ::GetWindowRect(frame->GridOf(1)->Grid().GetHwnd(), &b);
  EXPECT_LT(a.right, b.right);
  EXPECT_NEAR(a.right - a.left, b.right - b.left, 8);
  EXPECT_FALSE(ToolShown(41969));
  EXPECT_TRUE(ToolShown(41968));
}

TEST_F(PlanesPanel, TheTableTypeIsStoredAndComesBack) {
  services::WriteProductDword(L"CPTableType", L"", 0xFFFFFFFFu);  // -1 reads as absent
  CControlPlanesFrame* frame = Open();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->IsIntervalLayout());
  std::uint32_t stored = 7;
  ASSERT_TRUE(services::ReadProductDword(L"CPTableType", L"", stored));
  EXPECT_EQ(stored, 1u);
  EXPECT_TRUE(ToolShown(kIntervalLayout));
  EXPECT_FALSE(ToolShown(kPlaneLayout));
  // The drop-down offers both with the current one checked; the user picks the planes.
  Modal().ExpectMenu().Choose(kPlaneLayout);
  ClickTool(kIntervalLayout);
  Modal().VerifyAndReset();
  EXPECT_FALSE(frame->IsIntervalLayout());
  ASSERT_TRUE(services::ReadProductDword(L"CPTableType", L"", stored));
  EXPECT_EQ(stored, 0u);
  EXPECT_EQ(frame->GridOf(0)->Grid().GetCols(), kPlaneColumns);
  EXPECT_EQ(frame->GridOf(0)->Grid().GetText(2, 6).str(), kLastPlaneId);
  CloseSite();
  frame = Open();
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame->IsIntervalLayout());
  EXPECT_TRUE(ToolShown(kPlaneLayout));
  services::WriteProductDword(L"CPTableType", L"", 1);
}

TEST_F(PlanesPanel, EditsInTheGridReachTheProductCore) {
  services::WriteProductDword(L"CPTableType", L"", 1);
  CControlPlanesFrame* frame = Open();
  ASSERT_TRUE(frame);
  auto& grid = frame->GridOf(0)->Grid();
  // A ratio of -2 is stored as 0.5 and shown as -2.
  EditCell(grid, 1, 6, L"-2");
  EXPECT_DOUBLE_EQ(planes->planes[0][0].ratio, 0.5);
  EXPECT_EQ(grid.GetText(1, 6).str(), L"-2");
  // 0 is refused with its message; the stored ratio stays.
  Modal().ExpectMessageBox(PlanesText(7115)).Answer(IDOK);
  EditCell(grid, 1, 6, L"0");
  Modal().VerifyAndReset();
  EXPECT_DOUBLE_EQ(planes->planes[0][0].ratio, 0.5);
  EXPECT_EQ(grid.GetText(1, 6).str(), L"-2");
  // The cells column of an automatic interval opens no editor.
  EditCell(grid, 1, 4, L"5");
  EXPECT_DOUBLE_EQ(planes->planes[0][0].cells, 20);
}

TEST_F(PlanesPanel, TheToolbarAddsAndRemovesPlanes) {
  services::WriteProductDword(L"CPTableType", L"", 1);
  CControlPlanesFrame* frame = Open();
  ASSERT_TRUE(frame);
  ClickTool(command::kAxisX + 1);
  EXPECT_EQ(frame->GetCurrentAxis(), 1);
  EXPECT_TRUE(frame->GridOf(1)->Active());
  EXPECT_FALSE(frame->GridOf(0)->Active());
  ClickTool(command::kAddPlane);  // the middle of Y: 0.25
  ASSERT_EQ(planes->planes[1].size(), 3u);
  EXPECT_DOUBLE_EQ(planes->planes[1][1].position, 0.25);
  auto& grid = frame->GridOf(1)->Grid();
  EXPECT_EQ(grid.GetRows(), 3);
  EXPECT_EQ(grid.GetText(2, 0).str(), L"Y1 - " + PlanesText(424));
  // The new plane stands in the view at once, draggable and not yet selected.
  const std::wstring added = platform::GuidToString(planes->planes[1][1].id);
  ASSERT_TRUE(planes->view->made.count(added));
  const auto shown = planes->view->made.at(added);
  EXPECT_TRUE(shown->shown);
  EXPECT_TRUE(shown->draggable);
  EXPECT_FALSE(shown->highlighted);
  // The domain minimum's row: told, nothing removed.
  ClickCell(grid, 1, 1);
  Modal().ExpectMessageBox(PlanesText(41974)).Answer(IDOK);
  ClickTool(command::kRemove);
  Modal().VerifyAndReset();
  EXPECT_EQ(planes->planes[1].size(), 3u);
  // The plane's row goes.
  ClickCell(grid, 2, 1);
  ASSERT_TRUE(planes->view->made.at(added)->shown);
  ClickTool(command::kRemove);
  EXPECT_EQ(planes->planes[1].size(), 2u);
  EXPECT_EQ(grid.GetRows(), 2);
  // Its manipulator goes with it: no plane stands in the view where none is left.
  EXPECT_FALSE(planes->view->made.at(added)->shown);
  EXPECT_FALSE(frame->GridOf(1)->Manipulators().Has(added));
}

// In a 320-pixel task pane the plane commands go behind the toolbar's overflow button: a click on
// it shows each with its name, checked as its mode is, and the one chosen acts as its button.
TEST_F(PlanesPanel, ANarrowPaneReachesThePlaneCommandsThroughTheOverflow) {
  CControlPlanesFrame* frame = Open(0, host::RecordingContainer::kTaskPaneWidth);
  ASSERT_TRUE(frame);
  RECT bar{};
  ::GetWindowRect(Toolbar(), &bar);
  RECT pane{};
  ::GetWindowRect(container->TaskPane(), &pane);
  ASSERT_LE(bar.right, pane.right) << "the toolbar is cut by the pane";
  RECT chevron{};
  ASSERT_TRUE(::SendMessageW(Toolbar(), TB_GETOVERFLOWRECT, 0, reinterpret_cast<LPARAM>(&chevron)))
      << "everything fits: the pane is not narrow";
  const int behind[] = {command::kClickToScreen, command::kSelectFace, command::kAddPlane, command::kRemove};
  // The overflow button clicked, `choice` chosen from its menu; the menu's items are handed back.
  auto choose = [&](UINT choice) {
    tabrix::CurrentTable() = control->Frame();
    ui::test::Advance(600);  // the toolbar's idle update has set the buttons' states
    Modal().ExpectMenu().Choose(choice);
    const POINT at = Input::At(Toolbar(), (chevron.left + chevron.right) / 2, (chevron.top + chevron.bottom) / 2);
    EXPECT_EQ(::WindowFromPoint(at), Toolbar()) << "the overflow button is not under the mouse";
    Input::Click(at);
    ui::test::Pump();
    std::vector<platform::winapi::MenuItem> items;
    if (!Modal().Records().empty()) items = Modal().Records().back().items;
    Modal().VerifyAndReset();
    return items;
  };
  auto item = [](const std::vector<platform::winapi::MenuItem>& items, int id) {
    for (const auto& i : items)
      if (i.id == static_cast<UINT>(id)) return i;
    return platform::winapi::MenuItem{};
  };
  const auto items = choose(command::kAddPlane);  // the middle of X: 0.5
  for (int id : behind) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(::SendMessageW(Toolbar(), TB_ISOVERFLOWED, static_cast<WPARAM>(id), 0));
    const auto shown = item(items, id);
    ASSERT_EQ(shown.id, static_cast<UINT>(id)) << "not in the overflow menu";
    EXPECT_EQ(shown.text, PlanesText(id));
    EXPECT_FALSE(shown.grayed);
    EXPECT_FALSE(shown.checked);
  }
  ASSERT_EQ(planes->planes[0].size(), 3u);
  EXPECT_DOUBLE_EQ(planes->planes[0][1].position, 0.5);
  // The new plane's row selected, removed through the menu.
  ClickCell(frame->GridOf(0)->Grid(), 2, 1);
  choose(command::kRemove);
  EXPECT_EQ(planes->planes[0].size(), 2u);
  // The two modes, each checked in the menu while it is on; one ends the other.
  choose(command::kSelectFace);
  EXPECT_TRUE(frame->IsSelectFaceMode());
  EXPECT_TRUE(item(choose(command::kClickToScreen), command::kSelectFace).checked);
  EXPECT_TRUE(frame->IsClickToScreenMode());
  EXPECT_FALSE(frame->IsSelectFaceMode());
  const auto modes = choose(command::kClickToScreen);
  EXPECT_TRUE(item(modes, command::kClickToScreen).checked);
  EXPECT_FALSE(item(modes, command::kSelectFace).checked);
  EXPECT_FALSE(frame->IsClickToScreenMode());
}

TEST_F(PlanesPanel, TheSelectFaceModePlacesAPlaneWhereTheSelectionLies) {
  CControlPlanesFrame* frame = Open();
  ASSERT_TRUE(frame);
  SelectedObject faces;
  faces.type = 2;
  faces.boxes = {Box{{0, 0, 0}, {1, 0.1, 1}}, Box{{0, 0.2, 0}, {1, 0.3, 1}}};
  // Not in the select-face mode: nothing.
  EXPECT_EQ(planes->Select(faces), 0);
  EXPECT_EQ(planes->planes[1].size(), 2u);
  ClickTool(command::kAxisX + 1);
  ClickTool(command::kSelectFace);
  ASSERT_TRUE(frame->IsSelectFaceMode());
  EXPECT_EQ(planes->Select(faces), 0);
  ASSERT_EQ(planes->planes[1].size(), 3u);
  EXPECT_DOUBLE_EQ(planes->planes[1][1].position, 0.15);
  // A datum plane along the axis is refused with its message.
  SelectedObject datum;
  datum.type = 4;
  datum.planePoint = std::array<double, 3>{0, 0.1, 0};
  datum.planeNormal = std::array<double, 3>{1, 0, 0};
  Modal().ExpectMessageBox(PlanesText(45161)).Answer(IDOK);
  EXPECT_EQ(planes->Select(datum), 3);
  Modal().VerifyAndReset();
  EXPECT_EQ(planes->planes[1].size(), 3u);
  // Click-to-screen ends the select-face mode.
  ClickTool(command::kClickToScreen);
  EXPECT_FALSE(frame->IsSelectFaceMode());
  EXPECT_EQ(planes->Select(faces), 0);
  EXPECT_EQ(planes->planes[1].size(), 3u);
}

TEST_F(PlanesPanel, ClickToScreenPlacesAPlaneAtTheClickedPoint) {
  CControlPlanesFrame* frame = Open();
  ASSERT_TRUE(frame);
  ClickTool(command::kAxisX + 2);
  ClickTool(command::kClickToScreen);
  ASSERT_TRUE(frame->IsClickToScreenMode());
  auto point = planes->view->point;
  ASSERT_TRUE(point);
  EXPECT_TRUE(point->active);
  EXPECT_EQ(point->axis, 2);
  // A click at z = 0.0512345 on a 1 x 0.5 x 0.2 model: the plane at the rounded coordinate.
  point->moved(0.3, 0.2, 0.0512345);
  ASSERT_EQ(planes->planes[2].size(), 3u);
  EXPECT_DOUBLE_EQ(planes->planes[2][1].position, 0.051);
  // In millimetres the same scene keeps three decimals of a millimetre.
  ASSERT_EQ(units->SetUnit(znq_units::kind_length, L"mm", -1), 0);
  point->moved(0.3, 0.2, 0.1512345);
  ASSERT_EQ(planes->planes[2].size(), 4u);
  bool found = false;
  for (const auto& p : planes->planes[2]) found = found || std::fabs(p.position - 0.151234) < 1e-12;
  EXPECT_TRUE(found);
  // Without the view's scene box the coordinate is taken as clicked.
  services.view_service->scene_box.reset();
  point->moved(0.3, 0.2, 0.1712345);
  found = false;
  for (const auto& p : planes->planes[2]) found = found || p.position == 0.1712345;
  EXPECT_TRUE(found);
  // Off: the point is deactivated and a late click places nothing.
  ClickTool(command::kClickToScreen);
  EXPECT_FALSE(point->active);
  point->moved(0.3, 0.2, 0.1);
  EXPECT_EQ(planes->planes[2].size(), 5u);
  // The select-face mode switches click-to-screen off as its own button does: the point goes
  // out of the view.
  ClickTool(command::kClickToScreen);
  ASSERT_TRUE(point->active);
  ClickTool(command::kSelectFace);
  EXPECT_TRUE(frame->IsSelectFaceMode());
  EXPECT_FALSE(frame->IsClickToScreenMode());
  EXPECT_FALSE(point->active);
  // After the panel is gone, the view's late click finds nothing to call.
  auto handler = point->moved;
  CloseSite();
  ASSERT_TRUE(handler);
  handler(0.3, 0.2, 0.15);
  EXPECT_EQ(planes->planes[2].size(), 5u);
}

TEST_F(PlanesPanel, TheDomainModeAsksFirst) {
  CControlPlanesFrame* frame = Open();
  ASSERT_TRUE(frame);
  Modal().ExpectMessageBox(PlanesText(42037)).Answer(IDNO);
  ClickTool(command::kDomain);
  Modal().VerifyAndReset();
  EXPECT_FALSE(frame->IsDomainMode());
  Modal().ExpectMessageBox(PlanesText(42037)).Answer(IDYES);
  ClickTool(command::kDomain);
  Modal().VerifyAndReset();
  EXPECT_TRUE(frame->IsDomainMode());
  EXPECT_TRUE(frame->GridOf(0)->Table().CanEdit(1, 1));
  // The view shows the domain while the mode is on, and the planes again after it.
  ASSERT_FALSE(planes->log.empty());
  EXPECT_EQ(planes->log.back(), "DomainMode 1");
  ClickTool(command::kDomain);
  EXPECT_FALSE(frame->IsDomainMode());
  EXPECT_EQ(planes->log.back(), "DomainMode 0");
}

TEST_F(PlanesPanel, TypingADomainBoundWritesTheDomainRecordAndThePlaneFollows) {
  CControlPlanesFrame* frame = Open();
  ASSERT_TRUE(frame);
  Modal().ExpectMessageBox(PlanesText(42037)).Answer(IDYES);
  ClickTool(command::kDomain);
  Modal().VerifyAndReset();
  ASSERT_TRUE(frame->IsDomainMode());
  auto& grid = frame->GridOf(0)->Grid();
  const std::wstring shown = grid.GetText(1, 1).str();
  planes->log.clear();
  EditCell(grid, 1, 1, L"-0.5");
  const auto& record = planes->domain->Record();
  EXPECT_EQ(planes->domain->Writes(), 1);
  EXPECT_LT(record.bounds[0], 0);
  EXPECT_DOUBLE_EQ(record.bounds[1], 1);  // the rest of the record as it was
  EXPECT_DOUBLE_EQ(record.bounds[3], 0.5);
  // The core moved the bound's plane; the panel moved none itself and shows the new bound.
  EXPECT_DOUBLE_EQ(planes->planes[0].front().position, record.bounds[0]);
  EXPECT_EQ(std::count(planes->log.begin(), planes->log.end(), "SetPlane 14"), 0);
  EXPECT_NE(grid.GetText(1, 1).str(), shown);
  // A minimum above the maximum is refused with the axis's message and changes nothing.
  Modal().ExpectMessageBox(PlanesText(12125)).Answer(IDOK);
  EditCell(grid, 1, 1, L"5000");
  Modal().VerifyAndReset();
  EXPECT_EQ(planes->domain->Writes(), 1);
  EXPECT_LT(planes->planes[0].front().position, 0);
  // A minimum within single precision's epsilon of the maximum (1) is no extent: refused; one
  // beyond it is taken.
  ASSERT_EQ(grid.GetText(1, 2).str(), L"1");
  Modal().ExpectMessageBox(PlanesText(12125)).Answer(IDOK);
  EditCell(grid, 1, 1, L"0.99999995");
  Modal().VerifyAndReset();
  EXPECT_EQ(planes->domain->Writes(), 1);
  EditCell(grid, 1, 1, L"0.999");
  EXPECT_EQ(planes->domain->Writes(), 2);
  EXPECT_DOUBLE_EQ(planes->domain->Record().bounds[0], 0.999);
}

TEST_F(PlanesPanel, CloseCancelsAndOkDoesNot) {
  ASSERT_TRUE(Open());
  ClickTool(command::kOk);
  EXPECT_EQ(std::count(planes->log.begin(), planes->log.end(), "Cancel"), 0);
  CloseSite();
  ASSERT_TRUE(Open());
  ClickTool(command::kClose);
  EXPECT_EQ(std::count(planes->log.begin(), planes->log.end(), "Cancel"), 1);
}

}  // namespace
}  // namespace engineering::control_planes

namespace engineering::control_planes {
namespace {

TEST_F(PlanesPanel, ManipulatorsFollowTheSelectionAndMovePlanes) {
  services::WriteProductDword(L"CPTableType", L"", 1);
  CControlPlanesFrame* frame = Open();
  ASSERT_TRUE(frame);
  auto& view = *planes->view;
  // Every axis has its axis manipulator waiting before the domain.
  ASSERT_TRUE(view.made.count(L"X Axis") && view.made.count(L"Y Axis") && view.made.count(L"Z Axis"));
  EXPECT_LT(view.made.at(L"X Axis")->origin[0], 0);
  // Dropping X's axis manipulator inside the domain makes a plane there.
  view.made.at(L"X Axis")->handler->OnPlaneMoved(0.4, 0.25, 0.1);
  ASSERT_EQ(planes->planes[0].size(), 3u);
  EXPECT_DOUBLE_EQ(planes->planes[0][1].position, 0.4);
  auto& grid = frame->GridOf(0)->Grid();
  ASSERT_EQ(grid.GetRows(), 3);
  // Its start-position cell shows a draggable manipulator; dragging it moves the plane.
  ClickCell(grid, 2, 1);
  const std::wstring id = platform::GuidToString(planes->planes[0][1].id);
  ASSERT_TRUE(view.made.count(id));
  auto plane = view.made.at(id);
  EXPECT_TRUE(plane->draggable);
  EXPECT_TRUE(plane->highlighted);
  plane->handler->OnPlaneMoved(0.6, 0.25, 0.1);
  ASSERT_EQ(planes->planes[0].size(), 3u);
  EXPECT_DOUBLE_EQ(planes->planes[0][1].position, 0.6);
  // The domain minimum's cell shows its manipulator, which cannot be dragged.
  ClickCell(grid, 1, 1);
  const std::wstring minimum = platform::GuidToString(planes->planes[0][0].id);
  ASSERT_TRUE(view.made.count(minimum));
  EXPECT_FALSE(view.made.at(minimum)->draggable);
  // With all planes shown, an axis made current again shows its planes again: leaving it had
  // taken them out of the view.
  ClickTool(command::kAllPlanes);
  ASSERT_TRUE(frame->IsAllPlanesShown());
  ASSERT_TRUE(view.made.at(id)->shown);
  ClickTool(command::kAxisX + 1);
  EXPECT_FALSE(frame->GridOf(0)->Manipulators().Has(id));
  ClickTool(command::kAxisX);
  ASSERT_TRUE(frame->GridOf(0)->Manipulators().Has(id));
  EXPECT_TRUE(view.made.at(id)->shown);
}

}  // namespace
}  // namespace engineering::control_planes
