#include "panels/host/tab_frame.h"

#include <algorithm>

#include "panels/host/window_text.h"

CMVTabFrameItem::CMVTabFrameItem(const mfc::CString& title, const wchar_t* bitmapName)
    : title_(title), bitmapName_(bitmapName ? bitmapName : L"") {}

LRESULT CMVTabFrameItem::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    const LRESULT r = mfc::CWnd::WindowProc(msg, wp, lp);
    if (r == -1) return r;
    return CreateContent() ? 0 : -1;
  }
  if (msg == WM_ERASEBKGND) {
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    ::FillRect(reinterpret_cast<HDC>(wp), &r, ::GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  return mfc::CWnd::WindowProc(msg, wp, lp);
}

int CMVTabFrame::TabIndex(const CMVTabFrameItem* item) const {
  if (!item || !item->hasTab_) return -1;
  int index = 0;
  for (auto* i : items_) {
    if (i == item) return index;
    if (i->hasTab_) ++index;
  }
  return -1;
}

void CMVTabFrame::AddTab(CMVTabFrameItem* item) {
  if (!item || item->hasTab_) return;
  if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
  CreatePendingTabs();
}

bool CMVTabFrame::CreateTabCtrl() {
  if (!m_hWnd) return false;
  if (tabs_.m_hWnd) return true;
  RECT r{0, 0, 0, 0};
  if (!tabs_.Create(WS_CHILD | WS_VISIBLE, r, this, static_cast<UINT>(-1))) return false;
  tabs_.SetNotify(this);
  // The titles are bold: the control's font (the system message font when it has none) at
  // weight 700.
  LOGFONTW title{};
  mfc::CFont system;
  HFONT base = reinterpret_cast<HFONT>(tabs_.SendMessage(WM_GETFONT));
  if (!base && CreateSystemUIFont(system)) base = system;
  if (!base) base = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  if (base && ::GetObjectW(base, sizeof(title), &title) == sizeof(title)) {
    title.lfWeight = 700;
    titleFont_.DeleteObject();
    if (titleFont_.CreateFontIndirect(&title))
      tabs_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(TitleFont()), FALSE);
  }
  // The system font made here goes with this call: the stock font stands in for it.
  normalFont_ = base == static_cast<HFONT>(system.m_hObject) ? static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)) : base;
  // The strip is drawn in the product's look.
  ::SetWindowSubclass(tabs_.m_hWnd, &CMVTabFrame::PaintTabs, 1, reinterpret_cast<DWORD_PTR>(this));
  CreatePendingTabs();
  return true;
}

LRESULT CALLBACK CMVTabFrame::PaintTabs(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<CMVTabFrame*>(ref);
  switch (msg) {
    case WM_PAINT: {
      // The strip's scroll arrows (made by the control once its tabs overflow) take the
      // product's look too.
      if (HWND arrows = ::FindWindowExW(h, nullptr, UPDOWN_CLASSW, nullptr); arrows && arrows != self->arrows_) {
        self->arrows_ = arrows;
        ::SetWindowSubclass(arrows, &CMVTabFrame::PaintArrows, 2, reinterpret_cast<DWORD_PTR>(self));
      }
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(h, &ps);
      static const TabCtrlStyleOXU style;
      PaintProductTabs(self->tabs_, style, dc, self->normalFont_, self->TitleFont());
      // Reached by Tab, the strip shows the focus on its chosen tab.
      if (::GetFocus() == h) {
        const LRESULT chosen = ::SendMessageW(h, TCM_GETCURSEL, 0, 0);
        RECT tab{};
        if (chosen >= 0 && ::SendMessageW(h, TCM_GETITEMRECT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(&tab))) {
          ::InflateRect(&tab, -3, -3);
          if (tab.right > tab.left && tab.bottom > tab.top) ::DrawFocusRect(dc, &tab);
        }
      }
      ::EndPaint(h, &ps);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      ::InvalidateRect(h, nullptr, FALSE);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE: {
      // The hovered tab changes its look: follow the mouse, and its leaving.
      TRACKMOUSEEVENT tme{};
      tme.cbSize = sizeof tme;
      tme.dwFlags = TME_LEAVE;
      tme.hwndTrack = h;
      ::TrackMouseEvent(&tme);
      ::InvalidateRect(h, nullptr, FALSE);
      break;
    }
    case WM_MOUSELEAVE:
      ::InvalidateRect(h, nullptr, FALSE);
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(h, &CMVTabFrame::PaintTabs, 1);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(h, msg, wp, lp);
}

LRESULT CALLBACK CMVTabFrame::PaintArrows(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<CMVTabFrame*>(ref);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(h, &ps);
      static const TabCtrlStyleOXU style;
      RECT client;
      ::GetClientRect(h, &client);
      HBRUSH face = ::CreateSolidBrush(style.BackgroundColor());
      ::FillRect(dc, &client, face);
      ::DeleteObject(face);
      int lo = 0, hi = 0;
      ::SendMessageW(h, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
      const int pos = static_cast<int>(::SendMessageW(h, UDM_GETPOS32, 0, 0));
      const bool selected = ::SendMessageW(::GetParent(h), TCM_GETCURSEL, 0, 0) >= 0;
      // Which half the mouse is over, and whether it holds that half down.
      int under = 0;
      POINT mouse;
      if (::GetCursorPos(&mouse)) {
        ::ScreenToClient(h, &mouse);
        if (::PtInRect(&client, mouse)) under = mouse.x >= client.right / 2 ? 1 : -1;
      }
      const bool held = ::GetCapture() == h && (::GetKeyState(VK_LBUTTON) & 0x8000);
      const RECT left{client.left, client.top, client.right / 2, client.bottom};
      const RECT right{client.right / 2, client.top, client.right, client.bottom};
      PaintProductSystemButton(dc, left, SystemButtonGlyph(TabSystemButton::kScrollLeft, pos > lo), under == -1,
                               held && under == -1, selected, style);
      PaintProductSystemButton(dc, right, SystemButtonGlyph(TabSystemButton::kScrollRight, pos < hi), under == 1,
                               held && under == 1, selected, style);
      ::EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT tme{};
      tme.cbSize = sizeof tme;
      tme.dwFlags = TME_LEAVE;
      tme.hwndTrack = h;
      ::TrackMouseEvent(&tme);
      ::InvalidateRect(h, nullptr, FALSE);
      break;
    }
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case UDM_SETPOS32:
    case UDM_SETRANGE32: {
      const LRESULT r = ::DefSubclassProc(h, msg, wp, lp);
      if (::IsWindow(h)) ::InvalidateRect(h, nullptr, FALSE);
      return r;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(h, &CMVTabFrame::PaintArrows, 2);
      if (self->arrows_ == h) self->arrows_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefSubclassProc(h, msg, wp, lp);
}

bool CMVTabFrame::EnsureItemWindow(CMVTabFrameItem* item) {
  if (item->m_hWnd) return true;
  RECT r;
  GetClientRect(&r);
  return item->Create(nullptr, L"Tab", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, &tabs_,
                      static_cast<UINT>(-1)) != FALSE;
}

void CMVTabFrame::CreatePendingTabs() {
  if (!tabs_.m_hWnd) return;
  for (auto* item : items_) {
    if (item->hasTab_) continue;
    EnsureItemWindow(item);
    item->hasTab_ = true;
    tabs_.InsertTab(TabIndex(item), std::wstring(item->title_.GetString()));
  }
  RebuildTabImages();
  tabs_.Invalidate();
}

void CMVTabFrame::RebuildTabImages() {
  // The bitmap library is outside the system: each item keeps the image slot of its position.
  int i = 0;
  for (auto* item : items_) item->imageIndex = i++;
}

void CMVTabFrame::InsertTabBefore(CMVTabFrameItem* item, CMVTabFrameItem* reference) {
  if (!item || !reference || !tabs_.m_hWnd || !reference->hasTab_) return;
  if (std::find(items_.begin(), items_.end(), item) != items_.end()) return;
  auto at = std::find(items_.begin(), items_.end(), reference);
  if (at == items_.end()) return;
  EnsureItemWindow(item);
  items_.insert(at, item);
  item->hasTab_ = true;
  tabs_.InsertTab(TabIndex(item), std::wstring(item->title_.GetString()));
  RebuildTabImages();
  tabs_.Invalidate();
}

void CMVTabFrame::InsertTabAfter(CMVTabFrameItem* item, CMVTabFrameItem* reference) {
  if (!item || !reference || !tabs_.m_hWnd || !reference->hasTab_) return;
  if (std::find(items_.begin(), items_.end(), item) != items_.end()) return;
  EnsureItemWindow(item);
  auto at = std::find(items_.begin(), items_.end(), reference);
  items_.insert(at == items_.end() ? at : std::next(at), item);
  item->hasTab_ = true;
  tabs_.InsertTab(TabIndex(item), std::wstring(item->title_.GetString()));
  RebuildTabImages();
  tabs_.Invalidate();
}

void CMVTabFrame::RemoveTab(CMVTabFrameItem* item) {
  if (!item || !tabs_.m_hWnd || !item->hasTab_) return;
  auto at = std::find(items_.begin(), items_.end(), item);
  if (at == items_.end()) return;
  tabs_.DeleteTab(TabIndex(item));
  items_.erase(at);
  item->hasTab_ = false;
  item->imageIndex = -1;
  RebuildTabImages();
  tabs_.Invalidate();
}

void CMVTabFrame::EnableTab(CMVTabFrameItem* item, bool enable) {
  if (!item || !tabs_.m_hWnd || !item->hasTab_) return;
  tabs_.EnableTab(TabIndex(item), enable);
  if (item->m_hWnd) item->EnableWindow(enable);
  tabs_.Invalidate();
}

void CMVTabFrame::ActivateTab(CMVTabFrameItem* item) {
  if (!item || !tabs_.m_hWnd || !item->hasTab_) return;
  tabs_.SelectTab(TabIndex(item));
  tabs_.Invalidate();
}

void CMVTabFrame::OnLayout(bool flag) {
  if (tabs_.m_hWnd) {
    RECT r;
    GetClientRect(&r);
    tabs_.MoveWindow(r, TRUE);
    const RECT page = tabs_.PageRect();
    for (auto* item : items_)
      if (item->m_hWnd) {
        RECT local = page;
        ::MapWindowPoints(m_hWnd, tabs_.m_hWnd, reinterpret_cast<POINT*>(&local), 2);
        item->MoveWindow(local, TRUE);
      }
  }
  for (auto* item : items_)
    if (item->m_hWnd) item->OnLayout(flag);
}

void CMVTabFrame::OnTabSelected(int index) {
  int i = 0;
  for (auto* item : items_) {
    if (!item->hasTab_) continue;
    if (i++ == index) {
      for (auto* other : items_)
        if (other->m_hWnd) other->ShowWindow(other == item ? SW_SHOW : SW_HIDE);
      item->OnTabSelected();
      return;
    }
  }
}
