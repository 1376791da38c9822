// CSplitterWnd: a static grid of panes (1 x n or n x 1 and beyond) separated by bars the
// user drags. Every column but the last keeps its ideal width when the splitter is resized;
// the last takes what is left.
#pragma once

#include <vector>

#include "platform/mfc/frame.h"

namespace mfc {

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)

 public:
  /// Gap between panes, in pixels.
  static constexpr int kBarSize = 7;
  BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = AFX_IDW_PANE_FIRST);
  /// Makes the pane at (row, col) from a run-time class; init gives its ideal width (first
  /// row) and height (first column).
  virtual BOOL CreateView(int row, int col, CRuntimeClass* cls, SIZE init, CCreateContext* context);
  int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
  CWnd* GetPane(int row, int col) const { return CWnd::FromHandle(::GetDlgItem(m_hWnd, IdFromRowCol(row, col))); }
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  int GetColumnCount() const { return static_cast<int>(cols_.size()); }
  void SetColumnInfo(int col, int ideal, int min);
  void GetColumnInfo(int col, int& current, int& min) const;
  void SetRowInfo(int row, int ideal, int min);
  void GetRowInfo(int row, int& current, int& min) const;
  virtual void RecalcLayout();
  /// The active pane: the pane that holds the focus, else the one last made active while it is
  /// still shown; its visible row and column go to row and col. Null when there is none.
  virtual CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);
  /// Makes the pane at the visible place active and gives it the focus.
  virtual void SetActivePane(int row, int col, CWnd* pane = nullptr);

 protected:
  struct Track {
    int ideal = 0;
    int min = 0;
    int current = 0;
  };
  std::vector<Track> rows_, cols_;
  int drag_col_ = -1, drag_row_ = -1;
  HWND active_ = nullptr;
  /// The visible row and column of a pane window of this splitter; false for other windows.
  bool PanePlace(HWND pane, int& row, int& col) const;
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  BOOL OnSetCursor(HWND, UINT, UINT) { return TRUE; }
  /// The bar under a client point: column bar index or row bar index, -1 when none.
  int HitColumnBar(CPoint p) const;
  int HitRowBar(CPoint p) const;
  static void Lay(std::vector<Track>& tracks, int avail);
  DECLARE_MESSAGE_MAP()
};

}  // namespace mfc
