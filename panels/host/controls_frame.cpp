/*
 * Lays out one row of splitter panes, one for each element of kinds, puts a grid in those of kind
 * 0 and copies grid contents to the clipboard on two commands. SetControlKinds has to come before
 * OnCreateClient, which reads kinds to build the panes and the parallel controls list. OnCommand
 * picks its grids from controls and leaves other ids to the base frame.
 */
#include "panels/host/controls_frame.h"

#include <algorithm>
#include <cstring>

#include "panels/host/tabrix_frame.h"

void CControlsFrame::SetControlKinds(const std::vector<int>& k) {
  if (&k != &kinds) kinds = k;
}

void CControlsFrame::SetColumnWidth(int column, int width) {
  if (!splitter.m_hWnd || column < 0 || column >= splitter.GetColumnCount()) return;
  splitter.SetColumnInfo(column, width, 0);
}

BOOL CControlsFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL ok = CMVFrame::OnCreateClient(cs, context);
  if (kinds.empty()) return ok;
  RECT r{0, 0, 0, 0};
  if (Owner() && Owner()->m_hWnd)
    Owner()->GetClientRect(&r);
  else
    GetClientRect(&r);
  // The panes get equal shares: 900 pixels and three kinds make 300 each.
  const int n = static_cast<int>(kinds.size());
  splitter.CreateStatic(this, 1, n, WS_CHILD | WS_VISIBLE, mfc::AFX_IDW_PANE_FIRST);
  for (int i = 0; i < n; ++i)
    splitter.CreateView(0, i, RUNTIME_CLASS(CMVFrameEx), SIZE{(r.right - r.left) / n, r.bottom - r.top},
                        nullptr);
  controls.assign(kinds.size(), nullptr);
  for (int i = 0; i < n; ++i) {
    // Other kinds keep a null slot, so indices match those of kinds and loops over controls have
    // to test for null.
    if (kinds[static_cast<std::size_t>(i)] != 0) continue;
    auto grid = std::make_shared<CMVFlexGrid>();
    grid->Create(splitter.GetPane(0, i));
    if (grid->grid) {
      grid->grid->Show(SW_SHOW);
      if (HWND window = grid->grid->GetHwnd())
        registrations.emplace_back(tabrix::RegisterKeyboardInputWindow(window));
    }
    controls[static_cast<std::size_t>(i)] = grid;
  }
  splitter.RecalcLayout();
  return ok;
}

void CControlsFrame::OnCommand(int id) {
  if (id == 5044) {
    std::shared_ptr<CMVFlexGrid> target;
    // The focused grid with a selection wins; failing that, the next loop takes the first grid
    // there is.
    for (auto& c : controls)
      if (c && c->grid && !target && c->grid->GetHwnd() == ::GetFocus() && c->grid->HasSelection())
        target = c;
    for (auto& c : controls)
      if (c && c->grid && !target) target = c;
    if (target) target->grid->CopySelection();
    return;
  }
  if (id == 5045) {
    std::vector<FlexGrid::IFlexGrid*> with_data;
    // Grids that hold nothing but fixed rows are left out.
    for (auto& c : controls)
      if (c && c->grid && c->grid->GetRows() > c->grid->GetFixedRows()) with_data.push_back(c->grid.get());
    if (with_data.size() == 1) with_data[0]->CopyAll();
    if (with_data.size() > 1) CopyGridsToClipboard(with_data, m_hWnd);
    return;
  }
  CMVFrame::OnCommand(id);
}

bool CopyGridsToClipboard(const std::vector<FlexGrid::IFlexGrid*>& grids, HWND owner) {
  int rows = 0;
  for (auto* g : grids) rows = std::max(rows, g->GetRows());
  std::wstring text;
  // Grids stand side by side, and a shorter one still adds its tabs so that columns stay aligned:
  // a 2 by 2 grid beside a 1 by 1 grid gives two tabs in both lines.
  for (int r = 0; r < rows; ++r) {
    bool first = true;
    for (auto* g : grids) {
      for (int c = 0; c < g->GetCols(); ++c) {
        if (!first) text += L'\t';
        first = false;
        if (r < g->GetRows()) text += g->GetText(r, c).str();
      }
    }
    text += L"\r\n";
  }
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  // The extra character is the terminating zero that CF_UNICODETEXT needs.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block) {
    std::memcpy(::GlobalLock(block), text.c_str(), bytes);
    ::GlobalUnlock(block);
    ::SetClipboardData(CF_UNICODETEXT, block);
  }
  ::CloseClipboard();
  return block != nullptr;
}
