// The import-data panel opened by the panel host's factory over the stand-in core's model with
// custom properties, in a task pane wide enough to show its grids; clicks, right clicks and
// toolbar buttons as a user gives them.
#pragma once

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/import_data/import_data_frame.h"
#include "panels/results/import_data/import_data_toolbar.h"
#include "panels/results/tests/panel_commands.h"
#include "panels/host/tests/open_panel.h"
#include "platform/comctl/comctl_views.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/uitest.h"
#include "standin/import_data.h"

namespace import_data_panel {

class ImportPanelTest : public ui::test::Desktop {
 protected:
  void TearDown() override {
    Close();
    UnregisterImportDataTabrixEntry();
    ui::test::Desktop::TearDown();
  }

  /// Opens the panel over the plan's model in a task pane that wide; the first scan runs once
  /// the panel shows.
  void Open(const standin::ImportModelPlan& plan, int paneWidth = 1100) {
    Close();
    core = standin::MakeImportDataHost(plan);
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterImportDataTabrixEntry();
    services = host::MakeScriptedServices();
    ITabrixCtrl::InitializeData data;
    data.hostObject = core.host;
    data.viewService = services.view_service;
    control = tabrix_test::OpenPanel(container, u"import", data);
    ASSERT_TRUE(control && control->Frame() && !control->Frame()->GetPanels().frames.empty());
    frame = dynamic_cast<CImportDataFromModelFrame*>(control->Frame()->GetPanels().frames[0]);
    toolbar = dynamic_cast<CImportDataFromModelToolBar*>(control->Frame()->GetPanels().toolbar.get());
    ASSERT_TRUE(frame && toolbar);
    MoveWindow(container->HostWindow(), 0, 0, 1280, 800, TRUE);
    container->SetTaskPaneWidth(paneWidth);
    // The host lays out again: the view gives the pane its width.
    MoveWindow(container->HostWindow(), 0, 0, 1281, 800, TRUE);
    ui::test::Pump();
  }
  void Close() {
    tabrix_test::CloseSite(container, L"import");
    container.reset();
    control = nullptr;
    frame = nullptr;
    toolbar = nullptr;
  }

  FlexGrid::IFlexGrid& Tree() { return *frame->Tree(); }
  FlexGrid::IFlexGrid& Details() { return *frame->Details(); }
  std::wstring Cell(int row, int col) { return Tree().GetText(row, col).str(); }
  int Check(int row, int col) { return Tree().GetCellCheckState(row, col); }
  /// The first tree row whose name is the text; -1 when none.
  int RowOf(const std::wstring& name) {
    for (int r = 2; r < Tree().GetRows(); ++r)
      if (Cell(r, 0) == name) return r;
    return -1;
  }
  std::vector<std::wstring> Names() {
    std::vector<std::wstring> out;
    for (int r = 2; r < Tree().GetRows(); ++r) out.push_back(Cell(r, 0));
    return out;
  }
  long ColWidth(int col) {
    long w = -1;
    if (auto* kit = Tree().GetGrid()) kit->get_ColWidth(col, &w);
    return w;
  }
  POINT CellPoint(FlexGrid::IFlexGrid& grid, int row, int col, int dx = -1) {
    RECT cell{};
    EXPECT_TRUE(grid.GetCellRect(row, col, cell)) << row << "," << col;
    const int x = dx < 0 ? (cell.left + cell.right) / 2 : cell.left + dx;
    return ui::test::Input::At(grid.GetHwnd(), x, (cell.top + cell.bottom) / 2);
  }
  /// A click on the cell's check box, which sits at its left.
  void ClickCheck(int row, int col) {
    // Apart in (virtual) time, so that two clicks on one box are no double click.
    ui::test::Advance(1000);
    ui::test::Input::Click(CellPoint(Tree(), row, col, 8));
  }
  void ClickCell(int row, int col) { ui::test::Input::Click(CellPoint(Tree(), row, col)); }
  void ClickButton(int id) {
    RECT r{};
    ASSERT_TRUE(toolbar->SendMessage(TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r))) << id;
    ui::test::Input::Click(ui::test::Input::At(toolbar->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  results_test::RecordingCmdUI Update(int id) { return results_test::CommandState(control, id); }
  bool Enabled(int id) { return results_test::CommandEnabled(control, id); }
  /// A command as the panel host routes it, without pumping (also from inside a scan).
  void Route(int id) { results_test::RouteCommand(control, id); }
  const standin::ImportDataLog& Log() { return *core.log; }

  standin::ImportDataHost core;
  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  CTabrixCtrl* control = nullptr;
  CImportDataFromModelFrame* frame = nullptr;
  CImportDataFromModelToolBar* toolbar = nullptr;
};

}  // namespace import_data_panel
