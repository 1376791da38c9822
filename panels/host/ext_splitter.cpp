/*
 * Hides and re-shows splitter columns while their pane windows stay alive. A column has a real
 * index, fixed at creation, and while shown also a position, its rank among the shown ones, which
 * is what the base class works with. panes_ and savedColumns_ go by real index, the base's cols_
 * by position. Hiding or showing changes the lists and cols_ together, then UpdatePanes renumbers
 * the windows and RecalcLayout places them.
 */
#include "panels/host/ext_splitter.h"

#include <algorithm>
#include <iterator>

// All columns start shown, so real index and position are equal until the first hide. Negative
// counts become 0, which keeps the size casts from wrapping.
BOOL CExtSplitter::CreateStatic(mfc::CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  const BOOL ok = mfc::CSplitterWnd::CreateStatic(parent, rows, cols, style, id);
  maxRows_ = std::max(rows, 0);
  maxCols_ = std::max(cols, 0);
  panes_.assign(static_cast<std::size_t>(maxRows_),
                std::vector<mfc::CWnd*>(static_cast<std::size_t>(maxCols_), nullptr));
  shownRows_.clear();
  shownColumns_.clear();
  hiddenRows_.clear();
  hiddenColumns_.clear();
  for (int r = 0; r < maxRows_; ++r) shownRows_.push_back(r);
  for (int c = 0; c < maxCols_; ++c) shownColumns_.push_back(c);
  savedColumns_.assign(static_cast<std::size_t>(maxCols_), Track{});
  savedRows_.assign(static_cast<std::size_t>(maxRows_), Track{});
  return ok;
}

BOOL CExtSplitter::CreateView(int row, int col, mfc::CRuntimeClass* cls, SIZE init,
                              mfc::CCreateContext* context) {
  const BOOL ok = mfc::CSplitterWnd::CreateView(row, col, cls, init, context);
  // The pointer is kept because GetPane answers by position, which no longer matches the real
  // index once a column to the left is hidden.
  if (row >= 0 && row < maxRows_ && col >= 0 && col < maxCols_)
    panes_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = GetPane(row, col);
  return ok;
}

mfc::CWnd* CExtSplitter::RealPane(int row, int column) const {
  if (row < 0 || row >= maxRows_ || column < 0 || column >= maxCols_) return nullptr;
  return panes_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// Shown columns come first, then hidden ones in the order of the list. With column 1 of three
// hidden, positions 0, 1, 2 give real columns 0, 2, 1. The position must lie below maxCols_.
int CExtSplitter::RealColumnAt(int position) const {
  const int shown = static_cast<int>(shownColumns_.size());
  if (position < shown) return *std::next(shownColumns_.begin(), position);
  return *std::next(hiddenColumns_.begin(), position - shown);
}

void CExtSplitter::UpdatePanes() {
  for (int i = 0; i < maxRows_; ++i) {
    for (int j = 0; j < maxCols_; ++j) {
      // Hidden panes take the ids after the shown ones, so no two panes of a row share an id.
      const int real_col = RealColumnAt(j);
      mfc::CWnd* pane = panes_[static_cast<std::size_t>(i)][static_cast<std::size_t>(real_col)];
      if (!pane || !pane->m_hWnd) continue;
      // The base class finds the pane of a visible position by this id.
      pane->SetDlgCtrlID(IdFromRowCol(i, j));
      const bool shown =
          std::find(shownColumns_.begin(), shownColumns_.end(), real_col) != shownColumns_.end();
      pane->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
  }
}

void CExtSplitter::HideColumn(int column) {
  auto it = std::find(shownColumns_.begin(), shownColumns_.end(), column);
  if (it == shownColumns_.end()) return;
  const int p = static_cast<int>(std::distance(shownColumns_.begin(), it));
  // The active pane must not stay in a hidden column: the next visible column on its row (or
  // the first when it was the last) takes the activation.
  int activeRow = 0, activeCol = 0;
  // This runs before the lists change, so p and next are still positions of the old layout.
  if (GetActivePane(&activeRow, &activeCol) && activeCol == p) {
    const int count = static_cast<int>(shownColumns_.size());
    const int next = p + 1 < count ? p + 1 : 0;
    if (next != p) SetActivePane(activeRow, next);
  }
  shownColumns_.erase(it);
  hiddenColumns_.push_back(column);
  // The track must be saved before the erase below drops it.
  savedColumns_[static_cast<std::size_t>(column)] = cols_[static_cast<std::size_t>(p)];
  cols_.erase(cols_.begin() + p);
  UpdatePanes();
  RecalcLayout();
}

void CExtSplitter::ShowColumn(int column) {
  if (std::find(shownColumns_.begin(), shownColumns_.end(), column) != shownColumns_.end()) return;
  if (std::find(hiddenColumns_.begin(), hiddenColumns_.end(), column) == hiddenColumns_.end()) return;
  const auto greater =
      std::find_if(shownColumns_.begin(), shownColumns_.end(), [&](int c) { return c > column; });
  // The list is sorted, so q counts the shown columns left of this one. Showing 2 among {0, 3}
  // gives q = 1, and its track goes between the other two.
  const int q = static_cast<int>(std::distance(shownColumns_.begin(), greater));
  shownColumns_.push_back(column);
  shownColumns_.sort();
  hiddenColumns_.remove(column);
  cols_.insert(cols_.begin() + q, savedColumns_[static_cast<std::size_t>(column)]);
  UpdatePanes();
  RecalcLayout();
}

void CExtSplitter::GetVisibleColumnInfo(int position, int& ideal, int& min, int& current) const {
  ideal = min = current = 0;
  if (position < 0 || position >= static_cast<int>(cols_.size())) return;
  const Track& t = cols_[static_cast<std::size_t>(position)];
  ideal = t.ideal, min = t.min, current = t.current;
}
