// The results panels opened in the panel host by the host fakes: a host object answering one
// results interface, a context object over the heatsink's results, a view service with a units
// converter and a points manipulator, and helpers that click grid rows as the user does.
#pragma once

#include <gtest/gtest.h>
#include <QImage>

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
#include "platform/com/font.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_results.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/uitest.h"
#include "platform/units/units_converter.h"
#include "standin/results_plots.h"

namespace results_test {

namespace fs = std::filesystem;

// The grid's font selected into a memory context, for measuring its texts as it draws them.
class GridTextMeter {
 public:
  explicit GridTextMeter(FlexGrid::IFlexGrid& grid) : dc_(CreateCompatibleDC(nullptr)) {
    VARIANT font{};
    if (SUCCEEDED(platform::com::InvokeByName(grid.GetGrid(), L"Font", DISPATCH_PROPERTYGET, nullptr, 0, &font)) &&
        font.vt == VT_DISPATCH && font.pdispVal) {
      IFont* f = nullptr;
      if (SUCCEEDED(font.pdispVal->QueryInterface(IFont::kIid, reinterpret_cast<void**>(&f)))) {
        HFONT h = nullptr;
        if (SUCCEEDED(f->get_hFont(&h)) && h) font_ = h, old_ = SelectObject(dc_, h);
        f_ = f;
      }
      font.pdispVal->Release();
    }
  }
  ~GridTextMeter() {
    if (old_) SelectObject(dc_, old_);
    if (f_) f_->Release();
    DeleteDC(dc_);
  }
  bool Ready() const { return font_ != nullptr; }
  LONG Width(const std::wstring& text) const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  // The height of the text broken between its words within that width.
  LONG Height(const std::wstring& text, LONG width) const {
    RECT box{0, 0, width, 0};
    DrawTextW(dc_, text.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return box.bottom - box.top;
  }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
  IFont* f_ = nullptr;
};

inline std::vector<std::wstring> WordsOf(const std::wstring& text) {
  std::vector<std::wstring> words;
  std::wstring word;
  for (wchar_t ch : text + L" ") {
    if (ch != L' ') {
      word += ch;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Scrolls the grid from its first column to its last, a column a step, as its scroll bar does;
// each column coming into view (whole, or from its left edge when it is wider than the grid)
// is handed once to `inView` with its header cell and the grid as drawn then. The columns
// that never came into view.
inline std::vector<int> ScrollThroughColumns(FlexGrid::IFlexGrid& grid,
                                             const std::function<void(int, const RECT&, const QImage&)>& inView) {
  HWND window = grid.GetHwnd();
  RECT client{};
  GetClientRect(window, &client);
  std::vector<bool> seen(static_cast<std::size_t>(std::max(0, grid.GetCols())), false);
  for (int step = 0; step <= grid.GetCols(); ++step) {
    const QImage drawn = gdi::RenderWindow(window);
    for (int c = 0; c < grid.GetCols(); ++c) {
      RECT cell{};
      if (seen[static_cast<std::size_t>(c)] || !grid.GetCellRect(0, c, cell)) continue;
      if (!(cell.left >= 0 && cell.right <= client.right) && !(cell.left == 0 && cell.right > client.right)) continue;
      seen[static_cast<std::size_t>(c)] = true;
      inView(c, cell, drawn);
    }
    SendMessageW(window, WM_HSCROLL, SB_LINERIGHT, 0);
  }
  std::vector<int> unreached;
  for (int c = 0; c < grid.GetCols(); ++c)
    if (!seen[static_cast<std::size_t>(c)]) unreached.push_back(c);
  return unreached;
}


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
