/*
 * Arranges one row of panes in which column 0 absorbs size changes so that column 1 can keep its
 * width. Widths are steered through the column entries: the methods write column 0's ideal width
 * and then let the splitter lay itself out again. Hiding the right pane moves its entry from cols_
 * to m_hiddenColumn and gives its window another identifier; showing it reverses both steps.
 * CreatePanes comes first, since the other operations do nothing without a window.
 */
#include "panels/study/study_splitter.h"

#include <algorithm>

#include "common/services/product_settings.h"
#include "panels/host/mv_frame.h"

namespace ParametricStudy {

int FlyoutPaneWidth() {
  static const int width = services::ScaleForDpi(320);
  return width;
}

// At 96 dots per inch this gives 320 * 1.5 = 480.
int ThirdPaneWidth() { return static_cast<int>(static_cast<double>(FlyoutPaneWidth()) * 1.5); }

Splitter::Splitter() = default;

// The panes are children of the window and go with it.
Splitter::~Splitter() {
  if (m_hWnd) DestroyWindow();
}

mfc::CSplitterWnd::Track& Splitter::Column(int col) {
  // While column 1 is hidden cols_ has one entry only, so the saved entry stands in for it. For
  // other indexes at() throws when the column does not exist.
  if (col == 1 && !m_rightPaneShown) return m_hiddenColumn;
  return cols_.at(static_cast<std::size_t>(col));
}

const mfc::CSplitterWnd::Track* Splitter::ColumnOrNull(int col) const {
  // A hidden column 1 still answers here, which lets its width be read while the pane is out of
  // the layout.
  if (col == 1 && !m_rightPaneShown && m_maxColumns == 2) return &m_hiddenColumn;
  if (col < 0 || col >= GetColumnCount()) return nullptr;
  return &cols_[static_cast<std::size_t>(col)];
}

int Splitter::IdealColumnWidth(int col) const {
  const Track* t = ColumnOrNull(col);
  return t ? t->ideal : 0;
}

bool Splitter::CreatePanes(mfc::CWnd* parent, bool flyoutOnRight, bool withThirdColumn) {
  m_flyoutOnRight = flyoutOnRight;
  m_withThirdColumn = withThirdColumn;
  if (!parent || !parent->m_hWnd) return false;
  mfc::CRect client;
  parent->GetClientRect(client);
  const int w = client.Width(), h = client.Height();
  const int columns = withThirdColumn ? 3 : 2;
  if (!CreateStatic(parent, 1, columns, WS_CHILD | WS_VISIBLE, mfc::AFX_IDW_PANE_FIRST)) return false;
  m_maxColumns = columns;
  m_rightPaneShown = true;
  // Not laid out yet.
  for (Track& t : cols_) t.current = -1;
  const int f = FlyoutPaneWidth();
  const int third = withThirdColumn ? ThirdPaneWidth() : 0;
  // With a client width of 1000 and a flyout of 320, two columns leave 680 for the content; a
  // third column of 480 leaves 200.
  const int rest = w - f - third;
  // Only the first column's request is kept from going negative.
  const int first = flyoutOnRight ? std::max(rest, 0) : f;
  const int second = flyoutOnRight ? f : rest;
  if (!CreateView(0, 0, RUNTIME_CLASS(CMVFrameEx), SIZE{first, h}, nullptr)) return false;
  if (!CreateView(0, 1, RUNTIME_CLASS(CMVFrameEx), SIZE{second, h}, nullptr)) return false;
  if (withThirdColumn && !CreateView(0, 2, RUNTIME_CLASS(CMVFrameEx), SIZE{third, h}, nullptr)) return false;
  return true;
}

void Splitter::FindActivePane(int& row, int& col) const {
  row = col = -1;
  HWND active = nullptr;
  if (mfc::CFrameWnd* frame = GetParentFrame())
    if (mfc::CView* view = frame->GetActiveView()) active = view->m_hWnd;
  // An active view outside this splitter says nothing about its panes, so the keyboard focus
  // decides instead.
  if (!active || !::IsChild(m_hWnd, active)) active = ::GetFocus();
  if (!active) return;
  for (int r = 0; r < GetRowCount(); ++r)
    for (int c = 0; c < GetColumnCount(); ++c) {
      HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c));
      if (pane && (pane == active || ::IsChild(pane, active))) {
        row = r;
        col = c;
        return;
      }
    }
}

void Splitter::ShowRightPane(bool show) {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  // A three-column splitter keeps its columns.
  if (GetRowCount() != 1 || m_maxColumns != 2) return;
  if (!show) {
    if (!m_rightPaneShown || GetColumnCount() != 2) return;
    m_rightPaneShown = false;
    if (mfc::CFrameWnd* frame = GetParentFrame()) {
      int row = -1, col = -1;
      // The search walks the columns by their identifiers, so it has to run before the entry is
      // removed and the pane renamed below. Activation then moves left, or it would stay in a
      // window that is being hidden.
      FindActivePane(row, col);
      if (col == 1) {
        mfc::CWnd* left = GetPane(row, 0);
        if (auto* view = dynamic_cast<mfc::CView*>(left))
          frame->SetActiveView(view);
        else if (left)
          left->SetFocus();
      }
    }
    HWND right = ::GetDlgItem(m_hWnd, IdFromRowCol(0, 1));
    m_hiddenColumn = cols_[1];
    cols_.resize(1);
    // The new identifier keeps lookups of pane (0, 1) from finding the hidden window. It equals
    // the identifier of a third pane in row 0, so it is free only because three-column splitters
    // returned above.
    if (right) {
      ::ShowWindow(right, SW_HIDE);
      ::SetWindowLongPtrW(right, GWLP_ID, kHiddenPaneId);
    }
    RecalcLayout();
    return;
  }
  if (m_rightPaneShown || GetColumnCount() != 1) return;
  m_rightPaneShown = true;
  cols_.push_back(m_hiddenColumn);
  if (HWND right = ::GetDlgItem(m_hWnd, kHiddenPaneId)) {
    ::ShowWindow(right, SW_SHOWNA);
    ::SetWindowLongPtrW(right, GWLP_ID, IdFromRowCol(0, 1));
  }
  Track& left = cols_[0];
  // Column 0 gives up the returning pane's width and the bar: from 1000 with a pane of 320 it
  // drops to 680 less kBarSize, and never below 0. Without an earlier layout (-1) the ideal widths
  // stay as they are.
  if (left.current != -1) {
    const Track& back = cols_[1];
    const int width = back.current != -1 ? back.current : back.ideal;
    left.ideal = std::max(left.current - kBarSize - width, 0);
  }
  RecalcLayout();
}

CMVFrameEx* Splitter::GetLeftPane() const {
  return m_hWnd ? dynamic_cast<CMVFrameEx*>(GetPane(0, 0)) : nullptr;
}

CMVFrameEx* Splitter::GetRightPane() const {
  return m_hWnd ? dynamic_cast<CMVFrameEx*>(GetPane(0, 1)) : nullptr;
}

CMVFrameEx* Splitter::GetThirdPane() const {
  return m_hWnd && m_withThirdColumn ? dynamic_cast<CMVFrameEx*>(GetPane(0, 2)) : nullptr;
}

int Splitter::GetRightPaneWidth() const {
  const Track* t = ColumnOrNull(1);
  // A column that has not been laid out yet still holds the -1 set by CreatePanes, so callers can
  // see a negative width.
  return t ? t->current : 0;
}

void Splitter::SetRightPaneWidth(int width) {
  if (!m_hWnd || GetColumnCount() < 1 || m_maxColumns < 2) return;
  const int current = Column(1).current;
  if (current > 0) {
    // Widening column 1 from 320 to 400 takes 80 from column 0's ideal width; the layout then
    // leaves the rest to column 1.
    cols_[0].ideal += current - width;
  } else if (m_rightPaneShown && GetColumnCount() == 2) {
    // A column laid out at no width (column 0 took the whole of a narrow pane) or not laid out
    // yet has no width to shift from: column 0 is given what the splitter leaves beside it.
    mfc::CRect client;
    GetClientRect(client);
    cols_[0].ideal = std::max(client.Width() - kBarSize - std::max(width, 0), 0);
  }
  RecalcLayout();
}

void Splitter::MoveKeepingRightPaneWidth(int x, int y, int cx, int cy) {
  if (!m_hWnd) return;
  // The splitter's own visibility, not its page's: the columns are laid out while the page is
  // hidden too, and a resize made then must keep the flyout's width as well.
  const bool shown = (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown && m_rightPaneShown && GetColumnCount() >= 1) {
    mfc::CRect outer;
    GetWindowRect(outer);
    // The ideal width is set before the move because the resize lays the columns out from it.
    // Growing the window from 1000 to 1200 turns 680 into 880, and a shrink that would go below 0
    // stops there.
    const int c0 = cols_[0].current;
    if (c0 > 0) cols_[0].ideal = std::max(c0 + (cx - outer.Width()), 0);
  }
  MoveWindow(x, y, cx, cy, TRUE);
}

}  // namespace ParametricStudy
