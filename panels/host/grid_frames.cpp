/*
 * Creates grid windows in the panes of a one-row splitter and directs the copy commands to them.
 * Both frames build in the same order: the base's client, the splitter and its panes, the grids
 * with those panes as parents, then a layout. Keyboard focus decides which grid a copy command
 * acts on, and the command goes on to the base frame whether or not a grid took it.
 */
#include "panels/host/grid_frames.h"

#include <boost/make_shared.hpp>

#include "panels/host/mv_toolbar.h"
#include "panels/host/property_grid.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"

CMVFlexGrid::CMVFlexGrid() : grid(FlexGrid::CreateNew()), bitmaps(boost::make_shared<CBitmapCache>()) {}

CMVFlexGrid::~CMVFlexGrid() = default;

bool CMVFlexGrid::Create(mfc::CWnd* parent) {
  // The copy and copy-all items show the toolbar's copy pictures; a missing one leaves its item
  // without a picture.
  const HBITMAP pictures[2] = {bitmaps ? bitmaps->Load(L"IDB_A_COPY") : nullptr,
                               bitmaps ? bitmaps->Load(L"IDB_A_COPY_ALL") : nullptr};
  created = grid && grid->Create(parent ? parent->m_hWnd : nullptr, pictures);
  return created;
}

namespace {

// The size a grid frame lays its panes out in: the owner's client area, else its own.
SIZE GridFrameClientSize(CMVFrame& frame) {
  // With neither window present the size stays 0 by 0, and the panes are then created with no
  // width.
  RECT r{0, 0, 0, 0};
  if (frame.Owner() && frame.Owner()->m_hWnd)
    frame.Owner()->GetClientRect(&r);
  else if (frame.m_hWnd)
    frame.GetClientRect(&r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The handle must be the focus window itself; focus in a child of the grid does not count. The
// check for a null handle keeps a grid without a window from matching when nothing has the focus.
bool GridHasFocus(const CMVFlexGrid& g) {
  return g.grid && g.grid->GetHwnd() && g.grid->GetHwnd() == ::GetFocus();
}

}  // namespace

// A negative count makes no grids but stays in count as given, so later code tests for count <= 0.
CMV_N_GridFrame::CMV_N_GridFrame(int gridCount)
    : grids(static_cast<std::size_t>(std::max(gridCount, 0))), count(gridCount) {}

BOOL CMV_N_GridFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL ok = CMVFrame::OnCreateClient(cs, context);
  // Without columns there is no splitter, and the division by count below is never reached with 0.
  if (count <= 0) return ok;
  const SIZE size = GridFrameClientSize(*this);
  splitter.CreateStatic(this, 1, count, WS_CHILD | WS_VISIBLE, mfc::AFX_IDW_PANE_FIRST);
  panes.assign(static_cast<std::size_t>(count), nullptr);
  for (int i = 0; i < count; ++i) {
    splitter.CreateView(0, i, RUNTIME_CLASS(CMVFrameEx), SIZE{size.cx / count, size.cy}, nullptr);
    panes[static_cast<std::size_t>(i)] = splitter.GetPane(0, i);
  }
  {
    UIResourceScope scope;
    for (int i = 0; i < count; ++i) {
      auto& g = grids[static_cast<std::size_t>(i)];
      g.Create(panes[static_cast<std::size_t>(i)]);
      if (g.grid) g.grid->Show(SW_SHOW);
      // The callback calls the virtual OnGridPaneResized, so a derived frame can react to its
      // column. It holds a bare this, so the frame must outlive the calls.
      if (auto* pane = dynamic_cast<CMVFrameEx*>(panes[static_cast<std::size_t>(i)]))
        pane->SetResizeCallback([this, i](bool) { OnGridPaneResized(i); });
    }
  }
  splitter.RecalcLayout();
  return ok;
}

void CMV_N_GridFrame::OnGridPaneResized(int column) {
  if (column < 0 || column >= count) return;
  if (auto& g = grids[static_cast<std::size_t>(column)]; g.grid) g.grid->UpdateWallPaper();
}

bool CMV_N_GridFrame::CanCopy() {
  for (auto& g : grids)
    if (GridHasFocus(g) && g.grid->HasSelection()) return true;
  return false;
}

// Without a focused grid neither copy command does anything here, unlike the two-pane frame, where
// copy-all falls back to the left grid.
void CMV_N_GridFrame::OnCommand(int id) {
  for (auto& g : grids) {
    if (!GridHasFocus(g)) continue;
    if (id == 5044) g.grid->CopySelection();
    if (id == 5045) g.grid->CopyAll();
  }
  CMVFrame::OnCommand(id);
}

template <class T>
BOOL CMV2ParametrizedGridFrame<T>::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL ok = CMVFrame::OnCreateClient(cs, context);
  const SIZE size = GridFrameClientSize(*this);
  splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, mfc::AFX_IDW_PANE_FIRST);
  // Both widths are cut to whole pixels: at a fraction of 0.25 and a width of 801 the panes ask
  // for 200 and 600, one pixel less than the whole.
  splitter.CreateView(0, 0, RUNTIME_CLASS(CMVFrameEx), SIZE{static_cast<int>(size.cx * fraction), size.cy},
                      nullptr);
  splitter.CreateView(0, 1, RUNTIME_CLASS(CMVFrameEx),
                      SIZE{static_cast<int>((1 - fraction) * size.cx), size.cy}, nullptr);
  leftPane = splitter.GetPane(0, 0);
  rightPane = splitter.GetPane(0, 1);
  leftGrid.Create(leftPane);
  if (leftGrid.grid) leftGrid.grid->Show(SW_SHOW);
  if (auto* pane = dynamic_cast<CMVFrameEx*>(leftPane))
    pane->SetResizeCallback([this](bool) {
      if (leftGrid.grid) leftGrid.grid->UpdateWallPaper();
    });
  right.Create(rightPane);
  if (right.grid) right.grid->Show(SW_SHOW);
  if (auto* pane = dynamic_cast<CMVFrameEx*>(rightPane))
    pane->SetResizeCallback([this](bool) {
      if (right.grid) right.grid->UpdateWallPaper();
    });
  splitter.RecalcLayout();
  return ok;
}

template <class T>
bool CMV2ParametrizedGridFrame<T>::CanCopy() {
  if (GridHasFocus(leftGrid)) return leftGrid.grid->HasSelection();
  if (GridHasFocus(right)) return right.grid->HasSelection();
  return false;
}

template <class T>
void CMV2ParametrizedGridFrame<T>::OnCommand(int id) {
  // The cast gives both branches one pointer type, so T has to be CMVFlexGrid or derive from it. A
  // focused grid has a grid object, so only the fallback below needs its null check.
  CMVFlexGrid* focused = GridHasFocus(leftGrid) ? &leftGrid
                         : GridHasFocus(right)  ? static_cast<CMVFlexGrid*>(&right)
                                                : nullptr;
  if (id == 5044 && focused) focused->grid->CopySelection();
  if (id == 5045) {
    CMVFlexGrid* target = focused ? focused : &leftGrid;
    if (target->grid) target->grid->CopyAll();
  }
  CMVFrame::OnCommand(id);
}

// The member templates are defined in this unit, so a frame with another T needs its own
// instantiation here or it will not link.
template class CMV2ParametrizedGridFrame<CMVFlexGrid>;
template class CMV2ParametrizedGridFrame<CPropertyGrid>;
