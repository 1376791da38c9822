#include "platform/kits/color_button.h"

#include "platform/mfc/afx.h"

namespace ui {

BOOL ColorButton::SubclassDlgItem(UINT id, mfc::CWnd* parent) {
  if (!mfc::CButton::SubclassDlgItem(id, parent)) return FALSE;
  ModifyStyle(0x0F, BS_OWNERDRAW);
  Invalidate();
  return TRUE;
}

void ColorButton::SetColor(COLORREF color) {
  color_ = color;
  if (m_hWnd) Invalidate();
}

void ColorButton::Choose() {
  if (choosing_) return;
  choosing_ = true;
  mfc::CColorDialog dialog(color_, CC_ANYCOLOR | CC_RGBINIT, GetParent());
  if (dialog.DoModal() == IDOK) {
    SetColor(dialog.GetColor());
    // The parent reflects the click back here: while it is told, a click opens nothing.
    if (HWND parent = ::GetParent(m_hWnd))
      ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
  }
  choosing_ = false;
}

BOOL ColorButton::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // The click opens the chooser; the parent hears of it only when a colour was chosen.
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && !choosing_) {
    Choose();
    return TRUE;
  }
  return mfc::CButton::OnChildNotify(msg, wp, lp, result);
}

BOOL ColorButton::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_hWnd) {
    Choose();
    return TRUE;
  }
  return mfc::CButton::PreTranslateMessage(msg);
}

void ColorButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item) return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  ::DrawFrameControl(dc, &r, DFC_BUTTON,
                     DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
  if (pressed) ::OffsetRect(&r, 1, 1);
  // The swatch, framed; a disabled button shows its face only.
  if (disabled) return;
  RECT swatch{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (swatch.right <= swatch.left || swatch.bottom <= swatch.top) return;
  HBRUSH fill = ::CreateSolidBrush(color_);
  ::FillRect(dc, &swatch, fill);
  ::DeleteObject(fill);
  ::FrameRect(dc, &swatch, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

}  // namespace ui
