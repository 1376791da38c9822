// The network assembly panel opened by the panel host for a stand-in network, with the stand-in
// GUI project (units, entities, view selection) behind the host's view service.
#pragma once

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "panels/host/tabrix_ctrl.h"
#include "panels/rom/grid_access.h"
#include "panels/rom/network_frame.h"
#include "panels/host/tests/open_panel.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/uitest.h"
#include "standin/rom_objects/project.h"
#include "standin/rom_objects/rom_objects.h"

namespace romtest {

using ui::test::Input;
using ui::test::Modal;

/// The task pane and the panel in it made `width` pixels wide, as a person drags them.
inline void SetPaneWidth(host::RecordingContainer& container, HWND control, int width) {
  ::MoveWindow(container.TaskPane(), 100, 0, width, 800, TRUE);
  ::MoveWindow(::GetParent(control), 0, 0, width, 800, TRUE);
  ::MoveWindow(control, 0, 0, width, 800, TRUE);
  // Lets the messages that the moves caused run, so that a caller measures the finished layout.
  ui::test::Pump();
}

/// What a person misses of a grid's leading columns: empty when its fixed columns and its first
/// column end within it, and the column after them shows its header's widest word or nothing.
inline std::string LeadingColumnsFault(HWND grid) {
  gridkit::GridColumnsView view;
  if (!gridkit::ViewGridColumns(grid, view)) return "no grid";
  RECT client{};
  ::GetClientRect(grid, &client);
  // Walks past the fixed and the hidden columns, adding up their widths, and stops at the first
  // visible column that scrolls. With one fixed column and widths 20, 0, 90, 60 it stops at index
  // 2 with lead 20; adding 90 then gives 110, the right edge that must fit in the client area.
  std::size_t c = 0;
  int lead = 0;
  for (; c < view.widths.size() && (static_cast<long>(c) < view.fixed_cols || view.widths[c] == 0); ++c)
    lead += view.widths[c];
  std::string fault;
  if (c < view.widths.size()) {
    lead += view.widths[c];
    if (lead > client.right)
      fault = "the first column ends at " + std::to_string(lead) + " px of " + std::to_string(client.right);
    std::size_t next = c + 1;
    while (next < view.widths.size() && view.widths[next] == 0) ++next;
    // The header is measured only when the first column fits, so at most one fault is reported and
    // the space left for this column is never negative.
    if (fault.empty() && next < view.widths.size()) {
      HDC dc = ::GetDC(grid);
      // Text is measured in the grid's own font. The old object goes back into the DC before its
      // release, and so before the font is deleted at the end.
      HGDIOBJ old = ::SelectObject(dc, view.font);
      int word = 0;
      const std::wstring& h = view.headers[next];
      for (std::size_t at = 0; at < h.size();) {
        // Without a further blank, find gives npos and min turns it into the end of the text.
        // "Heat power" is measured as 0 to 4 and 5 to 10; at then becomes 11 and the loop ends.
        // Two blanks in a row make an empty word, which is skipped.
        const std::size_t end = std::min(h.find(L' ', at), h.size());
        SIZE sz{};
        if (end > at && ::GetTextExtentPoint32W(dc, h.c_str() + at, static_cast<int>(end - at), &sz))
          word = std::max<int>(word, sz.cx);
        at = end + 1;
      }
      ::SelectObject(dc, old);
      ::ReleaseDC(grid, dc);
      const int shown = std::min<int>(view.widths[next], client.right - lead);
      // Fewer than 4 visible pixels count as nothing shown. Otherwise the widest word needs 5
      // pixels beyond its own width: a 40 pixel word is a fault at 44 pixels shown and passes at
      // 45.
      if (shown >= 4 && word > 0 && word + 5 > shown)
        fault = "column " + std::to_string(next) + " shows " + std::to_string(shown) + " px of its header";
    }
  }
  // The view's font is the caller's to delete, so every path after a successful view must come
  // through here.
  if (view.font) ::DeleteObject(view.font);
  return fault;
}

// SetUp prepares the services but opens no panel, so a test can first add nodes, parts or other
// host answers and then call Open. The helpers that read or click cells use frame unchecked and
// need an Open that returned a panel.
class NetworkPanelTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    services = host::MakeScriptedServices();
    // The host object hands out this same network, so a test sees the panel's edits directly in
    // it. A test may answer with another network before Open.
    services.host_object->Answer<IZNQNetworkAssembly>(network);
    services.view_service->project = project;
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    rom_panels::RegisterNetworkTabrixEntry();
  }
  void TearDown() override {
    // The site is closed while its container and the panel's registration still exist, and the
    // pump runs what the closing posted before the container goes.
    tabrix_test::CloseSite(container, L"network");
    ui::test::Pump();
    container.reset();
    rom_panels::UnregisterNetworkTabrixEntry();
    Modal().VerifyAndReset();
    Desktop::TearDown();
  }
  rom_panels::CNetworkAssemblyFrame* Open(int width = 1250) {
    ITabrixCtrl::InitializeData data;
    data.hostObject = services.host_object;
    data.viewService = services.view_service;
    control = tabrix_test::OpenPanel(container, u"network", data);
    // Callers must check for null, since the cell helpers would dereference it.
    if (!control || !control->Frame()) return nullptr;
    container->PlaceHostWindow(0, 0, 1400, 900);
    // The task pane is narrow: the panel is widened so that the link matrix is on screen.
    ::MoveWindow(container->ViewArea(), 0, 0, 100, 800, TRUE);
    ::MoveWindow(container->TaskPane(), 100, 0, width, 800, TRUE);
    ::MoveWindow(::GetParent(control->m_hWnd), 0, 0, width, 800, TRUE);
    ::MoveWindow(control->m_hWnd, 0, 0, width, 800, TRUE);
    ui::test::Pump();
    // A borrowed pointer into the open panel: it must not be used once the site is closed. It is
    // null if the first panel in the stack is of another type.
    frame = dynamic_cast<rom_panels::CNetworkAssemblyFrame*>(control->Frame()->Stack()->GetPanel(0));
    return frame;
  }
  std::wstring Cell(int row, int col) { return rom_panels::GridCellText(frame->GridControl(), row, col); }
  long Rows() { return rom_panels::GridGetLong(frame->GridControl(), gridkit::member::kRows); }
  long Cols() { return rom_panels::GridGetLong(frame->GridControl(), gridkit::member::kCols); }
  COLORREF Back(int row, int col) {
    return static_cast<COLORREF>(rom_panels::GridGetCellLong(frame->GridControl(), gridkit::kCellBackColor, row, col));
  }
  void ClickCell(int row, int col) {
    RECT cell{};
    // A failed ASSERT leaves only this helper, so the calling test carries on without the click.
    ASSERT_TRUE(frame->Grid()->GetCellRect(row, col, cell)) << row << "," << col;
    Input::Click(Input::At(frame->Grid()->GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  }
  /// A click on the cell, the text typed and Enter.
  void TypeIntoCell(int row, int col, const std::wstring& text) {
    ClickCell(row, col);
    // The newline is typed as Enter, which ends the edit and hands the text to the panel.
    Input::Type(text + L"\n");
    ui::test::Pump();
  }
  std::shared_ptr<standin_rom::NetworkNode> NodeAt(std::size_t i) {
    auto n = network->Node(i);
    // The deleter frees nothing; it captures n, which keeps its own hold on the node for as long
    // as the returned pointer lives.
    return std::shared_ptr<standin_rom::NetworkNode>(n.get(), [n](auto*) {});
  }
  double LinkValue(std::size_t holder, std::size_t other) {
    auto link = network->Node(holder)->GetLink(network->Node(other)->GetKey().c_str());
    // Marks a missing link with a value that no accepted resistance can have, as those are
    // positive. The link is looked up on the holder only, so the order of the arguments matters:
    // LinkValue(2, 0) reads the cell in row 3 under node 1.
    if (!link) return -99;
    double v = 0;
    link->GetParam(rom_kinds::kLinkResistance)->GetValue(v);
    return v;
  }

  boost::shared_ptr<standin_rom::NetworkAssembly> network = boost::make_shared<standin_rom::NetworkAssembly>();
  boost::shared_ptr<standin_rom::Project> project = boost::make_shared<standin_rom::Project>();
  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  CTabrixCtrl* control = nullptr;
  rom_panels::CNetworkAssemblyFrame* frame = nullptr;
};

}  // namespace romtest
