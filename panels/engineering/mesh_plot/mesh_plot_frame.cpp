/*
 * Fills a table from the exporter of the current context object and passes the entries of the
 * selected rows on to the mesh plot's view. OnCreateClient takes the plot and its view from the
 * host object and creates the grid; the other methods check for what they need, because it may
 * stop early. UpdateContent rebuilds the table together with rows_, the map from grid row to entry
 * that HandSelectionOver reads on a selection change. The two must stay in step, or the view would
 * mark the wrong entries.
 */
#include "panels/engineering/mesh_plot/mesh_plot_frame.h"

#include <cwchar>

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "panels/engineering/panel_shared/engineering_texts.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"

namespace mesh_plot {

namespace {

// Suspends the grid's drawing for a fill: none while it lasts, buffered after it (unless the grid
// already draws buffered).
class RedrawLock {
 public:
  // Holds a plain pointer, so the grid must outlive the lock. With no grid the pointer is null and
  // both ends do nothing.
  explicit RedrawLock(FlexGrid::IFlexGrid* grid) : kit_(grid ? grid->GetGrid() : nullptr) { Put(0); }
  ~RedrawLock() {
    VARIANT v;
    VariantInit(&v);
    // A value of 2 means buffered drawing is already back, so neither the property nor the window
    // is touched. A failed read or another type falls through to the restore.
    if (kit_ && SUCCEEDED(platform::com::InvokeByDispid(kit_, gridkit::member::kRedraw, DISPATCH_PROPERTYGET, nullptr, 0, &v)) &&
        v.vt == VT_I4 && v.lVal == 2)
      return;
    Put(2);
    if (HWND h = nullptr; kit_ && SUCCEEDED(kit_->get_hWnd(&h)) && h) ::InvalidateRect(h, nullptr, FALSE);
  }
  RedrawLock(const RedrawLock&) = delete;
  RedrawLock& operator=(const RedrawLock&) = delete;

 private:
  void Put(long value) {
    if (!kit_) return;
    const VARIANT v = platform::com::VariantOfI4(value);
    platform::com::InvokeByDispid(kit_, gridkit::member::kRedraw, DISPATCH_PROPERTYPUT, &v, 1, nullptr);
  }
  gridkit::IGridControl* kit_;
};

}  // namespace

CMeshPlotFrame::~CMeshPlotFrame() {
  // The view's marks go with the panel.
  if (view_) view_->SelectEntries(znq_shared_array<int>());
  view_.reset();
  meshPlot_.reset();
  rows_.clear();
}

// Each missing piece ends the set-up but still returns the base's result, so the frame opens
// without a table rather than failing.
BOOL CMeshPlotFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMVFrame::OnCreateClient(cs, context);
  if (!Owner()) return result;
  meshPlot_ = QueryZNQInterface<IZNQMeshPlot>(Owner()->GetInitializeData().hostObject);
  if (!meshPlot_) return result;
  view_ = meshPlot_->GetView();
  if (!view_) return result;
  if (!grid_.Create(this)) return result;
  RECT r{};
  GetClientRect(&r);
  grid_.grid->Show(SW_SHOW);
  grid_.grid->Move(0, 0, r.right, r.bottom);
  return result;
}

void CMeshPlotFrame::UpdateContent() {
  // Cleared before the checks, so no old row numbers survive an early return.
  rows_.clear();
  FlexGrid::IFlexGrid* grid = Grid();
  if (!meshPlot_ || !grid) return;
  RedrawLock lock(grid);
  grid->Setup(1, 2, 1, 1, true, false);
  const std::wstring entry = engineering::EngText(16644);
  grid->SetTextMatrix(0, 0, entry.c_str());
  grid->SetTextMatrix(0, 1, engineering::EngText(16645).c_str());
  grid->SetExtendLastCol(true);
  const auto exporter = QueryZNQInterface<znq_rpr::IZNQ_MeshPlotExporter>(Owner()->GetInitializeData().contextObject);
  if (exporter) {
    znq_shared_array<znq_rpr::MeshPlotRow> records;
    exporter->GetRows(records);
    for (const auto& record : records) {
      const int row = grid->AddItem((entry + L" " + std::to_wstring(record.entry)).c_str());
      // A row that could not be added gets no map entry. Otherwise, a record with entry 7 added as
      // row 1 gives rows_[1] = 7.
      if (row < 0) continue;
      grid->SetTextMatrix(row, 1, std::to_wstring(record.count).c_str());
      rows_[row] = record.entry;
    }
  }
  grid->SetSelChangeHandler([this] { HandSelectionOver(); });
  grid->AutoSize(true, false);
}

// Rows without a map entry are left out. An empty result is handed over too, so clearing the
// selection also clears the marks.
void CMeshPlotFrame::HandSelectionOver() {
  FlexGrid::IFlexGrid* grid = Grid();
  if (!view_ || !grid) return;
  znq_shared_array<int> selected;
  grid->GetSelectedRows(selected, false);
  znq_shared_array<int> entries;
  for (int row : selected)
    if (const auto it = rows_.find(row); it != rows_.end()) entries.push_back(it->second);
  view_->SelectEntries(entries);
}

bool CMeshPlotFrame::CanCopy() {
  FlexGrid::IFlexGrid* grid = Grid();
  // The handle is tested for null first, because GetFocus can return null as well and two nulls
  // would compare equal.
  return grid && grid->GetHwnd() && grid->GetHwnd() == ::GetFocus() && grid->HasSelection();
}

bool CMeshPlotFrame::ShowHelp() {
  services::HelpTopic{8019, "hlp_mesh_view"}.Show();
  return true;
}

void CMeshPlotFrame::OnCommand(int id) {
  if (FlexGrid::IFlexGrid* grid = Grid()) {
    if (id == 5044) grid->CopySelection();
    if (id == 5045) grid->CopyAll();
  }
  CMVFrame::OnCommand(id);
}

void CMeshPlotFrame::OnLayout(bool) {
  FlexGrid::IFlexGrid* grid = Grid();
  // A layout can come before the grid or the window exists, and then there is nothing to size.
  if (!grid || !grid->GetHwnd() || !m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  grid->Move(0, 0, r.right, r.bottom);
  grid->UpdateWallPaper();
}

void RegisterMeshPlotTabrixEntry() {
  tabrix::RegisterPanelEntry(kMeshPlotTabrixEntry, [](tabrix::PanelBuild& b) {
    // A host object without a mesh plot leaves the record without toolbar or frame.
    if (!QueryZNQInterface<IZNQMeshPlot>(b.data.hostObject)) return;
    b.record.toolbar = boost::make_shared<CMeshPlotToolBar>();
    b.record.frames.push_back(new CMeshPlotFrame);
    b.fraction = 0.25;
  });
}

void UnregisterMeshPlotTabrixEntry() { tabrix::RegisterPanelEntry(kMeshPlotTabrixEntry, {}); }

}  // namespace mesh_plot
