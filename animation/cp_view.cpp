// The timeline's structure: creation, layout, zoom and scrolling, painting and the tooltip.
#include "animation/cp_view.h"

#include <algorithm>

#include "animation/motiqa_app.h"

namespace motiqa {

// A call while the timer already runs only replaces the stored point and window, so the 200 ms
// period is not restarted. A null window is refused: SetTimer without one ignores the id 7, and
// the ticks would not reach the view's WindowProc.
bool CDragTimer::Start(POINT p, HWND view) {
  if (!view) return false;
  point_ = p;
  window_ = view;
  if (!id_) id_ = ::SetTimer(view, 7, 200, nullptr);
  return true;
}

// Clears both fields, so a second call does nothing and the destructor can call it whatever state
// the timer is in.
void CDragTimer::Stop() {
  if (id_ && window_) ::KillTimer(window_, id_);
  id_ = 0;
  window_ = nullptr;
}

CAnimationCPView::CAnimationCPView() { guidePen_ = ::CreatePen(PS_DASH, 1, ::GetSysColor(COLOR_BTNSHADOW)); }

CAnimationCPView::~CAnimationCPView() {
  dragTimer_.Stop();
  for (auto& [c, b] : brushes_) ::DeleteObject(b);
  for (auto& [c, p] : pens_) ::DeleteObject(p);
  for (HBITMAP b : keptBitmaps_) ::DeleteObject(b);
  // A bitmap still selected into a DC cannot be deleted, so the DC gets its first bitmap back and
  // goes before memBitmap_ does.
  if (memDC_) {
    ::SelectObject(memDC_, memOld_);
    ::DeleteDC(memDC_);
  }
  if (memBitmap_) ::DeleteObject(memBitmap_);
  if (guidePen_) ::DeleteObject(guidePen_);
  if (CMotiqaApp::Get().timelineWindow == m_hWnd) CMotiqaApp::Get().timelineWindow = nullptr;
  for (CAnimationItem* item : rows_) (void)item;  // rows belong to the definition frame
}

// Runs after the window's last message and frees the object, so a view must come from new and must
// not be deleted by its holder once its window is destroyed.
void CAnimationCPView::PostNcDestroy() { delete this; }

BOOL CAnimationCPView::CreateView(const RECT& rect, mfc::CWnd* parent, UINT id) {
  const wchar_t* cls = mfc::AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  if (!CreateEx(0, cls, L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  ::ShowScrollBar(m_hWnd, SB_HORZ, TRUE);
  tooltip_.Create(this, TTS_ALWAYSTIP | TTS_BALLOON);
  // One tool covers the client area. Without TTF_SUBCLASS the tooltip sees only the mouse messages
  // that WindowProc relays, and LPSTR_TEXTCALLBACKW makes it ask for its text through
  // TTN_NEEDTEXTW, which WindowProc answers from current_.
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = 0;
  ti.hwnd = m_hWnd;
  ti.uId = 0;
  ti.lpszText = LPSTR_TEXTCALLBACKW;
  GetClientRect(&ti.rect);
  tooltip_.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  // Setting a maximum width is what makes a tooltip honour line breaks; this value is wide enough
  // that long lines are not wrapped early.
  tooltip_.SendMessage(TTM_SETMAXTIPWIDTH, 0, 0x7FFF);
  tooltip_.SendMessage(TTM_SETDELAYTIME, TTDT_AUTOPOP, 32767);
  tooltip_.SendMessage(TTM_SETDELAYTIME, TTDT_INITIAL, 600);
  tooltip_.SendMessage(TTM_SETDELAYTIME, TTDT_RESHOW, 32767);
  tooltip_.SendMessage(TTM_SETTIPTEXTCOLOR, RGB(50, 50, 100));
  tooltip_.SendMessage(TTM_SETTIPBKCOLOR, RGB(250, 250, 250));
  // The tooltip starts switched off, so relayed mouse moves show nothing until another
  // TTM_ACTIVATE turns it on.
  tooltip_.SendMessage(TTM_ACTIVATE, FALSE);
  CMotiqaApp::Get().timelineWindow = m_hWnd;
  return TRUE;
}

// Takes the row out of painting and searching without deleting it, and clears hot_ so that
// BuildPicture does not follow a pointer to a row that is going away.
void CAnimationCPView::RemoveItem(CAnimationItem* item) {
  rows_.erase(std::remove(rows_.begin(), rows_.end(), item), rows_.end());
  if (hot_ == item) hot_ = nullptr;
}

// The view's window must exist by now, because the zoom buttons become its children. They start
// with an empty rectangle and get their place in UpdateLayout.
void CAnimationCPView::SetAnimationPlot(const boost::shared_ptr<IZNQAnimationPlot>& plot) {
  plot_ = plot;
  doc_ = plot_ ? plot_->GetDocument() : nullptr;
  if (auto look = GetProductUIStyle()) zoomSize_ = look->GetButtonSize();
  auto make = [&](ui::BitmapButton& b, UINT id, const wchar_t* bitmap) {
    b.Create(L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, id);
    if (HBITMAP h = LoadNamedBitmap(bitmap)) {
      keptBitmaps_.push_back(h);
      b.SetBitmap(h, RGB(255, 255, 255));
    }
    b.SetBalloonTip(L"", LoadModuleString(id).GetString());
  };
  make(zoomOut_, ID_ZOOM_OUT, L"IDB_A_ZOOM_OUT");
  make(zoomIn_, ID_ZOOM_IN, L"IDB_A_ZOOM_IN");
  ExtendDuration();
}

// Succeeds only when one row holds both points. A pair spread over two rows, or a point that no
// row knows, gives false and changes nothing.
bool CAnimationCPView::LinkControlPoints(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                                         const boost::shared_ptr<IZNQAnimControlPoint>& b) {
  for (CAnimationItem* row : rows_) {
    CAnimationCP* pa = row->FindControlPoint(a);
    CAnimationCP* pb = row->FindControlPoint(b);
    if (pa && pb) {
      pa->LinkEnd(pb);
      row->InvalidateRow(false);
      return true;
    }
  }
  return false;
}

bool CAnimationCPView::UnlinkControlPoints(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                                           const boost::shared_ptr<IZNQAnimControlPoint>& b) {
  for (CAnimationItem* row : rows_) {
    CAnimationCP* pa = row->FindControlPoint(a);
    CAnimationCP* pb = row->FindControlPoint(b);
    if (pa && pb) {
      pa->Unlink(pb);
      row->InvalidateRow(false);
      return true;
    }
  }
  return false;
}

// The window test lets the marker be set before CreateView; the first paint then shows it.
void CAnimationCPView::SetCurrentTime(const CSysTime& time) {
  ClearSelection();
  ruler_.SetMarker(time);
  if (m_hWnd) Invalidate();
}

bool CAnimationCPView::IsOwnWindow(const MSG* msg) const {
  return msg && (msg->hwnd == zoomIn_.m_hWnd || msg->hwnd == zoomOut_.m_hWnd);
}

// The view owns the cached brush and deletes it in its destructor, so callers must not. A new
// colour enters the map as null and is filled here, and a failed creation is tried again on the
// next call.
HBRUSH CAnimationCPView::GetBrush(COLORREF c) {
  auto& b = brushes_[c];
  if (!b) b = ::CreateSolidBrush(c);
  return b;
}

HPEN CAnimationCPView::GetPen(COLORREF c) {
  auto& p = pens_[c];
  if (!p) p = ::CreatePen(PS_SOLID, 2, c);
  return p;
}

COLORREF CAnimationCPView::GetBackgroundColour() const {
  COLORREF c = 0;
  if (auto look = GetProductUIStyle()) look->GetColor(99, c);
  return c;
}

// ---- Layout, scrolling and zoom ----

void CAnimationCPView::UpdateLayout() {
  if (!m_hWnd) return;
  // The order matters: UpdateScrollBar takes the visible width from client_, and the ruler's
  // offset is then read back from the bar.
  GetClientRect(&client_);
  UpdateScrollBar();
  UpdateOffsetFromScroll();
  // The buffer has the old size. It is deselected so that it can be deleted, and BuildPicture
  // makes a new one at the next paint.
  if (memBitmap_) {
    ::SelectObject(memDC_, memOld_);
    ::DeleteObject(memBitmap_);
    memBitmap_ = nullptr;
  }
  // Runs once, at the first layout that has a plot, so later resizes keep the step the user zoomed
  // to.
  if (plot_ && firstFit_) {
    ruler_.FitStepToDuration(plot_->GetDuration(), client_);
    firstFit_ = 0;
  }
  if (zoomIn_.m_hWnd && zoomOut_.m_hWnd) {
    // The buttons sit side by side in the lower right corner. With 20 by 20 buttons in an 800 by
    // 300 client area, zoom out goes to (780, 280) and zoom in to (760, 280).
    const int w = zoomSize_.cx, h = zoomSize_.cy;
    zoomOut_.MoveWindow(client_.right - w, client_.bottom - h, w, h);
    zoomIn_.MoveWindow(client_.right - 2 * w, client_.bottom - h, w, h);
  }
}

int CAnimationCPView::ScrollPos() const {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, SB_HORZ, &si);
  return si.nPos;
}

void CAnimationCPView::UpdateScrollBar() {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, SB_HORZ, &si);
  const int range = si.nMax - si.nMin;
  // At least 1, because it is the divisor for both the page and the position. The sums are 64-bit
  // so that a long timeline at a fine step does not overflow.
  const std::int64_t total = std::max<std::int64_t>(1, ruler_.PixelsFromDuration(duration_) + TimeRuler::margin);
  const std::int64_t width = client_.right - client_.left;
  // The page is the visible share of the timeline: with a scroll range of 0 to 100, 500 of 2000
  // pixels give 25. The cap of 85 above the minimum keeps the thumb from filling the bar.
  si.nPage = static_cast<UINT>(std::max<std::int64_t>(
      0, std::min<std::int64_t>(si.nMin + 85, 2 * si.nMin + range * width / total)));
  si.nPos = static_cast<int>((ruler_.PixelsFromDuration(ruler_.GetOffset()) + TimeRuler::margin) * range / total + si.nMin);
  si.fMask = SIF_ALL;
  ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
}

void CAnimationCPView::UpdateOffsetFromScroll() {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, SB_HORZ, &si);
  // Guards the division below against an empty range. With a range of 100, position 25 of a 60000
  // ms timeline gives an offset of 15000 ms.
  const int range = std::max(1, si.nMax - si.nMin);
  ruler_.SetOffset(CSysTime(std::int64_t{si.nPos - si.nMin} * duration_.TotalMilliseconds() / range));
  Invalidate();
}

void CAnimationCPView::OnHScroll(int code, int pos) {
  int p = ScrollPos();
  switch (code) {
    case SB_LINELEFT: p -= 1; break;
    case SB_LINERIGHT: p += 1; break;
    case SB_PAGELEFT: p -= 10; break;
    case SB_PAGERIGHT: p += 10; break;
    case SB_THUMBTRACK: p = pos; break;
    // Other codes, such as the end of scrolling, leave the position alone and cause no repaint.
    default: return;
  }
  ::SetScrollPos(m_hWnd, SB_HORZ, p, TRUE);
  UpdateOffsetFromScroll();
}

void CAnimationCPView::OnMouseWheel(int delta) {
  // One wheel notch is 120 and moves one position. Windows clamps at the ends, so the position is
  // read again and an unchanged one costs no repaint.
  const int before = ScrollPos();
  ::SetScrollPos(m_hWnd, SB_HORZ, before + delta / 120, TRUE);
  if (ScrollPos() != before) UpdateOffsetFromScroll();
}

void CAnimationCPView::ZoomInCommand() {
  const int width = client_.right - client_.left;
  // The visible span and the end's position must be taken before the step changes, since both
  // depend on it.
  const CSysTime before = ruler_.DurationFromPixels(width);
  const CSysTime d(plot_ ? plot_->GetDuration() : 0);
  const std::int64_t xEnd = ruler_.XFromTime(d);
  ruler_.SmallerStep();
  if (xEnd > client_.right) {
    const CSysTime after = ruler_.DurationFromPixels(width);
    // Half of the lost span is added to the offset, which keeps the middle of the view in place.
    // If 10000 ms shrink to 6000 ms at offset 2000, the new offset is 4000 and the middle stays at
    // 7000.
    ruler_.SetOffset(CSysTime(ruler_.GetOffset().TotalMilliseconds() +
                              (before.TotalMilliseconds() - after.TotalMilliseconds()) / 2));
  }
  UpdateScrollBar();
  Invalidate();
}

void CAnimationCPView::ZoomOutCommand() {
  ruler_.LargerStep();
  UpdateScrollBar();
  Invalidate();
}

void CAnimationCPView::ExtendDuration() {
  const std::int64_t d = plot_ ? plot_->GetDuration() : 0;
  // The timeline only grows, with a tenth to spare: a plot of 100000 ms gives 110000, while one of
  // 50000 leaves the initial 60000 as it is.
  if (duration_.TotalMilliseconds() < d) duration_ = CSysTime(static_cast<std::int64_t>(d * 1.1));
}

// ---- Painting ----

void CAnimationCPView::BuildPicture(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  if (!memDC_) {
    memDC_ = ::CreateCompatibleDC(dc);
    memOld_ = nullptr;
  }
  if (!memBitmap_) {
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would yield
    // another. The size is at least 1 by 1 even when the client area is empty.
    memBitmap_ = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = ::SelectObject(memDC_, memBitmap_);
    if (!memOld_) memOld_ = old;
  }
  RECT rows = client;
  rows.top = 24;
  if (auto look = GetProductUIStyle()) {
    bool gradient = false;
    look->GetFlag(68, gradient);
    COLORREF a = 0, b = 0;
    if (gradient) {
      look->GetColor(100, a);
      look->GetColor(101, b);
      FillGradient(memDC_, rows, a, b, 3);
    } else {
      look->GetColor(99, a);
      HBRUSH br = ::CreateSolidBrush(a);
      ::FillRect(memDC_, &rows, br);
      ::DeleteObject(br);
    }
  } else {
    ::FillRect(memDC_, &rows, ::GetSysColorBrush(COLOR_WINDOW));
  }
  // Rows come before the ruler, so the ruler covers whatever a row draws in its area.
  for (CAnimationItem* row : rows_) row->DrawRow(memDC_);
  const int oldMode = ::SetBkMode(memDC_, TRANSPARENT);
  ruler_.Draw(memDC_, client);
  RECT band{};
  // While a rubber band is open it replaces both the frame around the hot row and the guide line.
  if (GetRubberBand(band)) {
    if (::IsThemeActive())
      DrawSelectionHighlight(memDC_, band);
    else
      ::DrawFocusRect(memDC_, &band);
  } else {
    RECT row{};
    if (hot_ && hot_->GetRowRect(row, false) && hot_->CanAddControlPoints()) ::DrawFocusRect(memDC_, &row);
    if (!markerDrag_ && lastMouse_.x >= 0) {
      HGDIOBJ old = ::SelectObject(memDC_, guidePen_);
      ::MoveToEx(memDC_, lastMouse_.x, client.top, nullptr);
      ::LineTo(memDC_, lastMouse_.x, client.bottom);
      ::SelectObject(memDC_, old);
    }
  }
  ::SetBkMode(memDC_, oldMode);
}

void CAnimationCPView::Paint(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  BuildPicture(dc);
  ::BitBlt(dc, 0, 0, client.right, client.bottom, memDC_, 0, 0, SRCCOPY);
}

LRESULT CAnimationCPView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    // Reports the background as erased; Paint covers the whole client area from the buffer, so
    // erasing would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_SIZE: {
      const LRESULT r = mfc::CWnd::WindowProc(msg, wp, lp);
      UpdateLayout();
      return r;
    }
    case WM_HSCROLL: OnHScroll(LOWORD(wp), static_cast<short>(HIWORD(wp))); break;
    case WM_MOUSEWHEEL: OnMouseWheel(static_cast<short>(HIWORD(wp))); return 0;
    case WM_MOUSEMOVE: {
      OnMouseMove(static_cast<UINT>(wp), p);
      // With no current key frame there is nothing to describe, so the tooltip does not hear of
      // the move.
      if (current_) {
        MSG relay{m_hWnd, msg, wp, lp, 0, {}};
        tooltip_.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
      }
      return 0;
    }
    case WM_MOUSELEAVE: {
      RECT band{};
      // The band's rectangle is invalidated before its start is reset, as it can no longer be
      // computed afterwards.
      if (GetRubberBand(band)) InvalidateRect(&band);
      bandStart_ = {-1, -1};
      return 0;
    }
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wp), p); return 0;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wp), p); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wp), p); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wp), p); return 0;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_KEYDOWN:
    case WM_KEYUP: OnKey(msg, static_cast<UINT>(wp)); break;
    case WM_TIMER:
      if (wp == 7) {
        OnDragTimer();
        return 0;
      }
      break;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr && hdr->code == TTN_NEEDTEXTW && hdr->hwndFrom == tooltip_.m_hWnd) {
        if (!current_) return 0;
        tooltip_.SendMessage(TTM_SETTITLEW, 0, reinterpret_cast<LPARAM>(current_->GetItem()->Text().GetString()));
        mfc::CString text;
        current_->GetTooltipText(text);
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
        // szText holds 80 characters, so the text is cut at 79 to leave room for the terminating
        // zero.
        const int n = std::min(text.GetLength(), 79);
        std::wmemcpy(info->szText, text.GetString(), static_cast<std::size_t>(n));
        info->szText[n] = 0;
        info->lpszText = info->szText;
        return 1;
      }
      break;
    }
    default: break;
  }
  return mfc::CWnd::WindowProc(msg, wp, lp);
}

}  // namespace motiqa
