// What the default window procedure does for the frame of a window: where the caption, its
// buttons, the sizing edges and the scroll bars are; pressing them (moving and sizing by mouse,
// the caption buttons, the scroll bars); system commands; icons; WM_SETREDRAW; F1 and WM_HELP;
// and the keyboard cues (WM_CHANGEUISTATE / WM_UPDATEUISTATE / WM_QUERYUISTATE).
#include <algorithm>
#include <cwctype>
#include <atomic>
#include <memory>
#include <utility>

#include "platform/winapi/internal/state.h"
#include "platform/winapi/modal.h"

using namespace platform::winapi::internal;

namespace {

// Default frame handling, entered through DefaultNonClient: WM_NCHITTEST turns a screen point into
// a part of the frame, a button press on that part becomes a tracker or a WM_SYSCOMMAND, and the
// command then moves, sizes, maximizes or closes the window. Dragging does not block: a lambda
// given to SetMouseTracker follows the pointer and returns false when it is finished.
// CaptionPartsOf supplies the caption geometry for hit testing, so the tests and whoever draws
// from it agree on where the buttons are. Window fields are read and written under the lock, and
// messages are sent after it is released, because a window procedure may call back into these
// functions or destroy the window.
void (*g_nc_painter)(HWND) = nullptr;
// Grows when something visible changes, so two equal readings mean that no bump was counted in
// between. It is atomic because the hold that suppresses bumps is per thread, and several threads
// may raise the number.
std::atomic<std::uint64_t> g_visual_serial{1};

// The tests run from the widest claim to the narrowest, and the first match wins. WS_CAPTION is
// WS_BORDER and WS_DLGFRAME together, so a captioned window that cannot be sized gets the fixed
// frame width rather than the thin border; testing WS_BORDER first would give it the wrong one.
int FrameWidth(DWORD style, DWORD ex) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXFIXEDFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// The two halves are read as signed 16-bit numbers, since a monitor left of or above the primary
// one has negative coordinates: a low word of 0xFFFB gives x = -5, not 65531.
POINT FromLParam(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

// The window menu (the caption's icon, Alt+Space): what the frame's style allows, greyed by the
// window's state; the command chosen goes to the window as WM_SYSCOMMAND.
void TrackSystemMenu(HWND h) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  if (!(style & WS_SYSMENU)) return;
  const bool zoomed = ::IsZoomed(h), sizable = (style & WS_THICKFRAME) != 0;
  HMENU menu = CreatePopupMenu();
  // Two separate conditions: a command the style does not allow is left out of the menu, while one
  // that merely does not fit the present state is added greyed. A maximized sizable window
  // therefore still lists Size, but greyed.
  const auto item = [&](UINT_PTR id, const wchar_t* text, bool allowed, bool enabled) {
    if (allowed) AppendMenuW(menu, MF_STRING | (enabled ? 0 : MF_GRAYED), id, text);
  };
  item(SC_RESTORE, L"&Restore", (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) != 0, zoomed);
  item(SC_MOVE, L"&Move", true, !zoomed);
  item(SC_SIZE, L"&Size", sizable, !zoomed);
  item(SC_MINIMIZE, L"Mi&nimize", (style & WS_MINIMIZEBOX) != 0, true);
  item(SC_MAXIMIZE, L"Ma&ximize", (style & WS_MAXIMIZEBOX) != 0, !zoomed);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  item(SC_CLOSE, L"&Close\tAlt+F4", true, true);
  RECT wr;
  GetWindowRect(h, &wr);
  const int frame = FrameWidth(style, static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)));
  // With TPM_RETURNCMD the call returns the chosen id instead of posting a command, and 0 when the
  // menu is dismissed. The position is the lower left end of the caption, just inside the frame.
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN, wr.left + frame,
                                                         wr.top + frame + GetSystemMetrics(SM_CYCAPTION), h, nullptr));
  DestroyMenu(menu);
  // The menu ran its own message loop, during which the window may have been destroyed, so the
  // handle is checked again before it is used.
  if (chosen && IsWindow(h)) SendMessageW(h, WM_SYSCOMMAND, chosen, 0);
}

// A caption button held down: pressed while the pointer stays on it, its command on release.
struct ButtonPress {
  HWND h;
  LRESULT hit;
};

// The maximize button stands for two commands, chosen by the window's state at the moment of the
// call, which is the release of the button. 0 means the hit code is not a caption button.
WPARAM CommandOf(HWND h, LRESULT hit) {
  switch (hit) {
    case HTCLOSE: return SC_CLOSE;
    case HTMINBUTTON: return SC_MINIMIZE;
    case HTMAXBUTTON: return ::IsZoomed(h) ? SC_RESTORE : SC_MAXIMIZE;
    case HTHELP: return SC_CONTEXTHELP;
    default: return 0;
  }
}

// Records which button is drawn as pressed, with 0 for none; CaptionPartsOf hands the value on.
// The serial is raised after the lock is released, so that a reader who notices the new number
// finds the new state.
void SetCaptionPressed(HWND h, LRESULT hit) {
  if (auto w = Find(h)) {
    std::lock_guard lock(S().mu);
    w->caption_pressed = static_cast<int>(hit);
  }
  platform::winapi::BumpVisualSerial();
}

void TrackCaptionButton(HWND h, LRESULT hit) {
  SetCapture(h);
  SetCaptionPressed(h, hit);
  // The lambda outlives this call, so it holds copies of the handle and the hit code. It returns
  // true to go on receiving messages and false to end the tracking.
  platform::winapi::SetMouseTracker([h, hit](const MSG& m) {
    if (!IsWindow(h)) return false;
    RECT wr;
    GetWindowRect(h, &wr);
    // The default procedure is called directly, so the answer comes from the frame geometry here
    // and a window's own WM_NCHITTEST handling is not consulted while the button is held.
    const LRESULT now = DefWindowProcW(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
    // The button comes up as soon as the pointer leaves it and goes down again when the pointer
    // returns, without ending the press. Letting go elsewhere therefore sends no command.
    SetCaptionPressed(h, now == hit ? hit : 0);
    const bool up = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
    const bool escape = m.message == WM_KEYDOWN;
    if (!up && !escape) return true;
    SetCaptionPressed(h, 0);
    // Capture is given up before the command goes out, since the command may start a loop of its
    // own or destroy the window. For the same reason the send is the last use of the handle. The
    // comparison leaves alone a capture that another window has taken meanwhile.
    if (GetCapture() == h) ReleaseCapture();
    if (up && now == hit)
      SendMessageW(h, WM_SYSCOMMAND, CommandOf(h, hit), MAKELPARAM(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
    return false;
  });
}

// The move or size loop: the window follows the pointer until the button comes up; Escape puts
// it back where it was. WM_MOVING / WM_SIZING may change the rectangle on the way.
void MoveSizeLoop(HWND h, WPARAM edge /* 0: move */, POINT start) {
  RECT original;
  GetWindowRect(h, &original);
  // SetWindowPos takes a child's position relative to its parent, while GetWindowRect answers in
  // screen coordinates. Without the mapping a child would jump by its parent's offset at the first
  // pointer move.
  if (HWND parent = GetParent(h); parent && (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&original), 2);
  // The limits are filled with defaults before WM_GETMINMAXINFO goes out, so a window that ignores
  // the message still has a usable range, and one that answers changes just the fields it cares
  // about. They are asked for once and hold for the whole drag.
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXFRAME) * 2 + 112, GetSystemMetrics(SM_CYCAPTION) + 8};
  mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN) * 2, GetSystemMetrics(SM_CYSCREEN) * 2};
  SendMessageW(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  SetCapture(h);
  SendMessageW(h, WM_ENTERSIZEMOVE, 0, 0);
  platform::winapi::SetMouseTracker([h, edge, start, original, mmi](const MSG& m) {
    if (!IsWindow(h)) return false;
    const bool up = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
    const bool escape = m.message == WM_KEYDOWN;
    // Each step starts again from the original rectangle and the total pointer distance, not from
    // the last step. Clamping or a change made by WM_SIZING thus does not add up, and for Escape
    // the untouched rectangle is already the one to restore.
    RECT r = original;
    if (!escape) {
      const int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
      if (edge == 0) {
        OffsetRect(&r, dx, dy);
        SendMessageW(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
      } else {
        const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
        const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
        const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
        const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
        // std::clamp is undefined when the upper bound is below the lower one, which a window can
        // cause by its answer to WM_GETMINMAXINFO. Raising the upper bound makes the minimum win.
        auto fit = [](int v, int lo, int hi) { return std::clamp(v, lo, std::max(lo, hi)); };
        // The size is clamped and the dragged side is then computed from the opposite one, which
        // stays put. With left 100, right 300, a minimum width of 120 and dx = 150, the wanted
        // width is 50, it is raised to 120, and left becomes 180. Clamping the position instead
        // could push the far side along.
        if (left) r.left = r.right - fit(r.right - (r.left + dx), mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
        if (right) r.right = r.left + fit(r.right + dx - r.left, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
        if (top) r.top = r.bottom - fit(r.bottom - (r.top + dy), mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
        if (bottom) r.bottom = r.top + fit(r.bottom + dy - r.top, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
        SendMessageW(h, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
      }
    }
    // WM_MOVING or WM_SIZING may have destroyed the window. For a move SWP_NOSIZE keeps the size,
    // so of a rectangle altered by WM_MOVING just the position counts.
    if (IsWindow(h))
      SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (edge == 0 ? SWP_NOSIZE : 0));
    if (!up && !escape) return true;
    if (GetCapture() == h) ReleaseCapture();
    // Closes the bracket opened by WM_ENTERSIZEMOVE, on release and on cancel alike, unless the
    // window is gone.
    if (IsWindow(h)) SendMessageW(h, WM_EXITSIZEMOVE, 0, 0);
    return false;
  });
}

// 0 means that the hit code is no sizing edge. WM_NCLBUTTONDOWN relies on this to ignore presses
// on HTBORDER and other parts that cannot be dragged.
WPARAM EdgeOf(LRESULT hit) {
  switch (hit) {
    case HTLEFT: return WMSZ_LEFT;
    case HTRIGHT: return WMSZ_RIGHT;
    case HTTOP: return WMSZ_TOP;
    case HTTOPLEFT: return WMSZ_TOPLEFT;
    case HTTOPRIGHT: return WMSZ_TOPRIGHT;
    case HTBOTTOM: return WMSZ_BOTTOM;
    case HTBOTTOMLEFT: return WMSZ_BOTTOMLEFT;
    case HTBOTTOMRIGHT: return WMSZ_BOTTOMRIGHT;
    default: return 0;
  }
}

void Maximize(HWND h, bool on) {
  auto w = Find(h);
  if (!w) return;
  RECT target;
  {
    std::lock_guard lock(S().mu);
    // Leaving early when nothing changes also protects normal_rect: maximizing a second time would
    // otherwise store the maximized rectangle as the one to return to.
    if (w->maximized == on) return;
    w->maximized = on;
    if (on) w->normal_rect = w->rect;
    target = w->normal_rect;
  }
  // The work area excludes task bars and docked panels, and it is taken from the monitor nearest
  // to the window rather than from the primary one. This is done outside the lock, as is the
  // SetWindowPos that follows.
  if (on) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi);
    target = mi.rcWork;
  }
  SetWindowPos(h, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The bits name cues that are hidden, so 0, also the answer for an unknown window, means that
// focus marks and access keys are shown.
WORD UiStateOf(HWND h) {
  auto w = Find(h);
  if (!w) return 0;
  std::lock_guard lock(S().mu);
  return w->ui_state;
}

}  // namespace

namespace platform::winapi {

// Rectangles are relative to the window's top left corner, not to the screen. Parts the window
// lacks stay empty, and as PtInRect is false for an empty rectangle, callers can test each part
// without asking whether it exists. False means no caption, but out->pressed is filled by then if
// the window was found.
bool CaptionPartsOf(HWND h, CaptionParts* out) {
  auto w = Find(h);
  if (!w || !out) return false;
  DWORD style, ex;
  RECT rect;
  {
    std::lock_guard lock(S().mu);
    style = w->style;
    ex = w->exstyle;
    rect = w->rect;
    out->pressed = w->caption_pressed;
  }
  *out = CaptionParts{{}, {}, {}, {}, {}, {}, out->pressed};
  // WS_CAPTION consists of two bits, so the whole mask is compared; a plain test for nonzero would
  // also accept a window that has just a border.
  if ((style & WS_CAPTION) != WS_CAPTION) return false;
  const int b = FrameWidth(style, ex);
  const int cy = GetSystemMetrics(SM_CYCAPTION);
  out->caption = {b, b, rect.right - rect.left - b, b + cy};
  if (!(style & WS_SYSMENU)) return true;
  const int size = cy - 4;
  // Buttons are squares, laid out from the right. With a frame of 3, a caption height of 22 and a
  // window 200 wide, the caption is 3..197, size is 18, close spans 177..195, maximize 157..175
  // and minimize 139..157: a gap of 2 after close and none between the other two.
  RECT r{out->caption.right - 2 - size, out->caption.top + 2, out->caption.right - 2, out->caption.top + 2 + size};
  out->close = r;
  OffsetRect(&r, -(size + 2), 0);
  if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
    out->max = r;
    OffsetRect(&r, -size, 0);
    out->min = r;
  } else if (ex & WS_EX_CONTEXTHELP) {
    out->help = r;
  }
  if (!(ex & (WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME))) {
    const int icon = GetSystemMetrics(SM_CXSMICON);
    const int top = out->caption.top + (cy - icon) / 2;
    out->icon = {out->caption.left + 2, top, out->caption.left + 2 + icon, top + icon};
  }
  return true;
}

// An unknown window counts as not drawing, so a caller need not check the handle first.
bool RedrawEnabled(HWND h) {
  auto w = Find(h);
  if (!w) return false;
  std::lock_guard lock(S().mu);
  return !w->redraw_off;
}

void SetNonClientPainter(void (*paint)(HWND h)) { g_nc_painter = paint; }

namespace {
thread_local int t_serial_hold = 0;
}
std::uint64_t VisualSerial() { return g_visual_serial.load(); }
// A bump during a hold is dropped, not saved up: ending the hold does not raise the number
// afterwards.
void BumpVisualSerial() {
  if (t_serial_hold == 0) ++g_visual_serial;
}
// Holds nest by counting, per thread, so each call with true needs one with false on the same
// thread. A missing one would leave that thread's changes uncounted from then on.
void HoldVisualSerial(bool hold) { t_serial_hold += hold ? 1 : -1; }

}  // namespace platform::winapi

BOOL IsZoomed(HWND h) {
  auto w = Find(h);
  if (!w) return FALSE;
  std::lock_guard lock(S().mu);
  return w->maximized ? TRUE : FALSE;
}

namespace platform::winapi::internal {

// True means the message is finished and *result is its answer; false lets the caller go on with
// the rest of the default handling. *result is cleared first, so the branches that return early
// for an unknown window answer 0. The form "return *result = X, true" stores the answer and
// returns true through the comma operator.
bool DefaultNonClient(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  *result = 0;
  switch (msg) {
    case WM_NCHITTEST: {
      const POINT p = FromLParam(lp);
      auto w = Find(h);
      if (!w) return true;
      DWORD style, ex;
      RECT client, wr;
      {
        // Style and both rectangles are copied under one lock, so the tests below work on a
        // consistent picture of the window even if another thread moves it.
        std::lock_guard lock(S().mu);
        style = w->style;
        ex = w->exstyle;
        POINT o = ClientOriginOnScreen(*w);
        client = {o.x, o.y, o.x + w->client.right - w->client.left, o.y + w->client.bottom - w->client.top};
        wr = WindowRectOnScreen(*w);
      }
      if (PtInRect(&client, p)) return *result = HTCLIENT, true;
      if (!PtInRect(&wr, p)) return *result = HTNOWHERE, true;
      // The scroll bar, menu bar and caption rectangles are relative to the window, so the screen
      // point is converted once for them.
      const POINT local{p.x - wr.left, p.y - wr.top};
      for (int bar : {SB_VERT, SB_HORZ}) {
        ScrollBarParts parts;
        if (ScrollBarPartsOf(h, bar, &parts) && PtInRect(&parts.bar, local))
          return *result = bar == SB_VERT ? HTVSCROLL : HTHSCROLL, true;
      }
      if ((style & WS_VSCROLL) && p.x >= client.right && p.y >= client.bottom && (style & WS_HSCROLL))
        return *result = HTBORDER, true;  // the corner between two bars
      // A maximized window has no sizing edges; points on its frame fall through to the tests
      // below.
      if ((style & WS_THICKFRAME) && !IsZoomed(h)) {
        const int f = GetSystemMetrics(SM_CXFRAME), corner = GetSystemMetrics(SM_CYCAPTION);
        const int x = local.x, y = local.y, W = wr.right - wr.left, H = wr.bottom - wr.top;
        const bool left = x < f, right = x >= W - f, top = y < f, bottom = y >= H - f;
        const bool near_left = x < corner, near_right = x >= W - corner;
        const bool near_top = y < corner, near_bottom = y >= H - corner;
        // Corners reach further along the edge than the frame is wide, to be easier to hit, and
        // must be tested before the plain edges. With f = 4, corner = 22 and a window of 200 by
        // 100, (10, 2) is HTTOPLEFT, (50, 2) is HTTOP and (2, 90) is HTBOTTOMLEFT, as 90 >= 78.
        if ((top && near_left) || (left && near_top)) return *result = HTTOPLEFT, true;
        if ((top && near_right) || (right && near_top)) return *result = HTTOPRIGHT, true;
        if ((bottom && near_left) || (left && near_bottom)) return *result = HTBOTTOMLEFT, true;
        if ((bottom && near_right) || (right && near_bottom)) return *result = HTBOTTOMRIGHT, true;
        if (left) return *result = HTLEFT, true;
        if (right) return *result = HTRIGHT, true;
        if (top) return *result = HTTOP, true;
        if (bottom) return *result = HTBOTTOM, true;
      }
      if (RECT bar; MenuBarRect(h, &bar) && PtInRect(&bar, local)) return *result = HTMENU, true;
      CaptionParts cap;
      if (CaptionPartsOf(h, &cap) && PtInRect(&cap.caption, local)) {
        // The buttons and the icon lie inside the caption rectangle, so HTCAPTION can be answered
        // just after they have been ruled out.
        if (PtInRect(&cap.close, local)) return *result = HTCLOSE, true;
        if (PtInRect(&cap.max, local)) return *result = HTMAXBUTTON, true;
        if (PtInRect(&cap.min, local)) return *result = HTMINBUTTON, true;
        if (PtInRect(&cap.help, local)) return *result = HTHELP, true;
        if (PtInRect(&cap.icon, local)) return *result = HTSYSMENU, true;
        return *result = HTCAPTION, true;
      }
      (void)ex;
      return *result = HTBORDER, true;
    }
    case WM_NCLBUTTONDOWN: {
      const POINT p = FromLParam(lp);
      switch (static_cast<LRESULT>(wp)) {
        case HTVSCROLL: TrackScrollBar(h, SB_VERT, p); return true;
        case HTHSCROLL: TrackScrollBar(h, SB_HORZ, p); return true;
        // Presses travel as WM_SYSCOMMAND instead of calling MoveSizeLoop directly, so a window
        // procedure can see the command and refuse it.
        case HTCAPTION: SendMessageW(h, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp); return true;
        case HTSYSMENU: SendMessageW(h, WM_SYSCOMMAND, SC_MOUSEMENU, lp); return true;
        case HTMENU: {
          RECT wr;
          GetWindowRect(h, &wr);
          const auto rects = MenuBarItemRects(h);
          for (std::size_t i = 0; i < rects.size(); ++i)
            if (PtInRect(&rects[i], POINT{p.x - wr.left, p.y - wr.top})) TrackMenuBar(h, static_cast<int>(i));
          return true;
        }
        case HTCLOSE:
        case HTMAXBUTTON:
        case HTMINBUTTON:
        case HTHELP: TrackCaptionButton(h, static_cast<LRESULT>(wp)); return true;
        default:
          // The edge rides in the low four bits of the command: HTBOTTOMRIGHT gives 0xF000 | 8 =
          // 0xF008, which WM_SYSCOMMAND splits again into SC_SIZE and 8.
          if (WPARAM edge = EdgeOf(static_cast<LRESULT>(wp)))
            SendMessageW(h, WM_SYSCOMMAND, SC_SIZE | edge, lp);
          return true;
      }
    }
    case WM_NCLBUTTONDBLCLK:
      if (static_cast<LRESULT>(wp) == HTCAPTION && (GetWindowLongPtrW(h, GWL_STYLE) & WS_MAXIMIZEBOX))
        SendMessageW(h, WM_SYSCOMMAND, IsZoomed(h) ? SC_RESTORE : SC_MAXIMIZE, lp);
      return true;
    case WM_SYSCOMMAND: {
      // The low four bits carry details such as the sizing edge, so they are masked off before the
      // command is compared; without the mask 0xF008 would not be recognized as SC_SIZE.
      const WPARAM cmd = wp & 0xFFF0;
      POINT p = FromLParam(lp);
      if (cmd == SC_MOVE || cmd == SC_SIZE) {
        if (IsZoomed(h)) return true;
        // The pointer is asked for its position because lParam need not hold one: TrackSystemMenu
        // sends its commands with 0, and a drag measured from there would make the window jump.
        GetCursorPos(&p);
        MoveSizeLoop(h, cmd == SC_SIZE ? (wp & 0xF) : 0, p);
      } else if (cmd == SC_MOUSEMENU || (cmd == SC_KEYMENU && lp == L' ')) {
        TrackSystemMenu(h);
      } else if (cmd == SC_CLOSE) {
        SendMessageW(h, WM_CLOSE, 0, 0);
      } else if (cmd == SC_MAXIMIZE) {
        Maximize(h, true);
      } else if (cmd == SC_RESTORE) {
        Maximize(h, false);
      } else if (cmd == SC_MINIMIZE) {
        ShowWindow(h, SW_MINIMIZE);
      }
      return true;
    }
    case WM_NCPAINT:
      if (g_nc_painter) g_nc_painter(h);
      return true;
    case WM_SETICON: {
      auto w = Find(h);
      if (!w) return true;
      std::lock_guard lock(S().mu);
      // The previous handle is returned to the sender and not destroyed here, so whoever set it
      // stays responsible for it.
      HICON& slot = wp == ICON_BIG ? w->icon_big : w->icon_small;
      *result = reinterpret_cast<LRESULT>(std::exchange(slot, reinterpret_cast<HICON>(lp)));
      return true;
    }
    case WM_GETICON: {
      auto w = Find(h);
      if (!w) return true;
      std::lock_guard lock(S().mu);
      HICON icon = wp == ICON_BIG ? w->icon_big : w->icon_small;
      // ICON_SMALL2 asks for whatever can serve as a small icon, hence the step to the big one;
      // plain ICON_SMALL answers null when none was set.
      if (!icon && wp == ICON_SMALL2) icon = w->icon_big;
      *result = reinterpret_cast<LRESULT>(icon);
      return true;
    }
    case WM_SETREDRAW: {
      // As on the platform, a window whose drawing is off counts as not visible (WS_VISIBLE is
      // taken away without hiding it, and given back when drawing is on again).
      auto w = Find(h);
      if (!w) return true;
      std::lock_guard lock(S().mu);
      // Repeats are ignored on purpose. A second FALSE would find WS_VISIBLE already cleared and
      // record "was not visible", and the later TRUE would then leave a visible window without the
      // bit. While the bit is away, FindDirty passes over the window and its children, so no
      // WM_PAINT is made for them.
      if (!wp && !w->redraw_off) {
        w->redraw_off = true;
        w->redraw_was_visible = (w->style & WS_VISIBLE) != 0;
        w->style &= ~WS_VISIBLE;
      } else if (wp && w->redraw_off) {
        w->redraw_off = false;
        if (w->redraw_was_visible) w->style |= WS_VISIBLE;
      }
      return true;
    }
    case WM_KEYF1: {
      HELPINFO hi;
      hi.iCtrlId = GetDlgCtrlID(h);
      hi.hItemHandle = h;
      GetCursorPos(&hi.MousePos);
      // The structure lives on this stack frame, which is enough because SendMessageW returns
      // after the receiver is done with it.
      SendMessageW(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
      return true;
    }
    case WM_HELP: {
      // Children hand it to their parent, top-level windows to their owner.
      HWND up = GetParent(h);
      if (!up) up = GetWindow(h, GW_OWNER);
      // Each ancestor's default handling passes the message on in turn, so it climbs until some
      // procedure handles it; at a top-level window without an owner it ends with 0.
      if (up) *result = SendMessageW(up, WM_HELP, wp, lp);
      return true;
    }
    case WM_CHANGEUISTATE: {
      const WORD action = LOWORD(wp), flags = HIWORD(wp) & (UISF_HIDEFOCUS | UISF_HIDEACCEL);
      if (action != UIS_SET && action != UIS_CLEAR && action != UIS_INITIALIZE) return true;
      // The request climbs to the top-level window first, and WM_UPDATEUISTATE then comes down
      // from there, so that the windows of one tree share the same cues.
      if ((GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) && GetParent(h)) {
        SendMessageW(GetParent(h), WM_CHANGEUISTATE, wp, lp);
        return true;
      }
      const WORD now = UiStateOf(h);
      // With both cues hidden (3), clearing UISF_HIDEACCEL (2) gives 1, which differs, so the
      // update goes out; repeating the request gives 1 again and nothing is sent. UIS_INITIALIZE
      // is sent on regardless.
      const WORD next = action == UIS_SET ? (now | flags) : action == UIS_CLEAR ? (now & ~flags) : now;
      if (next != now || action == UIS_INITIALIZE) SendMessageW(h, WM_UPDATEUISTATE, wp, lp);
      return true;
    }
    case WM_UPDATEUISTATE: {
      const WORD action = LOWORD(wp), flags = HIWORD(wp) & (UISF_HIDEFOCUS | UISF_HIDEACCEL);
      auto w = Find(h);
      if (!w) return true;
      bool changed;
      {
        std::lock_guard lock(S().mu);
        const WORD before = w->ui_state;
        if (action == UIS_SET) w->ui_state |= flags;
        if (action == UIS_CLEAR) w->ui_state &= static_cast<WORD>(~flags);
        changed = before != w->ui_state || action == UIS_INITIALIZE;
      }
      // A window whose state stays the same also ends the walk here: its children are not visited.
      if (!changed) return true;
      InvalidateRect(h, nullptr, FALSE);
      // The children are listed before the first send, because a handler may destroy or reorder
      // windows and break a walk by GW_HWNDNEXT. The check before each send covers those destroyed
      // on the way.
      std::vector<HWND> kids;
      for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
      for (HWND c : kids)
        if (IsWindow(c)) SendMessageW(c, WM_UPDATEUISTATE, wp, lp);
      return true;
    }
    case WM_QUERYUISTATE:
      *result = UiStateOf(h);
      return true;
    case WM_SYSCHAR: {
      // Alt and a letter open the menu-bar item of that access key, on the top-level window;
      // Alt+Space its window menu.
      HWND root = GetAncestor(h, GA_ROOT);
      if (wp == L' ') {
        SendMessageW(root, WM_SYSCOMMAND, SC_KEYMENU, L' ');
        return true;
      }
      const auto typed = static_cast<wchar_t>(std::towlower(static_cast<wchar_t>(wp)));
      const auto items = MenuItems(GetMenu(root));
      for (std::size_t i = 0; i < items.size(); ++i) {
        const std::wstring& t = items[i].text;
        for (std::size_t k = 0; k + 1 < t.size(); ++k) {
          if (t[k] != L'&') continue;
          // A doubled ampersand is a literal one and is stepped over as a pair. The first single
          // one marks the access key, and the search of that text stops there whether it matches
          // or not: in "A&&B &C" the key is c. An ampersand at the very end has no letter and is
          // not reached.
          if (t[k + 1] == L'&') {
            ++k;
            continue;
          }
          if (static_cast<wchar_t>(std::towlower(t[k + 1])) == typed) {
            TrackMenuBar(root, static_cast<int>(i));
            return true;
          }
          break;
        }
      }
      return true;
    }
    case WM_SYSKEYDOWN:
      // Alt shows the access keys.
      if (wp == VK_MENU && (UiStateOf(h) & UISF_HIDEACCEL))
        SendMessageW(h, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
      return false;  // the rest of the default handling goes on
    case WM_SYSKEYUP: {
      // F10, or Alt pressed and let go alone, takes the keyboard to the menu bar: its first menu.
      if (wp != VK_F10 && wp != VK_MENU) return false;
      // Shift+F10 is the keyboard's way to ask for a context menu, so it is left to the remaining
      // default handling.
      if (wp == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)) return false;
      HWND root = GetAncestor(h, GA_ROOT);
      if (!root || !GetMenu(root) || MenuItems(GetMenu(root)).empty()) return false;
      TrackMenuBar(root, 0);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace platform::winapi::internal
