#include "controls/icon_combo.h"

#include <algorithm>
#include <memory>

#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"

namespace widgora {

IconComboBox::~IconComboBox() {
  tip_.Destroy();
  for (HBITMAP b : pictures_)
    if (b) ::DeleteObject(b);
}

bool IconComboBox::Create(HWND parent, int id, DWORD style, const RECT& rect) {
  if (box_) return true;
  box_ = ::CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | CBS_HASSTRINGS | style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  if (!box_) return false;
  id_ = id;
  moves_.Watch(box_, [this](WPARAM keys, POINT at) { OnMouseMove(keys, at); });
  return true;
}

LRESULT IconComboBox::Send(UINT msg, WPARAM wp, LPARAM lp) const {
  return box_ ? ::SendMessageW(box_, msg, wp, lp) : 0;
}

bool IconComboBox::AddItem(const std::wstring& text, const std::wstring& path) {
  if (!box_) return false;
  HBITMAP bmp = nullptr;
  int w = 0, h = 0;
  if (!path.empty()) {
    Gdiplus::Bitmap pic(path.c_str());
    if (pic.GetLastStatus() != Gdiplus::Ok || pic.GetWidth() == 0 || pic.GetHeight() == 0) return false;
    if (pic.GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &bmp) != Gdiplus::Ok || !bmp) return false;
    w = static_cast<int>(pic.GetWidth());
    h = static_cast<int>(pic.GetHeight());
  }
  const LRESULT index = Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (index == CB_ERR || index == CB_ERRSPACE) {
    if (bmp) ::DeleteObject(bmp);
    return false;
  }
  pictures_.insert(
      pictures_.begin() + std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(pictures_.size())),
      bmp);
  UpdateDroppedWidth();
  UpdateItemHeights(w, h);
  // With a font: the list as wide as the largest picture beside the widest text.
  if (HFONT font = reinterpret_cast<HFONT>(Send(WM_GETFONT))) {
    HDC dc = ::GetDC(box_);
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    const int widest = WidestItemText(dc);
    ::SelectObject(dc, old);
    ::ReleaseDC(box_, dc);
    Send(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(largest_w_ + 5 + 2 * ::GetSystemMetrics(SM_CXEDGE) +
                                                 tm.tmAveCharWidth + widest));
  }
  return true;
}

bool IconComboBox::DeleteItem(int index) {
  if (!box_ || index < 0 || index >= static_cast<int>(Send(CB_GETCOUNT))) return false;
  if (index < static_cast<int>(pictures_.size())) {
    if (HBITMAP b = pictures_[static_cast<std::size_t>(index)]) ::DeleteObject(b);
    pictures_.erase(pictures_.begin() + index);
  }
  Send(CB_DELETESTRING, static_cast<WPARAM>(index));
  return true;
}

void IconComboBox::SetTipText(const std::wstring& text) { tip_.SetText(text); }

void IconComboBox::OnMouseMove(WPARAM keys, POINT at) {
  tip_.RelayComboMove(::GetParent(box_), box_, keys, at);
}

void IconComboBox::UpdateItemHeights(int w, int h) {
  largest_w_ = std::max(largest_w_, w);
  largest_h_ = std::max(largest_h_, h);
  const int n = static_cast<int>(Send(CB_GETCOUNT));
  for (int i = -1; i < n; ++i)
    Send(CB_SETITEMHEIGHT, static_cast<WPARAM>(i), static_cast<LPARAM>(static_cast<short>(largest_h_ + 2)));
}

void IconComboBox::UpdateDroppedWidth() {
  RECT client{};
  ::GetClientRect(box_, &client);
  int width = client.right - client.left, heights = 0;
  HDC dc = ::GetDC(box_);
  HGDIOBJ old = nullptr;
  if (HFONT font = reinterpret_cast<HFONT>(Send(WM_GETFONT))) old = ::SelectObject(dc, font);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  const int n = static_cast<int>(Send(CB_GETCOUNT));
  if (n > 0) width = std::max(width, WidestItemText(dc) + tm.tmAveCharWidth);
  for (int i = 0; i < n; ++i) heights += static_cast<int>(Send(CB_GETITEMHEIGHT, static_cast<WPARAM>(i)));
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(box_, dc);
  width += 2 * ::GetSystemMetrics(SM_CXEDGE);
  RECT dropped{};
  Send(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  if (dropped.bottom - dropped.top < heights) width += ::GetSystemMetrics(SM_CXVSCROLL);
  Send(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width));
}

std::wstring IconComboBox::ItemText(int item) const {
  std::wstring text(static_cast<std::size_t>(Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(item))) + 1, L'\0');
  Send(CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
  text.resize(wcslen(text.c_str()));
  return text;
}

int IconComboBox::WidestItemText(HDC dc) const {
  int widest = 0;
  const int n = static_cast<int>(Send(CB_GETCOUNT));
  for (int i = 0; i < n; ++i) {
    const std::wstring t = ItemText(i);
    SIZE s{};
    ::GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &s);
    widest = std::max(widest, static_cast<int>(s.cx));
  }
  return widest;
}

void IconComboBox::DrawPictureAndText(HDC dc, int item, const RECT& rc) const {
  if (item < 0 || item >= static_cast<int>(Send(CB_GETCOUNT))) return;
  const std::wstring text = ItemText(item);
  const int h = rc.bottom - rc.top;
  HBITMAP b = item < static_cast<int>(pictures_.size()) ? pictures_[static_cast<std::size_t>(item)] : nullptr;
  if (b) {
    BITMAP bm{};
    ::GetObjectW(b, sizeof bm, &bm);
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, b);
    if (text.empty())
      ::BitBlt(dc, rc.left, rc.top + h / 2 - bm.bmHeight / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    else
      ::BitBlt(dc, rc.left + 2, rc.top + h / 2 - largest_h_ / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  }
  if (text.empty()) return;
  RECT tr = rc;
  tr.left += largest_w_ + 4;
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, text.c_str(), -1, &tr, DT_VCENTER | DT_SINGLELINE);
}

bool IconComboBox::OnParentMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (!box_) return false;
  if (msg == WM_COMMAND && LOWORD(wp) == id_ && reinterpret_cast<HWND>(lp) == box_) {
    // Only a change of selection in the list is passed on.
    if (HIWORD(wp) == CBN_SELCHANGE && on_select_) on_select_();
    *result = 0;
    return true;
  }
  if (msg == WM_DRAWITEM && wp == static_cast<WPARAM>(id_)) {
    const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    if (di->hwndItem != box_) return false;
    const int i = static_cast<int>(di->itemID);
    if (!::IsWindowEnabled(box_)) {
      ::SetTextColor(di->hDC, RGB(192, 192, 192));
      DrawPictureAndText(di->hDC, i, di->rcItem);
    } else {
      const bool selected = (di->itemState & ODS_SELECTED) != 0;
      const bool field = (di->itemState & ODS_COMBOBOXEDIT) != 0;
      // The selection field always shows window colours.
      const bool highlight = selected && !field;
      ::FillRect(di->hDC, &di->rcItem, ::GetSysColorBrush(highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      ::SetBkColor(di->hDC, ::GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      ::SetTextColor(di->hDC, ::GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      DrawPictureAndText(di->hDC, i, di->rcItem);
      if (di->itemAction & ODA_FOCUS) ::DrawFocusRect(di->hDC, &di->rcItem);
    }
    *result = TRUE;
    return true;
  }
  return false;
}

}  // namespace widgora
