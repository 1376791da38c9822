// The splitter window.
#include "platform/mfc/splitter.h"

#include <algorithm>

namespace mfc {

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)
BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  if (rows < 1 || cols < 1 || rows > 16 || cols > 16) return FALSE;
  rows_.assign(static_cast<std::size_t>(rows), Track{});
  cols_.assign(static_cast<std::size_t>(cols), Track{});
  CRect r;
  if (parent) parent->GetClientRect(r);
  return CWnd::CreateEx(0, nullptr, nullptr, style | WS_CHILD | WS_CLIPCHILDREN, r, parent, id);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* cls, SIZE init, CCreateContext* context) {
  if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount() || !cls) return FALSE;
  CObject* o = cls->CreateObject();
  auto* pane = dynamic_cast<CWnd*>(o);
  if (!pane) {
    delete o;
    return FALSE;
  }
  if (row == 0) cols_[static_cast<std::size_t>(col)].ideal = init.cx;
  if (col == 0) rows_[static_cast<std::size_t>(row)].ideal = init.cy;
  CCreateContext ctx;
  if (context) ctx = *context;
  if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, init.cx, init.cy), this,
                    static_cast<UINT>(IdFromRowCol(row, col)), &ctx)) {
    if (!pane->m_hWnd) delete pane;
    return FALSE;
  }
  RecalcLayout();
  return TRUE;
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int min) {
  auto& t = cols_.at(static_cast<std::size_t>(col));
  t.ideal = ideal;
  t.min = min;
}

void CSplitterWnd::GetColumnInfo(int col, int& current, int& min) const {
  const auto& t = cols_.at(static_cast<std::size_t>(col));
  current = t.current;
  min = t.min;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int min) {
  auto& t = rows_.at(static_cast<std::size_t>(row));
  t.ideal = ideal;
  t.min = min;
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& min) const {
  const auto& t = rows_.at(static_cast<std::size_t>(row));
  current = t.current;
  min = t.min;
}

void CSplitterWnd::Lay(std::vector<Track>& tracks, int avail) {
  int pos = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    Track& t = tracks[i];
    const bool last = i + 1 == tracks.size();
    int w = last ? avail - pos : std::max(t.ideal, t.min);
    if (!last) w = std::min(w, std::max(avail - pos - kBarSize, 0));
    t.current = std::max(w, 0);
    pos += t.current + (last ? 0 : kBarSize);
  }
}

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd) return;
  CRect r;
  GetClientRect(r);
  Lay(cols_, r.Width());
  Lay(rows_, r.Height());
  int y = 0;
  for (int row = 0; row < GetRowCount(); ++row) {
    int x = 0;
    const int h = rows_[static_cast<std::size_t>(row)].current;
    for (int col = 0; col < GetColumnCount(); ++col) {
      const int w = cols_[static_cast<std::size_t>(col)].current;
      if (HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col))) ::MoveWindow(pane, x, y, w, h, TRUE);
      x += w + kBarSize;
    }
    y += h + kBarSize;
  }
  Invalidate();
}

void CSplitterWnd::OnSize(UINT, int, int) { RecalcLayout(); }

bool CSplitterWnd::PanePlace(HWND pane, int& row, int& col) const {
  if (!pane || !m_hWnd || ::GetParent(pane) != m_hWnd) return false;
  const int id = ::GetDlgCtrlID(pane) - static_cast<int>(AFX_IDW_PANE_FIRST);
  if (id < 0) return false;
  row = id / 16;
  col = id % 16;
  return row < GetRowCount() && col < GetColumnCount() && ::IsWindowVisible(pane);
}

CWnd* CSplitterWnd::GetActivePane(int* row, int* col) {
  int r = 0, c = 0;
  HWND found = nullptr;
  // The pane that holds the focus, or whose descendant does.
  for (HWND h = ::GetFocus(); h && h != m_hWnd; h = ::GetParent(h))
    if (PanePlace(h, r, c)) {
      found = h;
      break;
    }
  if (!found && ::IsWindow(active_) && PanePlace(active_, r, c)) found = active_;
  if (!found) return nullptr;
  active_ = found;
  if (row) *row = r;
  if (col) *col = c;
  return CWnd::FromHandle(found);
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pane) {
  HWND h = pane ? pane->m_hWnd : ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
  if (!h) return;
  active_ = h;
  ::SetFocus(h);
}

// The bars between the panes: face-coloured with a raised edge, so the user sees where to drag.
void CSplitterWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  CRect client;
  GetClientRect(client);
  auto bar = [&](RECT r) {
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  };
  int x = 0;
  for (std::size_t i = 0; i + 1 < cols_.size(); ++i) {
    x += cols_[i].current;
    bar(RECT{x, 0, x + kBarSize, client.bottom});
    x += kBarSize;
  }
  int y = 0;
  for (std::size_t i = 0; i + 1 < rows_.size(); ++i) {
    y += rows_[i].current;
    bar(RECT{0, y, client.right, y + kBarSize});
    y += kBarSize;
  }
  ::EndPaint(m_hWnd, &ps);
}

int CSplitterWnd::HitColumnBar(CPoint p) const {
  int x = 0;
  for (std::size_t i = 0; i + 1 < cols_.size(); ++i) {
    x += cols_[i].current;
    if (p.x >= x && p.x < x + kBarSize) return static_cast<int>(i);
    x += kBarSize;
  }
  return -1;
}

int CSplitterWnd::HitRowBar(CPoint p) const {
  int y = 0;
  for (std::size_t i = 0; i + 1 < rows_.size(); ++i) {
    y += rows_[i].current;
    if (p.y >= y && p.y < y + kBarSize) return static_cast<int>(i);
    y += kBarSize;
  }
  return -1;
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint p) {
  drag_col_ = HitColumnBar(p);
  drag_row_ = drag_col_ < 0 ? HitRowBar(p) : -1;
  if (drag_col_ >= 0 || drag_row_ >= 0) ::SetCapture(m_hWnd);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint p) {
  const bool on_col = drag_col_ >= 0 || HitColumnBar(p) >= 0;
  const bool on_row = drag_row_ >= 0 || HitRowBar(p) >= 0;
  if (on_col || on_row) ::SetCursor(::LoadCursorW(nullptr, on_col ? IDC_SIZEWE : IDC_SIZENS));
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint p) {
  if (drag_col_ < 0 && drag_row_ < 0) return;
  // The bar's new place fixes the ideal size of the track before it.
  if (drag_col_ >= 0) {
    int start = 0;
    for (int i = 0; i < drag_col_; ++i) start += cols_[static_cast<std::size_t>(i)].current + kBarSize;
    cols_[static_cast<std::size_t>(drag_col_)].ideal = std::max(p.x - start, 0);
  } else {
    int start = 0;
    for (int i = 0; i < drag_row_; ++i) start += rows_[static_cast<std::size_t>(i)].current + kBarSize;
    rows_[static_cast<std::size_t>(drag_row_)].ideal = std::max(p.y - start, 0);
  }
  drag_col_ = drag_row_ = -1;
  ::ReleaseCapture();
  RecalcLayout();
}

}  // namespace mfc
