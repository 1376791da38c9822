// Geometry of the window tree: non-client sizes, positions and z-order, show and enable,
// coordinate mapping, invalid areas, scroll-bar info and the default window procedure.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/winapi/internal/state.h"
#include "platform/winapi/modal.h"

using namespace platform::winapi::internal;

namespace {

// Borders, caption, edges and scroll bars that the styles take from the window rectangle.
RECT NcInsets(DWORD style, DWORD exstyle, bool scroll_bars) {
  // The four members are used as thicknesses per side here, not as coordinates.
  RECT in{0, 0, 0, 0};
  auto grow = [&in](int v) {
    in.left += v;
    in.top += v;
    in.right += v;
    in.bottom += v;
  };
  // Only one frame counts, the first that matches in this order; a window with both WS_THICKFRAME
  // and WS_BORDER gets the sizing frame alone. The client and static edges below come on top of
  // it.
  if (style & WS_THICKFRAME)
    grow(GetSystemMetrics(SM_CXFRAME));
  else if ((style & WS_DLGFRAME) || (exstyle & WS_EX_DLGMODALFRAME))
    grow(GetSystemMetrics(SM_CXFIXEDFRAME));
  else if (style & WS_BORDER)
    grow(GetSystemMetrics(SM_CXBORDER));
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so a plain bit test would give a
  // caption to a window that has just a border.
  if ((style & WS_CAPTION) == WS_CAPTION) in.top += GetSystemMetrics(SM_CYCAPTION);
  if (exstyle & WS_EX_CLIENTEDGE) grow(GetSystemMetrics(SM_CXEDGE));
  if (exstyle & WS_EX_STATICEDGE) grow(GetSystemMetrics(SM_CXBORDER));
  if (scroll_bars) {
    if (style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
  }
  return in;
}

// Shrinks r by the insets without letting it turn inside out. With r {0,0,10,10} and insets of 8
// on each side, left becomes 8 and right 2, so right is raised to 8 and the width is zero.
RECT Deflate(RECT r, const RECT& in) {
  r.left += in.left;
  r.top += in.top;
  r.right -= in.right;
  r.bottom -= in.bottom;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Adds an area, in client coordinates, to what w has yet to paint; a null r means the whole client
// area. Parts outside the client area are cut off, and if nothing is left the window is neither
// marked nor its queue woken.
void MarkDirty(Window& w, const RECT* r, bool erase) {
  if (w.redraw_off) return;  // WM_SETREDRAW FALSE: nothing is asked to paint
  RECT area{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
  if (r) IntersectRect(&area, &area, r);
  if (IsRectEmpty(&area)) return;
  // The pending area is a single rectangle, so separate areas grow into their bounding box:
  // {0,0,10,10} and {90,90,100,100} become {0,0,100,100}.
  if (w.dirty)
    UnionRect(&w.update, &w.update, &area);
  else
    w.update = area;
  w.dirty = true;
  // An erase once asked for stays pending when a later call doesn't ask for one.
  w.erase = w.erase || erase;
  platform::winapi::BumpVisualSerial();
  // Wakes the owning queue, so that a waiting thread can notice the pending paint.
  if (w.queue) w.queue->Wake();
}

// Marks the full client area of h and of its descendants, with erase, whether they are visible or
// not.
void MarkTreeDirty(HWND h) {
  auto w = Find(h);
  if (!w) return;
  MarkDirty(*w, nullptr, true);
  for (HWND c : w->children) MarkTreeDirty(c);
}

// Asks a window where a point is. Windows of other threads are answered by the default
// procedure without a message, so hit-testing never waits on a busy thread.
LRESULT AskHit(HWND h, POINT screen) {
  const LPARAM lp = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
  auto w = Find(h);
  if (!w) return HTNOWHERE;
  // A window without a queue is answered the same direct way.
  if (!w->queue || w->tid != CurrentTid()) return DefWindowProcW(h, WM_NCHITTEST, 0, lp);
  return SendMessageW(h, WM_NCHITTEST, 0, lp);
}

// The deepest visible, enabled window at the point below h (h's window rectangle holds it):
// children first, top of the z-order first; a window answering HTTRANSPARENT lets the search
// go on to the windows beneath it. Null when every candidate was transparent.
HWND HitTestWindow(HWND h, POINT screen, LRESULT* hit) {
  // The candidates are gathered under the lock and asked after it is released, because AskHit may
  // run a window procedure.
  std::vector<HWND> kids;
  bool in_client = false;
  {
    std::lock_guard lock(S().mu);
    auto w = Find(h);
    if (!w) return nullptr;
    POINT o = ClientOriginOnScreen(*w);
    RECT client{o.x, o.y, o.x + w->client.right - w->client.left, o.y + w->client.bottom - w->client.top};
    in_client = PtInRect(&client, screen);
    // Outside the client area, on a caption or border for example, no child can be hit and h
    // itself is asked.
    if (in_client)
      for (HWND c : w->children) {
        auto cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
        if (cw->exstyle & WS_EX_TRANSPARENT) continue;
        RECT r = WindowRectOnScreen(*cw);
        if (PtInRect(&r, screen)) kids.push_back(c);
      }
  }
  for (HWND c : kids)
    if (HWND found = HitTestWindow(c, screen, hit)) return found;
  // Reached when no child claimed the point. If h is transparent too, null sends the caller on to
  // the next sibling below.
  const LRESULT code = AskHit(h, screen);
  if (code == HTTRANSPARENT) return nullptr;
  if (hit) *hit = code;
  return h;
}

}  // namespace

namespace platform::winapi::internal {
// Tries the visible top-level windows in list order, which is the z-order from the top. When none
// takes the point, the result is null and hit is HTNOWHERE.
HWND HitTest(POINT screen, LRESULT* hit) {
  ShellWindowsEnsure();
  std::vector<HWND> tops;
  {
    std::lock_guard lock(S().mu);
    for (HWND t : S().toplevels) {
      auto w = Find(t);
      if (w && (w->style & WS_VISIBLE) && PtInRect(&w->rect, screen)) tops.push_back(t);
    }
  }
  for (HWND t : tops)
    if (HWND found = HitTestWindow(t, screen, hit)) return found;
  if (hit) *hit = HTNOWHERE;
  return nullptr;
}
}  // namespace platform::winapi::internal

namespace {
}  // namespace

namespace platform::winapi::internal {
void InvalidateAll(HWND h) { MarkTreeDirty(h); }
}  // namespace platform::winapi::internal

// The fallback for messages a window procedure doesn't handle itself. DefaultNonClient gets the
// first chance, and the switch below sees only what it leaves. State is changed under the lock,
// while messages to this window or its parent are sent outside it.
LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = Find(h);
  if (!w) return 0;
  if (LRESULT r; DefaultNonClient(h, msg, wp, lp, &r)) return r;
  State& s = S();
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
      // A name that is really an integer resource id is not a pointer to text and must not be read
      // as one.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        std::lock_guard lock(s.mu);
        w->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      // The rectangle is changed in place from window to client area. Scroll bars count here,
      // unlike in AdjustWindowRectEx.
      RECT in = NcInsets(w->style, w->exstyle, true);
      // A top-level window's menu bar lies between the caption and the client edge.
      if (!(w->style & WS_CHILD) && w->menu && IsMenu(w->menu)) in.top += GetSystemMetrics(SM_CYMENU);
      *r = Deflate(*r, in);  // rgrc[0] is the first member of NCCALCSIZE_PARAMS too
      return 0;
    }
    case WM_SETTEXT: {
      platform::winapi::BumpVisualSerial();
      std::lock_guard lock(s.mu);
      auto* t = reinterpret_cast<LPCWSTR>(lp);
      w->text = t ? t : L"";
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lp);
      int cap = static_cast<int>(wp);
      if (!out || cap <= 0) return 0;
      std::lock_guard lock(s.mu);
      // The capacity includes the terminating null: with room for 4, "Hello" is copied as "Hel"
      // and 3 is returned.
      int n = std::min<int>(static_cast<int>(w->text.size()), cap - 1);
      std::wmemcpy(out, w->text.data(), static_cast<std::size_t>(n));
      out[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard lock(s.mu);
      return static_cast<LRESULT>(w->text.size());
    }
    case WM_CLOSE: DestroyWindow(h); return 0;
    // Clears the pending area, so a window that doesn't handle WM_PAINT isn't left waiting for a
    // paint forever.
    case WM_PAINT: ValidateRect(h, nullptr); return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Unhandled wheel turns go on to the parent, up to the top-level window.
      if ((w->style & WS_CHILD) && w->parent) return SendMessageW(w->parent, msg, wp, lp);
      return 0;
    case WM_ERASEBKGND: return w->cls->wc.hbrBackground ? 1 : 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      if (!pos) return 0;
      // WM_MOVE and WM_SIZE are derived here from the flags SetWindowPos works out. A window
      // procedure that handles WM_WINDOWPOSCHANGED without passing it on therefore doesn't get
      // them from this place.
      if (!(pos->flags & SWP_NOCLIENTMOVE)) {
        RECT r;
        {
          std::lock_guard lock(s.mu);
          r = w->rect;
          // client is stored relative to the window's corner, so adding it to rect gives the
          // client origin in the parent's coordinates, or on the screen for a top-level window.
          OffsetRect(&r, w->client.left, w->client.top);
        }
        SendMessageW(h, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
      }
      if (!(pos->flags & SWP_NOCLIENTSIZE)) {
        RECT c;
        GetClientRect(h, &c);
        SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
      }
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
      if (mmi) {
        mmi->ptMaxSize = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        mmi->ptMaxTrackSize = mmi->ptMaxSize;
        mmi->ptMinTrackSize = {GetSystemMetrics(SM_CXFRAME) * 2 + 112, GetSystemMetrics(SM_CYCAPTION) + 8};
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) {
        HWND f = GetFocus();
        // Focus that is already inside the window is kept; activation doesn't pull it away from a
        // child control.
        if (!f || !IsDescendant(h, f)) SetFocus(h);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      // The parent decides first; a child answers only when its parent has no opinion.
      if ((w->style & WS_CHILD) && w->parent)
        if (LRESULT r = SendMessageW(w->parent, WM_MOUSEACTIVATE, wp, lp)) return r;
      return MA_ACTIVATE;
    case WM_SETCURSOR: {
      // The parent is asked first and can settle the cursor by returning nonzero.
      if ((w->style & WS_CHILD) && w->parent && SendMessageW(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
      // The cast to a signed type matters: HTERROR is negative and would not match an unsigned
      // 16-bit value.
      const auto code = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
      if (code == HTCLIENT) {
        SetCursor(w->cls->wc.hCursor);
        // A parent asked on behalf of a child has wp naming the child, so it returns FALSE and the
        // child goes on to set its own class cursor.
        return reinterpret_cast<HWND>(wp) == h ? TRUE : FALSE;
      }
      if (code != HTERROR) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_CONTEXTMENU:
      if ((w->style & WS_CHILD) && w->parent) SendMessageW(w->parent, WM_CONTEXTMENU, wp, lp);
      return 0;
    case WM_KEYUP:
      // Both coordinates as 0xFFFF, that is -1, mark a menu asked for from the keyboard rather
      // than at a mouse position.
      if (wp == VK_APPS) SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(0xFFFF, 0xFFFF));
      return 0;
    case WM_SYSKEYDOWN:
      if (wp == VK_F10 && (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000))
        SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(0xFFFF, 0xFFFF));
      // Alt+F4 closes the top-level window, as its window menu's Close does.
      if (wp == VK_F4 && !(GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000))
        SendMessageW(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_GETDLGCODE: return 0;
    case WM_NCDESTROY: return 0;
    default: return 0;
  }
}

// Moves, sizes, reorders, shows or hides a window in one pass: WM_WINDOWPOSCHANGING may alter the
// request, WM_NCCALCSIZE yields the client area, the state is stored, and WM_WINDOWPOSCHANGED
// reports the result. mu is released around each message, since handlers can call back into these
// functions.
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = Find(h);
  if (!w) return FALSE;
  platform::winapi::BumpVisualSerial();
  State& s = S();
  WINDOWPOS pos{h, after, x, y, cx, cy, flags};
  {
    std::lock_guard lock(s.mu);
    // Fills in the present position and size where the caller gave none, so that the
    // WM_WINDOWPOSCHANGING handler sees real values.
    if (flags & SWP_NOMOVE) {
      pos.x = w->rect.left;
      pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
      pos.cx = w->rect.right - w->rect.left;
      pos.cy = w->rect.bottom - w->rect.top;
    }
  }
  SendMessageW(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler may have destroyed the window. The shared pointer w keeps the object alive but
  // doesn't show that, so the handle is looked up again.
  if (!Find(h)) return FALSE;
  RECT old_rect, old_client;
  // From here on pos counts, not the arguments, because the handler may have edited it. Negative
  // sizes become zero.
  RECT next{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  {
    std::lock_guard lock(s.mu);
    old_rect = w->rect;
    old_client = w->client;
    // The rectangle is read again after the message, and the handler may have added SWP_NOMOVE or
    // SWP_NOSIZE; both are applied to the present values.
    if (pos.flags & SWP_NOMOVE) OffsetRect(&next, old_rect.left - next.left, old_rect.top - next.top);
    if (pos.flags & SWP_NOSIZE) {
      next.right = next.left + (old_rect.right - old_rect.left);
      next.bottom = next.top + (old_rect.bottom - old_rect.top);
    }
  }
  const bool sized = (next.right - next.left) != (old_rect.right - old_rect.left) ||
                     (next.bottom - next.top) != (old_rect.bottom - old_rect.top);
  // Without a size or frame change, the client area simply travels with the window. Client offsets
  // {4,20,96,76} and a new corner at (50,10) give {54,30,146,86}.
  RECT client_abs{old_client.left + next.left, old_client.top + next.top, old_client.right + next.left,
                  old_client.bottom + next.top};
  if (sized || (pos.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p;
    // On entry the three rectangles are the new window, the old window and the old client area,
    // all in the parent's coordinates. On return the first one holds the new client area.
    p.rgrc[0] = next;
    p.rgrc[1] = old_rect;
    p.rgrc[2] = {old_client.left + old_rect.left, old_client.top + old_rect.top, old_client.right + old_rect.left,
                 old_client.bottom + old_rect.top};
    p.lppos = &pos;
    SendMessageW(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!Find(h)) return FALSE;
    client_abs = p.rgrc[0];
  }
  bool shown = false;
  {
    std::lock_guard lock(s.mu);
    w->rect = next;
    // Stored relative to the window's corner again, so a later move needn't touch it.
    w->client = {client_abs.left - next.left, client_abs.top - next.top, client_abs.right - next.left,
                 client_abs.bottom - next.top};
    if (!(pos.flags & SWP_NOZORDER)) {
      std::vector<HWND>* sib = &s.toplevels;
      if (w->parent) sib = &Find(w->parent)->children;
      // A window that isn't in its sibling list is not added to it by a z-order change.
      if (std::find(sib->begin(), sib->end(), h) != sib->end()) {
        std::erase(*sib, h);
        if (pos.hwndInsertAfter == HWND_BOTTOM) {
          sib->push_back(h);
        } else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST ||
                   pos.hwndInsertAfter == HWND_NOTOPMOST) {
          // The front of the list is the top of the z-order. The topmost values are treated just
          // like HWND_TOP; no separate topmost band is kept here.
          sib->insert(sib->begin(), h);
        } else {
          // Places h directly beneath the given sibling: with [A,B,C], moving C after A gives
          // [A,C,B]. If that window isn't a sibling, h goes to the top.
          auto it = std::find(sib->begin(), sib->end(), pos.hwndInsertAfter);
          sib->insert(it == sib->end() ? sib->begin() : it + 1, h);
        }
      }
    }
    if ((pos.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
      w->style |= WS_VISIBLE;
      shown = true;
    }
    if (pos.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  }
  // A pure move leaves the pending areas alone, because they are kept in client coordinates.
  if (shown || sized) MarkTreeDirty(h);
  const bool client_moved = (client_abs.left != old_client.left + old_rect.left) ||
                            (client_abs.top != old_client.top + old_rect.top);
  const bool client_sized = (client_abs.right - client_abs.left) != (old_client.right - old_client.left) ||
                            (client_abs.bottom - client_abs.top) != (old_client.bottom - old_client.top);
  // Replaces these two bits with what really happened to the client area; the default procedure
  // chooses between WM_MOVE and WM_SIZE by them.
  pos.flags &= ~(SWP_NOCLIENTMOVE | SWP_NOCLIENTSIZE);
  if (!client_moved) pos.flags |= SWP_NOCLIENTMOVE;
  if (!client_sized) pos.flags |= SWP_NOCLIENTSIZE;
  SendMessageW(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL) {
  return SetWindowPos(h, nullptr, x, y, w, hgt, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns whether the window was visible before, not whether the call worked. It looks at the
// window's own style bit, so a shown child of a hidden parent counts as visible.
BOOL ShowWindow(HWND h, int cmd) {
  platform::winapi::BumpVisualSerial();
  auto w = Find(h);
  if (!w) return FALSE;
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = cmd != SW_HIDE;
  const bool child = (w->style & WS_CHILD) != 0;
  // Maximizing is a resize to the monitor's work area. It comes before the early return below, so
  // it also takes effect on a window already shown.
  if (cmd == SW_SHOWMAXIMIZED && !child) {
    MONITORINFO mi;
    GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi);
    SetWindowPos(h, nullptr, mi.rcWork.left, mi.rcWork.top, mi.rcWork.right - mi.rcWork.left,
                 mi.rcWork.bottom - mi.rcWork.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (show == was) return was;
  SendMessageW(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window.
  if (!Find(h)) return was;
  const bool activate = show && !child && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE;
  SetWindowPos(h, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) |
                   (activate ? 0 : SWP_NOACTIVATE));
  if (activate && Find(h)) SetActiveWindow(h);
  // A hidden window must not keep the keyboard: focus inside it goes to the parent of a child, or
  // to no window for a top-level one, and the window stops being the active one.
  if (!show && Find(h)) {
    HWND f = GetFocus();
    if (f && IsDescendant(h, f)) SetFocus(child ? w->parent : nullptr);
    State& s = S();
    std::lock_guard lock(s.mu);
    if (s.active == h) s.active = nullptr;
  }
  return was;
}

// True only if the window and its whole parent chain have WS_VISIBLE; one hidden ancestor is
// enough for FALSE.
BOOL IsWindowVisible(HWND h) {
  auto w = Find(h);
  std::lock_guard lock(S().mu);
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!w->parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

// Returns whether the window was disabled before the call, so enabling a disabled window gives
// TRUE and enabling an enabled one gives FALSE. WM_ENABLE is sent only on a real change.
BOOL EnableWindow(HWND h, BOOL enable) {
  auto w = Find(h);
  if (!w) return FALSE;
  const bool was_disabled = (w->style & WS_DISABLED) != 0;
  if (was_disabled == !enable) return was_disabled;
  {
    std::lock_guard lock(S().mu);
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  // Focus anywhere inside the window is dropped, but mouse capture is released only if h itself
  // holds it.
  if (!enable) {
    HWND f = GetFocus();
    if (f && IsDescendant(h, f)) SetFocus(nullptr);
    if (GetCapture() == h) ReleaseCapture();
  }
  SendMessageW(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled;
}

// Tests the window's own bit only: an enabled child of a disabled parent counts as enabled.
BOOL IsWindowEnabled(HWND h) {
  auto w = Find(h);
  return w && !(w->style & WS_DISABLED);
}

BOOL GetWindowRect(HWND h, LPRECT out) {
  auto w = Find(h);
  if (!w || !out) return FALSE;
  std::lock_guard lock(S().mu);
  *out = WindowRectOnScreen(*w);
  return TRUE;
}

// The corner is always (0,0), so right and bottom are the width and height.
BOOL GetClientRect(HWND h, LPRECT out) {
  auto w = Find(h);
  if (!w || !out) return FALSE;
  std::lock_guard lock(S().mu);
  *out = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* pt) {
  auto w = Find(h);
  if (!w || !pt) return FALSE;
  std::lock_guard lock(S().mu);
  POINT o = ClientOriginOnScreen(*w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* pt) {
  auto w = Find(h);
  if (!w || !pt) return FALSE;
  std::lock_guard lock(S().mu);
  POINT o = ClientOriginOnScreen(*w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// Shifts points by the difference of the two client origins; null and the desktop both count as
// (0,0). From origin (100,50) to (30,20) the shift is 70,30, and point (5,5) becomes (75,35). The
// shift is returned with x in the low word and y in the high word, so 0 can mean either an unknown
// window or no shift.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from && from != GetDesktopWindow()) {
    if (!ClientToScreen(from, &a)) return 0;
  }
  if (to && to != GetDesktopWindow()) {
    if (!ClientToScreen(to, &b)) return 0;
  }
  const int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// The reverse of the default WM_NCCALCSIZE: grows a wanted client rectangle to the window
// rectangle. Scroll bars are not included, so a caller that uses them must add their room.
BOOL AdjustWindowRectEx(LPRECT r, DWORD style, BOOL menu, DWORD exstyle) {
  if (!r) return FALSE;
  RECT in = NcInsets(style, exstyle, false);
  r->left -= in.left;
  r->top -= in.top;
  r->right += in.right;
  r->bottom += in.bottom;
  if (menu) r->top -= GetSystemMetrics(SM_CYMENU);
  return TRUE;
}

HWND WindowFromPoint(POINT pt) { return HitTest(pt, nullptr); }

// pt is in the parent's client coordinates. Only direct children are tried, and hidden or disabled
// ones count too, unlike in HitTest. Outside the client area the result is null; on a bare spot it
// is the parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  auto pw = Find(parent);
  if (!pw) return nullptr;
  std::lock_guard lock(S().mu);
  RECT client{0, 0, pw->client.right - pw->client.left, pw->client.bottom - pw->client.top};
  if (!PtInRect(&client, pt)) return nullptr;
  for (HWND c : pw->children)
    if (auto cw = Find(c); cw && PtInRect(&cw->rect, pt)) return c;
  return parent;
}

BOOL SetWindowTextW(HWND h, LPCWSTR text) {
  if (!Find(h)) return FALSE;
  return SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND h, LPWSTR out, int capacity) {
  auto w = Find(h);
  if (!w || !out || capacity <= 0) return 0;
  if (w->queue && w->tid != CurrentTid()) {
    // Another thread's window: its stored text, without a message.
    std::lock_guard lock(S().mu);
    int n = std::min<int>(static_cast<int>(w->text.size()), capacity - 1);
    std::wmemcpy(out, w->text.data(), static_cast<std::size_t>(n));
    out[n] = 0;
    return n;
  }
  // Leaves an empty string behind if the window procedure doesn't fill the buffer.
  out[0] = 0;
  return static_cast<int>(SendMessageW(h, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLengthW(HWND h) { return Find(h) ? static_cast<int>(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0)) : 0; }

BOOL SetDlgItemTextW(HWND dlg, int id, LPCWSTR text) { return SetWindowTextW(GetDlgItem(dlg, id), text); }

UINT GetDlgItemTextW(HWND dlg, int id, LPWSTR out, int capacity) {
  return static_cast<UINT>(GetWindowTextW(GetDlgItem(dlg, id), out, capacity));
}

BOOL InvalidateRect(HWND h, LPCRECT r, BOOL erase) {
  if (!h) {
    // Without a window, every listed top-level tree is marked in full; r and erase are not used.
    for (HWND t : platform::winapi::TopLevelWindows()) MarkTreeDirty(t);
    return TRUE;
  }
  auto w = Find(h);
  if (!w) return FALSE;
  std::lock_guard lock(S().mu);
  // Marks h alone; its children are left as they are.
  MarkDirty(*w, r, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND h, LPCRECT r) {
  auto w = Find(h);
  if (!w) return FALSE;
  std::lock_guard lock(S().mu);
  if (!r) {
    w->dirty = false;
    w->erase = false;
    return TRUE;
  }
  RECT inter;
  // Since the pending area is one rectangle, it is cleared only when r covers all of it. With
  // {0,0,100,100} pending, validating {0,0,100,50} changes nothing.
  if (IntersectRect(&inter, &w->update, r) && EqualRect(&inter, &w->update)) {
    w->dirty = false;
    w->erase = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND h, LPRECT out, BOOL) {
  auto w = Find(h);
  if (!w) return FALSE;
  std::lock_guard lock(S().mu);
  if (out) *out = w->dirty ? w->update : RECT{};
  return w->dirty ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND h) {
  auto w = Find(h);
  if (!w) return FALSE;
  // The paint is sent directly, not queued. The pending mark isn't cleared here; that is left to
  // the handling of WM_PAINT.
  if (w->dirty && IsWindowVisible(h)) SendMessageW(h, WM_PAINT, 0, 0);
  return TRUE;
}

namespace {
// Hooks set through SetRegionBoxReader and SetEraser. While they are null, RedrawWindow fails for
// a region and EraseNow leaves erases pending.
std::atomic<bool (*)(HRGN, RECT*)> g_region_box{nullptr};
std::atomic<void (*)(HWND)> g_eraser{nullptr};

// Marks (or clears) the area of h, in h's client coordinates, and of the children it reaches.
void Redraw(HWND h, const RECT& area, UINT flags) {
  auto w = Find(h);
  if (!w) return;
  {
    std::lock_guard lock(S().mu);
    if (flags & RDW_INVALIDATE) MarkDirty(*w, &area, (flags & RDW_ERASE) != 0);
    // Asks for a paint even with nothing invalid. A window that wasn't waiting gets an empty area,
    // so that an old one left in update isn't painted again.
    if (flags & RDW_INTERNALPAINT) {
      if (!w->dirty) w->update = RECT{0, 0, 0, 0};
      w->dirty = true;
    }
    if (flags & RDW_NOERASE) w->erase = false;
  }
  if (flags & RDW_VALIDATE) ValidateRect(h, &area);
  // RDW_ALLCHILDREN and RDW_NOCHILDREN decide if given; otherwise the children are included unless
  // the window clips them.
  const bool children =
      (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  std::vector<HWND> kids;
  {
    std::lock_guard lock(S().mu);
    // A copy, so the recursion doesn't walk the live list after the lock is released.
    kids = w->children;
  }
  for (HWND c : kids) {
    RECT cr;
    if (!GetWindowRect(c, &cr)) continue;
    POINT o{cr.left, cr.top};
    ScreenToClient(h, &o);
    RECT in_child = area;
    OffsetRect(&in_child, -o.x, -o.y);
    RECT box{0, 0, cr.right - cr.left, cr.bottom - cr.top}, inter;
    // Children the area doesn't reach are skipped together with their own descendants. The area is
    // passed on uncut, because MarkDirty clips it.
    if (IntersectRect(&inter, &in_child, &box)) Redraw(c, in_child, flags & ~RDW_NOCHILDREN);
  }
}

// Paints h and then its visible descendants that wait for it.
void PaintNow(HWND h, bool children) {
  UpdateWindow(h);
  if (!children) return;
  std::vector<HWND> kids;
  // Looked up after the paint, whose handler may have destroyed h or changed its children.
  if (auto w = Find(h)) {
    std::lock_guard lock(S().mu);
    kids = w->children;
  }
  for (HWND c : kids) PaintNow(c, true);
}

// Erases h, and then its descendants, where an erase waits; their paint still waits.
void EraseNow(HWND h, bool children) {
  auto w = Find(h);
  if (!w) return;
  bool pending;
  {
    std::lock_guard lock(S().mu);
    // Both flags are tested because TakeErase also returns true for a window with nothing pending.
    pending = w->dirty && w->erase;
  }
  auto erase = g_eraser.load();
  // TakeErase comes last because it clears the flag: with no eraser set or a hidden window, the
  // erase must stay pending.
  if (pending && erase && IsWindowVisible(h) && platform::winapi::TakeErase(h)) erase(h);
  if (!children) return;
  std::vector<HWND> kids;
  {
    std::lock_guard lock(S().mu);
    kids = w->children;
  }
  for (HWND c : kids) EraseNow(c, true);
}
}  // namespace

BOOL RedrawWindow(HWND h, LPCRECT r, HRGN rgn, UINT flags) {
  if (!h) return FALSE;  // the desktop is not ours to redraw
  auto w = Find(h);
  if (!w) return FALSE;
  RECT area;
  GetClientRect(h, &area);
  // A rectangle wins over a region. A region is reduced to one rectangle by the reader; with
  // neither, the whole client area is used.
  if (r) {
    area = *r;
  } else if (rgn) {
    auto box = g_region_box.load();
    if (!box || !box(rgn, &area)) return FALSE;
  }
  Redraw(h, area, flags);
  const bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  // RDW_UPDATENOW takes precedence over RDW_ERASENOW, and with neither the marked windows wait for
  // their normal paint.
  if (flags & RDW_UPDATENOW)
    PaintNow(h, children);
  else if (flags & RDW_ERASENOW)
    EraseNow(h, children);
  return TRUE;
}

namespace platform::winapi {
void SetRegionBoxReader(bool (*box)(HRGN, RECT*)) { g_region_box = box; }
void SetEraser(void (*erase)(HWND)) { g_eraser = erase; }
bool TakeErase(HWND h) {
  auto w = Find(h);
  if (!w) return false;
  std::lock_guard lock(S().mu);
  // Tells whether the background should be erased now and uses up the request. A window with no
  // pending update gets true as well.
  const bool erase = !w->dirty || w->erase;
  w->erase = false;
  return erase;
}
}  // namespace platform::winapi

// ---- Scroll bars ----
namespace {
// The result points into the Window object, so the caller must hold keep for as long as it uses
// the pointer. SB_BOTH is refused, since it names no single entry of scroll.
SCROLLINFO* BarOf(HWND h, int bar, std::shared_ptr<Window>& keep) {
  keep = Find(h);
  if (!keep || (bar != SB_HORZ && bar != SB_VERT && bar != SB_CTL)) return nullptr;
  return &keep->scroll[bar].info;
}
int ClampPos(const SCROLLINFO& si, int pos) {
  // The last position is the one where the final page is in view: range 0 to 99 with page 10 stops
  // at 90, and a page of 0 allows 99. A page larger than the range pins the position to nMin.
  int max_pos = si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0);
  return std::max(si.nMin, std::min(pos, std::max(max_pos, si.nMin)));
}
}  // namespace

// Updates the fields named in fMask and returns the resulting position, which may differ from the
// one asked for.
int SetScrollInfo(HWND h, int bar, const SCROLLINFO* in, BOOL) {
  std::shared_ptr<Window> keep;
  SCROLLINFO* si = BarOf(h, bar, keep);
  if (!si || !in) return 0;
  bool show = false, hide = false;
  int pos;
  {
    std::lock_guard lock(S().mu);
    if (in->fMask & SIF_RANGE) {
      si->nMin = in->nMin;
      si->nMax = in->nMax;
    }
    if (in->fMask & SIF_PAGE) si->nPage = in->nPage;
    if (in->fMask & SIF_POS) si->nPos = in->nPos;
    // Clamped even if only the range or page changed, since the old position may now lie beyond
    // the end.
    si->nPos = ClampPos(*si, si->nPos);
    pos = si->nPos;
    if (bar != SB_CTL && (in->fMask & (SIF_RANGE | SIF_PAGE))) {
      // A standard bar is needed while the range holds more than one page: 0 to 99 with page 100
      // hides it, with page 99 shows it. The wider type keeps a full int range from overflowing.
      const bool needed = static_cast<long long>(si->nMax) - si->nMin + 1 > static_cast<long long>(si->nPage);
      const DWORD bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
      const bool visible = (keep->style & bit) != 0;
      show = needed && !visible;
      hide = !needed && visible && !(in->fMask & SIF_DISABLENOSCROLL);
    }
  }
  // Done after the lock is released, because showing or hiding a bar resizes the client area and
  // sends messages.
  if (show || hide) ShowScrollBar(h, bar, show ? TRUE : FALSE);
  platform::winapi::BumpVisualSerial();
  // A control shows the new state at its next paint; the standard bars are non-client parts,
  // drawn whenever the window's frame is.
  if (bar == SB_CTL) InvalidateRect(h, nullptr, FALSE);
  return pos;
}

BOOL GetScrollInfo(HWND h, int bar, SCROLLINFO* out) {
  std::shared_ptr<Window> keep;
  SCROLLINFO* si = BarOf(h, bar, keep);
  if (!si || !out) return FALSE;
  std::lock_guard lock(S().mu);
  // Only the fields asked for in fMask are written; the others keep the caller's values.
  if (out->fMask & SIF_RANGE) {
    out->nMin = si->nMin;
    out->nMax = si->nMax;
  }
  if (out->fMask & SIF_PAGE) out->nPage = si->nPage;
  if (out->fMask & SIF_POS) out->nPos = si->nPos;
  if (out->fMask & SIF_TRACKPOS) out->nTrackPos = si->nTrackPos;
  return TRUE;
}

// Returns the position before the change; the new one is clamped by SetScrollInfo.
int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
  std::shared_ptr<Window> keep;
  SCROLLINFO* si = BarOf(h, bar, keep);
  if (!si) return 0;
  int old = si->nPos;
  SCROLLINFO in{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(h, bar, &in, redraw);
  return old;
}

int GetScrollPos(HWND h, int bar) {
  std::shared_ptr<Window> keep;
  SCROLLINFO* si = BarOf(h, bar, keep);
  return si ? si->nPos : 0;
}

BOOL SetScrollRange(HWND h, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO in{sizeof(SCROLLINFO), SIF_RANGE, min, max, 0, 0, 0};
  std::shared_ptr<Window> keep;
  if (!BarOf(h, bar, keep)) return FALSE;
  SetScrollInfo(h, bar, &in, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, int* min, int* max) {
  std::shared_ptr<Window> keep;
  SCROLLINFO* si = BarOf(h, bar, keep);
  if (!si) return FALSE;
  if (min) *min = si->nMin;
  if (max) *max = si->nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show) {
  auto w = Find(h);
  if (!w) return FALSE;
  if (bar == SB_CTL) {
    // For SB_CTL, h is the scroll bar control itself, which is shown without being activated.
    ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
    return TRUE;
  }
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
  if (!bits) return FALSE;
  {
    std::lock_guard lock(S().mu);
    DWORD next = show ? (w->style | bits) : (w->style & ~bits);
    // Nothing to do if the bits already match. This also stops a WM_SIZE handler that asks for the
    // same bars again from recursing.
    if (next == w->style) return TRUE;
    w->style = next;
  }
  // The window size stays the same, so SWP_FRAMECHANGED is what makes SetWindowPos recalculate the
  // client area and give or take the bar's room.
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

// ---- Rectangles ----
BOOL SetRect(LPRECT r, int l, int t, int rr, int b) {
  if (!r) return FALSE;
  *r = {l, t, rr, b};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dst, LPCRECT src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
// A null pointer, a zero width or height and a reversed rectangle all count as empty.
BOOL IsRectEmpty(LPCRECT r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL EqualRect(LPCRECT a, LPCRECT b) { return a && b && *a == *b; }
BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
// Rectangles that only touch at an edge don't intersect; out is then set to all zeros. The result
// is built in a local first, so out may be the same object as a or b, as in MarkDirty.
BOOL IntersectRect(LPRECT out, LPCRECT a, LPCRECT b) {
  if (!out || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{};
    return FALSE;
  }
  *out = r;
  return TRUE;
}
BOOL UnionRect(LPRECT out, LPCRECT a, LPCRECT b) {
  if (!out || !a || !b) return FALSE;
  // An empty rectangle adds nothing; otherwise its corner would stretch the result.
  if (IsRectEmpty(a)) {
    *out = *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(out);
}
BOOL SubtractRect(LPRECT out, LPCRECT a, LPCRECT b) {
  if (!out || !a || !b) return FALSE;
  RECT r = *a;
  RECT i;
  if (IntersectRect(&i, a, b)) {
    // The result must be one rectangle, so b is cut away only if it spans a's full height or width
    // and touches a side. {0,0,10,10} minus {6,0,20,10} gives {0,0,6,10}; a b in the middle leaves
    // a unchanged.
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left)
        r.left = i.right;
      else if (i.right == r.right)
        r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top)
        r.top = i.bottom;
      else if (i.bottom == r.bottom)
        r.bottom = i.top;
    }
  }
  *out = r;
  return !IsRectEmpty(out);
}
// Left and top belong to the rectangle, right and bottom don't, so a point on a shared edge falls
// in just one of two neighbours.
BOOL PtInRect(LPCRECT r, POINT p) { return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // Rounds half away from zero, as the platform does.
  const long long p = static_cast<long long>(a) * b;
  // Works on magnitudes and puts the sign back at the end, so both signs round alike: 5*1/2 is
  // (5+1)/2 = 3, and -5*1/2 is -3.
  const long long ap = p < 0 ? -p : p;
  const long long ac = c < 0 ? -static_cast<long long>(c) : c;
  const long long q = (ap + ac / 2) / ac;
  return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}
