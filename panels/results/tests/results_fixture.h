// The results panels opened in the panel host by the host fakes: a host object answering one
// results interface, a context object over the heatsink's results, a view service with a units
// converter and a points manipulator, and helpers that click grid rows as the user does.
#pragma once

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "panels/host/grid_frames.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_module.h"
#include "panels/host/tests/open_panel.h"
#include "panels/results/grid_ctrl.h"
#include "panels/results/heatsink_results.h"
#include "panels/results/results_entries.h"
#include "panels/results/tests/panel_commands.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_results.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/uitest.h"
#include "platform/units/units_converter.h"
#include "standin/results_plots.h"

namespace results_test {

namespace fs = std::filesystem;

inline fs::path ExampleFolder() { return fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink"; }

class ResultsPanelTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    services = host::MakeScriptedServices();
    manipulator = boost::make_shared<host::ScriptedPointsManipulator>();
    services.view_service->manipulator = manipulator;
    services.view_service->formatter = znq_units::MakeUnitsConverter();
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    std::string error;
    results = results_panel::HeatsinkResultsWithoutRun(ExampleFolder(), error);
    ASSERT_FALSE(results.points.empty()) << error;
    context = standin::MakeResultsContext(results);
    results_panel::RegisterResultsTabrixEntries();
  }
  void TearDown() override {
    for (const auto& name : opened) Close(name);
    results_panel::UnregisterResultsTabrixEntries();
    container.reset();
    ui::test::Desktop::TearDown();
  }
  /// Opens the panel of the host object in a site of that name.
  CTabrixCtrl* Open(const boost::shared_ptr<IZNQUnknown>& hostObject, const std::u16string& site = u"results",
                    bool withContext = true) {
    ITabrixCtrl::InitializeData data;
    data.hostObject = hostObject;
    if (withContext) data.contextObject = context;
    data.viewService = services.view_service;
    data.auxiliaryObject = auxiliary;
    boost::shared_ptr<IZNQUnknown> exposed;
    CTabrixCtrl* control = tabrix_test::OpenPanel(container, site.c_str(), data, exposed);
    exposedObject = exposed;
    opened.push_back(site);
    return control;
  }
  void Close(const std::u16string& site) {
    tabrix_test::CloseSite(container, std::wstring(site.begin(), site.end()).c_str());
  }
  template <class F>
  static F* Panel(CTabrixCtrl* control, int index) {
    if (!control || !control->Frame()) return nullptr;
    const auto& frames = control->Frame()->GetPanels().frames;
    return index < static_cast<int>(frames.size()) ? dynamic_cast<F*>(frames[static_cast<std::size_t>(index)]) : nullptr;
  }
  template <class T>
  static T* Toolbar(CTabrixCtrl* control) {
    return control && control->Frame() ? dynamic_cast<T*>(control->Frame()->GetPanels().toolbar.get()) : nullptr;
  }
  static RecordingCmdUI State(CTabrixCtrl* control, int id, bool menu = false) {
    return CommandState(control, id, menu);
  }
  /// The command as the user gives it in that panel (which becomes the current table).
  static void Command(CTabrixCtrl* control, int id) { RouteCommand(control, id); }
  /// Clicks a data row of a grid as the user does; with ctrl the row joins the selection.
  static void ClickRow(FlexGrid::IFlexGrid& grid, int row, bool ctrl = false) {
    RECT cell{};
    ASSERT_TRUE(grid.GetCellRect(row, 0, cell)) << row;
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    const WPARAM keys = MK_LBUTTON | (ctrl ? MK_CONTROL : 0);
    SendMessageW(grid.GetHwnd(), WM_LBUTTONDOWN, keys, at);
    SendMessageW(grid.GetHwnd(), WM_LBUTTONUP, ctrl ? MK_CONTROL : 0, at);
  }
  static std::vector<int> SelectedRows(const boost::shared_ptr<znq_controls::IZNQGridCtrl>& grid) {
    znq_shared_array<int> rows;
    if (!grid || !grid->GetSelectedRows(rows)) return {};
    return std::vector<int>(rows.begin(), rows.end());
  }

  host::ScriptedServices services;
  boost::shared_ptr<host::ScriptedPointsManipulator> manipulator;
  boost::shared_ptr<host::RecordingContainer> container;
  boost::shared_ptr<IZNQUnknown> auxiliary;
  standin::PanelResults results;
  boost::shared_ptr<IZNQUnknown> context;
  boost::shared_ptr<IZNQUnknown> exposedObject;
  std::vector<std::u16string> opened;
};

}  // namespace results_test
