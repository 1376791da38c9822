// The navigator's step list: the panel (CNavDlg), a child dialog with a coloured title line
// and one owner-drawn row (CNavButton) per wizard step below it. The panel keeps the rows in
// order, lays them out and scrolls them, and switches their states on hover and click; each
// row draws its state's picture and the step's text and reports clicks to the control.
#pragma once

#include <vector>

#include "platform/mfc/afx.h"
#include "platform/mfc/ctrls.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/views.h"

namespace wayfold {

using mfc::CString;

class CWayfoldCtrl;
class CNavDlg;

/// The bitmap resource library the rows take their pictures from (null: none).
HMODULE GetBitmapsResDLL();
void SetBitmapsResDLL(HMODULE module);

class CNavButton : public mfc::CButton {
 public:
  CNavButton(int bitmap_size, const CString (&bitmaps)[4], int step_id);

  CNavDlg* m_pOwner = nullptr;
  int m_nRow = 0;
  int m_nStepID = 0;
  CString m_strBitmaps[4];
  int m_nState = 0;
  bool m_bHover = false;
  int m_nBitmapWidth = 32;
  int m_nBitmapHeight = 32;

  /// States 0 to 3 (any other value changes nothing); each change repaints the row.
  void SetState(int state);
  void SetHover(bool hover) { m_bHover = hover; }
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  /// The panel owns the row object: the end of its window leaves it alone.
  void PostNcDestroy() override {}

 protected:
  void OnClicked();
  void OnMouseMove(UINT flags, mfc::CPoint p);
  HBRUSH CtlColor(HDC, UINT) { return nullptr; }
  DECLARE_MESSAGE_MAP()
};

class CNavDlg : public mfc::CDialog {
 public:
  explicit CNavDlg(CWayfoldCtrl* ctrl);
  ~CNavDlg() override;

  mfc::CStatic m_title;
  std::vector<CNavButton*> m_rows;
  CWayfoldCtrl* m_pCtrl = nullptr;
  mfc::CFont m_fontRow, m_fontHover, m_fontTitle;
  int m_nHoverRow = 0;
  int m_nFirstRow = 0;
  HCURSOR m_hHandCursor = nullptr;
  int m_bEnable = 1;
  HBRUSH m_pTitleBrush = nullptr;
  int m_nBitmapWidth = 32;
  int m_nBitmapHeight = 32;

  /// Position -1 appends; a position beyond the end appends too, keyed by its real position.
  void InsertRow(int position, const CString (&bitmaps)[4], const CString& text, int step_id);
  bool DeleteRow(int position);
  void SetRowState(int position, int state);
  void SetStepText(int step_id, const CString& text);
  void SetTitle(const CString& text);
  int StepToRow(int step_id) const;
  /// The picture size of rows made from now on (sizes below 1 are ignored; the control refuses them).
  void SetBitmapsSize(int size);
  void SelectRow(int key);
  void HoverRow(int key);
  /// Fires SelectStep on the control (the row's click).
  void FireSelectStep(int step_id);
  bool HasRow(const CNavButton* row) const;
  int Pitch() const { return m_nBitmapHeight + 4; }
  /// Rows the panel shows below its title.
  static constexpr int kVisibleRows = 9;

  BOOL OnInitDialog() override;
  void PostNcDestroy() override { delete this; }

 protected:
  void Layout();
  void Resize();
  mfc::CRect TitleRect() const;
  HBRUSH OnCtlColor(HDC dc, HWND wnd, UINT ctl);
  void OnPaint();
  void OnVScroll(UINT code, UINT pos, HWND bar);
  LRESULT OnHelpMsg(WPARAM, LPARAM);
  LRESULT OnDrawItemMsg(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

}  // namespace wayfold
