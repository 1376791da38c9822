// The tab-control kit.
#include "platform/kits/tab_ctrl.h"

namespace ui {

// TCN_SELCHANGE goes to the parent and is reflected back here, which is how the control learns of
// its own selection changes.
BEGIN_MESSAGE_MAP(TabCtrlBase, mfc::CTabCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, &TabCtrlBase::OnSelChange)
END_MESSAGE_MAP()

COLORREF ITabCtrlStyle::LabelColor(bool disabled) const {
  return ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
}

BOOL TabCtrlBase::Create(DWORD style, const RECT& rect, mfc::CWnd* parent, UINT id) {
  if (!mfc::CTabCtrl::Create(style | TCS_OWNERDRAWFIXED, rect, parent, id)) return FALSE;
  full_ = rect;
  // A new control has no tabs yet, so this hides it until a second tab arrives.
  UpdateStrip();
  return TRUE;
}

int TabCtrlBase::AddTab(const std::wstring& text) {
  const int i = InsertTab(TabCount(), text);
  if (i >= 0 && sink_) sink_->OnTabAdded(i);
  return i;
}

int TabCtrlBase::InsertTab(int index, const std::wstring& text) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > TabCount()) return -1;
  // items_ runs parallel to the control's own items: both must change at the same index, or flags
  // and labels would belong to the wrong tabs.
  items_.insert(items_.begin() + index, Item{text});
  const std::wstring shown = style_.ItemText(text, false);
  const int i = InsertItem(index, shown.c_str());
  const SIZE size = style_.ItemSize(text);
  // The message takes one size for the whole strip, so the text inserted last decides it.
  if (size.cx > 0 && size.cy > 0) SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
  UpdateStrip();
  // The count has already grown here: with two tabs before, index 2 equals 3 - 1 and is an append,
  // which AddTab reports as added instead.
  if (i >= 0 && sink_ && index != TabCount() - 1) sink_->OnTabInserted(i);
  return i;
}

bool TabCtrlBase::DeleteTab(int index) {
  if (index < 0 || index >= TabCount()) return false;
  items_.erase(items_.begin() + index);
  DeleteItem(index);
  UpdateStrip();
  // The sink hears of it after the removal, so the index now names the tab that followed, if there
  // was one.
  if (sink_) sink_->OnTabDeleted(index);
  return true;
}

bool TabCtrlBase::EnableTab(int index, bool enabled) {
  if (index < 0 || index >= TabCount()) return false;
  // Only the flag changes: disabling the selected tab leaves it selected.
  items_[static_cast<std::size_t>(index)].enabled = enabled;
  if (sink_) sink_->OnTabEnabled(index, enabled);
  Invalidate();
  return true;
}

bool TabCtrlBase::IsTabEnabled(int index) const {
  // An index out of range counts as disabled, so SelectTab needs no range check of its own.
  return index >= 0 && index < TabCount() && items_[static_cast<std::size_t>(index)].enabled;
}

bool TabCtrlBase::MarkTab(int index, bool marked) {
  if (index < 0 || index >= TabCount()) return false;
  items_[static_cast<std::size_t>(index)].marked = marked;
  Retext(index);
  if (sink_) sink_->OnTabMarked(index, marked);
  return true;
}

bool TabCtrlBase::IsTabMarked(int index) const {
  return index >= 0 && index < TabCount() && items_[static_cast<std::size_t>(index)].marked;
}

// The caller must have checked the index. The control gets the text with its mark, while items_
// keeps the plain text.
void TabCtrlBase::Retext(int index) {
  const Item& it = items_[static_cast<std::size_t>(index)];
  std::wstring shown = style_.ItemText(it.text, it.marked);
  TCITEMW item;
  item.mask = TCIF_TEXT;
  item.pszText = shown.data();
  SendMessage(TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

bool TabCtrlBase::SelectTab(int index) {
  if (!IsTabEnabled(index)) return false;
  SetCurSel(index);
  // SetCurSel sends no TCN_SELCHANGE, so the sink is told directly; the parent window isn't told.
  if (sink_) sink_->OnTabSelected(index);
  return true;
}

void TabCtrlBase::OnLButtonDown(UINT, mfc::CPoint p) {
  TCHITTESTINFO hit;
  hit.pt = p;
  const int index = HitTest(&hit);
  // A click beside the tabs gives -1 and goes on to the control.
  if (index >= 0 && !IsTabEnabled(index)) return;  // a disabled tab refuses the click
  Default();
}

void TabCtrlBase::OnKeyDown(UINT key, UINT, UINT) {
  if (key != VK_LEFT && key != VK_RIGHT) {
    Default();
    return;
  }
  // Left and Right go to the nearest enabled tab that way, past disabled ones: a disabled
  // page is no more reached by the keyboard than by a click.
  const int step = key == VK_LEFT ? -1 : 1, from = GetCurSel();
  int next = from + step;
  while (next >= 0 && next < TabCount() && !IsTabEnabled(next)) next += step;
  // With no enabled tab that way, the key is swallowed and the selection stays.
  if (next < 0 || next >= TabCount()) return;
  // With tab 1 of three disabled, Left from tab 2 ends at 0, not at 1, and takes the longer way
  // below.
  if (next == from + step) {
    Default();  // the control's own step, asking and telling its owner
    return;
  }
  // Past disabled tabs: the owner is asked and told as for the control's own step.
  HWND owner = ::GetParent(m_hWnd);
  NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd)), static_cast<UINT>(TCN_SELCHANGING)};
  // A nonzero answer to TCN_SELCHANGING forbids the move. The owner may also have destroyed the
  // control while it was asked.
  if (::SendMessageW(owner, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr)) != 0 || !::IsWindow(m_hWnd))
    return;
  // Selection and focus are both in place before TCN_SELCHANGE goes out, so whoever hears it reads
  // the new tab from GetCurSel.
  SetCurSel(next);
  SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(next));
  hdr.code = static_cast<UINT>(TCN_SELCHANGE);
  ::SendMessageW(owner, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

BOOL TabCtrlBase::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
  // Only the drawing of a tab is taken here; other notifications go to the base class.
  if (msg != WM_DRAWITEM || !dis || dis->CtlType != ODT_TAB) return mfc::CTabCtrl::OnChildNotify(msg, wp, lp, result);
  const int index = static_cast<int>(dis->itemID);
  if (index < 0 || index >= TabCount()) return TRUE;
  const Item& it = items_[static_cast<std::size_t>(index)];
  const std::wstring text = style_.ItemText(it.text, it.marked);
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  // A control without a font of its own draws with the stock GUI font.
  HGDIOBJ oldFont = ::SelectObject(dis->hDC, font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
  const COLORREF oldColor = ::SetTextColor(dis->hDC, style_.LabelColor(!it.enabled));
  const int oldMode = ::SetBkMode(dis->hDC, TRANSPARENT);
  RECT r = dis->rcItem;
  ::DrawTextW(dis->hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  ::SetBkMode(dis->hDC, oldMode);
  ::SetTextColor(dis->hDC, oldColor);
  ::SelectObject(dis->hDC, oldFont);
  if (result) *result = TRUE;
  return TRUE;
}

BOOL TabCtrlBase::OnSelChange(NMHDR*, LRESULT*) {
  if (sink_) sink_->OnTabSelected(GetCurSel());
  return FALSE;  // the parent hears it too
}

// Reads the control's own style bit, so a hidden parent doesn't make the strip count as hidden.
bool TabCtrlBase::IsStripVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }

void TabCtrlBase::UpdateStrip() {
  if (!m_hWnd) return;
  // With one tab there is nothing to choose: the strip goes and the page takes its place.
  const bool show = TabCount() > 1;
  // The whole control window is hidden, not just its strip, and it is touched only when the state
  // changes. SW_SHOWNA shows it without activating it.
  if (show != IsStripVisible()) ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

RECT TabCtrlBase::PageRect() const {
  RECT r;
  GetWindowRect(&r);
  if (HWND parent = ::GetParent(m_hWnd)) {
    ::ScreenToClient(parent, reinterpret_cast<POINT*>(&r.left));
    ::ScreenToClient(parent, reinterpret_cast<POINT*>(&r.right));
  }
  // GetWindowRect also works for a hidden window, so its full rectangle can still serve the page.
  if (!IsStripVisible()) return r;
  RECT inner = r;
  const_cast<TabCtrlBase*>(this)->AdjustRect(FALSE, &inner);
  return inner;
}

}  // namespace ui
