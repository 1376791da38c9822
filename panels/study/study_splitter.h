// The flyout splitter: one row of two pane windows (optionally three), the panel's content in
// one and a flyout in the other. The flyout column keeps a fixed width: it can be taken out of
// the layout and put back with its old width, and when the splitter is resized the other column
// absorbs the change.
#pragma once

#include "platform/mfc/splitter.h"

class CMVFrameEx;

namespace ParametricStudy {

/// The flyout column's width shared by every splitter of the module: 320 pixels at 96 dots per
/// inch, scaled once for the screen.
int FlyoutPaneWidth();
/// The third column's width: 1.5 times the flyout width, truncated.
int ThirdPaneWidth();

class Splitter : public mfc::CSplitterWnd {
 public:
  /// The identifier a hidden column-1 pane carries while it is out of the layout.
  static constexpr int kHiddenPaneId = static_cast<int>(mfc::AFX_IDW_PANE_FIRST) + 2;

  Splitter();
  ~Splitter() override;
  Splitter(const Splitter&) = delete;
  Splitter& operator=(const Splitter&) = delete;

  /// Makes the splitter window filling parent's client area and its panes; false when the
  /// window or a pane cannot be made (panes made before stay).
  bool CreatePanes(mfc::CWnd* parent, bool flyoutOnRight, bool withThirdColumn);
  /// Takes column 1 out of the layout or puts it back; nothing without a window, on a
  /// three-column splitter, or when the column already is where it is asked to be.
  void ShowRightPane(bool show);
  CMVFrameEx* GetLeftPane() const;
  /// Null while the right pane is hidden.
  CMVFrameEx* GetRightPane() const;
  CMVFrameEx* GetThirdPane() const;
  /// Column 1's width as last laid out (also while it is hidden).
  int GetRightPaneWidth() const;
  /// Gives column 1 the width by shifting the difference to column 0.
  void SetRightPaneWidth(int width);
  /// Moves and resizes the window so that column 1 keeps its width.
  void MoveKeepingRightPaneWidth(int x, int y, int cx, int cy);

  bool IsRightPaneShown() const { return m_rightPaneShown; }
  bool IsFlyoutOnRight() const { return m_flyoutOnRight; }
  bool HasThirdColumn() const { return m_withThirdColumn; }
  /// The ideal width of a column (column 1 also while hidden); 0 for a column that never was.
  int IdealColumnWidth(int col) const;

 private:
  /// Where the active pane is: the frame's active view, else the keyboard focus; (-1, -1) when
  /// neither lies in a pane.
  void FindActivePane(int& row, int& col) const;
  Track& Column(int col);
  const Track* ColumnOrNull(int col) const;

  bool m_rightPaneShown = true;
  bool m_flyoutOnRight = true;
  bool m_withThirdColumn = false;
  int m_maxColumns = 0;
  /// Column 1's entry while the column is out of the layout.
  Track m_hiddenColumn;
};

}  // namespace ParametricStudy
