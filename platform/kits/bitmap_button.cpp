// The bitmap button.
#include "platform/kits/bitmap_button.h"

namespace ui {

// The button gets its own BN_CLICKED reflected first; with the EX form the handler's result
// decides whether the parent gets it as well.
BEGIN_MESSAGE_MAP(BitmapButton, mfc::CButton)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, &BitmapButton::OnClicked)
END_MESSAGE_MAP()

BitmapButton::~BitmapButton() {
  if (tip_.m_hWnd) tip_.DestroyWindow();
}

BOOL BitmapButton::Create(const wchar_t* text, DWORD style, const RECT& rect, mfc::CWnd* parent, UINT id) {
  // The low four bits hold one button type, not separate flags, so the caller's type is cleared
  // first: BS_GROUPBOX (7) merged with BS_OWNERDRAW (0x0B) would give 0x0F.
  return mfc::CButton::Create(text, (style & ~0x0Fu) | BS_OWNERDRAW, rect, parent, id);
}

void BitmapButton::SetBitmap(HBITMAP bitmap, COLORREF transparent) {
  // DrawItem reads this bitmap at every paint, so it must stay valid as long as it is set.
  bitmap_ = bitmap;
  key_ = transparent;
  if (m_hWnd) Invalidate();
}

void BitmapButton::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  if (m_hWnd) Invalidate();
}

BOOL BitmapButton::OnClicked() {
  if (checkable_) SetChecked(!checked_);
  return FALSE;  // the parent hears the click too
}

void BitmapButton::SetBalloonTip(const std::wstring& title, const std::wstring& text) {
  tip_text_ = text;
  // The tooltip window is made on the first call and reused by later ones.
  if (!tip_.m_hWnd && !tip_.Create(this, TTS_BALLOON | TTS_ALWAYSTIP | TTS_NOPREFIX)) return;
  TTTOOLINFOW ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = ::GetParent(m_hWnd);
  ti.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  // The parent window and the button's handle identify the tool, so removing it first makes a
  // repeated call replace the text.
  tip_.SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  ti.lpszText = tip_text_.data();
  tip_.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  // Setting a maximum width also lets the tooltip break long text over several lines.
  tip_.SetMaxTipWidth(300);
  tip_.SetTitle(TTI_INFO, title.c_str());
}

void BitmapButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  HDC dc = dis->hDC;
  RECT r = dis->rcItem;
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  const bool down = checked_ || (dis->itemState & ODS_SELECTED);
  ::DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  if (bitmap_) {
    BITMAP bm;
    if (::GetObjectW(bitmap_, sizeof bm, &bm)) {
      HDC mem = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(mem, bitmap_);
      // The picture moves one pixel with the sunken edge: 16 wide in a 100 wide button, it starts
      // at 42, or 43 when down.
      const int off = down ? 1 : 0;
      const int x = r.left + (r.right - r.left - bm.bmWidth) / 2 + off;
      const int y = r.top + (r.bottom - r.top - bm.bmHeight) / 2 + off;
      ::TransparentBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, bm.bmWidth, bm.bmHeight, key_);
      ::SelectObject(mem, old);
      ::DeleteDC(mem);
    }
  }
  if (dis->itemState & ODS_FOCUS) {
    RECT f = r;
    ::InflateRect(&f, -3, -3);
    ::FrameRect(dc, &f, ::GetSysColorBrush(COLOR_BTNSHADOW));
  }
}

}  // namespace ui
