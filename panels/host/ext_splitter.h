// A static splitter that hides a column of panes and shows it again later at its old place
// and with its old width, without destroying the pane windows.
#pragma once

#include <list>
#include <vector>

#include "platform/mfc/splitter.h"

class CExtSplitter : public mfc::CSplitterWnd {
 public:
  BOOL CreateStatic(mfc::CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = mfc::AFX_IDW_PANE_FIRST);
  BOOL CreateView(int row, int col, mfc::CRuntimeClass* cls, SIZE init,
                  mfc::CCreateContext* context) override;
  /// Hides the real column; nothing when it is not shown.
  void HideColumn(int column);
  /// Shows the real column again at its ordered place; nothing when it is shown.
  void ShowColumn(int column);
  const std::list<int>& ShownColumns() const { return shownColumns_; }
  const std::list<int>& HiddenColumns() const { return hiddenColumns_; }
  /// The pane created at a real place (null before CreateView).
  mfc::CWnd* RealPane(int row, int column) const;
  /// Ideal, minimum and current width of the column at a visible position.
  void GetVisibleColumnInfo(int position, int& ideal, int& min, int& current) const;

 private:
  void UpdatePanes();
  int RealColumnAt(int position) const;
  std::list<int> shownColumns_, hiddenColumns_, shownRows_, hiddenRows_;
  std::vector<std::vector<mfc::CWnd*>> panes_;
  std::vector<Track> savedColumns_, savedRows_;
  int maxRows_ = 0, maxCols_ = 0;
};
